/*
 * Provides the shared running parts of a timeline module, all working on one caller-owned work
 * record. That record holds the head, then an optional arena word and the texture handles, with
 * the point light and the random bytes at its very end. fx_timeline_start clears and fills it;
 * later ticks read the frame counter, take pool records and update the light. Battle, texture and
 * light access goes through fx_host, and random numbers come from the game's shared sequence, so
 * each draw moves that sequence on for its other users.
 */
#include "port/core/src/game/fxkit/fx_timeline.h"

#include <cmath>
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/state/game_random.h"

namespace {

constexpr uint16_t kLightPointFlags = 4;
constexpr float kRefBright = 0.99f;
constexpr uint32_t kDistFunc = 2;
constexpr uint8_t kFadeLife = 7;
constexpr uint8_t kOutLife = 1;

// Shifting first keeps the product in a byte: 255 at life 7 gives 31 * 7 = 217.
uint8_t faded(uint8_t channel, uint8_t life) { return static_cast<uint8_t>((channel >> 3) * life); }

void light_off() {
    fx_host().light_slot_clear(kFxTimelineLightSlot);
    fx_host().light_unuse(kFxTimelineLightSlot);
}

}  // namespace

FxTimelineCmd fx_timeline_command(int32_t cmd) {
    // One unsigned comparison picks out two values: -3 becomes 0 and -2 becomes 1, while -1
    // becomes 2 and -4 wraps to a huge number, so both of those tick.
    if (static_cast<uint32_t>(cmd) + 3u < 2u) return FxTimelineCmd::finish;
    return cmd < 0 ? FxTimelineCmd::tick : FxTimelineCmd::start;
}

uint32_t* fx_timeline_textures(void* work) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(work) + sizeof(FxTimelineHead));
}

// The arena word takes the first place after the head, so in such a record the texture handles
// start at index 1 of fx_timeline_textures.
uint32_t* fx_timeline_arena(void* work) { return fx_timeline_textures(work); }

// Counted back from the end, so work_size must be the same value the start was given, or the light
// and the random bytes are looked for in the wrong place.
uint8_t* fx_timeline_random(void* work, uint32_t work_size) {
    return static_cast<uint8_t*>(work) + work_size - kFxRandomBytes;
}

FxPointLight* fx_timeline_light(void* work, uint32_t work_size) {
    return reinterpret_cast<FxPointLight*>(fx_timeline_random(work, work_size) - sizeof(FxPointLight));
}

void fx_timeline_start(void* work, const FxTimelineDesc& desc) {
    const FxHost& host = fx_host();
    // Clearing also leaves the light idle, its life being 0, and the frame counter at 0.
    std::memset(work, 0, desc.work_size);
    auto* head = static_cast<FxTimelineHead*>(work);
    head->owner = host.owner_mask();
    head->target = host.target_mask();
    // The facing takes the battle's answer as it is: a z that is not a number faces +1.
    Vec p = {0.0f, 0.0f, 0.0f};
    host.mask_position(head->owner, &p);
    head->facing = p.z < 0.0f || p.z != p.z ? 1.0f : -1.0f;
    uint8_t* random = fx_timeline_random(work, desc.work_size);
    // Takes 256 numbers from the shared sequence at every start.
    for (uint32_t i = 0; i < kFxRandomBytes; ++i) random[i] = fx_rnd_byte();
    uint32_t* textures = fx_timeline_textures(work) + (desc.arena_in_head ? 1 : 0);
    for (int32_t i = 0; i < desc.texture_count; ++i) textures[i] = host.texture_take(desc.textures[i]);
    for (int32_t i = 0; i < desc.point_count; ++i) {
        const FxPointBind& b = desc.points[i];
        // A failed binding is only traced; the start goes on with the next one.
        const int ok = host.bind_point(head->owner, b.point, b.joint);
        host.trace_point_bind(b.point, b.joint, ok != 0);
    }
    if (desc.arena_in_head) *fx_timeline_arena(work) = static_cast<uint32_t>(host.arena());
}

int32_t fx_timeline_frame(FxTimelineHead* head) {
    const int32_t frame = head->frame;
    head->frame = frame + 1;
    return frame;
}

void fx_point_query(MonsterMask mask, int32_t point, Vec* out) {
    const int found = fx_host().point_position(mask, point, out);
    fx_host().trace_point_miss(point, found != 0);
}

