/*
 * Merges a disc's file table with the registered overlay files into one depth-first list, and
 * answers path, entry number and directory queries from it. A rebuild collects the disc's entries
 * as index-linked nodes, refuses names that paths cannot express, adds the overlays, then flattens
 * the nodes into g_list while filling g_entry_map, which turns an entry number into a list index.
 * List indexes shift when an overlay is inserted, so entry numbers carry identity across rebuilds.
 * Functions ending in _locked expect g_tree_lock to be held already, because the mutex is not
 * recursive. An attached partition affects lookups only after the next rebuild.
 */
#include "platform/dvd/dvd_tree.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/log.h"

namespace {

// The merged tree before it is flattened: nodes in one array, children by
// index, so that neither building nor freeing a deep tree recurses.
struct IterateNode {
    std::string name;
    bool is_dir = false;
    int32_t entry = -1;
    uint32_t size = 0;
    void* user = nullptr;
    bool is_overlay = false;
    std::vector<uint32_t> children;
};

using Nodes = std::vector<IterateNode>;

const platform::LogModule kLog{"platform::dvd"};

// An accepted overlay file. It stays registered when the disc closes and is merged again by the
// next rebuild; entry is -1 until a merge has placed it.
struct OverlayRecord {
    std::string path;
    void* user;
    uint32_t size;
    int32_t entry;
    uint32_t index;   // in the caller's array
};

std::mutex g_tree_lock;
// Borrowed: the tree walks it during a rebuild and drops the pointer on release, but does not
// close it.
NodHandle* g_partition = nullptr;
std::vector<DiscTreeEntry> g_list;
// Entry number to list index, with -1 for numbers that no listed entry holds.
std::vector<int32_t> g_entry_map;
// A list index, not an entry number, so each rebuild has to find it again.
int32_t g_current_dir = 0;
std::string g_current_path = "/";
int32_t g_disc_nodes = 0;

OverlayCallbacks g_callbacks{};
bool g_callbacks_installed = false;
std::vector<OverlayRecord> g_overlays;
// Keyed by the normalised full path. Entries outlive the overlay set that created them, so a file
// that is removed and registered again gets its old number back.
std::unordered_map<std::string, int32_t> g_overlay_numbers;
// The disc's entry count when overlay numbering last started. A rebuild that finds a different
// count starts the numbering over.
int32_t g_numbers_reset_count = 0;
int32_t g_next_number = 0;

int32_t list_index_locked(int32_t entry) {
    if (entry < 0 || size_t(entry) >= g_entry_map.size()) return -1;
    int32_t index = g_entry_map[size_t(entry)];
    return index >= 0 && size_t(index) < g_list.size() ? index : -1;
}

// Follows the parent links up to the root at index 0, then joins the names in reverse. A directory
// gets a trailing slash: file x.bin in folder a gives "/a/x.bin", the folder itself "/a/".
std::string path_of_index(int32_t index) {
    if (index <= 0 || size_t(index) >= g_list.size()) return "/";
    std::vector<const std::string*> names;
    for (uint32_t i = uint32_t(index); i != 0; i = g_list[i].parent) names.push_back(&g_list[i].name);
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) path += "/" + **it;
    if (g_list[size_t(index)].is_dir) path += "/";
    return path;
}

// Resolves one path part at a time, from the root after a leading slash and otherwise from the
// current directory. Names are compared byte for byte, so case matters. The result is an entry
// number, not a list index.
int32_t path_to_entry_locked(const char* path) {
    if (path == nullptr || g_list.empty()) return -1;
    uint32_t current = uint32_t(g_current_dir >= 0 && size_t(g_current_dir) < g_list.size() ? g_current_dir : 0);
    const char* p = path;
    if (*p == '/') {
        current = 0;
        ++p;
    }
    for (;;) {
        while (*p == '/') ++p;
        // Slashes are skipped before this test, so "/a/" and "/a" give the same entry, and an
        // empty path gives the current directory.
        if (*p == 0) return g_list[current].entry;
        // More parts follow, so a file here ends the search; even "x.bin/.." fails.
        if (!g_list[current].is_dir) return -1;
        const char* end = std::strchr(p, '/');
        size_t length = end ? size_t(end - p) : std::strlen(p);
        std::string_view part(p, length);
        p += length;
        if (part == ".") continue;
        if (part == "..") {
            // The root is its own parent, so ".." at the top stays there.
            current = g_list[current].parent;
            continue;
        }
        uint32_t found = UINT32_MAX;
        for (uint32_t i = current + 1; i < g_list[current].extent && i < g_list.size();) {
            if (g_list[i].name == part) {
                found = i;
                break;
            }
            // Jumps over a subfolder's whole subtree to reach the next sibling. With a folder at 1
            // whose extent is 5, the search goes from 1 to 5 and never looks at names inside it.
            // The extent > i test keeps the loop moving forward.
            i = g_list[i].is_dir && g_list[i].extent > i ? g_list[i].extent : i + 1;
        }
        if (found == UINT32_MAX) return -1;
        current = found;
    }
}

