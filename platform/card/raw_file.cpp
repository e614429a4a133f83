/*
 * Keeps a memory card as one raw image: a header block, two directory copies and two block map
 * copies, followed by the blocks of the files. open() reads those five blocks into memory, and
 * load_check() decides at first use which copies are in force. Changes are made on copies that
 * publish() puts in the place of the older ones, and they reach the disk with the next write() or
 * commit(), which replace the image through the atomic writer. When that fails the image is loaded
 * again, so memory falls back to what the disk holds. The platform_card_raw functions use the
 * class to list, export, import and delete files, and explain a failure in a sentence.
 */
#include "platform/card/raw_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/os/file_io.h"
#include "platform/base/log.h"
#include "platform/base/byte_order.h"
#include "platform/base/error_text.h"

namespace platform::card {
namespace {

namespace fs = std::filesystem;

const LogModule kLog{"platform::card"};

// The five system blocks as they lie in the image. The blocks are kept as bytes
// (checksums run over byte ranges); fields are reached at these records' offsets.
struct CardHeaderBlock {
    uint8_t serial[12];        // scrambled from the flash ID and the format time
    Be64 format_time;
    Be32 sram_bias;
    Be32 sram_language;
    uint8_t reserved[4];
    Be16 device_id;
    Be16 size_mbit;
    Be16 encoding;
    // Fills bytes 38 to 507, which puts the checksum at byte 508.
    uint8_t unused[470];
    Be16 checksum;             // over bytes 0-507
    Be16 checksum_inverse;
    uint8_t padding[kCardBlockSize - 512];
};
// These offsets are the image format itself. A member added or resized here would make existing
// images unreadable, so the build stops instead.
static_assert(sizeof(CardHeaderBlock) == kCardBlockSize);
static_assert(offsetof(CardHeaderBlock, format_time) == 12);
static_assert(offsetof(CardHeaderBlock, sram_bias) == 20);
static_assert(offsetof(CardHeaderBlock, size_mbit) == 34);
static_assert(offsetof(CardHeaderBlock, encoding) == 36);
static_assert(offsetof(CardHeaderBlock, checksum) == 508);

struct CardDirectoryBlock {
    CardDirRecord entries[kCardMaxFiles];
    // The records take 127 * 64 = 8128 bytes, and these 58 bring the counter to byte 8186.
    uint8_t padding[58];
    Be16 update_counter;       // the copy with the higher count is in force
    Be16 checksum;             // over bytes 0-8187
    Be16 checksum_inverse;
};
static_assert(sizeof(CardDirectoryBlock) == kCardBlockSize);
static_assert(offsetof(CardDirectoryBlock, update_counter) == 8186);
static_assert(offsetof(CardDirectoryBlock, checksum) == 8188);

// The block allocation table: one big-endian word per block, the next block of
// its file's chain (0 free, 0xFFFF the end); the words of blocks 0-4 hold the
// table's own fields.
struct CardMapBlock {
    Be16 checksum;             // over bytes 4-8191
    Be16 checksum_inverse;
    Be16 update_counter;
    Be16 free_blocks;
    Be16 last_allocated;
    // Block b has its word at byte 2 * b of the whole table, so the first one here belongs to
    // block 5 and the last to block 4095.
    Be16 next[kCardBlockSize / 2 - 5];
};
static_assert(sizeof(CardMapBlock) == kCardBlockSize);
static_assert(offsetof(CardMapBlock, update_counter) == 4);
static_assert(offsetof(CardMapBlock, next) == 2 * 5);

constexpr size_t kDirUpdate = offsetof(CardDirectoryBlock, update_counter);
constexpr size_t kDirSum = offsetof(CardDirectoryBlock, checksum);
constexpr size_t kMapSum = offsetof(CardMapBlock, checksum);
constexpr size_t kMapUpdate = offsetof(CardMapBlock, update_counter);
constexpr size_t kMapFree = offsetof(CardMapBlock, free_blocks);
constexpr size_t kMapLast = offsetof(CardMapBlock, last_allocated);
// This is the offset of the card's size field, byte 34, and not the length of the header.
constexpr size_t kHeaderSize = offsetof(CardHeaderBlock, size_mbit);
constexpr size_t kHeaderEncoding = offsetof(CardHeaderBlock, encoding);
constexpr size_t kHeaderSum = offsetof(CardHeaderBlock, checksum);

// Directory entry n of a directory block.
uint8_t* entry_bytes(CardBlock& dir, size_t n) {
    return dir.data() + offsetof(CardDirectoryBlock, entries) + n * sizeof(CardDirRecord);
}
const uint8_t* entry_bytes(const CardBlock& dir, size_t n) {
    return dir.data() + offsetof(CardDirectoryBlock, entries) + n * sizeof(CardDirRecord);
}
constexpr uint16_t kChainEnd = 0xFFFF;
constexpr uint32_t kSystemBlocks = 5;

// Adds up the big-endian words and, apart from them, their complements, both modulo 65536. The
// words 0x1234 and 0x0001 give the sum 0x1235 and the inverse 0xEDC9. The range must have an even
// length.
std::pair<uint16_t, uint16_t> card_checksum(const uint8_t* bytes, size_t begin, size_t end) {
    uint16_t sum = 0, inv = 0;
    for (size_t i = begin; i + 1 < end + 1 && i < end; i += 2) {
        const uint16_t word = load_be16(bytes + i);
        sum = static_cast<uint16_t>(sum + word);
        inv = static_cast<uint16_t>(inv + static_cast<uint16_t>(~word));
    }
    // A result of 0xFFFF is turned into 0. Storing and checking both come through here, so they
    // agree on it.
    if (sum == 0xFFFF) sum = 0;
    if (inv == 0xFFFF) inv = 0;
    return {sum, inv};
}

// The pair lies at `at` and two bytes on, and must stay outside the summed range: the directory
// has it behind its range, the map in front of it.
bool sums_match(const uint8_t* bytes, size_t begin, size_t end, size_t at) {
    const auto [sum, inv] = card_checksum(bytes, begin, end);
    return load_be16(bytes + at) == sum && load_be16(bytes + at + 2) == inv;
}

void store_sums(uint8_t* bytes, size_t begin, size_t end, size_t at) {
    const auto [sum, inv] = card_checksum(bytes, begin, end);
    store_be16(bytes + at, sum);
    store_be16(bytes + at + 2, inv);
}

bool dir_ok(const CardBlock& d) { return sums_match(d.data(), 0, kDirSum, kDirSum); }
bool map_ok(const CardBlock& m) { return sums_match(m.data(), 4, kCardBlockSize, kMapSum); }

CardBlock empty_directory() {
    CardBlock d;
    d.fill(0xFF);
    // The fill has set the counter to 0xFFFF, which would beat the other copy's count and wrap to
    // 0 at the next change, so it starts from 0 instead.
    store_be16(d.data() + kDirUpdate, 0);
    store_be16(d.data() + kDirSum, 0);
    store_sums(d.data(), 0, kDirSum, kDirSum);
    return d;
}

CardBlock new_map(uint16_t blocks) {
    CardBlock m{};
    store_be16(m.data() + kMapFree, static_cast<uint16_t>(blocks - kSystemBlocks));
    // The search for free blocks starts one after this number, so the first file on a new card
    // begins at block 5. A card of 2048 blocks starts with 2043 free.
    store_be16(m.data() + kMapLast, 4);
    store_sums(m.data(), 4, kCardBlockSize, kMapSum);
    return m;
}

uint16_t next_of(const CardBlock& map, uint32_t block) {
    // An 8 KiB map holds 4096 words. A block beyond them reads as 0, which those who follow a
    // chain treat as having left the card.
    return block < 4096 ? load_be16(map.data() + 2 * block) : 0;
}

void null_file_message() { std::fputs("Attempted to access null file\n", stderr); }

bool valid_size_mbit(uint16_t s) { return s == 4 || s == 8 || s == 16 || s == 32 || s == 64 || s == 128; }

}  // namespace

// Starts with an empty card of 2048 blocks in memory; no image is touched until open() or
// format().
CardRawFile::CardRawFile() {
    header_.fill(0xFF);
    dirs_[0] = dirs_[1] = empty_directory();
    maps_[0] = maps_[1] = new_map(2048);
}

// Pending changes are written to the image here as well. Code that gives up halfway must load the
// image again first, or its half-done work is committed.
CardRawFile::~CardRawFile() { close_card(); }

// Blanks the header in memory, so it has to run before open() and not on a loaded card. Unlike
// set_game(), a null code keeps the earlier one.
void CardRawFile::init(const char* game, const char* maker) {
    header_.fill(0xFF);
    if (game != nullptr && std::strlen(game) == 4) std::memcpy(game_code_, game, 5);
    if (maker != nullptr && std::strlen(maker) == 2) std::memcpy(maker_code_, maker, 3);
}

// Finds out whether the image can be opened for reading and writing, and keeps just the answer.
// With may_create the mode empties an existing file.
bool CardRawFile::set_file_ref(bool may_create) {
    ref_valid_ = !image_path_.empty() && io::open_file(image_path_, may_create ? "w+b" : "r+b") != nullptr;
    return ref_valid_;
}

// Runs its work once after each open(). When both copies of a block are damaged it changes neither
// and still answers OK; check() is what reports that. Copies restored here are in memory and reach
// the disk with the next write of the system blocks.
int32_t CardRawFile::load_check() {
    if (metadata_ready_) return CARD_RESULT_OK;
    if (!ref_valid_) return CARD_RESULT_NO_CARD;
    const uint16_t size = load_be16(header_.data() + kHeaderSize);
    // The map has words for 4096 blocks; a damaged size must not reach past them.
    block_count_ = static_cast<uint16_t>(std::min(16u * size, 4096u));
    // A damaged copy is restored from the good one.
    if (!dir_ok(dirs_[0]) && dir_ok(dirs_[1])) dirs_[0] = dirs_[1];
    else if (!dir_ok(dirs_[1]) && dir_ok(dirs_[0])) dirs_[1] = dirs_[0];
    if (!map_ok(maps_[0]) && map_ok(maps_[1])) maps_[0] = maps_[1];
    else if (!map_ok(maps_[1]) && map_ok(maps_[0])) maps_[1] = maps_[0];
    // With equal counts copy 1 is taken, which is also what format() sets for its two identical
    // copies.
    current_dir_ = load_be16(dirs_[1].data() + kDirUpdate) >= load_be16(dirs_[0].data() + kDirUpdate) ? 1 : 0;
    current_map_ = load_be16(maps_[1].data() + kMapUpdate) >= load_be16(maps_[0].data() + kMapUpdate) ? 1 : 0;
    metadata_ready_ = true;
    return CARD_RESULT_OK;
}

// Gives a decoded copy, so a change to it has to be put back with dir_entry_to_bytes(). The range
// of n is the caller's to check.
CardDirEntry CardRawFile::entry(int32_t n) const {
    return dir_entry_from_bytes(entry_bytes(dirs_[current_dir_], n));
}

namespace {
constexpr uint8_t kPermissionPublic = 0x04;
// These two bits forbid something, so set_copyable() and set_movable() pass the opposite of their
// argument.
constexpr uint8_t kPermissionNoCopy = 0x08;
constexpr uint8_t kPermissionNoMove = 0x10;

// Where a handle's permissions byte lies in a directory block; -1 for no entry.
int64_t permissions_at(const CardFileHandle& handle) {
    if (handle.file_no < 0 || handle.file_no >= static_cast<int32_t>(kCardMaxFiles)) return -1;
    return static_cast<int64_t>(offsetof(CardDirectoryBlock, entries) + handle.file_no * sizeof(CardDirRecord) +
                                offsetof(CardDirRecord, permissions));
}
}  // namespace

bool CardRawFile::set_permission(const CardFileHandle& handle, uint8_t bit, bool set) {
    const int64_t at = permissions_at(handle);
    if (at < 0) return false;
    uint8_t& p = dirs_[current_dir_][static_cast<size_t>(at)];
    p = set ? static_cast<uint8_t>(p | bit) : static_cast<uint8_t>(p & ~bit);
    return true;
}

// Answers -1 for a handle with no entry. is_public() compares with 1 and the other two with 0, so
// all three say false for such a handle.
int CardRawFile::permission(const CardFileHandle& handle, uint8_t bit) const {
    const int64_t at = permissions_at(handle);
    if (at < 0) return -1;
    return (dirs_[current_dir_][static_cast<size_t>(at)] & bit) != 0 ? 1 : 0;
}

bool CardRawFile::set_public(const CardFileHandle& handle, bool on) {
    return set_permission(handle, kPermissionPublic, on);
}
bool CardRawFile::is_public(const CardFileHandle& handle) const { return permission(handle, kPermissionPublic) == 1; }
bool CardRawFile::set_copyable(const CardFileHandle& handle, bool on) {
    return set_permission(handle, kPermissionNoCopy, !on);
}
bool CardRawFile::is_copyable(const CardFileHandle& handle) const {
    return permission(handle, kPermissionNoCopy) == 0;
}
bool CardRawFile::set_movable(const CardFileHandle& handle, bool on) {
    return set_permission(handle, kPermissionNoMove, !on);
}
bool CardRawFile::is_movable(const CardFileHandle& handle) const {
    return permission(handle, kPermissionNoMove) == 0;
}

int32_t CardRawFile::find(const char* name) const {
    if (std::strlen(name) > kCardNameMax) return -1;
    const CardBlock& d = dirs_[current_dir_];
    for (int32_t n = 0; n < int32_t(kCardMaxFiles); ++n) {
        const uint8_t* bytes = entry_bytes(d, n);
        CardDirRecord e;
        std::memcpy(&e, bytes, sizeof e);
        if (!dir_entry_in_use(bytes)) continue;
        // A code that is not set is not compared. Without codes the first file of that name
        // matches, whichever game it belongs to.
        if (std::strlen(game_code_) == 4 && std::memcmp(e.game_code, game_code_, 4) != 0) continue;
        if (std::strlen(maker_code_) == 2 && std::memcmp(e.maker_code, maker_code_, 2) != 0) continue;
        if (std::strncmp(e.file_name, name, kCardNameMax) == 0) return n;
    }
    return -1;
}

// Overwrites the copies not in force and then switches to them. If copy 1 is in force with count
// 6, copy 0 becomes the new state with count 7 and wins at the next load, while copy 1 still holds
// the state before. Both counters rise even when one of the blocks is unchanged. A caller may pass
// the block in force itself, since the other one is written.
void CardRawFile::publish(const CardBlock& dir, const CardBlock& map) {
    const int d = 1 - current_dir_;
    dirs_[d] = dir;
    store_be16(dirs_[d].data() + kDirUpdate, static_cast<uint16_t>(load_be16(dir.data() + kDirUpdate) + 1));
    store_sums(dirs_[d].data(), 0, kDirSum, kDirSum);
    current_dir_ = d;
    const int m = 1 - current_map_;
    maps_[m] = map;
    store_be16(maps_[m].data() + kMapUpdate, static_cast<uint16_t>(load_be16(map.data() + kMapUpdate) + 1));
    store_sums(maps_[m].data(), 4, kCardBlockSize, kMapSum);
    current_map_ = m;
    dirty_ = true;
}

bool CardRawFile::write_system_blocks(SDL_IOStream* stream) {
    // The sums are made again for both copies, because set_permission() changes a byte in place
    // without updating them.
    for (CardBlock& d : dirs_) store_sums(d.data(), 0, kDirSum, kDirSum);
    for (CardBlock& m : maps_) store_sums(m.data(), 4, kCardBlockSize, kMapSum);
    // The offsets give the order header, directory 0, directory 1, map 0, map 1, which open()
    // relies on when it reads the blocks in a row.
    return io::write_at(stream, 0, header_.data(), kCardBlockSize) &&
           io::write_at(stream, 8192, dirs_[0].data(), kCardBlockSize) &&
           io::write_at(stream, 24576, maps_[0].data(), kCardBlockSize) &&
           io::write_at(stream, 16384, dirs_[1].data(), kCardBlockSize) &&
           io::write_at(stream, 32768, maps_[1].data(), kCardBlockSize);
}

// Takes count free blocks and links them into a chain. With block 9 allocated last, block 11 in
// use and count 3, the chain is 10, 12, 13, then the end mark. On failure the map is left partly
// changed, so the caller has to pass a copy that it can throw away.
bool CardRawFile::allocate(CardBlock& map, uint16_t count, uint16_t& first) const {
    auto search = [&](uint32_t start) -> uint32_t {
        if (load_be16(map.data() + kMapFree) == 0) return 0;
        for (uint32_t b = start; b < block_count_; ++b)
            if (next_of(map, b) == 0) return b;
        // Past the last block the search goes on from block 5 up to where it began. Block 0
        // belongs to the system, so 0 can stand for nothing found.
        for (uint32_t b = kSystemBlocks; b < start && b < block_count_; ++b)
            if (next_of(map, b) == 0) return b;
        return 0;
    };
    uint32_t prev = 0;
    for (uint16_t i = 0; i < count; ++i) {
        const uint32_t start = i == 0 ? uint32_t{load_be16(map.data() + kMapLast)} + 1 : prev + 1;
        const uint32_t b = search(start < kSystemBlocks ? kSystemBlocks : start);
        if (b == 0) return false;
        if (i == 0) first = static_cast<uint16_t>(b);
        else store_be16(map.data() + 2 * prev, static_cast<uint16_t>(b));
        // Marking the block as the end at once also makes its word nonzero, so the next search
        // cannot take it a second time.
        store_be16(map.data() + 2 * b, kChainEnd);
        prev = b;
    }
    // This relies on count being at least 1, since prev would otherwise still be 0; create()
    // refuses a size of 0.
    store_be16(map.data() + kMapLast, static_cast<uint16_t>(prev));
    store_be16(map.data() + kMapFree, static_cast<uint16_t>(load_be16(map.data() + kMapFree) - count));
    return true;
}

// Releases a file's blocks if the chain can be believed as a whole: it must stay on the card and
// end after exactly block_count blocks. Otherwise the map is left as it is, and the blocks stay
// taken instead of being pulled from another file.
void CardRawFile::free_chain(CardBlock& map, const CardDirEntry& e) const {
    if (e.first_block == kChainEnd) return;
    std::vector<uint32_t> chain;
    uint32_t b = e.first_block;
    // The chain comes from the file: bound its walk so a loop cannot hang us.
    while (b >= kSystemBlocks && b < block_count_ && chain.size() <= e.block_count) {
        chain.push_back(b);
        const uint16_t next = next_of(map, b);
        if (next == kChainEnd) {
            // An entry that claims 3 blocks while its chain ends after 2 stops here, before the
            // first word has been changed.
            if (chain.size() != e.block_count) return;
            for (uint32_t block : chain) store_be16(map.data() + 2 * block, 0);
            store_be16(map.data() + kMapFree,
                       static_cast<uint16_t>(load_be16(map.data() + kMapFree) + e.block_count));
            return;
        }
        b = next;
    }
}

int32_t CardRawFile::open_index(int32_t n, CardFileHandle& handle) {
    if (const int32_t r = load_check()) return r;
    // A failed open leaves the number -1, which read(), write() and seek() answer with
    // CARD_RESULT_NO_FILE.
    handle = {-1, 0};
    if (n < 0 || n >= int32_t(kCardMaxFiles) || !dir_entry_in_use(entry_bytes(dirs_[current_dir_], n)))
        return CARD_RESULT_NO_FILE;
    handle = {n, 0};
    return CARD_RESULT_OK;
}

int32_t CardRawFile::open_name(const char* name, CardFileHandle& handle) {
    if (const int32_t r = load_check()) return r;
    handle = {-1, 0};
    const int32_t n = find(name);
    if (n < 0) return CARD_RESULT_NO_FILE;
    handle = {n, 0};
    return CARD_RESULT_OK;
}

// The tests come first and the work is done on copies, so a refused create leaves the card as it
// was. The new file exists in memory until write() or commit() puts it into the image.
int32_t CardRawFile::create(const char* name, uint32_t size, CardFileHandle& handle) {
    if (const int32_t r = load_check()) return r;
    handle = {-1, 0};
    if (size == 0 || size % kCardBlockSize != 0) return CARD_RESULT_FATAL;
    if (std::strlen(name) > kCardNameMax) return CARD_RESULT_NAME_TOO_LONG;
    if (find(name) >= 0) return CARD_RESULT_EXISTS;
    const uint32_t blocks = size / kCardBlockSize;
    if (load_be16(maps_[current_map_].data() + kMapFree) < blocks) return CARD_RESULT_NO_SPACE;
    int32_t slot = -1;
    for (int32_t n = 0; n < int32_t(kCardMaxFiles) && slot < 0; ++n)
        if (!dir_entry_in_use(entry_bytes(dirs_[current_dir_], n))) slot = n;
    if (slot < 0) return CARD_RESULT_NO_ENTRY;

    CardBlock dir = dirs_[current_dir_];
    CardBlock map = maps_[current_map_];
    uint16_t first = 0;
    // The free count has already promised enough blocks. Not finding them means that the map
    // contradicts itself, hence the fatal answer instead of a lack of space.
    if (blocks > 0xFFFF || !allocate(map, static_cast<uint16_t>(blocks), first)) return CARD_RESULT_FATAL;
    CardDirEntry e{};
    dir_entry_set_name(e, name);
    if (std::strlen(game_code_) == 4) std::memcpy(e.game_code, game_code_, 4);
    if (std::strlen(maker_code_) == 2) std::memcpy(e.maker_code, maker_code_, 2);
    e.modified_time = card_time_now();
    e.first_block = first;
    e.block_count = static_cast<uint16_t>(blocks);
    dir_entry_to_bytes(e, entry_bytes(dir, slot));
    handle = {slot, 0};
    publish(dir, map);
    return CARD_RESULT_OK;
}

// Gives entry n the name, times and other fields of a header from elsewhere. The first block and
// block count stay those that create() assigned, because the header's own describe its place on
// another card and would lead into foreign blocks.
int32_t CardRawFile::adopt_header(int32_t n, const CardDirEntry& header) {
    CardBlock dir = dirs_[current_dir_];
    CardDirEntry e = header;
    e.first_block = entry(n).first_block;
    e.block_count = entry(n).block_count;
    dir_entry_to_bytes(e, entry_bytes(dir, n));
    publish(dir, maps_[current_map_]);
    return CARD_RESULT_OK;
}

// Rewinds the handle and nothing more: it stays usable, and pending changes are not written.
int32_t CardRawFile::close(CardFileHandle& handle) {
    handle.offset = 0;
    return CARD_RESULT_OK;
}

int32_t CardRawFile::delete_index(int32_t n) {
    if (const int32_t r = load_check()) return r;
    if (n < 0 || n >= int32_t(kCardMaxFiles)) return CARD_RESULT_NO_FILE;
    CardBlock dir = dirs_[current_dir_];
    CardBlock map = maps_[current_map_];
    // A free entry's leftover chain may now belong to another file: only a used entry gives its blocks back.
    if (dir_entry_in_use(entry_bytes(dir, n))) free_chain(map, entry(n));
    // An entry filled with 0xFF is a free one, as in empty_directory(). The file's data blocks are
    // released but not overwritten.
    std::memset(entry_bytes(dir, n), 0xFF, sizeof(CardDirRecord));
    publish(dir, map);
    return CARD_RESULT_OK;
}

int32_t CardRawFile::delete_name(const char* name) {
    if (const int32_t r = load_check()) return r;
    const int32_t n = find(name);
    if (n < 0) return CARD_RESULT_NO_FILE;
    return delete_index(n);
}

int32_t CardRawFile::delete_info(CardFileHandle& handle) {
    if (handle.file_no == -1) {
        null_file_message();
        return CARD_RESULT_NO_FILE;
    }
    return delete_index(handle.file_no);
}

// Touches the directory alone, as the name is not kept in the data blocks. The present name counts
// as existing, so renaming a file to itself is refused.
int32_t CardRawFile::rename(const char* old_name, const char* new_name) {
    if (const int32_t r = load_check()) return r;
    if (std::strlen(new_name) > kCardNameMax) return CARD_RESULT_NAME_TOO_LONG;
    const int32_t n = find(old_name);
    if (n < 0) return CARD_RESULT_NO_FILE;
    if (find(new_name) >= 0) return CARD_RESULT_EXISTS;
    CardBlock dir = dirs_[current_dir_];
    CardDirEntry e = entry(n);
    dir_entry_set_name(e, new_name);
    dir_entry_to_bytes(e, entry_bytes(dir, n));
    publish(dir, maps_[current_map_]);
    return CARD_RESULT_OK;
}

// Writes data into a copy of the whole image and adds the system blocks if they have pending
// changes. The directory, the map and the data of a newly created file thus land in one step or
// not at all.
int32_t CardRawFile::write(CardFileHandle& handle, const void* data, uint64_t length) {
    if (const int32_t r = load_check()) return r;
    if (handle.file_no == -1) {
        null_file_message();
        return CARD_RESULT_NO_FILE;
    }
    if (handle.file_no < 0 || handle.file_no >= int32_t(kCardMaxFiles) ||
        !dir_entry_in_use(entry_bytes(dirs_[current_dir_], handle.file_no)))
        return CARD_RESULT_NO_FILE;
    const CardDirEntry e = entry(handle.file_no);
    const uint64_t file_bytes = uint64_t{e.block_count} * kCardBlockSize;
    // The length is compared with what remains after the offset, so the sum of the two cannot
    // overflow. Writing cannot make a file longer.
    if (handle.offset < 0 || uint64_t(handle.offset) > file_bytes || length > file_bytes - uint64_t(handle.offset))
        return CARD_RESULT_LIMIT;
    io::AtomicFileWriter writer = io::AtomicFileWriter::open(image_path_, io::AtomicStart::CopyRequired);
    if (!writer.is_open()) {
        // Pending changes that could not be written are dropped by loading the image again,
        // including a file that was just created. Without such changes memory already matches the
        // disk.
        if (dirty_) open(image_path_);
        return CARD_RESULT_IO_ERROR;
    }
    const CardBlock& map = maps_[current_map_];
    uint32_t block = e.first_block;
    // Offset 20000 skips two blocks and starts at position 3616 in the third. A length of 5000 is
    // then written as 4576 bytes there and 424 in the next block.
    for (uint32_t skip = uint32_t(handle.offset) / kCardBlockSize; skip > 0; --skip) block = next_of(map, block);
    uint32_t position = uint32_t(handle.offset) % kCardBlockSize;
    const uint8_t* src = static_cast<const uint8_t*>(data);
    uint64_t remaining = length;
    while (remaining > 0) {
        // A damaged chain could lead into the system blocks or past the card. Nothing has been
        // committed at this point, so the image still has its old content.
        if (block <= 4 || block >= block_count_) {
            open(image_path_);
            return CARD_RESULT_BROKEN;
        }
        const uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(remaining, kCardBlockSize - position));
        if (!io::write_at(writer.stream(), uint64_t{block} * kCardBlockSize + position, src, piece)) {
            open(image_path_);
            return CARD_RESULT_IO_ERROR;
        }
        src += piece;
        remaining -= piece;
        position += piece;
        if (position == kCardBlockSize) {
            // After the last piece this may be the end mark; remaining is then 0, so it is not
            // used as a block.
            block = next_of(map, block);
            position = 0;
        }
    }
    if ((dirty_ && !write_system_blocks(writer.stream())) || !writer.commit()) {
        open(image_path_);
        return CARD_RESULT_IO_ERROR;
    }
    // Cleared after the commit has succeeded, since until then the disk does not have the changes.
    dirty_ = false;
    handle.offset += static_cast<int32_t>(length);
    return CARD_RESULT_OK;
}

