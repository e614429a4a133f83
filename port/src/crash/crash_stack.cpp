// Stack walks and symbols for crash reports and diagnostics.
// Threads: any. Walks unwind the calling thread's own stack (through the signal frame
// when called from a signal handler), so a context carries its callers with it.
#include "port/src/crash/crash_stack.h"

#include <backtrace.h>
#include <link.h>
#include <setjmp.h>
#include <unwind.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "port/src/crash/crash_os.h"
#include "port/src/crash/crash_text.h"

// From libiberty: the demangler that reports through a callback and needs no heap.
extern "C" {
typedef void (*demangle_callbackref)(const char*, size_t, void*);
int cplus_demangle_v3_callback(const char* mangled, int options, demangle_callbackref callback, void* opaque);
}

namespace {

constexpr int kDemangleParams = 1 << 0;  // DMGL_PARAMS
constexpr int kDemangleAnsi = 1 << 1;    // DMGL_ANSI
constexpr int kDemangleTypes = 1 << 4;   // DMGL_TYPES
constexpr uint32_t kMaxCallerCapture = 28;
// A signal handler sits a few frames above the faulting one; give up past this many.
constexpr uint32_t kMaxFramesBeforeFault = 64;

// Published once by compare-exchange with release order and read with acquire order, so a thread
// that sees the pointer also sees the state built behind it.
std::atomic<backtrace_state*> g_symbols{nullptr};
char g_executable_name[256];

// The guard of this thread's innermost crash_guarded call, null outside one. The initial-exec
// model makes access a fixed offset from the thread pointer, so a signal handler can read it
// without the lazy allocation that a dynamic TLS lookup may need.
thread_local sigjmp_buf* t_guard __attribute__((tls_model("initial-exec"))) = nullptr;

// Errors need no handling here: the lookups start from a cleared CrashSymbol and a false found
// flag, so a failure shows as a missing result.
void ignore_backtrace_error(void*, const char*, int) {}

backtrace_state* symbols() {
    crash_symbols_init();
    return g_symbols.load(std::memory_order_acquire);
}

// Frames are stored from the one at the target address on (or after it): the walking
// functions' own frames above it are not part of the stack asked for.
struct Walk {
    uint64_t* out;
    uint32_t max;
    uint64_t target;
    bool include_target;
    uint32_t count = 0;
    bool found = false;
    uint32_t seen = 0;
};

// Runs once per frame, innermost first. Skipped frames are counted until the target turns up; the
// 65th one ends the walk, leaving found false and count 0. Once found is set the target is no
// longer compared, so a recursive function that returns to the same address is stored each time.
_Unwind_Reason_Code walk_frame(_Unwind_Context* unwind, void* data) {
    Walk& walk = *static_cast<Walk*>(data);
    uint64_t ip = _Unwind_GetIP(unwind);
    if (ip == 0) return _URC_END_OF_STACK;
    if (!walk.found) {
        walk.found = ip == walk.target;
        if (!walk.found || !walk.include_target)
            return ++walk.seen > kMaxFramesBeforeFault ? _URC_END_OF_STACK : _URC_NO_REASON;
    }
    // The store comes before the limit check, so callers must pass a max of at least 1.
    walk.out[walk.count++] = ip;
    return walk.count >= walk.max ? _URC_END_OF_STACK : _URC_NO_REASON;
}

void run_walk(void* data) { _Unwind_Backtrace(walk_frame, data); }

// Unwinds the calling thread; a fault in the unwinder keeps the frames found so far.
void walk_live(Walk* walk) { crash_guarded(run_walk, walk); }

struct ModuleQuery {
    uint64_t address;
    bool want_code;
    bool found;
    uint64_t base;
    const char* name;
};

// Called for each loaded module until it returns 1. With want_code set, only executable segments
// match; otherwise data addresses find their module too.
int find_module(dl_phdr_info* info, size_t, void* data) {
    ModuleQuery& query = *static_cast<ModuleQuery*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD) continue;
        if (query.want_code && !(segment.p_flags & PF_X)) continue;
        uint64_t start = info->dlpi_addr + segment.p_vaddr;
        // Subtracting after the first test avoids overflow in start + p_memsz. With start 0x1000
        // and size 0x200, 0x11ff matches and 0x1200 does not.
        if (query.address >= start && query.address - start < segment.p_memsz) {
            query.found = true;
            query.base = info->dlpi_addr;
            query.name = info->dlpi_name;
            return 1;
        }
    }
    return 0;
}

