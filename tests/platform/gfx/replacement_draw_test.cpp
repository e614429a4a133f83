// Texture replacement through the whole drawing path on lavapipe under a
// private Xvfb: a pack folder built in the test is scanned, the texture cache
// finds the game texture's replacement by its content key, the workers decode
// it, the frame end uploads it, and the screen shows the replacement where the
// game's texture was drawn; a damaged file leaves the game's texture in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/start/platform.h"
#include "platform/gx/gx.h"
#include "platform/gx/vertex_writers.h"
#include "platform/texture/texture_replacement.h"
#include "tests/support/gx_screen.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/platform_gx_scene.h"

namespace {

using test_support::Rgb;
using test_support::Screen;
namespace tex = platform::texture;
using test_support::kColor0A0, test_support::kNull, test_support::kSrcReg, test_support::kSrcVtx,
    test_support::kAttenNone;
using test_support::kPosXyz, test_support::kTexSt, test_support::kOrthographic;
using test_support::kTevZero, test_support::kTevTexColor, test_support::kTevAlphaZero, test_support::kTevTexAlpha;
using test_support::kIdentity, test_support::kPostIdentity;
using test_support::kClamp;

constexpr uint32_t kTexGenMtx2x4 = 1, kTexGenTex0 = 4;
constexpr uint32_t kTexFormatRgba8 = 6;

// An 8x8 GX RGBA8 texture of one colour: four 4x4 tiles, AR pairs then GB pairs.
std::vector<uint8_t> gx_rgba8_solid(uint8_t r, uint8_t g, uint8_t b) {
    // Each tile takes 16 AR pairs and then 16 GB pairs, 64 bytes, so the four tiles make 256
    // bytes. With one colour throughout, the order of texels within a tile does not matter.
    std::vector<uint8_t> out;
    for (int tile = 0; tile < 4; ++tile) {
        for (int i = 0; i < 16; ++i) out.insert(out.end(), {255, r});
        for (int i = 0; i < 16; ++i) out.insert(out.end(), {g, b});
    }
    return out;
}

// Builds an 8x8 DDS file from 64 identical opaque texels, 256 bytes in plain R, G, B, A order,
// without the tiling of the game's format.
std::vector<uint8_t> dds_solid(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> texels;
    for (int i = 0; i < 64; ++i) texels.insert(texels.end(), {r, g, b, 255});
    return test_images::dds_file(test_images::DdsSpec{.width = 8, .height = 8}, texels);
}

// Sets the state textured_quad relies on: one texture coordinate, one TEV stage that passes the
// texel through, and vertex format 0 with a float position and a float texture coordinate.
void setup_textured_2d() {
    GXSetViewport(0, 0, 640, 480, 0, 1);
    GXSetScissor(0, 0, 640, 480);
    Mtx44 projection;
    // Top 0, bottom 480, left 0 and right 640 make one unit one pixel with y pointing down, so
    // quad corners and the sampled screen points share coordinates.
    Mtx44Ortho(projection, 0, 480, 0, 640, 0, 1);
    GXSetProjection(projection, kOrthographic);
    Mtx identity;
    MtxSetIdentity(identity);
    GXLoadPosMtxImm(identity, 0);
    GXSetCurrentMtx(0);
    GXSetNumChans(1);
    GXSetChanCtrl(kColor0A0, 0, kSrcReg, kSrcVtx, 0, 0, kAttenNone);
    GXSetNumTexGens(1);
    GXSetTexCoordGen2(0, kTexGenMtx2x4, kTexGenTex0, kIdentity, 0, kPostIdentity);
    GXSetNumTevStages(1);
    GXSetTevOrder(0, 0, 0, kNull);
    // With the first three inputs zero, the stage outputs its fourth input, so the screen shows
    // the texel colour unchanged.
    GXSetTevColorIn(0, kTevZero, kTevZero, kTevZero, kTevTexColor);
    GXSetTevAlphaIn(0, kTevAlphaZero, kTevAlphaZero, kTevAlphaZero, kTevTexAlpha);
    GXSetTevColorOp(0, 0, 0, 0, 1, 0);
    GXSetTevAlphaOp(0, 0, 0, 0, 1, 0);
    GXSetZMode(0, 7, 0);
    GXSetBlendMode(0, 1, 0, 3);
    // Both comparisons always pass, so no pixel is dropped for its alpha.
    GXSetAlphaCompare(7, 0, 0, 7, 0);
    GXSetCullMode(0);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(0, GX_VA_POS, kPosXyz, GX_F32, 0);
    GXSetVtxAttrFmt(0, GX_VA_TEX0, kTexSt, GX_F32, 0);
    GXSetEfbClearValues(GXColor{0, 0, 0, 255}, 0xFFFFFF);
}

// Needs setup_textured_2d first, because the vertex writes must match the attributes and format
// set there.
void textured_quad(GXTexObj* texture, float x0, float y0, float x1, float y1) {
    GXLoadTexObj(texture, 0);
    GXBegin(GX_QUADS, 0, 4);
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    const float ss[4] = {0, 1, 1, 0}, ts[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        // Position comes before texture coordinate in each vertex. A depth of -0.5 lies midway
        // between the projection's near 0 and far 1.
        GXWriteVtx3F32(xs[i], ys[i], -0.5f);
        GXWriteVtxTexCoord2F32(ss[i], ts[i]);
    }
    GXEnd();
}

class ReplacementDrawTest : public test_support::GxScreenTest {
protected:
    ReplacementDrawTest() : GxScreenTest({.app_name = "replacement draw test"}) {}
};

TEST_F(ReplacementDrawTest, AReplacedTextureIsDrawnAndADamagedOneLeavesTheGameTexture) {
    // Two game textures: red (replaced by a green file) and blue (its file is cut short).
    static std::vector<uint8_t> red = gx_rgba8_solid(255, 0, 0);
    // Static storage keeps the texels valid beyond the test body, as the texture objects are set
    // up with raw pointers to them.
    static std::vector<uint8_t> blue = gx_rgba8_solid(0, 0, 255);
    GXTexObj red_object{}, blue_object{};
    GXSetupTexObj(&red_object, red.data(), 8, 8, kTexFormatRgba8, kClamp, kClamp, 0);
    GXSetupTexObj(&blue_object, blue.data(), 8, 8, kTexFormatRgba8, kClamp, kClamp, 0);

    const std::filesystem::path pack = std::filesystem::path(dir_.path()) / "pack";
    std::filesystem::create_directories(pack);
    auto write = [&](const std::string& name, std::vector<uint8_t> bytes) {
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before the folder is scanned.
        std::ofstream(pack / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    };
    const std::string blue_name = tex::replacement_file_name_for(blue_object);
    write(tex::replacement_file_name_for(red_object), dds_solid(0, 255, 0));
    // Yellow has no blue, so drawing this replacement by mistake would fail the blue check.
    std::vector<uint8_t> cut = dds_solid(255, 255, 0);
    // Leaves 246 of the 256 texel bytes the header's size calls for.
    cut.resize(cut.size() - 10);
    write(blue_name, cut);

    start();
    // The cut file counts too: the scan accepts it, and the failure only shows when it is loaded.
    ASSERT_EQ(tex::scan_replacement_folder(pack, 0).size(), 2u);

    const auto scene = [&] {
        setup_textured_2d();
        textured_quad(&red_object, 100, 100, 300, 300);
        textured_quad(&blue_object, 340, 100, 540, 300);
    };
    // Green at (200, 200) appears only once the replacement is drawn, since the game's red texture
    // has none. Blue at (440, 200) comes from the game's own texture.
    const Screen s = show(scene, [](const Screen& s) { return s.at(200, 200).g > 200 && s.at(440, 200).b > 200; });
    EXPECT_TRUE(test_support::near(s.at(200, 200), Rgb{0, 255, 0}))
        << s.at(200, 200).r << " " << s.at(200, 200).g << " " << s.at(200, 200).b;
    EXPECT_TRUE(test_support::near(s.at(440, 200), Rgb{0, 0, 255}))
        << s.at(440, 200).r << " " << s.at(440, 200).g << " " << s.at(440, 200).b;
    // This point lies outside both quads and keeps the black clear colour.
    EXPECT_TRUE(test_support::near(s.at(600, 450), Rgb{0, 0, 0}));
    EXPECT_TRUE(logged("texture_replacement: failed to load texture " + (pack / blue_name).string()));
}

}  // namespace
