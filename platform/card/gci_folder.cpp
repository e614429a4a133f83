/*
 * Presents a folder of GCI files as a memory card: the directory entries live in memory in
 * entries_, while file data is read from and written to the disk at each call. open() fills the
 * list and settles status_, the card-wide state that operations test before they act. A handle's
 * file number is an index into entries_, so a deleted file leaves a hole instead of shifting the
 * others. A changed status stays in memory until commit(), whereas create, write, rename and
 * delete reach the disk at once. write_failure() turns an error number into a report and a card
 * result.
 */
#include "platform/card/gci_folder.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/card/card_write_failure.h"
#include "platform/os/file_io.h"
#include "platform/os/os_files.h"
#include "platform/base/log.h"

namespace platform::card {
namespace {

const LogModule kLog{"platform::card"};
namespace fs = std::filesystem;

// Reads the 64-byte header of a GCI file; false when it cannot be read.
bool read_header(const fs::path& path, uint8_t (&bytes)[kGciHeaderSize]) {
    io::Stream stream = io::open_file(path, "rb");
    return stream && io::read_exact(stream.get(), bytes, kGciHeaderSize);
}

// The suffix goes after the whole name, so "x.gci" becomes "x.gci.unwritten"; its extension is
// then no longer ".gci" and read_entries() passes it over.
fs::path unwritten_path(const fs::path& own) {
    fs::path path = own;
    path += kGciUnwrittenSuffix;
    return path;
}

// Where a file under its own name `own` lies: its unwritten name while made.
fs::path on_disk(const fs::path& own, bool made) { return made ? unwritten_path(own) : own; }

}  // namespace

void CardGciFolder::init(const char* game, const char* maker) {
    set_game(game);
    set_maker(maker);
}

// The order of the tests matters: a negative n would turn into a huge index in the cast, and the
// entry may be looked at only once n is known to lie in the list.
bool CardGciFolder::live(int32_t n) const {
    return status_ == CARD_RESULT_OK && n >= 0 && static_cast<size_t>(n) < entries_.size() && !entries_[n].deleted;
}

int32_t CardGciFolder::find(const char* name) const {
    const size_t len = std::strlen(name);
    if (len > kCardNameMax) return -1;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const GciEntry& e = entries_[i];
        if (e.deleted) continue;
        if (std::memcmp(e.dir.game_code, game_code_, 4) != 0 || std::memcmp(e.dir.maker_code, maker_code_, 2) != 0)
            continue;
        // The comparison stops after kCardNameMax characters, so a stored name that fills its
        // whole field needs no terminator.
        if (std::strncmp(e.dir.file_name, name, kCardNameMax) == 0) return static_cast<int32_t>(i);
    }
    return -1;
}

// The hook gets the number after the fallbacks, so it does not see 0. ENOSPC gives
// CARD_RESULT_NO_SPACE; a 0 for which new_file_error() also finds nothing becomes EIO and gives
// CARD_RESULT_IO_ERROR.
int32_t CardGciFolder::write_failure(int error_number, bool save_kept, CardChange change) const {
    const std::string folder = io::path_to_utf8(folder_);
    // A failure that kept no error number: whether the folder takes a new file tells most.
    int error = error_number != 0 ? error_number : os::new_file_error(folder);
    if (error == 0) error = EIO;
    report_write_failure({error, folder, save_kept, change});
    if (error == EACCES || error == EPERM || error == EROFS) return CARD_RESULT_NO_PERMISSION;
    // A full disk is a card without room for the save, not a damaged one.
    if (error == ENOSPC || error == EDQUOT) return CARD_RESULT_NO_SPACE;
    return CARD_RESULT_IO_ERROR;
}

fs::path CardGciFolder::disk_path(const GciEntry& entry) const {
    return on_disk(folder_ / io::utf8_to_path(entry.file_name), entry.made != 0);
}

void CardGciFolder::write_done() const { report_write_done(io::path_to_utf8(folder_)); }

