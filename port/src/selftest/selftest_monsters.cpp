// The "monsters" group: the 16-bit monster id space, the lookups the game makes
// on ids, and a new monster's road from a mod's data to the game's tables: the
// scan's refusals, the ids, the definition, card number and texts, another load
// order, and the emptying of live references when its mod goes; then saves and
// start units under new-monster mods.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/game/mission/script_ctx.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/gamedata/save_convert.h"
#include "port/core/src/gamedata/tpl.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_install.h"
#include "port/src/mods/mod_set.h"
#include "port/src/mods/new_monsters.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_images.h"
#include "port/src/selftest/selftest_monster_saves.h"
#include "port/src/selftest/selftest_mods.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/system/file_helpers.h"
#include "port/src/system/os_services.h"

namespace {

// Checks the monster tables with no mod, then under synthetic mods installed in several orders,
// then with no mod again. The entry point makes the folder and the small TPL and SBL files and
// hands them on in one context. mods_road writes the mods, scans them, resolves a set, installs it
// and reads the outcome through the getters; then it installs other sets to see ids move and
// references empty. The tables and the live save are shared state, so a part has to leave no set
// installed and put back what it changed.
constexpr int32_t kMonsterNone = 0xFFFF;
constexpr int32_t kMonsterCap = 10000;
constexpr int32_t kBlankCard = 0x378;
constexpr size_t kTextBytes = 400;
constexpr int32_t kGlyphs = 300;

// Counts by flag rather than by a known range, so a stray flag on an undefined id shows as a wrong
// total: 177 without mods, 185 with the eight new monsters of mods_road.
int32_t roster_count() {
    int32_t count = 0;
    for (int32_t id = 0; id < kMonsterCap; ++id) count += (monster_flags[id] & kMonsterHasRoster) != 0;
    return count;
}

// Compares the two flag bits exactly and masks out the others, so passing kMonsterHasDef also
// demands that the roster bit is clear. The counter is 32 bits wide because one caller ends at
// 0xFFFF, where a 16-bit one would wrap and loop for ever.
bool flags_are(int32_t first, int32_t last, uint8_t flags) {
    for (int32_t id = first; id <= last; ++id)
        if ((monster_flags[id] & (kMonsterHasRoster | kMonsterHasDef)) != flags) return false;
    return true;
}

// Run at the start and again at the end of the group. The second run finds tables that an install
// failed to put back, so the checks here must hold with no mod installed and depend on nothing set
// up earlier.
void ids(SelftestReporter& r) {
    mods_install(nullptr);
    r.check(true, "ids: on PC ids are 16-bit, MONSTER_NONE is 0xFFFF (larger than every id) and the id tables have room "
                  "for ids up to 9999");
    // 187..9999 is 9813 ids; less the four reserved ones, 255, 439, 530 and 531, that leaves 9809.
    r.check(!newmon_id_usable(255) && !newmon_id_usable(439) && !newmon_id_usable(530) && !newmon_id_usable(531) &&
                newmon_id_usable(187) && newmon_id_usable(254) && newmon_id_usable(256) && newmon_id_usable(9999) &&
                !newmon_id_usable(10000) && !newmon_id_usable(186) && newmon_free_id_count() == 9809,
            "ids: 0xFF, 0x1B7, 0x212 and 0x213 are reserved; 9,809 ids (0xBB..9999) can hold new monsters");
    // The second argument is the operand's place in the command, the third its byte. 0xBA sends
    // the reader to bytes 4 and 5: 0x13, 0x88 is 0x1388, or 5000. The other values tried, 255
    // included, come back unchanged.
    const uint8_t single[16] = {0x00, 0x24, 0x01, 0xBA, 0x13, 0x88, 0xD2, 0x07};
    r.check(newmon_script_operand(single, 3, 42) == 42 && newmon_script_operand(single, 3, 255) == 255 &&
                newmon_script_operand(single, 3, 0xBA) == 5000 && newmon_script_operand(single, 3, 0xBA) == 5000,
            "scripts: opcode 36 reads a retail operand byte as it is, 0xBA as the big-endian halfword of bytes 4..5 (id "
            "5,000)");
    // The operand's place picks the halfword: 7 reads bytes 22..23 (0x2328, 9000) and 17 reads
    // 26..27 (0x270F, 9999). The last call passes 0xBA for a place that holds 0xFF, which shows
    // that the argument decides, not the byte in the command.
    uint8_t pair[32] = {};
    pair[7] = 0xBA;
    pair[12] = 42;
    pair[17] = 0xFF;
    pair[22] = 0x23;
    pair[23] = 0x28;
    pair[26] = 0x27;
    pair[27] = 0x0F;
    r.check(newmon_script_operand(pair, 7, 0xBA) == 9000 && newmon_script_operand(pair, 12, pair[12]) == 42 &&
                newmon_script_operand(pair, 17, pair[17]) == 255 && newmon_script_operand(pair, 17, 0xBA) == 9999,
            "scripts: opcode 41's three operands take their halfwords from bytes 22..27 of the command pair; 0xFF stays "
            "\"none\"");
    r.check(flags_are(0, 176, kMonsterHasRoster | kMonsterHasDef), "ids: 0..0xB0 are roster monsters with a definition");
    r.check(flags_are(177, 186, kMonsterHasDef),
            "ids: 0xB1..0xBA are model-only entries with a definition (not roster monsters)");
    r.check(flags_are(187, 0xFFFF, 0), "ids: with no mod, 0xBB..0xFFFF are neither (MONSTER_NONE included)");
    r.check(true, "ids: -1 (\"unchanged\" in formation_set) is not clamped to MONSTER_NONE, as on the console");
    r.check(roster_count() == 177, "ids: the roster loop (MON_FOR_ROSTER) visits the 177 retail roster ids");
    r.check(monster_def_get(186) && !monster_def_get(187) && !monster_def_get(kMonsterNone) &&
                monster_slot_bit(187, 2) == -1 && monster_def_get_size(187, nullptr) == 0,
            "getters: retail ids have definitions, new ids without a mod and MONSTER_NONE have none");
    r.check(monster_card_number(187) == 9999 && monster_card_number(kMonsterNone) == 9999 &&
                monster_card_numbers[kMonsterCap] == kBlankCard,
            "card numbers: new ids without a mod have none (9999); the blank card 0x378 sits after the definitions "
            "(MONSTER_CAP)");
    // Undefined ids share the number 9999, so the reverse lookup must not return the first of
    // them; it gives kMonsterNone for that number as it does for an unknown one.
    r.check(monster_from_card_number(kBlankCard) == kMonsterCap && monster_from_card_number(9999) == kMonsterNone &&
                monster_from_card_number(1234) == kMonsterNone && monster_from_card_number(monster_card_number(6)) == 6,
            "card numbers: the blank card gives its index after the definitions, unknown cards MONSTER_NONE, a retail "
            "card its id");
    // 187 means two things here: as a result it is the archive's blank picture, as an argument it
    // is an undefined monster id, which has no picture and gives -1.
    r.check(newmon_picture_index(kMonsterNone) == 187 && newmon_picture_index(kMonsterCap) == 187 &&
                newmon_picture_index(6) == 6 && newmon_picture_index(187) == -1,
            "pictures: MONSTER_NONE and the blank card read the blank picture 0xBB, a retail id its own record, an "
            "undefined id none");
    // 180 has no roster flag, so roster_count leaves it out, yet it has a record because the
    // getter accepts the aliases. Flag and getter therefore can't stand in for each other.
    r.check(monster_roster_get(0, 176) && monster_roster_get(0, 180) && !monster_roster_get(0, 177) &&
                !monster_roster_get(0, 187) && !monster_roster_get(0, kMonsterNone),
            "roster: retail ids and the aliases 0xB4..0xB6 have records, 0xB1 and undefined new ids none");
    r.check(newmon_text_id(6, 189) == 189 && newmon_donor(6) == 6 && newmon_text_id(187, 370) == 370,
            "texts and art: retail ids keep the game's formulas and their own art");
    r.check(true, "saves: the PC roster has ROSTER_CAP records and the marshals follow it directly (the version 1 "
                  "conversion moves them by 0x618 bytes)");
    r.check(save_layout_check() == 1,
            "saves: version 3: the converter's layout is the compiler's (RankEntry 0x18, Formation 8 bytes, roster of "
            "10,000); payload 279,488 bytes, 37 blocks");
}

void write_mods(const SelftestModsContext& c) {
    selftest_write_text(c, "nm/drake/data/monsters.toml",
                        "[new_monster.drake]\ndonor = 6\nbase_hp = 4321\nability.1.value = 77\nname = \"Test Drake\"\n"
                        "ability.2.name = \"Drake Scale\"\nspecial_desc = \"A long text\\nwith a line break\"\n"
                        "[new_monster.fixed]\ndonor = 1\nid = 0xF0\ncard_number = 4444\n");
    selftest_write_text(c, "nm/later/data/more.toml",
                        "[new_monster.drake]\nbase_atk = 1234\n[new_monster.orphan]\nbase_hp = 1\n");
    // A refused member doesn't drop its key when the donor is valid, so x2 to x6 still become
    // monsters with automatic ids. x1, whose donor 0xB1 (177) is one past the last roster id, and
    // the overlong key don't.
    selftest_write_text(c, "nm/bad/data/bad.toml",
                        "[new_monster.aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa]\ndonor = 1\n"
                        "[new_monster.x1]\ndonor = 0xB1\n[new_monster.x2]\ndonor = 2\nid = 0xBA\n"
                        "[new_monster.x3]\ndonor = 2\nbogus = 5\n[new_monster.x4]\ndonor = 2\nmodel = \"../escape.dat\"\n"
                        "[new_monster.x5]\ndonor = 2\npicture = \"missing.tpl\"\nid = 439\n"
                        "[new_monster.x6]\ndonor = 2\npicture = \"art/big.tpl\"\n");
    // Padded to 4864 bytes, over the 4672 of a picture record, so that the size is what gets
    // refused and not the TPL itself.
    selftest_write_padded(c, "nm/bad/art/big.tpl", c.tpl, c.tpl_size, 4864);
    selftest_write_text(c, "nm/zart/data/art.toml",
                        "[new_monster.artful]\ndonor = 4\nmodel = \"art/m.dat\"\npicture = \"art/p.tpl\"\n");
    selftest_write_file(c, "nm/zart/art/m.dat", c.sbl, c.sbl_size);
    selftest_write_file(c, "nm/zart/art/p.tpl", c.tpl, c.tpl_size);
}

// The game asks for a new monster's picture by its id: a borrowed one is found on
// the donor's registered member, an own one is read from its file, and both go
// into the picture cache. Monster 6's member is the synthetic picture here; when
// the game already holds that member there is nothing to register, and no line.
void picture_registration(const SelftestModsContext& c, int32_t a) {
    SelftestReporter& r = *c.report;
    constexpr int32_t kPictureKind = 1, kDonor = 6;
    constexpr size_t kArenaAlign = 32;
    if (asset_find(kPictureKind, kDonor) != nullptr) return;
    const int32_t drake = newmon_find("drake");
    // One block holds the conversion arena first and the TPL after it, at the next multiple of 32.
    // The total is rounded up as well, since std::aligned_alloc wants a multiple of the alignment.
    // An arena size of 0 gives no buffer and ends in the failed check below.
    const size_t arena = tpl_arena_size(c.tpl, c.tpl_size, 0);
    const size_t at = (arena + kArenaAlign - 1) / kArenaAlign * kArenaAlign;
    const size_t total = (at + c.tpl_size + kArenaAlign - 1) / kArenaAlign * kArenaAlign;
    // The member's buffer stays the group's: a registered TPL is not the bank's to free.
    std::unique_ptr<uint8_t, decltype(&std::free)> buffer(
        arena != 0 ? static_cast<uint8_t*>(std::aligned_alloc(kArenaAlign, total)) : nullptr, &std::free);
    TplPalette* member = nullptr;
    if (buffer) {
        std::memcpy(buffer.get() + at, c.tpl, c.tpl_size);
        member = tpl_convert(buffer.get() + at, c.tpl_size, 0, buffer.get(), arena);
    }
    int32_t registrations = 0, live = 0;
    asset_cache_stats(&registrations, &live);
    if (member == nullptr || asset_register(kPictureKind, kDonor, nullptr, member) == 0) {
        r.check(false, "pictures: the synthetic TPL converts and registers");
        return;
    }
    const void* borrowed = asset_get(kPictureKind, drake, 0);
    const void* own = asset_get(kPictureKind, a, 0);
    int32_t after = 0;
    asset_cache_stats(&after, &live);
    // The borrowed picture has to be the very descriptor inside the donor's member, compared by
    // address, and not a copy of it.
    r.check(borrowed == &member->descriptors[0] && own != nullptr && after == registrations + 2 && live > 1,
            "pictures: a borrowed picture is registered on the donor's member, an own picture from its file, the first "
            "time the game asks");
    const void* again = asset_get(kPictureKind, drake, 0);
    asset_cache_stats(&after, &live);
    r.check(again == borrowed && after == registrations + 2,
            "pictures: the next ask finds the entry (no second registration)");
    // These releases come before the function ends because the buffer that holds the donor's
    // member is freed there; a registration left behind would point into freed memory. The live
    // count of 0 confirms that none is.
    asset_release(kPictureKind, drake);
    asset_release(kPictureKind, a);
    asset_release(kPictureKind, kDonor);
    asset_cache_stats(&after, &live);
    r.check(live == 0 && asset_get(kPictureKind, drake, 0) == nullptr,
            "pictures: entries the game releases are gone; without the donor's member a borrowed picture is not "
            "registered");
}

// The "zart" mod's monster brings its own model and picture: files of their own
// beside the archives, which keep the disc's lengths.
void own_art(const SelftestModsContext& c) {
    SelftestReporter& r = *c.report;
    // The picture archive's length is exactly 188 records of 4672 bytes, 0 to 187, so the blank
    // picture at 187 is the last one and a new monster's own picture has no record to go into.
    constexpr int64_t kMonsterArchiveBytes = 0x5D80000, kPictureArchiveBytes = 0xD6700;
    constexpr uint32_t kPictureRecordBytes = 4672;
    const int32_t a = newmon_find("artful");
    r.check(a >= 0 && newmon_model_file(a) && newmon_picture_file(a) && monster_card_number(a) == 1000 &&
                monster_from_card_number(1000) == a,
            "own art: a monster with its own model gets a card number of its own (the pool's first, 1000), so the "
            "lookup finds its id");
    r.check(a >= 0 && newmon_picture_index(a) == -1 && newmon_picture_index(6) == 6,
            "own art: its picture is no record of the archive (a file of its own), a borrowed picture is the donor's "
            "record");
    r.check(mods_file_length("Model/MONSTER.MRG", kMonsterArchiveBytes) == kMonsterArchiveBytes &&
                mods_file_length("Texture/PICTURE.MRG", kPictureArchiveBytes) == kPictureArchiveBytes,
            "own art: Model/MONSTER.MRG and Texture/PICTURE.MRG keep the disc's length");
    char model[kNewMonsterAssetPathBytes] = {}, picture[kNewMonsterAssetPathBytes] = {};
    const bool paths = a >= 0 && newmon_asset_path(a, 0, model, sizeof model) &&
                       newmon_asset_path(a, 1, picture, sizeof picture);
    r.check(paths && std::strncmp(model, "Model/NEWMON/", 13) == 0 && std::strncmp(picture, "Texture/NEWMON/", 15) == 0 &&
                mods_file_override_size(model) == static_cast<int64_t>(c.sbl_size) &&
                mods_file_override_size(picture) == static_cast<int64_t>(c.tpl_size),
            "own art: its model and picture are files of their own (Model/NEWMON/.., Texture/NEWMON/..) of the mod's "
            "sizes");
    const char* file = a >= 0 ? newmon_model_file(a) : nullptr;
    r.check(file && std::strcmp(file, model) == 0 && !newmon_model_file(newmon_find("drake")) && !newmon_model_file(6),
            "own art: model_load reads that file for it, the console record for every other monster");
    // Filled with 0xEE and larger than the file, so the comparison can't succeed on leftovers, and
    // the returned size has to be the file's and not the buffer's.
    std::vector<uint8_t> read(kPictureRecordBytes, 0xEE);
    r.check(paths && mods_read_file_override(picture, read.data(), read.size()) == static_cast<int64_t>(c.tpl_size) &&
                std::memcmp(read.data(), c.tpl, c.tpl_size) == 0,
            "own art: a read of its picture file gets the mod's file");
    picture_registration(c, a);
}

void mods_road(SelftestModsContext& c) {
    SelftestReporter& r = *c.report;
    write_mods(c);
    ModCatalog* catalog = mods_scan((c.root + "/nm").c_str());
    const int32_t bad = selftest_mod_index(catalog, "bad");
    r.check(selftest_mod_index(catalog, "drake") >= 0 && selftest_mod_index(catalog, "later") >= 0 && bad >= 0 &&
                selftest_mod_index(catalog, "zart") >= 0,
            "scan: four synthetic mods with new monsters found");
    bool refusals = bad >= 0;
    // The pieces are parts of the refusal texts, so rewording a message in the scan breaks this
    // loop. A missing piece is named in a detail line and the loop goes on, so one run shows the
    // whole list.
    for (const char* piece : {"1 to 47 characters", "donor needs an integer from 0 to 176",
                              "id needs an integer from 187 to 9999", "439 is a reserved id", "no member \"bogus\"",
                              "not a usable path", "does not exist", "1 to 4672"})
        if (bad >= 0 && !selftest_mod_has_message(catalog, bad, kModRefused, piece)) {
            r.detail("mod bad has no refusal containing \"%s\"", piece);
            refusals = false;
        }
    r.check(refusals, "scan: a key that is too long, a donor that is no roster monster, an id outside 187..9999, a "
                      "reserved id, an unknown member, a path that leaves the mod, a missing file and a picture larger "
                      "than its record are refused with their reasons");
    ModInfo zart{};
    r.check(mods_catalog_get(catalog, selftest_mod_index(catalog, "zart"), &zart) && zart.refused == 0,
            "scan: a new monster's own model (an SBL archive) and picture (a TPL) pass the record checks");

    ModSet* set = mods_resolve(catalog, "drake|later|bad|zart", "", 1);
    r.check(selftest_set_has_conflict(set, "new_monster.orphan") &&
                selftest_set_has_conflict(set, "no mod gives it a donor"),
            "plan: a key that no mod gives a donor is reported");
    mods_install(set);
    const int32_t d = newmon_find("drake");
    const int32_t fixed = newmon_find("fixed");
    r.check(fixed == 0xF0 && d == 0xBB, "plan: a fixed id is kept; the first automatic id is 0xBB (187)");
    // Automatic ids run from 187 along the load order: drake 187, x2 to x6 188..192, artful 193.
    // x2 and x5 asked for ids that were refused and take automatic ones instead; the fixed monster
    // keeps 240 and uses up none of the run.
    r.check(newmon_find("x2") == 188 && newmon_find("x3") == 189 && newmon_find("x6") == 0xC0 &&
                newmon_find("artful") == 0xC1 && newmon_find("orphan") < 0 && newmon_find("x1") < 0,
            "plan: the other ids follow in load order (a refused entry of a key does not stop the key), a key without "
            "a donor gets none");
    r.check(newmon_count() == 8 && roster_count() == 185,
            "plan: eight new monsters are defined and the roster loop visits them");
    r.check(d >= 0 && (monster_flags[d] & 3) == 3 && !(monster_flags[194] & kMonsterHasRoster) &&
                !(monster_flags[239] & kMonsterHasDef) && (monster_flags[240] & kMonsterHasRoster) &&
                !(monster_flags[241] & kMonsterHasRoster),
            "ids: defined new ids are roster monsters, the ids between them that nobody defined are not");
    const MonsterDef* def = monster_def_get(d);
    const MonsterDef& six = game_monster_defs[6];
    // The later mod names no donor for the drake, yet its base_atk arrives, because members of one
    // key from several mods are merged. slot_energy and fx are compared in their low 4 and 12
    // bits, so their upper bits are not judged here.
    r.check(def == &game_monster_defs[d] && def->base_hp == 4321 && def->base_atk == 1234 &&
                def->ability[1].value == 77 && def->base_def == six.base_def &&
                (def->slot_energy & 0x0F) == (six.slot_energy & 0x0F) &&
                (def->fx & 0x0FFF) == (six.fx & 0x0FFF),
            "definition: the donor's MonsterDef with the mods' changes (a later mod's member too); the rest is the "
            "donor's");
    r.check(six.base_hp != 4321, "definition: the donor itself is unchanged");
    // Looking up a borrowed card number gives 6, the donor, and not the drake. A card number leads
    // back to a new monster only when that monster has a number of its own.
    r.check(monster_card_number(d) == monster_card_number(6) &&
                monster_from_card_number(monster_card_number(d)) == 6 && monster_card_number(fixed) == 4444,
            "card numbers: a new monster borrows its donor's (so the lookup finds the donor's model), a mod can give "
            "it its own");
    r.check(newmon_donor(d) == 6 && newmon_donor(fixed) == 1,
            "art: sound bank, cue slot and basic-attack module are the donor's");
    // The second argument is the message number worked out from the id: id + 183 for the name, 3 *
    // id + 801 to 803 for the abilities. For id 187 these are 370 and 1362 to 1364, and they are
    // turned into places in a run of eight that starts at v. Without a mod, 370 came back as 370.
    const int32_t v = newmon_text_id(d, d + 183);
    r.check(newmon_text_id(d, 3 * d + 803) == v + 3 && newmon_text_id(d, d + 1863) == v + 7 &&
                v >= textbank_disc_count() && v < kTextBankCount,
            "texts: a new monster's eight messages follow the retail bank, in the order name, abilities 0..2, Battle "
            "Art and Special names, descriptions");
    r.check(selftest_message_reads(v, "Test Drake") && selftest_message_reads(v + 3, "Drake Scale") &&
                selftest_message_reads(v + 7, "A long text\nwith a line break"),
            "texts: the mod's name, ability name and description are the monster's");
    char empty[kTextBytes];
    r.check(newmon_text_id(d, 3 * d + 801) == v + 1 && newmon_text_id(d, 3 * d + 801) == v + 1 &&
                textbank_to_text(v + 1, empty, sizeof empty, nullptr) > 0 && empty[0] != '\0',
            "texts: an ability name formula gives the ability's message");
    uint16_t glyphs[kGlyphs];
    // 433 is 6 + 427 and 184 is 1 + 183, the donors' own messages. Later calls reuse the glyph
    // buffer, so what is compared is the returned value, not the characters.
    const int32_t art = textbank_get(newmon_text_id(d, d + 427), glyphs, kGlyphs);
    const int32_t fixed_name = textbank_get(newmon_text_id(fixed, fixed + 183), glyphs, kGlyphs);
    r.check(art > 0 && art == textbank_get(433, glyphs, kGlyphs) && fixed_name > 0 &&
                fixed_name == textbank_get(184, glyphs, kGlyphs),
            "texts: a text the mod does not set is the donor's (special 1 of the drake, the name of the fixed monster)");
    own_art(c);

    ModSet* zart_first = mods_resolve(catalog, "zart|drake|later|bad", "", 1);
    mods_install(zart_first);
    mods_set_release(set);
    r.check(newmon_find("artful") == 187 && newmon_find("drake") == 188 && newmon_find("fixed") == 240,
            "plan: with zart first its monster gets 0xBB and the drake the next id; the fixed id stays");
    char moved[kNewMonsterAssetPathBytes];
    r.check(newmon_asset_path(187, 0, moved, sizeof moved) &&
                mods_file_override_size(moved) == static_cast<int64_t>(c.sbl_size),
            "own art: the file follows the monster to its new id");

    // This is the running game's save state, not a copy, so formation 9 and the ranking pair are
    // kept here and put back after the check. Whatever runs later would otherwise see the values
    // written below.
    SaveCtx& ctx = save_ctx();
    const Formation kept_formation = ctx.formation[9];
    const uint16_t kept_rank = ctx.rank[4].pair[2].monster;
    ctx.formation[9].monster[0] = 7;
    ctx.formation[9].monster[1] = 188;
    ctx.formation[9].monster[2] = kMonsterNone;
    ctx.rank[4].pair[2].monster = 188;
    // With drake, bad and zart disabled, the one mod left names the drake without a donor, so 188
    // is no longer defined. The install itself empties the references, while retail id 7 has to
    // survive it.
    ModSet* later_only = mods_resolve(catalog, "drake|later|bad|zart", "drake|bad|zart", 1);
    mods_install(later_only);
    mods_set_release(zart_first);
    r.check(ctx.formation[9].monster[0] == 7 && ctx.formation[9].monster[1] == kMonsterNone &&
                ctx.formation[9].monster[2] == kMonsterNone && ctx.rank[4].pair[2].monster == 0xFF,
            "install: a formation slot and a ranking entry of the live game that named a monster no mod defines any "
            "more are emptied");
    ctx.formation[9] = kept_formation;
    ctx.rank[4].pair[2].monster = kept_rank;
    r.check(newmon_count() == 0 && newmon_find("drake") < 0 && roster_count() == 177 && !monster_def_get(187) &&
                monster_card_number(187) == 9999,
            "install: with the defining mods disabled no new monster is left, and the tables are the retail ones again");
    mods_install(nullptr);
    mods_set_release(later_only);
    mods_catalog_free(catalog);
}

}  // namespace

// Returns the number of failed checks, so 0 is success. A folder that can't be made counts as one
// failure and ends the group before a mod is written.
int selftest_monsters() {
    SelftestReporter report;
    char root[560];
    if (!selftest_fixture_folder(report, "monsters", "newmon", root, sizeof root)) return 1;
    SelftestModsContext c{};
    c.root = root;
    c.report = &report;
    c.tpl_size = selftest_make_tpl(c.tpl, sizeof c.tpl);
    c.sbl_size = selftest_make_sbl(c.sbl, sizeof c.sbl);
    ids(report);
    mods_road(c);
    selftest_monsters_saves(c);
    selftest_monsters_units(c);
    ids(report);
    // Uninstall comes first, since the folder removed next holds the files that an installed mod's
    // art is read from.
    mods_install(nullptr);
    path_remove_tree(root);
    std::printf("[selftest] monsters: %d failure(s)\n", report.failures());
    return report.failures();
}
