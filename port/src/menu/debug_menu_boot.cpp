/*
 * Chooses the scene the game starts in and moves between the debug menu and the other scenes.
 * Other code leaves one request in a shared slot, and the per-tick function carries it out once
 * the game is idle, drops it when waiting would not help, or keeps it for the next tick. Opening
 * and leaving go through the game's scene stack; the console cheats write the scene fields
 * directly and start a fade. With no request pending, START on pad 0 leaves the menu.
 */
#include "port/src/menu/debug_menu_boot.h"

#include <cstdio>
#include <cstring>

#include "platform/dvd/dvd_main_dol.h"
#include "port/core/src/gamedata/dol_image.h"
#include "port/core/src/game/flow/game_core.h"
#include "port/core/src/game/event/event_player.h"
#include "port/src/menu/menu_frame.h"
#include "port/src/settings/settings.h"
#include "port/src/versus/versus_driver.h"

namespace {

// Marked as needing a restart because the value is read in debug_menu_first_scene, when the
// start-up scene is chosen.
const SettingDesc kDebugMenuBootSetting = {
    .key = "dev.debug_menu_boot", .type = SettingType::Bool, .section = "Developer",
    .label = "Start in the original debug menu",
    .help = "The game starts in its developer debug menu (scene -1) instead of the title, like the developer "
            "build. --debug-menu, PORT_DEBUG_MENU=1.",
    .restart = 1};

// li r3, -1
constexpr uint8_t kLoadMinusOne[4] = {0x38, 0x60, 0xFF, 0xFF};
// The record a 60-frame fade-out starts with: 0x3C000001FF000000, little-endian.
constexpr uint8_t kFadeOutStart[8] = {0x00, 0x00, 0x00, 0xFF, 0x01, 0x00, 0x00, 0x3C};
// This bit lies inside kFadeStateBits, so clearing those bits also ends the idle state, and
// debug_menu_force_scene refuses until the layer is idle again.
constexpr uint8_t kFadeIdle = 1u << 0;
constexpr uint8_t kFadeStateBits = 0x07;

// Holds one request: a newer one replaces one that is still waiting.
int32_t g_request = kDebugMenuNone;

// The stack stores scenes as unsigned bytes, so "none" has its own byte value, which becomes -1
// here to compare with game_current_scene.
int32_t scene_of_byte(uint8_t byte) { return byte == kSceneNone ? -1 : byte; }

// The scene shown must also be the one stored at the stack's depth; a difference means a change is
// still under way, and a push or pop now would mix with it.
bool idle() {
    const GameState& game = game_state();
    const int32_t current = game_current_scene();
    return game.change_phase == 0 && current >= -1 &&
           current == debug_menu_top_scene() && !fade_busy(1) && card_op_get() == 0 && !game_is_paused() &&
           !game_screen_capture_requested() && !evt_is_running();
}

// With a depth of 2 the log names scene_stack[1] as the scene returned to. At depth 0 there is
// nothing below to pop, so the title replaces the menu. Callers check debug_menu_in_menu_idle
// first.
void leave(int32_t n) {
    const GameState& game = game_state();
    const int32_t current = game_current_scene();
    if (game.scene_depth > 0) {
        std::printf("[port] debug menu: frame %d, leaving scene %d (pop to %d)\n", n, current,
                    scene_of_byte(game.scene_stack[game.scene_depth - 1]));
        scene_pop();
    } else {
        std::printf("[port] debug menu: frame %d, leaving scene %d for the title (bottom of the stack)\n", n,
                    current);
        scene_replace(kSceneTitle, 0);
    }
}

// Why the menu cannot open over the scene shown, where waiting would not help
// (null: it can, once the game is idle). Read only between scene changes.
const char* open_refusal() {
    const GameState& game = game_state();
    const int32_t current = game_current_scene();
    // During a scene change the answer is null, so the request waits and is judged again when the
    // change is over.
    if (game.change_phase != 0 || current != debug_menu_top_scene()) return nullptr;
    if (current == kSceneBattle)
        return "a battle is running, and it would start again from the debug values when you came back";
    // The same limit as in debug_menu_can_open: depth 6 may still open the menu, depth 7 may not.
    if (game.scene_depth >= kDebugMenuMaxOpenDepth) return "the game's scene stack has no room for it";
    return nullptr;
}

}  // namespace

void debug_menu_register_settings() { settings_register(&kDebugMenuBootSetting); }

int dol_image_has_debug_boot_patch(const uint8_t* image, size_t size) {
    if (image == nullptr || size == 0) return 0;
    // An address that yields no pointer counts as "not patched".
    const uint8_t* at = dol_address_to_pointer(image, size, kDebugBootPatchAddress, sizeof kLoadMinusOne);
    return at != nullptr && std::memcmp(at, kLoadMinusOne, sizeof kLoadMinusOne) == 0 ? 1 : 0;
}

int dol_has_debug_boot_patch() {
    size_t size = 0;
    const uint8_t* image = platform_dvd_main_dol(&size);
    return dol_image_has_debug_boot_patch(image, size);
}