// The chain comes from memory and the data from the image. The length is not compared with the
// file's size: running past the end of the chain gives CARD_RESULT_NO_FILE, with the pieces read
// before it already in the buffer. The offset moves on success alone.
int32_t CardRawFile::read(CardFileHandle& handle, void* buffer, uint64_t length) {
    if (const int32_t r = load_check()) return r;
    if (handle.file_no == -1) {
        null_file_message();
        return CARD_RESULT_NO_FILE;
    }
    if (handle.file_no < 0 || handle.file_no >= int32_t(kCardMaxFiles) ||
        !dir_entry_in_use(entry_bytes(dirs_[current_dir_], handle.file_no)))
        return CARD_RESULT_NO_FILE;
    const CardBlock& map = maps_[current_map_];
    // Offsets and chains come from the game and the image: a negative offset or
    // a chain that leaves the card is a missing file, not a read elsewhere.
    if (handle.offset < 0) return CARD_RESULT_LIMIT;
    uint32_t block = entry(handle.file_no).first_block;
    for (uint32_t skip = uint32_t(handle.offset) / kCardBlockSize; skip > 0 && block != kChainEnd; --skip)
        block = next_of(map, block);
    // Reading nothing succeeds before the block is looked at, so an offset exactly at the end of
    // the file is accepted.
    if (length == 0) return CARD_RESULT_OK;
    uint32_t position = uint32_t(handle.offset) % kCardBlockSize;
    uint8_t* dst = static_cast<uint8_t*>(buffer);
    uint64_t remaining = length;
    io::Stream stream = io::open_file(image_path_, "rb");
    while (remaining > 0) {
        if (block == kChainEnd || block < kSystemBlocks || block >= block_count_) return CARD_RESULT_NO_FILE;
        const uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(remaining, kCardBlockSize - position));
        if (!stream || !io::read_at(stream.get(), uint64_t{block} * kCardBlockSize + position, dst, piece))
            return CARD_RESULT_FATAL;
        dst += piece;
        remaining -= piece;
        position += piece;
        if (position == kCardBlockSize) {
            block = next_of(map, block);
            position = 0;
        }
    }
    handle.offset += static_cast<int32_t>(length);
    return CARD_RESULT_OK;
}

