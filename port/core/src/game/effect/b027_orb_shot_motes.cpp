// b027: motes rise along the attacker's body under a raised overlay, then an
// orb forms at the attacker, flies to where the target stood and bursts there
// with spikes, ripples of the screen and a point light.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_orb_shot.h"

namespace {

// Runs two parts side by side in one work block: an orb shot driven by the shared orb code, and a
// cloud of motes simulated here. b027_main creates both when the command is zero or more and
// otherwise plays one tick, in which each part updates before its schedule moves its phase on. The
// motes are placed, drawn and then aged, and their phase tells whether a spent mote starts over or
// stays spent. The effect ends by the orb's phase; the motes only finish their own part.
constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kBlendAdd = 1;
// Index 0 gives the attacker's point and the far end of the motes' segment, index 1 the segment's
// start. Swapping them would turn the rise round.
constexpr int32_t kOwnerJoints[] = {54, 52};
constexpr int32_t kOverlayLevel = 2;
// Up to and including this frame the attacker's point is read anew; afterwards it keeps its last
// value.
constexpr int32_t kActorUntil = 63;
constexpr FxEnding kEnding = {.cap = 300, .rule = FxCap::at_least, .hit_answer = kFxHit};
constexpr FxOrbSchedule kSchedule = {.form = -1, .grow = 56, .fly = 60, .stop_sparks = 65, .fade = 120, .end = 160};

const FxOrbShotLook kOrb = {
    .build = FxOrbBuild::shot,
    .textures = {45, 40, 1, 18, 36, 18},
    .glow_radius = 4.0f,
    .glow_step = 0x300,
    .glow_center_color = {0xFF, 0xA0, 0xA0, 0x80},
    .glow_rim_color = {0xFF, 0x30, 0x00, 0x80},
    .spike_root_color = {0x80, 0x70, 0x60},
    .spike_tip_color = {0xFF, 0x40, 0x00},
    .head_step = 0x400,
    .lens_draw_radius = 16.0f,
    .lens_sample_radius = 14.0f,
    .lens_size_step = 0x200,
    .lens_color = {0x80, 0x40, 0x10},
    .tendrils = 80,
    .tendril_points = 9,
    .tendril_step = 0x600,
    .tendril_reach = 60.0f,
    .tendril_width = 0.5f,
    .tendril_color = {0xFF, 0x60, 0x40},
    .ripple_colors = {0xD0, 0xFF, 0x60, 0xE0, 0x20, 0xE0, 0x00, 0xFF},
    .src = {.step = 903, .travel = 4.0f, .big_factor = 1.0f, .size = {0.0f, 0.0f, 0.0f},
            .colour = {0xFF, 0x40, 0x10, 0x80}, .flicker = 1.0f,
            .atlas = {1, 64.0f, 64.0f, {0, 96, 96, 0}, {0, 32, 32, 32}, {64, 32, 32, 32}, {64, 32, 32, 32}}},
    .head = {.step = 647, .travel = 8.0f, .big_factor = 6.0f, .size = {4.0f, 8.0f, 2.0f},
             .colour = {0xFF, 0x60, 0x20, 0xC0}, .flicker = 0.0f,
             .atlas = {1, 1.0f, 1.0f, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}}},
};

// The motes rise in rows along the segment from the attacker's point 1 to its
// point 0; hidden timers hold the part's end back.
constexpr int32_t kRows = 16;
constexpr int32_t kColumns = 10;
constexpr int32_t kMotes = kRows * kColumns;
constexpr int32_t kTimerRows = 12;
constexpr int32_t kTimerColumns = 20;
// Sixteen rows need 15 * 1024 = 15360, which is below kFull, so even the last row gets moving
// before the spread is complete.
constexpr int32_t kRowSpacing = 1024;
constexpr float kSpriteRise = 4.0f, kGlowRise = 8.0f;

// Phases past these are the shared kEffectPhase values, compared as plain numbers, so the three
// have to stay below them.
enum MotePhase : int32_t { kMotesRising = 0, kTimersWrapping = 1, kTimersFilling = 2 };

struct StripFrames {
    int16_t width, height, u, v, frame_w, frame_h;
};

