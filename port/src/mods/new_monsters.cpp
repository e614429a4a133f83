/*
 * Keeps the registry of monsters that mods add, and answers by id what the game needs to know
 * about each one. Data goes through three steps: new_monsters_resolve turns merged edits into
 * definitions with ids, new_monsters_install registers each definition as a copy of its donor, and
 * newmon_assign_card_numbers then gives monsters with their own model a number of their own. The
 * lookups read one shared registry, where a slot is an id minus 187 and a hash index leads from
 * key to slot. newmon_clear_stale_refs must run after registration, since it empties references to
 * ids that nobody registered.
 */
#include "port/src/mods/new_monsters.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/base/trace_channels.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/mods/mod_data_merge.h"
#include "port/src/mods/mod_install.h"

namespace {

// Must stay a power of two, because the probing wraps with a mask of size - 1. The ids 187 to 9999
// give at most 9813 entries, so the index stays under a third full.
constexpr int32_t kKeyIndexSize = 32768;
constexpr uint8_t kNoBasicEffect = 255;
constexpr uint16_t kNoCardNumber = 9999;
constexpr uint16_t kFormationNone = 0xFFFF;
constexpr uint16_t kRankNone = 255;
constexpr size_t kSentenceBytes = 300;
// Both this id and the 16-bit word below select picture record 187, see newmon_picture_index.
constexpr int32_t kBlankMonsterId = 10000;
constexpr int32_t kBlankMonsterWord = 0xFFFF;
constexpr int32_t kBlankPictureRecord = 187;
constexpr int32_t kAssetsPerFolder = 100;
constexpr int32_t kFirstFreeCardNumber = 1000;

// slots is addressed by id - 187; index holds slot numbers, with -1 for an empty entry. cursor is
// the next id to try for a monster that asks for none, and exhausted says that it has run past the
// last id.
struct Registry {
    std::vector<NewMonster> slots = std::vector<NewMonster>(kNewMonsterSlots);
    std::vector<int32_t> index = std::vector<int32_t>(kKeyIndexSize, -1);
    int32_t count = 0;
    int32_t cursor = kNewMonsterFirstId;
    bool exhausted = false;
};

// Built on first use, so code that runs during static initialisation can already call it.
Registry& registry() {
    static Registry r;
    return r;
}

// Folds the high half of the hash into the low half before masking, so both halves affect the
// start. A hash of 0x0000000100000005 gives 5 ^ 1 = 4.
size_t index_start(uint64_t hash) { return static_cast<size_t>((hash ^ (hash >> 32)) & (kKeyIndexSize - 1)); }

// Linear probing that stops at the first empty entry. That is valid because entries are never
// removed singly: newmon_reset clears them all together. The result is a slot number, not an id.
int32_t index_lookup(uint64_t hash, const char* key) {
    const Registry& r = registry();
    for (size_t e = index_start(hash), n = 0; n < kKeyIndexSize && r.index[e] >= 0; e = (e + 1) & (kKeyIndexSize - 1), ++n) {
        const NewMonster& slot = r.slots[static_cast<size_t>(r.index[e])];
        // A null key matches on the hash alone, for callers that only have a stored hash. With a
        // key, two keys of equal hash are still told apart.
        if (slot.key_hash == hash && (!key || slot.key == key)) return r.index[e];
    }
    return -1;
}

// Returns -1 whatever happens, so a caller can write its reason and refuse in one statement. A
// null or zero-sized buffer just loses the text.
[[gnu::format(printf, 3, 4)]] int fail(char* reason, size_t size, const char* format, ...) {
    if (reason && size) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(reason, size, format, args);
        va_end(args);
    }
    return -1;
}

