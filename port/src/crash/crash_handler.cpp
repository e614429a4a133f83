// Crash handling: the one fatal path, the watchdog, the breadcrumb ring and the state
// that the crash report shows.
// Threads: crash_install, the setters, the folder hooks and crash_frame_update run on
// the main thread; breadcrumbs and crash_fatal come from any thread (crash_fatal also
// from signal handlers, so its path makes only async-signal-safe calls).
#include "port/src/crash/crash_handler.h"

#include "platform/os/os_panic.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/base/env_switches.h"
#include "port/src/crash/crash_os.h"
#include "port/src/crash/crash_report.h"
#include "port/src/crash/crash_stack.h"
#include "port/src/crash/crash_state.h"
#include "port/src/crash/crash_text.h"
#include "port/src/system/os_services.h"
#include "port/src/system/paths.h"
#include "port/src/settings/settings.h"

namespace {

constexpr size_t kWatchdogStackBytes = 64 * 1024;
constexpr size_t kReportStackBytes = 1024 * 1024;
constexpr uint32_t kReportPollMs = 10;
constexpr uint64_t kLocalOffsetRefreshMs = 60000;
// Room behind a folder for "/crash-YYYYMMDD-HHMMSS-10.txt".
constexpr size_t kReportNameReserve = 32;

constinit CrashState g_state = {};
bool g_installed = false;

// A report handed to the report thread, which writes it on a stack of its own.
struct PendingReport {
    const char* message;
    const CrashExceptionRecord* record;
    const CrashContext* context;
};
PendingReport g_pending = {};
bool g_report_thread_running = false;
std::atomic<bool> g_report_done{false};

int64_t g_settings_generation_seen = -1;
const char* g_crash_test = nullptr;
int32_t g_crash_test_frame = kCrashTestDefaultFrame;
uint64_t g_local_offset_refreshed_ms = 0;

constexpr const char* kSummaryKeys[] = {
    "display.aspect", "display.hud_anchor", "display.fullscreen", "graphics.resolution", "graphics.msaa",
    "graphics.fps", "graphics.interpolation", "graphics.vsync", "effects.mode", "mods.enabled",
    "mouse.enabled", "audio.mute", "graphics.backend",
};

void copy_text(char* out, size_t size, const char* text) {
    CrashText copy(out, size);
    copy.add(text);
}

void add_report_folder(const char* folder) {
    CrashState& state = crash_state();
    if (!folder || !folder[0] || state.report_folder_count >= 2) return;
    // Named from the top folder: the player does not see the working folder a relative one is read from.
    // A working folder too deep for that keeps the name as given, which the system still opens.
    const std::string whole = os_absolute_path(folder);
    if (!whole.empty() && whole.size() + kReportNameReserve < kCrashFolderBytes) folder = whole.c_str();
    if (std::strlen(folder) + kReportNameReserve >= kCrashFolderBytes) {
        std::fprintf(stderr, "[crash] the folder %s is too long a path for a report's name in it: no report goes there\n",
                     folder);
        return;
    }
    copy_text(state.report_folders[state.report_folder_count++], kCrashFolderBytes, folder);
}

void derive_default_folders() {
    CrashState& state = crash_state();
    state.report_folder_count = 0;
    const char* env = platform::env_switch(platform::EnvSwitch::CrashDir);
    add_report_folder(env && env[0] ? env : paths_crash_folder());
    copy_text(state.crash_folder, kCrashFolderBytes, state.report_folder_count > 0 ? state.report_folders[0] : "");
}

constexpr int kMaxExitSteps = 4;
std::atomic<void (*)()> g_exit_steps[kMaxExitSteps];
std::atomic<uint32_t> g_watchdog_ms{kCrashWatchdogMs};

void run_exit_steps() {
    for (auto& step : g_exit_steps)
        if (void (*fn)() = step.exchange(nullptr)) fn();
}

void watchdog_main() {
    crash_os_event_wait();
    crash_os_sleep_ms(g_watchdog_ms.load(std::memory_order_relaxed));
    crash_os_exit(kCrashExitCode);
}

// The box that tells the player, shown by a child process: nothing of this one's
// windowing is safe to use after a crash.
void show_notice() {
    CrashState& state = crash_state();
    if (!state.notice_program[0]) return;
    static char word[] = "--crash-notice";
    static char empty[] = "";
    const char* path = crash_report_path();
    // Without a report the box is told what the report would have said first.
    char* argv[] = {state.notice_program, word, path[0] ? const_cast<char*>(path) : empty,
                    path[0] ? nullptr : const_cast<char*>(crash_report_fault()), nullptr};
    crash_os_spawn(argv);
}

void report_thread_main() {
    crash_os_report_request_wait();
    crash_write_report(g_pending.message, g_pending.record, g_pending.context);
    show_notice();
    run_exit_steps();
    g_report_done.store(true, std::memory_order_release);
    crash_os_sleep_forever();
}

// The value in force by the setting's type; false when no module registered the key.
bool setting_text(const char* key, char* out, size_t size) {
    const SettingDesc* desc = settings_find_descriptor(key);
    if (!desc) return false;
    const char* text = nullptr;
    switch (desc->type) {
        case SettingType::Bool:
        case SettingType::Int: std::snprintf(out, size, "%d", settings_get_int(key)); return true;
        case SettingType::Float: std::snprintf(out, size, "%g", static_cast<double>(settings_get_float(key))); return true;
        case SettingType::Choice: text = settings_get_choice_name(key); break;
        case SettingType::Text: text = settings_get_string(key); break;
    }
    std::snprintf(out, size, "%s", text ? text : "?");
    return true;
}

void record_settings() {
    CrashState& state = crash_state();
    uint32_t target = (state.settings_active.load(std::memory_order_acquire) & 1u) ^ 1u;
    char* buffer = state.settings_summary[target];
    buffer[0] = '\0';
    size_t length = 0;
    for (const char* key : kSummaryKeys) {
        if (length >= kCrashSettingsSummaryBytes - 2) break;
        char value[kCrashSettingsSummaryBytes];
        if (!setting_text(key, value, sizeof value)) continue;
        int written = std::snprintf(buffer + length, kCrashSettingsSummaryBytes - length, "%s%s=%s",
                                    length > 0 ? " " : "", key, value);
        if (written < 0) break;
        length += static_cast<size_t>(written);
        if (length >= kCrashSettingsSummaryBytes) length = kCrashSettingsSummaryBytes - 1;
    }
    state.settings_active.exchange(target, std::memory_order_acq_rel);
}

[[gnu::noinline]] int recurse_forever(volatile const bool* keep_going, int depth) {
    volatile char frame[256];
    frame[0] = static_cast<char>(depth);
    if (!*keep_going) return frame[0];
    return recurse_forever(keep_going, depth + 1) + frame[0];
}

void write_null() {
    volatile int* volatile target = nullptr;
    *target = 1;
}

constexpr const char* kCrashTestKinds[] = {"av", "thread", "abort", "stack", "crt", "null", "div"};
constexpr const char* kCrashTestUnknown =
    "PORT_CRASH_TEST=%s: not a kind of crash and a frame (av, null, thread, abort, stack, crt, div; optionally "
    "@<frame>, such as av@60): no crash is made\n";

// A kind of the list, whole, then nothing or "@" and a game frame's digits (av@60).
bool crash_test_value_known(const char* value) {
    const char* at = std::strchr(value, '@');
    const size_t kind = at != nullptr ? static_cast<size_t>(at - value) : std::strlen(value);
    bool known = false;
    for (const char* name : kCrashTestKinds) known = known || (std::strlen(name) == kind && std::strncmp(value, name, kind) == 0);
    if (!known || at == nullptr) return known;
    const char* frame = at + 1;
    return frame[0] != '\0' && std::strspn(frame, "0123456789") == std::strlen(frame) && std::strlen(frame) <= 9;
}

void crash_test_fire(const char* value) {
    crash_breadcrumbf("PORT_CRASH_TEST=%s: crashing on purpose at game frame %ld", value,
                      static_cast<long>(crash_state().game_frame.load()));
    if (std::strncmp(value, "av", 2) == 0) {
        write_null();
    } else if (std::strncmp(value, "thread", 6) == 0) {
        std::thread(write_null).join();
    } else if (std::strncmp(value, "abort", 5) == 0) {
        std::abort();
    } else if (std::strncmp(value, "stack", 5) == 0) {
        static volatile bool keep_going = true;
        recurse_forever(&keep_going, 0);
    } else if (std::strncmp(value, "crt", 3) == 0) {
        // The C library's own argument check: it refuses to free a pointer it never gave out.
        char* block = static_cast<char*>(std::malloc(32));
        char* volatile inside = block + 1;
        std::free(inside);
    } else if (std::strncmp(value, "null", 4) == 0) {
        void (*volatile function)() = nullptr;
        function();
    } else if (std::strncmp(value, "div", 3) == 0) {
        volatile int zero = 0;
        volatile int quotient = 100 / zero;
        (void)quotient;
    }
}

}  // namespace

