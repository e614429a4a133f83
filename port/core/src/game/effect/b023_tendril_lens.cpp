// b023: sparks stream from two points of the attacker while a small cluster
// gathers there: a lens swirl that bends the picture behind it, thin strands
// growing out of it and motes falling into it. The cluster travels to the
// target, where inverted lens rings burst while the attack lands, and then
// everything fades. The swirl and the rings sample a copy of the screen.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_math.h"
#include "port/core/src/game/fxkit/fx_quads.h"

namespace {

// One unit serves two purposes: as a level 0x4000 means 1.0, and as a 16-bit angle it is a quarter
// turn. A life from 0 to kFull can therefore go straight into fx_sin16 or fx_cos16, which then
// ease from 0 to 1 or from 1 to 0.
constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr float kLevelScale = 1.0f / 16384.0f;
constexpr int32_t kBlendAlpha = 0, kBlendAdd = 1;
constexpr int32_t kFarBucket = -1;
constexpr int32_t kActorPoints = 3;
constexpr int32_t kActorJoints[kActorPoints] = {53, 67, 1};
constexpr int32_t kTextures[5] = {45, 40, 1, 45, 36};
constexpr float kActorRaise = 20.0f;
constexpr FxEnding kEnding = {.cap = 250, .rule = FxCap::above, .hit_answer = kFxHit};

constexpr int32_t kStrands = 48, kStrandPoints = 7;
constexpr int32_t kMotes = 96;
constexpr int32_t kSparks = 128;
// The 33rd point repeats the angle of the first, so 32 segments close the circle. kAlphaEdges must
// stay one above kSwirlRings, because ring m is shaded from edge m to edge m + 1.
constexpr int32_t kSwirlRings = 16, kSwirlPoints = 33, kAlphaEdges = 17;
constexpr int32_t kLensRings = 8, kRingPoints = 25;
// These index TendrilLensPart::tex, not the texture numbers: kStrandTex 4 picks the entry
// requested as 36.
constexpr int32_t kMoteTex = 0, kSparkTex = 3, kStrandTex = 4;

// The stages, and the frames of the main's cascade.
enum Stage : int32_t { kGathering = 0, kStrandsGrow = 1, kSwelling = 2, kTravelling = 4, kLanding = 5 };
constexpr int32_t kStrandsFrame = 76, kSwellFrame = 78, kTravelFrame = 127, kFadeFrame = 210;

struct SpriteLook {
    float spread, size_min, size_wobble, size;
    FxRgba rgba;
    float atlas[2];
    uint16_t cell[2], cell_size[2];
};

// State that lasts from one call to the next. b023_main zeroes it before part_init, which leaves
// vectors such as actor_frozen and spark_origin unset and relies on part_update to fill them
// before they are drawn.
struct TendrilLensPart {
    uint32_t tex[5];
    float depth_level;
    Vec actor_frozen, target_anchor, aim_vec;
    int32_t count;
    int32_t phase;
    Vec actor_anchor;
    Mtx aim_mtx;
    int32_t travel_level, travel_step;
    int32_t swirl_fade, swirl_fade_step;
    float swirl_pos_x[kSwirlRings][kSwirlPoints], swirl_pos_y[kSwirlRings][kSwirlPoints];
    float swirl_uv_x[kSwirlRings][kSwirlPoints], swirl_uv_y[kSwirlRings][kSwirlPoints];
    int32_t twist_speed;
    float swirl_radius, swirl_uv_radius;
    // Runs up to 32768, twice kFull. The strands treat 32768 as full length, while the swirl
    // scales by size_level / 16384 and so reaches twice its base radius.
    int32_t size_level;
    int32_t size_caps[3], size_steps[3];
    uint8_t swirl_rgb[3];
    uint8_t swirl_alpha;
    uint8_t swirl_alpha_table[kAlphaEdges];
    // Lives share one scheme: zero or below is waiting, 1 to kFull - 1 is visible, kFull is
    // finished. Negative starting values stagger the elements.
    int32_t mote_life[kMotes];
    int32_t mote_step, mote_step_growth, mote_spin;
    SpriteLook mote;
    SpriteLook mote_second_set;
    // The cycle count feeds the direction formulas in strands_build, so a strand grows another way
    // after each restart.
    int32_t strand_life[kStrands], strand_cycles[kStrands];
    int32_t strand_step, strand_lag;
    float strand_length, strand_width;
    uint8_t strand_rgb[3], strand_alpha;
    Mtx ring_mtx[kLensRings];
    Vec ring_pos[kLensRings];
    Vec ring_a[kRingPoints], ring_b[kRingPoints], ring_c[kRingPoints], ring_d[kRingPoints];
    int32_t ring_life[kLensRings];
    int32_t ring_step;
    uint8_t ring_colours[6];  // inner and outer, channel by channel
    uint8_t ring_alpha_in, ring_alpha_out;
    Vec spark_emitter[2];
    // Follows the emitter while the spark waits and stays put once it has started, so a moving
    // attacker leaves sparks behind.
    Vec spark_origin[kSparks];
    int32_t spark_life[kSparks];
    int32_t spark_stop;
    int32_t spark_step, spark_step_growth;
    SpriteLook spark;
};

struct Work {
    EffectWorkHeader header;
    TendrilLensPart part;
};
// The bound is the number exported as b023_work_size; raise both together when the part grows.
static_assert(sizeof(Work) <= 14684);

// Lives on the stack for a single part_update and is not initialised, so each build function has
// to run before the draw function that reads its arrays.
struct Scratch {
    Vec strand_at[kStrands][kStrandPoints];
    uint8_t strand_alpha[kStrands];
    Vec mote_at[kMotes];
    float mote_size[kMotes];
    uint8_t mote_alpha[kMotes];
    float swirl_y;
    Vec spark_at[kSparks];
    float spark_size[kSparks];
    uint8_t spark_alpha[kSparks];
    uint8_t ring_alpha[kLensRings][2];
};

constexpr SpriteLook kMoteFirst = {.spread = 16.0f, .size_min = 0.1f, .size_wobble = 0.5f, .size = 1.0f,
                                   .rgba = {128, 128, 128, 255}, .atlas = {128.0f, 64.0f}, .cell = {0, 32},
                                   .cell_size = {32, 32}};
constexpr SpriteLook kMoteSecond = {.spread = 48.0f, .size_min = 0.5f, .size_wobble = 1.0f, .size = 1.0f,
                                    .rgba = {128, 128, 128, 128}, .atlas = {128.0f, 64.0f}, .cell = {0, 32},
                                    .cell_size = {32, 32}};
constexpr SpriteLook kSpark = {.spread = 5.0f, .size_min = 0.5f, .size_wobble = 1.0f, .size = 1.0f,
                               .rgba = {128, 128, 128, 128}, .atlas = {128.0f, 64.0f}, .cell = {96, 32},
                               .cell_size = {32, 32}};

bool odd(int32_t v) { return (v & 1) != 0; }
int32_t clamp_life(int32_t v) { return v < 0 ? 0 : (v > kFull ? kFull : v); }
void queue(const void* prim, int32_t bucket) { fx_host().prim_add(prim, bucket); }
Vec to_view(const Mtx m, const Vec& p, float* depth = nullptr) {
    Vec out;
    point_view_transform(&p, m, &out, depth);
    return out;
}
// Point at level / kFull of the way along v: level 8192 gives the midpoint, and 16384 gives from +
// v.
Vec along(const Vec& from, const Vec& v, int32_t level) {
    const float s = static_cast<float>(level) * kLevelScale;
    return {from.x + v.x * s, from.y + v.y * s, from.z + v.z * s};
}

void mote_lives_reset(TendrilLensPart* p) {
    // The product is taken before the division, which keeps the thirds: mote 1 starts at -170,
    // mote 2 at -341 and mote 95 at -16213.
    for (int32_t i = 0; i < kMotes; ++i) p->mote_life[i] = -512 * i / 3;
}

int part_init(TendrilLensPart* p) {
    const int all = fx_textures_take(p->tex, kTextures, 5);
    p->count = 0, p->phase = kGathering;
    // At 768 per update the journey takes 22 updates: 21 steps reach 16128, and the next passes
    // 16383 and is clamped to kFull.
    p->travel_level = 0, p->travel_step = 768;
    p->swirl_fade = 0, p->swirl_fade_step = 512;
    p->twist_speed = 1024;
    p->swirl_radius = 18.0f, p->swirl_uv_radius = 16.0f;
    p->size_level = 0;
    // One cap and step for each group of stages. From zero, 128 per update needs 64 updates to
    // reach 8192; 256 then needs 32 more to reach 16384, and 4096 only four to reach 32768.
    const int32_t caps[3] = {8192, 16384, 32768}, steps[3] = {128, 256, 4096};
    for (int i = 0; i < 3; ++i) p->size_caps[i] = caps[i], p->size_steps[i] = steps[i];
    p->swirl_rgb[0] = 96, p->swirl_rgb[1] = 64, p->swirl_rgb[2] = 112;
    p->swirl_alpha = 128;
    mote_lives_reset(p);
    p->mote_step = 256, p->mote_step_growth = 20, p->mote_spin = 512;
    p->mote = kMoteFirst;
    p->mote_second_set = kMoteSecond;
    for (int32_t i = 0; i < kStrands; ++i) p->strand_life[i] = -1024 * i / 3, p->strand_cycles[i] = 0;
    p->strand_step = 1152, p->strand_lag = 768;
    p->strand_length = 48.0f, p->strand_width = 0.3f;
    p->strand_rgb[0] = p->strand_rgb[1] = p->strand_rgb[2] = 128;
    p->strand_alpha = 96;
    for (int32_t i = 0; i < kRingPoints; ++i) {
        // Step 24 lands on 65536, a full turn, so the last point meets the first.
        const int64_t t = int64_t{65536} * i / 24;
        const float s = fx_sin16(t), c = fx_cos16(t);
        // Rows a and b are the drawn inner and outer edges. Rows c and d are where those edges
        // sample: the inner edge at 96 looks at radius 124.8 and the outer edge at 128 looks at
        // 89.6, which flips the picture across the band.
        const float radii[4] = {96.0f, 128.0f, 96.0f * 1.3f, 128.0f * 0.7f};
        Vec* rows[4] = {p->ring_a, p->ring_b, p->ring_c, p->ring_d};
        for (int r = 0; r < 4; ++r) rows[r][i] = {radii[r] * s, 0.0f, radii[r] * c};
    }
    // Rings start 2048 apart, four updates at a step of 512. Eight rings fill the 32 updates of
    // one life, so the bursts stay evenly spaced after they wrap.
    for (int32_t k = 0; k < kLensRings; ++k) p->ring_life[k] = -2048 * k;
    p->ring_step = 512;
    // Read in pairs: the inner colour is 96, 96, 96 and the outer one 255, 128, 208.
    const uint8_t colours[6] = {96, 255, 96, 128, 96, 208};
    std::memcpy(p->ring_colours, colours, sizeof colours);
    p->ring_alpha_in = 128, p->ring_alpha_out = 255;
    for (int32_t i = 0; i < kSparks; ++i) p->spark_life[i] = -128 * i;
    p->spark_stop = 0;
    p->spark_step = 903, p->spark_step_growth = 0;
    p->spark = kSpark;
    return all;
}

void strands_build(const TendrilLensPart* p, Scratch* s) {
    const float length = static_cast<float>(p->size_level) * p->strand_length / 32768.0f;
    const Vec centre = along(p->actor_frozen, p->aim_vec, p->travel_level);
    for (int32_t i = 0; i < kStrands; ++i) {
        const int32_t c = p->strand_life[i];
        const int64_t n = p->strand_cycles[i];
        // Angles come from the strand index and its cycle count alone, with no random source, so a
        // strand keeps its direction for a whole cycle.
        const int64_t o = fx_angle(30819 * n + int64_t{22627} * i), m = fx_angle(31062 * n + int64_t{9046} * i);
        const int64_t t = fx_angle(30243 * n + int64_t{21539} * i);
        const int64_t r = o % 65536;
        // k below is measured from the y axis, and these ranges lie next to its two ends. The
        // extra offset spreads out strands that would otherwise bunch there.
        const int64_t o2 = (r < 4097 || (r >= 28673 && r <= 36863)) ? o + m % 12288 : o;
        const int64_t sign = (i & 1) ? -1 : 1;
        for (int32_t j = 0; j < kStrandPoints; ++j) {
            // Point 0 leads and each later point is 768 behind. At life 4608 the head has h = 4608
            // while point 6 has just reached 0 and still sits at the centre.
            const int64_t h = clamp_life(c - p->strand_lag * j);
            const float radius = static_cast<float>(h) * length * kLevelScale;
            // A slow bend (6 * h) and a quick ripple (32 * h) are added to the direction, mirrored
            // for odd strands. Both depend on h and not on j, so the trailing points follow the
            // curve the head has already drawn.
            const int64_t d0 = sign * fx_trunc(1536.0f * fx_cos16(t + 6 * h));
            const int64_t d1 = sign * fx_trunc(336.0f * fx_sin16(t + 32 * h));
            const int64_t d2 = sign * fx_trunc(336.0f * fx_cos16(t + 32 * h));
            const int64_t d3 = sign * fx_trunc(1792.0f * fx_sin16(t + 6 * h));
            const int64_t k = d1 + d3 + o2, hh = d0 + d2 + m;
            const float sk = fx_sin16(k);
            s->strand_at[i][j] = {centre.x + radius * fx_sin16(hh) * sk, centre.y + radius * fx_cos16(k),
                                  centre.z + radius * fx_cos16(hh) * sk};
        }
        // Full alpha up to 0x3000, then a linear fade over the last 4096: life 14336 gives 2048 *
        // 96 / 4096 = 48. A waiting strand has full alpha too, but all its points coincide at the
        // centre.
        s->strand_alpha[i] = c < 0x3000 ? p->strand_alpha : static_cast<uint8_t>((kFull - c) * p->strand_alpha / 4096);
    }
}

void strands_draw(const EffectWorkHeader* h, const TendrilLensPart* p, const Scratch& s, int32_t level) {
    // A texture gone since the start leaves the strands queued without one.
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->tex[kStrandTex]), kBlendAdd);
    // Narrowing the strands on odd updates makes them flicker.
    const float w = odd(p->count) ? p->strand_width * 0.3f : p->strand_width;
    for (int32_t i = 0; i < kStrands; ++i) {
        const FxRgba colour = {p->strand_rgb[0], p->strand_rgb[1], p->strand_rgb[2], s.strand_alpha[i]};
        // Copied as raw bytes, so FxRgba must keep the same layout as the quad's colour field.
        std::memcpy(&q.colour, &colour, sizeof colour);
        for (int32_t k = 0; k < kStrandPoints - 1; ++k) {
            float depth[2];
            const Vec a = to_view(h->view, s.strand_at[i][k], &depth[0]);
            const Vec b = to_view(h->view, s.strand_at[i][k + 1], &depth[1]);
            Vec corners[4];
            fx_beam_quad(corners, a, b, depth, w, w);
            // The texture advances a quarter per segment, so v runs to 1.5 over the six segments
            // and passes 1 on the way.
            const float v0 = static_cast<float>(k) / 4, v1 = static_cast<float>(k + 1) / 4;
            const float us[4] = {0, 1, 1, 0}, vs[4] = {v0, v0, v1, v1};
            for (int n = 0; n < 4; ++n) q.corners[n] = {us[n], vs[n], corners[n].x, corners[n].y, corners[n].z};
            queue(&q, level);
        }
    }
}