// Longer sentences are cut to 299 characters plus the terminator. Without a callback the text is
// dropped, so resolving can run silently.
[[gnu::format(printf, 3, 4)]] void say(NewMonsterMessageFn message, void* context, const char* format, ...) {
    char text[kSentenceBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (message) message(context, text);
}

// Key "wolf" with member "donor" gives "new_monster.wolf.donor", the path under which the merged
// data is searched.
std::string key_path(const std::string& key, const char* member) { return "new_monster." + key + "." + member; }

// The index entry holds an item number, so the edit returned is the very object that moddata_item
// gives for that number. new_monsters_resolve relies on this when it compares addresses.
const ModDataEdit* find_edit(const ModData* data, const std::string& path, int32_t* mod, const char** mod_name) {
    const int32_t slot = moddata_index_slot(data, path.c_str());
    if (slot < 0) return nullptr;
    return moddata_item(data, data->index[static_cast<size_t>(slot)], mod, mod_name);
}

bool is_new_monster(int32_t id) { return newmon_get(id) != nullptr; }

}  // namespace

int32_t newmon_id_capacity() { return kNewMonsterCapacity; }

int32_t new_monsters_resolve(const ModData* data, NewMonsterMessageFn message, void* context) {
    if (!data) return 0;
    // The list is built once per merged data. Later calls return the same count and do not repeat
    // the messages.
    if (data->new_monsters_resolved) return static_cast<int32_t>(data->new_monsters.size());
    data->new_monsters_resolved = true;
    std::vector<NewMonsterDef> with_id, without_id;
    // Reserved ids start out as taken, so the automatic search further down steps over them
    // without a test of its own.
    std::vector<bool> taken(kNewMonsterSlots, false);
    for (int32_t id = kNewMonsterFirstId; id <= kNewMonsterLastId; ++id)
        if (!newmon_id_usable(id)) taken[static_cast<size_t>(id - kNewMonsterFirstId)] = true;
    std::vector<std::string> keys_seen;
    // Remembers the key as a side effect of asking. It is used just for keys without a donor, so
    // such a key is reported once however many entries it has.
    auto seen = [&](const std::string& key) {
        for (const std::string& k : keys_seen)
            if (k == key) return true;
        keys_seen.push_back(key);
        return false;
    };
    for (int32_t i = 0; i < moddata_count(data); ++i) {
        int32_t mod = -1;
        const char* mod_name = "";
        const ModDataEdit& edit = *moddata_item(data, i, &mod, &mod_name);
        if (edit.new_monster_key.empty()) continue;
        const std::string& key = edit.new_monster_key;
        const ModDataEdit* donor = find_edit(data, key_path(key, "donor"), nullptr, nullptr);
        if (!donor) {
            if (!seen(key))
                say(message, context,
                    "new_monster.%s (\"%s\", %s line %d): no mod gives it a donor, so it is not added and its entries "
                    "are ignored",
                    key.c_str(), mod_name, edit.file.c_str(), edit.line);
            continue;
        }
        // Each entry of a key passes through this loop, but only the donor entry itself goes on.
        // That yields one definition per key, credited to the mod whose donor value is in the
        // index.
        if (&edit != donor) continue;
        NewMonsterDef def;
        def.key = key;
        def.donor = static_cast<int32_t>(edit.value);
        def.mod = mod;
        def.mod_name = mod_name;
        const ModDataEdit* id = find_edit(data, key_path(key, "id"), nullptr, nullptr);
        // Without an id entry def.id stays -1, and the definition goes to the second list, to be
        // numbered later.
        if (id) def.id = static_cast<int32_t>(id->value);
        if (const ModDataEdit* model = find_edit(data, key_path(key, "model"), nullptr, nullptr)) {
            def.model_path = model->text;
            def.model_size = static_cast<uint64_t>(model->value);
        }
        if (const ModDataEdit* picture = find_edit(data, key_path(key, "picture"), nullptr, nullptr)) {
            def.picture_path = picture->text;
            def.picture_size = static_cast<uint64_t>(picture->value);
        }
        (id ? with_id : without_id).push_back(std::move(def));
    }
    // Requested ids are settled before any automatic ones, so a monster without an id cannot
    // occupy one that another asks for. If A has no id and B asks for 187, B gets 187 and A the
    // next usable id, even when A is listed first.
    for (NewMonsterDef& def : with_id) {
        if (!newmon_id_usable(def.id)) {
            say(message, context, "new_monster.%s (\"%s\"): id %d is a reserved id; this one is not added",
                def.key.c_str(), def.mod_name.c_str(), def.id);
            continue;
        }
        // Between two monsters that ask for the same id, the one met first in the merged data
        // keeps it. The loser is dropped rather than moved to another id.
        if (taken[static_cast<size_t>(def.id - kNewMonsterFirstId)]) {
            say(message, context, "new_monster.%s (\"%s\"): id %d is taken by another new monster; this one is not added",
                def.key.c_str(), def.mod_name.c_str(), def.id);
            continue;
        }
        taken[static_cast<size_t>(def.id - kNewMonsterFirstId)] = true;
        data->new_monsters.push_back(def);
    }
    // Never moves back: ids are only ever marked taken here, so whatever lies behind it stays
    // unavailable for the rest of the list.
    int32_t search = kNewMonsterFirstId;
    for (NewMonsterDef& def : without_id) {
        while (search <= kNewMonsterLastId && taken[static_cast<size_t>(search - kNewMonsterFirstId)]) ++search;
        if (search > kNewMonsterLastId) {
            say(message, context, "new_monster.%s (\"%s\"): all %d ids of new monsters are taken; this one is not added",
                def.key.c_str(), def.mod_name.c_str(), kNewMonsterCapacity);
            continue;
        }
        def.id = search;
        taken[static_cast<size_t>(search - kNewMonsterFirstId)] = true;
        data->new_monsters.push_back(def);
    }
    return static_cast<int32_t>(data->new_monsters.size());
}