CrashState& crash_state() { return g_state; }

const char* crash_settings_summary() {
    const CrashState& state = crash_state();
    return state.settings_summary[state.settings_active.load(std::memory_order_acquire) & 1u];
}

void crash_install() {
    CrashState& state = crash_state();
    state.start_tick_ms = crash_os_tick_ms();
    state.main_thread_id = crash_os_thread_id();
    derive_default_folders();
    // Read now: the environment is not to be searched after a crash.
    const char* home = std::getenv("HOME");
    copy_text(state.home, sizeof state.home, home != nullptr ? home : "");
    // A home reached through a link has two spellings: paths the system resolves carry the other.
    std::string home_real;
    if (home == nullptr || !os_real_path(home, home_real)) home_real.clear();
    copy_text(state.home_real, sizeof state.home_real, home_real.c_str());

    crash_os_event_init();
    crash_os_start_thread(watchdog_main, kWatchdogStackBytes, "crash watchdog");
    // Started now rather than at the crash: creating a thread is not safe inside a
    // signal handler, and a stack overflow needs a fresh stack to write its report.
    g_report_thread_running = crash_os_start_thread(report_thread_main, kReportStackBytes, "crash report");

    crash_symbols_init();
    // A panic's text goes into the report's recent lines before the abort writes it.
    platform::os::set_panic_handler([](const char* text) { crash_breadcrumb(text); });
    crash_os_refresh_local_offset();
    g_local_offset_refreshed_ms = state.start_tick_ms;
    crash_os_install_handlers();
    g_installed = true;

    const char* test = platform::env_switch(platform::EnvSwitch::CrashTest);
    if (test && test[0]) {
        if (crash_test_value_known(test)) {
            g_crash_test = test;
            if (const char* at = std::strchr(test, '@')) g_crash_test_frame = static_cast<int32_t>(std::atol(at + 1));
        } else {
            // Said at once: a test that misspelt its switch must not wait for a crash that never comes.
            std::fprintf(stderr, kCrashTestUnknown, test);
        }
    }
}

