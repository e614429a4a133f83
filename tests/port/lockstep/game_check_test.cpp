// The game check: each difference becomes one sentence in its section, the
// cap of 48 with the count of the rest, and the report that carries both.
#include "port/src/lockstep/game_check.h"

#include "port/src/cheats/cheat_state.h"
#include "tests/support/mod_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Owns a manifest whose release, program, system and disc fields start out equal, so two fresh
// ones compare as the same game and a test changes only what it is about.
struct Manifest {
    std::unique_ptr<GameManifest> m = std::make_unique<GameManifest>();
    Manifest() {
        *m = GameManifest{};
        m->format = kManifestFormat;
        std::snprintf(m->version, sizeof m->version, "v0.1.0");
        // Pads the number with zeros to 64 digits, the length of a SHA-256 in hex. The first
        // twelve digits, which the sentences show, are therefore all zeros.
        std::snprintf(m->program_sha256, sizeof m->program_sha256, "%064d", 1);
        std::snprintf(m->platform, sizeof m->platform, "linux");
        std::snprintf(m->disc_sha256, sizeof m->disc_sha256, "%064d", 2);
        m->disc_size = 1459978240;
        m->mods_enabled = 1;
    }
    // Runs before the unique_ptr member is destroyed, so the manifest is still there when the file
    // lists that add_file allocated are released.
    ~Manifest() { manifest_free_files(m.get()); }
    // The id goes into the folder field, which is what pairs the mods of the two sides. The digest
    // defaults to the same "d" everywhere, so a mod counts as changed only where a test passes two
    // different digests.
    ManifestMod& mod(const char* id, const char* name, const char* version = "1.0", const char* digest = "d") {
        ManifestMod& mod = m->mods[m->mod_count++];
        mod = ManifestMod{};
        std::snprintf(mod.folder, sizeof mod.folder, "%s", id);
        std::snprintf(mod.name, sizeof mod.name, "%s", name);
        std::snprintf(mod.version, sizeof mod.version, "%s", version);
        std::snprintf(mod.digest, sizeof mod.digest, "%s", digest);
        return mod;
    }
    void setting(const char* key, const char* label, const char* value) {
        manifest_add_setting(m.get(), key, label, value);
    }
};

std::vector<std::string> texts(const GameCheckResult& r) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < r.count; ++i)
        out.push_back(std::string(gamecheck_section_name(r.differences[i].section)) + ": " + r.differences[i].text);
    return out;
}

// Returns the sentences and, on every call, also checks that same is 1 exactly when no difference
// was stored. An empty name makes the sentences say "the other player".
std::vector<std::string> compare(const Manifest& a, const Manifest& b, const char* name = "Bob") {
    auto r = std::make_unique<GameCheckResult>();
    gamecheck_compare(*a.m, *b.m, name, r.get());
    EXPECT_EQ(r->same, r->count == 0 ? 1 : 0);
    return texts(*r);
}

// Creates the mod's list on first use; the manifest's destructor frees it. Neither file_count nor
// the digest follows from the files added here, so a test sets both itself.
void add_file(ManifestMod& mod, const char* path, uint64_t size, const char* sha) {
    if (!mod.files) mod.files = new std::vector<ManifestFile>();
    ManifestFile f{};
    f.path = path;
    f.size = size;
    std::snprintf(f.sha256, sizeof f.sha256, "%s", sha);
    mod.files->push_back(f);
}

