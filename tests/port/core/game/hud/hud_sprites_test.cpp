// The HUD's drawing records: fades, strips, scroll arrows, mirrored quads,
// particles, boxes and framed pictures.
#include <gtest/gtest.h>

#include <vector>

#include "port/core/src/game/hud/hud_sprites.h"
#include "port/core/src/game/state/game_state.h"
#include "tests/port/core/game/draw/draw_fixture.h"

namespace {

// Checks both results of the HUD drawing calls: the primitives they emit and the alphas, scroll
// offsets and frame counters they advance in the caller's records. Drawing and stepping happen in
// the same call, so a test plays several frames by calling again with the same record. SetUp
// resets the global frame count and installs the test textures; a PrimRecorder then has to exist
// before drawing starts. Its list is read back by position, so the order of drawing is part of
// what is checked. Expected values subtract 320 and 240 where screen positions become centred
// ones.
class HudSpritesTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        game_state().frame_count = 0;
        // The textures are static because the callback returns pointers to them, which must stay
        // valid after it ends. The picture answers for kind 1, sub 12 whatever the index.
        draw_set_asset_source([](int32_t kind, int32_t sub, int32_t index) -> const GfxTexture* {
            static TestTexture icons(256, 256, 6), line(8, 8, 6), picture(64, 64, 6);
            if (kind == 0 && sub == 0 && index == 7) return &icons.texture;
            if (kind == 0 && sub == 1 && index == 4) return &line.texture;
            if (kind == 1 && sub == 12) return &picture.texture;
            return nullptr;
        });
    }
    static const std::vector<PrimRecorder::Prim>& prims() { return PrimRecorder::prims(); }
    // With this matrix view space equals world space: z -100 is in front of the camera and z 100
    // behind it.
    static constexpr float kIdentity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
};

TEST_F(HudSpritesTest, FadesStepTheirAlphaAndClearTheirBitOnArrival) {
    HudFade in{kHudFadingIn, {0, 0, 0, 0}, 12};
    PrimRecorder rec;
    // The bound of 50 turns a bit that is not cleared into a wrong count instead of an endless
    // loop.
    int frames = 0;
    while ((in.flags & kHudFadingIn) && frames < 50) hud_draw_fade(&in), ++frames;
    EXPECT_EQ(frames, 11);  // 120 + 12 passes 128 and clamps
    EXPECT_EQ(in.color[3], 128);
    EXPECT_EQ(prims().size(), 11u);  // drawn every call
    // Alpha runs 20, 12, 4 and then stops at 0 instead of going to -4. The 0x100 bit belongs to
    // neither fade and has to survive.
    HudFade out{kHudFadingOut | kHudFadeOutDone | 0x100, {0, 0, 0, 20}, 8};
    frames = 0;
    while ((out.flags & kHudFadingOut) && frames < 50) hud_draw_fade(&out), ++frames;
    EXPECT_EQ(out.color[3], 0);
    EXPECT_EQ(out.flags, 0x100u);  // bits 14 and 0 go together
    EXPECT_FLOAT_EQ(prims().back().x1 - prims().back().x0, 640);
}

TEST_F(HudSpritesTest, AScrollingStripAdvancesATenthAFrameAndWraps) {
    const Vec points[3] = {{0, 0, 0}, {16, 0, 0}, {16, 8, 0}};
    HudStrip strip{};
    strip.flags = kHudScrolling;
    strip.texture = draw_asset_image(0, 1, 4);
    strip.count = 3;
    strip.line_width = 12;
    strip.tile = 8;
    // The first draw moves 0.8 to 0.9; the second reaches 1.0, which restarts at exactly 0.
    strip.scroll = 0.8f;
    strip.uv[3] = 1;
    strip.points = points;
    PrimRecorder rec;
    hud_draw_strip_2d(&strip);
    EXPECT_NEAR(strip.scroll, 0.9f, 1e-6);
    ASSERT_EQ(prims().size(), 2u);
    struct Line {
        GfxPrim head;
        uint32_t colour;
        float s0, t0, x0, y0, z0, s1, t1, x1, y1, z1;
    };
    const Line first = prims()[0].as<Line>();
    // The offset is advanced before the line is emitted, so the first frame already shows 0.9, and
    // the far end of the 16 unit segment has 2.9.
    EXPECT_NEAR(first.t0, 0.9f, 1e-6);
    EXPECT_NEAR(first.t1, 0.9f + 16.0f / 8, 1e-5);  // a repeat every 8 units of length
    hud_draw_strip_2d(&strip);
    EXPECT_EQ(strip.scroll, 0.0f);
    // The scrolling bit stays set, so this shows that pausing overrides it.
    strip.flags |= kHudPaused;
    hud_draw_strip_2d(&strip);
    EXPECT_EQ(strip.scroll, 0.0f);
    strip.count = 1;
    const size_t before = prims().size();
    hud_draw_strip_2d(&strip);  // fewer than two points: nothing
    EXPECT_EQ(prims().size(), before);
}