// Gives 0 until new_monsters_resolve has run on this data, which also makes new_monster_get return
// null and new_monsters_install do nothing.
int32_t new_monsters_count(const ModData* data) {
    return data && data->new_monsters_resolved ? static_cast<int32_t>(data->new_monsters.size()) : 0;
}

const NewMonsterDef* new_monster_get(const ModData* data, int32_t index) {
    if (index < 0 || index >= new_monsters_count(data)) return nullptr;
    return &data->new_monsters[static_cast<size_t>(index)];
}

// Works on the resolved list and skips a monster that registration refuses. That can still happen
// here, for example with a donor outside the roster, which resolution does not test.
void new_monsters_install(const ModData* data) {
    char reason[kSentenceBytes];
    for (int32_t i = 0; i < new_monsters_count(data); ++i) {
        const NewMonsterDef& def = data->new_monsters[static_cast<size_t>(i)];
        const int32_t id =
            newmon_register(def.key.c_str(), def.donor, def.id, def.mod_name.c_str(), reason, sizeof reason);
        if (id < 0) {
            std::printf("[mods] new_monster.%s (\"%s\"): %s; the monster is not added\n", def.key.c_str(),
                        def.mod_name.c_str(), reason);
            continue;
        }
        NewMonster& slot = registry().slots[static_cast<size_t>(id - kNewMonsterFirstId)];
        // A path alone is not enough: an empty file counts as no file, and the monster then keeps
        // its donor's art.
        slot.own_model = !def.model_path.empty() && def.model_size > 0;
        slot.own_picture = !def.picture_path.empty() && def.picture_size > 0;
        // Only the wish is stored. newmon_assign_card_numbers decides later, when it can see which
        // numbers the other monsters use.
        int64_t asked = 0;
        if (moddata_find_value(data, key_path(def.key, "card_number").c_str(), &asked))
            slot.requested_card = static_cast<int32_t>(asked);
    }
}

// Empties the registry together with the game table rows of all new ids, so no row outlives its
// slot. Pointers from newmon_get stay valid, but then point to unused slots.
void newmon_reset() {
    Registry& r = registry();
    for (NewMonster& slot : r.slots) slot = NewMonster{};
    std::fill(r.index.begin(), r.index.end(), -1);
    r.count = 0;
    r.cursor = kNewMonsterFirstId;
    r.exhausted = false;
    for (int32_t id = kNewMonsterFirstId; id <= kNewMonsterLastId; ++id) {
        game_monster_defs[id] = MonsterDef{};
        monster_card_numbers[id] = kNoCardNumber;
        monster_flags[id] = 0;
    }
    // Each disc monster gets its own id as basic effect; the ids above them get 255, the mark for
    // none.
    for (int32_t id = 0; id < kMonsterIdCount; ++id)
        monster_basic_effects[id] = id < kMonsterDiscCount ? static_cast<uint8_t>(id) : kNoBasicEffect;
}