// One side's check of a mod, built through the folder walk from a mods folder `depth` folders of
// 200 bytes below the test's own folder, as a player keeps it.
struct BuiltSide {
    test_support::ModsFolder dir;
    std::string mod_folder;
    std::unique_ptr<GameManifest> m = std::make_unique<GameManifest>();
    HashStats stats;
    explicit BuiltSide(int32_t depth) {
        *m = GameManifest{};
        std::string mods;
        // Each level is one letter repeated 200 times plus a slash, so a depth of 6 puts 1206
        // bytes in front of the mod's folder. Single names stay under the 255 bytes that Linux
        // file systems commonly allow.
        for (int32_t i = 0; i < depth; ++i) mods += std::string(200, static_cast<char>('a' + i)) + "/";
        mod_folder = dir.folder(mods + "m");
        dir.put("program.bin", "the program");
    }
    ~BuiltSide() { manifest_free_files(m.get()); }
    void put(const std::string& relative, const std::string& bytes) {
        // An ofstream does not create folders, so the parents are made first. The stream is a
        // temporary that closes at the end of its statement, so the bytes are written before
        // build() reads them.
        std::filesystem::create_directories(std::filesystem::path(mod_folder + "/" + relative).parent_path());
        std::ofstream(mod_folder + "/" + relative, std::ios::binary) << bytes;
    }
    // Runs the real manifest_build over the folder on disk with this one mod. The inputs point at
    // the locals row and program, which live until the call returns. A test may add files and
    // build again; on failure the reason is in stats.error.
    bool build() {
        ModInfoRow row{};
        std::snprintf(row.folder, sizeof row.folder, "m");
        std::snprintf(row.name, sizeof row.name, "Deep Maps");
        std::snprintf(row.version, sizeof row.version, "1.0");
        std::snprintf(row.folder_path, sizeof row.folder_path, "%s", mod_folder.c_str());
        const std::string program = dir.path() + "/program.bin";
        ManifestInputs inputs{};
        inputs.program_path = program.c_str();
        inputs.mods = &row;
        inputs.mod_count = 1;
        inputs.mods_enabled = 1;
        const bool built = manifest_build(inputs, m.get(), &stats, nullptr) == 1;
        std::snprintf(m->disc_sha256, sizeof m->disc_sha256, "%064d", 2);   // no disc: the mods are compared
        return built;
    }
};

// The check's path limit counts the path inside the mod, the one it sends: a mod alike on both
// sides is the same game wherever each player keeps the mods folder, and a file past the limit
// is named in the check's sentence.
TEST(GameCheck, AModAlikeOnBothSidesIsTheSameWhereverTheModsFolderLies) {
    BuiltSide near(0), deep(6);
    std::string long_folder = "files/maps";
    while (long_folder.size() < 1300) long_folder += "/" + std::string(120, 'x');
    // The folder grows from 10 bytes by 121 at a time to 1341, so this path has 1351 bytes inside
    // the mod, under the limit of 1399. Under the deep side's 1206 extra bytes the whole path is
    // far over it, yet that side must still build.
    const std::string long_file = long_folder + "/route.bin";
    for (BuiltSide* side : {&near, &deep}) {
        side->put("data/a.toml", "x = 1\n");
        side->put(long_file, "a deep route");
    }
    ASSERT_TRUE(near.build()) << near.stats.error;
    ASSERT_TRUE(deep.build()) << deep.stats.error;
    ASSERT_TRUE(near.m->mods[0].files);
    ASSERT_EQ(near.m->mods[0].files->size(), 2u);
    // The stored path starts inside the mod's folder, so it is the same on both sides although the
    // files lie at different depths.
    EXPECT_EQ(near.m->mods[0].files->at(1).path, long_file);
    auto r = std::make_unique<GameCheckResult>();
    gamecheck_compare(*near.m, *deep.m, "Bob", r.get());
    EXPECT_EQ(texts(*r), std::vector<std::string>{});

    // Comes to 1341 + 1 + 120 + 19 = 1481 bytes inside the mod, so even the side with the short
    // mods folder must refuse it.
    const std::string too_long = long_folder + "/" + std::string(120, 'y') + " past the limit.bin";
    ASSERT_GT(too_long.size(), kFolderHashPathMax);
    near.put(too_long, "x");
    EXPECT_FALSE(near.build());
    // The message shortens the path in the middle, so its beginning is checked here and its end,
    // with the byte count, below. A result of 0 from rfind at position 0 means that the text
    // starts with the phrase.
    EXPECT_EQ(near.stats.error.rfind("The files of the mod \"Deep Maps\" cannot all be read: files/maps/", 0), 0u)
        << near.stats.error;
    EXPECT_NE(near.stats.error.find(".../" + std::string(120, 'y') + " past the limit.bin has a path of " + std::to_string(too_long.size()) +
                                    " bytes inside the mod, more than the 1399 the game check sends."),
              std::string::npos)
        << near.stats.error;
}

