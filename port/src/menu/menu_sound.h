#pragma once
// The menu's interface sounds: menu code asks for a kind; once per game tick the
// most important request since the last tick plays, paced so that a held cursor
// does not machine-gun, and never on a voice the game's own sounds need.
// Main thread only.
#include <cstdint>

inline constexpr int32_t kMenuSoundKinds = 9;
inline constexpr uint64_t kMenuSoundMaxWaitNs = 150'000'000;
inline constexpr uint64_t kMenuSoundMovePaceNs = 80'000'000;
inline constexpr uint64_t kMenuSoundKindPaceNs = 60'000'000;

uint16_t menu_sound_id(int32_t kind);
const char* menu_sound_name(int32_t kind);

// The request and pacing rules, apart from the clock and the player.
class MenuSoundRules {
public:
    void request(int32_t kind, uint64_t now_ns);
    enum class Outcome { None, Stale, Paced, Play };
    // Takes the pending request at now_ns; kind receives it.
    Outcome take(uint64_t now_ns, int32_t* kind);
    // A sound of kind started at now_ns.
    void played(int32_t kind, uint64_t now_ns);

private:
    bool pending_ = false;
    int32_t pending_kind_ = 0;
    uint64_t pending_ns_ = 0;
    bool kind_played_[kMenuSoundKinds] = {};
    uint64_t kind_last_ns_[kMenuSoundKinds] = {};
    bool move_played_ = false;
    uint64_t move_last_ns_ = 0;
};

void menu_sound_request(int32_t kind);
struct MenuSoundCounters {
    uint64_t played, not_played, dropped;
};
MenuSoundCounters menu_sound_counters();

// Plays a kind at once, past the pending request and the pacing, as if
// audio.menu_sounds were on (the volume still counts): the handle of the voice it
// started, 0 when it did not play.
uint32_t menu_sound_play_now(int32_t kind);

// Test seams. The player starts sound id: null with handle set to its voice, else
// why not. A test session replaces the clock and the player and starts the requests,
// the pacing and the counters fresh; its end puts the real ones and the state back.
using MenuSoundClock = uint64_t (*)();
using MenuSoundPlayer = const char* (*)(uint16_t id, uint32_t* handle);
void menu_sound_begin_test(MenuSoundClock clock, MenuSoundPlayer player);
void menu_sound_end_test();
