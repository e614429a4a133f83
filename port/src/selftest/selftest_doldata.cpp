// The doldata group: the SHA-1 routine on the published vectors, then the
// decoders of the 17 main.dol tables on the disc's own main.dol. Checks that
// compare with the retail disc's values run only on it and print a SKIP line
// elsewhere. The disc's tables are read and installed again at the end.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/byte_order.h"
#include "platform/base/sha.h"
#include "platform/dvd/dvd_main_dol.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/gamedata/dol_image.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/mods/data_dump.h"
#include "port/src/mods/game_data.h"
#include "port/src/selftest/selftest_doldata.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/selftest/selftest_retail.h"

namespace {

constexpr size_t kMillion = 1000000;
constexpr int32_t kRetailAtk = 3000, kRetailHp = 1900;  // monster 0 of the retail disc

// The console's layouts of the records that the host widens.
constexpr uint32_t kConsoleMissionStories[kStoryCount] = {0x80159118, 0x80159D4C, 0x8015A8F4};
constexpr uint32_t kConsoleStartUnits = 0x8015B000;
constexpr uint32_t kConsoleDebugDuels = 0x8015AE80;
constexpr uint32_t kConsoleMissionBytes = 142, kHostMissionBytes = sizeof(MissionDef);
constexpr uint32_t kConsoleUnitBytes = 17, kHostUnitBytes = sizeof(StartUnitDef);
constexpr uint32_t kConsoleDuelBytes = 19, kHostDuelBytes = sizeof(DebugDuelDef);
constexpr uint32_t kMissionHeadBytes = 6, kMissionUnits = 8;
// Where each console byte of a unit sits in the host's unit (of a widened field, its low byte).
constexpr uint8_t kUnitHostOffset[kConsoleUnitBytes] = {0, 1, 2, 4, 6, 7, 8, 10, 12, 14, 15, 16, 18, 20, 22, 23, 24};

bool sha1_is(const std::string& message, const char* digest) {
    char hex[platform::kSha1HexBytes];
    platform::sha1_hex(message.data(), message.size(), hex);
    return std::memcmp(hex, digest, platform::kSha1HexBytes) == 0;
}

void unit_to_console(const uint8_t* host, uint8_t* console) {
    for (uint32_t k = 0; k < kConsoleUnitBytes; ++k) console[k] = host[kUnitHostOffset[k]];
}

// The missions, start units and debug duels written back in the console's
// layout, compared with the image's bytes; false at the first difference.
bool written_back_equal(const std::vector<uint8_t>& dol) {
    const uint8_t* missions = doldata_table(kDolMission);
    const uint8_t* starts = doldata_table(kDolStartUnit);
    const uint8_t* duels = doldata_table(kDolDebugDuel);
    if (!missions || !starts || !duels) return false;
    auto same = [&](uint32_t address, const uint8_t* bytes, size_t length) {
        const uint8_t* disc = dol_address_to_pointer(dol.data(), dol.size(), address, length);
        return disc != nullptr && std::memcmp(disc, bytes, length) == 0;
    };
    uint8_t console[kConsoleMissionBytes];
    uint32_t row = 0;
    for (int32_t story = 0; story < kStoryCount; ++story)
        for (int32_t m = 0; m < kMissionRetailCount[story]; ++m, ++row) {
            const uint8_t* host = missions + kHostMissionBytes * row;
            console[0] = host[0];
            console[1] = host[1];
            platform::store_be16(console + 2, static_cast<uint16_t>(host[2] | host[3] << 8));
            platform::store_be16(console + 4, static_cast<uint16_t>(host[4] | host[5] << 8));
            for (uint32_t u = 0; u < kMissionUnits; ++u)
                unit_to_console(host + kMissionHeadBytes + kHostUnitBytes * u,
                                console + kMissionHeadBytes + kConsoleUnitBytes * u);
            if (!same(kConsoleMissionStories[story] + kConsoleMissionBytes * uint32_t(m), console, sizeof console))
                return false;
        }
    for (uint32_t i = 0; i < kStartUnitCount; ++i) {
        unit_to_console(starts + kHostUnitBytes * i, console);
        if (!same(kConsoleStartUnits + kConsoleUnitBytes * i, console, kConsoleUnitBytes)) return false;
    }
    for (uint32_t i = 0; i < kDebugDuelCount; ++i) {
        const uint8_t* host = duels + kHostDuelBytes * i;
        console[0] = host[0];
        console[1] = host[1];
        unit_to_console(host + 2, console + 2);
        if (!same(kConsoleDebugDuels + kConsoleDuelBytes * i, console, kConsoleDuelBytes)) return false;
    }
    return true;
}

// The SHA-1s of the retail disc's dumps and skill card names, taken from a retail
// disc image; empty where this build holds none.
constexpr const char* kRetailDumpSha1 = "";
constexpr const char* kRetailTextDumpSha1 = "";
constexpr const char* kRetailSkillNamesSha1 = "";

// The SHA-1 of a dump in the mod format: the text bank's, or every table's. Empty
// when there is no temporary file to write it into.
void dump_sha1(bool text_bank, char out[platform::kSha1HexBytes]) {
    out[0] = 0;
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return;
    if (text_bank)
        textbank_write_mod_file(file);
    else
        moddata_write_table(file, nullptr);
    std::rewind(file);
    platform::Sha1Ctx ctx;
    platform::sha1_init(&ctx);
    char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) platform::sha1_update(&ctx, chunk, n);
    std::fclose(file);
    platform::sha1_final_hex(&ctx, out);
}

