// b048: an aura of echoes of the attacker's image glows round it while
// streaks gather into it, a shock disc and a glow sphere open there, streaks
// rain onto the target and burst round it, and a light travels to the target.
#include <cstring>

#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_charge_burst.h"
#include "port/core/src/game/fxkit/fx_silhouette.h"

namespace {

// The place in this list is the point number used in the tick: point 0 is joint 1, point 1 is
// joint 56 and point 2 is joint 63.
constexpr int32_t kOwnerJoints[] = {1, 56, 63};
constexpr int32_t kAuraFrom = 10;
constexpr int32_t kBurstFrom = 20;
constexpr int32_t kAuraStop = 130;
constexpr FxEnding kEnding = {.cap = 300, .rule = FxCap::at_least, .hit_answer = kFxHit};

struct Work {
    EffectWorkHeader header;
    FxChargeBurstPart burst;
    FxSilhouettePart aura;
    Vec joints[2];  // the last positions read of owner points 1 and 2
};
static_assert(sizeof(Work) <= 0x8000);

// Sets up the echoes and reports finished when the texture handle is 0, which makes b048_main give
// up before the burst is created.
int32_t aura_create(FxSilhouettePart* a) {
    const int32_t texture = 23;
    fx_textures_take(&a->model_tex, &texture, 1);
    a->wobble_speed = 898, a->tick = 0, a->phase = 0;
    const float depths[kFxEchoes] = {-10.0f, -10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f};
    std::memcpy(a->echo_depth, depths, sizeof depths);
    a->half_size[0] = 50.0f, a->half_size[1] = 100.0f;
    a->fade_step = 512;
    a->echo_grow[0] = a->echo_grow[1] = 10.0f;
    // Multiplying before the integer division keeps the steps even: the first echo gets 1433, the
    // fifth 7168 and the tenth the full 14336. Dividing first would leave the tenth at 14330.
    for (int32_t i = 0; i < kFxEchoes; ++i) a->echo_level[i] = 14336 * (i + 1) / 10;
    a->wobble_x = a->wobble_y = 0.05f, a->wobble_angle = 0;
    a->echo_color[0] = 128, a->echo_color[1] = 128, a->echo_color[2] = 255;
    a->alpha = 0, a->alpha_max = 128, a->fade = 0;
    return a->model_tex != 0 ? kFxGoOn : kFxFinished;
}

constexpr FxChargeBurstLook kBurst = {.gather_radius = 40.0f,
                                      .halo_size = {10.0f, 20.0f},
                                      .halo_factor = 3.0f,
                                      .halo_ramp_speed = 1024,
                                      .pop_size = 16.0f,
                                      .rain_speed = 1408,
                                      .rain_spacing = 1152,
                                      .sphere_base_width = 1.0f,
                                      .sphere_tip_width = 4.0f,
                                      .sphere_length = 48.0f};

}  // namespace

extern const uint32_t b048_work_size = 780;

void b048_prolog() {}

void b048_epilog() { fx_release_lights(1); }

// A command of zero or more creates the effect; a negative one runs a tick. Creation clears the
// parts but leaves the header to fx_frame_start, and a failed part's answer is returned at once,
// before the frame is started.
int32_t b048_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    FxChargeBurstPart& p = w->burst;
    if (command >= 0) {
        std::memset(&p, 0, sizeof p);
        std::memset(&w->aura, 0, sizeof w->aura);
        std::memset(w->joints, 0, sizeof w->joints);
        int32_t created = aura_create(&w->aura);
        if (created != kFxGoOn) return created;
        created = fx_charge_burst_create(h, &p, kBurst);
        if (created != kFxGoOn) return created;
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 3);
        return kFxGoOn;
    }
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    fx_frame_owner_point(0, &h->actor_point);
    // The aura must be passed before actor_point is overwritten below: it is centred on point 0,
    // while the burst uses the middle of points 1 and 2.
    if (f >= kAuraFrom && w->aura.phase <= kEffectPhaseFadeLast) fx_silhouette_pass(h, &w->aura, h->actor_point);
    // A point not found this tick stays where it was last read.
    fx_frame_owner_point(1, &w->joints[0]);
    fx_frame_owner_point(2, &w->joints[1]);
    const Vec& a = w->joints[0];
    const Vec& b = w->joints[1];
    h->actor_point = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
    p.gather_center = h->actor_point;
    if (f >= kBurstFrom && p.phase <= kEffectPhaseFadeLast) fx_charge_burst_update(h, &p);
    // From frame 130 the aura is put in its last fading phase, which the test above still lets
    // through, so it goes on being updated until its phase moves past that.
    if (f >= kAuraStop) fx_phase_floor(&w->aura.phase, kEffectPhaseFadeLast);
    const struct {
        int32_t frame, phase;
    } schedule[] = {{0, 1},
                    {1, kFxBurstCharging},
                    {58, kFxBurstGlowing},
                    {65, kFxBurstRaining},
                    {82, kFxBurstHitting},
                    {130, kEffectPhaseFadeMiddle},
                    {150, kEffectPhaseFadeLast}};
    // Each due step is applied on each tick, in rising frame order. At f = 70 the steps for 0, 1,
    // 58 and 65 apply, so raining is the phase reached. This runs after the burst update, so a
    // phase set here is first seen by the update of the next tick.
    for (const auto& step : schedule)
        if (f >= step.frame) fx_phase_floor(&p.phase, step.phase);
    if (f >= 180 && fx_phase_floor(&p.phase, kEffectPhaseEnded)) h->hit = 0;
    // Tested apart from the frame 180 rule, so the effect also ends if the burst has reached its
    // ended phase by itself.
    if (p.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}
