/*
 * Fires debris on a burst's trigger frames and runs its two pools. On a trigger frame the tick
 * fills free records around the monster, puffs on dry kinds, drops and ripples on the water kind,
 * and a full pool just drops the surplus. Both pools are ticked after the triggers in the same
 * call, so a new record already spends a tick of delay or life on the frame that fires it. A
 * puff's kind, copied at the start, decides both how it moves and how it looks.
 */
#include "port/core/src/game/fxkit/fx_ground_burst.h"

#include <cstring>
#include <iterator>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_timeline.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

// Also the bound on every index into `kLooks`; raise it together with the table.
constexpr uint32_t kKinds = 17;
constexpr uint32_t kNoGround = 14;
constexpr uint32_t kWater = 2;
constexpr int32_t kRippleTexture = 52;
constexpr uint8_t kPuffFadeLife = 15;
constexpr float kPerCent = 0.01f;
constexpr uint32_t kWrapRepeat = 1;

// The look of a puff by ground kind. The colours leave room for the random shade and alpha of 0 to
// 15: 128 + 15 = 143 still fits the byte.
struct GroundLook {
    FxRgba colour;
    int32_t blend;
    int32_t texture;  // battle effect texture index
};
constexpr GroundLook kLooks[kKinds] = {
    {{75, 70, 40, 96}, 0, 1},     {{80, 64, 48, 48}, 0, 1},     {{128, 128, 128, 128}, 1, 51},
    {{80, 64, 48, 80}, 0, 1},     {{128, 128, 112, 48}, 0, 1},  {{80, 64, 48, 80}, 0, 1},
    {{96, 80, 88, 48}, 0, 1},     {{128, 128, 128, 96}, 1, 0},  {{88, 96, 88, 48}, 0, 1},
    {{96, 96, 96, 64}, 0, 1},     {{128, 128, 128, 96}, 1, 0},  {{128, 128, 128, 64}, 0, 1},
    {{128, 128, 128, 64}, 0, 1},  {{128, 128, 128, 64}, 0, 1},  {{128, 128, 128, 64}, 0, 1},
    {{80, 64, 48, 80}, 0, 1},     {{128, 128, 128, 96}, 1, 0},
};

struct Style {
    int32_t count;
    float z_sign;  // times the facing
    float scale;
};
constexpr int32_t kStyles = 4;
// Records stand 6 degrees apart, so 30 make a half circle and 60 a full one.
constexpr Style kStyleTable[kStyles] = {{30, 1.0f, 1.0f}, {30, -1.0f, 1.0f}, {60, 1.0f, 1.0f}, {60, 1.0f, 1.4f}};

uint32_t rnd() { return fx_rand(); }
// A random spread: ((r >> 4) mod m - m / 2) / 100.
float spread(uint32_t r, uint32_t m) {
    // Both terms are made signed before the subtraction, so the result can go below 0: with m = 30
    // it runs from -0.15 to 0.14.
    return static_cast<float>(static_cast<int32_t>((r >> 4) % m) - static_cast<int32_t>(m / 2)) / 100.0f;
}

template <typename Burst>
void ripples(Burst* b, const Vec& centre, float u) {
    constexpr uint8_t kDelays[3] = {0, 3, 6};
    constexpr float kTurns[3] = {0.0f, 0.13f, 0.26f};
    for (int i = 0; i < 3; ++i) {
        FxGroundRing* r = fx_pool_take(b->rings, static_cast<int32_t>(std::size(b->rings)));
        if (r == nullptr) continue;
        // Clears what the record's last run left, including velocity, spin and the turns not set
        // below.
        std::memset(r, 0, sizeof(*r));
        r->life = r->total = 24;
        r->delay = kDelays[i];
        r->texture = fx_host().texture_lookup(kRippleTexture);
        r->colour_b = {32, 32, 32, 0};
        r->colour_a = {96, 96, 96, 64};
        r->segments = kFxOpeningRingMaxSegments;
        r->radius_a = 4.0f * u;
        // At scale 1 the inner radius starts at 0, a filled disc; at 1.4 the radii are 5.6 and
        // 1.6.
        r->radius_b = 4.0f * u - 4.0f;
        // The outer radius grows faster than the inner one, so the band widens as it spreads.
        r->growth_a = 0.8f * u;
        r->growth_b = 0.2f;
        r->u_step = 0.5f;
        r->position = {centre.x, centre.y + 0.5f, centre.z};
        r->turn.y = kTurns[i];
    }
}

