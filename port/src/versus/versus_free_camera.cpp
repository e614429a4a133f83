/*
 * Turns the local pad's Z, C-stick and triggers into an orbit of the drawn view, without moving
 * the game's own camera. The pad filter samples the input into one shared record and takes it from
 * the pad; the per-tick step then reads the game camera, steers or eases yaw, tilt and zoom, and
 * stores back what the limits let through. Drawing code asks for the orbit matrix, built from that
 * same record for the view it passes in. The generation number tells readers that the orbit may
 * have changed. Outside a battle the step clears the record, and the first battle tick fixes the
 * settings for the whole battle.
 */
#include "port/src/versus/versus_free_camera.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/sbl/cobj.h"
#include "platform/base/env_switches.h"
#include "platform/input/pad_status.h"
#include "port/core/src/game/data/game_records.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/effect/effect_runtime.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/src/settings/settings.h"
#include "port/src/versus/versus_online.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegPerRad = 180.0f / kPi;
constexpr float kMinElevationRad = 0.08726646f;  // 5 degrees
constexpr float kMaxElevationRad = 1.3962634f;   // 80 degrees
constexpr float kMinZoomFactor = 0.35f;
constexpr float kMaxZoomFactor = 2.0f;
// Zoom is kept as the natural logarithm of the distance factor, so equal steps multiply the
// distance by equal amounts and 0 means the game's own distance.
constexpr float kMinZoom = -1.0498221f;  // ln 0.35
constexpr float kMaxZoom = 0.6931472f;   // ln 2
constexpr float kMinLimitedDistance = 10.0f;
constexpr float kYawPerTickRad = 0.06981317f;   // 4 degrees at full deflection
constexpr float kTiltPerTickRad = 0.034906585f;  // 2 degrees
// At full trigger each tick changes the distance by about 5 percent (exp 0.048 is 1.049); from
// rest the far limit takes 15 ticks, the near one 22.
constexpr float kZoomPerTick = 0.048f;
// The share of each value kept per easing tick. A yaw of 180 degrees falls below the 0.2 degree
// rest angle after 21 ticks.
constexpr float kEaseFactor = 0.72f;
constexpr float kRestAngleRad = 0.0034906585f;  // 0.2 degrees
constexpr float kRestZoom = 0.002f;
// A press of up to this many ticks without camera input counts as a tap.
constexpr int kTapTicks = 9;
constexpr float kInterestMin = 1.0f, kInterestMax = 20000.0f;
constexpr float kCentreMinDistance = 50.0f;
constexpr float kDefaultDistance = 300.0f;
constexpr float kCutMinMove = 40.0f;
// The cosine of 30 degrees: a smaller dot product means a sharper turn within one tick.
constexpr float kCutMaxTurnDot = 0.866f;
constexpr uint16_t kPadZ = 0x0010;
constexpr uint16_t kPadR = 0x0020;
constexpr uint16_t kPadL = 0x0040;
constexpr int kStickDeadZone = 15;
constexpr float kStickRange = 80.0f;
constexpr int kTriggerDeadZone = 40;
constexpr float kTriggerRange = 150.0f;

// The test pattern: Z held with the C-stick moving for 90 of every 150 ticks, L then R pressed within it,
// and a tap of Z every 300 ticks.
constexpr int kSweepPeriod = 150;
constexpr int kSweepHeld = 90;
constexpr int kSweepLFirst = 30, kSweepLLast = 49;
constexpr int kSweepRFirst = 60, kSweepRLast = 74;
constexpr int kTapPeriod = 300;
// Four ticks, within the tap limit, and in the part of the period where the sweep has let go of Z.
constexpr int kTapFirst = 120, kTapLast = 123;
constexpr float kSweepXRate = 0.07f, kSweepYRate = 0.042f;
constexpr float kSweepXSize = 90.0f, kSweepYSize = 70.0f;
constexpr uint8_t kSweepTrigger = 200;

enum class CamTest { Off, Sweep, Hold };

struct Stats {
    uint32_t moved_ticks = 0, resets = 0, cuts = 0, model_camera_ticks = 0, pad_reads = 0;
    float max_yaw = 0, max_tilt = 0, min_zoom = 0, max_zoom = 0;
};

