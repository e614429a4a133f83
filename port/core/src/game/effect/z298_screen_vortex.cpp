// z298: drawn in the screen plane about its centre: the picture turns in a
// vortex that winds up, sparks fly in from the edges, a glow disc flickers,
// spikes radiate and turn, and a grey flash rises over all of it and fades
// once the rest has stopped. Hit (answered 1) on frames 31 to 50; it ends on
// frame 83. A finish request holds its frame counter.
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/effect/effect_module_table.h"
#include "port/core/src/game/effect/effect_work.h"
#include "port/core/src/game/fxkit/fx_actor_rows.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_glow_disc.h"
#include "port/core/src/game/fxkit/fx_sprite_sets.h"

namespace {

constexpr int32_t kActorJoint = 17;
constexpr int32_t kTextures[4] = {23, 37, 40, 45};
// The cap of 300 frames is only a backstop, as the schedule in tick ends the effect long before
// it.
constexpr FxEnding kEnding = {300, FxCap::at_least, kFxHitFrame};
constexpr int32_t kStrikeFrom = 10, kFinishFrom = 50;
constexpr int32_t kOverlayLevel = 1;

constexpr float kFocal = 633.0f;
constexpr int32_t kVortexRings = 64, kVortexPoints = 32;
constexpr float kVortexReach = 400.0f;
constexpr int32_t kSparks = 128, kSpikes = 48, kCells = 4;
// Angles count 0x10000 to the turn, so kSwirlFull is two whole turns, reached in 32 steps of
// kSwirlStep.
constexpr int32_t kSwirlStep = 0x1000, kSwirlFull = 0x20000, kFlashFrom = 0x13000, kFlashBase = 0x14000;
constexpr int32_t kFlashFall = 512;
constexpr uint8_t kGrey = 0x80;
constexpr float kOddSparkGrowth = 1.2f, kOddSparkDim = 0.7f, kEvenSpikeReach = 1.05f;
constexpr int32_t kBlendAdd = 1, kBlendAlpha = 0;
constexpr float kHalfW = 320.0f, kHalfH = 240.0f;

// Part::phase starts at kWinding, is brought to kStriking from frame 10, is set to
// kEffectPhaseFadeLast at frame 50 and to kEffectPhaseEnded once the flash has faded. The values
// are compared by size, so their order matters.
enum Phase : int32_t { kWinding = 0, kStriking = 4 };

struct Part {
    uint32_t tex_spare_23, tex_spike, tex_spare_40, tex_spark;
    int32_t flash_alpha, flash_level;
    int32_t finishing;
    Vec target_pos[kEffectWorkRows];
    // Counts updates, while the header's frame counts the schedule. The two drift apart when a
    // finish request holds the frame, so flicker and spin go on during the hold.
    int32_t ticks;
    int32_t phase;
    int32_t swirl;
    Vec disc_pos;
    float disc_radius, disc_halo;
    int32_t disc_odd_angle;
    float disc_odd_scale;
    int32_t disc_level, disc_fall_step;
    FxRgba disc_centre_rgba, disc_rim_rgba;
    int32_t spike_level, spike_step, spike_thin, spike_spin;
    float spike_width[2];
    float spike_length;
    uint8_t spike_root_rgb[3], spike_tip_rgb[3];
    uint8_t spike_alpha;
    Vec spark_anchor[kSparks];
    // At or below 0 a spark is still waiting; from 1 up to kFxLifeFull it is on its way inwards.
    int32_t spark_phase[kSparks];
    float spark_flicker;
    int32_t spark_speed, spark_spin;
    float spark_radius_base, spark_radius_span;
    float spark_size_base, spark_size_grow, spark_size_var;
    uint8_t spark_rgba[4];
    int32_t cell_count;
    float tex_size[2];
    int16_t cell_u[kCells], cell_v[kCells], cell_w[kCells], cell_h[kCells];
};

struct Layout {
    EffectWorkHeader header;
    Part part;
};
// Part lies behind the header, past the bytes that z298_work_size counts, so this check is what
// keeps a new field from outgrowing the slot.
static_assert(sizeof(Layout) <= kEffectSlotAreaBytes);

// Geometry for a single tick, rebuilt from Part and kept on the stack of update. The two vortex
// grids alone take about 50 KB there. Nothing in it lasts to the next tick.
struct Scratch {
    Vec centre;
    Vec twisted[kVortexRings + 1][kVortexPoints + 1], plain[kVortexRings + 1][kVortexPoints + 1];
    DiscShape disc;
    Vec spike_origin;
    Vec spike_tip[kSpikes];
    uint8_t spike_root_alpha;
    float spike_w[2];
    Vec spark_pos[kSparks];
    float spark_size[kSparks];
    uint8_t spark_alpha[kSparks];
};

int part_init(Part* p) {
    // Fields not set below rely on this zero: phase, ticks, swirl, finishing and the levels of
    // flash, disc and spikes.
    std::memset(p, 0, sizeof(*p));
    uint32_t tex[4];
    const int all = fx_textures_take(tex, kTextures, 4);
    // The order follows kTextures, so 37 goes to the spikes and 45 to the sparks. The answer is
    // passed on to z298_main, which finishes the effect at once when it is 0.
    p->tex_spare_23 = tex[0], p->tex_spike = tex[1], p->tex_spare_40 = tex[2], p->tex_spark = tex[3];
    p->flash_alpha = 128;
    p->disc_radius = 50.0f, p->disc_halo = 2.0f;
    p->disc_odd_angle = 2048, p->disc_odd_scale = 1.05f;
    p->disc_fall_step = 768;
    p->disc_centre_rgba = {0xB0, 0xB0, 0xFF, 0x60};
    p->disc_rim_rgba = {0x40, 0x40, 0xFF, 0x60};
    p->spike_step = 1024, p->spike_spin = 512;
    p->spike_width[0] = p->spike_width[1] = 16.0f;
    p->spike_length = 256.0f;
    p->spike_root_rgb[0] = 0x70, p->spike_root_rgb[1] = 0x70, p->spike_root_rgb[2] = 0x80;
    p->spike_tip_rgb[0] = 0x40, p->spike_tip_rgb[1] = 0x40, p->spike_tip_rgb[2] = 0xFF;
    p->spike_alpha = 0x60;
    // Staggers the starts. At 1159 a tick, sparks 0 to 9 are under way after the first advance
    // (spark 9: -1152 + 1159 = 7), and spark 127, at -16256, needs 15 advances.
    for (int32_t k = 0; k < kSparks; ++k) p->spark_phase[k] = -128 * k;
    p->spark_flicker = 1.0f;
    p->spark_speed = 1159, p->spark_spin = 256;
    p->spark_radius_base = 8.0f, p->spark_radius_span = 400.0f;
    p->spark_size_base = 8.0f, p->spark_size_grow = 16.0f, p->spark_size_var = 8.0f;
    p->spark_rgba[0] = p->spark_rgba[1] = p->spark_rgba[2] = p->spark_rgba[3] = 0x80;
    p->cell_count = 1;
    p->tex_size[0] = 128.0f, p->tex_size[1] = 64.0f;
    const int16_t us[kCells] = {32, 32, 64, 0}, vs[kCells] = {32, 32, 0, 32};
    for (int32_t c = 0; c < kCells; ++c) p->cell_u[c] = us[c], p->cell_v[c] = vs[c], p->cell_w[c] = p->cell_h[c] = 32;
    return all;
}

// Fills two grids with the same layout: plain holds each point unturned, twisted the same point
// turned back by an angle that shrinks with the radius. draw_vortex reads the picture at the first
// and places it at the second.
void build_vortex(const Part& p, Scratch* s) {
    for (int32_t i = 0; i <= kVortexRings; ++i) {
        // The division is done in integers, so radii are whole units: ring 1 lies at 400 / 64 = 6,
        // ring 64 at exactly 400.
        const float r = static_cast<float>(static_cast<int32_t>(kVortexReach) * i / kVortexRings);
        // At ring 64 the sine's angle is 0x4000, a quarter turn, so the factor is 0 and the rim
        // stays still however far the swirl has wound. Ring 32 gets about 0.29 of the swirl.
        const float turn = (1.0f - fx_sin16(int64_t{256} * i)) * static_cast<float>(p.swirl);
        for (int32_t j = 0; j <= kVortexPoints; ++j) {
            const int64_t u = int64_t{0xC00} * j;
            const int64_t v = fx_trunc(static_cast<float>(u) - turn);
            s->plain[i][j] = {r * fx_sin16(u), r * fx_cos16(u), -kFocal};
            s->twisted[i][j] = {r * fx_sin16(v), r * fx_cos16(v), -kFocal};
        }
    }
}

// Places the sparks from their phases alone, apart from the anchor. It has to run before the first
// advance: all phases are then at or below 0, and the branch for those gives every spark its first
// anchor.
void build_sparks(Part* p, Scratch* s) {
    for (int64_t k = 0; k < kSparks; ++k) {
        int32_t ph = p->spark_phase[k];
        if (ph <= 0) {
            p->spark_anchor[k] = s->centre;
            ph = 0;
        } else if (ph > kFxLifeFull) {
            ph = kFxLifeFull;
        }
        // Fixed angles per spark index scatter the directions without storing them, and a spark
        // keeps its own direction for its whole flight. a and b give a direction of length 1, so r
        // is the true distance from the anchor.
        const int64_t a = 0x9863 + 0x2358 * k, b = 0x2356 + 0x5358 * k, c = 0x5423 + 0x5853 * k;
        // The cosine falls from 1 to 0 over a life, which turns time into inward motion: the
        // radius goes from 400 + 8 down to 8, and the size shrinks to 8 along with it.
        const float e = fx_cos16(ph);
        const float r = e * p->spark_radius_span + p->spark_radius_base;
        s->spark_size[k] = (p->spark_size_var * fx_sin16(c) + p->spark_size_grow) * e + p->spark_size_base;
        const float q = fx_sin16(a - 0x4000) * r;
        const Vec& anchor = p->spark_anchor[k];
        s->spark_pos[k] = {anchor.x + fx_sin16(b) * q, anchor.y + fx_sin16(a) * r, anchor.z + fx_cos16(b) * q};
        const uint8_t full = p->spark_rgba[3];
        // Fades in over the first half of the life: with full at 128, phase 0x1000 gives 4096 *
        // 128 >> 13 = 64, and 0x2000 reaches 128.
        s->spark_alpha[k] = ph <= 0x2000 ? static_cast<uint8_t>((ph * full) >> 13) : full;
        if (p->spark_flicker != 0.0f && (p->ticks & 1)) {
            s->spark_size[k] *= kOddSparkGrowth;
            s->spark_alpha[k] = static_cast<uint8_t>(fx_trunc(static_cast<float>(s->spark_alpha[k]) * kOddSparkDim));
        }
    }
}

// Spreads the tips over a sphere around the centre by stepping two angles with fixed strides. Both
// angles also move with ticks, b at a quarter of a's rate, which turns the whole set.
void build_spikes(const Part& p, Scratch* s) {
    s->spike_origin = s->centre;
    const float reach = (p.ticks & 1) ? 1.0f : kEvenSpikeReach;
    // At full level the length is 256 on odd ticks and 268.8 on even ones, so the spikes shiver.
    // At level 0 the tips fall onto the origin.
    const float length = static_cast<float>(p.spike_level) * p.spike_length * reach / 16384.0f;
    int64_t a = int64_t{p.spike_spin} * p.ticks + 0xF8A3, b = int64_t{p.spike_spin / 4} * p.ticks + 0x47BC;
    for (int32_t n = 0; n < kSpikes; ++n) {
        const Vec& o = s->spike_origin;
        s->spike_tip[n] = {o.x + fx_sin16(b - 0x4000) * fx_sin16(a) * length, o.y + fx_sin16(a - 0x4000) * length,
                           o.z + fx_sin16(b) * fx_sin16(a) * length};
        a += 0x6385, b += 0x9364;
    }
    s->spike_root_alpha = p.spike_alpha;
    for (int j = 0; j < 2; ++j) {
        s->spike_w[j] = static_cast<float>(kFxLifeFull - p.spike_thin) * p.spike_width[j] / 16384.0f;
    }
}

void draw_flash(const Part& p) {
    if (p.flash_level == 0) return;
    FxQuadColours q;
    fx_quad_colours_prepare(&q, kFxCameraSpace, kBlendAdd);
    // Scales flash_alpha by the level: 8192 gives 64 and the full 16384 gives 128, which still
    // fits the byte.
    const uint8_t alpha = static_cast<uint8_t>(fx_trunc(static_cast<float>(p.flash_level) * p.flash_alpha / 16384.0f));
    const float xs[4] = {-kHalfW, kHalfW, kHalfW, -kHalfW}, ys[4] = {kHalfH, kHalfH, -kHalfH, -kHalfH};
    for (int n = 0; n < 4; ++n) {
        q.v[n].colour = {kGrey, kGrey, kGrey, alpha};
        q.v[n].x = xs[n], q.v[n].y = ys[n], q.v[n].z = -kFocal;
    }
    fx_host().prim_add(&q, 0);
}

void draw_sparks(const Part& p, const Scratch& s) {
    GfxQuadTex q;
    // A texture gone since the start leaves the sparks queued without one.
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p.tex_spark), kBlendAdd);
    for (int32_t k = 0; k < kSparks; ++k) {
        // Leaves out sparks that have not started or have run out; build_sparks clamps their
        // phases and still fills in their entries.
        if (p.spark_phase[k] < 1 || p.spark_phase[k] > kFxLifeFull - 1) continue;
        const FxRgba colour = {p.spark_rgba[0], p.spark_rgba[1], p.spark_rgba[2], s.spark_alpha[k]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        // With cell_count at 1 every spark takes cell 0, which spans 32 / 128 = 0.25 to 0.5 across
        // and 32 / 64 = 0.5 to 1 down.
        int32_t e = p.cell_count != 0 ? k % p.cell_count : k;
        if (e < 0 || e >= kCells) e = 0;  // only four cells are kept
        const float tw = p.tex_size[0], th = p.tex_size[1];
        const float cu = p.cell_u[e], cv = p.cell_v[e], cw = p.cell_w[e], ch = p.cell_h[e];
        const float us[4] = {fx_div(cu, tw), fx_div(cu + cw, tw), fx_div(cu + cw, tw), fx_div(cu, tw)};
        const float vs[4] = {fx_div(cv, th), fx_div(cv, th), fx_div(cv + ch, th), fx_div(cv + ch, th)};
        for (int n = 0; n < 4; ++n) q.corners[n].s = us[n], q.corners[n].t = vs[n];
        // The whole set spins by spark_spin a tick, while the terms in k give neighbouring sparks
        // different starting angles.
        const int64_t theta = int64_t{p.ticks} * p.spark_spin + int64_t{0x20A0} * k - int64_t{0x18F0} * (k / 3);
        // The square's corners sit an eighth of a turn before its angle.
        fx_sprite_corners(&q, s.spark_pos[k], s.spark_size[k], theta - 0x2000);
        fx_host().prim_add(&q, 0);
    }
}

