// b031: energy gathers into the attacker, then a volley of animated purple
// bolts streams from its other joint to the target, where orange splash
// points burst in a dome, each with puffs of smoke and rising flames.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_gather.h"

namespace {

// Plays a gathering sphere and then a looping volley whose bolts, splash points and puffs are all
// driven by integer lives that run up to 0x4000. On each tick b031_main fetches the joint points
// and updates both parts; volley_update places the items in a Scratch, draws them, and only then
// moves the lives on. The impact waits for the first bolt, and the volley ends when bolts, splash
// points and puffs have all stopped. Both parts share the header's actor_point, so the order of
// their updates matters.
constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kBolts = 128;
constexpr int32_t kSplash = 20;
constexpr int32_t kPuffsPer = 8;
constexpr int32_t kPuffs = kSplash * kPuffsPer;
constexpr int32_t kBlendAdd = 1;
// A flight ends with a life of 16384 to 17026, which drops to -1024 to -382; with a step of 643 it
// is above zero again after two updates or one. The 128 starts, 136 apart, also span 17408, so
// they spread evenly over one round.
constexpr int32_t kBoltRest = 0x4400;   // a bolt waits an update or two between flights
// At full life the factor is 16384 / 14336, about 1.14, so a bolt flies on past bolt_end by a
// seventh of its run while it fades.
constexpr float kBoltReach = 14336.0f;  // a bolt passes its end at 7/8 of its life
constexpr float kFlameRise = 15.0f;
constexpr int32_t kOwnerJoints[] = {51, 123};
constexpr int32_t kSphereFrom = 10, kVolleyFrom = 60, kStopFrom = 110, kFadeFrom = 130;
constexpr FxEnding kEnding = {.cap = 300, .rule = FxCap::at_least, .hit_answer = kFxHit};

// How far the impact has got.
enum Stage : int32_t { kBoltsOnly = 0, kImpact = 1, kBoltsDone = 2, kSplashDone = 3 };

struct Strip {
    int16_t width, height, u, v, cell_w, cell_h;
};

// In each life array a value of zero or less means waiting, 1 to 0x3FFF is in play, and 0x4000 is
// where a stopped item is held. A latched flag of 0 makes place take new end points or a new
// anchor for that item.
struct VolleyPart {
    uint32_t bolt_tex, puff_tex, fire_tex, extra_tex;
    int32_t tick;
    int32_t phase;
    int32_t stage;
    Vec origin, goal;
    int32_t bolt_blend;
    Vec bolt_start[kBolts], bolt_end[kBolts];
    int32_t bolt_life[kBolts];
    uint16_t bolt_latched[kBolts];
    int32_t bolt_step;
    float bolt_start_radius, bolt_end_radius, bolt_end_jitter;
    float bolt_size_base, bolt_size_growth, bolt_size_jitter;
    Strip bolt_atlas;
    FxRgba bolt_color;
    int32_t puff_blend;
    int32_t splash_life[kSplash];
    int32_t splash_step;
    float splash_spread[2];
    float splash_size_base, splash_size_growth;
    FxRgba splash_color;
    // Anchors and latches are flat, with puff k of point j at 8 * j + k, while puff_life keeps
    // both indices.
    Vec puff_anchor[kPuffs];
    uint16_t puff_latched[kPuffs];
    int32_t puff_life[kSplash][kPuffsPer];
    int32_t puff_step;
    float puff_radius_base, puff_radius_growth;
    float smoke_size_base, smoke_size_growth;
    FxRgba smoke_color;
    Strip puff_atlas;
    float flame_size_base, flame_size_growth;
    FxRgba flame_color;
};

struct Work {
    EffectWorkHeader header;
    VolleyPart volley;
    FxGatherPart sphere;
};
static_assert(sizeof(Work) <= 0x8000);

const FxGatherLook kSphere = {
    .first = {.speed = 256, .accel = 10, .spin = 512, .radius = 24.0f, .size_wobble = 0.8f, .size_base = 1.0f,
              .colour = {0x80, 0x50, 0x70, 0xFF}},
    .second = {.speed = 256, .accel = 30, .spin = 0, .radius = 12.0f, .size_wobble = 3.0f, .size_base = 8.0f,
               .colour = {0x60, 0x70, 0x80, 0x10}},
    .atlas_w = 128.0f, .atlas_h = 64.0f, .cell_u = 32, .cell_v = 32, .cell_w = 32, .cell_h = 32,
};

struct Item {
    Vec at;
    float size;
    uint8_t alpha;
};

// Lives for one volley_update only. It is not initialised, which works because place fills every
// item, even those that draw will skip.
struct Scratch {
    Item bolt[kBolts], splash[kSplash], smoke[kPuffs], flame[kPuffs];
};

// Expects a part that b031_main has just cleared. The fields are filled even when a texture could
// not be taken; only the answer, kFxFinished, tells the caller.
int32_t volley_create(VolleyPart* v) {
    const int32_t textures[4] = {46, 46, 18, 1};
    uint32_t handles[4];
    const int all = fx_textures_take(handles, textures, 4);
    v->bolt_tex = handles[0], v->puff_tex = handles[1], v->fire_tex = handles[2], v->extra_tex = handles[3];
    v->tick = 0, v->phase = 0, v->stage = kBoltsOnly;
    v->bolt_blend = kBlendAdd;
    for (int32_t i = 0; i < kBolts; ++i) v->bolt_life[i] = -136 * i, v->bolt_latched[i] = 0;
    v->bolt_step = 643;
    v->bolt_start_radius = 0.5f, v->bolt_end_radius = 4.0f, v->bolt_end_jitter = 2.0f;
    v->bolt_size_base = 2.0f, v->bolt_size_growth = 16.0f, v->bolt_size_jitter = 4.0f;
    v->bolt_atlas = {128, 64, 0, 0, 32, 64};
    v->bolt_color = {0x80, 0x40, 0x80, 0x50};
    v->puff_blend = kBlendAdd;
    for (int32_t j = 0; j < kSplash; ++j) {
        // The starts divide one life evenly: point 1 begins at -819 and point 19 at -15564. The
        // puffs of a point begin 2048 apart, which is four updates of 512.
        v->splash_life[j] = -(j * kFull / kSplash);
        for (int32_t k = 0; k < kPuffsPer; ++k) v->puff_life[j][k] = -2048 * k;
    }
    v->splash_step = 512;
    v->splash_spread[0] = v->splash_spread[1] = 32.0f;
    v->splash_size_base = 2.0f, v->splash_size_growth = 8.0f;
    v->splash_color = {0xFF, 0x40, 0x20, 0xFF};
    for (uint16_t& latched : v->puff_latched) latched = 0;
    v->puff_step = 512;
    v->puff_radius_base = 2.0f, v->puff_radius_growth = 6.0f;
    v->smoke_size_base = 4.0f, v->smoke_size_growth = 10.0f;
    v->smoke_color = {0x80, 0x50, 0x80, 0x60};
    v->puff_atlas = {128, 64, 0, 0, 32, 64};
    v->flame_size_base = 0.0f, v->flame_size_growth = 20.0f;
    v->flame_color = {0xFF, 0x40, 0x20, 0xFF};
    return all ? kFxGoOn : kFxFinished;
}

int32_t capped(int32_t life) { return life > kFull ? kFull : life; }
int32_t clamped(int32_t life) { return life < 0 ? 0 : capped(life); }
// Meant for the tail of a life only, where it falls from peak to 0: with shift 12 it starts at e =
// 0x3000, and a peak of 80 gives 40 at 0x3800. For a smaller e the product outgrows a byte and the
// cast would wrap it, so callers use the plain peak there.
uint8_t fade(int32_t e, uint8_t peak, int shift) { return static_cast<uint8_t>(((kFull - e) * peak) >> shift); }
float fabs_(float v) { return v < 0.0f ? -v : v; }

// Point i's fixed direction: on a sphere by its two angle sequences.
Vec direction(int32_t i) {
    // The direction depends on the index alone, so an item keeps it through all its rounds. Taking
    // 0x4000, a quarter turn, from phi makes lean the negative cosine of phi, which gives the
    // vector unit length.
    const int64_t theta = 0x2356 + int64_t{0x5358} * i, phi = 0x9863 + int64_t{0x2358} * i;
    const float lean = fx_sin16(phi - 0x4000);
    return {fx_sin16(theta) * lean, fx_sin16(phi), fx_cos16(theta) * lean};
}

Vec plus(const Vec& a, const Vec& d, float k) { return {a.x + k * d.x, a.y + k * d.y, a.z + k * d.z}; }

// Works out position, size and alpha for every item from its life, without moving the lives.
// Splash points go before their puffs, since a puff anchors itself to the place its point has in
// this update.
void place(VolleyPart* v, Scratch* s) {
    for (int32_t i = 0; i < kBolts; ++i) {
        const Vec d = direction(i);
        const float jitter = fx_sin16(0x5423 + int64_t{0x5853} * i);
        int32_t e = 0;
        // A waiting bolt takes its ends anew on each update and so follows the attacker and the
        // target. Once its life is above zero the ends stay fixed, and the flight keeps its line
        // even if either of them moves.
        if (v->bolt_life[i] <= 0 || v->bolt_latched[i] == 0) {
            v->bolt_start[i] = plus(v->origin, d, v->bolt_start_radius);
            v->bolt_end[i] =
                plus(v->goal, d, v->bolt_end_jitter * fabs_(jitter) + v->bolt_end_radius + v->bolt_start_radius);
            v->bolt_latched[i] = 1;
        } else {
            e = capped(v->bolt_life[i]);
        }
        Vec run;
        vec_sub(&v->bolt_end[i], &v->bolt_start[i], &run);
        const float ef = static_cast<float>(e);
        s->bolt[i].at = {v->bolt_start[i].x + run.x * ef / kBoltReach, v->bolt_start[i].y + run.y * ef / kBoltReach,
                         v->bolt_start[i].z + run.z * ef / kBoltReach};
        s->bolt[i].size = v->bolt_size_base + (v->bolt_size_growth + fabs_(jitter * v->bolt_size_jitter)) * ef / kFullF;
        s->bolt[i].alpha = e < 0x3000 ? v->bolt_color.a : fade(e, v->bolt_color.a, 12);
    }
    for (int32_t j = 0; j < kSplash; ++j) {
        const int32_t e = clamped(v->splash_life[j]);
        const float f = static_cast<float>(e) / kFullF;
        const int64_t theta = 0x2356 + int64_t{0x5358} * j, phi = 0x9863 + int64_t{0x2358} * j;
        const float h = fx_sin16(phi - 0x4000) * v->splash_spread[0] * f;
        // The absolute value folds the lower half of the sphere upwards, so no point sinks below
        // the goal's height and the burst forms a dome.
        s->splash[j].at = {v->goal.x + fx_sin16(theta) * h, v->goal.y + fabs_(fx_sin16(phi) * v->splash_spread[1] * f),
                           v->goal.z + fx_cos16(theta) * h};
        s->splash[j].size = v->splash_size_base + v->splash_size_growth * f;
        s->splash[j].alpha = v->splash_life[j] < 0x2000 ? v->splash_color.a : fade(e, v->splash_color.a, 13);
        for (int32_t k = 0; k < kPuffsPer; ++k) {
            const int32_t n = kPuffsPer * j + k;
            const int32_t life = v->puff_life[j][k];
            int32_t pe = 0;
            // The anchor is held while the puff lives, so smoke and flame stay where they were
            // thrown out although the splash point moves on.
            if (life <= 0 || v->puff_latched[n] == 0) {
                v->puff_anchor[n] = s->splash[j].at;
                v->puff_latched[n] = 1;
            }
            if (life > 0) pe = capped(life);
            const float pf = static_cast<float>(pe) / kFullF;
            const int64_t a = 0x1B43 + int64_t{0x2358} * n, b = 0xA636 + int64_t{0x5358} * n;
            const float r = v->puff_radius_base + v->puff_radius_growth * pf;
            const Vec& c = v->puff_anchor[n];
            const Vec at = {c.x + fx_sin16(a) * fx_sin16(b) * r, c.y + fx_cos16(a) * r, c.z + fx_sin16(a) * fx_cos16(b) * r};
            s->smoke[n] = {at, v->smoke_size_base + v->smoke_size_growth * pf,
                           pe < 0x2000 ? v->smoke_color.a : fade(pe, v->smoke_color.a, 13)};
            // The flame shares the smoke's place but climbs as well, by the sine of its life, up
            // to 15 at the end.
            s->flame[n] = {{at.x, at.y + kFlameRise * fx_sin16(pe), at.z}, v->flame_size_base + v->flame_size_growth * pf,
                           pe < 0x2000 ? v->flame_color.a : fade(pe, v->flame_color.a, 13)};
        }
    }
}

int16_t wrap16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// The strip cell that an item `index` shows at this tick, as texture coordinates.
void strip_cell(GfxQuadTex* q, const Strip& st, int32_t tick, int32_t index) {
    const int32_t w = st.width;
    // A width of zero skips the remainder, which would otherwise divide by zero.
    const int16_t c = w != 0 ? wrap16((tick * st.cell_w) % w) : wrap16(tick * st.cell_w);
    // Items next to each other show neighbouring cells, and all move on one cell per tick. With
    // cells of 32 in a width of 128, tick 3 and index 2 give 96 + 64 = 160, wrapped to 32, so u
    // runs from 0.25 to 0.5.
    const int16_t step = w != 0 ? wrap16((c + index * st.cell_w) % w) : wrap16(c + index * st.cell_w);
    const int16_t u = wrap16(st.u + step);
    const float u0 = fx_div(static_cast<float>(u), static_cast<float>(w));
    const float u1 = fx_div(static_cast<float>(wrap16(u + st.cell_w)), static_cast<float>(w));
    const float v0 = fx_div(static_cast<float>(st.v), static_cast<float>(st.height));
    const float v1 = fx_div(static_cast<float>(wrap16(st.v + st.cell_h)), static_cast<float>(st.height));
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    for (int n = 0; n < 4; ++n) q->corners[n].s = us[n], q->corners[n].t = vs[n];
}

// A texture gone since the start leaves the layer's squares queued without one.
struct Layer {
    const EffectWorkHeader* h;
    GfxQuadTex q;
    FxRgba rgb;