struct FreeCamera {
    bool enabled = false;
    bool in_battle = false;
    bool started = false;
    // Letting go after a hold keeps the view; a tap still eases it back.
    bool stay = false;
    float yaw = 0, tilt = 0, zoom = 0;
    // The base distance and centre are refreshed by the step and reused by every orbit built until
    // the next one; the centre is in world space.
    float d0 = 0, radius = 0;
    float centre[3] = {};
    bool z_held = false;
    // Z went down in this battle and no camera input came with it yet: the game gets
    // the press when Z is let go, so Z still picks Special at a command menu.
    bool z_for_game = false;
    // The last pad read's input after dead zones: sticks from -1 to 1, triggers from 0 to 1.
    float cx = 0, cy = 0, l = 0, r = 0;
    // The step's own memory of Z, apart from the filter's, so each finds the press and release
    // edges at its own rate.
    bool z_was_held = false;
    int held_ticks = 0;
    bool moved_while_held = false;
    bool easing = false;
    float last_pos[3] = {}, last_fwd[3] = {};
    bool last_known = false;
    int ticks = 0;
    Stats stats;
};

FreeCamera g_cam;
// Kept outside the record, so clearing that at a battle's end does not set the number back to one
// a reader has already seen.
uint32_t g_generation = 0;
CamTest g_test = CamTest::Off;
bool g_test_read = false;

// Reads the switch once; a text other than the two known ones leaves the test off.
void read_test_switch() {
    if (g_test_read) return;
    g_test_read = true;
    const char* text = platform::env_switch(platform::EnvSwitch::VsCamTest);
    if (text == nullptr) return;
    if (std::strcmp(text, "sweep") == 0) g_test = CamTest::Sweep;
    else if (std::strcmp(text, "hold") == 0) g_test = CamTest::Hold;
    if (g_test != CamTest::Off)
        std::printf("[vscam] test hooks: %s\n", g_test == CamTest::Sweep
                                                    ? "Z held and the C-stick moved in a pattern in every versus battle"
                                                    : "the same, the orbit kept when Z is let go");
}

void sweep(PadStatus* pad, int t) {
    const int a = t % kSweepPeriod;
    if (a < kSweepHeld) {
        pad->buttons = static_cast<uint16_t>(pad->buttons | kPadZ);
        pad->cstick_x = static_cast<int8_t>(std::cos(kSweepXRate * static_cast<float>(t)) * kSweepXSize);
        pad->cstick_y = static_cast<int8_t>(std::sin(kSweepYRate * static_cast<float>(t)) * kSweepYSize);
        if (a >= kSweepLFirst && a <= kSweepLLast) {
            pad->buttons = static_cast<uint16_t>(pad->buttons | kPadL);
            pad->trigger_l = kSweepTrigger;
        }
        if (a >= kSweepRFirst && a <= kSweepRLast) {
            pad->buttons = static_cast<uint16_t>(pad->buttons | kPadR);
            pad->trigger_r = kSweepTrigger;
        }
    } else if (t % kTapPeriod >= kTapFirst && t % kTapPeriod <= kTapLast) {
        pad->buttons = static_cast<uint16_t>(pad->buttons | kPadZ);
    }
}

// Exact comparison with zero works because both the reset and the end of easing store plain zeros.
bool at_rest() { return g_cam.yaw == 0 && g_cam.tilt == 0 && g_cam.zoom == 0; }

// Drops the orbit at once, without easing. The generation rises only if there was something to
// drop.
void reset_now() {
    const bool moved = !at_rest();
    g_cam.yaw = g_cam.tilt = g_cam.zoom = 0;
    g_cam.easing = false;
    if (moved) ++g_generation;
}

