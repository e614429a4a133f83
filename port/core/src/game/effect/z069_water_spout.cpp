// z069: a rippling sheet spreads over the arena about the world origin, and a
// spinning spout of rising rings, droplets and blobs, with ripple arcs and
// drops running in to its foot, grows at the attacker, runs along the ground to
// the first target swinging from side to side, and follows a lead point from
// target to target. Sheet and spout draw a second layer that shows the screen
// behind them displaced. The hit holds from the spout's arrival until its fade
// has run out; the frame cap ends the module. A texture that no longer resolves
// leaves its quads without one; they are queued all the same.
#include <cmath>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_actor_rows.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

namespace {

constexpr int32_t kJoints[] = {1};
// The end comes from the frame cap of 299, as the last fade phase by itself doesn't end the
// module. The fade from frame 240 has to fit before it.
constexpr FxEnding kEnding = {299, FxCap::above, kFxHit};
// Never drawn, yet the attack cannot start without it.
constexpr int32_t kSpareTexture = 23;

constexpr int32_t kTextureCount = 6;
// Indexed by the kTex constants below, so the order matters. The first and last entries are the
// same texture, taken once for the spout and once for the sheet.
constexpr int32_t kTextures[kTextureCount] = {21, 37, 58, 43, 18, 21};
constexpr int32_t kTexSpout = 0, kTexDroplet = 2, kTexArc = 3, kTexBlob = 4, kTexSheet = 5;

constexpr int32_t kInward = 1, kRising = 2;  // phases: arcs and drops run; rings, spray and blobs rise
constexpr int32_t kGoFrame = 70, kTravelFrame = 150;

constexpr int32_t kLife = 0x4000;
// 17 grid points a side enclose 16 cells; the two numbers have to change together.
constexpr int32_t kGrid = 17, kCells = 16;
// 13 points close a ring of 12 segments, with the last point falling on the first.
constexpr int32_t kRings = 16, kRingPoints = 13, kSegments = 12;
constexpr int32_t kSprayGroups = 16, kDroplets = 12, kBlobGroups = 8, kBlobs = 8;
constexpr int32_t kArcs = 16, kArcPoints = 9, kDrops = 128;
constexpr int32_t kRunStep = 384, kTravelStep = 512, kFadeStep = 512, kSheetStep = 1024, kSheetFadeStep = 256;
// run_angle ends at half a turn. At 384 a tick that takes 86 ticks, the last one clamped.
constexpr int32_t kRunEnd = 0x8000;
constexpr float kSwing = 20.0f;
constexpr int32_t kTwistStep = 512, kTwistLimit = 65536, kOrbitStep = 768, kOrbitGrowthStep = 1536;
constexpr float kOrbitRadius = 8.0f, kRingRadius = 8.0f, kRingGrowth = 8.0f, kRise = 150.0f;
constexpr int32_t kRingStep = 512, kSprayStep = 512, kBlobStep = 512, kArcStep = 768, kDropStep = 768;
constexpr int32_t kSpraySpin = 2688, kBlobSpin = 3456, kArcSpin = 1536, kDropSpin = 512;
constexpr float kArcRadius = 64.0f, kArcHeight = 20.0f;
// The swing may exceed the base: 64 - 112 is negative, so sheet_points clamps the alpha and the
// refracting layer vanishes in places.
constexpr uint8_t kSheetAlpha[4] = {96, 48, 64, 112};  // textured base and swing, refracting base and swing
constexpr FxRgba kSheetColour = {64, 96, 128, 0}, kSheetRefraction = {64, 160, 255, 0};
constexpr FxRgba kBandColour = {128, 128, 128, 0}, kSpoutRefraction = {128, 160, 176, 0};
constexpr int32_t kSpoutAlpha = 64, kSpoutRefractionAlpha = 112;
constexpr FxRgba kSpray = {80, 112, 128, 24}, kBlob = {80, 112, 128, 32};
constexpr FxRgba kArc = {80, 96, 128, 96}, kDrop = {80, 96, 128, 96};
constexpr int32_t kBlendAlpha = 0, kBlendAdd = 1;

// What must last between ticks. The arrays hold progress values from 0 to kLife, negative while an
// element still waits for its first start. go and travel are switches that tick turns on once.
struct SpoutPart {
    uint32_t spare_tex;
    uint32_t tex[kTextureCount];
    Vec runner;
    int32_t run_angle;
    int32_t go;
    int32_t tick;
    int32_t phase;
    Vec target[kEffectWorkRows];
    Vec lead;
    int32_t gap_fraction;
    int32_t travel;
    int32_t gap;
    int32_t master_fade;
    int32_t twist;
    int32_t orbit_angle;
    int32_t orbit_growth;
    int32_t sheet_fade;
    int32_t ring[kRings];
    int32_t ring_wrapped;
    int32_t spray[kSprayGroups];
    int32_t blob[kBlobGroups];
    int32_t arc[kArcs];
    int32_t drop[kDrops];
};

struct Layout {
    EffectWorkHeader header;
    SpoutPart spout;
};
// Guards the room for the state above: more drops or rings stop the build here rather than running
// past the limit.
static_assert(sizeof(Layout) <= 2288);

// Filled by the point functions and read by the draws within a single update. With a Vec of three
// floats it takes about 28 KB of stack, which matters if the grids are made finer.
struct Scratch {
    Vec sheet[kGrid][kGrid], sheet_twin[kGrid][kGrid];  // [m][n]
    uint8_t sheet_alpha1[kGrid][kGrid], sheet_alpha2[kGrid][kGrid];
    uint8_t sheet_bytes[4];
    Vec ring[kRings][kRingPoints], ring_scaled[kRings][kRingPoints];
    Vec band[kRings][kRingPoints], band_scaled[kRings][kRingPoints];
    uint8_t ring_alpha[kRings], band_alpha[kRings];
    Vec spray[kSprayGroups][kDroplets];
    float spray_size[kSprayGroups][kDroplets];
    uint8_t spray_alpha[kSprayGroups];
    Vec blob[kBlobGroups][kBlobs];
    float blob_size[kBlobGroups][kBlobs];
    uint8_t blob_alpha[kBlobGroups];
    Vec arc_inner[kArcs][kArcPoints], arc_outer[kArcs][kArcPoints];
    uint8_t arc_alpha[kArcs];
    Vec drop1[kDrops], drop2[kDrops];
    float drop_size[kDrops];
    uint8_t drop_alpha[kDrops];
};

int32_t clamp_life(int32_t p) { return p < 0 ? 0 : (p > kLife ? kLife : p); }
// Fixed point with 16384 as 1.0.
float share(int32_t p) { return static_cast<float>(p) / 16384.0f; }
float sin16(int64_t a) { return fx_sin16(a); }
float cos16(int64_t a) { return fx_cos16(a); }
uint8_t byte_clamp(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }
Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
// Goes through unsigned types to keep the low 16 bits, so 40000 becomes -25536.
int16_t s16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v))); }

