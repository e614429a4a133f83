/*
 * Runs two kinds of shot salvo, direct and fanned, that share one spray of embers and glints. An
 * update first places the elements from their current lives into a scratch buffer, then queues
 * them as rolled squares, and only then advances the lives, so what is drawn is the state before
 * the step. Negative lives are waiting time, and 0x4000 is where a finished element is parked.
 * Once the phase asks for a stop, shots and embers finish first, the glints follow, and then the
 * phase is set to ended.
 */
#include "port/core/src/game/fxkit/fx_salvo.h"

#include <cmath>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"

namespace {

constexpr int32_t kFull = 0x4000;
constexpr int32_t kArrive = 0x3000;  // a shot reaches its destination; the last quarter fades
constexpr int32_t kHalf = 0x2000;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kSelfStopUpdates = 200;
constexpr int64_t kEmberTurn = 0x14E13;

struct Element {
    Vec position;
    float size;
    uint8_t alpha;
};

template <int32_t N>
struct Scratch {
    Element shots[N];
    Element embers[kFxSalvoEmbers];
    Element glints[kFxSalvoEmbers][kFxSalvoGlints];
};

int32_t clamp_life(int32_t life) { return life < 0 ? 0 : (life > kFull ? kFull : life); }

// The angle functions take 0x4000 as a quarter turn, so all three curves run from 0 to 1 over a
// life. Halfway, mode 0 is at about 0.29, mode 1 at about 0.71 and any other mode at 0.5.
float swell_of(int32_t mode, int32_t life) {
    if (mode == 0) return 1.0f - fx_cos16(life);
    if (mode == 1) return fx_sin16(life);
    return static_cast<float>(life) / 16384.0f;
}

float sway_of(int32_t mode, int32_t life) { return mode == 0 ? 1.0f - fx_cos16(life) : fx_sin16(life); }

// The shift has to match the length of the fade: 12 for the last quarter (0x1000), 13 for the last
// half (0x2000). With 0x800 remaining, alpha 200 and shift 12 the result is 100.
uint8_t fade(int32_t remaining, uint8_t alpha, int shift) {
    return static_cast<uint8_t>((int64_t{remaining} * alpha) >> shift);
}

// A shot's head, size and alpha at its life; `fan` picks the fan's size rule.
template <int32_t N>
void build_shot(const FxSalvoShots<N>& s, int32_t k, bool fan, Element* out) {
    const int32_t life = s.life[k];
    const int64_t a = int64_t{0x3358} * k, b = 0x4000 + int64_t{0x865} * k, c = int64_t{0x7500} * k;
    // The sway moves the aim point, not the shot, so the path bends more as the life grows. The
    // index alone fixes its direction in x and y, which keeps a shot's curve steady from update to
    // update.
    const float rho = sway_of(s.mode, life) * s.sway * fx_sin16(a);
    const Vec& from = s.from[k];
    const Vec& to = s.to[k];
    const Vec d = {to.x + fx_sin16(b - 0x4000) * rho - from.x, to.y + fx_sin16(b) * rho - from.y, to.z - from.z};
    const float l = static_cast<float>(life);
    // Dividing by 0x3000 puts the shot on its aim point at that life. It then flies on, up to a
    // third of the distance beyond, while it fades.
    out->position = {from.x + l * d.x / 12288.0f, from.y + l * d.y / 12288.0f, from.z + l * d.z / 12288.0f};
    const float swell = s.swell * swell_of(s.mode, life);
    out->size = fan ? s.width + swell + 0.4f * s.swell + 0.4f * s.swell * fx_sin16(c)
                    : swell + s.width + std::fabs(s.width * 0.5f * fx_sin16(c));
    out->alpha = life < kArrive ? s.rgba.a : fade(kFull - clamp_life(life), s.rgba.a, 12);
}

// Where a fan shot from source i lands: away from the centre point, as far as
// the target is from the source, at the target's height. A source on the
// centre point has no direction: the shot keeps its destination.
void fan_destination(const FxFanSalvoPart* s, const Vec& target, int32_t i, Vec* to) {
    const Vec& src = s->src_pos[i];
    const Vec& centre = s->src_pos[kFxSalvoFanPoints - 1];
    const Vec d1 = {src.x - centre.x, src.y - centre.y, src.z - centre.z};
    const Vec d2 = {target.x - src.x, target.y - src.y, target.z - src.z};
    const float away = vec_mag(&d1);
    // Written as a negated test so that a NaN distance also leaves the destination alone.
    if (!(away > 0.0f)) return;
    // Scales the outward direction to the target's distance: a source 3 from the centre and 12
    // from the target gets a factor of 4. The height is then taken from the target instead.
    const float f = vec_mag(&d2) / away;
    *to = {src.x + d1.x * f, src.y + d2.y, src.z + d1.z * f};
}

// Needs a count of at least 1, or the remainder divides by zero; the fan update enforces that
// before its first call. With two sources, shot 5 leaves from source 1.
int32_t fan_source(const FxFanSalvoPart* s, int32_t k) { return k % s->src_count; }

// An ember's offset from the spray's centre at life x: out to its reach while
// it rises, sinking a little at the end.
struct EmberPath {
    float s, c, reach, height;
    Vec at(int32_t x) const {
        // The height peaks near x 0x3333, where its angle reaches a quarter turn. At 0x4000 the
        // angle is 112.5 degrees, leaving about 0.92 of the full height, while the sideways reach
        // is complete.
        return {s * fx_sin16(x) * reach, fx_sin16((int64_t{x} * 0x5000) >> 14) * height, c * fx_sin16(x) * reach};
    }
};

void build_spray(const EffectWorkHeader* h, FxSalvoSpray* s, Element* embers,
                 Element (*glints)[kFxSalvoGlints]) {
    const Vec& centre = h->target_point0;
    const float half = s->reach * 0.5f;
    for (int32_t l = 0; l < kFxSalvoEmbers; ++l) {
        const EmberPath path = {fx_sin16(kEmberTurn * l), fx_cos16(kEmberTurn * l),
                                std::fabs(fx_sin16(int64_t{0x7865} * l) * half) + half,
                                std::fabs(fx_cos16(int64_t{0x7865} * l) * s->rise)};
        // A waiting ember has a negative life; clamped to 0 it sits on the centre at full size.
        const int32_t e = clamp_life(s->life[l]);
        const Vec p = path.at(e);
        embers[l].position = {centre.x + p.x, centre.y + p.y, centre.z + p.z};
        embers[l].size = s->size - s->shrink * static_cast<float>(e) / 16384.0f;
        embers[l].alpha = s->life[l] < kArrive ? s->rgba.a : fade(kFull - e, s->rgba.a, 12);
        for (int32_t m = 0; m < kFxSalvoGlints; ++m) {
            const int32_t g = s->glint_life[l][m];
            // While a glint waits, its birth follows the ember; it freezes when the glint starts,
            // so the glint drifts from where the ember was then and no longer moves with it.
            if (g < 0) s->glint_birth[l][m] = s->life[l];
            const int32_t birth = s->glint_birth[l][m];
            const int32_t bc = clamp_life(birth), gc = clamp_life(g);
            const float d = s->glint_drift * static_cast<float>(gc) / 16384.0f;
            const int64_t t = kEmberTurn * m;
            const float st = fx_sin16(t), ct = fx_cos16(t);
            const Vec q = path.at(bc);
            Element& out = glints[l][m];
            // The three factors form a vector of length 1, so d is the glint's exact distance from
            // its birth point, whatever its index.
            out.position = {q.x + centre.x + st * st * d, q.y + centre.y + ct * d, q.z + centre.z + st * ct * d};
            out.size = static_cast<float>(gc) * s->glint_drift / 16384.0f + s->glint_size;
            const uint8_t a1 = birth < kHalf ? s->glint_rgba.a : fade(kFull - bc, s->glint_rgba.a, 13);
            // The two fades multiply: a glint born at ember life 0x3000 with alpha 200 starts at
            // 100 and is down to 50 at its own life 0x3000.
            out.alpha = g < kHalf ? a1 : fade(kFull - gc, a1, 13);
        }
    }
}

// A rolled square for every element that `shown` lets through, one prim per layer.
struct Layer {
    const EffectWorkHeader* h;
    GfxQuadTex q;
    FxRgba rgb;

