// The hub's drawing. The title card: the mission's title as the text bank holds it, a mod's
// new mission with its own title, shadowed in dark blue and shrunk when long;
// the command menu's cross-fade, which leaves the entries alike in both menus
// alone; and the window palettes that the hub's entry sets back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/hub/hub_scene.h"
#include "port/core/src/game/mission/script_ctx.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/sound_if.h"
#include "port/core/src/gamedata/textbank.h"
#include "tests/port/core/game/draw/draw_fixture.h"
#include "tests/support/fake_port_services.h"

namespace {

using test_glyphs::kLetter;

class HubDraw : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        textbank_install();
        text_init();
        draw_set_asset_source([](int32_t kind, int32_t, int32_t) -> const GfxTexture* {
            static TestTexture page(240, 240, 6);
            return kind == 8 ? &page.texture : nullptr;
        });
        save_set_flags(0);
        hub_get_state() = HubState{};
    }
    void TearDown() override {
        hub_get_state() = HubState{};
        DrawTest::TearDown();
    }
    static void message(int32_t id, int32_t glyphs) {
        const std::vector<uint16_t> codes(size_t(glyphs), kLetter);
        ASSERT_EQ(textbank_set(id, nullptr, codes.data(), glyphs, 0), 1);
    }
    // A fresh hub with its options window open in full at its resting place.
    static HubState& show_options() {
        hub_get_state() = HubState{};
        HubState& h = hub_get_state();
        h.host.state = kHubOptions;
        h.options.flags = kHubWindowShown;
        h.options.alpha = 128;
        h.options.rect[0] = 110, h.options.rect[1] = 78, h.options.rect[2] = 300, h.options.rect[3] = 325;
        return h;
    }
    // The title's glyphs this frame: those of its shadow colour (0, 0, 48).
    static std::vector<PrimRecorder::Prim> shadow_glyphs() {
        std::vector<PrimRecorder::Prim> out;
        for (const PrimRecorder::Prim& p : PrimRecorder::prims())
            if (p.colour[0] == 0 && p.colour[1] == 0 && p.colour[2] == 48 && p.colour[3] > 0) out.push_back(p);
        return out;
    }
};

