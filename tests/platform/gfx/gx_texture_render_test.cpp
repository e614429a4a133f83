// Textured quads drawn through the whole path on lavapipe under a private
// Xvfb: GX texture objects and palettes in every format family go through the
// texture cache, are converted and uploaded, sampled by the generated shaders,
// and read back from the screen. Each texture is 8 x 8, its left half one
// colour and its right half another, built here tile by tile from the
// formats' definitions; the expected colours are worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/env_switches.h"
#include "platform/start/platform.h"
#include "platform/gpu/render_worker.h"
#include "platform/gpu/gpu_device.h"
#include "platform/gfx/renderer.h"
#include "platform/gfx/sampler_cache.h"
#include "platform/gfx/texture_cache.h"
#include "platform/gfx/texture_bindings.h"
#include "platform/gx/gx.h"
#include "platform/gx/vertex_writers.h"
#include "tests/support/gx_screen.h"
#include "tests/support/platform_gx_scene.h"

namespace {

using test_support::Rgb;
using test_support::Screen;
using Bytes = std::vector<uint8_t>;
using test_support::kNull;
using test_support::kPosXyz, test_support::kTexSt;
using test_support::kOrthographic;
using test_support::kTevZero, test_support::kTevTexColor, test_support::kTevTexAlpha, test_support::kTevAlphaZero;
using test_support::kBlendNone, test_support::kFactorOne, test_support::kFactorZero, test_support::kLogicCopy;
using test_support::kCompareAlways, test_support::kAlphaOpAnd;
using test_support::kIdentity, test_support::kPostIdentity;
using test_support::kClamp;

constexpr uint32_t kMtx2x4 = 1, kTexSource0 = 4;
constexpr uint32_t kNear = 0;
constexpr uint32_t kSide = 8;

// --- Texture data, tile by tile ---

// Texels of `bytes` bytes each in tiles of tw x th, stored row by row.
Bytes tiled(uint32_t tw, uint32_t th, uint32_t bytes, const std::function<Bytes(uint32_t x, uint32_t y)>& texel) {
    Bytes out;
    for (uint32_t ty = 0; ty < kSide; ty += th)
        for (uint32_t tx = 0; tx < kSide; tx += tw)
            for (uint32_t y = ty; y < ty + th; ++y)
                for (uint32_t x = tx; x < tx + tw; ++x) {
                    const Bytes b = texel(x, y);
                    EXPECT_EQ(b.size(), bytes);
                    out.insert(out.end(), b.begin(), b.end());
                }
    return out;
}

// 4-bit texels in 8 x 8 tiles (one tile here), the left texel in the high nibble.
Bytes nibbles(uint8_t left, uint8_t right) {
    Bytes out;
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; x += 2) {
            const uint8_t v = x < kSide / 2 ? left : right;
            out.push_back(static_cast<uint8_t>(v << 4 | v));
        }
    return out;
}

Bytes be16(uint16_t v) { return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }

Bytes halves(uint32_t tw, uint32_t th, const Bytes& left, const Bytes& right) {
    return tiled(tw, th, static_cast<uint32_t>(left.size()),
                 [&](uint32_t x, uint32_t) { return x < kSide / 2 ? left : right; });
}

// RGBA8: per 4 x 4 tile, 16 (A, R) pairs then 16 (G, B) pairs.
Bytes rgba8(Rgb a, Rgb b) {
    Bytes out;
    for (uint32_t ty = 0; ty < kSide; ty += 4)
        for (uint32_t tx = 0; tx < kSide; tx += 4) {
            const Rgb c = tx < kSide / 2 ? a : b;
            for (int i = 0; i < 16; ++i) out.insert(out.end(), {255, static_cast<uint8_t>(c.r)});
            for (int i = 0; i < 16; ++i) out.insert(out.end(), {static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b)});
        }
    return out;
}

// CMPR: one 8 x 8 tile of four 4 x 4 blocks (top-left, top-right, bottom-left,
// bottom-right), each colour 0, colour 1 and four index bytes.
Bytes cmpr(const Bytes& left_block, const Bytes& right_block) {
    Bytes out;
    for (const Bytes* b : {&left_block, &right_block, &left_block, &right_block}) out.insert(out.end(), b->begin(), b->end());
    return out;
}

struct Quad {
    const char* name;
    GXTexObj object;
    Rgb left, right;
};

