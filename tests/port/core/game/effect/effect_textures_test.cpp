// Effect skins as the picture sees them: replaced textures, colour transforms,
// tinted prims, and the traces of textures and attachment points.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "platform/base/trace_channels.h"
#include "port/core/src/game/effect/effect_textures.h"
#include "tests/port/core/game/draw/draw_fixture.h"
#include "tests/support/fake_port_services.h"

namespace {

// Runs the effect skin functions against fake port services and checks the textures, colours,
// stored prims and trace text that result. The services choose and skin_of always lead to the one
// shared g_skin, which tests edit in place, even while it is current. SetUp restores that skin and
// the trace state, enter binds it to kSlot and makes it current, and TearDown leaves and clears
// the slot again. Values that choose reports, such as g_monster, have to be set before enter,
// because the binding is what asks for them.
constexpr int32_t kSkin = 2;
constexpr int32_t kSlot = 1;
constexpr int32_t kReplacedTexture = 12;
// A program is read from its lowest hex digit, with B for a colour and 9 for a position: 0x99B is
// colour, position, position, while 0x9B9 in a test below puts a position first.
constexpr uint64_t kRectProgram = 0x99B;       // colour, then two positions
constexpr uint64_t kRectTexProgram = 0x9D9DB;  // colour, then two texture coordinates and positions

// The descriptor points at the image in the same object, so a copied Picture would still show the
// image of its source. Use each one in place.
struct Picture {
    TplImage image{};
    TplDescriptor texture{&image, nullptr};
};

// The services are plain function pointers and cannot carry state, so what they answer lives here
// at namespace scope and SetUp resets it for each test.
EffectSkin g_skin;
int32_t g_monster = 7;
int32_t g_other_model = 0;

// Gives the same skin for every module; only the monster and the other-model mark vary, through
// the globals.
int32_t choose(int32_t, int32_t, int32_t* monster, int32_t* other_model) {
    *monster = g_monster;
    *other_model = g_other_model;
    return kSkin;
}
const EffectSkin* skin_of(int32_t skin) { return skin == kSkin ? &g_skin : nullptr; }

// Fills the whole red row but only the diagonal of the green and blue rows. Tests can therefore
// mix green and blue into red, while the other two channels are just scaled.
void set_matrix(float m00, float m01, float m02, float m11, float m22, float alpha) {
    std::memset(g_skin.matrix, 0, sizeof g_skin.matrix);
    g_skin.matrix[0][0] = m00;
    g_skin.matrix[0][1] = m01;
    g_skin.matrix[0][2] = m02;
    g_skin.matrix[1][1] = m11;
    g_skin.matrix[2][2] = m22;
    g_skin.alpha_factor = alpha;
}

// The colour is copied as bytes, so red is the first byte in memory on any host and the tests can
// read channel 0 directly.
GfxRect colour_rect(uint64_t program, uint32_t extra_tag) {
    GfxRect r{};
    r.head.tag = 0x130 | kPrimRect << kPrimKindShift | extra_tag;  // two corners
    r.head.program = program;
    const uint8_t colour[4] = {100, 50, 25, 128};
    std::memcpy(&r.colour, colour, 4);
    return r;
}

class EffectTextures : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        effect_textures_forget();  // each case is traced once a run
        port_.services.effect_skin_choose = choose;
        port_.services.effect_skin = skin_of;
        g_skin = EffectSkin{};
        g_skin.name = "embers";
        // Each test has a new fixture object, and with it a new replacement_, so the pointer in
        // the global skin must be renewed here every time.
        g_skin.textures[kReplacedTexture] = &replacement_.texture;
        g_skin.recolours = 1;
        g_skin.tint_screen = 1;
        g_skin.tint_models = 1;
        // The identity changes no colour. A test that wants to see a tint has to set another
        // matrix first.
        set_matrix(1, 0, 0, 1, 1, 1);
        g_monster = 7;
        g_other_model = 0;
        trace_set_level(kTraceEffects, 0);
    }
    void TearDown() override {
        // The slot is left before it is cleared, and the trace level is put back because some
        // tests raise it.
        effect_skin_leave_slot();
        effect_skin_clear_slot(kSlot);
        trace_set_level(kTraceEffects, 0);
        effect_textures_forget();
        DrawTest::TearDown();
    }
    // The slot runs module (kind, number) with the skin, as inside a main call.
    void enter(int32_t kind, int32_t number) {
        int32_t monster = 0, other = 0;
        // A failing ASSERT returns only from this helper; the calling test would go on without a
        // current skin.
        ASSERT_EQ(effect_skin_bind_slot(kSlot, kind, number, &monster, &other), kSkin);
        EXPECT_EQ(monster, g_monster);
        effect_skin_enter_slot(kSlot);
    }

    test_support::FakePortServices port_;
    Picture replacement_;
};

