/*
 * Keeps the current level of each trace channel, along with the tables that describe the channels
 * and the related environment switches. The levels are read from the environment the first time
 * one is asked for or set; after that they live in atomics that trace_set_level can change while
 * the program runs. A channel's number is its index in both the descriptions and the levels, which
 * ties the table to the TraceChannel enum. The switch descriptions are assembled once from the
 * switch table, on first request.
 */
#include "platform/base/trace_channels.h"

#include <array>
#include <atomic>
#include <cstdlib>

#include "platform/base/env_switches.h"

namespace {

// The order must match the TraceChannel enum, since the row index is the channel number: kTraceDvd
// (0) is the first row and kTraceHudAnchor (16) the last. The two numbers that end a row are
// is_number and max, so "1, 600" is a channel that takes a number, with a control that goes up to
// 600.
const TraceChannelInfo kChannels[kTraceChannels] = {
    {"PORT_TRACE_DVD", "DVD lookups and TPL conversions",
     "file names that are not on the disc, TPL texture conversions", 0, 1},
    {"PORT_TRACE_MODEL", "Model archive conversions", "each SBL model archive converted to host layout", 0, 1},
    {"PORT_TRACE_PRIM", "2D prims (very noisy)",
     "every 2D prim before it goes to Platform; for attributing a malformed command stream", 0, 1},
    {"PORT_TRACE_DISPLAY", "Display changes", "window and framebuffer sizes, widescreen on and off, sub-viewports",
     0, 1},
    {"PORT_TRACE_HUD_FLUSH", "HUD batches", "each deferred HUD batch and what flushed it (widescreen)", 0, 1},
    {"PORT_TRACE_BIGPRIMS", "Screen-sized prims", "each distinct screen-sized or very wide prim, once", 0, 1},
    {"PORT_DEFER_HUD", "Defer the HUD pass in every mode",
     "a test of the deferral: the HUD is batched even without widescreen", 0, 1},
    {"PORT_GX_SYNC", "Drain the GX stream after each phase",
     "names the phase that wrote a malformed command stream; slows the game", 0, 1},
    {"PORT_TRACE_EVT", "Event and mission scripts", "script positions and window texts whenever they change", 0, 1},
    {"PORT_TRACE_UI", "Map menu state", "one line whenever the map menu state changes", 0, 1},
    {"PORT_TRACE_BATTLE", "Battle state", "one line whenever the battle state machine or a monster's HP changes", 0,
     1},
    {"PORT_TRACE_MAP", "Map units, every N frames", "the units on the map every N game frames (0 = off)", 1, 600},
    {"PORT_TRACE_SND", "Sound driver",
     "1: voice starts, reads and transfers; 2: also a state dump every 100 AX frames", 1, 2},
    {"PORT_TRACE_MODS", "Mod file hits", "every read served from a mod: whole-file opens and record overlaps", 0, 1},
    {"PORT_TRACE_EFFECTS", "Effect modules",
     "1: module loads and unloads, effect starts and ends (kind, id, module name, C or stub, result); 2: also every "
     "tick",
     1, 2},
    {"PORT_TRACE_MOUSE", "Mouse",
     "mouse buttons and the wheel, the pad values they become each tick, and the map pointer and menu items the "
     "pointer selects",
     0, 1},
    {"PORT_TRACE_HUD_ANCHOR", "HUD anchor changes",
     "each HUD group whose anchor (left, centre, right) changed from one frame to the next, with its box and members "
     "(widescreen)",
     0, 1},
};

// The other switches the Developer tab lists beside the channels, with the switch
// table's own help, so that the tab and --help say one thing.
constexpr platform::EnvSwitch kSwitchIds[kTraceEnvSwitches] = {
    platform::EnvSwitch::Turbo,         platform::EnvSwitch::Audio,          platform::EnvSwitch::AudioWav,
    platform::EnvSwitch::AudioRateControl, platform::EnvSwitch::Gx3dNoLight, platform::EnvSwitch::Gx3dNoFog,
    platform::EnvSwitch::SkipDepthCopy, platform::EnvSwitch::Seed,           platform::EnvSwitch::TraceFrame,
    platform::EnvSwitch::WindowPos,     platform::EnvSwitch::WindowMinimized,
};

// Each level stands alone, so relaxed access is enough for it; g_levels_read provides the ordering
// for the first load.
std::atomic<int32_t> g_levels[kTraceChannels];
std::atomic<bool> g_levels_read{false};

void read_levels() {
    for (int32_t i = 0; i < kTraceChannels; ++i)
        g_levels[i].store(trace_level_from_text(std::getenv(kChannels[i].variable), kChannels[i].is_number),
                          std::memory_order_relaxed);
    // Stored last and with release, so that a thread which sees true through the acquire load in
    // ensure_levels also sees the levels stored above. Set any earlier, it would let that thread
    // read zeros.
    g_levels_read.store(true, std::memory_order_release);
}

void ensure_levels() {
    if (!g_levels_read.load(std::memory_order_acquire)) read_levels();
}

}  // namespace

int32_t trace_level_from_text(const char* text, int32_t is_number) {
    // Only the exact text "0" counts as off here. For an on/off channel "2", "00" and "off" all
    // give 1; for a number channel "2" gives 2, and "off" gives 0 because atoi finds no digits.
    if (text == nullptr || *text == '\0' || (text[0] == '0' && text[1] == '\0')) return 0;
    return is_number ? std::atoi(text) : 1;
}

int32_t trace_level(int32_t channel) {
    if (channel < 0 || channel >= kTraceChannels) return 0;
    ensure_levels();
    return g_levels[channel].load(std::memory_order_relaxed);
}

void trace_set_level(int32_t channel, int32_t level) {
    if (channel < 0 || channel >= kTraceChannels) return;
    // The environment has to be read before the store; otherwise the first later trace_level would
    // load it and overwrite the level set here.
    ensure_levels();
    // A negative level becomes 0. There is no upper limit: the table's max is not applied, so 1000
    // is stored as 1000.
    g_levels[channel].store(level < 0 ? 0 : level, std::memory_order_relaxed);
}

// The pointer leads into the constant table and stays valid for the whole run.
const TraceChannelInfo* trace_channel_info(int32_t channel) {
    return channel >= 0 && channel < kTraceChannels ? &kChannels[channel] : nullptr;
}

int32_t trace_env_switch_count() { return kTraceEnvSwitches; }

const TraceSwitchInfo* trace_env_switch_info(int32_t index) {
    // Built by the first call; the language makes other threads wait until the rows are complete.
    // Later calls return pointers into the same array.
    static const std::array<TraceSwitchInfo, kTraceEnvSwitches> rows = [] {
        std::array<TraceSwitchInfo, kTraceEnvSwitches> made{};
        for (int32_t i = 0; i < kTraceEnvSwitches; ++i) {
            const platform::EnvSwitchInfo& info = platform::env_switch_info(kSwitchIds[i]);
            // The rows keep pointers to the switch table's texts, not copies of them.
            made[i] = {info.name, info.help, info.id};
        }
        return made;
    }();
    return index >= 0 && index < kTraceEnvSwitches ? &rows[index] : nullptr;
}

// Clears only the flag. The old levels stay until the next trace_level or trace_set_level reads
// the environment over them, which also discards levels set by hand.
void trace_channels_reset_for_tests() { g_levels_read.store(false, std::memory_order_release); }
