// b022: streaks converge onto the attacker while small discs open around it;
// then a beam shoots to where the target stood: a textured cylinder with a
// core line and five helices wound around it, discs at the ends of every line,
// rings expanding at the attacker, halos rising past the target and bursts of
// spikes at the line starts. The beam's tail then runs in to the target and
// its discs shrink away. A quad whose texture is missing is queued without
// one all the same.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_converge.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_quads.h"

namespace {

// Levels and lives are fixed point with 0x4000 as 1.0, so 0x2000 is one half. Angles use another
// scale, where 0x10000 is a full turn and 0x4000 a quarter; the halos feed one value to both.
constexpr int32_t kFull = 0x4000;
// The same 1.0 for float divisions; it has to stay equal to kFull.
constexpr float kFullF = 16384.0f;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kActorPoints = 1;
constexpr int32_t kActorJoints[kActorPoints] = {57};
// The order matters: beam_init takes the handles by position as beam, halo and spike.
constexpr int32_t kTextures[3] = {49, 18, 37};
constexpr FxEnding kEnding = {.cap = 300, .rule = FxCap::at_least, .hit_answer = kFxHit};
constexpr FxConvergeLook kStreaks = {.stagger = 160, .speed = 512, .accel = 40, .radius = 24.0f, .width = 0.8f,
                                     .spacing = 1024, .head_rgba = {0x40, 0x60, 0x80, 0x80},
                                     .tail_rgba = {0x40, 0x60, 0x80, 0x80}};

// The main's stage raises, by frame.
constexpr int32_t kStreaksStopFrame = 30, kGrowFrame = 40, kNarrowFrame = 70;

// The beam part's stages.
enum BeamStage : int32_t {
    kGathering = 0,
    kGrowing = 4,
    // Entered from inside stages() when the reach is complete, not by a frame number. The stages
    // are compared with < and >=, so their numeric order is part of the logic.
    kFull5 = 5,
    kNarrowing = kEffectPhaseFadeFirst,
    kTailing = kEffectPhaseFadeMiddle,
    kShrinking = kEffectPhaseFadeLast,
};

constexpr int32_t kLines = 6;      // the axis and five helices; also the rings, halos and spheres
// Nine rings make eight slices and 17 points make 16 sides; the last point repeats the first to
// close the tube. cylinder_build has the matching 0.125 and 0x1000 written out.
constexpr int32_t kCylRings = 9, kCylPoints = 17;
// 33 points give 32 segments, the 32 that ribbons_build divides by.
constexpr int32_t kLinePoints = 33;
// 24 steps round the circle plus a closing point equal to the first, so drawing code can use k + 1
// without wrapping.
constexpr int32_t kCirclePoints = 25;
constexpr int32_t kHaloPoints = 24;
constexpr int32_t kSpikes = 64;
// One and a half times kFull: a halo is at full strength up to 0x4000 and fades over the remaining
// 0x2000.
constexpr int32_t kHaloLife = 0x6000;
// Sixths of a full turn, rounded down, which set the ring centres evenly round the axis.
constexpr int32_t kHexagon[kLines] = {0, 0x2AAA, 0x5555, 0x8000, 0xAAAA, 0xD555};

// Per-element colours, one byte array per channel.
struct Rgba6 {
    uint8_t c[4][kLines];
    // Gathers one element's colour from the separate channel rows.
    FxRgba at(int32_t e) const { return {c[0][e], c[1][e], c[2][e], c[3][e]}; }
};
struct Rgb6 {
    uint8_t c[3][kLines];
    // Alpha is not stored with these colours, so the caller passes the current fade or 0 for a
    // transparent edge.
    FxRgba at(int32_t e, uint8_t alpha) const { return {c[0][e], c[1][e], c[2][e], alpha}; }
};

// State that lasts from update to update. start() clears it with memset before beam_init fills it,
// so its members must stay plain data.
struct HelixBeamPart {
    uint32_t beam_tex, halo_tex, spike_tex;
    Vec origin;
    int32_t counter;
    int32_t phase;
    int32_t fade_level, fade_step;
    int32_t spike_level, spike_fade_step;
    int32_t tail_level, tail_step;
    int32_t reach, reach_step;
    float beam_radius;
    int16_t beam_scroll_u, beam_scroll_v;
    int16_t beam_tex_width, beam_tex_height;
    int16_t beam_cell_u, beam_cell_v;
    FxRgba beam_rgba_start, beam_rgba_end;
    int32_t ribbon_life[kLines];
    int32_t ribbon_step;
    float ribbon_width, ribbon_halo;
    float helix_radius, helix_spin;
    Rgba6 ribbon_core_rgba, ribbon_edge_rgba;
    float disc_inner, disc_outer;
    Rgba6 disc_core_rgba, disc_edge_rgba;
    int32_t disc_flicker_angle;
    float disc_flicker_scale;
    float end_disc_scale[kLines];
    int32_t disc_level, disc_step;
    float ring_radius, ring_width;
    Rgb6 ring_mid_rgb, ring_edge_rgb;
    uint8_t ring_alpha[kLines];
    int32_t ring_flicker_angle;
    int32_t ring_life[kLines];
    int32_t ring_step;
    int32_t halo_life[kLines];
    int32_t halo_step;
    float halo_radius, halo_rise;
    float halo_size_base, halo_size_grow;
    Rgb6 halo_palette;
    uint8_t halo_alpha;
    int32_t spike_life[kLines];
    int32_t spike_step, spike_spin;
    float spike_radius;
    float spike_base_width, spike_tip_width;
    Rgb6 spike_rgb;
    uint8_t spike_alpha;
    Rgb6 spike_tip_rgb;
};

// b022_main casts the raw work pointer to this type, and the shared frame functions work on the
// header inside it.
struct Work {
    EffectWorkHeader header;
    HelixBeamPart beam;
    FxConvergePart streaks;
};
static_assert(sizeof(Work) <= 0x8000);

struct Offsets {
    float x[kCirclePoints], z[kCirclePoints];
};

// Scratch geometry for a single update, created uninitialised on the stack. The build functions
// fill it in the beam's own space, where y runs along the axis from attacker to target, and the
// draw functions turn it into view space.
struct HelixBeamFrame {
    Vec beam_from, beam_to, beam_dir;
    float beam_length;
    Vec ring_centre[kLines];
    Offsets ring_circle[kLines][2];
    uint8_t ring_fade[kLines];
    Vec spike_centre[kLines];
    Vec spike_at[kLines][kSpikes];
    int32_t spike_shown[kLines];
    uint8_t spike_fade[kLines];
    Vec cylinder_at[kCylRings][kCylPoints];
    Vec ribbon_at[kLines][kLinePoints];
    Vec disc_centre[kLines][2];
    // Four circles a line: inner and outer at its start, then inner and outer at its far end, so
    // end c uses 2 * c and 2 * c + 1.
    Offsets disc_circle[kLines][4];
    float disc_radii[kLines][4];
    Vec halo_at[kLines][kHaloPoints];
    uint8_t halo_fade[kLines];
    float halo_size[kLines];
};

// The table's colours, element by element (R G B A).
constexpr uint8_t kRibbonCore[kLines][4] = {{0x70, 0x70, 0x80, 0x80}, {0x70, 0x80, 0x70, 0x80}, {0x80, 0x70, 0x70, 0x80},
                                            {0x80, 0x80, 0x70, 0x80}, {0x70, 0x70, 0x80, 0x80}, {0x80, 0x70, 0x80, 0x80}};
constexpr uint8_t kRibbonEdge[kLines][4] = {{0x00, 0x00, 0x80, 0x80}, {0x00, 0x80, 0x20, 0x80}, {0x80, 0x20, 0x00, 0x80},
                                            {0x80, 0x80, 0x00, 0x80}, {0x00, 0x40, 0x80, 0x80}, {0x80, 0x20, 0x80, 0x80}};
constexpr uint8_t kDiscCore[kLines][4] = {{0xE0, 0xE0, 0xFF, 0x80}, {0xE0, 0xFF, 0xE0, 0x80}, {0xFF, 0xE0, 0xE0, 0x80},
                                          {0xFF, 0xFF, 0xE0, 0x80}, {0x70, 0x70, 0x80, 0x80}, {0xFF, 0xE0, 0xFF, 0x80}};
constexpr uint8_t kDiscEdge[kLines][4] = {{0x00, 0x20, 0x80, 0x60}, {0x00, 0x80, 0x20, 0x60}, {0x80, 0x20, 0x00, 0x60},
                                          {0x80, 0x80, 0x00, 0x60}, {0x00, 0x40, 0x80, 0x60}, {0x80, 0x20, 0x80, 0x60}};
constexpr uint8_t kRingMid[kLines][3] = {{0x40, 0x40, 0x80}, {0x40, 0x80, 0x40}, {0x80, 0x40, 0x40},
                                         {0x80, 0x80, 0x40}, {0x40, 0x40, 0x80}, {0x80, 0x40, 0x80}};
constexpr uint8_t kRingEdge[kLines][3] = {{0x00, 0x10, 0x80}, {0x00, 0x80, 0x10}, {0x80, 0x10, 0x00},
                                          {0x80, 0x80, 0x10}, {0x00, 0x40, 0x80}, {0x80, 0x10, 0x80}};
constexpr uint8_t kHaloPalette[kLines][3] = {{0x20, 0x40, 0xFF}, {0x20, 0xFF, 0x40}, {0xFF, 0x40, 0x20},
                                             {0xFF, 0xFF, 0x40}, {0x70, 0x70, 0x80}, {0xFF, 0x40, 0xFF}};
constexpr uint8_t kSpike[kLines][3] = {{0x70, 0x70, 0x80}, {0x70, 0x80, 0x70}, {0x80, 0x70, 0x70},
                                       {0x80, 0x80, 0x70}, {0x70, 0x70, 0x80}, {0x80, 0x70, 0x80}};
constexpr uint8_t kSpikeTip[kLines][3] = {{0x00, 0x20, 0x80}, {0x00, 0x80, 0x20}, {0x80, 0x20, 0x00},
                                          {0x80, 0x80, 0x00}, {0x00, 0x40, 0x80}, {0x80, 0x20, 0x80}};

// Turns tables written one element a row into the part's channel-first arrays. The channel count
// is deduced from the table, so one function serves three-byte and four-byte colours.
template <int Channels, typename Colours>
void fill(Colours* out, const uint8_t (&rows)[kLines][Channels]) {
    for (int32_t e = 0; e < kLines; ++e)
        for (int ch = 0; ch < Channels; ++ch) out->c[ch][e] = rows[e][ch];
}

// The halos pass kHaloLife as the top, because their life runs past kFull.
int32_t clamp_level(int32_t v, int32_t top = kFull) { return v < 0 ? 0 : (v > top ? top : v); }
// Stops at kFull but has no lower bound, so a negative value would simply count up.
int32_t raised(int32_t v, int32_t step) { return v + step > kFull ? kFull : v + step; }
bool odd(int32_t v) { return (v & 1) != 0; }
void queue(const void* prim, int32_t bucket) { fx_host().prim_add(prim, bucket); }
// The result is built in a local first, so a caller may store it over the point it passed in, as
// ribbons_draw does.
Vec to_view(const Mtx m, const Vec& p, float* depth) {
    Vec out;
    point_view_transform(&p, m, &out, depth);
    return out;
}
// Keeping the colour and dropping only alpha lets an edge fade out without shifting towards black.
FxRgba clear_alpha(FxRgba c) { return {c.r, c.g, c.b, 0}; }

void beam_init(Work* w) {
    HelixBeamPart& p = w->beam;
    uint32_t handles[3];
    fx_textures_take(handles, kTextures, 3);
    p.beam_tex = handles[0], p.halo_tex = handles[1], p.spike_tex = handles[2];
    w->header.root_scale = {1.0f, 1.0f, 1.0f};
    p.counter = 0, p.phase = kGathering;
    // The discs' fade takes eleven updates: ten steps of 0x600 leave 0x400, and the eleventh goes
    // below zero and is set to 0.
    p.fade_level = kFull, p.fade_step = 0x600;
    p.spike_level = kFull, p.spike_fade_step = 0x800;
    p.tail_level = kFull, p.tail_step = 0x800;
    // Eight steps of 0x800 make up 0x4000, so the beam needs eight updates to reach the target.
    p.reach = 0, p.reach_step = 0x800;
    p.beam_radius = 2.0f;
    p.beam_scroll_u = 1, p.beam_scroll_v = 16;
    p.beam_tex_width = p.beam_tex_height = 128;
    p.beam_cell_u = 16, p.beam_cell_v = 32;
    p.beam_rgba_start = p.beam_rgba_end = {0x30, 0x30, 0x80, 0x80};
    // Equal to reach_step, so the lines grow at the same pace as the cylinder; changing one alone
    // would pull them apart.
    p.ribbon_step = 0x800;
    p.ribbon_width = 0.5f, p.ribbon_halo = 4.0f;
    // 2048 is 1/32 of a turn, so the helices go round once in 32 updates.
    p.helix_radius = 6.0f, p.helix_spin = 2048.0f;
    fill(&p.ribbon_core_rgba, kRibbonCore);
    fill(&p.ribbon_edge_rgba, kRibbonEdge);
    p.disc_inner = 5.0f, p.disc_outer = 12.0f;
    fill(&p.disc_core_rgba, kDiscCore);
    fill(&p.disc_edge_rgba, kDiscEdge);
    // 0x555 is half of one 24th of a turn: on odd updates the rim's corners lie midway between
    // those of even updates, which makes the discs flicker.
    p.disc_flicker_angle = 0x555, p.disc_flicker_scale = 1.05f;
    p.disc_level = 0, p.disc_step = 256;
    p.ring_radius = 64.0f, p.ring_width = 10.0f;
    fill(&p.ring_mid_rgb, kRingMid);
    fill(&p.ring_edge_rgb, kRingEdge);
    p.ring_flicker_angle = 0x555;
    p.ring_step = 0x200;
    // A halo's life takes 24 updates, 0x6000 / 0x400.
    p.halo_step = 0x400;
    p.halo_radius = 2.0f, p.halo_rise = 16.0f;
    p.halo_size_base = 4.0f, p.halo_size_grow = 8.0f;
    fill(&p.halo_palette, kHaloPalette);
    p.halo_alpha = 0x80;
    p.spike_step = 0x800, p.spike_spin = 336;
    p.spike_radius = 24.0f;
    p.spike_base_width = 0.0f, p.spike_tip_width = 1.0f;
    fill(&p.spike_rgb, kSpike);
    p.spike_alpha = 0xFF;
    fill(&p.spike_tip_rgb, kSpikeTip);
    for (int32_t e = 0; e < kLines; ++e) {
        p.ribbon_life[e] = 0;
        p.end_disc_scale[e] = 0.0f;
        p.ring_alpha[e] = 0x80;
        p.ring_life[e] = 0;
        // Negative lives hold the halos back. Each starts 0x1000, or four updates, after the one
        // before, and six such gaps fill the 0x6000 cycle exactly, so the halos stay evenly spread
        // as they repeat.
        p.halo_life[e] = -0x1000 * e;
        p.spike_life[e] = 0;
    }
}

// Where the beam starts along its axis, and how far a level of it reaches from there.
float tail_of(const HelixBeamPart& p, const HelixBeamFrame& f) {
    // Zero while tail_level is full. At 0x3000 a beam 100 long starts 25 along its axis.
    return static_cast<float>(kFull - p.tail_level) * f.beam_length / kFullF;
}
// The level scales only what the tail has left. With length 100 and a tail of 25, level 0x2000
// gives 37.5 and full level gives 75, so a fully grown beam still ends at the target while its
// tail runs in.
float span(const HelixBeamPart& p, const HelixBeamFrame& f, int32_t level) {
    return (f.beam_length - tail_of(p, f)) * static_cast<float>(clamp_level(level)) / kFullF;
}

void cylinder_build(const HelixBeamPart& p, HelixBeamFrame* f) {
    const float tail = tail_of(p, *f), reach = span(p, *f, p.reach);
    for (int32_t i = 0; i < kCylRings; ++i) {
        // Ring 0 sits at the tail and ring 8 at tail plus reach; the rings between are spread
        // evenly, so the slices stretch as the beam grows.
        const float y = static_cast<float>(i) * reach * 0.125f + tail;
        for (int32_t j = 0; j < kCylPoints; ++j)
            f->cylinder_at[i][j] = {fx_sin16(0x1000 * j) * p.beam_radius, y, fx_cos16(0x1000 * j) * p.beam_radius};
    }
}

void cylinder_draw(const EffectWorkHeader* h, const HelixBeamPart& p, const HelixBeamFrame& f) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p.beam_tex), kBlendAdd);
    // Corners 0 and 1 lie on ring i and corners 2 and 3 on the next, so the two colours repeat
    // over each slice instead of running along the whole beam.
    for (int v = 0; v < 4; ++v) q.v[v].colour = v < 2 ? p.beam_rgba_start : p.beam_rgba_end;
    // The scrolls wrap in 16 bits, so the coordinates stay bounded however long the beam runs.
    const auto su = static_cast<int16_t>(static_cast<uint16_t>(int64_t{p.beam_scroll_u} * p.counter));
    const auto sv = static_cast<int16_t>(static_cast<uint16_t>(int64_t{p.beam_scroll_v} * p.counter));
    const float w = p.beam_tex_width, ht = p.beam_tex_height;
    const float cu = p.beam_cell_u, cv = p.beam_cell_v;
    for (int32_t i = 0; i < kCylRings - 1; ++i)
        for (int32_t j = 0; j < kCylPoints - 1; ++j) {
            const Vec* corners[4] = {&f.cylinder_at[i][j], &f.cylinder_at[i][j + 1], &f.cylinder_at[i + 1][j + 1],
                                     &f.cylinder_at[i + 1][j]};
            float depth = 0.0f;
            for (int v = 0; v < 4; ++v) {
                float d = 0.0f;
                const Vec at = to_view(h->root_modelview, *corners[v], &d);
                q.v[v].x = at.x, q.v[v].y = at.y, q.v[v].z = at.z;
                depth += d;
            }
            // The mean of the four corner depths picks the bucket for both copies of the quad.
            depth *= 0.25f;
            // Each cell is drawn twice, with the texture sliding round the tube in opposite
            // directions and the second copy one row further on. At counter 2, cell i = 1, j = 3
            // has su = 2 and sv = 32, so the copies start at u 50 and 46 and at t 0 and 32, in
            // texels.
            const int16_t u_first = static_cast<int16_t>(p.beam_cell_u * j + su);
            const int16_t u_second = static_cast<int16_t>(p.beam_cell_u * j - su);
            const int16_t t_first = static_cast<int16_t>(i * p.beam_cell_v - sv);
            const int16_t t_second = static_cast<int16_t>((i + 1) * p.beam_cell_v - sv);
            const int16_t us[2] = {u_first, u_second}, ts[2] = {t_first, t_second};
            for (int copy = 0; copy < 2; ++copy) {
                const float u0 = us[copy], t0 = ts[copy];
                // Texels become texture coordinates by dividing by the texture's size; a 16 by 32
                // cell covers 0.125 by 0.25 of it.
                const float uv_u[4] = {u0 / w, (u0 + cu) / w, (u0 + cu) / w, u0 / w};
                const float uv_v[4] = {t0 / ht, t0 / ht, (t0 + cv) / ht, (t0 + cv) / ht};
                for (int v = 0; v < 4; ++v) q.v[v].u = uv_u[v], q.v[v].v = uv_v[v];
                queue(&q, fx_bucket(depth));
            }
        }
}

