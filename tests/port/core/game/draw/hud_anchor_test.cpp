// HUD anchoring of a batch: groups pinned to the edges or the centre, covering
// prims stretched, markers over 3-D tracked, and anchors held across frames.
#include <gtest/gtest.h>

#include "tests/port/core/game/draw/draw_fixture.h"

namespace {

HudItem box(float x0, float y0, float x1, float y1) {
    HudItem i{};
    i.x0 = x0, i.y0 = y0, i.x1 = x1, i.y1 = y1;
    i.kind = kPrimRect;
    i.vertex_count = 2;
    return i;
}
HudItem textured(float x0, float y0, float x1, float y1, uint32_t source, uint32_t tex_width) {
    HudItem i = box(x0, y0, x1, y1);
    i.textured = 1;
    i.tex_source = source;
    i.tex_width = tex_width;
    i.tex_height = 256;
    return i;
}
HudItem over_3d(HudItem i) {
    i.over_3d = 1;
    return i;
}
HudItem cursor(HudItem i) {
    i.cursor = 1;
    return i;
}
HudItem placed(HudItem i, int32_t anchor) {
    i.placed = 1;
    i.placed_anchor = anchor;
    return i;
}

class HudAnchorTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        setup(3, 1);
    }
    void setup(int32_t scene, int edges) {
        display_apply_widescreen(1, 1, edges, 1280, 720);
        display_set_hud_scene(scene);
    }
    // One HUD pass whose batch holds the items; answers their anchors.
    std::vector<int32_t> frame(const std::vector<HudItem>& items) {
        display_hud_pass(3);
        std::vector<int32_t> anchors(items.size(), -9);
        hud_place_batch(items.data(), static_cast<int32_t>(items.size()), anchors.data());
        display_hud_pass(0);
        return anchors;
    }
    using Anchors = std::vector<int32_t>;
};

TEST_F(HudAnchorTest, PanelsStickToTheEdgeTheyLieAt) {
    // A left panel with its text and a frame piece at its edge, a corner piece
    // touching only the body, a middle panel, a right panel and an enemy panel at
    // the top centre; two panels 16 units apart stay apart.
    const std::vector<HudItem> items = {
        box(-304, 100, -112, 200), box(-290, 120, -200, 144), box(-114, 100, -104, 200), box(-320, 196, -300, 216),
        box(-60, 150, 60, 220),    box(120, 100, 304, 200),   box(-80, -230, 80, -180),
        box(-150, -100, -60, -40), box(-310, -100, -166, -40),
    };
    EXPECT_EQ(frame(items), (Anchors{1, 1, 1, 1, 0, 2, 0, 0, 1}));
}

TEST_F(HudAnchorTest, CoveringPrimsStretchAndPicturesMakeAComposedScreen) {
    EXPECT_EQ(frame({box(-320, -240, 320, 240), textured(-320, -240, 320, 240, 1, 320),
                     textured(-320, -240, 320, 240, 2, 640), box(-296, 0, 296, 100), box(-300, -200, -200, -100)}),
              (Anchors{3, 3, 3, 0, 1}));
    // A full-size picture keeps everything on its screen in the middle; a fade over it still stretches.
    EXPECT_EQ(frame({textured(-320, -240, 320, 240, 1, 640), box(-300, -200, -200, -100), box(-320, -240, 320, 240)}),
              (Anchors{0, 0, 3}));
}

TEST_F(HudAnchorTest, CentredScenesAndCentreAnchoringKeepPanelsInTheMiddle) {
    for (int32_t scene : {5, 1}) {
        setup(scene, 1);
        EXPECT_EQ(frame({box(-300, -200, -200, -100), over_3d(box(200, 0, 264, 64))}), (Anchors{0, 0})) << scene;
    }
    setup(3, 0);
    EXPECT_EQ(frame({box(-300, -200, -200, -100)}), (Anchors{0}));
    EXPECT_FALSE(display_hud_anchor_at(-300, -200, -200, -100));
}

