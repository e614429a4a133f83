// The map HUD's small pieces: labels over units, the clock with its time-limit
// gauge, the battle's intro frame and the two popups' contents.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/draw/hud_anchor.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/game/host/port_services.h"
#include "port/core/src/game/engage/versus_intro.h"
#include "port/core/src/game/hud/hud_sprites.h"
#include "port/core/src/game/hud/hud_text.h"
#include "port/core/src/game/hud/hud_values.h"
#include "port/core/src/game/map/map_hud.h"
#include "port/core/src/game/map/map_labels.h"
#include "port/core/src/game/map/map_script.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/state/game_state.h"

namespace {

// A full turn of 2π split over the 720 minutes of twelve hours, and over the 60 minutes of one
// hour.
constexpr float kRadiansPerHourMinute = 0.008726646f, kRadiansPerMinute = 0.10471976f;
// A full gauge ends at 74 + 162 = 236, the right edge that map_hud_widgets_setup gives the quad;
// keep the two in step.
constexpr float kGaugeLeft = 74.0f, kGaugeSpan = 162.0f;
constexpr uint8_t kAlphaFull = 128;
constexpr uint32_t kIntroFirst = 6, kIntroLast = 91;
constexpr int32_t kStyleFrame = 1, kStyleInner = 2;
constexpr int32_t kIconCoin = 73;
// Gold that one coin icon stands for. The division drops the remainder, so 120 gold shows two
// coins and only the printed figure is exact.
constexpr int32_t kCoinGold = 50;
constexpr uint8_t kNoCard = 255;
constexpr uint16_t kNoMessage = 0xFFFF;
constexpr int32_t kMessageBaseTaken = 1473, kMessageBaseLost = 1474;

// Lives across frames: map_hud_widgets_setup fills in the pictures and places, then map_clock_draw
// rewrites only the alpha, the hand angles and the gauge's right end. The setup therefore has to
// run before the first draw.
struct Clock {
    HudRotSprite minute, hour;
    HudSprite face;
    HudQuad gauge;
};
Clock g_clock;

// Also takes the rotating hands through their base part, so the reset leaves their angle alone.
// Alpha is not set here, since map_clock_draw writes it before drawing.
void clock_sprite(HudSprite& s, int32_t picture, float x, float y, float w, float h) {
    s = HudSprite{};
    s.flags = kHudAtOnce;
    s.texture = draw_asset_image(0, 0, picture);
    s.uv1[0] = s.uv1[1] = 1.0f;
    s.color[0] = s.color[1] = s.color[2] = kAlphaFull;
    s.pos[0] = x, s.pos[1] = y, s.size[0] = w, s.size[1] = h;
}

// The icon takes its alpha from the fourth byte of the text colour, so both fade together. Callers
// must filter out kNoCard first, because the card number goes straight into the text id: card 4
// reads text 1366.
void draw_card_line(int32_t card, float icon_x, float icon_y, float name_x, float name_y, const uint8_t* colour) {
    icon_draw(hud_card_icon(card), icon_x, icon_y, 24.0f, 24.0f, colour[3]);
    hud_draw_text_fit(name_x, name_y, 9, 24.0f, colour, 1362 + card);
}

}  // namespace

// Both hands share one rectangle and differ only in picture and, later, in angle.
void map_hud_widgets_setup() {
    clock_sprite(g_clock.minute, 3, 272.5f, -190.0f, 20.0f, 64.0f);
    clock_sprite(g_clock.hour, 4, 272.5f, -190.0f, 20.0f, 64.0f);
    clock_sprite(g_clock.face, 5, 44.0f, -224.0f, 260.0f, 64.0f);
    HudQuad& q = g_clock.gauge;
    q = HudQuad{};
    q.flags = kHudAtOnce | kHudMirrored;
    // Corners 1 and 2 are the right-hand pair. map_clock_draw relies on this order when it moves
    // and recolours the gauge's end.
    const Vec corners[4] = {{74, -198, 0}, {236, -198, 0}, {236, -191, 0}, {74, -191, 0}};
    const uint8_t colours[4][4] = {{128, 32, 32, 0}, {32, 128, 32, 0}, {32, 128, 32, 0}, {128, 32, 32, 0}};
    std::memcpy(q.corners, corners, sizeof corners);
    std::memcpy(q.colors, colours, sizeof colours);
}

// Refers to the live quad, so its contents change with the next map_clock_draw.
const HudQuad& map_clock_gauge() { return g_clock.gauge; }