int32_t CardRawFile::seek(CardFileHandle& handle, int32_t value, int32_t whence) {
    if (handle.file_no == -1) {
        null_file_message();
        return CARD_RESULT_NO_FILE;
    }
    if (handle.file_no < 0 || handle.file_no >= int32_t(kCardMaxFiles)) return CARD_RESULT_NO_FILE;
    switch (whence) {
        case 0: handle.offset = value; break;
        case 1: handle.offset += value; break;
        // The value counts back from the end: a file of 2 blocks has 16384 bytes, so a value of
        // 384 gives offset 16000. read() and write() judge the result.
        case 2: handle.offset = int32_t(entry(handle.file_no).block_count) * int32_t(kCardBlockSize) - value; break;
        default: break;
    }
    return CARD_RESULT_OK;
}

int32_t CardRawFile::status_index(int32_t n, CardStatus& status) {
    if (const int32_t r = load_check()) return r;
    if (n < 0 || n >= int32_t(kCardMaxFiles) || !dir_entry_in_use(entry_bytes(dirs_[current_dir_], n)))
        return CARD_RESULT_NO_FILE;
    status_from_entry(entry(n), status);
    return CARD_RESULT_OK;
}

int32_t CardRawFile::status_info(CardFileHandle& handle, CardStatus& status) {
    if (handle.file_no == -1) {
        null_file_message();
        return CARD_RESULT_NO_FILE;
    }
    return status_index(handle.file_no, status);
}

