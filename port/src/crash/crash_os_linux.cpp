// Linux services of the crash module: fatal signals on an alternate stack, the
// handler for uncaught C++ exceptions, and the plain system calls the report uses.
// Threads: crash_os_install_handlers runs once on the main thread; the rest may run
// on any thread, and everything the signal path calls is async-signal-safe.
#include "port/src/crash/crash_os.h"

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cxxabi.h>
#include <exception>

#include "port/src/crash/crash_handler.h"
#include "port/src/crash/crash_stack.h"

namespace {

constexpr size_t kAltStackBytes = 256 * 1024;
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// A fault this close to the stack pointer is the stack running out.
constexpr uint64_t kStackOverflowReachBytes = 64 * 1024;
constexpr long long kPageFaultTrap = 14;
constexpr long long kPageFaultWrite = 0x2;
constexpr long long kPageFaultFetch = 0x10;

const char* const kAbortMessage =
    "abort() was called (the log above usually says why: a FATAL line of Platform, an assertion, std::terminate)";
const char* const kUnhandledMessage = "unhandled exception";
const char* const kStackCookieMessage =
    "STACK COOKIE CHECK FAILED: a function wrote past one of its locals; the culprit is the first frame below that "
    "is not __stack_chk_fail";

std::atomic<long> g_local_offset_s{0};
sem_t g_crash_event;
sem_t g_report_request;
posix_spawn_file_actions_t g_spawn_actions;
posix_spawnattr_t g_spawn_attributes;
bool g_spawn_ready = false;

void on_fatal_signal(int signal_number, siginfo_t* info, void* raw) {
    crash_guard_escape();
    CrashContext context;
    crash_capture_signal_context(raw, &context);
    if (signal_number == SIGABRT) crash_fatal(kAbortMessage, nullptr, &context, false);

    CrashExceptionRecord record;
    record.signal = signal_number;
    record.code = info->si_code;
    record.address = context.rip;
    if (signal_number == SIGSEGV || signal_number == SIGBUS) {
        record.fault_address = reinterpret_cast<uint64_t>(info->si_addr);
        const auto& registers = static_cast<const ucontext_t*>(raw)->uc_mcontext.gregs;
        if (registers[REG_TRAPNO] == kPageFaultTrap) {
            long long error = registers[REG_ERR];
            record.access = (error & kPageFaultFetch) ? 2 : (error & kPageFaultWrite) ? 1 : 0;
        }
        uint64_t distance = record.fault_address > context.rsp ? record.fault_address - context.rsp
                                                               : context.rsp - record.fault_address;
        record.stack_overflow = signal_number == SIGSEGV && distance < kStackOverflowReachBytes;
    }
    crash_fatal(kUnhandledMessage, &record, &context, record.stack_overflow);
}

void on_terminate() {
    CrashContext context;
    crash_capture_context(&context);
    std::exception_ptr current = std::current_exception();
    if (!current) crash_fatal(kAbortMessage, nullptr, &context, false);

    CrashExceptionRecord record;
    record.address = context.rip;
    const std::type_info* type = abi::__cxa_current_exception_type();
    record.cxx_type = type ? type->name() : nullptr;
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        record.cxx_what = e.what();
    } catch (...) {
    }
    crash_fatal(kUnhandledMessage, &record, &context, false);
}

// Howard Hinnant's days-to-civil conversion, so the report needs no time-zone lock.
void civil_from_days(long long days, int* year, int* month, int* day) {
    days += 719468;
    long long era = (days >= 0 ? days : days - 146096) / 146097;
    long long doe = days - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    *day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *year = static_cast<int>(yoe + era * 400 + (*month <= 2 ? 1 : 0));
}

void wait_semaphore(sem_t* semaphore) {
    while (sem_wait(semaphore) != 0 && errno == EINTR) {
    }
}

}  // namespace

[[noreturn]] void crash_on_stack_cookie() {
    CrashContext context;
    crash_capture_context(&context);
    crash_fatal(kStackCookieMessage, nullptr, &context, false);
}

// The stack protector's failure routine is the program's own, linked in place of
// the C library's (which would print a line and abort, reading as a plain abort).
extern "C" [[noreturn]] void __stack_chk_fail() { crash_on_stack_cookie(); }

void crash_os_install_handlers() {
    // The main thread's alternate stack, with a guard page below it.
    long page = sysconf(_SC_PAGESIZE);
    void* memory = mmap(nullptr, kAltStackBytes + page, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory != MAP_FAILED) {
        mprotect(memory, page, PROT_NONE);
        stack_t alt = {};
        alt.ss_sp = static_cast<char*>(memory) + page;
        alt.ss_size = kAltStackBytes;
        sigaltstack(&alt, nullptr);
    }

    struct sigaction action = {};
    action.sa_sigaction = on_fatal_signal;
    // NODEFER: a fault inside the handler comes back to it, which ends the process
    // at once (or leaves a guarded symbol lookup) instead of killing it silently.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int signal_number : kFatalSignals) sigaction(signal_number, &action, nullptr);
    std::set_terminate(on_terminate);
}

// The coarse clock: a breadcrumb on every log line reads it, and a stamp in
// milliseconds needs no more than the last timer tick.
uint64_t crash_os_tick_ms() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

void crash_os_refresh_local_offset() {
    time_t now = time(nullptr);
    tm local = {};
    if (localtime_r(&now, &local)) g_local_offset_s.store(local.tm_gmtoff, std::memory_order_relaxed);
}