template <typename Burst>
void drops(Burst* b, const Vec& centre, const Style& s, float zs) {
    for (int32_t j = 0; j < s.count; ++j) {
        FxGroundPuff* p = fx_pool_take(b->puffs, static_cast<int32_t>(std::size(b->puffs)));
        if (p == nullptr) continue;
        std::memset(p, 0, sizeof(*p));
        // A delay of 0 to 7 ticks keeps the drops from leaving all at once.
        p->delay = static_cast<uint8_t>((rnd() >> 4) & 7);
        p->life = p->total = 24;
        // Keeps just bits 4 and 5, a random quarter turn of the picture.
        p->flags = static_cast<uint8_t>(rnd() & 0x30);
        p->kind = static_cast<uint8_t>(b->kind);
        p->gravity = 15;
        p->alpha_add = static_cast<uint8_t>((rnd() & 0xFF) >> 4);
        p->size = 2.0f;
        p->growth = 0.4f * s.scale;
        p->position = {centre.x, centre.y + 0.1f, centre.z};
        const float t = (spread(rnd(), 30) + 1.0f) * s.scale;
        // From -90 degrees on: drop 0 flies along -x, drop 15 straight along z, drop 29 at 84
        // degrees.
        const float phi = fx_radians(static_cast<float>(6 * j - 90));
        p->velocity.x = fx_dsin(phi) * t;
        // Upward speed 0.65 to 2.14. Gravity takes 0.15 a tick, so the slowest drop turns downward
        // on its fifth moving tick.
        p->velocity.y = spread(rnd(), 150) + 1.4f;
        p->velocity.z = fx_dcos(phi) * t * zs;
    }
}

template <typename Burst>
void puffs(Burst* b, const Vec& centre, const Style& s, float zs) {
    for (int32_t j = 0; j < s.count; ++j) {
        FxGroundPuff* p = fx_pool_take(b->puffs, static_cast<int32_t>(std::size(b->puffs)));
        if (p == nullptr) continue;
        std::memset(p, 0, sizeof(*p));
        // Drawn before the life's number though used after it; swapping the two calls would change
        // which random value each field gets.
        const uint32_t r1 = rnd();
        // 18 to 33 ticks.
        p->life = p->total = static_cast<uint8_t>(((rnd() & 0xFF) >> 4) + 18);
        p->delay = static_cast<uint8_t>((r1 >> 4) & 7);
        p->flags = static_cast<uint8_t>(rnd() & 0x30);
        p->kind = static_cast<uint8_t>(b->kind);
        p->shade = static_cast<uint8_t>((rnd() & 0xFF) >> 4);
        p->alpha_add = static_cast<uint8_t>((rnd() & 0xFF) >> 4);
        p->size = 0.2f;
        p->growth = 0.3f * s.scale;
        p->position = centre;
        const float t = (spread(rnd(), 30) + 1.3f) * s.scale;
        const float phi = fx_radians(static_cast<float>(6 * j - 90));
        // Gravity stays 0 from the clearing, so a puff keeps rising 0.02 a tick.
        p->velocity = {fx_dsin(phi) * t, 0.02f, fx_dcos(phi) * t * zs};
    }
}

