#pragma once
// Starting in, opening and leaving the game's own debug menu (scene -1), and the
// settings menu's console cheats that replace the current scene. Scenes change
// only through the game's scene requests, or for the cheats by writing the same
// fields they write. Main thread only.
#include <cstddef>
#include <cstdint>

#include "port/core/src/game/flow/scene.h"

enum DebugMenuRequest : int32_t {
    kDebugMenuNone = 0,
    kDebugMenuOpen = 1,          // on top of the current scene
    kDebugMenuLeave = 2,
    kDebugMenuReplaceByMenu = 3,  // console cheat
    kDebugMenuReplaceByTitle = 4, // console cheat
};

constexpr uint32_t kDebugBootPatchAddress = 0x8008F6FC;
constexpr int32_t kDebugMenuMaxOpenDepth = 7;

void debug_menu_register_settings();
// The game's start-up calls this in place of its first scene_change.
void debug_menu_first_scene(int32_t scene, int32_t depth_change);
// Once per tick in the scene update group: carries out a pending request, or
// leaves the menu when START was pressed on pad 0.
void debug_menu_frame(int32_t n);
void debug_menu_request(int32_t code);
int32_t debug_menu_pending_request();

// The scene stored at the current stack depth.
int32_t debug_menu_top_scene();
int debug_menu_can_open();
int debug_menu_in_menu_idle();
// 1 when the scene change was started, 0 when refused.
int debug_menu_force_scene(int32_t target);

// Whether the opened disc's main.dol loads -1 as the first scene ("li r3, -1").
int dol_has_debug_boot_patch();
int dol_image_has_debug_boot_patch(const uint8_t* image, size_t size);