// Folds ASCII capitals, turns backslashes into slashes, merges runs of slashes and drops a
// trailing one: "/Res//Map.ARC/" becomes "/res/map.arc". This shapes only the key for overlay
// numbers; names in the tree keep their spelling.
std::string normalise_key(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '\\' || c == '/') {
            if (!out.empty() && out.back() == '/') continue;
            out += '/';
        } else {
            out += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        }
    }
    if (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

// Returns the number already given to this path, or hands out the next one. Numbers begin at the
// disc's entry count, so they cannot meet a file-table index.
int32_t overlay_number(std::string_view key) {
    std::string normal = normalise_key(key);
    auto found = g_overlay_numbers.find(normal);
    if (found != g_overlay_numbers.end()) return found->second;
    int32_t number = g_next_number++;
    g_overlay_numbers.emplace(std::move(normal), number);
    return number;
}

uint32_t find_child(const Nodes& nodes, uint32_t dir, std::string_view name) {
    for (uint32_t child : nodes[dir].children)
        if (nodes[child].name == name) return child;
    return UINT32_MAX;
}

// The push can move the whole array, so references to nodes taken before this call are invalid
// after it; indexes remain good.
uint32_t add_node(Nodes& nodes, uint32_t parent, IterateNode node) {
    const uint32_t index = uint32_t(nodes.size());
    nodes.push_back(std::move(node));
    nodes[parent].children.push_back(index);
    return index;
}

// Walks the record's folders from the root, making those that don't exist, then adds the file or
// takes over an existing one. Both refusals leave the tree as it was, since a folder made on the
// way has no children to clash with, and they leave the record's entry at -1.
void insert_overlay(Nodes& nodes, OverlayRecord& record) {
    // Relies on the leading slash that registration has checked. The view points into record.path,
    // which must stay unchanged during the walk.
    std::string_view rest = std::string_view(record.path).substr(1);
    uint32_t dir = 0;
    std::string key;
    for (;;) {
        size_t slash = rest.find('/');
        if (slash == std::string_view::npos) break;
        std::string_view part = rest.substr(0, slash);
        rest.remove_prefix(slash + 1);
        key += "/";
        key += part;
        uint32_t child = find_child(nodes, dir, part);
        if (child != UINT32_MAX && !nodes[child].is_dir) {
            kLog.error("Overlay file {} needs directory that's already a file!", record.path);
            return;
        }
        if (child == UINT32_MAX) {
            IterateNode made;
            made.name = std::string(part);
            made.is_dir = true;
            // Made folders need numbers too, so that they can be opened for listing and kept as
            // the current directory.
            made.entry = overlay_number(key);
            child = add_node(nodes, dir, std::move(made));
        }
        dir = child;
    }
    uint32_t file = find_child(nodes, dir, rest);
    if (file != UINT32_MAX && nodes[file].is_dir) {
        kLog.error("Overlay file {} overlaps directory with same name!", record.path);
        return;
    }
    // Only a new file takes an overlay number. One that replaces a disc file keeps the disc's
    // entry number, so code holding that number now reaches the overlay. If two records have the
    // same path, the later one's user pointer and size win.
    if (file == UINT32_MAX) {
        IterateNode made;
        made.entry = overlay_number(key + "/" + std::string(rest));
        file = add_node(nodes, dir, std::move(made));
    }
    // Taken only now, because add_node may have moved the array.
    IterateNode& node = nodes[file];
    node.name = std::string(rest);
    node.is_overlay = true;
    node.user = record.user;
    node.size = record.size;
    record.entry = node.entry;
}

// Claims the node's entry number for list index `index`; false when another
// node holds it already.
bool claim_entry(const IterateNode& node, uint32_t index) {
    if (node.entry == -1) return true;
    // Gaps are filled with -1: claiming number 9 in a map of 5 slots marks 5 to 8 as unused.
    if (size_t(node.entry) >= g_entry_map.size()) g_entry_map.resize(size_t(node.entry) + 1, -1);
    int32_t& slot = g_entry_map[size_t(node.entry)];
    if (slot != -1) {
        kLog.error("File {} with entry num {} already exists in map!", node.name, node.entry);
        return false;
    }
    slot = int32_t(index);
    return true;
}

// Byte order, a prefix before the longer name: what std::string's compare gives.
void sort_children(Nodes& nodes, uint32_t dir) {
    std::stable_sort(nodes[dir].children.begin(), nodes[dir].children.end(),
                     [&nodes](uint32_t a, uint32_t b) { return nodes[a].name < nodes[b].name; });
}

DiscTreeEntry list_entry(const IterateNode& node, uint32_t parent) {
    // A directory's extent starts at 0 and is set when flatten closes it; a file's extent is its
    // size.
    return {node.name, uint8_t(node.is_dir), parent, node.is_dir ? 0 : node.size, node.user,
            uint8_t(node.is_overlay), node.entry};
}

// Every directory is followed by all its descendants, depth first, with an
// explicit stack: a file table may nest folders as deep as its size allows.
void flatten(Nodes& nodes) {
    struct Open {
        uint32_t node;
        uint32_t list_index;
        size_t next_child;
    };
    std::vector<Open> open;
    claim_entry(nodes[0], 0);
    sort_children(nodes, 0);
    g_list.push_back(list_entry(nodes[0], 0));
    open.push_back({0, 0, 0});
    while (!open.empty()) {
        Open& top = open.back();
        if (top.next_child == nodes[top.node].children.size()) {
            g_list[top.list_index].extent = uint32_t(g_list.size());
            open.pop_back();
            continue;
        }
        // Child and parent are copied out and next_child is advanced before the push below, which
        // may move the stack and leave top dangling.
        const uint32_t child = nodes[top.node].children[top.next_child++];
        const uint32_t parent = top.list_index;
        const uint32_t index = uint32_t(g_list.size());
        // A refused node is left out of the list, and a refused folder takes its whole subtree
        // with it.
        if (!claim_entry(nodes[child], index)) continue;
        g_list.push_back(list_entry(nodes[child], parent));
        if (nodes[child].is_dir) {
            sort_children(nodes, child);
            open.push_back({child, index, 0});
        }
    }
}

struct WalkState {
    Nodes* nodes;
    std::vector<std::pair<uint32_t, uint32_t>> stack;   // open directories and their end index
    int32_t count = 1;
};

// The table is depth first, and a directory's value is the index one past its contents. Folder 3
// with value 7 holds entries 4 to 6, and entry 7 pops it. The root is never popped, so it remains
// the parent of last resort.
uint32_t on_fst_entry(uint32_t index, uint32_t kind, const char* name, uint32_t value, void* user) {
    auto* walk = static_cast<WalkState*>(user);
    while (walk->stack.size() > 1 && walk->stack.back().second <= index) walk->stack.pop_back();
    IterateNode node;
    node.name = name ? name : "";
    node.is_dir = kind == 1;
    node.entry = int32_t(index);
    node.size = value;
    const uint32_t added = add_node(*walk->nodes, walk->stack.back().first, std::move(node));
    if (kind == 1) walk->stack.emplace_back(added, value);
    ++walk->count;
    return index + 1;
}

// Paths name entries only when every name is a plain, unique name in its
// folder; a disc whose table breaks that is refused rather than served with
// paths that lead elsewhere.
bool disc_names_are_plain(Nodes& nodes, std::string* error) {
    // Starts after the root, whose name is empty.
    for (uint32_t n = 1; n < nodes.size(); ++n) {
        const std::string& name = nodes[n].name;
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
            *error = "The disc's file table is damaged: entry " + std::to_string(nodes[n].entry) +
                     " is named \"" + name + "\", which is not a file or folder name.";
            return false;
        }
    }
    for (uint32_t n = 0; n < nodes.size(); ++n) {
        if (!nodes[n].is_dir) continue;
        // Sorting puts equal names side by side, so comparing neighbours finds every duplicate.
        sort_children(nodes, n);
        const std::vector<uint32_t>& children = nodes[n].children;
        for (size_t c = 1; c < children.size(); ++c) {
            if (nodes[children[c]].name == nodes[children[c - 1]].name) {
                *error = "The disc's file table is damaged: entries " +
                         std::to_string(nodes[children[c - 1]].entry) + " and " +
                         std::to_string(nodes[children[c]].entry) + " in one folder are both named \"" +
                         nodes[children[c]].name + "\".";
                return false;
            }
        }
    }
    return true;
}