// A sprite's texture coordinates: its cell of the atlas.
void atlas_uv(GfxQuadTex* q, const SpriteLook& look) {
    const float x = look.cell[0], y = look.cell[1], cw = look.cell_size[0], ch = look.cell_size[1];
    // For the spark cell at 96, 32 in a 128 by 64 atlas, u runs from 0.75 to 1 and v from 0.5 to
    // 1.
    const float u0 = fx_div(x, look.atlas[0]), u1 = fx_div(x + cw, look.atlas[0]);
    const float v0 = fx_div(y, look.atlas[1]), v1 = fx_div(y + ch, look.atlas[1]);
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    for (int n = 0; n < 4; ++n) q->corners[n].s = us[n], q->corners[n].t = vs[n];
}

// A point of the sphere around `o`: the fixed directions of element i.
Vec scattered(const Vec& o, float r, int32_t i) {
    // b is the heading and c the elevation, which together give a unit direction, so r is the true
    // distance from o. Calling again with the same i and a smaller r moves the element straight
    // towards o.
    const int64_t b = 9046 + int64_t{21336} * i, c = 39011 + int64_t{9048} * i;
    const float cc = fx_cos16(c);
    return {o.x - cc * fx_sin16(b) * r, o.y + fx_sin16(c) * r, o.z - cc * fx_cos16(b) * r};
}
float wobble_of(int32_t i) { return fx_sin16(21539 + int64_t{22611} * i); }
int64_t sprite_turn(int32_t i) { return -0x2000 + int64_t{8352} * i - int64_t{6384} * (i / 3); }

