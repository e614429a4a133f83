// The rules of the game's source tree: folders only under port/core/src/game/,
// each with a README that says its kind and which game folders it may include;
// a folder includes itself and those below it, no scene includes another scene,
// and nothing under port/core/ includes a port layer header.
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

// The opening quote is part of the prefix, so what follows it in a matching line starts directly
// with the folder name.
const std::string kGameInclude = "#include \"port/core/src/game/";

// What one README declares. Names in may_include carry no trailing slash, so they compare directly
// with directory names; kind stays empty when the README has no "Kind: " line.
struct Folder {
    std::string kind;  // "layer", "scene" or "top"
    std::set<std::string> may_include;
};

// Index i holds line i + 1, which is why callers add 1 when they report a place. A file that
// cannot be opened yields an empty list, not an error.
std::vector<std::string> file_lines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// With start position 0, rfind can match only at the front, so the rest of the string is not
// searched.
bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Splits a comma list into bare names: "low/, data/" gives {"data", "low"}. An item that opens
// with a parenthesis is skipped as a remark, so "(none)" gives an empty set. The split comes
// first, so such a remark must not contain a comma itself.
std::set<std::string> folder_list(const std::string& text) {
    std::set<std::string> names;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        // For an item of blanks alone the search returns npos and the erase empties it. The
        // emptiness test must then come before item[0] and back(), which need at least one
        // character.
        item.erase(0, item.find_first_not_of(' '));
        if (item.empty() || item[0] == '(') continue;
        if (item.back() == '/') item.pop_back();
        names.insert(item);
    }
    return names;
}

bool source_file(const fs::path& p) { return p.extension() == ".h" || p.extension() == ".cpp"; }

// Every #include of a game header in the files below `folder`: (file:line, target folder).
std::vector<std::pair<std::string, std::string>> game_includes(const fs::path& folder) {
    std::vector<std::pair<std::string, std::string>> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || !source_file(entry.path())) continue;
        const std::vector<std::string> lines = file_lines(entry.path());
        for (size_t i = 0; i < lines.size(); ++i) {
            // The directive must start in the first column and be spelled exactly like the prefix
            // to be counted.
            if (!starts_with(lines[i], kGameInclude)) continue;
            const std::string rest = lines[i].substr(kGameInclude.size());
            // A header directly under game/ has no slash after the prefix. Its target becomes the
            // empty string, which equals no folder name, so check_game_tree does not take it for
            // an include of the folder's own.
            const size_t slash = rest.find('/');
            found.emplace_back(entry.path().filename().string() + ":" + std::to_string(i + 1),
                               slash == std::string::npos ? "" : rest.substr(0, slash));
        }
    }
    return found;
}

// Depth-first walk over the permissions. With a allowing b and b allowing a, the walk marks a,
// then b, and meets a again while it is still 1, which is the circle. A folder that lists itself
// counts as one too.
bool has_cycle(const std::map<std::string, Folder>& folders) {
    std::map<std::string, int> state;  // 1 on the path, 2 done
    // The lambda receives itself as `self` because it cannot name itself while `visit` is being
    // initialised. The written return type is needed since the recursive call comes before the
    // final return.
    auto visit = [&](auto&& self, const std::string& name) -> bool {
        if (state[name] == 1) return true;
        if (state[name] == 2) return false;
        state[name] = 1;
        const auto it = folders.find(name);
        // A permitted name without an entry ends the walk here; check_game_tree reports it
        // separately.
        if (it != folders.end())
            for (const std::string& next : it->second.may_include)
                if (self(self, next)) return true;
        // Marking the folder done only after its permissions were walked lets two folders share a
        // third without this looking like a circle.
        state[name] = 2;
        return false;
    };
    for (const auto& [name, folder] : folders)
        if (visit(visit, name)) return true;
    return false;
}

// What breaks the rules in the game tree at `root`, one sentence each.
std::vector<std::string> check_game_tree(const fs::path& root) {
    // Works in two passes: the first reads the READMEs, the second judges permissions and
    // includes. They cannot be merged, because a permission may name a folder the directory walk
    // has not reached yet.
    std::vector<std::string> faults;
    std::map<std::string, Folder> folders;
    for (const auto& entry : fs::directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_directory()) {
            faults.push_back(name + " lies beside the folders; every file belongs in a folder");
            continue;
        }
        const fs::path readme = entry.path() / "README.md";
        // A folder without README gets no entry in the map, so its sources are not scanned, and a
        // permission that names it is reported as no game folder.
        if (!fs::exists(readme)) {
            faults.push_back(name + "/ has no README.md");
            continue;
        }
        Folder folder;
        bool listed = false;
        for (const std::string& line : file_lines(readme)) {
            // 6 and 13 are the lengths of "Kind: " and "May include: ". The blank after the colon
            // is part of the match, so a folder that may include nothing still needs it. If a line
            // is repeated, the last one counts.
            if (starts_with(line, "Kind: ")) folder.kind = line.substr(6);
            if (starts_with(line, "May include: ")) folder.may_include = folder_list(line.substr(13)), listed = true;
        }
        if (folder.kind != "layer" && folder.kind != "scene" && folder.kind != "top")
            faults.push_back(name + "/README.md gives no kind (layer, scene or top)");
        if (!listed) faults.push_back(name + "/README.md has no \"May include:\" line");
        // Stored even when the kind or the list is missing, so that other folders' permissions
        // naming it are not reported as unknown.
        folders[name] = folder;
    }
    for (const auto& [name, folder] : folders) {
        for (const std::string& below : folder.may_include) {
            // A top folder may not be listed by anyone, and a scene only by a top folder. A scene
            // title/ that lists the scene map/ is therefore at fault even if no source includes
            // it.
            const auto it = folders.find(below);
            if (it == folders.end()) {
                faults.push_back(name + "/ may include " + below + "/, which is no game folder");
            } else if (it->second.kind == "top" || (it->second.kind == "scene" && folder.kind != "top")) {
                faults.push_back(name + "/ may include the " + it->second.kind + " " + below + "/");
            }
        }
        // Permissions are not inherited: if a/ may include b/ and b/ may include c/, a source in
        // a/ that includes c/ is still a fault until a/ lists c/ itself.
        for (const auto& [where, target] : game_includes(root / name)) {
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
        // `forbidden` is compared as a prefix, so "sys/" catches all headers below that path, and
        // a file with two matches is listed twice.
        for (size_t i = 0; i < lines.size(); ++i)
            if (starts_with(lines[i], directive + forbidden))
                found.push_back(fs::relative(entry.path(), root).string() + ":" + std::to_string(i + 1));
    }
    return found;
}

