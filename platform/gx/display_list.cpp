// Display lists: recording the GX API's writes into a caller's buffer and
// replaying lists into the command stream by copying their bytes.
//
// Lists the program recorded itself may carry extension commands with host
// pointers. Lists from anywhere else (the game's model data, mod files) are
// walked command by command before they are copied, and their extension
// commands are removed, so that data from outside never makes the FIFO
// processor dereference an address it chose.
//
// Threads: the game's thread only.
#include <unordered_map>
#include <vector>

#include <xxhash.h>

#include "platform/base/log.h"
#include "platform/gx/bp_registers.h"
#include "platform/gx/command_stream.h"
#include "platform/gx/command_walker.h"
#include "platform/gx/cp_registers.h"
#include "platform/gx/fifo.h"
#include "platform/gx/gx.h"

using namespace platform::gx;

namespace {

const platform::LogModule kLog{"platform::gx"};
using fifo::kDisplayListAlignBytes;

struct Recording {
    bool active = false;
    bool refused = false;
    uint8_t* buffer = nullptr;
    uint32_t capacity = 0;
    GXStateBlock saved{};
};

Recording g_recording;

// What this process recorded, by buffer address: a call of the same bytes at
// that address is trusted.
struct RecordedList {
    uint32_t length;
    XXH64_hash_t hash;
};
std::unordered_map<const void*, RecordedList> g_recorded_lists;

bool recorded_by_us(const void* list, uint32_t length) {
    auto found = g_recorded_lists.find(list);
    return found != g_recorded_lists.end() && found->second.length == length &&
           found->second.hash == XXH3_64bits(list, length);
}

// Lists are replayed every frame: say what happened to foreign ones a limited
// number of times, then once that further cases go unreported.
constexpr uint32_t kForeignListWarnings = 16;
uint32_t g_foreign_list_warnings = 0;

bool may_warn_about_foreign_list() {
    if (g_foreign_list_warnings > kForeignListWarnings) return false;
    if (++g_foreign_list_warnings > kForeignListWarnings) {
        kLog.warn("GXCallDisplayList: further display lists that were not recorded by this program "
                  "are not reported");
        return false;
    }
    return true;
}

const char* walk_problem(WalkResult result) {
    switch (result) {
    case WalkResult::truncated: return "a command runs past its end";
    case WalkResult::invalid_opcode: return "an invalid opcode";
    case WalkResult::bad_draw: return "a draw of an unknown primitive or vertex size";
    case WalkResult::ok: break;
    }
    return "no problem";
}

// The vertex layout a foreign list is walked with is the state block's; the
// command processor reads it with the layout its stream left behind. A
// recorded list replayed since may have loaded the layout it was recorded
// with, so the state block's layout is loaded again before the next foreign
// list: otherwise the processor could measure a draw differently and read
// vertex bytes as commands. A foreign list that loads a layout of its own is
// followed by the state block's, so that the program's next draw is read with
// the format the program wrote it in.
bool g_stream_layout_may_differ = true;

bool loads_vertex_layout(const CommandInfo& info, const uint8_t* command) {
    if ((info.opcode & 0xF8) != kCmdLoadCp) return false;
    const uint8_t reg = command[1];
    return reg == cp::kVertexDescriptorLow || reg == cp::kVertexDescriptorHigh ||
           (reg >= cp::kAttributeFormatA0 && reg < cp::kAttributeFormatC0 + cp::kVertexFormats);
}

void write_vertex_layout(const GXStateBlock& s) {
    write_cp(cp::kVertexDescriptorLow, s.vtx_desc_low);
    write_cp(cp::kVertexDescriptorHigh, s.vtx_desc_high);
    for (uint8_t f = 0; f < cp::kVertexFormats; ++f) {
        write_cp(static_cast<uint8_t>(cp::kAttributeFormatA0 + f), s.vtx_attr_fmt_a[f]);
        write_cp(static_cast<uint8_t>(cp::kAttributeFormatB0 + f), s.vtx_attr_fmt_b[f]);
        write_cp(static_cast<uint8_t>(cp::kAttributeFormatC0 + f), s.vtx_attr_fmt_c[f]);
    }
}

// Copies a list that came from outside the program into the current target
// without its extension commands. A list that cannot be read as whole
// commands is refused: where it would be misread, a pointer could hide.
void append_foreign_list(const uint8_t* bytes, uint32_t length) {
    const GXStateBlock& s = state();
    VertexLayout layout;
    layout.descriptor_low = s.vtx_desc_low;
    layout.descriptor_high = s.vtx_desc_high;
    for (int f = 0; f < 8; ++f) {
        layout.formats_a[f] = s.vtx_attr_fmt_a[f];
        layout.formats_b[f] = s.vtx_attr_fmt_b[f];
        layout.formats_c[f] = s.vtx_attr_fmt_c[f];
    }

    // Runs of commands to keep, as (offset, length).
    std::vector<std::pair<uint32_t, uint32_t>> keep;
    uint32_t removed = 0;
    bool loads_layout = false;
    bool mask_pending = false;  // the list's last register load is a write mask
    uint32_t position = 0;
    uint32_t run_start = 0;
    while (position < length) {
        CommandInfo info;
        WalkResult result = measure_command(layout, bytes + position, length - position, &info);
        if (result != WalkResult::ok) {
            if (may_warn_about_foreign_list()) {
                kLog.warn("GXCallDisplayList: refused a display list of {} bytes that was not "
                          "recorded by this program: {} at byte {}",
                          length, walk_problem(result), position);
            }
            return;
        }
        loads_layout |= loads_vertex_layout(info, bytes + position);
        if (info.opcode == kCmdLoadBp && info.length >= 2) mask_pending = bytes[position + 1] == bp::kWriteMask;
        if ((info.opcode & 0xF8) == kCmdExtension && !(info.opcode & 0x80)) {
            if (position > run_start) keep.emplace_back(run_start, position - run_start);
            run_start = position + info.length;
            ++removed;
        }
        position += info.length;
    }
    // A list copied into a recording is replayed later on a stream whose
    // layout nobody knows now: it always takes its layout along.
    const bool recording = fifo::in_display_list();
    if (recording || g_stream_layout_may_differ) write_vertex_layout(s);
    if (!recording) g_stream_layout_may_differ = false;
    if (removed == 0) {
        write_bytes(bytes, length);
    } else {
        if (position > run_start) keep.emplace_back(run_start, position - run_start);
        if (may_warn_about_foreign_list()) {
            kLog.warn("GXCallDisplayList: removed {} extension commands from a display list of {} "
                      "bytes that was not recorded by this program",
                      removed, length);
        }
        std::vector<uint8_t> stripped;
        stripped.reserve(length);
        for (auto [offset, size] : keep) {
            stripped.insert(stripped.end(), bytes + offset, bytes + offset + size);
        }
        write_bytes(stripped.data(), static_cast<uint32_t>(stripped.size()));
    }
    if (loads_layout) write_vertex_layout(s);
    // A write mask left by the list would mask the program's next register load.
    if (mask_pending) write_bp(bp::word(bp::kWriteMask, 0xFFFFFF));
}

}  // namespace