TEST_F(HubDraw, TheCardShowsTheMissionsTitleAndANewMissionsOwn) {
    constexpr int32_t kRetailAfterStory0 = 1624 + 22;  // the game's own title for story 0's slot 22
    constexpr int32_t kNewTitle = 5335;                // a mod's first new mission of story 0
    message(kRetailAfterStory0, 3);
    message(kNewTitle, 7);
    message(1647 + 4, 25);
    struct Case {
        const char* name;
        bool mod;
        uint32_t story, mission;
        size_t glyphs;
        float size;
    };
    const Case cases[] = {
        {"the game's title of the slot", false, 0, 22, 3, 36.0f},
        {"a new mission's title from the mod", true, 0, 22, 7, 36.0f},
        {"a title of 19 glyphs or more shrinks to 648 / glyphs", false, 1, 4, 25, 648.0f / 25.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::FakePortServices port;
        if (c.mod)
            port.services.mission_title_id = [](int32_t story, int32_t slot, int32_t retail) {
                return story == 0 && slot == 22 ? kNewTitle : retail;
            };
        hub_get_state() = HubState{};
        HubState& h = hub_get_state();
        h.story = c.story;
        h.mission = c.mission;
        h.host.state = kHubTitleCard;
        h.title_alpha = 64;
        PrimRecorder rec;
        hub_draw_hud();
        const std::vector<PrimRecorder::Prim> glyphs = shadow_glyphs();
        ASSERT_EQ(glyphs.size(), c.glyphs);
        EXPECT_NEAR(glyphs[1].x0 - glyphs[0].x0, c.size, 0.01f) << "glyph advance";
        // Centred: x = (640 - glyphs x size / 2) / 2 on the screen, the shadow 2 units right.
        const float left = (640.0f - float(c.glyphs) * c.size / 2.0f) / 2.0f - 320.0f + 2.0f;
        EXPECT_NEAR(glyphs[0].x0, left, 0.01f);
    }
}

// A window palette left changed by another screen is back to its default colours
// once the hub is entered.
TEST_F(HubDraw, TheHubsEntrySetsTheWindowPalettesBack) {
    static SystemTextures* system = nullptr;
    SystemTextures textures;
    system = &textures;
    draw_set_asset_source([](int32_t kind, int32_t sub, int32_t index) -> const GfxTexture* {
        return kind == 0 && sub == 0 && index >= 0 && index < 12 ? &system->textures[index]->texture : nullptr;
    });
    ASSERT_EQ(window_set_palette(0, 0x1234, 1, 2, 3), 1);
    hub_enter(0);
    uint16_t e3 = 0, e012[3] = {};
    ASSERT_EQ(window_get_palette(0, &e3, e012), 2);
    EXPECT_EQ(e012[0], 0x386C);
    EXPECT_EQ(e012[1], 0xDAFA);
    EXPECT_EQ(e012[2], 0xFFFF);
    draw_set_asset_source(nullptr);
}

// A menu laid out again with the same entries does not blink: they are drawn once,
// fully shown, while a changed entry cross-fades.
TEST_F(HubDraw, MenuEntriesAlikeInBothMenusDoNotFade) {
    for (int32_t id = 169; id <= 174; ++id) message(id, 3);
    save_set_flags(kSaveStoryMission);
    HubState& h = hub_get_state();
    h.host.state = kHubMenu;
    h.menus[0].color[3] = 128;
    h.menu_rebuild = true;
    for (int32_t f = 0; f < 10; ++f) hub_draw_hud();  // the menu is in and shown
    struct Case {
        const char* name;
        int32_t state;
        std::vector<int> alphas;  // of the entries' text shadows in the first frame after the change
    };
    const Case cases[] = {
        {"the same entries: drawn once at full", kHubMenu, {128}},
        {"other entries: the new fade in, the old fade out", kHubOptions, {16, 112}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.host.state = c.state;
        h.menu_rebuild = true;
        PrimRecorder rec;
        hub_draw_hud();
        std::vector<int> alphas;
        for (const PrimRecorder::Prim& p : PrimRecorder::prims()) {
            if (p.colour[0] != 0 || p.colour[1] != 0 || p.colour[2] != 0) continue;
            if (std::find(alphas.begin(), alphas.end(), p.colour[3]) == alphas.end()) alphas.push_back(p.colour[3]);
        }
        std::sort(alphas.begin(), alphas.end());
        EXPECT_EQ(alphas, c.alphas);
        for (int32_t f = 0; f < 10; ++f) hub_draw_hud();
    }
}

}  // namespace

namespace {

// The options window marks its current row with the blinking arrows around the
// row's title: from the title's centre less its half width, as wide as the title.
// The options window shows each volume as a bar 242 long at 127 (none at 0) under
// its frame, and lights the stereo and option choices in force, the others dim.
TEST_F(HubDraw, TheOptionsShowTheVolumesAsBarsAndLightTheChoicesInForce) {
    message(176, 3);
    message(177, 5);
    message(181, 7);
    message(182, 11);
    struct Case {
        int32_t music, effects, stereo, option;
        int32_t dim_glyphs;  // those of the two choices not in force
    };
    const Case cases[] = {{127, 0, 1, 1, 3 + 11}, {64, 1, 0, 0, 5 + 7}};
    const bool was_started = snd_is_started() != 0;
    snd_init();
    const int32_t music = snd_get_music_volume(), effects = snd_get_se_volume(), stereo = snd_is_stereo();
    const int32_t option = save_get_option_b();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.music);
        snd_set_music_volume(c.music);
        snd_set_se_volume(c.effects);
        snd_set_stereo(c.stereo);
        save_set_option_b(c.option);
        show_options();
        PrimRecorder rec;
        hub_draw_hud();
        struct Bar {
            float left, right, top;
        };
        std::vector<Bar> bars;
        int32_t dim = 0;
        for (const PrimRecorder::Prim& p : PrimRecorder::prims()) {
            if ((p.tag & 0xFF) == sizeof(GfxShadedQuad)) {
                const GfxShadedQuad q = p.as<GfxShadedQuad>();
                bars.push_back({q.corners[0].x + 320.0f, q.corners[1].x + 320.0f, q.corners[0].y + 240.0f});
            } else if (p.colour[0] == 128 && p.colour[3] == 16) {  // not their shadows
                ++dim;
            }
        }
        std::vector<Bar> expected;
        for (const auto& [volume, frame] : {std::pair{c.music, 123.0f}, std::pair{c.effects, 198.0f}})
            if (volume > 0) expected.push_back({135.0f + 4.0f, 139.0f + float(volume) / 127.0f * 242.0f, 78.0f + frame + 4.0f});
        ASSERT_EQ(bars.size(), expected.size());
        for (size_t i = 0; i < bars.size(); ++i) {
            EXPECT_FLOAT_EQ(bars[i].left, expected[i].left) << "bar " << i;
            EXPECT_NEAR(bars[i].right, expected[i].right, 1e-3f) << "bar " << i;
            EXPECT_FLOAT_EQ(bars[i].top, expected[i].top) << "bar " << i;
        }
        EXPECT_EQ(dim, c.dim_glyphs);
    }
    snd_set_music_volume(music);
    snd_set_se_volume(effects);
    snd_set_stereo(stereo);
    save_set_option_b(option);
    if (!was_started) snd_quit();
}

