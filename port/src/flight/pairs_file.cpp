/*
 * Turns pairing data into the bytes of a pairs file and back. Building writes the file header,
 * then for each tick its header and its records as raw packed structs. Reading checks magic,
 * version and struct sizes first, then takes whole ticks until the count is reached or the bytes
 * run out, checking each record. Version-1 records are widened to the current struct and get their
 * draw ordinals worked out afterwards.
 */
#include "port/src/flight/pairs_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kMagic[4] = {'F', 'L', 'T', 'P'};
constexpr uint32_t kVersion1 = 1;

template <typename T>
void put(std::vector<uint8_t>& out, const T& value) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof value);
}

// Kinds and value counts a record may carry: the walk writes no others.
bool record_sound(const FramegenPairRecord& r) {
    switch (static_cast<FramegenKind>(r.kind)) {
    case FramegenKind::Position: return r.value_count == kPositionValues;
    case FramegenKind::Normal: return r.value_count == kNormalValues;
    case FramegenKind::Projection: return r.value_count == kProjectionValues;
    // Shadow ends here too, as no value count is defined for it. The accepted counts, 12, 9 and 7,
    // all fit the record's arrays of 12.
    default: return false;
    }
}

// Draw ordinals of a version-1 tick, which did not store them.
void rebuild_ordinals(std::vector<FramegenPairRecord>& records) {
    int32_t ordinal = -1;
    const FramegenPairRecord* first = nullptr;
    std::vector<uint32_t> seen;
    for (FramegenPairRecord& r : records) {
        // A projection belongs to no draw and does not end the current one: the records after it
        // can still join.
        if (r.kind == static_cast<uint8_t>(FramegenKind::Projection)) {
            r.draw_ordinal = -1;
            continue;
        }
        // The matrix id fills the low 16 bits and the kind sits above them, so position 0 and
        // normal 0 stay distinct.
        const uint32_t id = (uint32_t{r.kind} << 16) | r.matrix_id;
        const bool repeated = std::find(seen.begin(), seen.end(), id) != seen.end();
        // A new draw starts when key or occurrence changes, or when a matrix comes round again.
        // Position 0, normal 0, position 0 with one key get the ordinals 0, 0, 1.
        if (first == nullptr || r.context_key != first->context_key || r.occurrence != first->occurrence || repeated) {
            ++ordinal;
            first = &r;
            seen.clear();
        }
        seen.push_back(id);
        r.draw_ordinal = ordinal;
    }
}

}  // namespace

std::vector<uint8_t> pairs_file_build(const std::vector<PairsTick>& ticks, uint32_t tick_count) {
    std::vector<uint8_t> out;
    PairsFileHeader header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.version = kPairsVersion;
    header.tick_header_bytes = sizeof(FramegenTickHeader);
    header.record_bytes = sizeof(FramegenPairRecord);
    header.tick_count = tick_count;
    put(out, header);
    for (const PairsTick& t : ticks) {
        FramegenTickHeader h = t.header;
        // The count comes from the records really held, whatever the tick's header said, because
        // the reader steps through the file by it.
        h.matrix_writes = static_cast<uint32_t>(t.records.size());
        put(out, h);
        const uint8_t* p = reinterpret_cast<const uint8_t*>(t.records.data());
        out.insert(out.end(), p, p + t.records.size() * sizeof(FramegenPairRecord));
    }
    return out;
}

PairsReadResult pairs_file_read(const uint8_t* bytes, size_t size, PairsFile* out, PairsFileHeader* header,
                                std::string* error) {
    if (size <= 19 || std::memcmp(bytes, kMagic, sizeof kMagic) != 0) return PairsReadResult::NotPairs;
    std::memcpy(header, bytes, sizeof *header);
    const bool v1 = header->version == kVersion1 && header->record_bytes == kPairRecordV1Bytes;
    const bool v2 = header->version == kPairsVersion && header->record_bytes == sizeof(FramegenPairRecord);
    if (header->tick_header_bytes != sizeof(FramegenTickHeader) || !(v1 || v2)) return PairsReadResult::BadVersion;
    out->version = header->version;
    out->tick_count = header->tick_count;
    out->ticks.clear();
    const uint64_t record_bytes = header->record_bytes;
    uint64_t at = kPairsHeaderBytes;
    while (out->ticks.size() < header->tick_count && at + sizeof(FramegenTickHeader) <= size) {
        PairsTick tick;
        std::memcpy(&tick.header, bytes + at, sizeof tick.header);
        // 64-bit sizes: a huge count must not wrap past the end check.
        const uint64_t records_size = uint64_t{tick.header.matrix_writes} * record_bytes;
        // A cut tick leaves at on its header, so bytes_past covers the whole fragment. In a
        // 400-byte version-2 file, a first tick of two records ends at 20 + 56 + 292 = 368; a
        // second one cannot start, and bytes_past is 32.
        if (records_size > size - at - sizeof(FramegenTickHeader)) break;
        at += sizeof(FramegenTickHeader);
        tick.records.resize(tick.header.matrix_writes);
        for (uint32_t i = 0; i < tick.header.matrix_writes; ++i) {
            FramegenPairRecord& r = tick.records[i];
            // A version-1 record fills only the first 124 of 146 bytes; the fields from
            // draw_ordinal on must read as zero.
            std::memset(&r, 0, sizeof r);
            std::memcpy(&r, bytes + at, record_bytes);
            at += record_bytes;
            if (!record_sound(r)) {
                char text[160];
                std::snprintf(text, sizeof text, "tick %d, record %u: kind %u with %u values is not a matrix write",
                              tick.header.tick, i, r.kind, r.value_count);
                *error = text;
                return PairsReadResult::BadRecord;
            }
        }
        if (v1) rebuild_ordinals(tick.records);
        out->ticks.push_back(std::move(tick));
    }
    out->bytes_past = size - at;
    return PairsReadResult::Ok;
}