int32_t CardGciFolder::write_failed(int32_t n, int error_number) {
    GciEntry& e = entries_[n];
    // A file that held data before keeps its entry and stays open, so the game can try the write
    // again.
    if (!e.made) return write_failure(error_number, true);
    std::error_code ec;
    // The removal has to come before the flags change: disk_path() looks at made, and with made
    // cleared it would name the save's own file. If the removal fails the entry is dropped all the
    // same.
    fs::remove(disk_path(e), ec);
    if (ec) kLog.warn("Failed to remove the unwritten GCI file '{}': {}", e.file_name, ec.message());
    e.open = 0;
    e.deleted = 1;
    e.dirty = 0;
    e.made = 0;
    return write_failure(error_number, false);
}

// The open flag belongs to the entry and not to the handle: two handles to one file share it, and
// closing either one closes the file for both.
int32_t CardGciFolder::open_index(int32_t n, CardFileHandle& handle) {
    if (status_ != CARD_RESULT_OK) return status_;
    if (!live(n)) return CARD_RESULT_NO_FILE;
    handle = {n, 0};
    entries_[n].open = 1;
    entries_[n].written = 0;
    return CARD_RESULT_OK;
}

int32_t CardGciFolder::open_name(const char* name, CardFileHandle& handle) {
    if (status_ != CARD_RESULT_OK) return status_;
    const int32_t n = find(name);
    if (n >= 0) return open_index(n, handle);
    const std::string file = gci_file_name(game_code_, maker_code_, name);
    if (file.empty() || name[0] == '\0') return CARD_RESULT_FATAL;
    std::error_code ec;
    const bool exists = fs::exists(folder_ / io::utf8_to_path(file), ec);
    // A name that is simply absent leaves ec clear. An error in the check itself counts as
    // occupied, because the name could not be shown to be free.
    if (!exists && !ec) return CARD_RESULT_NO_FILE;
    // Another identity's file holds this name: writing would overwrite it.
    kLog.error("GCI path '{}' is occupied by a file that does not match its CARD identity", file);
    // This state stays: later calls that test status_ get the same answer until the card is opened
    // again, formatted or closed.
    status_ = CARD_RESULT_IO_ERROR;
    return CARD_RESULT_IO_ERROR;
}

int32_t CardGciFolder::create(const char* name, uint32_t size, CardFileHandle& handle) {
    if (status_ != CARD_RESULT_OK) return status_;
    if (std::strlen(name) > kCardNameMax) return CARD_RESULT_NAME_TOO_LONG;
    if (size == 0 || size % kCardBlockSize != 0) return CARD_RESULT_FATAL;
    if (find(name) >= 0) return CARD_RESULT_EXISTS;
    int32_t free_bytes = 0, free_files = 0;
    free_space(free_bytes, free_files);
    if (free_files < 1) return CARD_RESULT_NO_ENTRY;
    // Both sides are widened to 64 bits, since a size beyond the int32_t range would turn negative
    // and seem to fit.
    if (static_cast<int64_t>(free_bytes) < static_cast<int64_t>(size)) return CARD_RESULT_NO_SPACE;
    const std::string file = gci_file_name(game_code_, maker_code_, name);
    if (file.empty() || name[0] == '\0') return CARD_RESULT_FATAL;
    const fs::path path = folder_ / io::utf8_to_path(file);
    std::error_code ec;
    const bool exists = fs::exists(path, ec);
    if (ec) return CARD_RESULT_IO_ERROR;
    // find() has already ruled out a file of this identity in memory, so this is a file on the
    // disk that the card did not load or that came later.
    if (exists) return CARD_RESULT_EXISTS;

    CardDirEntry dir{};
    dir_entry_set_name(dir, name);
    std::memcpy(dir.game_code, game_code_, 4);
    std::memcpy(dir.maker_code, maker_code_, 2);
    dir.modified_time = card_time_now();
    dir.icon_address = kCardNoAddress;
    dir.comment_address = kCardNoAddress;
    dir.permissions = 4;
    // A folder has no block chains, so this number leads nowhere here; 5 is the first block after
    // the system blocks of a raw image.
    dir.first_block = 5;
    dir.block_count = static_cast<uint16_t>(size / kCardBlockSize);
    dir.icon_speeds = 1;

    // The file gets its full length at once, as write() and read() take their limits from the
    // entry's file_size: a size of 16384 gives two blocks and a file of 16448 bytes.
    std::vector<uint8_t> bytes(kGciHeaderSize + size, 0);
    dir_entry_to_bytes(dir, bytes.data());
    // Under its own name only once its data is written: a stop before that leaves no
    // save of zeros for the next load to call damaged.
    if (!io::write_file(unwritten_path(path), bytes)) return write_failure(io::last_write_error(), false);

    // The four flags are open, deleted, dirty and made: the file starts out open, and under its
    // unwritten name.
    GciEntry entry{dir, uint64_t{size} + kGciHeaderSize, file, 1, 0, 0, 1};
    size_t index = entries_.size();
    // The first hole is used again before the list grows. Together with the free_files test above
    // this keeps the list within kCardMaxFiles entries.
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].deleted) {
            index = i;
            break;
        }
    }
    if (index == entries_.size()) entries_.push_back(std::move(entry));
    else entries_[index] = std::move(entry);
    handle = {static_cast<int32_t>(index), 0};
    return CARD_RESULT_OK;
}