void ribbons_build(const HelixBeamPart& p, HelixBeamFrame* f) {
    const int64_t spin = fx_trunc(static_cast<float>(p.counter) * p.helix_spin);
    const float tail = tail_of(p, *f);
    for (int32_t u = 0; u < kLines; ++u) {
        const int32_t e = p.ribbon_life[u];
        const float length = span(p, *f, e);
        // Spaces the five helices a fifth of a turn apart: 0 for u = 1, 13107 for u = 2, 26214 for
        // u = 3. For u = 0 the unsigned value wraps, but the axis line does not use it.
        const int64_t base = spin + (static_cast<uint32_t>(u * 0x10000 - 0x10000) / 5u);
        // Odd and even helices wind in opposite directions. A full line turns 5 * 0x4000, which is
        // 1.25 turns; with tail_level at 0x2000 it is half as long and turns half as much, so the
        // coils keep their pitch instead of being squeezed.
        const int64_t twist = (odd(u) ? 5 : -5) * (int64_t{e} + p.tail_level - kFull);
        int64_t acc = 0;
        for (int32_t j = 0; j < kLinePoints; ++j, acc += twist) {
            const float y = static_cast<float>(j) * length / 32.0f + tail;
            if (u == 0) {
                f->ribbon_at[u][j] = {0.0f, y, 0.0f};
                continue;
            }
            // The sum is divided afresh for each point, so rounding does not build up along the
            // line.
            const int64_t a = acc / 32 + base;
            f->ribbon_at[u][j] = {fx_sin16(a) * p.helix_radius, y, fx_cos16(a) * p.helix_radius};
        }
    }
}

