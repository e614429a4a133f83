/*
 * Steps the hub's fades and paints its 2D layer, back to front, on each call of hub_draw_hud. It
 * shares one HubState with the update code: states and window flags are mostly set there, while
 * the alphas and the title timer advance here, so drawing also moves time on. The menu is double
 * buffered: a rebuild fills the hidden list, swaps the two and lets them cross-fade. Two steps
 * feed back into the logic: the title card ends by switching the state to the menu, and drawing
 * the options window keeps or restores the settings.
 */
#include <algorithm>

#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/game/host/port_services.h"
#include "port/core/src/game/hub/hub_scene.h"
#include "port/core/src/game/hud/hud_values.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/mission/script_ctx.h"
#include "port/core/src/game/save/card_op.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/sound_if.h"
#include "port/core/src/gamedata/textbank.h"

// The hub's HUD step: the world map, the command menu, the hint, the warning and
// options windows, the overlay and the mission's title card.

namespace {

// Sprites and quads count from the screen's centre, windows and text from its top left corner.
// Adding these two offsets converts the second to the first: (320, 240) becomes (0, 0).
constexpr float kScreenLeft = -320.0f;
constexpr float kScreenTop = -240.0f;
constexpr float kScreenWidth = 640.0f;
constexpr float kScreenHeight = 480.0f;
constexpr uint8_t kFull = 128;
constexpr uint8_t kDim = 16;
constexpr uint8_t kMenuFade = 16;
constexpr uint8_t kWindowFade = 16;
constexpr uint8_t kHintFade = 16;
constexpr uint8_t kTitleFade = 8;
constexpr int32_t kWindowStyle = 1;
constexpr int32_t kBarFrameStyle = 2;

struct MenuItem {
    int32_t slot, icon;
    uint16_t message;
};
constexpr MenuItem kOptionsItems[] = {{1, 0, 170}, {3, 1, 169}};
constexpr MenuItem kMenuItems[] = {{0, 0, 171}, {1, 3, 172}, {2, 4, 173}, {4, 10, 174}};

constexpr float kHintRect[4] = {410, 416, 146, 48};
constexpr uint16_t kHintMessage = 168;
constexpr float kHintTextAt[2] = {502, 424};
constexpr float kHintIconAt[2] = {434, 440};
constexpr int32_t kHintIcon = 8;
constexpr float kHintIconSize = 32.0f;

// Mission icons blink on the game's frame count; the mods' new missions bring icons 20..31.
constexpr uint32_t kIconBlinkFrames = 30, kIconRiseFrom = 15;
constexpr uint8_t kIconAlphaMax = 64, kIconAlphaStep = 8;

constexpr int32_t kWarningLines = 3;
constexpr int32_t kWarningWidth = 17;
constexpr int32_t kWarningGlyph = 24;
constexpr float kWarningInset = 8.0f;

struct OptionRowDraw {
    float y;
    uint16_t title;
};
// The index is the options row that options_input moves and switches on, so the order here has to
// match the order there.
constexpr OptionRowDraw kOptionRows[kHubOptionRows] = {{20, 175}, {95, 178}, {170, 179}, {245, 180}};
constexpr float kChoiceRowStereo = 52.0f;
constexpr float kChoiceRowOption = 277.0f;
constexpr uint16_t kChoiceStereo[2] = {176, 177};
constexpr uint16_t kChoiceOption[2] = {181, 182};
constexpr int32_t kChoiceGlyphs = 10;
constexpr float kChoiceGlyph = 26.0f;
constexpr int32_t kTitleGlyphs = 20;
constexpr float kTitleGlyph = 24.0f;
constexpr float kBarLeft = 25.0f;
constexpr float kBarWidth = 250.0f;
constexpr float kBarHeight = 28.0f;
constexpr float kBarFill = 242.0f;
constexpr float kBarFrameY[2] = {123.0f, 198.0f};
constexpr float kMarkerHeight = 25.0f;
constexpr int32_t kMarkerKind = 1;

constexpr int32_t kTitleShowFrames = 60;
constexpr int32_t kTitleFrames = 120;
constexpr int32_t kTitleFramesBack = 90;
constexpr uint16_t kTitleBase[3] = {1624, 1647, 1669};
constexpr int32_t kTitleGlyphsMax = 40;
constexpr int32_t kTitleGlyphsLarge = 19;
constexpr float kTitleLarge = 36.0f;
constexpr float kTitleSquash = 648.0f;
constexpr float kTitleBackAt[2] = {24, 420};
constexpr float kTitleCentreY = 222.0f;
constexpr uint8_t kTitleShadow[3] = {0, 0, 48};

// The result points at one static buffer that the next call overwrites. Use or copy it before
// asking for another colour; two different alphas cannot go into the same call.
const uint8_t* grey(uint8_t alpha) {
    static uint8_t colour[4];
    colour[0] = colour[1] = colour[2] = kFull;
    colour[3] = alpha;
    return colour;
}

// Opening raises a window's alpha to full, closing lowers it and then hides it.
void window_fade(HubWindow& w) {
    // From 0 to 128 in steps of 16, a fade takes eight steps. The flag stays up until the step
    // function returns false.
    if (w.flags & kHubWindowOpening) {
        if (!hud_step_up_u8(&w.alpha, kFull, kWindowFade)) w.flags &= ~kHubWindowOpening;
    }
    if (w.flags & kHubWindowClosing) {
        if (!hud_step_down_u8(&w.alpha, 0, kWindowFade)) w.flags &= ~(kHubWindowClosing | kHubWindowShown);
    }
}

// Lays the back menu out; an entry equal to the shown menu's is marked steady.
void lay_out(HubState& h, HudNoticeList& list, const MenuItem* items, int32_t count) {
    const HudNoticeList& shown = h.menus[h.menu_front];
    // A length of 0 marks an empty slot. Slots that items does not name stay empty, so a count of
    // 0 with null items gives a blank menu.
    for (int32_t slot = 0; slot < kHudNoticeEntries; ++slot) list.lengths[slot] = 0;
    h.menu_steady = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t slot = items[i].slot;
        hud_notice_list_set(&list, slot, items[i].icon, items[i].message);
        // Laying out the same four main entries again, in slots 0, 1, 2 and 4, gives the bits 1 +
        // 2 + 4 + 16 = 23.
        if (list.icons[slot] == shown.icons[slot] && list.lengths[slot] == shown.lengths[slot] &&
            list.messages[slot] == shown.messages[slot])
            h.menu_steady |= 1u << slot;
    }
}

