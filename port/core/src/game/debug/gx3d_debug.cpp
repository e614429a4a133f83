// GX 3D traces, the display-list range and debug model cycling. Main thread only.
#include "port/core/src/game/debug/gx3d_debug.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/sbl/gx_trace.h"
#include "game/sbl/tev.h"
#include "platform/base/env_switches.h"
#include "platform/gx/gx_types.h"
#include "port/core/src/game/draw/gx3d_trace.h"
#include "port/core/src/game/data/game_ids.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/model/model_slots.h"

namespace {

constexpr int32_t kDebugSlot = 16;
constexpr int32_t kDefaultPeriod = 20;
constexpr int32_t kLastCard = 4095;

// State of the model cycling. A card number is in `requested` from the moment its load is asked
// for until the frame that shows or reports it; -1 means no load is outstanding.
struct DebugModels {
    int32_t next = 1;
    int32_t requested = -1;
    int32_t shown = 0;
    int32_t period = 0;  // 0: not read yet
};
DebugModels g_debug;


}  // namespace

// Each call first settles the outstanding load, then, on every period-th frame, looks for the next
// card and asks for its model. The slot is created on first use; if that fails the call does
// nothing and the next frame tries again.
void debug_models_frame(int32_t frame) {
    if (model_slot(kDebugSlot) == nullptr && !model_slot_create(kDebugSlot)) return;
    if (g_debug.period == 0) {
        uint64_t v = 0;
        const int32_t period = platform::env_switch_whole(platform::EnvSwitch::DebugModelsPeriod, v)
                                   ? static_cast<int32_t>(v)
                                   : kDefaultPeriod;
        g_debug.period = period;
    }
    if (g_debug.requested >= 0) {
        // Returning here also skips the search below, so a slow load is never overtaken by a
        // second one into the same slot.
        if (model_is_pending(kDebugSlot)) return;
        if (!model_is_loaded(kDebugSlot)) {
            std::printf("[debug-models] frame %d: model 0x%X did not load\n", frame, g_debug.requested);
        } else {
            model_set_cull(kDebugSlot, 0);
            model_anim_queue(kDebugSlot, 0);
            model_anim_set(kDebugSlot, 0);
            model_set_shade(kDebugSlot, 4, nullptr);
            model_anim_set_dir(kDebugSlot, 1);
            model_set_visible(kDebugSlot, 1);
            // The joint box is measured on the model's first pose at its own
            // size: the slot still has the scale given to the model before.
            const Vec unit{1.0f, 1.0f, 1.0f};
            model_set_scale(kDebugSlot, &unit);
            model_animate(kDebugSlot);
            const ModelSlot* s = model_slot(kDebugSlot);
            const float e = std::max(s->box_max.x - s->box_min.x, s->box_max.y - s->box_min.y);
            // The larger of width and height is brought to 160 units: an extent of 320 gives 0.5.
            // An extent of 1 or less, or of a million or more, is taken as no usable box and keeps
            // the scale at 1.
            const float k = e > 1.0f && e < 1000000.0f ? 160.0f / e : 1.0f;
            const Vec scale{k, k, k};
            const Vec position{0.0f, -60.0f, 0.0f};
            model_set_scale(kDebugSlot, &scale);
            model_set_pos(kDebugSlot, &position);
            ++g_debug.shown;
            std::printf("[debug-models] frame %d: model 0x%X shown (%d joints, %d pobjs)\n", frame, g_debug.requested,
                        static_cast<int>(s->joint_count), static_cast<int>(s->pobj_count));
        }
        // Cleared after a failed load too; `next` has already moved on, so the cycle goes past
        // that model.
        g_debug.requested = -1;
    }
    // With a period of 20 a model is asked for on frames 0, 20, 40 and so on.
    if (frame % g_debug.period != 0) return;
    for (int32_t card = g_debug.next; card <= kLastCard; ++card) {
        const int32_t m = model_monster_index(card);
        // Cards without a monster of the disc are passed over within the same frame, so gaps in
        // the numbering cost no period.
        if (m < 0 || m >= kMonsterDiscCount) continue;
        model_set_visible(kDebugSlot, 0);
        g_debug.requested = card;
        // Advanced before the load is tried, so a card that cannot be queued is not picked again
        // at the next period.
        g_debug.next = card + 1;
        if (!model_load(kDebugSlot, card)) {
            std::printf("[debug-models] frame %d: model 0x%X was not queued\n", frame, card);
            g_debug.requested = -1;
        }
        return;
    }
    // Reached when no card up to the last one qualifies; the next period starts again from card 1.
    std::printf("[debug-models] done: %d models shown\n", g_debug.shown);
    g_debug.next = 1;
    g_debug.shown = 0;
}

void debug_models_draw() {
    // A model whose animation did not set has no pose to draw.
    if (!model_is_drawable(kDebugSlot) || model_anim_current(kDebugSlot) < 0) return;
    model_animate(kDebugSlot);
    model_draw(kDebugSlot, 1);
}

void debug_prims_draw() {
    struct Rect {
        int32_t blend;
        uint8_t colour[4];
        float x0, y0, x1, y1;
        int32_t bucket;  // -1: drawn at once
    };
    // Two overlapping pairs: the first two share x -200 to -80 and y -130 to -60, the last two x
    // 80 to 240 and y -150 to -30. All four use one depth.
    const Rect rects[] = {
        {4, {0xFF, 0x30, 0x30, 0xFF}, -280, -200, -80, -60, -1},
        {0, {0x30, 0xFF, 0x30, 0x40}, -200, -130, 0, 10, -1},
        {4, {0xFF, 0xE0, 0x30, 0xFF}, 80, -150, 280, 10, 10},
        {4, {0x30, 0x60, 0xFF, 0xFF}, 40, -190, 240, -30, 5},
    };
    const float depth = prim_depth_from_u32(0);
    GfxTable* table = prim_get_main_table();
    for (const Rect& r : rects) {
        GfxRect p{};
        p.head.tag = kRectTag;
        p.head.program = kRectProgram;
        std::memcpy(&p.colour, r.colour, 4);
        p.x0 = r.x0, p.y0 = r.y0, p.z0 = depth;
        p.x1 = r.x1, p.y1 = r.y1, p.z1 = depth;
        prim_set_matrix(&p, 2);
        prim_set_blend(&p, r.blend);
        if (r.bucket < 0) {
            prim_draw(&p);
            continue;
        }
        // Without a main table the two queued rectangles are left out, while those drawn at once
        // still appear.
        if (table == nullptr) continue;
        if (r.bucket == 5) gxstate_queue_color_update(1, table, 7);
        prim_add(&p, table, r.bucket);
    }
}

void gx3d_debug_reset() {
    gx3d_trace_reset();
    g_debug = DebugModels{};
}
