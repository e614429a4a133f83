/*
 * Sets lights, fog, scenery and shading from an arena's record for one of three times of day, and
 * drives the battle camera from the same record. The camera functions share cursors, a centre and
 * a table of eye distances kept in the battle state. A view reset fills that table with plain
 * distances, moves the cursor by random steps and then aims. The full refit replaces the distances
 * with ones fitted to the monsters' bounds, but leaves the eye where it was, so a later aim is
 * what shows the result. Without an arena record, none of these moves the camera.
 */
#include "port/core/src/game/battle/battle_arena.h"

#include <algorithm>
#include <cstring>

#include "game/sbl/fog.h"
#include "game/sbl/mtx.h"
#include "port/core/src/game/battle/battle_monsters.h"
#include "port/core/src/game/battle/battle_targets.h"
#include "port/core/src/game/battle/battle_view.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/effect/effect_camera_moves.h"
#include "port/core/src/game/engage/arena_choice.h"
#include "port/core/src/game/model/light_slots.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/game_rules.h"

namespace {

constexpr int32_t kLights = 8;
constexpr uint32_t kArenaEnvRecords = 3;
constexpr float kDegreesToRadians = kPi / 180.0f;
constexpr int32_t kJointMaskBytes = 32;
constexpr int32_t kRareOneIn = 10;
constexpr float kFirstMinDist = 140.0f;
constexpr Vec kFirstCentre = {0.0f, 15.0f, 0.0f};
constexpr uint8_t kFirstCamPos = 3;
constexpr uint8_t kFirstCamSub = 1;
constexpr float kZoomOut = -1000.0f;
constexpr float kZoomIn = 20.0f;
constexpr int32_t kSwingFrames = 20;
constexpr int32_t kMoveInterestId = 0, kMoveEyeId = 1;
constexpr uint32_t kFilterStanding = 1;
constexpr Vec kMarkerAway = {0.0f, 100000.0f, 0.0f};
constexpr uint8_t kShadeMarker = 1;

// A row replaces the opening centre, least distance and camera position for arenas whose
// port_arena_like value equals `like`. Arenas that match no row keep the kFirst values.
struct ArenaLook {
    int32_t like;
    float min_dist;
    Vec centre;
    uint8_t cam_pos;
};
constexpr ArenaLook kArenaLooks[] = {
    {14, 220.0f, {0.0f, 60.0f, -60.0f}, 2},
    {17, 220.0f, {0.0f, 60.0f, 60.0f}, 2},
    {18, 500.0f, {0.0f, 95.0f, 0.0f}, 2},
};

struct Shade {
    uint8_t mode;
    uint8_t colour[4];
};
// Rows 20 and 21 by time of day: arenas like 14 and 17, then like 18.
constexpr Shade kShadeRows[2][3][2] = {
    {{{4, {0, 0, 0, 0}}, {4, {0, 0, 0, 0}}},
     {{0, {0x1C, 0xFF, 0x2D, 0}}, {0, {0x00, 0x5F, 0xFF, 0}}},
     {{2, {0xFF, 0, 0, 0}}, {4, {0, 0, 0, 0}}}},
    {{{4, {0, 0, 0, 0}}, {4, {0, 0, 0, 0}}},
     {{0, {0x1C, 0xFF, 0x2D, 0}}, {4, {0, 0, 0, 0}}},
     {{2, {0xFF, 0, 0, 0}}, {4, {0, 0, 0, 0}}}},
};

// Summoned creatures' card numbers, which never push the camera back.
bool summon_card(int32_t card) { return (card >= 161 && card <= 163) || (card >= 180 && card <= 182); }

const ArenaLook* arena_look(int32_t arena) {
    const int32_t like = port_arena_like(arena);
    for (const ArenaLook& look : kArenaLooks)
        if (look.like == like) return &look;
    return nullptr;
}

const ArenaDef* battle_arena() { return arena_def_get(battle_state().arena); }

Vec to_vec(const float p[3]) { return {p[0], p[1], p[2]}; }

// Scales a random value down by 65536 and truncates: 32768 with n = 10 gives 5. Values from 0 to
// 65535 therefore give 0 to n - 1, which is what the callers count on.
int32_t roll(int32_t n) { return sbl_trunc_int(static_cast<double>(SBL_Rand()) / 65536.0 * n); }

void set_light(int32_t i, const SceneLight& light) {
    // The flags pack two things: the kind sits above bit 3, and the low four bits make the option.
    // For example, 0x2B gives kind 2, option 3 * 4 = 12, and the shadow bit as well because bit 3
    // is set.
    const int32_t kind = light.flags >> 4;
    const auto option = static_cast<uint16_t>((light.flags & 7) * 4 + ((light.flags & 8) ? kLightWantsShadow : 0));
    const GXColor colour{light.color[0], light.color[1], light.color[2], light.color[3]};
    const SblVec pos{light.pos[0], light.pos[1], light.pos[2]};
    const SblVec interest{light.interest[0], light.interest[1], light.interest[2]};
    LightParams params;
    // The description is copied whole before the kind decides which member reads it, so the two
    // sizes must stay equal; the build stops if either one changes alone.
    static_assert(sizeof params == sizeof light.desc);
    std::memcpy(&params, light.desc, sizeof params);
    switch (kind) {
        case kLightNone: light_slot_clear(i); break;
        case kLightAmbient: light_set_ambient(i, option, &colour); break;
        case kLightInfinite: light_set_infinite(i, option, &colour, &pos); break;
        case kLightPoint: light_set_point(i, option, &colour, &pos, &params.point); break;
        case kLightPointAttn: light_set_point_desc(i, option, &colour, &pos, &params.attn); break;
        case kLightSpot: light_set_spot(i, option, &colour, &pos, &interest, &params.spot); break;
        case kLightSpotAttn: light_set_spot_desc(i, option, &colour, &pos, &interest, &params.attn); break;
        default: break;  // kinds 7..15 leave the slot as it is
    }
}

bool bit(uint32_t word, int32_t n) { return ((word >> n) & 1u) != 0; }

}  // namespace

