/*
 * Animates and draws what the event player's state describes while a script runs. evt_update moves
 * alphas towards their targets, scrolls windows, animates model rows and plays effect cues;
 * evt_draw_3d renders models and effects under the script's lighting, and evt_draw_hud layers
 * pictures, curtains and windows. All three work on the one EventPlayer from evt_player, but only
 * evt_update writes to it here, so drawing twice does not advance a fade. The picture and
 * rectangle helpers take 640 x 480 coordinates from the top left corner and move the origin to the
 * screen centre.
 */
#include "port/core/src/game/event/event_scene.h"

#include <cstring>

#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/game/effect/effect_modules.h"
#include "port/core/src/game/effect/effect_runtime.h"
#include "port/core/src/game/event/event_player.h"
#include "port/core/src/game/model/light_slots.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/sound_if.h"
#include "port/core/src/gamedata/events.h"
#include "port/core/src/gamedata/textbank.h"

namespace {

// Tests against this bound also drop the empty marker 255 in model_rows.
constexpr int32_t kRows = 40;
constexpr float kScreenW = 640, kScreenH = 480, kScreenCx = 320, kScreenCy = 240;
constexpr float kGlyph = 24, kTextInset = 10, kLinePitch = 25, kShadowOffset = 2;
constexpr int32_t kShadowDivisor = 16;
constexpr int32_t kNoStartMessage = 4;

// Positions and sizes in this group are relative to the window's top left corner. The portrait
// column is as wide as the narrow window, and text begins to its right.
constexpr float kWindowHeight = 96, kWindowWide = 608, kWindowNarrow = 128;
constexpr float kPortraitCx = 64, kPortraitCy = 48, kPortraitH = 88, kPortraitSmallW = 88, kPortraitW = 120;
constexpr int32_t kSmallPortraitKind = 1;
constexpr float kInnerFrameX = 16, kInnerFrame = 96;
constexpr int32_t kNextMarkerIcon = 74, kNextMarkerFrames = 3, kNextMarkerTicks = 10;
constexpr float kNextMarkerX = 592, kNextMarkerY = 80, kNextMarkerSize = 16;

constexpr uint32_t kPictureTag = 0x40807148, kCurtainTag = 0x40007130;
constexpr uint32_t kEventLightingBase = 90000000;
constexpr uint16_t kLightAmbientFlags = 4, kLightLitFlags = 12;
// A cue's first word: its type in the low 4 bits (all set ends the list), its frame from bit 6.
constexpr uint16_t kCueEndType = 0xF;
constexpr int32_t kCueFrameShift = 6;

// The kind decides which fields count: an ambient light ignores its position.
struct EventLight {
    uint8_t slot;
    LightKind kind;
    GXColor colour;
    SblVec position;
};

// The lightings of the scripts whose id is 90,000,000 + k: k mod 3 picks one.
constexpr EventLight kDusk[] = {
    {3, kLightAmbient, {78, 72, 30, 255}, {0, 0, 0}},
    {4, kLightInfinite, {255, 225, 255, 255}, {2000, 900, 2000}},
    {5, kLightPoint, {255, 155, 255, 255}, {0, -100, -100}},
};
constexpr EventLight kForest[] = {
    {3, kLightAmbient, {18, 32, 10, 255}, {0, 0, 0}},
    {4, kLightInfinite, {0, 255, 155, 255}, {2000, 900, 2000}},
    {5, kLightPoint, {255, 155, 0, 255}, {0, -100, -100}},
    {6, kLightPoint, {155, 155, 255, 255}, {-100, 200, -100}},
};
constexpr EventLight kSun[] = {
    {3, kLightInfinite, {255, 255, 0, 255}, {2000, 900, 2000}},
    {4, kLightPoint, {255, 255, 255, 255}, {0, -100, 0}},
    {5, kLightPoint, {255, 255, 0, 255}, {-400, 200, -400}},
    {6, kLightPoint, {255, 255, 255, 255}, {-5000, 1000, 4000}},
};
constexpr EventLight kPlain[] = {{3, kLightAmbient, {255, 255, 255, 255}, {0, 0, 0}}};

// Points into the constant tables above and owns nothing. The count is written by hand in
// lighting_of_script, so a light added to a table is not set until its count there is raised too.
struct Lighting {
    const EventLight* lights;
    int32_t count;
};

Lighting lighting_of_script(uint8_t script) {
    if (script < kEventsPlainCount) {
        // The subtraction is unsigned: an id below the base wraps to a huge value and fails the
        // test for k <= 5, ending at the plain lighting. Id 90000004 gives k = 4 and 4 % 3 = 1,
        // the forest.
        const uint32_t k = events_retail_ids()[script] - kEventLightingBase;
        if (k <= 5) {
            if (k % 3 == 0) return {kDusk, 3};
            if (k % 3 == 1) return {kForest, 4};
            return {kSun, 4};
        }
    }
    return {kPlain, 1};
}

void set_light(const EventLight& l) {
    static const SBL_LightPointDesc kPointParams = {0.99f, 1.0f, 0};
    switch (l.kind) {
        case kLightAmbient: light_set_ambient(l.slot, kLightAmbientFlags, &l.colour); break;
        case kLightInfinite: light_set_infinite(l.slot, kLightLitFlags, &l.colour, &l.position); break;
        default: light_set_point(l.slot, kLightLitFlags, &l.colour, &l.position, &kPointParams); break;
    }
    light_use(l.slot);
}

uint32_t grey(uint8_t alpha) { return 0x80808000u | alpha; }

// A window's fades once its frame has arrived: the cross-fade counter runs down,
// and the old content is forgotten when it is done.
void fade_pair(uint8_t& alpha, uint8_t target, uint8_t& fade, auto& prev, auto now) {
    alpha = evt_fade_step(alpha, target);
    // The cross-fade waits until the alpha has reached its target, so while a window is still
    // fading in or out its counter stands still.
    if (alpha != target) return;
    // Without a cross-fade the old content is dropped as soon as the alpha arrives. For a window
    // that fades out, this sets prev to none as well, which finally makes it inactive.
    if (fade == 0) {
        prev = now;
        return;
    }
    const uint8_t was = fade;
    // Clamped at 0 because the counter is unsigned. A counter equal to one step reaches 0 and
    // drops the old content in the same call.
    fade = was < kEvtFadeStep ? 0 : static_cast<uint8_t>(was - kEvtFadeStep);
    if (was <= kEvtFadeStep) prev = now;
}

// Must agree with the test of the same name in event_player.cpp: evt_update fades only windows
// that pass here, and a window that the player alone held active could stay busy for good.
bool window_active(const EventWindow& w) {
    return w.text != kEvtNoText || w.text_prev != kEvtNoText || w.face != kEvtNone || w.face_prev != kEvtNone;
}

void draw_curtain(int32_t i) {
    const EventPlayer& p = evt_player();
    // The alpha is merged with an OR, which works because the curtain's colour leaves the low byte
    // clear.
    evt_draw_rect(p.curtain_colors[i] | p.curtains[i].alpha, 0, 0, kScreenW, kScreenH);
}

void draw_portrait(const EventWindow& w, uint8_t face, uint8_t alpha) {
    const int32_t kind = w.flags >> kEvtWindowKindShift;
    const float width = kind == kSmallPortraitKind ? kPortraitSmallW : kPortraitW;
    evt_draw_picture(kind, face, 0, static_cast<int32_t>(w.x + kPortraitCx), static_cast<int32_t>(w.y + kPortraitCy),
                     static_cast<int32_t>(width), static_cast<int32_t>(kPortraitH), 0, 0, -1, -1, grey(alpha));
}

// Draws the window's box, portrait and frames, and answers whether there was a portrait.
// evt_draw_hud passes that on to the text, which stands beside a portrait or, without one, is
// centred on the screen.
bool draw_window_portrait(const EventWindow& w) {
    if (w.face == kEvtNone && w.face_prev == kEvtNone) return false;
    window_draw(1, w.x, w.y, (w.flags & kEvtWindowWide) ? kWindowWide : kWindowNarrow, kWindowHeight, w.alpha);
    if (w.face != kEvtNone && (w.face_prev == kEvtNone || w.face_prev == w.face)) {
        draw_portrait(w, w.face, w.alpha);
    } else if (w.face != kEvtNone) {
        // The counter is the old portrait's alpha and the rest up to 128 is the new one's: at 48
        // the old is drawn with 48 and the new with 80. A counter above 128 would wrap the second
        // value.
        draw_portrait(w, w.face_prev, w.face_fade);
        draw_portrait(w, w.face, static_cast<uint8_t>(kEvtOpaque - w.face_fade));
    } else {
        draw_portrait(w, w.face_prev, w.alpha);
    }
    const uint8_t frame[4] = {kEvtOpaque, kEvtOpaque, 0, w.alpha};
    // Small portraits get a square frame of their own as well: the picture spans x + 20 to x +
    // 108, the frame x + 16 to x + 112.
    if ((w.flags >> kEvtWindowKindShift) == kSmallPortraitKind)
        window_draw_color(2, frame, w.x + kInnerFrameX, w.y, kInnerFrame, kInnerFrame);
    window_draw_color(2, frame, w.x, w.y, kWindowNarrow, kWindowHeight);
    return true;
}

bool draw_window_text(const EventWindow& w, bool framed) {
    if (w.text == kEvtNoText && w.text_prev == kEvtNoText) return false;
    const auto draw = (w.flags & kEvtWindowWrapped) ? evt_draw_text_wrapped : evt_draw_text;
    uint8_t colour[4] = {w.color[0], w.color[1], w.color[2], w.text_alpha};
    const float x = w.x + kWindowNarrow, y = w.y;
    // Two different messages are cross-faded by text_fade alone, as with portraits. Otherwise one
    // message is drawn with text_alpha, and the old one serves when the new is none, so that
    // closing text can fade out.
    if (w.text != kEvtNoText && w.text_prev != kEvtNoText && w.text != w.text_prev) {
        colour[3] = w.text_fade;
        draw(framed, w.text_prev, colour, x, y);
        colour[3] = static_cast<uint8_t>(kEvtOpaque - w.text_fade);
        draw(framed, w.text, colour, x, y);
    } else {
        draw(framed, w.text != kEvtNoText ? w.text : w.text_prev, colour, x, y);
    }
    return true;
}

void draw_shadowed(int32_t count, const uint16_t* glyphs, const uint8_t* color, float x, float y, float gw,
                   float gh) {
    const uint8_t shadow[4] = {static_cast<uint8_t>(color[0] / kShadowDivisor),
                               static_cast<uint8_t>(color[1] / kShadowDivisor),
                               static_cast<uint8_t>(color[2] / kShadowDivisor), color[3]};
    // The shadow goes first so that the text covers it. It keeps the text's alpha and fades along
    // with it; a colour of 128 becomes 8.
    text_draw_color_sized(shadow, count, glyphs, x + kShadowOffset, y + kShadowOffset, gw, gh, 0);
    text_draw_color_sized(color, count, glyphs, x, y, gw, gh, 0);
}

float line_width(int32_t count, const uint16_t* glyphs, float gw, float gh) {
    float width = 0, height = 0;
    text_measure(count, glyphs, &width, &height, gw, gh, 0);
    return width;
}

}  // namespace

