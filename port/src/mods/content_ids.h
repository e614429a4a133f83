#pragma once
// The ids and keys of mods' new content, shared by the entry translation and the
// installers: new-monster ids and keys, the monster text formulas, the stories'
// retail mission counts, mission keys and new missions' title messages. No state.
#include <cstddef>
#include <cstdint>

constexpr int32_t kNewMonsterFirstId = 187;
constexpr int32_t kNewMonsterLastId = 9999;
constexpr int32_t kNewMonsterSlots = kNewMonsterLastId - kNewMonsterFirstId + 1;
constexpr int32_t kNewMonsterCapacity = kNewMonsterSlots - 4;  // 255, 439, 530 and 531 are never given
constexpr int32_t kNewMonsterDonorMax = 176;
constexpr size_t kNewMonsterKeyMax = 47;
constexpr int32_t kNewMonsterTexts = 8;

constexpr int32_t kNewMissionsMax = 16;
constexpr size_t kMissionKeyMax = 47;
constexpr int32_t kMissionIconFirst = 20;
constexpr int32_t kMissionIconLast = 31;
constexpr int32_t kMissionIconImageMax = 19;
constexpr int32_t kHubPictureWidth = 640;
constexpr int32_t kHubPictureHeight = 480;
constexpr int32_t kNewMissionTitleFirst = 5335;

// The 64-bit key hash that saves store for new monsters and new missions.
uint64_t newmon_key_hash(const char* key);
int newmon_key_check(const char* key, char* reason, size_t reason_size);
bool newmon_id_in_range(int32_t id);
bool newmon_id_usable(int32_t id);
// The record that `[new_monster.<key>]` members are resolved against before the monster has an id.
uint8_t* newmon_template_record();
// The retail message of a disc monster's text slot (0 name, 1..3 abilities, 4 and 5 the
// battle art's and special's names, 6 and 7 their descriptions); -1 otherwise.
int32_t monster_text_message(int32_t id, int32_t slot);
// The same formula for any id, as the game computes it.
int32_t monster_text_formula(int32_t id, int32_t slot);

int32_t mission_retail_count(int32_t story);
char mission_letter(int32_t story);
int mission_key_check(const char* key, char* reason, size_t reason_size);
uint64_t mission_key_hash(const char* key);
int32_t new_mission_title_message(int32_t story, int32_t slot);