    Layer(const EffectWorkHeader* header, uint32_t handle, FxRgba colour) : h(header), rgb(colour) {
        fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(handle), kBlendAdd);
    }
    void square(const Element& e, int64_t roll) {
        const FxRgba colour = {rgb.r, rgb.g, rgb.b, e.alpha};
        std::memcpy(&q.colour, &colour, sizeof colour);
        Vec c;
        float depth = 0.0f;
        // The centre goes to camera space before the corners are built around it, matching the
        // space the prim was prepared for; the depth picks the bucket.
        point_view_transform(&e.position, h->view, &c, &depth);
        fx_sprite_corners(&q, c, e.size, roll);
        fx_host().prim_add(&q, fx_bucket(depth));
    }
};

// Leaves out both waiting elements and those parked at 0x4000.
bool in_flight(int32_t life) { return life >= 1 && life <= kFull - 1; }

// Depends on the index alone, so neighbouring squares differ in roll but none of them spins during
// its flight.
int64_t head_roll(int32_t k) { return 0xE000 + int64_t{0xCF03} * k - int64_t{0x20F8F} * (k / 5); }

template <int32_t N>
void draw_shots(const EffectWorkHeader* h, uint32_t handle, const FxSalvoShots<N>& s, const Element* shots) {
    Layer layer(h, handle, s.rgba);
    for (int32_t k = 0; k < N; ++k) {
        if (in_flight(s.life[k])) layer.square(shots[k], head_roll(k));
    }
}