// A digest held to the retail one. The detail line names it whenever it is not
// that digest, also where there is none to compare with, so a user can see what
// the disc gave; the check itself is a SKIP line off the retail disc.
void retail_digest_check(SelftestReporter& r, const char* digest, const char* expected, const char* detail,
                         const char* text, bool also = true) {
    const bool comparable = selftest_no_retail_reason() == nullptr && expected[0] != 0;
    const bool equal = comparable && std::strcmp(digest, expected) == 0;
    if (!equal) std::printf(detail, digest[0] ? digest : "none (no temporary file for the dump)");
    if (comparable)
        r.check(equal && also, text);
    else
        r.skip("%s (needs the retail disc and its SHA-1, which this build does not hold)", text);
}

// Whether every one of the game's skill_dev_names is the decoded name of its card.
bool names_are_pointed_at(const uint8_t* names) {
    if (names == nullptr) return false;
    for (int32_t i = 0; i < kSkillCount; ++i) {
        const char* decoded = reinterpret_cast<const char*>(names) + size_t(kSkillNameBytes) * size_t(i);
        const char* name = skill_dev_names[i];
        if (name == nullptr || name[0] == 0 || std::strncmp(name, decoded, kSkillNameBytes - 1) != 0) return false;
    }
    return true;
}

// The decoders on the disc's own main.dol; the comparisons with the retail
// disc's digests and values need that disc.
void disc_tables(SelftestReporter& r, const std::vector<uint8_t>& dol) {
    const int32_t read = doldata_read_all(dol.data(), dol.size());
    selftest_retail_check(r, doldata_dol_state() == 1, "doldata: the retail main.dol is recognised by its SHA-1");
    const bool retail = selftest_no_retail_reason() == nullptr;
    bool all_read = true, digests = true;
    for (int32_t i = 0; i < kDolTableCount; ++i) {
        const DolTableStatus* s = doldata_table_status(i);
        if (!s->read) {
            std::printf("[selftest] doldata: %s not decoded: %s\n", s->name, s->message);
            all_read = false;
            continue;
        }
        if (!retail) continue;
        char digest[platform::kSha1HexBytes];
        doldata_table_sha1(i, dol.data(), dol.size(), digest);
        if (s->origin != DolTableOrigin::retail)
            std::printf("[selftest] doldata: %s of the retail main.dol is marked changed\n", s->name);
        if (std::strcmp(digest, doldata_retail_sha1(i)) != 0) {
            std::printf("[selftest] doldata: %s: SHA-1 of its bytes %s, expected %s\n", s->name, digest,
                        doldata_retail_sha1(i));
            digests = false;
        }
        digests = digests && s->origin == DolTableOrigin::retail;
    }
    // This check and the font's run on any disc, so they name the disc's main.dol, not the retail one.
    r.check(all_read && read == kDolTableCount,
            "doldata: every table of the disc's main.dol decodes and passes its checks (17 tables)");
    selftest_retail_check(r, digests,
                          "doldata: the bytes of every table in the retail main.dol have the retail SHA-1, so none is "
                          "marked changed");
    gamedata_install();
    textbank_install();
    char digest[platform::kSha1HexBytes];
    dump_sha1(false, digest);
    retail_digest_check(r, digest, kRetailDumpSha1, "[selftest] doldata: SHA-1 of the dump of every table: %s\n",
                        "doldata: the tables decoded from the retail main.dol hold the retail values (SHA-1 of the "
                        "dump of every member: monsters, marshals, skills, growth, experience, affinity, arenas, "
                        "stages, missions, start units, debug duels, card numbers)");
    dump_sha1(true, digest);
    retail_digest_check(r, digest, kRetailTextDumpSha1, "[selftest] doldata: SHA-1 of the dump of the text bank: %s\n",
                        "doldata: the text bank decoded from the retail main.dol reads the retail messages (SHA-1 of "
                        "the dump of all 4,791)");
    const uint8_t* names = doldata_table(kDolSkillNames);
    if (names != nullptr)
        platform::sha1_hex(names, doldata_host_size(kDolSkillNames), digest);
    else
        digest[0] = 0;
    const bool pointed = names_are_pointed_at(names);
    retail_digest_check(r, digest, kRetailSkillNamesSha1, "[selftest] doldata: SHA-1 of the skill card names: %s\n",
                        "doldata: the skill card names come from the retail main.dol (SHA-1 of the 61 names; the "
                        "game's skill_dev_names point at them)",
                        pointed);
    // The half of that check that needs no digest holds on any disc.
    r.check(pointed, "doldata: the game's skill_dev_names point at the 61 skill card names decoded from the disc's "
                     "main.dol");
    const uint8_t* font = doldata_font_tpl();
    const uint8_t* disc_font = dol_address_to_pointer(dol.data(), dol.size(), kFontAddress, kFontBytes);
    r.check(font != nullptr && disc_font != nullptr && std::memcmp(font, disc_font, kFontBytes) == 0,
            "doldata: the font is the disc main.dol's TPL, byte for byte");
    r.check(written_back_equal(dol),
            "doldata: the missions, start units and debug duels, written back in the console's layout, equal the "
            "main.dol's bytes field by field");
    r.check(game_mission_counts[0] == 22 && game_mission_counts[1] == 21 && game_mission_counts[2] == 10,
            "doldata: the mission counts are the disc's (22, 21, 10)");
    std::vector<uint8_t> monsters(doldata_host_size(kDolMonster));
    char error[kDolMessageBytes];
    const bool decoded = doldata_read_table(kDolMonster, dol.data(), dol.size(), monsters.data(), error, sizeof error);
    const auto* monster0 = reinterpret_cast<const MonsterDef*>(monsters.data());
    selftest_retail_check(r, decoded && monster0->base_atk == kRetailAtk && monster0->base_hp == kRetailHp,
                          "doldata: monster 0 decodes with ATK 3000 and HP 1900");
}

}  // namespace

