// The map camera's orbit, zoom and follow, the pointer's stick and edges, the
// glow of what lies under the pointer, and the ambient clouds' steps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "port/core/src/game/map/map_pointer.h"
#include "tests/port/core/game/map/map_field_fixture.h"

namespace {

// Calls the camera, pointer, hover and ambient updates directly, one call standing for one frame,
// and checks the shared map state and pointer after each. Stick and trigger values are written
// straight into the pointer's pad, so no controller frame or input mode takes part. The pointer
// update raises flags that the camera reads, and the hover update fills the fields that tell what
// lies under the pointer.
class MapPointerTest : public MapField {
public:
    // The order matters: map_pointer_init comes first, then the pitch and distance the tests count
    // on. Both start strictly inside their limits, -1.4 to -0.1 and 100 to 700, so a limit is
    // reached only by moving.
    void SetUp() override {
        MapField::SetUp();
        map_pointer_init();
        state().camera_pitch = -1.05f;
        state().camera_distance = 500.0f;
    }
    // Returns a reference, so a test that assigns to it changes the pad the updates read.
    MapPad& pad() { return map_get_pointer().pad; }
};

// Each case holds one control far longer than needed and expects the exact limit, while the other
// value stays at its start. R at 255 adds 25.5 a frame, so 500 reaches 700 in 8 frames of the
// 2000.
TEST_F(MapPointerTest, OrbitAndZoomStayInsideTheirLimits) {
    struct Case {
        const char* name;
        MapPad pad;
        float pitch, distance;
    };
    const Case cases[] = {
        {"C-stick up", {0, 0, 0, 127, 0, 0}, -0.1f, 500.0f},
        {"C-stick down", {0, 0, 0, -128, 0, 0}, -1.4f, 500.0f},
        {"R held", {0, 0, 0, 0, 0, 255}, -1.05f, 700.0f},
        {"L held", {0, 0, 0, 0, 255, 0}, -1.05f, 100.0f},
    };
    for (const Case& c : cases) {
        SetUp();
        pad() = c.pad;
        for (int32_t frame = 0; frame < 2000; ++frame) map_camera_update();
        EXPECT_FLOAT_EQ(state().camera_pitch, c.pitch) << c.name;
        EXPECT_FLOAT_EQ(state().camera_distance, c.distance) << c.name;
    }
    SetUp();
    // One frame with small values shows the rates: yaw gains 50 * 0.002 = 0.1, and the distance
    // gains R minus L times 0.1, (30 - 10) * 0.1 = 2, giving 502.
    pad() = MapPad{0, 0, 50, 0, 10, 30};
    state().camera_yaw = 1.0f;
    map_camera_update();
    EXPECT_FLOAT_EQ(state().camera_yaw, 1.0f + 50 * 0.002f);
    EXPECT_FLOAT_EQ(state().camera_distance, 500.0f + 20 * 0.1f);
    pad() = MapPad{0, 0, 127, 0, 0, 0};
    // At 127 * 0.002 = 0.254 a frame the yaw would reach about 25400 without wrapping; it must
    // stay within half a turn either way.
    for (int32_t frame = 0; frame < 100000; ++frame) map_camera_update();
    EXPECT_LE(std::fabs(state().camera_yaw), 3.1416f) << "a long turn stays one turn";
}

TEST_F(MapPointerTest, TheCameraFollowsAUnitOrABase) {
    MapUnit& u = unit(1, 2, Vec{100, 0, 50}, 10);
    // The model stands apart from the unit's position, so the checks can tell which of the two the
    // camera follows.
    u.model_pos = Vec{110, 5, 60};
    base(3, Vec{-300, 0, 400}, 4, 0);
    state().pointer_flags |= kPointerFollow;
    // The focus index counts units from 1, so it is the unit's index plus one; bases start at 17,
    // and 17 + 3 below means base 3.
    state().focus_index = uint8_t(map_unit_index(1, 2) + 1);
    // With camera_frames at 0 a single update brings the focus right onto its target.
    state().camera_frames = 0;
    map_camera_update();
    EXPECT_FLOAT_EQ(state().camera_focus.x, 110.0f) << "a unit on the map is followed at its model";
    EXPECT_FLOAT_EQ(state().camera_focus.z, 60.0f);
    u.flags &= ~kUnitOnMap;
    map_camera_update();
    EXPECT_FLOAT_EQ(state().camera_focus.x, 100.0f) << "a unit in a base is followed at its position";
    state().focus_index = 17 + 3;
    map_camera_update();
    EXPECT_FLOAT_EQ(state().camera_focus.x, -300.0f);
    EXPECT_FLOAT_EQ(state().camera_focus.z, 400.0f);
}

// Moving the stick ends the follow in two places at once, the pointer's own flag and the unit's
// kUnitFollowed; a still stick leaves the follow alone.
TEST_F(MapPointerTest, TheStickStopsFollowingAndTheEdgePushesEveryFrame) {
    MapUnit& u = unit(0, 0, Vec{0, 0, 0}, 10);
    u.flags |= kUnitFollowed;
    state().focus_index = 1;
    state().pointer_flags |= kPointerFollow;
    map_pointer_update();
    EXPECT_TRUE(state().pointer_flags & kPointerFollow) << "no stick: still following";

    pad().stick_x = 100;
    // Starts 5 short of the edge, so a stick of 100 runs into it: the pointer stops at 230 and
    // kPointerPushed is raised.
    map_get_pointer().ptr_screen[0] = 225.0f;
    map_pointer_update();
    EXPECT_FALSE(state().pointer_flags & kPointerFollow);
    EXPECT_FALSE(u.flags & kUnitFollowed);
    EXPECT_FLOAT_EQ(map_get_pointer().ptr_screen[0], 230.0f);
    EXPECT_TRUE(state().pointer_flags & kPointerPushed);
    // The pointer already sits on the edge and can't move further, but the flag must be raised
    // anew in each frame that the stick is held.
    for (int32_t frame = 0; frame < 3; ++frame) {
        state().pointer_flags &= ~kPointerPushed;  // the map camera reads and clears it
        map_pointer_update();
        EXPECT_TRUE(state().pointer_flags & kPointerPushed) << "frame " << frame;
    }
}

// The unit stands at 1500, beyond the map's 1440. The pointer stops with its whole circle inside:
// 1440 less the radius of 20 and a margin of 2, so 1418 on both axes.
TEST_F(MapPointerTest, AFollowedPointerStaysInsideTheMap) {
    unit(0, 0, Vec{1500, 0, -1500}, 10);
    state().focus_index = 1;
    state().pointer_flags |= kPointerFollow;
    map_get_pointer().ptr_radius = 20.0f;
    map_pointer_update();
    EXPECT_FLOAT_EQ(map_get_pointer().ptr.x, 1440.0f - 22.0f);
    EXPECT_FLOAT_EQ(map_get_pointer().ptr.z, -(1440.0f - 22.0f));
    // The pointer's light follows it, 40 above the ground under it.
    const MapPointer& p = map_get_pointer();
    EXPECT_FLOAT_EQ(p.light_pos.x, p.ptr.x);
    EXPECT_FLOAT_EQ(p.light_pos.y, p.ptr.y + p.ptr_ground + 40.0f);
    EXPECT_FLOAT_EQ(p.light_pos.z, p.ptr.z);
}

// The arguments are the brightest glow, the dimmest, the fade per frame once left, and the pulse's
// step per frame while hovered.
TEST_F(MapPointerTest, AUnitUnderThePointerPulsesAndFadesWhenLeft) {
    MapUnit& u = unit(0, 0, Vec{0, 0, 0}, 10);
    map_get_pointer().ptr = Vec{5, 0, 0};
    std::vector<int32_t> glow;
    for (int32_t frame = 0; frame < 40; ++frame) {
        map_hover_update(128, 32, 8, 6);
        glow.push_back(u.glow);
    }
    // The first frame leaves the glow at 0 and the second lifts it to 32. Sixteen steps of 6 then
    // reach 128, and the next one turns back to 122.
    const std::vector<int32_t> start = {0, 32, 38, 44, 50, 56, 62, 68, 74, 80, 86, 92, 98, 104, 110, 116, 122, 128, 122};
    EXPECT_EQ(std::vector<int32_t>(glow.begin(), glow.begin() + int32_t(start.size())), start);
    // Skips entry 0, the one frame before the glow has jumped to its lower limit.
    for (size_t i = 1; i < glow.size(); ++i) {
        EXPECT_GE(glow[i], 32);
        EXPECT_LE(glow[i], 128);
    }
    EXPECT_EQ(state().hover_count, 1);
    map_get_pointer().ptr = Vec{500, 0, 500};
    const int32_t before = u.glow;
    map_hover_update(128, 32, 8, 6);
    // The glow is at least 32 here, so the full fade of 8 fits. The flags for hovering and for
    // rising are cleared in the same call.
    EXPECT_EQ(u.glow, before - 8);
    EXPECT_FALSE(u.flags & (kUnitHovered | kUnitGlowRising));
    EXPECT_EQ(state().hover_count, 0);
}

// The pointer at 5 covers both the player unit at 0 and the enemy at 10. The count is 2, while
// kind and index name the enemy.
TEST_F(MapPointerTest, HoverCountsEveryThingUnderThePointerAndTheLastOneWins) {
    unit(0, 1, Vec{0, 0, 0}, 10);
    unit(1, 3, Vec{10, 0, 0}, 10);
    base(2, Vec{1000, 0, 1000}, 4, 0);
    map_get_pointer().ptr = Vec{5, 0, 0};
    // Zeroed before each call so that a 1 afterwards comes from that call. The guide is rebuilt
    // when the kind of thing hovered changes, as from an enemy to a base.
    state().guide_rebuild = 0;
    map_hover_update(128, 32, 8, 6);
    EXPECT_EQ(state().hover_count, 2);
    EXPECT_EQ(state().hover_kind, kHoverEnemy);
    EXPECT_EQ(state().hover_index, 3);
    EXPECT_EQ(state().guide_rebuild, 1);

    state().guide_rebuild = 0;
    map_get_pointer().ptr = Vec{1000, 0, 1000};
    map_hover_update(128, 32, 8, 6);
    EXPECT_EQ(state().hover_kind, kHoverBase);
    EXPECT_EQ(state().hover_index, 2);
    EXPECT_EQ(state().hover_count, 1);
    EXPECT_EQ(state().guide_rebuild, 1);

    // Another base alone under the pointer: only the index changes, the guide stays.
    base(5, Vec{-1000, 0, -1000}, 4, 1);
    state().guide_rebuild = 0;
    map_get_pointer().ptr = Vec{-1000, 0, -1000};
    map_hover_update(128, 32, 8, 6);
    EXPECT_EQ(state().hover_index, 5);
    EXPECT_EQ(state().guide_rebuild, 0);
}

TEST_F(MapPointerTest, CloudParticlesRiseFadeAndAreReborn) {
    map_ambient_init();
    HudParticles& sparks = map_cloud(kCloudSparks);
    HudParticle& p = sparks.particles[0];
    // The values are x, y, z, alpha and age. An alpha of 2 lasts two updates: the first lifts y by
    // 0.4 and leaves 1, the second uses up the rest and the spark is reborn.
    p = HudParticle{1, 2, 3, 2, 5};
    map_sparks_update();
    EXPECT_FLOAT_EQ(p.y, 2.4f);
    EXPECT_EQ(p.alpha, 1);
    map_sparks_update();
    EXPECT_FLOAT_EQ(p.y, 0.0f) << "reborn on the ground";
    EXPECT_EQ(p.alpha, 32);
    // A reborn particle gets an age from -7 to 0, and one whose age is not above 0 does not move
    // yet, so it waits before rising.
    EXPECT_LE(p.age, 0);
    EXPECT_GE(p.age, -7);
    // One statement fills the particle and keeps a copy of it, so the check compares against the
    // state before the update.
    const HudParticle unborn = sparks.particles[1] = HudParticle{1, 2, 3, 9, 0};
    map_sparks_update();
    EXPECT_FLOAT_EQ(sparks.particles[1].y, unborn.y) << "a particle not yet born waits";

    HudParticles& ripples = map_cloud(kCloudRipples);
    HudParticle& r = ripples.particles[3];
    // A ripple spreads as it rises: x goes from 10 to 11 and z from -10 to -11, both away from the
    // middle, and the alpha drops by 8.
    r = HudParticle{10, 20, -10, 100, 1};
    map_ripples_update();
    EXPECT_FLOAT_EQ(r.x, 11.0f);
    EXPECT_FLOAT_EQ(r.y, 21.0f);
    EXPECT_FLOAT_EQ(r.z, -11.0f);
    EXPECT_EQ(r.alpha, 92);
}

// Each cloud fades by its own step; a faded ripple is reborn at height 20 on its
// particle's circle of radius (i mod 5) + 5, a faded spark or smoke puff on the ground.
TEST_F(MapPointerTest, EachCloudFadesByItsStepAndRipplesAreRebornOnTheirCircle) {
    map_ambient_init();
    struct Case {
        int32_t cloud;
        uint8_t fall;
    };
    for (const Case& c : {Case{kCloudSparks, 1}, Case{kCloudSmoke, 4}, Case{kCloudRipples, 8}}) {
        HudParticle& p = map_cloud(c.cloud).particles[0];
        // An age of 1 makes the particle a living one, and an alpha of 40 is high enough that no
        // cloud's step ends it: 39, 36 and 32 remain.
        p = HudParticle{1, 2, 3, 40, 1};
        c.cloud == kCloudRipples ? map_ripples_update() : c.cloud == kCloudSmoke ? map_smoke_update() : map_sparks_update();
        EXPECT_EQ(p.alpha, 40 - c.fall) << "cloud " << c.cloud;
    }
    HudParticles& ripples = map_cloud(kCloudRipples);
    // The three indices give radii 5, 8 and 7; 7 also shows the wrap, 7 mod 5 + 5.
    for (int32_t i : {0, 3, 7}) {
        HudParticle& r = ripples.particles[i];
        // An alpha of 8 is exactly one ripple step, so a single update brings the rebirth. The
        // position at 50 lies far off the circle, so a ripple left in place would fail.
        r = HudParticle{50, 50, 50, 8, 1};
        map_ripples_update();
        EXPECT_NEAR(std::sqrt(r.x * r.x + r.z * r.z), float(i % 5 + 5), 0.01f) << "ripple " << i;
        EXPECT_FLOAT_EQ(r.y, 20.0f);
        // The alpha starts again from the cloud's own colour, not from a fixed number.
        EXPECT_EQ(r.alpha, ripples.color[3]);
        EXPECT_LE(r.age, 0);
        EXPECT_GE(r.age, -7);
    }
}

TEST_F(MapPointerTest, TheTrailFanTurnsAndTheCellCentreIsOnTheGrid) {
    map_ambient_init();
    // Taken as a copy, so it still holds the old angle when the update turns the fan by 0.02.
    const Vec first = map_trail_fan().angles[0];
    EXPECT_GE(first.x, 0.0f);
    EXPECT_LT(first.x, 6.2832f);
    map_scroll_update();
    EXPECT_FLOAT_EQ(map_trail_fan().angles[0].y, first.y + 0.02f);
    // The y of 7 is there to show that map_cell_center sets only x and z. Cell 45, 0 lies at x 0
    // on the map's edge, z -1440.
    Vec c{0, 7, 0};
    map_cell_center(&c, 45, 0);
    EXPECT_FLOAT_EQ(c.x, 0.0f);
    EXPECT_FLOAT_EQ(c.y, 7.0f);
    EXPECT_FLOAT_EQ(c.z, -1440.0f);
}

}  // namespace