CrashLocalTime crash_os_local_time() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    long long seconds = static_cast<long long>(now.tv_sec) + g_local_offset_s.load(std::memory_order_relaxed);
    long long days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    long long in_day = seconds - days * 86400;
    CrashLocalTime out;
    civil_from_days(days, &out.year, &out.month, &out.day);
    out.hour = static_cast<int>(in_day / 3600);
    out.minute = static_cast<int>(in_day / 60 % 60);
    out.second = static_cast<int>(in_day % 60);
    return out;
}

uint32_t crash_os_thread_id() { return static_cast<uint32_t>(gettid()); }

uint32_t crash_os_process_id() { return static_cast<uint32_t>(getpid()); }

void crash_os_sleep_ms(uint32_t ms) {
    timespec left = {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void crash_os_sleep_forever() {
    for (;;) pause();
}

void crash_os_exit(int code) { _exit(code); }

bool crash_os_start_thread(void (*body)(), size_t stack_bytes, const char* name) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attr, stack_bytes < static_cast<size_t>(PTHREAD_STACK_MIN) ? static_cast<size_t>(PTHREAD_STACK_MIN) : stack_bytes);
    pthread_t thread;
    auto entry = [](void* arg) -> void* {
        reinterpret_cast<void (*)()>(arg)();
        return nullptr;
    };
    int rc = pthread_create(&thread, &attr, entry, reinterpret_cast<void*>(body));
    pthread_attr_destroy(&attr);
    if (rc != 0) return false;
    pthread_setname_np(thread, name);
    return true;
}

void crash_os_event_init() {
    sem_init(&g_crash_event, 0, 0);
    sem_init(&g_report_request, 0, 0);
}

void crash_os_event_set() { sem_post(&g_crash_event); }

void crash_os_event_wait() { wait_semaphore(&g_crash_event); }

void crash_os_report_request_set() { sem_post(&g_report_request); }

void crash_os_report_request_wait() { wait_semaphore(&g_report_request); }

bool crash_os_make_folder(const char* path) { return mkdir(path, 0755) == 0; }

int crash_os_create_new_file(const char* path, bool* exists) {
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    *exists = fd < 0 && errno == EEXIST;
    return fd;
}

bool crash_os_write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void crash_os_flush_to_disk(int fd) { fsync(fd); }

void crash_os_close(int fd) { close(fd); }

bool crash_os_stderr_usable() { return fcntl(STDERR_FILENO, F_GETFD) != -1; }

long crash_os_read_file(const char* path, char* buffer, size_t size) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    size_t filled = 0;
    while (filled < size) {
        ssize_t n = read(fd, buffer + filled, size - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        filled += static_cast<size_t>(n);
    }
    close(fd);
    return static_cast<long>(filled);
}

size_t crash_os_executable_path(char* buffer, size_t size) {
    if (size == 0) return 0;
    ssize_t n = readlink("/proc/self/exe", buffer, size - 1);
    if (n <= 0) return 0;
    buffer[n] = '\0';
    return static_cast<size_t>(n);
}

bool crash_os_read_memory(uint64_t address, void* out, size_t size) {
    iovec local = {out, size};
    iovec remote = {reinterpret_cast<void*>(address), size};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

void crash_os_context_registers(const void* ucontext, CrashContext* context) {
    const auto& registers = static_cast<const ucontext_t*>(ucontext)->uc_mcontext.gregs;
    context->rip = static_cast<uint64_t>(registers[REG_RIP]);
    context->rsp = static_cast<uint64_t>(registers[REG_RSP]);
    context->rbp = static_cast<uint64_t>(registers[REG_RBP]);
    context->rax = static_cast<uint64_t>(registers[REG_RAX]);
    context->rcx = static_cast<uint64_t>(registers[REG_RCX]);
    context->rdx = static_cast<uint64_t>(registers[REG_RDX]);
    context->r8 = static_cast<uint64_t>(registers[REG_R8]);
    context->r9 = static_cast<uint64_t>(registers[REG_R9]);
}

void crash_os_set_context_position(void* ucontext, uint64_t rip, uint64_t rsp) {
    auto& registers = static_cast<ucontext_t*>(ucontext)->uc_mcontext.gregs;
    registers[REG_RIP] = static_cast<greg_t>(rip);
    registers[REG_RSP] = static_cast<greg_t>(rsp);
}

bool crash_os_prepare_spawn() {
    if (g_spawn_ready) return true;
    if (posix_spawn_file_actions_init(&g_spawn_actions) != 0) return false;
    // The child must not hold the crashed program's pipes open: whoever waits for
    // the program's output would wait for the box too.
    for (int fd = 0; fd <= 2; ++fd)
        if (posix_spawn_file_actions_addopen(&g_spawn_actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0) !=
            0)
            return false;
    // Nor any other descriptor left without close-on-exec (a harness's extra pipe).
    if (posix_spawn_file_actions_addclosefrom_np(&g_spawn_actions, 3) != 0) return false;
    // The crashing thread's mask would be the box's: a library's worker blocks SIGTERM
    // and SIGINT, and a box that cannot be ended by them outlives whoever started it.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    if (posix_spawnattr_init(&g_spawn_attributes) != 0 ||
        posix_spawnattr_setflags(&g_spawn_attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) != 0 ||
        posix_spawnattr_setsigmask(&g_spawn_attributes, &none) != 0 ||
        posix_spawnattr_setsigdefault(&g_spawn_attributes, &all) != 0)
        return false;
    g_spawn_ready = true;
    return true;
}

bool crash_os_spawn(char* const argv[]) {
    if (!g_spawn_ready) return false;
    pid_t child = 0;
    return posix_spawn(&child, argv[0], &g_spawn_actions, &g_spawn_attributes, argv, environ) == 0;
}
