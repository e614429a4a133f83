// The game manifest: its build from files, its text with the closing hash, and
// the parse of texts from peers with every refusal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/sha.h"
#include "port/core/src/game/effect/effect_work.h"
#include "port/src/cheats/cheat_state.h"
#include "port/src/mods/manifest.h"
#include "port/src/system/paths.h"
#include "tests/support/mod_folder.h"
#include "tests/support/run_program.h"

namespace {

using test_support::ModsFolder;

// The text comes back as a malloc'd buffer that the caller frees; copying it by length keeps every
// byte for the exact comparisons below.
std::string text_of(const GameManifest& m, bool files) {
    size_t length = 0;
    char* text = manifest_to_text(m, files, &length);
    std::string out(text, length);
    std::free(text);
    return out;
}

// A message with its end line computed for the body.
std::string sealed(const std::string& body) {
    char hex[65];
    // The hash covers the body with its last newline, up to where the end line begins.
    platform::sha256_hex(body.data(), body.size(), hex);
    return body + "end\t" + hex + "\n";
}

// The settings rows of a manifest, "key=value" one a line.
std::string rows_of(const GameManifest& m) {
    // Rows keep the manifest's order, so comparing the whole string also checks their order and
    // that there is no extra one.
    std::string rows;
    for (int32_t i = 0; i < m.setting_count; ++i)
        rows += std::string(m.settings[i].key) + "=" + m.settings[i].value + "\n";
    return rows;
}

// Gives "ok" or the parser's error text. Without out, the result is dropped and its file lists
// freed here; with out, the lists belong to the caller, who must free them.
std::string parse(const std::string& text, GameManifest* out = nullptr) {
    GameManifest local{};
    GameManifest& m = out ? *out : local;
    char error[200];
    const int ok = manifest_parse(text.data(), text.size(), &m, error, sizeof error);
    if (!out) manifest_free_files(&m);
    return ok ? "ok" : error;
}

// Sets up a small program file and one mod of two files, with the row that describes it. build()
// turns them into built_, whose file lists TearDown frees.
class Manifest : public ::testing::Test {
protected:
    void SetUp() override {
        program_ = mods_.put("program.bin", "the program");
        mods_.put("m/data/a.toml", "x = 1\n");
        mods_.put("m/files/b c.bin", "bc");
        std::snprintf(row_.folder, sizeof row_.folder, "m");
        std::snprintf(row_.name, sizeof row_.name, "My mod");
        std::snprintf(row_.version, sizeof row_.version, "1.0");
        std::snprintf(row_.folder_path, sizeof row_.folder_path, "%s/m", mods_.path().c_str());
    }
    void TearDown() override { manifest_free_files(&built_); }
    void build() {
        // Zeroed inputs name no disc, which is why the test below expects an empty disc hash and
        // the origin "other".
        ManifestInputs inputs{};
        inputs.program_path = program_.c_str();
        inputs.mods = &row_;
        inputs.mod_count = 1;
        inputs.mods_enabled = 1;
        HashStats stats;
        ASSERT_TRUE(manifest_build(inputs, &built_, &stats, nullptr)) << stats.error;
    }
    ModsFolder mods_;
    std::string program_;
    ModInfoRow row_{};
    GameManifest built_{};
};

TEST_F(Manifest, ABuiltManifestSurvivesItsTextAndADamagedTextIsRefused) {
    build();
    // Added before the text is made, so that a setting row takes part in the round trip too.
    manifest_add_setting(&built_, "effects.mode", "Battle effects", "c");
    EXPECT_STREQ(built_.platform, "windows");
    EXPECT_STREQ(built_.disc_sha256, "");
    const std::string text = text_of(built_, true);
    EXPECT_EQ(text.rfind("QZMANIFEST\t1\nprogram\tv0.1.0\t", 0), 0u) << text;
    EXPECT_NE(text.find("\ndisc\t\t0\tother\nmods\ton\t1\nmod\tm\tMy mod\t1.0\t"), std::string::npos) << text;
    // Fields are split at tabs, so a path with a space stays whole.
    EXPECT_NE(text.find("\tfiles/b c.bin\n"), std::string::npos) << text;

    GameManifest parsed{};
    ASSERT_EQ(parse(text, &parsed), "ok");
    // Writing the parsed manifest again and comparing the texts checks every field that travels,
    // without naming each.
    EXPECT_EQ(text_of(parsed, true), text);
    EXPECT_EQ(parsed.mods[0].files->size(), 2u);
    manifest_free_files(&parsed);

    std::string damaged = text;
    // Byte 20 is the tab after "program": 13 bytes of first line, then 7 letters. The flip spoils
    // that line as well, yet the error names the hash, so the hash is checked before the lines are
    // read.
    damaged[20] ^= 1;
    EXPECT_EQ(parse(damaged), "the message is damaged (its hash does not match)");
    // The last cut takes only the final newline: an end line without it already counts as cut
    // short.
    for (size_t cut : {size_t{1}, size_t{40}, text.size() - 1})
        EXPECT_EQ(parse(text.substr(0, cut)), "the message is cut short") << cut;
    EXPECT_EQ(parse(""), "the message is empty");
    // The length 3 is given because a plain literal would end at the null byte, and the text would
    // then hold none.
    EXPECT_EQ(parse(std::string("QZ\0", 3) + text), "the message is not text");
    // One byte over the limit. This text has no end line either, but its length is what gets
    // reported.
    EXPECT_EQ(parse(std::string(kManifestTextMax + 1, 'x')), "the message is too long");

    GameManifest copy{};
    manifest_copy(&copy, built_);
    // The copy owns its own file lists. Were they shared, freeing the copy here and built_ in
    // TearDown would free them twice.
    EXPECT_NE(copy.mods[0].files, built_.mods[0].files);
    EXPECT_EQ(text_of(copy, true), text);
    manifest_free_files(&copy);
}

TEST(ManifestBuild, RunsOnItsOwnThreadAndIsPolledUntilDone) {
    test_support::TempDir folder;   // the hash cache goes to its cache folder
    paths_reset();
    // Both paths point at an empty temporary folder, so no mods are found and mod_count can be
    // checked against 0.
    paths_decide(folder.path().c_str(), folder.path().c_str());
    manifest_build_start();
    manifest_build_start();   // a second start while one runs changes nothing
    const GameManifest* manifest = nullptr;
    char text[300];
    int state = 0;
    // Without a disc the build soon passes 0.9 and then hashes this program's own file: a poll
    // in between sees that progress, not 0 to the end.
    bool hashing_seen = false;
    // State 0 means still running. The deadline turns a build that never ends into a failed
    // assertion instead of a hung test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (state == 0 && std::chrono::steady_clock::now() < deadline) {
        float progress = -1.0f;
        state = manifest_build_poll(&manifest, &progress, text, sizeof text);
        // The loop does not sleep between polls, since the stretch at 0.9 lasts only as long as
        // the hashing of the program's file.
        if (state == 0 && progress == 0.9f) hashing_seen = true;
    }
    // Joined before any assertion: a failed ASSERT leaves the test and removes the folder, which
    // the build must no longer be using.
    manifest_build_wait();
    ASSERT_EQ(state, 1) << text;
    EXPECT_TRUE(hashing_seen);
    ASSERT_NE(manifest, nullptr);
    EXPECT_STREQ(manifest->platform, "windows");
    EXPECT_NE(manifest->program_sha256[0], '\0');
    EXPECT_EQ(manifest->mod_count, 0);
    // A done poll adds the four behaviour rows, whatever else the caller adds later.
    EXPECT_EQ(rows_of(*manifest), "effects.mode=c\neffects.stub_list=none\neffects.force_b=none\ncheats=off\n");
    EXPECT_TRUE(std::filesystem::exists(folder.path() + "/cache/hash_cache.txt"));
    // The temporary folder goes away with this test, so later tests must not find it still set as
    // the path.
    paths_reset();
}

