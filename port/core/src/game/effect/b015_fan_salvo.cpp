// b015: a gyre of blue sprites sinks into the attacker, its axis turned to the
// target, then 192 shots fan out from two of its points and a spray of embers
// and glints rises at the target while the attack hits.
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_frame.h"
#include "port/core/src/game/fxkit/fx_gyre.h"
#include "port/core/src/game/fxkit/fx_salvo.h"

namespace {

// Owner points: 0 and 1 the salvo's sources, 2 its centre, 3 with 1 the gyre's middle.
constexpr int32_t kOwnerJoints[] = {19, 20, 15, 17};
constexpr int32_t kCentrePoint = 2;
constexpr int32_t kGyrePointA = 3;
constexpr int32_t kGyrePointB = 1;
constexpr int32_t kGyreFrom = 18;
constexpr int32_t kGyreStop = 50;
constexpr int32_t kSalvoFrom = 90;
constexpr int32_t kSprayFrom = 122;
constexpr int32_t kSalvoStop = 155;
constexpr FxEnding kEnding = {.cap = 193, .rule = FxCap::above, .hit_answer = kFxHit};

struct Work {
    EffectWorkHeader header;
    FxFanSalvoPart salvo;
    FxGyrePart gyre;
};
static_assert(sizeof(Work) <= 0x8000);

void fan_salvo_setup(const EffectWorkHeader* h, FxFanSalvoPart* s) {
    const int32_t textures[3] = {0, 41, 1};
    uint32_t handles[3];
    fx_textures_take(handles, textures, 3);
    s->tex_shot = handles[0], s->tex_spray = handles[1], s->tex_spare = handles[2];
    s->count = 0, s->phase = 0, s->spray_on = 0;
    s->src_count = 2;
    FxSalvoShots<kFxSalvoFanShots>& shots = s->shots;
    shots.mode = 3;
    shots.count = kFxSalvoFanShots;
    // Negative lives stagger the shots over one full ramp of 0x4000: shot 0 starts at 0 and the
    // middle shot at -0x2000. At a speed of 640 the middle one needs 13 steps to rise above zero.
    for (int32_t k = 0; k < kFxSalvoFanShots; ++k) {
        shots.from[k] = h->actor_point;
        shots.life[k] = -(0x4000 * k / kFxSalvoFanShots);
    }
    shots.speed = 640;
    shots.sway = 16.0f, shots.swell = 16.0f, shots.width = 2.0f;
    shots.rgba = {0x50, 0x60, 0x80, 0xFF};
    FxSalvoSpray& p = s->spray;
    fx_salvo_spray_stagger(&p);
    p.speed = 640;
    p.reach = 48.0f, p.rise = 32.0f, p.size = 16.0f, p.shrink = 10.0f;
    p.rgba = {0x50, 0x60, 0x80, 0x10};
    p.glint_speed = 768;
    p.glint_drift = 12.0f, p.glint_size = 4.0f;
    p.glint_rgba = {0x50, 0x60, 0x80, 0x20};
}

// Starts from the stored position and writes back what the query leaves in it, so a query that
// writes nothing keeps the last known point.
void read_aux(EffectWorkHeader* h, int32_t point, uint32_t at) {
    Vec p = fx_aux_pos(h, at);
    fx_frame_owner_point(point, &p);
    fx_set_aux_pos(h, at, p);
}

// The gyre sinks into the middle of points 3 and 1; while either is missing
// the actor keeps its own point.
void gyre_middle(EffectWorkHeader* h) {
    Vec a = h->actor_point, b = h->actor_point;
    const int found_a = fx_frame_owner_point(kGyrePointA, &a);
    const int found_b = fx_frame_owner_point(kGyrePointB, &b);
    // Both points are required. With only one found, the other would still hold the actor's own
    // point and the middle would lie halfway back to it.
    if (found_a && found_b) h->actor_point = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}

}  // namespace

extern const uint32_t b015_work_size = 780;

void b015_prolog() {}

void b015_epilog() { fx_release_lights(1); }

int32_t b015_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    FxFanSalvoPart& salvo = w->salvo;
    // Zero or more means set up; a negative command runs one frame. The header is started before
    // the setups that read it.
    if (command >= 0) {
        std::memset(&salvo, 0, sizeof salvo);
        std::memset(&w->gyre, 0, sizeof w->gyre);
        fx_frame_start(h);
        fan_salvo_setup(h, &salvo);
        fx_gyre_setup(h, &w->gyre);
        fx_frame_bind(kOwnerJoints, 4);
        return kFxGoOn;
    }
    // Taken before the tick begins, so all the thresholds below compare the same frame number.
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    read_aux(h, 2, kFxAuxPosA);
    read_aux(h, 3, kFxAuxPosB);
    // The gyre runs until its own phase passes the fade. While it runs, the actor point is moved
    // to the middle that the gyre update then reads.
    if (f >= kGyreFrom && w->gyre.phase <= kEffectPhaseFadeLast) {
        gyre_middle(h);
        fx_gyre_update(h, &w->gyre);
    }
    // The sources are refreshed before the salvo update, so shots leave from where the points are
    // on this frame.
    fx_frame_owner_point(kCentrePoint, &salvo.src_pos[kCentrePoint]);
    fx_frame_owner_point(0, &salvo.src_pos[0]);
    fx_frame_owner_point(1, &salvo.src_pos[1]);
    // Runs before the changes below, so a spray or fade switched on here first shows on the next
    // frame.
    if (f >= kSalvoFrom && salvo.phase <= kEffectPhaseFadeLast) fx_fan_salvo_update(h, &salvo);
    if (f >= kGyreStop) {
        fx_phase_floor(&w->gyre.phase, kEffectPhaseFadeLast);
        if (f >= kSprayFrom) {
            // Only a zero is replaced, so a value the salvo has since moved on is not reset on
            // every later frame.
            if (salvo.spray_on == 0) salvo.spray_on = 1;
            if (f >= kSalvoStop) fx_phase_floor(&salvo.phase, kEffectPhaseFadeLast);
        }
    }
    // The salvo alone decides the end; the gyre was told to fade at frame 50, well before it.
    if (salvo.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}
