/*
 * Interprets the byte-coded event scripts and keeps their whole state in one global EventPlayer,
 * which evt_player hands to the event scene by reference. evt_start rebuilds that state and runs
 * the first commands at once; later calls of evt_run go on from pc until a handler asks to wait.
 * pc doubles as the running flag: the status queries and evt_talk answer 0 while it is kEvtNoPc. A
 * handler reports a status and a next offset, and evt_run checks both before it stores pc.
 */
#include "port/core/src/game/event/event_player.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/base/trace_channels.h"
#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/event/event_commands.h"
#include "port/core/src/game/host/os_layer.h"
#include "port/core/src/gamedata/events.h"

namespace {

constexpr uint32_t kEventLoadTop = 0xD38000;
constexpr int16_t kWindowHome[3][2] = {{16, 368}, {16, 192}, {16, 16}};
constexpr int32_t kBusyScrollTop = -34;

// Offset 0 is a valid pc, so plain zero initialisation would make the player look running before
// the first evt_start.
EventPlayer g_player = [] {
    EventPlayer p{};
    p.pc = kEvtNoPc;
    return p;
}();
EvtSceneryPlacer g_scenery_placer = nullptr;

bool window_active(const EventWindow& w) {
    return w.text != kEvtNoText || w.text_prev != kEvtNoText || w.face != kEvtNone || w.face_prev != kEvtNone;
}

// A scrolling window is judged by height alone, because evt_update skips its fades. At 2 units per
// update, a window that starts at y 16 is still busy at -34 after 25 steps and free at -36.
bool window_busy(const EventWindow& w) {
    if (!window_active(w)) return false;
    if (w.flags & kEvtWindowScrolling) return w.y >= kBusyScrollTop;
    return w.alpha != w.alpha_target || w.text_alpha != w.text_alpha_target || w.face_fade != 0 || w.text_fade != 0;
}

// Whether the command at pc lies whole inside the command area; traces why not.
bool command_fits(uint32_t pc) {
    // The opcode is read before any bound is tested, so pc must already lie inside the area;
    // evt_run checks this for the offsets it stores.
    const uint8_t opcode = evt_commands()[pc];
    if (opcode >= kEvtOpcodes) {
        evt_trace("script %u: opcode %u at 0x%04X is no event command; the script stops", g_player.script, opcode, pc);
        return false;
    }
    // The last operand byte may be the last byte of the area: with 3 operand bytes, the latest
    // start is kEventsMaxCommands - 4.
    if (pc + 1 + kEvtCommandTable[opcode].operand_bytes > kEventsMaxCommands) {
        evt_trace("script %u: \"%s\" at 0x%04X runs past the command area; the script stops", g_player.script,
                  kEvtCommandTable[opcode].name, pc);
        return false;
    }
    return true;
}

}  // namespace

EventPlayer& evt_player() { return g_player; }

const uint8_t* evt_commands() { return events_installed_commands(); }

void evt_trace(const char* format, ...) {
    if (trace_level(kTraceEvt) == 0) return;
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::printf("[evt] %s\n", text);
}

void evt_set_scenery_placer(EvtSceneryPlacer placer) { g_scenery_placer = placer; }
EvtSceneryPlacer evt_scenery_placer() { return g_scenery_placer; }

void evt_window_reset(int32_t window) {
    EventWindow& w = g_player.windows[window];
    w = EventWindow{};
    if (window < 3) w.x = kWindowHome[window][0], w.y = kWindowHome[window][1];
    w.text = w.text_prev = kEvtNoText;
    w.face = w.face_prev = kEvtNone;
    w.color[0] = w.color[1] = w.color[2] = kEvtOpaque;
    w.flags = kEvtWindowDefaultFlags;
}