void ribbons_draw(const EffectWorkHeader* h, const HelixBeamPart& p, HelixBeamFrame* f) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    constexpr int32_t kSegments = kLinePoints - 1;
    constexpr FxRgba kClear = {0, 0, 0, 0};
    for (int32_t u = 0; u < kLines; ++u) {
        float depth[kLinePoints];
        // The points are moved to view space in place, once for each line and before the band
        // loop. After this ribbon_at no longer holds beam-space points, so anything that needs
        // those must be built earlier.
        for (int32_t j = 0; j < kLinePoints; ++j) f->ribbon_at[u][j] = to_view(h->root_modelview, f->ribbon_at[u][j], &depth[j]);
        const FxRgba core = p.ribbon_core_rgba.at(u), edge = p.ribbon_edge_rgba.at(u);
        for (int32_t band = 0; band < 4; ++band) {
            Vec previous[4] = {};
            for (int32_t s = 0; s < kSegments; ++s) {
                Vec quads[16];
                float pair[2] = {depth[s], depth[s + 1]};
                // Yields 16 corners, four to a band: bands 0 and 1 run from edge colour to core
                // colour, bands 2 and 3 from edge colour out to nothing.
                fx_glow_band_quads(quads, f->ribbon_at[u][s], f->ribbon_at[u][s + 1], pair, p.ribbon_width,
                                   p.ribbon_width, p.ribbon_halo);
                const Vec* mine = &quads[4 * band];
                // Takes the start corners from the end of the previous segment, so a bending line
                // shows no gaps or overlaps at its joints. The first segment has no predecessor
                // and uses its own.
                const Vec v[4] = {s > 0 ? previous[3] : mine[0], s > 0 ? previous[2] : mine[1], mine[2], mine[3]};
                // Alpha goes to zero at both tips, so a line fades in and out instead of ending in
                // a hard cut.
                const bool first = s == 0, last = s == kSegments - 1;
                FxRgba c[4];
                if (band < 2) {
                    c[0] = first ? clear_alpha(edge) : edge;
                    c[1] = first ? clear_alpha(core) : core;
                    c[2] = last ? clear_alpha(core) : core;
                    c[3] = last ? clear_alpha(edge) : edge;
                } else {
                    c[0] = kClear;
                    c[1] = first ? clear_alpha(edge) : edge;
                    c[2] = last ? clear_alpha(edge) : edge;
                    c[3] = kClear;
                }
                for (int n = 0; n < 4; ++n) q.v[n] = {c[n], v[n].x, v[n].y, v[n].z};
                queue(&q, fx_bucket(pair[0]));
                for (int n = 0; n < 4; ++n) previous[n] = mine[n];
            }
        }
    }
}

