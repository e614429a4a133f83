// The rules of the source trees. The game's tree (port/core/src/game/), the port
// layer (port/src/) and the SDK layer (platform/) keep their files in folders, each
// with a README that says which folders of its tree it may include; a folder
// includes itself and those it names, the names never run in a circle, and no
// tree includes a tree above it. The game's folders also say their kind, and no
// scene includes another scene. The port layer's and the SDK layer's folders say
// their layer, as docs/code-layers.md draws it, and include only folders below
// it, but for a seam their README names.
//
// Every line of every file is read, and every include, quoted or angled, however
// spelled, is resolved both ways the build may resolve it, beside the file and
// under the source root; each place it may reach is held to the rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/text_pattern.h"

namespace {

namespace fs = std::filesystem;

// What sets one tree's rules apart from another's.
struct TreeRules {
    std::string tree;                      // "port/src": where the tree lies under the source root
    bool kinds;                            // folders say "Kind: layer", "scene" or "top"
    bool layers;                           // folders say "Layer: <n>", 1 the ground
    std::vector<std::string> trees_above;  // path prefixes the tree never includes
    std::set<std::string> files_beside;    // files allowed beside the folders
};

// Paths in trees_above end in "/", so that a folder whose name merely starts the same is not
// caught.
const TreeRules kGameRules{"port/core/src/game", true, false, {"port/src/"}, {"README.md"}};
const TreeRules kPortRules{"port/src", false, true, {}, {"CMakeLists.txt"}};
// "port/" covers the port layer and the game's side at once, since both lie under it.
const TreeRules kPlatformRules{"platform", false, true, {"port/"}, {"CMakeLists.txt"}};

// What one folder's README says, filled in by read_folders. A layer of 0 turns the comparison of
// layers in include_fault off, so a README without a layer is reported once and not again for each
// include.
struct Folder {
    std::string kind;  // "layer", "scene" or "top"
    int layer = 0;     // 0: the README gives none
    std::set<std::string> may_include;
    std::set<std::string> seams;  // folders not below it that it may include all the same
};

// One include directive and the places it may reach.
struct Include {
    std::string where;            // "system/paths.cpp:12", under the folder scanned
    std::string text;             // between the quotes or brackets; empty when the directive names a macro
    std::vector<std::string> reaches;  // paths under the source root ("port/src/menu/menu.h")
};

// With start 0, rfind tries the first position alone and does not search the rest of the string.
bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Text made of blanks alone gives "" before substr is reached, which would throw on npos.
std::string trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// A file that cannot be opened gives no lines, and a last line without a line feed still counts.
std::vector<std::string> file_lines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A file's lines with backslash continuations joined, each with the number of its first line.
std::vector<std::pair<size_t, std::string>> logical_lines(const fs::path& path) {
    std::vector<std::pair<size_t, std::string>> lines;
    bool joining = false;
    size_t number = 0;
    for (std::string line : file_lines(path)) {
        ++number;
        // The carriage return goes first, or a backslash in front of it would not be the last
        // character and the lines would stay apart.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // joining still tells about the line before. It starts false, so the first line always
        // opens an entry and lines.back() below has something to refer to.
        if (!joining) lines.emplace_back(number, "");
        joining = !line.empty() && line.back() == '\\';
        // The backslash is dropped and nothing put in its place, so a word split over two lines
        // becomes whole again.
        lines.back().second += joining ? line.substr(0, line.size() - 1) : line;
    }
    return lines;
}

// The include on a line: '#', blanks, "include" or "include_next", blanks, then
// "path", <path> or anything else (a macro).
std::optional<Include> include_on(const std::string& line) {
    // The first character that is not blank has to be '#', so an include behind // is not counted.
    // Three results are possible: nothing for other lines, an Include with its text, and an
    // Include with empty text when no path can be read.
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') return std::nullopt;
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) return std::nullopt;
    at += 7;
    if (line.compare(at, 5, "_next") == 0) at += 5;
    // The directive's name must end here, so "#included" is not taken. The cast is needed because
    // isalnum is undefined for a negative char.
    if (at < line.size() && (std::isalnum(static_cast<unsigned char>(line[at])) || line[at] == '_'))
        return std::nullopt;
    Include found;
    at = line.find_first_not_of(" \t", at);
    // "#include MENU" ends here with the text empty. It is returned rather than skipped, so that
    // include_fault can report it.
    if (at == std::string::npos || (line[at] != '"' && line[at] != '<')) return found;
    // The closing mark has to fit the opening one. If it is not there, the text stays empty and
    // the line is treated like a macro.
    const size_t close = line.find(line[at] == '"' ? '"' : '>', at + 1);
    if (close != std::string::npos) found.text = line.substr(at + 1, close - at - 1);
    return found;
}

// Where an include may land: beside the including file or under the source root,
// as paths under the source root; places outside it are left out.
std::vector<std::string> reaches(const fs::path& source_root, const fs::path& file, const std::string& text) {
    // Both places are kept without asking whether a file exists, so a path counts even if its
    // target does not. A wrong guess does little harm: <vector> in port/src/menu/ gives
    // port/src/menu/vector, the folder's own, and "vector", outside the trees.
    std::vector<std::string> found;
    auto add = [&](const fs::path& base) {
        // Normalising removes the ".." steps before the comparison. "../menu/menu_state.h" in
        // port/src/system/ becomes port/src/menu/menu_state.h, so a detour cannot hide the folder
        // it leads to.
        const fs::path path = (base / text).lexically_normal().lexically_relative(source_root);
        // A first step of ".." means the place lies outside the source root, as
        // "../menu/menu_state.h" does when taken from the root itself.
        if (path.empty() || *path.begin() == "..") return;
        found.push_back(path.generic_string());
    };
    add(file.parent_path());
    add(source_root);
    return found;
}

// Every file of a tree is read but its notes and build files.
bool holds_code(const fs::path& path) {
    // Naming the extensions to leave out, not those to read, means that a .inc file or one with an
    // unusual ending is checked too.
    const std::string ext = path.extension().string();
    return ext != ".md" && ext != ".txt" && ext != ".cmake";
}

