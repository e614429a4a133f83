#pragma once
// The game check in the menu: the view of a comparison of two games' manifests,
// the Developer tab's test page with a simulated other player, and the menu
// script's item that picks the simulated change. Main thread only.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "port/src/lockstep/game_check.h"
#include "port/src/mods/manifest.h"

// True when Back was pressed. other may be null (only the differences are shown).
// other_name is the name the differences hold for the other player, drawn as names are.
bool menu_gamecheck_view(const GameManifest* mine, const GameManifest* other, const GameCheckResult& result,
                         std::string_view other_name = {});
void menu_gamecheck_test_page();
// Gives back the test page's simulated player and its comparison; the page makes
// them again on its next frame.
void menu_gamecheck_test_page_reset();
// The test page as at the start: no check asked for, the first simulated player.
void menu_gamecheck_test_page_forget();
// Picks the simulated change (0..10) and starts a build of this game's manifest.
void menu_gamecheck_select(int32_t variant);
const char* menu_gamecheck_variant_name(int32_t variant);
// Applies the simulated change of a variant to a copy of this game's manifest.
void menu_gamecheck_simulate(int32_t variant, GameManifest* manifest);
// The menu script's vscheck=N: 0, or -1 with the sentence in error.
int menu_script_vscheck(const char* text, int run, char* error, size_t size);
