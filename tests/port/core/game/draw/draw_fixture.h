#pragma once
// A fresh drawing layer for each test: the base library's memory, a prim arena
// of the game's size with the main table after it, an empty display and HUD
// state, and small textures built in code. Main thread only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/sbl/mtx.h"
#include "port/core/src/game/draw/display_layer.h"
#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/draw/fade.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/draw/hud_anchor.h"
#include "port/core/src/game/host/os_layer.h"
#include "port/core/src/game/draw/text_draw.h"
#include "tests/support/sbl_gx_log.h"
#include "tests/support/sbl_heap.h"

// Glyph codes of the text tests: the line break, the word break and a letter.
namespace test_glyphs {
inline constexpr uint16_t kNewline = 1, kSpace = 2, kLetter = 40;
}  // namespace test_glyphs

// The drawing layer from its start, over the base library's memory as it stands:
// a prim arena of the game's size with the main table after it, an empty display
// and HUD state. end() puts back what later tests' 2-D prims depend on.
class DrawLayer {
public:
    void begin() {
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
        cursor_box_clear_all();
        gxstate_skip_reports_reset();
        gxstate_frame_reset(0);  // the layer's cache and GX agree from here on
    }
    void end() {
        // The display layer and the HUD anchor place every later 2-D prim: back to their start.
        display_layer_reset();
        hud_anchor_reset();
        display_hud_pass(0);
        // A moving cursor box holds back the input of the scenes that drew it.
        cursor_box_clear_all();
        draw_set_asset_source(nullptr);  // a test's textures end with it
        gxstate_copy_targets_free();
        prim_arena_set(nullptr, nullptr);
    }
    uint8_t* arena() const { return arena_.get(); }

private:
    struct Deleter {
        void operator()(uint8_t* p) const { ::operator delete[](p, std::align_val_t(32)); }
    };
    std::unique_ptr<uint8_t[], Deleter> arena_;
};

class DrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        sbl_test_reset_memory();
        layer_.begin();
    }
    void TearDown() override { layer_.end(); }
    DrawLayer layer_;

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
    TplImage image{};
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

// The system window is drawn in nine parts.
inline constexpr size_t kWindowParts = 9;

// System textures by index (kind 0); a cursor texture for sub-kind 1.
struct SystemTextures {
    std::unique_ptr<TestTexture> textures[12];
    std::unique_ptr<TestTexture> cursor;
    std::vector<uint8_t> palette = std::vector<uint8_t>(32, 0);
    TplClut clut{};
    SystemTextures() {
        for (int i = 0; i < 12; ++i) textures[i] = std::make_unique<TestTexture>(256, 256, 6);
        cursor = std::make_unique<TestTexture>(16, 64, 6);
        clut.entries = 16;
        clut.format = 2;
        clut.data = palette.data();
        textures[0]->texture.clut = &clut;
    }
};
// The prims drawn while it lives (through the prim layer's tint hook): their tag,
// colour, for rects their corners, and every prim's bytes.
class PrimRecorder {
public:
    struct Prim {
        uint32_t tag = 0;
        uint8_t colour[4] = {};
        float x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
        std::vector<uint8_t> bytes;
        // The prim as a record of its own layout.
        template <typename T>
        T as() const {
            T out{};
            std::memcpy(&out, bytes.data(), std::min(sizeof out, bytes.size()));
            return out;
        }
    };
    PrimRecorder() {
        prims().clear();
        gxstate_set_tint_hook(record);
    }
    ~PrimRecorder() { gxstate_set_tint_hook(nullptr); }
    PrimRecorder(const PrimRecorder&) = delete;
    PrimRecorder& operator=(const PrimRecorder&) = delete;
    static std::vector<Prim>& prims() {
        static std::vector<Prim> list;
        return list;
    }

private:
    template <typename Rect>
    static void corners(const uint8_t* p, Prim* r) {
        Rect rect;
        std::memcpy(&rect, p, sizeof rect);
        r->x0 = rect.x0, r->y0 = rect.y0, r->z0 = rect.z0, r->x1 = rect.x1, r->y1 = rect.y1, r->z1 = rect.z1;
    }
    static void record(void* prim) {
        const auto* p = static_cast<const uint8_t*>(prim);
        Prim r;
        std::memcpy(&r.tag, p, 4);
        std::memcpy(r.colour, p + offsetof(GfxRect, colour), 4);
        if ((r.tag & 0xFF) == sizeof(GfxRect)) corners<GfxRect>(p, &r);
        if ((r.tag & 0xFF) == sizeof(GfxRectTex)) corners<GfxRectTex>(p, &r);
        r.bytes.assign(p, p + (r.tag & 0xFF));
        prims().push_back(r);
    }
};