    // The quad is prepared once per layer and then reused, so square changes only what differs
    // between items, and strip_cell must be called before the squares it is meant for.
    Layer(const EffectWorkHeader* header, uint32_t handle, int32_t blend, FxRgba colour) : h(header), rgb(colour) {
        fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(handle), blend);
    }
    void square(const Item& item, int64_t turn) {
        const FxRgba colour = {rgb.r, rgb.g, rgb.b, item.alpha};
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec c;
        float depth = 0.0f;
        // The view transform also yields the depth, which picks the bucket the square is queued
        // in.
        point_view_transform(&item.at, h->view, &c, &depth);
        fx_sprite_corners(&q, c, item.size, turn);
        fx_host().prim_add(&q, fx_bucket(depth));
    }
};

// Both ends are left out, so waiting items and those held at full life are not drawn.
bool shown(int32_t life) { return life >= 1 && life <= kFull - 1; }

void draw(const EffectWorkHeader* h, const VolleyPart& v, const Scratch& s) {
    constexpr int64_t kUpright = -0x2000;
    Layer bolts(h, v.bolt_tex, v.bolt_blend, v.bolt_color);
    for (int32_t i = 0; i < kBolts; ++i) {
        if (!shown(v.bolt_life[i])) continue;
        strip_cell(&bolts.q, v.bolt_atlas, v.tick, i);
        bolts.square(s.bolt[i], kUpright);
    }
    Layer splash(h, v.fire_tex, kBlendAdd, v.splash_color);
    for (int32_t j = 0; j < kSplash; ++j) {
        if (shown(v.splash_life[j])) splash.square(s.splash[j], kUpright + int64_t{0xCF03} * j - int64_t{0x0F8F} * (j / 5));
    }
    Layer smoke(h, v.puff_tex, v.puff_blend, v.smoke_color);
    for (int32_t j = 0; j < kSplash; ++j) {
        // The cell is chosen by splash point, so its eight puffs show the same picture.
        strip_cell(&smoke.q, v.puff_atlas, v.tick, j);
        for (int32_t k = 0; k < kPuffsPer; ++k)
            if (shown(v.puff_life[j][k])) smoke.square(s.smoke[kPuffsPer * j + k], kUpright);
    }
    Layer flames(h, v.fire_tex, kBlendAdd, v.flame_color);
    for (int32_t j = 0; j < kSplash; ++j) {
        const int64_t turn = int64_t{0x6580} * j + int64_t{0x6983} * (j % 5) + kUpright;
        for (int32_t k = 0; k < kPuffsPer; ++k)
            if (shown(v.puff_life[j][k])) flames.square(s.flame[kPuffsPer * j + k], turn);
    }
}

