#include "port/core/src/game/save/save_new_monsters.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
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
constexpr int32_t kTeamSlots = 3;
// The key of the record that holds a set-aside monster's place; the monster's own record
// and key follow it at the next id. No mod's key hash is this word.
constexpr uint64_t kAsideKey = 0x4544495341'5A51ull;  // "QZASIDE"
constexpr uint8_t kAsideMagic = 0xA5;
constexpr uint8_t kNoPlace = 0xFF;
constexpr size_t kNoticeBytes = 320;
constexpr int32_t kNoticeNamed = 4;  // places named in the notice; the rest are counted
constexpr uint8_t kRosterOwnedSeen = 3;  // a roster record's flags below its team
constexpr uint8_t kTeamNoneBits = 10;    // the team of a monster in none

// The place record of a monster set aside: in the roster record before its own, whose
// flags byte is 0 (nothing owned, nothing seen: the game passes it by).
struct AsidePlace {
    uint8_t zero;        // the roster flags byte
    uint8_t magic;
    uint8_t team;        // kNoPlace: in no team
    uint8_t slot;
    uint8_t flags;       // the monster's own roster flags, which its record holds as 0
    uint8_t ranks[2];    // the rank places it held, a bit for each (entry * 3 + place)
    uint8_t unused[13];
};
static_assert(sizeof(AsidePlace) == sizeof(RosterEntry));

struct AsideMonster {
    uint64_t key;
    RosterEntry record;  // flags as the monster has them in play
    uint8_t team, slot;
    uint16_t ranks = 0;
};

constexpr int32_t kRankPlaces = 3;
static_assert(kRankEntries * kRankPlaces <= 16, "a set-aside monster's rank places fit its two bytes");

uint8_t* rank_monster_at(uint8_t* data, int32_t entry, int32_t place) {
    return data + offsetof(SaveCtx, rank) + sizeof(RankEntry) * static_cast<size_t>(entry) +
           sizeof(RankEntry::Pair) * static_cast<size_t>(place) + offsetof(RankEntry::Pair, monster);
}

// The rank places a saved extra id holds.
uint16_t ranks_of(uint8_t* data, int32_t id) {
    uint16_t ranks = 0;
    for (int32_t r = 0; r < kRankEntries; ++r)
        for (int32_t p = 0; p < kRankPlaces; ++p)
            if (platform::load_le16(rank_monster_at(data, r, p)) == id) ranks |= uint16_t(1u << (r * kRankPlaces + p));
    return ranks;
}

uint8_t* roster_at(uint8_t* data, int32_t id) {
    return data + offsetof(SaveCtx, roster) + sizeof(RosterEntry) * static_cast<size_t>(id);
}

uint8_t* key_at(uint8_t* data, int32_t index) {
    return data + offsetof(SaveCtx, new_monster_key) + sizeof(uint64_t) * static_cast<size_t>(index);
}