int start_spout(EffectWorkHeader* h, SpoutPart* p) {
    std::memset(p, 0, sizeof(*p));
    // Checked apart from the others and first, so a failure returns before anything else is set
    // up.
    if (!fx_textures_take(&p->spare_tex, &kSpareTexture, 1)) return 0;
    const int all = fx_textures_take(p->tex, kTextures, kTextureCount);
    h->root_scale = {1.0f, 1.0f, 1.0f};
    // master_fade runs down, not up: 16384 is full strength, and the zero left by memset would
    // make the spout invisible.
    p->master_fade = kLife;
    // The offsets spread each kind evenly over one life: 16 rings * 1024, 8 blob groups * 2048 and
    // 128 drops * 128 each make 16384. Changing a count without its offset leaves gaps or overlaps
    // in the flow.
    for (int32_t i = 0; i < kRings; ++i) p->ring[i] = -1024 * i;
    for (int32_t g = 0; g < kSprayGroups; ++g) p->spray[g] = -1024 * g;
    for (int32_t g = 0; g < kBlobGroups; ++g) p->blob[g] = -2048 * g;
    for (int32_t i = 0; i < kArcs; ++i) p->arc[i] = -1024 * i;
    for (int32_t i = 0; i < kDrops; ++i) p->drop[i] = -128 * i;
    return all;
}

// --- Points ----------------------------------------------------------------

void sheet_points(const SpoutPart* p, Scratch* s) {
    for (int32_t n = 0; n < kGrid; ++n) {
        for (int32_t m = 0; m < kGrid; ++m) {
            // Time adds 1024 a tick, so each point repeats after 64 ticks. The other terms give
            // neighbouring points different phases, which breaks the sheet into ripples instead of
            // lifting it as a whole.
            const int64_t a = int64_t{p->tick} * 1024 + int64_t{30086} * (17 * n + m) + int64_t{37426} * n;
            const int64_t h = (static_cast<uint32_t>(13667 * (m + n))) % 17240u;
            // 48 units between points from -384 to 384 centres the sheet on the world origin,
            // wherever the actors stand.
            const Vec base = {48.0f * static_cast<float>(m) - 384.0f, 0.0f, 48.0f * static_cast<float>(n) - 384.0f};
            // The height moves between 2 and 8, so the sheet stays above the ground.
            s->sheet[m][n] = plus(base, {2.0f * sin16(a + h + 46371), 3.0f * sin16(a + h) + 5.0f, 2.0f * sin16(a - h + 38195)});
            // The twin uses the same angles with time reversed. The two sheets therefore keep
            // sliding against each other, and that difference is what displaces the picture in the
            // refracting layer.
            s->sheet_twin[m][n] =
                plus(base, {3.0f * sin16(h - a + 29987), 3.0f * sin16(-(a + h)) + 5.0f, 3.0f * sin16(54579 - a - h)});
            // At full strength the textured alpha swings between 48 and 144. sheet_bytes already
            // holds the fade, so base and swing shrink together.
            s->sheet_alpha1[m][n] = byte_clamp(fx_trunc(sin16(a + h) * s->sheet_bytes[1] + s->sheet_bytes[0]));
            s->sheet_alpha2[m][n] = byte_clamp(fx_trunc(sin16(-(a + h)) * s->sheet_bytes[3] + s->sheet_bytes[2]));
        }
    }
}