void motes_build(const TendrilLensPart* p, Scratch* s) {
    const Vec centre = along(p->actor_anchor, p->aim_vec, p->travel_level);
    const SpriteLook& m = p->mote;
    for (int32_t i = 0; i < kMotes; ++i) {
        const int32_t t = clamp_life(p->mote_life[i]);
        // The cosine falls from 1 to 0 over a life, so a mote starts at the full spread and ends
        // on the centre, shrinking to size_min by the same curve.
        s->mote_at[i] = scattered(centre, m.spread * fx_cos16(t), i);
        s->mote_size[i] = m.size_min + fx_cos16(t) * (m.size + m.size_wobble * wobble_of(i));
        if (odd(p->count)) s->mote_size[i] *= 1.4f;
        // Fades in over the first 0x800 of life: at life 1024 an alpha of 255 gives 1024 * 255 >>
        // 11 = 127.
        s->mote_alpha[i] = p->mote_life[i] >= 0x800 ? m.rgba.a : static_cast<uint8_t>((t * m.rgba.a) >> 11);
    }
}

void motes_draw(const EffectWorkHeader* h, const TendrilLensPart* p, const Scratch& s) {
    // A texture gone since the start leaves the motes queued without one.
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->tex[kMoteTex]), kBlendAdd);
    atlas_uv(&q, p->mote);
    for (int32_t i = 0; i < kMotes; ++i) {
        // Both ends are skipped, which hides motes still waiting below 1 as well as those parked
        // at kFull.
        if (p->mote_life[i] < 1 || p->mote_life[i] > kFull - 1) continue;
        const FxRgba colour = {p->mote.rgba.r, p->mote.rgba.g, p->mote.rgba.b, s.mote_alpha[i]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        float d = 0.0f;
        const Vec c = to_view(h->view, s.mote_at[i], &d);
        fx_sprite_corners(&q, c, s.mote_size[i], int64_t{p->count} * p->mote_spin + sprite_turn(i));
        queue(&q, fx_bucket(d));
    }
}