uint8_t* formation_monster_at(uint8_t* data, int32_t team, int32_t slot) {
    return data + offsetof(SaveCtx, formation) + sizeof(Formation) * static_cast<size_t>(team) +
           offsetof(Formation, monster) + sizeof(uint16_t) * static_cast<size_t>(slot);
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

// Whether index j holds a part of a set-aside monster (its place or its record).
bool aside_at(const std::vector<uint64_t>& keys, int32_t j) {
    return keys[size_t(j)] == kAsideKey || (j > 0 && keys[size_t(j) - 1] == kAsideKey);
}

std::vector<uint64_t> keys_of(uint8_t* data) {
    std::vector<uint64_t> keys(kNewMonsterCount);
    for (int32_t e = 0; e < kNewMonsterCount; ++e) keys[size_t(e)] = platform::load_le64(key_at(data, e));
    return keys;
}

// Where a saved extra id stands in the player's teams (the first place), else none.
void place_of(uint8_t* data, int32_t id, uint8_t* team, uint8_t* slot) {
    *team = *slot = kNoPlace;
    for (int32_t t = 0; t < kTeams; ++t)
        for (int32_t s = 0; s < kTeamSlots; ++s)
            if (platform::load_le16(formation_monster_at(data, t, s)) == id) {
                *team = uint8_t(t);
                *slot = uint8_t(s);
                return;
            }
}

// Gives a monster back its place: its own slot when it is empty, else the team's first empty one.
// False when it was in no team or its team is full.
bool give_place(uint8_t* data, const AsideMonster& m, uint16_t id) {
    if (m.team >= kTeams || m.slot >= kTeamSlots) return false;
    if (platform::load_le16(formation_monster_at(data, m.team, m.slot)) == kFormationNone) {
        platform::store_le16(formation_monster_at(data, m.team, m.slot), id);
        return true;
    }
    for (int32_t s = 0; s < kTeamSlots; ++s)
        if (platform::load_le16(formation_monster_at(data, m.team, s)) == kFormationNone) {
            platform::store_le16(formation_monster_at(data, m.team, s), id);
            return true;
        }
    return false;
}

// The monsters set aside are written from the top of the extra ids down, each as its place
// record and its own record, where no installed mod has a monster. The ones written.
int32_t write_aside(uint8_t* data, const std::vector<AsideMonster>& aside, std::vector<uint64_t>& keys) {
    int32_t written = 0;
    int32_t j = kNewMonsterCount - 1;
    for (const AsideMonster& m : aside) {
        while (j >= 1 && (current_key(j) != 0 || current_key(j - 1) != 0)) --j;
        if (j < 1) break;  // every pair of ids is an installed monster's: nowhere to keep it
        AsidePlace place{};
        place.magic = kAsideMagic;
        place.team = m.team;
        place.slot = m.slot;
        place.flags = m.record.flags;
        platform::store_le16(place.ranks, m.ranks);
        RosterEntry record = m.record;
        record.flags = 0;
        std::memcpy(roster_at(data, kMonsterDiscCount + j - 1), &place, sizeof place);
        std::memcpy(roster_at(data, kMonsterDiscCount + j), &record, sizeof record);
        keys[size_t(j) - 1] = kAsideKey;
        keys[size_t(j)] = m.key;
        ++written;
        j -= 2;
    }
    return written;
}

// The on-screen word of a load that sets monsters aside: their places, and what a save does.
void tell_set_aside(const std::vector<AsideMonster>& aside) {
    static constexpr const char* kSlotNames[kTeamSlots] = {"first", "second", "third"};
    std::string places;
    int32_t named = 0;
    for (const AsideMonster& m : aside) {
        if (m.team >= kTeams || m.slot >= kTeamSlots) continue;
        if (named == kNoticeNamed) {
            places += ", and others";
            break;
        }
        char place[48];
        std::snprintf(place, sizeof place, "%steam %d's %s", named ? ", " : "", int(m.team), kSlotNames[m.slot]);
        places += place;
        ++named;
    }
    char text[kNoticeBytes];
    const int32_t n = int32_t(aside.size());
    std::snprintf(text, sizeof text,
                  "%d new monster%s of a mod that is not installed %s out of play%s%s%s: saves keep %s, and a game "
                  "loaded with the mod installed again gives %s back.",
                  n, n == 1 ? "" : "s", n == 1 ? "is" : "are", places.empty() ? "" : " (", places.c_str(),
                  places.empty() ? "" : ")", n == 1 ? "it" : "them", n == 1 ? "it" : "them");
    const PortServices& port = port_services();
    if (port.save_notice) port.save_notice(text);
}

}  // namespace