// The spout's orbit about the runner at a height of progress `o`.
Vec orbit(const SpoutPart* p, int32_t o) {
    const float c = share(p->orbit_growth) * kOrbitRadius;
    // The twist adds more angle the higher the point. Fully wound it is 65536, one turn from foot
    // to top: at progress 8192 a point is 75 units up and half a turn ahead of the foot.
    const int64_t u = p->orbit_angle + int64_t{p->twist} * o / 16384;
    return {sin16(u) * c, share(o) * kRise, cos16(u) * c};
}

// Varies between 0.8 and 1 and shapes the twin points alone. Where it differs from 1, the
// refracting layer samples the screen beside the drawn quad.
float squeeze(const SpoutPart* p, int32_t i) { return 1.0f - std::fabs(sin16(int64_t{p->tick} * 1024 + int64_t{0x1557} * i) * 0.2f); }

uint8_t fading(int32_t progress, int32_t a, int32_t divisor) {
    // A waiting element has negative progress and gets the full alpha a, so callers must hide it
    // by other means. The divisor sets how the last quarter begins: 4096 carries on from a, while
    // the 16384 used for the rings steps straight to a quarter, for instance from 64 to 16, and
    // falls from there.
    const int32_t o = clamp_life(progress);
    return static_cast<uint8_t>(progress < 0x3000 ? a : (kLife - o) * a / divisor);
}

void ring_points(const SpoutPart* p, Scratch* s) {
    const int32_t a = kSpoutAlpha * p->master_fade / 16384;
    for (int32_t i = 0; i < kRings; ++i) {
        const int32_t o = clamp_life(p->ring[i]);
        // Rings widen from 8 at the foot to 16 at the top, which gives the spout its funnel shape.
        const float r = kRingGrowth * share(o) + kRingRadius;
        const Vec at = plus(orbit(p, o), p->runner);
        const float b = squeeze(p, i);
        for (int32_t k = 0; k < kRingPoints; ++k) {
            const int64_t w = int64_t{k} * 65536 / kSegments;
            const Vec q = {at.x + sin16(w) * r, at.y, at.z + cos16(w) * r};
            s->ring[i][k] = q;
            s->ring_scaled[i][k] = {q.x * b, q.y, q.z * b};
        }
        // Ring 0 leads the first climb and has nothing above it, so its rim stays clear until a
        // ring has wrapped and the column has reached full height.
        s->ring_alpha[i] = p->ring_wrapped == 0 && i == 0 ? 0 : fading(p->ring[i], a, 16384);
    }
    // Each ring's band reaches up to the next ring, or stands at its own ring while that one restarts.
    for (int32_t j = 0; j < kRings; ++j) {
        const int32_t next = (j + 1) % kRings;
        const int32_t g = p->ring[next];
        // Ring j + 1 started 1024 later, so it normally lies just below ring j. If it is ahead,
        // ring j is the lowest: with ring j at 512 and the next at 15872, rise is -512, the height
        // clamps to 0 and the band runs down to the ground under its own ring.
        const int32_t rise = p->ring[j] >= g ? g : g - kLife;
        const float y = share(clamp_life(rise)) * kRise;
        // Uses the index of the next ring so that the twin of the band meets the twin of that
        // ring.
        const float b = squeeze(p, j + 1);
        for (int32_t k = 0; k < kRingPoints; ++k) {
            const Vec& from = rise <= 0 ? s->ring[j][k] : s->ring[next][k];
            s->band[j][k] = {from.x, y, from.z};
            s->band_scaled[j][k] = {from.x * b, y, from.z * b};
        }
        s->band_alpha[j] = fading(rise, a, 16384);
    }
}