// Works on a copy of the directory and publishes it, so a later write() or commit() carries the
// change to the image.
int32_t CardRawFile::set_status_index(int32_t n, const CardStatus& status) {
    if (const int32_t r = load_check()) return r;
    if (n < 0 || n >= int32_t(kCardMaxFiles) || !dir_entry_in_use(entry_bytes(dirs_[current_dir_], n)))
        return CARD_RESULT_NO_FILE;
    CardBlock dir = dirs_[current_dir_];
    CardDirEntry e = entry(n);
    entry_apply_status(e, status);
    dir_entry_to_bytes(e, entry_bytes(dir, n));
    publish(dir, maps_[current_map_]);
    return CARD_RESULT_OK;
}

int32_t CardRawFile::set_status_info(CardFileHandle& handle, const CardStatus& status) {
    if (handle.file_no == -1) {
        null_file_message();
        return CARD_RESULT_NO_FILE;
    }
    return set_status_index(handle.file_no, status);
}

void CardRawFile::set_game(const char* game) {
    // Null removes the code, after which find() accepts files of every game; a code of another
    // length is ignored.
    if (game == nullptr) game_code_[0] = '\0';
    else if (std::strlen(game) == 4) std::memcpy(game_code_, game, 5);
}

const char* CardRawFile::game() const { return std::strlen(game_code_) == 4 ? game_code_ : nullptr; }