TEST(GameCheck, TheSameGamesAreTheSame) {
    Manifest a, b;
    a.mod("m", "My mod");
    b.mod("M", "My mod");  // ids compare without case
    EXPECT_TRUE(compare(a, b).empty());
}

TEST(GameCheck, AnotherFormatIsTheOnlyDifference) {
    Manifest a, b;
    b.m->format = 2;
    // The systems differ too, but no System line is expected: once the formats differ, the
    // comparison reports nothing else.
    std::snprintf(b.m->platform, sizeof b.m->platform, "windows");
    EXPECT_EQ(compare(a, b), (std::vector<std::string>{
                                 "Release: The two games are different releases (game check format 1 on your side, 2 "
                                 "on Bob's). Both players need the same release."}));
}

TEST(GameCheck, ProgramSystemAndDisc) {
    Manifest a, b;
    std::snprintf(b.m->program_sha256, sizeof b.m->program_sha256, "abcdef0123456789");
    std::snprintf(b.m->platform, sizeof b.m->platform, "windows");
    std::snprintf(b.m->disc_sha256, sizeof b.m->disc_sha256, "ffeeddccbbaa99");
    // Only this side is flagged as the retail disc, and the sentence names it from the flag. The
    // other side has no flag and is described by the first twelve digits of its hash.
    a.m->disc_retail = 1;
    EXPECT_EQ(compare(a, b, ""),
              (std::vector<std::string>{
                  "Program: The same release (v0.1.0) but a different build of the program (yours 000000000000, the "
                  "other player's abcdef012345). Both players need the same download.",
                  "System: You play on Linux, the other player on Windows: games between different systems are not "
                  "supported yet.",
                  "Disc: Different disc images: yours is the retail disc image (USA, GQWEZ9; as listed by the Redump "
                  "disc-preservation project), the other player's is another image (SHA-256 ffeeddccbbaa)."}));
    // An empty disc hash means that the image was not checked, which gets a sentence of its own.
    // The program hashes still differ here as well, but the different versions replace the build
    // sentence, so Program has a single line.
    b.m->disc_sha256[0] = 0;
    std::snprintf(b.m->version, sizeof b.m->version, "v0.2.0");
    std::snprintf(b.m->platform, sizeof b.m->platform, "linux");
    EXPECT_EQ(compare(a, b), (std::vector<std::string>{
                                 "Program: Different releases: you run v0.1.0, Bob runs v0.2.0. Both players need the "
                                 "same release.",
                                 "Disc: The disc image could not be checked on the other side."}));
}

TEST(GameCheck, ModsVersionsOnlyOneSideAndOrder) {
    // Mods pair up by id without regard to case, so "beta" meets "Beta". The load order is
    // compared over the shared mods only: Alpha, Beta against Beta, Alpha, while the two one-sided
    // mods are left out of that sentence. An empty version is written as "(no version)".
    Manifest a, b;
    a.mod("alpha", "Alpha", "1.0");
    a.mod("beta", "Beta");
    a.mod("mine", "Mine only");
    b.mod("Beta", "Beta");
    b.mod("ALPHA", "Alpha", "");
    b.mod("theirs", "Theirs only");
    b.m->mods_enabled = 1;
    EXPECT_EQ(compare(a, b, "bob"),
              (std::vector<std::string>{
                  "Mods: Bob's mod \"Alpha\" is version (no version), yours is 1.0.",
                  "Mods: Mod \"Mine only\" is enabled only on your side.",
                  "Mods: Mod \"Theirs only\" is enabled only on bob's side.",
                  "Mods: The mods are in a different load order: yours \"Alpha\", \"Beta\"; bob's \"Beta\", \"Alpha\" "
                  "(Settings > Mods)."}));
}

