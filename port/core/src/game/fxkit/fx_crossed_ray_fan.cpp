/*
 * Ages one fan a tick and queues two quads for each of its rays. The tick counts down the delay
 * first, then the life, moves the centre by its velocity and passes the record to draw, which
 * rebuilds every ray from the random bytes, so no ray has a state of its own.
 * fx_crossed_ray_fan_link has to run before the first drawn tick, because the tick adds the stored
 * distance to the record's address to find those bytes.
 */
#include "port/core/src/game/fxkit/fx_crossed_ray_fan.h"

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr uint8_t kFadeLife = 15;
constexpr float kByteMax = 255.0f;
constexpr int32_t kEntryBytes = 6;

uint8_t faded(uint8_t alpha, const FxCrossedRayFan& f) {
    // Over the last 15 ticks alpha is life times a sixteenth of itself: 128 gives 120 at life 15,
    // 8 at life 1 and 0 at life 0. An alpha below 16 drops to 0 as soon as the fade begins.
    if ((f.flags & kFxFanNoFade) || f.life > kFadeLife) return alpha;
    return static_cast<uint8_t>(f.life * (alpha >> 4));
}

void set_corner(FxQuadTexColours::Vertex& v, const Vec& p) { v.x = p.x, v.y = p.y, v.z = p.z; }
Vec corner_of(const FxQuadTexColours::Vertex& v) { return {v.x, v.y, v.z}; }

void draw(const FxTimelineView& view, const FxCrossedRayFan& f, const uint8_t* bytes) {
    FxQuadTexColours q;
    fx_tl_prim_begin(&q, sizeof q, kFxQuadTexColoursTag, kFxQuadTexColoursProgram, f.blend, true);
    FxRgba tip = f.tip_colour, centre = f.centre_colour;
    tip.a = faded(tip.a, f);
    centre.a = faded(centre.a, f);
    q.v[0].colour = q.v[1].colour = tip;
    q.v[2].colour = q.v[3].colour = centre;
    fx_tl_prim_texture(&q, f.texture, kFxWrapClamp, kFxWrapClamp);
    const float v = (f.flags & kFxFanFullHeight) ? 1.0f : 0.5f;
    const float us[4] = {0.0f, 1.0f, 1.0f, 0.0f}, vs[4] = {0.0f, 0.0f, v, v};
    for (int i = 0; i < 4; ++i) q.v[i].u = us[i], q.v[i].v = vs[i];

    Mtx mv;
    fx_tl_billboard(view, f.position, mv);
    const Vec origin = {0.0f, 0.0f, 0.0f};
    Vec centre_cam;
    float depth = 0.0f;
    // The centre is the inner end of every ray and its depth picks their common bucket, so if it
    // cannot be transformed the whole fan is left out for this tick.
    if (!point_view_transform(&origin, mv, &centre_cam, &depth)) return;
    set_corner(q.v[2], centre_cam);
    set_corner(q.v[3], centre_cam);
    const int32_t bucket = fx_bucket(depth);

    // With total 30 and growth_stop 10, grow is 1 at life 29, reaches 20 at life 10 and stays
    // there.
    const int32_t stop = f.growth_stop > f.life ? f.growth_stop : f.life;
    const float grow = static_cast<float>(static_cast<int32_t>(f.total) - stop);
    const float s = f.tip_size;
    const Vec square[4] = {{-s, s, 0.0f}, {s, s, 0.0f}, {s, -s, 0.0f}, {-s, -s, 0.0f}};
    for (int32_t r = 0; r < f.ray_count; ++r) {
        // Each ray takes six bytes, two per axis, whose difference gives a signed offset from -255
        // to 255. The index wraps at 256, so high ray counts reuse bytes instead of reading past
        // them.
        const uint32_t k = f.first_index + static_cast<uint32_t>(kEntryBytes * r);
        auto b = [&](uint32_t i) { return static_cast<float>(bytes[(k + i) & 0xFF]); };
        const float scale = grow * f.length / kByteMax;
        const Vec tip_at = {f.position.x + scale * (b(0) - b(1)), f.position.y + scale * (b(2) - b(3)),
                            f.position.z + scale * (b(4) - b(5))};
        Mtx tip_mv;
        fx_tl_billboard(view, tip_at, tip_mv);
        FxQuadTexColours scratch = q;
        float tip_depth = 0.0f;
        if (!fx_tl_prim_place(&scratch, square, tip_mv, &tip_depth)) continue;
        // Corners 0 and 2 lie on one diagonal of the tip square, 1 and 3 on the other, which is
        // what crosses the two quads. Both narrow to the centre, where corners 2 and 3 coincide.
        set_corner(q.v[0], corner_of(scratch.v[0]));
        set_corner(q.v[1], corner_of(scratch.v[2]));
        fx_tl_prim_queue(&q, bucket);
        set_corner(q.v[0], corner_of(scratch.v[1]));
        set_corner(q.v[1], corner_of(scratch.v[3]));
        fx_tl_prim_queue(&q, bucket);
    }
}

}  // namespace

void fx_crossed_ray_fan_link(FxCrossedRayFan* fan, const uint8_t* random_bytes) {
    // The distance holds while record and bytes keep their places relative to each other; a record
    // copied elsewhere on its own must be linked again.
    fan->random = static_cast<int32_t>(random_bytes - reinterpret_cast<const uint8_t*>(fan));
}

void fx_crossed_ray_fan_tick(FxCrossedRayFan* fan) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    FxCrossedRayFan& f = *fan;
    if (f.life == 0) return;
    if (f.delay > 0) {
        --f.delay;
        return;
    }
    --f.life;
    f.position = {f.position.x + f.velocity.x, f.position.y + f.velocity.y, f.position.z + f.velocity.z};
    draw(view, f, reinterpret_cast<const uint8_t*>(&f) + f.random);
}
