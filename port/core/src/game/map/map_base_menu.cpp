#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/hud/hud_values.h"
#include "port/core/src/game/map/map_base_window.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_windows.h"

namespace {

constexpr float kWidthStep = 36.8f, kHeightStep = 23.2f;
constexpr float kMenuWidth = 136.0f, kMenuHeight = 156.0f, kWideWidth = 320.0f, kSortieHeight = 40.0f;
constexpr float kCentreLeft = 304.0f, kCentreSpan = 320.0f;
constexpr uint8_t kAlphaFull = 128, kFadeStep = 16;
constexpr uint8_t kKindShop = 3;
constexpr int32_t kStyleFrame = 1;

bool in(uint32_t p, uint32_t lo, uint32_t hi) { return p >= lo && p <= hi; }

// The size the command window rests at in each phase.
void phase_shape(uint32_t phase, float& width, float& height, bool& height_moves) {
    width = kWideWidth;
    height = kMenuHeight;
    height_moves = false;
    if (phase == 0) {
        width = kMenuWidth;
        height_moves = true;
    } else if (phase == 10 || phase == 11) {
        height = kSortieHeight;
        height_moves = true;
    }
}

void size_motions(const MapState& m, BaseWindow& w) {
    float width, height;
    bool height_moves;
    phase_shape(m.phase, width, height, height_moves);
    if (w.flags & kBaseWidthMotion) {
        const int moving = w.cmd_fw < width ? hud_step_up_f32(&w.cmd_fw, width, kWidthStep)
                                            : hud_step_down_f32(&w.cmd_fw, width, kWidthStep);
        w.cmd_fx = (kCentreSpan - w.cmd_fw) * 0.5f + kCentreLeft;
        w.cmd_x = int32_t(w.cmd_fx);
        w.cmd_w = int32_t(w.cmd_fw);
        if (!moving) w.flags &= ~kBaseWidthMotion;
    }
    if ((w.flags & kBaseHeightMotion) && height_moves) {
        const int moving = w.cmd_fh < height ? hud_step_up_f32(&w.cmd_fh, height, kHeightStep)
                                             : hud_step_down_f32(&w.cmd_fh, height, kHeightStep);
        w.cmd_h = int32_t(w.cmd_fh);
        if (!moving) w.flags &= ~kBaseHeightMotion;
    }
}

void work_out_gold_left(const MapState& m, BaseWindow& w) {
    const uint32_t p = m.phase;
    if (!(in(p, 30, 33) || p == 40 || p == 41 || in(p, 50, 52)) || (w.flags & kBaseWidthMotion)) return;
    w.gold_left = m.gold;
    for (int32_t i = 0; i < 3; ++i) {
        if ((w.picks & (1u << i)) == 0) continue;
        if (in(p, 30, 33)) w.gold_left -= base_refill_price(i);
        else if (p == 40 || p == 41) w.gold_left -= base_card_price(w.base, i);
        else w.gold_left -= base_heal_price(i);
    }
}

}  // namespace

void map_hud_base_menu() {
    const MapState& m = map_get_state();
    BaseWindow& w = map_base_window();
    if (w.flags & kBaseLayout) {
        map_box_move_start(w.cursor_flags, w.cursor, "base window cursor");
        w.slot = w.sub = 0;
        w.mmon = 1;
        if (w.kind == 0) w.flags |= kBaseWidthMotion | kBaseHeightMotion;
        else if (w.kind == kKindShop) w.cursor_alpha = 0, w.flags |= kBaseWidthMotion;
        else w.flags |= kBaseWidthMotion;
        w.flags &= ~kBaseLayout;
    }
    window_draw(kStyleFrame, float(w.cmd_x), float(w.cmd_y), float(w.cmd_w), float(w.cmd_h), kAlphaFull);
    size_motions(m, w);
    work_out_gold_left(m, w);
    if (w.kind == kKindShop)
        window_draw(kStyleFrame, 304.0f, float(w.cmd_y + 164), 160.0f, 48.0f, w.stock_alpha);
    if (m.phase == 0) hud_step_down_u8(&w.stock_alpha, 0, kFadeStep);
    else hud_step_up_u8(&w.stock_alpha, kAlphaFull, kFadeStep);
    if (w.kind >= 1 && w.kind <= 4)
        window_draw(kStyleFrame, 464.0f, float(w.cmd_y + 164), 160.0f, 48.0f, w.gold_alpha);
    if (m.phase == 0) hud_step_down_u8(&w.gold_alpha, 0, kFadeStep);
    else hud_step_up_u8(&w.gold_alpha, kAlphaFull, kFadeStep);
    if ((w.flags & kBaseWidthMotion) == 0) {
        hud_step_up_u8(&w.cmd_alpha, kAlphaFull, kFadeStep);
        hud_step_up_u8(&w.head_alpha, kAlphaFull, kFadeStep);
    } else if (in(m.phase, 30, 33) || m.phase == 40 || m.phase == 41 || in(m.phase, 50, 52)) {
        w.head_alpha = 0;
    }
}
