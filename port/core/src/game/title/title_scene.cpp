/*
 * Runs the title as a state machine held in one record, which the drawing reads through
 * title_state. title_enter resets or resumes the record, title_update advances it, and title_leave
 * releases the movie, models and assets. The usual path goes from the opening movie through the
 * looping intro, the main, mode, level and story menus and the heroes' exit to the hub or a
 * challenge; an unattended intro leads to a demonstration battle instead. Menus read input only
 * once their fades have settled. A challenge started from a loaded save works on the live
 * progress, so a copy is kept and put back on a negative entry argument.
 */
#include "port/core/src/game/title/title_scene.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "game/sbl/mtx.h"
#include "platform/base/trace_channels.h"
#include "platform/input/pad_status.h"
#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/game/effect/effect_modules.h"
#include "port/core/src/game/effect/effect_runtime.h"
#include "port/core/src/game/host/game_pad.h"
#include "port/core/src/game/host/os_layer.h"
#include "port/core/src/game/model/light_slots.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/movie/thp_player.h"
#include "port/core/src/game/save/card_op.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/core/src/game/state/sound_if.h"
#include "port/core/src/game/title/title_state.h"

namespace {

constexpr int32_t kTitleAssetKind = 0, kTitleAssetSub = 5;
constexpr int32_t kHeroModels[kTitleStories] = {891, 890, 892};
constexpr int32_t kModelRows = 40;
constexpr int32_t kTeams = 10;
constexpr int32_t kRankedLevel = 5;
constexpr int32_t kRankedMarshalLimit = 57;  // a ranking record with a marshal below this is filled
constexpr int32_t kRestartArg = 3;

constexpr uint16_t kStreamTitle = 0x1001, kStreamOpening = 0x103D, kStreamDemo = 0x103E, kStreamHub = 0x1036;
constexpr uint16_t kSoundPrompt = 0x9000;
constexpr uint16_t kStorySounds[kTitleStories] = {0x900E, 0x900D, 0x900F};

constexpr uint32_t kUpBits = kPadButtonUp | kPadStickUp, kDownBits = kPadButtonDown | kPadStickDown;
constexpr uint32_t kLeftBits = kPadButtonLeft | kPadStickLeft, kRightBits = kPadButtonRight | kPadStickRight;

constexpr int32_t kMovieSkipFrom = 240;
// Tied to the fade keys: layers 7 and 8 start at 230 and are full at 260, where Start begins to
// open the menu. From 290 to 350 layer 8 dips to 32 and returns to 128, so the loop joins without
// a jump.
constexpr uint16_t kPromptCounter = 230, kMenuCounter = 260, kLoopEnd = 350, kLoopStart = 290;
// From counter 0 the first loop ends after 350 counts and each later one after 60, so the
// demonstration is due after 350 + 14 * 60 = 1190.
constexpr uint8_t kIdleLoopsToDemo = 15;
constexpr uint8_t kMenuStep = 8, kFastStep = 16;
constexpr int32_t kHeroLeaveDistance = 600;
constexpr int32_t kHeroAnimTail = 29;
// The stream of the opening is read from the disc; a read that never ends must
// not hold the title: after this many ticks the opening is skipped.
constexpr int32_t kOpeningStreamTimeoutTicks = 600;

TitleState g_title{};
// Kept outside the title's record and reset when the opening's stream is requested.
int32_t g_opening_wait = 0;

// Buttons that choose or go back use the fresh presses; the cursor uses the repeating ones, so a
// held direction keeps moving.
struct Input {
    uint32_t pressed;
    uint32_t repeat;
};

TitleStep step_of(const TitleState& t) { return static_cast<TitleStep>(t.state); }
void go(TitleState& t, TitleStep s) {
    if (t.state != static_cast<uint8_t>(s) && trace_level(kTraceUi) >= 1)
        std::fprintf(stderr, "[title] state %d -> %d\n", t.state, static_cast<int>(s));
    t.state = static_cast<uint8_t>(s);
}

// A fade toward its target; answers whether it was already there.
bool rise(uint8_t& v, uint8_t step = kMenuStep) {
    // Read before the step, so the call that reaches the target still answers false. From 0 in
    // steps of 8, the 16th call reaches 128 and the 17th is the first to answer true.
    const bool settled = v >= kTitleAlphaFull;
    v = static_cast<uint8_t>(v + step > kTitleAlphaFull ? kTitleAlphaFull : v + step);
    return settled;
}
bool fall(uint8_t& v, uint8_t step = kMenuStep) {
    const bool settled = v == 0;
    v = static_cast<uint8_t>(v < step ? 0 : v - step);
    return settled;
}

int32_t cleared() { return save_get_cleared(); }
constexpr int32_t kClearedStory0 = 0x1, kClearedStory1 = 0x2, kClearedAll = 0x4;

// The third story (index 2) is offered only when both others are cleared, so a leftover choice of
// it goes back to the first.
void new_game(TitleState& t) {
    save_new_game();
    if (t.story_choice >= 2) t.story_choice = 0;
}

// Clearing the pointer makes a second call do nothing; several paths may free the copy.
void free_progress_copy(TitleState& t) {
    if (t.progress_copy == nullptr) return;
    os_heap_free(t.progress_copy);
    t.progress_copy = nullptr;
}

void start_card_op(TitleState& t, int32_t op, TitleStep wait) {
    card_op_start(op);
    go(t, wait);
}

// The menus: each moves its values, then reads input only when they were settled.
void main_menu(TitleState& t, const Input& in) {
    bool settled = true;
    // Layer 0 is left alone and stays behind the menus. The fades are joined with &= because &&
    // would stop at the first unsettled one and run them one after another.
    for (int32_t i = 1; i < kTitleIntroLayers; ++i) settled &= fall(t.intro_alpha[i], kFastStep);
    settled &= rise(t.cover);
    settled &= rise(t.main_alpha);
    settled &= fall(t.mode_alpha);
    settled &= fall(t.story_alpha);
    if (!settled) return;
    if (in.pressed & kPadButtonA) {
        snd_play(kSoundChoose);
        if (t.main_choice == 1) {
            go(t, TitleStep::load_start);
        } else {
            new_game(t);
            go(t, TitleStep::mode_new);
        }
    } else if (in.repeat & (kUpBits | kDownBits)) {
        snd_play(kSoundCursor);
        t.main_choice ^= 1;
    }
}

// Serves both the new and the loaded game. Choice 1 is the challenge: a new game picks a level
// first, a loaded one goes straight to the stories. Choice 0 checks the card for a new game and
// resumes the story for a loaded one.
void mode_menu(TitleState& t, const Input& in, bool loaded) {
    bool settled = fall(t.main_alpha);
    settled &= rise(t.mode_alpha);
    settled &= fall(t.story_alpha);
    settled &= fall(t.level_alpha);
    if (!settled) return;
    if (in.pressed & kPadButtonA) {
        snd_play(kSoundChoose);
        if (loaded) go(t, t.mode_choice == 1 ? TitleStep::story_menu : TitleStep::resume_story);
        else go(t, t.mode_choice == 1 ? TitleStep::level_menu : TitleStep::prepare_start);
    } else if (in.pressed & kPadButtonB) {
        snd_play(kSoundBack);
        go(t, TitleStep::main_menu);
    } else if (in.repeat & (kUpBits | kDownBits)) {
        snd_play(kSoundCursor);
        t.mode_choice ^= 1;
    }
}

void level_menu(TitleState& t, const Input& in) {
    bool settled = fall(t.mode_alpha);
    settled &= fall(t.story_alpha);
    settled &= rise(t.level_alpha);
    if (!settled) return;
    if (in.pressed & kPadButtonA) {
        snd_play(kSoundChoose);
        go(t, TitleStep::story_menu);
    } else if (in.pressed & kPadButtonB) {
        snd_play(kSoundBack);
        go(t, TitleStep::mode_new);
    } else if (in.repeat & (kUpBits | kDownBits)) {
        snd_play(kSoundCursor);
        // Adding the count less one moves up by one without going below 0: from row 0 it lands on
        // the last row.
        const int32_t delta = (in.repeat & kUpBits) ? kTitleLevels - 1 : 1;
        t.level_choice = static_cast<uint8_t>((t.level_choice + delta) % kTitleLevels);
    }
}

// Back depends on how the menu was reached. A new game returns to its level or mode menu. A loaded
// game returns to the mode menu only when everything is cleared, otherwise to the main menu.
void story_menu_back(TitleState& t) {
    if (t.main_choice == 0) {
        go(t, t.mode_choice == 1 ? TitleStep::level_menu : TitleStep::mode_new);
        return;
    }
    const bool all_cleared = (cleared() & kClearedAll) != 0;
    if (t.mode_choice == 1) {
        // Leaving the challenge's story menu ends the need for the copy. With everything cleared
        // and a filled ranking, the save step comes before the mode menu.
        free_progress_copy(t);
        if (all_cleared) go(t, title_has_ranking() ? TitleStep::save_start : TitleStep::mode_loaded);
        else go(t, TitleStep::main_menu);
    } else {
        go(t, all_cleared ? TitleStep::mode_loaded : TitleStep::main_menu);
    }
}

void story_menu(TitleState& t, const Input& in) {
    // A return from a challenge enters this step with a full black, which is lifted here before
    // input is read.
    bool settled = fall(t.black, kFastStep);
    settled &= fall(t.main_alpha);
    settled &= fall(t.mode_alpha);
    settled &= fall(t.level_alpha);
    settled &= rise(t.story_alpha);
    if (!settled) return;
    const int32_t n = title_stories_offered();
    // A choice past the stories offered (a save that lost a cleared story) comes back in range.
    if (t.story_choice >= n) t.story_choice = 0;
    if (in.pressed & kPadButtonA) {
        snd_play(kSoundChoose);
        // Lets title_start_model_camera, called at the end of this same update, start again on the
        // hero just chosen.
        t.flags &= static_cast<uint8_t>(~kTitleCameraStarted);
        go(t, TitleStep::heroes_leave);
    } else if (in.pressed & kPadButtonB) {
        snd_play(kSoundBack);
        story_menu_back(t);
    } else if (in.repeat & (kLeftBits | kRightBits)) {
        snd_play(kSoundCursor);
        // With three stories, left from 0 gives (0 + 2) % 3 = 2; with two it gives 1.
        const int32_t delta = (in.repeat & kLeftBits) ? n - 1 : 1;
        t.story_choice = static_cast<uint8_t>((t.story_choice + delta) % n);
    }
}

void card_wait(TitleState& t) {
    const int32_t status = card_op_step();
    // Nothing moves until the operation has ended; the step that waits then decides what its
    // outcome means.
    if (status <= kCardOpRunning) return;
    const TitleStep s = step_of(t);
    if (s == TitleStep::load_wait) {
        // A finished load offers the mode menu only if everything is cleared; otherwise the story
        // resumes at once. Cancelling returns to the main menu, and any other outcome carries on
        // as a new game.
        if (status == kCardOpDone) go(t, (cleared() & kClearedAll) ? TitleStep::mode_loaded : TitleStep::resume_story);
        else if (status == kCardOpCancelled) go(t, TitleStep::main_menu);
        else {
            new_game(t);
            go(t, TitleStep::mode_new);
        }
    } else if (s == TitleStep::prepare_wait) {
        go(t, status == kCardOpDone ? TitleStep::story_menu : TitleStep::mode_new);
    } else {
        // A save that did not finish goes back to the story menu, where back leads to the save
        // again.
        go(t, status == kCardOpDone ? TitleStep::mode_loaded : TitleStep::story_menu);
    }
}

void heroes_leave(TitleState& t) {
    // Tested before this update's fades, so the animation starts one update after both have ended.
    // The backdrop may still be fading when the menu's alpha is already 0.
    const bool began_settled = t.backdrop_fade >= kTitleAlphaFull && t.story_alpha == 0;
    if (began_settled) {
        game_set_overlay_level(3);
        model_anim_set_dir(kTitleHeroFirstRow + t.story_choice, 1);
        snd_play(kStorySounds[t.story_choice]);
        go(t, TitleStep::hero_anim);
        return;
    }
    rise(t.backdrop_fade);
    if (t.story_alpha == 0) return;
    fall(t.story_alpha);
    const uint8_t c = t.story_alpha;
    // The distance grows as the menu fades: at alpha 64 the others stand (128 - 64) * 600 / 128 =
    // 300 units away, at 0 the full 600.
    const float x = static_cast<float>((kTitleAlphaFull - c) * kHeroLeaveDistance / kTitleAlphaFull);
    const Vec places[kTitleStories] = {{x, 0.0f, 0.0f}, {0.0f, 0.0f, -x}, {-x, 0.0f, 0.0f}};
    // The heroes not chosen darken through the colour alone; the last byte stays full. At 0 they
    // are hidden.
    const uint8_t colour[4] = {c, c, c, kTitleAlphaFull};
    for (int32_t s = 0; s < kTitleStories; ++s) {
        if (s == t.story_choice) continue;
        const int32_t row = kTitleHeroFirstRow + s;
        model_set_shade(row, 0, colour);
        model_set_pos(row, &places[s]);
        if (c == 0) model_set_visible(row, 0);
    }
}

bool hero_anim_done(const TitleState& t) {
    const int32_t row = kTitleHeroFirstRow + t.story_choice;
    const int32_t length = model_anim_length(row, -1);
    const int32_t frame = static_cast<int32_t>(model_anim_frame(row));
    // Done 29 frames before the end: a length of 100 is done from frame 71. A length below 30
    // counts as done at once, so a missing or very short animation cannot hold the title.
    return !(length >= 30 && frame < length - kHeroAnimTail);
}

void start_story(TitleState& t) {
    game_set_overlay_level(0);
    // A loaded game keeps its save and resets only the story part for the chosen story; otherwise
    // a fresh save is made before the story is set on it.
    if (t.main_choice == 1) {
        save_set_story(t.story_choice);
        save_reset_story();
    } else {
        save_new_game();
        save_set_story(t.story_choice);
    }
    start_unit_give(0);
    scene_replace(kSceneHub, 0);
    snd_play(kStreamHub);
}

void start_challenge(TitleState& t) {
    game_set_overlay_level(0);
    // The challenge plays on the live save, so the loaded progress is copied first; title_enter
    // puts it back on a negative argument. Any older copy is freed before the pointer is
    // overwritten. If the allocation fails there is nothing to put back and the game goes on.
    if (t.main_choice == 1) {
        free_progress_copy(t);
        t.progress_copy = static_cast<uint8_t*>(os_heap_alloc(static_cast<int32_t>(kTitleProgressBytes)));
        if (t.progress_copy != nullptr) std::memcpy(t.progress_copy, title_progress_region(), kTitleProgressBytes);
        else if (trace_level(kTraceUi) >= 1)
            std::fprintf(stderr, "[title] no room for the progress copy; the challenge keeps its own progress\n");
    }
    save_set_story(t.story_choice);
    // A loaded game plays at the fixed level 5; the level menu's choice counts only for a new
    // game.
    game_state().config[kConfigChallenge] = t.main_choice == 1 ? kRankedLevel : t.level_choice;
    scene_push(kSceneChallenge, 0);
    // Set before the scene changes, because a negative entry keeps the state: the title comes back
    // at the story menu.
    go(t, TitleStep::story_menu);
}

// Gives 0 to n - 1 for draws from 0 to 65535: a draw of 32768 with n = 5 is 2.5, cut to 2.
int32_t roll(int32_t n) { return static_cast<int32_t>(static_cast<float>(SBL_Rand()) / 65536.0f * n); }

// Overwrites the save in memory with a new game, fills all ten teams and lets the computer play
// both sides. The battle is pushed over the title, so idle can go on from its state afterwards.
void start_demonstration() {
    save_new_game();
    save_set_mission(roll(5));
    for (int32_t team = 0; team < kTeams; ++team) {
        start_unit_give(team);
        marshal_set_slot(0, team, team);
        unit_build_from_formation(0, team, team, 1);
    }
    save_build_enemy_army();
    battle_side_set_cpu(0, 1);
    battle_side_set_cpu(1, 1);
    battle_side_set_unit(0, roll(5));
    battle_side_set_unit(1, 0);
    game_state().config[kConfigBattle] = static_cast<uint32_t>(roll(10));
    game_set_time_of_day(roll(3));
    if (trace_level(kTraceUi) >= 1) std::fprintf(stderr, "[title] demonstration battle\n");
    scene_push(kSceneBattle, 0);
}

void idle(TitleState& t) {
    if (!rise(t.black)) return;
    // After the demonstration the title resumes in this same step with a full black, so this
    // branch runs next and restarts the opening. Otherwise the screen has just gone black and the
    // battle starts.
    if (t.demo_started == 1) {
        title_enter(kRestartArg);
        t.demo_started = 0;
    } else {
        start_demonstration();
        t.demo_started = 1;
    }
}

void intro(TitleState& t, const Input& in) {
    // The layers are set from the counter before it advances, and the counter stands still while
    // the black is lifted, so no key passes unseen.
    title_apply_fade_keys(t);
    if (t.black != 0) {
        fall(t.black, kFastStep);
        return;
    }
    // The sweeps wrap at 1. The first restarts at -30, which at 0.1 a step leaves about 300
    // updates before it reaches 0 again; the second repeats about every 40.
    if (t.intro_alpha[6] >= kTitleAlphaFull) {
        t.sweep_a += 0.1f;
        if (t.sweep_a >= 1.0f) t.sweep_a = -30.0f;
    }
    if (t.intro_alpha[1] != 0) {
        t.sweep_b += 0.05f;
        if (t.sweep_b >= 1.0f) t.sweep_b = -1.0f;
    }
    if (++t.counter >= kLoopEnd) {
        if (++t.idle_loops >= kIdleLoopsToDemo) {
            snd_play(kStreamDemo);
            go(t, TitleStep::idle);
            return;
        }
        t.counter = kLoopStart;
    }
    if (t.counter >= kMenuCounter && (in.pressed & kPadButtonStart)) {
        go(t, TitleStep::main_menu);
        snd_play(kSoundPrompt);
    }
}

// Takes the steps up to the intro and may pass several in one call: requesting the stream goes on
// to the first check of it, and a lifted black runs the intro's first step.
void opening(TitleState& t, const Input& in) {
    if (step_of(t) == TitleStep::opening_stream) {
        snd_play(kStreamOpening);
        g_opening_wait = 0;
        go(t, TitleStep::opening_wait);
    }
    if (step_of(t) == TitleStep::opening_wait) {
        const bool loaded = snd_stream_loaded(kStreamOpening);
        // Waits until the stream is in or 600 checks have passed. The movie opens only with its
        // stream loaded, so after a timeout the title goes on without it.
        if (!loaded && ++g_opening_wait < kOpeningStreamTimeoutTicks) return;
        if (!loaded && trace_level(kTraceUi) >= 1)
            std::fprintf(stderr, "[title] the opening's stream did not load; the opening is skipped\n");
        if (loaded && t.movie_ready == 1 && movie_open(0, 0) != 0) {
            t.demo_started = 0;
            t.flags |= kTitleMovieTimed | kTitleMovieShown;
        }
        go(t, TitleStep::lift_black);
        return;
    }
    if (t.black != 0) {
        fall(t.black, kFastStep);
        return;
    }
    go(t, TitleStep::intro);
    intro(t, in);
}

// Answers whether the update ends with the movie.
bool movie_gate(TitleState& t, const Input& in) {
    // Runs before the rest of the update. While the movie is shown or being skipped, the title's
    // own steps stand still; once it is only timed, it is decoded here and the title runs
    // alongside.
    if (t.movie_ready != 1 || !(t.flags & (kTitleMovieTimed | kTitleMovieShown))) return false;
    movie_decode_next();
    if (t.flags & kTitleMovieSkipping) {
        if (t.black >= kTitleAlphaFull) {
            movie_stop();
            game_set_overlay_level(0);
            t.flags &= static_cast<uint8_t>(~(kTitleMovieTimed | kTitleMovieShown | kTitleMovieSkipping));
        } else {
            // Capped at 112 before adding 16, so black ends exactly at 128 from any start value.
            // The volume falls with it: black 64 gives 0.5 * 127, cut to 63.
            t.black = static_cast<uint8_t>((t.black < 112 ? t.black : 112) + kFastStep);
            movie_set_volume(0, static_cast<int32_t>((1.0f - t.black / 128.0f) * 127.0f));
        }
        return true;
    }
    if (t.flags & kTitleMovieShown) {
        if (movie_frame_position() >= kMovieSkipFrom && (in.pressed & kPadButtonStart)) {
            snd_play(kStreamTitle);
            // The skip lands where the prompt begins to fade in, and an opening not yet past
            // lift_black moves to the intro. The movie is stopped only when the black is full, and
            // the intro then lifts it.
            t.counter = kPromptCounter;
            if (t.state <= static_cast<uint8_t>(TitleStep::lift_black)) go(t, TitleStep::intro);
            t.flags |= kTitleMovieSkipping;
        }
        return true;
    }
    return false;
}

}  // namespace

