#include "platform/dvd/dvd_tree.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/log.h"

namespace platform::dvd::impl {

struct IterateNode {
    std::string name;
    bool is_dir = false;
    int32_t entry = -1;
    uint32_t size = 0;
    void* user = nullptr;
    bool is_overlay = false;
    std::vector<std::shared_ptr<IterateNode>> children;
};

}  // namespace platform::dvd::impl

namespace {

using platform::dvd::impl::IterateNode;
using NodePtr = std::shared_ptr<IterateNode>;

const platform::LogModule kLog{"platform::dvd"};

struct OverlayRecord {
    std::string path;
    void* user;
    uint32_t size;
    int32_t entry;
    uint32_t index;   // in the caller's array
};

std::mutex g_tree_lock;
NodHandle* g_partition = nullptr;
std::vector<DiscTreeEntry> g_list;
std::vector<int32_t> g_entry_map;
int32_t g_current_dir = 0;
std::string g_current_path = "/";
int32_t g_disc_nodes = 0;

OverlayCallbacks g_callbacks{};
bool g_callbacks_installed = false;
std::vector<OverlayRecord> g_overlays;
std::unordered_map<std::string, int32_t> g_overlay_numbers;
int32_t g_numbers_reset_count = 0;
int32_t g_next_number = 0;

int32_t list_index_locked(int32_t entry) {
    if (entry < 0 || size_t(entry) >= g_entry_map.size()) return -1;
    int32_t index = g_entry_map[size_t(entry)];
    return index >= 0 && size_t(index) < g_list.size() ? index : -1;
}

std::string path_of_index(int32_t index) {
    if (index <= 0 || size_t(index) >= g_list.size()) return "/";
    std::vector<const std::string*> names;
    for (uint32_t i = uint32_t(index); i != 0; i = g_list[i].parent) names.push_back(&g_list[i].name);
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) path += "/" + **it;
    if (g_list[size_t(index)].is_dir) path += "/";
    return path;
}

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
        if (*p == 0) return g_list[current].entry;
        if (!g_list[current].is_dir) return -1;
        const char* end = std::strchr(p, '/');
        size_t length = end ? size_t(end - p) : std::strlen(p);
        std::string_view part(p, length);
        p += length;
        if (part == ".") continue;
        if (part == "..") {
            current = g_list[current].parent;
            continue;
        }
        uint32_t found = UINT32_MAX;
        for (uint32_t i = current + 1; i < g_list[current].extent && i < g_list.size();) {
            if (g_list[i].name == part) {
                found = i;
                break;
            }
            i = g_list[i].is_dir && g_list[i].extent > i ? g_list[i].extent : i + 1;
        }
        if (found == UINT32_MAX) return -1;
        current = found;
    }
}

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

int32_t overlay_number(std::string_view key) {
    std::string normal = normalise_key(key);
    auto found = g_overlay_numbers.find(normal);
    if (found != g_overlay_numbers.end()) return found->second;
    int32_t number = g_next_number++;
    g_overlay_numbers.emplace(std::move(normal), number);
    return number;
}

NodePtr find_child(const IterateNode& dir, std::string_view name) {
    for (const NodePtr& child : dir.children)
        if (child->name == name) return child;
    return nullptr;
}

void insert_overlay(IterateNode& root, OverlayRecord& record) {
    std::string_view rest = std::string_view(record.path).substr(1);
    IterateNode* dir = &root;
    std::string key;
    for (;;) {
        size_t slash = rest.find('/');
        if (slash == std::string_view::npos) break;
        std::string_view part = rest.substr(0, slash);
        rest.remove_prefix(slash + 1);
        key += "/";
        key += part;
        NodePtr child = find_child(*dir, part);
        if (child && !child->is_dir) {
            kLog.error("Overlay file {} needs directory that's already a file!", record.path);
            return;
        }
        if (!child) {
            child = std::make_shared<IterateNode>();
            child->name = std::string(part);
            child->is_dir = true;
            child->entry = overlay_number(key);
            dir->children.push_back(child);
        }
        dir = child.get();
    }
    NodePtr file = find_child(*dir, rest);
    if (file && file->is_dir) {
        kLog.error("Overlay file {} overlaps directory with same name!", record.path);
        return;
    }
    if (!file) {
        file = std::make_shared<IterateNode>();
        file->entry = overlay_number(key + "/" + std::string(rest));
        dir->children.push_back(file);
    }
    file->name = std::string(rest);
    file->is_overlay = true;
    file->user = record.user;
    file->size = record.size;
    record.entry = file->entry;
}

