// The "monsters" group's saves and start units: a save made under new-monster mods
// and loaded under other sets (records, formation slots and rankings follow their
// keys), save files of earlier builds and other caps converted, and start units
// that name new monster ids.
#include "port/src/selftest/selftest_monster_saves.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/base/align.h"
#include "platform/base/byte_order.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/gamedata/save_convert.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_install.h"
#include "port/src/mods/mod_set.h"
#include "port/src/mods/new_monsters.h"
#include "port/src/selftest/selftest_card_work.h"
#include "port/src/selftest/selftest_mods.h"

namespace {

using platform::load_le16;
using platform::load_le32;
using platform::store_le16;
using platform::store_le32;

// Builds save payloads by hand, puts them through the file converter and through the game's own
// write and load, and compares the fields by offset. The save test fills one work buffer under an
// installed mod set, writes it, installs another set and loads the same buffer, so each stage
// starts from the image the last one left. The converter test writes a known pattern in versions
// 1, 2 and 3 and looks for it in the result. A set is replaced or uninstalled before it is
// released, and its catalog is freed last.
constexpr uint16_t kMonsterNone = 0xFFFF;
// A ranking pair keeps 0x00FF as its empty value even in the 16-bit layout, while an empty
// formation slot becomes 0xFFFF. An emptied ranking entry compared with kMonsterNone would fail.
constexpr uint16_t kRankNone = 0x00FF;
// In versions 1 and 2 this run ends where the roster starts, at 608; in version 3 the wider
// ranking entries (5 of 24 bytes) push the roster to 648.
constexpr size_t kSameBytes = 528;  // the skill card stock and what follows it, up to the roster
constexpr size_t kMarshalBytes = 240;
constexpr int32_t kRankCount = 5;
constexpr int32_t kFormationCount = 10;
constexpr size_t kCardBlock = 8192;
constexpr size_t kSector = 512;
constexpr size_t kPatternBuffer = 32 * 1024;
constexpr size_t kErrorBytes = 200;
constexpr char kComment[] = "Talvor! QZ test comment";
constexpr size_t kIconByteAt = 64;

// Takes the layout as an argument because the roster's start depends on the version. The helpers
// below use offsetof on SaveCtx instead, so they fit only a payload in this build's layout.
size_t roster_at(const SaveLayout& l, int32_t id) { return l.roster + sizeof(RosterEntry) * static_cast<size_t>(id); }
size_t hp_at(int32_t id) { return offsetof(SaveCtx, roster) + sizeof(RosterEntry) * id + offsetof(RosterEntry, hp); }
size_t exp_at(int32_t id) { return offsetof(SaveCtx, roster) + sizeof(RosterEntry) * id + offsetof(RosterEntry, exp); }
size_t formation_monster_at(int32_t f, int32_t m) {
    return offsetof(SaveCtx, formation) + sizeof(Formation) * f + offsetof(Formation, monster) + 2 * m;
}
size_t rank_monster_at(int32_t r, int32_t pair) {
    return offsetof(SaveCtx, rank) + sizeof(RankEntry) * r + sizeof(RankEntry::Pair) * pair +
           offsetof(RankEntry::Pair, monster);
}

// A payload of a version and cap whose every moved field says where it came from.
void save_pattern(uint8_t* out, const SaveLayout& l) {
    // Versions 1 and 2 hold ids as single bytes, version 3 as halfwords. Both branches must write
    // the same logical values, because one checker, save_pattern_holds, judges the result of
    // either; a value changed here has to change there too.
    const bool narrow = l.version < 3;
    for (int32_t j = 0; j < kRankCount; ++j) {
        uint8_t* e = out + l.rank_entry * static_cast<size_t>(j);
        if (narrow) {
            const uint8_t bytes[8] = {0x0A, uint8_t(3 * j), 0x0B, uint8_t(3 * j + 1), 0x0C, 0xFF, uint8_t(0x14 + j),
                                      uint8_t(j)};
            std::memcpy(e, bytes, sizeof bytes);
            store_le32(e + 8, uint32_t(1000 * (j + 1)));
        } else {
            const uint16_t halves[6] = {10, uint16_t(3 * j), 11, uint16_t(3 * j + 1), 12, kRankNone};
            for (int k = 0; k < 6; ++k) store_le16(e + 2 * k, halves[k]);
            e[12] = uint8_t(20 + j);
            e[13] = uint8_t(j);
            store_le32(e + 16, uint32_t(1000 * (j + 1)));
        }
    }
    for (size_t k = 0; k < kSameBytes; ++k) out[l.skill + k] = uint8_t(5 * k + 1);
    for (int32_t j = 0; j < l.cap; ++j) {
        uint8_t* record = out + roster_at(l, j);
        store_le16(record + offsetof(RosterEntry, hp), uint16_t(j < kRosterMonsterCount ? j + 100 : 0));
        store_le16(record + offsetof(RosterEntry, exp), uint16_t(j + 1000));
    }
    for (size_t k = 0; k < kMarshalBytes; ++k) out[l.marshals + k] = uint8_t(7 + 3 * k);
    for (int32_t j = 0; j < kFormationCount; ++j) {
        uint8_t* f = out + l.formations + l.formation * static_cast<size_t>(j);
        if (narrow) {
            // The empty slot is 0xBB in version 1 but 0xFF in version 2, where 0xBB (187) is the
            // first id a new monster can have. Both must come out as 0xFFFF.
            const uint8_t bytes[4] = {uint8_t(j), uint8_t(j), uint8_t(20 + j), uint8_t(l.version == 1 ? 0xBB : 0xFF)};
            std::memcpy(f, bytes, sizeof bytes);
        } else {
            const uint16_t halves[4] = {uint16_t(j), uint16_t(j), uint16_t(20 + j), kMonsterNone};
            for (int k = 0; k < 4; ++k) store_le16(f + 2 * k, halves[k]);
        }
    }
}

// Whether a version 3 payload shows exactly what converting the pattern must give.
bool save_pattern_holds(const uint8_t* d) {
    // Compares rankings, the unchanged run, marshals and formations, and leaves the roster to the
    // callers, which look at exp and hp themselves. It stops at the first difference and doesn't
    // say where that was.
    const SaveLayout l = save_layout(kSaveVersion, kSaveCap);
    for (int32_t j = 0; j < kRankCount; ++j) {
        const uint8_t* e = d + l.rank_entry * static_cast<size_t>(j);
        const uint16_t halves[6] = {10, uint16_t(3 * j), 11, uint16_t(3 * j + 1), 12, kRankNone};
        for (int k = 0; k < 6; ++k)
            if (load_le16(e + 2 * k) != halves[k]) return false;
        if (e[12] != 20 + j || e[13] != j || load_le32(e + 16) != uint32_t(1000 * (j + 1))) return false;
    }
    for (size_t k = 0; k < kSameBytes; ++k)
        if (d[l.skill + k] != uint8_t(5 * k + 1)) return false;
    for (size_t k = 0; k < kMarshalBytes; ++k)
        if (d[l.marshals + k] != uint8_t(7 + 3 * k)) return false;
    for (int32_t j = 0; j < kFormationCount; ++j) {
        const uint8_t* f = d + l.formations + l.formation * static_cast<size_t>(j);
        const uint16_t halves[4] = {uint16_t(j), uint16_t(j), uint16_t(20 + j), kMonsterNone};
        for (int k = 0; k < 4; ++k)
            if (load_le16(f + 2 * k) != halves[k]) return false;
    }
    return true;
}

// A save file as the card holds it: comment and icon, the header block with the
// checksum, version and missions tag, then the payload, in whole card blocks.
std::vector<uint8_t> save_image(const uint8_t* payload, size_t length, uint16_t version) {
    // The payload is rounded up to sectors first, then the header is added and the sum rounded up
    // to card blocks. For version 2, 6560 becomes 6656, plus 17408 header bytes is 24064, which
    // rounds up to 24576, or three blocks.
    const size_t blocks = platform::align_up(platform::align_up(length, kSector) + kSaveHeaderBytes, kCardBlock);
    std::vector<uint8_t> image(blocks, 0);
    std::memcpy(image.data(), kComment, sizeof kComment - 1);
    image[kIconByteAt] = 90;
    store_le16(image.data() + kSaveChecksumAt, save_checksum_data(payload, length));
    store_le16(image.data() + kSaveVersionAt, version);
    std::memcpy(image.data() + kSaveChecksumAt + 4, "QZMK", 4);
    std::memcpy(image.data() + kSaveHeaderBytes, payload, length);
    return image;
}

// Owns the buffer the converter hands back and frees it with std::free. Use a fresh object for
// each conversion and don't copy one: convert overwrites the pointer without freeing what it held,
// and a copy would free the same buffer twice.
struct Converted {
    int result = 0;
    uint8_t* image = nullptr;
    size_t size = 0;
    int32_t version = -1;
    char error[kErrorBytes] = {};
    ~Converted() { std::free(image); }
};

// The size is separate from the vector so that a test can offer just the front of a file. The
// result is 1 for a converted file, 0 for one already in this build's form and -1 for a refusal.
void convert(const std::vector<uint8_t>& image, size_t size, Converted* out) {
    out->result = save_convert_file(image.data(), size, &out->image, &out->size, &out->version, out->error,
                                    sizeof out->error);
}

void save_files(SelftestReporter& r, ModCatalog* catalog) {
    const SaveLayout v1 = save_layout(1, 0);
    r.check(v1.data == 4448 && v1.roster == 608 && v1.marshals == 4148 && v1.formations == 4388,
            "save files: the version 1 layout is the console's head (roster 0x260, marshals 0x1034, formations 0x1124, "
            "0x1160 bytes)");
    // The roster of 255 has 78 records more than version 1, 1560 bytes, so the marshals move from
    // 4148 to 5708. The 68 keys belong to ids 187..254.
    const SaveLayout v2 = save_layout(2, 0);
    const SaveLayout wide = save_layout(3, 300);
    r.check(v2.data == 6560 && v2.formations == 5948 && v2.keys == 5988 && v2.roster == 608 && v2.marshals == 5708 &&
                v2.slot == 6536,
            "save files: the version 2 layout is the stage 3 build's (roster of 255, 68 keys at 0x1764, 0x19A0 bytes: "
            "three blocks)");

    std::vector<uint8_t> payload(kPatternBuffer, 0);
    save_pattern(payload.data(), v2);
    payload[v2.keys] = 17;
    const std::vector<uint8_t> old_image = save_image(payload.data(), v2.data, 2);
    Converted two;
    convert(old_image, old_image.size(), &two);
    // The version 3 payload of 279488 bytes rounds up to 279552; with the 17408 header bytes that
    // is 296960, which takes 37 blocks of 8192, or 0x4A000.
    r.check(old_image.size() == 0x6000 && two.result == 1 && two.version == 2 && two.size == 0x4A000,
            "save files: a version 2 file (3 blocks) becomes a version 3 file of 37 blocks");
    const bool have = two.result == 1 && two.image;
    r.check(have && load_le16(two.image + kSaveVersionAt) == kSaveVersion &&
                std::memcmp(two.image, old_image.data(), kSaveChecksumAt) == 0 &&
                std::memcmp(two.image + kSaveChecksumAt + 4, "QZMK", 4) == 0 &&
                std::memcmp(two.image + kSaveLayoutAt, "QZML", 4) == 0,
            "save files: comments, icon and the missions' record are kept; version 3 and the layout record are "
            "written");
    const uint8_t* converted = have ? two.image + kSaveHeaderBytes : nullptr;
    r.check(have && save_pattern_holds(converted) && converted[offsetof(SaveCtx, new_monster_key)] == 17 &&
                load_le16(converted + exp_at(254)) == 1254,
            "save files: version 2: roster, marshals, formations (0xFF -> MONSTER_NONE), rankings and keys in the "
            "version 3 layout");

    // The work header starts at the checksum field, not at the file's start, so the prefix is
    // copied from kSaveChecksumAt. The load below then tests the converter's checksum with the
    // code the game uses.
    SelftestCardWork work;
    if (have) {
        std::memcpy(work.header(), two.image + kSaveChecksumAt, kSavePrefixBytes);
        std::memcpy(work.data(), converted, kSaveDataBytes);
    }
    ModSet* one_only = mods_resolve(catalog, "one", "two", 1);
    mods_install(one_only);
    r.check(have && work.load() == 1, "save files: the converted file passes the game's checksum at a load");
    // A file that did not convert gives no image to hand back: the check then fails on the refusal.
    const std::vector<uint8_t> current = have ? std::vector<uint8_t>(two.image, two.image + two.size)
                                              : std::vector<uint8_t>();
    Converted again;
    convert(current, current.size(), &again);
    r.check(again.result == 0 && !again.image && again.version == 3,
            "save files: a file of this build is left as it is");

    std::fill(payload.begin(), payload.end(), 0);
    save_pattern(payload.data(), v1);
    std::vector<uint8_t> first_image = save_image(payload.data(), v1.data, 1);
    Converted one;
    convert(first_image, first_image.size(), &one);
    r.check(one.result == 1 && one.version == 1 && one.image && save_pattern_holds(one.image + kSaveHeaderBytes),
            "save files: a version 1 file becomes version 3 (0xBB -> MONSTER_NONE)");
    first_image[0x4700] ^= 1;
    Converted damaged;
    convert(first_image, first_image.size(), &damaged);
    r.check(damaged.result == -1 && !damaged.image && std::strstr(damaged.error, "checksum"),
            "save files: a file whose checksum fails is not converted (the game reports it)");

    std::vector<uint8_t> other_cap(wide.data, 0);
    save_pattern(other_cap.data(), wide);
    // This halfword held 22. An id of 290 doesn't fit a byte and lies below the file's cap of 300,
    // so it shows that ids survive at full width.
    store_le16(other_cap.data() + wide.formations + wide.formation * 2 + 4, 290);
    std::vector<uint8_t> cap_image = save_image(other_cap.data(), wide.data, 3);
    std::memcpy(cap_image.data() + kSaveLayoutAt, "QZML", 4);
    store_le16(cap_image.data() + kSaveLayoutAt + 4, 300);
    store_le16(cap_image.data() + kSaveLayoutAt + 6, 3);
    Converted rebuilt;
    convert(cap_image, cap_image.size(), &rebuilt);
    // The fixed offsets pin this build's layout: 17408 of header + 648 to the roster + 200000 of
    // roster + 240 of marshals + 16 for two formations + 4 is 218316. The other is 17408 + 648 +
    // 299 * 20 + 12, the exp of record 299. Work both out again if the cap or a record size
    // changes.
    r.check(rebuilt.result == 1 && rebuilt.image && load_le16(rebuilt.image + 218316) == 290 &&
                load_le16(rebuilt.image + 24048) == 1299,
            "save files: a version 3 file of another cap (300) is rebuilt at this cap, ids and records kept");

    std::fill(payload.begin(), payload.end(), 0);
    save_pattern(payload.data(), v1);
    const std::vector<uint8_t> unknown = save_image(payload.data(), v1.data, 7);
    Converted seven;
    convert(unknown, unknown.size(), &seven);
    r.check(seven.result == -1 && seven.version == 7, "save files: an unknown version is left as it is");
    Converted cut;
    convert(unknown, 256, &cut);
    r.check(cut.result == -1, "save files: a file shorter than its header is left as it is");
    mods_install(nullptr);
    mods_set_release(one_only);
}

}  // namespace