void swirl_build(TendrilLensPart* p, Scratch* s) {
    const float pulse = p->phase >= kLanding && odd(p->count) ? 1.05f : 1.0f;
    const float size = static_cast<float>(p->size_level) * kLevelScale;
    for (int32_t k = 0; k < kAlphaEdges; ++k) {
        // Edges 0 to 8 keep the full alpha and the outer eight fall to zero: with alpha 128, edge
        // 12 gets 64 and edge 16 gets 0. The rim thus melts into the picture without a visible
        // border.
        const int32_t v = k <= 8 ? p->swirl_alpha : p->swirl_alpha - (k - 8) * p->swirl_alpha / 8;
        p->swirl_alpha_table[k] = static_cast<uint8_t>(int64_t{v} * p->swirl_fade / kFull);
    }
    for (int32_t m = 0; m < kSwirlRings; ++m) {
        const float step = static_cast<float>(m + 1) * 0.0625f;
        const float r1 = p->swirl_radius * size * step * pulse, r2 = p->swirl_uv_radius * size * step * pulse;
        const int64_t phi = int64_t{p->count} * p->twist_speed + int64_t{9299} * m;
        for (int32_t j = 0; j < kSwirlPoints; ++j) {
            const int32_t theta = 0x800 * j;
            // The sampling angle swings up to a quarter turn either side of the drawn angle. phi
            // shifts by 9299 per ring, so neighbouring rings turn by different amounts, and this
            // shears the picture into a swirl. With a twist speed of 1024 one swing takes 64
            // updates.
            const int32_t tau = fx_trunc(fx_sin16(phi) * kFullF + static_cast<float>(theta));
            p->swirl_pos_x[m][j] = fx_cos16(theta) * r1, p->swirl_pos_y[m][j] = fx_sin16(theta) * r1;
            p->swirl_uv_x[m][j] = fx_cos16(tau) * r2, p->swirl_uv_y[m][j] = fx_sin16(tau) * r2;
        }
    }
    // Distance travelled so far, used as a y offset in the space of aim_mtx, whose y axis points
    // along the flight.
    s->swirl_y = vec_mag(&p->aim_vec) * static_cast<float>(p->travel_level) * kLevelScale;
}

