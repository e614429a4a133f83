/*
 * Converts 64-byte directory entries between big-endian file bytes and host order, derives the
 * game's status record from an entry, and builds and checks GCI file names. An entry read with
 * dir_entry_from_bytes can be edited through dir_entry_set_name or entry_apply_status and must go
 * back through dir_entry_to_bytes before it is stored. The offsets in a status are computed from
 * the entry on each call and are never stored in it. The functions keep no state between calls.
 */
#include "platform/card/card_types.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "platform/base/byte_order.h"

namespace platform::card {


// Copies into a local record first, so b needs no alignment, but 64 bytes must be readable there.
CardDirEntry dir_entry_from_bytes(const uint8_t* b) {
    CardDirRecord r;
    std::memcpy(&r, b, sizeof r);
    CardDirEntry e{};
    std::memcpy(e.game_code, r.game_code, 4);
    std::memcpy(e.maker_code, r.maker_code, 2);
    e.reserved = r.reserved;
    e.banner_format = r.banner_format;
    std::memcpy(e.file_name, r.file_name, 32);
    e.modified_time = r.modified_time.get();
    e.icon_address = r.icon_address.get();
    e.icon_formats = r.icon_formats.get();
    e.icon_speeds = r.icon_speeds.get();
    e.permissions = r.permissions;
    e.copy_count = r.copy_count;
    e.first_block = r.first_block.get();
    e.block_count = r.block_count.get();
    e.reserved2 = r.reserved2.get();
    e.comment_address = r.comment_address.get();
    return e;
}

void dir_entry_to_bytes(const CardDirEntry& e, uint8_t* b) {
    CardDirRecord r;
    std::memcpy(r.game_code, e.game_code, 4);
    std::memcpy(r.maker_code, e.maker_code, 2);
    r.reserved = e.reserved;
    r.banner_format = e.banner_format;
    std::memcpy(r.file_name, e.file_name, 32);
    r.modified_time.set(e.modified_time);
    r.icon_address.set(e.icon_address);
    r.icon_formats.set(e.icon_formats);
    r.icon_speeds.set(e.icon_speeds);
    r.permissions = e.permissions;
    r.copy_count = e.copy_count;
    r.first_block.set(e.first_block);
    r.block_count.set(e.block_count);
    r.reserved2.set(e.reserved2);
    r.comment_address.set(e.comment_address);
    std::memcpy(b, &r, sizeof r);
}

std::string dir_entry_name(const CardDirEntry& e) {
    // A 32-character name fills the field and has no NUL, so the search is bounded and falls back
    // to the full width.
    const char* end = static_cast<const char*>(std::memchr(e.file_name, 0, sizeof e.file_name));
    return std::string(e.file_name, end ? static_cast<size_t>(end - e.file_name) : sizeof e.file_name);
}

void dir_entry_set_name(CardDirEntry& e, std::string_view name) {
    // Clears the tail of a longer old name. The new name must not view this same field, since it
    // would be wiped before the copy.
    std::memset(e.file_name, 0, sizeof e.file_name);
    std::memcpy(e.file_name, name.data(), std::min(name.size(), sizeof e.file_name));
}

bool dir_entry_in_use(const uint8_t* bytes) { return bytes[0] != 0xFF; }

void status_from_entry(const CardDirEntry& e, CardStatus& s) {
    std::memcpy(s.file_name, e.file_name, sizeof s.file_name);
    s.length = uint32_t{e.block_count} * kCardBlockSize;
    s.time = e.modified_time;
    std::memcpy(s.game_code, e.game_code, 4);
    std::memcpy(s.maker_code, e.maker_code, 2);
    s.banner_format = e.banner_format;
    s.icon_address = e.icon_address;
    s.icon_formats = e.icon_formats;
    s.icon_speeds = e.icon_speeds;
    s.comment_address = e.comment_address;
    // Without an icon address there are no images to locate, and the data offset follows the
    // comment instead.
    if (e.icon_address == kCardNoAddress) {
        s.banner_offset = s.banner_palette_offset = s.icon_palette_offset = kCardNoAddress;
        std::fill(std::begin(s.icon_offsets), std::end(s.icon_offsets), kCardNoAddress);
        s.data_offset = e.comment_address + 64;
        return;
    }
    const uint32_t a = e.icon_address;
    const uint32_t banner = e.banner_format & 3u;
    s.banner_offset = a;
    s.banner_palette_offset = banner == 2 ? a + 6144 : banner == 1 ? a + 3584 : a;
    s.icon_offsets[0] = banner == 1 ? s.banner_palette_offset + 512 : s.banner_palette_offset;
    // Each icon has two bits in icon_formats, icon 0 lowest. An icon of size 0 shares its offset
    // with the next one.
    auto icon_size = [&](int i) -> uint32_t {
        const uint32_t f = (e.icon_formats >> (2 * i)) & 3u;
        return f == 1 ? 1024 : f == 2 ? 2048 : 0;
    };
    bool any_palette_icon = false;
    for (int i = 0; i < 8; ++i) {
        if (((e.icon_formats >> (2 * i)) & 3u) == 1) any_palette_icon = true;
        if (i < 7) s.icon_offsets[i + 1] = s.icon_offsets[i] + icon_size(i);
    }
    const uint32_t end = s.icon_offsets[7] + icon_size(7);
    // Format 1 icons share one 512-byte palette after the last icon. With address 0, banner format
    // 2 and icon_formats 5, icons 0 and 1 start at 6144 and 7168, the palette at 8192 and the data
    // at 8704.
    if (any_palette_icon) {
        s.icon_palette_offset = end;
        s.data_offset = end + 512;
    } else {
        s.icon_palette_offset = kCardNoAddress;
        s.data_offset = end;
    }
}

// Name, codes, time and block count stay as they are, and the offsets in s are ignored.
void entry_apply_status(CardDirEntry& e, const CardStatus& s) {
    e.banner_format = s.banner_format;
    e.icon_address = s.icon_address;
    e.icon_formats = s.icon_formats;
    e.icon_speeds = s.icon_speeds;
    e.comment_address = s.comment_address;
}

uint32_t card_time_now() {
    const std::time_t t = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&t, &utc);
    utc.tm_isdst = 0;  // read the UTC calendar as local standard time
    const std::time_t as_local = std::mktime(&utc);
    // The zone's standard offset: at UTC-5 as_local is t + 18000, giving -18000. Daylight saving
    // is added separately below.
    const int64_t offset = int64_t{t} - int64_t{as_local};
    std::tm local{};
    localtime_r(&t, &local);
    const int64_t dst = local.tm_isdst > 0 ? 3600 : 0;
    return static_cast<uint32_t>(int64_t{t} + offset + dst - 946684800);
}