// Peers compare how this host runs the game: each condition shows in its row's value. A host
// without low memory runs every effect as the stub; an online session holds the cheats' lock.
TEST(ManifestBuild, BehaviourRowsSayHowThisHostRunsTheGame) {
    // Values from the shell that runs the tests would otherwise show in the rows of every case.
    unsetenv("PORT_EFFECT_STUB");
    unsetenv("PORT_FX_FORCE_B");
    // Each case changes process-wide state and puts it back. A variable that is set but empty
    // reads the same as one that is not set.
    const struct {
        const char* condition;
        void (*set)();
        void (*undo)();
        const char* rows;
    } cases[] = {
        {"nothing changed", [] {}, [] {},
         "effects.mode=c\neffects.stub_list=none\neffects.force_b=none\ncheats=off\n"},
        {"no low memory", [] { effect_work_memory_refuse_for_tests(1); },
         [] { effect_work_memory_refuse_for_tests(0); },
         "effects.mode=stub\neffects.stub_list=none\neffects.force_b=none\ncheats=off\n"},
        {"modules forced off", [] { setenv("PORT_EFFECT_STUB", "8,12", 1); }, [] { unsetenv("PORT_EFFECT_STUB"); },
         "effects.mode=c\neffects.stub_list=8,12\neffects.force_b=none\ncheats=off\n"},
        {"a module forced", [] { setenv("PORT_FX_FORCE_B", "30", 1); }, [] { unsetenv("PORT_FX_FORCE_B"); },
         "effects.mode=c\neffects.stub_list=none\neffects.force_b=30\ncheats=off\n"},
        {"an empty variable", [] { setenv("PORT_FX_FORCE_B", "", 1); }, [] { unsetenv("PORT_FX_FORCE_B"); },
         "effects.mode=c\neffects.stub_list=none\neffects.force_b=none\ncheats=off\n"},
        {"cheats on", [] { cheats_set_enabled(1); }, [] { cheats_set_enabled(0); },
         "effects.mode=c\neffects.stub_list=none\neffects.force_b=none\ncheats=on\n"},
        {"an online session", [] { cheats_lock("an online versus session is open"); }, [] { cheats_unlock(); },
         "effects.mode=c\neffects.stub_list=none\neffects.force_b=none\ncheats=off (locked)\n"},
    };
    for (const auto& c : cases) {
        c.set();
        testing::internal::CaptureStderr();
        // make_unique zeroes the manifest, so the rows start from a count of 0.
        auto manifest = std::make_unique<GameManifest>();
        manifest_behaviour_settings(manifest.get());
        testing::internal::GetCapturedStderr();
        // Undone before the comparison, so that nothing of this case reaches the next, whatever
        // the result.
        c.undo();
        EXPECT_EQ(rows_of(*manifest), c.rows) << c.condition;
    }
}

