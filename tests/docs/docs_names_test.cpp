// The names that README.md and the pages under docs/ give a reader (options,
// settings keys, environment switches, file names, links) are the program's own:
// each is looked up in the table the program itself uses, so a renamed or
// misspelt name fails here instead of misleading a player. And every page that
// the program's own texts point to exists.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/env_switches.h"
#include "platform/base/trace_channels.h"
#include "port/src/app/command_line.h"
#include "port/src/mods/moddata_schema.h"
#include "port/src/settings/settings.h"
#include "tests/support/run_program.h"
#include "tests/support/text_pattern.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSourceRoot = TALVOR_SOURCE_DIR;

// README.md and every page under docs/, as (name, text).
std::vector<std::pair<std::string, std::string>> pages() {
    std::vector<std::pair<std::string, std::string>> out = {{"README.md", test_support::read_text_file(kSourceRoot / "README.md")}};
    for (const auto& entry : fs::directory_iterator(kSourceRoot / "docs"))
        if (entry.path().extension() == ".md")
            out.emplace_back("docs/" + entry.path().filename().string(), test_support::read_text_file(entry.path()));
    return out;
}

// The texts the names are looked up in, read once.
struct ProgramTables {
    std::string usage;
    std::string scripts;                    // tools/*.sh: the options of the set-up scripts
    std::set<std::string> switches;
    std::set<std::string> setting_groups;   // "audio" of audio.master
    std::vector<std::string> literals;      // the string literals of the program's sources

    ProgramTables() {
        usage = port_usage_text();
        for (const auto& entry : fs::directory_iterator(kSourceRoot / "tools"))
            if (entry.path().extension() == ".sh") scripts += test_support::read_text_file(entry.path());
        for (const platform::EnvSwitchInfo& s : platform::env_switch_table()) switches.insert(s.name);
        for (int32_t c = 0; c < kTraceChannels; ++c) switches.insert(trace_channel_info(c)->variable);
        settings_clear();
        port_register_settings();
        for (size_t i = 0; i < settings_count(); ++i) {
            const std::string key = settings_descriptor_at(i)->key;
            setting_groups.insert(key.substr(0, key.find('.')));
            // Every setting can be given as PORT_<KEY>.
            std::string variable = "PORT_";
            for (char ch : key) variable += ch == '.' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            switches.insert(variable);
        }
        for (const char* layer : {"port", "platform", "tools"})
            for (const auto& entry : fs::recursive_directory_iterator(kSourceRoot / layer)) {
                const std::string ext = entry.path().extension().string();
                if (ext != ".cpp" && ext != ".h" && ext != ".sh") continue;
                const std::string text = test_support::read_text_file(entry.path());
                for (size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at + 1)) {
                    const size_t end = text.find_first_of("\"\n", at + 1);
                    if (end == std::string::npos) break;
                    if (text[end] == '"') literals.push_back(text.substr(at + 1, end - at - 1));
                    at = end;
                }
            }
    }
};

const ProgramTables& tables() {
    static const ProgramTables t;
    return t;
}

bool known_option(const std::string& option) {
    const ProgramTables& t = tables();
    // The test programs' own.
    if (option.rfind("--gtest_", 0) == 0 || option == test_support::kListProgramSuitesOption) return true;
    const test_support::Pattern whole(option + "(?![a-z0-9_-])");
    return whole.search(t.usage) || whole.search(t.scripts);
}

bool known_switch(const std::string& name) {
    const std::set<std::string>& switches = tables().switches;
    if (switches.count(name)) return true;
    // A family named by its prefix (the PORT_FRAMEGEN_ switches).
    if (name.back() == '_')
        for (const std::string& s : switches)
            if (s.rfind(name, 0) == 0) return true;
    return false;
}

bool name_character(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Whether `text` holds `name` as a name of its own: `terrain.cell` is not in
// "terrain.cells".
bool spells_whole(const std::string& text, const std::string& name) {
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const size_t end = at + name.size();
        const bool starts = at == 0 || !name_character(text[at - 1]) || !name_character(name.front());
        const bool ends = end == text.size() || !name_character(text[end]) || !name_character(name.back());
        if (starts && ends) return true;
    }
    return false;
}

