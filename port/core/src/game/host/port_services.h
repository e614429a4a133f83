#pragma once
// What the game needs of the port layer around it, in one table that the port
// installs before game_init: the pads as the port's bindings, scripts and versus
// play give them, the frame's sample count, stack capture for diagnostics, the
// memory card's slot A, frame generation, the first scene, and what mods bring
// (scene buffers, scenery offsets, new monsters' models and pictures), the
// effects' setting and skins, and the battle's cheats, and records of the disc's
// archives replaced by mods.
// A null entry (or no table) leaves the game on its own: the SDK's pads, no
// multisampling, no stack capture, no card check, the first scene as asked,
// the game's own offset tables and pictures. Main thread only.
#include <cstddef>
#include <cstdint>

#include "platform/input/pad_status.h"

struct EffectSkin;

constexpr int32_t kPortFolderBytes = 4096;  // the longest path the system opens, and its terminator

struct PortServices {
    // Pads: one read of the four pads; the answer is PADRead's mask.
    uint32_t (*pad_read)(PadStatus status[kPadPortCount]);
    // The port's clamp of one pad's sticks, triggers and analog buttons.
    void (*pad_clamp)(PadStatus* pad);

    // The frame's multisample count (1: none).
    int32_t (*msaa_samples)();

    // Callers of the current point, innermost first; the count written.
    uint32_t (*capture_callers)(uint64_t* out, uint32_t max_count);
    // A caller's address as "function (file:line)" text.
    void (*describe_address)(uint64_t address, char* text, size_t size);

    // Memory card slot A: its check at start-up, its folder made when missing,
    // and the folder's path (false: none, or longer than the buffer; a buffer of
    // kPortFolderBytes holds any folder the system opens).
    void (*card_check_slot_a)();
    bool (*card_slot_a_ensure)();
    bool (*card_slot_a_folder)(char* buffer, int32_t size);

    // Frame generation: draws the ticks recorded but not yet shown, before a reset.
    void (*framegen_flush_unpaced)();
    // Frame generation's draw-done point: sends the draw-done token and, while a
    // tick is recorded, collects its command bytes; the video library's handler
    // runs inside it.
    void (*framegen_draw_done)();
    // Start-up's first scene change; the port may start elsewhere (the debug menu).
    void (*first_scene)(int32_t scene, int32_t depth_change);

    // Scenery and models brought by mods: the scene buffer, the 21 member offsets
    // of a stage's or an arena's scenery archive, a new monster's own model file.
    uint8_t* (*scene_buffer)();
    const uint32_t* (*stage_offsets)(int32_t stage);
    const uint32_t* (*arena_offsets)(int32_t arena);
    const char* (*monster_model_path)(int32_t monster);

    // Pictures brought by mods: whether a mod replaces a minimap record, a new
    // monster's own picture file (null: none), reading it (the bytes read), its
    // donor's picture index (-1 none), and whether a monster index is a mod's.
    bool (*minimap_replaced)(int32_t id);
    const char* (*own_picture)(int32_t monster);
    int32_t (*read_own_picture)(int32_t monster, uint8_t* buffer, uint32_t size);
    int32_t (*donor_picture)(int32_t monster);
    bool (*added_monster)(int32_t monster);
    // New monsters by their key hashes, for saves: the extra index (id - 187) of
    // the installed monster with a key (-1: none), and the key at an index (0: none).
    int32_t (*new_monster_index)(uint64_t key_hash);
    uint64_t (*new_monster_key)(int32_t index);
    // The roster monster a mod's new monster starts from (any other id: itself).
    int32_t (*monster_donor)(int32_t monster);
    // A monster's text id (its name, arts and abilities) for a mod's new monster;
    // any other text id unchanged.
    int32_t (*newmon_text_id)(int32_t monster, int32_t message);
    // The text id of a stage's base name (kind 0) or comment (kind 1), the mods'
    // new stages included.
    int32_t (*stage_base_name_id)(int32_t stage, int32_t base, int32_t kind);
    // New missions of mods: the script name of a story's mission slot (the buffer
    // holds the game's own name), and the save's mission marker, written into the
    // block before the save data and checked after a load (prefix null: none; the
    // answer 1 when the save's mission was moved).
    void (*mission_script_name)(int32_t story, int32_t slot, char* buffer, size_t size);
    // A new mission's map icon (20..31) on the hub: its place and picture; 0 when
    // the mission's mod gives that icon none.
    int (*mission_new_icon)(int32_t story, int32_t slot, int32_t icon, int32_t* x, int32_t* y, int32_t* picture);
    // Whether a story's mission slot is its ending, which moves behind the mods'
    // new missions; and a mission's title message (a new mission's own, else the
    // game's title passed in).
    int (*mission_is_ending)(int32_t story, int32_t slot);
    int32_t (*mission_title_id)(int32_t story, int32_t slot, int32_t retail_title);
    void (*save_marker_write)(uint8_t* prefix, const uint8_t* data);
    int (*save_mission_check)(uint8_t* data, const uint8_t* prefix);
    // A sentence about a loaded save that the player reads on screen (and the log).
    void (*save_notice)(const char* text);