void circle(Offsets* out, float radius, int32_t turn, float scale) {
    for (int32_t k = 0; k < kCirclePoints; ++k) {
        const int64_t angle = int64_t{k} * 0x10000 / 24 + turn;
        out->x[k] = fx_sin16(angle) * radius * scale;
        out->z[k] = fx_cos16(angle) * radius * scale;
    }
}

void discs_build(const HelixBeamPart& p, HelixBeamFrame* f) {
    // Growth and fade are multiplied: a disc level of 0x2000 with a fade of 0x2000 gives 0x1000, a
    // quarter of full size.
    const auto level = static_cast<int32_t>(int64_t{p.fade_level} * p.disc_level / kFull);
    const float lf = static_cast<float>(level);
    const int32_t turn = odd(p.counter) ? p.disc_flicker_angle : 0;
    const float scale = odd(p.counter) ? p.disc_flicker_scale : 1.0f;
    for (int32_t u = 0; u < kLines; ++u) {
        float* r = f->disc_radii[u];
        r[0] = p.disc_inner * lf / kFullF;
        r[1] = p.disc_outer * lf / kFullF;
        r[2] = p.disc_inner * p.end_disc_scale[u] * lf / kFullF;
        r[3] = p.disc_outer * p.end_disc_scale[u] * lf / kFullF;
        // Reads the line ends in beam space, so it has to run before ribbons_draw overwrites them.
        f->disc_centre[u][0] = f->ribbon_at[u][0];
        f->disc_centre[u][1] = f->ribbon_at[u][kLinePoints - 1];
        for (int c = 0; c < 4; ++c) circle(&f->disc_circle[u][c], r[c], turn, scale);
    }
}

