/*
 * Keeps a pool of popup records inside the battle state and carries each from its start through
 * counting, holding and fading to release. battle_popup_start claims a free record,
 * battle_popups_step advances the active ones by one frame, and battle_popups_draw projects them
 * through the camera and paints them without changing them. A record's kind doubles as its in-use
 * mark, so writing kPopupFree there is all it takes to free one. The lane is stored at the start,
 * so a popup keeps its height when another one ends.
 */
#include "port/core/src/game/battle/battle_popups.h"

#include <algorithm>

#include "game/sbl/mtx.h"
#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/draw/hud_anchor.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/gamedata/textbank.h"

namespace {

constexpr int32_t kPopupRows = 20;
constexpr int32_t kLaneHeight = 24;
constexpr float kNearestDepth = 0.1f;
constexpr int32_t kScreenMargin = 16;
constexpr int32_t kGlyphWidth = 12;  // half of the default glyph
constexpr int32_t kScreenRight = 624;
constexpr int32_t kScreenBottom = 440;
constexpr int32_t kLabelTopMin = 36;
constexpr int32_t kLabelRise = 20;
constexpr int32_t kIconOffset = 12;
constexpr int32_t kGlyphs = 32;
constexpr float kDefaultGlyph = 24.0f;
constexpr int32_t kLabelMessage = 73;
constexpr uint8_t kFull = 0x80;

// How one kind looks. icon_pulsed takes the place of icon while the battle's pulse is falling.
struct KindLook {
    int32_t message;  // -1: the counting number
    int32_t icon;     // -1: none
    int32_t icon_pulsed;
    bool spaced;      // two half-width spaces before the message
    uint8_t r, g, b;
};

// Indexed by popup kind, 0 to 13: a new kind needs its row at its own number here as well as a
// higher kPopupLastKind.
constexpr KindLook kLooks[kPopupLastKind + 1] = {
    {65, -1, -1, false, 0x80, 0x80, 0x80}, {66, 55, 55, false, 0x60, 0x60, 0x80},
    {67, 60, 60, false, 0x80, 0x80, 0x80}, {68, -1, -1, false, 0x80, 0x80, 0x80},
    {-1, -1, -1, false, 0x80, 0x80, 0x80}, {-1, -1, -1, false, 0x80, 0x80, 0x00},
    {-1, -1, -1, false, 0x00, 0x80, 0x00}, {69, 40, 48, true, 0x80, 0x00, 0x80},
    {70, 41, 49, true, 0x80, 0x80, 0x00},  {71, 42, 50, true, 0x60, 0x80, 0x60},
    {72, 43, 51, true, 0x20, 0x20, 0x20},  {74, -1, -1, true, 0x40, 0x40, 0x80},
    {75, -1, -1, true, 0x80, 0x40, 0x40},  {76, -1, -1, true, 0x20, 0x20, 0x20},
};
constexpr int32_t kSmallIconSize = 20;

bool active(const BattlePopup& p) { return p.kind != kPopupFree; }

// Returns the glyph count. A number is padded to the width of its target so that it does not shift
// while it counts: with target 120 and value 7 the width is 3, and two blanks stand before the 7.
int32_t popup_glyphs(const BattlePopup& p, uint16_t* codes) {
    const KindLook& look = kLooks[p.kind];
    if (look.message < 0) {
        uint16_t scratch[kGlyphs];
        const int32_t width = text_printf(kGlyphs, scratch, 0, "%d", p.target);
        return text_printf(kGlyphs, codes, 0, "%*d", width, p.value);
    }
    int32_t n = 0;
    if (look.spaced) {
        // The text layer's space is a full cell: the words start after two half ones.
        const auto half_space = static_cast<uint16_t>(text_glyph_space() | kGlyphHalfWidth);
        codes[n++] = half_space;
        codes[n++] = half_space;
    }
    return n + text_get_message(kGlyphs - n, codes + n, look.message);
}

void draw_one(const BattlePopup& p, const Vec& view) {
    uint16_t codes[kGlyphs];
    const int32_t n = popup_glyphs(p, codes);
    // View z is negative in front of the camera, so x divides by -z. y divides by z itself, which
    // also flips it, as screen y grows downwards.
    const int32_t x0 = sbl_trunc_int(view.x * kScreenPlaneDepth / -view.z) + 320;
    const int32_t y0 = sbl_trunc_int(kScreenPlaneDepth * view.y / view.z) + 240;
    // The right limit is applied last and wins over the margin. Four glyphs around x0 = 10 would
    // start at 10 - 24 = -14 and are moved to 16.
    const int32_t left = std::min(std::max(x0 - n * kGlyphWidth / 2, kScreenMargin), kScreenRight - kGlyphWidth * n);
    const int32_t top = std::min(std::max(y0 - kLaneHeight * p.lane - kGlyphWidth, kScreenMargin), kScreenBottom);
    // Alpha climbs with the frame and then follows the fade: frame 2 of 8 gives 32, and a fade of
    // 3 out of 6 gives 64. Both frames and fade_len are divisors, so neither may be zero.
    const int32_t rise = p.frame * kFull / p.frames;
    const auto alpha = static_cast<uint8_t>(rise < kFull ? rise : p.fade * kFull / p.fade_len);
    const KindLook& look = kLooks[p.kind];
    const BattleState& b = battle_state();
    if (look.icon >= 0) {
        const int32_t icon = b.pulse_step < 0 ? look.icon_pulsed : look.icon;
        const float size = look.spaced ? -1.0f : static_cast<float>(kSmallIconSize);
        icon_draw(icon, static_cast<float>(left + kIconOffset), static_cast<float>(top + kIconOffset), size, size,
                  alpha);
    }
    uint8_t colour[4] = {look.r, look.g, look.b, alpha};
    if (p.kind == kPopupLabelledNumber) {
        // Green drains as the number nears its target, turning yellow into red: 50 of 200 leaves
        // 128 - 32 = 96. A zero target would divide by zero and keeps its yellow.
        if (p.target != 0) colour[1] = static_cast<uint8_t>(kFull - p.value * kFull / p.target);
        uint16_t label[kGlyphs];
        const int32_t m = text_get_message(kGlyphs, label, kLabelMessage);
        const int32_t lx = std::min(std::max(x0 - m * kGlyphWidth / 2, kScreenMargin), kScreenRight - kGlyphWidth * m);
        text_draw_color_sized(colour, m, label, static_cast<float>(lx),
                              static_cast<float>(std::max(top, kLabelTopMin) - kLabelRise), kDefaultGlyph,
                              kDefaultGlyph, 0.0f);
    }
    text_draw_color_sized(colour, n, codes, static_cast<float>(left), static_cast<float>(top), kDefaultGlyph,
                          kDefaultGlyph, 0.0f);
}

}  // namespace