TEST(GameCheck, ChangedModFilesListSixThenCountTheRest) {
    Manifest a, b;
    // The digests "one" and "two" mark the mod as changed, which is what leads to its files being
    // compared one by one.
    ManifestMod& mine = a.mod("m", "M", "2", "one");
    ManifestMod& theirs = b.mod("m", "M", "2", "two");
    for (int i = 0; i < 8; ++i) {
        char path[16];
        std::snprintf(path, sizeof path, "f%d", i);
        add_file(mine, path, 10, "x");
        add_file(theirs, path, 11, "y");
    }
    add_file(mine, "g", 1, "x");   // only mine: the ninth difference
    mine.file_count = 9;
    theirs.file_count = 8;
    const auto t = compare(a, b);
    // Nine files differ, f0 to f7 and g. That makes one headline, six lines for single files and
    // one line for the remaining 9 - 6 = 3, eight in all.
    ASSERT_EQ(t.size(), 8u);
    EXPECT_EQ(t[0], "Mods: Mod \"M\" (2 on both sides) has different files (9 file(s) on your side, 8 on Bob's).");
    EXPECT_EQ(t[1], "Mods: Mod \"M\": f0 differs (10 bytes on your side, 11 on Bob's).");
    EXPECT_EQ(t[7], "Mods: Mod \"M\": 3 more file(s) differ (Copy details lists every file).");
}

// A line that names a mod's file marks the file's path, whose names may hold blanks;
// the other lines mark none.
TEST(GameCheck, AModFilesLineMarksItsPath) {
    Manifest a, b;
    ManifestMod& mine = a.mod("m", "M", "2", "one");
    ManifestMod& theirs = b.mod("m", "M", "2", "two");
    add_file(mine, "data/My Missions/a crossing.toml", 10, "x");
    add_file(theirs, "data/My Missions/a crossing.toml", 11, "y");
    add_file(theirs, "files/their stage.bin", 1, "z");
    // As long as a mod's folder walk takes a path, a letter of two bytes at its end.
    const std::string deep = "files/" + std::string(kFolderHashPathMax - 20, 'w') + "/é.bin";
    add_file(theirs, deep.c_str(), 1, "z");
    mine.file_count = 1;
    theirs.file_count = 3;
    auto result = std::make_unique<GameCheckResult>();
    *result = GameCheckResult{};
    gamecheck_compare(*a.m, *b.m, "Bob", result.get());
    std::vector<std::string> named;
    for (int32_t i = 0; i < result->count; ++i) {
        const GameCheckDifference& d = result->differences[i];
        // begin and end are byte offsets into the sentence. On a line without a path they are
        // equal, which gives the empty string expected for the headline.
        named.push_back(std::string(d.text).substr(d.path.begin, d.path.end - d.path.begin));
    }
    EXPECT_EQ(named, (std::vector<std::string>{"", "data/My Missions/a crossing.toml", "files/their stage.bin", deep}));
    EXPECT_EQ(std::string(result->differences[3].text), "Mod \"M\": " + deep + " is only on Bob's side.");
}

