// The moddata group's table values: the game's tables live in host layout (host
// byte order, the host compiler's bit-field order, two monster bytes widened), so
// every member is compared with what the console reads from main.dol's big-endian
// bytes.
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/base/byte_order.h"
#include "platform/dvd/dvd_main_dol.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/gamedata/dol_image.h"
#include "port/src/mods/game_data.h"
#include "port/src/selftest/selftest_moddata.h"

namespace {

using platform::load_be16;

constexpr int32_t kMonsters = 187;
constexpr int32_t kMarshals = 57;
constexpr int32_t kSkills = 61;
// Two bytes less than the host's record: the console's bytes 10 and 11 are halfwords on the host,
// so from console offset 12 on each field lies two bytes later there.
constexpr uint32_t kConsoleMonsterBytes = 58;
// These are addresses in the console's memory, not offsets in the file; DolCopy::find turns them
// into pointers.
constexpr uint32_t kMonsterAt = 0x80175540;
constexpr uint32_t kMarshalAt = 0x80177F9E;
constexpr uint32_t kSkillAt = 0x801788BE;
constexpr uint32_t kExpAt = 0x801781D8;
constexpr uint32_t kAffinityAt = 0x8017876E;
constexpr uint32_t kCardNumberAt = 0x80179092;
constexpr uint32_t kGrowthAt = 0x801782A0;
constexpr uint32_t kMarshalGrowthAt = 0x80178750;
constexpr uint32_t kThresholdsAt = 0x801788B8;
constexpr uint16_t kNoModule = 0xFFF;
constexpr size_t kDolHeaderMin = 224;  // the 18 sections' offsets, addresses and sizes

// Copies the two bytes in host order, which also works at addresses not aligned for a halfword.
uint16_t host16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Exchanges the two nibbles, 0x3A becoming 0xA3, because the console places the first 4-bit field
// at the top of the byte and the host at the bottom.
uint8_t swapped(uint8_t b) { return uint8_t(b << 4 | b >> 4); }

// Counts the members compared; each comparer answers how many differ.
struct Comparer {
    int32_t compared = 0;

    int32_t member(bool equal) {
        ++compared;
        return equal ? 0 : 1;
    }

    // c is the console's record and h the host's. Nothing stops at a difference, so compared grows
    // by the same 33 for each monster whatever the outcome.
    int32_t monster(const uint8_t* c, const uint8_t* h) {
        int32_t d = 0;
        // Two 4-bit fields share each byte in opposite order: the console's 0x3A, read as 3 and
        // then 10, must be 0xA3 on the host.
        for (int b = 0; b < 3; ++b) {
            d += member((c[b] >> 4) == (h[b] & 15));
            d += member((c[b] & 15) == (h[b] >> 4));
        }
        for (int b = 3; b < 6; ++b) d += member(c[b] == h[b]);
        d += member(std::memcmp(c + 6, h + 6, 3) == 0);
        d += member(c[9] == h[9]);
        // From here the offsets part: console byte 10 fills host bytes 10 and 11, console byte 11
        // fills 12 and 13, and console offset 12 becomes host offset 14.
        d += member(c[10] == host16(h + 10));
        d += member(c[11] == host16(h + 12));
        // The 12-bit module is at the top of the console's halfword and at the bottom of the
        // host's: 0xFFF5 there is 0x5FFF here, both giving module 0xFFF and argument 5.
        d += member((load_be16(c + 12) >> 4) == (host16(h + 14) & 0xFFF));
        // The four argument bits add two to the count, so a difference in them also counts as two.
        for (int twice = 0; twice < 2; ++twice) d += member((c[13] & 15) == (host16(h + 14) >> 12));
        for (int w = 0; w < 3; ++w) d += member(load_be16(c + 14 + 2 * w) == host16(h + 16 + 2 * w));
        d += member(load_be16(c + 20) == host16(h + 22) && load_be16(c + 22) == host16(h + 24) &&
                    load_be16(c + 24) == host16(h + 26));
        for (int w = 0; w < 4; ++w) d += member(load_be16(c + 26 + 2 * w) == host16(h + 28 + 2 * w));
        d += member(c[34] == h[36] && c[35] == h[37] && load_be16(c + 36) == host16(h + 38));
        d += member(std::memcmp(c + 38, h + 40, 4) == 0);
        d += member(load_be16(c + 42) == host16(h + 44) && load_be16(c + 44) == host16(h + 46));
        // Three groups of four bytes, two single bytes and a halfword each; console offset 46
        // matches host offset 48.
        for (int i = 0; i < 3; ++i) {
            d += member(c[46 + 4 * i] == h[48 + 4 * i] && c[47 + 4 * i] == h[49 + 4 * i]);
            d += member(load_be16(c + 48 + 4 * i) == host16(h + 50 + 4 * i));
        }
        return d;
    }

