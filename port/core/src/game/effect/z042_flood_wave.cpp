// z042: the arena floods. The battle camera takes a fixed side view; a
// rippling sheet of water spreads over the field, a wave rises behind it and
// sweeps across with foam flying from its crest; at the strike drops fly at the
// viewer and the whole picture wobbles as if seen through water, then all of
// it fades and the camera goes back. Sheet and wave are drawn twice: in their
// own texture, and as quads that show the screen behind them displaced. Only
// the side the actor stands on (the sign of its z) mirrors the wave. A texture
// that no longer resolves leaves its quads without one; they are queued all the same.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_actor_rows.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

namespace {

// Draws and times a flood effect, one tick per call of z042_main with a negative command; a
// command of zero or above starts it. What lasts between ticks lives in WavePart, while the
// geometry is rebuilt each tick in a Scratch on the stack. wave_update first turns clocks and
// phase into alphas, then builds the meshes and points, then queues the quads, then moves the
// clocks on. The phase drives it: tick raises it at set frames, while strike_level and advance
// raise it when their level runs out. The builders depend on each other's results, so their order
// matters.
constexpr int32_t kJoints[] = {1};
constexpr FxEnding kEnding = {299, FxCap::above, kFxHit};
constexpr int32_t kCameraSlot = 0;
constexpr Vec kStartEye = {60.0f, 30.3f, 147.4f}, kStartInterest = {-9.7f, 15.0f, 4.2f};
constexpr Vec kInterest = {-9.7f, 30.0f, 4.2f};
constexpr float kEyeX = 60.0f, kEyeY = 50.0f, kEyeZ = 147.4f;

constexpr int32_t kTextureCount = 6;
// The kTex constants below are positions in this list, not texture numbers, so reordering it means
// changing them too. For example kTexSpray is 4 and picks the entry 18.
constexpr int32_t kTextures[kTextureCount] = {21, 44, 21, 21, 18, 40};
constexpr int32_t kTexWave = 0, kTexFoam = 1, kTexSheet = 3, kTexSpray = 4, kTexSprayEven = 5;

// Phases of the wave part.
constexpr int32_t kWaving = 1, kStrike = 5, kStrikeGone = 6, kAfterStrike = 7;
constexpr int32_t kWaveFrame = 30, kStrikeFrame = 145, kFadeFrame = 180;

// Full span of a drop's or foam's life, and also a quarter turn for sin16, where 0x10000 is a full
// circle. That is why sin16 of a life value climbs smoothly from 0 to 1 with no scaling.
constexpr int32_t kLife = 0x4000;
constexpr int32_t kGrid = 17, kCells = kGrid - 1;
constexpr int32_t kFoams = 16, kDrops = 80;
constexpr int32_t kFaceFirst = 0, kCrest = 8;
constexpr int32_t kLevelStep = 0x400, kFadeStep = 0x200, kRunStep = 0x100;
// Life gained per tick. A drop crosses its life in 0x4000 / 512 = 32 ticks and a foam in about
// 11.6. The foam gap of 1024 times 16 foams is 0x4000, so the foams spread evenly over one cycle.
constexpr int32_t kFoamStep = 1414, kDropStep = 512, kFoamGap = 1024;
constexpr float kBaseHeight = 10.0f, kCrestHeight = 100.0f, kCrestSwing = 75.0f;
constexpr float kFocal = 633.0f;

constexpr FxRgba kSheetColour = {64, 96, 128, 0}, kSheetRefraction = {64, 160, 255, 0};
constexpr uint8_t kSheetAlpha1[2] = {96, 48}, kSheetAlpha2[2] = {112, 64};
constexpr uint8_t kWaveColour[3] = {32, 96, 128}, kWaveRefraction[3] = {16, 128, 255};
constexpr uint8_t kCrestColour[3] = {0, 0, 128}, kCrestRefraction[3] = {16, 64, 128};
constexpr int32_t kWaveAlpha[4] = {48, 32, 112, 64};  // textured base and thinning, refraction likewise
constexpr int32_t kAlphaTop = 128;
constexpr float kWaveScrollU = 0.0078125f, kWaveScrollV = 0.15625f;
constexpr uint8_t kFoamAlpha = 128;
constexpr FxRgba kFoamWhite = {255, 255, 255, 0}, kSprayOdd = {32, 96, 128, 0}, kSprayEven = {32, 96, 255, 0};
constexpr FxRgba kRippleColour = {32, 64, 255, 0}, kRippleShade = {16, 32, 128, 0};
constexpr FxRgba kDropColour = {96, 112, 128, 0};
constexpr int32_t kDropAlpha = 64;
constexpr int32_t kBlendAlpha = 0, kBlendAdd = 1;

// State kept between ticks. start_wave zeroes it, so phase, clocks and levels start from 0.
struct WavePart {
    uint32_t tex[kTextureCount];
    Vec saved_interest;
    Vec saved_eye;
    Vec target[kEffectWorkRows];
    int32_t ticks;
    int32_t level;  // the strike, then the fade
    int32_t phase;
    // The wave's clock, up 0x100 per tick once the phase is above 0. The wave's alphas ramp below
    // 0x1000, the foam's from there to 0x2000; rise is complete at 0x4F00, and travel runs from
    // 0x4000 to 0x8000.
    int32_t run;
    // Strength of the sheet, 0 to 0x4000: it grows before the strike and shrinks from the strike
    // on, by 0x400 per tick.
    int32_t sheet_level;
    int32_t travel;
    int32_t rise;
    // Life of each foam and drop. Zero or below means it still waits for its first turn and is not
    // drawn.
    int32_t foam[kFoams];
    int32_t drop[kDrops];
    uint8_t ripple_alpha;
    uint8_t drop_alpha;
};

struct Layout {
    EffectWorkHeader header;
    WavePart wave;
};
// z042_main casts the work pointer it is given to Layout, so a field too many should stop the
// build here and not write past the block.
static_assert(sizeof(Layout) <= 1568);

// Geometry of a single tick, about 30 KB of stack and not initialised. drop, plain and wobbled are
// filled from kStrike on, so nothing may read them in an earlier phase.
struct Scratch {
    Vec sheet[kGrid][kGrid], sheet_twin[kGrid][kGrid];  // [across][along]
    uint8_t sheet_alpha1[kGrid][kGrid], sheet_alpha2[kGrid][kGrid];
    Vec wave[kGrid][kGrid], wave_twin[kGrid][kGrid];  // [along the wave][across it]
    FxRgba wave_colour[kGrid], wave_refraction[kGrid];
    uint8_t wave_alpha1[kGrid], wave_alpha2[kGrid];
    Vec foam1[kGrid][kFoams], foam2[kGrid][kFoams];
    float foam_size[kGrid][kFoams];
    Vec drop[kDrops];
    float drop_size[kDrops];
    Vec plain[kGrid][kGrid], wobbled[kGrid][kGrid];  // [x][y]
    // Wave alphas in the order of kWaveAlpha: textured base and thinning, then the same pair for
    // the refraction. l holds the sheet's base and swing in the same arrangement.
    int32_t k[4];
    int32_t l[4];
    uint8_t foam_alpha;
};

// Waiting elements have negative lives; clamping them to 0 gives sin16 = 0, so their spread or
// distance collapses to nothing.
int32_t clamp_life(int32_t c) { return c < 0 ? 0 : (c > kLife ? kLife : c); }
uint8_t clamp_byte(float v) { return static_cast<uint8_t>(v < 0.0f ? 0 : (v > 255.0f ? 255 : fx_trunc(v))); }
// Callers pass negative angles and angles of many turns without wrapping them, so the function
// behind this has to accept both.
float sin16(int64_t a) { return fx_sin16(a); }

// The quad kinds: one colour per vertex, the sheet's texture or the screen copy.
void layer(FxQuadTexColours* q, const void* texture, bool copy, int32_t blend, bool compare_always) {
    fx_quad_tex_colours_prepare(q, kFxCameraSpace, texture, blend);
    if (copy) fx_copy_quad_preset(q, blend);
    // Cleared after both setup calls, so that neither can set the bit again.
    if (!compare_always) q->head.tag &= ~kPrimCompareAlways;
}

// Returns what fx_textures_take reports; z042_main gives up on zero. The memset has to come first,
// or it would wipe the texture entries just taken. The negative start values stagger the elements:
// foam 15 starts at -15360 and first shows after 11 advances, at 194.
int start_wave(WavePart* p) {
    std::memset(p, 0, sizeof(*p));
    const int all = fx_textures_take(p->tex, kTextures, kTextureCount);
    for (int32_t m = 0; m < kFoams; ++m) p->foam[m] = -kFoamGap * m;
    for (int32_t k = 0; k < kDrops; ++k) p->drop[k] = -(k * kLife / kDrops);
    return all;
}

// --- Layout of the elements ---------------------------------------------------

void sheet_mesh(const WavePart* p, Scratch* s) {
    int64_t a = fx_angle(int64_t{p->ticks} * 1024) & 0xFFFF;
    for (int32_t i = 0; i < kGrid; ++i) {
        const float bi = std::fabs(sin16(2048 * i + 0x4000)) * 10.0f;
        const float z = 1200.0f * static_cast<float>(i) / 16.0f - 600.0f;
        int64_t e = 52141;
        for (int32_t j = 0; j < kGrid; ++j) {
            const float hj = std::fabs(sin16(2048 * j + 0x4000)) * 10.0f;
            const float x = 1000.0f * static_cast<float>(j) / 16.0f - 500.0f;
            const int64_t m = (int64_t{13667} * (i + j)) % 17240;
            const int64_t o = m + a;
            const float y = kBaseHeight + hj + bi;
            s->sheet[j][i] = {x + 2.0f * sin16(o + 46371), 3.0f * sin16(o) + y, z + 2.0f * sin16(a - m + 38195)};
            s->sheet_twin[j][i] = {x + 3.0f * sin16(m - a + 29987), 3.0f * sin16(-m - a) + y,
                                   z + 3.0f * sin16(-m - a - 10957)};
            // Alpha swings around the base with the ripple: at full sheet level 96 plus or minus
            // 48, so 48 to 144. The refraction swings from 48 to 176.
            s->sheet_alpha1[j][i] = clamp_byte(sin16(o) * static_cast<float>(s->l[1]) + static_cast<float>(s->l[0]));
            s->sheet_alpha2[j][i] = clamp_byte(sin16(-m - a) * static_cast<float>(s->l[3]) + static_cast<float>(s->l[2]));
            if (j < kCells) {
                a = (a + e + 30086 + 13395) & 0xFFFF;
                e = (e + 13395) & 0xFFFF;
            }
        }
        a = (30086 + e + a + 37426 + 13395) & 0xFFFF;
    }
}

// Linear blend, from at o = 0 and to at o = d; o must lie within 0 to d and d must not be 0.
// Halfway (o = 4, d = 8) from the wave to the crest colour gives 16, 48, 128. Alpha stays 0 for
// with_alpha to set.
FxRgba mix(const uint8_t from[3], const uint8_t to[3], int32_t o, int32_t d) {
    FxRgba c{};
    uint8_t* out[3] = {&c.r, &c.g, &c.b};
    for (int n = 0; n < 3; ++n) *out[n] = static_cast<uint8_t>(from[n] * (d - o) / d + to[n] * o / d);
    return c;
}

// Alpha falls from base + thin at the foot to base at the crest, capped at 128. With 48 and 32
// over 8 steps it goes from 80 to 48. With 112 and 64 the cap holds it at 128 up to step 6, then
// come 120 and 112.
int32_t thinning(int32_t base, int32_t thin, int32_t o, int32_t d) {
    const int32_t v = base + thin - o * thin / d;
    return v < 0 ? 0 : (v > kAlphaTop ? kAlphaTop : v);
}

// Bends a flat strip 500 deep into a wave. Points 0 to 8 are the face, 9 to 16 the back. With rise
// 0 the crest lies 250 behind the foot at base height; at full rise it stands above the foot at
// height 110, while the tail stays 500 behind. Needs k from alpha_factors, and must run before
// foam_points, which reads the crest.
void wave_mesh(const EffectWorkHeader* h, const WavePart* p, Scratch* s) {
    constexpr int32_t f = kFaceFirst, c = kCrest, d = kCrest - kFaceFirst, behind = kGrid - 1 - kCrest;
    const float R = static_cast<float>(p->rise);
    // The foot's place along z: 600 before travel starts, -600 when it reaches 16384.
    const float g = 600.0f - 1200.0f * static_cast<float>(p->travel) / 16384.0f;
    const float E = static_cast<float>(d) * 500.0f / 16.0f, E2 = static_cast<float>(behind) * 500.0f / 16.0f;
    const float face_start = static_cast<float>(f) * 500.0f / 16.0f;
    const bool mirrored = h->actor_point.z < 0.0f;
    constexpr int64_t kTwinPhase = (1500 * 856) % 5430;
    int64_t q = int64_t{1500} * p->ticks;
    for (int32_t j = 0; j < kGrid; ++j) {
        const bool face = j >= f && j <= c;
        const int32_t o = j - f;
        s->wave_colour[j] = face ? mix(kWaveColour, kCrestColour, o, d) : FxRgba{kWaveColour[0], kWaveColour[1], kWaveColour[2], 0};
        s->wave_refraction[j] = face ? mix(kWaveRefraction, kCrestRefraction, o, d)
                                     : FxRgba{kWaveRefraction[0], kWaveRefraction[1], kWaveRefraction[2], 0};
        s->wave_alpha1[j] = static_cast<uint8_t>(face ? thinning(s->k[0], s->k[1], o, d) : thinning(s->k[0], s->k[1], 0, d));
        s->wave_alpha2[j] = static_cast<uint8_t>(face ? thinning(s->k[2], s->k[3], o, d) : thinning(s->k[2], s->k[3], 0, d));
    }
    for (int32_t row = 0; row < kGrid; ++row) {
        const float x = 1000.0f * static_cast<float>(row) / 16.0f - 500.0f;
        for (int32_t j = 0; j < kGrid; ++j) {
            float y = kBaseHeight, z = 0.0f;
            if (j < f) {
                z = static_cast<float>(j) * 500.0f / 16.0f + g;
            } else if (j > c) {
                const int32_t n = j - c;
                // The lift spreads outward from the crest, each step away lagging by 0x4000 / 8 =
                // 2048. With rise 8192 the crest has 8192, two steps away 4096, and from four
                // steps on 0, still flat. The face uses the same rule counted from its foot.
                const int32_t sv = clamp_life(fx_trunc(R) - n * kLife / behind);
                y = sin16(sv) * kCrestHeight + kBaseHeight;
                z = sin16(sv) * kCrestSwing + g +
                    (sin16(kLife - sv) * E + face_start + (sin16(sv) * E + E2) * static_cast<float>(n) / behind);
            } else {
                const int32_t o = j - f;
                const int32_t sv = clamp_life(fx_trunc(R) - (d - o) * kLife / d);
                y = sin16(sv) * kCrestHeight + kBaseHeight;
                // The doubled angle makes the face bulge by up to 75 halfway up and brings the
                // crest back in line with the foot. The second term is the face's flat length,
                // which shrinks to 0 as rise reaches 16384.
                z = sin16(2 * int64_t{sv}) * kCrestSwing + g +
                    static_cast<float>(o) * ((static_cast<float>(kLife) - R) * E / 16384.0f) / d + face_start;
            }
            s->wave[row][j] = {x, y, mirrored ? -z : z};
            const Vec twin = {x + 4.0f * sin16(kTwinPhase - q + 29987), y + 6.0f * sin16(-kTwinPhase - q),
                              z + 4.0f * sin16(-kTwinPhase - q - 10957)};
            // Mirroring is done last, on the displaced z, so the twin's offset flips along with
            // the wave and both sides look alike.
            s->wave_twin[row][j] = {twin.x, twin.y, mirrored ? -twin.z : twin.z};
            q += 9570;
        }
        q += 6278;
    }
}

// Scatters two sets of sprites around each crest point of the wave, on ellipses a quarter as high
// as wide. They spread from the crest out to between 30 and 60 as the foam ages. crest.z is
// already mirrored, so the side needs no handling here.
void foam_points(const WavePart* p, Scratch* s) {
    int64_t run = 1059;
    for (int32_t row = 0; row < kGrid; ++row) {
        const Vec& crest = s->wave[row][kCrest];
        for (int32_t m = 0; m < kFoams; ++m) {
            const int64_t r = int64_t{27011} * m + (int64_t{30008} * row) % 65536;
            const float e = sin16(clamp_life(p->foam[m]));
            const float spread = (std::fabs(sin16(run) * 30.0f) + 30.0f) * e;
            s->foam_size[row][m] = std::fabs(sin16(r) * 16.0f) + 16.0f;
            s->foam1[row][m] = {crest.x + sin16(r) * spread, crest.y + sin16(r + 16384) * spread * 0.25f, crest.z};
            s->foam2[row][m] = {crest.x + sin16(r + 21892) * spread, crest.y + sin16(r + 38274) * spread * 0.25f,
                                crest.z};
            run += 30803;
        }
    }
}

// Drops are laid out in camera space, so drop_draw does no view transform. With age a drop moves
// out from the middle to a radius of 140 to 180, while its z goes from -633 to 0, up to the eye.
void drop_points(const WavePart* p, Scratch* s) {
    for (int32_t k = 0; k < kDrops; ++k) {
        const int32_t b = clamp_life(p->drop[k]);
        const int64_t a = 0x4000 + int64_t{38711} * k;
        s->drop_size[k] = std::fabs(sin16(a - 0x4000) * 10.0f) + 64.0f;
        const float distance = (std::fabs(sin16(1059 + int64_t{6227} * k) * 40.0f) + 140.0f) * sin16(b);
        s->drop[k] = {sin16(a - 0x4000) * distance, sin16(a) * distance,
                      -kFocal + static_cast<float>(b) * kFocal / 16384.0f};
    }
}

// Covers a 640 by 480 picture at depth kFocal with 16 by 16 cells, in camera space. Points of the
// left and right columns, corners included, move vertically; the other points of the top and
// bottom rows move sideways; inner points do both. t is carried from point to point, so the
// visiting order matters.
void ripple_grid(const WavePart* p, Scratch* s) {
    const int64_t n = p->ticks;
    int64_t t = 13699;
    for (int32_t y = 0; y < kGrid; ++y) {
        const int64_t ry = 30854 + int64_t{12884} * y + n * 2149;
        for (int32_t x = 0; x < kGrid; ++x) {
            const Vec plain = {40.0f * static_cast<float>(x) - 320.0f, 240.0f - 30.0f * static_cast<float>(y), -kFocal};
            const bool side = x == 0 || x == kCells, edge = y == 0 || y == kCells;
            const float dx = side ? 0.0f : sin16(n * 3416 + t) * 8.0f;
            const float dy = side || !edge ? sin16(ry) * 10.0f : 0.0f;
            s->plain[x][y] = plain;
            s->wobbled[x][y] = {plain.x + dx, plain.y + dy, plain.z};
            t += 1107;
        }
    }
}

// --- Drawing ---------------------------------------------------------------

struct Cell {
    Vec world[4];
    FxRgba colour[4];
    FxRgba refraction[4];
    Vec twin[4];
};

// One cell of a two-layer mesh: the textured quad, then the quad that shows the
// screen where the twin corners lie, drawn where the textured one is.
void mesh_cell(const EffectWorkHeader* h, FxQuadTexColours* textured, FxQuadTexColours* refraction,
               const Cell& c, const float uv[4][2], float bucket_offset) {
    float depth = 0.0f;
    prim_view_transform(c.world, h->view, textured, &depth);
    for (int n = 0; n < 4; ++n) {
        textured->v[n].colour = c.colour[n];
        textured->v[n].u = uv[n][0], textured->v[n].v = uv[n][1];
    }
    fx_host().prim_add(textured, fx_bucket(depth, bucket_offset));
    Vec twin[4];
    for (int n = 0; n < 4; ++n) point_view_transform(&c.twin[n], h->view, &twin[n], nullptr);
    // Texture coordinates come from where the twin corners fall on the screen; the positions set
    // next are those of the undisturbed corners. The gap between the two is the visible bending.
    fx_quad_screen_uv(refraction, twin);
    for (int n = 0; n < 4; ++n) {
        refraction->v[n].x = textured->v[n].x, refraction->v[n].y = textured->v[n].y, refraction->v[n].z = textured->v[n].z;
        refraction->v[n].colour = c.refraction[n];
    }
    fx_host().prim_add(refraction, fx_bucket(depth));
}

FxRgba with_alpha(FxRgba c, uint8_t a) { return {c.r, c.g, c.b, a}; }

void sheet_draw(const EffectWorkHeader* h, const WavePart* p, const Scratch& s) {
    FxQuadTexColours textured, refraction;
    layer(&textured, fx_texture(p->tex[kTexSheet]), false, kBlendAdd, false);
    layer(&refraction, nullptr, true, kBlendAlpha, false);
    const float u = static_cast<float>(p->ticks) * 0.01f;
    const float uv[4][2] = {{u, u + 2.0f}, {u + 2.0f, u + 2.0f}, {u + 2.0f, u}, {u, u}};
    for (int32_t j = 0; j < kCells; ++j) {
        for (int32_t i = 0; i < kCells; ++i) {
            const int32_t at[4][2] = {{j, i}, {j + 1, i}, {j + 1, i + 1}, {j, i + 1}};
            Cell c;
            for (int n = 0; n < 4; ++n) {
                const int32_t x = at[n][0], z = at[n][1];
                c.world[n] = s.sheet[x][z];
                c.twin[n] = s.sheet_twin[x][z];
                c.colour[n] = with_alpha(kSheetColour, s.sheet_alpha1[x][z]);
                c.refraction[n] = with_alpha(kSheetRefraction, s.sheet_alpha2[x][z]);
            }
            mesh_cell(h, &textured, &refraction, c, uv, 0.0f);
        }
    }
}

void wave_draw(const EffectWorkHeader* h, const WavePart* p, const Scratch& s) {
    FxQuadTexColours textured, refraction;
    layer(&textured, fx_texture(p->tex[kTexWave]), false, kBlendAdd, false);
    layer(&refraction, nullptr, true, kBlendAlpha, false);
    const float n = static_cast<float>(p->ticks);
    const float su = n * kWaveScrollU, sv = n * kWaveScrollV;
    const float uv[4][2] = {{su, 1.0f + sv}, {1.0f + su, 1.0f + sv}, {1.0f + su, sv}, {su, sv}};
    constexpr float kWaveBucketOffset = 2.0f;
    for (int32_t row = 0; row < kCells; ++row) {
        for (int32_t j = 0; j < kCells; ++j) {
            const int32_t at[4][2] = {{row, j}, {row + 1, j}, {row + 1, j + 1}, {row, j + 1}};
            Cell c;
            for (int v = 0; v < 4; ++v) {
                const int32_t r = at[v][0], col = at[v][1];
                c.world[v] = s.wave[r][col];
                c.twin[v] = s.wave_twin[r][col];
                // The wave's foot takes the sheet's look, so the two meet without a seam.
                if (col == 0) {
                    // The whole foot takes the alpha of one sheet point, the corner, so it pulses
                    // evenly along its length. The values come from sheet_mesh, which must have
                    // run this tick.
                    c.colour[v] = with_alpha(kSheetColour, s.sheet_alpha1[0][0]);
                    c.refraction[v] = with_alpha(kSheetRefraction, s.sheet_alpha2[0][0]);
                } else {
                    c.colour[v] = with_alpha(s.wave_colour[col], s.wave_alpha1[col]);
                    c.refraction[v] = with_alpha(s.wave_refraction[col], s.wave_alpha2[col]);
                }
            }
            mesh_cell(h, &textured, &refraction, c, uv, kWaveBucketOffset);
        }
    }
}

void foam_draw(const EffectWorkHeader* h, const WavePart* p, const Scratch& s) {
    GfxQuadTex white, spray_odd, spray_even;
    fx_quad_tex_prepare(&white, kFxCameraSpace, fx_texture(p->tex[kTexFoam]), kBlendAdd);
    fx_quad_tex_prepare(&spray_odd, kFxCameraSpace, fx_texture(p->tex[kTexSpray]), kBlendAdd);
    fx_quad_tex_prepare(&spray_even, kFxCameraSpace, fx_texture(p->tex[kTexSprayEven]), kBlendAdd);
    for (GfxQuadTex* q : {&white, &spray_odd, &spray_even}) q->head.tag &= ~kPrimCompareAlways;
    // Brings the world point into camera space and builds the sprite there. The colour's own alpha
    // is replaced by foam_alpha, so the colour constants can leave it at 0.
    const auto put = [&](GfxQuadTex* q, const Vec& world, float size, FxRgba colour, int64_t turn) {
        colour.a = s.foam_alpha;
        std::memcpy(&q->colour, &colour, sizeof colour);
        Vec c;
        point_view_transform(&world, h->view, &c, nullptr);
        fx_sprite_corners(q, c, size, turn);
        fx_host().prim_add(q, 0);
    };
    for (int32_t row = 0; row < kGrid; ++row) {
        for (int32_t m = 0; m < kFoams; ++m) {
            const int32_t c = p->foam[m];
            // Skips foam still waiting and foam at exactly kLife, the last value before it wraps.
            if (c < 1 || c > kLife - 1) continue;
            const int64_t turn = 250976 + int64_t{20640} * m + int64_t{18512} * row - int64_t{m / 3} * 6384;
            // The white foam steps through three cells of its strip.
            const int32_t k = row + m;
            // The division by 3 folds k back into three 32-wide cells: k = 0, 1, 2 start at 96, 32
            // and 64 of 128, and k = 3 is at 96 again.
            const float u0 = static_cast<float>(480 + 32 * k - ((14 + k) / 3) * 96) / 128.0f;
            const float u1 = static_cast<float>(512 + 32 * k - ((14 + k) / 3) * 96) / 128.0f;
            white.corners[0].s = u0, white.corners[1].s = u1, white.corners[2].s = u1, white.corners[3].s = u0;
            put(&white, s.foam1[row][m], s.foam_size[row][m], kFoamWhite, turn);
            const bool odd = (m & 1) != 0;
            put(odd ? &spray_odd : &spray_even, s.foam2[row][m], s.foam_size[row][m], odd ? kSprayOdd : kSprayEven,
                turn);
        }
    }
}

void drop_draw(const WavePart* p, const Scratch& s) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->tex[kTexFoam]), kBlendAdd);
    const FxRgba colour = with_alpha(kDropColour, p->drop_alpha);
    std::memcpy(&q.colour, &colour, sizeof colour);
    for (int32_t k = 0; k < kDrops; ++k) {
        if (p->drop[k] < 1 || p->drop[k] > kLife - 1) continue;
        // Same folding as for the foam with another start: k = 0, 1, 2 give 64, 96 and 32.
        const int32_t cell = 256 + 32 * k - ((7 + k) / 3) * 96;
        const float u0 = static_cast<float>(cell) / 128.0f, u1 = static_cast<float>(cell + 32) / 128.0f;
        q.corners[0].s = u0, q.corners[1].s = u1, q.corners[2].s = u1, q.corners[3].s = u0;
        const int64_t v = int64_t{20640} * k - int64_t{k / 3} * 6384;
        fx_sprite_corners(&q, s.drop[k], s.drop_size[k], v - 9680);
        fx_host().prim_add(&q, 0);
    }
}

