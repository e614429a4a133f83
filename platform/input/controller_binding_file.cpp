#include "platform/input/controller_binding_file.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_iostream.h>

#include <fmt/format.h>

#include <algorithm>

#include "platform/core/file_io.h"
#include "platform/core/log.h"
#include "platform/core/byte_order.h"

namespace platform::pad {
namespace {

const LogModule kLog{"platform::pad"};

constexpr size_t kSettingsBytes = 10;
constexpr size_t kButtonEntryBytes = 8;  // s32 SDL button, u16 pad button, u16 reserved
constexpr size_t kAxisEntryBytes = 16;   // s32 axis, s32 sign, s32 button, u16 id, u16 reserved
constexpr size_t kButtonBlockBytes = kPadButtonEntryCount * kButtonEntryBytes;
constexpr size_t kAxisBlockBytes = kPadAxisEntryCount * kAxisEntryBytes;
static_assert(kSettingsBytes + kButtonBlockBytes + kAxisBlockBytes == kControllerRecordBytes);
constexpr int kAdapterPortCount = 4;

void decode_record(const uint8_t* in, PadControllerMapping& m) {
    m.settings.emulate_triggers = in[0];
    m.settings.use_deadzones = in[1];
    m.settings.left_deadzone = load_le16(in + 2);
    m.settings.right_deadzone = load_le16(in + 4);
    m.settings.left_trigger_threshold = load_le16(in + 6);
    m.settings.right_trigger_threshold = load_le16(in + 8);
    const uint8_t* p = in + kSettingsBytes;
    for (PadControllerButton& b : m.buttons) {
        b = {static_cast<int32_t>(load_le32(p)), load_le16(p + 4)};
        p += kButtonEntryBytes;
    }
    for (PadControllerAxis& a : m.axes) {
        a = {static_cast<int32_t>(load_le32(p)), static_cast<int32_t>(load_le32(p + 4)),
             static_cast<int32_t>(load_le32(p + 8)), load_le16(p + 12)};
        p += kAxisEntryBytes;
    }
}

void encode_record(const PadControllerMapping& m, uint8_t* out) {
    out[0] = m.settings.emulate_triggers;
    out[1] = m.settings.use_deadzones;
    store_le16(out + 2, m.settings.left_deadzone);
    store_le16(out + 4, m.settings.right_deadzone);
    store_le16(out + 6, m.settings.left_trigger_threshold);
    store_le16(out + 8, m.settings.right_trigger_threshold);
    uint8_t* p = out + kSettingsBytes;
    for (const PadControllerButton& b : m.buttons) {
        store_le32(p, static_cast<uint32_t>(b.sdl_button));
        store_le16(p + 4, b.pad_button);
        store_le16(p + 6, 0);
        p += kButtonEntryBytes;
    }
    for (const PadControllerAxis& a : m.axes) {
        store_le32(p, static_cast<uint32_t>(a.sdl_axis));
        store_le32(p + 4, static_cast<uint32_t>(a.sign));
        store_le32(p + 8, static_cast<uint32_t>(a.sdl_button));
        store_le16(p + 12, a.axis_id);
        store_le16(p + 14, 0);
        p += kAxisEntryBytes;
    }
}

bool seek_to(SDL_IOStream* stream, uint64_t offset) {
    return SDL_SeekIO(stream, static_cast<Sint64>(offset), SDL_IO_SEEK_SET) >= 0;
}

// Reads the file into `m`; false leaves `m` untouched.
void read_file_into(const std::filesystem::path& path, const ControllerIdentity& id, PadControllerMapping& m) {
    io::Stream file = io::open_file(path, "rb");
    if (!file) return;
    const std::string shown = io::path_to_utf8(path);
    uint8_t header[9];
    if (!io::read_exact(file.get(), header, 4) || load_le32(header) != kControllerFileMagic) {
        kLog.warn("Invalid controller mapping magic!");
        return;
    }
    if (!io::read_exact(file.get(), header + 4, 4)) {
        kLog.warn("Unable to read controller bindings header! Path: \"{}\"", shown);
        return;
    }
    const uint32_t version = load_le32(header + 4);
    if (version < kControllerFileVersionMin || version > kControllerFileVersion) {
        kLog.warn("Invalid controller mapping version! (Expected {0}..{1}, found {2})", kControllerFileVersionMin,
                  kControllerFileVersion, version);
        return;
    }
    if (!io::read_exact(file.get(), header + 8, 1) || !seek_to(file.get(), kControllerFileDataOffset)) {
        kLog.warn("Unable to read controller bindings header! Path: \"{}\"", shown);
        return;
    }
    const bool per_port = header[8] != 0;
    if (per_port) {
        if (id.player_index >= kAdapterPortCount) return;
        if (!seek_to(file.get(), kControllerFileDataOffset + id.player_index * kControllerRecordBytes)) {
            kLog.warn("Unable to seek in controller bindings! Path: \"{}\"", shown);
            return;
        }
    }
    uint8_t record[kControllerRecordBytes];
    uint8_t tail[5] = {};
    const size_t tail_bytes = per_port ? 0 : (version >= 4 ? 5 : 4);
    if (!io::read_exact(file.get(), record, sizeof(record)) || !io::read_exact(file.get(), tail, tail_bytes)) {
        kLog.warn("Unable to read controller bindings! Path: \"{}\"", shown);
        return;
    }
    decode_record(record, m);
    if (!per_port) {
        m.rumble_low = load_le16(tail);
        m.rumble_high = load_le16(tail + 2);
        if (version >= 4) m.native_rumble = tail[4];
    }
    for (int i = 0; i < kPadAxisEntryCount; ++i) {
        if (m.axes[i].axis_id != i) {
            kLog.warn("__PADLoadMapping port={}: corrupt axis data in file, resetting axes to defaults", id.player_index);
            default_controller_axes(m.axes);
            break;
        }
    }
    for (const PadControllerButton& b : m.buttons) {
        if (b.pad_button == 0) {
            kLog.warn("__PADLoadMapping port={}: corrupt button data in file, resetting buttons to defaults",
                      id.player_index);
            default_controller_buttons(id.sdl_type, id.product, m.buttons);
            break;
        }
    }
}

}  // namespace

std::string controller_file_name(const std::string& name, uint16_t vendor, uint16_t product) {
    std::string safe = name;
    for (char& c : safe) {
        if (c == '/' || c == '\\' || c == '\0') c = '_';
    }
    return fmt::format("{}_{:04X}_{:04X}.controller", safe, vendor, product);
}

void ensure_controller_mapping_loaded(const std::filesystem::path& user_folder, const ControllerIdentity& identity,
                                      PadControllerMapping& mapping) {
    if (identity.player_index < 0 || user_folder.empty()) return;
    if (mapping.mapping_loaded) return;
    default_controller_buttons(identity.sdl_type, identity.product, mapping.buttons);
    default_controller_axes(mapping.axes);
    mapping.mapping_loaded = 1;
    read_file_into(user_folder / controller_file_name(identity.name, identity.vendor, identity.product), identity,
                   mapping);
}

bool save_controller_mapping(const std::filesystem::path& user_folder, const ControllerIdentity& identity,
                             PadControllerMapping& mapping) {
    if (user_folder.empty()) return false;
    ensure_controller_mapping_loaded(user_folder, identity, mapping);
    const std::filesystem::path path =
        user_folder / controller_file_name(identity.name, identity.vendor, identity.product);
    const std::string shown = io::path_to_utf8(path);
    if (identity.is_gc_adapter && (identity.player_index < 0 || identity.player_index >= kAdapterPortCount)) {
        kLog.warn("Unable to write controller bindings for invalid port {}! Path: \"{}\"", identity.player_index, shown);
        return false;
    }
    io::AtomicFileWriter writer = io::AtomicFileWriter::open(path, io::AtomicStart::CopyIfExists);
    if (!writer.is_open()) {
        kLog.warn("Unable to open controller bindings! Path: \"{}\": {}", shown, SDL_GetError());
        return false;
    }
    uint8_t header[kControllerFileDataOffset] = {};
    store_le32(header, kControllerFileMagic);
    store_le32(header + 4, kControllerFileVersion);
    header[8] = identity.is_gc_adapter ? 1 : 0;
    uint8_t record[kControllerRecordBytes + 5];
    encode_record(mapping, record);
    size_t record_bytes = kControllerRecordBytes;
    uint64_t record_offset = kControllerFileDataOffset;
    if (identity.is_gc_adapter) {
        record_offset += static_cast<uint64_t>(identity.player_index) * kControllerRecordBytes;
    } else {
        store_le16(record + kControllerRecordBytes, mapping.rumble_low);
        store_le16(record + kControllerRecordBytes + 2, mapping.rumble_high);
        record[kControllerRecordBytes + 4] = mapping.native_rumble;
        record_bytes += 5;
    }
    // The gap before a later adapter port's record is zero-filled, so the file
    // reads back the same whichever port was written first.
    bool ok = io::write_at(writer.stream(), 0, header, sizeof(header));
    const Sint64 size = SDL_GetIOSize(writer.stream());
    for (uint64_t at = size < 0 ? 0 : static_cast<uint64_t>(size); ok && at < record_offset;) {
        static const uint8_t kZero[kControllerRecordBytes] = {};
        const size_t n = static_cast<size_t>(std::min<uint64_t>(sizeof(kZero), record_offset - at));
        ok = io::write_at(writer.stream(), at, kZero, n);
        at += n;
    }
    ok = ok && io::write_at(writer.stream(), record_offset, record, record_bytes);
    if (!ok || !writer.commit()) {
        kLog.warn("Unable to write controller bindings! Path: \"{}\": {}", shown, SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace platform::pad