// Every include of every file below `dir`.
std::vector<Include> includes_under(const fs::path& source_root, const fs::path& dir) {
    std::vector<Include> found;
    // The directory iterator would throw on a folder that does not exist; here such a folder just
    // has no includes.
    if (!fs::is_directory(dir)) return found;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file() || !holds_code(entry.path())) continue;
        for (const auto& [number, line] : logical_lines(entry.path())) {
            std::optional<Include> include = include_on(line);
            if (!include) continue;
            include->where = fs::relative(entry.path(), dir).generic_string() + ":" + std::to_string(number);
            // An include through a macro stays in the result with no places, and callers that look
            // at places alone pass over it.
            if (!include->text.empty()) include->reaches = reaches(source_root, entry.path(), include->text);
            found.push_back(std::move(*include));
        }
    }
    return found;
}

// The includes below `dir` (a folder under the source root) that may reach a path starting with `prefix`.
std::vector<std::string> includes_into(const fs::path& source_root, const std::string& dir, const std::string& prefix) {
    std::vector<std::string> found;
    for (const Include& include : includes_under(source_root, source_root / dir))
        for (const std::string& path : include.reaches)
            if (starts_with(path, prefix)) {
                // The blank in front of the path separates it from the including file, and callers
                // may search for it. The break below keeps an include to one entry even if both of
                // its places match.
                found.push_back(dir + "/" + include.where + " " + path);
                break;
            }
    return found;
}

// "system/, gx/" gives the names gx and system. "(none)" is skipped for its bracket and gives an
// empty set, which read_folders still takes as a list that was given.
std::set<std::string> folder_list(const std::string& text) {
    std::set<std::string> names;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        item = trimmed(item);
        if (item.empty() || item[0] == '(') continue;
        // Names are kept without the final slash, as directory names are, so "game/host/" is
        // stored as "game/host".
        if (item.back() == '/') item.pop_back();
        names.insert(item);
    }
    return names;
}

// A "Layer:" line's number, 0 when it is none.
int layer_number(const std::string& text) {
    // Digits alone are accepted, and at most three of them, so stoi can neither throw nor
    // overflow. "Layer: 0" comes out as 0 too and therefore counts as no layer.
    const std::string digits = trimmed(text);
    if (digits.empty() || digits.size() > 3 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) return 0;
    return std::stoi(digits);
}

// The folders of the tree at `root` as their READMEs describe them; what is amiss goes to `faults`.
std::map<std::string, Folder> read_folders(const fs::path& root, const TreeRules& rules,
                                           std::vector<std::string>& faults) {
    // The map holds the folders directly under root that have a README, under their plain names. A
    // README with faults is still entered, so that the later checks can go on and report the rest.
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
            // Such a folder stays out of the map. Its own includes are then not checked, and a
            // README that names it gets the fault "which is no folder of its tree".
            faults.push_back(name + "/ has no README.md");
            continue;
        }
        Folder folder;
        // Kept apart from the set itself, because "May include: (none)" leaves the set empty and
        // is still a valid statement.
        bool listed = false;
        // A key counts only at the very start of a line. When Kind, Layer or May include appears
        // twice the last one holds, while each Seam line adds a folder.
        for (const std::string& line : file_lines(readme)) {
            if (starts_with(line, "Kind: ")) folder.kind = line.substr(6);
            if (starts_with(line, "Layer: ")) folder.layer = layer_number(line.substr(7));
            // The comma joins both assignments into one statement, so listed is set under the same
            // condition.
            if (starts_with(line, "May include: ")) folder.may_include = folder_list(line.substr(13)), listed = true;
            if (starts_with(line, "Seam: ")) {
                // "Seam: menu/ why", the folder and, after it, why the include runs that way.
                const std::string rest = line.substr(6);
                // The folder ends at the first "/", and the reason has to follow it. "Seam:
                // lockstep/" alone is a fault, and then the seam is not entered either.
                const size_t slash = rest.find('/');
                if (slash == std::string::npos || slash == 0 || trimmed(rest.substr(slash + 1)).empty())
                    faults.push_back(name + "/README.md has a seam line without its folder and why: " + line);
                else
                    folder.seams.insert(rest.substr(0, slash));
            }
        }
        if (rules.kinds && folder.kind != "layer" && folder.kind != "scene" && folder.kind != "top")
            faults.push_back(name + "/README.md gives no kind (layer, scene or top)");
        if (rules.layers && folder.layer == 0) faults.push_back(name + "/README.md gives no layer (\"Layer: <number>\")");
        if (!listed) faults.push_back(name + "/README.md has no \"May include:\" line");
        folders[name] = folder;
    }
    return folders;
}

// A depth-first walk along what the READMEs allow, not along the includes themselves. Meeting a
// folder that is still on the current path closes a circle; one that is done is not walked again,
// so folders shared by many cost little.
bool has_cycle(const std::map<std::string, Folder>& folders) {
    std::map<std::string, int> state;  // 1 on the path, 2 done
    // A lambda has no name inside its own body, so it is handed to itself as the first argument.
    auto visit = [&](auto&& self, const std::string& name) -> bool {
        // A name seen for the first time is added by the subscript with the value 0, which means
        // not visited.
        if (state[name] == 1) return true;
        if (state[name] == 2) return false;
        state[name] = 1;
        const auto it = folders.find(name);
        // A name that is no folder leads nowhere here; check_tree reports it on its own.
        if (it != folders.end()) {
            for (const std::string& next : it->second.may_include)
                if (self(self, next)) return true;
            // Seams count as well. If trace/ has a seam to lockstep/ and lockstep/ may include
            // trace/, that is a circle even though both lines are allowed one by one.
            for (const std::string& next : it->second.seams)
                if (self(self, next)) return true;
        }
        state[name] = 2;
        return false;
    };
    // Each folder is tried as a start, since parts of the tree may not be connected.
    for (const auto& [name, folder] : folders)
        if (visit(visit, name)) return true;
    return false;
}

// Shared by the faults about permissions and those about includes, so that both read alike:
// on_layer(6, 5) gives " on layer 6, not below its own layer 5". The leading blank lets it follow
// a folder's name.
std::string on_layer(int layer, int own) {
    return " on layer " + std::to_string(layer) + ", not below its own layer " + std::to_string(own);
}