void draw_spray(const EffectWorkHeader* h, uint32_t handle, const FxSalvoSpray* s, const Element* embers,
                const Element (*glints)[kFxSalvoGlints]) {
    Layer ember_layer(h, handle, s->rgba);
    for (int32_t l = 0; l < kFxSalvoEmbers; ++l) {
        // Finished embers pass this test too, but their alpha has reached 0 by then.
        if (s->life[l] > 0) ember_layer.square(embers[l], head_roll(l));
    }
    Layer glint_layer(h, handle, s->glint_rgba);
    for (int32_t l = 0; l < kFxSalvoEmbers; ++l) {
        const int64_t roll = int64_t{0x6983} * (l % 5) + int64_t{0x6580} * l - 0x2000;
        for (int32_t m = 0; m < kFxSalvoGlints; ++m) {
            if (in_flight(s->glint_life[l][m])) glint_layer.square(glints[l][m], roll);
        }
    }
}

// Embers and glints move on; the glints finish only once `others_done`. 1 when
// every glint has finished; `embers_done` counts the finished embers.
bool advance_spray(FxSalvoSpray* s, bool stopping, bool shots_done, int32_t* embers_done) {
    *embers_done = 0;
    // The count starts afresh on every call. A parked ember is pushed past the end again by its
    // speed and so is counted again; one still waiting when the stop comes flies its whole course
    // first.
    for (int32_t& life : s->life) {
        life += s->speed;
        if (life > kFull) {
            if (stopping) {
                life = kFull;
                ++*embers_done;
            } else {
                life -= kFull;
            }
        }
    }
    // Until the shots and embers are through, glints keep restarting even during a stop.
    const bool finishing = shots_done && *embers_done == kFxSalvoEmbers;
    int32_t glints_done = 0;
    for (int32_t l = 0; l < kFxSalvoEmbers; ++l) {
        for (int32_t m = 0; m < kFxSalvoGlints; ++m) {
            int32_t& g = s->glint_life[l][m];
            g += s->glint_speed;
            if (g <= kFull) continue;
            // A restarted glint keeps the excess and so skips the waiting state, which means its
            // birth has to be taken here.
            s->glint_birth[l][m] = s->life[l];
            if (finishing) {
                g = kFull;
                ++glints_done;
            } else {
                g -= kFull;
            }
        }
    }
    return glints_done == kFxSalvoEmbers * kFxSalvoGlints;
}

}  // namespace

