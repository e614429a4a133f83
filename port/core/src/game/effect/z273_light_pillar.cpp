// z273: an aura on the ground under every target: a ring band widens, a pillar
// of light of two scrolling layers rises out of it and fades towards its top,
// motes rise along it on small circling paths and streaks shoot up its wall.
// The start argument picks one of four colourings. No hit; it ends once the
// aura has faded, on frame 142.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/effect/effect_work.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_ground_aura_module.h"
#include "port/core/src/game/fxkit/fx_sprite_sets.h"

namespace {

constexpr int32_t kActorJoint = 111;
constexpr int32_t kTextures[4] = {37, 58, 45, 7};
// The motes and streaks stop and the aura fades from the same frame.
constexpr FxAuraSchedule kSchedule = {.aura_from = 10, .play_from = 60, .stop_from = 120, .fade_from = 120};

// Seventeen points close the pillar's circle: the last lies on the first, which leaves 16 columns
// between them. kPillarRows can't change alone, because build_pillar writes exactly three heights
// and draw_pillar takes row 1 for the topmost.
constexpr int32_t kRingPoints = 33, kPillarPoints = 17, kPillarRows = 2;
constexpr int32_t kMotes = 48, kStreaks = 32;
constexpr float kSizePerScale = 20.0f;
// 1/16384, the inverse of a full life of 0x4000: it turns a life level into a share from 0 to 1.
constexpr float kPerLevel = 6.1035156e-05f;
constexpr float kOddMoteGrowth = 1.5f;
constexpr int32_t kBlend = 1;
// Texels across one column. Sixteen columns of 4 make 64, the width in tex_size, so the last
// column ends where the first begins and shows no seam. tex_step[0] in aura_init holds the same 4
// and has to change with it.
constexpr int32_t kPillarColumnWidth = 4;
constexpr int16_t kSecondLayerShift = 4;

// The aura's first phase; from the schedule's play frame on it is 1, the pillar rising.
constexpr int32_t kRingGrowing = 0;

// What has to last from tick to tick. Levels, phases and master are measured against kFxLifeFull;
// a negative mote or streak phase is a wait before its first flight.
struct Aura {
    uint32_t tex_spare_a, tex_pillar, tex_atlas, tex_spare_b;
    Vec target_point[kEffectWorkRows];
    Vec position;
    float size;
    int32_t phase;
    int32_t ticks;
    int32_t master, fade_step;
    int32_t ring_level, ring_step;
    float ring_radius, ring_spacing;
    // Two RGBA colours in a row: bytes 0 to 3 for the ring's centre, 4 to 7 for its edge.
    uint8_t ring_rgba[8];
    int32_t pillar_level, pillar_step;
    float pillar_radius, pillar_height;
    uint8_t pillar_rgb[6];  // R1 R2 G1 G2 B1 B2
    uint8_t pillar_alpha[2];
    int16_t tex_size[2], tex_origin[2], tex_step[2];
    int32_t mote_phase[kMotes];
    int32_t mote_step, mote_spin_base, mote_spin_spread, mote_roll_step;
    float mote_rise, mote_orbit_base, mote_orbit_spread, mote_size_base, mote_size_amp, mote_size_wobble;
    uint8_t mote_rgba[4];
    int16_t atlas_size[2], atlas_cell[2], atlas_cell_size[2];
    int32_t streak_phase[kStreaks];
    int32_t streak_step, streak_length;
    float streak_width_base, streak_width_wobble, streak_height, streak_radius_base, streak_radius_spread;
    uint8_t streak_rgba[4];
    int16_t streak_atlas_size[2], streak_cell[2], streak_cell_size[2];
};

static_assert(sizeof(FxAuraWork<Aura>) <= kEffectSlotAreaBytes);

// Geometry that build derives from Aura and draw only reads. Anything that must survive into the
// next tick belongs in Aura instead.
struct Scratch {
    Vec ring_points[kFxGroundRingCircles * kRingPoints];
    Vec pillar_points[kPillarPoints];
    float pillar_heights[kPillarRows + 1];
    Vec mote_point[kMotes];
    float mote_size[kMotes];
    FxRgba mote_colour[kMotes];
    Vec streak_head[kStreaks], streak_tail[kStreaks];
    float streak_width[kStreaks];
    uint8_t streak_alpha[kStreaks];
};

// The colourings by start argument: the ring's edge, the pillar's layers
// (R1 R2 G1 G2 B1 B2) and the motes' atlas cell.
struct Colouring {
    uint8_t edge[4], pillar[6];
    int16_t cell[2];
};
constexpr Colouring kColourings[4] = {
    {{0x00, 0x40, 0x80, 0x60}, {0x20, 0x20, 0x80, 0x40, 0x80, 0x80}, {32, 32}},
    {{0x80, 0x80, 0x00, 0x60}, {0x80, 0x80, 0x80, 0x80, 0x20, 0x20}, {64, 0}},
    {{0x80, 0x00, 0x00, 0x60}, {0x80, 0x80, 0x20, 0x20, 0x20, 0x20}, {0, 32}},
    {{0x60, 0x00, 0x80, 0x60}, {0x80, 0x60, 0x20, 0x20, 0x60, 0x80}, {96, 32}},
};

// Flights still waiting have negative phases; clamped to 0 they sit at the foot of the pillar
// instead of sinking below the ground.
int32_t clamp_level(int32_t v) { return v < 0 ? 0 : (v > kFxLifeFull ? kFxLifeFull : v); }
float abs_of(float v) { return v < 0.0f ? -v : v; }

// The memset is what puts phase, ring_level, pillar_level and tex_origin at zero, so only non-zero
// fields are set afterwards. All four textures are taken, the two spare ones as well, and the
// result of that is handed back to the caller.
int aura_init(Aura* a, int32_t variant) {
    std::memset(a, 0, sizeof(*a));
    uint32_t tex[4];
    const int all = fx_textures_take(tex, kTextures, 4);
    a->tex_spare_a = tex[0], a->tex_pillar = tex[1], a->tex_atlas = tex[2], a->tex_spare_b = tex[3];
    // Arguments 0 to 2 pick their own row; every other value, negative ones included, gets row 3,
    // so the index can't leave the table.
    const Colouring& c = kColourings[variant >= 0 && variant <= 2 ? variant : 3];
    a->master = kFxLifeFull, a->fade_step = 768;
    a->ring_step = 512, a->ring_radius = 10.0f, a->ring_spacing = 4.0f;
    a->ring_rgba[0] = a->ring_rgba[1] = a->ring_rgba[2] = 0x80, a->ring_rgba[3] = 0x60;
    std::memcpy(&a->ring_rgba[4], c.edge, sizeof c.edge);
    a->pillar_step = 512, a->pillar_radius = 10.0f, a->pillar_height = 70.0f;
    std::memcpy(a->pillar_rgb, c.pillar, sizeof c.pillar);
    a->pillar_alpha[0] = a->pillar_alpha[1] = 0x80;
    a->tex_size[0] = a->tex_size[1] = 64;
    a->tex_step[0] = 4, a->tex_step[1] = 32;
    // Spreads the starts evenly over one life: mote 1 waits at -341, mote 47 at -16042. At 512 a
    // tick a flight takes 32 ticks, so once all have started they fill the whole height of the
    // pillar.
    for (int32_t k = 0; k < kMotes; ++k) a->mote_phase[k] = -(kFxLifeFull * k / kMotes);
    a->mote_step = 512, a->mote_spin_base = 512, a->mote_spin_spread = 768, a->mote_roll_step = 768;
    a->mote_rise = 70.0f, a->mote_orbit_base = 8.0f, a->mote_orbit_spread = 2.0f;
    a->mote_size_base = 2.5f, a->mote_size_amp = 0.5f, a->mote_size_wobble = 2.0f;
    a->mote_rgba[0] = a->mote_rgba[1] = a->mote_rgba[2] = a->mote_rgba[3] = 0x80;
    a->atlas_size[0] = 128, a->atlas_size[1] = 64;
    a->atlas_cell[0] = c.cell[0], a->atlas_cell[1] = c.cell[1];
    a->atlas_cell_size[0] = a->atlas_cell_size[1] = 32;
    // 32 streaks 512 apart also span one full life. With a step of 1024 a flight lasts 16 ticks
    // and two streaks set off per tick.
    for (int32_t k = 0; k < kStreaks; ++k) a->streak_phase[k] = -512 * k;
    a->streak_step = 1024, a->streak_length = 0x1000;
    a->streak_width_base = 0.5f, a->streak_width_wobble = 0.5f, a->streak_height = 70.0f;
    a->streak_radius_base = 8.0f, a->streak_radius_spread = 2.0f;
    a->streak_rgba[0] = a->streak_rgba[1] = a->streak_rgba[2] = a->streak_rgba[3] = 0x80;
    a->streak_atlas_size[0] = 128, a->streak_atlas_size[1] = 64;
    // This 16 by 16 cell lies inside the 32 by 32 cell at the atlas origin, which none of the
    // colourings uses for its motes.
    a->streak_cell[0] = a->streak_cell[1] = 16;
    a->streak_cell_size[0] = a->streak_cell_size[1] = 16;
    return all;
}

// The height follows a quarter sine, so the pillar shoots up and then settles: at level 0x2000 it
// already stands at 0.707 * 70 = 49.5, with the middle row at 24.7.
void build_pillar(const Aura& a, Scratch* s) {
    const float h = fx_sin16(clamp_level(a.pillar_level)) * a.pillar_height;
    s->pillar_heights[0] = 0.0f, s->pillar_heights[1] = h / 2.0f, s->pillar_heights[2] = h;
    for (int32_t j = 0; j < kPillarPoints; ++j) {
        // A full turn is 0x10000, so 16 steps of 0x1000 go once round; adding 0x4000, a quarter
        // turn, gives the cosine.
        const int64_t angle = int64_t{0x1000} * j;
        s->pillar_points[j] = {fx_sin16(angle) * a.pillar_radius, 0.0f, fx_sin16(angle + 0x4000) * a.pillar_radius};
    }
}

FxRgba with_alpha(const uint8_t rgb[3], uint8_t alpha) { return {rgb[0], rgb[1], rgb[2], alpha}; }

void build_motes(const Aura& a, Scratch* s) {
    const uint8_t faded = fx_faded_alpha(a.mote_rgba[3], a.master);
    const float ticks = static_cast<float>(a.ticks);
    for (int64_t k = 0; k < kMotes; ++k) {
        // Scattered angles computed from the index alone. With no random source, a mote gets the
        // same values on every build and moves smoothly without its place being stored.
        const int64_t f = 22627 + 9048 * k, d = 9046 + 21336 * k + 4952 * k * (k - 1) / 2, e = 21539 + 22611 * k;
        const int32_t p = a.mote_phase[k];
        const int32_t u = clamp_level(p);
        // The angle is worked out afresh from ticks, not accumulated. Each mote turns by 512 to
        // 1280 per tick, so a circle takes between 128 and about 51 ticks.
        const int64_t turn = fx_trunc(abs_of(fx_sin16(e) * static_cast<float>(a.mote_spin_spread)) * ticks +
                                      static_cast<float>(a.mote_spin_base) * ticks);
        const float r = abs_of(fx_sin16(f) * a.mote_orbit_spread) + a.mote_orbit_base;
        // Height grows linearly with the phase, 35 at half life and 70 at the end, unlike the
        // streaks, whose rise slows down.
        s->mote_point[k] = {fx_sin16(d + turn) * r, static_cast<float>(u) * a.mote_rise * kPerLevel,
                            fx_sin16(d + turn + 0x4000) * r};
        // The size starts at 2.5 on the ground and ends between 3 and 5, depending on the mote's
        // own wobble.
        float size = (abs_of(fx_sin16(e) * a.mote_size_wobble) + a.mote_size_amp) * fx_sin16(u) + a.mote_size_base;
        uint8_t alpha = p <= 0x1FFF ? a.mote_rgba[3] : static_cast<uint8_t>(((kFxLifeFull - u) * faded) >> 13);
        // Every other tick the motes are half as large again at half the alpha, which makes them
        // twinkle.
        if (a.ticks & 1) {
            size *= kOddMoteGrowth;
            alpha = static_cast<uint8_t>(alpha >> 1);
        }
        s->mote_size[k] = size;
        s->mote_colour[k] = with_alpha(a.mote_rgba, alpha);
    }
}

void build_streaks(const Aura& a, Scratch* s) {
    const uint8_t faded = fx_faded_alpha(a.streak_rgba[3], a.master);
    for (int64_t k = 0; k < kStreaks; ++k) {
        const int64_t d = 9046 + 25432 * k, e = 21539 + 22611 * k;
        const int32_t q = a.streak_phase[k];
        // The tail runs streak_length behind the head and stays on the ground until the head has
        // passed 0x1000. At u = 0x2000 the head is at 49.5 and the tail at sin(0x1000) * 70 =
        // 26.8.
        const int32_t u = clamp_level(q), u2 = clamp_level(u - a.streak_length);
        const float r = abs_of(fx_sin16(e) * a.streak_radius_spread) + a.streak_radius_base;
        const float x = fx_sin16(d) * r, z = fx_sin16(d + 0x4000) * r;
        s->streak_head[k] = {x, fx_sin16(u) * a.streak_height, z};
        s->streak_tail[k] = {x, fx_sin16(u2) * a.streak_height, z};
        s->streak_width[k] = abs_of(fx_sin16(e) * a.streak_width_wobble) + a.streak_width_base;
        // Full alpha for the first half of the flight, then a straight fall to 0: at 0x3000 it is
        // 0x1000 * faded >> 13, half of faded. Both branches agree at 0x2000, so there is no jump.
        s->streak_alpha[k] = q < 0x2000 ? faded : static_cast<uint8_t>(((kFxLifeFull - u) * faded) >> 13);
    }
}

void draw_ground_ring(const Aura& a, const Scratch& s, const Mtx m) {
    const uint8_t centre = fx_faded_alpha(a.ring_rgba[3], a.master), edge = fx_faded_alpha(a.ring_rgba[7], a.master);
    fx_ground_ring_draw(s.ring_points, kRingPoints, with_alpha(&a.ring_rgba[0], centre),
                        with_alpha(&a.ring_rgba[4], edge), kBlend, m);
}

void draw_pillar(const Aura& a, const Scratch& s, const Mtx m) {
    FxQuadTexColours q;
    // A texture gone since the start leaves the pillar queued without one.
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(a.tex_pillar), kBlend);
    // The scroll offset wraps at the texture size; a size of 0 gives no scrolling and avoids a
    // modulo by zero.
    const int32_t tu = a.tex_size[0] != 0 ? a.ticks % a.tex_size[0] : 0;
    const int32_t tv = a.tex_size[1] != 0 ? a.ticks % a.tex_size[1] : 0;
    FxRgba colour[2];
    for (int l = 0; l < 2; ++l) {
        // The layers' colours are interleaved: for start argument 0, layer 0 gets 20 80 80 and
        // layer 1 gets 20 40 80 (hex).
        const uint8_t rgb[3] = {a.pillar_rgb[l], a.pillar_rgb[2 + l], a.pillar_rgb[4 + l]};
        colour[l] = with_alpha(rgb, fx_faded_alpha(a.pillar_alpha[l], a.master));
    }
    // The layers slide sideways in opposite directions while both move the same way vertically. On
    // tick 70 the offset is 6, giving u1 = 6, u2 = -6 and v_top = -6.
    const int16_t u1 = static_cast<int16_t>(a.tex_origin[0] + tu), u2 = static_cast<int16_t>(a.tex_origin[0] - tu);
    int16_t v_top = static_cast<int16_t>(a.tex_origin[1] - tv);
    const auto raised = [&](int32_t j, int32_t row) {
        return Vec{s.pillar_points[j].x, s.pillar_points[j].y + s.pillar_heights[row], s.pillar_points[j].z};
    };
    for (int32_t r = 0; r < kPillarRows; ++r) {
        // The upper row fades out to its top edge.
        const bool clear[4] = {false, false, r == 1, r == 1};
        for (int32_t k = 0; k + 1 < kPillarPoints; ++k) {
            const Vec corners[4] = {raised(k, r), raised(k + 1, r), raised(k + 1, r + 1), raised(k, r + 1)};
            const int32_t uk = kPillarColumnWidth * k;
            const FxScrollLayer layers[2] = {{colour[0], u1 + uk, v_top},
                                             {colour[1], u2 + uk, static_cast<int16_t>(v_top + kSecondLayerShift)}};
            fx_scroll_layers_add(&q, corners, m, layers, a.tex_step, a.tex_size, clear);
        }
        // The next row carries on 32 texels further, where this one ended, so the two rows
        // together cover the 64 texels once.
        v_top = static_cast<int16_t>(v_top + a.tex_step[1]);
    }
}