// What is wrong with one include of folder `name`, or nothing.
std::optional<std::string> include_fault(const std::string& name, const Folder& folder, const Include& include,
                                         const std::map<std::string, Folder>& folders, const TreeRules& rules) {
    // The tests run from the widest to the narrowest and the first that fails gives the sentence,
    // so one include yields at most one fault, even if both places it may reach break a rule.
    const std::string where = name + "/" + include.where;
    if (include.text.empty()) return where + " includes through a macro, which the check cannot follow";
    const std::string tree_prefix = rules.tree + "/";
    for (const std::string& path : include.reaches) {
        for (const std::string& above : rules.trees_above)
            if (starts_with(path, above)) return where + " includes " + path + ", in a tree above this one";
        // What lies outside the tree, such as a standard header, is not judged here. Trees above
        // are tested earlier, because their paths would drop out at this point.
        if (!starts_with(path, tree_prefix)) continue;
        const std::string rest = path.substr(tree_prefix.size());
        const size_t slash = rest.find('/');
        // A path with no further slash names a file directly in the tree's root, and no folder's
        // permission can cover that.
        if (slash == std::string::npos) return where + " includes " + rest + ", which lies beside the folders";
        const std::string target = rest.substr(0, slash);
        // A folder's own files and its seams pass before layers are compared. This is the one way
        // an include may go up a layer.
        if (target == name || folder.seams.count(target) != 0) continue;
        const auto it = folders.find(target);
        // This comes before the permission list, so a README cannot allow an include that goes up
        // or stays level: with layer 6 from layer 5, or 3 from 3, the fault stands even when the
        // list has the folder. Both layers must be known, that is above 0.
        if (rules.layers && it != folders.end() && it->second.layer > 0 && folder.layer > 0 &&
            it->second.layer >= folder.layer)
            return where + " includes " + target + "/" + on_layer(it->second.layer, folder.layer) +
                   ", and its README names no seam there";
        // A target that is no known folder ends here too, as it has no layer to compare.
        if (folder.may_include.count(target) == 0)
            return where + " includes " + target + "/, which its README does not allow";
    }
    return std::nullopt;
}

// What breaks the rules in the tree `rules.tree` under `source_root`, one sentence each.
std::vector<std::string> check_tree(const fs::path& source_root, const TreeRules& rules) {
    // Permissions are judged first and the includes after them, so a README that allows too much
    // is a fault even if no file makes use of it.
    std::vector<std::string> faults;
    const fs::path root = source_root / rules.tree;
    const std::map<std::string, Folder> folders = read_folders(root, rules, faults);
    for (const auto& [name, folder] : folders) {
        for (const std::string& below : folder.may_include) {
            const auto it = folders.find(below);
            // Tested first, because the branches after it look into the entry.
            if (it == folders.end()) {
                faults.push_back(name + "/ may include " + below + "/, which is no folder of its tree");
            } else if (rules.kinds &&
                       (it->second.kind == "top" || (it->second.kind == "scene" && folder.kind != "top"))) {
                // A "top" folder may be included by no other, and a scene by a "top" folder alone.
                // Layers of the game's tree pass this test.
                faults.push_back(name + "/ may include the " + it->second.kind + " " + below + "/");
            } else if (rules.layers && it->second.layer >= folder.layer && folder.layer > 0) {
                // The same bar as for the includes: the folder named has to lie strictly lower. It
                // is skipped when this folder's own layer is unknown.
                faults.push_back(name + "/ may include " + below + "/" + on_layer(it->second.layer, folder.layer));
            }
        }
        // A seam is an exception, so it has to be needed: a folder that already lies lower belongs
        // on the "May include:" line. One on the same layer or above is accepted.
        for (const std::string& seam : folder.seams) {
            const auto it = folders.find(seam);
            if (it == folders.end())
                faults.push_back(name + "/ names " + seam + "/ as a seam, which is no folder of its tree");
            else if (rules.layers && it->second.layer < folder.layer)
                faults.push_back(name + "/ names " + seam + "/ as a seam, but " + seam +
                                 "/ lies below it: its \"May include:\" line is the place");
        }
        // The scan goes down into subfolders, and what it finds is held to the README of the
        // folder directly under the tree's root.
        for (const Include& include : includes_under(source_root, root / name))
            if (std::optional<std::string> fault = include_fault(name, folder, include, folders, rules))
                faults.push_back(*fault);
    }
    // One sentence for the whole tree, without the names on the circle.
    if (has_cycle(folders)) faults.push_back("the folders' \"May include:\" lines run in a circle");
    return faults;
}

// The folders of the game's side (port/core/src/): the game's tree, the data
// readers, the sound driver and the base library. Each has a README whose "May
// include:" line names the folders beside it that it may include, a whole folder
// ("gamedata/") or one folder of the game's ("game/host/"); what the game's folders
// include of one another is the game tree's own check. The includes themselves,
// taken a game folder at a time, never run in a circle.
const char* const kCoreTree = "port/core/src";

// Where a path under port/core/src/ belongs: its folder, or the game's folder within game/.
std::string core_unit(const std::string& rest) {
    // "sound/snd_driver.h" belongs to "sound" and "game/host/os_layer.h" to "game/host". A file
    // directly in game/ belongs to "game".
    const size_t slash = rest.find('/');
    const std::string top = rest.substr(0, slash);
    // The whole name is compared, so "gamedata/" is not mistaken for part of the game. Without any
    // slash, rest is itself the folder's name.
    if (top != "game" || slash == std::string::npos) return top;
    const size_t next = rest.find('/', slash + 1);
    return next == std::string::npos ? top : rest.substr(0, next);
}

