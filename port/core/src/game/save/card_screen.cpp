// The card screen drawn over the scene while a card operation runs. Main thread only.
#include <algorithm>

#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/game/save/save_card.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/gamedata/textbank.h"

namespace {

constexpr int32_t kWindowStyle = 1;
constexpr float kWindowX = 64.0f, kWindowY = 128.0f, kWindowWidth = 536.0f, kWindowHeight = 200.0f;
constexpr float kTextX = 80.0f, kTextY = 144.0f, kTextRoomWidth = 504.0f, kTextRoomHeight = 96.0f;
constexpr float kShadowOffset = 2.0f;
constexpr float kGlyphUnits = 24.0f;
constexpr uint8_t kAlpha = 0x80;
constexpr uint8_t kShadow[4] = {0x00, 0x00, 0x00, 0x80};
// The answers sit on one line under the text room, each centred this far from the window's middle.
constexpr float kAnswerGap = 24.0f;
// With the window at its normal size the middle is 64 + 536 / 2 = 332, so yes is centred at 236
// and no at 428.
constexpr float kAnswerSpread = 96.0f;
constexpr int32_t kAnswerPadX = 8, kAnswerPadY = 4;
constexpr uint32_t kCursorColour = 0x80808080u;
constexpr int32_t kCursorGroup = 0;
// The turning mark beside a message that waits for A, inside the window's right end.
constexpr float kMarkFromRight = 72.0f, kMarkDown = 56.0f;
constexpr uint32_t kMarkTicksPerFrame = 60;

// These are state numbers of the step functions in save_card.cpp and must change together with
// them.
constexpr int32_t kStateFormatPrompt = 20;
constexpr int32_t kStateError = 23;
constexpr int32_t kStateDamagedPrompt = 40;
constexpr int32_t kOperationLoad = 2;

constexpr int32_t kAnswerYes = 1442, kAnswerNo = 1443;
constexpr int32_t kFormatYes = 1448, kFormatNo = 1449;
constexpr int32_t kDamagedYes = 1450, kDamagedNo = 1451;
// The format, create and delete confirmations: they take A or B directly, so no yes/no pair is
// drawn with them.
constexpr int32_t kMarkedMessages[] = {1597, 1605, 1620};
constexpr int32_t kMessageCodes = 256;

struct Measured {
    uint16_t codes[kMessageCodes];
    int32_t count = 0;
    float width = 0.0f, height = 0.0f;
};

// Fetches at most 256 codes of a message and measures them with the same size settings the drawing
// uses, so the layout fits what is drawn.
void measure(int32_t id, Measured* m) {
    m->count = textbank_get(id, m->codes, kMessageCodes);
    text_measure(m->count, m->codes, &m->width, &m->height, kGlyphUnits, -1.0f, 0.0f);
}

// One answer centred on x, with the cursor box behind it when chosen.
void answer_draw(int32_t id, float centre_x, float y, bool chosen) {
    Measured m;
    measure(id, &m);
    const float x = centre_x - m.width / 2.0f;
    if (chosen) {
        const int32_t bx = static_cast<int32_t>(x) - kAnswerPadX, by = static_cast<int32_t>(y) - kAnswerPadY;
        const int32_t bw = static_cast<int32_t>(m.width) + 2 * kAnswerPadX;
        const int32_t bh = static_cast<int32_t>(kGlyphUnits) + 2 * kAnswerPadY;
        cursor_box_move(kCursorGroup, bx, by, bw, bh, bx, by, bw, bh, kCursorColour);
    }
    text_draw_sized(kAlpha, m.count, m.codes, x, y, kGlyphUnits, -1.0f, 0.0f);
}

}  // namespace

void card_screen_draw() {
    const CardWork& w = save_get_card_work();
    Measured text;
    measure(w.message, &text);
    // Text larger than its room widens the window evenly on both sides. A text 560 wide grows it
    // by 56: the window starts at 36 instead of 64 and is 592 wide, the text starts at 52, and the
    // middle stays at 332.
    const float grow_x = std::max(0.0f, text.width - kTextRoomWidth);
    const float grow_y = std::max(0.0f, text.height - kTextRoomHeight);
    const float wx = kWindowX - grow_x / 2.0f, wy = kWindowY - grow_y / 2.0f;
    const float ww = kWindowWidth + grow_x, wh = kWindowHeight + grow_y;
    window_draw(kWindowStyle, wx, wy, ww, wh, kAlpha);
    const float tx = kTextX - grow_x / 2.0f, ty = kTextY - grow_y / 2.0f;
    // The shadow goes first so that the text lands on top of it.
    text_draw_color_sized(kShadow, text.count, text.codes, tx + kShadowOffset, ty + kShadowOffset, kGlyphUnits, -1.0f,
                          0.0f);
    text_draw_sized(kAlpha, text.count, text.codes, tx, ty, kGlyphUnits, -1.0f, 0.0f);

    const float middle = wx + ww / 2.0f;
    // Normally 144 + 96 + 24 = 264. A text 120 high moves ty up to 132 and gives 132 + 120 + 24 =
    // 276, still below the last text line.
    const float answers_y = ty + std::max(text.height, kTextRoomHeight) + kAnswerGap;
    const bool loading = w.operation == kOperationLoad;
    // An error has one answer, drawn as chosen, because that state only waits for A.
    if (w.state == kStateError) {
        answer_draw(loading ? kDamagedNo : kFormatNo, middle, answers_y, true);
    } else if (w.prompt_phase != 0) {
        int32_t yes = kAnswerYes, no = kAnswerNo;
        if (w.state == kStateFormatPrompt) yes = kFormatYes, no = kFormatNo;
        if (w.state == kStateDamagedPrompt && loading) yes = kDamagedYes, no = kDamagedNo;
        // The sign of choice picks the highlighted answer: 1 is yes, -1 is no, and 0 highlights
        // neither.
        answer_draw(yes, middle - kAnswerSpread, answers_y, w.choice > 0);
        answer_draw(no, middle + kAnswerSpread, answers_y, w.choice < 0);
    }
    if (std::find(std::begin(kMarkedMessages), std::end(kMarkedMessages), w.message) != std::end(kMarkedMessages)) {
        loading_mark_draw(static_cast<uint32_t>(game_state().frame_count) * kMarkTicksPerFrame,
                          wx + ww - kMarkFromRight, wy + kMarkDown, kAlpha);
    }
}
