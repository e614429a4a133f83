#pragma once
// The common header at the start of every part-based effect module's work area.
// The part records that follow it are each module's own; each carries a phase
// word (EffectPartPhase). Written only by the module's own main.
#include <cstddef>
#include <cstdint>

#include "platform/gx/gx.h"

inline constexpr uint32_t kEffectWorkHeaderBytes = 780;
inline constexpr int32_t kEffectWorkRows = 6;
// `frame` counts modulo this.
inline constexpr int32_t kEffectFrameModulo = 0x1000000;
// `progress` is a 16.16 fraction; this is the whole way.
inline constexpr int32_t kEffectProgressWhole = 0x10000;

// A part's phase word: small numbers for its stages, then its fading stages,
// then ended; a part above kFadeLast is no longer updated.
enum EffectPartPhase : int32_t {
    kEffectPhaseFadeFirst = 0xFFFD,
    kEffectPhaseFadeMiddle = 0xFFFE,
    kEffectPhaseFadeLast = 0xFFFF,
    kEffectPhaseEnded = 0x10000,
};

// `end_state` once every part has ended.
inline constexpr uint32_t kEffectEndStateEnded = 0x10000;

// `root_flags`: a one-shot request to build `root_modelview`, 0 once built.
enum EffectRootFlag : int32_t {
    kEffectRootFaceCamera = 1 << 0,
    kEffectRootScale = 1 << 1,  // with kEffectRootFaceCamera
    kEffectRootRollZ = 1 << 2,  // with kEffectRootFaceCamera
};

struct EffectWorkHeader {
    int32_t frame;                               // frames since the start
    uint32_t actor_rows[kEffectWorkRows];        // battle model rows, in mask-pop order
    uint32_t target_rows[kEffectWorkRows];
    int32_t target_count;
    Vec actor_point;                             // attachment point 0 of the first actor
    Vec target_point;                            // the first target's point 0, or the targets' mean
    Vec direction;                               // target_point - actor_point
    Vec progress_offset;                         // direction * progress / 65536
    Vec actor_point0;                            // the three above as they were at frame 0
    Vec target_point0;
    Vec direction0;
    uint8_t module_values[384];                  // the module's own point lists and values
    Vec root_position;
    Vec root_scale;
    int32_t root_rotation[3];                    // x, y, z as 16-bit binary angles
    Mtx view;                                    // the current camera's, renewed every tick
    Mtx facing;                                  // faces the current camera, renewed every tick
    Mtx root_modelview;                          // built on request (root_flags)
    int32_t progress;                            // 16.16, kEffectProgressWhole the whole way
    int32_t root_flags;                          // EffectRootFlag bits
    uint32_t end_state;                          // 0 or kEffectEndStateEnded
    int32_t hit;                                 // set while a part's hit window is open
    uint8_t unused[60];
};
static_assert(sizeof(EffectWorkHeader) == kEffectWorkHeaderBytes);
static_assert(offsetof(EffectWorkHeader, actor_rows) == 4);
static_assert(offsetof(EffectWorkHeader, target_rows) == 28);
static_assert(offsetof(EffectWorkHeader, target_count) == 52);
static_assert(offsetof(EffectWorkHeader, actor_point) == 56);
static_assert(offsetof(EffectWorkHeader, target_point) == 68);
static_assert(offsetof(EffectWorkHeader, direction) == 80);
static_assert(offsetof(EffectWorkHeader, progress_offset) == 92);
static_assert(offsetof(EffectWorkHeader, actor_point0) == 104);
static_assert(offsetof(EffectWorkHeader, target_point0) == 116);
static_assert(offsetof(EffectWorkHeader, direction0) == 128);
static_assert(offsetof(EffectWorkHeader, module_values) == 140);
static_assert(offsetof(EffectWorkHeader, root_position) == 524);
static_assert(offsetof(EffectWorkHeader, root_scale) == 536);
static_assert(offsetof(EffectWorkHeader, root_rotation) == 548);
static_assert(offsetof(EffectWorkHeader, view) == 560);
static_assert(offsetof(EffectWorkHeader, facing) == 608);
static_assert(offsetof(EffectWorkHeader, root_modelview) == 656);
static_assert(offsetof(EffectWorkHeader, progress) == 704);
static_assert(offsetof(EffectWorkHeader, root_flags) == 708);
static_assert(offsetof(EffectWorkHeader, end_state) == 712);
static_assert(offsetof(EffectWorkHeader, hit) == 716);
static_assert(offsetof(EffectWorkHeader, unused) == 720);