// A quad that shows the screen copy; depth compare always.
void copy_quad(FxQuadTexColours* q, int32_t blend) {
    fx_quad_tex_colours_prepare(q, kFxCameraSpace, nullptr, blend);
    fx_copy_quad_preset(q, blend);
}

void set_colours(FxQuadTexColours* q, FxRgba a, FxRgba b) {
    q->v[0].colour = q->v[1].colour = a;
    q->v[2].colour = q->v[3].colour = b;
}

void swirl_draw(const TendrilLensPart* p, const Scratch& s, int32_t level) {
    FxQuadTexColours q;
    copy_quad(&q, kBlendAlpha);
    const Vec centre = to_view(p->aim_mtx, {0.0f, s.swirl_y, 0.0f});
    auto pos = [&](int32_t m, int32_t j) {
        // Offsets are added after the centre has been moved into camera space, and z stays
        // constant, so the disc faces the camera whatever the aim.
        return Vec{centre.x + p->swirl_pos_x[m][j], centre.y + p->swirl_pos_y[m][j], centre.z};
    };
    auto uv = [&](int32_t m, int32_t j) {
        return Vec{centre.x + p->swirl_uv_x[m][j], centre.y + p->swirl_uv_y[m][j], centre.z};
    };
    auto colour = [&](int32_t k) {
        return FxRgba{p->swirl_rgb[0], p->swirl_rgb[1], p->swirl_rgb[2], p->swirl_alpha_table[k]};
    };
    auto emit = [&](const Vec sample[4], const Vec at[4]) {
        fx_quad_screen_uv(&q, sample);
        for (int n = 0; n < 4; ++n) q.v[n].x = at[n].x, q.v[n].y = at[n].y, q.v[n].z = at[n].z;
        queue(&q, level);
    };
    // Vertex 1 of each fan quad lies on the rim but takes colour(0). This leaves no seam because
    // edges 0 and 1 have the same alpha.
    set_colours(&q, colour(0), colour(1));
    // Each quad covers two segments, the centre plus three rim points, hence the step of 2. It
    // needs an odd kSwirlPoints to close the circle: 33 points give 16 quads.
    for (int32_t j = 0; j + 2 < kSwirlPoints; j += 2) {
        const Vec sample[4] = {centre, uv(0, j), uv(0, j + 1), uv(0, j + 2)};
        const Vec at[4] = {centre, pos(0, j), pos(0, j + 1), pos(0, j + 2)};
        emit(sample, at);
    }
    for (int32_t m = 1; m < kSwirlRings; ++m) {
        set_colours(&q, colour(m), colour(m + 1));
        for (int32_t j = 0; j + 1 < kSwirlPoints; ++j) {
            // The first two vertices are on the inner ring and the last two on the outer, matching
            // the pairs that set_colours fills. Sample and drawn positions must keep the same
            // order.
            const Vec sample[4] = {uv(m - 1, j), uv(m - 1, j + 1), uv(m, j + 1), uv(m, j)};
            const Vec at[4] = {pos(m - 1, j), pos(m - 1, j + 1), pos(m, j + 1), pos(m, j)};
            emit(sample, at);
        }
    }
}