void flatten(const NodePtr& node, uint32_t parent) {
    uint32_t index = uint32_t(g_list.size());
    if (node->entry != -1) {
        if (size_t(node->entry) >= g_entry_map.size()) g_entry_map.resize(size_t(node->entry) + 1, -1);
        int32_t& slot = g_entry_map[size_t(node->entry)];
        if (slot != -1) {
            kLog.error("File {} with entry num {} already exists in map!", node->name, node->entry);
            return;
        }
        slot = int32_t(index);
    }
    if (!node->is_dir) {
        g_list.push_back({node->name, 0, parent, node->size, node->user, uint8_t(node->is_overlay), node->entry});
        return;
    }
    // Byte order, a prefix before the longer name: what std::string's compare gives.
    std::stable_sort(node->children.begin(), node->children.end(),
                     [](const NodePtr& a, const NodePtr& b) { return a->name < b->name; });
    g_list.push_back({node->name, 1, parent, 0, node->user, uint8_t(node->is_overlay), node->entry});
    for (const NodePtr& child : node->children) flatten(child, index);
    g_list[index].extent = uint32_t(g_list.size());
}

struct WalkState {
    std::vector<std::pair<IterateNode*, uint32_t>> stack;   // open directories and their end index
    int32_t nodes = 1;
};

uint32_t on_fst_entry(uint32_t index, uint32_t kind, const char* name, uint32_t value, void* user) {
    auto* walk = static_cast<WalkState*>(user);
    while (walk->stack.size() > 1 && walk->stack.back().second <= index) walk->stack.pop_back();
    auto node = std::make_shared<IterateNode>();
    node->name = name ? name : "";
    node->is_dir = kind == 1;
    node->entry = int32_t(index);
    node->size = value;
    walk->stack.back().first->children.push_back(node);
    if (node->is_dir) walk->stack.emplace_back(node.get(), value);
    ++walk->nodes;
    return index + 1;
}

bool rebuild_locked() {
    if (g_partition == nullptr) return false;
    std::string remembered_path = g_current_path;
    int32_t remembered_entry = -1;
    if (g_current_dir >= 0 && size_t(g_current_dir) < g_list.size() && g_list[size_t(g_current_dir)].is_dir)
        remembered_entry = g_list[size_t(g_current_dir)].entry;
    g_list.clear();
    g_entry_map.clear();

    auto root = std::make_shared<IterateNode>();
    root->is_dir = true;
    root->entry = 0;
    WalkState walk;
    walk.stack.emplace_back(root.get(), 0xFFFFFFFFu);
    nod_partition_iterate_fst(g_partition, on_fst_entry, &walk);
    g_disc_nodes = walk.nodes;

    if (g_disc_nodes != g_numbers_reset_count) {
        g_overlay_numbers.clear();
        g_numbers_reset_count = g_disc_nodes;
        g_next_number = g_disc_nodes;
    }
    for (OverlayRecord& record : g_overlays) {
        record.entry = -1;
        insert_overlay(*root, record);
    }
    flatten(root, 0);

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
        if (files[i].size >= (uint64_t(1) << 32)) {
            kLog.error("Overlay file sizes above 4 GiB are not supported: {}", path);
            continue;
        }
        g_overlays.push_back({std::move(path), files[i].user, uint32_t(files[i].size), -1, i});
    }
    rebuild_locked();
    if (out_entries != nullptr)
        for (const OverlayRecord& record : g_overlays)
            if (record.entry >= 0) out_entries[record.index] = record.entry;
}

bool dvd_tree_rebuild() {
    std::lock_guard lock(g_tree_lock);
    return rebuild_locked();
}

int32_t DVDPathToEntry(const char* path) {
    std::lock_guard lock(g_tree_lock);
    return path_to_entry_locked(path);
}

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
    g_current_path = path_of_index(index);
    return 1;
}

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