void ripple_draw(const WavePart* p, const Scratch& s) {
    FxQuadTexColours tint, shade;
    layer(&tint, nullptr, true, kBlendAlpha, true);
    layer(&shade, nullptr, true, kBlendAdd, true);
    for (int n = 0; n < 4; ++n) {
        tint.v[n].colour = with_alpha(kRippleColour, p->ripple_alpha);
        shade.v[n].colour = with_alpha(kRippleShade, p->ripple_alpha);
    }
    for (int32_t x = 0; x < kCells; ++x) {
        for (int32_t y = 0; y < kCells; ++y) {
            const int32_t at[4][2] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}};
            Vec wobbled[4];
            for (int n = 0; n < 4; ++n) wobbled[n] = s.wobbled[at[n][0]][at[n][1]];
            // The wobbled corners decide which part of the screen copy is shown, the plain corners
            // where it is shown. The shade quad takes over the same coordinates, so both layers
            // bend alike.
            fx_quad_screen_uv(&tint, wobbled);
            for (int n = 0; n < 4; ++n) {
                const Vec& plain = s.plain[at[n][0]][at[n][1]];
                tint.v[n].x = plain.x, tint.v[n].y = plain.y, tint.v[n].z = plain.z;
                shade.v[n].x = plain.x, shade.v[n].y = plain.y, shade.v[n].z = plain.z;
                shade.v[n].u = tint.v[n].u, shade.v[n].v = tint.v[n].v;
            }
            fx_host().prim_add(&shade, 0);
            fx_host().prim_add(&tint, 0);
        }
    }
    fx_host().efb_copy(kFxScreenCopyTarget, 0);
}