// R(a, angle) = cos I + (1 - cos) a aT + sin [a]x
void rotation(const float a[3], float angle, float out[3][3]) {
    // The axis must have unit length, or the result is no longer a rotation; angle 0 gives the
    // identity.
    const float c = std::cos(angle), s = std::sin(angle);
    const float cross[3][3] = {{0, -a[2], a[1]}, {a[2], 0, -a[0]}, {-a[1], a[0], 0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i][j] = (i == j ? c : 0.0f) + (1 - c) * a[i] * a[j] + s * cross[i][j];
}

float stick_axis(int v) {
    if (v >= -kStickDeadZone && v <= kStickDeadZone) return 0;
    // Measured from the edge of the dead zone, so there is no jump there: 16 gives 0, 56 gives
    // 0.5, and 96 or more gives 1.
    const float x = v > 0 ? (v - (kStickDeadZone + 1)) / kStickRange : (v + (kStickDeadZone + 1)) / kStickRange;
    return std::clamp(x, -1.0f, 1.0f);
}

float trigger_amount(bool digital, int analog) {
    // The digital click counts as full pull whatever the analog value; otherwise 40 gives 0, 115
    // gives 0.5 and 190 or more gives 1.
    if (digital) return 1;
    if (analog <= kTriggerDeadZone) return 0;
    return std::min(1.0f, (analog - kTriggerDeadZone) / kTriggerRange);
}

void world_to_view(const VsMtx v, const float p[3], float out[3]) {
    for (int r = 0; r < 3; ++r) out[r] = v[r][0] * p[0] + v[r][1] * p[1] + v[r][2] * p[2] + v[r][3];
}

void report_battle_end() {
    const Stats& s = g_cam.stats;
    std::printf("[vscam] battle over: the view moved on %u ticks (yaw up to %.0f deg, tilt up to %.0f deg, zoom "
                "%.2f-%.2f), %u resets, %u cuts of the game's camera, %u ticks of a model camera, %u pad reads with "
                "the camera input taken off\n",
                s.moved_ticks, static_cast<double>(s.max_yaw * kDegPerRad),
                static_cast<double>(s.max_tilt * kDegPerRad), std::exp(static_cast<double>(s.min_zoom)),
                std::exp(static_cast<double>(s.max_zoom)), s.resets, s.cuts, s.model_camera_ticks, s.pad_reads);
}

// The game camera's position, forward direction and base distance.
bool read_game_camera(const VsMtx v, float pos[3], float fwd[3], float* d0) {
    for (int i = 0; i < 3; ++i) {
        // A view matrix holds a rotation R and an offset t, so the camera stands at minus R
        // transposed times t. It looks along its negative z axis, hence the negated third row.
        pos[i] = -(v[0][i] * v[0][3] + v[1][i] * v[1][3] + v[2][i] * v[2][3]);
        fwd[i] = -v[2][i];
    }
    Vec interest;
    if (effect_camera_get_interest(0, &interest)) {
        const float dx = interest.x - pos[0], dy = interest.y - pos[1], dz = interest.z - pos[2];
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d > kInterestMin && d < kInterestMax) {
            *d0 = d;
            return true;
        }
    }
    // Without a usable interest point the base distance is how far the battle's centre lies along
    // the view direction. A centre less than 50 ahead, or behind the camera, gives the default of
    // 300 instead.
    const float along = (g_cam.centre[0] - pos[0]) * fwd[0] + (g_cam.centre[1] - pos[1]) * fwd[1] +
                        (g_cam.centre[2] - pos[2]) * fwd[2];
    *d0 = along > kCentreMinDistance ? along : kDefaultDistance;
    return true;
}

// Finds a jump of the game's camera by comparing it with the last tick, as an orbit set for one
// shot would not fit the next. It runs before steering, so input held through a cut starts again
// from zero.
void detect_cut(const float pos[3], const float fwd[3]) {
    if (g_cam.last_known && !at_rest()) {
        float moved = 0, dot = 0;
        for (int i = 0; i < 3; ++i) {
            moved += (pos[i] - g_cam.last_pos[i]) * (pos[i] - g_cam.last_pos[i]);
            dot += fwd[i] * g_cam.last_fwd[i];
        }
        moved = std::sqrt(moved);
        // The allowed move grows with the distance: 100 units at a base distance of 400, but not
        // less than 40 when close.
        if (moved > std::max(g_cam.d0 / 4, kCutMinMove) || dot < kCutMaxTurnDot) {
            std::printf("[vscam] the game's camera cut (moved %.0f, turned %.0f deg): the view back to the game's\n",
                        static_cast<double>(moved),
                        static_cast<double>(std::acos(std::clamp(dot, -1.0f, 1.0f)) * kDegPerRad));
            reset_now();
            ++g_cam.stats.cuts;
        }
    }
    // Stored even at rest, so the first tick after the view moves has a current position to
    // compare with.
    std::memcpy(g_cam.last_pos, pos, sizeof g_cam.last_pos);
    std::memcpy(g_cam.last_fwd, fwd, sizeof g_cam.last_fwd);
    g_cam.last_known = true;
}

