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

// What a matrix write sets, and the values each kind carries.
enum class FramegenKind : uint8_t { Position = 0, Normal = 1, Projection = 2, Shadow = 3 };

constexpr int kPositionValues = 12;
constexpr int kNormalValues = 9;
constexpr int kProjectionValues = 7;

// The pairing data of a tick as the flight recorder keeps it and pairs.bin
// stores it: a tick header and one record per matrix write, little-endian.
enum TickFlags : uint32_t {
    kTickInterpolated = 1u << 0,
    kTickCut = 1u << 1,
    kTickCameraMoved = 1u << 2,
    kTickWalked = 1u << 3,
    kTickCarried = 1u << 4,
};

#pragma pack(push, 1)
struct FramegenTickHeader {
    int32_t tick;
    int32_t scene;
    uint32_t matrix_writes;
    uint32_t flags;
    uint32_t stream_bytes;
    uint32_t paired;
    uint32_t moving;
    uint32_t jumped;
    float camera_turn_deg;
    float camera_move;
    int32_t camera_agreeing;
    int32_t camera_samples;
    uint64_t start_ns;
};
static_assert(sizeof(FramegenTickHeader) == 56);
static_assert(offsetof(FramegenTickHeader, start_ns) == 48);

struct FramegenPairRecord {
    uint32_t index;
    uint32_t context_key;
    uint16_t matrix_id;
    uint16_t occurrence;
    uint8_t kind;
    uint8_t value_count;
    uint8_t pairing_class;
    uint8_t blend_mode;
    int32_t matched_partner;
    float relative_motion;
    float turn_deg;
    float values[12];
    float partner_values[12];
    int32_t draw_ordinal;
    uint16_t run_place;
    uint16_t partner_run_place;
    uint16_t group_size;
    uint16_t partner_group_size;
    uint8_t decision;
    uint8_t reserved;
    float cost;
    float best_alternative;
};
#pragma pack(pop)
static_assert(sizeof(FramegenPairRecord) == 146);
static_assert(offsetof(FramegenPairRecord, draw_ordinal) == 124);
static_assert(offsetof(FramegenPairRecord, decision) == 136);
static_assert(offsetof(FramegenPairRecord, cost) == 138);

constexpr size_t kPairRecordV1Bytes = 124;

// Pairing classes of the records.
enum PairClass : uint8_t {
    kPairNoPartner = 0,
    kPairUnchanged = 1,
    kPairLinear = 2,
    kPairDecomposed = 3,
    kPairCamera = 4,
    kPairJumped = 5,
    kPairCut = 6,
    kPairNotInterpolated = 7,
    kPairAmbiguous = 8,
};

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
    uint64_t bytes_past = 0;       // after the ticks read: a cut tick, or bytes past the ticks named
};

enum class PairsReadResult { Ok, NotPairs, BadVersion, BadRecord };
// Reads a file's bytes; a truncated file ends at its last whole tick. On
// BadVersion the header's numbers are in out; on BadRecord, why in out_error.
PairsReadResult pairs_file_read(const uint8_t* bytes, size_t size, PairsFile* out, PairsFileHeader* header,
                                std::string* error);