class GxTextureRenderTest : public test_support::GxScreenTest {
protected:
    GxTextureRenderTest() : GxScreenTest({.app_name = "gx texture render test", .start_in_set_up = true}) {}
};

// Screen-space orthographic projection; one TEV stage passing texture map 0 on.
void setup_textured() {
    GXSetViewport(0, 0, 640, 480, 0, 1);
    GXSetScissor(0, 0, 640, 480);
    Mtx44 projection;
    Mtx44Ortho(projection, 0, 480, 0, 640, 0, 1);
    GXSetProjection(projection, kOrthographic);
    Mtx identity;
    MtxSetIdentity(identity);
    GXLoadPosMtxImm(identity, 0);
    GXSetCurrentMtx(0);
    GXSetNumChans(0);
    GXSetNumTexGens(1);
    GXSetTexCoordGen2(0, kMtx2x4, kTexSource0, kIdentity, 0, kPostIdentity);
    GXSetNumTevStages(1);
    GXSetTevOrder(0, 0, 0, kNull);
    GXSetTevColorIn(0, kTevZero, kTevZero, kTevZero, kTevTexColor);
    GXSetTevAlphaIn(0, kTevAlphaZero, kTevAlphaZero, kTevAlphaZero, kTevTexAlpha);
    GXSetTevColorOp(0, 0, 0, 0, 1, 0);
    GXSetTevAlphaOp(0, 0, 0, 0, 1, 0);
    GXSetZMode(0, 7, 0);
    GXSetBlendMode(kBlendNone, kFactorOne, kFactorZero, kLogicCopy);
    GXSetAlphaCompare(kCompareAlways, 0, kAlphaOpAnd, kCompareAlways, 0);
    GXSetFog(0, 0, 0, 0, 0, GXColor{0, 0, 0, 0});
    GXSetCullMode(0);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(0, GX_VA_POS, kPosXyz, GX_F32, 0);
    GXSetVtxAttrFmt(0, GX_VA_TEX0, kTexSt, GX_F32, 0);
    GXSetEfbClearValues(GXColor{0, 0, 0, 255}, 0xFFFFFF);
}

void textured_quad(float x0, float y0, float size) {
    GXBegin(GX_QUADS, 0, 4);
    const float xs[4] = {x0, x0 + size, x0 + size, x0}, ys[4] = {y0, y0, y0 + size, y0 + size};
    const float ss[4] = {0, 1, 1, 0}, ts[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        GXWriteVtx3F32(xs[i], ys[i], -0.5f);
        GXWriteVtx2F32(ss[i], ts[i]);
    }
    GXEnd();
}

uint32_t column_x(size_t i) { return 20 + static_cast<uint32_t>(i % 6) * 100; }
uint32_t row_y(size_t i) { return 20 + static_cast<uint32_t>(i / 6) * 100; }

void draw_quads(std::vector<Quad>& quads) {
    setup_textured();
    for (size_t i = 0; i < quads.size(); ++i) {
        GXLoadTexObj(&quads[i].object, 0);
        textured_quad(static_cast<float>(column_x(i)), static_cast<float>(row_y(i)), 64);
    }
}

bool all_shown(const Screen& s, const std::vector<Quad>& quads, int tolerance) {
    for (size_t i = 0; i < quads.size(); ++i) {
        if (!test_support::near(s.at(column_x(i) + 16, row_y(i) + 32), quads[i].left, tolerance)) return false;
        if (!test_support::near(s.at(column_x(i) + 48, row_y(i) + 32), quads[i].right, tolerance)) return false;
    }
    return true;
}

void expect_shown(const Screen& s, const std::vector<Quad>& quads, int tolerance) {
    for (size_t i = 0; i < quads.size(); ++i) {
        const Rgb l = s.at(column_x(i) + 16, row_y(i) + 32), r = s.at(column_x(i) + 48, row_y(i) + 32);
        EXPECT_TRUE(test_support::near(l, quads[i].left, tolerance))
            << quads[i].name << " left: " << l.r << "," << l.g << "," << l.b;
        EXPECT_TRUE(test_support::near(r, quads[i].right, tolerance))
            << quads[i].name << " right: " << r.r << "," << r.g << "," << r.b;
    }
}

