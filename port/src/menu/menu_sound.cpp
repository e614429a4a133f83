/*
 * Plays the menu's sounds without letting them pile up. A request only fills the single waiting
 * slot of MenuSoundRules; menu_sound_tick empties it, checks age, settings, volume and pace, and
 * starts the sound through the player. menu_sound_play_now goes straight to the player and checks
 * only the volume. Rules, counters and recent handles live in `g_sound`, where a test session can
 * swap the clock and the player.
 */
#include "port/src/menu/menu_sound.h"

#include <SDL3/SDL_timer.h>

#include <cstdio>
#include <cstdlib>

#include "platform/base/env_switches.h"
#include "port/core/src/game/state/sound_if.h"
#include "port/core/src/sound/snd_driver.h"
#include "port/src/audio/audio_output.h"
#include "port/src/menu/menu_frame.h"
#include "port/src/settings/settings.h"

namespace {

constexpr int32_t kKindMove = 0;
constexpr int32_t kKindChange = 1;
constexpr int32_t kCommonGroup = 0;
constexpr int32_t kHandleRing = 8;

// Indexed by kind, and the order is also the rank: a fresh waiting request gives way only to an
// equal or later kind. Moving a row changes both.
const struct {
    const char* name;
    uint16_t id;
} kKinds[kMenuSoundKinds] = {
    {"move", 0x9006},   {"change", 0x9006}, {"page", 0x9004}, {"toggle", 0x9003}, {"decide", 0x9002},
    {"error", 0x900A},  {"back", 0x9001},   {"open", 0x9000}, {"close", 0x9001},
};

struct Player {
    MenuSoundRules rules;
    uint32_t handles[kHandleRing] = {};
    int32_t next = 0;
    MenuSoundCounters counters{};
    // -1 until trace_level has read the switch, which is then cached.
    int32_t trace = -1;
    // Null means the real clock, and a null player means start().
    MenuSoundClock clock = nullptr;
    MenuSoundPlayer player = nullptr;
    // What a test session set aside.
    MenuSoundRules saved_rules;
    MenuSoundCounters saved_counters{};
};

Player g_sound;

int32_t trace_level() {
    if (g_sound.trace < 0) {
        uint64_t v = 0;
        const bool set = platform::env_switch_whole(platform::EnvSwitch::TraceMenuSound, v);
        g_sound.trace = set ? static_cast<int32_t>(v) : 0;
    }
    return g_sound.trace;
}

// The real player: starts the sound on a voice the game's own sounds do not need.
const char* start(uint16_t id, uint32_t* handle) {
    if (!snd_group_ready(kCommonGroup)) return "the common bank is not loaded";
    // Forgets the handles of finished sounds first, so the check below sees only those still
    // active.
    for (uint32_t& h : g_sound.handles)
        if (h && !snd_handle_active(h)) h = 0;
    // The low byte is the index within the group: 0x900A gives 10.
    int32_t index = id & 0xFF;
    switch (snd_check_start(kCommonGroup, index, g_sound.handles, kHandleRing)) {
        case 0: break;
        case 1: return "no such sound";
        case 2: return "a sound of the game of the same class plays";
        case 3: return "the voices are all in use";
        default: return "it would take the voice of a sound of the game";
    }
    snd_play(id);
    *handle = snd_find_new_voice(kCommonGroup, index);
    // Keeps the last eight handles; after slot 7 the next one overwrites slot 0.
    g_sound.handles[g_sound.next] = *handle;
    g_sound.next = (g_sound.next + 1) % kHandleRing;
    return nullptr;
}

uint64_t now_ns() { return g_sound.clock ? g_sound.clock() : SDL_GetTicksNS(); }

bool volume_off() { return audio_master_gain() <= 0 || audio_sfx_gain() <= 0; }

// `dropped` counts sounds held back before the player is asked, `not_played` those the player
// refused.
void drop(int32_t kind, const char* why) {
    ++g_sound.counters.dropped;
    if (trace_level() >= 1)
        std::printf("[menu] sound 0x%04X (%s) dropped: %s\n", menu_sound_id(kind), menu_sound_name(kind), why);
}

constexpr const char* kOff = "the menu sounds or the volume are off";

// Starts kind's sound and counts the outcome; the handle, 0 when it did not play.
uint32_t play(int32_t kind, uint64_t now) {
    const uint16_t id = menu_sound_id(kind);
    const char* name = menu_sound_name(kind);
    const bool trace = trace_level() >= 1;
    uint32_t handle = 0;
    if (const char* why = (g_sound.player ? g_sound.player : start)(id, &handle)) {
        ++g_sound.counters.not_played;
        if (trace) std::printf("[menu] sound 0x%04X (%s) not played: %s\n", id, name, why);
        return 0;
    }
    ++g_sound.counters.played;
    // Only a sound that started counts for the pace, so a refused one does not delay the next.
    g_sound.rules.played(kind, now);
    if (trace) std::printf("[menu] sound 0x%04X (%s)\n", id, name);
    return handle;
}

}  // namespace

