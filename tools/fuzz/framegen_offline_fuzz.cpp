// libFuzzer target for the re-pairing of --framegen-offline: a pairs.bin that
// reads is paired tick by tick as the tool does, with whatever matrix values the
// file holds (infinities and values that are no number among them). A refusal
// is fine; a crash, a sanitizer report, a pass that never ends or a record that
// names a partner outside the previous tick is not.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "port/src/flight/pairs_file.h"
#include "port/src/framegen/offline.h"

namespace {

void check(bool good) {
    if (!good) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PairsFile file;
    PairsFileHeader header{};
    std::string error;
    if (pairs_file_read(data, size, &file, &header, &error) != PairsReadResult::Ok) return 0;
    framegen_offline_forget_previous();
    size_t previous_count = 0;
    bool have_previous = false;
    int32_t previous_tick = 0;
    for (const PairsTick& tick : file.ticks) {
        if (!have_previous || !framegen_offline_tick_follows(previous_tick, tick.header.tick)) {
            framegen_offline_forget_previous();
            have_previous = false;
        }
        previous_tick = tick.header.tick;
        std::vector<FramegenPairRecord> out(tick.records.size());
        FramegenTickHeader out_header{};
        framegen_offline_pair_tick(tick.records.data(), static_cast<uint32_t>(tick.records.size()),
                                   (tick.header.flags & kTickInterpolated) != 0, out.data(), &out_header);
        for (const FramegenPairRecord& r : out) {
            check(r.matched_partner >= -1);
            check(!have_previous ? r.matched_partner == -1 : r.matched_partner < static_cast<int64_t>(previous_count));
            check(r.decision <= 6);
        }
        previous_count = tick.records.size();
        have_previous = true;
    }
    return 0;
}
