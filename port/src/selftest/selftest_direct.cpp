// The three direct tests: the game's disc request queue, the effect-module runner
// and the memory layout of the prim layer. They report through selftest_check.
#include <cstdint>
#include <cstring>

#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/effect/effect_module_choice.h"
#include "port/core/src/game/effect/effect_modules.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/host/os_layer.h"
#include "port/src/selftest/selftest_dvd.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_runner.h"

namespace {

constexpr const char* kPresentFile = "sd_intr/SECTL.MRG";
constexpr const char* kMissingFile = "nothing/here.bin";
// The top four bits of an id are its category, 0x40000000 >> 28 = 4; the low bits keep the three
// requests apart.
constexpr uint32_t kWholeFileId = 0x40000000;
constexpr uint32_t kMissingFileId = 0x40000001;
constexpr uint32_t kRangeReadId = 0x40000002;
// Two units of 32 bytes: the read may use the first, and the second is there to show a write that
// goes too far.
constexpr int32_t kRangeBufferBytes = 64;
constexpr int32_t kRangeReadBytes = 16;
constexpr int32_t kRangeReadOffset = 32;
constexpr uint8_t kUntouched = 0xEE;

// The category argument is -1 in place of a number such as 4, so the search is not tied to one
// category.
bool queue_empty() { return dvd_request_find(-1, 0) == nullptr; }

constexpr int32_t kRunnerModule = 5;
constexpr int32_t kNeverLoaded = 9;
constexpr int32_t kRunnerPriority = 1;
constexpr uint32_t kRunnerTargetMask = 1;
constexpr uint32_t kRunnerOwnerMask = 2;

// Global because the callback is a plain function that gets no pointer to a counter. It keeps its
// value between runs, so the test sets it to 0 before the start call.
int32_t g_on_end_count = 0;

void count_on_end(uint64_t) { ++g_on_end_count; }

}  // namespace

void selftest_dvd_queue() {
    // Serves whatever was queued earlier; otherwise the later count of three could include
    // requests from elsewhere.
    dvd_pump();
    selftest_check(queue_empty(), "loader queue empty after the first pump");
    selftest_check(dvd_file_exists(kPresentFile) == 1, "dvd_file_exists: a file that is on the disc");
    selftest_check(dvd_file_exists(kMissingFile) == 0, "dvd_file_exists: a file that is not");

    // Zeroed so that the counts start at 0. The requests hold the addresses of these locals, so
    // they must be served before this function returns.
    SelftestDvdNote whole{}, missing{}, range{};
    // Allocated before anything is queued, so the early return leaves no request behind that
    // points at the notes.
    auto* buffer = static_cast<uint8_t*>(os_heap_alloc(kRangeBufferBytes));
    if (buffer == nullptr) {
        selftest_check(0, "requests are accepted");
        return;
    }
    std::memset(buffer, kUntouched, kRangeBufferBytes);
    // The file requests pass no buffer, and the loader allocates one. The && chain stops at the
    // first refusal, so later requests are then not queued and the pump would serve fewer than
    // three.
    const bool accepted =
        dvd_request_file(kWholeFileId, kPresentFile, nullptr, -1, selftest_dvd_note, &whole) != nullptr &&
        dvd_request_file(kMissingFileId, kMissingFile, nullptr, -1, selftest_dvd_note, &missing) != nullptr &&
        dvd_request_read(kRangeReadId, 0, kPresentFile, buffer, kRangeReadBytes, kRangeReadOffset, selftest_dvd_note,
                         &range) != nullptr;
    selftest_check(accepted, "requests are accepted");
    selftest_check(whole.count == 0 && missing.count == 0 && range.count == 0,
                   "no callback runs inside the queueing call");
    selftest_check(dvd_request_find(static_cast<int32_t>(kWholeFileId >> 28), 1) != nullptr && dvd_any_pending(),
                   "category 4 request is pending (dvd_request_find, dvd_any_pending)");
    // The missing file is counted too: a request that fails is still served, and its callback
    // reports ok = 0.
    selftest_check(dvd_pump() == 3, "pump serves the three requests");
    selftest_check(whole.count == 1 && whole.ok == 1 && whole.size > 0 && whole.destination != nullptr,
                   "whole file: callback once, ok, size, allocated dest");
    selftest_check(missing.count == 1 && missing.ok == 0, "missing file: callback once with ok = 0");
    selftest_check(range.count == 1 && range.ok == 1 && range.size == kRangeReadBytes && range.destination == buffer,
                   "range read: caller's buffer, size 0x10");
    // A 16-byte read may fill its whole 32-byte unit, so bytes 16 to 31 are not tested. Bytes 32
    // and 63 are the first and last beyond it.
    selftest_check(buffer[32] == kUntouched && buffer[63] == kUntouched,
                   "range read: nothing past the 32-byte unit is touched");
    selftest_check(queue_empty() && !dvd_any_pending(), "queue empty after the pump");
    // The buffer of the whole-file request belongs to the requester once the callback has run.
    // range.destination is the buffer freed on the next line, so it is not freed separately.
    if (whole.destination) os_heap_free(whole.destination);
    os_heap_free(buffer);
}