// The puffs move on; repeating ones start a new run at their splash point's
// place, the others stop at the full life. The count of stopped puffs.
int32_t advance_puffs(VolleyPart* v, bool repeat) {
    int32_t held = 0;
    for (int32_t j = 0; j < kSplash; ++j)
        for (int32_t k = 0; k < kPuffsPer; ++k) {
            int32_t& life = v->puff_life[j][k];
            // A puff held at full life passes this test again on each later update, so the count
            // covers all stopped puffs and not just the new ones. With repeat set it is zero.
            if ((life += v->puff_step) < kFull) continue;
            if (repeat) {
                life -= kFull;
                // The life left after the wrap may already be above zero, so the latch must be
                // cleared to make place take a new anchor.
                v->puff_latched[kPuffsPer * j + k] = 0;
            } else {
                life = kFull;
                ++held;
            }
        }
    return held;
}

void volley_update(EffectWorkHeader* h, VolleyPart* v) {
    // Drawing comes before the lives move, so a change made below is first seen in the next
    // update.
    v->origin = h->actor_point;
    v->goal = h->target_point0;
    Scratch s;
    place(v, &s);
    draw(h, *v, s);

    const bool stopping = v->phase >= kEffectPhaseFadeMiddle;
    int32_t bolts_done = 0;
    for (int32_t& life : v->bolt_life) {
        const int32_t i = static_cast<int32_t>(&life - v->bolt_life);
        if (!stopping) {
            if ((life += v->bolt_step) >= kFull) {
                life -= kBoltRest;
                v->bolt_latched[i] = 0;
            }
        } else if (life < 0) {
            // A bolt still waiting when the stop comes is put straight to full life, where it is
            // hidden, so it does not set out on another flight.
            life = kFull;
            ++bolts_done;
        } else if ((life += v->bolt_step) >= kFull) {
            life = kFull;
            ++bolts_done;
        }
    }
    const bool running = !stopping || bolts_done < kBolts;
    // Bolt 0 starts at zero and stands at 12217 after 19 updates and 12860 after 20, so the impact
    // opens in the twentieth. Until then the early return below holds splash points and puffs at
    // their starting lives.
    if (v->bolt_life[0] >= 0x3001 && v->stage == kBoltsOnly) v->stage = kImpact;
    if (running && v->stage == kBoltsOnly) {
        ++v->tick;
        return;
    }
    int32_t finished = 0;
    if (!running) {
        v->stage = kBoltsDone;
        finished = 1;
    }
    int32_t splash_done = 0;
    for (int32_t& life : v->splash_life) {
        if ((life += v->splash_step) < kFull) continue;
        // Before the last fade phase a point wraps by one whole life and keeps the remainder:
        // point 1 reaches 16589 after 34 steps and goes on from 205. In the last phase it runs out
        // its life and is held.
        if (v->phase >= kEffectPhaseFadeLast) {
            life = kFull;
            ++splash_done;
        } else {
            life -= kFull;
        }
    }
    if (splash_done < kSplash) {
        // The hit flag is raised again on each update while a splash point is still going, and is
        // cleared only at the very end.
        if (v->stage <= kBoltsDone) h->hit = 1;
        advance_puffs(v, true);
    } else {
        ++finished;
        v->stage = kSplashDone;
        // Puffs go on repeating as long as bolts are in flight, even with the splash points done.
        // So the sum reaches three only when bolts, splash points and all 160 puffs have stopped.
        if (advance_puffs(v, running) == kPuffs) ++finished;
    }
    ++v->tick;
    if (finished == 3) {
        v->phase = kEffectPhaseEnded;
        h->hit = 0;
    }
}

}  // namespace

