#pragma once
// The map's day cycle: three keys (day, evening, night) of light and fog taken
// from the stage's environments, chosen by the mission clock and blended from
// one key to the next over the key's transition hours. Main thread only.
#include <cstdint>

constexpr int32_t kDayKeys = 3;
constexpr int32_t kDayLightChannels = 3;
constexpr int32_t kDayTicksPerHour = 1800;

struct DayKeyLight {
    int32_t kind;
    float color[3];
    float pos[3];
};

struct DayKey {
    uint8_t start_hour, transition, end_hour;
    DayKeyLight light[kDayLightChannels];
    float point[3];  // the point light's three values
    int32_t fog_type;
    float fog_color[3];
    float fog_end;
};

struct DayChannel {
    uint8_t key;
    uint8_t start_hour, transition, end_hour;
    int32_t kind;  // lights: the kind word; fog: the fog type
    uint8_t color_bytes[3];
    float color[3], color_step[3];
    float pos[3], pos_step[3];      // lights
    float point[3], point_step[3];  // lights
    float start;                    // fog: always 0, the fog starts at the eye
    float end, end_step;            // fog
};

// The key a clock hour falls in: 0 day (7..16), 1 evening (17, 18), 2 night.
int32_t map_daycycle_key_at(int32_t hour);
void map_daycycle_load();
void map_daycycle_init();
void map_fog_init();
void map_daycycle_step();
void map_fog_step();

const DayKey& map_daycycle_key(int32_t k);
const DayChannel& map_daycycle_channel(int32_t c);
const DayChannel& map_fog_channel();
