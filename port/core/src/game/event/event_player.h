#pragma once
// The event-script player: cut-scenes, story dialogues and the message windows of
// the map and the hub are byte-coded scripts that it steps once per game frame.
// A script loads models, pictures and effects, animates models, fills sixteen
// message windows, fades ten pictures and two curtains, plays sounds and waits;
// the event scene (event_scene.h) draws and animates what the commands set.
// Scripts are read in place from the installed block (their positions are 16-bit
// offsets into its command area); the player keeps every position inside that
// area and stops a script that would leave it. Main thread only.
#include <cstdint>

inline constexpr int32_t kEvtWindows = 16;
inline constexpr int32_t kEvtPictures = 10;
inline constexpr int32_t kEvtEffects = 10;
inline constexpr int32_t kEvtModelRows = 10;
inline constexpr int32_t kEvtCurtains = 2;
inline constexpr int32_t kEvtCallDepth = 4;
inline constexpr int32_t kEvtOpcodes = 21;
inline constexpr int32_t kEvtNoPc = -1;
inline constexpr int16_t kEvtNoText = -1;
inline constexpr uint8_t kEvtNone = 255;
inline constexpr uint8_t kEvtEffectEmpty = 3;
inline constexpr uint8_t kEvtOpaque = 128;

// Window flags: bit 0 wide frame, bit 1 scrolling, bit 2 wrapped text, bits 3-7
// the asset kind of the portraits.
inline constexpr uint8_t kEvtWindowWide = 1u << 0;
inline constexpr uint8_t kEvtWindowScrolling = 1u << 1;
inline constexpr uint8_t kEvtWindowWrapped = 1u << 2;
inline constexpr int32_t kEvtWindowKindShift = 3;
inline constexpr uint8_t kEvtWindowDefaultFlags = 0x2C;  // portrait kind 5, wrapped text

struct EventWindow {
    int16_t x, y;
    int16_t text, text_prev;  // message ids, -1 none
    uint8_t face, face_prev;  // portrait indices, 255 none
    uint8_t alpha, alpha_target;
    uint8_t face_fade;
    uint8_t text_alpha, text_alpha_target;
    uint8_t text_fade;
    uint8_t color[3];
    uint8_t flags;
};
static_assert(sizeof(EventWindow) == 20);

struct EventPicture {
    uint8_t kind;  // asset kind 0..8; above: empty
    uint8_t sub;   // 255 empty
    uint8_t index;
    uint8_t alpha, alpha_target;
};
static_assert(sizeof(EventPicture) == 5);

struct EventEffect {
    uint8_t kind;  // 0 basic, 1 special, 3 empty
    uint8_t number;
    uint8_t arg;   // arg + 1 is the sound group slot of a basic effect's cues
    uint8_t slot;  // the runner's slot, 255 none
};
static_assert(sizeof(EventEffect) == 4);

struct EventCurtain {
    uint8_t alpha, alpha_target;
};

struct EventPlayer {
    uint16_t call_stack[kEvtCallDepth];  // return positions
    EventWindow windows[kEvtWindows];
    EventPicture pictures[kEvtPictures];
    EventEffect effects[kEvtEffects];
    uint8_t model_rows[kEvtModelRows];  // rows the event scene animates and draws; 255 empty
    EventCurtain curtains[kEvtCurtains];
    uint32_t curtain_colors[kEvtCurtains];  // red in bits 24-31 .. blue in 8-15
    uint8_t talk_window;  // the window waiting for the button, 255 none
    uint8_t timer;
    uint8_t call_depth;
    uint8_t script;
    uint32_t shadow;
    int32_t pc;         // the current command's offset, kEvtNoPc when none runs
    uint8_t* load_top;  // the event load area is used from here downwards
};

EventPlayer& evt_player();

// Starts script n (negative: the block's entry 0); 1 while it waits, 0 when it
// ended at once or n is no script (nothing changes then).
int evt_start(int32_t n);
// The installed script of an event id, -1 when the disc has none.
int32_t evt_find_by_id(uint32_t id);
int evt_start_by_id(uint32_t id);
// Runs commands until one waits (1) or the script ends (0).
int evt_run();
int evt_stop();
int evt_is_running();
int evt_shadow_on();
int evt_talk_pending();
int evt_windows_busy(int32_t n);
// The message service of the mission scripts.
int evt_talk(uint32_t window, int16_t text, int32_t kind, uint32_t face, int32_t wide);

// The map's scenery for the "model" command's type 9: installed by the game's
// flow, which owns the stage placement.
using EvtSceneryPlacer = void (*)(int32_t stage);
void evt_set_scenery_placer(EvtSceneryPlacer placer);

// For the command handlers: the command area and the player's diagnostics, one
// "[evt]" line each on the event trace channel.
const uint8_t* evt_commands();
[[gnu::format(printf, 1, 2)]] void evt_trace(const char* format, ...);