void draw_spikes(const Part& p, const Scratch& s) {
    if (p.spike_level <= 0) return;
    FxQuadTexColours q;
    // A texture gone since the start leaves the spikes queued without one.
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(p.tex_spike), kBlendAdd);
    const FxRgba root = {p.spike_root_rgb[0], p.spike_root_rgb[1], p.spike_root_rgb[2], s.spike_root_alpha};
    const FxRgba tip = {p.spike_tip_rgb[0], p.spike_tip_rgb[1], p.spike_tip_rgb[2], 0};
    for (int32_t n = 0; n < kSpikes; ++n) {
        Vec corners[4];
        float depths[2] = {0.0f, 0.0f};
        fx_beam_quad(corners, s.spike_origin, s.spike_tip[n], depths, s.spike_w[0], s.spike_w[1]);
        for (int k = 0; k < 4; ++k) {
            // Corners 0 and 1 take the root colour and 2 and 3 the tip colour, whose alpha of 0
            // makes each spike fade out along its length.
            q.v[k].colour = k < 2 ? root : tip;
            q.v[k].x = corners[k].x, q.v[k].y = corners[k].y, q.v[k].z = corners[k].z;
        }
        fx_host().prim_add(&q, 0);
    }
}

void draw_vortex(const Scratch& s) {
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, nullptr, kBlendAlpha);
    fx_copy_quad_preset(&q, kBlendAlpha);
    for (int n = 0; n < 4; ++n) q.v[n].colour = {kGrey, kGrey, kGrey, kGrey};
    for (int32_t i = 0; i < kVortexRings; ++i) {
        for (int32_t j = 0; j < kVortexPoints; ++j) {
            // Both arrays must list the corners in the same order, since texture coordinate n from
            // plain is paired with position n from twisted.
            const Vec plain[4] = {s.plain[i][j], s.plain[i][j + 1], s.plain[i + 1][j + 1], s.plain[i + 1][j]};
            const Vec twisted[4] = {s.twisted[i][j], s.twisted[i][j + 1], s.twisted[i + 1][j + 1], s.twisted[i + 1][j]};
            fx_quad_screen_uv(&q, plain);
            for (int n = 0; n < 4; ++n) q.v[n].x = twisted[n].x, q.v[n].y = twisted[n].y, q.v[n].z = twisted[n].z;
            fx_host().prim_add(&q, 0);
        }
    }
}