TEST_F(EffectTextures, TheSkinReplacesOneBattleEffectTextureWithTheOriginalsModes) {
    Picture original;
    // The replacement's image starts value-initialised, so the modes found in it afterwards came
    // from this one. The min filter is reduced to a flag on the way: 5 here arrives as 1.
    original.image.wrap_s = 2;
    original.image.wrap_t = 1;
    original.image.mag_filter = 1;
    original.image.min_filter = 5;
    EXPECT_EQ(effect_skin_texture(kAssetBattleEffects, 0, kReplacedTexture, &original.texture), &original.texture)
        << "no current skin";
    enter(0, 33);
    uint32_t replaced = 0, before = 0;
    // Counters are compared as a difference, so the test does not depend on what they held before.
    effect_skin_counters(&before, nullptr, nullptr);
    EXPECT_EQ(effect_skin_texture(kAssetBattleEffects, 0, kReplacedTexture, &original.texture),
              &replacement_.texture);
    EXPECT_EQ(replacement_.image.wrap_s, 2u);
    EXPECT_EQ(replacement_.image.wrap_t, 1u);
    EXPECT_EQ(replacement_.image.mag_filter, 1u);
    EXPECT_EQ(replacement_.image.min_filter, 1u) << "on or off";
    effect_skin_counters(&replaced, nullptr, nullptr);
    EXPECT_EQ(replaced, before + 1);
    struct Case {
        int32_t kind, sub, index;
    };
    // Each case changes one part of the key that is replaced (battle effects, sub 0, index 12).
    // The original pointer must then come back untouched.
    for (const Case& c : {Case{kAssetBattleEffects, 0, 66}, Case{kAssetBattleEffects, 1, kReplacedTexture},
                          Case{1, 0, kReplacedTexture}, Case{kAssetBattleEffects, 0, 13}})
        EXPECT_EQ(effect_skin_texture(c.kind, c.sub, c.index, &original.texture), &original.texture)
            << c.kind << " " << c.sub << " " << c.index;
}

TEST_F(EffectTextures, EachTextureOfAModuleIsTracedOnce) {
    trace_set_level(kTraceEffects, 1);
    enter(0, 34);
    Picture original;
    testing::internal::CaptureStdout();
    // Six requests for two textures give only two lines, one for each distinct texture.
    for (int i = 0; i < 3; ++i) {
        effect_skin_texture(kAssetBattleEffects, 0, kReplacedTexture, &original.texture);
        effect_skin_texture(kAssetBattleEffects, 0, 3, &original.texture);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[effects] f0 b034 uses battle effect texture 12 (replaced by the skin)\n"
              "[effects] f0 b034 uses battle effect texture 3\n");
    // The answer is 1 for a case already traced and 0 for a new one. Texture 3 of b034 was traced
    // in the loop above. The name "b034xyz9" is new but is stored as "b034xyz", so the shorter
    // name then counts as a repeat.
    EXPECT_EQ(effect_trace_once("b034", kEffectTraceTexture, 3, 0, 1), 1);
    EXPECT_EQ(effect_trace_once("b034xyz9", kEffectTraceTexture, 3, 0, 1), 0) << "a name is kept to 7 characters";
    EXPECT_EQ(effect_trace_once("b034xyz", kEffectTraceTexture, 3, 0, 1), 1);
}