void spray_points(const SpoutPart* p, Scratch* s) {
    const int64_t t = int64_t{p->tick} * kSpraySpin;
    const int32_t a = kSpray.a * p->master_fade / 16384;
    // psi starts from the same value in each update and steps once per droplet, so a droplet keeps
    // its size from tick to tick although it looks random. Adding a draw on psi in the loop would
    // reshuffle all the later ones.
    int64_t psi = 0x5423;
    for (int32_t g = 0; g < kSprayGroups; ++g) {
        const int32_t o = clamp_life(p->spray[g]);
        // The circle opens from 8 to at most 17 units as the group rises, keeping close to the
        // widening rings.
        const float rho = (std::fabs(sin16(psi)) + 8.0f) * share(o) + 8.0f;
        const Vec at = plus(orbit(p, o), p->runner);
        for (int32_t k = 0; k < kDroplets; ++k) {
            const int64_t w = int64_t{k} * 65536 / kDroplets;
            s->spray[g][k] = {at.x + sin16(w + t) * rho, at.y, at.z + cos16(w + t) * rho};
            s->spray_size[g][k] = (std::fabs(sin16(psi) * 2.0f) + 4.0f) * share(o) + 12.0f;
            psi += 0x5853;
        }
        s->spray_alpha[g] = fading(p->spray[g], a, 4096);
    }
}

void blob_points(const SpoutPart* p, Scratch* s) {
    const int64_t t = int64_t{p->tick} * kBlobSpin;
    const int32_t a = kBlob.a * p->master_fade / 16384;
    for (int32_t g = 0; g < kBlobGroups; ++g) {
        // Each blob group starts 8 steps of 0x5853 further on, one for each of its blobs, so no
        // two groups use the same part of the sequence.
        const int64_t psi = 0x5423 + int64_t{8} * 0x5853 * g;
        const int32_t o = clamp_life(p->blob[g]);
        const float rho = (std::fabs(sin16(psi)) + 8.0f) * share(o) + 20.0f;
        const Vec at = plus(orbit(p, o), p->runner);
        for (int32_t k = 0; k < kBlobs; ++k) {
            // 0x2000 is an eighth of a turn and spaces exactly kBlobs blobs; another count needs
            // another step.
            const int64_t w = t + int64_t{k} * 0x2000;
            s->blob[g][k] = {at.x + sin16(w) * rho, at.y, at.z + cos16(w) * rho};
            s->blob_size[g][k] = (std::fabs(sin16(psi + int64_t{0x5853} * k) * 4.0f) + 4.0f) * share(o) + 16.0f;
        }
        s->blob_alpha[g] = fading(p->blob[g], a, 4096);
    }
}

void arc_points(const SpoutPart* p, Scratch* s) {
    int64_t d = int64_t{p->tick} * kArcSpin + 34099;
    const int32_t q = kArc.a * p->master_fade / 16384;
    for (int32_t i = 0; i < kArcs; ++i) {
        const int32_t e = p->arc[i], g = clamp_life(e), rest = kLife - g;
        // Both radii shrink with progress, the inner from 64 and the outer from 83.2 to 0, so an
        // arc closes in on the foot of the spout.
        const float ri = kArcRadius * share(rest), ro = (kArcRadius * 0.3f + kArcRadius) * share(rest);
        for (int32_t j = 0; j < kArcPoints; ++j) {
            // Nine points at 2048 apart span 16384, a quarter turn.
            const int64_t w = d + 2048 * j;
            s->arc_inner[i][j] = plus({sin16(w) * ri, 0.0f, cos16(w) * ri}, p->runner);
            s->arc_outer[i][j] = plus({sin16(w) * ro, kArcHeight, cos16(w) * ro}, p->runner);
        }
        // Fades in over the first quarter and out over the last. With q at 96, progress 2048 gives
        // 48, 8192 gives 96 and 0x3800 gives 48 again; a waiting arc has g of 0 and thus alpha 0.
        s->arc_alpha[i] = static_cast<uint8_t>(e > 0x3000 ? rest * q / 4096 : (e > 4096 ? q : (g * q) >> 12));
        d = (d + 25907) & 0xFFFF;
    }
}

void drop_points(const SpoutPart* p, Scratch* s) {
    const int64_t spin = int64_t{p->tick} * kDropSpin;
    const int32_t q = kDrop.a * p->master_fade / 16384;
    int64_t key = 33618;
    for (int32_t i = 0; i < kDrops; ++i) {
        const int32_t hd = clamp_life(p->drop[i]);
        // Falls from 65 to 1 along a quarter sine, so drops set off gently and run in fastest near
        // the foot.
        const float r = sin16(kLife - hd) * 64.0f + 1.0f;
        const int64_t w = spin + key;
        s->drop1[i] = plus({sin16(w) * r, 4.0f, cos16(w) * r}, p->runner);
        s->drop2[i] = plus({sin16(w + 17240) * r, 4.0f, cos16(w + 17240) * r}, p->runner);
        s->drop_size[i] = sin16(kLife - hd) * 8.0f + 10.0f;
        // Brightens over the first half of the life and then holds; there is no fade at the end,
        // where the radius has come down to 1.
        s->drop_alpha[i] = static_cast<uint8_t>(p->drop[i] > 8192 ? q : (hd * q) >> 13);
        // Scatters the start angles without a random source. The mask keeps the key within one
        // turn, also when the subtraction goes below zero.
        key = (key - int64_t{23521} * i) & 0xFFFF;
    }
}