// Moves the state on by one tick after drawing. The phase is read once at the top, so a change
// made further down counts from the next call.
void advance(EffectWorkHeader* h, Part* p, const Vec& centre) {
    const int32_t ph = p->phase;
    for (int32_t k = 0; k < kSparks; ++k) {
        int32_t& t = p->spark_phase[k];
        t += p->spark_speed;
        if (ph <= kEffectPhaseFadeMiddle) {
            if (t >= kFxLifeFull) {
                // Subtracting keeps the overshoot, so the stagger between sparks survives the
                // wrap: spark 0 reaches 17385 after 15 advances and restarts at 1001.
                t -= kFxLifeFull;
                p->spark_anchor[k] = centre;
            }
        } else if (t > kFxLifeFull) {
            t = kFxLifeFull;
        }
    }
    if (ph >= 2 && ph <= kEffectPhaseFadeMiddle) {
        p->disc_level = kFxLifeFull;
        // The spikes grow by 1024 a tick and need 16 ticks for full length, whereas the disc is at
        // full level at once.
        p->spike_level = p->spike_level + p->spike_step < kFxLifeFull ? p->spike_level + p->spike_step : kFxLifeFull;
    } else if (ph == kEffectPhaseFadeLast) {
        p->disc_level = p->disc_level - p->disc_fall_step > 0 ? p->disc_level - p->disc_fall_step : 0;
        p->spike_level = kFxLifeFull;
        const int32_t thin = p->spike_thin + p->spike_step / 4;
        p->spike_thin = thin < kFxLifeFull ? thin : kFxLifeFull;
    }
    // Once finishing is set only the flash is left to run down; the return also stops the swirl
    // and the hit. From 16384 it takes 32 ticks to reach 0 and one more to end, because the test
    // looks at the level before the subtraction. Those 33 ticks are frames 51 to 83.
    if (p->finishing != 0) {
        const int32_t before = p->flash_level;
        p->flash_level -= kFlashFall;
        if (before < kFlashFall) {
            p->flash_level = 0;
            p->phase = kEffectPhaseEnded;
        }
        return;
    }
    const int32_t s = p->swirl;
    // Capping before the step lets the swirl land on kSwirlFull exactly and stay there, which the
    // equality test below depends on.
    p->swirl = (s < kSwirlFull - kSwirlStep ? s : kSwirlFull - kSwirlStep) + kSwirlStep;
    // The test uses the swirl before its step. It first passes at 0x14000, where the new swirl of
    // 0x15000 gives 0x1000 / 3 = 1365; at 0x20000 the quotient is 0x4000, so the rise meets the
    // full level without a jump.
    if (s > kFlashFrom) p->flash_level = (p->swirl - kFlashBase) / 3;
    if (p->swirl == kSwirlFull) {
        p->flash_level = kFxLifeFull;
        // Set again on each tick while the swirl is full, so the hit goes on until finishing is
        // set.
        h->hit = 1;
    }
}

