// The crashing half of the crash tests. When the test program starts with
// TALVOR_CRASH_CHILD set, it runs that scenario before any test and never reaches
// the tests: each crash happens in a child process of its own.
#include "tests/port/crash/crash_child.h"

#include <pthread.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/base/log.h"
#include "platform/os/os_panic.h"
#include "port/src/crash/crash_handler.h"
#include "port/src/crash/crash_report.h"
#include "port/src/app/log_callback.h"
#include "port/src/crash/phase.h"
#include "port/src/settings/settings.h"

extern "C" [[noreturn]] void __stack_chk_fail();

namespace {

const char* const kAspects[] = {"auto", "16:9", "4:3", nullptr};
const SettingDesc kTestSettings[] = {
    {.key = "display.aspect", .type = SettingType::Choice, .section = "Display", .int_default = 1, .choices = kAspects},
    {.key = "graphics.fps", .type = SettingType::Int, .section = "Graphics", .int_default = 60, .int_min = 10, .int_max = 240},
};

[[gnu::noinline]] void crash_child_write_null() {
    volatile int* volatile target = nullptr;
    *target = 7;
}

[[gnu::noinline]] int crash_child_recurse(volatile int* depth) {
    volatile char frame[512];
    *depth = *depth + 1;
    frame[0] = static_cast<char>(*depth);
    if (*depth < 0) return frame[0];
    return crash_child_recurse(depth) + frame[0];
}

// Writes past its own array, as a real overflow does: built with the program's
// stack protector, its check before the return finds the cookie overwritten.
[[gnu::noinline]] int crash_child_overflow(size_t count) {
    volatile size_t bytes = count;  // unknown to the compiler, which would refuse a constant overflow
    volatile char buffer[16];
    for (size_t i = 0; i < bytes; ++i) buffer[i] = 'x';
    return buffer[0];
}

void block_forever() {
    for (;;) pause();
}

// While the first report is being written, another thread faults: it must wait,
// and the report must still be the first one.
void fault_on_other_thread() {
    std::thread(crash_child_write_null).detach();
    usleep(300 * 1000);
}

void start_common() {
    crash_install();
    crash_set_version("v0.1.0");
    crash_set_phase("running the crash tests");
}

void start_frames() {
    for (const SettingDesc& desc : kTestSettings) settings_register(&desc);
    crash_frame_update(7, 3);
    port_platform_log(1, "platform::gx", "first line\tof the test", 22);
    crash_breadcrumb("a note of the port");
}

[[gnu::noinline]] int run_scenario(const std::string& scenario) {
    start_common();
    if (scenario == "fault") {
        start_frames();
        crash_child_write_null();
    } else if (scenario == "before-frames") {
        crash_child_write_null();
    } else if (scenario == "stack") {
        start_frames();
        volatile int depth = 0;
        crash_child_recurse(&depth);
    } else if (scenario == "abort") {
        start_frames();
        std::abort();
    } else if (scenario == "throw") {
        start_frames();
        throw std::runtime_error("the dice rolled off the table");
    } else if (scenario == "throw-path") {
        start_frames();
        const char* home = std::getenv("HOME");
        throw std::runtime_error(std::string("cannot read ") + (home ? home : "") + "/games/talvor.iso");
    } else if (scenario == "fatal-log") {
        start_frames();
        platform::set_log_callback(port_platform_log);
        const platform::LogModule window{"platform::window"};
        window.fatal("Error initializing {}", "window");
    } else if (scenario == "panic") {
        start_frames();
        OSPanicAbort("sysbase/list.c", 42, "assertion \"%s\" failed", "node != 0");
    } else if (scenario == "panic-long") {
        start_frames();
        const std::string long_text(700, 'p');
        OSPanicAbort("sysbase/list.c", 43, "%s|end", long_text.c_str());
    } else if (scenario == "cookie") {
        start_frames();
        // What the stack protector's check calls when a function's cookie was overwritten.
        __stack_chk_fail();
    } else if (scenario == "smash") {
        start_frames();
        crash_child_overflow(64);
    } else if (scenario == "hang") {
        start_frames();
        // The report reaches its hang within milliseconds; the watchdog need not wait 20 s to end it.
        crash_set_watchdog_ms(3000);
        crash_set_before_symbols_hook(block_forever);
        crash_child_write_null();
    } else if (scenario == "fault-in-report") {
        start_frames();
        crash_set_before_symbols_hook(crash_child_write_null);
        crash_child_write_null();
    } else if (scenario == "second-fault") {
        start_frames();
        crash_set_before_symbols_hook(fault_on_other_thread);
        crash_child_write_null();
    } else if (scenario == "frames") {
        // PORT_CRASH_TEST decides what happens; a run that survives says so.
        for (int32_t frame = 0; frame <= 200; ++frame) crash_frame_update(frame, 2);
        std::printf("the run went on\n");
        return 0;
    } else if (scenario == "self-test") {
        start_frames();
        // The first folder lies below a regular file, so the report goes to the second,
        // where the plain names of this second and the next few are already taken.
        std::string dir = std::getenv("PORT_CRASH_DIR");
        std::fclose(std::fopen((dir + "/blocker").c_str(), "w"));
        mkdir((dir + "/reports").c_str(), 0755);
        for (time_t t = time(nullptr), end = t + 10; t <= end; ++t) {
            char name[64];
            tm local;
            strftime(name, sizeof name, "/reports/crash-%Y%m%d-%H%M%S.txt", localtime_r(&t, &local));
            std::fclose(std::fopen((dir + name).c_str(), "w"));
        }
        crash_set_report_folders((dir + "/blocker/reports").c_str(), (dir + "/reports").c_str());
        std::string path = port_crash_write_test_report();
        crash_reset_report_folders();
        std::printf("%s\n", path.c_str());
        return 0;
    }
    std::fprintf(stderr, "unknown crash scenario %s\n", scenario.c_str());
    return 99;
}

[[maybe_unused]] const bool g_child_ran = [] {
    const char* scenario = std::getenv(kCrashChildVariable);
    if (scenario) std::exit(run_scenario(scenario));
    return false;
}();

}  // namespace
