/*
 * A command of zero or more sets up both parts and the frame state; a negative one runs one tick.
 * The tick places and aims the actor, updates the parts, then moves their phases on by frame
 * number.
 */
#include "port/core/src/game/fxkit/fx_beam_stream_module.h"

namespace {

constexpr float kActorRaise = 4.0f;
constexpr int32_t kStandInPoint = 1;

// The mean of points 0 to 2, then point 1 itself when it is found.
void actor_from_point_1(EffectWorkHeader* h) {
    fx_frame_actor_at_owner_mean(h);
    // Must come second: the mean stays as the fallback when the point isn't found.
    fx_frame_owner_point(kStandInPoint, &h->actor_point);
}

}  // namespace

int32_t fx_beam_stream_module_main(void* work, int32_t command, const FxBeamStreamModule& m) {
    auto* w = static_cast<FxBeamStreamWork*>(work);
    EffectWorkHeader* h = &w->header;
    BeamPart* beam = &w->beam;
    StreamPart* stream = &w->stream;
    if (command >= 0) {
        beam_part_start(beam, m.beam);
        stream_part_start(stream, m.stream_life_step);
        fx_frame_start(h);
        fx_frame_bind(m.joints, m.joint_count);
        return kFxGoOn;
    }
    fx_frame_tick_camera(h);
    if (m.actor_point_1_over_mean) {
        actor_from_point_1(h);
    } else {
        fx_frame_owner_point(0, &h->actor_point);
    }
    fx_frame_target_point(h);
    fx_frame_aim(h);
    // The aim is taken from the point itself; the beam and stream leave above it.
    h->actor_point.y += kActorRaise;
    if (h->frame == 0) h->actor_point0 = h->actor_point;

    const int32_t f = h->frame;
    // Runs before the phase changes below, so a phase set in this tick first reaches the update in
    // the next.
    if (f >= m.beam_from && beam->phase <= kBeamClosing) beam_part_update(h, beam, m.shape);
    stream_part_update(h, stream);
    if (f >= m.grow_from) {
        fx_phase_floor(&beam->phase, kBeamGrowing);
        // Nested, so with grow_from 10 and close_from 5 closing still waits for frame 10.
        if (f >= m.close_from) {
            fx_phase_floor(&beam->phase, kBeamClosing);
            fx_phase_floor(&stream->phase, kStreamEnding);
        }
    }
    if (beam->phase == kBeamEnded) {
        // A beam that ends first waits here for the stream.
        if (stream->phase == kStreamEnded) h->end_state = kEffectEndStateEnded;
    } else if (beam->phase == kBeamClosing) {
        beam_fade_step(beam, m.fade_step);
    }
    return fx_frame_tick_end(h, m.ending);
}