TEST_F(EffectTextures, TheColourTransform) {
    struct Case {
        float m00, m01, m02, alpha;
        uint8_t in[4];
        uint8_t out[4];
    };
    // The first three numbers weight the input's red, green and blue into the new red. In the
    // second case 200 + 100 + 50 = 350 is cut to 255; in the third red is -200 and becomes 0, and
    // alpha 127 * 0.5 = 63.5 becomes 64.
    const Case cases[] = {
        {1, 0, 0, 1, {10, 20, 30, 40}, {10, 20, 30, 40}},        // identity
        {1, 1, 1, 1, {200, 100, 50, 128}, {255, 100, 50, 128}},   // a row above 255 clamps
        {-1, 0, 0, 0.5f, {200, 100, 50, 127}, {0, 100, 50, 64}},  // below 0 gives 0; alpha rounds
        {0.5f, 0, 0, 1, {3, 0, 0, 0}, {2, 0, 0, 0}},              // 1.5 rounds up
    };
    for (const Case& c : cases) {
        set_matrix(c.m00, c.m01, c.m02, 1, 1, c.alpha);
        uint8_t colour[4];
        std::memcpy(colour, c.in, 4);
        effect_skin_apply_colour(&g_skin, colour);
        EXPECT_EQ(std::memcmp(colour, c.out, 4), 0)
            << int(colour[0]) << " " << int(colour[1]) << " " << int(colour[2]) << " " << int(colour[3]);
    }
}

TEST_F(EffectTextures, PrimsAreTintedByTheirLayoutAndCopyKind) {
    // With the red row at 0 a tinted colour shows at once: 100, 50, 25 becomes 0, 50, 25, and an
    // untouched one keeps its red.
    set_matrix(0, 0, 0, 1, 1, 1);  // red to 0
    uint8_t model_colour[4] = {90, 90, 90, 128};
    effect_skin_tint_model_color(model_colour);
    EXPECT_EQ(model_colour[0], 90) << "no current skin";
    enter(1, 9);

    uint32_t tinted = 0, before = 0;
    effect_skin_counters(nullptr, &before, nullptr);
    GfxRect plain = colour_rect(kRectProgram, 0);
    effect_skin_tint_prim(&plain);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&plain.colour)[0], 0);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&plain.colour)[1], 50);
    effect_skin_counters(nullptr, &tinted, nullptr);
    EXPECT_EQ(tinted, before + 1);

    GfxRect position_first = colour_rect(0x9B9, 0);
    effect_skin_tint_prim(&position_first);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&position_first.colour)[0], 100) << "position first, no bit 19";

    GfxRect command = colour_rect(kRectProgram, 0);
    // The whole tag is replaced but the program stays the one that was tinted above, so it is the
    // prim's kind alone that keeps the colour.
    command.head.tag = 0x130 | kPrimCmdOwn << kPrimKindShift;
    effect_skin_tint_prim(&command);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&command.colour)[0], 100) << "commands are left alone";

    // A copy of the screen keeps its colours without tint_screen, a model copy
    // without tint_models.
    ASSERT_EQ(gxstate_copy_targets_create(), 1);
    GfxRectTex model_copy{};
    model_copy.head.tag = 0x100 | sizeof(GfxRectTex) | kPrimRect << kPrimKindShift | kPrimTextured;
    model_copy.head.program = kRectTexProgram;
    model_copy.colour = 0x80808080;
    // The texture is a copy target, which is what makes this prim a copy. The screen copy below
    // differs from it only by the kPrimCopyFirst bit.
    model_copy.tex.tex =
        gxstate_tex_ref_intern(reinterpret_cast<const GfxTexture*>(gxstate_copy_target_get(3)));
    GfxRectTex screen_copy = model_copy;
    screen_copy.head.tag |= kPrimCopyFirst;
    EXPECT_EQ(effect_prim_copy_kind(&model_copy), kEffectPrimModelCopy);
    EXPECT_EQ(effect_prim_copy_kind(&screen_copy), kEffectPrimScreenCopy);
    EXPECT_EQ(effect_prim_copy_kind(&plain), kEffectPrimOrdinary);
    EXPECT_EQ(effect_prim_copy_kind(nullptr), kEffectPrimOrdinary);

    g_skin.tint_models = 0;
    // Tinting works in place, so every check starts from a new copy of the template prim.
    GfxRectTex p = model_copy;
    effect_skin_tint_prim(&p);
    EXPECT_EQ(p.colour, 0x80808080u);
    effect_skin_tint_model_color(model_colour);
    EXPECT_EQ(model_colour[0], 90);
    uint8_t self_test_colour[4] = {90, 90, 90, 128};
    effect_skin_tint_colour(self_test_colour);
    EXPECT_EQ(self_test_colour[0], 0) << "the self-tests' tint takes no switch";
    p = screen_copy;
    effect_skin_tint_prim(&p);
    EXPECT_NE(p.colour, 0x80808080u) << "tint_screen is on";
    // The switches are now swapped: each must govern its own kind of copy and leave the other
    // alone. The model colour follows tint_models too, and is still 90 here because both earlier
    // calls left it unchanged.
    g_skin.tint_models = 1;
    g_skin.tint_screen = 0;
    p = screen_copy;
    effect_skin_tint_prim(&p);
    EXPECT_EQ(p.colour, 0x80808080u);
    p = model_copy;
    effect_skin_tint_prim(&p);
    EXPECT_NE(p.colour, 0x80808080u);
    effect_skin_tint_model_color(model_colour);
    EXPECT_EQ(model_colour[0], 0);
}