std::string gci_file_name(std::string_view game, std::string_view maker, std::string_view name) {
    if (game.size() != 4 || maker.size() != 2 || name.size() > kCardNameMax) return {};
    for (std::string_view part : {game, maker, name})
        if (part.find('\0') != std::string_view::npos) return {};
    std::string out;
    out.reserve(maker.size() + game.size() + name.size() + 6);
    out.append(maker).append("-").append(game).append("-").append(name);
    for (char& c : out) {
        // Unsigned, so that bytes from 0x80 up don't count as negative and get replaced. Different
        // names can still give one file name: "A:B" and "A?B" both become "A_B".
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || std::strchr("<>:\"/\\|?*", c) != nullptr) c = '_';
    }
    out += ".gci";
    return out;
}

bool gci_name_is_canonical(std::string_view f) {
    // Twelve fixed characters plus a name of 1 to 32. This check must come first, as it keeps the
    // indexing and the subtraction below in range.
    if (f.size() < 13 || f.size() > 44) return false;
    if (f[2] != '-' || f[7] != '-' || !f.ends_with(".gci")) return false;
    // Rebuilds the name from its parts, so a character that would be replaced makes the comparison
    // fail. In "MK-GAME-name.gci", 16 long, the name part is 4 characters from position 8.
    return gci_file_name(f.substr(3, 4), f.substr(0, 2), f.substr(8, f.size() - 12)) == f;
}

}  // namespace platform::card
