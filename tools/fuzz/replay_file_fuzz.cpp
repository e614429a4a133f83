// libFuzzer target for replay files, which players exchange: any bytes are read.
// Half the runs take the bytes as a list of records and frame them with valid
// CRCs, so that the records' own readers are reached. A refusal is fine; a crash,
// a sanitizer report or a text longer than its field is not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "port/src/replay/replay_format.h"
#include "port/src/replay/replay_names.h"

namespace {

// [type][length][data...] repeated, each record framed as the recorder frames it.
ReplayBuffer framed(const uint8_t* data, size_t size) {
    ReplayBuffer file;
    file.put_header();
    size_t at = 0;
    while (at + 2 <= size) {
        const uint8_t type = data[at];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        file.put_record(static_cast<ReplayRecordType>(type), data + at + 2, length);
        at += 2 + length;
    }
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReplayData replay;
    std::string error;
    int ok;
    if (size && (data[0] & 1)) {
        const ReplayBuffer file = framed(data + 1, size - 1);
        ok = replay_parse(file.bytes().data(), file.bytes().size(), &replay, error);
    } else {
        ok = replay_parse(data, size, &replay, error);
    }
    if (!ok) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (replay.build.size() > kReplayBuildMax || replay.player1.size() > kReplayPlayerNameMax ||
        replay.player2.size() > kReplayPlayerNameMax || replay.end_reason.size() > kReplayReasonMax ||
        replay.series_text.size() > kReplaySeriesTextMax)
        std::abort();
    return 0;
}