// The checks come before anything global changes, so a failed rebuild leaves the previous list and
// current directory in place. The caller holds the tree lock.
bool rebuild_locked(std::string* error) {
    if (g_partition == nullptr) {
        *error = "No disc is open.";
        return false;
    }
    Nodes nodes(1);
    nodes[0].is_dir = true;
    nodes[0].entry = 0;
    WalkState walk{&nodes, {}, 1};
    walk.stack.emplace_back(0, 0xFFFFFFFFu);
    nod_partition_iterate_fst(g_partition, on_fst_entry, &walk);
    if (!disc_names_are_plain(nodes, error)) return false;

    // A copy, because the warning below still needs the old path after g_current_path has been
    // reset.
    std::string remembered_path = g_current_path;
    int32_t remembered_entry = -1;
    // Saves the current directory by entry number while the old list still exists; its index may
    // differ in the new one.
    if (g_current_dir >= 0 && size_t(g_current_dir) < g_list.size() && g_list[size_t(g_current_dir)].is_dir)
        remembered_entry = g_list[size_t(g_current_dir)].entry;
    g_list.clear();
    g_entry_map.clear();
    g_disc_nodes = walk.count;

    if (g_disc_nodes != g_numbers_reset_count) {
        g_overlay_numbers.clear();
        g_numbers_reset_count = g_disc_nodes;
        // With 100 disc entries, root included, the disc uses 0 to 99 and the first overlay number
        // is 100.
        g_next_number = g_disc_nodes;
    }
    for (OverlayRecord& record : g_overlays) {
        record.entry = -1;
        insert_overlay(nodes, record);
    }
    flatten(nodes);

    int32_t index = list_index_locked(remembered_entry);
    if (index >= 0 && g_list[size_t(index)].is_dir) {
        g_current_dir = index;
        g_current_path = remembered_path;
    } else {
        g_current_dir = 0;
        g_current_path = "/";
        if (remembered_entry != -1)
            kLog.warn("Current DVD directory {} with entryNum {} was lost during FST rebuild; resetting to root",
                      remembered_path, remembered_entry);
    }
    return true;
}