// The list's entries whose steady bit is as asked, at the given alpha.
void draw_entries(const HudNoticeList& list, uint32_t steady, bool want, uint8_t alpha) {
    HudNoticeList part = list;
    part.color[3] = alpha;
    for (int32_t slot = 0; slot < kHudNoticeEntries; ++slot)
        if (((steady >> slot) & 1u) != uint32_t(want)) part.lengths[slot] = 0;
    hud_notice_list_draw(&part);
}

void draw_menu(HubState& h) {
    if (h.menu_rebuild) {
        // The hidden list is the one to overwrite, because lay_out compares it with the one still
        // shown. The swap has to come after that.
        HudNoticeList& back = h.menus[1 - h.menu_front];
        if (h.host.state == kHubOptions) {
            lay_out(h, back, kOptionsItems, 2);
        } else if (h.host.state == kHubSaving || h.host.state == kHubTitleCard) {
            lay_out(h, back, nullptr, 0);
        } else if (save_get_flags() & kSaveStoryMission) {
            lay_out(h, back, kMenuItems, 4);
        } else {
            lay_out(h, back, nullptr, 0);
        }
        h.menu_front = 1 - h.menu_front;
        h.menu_rebuild = false;
    }
    HudNoticeList& front = h.menus[h.menu_front];
    HudNoticeList& back = h.menus[1 - h.menu_front];
    // Steady entries are left out of both fading passes and drawn once at full, which keeps them
    // from dipping in brightness. When the new list is at full the bits are dropped and the
    // ordinary pass draws it all.
    if (!hud_step_up_u8(&front.color[3], kFull, kMenuFade)) h.menu_steady = 0;
    hud_step_down_u8(&back.color[3], 0, kMenuFade);
    draw_entries(back, h.menu_steady, false, back.color[3]);
    draw_entries(front, h.menu_steady, false, front.color[3]);
    draw_entries(front, h.menu_steady, true, kFull);
}

void draw_hint(HubState& h) {
    // The fade follows the state, not a window flag, so the hint goes on fading out after the
    // options state has ended.
    if (h.host.state == kHubOptions) hud_step_up_u8(&h.hint_alpha, kFull, kHintFade);
    else hud_step_down_u8(&h.hint_alpha, 0, kHintFade);
    if (h.hint_alpha == 0) return;
    window_draw(kWindowStyle, kHintRect[0], kHintRect[1], kHintRect[2], kHintRect[3], h.hint_alpha);
    text_draw_message_grey(h.hint_alpha, kHintMessage, kHintTextAt[0], kHintTextAt[1]);
    icon_draw(kHintIcon, kHintIconAt[0], kHintIconAt[1], kHintIconSize, kHintIconSize, h.hint_alpha);
}