// Never passes the target, so callers may test for arrival with ==. The sums are computed as int,
// which keeps values near 0 and 255 from wrapping before the comparison.
uint8_t evt_fade_step(uint8_t now, uint8_t target) {
    if (now < target) return now + kEvtFadeStep >= target ? target : static_cast<uint8_t>(now + kEvtFadeStep);
    if (now > target) return now - kEvtFadeStep <= target ? target : static_cast<uint8_t>(now - kEvtFadeStep);
    return now;
}

int evt_update() {
    if (!evt_is_running()) return 0;
    EventPlayer& p = evt_player();
    for (EventCurtain& c : p.curtains) c.alpha = evt_fade_step(c.alpha, c.alpha_target);
    for (uint8_t row : p.model_rows)
        if (row < kRows) model_animate(row);
    for (EventPicture& pic : p.pictures)
        if (pic.kind <= 8 && pic.sub != kEvtNone) pic.alpha = evt_fade_step(pic.alpha, pic.alpha_target);
    for (EventWindow& w : p.windows) {
        if (!window_active(w)) continue;
        // A scrolling window only moves; its fades stay frozen until the flag is cleared.
        if (w.flags & kEvtWindowScrolling) {
            w.y = static_cast<int16_t>(w.y - 2);
            continue;
        }
        fade_pair(w.alpha, w.alpha_target, w.face_fade, w.face_prev, w.face);
        fade_pair(w.text_alpha, w.text_alpha_target, w.text_fade, w.text_prev, w.text);
    }
    for (int32_t i = 0; i < kEvtEffects; ++i) evt_play_effect_cues(i);
    return 0;
}

