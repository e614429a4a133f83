/*
 * Runs the hub scene around one HubState. hub_enter resets it, requests the mission's terrain,
 * world and script files and picks the first state; the script's read callback then sets
 * script_ready, without which the menu state does nothing. hub_update either serves one pending
 * request flag, mostly with a scene change, or runs one step of the current state, whose input
 * raises such flags for a later update. The title card's end and the keeping of the options happen
 * while drawing, so updates alone do not carry those through.
 */
#include "port/core/src/game/hub/hub_scene.h"

#include <cstdio>
#include <cstring>

#include "platform/base/trace_channels.h"
#include "port/core/src/game/data/game_ids.h"
#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/event/event_player.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/host/game_pad.h"
#include "port/core/src/game/host/port_services.h"
#include "port/core/src/game/mission/hub_walk.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/mission/script_ctx.h"
#include "port/core/src/game/mission/start_block.h"
#include "port/core/src/game/save/card_op.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/core/src/game/state/sound_if.h"

namespace {

constexpr int32_t kWorldMapKind = 0;
constexpr int32_t kWorldMapSub = 2;
constexpr int32_t kMenuX = 426;
constexpr int32_t kMenuY = 228;
constexpr uint8_t kMenuShown = 128;
constexpr uint8_t kOverlayFull = 128;
constexpr uint8_t kOverlayStep = 16;
constexpr uint16_t kSoundReturn = 0x1003;
constexpr uint16_t kSoundMissionStart = 0x1036;
constexpr uint16_t kSoundCancel = 0x9001;
constexpr uint16_t kSoundChoose = 0x9002;
constexpr uint16_t kSoundClose = 0x9003;
constexpr uint16_t kSoundCursor = 0x9006;
constexpr uint16_t kSoundRefused = 0x900A;
constexpr uint32_t kEndingEventBase = 80100000;
constexpr int32_t kEndingStories = 3;
constexpr uint8_t kMarshalLast = 56;
constexpr uint16_t kNoMonster = 0xFFFF;
constexpr int32_t kPlayerSlots = 8;
constexpr int32_t kPadPressed = 1;
constexpr int32_t kPadRepeat = 2;
constexpr int32_t kWarningRect[4] = {110, 110, 420, 90};
constexpr int32_t kOptionsRect[4] = {110, 78, 300, 325};

enum OptionRow : uint8_t { kRowStereo = 0, kRowMusic = 1, kRowEffects = 2, kRowOption = 3 };

HubState g_hub;

bool save_flag(uint32_t bit) { return (save_get_flags() & bit) != 0; }
void set_save_flag(uint32_t bit, bool on) {
    save_set_flags(on ? save_get_flags() | bit : save_get_flags() & ~bit);
}
bool pressed(uint32_t mask) { return pad_button(0, kPadPressed, mask) != 0; }
bool repeated(uint32_t mask) { return pad_button(0, kPadRepeat, mask) != 0; }

void load_done(DvdRequest* request, int32_t ok) {
    if (!ok) std::fprintf(stderr, "[hub] \"%s\": the read failed\n", request->path);
}

// The mission's map is played from these three files and its briefing from the script:
// a read that fails shows the disc error and is tried again until it reads.
void request_files(const HubState& h) {
    char name[48];
    map_terrain_file_name(h.mission_stage, name, sizeof name);
    dvd_request_file_until_read(kDvdCategoryWholeFile, name, map_get_terrain_file(), sizeof(MapTerrain), load_done,
                                nullptr);
    map_world_file_name(h.mission_stage, name, sizeof name);
    dvd_request_file_until_read(kDvdCategoryWholeFile, name, map_get_world_file(), sizeof(MapWorld), load_done,
                                nullptr);
    // This read alone has a completion that moves the hub on: hub_script_loaded starts the script,
    // while the two map reads only log a failure.
    map_script_file_name(int32_t(h.story), int32_t(h.mission), name, sizeof name);
    map_script_set_name(name);
    // A script the hub would stop in for good holds the game as a damaged file does, named.
    dvd_request_file_until_read(kDvdCategoryWholeFile, name, map_get_script(), sizeof(MissionScript),
                                hub_script_loaded, nullptr, hub_script_bytes_get_through);
}

void window_reset(HubWindow& w, const int32_t* rect) {
    w.flags = 0;
    w.alpha = 0;
    std::memcpy(w.rect, rect, sizeof w.rect);
}

void window_open(HubWindow& w, uint32_t extra) {
    // Dropping a pending close lets a window reopen in mid-fade from the alpha it has. extra
    // carries further requests, such as keeping the settings.
    w.flags &= ~(kHubWindowClosing | kHubWindowOpening);
    w.flags |= kHubWindowShown | kHubWindowOpening | extra;
}

uint32_t owned_teams() {
    uint32_t owned = 0;
    for (int32_t team = 0; team < kTeams; ++team)
        if (marshal_is_owned(0, team)) owned |= 1u << team;
    return owned;
}

// Whether the mission allows no team the player owns, so that Diro Veza Du has none to
// offer; allowed gets the teams it allows.
bool no_owned_team_allowed(uint32_t* allowed) {
    *allowed = uint32_t(mission_get_allowed()) & ((1u << kTeams) - 1);
    // allowed is filled in before the test, so the caller has the mask on either result. With
    // teams 1 and 2 allowed (6) and teams 0 and 3 owned (9), 6 & 9 is 0 and the answer is true.
    return (*allowed & owned_teams()) == 0;
}

}  // namespace

