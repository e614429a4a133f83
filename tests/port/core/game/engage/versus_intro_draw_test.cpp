// What the versus intro draws on its frames after the first: the black backdrop,
// both teams (the marshal's picture and name, three monster pictures with soft
// edges) sliding in, fading and growing, and the emblem.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/game/engage/versus_intro.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/gamedata/textbank.h"
#include "tests/port/core/game/draw/draw_fixture.h"

namespace {

// Draws single frames of the intro and measures the recorded prims against positions, sizes and
// alphas worked out for that frame. The fixture takes each side from formation to unit to battle
// side, and draw() sets the intro counter directly, so a frame needs none of those before it. An
// asset request tells which picture was asked for and how many prims were queued earlier, which is
// where soft_picture starts reading. Prims have their origin at the screen's centre and the
// expected boxes at its top left corner, hence the added 320 and 240.
constexpr int32_t kMarshal0 = 1, kMarshal1 = 2;
constexpr int32_t kAssetPictureKind = 1, kAssetGeneralKind = 5, kFontKind = 8;

// A soft-edged cell as the battle's drawing kit queues it.
struct SoftCell {
    GfxPrim head;
    struct Corner {
        uint32_t colour;
        float s, t, x, y, z;
    } corners[4];
    GfxPrimTex tex;
};
// The tests read recorded prims through this layout, so a change of size has to stop the build:
// four corners of 24 bytes plus 24 for the head and the texture part make 0x78.
static_assert(sizeof(SoftCell) == 0x78);

struct Box {
    float x, y, w, h;
};

class VersusIntroDraw : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        textbank_install();
        text_init();
        ASSERT_EQ(textbank_set_text(370 + kMarshal0, "Rook", nullptr, 0), 1);
        ASSERT_EQ(textbank_set_text(370 + kMarshal1, "Vale", nullptr, 0), 1);
        game_config_init();
        save_new_game();
        // The sides have to be emptied before battle_side_set_unit fills them, or the units would
        // be lost again.
        battle_side(0) = {};
        battle_side(1) = {};
        battle_state() = {};
        formation_set(0, 0, kMarshal0, 10, 11, 12);
        // 0xFFFF leaves the second monster slot empty. Side 1 therefore shows two monsters, and 21
        // keeps the place of the third.
        formation_set(1, 2, kMarshal1, 20, 0xFFFF, 21);
        unit_build_from_formation(0, 0, 0, 1);
        unit_build_from_formation(1, 2, 2, 1);
        battle_side_set_unit(0, 0);
        battle_side_set_unit(1, 2);
        recorder_ = std::make_unique<PrimRecorder>();
        assets_ = std::make_unique<AssetRequests>();
    }
    void TearDown() override {
        // Released in the reverse order of their creation, before the base fixture is torn down.
        assets_.reset();
        recorder_.reset();
        battle_side(0) = {};
        battle_side(1) = {};
        battle_state() = {};
        textbank_install();
        DrawTest::TearDown();
    }
    // The frame's prims, with the asset each picture came from.
    void draw(int32_t t) {
        // Both lists are cleared together, because a request's prims_before is used as an index
        // into prims_.
        prims_.clear();
        assets_->requests().clear();
        battle_state().intro = t;
        ASSERT_EQ(battle_intro_draw(), 1);
    }
    // The screen box of the nine soft cells from prim `first`, and their inner alpha.
    Box soft_picture(size_t first, uint8_t* alpha) const {
        // Starts inside out, so the first corner sets all four limits. If no prim is left at
        // `first`, the box stays absurd and the comparisons fail.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        *alpha = 0;
        for (size_t i = first; i < first + 9 && i < prims_.size(); ++i) {
            const SoftCell cell = prims_[i].as<SoftCell>();
            for (const auto& c : cell.corners) {
                // The edges fade out, so the largest alpha among the corners is that of the
                // picture's inside. It sits in the top byte of the colour.
                x0 = std::min(x0, c.x), x1 = std::max(x1, c.x), y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
                *alpha = std::max(*alpha, static_cast<uint8_t>(c.colour >> 24));
            }
        }
        return {x0 + 320, y0 + 240, x1 - x0, y1 - y0};
    }
    std::unique_ptr<PrimRecorder> recorder_;
    std::unique_ptr<AssetRequests> assets_;
    // Bound when the fixture is constructed, before SetUp makes the recorder, which works because
    // prims() is a static function.
    std::vector<PrimRecorder::Prim>& prims_ = PrimRecorder::prims();
};