void map_unit_label_draw(int32_t kind, int32_t side, int32_t slot, const char* text) {
    const MapUnit* u = map_unit(side, slot);
    if (u == nullptr || (u->flags & kUnitOnMap) == 0) return;
    Vec s;
    // A point nearer than the near depth has no usable place on the screen, so its label is
    // skipped.
    if (hud_project_point(&u->model_pos, &s) < kHudNearDepth) return;
    // Kind 0 keeps one icon; other kinds swap between two every five frames: frame 13 gives 42,
    // frame 17 gives 50.
    const int32_t icon = kind == 0 ? 60 : (game_frame_count() % 10 >= 5 ? 50 : 42);
    // The projected y is subtracted, so a higher point gets a smaller y. A point projected to 0, 0
    // puts the icon at 308, 228 and the text at 320, 240.
    icon_draw(icon, s.x + 308.0f, 228.0f - s.y, 24.0f, 24.0f, kAlphaFull);
    font_small_printf(0, kAlphaFull, "%s", s.x + 320.0f, 240.0f - s.y, 18.0f, 18.0f, 4.0f, text);
}

void map_unit_labels_draw() {
    const MapState& m = map_get_state();
    // Each label hangs where its unit is in the 3-D view, which wide screens widen.
    hud_over_3d_scope_enter();
    // Steps other than 0 and 2 show no label on the target.
    if (m.flags & kMapTowerShot) {
        if (m.tower_step == 0) map_unit_label_draw(0, m.tower_target_side, m.tower_target_slot, kLabelLockOn);
        else if (m.tower_step == 2) map_unit_label_draw(0, m.tower_target_side, m.tower_target_slot, kLabelDamage);
    }
    for (int32_t side = 0; side < 2; ++side) {
        for (int32_t slot = 0; slot < m.unit_count[side] && slot < kMapSlots; ++slot) {
            const MapUnit* u = map_unit(side, slot);
            if (u == nullptr || u->cooldown == 0) continue;
            char text[8];
            // Whole units of 30, rounded down: 90 shows 3, and the last 29 counts show 0 until the
            // cooldown ends.
            std::snprintf(text, sizeof text, "%d", u->cooldown / 30);
            map_unit_label_draw(1, side, slot, text);
        }
    }
    // Must pair with the enter above; the loops skip units with continue, not return, so this is
    // reached on every path.
    hud_over_3d_scope_leave();
}

void map_clock_draw() {
    const MapState& m = map_get_state();
    // A reference, so the fade step at the end of the draw carries over to the next call.
    uint8_t& alpha = map_hud_fades().clock_alpha;
    Clock& c = g_clock;
    c.face.color[3] = c.minute.color[3] = c.hour.color[3] = alpha;
    for (auto& corner : c.gauge.colors) corner[3] = alpha;
    hud_draw_sprite(&c.face);
    // The hour hand creeps with the minutes: 15:30 is 930 minutes, or 465 degrees, which is one
    // turn plus 105.
    c.hour.angle = float(m.clock[1] * 60 + m.clock[2]) * kRadiansPerHourMinute;
    c.minute.angle = float(m.clock[2]) * kRadiansPerMinute;
    hud_draw_rot_sprite(&c.hour);
    hud_draw_rot_sprite(&c.minute);
    // A map whose starting limit is zero gets an empty gauge instead of a division by zero.
    const float f = m.time_limit_start != 0 ? float(m.time_limit) / float(m.time_limit_start) : 0.0f;
    c.gauge.corners[1].x = c.gauge.corners[2].x = kGaugeLeft + kGaugeSpan * f;
    // Only the right end changes colour, sliding from green when full to the left end's red when
    // empty. At half, red and green are both 80 and the edge stands at 155.
    for (int32_t k : {1, 2}) {
        c.gauge.colors[k][0] = uint8_t(128.0f - 96.0f * f);
        c.gauge.colors[k][1] = uint8_t(32.0f + 96.0f * f);
    }
    hud_draw_quad(&c.gauge, nullptr);
    // Stepped after drawing, so a mode change first shows in the next frame. At 8 a call the full
    // fade takes 16 calls.
    if (m.mode == kMapModeScript || m.mode == kMapModeEngage) hud_step_down_u8(&alpha, 0, 8);
    else hud_step_up_u8(&alpha, kAlphaFull, 8);
}

void map_battle_intro_draw() {
    const MapState& m = map_get_state();
    if (m.mode != kMapModeEngage) return;
    const uint8_t tint[4] = {0x80, 0x80, 0x80, 0x80};
    hud_draw_screen_tint(tint);
    // Both ends of the range count. Outside it the tint still covers the screen for as long as the
    // mode lasts.
    if (m.battle_timer >= kIntroFirst && m.battle_timer <= kIntroLast) battle_intro_draw();
}