// --- Draws -----------------------------------------------------------------

void tex_layer(FxQuadTexColours* q, const void* texture, int32_t blend, bool compare_always) {
    fx_quad_tex_colours_prepare(q, kFxCameraSpace, texture, blend);
    // Sheet, arcs and drops clear this bit in their primitives; the spout with its spray and blobs
    // keeps it.
    if (!compare_always) q->head.tag &= ~kPrimCompareAlways;
}

void copy_layer(FxQuadTexColours* q, bool compare_always) {
    fx_quad_tex_colours_prepare(q, kFxCameraSpace, nullptr, kBlendAlpha);
    fx_copy_quad_preset(q, kBlendAlpha);
    if (!compare_always) q->head.tag &= ~kPrimCompareAlways;
}

// The refracting twin of a drawn quad: the screen where `twin` lies, shown where `drawn` is.
void refraction(const EffectWorkHeader* h, FxQuadTexColours* y, const Vec twin[4], const FxQuadTexColours& drawn,
                const FxRgba colours[4], int32_t bucket) {
    Vec cam[4];
    for (int n = 0; n < 4; ++n) point_view_transform(&twin[n], h->view, &cam[n], nullptr);
    // Texture coordinates come from where the twin falls on the screen, while the corners below
    // are those of the drawn quad. Swapping the two would move the quad instead of the picture in
    // it.
    fx_quad_screen_uv(y, cam);
    for (int n = 0; n < 4; ++n) {
        y->v[n].x = drawn.v[n].x, y->v[n].y = drawn.v[n].y, y->v[n].z = drawn.v[n].z;
        y->v[n].colour = colours[n];
    }
    fx_host().prim_add(y, bucket);
}

FxRgba tint(FxRgba c, uint8_t a) { return {c.r, c.g, c.b, a}; }

void sheet_draw(const EffectWorkHeader* h, const SpoutPart* p, const Scratch& s) {
    FxQuadTexColours x, y;
    tex_layer(&x, fx_texture(p->tex[kTexSheet]), kBlendAdd, false);
    copy_layer(&y, false);
    // Scrolls by 0.01 a tick. The same square of two texture units is set once for all cells, so
    // the pattern repeats from cell to cell.
    const float s0 = static_cast<float>(p->tick) * 0.01f, s1 = s0 + 2.0f;
    const float uv[4][2] = {{s0, s1}, {s1, s1}, {s1, s0}, {s0, s0}};
    for (int n = 0; n < 4; ++n) x.v[n].u = uv[n][0], x.v[n].v = uv[n][1];
    for (int32_t n = 0; n < kCells; ++n) {
        for (int32_t m = 0; m < kCells; ++m) {
            // Corners run round the cell and match the order of uv above. The first index is m
            // along x, the second n along z, as in the Scratch arrays.
            const int32_t at[4][2] = {{m, n}, {m + 1, n}, {m + 1, n + 1}, {m, n + 1}};
            Vec corners[4], twin[4];
            FxRgba refr[4];
            for (int c = 0; c < 4; ++c) {
                corners[c] = s.sheet[at[c][0]][at[c][1]];
                twin[c] = s.sheet_twin[at[c][0]][at[c][1]];
                x.v[c].colour = tint(kSheetColour, s.sheet_alpha1[at[c][0]][at[c][1]]);
                refr[c] = tint(kSheetRefraction, s.sheet_alpha2[at[c][0]][at[c][1]]);
            }
            float depth = 0.0f;
            // Must come before refraction, which copies the camera-space corners that this call
            // leaves in x.
            prim_view_transform(corners, h->view, &x, &depth);
            fx_host().prim_add(&x, fx_bucket(depth));
            refraction(h, &y, twin, x, refr, fx_bucket(depth));
        }
    }
}

