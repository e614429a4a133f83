// b082: b048's charge burst without the aura, with six jagged arcs that crawl
// over the attacker's bones, jumping to other bones every tick, under a
// second point light.
#include <cstring>

#include "game/sbl/mtx.h"
#include "port/core/src/game/effect/effect_built_modules.h"
#include "port/core/src/game/fxkit/fx_charge_burst.h"
#include "port/core/src/game/fxkit/fx_checked.h"

namespace {

constexpr int32_t kFull = 0x4000;
constexpr float kFullF = 16384.0f;
constexpr int32_t kBlendAdd = 1;
constexpr int32_t kArcs = 6;
// 25 points give 24 segments, the divisor written as 24.0f in arcs_place. Change both together or
// the arcs miss their end joints.
constexpr int32_t kArcPoints = 25;
constexpr int32_t kPairs = 21;
constexpr float kArcLift = 20.0f;  // the arcs are drawn this far in front of their depth
constexpr float kCoarse = 1.5f, kFine = 0.6f;
// The thinning count stops at 0x3A00, where the width formula reaches exactly zero.
constexpr int32_t kThinTop = 0x3A00, kThinStep = 1536;
constexpr int32_t kLightStep = 2048;
constexpr int32_t kOwnerJoints[] = {1};
constexpr int32_t kArcsThin = 100;
constexpr FxEnding kEnding = {.cap = 300, .rule = FxCap::at_least, .hit_answer = kFxHit};
constexpr SBL_LightPointDesc kLight = {0.99f, 3.5f, 2};
// The bone segments the arcs run along, by their two joints.
constexpr int32_t kJointPairs[kPairs][2] = {{1, 68},  {68, 31}, {31, 32}, {32, 33}, {68, 38}, {38, 40}, {40, 41},
                                            {45, 46}, {46, 48}, {48, 51}, {51, 46}, {51, 45}, {54, 55}, {55, 60},
                                            {60, 57}, {57, 64}, {57, 53}, {1, 7},   {7, 11},  {1, 17},  {17, 22}};

struct BoneArcPart {
    uint32_t extra_tex, extra_tex2, arc_tex;
    int32_t tick;
    int32_t phase;
    // Progress of the final thinning. It stays 0 until the fade phase and may pass kThinTop by
    // less than one step before the next update clamps it.
    int32_t thin_count;
    int32_t pair_count;
    int32_t joint_pairs[kPairs][2];
    // View of the bones as bound on the previous tick, refreshed at the top of arcs_update.
    Vec arc_start[kArcs], arc_end[kArcs];
    float arc_base_width, arc_width;
    FxRgba arc_color;
    int16_t tex_span, tex_repeat, tex_offset;
    int16_t unused0;
    int32_t light_level, light_slot, light_flags;
    uint8_t light_color[4];
    Vec light_pos;
};

struct Work {
    EffectWorkHeader header;
    FxChargeBurstPart burst;
    BoneArcPart arcs;
};
static_assert(sizeof(Work) <= 0x8000);

constexpr FxChargeBurstLook kBurst = {.gather_radius = 20.0f,
                                      .halo_size = {6.0f, 12.0f},
                                      .halo_factor = 2.0f,
                                      .halo_ramp_speed = 4096,
                                      .pop_size = 10.0f,
                                      .rain_speed = 1104,
                                      .rain_spacing = 896,
                                      .sphere_base_width = 0.5f,
                                      .sphere_tip_width = 1.0f,
                                      .sphere_length = 30.0f};

// Binds each arc's two points to the joints of its bone segment `first + step * k`.
void bind_arcs(const BoneArcPart& a, int64_t first, int64_t step) {
    const FxHost& host = fx_host();
    const MonsterMask owner = host.owner_mask();
    // Arc k uses points 2k + 1 and 2k + 2, so the six arcs take 1 to 12 and point 0 stays free for
    // the gather centre. With no pairs the loop does not run, so the modulo never divides by zero.
    for (int32_t k = 0; k < kArcs && k < a.pair_count; ++k) {
        const int32_t f = static_cast<int32_t>((first + step * k) % a.pair_count);
        for (int end = 0; end < 2; ++end) {
            const int32_t point = 2 * k + 1 + end, joint = a.joint_pairs[f][end];
            host.trace_point_bind(point, joint, host.bind_point(owner, point, joint));
        }
    }
}

// Returns kFxFinished when a texture could not be taken, and main then ends the effect before its
// frame starts.
int32_t arcs_create(EffectWorkHeader* h, BoneArcPart* a) {
    const int32_t textures[3] = {49, 37, 17};
    uint32_t handles[3];
    const int all = fx_textures_take(handles, textures, 3);
    a->extra_tex = handles[0], a->extra_tex2 = handles[1], a->arc_tex = handles[2];
    h->root_scale = {1.0f, 1.0f, 1.0f};
    a->tick = 0, a->phase = 0, a->thin_count = 0;
    a->pair_count = kPairs;
    std::memcpy(a->joint_pairs, kJointPairs, sizeof kJointPairs);
    a->arc_base_width = a->arc_width = 0.2f;
    a->arc_color = {112, 112, 128, 128};
    a->tex_span = 128, a->tex_repeat = 16, a->tex_offset = 0;
    a->light_level = 0, a->light_slot = kFxSecondLightSlot, a->light_flags = 4;
    a->light_color[0] = 0, a->light_color[1] = 64, a->light_color[2] = 255;
    // Gives the first update something to read. The segments are 7, 20, 12, 4, 17 and 9; they
    // differ because 13 shares no factor with 21.
    bind_arcs(*a, 91, 13);
    return all ? kFxGoOn : kFxFinished;
}

// Puts points evenly on the line between the two joints and adds a slow and a fast sine to each
// axis. The shape depends on tick, arc and point alone, so no random state is kept.
void arcs_place(const BoneArcPart& a, Vec (*out)[kArcPoints]) {
    for (int32_t k = 0; k < kArcs; ++k) {
        Vec d;
        vec_sub(&a.arc_end[k], &a.arc_start[k], &d);
        const bool even = (k & 1) == 0;
        // Even and odd arcs crackle opposite ways.
        const int64_t u = (even ? 1 : -1) * int64_t{0x9235} * k;
        const int64_t t = (even ? 1 : -1) * int64_t{a.tick} * 0x3553;
        const int64_t dir = even ? 1 : -1;
        const int64_t fine_y = even ? 0x6850 : 0x5730;
        for (int32_t n = 0; n < kArcPoints; ++n) {
            const int64_t base = t + u;
            const float share = static_cast<float>(n);
            // About 9 points make one slow wave, while the fine one moves about 0.4 of a turn per
            // point in x, so neighbours jump and the line looks jagged.
            const Vec coarse = {fx_sin16(base + dir * 0x1C86 * n), fx_sin16(base + dir * 0x2186 * n),
                                fx_sin16(base + dir * 0x1D87 * n)};
            const Vec fine = {fx_sin16(base + dir * 0x6850 * n), fx_sin16(base + dir * fine_y * n),
                              fx_sin16(base + dir * 0x7820 * n)};
            const Vec& s = a.arc_start[k];
            // The offsets apply at the ends too, so an arc may begin and finish up to 2.1 units
            // per axis away from its joints.
            out[k][n] = {s.x + d.x * share / 24.0f + kCoarse * coarse.x + kFine * fine.x,
                         s.y + d.y * share / 24.0f + kCoarse * coarse.y + kFine * fine.y,
                         s.z + d.z * share / 24.0f + kCoarse * coarse.z + kFine * fine.z};
        }
    }
}

// Draws each arc as 24 joined camera-facing quads from points already placed for this tick.
void arcs_draw(const EffectWorkHeader* h, const BoneArcPart& a, const Vec (*points)[kArcPoints]) {
    // A texture gone since the start leaves the arcs queued without one.
    FxQuadTexColours q;
    fx_quad_tex_colours_prepare(&q, kFxCameraSpace, fx_texture(a.arc_tex), kBlendAdd);
    // 128 / 16 gives 8 cells, so each segment covers an eighth of the texture's length. A zero
    // span or repeat gives a step of 0 instead of a division by zero.
    const int32_t cells = a.tex_repeat != 0 ? a.tex_span / a.tex_repeat : 0;
    const float step = cells != 0 ? 1.0f / static_cast<float>(cells) : 0.0f;
    const float offset = fx_div(static_cast<float>(a.tex_offset), static_cast<float>(a.tex_span));
    const FxRgba clear = {a.arc_color.r, a.arc_color.g, a.arc_color.b, 0};
    for (int32_t k = 0; k < kArcs; ++k) {
        Vec c[kArcPoints];
        float depth[kArcPoints];
        for (int32_t n = 0; n < kArcPoints; ++n) point_view_transform(&points[k][n], h->view, &c[n], &depth[n]);
        Vec previous[4] = {};
        for (int32_t n = 0; n + 1 < kArcPoints; ++n) {
            float pair[2] = {depth[n], depth[n + 1]};
            const float far = pair[0] > pair[1] ? pair[0] : pair[1];
            Vec corners[4];
            // The arc's quad is twice its width across: the beam quad of the doubled width.
            fx_beam_quad(corners, c[n], c[n + 1], pair, 2.0f * a.arc_width, 2.0f * a.arc_width);
            // Begins each quad at the end corners of the one before, so the ribbon has no gaps or
            // overlaps at its bends. The first segment has no predecessor and uses its own.
            const Vec v[4] = {n == 0 ? corners[0] : previous[3], n == 0 ? corners[1] : previous[2], corners[2],
                              corners[3]};
            const float v0 = static_cast<float>(k + n) * step - offset;
            const float us[4] = {0, 1, 1, 0}, vs[4] = {v0, v0, v0 + step, v0 + step};
            // The last segment's far corners get alpha 0, so the arc fades out at its tip instead
            // of ending in a cut edge.
            const bool last = n + 2 == kArcPoints;
            for (int i = 0; i < 4; ++i) {
                q.v[i] = {last && i >= 2 ? clear : a.arc_color, us[i], vs[i], v[i].x, v[i].y, v[i].z};
            }
            fx_host().prim_add(&q, fx_bucket(far, kArcLift));
            for (int i = 0; i < 4; ++i) previous[i] = corners[i];
        }
    }
}

// Reads the bone points, draws the arcs and advances width, light and tick. Changes to the width
// show on the next update.
void arcs_update(EffectWorkHeader* h, BoneArcPart* a) {
    for (int32_t k = 0; k < kArcs; ++k) {
        fx_frame_owner_point(2 * k + 1, &a->arc_start[k]);
        fx_frame_owner_point(2 * k + 2, &a->arc_end[k]);
    }
    Vec points[kArcs][kArcPoints];
    arcs_place(*a, points);
    // Rebinding comes after the points are read, so it serves the next tick. At tick 0 it picks
    // segments 14, 10, 6, 2, 19 and 15; each arc moves on by one segment per tick.
    bind_arcs(*a, int64_t{a->tick} + 119, 17);
    arcs_draw(h, *a, points);
    a->light_pos = h->actor_point;
    // The light takes 8 updates to reach full and 8 to go out, since 0x4000 / 2048 = 8.
    if (a->phase == 0) {
        a->light_level = a->light_level + kLightStep > kFull ? kFull : a->light_level + kLightStep;
    } else {
        a->light_level = a->light_level - kLightStep < 0 ? 0 : a->light_level - kLightStep;
    }
    fx_light_point(a->light_slot, static_cast<uint16_t>(a->light_flags), a->light_color, a->light_level, a->light_pos,
                   kLight);
    if (a->phase == kEffectPhaseFadeLast) {
        // Clamping before use keeps the width from going negative. With a base of 0.2 the first
        // fade update gives about 0.181, the tenth 0.0125 and the eleventh 0.
        const int32_t c = a->thin_count < kThinTop ? a->thin_count : kThinTop;
        a->thin_count = c + kThinStep;
        a->arc_width = static_cast<float>(kThinTop - c) * a->arc_base_width / kFullF;
    }
    ++a->tick;
}

}  // namespace

