#pragma once
// The pairing data of a tick as the flight recorder keeps it and pairs.bin
// stores it: a tick header and one record per matrix write, little-endian.
//
// Threads: the main thread only (the records themselves are plain data).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "port/src/framegen/tick.h"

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

void framegen_fill_pair_records(const FramegenTick& tick, const FramegenTick* previous, bool interpolated,
                                FramegenPairRecord* out);
// The header fields that come from the pairing.
void framegen_fill_tick_header(const FramegenTick& tick, bool interpolated, FramegenTickHeader* out);