void debug_menu_first_scene(int32_t scene, int32_t depth_change) {
    // Only a plain start in the title is redirected; any other scene or depth change passes
    // through untouched. The order of the tests decides which reason is logged when several apply,
    // and the last one, which reads the disc's program, runs only if the others fail.
    if (depth_change == 0 && scene == kSceneTitle) {
        const char* line = nullptr;
        if (versus_queued())
            line = "[port] versus: starting in scene -1, the rounds are pushed from there";
        else if (missionsel_battle_pending())
            line = "[port] --start-battle: starting in scene -1, the battle is pushed from there";
        else if (settings_get_int("dev.debug_menu_boot") != 0)
            line = "[port] debug menu: starting in scene -1 instead of the title (dev.debug_menu_boot)";
        else if (dol_has_debug_boot_patch())
            line = "[port] debug menu: the disc's main.dol has the debug-menu boot patch (li r3, -1 at 0x8008F6FC): "
                   "starting in scene -1";
        if (line != nullptr) {
            std::printf("%s\n", line);
            scene = kSceneDebugMenu;
        }
    }
    scene_change(scene, depth_change);
}

void debug_menu_request(int32_t code) { g_request = code; }

int32_t debug_menu_pending_request() { return g_request; }

// A depth beyond the stack gives -1, the same answer as an empty entry, so the array is not read
// out of range.
int32_t debug_menu_top_scene() {
    const GameState& game = game_state();
    if (game.scene_depth >= kSceneStackEntries) return -1;
    return scene_of_byte(game.scene_stack[game.scene_depth]);
}

// Scenes -1 and 0 are left out because debug_menu_in_menu_idle counts both as being in the menu
// already.
int debug_menu_can_open() {
    const int32_t current = game_current_scene();
    return idle() && current > 0 && current != kSceneBattle && game_state().scene_depth < kDebugMenuMaxOpenDepth;
}

int debug_menu_in_menu_idle() {
    const int32_t current = game_current_scene();
    return idle() && (current == -1 || current == 0);
}

int debug_menu_force_scene(int32_t target) {
    GameState& game = game_state();
    if (target == kSceneDebugMenu && (game.scene_cur == kSceneChangePending || game.scene_cur == kSceneNone)) return 0;
    if (target == kSceneTitle && game.scene_cur != 0 && game.scene_cur != kSceneNone) return 0;
    FadeLayer& fade = game_fade_layer(0);
    // A fade still running on layer 0 refuses the change before anything is written.
    if ((fade.flags & kFadeIdle) == 0) return 0;
    std::memcpy(&fade, kFadeOutStart, sizeof kFadeOutStart);
    fade.flags = static_cast<uint8_t>(fade.flags & ~kFadeStateBits);
    game.scene_cur = kSceneChangePending;
    // The field is a byte, so scene -1 is stored as 255. The scene stack and its depth are left as
    // they are.
    game.scene_next = static_cast<uint8_t>(target);
    game.scene_step = 0;
    return 1;
}

void debug_menu_frame(int32_t n) {
    switch (g_request) {
        case kDebugMenuReplaceByMenu:
        case kDebugMenuReplaceByTitle: {
            const int32_t old_scene = game_current_scene();
            const int32_t target = g_request == kDebugMenuReplaceByMenu ? kSceneDebugMenu : kSceneTitle;
            // A refused change keeps the request, which is tried again on the next tick.
            if (debug_menu_force_scene(target)) {
                std::printf("[port] debug menu: frame %d, console cheat: scene %d replaced by %d (depth %d)\n", n,
                            old_scene, target, game_state().scene_depth);
                g_request = kDebugMenuNone;
            }
            break;
        }
        case kDebugMenuOpen:
            if (debug_menu_can_open()) {
                std::printf("[port] debug menu: frame %d, opening on top of scene %d (depth %d)\n", n,
                            game_current_scene(), game_state().scene_depth);
                scene_push(kSceneDebugMenu, 0);
                g_request = kDebugMenuNone;
            } else if (game_current_scene() == kSceneDebugMenu) {
                // The menu is already showing, so the request is dropped.
                g_request = kDebugMenuNone;
            } else if (const char* why = open_refusal()) {
                std::printf("[port] debug menu: frame %d, not opened over scene %d: %s\n", n, game_current_scene(),
                            why);
                g_request = kDebugMenuNone;
            }
            break;
        case kDebugMenuLeave:
            if (debug_menu_in_menu_idle()) {
                leave(n);
                g_request = kDebugMenuNone;
            } else if (idle()) {
                // The game is idle but not in the menu, so there is nothing to leave. When it is
                // not idle, the request waits.
                g_request = kDebugMenuNone;
            }
            break;
        default:
            // START is looked at only when no request is pending.
            if (debug_menu_in_menu_idle() && pad_button(0, kPadKindPressed, kPadButtonStart)) leave(n);
            break;
    }
}