// While Z is held it adds the input to the orbit; on release it chooses between keeping and
// easing, then carries the easing on tick by tick. Tilt is not limited here: the step takes the
// limited value back from the orbit it builds.
void steer() {
    FreeCamera& c = g_cam;
    if (c.z_held) {
        ++c.held_ticks;
        if (c.cx != 0 || c.cy != 0 || c.l != 0 || c.r != 0) c.moved_while_held = true;
        c.yaw += c.cx * kYawPerTickRad;
        c.tilt += c.cy * kTiltPerTickRad;
        // One wrap is enough, as a tick adds at most 4 degrees. Staying within half a turn makes
        // the easing go back the short way: 190 degrees becomes -170.
        if (c.yaw > kPi) c.yaw -= 2 * kPi;
        if (c.yaw < -kPi) c.yaw += 2 * kPi;
        // L raises the distance and R lowers it; both pulled equally cancel out.
        c.zoom = std::clamp(c.zoom + (c.l - c.r) * kZoomPerTick, kMinZoom, kMaxZoom);
        c.easing = false;
        ++g_generation;
    } else {
        if (c.z_was_held) {
            // A long press or one with camera input was a hold, so only the stay rule decides. A
            // short, still press is a tap and eases back even where the view stays.
            if (c.held_ticks > kTapTicks || c.moved_while_held) {
                if (!c.stay) c.easing = true;
            } else if (at_rest()) {
                c.easing = true;
            } else {
                std::printf("[vscam] Z tapped: the view eases back to the game's\n");
                ++c.stats.resets;
                c.easing = true;
            }
            c.held_ticks = 0;
            c.moved_while_held = false;
        }
        if (c.easing && !at_rest()) {
            c.yaw *= kEaseFactor;
            c.tilt *= kEaseFactor;
            c.zoom *= kEaseFactor;
            // Multiplying alone would take very long to reach zero, so small remainders are set to
            // it; until then the view counts as moved.
            if (std::fabs(c.yaw) < kRestAngleRad && std::fabs(c.tilt) < kRestAngleRad && std::fabs(c.zoom) < kRestZoom) {
                c.yaw = c.tilt = c.zoom = 0;
                c.easing = false;
            }
            ++g_generation;
        }
    }
    c.z_was_held = c.z_held;
}

VscamOrbitInput orbit_input(const VsMtx view) {
    VscamOrbitInput in{.d0 = g_cam.d0, .centre = {}, .radius = g_cam.radius, .yaw = g_cam.yaw, .tilt = g_cam.tilt,
                       .zoom = g_cam.zoom};
    // The centre is stored in world space, but the orbit is worked out in the space of the view
    // passed in.
    world_to_view(view, g_cam.centre, in.centre);
    return in;
}

}  // namespace

