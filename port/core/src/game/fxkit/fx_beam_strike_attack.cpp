/*
 * Plays the whole attack from one work area: a command of 0 or more sets up the header, the beam,
 * the burst and the sparkles, and a negative one runs a tick. A tick reads the points of the actor
 * and the targets, moves the beam, hands the beam's head to the burst, and draws and advances the
 * sparkles. The frame schedule comes after these updates, so they first act on a phase it raises
 * in the next tick. The beam's ended phase marks the attack as ended.
 */
#include "port/core/src/game/fxkit/fx_beam_strike_attack.h"

#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_actor_rows.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_sprite_sets.h"

namespace {

// The actor's point 0 and the five points its sparkles spring from.
constexpr int32_t kActorJoints[6] = {35, 95, 96, 97, 98, 99};
constexpr int32_t kSparkleTextures[2] = {40, 18};
constexpr int32_t kSparkleSources = kFxBeamStrikeSparkleSources;
constexpr int32_t kSparkles = kFxBeamStrikeSparkles;
// Both a sparkle's whole life and a quarter turn for fx_sin16, so the sine of the progress climbs
// from 0 at birth to 1 at the end.
constexpr int32_t kFull = 0x4000;
constexpr uint32_t kDepthCompareAlways = static_cast<uint32_t>(kFxCompareAlways) << 12;
// The cap of 280 lies past the last entry of the schedule, 270.
constexpr FxEnding kEnding = {280, FxCap::above, kFxHit};

// The frame schedule: each entry holds from its frame on.
constexpr int32_t kBurstStopsFrom = 30, kRaysFrom = 40, kExtendFrom = 140, kImpactFrom = 148, kWalkFrom = 160;
constexpr int32_t kWindDownFrom = 230, kRetractFrom = 240, kBeamFadeFrom = 250, kBurstFadeFrom = 260;
constexpr int32_t kHitEndsFrom = 270;

using Sparkles = FxBeamStrikeSparkles;
using Layout = FxBeamStrikeWork;

int sparkles_init(EffectWorkHeader* h, Sparkles* s) {
    uint32_t tex[2];
    fx_textures_take(tex, kSparkleTextures, 2);
    s->tex = tex[0], s->tex_spare = tex[1];
    h->root_scale = {1.0f, 1.0f, 1.0f};
    s->phase = 0, s->count = 0;
    // Each sparkle starts 64 behind the one before it and a step is 1024, so 1024 / 64 = 16 of
    // them start per update. The 256 offsets span 16384, one whole life, which keeps the births
    // even once the lives repeat.
    for (int32_t n = 0; n < kSparkles; ++n) s->progress[n] = -64 * n;
    s->speed = 1024, s->spin = 16;
    s->radius = 12.0f, s->size_base = 10.0f, s->size_swing = 8.0f, s->size_grow = 32.0f;
    s->colour[0] = 0x20, s->colour[1] = 0x40, s->colour[2] = 0xB0, s->colour[3] = 0x30;
    // Only the first texture is drawn; the spare is taken and never checked.
    return tex[0] != 0;
}

void sparkles_draw(const EffectWorkHeader& h, Sparkles* s) {
    // A texture gone since the start leaves the sparkles queued without one.
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(s->tex), 1);
    q.head.tag &= ~kDepthCompareAlways;  // drawn with the depth test, unlike the beam's pieces
    for (int64_t n = 0; n < kSparkles; ++n) {
        int32_t d = s->progress[n];
        if (d > kFull) {
            d = kFull;
        } else if (d <= 0) {
            // Until its first life starts a sparkle follows its source; sparkles_update sets the
            // origin for later lives. Of the 256 sparkles, source 0 feeds 52 and each of the other
            // four 51.
            s->origin[n] = s->source[n % kSparkleSources];
            d = 0;
        }
        // Tests the raw progress, since the clamped d is 0 for a sparkle still waiting as well as
        // for one just starting.
        if (!fx_sprite_alive(s->progress[n])) continue;
        // The angles depend on the index alone, so a sparkle flies off in the same direction in
        // every life and nothing has to be stored for it.
        const int64_t lon = 9046 + 21336 * n, lat = 39011 + 9048 * n, wob = 21539 + 22611 * n;
        const float sn = fx_sin16(d);
        // With the start values the half size grows from 10 at birth to between 34 and 50 at the
        // end of the life, depending on the sparkle's own wobble.
        const float half = (fx_sin16(wob) * s->size_swing + s->size_grow) * sn + s->size_base;
        const float r = s->radius * sn, ncl = fx_sin16(lat - 0x4000);
        const Vec p = {s->origin[n].x + fx_sin16(lon) * ncl * r, s->origin[n].y + fx_sin16(lat) * r,
                       s->origin[n].z + fx_sin16(lon + 0x4000) * ncl * r};
        // Full alpha for the first half of the life, then a linear fade that joins without a jump:
        // 0x2000 * 0x30 >> 13 is still 0x30, and at 0x3000 it is 0x18.
        const uint8_t alpha = d < 0x2000 ? s->colour[3] : static_cast<uint8_t>(((kFull - d) * s->colour[3]) >> 13);
        const FxRgba colour = {s->colour[0], s->colour[1], s->colour[2], alpha};
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec v;
        float z = 0.0f;
        point_view_transform(&p, h.view, &v, &z);
        fx_sprite_corners(&q, v, half, fx_sprite_set_turn(int64_t{s->count} * s->spin, static_cast<int32_t>(n)));
        fx_host().prim_add(&q, fx_bucket(z));
    }
}

