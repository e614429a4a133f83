// The rules of the source trees. The game's tree (port/core/src/game/), the port
// layer (port/src/) and the SDK layer (platform/) keep their files in folders, each
// with a README that says which folders of its tree it may include; a folder
// includes itself and those it names, the names never run in a circle, and no
// tree includes a tree above it. The game's folders also say their kind, and no
// scene includes another scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

// What sets one tree's rules apart from another's.
struct TreeRules {
    std::string include_prefix;              // "port/src/": the tree's own includes start so
    bool kinds;                              // folders say "Kind: layer", "scene" or "top"
    std::set<std::string> files_beside;      // files allowed beside the folders
};

const TreeRules kGameRules{"port/core/src/game/", true, {}};
const TreeRules kPortRules{"port/src/", false, {"CMakeLists.txt"}};
const TreeRules kPlatformRules{"platform/", false, {"CMakeLists.txt"}};

struct Folder {
    std::string kind;  // "layer", "scene" or "top"
    std::set<std::string> may_include;
};

std::vector<std::string> file_lines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

std::set<std::string> folder_list(const std::string& text) {
    std::set<std::string> names;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        item.erase(0, item.find_first_not_of(' '));
        if (item.empty() || item[0] == '(') continue;
        if (item.back() == '/') item.pop_back();
        names.insert(item);
    }
    return names;
}

bool source_file(const fs::path& p) { return p.extension() == ".h" || p.extension() == ".cpp"; }

// Every #include of a header of the tree in the files below `folder`: (file:line, target folder).
std::vector<std::pair<std::string, std::string>> tree_includes(const fs::path& folder, const std::string& prefix) {
    const std::string directive = "#include \"" + prefix;
    std::vector<std::pair<std::string, std::string>> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || !source_file(entry.path())) continue;
        const std::vector<std::string> lines = file_lines(entry.path());
        for (size_t i = 0; i < lines.size(); ++i) {
            if (!starts_with(lines[i], directive)) continue;
            const std::string rest = lines[i].substr(directive.size());
            const size_t slash = rest.find('/');
            found.emplace_back(fs::relative(entry.path(), folder).string() + ":" + std::to_string(i + 1),
                               slash == std::string::npos ? "" : rest.substr(0, slash));
        }
    }
    return found;
}

bool has_cycle(const std::map<std::string, Folder>& folders) {
    std::map<std::string, int> state;  // 1 on the path, 2 done
    auto visit = [&](auto&& self, const std::string& name) -> bool {
        if (state[name] == 1) return true;
        if (state[name] == 2) return false;
        state[name] = 1;
        const auto it = folders.find(name);
        if (it != folders.end())
            for (const std::string& next : it->second.may_include)
                if (self(self, next)) return true;
        state[name] = 2;
        return false;
    };
    for (const auto& [name, folder] : folders)
        if (visit(visit, name)) return true;
    return false;
}

// What breaks the rules in the tree at `root`, one sentence each.
std::vector<std::string> check_tree(const fs::path& root, const TreeRules& rules) {
    std::vector<std::string> faults;
    std::map<std::string, Folder> folders;
    for (const auto& entry : fs::directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_directory()) {
            if (rules.files_beside.count(name) != 0) continue;
            faults.push_back(name + " lies beside the folders; every file belongs in a folder");
            continue;
        }
        const fs::path readme = entry.path() / "README.md";
        if (!fs::exists(readme)) {
            faults.push_back(name + "/ has no README.md");
            continue;
        }
        Folder folder;
        bool listed = false;
        for (const std::string& line : file_lines(readme)) {
            if (starts_with(line, "Kind: ")) folder.kind = line.substr(6);
            if (starts_with(line, "May include: ")) folder.may_include = folder_list(line.substr(13)), listed = true;
        }
        if (rules.kinds && folder.kind != "layer" && folder.kind != "scene" && folder.kind != "top")
            faults.push_back(name + "/README.md gives no kind (layer, scene or top)");
        if (!listed) faults.push_back(name + "/README.md has no \"May include:\" line");
        folders[name] = folder;
    }
    for (const auto& [name, folder] : folders) {
        for (const std::string& below : folder.may_include) {
            const auto it = folders.find(below);
            if (it == folders.end()) {
                faults.push_back(name + "/ may include " + below + "/, which is no folder of its tree");
            } else if (rules.kinds &&
                       (it->second.kind == "top" || (it->second.kind == "scene" && folder.kind != "top"))) {
                faults.push_back(name + "/ may include the " + it->second.kind + " " + below + "/");
            }
        }
        for (const auto& [where, target] : tree_includes(root / name, rules.include_prefix)) {
            if (target != name && folder.may_include.count(target) == 0)
                faults.push_back(name + "/" + where + " includes " + target + "/, which its README does not allow");
        }
    }
    if (has_cycle(folders)) faults.push_back("the folders' \"May include:\" lines run in a circle");
    return faults;
}