// Two checks share one pass over the files. Each include that leaves its folder is held to the
// README's list, and each one that leaves its unit becomes an edge, from which the search for
// circles works afterwards.
std::vector<std::string> check_core(const fs::path& source_root) {
    std::vector<std::string> faults;
    const fs::path root = source_root / kCoreTree;
    const std::string prefix = std::string(kCoreTree) + "/";
    std::map<std::string, std::set<std::string>> edges;  // unit to the units it includes
    for (const auto& entry : fs::directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_directory()) {
            faults.push_back(name + " lies beside the folders; every file belongs in a folder");
            continue;
        }
        // Empty optional and empty set differ: the first means no "May include:" line was found,
        // the second that the line allows nothing.
        std::optional<std::set<std::string>> allowed;
        if (fs::exists(entry.path() / "README.md"))
            for (const std::string& line : file_lines(entry.path() / "README.md"))
                if (starts_with(line, "May include: ")) allowed = folder_list(line.substr(13));
        if (!allowed) {
            faults.push_back(name + "/ has no README.md with a \"May include:\" line");
            // Without a list nothing can be judged, so this folder's includes add no edges either.
            continue;
        }
        for (const Include& include : includes_under(source_root, entry.path())) {
            // The line number at the end of where does no harm, as core_unit cuts at the slashes:
            // "game/host/os_layer.cpp:1" gives "game/host".
            const std::string from = core_unit(name + "/" + include.where);
            for (const std::string& path : include.reaches) {
                if (!starts_with(path, prefix)) continue;
                const std::string rest = path.substr(prefix.size());
                const std::string to = core_unit(rest);
                if (to == from) continue;
                // Entered before the permission is looked at, so the search for circles also sees
                // includes between the game's own folders and those that are not allowed.
                edges[from].insert(to);
                // Cutting rest at its first slash gives the top folder, so an include from
                // game/hub/ into game/host/ is skipped here while its edge stays.
                if (core_unit(rest.substr(0, rest.find('/'))) == name) continue;  // the game tree's own check
                // The slash added to the entry makes it match whole folder names: "game/host"
                // allows game/host/os_layer.h but not game/hub/hub.h, and "game" does not allow
                // gamedata/.
                const bool listed = std::any_of(allowed->begin(), allowed->end(),
                                                [&](const std::string& e) { return starts_with(rest, e + "/"); });
                if (!listed)
                    faults.push_back(name + "/" + include.where + " includes " + rest +
                                     ", which its README does not allow");
            }
        }
    }
    std::map<std::string, int> state;  // 1 on the path, 2 done
    // The units from the start of the walk to the current one, in order; unlike has_cycle, this
    // search names the circle it finds.
    std::vector<std::string> path;
    auto visit = [&](auto&& self, const std::string& unit) -> bool {
        // State 1 is set together with the push onto path, so find always succeeds here. With path
        // "game/host, sound" and game/host met again, the text is "game/host -> sound ->
        // game/host". Units in front of the circle are left out.
        if (state[unit] == 1) {
            std::string circle = unit;
            for (auto it = std::find(path.begin(), path.end(), unit) + 1; it != path.end(); ++it) circle += " -> " + *it;
            faults.push_back("the includes run in a circle: " + circle + " -> " + unit);
            return true;
        }
        if (state[unit] == 2) return false;
        state[unit] = 1;
        path.push_back(unit);
        // The subscript adds an empty set for a unit that includes nothing. Adding entries to a
        // std::map does not move the others, so the set being walked stays valid through the
        // recursion.
        for (const std::string& next : edges[unit])
            if (self(self, next)) return true;
        // Reached when no circle was found below this unit. After a hit the walk ends for good, so
        // path need not be put back.
        path.pop_back();
        state[unit] = 2;
        return false;
    };
    // The walk adds units to edges, so the starting points are taken from a copy. It stops at the
    // first circle, as the others often share parts with it.
    for (const auto& [unit, to] : std::map<std::string, std::set<std::string>>(edges))
        if (visit(visit, unit)) break;
    return faults;
}

// Every folder below the roots of the three trees has a README.
std::vector<std::string> folders_without_readme(const fs::path& source_root) {
    std::vector<std::string> found;
    // These are walked to the bottom, so subfolders need a README as well, while check_tree asks
    // for one in the folders directly under a root. The roots themselves are not tested.
    for (const char* tree : {"platform", "port/src", "port/core/src", "port/core/include"})
        for (const auto& entry : fs::recursive_directory_iterator(source_root / tree))
            if (entry.is_directory() && !fs::exists(entry.path() / "README.md"))
                found.push_back(fs::relative(entry.path(), source_root).generic_string() + "/");
    return found;
}

// The drawing of a tree's layers in the docs page `page`: the code block after the
// heading that names the tree, one row per layer from the top, each
// "<layer>  <folder>  <folder> ...   <what they hold>", the folders apart from
// the words after them by three blanks or more. What disagrees with the READMEs.
std::vector<std::string> check_drawing(const fs::path& source_root, const std::string& page, const TreeRules& rules) {
    // Compares in both directions: each folder drawn must exist and stand on the layer its README
    // gives, and each folder that exists must be drawn.
    std::vector<std::string> faults;
    const std::map<std::string, Folder> folders = read_folders(source_root / rules.tree, rules, faults);
    faults.clear();  // the tree's own check reports those
    const std::vector<std::string> lines = file_lines(source_root / page);
    const std::string heading = "(`" + rules.tree + "/`)";
    // The first loop stops at the heading that holds the tree's path, the second at the code block
    // after it. If either is not there, at runs to the end and the page is reported as having no
    // drawing.
    size_t at = 0;
    while (at < lines.size() && !(starts_with(lines[at], "## ") && lines[at].find(heading) != std::string::npos)) ++at;
    while (at < lines.size() && !starts_with(lines[at], "```")) ++at;
    if (at == lines.size()) return {page + " draws no layers for " + rules.tree + "/"};
    // The names are matched lazily, so they end at the first run of three blanks. "2  menu  trace
    // the menu; traces" gives 2 and "menu  trace", and the words after them are not read as
    // folders.
    static const test_support::Pattern kRow(R"(^\s*(\d+)\s+(.*?)(\s{3,}.*)?$)");
    std::map<std::string, int> drawn;
    // Starts on the line after the opening fence and ends at the closing one. An empty line inside
    // the block is a fault as well, since the pattern asks for a number.
    for (++at; at < lines.size() && !starts_with(lines[at], "```"); ++at) {
        test_support::Match row;
        if (!kRow.full_match(lines[at], row)) {
            faults.push_back(page + " has a row without its layer: " + lines[at]);
            continue;
        }
        const int layer = std::stoi(row[1]);
        std::stringstream names(row[2]);
        for (std::string name; names >> name;) {
            // emplace leaves an entry that is already there as it is, and says so in second; that
            // is how a folder drawn twice shows, on the same row or another.
            if (!drawn.emplace(name, layer).second) faults.push_back(page + " draws " + name + "/ twice");
            const auto it = folders.find(name);
            if (it == folders.end())
                faults.push_back(page + " draws " + name + "/, which is no folder of " + rules.tree + "/");
            else if (it->second.layer != layer)
                faults.push_back(page + " draws " + name + "/ on layer " + std::to_string(layer) +
                                 ", its README says " + std::to_string(it->second.layer));
        }
    }
    // The other direction: folders the page does not mention.
    for (const auto& [name, folder] : folders)
        if (drawn.count(name) == 0) faults.push_back(page + " does not draw " + name + "/");
    return faults;
}