int evt_start(int32_t n) {
    const int32_t count = events_installed_count();
    // With no block installed there is no script, not even entry 0.
    if (n >= count || count <= 0) return 0;
    g_player = EventPlayer{};
    g_player.script = static_cast<uint8_t>(n);
    g_player.pc = events_installed_offsets()[n < 0 ? 0 : n + 1];
    // Zero is a real message, portrait and model row, so the cleared state must be marked empty
    // before evt_run lets the first command see it.
    for (int32_t i = 0; i < kEvtWindows; ++i) evt_window_reset(i);
    for (EventPicture& p : g_player.pictures) p = EventPicture{kEvtNone, kEvtNone, kEvtNone, 0, 0};
    for (EventEffect& e : g_player.effects) e = EventEffect{kEvtEffectEmpty, kEvtNone, kEvtNone, kEvtNone};
    std::memset(g_player.model_rows, kEvtNone, sizeof g_player.model_rows);
    uint8_t* arena = game_arena_base();
    g_player.load_top = arena != nullptr ? arena + kEventLoadTop : nullptr;
    g_player.talk_window = kEvtNone;
    window_set_palette(1, -1, -1, -1, -1);
    window_set_palette(2, -1, -1, -1, -1);
    return evt_run();
}

int32_t evt_find_by_id(uint32_t id) {
    const int32_t count = events_installed_count();
    const uint32_t* ids = events_installed_ids();
    for (int32_t i = 0; i < count; ++i)
        if (ids[i] == id) return i;
    return -1;
}

int evt_start_by_id(uint32_t id) {
    const int32_t n = evt_find_by_id(id);
    return n >= 0 ? evt_start(n) : 0;
}

int evt_run() {
    while (g_player.pc != kEvtNoPc) {
        const uint32_t pc = static_cast<uint32_t>(g_player.pc);
        if (!command_fits(pc)) break;
        const EvtCommand& command = kEvtCommandTable[evt_commands()[pc]];
        // Preset so that a handler which writes no status stops the script.
        int32_t status = kEvtStop;
        const uint32_t next = command.handler(pc + 1, &status);
        // pc still points at this command, so the next evt_run executes it again.
        if (status == kEvtRepeat) return 1;
        if (status == kEvtEnd) return 0;
        if (status != kEvtNext && status != kEvtWait) break;
        if (next >= kEventsMaxCommands) {
            evt_trace("script %u: \"%s\" at 0x%04X goes on at 0x%04X, outside the command area; the script stops",
                      g_player.script, command.name, pc, next);
            break;
        }
        // Stored before the wait returns, so the next frame resumes behind the waiting command.
        g_player.pc = static_cast<int32_t>(next);
        if (status == kEvtWait) return 1;
    }
    g_player.pc = kEvtNoPc;
    return 0;
}

// Only pc changes; windows, pictures and curtains keep their values until the next evt_start.
int evt_stop() {
    const int was = evt_is_running();
    g_player.pc = kEvtNoPc;
    return was;
}

int evt_is_running() { return g_player.pc != kEvtNoPc ? 1 : 0; }

int evt_shadow_on() { return evt_is_running() && g_player.shadow != 0 ? 1 : 0; }

int evt_talk_pending() { return evt_is_running() && g_player.talk_window < 3 ? 1 : 0; }

int evt_windows_busy(int32_t n) {
    if (!evt_is_running()) return 0;
    if (n >= 0 && n < kEvtWindows) return window_busy(g_player.windows[n]) ? 1 : 0;
    for (const EventWindow& w : g_player.windows)
        if (window_busy(w)) return 1;
    return 0;
}

int evt_talk(uint32_t window, int16_t text, int32_t kind, uint32_t face, int32_t wide) {
    if (!evt_is_running()) return 0;
    if (window > 2) {
        // kEvtWindows is above 15 and so addresses all windows, which lose text and portrait.
        evt_window_talk(kEvtWindows, kEvtNoText, kEvtNone, false);
        return 1;
    }
    evt_window_talk(static_cast<int32_t>(window), text, static_cast<uint8_t>(face), false);
    // Replaces whatever flags the window had, so a scroll in progress ends here. Kind 5 without
    // the wide frame gives 40 + 4 = 0x2C, the default flags.
    g_player.windows[window].flags =
        static_cast<uint8_t>((kind << kEvtWindowKindShift) + kEvtWindowWrapped + (wide != 0 ? kEvtWindowWide : 0));
    g_player.talk_window = static_cast<uint8_t>(window);
    return 1;
}