NewMonsterRemap save_remap_new_monsters(uint8_t* data, bool from_version_1) {
    NewMonsterRemap counts{};
    std::vector<uint16_t> mapping(kNewMonsterCount, kFormationNone);
    std::vector<int32_t> claimed(kNewMonsterCount, -1);
    std::vector<uint8_t> saved(sizeof(RosterEntry) * kNewMonsterCount);
    std::memcpy(saved.data(), roster_at(data, kMonsterDiscCount), saved.size());
    const auto saved_record = [&](int32_t e) {
        RosterEntry r;
        std::memcpy(&r, saved.data() + sizeof(RosterEntry) * size_t(e), sizeof r);
        return r;
    };
    std::vector<uint64_t> keys = from_version_1 ? std::vector<uint64_t>(kNewMonsterCount, 0) : keys_of(data);
    std::vector<AsideMonster> aside;
    // The monsters an earlier load set aside, whose mod may be back.
    std::vector<AsideMonster> back;
    for (int32_t e = 0; e + 1 < kNewMonsterCount; ++e) {
        if (keys[size_t(e)] != kAsideKey) continue;
        AsidePlace place;
        std::memcpy(&place, saved.data() + sizeof(RosterEntry) * size_t(e), sizeof place);
        AsideMonster m{keys[size_t(e) + 1], saved_record(e + 1), place.team, place.slot,
                       platform::load_le16(place.ranks)};
        m.record.flags = place.flags;
        const int32_t i = place.magic == kAsideMagic && m.key != 0 ? current_index(m.key) : -1;
        if (i >= 0 && i < kNewMonsterCount) back.push_back(m);
        else if (place.magic == kAsideMagic && m.key != 0) aside.push_back(m);
        ++e;  // the monster's own record
    }
    for (int32_t e = 0; e < kNewMonsterCount; ++e) {
        const uint64_t key = keys[size_t(e)];
        if (key == 0 || aside_at(keys, e)) continue;
        const int32_t i = current_index(key);
        if (i < 0 || i >= kNewMonsterCount) {
            AsideMonster m{key, saved_record(e), kNoPlace, kNoPlace};
            place_of(data, kMonsterDiscCount + e, &m.team, &m.slot);
            m.ranks = ranks_of(data, kMonsterDiscCount + e);
            aside.push_back(m);
            ++counts.set_aside;
            continue;
        }
        mapping[size_t(e)] = static_cast<uint16_t>(kMonsterDiscCount + i);
        if (claimed[size_t(i)] < 0) claimed[size_t(i)] = e;
        if (i != e) ++counts.moved;
    }
    for (int32_t j = 0; j < kNewMonsterCount; ++j) {
        uint8_t* record = roster_at(data, kMonsterDiscCount + j);
        if (claimed[size_t(j)] >= 0) {
            std::memcpy(record, saved.data() + sizeof(RosterEntry) * size_t(claimed[size_t(j)]), sizeof(RosterEntry));
        } else if (current_key(j) != 0) {
            RosterEntry fresh{};
            std::memcpy(&fresh, record, sizeof fresh);
            roster_init_from_def(1, &game_monster_defs[kMonsterDiscCount + j], &fresh);
            std::memcpy(record, &fresh, sizeof fresh);
            // A monster given back below takes this record's place whole.
            bool returning = false;
            for (const AsideMonster& m : back) returning = returning || current_index(m.key) == j;
            if (!returning) ++counts.given_new_record;
        } else {
            // No installed mod defines this id: nothing of a monster that was here may stay.
            std::memset(record, 0, sizeof(RosterEntry));
        }
    }
    for (int32_t f = 0; f < kTeams; ++f) {
        for (int32_t m = 0; m < kTeamSlots; ++m) {
            uint8_t* at = formation_monster_at(data, f, m);
            const uint16_t id = platform::load_le16(at);
            if (extra_id(id)) platform::store_le16(at, mapping[id - kMonsterDiscCount]);
            else if (id >= kFirstUnknownId && id < kFormationNone) platform::store_le16(at, kFormationNone);
        }
    }
    for (int32_t r = 0; r < kRankEntries; ++r) {
        for (int32_t p = 0; p < kRankPlaces; ++p) {
            uint8_t* at = rank_monster_at(data, r, p);
            const uint16_t id = platform::load_le16(at);
            if (id == kRankNone || !extra_id(id)) continue;
            const uint16_t now = mapping[id - kMonsterDiscCount];
            platform::store_le16(at, now == kFormationNone ? kRankNone : now);
        }
    }
    // Monsters whose mod is back take their record whole, and their place where it is free.
    for (const AsideMonster& m : back) {
        const int32_t i = current_index(m.key);
        if (claimed[size_t(i)] >= 0) continue;  // the save holds it in play as well: that one wins
        claimed[size_t(i)] = 0;
        RosterEntry record = m.record;
        // A team filled meanwhile leaves the monster owned in no team, not a team's member outside it.
        if (!give_place(data, m, uint16_t(kMonsterDiscCount + i)))
            record.flags = uint8_t((record.flags & kRosterOwnedSeen) | (kTeamNoneBits << 2));
        std::memcpy(roster_at(data, kMonsterDiscCount + i), &record, sizeof record);
        // Its rank places too, where nothing took them meanwhile.
        for (int32_t r = 0; r < kRankEntries; ++r)
            for (int32_t p = 0; p < kRankPlaces; ++p)
                if ((m.ranks & (1u << (r * kRankPlaces + p))) != 0 &&
                    platform::load_le16(rank_monster_at(data, r, p)) == kRankNone)
                    platform::store_le16(rank_monster_at(data, r, p), uint16_t(kMonsterDiscCount + i));
        ++counts.given_back;
    }
    for (int32_t j = 0; j < kNewMonsterCount; ++j) keys[size_t(j)] = current_key(j);
    const int32_t kept = write_aside(data, aside, keys);
    if (kept < int32_t(aside.size()))
        std::printf("[save] new monsters: %d of those set aside found no free ids (every pair is an installed "
                    "monster's) and are lost\n",
                    int32_t(aside.size()) - kept);
    for (int32_t j = 0; j < kNewMonsterCount; ++j) platform::store_le64(key_at(data, j), keys[size_t(j)]);
    if (counts.moved || counts.set_aside || counts.given_back || counts.given_new_record)
        std::printf("[save] new monsters: %d moved to their current ids, %d set aside (their mod is not installed), "
                    "%d given back (their mod is installed again), %d given a new record\n",
                    counts.moved, counts.set_aside, counts.given_back, counts.given_new_record);
    if (!aside.empty()) tell_set_aside(aside);
    return counts;
}

void save_write_new_monster_keys(uint8_t* data) {
    const std::vector<uint64_t> keys = keys_of(data);
    for (int32_t j = 0; j < kNewMonsterCount; ++j) {
        const uint64_t now = current_key(j);
        // A monster set aside keeps its key and its place record theirs while no mod takes the id.
        if (now == 0 && aside_at(keys, j)) continue;
        platform::store_le64(key_at(data, j), now);
    }
}