void CardRawFile::set_maker(const char* maker) {
    if (maker == nullptr) maker_code_[0] = '\0';
    else if (std::strlen(maker) == 2) std::memcpy(maker_code_, maker, 3);
}

const char* CardRawFile::maker() const { return std::strlen(maker_code_) == 2 ? maker_code_ : nullptr; }

void CardRawFile::serial(uint64_t& serial) {
    serial = 0;
    // The serial number folds the first 32 bytes of the header.
    for (int i = 0; i < 4; ++i) serial ^= load_be64(header_.data() + 8 * i);
}

void CardRawFile::checksums(uint16_t& checksum, uint16_t& inverse) {
    checksum = load_be16(header_.data() + kHeaderSum);
    inverse = load_be16(header_.data() + kHeaderSum + 2);
}

int32_t CardRawFile::free_space(int32_t& bytes, int32_t& files) {
    // The number comes from the counter kept in the map and not from counting its free words, so
    // allocate() and free_chain() have to keep it right. With 2043 free blocks it is 16736256
    // bytes.
    bytes = int32_t(load_be16(maps_[current_map_].data() + kMapFree)) * int32_t(kCardBlockSize);
    files = 0;
    for (uint32_t n = 0; n < kCardMaxFiles; ++n)
        if (!dir_entry_in_use(entry_bytes(dirs_[current_dir_], n))) ++files;
    return files;
}

