#include "port/core/src/game/save/save_new_monsters.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/base/byte_order.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/host/port_services.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/save_ctx.h"

namespace {

constexpr uint16_t kFormationNone = 0xFFFF;
constexpr uint16_t kRankNone = 255;
constexpr int32_t kFirstUnknownId = kRosterMonsterCount;

uint8_t* roster_at(uint8_t* data, int32_t id) {
    return data + offsetof(SaveCtx, roster) + sizeof(RosterEntry) * static_cast<size_t>(id);
}

uint8_t* key_at(uint8_t* data, int32_t index) {
    return data + offsetof(SaveCtx, new_monster_key) + sizeof(uint64_t) * static_cast<size_t>(index);
}

int32_t current_index(uint64_t key) {
    const PortServices& mods = port_services();
    return mods.new_monster_index ? mods.new_monster_index(key) : -1;
}

uint64_t current_key(int32_t index) {
    const PortServices& mods = port_services();
    return mods.new_monster_key ? mods.new_monster_key(index) : 0;
}

bool extra_id(uint32_t id) { return id >= kMonsterDiscCount && id <= kMonsterIdMax; }

}  // namespace

NewMonsterRemap save_remap_new_monsters(uint8_t* data, bool from_version_1) {
    NewMonsterRemap counts{};
    std::vector<uint16_t> mapping(kNewMonsterCount, kFormationNone);
    std::vector<int32_t> claimed(kNewMonsterCount, -1);
    std::vector<uint8_t> saved(sizeof(RosterEntry) * kNewMonsterCount);
    std::memcpy(saved.data(), roster_at(data, kMonsterDiscCount), saved.size());
    for (int32_t e = 0; e < kNewMonsterCount; ++e) {
        const uint64_t key = from_version_1 ? 0 : platform::load_le64(key_at(data, e));
        if (key == 0) continue;
        const int32_t i = current_index(key);
        if (i < 0 || i >= kNewMonsterCount) {
            ++counts.removed;
            continue;
        }
        mapping[e] = static_cast<uint16_t>(kMonsterDiscCount + i);
        if (claimed[i] < 0) claimed[i] = e;
        if (i != e) ++counts.moved;
    }
    for (int32_t j = 0; j < kNewMonsterCount; ++j) {
        uint8_t* record = roster_at(data, kMonsterDiscCount + j);
        if (claimed[j] >= 0) {
            std::memcpy(record, saved.data() + sizeof(RosterEntry) * static_cast<size_t>(claimed[j]), sizeof(RosterEntry));
        } else if (current_key(j) != 0) {
            RosterEntry fresh{};
            std::memcpy(&fresh, record, sizeof fresh);
            roster_init_from_def(1, &game_monster_defs[kMonsterDiscCount + j], &fresh);
            std::memcpy(record, &fresh, sizeof fresh);
            ++counts.given_new_record;
        } else {
            // No installed mod defines this id: nothing of a monster that was here may stay.
            std::memset(record, 0, sizeof(RosterEntry));
        }
    }
    for (int32_t f = 0; f < kTeams; ++f) {
        uint8_t* formation = data + offsetof(SaveCtx, formation) + sizeof(Formation) * static_cast<size_t>(f);
        for (int32_t m = 0; m < 3; ++m) {
            uint8_t* at = formation + offsetof(Formation, monster) + sizeof(uint16_t) * static_cast<size_t>(m);
            const uint16_t id = platform::load_le16(at);
            if (extra_id(id)) platform::store_le16(at, mapping[id - kMonsterDiscCount]);
            else if (id >= kFirstUnknownId && id < kFormationNone) platform::store_le16(at, kFormationNone);
        }
    }
    for (int32_t r = 0; r < kRankEntries; ++r) {
        uint8_t* entry = data + offsetof(SaveCtx, rank) + sizeof(RankEntry) * static_cast<size_t>(r);
        for (int32_t p = 0; p < 3; ++p) {
            uint8_t* at = entry + sizeof(RankEntry::Pair) * static_cast<size_t>(p) + offsetof(RankEntry::Pair, monster);
            const uint16_t id = platform::load_le16(at);
            if (id == kRankNone || !extra_id(id)) continue;
            const uint16_t now = mapping[id - kMonsterDiscCount];
            platform::store_le16(at, now == kFormationNone ? kRankNone : now);
        }
    }
    save_write_new_monster_keys(data);
    if (counts.moved || counts.removed || counts.given_new_record)
        std::printf("[save] new monsters: %d moved to their current ids, %d removed (their mod is not installed), %d "
                    "given a new record\n",
                    counts.moved, counts.removed, counts.given_new_record);
    return counts;
}

void save_write_new_monster_keys(uint8_t* data) {
    for (int32_t j = 0; j < kNewMonsterCount; ++j) platform::store_le64(key_at(data, j), current_key(j));
}