void spout_draw(const EffectWorkHeader* h, const SpoutPart* p, const Scratch& s) {
    FxQuadTexColours x, y;
    tex_layer(&x, fx_texture(p->tex[kTexSpout]), kBlendAdd, true);
    copy_layer(&y, true);
    // The scroll is counted in 1/128 of the texture. Wrapping at 16 bits jumps by 65536, which is
    // 512 whole repeats, so it leaves no visible break on a repeating texture.
    const int32_t su = s16(fx_trunc(static_cast<float>(p->tick) * 4.0f));
    const int32_t sv = s16(fx_trunc(static_cast<float>(p->tick) * 8.0f));
    for (int32_t i = 0; i < kRings; ++i) {
        const FxRgba ring = tint(kBandColour, s.ring_alpha[i]), band = tint(kBandColour, s.band_alpha[i]);
        // Scales the spout alpha from its range of 64 to the 112 of the refracting layer, so both
        // fade in step: a ring alpha of 32 gives 56.
        const FxRgba refr[4] = {
            tint(kSpoutRefraction, static_cast<uint8_t>(s.ring_alpha[i] * kSpoutRefractionAlpha / kSpoutAlpha)),
            tint(kSpoutRefraction, static_cast<uint8_t>(s.ring_alpha[i] * kSpoutRefractionAlpha / kSpoutAlpha)),
            tint(kSpoutRefraction, static_cast<uint8_t>(s.band_alpha[i] * kSpoutRefractionAlpha / kSpoutAlpha)),
            tint(kSpoutRefraction, static_cast<uint8_t>(s.band_alpha[i] * kSpoutRefractionAlpha / kSpoutAlpha))};
        for (int32_t j = 0; j < kSegments; ++j) {
            const float ua = s16(20 * j + su), va = s16(16 * i + sv);
            const float us[4] = {ua, ua + 20.0f, ua + 20.0f, ua}, vs[4] = {va, va, va + 16.0f, va + 16.0f};
            // The upper edge is ring i and the lower edge its band, so the 16 strips stack into
            // one closed column.
            const Vec corners[4] = {s.ring[i][j], s.ring[i][j + 1], s.band[i][j + 1], s.band[i][j]};
            const Vec twin[4] = {s.ring_scaled[i][j], s.ring_scaled[i][j + 1], s.band_scaled[i][j + 1],
                                 s.band_scaled[i][j]};
            for (int n = 0; n < 4; ++n) {
                x.v[n].u = us[n] / 128.0f, x.v[n].v = vs[n] / 128.0f;
                x.v[n].colour = n < 2 ? ring : band;
            }
            float depth = 0.0f;
            prim_view_transform(corners, h->view, &x, &depth);
            fx_host().prim_add(&x, fx_bucket(depth));
            // Filed at a depth 2 units greater than that of the textured quad, unlike the sheet,
            // whose two layers share a bucket.
            refraction(h, &y, twin, x, refr, fx_bucket(depth + 2.0f));
        }
    }
}

// Leaves out both ends: waiting elements at 0 or below, and those that have just reached kLife.
bool running(int32_t progress) { return progress >= 1 && progress <= kLife - 1; }

struct Sprites {
    const EffectWorkHeader* h;
    GfxQuadTex q;
    void put(const Vec& at, float size, FxRgba colour, int64_t turn, bool by_depth) {
        // Copies the four colour bytes in memory order, so r, g, b and a land the same way on any
        // byte order.
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec c;
        float depth = 0.0f;
        point_view_transform(&at, h->view, &c, &depth);
        fx_sprite_corners(&q, c, size, turn);
        // Arcs and drops go to bucket 0 whatever their depth, while spray and blobs are sorted
        // among the spout's quads.
        fx_host().prim_add(&q, by_depth ? fx_bucket(depth) : 0);
    }
};

Sprites sprites(const EffectWorkHeader* h, uint32_t tex, int32_t blend, bool compare_always) {
    Sprites out{h, {}};
    fx_quad_tex_prepare(&out.q, kFxCameraSpace, fx_texture(tex), blend);
    if (!compare_always) out.q.head.tag &= ~kPrimCompareAlways;
    return out;
}

// Depends on the group and the number alone, so a sprite keeps its tilt while it circles and
// rises.
int64_t spout_turn(int32_t g, int32_t k) { return int64_t{18672} * g + int64_t{8352} * k - int64_t{6384} * (k / 3) - 8192; }

void spray_and_blob_draw(const EffectWorkHeader* h, const SpoutPart* p, const Scratch& s) {
    Sprites spray = sprites(h, p->tex[kTexDroplet], kBlendAdd, true);
    for (int32_t g = 0; g < kSprayGroups; ++g) {
        if (!running(p->spray[g])) continue;
        for (int32_t k = 0; k < kDroplets; ++k) {
            spray.put(s.spray[g][k], s.spray_size[g][k], tint(kSpray, s.spray_alpha[g]), spout_turn(g, k), true);
        }
    }
    Sprites blob = sprites(h, p->tex[kTexBlob], kBlendAdd, true);
    for (int32_t g = 0; g < kBlobGroups; ++g) {
        if (!running(p->blob[g])) continue;
        for (int32_t k = 0; k < kBlobs; ++k) {
            blob.put(s.blob[g][k], s.blob_size[g][k], tint(kBlob, s.blob_alpha[g]), spout_turn(g, k), true);
        }
    }
}