uint16_t CardRawFile::encoding(uint16_t& encoding) {
    encoding = load_be16(header_.data() + kHeaderEncoding);
    return encoding;
}

// Builds a new empty card in memory and writes it over the image at image_path_, so a path must
// have been given to open() before, even if that call failed.
int32_t CardRawFile::format(uint16_t slot, uint16_t size_mbit, uint16_t encoding) {
    header_.fill(0xFF);
    const uint64_t format_time = card_time_now();
    store_be64(header_.data() + offsetof(CardHeaderBlock, format_time), format_time);
    static const char kFlash[2][13] = {"TALVORCARD-A", "TALVORCARD-B"};
    const char* flash = kFlash[slot == 0 ? 0 : 1];
    uint64_t x = format_time;
    // Each byte is a character of the flash ID plus the low byte of a running number that starts
    // from the format time. The number is advanced once before it is used and once after.
    for (int i = 0; i < 12; ++i) {
        x = (x * 1103515245ull + 12345ull) >> 16;
        header_[i] = static_cast<uint8_t>(static_cast<uint8_t>(flash[i]) + x);
        x = (((x * 1103515245ull + 12345ull) & 0xFFFFFFFFull) >> 16) & 0x7FFF;
    }
    store_be32(header_.data() + offsetof(CardHeaderBlock, sram_bias), 0xFFFFFF40u);
    store_be32(header_.data() + offsetof(CardHeaderBlock, sram_language), 0);
    store_be32(header_.data() + offsetof(CardHeaderBlock, reserved), 0);
    store_be16(header_.data() + offsetof(CardHeaderBlock, device_id), 0);
    store_be16(header_.data() + kHeaderSize, size_mbit);
    store_be16(header_.data() + kHeaderEncoding, encoding);
    // Comes after the last header field is set, since the sum covers bytes 0 to 507.
    store_sums(header_.data(), 0, kHeaderSum, kHeaderSum);
    block_count_ = static_cast<uint16_t>(16u * size_mbit);
    dirs_[0] = dirs_[1] = empty_directory();
    maps_[0] = maps_[1] = new_map(block_count_);
    current_dir_ = current_map_ = 1;
    // The system blocks are written as a whole just below, so nothing is left pending from the
    // card before.
    dirty_ = false;

    // Starts from an empty file, because nothing of an earlier image is to remain.
    io::AtomicFileWriter writer = io::AtomicFileWriter::open(image_path_, io::AtomicStart::Empty);
    bool ok = writer.is_open() && write_system_blocks(writer.stream());
    CardBlock blank;
    blank.fill(0xFF);
    // The data blocks are written out too, so the image has its full length from the start: 2048
    // blocks make 16 MiB. The first failure ends the loop.
    for (uint32_t b = kSystemBlocks; ok && b < block_count_; ++b)
        ok = io::write_at(writer.stream(), uint64_t{b} * kCardBlockSize, blank.data(), kCardBlockSize);
    if (!ok || !writer.commit()) {
        // Brings back the card that was there before, if there was one, since the atomic writer
        // has not replaced it.
        open(image_path_);
        return CARD_RESULT_IO_ERROR;
    }
    set_file_ref(false);
    // Memory holds exactly what was written, so load_check() need not choose between the copies
    // again.
    metadata_ready_ = true;
    return ref_valid_ ? CARD_RESULT_OK : CARD_RESULT_IO_ERROR;
}

// A failed commit does not keep the changes for another try: loading the image again discards
// them, and the caller has to repeat its work.
int32_t CardRawFile::commit() {
    if (!dirty_) return CARD_RESULT_OK;
    io::AtomicFileWriter writer = io::AtomicFileWriter::open(image_path_, io::AtomicStart::CopyRequired);
    if (!writer.is_open() || !write_system_blocks(writer.stream()) || !writer.commit()) {
        open(image_path_);
        return CARD_RESULT_IO_ERROR;
    }
    dirty_ = false;
    return CARD_RESULT_OK;
}

// Forgets changes that are still pending without writing them, which is why the other methods use
// it to roll back. To keep them, call commit() or close_card() first. Checksums are not tested
// here; that is left to check().
bool CardRawFile::open(const fs::path& path) {
    dirty_ = false;
    metadata_ready_ = false;
    image_path_ = path;
    // An image that cannot be opened for writing is refused as well. image_path_ is already set by
    // then, which lets format() make a new image after a failed open.
    if (!set_file_ref(false)) return false;
    io::Stream stream = io::open_file(path, "rb");
    if (!stream) return false;
    CardBlock* blocks[5] = {&header_, &dirs_[0], &dirs_[1], &maps_[0], &maps_[1]};
    for (int i = 0; i < 5; ++i)
        if (!io::read_at(stream.get(), uint64_t(i) * kCardBlockSize, blocks[i]->data(), kCardBlockSize)) {
            // A half-read image must not pass for a card, nor be committed over.
            ref_valid_ = false;
            return false;
        }
    // Comes last because it needs the header and the maps in memory.
    repair_legacy();
    return true;
}

// Completes an image whose last four blocks are absent by adding them filled with 0xFF. It acts if
// the header gives a known size, the file is short by exactly that much and the map shows those
// blocks as free.
void CardRawFile::repair_legacy() {
    const uint16_t size = load_be16(header_.data() + kHeaderSize);
    if (!valid_size_mbit(size)) return;
    const uint64_t full = uint64_t{kCardBlockSize} * 16 * size;
    std::error_code ec;
    const uint64_t on_disk = fs::file_size(image_path_, ec);
    // For a size of 128 the full image has 16777216 bytes, so just a file of 16744448 bytes goes
    // on from here.
    if (ec || on_disk != full - 32768) return;
    const std::string text = io::path_to_utf8(image_path_);
    if (load_check() != 0 || check() != 0) {
        kLog.warn("Not repairing legacy raw card image with invalid metadata: {}", text);
        return;
    }
    // With 2048 blocks these are blocks 2044 to 2047. If one belongs to a file, its data is lost,
    // and padding would pass off filler as part of a save.
    for (uint32_t b = 16u * size - 4; b < 16u * size; ++b) {
        if (next_of(maps_[current_map_], b) != 0) {
            kLog.warn("Not repairing legacy raw card image because missing block {} is allocated: {}", b, text);
            return;
        }
    }
    std::vector<uint8_t> pad(32768, 0xFF);
    // The longer image is built as a copy and replaces the short one at commit(). A failure is
    // logged and the card stays open with the image as it was.
    io::AtomicFileWriter writer = io::AtomicFileWriter::open(image_path_, io::AtomicStart::CopyRequired);
    if (writer.is_open() && io::write_at(writer.stream(), full - 32768, pad.data(), pad.size()) && writer.commit())
        kLog.info("Repaired legacy raw card image: {}", text);
    else
        kLog.error("Failed to repair legacy raw card image: {}", text);
}