const char* file_part(const char* path) {
    const char* last = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/') last = p + 1;
    return last;
}

struct SymbolQuery {
    CrashSymbol* symbol;
    bool found;
};

// Writes straight into the caller's CrashSymbol. The displacement is the distance from the
// symbol's start: pc 0x401234 in a symbol at 0x401200 gives 0x34.
void on_symbol(void* data, uintptr_t pc, const char* name, uintptr_t value, uintptr_t size) {
    auto& query = *static_cast<SymbolQuery*>(data);
    if (!name) return;
    crash_demangle(name, query.symbol->name, sizeof query.symbol->name);
    query.symbol->displacement = pc - value;
    query.symbol->size = size;
    query.found = true;
}

int on_line(void* data, uintptr_t, const char* file, int line, const char*) {
    auto& symbol = *static_cast<CrashSymbol*>(data);
    // Returning 0 lets libbacktrace go on to the next enclosing frame, so an entry without a file
    // does not end the search.
    if (!file) return 0;
    CrashText text(symbol.file, sizeof symbol.file);
    text.add(file);
    symbol.line = line;
    return 1;  // the innermost (inlined) frame names the line that ran
}

struct DemangleOut {
    CrashText text;
};

void on_demangled(const char* piece, size_t size, void* data) { static_cast<DemangleOut*>(data)->text.add(piece, size); }

void demangle(const char* name, char* buffer, size_t size, int options) {
    DemangleOut out{CrashText(buffer, size)};
    if (!cplus_demangle_v3_callback(name, options, on_demangled, &out)) {
        // The demangler may have delivered some pieces before it failed; dropping them keeps a
        // half-demangled prefix from running into the raw name.
        out.text.length = 0;
        out.text.add(name);
    }
}

}  // namespace

void crash_symbols_init() {
    if (g_symbols.load(std::memory_order_acquire)) return;
    backtrace_state* state = backtrace_create_state(nullptr, 1, ignore_backtrace_error, nullptr);
    backtrace_state* expected = nullptr;
    // libbacktrace cannot free a state; a lost race leaves one unused, which is harmless.
    g_symbols.compare_exchange_strong(expected, state, std::memory_order_acq_rel);
    // The dynamic loader reports the main program with an empty module name, so its file name is
    // kept here for crash_module_text.
    if (g_executable_name[0] == '\0') {
        char path[1024];
        if (crash_os_executable_path(path, sizeof path) > 0) {
            CrashText name(g_executable_name, sizeof g_executable_name);
            name.add(file_part(path));
        }
    }
}

// Must not be inlined: __builtin_return_address(0) has to be the address in the caller, since the
// walk uses it to drop this function's and the unwinder's own frames.
__attribute__((noinline)) void crash_capture_context(CrashContext* context) {
    *context = CrashContext();
    asm volatile("mov %%rsp, %0\n\tmov %%rbp, %1" : "=r"(context->rsp), "=r"(context->rbp));
    // One slot more than the context's callers: the first frame becomes rip and the remaining
    // kCrashMaxFrames fill callers.
    uint64_t frames[kCrashMaxFrames + 1];
    Walk walk = {frames, kCrashMaxFrames + 1, reinterpret_cast<uint64_t>(__builtin_return_address(0)), true};
    walk_live(&walk);
    if (walk.count == 0) return;
    context->rip = frames[0];
    for (uint32_t i = 1; i < walk.count; ++i) context->callers[context->caller_count++] = frames[i];
    context->callers_walked = true;
}