void arc_draw(const EffectWorkHeader* h, const SpoutPart* p, const Scratch& s) {
    FxQuadTexColours q;
    tex_layer(&q, fx_texture(p->tex[kTexArc]), kBlendAdd, false);
    // Every arc is drawn, the ones still waiting at alpha 0.
    for (int32_t i = 0; i < kArcs; ++i) {
        for (auto& v : q.v) v.colour = tint(kArc, s.arc_alpha[i]);
        for (int32_t j = 0; j + 1 < kArcPoints; ++j) {
            const float u0 = static_cast<float>(j) / 8.0f, u1 = static_cast<float>(j + 1) / 8.0f;
            const float us[4] = {u0, u1, u1, u0}, vs[4] = {0.0f, 0.0f, 0.95f, 0.95f};
            for (int n = 0; n < 4; ++n) q.v[n].u = us[n], q.v[n].v = vs[n];
            const Vec corners[4] = {s.arc_inner[i][j], s.arc_inner[i][j + 1], s.arc_outer[i][j + 1], s.arc_outer[i][j]};
            prim_view_transform(corners, h->view, &q, nullptr);
            fx_host().prim_add(&q, 0);
        }
    }
}

void drop_draw(const EffectWorkHeader* h, const SpoutPart* p, const Scratch& s) {
    Sprites drop = sprites(h, p->tex[kTexDroplet], kBlendAdd, false);
    Sprites glow = sprites(h, p->tex[kTexBlob], kBlendAdd, false);
    for (int32_t i = 0; i < kDrops; ++i) {
        if (!running(p->drop[i])) continue;
        const int64_t w = s16(0xE000 + 20800 * i) - int64_t{6384} * (i / 3);
        drop.put(s.drop1[i], s.drop_size[i], tint(kDrop, s.drop_alpha[i]), w, false);
        // Each second drop gets a companion from the other texture, half as large again and about
        // 95 degrees further round the circle.
        if ((i & 1) != 0) glow.put(s.drop2[i], 1.5f * s.drop_size[i], tint(kDrop, s.drop_alpha[i]), w, false);
    }
}

// --- The update ------------------------------------------------------------

void lead(const EffectWorkHeader* h, SpoutPart* p) {
    const int32_t n = h->target_count;
    // Without a second target there is no gap to cross, and the general case would read target[gap
    // + 1] beyond the list.
    if (n <= 1) {
        p->lead = p->target[0];
        return;
    }
    const Vec& a = p->target[p->gap];
    const Vec& b = p->target[p->gap + 1];
    // The point is taken before the fraction moves, so it rests on the first target until travel
    // is on. A gap takes 32 ticks at 512 each.
    const float t = share(clamp_life(p->gap_fraction));
    p->lead = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    if (p->travel != 0) p->gap_fraction += kTravelStep;
    if (p->gap_fraction >= kLife) {
        // gap grows only while it is below n - 2, so gap + 1 stays a valid target as long as the
        // count doesn't shrink. With three targets it ends at gap 1 with the fraction held at
        // 16384, which is the third target.
        if (p->gap < n - 2) {
            p->gap_fraction -= kLife;
            p->gap += 1;
        } else {
            p->gap_fraction = kLife;
        }
    }
}

void cycle(int32_t* progress, int32_t count, int32_t step, bool at_full) {
    for (int32_t i = 0; i < count; ++i) {
        progress[i] += step;
        // Subtracts a life instead of setting 0, which keeps the spacing between elements. With
        // at_full an element restarts as soon as it touches kLife, without it one step later.
        if (at_full ? progress[i] >= kLife : progress[i] > kLife) progress[i] -= kLife;
    }
}

