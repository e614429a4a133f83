#pragma once
// The crash module's process-wide state, shared by the handler and the report writer.
// Fixed storage only; the report reads it from any thread without locks.
#include <atomic>
#include <cstdint>

#include "port/src/crash/crash_handler.h"

struct CrashState {
    // Breadcrumb ring: line n lives in slot n mod 256; the counter only grows.
    char breadcrumbs[kCrashBreadcrumbLines][kCrashBreadcrumbBytes] = {};
    std::atomic<uint32_t> breadcrumb_count{0};

    uint64_t start_tick_ms = 0;  // until crash_install, stamps count from boot
    uint32_t main_thread_id = 0;

    std::atomic<uint32_t> fatal_taken{0};
    std::atomic<uint32_t> owner_thread_id{0};
    std::atomic<uint32_t> reporting_thread_id{0};

    char version[64] = "unknown";
    std::atomic<int32_t> game_frame{-1};
    std::atomic<int32_t> scene{-1};

    char settings_summary[2][kCrashSettingsSummaryBytes] = {};
    std::atomic<uint32_t> settings_active{0};

    char report_folders[2][kCrashFolderBytes] = {};
    uint32_t report_folder_count = 0;
    bool stderr_copy_off = false;
    char crash_folder[kCrashFolderBytes] = {};  // the first default folder, shown to the player
    char home[kCrashFolderBytes] = {};          // the home folder, written "~" in the report's paths
    char home_real[kCrashFolderBytes] = {};     // the same with its links resolved, as /proc/self/exe names it
    // The program that shows the player a box once the report is written; empty: none.
    char notice_program[kCrashFolderBytes] = {};
};

CrashState& crash_state();

// The summary the report shows, or an empty text before one was recorded.
const char* crash_settings_summary();