using Lines = std::vector<std::string>;

// Serves one texture for every asset a drawing asks for and notes each request
// with the number of prims queued before it, so a test tells which asset (kind,
// sub, index) the prims after it were drawn from. Needs a live PrimRecorder.
class AssetRequests {
public:
    struct Request {
        int32_t kind, sub, index;
        size_t prims_before;
    };
    AssetRequests() {
        self() = this;
        draw_set_asset_source(serve);
    }
    ~AssetRequests() {
        draw_set_asset_source(nullptr);
        self() = nullptr;
    }
    AssetRequests(const AssetRequests&) = delete;
    AssetRequests& operator=(const AssetRequests&) = delete;
    std::vector<Request>& requests() { return requests_; }
    // The requests of one asset kind, in order.
    std::vector<Request> of_kind(int32_t kind) const {
        std::vector<Request> out;
        for (const Request& r : requests_)
            if (r.kind == kind) out.push_back(r);
        return out;
    }

private:
    static AssetRequests*& self() {
        static AssetRequests* current = nullptr;
        return current;
    }
    static const GfxTexture* serve(int32_t kind, int32_t sub, int32_t index) {
        AssetRequests* me = self();
        if (me == nullptr) return nullptr;
        me->requests_.push_back({kind, sub, index, PrimRecorder::prims().size()});
        return &me->texture_.texture;
    }
    TestTexture texture_{256, 256, 6};
    std::vector<Request> requests_;
};

// The main ordering table in the order the layer draws it: every prim with the
// line width queued for it (-1: the layer's default width). A line-width command
// is known by its function, taken from a marker command that mark() queues; call
// mark() before the drawing under test and read() after it.
class QueuedLines {
public:
    struct Prim {
        uint32_t tag = 0;
        int32_t line_width = -1;
        uint16_t blend = 0;  // the stored blend word; 0 when none is set
        uint8_t colour[4] = {};
        size_t size = 0;
    };
    static constexpr int32_t kMarkWidth = 0x7B, kMarkOffset = 0x3A5;
    static void mark() { gxstate_queue_line_width(kMarkWidth, kMarkOffset, prim_get_main_table(), 0); }
    static std::vector<Prim> read() {
        GfxTable* table = prim_get_main_table();
        void (*width_fn)(uint64_t) = nullptr;
        walk(table, [&](const uint8_t* record) {
            GfxCmd cmd;
            std::memcpy(&cmd, record, sizeof cmd);
            if (prim_kind(cmd.tag) == kPrimCmdOwn && cmd.argument == marker()) width_fn = cmd.function;
        });
        std::vector<Prim> out;
        int32_t width = -1;
        walk(table, [&](const uint8_t* record) {
            uint32_t tag;
            std::memcpy(&tag, record, 4);
            const uint32_t kind = prim_kind(tag);
            if (kind == kPrimCmdOwn || kind == kPrimCmdSbl) {
                GfxCmd cmd;
                std::memcpy(&cmd, record, sizeof cmd);
                if (cmd.function == width_fn && width_fn != nullptr) width = int16_t(cmd.argument & 0xFFFF);
                if (width < 0) width = -1;
                return;
            }
            Prim p;
            p.tag = tag;
            p.line_width = width;
            p.size = tag & 0xFF;
            std::memcpy(p.colour, record + sizeof(GfxPrim), 4);
            if (tag & kPrimBlend) std::memcpy(&p.blend, record + sizeof(GfxPrim) + prim_stream_bytes(tag), 2);
            out.push_back(p);
        });
        return out;
    }

private:
    static uint64_t marker() {
        return uint64_t(kMarkWidth) | (uint64_t(kMarkOffset) << 16);
    }
    template <typename Visit>
    static void walk(GfxTable* table, Visit visit) {
        const uint8_t* record = reinterpret_cast<const uint8_t*>(&table->buckets[(1u << table->shift) - 1]);
        while (record != nullptr) {
            uint32_t tag, link;
            std::memcpy(&tag, record, 4);
            std::memcpy(&link, record + 4, 4);
            if (prim_kind(tag) == kPrimRun) {
                // A run's prims follow its header up to its terminator; each stored
                // record carries its own size.
                for (const uint8_t* p = record + sizeof(GfxPrim);; ) {
                    uint32_t t;
                    std::memcpy(&t, p, 4);
                    if ((t & 0xFFFF) >= 0xF000 || (t & 0xFF) == 0) break;
                    if (prim_kind(t) != kPrimEmpty) visit(p);
                    p += t & 0xFF;
                }
            } else if (prim_kind(tag) != kPrimEmpty) {
                visit(record);
            }
            if (link == kLinkEnd) break;
            record = static_cast<const uint8_t*>(prim_link_decode(link));
        }
    }
};