TEST_F(GxTextureRenderTest, EveryFormatFamilyIsConvertedAndSampled) {
    // Texture data must outlive the frames that draw it.
    static const Bytes i4 = nibbles(0x3, 0xC);
    static const Bytes i8 = halves(8, 4, {40}, {200});
    static const Bytes ia4 = halves(8, 4, {0xFF}, {0xF5});
    static const Bytes ia8 = halves(4, 4, {0xFF, 100}, {0xFF, 180});
    static const Bytes rgb565 = halves(4, 4, be16(0xF800), be16(0x001F));
    static const Bytes rgb5a3 = halves(4, 4, be16(0x83E0), be16(0x7F80));
    static const Bytes rgba = rgba8({10, 200, 30}, {250, 120, 5});
    // Left: colour 0 (red) by index 0. Right: green over black in four-colour
    // mode, index 2 everywhere: five eighths of green, 159.
    static const Bytes compressed = cmpr({0xF8, 0x00, 0x00, 0x1F, 0, 0, 0, 0},
                                         {0x07, 0xE0, 0x00, 0x00, 0xAA, 0xAA, 0xAA, 0xAA});
    static const Bytes c4 = nibbles(1, 2);
    static const Bytes c8 = halves(8, 4, {200}, {3});
    static const Bytes c14 = halves(4, 4, be16(0xC001), be16(0x0002));
    static Bytes rgb565_palette = [] {
        Bytes p(16 * 2, 0);
        const Bytes yellow = be16(0xFFE0), cyan = be16(0x07FF);
        std::copy(yellow.begin(), yellow.end(), p.begin() + 2);
        std::copy(cyan.begin(), cyan.end(), p.begin() + 4);
        return p;
    }();
    static Bytes ia8_palette = [] {
        Bytes p(256 * 2, 0);
        p[200 * 2] = 0xFF, p[200 * 2 + 1] = 0x40;
        p[3 * 2] = 0xFF, p[3 * 2 + 1] = 0xE0;
        return p;
    }();
    static Bytes rgb5a3_palette = [] {
        Bytes p;
        for (uint16_t v : {0x0000, 0x801F, 0xFC00, 0x0000}) {
            const Bytes e = be16(v);
            p.insert(p.end(), e.begin(), e.end());
        }
        return p;
    }();

    std::vector<Quad> quads = {
        {"I4", {}, {51, 51, 51}, {204, 204, 204}},
        {"I8", {}, {40, 40, 40}, {200, 200, 200}},
        {"IA4", {}, {255, 255, 255}, {85, 85, 85}},
        {"IA8", {}, {100, 100, 100}, {180, 180, 180}},
        {"RGB565", {}, {255, 0, 0}, {0, 0, 255}},
        {"RGB5A3", {}, {0, 255, 0}, {255, 136, 0}},
        {"RGBA8", {}, {10, 200, 30}, {250, 120, 5}},
        {"CMPR", {}, {255, 0, 0}, {0, 159, 0}},
        {"C4", {}, {255, 255, 0}, {0, 255, 255}},
        {"C8", {}, {64, 64, 64}, {224, 224, 224}},
        {"C14X2", {}, {0, 0, 255}, {255, 0, 0}},
    };
    const Bytes* data[] = {&i4, &i8, &ia4, &ia8, &rgb565, &rgb5a3, &rgba, &compressed};
    const uint32_t formats[] = {0, 1, 2, 3, 4, 5, 6, 14};
    for (size_t i = 0; i < 8; ++i) {
        GXSetupTexObj(&quads[i].object, data[i]->data(), kSide, kSide, formats[i], kClamp, kClamp, 0);
        GXSetupTexObjFilter(&quads[i].object, kNear, kNear);
    }
    const Bytes* indices[] = {&c4, &c8, &c14};
    for (size_t i = 0; i < 3; ++i) {
        GXSetupTexObjPalette(&quads[8 + i].object, indices[i]->data(), kSide, kSide, 8 + static_cast<uint32_t>(i),
                             kClamp, kClamp, 0, static_cast<uint32_t>(i));
        GXSetupTexObjFilter(&quads[8 + i].object, kNear, kNear);
    }
    static GXTlutObj tluts[3];
    GXInitTlutObj(&tluts[0], rgb565_palette.data(), 1, 16);
    GXInitTlutObj(&tluts[1], ia8_palette.data(), 0, 256);
    GXInitTlutObj(&tluts[2], rgb5a3_palette.data(), 2, 4);

    const auto scene = [&] {
        for (uint32_t i = 0; i < 3; ++i) GXLoadTlut(&tluts[i], i);
        draw_quads(quads);
    };
    const Screen s = show(scene, [&](const Screen& screen) { return all_shown(screen, quads, 6); });
    expect_shown(s, quads, 6);
    for (const std::string& e : errors_) ADD_FAILURE() << e;
}