void battle_set_env(int32_t arena, int32_t tod) {
    const ArenaDef* def = arena_def_get(arena);
    // The time of day indexes the environment records and also picks bit positions below, so it
    // has to be 0, 1 or 2. Anything else leaves the current scene untouched.
    if (def == nullptr || tod < 0 || tod > 2) return;
    const SceneEnv& env = def->env[tod];
    for (int32_t i = 0; i < kLights; ++i) set_light(i, env.light[i]);
    const GXColor fog{env.fog_color[0], env.fog_color[1], env.fog_color[2], env.fog_color[3]};
    fog_set(env.fog_type, &fog, env.fog_start, env.fog_end);
    bool reload = false, any_fog = false, any_receiver = false;
    for (int32_t j = 0; j < kBattleSceneryRows; ++j) {
        const ScenePlacement& place = def->place[j];
        const int32_t row = kBattleSceneryFirstRow + j;
        // Each time of day owns two neighbouring bits of flags_e, one for always shown and one for
        // sometimes shown: 1 and 2 for time 0, 3 and 4 for time 1, 5 and 6 for time 2. Bit 0 is
        // left over and serves as the fog bit of time 2.
        bool visible = bit(place.flags_e, 2 * tod + 1);
        // The roll can only add a row, never hide one, and a random number is drawn only when the
        // second bit is set.
        if (bit(place.flags_e, 2 * tod + 2) && roll(kRareOneIn) == 0) visible = true;
        model_set_visible(row, visible ? 1 : 0);
        const bool fog_on = tod == 0 ? bit(place.flags_f, 6) : tod == 1 ? bit(place.flags_f, 7) : bit(place.flags_e, 0);
        const bool receiver = bit(place.flags_f, 3 + tod);
        model_set_state_flag_4(row, fog_on ? 1 : 0);
        model_set_receiver(row, receiver ? 1 : 0);
        any_fog = any_fog || fog_on;
        any_receiver = any_receiver || receiver;
        uint8_t mask[kJointMaskBytes] = {};
        const uint32_t joints = place.joint_mask[tod];
        // Spreads the 32-bit word over the first four bytes, lowest byte first: 0x0102 gives
        // mask[0] = 2 and mask[1] = 1. The other 28 bytes stay zero. A word of zero is passed on
        // as a null mask instead of an empty one.
        for (int32_t k = 0; k < 4; ++k) mask[k] = static_cast<uint8_t>(joints >> (8 * k));
        model_set_mask(row, joints != 0 ? mask : nullptr);
        if (model_slot_get_id(row) != place.model_id) reload = true;
        const Vec pos = {static_cast<float>(place.pos[0]), static_cast<float>(place.pos[1]),
                         static_cast<float>(place.pos[2])};
        const Vec rot = {place.rot_deg[0] * kDegreesToRadians, place.rot_deg[1] * kDegreesToRadians,
                         place.rot_deg[2] * kDegreesToRadians};
        model_set_pos(row, &pos);
        model_set_rot(row, &rot);
    }
    // One row with a different model id is enough to load the whole scene, and it is requested
    // once, after the loop. Changing only the time of day within the same models skips the load.
    if (reload) model_load_scene(kSceneKindArena, arena, 0);
    // The rows before the scenery follow it as a group: a single fogged scenery row turns fog on
    // for all of them, and a single shadow receiver makes all of them casters.
    for (int32_t row = 0; row < kBattleSceneryFirstRow; ++row) {
        model_set_state_flag_4(row, any_fog ? 1 : 0);
        model_set_caster(row, any_receiver ? 1 : 0);
    }
    if (const ArenaLook* look = arena_look(arena)) {
        const int32_t table = look->like == 18 ? 1 : 0;
        for (int32_t k = 0; k < 2; ++k) {
            const Shade& shade = kShadeRows[table][tod][k];
            model_set_shade(kBattleSceneryFirstRow + k, shade.mode, shade.colour);
        }
    }
    const uint8_t pulse = battle_state().pulse;
    const uint8_t marker[4] = {pulse, pulse, 0, 128};
    // The marker row gets its colour from the current pulse, but is then moved far away and
    // hidden, so dressing an arena also puts away a marker that was showing.
    model_set_shade(kBattleMarkerRow, kShadeMarker, marker);
    model_set_pos(kBattleMarkerRow, &kMarkerAway);
    model_set_visible(kBattleMarkerRow, 0);
}