// A life below 1 means waiting, up to kFull - 1 visible, and kFull spent. rise_placed tells
// whether the mote's base has been set for its current life.
struct RisingMotePart {
    uint32_t extra_tex, rise_tex, rise_glow_tex, extra_tex2;
    int32_t tick;
    int32_t phase;
    Vec seg_from, seg_to;
    int32_t timer_life[kTimerRows][kTimerColumns];
    int32_t timer_step;
    int32_t rise_spread, rise_spread_step;
    Vec rise_base[kMotes];
    uint16_t rise_placed[kMotes];
    int32_t rise_life[kMotes];
    int32_t rise_life_step;
    float rise_radius, rise_travel;
    float rise_size[2];
    FxRgba rise_color;
    StripFrames rise_strip;
    float rise_glow_size[2];
    FxRgba rise_glow_color;
};

struct Work {
    EffectWorkHeader header;
    FxOrbShotPart orb;
    RisingMotePart motes;
};
static_assert(sizeof(Work) <= 0x8000);

// Filled and used within one tick. Sprite n and glow n belong to the same mote.
struct MoteScratch {
    struct Sprite {
        Vec at;
        float size;
        uint8_t alpha;
    } sprite[kMotes], glow[kMotes];
};

int32_t motes_create(RisingMotePart* m) {
    const int32_t textures[4] = {46, 46, 18, 1};
    uint32_t handles[4];
    const int all = fx_textures_take(handles, textures, 4);
    m->extra_tex = handles[0], m->rise_tex = handles[1], m->rise_glow_tex = handles[2], m->extra_tex2 = handles[3];
    m->tick = 0, m->phase = kMotesRising;
    // The timers start staggered below 0, the last at -5632 - 1459 = -7091. At 384 a step the
    // first fills after 43 steps and the last after 62.
    for (int32_t r = 0; r < kTimerRows; ++r)
        for (int32_t c = 0; c < kTimerColumns; ++c) m->timer_life[r][c] = -512 * r - 384 * c / 5;
    m->timer_step = 384;
    m->rise_spread = 0, m->rise_spread_step = 0x400;
    for (int32_t n = 0; n < kMotes; ++n) {
        m->rise_placed[n] = 0;
        // Spreads the ten columns over one life: column 0 starts at 0, column 1 at -1638, column 9
        // at -14745.
        m->rise_life[n] = -(kFull * (n % kColumns) / kColumns);
    }
    m->rise_life_step = 0x400;
    m->rise_radius = 0.5f, m->rise_travel = 1.0f;
    m->rise_size[0] = 4.0f, m->rise_size[1] = 4.0f;
    m->rise_color = {0x80, 0x50, 0x80, 0x20};
    m->rise_strip = {128, 64, 0, 0, 32, 64};
    m->rise_glow_size[0] = 4.0f, m->rise_glow_size[1] = 4.0f;
    m->rise_glow_color = {0xFF, 0x40, 0x20, 0xFF};
    return all ? kFxGoOn : kFxFinished;
}

// Peak alpha for the first half of the life, then a straight fade. At d = 0x3000 a peak of 32
// gives 4096 * 32 >> 13 = 16.
uint8_t life_alpha(int32_t d, uint8_t peak) { return d < 0x2000 ? peak : static_cast<uint8_t>(((kFull - d) * peak) >> 13); }