TEST_F(GxTextureRenderTest, APaletteIsAppliedOnTheGpuToACopyHoldingIndices) {
    // A texture standing for an EFB copy: red = index / 255 (1 on the left, 3
    // on the right), filed under the address the texture object points at.
    static Bytes memory(64, 0);
    Bytes indices;
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) indices.insert(indices.end(), {uint8_t(x < 4 ? 1 : 3), 0, 0, 255});
    platform::gfx::TextureHandle copy = platform::gfx::new_static_texture_2d(
        kSide, kSide, 1, 70, platform::gfx::ByteSpan{indices.data(), indices.size()}, false, "Test copy");
    ASSERT_TRUE(copy);
    platform::gx::set_copy_at_address(reinterpret_cast<uintptr_t>(memory.data()), {copy, 1});
    platform::gfx::bump_texture_epoch();

    // Entries 0 and 1 magenta, 2 and 3 green, so the index's float rounding does not matter.
    static Bytes palette = [] {
        Bytes p;
        for (uint16_t v : {0xF81F, 0xF81F, 0x07E0, 0x07E0}) {
            const Bytes e = be16(v);
            p.insert(p.end(), e.begin(), e.end());
        }
        return p;
    }();
    static GXTlutObj tlut;
    GXInitTlutObj(&tlut, palette.data(), 1, 4);
    std::vector<Quad> quads = {{"C8 over a copy", {}, {255, 0, 255}, {0, 255, 0}}};
    GXSetupTexObjPalette(&quads[0].object, memory.data(), kSide, kSide, 9, kClamp, kClamp, 0, 5);
    GXSetupTexObjFilter(&quads[0].object, kNear, kNear);

    const auto scene = [&] {
        GXLoadTlut(&tlut, 5);
        draw_quads(quads);
    };
    const Screen s = show(scene, [&](const Screen& screen) { return all_shown(screen, quads, 6); });
    expect_shown(s, quads, 6);
    for (const std::string& e : errors_) ADD_FAILURE() << e;
}

TEST_F(GxTextureRenderTest, SamplersWrapMirrorAndClampAsTheObjectSays) {
    // An 8 x 8 RGB565 texture, red on the left, blue on the right, drawn with
    // texture coordinates 0 to 2: repeat shows it twice, mirror shows it and
    // then its mirror image, clamp stretches the last column.
    static const Bytes texture = halves(4, 4, be16(0xF800), be16(0x001F));
    std::vector<GXTexObj> objects(3);
    const uint32_t wraps[3] = {1, 2, 0};
    for (size_t i = 0; i < 3; ++i) {
        GXSetupTexObj(&objects[i], texture.data(), kSide, kSide, 4, wraps[i], wraps[i], 0);
        GXSetupTexObjFilter(&objects[i], kNear, kNear);
    }
    const auto scene = [&] {
        setup_textured();
        for (size_t i = 0; i < 3; ++i) {
            GXLoadTexObj(&objects[i], 0);
            const float x0 = 20, y0 = 20 + 100.0f * static_cast<float>(i);
            GXBegin(GX_QUADS, 0, 4);
            const float xs[4] = {x0, x0 + 128, x0 + 128, x0}, ys[4] = {y0, y0, y0 + 64, y0 + 64};
            const float ss[4] = {0, 2, 2, 0}, ts[4] = {0, 0, 1, 1};
            for (int v = 0; v < 4; ++v) {
                GXWriteVtx3F32(xs[v], ys[v], -0.5f);
                GXWriteVtx2F32(ss[v], ts[v]);
            }
            GXEnd();
        }
    };
    const Rgb red{255, 0, 0}, blue{0, 0, 255};
    // Samples at the centres of the four 32-pixel quarters of each 128-pixel row.
    const Rgb expected[3][4] = {{red, blue, red, blue}, {red, blue, blue, red}, {red, blue, blue, blue}};
    const auto matches = [&](const Screen& s) {
        for (int row = 0; row < 3; ++row)
            for (int q = 0; q < 4; ++q)
                if (!test_support::near(s.at(20 + 16 + 32 * q, 20 + 100 * row + 32), expected[row][q], 6)) return false;
        return true;
    };
    const Screen s = show(scene, matches);
    const char* names[3] = {"repeat", "mirror", "clamp"};
    for (int row = 0; row < 3; ++row)
        for (int q = 0; q < 4; ++q) {
            const Rgb got = s.at(20 + 16 + 32 * q, 20 + 100 * row + 32);
            EXPECT_TRUE(test_support::near(got, expected[row][q], 6))
                << names[row] << " quarter " << q << ": " << got.r << "," << got.g << "," << got.b;
        }
    for (const std::string& e : errors_) ADD_FAILURE() << e;
}