uint32_t hub_start_block_teams() {
    // The map goes on from the command after the briefing's block end, where the script stands.
    ScriptCtx from = *map_get_script_ctx();
    // Only the copy moves on. The real context keeps its place until start_mission advances it by
    // the same one command.
    ++from.pc;
    return mission_start_player_teams(*map_get_script(), from);
}

// A marshal without monsters cannot go to the map (an empty slot does not block), and
// neither can an army of no unit, whose map would wait for ever with nothing of the
// player's on it, unless the mission's start block builds the player's unit itself.
bool hub_army_ready(HubWarning* why) {
    // why may be null, and it is written only when the answer is false.
    bool any_unit = false;
    for (int32_t slot = 0; slot < kPlayerSlots; ++slot) {
        const BattleUnit* u = unit_get(0, slot);
        if (u == nullptr) continue;
        // The team is the low four bits of side_team: 0x13 gives team 3. A slot with no unit, no
        // formation or a marshal above 56 is skipped and does not count as a unit.
        const Formation* f = formation_get(0, u->side_team & 0x0F);
        if (f == nullptr || f->marshal > kMarshalLast) continue;
        // One marshal with all three places empty refuses the whole army at once, whatever the
        // other slots hold, and so comes before the reasons below.
        if (f->monster[0] == kNoMonster && f->monster[1] == kNoMonster && f->monster[2] == kNoMonster) {
            if (why != nullptr) *why = HubWarning::marshal_without_monsters;
            return false;
        }
        any_unit = true;
    }
    // The script is walked only when no slot counted; a single team built by its start block is
    // then enough.
    if (any_unit || hub_start_block_teams() != 0) return true;
    uint32_t allowed = 0;
    if (why != nullptr) *why = no_owned_team_allowed(&allowed) ? HubWarning::no_team_allowed : HubWarning::no_unit;
    return false;
}