// --- The part's tick ---------------------------------------------------------

void strike_level(EffectWorkHeader* h, WavePart* p) {
    if (p->phase == kStrike || p->phase == kStrikeGone) {
        h->hit = 1;
        int32_t c = p->level;
        if (c >= 0x2000) {
            c = 0x2000;
            p->phase = kStrikeGone;
        }
        p->ripple_alpha = static_cast<uint8_t>(255 * c / 8192);
        p->drop_alpha = static_cast<uint8_t>(kDropAlpha * (p->level < kLife ? p->level : kLife) / 16384);
        const int32_t old = p->level;
        p->level += kLevelStep;
        if (old >= 0x3C00) {
            p->level = kLife;
            p->phase = kAfterStrike;
        }
    } else if (p->phase >= kEffectPhaseFadeLast) {
        // Fits a byte only while level is between 0x4000 and 0x8000. The strike needs its 16 ticks
        // to reach 0x4000, so kFadeFrame must stay at least that far behind kStrikeFrame.
        p->ripple_alpha = static_cast<uint8_t>(255 * (0x8000 - p->level) / 16384);
        p->drop_alpha = static_cast<uint8_t>(kDropAlpha * (0x8000 - p->level) / 16384);
    }
}

// Must follow strike_level, whose level is already one step ahead here: the first strike tick
// leaves the wave 7/8 of its alpha and the eighth leaves 0, just before kStrikeGone stops drawing
// it. Before that, run fades the wave in; at 0x800 a base of 48 gives 24.
void alpha_factors(const WavePart* p, Scratch* s) {
    for (int n = 0; n < 4; ++n) {
        int32_t k = kWaveAlpha[n];
        if (p->run < 0x1000) {
            k = k * p->run / 4096;
        } else if (p->phase == kStrike) {
            int32_t left = p->level < 0 ? 0x2000 : 0x2000 - p->level;
            if (left < 0) left = 0;
            k = k * left / 8192;
        }
        s->k[n] = k;
    }
    s->foam_alpha = static_cast<uint8_t>(p->run < 0x1000 ? 0 : (p->run <= 0x1FFF ? (p->run - 0x1000) * kFoamAlpha / 4096 : kFoamAlpha));
    const uint8_t sheet[4] = {kSheetAlpha1[0], kSheetAlpha1[1], kSheetAlpha2[0], kSheetAlpha2[1]};
    for (int n = 0; n < 4; ++n) s->l[n] = sheet[n] * p->sheet_level / 16384;
}

