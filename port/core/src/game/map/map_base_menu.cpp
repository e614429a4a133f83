// The base window's command window: the base menu, the phases' prompts and
// running totals, and the gold and card-stock panels; it works out gold_left.
#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/game/host/port_services.h"
#include "port/core/src/game/hud/hud_sprites.h"
#include "port/core/src/game/hud/hud_text.h"
#include "port/core/src/game/hud/hud_values.h"
#include "port/core/src/game/map/map_labels.h"
#include "port/core/src/game/map/map_base_window.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_windows.h"
#include "port/core/src/game/state/save_ctx.h"

namespace {

// Both steps are a fifth of their distance: (320 - 136) / 5 = 36.8 and (156 - 40) / 5 = 23.2.
// Width and height therefore arrive together after five frames; a changed size needs a changed
// step.
constexpr float kWidthStep = 36.8f, kHeightStep = 23.2f;
constexpr float kMenuWidth = 136.0f, kMenuHeight = 156.0f, kWideWidth = 320.0f, kSortieHeight = 40.0f;
// The window is centred in the span 304 to 624, which the wide size fills completely.
constexpr float kCentreLeft = 304.0f, kCentreSpan = 320.0f;
constexpr uint8_t kAlphaFull = 128, kFadeStep = 16;
constexpr uint8_t kKindShop = 3;
constexpr int32_t kStyleFrame = 1, kStyleCell = 2;
constexpr float kPictureInset = 4.0f;
constexpr int32_t kFacilityPictureBase = 10;
constexpr int32_t kArmouryPicture = 17, kShopPicture = 10, kHospitalPicture = 14;
constexpr uint8_t kNoCard = 255;
constexpr uint16_t kNoMonster = 0xFFFF;
constexpr int32_t kWideGold = 100000, kGoldGlyph = 24;

bool in(uint32_t p, uint32_t lo, uint32_t hi) { return p >= lo && p <= hi; }

// The size the command window rests at in each phase.
void phase_shape(uint32_t phase, float& width, float& height, bool& height_moves) {
    // Phases not named below rest at 320 x 156 and leave the height alone. Phase 0 is 136 x 156,
    // and phases 10 and 11 are 320 x 40.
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
    // The float copies carry the motion because the steps have fractions; the integers are cut
    // from them for drawing.
    if (w.flags & kBaseWidthMotion) {
        const int moving = w.cmd_fw < width ? hud_step_up_f32(&w.cmd_fw, width, kWidthStep)
                                            : hud_step_down_f32(&w.cmd_fw, width, kWidthStep);
        // Keeps the window centred while it grows: a width of 136 gives (320 - 136) / 2 + 304 =
        // 396.
        w.cmd_fx = (kCentreSpan - w.cmd_fw) * 0.5f + kCentreLeft;
        w.cmd_x = int32_t(w.cmd_fx);
        w.cmd_w = int32_t(w.cmd_fw);
        // Clearing the flag on arrival is what lets the texts that wait for a resting window
        // appear.
        if (!moving) w.flags &= ~kBaseWidthMotion;
    }
    // In a phase that does not move the height, a pending height flag stays set until a phase that
    // does.
    if ((w.flags & kBaseHeightMotion) && height_moves) {
        const int moving = w.cmd_fh < height ? hud_step_up_f32(&w.cmd_fh, height, kHeightStep)
                                             : hud_step_down_f32(&w.cmd_fh, height, kHeightStep);
        w.cmd_h = int32_t(w.cmd_fh);
        if (!moving) w.flags &= ~kBaseHeightMotion;
    }
}

void work_out_gold_left(const MapState& m, BaseWindow& w) {
    const uint32_t p = m.phase;
    // Only the refill, purchase and healing phases work out the sum, and only once the width
    // rests. At other times gold_left keeps its last value.
    if (!(in(p, 30, 33) || p == 40 || p == 41 || in(p, 50, 52)) || (w.flags & kBaseWidthMotion)) return;
    // The sum starts again from the full gold each frame, so removing a mark needs no refund. With
    // 1000 gold and picks of binary 101 at prices 200 and 300, 500 is left.
    w.gold_left = m.gold;
    for (int32_t i = 0; i < 3; ++i) {
        if ((w.picks & (1u << i)) == 0) continue;
        if (in(p, 30, 33)) w.gold_left -= base_refill_price(i);
        else if (p == 40 || p == 41) w.gold_left -= base_card_price(w.base, i);
        else w.gold_left -= base_heal_price(i);
    }
}

const uint8_t kGrey[3] = {128, 128, 128};

void colour(uint8_t* c, const uint8_t* rgb, uint8_t alpha) { c[0] = rgb[0], c[1] = rgb[1], c[2] = rgb[2], c[3] = alpha; }

// A facility picture (`pic_head`) inside a cell frame of `frame` pixels at
// (x, y); the picture sits 4 pixels inside the frame, which is drawn over it.
void facility_picture(BaseWindow& w, int32_t number, float x, float y, float frame, uint8_t grey, uint8_t alpha) {
    // The window's one picture sprite is filled again for every call, so a page can draw two
    // facilities in turn. Its contents do not last beyond the next picture.
    HudSprite& s = w.pic_head;
    s.flags = kHudSpriteFiltered | kHudAtOnce;
    s.texture = draw_asset_image(kAssetBase, number, 0);
    s.uv0[0] = s.uv0[1] = 0.0f;
    s.uv1[0] = s.uv1[1] = 1.0f;
    s.color[0] = s.color[1] = s.color[2] = grey;
    s.color[3] = alpha;
    s.pos[0] = x + kPictureInset - kHudHalfWidth, s.pos[1] = y + kPictureInset - kHudHalfHeight;
    // A frame of 64 leaves a picture of 56, 4 inside on each side.
    s.size[0] = s.size[1] = frame - 2 * kPictureInset;
    if (s.texture != nullptr) hud_draw_sprite(&s);
    window_draw(kStyleCell, x, y, frame, frame, alpha);
}

void header(BaseWindow& w, int32_t picture, int32_t message) {
    const float x = float(w.cmd_x), y = float(w.cmd_y);
    uint8_t c[4];
    // The header has its own alpha so that it can be blanked and faded in apart from the rest of
    // the text.
    colour(c, kGrey, w.head_alpha);
    facility_picture(w, picture, x + 5, y + 5, 64.0f, kAlphaFull, w.head_alpha);
    hud_draw_text_box(x + 71, y + 5, 1, 12, 20, c, message);
}

void prompt(const BaseWindow& w, const uint8_t* rgb, int32_t message) {
    uint8_t c[4];
    colour(c, rgb, w.cmd_alpha);
    hud_draw_text_box(float(w.cmd_x + 71), float(w.cmd_y + 26), 2, 12, 20, c, message);
}

void sum_prompt(const BaseWindow& w, const uint8_t* rgb, int32_t spent) {
    uint8_t c[4];
    colour(c, rgb, w.cmd_alpha);
    // The amount is set between messages 1439 and 1440, and message 1441 continues 21 units lower.
    hud_draw_text_number(float(w.cmd_x + 71), float(w.cmd_y + 26), 20.0f, c, 1439, spent, 1440);
    hud_draw_text_box(float(w.cmd_x + 71), float(w.cmd_y + 47), 2, 12, 20, c, 1441);
}

// The rows a finished command lists, each shown only when it was marked: the
// refilled cards (39), the bought cards (49) and the healed monsters (59).
void done_rows(const BaseWindow& w, uint32_t p) {
    const float x = float(w.cmd_x), y = float(w.cmd_y);
    // The result is used without a test, so w.base must name an existing base here.
    const MapBase& b = *map_base_get(w.base);
    const BattleUnitMonster* refilled = p == 39 ? base_slot_monster(w.mmon) : nullptr;
    for (int32_t i = 0; i < 3; ++i) {
        uint8_t c[4];
        // An unmarked row is drawn with alpha 0 instead of being closed up, so the marked rows
        // keep the positions they had when they were chosen.
        colour(c, kGrey, (w.picks & (1u << i)) ? w.cmd_alpha : 0);
        const float row_y = y + 28 * float(i);
        // The monster can be null, its entry empty or the card slot unused; each case leaves the
        // row blank.
        if (p == 39 && refilled != nullptr && refilled->id != kNoMonster && refilled->stats.card[i].skill != kNoCard) {
            const uint8_t skill = refilled->stats.card[i].skill;
            icon_draw(hud_card_icon(skill), x + 24, row_y + 24, 24.0f, 24.0f, c[3]);
            hud_draw_text_fit(x + 40, row_y + 12, 11, 24.0f, c, kCardNameText + skill);
        } else if (p == 49 && b.shop[i].card != kNoCard) {
            icon_draw(hud_card_icon(b.shop[i].card), x + 24, row_y + 24, 24.0f, 24.0f, c[3]);
            hud_draw_text_fit(x + 40, row_y + 12, 9, 24.0f, c, kCardNameText + b.shop[i].card);
        } else if (p == 59) {
            const BattleUnitMonster* mon = base_slot_monster(i);
            if (mon == nullptr || mon->id == kNoMonster) continue;
            hud_draw_text_fit(x + 12, row_y + 12, 12, 24.0f, c, monster_text_id(mon->id, kMonsterNameText + mon->id));
        }
    }
}

void contents(const MapState& m, BaseWindow& w) {
    const float x = float(w.cmd_x), y = float(w.cmd_y);
    const uint32_t p = m.phase;
    // Either motion counts, so a height flag that is still pending also holds back the pages that
    // wait.
    const bool still = (w.flags & (kBaseWidthMotion | kBaseHeightMotion)) == 0;
    // Relies on work_out_gold_left having run earlier in the same frame; otherwise a new mark
    // would show in the count but not in the sum.
    const int32_t spent = m.gold - w.gold_left;
    // Counts the marks in the three lowest bits: binary 101 gives 2.
    const int32_t marked = __builtin_popcount(w.picks & 7u);
    uint8_t grey[4];
    colour(grey, kGrey, w.cmd_alpha);
    static constexpr uint8_t kArmoury[3] = {16, 128, 64}, kShop[3] = {128, 128, 16}, kHospital[3] = {16, 128, 128};
    if (p == 0) {
        for (int32_t k = 0; k < 5; ++k) {
            // A command that is not available is still listed, at half brightness.
            const uint8_t g = base_command_available(k) ? 128 : 64;
            const uint8_t c[4] = {g, g, g, w.cmd_alpha};
            hud_draw_text_fit(x + 8, y + 8 + 28 * float(k), 5, 24.0f, c, 1423 + k);
        }
    } else if ((p == 10 || p == 11) && still) {
        hud_draw_text_centered_fit(x + float(w.cmd_w) / 2, y + 8, 12, 24.0f, grey, p == 10 ? 1444 : 1447);
    } else if ((p == 20 || p == 22) && still) {
        const bool ok = base_build_allowed();
        if (p == 20) {
            hud_draw_text_centered_fit(x + float(w.cmd_w) / 2, y + 8, 12, 24.0f, grey, 140);
            // The slot counts from 0 but facility numbers from 1, hence the extra 1: slot 0 shows
            // picture 11, the same as a built facility number 1.
            facility_picture(w, w.slot + kFacilityPictureBase + 1, x + 8, y + 48, 96.0f, ok ? 128 : 64, w.cmd_alpha);
            hud_draw_scroll_arrows(0, x + 8, y + 48, 96.0f, 96.0f, w.cmd_alpha);
            // The price is yellow when building is allowed; otherwise green drops to 16 and it
            // turns red.
            const uint8_t price[4] = {128, uint8_t(ok ? 128 : 16), 16, w.cmd_alpha};
            font_small_printf_color(0, price, kFormatPrice, x + 14, y + 120, 20.0f, 20.0f, 4.0f, base_build_price());
            const uint8_t name[4] = {uint8_t(ok ? 16 : 8), uint8_t(ok ? 128 : 64), uint8_t(ok ? 64 : 32), w.cmd_alpha};
            hud_draw_text_fit(x + 128, y + 40, 5, 24.0f, name, 1428 + w.slot);
            hud_draw_text_box(x + 108, y + 76, 3, 10, 20, name, 2502 + w.slot);
        } else {
            const MapBase& b = *map_base_get(w.base);
            // Facility number 0 means an empty place, and a sub outside the two places is treated
            // the same way. The message and the left cell below both follow from it.
            const uint8_t built = w.sub < 2 ? b.facility[w.sub] : 0;
            hud_draw_text_centered_fit(x + float(w.cmd_w) / 2, y + 8, 12, 24.0f, grey, built != 0 ? 141 : 142);
            if (built != 0) facility_picture(w, built + kFacilityPictureBase, x + 16, y + 48, 64.0f, 128, w.cmd_alpha);
            else window_draw(kStyleCell, x + 16, y + 48, 64.0f, 64.0f, w.cmd_alpha);
            facility_picture(w, w.slot + kFacilityPictureBase + 1, x + 88, y + 48, 96.0f, 128, w.cmd_alpha);
            hud_draw_icon_cell(x + 40, y + 112, w.cmd_alpha);
            hud_draw_text_fit(x + 192, y + 64, 4, 24.0f, grey, 1428 + w.slot);
            const uint8_t price[4] = {128, 96, 16, w.cmd_alpha};
            font_small_printf_color(0, price, kFormatPrice, x + 208, y + 104, 24.0f, 24.0f, 4.0f, base_build_price());
        }
    } else if (p == 29) {
        facility_picture(w, w.slot + kFacilityPictureBase + 1, x + 8, y + 8, 140.0f, 128, w.cmd_alpha);
        uint8_t name[4];
        colour(name, kArmoury, w.cmd_alpha);
        hud_draw_text_fit(x + 176, y + 40, 3, 32.0f, name, 1428 + w.slot);
        hud_draw_text_box(x + 157, y + 117, 1, 8, 22, grey, 1466);
    } else if (p >= 30 && p <= 33) {
        if (still) {
            header(w, kArmouryPicture, 1434);
            // Phases 30 to 32 take messages 1444 to 1446 in order; phase 33 shows the sum instead.
            if (p == 33) sum_prompt(w, kArmoury, spent);
            else prompt(w, kArmoury, 1444 + int32_t(p - 30));
        }
        // The totals keep their places while the window moves and read 0 until it rests.
        hud_draw_text_number(x + 32, y + 73, 22.0f, grey, 143, still ? marked : 0, 144);
        hud_draw_text_number(x + 32, y + 125, 22.0f, grey, 145, still ? spent : 0, 146);
    } else if (p == 40 || p == 41) {
        // The shop page, unlike the armoury and hospital pages, draws nothing until the window
        // rests.
        if (!still) return;
        header(w, kShopPicture, 1426);
        if (p == 41) sum_prompt(w, kShop, spent);
        else prompt(w, kShop, 1437);
        const MapBase& b = *map_base_get(w.base);
        for (int32_t i = 0; i < 3; ++i) {
            if (b.shop[i].card == kNoCard) continue;
            uint8_t c[4];
            const uint8_t marked_rgb[3] = {64, 128, 64};
            const uint8_t g = base_card_allowed(i) ? 128 : 64;
            const uint8_t plain[3] = {g, g, g};
            // A mark takes precedence over the grey of a card that is not allowed, so a marked
            // card shows green in either case.
            colour(c, (w.picks & (1u << i)) ? marked_rgb : plain, w.cmd_alpha);
            icon_draw_color(hud_card_icon(b.shop[i].card), c, x + 20, y + 81 + 28 * float(i), 24.0f, 24.0f);
            hud_draw_text_fit(x + 36, y + 69 + 28 * float(i), 9, 24.0f, c, 1362 + b.shop[i].card);
            font_small_printf_color(0, c, "%4d", x + 252, y + 75 + 28 * float(i), 18.0f, 18.0f, 4.0f,
                                    base_card_price(w.base, i));
        }
    } else if (p >= 50 && p <= 52) {
        if (still) {
            header(w, kHospitalPicture, 1431);
            if (p == 52) sum_prompt(w, kHospital, spent);
            else prompt(w, kHospital, 1444 + int32_t(p - 50));
        }
        // As on the armoury page, the numbers stay at 0 until the window rests.
        hud_draw_text_number(x + 32, y + 73, 22.0f, grey, 148, still ? marked : 0, 149);
        hud_draw_text_number(x + 32, y + 99, 22.0f, grey, 150, still ? spent : 0, 151);
        hud_draw_text_number(x + 32, y + 125, 22.0f, grey, 152, still ? spent : 0, 153);
    } else if (p == 39 || p == 49 || p == 59) {
        done_rows(w, p);
        hud_draw_text_box(p == 49 ? x + 133 : x + 32, p == 49 ? y + 117 : y + 125, 1, 8, 22, grey,
                          p == 39 ? 147 : p == 49 ? 1466 : 154);
    }
}

}  // namespace