TEST_F(GxTextureRenderTest, RewritingTextureMemoryUnderANewVersionShowsTheNewPicture) {
    // Kept past the test for the renderer, at one address, and red again at every start: the test rewrites it.
    static Bytes texture = halves(4, 4, be16(0xF800), be16(0xF800));
    const Bytes red = halves(4, 4, be16(0xF800), be16(0xF800));
    std::copy(red.begin(), red.end(), texture.begin());
    GXTexObj object;
    GXSetupTexObj(&object, texture.data(), kSide, kSide, 4, kClamp, kClamp, 0);
    GXSetupTexObjFilter(&object, kNear, kNear);
    std::vector<Quad> quads = {{"red", object, {255, 0, 0}, {255, 0, 0}}};
    const auto scene = [&] { draw_quads(quads); };
    Screen s = show(scene, [&](const Screen& screen) { return all_shown(screen, quads, 6); });
    expect_shown(s, quads, 6);

    // The game writes green into the same memory and tells GX the data changed.
    const Bytes green = halves(4, 4, be16(0x07E0), be16(0x07E0));
    std::copy(green.begin(), green.end(), texture.begin());
    GXSetupTexObjData(&quads[0].object, texture.data());
    quads[0].left = quads[0].right = {0, 255, 0};
    s = show(scene, [&](const Screen& screen) { return all_shown(screen, quads, 6); });
    expect_shown(s, quads, 6);
    for (const std::string& e : errors_) ADD_FAILURE() << e;
}

// A texture first met inside a frame goes to the GPU with that frame's uploads,
// not through the queue at once.
TEST_F(GxTextureRenderTest, ATextureMetInsideAFrameIsUploadedWithTheFrame) {
    static Bytes texture = halves(4, 4, be16(0x001F), be16(0x001F));
    GXTexObj object;
    GXSetupTexObj(&object, texture.data(), kSide, kSide, 4, kClamp, kClamp, 0);
    GXSetupTexObjFilter(&object, kNear, kNear);
    std::vector<Quad> quads = {{"blue", object, {0, 0, 255}, {0, 0, 255}}};
    frame([&] { draw_quads(quads); });
    platform::gfx::render_worker::drain();
    EXPECT_GT(platform::gfx::frame_stats().upload_bytes, 0u);
    for (const std::string& e : errors_) ADD_FAILURE() << e;
}

TEST_F(GxTextureRenderTest, ADrawSamplingNoMapAfterATexturedOneInThePassIsDrawnToo) {
    // Pipelines and texture groups hold only the maps up to the highest one
    // sampled: here one that samples none follows a textured draw in its pass.
    static const Bytes texture = halves(4, 4, be16(0xF800), be16(0xF800));
    std::vector<Quad> quads = {{"textured", {}, {255, 0, 0}, {255, 0, 0}}};
    GXSetupTexObj(&quads[0].object, texture.data(), kSide, kSide, 4, kClamp, kClamp, 0);
    GXSetupTexObjFilter(&quads[0].object, kNear, kNear);
    constexpr uint32_t kTevC0 = 2, kTevA0 = 1, kTevRegister0 = 1;
    const auto scene = [&] {
        draw_quads(quads);
        GXSetNumTexGens(0);
        GXSetTevOrder(0, kNull, kNull, kNull);
        GXSetTevColor(kTevRegister0, GXColor{0, 0, 255, 255});
        GXSetTevColorIn(0, kTevZero, kTevZero, kTevZero, kTevC0);
        GXSetTevAlphaIn(0, kTevAlphaZero, kTevAlphaZero, kTevAlphaZero, kTevA0);
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXBegin(GX_QUADS, 0, 4);
        const float x0 = static_cast<float>(column_x(1)), y0 = static_cast<float>(row_y(1));
        const float xs[4] = {x0, x0 + 64, x0 + 64, x0}, ys[4] = {y0, y0, y0 + 64, y0 + 64};
        for (int i = 0; i < 4; ++i) GXWriteVtx3F32(xs[i], ys[i], -0.5f);
        GXEnd();
    };
    const std::vector<Quad> shown = {quads[0], {"untextured", {}, {0, 0, 255}, {0, 0, 255}}};
    const Screen s = show(scene, [&](const Screen& screen) { return all_shown(screen, shown, 6); });
    expect_shown(s, shown, 6);
    for (const std::string& e : errors_) ADD_FAILURE() << e;
}

