// The mod catalogue: which folders are mods, mod.ini, requires, and the files/
// walk with its checks and its containment.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "port/src/gamedata/asset_catalog.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_set.h"
#include "port/src/system/os_services.h"
#include "tests/support/mod_folder.h"
#include "tests/support/run_program.h"

namespace {

using test_support::ModsFolder;

struct Scan {
    explicit Scan(const std::string& folder) {
        out = test_support::capture_stdout([&] { catalog = mods_scan(folder.c_str()); });
    }
    ~Scan() { mods_catalog_free(catalog); }
    const ModRecord& mod(const std::string& folder) const {
        for (const ModRecord& m : catalog->mods)
            if (m.folder_name == folder) return m;
        throw std::runtime_error("no mod " + folder);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const ModRecord& m : catalog->mods) all.push_back(m.folder_name);
        return all;
    }
    ModCatalog* catalog = nullptr;
    std::string out;
};

std::vector<std::string> texts(const ModRecord& mod) {
    std::vector<std::string> all;
    for (const ModScanMessage& m : mod.messages) all.push_back(std::to_string(m.severity) + " " + m.text);
    return all;
}

TEST(ModCatalog, TakesFoldersInNameOrderAndSkipsHiddenOnesAndFiles) {
    ModsFolder mods;
    for (const char* name : {"beta", "Alpha", "gamma", "_off", ".hidden"}) mods.folder(std::string(name) + "/data");
    mods.put("loose.txt", "x");
    mods.folder("bad|name/data");
    mods.folder("two\nlines/data");
    mods.folder("red\x1b[31m/data");
    Scan scan(mods.path() + "/");
    EXPECT_EQ(scan.names(), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    EXPECT_EQ(scan.catalog->folder, mods.path());
    EXPECT_NE(scan.out.find("a mod folder name cannot contain '|'"), std::string::npos);
    // A line break or an escape code in a name never reaches the settings or the log.
    EXPECT_NE(scan.out.find("[mods] ignored \"two\\x0Alines\": a mod folder name cannot contain control characters"),
              std::string::npos) << scan.out;
    EXPECT_NE(scan.out.find("\"red\\x1B[31m\""), std::string::npos) << scan.out;
    EXPECT_EQ(scan.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(scan.mod("beta").name, "beta");   // no mod.ini: named after its folder
    EXPECT_EQ(scan.mod("beta").folder_path, mods.path() + "/beta");

    ModCatalog* none = mods_scan((mods.path() + "/missing").c_str());
    EXPECT_EQ(mods_catalog_count(none), 0);
    EXPECT_GT(none->scan_number, scan.catalog->scan_number);
    mods_catalog_free(none);
}

// A mods folder deep in the player's folders (past 519 bytes, its mods' folders past 319 and
// their files past 1,023) is read whole; one past what the system opens is said whole.
TEST(ModCatalog, AModsFolderThatLiesDeepIsReadWhole) {
    ModsFolder mods;
    std::string deep_relative;
    for (char c = 'a'; mods.path().size() + deep_relative.size() < 1100; ++c)
        deep_relative += std::string(deep_relative.empty() ? "" : "/") + std::string(199, c);
    const std::string deep = mods.folder(deep_relative);
    ASSERT_GT(deep.size(), 1023u);
    mods.put(deep_relative + "/m/mod.ini", "name = Deep\n");
    mods.put(deep_relative + "/m/files/extra/readme.txt", "hello");
    Scan scan(deep);
    EXPECT_EQ(scan.catalog->folder, deep);
    const ModRecord& m = scan.mod("m");
    EXPECT_EQ(m.folder_path, deep + "/m");
    EXPECT_EQ(m.name, "Deep");
    ASSERT_EQ(m.files.size(), 1u) << scan.out;
    EXPECT_EQ(m.files[0].host_path, deep + "/m/files/extra/readme.txt");
    EXPECT_EQ(m.warnings + m.refused, 0) << scan.out;
    ModInfo info;
    ASSERT_TRUE(mods_catalog_get(scan.catalog, 0, &info));
    EXPECT_EQ(info.folder_path, deep + "/m");

    std::string too_long = mods.path();
    while (too_long.size() <= kOsPathMax) too_long += "/" + std::string(200, 'z');
    const std::string out = test_support::capture_stdout([&] { mods_catalog_free(mods_scan(too_long.c_str())); });
    EXPECT_NE(out.find("[mods] the mods folder " + too_long + " cannot be read ("), std::string::npos) << out;
    EXPECT_NE(out.find("): no mod is loaded"), std::string::npos) << out;
}

// A mod folder that lies near what the system opens keeps files past it: the mod.ini or data
// file there is refused with its path, where it read as missing. The files are made through
// their folder, as no whole path reaches them.
TEST(ModCatalog, AModsFileAtAPathPastWhatTheSystemOpensIsSaid) {
    ModsFolder mods;
    std::string deep;
    while (mods.path().size() + 1 + deep.size() < 3997) {
        if (!deep.empty()) deep += "/";
        deep += std::string(std::min<size_t>(200, 3997 - mods.path().size() - 1 - deep.size()), 'a');
    }
    const std::string folder = mods.folder(deep);
    ASSERT_EQ(folder.size(), 3997u);
    mods.put(deep + "/m/data/a.toml", "# read: its path fits\n");
    const std::string long_data = std::string(90, 'd') + ".toml";   // data/<it> passes 4,095 bytes
    const std::string n(92, 'n');                                    // <it>/mod.ini passes 4,095 bytes
    mods.folder(deep + "/" + n);
    const struct {
        std::string folder, name;
    } past[] = {{folder + "/m/data", long_data}, {folder + "/" + n, "mod.ini"}};
    for (const auto& p : past) {
        const int dir = open(p.folder.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(dir, 0);
        const int file = openat(dir, p.name.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(file, 0);
        ASSERT_EQ(write(file, "name = x\n", 9), 9);
        close(file);
        close(dir);
    }
    {
        Scan scan(folder);
        EXPECT_EQ(texts(scan.mod("m")),
                  (std::vector<std::string>{"1 data/a.toml: the file sets nothing",
                                            "2 data/" + long_data + ": the path is longer than the 4095 bytes the "
                                            "system opens; the file is not read"}))
            << scan.out;
        const std::vector<std::string> said = texts(scan.mod(n));
        ASSERT_FALSE(said.empty()) << scan.out;
        EXPECT_EQ(said[0], "2 " + folder + "/" + n + "/mod.ini: the path is longer than the 4095 bytes the system "
                           "opens; the file is not read");
    }
    for (const auto& p : past) {
        const int dir = open(p.folder.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(dir, 0);
        EXPECT_EQ(unlinkat(dir, p.name.c_str(), 0), 0);
        close(dir);
    }
}

TEST(ModCatalog, ReadsModIniAndResolvesRequires) {
    ModsFolder mods;
    mods.put("a/mod.ini",
             "\xEF\xBB\xBF[mod]\r\nname = \"Grass Pack\"\r\nauthor=\"\r\n; comment\r\nVERSION = 1.2\r\n"
             "requires = b, B, 'c'\r\nrequires = a, Moon Tiles, ghost\r\n");
    mods.folder("a/data");
    mods.put("b/mod.ini", "name = Shared\n");
    mods.folder("b/data");
    mods.put("c/mod.ini", "name = Moon Tiles\n");
    mods.folder("c/data");
    mods.put("d/mod.ini", "name = Shared\nrequires = Shared\n");
    mods.folder("d/data");
    Scan scan(mods.path());
    const ModRecord& a = scan.mod("a");
    EXPECT_EQ(a.name, "Grass Pack");
    EXPECT_EQ(a.author, "\"");
    EXPECT_EQ(a.version, "1.2");
    // 'c' is no folder and no title: single quotes are not taken off.
    EXPECT_EQ(a.requires_list, (std::vector<std::string>{"b", "'c'", "a", "c", "ghost"}));
    EXPECT_EQ(a.requires_index, (std::vector<int32_t>{1, -1, -1, 2, -1}));
    EXPECT_EQ(texts(a), (std::vector<std::string>{
                            "1 requires \"'c'\", which is not installed: the mod's entries that name its arenas are refused",
                            "1 mod.ini: requires names the mod itself (\"a\"); not used",
                            "1 requires \"ghost\", which is not installed: the mod's entries that name its arenas are "
                            "refused"}));
    EXPECT_EQ(scan.mod("d").requires_index, (std::vector<int32_t>{-1}));   // two mods have that title
    EXPECT_NE(scan.out.find("[mods] a: warning: mod.ini: requires names the mod itself"), std::string::npos);

    ModInfo info;
    ASSERT_TRUE(mods_catalog_get(scan.catalog, 0, &info));
    EXPECT_STREQ(info.requires_text, "b, 'c' (not installed), a (not installed), c, ghost (not installed)");
    EXPECT_EQ(info.warnings, 3);
    EXPECT_EQ(info.enabled, 1);
    int32_t severity = -1;
    char text[16];
    EXPECT_TRUE(mods_catalog_message(scan.catalog, 0, 2, &severity, text, sizeof text));
    EXPECT_EQ(severity, kModWarning);
    EXPECT_STREQ(text, "requires \"ghost");
    EXPECT_FALSE(mods_catalog_message(scan.catalog, 0, 3, &severity, text, sizeof text));
    EXPECT_FALSE(mods_catalog_get(scan.catalog, 4, &info));
}

// A mod.ini line the file cannot mean is refused with its line and the keys the file takes;
// the lines around it still count.
TEST(ModCatalog, ModIniTyposAreSaidWithTheirLineAndTheKeys) {
    const struct {
        const char* line;
        const char* said;
    } cases[] = {
        {"nmae = Drake", "unknown key \"nmae\""},
        {"requirs = marsh", "unknown key \"requirs\""},
        {"Name: Drake", "\"Name: Drake\" is not a key = value line"},
        {"= Drake", "unknown key \"\""},
        {"licence = MIT", "unknown key \"licence\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ModsFolder mods;
        mods.put("m/mod.ini", std::string("# my mod\nversion = 2\n") + c.line + "\r\nauthor = Me\n");
        mods.folder("m/data");
        mods.folder("marsh/data");
        Scan scan(mods.path());
        const ModRecord& m = scan.mod("m");
        EXPECT_EQ(texts(m), (std::vector<std::string>{std::string("2 mod.ini line 3: ") + c.said +
                                                      " (keys: name, author, version, description, requires)"}));
        EXPECT_NE(scan.out.find(std::string("[mods] m: refused: mod.ini line 3: ") + c.said), std::string::npos)
            << scan.out;
        EXPECT_EQ(m.name, "m");
        EXPECT_EQ(m.version, "2");
        EXPECT_EQ(m.author, "Me");
        EXPECT_TRUE(m.requires_list.empty());
    }
    // Comments, section lines and blank lines are no typos; the keys take any case.
    ModsFolder mods;
    mods.put("m/mod.ini", "; notes\n[mod]\n\n  # more\nNAME = Marsh\nRequires = marsh\n");
    mods.folder("m/data");
    mods.folder("marsh/data");
    Scan scan(mods.path());
    EXPECT_TRUE(scan.mod("m").messages.empty()) << scan.out;
    EXPECT_EQ(scan.mod("m").requires_index, (std::vector<int32_t>{1}));
}

// A '#' or ';' after a value stays in it, as the guide has it, and is said: a data file
// refuses the same ';', and a player who meant a comment sees his name with it.
TEST(ModCatalog, ACommentMarkAfterAModIniValueIsKeptAndSaid) {
    const struct {
        const char* line;
        const char* name;
        std::vector<std::string> said;
    } cases[] = {
        {"name = Drake ; my first mod", "Drake ; my first mod",
         {"1 mod.ini line 1: the name holds \" ; my first mod\": a ';' begins a comment only at the start of a line, "
          "so it is kept in the value (put the comment on a line of its own)"}},
        {"name = Drake\t# mine", "Drake\t# mine",
         {"1 mod.ini line 1: the name holds \"\\x09# mine\": a '#' begins a comment only at the start of a line, so "
          "it is kept in the value (put the comment on a line of its own)"}},
        {"name = Drake#2;b", "Drake#2;b", {}},  // no blank before it: a part of the name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ModsFolder mods;
        mods.put("m/mod.ini", std::string(c.line) + "\n");
        mods.folder("m/data");
        Scan scan(mods.path());
        EXPECT_EQ(scan.mod("m").name, c.name);
        EXPECT_EQ(texts(scan.mod("m")), c.said);
    }
}

// A mod.ini or a data folder that is there but cannot be read is said as such, with the
// system's reason, never taken for one that is missing.
TEST(ModCatalog, AnUnreadableModIniOrDataFolderIsSaidWithItsReason) {
    ModsFolder mods;
    const std::string ini = mods.put("m/mod.ini", "name = Drake\nrequires = marsh\n");
    mods.folder("m/data");
    const std::string data = mods.folder("d/data");
    mods.put("d/data/monster.toml", "");
    std::filesystem::permissions(ini, std::filesystem::perms::none);
    std::filesystem::permissions(data, std::filesystem::perms::none);
    std::vector<std::string> m_said, d_said;
    {
        const OsPermissionsHold as_a_player;
        ASSERT_TRUE(as_a_player.holds()) << "file permissions must hold for the test";
        Scan scan(mods.path());
        m_said = texts(scan.mod("m"));
        d_said = texts(scan.mod("d"));
    }
    std::filesystem::permissions(ini, std::filesystem::perms::owner_all);
    std::filesystem::permissions(data, std::filesystem::perms::owner_all);
    EXPECT_EQ(m_said, std::vector<std::string>{"2 mod.ini cannot be read (Permission denied): the mod's name, version "
                                               "and requires are not known"});
    EXPECT_EQ(d_said, std::vector<std::string>{"2 data: the data folder cannot be read (Permission denied): none of "
                                               "its files is used"});
}

// A mod.ini in another encoding is said as such: UTF-16 in one sentence, a byte of another
// encoding with its line and position; a text past its field is cut between letters, and said.
TEST(ModCatalog, ModIniInAnotherEncodingOrPastItsFieldsIsSaid) {
    auto utf16 = [](bool little_endian, const std::string& text) {
        std::string out = little_endian ? "\xFF\xFE" : "\xFE\xFF";
        for (char c : text) out += little_endian ? std::string{c, '\0'} : std::string{'\0', c};
        return out;
    };
    std::string umlauts;
    for (int i = 0; i < 24; ++i) umlauts += "\xC3\xBC";
    const std::string long_name = std::string(48, 'a') + umlauts;   // 96 bytes, the last letter across 95
    const struct {
        const char* what;
        std::string ini;
        std::string name;
        std::vector<std::string> said;
    } cases[] = {
        {"UTF-16 LE", utf16(true, "name = Marsh\r\nrequires = marsh\r\n"), "m",
         {"2 mod.ini: the file is saved as UTF-16 (it begins with the bytes FF FE): save it as UTF-8; none of its "
          "lines is read"}},
        {"UTF-16 BE", utf16(false, "name = Marsh\r\n"), "m",
         {"2 mod.ini: the file is saved as UTF-16 (it begins with the bytes FE FF): save it as UTF-8; none of its "
          "lines is read"}},
        {"UTF-16 LE without a mark", utf16(true, "name = Marsh\r\nrequires = marsh\r\n").substr(2), "m",
         {"2 mod.ini: the file is saved as UTF-16 (every second byte of it is 00, with no byte order mark: "
          "little-endian): save it as UTF-8; none of its lines is read"}},
        {"a requires of control bytes", "requires = gone\x1B[2Jpack\x07\n", "m",
         {"1 requires \"gone\\x1B[2Jpack\\x07\", which is not installed: the mod's entries that name its arenas are "
          "refused"}},
        {"a Latin-1 letter", "version = 2\nname = Caf\xE9 Marsh\n", "m",
         {"2 mod.ini line 2: the value of \"name\" is not UTF-8 (byte 0xE9 at position 4; save the file as UTF-8); "
          "the line is not used"}},
        {"a name past 95 bytes", "name = " + long_name + "\n", std::string(48, 'a') + umlauts.substr(0, 46),
         {"1 mod.ini line 1: the name is longer than 95 bytes: it is cut to \"" + std::string(48, 'a') +
          umlauts.substr(0, 46) + "\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModsFolder mods;
        mods.put("m/mod.ini", c.ini);
        mods.folder("m/data");
        mods.folder("marsh/data");
        Scan scan(mods.path());
        EXPECT_EQ(texts(scan.mod("m")), c.said) << scan.out;
        EXPECT_EQ(scan.mod("m").name, c.name);
    }
    ModsFolder mods;
    mods.put("m/mod.ini", "author = " + std::string(62, 'x') + "\xC3\xA9\nversion = 1.0-" + std::string(30, 'b') +
                              "\ndescription = " + std::string(300, 'd') + "\n");
    mods.folder("m/data");
    Scan scan(mods.path());
    const ModRecord& m = scan.mod("m");
    EXPECT_EQ(m.author, std::string(62, 'x'));
    EXPECT_EQ(m.version.size(), 31u);
    EXPECT_EQ(m.description, std::string(255, 'd'));
    EXPECT_EQ(m.warnings, 3) << scan.out;
    EXPECT_NE(scan.out.find("mod.ini line 1: the author is longer than 63 bytes"), std::string::npos) << scan.out;
    EXPECT_NE(scan.out.find("mod.ini line 3: the description is longer than 255 bytes"), std::string::npos);
}

// mod.ini's texts reach the Mods page and the manifest's tab-separated lines with their
// control bytes shown as \xNN: an escape code, a bell or a tab of the modder's is never sent raw.
TEST(ModCatalog, ModIniTextsWithControlBytesAreShownPrintable) {
    ModsFolder mods;
    mods.put("m/mod.ini", "name = Fen\x1B[31m\nauthor = Bo\x07\nversion = 1\t2\ndescription = wet\x1B[2J\n"
                          "requires = gone\x07\n");
    mods.folder("m/data");
    Scan scan(mods.path());
    ModInfo info;
    ASSERT_TRUE(mods_catalog_get(scan.catalog, 0, &info));
    EXPECT_STREQ(info.name, "Fen\\x1B[31m");
    EXPECT_STREQ(info.author, "Bo\\x07");
    EXPECT_STREQ(info.version, "1\\x092");
    EXPECT_STREQ(info.description, "wet\\x1B[2J");
    EXPECT_STREQ(info.requires_text, "gone\\x07 (not installed)");
    ModSet* set = nullptr;
    test_support::capture_stdout([&] { set = mods_resolve(scan.catalog, "", "", 1); });
    ASSERT_NE(set, nullptr);
    ModInfoRow row{};
    ASSERT_EQ(mods_enabled_rows(set, &row, 1), 1);
    EXPECT_STREQ(row.name, "Fen\\x1B[31m");
    EXPECT_STREQ(row.version, "1\\x092");
    mods_set_release(set);
}

// A folder name is said by what is wrong with it: not UTF-8 (a Latin-1 archive's), or past 95 bytes.
TEST(ModCatalog, AFolderNameNotInUtf8OrPastItsBytesIsSaidAsSuch) {
    ModsFolder mods;
    mods.folder("Gr\xFC\xDF" "e Mod/data");
    std::string umlauts;
    for (int i = 0; i < 48; ++i) umlauts += "\xC3\xBC";
    mods.folder(umlauts + "/data");
    Scan scan(mods.path());
    EXPECT_TRUE(scan.names().empty());
    EXPECT_NE(scan.out.find("[mods] ignored \"Gr\\xFC\\xDFe Mod\": the mod folder name is not UTF-8"),
              std::string::npos) << scan.out;
    EXPECT_EQ(scan.out.find("control characters"), std::string::npos) << scan.out;
    EXPECT_NE(scan.out.find("[mods] ignored a folder with a name longer than 95 bytes: " + umlauts), std::string::npos)
        << scan.out;
}

// Every line end an editor writes ends a line: a file of CR line ends keeps its requires.
TEST(ModCatalog, ModIniLinesEndInLfCrlfOrALoneCr) {
    for (const char* end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(end)));
        ModsFolder mods;
        mods.put("m/mod.ini", std::string("# my mod") + end + "name = Marsh Tiles" + end + "requires = marsh" + end +
                                  end + "version = 2");
        mods.folder("m/data");
        mods.folder("marsh/data");
        Scan scan(mods.path());
        const ModRecord& m = scan.mod("m");
        EXPECT_TRUE(m.messages.empty()) << scan.out;
        EXPECT_EQ(m.name, "Marsh Tiles");
        EXPECT_EQ(m.version, "2");
        EXPECT_EQ(m.requires_index, (std::vector<int32_t>{1}));
    }
}

// A file past the limit says so and reads only its whole lines before it; a NUL byte is
// shown where it stands, in a key and in a value.
TEST(ModCatalog, ModIniPastItsLimitOrWithANulByteIsSaid) {
    ModsFolder mods;
    std::string big = "name = Big\n";
    while (big.size() < kModIniBytes - 8) big += "# padding\n";
    big += "version = 123456789\nrequires = marsh\n";   // the version line crosses the limit
    mods.put("big/mod.ini", big);
    mods.put("nul/mod.ini", std::string("na\0me = Drake\nauthor = Me\0You\nversion = 3\n", 42));
    for (const char* name : {"big/data", "nul/data", "marsh/data"}) mods.folder(name);
    Scan scan(mods.path());
    const ModRecord& b = scan.mod("big");
    const std::string version_line = std::to_string(std::count(big.begin(), big.end(), '\n') - 1);
    EXPECT_EQ(texts(b), (std::vector<std::string>{"1 mod.ini: the file is larger than 65536 bytes: only the lines "
                                                  "within its first 65536 bytes are read; line " +
                                                  version_line +
                                                  " (\"version = 123456789\") and the lines after it are left "
                                                  "out"}));
    EXPECT_EQ(b.name, "Big");
    EXPECT_EQ(b.version, "") << "a line cut at the limit is not read as a shorter value";
    EXPECT_TRUE(b.requires_list.empty());
    // The advice for what marsh gives names the unread line, not a line to add that is there.
    const std::string requires_line = std::to_string(std::count(big.begin(), big.end(), '\n'));
    EXPECT_EQ(mods_require_hint(b, "marsh", "arena 20"),
              "\"marsh\" defines arena 20: this mod's mod.ini requires it at line " + requires_line +
                  ", past its first 65536 bytes, which is not read (move the line up or make the file smaller)");
    // Another requirement it lacks is to be added within the bytes that are read: at the
    // file's end it would not be read either.
    EXPECT_EQ(mods_require_hint(b, "nul", "arena 21"),
              "\"nul\" defines arena 21: add `requires = nul` to this mod's mod.ini within its first 65536 bytes "
              "(the lines after them are not read) to use it");
    EXPECT_EQ(mods_require_hint(scan.mod("nul"), "marsh", "arena 20"),
              "\"marsh\" defines arena 20: add `requires = marsh` to this mod's mod.ini to use it");
    const ModRecord& n = scan.mod("nul");
    EXPECT_EQ(texts(n), (std::vector<std::string>{
                            "2 mod.ini line 1: unknown key \"na\\x00me\" (keys: name, author, version, description, "
                            "requires)",
                            "2 mod.ini line 2: the value of \"author\" holds a NUL byte (\"Me\\x00You\"); the line is "
                            "not used"}));
    EXPECT_EQ(n.name, "nul");
    EXPECT_EQ(n.author, "");
    EXPECT_EQ(n.version, "3");
}

TEST(ModCatalog, WarnsAboutAnEmptyModAndCountsMessagesPastTheStoredOnes) {
    ModsFolder mods;
    mods.folder("empty");
    std::string ini;
    for (int i = 0; i < 70; ++i) ini += "requires = m" + std::to_string(i) + "\n";
    mods.put("many/mod.ini", ini);
    mods.folder("many/data");
    Scan scan(mods.path());
    EXPECT_EQ(texts(scan.mod("empty")),
              (std::vector<std::string>{"1 no files or data folder (" + mods.path() +
                                        "/empty): the mod has nothing to load"}));
    const ModRecord& many = scan.mod("many");
    EXPECT_EQ(many.messages.size(), 64u);
    EXPECT_EQ(many.warnings, 54 + 16);   // 54 past the 16 kept, 16 not installed
}

TEST(ModFiles, PathRules) {
    const struct {
        const char* path;
        int allowed;
    } cases[] = {
        {"Model/MONSTER.MRG/042.dat", 1}, {"movie/intro.thp", 1}, {"caf\xC3\xA9.bin", 1}, {"", 0}, {"/abs", 0},
        {"\\abs", 0}, {"a/../b", 0}, {"./a", 0}, {"a//b", 0}, {"a/", 0}, {"a:b", 0}, {"a\\b", 0},
        {"a?", 0}, {"a|b", 0}, {"a\"b", 0}, {"dot./x", 0}, {"space /x", 0}, {"tab\tx", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(mod_path_allowed(c.path), c.allowed) << c.path;
}

TEST(ModFiles, ChecksRecordsAndWholeFiles) {
    ModsFolder mods;
    const std::string files = "m/files/";
    mods.put(files + "sd_intr/SECTL.MRG/003.bin", std::string(256, 'a'));
    mods.put(files + "sd_intr/SECTL.MRG/4.bin", std::string(257, 'a'));
    mods.put(files + "sd_intr/SECTL.MRG/250", "x");
    mods.put(files + "sd_intr/SECTL.MRG/256.bin", "x");
    mods.put(files + "sd_intr/SECTL.MRG/abc.bin", "x");
    mods.put(files + "sd_intr/SECTL.MRG/sub/001.bin", "x");
    mods.put(files + "Texture/PICTURE.MRG/001.tpl", "");
    mods.put(files + "effect/B_MODULE.MRG", "code");
    mods.put(files + "a01.lsc", "short");
    mods.put(files + "extra/readme.txt", "hello");
    Scan scan(mods.path());
    const ModRecord& m = scan.mod("m");
    std::vector<std::string> accepted;
    for (const ModFileEntry& f : m.files)
        accepted.push_back(f.disc_path + (f.archive ? " #" + std::to_string(f.record) : ""));
    EXPECT_EQ(accepted, (std::vector<std::string>{"extra/readme.txt", "sd_intr/sectl.mrg #3", "sd_intr/sectl.mrg #250"}));
    EXPECT_EQ(m.records, 2);
    EXPECT_EQ(m.whole_files, 1);
    const std::vector<std::string> messages = texts(m);
    auto has = [&](const std::string& text) {
        return std::find(messages.begin(), messages.end(), text) != messages.end();
    };
    EXPECT_TRUE(has("2 files/sd_intr/SECTL.MRG/4.bin: 257 bytes do not fit record 4 of sd_intr/SECTL.MRG, which has "
                    "room for 256 bytes (" + std::string(asset_catalog_find("sd_intr/SECTL.MRG")->description) + ")"));
    EXPECT_TRUE(has("0 files/sd_intr/SECTL.MRG/250: appends record 250 past the 248 records of the disc's file; the "
                    "game's own range checks may not reach it yet"));
    EXPECT_TRUE(has("2 files/sd_intr/SECTL.MRG/abc.bin: a file inside sd_intr/SECTL.MRG is a record and must be named "
                    "<index>.<ext> (decimal record index)"));
    EXPECT_TRUE(has("2 files/sd_intr/SECTL.MRG/sub/001.bin: inside the folder sd_intr/sectl.mrg, which stands for the "
                    "archive: its record files go directly in it"));
    EXPECT_TRUE(has("2 files/Texture/PICTURE.MRG/001.tpl: the file is empty"));
    EXPECT_TRUE(has("0 files/extra/readme.txt: not a file the game reads (yet); it is added to the disc under that name"));
    bool past = false, code = false, script = false;
    for (const std::string& text : messages) {
        past = past || text.find("256.bin: record 256 is past the last record the game can address (255)") != std::string::npos;
        code = code || text.rfind("2 files/effect/B_MODULE.MRG: REL code modules", 0) == 0;
        script = script || text.rfind("2 files/a01.lsc: 5 bytes; the game's file is 16688 bytes", 0) == 0;
    }
    EXPECT_TRUE(past);
    EXPECT_TRUE(code);
    EXPECT_TRUE(script);
}

// files/ holds disc paths: one past the disc's 159 bytes is refused by that limit, and
// the sentence says which limit it is.
TEST(ModFiles, AFilesPathPastADiscPathsLimitIsRefusedNamingIt) {
    ModsFolder mods;
    const std::string folder(40, 'f');
    const std::string rel = folder + "/" + folder + "/" + folder + "/" + folder + "/x.bin";  // 170 bytes
    mods.put("m/files/" + rel, "x");
    Scan scan(mods.path());
    EXPECT_TRUE(scan.mod("m").files.empty());
    EXPECT_EQ(texts(scan.mod("m")), (std::vector<std::string>{"2 files/" + rel + ": the path is longer than the 159 "
                                                              "bytes of a disc path (files/ holds the disc's paths)"}));
}

TEST(ModFiles, LinksThatLeaveTheFilesFolderAreRefusedAndDeepFoldersAreNotEntered) {
    ModsFolder mods;
    const std::string outside = mods.put("_outside/secret.bin", "secret");
    mods.put("_outside/dir/x.bin", "x");
    mods.link("m/files/leak.bin", outside);
    mods.link("m/files/leakdir", mods.path() + "/_outside/dir");
    const std::string inside = mods.put("m/files/real.bin", "ok");
    mods.link("m/files/alias.bin", inside);
    std::string deep = "m/files";
    for (int i = 0; i < 13; ++i) deep += "/d" + std::to_string(i);
    mods.put(deep + "/far.bin", "x");
    mods.link("n/files", mods.path() + "/_outside");
    Scan scan(mods.path());
    std::vector<std::string> accepted;
    for (const ModFileEntry& f : scan.mod("m").files) accepted.push_back(f.disc_path);
    EXPECT_EQ(accepted, (std::vector<std::string>{"alias.bin", "real.bin"}));
    const std::vector<std::string> messages = texts(scan.mod("m"));
    auto has = [&](const std::string& text) {
        return std::find(messages.begin(), messages.end(), text) != messages.end();
    };
    EXPECT_TRUE(has("2 files/leak.bin: a link that leaves the mod's files folder"));
    EXPECT_TRUE(has("2 files/leakdir: a link to a folder outside the mod's files folder"));
    EXPECT_TRUE(has("2 files/d0/d1/d2/d3/d4/d5/d6/d7/d8/d9/d10/d11/d12: folders nested more than 12 deep below "
                    "files/, the most a mod may have: this folder and what it holds are not read"));
    EXPECT_EQ(texts(scan.mod("n")),
              (std::vector<std::string>{"2 the files folder is a link that leaves the mod's folder"}));

    // Containment holds again when a file is opened: a link swapped in after the scan is refused.
    std::filesystem::remove(inside);
    std::filesystem::create_symlink(outside, inside);
    std::string bytes;
    const ModFileEntry& real = scan.mod("m").files[1];
    EXPECT_FALSE(mod_file_load(real.root.c_str(), real.host_path.c_str(), 6, bytes));
}

// A mod reached through a link whose real folder lies deep on the disk: a plain folder in
// it whose real path passes what the system opens is still inside, and read. Folders
// nested past the limit are said with their whole path and the limit, however long.
TEST(ModFiles, AFolderDeepOnTheDiskUnderALinkedModIsReadAndDeepNestingIsSaidWhole) {
    ModsFolder mods;
    const test_support::TempDir far;
    // Made folder by folder from open handles: no path spelt passes the system's limit.
    int fd = open(far.path().c_str(), O_RDONLY | O_DIRECTORY);
    std::string real = far.path();
    auto enter = [&](const std::string& name) {
        ASSERT_EQ(mkdirat(fd, name.c_str(), 0700), 0) << real.size();
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
        real += "/" + name;
    };
    while (real.size() < 3950) enter(std::string(std::min<size_t>(200, 3950 - real.size()), 'r'));
    const std::string mod_real = real;
    for (const char* name : {"m", "files"}) enter(name);
    const std::string deep(150, 'x');
    enter(deep);
    ASSERT_GT(real.size(), 4095u);
    const int file = openat(fd, "a.bin", O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(write(file, "ok", 2), 2);
    close(file);
    close(fd);
    mods.link("m", mod_real + "/m");
    // A file link into it cannot be followed to its real path: said as such, not as one that leaves.
    mods.link("l/files/far.bin", "../../m/files/" + deep + "/a.bin");
    std::string nested = "n/files";
    for (int i = 0; i < 13; ++i) nested += "/" + std::string(40, static_cast<char>('a' + i));
    mods.put(nested + "/far.bin", "x");
    Scan scan(mods.path());
    std::vector<std::string> accepted;
    for (const ModFileEntry& f : scan.mod("m").files) accepted.push_back(f.disc_path);
    EXPECT_EQ(accepted, std::vector<std::string>{deep + "/a.bin"}) << testing::PrintToString(texts(scan.mod("m")));
    // And the game reads it: opening it tells "inside" the same way, with no real path spelt.
    if (!scan.mod("m").files.empty()) {
        const ModFileEntry& far_file = scan.mod("m").files[0];
        std::string bytes;
        EXPECT_TRUE(mod_file_load(far_file.root.c_str(), far_file.host_path.c_str(), 2, bytes)) << far_file.host_path;
        EXPECT_EQ(bytes, "ok");
    }
    EXPECT_EQ(texts(scan.mod("l")),
              std::vector<std::string>{"2 files/far.bin: the link cannot be followed (File name too long)"});
    const std::string thirteenth = nested.substr(2);  // files/ and the 13 folders
    EXPECT_EQ(texts(scan.mod("n")),
              std::vector<std::string>{"2 " + thirteenth + ": folders nested more than 12 deep below files/, the most a "
                                       "mod may have: this folder and what it holds are not read"});
}

}  // namespace