TEST(ManifestParse, RefusesWhatAPeerMustNotSend) {
    const std::string hash(64, 'a');
    // The mod line claims 3 files, so exactly three file lines must follow it. The fourth is
    // refused, and so is any other line that comes before the third.
    const std::string mod = "mod\tm\tM\t1\t" + hash + "\t3\t10\n";
    const std::string file = "file\t" + hash + "\t1\tx\n";
    const struct {
        std::string body;
        std::string expected;
    } cases[] = {
        {"QZMANIFEST\t1\n", "ok"},
        {"QZMANIFEST\t2\nanything\n", "ok"},
        {"QZMANIFESTX\t1\n", "this is not a game check message"},
        {"QZMANIFEST\t1\n" + mod, "ok"},
        {"QZMANIFEST\t1\n" + mod + file + file + file, "ok"},
        {"QZMANIFEST\t1\n" + mod + file + file + "setting\tk\tl\tv\n", "a mod's file list is incomplete (line 5)"},
        {"QZMANIFEST\t1\n" + mod + file + file, "a mod's file list is incomplete"},
        {"QZMANIFEST\t1\n" + mod + file + file + file + file, "a file line is wrong (line 6)"},
        {"QZMANIFEST\t1\n" + file, "a file line is wrong (line 2)"},
        {"QZMANIFEST\t1\n" + mod + "file\t" + hash + "\t1\t" + std::string(kFolderHashPathMax, 'p') + "\n" + file + file,
         "ok"},
        {"QZMANIFEST\t1\n" + mod + "file\t" + hash + "\t1\t" + std::string(kFolderHashPathMax + 1, 'p') + "\n",
         "a file's path is longer than a mod's folder holds (line 3)"},
        {"QZMANIFEST\t1\nmod\tm\tM\t1\t" + hash + "\t100001\t10\n", "too many mods or files (line 2)"},
        {"QZMANIFEST\t1\nprogram\tv\tnothex\n", "a line is wrong (line 2)"},
        {"QZMANIFEST\t1\nbogus\n", "a line is wrong (line 2)"},
        {"QZMANIFEST\t1\ndisc\t\t0\tother\n", "ok"},
    };
    // Every body gets a matching end line, so a refusal comes from its lines and not from the
    // hash.
    for (const auto& c : cases) EXPECT_EQ(parse(sealed(c.body)), c.expected) << c.body;

    std::string many = "QZMANIFEST\t1\n";
    for (int i = 0; i < 26; ++i) many += "table\tt" + std::to_string(i) + "\t\tretail\n";
    for (int i = 0; i < 34; ++i) many += "setting\tk" + std::to_string(i) + "\tl\tv\n";
    GameManifest m{};
    ASSERT_EQ(parse(sealed(many), &m), "ok");
    EXPECT_EQ(m.table_count, 24);
    EXPECT_EQ(m.setting_count, 32);
    std::string mods = "QZMANIFEST\t1\n";
    for (int i = 0; i < 129; ++i) mods += "mod\tm" + std::to_string(i) + "\tM\t1\t" + hash + "\t0\t0\n";
    EXPECT_EQ(parse(sealed(mods)), "too many mods or files (line 130)");

    // A peer that claims the most files and sends one holds memory for one, not for the claim.
    GameManifest claimed{};
    const std::string one = "QZMANIFEST\t1\nmod\tm\tM\t1\t" + hash + "\t100000\t1\n" + file + "mods\ton\t1\n";
    EXPECT_EQ(parse(sealed(one), &claimed), "a mod's file list is incomplete (line 4)");
    GameManifest held{};
    char error[100];
    // This text has no end line, so it is refused as a whole, and the manifest must keep no file
    // list from it.
    const std::string kept = "QZMANIFEST\t1\nmod\tm\tM\t1\t" + hash + "\t100000\t1\n" + file;
    manifest_parse(kept.data(), kept.size(), &held, error, sizeof error);   // cut short: nothing is held
    EXPECT_EQ(held.mods[0].files, nullptr);
}

}  // namespace