extern const uint32_t b031_work_size = 7772;

void b031_prolog() {}

void b031_epilog() { fx_release_lights(1); }

// A command of zero or more sets the effect up; a negative one runs a tick. If the volley cannot
// get its textures, set-up returns before the sphere is started.
int32_t b031_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    if (command >= 0) {
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 2);
        std::memset(&w->volley, 0, sizeof w->volley);
        std::memset(&w->sphere, 0, sizeof w->sphere);
        const int32_t created = volley_create(&w->volley);
        if (created != kFxGoOn) return created;
        return fx_gather_start(&w->sphere, kSphere) ? kFxGoOn : kFxFinished;
    }
    // Read before the tick begins, so all the time tests below use the same value.
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    if (f >= kSphereFrom && w->sphere.phase <= kEffectPhaseFadeLast) {
        fx_frame_owner_point(0, &h->actor_point);
        fx_gather_tick(h, &w->sphere);
    }
    if (f >= kVolleyFrom && w->volley.phase <= kEffectPhaseFadeLast) {
        // This overwrites the point that the sphere has just used, so the sphere's tick must come
        // first. volley_update then copies the point into origin.
        fx_frame_owner_point(1, &h->actor_point);
        volley_update(h, &w->volley);
    }
    if (f >= kStopFrom) {
        fx_phase_floor(&w->sphere.phase, kEffectPhaseFadeLast);
        // The volley winds down in two steps: from 110 no bolt starts a new flight, and from 130
        // the splash points stop repeating too. The request follows the updates, so the volley
        // acts on it in the next tick.
        fx_phase_floor(&w->volley.phase, f >= kFadeFrom ? kEffectPhaseFadeLast : kEffectPhaseFadeMiddle);
    }
    // Only the volley decides the end; the sphere's phase is not asked.
    if (w->volley.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}