int32_t base_gold_glyph_width(int32_t gold) {
    if (gold < kWideGold) return kGoldGlyph;
    int32_t digits = 0;
    for (int32_t g = gold; g > 0; g /= 10) ++digits;
    // Solves digits * (width - 6) = 90, the value five digits of 24 give. Six digits get 21 and
    // seven get 18, rounded down. The 6 matches the spacing passed when the gold is drawn, so the
    // two must change together. The early return means at least six digits here, so the divisor is
    // not zero.
    return (90 + 6 * digits) / digits;  // the number keeps about the same length
}

void map_hud_base_menu() {
    const MapState& m = map_get_state();
    BaseWindow& w = map_base_window();
    // Runs once for each layout request: it resets the choices and starts the motions. Kind 0
    // moves width and height; the other kinds move just the width.
    if (w.flags & kBaseLayout) {
        map_box_move_start(w.cursor_flags, w.cursor, "base window cursor");
        w.slot = w.sub = 0;
        w.mmon = 1;
        if (w.kind == 0) w.flags |= kBaseWidthMotion | kBaseHeightMotion;
        else if (w.kind == kKindShop) w.cursor_alpha = 0, w.flags |= kBaseWidthMotion;
        else w.flags |= kBaseWidthMotion;
        w.flags &= ~kBaseLayout;
    }
    // The frame is drawn before the motion step, so it uses the rectangle of the previous step
    // while the contents below use the new one.
    window_draw(kStyleFrame, float(w.cmd_x), float(w.cmd_y), float(w.cmd_w), float(w.cmd_h), kAlphaFull);
    size_motions(m, w);
    // Must come after the motion step and before the contents. In the frame where the width
    // arrives, its flag is cleared first, the sum is worked out next, and the contents then show
    // it at once.
    work_out_gold_left(m, w);
    contents(m, w);
    if (w.kind == kKindShop) {
        window_draw(kStyleFrame, 304.0f, float(w.cmd_y + 164), 160.0f, 48.0f, w.stock_alpha);
        icon_draw(65, 328.0f, float(w.cmd_y + 188), 32.0f, 32.0f, w.stock_alpha);
        const uint8_t yellow[4] = {128, 128, 16, w.stock_alpha};
        font_small_printf_color(0, yellow, "%3d", 348.0f, float(w.cmd_y + 176), 24.0f, 24.0f, 6.0f, skill_card_count());
        font_small_printf(0, w.stock_alpha, "/512", 402.0f, float(w.cmd_y + 180), 18.0f, 18.0f, 6.0f);
    }
    // Fades out in phase 0 and in elsewhere, 8 frames for the full range (128 / 16). It runs for
    // every kind, even when the stock panel is not drawn.
    if (m.phase == 0) hud_step_down_u8(&w.stock_alpha, 0, kFadeStep);
    else hud_step_up_u8(&w.stock_alpha, kAlphaFull, kFadeStep);
    if (w.kind >= 1 && w.kind <= 4) {
        window_draw(kStyleFrame, 464.0f, float(w.cmd_y + 164), 160.0f, 48.0f, w.gold_alpha);
        icon_draw(73, 488.0f, float(w.cmd_y + 188), 32.0f, 32.0f, w.gold_alpha);
        // The padded format holds the number at five places below 100000. Longer numbers get
        // narrower glyphs instead.
        font_small_printf(0, w.gold_alpha, m.gold < kWideGold ? "%5d" : "%d", 512.0f, float(w.cmd_y + 176),
                          float(base_gold_glyph_width(m.gold)), 24.0f, 6.0f, m.gold);
    }
    if (m.phase == 0) hud_step_down_u8(&w.gold_alpha, 0, kFadeStep);
    else hud_step_up_u8(&w.gold_alpha, kAlphaFull, kFadeStep);
    // Text fades in only after the width has come to rest.
    if ((w.flags & kBaseWidthMotion) == 0) {
        hud_step_up_u8(&w.cmd_alpha, kAlphaFull, kFadeStep);
        hud_step_up_u8(&w.head_alpha, kAlphaFull, kFadeStep);
    } else if (in(m.phase, 30, 33) || m.phase == 40 || m.phase == 41 || in(m.phase, 50, 52)) {
        // Blanking the header while the width still moves makes it fade in from nothing once the
        // window has opened.
        w.head_alpha = 0;
    }
}