// A table that this build cannot compare with the retail game travels as unknown,
// not as changed, and each word comes back as the origin it stands for.
TEST(ManifestParse, ATablesOriginSurvivesTheText) {
    const struct {
        DolTableOrigin origin;
        const char* word;
    } cases[] = {
        {DolTableOrigin::unknown, "unknown"},
        {DolTableOrigin::retail, "retail"},
        {DolTableOrigin::changed, "changed"},
    };
    for (const auto& c : cases) {
        GameManifest m{};
        // The zeroed manifest has no format yet. It needs the one this parser reads, since a text
        // of another format can pass as "ok" without its rows being understood.
        m.format = kManifestFormat;
        m.table_count = 1;
        std::snprintf(m.tables[0].name, sizeof m.tables[0].name, "monster");
        m.tables[0].origin = c.origin;
        const std::string text = text_of(m, false);
        // The newlines on both sides make the search match the whole row, and the two tabs in a
        // row stand for the empty field between name and origin.
        EXPECT_NE(text.find(std::string("\ntable\tmonster\t\t") + c.word + "\n"), std::string::npos) << text;
        GameManifest parsed{};
        ASSERT_EQ(parse(text, &parsed), "ok") << text;
        // Finding the right word is not enough: reading it back must give the same origin, so
        // writer and parser have to agree on all three words.
        EXPECT_EQ(parsed.tables[0].origin, c.origin) << c.word;
    }
}
