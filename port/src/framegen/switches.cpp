/*
 * Reads the frame generation switches from the environment into one struct and keeps a copy of two
 * graphics settings, renewed when the settings generation changes. The switches are read on first
 * use, and a later call of framegen_read_switches replaces the whole set at once. Other functions
 * parse a plan for a save, tell on which tick it is due, and turn a rate index into frames per
 * second.
 */
#include "port/src/framegen/switches.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/base/env_switches.h"
#include "port/src/settings/settings.h"

using platform::EnvSwitch;

namespace {

// The setting stores an index into this table, so reordering it changes what a stored choice
// means.
constexpr int32_t kRates[] = {30, 60, 90, 120, 144, 165, 240};

FramegenSwitches g_switches;
bool g_read = false;
FramegenSettings g_settings{.fps_index = 0, .interpolation = true};
// No 32-bit generation equals -1 in this wider type, so the first call always reads the settings.
int64_t g_settings_generation = -1;

const char* value(EnvSwitch which) { return platform::env_switch(which); }

// Only the first character counts: "1" and "yes" are on, while "0", "01" and an empty value are
// off.
bool on_off(const char* text) { return text != nullptr && text[0] != '\0' && text[0] != '0'; }

double number_or(EnvSwitch which, double fallback) {
    double number = 0;
    return platform::env_switch_number(which, number) ? number : fallback;
}

// A count or tick number: the table holds each within what an int holds.
int32_t int_or(EnvSwitch which, int32_t fallback) { return static_cast<int32_t>(number_or(which, fallback)); }

// On unless set to 0: an empty value is no value.
bool flag_default_on(EnvSwitch which) {
    const char* text = platform::env_switch_nonempty(which);
    // Only the exact text "0" turns it off; "00" or "off" leaves it on.
    return text == nullptr || std::strcmp(text, "0") != 0;
}

}  // namespace

// "s12+30" means 30 ticks after scene 12 is first seen, and "600" means tick 600. Missing text,
// zero or a negative number leaves the plan as it was constructed.
FlightSaveAt framegen_parse_save_at(const char* text) {
    FlightSaveAt plan;
    if (text == nullptr || text[0] == '\0') return plan;
    if (text[0] == 's' || text[0] == 'S') {
        plan.scene = std::atoi(text + 1);
        const char* plus = std::strchr(text, '+');
        // A negative delay becomes 0, which is the tick the scene is first seen.
        plan.after = plus != nullptr ? std::max(0, std::atoi(plus + 1)) : 0;
    } else if (const int32_t n = std::atoi(text); n > 0) {
        plan.frame = n;
    }
    return plan;
}

// Answers true once at most for a plan, and changes the plan to remember that. It has to be asked
// on every tick, because the due tick is matched exactly and a skipped one does not come back.
bool framegen_save_at_due(FlightSaveAt& plan, int32_t tick, int32_t scene) {
    if (plan.scene >= 0 && plan.scene_first < 0 && scene == plan.scene) {
        // Noting the first tick keeps the due tick from moving while the scene lasts: scene 12
        // first seen at tick 1000 with a delay of 30 is due at 1030.
        plan.scene_first = tick;
        plan.frame = tick + plan.after;
    }
    if (plan.frame < 0 || tick != plan.frame) return false;
    plan.frame = -1;
    return true;
}