// A file (or member) name is known when it is a file of the tree, or when the
// program's sources spell it; a placeholder (<n>, digits) stands for whatever the
// program formats there.
bool known_file(const std::string& name) {
    std::error_code error;
    for (const fs::path& base : {kSourceRoot, kSourceRoot / "docs", kSourceRoot / "docs/examples/mods"})
        if (fs::exists(base / name, error)) return true;
    // A file the set-up scripts write (the test disc) is there only after they ran.
    if (tables().scripts.find(name) != std::string::npos) return true;
    const std::string file = name.substr(name.find_last_of('/') + 1);
    const std::vector<std::string>& literals = tables().literals;
    for (const std::string& literal : literals)
        if (spells_whole(literal, file)) return true;
    const size_t first = file.find_first_of("<0123456789");
    if (first == std::string::npos) return false;
    const size_t last = file.find_last_of(">0123456789");
    const std::string head = file.substr(0, first), tail = file.substr(last + 1);
    for (const std::string& literal : literals) {
        const size_t h = literal.find(head);
        if (h != std::string::npos && literal.find(tail, h + head.size()) != std::string::npos) return true;
    }
    return false;
}

bool is_mod_section(const std::string& group) {
    static const std::set<std::string> kSections = {"text",       "effect_skin", "new_monster", "new_stage",
                                                    "new_arena",  "enemy_route", "props"};
    return kSections.count(group) || moddata_table_find(group.c_str()) != nullptr;
}

// What is wrong with a dotted name in code: a settings key that is not registered,
// a file that neither the tree nor the program has, or a name that is none of
// these; empty when it is fine.
std::string dotted_problem(const std::string& name) {
    const std::string group = name.substr(0, name.find('.'));
    if (tables().setting_groups.count(group)) {
        if (name.find('<') != std::string::npos) return "";
        return settings_find_descriptor(name.c_str()) ? "" : "no such setting";
    }
    if (is_mod_section(group)) return "";
    static const test_support::Pattern kFile(
        R"(.*\.(md|toml|ini|txt|csv|png|dds|bin|dat|lsc|tpl|iso|wav|thp|qzreplay|sh|MRG))");
    if (kFile.full_match(name)) return known_file(name) ? "" : "no such file";
    // A member inside a section (`terrain.cells`, `icon.<n>.x`): the program's own
    // messages spell it.
    return known_file(name) ? "" : "not a setting, a mod data table, a file or a name the program uses";
}

// Every name of a Markdown text that the program does not know, one line each.
std::vector<std::string> unknown_names(const std::string& markdown) {
    std::vector<std::string> out;
    static const test_support::Pattern kOption(R"((^|[^A-Za-z0-9_-])(--[a-z][a-z0-9_-]*))");
    for (const test_support::Match& found : kOption.find_all(markdown))
        if (!known_option(found[2])) out.push_back("option " + found[2]);
    static const test_support::Pattern kSwitch(R"(PORT_[A-Z0-9_]*)");
    for (const test_support::Match& found : kSwitch.find_all(markdown))
        if (!known_switch(found[0])) out.push_back("switch " + found[0]);
    // Inline code: a settings key, a mod data path or a file name (with a value after
    // it, as in `audio.music = 80`, the name alone).
    static const test_support::Pattern kCode(R"(`([^`\n]+)`)");
    static const test_support::Pattern kDotted(R"([A-Za-z0-9_<>/-]*[A-Za-z0-9_>]\.[A-Za-z0-9_.<>]*[A-Za-z0-9>])");
    for (const test_support::Match& found : kCode.find_all(markdown)) {
        const std::string code = found[1];
        const std::string name = code.substr(0, code.find_first_of(" ="));
        if (!kDotted.full_match(name)) continue;
        const std::string problem = dotted_problem(name);
        if (!problem.empty()) out.push_back(name + ": " + problem);
    }
    return out;
}

