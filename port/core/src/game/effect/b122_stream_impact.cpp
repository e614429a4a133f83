// b122: embers rise at the attacker under a growing light, then a stream of
// glowing motes swirls to where the target stood and strikes it, while an
// impact of point clusters, shock rings and rays plays there; the scene's
// veil is raised throughout.
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_stream_impact.h"

namespace {

struct Work {
    EffectWorkHeader header;
    FxStreamPart stream;
    FxImpactPart impact;
};
static_assert(sizeof(Work) <= 0x8000);

constexpr int32_t kActorJoint = 18;
constexpr int32_t kImpactFrom = 60;
constexpr int32_t kOverlayLevel = 1;
// The frames from which the schedule raises the stream to 1, 2, 0xFFFE and
// 0xFFFF, and the impact to 0xFFFF.
constexpr int32_t kFloors[5] = {39, 40, 114, 115, 130};
constexpr FxStreamLook kLook = {.arc = 10.0f, .flow_speed = 640, .rise_size = 4.0f, .burst_reach = 8.0f,
                                .mote_size_base = 4.0f, .puff_glow_colour = {16, 24, 24, 128}};
constexpr FxStreamValues kStream = {.spread = 10.0f, .spread_base = 0.2f, .blob_size_base = 3.0f, .flow_wobble = 10,
                                    .blob_colour = {128, 64, 128, 64}, .mote_colour = {128, 112, 96, 16}};
// Its cluster sprites are turned a quarter turn back from b004's.
constexpr FxImpactValues kImpact = {.textures = {40, 7, 38},
                                    .puff_speed = 512,
                                    .puff_corner_turn = -0x4000,
                                    .puff_colour = {128, 88, 64, 48},
                                    .hub_reach = 24.0f,
                                    .hub_base = 10.0f,
                                    .puff_size_range = 16.0f,
                                    .puff_size_base = 8.0f,
                                    .ring_speed = 640,
                                    .ring_radius = 64.0f,
                                    .ring_width = 10.0f,
                                    .ring_colour = {128, 80, 32},
                                    .streak_speed = 1152,
                                    .streak_reach = 80.0f,
                                    .streak_width = 1.5f,
                                    .streak_colour_in = {128, 64, 0},
                                    .streak_colour_out = {255, 64, 32}};
constexpr FxEnding kEnding = {.cap = 300, .rule = FxCap::above, .hit_answer = kFxHit};

void schedule(Work* w, int32_t t) {
    int32_t& stream = w->stream.phase;
    if (t >= kFloors[0]) fx_phase_floor(&stream, 1);
    if (t >= kFloors[1]) fx_phase_floor(&stream, 2);
    if (t >= kFloors[2]) fx_phase_floor(&stream, kEffectPhaseFadeMiddle);
    if (t >= kFloors[3]) fx_phase_floor(&stream, kEffectPhaseFadeLast);
    if (t >= kFloors[4]) fx_phase_floor(&w->impact.phase, kEffectPhaseFadeLast);
}

}  // namespace

extern const uint32_t b122_work_size = 780;

void b122_prolog() {}

void b122_epilog() {
    fx_host().set_overlay_level(kOverlayLevel);
    fx_release_lights(2);
}

int32_t b122_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        std::memset(&w->stream, 0, sizeof w->stream);
        std::memset(&w->impact, 0, sizeof w->impact);
        fx_stream_start(&w->stream, kLook, kStream);
        fx_impact_start(&w->impact, kLook, kImpact);
        fx_frame_start(h);
        fx_frame_bind(&kActorJoint, 1);
        return kFxGoOn;
    }
    const int32_t t = h->frame;
    fx_frame_tick_begin(h);
    if (w->stream.phase <= kEffectPhaseFadeLast) fx_stream_tick(h, &w->stream);
    if (t >= kImpactFrom && w->impact.phase <= kEffectPhaseFadeLast) fx_impact_tick(h, &w->impact);
    fx_host().set_overlay_level(kOverlayLevel);
    schedule(w, t);
    if (w->stream.phase == kEffectPhaseEnded && w->impact.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}