// A path the other side sent may be any bytes: its line, its marked path and the report for
// the clipboard show the bytes of no UTF-8 character escaped, and a UTF-8 name as it is.
TEST(GameCheck, AFilePathThatIsNotUtf8IsShownEscaped) {
    Manifest a, b;
    ManifestMod& mine = a.mod("m", "M", "2", "one");
    ManifestMod& theirs = b.mod("m", "M", "2", "two");
    add_file(mine, "files/caf\xC3\xA9.bin", 1, "x");
    add_file(theirs, "files/caf\xC3\xA9.bin", 2, "y");
    // The literal is split after \xFF because a hex escape takes in every hex digit that follows,
    // and the "a" of "age" would become part of it.
    add_file(theirs, "files/st\xFF" "age\x1B.bin", 1, "z");
    mine.file_count = 1;
    theirs.file_count = 2;
    auto result = std::make_unique<GameCheckResult>();
    *result = GameCheckResult{};
    gamecheck_compare(*a.m, *b.m, "Bob", result.get());
    std::vector<std::string> named;
    for (int32_t i = 0; i < result->count; ++i) {
        const GameCheckDifference& d = result->differences[i];
        named.push_back(std::string(d.text).substr(d.path.begin, d.path.end - d.path.begin));
    }
    // Each escaped byte takes four characters in the sentence, so the marks have to cover the
    // escaped text and not the length of the raw path. The two-byte é is valid UTF-8 and stays as
    // it is.
    EXPECT_EQ(named, (std::vector<std::string>{"", "files/caf\xC3\xA9.bin", "files/st\\xFFage\\x1B.bin"}));
    char* report = gamecheck_report_text(*a.m, b.m.get(), result.get());
    ASSERT_NE(report, nullptr);
    const std::string text = report;
    // The report is a C allocation that the caller releases with free, so it is copied into a
    // string first.
    std::free(report);
    EXPECT_EQ(text.find('\xFF'), std::string::npos) << text;
    EXPECT_EQ(text.find('\x1B'), std::string::npos) << text;
    EXPECT_NE(text.find("the other game ---\n"), std::string::npos) << text;
    // The search starts at the other game's heading because the same path already stands in the
    // list of differences above it. This shows that the manifest's own file list is escaped too.
    EXPECT_NE(text.find("files/st\\xFFage\\x1B.bin", text.find("the other game ---")), std::string::npos) << text;
}

TEST(GameCheck, SettingsAndCheats) {
    // Rows pair up by key. The sentences follow this side's rows in order, and rows that only the
    // other side has come last. Cheats and effects.mode have wording of their own, and "on (2)"
    // counts as on.
    Manifest a, b;
    a.setting("cheats", "Cheats", "on (2)");
    b.setting("cheats", "Cheats", "off");
    a.setting("effects.mode", "Battle effects", "c");
    b.setting("effects.mode", "Battle effects", "stub");
    a.setting("battle.speed", "Battle speed", "1");
    b.setting("battle.speed", "Battle speed", "2");
    a.setting("only.mine", "Mine", "x");
    b.setting("only.theirs", "Theirs", "y");
    EXPECT_EQ(compare(a, b),
              (std::vector<std::string>{
                  "Settings: Cheats are on on your side: both players need them off.",
                  "Settings: Battle effects: you run the effect modules (c), Bob has them turned off (stub) "
                  "(Settings > Enhancements > Battle effects).",
                  "Settings: Battle speed: yours is 1, Bob's is 2.",
                  "Settings: Mine: x on your side, not set on Bob's.",
                  "Settings: Theirs: y on Bob's side, not set on yours."}));
}