// Moves the clocks after drawing, so a tick shows the values set by the one before. Called only
// once the phase is above 0.
void advance(WavePart* p) {
    const int32_t old = p->run;
    p->run += kRunStep;
    // Follows a quarter sine, quick at first and easing into 16384 at old = 0x4F00, where it
    // stays. Travel does the reverse, starting slowly from run 0x4000, so the wave sets off
    // shortly before it has fully risen.
    if (old >= 0xF01) p->rise = fx_trunc(sin16((old < 0x4F00 ? old : 0x4F00) - 0xF00) * 16384.0f);
    if (p->run >= 0x4001) p->travel = fx_trunc((1.0f - sin16(p->run < 0x8000 ? p->run : 0x8000)) * 16384.0f);
    // Wrapping subtracts kLife and keeps the overshoot, so the spacing between elements never
    // drifts: 15554 + 1414 = 16968 becomes 584. A value of exactly kLife stays for one tick, in
    // which it is not drawn.
    for (int32_t& c : p->foam) c = c + kFoamStep > kLife ? c + kFoamStep - kLife : c + kFoamStep;
    for (int32_t& c : p->drop) c = c + kDropStep > kLife ? c + kDropStep - kLife : c + kDropStep;
    if (p->phase == kEffectPhaseFadeLast && p->level <= 0x7FFF) {
        const int32_t was = p->level;
        p->level += kFadeStep;
        // Level climbs from 0x4000 by 0x200, so the fade takes 32 ticks. The end is set to exactly
        // 0x8000, and tick sees the ended phase in the same call.
        if (was >= 0x7E00) {
            p->level = 0x8000;
            p->phase = kEffectPhaseEnded;
        }
    }
}

