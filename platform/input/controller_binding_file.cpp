/*
 * Loads and saves a controller's buttons, axes, deadzones and rumble values in a small binary file
 * named after the controller. Loading puts default buttons and axes in the mapping first and lets
 * read_file_into replace them if the file passes its checks. Saving makes sure that load has
 * happened, then encodes the mapping and commits it through a file writer. The structs below are
 * the on-disk layout, read and written as raw bytes. A file holds either a single record with a
 * rumble tail or one record per adapter port.
 */
#include "platform/input/controller_binding_file.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_iostream.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>

#include "platform/os/file_io.h"
#include "platform/base/log.h"
#include "platform/base/byte_order.h"

namespace platform::pad {
namespace {

const LogModule kLog{"platform::pad"};

// The file's records, little-endian.
struct ControllerFileHeader {
    Le32 magic;
    Le32 version;
    uint8_t per_port;   // a GameCube adapter: one record per port, no rumble tail
    uint8_t reserved[23];
};
// The records start right after the header, so the two sizes must agree: 4 + 4 + 1 + 23 = 32
// bytes.
static_assert(sizeof(ControllerFileHeader) == kControllerFileDataOffset);
static_assert(offsetof(ControllerFileHeader, per_port) == 8);

struct ButtonEntry {
    Le32 sdl_button;
    Le16 pad_button;
    Le16 reserved;
};
static_assert(sizeof(ButtonEntry) == 8);

struct AxisEntry {
    Le32 sdl_axis;
    Le32 sign;
    Le32 sdl_button;
    Le16 axis_id;
    Le16 reserved;
};
static_assert(sizeof(AxisEntry) == 16);

struct ControllerRecord {
    uint8_t emulate_triggers;
    uint8_t use_deadzones;
    Le16 left_deadzone;
    Le16 right_deadzone;
    Le16 left_trigger_threshold;
    Le16 right_trigger_threshold;
    ButtonEntry buttons[kPadButtonEntryCount];
    AxisEntry axes[kPadAxisEntryCount];
};
static_assert(sizeof(ControllerRecord) == kControllerRecordBytes);
// Two flag bytes and four 16-bit fields make 10, so the 32-bit fields that follow are not on a
// multiple of 4. Padding there would shift the rest of the record; these asserts stop the build
// instead.
static_assert(offsetof(ControllerRecord, buttons) == 10);
static_assert(offsetof(ControllerRecord, axes) == 10 + 8 * kPadButtonEntryCount);

// After the record of a file that is not per port (version 4 adds native_rumble).
struct RumbleTail {
    Le16 low;
    Le16 high;
    uint8_t native_rumble;
};
static_assert(sizeof(RumbleTail) == 5);

constexpr int kAdapterPortCount = 4;

// Copies the values without judging them; read_file_into checks the ids afterwards. The casts
// bring negative numbers back from unsigned storage: 0xFFFFFFFF becomes -1.
void decode_record(const ControllerRecord& in, PadControllerMapping& m) {
    m.settings.emulate_triggers = in.emulate_triggers;
    m.settings.use_deadzones = in.use_deadzones;
    m.settings.left_deadzone = in.left_deadzone.get();
    m.settings.right_deadzone = in.right_deadzone.get();
    m.settings.left_trigger_threshold = in.left_trigger_threshold.get();
    m.settings.right_trigger_threshold = in.right_trigger_threshold.get();
    for (int i = 0; i < kPadButtonEntryCount; ++i)
        m.buttons[i] = {static_cast<int32_t>(in.buttons[i].sdl_button.get()), in.buttons[i].pad_button.get()};
    for (int i = 0; i < kPadAxisEntryCount; ++i) {
        const AxisEntry& a = in.axes[i];
        m.axes[i] = {static_cast<int32_t>(a.sdl_axis.get()), static_cast<int32_t>(a.sign.get()),
                     static_cast<int32_t>(a.sdl_button.get()), a.axis_id.get()};
    }
}

// Starts zeroed so that the reserved fields are written as 0. It has to mirror decode_record: a
// field handled in one and not the other would be lost between a save and the next load.
ControllerRecord encode_record(const PadControllerMapping& m) {
    ControllerRecord out{};
    out.emulate_triggers = m.settings.emulate_triggers;
    out.use_deadzones = m.settings.use_deadzones;
    out.left_deadzone.set(m.settings.left_deadzone);
    out.right_deadzone.set(m.settings.right_deadzone);
    out.left_trigger_threshold.set(m.settings.left_trigger_threshold);
    out.right_trigger_threshold.set(m.settings.right_trigger_threshold);
    for (int i = 0; i < kPadButtonEntryCount; ++i) {
        out.buttons[i].sdl_button.set(static_cast<uint32_t>(m.buttons[i].sdl_button));
        out.buttons[i].pad_button.set(m.buttons[i].pad_button);
    }
    for (int i = 0; i < kPadAxisEntryCount; ++i) {
        const PadControllerAxis& a = m.axes[i];
        out.axes[i].sdl_axis.set(static_cast<uint32_t>(a.sdl_axis));
        out.axes[i].sign.set(static_cast<uint32_t>(a.sign));
        out.axes[i].sdl_button.set(static_cast<uint32_t>(a.sdl_button));
        out.axes[i].axis_id.set(a.axis_id);
    }
    return out;
}

bool seek_to(SDL_IOStream* stream, uint64_t offset) {
    return SDL_SeekIO(stream, static_cast<Sint64>(offset), SDL_IO_SEEK_SET) >= 0;
}

// Reads the file into `m`; false leaves `m` untouched.
void read_file_into(const std::filesystem::path& path, const ControllerIdentity& id, PadControllerMapping& m) {
    io::Stream file = io::open_file(path, "rb");
    if (!file) return;
    const std::string shown = io::path_to_utf8(path);
    ControllerFileHeader header{};
    // An empty file or one shorter than the magic is reported here too, as a bad magic.
    if (!io::read_exact(file.get(), &header.magic, sizeof header.magic) || header.magic.get() != kControllerFileMagic) {
        kLog.warn("Invalid controller mapping magic!");
        return;
    }
    if (!io::read_exact(file.get(), &header.version, sizeof header.version)) {
        kLog.warn("Unable to read controller bindings header! Path: \"{}\"", shown);
        return;
    }
    const uint32_t version = header.version.get();
    if (version < kControllerFileVersionMin || version > kControllerFileVersion) {
        kLog.warn("Invalid controller mapping version! (Expected {0}..{1}, found {2})", kControllerFileVersionMin,
                  kControllerFileVersion, version);
        return;
    }
    // The seek skips the reserved bytes, whose content is ignored.
    if (!io::read_exact(file.get(), &header.per_port, 1) || !seek_to(file.get(), kControllerFileDataOffset)) {
        kLog.warn("Unable to read controller bindings header! Path: \"{}\"", shown);
        return;
    }
    const bool per_port = header.per_port != 0;
    if (per_port) {
        // A player past the adapter's four ports has no record and keeps the defaults. Negative
        // indexes are turned away earlier, by ensure_controller_mapping_loaded, so the offset
        // below cannot go backwards.
        if (id.player_index >= kAdapterPortCount) return;
        if (!seek_to(file.get(), kControllerFileDataOffset + id.player_index * kControllerRecordBytes)) {
            kLog.warn("Unable to seek in controller bindings! Path: \"{}\"", shown);
            return;
        }
    }
    ControllerRecord record;
    RumbleTail tail{};
    // A file older than version 4 has a 4-byte tail without native_rumble, a newer one has all 5
    // bytes, and an adapter file has none.
    const size_t tail_bytes = per_port ? 0 : (version >= 4 ? sizeof tail : offsetof(RumbleTail, native_rumble));
    // Both reads finish before the mapping is changed, so a file cut short leaves the defaults
    // whole instead of half replaced.
    if (!io::read_exact(file.get(), &record, sizeof(record)) || !io::read_exact(file.get(), &tail, tail_bytes)) {
        kLog.warn("Unable to read controller bindings! Path: \"{}\"", shown);
        return;
    }
    decode_record(record, m);
    if (!per_port) {
        m.rumble_low = tail.low.get();
        m.rumble_high = tail.high.get();
        // An older file says nothing about native_rumble, so the mapping keeps its value rather
        // than taking the zero in tail.
        if (version >= 4) m.native_rumble = tail.native_rumble;
    }
    // Entry i must describe axis i. One mismatch replaces the whole axis table, while the settings
    // and rumble values read from the file stay.
    for (int i = 0; i < kPadAxisEntryCount; ++i) {
        if (m.axes[i].axis_id != i) {
            kLog.warn("__PADLoadMapping port={}: corrupt axis data in file, resetting axes to defaults", id.player_index);
            default_controller_axes(m.axes);
            break;
        }
    }
    // One entry with pad_button 0 resets all the buttons. That includes the zero-filled record of
    // an adapter port that was never saved, which therefore loads with default buttons.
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

// The name comes from the controller itself: a "/" or "\\" in it would put the
// file in another folder and a NUL would cut the path short, so those three
// become "_"; every other character is kept, so a name without them gives
// exactly "{name}_{vendor}_{product}.controller".
std::string controller_file_name(const std::string& name, uint16_t vendor, uint16_t product) {
    std::string safe = name;
    for (char& c : safe) {
        if (c == '/' || c == '\\' || c == '\0') c = '_';
    }
    // Name "A/B", vendor 0x12AB and product 0x42 give "A_B_12AB_0042.controller". Loading and
    // saving both build the path here, so a change of format would leave existing files unfound.
    return fmt::format("{}_{:04X}_{:04X}.controller", safe, vendor, product);
}

void ensure_controller_mapping_loaded(const std::filesystem::path& user_folder, const ControllerIdentity& identity,
                                      PadControllerMapping& mapping) {
    if (identity.player_index < 0 || user_folder.empty()) return;
    if (mapping.mapping_loaded) return;
    default_controller_buttons(identity.sdl_type, identity.product, mapping.buttons);
    default_controller_axes(mapping.axes);
    // Set before the read, so a missing or rejected file is not tried again on later calls and the
    // defaults stay in use.
    mapping.mapping_loaded = 1;
    read_file_into(user_folder / controller_file_name(identity.name, identity.vendor, identity.product), identity,
                   mapping);
}

bool save_controller_mapping(const std::filesystem::path& user_folder, const ControllerIdentity& identity,
                             PadControllerMapping& mapping) {
    if (user_folder.empty()) return false;
    // Loads the mapping if that has not happened yet. Callers should load before they edit,
    // because a first load at this point replaces the buttons and axes they changed.
    ensure_controller_mapping_loaded(user_folder, identity, mapping);
    const std::filesystem::path path =
        user_folder / controller_file_name(identity.name, identity.vendor, identity.product);
    const std::string shown = io::path_to_utf8(path);
    // The port is checked for adapters because it selects the record's offset; a single-record
    // file is written at the same place for any player.
    if (identity.is_gc_adapter && (identity.player_index < 0 || identity.player_index >= kAdapterPortCount)) {
        kLog.warn("Unable to write controller bindings for invalid port {}! Path: \"{}\"", identity.player_index, shown);
        return false;
    }
    // Starting from a copy matters for adapters: a save writes the header and one port's record,
    // and the other ports' records have to survive it.
    io::AtomicFileWriter writer = io::AtomicFileWriter::open(path, io::AtomicStart::CopyIfExists);
    if (!writer.is_open()) {
        kLog.warn("Unable to open controller bindings! Path: \"{}\": {}", shown, SDL_GetError());
        return false;
    }
    ControllerFileHeader header{};
    header.magic.set(kControllerFileMagic);
    header.version.set(kControllerFileVersion);
    header.per_port = identity.is_gc_adapter ? 1 : 0;
    struct {
        ControllerRecord record;
        RumbleTail tail;
    } written{encode_record(mapping), {}};
    // Record and tail go out in one write, which needs them to be adjacent with no padding. An
    // adapter save uses the same struct but stops after the record.
    static_assert(sizeof written == kControllerRecordBytes + sizeof(RumbleTail));
    size_t record_bytes = kControllerRecordBytes;
    uint64_t record_offset = kControllerFileDataOffset;
    if (identity.is_gc_adapter) {
        record_offset += static_cast<uint64_t>(identity.player_index) * kControllerRecordBytes;
    } else {
        written.tail.low.set(mapping.rumble_low);
        written.tail.high.set(mapping.rumble_high);
        written.tail.native_rumble = mapping.native_rumble;
        record_bytes += sizeof(RumbleTail);
    }
    // The gap before a later adapter port's record is zero-filled, so the file
    // reads back the same whichever port was written first.
    bool ok = io::write_at(writer.stream(), 0, &header, sizeof(header));
    const Sint64 size = SDL_GetIOSize(writer.stream());
    // Runs when the file ends before this port's record. For port 2 in a new file, the size after
    // the header is 32 and the target is 32 plus two records, so two blocks of zeros are written.
    // A single-record file starts at 32 and needs none.
    for (uint64_t at = size < 0 ? 0 : static_cast<uint64_t>(size); ok && at < record_offset;) {
        static const uint8_t kZero[kControllerRecordBytes] = {};
        const size_t n = static_cast<size_t>(std::min<uint64_t>(sizeof(kZero), record_offset - at));
        ok = io::write_at(writer.stream(), at, kZero, n);
        at += n;
    }
    ok = ok && io::write_at(writer.stream(), record_offset, &written, record_bytes);
    // The commit is reached just when all the writes succeeded; a failed write skips it and the
    // save reports false.
    if (!ok || !writer.commit()) {
        kLog.warn("Unable to write controller bindings! Path: \"{}\": {}", shown, SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace platform::pad