// A screen-facing vertex: the centre moved by a circle's offset on the screen.
Vec beside(const Vec& centre, const Offsets& o, int32_t k) { return {centre.x + o.x[k], centre.y + o.z[k], centre.z}; }

void discs_draw(const EffectWorkHeader* h, const HelixBeamPart& p, const HelixBeamFrame& f) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    for (int32_t u = 0; u < kLines; ++u) {
        const FxRgba core = p.disc_core_rgba.at(u), edge = p.disc_edge_rgba.at(u);
        for (int c = 0; c < 2; ++c) {
            float d = 0.0f;
            const Vec centre = to_view(h->root_modelview, f.disc_centre[u][c], &d);
            const Offsets& inner = f.disc_circle[u][2 * c];
            const Offsets& outer = f.disc_circle[u][2 * c + 1];
            const int32_t bucket = fx_bucket(d) - c;
            // Each hub quad spans two rim steps, so twelve of them cover all 24; the last one uses
            // point 24, the repeat of point 0.
            for (int32_t m = 0; m < 12; ++m) {
                const Vec v[4] = {centre, beside(centre, inner, 2 * m), beside(centre, inner, 2 * m + 1),
                                  beside(centre, inner, 2 * m + 2)};
                for (int n = 0; n < 4; ++n) q.v[n] = {n == 0 ? core : edge, v[n].x, v[n].y, v[n].z};
                queue(&q, bucket);
            }
            for (int32_t k = 0; k < kCirclePoints - 1; ++k) {
                const Vec v[4] = {beside(centre, inner, k), beside(centre, inner, k + 1), beside(centre, outer, k + 1),
                                  beside(centre, outer, k)};
                // The outer band keeps the edge colour but drops to alpha 0 at the outer circle,
                // giving a soft rim.
                for (int n = 0; n < 4; ++n) q.v[n] = {n < 2 ? edge : clear_alpha(edge), v[n].x, v[n].y, v[n].z};
                queue(&q, bucket);
            }
        }
    }
}