int selftest_doldata() {
    SelftestReporter r;
    r.check(sha1_is("", "da39a3ee5e6b4b0d3255bfef95601890afd80709"), "doldata: SHA-1 of nothing");
    r.check(sha1_is("abc", "a9993e364706816aba3e25717850c26c9cd0d89d"), "doldata: SHA-1 of \"abc\"");
    r.check(sha1_is("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                    "84983e441c3bd26ebaae4aa1f95129e5e54670f1"),
            "doldata: SHA-1 of the 56-byte test vector (two blocks of padding)");
    r.check(sha1_is(std::string(kMillion, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"),
            "doldata: SHA-1 of a million 'a'");

    size_t size = 0;
    const uint8_t* image = platform_dvd_main_dol(&size);
    if (image == nullptr || size == 0) {
        r.skip("doldata: no main.dol on the disc image: the decoder tests are skipped");
    } else {
        const std::vector<uint8_t> dol(image, image + size);
        // The checks that need no retail value run on, so the line says which are skipped and why.
        if (const char* reason = selftest_no_retail_reason()) {
            char hex[platform::kSha1HexBytes];
            platform::sha1_hex(dol.data(), dol.size(), hex);
            std::printf("[selftest] doldata: %s (the disc's main.dol has the SHA-1 %s): the checks against the "
                        "retail values are skipped, the others run on the disc's own main.dol\n",
                        reason, hex);
        }
        disc_tables(r, dol);
        if (doldata_summary().read == kDolTableCount)
            selftest_doldata_copies(r, dol);
        else
            r.skip("doldata: the changed and damaged copies need a main.dol whose 17 tables all read");
    }
    doldata_reload();
    gamedata_install();
    textbank_install();
    std::printf("[selftest] doldata: %d failure(s)\n", r.failures());
    return r.failures();
}