void crash_capture_signal_context(void* ucontext, CrashContext* context) {
    *context = CrashContext();
    crash_os_context_registers(ucontext, context);
    // RIP itself is left out because the context already holds it; callers begins with the frame
    // above. A walk that finds RIP but nothing beyond it still counts as walked, with no callers.
    Walk walk = {context->callers, kCrashMaxFrames, context->rip, false};
    walk_live(&walk);
    if (walk.found) {
        context->caller_count = walk.count;
        context->callers_walked = true;
        return;
    }
    // No unwind data for RIP (a jump to nowhere, or code without frame tables): take
    // it as a leaf whose return address is on top of the stack, and unwind from there.
    uint64_t return_address = 0;
    // RSP may be as bad as RIP, so the stack is read through the checked reader. On failure
    // callers_walked stays unset, and crash_walk_stack works from the registers alone.
    if (context->rsp == 0 || !crash_os_read_memory(context->rsp, &return_address, sizeof return_address) ||
        return_address == 0)
        return;
    // The unwinder takes the interrupted frame's registers from this machine context, so the edit
    // makes it resume as if the leaf had already returned: RIP at the return address, RSP 8 higher
    // because the return pops it.
    crash_os_set_context_position(ucontext, return_address, context->rsp + 8);
    context->callers[0] = return_address;
    Walk caller_walk = {context->callers + 1, kCrashMaxFrames - 1, return_address, false};
    walk_live(&caller_walk);
    // Puts the real fault position back for whoever uses the machine context next. This runs even
    // if the walk faulted, since crash_guarded returns normally then.
    crash_os_set_context_position(ucontext, context->rip, context->rsp);
    // The return address read from the stack counts as a caller even if the second walk never met
    // it; 5 frames found beyond it give 6.
    context->caller_count = 1 + (caller_walk.found ? caller_walk.count : 0);
    context->callers_walked = true;
}

uint32_t crash_walk_stack(const CrashContext& context, uint64_t* out, uint32_t max_count) {
    if (max_count == 0) return 0;
    out[0] = context.rip;
    uint32_t count = 1;
    if (context.callers_walked) {
        for (uint32_t i = 0; i < context.caller_count && count < max_count; ++i) out[count++] = context.callers[i];
        return count;
    }
    // Only registers: step over frames that are not code by reading the return address.
    uint64_t rip = context.rip;
    uint64_t rsp = context.rsp;
    // Stops at the first address inside code: beyond it the frame's size is unknown, so the next
    // return address can't be located by adding 8. For a null call, rip 0 is stored, then the word
    // at rsp, and the loop ends with count 2.
    while (count < max_count && rsp != 0 && !crash_address_in_code(rip)) {
        uint64_t next = 0;
        if (!crash_os_read_memory(rsp, &next, sizeof next) || next == 0) break;
        rsp += 8;
        rip = next;
        out[count++] = rip;
    }
    return count;
}

bool crash_address_in_code(uint64_t address) {
    ModuleQuery query = {address, true, false, 0, nullptr};
    dl_iterate_phdr(find_module, &query);
    return query.found;
}

void crash_module_text(uint64_t address, char* buffer, size_t size) {
    CrashText text(buffer, size);
    ModuleQuery query = {address, false, false, 0, nullptr};
    dl_iterate_phdr(find_module, &query);
    if (!query.found) {
        text.add("(no module)");
        return;
    }
    // The offset added below is from the module's load base, not from the matching segment's
    // start, so it can be compared between runs that load the module elsewhere.
    const char* name = query.name && query.name[0] ? file_part(query.name) : g_executable_name;
    text.add(name[0] ? name : "?");
    text.add("+");
    text.add_hex(address - query.base, 1);
}

bool crash_lookup_symbol(uint64_t address, CrashSymbol* symbol, bool want_line) {
    *symbol = CrashSymbol();
    backtrace_state* state = symbols();
    if (!state) return false;
    SymbolQuery query = {symbol, false};
    backtrace_syminfo(state, address, on_symbol, ignore_backtrace_error, &query);
    if (query.found && want_line) backtrace_pcinfo(state, address, on_line, ignore_backtrace_error, symbol);
    return query.found;
}

void crash_demangle(const char* name, char* buffer, size_t size) {
    demangle(name, buffer, size, kDemangleParams | kDemangleAnsi);
}