    // The record has ten bytes on both sides. Only the first two hold pairs of 4-bit fields; the
    // others are plain bytes and compare directly.
    int32_t marshal(const uint8_t* c, const uint8_t* h) {
        return member(swapped(c[0]) == h[0]) + member(swapped(c[1]) == h[1]) + member(std::memcmp(c + 2, h + 2, 3) == 0) +
               member(std::memcmp(c + 5, h + 5, 3) == 0) + member(std::memcmp(c + 8, h + 8, 2) == 0);
    }

    int32_t skill(const uint8_t* c, const uint8_t* h) {
        const uint16_t price = load_be16(c + 8), refill = load_be16(c + 10), fx = load_be16(c + 12);
        int32_t d = member(c[0] == h[0]) + member(swapped(c[1]) == h[1]) + member(std::memcmp(c + 2, h + 2, 2) == 0) +
                    member(load_be16(c + 4) == host16(h + 4) && load_be16(c + 6) == host16(h + 6));
        // One bit and then 15 bits, counted from the top on the console and from the bottom on the
        // host. 0x8064, the bit set and the value 100, must read 1 + 200 = 201 on the host.
        d += member(host16(h + 8) == uint16_t((price >> 15) | (price & 0x7FFF) << 1));
        // A 13-bit field followed by a 3-bit one: 0x0052 holds 10 and 2, which the host keeps as
        // 10 + (2 << 13) = 0x400A.
        d += member(host16(h + 10) == uint16_t((refill >> 3) | (refill & 7) << 13));
        d += member((host16(h + 12) & 0xFFF) == (fx >> 4));
        // Eight members a card, so that the retail comparison counts 8,632 in all.
        d += member((host16(h + 12) >> 12) == (c[13] & 15));
        return d;
    }

    // The console side is big-endian and the host side is already in host order, so only c is
    // converted.
    int32_t words(const uint8_t* c, const uint16_t* h, int32_t n) {
        int32_t d = 0;
        for (int32_t k = 0; k < n; ++k) d += member(load_be16(c + 2 * k) == h[k]);
        return d;
    }

    int32_t bytes(const uint8_t* c, const uint8_t* h, int32_t n) {
        int32_t d = 0;
        for (int32_t k = 0; k < n; ++k) d += member(c[k] == h[k]);
        return d;
    }
};

// The disc's main.dol, copied so that the comparisons read a buffer of the test's own.
struct DolCopy {
    std::vector<uint8_t> bytes;

    // Without a main.dol the vector stays empty, and find then answers null by its size test.
    DolCopy() {
        size_t size = 0;
        const uint8_t* dol = platform_dvd_main_dol(&size);
        if (dol != nullptr && size > 0) bytes.assign(dol, dol + size);
    }

    // The pointer leads into bytes, so it is valid only while this copy lives. Null tells the
    // caller that the table cannot be read.
    const uint8_t* find(uint32_t address, size_t length) const {
        if (bytes.size() < kDolHeaderMin) return nullptr;
        return dol_address_to_pointer(bytes.data(), bytes.size(), address, length);
    }
};

const uint8_t* host_monster(int32_t id) { return reinterpret_cast<const uint8_t*>(&game_monster_defs[id]); }

}  // namespace