TEST_F(VersusIntroDraw, EachFrameQueuesTheBackdropBothTeamsAndTheEmblem) {
    struct Case {
        int32_t t;
        uint8_t backdrop, team;
        // At t = 5 the slide is 320 - 160 = 160 and the alpha is 64; by t = 20 the teams stand
        // still at alpha 128.
        float slide, scale;
    } cases[] = {
        {5, 0, 64, 160, 1.0f},      // sliding in: 320 - 32 t, alpha trunc(12.8 t)
        {20, 64, 128, 0, 1.0f},     // the backdrop darkening
        {40, 128, 64, 0, 1.15f},    // fading out and growing
    };
    for (const Case& c : cases) {
        draw(c.t);
        ASSERT_FALSE(prims_.empty()) << c.t;
        // The black backdrop over the whole screen.
        EXPECT_EQ(prims_[0].colour[0], 0) << c.t;
        EXPECT_EQ(prims_[0].colour[3], c.backdrop) << c.t;
        EXPECT_FLOAT_EQ(prims_[0].x0, -320) << c.t;
        EXPECT_FLOAT_EQ(prims_[0].x1 - prims_[0].x0, 640) << c.t;
        EXPECT_FLOAT_EQ(prims_[0].y1 - prims_[0].y0, 480) << c.t;

        // The pictures in order: each side's marshal, then its monsters (first, second, third).
        struct Picture {
            int32_t kind, sub;
            float x, y, w, h;
        };
        const float s = c.scale, h = c.slide;
        // Each team hangs on one anchor point, which slides in diagonally: at a slide of 160, side
        // 0's is at (0, -40) and side 1's at (640, 520), and they come to rest at (160, 120) and
        // (480, 360).
        const float x0 = 160 - h, y0 = 120 - h, x1 = 480 + h, y1 = 360 + h;
        // The marshal sits above the anchor, the first monster below it, the second to the left
        // and the third to the right. Offsets grow with the scale as well, so the team swells
        // around its anchor: at 1.15 the marshal of side 0 is 147.2 wide and starts at x = 160 -
        // 73.6 = 86.4.
        const std::vector<Picture> want = {
            {kAssetGeneralKind, kMarshal0, x0 - 64 * s, y0 - 96 * s, 128 * s, 96 * s},
            {kAssetPictureKind, 10, x0 - 48 * s, y0, 96 * s, 96 * s},
            {kAssetPictureKind, 11, x0 - 144 * s, y0 - 48 * s, 96 * s, 96 * s},
            {kAssetPictureKind, 12, x0 + 48 * s, y0 - 48 * s, 96 * s, 96 * s},
            {kAssetGeneralKind, kMarshal1, x1 - 64 * s, y1 - 96 * s, 128 * s, 96 * s},
            {kAssetPictureKind, 20, x1 - 48 * s, y1, 96 * s, 96 * s},
            {kAssetPictureKind, 21, x1 + 48 * s, y1 - 48 * s, 96 * s, 96 * s},
        };
        std::vector<AssetRequests::Request> pictures;
        // Requests of other kinds are left out, so that the index matches the list of expected
        // pictures.
        for (const auto& r : assets_->requests())
            if (r.kind == kAssetPictureKind || r.kind == kAssetGeneralKind) pictures.push_back(r);
        ASSERT_EQ(pictures.size(), want.size()) << c.t;
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(pictures[i].kind, want[i].kind) << c.t << " picture " << i;
            EXPECT_EQ(pictures[i].sub, want[i].sub) << c.t << " picture " << i;
            uint8_t alpha = 0;
            const Box box = soft_picture(pictures[i].prims_before, &alpha);
            EXPECT_NEAR(box.x, want[i].x, 0.01) << c.t << " picture " << i;
            EXPECT_NEAR(box.y, want[i].y, 0.01) << c.t << " picture " << i;
            EXPECT_NEAR(box.w, want[i].w, 0.01) << c.t << " picture " << i;
            EXPECT_NEAR(box.h, want[i].h, 0.01) << c.t << " picture " << i;
            EXPECT_EQ(alpha, c.team) << c.t << " picture " << i;
        }

        // Each marshal's name, centred on the mirrored point, green for side 0 and red for
        // side 1, in glyphs 40 s tall.
        struct Name {
            uint8_t r, g;
            // Only x is mirrored. At rest side 0's name is centred at x = 480, across from its
            // pictures and level with its anchor.
            float centre_x, centre_y;
        } names[2] = {{0x00, 0x80, 640 - x0, y0}, {0x80, 0x00, 640 - x1, y1}};
        for (int side = 0; side < 2; ++side) {
            float left = 1e9f, right = -1e9f;
            int glyphs = 0;
            for (const auto& p : prims_) {
                // Glyphs are recognised by the side's colour and the team's alpha. The black
                // backdrop has neither red nor green and drops out.
                if (p.colour[0] != names[side].r || p.colour[1] != names[side].g || p.colour[2] != 0) continue;
                if (p.colour[3] != c.team) continue;
                left = std::min(left, p.x0), right = std::max(right, p.x1);
                EXPECT_NEAR(p.y1 - p.y0, 40 * s, 0.01) << c.t << " side " << side;
                EXPECT_NEAR((p.y0 + p.y1) / 2 + 240, names[side].centre_y, 0.01) << c.t << " side " << side;
                ++glyphs;
            }
            // Rook and Vale have four letters each, so a missing or doubled glyph shows up here.
            EXPECT_EQ(glyphs, 4) << c.t << " side " << side;
            EXPECT_NEAR((left + right) / 2 + 320, names[side].centre_x, 0.5) << c.t << " side " << side;
        }

        // The emblem last, centred on the screen, grey at the teams' alpha.
        const PrimRecorder::Prim& emblem = prims_.back();
        EXPECT_EQ(std::vector<uint8_t>(emblem.colour, emblem.colour + 4),
                  (std::vector<uint8_t>{0x80, 0x80, 0x80, c.team}))
            << c.t;
    }
}

TEST_F(VersusIntroDraw, TheLastFrameKeepsTheBackdropAndHidesTheTeams) {
    // At t = 50 the teams have faded to nothing but are still queued, so the test looks for alpha
    // 0 and not for missing prims.
    draw(50);
    EXPECT_EQ(prims_[0].colour[3], 128);
    // Prim 0 is the backdrop and prim 1 the first cell of a picture. Only prims with the same tag
    // are checked, because the colours of other kinds need not lie where SoftCell puts them.
    for (size_t i = 1; i < prims_.size(); ++i)
        for (const auto& c : prims_[i].as<SoftCell>().corners)
            if (prims_[i].tag == prims_[1].tag) {
                EXPECT_EQ(c.colour >> 24, 0u) << i;
            }
    EXPECT_EQ(prims_.back().colour[3], 0) << "the emblem is invisible";
}

}  // namespace