TEST_F(HudSpritesTest, ScrollArrowsPulseBesideTheBox) {
    PrimRecorder rec;
    // Mode 1 puts 16 unit arrows at the sides: the left one spans x 84 to 100, and y 117 to 133
    // around the box's middle at 125.
    hud_draw_scroll_arrows(1, 100, 100, 200, 50, 128);
    ASSERT_EQ(prims().size(), 2u);
    GfxQuadTex left = prims()[0].as<GfxQuadTex>();
    EXPECT_FLOAT_EQ(left.corners[0].x, 84 - 320);
    EXPECT_FLOAT_EQ(left.corners[1].x, 100 - 320);
    EXPECT_FLOAT_EQ(left.corners[0].y, 117 - 240);
    EXPECT_FLOAT_EQ(left.corners[2].y, 133 - 240);
    EXPECT_FLOAT_EQ(left.corners[0].t, 48.0f / 256);  // the arrow's back away from the box
    EXPECT_FLOAT_EQ(left.corners[1].t, 64.0f / 256);
    const GfxQuadTex right = prims()[1].as<GfxQuadTex>();
    EXPECT_FLOAT_EQ(right.corners[0].x, 300 - 320);
    // The frame count selects the arrow size: 16 units at frame 0, 18 at frame 13. Mode 0 centres
    // the upper arrow on x 200 and rests it on the box's top edge.
    game_state().frame_count = 13;  // the large frames
    hud_draw_scroll_arrows(0, 100, 100, 200, 50, 128);
    ASSERT_EQ(prims().size(), 4u);
    const GfxQuadTex upper = prims()[2].as<GfxQuadTex>();
    EXPECT_FLOAT_EQ(upper.corners[0].x, 100 + 100 - 9 - 320);
    EXPECT_FLOAT_EQ(upper.corners[2].y, 100 - 240);
    EXPECT_FLOAT_EQ(upper.corners[0].y, 100 - 18 - 240);
    hud_draw_scroll_arrows(2, 100, 100, 200, 50, 128);
    EXPECT_EQ(prims().size(), 4u);
}

TEST_F(HudSpritesTest, AMirroredScreenQuadDrawsItsReflectionBelowItsBottomEdge) {
    HudQuad quad{};
    quad.flags = kHudAtOnce | kHudMirrored;
    quad.corners[0] = {10, 20, 0};
    quad.corners[1] = {46, 20, 0};
    quad.corners[2] = {46, 24, 0};
    quad.corners[3] = {10, 24, 0};
    PrimRecorder rec;
    hud_draw_quad(&quad, nullptr);
    ASSERT_EQ(prims().size(), 2u);
    struct Quad {
        GfxPrim head;
        struct {
            uint32_t colour;
            float x, y, z;
        } c[4];
    };
    // Reflection is about the bottom edge at y 24: the top corners at 20 land at 24 + 4 = 28,
    // while the bottom ones stay. Both quads count as one frame.
    const Quad mirror = prims()[1].as<Quad>();
    EXPECT_FLOAT_EQ(mirror.c[0].y, 28);
    EXPECT_FLOAT_EQ(mirror.c[1].y, 28);
    EXPECT_FLOAT_EQ(mirror.c[2].y, 24);
    EXPECT_EQ(quad.frames, 1);
}

TEST_F(HudSpritesTest, AParticleIsDrawnOnceItIsBornAndPointsBehindAreSkipped) {
    // The last value is the age. It rises from -3 by one per call, so it is 0 on the fourth call,
    // the first that draws the particle.
    HudParticle particles[2] = {{0, 0, -100, 128, -3}, {0, 0, 100, 128, 0}};
    HudParticles cloud{};
    cloud.count = 2;
    cloud.size[0] = cloud.size[1] = 10;
    cloud.color[3] = 64;
    cloud.particles = particles;
    PrimRecorder rec;
    std::vector<size_t> drawn;
    for (int frame = 0; frame < 5; ++frame) {
        const size_t before = prims().size();
        hud_draw_particles(&cloud, kIdentity);
        drawn.push_back(prims().size() - before);
    }
    EXPECT_EQ(drawn, (std::vector<size_t>{0, 0, 0, 1, 1}));  // the second lies behind the camera
    EXPECT_EQ(prims().back().colour[3], 64);  // capped by the cloud's alpha
    EXPECT_EQ(cloud.frames, 5);
    EXPECT_EQ(particles[0].age, 2);
}

TEST_F(HudSpritesTest, BoxesAndFramedPictures) {
    HudBox box;
    hud_box_init(&box, 100, 50, 40, 20);
    EXPECT_FLOAT_EQ(box.pos[0], -220);
    EXPECT_FLOAT_EQ(box.pos[1], -190);
    // Five points close the outline by returning to the first corner, which gives the four
    // segments counted below.
    EXPECT_EQ(box.outline.count, 5);
    EXPECT_EQ(box.outline.line_width, 48);
    EXPECT_FLOAT_EQ(box.points[2].x, -180);
    EXPECT_FLOAT_EQ(box.points[2].y, -170);
    PrimRecorder rec;
    hud_box_draw(&box);
    EXPECT_EQ(prims().size(), 4u);
    EXPECT_NEAR(box.outline.scroll, 0.2f, 1e-6);

    // The recorder's list keeps growing across calls, so it is emptied before the next count.
    PrimRecorder::prims().clear();
    const uint8_t colour[4] = {128, 128, 128, 128};
    hud_draw_framed_picture(2, 1, 12, 10, 10, 80, 80, colour);
    ASSERT_FALSE(prims().empty());
    EXPECT_FLOAT_EQ(prims().back().x0, 14 - 320);  // the picture inside the frame, 4 in
    EXPECT_FLOAT_EQ(prims().back().x1, 86 - 320);
    // Sub 0xFFFF draws the frame without a picture. Comparing with that count keeps the test
    // independent of how many pieces make up the frame.
    const size_t frames_only = [&] {
        PrimRecorder::prims().clear();
        hud_draw_framed_picture(2, 1, 0xFFFF, 10, 10, 80, 80, colour);
        return prims().size();
    }();
    PrimRecorder::prims().clear();
    hud_draw_framed_picture(2, 1, 12, 10, 10, 80, 80, colour);
    EXPECT_EQ(prims().size(), frames_only + 1);
}

}  // namespace
