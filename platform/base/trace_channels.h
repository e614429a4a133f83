#pragma once
// The developer trace channels: seventeen channels switched on by PORT_TRACE_*
// variables, read once per process, beside the log so that every layer can ask.
//
// Threads: any thread may call these (the first caller reads the environment; a
// simultaneous second reader writes the same values).
#include <cstdint>

#include "platform/base/env_switches.h"

constexpr int32_t kTraceChannels = 17;

enum TraceChannel : int32_t {
    kTraceDvd = 0, kTraceModel = 1, kTracePrim = 2, kTraceDisplay = 3, kTraceHudFlush = 4, kTraceBigPrims = 5,
    kTraceDeferHud = 6, kTraceGxSync = 7, kTraceEvt = 8, kTraceUi = 9, kTraceBattle = 10, kTraceMap = 11,
    kTraceSnd = 12, kTraceMods = 13, kTraceEffects = 14, kTraceMouse = 15, kTraceHudAnchor = 16,
};

struct TraceChannelInfo {
    const char* variable;
    const char* label;
    const char* help;
    int32_t is_number;
    int32_t max;  // bounds the Developer tab's control only
};

// The other PORT_ switches that the Developer tab lists (variable and description).
constexpr int32_t kTraceEnvSwitches = 11;
struct TraceSwitchInfo {
    const char* variable;
    const char* description;
    platform::EnvSwitch id;
};

int32_t trace_level(int32_t channel);  // 0 for a channel out of range
void trace_set_level(int32_t channel, int32_t level);
const TraceChannelInfo* trace_channel_info(int32_t channel);
int32_t trace_env_switch_count();
const TraceSwitchInfo* trace_env_switch_info(int32_t index);  // null outside 0..10
// A channel's level from its variable's text: unset, empty or "0" is 0; a number
// channel takes the decimal value, the others 1.
int32_t trace_level_from_text(const char* text, int32_t is_number);
// Forgets every level, so that the next call reads the environment again. Tests only.
void trace_channels_reset_for_tests();