// False means that the reason has no sentence and out was not written. True means that out holds
// the text, cut to size if need be.
bool hub_warning_sentence(HubWarning reason, char* out, size_t size) {
    if (reason == HubWarning::map_without_unit) {
        std::snprintf(out, size, "The mission ended: no unit of yours stood on its map when its start was over.");
        return true;
    }
    if (reason == HubWarning::no_unit) {
        std::snprintf(out, size, "No unit is deployed: choose a team in Diro Veza Du before you set out.");
        return true;
    }
    if (reason != HubWarning::no_team_allowed) return false;
    // The mask is worked out afresh instead of being stored with the reason, so the sentence
    // follows the mission and the ownership of the moment.
    uint32_t teams = 0;
    no_owned_team_allowed(&teams);
    if (teams == 0) {
        std::snprintf(out, size, "This mission allows no team: no unit can set out.");
        return true;
    }
    // Three characters for each team cover a comma, a space and one digit, and the last one is the
    // end mark. Teams 0 and 2 give 0, 2 and the plural word.
    char list[kTeams * 3 + 1] = "";
    int32_t count = 0;
    size_t used = 0;
    for (int32_t team = 0; team < kTeams; ++team) {
        if (!(teams & (1u << team))) continue;
        used += size_t(std::snprintf(list + used, sizeof list - used, "%s%d", count++ ? ", " : "", team));
    }
    std::snprintf(out, size, "No team this mission allows is yours (%s %s): no unit can set out.",
                  count == 1 ? "team" : "teams", list);
    return true;
}

