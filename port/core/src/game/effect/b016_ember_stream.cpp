// b016: sparks rise at the attacker under a red light, then a dipping stream
// of particles flies to the target, where strands, tilted rings and streaks
// open under a second light; every shown frame keeps a trail of the last.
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

constexpr int32_t kActorJoint = 66;
constexpr int32_t kStreamFrom = 5;
constexpr int32_t kImpactFrom = 65;
constexpr int32_t kStreamSecondStage = 42;
constexpr int32_t kStreamFlowFrom = 43;
constexpr int32_t kSparksStop = 98;
constexpr int32_t kStreamStop = 100;
constexpr int32_t kImpactStop = 115;
constexpr int32_t kTrailLevel = 1;
constexpr FxEnding kEnding = {.cap = 200, .rule = FxCap::above, .hit_answer = kFxHit};

constexpr FxStreamLook kLook = {.arc = 10.0f, .flow_speed = 633, .rise_size = 4.0f, .burst_reach = 8.0f,
                                .mote_size_base = 4.0f, .puff_glow_colour = {0x10, 0x18, 0x18, 0x80}};
constexpr FxStreamValues kStream = {.spread = 8.0f, .spread_base = 0.1f, .blob_size_base = 2.0f,
                                    .blob_colour = {0x80, 0x40, 0x80, 0x40}, .mote_colour = {0x80, 0x70, 0x60, 0x08}};
constexpr FxImpactValues kImpact = {.textures = {40, 7, 38},
                                    .puff_speed = 768,
                                    .puff_colour = {0x80, 0x58, 0x40, 0x30},
                                    .hub_reach = 24.0f,
                                    .hub_base = 10.0f,
                                    .puff_size_range = 16.0f,
                                    .puff_size_base = 8.0f,
                                    .ring_speed = 640,
                                    .ring_radius = 64.0f,
                                    .ring_width = 10.0f,
                                    .ring_colour = {0x80, 0x50, 0x20},
                                    .streak_speed = 1152,
                                    .streak_reach = 80.0f,
                                    .streak_width = 1.5f,
                                    .streak_colour_in = {0x80, 0x40, 0x00},
                                    .streak_colour_out = {0xFF, 0x40, 0x20}};

void schedule(Work* w, int32_t f) {
    int32_t& stream = w->stream.phase;
    if (f == kStreamSecondStage) fx_phase_floor(&stream, 1);
    if (f >= kStreamFlowFrom) fx_phase_floor(&stream, 2);
    if (f >= kSparksStop) fx_phase_floor(&stream, kEffectPhaseFadeMiddle);
    if (f >= kStreamStop) fx_phase_floor(&stream, kEffectPhaseFadeLast);
    if (f >= kImpactStop) fx_phase_floor(&w->impact.phase, kEffectPhaseFadeLast);
}

}  // namespace

extern const uint32_t b016_work_size = 780;

void b016_prolog() {}

void b016_epilog() {
    fx_host().set_overlay_level(0);
    fx_release_lights(2);
}

int32_t b016_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        std::memset(&w->stream, 0, sizeof w->stream);
        std::memset(&w->impact, 0, sizeof w->impact);
        // Missing textures only hide their quads: this attack always starts.
        fx_stream_start(&w->stream, kLook, kStream);
        fx_impact_start(&w->impact, kLook, kImpact);
        fx_frame_start(h);
        fx_frame_bind(&kActorJoint, 1);
        return kFxGoOn;
    }
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    if (f >= kStreamFrom && w->stream.phase <= kEffectPhaseFadeLast) fx_stream_tick(h, &w->stream);
    if (f >= kImpactFrom && w->impact.phase <= kEffectPhaseFadeLast) fx_impact_tick(h, &w->impact);
    fx_host().set_overlay_level(kTrailLevel);
    schedule(w, f);
    if (w->stream.phase == kEffectPhaseEnded && w->impact.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}