void crash_set_version(const char* text) {
    if (text) copy_text(crash_state().version, sizeof crash_state().version, text);
}

void crash_frame_update(int32_t frame, int32_t scene) {
    CrashState& state = crash_state();
    state.game_frame.exchange(frame);
    state.scene.exchange(scene);

    int64_t generation = settings_generation();
    if (generation != g_settings_generation_seen) {
        g_settings_generation_seen = generation;
        record_settings();
    }

    uint64_t now = crash_os_tick_ms();
    if (now - g_local_offset_refreshed_ms >= kLocalOffsetRefreshMs) {
        g_local_offset_refreshed_ms = now;
        crash_os_refresh_local_offset();
    }

    if (g_crash_test && frame >= g_crash_test_frame) {
        const char* test = g_crash_test;
        g_crash_test = nullptr;
        crash_test_fire(test);
    }
}

const char* crash_get_folder() { return crash_state().crash_folder; }

void crash_breadcrumb(const char* text) {
    if (!text) return;
    CrashState& state = crash_state();
    uint32_t slot = state.breadcrumb_count.fetch_add(1, std::memory_order_acq_rel) % kCrashBreadcrumbLines;
    char* line = state.breadcrumbs[slot];
    const size_t limit = kCrashBreadcrumbBytes - 1;

    // "[s.mmm] ": at most 13 digits of seconds, so the stamp always fits. Digits go
    // byte by byte: a wide read of bytes just stored would wait for the stores.
    uint64_t elapsed = crash_os_tick_ms() - state.start_tick_ms;
    size_t length = 0;
    line[length++] = '[';
    char digits[20];
    int count = 0;
    for (uint64_t seconds = elapsed / 1000; count == 0 || seconds > 0; seconds /= 10)
        digits[count++] = static_cast<char>('0' + seconds % 10);
    while (count > 0) line[length++] = digits[--count];
    const uint64_t ms = elapsed % 1000;
    line[length++] = '.';
    line[length++] = static_cast<char>('0' + ms / 100);
    line[length++] = static_cast<char>('0' + ms / 10 % 10);
    line[length++] = static_cast<char>('0' + ms % 10);
    line[length++] = ']';
    line[length++] = ' ';

    // The text is copied in runs between the characters that change; every log
    // line passes here, so the runs are found and copied a vector at a time.
    // Trailing blanks are found in the text, not in the line just written.
    size_t kept = length;  // the line's length without its trailing blanks
    for (const char* p = text; *p && length < limit;) {
        const size_t run = std::min(std::strcspn(p, "\t\n\r"), limit - length);
        // memmove is the C library's own copy; a memcpy bounded by the line's size
        // is expanded inline by the compiler as a string instruction that starts slowly.
        std::memmove(line + length, p, run);
        for (size_t last = run; last > 0; --last) {
            if (p[last - 1] != ' ') {
                kept = length + last;
                break;
            }
        }
        length += run;
        p += run;
        if (length == limit || *p == '\0') break;
        if (*p != '\r') line[length++] = ' ';
        ++p;
    }
    std::atomic_ref<char>(line[kept]).store('\0', std::memory_order_release);
}