    // The battle effects' setting effects.mode: 0 the game's modules, 1 the stub.
    int32_t (*effects_mode)();
    // Effect skins brought by mods: the skin of a module that starts (-1 none),
    // with the battle monster whose attack it plays (-1 none) and whether it plays
    // on a model it was not made for; and a skin's record (null: none).
    int32_t (*effect_skin_choose)(int32_t kind, int32_t number, int32_t* monster, int32_t* other_model);
    const EffectSkin* (*effect_skin)(int32_t skin);
    // The renderer's render pipelines queued for compilation (the effect gallery waits on them).
    uint32_t (*pipelines_queued)();

    // The battle's cheats: the HP (kind 0 hit, 1 poison, 2 sacrifice) and the
    // energy to store when a battle monster's value changes from old to new.
    int32_t (*battle_hp_cheat)(int32_t side, int32_t slot, int32_t kind, int32_t old_hp, int32_t new_hp);
    int32_t (*battle_energy_cheat)(int32_t side, int32_t slot, int32_t old_energy, int32_t new_energy);
    // The experience a side's monster (kind 0) or marshal (kind 1) gains from a reward.
    int32_t (*battle_exp_cheat)(int32_t side, int32_t kind, int32_t amount);
    // The map's cheats: 1 when a tick of the map clock is held (neither the clock nor
    // the time limit moves), and the factor of a side's unit steps.
    int32_t (*map_clock_held)();
    float (*map_team_speed)(int32_t side);

    // Records replaced by mods: the length the game sees of a disc file (records
    // appended past its end grow it), and the replaced bytes copied over a read
    // just made of [offset, offset + length) (the answer: records applied).
    int64_t (*file_length)(const char* path, int64_t length);
    int32_t (*patch_read)(const char* path, int64_t offset, void* buffer, int64_t length);

    // Enemy routes brought by mods, asked by the map: a mission's map entered afresh,
    // each map tick, and per enemy unit u its orders, its send-out from a base (1 when
    // sent out), its steering on the map (1 when steered) and, for map unit `row`,
    // whether it walks through base b instead of entering it.
    void (*routes_mission_start)();
    void (*routes_battle_started)();
    void (*routes_check_orders)(int32_t u);
    int (*routes_ai_deploy)(int32_t u, int32_t kind, int32_t index);
    int (*routes_step_enemy)(int32_t u);
    int (*routes_base_reached)(int32_t row, int32_t base);

    // Mouse play: a text row that begins with a button icon as a click target (picture
    // pixels, height 32); a battle monster's target cursor as a click target (offsets
    // from the screen's centre); the map pointer's box, set before the pointer moves,
    // and the pointer and its scroll point while the mouse drives it (1 when written).
    void (*mouse_hit_add_row)(int32_t list, int32_t column, int32_t row, int32_t x, int32_t y, int32_t width,
                              int32_t button, int32_t solid, int32_t opacity);
    void (*mouse_hit_add_battle_unit)(int32_t side, int32_t slot, int32_t dx, int32_t dy);
    void (*mouse_map_cursor_bounds)();
    int (*mouse_map_pointer_to_view)(float* x, float* y, float* to_x, float* to_y);
};

// Installs the port's table (null: none). The table must outlive the game.
void port_services_install(const PortServices* services);
// The installed table; every entry null when none is installed.
const PortServices& port_services();

// The two text lookups through the table, with the game's own ids when the port
// gives none: the message unchanged, and the retail stages' base names and comments.
int32_t monster_text_id(int32_t monster, int32_t message);
int32_t base_text_id(int32_t stage, int32_t base, int32_t kind);
