/*
 * Blends the map's three lights and its fog through the day as the clock moves. Loading fills
 * three keys from the stage, the two init functions put the channels on the key of the current
 * hour, and the step functions then change key, reload or aim before they add the per-tick steps
 * and apply the result. Loading must come first, because the hours are looked up in the keys.
 * Lights and fog keep separate channels under the same rules, so both step functions are needed.
 */
#include "port/core/src/game/map/map_daycycle.h"

#include <bit>
#include <cstdio>

#include "game/sbl/desc.h"
#include "platform/base/trace_channels.h"
#include "port/core/include/game/sbl/fog.h"
#include "port/core/src/game/data/game_records.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/model/light_slots.h"
#include "port/core/src/game/state/game_rules.h"

namespace {

struct KeyHours {
    uint8_t start_hour, transition, end_hour;
};
// Each key ends at the hour the next one starts, so a key change and the load of the new key fall
// in the same tick. The last key runs over midnight and begins its transition at 7 - 2 = 5.
constexpr KeyHours kSchedule[kDayKeys] = {{7, 1, 17}, {17, 1, 19}, {19, 2, 7}};

constexpr int32_t kAmbientSlot = 0;
constexpr int32_t kInfiniteSlot = 1;
constexpr int32_t kPointSlot = 2;
constexpr int32_t kFirstFreeSlot = 4;
constexpr int32_t kKindBits[3] = {4, 8, 16};
constexpr int32_t kHourOfClock = 1;
constexpr int32_t kMinuteOfClock = 2;


DayKey g_keys[kDayKeys];
DayChannel g_lights[kDayLightChannels];
DayChannel g_fog;

int32_t next_key(int32_t k) { return (k + 1) % kDayKeys; }

// Summed steps can drift slightly past a key's colour, so the value is clamped: -1.2 gives 0 and
// 256.3 gives 255, where a bare cast could wrap.
uint8_t colour_byte(float v) {
    const int32_t t = int32_t(v);
    return uint8_t(t < 0 ? 0 : t > 255 ? 255 : t);
}

void take_hours(DayChannel& c, int32_t key) {
    c.key = uint8_t(key);
    c.start_hour = g_keys[key].start_hour;
    c.transition = g_keys[key].transition;
    c.end_hour = g_keys[key].end_hour;
}

void copy3(float* to, const float* from) {
    for (int32_t i = 0; i < 3; ++i) to[i] = from[i];
}

void zero3(float* v) { v[0] = v[1] = v[2] = 0.0f; }

// The tick count must not be 0; the shortest transition in the schedule is one hour, or 1800
// ticks.
void step_towards(float* step, const float* from, const float* to, float ticks) {
    for (int32_t i = 0; i < 3; ++i) step[i] = (to[i] - from[i]) / ticks;
}

// Puts the channel exactly on its key and stops the blend, which also drops any rounding error
// gathered during the transition.
void load_light(DayChannel& c, int32_t index) {
    const DayKey& key = g_keys[c.key];
    copy3(c.color, key.light[index].color);
    copy3(c.pos, key.light[index].pos);
    copy3(c.point, key.point);
    zero3(c.color_step);
    zero3(c.pos_step);
    zero3(c.point_step);
}

void load_fog(DayChannel& c) {
    copy3(c.color, g_keys[c.key].fog_color);
    c.end = g_keys[c.key].fog_end;
    zero3(c.color_step);
    c.end_step = 0.0f;
}

// Rules 1 to 3 of a tick: change key at the end hour, load the key at its start
// hour, aim at the next key when its transition begins. True when it aims.
struct MinuteRules {
    bool load, aim;
};
// The key changes before the result is worked out, so at 17:00 the evening key is taken and, as it
// starts at 17, loaded at once. The rules hold for the whole of minute 0, not for a single tick,
// so loading and aiming must give the same result when repeated.
MinuteRules minute_rules(DayChannel& c) {
    const MapState& m = map_get_state();
    const int32_t h = m.clock[kHourOfClock];
    if (m.clock[kMinuteOfClock] != 0) return {false, false};
    if (h == c.end_hour) {
        take_hours(c, next_key(c.key));
        // One line per key change: the first light channel speaks for the others.
        if (&c == &g_lights[0] && trace_level(kTraceMap) >= 1)
            std::fprintf(stderr, "[map] day cycle: key %d from %02d:00\n", c.key, h);
    }
    return {h == c.start_hour, h == c.end_hour - c.transition};
}

float ticks_of(const DayChannel& c) { return float(c.transition) * float(kDayTicksPerHour); }

void apply_lights() {
    GXColor colour[kDayLightChannels];
    SblVec pos[kDayLightChannels];
    for (int32_t c = 0; c < kDayLightChannels; ++c) {
        colour[c] = GXColor{g_lights[c].color_bytes[0], g_lights[c].color_bytes[1], g_lights[c].color_bytes[2], 255};
        pos[c] = SblVec{g_lights[c].pos[0], g_lights[c].pos[1], g_lights[c].pos[2]};
    }
    const float* values = g_lights[kPointSlot].point;
    // The third value is an integer whose bits travel in a float; a numeric conversion here would
    // change it.
    const SBL_LightPointDesc point{values[0], values[1], std::bit_cast<uint32_t>(values[2])};
    light_set_ambient(kAmbientSlot, uint16_t(g_lights[0].kind), &colour[0]);
    light_set_infinite(kInfiniteSlot, uint16_t(g_lights[1].kind), &colour[1], &pos[1]);
    light_set_point(kPointSlot, uint16_t(g_lights[2].kind), &colour[2], &pos[2], &point);
    // Slot 3 is neither set nor cleared here.
    for (int32_t slot = kFirstFreeSlot; slot < kLightSlots; ++slot) light_slot_clear(slot);
}

void apply_fog() {
    const GXColor colour{g_fog.color_bytes[0], g_fog.color_bytes[1], g_fog.color_bytes[2], 255};
    fog_set(uint32_t(g_fog.kind), &colour, g_fog.start, g_fog.end);
}

int32_t key_now() { return map_daycycle_key_at(map_get_state().clock[kHourOfClock]); }

}  // namespace

