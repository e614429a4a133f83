/*
 * Runs the versus intro from one frame counter in the battle state. Preparing sets the counter to
 * 0 and can request the pictures, each step advances it unless a picture request is still pending,
 * and drawing derives the whole look of the frame from the counter alone. Because
 * battle_intro_frame keeps no state, drawing the same count again gives the same picture. The
 * teams are looked up anew from each side's current unit, so the units must be set before
 * preparing and drawing.
 */
#include "port/core/src/game/engage/versus_intro.h"

#include <cmath>

#include "game/sbl/mtx.h"
#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/game/engage/battle_draw.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/sound_if.h"
#include "port/core/src/gamedata/textbank.h"

namespace {

constexpr int32_t kPictureCategory = 3;
constexpr int32_t kDvdByCategory = 1;
constexpr uint16_t kSoundIntro = 0x9009;
constexpr int32_t kMarshalPictureLast = 56;
constexpr int32_t kMessageMarshalName = 370;
constexpr int32_t kEmblemIcon = 71;
constexpr int32_t kFull = 128;
constexpr int32_t kGlyphs = 64;
constexpr float kNameGlyph = 40.0f;
constexpr float kNameMaxW = 226.0f;
constexpr Rgb kBlack = {0, 0, 0};
constexpr Rgb kNameColour[kBattleSides] = {{0x00, 0x80, 0x00}, {0x80, 0x00, 0x00}};
// Radians for one unit of turn: 32768 units are half a turn.
constexpr float kTurnUnit = kPi / 32768.0f;

const Formation* side_team(int32_t side) {
    const BattleUnit* unit = unit_get(side, battle_side_unit(side));
    // Only the low four bits of side_team select the formation.
    return unit != nullptr ? formation_get(side, unit->side_team & 0x0F) : nullptr;
}

void draw_team(int32_t side, float x, float y, int32_t alpha, float s) {
    const Formation* team = side_team(side);
    if (team == nullptr) return;
    const auto a = static_cast<uint8_t>(alpha);
    // The marshal's picture is centred on x and stands on y, so scaling grows it upwards and
    // sideways from that point.
    battle_picture_feathered(kAssetGeneral, team->marshal, 0, a, x - 64 * s, y - 96 * s, 128 * s, 96 * s);
    if (team->marshal <= kMarshalPictureLast) {
        uint16_t codes[kGlyphs];
        const int32_t n = text_get_message(kGlyphs, codes, kMessageMarshalName + team->marshal);
        // The name's glyphs are as tall as they are wide; a long name is only narrowed.
        const float size = kNameGlyph * s;
        float w = 0, h = 0;
        text_measure(n, codes, &w, &h, size, size, 0);
        const float max_w = kNameMaxW * s;
        // A name 300 wide at size 40 gets glyphs 40 * 226 / 300, about 30.1 wide, and then fills
        // exactly the 226 limit.
        const float glyph = w > max_w && w > 0 ? size * max_w / w : size;
        const float drawn = std::fmin(w, max_w);
        const Rgb c = kNameColour[side];
        const uint8_t colour[4] = {c.r, c.g, c.b, a};
        // The name is centred at the mirrored x, in the other half of the screen: a team at x 160
        // has its name around x 480, at the same height.
        text_draw_color_sized(colour, n, codes, 640 - x - drawn / 2, y - h / 2, glyph, size, 0);
    }
    // Display order: the second monster left, the first in the middle, the third right.
    const float places[3][2] = {{-48, 0}, {-144, -48}, {48, -48}};
    for (int32_t k = 0; k < kBattleSlots; ++k) {
        const int32_t id = team->monster[k];
        // 0xFFFF marks an empty slot; the other monsters keep their places.
        if (id == 0xFFFF) continue;
        battle_picture_feathered(kAssetPicture, id, 0, a, x + places[k][0] * s, y + places[k][1] * s, 96 * s, 96 * s);
    }
}

}  // namespace