void selftest_monsters_saves(const SelftestModsContext& c) {
    SelftestReporter& r = *c.report;
    selftest_write_text(c, "sv/one/data/m.toml", "[new_monster.drake]\ndonor = 6\nbase_hp = 4321\n");
    selftest_write_text(c, "sv/two/data/m.toml", "[new_monster.first]\ndonor = 1\n");
    ModCatalog* catalog = mods_scan((c.root + "/sv").c_str());
    // The third argument switches mods off: with "two" disabled, the drake is the first new
    // monster and gets id 187.
    ModSet* drake_set = mods_resolve(catalog, "one|two", "two", 1);
    mods_install(drake_set);
    const int32_t d = newmon_find("drake");
    {
        SelftestCardWork work;
        uint8_t* p = work.data();
        const uint16_t drake = static_cast<uint16_t>(d);
        if (d >= 0) {
            store_le16(p + hp_at(d), 4321);
            store_le16(p + exp_at(d), 777);
        }
        store_le16(p + exp_at(5), 55);
        store_le16(p + formation_monster_at(2, 0), 5);
        store_le16(p + formation_monster_at(2, 1), drake);
        store_le16(p + formation_monster_at(2, 2), kMonsterNone);
        store_le16(p + rank_monster_at(0, 1), drake);
        store_le16(p + rank_monster_at(0, 2), kRankNone);
        // Filled with 0xAB so that the zeros checked after write prove that write cleared the tail
        // itself. With a buffer already at zero the check would show nothing.
        std::memset(p + kSaveCtxSlotOffset, 0xAB, kSaveDataBytes - kSaveCtxSlotOffset);
        work.write();
        r.check(d == 187 && p[offsetof(SaveCtx, new_monster_key)] != 0 && p[kSaveCtxSlotOffset] == 0 &&
                    p[kSaveDataBytes - 1] == 0,
                "save: the image holds the drake's key hash at its id and zeros past the payload (no host pointers of "
                "slot 0)");
        r.check(work.load() == 1 && load_le16(p + formation_monster_at(2, 1)) == drake &&
                    load_le16(p + exp_at(187)) == 777,
                "load: the same mods: the checksum passes and nothing moves");

        // Must run while the drake's set is still installed: write stores the key hashes by the
        // current ids, and the next load uses them to find where a record belongs.
        work.write();
        ModSet* turned = mods_resolve(catalog, "two|one", "", 1);
        mods_install(turned);
        mods_set_release(drake_set);
        r.check(newmon_find("first") == 187 && newmon_find("drake") == 188,
                "load: setup: a mod that loads first takes 0xBB");
        r.check(work.load() == 1 && load_le16(p + formation_monster_at(2, 0)) == 5 &&
                    load_le16(p + formation_monster_at(2, 1)) == 188 &&
                    load_le16(p + formation_monster_at(2, 2)) == kMonsterNone && load_le16(p + exp_at(188)) == 777 &&
                    load_le16(p + hp_at(188)) == 4321 && load_le16(p + rank_monster_at(0, 1)) == 188,
                "load: the drake's roster record, its formation slot and its ranking entry move to its new id");
        // "first" has donor 1 and sets no base_hp, so its new record starts with monster 1's
        // base_hp instead of the drake's 4321 that lay at 187 before.
        r.check(load_le16(p + hp_at(187)) == game_monster_defs[1].base_hp && load_le16(p + exp_at(5)) == 55,
                "load: the monster that was not in the save gets a new record (a new game's), retail records are "
                "untouched");

        work.write();
        mods_install(nullptr);
        mods_set_release(turned);
        // The keys saved for 187 and 188 now match no monster, so both records are cleared to 0.
        // References are emptied by kind: 0xFFFF in the formation, 0x00FF in the ranking.
        r.check(work.load() == 1 && load_le16(p + formation_monster_at(2, 0)) == 5 &&
                    load_le16(p + formation_monster_at(2, 1)) == kMonsterNone && load_le16(p + exp_at(188)) == 0 &&
                    load_le16(p + hp_at(187)) == 0 && load_le16(p + rank_monster_at(0, 1)) == kRankNone &&
                    load_le16(p + rank_monster_at(0, 2)) == kRankNone,
                "load: a save whose mods are gone loads with their monsters out of the roster, the formations and the "
                "ranking (empty entries stay 0xFF)");

        work.write();
        p[768] ^= 0x40;
        r.check(work.load() == 0, "load: a damaged payload still fails the checksum");
        // A new write takes the checksum over the payload as it now stands, flipped byte included,
        // so the steps after it start from an image that loads and change just one thing.
        work.write();
        work.set_version(4);
        r.check(work.load() == 1 && work.version() == 4,
                "load: an unknown version passes the checksum untouched, so the game shows its own wrong-version "
                "message");
        work.write();
        store_le16(work.header() + kSaveLayoutAt - kSaveChecksumAt + 4, 300);
        r.check(work.load() == 0,
                "load: a version 3 image of another cap that reached the game unconverted is refused");
    }
    save_files(r, catalog);

    SelftestCardWork old;
    const SaveLayout v1 = save_layout(1, 0);
    save_pattern(old.data(), v1);
    // The checksum has to cover the 4448 bytes of a version 1 payload, so the size is lowered for
    // that one call. It is put back before load, which converts to the full version 3 size in this
    // same buffer.
    old.work().data_size = v1.data;
    save_checksum(&old.work());
    old.work().data_size = kSaveDataBytes;
    old.set_version(1);
    ModSet* one_only = mods_resolve(catalog, "one", "two", 1);
    mods_install(one_only);
    r.check(old.load() == 1 && old.version() == kSaveVersion,
            "load: a version 1 save passes its own checksum (0x1160 bytes) and becomes version 3");
    bool experience = true;
    for (int32_t i = 0; i < kRosterMonsterCount; ++i)
        experience = experience && load_le16(old.data() + exp_at(i)) == i + 1000;
    r.check(experience && save_pattern_holds(old.data()),
            "load: version 1: roster, marshals, formations (0xBB -> MONSTER_NONE) and rankings in the version 3 "
            "layout");
    // A version 1 roster ends at id 176, so 187 has no saved record and takes the drake's base_hp
    // of 4321. No installed mod defines 192, so that record stays 0.
    r.check(load_le16(old.data() + hp_at(187)) == 4321 && load_le16(old.data() + hp_at(192)) == 0,
            "load: version 1: a new monster of the installed mods gets a new game's record");
    mods_install(nullptr);
    mods_set_release(one_only);
    mods_catalog_free(catalog);
}

