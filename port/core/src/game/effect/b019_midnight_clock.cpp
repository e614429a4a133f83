// b019: a clock grows over the target and runs to midnight while a digit
// counts down and sparks stream from the attacker's hand; a disc, rays and a
// ring flare on the attacker, then the clock shatters as a swarm of comets and
// a second disc glow on the target.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_family_frame.h"
#include "port/core/src/game/fxkit/fx_family_kinds.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_math.h"

namespace {

// Runs a clock effect in which every part is a ramp or angle kept in Record. Each tick part_update
// takes the attacker's and target's points, builds the geometry of all parts into locals, draws
// it, and only then lets ramps() advance the state, so a tick shows what the previous one left.
// The phase, moved on by the table kPhases, decides which ramps run, while the clock also has its
// own state: running, stopped at midnight, then shattering. Ramps go from 0 to 0x4000, a quarter
// of the 65536-step turn, so that their sine rises smoothly from 0 to 1.
constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kBlendAlpha = 0, kBlendAdd = 1;
constexpr int32_t kIdleTicks = 10;
// This falls inside the hitting phase, which begins at frame 130, so the stream outlasts the start
// of the shattering by ten frames.
constexpr int32_t kSparkStopFrame = 140;
// kPhases goes from 3 straight to this value. The stopped clock breaks only on this exact phase,
// while the hit flag, the strands and the second ring use it as a lower bound.
constexpr int32_t kHitting = 5;
constexpr int32_t kActorPoints = 2;
constexpr int32_t kActorJoints[kActorPoints] = {21, 1};
// The order matters: part_init gives the handles out by index to the hands, burst, strands, face
// and sparks.
constexpr int32_t kTextures[5] = {61, 37, 36, 60, 45};
constexpr int32_t kDigitSheet = 6;  // the system texture of the digits 0 to 9
constexpr FxEnding kEnding = {.cap = 400, .rule = FxCap::at_least, .hit_answer = kFxHit};

constexpr int32_t kSecondsPerDay = 86400;
// One mark is twelve minutes, so a day is 120 marks, twice round the dial. 23:45 is 85500 / 720 =
// mark 118, which lands near the top on the second lap.
constexpr int32_t kHourUnitSeconds = 720;  // the hour hand's mark on a 60-mark dial
constexpr int32_t kHands = 4;              // the digit, the minute, hour and second hands
constexpr int32_t kSparks = 128;
constexpr int32_t kSparkCells = 4;
constexpr int32_t kGridSide = 13;         // grid points along a side of the face
constexpr int32_t kTileSide = kGridSide - 1;
// Twelve tiles of 4 units make 48, the full width of the face, so this must change together with
// kFaceHalf and kGridSide.
constexpr float kTile = 4.0f;
constexpr float kFaceHalf = 24.0f;
constexpr int32_t kWrapMirror = 2, kFilterLinear = 1;

// The clock's lasting state. The arrays of kHands entries share one order: digit, minute hand,
// hour hand, second hand.
struct ClockPart {
    int32_t show_digit, show_seconds;
    // How many dial marks each hand jumps at a time. minute_step also sets the unit of the
    // countdown, five minutes when it is 5 and one minute otherwise.
    int32_t hour_step, minute_step, second_step;
    int32_t time;
    // Worked out again from time on every build, so writing to these has no lasting effect.
    int32_t hour_units, minutes, seconds;
    int32_t time_step;
    int32_t hand_spin;
    int32_t hand_angle[kHands];
    float hand_half_width[kHands], hand_half_length[kHands];
    int32_t hand_ramp, hand_ramp_speed;
    int32_t midnight;
    FxRgba hand_rgba;
    int32_t countdown;
    float digit_sheet[2];
    uint16_t digit_cell[4];  // x of digit 0, y of the row, cell width, cell height
    Vec centre;
    float tile_size[2];
    float unused0;
    int32_t face_ramp, face_ramp_speed;
    // Drives how far the pieces have flown, while the same break_speed also fades the face and the
    // hands.
    int32_t break_ramp, break_speed;
    float break_radius;
    int32_t tumble, tumble_step;
    int32_t state;
    float wobble_amp;
    int32_t wobble_phase, wobble_step, wobbling;
    float face_half[2];
    FxRgba face_rgba;
};

// The values are compared with < and >=, so a new state has to keep this order.
enum ClockState : int32_t { kRunning = 0, kStopped = 1, kShattering = 2 };

struct SparkTrailPart {
    Vec spawn[kSparks];
    // Below zero a spark is still waiting, between 0 and kFull it is in flight, and at kFull it is
    // spent or about to start again.
    int32_t progress[kSparks];
    float flicker;
    int32_t stop;
    int32_t speed, accel;
    int32_t spin;
    float base_radius, radius_swing;
    float size_base, size_swing, size_jitter;
    FxRgba rgba;
    int32_t cell_count;
    float sheet[2];
    int16_t cell_x[kSparkCells], cell_y[kSparkCells], cell_w[kSparkCells], cell_h[kSparkCells];
};

// Everything that must survive from one tick to the next; the Geom structs hold what is rebuilt
// each time.
struct Record {
    uint32_t tex_hands, tex_burst, tex_strands, tex_face, tex_sparks, tex_digits;
    int32_t count;
    int32_t phase;
    ClockPart clock;
    Vec owner_point1;
    SparkTrailPart sparks;
    FxWideSwarmPart strands;
    FxTwinRingsPart rings;
    Vec aim_from;
    FxBurstPart burst;
    FxShockRingPart shock;
};

// Lives on the stack of part_update and starts uninitialised, so the build calls must fill it
// before the draw calls read it.
struct ClockGeom {
    Vec element_pos[kHands];
    uint8_t element_alpha[kHands];
    Vec face_centre;
    // Offsets from face_centre, which the draw adds only after moving the centre to view space, so
    // the face stays square to the camera.
    Vec grid[kGridSide][kGridSide];
    float face_half[2];
    uint8_t face_alpha;
};

struct SparkTrailGeom {
    Vec pos[kSparks];
    float size[kSparks];
    uint8_t alpha[kSparks];
};

bool odd(int32_t v) { return (v & 1) != 0; }
// Clamps at the top only, as lowered clamps only at zero, so both expect a step that is not
// negative.
int32_t raised(int32_t v, int32_t step) { return v + step > kFull ? kFull : v + step; }
int32_t lowered(int32_t v, int32_t step) { return v - step < 0 ? 0 : v - step; }
void queue(const void* prim, int32_t bucket) { fx_host().prim_add(prim, bucket); }
// Sprites add their corner offsets to the result, which keeps them facing the camera. The depth is
// wanted only by callers that sort by it.
Vec to_view(const Mtx m, const Vec& p, float* depth = nullptr) {
    Vec out;
    point_view_transform(&p, m, &out, depth);
    return out;
}
// A point on the sphere of radius s by the angles a (from +y) and b (about y).
Vec scattered(const Vec& c, float s, int64_t a, int64_t b) {
    // The sine of a narrows the circle in x and z toward the poles, which keeps the point s away
    // from c. With s at 0 the result is c itself, so a break starts without a jump.
    const float sa = fx_sin16(a);
    return {c.x + s * fx_sin16(b) * sa, c.y + s * fx_cos16(a), c.z + s * fx_cos16(b) * sa};
}

void clock_init(ClockPart* c) {
    c->show_digit = 1, c->show_seconds = 0;
    c->hour_step = c->minute_step = c->second_step = 5;
    c->time = 85500;  // 23:45:00
    // The 900 seconds left to midnight take 45 advancing ticks at this step.
    c->time_step = 20;
    c->hand_spin = 0;
    // Half sizes, so the minute hand is 6 wide and 32 long.
    const float widths[kHands] = {6.0f, 3.0f, 4.0f, 1.0f}, lengths[kHands] = {6.0f, 16.0f, 10.0f, 18.0f};
    for (int32_t i = 0; i < kHands; ++i) c->hand_half_width[i] = widths[i], c->hand_half_length[i] = lengths[i];
    c->hand_ramp = 0, c->hand_ramp_speed = 512;
    c->midnight = kSecondsPerDay;
    c->hand_rgba = {128, 128, 128, 128};
    c->digit_sheet[0] = 240.0f, c->digit_sheet[1] = 552.0f;
    // Ten cells of 24 side by side fill the sheet's width of 240, so a digit's x is simply 24
    // times its value.
    c->digit_cell[0] = 0, c->digit_cell[1] = 504, c->digit_cell[2] = 24, c->digit_cell[3] = 24;
    c->face_ramp = 0, c->face_ramp_speed = 512;
    c->break_ramp = 0, c->break_speed = 512, c->break_radius = 64.0f;
    c->tumble = 0, c->tumble_step = 4451;
    c->state = kRunning;
    c->wobble_amp = 3.0f, c->wobble_phase = 0, c->wobble_step = 6197, c->wobbling = 0;
    c->face_half[0] = c->face_half[1] = kFaceHalf;
    c->face_rgba = {128, 128, 128, 128};
}

void sparks_init(SparkTrailPart* s) {
    // Staggers the sparks from 0 down to -16256. At 1159 a tick about nine set out each time, and
    // the last leaves just as the first finishes, giving an even stream.
    for (int32_t k = 0; k < kSparks; ++k) s->progress[k] = -128 * k;
    s->flicker = 1.0f, s->stop = 0;
    s->speed = 1159, s->accel = 0, s->spin = 0;
    s->base_radius = 4.0f, s->radius_swing = 8.0f;
    s->size_base = s->size_swing = s->size_jitter = 1.0f;
    s->rgba = {128, 128, 128, 128};
    s->cell_count = kSparkCells;
    s->sheet[0] = 128.0f, s->sheet[1] = 64.0f;
    // Cells 2 and 3 are the same picture, so half of the sparks show it.
    const int16_t xs[kSparkCells] = {96, 32, 0, 0}, ys[kSparkCells] = {0, 32, 32, 32};
    for (int32_t m = 0; m < kSparkCells; ++m) s->cell_x[m] = xs[m], s->cell_y[m] = ys[m], s->cell_w[m] = s->cell_h[m] = 32;
}

// Fills the whole record even when a texture is missing, and reports the miss only through the
// returned value.
int part_init(EffectWorkHeader* h, Record* record) {
    Record& r = *record;
    uint32_t handles[5];
    int all = fx_textures_take(handles, kTextures, 5);
    r.tex_hands = handles[0], r.tex_burst = handles[1], r.tex_strands = handles[2];
    r.tex_face = handles[3], r.tex_sparks = handles[4];
    r.tex_digits = fx_host().system_texture_take(kDigitSheet);
    // The digits come from a separate call, so their failure has to be merged into the result by
    // hand.
    if (r.tex_digits == 0) all = 0;
    h->root_scale = {1.0f, 1.0f, 1.0f};
    clock_init(&r.clock);
    sparks_init(&r.sparks);
    // Starts the strands a third of 512 apart, so they enter one after another rather than
    // together.
    for (int32_t k = 0; k < kFxWideSwarmStrands; ++k) r.strands.progress[k] = -(512 * k) / 3, r.strands.laps[k] = 0;
    r.strands.speed = 1152, r.strands.spacing = 768;
    r.strands.radius = 35.0f, r.strands.width = 0.6f;
    r.strands.rgb[0] = r.strands.rgb[1] = 128, r.strands.rgb[2] = 48;
    r.strands.alpha_max = 96;
    r.rings.size[0] = 6.0f, r.rings.size[1] = 12.0f;
    r.rings.halo_factor = 2.0f, r.rings.flicker_angle = 2048, r.rings.flicker_scale = 1.05f;
    r.rings.ramp[0] = r.rings.ramp[1] = 0, r.rings.ramp_speed = 4096;
    r.rings.core_rgba = {255, 239, 223, 128}, r.rings.edge_rgba = {255, 255, 64, 128};
    r.burst = {.ramp = 0, .ramp_speed = 4096, .fade = 0, .spin = 512, .base_width = 0.5f, .tip_width = 1.0f,
               .length = 20.0f, .core_rgb = {128, 128, 112}, .tip_rgb = {255, 255, 64}, .alpha = 255, .unused0 = 0};
    r.shock = {.inner_size = 80.0f, .band_size = 8.0f, .outer_rgb = {128, 128, 96}, .inner_rgb = {128, 128, 48},
               .alpha_max = 128, .unused0 = 0, .spin = 1024, .ramp = 0, .ramp_speed = 512};
    return all;
}

// A hand's angle on a 60-mark dial, moving in jumps of `step` marks (0: every mark).
int32_t dial_angle(int32_t value, int32_t step) {
    // Also keeps the division below from meeting a step of zero.
    if (step <= 0) return value * 65536 / 60;
    // The first division drops the part of a jump not yet completed. With step 5, minute 45 gives
    // 9 of 12 jumps, 9 * 65536 / 12 = 49152, three quarters of a turn; minute 49 gives the same
    // angle.
    return fx_div(value / step * 65536, fx_div(60, step));
}

void clock_hands_build(ClockPart* c, ClockGeom* g) {
    // The factor 0.8 keeps the hands and digit inside the cloud of face tiles, at most 51.2 units
    // out against 64.
    const float s = fx_sin16(c->break_ramp) * c->break_radius * 0.8f;
    // The remainder within the day. At exactly 86400 it is 0, so all the hands point straight up
    // when the clock stops.
    const int32_t d = c->time - c->time / kSecondsPerDay * kSecondsPerDay;
    c->seconds = d % 60;
    c->minutes = d / 60 % 60;
    c->hour_units = d / kHourUnitSeconds;
    if (c->midnight > c->time) {
        // The 1 taken off here and added back below makes the digit change exactly on the
        // boundary. At 85500, 899 / 300 + 1 shows 3; at 85800, 599 / 300 + 1 shows 2; 0 appears
        // only at midnight.
        const int32_t left = c->midnight - c->time - 1;
        c->countdown = (c->minute_step == 5 ? left / 300 : left / 60) + 1;
    } else {
        c->countdown = 0;
        // Only a running clock may stop here. Without the test, a shattering clock, whose time is
        // also past midnight, would be set back on every build.
        if (c->state == kRunning) c->state = kStopped;
    }
    c->hand_angle[0] = 0;
    c->hand_angle[1] = dial_angle(c->minutes, c->minute_step);
    c->hand_angle[2] = dial_angle(c->hour_units, c->hour_step);
    c->hand_angle[3] = dial_angle(c->seconds, c->second_step);
    for (int32_t i = 0; i < kHands; ++i) {
        if (c->state < kShattering) {
            g->element_pos[i] = c->centre;
        } else {
            // The angle was just computed afresh from the time, so the whole accumulated spin is
            // added each tick without counting twice.
            c->hand_angle[i] = fx_angle(int64_t{c->hand_angle[i]} + c->hand_spin);
            // The direction depends only on i, so each piece keeps its own straight path as s
            // grows.
            g->element_pos[i] = scattered(c->centre, s, 22627 + 25432 * i, 9046 + 21336 * i);
        }
        g->element_alpha[i] = static_cast<uint8_t>(c->hand_rgba.a * c->hand_ramp / kFull);
    }
}

void clock_hands_draw(const EffectWorkHeader* h, const Record& r, const ClockGeom& g) {
    const ClockPart& c = r.clock;
    // A texture gone since the start leaves its hand or digit queued without one.
    GfxQuadTex hands, digit;
    fx_quad_tex_prepare(&hands, kFxCameraSpace, fx_texture(r.tex_hands), kBlendAlpha);
    fx_quad_tex_prepare(&digit, kFxCameraSpace, fx_texture(r.tex_digits), kBlendAlpha);
    // Countdown 3 gives x = 72, so u runs from 72 / 240 = 0.3 to 0.4.
    const float x = static_cast<float>(c.countdown % 10 * c.digit_cell[2] + c.digit_cell[0]);
    const float y = c.digit_cell[1];
    const float ua = fx_div(x, c.digit_sheet[0]), va = fx_div(y, c.digit_sheet[1]);
    const float ub = fx_div(x + c.digit_cell[2], c.digit_sheet[0]), vb = fx_div(y + c.digit_cell[3], c.digit_sheet[1]);
    const float us[4] = {ua, ub, ub, ua}, vs[4] = {va, va, vb, vb};
    for (int v = 0; v < 4; ++v) digit.corners[v].s = us[v], digit.corners[v].t = vs[v];
    // The second hand comes last in the arrays, so leaving it out just shortens the loop.
    const int32_t last = c.show_seconds ? 3 : 2;
    for (int32_t i = 0; i <= last; ++i) {
        if (g.element_alpha[i] == 0 || (i == 0 && !c.show_digit)) continue;
        GfxQuadTex& q = i == 0 ? digit : hands;
        const Vec centre = to_view(h->view, g.element_pos[i]);
        const float s = fx_sin16(c.hand_angle[i]), co = fx_cos16(c.hand_angle[i]);
        const float w = c.hand_half_width[i], l = c.hand_half_length[i];
        // The long axis is (s, co) and the short one (co, -s). At angle 0 the hand points along
        // +y, and a growing angle swings it toward +x.
        const float dx[4] = {s * l - co * w, s * l + co * w, -s * l + co * w, -s * l - co * w};
        const float dy[4] = {co * l + s * w, co * l - s * w, -co * l - s * w, -co * l + s * w};
        for (int v = 0; v < 4; ++v) q.corners[v].x = centre.x + dx[v], q.corners[v].y = centre.y + dy[v],
                                    q.corners[v].z = centre.z;
        const FxRgba colour = {c.hand_rgba.r, c.hand_rgba.g, c.hand_rgba.b, g.element_alpha[i]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        // The clock goes into bucket 0 whatever its depth, unlike the sparks, which choose theirs
        // by distance.
        queue(&q, 0);
    }
}

void clock_face_build(ClockPart* c, ClockGeom* g) {
    g->face_centre = c->centre;
    g->face_half[0] = c->face_half[0], g->face_half[1] = c->face_half[1];
    g->face_alpha = static_cast<uint8_t>(c->face_rgba.a * c->face_ramp / kFull);
    const float s = fx_sin16(c->break_ramp) * c->break_radius;
    // The cosine falls as the ramp rises, so the wobble shrinks from its full amplitude to nothing
    // just as the face is complete and wobbling is switched off.
    const float wob = fx_cos16(c->face_ramp) * c->wobble_amp;
    for (int32_t i = 0; i < kGridSide; ++i)
        for (int32_t j = 0; j < kGridSide; ++j) {
            const int32_t n = kGridSide * i + j;
            // Gives x = 4i - 24 and y = 24 - 4j, so the 13 points run from the top left corner to
            // the opposite one.
            Vec p = {static_cast<float>(i * 2 * 24 / 12 - 24), static_cast<float>(j * 2 * 24 / -12 + 24), 0.0f};
            // Tiles scatter about their own places, not about the centre as the hands do, so the
            // face swells apart from its whole shape.
            if (c->state >= kShattering) p = scattered(p, s, 22627 + 9048 * n, 9046 + 21336 * n);
            // The phase depends on j alone, so a whole row moves up and down together and the
            // ripple runs down the face.
            if (c->wobbling) p.y += wob * fx_sin16(int64_t{c->wobble_phase} + 21336 + 14441 * j);
            g->grid[i][j] = p;
        }
    c->tile_size[0] = kTile, c->tile_size[1] = -kTile;
}

// A tile corner's tumble: its offset, half a tile wide, turned by q.
Vec tumbled(const Vec& p, int64_t q, int32_t turn_y, int32_t turn_z) {
    // Half a tile with the y side negative, because rows run downward.
    constexpr float hx = kTile * 0.5f, hy = -kTile * 0.5f;
    return {p.x + fx_sin16(q + turn_y) * hx, p.y + fx_sin16(q + turn_y) * hy, p.z + fx_sin16(q + turn_z) * hx};
}

void clock_face_draw(const EffectWorkHeader* h, const Record& r, const ClockGeom& g) {
    // Covers both the ticks before the face begins to grow and those after it has faded out.
    if (g.face_alpha == 0) return;
    const ClockPart& c = r.clock;
    GfxQuadTex q;
    const void* texture = fx_texture(r.tex_face);
    // A texture gone since the start leaves the tiles queued without one.
    fx_quad_tex_prepare(&q, kFxCameraSpace, texture, kBlendAdd);
    // The coordinates go past 1, u from 1 to 3 and v from 0 to 2, so mirrored wrapping is needed:
    // it lays the picture down two by two, each copy flipped against its neighbour.
    prim_set_tex(&q, static_cast<const GfxTexture*>(texture), 0, kWrapMirror, kWrapMirror, kFilterLinear,
                 kFilterLinear);
    const FxRgba colour = {c.face_rgba.r, c.face_rgba.g, c.face_rgba.b, g.face_alpha};
    std::memcpy(&q.colour, &colour, sizeof colour);
    const Vec centre = to_view(h->view, g.face_centre);
    // Two texture widths over twelve tiles, so each tile's end meets the start of the next.
    constexpr float kCellUv = 1.0f / 6.0f;
    // Each corner's tumble: the spread of its angle and its two turns.
    constexpr int32_t kSpread[4] = {6, 5, 7, 4};
    // Each turn in z is the turn in y plus 0x4000, a quarter turn, so z follows the cosine of the
    // angle whose sine moves x and y, and the corner travels round a closed loop.
    constexpr int32_t kTurnY[4] = {0, 17240, 13076, 30834}, kTurnZ[4] = {0x4000, 33624, 29460, 47218};
    for (int32_t col = 0; col < kTileSide; ++col)
        for (int32_t row = 0; row < kTileSide; ++row) {
            const int32_t t = kTileSide * col + row;
            const float u = 1.0f + 2.0f * col / 12.0f, v = 2.0f * row / 12.0f;
            const float us[4] = {u, u + kCellUv, u + kCellUv, u}, vs[4] = {v, v, v + kCellUv, v + kCellUv};
            Vec p[4];
            const Vec& p0 = g.grid[col][row];
            // While wobbling, neighbours share grid corners, so the face bends without gaps.
            // Otherwise each tile is a rigid square hung from its own first corner; with shared
            // corners the broken pieces would stretch between neighbours.
            if (c.wobbling) {
                p[0] = p0, p[1] = g.grid[col + 1][row], p[2] = g.grid[col + 1][row + 1], p[3] = g.grid[col][row + 1];
            } else {
                p[0] = p0, p[1] = {p0.x + kTile, p0.y, p0.z}, p[2] = {p0.x + kTile, p0.y - kTile, p0.z};
                p[3] = {p0.x, p0.y - kTile, p0.z};
            }
            if (c.state >= kShattering) {
                const int64_t seed = 34098 + int64_t{39011} * t;
                // The remainder is the corner's speed. For tile 0 the seed 34098 leaves 0, 3, 1
                // and 2 for the four spreads, so its first corner holds still while the others
                // turn at three, one and two times the tumble, warping the tile.
                for (int k = 0; k < 4; ++k) p[k] = tumbled(p[k], seed + seed % kSpread[k] * c.tumble, kTurnY[k], kTurnZ[k]);
            }
            for (int k = 0; k < 4; ++k)
                q.corners[k] = {us[k], vs[k], centre.x + p[k].x, centre.y + p[k].y, centre.z + p[k].z};
            queue(&q, 0);
        }
}

// Besides filling the geometry it writes the spawn points of sparks that have not set out, which
// is why the part is not const.
void sparks_build(int32_t counter, SparkTrailPart* s, const Vec& hand, SparkTrailGeom* g) {
    for (int32_t k = 0; k < kSparks; ++k) {
        const int64_t a = 39011 + int64_t{9048} * k, b = 9046 + int64_t{4952} * k, c = 21539 + int64_t{22611} * k;
        int32_t pc = s->progress[k] < kFull ? s->progress[k] : kFull;
        // A waiting spark follows the hand until it leaves, so it starts from where the hand is
        // then and not from where it was at the start.
        if (s->progress[k] <= 0) s->spawn[k] = hand, pc = 0;
        // The spark moves outward from 4 to 12 units, quickly at first and slowing toward the end.
        const float r = s->base_radius + s->radius_swing * fx_sin16(pc);
        const float ca = fx_cos16(a);
        g->pos[k] = {s->spawn[k].x - fx_sin16(b) * ca * r, s->spawn[k].y + fx_sin16(a) * r,
                     s->spawn[k].z - fx_cos16(b) * ca * r};
        g->size[k] = s->size_base + fx_sin16(pc) * (s->size_swing + fx_sin16(c) * s->size_jitter);
        // Full alpha for the first half of the flight, then a straight fall to 0. At 0x3000 it is
        // 4096 * 128 >> 13 = 64, and at 0x2000 both branches agree on 128.
        g->alpha[k] = pc < 0x2000 ? s->rgba.a : static_cast<uint8_t>(((kFull - pc) * s->rgba.a) >> 13);
        // On odd ticks the sparks are a fifth larger and dimmer, 128 becoming 89, which makes them
        // twinkle.
        if (s->flicker != 0.0f && odd(counter)) {
            g->size[k] *= 1.2f;
            g->alpha[k] = static_cast<uint8_t>(fx_trunc(static_cast<float>(g->alpha[k]) * 0.7f));
        }
    }
}

void sparks_advance(int32_t counter, SparkTrailPart* s, const Vec& hand) {
    for (int32_t k = 0; k < kSparks; ++k) {
        // Once stopped, sparks still waiting are marked spent at once; otherwise they would go on
        // leaving the hand.
        if (s->stop && s->progress[k] < 0) {
            s->progress[k] = kFull;
            continue;
        }
        s->progress[k] = fx_angle(int64_t{s->progress[k]} + int64_t{counter} * s->accel + s->speed);
        if (s->progress[k] < kFull) continue;
        if (s->stop) {
            // Parks the spark at the end value, which the draw skips. The next tick passes kFull
            // again and parks it once more.
            s->progress[k] = kFull;
        } else {
            // Carries the overshoot into the next flight, so 17000 restarts at 616. Going back to
            // 0 would slowly destroy the even spacing of the stream.
            s->progress[k] -= kFull;
            s->spawn[k] = hand;
        }
    }
}

void sparks_draw(const EffectWorkHeader* h, const Record& r, const SparkTrailGeom& g) {
    const SparkTrailPart& s = r.sparks;
    // A texture gone since the start leaves the sparks queued without one.
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(r.tex_sparks), kBlendAdd);
    // A count out of range falls back to the full four, which also keeps the remainder below from
    // dividing by zero.
    const int32_t cells = s.cell_count > 0 && s.cell_count <= kSparkCells ? s.cell_count : kSparkCells;
    for (int32_t k = 0; k < kSparks; ++k) {
        // Waiting sparks have full alpha in the geometry, so it is this test that hides them.
        if (s.progress[k] <= 0 || s.progress[k] >= kFull) continue;
        const int32_t m = k % cells;
        const float u0 = fx_div(static_cast<float>(s.cell_x[m]), s.sheet[0]);
        const float v0 = fx_div(static_cast<float>(s.cell_y[m]), s.sheet[1]);
        const float u1 = fx_div(static_cast<float>(s.cell_x[m] + s.cell_w[m]), s.sheet[0]);
        const float v1 = fx_div(static_cast<float>(s.cell_y[m] + s.cell_h[m]), s.sheet[1]);
        const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
        for (int v = 0; v < 4; ++v) q.corners[v].s = us[v], q.corners[v].t = vs[v];
        // Every spark gets its own fixed tilt from k; the part that grows with the count is 0
        // while spin is 0.
        const int64_t turn = int64_t{r.count} * s.spin + int64_t{8352} * k - int64_t{k / 3} * 6384;
        float d = 0.0f;
        const Vec c = to_view(h->view, g.pos[k], &d);
        fx_sprite_corners(&q, c, g.size[k], turn - 0x2000);
        const FxRgba colour = {s.rgba.r, s.rgba.g, s.rgba.b, g.alpha[k]};
        std::memcpy(&q.colour, &colour, sizeof colour);
        queue(&q, fx_bucket(d, g.size[k]));
    }
}

void clock_ramps(ClockPart* c, int32_t n) {
    // Breaking needs both a clock that has reached midnight and the hitting phase. Doing this
    // first lets the pieces start moving in the same tick.
    if (c->state == kStopped && n == kHitting) c->state = kShattering;
    if (c->state == kRunning) {
        // At 512 a tick the face takes 32 ticks to grow. A stopped clock enters neither branch and
        // stays frozen until it breaks.
        c->face_ramp += c->face_ramp_speed;
        if (c->face_ramp < kFull) {
            c->wobbling = 1;
            c->wobble_phase = fx_angle(int64_t{c->wobble_phase} + c->wobble_step);
        } else {
            c->face_ramp = kFull;
            c->wobbling = 0;
        }
    } else if (c->state >= kShattering) {
        c->wobbling = 0;
        c->face_ramp = lowered(c->face_ramp, c->break_speed);
        c->break_ramp = raised(c->break_ramp, c->break_speed);
        c->tumble = fx_angle(int64_t{c->tumble} + c->tumble_step);
    }
    // During phase 1 only the face moves; the time stands still and the hands stay invisible.
    if (n < 2) return;
    if (c->state == kRunning) {
        c->time += c->time_step;
        c->hand_ramp = raised(c->hand_ramp, c->hand_ramp_speed);
    } else if (c->state >= kShattering) {
        c->hand_spin = fx_angle(int64_t{c->hand_spin} + 5975);
        c->hand_ramp = lowered(c->hand_ramp, c->break_speed);
    }
}

void ramps(EffectWorkHeader* h, Record& r, int32_t n) {
    // A negative phase holds everything, the tick count included.
    if (n < 0) return;
    sparks_advance(r.count, &r.sparks, r.owner_point1);
    if (n >= 1) clock_ramps(&r.clock, n);
    if (n == 2) {
        // Ring and burst reach full in four ticks, while the shock ring's slower step needs 32 and
        // so continues through the next phase.
        r.rings.ramp[0] = raised(r.rings.ramp[0], 4096);
        r.burst.ramp = raised(r.burst.ramp, 4096);
        r.shock.ramp = raised(r.shock.ramp, 512);
    }
    if (n >= 3) {
        r.rings.ramp[0] = lowered(r.rings.ramp[0], 2048);
        // Set outright, so the burst is fully open while it fades even if phase 2 was too short to
        // finish its ramp.
        r.burst.ramp = kFull;
        r.burst.fade = raised(r.burst.fade, 2048);
        r.shock.ramp = raised(r.shock.ramp, 512);
    }
    if (n >= kHitting) {
        // The flag is raised again on each tick of these phases, not just on the first.
        if (n <= kEffectPhaseFadeMiddle) h->hit = 1;
        fx_family_advance(r.strands.progress, r.strands.laps, kFxWideSwarmStrands, r.strands.speed,
                r.phase <= kEffectPhaseFadeMiddle);
        // The target's ring opens in four ticks and closes as quickly in the last fade.
        r.rings.ramp[1] = n < kEffectPhaseFadeLast ? raised(r.rings.ramp[1], 4096) : lowered(r.rings.ramp[1], 4096);
    }
    ++r.count;
}

void part_update(EffectWorkHeader* h, Record* record) {
    Record& r = *record;
    const Vec from = h->actor_point, to = h->target_point0;
    fx_family_aim(h, from, to);
    fx_family_aim(h, from, to);
    r.aim_from = from;
    r.clock.centre = to;

    // The builders run before any draw call, since each draw reads only the record and the local
    // geometry built for this tick.
    ClockGeom clock;
    FxWideSwarmGeom strands;
    FxDiscRows rings[2];
    FxBurstGeom burst;
    FxShockRingGeom shock;
    SparkTrailGeom sparks;
    clock_hands_build(&r.clock, &clock);
    clock_face_build(&r.clock, &clock);
    fx_swarm_build(r.strands, to, &strands);
    fx_twin_rings_build(r.count, &r.rings, from, to, rings);
    fx_burst_build(r.count, r.burst, r.aim_from, &burst);
    fx_shock_ring_build(r.count, r.shock, r.aim_from, &shock);
    sparks_build(r.count, &r.sparks, r.owner_point1, &sparks);

    clock_hands_draw(h, r, clock);
    clock_face_draw(h, r, clock);
    fx_strands_draw(h, r.strands, r.tex_strands, strands);
    fx_shock_ring_draw(h, r.shock, shock);
    fx_twin_rings_draw(h, r.rings, rings, FxHaloBias::whole);
    fx_burst_draw(h, r.burst, r.tex_burst, burst);
    sparks_draw(h, r, sparks);

    // Advancing earlier would mix ramps of the next tick with geometry built from this one, for
    // the draws read the record as well.
    ramps(h, r, r.phase);
}

// The phase each tick leaves, by the frame from which it holds.
constexpr FxFamilyPhaseStep kPhases[] = {{70, 1, 2},
                                         {120, 2, 3},
                                         {130, 3, kHitting},
                                         {150, kHitting, kEffectPhaseFadeLast},
                                         {160, kEffectPhaseFadeLast, kEffectPhaseEnded}};

// The hand's point, for the sparks, every tick.
void read_hand(Record* r) { fx_frame_owner_point(1, &r->owner_point1); }

// The sparks stop on their own frame, before the phases move.
void stop_sparks(Record* r, int32_t f) {
    // Nothing clears the flag again. Sparks already in flight finish their run, which takes at
    // most 15 ticks at the set speed.
    if (f >= kSparkStopFrame) r->sparks.stop = 1;
}

// Ties the methods above to the shared family module through its hooks. The number of phases is
// computed from the table, so a new row needs no other change.
constexpr FxFamilyModule<Record> kModule = {
    .actor_joints = kActorJoints, .idle_ticks = kIdleTicks, .ending = kEnding,
    .start = part_init, .points = read_hand, .update = part_update, .before_phases = stop_sparks,
    .first_phase_frame = 54, .phases = kPhases, .phase_count = sizeof kPhases / sizeof kPhases[0]};

}  // namespace

extern const uint32_t b019_work_size = 780;

void b019_prolog() {}

void b019_epilog() { fx_release_lights(1); }

// The module table is constant and all lasting state is in work, so calls with different work
// blocks share nothing through this file.
int32_t b019_main(void* work, int32_t command) { return fx_family_main(work, command, kModule); }