void sparks_build(TendrilLensPart* p, Scratch* s) {
    const SpriteLook& look = p->spark;
    for (int32_t i = 0; i < kSparks; ++i) {
        int32_t t = p->spark_life[i] > kFull ? kFull : p->spark_life[i];
        // Until its life rises above zero a spark's origin is refreshed from its emitter, even
        // sparks from the first and odd ones from the second, so it starts from the current
        // position.
        if (t <= 0) p->spark_origin[i] = p->spark_emitter[i % 2], t = 0;
        s->spark_at[i] = scattered(p->spark_origin[i], look.spread * fx_sin16(t), i);
        s->spark_size[i] = look.size_min + fx_sin16(t) * (look.size + look.size_wobble * wobble_of(i));
        // Full alpha for the first half of life, then a linear fade: at 0x3000 an alpha of 128
        // gives 4096 * 128 >> 13 = 64.
        s->spark_alpha[i] = t < 0x2000 ? look.rgba.a : static_cast<uint8_t>(((kFull - t) * look.rgba.a) >> 13);
    }
}

void sparks_draw(const EffectWorkHeader* h, const TendrilLensPart* p, const Scratch& s) {
    // A texture gone since the start leaves the sparks queued without one.
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->tex[kSparkTex]), kBlendAdd);
    atlas_uv(&q, p->spark);
    for (int32_t i = 0; i < kSparks; ++i) {
        if (p->spark_life[i] < 1 || p->spark_life[i] > kFull - 1) continue;
        const FxRgba colour = {p->spark.rgba.r, p->spark.rgba.g, p->spark.rgba.b, s.spark_alpha[i]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        float d = 0.0f;
        const Vec c = to_view(h->view, s.spark_at[i], &d);
        fx_sprite_corners(&q, c, s.spark_size[i], sprite_turn(i));
        queue(&q, fx_bucket(d, s.spark_size[i]));
    }
}

void rings_build(EffectWorkHeader* h, TendrilLensPart* p, Scratch* s) {
    for (int32_t k = 0; k < kLensRings; ++k) {
        int32_t c = p->ring_life[k];
        // A waiting ring tracks the target; once started it keeps the position where it burst.
        if (c <= 0) p->ring_pos[k] = h->target_point, c = 0;
        if (c > kFull) c = kFull;
        const float scale = static_cast<float>(c) / kFullF;
        // The header's root transform is borrowed for every ring and left holding the last one.
        // This is why part_update saves aim_mtx beforehand and why each ring keeps its own copy of
        // the matrix.
        h->root_position = p->ring_pos[k];
        h->root_rotation[0] = fx_angle(22627 + int64_t{9048} * k);
        h->root_rotation[1] = fx_angle(9046 + int64_t{21336} * k);
        h->root_rotation[2] = 0;
        h->root_scale = {scale, scale, scale};
        h->root_flags = 0;
        fx_transform(h);
        MtxCopy34(h->root_modelview, p->ring_mtx[k]);
        // Alpha rises over the first quarter of life, holds for half and falls over the last
        // quarter. At life 2048 the inner edge has 128 * 2048 >> 12 = 64 and the outer one 127.
        if (c < 0x1000) {
            s->ring_alpha[k][0] = static_cast<uint8_t>((p->ring_alpha_in * c) >> 12);
            s->ring_alpha[k][1] = static_cast<uint8_t>((p->ring_alpha_out * c) >> 12);
        } else if (c < 0x3000) {
            s->ring_alpha[k][0] = p->ring_alpha_in, s->ring_alpha[k][1] = p->ring_alpha_out;
        } else {
            s->ring_alpha[k][0] = static_cast<uint8_t>((p->ring_alpha_in * (kFull - c)) >> 12);
            s->ring_alpha[k][1] = static_cast<uint8_t>((p->ring_alpha_out * (kFull - c)) >> 12);
        }
    }
}

void rings_draw(const TendrilLensPart* p, const Scratch& s, int32_t level) {
    FxQuadTexColours q;
    copy_quad(&q, kBlendAlpha);
    for (int32_t k = 0; k < kLensRings; ++k) {
        if (p->ring_life[k] < 1 || p->ring_life[k] > kFull - 1) continue;
        set_colours(&q, {p->ring_colours[0], p->ring_colours[2], p->ring_colours[4], s.ring_alpha[k][0]},
                    {p->ring_colours[1], p->ring_colours[3], p->ring_colours[5], s.ring_alpha[k][1]});
        // Each ring samples the picture turned inside out across its width.
        for (int32_t j = 0; j + 1 < kRingPoints; ++j) {
            const Vec sample_local[4] = {p->ring_c[j], p->ring_c[j + 1], p->ring_d[j + 1], p->ring_d[j]};
            const Vec drawn_local[4] = {p->ring_a[j], p->ring_a[j + 1], p->ring_b[j + 1], p->ring_b[j]};
            Vec sample[4], drawn[4];
            for (int n = 0; n < 4; ++n) {
                sample[n] = to_view(p->ring_mtx[k], sample_local[n]);
                drawn[n] = to_view(p->ring_mtx[k], drawn_local[n]);
            }
            fx_quad_screen_uv(&q, sample);
            for (int n = 0; n < 4; ++n) q.v[n].x = drawn[n].x, q.v[n].y = drawn[n].y, q.v[n].z = drawn[n].z;
            queue(&q, level);
        }
    }
}