IntroFrame battle_intro_frame(int32_t t) {
    // These defaults are the resting look: teams in place, emblem 48 by 40 and unturned, all
    // alphas 0. Each range below changes only what differs.
    IntroFrame f{0, 0, 0, 1.0f, 48.0f, 40.0f, 0};
    if (t >= 1 && t <= 9) {
        // Comes to 12.8 per frame: 12 at frame 1 and 115 at frame 9, before frame 10 sets the full
        // 128.
        f.team_alpha = static_cast<int32_t>(static_cast<int64_t>(t) * 3355520 / 262144);
        // Runs from 288 at frame 1 to 32 at frame 9; the default 0 takes over at frame 10.
        f.slide = 320 - 32 * t;
        // The emblem shrinks from 588 by 580 at frame 1 to 108 by 100 at frame 9.
        f.emblem_w = 48.0f + 60.0f * (10 - t);
        f.emblem_h = 40.0f + 60.0f * (10 - t);
        // 131072 is two full turns, so frame 1 stands 1.8 turns away from rest and frame 9 0.2
        // turns.
        f.turn = (10 - t) * 131072 / 10;
    } else if (t >= 10 && t <= 29) {
        // Rises from 0 at frame 10 to 121 at frame 29.
        f.background_alpha = (128 * t - 1280) / 20;
        f.team_alpha = kFull;
    } else if (t >= 30 && t <= 49) {
        f.background_alpha = kFull;
        // Falls from 128 at frame 30 to 7 at frame 49, while the scale grows to 1.285.
        f.team_alpha = kFull - (128 * t - 3840) / 20;
        f.scale = 1.0f + static_cast<float>(t - 30) * 0.3f / 20.0f;
    } else if (t >= kIntroFrames) {
        // From here only the black background remains, as team_alpha keeps its default 0 and the
        // emblem uses it too.
        f.background_alpha = kFull;
    }
    return f;
}

int battle_intro_prepare(int32_t preload) {
    if (preload) {
        for (int32_t side = 0; side < kBattleSides; ++side) {
            const Formation* team = side_team(side);
            if (team == nullptr) continue;
            if (team->marshal <= kMarshalPictureLast) asset_host_load(kAssetGeneral, team->marshal, team->marshal);
            for (const uint16_t id : team->monster)
                if (id != 0xFFFF) asset_host_load(kAssetPicture, id, monster_card_number(id));
        }
    }
    battle_state().intro = 0;
    return 1;
}

int battle_intro_step() {
    BattleState& b = battle_state();
    // Tested before the counter moves, so a pending load holds the current frame and also delays
    // the end.
    if (dvd_request_find(kPictureCategory, kDvdByCategory) != nullptr) return 1;
    if (b.intro >= kIntroFrames) return 0;
    // The counter is still 0 only on the first step that is not held, so the sound plays once per
    // prepared intro.
    if (b.intro == 0) snd_play(kSoundIntro);
    ++b.intro;
    return 1;
}

int battle_intro_draw() {
    const int32_t t = battle_state().intro;
    if (t == 0) return 0;
    const IntroFrame f = battle_intro_frame(t);
    battle_rect(0, 0, 0, 640, 480, kBlack, static_cast<uint8_t>(f.background_alpha), false);
    // The slide moves both axes: at frame 1 team 0 stands at (-128, -168) and team 1 at (768,
    // 648).
    draw_team(0, static_cast<float>(160 - f.slide), static_cast<float>(120 - f.slide), f.team_alpha, f.scale);
    draw_team(1, static_cast<float>(480 + f.slide), static_cast<float>(360 + f.slide), f.team_alpha, f.scale);
    const uint8_t emblem[4] = {0x80, 0x80, 0x80, static_cast<uint8_t>(f.team_alpha)};
    icon_draw_rotated(kEmblemIcon, 0, emblem, 320, 240, f.emblem_w, f.emblem_h, -f.turn * kTurnUnit);
    return 1;
}