void update(EffectWorkHeader* h, Part* p) {
    Scratch s;
    s.centre = {0.0f, 0.0f, -kFocal};
    p->disc_pos = s.centre;
    // The builders fill Scratch only while finishing is 0, and the draws that read it stand under
    // the same condition below. Keep the two tests alike, or the draws would read unset memory.
    // The centre is set in either case because advance needs it.
    if (p->finishing == 0) {
        build_vortex(*p, &s);
        fx_flicker_circles(&s.disc, p->ticks, p->disc_level, p->disc_radius, p->disc_halo, p->disc_odd_angle,
                           p->disc_odd_scale, kFxDiscSegments);
        build_sparks(p, &s);
        build_spikes(*p, &s);
    }
    draw_flash(*p);
    if (p->finishing == 0) {
        draw_sparks(*p, s);
        const FxRgba rim = p->disc_rim_rgba;
        fx_glow_disc_draw(p->disc_pos, 0, p->disc_centre_rgba, rim, {rim.r, rim.g, rim.b, 0}, s.disc);
        draw_spikes(*p, s);
        draw_vortex(s);
    }
    fx_host().efb_copy(kFxScreenCopyTarget, 0);
    advance(h, p, s.centre);
    p->ticks += 1;
}

// Runs update before the schedule, so a phase change made here is first seen on the next tick:
// frame 50 still draws everything and hits, and frame 51 is the first to show the flash alone.
int32_t tick(Layout* l, int32_t command) {
    EffectWorkHeader* h = &l->header;
    Part* p = &l->part;
    const int32_t frame = h->frame;
    fx_frame_tick_camera(h);
    fx_frame_owner_point(0, &h->actor_point);
    fx_header_target_points(h, p->target_pos);
    fx_frame_aim(h);
    fx_host().set_overlay_level(kOverlayLevel);
    if (p->phase < kEffectPhaseEnded) update(h, p);
    if (frame >= kStrikeFrom) {
        fx_phase_floor(&p->phase, kStriking);
        if (frame >= kFinishFrom && p->phase < kEffectPhaseFadeLast) {
            p->finishing = 1;
            p->phase = kEffectPhaseFadeLast;
        }
    }
    // advance may have ended the phase in this same tick, so the end state is reported without
    // waiting for another.
    if (p->phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    // A finish request holds the counter, so the schedule waits for plain ticks.
    if (command == kEffectCmdPausedFrame) return fx_frame_answer(h, kEnding);
    return fx_frame_tick_end(h, kEnding);
}

}  // namespace

extern const uint32_t z298_work_size = kEffectWorkHeaderBytes;

void z298_prolog() {}

void z298_epilog() {
    // Undoes the overlay level that tick sets on each call.
    fx_host().set_overlay_level(0);
    fx_release_lights(1);
}

int32_t z298_main(void* work, int32_t command) {
    auto* l = static_cast<Layout*>(work);
    // Negative commands are ticks and the others start the effect, so the header and Part are set
    // up before the first tick reads them.
    if (command < 0) return tick(l, command);
    fx_header_start_joints(&l->header, &kActorJoint, 1);
    return part_init(&l->part) ? kFxGoOn : kFxFinished;
}