// Nothing is written here. A changed status stays dirty for commit(), which after this no longer
// counts earlier data writes, because written is cleared.
int32_t CardGciFolder::close(CardFileHandle& handle) {
    if (!live(handle.file_no) || !entries_[handle.file_no].open) return CARD_RESULT_NO_FILE;
    entries_[handle.file_no].open = 0;
    entries_[handle.file_no].written = 0;
    return CARD_RESULT_OK;
}

int32_t CardGciFolder::delete_index(int32_t n) {
    if (status_ != CARD_RESULT_OK) return status_;
    if (!live(n)) return CARD_RESULT_NO_FILE;
    GciEntry& e = entries_[n];
    if (e.made) {
        // A file never written holds no save to keep.
        std::error_code ec;
        fs::remove(disk_path(e), ec);
        if (ec) return write_failure(ec.value(), true, CardChange::deletion);
        e.open = 0;
        e.deleted = 1;
        e.dirty = 0;
        e.made = 0;
        write_done();
        return CARD_RESULT_OK;
    }
    // Deleted saves are moved aside, not destroyed, so a mistake can be undone by hand:
    // a second delete of one name takes the next free name, keeping the first.
    const fs::path bin = folder_ / "_deleted";
    if (!io::create_directories(bin)) {
        // A file named _deleted: EEXIST is kept for a _deleted/ with no free name.
        const int error = io::last_write_error();
        return write_failure(error == EEXIST ? ENOTDIR : error, true, CardChange::deletion);
    }
    int error = 0;
    // The move comes before the flags change, so a failed one leaves the entry live and the save
    // still usable.
    if (io::move_to_free_name(folder_ / io::utf8_to_path(e.file_name), bin, error).empty()) {
        if (error == EEXIST)
            kLog.warn("Failed to delete '{}': '{}' holds {} deleted files of that name already", e.file_name,
                      io::path_to_utf8(bin), io::kFreeNames);
        return write_failure(error, true, CardChange::deletion);
    }
    e.open = 0;
    e.deleted = 1;
    e.dirty = 0;
    write_done();
    return CARD_RESULT_OK;
}

int32_t CardGciFolder::delete_name(const char* name) {
    if (status_ != CARD_RESULT_OK) return status_;
    const int32_t n = find(name);
    if (n < 0) return CARD_RESULT_NO_FILE;
    return delete_index(n);
}

// The handle need not be open. It keeps its number afterwards, which live() refuses until create()
// gives the hole to another file.
int32_t CardGciFolder::delete_info(CardFileHandle& handle) { return delete_index(handle.file_no); }