void fx_salvo_spray_stagger(FxSalvoSpray* p) {
    constexpr int32_t kGlintStagger = 1024;
    for (int32_t l = 0; l < kFxSalvoEmbers; ++l) {
        // Ember 1 starts at -682 and ember 23 at -15701; glint 2 of ember 1 starts at -2048 - 682
        // = -2730.
        const int32_t stagger = -(kFull * l / kFxSalvoEmbers);
        p->life[l] = stagger;
        for (int32_t m = 0; m < kFxSalvoGlints; ++m) {
            p->glint_birth[l][m] = 0;
            p->glint_life[l][m] = -kGlintStagger * m + stagger;
        }
    }
}

void fx_salvo_create(FxSalvoPart* s, const FxSalvoLook& look) {
    uint32_t handles[3];
    fx_textures_take(handles, look.textures, 3);
    s->tex_shot = handles[0], s->tex_spray = handles[1], s->tex_spare = handles[2];
    s->count = 0, s->phase = 0, s->spray_on = 0;
    FxSalvoShots<kFxSalvoDirectShots>& shots = s->shots;
    shots.mode = look.mode;
    shots.count = kFxSalvoDirectShots;
    // 64 shots at 256 apart fill one life of 0x4000, giving an even stream once they repeat.
    for (int32_t k = 0; k < kFxSalvoDirectShots; ++k) shots.life[k] = -256 * k;
    shots.speed = look.speed;
    shots.sway = look.sway, shots.swell = look.swell, shots.width = look.width;
    shots.rgba = look.rgba;
    FxSalvoSpray& p = s->spray;
    fx_salvo_spray_stagger(&p);
    p.speed = look.spray_speed;
    p.reach = look.reach, p.rise = look.rise, p.size = look.size, p.shrink = look.shrink;
    p.rgba = look.spray_rgba;
    p.glint_speed = look.glint_speed;
    p.glint_drift = look.glint_drift, p.glint_size = look.glint_size;
    p.glint_rgba = look.glint_rgba;
}

void fx_salvo_update(EffectWorkHeader* h, FxSalvoPart* s) {
    constexpr int32_t n = kFxSalvoDirectShots;
    FxSalvoShots<n>& shots = s->shots;
    if (s->count == 0) {
        for (int32_t k = 0; k < n; ++k) shots.from[k] = h->actor_point, shots.to[k] = h->target_point;
    }
    Scratch<n> scratch;
    for (int32_t k = 0; k < n; ++k) {
        // Waiting shots follow both points.
        if (shots.life[k] < 1) shots.from[k] = h->actor_point, shots.to[k] = h->target_point;
        build_shot(shots, k, false, &scratch.shots[k]);
    }
    build_spray(h, &s->spray, scratch.embers, scratch.glints);
    draw_shots(h, s->tex_shot, shots, scratch.shots);
    draw_spray(h, s->tex_spray, &s->spray, scratch.embers, scratch.glints);

    const bool stopping = s->phase >= kEffectPhaseFadeLast;
    int32_t shots_done = 0;
    for (int32_t k = 0; k < n; ++k) {
        int32_t& life = shots.life[k];
        // A shot that has not left yet is dropped: it goes straight to the parked life, undrawn,
        // and counts as done in this same update.
        if (stopping && life < 0) {
            life = kFull;
        } else {
            life += shots.speed;
            if (life < kFull) continue;
            // Subtracting instead of zeroing keeps the excess, and with it the spacing between
            // shots.
            life = stopping ? kFull : life - kFull;
        }
        if (stopping) ++shots_done;
        shots.from[k] = h->actor_point, shots.to[k] = h->target_point;
    }
    bool all_done = false;
    // Shot 0 parked at 0x4000 passes this test as well, so an early stop still brings the spray
    // on, which the end depends on.
    if (s->spray_on == 0 && shots.life[0] > kArrive) s->spray_on = 1;
    if (s->spray_on > 0) {
        int32_t embers_done = 0;
        const bool glints_done = advance_spray(&s->spray, stopping, shots_done == n, &embers_done);
        ++s->count;
        if (shots_done < n) h->hit = 1;
        all_done = glints_done && embers_done == kFxSalvoEmbers && shots_done == n;
    } else {
        ++s->count;
    }
    // The stop flag was read earlier, so reaching the limit takes effect from the next update.
    if (s->count >= kSelfStopUpdates) fx_phase_floor(&s->phase, kEffectPhaseFadeLast);
    // Comes after the floor so that the ended phase is the last one written.
    if (all_done) {
        s->phase = kEffectPhaseEnded;
        h->hit = 0;
    }
}