// Each row is start, end, from, to and field. Rows of one field must stand in order of time,
// because later rows overwrite earlier ones, and end must lie above start, since their difference
// is a divisor.
const TitleFadeKey title_fade_keys[kTitleFadeKeys] = {
    {0, 30, 0, 128, 0},      {30, 100, 128, 0, 0},  {20, 60, 0, 128, kTitleKeyCover}, {100, 130, 0, 128, 1},
    {120, 150, 0, 128, 2},   {130, 146, 0, 128, 3}, {147, 148, 120, 128, 3},          {146, 166, 0, 128, 4},
    {140, 158, 0, 128, 5},   {178, 200, 128, 0, 5}, {200, 230, 0, 128, 6},            {230, 260, 0, 128, 7},
    {230, 260, 0, 128, 8},   {290, 320, 128, 32, 8}, {320, 350, 32, 128, 8},
};

TitleState& title_state() { return g_title; }

void title_apply_fade_keys(TitleState& t) {
    for (const TitleFadeKey& key : title_fade_keys) {
        uint8_t& field = key.field == kTitleKeyCover ? t.cover : t.intro_alpha[key.field];
        // A passed key holds its end value and a key not yet reached leaves the field alone. At
        // counter 65 layer 0 first gets 128 from its first key, then 128 - 128 * 35 / 70 = 64 from
        // its second.
        if (t.counter > key.end) {
            field = key.to;
        } else if (t.counter >= key.start) {
            const float along = static_cast<float>(t.counter - key.start) / static_cast<float>(key.end - key.start);
            field = static_cast<uint8_t>(static_cast<float>(key.from) +
                                         static_cast<float>(key.to - key.from) * along);
        }
    }
}

