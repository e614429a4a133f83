// b002: b000 with three beams that grow from three points of the attacker and
// meet where the target stood, three gathering clouds, and a longer timeline.
#include <cstddef>
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_beam_burst.h"
#include "port/core/src/game/fxkit/fx_frame.h"

namespace {

constexpr int32_t kPoints = 3;

struct BeamPart {
    FxBeamHead head;
    int32_t beam_index;
    int32_t beam_count;
    Vec points[kPoints];  // the attacker's points 0 to 2, read by the main
    FxBeamBody body;
};

struct BurstPart {
    FxBurstHead head;
    int32_t cloud_index;
    Vec points[kPoints];
    FxBurstBody body;
};

struct Work {
    EffectWorkHeader header;
    BeamPart beam;
    BurstPart burst;
};
// These checks pin the layout: the header takes 780 bytes, and the beam's body starts 140 bytes
// into its part, after the head, the two counters and the three points. A kit change that shifts
// one of these members stops the build here.
static_assert(offsetof(Work, beam) == 780);
static_assert(offsetof(Work, beam.body) == 780 + 140);
static_assert(offsetof(Work, burst) == 1268);
static_assert(offsetof(Work, burst.body) == 1268 + 60);
static_assert(sizeof(Work) == 6900);

constexpr int32_t kActorJoints[kPoints] = {48, 56, 66};
constexpr float kNearFanRadius = 40.0f;
constexpr float kFarFanRadius = 60.0f;
constexpr uint8_t kEcho[3] = {0x10, 0x10, 0x10};
constexpr int32_t kLastBeam = kPoints - 1;
constexpr FxEnding kEnding = {.cap = 200, .rule = FxCap::above, .hit_answer = kFxHit};

int32_t start(Work* w) {
    fx_frame_start(&w->header);
    fx_frame_bind(kActorJoints, kPoints);
    // The clear covers beam_index and the points, which fx_beam_start is not handed and so cannot
    // set. If that call fails, the effect ends before the burst part is touched.
    std::memset(&w->beam, 0, sizeof w->beam);
    w->beam.beam_count = kPoints;
    if (!fx_beam_start(&w->beam.head, &w->beam.body, kNearFanRadius, kFarFanRadius)) return kFxFinished;
    std::memset(&w->burst, 0, sizeof w->burst);
    if (!fx_burst_start(&w->burst.head, &w->burst.body, kEcho)) return kFxFinished;
    return kFxGoOn;
}

void read_points(Vec* points) {
    for (int32_t i = 0; i < kPoints; ++i) fx_frame_owner_point(i, &points[i]);
}

// The three beams share one head and one body. The loop changes body.from and draws again, and the
// state steps once after it; a step inside the loop would run the animation three times as fast.
void beam_update(EffectWorkHeader* h, BeamPart* p) {
    for (p->beam_index = 0; p->beam_index < kPoints; ++p->beam_index) {
        const bool last = p->beam_index == kLastBeam;
        // The beams end in the same spot, so the far fan is drawn with the last beam alone. The
        // far glow comes with each beam while the phase is below 5, and then with the last one
        // alone.
        const FxBeamLook look = {.far_glow = last || p->head.phase < 5,
                                 .far_glow_offset = 20.0f * 2,
                                 .core_offset = 0.0f,
                                 .far_fan = last,
                                 .fan_gate = FxFanGate::near_for_both};
        p->body.from = p->points[p->beam_index];
        p->body.to = h->target_point0;
        fx_beam_draw(h, &p->head, &p->body, look);
    }
    p->beam_index = 0;
    fx_beam_step(h, &p->head, &p->body);
}

// Below phase 2 a cloud is drawn at each of the three points, and from phase 2 a single cloud with
// rings at the target. The step after it gets the matching place: point 2 in the first case, the
// target in the second.
void burst_update(EffectWorkHeader* h, BurstPart* p) {
    FxBurstBody* b = &p->body;
    b->actor = h->actor_point;
    b->target = h->target_point0;
    Vec spawn = b->target;
    if (b->phase < 2) {
        // The gathering clouds bend nothing, so no copy is queued for bucket 0.
        for (p->cloud_index = 0; p->cloud_index < kPoints; ++p->cloud_index) {
            fx_host().efb_copy(kFxScreenCopyTarget, -1);
            fx_burst_draw_cloud(h, &p->head, b, p->points[p->cloud_index]);
        }
        spawn = p->points[kLastBeam];
    } else {
        fx_host().efb_copy(kFxScreenCopyTarget, -1);
        fx_burst_draw_cloud(h, &p->head, b, spawn);
        fx_burst_draw_rings(h, &p->head, b, spawn);
        fx_host().efb_copy(kFxScreenCopyTarget, 0);
    }
    fx_burst_step(h, b, spawn);
}

// Runs after both updates, so a phase set here is first drawn on the next tick. The tests run in
// order and use >=, so one call can carry a phase through several stages.
void schedule(Work* w) {
    EffectWorkHeader& h = w->header;
    int32_t& beam = w->beam.head.phase;
    int32_t& burst = w->burst.body.phase;
    if (h.frame >= 20) fx_phase_floor(&burst, 1);
    if (h.frame >= 30) fx_phase_floor(&beam, 2);
    // Matches 2 and 3 exactly, so a beam already past 4 is not pulled back.
    if (h.frame >= 49 && (beam == 2 || beam == 3)) beam = 4;
    // Writing 2 after the restart closes this branch, which would otherwise restart the burst on
    // each later tick.
    if (h.frame >= 55 && (burst == 0 || burst == 1)) {
        fx_burst_restart(&w->burst.body);
        burst = 2;
    }
    if (h.frame >= 140) fx_phase_floor(&beam, kEffectPhaseFadeFirst);
    if (h.frame >= 150 && beam == kEffectPhaseFadeFirst) beam = kEffectPhaseFadeMiddle;
    if (h.frame >= 160 && beam <= kEffectPhaseFadeMiddle) beam = kEffectPhaseFadeLast;
    // The burst is sent straight to the last fade, ten frames after the beam; the two earlier fade
    // stages are not set for it here.
    if (h.frame >= 170 && burst <= kEffectPhaseFadeMiddle) burst = kEffectPhaseFadeLast;
    // Comes after the updates, so it overrides whatever hit they left for this tick.
    if (h.frame >= 175) h.hit = 0;
}

}  // namespace

extern const uint32_t b002_work_size = 1268;

void b002_prolog() {}

void b002_epilog() { fx_release_lights(1); }

// A command of zero or more starts the effect, and a negative one runs a single tick.
int32_t b002_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    if (command >= 0) return start(w);
    EffectWorkHeader* h = &w->header;
    fx_frame_tick_begin(h);
    if (w->beam.head.phase <= kEffectPhaseFadeLast) {
        // From the middle fade on the points are no longer read, so the beams keep their last
        // starting places even if the attacker moves.
        if (w->beam.head.phase <= kEffectPhaseFadeFirst) read_points(w->beam.points);
        beam_update(h, &w->beam);
    }
    if (w->burst.body.phase <= kEffectPhaseFadeLast) {
        // Tests the beam's phase, not the burst's, so both sets of points freeze together.
        if (w->beam.head.phase <= kEffectPhaseFadeFirst) read_points(w->burst.points);
        burst_update(h, &w->burst);
    }
    schedule(w);
    // The beam alone decides this end; the burst's phase is not asked.
    if (w->beam.head.phase >= kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}