template <typename Burst>
void fire(Burst* b, uint8_t style) {
    if (style >= kStyles) return;  // no module asks for one
    const Style& s = kStyleTable[style];
    Vec centre = {0.0f, 0.0f, 0.0f};
    fx_mask_position(b->mask, &centre);
    // The monster's height is dropped, and the offset's y is not used: debris starts from ground
    // level.
    centre = {centre.x + b->offset.x, 0.0f, centre.z + b->offset.z};
    // Only z is mirrored. Style 1 with facing -1 throws the same way as style 0 with facing 1.
    const float zs = s.z_sign * b->facing;
    if (b->kind == kWater) {
        ripples(b, centre, s.scale);
        drops(b, centre, s, zs);
    } else {
        puffs(b, centre, s, zs);
    }
}

// Moves one puff by a tick; true when it is to be drawn. Free, waiting and groundless records give
// false.
bool puff_step(FxGroundPuff& p, FxEaseAngle form) {
    if (p.life == 0) return false;
    // Waiting costs no life: a delay of 3 skips three ticks and the puff moves on the fourth.
    if (p.delay > 0) {
        --p.delay;
        return false;
    }
    // Lowered before use, so the elapsed time below starts at 1 and a puff's last drawn tick has
    // life 0, when its record is already free.
    --p.life;
    // Guards the table index in the drawing. Life has already dropped, so such a record still
    // frees itself.
    if (p.kind == kNoGround || p.kind >= kKinds) return false;
    p.velocity.y -= static_cast<float>(p.gravity) * kPerCent;
    if (p.kind == kWater) {
        p.position.x += p.velocity.x;
        p.position.y += p.velocity.y;
        p.position.z += p.velocity.z;
        p.size += p.growth;
        // Landing frees the drop early. One starting upward at 1.4 lands on its 18th moving tick;
        // one at 2.14 is still in the air when its 24 ticks run out.
        if (p.position.y < 0.0f) {
            p.position.y = 0.0f;
            p.life = 0;
        }
        return true;
    }
    const float a = fx_ease_angle(p.total - p.life, p.total, form);
    // Between 0 and 1 for any angle; it slows the sideways drift but not the rise.
    const float ease = (fx_dcos(a) + 1.0f) / 2.0f;
    p.position.x += p.velocity.x * ease;
    p.position.z += p.velocity.z * ease;
    p.position.y += p.velocity.y;
    p.size += p.growth * (fx_dsin(a) + 1.0f) / 2.0f;
    if (p.position.y < 0.0f) p.position.y = 0.0f;
    return true;
}

void puff_draw(const FxTimelineView& view, const FxGroundPuff& p) {
    const GroundLook& look = kLooks[p.kind];
    Mtx mv;
    fx_tl_billboard(view, p.position, mv);
    GfxQuadTex q;
    fx_tl_prim_begin(&q, sizeof q, kQuadTexTag, kQuadTexProgram, look.blend, true);
    fx_tl_prim_texture(&q, fx_host().texture_lookup(look.texture), kFxWrapClamp, kFxWrapClamp);
    fx_tl_quad_cell(&q, fx_atlas_cell(0));
    FxRgba c = {static_cast<uint8_t>(look.colour.r + p.shade), static_cast<uint8_t>(look.colour.g + p.shade),
                static_cast<uint8_t>(look.colour.b + p.shade), static_cast<uint8_t>(look.colour.a + p.alpha_add)};
    // The last 15 ticks fade in even steps: alpha 100 gives 100 >> 4 = 6 a step, so 90 at life 15
    // and 6 at life 1. The product is at most 15 x 15 = 225 and fits the byte.
    if (!(p.flags & kFxGroundNoFade) && p.life <= kPuffFadeLife) c.a = static_cast<uint8_t>(p.life * (c.a >> 4));
    std::memcpy(&q.colour, &c, sizeof c);
    const float s = p.size;
    const Vec corners[4] = {{-s, s, 0.0f}, {s, s, 0.0f}, {s, -s, 0.0f}, {-s, -s, 0.0f}};
    float depth = 0.0f;
    if (!fx_tl_prim_place(&q, corners, mv, &depth)) return;
    fx_tl_quarter_turns(&q, p.flags >> kFxGroundTurnShift);
    fx_tl_prim_queue(&q, fx_bucket(depth));
}