// A negative id asks for the next free one. All tests come before the first write to a slot, the
// index or a game table, so a refused monster leaves nothing half registered.
int32_t newmon_register(const char* key, int32_t donor, int32_t id, const char* mod_name, char* reason,
                        size_t reason_size) {
    Registry& r = registry();
    if (!newmon_key_check(key, reason, reason_size)) return -1;
    const uint64_t hash = newmon_key_hash(key);
    if (index_lookup(hash, key) >= 0) return fail(reason, reason_size, "new_monster.%s is defined twice", key);
    if (donor < 0 || donor > kNewMonsterDonorMax)
        return fail(reason, reason_size, "new_monster.%s: donor %d is not a roster monster (0 to %d)", key, donor,
                    kNewMonsterDonorMax);
    if (id >= 0) {
        if (!newmon_id_in_range(id))
            return fail(reason, reason_size, "new_monster.%s: id %d is outside the ids of new monsters (%d to %d)", key,
                        id, kNewMonsterFirstId, kNewMonsterLastId);
        if (!newmon_id_usable(id)) return fail(reason, reason_size, "new_monster.%s: id %d is a reserved id", key, id);
        if (const NewMonster* holder = newmon_get(id))
            return fail(reason, reason_size, "new_monster.%s: id %d is taken by new_monster.%s", key, id,
                        holder->key.c_str());
    } else {
        // The cursor passes over reserved ids and those registered by explicit request. It need
        // not go back, since single ids are not released before newmon_reset.
        while (!r.exhausted && (!newmon_id_usable(r.cursor) || newmon_get(r.cursor))) {
            if (++r.cursor > kNewMonsterLastId) r.exhausted = true;
        }
        if (r.exhausted)
            return fail(reason, reason_size, "new_monster.%s: all %d ids of new monsters are taken", key,
                        kNewMonsterCapacity);
        id = r.cursor;
    }
    const size_t slot_number = static_cast<size_t>(id - kNewMonsterFirstId);
    NewMonster& slot = r.slots[slot_number];
    // The fields not listed take their defaults: no own model, no own picture and no requested
    // card number. new_monsters_install fills them in afterwards.
    slot = NewMonster{1, key, mod_name ? mod_name : "", hash, donor};
    ++r.count;
    // The duplicate test above has shown that the key is absent, so the first empty entry on its
    // probe path is the right place. The index cannot fill up, so the search ends.
    size_t e = index_start(hash);
    while (r.index[e] >= 0) e = (e + 1) & (kKeyIndexSize - 1);
    r.index[e] = static_cast<int32_t>(slot_number);
    // Copies the donor's row as it stands at this moment. The card number is shared with the donor
    // too, until newmon_assign_card_numbers replaces it for a monster with its own model.
    game_monster_defs[id] = game_monster_defs[donor];
    monster_card_numbers[id] = monster_card_numbers[donor];
    monster_flags[id] = kMonsterHasRoster | kMonsterHasDef;
    // Has to follow the slot assignment: newmon_text_message returns -1 for an id that is not
    // registered yet.
    for (int32_t t = 0; t < kNewMonsterTexts; ++t)
        textbank_alias(newmon_text_message(id, t), monster_text_message(donor, t));
    return id;
}

int32_t newmon_find(const char* key) {
    if (!key || !*key) return -1;
    const int32_t slot = index_lookup(newmon_key_hash(key), key);
    // The index stores slot numbers, so slot 0 becomes id 187.
    return slot < 0 ? -1 : slot + kNewMonsterFirstId;
}

// Unlike newmon_find this returns the slot, not the id. A hash of 0 stands for no monster and is
// not searched.
int32_t newmon_index_find(uint64_t hash) { return hash ? index_lookup(hash, nullptr) : -1; }

// Null for ids outside the range as well as for unregistered ones, so callers may pass any id
// without testing it first.
const NewMonster* newmon_get(int32_t id) {
    if (!newmon_id_in_range(id)) return nullptr;
    const NewMonster& slot = registry().slots[static_cast<size_t>(id - kNewMonsterFirstId)];
    return slot.used ? &slot : nullptr;
}

int32_t newmon_count() { return registry().count; }