void draw_warning(HubState& h) {
    HubWindow& w = h.warning;
    if (!(w.flags & kHubWindowShown)) return;
    window_fade(w);
    const int32_t* r = w.rect;
    window_draw(kWindowStyle, float(r[0]), float(r[1]), float(r[2]), float(r[3]), w.alpha);
    const float x = float(r[0]) + kWarningInset, y = float(r[1]) + kWarningInset;
    char sentence[kHubWarningSentenceBytes];
    // A reason without a sentence of its own leaves the buffer unwritten, and the text bank's
    // message is shown instead.
    if (hub_warning_sentence(h.warning_reason, sentence, sizeof sentence))
        hud_draw_text_box_string(x, y, kWarningLines, kWarningWidth, kWarningGlyph, grey(w.alpha), sentence);
    else
        hud_draw_text_box(x, y, kWarningLines, kWarningWidth, kWarningGlyph, grey(w.alpha), kHubWarningMessage);
}

void draw_choices(const HubOptions& o, float y, const uint16_t* messages, int32_t lit) {
    const float x = float(o.rect[0]), w = float(o.rect[2]), top = float(o.rect[1]);
    // The centres lie at one and three quarters of the width: 185 and 335 for a window at 110 that
    // is 300 wide. The unlit choice stops at alpha 16 but still follows the window below that.
    for (int32_t i = 0; i < 2; ++i)
        hud_draw_text_centered_fit(x + w * float(1 + 2 * i) / 4.0f, top + y, kChoiceGlyphs, kChoiceGlyph,
                                   grey(i == lit ? std::min(o.alpha, kFull) : std::min(o.alpha, kDim)),
                                   messages[i]);
}

void draw_volume_bar(const HubOptions& o, float frame_y, int32_t volume) {
    const float x = float(o.rect[0]) + kBarLeft, y = float(o.rect[1]) + frame_y;
    // Volume 0 draws the frame alone. Half the maximum fills 121 of 242 units, and 242 is the
    // frame's 250 less an inset of 4 at either end.
    const float length = float(volume) / float(kHubVolumeMax) * kBarFill;
    if (length > 0.0f) {
        HudQuad bar{};
        bar.flags = kHudAtOnce;
        for (auto& c : bar.colors) std::copy(grey(o.alpha), grey(o.alpha) + 4, c);
        const float left = x + kScreenLeft + 4.0f, top = y + kScreenTop + 4.0f, bottom = top + kBarHeight - 8.0f;
        bar.corners[0] = Vec{left, top, 0};
        bar.corners[1] = Vec{left + length, top, 0};
        bar.corners[2] = Vec{left + length, bottom, 0};
        bar.corners[3] = Vec{left, bottom, 0};
        hud_draw_quad(&bar, nullptr);
    }
    window_draw(kBarFrameStyle, x, y, kBarWidth, kBarHeight, o.alpha);
}

void draw_options(HubState& h) {
    HubOptions& o = h.options;
    if (!(o.flags & kHubWindowShown)) return;
    window_fade(o);
    // Has to come before the settings are read below, so that a cancelled change already shows its
    // restored value while the window fades out.
    hub_options_keep_restore(o);
    const float x = float(o.rect[0]), y = float(o.rect[1]), w = float(o.rect[2]);
    window_draw(kWindowStyle, x, y, w, float(o.rect[3]), o.alpha);
    // The text call's result serves as half the title's width: around a centre of 260, a half
    // width of 60 gives a marker that starts at 200 and is 120 wide.
    float half_width[kHubOptionRows];
    for (int32_t row = 0; row < kHubOptionRows; ++row)
        half_width[row] = hud_draw_text_centered_fit(x + w / 2.0f, y + kOptionRows[row].y, kTitleGlyphs, kTitleGlyph,
                                                     grey(o.alpha), kOptionRows[row].title);
    draw_choices(o, kChoiceRowStereo, kChoiceStereo, snd_is_stereo() ? 1 : 0);
    draw_volume_bar(o, kBarFrameY[0], snd_get_music_volume());
    draw_volume_bar(o, kBarFrameY[1], snd_get_se_volume());
    draw_choices(o, kChoiceRowOption, kChoiceOption, save_get_option_b() == 1 ? 0 : 1);
    const float hw = half_width[o.row];
    hud_draw_marker_anchored(kMarkerKind, x + w / 2.0f - hw, y + kOptionRows[o.row].y, 2.0f * hw, kMarkerHeight,
                             o.alpha);
}

