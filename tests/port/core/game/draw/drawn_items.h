#pragma once
// What a window queued, read back from the prims it drew: the pictures with the
// asset (kind, sub, index) they came from, the window frames by style, and the
// text-bank messages by number. Every asset the drawing layer asks for is a small
// texture made on demand, and the messages in a chosen range are rewritten to a
// start glyph and their number's digits on a font page of their own, so a text
// run names its message. Main thread only.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/gamedata/textbank.h"
#include "tests/port/core/game/draw/draw_fixture.h"

namespace drawn {

inline constexpr int32_t kFontKind = kAssetFont, kSystemKind = kAssetSystem;
inline constexpr int32_t kMarkPage = 1;        // the font page the marked messages use
inline constexpr uint16_t kStartGlyph = 180;   // page 1, row 8, column 0
inline constexpr uint16_t kDigitGlyph = 190;   // page 1, row 9: the digits 0..9
inline constexpr int32_t kCellTexels = 24, kPageTexels = 240;
inline constexpr uint8_t kShadow[3] = {0, 0, 48};

using Key = std::tuple<int32_t, int32_t, int32_t>;

struct Picture {
    int32_t kind, sub, index;
    float x, y, w, h;  // screen units, top left
    uint8_t colour[4];
    size_t order;  // the prim's place in the queue: what is drawn over what
};
struct Frame {
    int32_t style;
    float x, y, w, h;
    uint8_t colour[4];
    size_t order;
};
// A textured quad (icons, rotated sprites, scroll arrows): its centre, extent
// and the texel of its first corner.
struct Quad {
    int32_t kind, sub, index;
    float cx, cy, w, h;
    float u, v;  // texels
    uint8_t colour[4];
};
// An untextured quad (the HUD's bars): its bounds and its first corner's colour.
struct Bar {
    float x0, y0, x1, y1;
    uint8_t colour[4];
};
// A coloured line between two screen points (the HUD's line lists).
struct Line {
    float x0, y0, x1, y1;
    uint8_t colour[4];
};
// A segment of a textured line strip (outlines, separators): its ends on the
// screen, the texture's t at its first end and its colour.
struct Strip {
    int32_t kind, sub, index;  // the line texture; -1 when unknown
    float x0, y0, x1, y1;
    float t0;
    uint8_t colour[4];
};
inline constexpr uint32_t kStripPrimBytes = 0x48;
struct Text {
    int32_t message;
    float x, y, h;  // the first glyph's top left and the glyph height
    uint8_t colour[4];
};

// Every asset, made when first asked for: font pages of 240 x 240 texels, the
// rest 256 x 256.
inline std::map<Key, std::unique_ptr<TestTexture>>& textures() {
    static std::map<Key, std::unique_ptr<TestTexture>> all;
    return all;
}
inline const GfxTexture* any_asset(int32_t kind, int32_t sub, int32_t index) {
    auto& slot = textures()[Key{kind, sub, index}];
    const uint16_t size = kind == kFontKind ? kPageTexels : 256;
    if (!slot) slot = std::make_unique<TestTexture>(size, size, 6);
    return &slot->texture;
}
inline const Key* key_of(const GfxTexture* texture) {
    for (const auto& [key, t] : textures())
        if (&t->texture == texture) return &key;
    return nullptr;
}

// Rewrites messages first..last to name themselves when drawn; call after
// textbank_install and text_init.
inline void mark_messages(int32_t first, int32_t last) {
    for (int32_t id = first; id <= last; ++id) {
        std::vector<uint16_t> codes{kStartGlyph};
        for (char c : std::to_string(id)) codes.push_back(uint16_t(kDigitGlyph + (c - '0')));
        ASSERT_EQ(textbank_set(id, nullptr, codes.data(), int32_t(codes.size()), 1), 1) << id;
    }
}

struct Items {
    std::vector<Picture> pictures;
    std::vector<Frame> frames;
    std::vector<Text> texts;
    std::vector<Quad> quads;
    std::vector<Line> lines;
    std::vector<Bar> bars;
    std::vector<Strip> strips;