namespace platform::gx {
void forget_stream_vertex_layout() { g_stream_layout_may_differ = true; }
}  // namespace platform::gx

void GXOpenDisplayListRecording(void* buffer, uint32_t capacity) {
    if (g_recording.active) {
        kLog.fatal("GXOpenDisplayListRecording: a display list is already being recorded");
    }
    // State set before the list must not end up in it.
    GXStateFlushIfDirty();
    g_recording.active = true;
    g_recording.saved = state();
    g_recording.buffer = static_cast<uint8_t*>(buffer);
    g_recording.capacity = capacity;
    g_recording.refused = buffer == nullptr || capacity % kDisplayListAlignBytes != 0;
    if (g_recording.refused) {
        kLog.error("GXOpenDisplayListRecording: a display list buffer must be a multiple of 32 "
                   "bytes; {} bytes given, nothing will be recorded",
                   buffer ? capacity : 0);
        fifo::begin_display_list(nullptr, 0);
    } else {
        fifo::begin_display_list(g_recording.buffer, capacity);
    }
}

uint32_t GXCloseDisplayListRecording() {
    if (!g_recording.active) {
        kLog.error("GXCloseDisplayListRecording: no display list is being recorded");
        return 0;
    }
    GXStateFlushIfDirty();
    const fifo::DisplayListEnd end = fifo::end_display_list();
    state() = g_recording.saved;
    g_recording.active = false;
    if (g_recording.refused) return 0;
    if (end.overflowed) {
        kLog.error("GXCloseDisplayListRecording: the display list needs {} bytes but its buffer "
                   "holds {}; the list is empty",
                   end.needed, g_recording.capacity);
        g_recorded_lists.erase(g_recording.buffer);
        return 0;
    }
    g_recorded_lists[g_recording.buffer] =
        RecordedList{end.length, XXH3_64bits(g_recording.buffer, end.length)};
    return end.length;
}

void platform_gx_replay_stream(const void* bytes, uint32_t length) {
    GXStateFlushIfDirty();
    if (bytes == nullptr || length == 0) return;
    write_bytes(bytes, length);
    g_stream_layout_may_differ = true;
    fifo::publish();
}

void GXCallDisplayList(const void* list, uint32_t length) {
    GXStateFlushIfDirty();
    if (list == nullptr || length == 0) return;
    if (recorded_by_us(list, length)) {
        write_bytes(list, length);
        g_stream_layout_may_differ = true;
    } else {
        append_foreign_list(static_cast<const uint8_t*>(list), length);
    }
    // A model calls a list for each of its shapes: the call counts as a draw, so
    // the processor is woken for every few of them rather than for each one.
    fifo::note_draw();
}
