/*
 * Resets an effect's running state, refreshes its actor, target and direction points, and turns
 * its state into an answer at the end of a tick. The points must be set before the first tick is
 * finished, since their starting copies are taken while frame is still 0.
 */
#include "port/core/src/game/effect/effect_work_header.h"

#include "port/core/src/game/effect/effect_modules.h"

void effect_work_header_start(EffectWorkHeader* header) {
    header->end_state = 0;
    header->hit = 0;
    header->frame = 0;
    header->progress = 0;
    header->root_scale = {1.0f, 1.0f, 1.0f};
    for (int32_t& angle : header->root_rotation) angle = 0;
}

void effect_work_header_set_points(EffectWorkHeader* header, const Vec& actor, const Vec* targets,
                                   int32_t target_count) {
    header->actor_point = actor;
    // Without targets the actor's own point stands in, which makes direction zero and avoids a
    // division by zero; otherwise the target is the mean of the points.
    Vec target = actor;
    if (target_count > 0) {
        target = {0.0f, 0.0f, 0.0f};
        for (int32_t i = 0; i < target_count; ++i) {
            target.x += targets[i].x;
            target.y += targets[i].y;
            target.z += targets[i].z;
        }
        target = {target.x / target_count, target.y / target_count, target.z / target_count};
    }
    header->target_point = target;
    header->direction = {target.x - actor.x, target.y - actor.y, target.z - actor.z};
    if (header->frame == 0) {
        header->actor_point0 = header->actor_point;
        header->target_point0 = header->target_point;
        header->direction0 = header->direction;
    }
    const float share = static_cast<float>(header->progress) / kEffectProgressWhole;
    header->progress_offset = {header->direction.x * share, header->direction.y * share, header->direction.z * share};
}

int32_t effect_work_header_finish_tick(EffectWorkHeader* header, int32_t frame_cap, int32_t hit_answer) {
    header->frame = (header->frame + 1) % kEffectFrameModulo;
    // The order settles ties: passing the cap wins over a pending hit, and a hit wins over an
    // ended state.
    if (header->frame > frame_cap) return kEffectAnswerFinished;
    if (header->hit != 0) return hit_answer;
    if (header->end_state == kEffectEndStateEnded) return kEffectAnswerFinished;
    return kEffectAnswerGoOn;
}