// Works in the game's view space, with the camera at the origin and the pivot at distance d along
// negative z. With yaw, tilt and zoom all 0 the moved camera lands on the origin again and the
// result is the identity.
void vscam_build_orbit(const VsMtx m, const VscamOrbitInput& in, VsMtx out, float* tilt_used, float* distance_used) {
    // The second column of the view matrix is the world's up axis seen in view space; its z part
    // gives the camera's elevation.
    float u[3] = {m[0][1], m[1][1], m[2][1]};
    const float ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    if (ul == 0) {
        u[0] = 0, u[1] = 1, u[2] = 0;
    } else {
        for (float& x : u) x /= ul;
    }
    const float e = std::asin(std::clamp(u[2], -1.0f, 1.0f));
    // The tilt is limited so that elevation stays between 5 and 80 degrees: at 30 degrees it may
    // run from -25 to 50. Zero is kept inside the range, so a game camera already beyond a limit
    // is not pushed by it.
    const float lo = std::min(0.0f, kMinElevationRad - e);
    const float hi = std::max(0.0f, kMaxElevationRad - e);
    const float tilt = in.tilt < lo ? lo : std::min(in.tilt, hi);
    static const float kXAxis[3] = {1, 0, 0};
    float x[3][3], y[3][3], a[3][3];
    // Tilt about the view's x axis comes first, then yaw about the world's up axis, so turning
    // around the pivot does not roll the horizon.
    rotation(kXAxis, -tilt, x);
    rotation(u, in.yaw, y);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) a[i][j] = y[i][0] * x[0][j] + y[i][1] * x[1][j] + y[i][2] * x[2][j];
    const float d = std::max(1.0f, in.d0);
    float dist = std::min(kMaxZoomFactor * d, std::max(kMinZoomFactor * d, d * std::exp(in.zoom)));
    const float p[3] = {0, 0, -d};
    // The moved camera's backward direction: the camera sits at the pivot plus the distance times
    // this.
    const float k[3] = {a[0][2], a[1][2], a[2][2]};
    if (in.radius > 0) {
        const float* c = in.centre;
        // The camera must stay within a sphere around the battle's centre. The sphere is widened
        // to reach the game's own camera, so a shot from outside the arena radius is not pulled in
        // at rest.
        const float bound = std::max(in.radius, std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]));
        const float pc[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
        const float along = k[0] * pc[0] + k[1] * pc[1] + k[2] * pc[2];
        const float disc = along * along - (pc[0] * pc[0] + pc[1] * pc[1] + pc[2] * pc[2] - bound * bound);
        if (disc >= 0) {
            // The far point where the line from the pivot leaves the sphere. With the pivot on the
            // centre, a bound of 500 and a base distance of 300, full zoom out asks for 600 and
            // gets 500. A line that misses the sphere is not limited.
            const float t = std::sqrt(disc) - along;
            if (t < dist) dist = std::max(t, kMinLimitedDistance);
        }
    }
    const float cam[3] = {p[0] + dist * k[0], p[1] + dist * k[1], p[2] + dist * k[2]};
    for (int r = 0; r < 3; ++r) {
        // The inverse of a rigid transform: the rotation is transposed and the offset is minus
        // that transpose times the camera's position.
        for (int c = 0; c < 3; ++c) out[r][c] = a[c][r];
        out[r][3] = -(a[0][r] * cam[0] + a[1][r] * cam[1] + a[2][r] * cam[2]);
    }
    if (tilt_used != nullptr) *tilt_used = tilt;
    if (distance_used != nullptr) *distance_used = dist;
}

// The order matters: the base distance must be read before the cut test and the steering, and the
// limits are applied after the input has been added.
void vscam_frame(int in_versus_battle) {
    FreeCamera& c = g_cam;
    if (!in_versus_battle) {
        if (c.started && c.enabled) report_battle_end();
        // The reset comes before the record is cleared, so that a moved view still raises the
        // generation.
        reset_now();
        // Z is carried over the clearing, so one held since before the battle does not look like a
        // new press to the pad filter.
        const bool z = c.z_held;
        c = FreeCamera{};
        c.z_held = z;
        return;
    }
    if (!c.started) {
        c.started = true;
        c.in_battle = true;
        // Read on the battle's first tick only; a later change of the setting takes effect in the
        // next battle.
        c.enabled = settings_get_int("versus.free_camera") != 0;
        c.stay = versus_online().replay_playing() != 0 || g_test == CamTest::Hold;
        if (!c.enabled) return;
        std::printf("[vscam] arena %d: the free camera is on (%s)\n", battle_state().arena,
                    c.stay ? "the view stays where it is put" : "the view eases back when Z is let go");
    }
    if (!c.enabled) return;
    ++c.ticks;
    const BattleState& b = battle_state();
    const ArenaDef* arena = arena_def_get(b.arena);
    // A radius of 0 switches the distance limit off.
    c.radius = arena != nullptr ? arena->cam_max : 0;
    c.centre[0] = b.cam_center.x, c.centre[1] = b.cam_center.y, c.centre[2] = b.cam_center.z;
    if (effect_model_camera_active()) {
        // An effect's cinematic owns the picture: an orbit would turn a view that is
        // not the game camera's, so the view goes back and Z starts afresh after it.
        if (!at_rest()) {
            std::printf("[vscam] a model camera started: the view back to the game's\n");
            reset_now();
        }
        ++c.stats.model_camera_ticks;
        // Forgetting the last position keeps the jump out of the cinematic from counting as a cut.
        c.last_known = false;
        c.z_was_held = c.z_held;
        return;
    }
    SBL_CObj* camera = effect_camera_get(0);
    if (camera == nullptr) return;
    float pos[3], fwd[3];
    read_game_camera(camera->view_mtx, pos, fwd, &c.d0);
    detect_cut(pos, fwd);
    steer();
    if (at_rest()) return;
    float tilt = 0, dist = 0;
    VsMtx orbit;
    vscam_build_orbit(camera->view_mtx, orbit_input(camera->view_mtx), orbit, &tilt, &dist);
    // Stores what was really used. Without this, input pushed against a limit would pile up and
    // have to be undone before the view moved back.
    c.tilt = tilt;
    // Takes only a lower zoom: a distance cut from 600 to 500 at base 300 turns 0.69 into 0.51.
    if (dist > 0 && c.d0 > 0) c.zoom = std::min(c.zoom, std::log(dist / c.d0));
    Stats& s = c.stats;
    ++s.moved_ticks;
    s.max_yaw = std::max(s.max_yaw, std::fabs(c.yaw));
    s.max_tilt = std::max(s.max_tilt, std::fabs(c.tilt));
    s.min_zoom = std::min(s.min_zoom, c.zoom);
    s.max_zoom = std::max(s.max_zoom, c.zoom);
}