namespace {

void menu_input(HubState& h) {
    // One action is taken per call, tested in this order. While the warning shows, A only closes
    // it and Y and Z do nothing, but START checks the army again and can start the mission.
    const bool warning = (h.warning.flags & kHubWindowShown) != 0;
    if (pressed(kPadButtonA)) {
        if (warning) {
            snd_play(kSoundClose);
            h.warning.flags |= kHubWindowClosing;
        } else {
            snd_play(kSoundChoose);
            h.host.flags |= kHubWantsChallenge;
        }
    } else if (pressed(kPadButtonY) && !warning) {
        snd_play(kSoundChoose);
        h.host.state = kHubOptions;
        // The extra flag asks the next draw of the window to record the settings, which B needs to
        // bring them back.
        window_open(h.options, kHubWindowKeep);
        h.menu_rebuild = true;
    } else if (pressed(kPadTriggerZ) && !warning) {
        snd_play(kSoundChoose);
        h.host.state = kHubSaving;
        // The saving state starts no save by itself; this flag tells hub_save_step which one to
        // begin.
        h.host.flags |= kHubSaveBriefing;
        h.menu_rebuild = true;
    } else if (pressed(kPadButtonStart)) {
        HubWarning why = HubWarning::marshal_without_monsters;
        if (hub_army_ready(&why)) {
            snd_play(kSoundChoose);
            h.host.flags |= kHubStartMission;
        } else {
            // The window's text is chosen from this at each draw, so a second refusal for another
            // cause also changes a window that is already open.
            h.warning_reason = why;
            if (why == HubWarning::no_unit)
                std::fprintf(stderr, "[hub] START refused: no unit is deployed, and a map without one of the "
                                     "player's units can never end; choose a team in Diro Veza Du (A)\n");
            else if (char sentence[kHubWarningSentenceBytes];
                     why == HubWarning::no_team_allowed && hub_warning_sentence(why, sentence, sizeof sentence))
                std::fprintf(stderr, "[hub] START refused: the mission (%s): %s\n", map_script_name(), sentence);
            snd_play(kSoundRefused);
            window_open(h.warning, 0);
        }
    }
}

int32_t clamp_volume(int32_t v) { return v < 0 ? 0 : v > kHubVolumeMax ? kHubVolumeMax : v; }

void options_input(HubState& h) {
    HubOptions& o = h.options;
    if (repeated(kPadButtonUp | kPadStickUp)) {
        snd_play(kSoundCursor);
        // Adding the row count less one steps back without going below zero: with four rows, row 0
        // gives (0 + 4 - 1) % 4 = 3.
        o.row = uint8_t((o.row + kHubOptionRows - 1) % kHubOptionRows);
    } else if (repeated(kPadButtonDown | kPadStickDown)) {
        snd_play(kSoundCursor);
        o.row = uint8_t((o.row + 1) % kHubOptionRows);
    } else if (repeated(kPadButtonLeft | kPadButtonRight | kPadStickLeft | kPadStickRight)) {
        snd_play(kSoundCursor);
        // The direction matters to the two volume rows; the other two flip either way. If left and
        // right arrive together, left wins.
        const int32_t by = repeated(kPadButtonLeft | kPadStickLeft) ? -1 : 1;
        switch (o.row) {
            case kRowStereo: snd_set_stereo(snd_is_stereo() ? 0 : 1); break;
            case kRowMusic: snd_set_music_volume(clamp_volume(snd_get_music_volume() + by)); break;
            case kRowEffects: snd_set_se_volume(clamp_volume(snd_get_se_volume() + by)); break;
            default: save_set_option_b(save_get_option_b() != 0 ? 0 : 1); break;
        }
    } else if (pressed(kPadButtonA)) {
        snd_play(kSoundChoose);
        h.host.state = kHubMenu;
        o.flags |= kHubWindowClosing;
        h.menu_rebuild = true;
    } else if (pressed(kPadButtonB)) {
        snd_play(kSoundCancel);
        h.host.state = kHubMenu;
        // The rows change the live settings at once, so A only has to close the window while B
        // also asks for a restore. hub_options_keep_restore carries that out when the window is
        // next drawn.
        o.flags |= kHubWindowClosing | kHubWindowRestore;
        h.menu_rebuild = true;
    }
}

void start_mission(HubState& h) {
    snd_play(kSoundMissionStart);
    game_config_set(kConfigLocalMap, h.mission_stage);
    battle_build_player_units();
    save_build_enemy_army();
    if (trace_level(kTraceMap) >= 1)
        std::fprintf(stderr, "[hub] mission %u of story %u starts on stage %u\n", h.mission, h.story,
                     h.mission_stage);
    scene_push(kSceneMap, 0);
    h.host.flags &= ~kHubStartMission;
    // Past the briefing's block end: the map goes on with the next command.
    ++map_get_script_ctx()->pc;
}

constexpr int32_t kCardSaveBriefing = 3;
constexpr int32_t kCardSaveEnding = 4;

void hub_save_step(HubState& h) {
    // Each save flag is cleared as soon as its operation starts; left set, it would start the
    // operation again on the next update.
    if (h.host.flags & kHubSaveBriefing) {
        card_op_start(kCardSaveBriefing);
        h.host.flags &= ~kHubSaveBriefing;
    }
    if (h.host.flags & kHubSave) {
        card_op_start(kCardSaveEnding);
        h.host.flags &= ~kHubSave;
    }
    const int32_t status = card_op_step();
    if (status != kCardOpDone && status != kCardOpCancelled) return;
    // A cancelled save moves on just as a finished one does. What follows depends on kHubEnding
    // alone: the ending event or the menu.
    if (h.host.flags & kHubEnding) {
        h.host.state = kHubEndingEvent;
    } else {
        h.host.state = kHubMenu;
        h.menu_rebuild = true;
    }
}

void ending_step(HubState& h) {
    if (!h.ending_started) {
        h.ending_started = true;
        // Story 2 gives 80100000 + 2 * 10 = 80100020.
        const uint32_t id = kEndingEventBase + h.story * 10;
        // A disc without the story's ending (a test disc, a mod's story) says so: the
        // title follows at once.
        if (h.story < uint32_t(kEndingStories)) {
            if (evt_find_by_id(id) >= 0)
                evt_start_by_id(id);
            else
                std::fprintf(stderr, "[hub] the ending event %u of story %u is not on this disc: the title follows\n",
                             id, h.story);
        }
        // The waiting flag stays up from this call until a later one finds no event running. If no
        // event was started, the next update can already go on to the title.
        set_save_flag(kSaveWaiting, true);
        return;
    }
    if (evt_is_running()) return;
    h.host.flags |= kHubToTitle;
    set_save_flag(kSaveWaiting, false);
}

constexpr uint32_t kModIcons = ~((1u << kFirstModIcon) - 1);

// Here the hook only answers whether the mod places the icon. Its position and picture are dropped
// and asked for again when drawing. Without a hook the mask is 0.
uint32_t placed_icons(const HubState& h) {
    const PortServices& port = port_services();
    if (port.mission_new_icon == nullptr) return 0;
    uint32_t mask = 0;
    for (int32_t icon = kFirstModIcon; icon < kHubIconBits; ++icon) {
        int32_t x = 0, y = 0, picture = 0;
        if (port.mission_new_icon(int32_t(h.story), int32_t(h.mission), icon, &x, &y, &picture)) mask |= 1u << icon;
    }
    return mask;
}

// A new mission's icons that its mod places are on from its first visit, which the game's
// own flags tell (its story part has not begun): a script copied from the disc turns on only
// the disc's icons (0 to 19), and its commands 37 and 38 change them after that. A game begun
// here (a new one, or a save loaded at the title) keeps none of the mods' icons of the game
// played before it: a save keeps no icons, so its mission's are on as on a first visit.
void place_mod_icons(HubState& h, bool game_begins) {
    // Clearing has to come first, or it would wipe the icons that the next step adds. That step
    // only sets bits, so on a first visit icons already on stay on.
    if (game_begins) h.host.icon_mask &= ~kModIcons;
    if (game_begins || !save_flag(kSaveStoryMission)) h.host.icon_mask |= placed_icons(h);
}

}  // namespace

