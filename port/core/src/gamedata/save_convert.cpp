/*
 * Rewrites a save image of version 1 or 2, or of version 3 with another cap, as a version 3 image
 * of cap 10,000. save_convert_file reads the header, refuses what it cannot convert and derives
 * the source's offsets with save_layout. save_convert_data then moves the data part by part into a
 * cleared destination, whose offsets come from the same function. The layout record, version and
 * checksum go in last, over the finished data. The source is only read, and the new buffer passes
 * to the caller.
 */
#include "port/core/src/gamedata/save_convert.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/align.h"
#include "platform/base/byte_order.h"
#include "platform/base/error_text.h"

namespace {

using platform::load_le16;
using platform::load_le32;
using platform::store_le16;
using platform::store_le32;
using platform::write_error;

// These bytes are the same in both forms and only move. They end where the roster begins: 80 + 528
// = 608 in the narrow form, 120 + 528 = 648 in the wide one.
constexpr size_t kSameBytes = 528;        // stock, gold, flags, volumes, options, story, mission
constexpr size_t kMarshalBytes = 240;
constexpr size_t kRosterBytes = 20;
constexpr int kConvertFailed = -1;

// Fills the last 16 header bytes. save_convert_file checks the tag, cap and version at the same
// distances from the tag, so the two must change together.
void write_layout_record(uint8_t* header_end) {
    std::memcpy(header_end - 16, "QZML", 4);
    store_le16(header_end - 12, uint16_t(kSaveCap));
    store_le16(header_end - 10, uint16_t(kSaveVersion));
    store_le32(header_end - 8, kSaveDataBytes);
}

}  // namespace

// Versions 1 and 2 have narrow records and a fixed cap, so the cap argument counts only for later
// ones. For version 3 and cap 10,000, marshals is 648 + 10,000 * 20 = 200648, formations 240 bytes
// later is 200888, and keys is 200648 + 320 = 200968. The keys end at 279472, which rounds up to a
// multiple of 32 as 279488.
SaveLayout save_layout(int32_t version, int32_t cap) {
    SaveLayout l{};
    l.version = version;
    const bool narrow = version < 3;
    l.cap = version == 1 ? kRosterMonsterCount : version == 2 ? 255 : cap;
    l.extra_ids = l.cap - kMonsterDiscCount;
    // A negative count would become a huge size_t in the slot sum below.
    if (l.extra_ids < 0) l.extra_ids = 0;
    l.rank_entry = narrow ? 16 : 24;
    l.formation = narrow ? 4 : 8;
    l.skill = narrow ? 80 : 120;
    l.roster = narrow ? 608 : 648;
    l.marshals = l.roster + size_t(l.cap) * kRosterBytes;
    l.formations = l.marshals + kMarshalBytes;
    l.keys = l.marshals + (narrow ? 280 : 320);
    l.slot = platform::align_up(l.keys + size_t(l.extra_ids) * 8, 8);
    l.data = uint32_t(platform::align_up(l.slot, 32));
    return l;
}

// Compares save_layout's arithmetic for the current form with fixed offsets. The converter places
// fields by the first but sizes its buffer by kSaveDataBytes, so it must not write when they
// differ.
int save_layout_check() {
    const SaveLayout l = save_layout(kSaveVersion, kSaveCap);
    const bool same = l.rank_entry == 24 && l.formation == 8 && l.skill == 120 && l.roster == 648 &&
                      l.marshals == 200648 && l.formations == 200888 && l.keys == 200968 && l.slot == 279472 &&
                      l.data == kSaveDataBytes;
    if (same) return 1;
    std::printf(
        "[save] layout mismatch: RankEntry %zu/%zu, Formation %zu/%zu, skill %zu/%zu, roster %zu/%zu, marshals "
        "%zu/%zu, formation %zu/%zu, keys %zu/%zu, slot %zu/%zu, data %u/%u\n",
        size_t(24), l.rank_entry, size_t(8), l.formation, size_t(120), l.skill, size_t(648), l.roster,
        size_t(200648), l.marshals, size_t(200888), l.formations, size_t(200968), l.keys, size_t(279472), l.slot,
        kSaveDataBytes, l.data);
    return 0;
}

// XOR of the little-endian 16-bit words, then of 0x4C6B; an odd last byte is left out. The words
// 0x0001 and 0x0003 give 0x0002 ^ 0x4C6B = 0x4C69.
uint16_t save_checksum_data(const uint8_t* data, size_t size) {
    uint16_t x = 0;
    for (size_t i = 0; i + 1 < size; i += 2) x ^= load_le16(data + i);
    return uint16_t(x ^ 0x4C6B);
}