// An id that is not a registered new monster is returned unchanged, so callers need not tell the
// two kinds apart.
int32_t newmon_donor(int32_t id) {
    const NewMonster* monster = newmon_get(id);
    return monster ? monster->donor : id;
}

int32_t newmon_text_message(int32_t id, int32_t slot) {
    if (slot < 0 || slot >= kNewMonsterTexts || !is_new_monster(id)) return -1;
    // Counts from id 0, not from the first new id, so each id owns a block of kNewMonsterTexts
    // consecutive numbers that meets the next id's block without overlapping.
    return kNewMonsterFirstMessage + kNewMonsterTexts * id + slot;
}

// Translates a number that the roster's formula yields for a new id into that monster's own
// message. Any other number, or any other id, passes through unchanged.
int32_t newmon_text_id(int32_t id, int32_t message) {
    if (!is_new_monster(id)) return message;
    for (int32_t slot = 0; slot < kNewMonsterTexts; ++slot)
        if (message == monster_text_formula(id, slot)) return newmon_text_message(id, slot);
    return message;
}

int32_t newmon_free_id_count() { return kNewMonsterCapacity - registry().count; }

int32_t newmon_picture_index(int32_t id) {
    if (id >= 0 && id < kMonsterDiscCount) return id;
    if (id == kBlankMonsterId || id == kBlankMonsterWord) return kBlankPictureRecord;
    const NewMonster* monster = newmon_get(id);
    // -1 covers two cases: the monster has its own picture, or the id is neither a disc monster
    // nor registered.
    return monster && !monster->own_picture ? monster->donor : -1;
}

// Id 187 gives "Model/NEWMON/01/187.dat" and id 1234 gives "Model/NEWMON/12/1234.dat". A path that
// would be cut short counts as failure, and the id need not be registered.
int newmon_asset_path(int32_t id, int picture, char* buffer, size_t size) {
    if (!newmon_id_in_range(id) || buffer == nullptr || size == 0) return 0;
    const int written = std::snprintf(buffer, size, picture ? "Texture/NEWMON/%02d/%d.tpl" : "Model/NEWMON/%02d/%d.dat",
                                      id / kAssetsPerFolder, id);
    return written > 0 && static_cast<size_t>(written) < size ? 1 : 0;
}

const char* newmon_model_file(int32_t id) {
    // The result lives in a static buffer that the next call overwrites, so copy it to keep it.
    // Pictures have a separate buffer.
    static char path[kNewMonsterAssetPathBytes];
    const NewMonster* monster = newmon_get(id);
    return monster && monster->own_model && newmon_asset_path(id, 0, path, sizeof path) ? path : nullptr;
}

const char* newmon_picture_file(int32_t id) {
    static char path[kNewMonsterAssetPathBytes];
    const NewMonster* monster = newmon_get(id);
    return monster && monster->own_picture && newmon_asset_path(id, 1, path, sizeof path) ? path : nullptr;
}

int32_t newmon_read_picture(int32_t id, uint8_t* buffer, uint32_t size) {
    const char* path = newmon_picture_file(id);
    if (path == nullptr) return 0;
    const int64_t read = mods_read_file_override(path, buffer, size);
    return read > 0 ? static_cast<int32_t>(read) : 0;
}

