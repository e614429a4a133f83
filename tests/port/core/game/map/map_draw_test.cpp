// The map's 3D pass: rings of units and bases, the tower's range, the pointer
// ring on the ground, and the trails that units leave when they stop.
#include <gtest/gtest.h>

#include <cmath>

#include "port/core/include/game/sbl/mtx.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/map/map_base_window.h"
#include "port/core/src/game/map/map_draw.h"
#include "port/core/src/game/map/map_modes.h"
#include "port/core/src/game/map/map_pointer.h"
#include "port/core/src/game/map/map_scene.h"
#include "port/core/src/game/map/map_windows.h"
#include "tests/port/core/game/draw/draw_fixture.h"
#include "tests/port/core/game/map/map_field_fixture.h"
#include "tests/support/core_pad_buttons.h"
#include "tests/support/game_pad_frames.h"

namespace {

class MapDraw : public MapField {
public:
    void SetUp() override {
        MapField::SetUp();
        map_pointer_init();
        map_ambient_init();
        map_draw_init();
    }
    void ground(float height, uint8_t type) {
        MapTerrain& t = *map_get_terrain_file();
        for (float& h : t.heights) h = height;
        for (uint8_t& c : t.cells) c = type;
    }
};

TEST_F(MapDraw, TheTowerRangeComesFromTheTwoFacilities) {
    struct Case {
        uint8_t a, b;
        float radius;
    };
    const Case cases[] = {{1, 5, 500}, {5, 2, 500}, {1, 0, 250}, {0, 2, 250}, {1, 2, 250}, {0, 0, 0}, {6, 5, 0}, {3, 4, 0}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(map_tower_ring_radius(c.a, c.b), c.radius) << int(c.a) << ", " << int(c.b);
}

TEST_F(MapDraw, RingsTakeTheirSideOrTheBasesOwnerColour) {
    unit(0, 0, Vec{0, 0, 0}, 20);
    unit(1, 0, Vec{100, 0, 0}, 30);
    base(0, Vec{200, 0, 0}, 4, 1);
    base(1, Vec{300, 0, 0}, 5, kBaseOwnerNobody);
    map_rings_init();
    const MapUnit* r = map_units();
    EXPECT_EQ(r[0].ring_color, 0x10801020u);
    EXPECT_EQ(r[8].ring_color, 0x80101020u);
    EXPECT_EQ(r[16].ring_color, 0x80101020u);
    EXPECT_EQ(r[17].ring_color, 0x80601020u);
    EXPECT_FLOAT_EQ(r[17].ring_radius, 50.0f);
    for (int32_t i = 0; i < kRingPoints; ++i)
        EXPECT_NEAR(std::hypot(r[8].ring[i].x, r[8].ring[i].z), 30.0f, 0.01f) << "point " << i;
    EXPECT_FLOAT_EQ(r[0].ring[0].z, 20.0f) << "point 0 lies straight ahead";
}

TEST_F(MapDraw, ThePointerRingStandsOnTheGroundButNotBelowZeroOnArena2Terrain) {
    map_get_pointer().ptr = Vec{100, 0, 100};
    map_get_pointer().ptr_radius = 20.0f;
    struct Case {
        uint8_t type;
        float y;
    };
    for (const Case& c : {Case{2, 0.5f}, Case{4, -19.5f}}) {
        ground(-20.0f, c.type);
        map_draw_3d();
        const Vec* points = map_pointer_ring_points();
        for (int32_t i = 0; i < kRingPoints; ++i) EXPECT_FLOAT_EQ(points[i].y, c.y) << "type " << int(c.type);
        EXPECT_NEAR(std::hypot(points[5].x - 100.0f, points[5].z - 100.0f), 20.0f, 0.01f);
    }
    EXPECT_FLOAT_EQ(state().dest.x, 100.0f) << "the destination takes the pointer's point";
}

TEST_F(MapDraw, ATowerRingNearTheEdgeIsClampedToTheMap) {
    MapBase& b = base(0, Vec{1400, 0, 0}, 4, 0);
    b.facility[0] = kFacilityGroundTower;
    state().hover_count = 1;
    state().hover_kind = kHoverBase;
    state().hover_index = 0;
    map_draw_3d();
    const Vec* points = map_tower_ring_points();
    EXPECT_FLOAT_EQ(points[8].x, 1440.0f) << "a quarter turn lies 250 east, past the edge";
    for (int32_t i = 0; i < kRingPoints; ++i) EXPECT_LE(points[i].x, 1440.0f);
}

TEST_F(MapDraw, AUnitThatStopsLeavesATrailThatSpreadsAndFades) {
    const Vec eye{0, 280, 792}, interest{0, 0, 0};
    ASSERT_EQ(effect_camera_set_view(0, &eye, &interest), 1);
    ASSERT_EQ(effect_camera_select(0), 1);
    MapUnit& u = unit(0, 0, Vec{300, 12, -200}, 10);
    u.flags |= kUnitMoving;
    map_draw_3d();
    EXPECT_FLOAT_EQ(map_unit_draw(0).trail_scale[0], 0.2f);
    EXPECT_EQ(u.trail_alpha, 48);
    u.flags &= ~kUnitMoving;
    const float scales[] = {0.4f, 0.6f, 0.8f};
    const uint8_t alphas[] = {46, 44, 42};
    for (int32_t frame = 0; frame < 3; ++frame) {
        map_draw_3d();
        EXPECT_NEAR(map_unit_draw(0).trail_scale[2], scales[frame], 1e-5f) << "frame " << frame;
        EXPECT_EQ(u.trail_alpha, alphas[frame]) << "frame " << frame;
    }
    for (int32_t frame = 0; frame < 40; ++frame) map_draw_3d();
    EXPECT_FLOAT_EQ(map_unit_draw(0).trail_scale[1], 3.0f);
    EXPECT_EQ(u.trail_alpha, 0);
    // The fan is drawn about the unit: its transform carries the unit's place
    // through the camera's view, whatever its scale.
    Mtx view;
    effect_camera_view_mtx(view);
    Vec at;
    mtx_mult_vec(view, &u.pos, &at);
    const HudTransform& trail = map_unit_trail_transform(0);
    EXPECT_NEAR(trail.matrix[0][3], at.x, 0.05f);
    EXPECT_NEAR(trail.matrix[1][3], at.y, 0.05f);
    EXPECT_NEAR(trail.matrix[2][3], at.z, 0.05f);
    effect_camera_end();
}

// The fan is drawn at the scales of its own frame: a unit that stops after walking
// again starts small, not at the spread of its last stop.
TEST_F(MapDraw, AStoppingUnitsTrailIsDrawnAtThisFramesScale) {
    const Vec eye{0, 280, 792}, interest{0, 0, 0};
    ASSERT_EQ(effect_camera_set_view(0, &eye, &interest), 1);
    ASSERT_EQ(effect_camera_select(0), 1);
    MapUnit& u = unit(0, 0, Vec{300, 12, -200}, 10);
    const auto drawn_scale = [] {
        const HudTransform& t = map_unit_trail_transform(0);
        return std::hypot(t.matrix[0][0], t.matrix[1][0], t.matrix[2][0]);
    };
    map_draw_3d();
    state().hud_frame = 1;  // past the entry's frame, which resets the transforms
    for (int32_t frame = 0; frame < 20; ++frame) map_draw_3d();
    EXPECT_NEAR(drawn_scale(), 3.0f, 1e-4f) << "a long stop: spread out";
    u.flags |= kUnitMoving;
    map_draw_3d();
    u.flags &= ~kUnitMoving;
    map_draw_3d();
    EXPECT_NEAR(drawn_scale(), 0.2f, 1e-4f) << "the frame it stops it is drawn at the walking scale";
    map_draw_3d();
    EXPECT_NEAR(drawn_scale(), 0.4f, 1e-4f);
    effect_camera_end();
}

// While the player picks where a unit or a sortie goes, the order line runs from
// the picked point on the ground to the unit or the base the order is for.
TEST_F(MapDraw, TheOrderLineEndsAtTheOrderedUnitOrTheSortieBase) {
    test_support::GamePadFrames pads;
    map_windows_init();
    ground(5.0f, 0);
    struct Case {
        const char* name;
        uint32_t mode;
        Vec end;
    };
    const Case cases[] = {
        {"a unit's move order", kMapModeIdle, Vec{-400, 0, 260}},
        {"a sortie from a base", kMapModeBase, Vec{520, 0, -330}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        map_windows_init();
        ground(5.0f, 0);
        if (c.mode == kMapModeIdle) {
            unit(0, 1, c.end, 10);
            state().hover_count = 1, state().hover_kind = 0, state().hover_index = 1;
        } else {
            base(0, c.end, 4, 0);
            unit(0, 0, c.end, 10);
            garrison(0, 0, 0);
            state().mode = kMapModeBase;
            state().phase = 10;
            map_base_window().base = 0;
        }
        pads.frame(0);
        pads.frame(test_support::pad_buttons::kA);
        map_mode_update();
        ASSERT_EQ(state().phase, c.mode == kMapModeIdle ? 1u : 11u);
        map_get_pointer().ptr = Vec{100, 0, 40};
        map_draw_3d();
        const Vec* line = map_order_line_points();
        EXPECT_FLOAT_EQ(line[0].x, 100.0f);
        EXPECT_FLOAT_EQ(line[0].y, 5.0f) << "the picked point stands on the ground";
        EXPECT_FLOAT_EQ(line[0].z, 40.0f);
        EXPECT_FLOAT_EQ(line[1].x, c.end.x);
        EXPECT_FLOAT_EQ(line[1].z, c.end.z);
    }
}

// The pass keeps each unit's model centre: the camera follows it and the unit's
// labels hang from it; a model without a centre yet stands at the unit.
TEST_F(MapDraw, EachUnitKeepsItsModelCentreForTheFollowingCamera) {
    MapUnit& loaded = unit(0, 1, Vec{100, 0, 50}, 10);
    MapUnit& loading = unit(1, 0, Vec{-40, 3, 70}, 10);
    ASSERT_EQ(model_slot_create(map_unit_index(0, 1)), 1);
    ModelSlot* s = model_slot(map_unit_index(0, 1));
    s->bound_centre = Vec{110, 25, 60};
    s->state_flags |= kModelCentreValid;
    map_draw_3d();
    EXPECT_FLOAT_EQ(loaded.model_pos.x, 110.0f);
    EXPECT_FLOAT_EQ(loaded.model_pos.y, 25.0f);
    EXPECT_FLOAT_EQ(loading.model_pos.z, 70.0f);
    state().pointer_flags |= kPointerFollow;
    state().focus_index = uint8_t(map_unit_index(0, 1) + 1);
    state().camera_frames = 0;
    map_camera_update();
    EXPECT_FLOAT_EQ(state().camera_focus.x, 110.0f) << "the camera goes to the unit, not the map's centre";
    EXPECT_FLOAT_EQ(state().camera_focus.z, 60.0f);
}

TEST_F(MapDraw, TheSkyIsReseekedOnlyWhenAsked) {
    state().flags |= kMapSkyResync;
    map_draw_3d();
    EXPECT_FALSE(state().flags & kMapSkyResync);
}

}  // namespace

namespace {

TEST_F(MapDraw, TheGroundMarkerTurnsAboutTheUpAxisOnly) {
    HudTransform t;
    hud_transform_init(&t);
    t.rotation = Vec{0.5f, 1.0f, -0.3f};
    map_draw_ground_marker(&t);
    map_draw_ground_marker(&t);
    EXPECT_FLOAT_EQ(t.rotation.x, 0.0f);
    EXPECT_FLOAT_EQ(t.rotation.z, 0.0f);
    EXPECT_FLOAT_EQ(t.rotation.y, 1.4f);
}

}  // namespace

namespace {

// What the 3-D pass queues for the rings over the ground and the order line, as
// the layer will draw them: the line width in force for each line, its blend
// and its colour. A width of 0 would draw nothing.
TEST_F(MapDraw, TheOverlayRingsAndTheOrderLineAreDrawnWithTheirWidthAndBlend) {
    DrawLayer layer;
    layer.begin();
    const Vec eye{0, 280, 792}, interest{0, 0, 0};
    ASSERT_EQ(effect_camera_set_view(0, &eye, &interest), 1);
    ASSERT_EQ(effect_camera_select(0), 1);
    MapBase& b = base(0, Vec{0, 0, 0}, 4, 0);
    b.facility[0] = kFacilityGroundTower;
    map_units()[kMapFirstBaseRecord].flags = 0;  // no ring of its own: only the tower's
    state().hover_count = 1, state().hover_kind = kHoverBase, state().hover_index = 0;
    state().mode = kMapModeIdle, state().phase = 1;  // an order's destination is being picked
    map_get_pointer().ptr = Vec{100, 0, 40};
    const Vec unit_at{-200, 0, 100};
    map_order_line_set_end(&unit_at);
    PrimRecorder recorder;
    QueuedLines::mark();
    map_draw_3d();
    // The pointer ring is grey 128; the tower ring flickers in colours below 128.
    std::vector<QueuedLines::Prim> pointer_ring, tower_ring, textured;
    for (const QueuedLines::Prim& p : QueuedLines::read()) {
        const bool grey = p.colour[0] == 128 && p.colour[1] == 128 && p.colour[2] == 128;
        if (p.size == 0x30) (grey ? pointer_ring : tower_ring).push_back(p);
        if (p.size == 0x48) textured.push_back(p);
    }
    struct Case {
        const char* name;
        const std::vector<QueuedLines::Prim>& lines;
    };
    const Case rings[] = {{"the tower ring", tower_ring}, {"the pointer ring", pointer_ring}};
    for (const Case& c : rings) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.lines.size(), 31u) << "32 points, 31 lines";
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(c.lines[i].line_width, 24) << "line " << i;
            EXPECT_EQ(c.lines[i].blend, prim_blend_word(1)) << "line " << i;
            EXPECT_EQ(c.lines[i].colour[3], 32) << "line " << i;
        }
    }
    ASSERT_EQ(textured.size(), 1u) << "the order line: one segment";
    EXPECT_GT(textured[0].line_width, 0) << "the order line shows";
    EXPECT_EQ(textured[0].line_width, 36);
    EXPECT_EQ(std::vector<uint8_t>(textured[0].colour, textured[0].colour + 4),
              (std::vector<uint8_t>{128, 128, 128, 128}));
    // Its texture runs along the line, once every 32 map units: finite coordinates
    // whatever the line's length.
    struct TexLine {  // the layout of a textured line prim
        GfxPrim head;
        uint32_t colour;
        struct End {
            float s, t, x, y, z;
        } ends[2];
    };
    std::vector<TexLine> recorded;
    for (const PrimRecorder::Prim& p : PrimRecorder::prims())
        if ((p.tag & 0xFF) == 0x48) recorded.push_back(p.as<TexLine>());
    ASSERT_EQ(recorded.size(), 1u);
    const float length = std::hypot(100.0f - -200.0f, 40.0f - 100.0f);
    EXPECT_NEAR(recorded[0].ends[1].t - recorded[0].ends[0].t, length / 32.0f, 1e-3f);
    effect_camera_end();
    layer.end();
}

}  // namespace
