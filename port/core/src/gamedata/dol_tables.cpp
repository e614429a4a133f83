/*
 * Reads seventeen tables out of a main.dol image, converts the packed big-endian ones to host
 * layout and refuses a table that is missing or fails its reader's checks. doldata_read_all resets
 * the shared g_dol, then sends each table through its kTables reader into a fresh buffer; a
 * failure costs only that table and leaves its reason in the status. Digests are taken from the
 * disc bytes, not from the converted records. The accessors hand out pointers into g_dol, which
 * the next reload or read_all frees. doldata_table and doldata_text_bank load nothing themselves,
 * so a load has to come first.
 */
#include "port/core/src/gamedata/dol_tables.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/align.h"
#include "platform/base/byte_order.h"
#include "platform/base/error_text.h"
#include "platform/dvd/dvd_main_dol.h"
#include "port/core/src/game/data/game_records.h"
#include "port/core/src/gamedata/dol_image.h"
#include "port/core/src/gamedata/events.h"
#include "port/core/src/gamedata/tpl.h"
#include "platform/base/sha.h"

namespace {

using platform::load_be16;
using platform::load_be32;
using platform::Sha1Ctx;
using platform::Sha256Ctx;
using platform::kSha1HexBytes;
using platform::sha1_init;
using platform::sha1_update;
using platform::sha1_final_hex;
using platform::sha1_hex;
using platform::sha256_init;
using platform::sha256_update;
using platform::sha256_final_hex;
using platform::write_first_error;

// Where each table lies in main.dol, and its size there.
constexpr uint32_t kMonsterAt = 0x80175540;
// 187 records of 58 bytes. The host record takes 60, because two single bytes of each are widened
// to 16 bits.
constexpr uint32_t kMonsterBytes = 10846;
constexpr uint32_t kCardNumberAt = 0x80179092;
constexpr uint32_t kCardNumberBytes = 376;
constexpr uint32_t kMarshalAt = 0x80177F9E;
constexpr uint32_t kMarshalBytes = 570;
constexpr uint32_t kSkillAt = 0x801788BE;
constexpr uint32_t kSkillBytes = 854;
constexpr uint32_t kGrowthAt = 0x801782A0;
constexpr uint32_t kGrowthBytes = 1200;
constexpr uint32_t kExpAt = 0x801781D8;
constexpr uint32_t kExpBytes = 200;
constexpr uint32_t kMarshalGrowthAt = 0x80178750;
constexpr uint32_t kMarshalGrowthBytes = 30;
constexpr uint32_t kAffinityAt = 0x8017876E;
constexpr uint32_t kAffinityBytes = 330;
constexpr uint32_t kAffinityThresholdsAt = 0x801788B8;
constexpr uint32_t kAffinityThresholdsBytes = 5;
constexpr uint32_t kArenaAt = 0x8015B230;
constexpr uint32_t kArenaBytes = 48960;
constexpr uint32_t kStageAt = 0x80167170;
// 27 stage records of 1952 bytes, then 3 blank stage records of 1872: 52704 + 5616.
constexpr uint32_t kStageBytes = 58320;
constexpr uint32_t kStartUnitAt = 0x8015B000;
constexpr uint32_t kStartUnitBytes = 510;
constexpr uint32_t kDebugDuelAt = 0x8015AE80;
constexpr uint32_t kDebugDuelBytes = 380;
constexpr uint32_t kSkillNamesAt = 0x80178C14;
constexpr uint32_t kSkillNamesBytes = 244;
constexpr uint32_t kMissionCountsAt = 0x8015AFFC;
constexpr uint32_t kMissionCountsBytes = 3;
constexpr uint32_t kTextOffsetsAt = 0x800ECAA0;
constexpr uint32_t kTextOffsetsBytes = 19164;
constexpr uint32_t kTextCodesAt = 0x800F157C;
// The codes begin right where the 4791 offsets end, at 0x800ECAA0 + 19164. The host record keeps
// the same order, which is why its codes start at byte 19164.
constexpr uint32_t kTextCodesBytes = 358720;
constexpr uint32_t kSkillNameTextAt = 0x80178D08;
// This text lies directly behind the 61 name pointers and is listed only for the digest; the
// reader finds each name through its pointer.
constexpr uint32_t kSkillNameTextBytes = 906;

// The retail main.dol's digest: not known here, so every disc reads as another one.
constexpr const char* kRetailDolSha1 = "";

// Null unless a single section holds the full length, so a reader that gets a pointer may index up
// to that length without further bounds checks.
const uint8_t* at(const uint8_t* image, size_t size, uint32_t address, size_t length) {
    return dol_address_to_pointer(image, size, address, length);
}

// These access host-order fields through memcpy, since the records are raw byte buffers that
// promise neither type nor alignment.
void put16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
void put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
uint16_t get16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
float getf(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

// Exchanges two 4-bit fields: 0x3A becomes 0xA3.
uint8_t nibble_swap(uint8_t b) { return static_cast<uint8_t>((b >> 4) | (b << 4)); }
// The console keeps the first field in the high bits; the host in the low ones.
uint16_t rotated(const uint8_t* p, int second_bits) {
    // second_bits is the width of the field in the low disc bits. With 4, 0x1234 becomes 0x4123,
    // and the 12-bit first field 0x123 can be read with & 0xFFF.
    const uint16_t v = load_be16(p);
    return static_cast<uint16_t>((v >> second_bits) | (v << (16 - second_bits)));
}
// Converts a field where it lies. Each field may pass here only once: on a little-endian host a
// second pass would restore the disc order.
void be16_in_place(uint8_t* p) { put16(p, load_be16(p)); }
void be32_in_place(uint8_t* p) { put32(p, load_be32(p)); }

// The callers pass 12-bit fields. 4095, all twelve bits set, is the only value accepted above 310.
bool module_ok(uint32_t module) { return module <= 310 || module == 4095; }

// ---- 0 monster --------------------------------------------------------------

int read_monster(const uint8_t* image, size_t size, uint8_t* host, char* message, size_t message_size) {
    // The card number, marshal and skill readers follow the same pattern: find the source, convert
    // all records, then check the host copy, so that the checks see the values the program will
    // use. Callers take 0 as failure, and the buffer may be filled by then.
    const uint8_t* src = at(image, size, kMonsterAt, kMonsterBytes);
    if (src == nullptr)
        return write_first_error(message, message_size, "main.dol does not hold the monster table at 0x80175540");
    for (int32_t i = 0; i < kMonsterDiscCount; ++i) {
        const uint8_t* s = src + 58 * i;
        uint8_t* d = host + sizeof(MonsterDef) * i;
        d[0] = nibble_swap(s[0]);
        d[1] = nibble_swap(s[1]);
        d[2] = nibble_swap(s[2]);
        std::memcpy(d + 3, s + 3, 7);
        // The bytes at 10 and 11 each grow to 16 bits, so from here on a host offset is two higher
        // than its disc offset: disc 14 goes to host 16.
        put16(d + 10, s[10]);
        put16(d + 12, s[11]);
        put16(d + 14, rotated(s + 12, 4));
        for (int k = 0; k < 10; ++k) put16(d + 16 + 2 * k, load_be16(s + 14 + 2 * k));
        d[36] = s[34];
        d[37] = s[35];
        put16(d + 38, load_be16(s + 36));
        std::memcpy(d + 40, s + 38, 4);
        put16(d + 44, load_be16(s + 42));
        put16(d + 46, load_be16(s + 44));
        for (int k = 0; k < 3; ++k) {
            d[48 + 4 * k] = s[46 + 4 * k];
            d[49 + 4 * k] = s[47 + 4 * k];
            put16(d + 50 + 4 * k, load_be16(s + 48 + 4 * k));
        }
    }
    for (int32_t i = 0; i < kMonsterDiscCount; ++i) {
        const uint8_t* d = host + sizeof(MonsterDef) * i;
        // After the swap the high nibble holds what the disc kept in the low one. Disc byte 0x5B
        // becomes 0xB5 and gives growth 11, the highest class allowed; the other nibble, 5, is not
        // checked.
        const unsigned growth = d[0] >> 4, energy = d[1] >> 4, speed = d[2] >> 4;
        if (growth > 11 || energy > 12 || speed > 4)
            return write_first_error(
                message, message_size,
                "monster %d: growth class %u, energy %u or speed %u is out of range (0-11, 0-12, 0-4)", i, growth,
                energy, speed);
        const unsigned module = get16(d + 14) & 0xFFF;
        if (!module_ok(module))
            return write_first_error(message, message_size, "monster %d: special-attack module %u (0-310 or 4095)", i,
                                     module);
        const unsigned hp = get16(d + 16), atk = get16(d + 18), def = get16(d + 20);
        if (hp > 9999 || atk > 9999 || def > 9999)
            return write_first_error(message, message_size, "monster %d: HP/ATK/DEF %u/%u/%u (at most 9999)", i, hp,
                                     atk, def);
        // Offsets 48, 52 and 56 are the first bytes of the three 4-byte entries converted above;
        // 36 and 40 are single levels.
        const int levels[5] = {d[36], d[40], d[48], d[52], d[56]};
        for (int level : levels)
            if (level >= 100)
                return write_first_error(message, message_size, "monster %d: a required level is above 99", i);
    }
    return 1;
}

// ---- 1 card numbers ---------------------------------------------------------

int read_card_number(const uint8_t* image, size_t size, uint8_t* host, char* message, size_t message_size) {
    const uint8_t* src = at(image, size, kCardNumberAt, kCardNumberBytes);
    if (src == nullptr)
        return write_first_error(message, message_size, "main.dol does not hold the card numbers at 0x80179092");
    // The <= takes in 188 halfwords, which fill the 376 bytes. The last one belongs to no monster
    // and is left out of the range check below.
    for (int i = 0; i <= kMonsterDiscCount; ++i) put16(host + 2 * i, load_be16(src + 2 * i));
    for (int i = 0; i < kMonsterDiscCount; ++i) {
        const unsigned number = get16(host + 2 * i);
        if (number > kCardNumberMax)
            return write_first_error(message, message_size, "monster %d: card number %u (at most 9999)", i, number);
    }
    return 1;
}

// ---- 2 marshal, 3 skill -----------------------------------------------------

int read_marshal(const uint8_t* image, size_t size, uint8_t* host, char* message, size_t message_size) {
    const uint8_t* src = at(image, size, kMarshalAt, kMarshalBytes);
    if (src == nullptr)
        return write_first_error(message, message_size, "main.dol does not hold the marshal table at 0x80177F9E");
    for (int i = 0; i < kMarshalCount; ++i) {
        uint8_t* d = host + 10 * i;
        const uint8_t* s = src + 10 * i;
        d[0] = nibble_swap(s[0]);
        d[1] = nibble_swap(s[1]);
        std::memcpy(d + 2, s + 2, 8);
    }
    for (int i = 0; i < kMarshalCount; ++i) {
        const uint8_t* d = host + 10 * i;
        // Here growth is the low host nibble, unlike in read_monster. Disc byte 0x9A becomes 0xA9
        // and gives growth 9 and battle 10, both just within their limits.
        const unsigned growth = d[0] & 15, battle = d[0] >> 4, life = d[1] & 15, action = d[1] >> 4;
        if (growth > 9 || battle > 10 || life > 10 || action > 10)
            return write_first_error(
                message, message_size,
                "marshal %d: growth class %u or Battle-P, Life-P or Action-P (%u, %u, %u) is out of range "
                "(0-9, 0-10)",
                i, growth, battle, life, action);
    }
    return 1;
}

int read_skill(const uint8_t* image, size_t size, uint8_t* host, char* message, size_t message_size) {
    const uint8_t* src = at(image, size, kSkillAt, kSkillBytes);
    if (src == nullptr)
        return write_first_error(message, message_size, "main.dol does not hold the skill card table at 0x801788BE");
    for (int i = 0; i < kSkillCount; ++i) {
        uint8_t* d = host + 14 * i;
        const uint8_t* s = src + 14 * i;
        d[0] = s[0];
        d[1] = nibble_swap(s[1]);
        d[2] = s[2];
        d[3] = s[3];
        put16(d + 4, load_be16(s + 4));
        put16(d + 6, load_be16(s + 6));
        // The three rotated words are split differently: 1 and 15 bits, 13 and 3, then 12 and 4.
        // At byte 8, 0x8001 becomes 0x0003: the top bit drops to bit 0 and the low fifteen move up
        // by one.
        put16(d + 8, rotated(s + 8, 15));
        put16(d + 10, rotated(s + 10, 3));
        put16(d + 12, rotated(s + 12, 4));
    }
    for (int i = 0; i < kSkillCount; ++i) {
        const unsigned module = get16(host + 14 * i + 12) & 0xFFF;
        if (!module_ok(module))
            return write_first_error(message, message_size, "skill card %d: effect module %u (0-310 or 4095)", i,
                                     module);
    }
    return 1;
}

// ---- 4 to 8: the small tables ----------------------------------------------

int read_small(const uint8_t* image, size_t size, uint8_t* host, char* message, size_t message_size,
               uint32_t address, uint32_t bytes, bool words, const char* what) {
    // Serves the tables that get no value check, so a missing source is the only failure. With
    // words set, bytes must be even, since bytes / 2 would drop an odd last byte; without it the
    // bytes are copied as they are, as for the five thresholds.
    const uint8_t* src = at(image, size, address, bytes);
    if (src == nullptr)
        return write_first_error(message, message_size, "main.dol does not hold the %s at 0x%08X", what, address);
    if (words) {
        for (uint32_t i = 0; i < bytes / 2; ++i) put16(host + 2 * i, load_be16(src + 2 * i));
    } else {
        std::memcpy(host, src, bytes);
    }
    return 1;
}

int read_growth(const uint8_t* i, size_t s, uint8_t* h, char* m, size_t ms) {
    return read_small(i, s, h, m, ms, kGrowthAt, kGrowthBytes, false, "monster growth table");
}
int read_exp(const uint8_t* i, size_t s, uint8_t* h, char* m, size_t ms) {
    return read_small(i, s, h, m, ms, kExpAt, kExpBytes, true, "experience table");
}
int read_marshal_growth(const uint8_t* i, size_t s, uint8_t* h, char* m, size_t ms) {
    return read_small(i, s, h, m, ms, kMarshalGrowthAt, kMarshalGrowthBytes, false, "marshal growth table");
}
int read_affinity(const uint8_t* i, size_t s, uint8_t* h, char* m, size_t ms) {
    return read_small(i, s, h, m, ms, kAffinityAt, kAffinityBytes, true, "affinity bonuses");
}
int read_affinity_thresholds(const uint8_t* i, size_t s, uint8_t* h, char* m, size_t ms) {
    return read_small(i, s, h, m, ms, kAffinityThresholdsAt, kAffinityThresholdsBytes, false, "affinity thresholds");
}

// ---- 9 arena, 10 stage ------------------------------------------------------

void convert_placements(uint8_t* d) {
    // Twenty entries of 28 bytes: seven halfwords, two bytes at 14 and 15 that stay as copied, and
    // three words from 16. They end at 560, where the first time-of-day block begins.
    for (int p = 0; p < 20; ++p) {
        uint8_t* q = d + 28 * p;
        for (int k = 0; k < 7; ++k) be16_in_place(q + 2 * k);
        for (int k = 0; k < 3; ++k) be32_in_place(q + 16 + 4 * k);
    }
}

int convert_env(uint8_t* e, const char* label, int record, int time, char* message, size_t message_size) {
    // A block is 464 bytes: 16 for the fog, then eight lights of 56. The type is a single byte and
    // can be checked before any swap. On failure the block stays partly converted, and the caller
    // gives up the whole table.
    if (e[0] > 5)
        return write_first_error(message, message_size, "%s %d, time of day %d: fog type %u (0-5)", label, record, time,
                                 e[0]);
    be32_in_place(e + 8);
    be32_in_place(e + 12);
    if (!std::isfinite(getf(e + 8)) || !std::isfinite(getf(e + 12)))
        return write_first_error(message, message_size,
                                 "%s %d, time of day %d: the fog distances are not finite numbers", label, record,
                                 time);
    for (int l = 0; l < 8; ++l) {
        uint8_t* light = e + 16 + 56 * l;
        // All twelve words from byte 8 to the end of the light are swapped, but only the first
        // six, position and target, are checked. The check has to follow the swap, as a float in
        // disc order means nothing on a little-endian host.
        for (int k = 0; k < 12; ++k) be32_in_place(light + 8 + 4 * k);
        for (int k = 0; k < 6; ++k)
            if (!std::isfinite(getf(light + 8 + 4 * k)))
                return write_first_error(
                    message, message_size,
                    "%s %d, time of day %d, light %d: the position or target is not a finite number", label, record,
                    time, l);
    }
    return 1;
}

int read_arena(const uint8_t* image, size_t size, uint8_t* host, char* message, size_t message_size) {
    const uint8_t* src = at(image, size, kArenaAt, kArenaBytes);
    if (src == nullptr)
        return write_first_error(message, message_size, "main.dol does not hold the arena table at 0x8015B230");
    // The fields are converted in place afterwards, so a byte that no step below touches keeps its
    // disc value.
    std::memcpy(host, src, 48960);
    // A record is 2448 bytes: placements up to 560, three times of day up to 1952, 120 camera
    // floats up to 2432, six halfwords up to 2444, and cam_max in the last four. A wrong offset
    // here would swap a field twice or not at all.
    for (int a = 0; a < kArenaCount; ++a) {
        uint8_t* d = host + 2448 * a;
        convert_placements(d);
        for (int t = 0; t < 3; ++t)
            if (!convert_env(d + 560 + 464 * t, "arena", a, t, message, message_size)) return 0;
        for (int k = 0; k < 120; ++k) {
            be32_in_place(d + 1952 + 4 * k);
            if (!std::isfinite(getf(d + 1952 + 4 * k)))
                return write_first_error(message, message_size,
                                         "arena %d: a battle camera position is not a finite number", a);
        }
        for (int k = 0; k < 6; ++k) be16_in_place(d + 2432 + 2 * k);
        be32_in_place(d + 2444);
        if (!std::isfinite(getf(d + 2444)))
            return write_first_error(message, message_size, "arena %d: cam_max is not a finite number", a);
    }
    return 1;
}

int read_stage(const uint8_t* image, size_t size, uint8_t* host, char* message, size_t message_size) {
    const uint8_t* src = at(image, size, kStageAt, kStageBytes);
    if (src == nullptr)
        return write_first_error(message, message_size, "main.dol does not hold the stage table at 0x80167170");
    std::memcpy(host, src, 58320);
    // A stage record is the arena layout without its camera part: 560 + 3 * 464 = 1952 bytes.
    for (int s = 0; s < kStageCount; ++s) {
        uint8_t* d = host + 1952 * s;
        convert_placements(d);
        for (int t = 0; t < 3; ++t)
            if (!convert_env(d + 560 + 464 * t, "stage", s, t, message, message_size)) return 0;
    }
    // The blank records lie behind all stage records. Their placement entries are shorter, 24
    // bytes with one halfword and three words to swap, which gives 20 * 24 + 3 * 464 = 1872 bytes
    // a record.
    for (int b = 0; b < kBlankStageCount; ++b) {
        uint8_t* d = host + 1952 * kStageCount + 1872 * b;
        for (int e = 0; e < 20; ++e) {
            uint8_t* q = d + 24 * e;  // 16 entries at 0, then 4 at 384: one run of 20
            be16_in_place(q);
            for (int k = 0; k < 3; ++k) be32_in_place(q + 12 + 4 * k);
        }
        for (int t = 0; t < 3; ++t)
            if (!convert_env(d + 480 + 464 * t, "blank stage record", b, t, message, message_size)) return 0;
    }
    return 1;
}

// ---- 11 to 13: units --------------------------------------------------------

void convert_unit(const uint8_t* s, uint8_t* d) {
    // Grows a unit from 17 bytes to 26: two head bytes stay, and each of three monsters goes from
    // 5 bytes to 8. The id is widened from a byte without sign extension, so the mark 255 stays
    // 255 and check_unit can compare it. The two filler bytes are set to zero.
    d[0] = s[0];
    d[1] = s[1];
    for (int m = 0; m < 3; ++m) {
        const uint8_t* sm = s + 2 + 5 * m;
        uint8_t* dm = d + 2 + 8 * m;
        dm[0] = sm[0];
        dm[1] = 0;
        put16(dm + 2, sm[1]);
        std::memcpy(dm + 4, sm + 2, 3);
        dm[7] = 0;
    }
}

int check_unit(const uint8_t* d, const char* label, char* message, size_t message_size) {
    // Expects the host layout, so convert_unit has to run first. label names the unit at the head
    // of each message.
    if (d[0] >= 100) return write_first_error(message, message_size, "%s: marshal level %u (0-99)", label, d[0]);
    for (int m = 0; m < 3; ++m) {
        const uint8_t* dm = d + 2 + 8 * m;
        if (dm[0] >= 100)
            return write_first_error(message, message_size, "%s, monster %d: level %u (0-99)", label, m, dm[0]);
        const unsigned id = get16(dm + 2);
        // The roster ids end at 176, so a unit cannot name the later ones of the 187 monsters in
        // the monster table.
        if (id >= kRosterMonsterCount && id != kMonsterByteNone)
            return write_first_error(message, message_size, "%s, monster %d: monster id %u (0-176 or 255)", label, m,
                                     id);
        for (int k = 0; k < 3; ++k)
            if (dm[4 + k] >= kSkillCount && dm[4 + k] != 255)
                return write_first_error(message, message_size, "%s, monster %d: skill card %u (0-60 or 255)", label, m,
                                         dm[4 + k]);
    }
    return 1;
}

// Story 0's 22 missions take 3124 bytes and end exactly where story 1 begins. Story 1's 21 take
// 2982 and leave two bytes before story 2. That gap is why the digest region in kTables is 7528
// bytes while the missions themselves are 7526.
constexpr uint32_t kStoryMissionAddress[3] = {0x80159118, 0x80159D4C, 0x8015A8F4};

int read_mission(const uint8_t* image, size_t size, uint8_t* host, char* message, size_t message_size) {
    const uint8_t* counts = at(image, size, kMissionCountsAt, kMissionCountsBytes);
    if (counts == nullptr)
        return write_first_error(message, message_size, "main.dol does not hold the mission counts at 0x8015AFFC");
    // The disc's counts are only compared with these sizes and never used as loop bounds. The
    // source lengths and the 53 host rows come from the constants, so a disc with other counts is
    // refused.
    static constexpr int kArrays[3] = {22, 21, 10};
    for (int s = 0; s < 3; ++s)
        if (counts[s] != kArrays[s])
            return write_first_error(message, message_size,
                                     "the mission count of story %d is %u; the mission arrays have %d (22, 21, 10)", s,
                                     counts[s], kArrays[s]);
    // row runs on across the stories: story 1 begins at host row 22 and story 2 at row 43.
    int row = 0;
    for (int s = 0; s < 3; ++s) {
        const uint8_t* src = at(image, size, kStoryMissionAddress[s], 142u * kArrays[s]);
        if (src == nullptr)
            return write_first_error(message, message_size, "main.dol does not hold the missions of story %d at 0x%08X",
                                     s, kStoryMissionAddress[s]);
        for (int m = 0; m < kArrays[s]; ++m, ++row) {
            const uint8_t* sm = src + 142 * m;
            uint8_t* d = host + 214 * row;
            d[0] = sm[0];
            d[1] = sm[1];
            put16(d + 2, load_be16(sm + 2));
            put16(d + 4, load_be16(sm + 4));
            // Six head bytes and eight units make both strides: 6 + 8 * 17 = 142 on the disc and 6
            // + 8 * 26 = 214 in the host record.
            for (int u = 0; u < 8; ++u) convert_unit(sm + 6 + 17 * u, d + 6 + 26 * u);
        }
    }
    // The counts follow the last row, at byte 11342, and complete the 11345 bytes of the host
    // record.
    std::memcpy(host + 214 * 53, counts, 3);
    for (int i = 0; i < 53; ++i) {
        const uint8_t* d = host + 214 * i;
        if (d[0] > 26 || d[1] > 10)
            return write_first_error(message, message_size,
                                     "mission %d: stage %u (0-26) or unit limit %u (0-10) is out of range", i, d[0],
                                     d[1]);
        for (int u = 0; u < 8; ++u) {
            char label[64];
            std::snprintf(label, sizeof label, "mission %d, enemy unit %d", i, u);
            if (!check_unit(d + 6 + 26 * u, label, message, message_size)) return 0;
        }
    }
    return 1;
}

int read_start_unit(const uint8_t* image, size_t size, uint8_t* host, char* message, size_t message_size) {
    const uint8_t* src = at(image, size, kStartUnitAt, kStartUnitBytes);
    if (src == nullptr)
        return write_first_error(message, message_size, "main.dol does not hold the start units at 0x8015B000");
    for (int i = 0; i < kStartUnitCount; ++i) convert_unit(src + 17 * i, host + 26 * i);
    for (int i = 0; i < kStartUnitCount; ++i) {
        char label[48];
        // The thirty units are labelled in groups of ten: index 27 reads 2.7.
        std::snprintf(label, sizeof label, "start unit %d.%d", i / 10, i % 10);
        if (!check_unit(host + 26 * i, label, message, message_size)) return 0;
    }
    return 1;
}

int read_debug_duel(const uint8_t* image, size_t size, uint8_t* host, char* message, size_t message_size) {
    const uint8_t* src = at(image, size, kDebugDuelAt, kDebugDuelBytes);
    if (src == nullptr)
        return write_first_error(message, message_size, "main.dol does not hold the debug duels at 0x8015AE80");
    // 19 disc bytes become 28: two head bytes, the second being the variant checked below, and a
    // unit that grows from 17 to 26.
    for (int i = 0; i < kDebugDuelCount; ++i) {
        host[28 * i] = src[19 * i];
        host[28 * i + 1] = src[19 * i + 1];
        convert_unit(src + 19 * i + 2, host + 28 * i + 2);
    }
    for (int i = 0; i < kDebugDuelCount; ++i) {
        char label[48];
        std::snprintf(label, sizeof label, "debug duel %d.%d", i / 10, i % 10);
        if (host[28 * i + 1] > 2)
            return write_first_error(message, message_size, "%s: variant %u (0-2)", label, host[28 * i + 1]);
        if (!check_unit(host + 28 * i + 2, label, message, message_size)) return 0;
    }
    return 1;
}

// ---- 14 text ----------------------------------------------------------------

struct TextWalk {
    const uint32_t* offsets;
    const uint16_t* codes;
    // Adds up over all nested quotes of one message, not per level, so it limits the whole
    // expansion.
    int32_t nodes;
    // Null until a check fails. It may point into detail of this same object, so it has to be used
    // while the object is alive and in place.
    const char* error;
    char detail[96];
};

// One node at pos: a code, or a quoting node of two codes. Answers its size in
// codes (0 on failure) and whether it ends its message.
int walk_node(TextWalk& w, uint32_t pos, int depth, bool& ends);

// Walks count codes of a quoted message. An end mark among them stops the quote early and is a
// success. It does not end the quoting message, whose own second code decides that.
bool walk_quoted(TextWalk& w, uint32_t pos, uint32_t count, int depth) {
    while (count > 0) {
        if (pos >= uint32_t(kTextDiscCodes)) {
            w.error = "a message runs past the end of the text region (no end mark)";
            return false;
        }
        bool ends = false;
        const int used = walk_node(w, pos, depth, ends);
        if (used == 0) return false;
        if (ends) return true;
        pos += used;
        // A two-code node may start on the last counted code. With count 1 and used 2 a plain
        // subtraction would wrap to 4294967295 and the walk would run on.
        count = count > uint32_t(used) ? count - used : 0;
    }
    return true;
}

int walk_node(TextWalk& w, uint32_t pos, int depth, bool& ends) {
    // pos must lie inside the text region; both callers check that. This limit is needed beside
    // the depth limit: depth stops a message that quotes itself, but thirty quotes on each of four
    // levels would still expand to 810000 nodes.
    if (++w.nodes > 4096) {
        w.error = "a message expands to more than 4096 nodes";
        return 0;
    }
    const uint16_t code = w.codes[pos];
    // Bit 0x4000 marks a quoting node. Without it the code stands alone, and its bit 0x8000 is the
    // end mark.
    if ((code & 0x4000) == 0) {
        ends = (code & 0x8000) != 0;
        return 1;
    }
    if (pos + 1 >= uint32_t(kTextDiscCodes)) {
        w.error = "a quoting node runs past the end of the text region";
        return 0;
    }
    const uint16_t second = w.codes[pos + 1];
    const uint32_t quoted = second & 0x3FFF;
    if (quoted >= uint32_t(kTextDiscMessages)) {
        std::snprintf(w.detail, sizeof w.detail, "a message quotes message %u (there are %d)", quoted,
                      kTextDiscMessages);
        w.error = w.detail;
        return 0;
    }
    // The low six bits are the length and the next seven the start. 0x4143 followed by 0x8009
    // quotes 3 codes, beginning 5 codes into message 9, and the 0x8000 of the second code then
    // ends the quoting message.
    const uint32_t length = code & 0x3F;
    if (length != 0) {
        // The message itself is depth 0, so a quote met at depth 4 would open a fifth level. A
        // quote of length 0 opens none and passes at any depth.
        if (depth >= 4) {
            w.error = "messages quote each other more than four deep";
            return 0;
        }
        if (!walk_quoted(w, w.offsets[quoted] + ((code >> 6) & 0x7F), length, depth + 1)) return 0;
    }
    ends = (second & 0x8000) != 0;
    return 2;
}

int read_text(const uint8_t* image, size_t size, uint8_t* host, char* message, size_t message_size) {
    const uint8_t* offsets = at(image, size, kTextOffsetsAt, kTextOffsetsBytes);
    const uint8_t* codes = at(image, size, kTextCodesAt, kTextCodesBytes);
    if (offsets == nullptr || codes == nullptr)
        return write_first_error(message, message_size,
                                 "main.dol does not hold the text bank at 0x800ECAA0 / 0x800F157C");
    uint32_t* host_offsets = reinterpret_cast<uint32_t*>(host);
    uint16_t* host_codes = reinterpret_cast<uint16_t*>(host + 19164);
    for (int i = 0; i < kTextDiscMessages; ++i) host_offsets[i] = load_be32(offsets + 4 * i);
    for (int i = 0; i < kTextDiscCodes; ++i) host_codes[i] = load_be16(codes + 2 * i);
    // All offsets are checked before the first walk, because a message may quote one that comes
    // later in the list and walk_node uses that offset unchecked.
    for (int i = 0; i < kTextDiscMessages; ++i)
        if (host_offsets[i] >= uint32_t(kTextDiscCodes))
            return write_first_error(message, message_size,
                                     "message %d starts at code %u, past the text region (%d codes)", i,
                                     host_offsets[i], kTextDiscCodes);
    // Each message is walked from its own start, even if others quote it, since a quote may cover
    // only a part. No count limits the walk at this level: only an end mark finishes it without an
    // error.
    for (int i = 0; i < kTextDiscMessages; ++i) {
        TextWalk w{host_offsets, host_codes, 0, nullptr, {}};
        uint32_t pos = host_offsets[i];
        for (;;) {
            if (pos >= uint32_t(kTextDiscCodes)) {
                w.error = "a message runs past the end of the text region (no end mark)";
                break;
            }
            bool ends = false;
            const int used = walk_node(w, pos, 0, ends);
            // Leaves on a failure as well as at the end mark; w.error tells the two apart below.
            if (used == 0 || ends) break;
            pos += used;
        }
        if (w.error != nullptr) return write_first_error(message, message_size, "message %d: %s", i, w.error);
    }
    return 1;
}

// ---- 15 font, 16 skill names -----------------------------------------------

int read_font(const uint8_t* image, size_t size, uint8_t* host, char* message, size_t message_size) {
    const uint8_t* src = at(image, size, kFontAddress, kFontBytes);
    if (src == nullptr)
        return write_first_error(message, message_size, "main.dol does not hold the font at 0x80148EBC");
    // The record is this copy of the disc's bytes. The conversion below is only a trial whose
    // result is thrown away, so that a font that cannot be converted is refused at load and not at
    // first use.
    std::memcpy(host, src, kFontBytes);
    const size_t arena_size = tpl_arena_size(host, kFontBytes, kFontAddress);
    if (arena_size == 0) return write_first_error(message, message_size, "the font at 0x80148EBC is not a TPL texture");
    // aligned_alloc wants a size that is a multiple of the alignment, hence the rounding: 100
    // bytes would become 112.
    void* arena = std::aligned_alloc(16, platform::align_up(arena_size, 16));
    if (arena == nullptr) return write_first_error(message, message_size, "out of memory");
    const bool converted = tpl_convert(host, kFontBytes, kFontAddress, arena, arena_size) != nullptr;
    std::free(arena);
    if (!converted)
        return write_first_error(message, message_size,
                                 "the font at 0x80148EBC does not convert (a texture header or image outside it)");
    return 1;
}

int read_skill_names(const uint8_t* image, size_t size, uint8_t* host, char* message, size_t message_size) {
    const uint8_t* src = at(image, size, kSkillNamesAt, kSkillNamesBytes);
    if (src == nullptr)
        return write_first_error(message, message_size, "main.dol does not hold the skill card names at 0x80178C14");
    for (int i = 0; i < kSkillCount; ++i) {
        // The disc holds console addresses while the host record holds the text itself, in one
        // fixed slot per card, so no console address reaches the users of the table.
        const uint32_t address = load_be32(src + 4 * i);
        uint8_t* slot = host + kSkillNameBytes * i;
        if (at(image, size, address, 1) == nullptr)
            return write_first_error(message, message_size,
                                     "skill card %d: its name's address 0x%08X is not in main.dol", i, address);
        bool ended = false;
        // Each byte is looked up separately, since the name's length is not known and a request
        // for a full slot would fail for a short name near the end of a section. If the section
        // ends before a zero is found, ended stays false and the card is refused.
        for (int k = 0; k < kSkillNameBytes; ++k) {
            const uint8_t* byte = at(image, size, address + k, 1);
            if (byte == nullptr) break;
            slot[k] = *byte;
            if (*byte == 0) {
                ended = k <= kSkillNameBytes - 1;
                break;
            }
        }
        if (!ended)
            return write_first_error(message, message_size, "skill card %d: its name at 0x%08X is longer than %d bytes",
                                     i, address, kSkillNameBytes - 1);
    }
    return 1;
}

// ---- the table of tables ----------------------------------------------------

// One per table; the retail digests are unknown and stay empty.
const DolTableDef kTables[kDolTableCount] = {
    {"monster", "Monsters", kMonsterAt, kMonsterBytes, 11220, read_monster, {kMonsterAt, 0}, {kMonsterBytes, 0}, ""},
    {"card_number", "Card numbers", kCardNumberAt, kCardNumberBytes, 376, read_card_number,
     {kCardNumberAt, 0}, {kCardNumberBytes, 0}, ""},
    {"marshal", "Marshals", kMarshalAt, kMarshalBytes, 570, read_marshal, {kMarshalAt, 0}, {kMarshalBytes, 0}, ""},
    {"skill", "Items", kSkillAt, kSkillBytes, 854, read_skill, {kSkillAt, 0}, {kSkillBytes, 0}, ""},
    {"growth", "Monster growth", kGrowthAt, kGrowthBytes, 1200, read_growth, {kGrowthAt, 0}, {kGrowthBytes, 0}, ""},
    {"exp", "Experience", kExpAt, kExpBytes, 200, read_exp, {kExpAt, 0}, {kExpBytes, 0}, ""},
    {"marshal_growth", "Marshal growth", kMarshalGrowthAt, kMarshalGrowthBytes, 30, read_marshal_growth,
     {kMarshalGrowthAt, 0}, {kMarshalGrowthBytes, 0}, ""},
    {"affinity", "Affinity bonuses", kAffinityAt, kAffinityBytes, 330, read_affinity,
     {kAffinityAt, 0}, {kAffinityBytes, 0}, ""},
    {"affinity_thresholds", "Affinity thresholds", kAffinityThresholdsAt, kAffinityThresholdsBytes, 5,
     read_affinity_thresholds, {kAffinityThresholdsAt, 0}, {kAffinityThresholdsBytes, 0}, ""},
    {"arena", "Arenas", kArenaAt, kArenaBytes, 48960, read_arena, {kArenaAt, 0}, {kArenaBytes, 0}, ""},
    {"stage", "Stages", kStageAt, kStageBytes, 58320, read_stage, {kStageAt, 0}, {kStageBytes, 0}, ""},
    {"mission", "Missions and enemy armies", kStoryMissionAddress[0], 7526, 11345, read_mission,
     {kStoryMissionAddress[0], kMissionCountsAt}, {7528, kMissionCountsBytes}, ""},
    {"start_unit", "Start units", kStartUnitAt, kStartUnitBytes, 780, read_start_unit,
     {kStartUnitAt, 0}, {kStartUnitBytes, 0}, ""},
    {"debug_duel", "Debug duels", kDebugDuelAt, kDebugDuelBytes, 560, read_debug_duel,
     {kDebugDuelAt, 0}, {kDebugDuelBytes, 0}, ""},
    {"text", "Text bank", kTextOffsetsAt, 377884, 377884, read_text,
     {kTextOffsetsAt, kTextCodesAt}, {kTextOffsetsBytes, kTextCodesBytes}, ""},
    {"font", "Font", kFontAddress, kFontBytes, kFontBytes, read_font, {kFontAddress, 0}, {kFontBytes, 0}, ""},
    {"skill_names", "Skill card names", kSkillNamesAt, kSkillNamesBytes, 2928, read_skill_names,
     {kSkillNamesAt, kSkillNameTextAt}, {kSkillNamesBytes, kSkillNameTextBytes}, ""},
};

// Everything the accessors answer from. records[i] is owned here and null when table i was not
// read, with the reason in status[i]. dol_state is 0 while no main.dol was read, 1 when its digest
// matched the retail one and 2 otherwise.
struct DolState {
    bool loaded = false;
    int32_t dol_state = 0;
    char dol_sha1[kSha1HexBytes] = {};
    uint8_t* records[kDolTableCount] = {};
    DolTableStatus status[kDolTableCount] = {};
};
DolState g_dol;

// Frees every record, so pointers handed out earlier go stale here. The preset message is what a
// status shows if no image turns up afterwards.
void reset_state() {
    for (int32_t i = 0; i < kDolTableCount; ++i) {
        std::free(g_dol.records[i]);
        g_dol.records[i] = nullptr;
        DolTableStatus& s = g_dol.status[i];
        s.key = kTables[i].key;
        s.name = kTables[i].name;
        s.address = kTables[i].address;
        s.size = kTables[i].size;
        s.read = 0;
        s.origin = DolTableOrigin::unknown;
        std::snprintf(s.message, sizeof s.message, "no disc image was open");
    }
    g_dol.dol_state = 0;
    g_dol.dol_sha1[0] = 0;
}

// Feeds both regions to the digest as one run of disc bytes; length 0 marks an unused slot. The
// second region matters for split tables: an edited skill card name changes the digest even when
// its pointer stays the same.
bool regions_sha1(int32_t index, const uint8_t* image, size_t size, Sha1Ctx* ctx) {
    const DolTableDef& def = kTables[index];
    for (int r = 0; r < 2; ++r) {
        if (def.region_length[r] == 0) continue;
        const uint8_t* p = at(image, size, def.region_address[r], def.region_length[r]);
        if (p == nullptr) return false;
        sha1_update(ctx, p, def.region_length[r]);
    }
    return true;
}

}  // namespace

// Returns a reference and so has no null to give: an index out of range falls back to table 0.
// Callers that need to notice a bad index can use doldata_table_status, which answers null.
const DolTableDef& doldata_table_def(int32_t index) {
    return kTables[index < 0 || index >= kDolTableCount ? 0 : index];
}

void doldata_load_once() {
    if (g_dol.loaded) return;
    // Raised before the work, so a disc without main.dol is tried once and not on every call.
    // doldata_reload lowers it to try again.
    g_dol.loaded = true;
    reset_state();
    size_t size = 0;
    const uint8_t* image = platform_dvd_main_dol(&size);
    // Leaves dol_state at 0 and the preset messages in place; doldata_verdict_text reports that
    // state as a missing main.dol.
    if (image == nullptr || size == 0) return;
    doldata_read_all(image, size);
}

// The load resets the state before it looks for an image, so the old records are gone even when
// the new disc has no main.dol.
void doldata_reload() {
    g_dol.loaded = false;
    doldata_load_once();
}

int32_t doldata_read_all(const uint8_t* image, size_t size) {
    // Keeps a later doldata_load_once from replacing these tables with those of the platform's own
    // image.
    g_dol.loaded = true;
    reset_state();
    sha1_hex(image, size, g_dol.dol_sha1);
    g_dol.dol_state = (kRetailDolSha1[0] != 0 && std::strcmp(g_dol.dol_sha1, kRetailDolSha1) == 0) ? 1 : 2;
    int32_t read = 0;
    for (int32_t i = 0; i < kDolTableCount; ++i) {
        DolTableStatus& s = g_dol.status[i];
        // Zeroed, since read_skill_names writes a slot only up to the name's closing zero. On
        // success the buffer passes to g_dol.records; on failure it is freed below.
        uint8_t* host = static_cast<uint8_t*>(std::calloc(1, kTables[i].host_size));
        if (host == nullptr) {
            std::snprintf(s.message, sizeof s.message, "out of memory");
            continue;
        }
        // A failing table does not stop the loop, which lets doldata_verdict_text name all the
        // failing ones together.
        if (!doldata_read_table(i, image, size, host, s.message, sizeof s.message)) {
            std::free(host);
            std::printf("[doldata] %s: the disc's table fails its check: %s\n", s.name, s.message);
            continue;
        }
        g_dol.records[i] = host;
        s.read = 1;
        s.message[0] = 0;
        ++read;
        char digest[kSha1HexBytes];
        doldata_table_sha1(i, image, size, digest);
        // Reached only after a successful read, so a failed table keeps the unknown origin from
        // reset_state.
        s.origin = doldata_origin_of(digest, kTables[i].expected_sha1);
    }
    // Prints nothing when all tables were read and the image's digest matched; any other result
    // gets one summary line.
    if (read < kDolTableCount || g_dol.dol_state != 1) {
        // A build that knows no retail digest cannot tell whether the disc is the retail one.
        const char* which = g_dol.dol_state == 1             ? "the retail one"
                            : doldata_retail_digest_known() ? "not the retail one"
                                                            : "retail digest unknown in this build";
        char changed[kDolMessageBytes];
        doldata_changed_text(doldata_summary(), changed, sizeof changed);
        std::printf("[doldata] the disc's main.dol (%s, SHA-1 %s): %d of %d tables read, %s\n", which, g_dol.dol_sha1,
                    read, kDolTableCount, changed);
    }
    std::fflush(stdout);
    return read;
}

// Leaves g_dol alone, so it can also check an image that is not loaded. host must offer
// doldata_host_size(index) zeroed bytes, aligned for 32-bit words because the text bank is written
// through a uint32_t pointer.
int doldata_read_table(int32_t index, const uint8_t* image, size_t size, uint8_t* host, char* message,
                       size_t message_size) {
    if (message != nullptr && message_size > 0) message[0] = 0;
    if (index < 0 || index >= kDolTableCount) return write_first_error(message, message_size, "no such table");
    return kTables[index].reader(image, size, host, message, message_size);
}

// Null for a bad index, before a load and for a table that failed, so the result has to be tested
// each time.
const uint8_t* doldata_table(int32_t index) {
    if (index < 0 || index >= kDolTableCount) return nullptr;
    return g_dol.records[index];
}

const DolTableStatus* doldata_table_status(int32_t index) {
    if (index < 0 || index >= kDolTableCount) return nullptr;
    // A null key means the state was never set up. Filling it in here lets a caller list the
    // tables before any load; no record exists yet, so nothing is lost by the reset.
    if (g_dol.status[index].key == nullptr) reset_state();
    return &g_dol.status[index];
}

uint32_t doldata_host_size(int32_t index) {
    if (index < 0 || index >= kDolTableCount) return 0;
    return kTables[index].host_size;
}

// With no retail digest to compare with, the answer is unknown and not changed.
DolTableOrigin doldata_origin_of(const char* digest, const char* retail) {
    if (retail == nullptr || retail[0] == 0) return DolTableOrigin::unknown;
    return std::strcmp(digest, retail) == 0 ? DolTableOrigin::retail : DolTableOrigin::changed;
}

DolTableSummary doldata_summary() {
    DolTableSummary summary;
    for (const DolTableStatus& s : g_dol.status) {
        // Tables that failed count in none of the three figures, so changed and unknown together
        // never exceed read.
        if (!s.read) continue;
        ++summary.read;
        summary.changed += s.origin == DolTableOrigin::changed ? 1 : 0;
        summary.unknown += s.origin == DolTableOrigin::unknown ? 1 : 0;
    }
    return summary;
}

void doldata_changed_text(const DolTableSummary& summary, char* out, size_t size) {
    // This test comes first for the case that no table was read: unknown then equals read as well,
    // but the text should say that 0 are changed. With 17 read, 2 changed and 5 unknown, the last
    // branch gives both numbers.
    if (summary.unknown == 0)
        std::snprintf(out, size, "%d of them changed", summary.changed);
    else if (summary.unknown == summary.read)
        std::snprintf(out, size, "changed or not: unknown (no retail digest to compare with)");
    else
        std::snprintf(out, size, "%d of them changed, %d unknown (no retail digest to compare with)", summary.changed,
                      summary.unknown);
}

int32_t doldata_dol_state() { return g_dol.dol_state; }
bool doldata_retail_digest_known() { return kRetailDolSha1[0] != 0; }
const char* doldata_dol_sha1() { return g_dol.dol_sha1; }

void doldata_table_sha1(int32_t index, const uint8_t* image, size_t size, char out[41]) {
    // Set first, so a bad index or a region outside the image leaves an empty string. A digest
    // fills 40 hex digits and the closing zero.
    out[0] = 0;
    if (index < 0 || index >= kDolTableCount) return;
    Sha1Ctx ctx;
    sha1_init(&ctx);
    if (regions_sha1(index, image, size, &ctx)) sha1_final_hex(&ctx, out);
}

// Covers the same disc bytes in the same order as doldata_table_sha1, and also leaves an empty
// string on failure.
void doldata_table_sha256(int32_t index, const uint8_t* image, size_t size, char out[65]) {
    out[0] = 0;
    if (index < 0 || index >= kDolTableCount) return;
    Sha256Ctx ctx;
    sha256_init(&ctx);
    const DolTableDef& def = kTables[index];
    for (int r = 0; r < 2; ++r) {
        if (def.region_length[r] == 0) continue;
        const uint8_t* p = at(image, size, def.region_address[r], def.region_length[r]);
        if (p == nullptr) return;
        sha256_update(&ctx, p, def.region_length[r]);
    }
    sha256_final_hex(&ctx, out);
}

const char* doldata_retail_sha1(int32_t index) {
    if (index < 0 || index >= kDolTableCount) return "";
    return kTables[index].expected_sha1;
}

// Answers 1 with an empty buffer when every table and the cut-scenes can be used, otherwise 0 with
// one message. snprintf writes to buffer, so it may be null only together with size 0.
int doldata_verdict_text(char* buffer, size_t size) {
    doldata_load_once();
    events_load_once();
    if (buffer != nullptr && size > 0) buffer[0] = 0;
    // Has to come before the table search: without a main.dol every table is unread, and the
    // message would blame the first one.
    if (g_dol.dol_state == 0) {
        std::snprintf(buffer, size,
                      "The game data cannot be read: the disc image has no main.dol (is it a GameCube disc image?).");
        return 0;
    }
    static constexpr const char* kUseOwn =
        " Use an image of your own Talvor! The Marrowgate Kingdom disc (USA, GQWEZ9), unchanged or edited with the "
        "toolkit.";
    int32_t first = -1;
    for (int32_t i = 0; i < kDolTableCount && first < 0; ++i)
        if (!g_dol.status[i].read) first = i;
    if (first < 0) {
        // The cut-scenes are asked about only when all tables passed, so a table failure is
        // reported first. Any events_state other than 0 counts as success here.
        if (events_state() != 0) return 1;
        std::snprintf(buffer, size,
                      "The game data on this disc image cannot be used: the cut-scenes of its main.dol cannot be read: "
                      "%s.%s",
                      events_failure_text() ? events_failure_text() : "", kUseOwn);
        return 0;
    }
    std::string others;
    // The first failure is reported with its address and reason, the later ones by name only. If
    // skill and text fail after monster, this adds "Other tables that fail: Items, Text bank."
    for (int32_t i = first + 1; i < kDolTableCount; ++i) {
        if (g_dol.status[i].read) continue;
        others += others.empty() ? " Other tables that fail: " : ", ";
        others += kTables[i].name;
    }
    if (!others.empty()) others += ".";
    std::snprintf(
        buffer, size,
        "The game data on this disc image cannot be used: the table \"%s\" of its main.dol (0x%08X) fails its "
        "check: %s.%s%s",
        kTables[first].name, kTables[first].address, g_dol.status[first].message, others.c_str(), kUseOwn);
    return 0;
}

// Answers 0 and leaves both outputs alone when the bank was not read. Either output may be null if
// it is not wanted. Both pointers lead into one record, so they go stale together.
int doldata_text_bank(const uint32_t** offsets, const uint16_t** codes) {
    const uint8_t* host = g_dol.records[kDolText];
    if (host == nullptr) return 0;
    if (offsets != nullptr) *offsets = reinterpret_cast<const uint32_t*>(host);
    if (codes != nullptr) *codes = reinterpret_cast<const uint16_t*>(host + 19164);
    return 1;
}

// Loads on demand, unlike doldata_table, and answers null when the font was refused. The bytes are
// a TPL in disc form, so a user has to convert them before drawing.
const uint8_t* doldata_font_tpl() {
    doldata_load_once();
    return g_dol.records[kDolFont];
}