void crash_breadcrumbf(const char* format, ...) {
    char line[kCrashBreadcrumbBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    crash_breadcrumb(line);
}

void crash_fatal(const char* message, const CrashExceptionRecord* record, const CrashContext* context,
                 bool new_stack) {
    CrashState& state = crash_state();
    uint32_t self = crash_os_thread_id();
    uint32_t expected = 0;
    if (!state.fatal_taken.compare_exchange_strong(expected, 1u)) {
        // The report itself failed on this thread: end now. Other threads wait for it.
        if (state.owner_thread_id.load() == self) crash_os_exit(kCrashExitCode);
        crash_os_sleep_forever();
    }
    state.owner_thread_id.store(self);
    state.reporting_thread_id.store(self);
    if (g_installed) crash_os_event_set();

    if (new_stack && g_report_thread_running) {
        g_pending = {message, record, context};
        state.owner_thread_id.store(0);
        crash_os_report_request_set();
        for (uint32_t waited = 0; waited < kCrashReportThreadWaitMs && !g_report_done.load(std::memory_order_acquire);
             waited += kReportPollMs)
            crash_os_sleep_ms(kReportPollMs);
        crash_os_exit(kCrashExitCode);
    }
    crash_write_report(message, record, context);
    show_notice();
    run_exit_steps();
    crash_os_exit(kCrashExitCode);
}

void crash_set_notice_program(const char* program) {
    CrashState& state = crash_state();
    state.notice_program[0] = '\0';
    if (program == nullptr || !program[0] || !crash_os_prepare_spawn()) return;
    copy_text(state.notice_program, sizeof state.notice_program, program);
}

void crash_add_exit_step(void (*step)()) {
    for (auto& slot : g_exit_steps) {
        void (*expected)() = nullptr;
        if (slot.compare_exchange_strong(expected, step) || expected == step) return;
    }
}

void crash_set_report_folders(const char* first, const char* second) {
    CrashState& state = crash_state();
    state.report_folder_count = 0;
    state.stderr_copy_off = true;
    add_report_folder(first);
    add_report_folder(second);
}

void crash_reset_report_folders() {
    crash_state().stderr_copy_off = false;
    derive_default_folders();
}

void crash_set_watchdog_ms(uint32_t ms) { g_watchdog_ms.store(ms, std::memory_order_relaxed); }