// Starts just behind the ranking at the head of the save, so putting the copy back leaves a
// ranking earned in the challenge in place.
uint8_t* title_progress_region() { return reinterpret_cast<uint8_t*>(&save_ctx()) + sizeof(SaveCtx::rank); }
static_assert(sizeof(SaveCtx::rank) == 0x78);
static_assert(sizeof(SaveCtx::rank) + kTitleProgressBytes <= kSaveCtxSavedBytes);

// A negative argument resumes the kept state. Otherwise bit 0 plays the opening and a clear bit
// goes straight to the intro; values of 2 and above skip the loading, as the restart after a
// demonstration does with 3.
void title_enter(int32_t arg) {
    TitleState& t = g_title;
    if (trace_level(kTraceUi) >= 1) std::fprintf(stderr, "[title] enter %d\n", arg);
    bool load = true;
    if (arg < 0) {
        if (t.progress_copy != nullptr) std::memcpy(title_progress_region(), t.progress_copy, kTitleProgressBytes);
        t.black = kTitleAlphaFull;
        t.flash = 0;
        // Both flags must fall, or title_update would take the reloaded models as already visible
        // and the camera as already started.
        t.flags &= static_cast<uint8_t>(~(kTitleModelsShown | kTitleCameraStarted));
        snd_play(kStreamTitle);
    } else {
        // Clears the record up to and including flags. A member that has to survive a restart must
        // be declared after it.
        std::memset(&t, 0, offsetof(TitleState, flags) + sizeof t.flags);
        if (arg & 1) {
            t.state = static_cast<uint8_t>(TitleStep::opening_stream);
        } else {
            t.state = static_cast<uint8_t>(TitleStep::lift_black);
            snd_play(kStreamTitle);
        }
        t.sweep_a = t.sweep_b = -1.0f;
        load = arg < 2;
    }
    if (load) {
        title_set_lights();
        effect_module_unload(kEffectAny, kEffectAny);
        // All model rows are emptied before the heroes are loaded into theirs.
        for (int32_t row = 0; row < kModelRows; ++row) model_slot_assign(row, kModelIdNone);
        asset_host_load(kTitleAssetKind, kTitleAssetSub, 0);
        for (int32_t s = 0; s < kTitleStories; ++s) model_load(kTitleHeroFirstRow + s, kHeroModels[s]);
        t.movie_ready = 0;
        t.flags &= static_cast<uint8_t>(~(kTitleMovieTimed | kTitleMovieShown));
        // The movie starts without audio when sound is not running. If it cannot be set up,
        // movie_ready stays 0 and the movie paths are skipped.
        if (movie_init(snd_is_started() ? 1 : 0) != 0) t.movie_ready = 1;
    }
    // Done on every entry, with or without loading: it undoes the shift, shade and animation that
    // a chosen story leaves on the heroes.
    for (int32_t s = 0; s < kTitleStories; ++s) {
        const int32_t row = kTitleHeroFirstRow + s;
        model_set_visible(row, 0);
        // The heroes stand under their own camera: the view test does not apply.
        model_set_cull(row, 0);
        model_anim_queue(row, 0);
        model_anim_set(row, 0);
        model_anim_set_dir(row, 0);
        model_set_shade(row, 4, nullptr);
        model_set_pos(row, nullptr);
    }
    // Puts the sides back to one player against the computer, since the demonstration gives both
    // to the computer.
    battle_side_set_cpu(0, 0);
    battle_side_set_cpu(1, 1);
    battle_side_set_unit(0, 0);
    battle_side_set_unit(1, 0);
}