void fx_fan_salvo_update(EffectWorkHeader* h, FxFanSalvoPart* s) {
    constexpr int32_t n = kFxSalvoFanShots;
    FxSalvoShots<n>& shots = s->shots;
    // The centre point is no source; leftover counts fall back to one source.
    if (s->src_count < 1 || s->src_count >= kFxSalvoFanPoints) s->src_count = 1;
    const Vec& target = h->target_point0;
    Scratch<n> scratch;
    for (int32_t k = 0; k < n; ++k) {
        // Waiting shots are aimed anew on each update because the sources and the target can move;
        // in flight both ends stay fixed.
        if (shots.life[k] < 1) {
            const int32_t i = fan_source(s, k);
            shots.from[k] = s->src_pos[i];
            fan_destination(s, target, i, &shots.to[k]);
        }
        build_shot(shots, k, true, &scratch.shots[k]);
    }
    build_spray(h, &s->spray, scratch.embers, scratch.glints);
    draw_shots(h, s->tex_shot, shots, scratch.shots);
    draw_spray(h, s->tex_spray, &s->spray, scratch.embers, scratch.glints);

    const bool stopping = s->phase >= kEffectPhaseFadeLast;
    int32_t shots_done = 0;
    for (int32_t k = 0; k < n; ++k) {
        int32_t& life = shots.life[k];
        if (stopping && life < 0) {
            life = kFull;  // counted from the next update on
            continue;
        }
        life += shots.speed;
        // A life of exactly 0x4000 stays for one more update here, whereas the direct salvo
        // restarts it at once.
        if (life <= kFull) continue;
        if (stopping) {
            life = kFull;
            ++shots_done;
        } else {
            life -= kFull;
        }
        const int32_t i = fan_source(s, k);
        shots.from[k] = s->src_pos[i];
        fan_destination(s, target, i, &shots.to[k]);
    }
    // Without the spray the update leaves before the end check, so the ended phase is set here
    // only after the module has switched the spray on.
    if (s->spray_on <= 0) {
        ++s->count;
        if (s->count >= kSelfStopUpdates) fx_phase_floor(&s->phase, kEffectPhaseFadeLast);
        return;
    }
    int32_t embers_done = 0;
    const bool glints_done = advance_spray(&s->spray, stopping, shots_done == n, &embers_done);
    ++s->count;
    h->hit = 1;
    if (s->count >= kSelfStopUpdates) fx_phase_floor(&s->phase, kEffectPhaseFadeLast);
    if (glints_done && embers_done == kFxSalvoEmbers && shots_done == n) {
        s->phase = kEffectPhaseEnded;
        h->hit = 0;
    }
}
