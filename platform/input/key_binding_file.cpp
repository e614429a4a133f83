/*
 * Stores the key mappings of all ports in one fixed 740-byte file. Reading checks the magic and
 * version, jumps to the data offset and decodes the records into a local array, which is copied to
 * the caller once the last record is complete. A table with identifiers out of place is replaced
 * by its defaults, while the port's other table is kept. Saving builds the whole image in memory
 * before handing it to the atomic writer. The layout lives in both encode_port and the read loop,
 * so a change to one needs the same change in the other.
 */
#include "platform/input/key_binding_file.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_iostream.h>

#include <array>
#include <cstring>

#include "platform/os/file_io.h"
#include "platform/base/log.h"
#include "platform/base/byte_order.h"

namespace platform::pad {
namespace {

const LogModule kLog{"platform::pad"};

constexpr size_t kEntryBytes = 8;  // s32 native, u16 identifier, u16 reserved
constexpr size_t kButtonBlockBytes = kPadButtonEntryCount * kEntryBytes;
constexpr size_t kAxisBlockBytes = kPadAxisEntryCount * kEntryBytes;
// One port takes 22 entries of 8 bytes plus the bound byte, 177 in all, and 32 + 4 * 177 gives
// 740. The asserts stop the build if an entry count changes without the file constants.
static_assert(1 + kButtonBlockBytes + kAxisBlockBytes == kKeyBindingPortRecordBytes);
static_assert(kKeyBindingFileBytes == 740);

// Having the right identifiers is not enough: slot i must hold kPadButtonEntryOrder[i], so a
// swapped pair, a duplicate and an unknown value all fail.
bool buttons_in_order(const PadKeyButton buttons[kPadButtonEntryCount]) {
    for (int i = 0; i < kPadButtonEntryCount; ++i) {
        if (buttons[i].pad_button != kPadButtonEntryOrder[i]) return false;
    }
    return true;
}

bool axes_in_order(const PadKeyAxis axes[kPadAxisEntryCount]) {
    for (int i = 0; i < kPadAxisEntryCount; ++i) {
        if (axes[i].axis_id != i) return false;
    }
    return true;
}

bool all_natives_none(const PadKeyMapping& mapping) {
    for (const PadKeyButton& b : mapping.buttons) {
        if (b.native != kPadNativeNone) return false;
    }
    for (const PadKeyAxis& a : mapping.axes) {
        if (a.native != kPadNativeNone) return false;
    }
    return true;
}

void encode_port(const PadKeyMapping& mapping, uint8_t* out) {
    out[0] = mapping.bound ? 1 : 0;
    uint8_t* p = out + 1;
    for (const PadKeyButton& b : mapping.buttons) {
        // The cast keeps the bit pattern, so a negative native survives: -1 is stored as four FF
        // bytes and the reader's cast turns it back into -1.
        store_le32(p, static_cast<uint32_t>(b.native));
        store_le16(p + 4, b.pad_button);
        store_le16(p + 6, 0);
        p += kEntryBytes;
    }
    for (const PadKeyAxis& a : mapping.axes) {
        store_le32(p, static_cast<uint32_t>(a.native));
        store_le16(p + 4, a.axis_id);
        store_le16(p + 6, 0);
        p += kEntryBytes;
    }
}

}  // namespace

bool read_keyboard_bindings(const std::filesystem::path& user_folder, PadKeyMapping mappings[kPadPortCount]) {
    if (user_folder.empty()) return false;
    io::Stream file = io::open_file(user_folder / kKeyBindingFileName, "rb");
    if (!file) return false;

    uint8_t word[4];
    if (!io::read_exact(file.get(), word, sizeof(word)) || load_le32(word) != kKeyBindingMagic) {
        kLog.warn("keyboard_bindings.dat: invalid magic");
        return false;
    }
    int32_t version = 0;
    // A file that ends right after the magic leaves version at 0 and is rejected below as a
    // mismatch.
    if (io::read_exact(file.get(), word, sizeof(word))) version = static_cast<int32_t>(load_le32(word));
    if (version != kKeyBindingVersion) {
        kLog.warn("keyboard_bindings.dat: version mismatch (expected {}, got {})", kKeyBindingVersion, version);
        return false;
    }
    // Bytes 8 to 31, between the header words and the first record, are skipped without being
    // examined.
    if (SDL_SeekIO(file.get(), static_cast<Sint64>(kKeyBindingDataOffset), SDL_IO_SEEK_SET) < 0) {
        kLog.warn("keyboard_bindings.dat: unable to seek to bindings");
        return false;
    }

    // Every record is read before any is applied, so a cut file changes no port.
    std::array<PadKeyMapping, kPadPortCount> read{};
    for (int port = 0; port < kPadPortCount; ++port) {
        uint8_t record[kKeyBindingPortRecordBytes];
        if (!io::read_exact(file.get(), record, sizeof(record))) {
            kLog.warn("keyboard_bindings.dat: truncated bindings for port {}", port);
            return false;
        }
        PadKeyMapping& m = read[port];
        m.bound = record[0] != 0 ? 1 : 0;
        const uint8_t* p = record + 1;
        for (PadKeyButton& b : m.buttons) {
            b = {static_cast<int32_t>(load_le32(p)), load_le16(p + 4)};
            p += kEntryBytes;
        }
        for (PadKeyAxis& a : m.axes) {
            a = {static_cast<int32_t>(load_le32(p)), load_le16(p + 4)};
            p += kEntryBytes;
        }
        if (!buttons_in_order(m.buttons)) {
            kLog.warn("keyboard_bindings.dat port={}: corrupt button identifiers, resetting to defaults", port);
            default_key_buttons(m.buttons);
        }
        if (!axes_in_order(m.axes)) {
            kLog.warn("keyboard_bindings.dat port={}: corrupt axis identifiers, resetting to defaults", port);
            default_key_axes(m.axes);
        }
        // Runs after the resets, so it judges the final tables: a port flagged as bound but
        // without a single key is loaded as unbound.
        if (m.bound && all_natives_none(m)) m.bound = 0;
    }
    for (int port = 0; port < kPadPortCount; ++port) mappings[port] = read[port];
    return true;
}

bool save_keyboard_bindings(const std::filesystem::path& user_folder,
                            const PadKeyMapping mappings[kPadPortCount]) {
    if (user_folder.empty()) return false;
    const std::filesystem::path path = user_folder / kKeyBindingFileName;
    io::AtomicFileWriter writer = io::AtomicFileWriter::open(path, io::AtomicStart::Empty);
    if (!writer.is_open()) {
        kLog.warn("save_keyboard_bindings: failed to open {} for writing: {}", io::path_to_utf8(path), SDL_GetError());
        return false;
    }
    // Zeroing the buffer gives bytes 8 to 31 a defined value, since nothing below fills them.
    uint8_t bytes[kKeyBindingFileBytes] = {};
    store_le32(bytes, kKeyBindingMagic);
    store_le32(bytes + 4, static_cast<uint32_t>(kKeyBindingVersion));
    for (int port = 0; port < kPadPortCount; ++port) {
        // Port 0 starts at byte 32 and port 3 at 32 + 3 * 177 = 563, so the last record ends
        // exactly at 740.
        encode_port(mappings[port], bytes + kKeyBindingDataOffset + port * kKeyBindingPortRecordBytes);
    }
    // A failed write short-circuits the condition, so commit() is reached only with the full image
    // written.
    if (!io::write_exact(writer.stream(), bytes, sizeof(bytes)) || !writer.commit()) {
        kLog.warn("save_keyboard_bindings: failed to write {}: {}", io::path_to_utf8(path), SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace platform::pad
