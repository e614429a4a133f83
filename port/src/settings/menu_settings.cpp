/*
 * Describes the settings of the in-game menu, card jumps, menu sounds and mouse as constant
 * tables, and hands them to the settings registry. The registry keeps a pointer to each entry, so
 * the tables are static data. The register functions may run after the settings file was read: a
 * line for a key not yet known is held back and applied when that key registers. Environment
 * variables reach only keys registered by the time they are applied. Order of registration also
 * decides the order of headings and keys in the saved file.
 */
#include "port/src/settings/menu_settings.h"

#include "port/src/settings/settings.h"

namespace {

const SettingDesc kCardJumpsSetting = {
    .key = "input.card_jumps", .type = SettingType::Bool, .section = "Controls", .label = "Card menu jumps",
    .int_default = 1,
    .help = "the monster grid of Diro Veza Du and the challenge: Page Up / Page Down a screen, Home / End the first "
            "and last entry, typing a number goes to it (in the active sort), Z with the main stick pages ten times "
            "as far (up, down) or goes to the first or last entry (left, right)"};

// The key also gives the environment variable: upper case, with "_" for each dot.
// PORT_AUDIO_MENU_SOUNDS=off therefore silences the menu for one run, and the value to be saved
// stays as it was.
const SettingDesc kMenuSoundsSetting = {
    .key = "audio.menu_sounds", .type = SettingType::Bool, .section = "Audio", .label = "Menu sounds",
    .int_default = 1,
    .help = "the settings menu plays the game's own interface sounds (cursor, confirm, back) when it is used"};

// The null ends the list: the registry counts choices by walking to it. The file holds the name,
// while code reading the setting as an int gets the position (show 0, auto 1, hide 2), so a new
// mode belongs at the end.
const char* const kCursorModes[] = {"show", "auto", "hide", nullptr};
// The mouse button defaults below are positions in this list: 1 is a, 2 is b, 3 is x, 4 is y and 8
// is start. Inserting or reordering names would silently move those defaults, and would also
// change what a number written in the file selects, since "4" is accepted there as well as "y".
const char* const kPadButtons[] = {"none", "a", "b", "x", "y", "z", "l", "r", "start", nullptr};

// Keys are what the settings file is matched by. Renaming one leaves the user's old line
// unclaimed: it is still written back, but no longer has an effect, and the new key starts from
// its default. Float values are pulled into their range: a mouse.zoom_step of 200 becomes 120 and
// one of 5 becomes 10, while one that is not finite becomes the default, 40. Each help text is
// saved as a single "#" line, so it must not contain a line break.
const SettingDesc kMouseSettings[] = {
    {.key = "mouse.enabled", .type = SettingType::Bool, .section = "Mouse",
     .label = "Use the mouse in the game (experimental)",
     .help = "EXPERIMENTAL, off by default (docs/mouse.md). The mouse places the map cursor, selects menu items under "
             "the pointer, clicks press pad buttons and the wheel zooms the map. Not every screen follows the mouse "
             "yet. --mouse or PORT_MOUSE=1 turns it on for a run, --no-mouse or PORT_MOUSE=0 off"},
    {.key = "mouse.cursor", .type = SettingType::Choice, .section = "Mouse", .label = "System pointer",
     .choices = kCursorModes,
     .help = "show: always visible; auto: hidden after two seconds without moving; hide: never shown over the game "
             "(the menu always shows it)"},
    {.key = "mouse.left", .type = SettingType::Choice, .section = "Mouse", .label = "Left button", .int_default = 1,
     .choices = kPadButtons,
     .help = "the pad button a left click presses (a button bound to Mouse 1 in the Controls table works on its own "
             "and replaces this)"},
    {.key = "mouse.right", .type = SettingType::Choice, .section = "Mouse", .label = "Right button",
     .int_default = 2, .choices = kPadButtons, .help = "the pad button a right click presses"},
    {.key = "mouse.middle", .type = SettingType::Choice, .section = "Mouse", .label = "Middle button",
     .int_default = 4, .choices = kPadButtons,
     .help = "the pad button a middle click presses (Y: the info of the unit under the pointer on the map, the info "
             "button of the menus); on the map holding it and moving turns the camera instead, and a click that "
             "moved is not a press"},
    {.key = "mouse.hover_select", .type = SettingType::Bool, .section = "Mouse", .label = "Menus follow the pointer",
     .int_default = 1,
     .help = "in menus that have an item layout the port knows, the item under the pointer is selected; a click "
             "then confirms it"},
    {.key = "mouse.edge_pan", .type = SettingType::Bool, .section = "Mouse",
     .label = "Scroll the map at the screen edge", .int_default = 1,
     .help = "the map scrolls while the pointer is within a few percent of the window's edge"},
    {.key = "mouse.edge_pan_speed", .type = SettingType::Float, .section = "Mouse", .label = "Edge scroll speed",
     .float_default = 1.0f, .float_min = 0.25f, .float_max = 3.0f,
     .help = "1 is about the speed of the main stick at full travel"},
    {.key = "mouse.wheel_zoom", .type = SettingType::Bool, .section = "Mouse", .label = "Wheel zooms the map",
     .int_default = 1, .help = "the wheel moves the map camera in and out (the game's L and R triggers)"},
    {.key = "mouse.zoom_step", .type = SettingType::Float, .section = "Mouse", .label = "Zoom per wheel notch",
     .float_default = 40.0f, .float_min = 10.0f, .float_max = 120.0f,
     .help = "map camera distance per notch (the camera's range is 100 to 700, it starts at 300)"},
    {.key = "mouse.drag_rotate", .type = SettingType::Bool, .section = "Mouse",
     .label = "Middle drag turns the map camera and the monster previews", .int_default = 1,
     .help = "holding the middle button and moving turns and tilts the map camera and the 3D monster in Diro Veza "
             "Du (the C stick)"},
    {.key = "mouse.rotate_speed", .type = SettingType::Float, .section = "Mouse", .label = "Camera turn speed",
     .float_default = 1.0f, .float_min = 0.25f, .float_max = 3.0f,
     .help = "how fast a drag with the middle button held turns the map camera and the 3D monster (1 = the usual "
             "speed, 2 = twice as fast; 0.25 to 3)"},
    {.key = "mouse.battle_camera", .type = SettingType::Bool, .section = "Mouse",
     .label = "Wheel and middle drag move the battle camera", .int_default = 1,
     .help = "in a battle's command menu the wheel zooms the camera (the main stick) and holding the middle button "
             "and dragging steps it to the next viewpoint (the D-pad); while a target is chosen a sideways drag "
             "steps the view"},
    {.key = "mouse.x1", .type = SettingType::Choice, .section = "Mouse", .label = "Side button 1 (back)",
     .int_default = 3, .choices = kPadButtons,
     .help = "the pad button the first side button presses (X: queue a unit in the map's unit list, mark an item in "
             "a shop). A button bound to Mouse4 in the Controls table replaces this"},
    {.key = "mouse.x2", .type = SettingType::Choice, .section = "Mouse", .label = "Side button 2 (forward)",
     .int_default = 8, .choices = kPadButtons,
     .help = "the pad button the second side button presses (START: pause on the map). A button bound to Mouse5 in "
             "the Controls table replaces this"},
};

// Two sections share this table. When the file is saved, entries are grouped by section name, so
// the Developer keys land under their own heading, wherever other modules register more of them. A
// menu.scale of 3 is brought down to 2.5 when read. The text settings are taken as they come here,
// with no check that the key name or folder exists.
const SettingDesc kMenuSettings[] = {
    {.key = "menu.toggle_key", .type = SettingType::Text, .section = "Menu", .label = "Menu key",
     .text_default = "F1", .help = "SDL key name that shows and hides the settings menu"},
    {.key = "menu.scale", .type = SettingType::Float, .section = "Menu", .label = "Menu size", .float_default = 1.0f,
     .float_min = 0.6f, .float_max = 2.5f,
     .help = "multiplies the automatic size of the menu, which follows the window's height"},
    {.key = "menu.block_input", .type = SettingType::Bool, .section = "Menu",
     .label = "Pause the pad while the menu is open", .int_default = 1,
     .help = "the game keeps running behind the menu but does not see the keyboard or gamepad while it is up (the "
             "mouse is for the menu)"},
    {.key = "menu.gamepad_open", .type = SettingType::Bool, .section = "Menu",
     .label = "Open the menu from the gamepad", .int_default = 1,
     .help = "hold the gamepad's Back (Select) button for one second to show or hide the menu; also lets the "
             "gamepad move around in it"},
    {.key = "dev.overlay", .type = SettingType::Bool, .section = "Developer", .label = "Frame rate overlay",
     .help = "game frames per second, frame time and a graph of the last two seconds in a corner of the screen"},
    {.key = "dev.route_view", .type = SettingType::Bool, .section = "Developer", .label = "Show enemy routes",
     .help = "draws the routes that mods give enemy teams over the map: every route grey, the one each team took "
             "yellow, its next point red"},
    {.key = "dev.screenshot_dir", .type = SettingType::Text, .section = "Developer", .label = "Screenshot folder",
     .help = "where Take screenshot saves its PNG files; empty = the screenshots folder in the game's data folder "
             "(the program's folder, the --data-dir folder or the per-user folder; --print-paths names it)"},
};

}  // namespace

void card_jumps_register_settings() {
    // Registering a key a second time is ignored, so a repeated call neither resets the value nor
    // adds a second entry.
    settings_register(&kCardJumpsSetting);
}

void menu_sounds_register_settings() {
    settings_register(&kMenuSoundsSetting);
}

void mouse_register_settings() {
    // The loop must bind by reference: the registry keeps &desc, and a copy would leave it
    // pointing at a loop variable that is gone after each pass.
    for (const auto& desc : kMouseSettings) settings_register(&desc);
}

void menu_register_settings() {
    // Table order is kept within a section, so moving an entry moves its line in the saved file.
    for (const auto& desc : kMenuSettings) settings_register(&desc);
}