// Headers of the operating system, which only the OS folders include.
const char* const kSystemHeaders[] = {"sys/", "unistd.h", "pthread.h", "signal.h", "dlfcn.h", "execinfo.h",
                                      "fcntl.h", "spawn.h", "dirent.h", "poll.h", "linux/", "arpa/", "netinet/",
                                      "netdb.h", "sched.h", "termios.h", "windows.h"};

// Compares the text as written, not the places it may reach, as these headers lie outside the
// source root. Entries with a slash are folders, so "sys/" takes <sys/stat.h> but not
// "system/paths.h".
std::vector<std::string> system_includes(const fs::path& source_root, const std::string& dir) {
    std::vector<std::string> found;
    for (const Include& include : includes_under(source_root, source_root / dir))
        for (const char* header : kSystemHeaders)
            if (starts_with(include.text, header)) {
                found.push_back(include.where + " <" + include.text + ">");
                break;
            }
    return found;
}

// The lines of code below `dir` that name any of `words`, as "dir/file:line".
std::vector<std::string> lines_naming(const fs::path& source_root, const std::string& dir,
                                      const std::vector<std::string>& words) {
    // A plain search for the words inside each line, so "wgpuQueue" also finds longer names that
    // contain it, and a mention in a comment counts too.
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(source_root / dir)) {
        if (!entry.is_regular_file() || !holds_code(entry.path())) continue;
        for (const auto& [number, line] : logical_lines(entry.path()))
            for (const std::string& word : words)
                if (line.find(word) != std::string::npos) {
                    // A line appears once however many of the words it holds, because of the break
                    // below. The number is that of its first physical line.
                    found.push_back(fs::relative(entry.path(), source_root).generic_string() + ":" +
                                    std::to_string(number));
                    break;
                }
    }
    return found;
}

// A folder with its README ("# name/", a blank line, then `readme`) and one file.
void write_folder(const fs::path& tree_root, const std::string& name, const std::string& readme,
                  const std::string& source = "", const std::string& file = "") {
    // Writes a small tree for the checks to read. Without a file name the source goes to
    // "<name>.cpp", which is why the expected faults say "system/system.cpp:1" and the like.
    fs::create_directories(tree_root / name);
    test_support::write_text_file((tree_root / name / "README.md").string(), "# " + name + "/\n\n" + readme);
    test_support::write_text_file((tree_root / name / (file.empty() ? name + ".cpp" : file)).string(), source);
}

// Normalised, because reaches() compares paths as text: a ".." left in the root would make paths
// inside it look as if they lay outside.
const fs::path kSource = fs::path(TALVOR_SOURCE_DIR).lexically_normal();

}  // namespace