void rings_build(const HelixBeamPart& p, HelixBeamFrame* f) {
    const int32_t turn = odd(p.counter) ? p.ring_flicker_angle : 0;
    for (int32_t e = 0; e < kLines; ++e) {
        // y = 0 keeps the rings at the beam's root, even once the tail has begun to move away.
        f->ring_centre[e] = {fx_sin16(kHexagon[e]) * p.helix_radius, 0.0f, fx_cos16(kHexagon[e]) * p.helix_radius};
        const int32_t l = p.ring_life[e];
        // Full alpha for the first half of the life, then a straight fall to 0: at life 0x3000 an
        // alpha of 0x80 becomes 0x40. Both forms agree at 0x2000, so there is no jump.
        f->ring_fade[e] = l < 0x2000 ? p.ring_alpha[e] : static_cast<uint8_t>(p.ring_alpha[e] * (kFull - l) / 8192);
        const float r = static_cast<float>(l) * p.ring_radius / kFullF;
        circle(&f->ring_circle[e][0], r, turn, 1.0f);
        // The band widens as it expands: at full life the inner circle has radius 64 and the outer
        // one 74.
        circle(&f->ring_circle[e][1], r + static_cast<float>(l) * p.ring_width / kFullF, turn, 1.0f);
    }
}

void rings_draw(const EffectWorkHeader* h, const HelixBeamPart& p, const HelixBeamFrame& f) {
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    for (int32_t e = 0; e < kLines; ++e) {
        if (p.ring_life[e] <= 0) continue;
        float d = 0.0f;
        const Vec centre = to_view(h->root_modelview, f.ring_centre[e], &d);
        const FxRgba inside = p.ring_edge_rgb.at(e, 0), outside = p.ring_mid_rgb.at(e, f.ring_fade[e]);
        const Offsets& inner = f.ring_circle[e][0];
        const Offsets& outer = f.ring_circle[e][1];
        for (int32_t k = 0; k < kCirclePoints - 1; ++k) {
            const Vec v[4] = {beside(centre, inner, k), beside(centre, inner, k + 1), beside(centre, outer, k + 1),
                              beside(centre, outer, k)};
            for (int n = 0; n < 4; ++n) q.v[n] = {n < 2 ? inside : outside, v[n].x, v[n].y, v[n].z};
            queue(&q, fx_bucket(d) - 1);
        }
    }
}

void halos_build(const HelixBeamPart& p, HelixBeamFrame* f) {
    for (int32_t e = 0; e < kLines; ++e) {
        const int32_t l = p.halo_life[e];
        const int32_t v = clamp_level(l, kHaloLife);
        const float vf = static_cast<float>(v);
        // With a rise of 16 a halo starts 4.8 short of the target and ends 43.2 beyond it.
        const float y = f->beam_length + (2.0f * p.halo_rise * vf / kFullF - 0.3f * p.halo_rise);
        // The life serves as an angle here: the radius swells to 18 at a quarter turn, 0x4000, and
        // draws in to about 13.3 by the end of the life.
        const float r0 = fx_sin16(v) * p.halo_rise + p.halo_radius;
        for (int32_t k = 0; k < kHaloPoints; ++k) {
            // Moves each sprite in or out by up to 4.8, so the circle looks ragged. It depends
            // only on k, so the pattern holds still over time.
            const float rk = fx_sin16(int64_t{0x6356} * k) * (0.3f * p.halo_rise) + r0;
            const int64_t a = int64_t{k} * 0x10000 / 24 + int64_t{0x863} * e;
            f->halo_at[e][k] = {fx_sin16(a) * rk, y, fx_cos16(a) * rk};
        }
        f->halo_size[e] = vf * p.halo_size_grow / 24576.0f + p.halo_size_base;
        f->halo_fade[e] = l < kFull ? p.halo_alpha : static_cast<uint8_t>((kHaloLife - v) * p.halo_alpha / 8192);
    }
}

