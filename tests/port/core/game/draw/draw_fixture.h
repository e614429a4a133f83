#pragma once
// A fresh drawing layer for each test: the base library's memory, a prim arena
// of the game's size with the main table after it, an empty display and HUD
// state, and small textures built in code. Main thread only.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "port/core/src/game/draw/display_layer.h"
#include "port/core/src/game/draw/fade.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/draw/hud_anchor.h"
#include "port/core/src/game/host/os_layer.h"
#include "port/core/src/game/draw/text_draw.h"
#include "tests/support/sbl_gx_log.h"
#include "tests/support/sbl_heap.h"

class DrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        sbl_test_reset_memory();
        arena_.reset(new (std::align_val_t(32)) uint8_t[kPrimArenaBytes + kMainTableBytes]);
        prim_layer_reset(arena_.get());
        display_layer_reset();
        hud_anchor_reset();
        hud_batch_flush();
        display_hud_pass(0);
        gxstate_copy_targets_free();
        gxstate_set_tint_hook(nullptr);
        draw_set_asset_source(nullptr);
        fade_stop_all();
        gxstate_frame_reset(0);  // the layer's cache and GX agree from here on
    }
    void TearDown() override {
        display_hud_pass(0);
        gxstate_copy_targets_free();
        prim_arena_set(nullptr, nullptr);
    }

    struct Deleter {
        void operator()(uint8_t* p) const { ::operator delete[](p, std::align_val_t(32)); }
    };
    std::unique_ptr<uint8_t[], Deleter> arena_;

    static uint32_t rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        const uint8_t bytes[4] = {r, g, b, a};
        uint32_t v;
        std::memcpy(&v, bytes, 4);
        return v;
    }
    static GfxRect rect(uint32_t colour, float x0, float y0, float x1, float y1) {
        GfxRect r{};
        r.head.tag = kRectTag;
        r.head.program = kRectProgram;
        r.colour = colour;
        r.x0 = x0, r.y0 = y0, r.x1 = x1, r.y1 = y1;
        r.z0 = r.z1 = kScreenPlaneDepth;
        return r;
    }
    static GfxRectTex rect_tex(uint32_t colour, float x0, float y0, float x1, float y1) {
        GfxRectTex r{};
        r.head.tag = kRectTexTag;
        r.head.program = kRectTexProgram;
        r.colour = colour;
        r.x0 = x0, r.y0 = y0, r.x1 = x1, r.y1 = y1;
        r.s1 = r.t1 = 1;
        r.z0 = r.z1 = kScreenPlaneDepth;
        return r;
    }
};

// A small texture built in code: an image header over its own texels.
struct TestTexture {
    TplImageHost image{};
    std::vector<uint8_t> texels;
    GfxTexture texture{};
    TestTexture(uint16_t width, uint16_t height, uint32_t format, uint8_t fill = 0xFF) : texels(width * height * 4u, fill) {
        image.width = width;
        image.height = height;
        image.format = format;
        image.data = texels.data();
        texture.image = &image;
        texture.clut = nullptr;
    }
    TestTexture(const TestTexture&) = delete;
    TestTexture& operator=(const TestTexture&) = delete;
};

using Lines = std::vector<std::string>;