void motes_place(RisingMotePart* m, MoteScratch* s) {
    Vec seg;
    vec_sub(&m->seg_to, &m->seg_from, &seg);
    for (int32_t r = 0; r < kRows; ++r) {
        // Rows fan out from seg_from, each 1024 behind the one before. At full spread row 0 sits
        // at seg_to and row 15 a sixteenth of the way along.
        const int32_t spread = m->rise_spread - kRowSpacing * r;
        const float e = static_cast<float>(spread < 0 ? 0 : (spread > kFull ? kFull : spread));
        const Vec row = {m->seg_from.x + seg.x * e / kFullF, m->seg_from.y + seg.y * e / kFullF,
                         m->seg_from.z + seg.z * e / kFullF};
        for (int32_t k = 0; k < kColumns; ++k) {
            const int32_t n = kColumns * r + k;
            const int32_t life = m->rise_life[n];
            int32_t d = 0;
            // A waiting mote follows its row, and with it the body. Once its life is positive the
            // base stays put and the mote rises from where it began.
            if (life <= 0) {
                m->rise_base[n] = row, m->rise_placed[n] = 1;
            } else {
                d = life > kFull ? kFull : life;
                // Needed after a wrap, which can skip the waiting state: column 1 goes from 15770
                // to 16794 and wraps to 410, never reaching 0 or less.
                if (m->rise_placed[n] == 0) m->rise_base[n] = row, m->rise_placed[n] = 1;
            }
            // Directions come from the index alone, so each mote drifts the same way in every
            // life.
            const int64_t theta = 22627 + int64_t{9048} * n, psi = 9046 + int64_t{21336} * n;
            const float df = static_cast<float>(d);
            const float rho = m->rise_travel * df / kFullF + m->rise_radius;
            const Vec& b = m->rise_base[n];
            Vec at = {b.x + fx_sin16(psi) * fx_sin16(theta) * rho, b.y + fx_cos16(theta) * rho,
                      b.z + fx_cos16(psi) * fx_sin16(theta) * rho};
            // d ends at a quarter turn, so the sine climbs from 0 to 1 and the rise slows towards
            // its end.
            at.y += kSpriteRise * fx_sin16(d);
            s->sprite[n] = {at, m->rise_size[0] + m->rise_size[1] * df / kFullF, life_alpha(d, m->rise_color.a)};
            // Added on top of the sprite's rise, so the glow ends up to 12 above the drift path
            // and 8 above its sprite.
            at.y += kGlowRise * fx_sin16(d);
            s->glow[n] = {at, m->rise_glow_size[0] + m->rise_glow_size[1] * df / kFullF,
                          life_alpha(d, m->rise_glow_color.a)};
        }
    }
}

void mote_layer(const EffectWorkHeader* h, const RisingMotePart& m, bool glow, const MoteScratch::Sprite* sprites) {
    // A texture gone since the start leaves the layer queued without one.
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(glow ? m.rise_glow_tex : m.rise_tex), kBlendAdd);
    const FxRgba rgb = glow ? m.rise_glow_color : m.rise_color;
    const StripFrames& st = m.rise_strip;
    for (int32_t n = 0; n < kMotes; ++n) {
        // Reads the same lives that motes_place just used; ageing them before the drawing would
        // mismatch alpha and visibility.
        if (m.rise_life[n] < 1 || m.rise_life[n] > kFull - 1) continue;
        const int32_t r = n / kColumns;
        int64_t turn = -0x2000;
        if (glow) {
            // The glows of one row share a turn, and the turn differs from row to row.
            turn = int64_t{25984} * r + int64_t{27011} * (r % 5) - 0x2000;
        } else {
            // Row r shows the strip's frames in turn, one row a frame ahead of the one before.
            const int32_t w = st.frame_w, width = st.width;
            // With a 128 wide strip and frames of 32, row 3 at tick 2 gives (96 + 64) % 128 = 32,
            // the second frame. A width of 0 skips the modulo, which would divide by zero.
            const int32_t x = width != 0 ? (r * w + (m.tick * w) % width) % width : r * w + m.tick * w;
            const float u0 = fx_div(static_cast<float>(st.u + x), static_cast<float>(width));
            const float u1 = fx_div(static_cast<float>(st.u + x + w), static_cast<float>(width));
            const float v0 = fx_div(static_cast<float>(st.v), static_cast<float>(st.height));
            const float v1 = fx_div(static_cast<float>(st.v + st.frame_h), static_cast<float>(st.height));
            const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
            for (int c = 0; c < 4; ++c) q.corners[c].s = us[c], q.corners[c].t = vs[c];
        }
        const FxRgba colour = {rgb.r, rgb.g, rgb.b, sprites[n].alpha};
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec c;
        float depth = 0.0f;
        point_view_transform(&sprites[n].at, h->view, &c, &depth);
        fx_sprite_corners(&q, c, sprites[n].size, turn);
        fx_host().prim_add(&q, fx_bucket(depth, sprites[n].size));
    }
}