void battle_set_summon_env() {
    // `mon` numbers side 1's summons 3..5, past the arena's three records: either side's
    // summon is lit by the record of its own number, as side 0's always were.
    const BattleState& b = battle_state();
    // The remainder keeps the index within the 0..2 that battle_set_env accepts; number 4, for
    // example, uses record 1.
    battle_set_env(b.arena, static_cast<int32_t>(b.mon % kArenaEnvRecords));
}

void battle_reset_view() {
    BattleState& b = battle_state();
    b.cam_pos = kFirstCamPos;
    b.cam_sub = kFirstCamSub;
    b.cam_b = 0;
    b.cam_c = 0;
    b.cam_min_dist = kFirstMinDist;
    b.cam_center = kFirstCentre;
    // The centre has to be final before the loop below, since every distance is measured from it.
    // Only the position cursor is overridden here; cam_sub keeps its opening value.
    if (const ArenaLook* look = arena_look(b.arena)) {
        b.cam_min_dist = look->min_dist;
        b.cam_center = look->centre;
        b.cam_pos = look->cam_pos;
    }
    const ArenaDef* def = battle_arena();
    if (def == nullptr) return;
    for (int32_t p = 0; p < kBattleCamPositions; ++p)
        for (int32_t k = 0; k < kBattleCamCursors; ++k) {
            const Vec point = to_vec(def->cam_pos_a[p][k]);
            // Starting from the plain distance makes battle_camera_aim land exactly on the
            // recorded camera point until a refit changes the entry.
            b.cam_dist[p][k] = vec_distance(&point, &b.cam_center);
        }
    const int32_t a = roll(kBattleCamPositions);
    const int32_t c = roll(kBattleCamCursors);
    // Random steps go through battle_camera_step instead of writing the cursors directly, so each
    // step skips the points that the arena masks out.
    for (int32_t i = 0; i < a; ++i) battle_camera_step(kViewBattle, 1, 0);
    for (int32_t i = 0; i < c; ++i) battle_camera_step(kViewBattle, 0, 1);
    battle_camera_aim(kViewBattle, 0, 0);
}

