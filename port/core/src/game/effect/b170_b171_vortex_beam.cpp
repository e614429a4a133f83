// b170 and b171: a head gathers at the attacker inside a twisting lens, a glow
// disc and curling strands, travels to where the target stood with sparks
// spraying from it, and opens a ray burst and rippling lens rings there; b170
// in warm colours, b171 in cool ones from other joints.
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_orb_shot.h"

namespace {

// One driver serves two effects that differ only in a look and three joint numbers. A command of
// zero or more clears and creates the orb, starts the frame header and binds the joints; a
// negative one advances a frame. Each frame refreshes the camera, target point, aim and sources
// first, then updates the orb, and lastly lets the schedule act on it. The orb's phase links these
// steps: it gates the update and, once ended, sets the header's end state.
constexpr int32_t kHeadPoint = 2;
// One frame short of the schedule's fly at 56, so the actor point is last refreshed just before
// the flight and then stays put.
constexpr int32_t kActorUntil = 55;
constexpr int32_t kPartFrom = 10;
// The cap lies 140 frames beyond the schedule's end at 160, so an ordinary run ends through the
// phase and not through the cap.
constexpr FxEnding kEnding = {.cap = 300, .rule = FxCap::at_least, .hit_answer = kFxHit};
constexpr FxOrbSchedule kSchedule = {.form = 40, .grow = 41, .fly = 56, .stop_sparks = 65, .fade = 120, .end = 160};

// b170's look; b171 changes its colours and its sparks B's cells.
FxVortexBeamLook warm_look() {
    return {
        .textures = {45, 40, 1, 45, 36},
        .disc_radius = 3.0f,
        .disc_step = 1024,
        .disc_centre_colour = {0xFF, 0xFF, 0xB0, 0x60},
        .disc_rim_colour = {0xFF, 0x60, 0x00, 0x60},
        .ray_colour_in = {0x80, 0x80, 0x70},
        .ray_colour_out = {0xFF, 0x60, 0x00},
        .head_step = 768,
        .vortex_radius = 18.0f,
        .vortex_uv_radius = 16.0f,
        .vortex_size_step1 = 1024,
        .vortex_colour = {0x80, 0x40, 0x10},
        .strand_speed = 1024,
        .strand_radius = 35.0f,
        .strand_width = 0.4f,
        .strand_colour = {0x80, 0x60, 0x10},
        .lens_colour = {0xD0, 0xFF, 0x60, 0xD0, 0x10, 0x80, 0x00, 0xFF},
        .spark_a = {.step = 1159, .travel = 8.0f, .big_factor = 1.0f, .size = {0.5f, 1.0f, 1.0f},
                    .colour = {0x80, 0x80, 0x80, 0x80}, .flicker = 1.0f,
                    .atlas = {4, 128.0f, 64.0f, {0, 96, 96, 0}, {32, 32, 32, 32}, {32, 32, 32, 32}, {32, 32, 32, 32}}},
        .spark_b = {.step = 1159, .travel = 8.0f, .big_factor = 4.0f, .size = {1.0f, 1.0f, 1.0f},
                    .colour = {0x80, 0x80, 0x80, 0x80}, .flicker = 1.0f,
                    .atlas = {2, 128.0f, 64.0f, {64, 96, 64, 96}, {0, 0, 0, 0}, {32, 32, 32, 32}, {32, 32, 32, 32}}},
    };
}

FxVortexBeamLook cool_look() {
    // Whatever is not assigned below keeps b170's value, so a change to the warm look's textures,
    // sizes, speeds or spark A also reaches b171.
    FxVortexBeamLook look = warm_look();
    look.disc_centre_colour = {0xB0, 0xB0, 0xFF, 0x80};
    look.disc_rim_colour = {0x00, 0x60, 0xFF, 0x80};
    const uint8_t ray_in[3] = {0x70, 0x70, 0x80}, ray_out[3] = {0x00, 0x60, 0xFF};
    // These colours are plain byte arrays, which cannot be assigned, hence the copies; the length
    // must match the array, three bytes without alpha here and eight for the lens.
    std::memcpy(look.ray_colour_in, ray_in, 3);
    std::memcpy(look.ray_colour_out, ray_out, 3);
    const uint8_t vortex[3] = {0x10, 0x40, 0x80}, strands[3] = {0x40, 0x60, 0x80};
    std::memcpy(look.vortex_colour, vortex, 3);
    std::memcpy(look.strand_colour, strands, 3);
    const uint8_t lens[8] = {0x10, 0xE0, 0x60, 0xE0, 0xD0, 0xFF, 0x00, 0xFF};
    std::memcpy(look.lens_colour, lens, 8);
    look.spark_b.atlas = {2, 128.0f, 64.0f, {32, 96, 64, 96}, {32, 32, 0, 0}, {32, 32, 32, 32}, {32, 32, 32, 32}};
    return look;
}

const FxOrbShotLook kWarm = fx_vortex_beam_look(warm_look());
const FxOrbShotLook kCool = fx_vortex_beam_look(cool_look());

struct Work {
    EffectWorkHeader header;
    FxOrbShotPart orb;
};
static_assert(sizeof(Work) <= 0x8000);

int32_t vortex_beam_main(void* work, int32_t command, const FxOrbShotLook& look, const int32_t (&joints)[3]) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        // Only the orb is cleared; the header is left to fx_frame_start.
        std::memset(&w->orb, 0, sizeof w->orb);
        const int32_t created = fx_orb_create(&w->orb, look);
        // A failed creation hands its own answer back before the frame is started or any joint is
        // bound.
        if (created != kFxGoOn) return created;
        fx_frame_start(h);
        fx_frame_bind(joints, 3);
        return kFxGoOn;
    }
    const int32_t f = h->frame;
    fx_frame_tick_camera(h);
    fx_frame_target_point(h);
    fx_frame_aim(h);
    fx_orb_read_sources(&w->orb);
    if (f <= kActorUntil) fx_frame_owner_point(kHeadPoint, &h->actor_point);
    if (f >= kPartFrom && w->orb.phase <= kEffectPhaseFadeLast) fx_orb_update(h, &w->orb);
    // The schedule runs after the update, so a phase it changes is first seen by the update on the
    // next frame, while the end test below sees it at once.
    fx_orb_schedule(h, &w->orb, kSchedule, f);
    if (w->orb.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

constexpr int32_t kB170Joints[3] = {34, 23, 25};
constexpr int32_t kB171Joints[3] = {61, 33, 62};

}  // namespace

extern const uint32_t b170_work_size = 16680;

void b170_prolog() {}

void b170_epilog() { fx_release_lights(1); }

int32_t b170_main(void* work, int32_t command) { return vortex_beam_main(work, command, kWarm, kB170Joints); }

extern const uint32_t b171_work_size = 16680;

void b171_prolog() {}

void b171_epilog() { fx_release_lights(1); }

int32_t b171_main(void* work, int32_t command) { return vortex_beam_main(work, command, kCool, kB171Joints); }