    // The pictures of one asset kind, the texts of one message.
    std::vector<Picture> of_kind(int32_t kind) const {
        std::vector<Picture> out;
        for (const Picture& p : pictures)
            if (p.kind == kind) out.push_back(p);
        return out;
    }
    std::vector<Text> message(int32_t id) const {
        std::vector<Text> out;
        for (const Text& t : texts)
            if (t.message == id) out.push_back(t);
        return out;
    }
    bool has_picture(int32_t kind, int32_t sub, float x, float y, float w, float h) const {
        for (const Picture& p : pictures)
            if (p.kind == kind && p.sub == sub && near(p.x, x) && near(p.y, y) && near(p.w, w) && near(p.h, h))
                return true;
        return false;
    }
    bool has_frame(int32_t style, float x, float y, float w, float h) const {
        for (const Frame& f : frames)
            if (f.style == style && near(f.x, x) && near(f.y, y) && near(f.w, w) && near(f.h, h)) return true;
        return false;
    }
    bool has_text(int32_t id, float x, float y) const {
        for (const Text& t : texts)
            if (t.message == id && near(t.x, x) && near(t.y, y)) return true;
        return false;
    }
    // Icon `icon` of the system icon sheet centred at (cx, cy), w x h.
    bool has_icon(int32_t icon, float cx, float cy, float w, float h) const;
    // The scroll arrows: the quads of the arrow cell of the icon sheet.
    std::vector<Quad> arrows() const {
        std::vector<Quad> out;
        for (const Quad& q : quads)
            if (q.kind == kSystemKind && q.index == kIconSheet && q.u >= kArrowU0 && q.u <= kArrowU1 &&
                q.v >= kArrowV0 && q.v <= kArrowV1)
                out.push_back(q);
        return out;
    }
    static bool near(float a, float b) { return std::fabs(a - b) < 0.5f; }
    static constexpr int32_t kIconSheet = 7;
    static constexpr float kArrowU0 = 144, kArrowU1 = 160, kArrowV0 = 48, kArrowV1 = 64;
};

// Reads the recorded prims back: texts without their shadows, frames as the
// nine parts of a window texture, everything else textured as a picture.
inline Items read(const std::vector<PrimRecorder::Prim>& prims) {
    Items out;
    bool in_frame = false;
    for (size_t order = 0; order < prims.size(); ++order) {
        const PrimRecorder::Prim& p = prims[order];
        const uint32_t prim = prim_kind(p.tag);
        if ((p.tag & 0xFF) == kStripPrimBytes && (prim == kPrimLines || prim == kPrimLineStrip)) {
            struct TexLine {
                GfxPrim head;
                uint32_t colour;
                struct {
                    float s, t, x, y, z;
                } ends[2];
                GfxPrimTex tex;
            };
            static_assert(sizeof(TexLine) == kStripPrimBytes);
            const TexLine l = p.as<TexLine>();
            const Key* key = key_of(gxstate_tex_ref_deref(l.tex.tex));
            const auto [kind, sub, index] = key != nullptr ? *key : Key{-1, -1, -1};
            Strip d{kind, sub, index, l.ends[0].x + 320, l.ends[0].y + 240, l.ends[1].x + 320, l.ends[1].y + 240,
                    l.ends[0].t, {}};
            std::memcpy(d.colour, &l.colour, 4);
            out.strips.push_back(d);
            continue;
        }
        if ((p.tag & 0xFF) == sizeof(GfxShadedLine)) {
            const GfxShadedLine l = p.as<GfxShadedLine>();
            Line d{l.ends[0].x + 320, l.ends[0].y + 240, l.ends[1].x + 320, l.ends[1].y + 240, {}};
            std::memcpy(d.colour, &l.ends[0].colour, 4);
            out.lines.push_back(d);
            continue;
        }
        if ((p.tag & 0xFF) == sizeof(GfxShadedQuad)) {
            const GfxShadedQuad q = p.as<GfxShadedQuad>();
            Bar d{q.corners[0].x, q.corners[0].y, q.corners[0].x, q.corners[0].y, {}};
            for (const auto& c : q.corners) {
                d.x0 = std::fmin(d.x0, c.x), d.x1 = std::fmax(d.x1, c.x);
                d.y0 = std::fmin(d.y0, c.y), d.y1 = std::fmax(d.y1, c.y);
            }
            d.x0 += 320, d.x1 += 320, d.y0 += 240, d.y1 += 240;
            std::memcpy(d.colour, &q.corners[0].colour, 4);
            out.bars.push_back(d);
            continue;
        }
        if ((p.tag & 0xFF) == sizeof(GfxQuadTex)) {
            in_frame = false;
            const GfxQuadTex q = p.as<GfxQuadTex>();
            const Key* key = key_of(gxstate_tex_ref_deref(q.tex.tex));
            if (key == nullptr) continue;
            const auto [kind, sub, index] = *key;
            float x0 = q.corners[0].x, x1 = x0, y0 = q.corners[0].y, y1 = y0, u = q.corners[0].s, v = q.corners[0].t;
            for (const auto& c : q.corners) {
                x0 = std::fmin(x0, c.x), x1 = std::fmax(x1, c.x), y0 = std::fmin(y0, c.y), y1 = std::fmax(y1, c.y);
                u = std::fmin(u, c.s), v = std::fmin(v, c.t);
            }
            const float size = kind == kFontKind ? kPageTexels : 256;
            Quad d{kind, sub, index, (x0 + x1) / 2 + 320, (y0 + y1) / 2 + 240, x1 - x0, y1 - y0, u * size, v * size, {}};
            std::memcpy(d.colour, p.colour, 4);
            out.quads.push_back(d);
            continue;
        }
        if ((p.tag & 0xFF) != sizeof(GfxRectTex)) {
            in_frame = false;
            continue;
        }
        const GfxRectTex r = p.as<GfxRectTex>();
        const Key* key = key_of(gxstate_tex_ref_deref(r.tex.tex));
        if (key == nullptr) continue;
        const auto [kind, sub, index] = *key;
        const float x = r.x0 + 320, y = r.y0 + 240;
        if (kind == kFontKind) {
            in_frame = false;
            if (index != kMarkPage) continue;
            const int32_t col = int32_t(std::lround(r.s0 * kPageTexels / kCellTexels));
            const int32_t row = int32_t((r.t0 * kPageTexels - 1) / kCellTexels + 0.5f);
            const bool shadow = p.colour[0] == kShadow[0] && p.colour[1] == kShadow[1] && p.colour[2] == kShadow[2];
            if (shadow) continue;
            if (row == 8 && col == 0) {
                Text t{0, x, y, r.y1 - r.y0, {}};
                std::memcpy(t.colour, p.colour, 4);
                out.texts.push_back(t);
            } else if (row == 9 && !out.texts.empty()) {
                out.texts.back().message = out.texts.back().message * 10 + col;
            }
            continue;
        }
        if (kind == kSystemKind && sub == 0 && index < kWindowStyles) {
            // A window's nine parts start at its top-left corner (texel 0, 0).
            if (r.s0 == 0.0f && r.t0 == 0.0f) {
                Frame f{index, x, y, r.x1 - r.x0, r.y1 - r.y0, {}, order};
                std::memcpy(f.colour, p.colour, 4);
                out.frames.push_back(f);
                in_frame = true;
            } else if (in_frame) {
                Frame& f = out.frames.back();
                f.w = std::fmax(f.w, r.x1 + 320 - f.x);
                f.h = std::fmax(f.h, r.y1 + 240 - f.y);
            }
            continue;
        }
        in_frame = false;
        Picture pic{kind, sub, index, x, y, r.x1 - r.x0, r.y1 - r.y0, {}, order};
        std::memcpy(pic.colour, p.colour, 4);
        out.pictures.push_back(pic);
    }
    return out;
}

inline bool Items::has_icon(int32_t icon, float cx, float cy, float w, float h) const {
    // The icon's cell, read from a drawing of it alone.
    std::vector<PrimRecorder::Prim> kept = PrimRecorder::prims();
    Items alone;
    {
        PrimRecorder rec;
        icon_draw(icon, 0, 0, 1, 1, 128);
        alone = read(PrimRecorder::prims());
    }
    PrimRecorder::prims() = kept;
    if (alone.quads.size() != 1) return false;
    const Quad& cell = alone.quads[0];
    for (const Quad& q : quads)
        if (q.kind == cell.kind && q.index == cell.index && near(q.u, cell.u) && near(q.v, cell.v) &&
            near(q.cx, cx) && near(q.cy, cy) && near(q.w, w) && near(q.h, h))
            return true;
    return false;
}

}  // namespace drawn