int battle_popup_start(int32_t kind, int32_t row, int32_t target, int32_t count_frames, int32_t hold, int32_t frames,
                       int32_t fade_len) {
    if (row < 0 || row >= kPopupRows || kind < 0 || kind > kPopupLastKind) return 0;
    for (BattlePopup& p : battle_state().popups) {
        if (active(p)) continue;
        // Read while this record is still free; once its kind is set the popup would count itself
        // and start a lane too high.
        const int32_t lane = battle_popup_lane(row);
        const int32_t counts = std::max(count_frames, 1);
        p.value = 0;
        p.target = static_cast<int16_t>(target);
        // Rounded up so that the count ends within the frames asked for: 100 over 30 frames steps
        // by 4 and arrives after 25.
        p.step = static_cast<int16_t>((target + counts - 1) / counts);
        p.frame = 0;
        p.frames = static_cast<uint8_t>(std::max(frames, 1));
        p.fade_len = static_cast<uint8_t>(std::max(fade_len, 1));
        p.fade = p.fade_len;
        p.hold = static_cast<uint8_t>(hold);
        p.lane = static_cast<uint8_t>(lane);
        p.row = static_cast<uint8_t>(row);
        p.kind = static_cast<uint8_t>(kind);
        return 1;
    }
    return 0;
}

int32_t battle_popup_lane(int32_t row) {
    int32_t lanes = 0;
    for (const BattlePopup& p : battle_state().popups)
        if (active(p) && p.row == row) lanes += p.kind == kPopupLabelledNumber ? 2 : 1;
    return lanes;
}

void battle_popups_free_all() {
    for (BattlePopup& p : battle_state().popups) p.kind = kPopupFree;
}

int battle_popups_step() {
    int any = 0;
    for (BattlePopup& p : battle_state().popups) {
        if (!active(p)) continue;
        any = 1;
        // Counting comes first. Hold and fade start once the target is reached and the rise is
        // over, so a short count still waits for frame to reach frames.
        if (p.value < p.target) {
            p.value = static_cast<int16_t>(std::min(p.value + p.step, static_cast<int32_t>(p.target)));
        } else if (p.frame >= p.frames) {
            // One unit goes each frame, and the release takes a frame of its own: hold 2 and fade
            // 3 end on the sixth.
            if (p.hold > 0) --p.hold;
            else if (p.fade > 0) --p.fade;
            else p.kind = kPopupFree;
        }
        if (p.frame < p.frames) ++p.frame;
    }
    return any;
}

void battle_popups_draw() {
    struct Placed {
        int32_t index;
        Vec view;
    };
    const BattleState& b = battle_state();
    Mtx camera;
    if (!effect_camera_slot_view_mtx(0, camera)) return;
    float (*view)[4] = camera;
    if (b.battle_view_matrix_hook != nullptr) view = b.battle_view_matrix_hook(camera);
    Placed placed[kBattlePopups];
    int32_t count = 0;
    for (int32_t i = 0; i < kBattlePopups; ++i) {
        const BattlePopup& p = b.popups[i];
        Vec centre;
        // A popup whose model gives no centre is skipped for this frame only; battle_popups_step
        // still ages it.
        if (!active(p) || !model_get_bound_center(p.row, &centre)) continue;
        Vec out;
        float depth = 0.0f;
        point_view_transform(&centre, view, &out, &depth);
        // This also keeps draw_one from dividing by a depth near zero.
        if (out.z > -kNearestDepth) continue;  // behind or at the camera
        placed[count++] = {i, out};
    }
    // The farthest, with the most negative z, is painted first, so nearer popups cover it. Popups
    // on one row share a depth, and the stable sort keeps them in record order.
    std::stable_sort(placed, placed + count, [](const Placed& a, const Placed& c) { return a.view.z < c.view.z; });
    // Each is drawn where its monster stands in the 3-D view, which wide screens widen.
    hud_over_3d_scope_enter();
    for (int32_t i = 0; i < count; ++i) draw_one(b.popups[placed[i].index], placed[i].view);
    hud_over_3d_scope_leave();
}