HubState& hub_get_state() { return g_hub; }

void hub_enter(int32_t) {
    HubState& h = g_hub;
    // The mission icons stay as the script left them, across visits to Diro Veza Du and the map.
    const uint32_t icons = h.host.icon_mask;
    // This also clears script_ready, the title timer and any pending request, so each entry waits
    // for its own script read.
    h = HubState{};
    h.host.icon_mask = icons;
    h.story = uint32_t(save_get_story());
    h.mission = uint32_t(save_get_mission());
    // The title opens the hub for a game it started or loaded.
    place_mod_icons(h, scene_get(-1) == kSceneTitle);
    h.mission_stage = uint16_t(mission_get_stage());
    h.host.story = int32_t(h.story);
    h.host.mission_is_ending = mission_at_ending(int32_t(h.story), int32_t(h.mission));
    // A mission at the ending goes straight to the menu state. Otherwise the title card comes
    // first, and draw_title moves on to the menu.
    h.host.state = h.host.mission_is_ending ? kHubMenu : kHubTitleCard;
    asset_release(kWorldMapKind, kWorldMapSub);
    asset_host_load(kWorldMapKind, kWorldMapSub, 0);
    if (trace_level(kTraceMap) >= 1)
        std::fprintf(stderr, "[hub] enter: story %u, mission %u, stage %u\n", h.story, h.mission, h.mission_stage);
    request_files(h);
    h.menu_front = 0;
    // Both lists share one place and differ in alpha, the front at 128 and the back at 0, which is
    // where draw_menu's cross-fade starts from.
    hud_notice_list_init(&h.menus[0], kMenuX, kMenuY, kMenuShown);
    hud_notice_list_init(&h.menus[1], kMenuX, kMenuY, 0);
    if (save_flag(kSaveStoryMission)) {
        snd_play(kSoundReturn);
        h.host.overlay.color[3] = 0;
    } else {
        h.host.overlay.flags = kHubWindowShown;
        h.host.overlay.color[3] = kOverlayFull;
        h.host.overlay.step = kOverlayStep;
    }
    palettes_reset();
    window_reset(h.warning, kWarningRect);
    h.warning_reason = HubWarning::marshal_without_monsters;
    // Has to follow window_reset, which would clear the flags that window_open sets. This reason
    // has a sentence in every case, so the result of hub_warning_sentence needs no test.
    if (mission_start_take_no_unit()) {
        h.warning_reason = HubWarning::map_without_unit;
        window_open(h.warning, 0);
        char sentence[kHubWarningSentenceBytes];
        hub_warning_sentence(h.warning_reason, sentence, sizeof sentence);
        std::fprintf(stderr, "[hub] the warning shows: %s\n", sentence);
    }
    window_reset(h.options, kOptionsRect);
}