// A mod's path must stay inside the disc's tree: no empty, "." or ".." part, which
// lookups would read as moves rather than names.
bool overlay_path_is_plain(std::string_view path) {
    // The <= lets a trailing slash be seen as an empty last part: "/a/" and "/" are both refused.
    for (size_t start = 1; start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string_view::npos) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

namespace platform::dvd::impl {

void tree_attach_partition(NodHandle* partition) {
    std::lock_guard lock(g_tree_lock);
    g_partition = partition;
}

// Registered overlays and their path numbers are kept for the next disc; just the entries placed
// in this tree are forgotten.
void tree_release() {
    std::lock_guard lock(g_tree_lock);
    g_partition = nullptr;
    g_list.clear();
    g_entry_map.clear();
    g_disc_nodes = 0;
    g_current_dir = 0;
    g_current_path = "/";
    for (OverlayRecord& record : g_overlays) record.entry = -1;
}

std::mutex& tree_lock() {
    return g_tree_lock;
}

// The pointer leads into g_list, which a rebuild or release clears, so it must not be used after
// the lock is let go.
const DiscTreeEntry* tree_entry_locked(int32_t entry) {
    int32_t index = list_index_locked(entry);
    return index < 0 ? nullptr : &g_list[size_t(index)];
}

const OverlayCallbacks* overlay_callbacks() {
    return g_callbacks_installed ? &g_callbacks : nullptr;
}

}  // namespace platform::dvd::impl

void platform_dvd_overlay_callbacks(const OverlayCallbacks* callbacks) {
    if (callbacks == nullptr) return;
    g_callbacks = *callbacks;
    g_callbacks_installed = true;
}

void platform_dvd_overlay_files(const OverlayFileDesc* files, uint32_t count, int32_t* out_entries) {
    if (!g_callbacks_installed) kLog.fatal("platform_dvd_overlay_callbacks not called before platform_dvd_overlay_files!");
    std::lock_guard lock(g_tree_lock);
    g_overlays.clear();
    // Rejected files and failed rebuilds leave this -1 in place.
    if (out_entries != nullptr)
        for (uint32_t i = 0; i < count; ++i) out_entries[i] = -1;
    for (uint32_t i = 0; files != nullptr && i < count; ++i) {
        std::string path = files[i].path ? files[i].path : "";
        if (path.empty() || path[0] != '/') {
            kLog.error("Overlay path {} does not start with /", path);
            continue;
        }
        if (!overlay_path_is_plain(path)) {
            kLog.error("Overlay path {} has an empty, \".\" or \"..\" part or a backslash", path);
            continue;
        }
        // The list stores sizes in 32 bits, so 4294967295 bytes is the largest size accepted.
        if (files[i].size >= (uint64_t(1) << 32)) {
            kLog.error("Overlay file sizes above 4 GiB are not supported: {}", path);
            continue;
        }
        // The caller's index is stored because rejected files make positions in g_overlays differ
        // from those in the caller's array.
        g_overlays.push_back({std::move(path), files[i].user, uint32_t(files[i].size), -1, i});
    }
    std::string error;
    // With no disc open this logs an error, but the records stay registered and the next
    // successful rebuild merges them.
    if (!rebuild_locked(&error)) kLog.error("{}", error);
    if (out_entries != nullptr)
        for (const OverlayRecord& record : g_overlays)
            if (record.entry >= 0) out_entries[record.index] = record.entry;
}

bool dvd_tree_rebuild(char* error, size_t error_size) {
    std::lock_guard lock(g_tree_lock);
    std::string text;
    if (rebuild_locked(&text)) return true;
    if (error != nullptr && error_size != 0) std::snprintf(error, error_size, "%s", text.c_str());
    return false;
}

int32_t DVDPathToEntry(const char* path) {
    std::lock_guard lock(g_tree_lock);
    return path_to_entry_locked(path);
}

// Returns 1 only when the whole path fits. With size 4, "/abc/" leaves "/ab" in the buffer and
// returns 0. Other failures leave an empty string, provided there is a buffer to write to.
int32_t DVDEntryToPath(int32_t entry, char* out, uint32_t size) {
    if (out == nullptr || size == 0) return 0;
    out[0] = 0;
    std::lock_guard lock(g_tree_lock);
    if (g_partition == nullptr) return 0;
    int32_t index = list_index_locked(entry);
    if (index < 0) return 0;
    std::string path = path_of_index(index);
    size_t copied = std::min<size_t>(path.size(), size - 1);
    std::memcpy(out, path.data(), copied);
    out[copied] = 0;
    return copied == path.size() ? 1 : 0;
}

int32_t DVDCopyCurrentDir(char* out, uint32_t size) {
    if (out == nullptr || size == 0) return 0;
    size_t copied = std::min<size_t>(g_current_path.size(), size - 1);
    std::memcpy(out, g_current_path.data(), copied);
    out[copied] = 0;
    return 1;
}

int32_t DVDSetCurrentDir(const char* path) {
    std::lock_guard lock(g_tree_lock);
    int32_t index = list_index_locked(path_to_entry_locked(path));
    if (index < 0 || !g_list[size_t(index)].is_dir) return 0;
    g_current_dir = index;
    // Rebuilt from the list rather than copied from the argument, so a relative path or one with
    // ".." is stored in full form.
    g_current_path = path_of_index(index);
    return 1;
}

// The cursor holds list positions: the first child directly follows its folder, and the extent is
// the end. For an empty folder the two are equal, so the first DVDDirNext returns 0.
int32_t DVDDirOpenEntry(int32_t entry, DvdDirCursor* cursor) {
    if (cursor == nullptr) return 0;
    std::lock_guard lock(g_tree_lock);
    int32_t index = list_index_locked(entry);
    if (index < 0 || !g_list[size_t(index)].is_dir) return 0;
    *cursor = {entry, index + 1, g_list[size_t(index)].extent};
    return 1;
}

int32_t DVDDirOpenPath(const char* path, DvdDirCursor* cursor) {
    int32_t entry = DVDPathToEntry(path);
    return entry < 0 ? 0 : DVDDirOpenEntry(entry, cursor);
}

int32_t DVDDirNext(DvdDirCursor* cursor, DvdDirEntry* out) {
    if (cursor == nullptr || out == nullptr) return 0;
    std::lock_guard lock(g_tree_lock);
    if (cursor->next < 0 || uint32_t(cursor->next) >= cursor->end || size_t(cursor->next) >= g_list.size()) return 0;
    const DiscTreeEntry& item = g_list[size_t(cursor->next)];
    *out = {uint32_t(item.entry), item.is_dir, item.name.empty() ? nullptr : item.name.c_str()};
    uint32_t next = uint32_t(cursor->next) + 1;
    // Steps over a subfolder's contents, so the listing shows direct children only.
    if (item.is_dir && item.extent > next) next = item.extent;
    cursor->next = int32_t(next);
    return 1;
}

void DVDDirRewind(DvdDirCursor* cursor) {
    if (cursor == nullptr) return;
    std::lock_guard lock(g_tree_lock);
    int32_t index = list_index_locked(cursor->entry);
    if (index >= 0) cursor->next = index + 1;
}

int32_t DVDDirClose(DvdDirCursor*) {
    return 1;
}

const DiscTreeEntry* dvd_tree_first() {
    return g_list.empty() ? nullptr : g_list.data();
}

int32_t dvd_disc_entry_count() {
    return g_disc_nodes;
}
