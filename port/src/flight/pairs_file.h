#pragma once
// pairs.bin: the pairing data of a flight recording, "FLTP", a version, the
// sizes of its two records and the tick count, then each tick's header and its
// records. Version 2 is written; versions 1 (124-byte records) and 2 are read.
//
// Threads: any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "port/src/framegen/pair_records.h"

constexpr uint32_t kPairsVersion = 2;
constexpr size_t kPairsHeaderBytes = 20;

#pragma pack(push, 1)
struct PairsFileHeader {
    char magic[4];
    uint32_t version;
    uint32_t tick_header_bytes;
    uint32_t record_bytes;
    uint32_t tick_count;
};
#pragma pack(pop)
static_assert(sizeof(PairsFileHeader) == kPairsHeaderBytes);

struct PairsTick {
    FramegenTickHeader header;
    std::vector<FramegenPairRecord> records;  // version-2 records (a version-1 file's are widened)
};

// The file's bytes; tick_count is the header's count (an offline rewrite keeps its input's).
std::vector<uint8_t> pairs_file_build(const std::vector<PairsTick>& ticks, uint32_t tick_count);

struct PairsFile {
    uint32_t version = 0;
    uint32_t tick_count = 0;       // as the header gives it
    std::vector<PairsTick> ticks;  // every whole tick present
};

enum class PairsReadResult { Ok, NotPairs, BadVersion, BadRecord };
// Reads a file's bytes; a truncated file ends at its last whole tick. On
// BadVersion the header's numbers are in out; on BadRecord, why in out_error.
PairsReadResult pairs_file_read(const uint8_t* bytes, size_t size, PairsFile* out, PairsFileHeader* header,
                                std::string* error);