TEST_F(GxTextureRenderTest, BindGroupsAreSharedByEqualStateAndSamplersByEqualDescriptors) {
    namespace gfx = platform::gfx;
    namespace gx = platform::gx;
    const Bytes pixels(4 * 4 * 4, 0x80);
    gfx::TextureHandle texture =
        gfx::new_static_texture_2d(4, 4, 1, 70, gfx::ByteSpan{pixels.data(), pixels.size()}, false, "Bind test");
    ASSERT_TRUE(texture);
    gx::BoundTexture* bound = gx::bound_textures();
    for (uint32_t i = 0; i < 8; ++i) bound[i].texture.reset();

    EXPECT_EQ(gx::texture_bind_group(0, 0), 0u);
    // Used maps without a texture bind the empty texture, like unused maps below
    // the highest used one; a group holds the maps up to that one only.
    const uint64_t empty = gx::texture_bind_group(0b10, 0);
    EXPECT_NE(empty, 0u);
    EXPECT_EQ(gx::texture_bind_group(0b11, 0), empty);
    EXPECT_NE(gx::texture_bind_group(0b100, 0), empty);

    bound[0].texture = texture;
    bound[0].record.mode0 = 0x11;  // repeat in S, linear magnification
    const uint64_t a = gx::texture_bind_group(1, 0);
    EXPECT_NE(a, empty);
    EXPECT_EQ(gx::texture_bind_group(1, 0), a);
    EXPECT_EQ(gx::texture_bind_group(0, 1), a);  // sampled only by an indirect stage
    EXPECT_EQ(gx::texture_bind_group(0b10, 0), empty);  // bound but unused
    bound[0].record.mode0 = 0x12;  // mirror in S: another sampler
    EXPECT_NE(gx::texture_bind_group(1, 0), a);
    WGPUBindGroup group = gfx::find_bind_group(a);
    EXPECT_NE(group, nullptr);
    if (group != nullptr) wgpuBindGroupRelease(group);

    // Labels are not part of a bind group's id or a sampler's key; layouts are.
    WGPUBindGroupEntry entries[16];
    std::memset(entries, 0, sizeof entries);
    const WGPUTextureView views[8] = {texture->view};
    const WGPUSampler samplers[8] = {};
    gx::fill_texture_entries(views, samplers, 8, entries);
    WGPUBindGroupDescriptor d{};
    d.label = WGPUStringView{"one", 3};
    d.layout = gx::texture_bind_group_layout(8);
    d.entryCount = 16;
    d.entries = entries;
    const uint64_t first = gfx::cache_bind_group(d);
    d.label = WGPUStringView{"two", 3};
    EXPECT_EQ(gfx::cache_bind_group(d), first);
    // The same entries on a second layout of the same shape.
    WGPUBindGroupLayoutEntry layout_entries[16]{};
    for (uint32_t i = 0; i < 8; ++i) {
        layout_entries[2 * i].binding = 2 * i;
        layout_entries[2 * i].visibility = WGPUShaderStage_Fragment;
        layout_entries[2 * i].texture.sampleType = WGPUTextureSampleType_Float;
        layout_entries[2 * i].texture.viewDimension = WGPUTextureViewDimension_2D;
        layout_entries[2 * i + 1].binding = 2 * i + 1;
        layout_entries[2 * i + 1].visibility = WGPUShaderStage_Fragment;
        layout_entries[2 * i + 1].sampler.type = WGPUSamplerBindingType_Filtering;
    }
    WGPUBindGroupLayoutDescriptor layout{};
    layout.entryCount = 16;
    layout.entries = layout_entries;
    WGPUBindGroupLayout second = wgpuDeviceCreateBindGroupLayout(platform::gpu::device_handle(), &layout);
    d.layout = second;
    EXPECT_NE(gfx::cache_bind_group(d), first);
    wgpuBindGroupLayoutRelease(second);

    WGPUSamplerDescriptor sd{};
    sd.label = WGPUStringView{"a", 1};
    sd.magFilter = WGPUFilterMode_Linear;
    sd.lodMaxClamp = 4.0f;
    sd.maxAnisotropy = 1;
    WGPUSampler s1 = gfx::cache_sampler(sd);
    sd.label = WGPUStringView{"b", 1};
    WGPUSampler s2 = gfx::cache_sampler(sd);
    EXPECT_EQ(s1, s2);
    const size_t samplers_before = gfx::cached_sampler_count();
    wgpuSamplerRelease(s1);
    wgpuSamplerRelease(s2);

    // A resize empties the bind groups but keeps the samplers.
    gfx::clear_bind_groups();
    EXPECT_EQ(gfx::find_bind_group(a), nullptr);
    EXPECT_EQ(gfx::cached_sampler_count(), samplers_before);
    for (uint32_t i = 0; i < 8; ++i) bound[i].texture.reset();
    for (const std::string& e : errors_) ADD_FAILURE() << e;
}

