/*
 * Fills an effect header's model rows from the host's owner and target masks, binds the points the
 * effect will follow, and later reads the target points back to find their centre. The start
 * functions must run before the point readers, since they bind point 0 of each target. Masks are
 * taken apart one monster at a time, up to kEffectWorkRows.
 */
#include "port/core/src/game/fxkit/fx_actor_rows.h"

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_host.h"

namespace {

void bind(MonsterMask mask, int32_t point, int32_t joint) {
    const FxHost& host = fx_host();
    const int bound = host.bind_point(mask, point, joint);
    host.trace_point_bind(point, joint, bound != 0);
}

// The model rows of a mask's monsters, in mask order; their number.
int32_t rows_of(MonsterMask mask, uint32_t rows[kEffectWorkRows]) {
    const FxHost& host = fx_host();
    int32_t n = 0, side = 0, slot = 0;
    // The count is tested first, so a full array ends the loop before another monster is popped.
    // Popping works on the by-value copy, and the caller's mask stays whole.
    while (n < kEffectWorkRows && host.mask_pop(&mask, &side, &slot)) {
        rows[n++] = static_cast<uint32_t>(host.unit_model(side, slot));
    }
    return n;
}

}  // namespace

int32_t fx_mask_split(MonsterMask mask, MonsterMask out[kEffectWorkRows]) {
    const FxHost& host = fx_host();
    int32_t n = 0, side = 0, slot = 0;
    while (n < kEffectWorkRows && host.mask_pop(&mask, &side, &slot)) out[n++] = battle_mask_bit(side, slot);
    return n;
}

void fx_header_start_rows(EffectWorkHeader* h, int32_t joint0, int32_t joint1) {
    const int32_t joints[2] = {joint0, joint1};
    fx_header_start_joints(h, joints, 2);
}

void fx_header_start_joints(EffectWorkHeader* h, const int32_t* joints, int32_t count) {
    // Start values go in first, so that the rows and the target count written below are not
    // overwritten by them.
    fx_frame_start(h);
    const FxHost& host = fx_host();
    const MonsterMask owner = host.owner_mask();
    const MonsterMask targets = host.target_mask();
    rows_of(owner, h->actor_rows);
    h->target_count = rows_of(targets, h->target_rows);
    MonsterMask actors[kEffectWorkRows];
    if (fx_mask_split(owner, actors) > 0) {
        // Only the first monster of the owner mask gets the joints, even when several rows were
        // stored; an empty mask binds none.
        for (int32_t p = 0; p < count; ++p) bind(actors[0], p, joints[p]);
    }
    MonsterMask each[kEffectWorkRows];
    const int32_t n = fx_mask_split(targets, each);
    for (int32_t i = 0; i < n; ++i) bind(each[i], 0, kFxTargetJoint);
}

int32_t fx_header_read_target_points(Vec points[kEffectWorkRows]) {
    const FxHost& host = fx_host();
    MonsterMask each[kEffectWorkRows];
    const int32_t n = fx_mask_split(host.target_mask(), each);
    for (int32_t i = 0; i < n; ++i) {
        // A miss leaves points[i] as the caller had it, yet it still counts in the returned number
        // and so in the mean. Callers need to fill the array with usable values beforehand.
        const int found = host.point_position(each[i], 0, &points[i]);
        host.trace_point_miss(0, found != 0);
    }
    return n;
}

void fx_header_target_points(EffectWorkHeader* h, Vec points[kEffectWorkRows]) {
    if (h->frame != 0) return;
    const int32_t n = fx_header_read_target_points(points);
    Vec sum = {0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < n; ++i) vec_add(&sum, &points[i], &sum);
    // Without targets the centre would be 0 / 0: the actor's own point stands in.
    if (n == 0) {
        h->target_point = h->actor_point;
        return;
    }
    const float count = static_cast<float>(n);
    // Two targets at (0, 0, 10) and (4, 0, 20) give the centre (2, 0, 15).
    h->target_point = {sum.x / count, sum.y / count, sum.z / count};
}