void selftest_effect_runner() {
    // Every load takes the stub, which finishes at once.
    effect_module_set_force_stub(1);
    // Clears an entry left by earlier use, so that the checks below see the result of this load.
    // The return value is ignored because there may be nothing to unload.
    effect_module_unload(kEffectKindBasic, kRunnerModule);
    selftest_check(effect_module_load(kEffectKindBasic, kRunnerModule, kRunnerPriority, 0) == 1,
                   "effect module load request is accepted");
    // Asked straight after the load with no tick between, which holds only because the stub
    // completes inside the load call.
    selftest_check(effect_module_find_entry(kEffectKindBasic, kRunnerModule, kEffectEntryLoading) == nullptr,
                   "module is never in the LOADING state");
    selftest_check(effect_module_get_entry(kEffectKindBasic, kRunnerModule) != nullptr,
                   "module (0, 5) is available at once");
    g_on_end_count = 0;
    // Here -1 means that the effect has already ended and holds no slot. A module that was never
    // loaded gives -1 as well, so the callback count below is what tells the two apart.
    selftest_check(effect_module_start_cb(kEffectKindBasic, kRunnerModule, 0, kRunnerTargetMask, kRunnerOwnerMask,
                                          count_on_end, 1) == -1,
                   "effect finishes inside the start call (slot -1)");
    selftest_check(g_on_end_count == 1, "on_end callback ran once");
    selftest_check(effect_module_status(kEffectAny, kEffectAny) == 0, "no slot is running afterwards");
    selftest_check(effect_module_start_cb(kEffectKindSpecial, kNeverLoaded, 0, 0, 0, nullptr, 0) == -1,
                   "starting a module that was never loaded returns -1");
    // The number marked may be 0 and still pass, so the lookup is the real proof. It must come
    // second, after the marking has been done.
    selftest_check(effect_module_mark_idle(kEffectAny, kEffectAny) >= 0 &&
                       effect_module_find_entry(kEffectKindBasic, kRunnerModule, kEffectEntryIdle) != nullptr,
                   "unused module goes IDLE (effect_module_mark_idle)");
    // Runs with the module idle and no effect active; the entry has to survive it, as the unload
    // below must still return 1.
    effect_module_tick(kEffectAny, kEffectAny);
    selftest_check(effect_module_unload(kEffectKindBasic, kRunnerModule) == 1 &&
                       effect_module_get_entry(kEffectKindBasic, kRunnerModule) == nullptr,
                   "module can be unloaded");
    // The forced stub is global state and would also replace modules loaded after this test. No
    // path returns earlier, so it is turned off each time.
    effect_module_set_force_stub(0);
}