extern const uint32_t b082_work_size = 780;

void b082_prolog() {}

// The arcs' light in slot 4 goes with the effect too.
void b082_epilog() { fx_release_lights(2); }

int32_t b082_main(void* work, int32_t command) {
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    FxChargeBurstPart& p = w->burst;
    if (command >= 0) {
        std::memset(&p, 0, sizeof p);
        std::memset(&w->arcs, 0, sizeof w->arcs);
        // Either part can refuse to start, and its code is passed on unchanged. The frame starts
        // only after both have been created.
        int32_t created = fx_charge_burst_create(h, &p, kBurst);
        if (created != kFxGoOn) return created;
        created = arcs_create(h, &w->arcs);
        if (created != kFxGoOn) return created;
        fx_frame_start(h);
        fx_frame_bind(kOwnerJoints, 1);
        return kFxGoOn;
    }
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    // The gather centre must be fetched before the burst update, or the burst would gather at the
    // previous tick's joint position.
    fx_frame_owner_point(0, &p.gather_center);
    if (p.phase <= kEffectPhaseFadeLast) fx_charge_burst_update(h, &p);
    // The arcs keep a phase of their own, which goes no further than the last fade, so this keeps
    // running at zero width until the effect ends.
    if (w->arcs.phase <= kEffectPhaseFadeLast) arcs_update(h, &w->arcs);
    if (f >= kArcsThin) fx_phase_floor(&w->arcs.phase, kEffectPhaseFadeLast);
    const struct {
        int32_t frame, phase;
    } schedule[] = {{0, 1},
                    {61, kFxBurstGlowing},
                    {65, kFxBurstRaining},
                    {90, kFxBurstHitting},
                    {100, kEffectPhaseFadeMiddle},
                    {135, kEffectPhaseFadeLast}};
    // Runs after both updates, so an entry's phase is first used on the following call. Later
    // entries must have higher phases, as each is applied again once its frame has passed.
    for (const auto& step : schedule)
        if (f >= step.frame) fx_phase_floor(&p.phase, step.phase);
    // The burst is closed by time here rather than by its sparks running out, and the hit flag is
    // cleared with it.
    if (f >= 170 && fx_phase_floor(&p.phase, kEffectPhaseEnded)) h->hit = 0;
    if (p.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, kEnding);
}