// End hours are exclusive: 17 gives 1 and 19 gives 2. Night is whatever remains, since 19 to 7
// wraps past midnight and would fail a plain range test.
int32_t map_daycycle_key_at(int32_t hour) {
    if (hour >= g_keys[0].start_hour && hour < g_keys[0].end_hour) return 0;
    if (hour >= g_keys[1].start_hour && hour < g_keys[1].end_hour) return 1;
    return 2;
}

const DayKey& map_daycycle_key(int32_t k) { return g_keys[k]; }
const DayChannel& map_daycycle_channel(int32_t c) { return g_lights[c]; }
const DayChannel& map_fog_channel() { return g_fog; }

void map_daycycle_load() {
    const SceneEnv* envs = nullptr;
    if (const StageDef* stage = stage_def_get(map_get_state().stage)) envs = stage->env;
    for (int32_t k = 0; k < kDayKeys; ++k) {
        DayKey& key = g_keys[k];
        key = DayKey{};
        key.start_hour = kSchedule[k].start_hour;
        key.transition = kSchedule[k].transition;
        key.end_hour = kSchedule[k].end_hour;
        // Without a stage or its environments the key keeps its hours, with light and fog left at
        // zero.
        if (envs == nullptr) continue;
        const SceneEnv& env = envs[k];
        for (int32_t c = 0; c < kDayLightChannels; ++c) {
            const SceneLight& light = env.light[c];
            DayKeyLight& out = key.light[c];
            // Source bits 0, 1 and 2 add 4, 8 and 16, so flags of 5 give 20. The sum relies on the
            // key having been cleared above.
            for (int32_t bit = 0; bit < 3; ++bit)
                if (light.flags & (1u << bit)) out.kind += kKindBits[bit];
            for (int32_t i = 0; i < 3; ++i) {
                out.color[i] = float(light.color[i]);
                out.pos[i] = light.pos[i];
            }
        }
        for (int32_t i = 0; i < 3; ++i) key.point[i] = std::bit_cast<float>(env.light[kPointSlot].desc[i]);
        key.fog_type = env.fog_type;
        for (int32_t i = 0; i < 3; ++i) key.fog_color[i] = float(env.fog_color[i]);
        key.fog_end = env.fog_end;
    }
}

// Starts on the plain key with no steps: at 16:30 the channels hold the day key until the evening
// key loads at 17:00.
void map_daycycle_init() {
    const int32_t key = key_now();
    for (int32_t c = 0; c < kDayLightChannels; ++c) {
        DayChannel& ch = g_lights[c];
        ch = DayChannel{};
        take_hours(ch, key);
        ch.kind = g_keys[key].light[c].kind;
        load_light(ch, c);
    }
    apply_lights();
}

void map_fog_init() {
    const int32_t key = key_now();
    g_fog = DayChannel{};
    take_hours(g_fog, key);
    g_fog.kind = g_keys[key].fog_type;
    load_fog(g_fog);
    apply_fog();
}

void map_daycycle_step() {
    for (int32_t c = 0; c < kDayLightChannels; ++c) {
        DayChannel& ch = g_lights[c];
        const MinuteRules rules = minute_rules(ch);
        // Loading clears the steps, so it has to run before aiming sets them.
        if (rules.load) load_light(ch, c);
        if (rules.aim) {
            const DayKey& from = g_keys[ch.key];
            const DayKey& to = g_keys[next_key(ch.key)];
            const float ticks = ticks_of(ch);
            // Measured from key to key, not from the current value, so repeating it through minute
            // 0 gives the same step: 200 to 20 over 1800 ticks is -0.1 each time.
            step_towards(ch.color_step, from.light[c].color, to.light[c].color, ticks);
            step_towards(ch.pos_step, from.light[c].pos, to.light[c].pos, ticks);
            step_towards(ch.point_step, from.point, to.point, ticks);
        }
        for (int32_t i = 0; i < 3; ++i) {
            ch.color[i] += ch.color_step[i];
            ch.pos[i] += ch.pos_step[i];
            ch.point[i] += ch.point_step[i];
            ch.color_bytes[i] = colour_byte(ch.color[i]);
        }
    }
    apply_lights();
}

// Uses the lights' rules, but blends only the colour and the end distance.
void map_fog_step() {
    const MinuteRules rules = minute_rules(g_fog);
    if (rules.load) load_fog(g_fog);
    if (rules.aim) {
        const DayKey& from = g_keys[g_fog.key];
        const DayKey& to = g_keys[next_key(g_fog.key)];
        const float ticks = ticks_of(g_fog);
        step_towards(g_fog.color_step, from.fog_color, to.fog_color, ticks);
        g_fog.end_step = (to.fog_end - from.fog_end) / ticks;
    }
    for (int32_t i = 0; i < 3; ++i) {
        g_fog.color[i] += g_fog.color_step[i];
        g_fog.color_bytes[i] = colour_byte(g_fog.color[i]);
    }
    g_fog.end += g_fog.end_step;
    apply_fog();
}
