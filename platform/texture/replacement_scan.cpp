// The replacement folder scan: every DDS and PNG file under a folder that is
// named by its key is registered, in an order fixed by the files' paths, so the
// same folder always gives the same registrations.
//
// Threads: the caller's; no lock is held while walking, each registration takes
// the registry mutex on its own.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/os/file_io.h"
#include "platform/base/start_config.h"
#include "platform/texture/replacement_state.h"

namespace platform::texture {

namespace fs = std::filesystem;

namespace {

struct ScannedFile {
    fs::path path;
    std::vector<std::string> components;  // relative to the scanned folder, UTF-8
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// <0, 0, >0 comparing without regard to ASCII case; a proper prefix comes first.
int compare_folded(const std::string& a, const std::string& b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const unsigned char x = static_cast<unsigned char>(lower(a[i]));
        const unsigned char y = static_cast<unsigned char>(lower(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

bool path_inside(const fs::path& path, const fs::path& folder) {
    if (folder.empty()) return false;
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;  // a trailing separator adds an empty last component
        if (p == path.end()) return false;
        if (!equals_ignore_case(platform::io::path_to_utf8(*p), platform::io::path_to_utf8(*f))) return false;
    }
    return true;
}

bool is_mip_level_name(std::string_view stem) {
    size_t digits = 0;
    while (digits < stem.size() && stem[stem.size() - 1 - digits] >= '0' && stem[stem.size() - 1 - digits] <= '9') {
        ++digits;
    }
    if (digits == 0 || stem.size() < digits + 4) return false;
    return stem.substr(stem.size() - digits - 4, 4) == "_mip";
}

bool scan_order(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        if (a[i] == b[i]) continue;
        const int folded = compare_folded(a[i], b[i]);
        if (folded != 0) return folded < 0;
        return a[i] < b[i];  // equal without case: upper case (smaller bytes) first
    }
    return a.size() < b.size();
}

std::vector<ReplacementHandle> scan_replacement_folder(const fs::path& folder, int32_t priority) {
    if (folder.empty() || !platform::io::create_directories(folder)) return {};
    const PlatformConfig& config = platform::config();
    const fs::path dumps = texture_dump_folder();
    if (config.dumpTextures != 0 && (dumps.empty() || !platform::io::create_directories(dumps))) return {};

    std::error_code error;
    const fs::path absolute_dumps = dumps.empty() ? fs::path() : fs::absolute(dumps, error).lexically_normal();
    std::vector<ScannedFile> files;
    fs::recursive_directory_iterator it(
        folder, fs::directory_options::follow_directory_symlink | fs::directory_options::skip_permission_denied,
        error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::directory_entry& entry = *it;
        std::error_code status_error;
        const fs::file_status status = entry.status(status_error);
        // An entry that vanished or cannot be typed is passed over; any other failure
        // (a link loop, a name too long) goes to the caller before anything is
        // registered, as a partial folder could let another file win a key.
        if (status_error && status.type() != fs::file_type::not_found && status.type() != fs::file_type::unknown)
            throw fs::filesystem_error("directory_entry::status", entry.path(), status_error);
        if (status.type() != fs::file_type::regular) continue;
        std::error_code absolute_error;
        if (path_inside(fs::absolute(entry.path(), absolute_error).lexically_normal(), absolute_dumps)) continue;
        const std::string extension = platform::io::path_to_utf8(entry.path().extension());
        if (!equals_ignore_case(extension, ".dds") && !equals_ignore_case(extension, ".png")) continue;
        if (is_mip_level_name(platform::io::path_to_utf8(entry.path().stem()))) continue;
        ScannedFile file;
        file.path = entry.path();
        fs::path relative = entry.path().lexically_relative(folder);
        if (relative.empty()) relative = entry.path().filename();
        for (const fs::path& component : relative) file.components.push_back(platform::io::path_to_utf8(component));
        files.push_back(std::move(file));
    }

    std::sort(files.begin(), files.end(),
              [](const ScannedFile& a, const ScannedFile& b) { return scan_order(a.components, b.components); });
    absl::flat_hash_set<TextureKey, TextureKeyHash> seen;
    std::vector<ReplacementHandle> handles;
    for (ScannedFile& file : files) {
        const std::optional<TextureKey> key = parse_replacement_name(platform::io::path_to_utf8(file.path.filename()));
        if (!key || !seen.insert(*key).second) continue;
        handles.push_back(register_file_replacement(*key, std::move(file.path), priority));
    }
    kReplacementLog.info("Loaded {} texture replacement registrations from {}", handles.size(),
                         platform::io::path_to_utf8(folder));
    return handles;
}

void rescan_replacement_folder(const fs::path& folder, std::vector<ReplacementHandle>& handles, int32_t priority) {
    unregister_replacements(handles);
    handles.clear();  // a scan that throws leaves no handles of gone registrations
    handles = scan_replacement_folder(folder, priority);
}

}  // namespace platform::texture