// Runs after registration and after edits to the card numbers, as it reads the finished table.
// Monsters are served in id order: if 187 asks for nothing and gets 1000, then 188 asking for 1000
// finds it taken.
void newmon_assign_card_numbers() {
    std::vector<uint8_t> used(kNoCardNumber, 0);
    for (int32_t id = 0; id < kCardNumberEntries; ++id) {
        const NewMonster* monster = newmon_get(id);
        // These monsters are about to get a new number. What the table holds for them now may just
        // be the donor's, so it must not block anyone.
        if (monster && monster->own_model) continue;
        if (monster_card_numbers[id] < kNoCardNumber) used[monster_card_numbers[id]] = 1;
    }
    // The search covers 1000 to 9998 first and then starts again from 0 once. Numbers handed out
    // are marked used, so the candidate moves past them by itself on the next round.
    int32_t candidate = kFirstFreeCardNumber;
    bool wrapped = false, none_left = false;
    for (int32_t id = kNewMonsterFirstId; id <= kNewMonsterLastId; ++id) {
        const NewMonster* monster = newmon_get(id);
        if (!monster || !monster->own_model) continue;
        const int32_t asked = monster->requested_card;
        int32_t number = -1;
        if (asked >= 0 && asked < kNoCardNumber && !used[static_cast<size_t>(asked)]) {
            number = asked;
        } else {
            if (asked >= 0)
                std::printf("[mods] new_monster.%s: card number %d is %s; the monster gets a free one (it has a model "
                            "of its own, so its number must be its own)\n",
                            monster->key.c_str(), asked, asked < kNoCardNumber ? "taken by another monster" : "\"none\"");
            while (!none_left && number < 0) {
                while (candidate < kNoCardNumber && used[static_cast<size_t>(candidate)]) ++candidate;
                if (candidate < kNoCardNumber) number = candidate;
                else if (!wrapped) wrapped = true, candidate = 0;
                else none_left = true;
            }
        }
        NewMonster& slot = registry().slots[static_cast<size_t>(id - kNewMonsterFirstId)];
        if (number < 0) {
            std::printf("[mods] new_monster.%s: no free card number is left; it shows its donor's model\n",
                        monster->key.c_str());
            // Without a number of its own the monster must not keep its own model, so it falls
            // back to the donor's number and model.
            slot.own_model = 0;
            monster_card_numbers[id] = monster_card_numbers[slot.donor];
            continue;
        }
        monster_card_numbers[id] = static_cast<uint16_t>(number);
        used[static_cast<size_t>(number)] = 1;
    }
}

void newmon_report() {
    const Registry& r = registry();
    const bool all = trace_level(kTraceMods) >= 1;
    int32_t listed = 0, lowest = -1, highest = -1;
    int32_t own_art = 0;
    for (int32_t id = kNewMonsterFirstId; id <= kNewMonsterLastId; ++id) {
        const NewMonster* m = newmon_get(id);
        if (!m) continue;
        // This tally and the id bounds come before the cut at 50 lines, so the closing line covers
        // all monsters. With 60 registered it says "10 more" and "60 in all".
        if (m->own_model || m->own_picture) ++own_art;
        if (lowest < 0) lowest = id;
        highest = id;
        if (!all && listed >= kNewMonstersReported) continue;
        ++listed;
        const MonsterDef& def = game_monster_defs[id];
        std::printf("[mods] new monster %d (0x%02X) \"%s\" from \"%s\": donor %d, card number %u, hp %u atk %u def "
                    "%u%s%s\n",
                    id, id, m->key.c_str(), m->mod_name.c_str(), m->donor, monster_card_numbers[id], def.base_hp,
                    def.base_atk, def.base_def, m->own_model ? ", own model" : "", m->own_picture ? ", own picture" : "");
    }
    if (r.count > listed)
        std::printf("[mods] ... and %d more new monsters (%d in all, ids %d..%d, %d with an own model or picture; "
                    "PORT_TRACE_MODS=1 lists every one)\n",
                    r.count - listed, r.count, lowest, highest, own_art);
}

int32_t newmon_clear_stale_refs() {
    SaveCtx& ctx = save_ctx();
    int32_t changed = 0;
    // An id in the new range that has no registered monster. The empty formation mark 0xFFFF lies
    // outside that range, so it needs no test of its own.
    auto stale = [](uint16_t id) { return newmon_id_in_range(id) && !is_new_monster(id); };
    for (Formation* formations : {ctx.formation, ctx.enemy_formation})
        for (int32_t f = 0; f < kTeams; ++f)
            for (uint16_t& id : formations[f].monster)
                if (stale(id)) {
                    id = kFormationNone;
                    ++changed;
                }
    for (RankEntry& entry : ctx.rank)
        for (RankEntry::Pair& pair : entry.pair)
            if (pair.monster != kRankNone && stale(pair.monster)) {
                pair.monster = kRankNone;
                ++changed;
            }
    if (changed)
        std::printf("[mods] %d formation or ranking entr%s named a new monster that no installed mod defines; emptied\n",
                    changed, changed == 1 ? "y" : "ies");
    return changed;
}