int evt_play_effect_cues(int32_t record) {
    if (record < 0 || record >= kEvtEffects) return 0;
    const EventEffect& e = evt_player().effects[record];
    // Only basic effects (kind 0) with a slot in use have cues here.
    if (e.slot == kEvtNone || e.kind != 0 || effect_module_slot_status(e.slot) == 0) return 0;
    const int32_t calls = effect_module_get_calls(e.slot);
    const int32_t group = e.arg + 1;
    const SndCue* cues = snd_get_cues(kSndCueMonster, e.number);
    if (!snd_group_ready(group) || cues == nullptr) return 0;
    // The list ends at its end marker or after kSndCuesPerSlot entries. A cue for frame 30 holds
    // 30 << 6 = 1920 plus its type, and is played when the slot's call count is exactly 30, so
    // several cues may start on one frame.
    for (int32_t i = 0; i < kSndCuesPerSlot; ++i) {
        if ((cues[i].word0 & kCueEndType) == kCueEndType) break;
        if ((cues[i].word0 >> kCueFrameShift) == calls) snd_play_group_sound(group, cues[i].sound);
    }
    return 1;
}

int evt_draw_3d() {
    if (!evt_is_running()) return 0;
    // Nothing was pushed on failure, so this path must leave without the pop at the end.
    if (!effect_camera_push(nullptr, nullptr, nullptr, nullptr)) return 1;
    light_unuse(-1);
    const Lighting lighting = lighting_of_script(evt_player().script);
    for (int32_t i = 0; i < lighting.count; ++i) set_light(lighting.lights[i]);
    // The copy is ended only for a model that did render; a null result has nothing to close.
    for (uint8_t row : evt_player().model_rows)
        if (row < kRows && model_render_to_texture_simple(row, 0) != nullptr) model_screen_copy_end();
    for (const EventEffect& e : evt_player().effects)
        if (e.slot != kEvtNone) effect_module_tick(e.kind, e.number);
    effect_camera_pop();
    return 1;
}