TEST_F(GxTextureRenderTest, UploadsWarnAboutSurplusDataAndPadShortData) {
    namespace gfx = platform::gfx;
    const Bytes hundred(100, 0x11);
    gfx::TextureHandle pc = gfx::new_static_texture_2d(4, 4, 1, 70, gfx::ByteSpan{hundred.data(), hundred.size()}, false,
                                                    "Surplus");
    ASSERT_TRUE(pc);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0], "platform::gfx: new_static_texture_2d[Surplus]: texture used 64 bytes, but given 100 bytes");
    errors_.clear();
    // A decoded replacement image is written as it is, and says so too.
    platform::texture::ConvertedTexture image;
    image.format = WGPUTextureFormat_RGBA8Unorm;
    image.width = image.height = 4;
    image.data = platform::texture::zeroed_buffer(hundred.size());
    ASSERT_TRUE(gfx::new_image_texture(image, "Image"));
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0], "platform::gfx: write_texture: texture used 64 bytes, but given 100 bytes");
    errors_.clear();

    // I4 given exactly its tiled size converts to RGBA8 of the exact level: nothing to say.
    const Bytes i4(32, 0x12);
    EXPECT_TRUE(gfx::new_static_texture_2d(8, 8, 1, 0, gfx::ByteSpan{i4.data(), i4.size()}, false, "Exact"));
    // An unknown length never warns; short data is padded, not read past.
    const Bytes short_pc(10, 0x44);
    EXPECT_TRUE(gfx::new_static_texture_2d(4, 4, 1, 70, gfx::ByteSpan{short_pc.data(), short_pc.size()}, false, "Short"));
    EXPECT_TRUE(gfx::new_static_texture_2d(4, 4, 1, 70, gfx::ByteSpan{hundred.data(), 0xFFFFFFFF}, false, "Unknown"));
    // A mip count beyond what 4 x 4 can hold is cut to its three levels.
    const Bytes chain(4 * 4 * 4 + 2 * 2 * 4 + 4, 0x55);
    gfx::TextureHandle cut =
        gfx::new_static_texture_2d(4, 4, 9, 70, gfx::ByteSpan{chain.data(), chain.size()}, false, "Chain");
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->mip_count, 3u);
    EXPECT_FALSE(gfx::new_static_texture_2d(0, 4, 1, 70, gfx::ByteSpan{chain.data(), chain.size()}, false, "Empty"));
    gfx::TextureHandle render = gfx::new_render_texture(16, 8, 6, "Render");
    EXPECT_EQ(render->attachment_view, render->view);
    EXPECT_EQ(render->format, uint32_t(WGPUTextureFormat_RGBA8Unorm));
    // This device cannot swizzle a view: R8 and RG8 textures, static or drawn
    // into, are RGBA8, and the static ones are given their data spread to four
    // channels (one byte a texel here would warn of 48 bytes unused).
    ASSERT_FALSE(platform::gpu::features().texture_component_swizzle);
    const Bytes one_channel(4 * 4, 0x80), two_channels(4 * 4 * 2, 0x80);
    for (const auto& [gx_format, data] : {std::pair{65u, &one_channel}, std::pair{67u, &two_channels}}) {
        gfx::TextureHandle sampled = gfx::new_static_texture_2d(4, 4, 1, gx_format,
                                                                gfx::ByteSpan{data->data(), data->size()}, false, "PC");
        ASSERT_TRUE(sampled);
        EXPECT_EQ(sampled->format, uint32_t(WGPUTextureFormat_RGBA8Unorm)) << gx_format;
        EXPECT_EQ(gfx::new_render_texture(4, 4, gx_format, "PC Render")->format, uint32_t(WGPUTextureFormat_RGBA8Unorm))
            << gx_format;
    }
    gfx::TextureHandle resolve = gfx::new_resolve_texture(16, 8, "Resolve");
    EXPECT_EQ(resolve->format, uint32_t(platform::gpu::surface_format()));
    platform::gfx::render_worker::drain();
    for (const std::string& e : errors_) ADD_FAILURE() << e;
}

}  // namespace