// Files under `root` that include a header of `forbidden` (a path prefix, quoted by default).
std::vector<std::string> files_including(const fs::path& root, const std::string& forbidden,
                                         const std::string& directive = "#include \"") {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || !source_file(entry.path())) continue;
        const std::vector<std::string> lines = file_lines(entry.path());
        for (size_t i = 0; i < lines.size(); ++i)
            if (starts_with(lines[i], directive + forbidden))
                found.push_back(fs::relative(entry.path(), root).string() + ":" + std::to_string(i + 1));
    }
    return found;
}

void write_folder(const fs::path& root, const std::string& name, const std::string& kind,
                  const std::string& may_include, const std::string& source) {
    fs::create_directories(root / name);
    const std::string kind_line = kind.empty() ? "" : "Kind: " + kind + "\n";
    test_support::write_text_file((root / name / "README.md").string(),
                                  "# " + name + "/\n\n" + kind_line + "May include: " + may_include + "\n");
    test_support::write_text_file((root / name / (name + ".cpp")).string(), source);
}

const fs::path kSource = TALVOR_SOURCE_DIR;

}  // namespace

TEST(GameTreeRules, TheGameTreeKeepsItsRules) {
    const std::vector<std::string> faults = check_tree(kSource / "port/core/src/game", kGameRules);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

TEST(PortTreeRules, ThePortLayerKeepsItsRules) {
    const std::vector<std::string> faults = check_tree(kSource / "port/src", kPortRules);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

TEST(PlatformTreeRules, TheSdkLayerKeepsItsRules) {
    const std::vector<std::string> faults = check_tree(kSource / "platform", kPlatformRules);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

TEST(PlatformTreeRules, NothingInTheSdkLayerIncludesAHeaderAboveIt) {
    const std::vector<std::string> found = files_including(kSource / "platform", "port/");
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

TEST(GameTreeRules, NothingUnderPortCoreIncludesAPortLayerHeader) {
    const std::vector<std::string> found = files_including(kSource / "port/core", "port/src/");
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

TEST(GameTreeRules, NothingUnderPortCoreCallsTheOperatingSystemDirectly) {
    // The game reaches the system through the SDK layer and the port's services.
    std::vector<std::string> found;
    for (const char* header : {"sys/", "unistd.h", "pthread.h", "signal.h", "dlfcn.h", "execinfo.h", "fcntl.h",
                               "spawn.h", "dirent.h", "poll.h", "linux/"})
        for (const std::string& at : files_including(kSource / "port/core", std::string("<") + header, "#include "))
            found.push_back(at + " <" + header + ">");
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

TEST(GameTreeRules, TheDataReadersIncludeNoGameCode) {
    // Only the game's records and tables (built into the readers' library) are theirs to include.
    const std::vector<std::string> game = files_including(kSource / "port/core/src/gamedata", "port/core/src/game/");
    const std::vector<std::string> data =
        files_including(kSource / "port/core/src/gamedata", "port/core/src/game/data/");
    EXPECT_EQ(game, data);
}

TEST(GameTreeRules, TheCheckFindsEachKindOfFault) {
    struct Case {
        const char* what;
        const TreeRules* rules;
        void (*build)(const fs::path& root);
        const char* fault;  // null: the tree keeps its rules
    };
    const Case cases[] = {
        {"an include from below", &kGameRules, [](const fs::path& r) {
             write_folder(r, "low", "layer", "", "#include \"port/core/src/game/high/high.h\"\n");
             write_folder(r, "high", "layer", "low/", "");
         }, "low/low.cpp:1 includes high/, which its README does not allow"},
        {"a scene including a scene", &kGameRules, [](const fs::path& r) {
             write_folder(r, "title", "scene", "map/", "#include \"port/core/src/game/map/map.h\"\n");
             write_folder(r, "map", "scene", "", "");
         }, "title/ may include the scene map/"},
        {"a loop of permissions", &kGameRules, [](const fs::path& r) {
             write_folder(r, "a", "layer", "b/", "");
             write_folder(r, "b", "layer", "a/", "");
         }, "the folders' \"May include:\" lines run in a circle"},
        {"a file beside the folders", &kGameRules, [](const fs::path& r) {
             test_support::write_text_file((r / "stray.cpp").string(), "");
         }, "stray.cpp lies beside the folders; every file belongs in a folder"},
        {"a folder without README", &kGameRules, [](const fs::path& r) { fs::create_directories(r / "bare"); },
         "bare/ has no README.md"},
        {"a port folder including one above it", &kPortRules, [](const fs::path& r) {
             write_folder(r, "system", "", "(none)", "#include \"port/src/menu/menu_notice.h\"\n");
             write_folder(r, "menu", "", "system/", "#include \"port/src/system/paths.h\"\n");
         }, "system/system.cpp:1 includes menu/, which its README does not allow"},
        {"two SDK folders allowed each other", &kPlatformRules, [](const fs::path& r) {
             write_folder(r, "gx", "", "gfx/", "");
             write_folder(r, "gfx", "", "gx/", "");
         }, "the folders' \"May include:\" lines run in a circle"},
        {"an SDK README without its list", &kPlatformRules, [](const fs::path& r) {
             fs::create_directories(r / "vi");
             test_support::write_text_file((r / "vi" / "README.md").string(), "# vi/\n\nThe video interface.\n");
         }, "vi/README.md has no \"May include:\" line"},
        {"an include in a subfolder", &kPlatformRules, [](const fs::path& r) {
             write_folder(r, "base", "", "(none)", "");
             write_folder(r, "dvd", "", "base/", "");
             fs::create_directories(r / "dvd" / "disc_image");
             test_support::write_text_file((r / "dvd" / "disc_image" / "nod.cpp").string(),
                                           "#include \"platform/base/log.h\"\n#include \"platform/gx/gx.h\"\n");
         }, "dvd/disc_image/nod.cpp:2 includes gx/, which its README does not allow"},
        {"layers in order, a build file beside them", &kPortRules, [](const fs::path& r) {
             test_support::write_text_file((r / "CMakeLists.txt").string(), "");
             write_folder(r, "system", "", "(none)", "");
             write_folder(r, "menu", "", "system/", "#include \"port/src/system/paths.h\"\n");
         }, nullptr},
    };
    for (const Case& c : cases) {
        test_support::TempDir dir;
        c.build(dir.path());
        const std::vector<std::string> faults = check_tree(dir.path(), *c.rules);
        if (c.fault == nullptr) {
            EXPECT_TRUE(faults.empty()) << c.what << ": " << ::testing::PrintToString(faults);
        } else {
            EXPECT_NE(std::find(faults.begin(), faults.end(), c.fault), faults.end())
                << c.what << ": " << ::testing::PrintToString(faults);
        }
    }
}