void battle_camera_step(int32_t view, int32_t d1, int32_t d2) {
    BattleState& b = battle_state();
    const ArenaDef* def = battle_arena();
    if (def == nullptr) return;
    // Bounded: an arena whose masks allow nothing leaves the cursor where the walk ends.
    constexpr int32_t kTries = kBattleCamPositions * kBattleCamCursors;
    if (view == kViewBattle) {
        for (int32_t i = 0; i < kTries; ++i) {
            // Adding the count before the remainder keeps a step of -1 from going negative: from 0
            // it wraps to the last position. Both cursors move before the mask is tested, so a
            // point allowed now is still left behind.
            b.cam_pos = static_cast<uint8_t>((b.cam_pos + d1 + kBattleCamPositions) % kBattleCamPositions);
            b.cam_sub = static_cast<uint8_t>((b.cam_sub + d2 + kBattleCamCursors) % kBattleCamCursors);
            if (bit(def->cursor_mask[b.cam_sub], b.cam_pos)) return;
        }
    } else if (view == kViewOwnSide || view == kViewOtherSide) {
        // The choice views have a single cursor each, so d2 has no effect on them.
        uint8_t& pos = view == kViewOwnSide ? b.cam_b : b.cam_c;
        const uint16_t mask = view == kViewOwnSide ? def->cursor_mask_b : def->cursor_mask_c;
        for (int32_t i = 0; i < kBattleChoicePositions; ++i) {
            pos = static_cast<uint8_t>((pos + d1 + kBattleChoicePositions) % kBattleChoicePositions);
            if (bit(mask, pos)) return;
        }
    }
}

// Both directions must be unit vectors, as the dot product is used directly as a cosine. Up to a
// right angle the result is 20; a dot of -0.5 gives 30 and a full reversal 40.
int32_t battle_camera_swing_frames(const Vec* from_dir, const Vec* to_dir) {
    const float d = vec_dot(from_dir, to_dir);
    return d < 0.0f ? kSwingFrames + sbl_trunc_int(-20.0 * d) : kSwingFrames;
}

// An empty mask cuts to the new view at once, while any other mask swings there over several
// frames. In the battle view the mask does nothing more than choose the swing; in the choice views
// it also names the monsters to look at.
void battle_camera_aim(int32_t view, MonsterMask mask, int32_t hold) {
    BattleState& b = battle_state();
    const ArenaDef* def = battle_arena();
    if (def == nullptr) return;
    Vec interest = b.cam_center;
    Vec eye;
    // Multiplying the bit of slot 0 by 7 sets that bit and the two above it, which covers a side's
    // three slots before the filter is applied.
    MonsterMask groups[2] = {battle_mask_filter(kFilterStanding, battle_mask_bit(0, 0) * 7),
                             battle_mask_filter(kFilterStanding, battle_mask_bit(1, 0) * 7)};
    if (view == kViewBattle) {
        const Vec point = to_vec(def->cam_pos_a[b.cam_pos][b.cam_sub]);
        Vec dir;
        vec_sub(&point, &b.cam_center, &dir);
        vec_normalize(&dir, &dir);
        // Keeps the direction of the recorded point but swaps its length for the fitted one: a
        // point 200 from the centre with a stored distance of 260 puts the eye 260 out on the same
        // line.
        vec_scale(&dir, &dir, b.cam_dist[b.cam_pos][b.cam_sub]);
        vec_add(&b.cam_center, &dir, &eye);
    } else if (view == kViewOwnSide) {
        eye = to_vec(def->cam_pos_b[b.cam_b]);
    } else if (view == kViewOtherSide) {
        eye = to_vec(def->cam_pos_c[b.cam_c]);
        std::swap(groups[0], groups[1]);
    } else {
        return;
    }
    if (mask == 0) {
        effect_camera_set_view(0, &eye, &interest);
    } else {
        if (view != kViewBattle) {
            battle_mask_average_point(mask, &interest);
            battle_camera_fit(groups[0], groups[1], &eye, &interest, 0.0f);
        }
        Vec from, to, offset;
        effect_camera_get_eye_vector(0, &from);
        vec_normalize(&from, &from);
        vec_sub(&interest, &eye, &offset);
        vec_normalize(&offset, &to);
        const int32_t frames = battle_camera_swing_frames(&from, &to);
        // Moves still running under these two ids are stopped before the new ones start. Interest
        // and eye offset then get the same frame count, so that they arrive together.
        effect_camera_move_stop(0, kMoveInterestId);
        effect_camera_move_stop(0, kMoveEyeId);
        effect_camera_move_start(0, kMoveInterestId, kCameraMoveInterest, frames, &interest);
        effect_camera_move_start(0, kMoveEyeId, kCameraMoveEyeOffset, frames, &offset);
    }
    b.flags = static_cast<uint8_t>((b.flags & ~kBattleFlagDim) | ((hold & 1) ? kBattleFlagDim : 0));
}

