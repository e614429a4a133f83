// z111: sprites bloom out of the actor's two hand points while a flow of
// particles pours from the actor to the first target; where it lands a spray
// and a splash spring up under the hit, and with several targets the landing
// point and the flow's aim run on from target to target. The effect ends once
// the flow and its last sprites have run out. A texture that no longer resolves
// leaves its quads without one; they are queued all the same.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_actor_rows.h"
#include "port/core/src/game/fxkit/fx_bloom.h"
#include "port/core/src/game/fxkit/fx_checked.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_quads.h"

namespace {

constexpr int32_t kJoints[] = {61, 70};
constexpr FxEnding kEnding = {249, FxCap::above, kFxHit};
// Frame numbers tested in tick. Apart from kFlowFirst, which gates flow_update itself, they are
// checked after the update, so what they switch on shows from the next one.
constexpr int32_t kFlowFirst = 35, kAimTravel = 45, kSplashing = 70, kLandTravel = 80, kFade = 90;

constexpr int32_t kTextureCount = 3;
constexpr int32_t kTextures[kTextureCount] = {20, 44, 20};
constexpr int32_t kTexFlow = 0, kTexSpray = 1, kTexSplash = 2;

constexpr FxBloomLook kBloom = {
    .spark = {768, 0, 16, 12.0f, 3.0f, 6.0f, {128, 128, 128, 128}},
    .glow = {768, 0, 0, 12.0f, 3.0f, 3.0f, {64, 96, 128, 128}},
    .flicker = false,
    .cell_w = 128.0f,
    .cell_h = 32.0f,
    .cell_left = 64,
    .cell_top = 0,
    .cell_width = 32,
    .cell_height = 32,
    .spark_texture = 44,
    .glow_texture = 20,
};

// A counter's whole life and also a quarter turn for fx_sin16, so the sine of a counter climbs
// from 0 at birth to 1 at the end.
constexpr int32_t kLife = 0x4000;
constexpr int32_t kFlows = 256, kSprays = 128, kSplashes = 256;
// Added once per update: a flow particle lives about 41 updates (16384 / 407), a spray sprite 21,
// a splash sprite 26, and a traveller crosses one segment in 16.
constexpr int32_t kFlowStep = 407, kSprayStep = 787, kSplashStep = 643, kTravelStep = 1024;
constexpr int32_t kSelfFadeAge = 200;
constexpr float kSwirl = 12.0f, kFlowSizeAdd = 2.0f, kFlowSize = 2.0f, kFlowSpread = 3.0f;
constexpr FxRgba kFlow = {64, 112, 128, 128};
constexpr float kSprayRadius = 32.0f, kSpraySizeAdd = 4.0f, kSpraySize = 8.0f, kSpraySpread = 2.0f;
constexpr FxRgba kSpray = {128, 128, 128, 128};
constexpr int32_t kSpraySpin = 512;
constexpr float kSplashRadius = 32.0f, kSplashSizeAdd = 2.0f, kSplashSize = 2.0f, kSplashSpread = 2.0f;
constexpr FxRgba kSplash = {64, 112, 128, 128};
constexpr float kSprayU0 = 64.0f / 128.0f, kSprayU1 = 96.0f / 128.0f;
constexpr int32_t kBlendAdd = 1;

// A point that rests on the first target and, once released, runs along the targets.
struct Traveller {
    Vec at;
    int32_t fraction;
    int32_t flag;
    // Index of the target the segment starts from. It stops at target_count - 2, so that segment +
    // 1 is still a target.
    int32_t segment;
};

// In the three counter arrays a negative value is a wait before the first birth, 1 to kLife - 1 is
// a visible sprite, and kLife marks one parked during the ending.
struct FlowPart {
    uint32_t tex[kTextureCount];
    Vec target[kEffectWorkRows];
    // A flow particle takes its destination from aim, a burst sprite its home from land. They are
    // released at different frames, so the landing trails the aim.
    Traveller aim, land;
    int32_t age;
    // 0 runs the flow alone, 1 adds the bursts, and kEffectPhaseFadeLast stops rebirths in the
    // flow.
    int32_t phase;
    Vec from[kFlows], to[kFlows];
    int32_t flow[kFlows];
    Vec spray_home[kSprays];
    int32_t spray[kSprays];
    uint16_t spray_restarts[kSprays];
    Vec splash_home[kSplashes];
    int32_t splash[kSplashes];
    uint16_t splash_restarts[kSplashes];
};

struct Layout {
    EffectWorkHeader header;
    FlowPart flow;
    FxBloomPart bloom;
};
static_assert(sizeof(Layout) <= 24648);

struct Sprite {
    Vec at;
    float size;
    uint8_t alpha;
};

// Turns an index into a fixed unit vector, a being the angle from the y axis and b the angle
// around it. The same k gives the same vector in each update, so a burst sprite keeps its heading
// without storing it.
Vec direction(int64_t k) {
    const int64_t a = 22627 + 9048 * k, b = 9046 + 21336 * k;
    return {fx_sin16(b) * fx_sin16(a), fx_cos16(a), fx_cos16(b) * fx_sin16(a)};
}
float size_wave(int64_t k) { return fx_sin16(21539 + 22611 * k); }

int start_flow(FlowPart* p) {
    std::memset(p, 0, sizeof(*p));
    const int all = fx_textures_take(p->tex, kTextures, kTextureCount);
    // Spaced 64 apart, the 256 counters span one whole life (256 * 64 = 16384), so births form an
    // even stream. Both bursts are staggered over a life in the same way.
    for (int32_t j = 0; j < kFlows; ++j) p->flow[j] = -64 * j;
    for (int32_t i = 0; i < kSprays; ++i) p->spray[i] = -128 * i;
    for (int32_t j = 0; j < kSplashes; ++j) p->splash[j] = -64 * j;
    return all;
}

// Places the point first and advances it afterwards, so the first update after release still shows
// the resting place.
void travel(const EffectWorkHeader* h, const FlowPart* p, Traveller* t) {
    const int32_t n = h->target_count;
    if (n <= 1) {
        t->at = p->target[0];
        return;
    }
    const Vec& a = p->target[t->segment];
    const Vec& b = p->target[t->segment + 1];
    const float f = static_cast<float>(t->fraction < 0 ? 0 : (t->fraction > kLife ? kLife : t->fraction)) / 16384.0f;
    t->at = {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
    if (t->flag != 0) t->fraction += kTravelStep;
    if (t->fraction >= kLife) {
        // With three targets, segment 0 hands over to segment 1 and carries any excess; on segment
        // 1, the last, the fraction is held at kLife and the point rests on the third target.
        if (t->segment < n - 2) {
            t->fraction -= kLife;
            t->segment += 1;
        } else {
            t->fraction = kLife;
        }
    }
}

void flow_points(const EffectWorkHeader* h, FlowPart* p, Sprite* s) {
    for (int32_t j = 0; j < kFlows; ++j) {
        const int32_t e = p->flow[j];
        const float m = (size_wave(j) * kFlowSpread + kFlowSize) * fx_sin16(e);
        const float r = fx_sin16(e) * kSwirl * fx_sin16(int64_t{13144} * j);
        const Vec swirl = {r * fx_sin16(int64_t{2149} * j), r * fx_cos16(int64_t{2149} * j), 0.0f};
        // A waiting particle's ends follow the actor and the aim. Once its counter is positive
        // they stay put, so a moving aim does not drag particles already in flight.
        if (e <= 0) {
            p->from[j] = h->actor_point;
            p->to[j] = p->aim.at;
        }
        // A straight run from where the actor stood to where the aim stood, bent by a growing swirl.
        const float f = static_cast<float>(e) / 16384.0f;
        const Vec& a = p->from[j];
        // The swirl is scaled by f along with the rest of the line, so a particle starts exactly
        // at its origin and arrives up to 12 units off the aim.
        const Vec b = {p->to[j].x + swirl.x, p->to[j].y + swirl.y, p->to[j].z + swirl.z};
        s[j].at = {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
        s[j].size = m + kFlowSizeAdd;
        s[j].alpha = kFlow.a;
    }
}

void burst_points(const int32_t* counters, Vec* homes, int32_t count, const Vec& home, float radius, float spread,
                  float size, float size_add, uint8_t peak, Sprite* s) {
    for (int32_t i = 0; i < count; ++i) {
        int32_t c = counters[i] < kLife ? counters[i] : kLife;
        // A waiting sprite follows the landing point and is born wherever that point is at the
        // time.
        if (counters[i] < 1) {
            homes[i] = home;
            c = 0;
        }
        const Vec d = direction(i);
        const float r = radius * fx_sin16(c);
        s[i].at = {homes[i].x + r * d.x, homes[i].y + r * d.y, homes[i].z + r * d.z};
        s[i].size = fx_sin16(c) * (size_wave(i) * spread + size) + size_add;
        // Peak alpha holds for half the life, then falls in a straight line: with peak 128, a
        // counter of 12288 gives (4096 * 128) >> 13 = 64.
        s[i].alpha = static_cast<uint8_t>(c < 8192 ? peak : ((kLife - c) * peak) >> 13);
    }
}

void draw(const EffectWorkHeader* h, uint32_t tex, const int32_t* counters, const Sprite* s, int32_t count,
          FxRgba colour, bool spray, int64_t spin_turn) {
    GfxQuadTex q;
    fx_quad_tex_prepare(&q, kFxCameraSpace, fx_texture(tex), kBlendAdd);
    if (spray) {
        const float us[4] = {kSprayU0, kSprayU1, kSprayU1, kSprayU0};
        for (int n = 0; n < 4; ++n) q.corners[n].s = us[n];
    }
    for (int32_t i = 0; i < count; ++i) {
        // Skips waiting and parked sprites; the positions computed for them are not meant to be
        // seen.
        if (counters[i] < 1 || counters[i] > kLife - 1) continue;
        const FxRgba c = {colour.r, colour.g, colour.b, s[i].alpha};
        std::memcpy(&q.colour, &c, sizeof c);
        Vec cam;
        float depth = 0.0f;
        point_view_transform(&s[i].at, h->view, &cam, &depth);
        // A negative spin_turn picks a fixed angle from the index alone; otherwise spin_turn is a
        // turn shared by the whole set. The spray passes age * 512, one full turn in 128 updates.
        const int64_t turn = spin_turn < 0 ? -int64_t{12541} * i - int64_t{135055} * (i / 5)
                                           : spin_turn + int64_t{8352} * i - int64_t{6384} * (i / 3);
        fx_sprite_corners(&q, cam, s[i].size, turn - 0x2000);
        fx_host().prim_add(&q, fx_bucket(depth));
    }
}

// A burst's counters once the flow is on; the number parked on this update.
int32_t run_burst(int32_t* counters, Vec* homes, uint16_t* restarts, int32_t count, int32_t step, bool flow_parked,
                  const Vec& home) {
    int32_t parked = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t& c = counters[i];
        // Once the flow has run out, a sprite still waiting is parked without ever appearing,
        // while those already born finish their lives.
        if (flow_parked && c < 0) {
            c = kLife;
            ++parked;
            continue;
        }
        c += step;
        // A parked counter comes past here again on each call, is put back to kLife and counted
        // anew, so the returned number is the full total.
        if (c <= kLife - 1) continue;
        if (flow_parked) {
            c = kLife;
            ++parked;
        } else {
            c -= kLife;
            homes[i] = home;
            restarts[i] = static_cast<uint16_t>(restarts[i] + 1u);
        }
    }
    return parked;
}

void flow_update(EffectWorkHeader* h, FlowPart* p) {
    // Both points move before anything is placed, because flow_points reads aim and burst_points
    // reads land.
    travel(h, p, &p->aim);
    travel(h, p, &p->land);
    Sprite flows[kFlows], sprays[kSprays], splashes[kSplashes];
    flow_points(h, p, flows);
    burst_points(p->spray, p->spray_home, kSprays, p->land.at, kSprayRadius, kSpraySpread, kSpraySize, kSpraySizeAdd,
                 kSpray.a, sprays);
    burst_points(p->splash, p->splash_home, kSplashes, p->land.at, kSplashRadius, kSplashSpread, kSplashSize,
                 kSplashSizeAdd, kSplash.a, splashes);
    // Drawn before the counters advance, so the visibility test in draw sees the same values the
    // positions were computed from.
    draw(h, p->tex[kTexFlow], p->flow, flows, kFlows, kFlow, false, -1);
    draw(h, p->tex[kTexSpray], p->spray, sprays, kSprays, kSpray, true, int64_t{p->age} * kSpraySpin);
    draw(h, p->tex[kTexSplash], p->splash, splashes, kSplashes, kSplash, false, 0);
    int32_t parked = 0;
    for (int32_t j = 0; j < kFlows; ++j) {
        int32_t& e = p->flow[j];
        const bool fading = p->phase >= kEffectPhaseFadeLast;
        if (!fading) {
            e += kFlowStep;
            if (e < kLife) continue;
            e -= kLife;
        } else {
            // In the fade a negative counter is parked at once and one in flight runs on to kLife.
            // A parked one is pushed past kLife and reset, which counts it again.
            if (e >= 0) e += kFlowStep;
            if (e >= 0 && e < kLife) continue;
            e = kLife;
            ++parked;
        }
        // New ends are taken here because a reborn counter is usually above 0 already and would
        // miss the test in flow_points.
        p->from[j] = h->actor_point;
        p->to[j] = p->aim.at;
    }
    // Until the phase rises the burst counters stay at 0 or below, so their draws queue nothing.
    if (p->phase <= 0) {
        p->age += 1;
        if (p->age >= kSelfFadeAge) fx_phase_floor(&p->phase, kEffectPhaseFadeLast);
        return;
    }
    const bool flow_parked = parked == kFlows;
    const int32_t sprays_parked =
        run_burst(p->spray, p->spray_home, p->spray_restarts, kSprays, kSprayStep, flow_parked, p->land.at);
    const int32_t splashes_parked =
        run_burst(p->splash, p->splash_home, p->splash_restarts, kSplashes, kSplashStep, flow_parked, p->land.at);
    p->age += 1;
    // Raised while flow particles are still in the air; afterwards it keeps its value until the
    // last burst sprite is parked.
    if (!flow_parked) h->hit = 1;
    if (p->age >= kSelfFadeAge) fx_phase_floor(&p->phase, kEffectPhaseFadeLast);
    if (flow_parked && sprays_parked == kSprays && splashes_parked == kSplashes) {
        p->phase = kEffectPhaseEnded;
        h->hit = 0;
    }
}

int32_t tick(Layout* l) {
    EffectWorkHeader* h = &l->header;
    FlowPart* p = &l->flow;
    FxBloomPart* b = &l->bloom;
    fx_frame_tick_camera(h);
    fx_frame_owner_point(0, &b->homes[0]);
    fx_frame_owner_point(1, &b->homes[1]);
    // The flow starts midway between the two hand points, so this must be set before flow_update
    // copies it into new particles.
    h->actor_point = {(b->homes[0].x + b->homes[1].x) * 0.5f, (b->homes[0].y + b->homes[1].y) * 0.5f,
                      (b->homes[0].z + b->homes[1].z) * 0.5f};
    fx_header_read_target_points(p->target);
    fx_frame_aim(h);
    if (b->phase <= kEffectPhaseFadeLast) fx_bloom_update(h, b);
    if (h->frame >= kFlowFirst) {
        if (p->phase <= kEffectPhaseFadeLast) flow_update(h, p);
        const int32_t frame = h->frame;
        if (frame >= kAimTravel && p->aim.flag == 0) p->aim.flag = 1;
        if (frame >= kSplashing) fx_phase_floor(&p->phase, 1);
        if (frame >= kLandTravel && p->land.flag == 0) p->land.flag = 1;
        if (frame >= kFade) {
            fx_phase_floor(&b->phase, kEffectPhaseFadeLast);
            fx_phase_floor(&p->phase, kEffectPhaseFadeLast);
        }
    }
    // The flow alone decides the end; the bloom's phase is not consulted.
    if (p->phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}

}  // namespace

extern const uint32_t z111_work_size = kEffectWorkHeaderBytes;

void z111_prolog() {}

void z111_epilog() { fx_release_lights(1); }

// A negative command runs one tick and any other sets the work up. A failed texture or bloom start
// returns kFxFinished before the joints are started.
int32_t z111_main(void* work, int32_t command) {
    auto* l = static_cast<Layout*>(work);
    if (command < 0) return tick(l);
    if (!start_flow(&l->flow)) return kFxFinished;
    if (!fx_bloom_start(&l->header, &l->bloom, kBloom, 2)) return kFxFinished;
    fx_header_start_joints(&l->header, kJoints, 2);
    return kFxGoOn;
}