void hub_script_loaded(DvdRequest* request, int32_t ok) {
    if (!ok) {
        load_done(request, ok);
        return;
    }
    // The script is started before it is marked ready, because hub_update runs it once the flag is
    // up. A failed read returns above and leaves the menu state holding.
    hub_script_start();
    g_hub.script_ready = true;
    if (save_flag(kSaveStoryMission)) g_hub.menu_rebuild = true;
    if (trace_level(kTraceMap) >= 1)
        std::fprintf(stderr, "[hub] \"%s\": loaded; the script runs from command %d\n", request->path,
                     map_get_script_ctx()->pc);
}

void hub_update() {
    HubState& h = g_hub;
    // Requests come before the state's step and the chain serves one per update, so a scene change
    // never shares an update with a step. The title wins over the others. Each flag is cleared
    // when served, and one still set waits for a later update.
    if (h.host.flags & kHubToTitle) {
        if (trace_level(kTraceMap) >= 1) std::fprintf(stderr, "[hub] back to the title\n");
        game_config_set(kConfigTitle, 1);
        scene_replace(kSceneTitle, 0);
        h.host.flags &= ~kHubToTitle;
    } else if (h.host.flags & kHubWantsChallenge) {
        if (trace_level(kTraceMap) >= 1) std::fprintf(stderr, "[hub] to Diro Veza Du\n");
        game_config_set(kConfigTeam, 0);
        scene_push(kSceneTeam, 0);
        h.host.flags &= ~kHubWantsChallenge;
    } else if (h.host.flags & kHubStartMission) {
        start_mission(h);
    } else {
        switch (h.host.state) {
            case kHubSaving: hub_save_step(h); break;
            // Not even the script runs under the title card; draw_title counts the card out and
            // sets the next state.
            case kHubTitleCard: break;
            case kHubEndingEvent: ending_step(h); break;
            case kHubOptions: hub_menu_update(); break;
            default:
                // Until the script is read (or when its read failed) the hub holds.
                if (!h.script_ready) break;
                // The script goes first, so hub_menu_update judges the input by the state and the
                // save flags as the script left them.
                hub_script_run_frame(h.host);
                hub_menu_update();
                break;
        }
    }
}

void hub_menu_update() {
    HubState& h = g_hub;
    if (h.host.state == kHubOptions) options_input(h);
    else if (h.host.state == kHubMenu && save_flag(kSaveStoryMission) && !save_flag(kSaveWaiting)) menu_input(h);
}

// Each request is served once and its flag cleared. The settings are kept at the first draw after
// the window opens, so a draw has to come before the player's first change, or the changed values
// would be the ones kept.
void hub_options_keep_restore(HubOptions& o) {
    if (o.flags & kHubWindowKeep) {
        o.kept_se = snd_get_se_volume();
        o.kept_music = snd_get_music_volume();
        o.kept_stereo = snd_is_stereo();
        o.kept_option = save_get_option_b();
        o.flags &= ~kHubWindowKeep;
    }
    if (o.flags & kHubWindowRestore) {
        snd_set_se_volume(o.kept_se);
        snd_set_music_volume(o.kept_music);
        snd_set_stereo(o.kept_stereo);
        save_set_option_b(o.kept_option);
        o.flags &= ~kHubWindowRestore;
    }
}

void hub_draw_3d() {}

// Pairs with the load in hub_enter. g_hub is left as it is, which is how the icon mask reaches the
// next visit.
void hub_leave() { asset_release(kWorldMapKind, kWorldMapSub); }