// Changes one stored distance by `delta`, plus whatever the monsters need beyond a plane laid
// across the current view. It reads the camera but does not move it, so the caller must first put
// the eye at the point being fitted.
void battle_camera_zoom(int32_t p, int32_t k, float delta) {
    BattleState& b = battle_state();
    const ArenaDef* def = battle_arena();
    if (def == nullptr || p < 0 || p >= kBattleCamPositions || k < 0 || k >= kBattleCamCursors) return;
    if (effect_camera_inv_view_mtx() == nullptr) return;  // no current camera
    // The refit moves the eye before each zoom: the view must follow it, or every
    // camera point would be fitted from the view the last frame left.
    Mtx inverse;
    effect_camera_get_inv_view_mtx(inverse);
    // Three corners of a 640 by 480 rectangle at depth `delta` in view space are enough to define
    // the plane once they are in world space.
    const Vec corners[3] = {{-320.0f, 240.0f, delta}, {320.0f, 240.0f, delta}, {320.0f, -240.0f, delta}};
    Vec world[3];
    for (int32_t i = 0; i < 3; ++i) mtx_mult_vec(inverse, &corners[i], &world[i]);
    SblPlane plane;
    plane_from_points(&world[0], &world[1], &world[2], &plane);
    float overshoot = 0.0f;
    for (int32_t side = 0; side < kBattleSides; ++side)
        for (int32_t slot = 0; slot < kBattleSlots; ++slot) {
            const int32_t row = battle_unit_model(side, slot);
            Vec centre;
            if (!battle_monster_alive(side, slot) || !model_get_bound_center(row, &centre) ||
                summon_card(model_slot_get_card_pos(row)))
                continue;
            // Takes the worst case over both sides: a radius of 50 at distance 30 asks for 20
            // more. The running value starts at zero, so monsters well clear of the plane never
            // pull the camera in.
            overshoot = std::max(overshoot, model_get_bound_radius(row) - plane_point_distance(&plane, &centre));
        }
    // With a distance of 300, a delta of -1000 and an overshoot of 780 the sum is 80, which is
    // raised to the floor of 140. The arena's maximum is applied last and wins if it is below the
    // floor.
    b.cam_dist[p][k] = std::min(std::max(b.cam_dist[p][k] + delta + overshoot, b.cam_min_dist), def->cam_max);
}

void battle_camera_reset() {
    Vec saved;
    effect_camera_get_eye(0, &saved);
    const ArenaDef* def = battle_arena();
    if (def == nullptr) return;
    for (int32_t p = 0; p < kBattleCamPositions; ++p)
        for (int32_t k = 0; k < kBattleCamCursors; ++k) {
            const Vec point = to_vec(def->cam_pos_a[p][k]);
            effect_camera_set_eye(0, &point);
            // The first call pulls in by 1000 and gives back only what the monsters need; the
            // second builds on that stored result and adds 20 plus any further overshoot. Swapping
            // them would lose the margin.
            battle_camera_zoom(p, k, kZoomOut);
            battle_camera_zoom(p, k, kZoomIn);
        }
    effect_camera_set_eye(0, &saved);
    Mtx view_back;  // the view of the eye put back, not of the last point fitted
    effect_camera_get_inv_view_mtx(view_back);
}