void draw_motes(const Aura& a, const Scratch& s, const Mtx m) {
    fx_aura_motes_draw({a.tex_atlas, a.atlas_size, a.atlas_cell, a.atlas_cell_size, kMotes, a.mote_phase, s.mote_point,
                        s.mote_size, a.size, s.mote_colour, a.ticks, a.mote_roll_step},
                       m);
}

// Streaks still waiting are not skipped: their head and tail coincide, so the quad has no height.
void draw_streaks(const Aura& a, const Scratch& s, const Mtx m) {
    FxQuadTexColours q;
    // A texture gone since the start leaves the streaks queued without one.
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(a.tex_atlas), kBlend);
    const float w = a.streak_atlas_size[0], h = a.streak_atlas_size[1];
    const float x0 = a.streak_cell[0], y0 = a.streak_cell[1], cw = a.streak_cell_size[0], ch = a.streak_cell_size[1];
    // The cell inset by one texel, so that no neighbour bleeds in.
    const float u0 = fx_div(x0 + 1.0f, w), u1 = fx_div(x0 + cw - 1.0f, w);
    // With the numbers from aura_init, u runs from 17/128 to 31/128 and v from 17/64 to 31/64.
    const float v0 = fx_div(y0 + 1.0f, h), v1 = fx_div(y0 + ch - 1.0f, h);
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    for (int32_t k = 0; k < kStreaks; ++k) {
        Vec head, tail;
        float head_depth = 0.0f, tail_depth = 0.0f;
        point_view_transform(&s.streak_head[k], m, &head, &head_depth);
        point_view_transform(&s.streak_tail[k], m, &tail, &tail_depth);
        const float wk = s.streak_width[k];
        // The width is added after the transform, along the camera's x axis, so a streak faces the
        // viewer from any side. wk is half the full width.
        const Vec corners[4] = {{head.x - wk, head.y, head.z}, {head.x + wk, head.y, head.z},
                                {tail.x + wk, tail.y, tail.z}, {tail.x - wk, tail.y, tail.z}};
        for (int n = 0; n < 4; ++n) {
            q.v[n].colour = with_alpha(a.streak_rgba, s.streak_alpha[k]);
            q.v[n].u = us[n], q.v[n].v = vs[n];
            q.v[n].x = corners[n].x, q.v[n].y = corners[n].y, q.v[n].z = corners[n].z;
        }
        fx_host().prim_add(&q, fx_bucket(tail_depth));
    }
}