void map_mission_popup_contents(float x, float y, uint8_t alpha, bool opening) {
    const MapState& m = map_get_state();
    const uint8_t grey[4] = {128, 128, 128, alpha};
    // Kind 1 shows gold and cards and returns early; any other kind lists the win and lose
    // messages from the map script.
    if (m.popup_kind == 1) {
        hud_draw_text_fit(x + 28, y + 18, 15, 22.0f, grey, 138);
        const int32_t coins = m.popup_gold / kCoinGold;
        if (!opening) {
            // Coin i appears once the counter passes 2i, so the third needs 5. Rows hold ten, each
            // shifted 16 right and down: coin 13 lands at x + 156, y + 72.
            for (int32_t i = 0; i < coins && m.popup_count > 2 * i; ++i)
                icon_draw(kIconCoin, x + 44 + 32 * float(i % 10) + 16 * float(i / 10), y + 56 + 16 * float(i / 10),
                          32.0f, 32.0f, alpha);
            // The figure comes with the last coin, which shows once the counter passes 2 (coins - 1).
            if (m.popup_count > 2 * (coins - 1))
                font_small_printf(0, alpha, kFormatGold, x + 284, y + 112, 24.0f, 24.0f, 4.0f, m.popup_gold);
        }
        // The panel and its heading show even while opening. Its cards then come at counts 1, 11
        // and 21, and an empty slot leaves its row blank.
        window_draw(kStyleInner, x + 20, y + 163, 380.0f, 91.0f, alpha);
        hud_draw_text_fit(x + 28, y + 141, 15, 22.0f, grey, 139);
        // Like the coins, the cards wait for the opening to end: until then the
        // counter still holds the last popup's count.
        for (int32_t k = 0; k < 3 && !opening; ++k)
            if (m.popup_cards[k] != kNoCard && m.popup_count > 10 * k)
                draw_card_line(m.popup_cards[k], x + 40, y + 181 + 26 * float(k), x + 56, y + 169 + 26 * float(k), grey);
        return;
    }
    const MissionScript& s = *map_get_script();
    // Part 0 is winning, part 1 losing, set 123 lower; icon and heading ids step with the part, so
    // each pair must stay consecutive.
    for (int32_t part = 0; part < 2; ++part) {
        const float top = y + 123 * float(part);
        window_draw(kStyleInner, x + 20, top + 40, 380.0f, 91.0f, alpha);
        icon_draw(59 + part, x + 44, top + 28, 24.0f, 24.0f, alpha);
        icon_draw(59 + part, x + 126, top + 28, 24.0f, 24.0f, alpha);
        hud_draw_text_centered_fit(x + 85, top + 18, 22, 18.0f, grey, 136 + part);
        const uint16_t* messages = part == 0 ? s.win_msg : s.lose_msg;
        for (int32_t k = 0; k < 3; ++k)
            if (messages[k] != kNoMessage) hud_draw_text_fit(x + 28, top + 48 + 25 * float(k), 15, 24.0f, grey, messages[k]);
    }
}

void map_capture_popup_contents(float x, float y, float w, float h, uint8_t alpha) {
    const MapState& m = map_get_state();
    const uint8_t grey[4] = {128, 128, 128, alpha};
    if (m.notice_kind == kNoticeNewMonster || m.notice_kind == kNoticeBaseCaptured) {
        window_draw(kStyleFrame, x, y, w, h, alpha);
        window_draw(kStyleInner, x + 6, y + 6, w - 12, h - 12, alpha);
    }
    // notice_value is a monster here but a base in the other branches.
    if (m.notice_kind == kNoticeNewMonster) {
        const uint8_t name[4] = {128, 128, 16, alpha};
        hud_draw_text_fit(x + 16, y + 25, 12, 24.0f, name, monster_text_id(m.notice_value, kMonsterNameText + m.notice_value));
        hud_draw_text_box(x + 16, y + 64, 1, 12, 24, grey, 1467);
    } else if (m.notice_kind == kNoticeBaseCaptured) {
        // This strip sits above the given box, so the popup reaches 66 higher than y.
        window_draw(kStyleFrame, x, y - 66, w, 66.0f, alpha);
        hud_draw_text_box2(x + 16, y - 58, 2, 12, 24, grey, base_text_id(m.stage, m.notice_value, kBaseName),
                           kMessageBaseTaken);
        icon_draw(kIconCoin, x + 28, y + 28, 24.0f, 24.0f, alpha);
        font_small_printf(0, alpha, kFormatGold, x + 44, y + 16, 24.0f, 24.0f, 4.0f, m.notice_gold);
        if (m.notice_card != kNoCard) draw_card_line(m.notice_card, x + 28, y + 60, x + 44, y + 48, grey);
        hud_draw_text_box(x + 16, y + 86, 1, 12, 24, grey, 1466);
    } else {
        // The remaining kinds use one strip at y and ignore h. All but kNoticeBaseLost get the
        // base-taken message.
        window_draw(kStyleFrame, x, y, w, 66.0f, alpha);
        const int32_t message = m.notice_kind == kNoticeBaseLost ? kMessageBaseLost : kMessageBaseTaken;
        hud_draw_text_box2(x + 16, y + 8, 2, 12, 24, grey, base_text_id(m.stage, m.notice_value, kBaseName), message);
    }
}