TEST_F(EffectTextures, ThePrimLayerTintsItsOwnCopyWhileARecolouringSkinIsCurrent) {
    set_matrix(0, 0, 0, 1, 1, 1);  // red to 0
    const GfxRect rect = colour_rect(kRectProgram, 0);
    // The prim is stored at the arena's cursor, so the cursor is taken before prim_add moves it.
    // The byte read is the red of the stored copy, not of the template.
    auto added_red = [&rect] {
        const uint8_t* stored = prim_arena_get_cursor();
        prim_add(&rect, nullptr, 0);
        return stored[offsetof(GfxRect, colour)];
    };
    enter(1, 9);
    EXPECT_EQ(added_red(), 0);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&rect.colour)[0], 100) << "the module's template keeps its colours";
    effect_skin_leave_slot();
    EXPECT_EQ(added_red(), 100) << "between main calls nothing is tinted";
    g_skin.recolours = 0;
    enter(1, 9);
    EXPECT_EQ(added_red(), 100) << "a skin that does not recolour";
}

TEST_F(EffectTextures, AMissedPointOfAModuleForAnotherModelIsTracedWithoutTheSwitch) {
    // Both globals are set before enter because choose hands them over when the slot is bound. The
    // trace level stays at 0, yet the lines below are expected.
    g_other_model = 1;
    g_monster = 190;
    enter(0, 40);
    uint32_t missed = 0, before = 0;
    effect_skin_counters(nullptr, nullptr, &before);
    testing::internal::CaptureStdout();
    effect_trace_point_bind(2, 17, 1);
    effect_trace_point_bind(2, 17, 1);  // the same case prints once
    // Point 2 is reported with joint 17, remembered from the bind above; point 5 was never bound
    // and shows joint -1. Only these two calls raise the miss counter: the repeated bind and the
    // found point do not count.
    effect_trace_point_miss(2, 0);
    effect_trace_point_miss(5, 0);
    effect_trace_point_miss(3, 1);  // found: nothing
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[effects] f0 b040 sets attachment point 2 to joint 17 of monster 190\n"
              "[effects] f0 b040 asks for attachment point 2 (joint 17) and gets none: the target has no model or no "
              "such joint (effect of monster 190, a module made for another model)\n"
              "[effects] f0 b040 asks for attachment point 5 (joint -1) and gets none: the target has no model or no "
              "such joint (effect of monster 190, a module made for another model)\n");
    effect_skin_counters(nullptr, nullptr, &missed);
    EXPECT_EQ(missed, before + 2);

    // A module made for its own model traces its points only with the switch.
    effect_skin_leave_slot();
    // Cleared before the new enter so that the binding sees it; g_monster is still 190, as the
    // last message shows.
    g_other_model = 0;
    enter(0, 41);
    testing::internal::CaptureStdout();
    // Silent at level 0, and the case must not be marked as traced either: the same call has to
    // print once the level is raised.
    effect_trace_point_bind(1, 3, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    trace_set_level(kTraceEffects, 1);
    testing::internal::CaptureStdout();
    effect_trace_point_bind(1, 3, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[effects] f0 b041 sets attachment point 1 to joint 3 of monster 190: refused (no model)\n");
}

}  // namespace