void ring_draw(const FxTimelineView& view, const FxGroundRing& r) {
    Mtx mv;
    fx_tl_euler(view, r.turn, r.position, mv);
    FxQuadTexColours q;
    fx_tl_prim_begin(&q, sizeof q, kFxQuadTexColoursTag, kFxQuadTexColoursProgram, kFxBlendAdd,
                     (r.flags & kFxGroundRingCompareAlways) != 0);
    FxRgba a = r.colour_a, b = r.colour_b;
    a.a = fx_opening_ring_alpha(a.a, r);
    b.a = fx_opening_ring_alpha(b.a, r);
    // The first two corners lie on radius_a and the last two on radius_b, so the colour blends
    // across the band.
    q.v[0].colour = q.v[1].colour = a;
    q.v[2].colour = q.v[3].colour = b;
    fx_tl_prim_texture(&q, r.texture, kWrapRepeat, kFxWrapClamp);
    fx_opening_ring_quads(r, [&](int32_t j, const Vec corners[4]) {
        // The picture runs on around the ring: with a step of 0.5, quad 3 covers 1.5 to 2.0. This
        // is why u needs the repeating wrap.
        const float u0 = static_cast<float>(j) * r.u_step, u1 = static_cast<float>(j + 1) * r.u_step;
        const float us[4] = {u0, u1, u1, u0}, vs[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        for (int i = 0; i < 4; ++i) q.v[i].u = us[i], q.v[i].v = vs[i];
        fx_tl_prim_draw(&q, corners, mv);
    });
}

}  // namespace

void fx_ground_puffs_tick(FxGroundPuff* puffs, int32_t count, FxEaseAngle ease) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i)
        if (puff_step(puffs[i], ease)) puff_draw(view, puffs[i]);
}

void fx_ground_rings_tick(FxGroundRing* rings, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i)
        if (fx_opening_ring_age(rings[i], rings[i].turn)) ring_draw(view, rings[i]);
}

namespace {

template <typename Burst>
void burst_tick(Burst* burst, int32_t frame, FxEaseAngle ease) {
    const uint32_t kind = burst->kind & 0xFF;
    // Returns before the pools tick as well, so on these kinds nothing ages or draws.
    if (kind == kNoGround || kind >= kKinds) return;
    // A trigger of 0 is skipped even on frame 0, and triggers sharing a frame all fire.
    for (size_t i = 0; i < std::size(burst->trigger_frame); ++i)
        if (burst->trigger_frame[i] != 0 && burst->trigger_frame[i] == frame) fire(burst, burst->style[i]);
    fx_ground_puffs_tick(burst->puffs, static_cast<int32_t>(std::size(burst->puffs)), ease);
    fx_ground_rings_tick(burst->rings, static_cast<int32_t>(std::size(burst->rings)));
}

}  // namespace

void fx_ground_burst_tick(FxGroundBurst* burst, int32_t frame, FxEaseAngle ease) { burst_tick(burst, frame, ease); }

void fx_ground_burst_tick(FxGroundBurstSmall* burst, int32_t frame, FxEaseAngle ease) {
    burst_tick(burst, frame, ease);
}

void fx_ground_burst_start(FxGroundBurst* g, const FxTimelineHead& head, int32_t first_frame, uint8_t first_style,
                           int32_t second_frame, uint8_t second_style) {
    // Writes the first two triggers only. The other six keep what they hold and must be 0 to stay
    // silent.
    const FxGroundTrigger triggers[2] = {{first_frame, first_style}, {second_frame, second_style}};
    fx_ground_burst_start(g, head, triggers);
}