int evt_draw_hud() {
    if (!evt_is_running()) return 0;
    const EventPlayer& p = evt_player();
    for (const EventPicture& pic : p.pictures)
        if (pic.kind <= 8 && pic.sub != kEvtNone)
            evt_draw_picture(pic.kind, pic.sub, pic.index, kScreenCx, kScreenCy, -1, -1, 0, 0, -1, -1, grey(pic.alpha));
    // The order sets what each curtain hides: the first lies over the pictures but under the
    // windows, the second covers the windows too.
    draw_curtain(0);
    for (int32_t i = 0; i < kEvtWindows; ++i) {
        const EventWindow& w = p.windows[i];
        const bool framed = draw_window_portrait(w);
        const bool text = draw_window_text(w, framed);
        if (i == p.talk_window && text && w.face != kEvtNone) {
            // Each of the three icons stands for 10 frames: frame 25 gives 25 / 10 = 2 and icon
            // 76, and frame 30 starts again at 74.
            const int32_t icon = kNextMarkerIcon + static_cast<int32_t>((game_frame_count() / kNextMarkerTicks) %
                                                                        kNextMarkerFrames);
            icon_draw(icon, w.x + kNextMarkerX, w.y + kNextMarkerY, kNextMarkerSize, kNextMarkerSize, kEvtOpaque);
        }
    }
    draw_curtain(1);
    if (!game_get_screen_capture()) gxstate_copy_efb_main(0, 1);
    return 1;
}

