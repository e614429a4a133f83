/*
 * Ages a pool of fields and draws their blades as crossed quads. A tick takes the view and the
 * texture once, then counts down each field's delay or its life and draws those whose life has
 * begun to run. Blade places and heights are worked out afresh from the random bytes at each draw,
 * so they hold still as long as seed and bytes stay the same.
 */
#include "port/core/src/game/fxkit/fx_pillar_field.h"

#include <cmath>
#include <cstring>

#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_timeline_draw.h"

namespace {

constexpr int32_t kBladeTexture = 45;
constexpr uint8_t kFadeLife = 16;
constexpr uint32_t kNearest = 0;
constexpr float kByteMax = 255.0f;

// Grows by one step a tick to half the life, then sinks back.
int32_t growth(const FxPillarField& f) {
    const int32_t k = f.life0 - f.life;
    // With a life0 of 20, k = 10 gives the peak of 11, k = 11 gives 9 and k = 20 gives 0.
    return k <= f.life0 / 2 ? k + 1 : f.life0 - k;
}

void draw(const FxTimelineView& view, const FxPillarField& f, uint32_t texture) {
    Mtx m;
    fx_tl_euler(view, f.rotation, f.position, m);
    GfxQuadTex q;
    fx_tl_prim_begin(&q, sizeof q, kQuadTexTag, kQuadTexProgram, kFxBlendAdd, (f.flags & kFxPillarCompareAlways) != 0);
    fx_tl_prim_texture(&q, texture, kFxWrapClamp, kFxWrapClamp, kNearest);
    FxAtlasCell cell = fx_atlas_cell(f.cell);
    if (f.flags & kFxPillarUpperHalf) cell.v1 = (cell.v0 + cell.v1) / 2.0f;
    fx_tl_quad_cell(&q, cell);
    FxRgba colour = f.colour;
    // Fades in steps of a sixteenth of the alpha: 128 is whole at life 16, 120 at 15 and 0 at 0.
    if (f.life < kFadeLife && !(f.flags & kFxPillarNoFade)) colour.a = static_cast<uint8_t>(f.life * (colour.a >> 4));
    static_assert(sizeof colour == sizeof q.colour);
    std::memcpy(&q.colour, &colour, sizeof colour);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&f) + f.random;
    const float g = static_cast<float>(growth(f));
    const float w = f.half_width;
    for (int32_t i = 0; i < f.blades; ++i) {
        // The index wraps at 256, so a high seed carries on from byte 0.
        auto at = [&](int32_t n) { return static_cast<float>(bytes[(f.seed + 6 * i + n) & 0xFF]); };
        // The height field is per growth step. The difference of two bytes may be negative, hence
        // the fabs.
        const float h = std::fabs((at(0) - at(1)) * g * f.height / kByteMax);
        const float x = (at(2) - at(3)) * f.spread / kByteMax;
        const float z = (at(4) - at(5)) * f.spread / kByteMax;
        const Vec across[4] = {{x - w, h, z}, {x + w, h, z}, {x + w, 0.0f, z}, {x - w, 0.0f, z}};
        const Vec along[4] = {{x, h, z - w}, {x, h, z + w}, {x, 0.0f, z + w}, {x, 0.0f, z - w}};
        fx_tl_prim_draw(&q, across, m);
        fx_tl_prim_draw(&q, along, m);
    }
}

}  // namespace

void fx_pillar_field_link(FxPillarField* field, const uint8_t* random_bytes) {
    // The distance holds only while field and bytes keep their relative places; a field copied
    // elsewhere must be linked again.
    field->random = static_cast<int32_t>(random_bytes - reinterpret_cast<const uint8_t*>(field));
}

void fx_pillar_field_tick(FxPillarField* fields, int32_t count) {
    FxTimelineView view;
    fx_tl_view_begin(&view);
    const uint32_t texture = fx_host().texture_lookup(kBladeTexture);
    for (int32_t i = 0; i < count; ++i) {
        FxPillarField& f = fields[i];
        if (f.life == 0) continue;
        if (f.delay > 0) {
            --f.delay;
            continue;
        }
        // Ageing comes before drawing, so the last draw is at life 0 with a growth of 0 and the
        // blades lie flat.
        --f.life;
        draw(view, f, texture);
    }
}