void halos_draw(const EffectWorkHeader* h, const HelixBeamPart& p, const HelixBeamFrame& f) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p.halo_tex), kBlendAdd);
    for (int32_t e = 0; e < kLines; ++e) {
        // Leaves out halos still waiting at zero or below and those parked at the end of their
        // life.
        if (p.halo_life[e] < 1 || p.halo_life[e] > kHaloLife - 1) continue;
        for (int32_t k = 0; k < kHaloPoints; ++k) {
            // Modulo 6, 7 * k moves on one colour for each sprite and 5 * e moves back one for
            // each halo, so neighbours differ: halo 1 starts with colour 5, then 0.
            const FxRgba colour = p.halo_palette.at((5 * e + 7 * k) % kLines, f.halo_fade[e]);
            std::memcpy(&q.colour, &colour, sizeof colour);
            float d = 0.0f;
            const Vec c = to_view(h->root_modelview, f.halo_at[e][k], &d);
            fx_sprite_corners(&q, c, f.halo_size[e], 0x2000 + int64_t{0x4327} * e + int64_t{0x3563} * k - 0x4000);
            queue(&q, fx_bucket(d));
        }
    }
}

void spikes_build(const HelixBeamPart& p, HelixBeamFrame* f) {
    const int64_t spin = int64_t{p.counter} * p.spike_spin;
    for (int32_t e = 0; e < kLines; ++e) {
        const int32_t l = p.spike_life[e];
        f->spike_shown[e] = l >= 0 ? 1 : 0;
        const float r = static_cast<float>(l > 0 ? l : 0) * p.spike_radius / kFullF;
        // The centre comes from discs_build, which must have run first; the bursts therefore
        // travel with the lines' starts when the tail moves.
        const Vec& c = f->disc_centre[e][0];
        f->spike_centre[e] = c;
        for (int32_t j = 0; j < kSpikes; ++j) {
            // Large unequal steps scatter the tips over a sphere without random numbers. The
            // shared spin then moves the whole set smoothly from update to update.
            const int64_t a = spin + int64_t{0x6385} * j, b = spin + int64_t{0x9364} * j;
            const float ca = fx_cos16(a);
            f->spike_at[e][j] = {c.x + fx_sin16(b) * ca * r, c.y + fx_sin16(a) * r, c.z + fx_cos16(b) * ca * r};
        }
        f->spike_fade[e] = p.spike_alpha;
    }
}

void spikes_draw(const EffectWorkHeader* h, const HelixBeamPart& p, const HelixBeamFrame& f) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p.spike_tex), kBlendAdd);
    // Both widths follow spike_level, so the narrowing stage thins the spikes to nothing without
    // shortening them.
    const float wa = p.spike_base_width * static_cast<float>(p.spike_level) / kFullF;
    const float wb = static_cast<float>(p.spike_level) * p.spike_tip_width / kFullF;
    for (int32_t e = 0; e < kLines; ++e) {
        if (f.spike_shown[e] != 1) continue;
        float depth[2];
        const Vec c = to_view(h->root_modelview, f.spike_centre[e], &depth[0]);
        for (int v = 0; v < 4; ++v) q.v[v].colour = v < 2 ? p.spike_rgb.at(e, f.spike_fade[e]) : p.spike_tip_rgb.at(e, 0);
        // The centre's depth is not renewed between spikes: each goes to the bucket of the nearest so far.
        for (int32_t j = 0; j < kSpikes; ++j) {
            const Vec t = to_view(h->root_modelview, f.spike_at[e][j], &depth[1]);
            Vec corners[4];
            fx_beam_quad(corners, c, t, depth, wa, wb);
            for (int v = 0; v < 4; ++v) q.v[v].x = corners[v].x, q.v[v].y = corners[v].y, q.v[v].z = corners[v].z;
            queue(&q, fx_bucket(depth[0]));
        }
    }
}