void selftest_moddata_table_values(SelftestReporter& r) {
    gamedata_init_once();
    gamedata_install();
    int32_t no_module = 0;
    bool bonus_1200 = false;
    // These first checks look only at the host's tables and therefore run without a disc's
    // main.dol too.
    for (int32_t id = 0; id < kMonsters; ++id) {
        const uint8_t* h = host_monster(id);
        if ((host16(h + 14) & 0xFFF) == kNoModule) ++no_module;
        // Looks for an ability whose byte 49, 53 or 57 is 3 and whose following halfword is 1200.
        // 1200 is 0x04B0, and with its bytes exchanged it would read 0xB004, which is 45,060.
        for (int i = 0; i < 3; ++i) bonus_1200 = bonus_1200 || (h[49 + 4 * i] == 3 && host16(h + 50 + 4 * i) == 1200);
    }
    r.check(no_module > 50,
            "table values: most monsters have no special-attack module (fx_module 0xFFF = none), as on the console");
    bool same_bits = true;
    for (int32_t k = 0; k < kSkills; ++k) {
        const uint8_t* h = reinterpret_cast<const uint8_t*>(&game_skill_defs[k]);
        // Byte 13 is the upper half of the halfword at 12 on a little-endian host, so both
        // expressions must give the same top four bits.
        same_bits = same_bits && (h[13] >> 4) == (host16(h + 12) >> 12);
    }
    r.check(same_bits,
            "table values: the byte view of the module argument (b.fx_arg) reads the same bits as the halfword view "
            "(w.unkC_lo)");
    r.check(bonus_1200 && (host16(host_monster(0) + 14) & 0xFFF) == kNoModule,
            "table values: monster 0 has no module (0xFFF, was 0xFF byte-swapped) and some ability is a +1200 attack "
            "bonus (was 45,060)");

    const DolCopy dol;
    const uint8_t* monsters = dol.find(kMonsterAt, kMonsters * kConsoleMonsterBytes);
    // Missing monsters end the group without a failure, since there is nothing to compare with.
    // Once they are found, any other table that is missing counts as a difference.
    if (monsters == nullptr) {
        std::printf("[selftest] table values: no disc main.dol: the member-by-member comparison is skipped\n");
        return;
    }
    Comparer cmp;
    int32_t differ = 0;
    for (int32_t id = 0; id < kMonsters; ++id)
        differ += cmp.monster(monsters + kConsoleMonsterBytes * uint32_t(id), host_monster(id));
    r.check(differ == 0,
            "table values: every member of all 187 monsters reads what the console reads from the bytes of main.dol");
    const uint8_t* marshals = dol.find(kMarshalAt, kMarshals * 10);
    differ = marshals == nullptr ? 1 : 0;
    // A missing table skips the loop and leaves the 1 set above, so the check fails instead of
    // passing with nothing compared.
    for (int32_t k = 0; marshals && k < kMarshals; ++k)
        differ += cmp.marshal(marshals + 10 * k, reinterpret_cast<const uint8_t*>(&game_marshal_defs[k]));
    r.check(differ == 0, "table values: every member of all 57 marshals reads what the console reads from main.dol");
    const uint8_t* skills = dol.find(kSkillAt, kSkills * 14);
    differ = skills == nullptr ? 1 : 0;
    for (int32_t k = 0; skills && k < kSkills; ++k)
        differ += cmp.skill(skills + 14 * k, reinterpret_cast<const uint8_t*>(&game_skill_defs[k]));
    r.check(differ == 0, "table values: every member of all 61 skill cards reads what the console reads from main.dol");

    // Starts again from zero, so the remaining tables are judged together in one check. Both
    // lambdas add to this variable by reference.
    differ = 0;
    const auto words = [&](uint32_t address, const uint16_t* host, int32_t n) {
        const uint8_t* c = dol.find(address, size_t(2 * n));
        differ += c ? cmp.words(c, host, n) : 1;
    };
    const auto bytes = [&](uint32_t address, const uint8_t* host, int32_t n) {
        const uint8_t* c = dol.find(address, size_t(n));
        differ += c ? cmp.bytes(c, host, n) : 1;
    };
    words(kExpAt, game_exp_table, 100);
    words(kAffinityAt, game_affinity_bonus, 165);
    // The console's entry 187 is the blank card, which the host keeps after the last monster id.
    uint16_t cards[kMonsters + 1];
    std::memcpy(cards, monster_card_numbers, sizeof(uint16_t) * kMonsters);
    cards[kMonsters] = monster_card_numbers[kCardNumberEntries - 1];
    words(kCardNumberAt, cards, kMonsters + 1);
    // The growth tables and thresholds are single bytes, so they need no change of byte order.
    bytes(kGrowthAt, game_growth_table, 1200);
    bytes(kMarshalGrowthAt, game_marshal_growth, 30);
    bytes(kThresholdsAt, game_affinity_thresholds, 5);
    r.check(differ == 0,
            "table values: experience, growth, marshal growth, affinity bonuses and thresholds and the card numbers "
            "equal main.dol's");
    // With all tables present this is 33 * 187 + 5 * 57 + 8 * 61 = 6,944 for the records, plus 453
    // halfwords and 1,235 bytes, 8,632 in all.
    std::printf("[selftest] table values: %d members compared with main.dol\n", cmp.compared);
}