// Needs layout.data readable bytes at source and kSaveDataBytes at destination, without overlap.
// Returns how many entries named ids too large for the target cap.
int32_t save_convert_data(const uint8_t* source, const SaveLayout& layout, uint8_t* destination) {
    const SaveLayout to = save_layout(kSaveVersion, kSaveCap);
    const bool narrow = layout.version < 3;
    int32_t dropped = 0;
    // The wide records have gaps that no copy below fills; clearing them keeps the checksum
    // dependent on the source alone.
    std::memset(destination, 0, kSaveDataBytes);
    std::memcpy(destination + to.skill, source + layout.skill, kSameBytes);

    for (int32_t r = 0; r < kRankEntries; ++r) {
        const uint8_t* s = source + layout.rank_entry * size_t(r);
        uint8_t* d = destination + to.rank_entry * size_t(r);
        d[0] = s[0];
        for (int k = 0; k < 3; ++k) {
            // Narrow ids are the bytes at 1, 3 and 5, wide ids the 16-bit words at 2, 6 and 10. An
            // id the roster has no entry for becomes 255.
            uint32_t id = narrow ? s[1 + 2 * k] : load_le16(s + 2 + 4 * k);
            if (id >= uint32_t(kSaveCap)) {
                id = 255;
                ++dropped;
            }
            store_le16(d + 2 + 4 * k, uint16_t(id));
        }
        d[4] = narrow ? s[2] : s[4];
        d[8] = narrow ? s[4] : s[8];
        d[12] = narrow ? s[6] : s[12];
        d[13] = narrow ? s[7] : s[13];
        std::memcpy(d + 16, s + (narrow ? 8 : 16), 8);
    }

    const int32_t kept = std::min(layout.cap, kSaveCap);
    std::memcpy(destination + to.roster, source + layout.roster, size_t(kept) * kRosterBytes);
    // From a cap of 12,000, ids 10,000 to 11,999 are left behind; those with bit 0 of their first
    // byte set are counted.
    for (int32_t id = kept; id < layout.cap; ++id)
        if (source[layout.roster + size_t(id) * kRosterBytes] & 1) ++dropped;

    std::memcpy(destination + to.marshals, source + layout.marshals, kMarshalBytes);

    for (int32_t f = 0; f < kTeams; ++f) {
        const uint8_t* s = source + layout.formations + layout.formation * size_t(f);
        uint8_t* d = destination + to.formations + to.formation * size_t(f);
        d[0] = s[0];
        for (int k = 0; k < 3; ++k) {
            uint32_t id;
            // Each version marks an empty place in its own way, and all become 0xFFFF here.
            if (layout.version == 1) {
                id = s[1 + k] < kRosterMonsterCount ? s[1 + k] : 0xFFFF;
            } else if (layout.version == 2) {
                id = s[1 + k] == kMonsterByteNone ? 0xFFFF : s[1 + k];
            } else {
                id = load_le16(s + 2 + 2 * k);
                if (id >= uint32_t(kSaveCap)) {
                    // 0xFFFF was already an empty place, so nothing is lost with it.
                    if (id != 0xFFFF) ++dropped;
                    id = 0xFFFF;
                }
            }
            store_le16(d + 2 + 2 * k, uint16_t(id));
        }
    }

    const int32_t keys = std::min(layout.extra_ids, kNewMonsterCount);
    std::memcpy(destination + to.keys, source + layout.keys, size_t(keys) * 8);
    return dropped;
}

// On -1 *out stays null and there is nothing to free. *out_version is set once the header is long
// enough, even for a version refused afterwards.
int save_convert_file(const uint8_t* file, size_t size, uint8_t** out, size_t* out_size, int32_t* out_version,
                      char* error, size_t error_size) {
    *out = nullptr;
    *out_size = 0;
    if (file == nullptr || size < kSaveHeaderBytes) {
        write_error(error, error_size, "the file is shorter than its header (%zu bytes)", size);
        return kConvertFailed;
    }
    const uint32_t version = load_le16(file + kSaveVersionAt);
    if (out_version != nullptr) *out_version = int32_t(version);
    int32_t cap = 0;
    if (version == 3) {
        if (std::memcmp(file + kSaveLayoutAt, "QZML", 4) != 0 || load_le16(file + kSaveLayoutAt + 6) != 3) {
            write_error(error, error_size, "a version 3 file without its layout record");
            return kConvertFailed;
        }
        cap = load_le16(file + kSaveLayoutAt + 4);
        // Already in the current form: this returns before the size and checksum are looked at,
        // and the caller keeps its own bytes.
        if (cap == kSaveCap) return 0;
        if (cap <= kMonsterDiscCount) {
            write_error(error, error_size, "a version 3 file of cap %d", cap);
            return kConvertFailed;
        }
    } else if (version != 1 && version != 2) {
        write_error(error, error_size, "save version %u is not one this build knows (1 to %d)", version, kSaveVersion);
        return kConvertFailed;
    }
    if (!save_layout_check()) {
        write_error(error, error_size, "this build's save layout is not the one the converter knows (a build error)");
        return kConvertFailed;
    }
    const SaveLayout layout = save_layout(int32_t(version), cap);
    if (size < kSaveHeaderBytes + layout.data) {
        write_error(error, error_size, "the file (%zu bytes) is shorter than its data (%u bytes from 0x%X)", size,
                    layout.data, unsigned(kSaveHeaderBytes));
        return kConvertFailed;
    }
    const uint8_t* data = file + kSaveHeaderBytes;
    if (load_le16(file + kSaveChecksumAt) != save_checksum_data(data, layout.data)) {
        write_error(error, error_size, "its checksum does not match (a damaged file: the game will say so)");
        return kConvertFailed;
    }
    auto* converted = static_cast<uint8_t*>(std::calloc(1, kSaveFileSizeOnCard));
    if (converted == nullptr) {
        write_error(error, error_size, "out of memory");
        return kConvertFailed;
    }
    std::memcpy(converted, file, kSaveHeaderBytes);
    const int32_t dropped = save_convert_data(data, layout, converted + kSaveHeaderBytes);
    // The copied header still holds the old version and checksum. The checksum covers the data
    // alone, so it can be taken only after the conversion.
    write_layout_record(converted + kSaveHeaderBytes);
    store_le16(converted + kSaveVersionAt, uint16_t(kSaveVersion));
    store_le16(converted + kSaveChecksumAt, save_checksum_data(converted + kSaveHeaderBytes, kSaveDataBytes));
    if (dropped > 0)
        std::printf("[save] the file's cap (%d ids) is larger than this build's (%d): %d entries of the larger ids "
                    "were dropped\n",
                    layout.cap, kSaveCap, dropped);
    *out = converted;
    *out_size = kSaveFileSizeOnCard;
    return 1;
}
