/*
 * Checks and computes the ids, keys and message numbers of new content. Monsters and missions
 * share one key check and one hash, so a rule changed for one changes for both. The functions work
 * from constants alone; the template record is the one object that can be written to.
 */
#include "port/src/mods/content_ids.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "port/core/src/game/data/game_tables.h"

namespace {

// Saves store these hashes, so a change to either constant would stop stored entries from matching
// their keys.
constexpr uint64_t kKeyHashBasis = 0x14650FB0739D0383ull;
constexpr uint64_t kKeyHashPrime = 0x100000001B3ull;
constexpr int32_t kReservedIds[] = {255, 439, 530, 531};
constexpr char kLetters[kStoryCount] = {'a', 'v', 'l'};

// Retail message formulas of a monster's eight texts: base + step x id + offset.
struct TextFormula {
    int32_t base;
    int32_t step;
    int32_t offset;
};
// Slots 1 to 3 interleave, three messages to a monster: id 10, slot 2 gives 801 + 3 x 10 + 1 =
// 832.
constexpr TextFormula kTextFormulas[kNewMonsterTexts] = {
    {183, 1, 0}, {801, 3, 0}, {801, 3, 1}, {801, 3, 2}, {427, 1, 0}, {614, 1, 0}, {1680, 1, 0}, {1863, 1, 0},
};

MonsterDef g_template{};

bool story_ok(int32_t story) { return story >= 0 && story < kStoryCount; }

// Keys of monsters and missions: 1 to `longest` letters, digits, '_' and '-'.
int key_check(const char* what, const char* key, size_t longest, char* reason, size_t reason_size) {
    // A null key counts as empty and is refused by the length test.
    const size_t length = key ? std::strlen(key) : 0;
    if (length < 1 || length > longest) {
        std::snprintf(reason, reason_size, "a %s key has 1 to %d characters", what, static_cast<int32_t>(longest));
        return 0;
    }
    for (size_t i = 0; i < length; ++i) {
        const char ch = key[i];
        // The cast is needed because isalnum is undefined for negative char values.
        if (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-') continue;
        std::snprintf(reason, reason_size, "a %s key is made of letters, digits, '_' and '-' (\"%s\" has '%c')", what,
                      key, ch);
        return 0;
    }
    return 1;
}

}  // namespace

uint64_t newmon_key_hash(const char* key) {
    uint64_t hash = kKeyHashBasis;
    for (const char* p = key; p && *p; ++p) hash = (hash ^ static_cast<uint8_t>(*p)) * kKeyHashPrime;
    // 0 is never returned. A null key hashes like an empty one.
    return hash ? hash : 1;
}

int newmon_key_check(const char* key, char* reason, size_t reason_size) {
    return key_check("monster", key, kNewMonsterKeyMax, reason, reason_size);
}

bool newmon_id_in_range(int32_t id) { return id >= kNewMonsterFirstId && id <= kNewMonsterLastId; }

bool newmon_id_usable(int32_t id) {
    if (!newmon_id_in_range(id)) return false;
    for (int32_t reserved : kReservedIds)
        if (id == reserved) return false;
    return true;
}

uint8_t* newmon_template_record() { return reinterpret_cast<uint8_t*>(&g_template); }

int32_t monster_text_message(int32_t id, int32_t slot) {
    return id >= 0 && id < kMonsterDiscCount ? monster_text_formula(id, slot) : -1;
}

// Checks the slot but not the id, so the result may lie outside the disc's messages;
// monster_text_message adds that limit.
int32_t monster_text_formula(int32_t id, int32_t slot) {
    if (slot < 0 || slot >= kNewMonsterTexts) return -1;
    const TextFormula& f = kTextFormulas[slot];
    return f.base + f.step * id + f.offset;
}

int32_t mission_retail_count(int32_t story) { return story_ok(story) ? kMissionRetailCount[story] : 0; }

char mission_letter(int32_t story) { return story_ok(story) ? kLetters[story] : '?'; }

int mission_key_check(const char* key, char* reason, size_t reason_size) {
    return key_check("mission", key, kMissionKeyMax, reason, reason_size);
}

uint64_t mission_key_hash(const char* key) { return newmon_key_hash(key); }

int32_t new_mission_title_message(int32_t story, int32_t slot) {
    const int32_t retail = mission_retail_count(story);
    // The story is tested as well because an unknown one has a retail count of 0, which would let
    // slots 0 to 15 through.
    if (!story_ok(story) || slot < retail || slot >= retail + kNewMissionsMax) return -1;
    // Each story has a block of 16 titles. The third new mission of story 1 gets 5335 + 16 + 2 =
    // 5353.
    return kNewMissionTitleFirst + kNewMissionsMax * story + (slot - retail);
}