void framegen_read_switches() {
    FramegenSwitches s{};
    s.force = on_off(value(EnvSwitch::FramegenForce));
    s.turbo = platform::env_switch_on(EnvSwitch::Turbo);
    s.presents_per_tick = int_or(EnvSwitch::FramegenK, 0);
    s.alpha = number_or(EnvSwitch::FramegenAlpha, -1);
    s.trace = int_or(EnvSwitch::FramegenTrace, 0);
    s.stats_from = int_or(EnvSwitch::FramegenStatsFrom, 0);
    s.drop_tick = int_or(EnvSwitch::FramegenDrop, 0);
    s.stall_tick = -1;
    // Needs both the tick and the milliseconds; with one number alone there is no stall.
    if (double stall[2]; platform::env_switch_numbers(EnvSwitch::FramegenStall, stall, 2) == 2) {
        s.stall_tick = static_cast<int32_t>(stall[0]);
        s.stall_ms = static_cast<int32_t>(stall[1]);
    }
    if (const char* dir = value(EnvSwitch::FramegenShotDir)) {
        std::strncpy(s.shot_dir, dir, kShotDirMax);
        s.shot_from = int_or(EnvSwitch::FramegenShotFrom, 0);
        s.shot_to = int_or(EnvSwitch::FramegenShotTo, s.shot_from);
        double ticks[kShotFramesMax];
        if (const int count = platform::env_switch_numbers(EnvSwitch::FramegenShotFrames, ticks, kShotFramesMax);
            count >= 0) {
            // A list of ticks replaces the range. From 1 to 0 is a range no tick falls in, so only
            // the listed ticks are selected.
            s.shot_from = 1;
            s.shot_to = 0;
            for (int i = 0; i < count; ++i) s.shot_frames[i] = static_cast<int32_t>(ticks[i]);
            s.shot_frame_count = count;
        }
    }
    s.jump_trans = number_or(EnvSwitch::FramegenJumpTrans, 0.35);
    s.jump_rot_deg = number_or(EnvSwitch::FramegenJumpRot, 100);
    s.jump_scale = number_or(EnvSwitch::FramegenJumpScale, 4);
    s.camera = flag_default_on(EnvSwitch::FramegenCam);
    s.camera_rot_deg = number_or(EnvSwitch::FramegenCamRot, 30);
    s.camera_trans = number_or(EnvSwitch::FramegenCamTrans, 0.6);
    s.instances = flag_default_on(EnvSwitch::FramegenInst);
    s.inst_relative = 0.5;
    s.inst_absolute = 0.002;
    double margins[2];
    const int margin_count = platform::env_switch_numbers(EnvSwitch::FramegenInstAmb, margins, 2);
    // One number changes the relative margin alone; the absolute one needs a second.
    if (margin_count >= 1) s.inst_relative = margins[0];
    if (margin_count == 2) s.inst_absolute = margins[1];
    s.shadow = flag_default_on(EnvSwitch::FramegenShadow);
    // With -1 the stream walk kills nothing, since it compares vertex sizes only when the switch
    // is 0 or more.
    s.kill_vertex_size = value(EnvSwitch::FramegenKillVs) != nullptr
                             ? int_or(EnvSwitch::FramegenKillVs, -1)
                             : -1;
    g_switches = s;
    g_read = true;
}

const FramegenSwitches& framegen_switches() {
    if (!g_read) framegen_read_switches();
    return g_switches;
}

// Both ends of the range count, and a listed tick is selected even outside it.
bool framegen_tick_selected(int32_t tick) {
    const FramegenSwitches& s = framegen_switches();
    if (tick >= s.shot_from && tick <= s.shot_to) return true;
    for (int i = 0; i < s.shot_frame_count; ++i)
        if (s.shot_frames[i] == tick) return true;
    return false;
}

const FramegenSettings& framegen_settings() {
    uint32_t generation = settings_generation();
    if (g_settings_generation != static_cast<int64_t>(generation)) {
        g_settings_generation = generation;
        // While the settings are not registered the present values stay, at first index 0 with
        // interpolation on. The generation is already noted, so the next look comes when it
        // changes.
        if (settings_find_descriptor("graphics.fps") != nullptr) {
            g_settings.fps_index = settings_get_int("graphics.fps");
            g_settings.interpolation = settings_get_int("graphics.interpolation") != 0;
        }
    }
    return g_settings;
}

// Index 4 gives 144; an index outside the table gives 0 rather than a rate.
int32_t framegen_fps_of_index(int32_t index) {
    return index >= 0 && index < static_cast<int32_t>(std::size(kRates)) ? kRates[index] : 0;
}

bool framegen_fps_is_display(int32_t index) { return index == kFpsDisplayIndex; }
