#pragma once
// Looks that several ring-and-stream special attacks share: the gathering
// ring's pale violet set, the violet stream with red bursts whose speeds tell
// its modules apart, and the many-spark stream in one colour.
#include "port/core/src/game/fxkit/fx_gather.h"
#include "port/core/src/game/fxkit/fx_stream_burst.h"

inline constexpr FxGatherLook kFxRingLookA = {
    .first = {256, 30, 512, 24.0f, 0.8f, 1.0f, {128, 80, 112, 255}},
    .second = {256, 30, 0, 12.0f, 3.0f, 8.0f, {96, 112, 128, 16}},
    .atlas_w = 128.0f,
    .atlas_h = 64.0f,
    .cell_u = 32,
    .cell_v = 32,
    .cell_w = 32,
    .cell_h = 32,
};

// The violet stream with one start radius, and red bursts and flares.
constexpr FxStreamBurstLook fx_violet_stream_look(int32_t sweep_speed, int32_t burst_speed, int32_t spark_speed) {
    constexpr FxStrip kStrip = {128, 64, 0, 0, 32, 64};
    constexpr FxRgba kRed = {255, 64, 32, 255};
    return {.form = FxStreamForm::strips,
            .textures = {46, 46, 18, 1},
            .stream_blend = 1,
            .burst_blend = 1,
            .sweep_speed = sweep_speed,
            .stream_speed = 643,
            .radius_v = 0.5f,
            .radius_h = 0.5f,
            .end_offset = 4.0f,
            .end_spread = 2.0f,
            .size_start = 2.0f,
            .size_growth = 16.0f,
            .size_growth_spread = 4.0f,
            .stream_strip = kStrip,
            .stream_colour = {128, 64, 128, 80},
            .burst_speed = burst_speed,
            .dome_h = 32.0f,
            .dome_v = 32.0f,
            .burst_size_base = 2.0f,
            .burst_size_growth = 8.0f,
            .burst_colour = kRed,
            .spark_speed = spark_speed,
            .spark_radius_base = 1.0f,
            .spark_radius_growth = 2.5f,
            .body_size_base = 0.0f,
            .body_size_growth = 20.0f,
            .body_colour = {128, 80, 128, 96},
            .spark_strip = kStrip,
            .flare_size_base = 0.0f,
            .flare_size_growth = 20.0f,
            .flare_colour = kRed};
}

// The many-spark stream in one colour, with its blend for every sprite and the
// textures of its stream and its bursts and sparks.
constexpr FxStreamBurstLook fx_many_spark_look(const uint8_t rgb[3], int32_t blend, int32_t stream_texture,
                                               int32_t burst_texture) {
    const uint8_t r = rgb[0], g = rgb[1], b = rgb[2];
    return {.form = FxStreamForm::many_sparks,
            .textures = {stream_texture, burst_texture, 1, 0},
            .stream_blend = blend,
            .burst_blend = blend,
            .sweep_speed = 1280,
            .stream_speed = 768,
            .radius_v = 1.0f,
            .radius_h = 1.0f,
            .end_offset = 8.0f,
            .end_spread = 4.0f,
            .size_start = 2.0f,
            .size_growth = 16.0f,
            .size_growth_spread = 4.0f,
            .stream_strip = {},
            .stream_colour = {r, g, b, 32},
            .burst_speed = 640,
            .dome_h = 32.0f,
            .dome_v = 32.0f,
            .burst_size_base = 4.0f,
            .burst_size_growth = 6.0f,
            .burst_colour = {r, g, b, 8},
            .spark_speed = 640,
            .spark_radius_base = 1.0f,
            .spark_radius_growth = 2.5f,
            .body_size_base = 2.0f,
            .body_size_growth = 12.0f,
            .body_colour = {r, g, b, 16},
            .spark_strip = {},
            .flare_size_base = 0.0f,
            .flare_size_growth = 0.0f,
            .flare_colour = {}};
}
