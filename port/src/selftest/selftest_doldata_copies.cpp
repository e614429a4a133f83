// The doldata group's copies of main.dol: a changed copy must be read whole with
// its values reaching the game, under mods and back again; a damaged copy must
// have each damaged table refused with its reason; damaged text banks, empty,
// cut-off and randomly damaged copies must be refused or read without a crash.
// Every copy starts from the disc's own main.dol, and the values compared are
// that file's. Main thread only.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/base/byte_order.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/gamedata/dol_image.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/mods/game_data.h"
#include "port/src/mods/mod_data.h"
#include "port/src/mods/moddata_install.h"
#include "port/src/selftest/selftest_doldata.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/selftest/selftest_retail.h"

namespace {

using platform::load_be32;
using platform::store_be16;
using platform::store_be32;

// Copies of main.dol are patched in memory at console addresses, decoded again, and the outcome is
// compared with the patches. doldata_read_all decodes a file and sets each table's status;
// install() then carries the decoded tables into the game's own. A check on game values therefore
// needs both calls in that order, while a check on a refusal reads only the status. Both results
// are shared by the whole process, so the entry point reads and installs the base file again after
// the last group. The single text damages go a shorter way and decode one table into a local
// buffer.
constexpr uint32_t kMonstersAt = 0x80175540, kMonstersBytes = 10846;
// The table's 10846 bytes are 187 records of this size; monster n starts at n times 58.
constexpr uint32_t kConsoleMonsterBytes = 58;
constexpr uint32_t kArenasAt = 0x8015B230, kArenasBytes = 48960;
constexpr uint32_t kMissionsAt = 0x80159118, kMissionsBytes = 7526;
constexpr uint32_t kStartUnitsAt = 0x8015B000, kStartUnitsBytes = 510;
constexpr uint32_t kDebugDuelsAt = 0x8015AE80;
constexpr uint32_t kExpAt = 0x801781D8;
constexpr uint32_t kMissionCountsAt = 0x8015AFFC;
constexpr uint32_t kSkillNamesAt = 0x80178C14;
// One big-endian 32-bit start for each message: 19164 bytes are 4791 entries of four.
constexpr uint32_t kTextIndexAt = 0x800ECAA0, kTextIndexBytes = 19164;
constexpr uint32_t kTextRegionAt = 0x800F157C, kTextRegionBytes = 358720;
// Message starts count 16-bit codes and not bytes, so the valid ones run from 0 to 179359.
constexpr uint32_t kTextRegionCodes = kTextRegionBytes / 2;
// The top bit of a code marks the last one of its message; there is no separate terminator.
constexpr uint16_t kLastCode = 0x8000;
// Room for one message, in codes, when the texts are saved and compared.
constexpr int32_t kStoredCodes = 299;
constexpr int32_t kModMessage = 183;
// Shorter than the 256-byte header of a DOL, so the file ends inside its header.
constexpr uint32_t kCutOffBytes = 80;
// Exactly one DOL header. Filled with zeros it describes sections of size zero, so no table
// address can be found in it.
constexpr size_t kEmptyDolBytes = 256;
constexpr int32_t kRandomCopies = 60, kRandomDamages = 40;
// Fixed, so each run on the same disc damages the same bytes and a failure can be repeated.
constexpr uint32_t kRandomSeed = 12345;

// Host offsets the checks read (the host keeps a monster's base_hp at 16 and its base_atk at 18).
constexpr size_t kHostBaseHp = 16, kHostBaseAtk = 18;
// The same offset as in the console's record, where the changed copy writes the colour.
constexpr size_t kHostArenaLight = 1041;
// Six bytes of mission head plus offset 4 within the first unit. The console's unit has this value
// at offset 3, because the host widens it to 16 bits.
constexpr size_t kHostMissionUnitMonster = 10;

// Bytes of a copy at a console address; the copy is ours, so it may be written.
uint8_t* copy_at(std::vector<uint8_t>& copy, uint32_t address, size_t length) {
    // The lookup returns a const pointer, so its distance from the start of the data is used to
    // reach the same byte through the writable vector. The result is null when the copy does not
    // hold the whole length, and it stays valid only while the vector is not resized.
    const uint8_t* p = dol_address_to_pointer(copy.data(), copy.size(), address, length);
    return p != nullptr ? copy.data() + (p - copy.data()) : nullptr;
}

// Writes the byte or word only where the copy has it, so a foreign main.dol cannot crash the group.
void put8(std::vector<uint8_t>& copy, uint32_t address, uint8_t value) {
    if (uint8_t* p = copy_at(copy, address, 1)) *p = value;
}
// The file is big-endian whatever the host is, so the value goes through store_be16 and not a
// plain copy.
void put16(std::vector<uint8_t>& copy, uint32_t address, uint16_t value) {
    if (uint8_t* p = copy_at(copy, address, 2)) store_be16(p, value);
}
void put32(std::vector<uint8_t>& copy, uint32_t address, uint32_t value) {
    if (uint8_t* p = copy_at(copy, address, 4)) store_be32(p, value);
}
// Keeps the high nibble, which belongs to another value in the same byte. The new value must be 0
// to 15, since it is not masked before it is merged in.
void set_low_nibble(std::vector<uint8_t>& copy, uint32_t address, uint8_t value) {
    if (uint8_t* p = copy_at(copy, address, 1)) *p = static_cast<uint8_t>((*p & 0xF0) | value);
}
// Where message id starts, in codes from the beginning of the text region. For id 200 it reads the
// four bytes at 800 in the index. The result is 0 when the copy does not hold the entry.
uint32_t text_start(std::vector<uint8_t>& copy, int32_t id) {
    const uint8_t* p = copy_at(copy, kTextIndexAt + 4 * uint32_t(id), 4);
    return p != nullptr ? load_be32(p) : 0;
}
// position counts codes, hence the factor 2; position 10 is byte 20 of the region.
void put_code(std::vector<uint8_t>& copy, uint32_t position, uint16_t code) {
    put16(copy, kTextRegionAt + 2 * position, code);
}

// Reads in the host's byte order, as the installed tables are stored. memcpy allows an address
// that is not aligned for a 16-bit value.
uint16_t host16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
const uint8_t* bytes_of(const void* record) { return static_cast<const uint8_t*>(record); }
uint16_t base_atk() { return host16(bytes_of(&game_monster_defs[0]) + kHostBaseAtk); }
uint16_t base_hp() { return host16(bytes_of(&game_monster_defs[0]) + kHostBaseHp); }
// The host keeps the growth class in the high nibble, the console in the low nibble of the
// record's first byte, which is the one set_low_nibble writes.
uint8_t growth_class_1() { return game_monster_defs[1].class_growth >> 4; }
// All stories lie in one array, so a story's first mission is found through its starting row.
const MissionDef& first_mission(int32_t story) { return mission_defs[kMissionRowStart[story]]; }

// Loads the game's tables from what was decoded last, which also drops edits made by mods. It
// reads no file, so doldata_read_all has to come first.
void install() {
    gamedata_install();
    textbank_install();
}

bool table_read(int32_t index) { return doldata_table_status(index)->read != 0; }
// Needs both the refusal and the reason: a table refused for something other than the planted
// damage fails the check.
bool refused_with(int32_t index, const char* piece) {
    const DolTableStatus* s = doldata_table_status(index);
    return !s->read && std::strstr(s->message, piece) != nullptr;
}

// The text bank rewritten in reverse id order: each message copied up to and
// including its last code, a start met again keeping its new place, the rest zero.
void relay_text(std::vector<uint8_t>& copy) {
    uint8_t* index = copy_at(copy, kTextIndexAt, kTextIndexBytes);
    uint8_t* region = copy_at(copy, kTextRegionAt, kTextRegionBytes);
    if (index == nullptr || region == nullptr) return;
    std::vector<uint16_t> old(kTextRegionCodes), fresh;
    // Keeps the codes in host order before anything is written, since the region is cleared and
    // filled again below.
    for (uint32_t k = 0; k < kTextRegionCodes; ++k) old[k] = platform::load_be16(region + 2 * k);
    // From a start in the old layout to its start in the new one. Messages that shared a start
    // find the same entry and so still share their text.
    std::map<uint32_t, uint32_t> moved;
    // The highest id goes first, so message 4790 gets the new start 0 and the bank's order is
    // turned round.
    for (int32_t id = kTextDiscMessages - 1; id >= 0; --id) {
        const uint32_t start = load_be32(index + 4 * id);
        auto found = moved.find(start);
        if (found == moved.end()) {
            // The size of fresh before its codes are appended is the message's new start, so the
            // entry must be made ahead of the copy loop.
            found = moved.emplace(start, uint32_t(fresh.size())).first;
            // Stops at the end of the region as well as at a last code, so a start past the end
            // copies nothing.
            for (uint32_t k = start; k < kTextRegionCodes; ++k) {
                fresh.push_back(old[k]);
                if (old[k] & kLastCode) break;
            }
        }
        store_be32(index + 4 * id, found->second);
    }
    std::memset(region, 0, kTextRegionBytes);
    // The bound on k matters: a start in the middle of another message gets a copy of its own, so
    // fresh can grow longer than the region it came from.
    for (size_t k = 0; k < fresh.size() && k < kTextRegionCodes; ++k) store_be16(region + 2 * k, fresh[k]);
}

// Sends one value the way a data mod would, from a table and key to an edit and into the installed
// tables. It returns 0 when the entry is refused or does not give exactly one edit. The next
// install() undoes the change.
int apply_member(const char* table, const char* key, int64_t value) {
    TomlValue v;
    v.kind = kTomlInteger;
    v.integer = value;
    ModDataEditList edits;
    char message[kDolMessageBytes];
    if (!moddata_add_entry(table, key, v, &edits, message, sizeof message) || edits.size() != 1) {
        std::printf("[selftest]   doldata: [%s] %s: %s\n", table, key, message);
        return 0;
    }
    return moddata_apply_value(edits[0]);
}

// What the base file gave before any patch, kept to show at the end that its values came back.
struct BaseValues {
    uint16_t hp = 0, atk = 0;
    uint8_t deploy_max = 0, duel_variant = 0;
};

// Goes through base, changed copy, mods on top, reset and base again. Each check reads the state
// left by the step before it, so the steps cannot be reordered.
void changed_copy(SelftestReporter& r, const std::vector<uint8_t>& base) {
    // The values to compare with must come from base and not from whatever tables were read before
    // this call.
    doldata_read_all(base.data(), base.size());
    install();
    BaseValues was{base_hp(), base_atk(), first_mission(0).deploy_max, game_debug_duels[0].variant};
    std::vector<std::vector<uint16_t>> messages(kTextDiscMessages);
    for (int32_t id = 0; id < kTextDiscMessages; ++id) {
        // Sized for the longest message first, then cut to the number of codes returned, with a
        // negative count taken as 0.
        messages[id].resize(kStoredCodes);
        messages[id].resize(size_t(std::max(0, textbank_get(id, messages[id].data(), kStoredCodes))));
    }

    std::vector<uint8_t> copy = base;
    // Offset 16 is the base attack in the console's record. The host stores health at 16 and
    // attack at 18, so mixing up the two layouts shows as a changed health value.
    put16(copy, kMonstersAt + 16, 1234);
    // The first byte of monster 1, one record of 58 bytes into the table.
    set_low_nibble(copy, kMonstersAt + kConsoleMonsterBytes, 7);
    put8(copy, kArenasAt + 1041, 255);
    put8(copy, kArenasAt + 1042, 0);
    put8(copy, kArenasAt + 1043, 0);
    put8(copy, kMissionsAt + 1, 7);
    // The first story fills 22 times 142, or 3124 bytes. Byte 3133 is therefore byte 9 of the
    // second story's first mission: 6 bytes of head, then offset 3 in its first unit.
    put8(copy, kMissionsAt + 3133, 42);
    // 172 is 10 times 17 plus 2, so this is byte 2 of start unit 10.
    put8(copy, kStartUnitsAt + 172, 42);
    put8(copy, kDebugDuelsAt + 1, 2);
    // Entries are 16 bits wide, so offset 2 is entry 1.
    put16(copy, kExpAt + 2, 77);
    relay_text(copy);

    // State 2 stands for a main.dol that was read but is not the retail one; the retail file gives
    // 1.
    const int32_t read = doldata_read_all(copy.data(), copy.size());
    r.check(read == kDolTableCount && doldata_dol_state() == 2,
            "doldata: a changed main.dol: every table is read from it");
    // Compared on the retail disc only: on another disc the tables left alone here could also be
    // marked changed.
    const auto changed = [](int32_t i) { return doldata_table_status(i)->origin == DolTableOrigin::changed; };
    selftest_retail_check(r,
                          changed(kDolMonster) && changed(kDolText) && changed(kDolMission) && !changed(kDolSkill) &&
                              !changed(kDolFont),
                          "doldata: the readout marks the changed tables (monsters, text, missions) and not the "
                          "others (skills, font)");
    install();
    r.check(base_atk() == 1234 && base_hp() == was.hp && growth_class_1() >= 7,
            "doldata: the game's monster table holds the disc's values");
    const uint8_t* arena = bytes_of(&game_arena_defs[0]);
    r.check(arena[kHostArenaLight] == 255 && arena[kHostArenaLight + 1] == 0,
            "doldata: the arena light is the disc's red");
    r.check(first_mission(0).deploy_max == 7 && host16(bytes_of(&first_mission(1)) + kHostMissionUnitMonster) == 42,
            "doldata: the missions the game reaches through mission_defs are the disc's (unit limit, enemy monster)");
    r.check(bytes_of(&game_start_units[10])[2] == 42 && game_debug_duels[0].variant == 2,
            "doldata: the start units and debug duels are the disc's");
    r.check(game_exp_table[1] == 77, "doldata: the experience table is the disc's");
    bool same_text = true;
    std::vector<uint16_t> codes(kStoredCodes);
    // Ends at the first message that differs, so at most one id is printed.
    for (int32_t id = 0; id < kTextDiscMessages && same_text; ++id) {
        const int32_t n = textbank_get(id, codes.data(), kStoredCodes);
        same_text = n == int32_t(messages[id].size()) &&
                    std::equal(messages[id].begin(), messages[id].end(), codes.begin());
        if (!same_text) std::printf("[selftest]   doldata: message %d reads otherwise\n", id);
    }
    r.check(same_text,
            "doldata: a text bank written in another layout (reverse order, shared runs kept shared) reads the same "
            "4,791 messages");

    // Applied on top of the installed tables without a new read, so monster 1's growth class from
    // the copy has to survive it.
    apply_member("monster.0", "base_atk", 2000);
    r.check(base_atk() == 2000 && growth_class_1() >= 7,
            "doldata: order: a data mod's member wins over the disc, the disc's other changes stay");
    apply_member("mission.0.0", "deploy_max", 9);
    r.check(first_mission(0).deploy_max == 9, "doldata: a data mod can change a mission ([mission.0.0] deploy_max)");
    textbank_set_text(kModMessage, "MOD NAME", nullptr, 0);
    char text[64];
    textbank_to_text(kModMessage, text, sizeof text, nullptr);
    r.check(std::strcmp(text, "MOD NAME") == 0, "doldata: order: a text mod wins over the disc's text");
    // The decoder still holds the changed copy, so installing again removes the mods and brings
    // back 1234 and 7, not the values of base.
    install();
    r.check(base_atk() == 1234 && first_mission(0).deploy_max == 7,
            "doldata: order: a reset goes back to the disc's values");
    doldata_read_all(base.data(), base.size());
    install();
    r.check(base_atk() == was.atk && first_mission(0).deploy_max == was.deploy_max &&
                game_debug_duels[0].variant == was.duel_variant,
            "doldata: with the disc's own main.dol again its values are back");
}

// Many tables are damaged in one copy, so a single read shows that each is judged alone: the bad
// ones are refused while the experience and stage tables still load.
void damaged_copy(SelftestReporter& r, const std::vector<uint8_t>& base) {
    std::vector<uint8_t> copy = base;
    put16(copy, kMonstersAt + 16, 1234);
    // Monster 5 starts at byte 290. Its class of 15 is what the reason must name.
    set_low_nibble(copy, kMonstersAt + 5 * kConsoleMonsterBytes, 15);
    // A valid change, not a damage: the experience table must still be read.
    put16(copy, kExpAt + 2, 77);
    // Gives message 100 the start 179365, where the last valid one is 179359.
    put32(copy, kTextIndexAt + 4 * 100, kTextRegionCodes + 5);
    // One more than the 22 missions of the first story.
    put8(copy, kMissionCountsAt, 23);
    // Inverting the byte changes it whatever it was, so the start of the TPL can no longer match.
    if (uint8_t* font = copy_at(copy, kFontAddress, 1)) *font = static_cast<uint8_t>(~*font);
    put8(copy, kArenasAt + 560, 9);
    put8(copy, kStartUnitsAt + 3, 200);
    put32(copy, kSkillNamesAt, 0x80001000);
    // Not followed by install(), so the damaged tables are not loaded into the game; only the
    // statuses and the verdict are examined.
    doldata_read_all(copy.data(), copy.size());
    r.check(refused_with(kDolMonster, "monster 5"),
            "doldata: a monster table with a growth class of 15 is refused, with the reason");
    r.check(refused_with(kDolText, "message 100"),
            "doldata: a text bank with a message start past the region is refused");
    r.check(!table_read(kDolMission), "doldata: missions with a changed mission count are refused");
    r.check(!table_read(kDolFont), "doldata: a font that is not a TPL is refused");
    r.check(!table_read(kDolArena), "doldata: an arena with fog type 9 is refused");
    r.check(!table_read(kDolStartUnit), "doldata: a start unit with monster 200 is refused");
    r.check(refused_with(kDolSkillNames, "skill card 0"), "doldata: a skill card name outside main.dol is refused");
    r.check(table_read(kDolExp) && table_read(kDolStage), "doldata: the undamaged tables are still read");
    char verdict[1200];
    // Returns 0 when the disc is refused and 1 when it can be used, with the explanation written
    // to the buffer.
    const int usable = doldata_verdict_text(verdict, sizeof verdict);
    r.check(!usable && std::strstr(verdict, "\"Monsters\"") && std::strstr(verdict, "monster 5: growth class 15") &&
                std::strstr(verdict, "Text bank") && std::strstr(verdict, "Skill card names"),
            "doldata: the start check refuses the disc, naming the first table that fails (Monsters) with its reason "
            "and the others");
    std::printf("[selftest] doldata: the start check's message: %s\n", verdict);
    doldata_read_all(base.data(), base.size());
    r.check(doldata_verdict_text(verdict, sizeof verdict) == 1,
            "doldata: the start check accepts the disc's own main.dol");
}

// One text bank damage on a fresh copy: the text decoder must refuse it, its reason holding piece when given.
bool text_refused(const std::vector<uint8_t>& base, void (*damage)(std::vector<uint8_t>&), const char* piece) {
    // Each damage gets a copy of its own, so a refusal cannot come from an earlier one. The damage
    // is a plain function pointer, so the lambdas passed in cannot capture anything.
    std::vector<uint8_t> copy = base;
    damage(copy);
    // Takes the decoded table in the host's layout, so its size comes from doldata_host_size and
    // not from the console's byte count.
    std::vector<uint8_t> host(doldata_host_size(kDolText));
    char reason[kDolMessageBytes];
    const int ok = doldata_read_table(kDolText, copy.data(), copy.size(), host.data(), reason, sizeof reason);
    if (!ok) std::printf("[selftest]   doldata: text refused: %s\n", reason);
    return !ok && (piece == nullptr || std::strstr(reason, piece) != nullptr);
}

void damaged_text(SelftestReporter& r, const std::vector<uint8_t>& base) {
    r.check(text_refused(base,
                         [](std::vector<uint8_t>& c) {
                             // The position is looked up in the copy, because messages lie
                             // wherever the disc's index puts them. The quoted number 0x3FFF is
                             // 16383, far above the last id, 4790.
                             const uint32_t at = text_start(c, 200);
                             put_code(c, at, 0x4003);
                             put_code(c, at + 1, 0x3FFF);
                         },
                         "quotes"),
            "doldata: text: a quote of a message that does not exist is refused");
    r.check(text_refused(base,
                         [](std::vector<uint8_t>& c) {
                             // Message 201 now starts on the very last code, 179359, and 0x0041
                             // lacks the top bit that would end it there.
                             put32(c, kTextIndexAt + 4 * 201, kTextRegionCodes - 1);
                             put_code(c, kTextRegionCodes - 1, 0x0041);
                         },
                         nullptr),
            "doldata: text: a message that runs off the region is refused");
    r.check(text_refused(base,
                         [](std::vector<uint8_t>& c) {
                             // 0x80CA is the last-code bit plus 202, so message 202 names itself;
                             // followed without a check, that would never end.
                             const uint32_t at = text_start(c, 202);
                             put_code(c, at, 0x4002);
                             put_code(c, at + 1, 0x80CA);
                         },
                         nullptr),
            "doldata: text: a message that quotes itself is refused");
}

void short_files(SelftestReporter& r, const std::vector<uint8_t>& base) {
    const std::vector<uint8_t> empty(kEmptyDolBytes, 0);
    const int32_t read = doldata_read_all(empty.data(), empty.size());
    const int32_t summary = doldata_summary().read;
    char verdict[1200];
    doldata_verdict_text(verdict, sizeof verdict);
    r.check(read == 0 && summary == 0, "doldata: an empty DOL gives no table, and the start check refuses it");
    // The data is the whole base file and only the length says 80, so the decoders have to go by
    // the size they are given.
    r.check(doldata_read_all(base.data(), kCutOffBytes) == 0, "doldata: a cut-off DOL gives no table");
}

void random_damage(SelftestReporter& r, const std::vector<uint8_t>& base) {
    struct Region {
        uint32_t address, size;
    };
    static constexpr Region kRegions[] = {{kMonstersAt, kMonstersBytes},     {kArenasAt, kArenasBytes},
                                          {kMissionsAt, kMissionsBytes},     {kTextIndexAt, kTextIndexBytes},
                                          {kTextRegionAt, kTextRegionBytes}, {kStartUnitsAt, kStartUnitsBytes}};
    // The generator's state; its unsigned arithmetic wraps at 32 bits, which is well defined.
    uint32_t x = kRandomSeed;
    const auto next = [&x] { return x = x * 1103515245u + 12345u; };
    int32_t tables = 0;
    for (int32_t n = 0; n < kRandomCopies; ++n) {
        std::vector<uint8_t> copy = base;
        for (int32_t d = 0; d < kRandomDamages; ++d) {
            // The low bits of such a generator repeat after a short period, so higher ones are
            // used. The six regions are equally likely whatever their size, so the 510 bytes of
            // start units are hit as often as the long text region.
            const Region& region = kRegions[(next() >> 16) % std::size(kRegions)];
            // A shift of 8 leaves 24 bits, enough for the largest region of 358720 bytes; the 16
            // bits left by the other shift would reach only its first 65536.
            const uint32_t offset = (next() >> 8) % region.size;
            put8(copy, region.address + offset, static_cast<uint8_t>(next() >> 16));
        }
        // Adds up the tables that were still read. The experience table, for one, lies outside the
        // six regions and is not written to.
        tables += doldata_read_all(copy.data(), copy.size());
    }
    r.check(tables > 0, "doldata: 60 randomly damaged main.dols load without a crash (damaged tables are refused)");
}

}  // namespace

// base must be a file whose tables all read: the groups compare their copies with its values and
// return to it.
void selftest_doldata_copies(SelftestReporter& r, const std::vector<uint8_t>& base) {
    changed_copy(r, base);
    damaged_copy(r, base);
    damaged_text(r, base);
    short_files(r, base);
    random_damage(r, base);
    // The random group ends with a damaged copy in the decoder, so base is read and installed
    // again before the caller goes on.
    doldata_read_all(base.data(), base.size());
    install();
}