// The order is fixed by what each step reads: strike_level sets the level for alpha_factors, which
// fills k and l for the meshes; foam_points needs the crest from wave_mesh; wave_draw needs the
// sheet's alphas.
void wave_update(EffectWorkHeader* h, WavePart* p) {
    // The screen as it stands before this frame's prims, for the refraction quads.
    fx_host().efb_copy(kFxScreenCopyTarget, -1);
    strike_level(h, p);
    Scratch s;
    alpha_factors(p, &s);
    if (p->phase >= kStrike) {
        drop_points(p, &s);
        ripple_grid(p, &s);
    }
    wave_mesh(h, p, &s);
    sheet_mesh(p, &s);
    foam_points(p, &s);
    if (p->phase >= kStrike) {
        drop_draw(p, s);
        ripple_draw(p, s);
    }
    if (p->phase <= kStrike) {
        sheet_draw(h, p, s);
        foam_draw(h, p, s);
        wave_draw(h, p, s);
    }
    fx_host().efb_copy(kFxScreenCopyTarget, 0);
    if (p->phase < kStrike) {
        // The limit is applied before the step, so the level lands on exactly 0x4000 going up and
        // 0 going down, and never passes either.
        p->sheet_level = (p->sheet_level < 0x3C00 ? p->sheet_level : 0x3C00) + kLevelStep;
    } else {
        p->sheet_level = (p->sheet_level > kLevelStep ? p->sheet_level : kLevelStep) - kLevelStep;
    }
    if (p->phase > 0) advance(p);
    p->ticks += 1;
}

