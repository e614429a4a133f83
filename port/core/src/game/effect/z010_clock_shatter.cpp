// z010: a clock at the targets. Sprites stream from the actor's point 1 for the
// whole effect; the dial fades in waving, then its hands race from six o'clock
// to midnight while a disc, a fan of beams and a widening ring burst at the
// actor; at the hit the dial shatters, the hands spin away, a second disc and
// swirling ribbons show at the targets, and everything fades. A texture that
// no longer resolves leaves its quads without one; they are queued all the same.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_actor_rows.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_part_shapes.h"
#include "port/core/src/game/fxkit/fx_ring_band.h"
#include "port/core/src/game/fxkit/fx_ring_outline.h"
#include "port/core/src/game/fxkit/fx_sprite_sets.h"
#include "port/core/src/game/fxkit/fx_sprite_shell.h"

namespace {

constexpr int32_t kJointLimb = 19;
constexpr int32_t kBattleTextures = 5;
constexpr int32_t kTextures[kBattleTextures] = {61, 37, 36, 60, 45};
constexpr int32_t kSystemTexture = 6;
// The first five slots are filled by fx_textures_take in the order of kTextures; the sixth comes
// from system_texture_take, so kTexSystem must stay equal to kBattleTextures.
constexpr int32_t kTexHands = 0, kTexBeams = 1, kTexRibbons = 2, kTexDial = 3, kTexSprites = 4, kTexSystem = 5;
constexpr FxEnding kEnding = {399, FxCap::above, kFxHit};
// Both are compared with the header's frame. Before frame 10 nothing is laid out, drawn or
// advanced, so p->frame and the timers stand still until then.
constexpr int32_t kFirstUpdate = 10, kSpritesStop = 140;

// Phase rules: from frame F a phase not above L becomes P.
struct PhaseRule {
    // The upper limit keeps a rule whose frame has long passed from pulling the phase back: on
    // frame 115 the first rule still matches by frame, but a phase of 3 is above its last of 0.
    int32_t from, last, phase;
};
constexpr int32_t kDialIn = 1, kClockRuns = 2, kBurstFades = 3, kBreaking = 5;
constexpr PhaseRule kRules[] = {{54, 0, kDialIn},
                                {70, kDialIn, kClockRuns},
                                {110, kClockRuns, kBurstFades},
                                {120, 4, kBreaking},
                                {140, kEffectPhaseFadeMiddle, kEffectPhaseFadeLast},
                                {150, kEffectPhaseFadeLast, kEffectPhaseEnded}};

constexpr int32_t kSprites = 128, kTiles = 4;
constexpr int32_t kRibbons = 96, kRibbonPieces = 6, kRibbonPoints = kRibbonPieces + 1;
constexpr int32_t kDiscs = 2;
constexpr int32_t kBeams = 64;
constexpr int32_t kBandPieces = 32, kBandPoints = kBandPieces + 1, kBandTurn = 0x800;
constexpr int32_t kMeshCells = 12, kMeshPoints = kMeshCells + 1;
constexpr int32_t kHands = 2;  // the minute hand, then the hour hand

// The hour hand moves over the same 60 marks as the minute hand. One mark is 720 seconds, so 60 of
// them make the 12 hours of a dial. 64800 / 720 = 90 marks, one and a half turns, which is six
// o'clock.
constexpr int32_t kDaySeconds = 86400, kHourSeconds60 = 720, kMinuteSeconds = 60;
constexpr int32_t kHandSpinStep = 0x1757;
constexpr int32_t kHalfLife = 0x2000, kRibbonFadeFrom = 0x3000;
constexpr float kPerLife = 1.0f / 16384.0f;
constexpr float kHandScatter = 0.800000011920929f;
constexpr float kSpriteFlickerSize = 1.2000000476837158f, kSpriteFlickerAlpha = 0.699999988079071f;
constexpr float kBeamEvenStretch = 1.0499999523162842f;
constexpr float kDialCell = 0.16666667f;  // a sixth of the texture per cell: the dial shows four times
constexpr uint32_t kDialWrapMirror = 2, kDialFilter = 1, kDialSlot = 0;
constexpr int32_t kBlendPlain = 0, kBlendAdd = 1;

// The state moves forward only: lay_hands sets midnight and advance_clock_face sets breaking. The
// comparisons with >= depend on this order of values.
enum class ClockState : int32_t { running = 0, midnight = 1, breaking = 2 };

struct Part {
    uint32_t tex[kBattleTextures + 1];
    // Counts updates, not the header's frames; the odd and even flicker and the turning of the
    // beams follow it.
    int32_t frame;
    int32_t phase;
    // clock_time is in seconds of the day and clock_hour60 in marks of 720 seconds; hand_spin is
    // the turn added to both hands once the clock breaks.
    int32_t clock_time, clock_hour60, clock_minute, clock_rate, hand_spin;
    int32_t hand_angle[kHands];
    float hand_half_width[kHands], hand_half_length[kHands];
    int32_t hands_fade, hands_fade_step;
    int32_t clock_end;
    FxRgba hand_color;
    Vec clock_center;
    // The step from one dial cell to the next, written by lay_face and read by draw_face; the
    // vertical step is negative because rows run downwards.
    float face_cell[2];
    int32_t face_fade, face_fade_step;
    // Runs from 0 to kFxLifeFull while the clock breaks; its sine carries both the dial's pieces
    // and the hands outwards.
    int32_t scatter, break_rate;
    float scatter_radius;
    int32_t jiggle, jiggle_step;
    ClockState clock_state;
    float wave_amp;
    int32_t wave_phase, wave_step, wave_on;
    float face_half_w, face_half_h;
    FxRgba face_color;
    // The sprites.
    Vec source;
    Vec base[kSprites];
    int32_t timer[kSprites];
    int16_t boost[kSprites];
    float flicker;
    int32_t sprite_stop, sprite_speed, sprite_accel, spin_step;
    float radius, radius_amp, boost_factor, size, size_amp, size_wobble;
    FxRgba sprite_color;
    int32_t tile_count;
    float tile_tex_w, tile_tex_h;
    int16_t tile_u[kTiles], tile_v[kTiles], tile_w[kTiles], tile_h[kTiles];
    // The ribbons.
    int32_t strip_timer[kRibbons];
    // Raised at each restart and mixed into the ribbon's angles, so that a new life takes another
    // path.
    int32_t strip_count[kRibbons];
    // strip_lag is the timer gap between neighbouring points of one ribbon, and so sets how long
    // its trail is.
    int32_t strip_speed, strip_lag;
    float strip_radius, width;
    FxRgba strip_color;
    // The discs.
    Vec center[kDiscs];
    float disc_radius[kDiscs];
    float disc_ring_factor;
    int32_t disc_twist;
    float disc_odd_scale;
    int32_t disc_grow[kDiscs];
    int32_t disc_step;
    FxRgba center_color, rim_color;
    // The beams and the ring, both round the actor.
    Vec spoke_center;
    int32_t spoke_grow, spoke_step;
    int16_t spoke_done;
    int32_t spoke_fade, spoke_spin;
    float spoke_width_center, spoke_width_end, spoke_length;
    uint8_t center_rgb[3], end_rgb[3];
    uint8_t spoke_alpha;
    float band_radius, band_width;
    uint8_t second_rgb[3], first_rgb[3];
    uint8_t band_alpha;
    int32_t band_twist;
    int32_t band_timer, band_step;
};
static_assert(kEffectWorkHeaderBytes + sizeof(Part) <= 4559);

struct Layout {
    EffectWorkHeader header;
    Part part;
};

// One tick's shapes, laid out before they are drawn.
struct Scratch {
    Vec actor, targets;
    Vec hand_pivot[kHands];
    uint8_t hand_alpha[kHands];
    Vec mesh[kMeshPoints * kMeshPoints];
    uint8_t dial_alpha;
    Vec sprite_pos[kSprites];
    float sprite_size[kSprites];
    uint8_t sprite_alpha[kSprites];
    Vec ribbon_points[kRibbons * kRibbonPoints];
    uint8_t ribbon_alpha[kRibbons];
    float disc_radius[kDiscs];
    FxRingOutline disc[kDiscs];
    Vec beam_center;
    Vec beam_ends[kBeams];
    int32_t beams_on;
    uint8_t beam_alpha;
    float beam_width_center, beam_width_end;
    Vec band_center;
    float band_x[2][kBandPoints], band_y[2][kBandPoints];
    uint8_t band_alpha;
};

// The standing scatter direction of index k at radius r.
Vec scatter(int64_t th, int64_t ph, float r) {
    return {fx_sin16(ph) * fx_sin16(th) * r, fx_cos16(th) * r, fx_cos16(ph) * fx_sin16(th) * r};
}

Vec plus(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

int32_t at_most(int32_t v, int32_t top) { return v > top ? top : v; }
int32_t at_least(int32_t v, int32_t bottom) { return v < bottom ? bottom : v; }
float share(int32_t t) { return static_cast<float>(t) * kPerLife; }

int start_part(Part* p) {
    std::memset(p, 0, sizeof(*p));
    int all = fx_textures_take(p->tex, kTextures, kBattleTextures);
    p->tex[kTexSystem] = fx_host().system_texture_take(kSystemTexture);
    // A missing system texture is enough on its own to return 0, and z010_main then ends the
    // effect before it starts.
    if (p->tex[kTexSystem] == 0) all = 0;
    // This is 18:00. At 480 seconds a step the clock needs 45 steps for the 21600 seconds up to
    // clock_end, and each step moves the minute hand 8 marks.
    p->clock_time = 64800;
    p->clock_rate = 480;
    p->hand_half_width[0] = 3.0f, p->hand_half_length[0] = 16.0f;
    p->hand_half_width[1] = 4.0f, p->hand_half_length[1] = 10.0f;
    p->hands_fade_step = 0x200;
    p->clock_end = kDaySeconds;
    p->hand_color = {0x80, 0x80, 0x80, 0x80};
    p->face_fade_step = 0x200;
    p->break_rate = 0x200;
    p->scatter_radius = 64.0f;
    p->jiggle_step = 0x1163;
    p->clock_state = ClockState::running;
    p->wave_amp = 3.0f;
    p->wave_step = 0x1835;
    p->face_half_w = 24.0f, p->face_half_h = 24.0f;
    p->face_color = {0x80, 0x80, 0x80, 0x80};
    // The sprites wait 128 units apart, the last at -16256, so their first births fill about one
    // life.
    for (int32_t i = 0; i < kSprites; ++i) p->timer[i] = -128 * i;
    p->flicker = 1.0f;
    p->sprite_speed = 0x487;
    p->radius = 4.0f, p->radius_amp = 8.0f, p->boost_factor = 4.0f;
    p->size = 1.0f, p->size_amp = 1.0f, p->size_wobble = 1.0f;
    p->sprite_color = {0x80, 0x80, 0x80, 0x80};
    p->tile_count = kTiles;
    p->tile_tex_w = 128.0f, p->tile_tex_h = 64.0f;
    const int16_t u[kTiles] = {96, 32, 0, 0}, v[kTiles] = {0, 32, 32, 32};
    for (int32_t k = 0; k < kTiles; ++k) {
        p->tile_u[k] = u[k], p->tile_v[k] = v[k], p->tile_w[k] = 32, p->tile_h[k] = 32;
    }
    // One life shared evenly by the 96 ribbons: k = 48 starts at -8192.
    for (int32_t k = 0; k < kRibbons; ++k) p->strip_timer[k] = -(512 * k / 3);
    p->strip_speed = 0x480, p->strip_lag = 0x300;
    p->strip_radius = 35.0f, p->width = 0.6000000238418579f;
    p->strip_color = {0x80, 0x80, 0x30, 0x60};
    p->disc_radius[0] = 6.0f, p->disc_radius[1] = 12.0f;
    p->disc_ring_factor = 2.0f;
    p->disc_twist = 0x800;
    p->disc_odd_scale = 1.0499999523162842f;
    p->disc_step = 0x1000;
    p->center_color = {0xFF, 0xEF, 0xDF, 0x80};
    p->rim_color = {0xFF, 0xFF, 0x40, 0x80};
    p->spoke_step = 0x1000;
    p->spoke_spin = 0x200;
    p->spoke_width_center = 0.5f, p->spoke_width_end = 1.0f, p->spoke_length = 20.0f;
    const uint8_t centre_rgb[3] = {0x80, 0x80, 0x70}, end_rgb[3] = {0xFF, 0xFF, 0x40};
    std::memcpy(p->center_rgb, centre_rgb, 3), std::memcpy(p->end_rgb, end_rgb, 3);
    p->spoke_alpha = 0xFF;
    p->band_radius = 80.0f, p->band_width = 8.0f;
    const uint8_t second_rgb[3] = {0x80, 0x80, 0x60}, first_rgb[3] = {0x80, 0x80, 0x30};
    std::memcpy(p->second_rgb, second_rgb, 3), std::memcpy(p->first_rgb, first_rgb, 3);
    p->band_alpha = 0x80;
    p->band_twist = 0x400;
    p->band_step = 0x200;
    return all;
}

void lay_hands(Part* p, Scratch* s) {
    // The remainder turns 86400 into 0, so at midnight both hands point straight up.
    const int32_t d = p->clock_time % kDaySeconds;
    p->clock_minute = (d / kMinuteSeconds) % 60;
    p->clock_hour60 = d / kHourSeconds60;
    // Compares the whole time, as the remainder is back at 0 by then. advance_clock_hands stops
    // adding time once the state leaves running, so the hands stay at midnight.
    if (p->clock_time >= p->clock_end && p->clock_state == ClockState::running) p->clock_state = ClockState::midnight;
    // 65536 is one full turn: minute 15 gives 16384, a quarter.
    p->hand_angle[0] = p->clock_minute * 65536 / 60;
    p->hand_angle[1] = p->clock_hour60 * 65536 / 60;
    // The hands fly out to at most 64 * 0.8 = 51.2, a little less far than the dial's pieces.
    const float r = fx_sin16(p->scatter) * p->scatter_radius * kHandScatter;
    for (int32_t k = 0; k < kHands; ++k) {
        s->hand_pivot[k] = p->clock_center;
        if (p->clock_state >= ClockState::breaking) {
            // hand_angle has just been rebuilt from the stopped clock, so adding the accumulated
            // hand_spin gives the total turn and does not count earlier ticks twice.
            p->hand_angle[k] = fx_angle(int64_t{p->hand_angle[k]} + p->hand_spin);
            const int64_t n = k + 1;
            s->hand_pivot[k] = plus(p->clock_center, scatter(0x5863 + n * 0x6358, 0x2356 + n * 0x5358, r));
        }
        // The shift by 14 divides by a full life: a fade of 0x2000 halves 0x80 to 0x40.
        s->hand_alpha[k] = static_cast<uint8_t>((p->hand_color.a * p->hands_fade) >> 14);
    }
}

void draw_hands(const EffectWorkHeader* h, const Part* p, const Scratch& s) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(p->tex[kTexHands]), kBlendPlain);
    for (int32_t k = 0; k < kHands; ++k) {
        if (s.hand_alpha[k] == 0) continue;
        const FxRgba colour = {p->hand_color.r, p->hand_color.g, p->hand_color.b, s.hand_alpha[k]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec c;
        float depth = 0.0f;
        point_view_transform(&s.hand_pivot[k], h->view, &c, &depth);
        // Angle 0 points along +y and a rising angle leans towards +x. The quad reaches l both
        // ways, so the pivot is its middle and not an end: at angle 0 the corners are (-w, l), (w,
        // l), (w, -l) and (-w, -l).
        const float sn = fx_sin16(p->hand_angle[k]), cs = fx_cos16(p->hand_angle[k]);
        const float w = p->hand_half_width[k], l = p->hand_half_length[k];
        const float x[4] = {-cs * w + sn * l, cs * w + sn * l, cs * w - sn * l, -cs * w - sn * l};
        const float y[4] = {sn * w + cs * l, -sn * w + cs * l, -sn * w - cs * l, sn * w - cs * l};
        for (int32_t j = 0; j < 4; ++j) {
            q.corners[j].x = c.x + x[j], q.corners[j].y = c.y + y[j], q.corners[j].z = c.z;
        }
        // Hands and dial cells both go to bucket 0 whatever their transformed depth, so distance
        // does not change where they are queued.
        fx_host().prim_add(&q, 0);
    }
}

void lay_face(Part* p, Scratch* s) {
    s->dial_alpha = static_cast<uint8_t>((p->face_color.a * p->face_fade) >> 14);
    const float rs = fx_sin16(p->scatter) * p->scatter_radius;
    // A sine taken from a quarter turn onwards falls from 1 to 0, so the wave is 3 high while the
    // dial is invisible and flat once it is fully in. Clearing wave_on at that point therefore
    // causes no jump.
    const float rw = fx_sin16(0x4000 + int64_t{p->face_fade}) * p->wave_amp;
    const float hw = p->face_half_w, hh = p->face_half_h;
    for (int32_t c = 0; c < kMeshPoints; ++c) {
        for (int32_t i = 0; i < kMeshPoints; ++i) {
            const int32_t k = c * kMeshPoints + i;
            // Points are relative to the clock's centre, x rising with c and y falling with i.
            // With half sizes of 24 a cell is 4 wide, and c = 0, i = 0 is (-24, 24).
            Vec pt = {static_cast<float>(c) * 2.0f * hw / 12.0f - hw, static_cast<float>(i) * 2.0f * hh / -12.0f + hh,
                      0.0f};
            if (p->clock_state >= ClockState::breaking) {
                // The direction is fixed by k, so a point keeps to a straight line while its
                // distance grows to 64.
                pt = plus(pt, scatter(0x5863 + int64_t{k} * 0x2358, 0x2356 + int64_t{k} * 0x5358, rs));
            }
            // The phase of the wave depends on i alone, so a whole row moves up or down together.
            if (p->wave_on != 0) pt.y += fx_sin16(int64_t{p->wave_phase} + 0x5358 + int64_t{i} * 0x3869) * rw;
            s->mesh[k] = pt;
        }
    }
    p->face_cell[0] = 2.0f * hw / 12.0f;
    p->face_cell[1] = 2.0f * hh / -12.0f;
}

void draw_face(const EffectWorkHeader* h, const Part* p, const Scratch& s) {
    if (s.dial_alpha == 0) return;
    GfxQuadTex q;
    const void* texture = fx_texture(p->tex[kTexDial]);
    fx_quad_tex_prepare(&q, kFxCameraSpace, texture, kBlendAdd);
    // Below, u runs from 1 to 3 and v from 0 to 2, beyond a single texture, so the wrap is set
    // explicitly after the general preparation.
    prim_set_tex(&q, static_cast<const GfxTexture*>(texture), kDialSlot, kDialWrapMirror, kDialWrapMirror, kDialFilter,
                 kDialFilter);
    const FxRgba colour = {p->face_color.r, p->face_color.g, p->face_color.b, s.dial_alpha};
    std::memcpy(&q.colour, &colour, sizeof colour);
    Vec o;
    float depth = 0.0f;
    point_view_transform(&p->clock_center, h->view, &o, &depth);
    const float cx = p->face_cell[0], cy = p->face_cell[1];
    const float hx = cx / 2.0f, hy = cy / 2.0f;
    const int64_t m = p->jiggle;
    int64_t n = 0;
    for (int32_t c = 0; c < kMeshCells; ++c) {
        for (int32_t i = 0; i < kMeshCells; ++i, ++n) {
            const Vec& at = s.mesh[c * kMeshPoints + i];
            Vec corner[4];
            // Without the wave a cell is built from its own first point and a fixed step, so the
            // pieces keep their shape and part from each other as the points scatter. With the
            // wave, cells share their neighbours' points and the surface stays joined.
            if (p->wave_on == 0) {
                corner[0] = at;
                corner[1] = {at.x + cx, at.y, at.z};
                corner[2] = {at.x + cx, at.y + cy, at.z};
                corner[3] = {at.x, at.y + cy, at.z};
            } else {
                corner[0] = at;
                corner[1] = s.mesh[(c + 1) * kMeshPoints + i];
                corner[2] = s.mesh[(c + 1) * kMeshPoints + i + 1];
                corner[3] = s.mesh[c * kMeshPoints + i + 1];
            }
            if (p->clock_state >= ClockState::breaking) {
                // n numbers the cells 0 to 143. The remainders give the four corners multiples of
                // m up to 5, 4, 6 and 3, so corners turn at different speeds and the pieces
                // crumple unevenly.
                const int64_t qn = 0x8532 + n * 0x9863;
                const int64_t a[4] = {qn + (qn % 6) * m, qn + (qn % 5) * m + 0x4358, qn + (qn % 7) * m + 0x3314,
                                      qn + (qn % 4) * m + 0x7872};
                for (int32_t j = 0; j < 4; ++j) {
                    const float sj = fx_sin16(a[j]);
                    corner[j] = plus(corner[j], {sj * hx, sj * hy, fx_cos16(a[j]) * hx});
                }
            }
            const float u = 1.0f + 2.0f * static_cast<float>(c) / 12.0f, v = 2.0f * static_cast<float>(i) / 12.0f;
            const float us[4] = {u, u + kDialCell, u + kDialCell, u}, vs[4] = {v, v, v + kDialCell, v + kDialCell};
            for (int32_t j = 0; j < 4; ++j) {
                // The offsets are added to the centre after the view transform, so the dial faces
                // the camera wherever it stands.
                const Vec pt = plus(o, corner[j]);
                q.corners[j] = {us[j], vs[j], pt.x, pt.y, pt.z};
            }
            fx_host().prim_add(&q, 0);
        }
    }
}

void lay_ribbons(const Part* p, Scratch* s) {
    for (int32_t k = 0; k < kRibbons; ++k) {
        const int64_t c = p->strip_count[k], kk = k;
        const int32_t big_t = p->strip_timer[k];
        const int64_t a = c * 0x7863 + kk * 0x5863, b = kk * 0x2356 + c * 0x7956;
        const int64_t h = c * 0x7623 + kk * 0x5423, g = h + 0x4000;
        // Where the angle from the vertical is close to 0 or 0x8000 its sine is near 0 and ribbons
        // would bunch round the axis; adding bm, up to 0x2FFF, spreads them. For am = 0x8000 and
        // bm = 0x2000 it becomes 0xA000.
        const int64_t am = a % 65536, bm = b % 0x3000;
        const bool bends = am <= 0x1000 || (am >= 0x7001 && am <= 0x8FFF);
        const int64_t a0 = a + (bends ? bm : 0);
        const int32_t sign = (k & 1) != 0 ? -1 : 1;
        for (int32_t j = 0; j < kRibbonPoints; ++j) {
            // Point j shows where the head was j lags ago. With big_t = 0x600 the points are at
            // 0x600, 0x300 and then 0, so the part not yet out stays folded on the target.
            const int32_t t = at_most(at_least(big_t - j * p->strip_lag, 0), kFxLifeFull);
            const float r = p->strip_radius * share(t);
            const int64_t t6 = int64_t{6} * t, t32 = int64_t{32} * t;
            // A slow and a fast ripple are added: over one life t6 makes one and a half turns and
            // t32 makes eight. q3 and q4 run a quarter turn ahead, so the two angles do not sway
            // in step.
            const int64_t q1 = sign * fx_trunc(fx_sin16(t6 + h) * 1792.0f);
            const int64_t q2 = sign * fx_trunc(fx_sin16(t32 + h) * 336.0f);
            const int64_t q3 = sign * fx_trunc(fx_sin16(t6 + g) * 1536.0f);
            const int64_t q4 = sign * fx_trunc(fx_sin16(t32 + g) * 336.0f);
            const int64_t e = a0 + q1 + q2, f = b + q3 + q4;
            s->ribbon_points[k * kRibbonPoints + j] = plus(s->targets, scatter(e, f, r));
        }
        const uint8_t full = p->strip_color.a;
        // The last quarter of a life is 0x1000 long, hence the shift by 12: 0x60 at big_t = 0x3800
        // gives 0x30.
        s->ribbon_alpha[k] =
            big_t < kRibbonFadeFrom ? full : static_cast<uint8_t>(((kFxLifeFull - big_t) * full) >> 12);
    }
}

FxOutlineTwist twist_of(const Part* p, int32_t angle, float odd_scale) {
    return fx_outline_twist(p->frame, angle, odd_scale);
}

void lay_discs(Part* p, Scratch* s) {
    const FxOutlineTwist tw = twist_of(p, p->disc_twist, p->disc_odd_scale);
    p->center[0] = s->actor;
    p->center[1] = s->targets;
    for (int32_t d = 0; d < kDiscs; ++d) {
        const float r = static_cast<float>(p->disc_grow[d]) * p->disc_radius[d] / 16384.0f;
        const float radius[kFxOutlineRings] = {r * tw.scale, r * p->disc_ring_factor * tw.scale};
        // Kept without tw.scale, so the size handed to fx_disc_draw does not follow the outline's
        // scale.
        s->disc_radius[d] = r * p->disc_ring_factor;
        fx_ring_outline_fill(tw.angle, radius, &s->disc[d]);
    }
}

void lay_beams(const Part* p, Scratch* s) {
    const int32_t grow = p->spoke_grow >= 0 ? p->spoke_grow : 0;
    s->beams_on = p->spoke_grow >= 0 ? 1 : 0;
    float length = p->spoke_length;
    // Beams are 5 percent longer on even frames, which makes them flicker.
    if ((p->frame & 1) == 0) length *= kBeamEvenStretch;
    length *= share(grow);
    s->beam_center = p->spoke_center;
    const int64_t f = p->frame;
    for (int32_t k = 0; k < kBeams; ++k) {
        // th turns by spoke_spin a frame and ph by a quarter of that. A sine taken 0x4000 earlier
        // is the negative cosine, so the three parts below form a unit direction and each beam
        // comes out exactly length long.
        const int64_t th = int64_t{p->spoke_spin} * f + 0x2F8A3 + int64_t{k} * 0x6385;
        const int64_t ph = int64_t{p->spoke_spin / 4} * f + 0x447BC + int64_t{k} * 0x9364;
        const Vec o = {fx_sin16(ph - 0x4000) * fx_sin16(th) * length, fx_sin16(th - 0x4000) * length,
                       fx_sin16(ph) * fx_sin16(th) * length};
        s->beam_ends[k] = plus(s->beam_center, o);
    }
    s->beam_alpha = p->spoke_alpha;
    // The beams vanish by thinning and not by alpha: with spoke_fade at 0x2000 the end width falls
    // from 1.0 to 0.5.
    const float left = static_cast<float>(kFxLifeFull - p->spoke_fade);
    s->beam_width_center = left * p->spoke_width_center / 16384.0f;
    s->beam_width_end = left * p->spoke_width_end / 16384.0f;
}

void lay_band(const Part* p, Scratch* s) {
    // On odd frames the ring is turned by 0x400, half of one 0x800 piece, so its corners jump
    // between two positions.
    const int32_t twist = (p->frame & 1) != 0 ? p->band_twist : 0;
    s->band_center = p->spoke_center;
    const float t = static_cast<float>(p->band_timer);
    // Radius and width both scale with the timer, from a single point up to 80 inside and 88
    // outside.
    const float radius[2] = {t * p->band_radius / 16384.0f, t * (p->band_radius + p->band_width) / 16384.0f};
    for (int32_t k = 0; k < 2; ++k) {
        // There are 33 points for 32 pieces: the last angle is 32 * 0x800 = 0x10000, a full turn,
        // so the ring closes on its first point.
        for (int32_t n = 0; n < kBandPoints; ++n) {
            const int64_t angle = int64_t{twist} + int64_t{n} * kBandTurn;
            s->band_x[k][n] = fx_sin16(angle) * radius[k];
            s->band_y[k][n] = fx_cos16(angle) * radius[k];
        }
    }
    const int32_t bt = p->band_timer;
    s->band_alpha = bt < kHalfLife ? p->band_alpha : static_cast<uint8_t>(((kFxLifeFull - bt) * p->band_alpha) >> 13);
}

void lay_sprites(Part* p, Scratch* s) {
    const FxSpriteShell shell = {kSprites,
                                 p->timer,
                                 p->boost,
                                 p->base,
                                 p->source,
                                 p->radius,
                                 p->radius_amp,
                                 p->boost_factor,
                                 p->size,
                                 p->size_amp,
                                 p->size_wobble,
                                 false,
                                 p->sprite_color.a,
                                 p->flicker,
                                 kSpriteFlickerSize,
                                 kSpriteFlickerAlpha,
                                 p->frame};
    fx_sprite_shell_layout(shell, s->sprite_pos, s->sprite_size, s->sprite_alpha);
}

void draw(const EffectWorkHeader* h, const Part* p, const Scratch& s) {
    draw_hands(h, p, s);
    draw_face(h, p, s);
    const FxStripSet ribbons = {p->tex[kTexRibbons],
                                {p->strip_color.r, p->strip_color.g, p->strip_color.b},
                                p->width,
                                kRibbons,
                                kRibbonPieces,
                                s.ribbon_points,
                                s.ribbon_alpha,
                                true};
    fx_strip_set_draw(h, ribbons);
    if (fx_sprite_alive(p->band_timer)) {
        // The first colour has alpha 0 and the second the fading band_alpha, so the ring shades
        // off to nothing across its width.
        const FxRingBandView band = {s.band_center,
                                 kBandPieces,
                                 {s.band_x[0], s.band_x[1]},
                                 {s.band_y[0], s.band_y[1]},
                                 {p->first_rgb[0], p->first_rgb[1], p->first_rgb[2], 0},
                                 {p->second_rgb[0], p->second_rgb[1], p->second_rgb[2], s.band_alpha},
                                 0.25f};  // one bucket nearer than its depth
        fx_ring_band_draw(h, band);
    }
    const FxDiscLook look = {p->center_color, p->rim_color, true};
    for (int32_t d = 0; d < kDiscs; ++d) fx_disc_draw(h, look, p->center[d], s.disc[d], 2.0f * s.disc_radius[d]);
    if (s.beams_on != 0) {
        const FxSpokeFan fan = {p->tex[kTexBeams],
                                s.beam_center,
                                s.beam_ends,
                                kBeams,
                                s.beam_width_center,
                                s.beam_width_end,
                                {p->center_rgb[0], p->center_rgb[1], p->center_rgb[2]},
                                {p->end_rgb[0], p->end_rgb[1], p->end_rgb[2]},
                                s.beam_alpha,
                                0.0f,
                                1.0f};
        fx_spoke_fan_draw(h, fan);
    }
    const FxSpriteTiles tiles = {p->tile_count, p->tile_tex_w, p->tile_tex_h, p->tile_u, p->tile_v, p->tile_w,
                                 p->tile_h};
    const FxSpriteSet sprites = {p->tex[kTexSprites],
                                 {p->sprite_color.r, p->sprite_color.g, p->sprite_color.b},
                                 fx_angle(int64_t{p->frame} * p->spin_step),
                                 kSprites,
                                 p->timer,
                                 s.sprite_pos,
                                 s.sprite_size,
                                 s.sprite_alpha,
                                 &tiles};
    fx_sprite_set_draw(h, sprites);
}

void advance_sprites(Part* p) {
    const int64_t step = int64_t{p->frame} * p->sprite_accel + p->sprite_speed;
    for (int32_t i = 0; i < kSprites; ++i) {
        int32_t& t = p->timer[i];
        // Once stopping, sprites not yet born are parked at the end of life instead of being
        // launched, while those in flight run out.
        if (t < 0 && p->sprite_stop != 0) {
            t = kFxLifeFull;
            continue;
        }
        t = fx_angle(int64_t{t} + step);
        if (t < kFxLifeFull) continue;
        if (p->sprite_stop != 0) {
            t = kFxLifeFull;
        } else {
            // The overshoot is kept, 0x3F00 + 0x487 going to 0x387, so the spacing between sprites
            // lasts. The restarting sprite takes the source's present position as its new base.
            t -= kFxLifeFull;
            p->base[i] = p->source;
        }
    }
}

void advance_clock_face(Part* p) {
    // Both conditions have to meet: midnight must be reached while the phase is still kBreaking. A
    // slower clock_rate, or a shorter breaking phase, could leave the dial whole to the end.
    if (p->clock_state == ClockState::midnight && p->phase == kBreaking) p->clock_state = ClockState::breaking;
    if (p->clock_state == ClockState::running) {
        // At 0x200 a tick the dial takes 32 ticks to fade in, and it goes on doing so after the
        // phase moves to kClockRuns. In the midnight state nothing here changes.
        p->face_fade += p->face_fade_step;
        if (p->face_fade < kFxLifeFull) {
            p->wave_on = 1;
            p->wave_phase = fx_angle(int64_t{p->wave_phase} + p->wave_step);
        } else {
            p->face_fade = kFxLifeFull;
            p->wave_on = 0;
        }
    } else if (p->clock_state >= ClockState::breaking) {
        p->wave_on = 0;
        // Fading and scattering use the same rate, so the pieces are farthest out just as a fully
        // shown dial is gone.
        p->face_fade = at_least(p->face_fade - p->break_rate, 0);
        p->scatter = at_most(p->scatter + p->break_rate, kFxLifeFull);
        p->jiggle = fx_angle(int64_t{p->jiggle} + p->jiggle_step);
    }
}

void advance_clock_hands(Part* p) {
    if (p->clock_state == ClockState::running) {
        p->clock_time += p->clock_rate;
        p->hands_fade = at_most(p->hands_fade + p->hands_fade_step, kFxLifeFull);
    } else if (p->clock_state >= ClockState::breaking) {
        // hand_spin grows by the same amount every tick, a steady turn of about 33 degrees.
        p->hand_spin = fx_angle(int64_t{p->hand_spin} + kHandSpinStep);
        p->hands_fade = at_least(p->hands_fade - p->break_rate, 0);
    }
}

// The hit stage: ribbons swirl and restart until the fade, the targets' disc
// grows and then shrinks; the growth stays within its full size either way.
void advance_hit(EffectWorkHeader* h, Part* p) {
    const bool restarting = p->phase <= kEffectPhaseFadeMiddle;
    // Set again on each of these ticks. Nothing in the hit stage clears it; tick does so when the
    // phase becomes ended.
    if (restarting) h->hit = 1;
    for (int32_t k = 0; k < kRibbons; ++k) {
        int32_t& t = p->strip_timer[k];
        t = fx_angle(int64_t{t} + p->strip_speed);
        if (t < kFxLifeFull) continue;
        if (restarting) {
            t -= kFxLifeFull;
            // A new count changes the angles lay_ribbons derives, so the ribbon does not retrace
            // its last path.
            p->strip_count[k] = fx_angle(int64_t{p->strip_count[k]} + 1);
        } else {
            t = kFxLifeFull;
        }
    }
    if (p->phase < kEffectPhaseFadeLast) {
        p->disc_grow[1] = at_most(p->disc_grow[1] + p->disc_step, kFxLifeFull);
    } else {
        p->disc_grow[1] = at_least(p->disc_grow[1] - p->disc_step, 0);
    }
}

// Each stage adds parts: sprites from the first update, the dial from phase 1, and the hands,
// first disc, beams and ring from phase 2.
void advance(EffectWorkHeader* h, Part* p) {
    advance_sprites(p);
    if (p->phase == 0) return;
    advance_clock_face(p);
    if (p->phase == kDialIn) return;
    // Runs after advance_clock_face, so a break set there moves the hands in the same tick as the
    // dial.
    advance_clock_hands(p);
    if (p->phase == kClockRuns) {
        // Grows to full size in 4 ticks of 0x1000; from the next phase on it shrinks at half that
        // rate, in 8.
        p->disc_grow[0] = at_most(p->disc_grow[0] + p->disc_step, kFxLifeFull);
        p->spoke_grow += p->spoke_step;
        if (p->spoke_grow > kFxLifeFull) p->spoke_grow = kFxLifeFull, p->spoke_done = 1;
    } else {
        p->disc_grow[0] = at_least(p->disc_grow[0] - p->disc_step / 2, 0);
        if (p->phase >= kBreaking) advance_hit(h, p);
        // Held at full so that the beams keep their length while spoke_fade thins them.
        p->spoke_grow = kFxLifeFull;
        p->spoke_fade = at_most(p->spoke_fade + p->spoke_step / 2, kFxLifeFull);
    }
    p->band_timer = at_most(p->band_timer + p->band_step, kFxLifeFull);
}

void update(EffectWorkHeader* h, Part* p) {
    // The centres are copied first because the lay functions read them from Part. Drawing comes
    // before advance, so a tick shows the state the previous one left.
    p->spoke_center = h->actor_point;
    p->clock_center = h->target_point0;
    Scratch s;
    s.actor = h->actor_point;
    s.targets = h->target_point0;
    lay_hands(p, &s);
    lay_face(p, &s);
    lay_ribbons(p, &s);
    lay_discs(p, &s);
    lay_beams(p, &s);
    lay_band(p, &s);
    lay_sprites(p, &s);
    draw(h, p, s);
    advance(h, p);
    p->frame = fx_angle(int64_t{p->frame} + 1);
}

int32_t tick(Layout* l) {
    EffectWorkHeader* h = &l->header;
    Part* p = &l->part;
    fx_frame_tick_camera(h);
    fx_frame_owner_point(0, &h->actor_point);
    Vec targets[kEffectWorkRows];
    fx_header_target_points(h, targets);
    fx_frame_aim(h);
    fx_frame_owner_point(1, &p->source);
    if (h->frame >= kFirstUpdate && p->phase <= kEffectPhaseFadeLast) update(h, p);
    if (h->frame >= kSpritesStop) p->sprite_stop = 1;
    // The rules run in order within one tick, so when several apply the phase climbs through all
    // of them at once.
    for (const PhaseRule& rule : kRules) {
        if (h->frame < rule.from || p->phase > rule.last) continue;
        p->phase = rule.phase;
        // Ends the hit that advance_hit kept raised.
        if (rule.phase == kEffectPhaseEnded) h->hit = 0;
    }
    if (p->phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

}  // namespace

extern const uint32_t z010_work_size = kEffectWorkHeaderBytes;

void z010_prolog() {}

void z010_epilog() { fx_release_lights(1); }

int32_t z010_main(void* work, int32_t command) {
    auto* l = static_cast<Layout*>(work);
    if (command >= 0) {
        // Textures come first: if one cannot be had, the effect ends before the header's rows are
        // started.
        if (!start_part(&l->part)) return kFxFinished;
        fx_header_start_rows(&l->header, kJointLimb, kJointLimb);
        return kFxGoOn;
    }
    return tick(l);
}