// New textures and buffers start full of one bits here, as leftover memory on a
// GPU may: whatever is read before it is written shows.
class DirtyMemoryRenderTest : public test_support::GxScreenTest {
protected:
    DirtyMemoryRenderTest() : GxScreenTest({.app_name = "dirty memory render test"}) {}
    void SetUp() override {
        GxScreenTest::SetUp();
        platform::env_switch_set(platform::EnvSwitch::GpuDirtyMemory, "1");
        start();
    }
    void TearDown() override {
        GxScreenTest::TearDown();
        platform::env_switch_set(platform::EnvSwitch::GpuDirtyMemory, "0");
    }
};

TEST_F(DirtyMemoryRenderTest, AMapWithNothingBoundSamplesTransparentBlackAndUploadsCoverTheirTexture) {
    // Map 7 is never loaded: it samples the empty texture. The alpha test keeps
    // texels whose alpha is above 0, so transparent black leaves the clear colour
    // where leftover bits (an alpha of 1/255 here) would draw. Beside it a loaded
    // texture and the cleared EFB, written in full.
    static const Bytes texture = halves(4, 4, be16(0xF800), be16(0x001F));
    GXTexObj object;
    GXSetupTexObj(&object, texture.data(), kSide, kSide, 4, kClamp, kClamp, 0);
    GXSetupTexObjFilter(&object, kNear, kNear);
    constexpr uint32_t kCompareGreater = 4;
    const Rgb grey{90, 90, 90}, red{255, 0, 0}, blue{0, 0, 255};
    const auto scene = [&] {
        setup_textured();
        GXSetEfbClearValues(GXColor{90, 90, 90, 255}, 0xFFFFFF);
        GXSetAlphaCompare(kCompareGreater, 0, kAlphaOpAnd, kCompareAlways, 0);
        GXSetTevOrder(0, 0, 7, kNull);
        textured_quad(20, 20, 64);
        GXSetTevOrder(0, 0, 0, kNull);
        GXLoadTexObj(&object, 0);
        textured_quad(120, 20, 64);
    };
    const auto points = [&](const Screen& s) {
        return std::vector<Rgb>{s.at(52, 52), s.at(136, 52), s.at(168, 52), s.at(300, 300)};
    };
    const std::vector<Rgb> expected = {grey, red, blue, grey};
    const auto matches = [&](const Screen& s) {
        const std::vector<Rgb> got = points(s);
        for (size_t i = 0; i < got.size(); ++i)
            if (!test_support::near(got[i], expected[i], 6)) return false;
        return true;
    };
    const Screen s = show(scene, matches);
    const std::vector<Rgb> got = points(s);
    const char* names[] = {"nothing bound", "texture left", "texture right", "cleared EFB"};
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_TRUE(test_support::near(got[i], expected[i], 6))
            << names[i] << ": " << got[i].r << "," << got[i].g << "," << got[i].b;
    for (const std::string& e : errors_) ADD_FAILURE() << e;
}
