/*
 * Reads the card's save whole into memory, passes what follows its GCI header to
 * save_convert_file, and joins the old header to the converted data with a new block count. The
 * new file is complete in memory before anything on disk is touched. The old bytes then go to a
 * free name in the backup folder, and the save is replaced through an atomic writer only after
 * that copy has succeeded.
 */
#include "port/src/card/card_convert.h"

#include <SDL3/SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/card/card_types.h"
#include "platform/base/byte_order.h"
#include "platform/os/file_io.h"
#include "port/src/card/card_check.h"
#include "port/core/src/gamedata/save_convert.h"
#include "port/src/overlay/notices.h"
#include "port/src/system/os_services.h"

namespace fs = std::filesystem;

namespace {

using platform::card::kCardBlockSize;
using platform::card::kGciHeaderSize;
// A GCI header takes 64 bytes, so 65 is the smallest file with any save data behind it. The upper
// bound, one byte under 64 MiB, limits what is read into memory.
constexpr int64_t kMinSaveBytes = 0x41;
constexpr int64_t kMaxSaveBytes = 0x3FFFFFF;
constexpr size_t kReasonBytes = 200;
constexpr int kBackupNames = 999;

// An empty vector stands for every failure: a file that does not open, a size out of range (SDL
// reports an unknown size as a negative number, which fails the lower bound) or a short read.
std::vector<uint8_t> read_save(const fs::path& path) {
    std::vector<uint8_t> data;
    SDL_IOStream* stream = SDL_IOFromFile(path.c_str(), "rb");
    if (stream == nullptr) return data;
    const int64_t size = SDL_GetIOSize(stream);
    if (size >= kMinSaveBytes && size <= kMaxSaveBytes) {
        data.resize(static_cast<size_t>(size));
        if (SDL_ReadIO(stream, data.data(), data.size()) != data.size()) data.clear();
    }
    SDL_CloseIO(stream);
    return data;
}

// Copies without replacing anything: the backup name must be free.
bool copy_new_file(const fs::path& to, const std::vector<uint8_t>& bytes, std::string* error) {
    int error_number = 0;
    if (os_write_new_file(to.c_str(), bytes.data(), bytes.size(), &error_number)) return true;
    *error = std::strerror(error_number);
    return false;
}

fs::path backup_candidate(const fs::path& folder, int32_t version, int n) {
    std::string stem = kCardSaveFileName;
    stem.resize(stem.size() - 4);  // without ".gci"
    stem += ".v" + std::to_string(version);
    if (n >= 2) stem += " (" + std::to_string(n) + ")";
    return folder / (stem + ".gci");
}

}  // namespace

int32_t card_convert_save(const char* folder_text, int32_t notice, char* result, int32_t result_size) {
    // Cleared first, so that every return but the successful one leaves an empty result text.
    if (result != nullptr && result_size > 0) result[0] = '\0';
    const fs::path folder(folder_text != nullptr ? folder_text : "");
    const fs::path save = folder / kCardSaveFileName;
    std::error_code status_error;
    const fs::file_status status = fs::status(save, status_error);
    // fs::status follows links, so a link to a regular file counts as a save; a missing file or a
    // folder is nothing to do.
    if (status_error || !fs::is_regular_file(status)) return 0;
    const std::vector<uint8_t> old_file = read_save(save);
    // Also catches the empty vector of a failed read, and keeps the subtraction of the header size
    // below from wrapping around.
    if (old_file.size() < static_cast<size_t>(kMinSaveBytes)) return 0;

    uint8_t* converted = nullptr;
    size_t converted_size = 0;
    int32_t version = 0;
    char reason[kReasonBytes] = {};
    const int outcome = save_convert_file(old_file.data() + kGciHeaderSize, old_file.size() - kGciHeaderSize,
                                          &converted, &converted_size, &version, reason, sizeof reason);
    if (outcome == 0) return 0;
    if (outcome < 0) {
        std::printf("[card] %s: the save (version %d) is not converted: %s; left as it is\n", folder_text, version,
                    reason);
        return -1;
    }
    // The directory entry is carried over from the old file; only its block count changes.
    std::vector<uint8_t> new_file(old_file.begin(), old_file.begin() + kGciHeaderSize);
    new_file.insert(new_file.end(), converted, converted + converted_size);
    std::free(converted);
    // The count is stored big-endian, as the console's card format has it, and covers the data
    // without the header: with blocks of 8192 bytes, 40960 bytes give 5.
    platform::store_be16(new_file.data() + kGciBlockCountAt, static_cast<uint16_t>(converted_size / kCardBlockSize));

    const fs::path backups = folder / kCardBackupFolder;
    std::error_code ignored;
    // A failure here needs no check of its own: the backup cannot be written then, and that stops
    // the conversion.
    fs::create_directory(backups, ignored);
    fs::path backup;
    for (int n = 1; n <= kBackupNames && backup.empty(); ++n) {
        const fs::path candidate = backup_candidate(backups, version, n);
        // A name is free when nothing of it exists, not even a dangling link.
        std::error_code missing;
        if (fs::symlink_status(candidate, missing).type() == fs::file_type::not_found || missing) backup = candidate;
    }
    // This text is reported only when all 999 names are taken; a failed copy replaces it with the
    // system's reason.
    std::string error = "no free name";
    if (backup.empty() || !copy_new_file(backup, old_file, &error)) {
        std::printf("[card] %s: the save (version %d) needs converting, but its backup in %s could not be written "
                    "(%s); left as it is\n",
                    folder_text, version, backups.c_str(), error.c_str());
        return -1;
    }

    platform::io::AtomicFileWriter writer = platform::io::AtomicFileWriter::open(save, platform::io::AtomicStart::Empty);
    const bool written = writer.is_open() && SDL_WriteIO(writer.stream(), new_file.data(), new_file.size()) ==
                                                 new_file.size();
    // commit is tried only after a complete write, so a short write never reaches the save's own
    // name.
    if (!written || !writer.commit()) {
        writer.reset();
        std::printf("[card] %s: the save could not be rewritten; the original is unchanged (a copy is in %s)\n",
                    folder_text, backup.c_str());
        return -1;
    }
    std::printf("[card] %s: the save (version %d, %zu bytes) was converted to version 3 for the larger monster list "
                "(%u blocks); the old file is in %s\n",
                folder_text, version, old_file.size(), static_cast<unsigned>(converted_size / kCardBlockSize),
                backup.c_str());
    if (result != nullptr && result_size > 0) std::snprintf(result, static_cast<size_t>(result_size), "%s", backup.c_str());
    if (notice) {
        menu_notice_path(PathText()
                             .add("Your save was converted for the larger monster list.\nA copy of the old file is in ")
                             .add_path(backups.string()),
                         kCardNoticeSeconds);
    }
    return 1;
}