void vscam_pad_filter(PadStatus* pad) {
    read_test_switch();
    FreeCamera& c = g_cam;
    if (pad == nullptr || pad->error != 0) {
        // A missing pad counts as Z let go, but the pending press is dropped rather than handed to
        // the game.
        c.z_held = false;
        c.z_for_game = false;
        c.cx = c.cy = c.l = c.r = 0;
        return;
    }
    // Written into the pad before sampling, so the pattern takes the same path as real input.
    if (g_test != CamTest::Off && c.enabled && c.in_battle) sweep(pad, c.ticks);
    const bool z_was_held = c.z_held;
    c.z_held = (pad->buttons & kPadZ) != 0;
    c.cx = stick_axis(pad->cstick_x);
    c.cy = stick_axis(pad->cstick_y);
    c.l = trigger_amount((pad->buttons & kPadL) != 0, pad->trigger_l);
    c.r = trigger_amount((pad->buttons & kPadR) != 0, pad->trigger_r);
    if (!c.enabled || !c.in_battle) {
        c.z_for_game = false;
        return;
    }
    if (!c.z_held) {
        // Z let go with no camera input since it went down: a press of the game's Z,
        // on this one read, before the lockstep, so both sides see the same press.
        if (c.z_for_game) {
            pad->buttons = static_cast<uint16_t>(pad->buttons | kPadZ);
            std::printf("[vscam] Z let go without moving the view: the game gets its press\n");
        }
        c.z_for_game = false;
        return;
    }
    // Only a fresh press can become the game's; any camera input while Z is down cancels it for
    // good. A tap that resets a moved view still reaches the game as a press.
    if (!z_was_held) c.z_for_game = true;
    if (c.cx != 0 || c.cy != 0 || c.l != 0 || c.r != 0) c.z_for_game = false;
    // Everything the camera uses is removed while Z is held, even when it is idle, so the game
    // does not act on the same input.
    pad->buttons = static_cast<uint16_t>(pad->buttons & ~(kPadZ | kPadR | kPadL));
    pad->cstick_x = pad->cstick_y = 0;
    pad->trigger_l = pad->trigger_r = 0;
    ++c.stats.pad_reads;
}

void versus_free_camera_state(VersusFreeCameraState* out) {
    const FreeCamera& c = g_cam;
    out->active = c.enabled && c.in_battle ? 1 : 0;
    out->z_held = vscam_z_held();
    out->moved = vscam_moved();
    out->stays = c.stay ? 1 : 0;
    out->ticks = c.ticks;
}

int vscam_moved() { return g_cam.enabled && !at_rest() ? 1 : 0; }
int vscam_z_held() { return g_cam.enabled && g_cam.in_battle && g_cam.z_held ? 1 : 0; }
uint32_t vscam_generation() { return g_generation; }

// Uses the distance and centre of the last step with the caller's view. It changes no state, so it
// may be called any number of times per tick.
int vscam_orbit(const VsMtx view, VsMtx out) {
    if (!vscam_moved()) {
        static const float kIdentity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        std::memcpy(out, kIdentity, sizeof kIdentity);
        return 0;
    }
    vscam_build_orbit(view, orbit_input(view), out, nullptr, nullptr);
    return 1;
}