// Writes pending changes, but passes on no result. A caller that must know whether they landed
// calls commit() itself first, as the import and delete tools do.
void CardRawFile::close_card() {
    metadata_ready_ = false;
    if (ref_valid_) {
        commit();
        // Has to follow commit(), whose failure path opens the image again and can set the flag
        // once more.
        ref_valid_ = false;
    }
}

fs::path CardRawFile::path() const { return image_path_; }

// load_check() runs first and replaces a damaged copy by its good twin, so one bad copy passes and
// a card counts as broken when both are bad. The header has no second copy and must match by
// itself.
int32_t CardRawFile::check() {
    if (!ref_valid_) return CARD_RESULT_NO_CARD;
    if (const int32_t r = load_check()) return r;
    if (!sums_match(header_.data(), 0, kHeaderSum, kHeaderSum)) return CARD_RESULT_BROKEN;
    if (!dir_ok(dirs_[0]) && !dir_ok(dirs_[1])) return CARD_RESULT_BROKEN;
    if (!map_ok(maps_[0]) && !map_ok(maps_[1])) return CARD_RESULT_BROKEN;
    return CARD_RESULT_OK;
}

// Judges by the file's length alone, without reading it: 16 MiB divided by 131072 gives a size of
// 128.
void CardRawFile::probe(CardProbeResult& result, const fs::path& path) {
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    if (path.empty() || ec) result = {CARD_RESULT_NO_CARD, 0, 0};
    else result = {CARD_RESULT_OK, static_cast<int32_t>(size / 131072), static_cast<int32_t>(kCardBlockSize)};
}

}  // namespace platform::card

namespace {

using platform::card::CardRawFile;
using namespace platform::card;
using platform::write_error;

// Why a card result stopped a tool, as the end of a sentence.
const char* result_cause(int32_t result) {
    switch (result) {
        case CARD_RESULT_NO_CARD: return "the card image cannot be opened";
        case CARD_RESULT_NO_FILE: return "the card has no such file";
        case CARD_RESULT_IO_ERROR: return "the card image cannot be read or written";
        case CARD_RESULT_BROKEN:
            return "the card image is damaged (its header, directory or block map fails its checksum)";
        case CARD_RESULT_EXISTS: return "the card already has a file of that name";
        case CARD_RESULT_NO_ENTRY: return "the card's directory is full";
        case CARD_RESULT_NO_SPACE: return "the card has too few free blocks";
        case CARD_RESULT_NAME_TOO_LONG: return "the file name is longer than 32 characters";
        // Covers the results without a sentence of their own, such as CARD_RESULT_FATAL and
        // CARD_RESULT_LIMIT.
        default: return "the card refused the change";
    }
}

// Loads an image for the tools: the card must open and check clean.
bool load_for_tool(CardRawFile& card, const char* path, const char* game, const char* maker, char* error,
                   size_t size) {
    // The order is fixed: init() blanks the header that open() then fills, and check() needs the
    // blocks that open() has read.
    card.init(game, maker);
    if (!card.open(platform::io::utf8_to_path(path))) {
        write_error(error, size,
                    "The card image %s cannot be opened: it is missing, unreadable or shorter than its five "
                    "system blocks.",
                    path);
        return false;
    }
    const int32_t result = card.check();
    if (result != CARD_RESULT_OK) {
        write_error(error, size, "The card image %s cannot be used: %s.", path, result_cause(result));
        return false;
    }
    return true;
}

// The arguments every tool takes; false with the sentence of the first one missing.
bool arguments_ok(const char* image_path, const char* game, const char* maker, const char* file_name, bool needs_name,
                  char* error, size_t size) {
    if (image_path == nullptr || image_path[0] == '\0') return write_error(error, size, "No card image was named.");
    // Codes of other lengths would match every game's file of the name, so a delete could hit another game's save.
    if (game == nullptr || maker == nullptr || std::strlen(game) != 4 || std::strlen(maker) != 2)
        return write_error(error, size, "The game code must be 4 characters and the maker code 2.");
    if (needs_name && (file_name == nullptr || file_name[0] == '\0'))
        return write_error(error, size, "No file name on the card was given.");
    return true;
}

}  // namespace

int platform_card_raw_list(const char* image_path, const char* game_code, const char* maker_code,
                           platform::card::CardRawListCallback callback, void* user, char* error, size_t error_size) {
    if (!arguments_ok(image_path, game_code, maker_code, nullptr, false, error, error_size)) return 0;
    if (callback == nullptr) return write_error(error, error_size, "No callback was given to receive the file names.");
    CardRawFile card;
    if (!load_for_tool(card, image_path, game_code, maker_code, error, error_size)) return 0;
    const CardBlock& dir = card.current_directory();
    for (uint32_t n = 0; n < kCardMaxFiles; ++n) {
        const CardDirEntry entry = dir_entry_from_bytes(entry_bytes(dir, n));
        if (!dir_entry_in_use(entry_bytes(dir, n)) || std::memcmp(entry.game_code, game_code, 4) != 0 ||
            std::memcmp(entry.maker_code, maker_code, 2) != 0)
            continue;
        // The name is a temporary that is gone once the callback returns, so a callback that wants
        // to keep it has to copy it.
        callback(dir_entry_name(entry).c_str(), user);
    }
    return 1;
}

// Returns the size of the GCI file, or 0 on failure. A call without a buffer asks for the size,
// and a second call with one of that size gets the header followed by the data.
size_t platform_card_raw_export(const char* image_path, const char* game_code, const char* maker_code,
                                const char* file_name, uint8_t* buffer, size_t size, char* error,
                                size_t error_size) {
    if (!arguments_ok(image_path, game_code, maker_code, file_name, true, error, error_size)) return 0;
    CardRawFile card;
    if (!load_for_tool(card, image_path, game_code, maker_code, error, error_size)) return 0;
    CardFileHandle handle;
    if (const int32_t r = card.open_name(file_name, handle); r != CARD_RESULT_OK)
        return write_error(error, error_size, "%s cannot be exported from %s: %s.", file_name, image_path,
                           result_cause(r));
    const CardDirEntry entry =
        dir_entry_from_bytes(entry_bytes(card.current_directory(), size_t(handle.file_no)));
    // The count comes from the image and decides how much is read, so it must fit the card. The
    // test for 5 blocks or fewer comes first, because the subtraction would otherwise wrap round.
    if (card.blocks() <= 5 || entry.block_count < 1 || entry.block_count > card.blocks() - 5)
        return write_error(error, error_size, "%s cannot be exported from %s: its directory entry claims %u blocks.",
                           file_name, image_path, unsigned{entry.block_count});
    const size_t gci_size = kGciHeaderSize + size_t{entry.block_count} * kCardBlockSize;
    // A buffer that is too small gets the needed size back with nothing written and no error
    // sentence, so the caller has to compare the result with its own size. A file of 2 blocks
    // needs 64 + 16384 = 16448 bytes.
    if (buffer == nullptr || size < gci_size) return gci_size;
    dir_entry_to_bytes(entry, buffer);
    handle.offset = 0;
    if (const int32_t r = card.read(handle, buffer + kGciHeaderSize, gci_size - kGciHeaderSize); r != CARD_RESULT_OK)
        return write_error(error, error_size, "%s cannot be exported from %s: %s.", file_name, image_path,
                           result_cause(r));
    return gci_size;
}