void set_camera(const Vec& eye, const Vec& interest) {
    fx_host().camera_set_eye(kCameraSlot, &eye);
    fx_host().camera_set_interest(kCameraSlot, &interest);
}

int32_t tick(Layout* l) {
    EffectWorkHeader* h = &l->header;
    WavePart* p = &l->wave;
    fx_frame_tick_camera(h);
    fx_frame_owner_point(0, &h->actor_point);
    // The eye takes the side towards which the wave runs: with a negative actor z the wave goes
    // from -600 to 600 and the eye is at 147.4. Both read the same actor_point, so the sign test
    // here and in wave_mesh must agree.
    set_camera({kEyeX, kEyeY, h->actor_point.z < 0.0f ? kEyeZ : -kEyeZ}, kInterest);
    fx_header_target_points(h, p->target);
    fx_frame_aim(h);
    if (p->phase <= kEffectPhaseFadeLast) wave_update(h, p);
    // Checked after the update, so a new phase takes effect on the next tick. The conditions stay
    // true on later ticks, so the call may raise the phase but must never lower it, or
    // kAfterStrike would fall back to kStrike.
    if (h->frame >= kWaveFrame) fx_phase_floor(&p->phase, kWaving);
    if (h->frame >= kStrikeFrame) fx_phase_floor(&p->phase, kStrike);
    if (h->frame >= kFadeFrame) fx_phase_floor(&p->phase, kEffectPhaseFadeLast);
    if (p->phase == kEffectPhaseEnded) {
        h->end_state = kEffectEndStateEnded;
        // The wave code no longer runs once the phase has ended, and this puts back the view saved
        // at the start.
        set_camera(p->saved_eye, p->saved_interest);
    }
    return fx_frame_tick_end(h, kEnding);
}

}  // namespace

extern const uint32_t z042_work_size = kEffectWorkHeaderBytes;

void z042_prolog() {}

void z042_epilog() { fx_release_lights(1); }

int32_t z042_main(void* work, int32_t command) {
    auto* l = static_cast<Layout*>(work);
    if (command < 0) return tick(l);
    fx_header_start_joints(&l->header, kJoints, 1);
    // A start that cannot run leaves the camera where it stood.
    if (!start_wave(&l->wave)) return kFxFinished;
    // Eye and interest must be read before set_camera below, or the effect would restore its own
    // opening view at the end.
    fx_host().camera_slot_eye(kCameraSlot, &l->wave.saved_eye);
    fx_host().camera_slot_interest(kCameraSlot, &l->wave.saved_interest);
    set_camera(kStartEye, kStartInterest);
    return kFxGoOn;
}