void motes_update(EffectWorkHeader* h, RisingMotePart* m) {
    MoteScratch s;
    motes_place(m, &s);
    mote_layer(h, *m, false, s.sprite);
    mote_layer(h, *m, true, s.glow);
    m->rise_spread = m->rise_spread + m->rise_spread_step > kFull ? kFull : m->rise_spread + m->rise_spread_step;
    int32_t finished = 0;
    // Rows the spread has not reached do not age. After the first tick the spread is 1024, so rows
    // 0 and 1 are moving.
    for (int32_t r = 0; r < kRows && r * kRowSpacing <= m->rise_spread; ++r) {
        for (int32_t k = 0; k < kColumns; ++k) {
            const int32_t n = kColumns * r + k;
            if ((m->rise_life[n] += m->rise_life_step) < kFull) continue;
            if (m->phase <= kEffectPhaseFadeMiddle) {
                // Subtracting keeps the remainder, and with it the stagger between the columns;
                // setting 0 would slowly lose it.
                m->rise_life[n] -= kFull;
                m->rise_placed[n] = 0;
            } else {
                // Pinned at kFull, the mote passes the test again on the next tick, so finished
                // can be counted afresh every time.
                m->rise_life[n] = kFull;
                ++finished;
            }
        }
    }
    // The timers stand still until the schedule leaves the first phase.
    if (m->phase <= kMotesRising) {
        ++m->tick;
        return;
    }
    bool timers_full = true;
    for (auto& row : m->timer_life) {
        for (int32_t& t : row) {
            t += m->timer_step;
            if (m->phase == kTimersWrapping) {
                if (t >= kFull) t -= kFull;
            } else if (t > kFull) {
                t = kFull;
            }
            // While the timers wrap none can rest at kFull, so this can stay true only in the
            // later phases.
            if (t != kFull) timers_full = false;
        }
    }
    ++m->tick;
    // Both the motes and the timers have to be done. Motes stop restarting only in the last fade,
    // and then need at most 16 more ticks.
    if (m->phase >= kTimersFilling && finished == kMotes && timers_full) {
        m->phase = kEffectPhaseEnded;
        h->hit = 0;
    }
}

// The checks run on into one another, so a late frame catches up in one call: at f = 60 the phase
// goes from 0 through 1 and 2 to 3. It never moves back.
void motes_schedule(RisingMotePart* m, int32_t f) {
    if (f < 27) return;
    if (m->phase <= kMotesRising) m->phase = kTimersWrapping;
    if (f < 31) return;
    if (m->phase == kTimersWrapping) m->phase = kTimersFilling;
    if (f < 54) return;
    if (m->phase < 3) m->phase = 3;
    if (f >= 90) fx_phase_floor(&m->phase, kEffectPhaseFadeLast);
}

}  // namespace

extern const uint32_t b027_work_size = 29012;

void b027_prolog() {}

void b027_epilog() {
    // Each tick raises the overlay level, so it has to be put back when the effect is unloaded.
    fx_host().set_overlay_level(0);
    fx_release_lights(1);
}

int32_t b027_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        // The parts are cleared before creation because the create functions do not set every
        // field, such as the motes' segment ends. The header is left alone.
        std::memset(&w->orb, 0, sizeof w->orb);
        std::memset(&w->motes, 0, sizeof w->motes);
        int32_t created = fx_orb_create(&w->orb, kOrb);
        if (created != kFxGoOn) return created;
        created = motes_create(&w->motes);
        if (created != kFxGoOn) return created;
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 2);
        return kFxGoOn;
    }
    // Read once so that the whole tick, both schedules included, works with the same frame number.
    const int32_t f = h->frame;
    fx_frame_tick_camera(h);
    fx_frame_target_point(h);
    fx_frame_aim(h);
    fx_host().set_overlay_level(kOverlayLevel);
    fx_orb_read_sources(&w->orb);
    if (f <= kActorUntil) fx_frame_owner_point(0, &h->actor_point);
    if (w->orb.phase <= kEffectPhaseFadeLast) fx_orb_update(h, &w->orb);
    // Read on every tick with no frame limit, unlike the attacker's point above, so motes that are
    // still waiting keep to the moving body.
    fx_frame_owner_point(0, &w->motes.seg_to);
    fx_frame_owner_point(1, &w->motes.seg_from);
    if (w->motes.phase <= kEffectPhaseFadeLast) motes_update(h, &w->motes);
    motes_schedule(&w->motes, f);
    fx_orb_schedule(h, &w->orb, kSchedule, f);
    // Only the orb's phase is tested here. Motes that have ended are simply no longer updated.
    if (w->orb.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}