int32_t CardGciFolder::rename(const char* old_name, const char* new_name) {
    if (status_ != CARD_RESULT_OK) return status_;
    if (std::strlen(new_name) > kCardNameMax) return CARD_RESULT_NAME_TOO_LONG;
    const int32_t n = find(old_name);
    if (n < 0) return CARD_RESULT_NO_FILE;
    // Renaming a file to its present name ends here too, since the search finds the file itself.
    if (find(new_name) >= 0) return CARD_RESULT_EXISTS;
    const std::string new_file = gci_file_name(game_code_, maker_code_, new_name);
    if (new_file.empty() || new_name[0] == '\0') return CARD_RESULT_FATAL;

    GciEntry& e = entries_[n];
    const fs::path old_path = disk_path(e);
    const fs::path new_own = folder_ / io::utf8_to_path(new_file);
    const fs::path new_path = on_disk(new_own, e.made != 0);
    // When both names lead to the same path, the file is rewritten in place and there is no old
    // file to remove.
    const bool moves = old_path != new_path;
    if (moves) {
        std::error_code ec;
        // The save's own name is tested even for a made file that moves between unwritten names,
        // because the first data write will need that name free.
        const bool exists = fs::exists(new_own, ec);
        if (ec) return CARD_RESULT_IO_ERROR;
        if (exists) return CARD_RESULT_EXISTS;
    }
    std::optional<std::vector<uint8_t>> bytes = io::read_file(old_path);
    // A length other than the one loaded means that the file was changed from outside; rewriting
    // it under this entry's header could give a file whose size contradicts its block count.
    if (!bytes || bytes->size() != e.file_size) return CARD_RESULT_IO_ERROR;
    CardDirEntry dir = e.dir;
    dir_entry_set_name(dir, new_name);
    dir_entry_to_bytes(dir, bytes->data());
    if (!io::write_file(new_path, *bytes)) return write_failure(io::last_write_error(), true, CardChange::rename);
    if (moves) {
        std::error_code ec;
        if (!fs::remove(old_path, ec) || ec) {
            // Two files with one identity would break the card at the next load.
            std::error_code ec2;
            // If the new copy can be removed, the card goes on with the old name. If not, both may
            // remain, and the card stops with an I/O error.
            if (!fs::remove(new_path, ec2) || ec2) status_ = CARD_RESULT_IO_ERROR;
            return CARD_RESULT_IO_ERROR;
        }
    }
    e.dir = dir;
    e.file_name = new_file;
    // The header just written came from e.dir with its pending status changes, so commit() has
    // nothing left to do for this entry.
    e.dirty = 0;
    write_done();
    return CARD_RESULT_OK;
}

int32_t CardGciFolder::write(CardFileHandle& handle, const void* data, uint64_t length) {
    if (!live(handle.file_no) || !entries_[handle.file_no].open) return CARD_RESULT_NO_CARD;
    GciEntry& e = entries_[handle.file_no];
    const uint64_t data_size = e.file_size - kGciHeaderSize;
    // The length is compared with what remains after the offset, which cannot overflow as offset
    // plus length could. With 8192 data bytes and offset 8000, a length of 192 passes and 193 is
    // refused.
    if (handle.offset < 0 || static_cast<uint64_t>(handle.offset) > data_size ||
        length > data_size - static_cast<uint64_t>(handle.offset))
        return CARD_RESULT_LIMIT;
    const fs::path path = disk_path(e);
    std::error_code missing;
    if (!fs::is_regular_file(path, missing)) return CARD_RESULT_NO_FILE;
    // The writer starts from a copy of the file, so the header and the bytes outside the written
    // range carry over.
    io::AtomicFileWriter writer = io::AtomicFileWriter::open(path, io::AtomicStart::CopyRequired);
    if (!writer.is_open()) return write_failed(handle.file_no, io::last_write_error());
    if (!io::write_at(writer.stream(), kGciHeaderSize + static_cast<uint64_t>(handle.offset), data,
                      static_cast<size_t>(length))) {
        // The error number is fetched before reset(), whose own file work could replace it.
        const int error = io::last_write_error();
        writer.reset();
        return write_failed(handle.file_no, error);
    }
    if (!writer.commit()) return write_failed(handle.file_no, io::last_write_error());
    if (e.made) {
        // The data is on the disk: only now does the file take the save's name.
        const std::string own = io::path_to_utf8(folder_ / io::utf8_to_path(e.file_name));
        // The move refuses to replace a file that took the save's name after create() had found it
        // free.
        const int error = os::move_no_replace(io::path_to_utf8(path), own);
        if (error != 0) return write_failed(handle.file_no, error);
        os::flush_folder_to_disk(io::path_to_utf8(folder_));
        // made is cleared after the move has succeeded: until then write_failed() needs it to find
        // and remove the unwritten file.
        e.made = 0;
    }
    e.written = 1;
    write_done();
    return CARD_RESULT_OK;
}

