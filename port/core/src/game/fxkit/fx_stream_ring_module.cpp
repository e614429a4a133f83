/*
 * Runs an attack on two parts, a ring and a stream, by the frame thresholds of its module. A
 * command of zero or more binds the joints and starts the stream, then the ring, and a failure of
 * either finishes the module. A negative command runs one tick: it reads and aims the points,
 * updates the parts that are still live, then moves their phases on.
 */
#include "port/core/src/game/fxkit/fx_stream_ring_module.h"

#include "port/core/src/game/fxkit/fx_actor_rows.h"
#include "port/core/src/game/fxkit/fx_frame.h"

namespace {

struct Layout {
    EffectWorkHeader header;
    FxStreamBurstPart stream;
    FxGatherPart ring;
};
// The records end within what the largest of these modules used.
static_assert(sizeof(Layout) <= 19804);

int32_t start(Layout* l, const FxStreamRingModule& m) {
    fx_header_start_joints(&l->header, m.joints, m.joint_count);
    if (!fx_stream_burst_start(&l->header, &l->stream, m.stream)) return kFxFinished;
    return fx_gather_start(&l->ring, m.ring) ? kFxGoOn : kFxFinished;
}

// The order lets several steps pass in one tick: with reach no later than sweep, a still head
// turns to moving and then to reaching at once. The burst fade acts only on a stream already at
// the middle fade.
void switches(Layout* l, const FxStreamRingTimes& t) {
    const int32_t frame = l->header.frame;
    if (frame >= t.ring_fade && l->ring.phase <= kEffectPhaseFadeMiddle) l->ring.phase = kEffectPhaseFadeLast;
    if (frame >= t.sweep && l->stream.sweep_mode <= kFxSweepStill) l->stream.sweep_mode = kFxSweepMoving;
    if (frame >= t.reach && l->stream.sweep_mode == kFxSweepMoving) l->stream.sweep_mode = kFxSweepReaching;
    if (frame >= t.stream_fade) fx_phase_floor(&l->stream.phase, kEffectPhaseFadeMiddle);
    if (frame >= t.burst_fade && l->stream.phase == kEffectPhaseFadeMiddle) l->stream.phase = kEffectPhaseFadeLast;
}

int32_t tick(Layout* l, const FxStreamRingModule& m) {
    EffectWorkHeader* h = &l->header;
    fx_frame_tick_camera(h);
    fx_frame_owner_point(0, &h->actor_point);
    if (m.mid_point) {
        Vec other = h->actor_point;
        fx_frame_owner_point(1, &other);
        h->actor_point = {(h->actor_point.x + other.x) * 0.5f, (h->actor_point.y + other.y) * 0.5f,
                          (h->actor_point.z + other.z) * 0.5f};
    }
    fx_header_read_target_points(l->stream.target_points);
    fx_frame_aim(h);
    const FxStreamRingTimes& t = m.times;
    if (h->frame >= t.ring_first) {
        if (l->ring.phase <= kEffectPhaseFadeLast) fx_gather_tick(h, &l->ring);
        if (h->frame >= t.stream_first && l->stream.phase <= kEffectPhaseFadeLast) fx_stream_burst_update(h, &l->stream);
        // Runs after both updates, so a phase raised here is first used by the next tick's
        // updates.
        switches(l, t);
    }
    if (l->stream.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, {t.cap, FxCap::above, kFxHit});
}

}  // namespace

int32_t fx_stream_ring_main(void* work, int32_t command, const FxStreamRingModule& m) {
    auto* l = static_cast<Layout*>(work);
    return command >= 0 ? start(l, m) : tick(l, m);
}