// Puts a GCI file on the card and makes the image first if there is none. The removal of an old
// file, the new entry and its header stay in memory until write() commits them together with the
// data, so a failure on the way keeps the old save in the image.
int platform_card_raw_import(const char* image_path, const uint8_t* gci, size_t size, int replace, char* error,
                             size_t error_size) {
    if (image_path == nullptr || image_path[0] == '\0')
        return write_error(error, error_size, "No card image was named.");
    // The save is checked before the image is loaded, so a bad save never leaves a new empty image behind.
    if (gci == nullptr || size <= kGciHeaderSize || (size - kGciHeaderSize) % kCardBlockSize != 0)
        return write_error(
            error, error_size,
            "The save is not a GCI file: %zu bytes are not a 64-byte header followed by whole 8 KiB blocks.",
            gci == nullptr ? size_t{0} : size);
    const CardDirEntry header = dir_entry_from_bytes(gci);
    const size_t blocks = (size - kGciHeaderSize) / kCardBlockSize;
    if (header.block_count != blocks)
        return write_error(error, error_size, "The GCI file's header claims %u blocks but the file holds %zu.",
                           unsigned{header.block_count}, blocks);
    // A zero byte would shorten the code, and set_game() or set_maker() would ignore it. The
    // lookup below would then match another game's file of the same name.
    if (std::memchr(header.game_code, 0, 4) != nullptr || std::memchr(header.maker_code, 0, 2) != nullptr)
        return write_error(error, error_size, "The GCI file's header has no game or maker code.");
    const std::string name = dir_entry_name(header);
    if (name.empty()) return write_error(error, error_size, "The GCI file's header has no file name.");

    const std::filesystem::path path = platform::io::utf8_to_path(image_path);
    CardRawFile card;
    if (!card.open(path)) {
        std::error_code ec;
        // A file that exists but cannot be opened is left alone; a new card is made just where
        // there is no file.
        if (std::filesystem::exists(path, ec))
            return write_error(error, error_size,
                               "The card image %s cannot be opened: it is unreadable or shorter than its "
                               "five system blocks.",
                               image_path);
        if (const int32_t r = card.format(0, 128, 0); r != CARD_RESULT_OK)
            return write_error(error, error_size, "A new card image cannot be made at %s: %s.", image_path,
                               result_cause(r));
        // Closing and opening again makes the import work on what the disk really holds.
        card.close_card();
        if (!card.open(path))
            return write_error(error, error_size, "The new card image %s cannot be opened again.", image_path);
    }
    if (const int32_t r = card.check(); r != CARD_RESULT_OK)
        return write_error(error, error_size, "The card image %s cannot be used: %s.", image_path, result_cause(r));
    const std::string game(header.game_code, 4), maker(header.maker_code, 2);
    card.set_game(game.c_str());
    card.set_maker(maker.c_str());

    CardFileHandle found;
    const int32_t r = card.open_name(name.c_str(), found);
    if (r == CARD_RESULT_OK) {
        if (!replace)
            return write_error(error, error_size, "%s already holds %s; it is replaced only when asked to.", image_path,
                               name.c_str());
        const CardDirEntry old =
            dir_entry_from_bytes(entry_bytes(card.current_directory(), size_t(found.file_no)));
        int32_t free_bytes = 0, free_files = 0;
        card.free_space(free_bytes, free_files);
        // The old file's blocks count as free because they are released before the new ones are
        // taken: with 3 free and an old file of 4, a save of up to 7 blocks fits. Testing this
        // before the removal allows an exact message.
        if (size_t(free_bytes) / kCardBlockSize + old.block_count < blocks)
            return write_error(error, error_size, "%s cannot take %s: it needs %zu blocks and the card has %zu free.",
                               image_path, name.c_str(), blocks, size_t(free_bytes) / kCardBlockSize + old.block_count);
        if (const int32_t d = card.delete_info(found); d != CARD_RESULT_OK)
            return write_error(error, error_size, "The old %s cannot be removed from %s: %s.", name.c_str(), image_path,
                               result_cause(d));
    } else if (r != CARD_RESULT_NO_FILE) {
        return write_error(error, error_size, "%s cannot be looked up on %s: %s.", name.c_str(), image_path,
                           result_cause(r));
    }
    CardFileHandle handle;
    if (const int32_t c = card.create(name.c_str(), static_cast<uint32_t>(size - kGciHeaderSize), handle);
        c != CARD_RESULT_OK) {
        // The old file may already be removed in memory, and the card's destructor would commit
        // that. Loading the image again discards it, so the old save stays.
        card.open(path);
        return write_error(error, error_size, "%s cannot be imported into %s: %s.", name.c_str(), image_path,
                           result_cause(c));
    }
    // The header is adopted before the data is written, so that the commit inside write() already
    // carries it.
    int32_t step = card.adopt_header(handle.file_no, header);
    if (step == CARD_RESULT_OK) step = card.write(handle, gci + kGciHeaderSize, size - kGciHeaderSize);
    // A successful write() has already stored the pending blocks, so this normally finds nothing
    // to do.
    if (step == CARD_RESULT_OK) step = card.commit();
    if (step != CARD_RESULT_OK)
        return write_error(error, error_size, "%s cannot be imported into %s: %s.", name.c_str(), image_path,
                           result_cause(step));
    return 1;
}

int platform_card_raw_delete(const char* image_path, const char* game_code, const char* maker_code,
                             const char* file_name, char* error, size_t error_size) {
    if (!arguments_ok(image_path, game_code, maker_code, file_name, true, error, error_size)) return 0;
    CardRawFile card;
    if (!load_for_tool(card, image_path, game_code, maker_code, error, error_size)) return 0;
    int32_t r = card.delete_name(file_name);
    // delete_name() changes memory alone. Committing here instead of leaving it to the destructor
    // lets a failure reach the caller.
    if (r == CARD_RESULT_OK) r = card.commit();
    if (r != CARD_RESULT_OK)
        return write_error(error, error_size, "%s cannot be deleted from %s: %s.", file_name, image_path,
                           result_cause(r));
    return 1;
}