int32_t CardGciFolder::read(CardFileHandle& handle, void* buffer, uint64_t length) {
    if (!live(handle.file_no) || !entries_[handle.file_no].open) return CARD_RESULT_NO_CARD;
    const GciEntry& e = entries_[handle.file_no];
    const uint64_t data_size = e.file_size - kGciHeaderSize;
    if (handle.offset < 0 || static_cast<uint64_t>(handle.offset) > data_size ||
        length > data_size - static_cast<uint64_t>(handle.offset))
        return CARD_RESULT_LIMIT;
    io::Stream stream = io::open_file(disk_path(e), "rb");
    if (!stream) return CARD_RESULT_NO_FILE;
    if (!io::read_at(stream.get(), kGciHeaderSize + static_cast<uint64_t>(handle.offset), buffer,
                                static_cast<size_t>(length)))
        return CARD_RESULT_IO_ERROR;
    return CARD_RESULT_OK;
}

// With whence 2 the value counts back from the end: 8192 data bytes and a value of 192 give offset
// 8000. The result is not checked here; read() and write() refuse an offset outside the file. An
// unknown whence leaves the offset alone and still answers OK.
int32_t CardGciFolder::seek(CardFileHandle& handle, int32_t value, int32_t whence) {
    if (!live(handle.file_no) || !entries_[handle.file_no].open) return CARD_RESULT_NO_FILE;
    const int64_t data_size = static_cast<int64_t>(entries_[handle.file_no].file_size - kGciHeaderSize);
    switch (whence) {
        case 0: handle.offset = value; break;
        case 1: handle.offset += value; break;
        case 2: handle.offset = static_cast<int32_t>(data_size - value); break;
        default: break;
    }
    return CARD_RESULT_OK;
}

int32_t CardGciFolder::status_index(int32_t n, CardStatus& status) {
    if (!live(n)) return CARD_RESULT_NO_FILE;
    status_from_entry(entries_[n].dir, status);
    return CARD_RESULT_OK;
}

int32_t CardGciFolder::status_info(CardFileHandle& handle, CardStatus& status) {
    return status_index(handle.file_no, status);
}

// The change is seen by status_index() at once but reaches the file with commit(), or earlier
// through a rename.
int32_t CardGciFolder::set_status_index(int32_t n, const CardStatus& status) {
    if (!live(n)) return CARD_RESULT_NO_FILE;
    entry_apply_status(entries_[n].dir, status);
    entries_[n].dirty = 1;
    return CARD_RESULT_OK;
}

int32_t CardGciFolder::set_status_info(CardFileHandle& handle, const CardStatus& status) {
    return set_status_index(handle.file_no, status);
}

void CardGciFolder::set_game(const char* game) {
    // The copy of 5 bytes takes the terminator along. A null or a code of another length leaves
    // the earlier code in force.
    if (game != nullptr && std::strlen(game) == 4) std::memcpy(game_code_, game, 5);
}

const char* CardGciFolder::game() const { return std::strlen(game_code_) == 4 ? game_code_ : nullptr; }

void CardGciFolder::set_maker(const char* maker) {
    if (maker != nullptr && std::strlen(maker) == 2) std::memcpy(maker_code_, maker, 3);
}

