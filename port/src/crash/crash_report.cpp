// The crash report writer. Everything goes through one fixed 8 KiB buffer into the
// report file and the standard-error copy with plain system calls; the part up to the
// recent log is on disk before the symbol lookups start, so a hang or a fault there
// loses only the symbolised stack.
// Threads: one report at a time (the fatal path lets only its first caller in).
#include "port/src/crash/crash_report.h"

#include <signal.h>

#include <cstring>
#include <utility>

#include "port/src/crash/crash_notice.h"
#include "port/src/crash/crash_os.h"
#include "port/src/crash/crash_stack.h"
#include "port/src/crash/crash_state.h"
#include "port/src/crash/crash_text.h"
#include "port/src/crash/phase.h"

namespace {

constexpr size_t kOutputBytes = 8192;
// The longest name open_report_file adds to a folder is 29 bytes for a four-digit year
// ("/crash-20250307-140509-10.txt"), so 64 spare bytes hold it and the terminator.
constexpr size_t kPathBytes = kCrashFolderBytes + 64;
constexpr size_t kCommandLineBytes = 1024;
constexpr size_t kRawCommandLineBytes = 8192;
// Up to ten reports can share one second in a folder: the plain name, then "-2" to "-10".
constexpr int kLastNameNumber = 10;
// As wide as the labels ("Exception:    " is 14 characters), so continuation lines start in the
// value column.
const char* const kIndent = "              ";

// The one output buffer and its two destinations. Between calls fill stays below kOutputBytes;
// file is -1 when no report file is open.
struct ReportOutput {
    char buffer[kOutputBytes];
    size_t fill;
    int file;
    bool to_stderr;
};

ReportOutput g_out;
// Static, like the raw command line below, so the thread that writes the report needs no stack for
// them. Both texts keep the home folder in full; it is shortened only where they are printed.
char g_report_path[kCrashFolderBytes];
char g_report_fault[kCrashFolderBytes];
char g_raw_command_line[kRawCommandLineBytes];
void (*g_before_symbols_hook)() = nullptr;

// Write errors are ignored and the buffer is emptied either way, so a full disk does not stop the
// copy on standard error, nor the rest of the report.
void flush_output() {
    if (g_out.fill == 0) return;
    if (g_out.file >= 0) crash_os_write_all(g_out.file, g_out.buffer, g_out.fill);
    if (g_out.to_stderr) crash_os_write_all(2, g_out.buffer, g_out.fill);
    g_out.fill = 0;
}

// Copies in pieces and flushes whenever the buffer is exactly full. With 8000 bytes held, a text
// of 500 puts in 192, flushes, then puts in the other 308. Because a full buffer never stays
// behind, take is at least 1 and the loop ends.
void put(const char* data, size_t size) {
    while (size > 0) {
        size_t take = kOutputBytes - g_out.fill < size ? kOutputBytes - g_out.fill : size;
        std::memcpy(g_out.buffer + g_out.fill, data, take);
        g_out.fill += take;
        data += take;
        size -= take;
        if (g_out.fill == kOutputBytes) flush_output();
    }
}

void put(const char* text) { put(text, std::strlen(text)); }

// A text that may name paths, with the home folder written "~": a report is sent to
// others, and the home folder's name is often the player's own.
void put_home_short(const char* text, size_t size) {
    // The shortened text is built on the stack first, since crash_add_home_short writes to a
    // CrashText and not to the report buffer.
    char shortened[kPathBytes];
    CrashText out(shortened, sizeof shortened);
    crash_add_home_short(out, text, size, crash_state().home, crash_state().home_real);
    put(shortened, out.length);
}

void put_home_short(const char* text) { put_home_short(text, std::strlen(text)); }

void put_hex(uint64_t value, int min_digits) {
    char digits[24];
    put(digits, crash_format_hex(digits, value, min_digits));
}

void put_decimal(long long value) {
    char digits[24];
    put(digits, crash_format_decimal(digits, value));
}

// For values from 0 to 99: 7 gives "07", while 123 would lose its hundreds and give "23". Stack
// frame numbers fit because kCrashMaxFrames is 48.
void put_two_digits(int value) {
    char digits[2] = {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
    put(digits, 2);
}

void put_module(uint64_t address) {
    char module[320];
    crash_module_text(address, module, sizeof module);
    put(module);
}

// Creates the report file in the first folder that takes it; the descriptor or -1.
int open_report_file(const CrashLocalTime& time) {
    const CrashState& state = crash_state();
    for (uint32_t i = 0; i < state.report_folder_count; ++i) {
        const char* folder = state.report_folders[i];
        if (!folder[0]) continue;
        // The result is not needed: mkdir also fails when the folder is already there, and a
        // folder that cannot be used shows itself when the file is created.
        crash_os_make_folder(folder);
        for (int number = 1; number <= kLastNameNumber; ++number) {
            char path[kPathBytes];
            CrashText name(path, sizeof path);
            name.add(folder);
            name.add("/crash-");
            name.add_decimal(time.year);
            char two[24];
            for (int part : {time.month, time.day}) {
                // Adding 100 keeps the leading zero: March becomes "103", and the two characters
                // after the first are "03".
                crash_format_decimal(two, 100 + part);
                name.add(two + 1, 2);
            }
            name.add("-");
            for (int part : {time.hour, time.minute, time.second}) {
                crash_format_decimal(two, 100 + part);
                name.add(two + 1, 2);
            }
            if (number > 1) {
                name.add("-");
                name.add_decimal(number);
            }
            name.add(".txt");
            // A name that fills the buffer may have been cut, so this folder is given up rather
            // than a wrong path created.
            if (name.length + 1 >= sizeof path) break;
            bool exists = false;
            int fd = crash_os_create_new_file(path, &exists);
            if (fd >= 0) {
                CrashText saved(g_report_path, sizeof g_report_path);
                saved.add(path);
                return fd;
            }
            // Only a taken name is worth another number; a missing folder or a lack of permission
            // would fail the same way ten times.
            if (!exists) break;
        }
    }
    return -1;
}

const char* signal_name(int signal_number) {
    switch (signal_number) {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGILL: return "SIGILL";
        case SIGFPE: return "SIGFPE";
        case SIGABRT: return "SIGABRT";
        case SIGTRAP: return "SIGTRAP";
        default: return "signal";
    }
}

// The general codes come first because they mean the same for every signal. The others need the
// signal too, as their numbers overlap: SEGV_MAPERR, BUS_ADRALN, ILL_ILLOPC and FPE_INTDIV are all
// 1. Null means no name is known, and put_exception prints the number.
const char* code_name(int signal_number, int code) {
    switch (code) {
        case SI_USER: return "SI_USER";
        case SI_KERNEL: return "SI_KERNEL";
        case SI_QUEUE: return "SI_QUEUE";
        case SI_TKILL: return "SI_TKILL";
        default: break;
    }
    switch (signal_number) {
        case SIGSEGV:
            if (code == SEGV_MAPERR) return "SEGV_MAPERR";
            if (code == SEGV_ACCERR) return "SEGV_ACCERR";
            break;
        case SIGBUS:
            if (code == BUS_ADRALN) return "BUS_ADRALN";
            if (code == BUS_ADRERR) return "BUS_ADRERR";
            if (code == BUS_OBJERR) return "BUS_OBJERR";
            break;
        case SIGILL:
            if (code == ILL_ILLOPC) return "ILL_ILLOPC";
            if (code == ILL_ILLOPN) return "ILL_ILLOPN";
            if (code == ILL_ILLADR) return "ILL_ILLADR";
            if (code == ILL_PRVOPC) return "ILL_PRVOPC";
            if (code == ILL_PRVREG) return "ILL_PRVREG";
            if (code == ILL_BADSTK) return "ILL_BADSTK";
            break;
        case SIGFPE:
            if (code == FPE_INTDIV) return "FPE_INTDIV";
            if (code == FPE_INTOVF) return "FPE_INTOVF";
            if (code == FPE_FLTDIV) return "FPE_FLTDIV";
            if (code == FPE_FLTOVF) return "FPE_FLTOVF";
            if (code == FPE_FLTUND) return "FPE_FLTUND";
            if (code == FPE_FLTRES) return "FPE_FLTRES";
            if (code == FPE_FLTINV) return "FPE_FLTINV";
            if (code == FPE_FLTSUB) return "FPE_FLTSUB";
            break;
        default: break;
    }
    return nullptr;
}

// The command line with a join code's value hidden; "?" when it is too long to show.
void put_command_line() {
    long size = crash_os_read_file("/proc/self/cmdline", g_raw_command_line, sizeof g_raw_command_line);
    // A read that fills the buffer may have lost its end, so it counts as too long.
    if (size <= 0 || static_cast<size_t>(size) >= sizeof g_raw_command_line) {
        put("?");
        return;
    }
    char line[kCommandLineBytes];
    CrashText text(line, sizeof line);
    // The value may be an argument of its own: "--net-code ABC" is shown as "--net-code (hidden)".
    // The flag carries that from one pass of the loop to the next; the form with "=" is handled
    // within its own argument.
    bool hide_next = false;
    for (long start = 0; start < size;) {
        const char* arg = g_raw_command_line + start;
        // The kernel separates arguments by zero bytes. The bound keeps the length inside what was
        // read, even if the last argument has no terminator.
        size_t length = strnlen(arg, static_cast<size_t>(size - start));
        start += static_cast<long>(length) + 1;
        size_t before = text.length;
        if (before > 0) text.add(" ");
        // Quotes keep an empty argument visible and one with spaces in one piece. Quotes inside an
        // argument are not escaped.
        bool quote = length == 0 || std::memchr(arg, ' ', length) != nullptr;
        if (quote) text.add("\"");
        if (hide_next) {
            text.add("(hidden)");
        } else if (std::strncmp(arg, "--net-code=", 11) == 0) {
            text.add("--net-code=(hidden)");
        } else {
            text.add(arg, length);
        }
        if (quote) text.add("\"");
        hide_next = std::strcmp(arg, "--net-code") == 0;
    }
    // A full buffer means the text was cut: show nothing rather than half of it.
    if (text.length + 1 >= sizeof line) {
        put("?");
        return;
    }
    // The home folder is shortened after joining; a path is still recognised there, because a
    // space, "=" or a quote before it counts as the start of a path.
    put_home_short(line, text.length);
}

void put_exception(const CrashExceptionRecord& record) {
    put("Exception:    ");
    if (record.signal != 0) {
        put(signal_name(record.signal));
        put(" code ");
        // A null name falls back to the plain number, so an unknown code is still reported.
        if (const char* name = code_name(record.signal, record.code))
            put(name);
        else
            put_decimal(record.code);
    } else {
        put("C++ exception ");
        char type[256];
        if (record.cxx_type)
            crash_demangle_type(record.cxx_type, type, sizeof type);
        else
            std::memcpy(type, "of unknown type", sizeof "of unknown type");
        put(type);
    }
    put(" (");
    put(crash_exception_name(record));
    put(") at ");
    put_hex(record.address, 16);
    put(" in ");
    put_module(record.address);
    put("\n");
    // access stays -1 when the processor did not report a page fault; the line is then left out,
    // as neither the kind of access nor the address is known.
    if ((record.signal == SIGSEGV || record.signal == SIGBUS) && record.access >= 0) {
        put(kIndent);
        put(record.access == 0 ? "reading" : record.access == 1 ? "writing" : "executing");
        put(" address ");
        put_hex(record.fault_address, 16);
        put("\n");
    }
    if (record.signal == 0 && record.cxx_what) {
        put(kIndent);
        put("what(): ");
        // Exception texts often name files, so they are shortened like paths.
        put_home_short(record.cxx_what);
        put("\n");
    }
}

// Carries the arguments of put_symbols through the single pointer that crash_guarded passes on. It
// only points at the caller's data, which must outlive the call.
struct SymbolSection {
    const CrashExceptionRecord* record;
    const uint64_t* frames;
    uint32_t frame_count;
};

// Runs under crash_guarded, since reading debug information in a broken process may itself fault.
// Lines put before such a fault stay in g_out, and the caller still flushes them.
void put_symbols(void* data) {
    const SymbolSection& section = *static_cast<const SymbolSection*>(data);
    CrashSymbol symbol;
    const CrashExceptionRecord* record = section.record;
    // Names the variable or function the bad access hit, such as a constant table that was written
    // to. A stack overflow is left out, because its address lies near the stack pointer.
    if (record && record->signal == SIGSEGV && !record->stack_overflow && record->access >= 0 &&
        crash_lookup_symbol(record->fault_address, &symbol, false)) {
        put("The address it touched is ");
        put(symbol.name);
        put("+");
        put_hex(symbol.displacement, 1);
        put(" (symbol size ");
        put_hex(symbol.size, 1);
        put(")\n");
    }
    put("Stack with symbols (from the debug information of each module):\n");
    for (uint32_t i = 0; i < section.frame_count; ++i) {
        put("  #");
        put_two_digits(static_cast<int>(i));
        put(" ");
        // Return addresses point past the call; look the call itself up.
        uint64_t address = i == 0 ? section.frames[i] : section.frames[i] - 1;
        // For a 5-byte call at 0x1000 the return address is 0x1005, which can already belong to
        // the next function if the call never returns; 0x1004 is still inside the call. Frame 0 is
        // the failing instruction itself and is not moved.
        if (crash_lookup_symbol(address, &symbol, true)) {
            put(symbol.name);
            put("+");
            put_hex(symbol.displacement, 1);
            if (symbol.file[0]) {
                put("  (");
                put_home_short(symbol.file);
                put(":");
                put_decimal(symbol.line);
                put(")");
            }
        } else {
            // The address as captured, without the step back, so that it matches the same frame in
            // the plain stack above.
            put_hex(section.frames[i], 16);
        }
        put("\n");
    }
}

// Needs g_out, g_report_path and g_report_fault set up by crash_write_report. record and context
// may be null: their sections are then left out or empty.
void write_report_text(const char* message, const CrashExceptionRecord* record, const CrashContext* context,
                       const CrashLocalTime& time) {
    const CrashState& state = crash_state();
    put("Talvor! The Marrowgate Kingdom, PC port: crash report\n");
    char notice[2 * kPathBytes];
    CrashText notice_text(notice, sizeof notice);
    // An empty g_report_path makes the notice quote g_report_fault instead of naming a file.
    crash_add_notice(notice_text, g_report_path, state.home, g_report_fault, state.home_real);
    put(notice, notice_text.length);
    put("\nVersion:      ");
    put(state.version);

    put("\nTime:         ");
    put_decimal(time.year);
    put("-");
    put_two_digits(time.month);
    put("-");
    put_two_digits(time.day);
    put(" ");
    put_two_digits(time.hour);
    put(":");
    put_two_digits(time.minute);
    put(":");
    put_two_digits(time.second);
    put(" (local), ");
    put_decimal(static_cast<long long>((crash_os_tick_ms() - state.start_tick_ms) / 1000));
    put(" s after start\n");

    put("What:         ");
    put(message ? message : "?");
    put("\n");
    if (record) put_exception(*record);

    // The report may be written on a different thread from the one that failed, so the recorded id
    // goes first. Zero means none was recorded, and the current thread is named.
    uint32_t thread = state.reporting_thread_id.load();
    if (thread == 0) thread = crash_os_thread_id();
    put("Thread:       ");
    put_decimal(thread);
    put(thread == state.main_thread_id
            ? " (the main thread)\n"
            : " (not the main thread: a worker, Platform's render thread or a host thread)\n");

    put("Game frame:   ");
    put_decimal(state.game_frame.load());
    put(", scene ");
    put_decimal(state.scene.load());
    put("   (-1: the frame loop had not started)\n");

    put("Phase:        ");
    put(crash_phase());
    put("\n");

    put("Process:      ");
    char executable[kCrashFolderBytes];
    if (crash_os_executable_path(executable, sizeof executable) > 0) put_home_short(executable);
    put(" (pid ");
    put_decimal(crash_os_process_id());
    put(")\nCommand line: ");
    put_command_line();
    put("\nSettings:     ");
    const char* summary = crash_settings_summary();
    put(summary[0] ? summary : "(not recorded yet)");
    put("\n");

    if (context) {
        const std::pair<const char*, uint64_t> first_row[] = {
            {"Registers:    RIP=", context->rip}, {" RSP=", context->rsp}, {" RBP=", context->rbp}};
        const std::pair<const char*, uint64_t> second_row[] = {{"\n              RAX=", context->rax},
                                                               {" RCX=", context->rcx},
                                                               {" RDX=", context->rdx},
                                                               {" R8=", context->r8},
                                                               {" R9=", context->r9}};
        for (const auto& [label, value] : first_row) {
            put(label);
            put_hex(value, 16);
        }
        for (const auto& [label, value] : second_row) {
            put(label);
            put_hex(value, 16);
        }
        put("\n");
    }

    put("\nStack (module+offset, for use with the debug symbols of this build):\n");
    uint64_t frames[kCrashMaxFrames];
    // Without a context there are no frames, and both stack sections keep only their headings.
    uint32_t frame_count = context ? crash_walk_stack(*context, frames, kCrashMaxFrames) : 0;
    for (uint32_t i = 0; i < frame_count; ++i) {
        put("  #");
        put_two_digits(static_cast<int>(i));
        put(" ");
        put_hex(frames[i], 16);
        put("  ");
        put_module(frames[i]);
        put("\n");
    }

    // The count is read once, so the heading and the loop agree even if other threads go on
    // logging. It counts lines written, not a slot in the ring.
    uint32_t written = state.breadcrumb_count.load(std::memory_order_acquire);
    uint32_t shown = written < kCrashBreadcrumbLines ? written : kCrashBreadcrumbLines;
    put("\nRecent log (the last ");
    put_decimal(shown);
    put(" lines of Platform's log and the port's own notes, oldest first; ordinary console output is not kept):\n");
    // With 300 lines written, 256 are shown: n runs from 44 to 299, which reads slots 44 to 255
    // and then 0 to 43. With 10 written, slots 0 to 9 are read.
    for (uint32_t n = written - shown; n != written; ++n) {
        const char* line = state.breadcrumbs[n % kCrashBreadcrumbLines];
        put("  ");
        // A line being written right now may have no terminator yet.
        put_home_short(line, strnlen(line, kCrashBreadcrumbBytes - 1));
        put("\n");
    }
    put("\n");
    // The flush must come before the sync: text still in g_out is not yet part of the file.
    flush_output();
    if (g_out.file >= 0) crash_os_flush_to_disk(g_out.file);

    // Called outside the guard, so a fault in the hook is not taken for a failed symbol lookup.
    if (g_before_symbols_hook) g_before_symbols_hook();
    SymbolSection section = {record, frames, frame_count};
    if (!crash_guarded(put_symbols, &section)) put("(the symbol lookup itself failed)\n");
    flush_output();
    if (g_out.file >= 0) crash_os_flush_to_disk(g_out.file);
}

}  // namespace

// Empty until a report file has been created. The text lives in static storage, and the next
// report replaces it.
const char* crash_report_path() { return g_report_path; }

const char* crash_report_fault() { return g_report_fault; }

const char* crash_exception_name(const CrashExceptionRecord& record) {
    if (record.signal == 0) return "C++ exception that nothing caught";
    // Checked before the signal, because a stack overflow arrives as SIGSEGV and would otherwise
    // read as an access violation.
    if (record.stack_overflow) return "stack overflow";
    switch (record.signal) {
        case SIGSEGV: return "access violation";
        case SIGBUS:
            return record.code == BUS_ADRALN ? "misaligned data access"
                                             : "in-page error (a mapped file could not be read)";
        case SIGILL:
            return record.code == ILL_PRVOPC || record.code == ILL_PRVREG ? "privileged instruction"
                                                                            : "illegal instruction";
        case SIGTRAP: return "breakpoint";
        case SIGFPE:
            switch (record.code) {
                case FPE_INTDIV: return "integer divide by zero";
                case FPE_INTOVF: return "integer overflow";
                case FPE_FLTDIV: return "floating point divide by zero";
                case FPE_FLTOVF: return "floating point overflow";
                case FPE_FLTINV: return "floating point invalid operation";
                case FPE_FLTSUB: return "array bounds exceeded";
                default: return "exception";
            }
        default: return "exception";
    }
}

// Clears the last report's path, builds the one-line fault text, opens the file and only then
// writes, because the head of the report already says where it is saved. All of this is shared
// static state, so two reports must not run at once.
void crash_write_report(const char* message, const CrashExceptionRecord* record, const CrashContext* context) {
    g_report_path[0] = '\0';
    // For example "unhandled exception (access violation)".
    CrashText fault(g_report_fault, sizeof g_report_fault);
    fault.add(message ? message : "?");
    if (record) {
        fault.add(" (");
        fault.add(crash_exception_name(*record));
        fault.add(")");
    }
    g_out.fill = 0;
    CrashLocalTime time = crash_os_local_time();
    g_out.file = open_report_file(time);
    g_out.to_stderr = !crash_state().stderr_copy_off && crash_os_stderr_usable();

    write_report_text(message, record, context, time);

    if (g_out.file >= 0) {
        // Goes through the same buffer, so this closing line is also the last line of the file.
        put("Report saved as: ");
        put_home_short(g_report_path);
        put("\n");
        flush_output();
        crash_os_close(g_out.file);
        // Keeps a later flush from writing to a descriptor number that may by then belong to
        // another file.
        g_out.file = -1;
    } else {
        put("(no crash folder could be written; this report went to stderr only)\n");
        flush_output();
    }
}

// Writes a real report file and returns, so the program goes on. The registers and stack are those
// of this call; only the fault is made up, a write to address 0x10. The result is an empty string
// when no folder took the file.
const char* port_crash_write_test_report() {
    CrashContext context;
    crash_capture_context(&context);
    CrashExceptionRecord record;
    record.signal = SIGSEGV;
    record.code = SEGV_MAPERR;
    // An address in this program's own code, so the module lookup has something real to find.
    record.address = reinterpret_cast<uint64_t>(&port_crash_write_test_report);
    record.fault_address = 0x10;
    record.access = 1;
    crash_write_report("self test report (nothing crashed)", &record, &context);
    return g_report_path;
}

// Null removes the hook.
void crash_set_before_symbols_hook(void (*hook)()) { g_before_symbols_hook = hook; }