void title_set_lights() {
    const GXColor white = {255, 255, 255, 255};
    const SblVec spot_position = {0.0f, 0.0f, 800.0f}, interest = {0.0f, 370.0f, 50.0f};
    SBL_LightSpotDesc spot = {29.1f, 1, 0.64f, 90.0f, 3};
    light_set_spot(0, 12, &white, &spot_position, &interest, &spot);
    const SblVec point_position = {0.0f, -62.6f, 403.8f};
    SBL_LightPointDesc point = {0.99f, 30.0f, 3};
    light_set_point(1, 12, &white, &point_position, &point);
    // Clears the remaining slots so that lights from another scene do not reach the heroes.
    for (int32_t slot = 2; slot < kLightSlots; ++slot) light_slot_clear(slot);
}

void title_update() {
    TitleState& t = g_title;
    const Input in = {pad_get_pressed(0), pad_get_repeat(0)};
    if (movie_gate(t, in)) return;
    const TitleStep now = step_of(t);
    // An early Start jumps to the prompt instead of the menu. The same press does not open the
    // menu as well, because the counter is then at most 231 in this update and the menu needs 260.
    if ((now == TitleStep::lift_black || now == TitleStep::intro) && (in.pressed & kPadButtonStart) &&
        t.counter < kPromptCounter) {
        snd_play(kStreamTitle);
        t.counter = kPromptCounter;
        go(t, TitleStep::intro);
    }
    // Depends on the order of the steps: everything from lift_black on shows the heroes,
    // everything before it keeps them back.
    if (t.state >= static_cast<uint8_t>(TitleStep::lift_black)) title_set_models_visible(1);
    switch (step_of(t)) {
        case TitleStep::opening_stream:
        case TitleStep::opening_wait:
            opening(t, in);
            // Opening the movie ends the step before the model camera starts.
            if (t.flags & kTitleMovieShown) return;
            break;
        case TitleStep::lift_black: opening(t, in); break;
        case TitleStep::intro: intro(t, in); break;
        case TitleStep::main_menu: main_menu(t, in); break;
        case TitleStep::mode_new: mode_menu(t, in, false); break;
        case TitleStep::mode_loaded: mode_menu(t, in, true); break;
        case TitleStep::level_menu: level_menu(t, in); break;
        case TitleStep::story_menu: story_menu(t, in); break;
        // The operation gets its first step in the update that starts it.
        case TitleStep::load_start: start_card_op(t, kCardOpLoad, TitleStep::load_wait); card_wait(t); break;
        case TitleStep::prepare_start: start_card_op(t, kCardOpCheck, TitleStep::prepare_wait); card_wait(t); break;
        case TitleStep::save_start: start_card_op(t, kCardOpSaveLast, TitleStep::save_wait); card_wait(t); break;
        case TitleStep::load_wait:
        case TitleStep::prepare_wait:
        case TitleStep::save_wait: card_wait(t); break;
        case TitleStep::heroes_leave:
            heroes_leave(t);
            // Leaving, animation and flash can follow on within one update, so a hero with no
            // animation goes straight on to the flash.
            if (step_of(t) != TitleStep::hero_anim) break;
            [[fallthrough]];
        case TitleStep::hero_anim:
            if (!hero_anim_done(t)) break;
            go(t, TitleStep::flash);
            [[fallthrough]];
        case TitleStep::flash:
            // Adds 16 per update up to the full value and changes step one update later, so the
            // full flash is drawn before the scene changes.
            if (t.flash == kTitleFlashFull) go(t, t.mode_choice == 1 ? TitleStep::challenge : TitleStep::start_story);
            else t.flash = static_cast<uint8_t>(t.flash + 16 > kTitleFlashFull ? kTitleFlashFull : t.flash + 16);
            break;
        case TitleStep::start_story:
            start_story(t);
            break;
        case TitleStep::resume_story:
            // With no units to resume, the player is sent to the story menu with the saved story
            // preselected, in story mode.
            if (battle_build_player_units() != 0) {
                scene_replace(kSceneHub, 0);
                snd_play(kStreamHub);
            } else {
                t.mode_choice = 0;
                t.story_choice = static_cast<uint8_t>(save_get_story());
                go(t, TitleStep::story_menu);
            }
            break;
        case TitleStep::challenge: start_challenge(t); break;
        case TitleStep::idle:
            idle(t);
            break;
    }
    // Comes after the step, so that a story chosen in this update is the one the camera starts on.
    if (t.state >= static_cast<uint8_t>(TitleStep::lift_black)) title_start_model_camera();
}