const char* CardGciFolder::maker() const { return std::strlen(maker_code_) == 2 ? maker_code_ : nullptr; }

void CardGciFolder::serial(uint64_t& serial) { serial = 0; }

void CardGciFolder::checksums(uint16_t& checksum, uint16_t& inverse) {
    checksum = 0;
    inverse = 0;
}

int32_t CardGciFolder::free_space(int32_t& bytes, int32_t& files) {
    int64_t used_blocks = 0;
    int32_t count = 0;
    for (const GciEntry& e : entries_) {
        if (e.deleted) continue;
        used_blocks += e.dir.block_count;
        ++count;
    }
    // Files can add up to more than kCardCapacity, since they may be put into the folder by hand.
    // Then bytes is 0, while the return value keeps the negative number.
    const int64_t free_bytes = kCardCapacity - used_blocks * kCardBlockSize;
    bytes = static_cast<int32_t>(free_bytes < 0 ? 0 : free_bytes);
    files = static_cast<int32_t>(kCardMaxFiles) - count;
    return static_cast<int32_t>(free_bytes);
}

uint16_t CardGciFolder::encoding(uint16_t& encoding) {
    encoding = encoding_;
    return encoding_;
}

// Makes the folder where needed and lifts an error left in status_. The encoding is kept in memory
// and not stored in the folder.
int32_t CardGciFolder::format(uint16_t, uint16_t, uint16_t encoding) {
    encoding_ = encoding;
    if (folder_.empty() || !io::create_directories(folder_)) return CARD_RESULT_IO_ERROR;
    status_ = CARD_RESULT_OK;
    return CARD_RESULT_OK;
}

int32_t CardGciFolder::commit() {
    if (status_ != CARD_RESULT_OK) return status_;
    // The loop ends at the first entry that fails; dirty entries after it stay dirty and are tried
    // by the next commit().
    for (GciEntry& e : entries_) {
        if (e.deleted || !e.dirty) continue;
        const fs::path path = disk_path(e);
        uint8_t header[kGciHeaderSize];
        dir_entry_to_bytes(e.dir, header);
        io::AtomicFileWriter writer = io::AtomicFileWriter::open(path, io::AtomicStart::CopyRequired);
        if (writer.is_open() && io::write_at(writer.stream(), 0, header, sizeof header) && writer.commit()) {
            e.dirty = 0;
            continue;
        }
        const int error = io::last_write_error();
        writer.reset();
        // Keep memory in step with the file, which still holds the old header.
        if (read_header(path, header)) {
            e.dir = dir_entry_from_bytes(header);
            e.dirty = 0;
        } else {
            // With neither the new header written nor the old one readable, memory and disk cannot
            // be matched, so the whole card stops.
            status_ = CARD_RESULT_IO_ERROR;
            return CARD_RESULT_IO_ERROR;
        }
        if (!e.written) return write_failure(error, true, CardChange::save);
        // The save's data landed since it was opened, so the game was saved: the game is
        // told so, and the notice says that its icon and comment were not updated.
        write_failure(error, true, CardChange::save_details);
        return CARD_RESULT_OK;
    }
    return CARD_RESULT_OK;
}