// Also accepts bare type encodings: "i" becomes "int" here, while crash_demangle leaves it as "i".
// Without that split a plain C function named "i" would be reported as a type.
void crash_demangle_type(const char* name, char* buffer, size_t size) {
    demangle(name, buffer, size, kDemangleParams | kDemangleAnsi | kDemangleTypes);
}

void crash_describe_address(uint64_t address, char* buffer, size_t size) {
    CrashSymbol symbol;
    if (crash_lookup_symbol(address, &symbol, false))
        std::snprintf(buffer, size, "%s+0x%llx", symbol.name, static_cast<unsigned long long>(symbol.displacement));
    else
        std::snprintf(buffer, size, "?");
}

// Kept out of line so that its return address marks the caller's frame. If the walk never meets
// that address, the result is 0.
__attribute__((noinline)) uint32_t crash_capture_callers(uint64_t* out, uint32_t max_count) {
    uint32_t limit = max_count < kMaxCallerCapture ? max_count : kMaxCallerCapture;
    if (limit == 0) return 0;
    // From the return address into the caller, exclusive: the callers of the caller.
    Walk walk = {out, limit, reinterpret_cast<uint64_t>(__builtin_return_address(0)), false};
    walk_live(&walk);
    return walk.count;
}

__attribute__((noinline)) void crash_print_stack() {
    uint64_t frames[kCrashMaxFrames];
    Walk walk = {frames, kCrashMaxFrames, reinterpret_cast<uint64_t>(__builtin_return_address(0)), true};
    walk_live(&walk);
    for (uint32_t i = 0; i < walk.count; ++i) {
        // Return addresses point past the call; look the call itself up.
        uint64_t address = i == 0 ? frames[i] : frames[i] - 1;
        CrashSymbol symbol;
        unsigned long long pc = frames[i];
        if (!crash_lookup_symbol(address, &symbol, true))
            std::fprintf(stderr, "  #%02u 0x%llx\n", i, pc);
        else if (symbol.file[0])
            std::fprintf(stderr, "  #%02u %s+0x%llx  (%s:%lu)\n", i, symbol.name,
                         static_cast<unsigned long long>(symbol.displacement), symbol.file,
                         static_cast<unsigned long>(symbol.line));
        else
            std::fprintf(stderr, "  #%02u %s+0x%llx\n", i, symbol.name,
                         static_cast<unsigned long long>(symbol.displacement));
    }
    std::fflush(stderr);
}

// Builds the state left by a call through a null pointer: rip 0 and a real code address on top of
// a fake stack. The walk must keep the null frame and then step to that address.
bool crash_selftest_null_call_walk() {
    CrashContext own;
    crash_capture_context(&own);
    uint64_t stack[8] = {own.rip, 0, 0, 0, 0, 0, 0, 0};
    CrashContext jumped;
    jumped.rip = 0;
    jumped.rsp = reinterpret_cast<uint64_t>(stack);
    uint64_t frames[8];
    uint32_t count = crash_walk_stack(jumped, frames, 8);
    return count >= 2 && frames[0] == 0 && frames[1] == own.rip;
}

// Guards nest: the previous one is saved before sigsetjmp and put back on both ways out. A fault
// jumps out of body without unwinding it, so destructors there don't run and body must not own
// anything that needs releasing.
bool crash_guarded(void (*body)(void*), void* data) {
    sigjmp_buf buffer;
    sigjmp_buf* previous = t_guard;
    // The non-zero second argument saves the signal mask. Leaving a handler by siglongjmp then
    // unblocks the signal that was being handled, so a later fault can still be caught.
    if (sigsetjmp(buffer, 1) != 0) {
        t_guard = previous;
        return false;
    }
    t_guard = &buffer;
    body(data);
    t_guard = previous;
    return true;
}

// Returns only when this thread has no active guard, and the handler then goes on. Otherwise
// control resumes at the sigsetjmp in crash_guarded, which restores the outer guard.
void crash_guard_escape() {
    sigjmp_buf* guard = t_guard;
    if (!guard) return;
    t_guard = nullptr;
    siglongjmp(*guard, 1);
}