// Draws part of an asset image centred on (cx, cy) and answers 0 when there is no image. u, v and
// tw, th are the left, top and right, bottom edges in texels, not an origin and a size; negative
// values select the whole image, and a negative w or h the natural size of the part.
int evt_draw_picture(int32_t kind, int32_t sub, int32_t index, int32_t cx, int32_t cy, int32_t w, int32_t h, int32_t u,
                     int32_t v, int32_t tw, int32_t th, uint32_t rgba) {
    const GfxTexture* texture = draw_asset_image(kind, sub, index);
    if (texture == nullptr || texture->image == nullptr) return 0;
    const int32_t W = texture->image->width, H = texture->image->height;
    if (W == 0 || H == 0) return 0;
    if (tw < 0) tw = W;
    if (th < 0) th = H;
    if (u < 0) u = 0;
    if (v < 0) v = 0;
    // Needs tw and u already resolved: a 64 wide image with u = 16 and tw = -1 is drawn 48 wide,
    // with s running from 0.25 to 1.
    if (w < 0) w = tw - u;
    if (h < 0) h = th - v;
    // Half sizes from here on; an odd size loses a pixel, so 33 is drawn 32 wide.
    w /= 2, h /= 2;
    GfxRectTex r{};
    r.head.tag = kPictureTag;
    r.head.program = kRectTexProgram;
    // Written byte by byte, so red comes first in memory whatever the byte order of the host.
    const uint8_t bytes[4] = {uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba)};
    std::memcpy(&r.colour, bytes, 4);
    r.x0 = float(cx - w) - kScreenCx, r.y0 = float(cy - h) - kScreenCy;
    r.x1 = float(cx + w) - kScreenCx, r.y1 = float(cy + h) - kScreenCy;
    r.z0 = r.z1 = kScreenPlaneDepth;
    r.s0 = float(u) / float(W), r.t0 = float(v) / float(H);
    r.s1 = float(tw) / float(W), r.t1 = float(th) / float(H);
    prim_set_blend(&r, 0);
    prim_set_tex_keep_mode(&r, texture, 0);
    prim_set_matrix(&r, 2);
    prim_draw(&r);
    return 1;
}

void evt_draw_rect(uint32_t rgba, float x, float y, float w, float h) {
    GfxRect r{};
    r.head.tag = kCurtainTag;
    r.head.program = kRectProgram;
    const uint8_t bytes[4] = {uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba)};
    std::memcpy(&r.colour, bytes, 4);
    r.x0 = x - kScreenCx, r.y0 = y - kScreenCy, r.x1 = x + w - kScreenCx, r.y1 = y + h - kScreenCy;
    r.z0 = r.z1 = kScreenPlaneDepth;
    prim_set_blend(&r, 0);
    prim_set_matrix(&r, 2);
    prim_draw(&r);
}

void evt_draw_text(int framed, int32_t id, const uint8_t* color, float x, float y) {
    uint16_t glyphs[kMessageCodesMax];
    const int32_t n = text_get_message(kMessageCodesMax, glyphs, id);
    // Without a frame x is ignored and the line is centred on the screen.
    if (framed) evt_text_draw_left(n, glyphs, color, x + kTextInset, y + kTextInset, kGlyph, kGlyph, 1.0f);
    else evt_text_draw_centered(n, glyphs, color, kScreenCx, y + kTextInset, kGlyph, kGlyph, 1.0f);
}