TEST_F(HubDraw, TheOptionsMarkerSpansTheCurrentRowsTitle) {
    static SystemTextures* system = nullptr;
    static TestTexture* page = nullptr;
    SystemTextures textures;
    TestTexture font_page(240, 240, 6);
    system = &textures;
    page = &font_page;
    draw_set_asset_source([](int32_t kind, int32_t sub, int32_t index) -> const GfxTexture* {
        if (kind == 8) return &page->texture;
        return kind == 0 && sub == 0 && index >= 0 && index < 12 ? &system->textures[index]->texture : nullptr;
    });
    struct Case {
        uint8_t row;
        uint16_t title;
        int32_t glyphs;
        float top;  // the row's y below the window's top
    };
    const Case cases[] = {{0, 175, 3, 20}, {1, 178, 5, 95}, {2, 179, 8, 170}, {3, 180, 10, 245}};
    for (const Case& c : cases) message(c.title, c.glyphs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        HubState& h = show_options();
        h.options.row = c.row;
        PrimRecorder rec;
        hub_draw_hud();
        const GfxTexture& icons = system->textures[7]->texture;
        const float tw = float(icons.image->width), th = float(icons.image->height);
        std::vector<GfxQuadTex> left, right;
        for (const PrimRecorder::Prim& p : PrimRecorder::prims()) {
            if ((p.tag & 0xFF) != sizeof(GfxQuadTex)) continue;
            const GfxQuadTex q = p.as<GfxQuadTex>();
            if (q.corners[0].s != 144.0f / tw) continue;
            if (q.corners[0].t == 48.0f / th) left.push_back(q);    // points right, at the title's left
            if (q.corners[0].t == 64.0f / th) right.push_back(q);   // points left, at its right
        }
        ASSERT_EQ(left.size(), 1u);
        ASSERT_EQ(right.size(), 1u);
        // Titles are drawn 24 high in glyphs 12 wide: the half width is glyphs x 6.
        const float half = float(c.glyphs) * 6.0f, centre = 110.0f + 150.0f;
        const float s = left[0].corners[1].x - left[0].corners[0].x;
        EXPECT_FLOAT_EQ(left[0].corners[1].x + 320.0f, centre - half) << "the marker's left edge";
        EXPECT_FLOAT_EQ(right[0].corners[0].x + 320.0f, centre + half) << "the marker's right edge";
        EXPECT_FLOAT_EQ(left[0].corners[0].y + 240.0f + s / 2.0f, 78.0f + c.top + 12.0f)
            << "centred on the row's 25 high band";
    }
    draw_set_asset_source(nullptr);
}

}  // namespace