void spout_update(EffectWorkHeader* h, SpoutPart* p) {
    const Vec attacker = h->actor_point;
    lead(h, p);
    const Vec v = {p->lead.x - attacker.x, p->lead.y - attacker.y, p->lead.z - attacker.z};
    // The foot eases from the attacker to the lead point on the ground, swinging along x.
    const float b = static_cast<float>(fx_trunc(16384.0f * (1.0f - cos16(p->run_angle)))) / 32768.0f;
    // The swing makes one full cycle during the run: +20 at angle 0x2000, -20 at 0x6000 and 0 on
    // arrival. From then on b is 1 and the foot sits exactly under the lead point.
    p->runner = {attacker.x + v.x * b + sin16(2 * int64_t{p->run_angle}) * kSwing, 0.0f, attacker.z + v.z * b};
    Scratch s;
    for (int i = 0; i < 4; ++i) s.sheet_bytes[i] = static_cast<uint8_t>(kSheetAlpha[i] * p->sheet_fade / 16384);
    // Asks for the screen copy before any quad of this update is queued, since the refracting
    // layers show what lies behind the effect.
    fx_host().efb_copy(kFxScreenCopyTarget, -1);
    sheet_points(p, &s);
    ring_points(p, &s);
    spray_points(p, &s);
    blob_points(p, &s);
    arc_points(p, &s);
    drop_points(p, &s);
    sheet_draw(h, p, s);
    spout_draw(h, p, s);
    spray_and_blob_draw(h, p, s);
    arc_draw(h, p, s);
    drop_draw(h, p, s);
    if (p->phase <= kEffectPhaseFadeMiddle) {
        // The minimum is taken before the step, so the sum can't pass kLife. The sheet appears
        // within 16 ticks and, at 256 a tick, takes 64 to vanish.
        p->sheet_fade = (p->sheet_fade < kLife - kSheetStep ? p->sheet_fade : kLife - kSheetStep) + kSheetStep;
    } else {
        p->sheet_fade = p->sheet_fade > kSheetFadeStep ? p->sheet_fade - kSheetFadeStep : 0;
    }
    if (p->go > 0) {
        p->run_angle += kRunStep;
        // Once the spout has arrived this branch is taken on each later tick and sets the hit
        // again.
        if (p->run_angle >= kRunEnd) {
            p->run_angle = kRunEnd;
            h->hit = 1;
        }
    }
    if (p->phase >= kRising) {
        p->twist = p->twist + kTwistStep > kTwistLimit ? kTwistLimit : p->twist + kTwistStep;
        p->orbit_growth = p->orbit_growth + kOrbitGrowthStep > kLife ? kLife : p->orbit_growth + kOrbitGrowthStep;
        for (int32_t& r : p->ring) {
            r += kRingStep;
            // The flag goes up at the first wrap and stays up; it tells ring_points that the
            // column is full height.
            if (r > kLife) r -= kLife, p->ring_wrapped = 1;
        }
        p->orbit_angle += kOrbitStep;
        cycle(p->spray, kSprayGroups, kSprayStep, false);
        cycle(p->blob, kBlobGroups, kBlobStep, false);
    }
    // The later phases count as well, so arcs and drops keep running through the fade while
    // master_fade dims them.
    if (p->phase >= kInward) {
        cycle(p->arc, kArcs, kArcStep, true);
        cycle(p->drop, kDrops, kDropStep, true);
    }
    // Has to stay below the run step: that one raises the hit again on every tick after the
    // arrival, and this one must have the last word. From 16384 at 512 a tick the fade is 0 after
    // 32 ticks, and the 33rd clears the hit.
    if (p->phase == kEffectPhaseFadeLast) {
        p->master_fade -= kFadeStep;
        if (p->master_fade < 0) {
            p->master_fade = 0;
            h->hit = 0;
        }
    }
    p->tick += 1;
}

int32_t tick(Layout* l) {
    EffectWorkHeader* h = &l->header;
    SpoutPart* p = &l->spout;
    fx_frame_tick_camera(h);
    // Read anew on each tick, so the start of the run follows a moving attacker; after the arrival
    // it no longer matters.
    fx_frame_owner_point(0, &h->actor_point);
    fx_header_target_points(h, p->target);
    fx_frame_aim(h);
    // Runs ahead of the phase changes, so a phase set on this frame is first acted on in the next
    // tick.
    if (p->phase <= kEffectPhaseFadeLast) spout_update(h, p);
    const int32_t frame = h->frame;
    // The steps are ordered and each checks the current phase, so none can be taken twice or
    // backwards, and a late frame number passes through several in one tick.
    if (frame >= 20 && p->phase <= 0) p->phase = kInward;
    if (frame >= 50 && p->phase == kInward) p->phase = kRising;
    if (frame >= kGoFrame && p->go <= 0) p->go = 1;
    if (frame >= kTravelFrame && p->travel <= 0) p->travel = 1;
    if (frame >= 220 && p->phase < kEffectPhaseFadeMiddle) p->phase = kEffectPhaseFadeMiddle;
    if (frame >= 240 && p->phase == kEffectPhaseFadeMiddle) p->phase = kEffectPhaseFadeLast;
    return fx_frame_tick_end(h, kEnding);
}

}  // namespace

extern const uint32_t z069_work_size = kEffectWorkHeaderBytes;

void z069_prolog() {}

void z069_epilog() { fx_release_lights(1); }

// A negative command is a tick, any other a fresh start, which reports finished when a texture is
// missing.
int32_t z069_main(void* work, int32_t command) {
    auto* l = static_cast<Layout*>(work);
    if (command < 0) return tick(l);
    fx_header_start_joints(&l->header, kJoints, 1);
    return start_spout(&l->header, &l->spout) ? kFxGoOn : kFxFinished;
}