void title_draw_3d() {}

void title_leave() {
    TitleState& t = g_title;
    // The copy must outlive the title when the challenge follows, as it is needed on return; any
    // other next scene frees it.
    if (scene_get(1) != kSceneChallenge) free_progress_copy(t);
    game_set_overlay_level(0);
    if (t.movie_ready == 1) {
        movie_shutdown();
        t.movie_ready = 0;
    }
    asset_release(kTitleAssetKind, kTitleAssetSub);
    for (int32_t s = 0; s < kTitleStories; ++s) model_slot_assign(kTitleHeroFirstRow + s, kModelIdNone);
    effect_model_camera_release();
}

void title_set_models_visible(int32_t show) {
    TitleState& t = g_title;
    const bool on = show != 0;
    // title_update calls this on each pass, so the early return matters: without it, the heroes
    // hidden by heroes_leave would be shown again.
    if (((t.flags & kTitleModelsShown) != 0) == on) return;
    for (int32_t s = 0; s < kTitleStories; ++s) model_set_visible(kTitleHeroFirstRow + s, on ? 1 : 0);
    t.flags = static_cast<uint8_t>(on ? (t.flags | kTitleModelsShown) : (t.flags & ~kTitleModelsShown));
}

// The count also bounds the cursor in story_menu. One cleared story alone still gives 2.
int32_t title_stories_offered() {
    const int32_t c = cleared();
    return (c & kClearedStory0) && (c & kClearedStory1) ? kTitleStories : 2;
}

// One filled record is enough; entries that are null or have a marshal of 57 or more count as
// empty.
int32_t title_has_ranking() {
    for (int32_t i = 0; i < kRankEntries; ++i) {
        const RankEntry* entry = save_team_record_get(i);
        if (entry != nullptr && entry->marshal < kRankedMarshalLimit) return 1;
    }
    return 0;
}

void title_start_model_camera() {
    TitleState& t = g_title;
    if (t.flags & kTitleCameraStarted) return;
    // The flag is set only when the start succeeds, so a failed start is tried again on the next
    // update.
    if (effect_model_camera_start(kTitleHeroFirstRow + t.story_choice, -1, 0.0f, 0.0f) != 0)
        t.flags |= kTitleCameraStarted;
}
