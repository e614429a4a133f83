/*
 * Draws each live set as a cluster of crossed quad pairs laid out from a ring of bytes. Linking
 * stores where that ring lies relative to the set and has to come before the set is drawn, since
 * the tick adds the distance back to find it. Nothing is stored per column: the same bytes give
 * the same layout every tick, and only the height grows with age.
 */
#include "port/core/src/game/fxkit/fx_cross_columns.h"

#include <cstring>

#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr uint8_t kFadeBelow = 16;
constexpr float kByteMax = 255.0f;
constexpr uint32_t kNearest = 0;
constexpr int32_t kEntryBytes = 6;

void draw(const FxTimelineView& view, const FxCrossColumns& set, const uint8_t* bytes) {
    Mtx mv;
    fx_tl_euler(view, set.turn, set.position, mv);
    GfxQuadTex q;
    fx_tl_prim_begin(&q, sizeof q, kQuadTexTag, kQuadTexProgram, kFxBlendAdd, !(set.flags & kFxColumnsDepthTested));
    fx_tl_prim_texture(&q, set.texture, kFxWrapClamp, kFxWrapClamp, kNearest);
    fx_tl_quad_cell(&q, fx_atlas_cell(set.cell));
    FxRgba c = set.colour;
    // Life 15 turns an alpha of 255 into 15 * 15 = 225; the last drawn tick has life 0 and so
    // alpha 0.
    if (set.life < kFadeBelow && !(set.flags & kFxColumnsNoFade)) c.a = static_cast<uint8_t>(set.life * (c.a >> 4));
    std::memcpy(&q.colour, &c, sizeof c);
    const float age = static_cast<float>(set.total - set.life + 1);
    const float w = set.half_width;
    for (int32_t i = 0; i < set.count; ++i) {
        const uint32_t at = set.first + static_cast<uint32_t>(kEntryBytes * i);
        // The index wraps at 256: with `first` at 250, the second column starts at byte 0.
        auto b = [&](uint32_t k) { return static_cast<float>(bytes[(at + k) & 0xFF]); };
        const float x = set.spread * (b(2) - b(3)) / kByteMax;
        const float y = set.rise * age * (b(0) - b(1)) / kByteMax;
        const float z = set.spread * (b(4) - b(5)) / kByteMax;
        const Vec a[4] = {{x - w, y, z}, {x + w, y, z}, {x + w, -y, z}, {x - w, -y, z}};
        const Vec bq[4] = {{x, y, z - w}, {x, y, z + w}, {x, -y, z + w}, {x, -y, z - w}};
        fx_tl_prim_draw(&q, a, mv);
        fx_tl_prim_draw(&q, bq, mv);
    }
}

}  // namespace

void fx_cross_columns_link(FxCrossColumns* set, const uint8_t* bytes) {
    // Each set needs its own call, because the distance counts from its own address; set and ring
    // must then stay that far apart.
    set->bytes = static_cast<int32_t>(bytes - reinterpret_cast<const uint8_t*>(set));
}

void fx_cross_columns_tick(FxCrossColumns* sets, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    for (int32_t i = 0; i < count; ++i) {
        FxCrossColumns& set = sets[i];
        if (set.life == 0) continue;
        if (set.delay > 0) {
            --set.delay;
            continue;
        }
        --set.life;
        draw(view, set, reinterpret_cast<const uint8_t*>(&set) + set.bytes);
    }
}
