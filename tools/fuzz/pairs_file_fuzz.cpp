// libFuzzer target for pairs.bin, which --framegen-offline reads from a
// recording: any bytes are read; a file that reads is written again and must
// read back to the same ticks. A refusal is fine; a crash, a sanitizer report
// or a round trip that changes the ticks is not.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "port/src/flight/pairs_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PairsFile file;
    PairsFileHeader header{};
    std::string error;
    if (pairs_file_read(data, size, &file, &header, &error) != PairsReadResult::Ok) return 0;
    const std::vector<uint8_t> again = pairs_file_build(file.ticks, static_cast<uint32_t>(file.ticks.size()));
    PairsFile reread;
    if (pairs_file_read(again.data(), again.size(), &reread, &header, &error) != PairsReadResult::Ok) std::abort();
    if (reread.ticks.size() != file.ticks.size()) std::abort();
    for (size_t t = 0; t < file.ticks.size(); ++t) {
        const PairsTick& a = file.ticks[t];
        const PairsTick& b = reread.ticks[t];
        if (a.records.size() != b.records.size()) std::abort();
        if (!a.records.empty() &&
            std::memcmp(a.records.data(), b.records.data(), a.records.size() * sizeof(FramegenPairRecord)) != 0)
            std::abort();
    }
    return 0;
}