TEST(DocsNames, EveryNameInTheGuideIsTheProgramsOwn) {
    for (const auto& [page, text] : pages()) {
        ASSERT_FALSE(text.empty()) << page;
        EXPECT_EQ(unknown_names(text), std::vector<std::string>{}) << page;
    }
}

TEST(DocsNames, AMisspeltNameOfEachKindIsFound) {
    const struct {
        const char* markdown;
        const char* found;
    } kCases[] = {
        {"Run `build/talvor_qz --verfy-disc`.", "option --verfy-disc"},
        {"Set `PORT_SELFTEST_SKP=mods`.", "switch PORT_SELFTEST_SKP"},
        {"Set `graphics.fsp = 60` in the file.", "graphics.fsp: no such setting"},
        {"Set `grahpics.fps = 60` in the file.", "grahpics.fps: not a setting, a mod data table, a file or a name the program uses"},
        {"Open `talvr_qz.ini`.", "talvr_qz.ini: no such file"},
        {"Write `mods/x/mod.toml`.", "mods/x/mod.toml: no such file"},
        // A name that only a longer name of the program holds.
        {"Set `terrain.cell` of the stage.", "terrain.cell: not a setting, a mod data table, a file or a name the program uses"},
    };
    for (const auto& c : kCases) EXPECT_EQ(unknown_names(c.markdown), std::vector<std::string>{c.found}) << c.markdown;
    // The same names spelt right.
    EXPECT_EQ(unknown_names("`build/talvor_qz --verify-disc`, `PORT_SELFTEST_SKIP`, `graphics.fps = 60`, "
                            "`talvor_qz.ini`, `mods/x/mod.ini`, `monster.5.base_hp`, `PORT_GRAPHICS_FPS`"),
              std::vector<std::string>{});
}

// The pages that texts name, as paths from the source root: a page named
// without its folder ("see lighting.md") is one of docs/.
std::set<std::string> named_pages(const std::vector<std::string>& texts) {
    static const test_support::Pattern kPage(R"((^|[^A-Za-z0-9_./-])((docs/)?[a-z0-9-]+\.md)(?![A-Za-z0-9_]))");
    std::set<std::string> named;
    for (const std::string& text : texts)
        for (const test_support::Match& found : kPage.find_all(text))
            named.insert(found.matched(3) ? found[2] : "docs/" + found[2]);
    return named;
}

TEST(DocsNames, EveryPageTheProgramNamesExists) {
    const std::set<std::string> named = named_pages(tables().literals);
    EXPECT_FALSE(named.empty());
    for (const std::string& page : named) EXPECT_TRUE(fs::exists(kSourceRoot / page)) << page;
}

TEST(DocsNames, APageIsFoundWithOrWithoutItsFolder) {
    EXPECT_EQ(named_pages({"light experiments (see lighting.md)", "routes (enemy-routes.md).",
                           "docs/new-missions.md, new-maps.md", "x/other.md and README.md"}),
              (std::set<std::string>{"docs/enemy-routes.md", "docs/lighting.md", "docs/new-maps.md",
                                     "docs/new-missions.md"}));
}

TEST(DocsNames, EveryPageIsLinkedFromTheReadmeAndEveryLinkLeadsToAFile) {
    const std::string readme = test_support::read_text_file(kSourceRoot / "README.md");
    static const test_support::Pattern kLink(R"(\]\(([^)#\s]+)(#[^)]*)?\))");
    for (const auto& [page, text] : pages()) {
        if (page != "README.md") {
            EXPECT_NE(readme.find("](" + page + ")"), std::string::npos) << page << " is not linked from README.md";
        }
        const fs::path base = page == "README.md" ? kSourceRoot : kSourceRoot / "docs";
        for (const test_support::Match& found : kLink.find_all(text)) {
            const std::string target = found[1];
            if (target.rfind("http", 0) == 0) continue;
            EXPECT_TRUE(fs::exists(base / target)) << page << " links to " << target;
        }
    }
}

}  // namespace