// The rows each program adds of itself: forced effect modules and cheats must tell two runs apart.
TEST(GameCheck, BehaviourRowsOfTwoRunsDiffer) {
    // One run's environment and cheat state, with the rows expected from it. A null pointer
    // removes the variable and an empty string sets it to nothing; both must read as "none".
    struct Run {
        const char* stub;
        const char* force_b;
        bool cheats;
        bool locked;
        std::vector<std::string> rows;
    };
    const Run runs[] = {
        {"b008,b010", nullptr, true, false,
         {"effects.mode|Battle effects|c", "effects.stub_list|Effect modules forced off (PORT_EFFECT_STUB)|b008,b010",
          "effects.force_b|Effect module override (PORT_FX_FORCE_B)|none", "cheats|Cheats|on"}},
        {"", "21", false, true,
         {"effects.mode|Battle effects|c", "effects.stub_list|Effect modules forced off (PORT_EFFECT_STUB)|none",
          "effects.force_b|Effect module override (PORT_FX_FORCE_B)|21", "cheats|Cheats|off (locked)"}},
        {nullptr, nullptr, false, false,
         {"effects.mode|Battle effects|c", "effects.stub_list|Effect modules forced off (PORT_EFFECT_STUB)|none",
          "effects.force_b|Effect module override (PORT_FX_FORCE_B)|none", "cheats|Cheats|off"}},
    };
    // All three stay alive past the loop, since they are compared in pairs afterwards.
    Manifest built[3];
    for (int i = 0; i < 3; ++i) {
        const Run& run = runs[i];
        auto set = [](const char* name, const char* value) { value ? setenv(name, value, 1) : unsetenv(name); };
        set("PORT_EFFECT_STUB", run.stub);
        set("PORT_FX_FORCE_B", run.force_b);
        if (run.locked) cheats_lock("an online match is on");
        cheats_set_enabled(run.cheats ? 1 : 0);
        // The rows are taken from the environment and the cheat state at the time of this call, so
        // both have to be set up before it.
        manifest_behaviour_settings(built[i].m.get());
        // Cheats and their lock belong to the whole process, so they are put back before the next
        // run and the tests that follow.
        cheats_set_enabled(0);
        cheats_unlock();
        std::vector<std::string> rows;
        for (int32_t r = 0; r < built[i].m->setting_count; ++r) {
            const ManifestSetting& row = built[i].m->settings[r];
            rows.push_back(std::string(row.key) + "|" + row.label + "|" + row.value);
        }
        EXPECT_EQ(rows, run.rows) << i;
    }
    unsetenv("PORT_EFFECT_STUB");
    unsetenv("PORT_FX_FORCE_B");
    EXPECT_EQ(compare(built[0], built[1]),
              (std::vector<std::string>{
                  "Settings: Cheats are on on your side: both players need them off.",
                  "Settings: Effect modules forced off (PORT_EFFECT_STUB): yours is b008,b010, Bob's is none.",
                  "Settings: Effect module override (PORT_FX_FORCE_B): yours is none, Bob's is 21."}));
    // The second run has "off (locked)" and an empty stub list, the third plain "off" and no
    // variable. Neither counts as a difference, so only the override 21 against none remains.
    EXPECT_EQ(compare(built[1], built[2]), std::vector<std::string>{
        "Settings: Effect module override (PORT_FX_FORCE_B): yours is 21, Bob's is none."});
}

TEST(GameCheck, FortyNineDifferencesStoreFortyEightAndTheReportCountsTheRest) {
    Manifest a, b;
    // The ids run from m0 to m48. The first 48 differences fill the result, so m47 is the last one
    // stored and m48 shows only in the count of the rest.
    for (int i = 0; i < 49; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "m%d", i);
        a.mod(id, id);
    }
    auto r = std::make_unique<GameCheckResult>();
    gamecheck_compare(*a.m, *b.m, "Bob", r.get());
    EXPECT_EQ(r->same, 0);
    EXPECT_EQ(r->count, 48);
    EXPECT_EQ(r->more, 1);
    char* report = gamecheck_report_text(*a.m, b.m.get(), r.get());
    ASSERT_NE(report, nullptr);
    const std::string text = report;
    std::free(report);
    EXPECT_EQ(text.rfind("Talvor! The Marrowgate Kingdom: online versus game check\nThe two games are not the same:\n"
                         "  Mods: Mod \"m0\" is enabled only on your side.\n",
                         0),
              0u);
    // The last stored line must be followed directly by the count of the rest, and only then by
    // this game's own section.
    EXPECT_NE(text.find("  Mods: Mod \"m47\" is enabled only on your side.\n  (1 more)\n\n--- this game ---\n"),
              std::string::npos);
    EXPECT_NE(text.find("\n--- the other game ---\n"), std::string::npos);
}

}  // namespace