void sparks_step(TendrilLensPart* p) {
    const int64_t step = int64_t{p->count} * p->spark_step_growth + p->spark_step;
    for (int32_t i = 0; i < kSparks; ++i) {
        int32_t& life = p->spark_life[i];
        // After the stop, sparks still waiting are marked finished so they never appear, while
        // those in flight run to kFull and remain there.
        if (p->spark_stop && life < 0) {
            life = kFull;  // never started
            continue;
        }
        life = fx_angle(life + step);
        if (life < kFull) continue;
        if (p->spark_stop) {
            life = kFull;
        } else {
            // The excess is carried over rather than dropped, which preserves the spacing between
            // sparks.
            life -= kFull;
            p->spark_origin[i] = p->spark_emitter[i % 2];
        }
    }
}

void motes_step(TendrilLensPart* p) {
    const int32_t phase = p->phase;
    if (phase == kTravelling) {
        // Repeated on every travelling update, so the lives stay at or below zero and the second
        // set begins its staggered fall only after landing. The look changes here too, from spread
        // 16 to 48.
        mote_lives_reset(p);
        p->mote_step = 1024, p->mote_step_growth = 0;
        p->mote = p->mote_second_set;
        return;
    }
    // The growth makes the gathering motes speed up: 256 at count 0, and 256 + 75 * 20 = 1756 at
    // count 75.
    const int64_t step = int64_t{p->count} * p->mote_step_growth + p->mote_step;
    const bool respawn = phase == kGathering || (phase >= kLanding && phase <= kEffectPhaseFadeMiddle);
    for (int32_t& life : p->mote_life) {
        if (respawn) {
            life = fx_angle(life + step);
            // Motes at exactly kFull are kept for one update and wrap on the next. Outside the
            // respawning phases they stop at kFull, and waiting ones skip straight to it.
            if (life > kFull) life -= kFull;
        } else if (life < 0) {
            life = kFull;
        } else {
            life = fx_angle(life + step);
            if (life > kFull) life = kFull;
        }
    }
}

int32_t capped(int32_t v, int32_t step, int32_t cap) { return v + step > cap ? cap : v + step; }

void levels_step(TendrilLensPart* p) {
    if (p->phase <= kStrandsGrow) {
        p->size_level = capped(p->size_level, p->size_steps[0], p->size_caps[0]);
    } else if (p->phase <= kTravelling) {
        p->size_level = capped(p->size_level, p->size_steps[1], p->size_caps[1]);
        if (p->phase == kTravelling) {
            p->travel_level += p->travel_step;
            // Arrival, not the frame number, starts the landing. next_phase has no step for
            // kLanding.
            if (p->travel_level > kFull - 1) p->travel_level = kFull, p->phase = kLanding;
        }
    } else {
        p->size_level = capped(p->size_level, p->size_steps[2], p->size_caps[2]);
        p->travel_level = capped(p->travel_level, p->travel_step, kFull);
    }
    // Held at full until the last fade phase, then lowered by 512 per update, which takes 32
    // updates to reach zero.
    p->swirl_fade = p->phase < kEffectPhaseFadeLast ? kFull
                                                    : (p->swirl_fade - p->swirl_fade_step < 0
                                                           ? 0
                                                           : p->swirl_fade - p->swirl_fade_step);
}