void selftest_monsters_units(const SelftestModsContext& c) {
    SelftestReporter& r = *c.report;
    // The same mod defines 5000, and no mod here defines 6000. The scan takes both, since each is
    // a usable id; whether a monster stands behind it is settled later, under a set.
    selftest_write_text(c, "su/units/data/m.toml",
                        "[new_monster.su_mon]\ndonor = 6\nid = 5000\n[start_unit.0.1]\nmonster.0.id = 5000\n"
                        "[start_unit.0.2]\nmonster.0.id = 6000\n");
    selftest_write_text(c, "su/bad/data/m.toml",
                        "[start_unit.0.3]\nmonster.0.id = 439\n[start_unit.0.4]\nmonster.0.id = 0xBA\n");
    ModCatalog* catalog = mods_scan((c.root + "/su").c_str());
    const int32_t units = selftest_mod_index(catalog, "units");
    const int32_t bad = selftest_mod_index(catalog, "bad");
    r.check(units >= 0 && bad >= 0 && selftest_mod_has_message(catalog, bad, kModRefused, "439") &&
                selftest_mod_has_message(catalog, bad, kModRefused, "186") &&
                !selftest_mod_has_message(catalog, units, kModRefused, "5000"),
            "unit ids: a unit monster may be a new monster's id (5000, 6000 accepted at the scan); a reserved id (439) "
            "and a model-only id (186) are refused");
    mods_install(nullptr);
    const uint16_t unit2 = game_start_units[2].monster[0].id;
    ModSet* set = mods_resolve(catalog, "units|bad", "bad", 1);
    mods_install(set);
    // The entry start_unit.0.1 lands at index 1 and start_unit.0.2 at index 2. A unit that names
    // an undefined id keeps the monster it had, read above with no mod installed.
    r.check(game_start_units[2].monster[0].id == unit2 && newmon_find("su_mon") == 5000 &&
                game_start_units[1].monster[0].id == 5000,
            "unit ids: a start unit takes the installed new monster 5000; 6000, which no installed mod defines, is not "
            "applied");
    mods_install(nullptr);
    mods_set_release(set);
    r.check(game_start_units[1].monster[0].id != 5000, "unit ids: without the mod the start unit is the disc's again");
    mods_catalog_free(catalog);
}
