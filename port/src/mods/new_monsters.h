#pragma once
// New monsters of mods: each `[new_monster.<key>]` becomes a copy of a roster
// monster (its donor) at an id of its own, 187 to 9999, with its own records and
// message numbers. Resolution turns the merged edits into a list once per merged
// data; registration fills the game's tables; the lookups answer the game's
// questions about an id. Main thread only.
#include <cstddef>
#include <cstdint>
#include <string>

#include "port/src/mods/content_ids.h"

struct ModData;

constexpr int32_t kNewMonsterFirstMessage = 64040;
constexpr int32_t kNewMonstersReported = 50;

// One resolved new monster of a merged data.
struct NewMonsterDef {
    std::string key;
    int32_t id = -1;
    int32_t donor = -1;
    int32_t mod = -1;
    std::string mod_name;
    std::string model_path;      // its own model file (final path), empty when none
    uint64_t model_size = 0;
    std::string picture_path;    // its own picture file (final path), empty when none
    uint64_t picture_size = 0;
};

// One registered new monster, the slot of id - 187.
struct NewMonster {
    int32_t used = 0;
    std::string key;
    std::string mod_name;
    uint64_t key_hash = 0;
    int32_t donor = -1;
    int32_t own_model = 0;
    int32_t own_picture = 0;
    int32_t requested_card = -1;  // the card number a mod asked for, -1 none
};

constexpr size_t kNewMonsterAssetPathBytes = 40;

using NewMonsterMessageFn = void (*)(void* context, const char* text);

int32_t newmon_id_capacity();


int32_t new_monsters_resolve(const ModData* data, NewMonsterMessageFn message, void* context);
int32_t new_monsters_count(const ModData* data);
const NewMonsterDef* new_monster_get(const ModData* data, int32_t index);
void new_monsters_install(const ModData* data);

void newmon_reset();
int32_t newmon_register(const char* key, int32_t donor, int32_t id, const char* mod_name, char* reason,
                        size_t reason_size);
int32_t newmon_find(const char* key);
// The slot of a saved key hash, -1 when no installed monster has it.
int32_t newmon_index_find(uint64_t hash);
const NewMonster* newmon_get(int32_t id);
int32_t newmon_count();
int32_t newmon_donor(int32_t id);
int32_t newmon_text_message(int32_t id, int32_t slot);
int32_t newmon_text_id(int32_t id, int32_t message);
// Ids still free for new monsters.
int32_t newmon_free_id_count();
// The record of Texture/PICTURE.MRG to show for a monster: a new monster shows its
// donor's, -1 when it brings its own picture.
int32_t newmon_picture_index(int32_t id);
// Where the game finds a new monster's own model or picture: "Model/NEWMON/%02d/%d.dat"
// and "Texture/NEWMON/%02d/%d.tpl" by id / 100 and id. 1 when it fits.
int newmon_asset_path(int32_t id, int picture, char* buffer, size_t size);
// The game's questions about a new monster's own art (null or 0: none).
const char* newmon_model_file(int32_t id);
const char* newmon_picture_file(int32_t id);
int32_t newmon_read_picture(int32_t id, uint8_t* buffer, uint32_t size);
// Gives each new monster with its own model a card number of its own, after the edits.
void newmon_assign_card_numbers();

void newmon_report();
int32_t newmon_clear_stale_refs();