void part_update(EffectWorkHeader* h, TendrilLensPart* p) {
    p->actor_anchor = h->actor_point;
    p->target_anchor = h->target_point0;
    // The start point follows the actor until the last fade phase and is then held, so later
    // movement of the actor no longer shifts the path of the swirl and strands.
    if (p->phase <= kEffectPhaseFadeMiddle) p->actor_frozen = h->actor_point;
    vec_sub(&p->target_anchor, &p->actor_frozen, &p->aim_vec);

    h->root_position = p->actor_frozen;
    fx_beam_aim(&p->actor_frozen, &p->target_anchor, &h->root_rotation[0], &h->root_rotation[1]);
    h->root_rotation[2] = 0;
    h->root_scale = {1.0f, 1.0f, 1.0f};
    fx_transform(h);
    // Must be copied before rings_build, which overwrites the root transform that swirl_draw
    // depends on.
    MtxCopy34(h->root_modelview, p->aim_mtx);

    float d_actor = 0.0f, d_target = 0.0f;
    to_view(h->view, p->actor_frozen, &d_actor);
    to_view(h->view, p->target_anchor, &d_target);
    // Uses the actor's depth only when it is the smaller of the two, and 0 otherwise. The
    // resulting bucket is shared by the strands, the swirl, the rings and the second screen copy.
    p->depth_level = d_actor < d_target ? d_actor : 0.0f;
    const int32_t level = fx_bucket(p->depth_level);

    fx_host().efb_copy(kFxScreenCopyTarget, kFarBucket);
    Scratch s;
    strands_build(p, &s);
    motes_build(p, &s);
    swirl_build(p, &s);
    sparks_build(p, &s);
    rings_build(h, p, &s);
    // Strands, swirl, rings and the closing copy go into the same bucket, so moving one of these
    // calls changes the order in which they are queued there.
    strands_draw(h, p, s, level);
    sparks_draw(h, p, s);
    motes_draw(h, p, s);
    swirl_draw(p, s, level);
    rings_draw(p, s, level);
    fx_host().efb_copy(kFxScreenCopyTarget, level);

    // Stepping comes after drawing, so the first update shows the values set by part_init, with
    // the swirl still at zero fade.
    sparks_step(p);
    motes_step(p);
    levels_step(p);
    // Read again after levels_step, which may just have switched to kLanding; the hit flag and the
    // first ring step then fall in the update of arrival.
    const int32_t phase = p->phase;
    if (phase != kGathering) {
        for (int32_t i = 0; i < kStrands; ++i) {
            if (phase <= kEffectPhaseFadeMiddle) {
                p->strand_life[i] += p->strand_step;
                // The remainder is kept so the strands stay staggered, and the new cycle number
                // gives the next growth another direction.
                if (p->strand_life[i] >= kFull) p->strand_life[i] -= kFull, ++p->strand_cycles[i];
            } else {
                p->strand_life[i] = capped(p->strand_life[i], p->strand_step, kFull);
            }
        }
        if (phase >= kLanding && phase <= kEffectPhaseFadeMiddle) {
            h->hit = 1;
            for (int32_t k = 0; k < kLensRings; ++k) {
                p->ring_life[k] += p->ring_step;
                if (p->ring_life[k] >= kFull) p->ring_life[k] -= kFull, p->ring_pos[k] = h->target_point;
            }
        } else if (phase == kEffectPhaseFadeLast) {
            // Rings still below zero also count upwards here, so they can play during the fade,
            // but none starts again after reaching kFull.
            for (int32_t& life : p->ring_life) life = capped(life, p->ring_step, kFull);
        }
    }
    // Advanced last, so every flicker and spin within one update uses the same count.
    ++p->count;
}

void next_phase(TendrilLensPart* p, int32_t f) {
    if (f < kStrandsFrame) return;
    // The tests are not exclusive, so a late frame number can pass several stages at once: f = 127
    // while gathering goes through kStrandsGrow and kSwelling to kTravelling in one call.
    if (p->phase == kGathering) p->phase = kStrandsGrow;
    if (p->phase == kStrandsGrow && f >= kSwellFrame) p->phase = kSwelling;
    if (p->phase < kTravelling && f >= kTravelFrame) p->phase = kTravelling;
    if (p->phase >= kTravelling) p->spark_stop = 1;
    // Applies from any earlier phase, so the fade begins at frame 210 even if the cluster has not
    // arrived.
    if (p->phase < kEffectPhaseFadeLast && f >= kFadeFrame) p->phase = kEffectPhaseFadeLast;
}

}  // namespace

extern const uint32_t b023_work_size = 14684;

void b023_prolog() {}

void b023_epilog() { fx_release_lights(1); }

int32_t b023_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    TendrilLensPart& p = w->part;
    // A command of zero or more sets the effect up; a negative one runs a frame.
    if (command >= 0) {
        std::memset(&p, 0, sizeof p);
        if (!part_init(&p)) return kFxFinished;
        fx_frame_start(h);
        fx_frame_bind(kActorJoints, kActorPoints);
        return kFxGoOn;
    }
    const int32_t f = h->frame;
    fx_frame_tick_camera(h);
    fx_frame_target_point(h);
    fx_frame_aim(h);
    fx_frame_owner_point(0, &p.spark_emitter[0]);
    fx_frame_owner_point(1, &p.spark_emitter[1]);
    if (p.phase <= kStrandsGrow) {
        Vec hand;
        // While gathering and in the first strand stage the cluster sits 20 units above the third
        // bound point. If the lookup fails, actor_point keeps its value.
        if (fx_frame_owner_point(2, &hand)) h->actor_point = {hand.x, hand.y + kActorRaise, hand.z};
    }
    if (p.phase <= kEffectPhaseFadeLast) part_update(h, &p);
    // Runs after part_update, so a phase chosen here first takes effect in the next call.
    next_phase(&p, f);
    return fx_frame_tick_end(h, kEnding);
}