// Moves the part one update on, after it has been drawn. The early returns decide which animations
// have begun, so the order of the blocks matters.
void stages(EffectWorkHeader* h, HelixBeamPart& p) {
    int32_t stage = p.phase;
    if (stage >= 0 && stage < kGrowing) {
        // The discs grow only before the beam shoots, and the size reached by then is kept until
        // the fade. After 40 updates the level is 10240, or 0.625 of full.
        p.disc_level = raised(p.disc_level, p.disc_step);
        // Holds back the rings and spikes until the beam shoots.
        if (stage == kGathering) return;
    }
    // The far discs have scale 0 until the beam grows, normal size while it does, and double size
    // once it has arrived.
    if (stage >= kGrowing)
        for (float& scale : p.end_disc_scale) scale = stage == kGrowing ? 1.0f : 2.0f;
    for (int32_t e = 0; e < kLines; ++e) {
        p.spike_life[e] = raised(p.spike_life[e], p.spike_step);
        p.ring_life[e] = raised(p.ring_life[e], p.ring_step);
    }
    int32_t halos_stopped = 0;
    if (stage >= kGrowing) {
        p.reach += p.reach_step;
        if (p.reach >= kFull) {
            p.reach = kFull;
            // stage changes along with phase, so this same update passes the return below and
            // already counts as a hit.
            if (stage == kGrowing) p.phase = stage = kFull5;
        }
        for (int32_t& life : p.ribbon_life) life = raised(life, p.ribbon_step);
        // Neither the hit nor the halos begin before the beam has reached its full length.
        if (stage == kGrowing) return;
        // Set again on each update from here on, so the last fade has to clear it further down in
        // the same call.
        h->hit = 1;
        for (int32_t& life : p.halo_life) {
            life += p.halo_step;
            if (life < kHaloLife) continue;
            if (p.phase <= kTailing) {
                // Subtracting the cycle instead of resetting to 0 keeps the spacing between halos.
                life -= kHaloLife;
            } else {
                // In the last stage a halo no longer restarts: it is held at its end and counted
                // anew on each update.
                life = kHaloLife;
                ++halos_stopped;
            }
        }
    }
    if (stage == kNarrowing) {
        p.spike_level -= p.spike_fade_step;
        if (p.spike_level <= 0) p.spike_level = 0, p.phase = kTailing;
    } else if (stage == kTailing) {
        p.tail_level -= p.tail_step;
        if (p.tail_level <= 0) p.tail_level = 0, p.phase = kShrinking;
    } else if (stage >= kShrinking) {
        p.fade_level -= p.fade_step;
        // The discs may be gone well before the halos, which can need up to 24 updates for their
        // last run. Until all six have stopped this branch repeats, with the level at 0 and the
        // hit off.
        if (p.fade_level <= 0) {
            p.fade_level = 0;
            h->hit = 0;
            if (halos_stopped == kLines) p.phase = kEffectPhaseEnded;
        }
    }
}

void beam_update(EffectWorkHeader* h, HelixBeamPart& p) {
    // The root follows the actor's point until the tail starts to move, then stays where it was,
    // so the departing beam no longer swings with the attacker.
    if (p.phase <= kNarrowing) {
        p.origin = h->actor_point;
        h->root_position = h->actor_point;
    }
    HelixBeamFrame f;
    f.beam_from = h->root_position;
    f.beam_to = h->target_point0;
    vec_sub(&f.beam_to, &f.beam_from, &f.beam_dir);
    f.beam_length = vec_mag(&f.beam_dir);
    fx_beam_aim(&f.beam_from, &f.beam_to, &h->root_rotation[0], &h->root_rotation[1]);
    h->root_rotation[2] = 0;
    // The draw functions go through root_modelview, so position and rotation must be settled
    // before this call.
    fx_transform(h);

    cylinder_build(p, &f);
    ribbons_build(p, &f);
    // The build order is fixed: discs need the lines' end points, and spikes need the disc
    // centres. All of it comes before the first draw, as ribbons_draw replaces the line points.
    discs_build(p, &f);
    rings_build(p, &f);
    halos_build(p, &f);
    spikes_build(p, &f);
    cylinder_draw(h, p, f);
    ribbons_draw(h, p, &f);
    discs_draw(h, p, f);
    rings_draw(h, p, f);
    halos_draw(h, p, f);
    spikes_draw(h, p, f);

    // Runs after drawing, so each picture shows the state left by the previous update.
    stages(h, p);
    ++p.counter;
}

// Clears only the two parts, not the header. Clearing has to come before the init calls, or it
// would wipe what they set.
int32_t start(Work* w) {
    std::memset(&w->beam, 0, sizeof w->beam);
    std::memset(&w->streaks, 0, sizeof w->streaks);
    beam_init(w);
    fx_converge_init(&w->streaks, kStreaks);
    fx_frame_start(&w->header);
    fx_frame_bind(kActorJoints, kActorPoints);
    return kFxGoOn;
}

}  // namespace

extern const uint32_t b022_work_size = 1348;

void b022_prolog() {}

void b022_epilog() { fx_release_lights(1); }

int32_t b022_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    // A command of zero or more starts the effect afresh and draws nothing; a negative one runs a
    // frame.
    if (command >= 0) return start(w);
    EffectWorkHeader* h = &w->header;
    // Read before the tick begins, so the tests below use the frame number this call came in with.
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    if (w->streaks.phase <= kEffectPhaseFadeLast) fx_converge_update(h, &w->streaks);
    beam_update(h, w->beam);
    // The stage raises follow the updates, so they take effect on the next call. Each one checks
    // the current phase first, so it cannot pull a part back to an earlier stage, and >= still
    // catches a frame number that was stepped over.
    if (f >= kStreaksStopFrame && w->streaks.phase <= kEffectPhaseFadeMiddle) w->streaks.phase = kEffectPhaseFadeLast;
    if (f >= kGrowFrame && w->beam.phase < kGrowing) w->beam.phase = kGrowing;
    if (f >= kNarrowFrame && w->beam.phase < kNarrowing) w->beam.phase = kNarrowing;
    // Set before fx_frame_tick_end, so the closing call sees the end in the same frame.
    if (w->beam.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}