// Files that do not belong to a card are skipped, but one that names itself correctly and cannot
// be read or has a wrong size fails the whole folder, so a save does not silently vanish from the
// list.
bool CardGciFolder::read_entries(std::vector<GciEntry>& out) {
    const std::string folder_text = io::path_to_utf8(folder_);
    std::error_code ec;
    fs::directory_iterator it(folder_, ec);
    if (ec) {
        kLog.warn("Failed to enumerate GCI folder '{}': {}", folder_text, ec.message());
        return false;
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const fs::directory_entry& item = *it;
        const fs::path& item_path = item.path();
        if (item_path.extension() != ".gci") continue;
        const std::string name = io::path_to_utf8(item_path.filename());
        if (!gci_name_is_canonical(name)) {
            kLog.debug("Ignoring GCI file with a noncanonical filename: '{}'", io::path_to_utf8(item_path));
            continue;
        }
        std::error_code type_ec;
        const bool regular = item.is_regular_file(type_ec);
        if (type_ec) {
            kLog.warn("Failed to inspect GCI folder entry '{}': {}", io::path_to_utf8(item_path), type_ec.message());
            return false;
        }
        if (!regular) continue;
        io::Stream stream = io::open_file(item_path, "rb");
        if (!stream) {
            kLog.warn("Failed to open GCI file '{}'", io::path_to_utf8(item_path));
            return false;
        }
        uint8_t header[kGciHeaderSize];
        if (!io::read_exact(stream.get(), header, sizeof header)) {
            kLog.warn("Failed to read GCI file '{}'", io::path_to_utf8(item_path));
            return false;
        }
        const CardDirEntry dir = dir_entry_from_bytes(header);
        const std::string identity = gci_file_name(std::string_view(dir.game_code, 4),
                                                   std::string_view(dir.maker_code, 2), dir_entry_name(dir));
        // The name is worked out again from the header. A copy renamed by hand is thus left out,
        // and two loaded files cannot share one identity, on which find() relies.
        if (identity != name) {
            kLog.debug("Ignoring GCI file whose filename does not match its CARD identity: '{}'",
                       io::path_to_utf8(item_path));
            continue;
        }
        // The test comes before the file is added, so exactly kCardMaxFiles files load and one
        // more makes the card broken.
        if (out.size() >= kCardMaxFiles) {
            status_ = CARD_RESULT_BROKEN;
            return false;
        }
        const Sint64 size = SDL_GetIOSize(stream.get());
        // A file of 3 blocks must have 3 * 8192 + 64 = 24640 bytes. A size below the header is
        // refused first, before the cast to unsigned.
        if (size < static_cast<Sint64>(kGciHeaderSize) || dir.block_count == 0 ||
            static_cast<uint64_t>(size) != uint64_t{dir.block_count} * kCardBlockSize + kGciHeaderSize) {
            kLog.warn("Invalid GCI file size: '{}'", io::path_to_utf8(item_path));
            return false;
        }
        out.push_back(GciEntry{dir, static_cast<uint64_t>(size), name, 0, 0, 0});
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops as if it were
    // done; ec tells the two apart.
    if (ec) {
        kLog.warn("Failed to continue enumerating GCI folder '{}': {}", folder_text, ec.message());
        return false;
    }
    return true;
}

bool CardGciFolder::open(const fs::path& path) {
    entries_.clear();
    status_ = CARD_RESULT_NO_CARD;
    folder_ = path;
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        kLog.warn("Failed to inspect GCI folder '{}': {}", io::path_to_utf8(path), ec.message());
        return false;
    }
    if (!fs::exists(st) || !fs::is_directory(st)) return false;
    // Set before the reading starts, so a failure leaves an error in force, and read_entries() can
    // still change it to CARD_RESULT_BROKEN.
    status_ = CARD_RESULT_IO_ERROR;
    // The files are collected apart, so a reading that fails halfway leaves entries_ empty instead
    // of half filled.
    std::vector<GciEntry> collected;
    if (!read_entries(collected)) return false;
    entries_ = std::move(collected);
    status_ = CARD_RESULT_OK;
    return true;
}

// Status changes that are still dirty go with the list, so commit() has to come first.
void CardGciFolder::close_card() {
    entries_.clear();
    folder_.clear();
    status_ = CARD_RESULT_NO_CARD;
}

fs::path CardGciFolder::path() const { return {}; }

int32_t CardGciFolder::check() { return status_; }

// An existing folder counts as a card of a fixed size, whatever it holds; its files are not looked
// at.
void CardGciFolder::probe(CardProbeResult& result, const fs::path& path) {
    std::error_code ec;
    if (!path.empty() && fs::is_directory(path, ec)) result = {CARD_RESULT_OK, 128, static_cast<int32_t>(kCardBlockSize)};
    else result = {CARD_RESULT_NO_CARD, 0, 0};
}

}  // namespace platform::card