void advance_flights(int32_t* phases, int32_t n, int32_t step, bool wrap) {
    for (int32_t k = 0; k < n; ++k) {
        int32_t& p = phases[k];
        p += step;
        // Subtracting a life instead of resetting to 0 keeps the remainder, and with it the
        // spacing between flights: 16000 + 512 becomes 128. Without wrap the phase stays at full
        // life, where the alpha is 0. One subtraction is enough only while step is below
        // kFxLifeFull.
        if (p >= kFxLifeFull) p = wrap ? p - kFxLifeFull : kFxLifeFull;
    }
}

// Which counters move depends on the phase alone. The ring widens only in phase 0 and keeps the
// level it has reached; at 512 a tick it needs 32 ticks, and the schedule gives it 50, from frame
// 10 to 60. Bringing play_from closer than that would leave the ring narrower.
void advance(Aura* a) {
    if (a->phase < kRingGrowing) return;
    if (a->phase == kRingGrowing) {
        a->ring_level = a->ring_level + a->ring_step < kFxLifeFull ? a->ring_level + a->ring_step : kFxLifeFull;
        return;
    }
    if (a->phase <= kEffectPhaseFadeMiddle) {
        a->pillar_level = a->pillar_level + a->pillar_step < kFxLifeFull ? a->pillar_level + a->pillar_step : kFxLifeFull;
        advance_flights(a->mote_phase, kMotes, a->mote_step, true);
        advance_flights(a->streak_phase, kStreaks, a->streak_step, true);
        return;
    }
    // Flights under way finish but don't start again. Meanwhile master falls by 768 a tick and
    // reaches 0 on the 22nd, which is how a fade from frame 120 ends on 142.
    advance_flights(a->mote_phase, kMotes, a->mote_step, false);
    advance_flights(a->streak_phase, kStreaks, a->streak_step, false);
    fx_aura_fade(&a->master, a->fade_step, &a->phase);
}

void build(const Aura& a, Scratch* s) {
    fx_ground_ring_build(a.ring_level, a.ring_radius, a.ring_spacing, kRingPoints, s->ring_points);
    build_pillar(a, s);
    build_motes(a, s);
    build_streaks(a, s);
}

// The points in Scratch are built around the origin; root_modelview carries them into camera
// space, so build has to run before this.
void draw(EffectWorkHeader* h, Aura* a, Scratch* s, int32_t) {
    draw_ground_ring(*a, *s, h->root_modelview);
    draw_pillar(*a, *s, h->root_modelview);
    draw_motes(*a, *s, h->root_modelview);
    draw_streaks(*a, *s, h->root_modelview);
}

constexpr FxAuraModule<Aura, Scratch> kModule = {
    .actor_joint = kActorJoint, .schedule = kSchedule, .size_per_scale = kSizePerScale, .height_stretch = 1.0f,
    .start = aura_init, .build = build, .draw = draw, .advance = advance};

}  // namespace

extern const uint32_t z273_work_size = kEffectWorkHeaderBytes;

void z273_prolog() {}

void z273_epilog() { fx_release_lights(1); }

int32_t z273_main(void* work, int32_t command) { return fx_aura_main(work, command, kModule); }