namespace {

// A position the battle gives with a coordinate that is not finite (a battle
// without an attack direction, say) counts as none.
void keep_finite(int (*query)(MonsterMask, Vec*), MonsterMask mask, Vec* out) {
    // The query writes to a copy, so a rejected answer cannot spoil the caller's value.
    Vec p = *out;
    if (query(mask, &p) && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) *out = p;
}

}  // namespace

void fx_mask_center(MonsterMask mask, Vec* out) { keep_finite(fx_host().mask_center, mask, out); }
void fx_mask_position(MonsterMask mask, Vec* out) { keep_finite(fx_host().mask_position, mask, out); }

int32_t fx_arena() { return fx_host().arena(); }

float fx_dsin(float radians) { return static_cast<float>(std::sin(static_cast<double>(radians))); }
float fx_dcos(float radians) { return static_cast<float>(std::cos(static_cast<double>(radians))); }

float fx_ease_angle(int32_t age, int32_t life, FxEaseAngle form) {
    // Guards the divisions below. Otherwise age 5 of 10 gives a quarter turn, about 1.57, in
    // either form.
    if (life == 0) return 0.0f;
    constexpr float kHalfTurnDegrees = 180.0f;
    const float a = static_cast<float>(age), l = static_cast<float>(life);
    if (form == FxEaseAngle::degrees_of_life) return fx_radians(a * (kHalfTurnDegrees / l));
    return kPi * a / l;
}

uint32_t fx_rand() { return static_cast<uint32_t>(game_rand()); }

uint8_t fx_rnd_byte() { return static_cast<uint8_t>(fx_rand() >> 4); }

int32_t fx_rnd(int32_t n) {
    // Drawn before n is tested, so the sequence advances even when n is 0 or less. The shift
    // leaves 0..2047, so a larger n never yields its upper values.
    const uint32_t r = fx_rand() >> 4;
    return n > 0 ? static_cast<int32_t>(r % static_cast<uint32_t>(n)) : 0;
}

// A range of 100 gives -50..49 hundredths, so -0.5 to 0.49 before the bias.
float fx_rnd_spread(int32_t range, float bias) { return static_cast<float>(fx_rnd(range) - range / 2) / 100.0f + bias; }

void fx_point_light_arm(FxPointLight* light, uint8_t life, uint8_t delay, uint8_t flags, FxRgba colour,
                        float ref_dist, const Vec& position) {
    // This also zeroes point and mask, so a light with the follow flag needs them set after
    // arming.
    std::memset(light, 0, sizeof(*light));
    light->life = life;
    light->delay = delay;
    light->life0 = life;
    light->flags = flags;
    light->colour = colour;
    light->position = position;
    light->ref_br = kRefBright;
    light->ref_dist = ref_dist;
}

void fx_point_light_update(FxPointLight* light, FxLightEnd end) {
    if (light->life == 0) return;
    if (light->delay > 0) {
        --light->delay;
        return;
    }
    const uint8_t life = --light->life;
    if (end == FxLightEnd::rest_at_one && life <= kOutLife) {
        // Out for good: the record rests until an event arms it again.
        light->life = 0;
        light_off();
        return;
    }
    // The next tick lowers life to 0 and passes on to the code below, where the fade makes the
    // colour black and the slot is put to use again.
    if (end == FxLightEnd::black_at_zero && life == kOutLife) {
        light_off();
        return;
    }
    // Dark on odd remaining lives; returning here also skips the follow query on those ticks.
    if ((light->flags & kFxLightBlink) && (life & 1)) {
        light_off();
        return;
    }
    if (light->flags & kFxLightFollow) fx_point_query(light->mask, light->point, &light->position);
    GXColor colour = {light->colour.r, light->colour.g, light->colour.b, light->colour.a};
    // Only r, g and b fade; the alpha is passed on as armed.
    if (life <= kFadeLife) {
        colour.r = faded(colour.r, life);
        colour.g = faded(colour.g, life);
        colour.b = faded(colour.b, life);
    }
    const SblVec position = {light->position.x, light->position.y, light->position.z};
    const SBL_LightPointDesc description = {light->ref_br, light->ref_dist, kDistFunc};
    fx_host().light_set_point(kFxTimelineLightSlot, kLightPointFlags, &colour, &position, &description);
    fx_host().light_use(kFxTimelineLightSlot);
}

void fx_timeline_light_epilog() {
    fx_host().light_unuse(kFxTimelineLightSlot);
    fx_host().light_slot_clear(kFxTimelineLightSlot);
}

void fx_timeline_light_camera_epilog() {
    fx_timeline_light_epilog();
    fx_host().model_camera_release();
}