uint16_t menu_sound_id(int32_t kind) { return kind >= 0 && kind < kMenuSoundKinds ? kKinds[kind].id : 0; }
const char* menu_sound_name(int32_t kind) { return kind >= 0 && kind < kMenuSoundKinds ? kKinds[kind].name : "?"; }

void MenuSoundRules::request(int32_t kind, uint64_t now_ns) {
    if (kind < 0 || kind >= kMenuSoundKinds) return;
    // While "page" (2) waits, "move" (0) is ignored and "decide" (4) replaces it. An equal kind
    // renews the time, and a request that has waited too long yields to any kind.
    if (pending_ && now_ns - pending_ns_ <= kMenuSoundMaxWaitNs && kind < pending_kind_) return;
    pending_ = true;
    pending_kind_ = kind;
    pending_ns_ = now_ns;
}

MenuSoundRules::Outcome MenuSoundRules::take(uint64_t now_ns, int32_t* kind) {
    if (!pending_) return Outcome::None;
    // The slot is emptied whatever the outcome, so a stale or paced request is not tried again.
    pending_ = false;
    *kind = pending_kind_;
    if (now_ns - pending_ns_ > kMenuSoundMaxWaitNs) return Outcome::Stale;
    bool move = *kind == kKindMove || *kind == kKindChange;
    // Both kinds share one pace, so alternating between them is held back too.
    if (move && move_played_ && now_ns - move_last_ns_ < kMenuSoundMovePaceNs) return Outcome::Paced;
    if (kind_played_[*kind] && now_ns - kind_last_ns_[*kind] < kMenuSoundKindPaceNs) return Outcome::Paced;
    return Outcome::Play;
}

// The kind is not checked here; it indexes the arrays, so callers must pass a valid one.
void MenuSoundRules::played(int32_t kind, uint64_t now_ns) {
    kind_played_[kind] = true;
    kind_last_ns_[kind] = now_ns;
    if (kind == kKindMove || kind == kKindChange) {
        move_played_ = true;
        move_last_ns_ = now_ns;
    }
}

void menu_sound_request(int32_t kind) {
    if (kind < 0 || kind >= kMenuSoundKinds) return;
    if (trace_level() >= 2) std::printf("[menu] sound asked: %s\n", menu_sound_name(kind));
    g_sound.rules.request(kind, now_ns());
}

MenuSoundCounters menu_sound_counters() { return g_sound.counters; }

// Starts at most one sound per call. The request is taken before the settings are read, so one
// made while the sounds are off does not play later.
void menu_sound_tick() {
    uint64_t now = now_ns();
    int32_t kind = 0;
    MenuSoundRules::Outcome outcome = g_sound.rules.take(now, &kind);
    if (outcome == MenuSoundRules::Outcome::None) return;
    if (outcome == MenuSoundRules::Outcome::Stale) return drop(kind, "it waited too long");
    if (settings_get_int("audio.menu_sounds") == 0 || volume_off()) return drop(kind, kOff);
    if (outcome == MenuSoundRules::Outcome::Paced) return drop(kind, "paced");
    play(kind, now);
}

// Ignores the pace and the menu_sounds setting, but a sound that starts still delays later
// requests through the rules. Returns 0 when nothing played.
uint32_t menu_sound_play_now(int32_t kind) {
    if (kind < 0 || kind >= kMenuSoundKinds) return 0;
    if (volume_off()) {
        drop(kind, kOff);
        return 0;
    }
    return play(kind, now_ns());
}

// There is one saved copy, so sessions must not nest: a second begin would overwrite the live
// state set aside by the first.
void menu_sound_begin_test(MenuSoundClock clock, MenuSoundPlayer player) {
    g_sound.saved_rules = g_sound.rules;
    g_sound.saved_counters = g_sound.counters;
    g_sound.rules = MenuSoundRules{};
    g_sound.counters = {};
    g_sound.clock = clock;
    g_sound.player = player;
}

// Needs a begin before it, as it puts back whatever was saved last.
void menu_sound_end_test() {
    g_sound.rules = g_sound.saved_rules;
    g_sound.counters = g_sound.saved_counters;
    g_sound.clock = nullptr;
    g_sound.player = nullptr;
}