// Builds one folder of a small tree: a README in the form check_game_tree parses, and a source
// named after the folder, such as low/low.cpp.
void write_folder(const fs::path& root, const std::string& name, const std::string& kind,
                  const std::string& may_include, const std::string& source) {
    fs::create_directories(root / name);
    test_support::write_text_file((root / name / "README.md").string(),
                                  "# " + name + "/\n\nKind: " + kind + "\nMay include: " + may_include + "\n");
    test_support::write_text_file((root / name / (name + ".cpp")).string(), source);
}

const fs::path kSource = TALVOR_SOURCE_DIR;

}  // namespace

TEST(GameTreeRules, TheGameTreeKeepsItsRules) {
    const std::vector<std::string> faults = check_game_tree(kSource / "port/core/src/game");
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

TEST(GameTreeRules, NothingUnderPortCoreIncludesAPortLayerHeader) {
    const std::vector<std::string> found = files_including(kSource / "port/core", "port/src/");
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

TEST(GameTreeRules, NothingUnderPortCoreCallsTheOperatingSystemDirectly) {
    // The game reaches the system through the SDK layer and the port's services.
    std::vector<std::string> found;
    // The angle bracket goes into the searched path and the directive ends before the quote,
    // giving prefixes such as "#include <sys/".
    for (const char* header : {"sys/", "unistd.h", "pthread.h", "signal.h", "dlfcn.h", "execinfo.h", "fcntl.h",
                               "spawn.h", "dirent.h", "poll.h", "linux/"})
        for (const std::string& at : files_including(kSource / "port/core", std::string("<") + header, "#include "))
            found.push_back(at + " <" + header + ">");
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

TEST(GameTreeRules, TheDataReadersIncludeNoGameCode) {
    // Only the game's records and tables (built into the readers' library) are theirs to include.
    const std::vector<std::string> game = files_including(kSource / "port/core/src/gamedata", "port/core/src/game/");
    // The second prefix extends the first, so its matches are a subset of the first list. The two
    // lists are equal exactly when no game include lies outside data/.
    const std::vector<std::string> data =
        files_including(kSource / "port/core/src/gamedata", "port/core/src/game/data/");
    EXPECT_EQ(game, data);
}

TEST(GameTreeRules, TheCheckFindsEachKindOfFault) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below must not capture anything.
        void (*build)(const fs::path& root);
        const char* fault;
    };
    const Case cases[] = {
        {"an include from below", [](const fs::path& r) {
             write_folder(r, "low", "layer", "", "#include \"port/core/src/game/high/high.h\"\n");
             write_folder(r, "high", "layer", "low/", "");
         }, "low/low.cpp:1 includes high/, which its README does not allow"},
        {"a scene including a scene", [](const fs::path& r) {
             // The title README lists map/, so the include itself is permitted and the fault comes
             // from the kinds alone.
             write_folder(r, "title", "scene", "map/", "#include \"port/core/src/game/map/map.h\"\n");
             write_folder(r, "map", "scene", "", "");
         }, "title/ may include the scene map/"},
        {"a loop of permissions", [](const fs::path& r) {
             write_folder(r, "a", "layer", "b/", "");
             write_folder(r, "b", "layer", "a/", "");
         }, "the folders' \"May include:\" lines run in a circle"},
        {"a file beside the folders", [](const fs::path& r) {
             test_support::write_text_file((r / "stray.cpp").string(), "");
         }, "stray.cpp lies beside the folders; every file belongs in a folder"},
        {"a folder without README", [](const fs::path& r) { fs::create_directories(r / "bare"); },
         "bare/ has no README.md"},
    };
    for (const Case& c : cases) {
        // A fresh directory per case keeps one case's folders out of the next one's check.
        test_support::TempDir dir;
        c.build(dir.path());
        const std::vector<std::string> faults = check_game_tree(dir.path());
        // Searches for the expected sentence instead of comparing the whole list, so a case may
        // produce further faults.
        EXPECT_NE(std::find(faults.begin(), faults.end(), c.fault), faults.end())
            << c.what << ": " << ::testing::PrintToString(faults);
    }
}