void evt_draw_text_wrapped(int framed, int32_t id, const uint8_t* color, float x, float y) {
    uint16_t no_start[kMessageCodesMax];
    // Message 4 and "!?" together list the glyphs that must not begin a line. They are stored in
    // half width, ready to replace the glyph they match.
    int32_t no_start_count = text_get_message(kMessageCodesMax, no_start, kNoStartMessage);
    no_start_count += text_printf(kMessageCodesMax - no_start_count, no_start + no_start_count, 0, "!?");
    for (int32_t k = 0; k < no_start_count; ++k) no_start[k] = static_cast<uint16_t>(no_start[k] | kGlyphHalfWidth);
    uint16_t text[kMessageCodesMax];
    const int32_t n = text_get_message(kMessageCodesMax, text, id);
    // Glyph codes carry flag bits, so comparisons use the masked index; otherwise a half-width
    // glyph would not match its full form.
    const uint16_t newline = text_glyph_newline() & kGlyphIndexMask, space = text_glyph_space() & kGlyphIndexMask;
    const auto code = [](uint16_t g) { return static_cast<uint16_t>(g & kGlyphIndexMask); };
    x += kTextInset, y += kTextInset;
    uint16_t line[kMessageCodesMax];
    int32_t length = 0, line_number = 0;
    const auto draw_line = [&] {
        const float line_y = y + kLinePitch * static_cast<float>(line_number);
        if (framed) evt_text_draw_left(length, line, color, x, line_y, kGlyph, kGlyph, 1.0f);
        else evt_text_draw_centered(length, line, color, kScreenCx, line_y, kGlyph, kGlyph, 1.0f);
        // Counts empty lines too, so two newlines in a row leave a blank line although nothing is
        // drawn for it.
        ++line_number;
        length = 0;
    };
    for (int32_t i = 0; i < n;) {
        if (code(text[i]) == newline) {
            draw_line();
            ++i;
            continue;
        }
        int32_t word = 0;
        // A space keeps word at 0, so it still fits on a line that is exactly full instead of
        // opening the next one.
        if (code(text[i]) != space)
            while (i + word < n && code(text[i + word]) != newline && code(text[i + word]) != space) ++word;
        // An overlong word breaks the line even when it is empty, so a first word
        // longer than a line stands one line down.
        if (length + word > kEvtWrapGlyphs) {
            // If the word starts with a listed glyph, that glyph is made half width and the word
            // stays on the overfull line; otherwise the line is drawn and the word opens a new
            // one.
            int32_t k = 0;
            while (k < no_start_count && code(no_start[k]) != code(text[i])) ++k;
            if (k < no_start_count) text[i] = no_start[k];
            else draw_line();
        }
        // At least one glyph is taken, so a space also moves the loop on. Each glyph is copied
        // once at most, so line never holds more than the n glyphs of the message.
        const int32_t take = word > 1 ? word : 1;
        std::memcpy(line + length, text + i, sizeof(uint16_t) * size_t(take));
        length += take;
        i += take;
    }
    draw_line();
}

int evt_text_draw_left(int32_t count, const uint16_t* glyphs, const uint8_t* color, float x, float y, float gw,
                       float gh, float) {
    if (count <= 0) return 0;
    const float width = line_width(count, glyphs, gw, gh);
    // Too long a line is squeezed in width only: at twice the limit, 24 wide glyphs become 12 wide
    // and keep their height.
    if (width > kEvtLineWidthLimit) gw *= kEvtLineWidthLimit / width;
    draw_shadowed(count, glyphs, color, x, y, gw, gh);
    return 1;
}

int evt_text_draw_centered(int32_t count, const uint16_t* glyphs, const uint8_t* color, float x, float y, float gw,
                           float gh, float) {
    if (count <= 0) return 0;
    // x is the middle of the line: 200 units of text at 320 start at 220. Unlike the left-aligned
    // form, this one does not squeeze long lines.
    draw_shadowed(count, glyphs, color, x - line_width(count, glyphs, gw, gh) / 2, y, gw, gh);
    return 1;
}
