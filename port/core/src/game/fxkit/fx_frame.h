#pragma once
// The frame that every part-based effect module keeps around its parts: the
// start and the tick of the work header, the phase floors of a module's
// schedule, the transform block, the taking of textures, the lighting part's
// point light and the epilogs. Main thread only.
//
// Where the modules' descriptions differ, this frame decides once for all:
// - Tick numbering: `frame` is 0 during the first tick and is raised at the
//   end of every tick; a schedule's frame numbers are the values a tick sees
//   before that raise, and the frame-0 copies are taken in the first tick.
// - Light at life 0: a lighting part sets its light and uses its slot in every
//   tick in which it runs, also while its ramp (and so its colour) is 0.
// - Work-area clearing: the runner does not clear the work area, so a start
//   clears the header and every part record it starts before filling them; an
//   attachment point that never resolves then reads as the origin, and a module
//   runs alike on any leftover bytes.
// - Missing textures: a zero handle is kept in the part record; the modules
//   whose start must fail say so through the answer of the taking. A quad whose
//   texture resolves to none is queued all the same, without a texture; the prim
//   layer skips it when it draws, reporting the first few.
// - Beam quads: one copy for every module; the screen angle is taken in double
//   precision, and an end on the camera plane projects to the screen's centre
//   rather than to infinity.
// - Frame caps: each module names its rule (past, from or exactly on its cap,
//   or none) and its hit answer (3, or 1 for the modules that answer 1).
#include <cstdint>

#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_work_header.h"

// A module's main answers.
inline constexpr int32_t kFxGoOn = 0;
inline constexpr int32_t kFxHitFrame = 1;
inline constexpr int32_t kFxHit = 3;
inline constexpr int32_t kFxFinished = 5;

inline constexpr int32_t kFxLightSlot = 3;
inline constexpr int32_t kFxSecondLightSlot = 4;
inline constexpr int32_t kFxTargetJoint = 1;  // the target's point 0 is bound to it in every module

// How the frame cap ends a module: past it, from it on, exactly on it, or never.
enum class FxCap { above, at_least, exactly, none };

struct FxEnding {
    int32_t cap;
    FxCap rule;
    int32_t hit_answer;  // kFxHit, or kFxHitFrame for the modules that answer 1
};

// Clears the header, then sets its start values: end_state, hit, frame and
// progress 0, the root unscaled and unrotated.
void fx_frame_start(EffectWorkHeader* header);
// Binds owner points 0 to count - 1 to the joints, then the target's point 0 to
// kFxTargetJoint, tracing each.
void fx_frame_bind(const int32_t* owner_joints, int32_t count);
// The tick's first steps: hit cleared, the camera's matrices, the two points
// (the actor's raised by `actor_raise_y`), the aim, its frame-0 copies and the
// progress offset.
void fx_frame_tick_begin(EffectWorkHeader* header, float actor_raise_y = 0.0f);
// The same in three steps, for modules that place the actor their own way:
// hit cleared and the camera's matrices; the target's point; the aim with its
// frame-0 copies and the progress offset.
void fx_frame_tick_camera(EffectWorkHeader* header);
void fx_frame_target_point(EffectWorkHeader* header);
void fx_frame_aim(EffectWorkHeader* header);
// Reads an owner point into `out` (kept when not found), tracing a miss; 1 when found.
int fx_frame_owner_point(int32_t point, Vec* out);
// Moves the actor's point to the mean of owner points 0 to 2; a point not found counts
// as the actor's point as it was.
void fx_frame_actor_at_owner_mean(EffectWorkHeader* header);
// The tick's last steps: frame raised, then the answer.
int32_t fx_frame_tick_end(EffectWorkHeader* header, const FxEnding& ending);
// The answer alone, for a tick that leaves the frame where it is.
int32_t fx_frame_answer(const EffectWorkHeader* header, const FxEnding& ending);

// A schedule entry: a phase below the floor is raised to it; 1 when it was.
int fx_phase_floor(int32_t* phase, int32_t floor);

// The transform block: root_modelview from the root fields and root_flags,
// which it then clears.
void fx_transform(EffectWorkHeader* header);

// The handles of battle effect textures `indices`, in order, into `handles`;
// 1 when every one was had.
int fx_textures_take(uint32_t* handles, const int32_t* indices, int32_t count);
// The texture of a handle; null for none.
const void* fx_texture(uint32_t handle);

// The lighting part's point light: `rgb` scaled by ramp / 0x4000, alpha 0xFF.
void fx_light_point(int32_t slot, uint16_t flags, const uint8_t rgb[3], int32_t ramp, const Vec& position,
                    const SBL_LightPointDesc& description);
// The epilog's release of light slots.
void fx_release_lights(int32_t count);