// Runs on the real sources; all the faults are printed together, so one run shows everything there
// is to mend.
TEST(GameTreeRules, TheGameTreeKeepsItsRules) {
    const std::vector<std::string> faults = check_tree(kSource, kGameRules);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// This tree has no tree above it in its rules, so its folders are held to their layers, lists and
// seams.
TEST(PortTreeRules, ThePortLayerKeepsItsRules) {
    const std::vector<std::string> faults = check_tree(kSource, kPortRules);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

TEST(PlatformTreeRules, TheSdkLayerKeepsItsRules) {
    const std::vector<std::string> faults = check_tree(kSource, kPlatformRules);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// Covers what check_tree leaves out on the game's side: the folders beside game/, and circles that
// pass through both.
TEST(GameTreeRules, TheGameSideKeepsItsRules) {
    const std::vector<std::string> faults = check_core(kSource);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// An empty list is the passing result; otherwise the message names each folder with its path from
// the source root.
TEST(TreeRulesCheck, EveryFolderOfTheThreeTreesHasAReadme) {
    const std::vector<std::string> found = folders_without_readme(kSource);
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

// The numbers in the READMEs are the reference, so moving a folder to another layer means changing
// the page as well.
TEST(PortTreeRules, TheDocsDrawThePortLayersTheReadmesGive) {
    const std::vector<std::string> faults = check_drawing(kSource, "docs/code-layers.md", kPortRules);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

TEST(PlatformTreeRules, TheDocsDrawTheSdkLayersTheReadmesGive) {
    const std::vector<std::string> faults = check_drawing(kSource, "docs/code-layers.md", kPlatformRules);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// Scans all of platform/ in one go, so it also covers a folder that check_tree skips because it
// has no README.
TEST(PlatformTreeRules, NothingInTheSdkLayerIncludesAHeaderAboveIt) {
    const std::vector<std::string> found = includes_into(kSource, "platform", "port/");
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

TEST(PlatformTreeRules, OnlyTheOsFolderIncludesSystemHeaders) {
    // The disc-image library is built for the tools without os/, so its file
    // stream makes the few calls it needs itself.
    std::vector<std::string> found;
    // The paths are relative to platform/, so "os/" means platform/os/ alone. The colon after the
    // file's name keeps the exception to that single file.
    for (const std::string& at : system_includes(kSource, "platform"))
        if (!starts_with(at, "os/") && !starts_with(at, "dvd/disc_image/disc_streams.cpp:")) found.push_back(at);
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

TEST(PlatformTreeRules, OnlyTheDeviceLayerReachesTheQueue) {
    // The queue takes calls from one thread at a time: everyone else reaches it
    // through gpu::QueueLock, which holds the lock for its calls.
    std::vector<std::string> found;
    // "port" takes in the game's side too. The words cover the header, the calls and the way to
    // get the queue from a device.
    for (const char* tree : {"platform", "port"})
        for (const std::string& at : lines_naming(kSource, tree, {"webgpu_queue.h", "wgpuQueue", "wgpuDeviceGetQueue"}))
            if (!starts_with(at, "platform/gpu/")) found.push_back(at);
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

// Wider than the game tree's own rule, which reads port/core/src/game/ and no more: here the whole
// of port/core/ is scanned.
TEST(GameTreeRules, NothingUnderPortCoreIncludesAPortLayerHeader) {
    const std::vector<std::string> found = includes_into(kSource, "port/core", "port/src/");
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

TEST(GameTreeRules, NothingUnderPortCoreCallsTheOperatingSystemDirectly) {
    // The game reaches the system through the SDK layer and the port's services.
    const std::vector<std::string> found = system_includes(kSource, "port/core");
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

TEST(GameTreeRules, TheDataReadersIncludeNoGameCode) {
    // Only the game's records and tables (built into the readers' library) are theirs to include.
    std::vector<std::string> found;
    // The blank at the start ties the search to the path that is included, which includes_into
    // puts after a blank, and not to the including file's own path.
    for (const std::string& at : includes_into(kSource, "port/core/src/gamedata", "port/core/src/game/"))
        if (at.find(" port/core/src/game/data/") == std::string::npos) found.push_back(at);
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

// Each case builds a small tree in a folder of its own and runs the real check on it. This shows
// that the checks above pass because the trees are in order, not because the check misses things.
TEST(TreeRulesCheck, TheCheckFindsEachKindOfFault) {
    struct Case {
        const char* what;
        const TreeRules* rules;
        // A plain function pointer, so the lambdas that build the trees can capture nothing; that
        // is why the helpers below are static.
        void (*build)(const fs::path& source_root);
        const char* fault;  // null: the tree keeps its rules
    };
    // The port layer's ground and a folder above it, which a test then reaches from below.
    static constexpr auto port_pair = [](const fs::path& r, const std::string& system_source,
                                         const std::string& file = "") {
        // menu/ may include system/ and does so correctly, so the include a case puts into system/
        // is what breaks a rule.
        write_folder(r / "port/src", "system", "Layer: 1\nMay include: (none)\n", system_source, file);
        write_folder(r / "port/src", "menu", "Layer: 2\nMay include: system/\n",
                     "#include \"port/src/system/paths.h\"\n", "menu_state.h");
    };
    // Shared by the cases whose include stands on the first line of system.cpp. However the path
    // is spelt, the fault has to come out the same.
    constexpr const char* kMenuFromSystem =
        "system/system.cpp:1 includes menu/ on layer 2, not below its own layer 1, and its README names no seam there";
    static constexpr auto trace_and_lockstep = [](const fs::path& r, const std::string& trace_readme) {
        write_folder(r / "port/src", "pacing", "Layer: 4\nMay include: (none)\n");
        // The first line goes down a layer and is fine when pacing/ is allowed; the second goes up
        // from layer 5 to 6, so its fault carries the number 2.
        write_folder(r / "port/src", "trace", "Layer: 5\n" + trace_readme,
                     "#include \"port/src/pacing/pacer.h\"\n#include \"port/src/lockstep/lockstep.h\"\n");
        write_folder(r / "port/src", "lockstep", "Layer: 6\nMay include: pacing/\n");
    };
    const Case cases[] = {
        {"an include from below", &kGameRules, [](const fs::path& r) {
             // The game's folders have no layers, so this include is caught by the permission list
             // alone.
             write_folder(r / "port/core/src/game", "low", "Kind: layer\nMay include: (none)\n",
                          "#include \"port/core/src/game/high/high.h\"\n");
             write_folder(r / "port/core/src/game", "high", "Kind: layer\nMay include: low/\n");
         }, "low/low.cpp:1 includes high/, which its README does not allow"},
        {"a scene including a scene", &kGameRules, [](const fs::path& r) {
             // The README allows the other scene and the file includes it, so the include itself
             // passes; the fault lies in the permission.
             write_folder(r / "port/core/src/game", "title", "Kind: scene\nMay include: map/\n",
                          "#include \"port/core/src/game/map/map.h\"\n");
             write_folder(r / "port/core/src/game", "map", "Kind: scene\nMay include: (none)\n");
         }, "title/ may include the scene map/"},
        {"a loop of permissions", &kGameRules, [](const fs::path& r) {
             // The sources are empty: the circle is found from the READMEs, before any file makes
             // use of it.
             write_folder(r / "port/core/src/game", "a", "Kind: layer\nMay include: b/\n");
             write_folder(r / "port/core/src/game", "b", "Kind: layer\nMay include: a/\n");
         }, "the folders' \"May include:\" lines run in a circle"},
        {"a file beside the folders", &kGameRules, [](const fs::path& r) {
             fs::create_directories(r / "port/core/src/game");
             test_support::write_text_file((r / "port/core/src/game/stray.cpp").string(), "");
         }, "stray.cpp lies beside the folders; every file belongs in a folder"},
        {"a folder without README", &kGameRules,
         [](const fs::path& r) { fs::create_directories(r / "port/core/src/game/bare"); }, "bare/ has no README.md"},
        {"the game including the port layer", &kGameRules, [](const fs::path& r) {
             write_folder(r / "port/core/src/game", "map", "Kind: scene\nMay include: (none)\n",
                          "#include \"port/src/menu/menu_calls.h\"\n");
         }, "map/map.cpp:1 includes port/src/menu/menu_calls.h, in a tree above this one"},

        // Every spelling of an include from the port layer's ground up into menu/.
        {"a quoted path under the root", &kPortRules,
         [](const fs::path& r) { port_pair(r, "#include \"port/src/menu/menu_state.h\"\n"); }, kMenuFromSystem},
        {"a path relative to the file", &kPortRules,
         [](const fs::path& r) { port_pair(r, "#include \"../menu/menu_state.h\"\n"); }, kMenuFromSystem},
        {"an angled path", &kPortRules,
         [](const fs::path& r) { port_pair(r, "#include <port/src/menu/menu_state.h>\n"); }, kMenuFromSystem},
        {"blanks after the hash", &kPortRules,
         [](const fs::path& r) { port_pair(r, "# include \"port/src/menu/menu_state.h\"\n"); }, kMenuFromSystem},
        {"an indented include under #if", &kPortRules, [](const fs::path& r) {
             // The line counts although MENU is not defined anywhere, as conditions are not
             // evaluated. Its number is 2 because the #if line counts as well.
             port_pair(r, "#if defined(MENU)\n    #include \"port/src/menu/menu_state.h\"\n#endif\n");
         }, "system/system.cpp:2 includes menu/ on layer 2, not below its own layer 1, and its README names no seam "
            "there"},
        {"a path through the folder and back up", &kPortRules,
         [](const fs::path& r) { port_pair(r, "#include \"port/src/system/../menu/menu_state.h\"\n"); },
         kMenuFromSystem},
        {"an include in a .inc file", &kPortRules,
         [](const fs::path& r) { port_pair(r, "#include \"port/src/menu/menu_state.h\"\n", "tables.inc"); },
         "system/tables.inc:1 includes menu/ on layer 2, not below its own layer 1, and its README names no seam "
         "there"},
        {"an include through a macro", &kPortRules,
         [](const fs::path& r) { port_pair(r, "#define MENU \"port/src/menu/menu_state.h\"\n#include MENU\n"); },
         "system/system.cpp:2 includes through a macro, which the check cannot follow"},
        {"the SDK layer reaching the port layer by a relative path", &kPlatformRules, [](const fs::path& r) {
             // Two steps up from platform/base/ is the source root, so the place beside the file
             // is what reaches port/src/. Taken from the root, the same text leads outside and is
             // dropped.
             write_folder(r / "platform", "base", "Layer: 1\nMay include: (none)\n",
                          "#include \"../../port/src/system/paths.h\"\n");
         }, "base/base.cpp:1 includes port/src/system/paths.h, in a tree above this one"},
        {"the SDK layer reaching the port layer by an angled path", &kPlatformRules, [](const fs::path& r) {
             write_folder(r / "platform", "base", "Layer: 1\nMay include: (none)\n",
                          "#include <port/src/system/paths.h>\n");
         }, "base/base.cpp:1 includes port/src/system/paths.h, in a tree above this one"},

        // Layers.
        {"an include up a layer that the README allows", &kPortRules,
         [](const fs::path& r) { trace_and_lockstep(r, "May include: pacing/, lockstep/\n"); },
         "trace/trace.cpp:2 includes lockstep/ on layer 6, not below its own layer 5, and its README names no seam "
         "there"},
        {"a README allowing a higher layer", &kPortRules,
         [](const fs::path& r) { trace_and_lockstep(r, "May include: pacing/, lockstep/\n"); },
         "trace/ may include lockstep/ on layer 6, not below its own layer 5"},
        {"an include within a layer", &kPortRules, [](const fs::path& r) {
             // The README allows card/, but both folders lie on layer 3, and a folder on the same
             // layer is not below.
             write_folder(r / "port/src", "audio", "Layer: 3\nMay include: card/\n", "#include \"port/src/card/card.h\"\n");
             write_folder(r / "port/src", "card", "Layer: 3\nMay include: (none)\n");
         }, "audio/audio.cpp:1 includes card/ on layer 3, not below its own layer 3, and its README names no seam there"},
        {"a seam the README names", &kPortRules,
         [](const fs::path& r) {
             // The include up to lockstep/ is the same as in the cases before; naming the seam
             // with its reason is all that makes the tree pass.
             trace_and_lockstep(r, "May include: pacing/\nSeam: lockstep/ the hooks trace fills for the lockstep\n");
         }, nullptr},
        {"a seam line without its why", &kPortRules,
         [](const fs::path& r) { trace_and_lockstep(r, "May include: pacing/\nSeam: lockstep/\n"); },
         "trace/README.md has a seam line without its folder and why: Seam: lockstep/"},
        {"a seam into a lower layer", &kPortRules,
         [](const fs::path& r) {
             // pacing/ is on layer 4, below trace/ on 5, so an ordinary permission would do and
             // the seam is refused. The seam to lockstep/ is in order.
             trace_and_lockstep(r, "May include: (none)\nSeam: pacing/ the pacer\nSeam: lockstep/ the hooks\n");
         }, "trace/ names pacing/ as a seam, but pacing/ lies below it: its \"May include:\" line is the place"},
        {"a README without its layer", &kPortRules, [](const fs::path& r) {
             write_folder(r / "port/src", "menu", "May include: (none)\n");
         }, "menu/README.md gives no layer (\"Layer: <number>\")"},
        {"includes that stay where they may", &kPortRules, [](const fs::path& r) {
             test_support::write_text_file((r / "CMakeLists.txt").string(), "");
             write_folder(r / "port/src", "system", "Layer: 1\nMay include: (none)\n");
             // One include of each allowed kind: beside the file, a standard header, a path that
             // matches no tree, a lower folder by its full path and by a relative one, and the SDK
             // layer below.
             write_folder(r / "port/src", "menu", "Layer: 2\nMay include: system/\n",
                          "#include \"menu_state.h\"\n#include <vector>\n#include \"game/sbl/jobj.h\"\n"
                          "#include \"port/src/system/paths.h\"\n#include \"../system/files.h\"\n"
                          "#include \"platform/base/log.h\"\n");
         }, nullptr},

        {"two SDK folders allowed each other", &kPlatformRules, [](const fs::path& r) {
             // gx/ also breaks the layer rule here, as gfx/ lies above it. The case asks for the
             // circle, which is reported besides.
             write_folder(r / "platform", "gx", "Layer: 2\nMay include: gfx/\n");
             write_folder(r / "platform", "gfx", "Layer: 3\nMay include: gx/\n");
         }, "the folders' \"May include:\" lines run in a circle"},
        {"an SDK README without its list", &kPlatformRules, [](const fs::path& r) {
             fs::create_directories(r / "platform/vi");
             test_support::write_text_file((r / "platform/vi/README.md").string(), "# vi/\n\nLayer: 2\n");
         }, "vi/README.md has no \"May include:\" line"},
        {"an include in a subfolder", &kPlatformRules, [](const fs::path& r) {
             write_folder(r / "platform", "base", "Layer: 1\nMay include: (none)\n");
             write_folder(r / "platform", "dvd", "Layer: 2\nMay include: base/\n");
             fs::create_directories(r / "platform/dvd/disc_image");
             // The first line is allowed by the README of dvd/, which speaks for its subfolders
             // too, and the second is not. gx/ does not exist in this tree, so the fault is about
             // permission and not about layers.
             test_support::write_text_file((r / "platform/dvd/disc_image/nod.cpp").string(),
                                           "#include \"platform/base/log.h\"\n#include \"platform/gx/gx.h\"\n");
         }, "dvd/disc_image/nod.cpp:2 includes gx/, which its README does not allow"},
        {"layers in order, a build file beside them", &kPlatformRules, [](const fs::path& r) {
             fs::create_directories(r / "platform");
             test_support::write_text_file((r / "platform/CMakeLists.txt").string(), "");
             write_folder(r / "platform", "base", "Layer: 1\nMay include: (none)\n");
             // The include goes down from layer 2 to 1 and is on the list, so nothing is reported,
             // not even the CMakeLists.txt beside the folders.
             write_folder(r / "platform", "os", "Layer: 2\nMay include: base/\n", "#include \"platform/base/log.h\"\n");
         }, nullptr},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so no tree sees files of the one before.
        test_support::TempDir dir;
        const fs::path root = dir.path();
        c.build(root);
        // read_folders lists this folder and would throw if it were not there. When build has made
        // it already, the call does nothing.
        fs::create_directories(root / c.rules->tree);
        const std::vector<std::string> faults = check_tree(root, *c.rules);
        if (c.fault == nullptr) {
            EXPECT_TRUE(faults.empty()) << c.what << ": " << ::testing::PrintToString(faults);
        } else {
            // The fault has to be among those found, not the only one, because some trees break
            // two rules at once. Where fault is null the list must be empty.
            EXPECT_NE(std::find(faults.begin(), faults.end(), c.fault), faults.end())
                << c.what << ": " << ::testing::PrintToString(faults);
        }
    }
}

TEST(TreeRulesCheck, TheDrawingMustShowEveryFolderOnItsLayer) {
    struct Case {
        const char* what;
        const char* rows;
        const char* fault;  // null: the drawing agrees
    };
    // menu/ and trace/ are on layer 2 and system/ on layer 1 in each case; the rows alone change.
    // In the first, "the menu; traces" follows more than three blanks and so is not taken for
    // folders.
    const Case cases[] = {
        {"the layers as the READMEs give them", "2  menu  trace     the menu; traces\n1  system\n", nullptr},
        {"a folder on another row", "2  menu     the menu\n1  system  trace\n",
         "layers.md draws trace/ on layer 1, its README says 2"},
        {"a folder left out", "2  menu\n1  system\n", "layers.md does not draw trace/"},
        {"a folder the tree lacks", "3  app\n2  menu  trace\n1  system\n",
         "layers.md draws app/, which is no folder of port/src/"},
    };
    for (const Case& c : cases) {
        test_support::TempDir dir;
        const fs::path root = dir.path();
        write_folder(root / "port/src", "system", "Layer: 1\nMay include: (none)\n");
        write_folder(root / "port/src", "menu", "Layer: 2\nMay include: system/\n");
        write_folder(root / "port/src", "trace", "Layer: 2\nMay include: system/\n");
        // The heading carries the tree's path in the form check_drawing looks for, and the rows
        // stand between the two fences.
        test_support::write_text_file((root / "layers.md").string(),
                                      std::string("# Layers\n\n## The port layer (`port/src/`)\n\n```\n") + c.rows +
                                          "```\n");
        const std::vector<std::string> faults = check_drawing(root, "layers.md", kPortRules);
        if (c.fault == nullptr) {
            EXPECT_TRUE(faults.empty()) << c.what << ": " << ::testing::PrintToString(faults);
        } else {
            // Looks for one sentence among all, as in the tree checks: a row that is wrong may
            // cause more than one.
            EXPECT_NE(std::find(faults.begin(), faults.end(), c.fault), faults.end())
                << c.what << ": " << ::testing::PrintToString(faults);
        }
    }
}

TEST(TreeRulesCheck, TheGameSideCheckFindsEachKindOfFault) {
    struct Case {
        const char* what;
        void (*build)(const fs::path& core);
        const char* fault;  // null: the folders keep their rules
    };
    // The includes are resolved as text, so the headers they name need not be written for a case
    // to work.
    const Case cases[] = {
        {"an include the README allows by a game folder", [](const fs::path& c) {
             // game/ as a whole is not allowed, only game/host/, and the included path lies within
             // it.
             write_folder(c, "sound", "May include: game/host/\n", "#include \"port/core/src/game/host/os_layer.h\"\n");
             write_folder(c, "game", "May include: sound/\n");
         }, nullptr},
        {"an include into another game folder than the one allowed", [](const fs::path& c) {
             // hub/ is a neighbour of the folder that is allowed, which shows that the permission
             // does not spread over all of game/.
             write_folder(c, "sound", "May include: game/host/\n", "#include \"port/core/src/game/hub/hub.h\"\n");
             write_folder(c, "game", "May include: sound/\n");
         }, "sound/sound.cpp:1 includes game/hub/hub.h, which its README does not allow"},
        {"a folder without README", [](const fs::path& c) { fs::create_directories(c / "sysbase/baselib"); },
         "sysbase/ has no README.md with a \"May include:\" line"},
        {"a file beside the folders", [](const fs::path& c) {
             fs::create_directories(c);
             test_support::write_text_file((c / "stray.cpp").string(), "");
         }, "stray.cpp lies beside the folders; every file belongs in a folder"},
        {"includes that run in a circle through a game folder", [](const fs::path& c) {
             // Each include is allowed by its README, so neither breaks a permission; the circle
             // appears only when the two are taken together. The file in game/host/ counts as the
             // unit "game/host", not "game".
             write_folder(c, "sound", "May include: game/host/\n", "#include \"port/core/src/game/host/os_layer.h\"\n");
             write_folder(c, "game", "May include: sound/\n");
             fs::create_directories(c / "game/host");
             test_support::write_text_file((c / "game/host/os_layer.cpp").string(),
                                           "#include \"port/core/src/sound/snd_driver.h\"\n");
         }, "the includes run in a circle: game/host -> sound -> game/host"},
    };
    for (const Case& c : cases) {
        test_support::TempDir dir;
        const fs::path core = fs::path(dir.path()) / kCoreTree;
        // build receives port/core/src itself, while check_core below takes the source root above
        // it and adds that path again.
        c.build(core);
        // check_core lists this folder, so it must exist even if a case were to build nothing.
        fs::create_directories(core);
        const std::vector<std::string> faults = check_core(dir.path());
        if (c.fault == nullptr) {
            EXPECT_TRUE(faults.empty()) << c.what << ": " << ::testing::PrintToString(faults);
        } else {
            EXPECT_NE(std::find(faults.begin(), faults.end(), c.fault), faults.end())
                << c.what << ": " << ::testing::PrintToString(faults);
        }
    }
}