TEST_F(HudAnchorTest, MarkersOverThreeDTrackAndDoNotPullPanels) {
    const HudItem left = box(-304, 100, -112, 200), middle = box(-60, 100, 60, 200), right = box(112, 100, 304, 200);
    EXPECT_EQ(frame({left, over_3d(box(-130, 80, -66, 144))}), (Anchors{1, 4}));
    HudStats before;
    display_get_hud_stats(&before);
    for (int f = 0; f < 60; ++f) {
        const float x = -320 + f * 10.0f;
        const Anchors got = frame({left, middle, right, over_3d(box(x, 90, x + 64, 154))});
        ASSERT_EQ(got, (Anchors{1, 0, 2, 4})) << "frame " << f;
    }
    HudStats after;
    display_get_hud_stats(&after);
    EXPECT_EQ(after.anchor_changes, before.anchor_changes);
    EXPECT_EQ(display_hud_anchor_at(-300, 120, -250, 150), kAnchorLeft);
    EXPECT_EQ(display_hud_anchor_at(250, 120, 300, 150), kAnchorRight);
}

TEST_F(HudAnchorTest, PlacedPrimsTakeTheirCallersAnchorAndPullNoPanel) {
    // Joined by touch, the panel and the window beside it would go to the middle.
    const HudItem left = box(-304, 100, -112, 200), beside = placed(box(-110, 100, 100, 200), kAnchorRight);
    EXPECT_EQ(frame({left, beside}), (Anchors{1, 2}));
    // A composed screen and centre anchoring keep it in the middle with the rest.
    EXPECT_EQ(frame({textured(-320, -240, 320, 240, 1, 640), beside}), (Anchors{0, 0}));
    setup(3, 0);
    EXPECT_EQ(frame({left, beside}), (Anchors{0, 0}));
}

TEST_F(HudAnchorTest, AnchorsHoldAcrossABriefTouchButFollowARealMove) {
    const HudItem window = box(-200, -200, -40, -100), icon = box(-40, -150, 40, -110);
    // An icon blinking at the window's edge does not flip it.
    for (int f = 0; f < 6; ++f) {
        const Anchors got = f % 2 ? frame({window, icon}) : frame({window});
        EXPECT_EQ(got[0], kAnchorLeft) << "frame " << f;
        if (f % 2) {
            EXPECT_EQ(got[1], kAnchorLeft) << "frame " << f;
        }
    }
    // A window that moves far takes its new anchor at once.
    EXPECT_EQ(frame({box(150, -200, 300, -100)}), (Anchors{2}));
    // A window sliding into the middle is centred one frame after it stops.
    EXPECT_EQ(frame({box(-200, 0, -60, 100)}), (Anchors{1}));
    EXPECT_EQ(frame({box(-150, 0, -10, 100)}), (Anchors{1}));
    EXPECT_EQ(frame({box(-150, 0, -10, 100)}), (Anchors{0}));
}

TEST_F(HudAnchorTest, CursorPiecesGoWithTheWindowTheyOverlap) {
    const HudItem left = box(-300, 0, -130, 100), middle = box(-126, 0, 60, 100);
    // Overlapping the left window more than it touches the middle one.
    EXPECT_EQ(frame({left, middle, cursor(box(-140, 10, -120, 40))}), (Anchors{1, 0, 1}));
    // Touching only: the nearest window; alone: its own place.
    EXPECT_EQ(frame({left, middle, cursor(box(-310, 101, -290, 120))}), (Anchors{1, 0, 1}));
    EXPECT_EQ(frame({left, cursor(box(200, 200, 220, 220))}), (Anchors{1, 2}));
}

TEST_F(HudAnchorTest, TheRuleLeansTowardsThePreviousEdge) {
    struct Case {
        float x0, x1;
        int32_t previous, expected;
    } cases[] = {{-300, -100, -1, 1}, {-200, 20, -1, 0}, {-200, 20, 1, 1}, {100, 140, -1, 2},
                 {60, 140, -1, 0},    {60, 140, 2, 2},   {-300, 300, 1, 0}, {-320, 230, -1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(hud_anchor_rule(c.x0, c.x1, c.previous), c.expected) << c.x0 << ".." << c.x1 << " after "
                                                                        << c.previous;
    }
}

TEST_F(HudAnchorTest, ASceneChangeForgetsTheRememberedItems) {
    EXPECT_EQ(frame({box(-200, 0, -60, 100)}), (Anchors{1}));
    display_set_hud_scene(4);
    EXPECT_EQ(frame({box(-150, 0, -10, 100)}), (Anchors{0}));
}

}  // namespace