void draw_title(HubState& h) {
    // The alpha needs 128 / 8 = 16 steps to fill, holds until the timer reaches 60 and is gone 16
    // steps later, before the card ends at 90 or 120.
    if (h.title_timer < kTitleShowFrames) hud_step_up_u8(&h.title_alpha, kFull, kTitleFade);
    else hud_step_down_u8(&h.title_alpha, 0, kTitleFade);
    const bool back = (save_get_flags() & kSaveStoryMission) != 0;
    if (h.title_timer >= (back ? kTitleFramesBack : kTitleFrames)) {
        h.host.state = kHubMenu;
        h.menu_rebuild = true;
    }
    // story is unsigned and indexes kTitleBase. From 3 up no title is drawn, but the timer still
    // runs and the card still ends.
    if (h.story < 3) {
        uint16_t glyphs[kTitleGlyphsMax];
        const int32_t id =
            mission_title_message(int32_t(h.story), int32_t(h.mission), kTitleBase[h.story] + int32_t(h.mission));
        const int32_t count = std::min(text_get_message(kTitleGlyphsMax, glyphs, id), kTitleGlyphsMax);
        if (count > 0) {
            // Up to 18 glyphs keep size 36, and 18 * 36 = 648 is what longer titles are squeezed
            // into: 24 glyphs get 27. The centring counts half the size for each glyph, so a
            // centred title takes at most 324 and starts no further left than 158.
            const float size = count < kTitleGlyphsLarge ? kTitleLarge : kTitleSquash / float(count);
            const float x = back ? kTitleBackAt[0] : (kScreenWidth - float(count) * size / 2.0f) / 2.0f;
            const float y = back ? kTitleBackAt[1] : kTitleCentreY;
            const uint8_t shadow[4] = {kTitleShadow[0], kTitleShadow[1], kTitleShadow[2], h.title_alpha};
            text_draw_color_sized(shadow, count, glyphs, x + 2.0f, y + 2.0f, size, kTitleLarge, 0.0f);
            text_draw_color_sized(grey(h.title_alpha), count, glyphs, x, y, size, kTitleLarge, 0.0f);
        }
    }
    ++h.title_timer;
}

void draw_icons(HubState& h) {
    // Frames 0 to 14 of each 30 lower the alpha and 15 to 29 raise it; eight steps of 8 cross the
    // whole range and it then rests. The sums are done in 32 bits, so 0 - 8 clamps to 0 instead of
    // wrapping.
    const bool rising = game_frame_count() % kIconBlinkFrames >= kIconRiseFrom;
    h.icon_alpha = static_cast<uint8_t>(rising ? std::min<int32_t>(h.icon_alpha + kIconAlphaStep, kIconAlphaMax)
                                               : std::max<int32_t>(h.icon_alpha - kIconAlphaStep, 0));
    const PortServices& port = port_services();
    if (port.mission_new_icon == nullptr) return;
    for (int32_t icon = kFirstModIcon; icon < kHubIconBits; ++icon) {
        int32_t x = 0, y = 0, picture = 0;
        if (!(h.host.icon_mask & (1u << icon)) ||
            !port.mission_new_icon(int32_t(h.story), int32_t(h.mission), icon, &x, &y, &picture))
            continue;
        HudSprite sprite{};
        sprite.texture = draw_asset_image(0, 2, picture);
        if (sprite.texture == nullptr || sprite.texture->image == nullptr) continue;
        sprite.pos[0] = float(x) + kScreenLeft;
        sprite.pos[1] = float(y) + kScreenTop;
        sprite.size[0] = sprite.texture->image->width;
        sprite.size[1] = sprite.texture->image->height;
        sprite.uv1[0] = sprite.uv1[1] = 1.0f;
        std::copy(grey(h.icon_alpha), grey(h.icon_alpha) + 4, sprite.color);
        hud_draw_sprite(&sprite);
    }
}

}  // namespace

void hub_draw_hud() {
    HubState& h = hub_get_state();
    h.world_map.texture = draw_asset_image(0, 2, 0);
    h.world_map.pos[0] = kScreenLeft;
    h.world_map.pos[1] = kScreenTop;
    h.world_map.size[0] = kScreenWidth;
    h.world_map.size[1] = kScreenHeight;
    h.world_map.uv1[0] = h.world_map.uv1[1] = 1.0f;
    std::copy(grey(kFull), grey(kFull) + 4, h.world_map.color);
    if (h.world_map.texture != nullptr) hud_draw_sprite(&h.world_map);
    // The order of the calls is the stacking: icons lie on the map, windows over the menu, the
    // overlay over all of those, and the title card over the overlay.
    draw_icons(h);
    draw_menu(h);
    draw_hint(h);
    draw_warning(h);
    draw_options(h);
    if (h.host.overlay.flags & kHubWindowShown) hud_draw_fade(&h.host.overlay);
    if (h.host.state == kHubTitleCard) draw_title(h);
    if (h.host.state == kHubSaving) card_op_draw();
}