void sparkles_update(const EffectWorkHeader& h, Sparkles* s) {
    sparkles_draw(h, s);
    if (s->phase < kEffectPhaseFadeLast) {
        for (int32_t n = 0; n < kSparkles; ++n) {
            s->progress[n] += s->speed;
            if (s->progress[n] < kFull) continue;
            // Taking off a whole life instead of setting 0 keeps the overshoot, and with it the
            // spacing between the sparkles.
            s->progress[n] -= kFull;
            s->origin[n] = s->source[n % kSparkleSources];
        }
    } else {
        int32_t done = 0;
        for (int32_t& p : s->progress) {
            // No more births: a sparkle still waiting is ended at once, and one whose next step
            // would fill its life is held at full. Held ones pass this test again on every update,
            // so done counts all finished sparkles afresh each time.
            if (p < 0 || p + s->speed >= kFull) {
                p = kFull;
                done += 1;
            } else {
                p += s->speed;
            }
        }
        if (done == kSparkles) s->phase = kEffectPhaseEnded;
    }
    s->count += 1;
}

// The guards on the phases keep an entry from setting a part back that has already gone further.
// Entries hold from their frame on, so one call can pass through several: a beam still short of
// its fading rays at frame 255 goes through retracting to fading in that call.
void schedule(Layout* l, int32_t frame, const FxBeamStrikeSizes& sizes) {
    FxWalkingBeam& beam = l->beam;
    FxHeadBurst& burst = l->burst;
    if (frame >= kBurstStopsFrom && burst.phase <= kFxBurstCharging) burst.phase = kFxBurstChargeEnding;
    if (frame >= kRaysFrom) fx_phase_floor(&beam.phase, kFxBeamRaysOut);
    if (frame >= kExtendFrom && beam.phase <= 3) beam.phase = kFxBeamExtending;
    if (frame >= kImpactFrom && burst.phase <= kFxBurstChargeEnding) {
        fx_head_burst_init(&burst, sizes.burst);  // a texture missing by now stays a zero handle
        // Written after the init, so that it stands whatever phase the init leaves.
        burst.phase = kFxBurstImpact;
    }
    if (frame >= kWalkFrom) beam.moving = 1;
    if (frame >= kWindDownFrom && beam.phase < kFxBeamRaysFading) {
        beam.phase = kFxBeamRaysFading;
        // Tied to the beam's guard: the sparkles begin to die out in the same call that starts the
        // rays fading.
        l->sparkles.phase = kEffectPhaseFadeLast;
    }
    if (frame >= kRetractFrom && beam.phase == kFxBeamRaysFading) beam.phase = kFxBeamRetracting;
    if (frame >= kBeamFadeFrom && beam.phase <= kFxBeamRetracting) beam.phase = kFxBeamFading;
    if (frame >= kBurstFadeFrom && burst.phase <= kEffectPhaseFadeMiddle) burst.phase = kFxBurstRunningOut;
    if (frame >= kHitEndsFrom) l->header.hit = 0;
}

int32_t tick(Layout* l, const FxBeamStrikeSizes& sizes) {
    EffectWorkHeader* h = &l->header;
    // Read before the header's frame calls, so the schedule works with the number the header held
    // on entry.
    const int32_t frame = h->frame;
    fx_frame_tick_camera(h);
    const FxHost& host = fx_host();
    host.owner_mask();
    host.target_mask();
    fx_frame_owner_point(0, &h->actor_point);
    fx_frame_owner_point(1, &l->burst.anchor1);
    for (int32_t p = 0; p < kSparkleSources; ++p) fx_frame_owner_point(p + 1, &l->sparkles.source[p]);
    fx_header_read_target_points(l->beam.target_pos);
    fx_frame_aim(h);
    // Has to come before the head is copied below, or the burst would play at the place the head
    // had a tick ago.
    fx_walking_beam_update(h, &l->beam);
    h->target_point0 = l->beam.head;  // the burst takes the head from here
    sparkles_update(*h, &l->sparkles);
    fx_head_burst_update(h, &l->burst, sizes.burst);
    schedule(l, frame, sizes);
    if (l->beam.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

}  // namespace

int32_t fx_beam_strike_main(void* work, int32_t command, const FxBeamStrikeSizes& sizes) {
    auto* l = static_cast<Layout*>(work);
    if (command < 0) return tick(l, sizes);
    fx_header_start_joints(&l->header, kActorJoints, 6);
    // Zeroing the parts first gives a defined value to what an init leaves alone, such as the
    // sparkles' sources and origins.
    std::memset(&l->beam, 0, sizeof l->beam);
    std::memset(&l->burst, 0, sizeof l->burst);
    std::memset(&l->sparkles, 0, sizeof l->sparkles);
    if (!fx_walking_beam_init(&l->header, &l->beam, sizes.beam)) return kFxFinished;
    if (!fx_head_burst_init(&l->burst, sizes.burst)) return kFxFinished;
    return sparkles_init(&l->header, &l->sparkles) ? kFxGoOn : kFxFinished;
}

void fx_beam_strike_epilog() {
    fx_host().set_overlay_level(0);
    fx_release_lights(1);
}
