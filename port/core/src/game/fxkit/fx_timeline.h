#pragma once
// The frame of the timeline effect modules: a frame counter drives each
// module's events, pools of small records do the drawing. This file holds the
// work record's head, its point light, the main routine's command test, the
// start, the frame step, attachment points, random numbers and the light's
// epilog. Main thread only; a module keeps all of its state in its work record.
//
// Decisions taken once for every timeline module:
// - A position that no monster gives (an empty mask, a joint the model lacks)
//   is the zero vector at the start, and the caller's previous value later: the
//   owner standing nowhere faces -1.
// - A texture handle that resolves to nothing leaves the prim untextured and it
//   is queued all the same.
#include <cstdint>

#include "platform/gx/gx.h"
#include "port/core/src/game/fxkit/fx_quads.h"
#include "port/core/src/game/state/battle_state.h"

inline constexpr int32_t kFxTimelineLightSlot = 3;
// A timeline module's answers: running, a hit (3 in the one module that
// answers so), finished.
inline constexpr int32_t kFxTimelineGoOn = 0;
inline constexpr int32_t kFxTimelineHit = 1;
inline constexpr int32_t kFxTimelineHitThree = 3;
inline constexpr int32_t kFxTimelineFinished = 5;
inline constexpr uint32_t kFxRandomBytes = 256;

// The head of every timeline work record; the module's texture handles follow it.
struct FxTimelineHead {
    int32_t frame;
    MonsterMask owner;
    MonsterMask target;
    float facing;  // +1 when the owner stands at z below 0, else -1
};
static_assert(sizeof(FxTimelineHead) == 16);

inline constexpr uint8_t kFxLightBlink = 0x01;
inline constexpr uint8_t kFxLightFollow = 0x02;

// The point light in light slot 3, directly before the random bytes.
struct FxPointLight {
    uint8_t life;   // ticks left; 0 idle
    uint8_t delay;  // ticks before the life counts
    uint8_t life0;
    uint8_t flags;
    FxRgba colour;
    Vec position;
    float ref_br;
    float ref_dist;
    int32_t point;
    MonsterMask mask;
};
static_assert(sizeof(FxPointLight) == 36);

struct FxPointBind {
    int32_t point;
    int32_t joint;
};

// What the start does for one module beyond the common steps.
struct FxTimelineDesc {
    uint32_t work_size;
    const int32_t* textures;
    int32_t texture_count;
    const FxPointBind* points;
    int32_t point_count;
    // The head keeps the battle's arena number before the texture words, read
    // after the bindings.
    bool arena_in_head = false;
};

// What main does with a command: -2 and -3 finish at once, other negatives tick.
enum class FxTimelineCmd { finish, tick, start };
FxTimelineCmd fx_timeline_command(int32_t cmd);

// The main of a timeline module over its work record: a finish request ends
// it, a tick answers what `tick` answers, a start runs `start` and goes on.
template <class Work, class Start, class Tick>
int32_t fx_timeline_main(void* work, int32_t command, Start start, Tick tick) {
    auto* w = static_cast<Work*>(work);
    switch (fx_timeline_command(command)) {
        case FxTimelineCmd::finish:
            return kFxTimelineFinished;
        case FxTimelineCmd::tick:
            return tick(w);
        case FxTimelineCmd::start:
            start(w);
            return kFxTimelineGoOn;
    }
    return kFxTimelineFinished;
}

// The start's common steps: the record cleared, the masks, the facing, the
// random bytes, the texture handles (right after the head) and the bindings.
void fx_timeline_start(void* work, const FxTimelineDesc& desc);
uint32_t* fx_timeline_textures(void* work);
// The arena word of a head that keeps one.
uint32_t* fx_timeline_arena(void* work);
uint8_t* fx_timeline_random(void* work, uint32_t work_size);
FxPointLight* fx_timeline_light(void* work, uint32_t work_size);

// The frame a tick handles; the counter is raised at once.
int32_t fx_timeline_frame(FxTimelineHead* head);

// The world position of attachment point `point` of the mask's first monster,
// `out` kept when none comes back; a miss is traced.
void fx_point_query(MonsterMask mask, int32_t point, Vec* out);
// The battle's own positions of a mask; `out` kept when none, or none finite, comes back.
void fx_mask_center(MonsterMask mask, Vec* out);
void fx_mask_position(MonsterMask mask, Vec* out);
// The battle arena, for the ground bursts.
int32_t fx_arena();

// The game's `rand` (0..32767): the one sequence the timeline modules share with
// the rest of the game, apart from the battle rules' generator.
uint32_t fx_rand();
// A random byte and a ranged integer 0..n-1 from that sequence.
uint8_t fx_rnd_byte();
int32_t fx_rnd(int32_t n);
// A random offset of -range/2 .. range/2 hundredths, plus `bias`.
float fx_rnd_spread(int32_t range, float bias);
// Degrees to radians in single precision, and the sine and cosine taken in
// double precision and rounded, as the effects work their angles.
inline float fx_radians(float degrees) { return degrees * 3.1415927f / 180.0f; }
float fx_dsin(float radians);
float fx_dcos(float radians);
// The angle of a half turn eased over a life, at `age` of `life` ticks, in one
// of the two single-precision orders the effects use: pi x age / life, or
// age x (180 / life) x pi / 180 with 180 / life formed first. They differ in
// the last bit on some ages, and the drawn bytes with them. No life gives 0.
enum class FxEaseAngle { pi_age_over_life, degrees_of_life };
float fx_ease_angle(int32_t age, int32_t life, FxEaseAngle form);

// The first free record of a pool (life, its first byte, 0), or null when
// every one is busy and the spawn is skipped.
template <typename Record>
Record* fx_pool_take(Record* pool, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (pool[i].life == 0) return &pool[i];
    return nullptr;
}

// Arms the light: the whole record written, `life` also as its initial life.
void fx_point_light_arm(FxPointLight* light, uint8_t life, uint8_t delay, uint8_t flags, FxRgba colour,
                        float ref_dist, const Vec& position);
// How a light's life ends: it goes out at a remaining life of 1 and rests at
// once, or it goes out at 1 and is set once more, black, at 0 (later modules).
enum class FxLightEnd { rest_at_one, black_at_zero };
// One tick of the light.
void fx_point_light_update(FxPointLight* light, FxLightEnd end = FxLightEnd::rest_at_one);
// The epilog of the modules that release the light.
void fx_timeline_light_epilog();
// The same, then the model camera handed back, for the modules that take it.
void fx_timeline_light_camera_epilog();
