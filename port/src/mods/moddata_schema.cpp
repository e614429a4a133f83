/*
 * Describes the bytes of the game's moddable records as static data and turns that description
 * into addresses, reads and writes. Small builders make one member each, member lists nest for
 * records within records, and the table list ties a list to a live game array. A caller looks up a
 * table and a member by name, takes the record's address, adds the element's offset, then reads or
 * stores by kind. The address functions check no ranges, so ids, indexes and values have to be
 * checked first. Inner member arrays are defined before the outer ones that refer to them.
 */
#include "port/src/mods/moddata_schema.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/gamedata/dol_tables.h"

namespace {

// Starts from a zeroed member, so a plain value has no indexes, bounds, checker or parallel table
// until one of the builders below adds them.
ModDataMember value(const char* name, uint8_t kind, int32_t offset) {
    ModDataMember m{};
    m.name = name;
    m.kind = kind;
    m.offset = offset;
    return m;
}
ModDataMember array(const char* name, uint8_t kind, int32_t offset, uint16_t n, uint32_t stride) {
    ModDataMember m = value(name, kind, offset);
    m.index_count = 1;
    m.dims[0] = n;
    m.strides[0] = stride;
    return m;
}
// The first index is the outer one and takes the larger stride: anim_win at 28 has strides 4 and
// 2, so [1][0] lies at 32 and [1][1] at 34.
ModDataMember array2(const char* name, uint8_t kind, int32_t offset, uint16_t n0, uint16_t n1, uint32_t s0,
                     uint32_t s1) {
    ModDataMember m = array(name, kind, offset, n0, s0);
    m.index_count = 2;
    m.dims[1] = n1;
    m.strides[1] = s1;
    return m;
}
ModDataMember array3(const char* name, uint8_t kind, int32_t offset, uint16_t n0, uint16_t n1, uint16_t n2,
                     uint32_t s0, uint32_t s1, uint32_t s2) {
    ModDataMember m = array2(name, kind, offset, n0, n1, s0, s1);
    m.index_count = 3;
    m.dims[2] = n2;
    m.strides[2] = s2;
    return m;
}
// The offset names the byte or u16 that holds the field, and the shift counts from that unit's
// lowest bit. The masks are built as (1u << width) - 1, so a width has to stay below 32.
ModDataMember bits(const char* name, int32_t offset, uint8_t unit, uint8_t shift, uint8_t width) {
    ModDataMember m = value(name, kModBits, offset);
    m.bit_unit = unit;
    m.bit_shift = shift;
    m.bits = width;
    return m;
}
// Offsets in sub count from the start of the nested record, not of the outer one, which lets one
// list serve several tables: kUnit is used by missions, start units and debug duels.
ModDataMember record(const char* name, int32_t offset, ModDataMemberList sub) {
    ModDataMember m = value(name, kModRecord, offset);
    m.sub = sub;
    return m;
}
ModDataMember record_array(const char* name, int32_t offset, uint16_t n, uint32_t stride, ModDataMemberList sub) {
    ModDataMember m = array(name, kModRecord, offset, n, stride);
    m.sub = sub;
    return m;
}
// Takes and returns the member by value, so it can wrap any other builder. The limits are
// inclusive and are only recorded here; the store function does not look at them.
ModDataMember bounded(ModDataMember m, int64_t min, int64_t max) {
    m.has_bounds = 1;
    m.min = min;
    m.max = max;
    return m;
}
// For members whose accepted values are no single range. The checker's address also serves as a
// mark, see moddata_member_names_arena.
ModDataMember checked(ModDataMember m, ModDataChecker checker, const char* hint) {
    m.checker = checker;
    m.hint = hint;
    return m;
}
// A text member has no bytes in the record: its offset is a plain 0, moddata_member_read returns
// false for it and moddata_store_value does nothing.
ModDataMember text(const char* name, uint16_t base, uint16_t step, uint16_t limit) {
    ModDataMember m = value(name, kModText, 0);
    m.text_base = base;
    m.text_step = step;
    m.text_limit = limit;
    return m;
}
// Moves the member out of the record into a table of its own, indexed by the record's first id.
// Monster 5's card_number, with stride 2, lies 10 bytes into monster_card_numbers, whatever record
// address is passed.
ModDataMember parallel(ModDataMember m, void* table, uint32_t stride) {
    m.parallel = table;
    m.parallel_stride = stride;
    return m;
}

// Takes the array by reference so that the count comes from its type and cannot drift from the
// entries. The list keeps a pointer, so the array must live as long as the list does; the ones
// here are static.
template <size_t N>
ModDataMemberList list(const ModDataMember (&members)[N]) {
    return {members, int32_t(N)};
}

constexpr const char* kModuleHint =
    "a special-attack module (one of the 50 slots of Z_MODULE.MRG that hold one: 8, 9, 10, 20, 30, ..., 299, 310; "
    "docs/mods.md) or 4095 (none)";
constexpr const char* kMonsterIdHint =
    "a playable monster (0 to 176), 255 (none) or a new monster's id (187 to 9999, not a reserved id)";
constexpr const char* kItemHint = "an item (0 to 60) or 255 (none)";
constexpr const char* kArenaHint =
    "an arena that can hold a battle (0 to 18 on the retail disc: 19 has no camera position and hangs the battle, 20 "
    "and more crash it; arena 19 or a new arena 20 to 49 that the mod defines with [new_arena.<id>])";

// Whether the arena can hold a battle depends on the mod's arenas: the data reader asks once they are known.
constexpr int64_t kLastModArena = 49;
// Checks just the widest range, 0 to 49. Its address is what marks a member as naming an arena, so
// giving such a member another checker also changes the answer of moddata_member_names_arena.
bool check_battle_arena(int64_t value) { return value >= 0 && value <= kLastModArena; }

const ModDataMember kAbility[] = {
    bounded(value("req_level", kModU8, 0), 0, 99), value("kind", kModU8, 1), value("value", kModU16, 2),
    text("name", 801, 3, 0)};
const ModDataMember kBattleArt[] = {bounded(value("req_level", kModU8, 0), 0, 99), value("kind", kModU8, 1),
                                    value("value", kModU16, 2)};
const ModDataMember kSpecial[] = {bounded(value("req_level", kModU8, 0), 0, 99), value("target_kind", kModU8, 1),
                                  value("target_mode", kModU8, 2),  value("eff_up", kModU8, 3),
                                  value("eff_val", kModU16, 4),     value("eff_val2", kModU16, 6)};

// The offsets cover the 60-byte record given in kTablesList: anim_win ends at 36, battle_art at
// 40, special at 48, and three abilities of 4 bytes end at 60. The growth_class limit of 11
// matches the 12 classes of the growth table. fx_module and fx_arg share the two bytes at 14: with
// bytes FF 5F, read as a little-endian u16 0x5FFF, fx_module is 0xFFF (4095) and fx_arg, the high
// half of byte 15, is 5.
const ModDataMember kMonster[] = {
    bits("class_id", 0, 1, 0, 4),
    bounded(bits("growth_class", 0, 1, 4, 4), 0, 11),
    bits("slot_mask", 1, 1, 0, 4),
    bounded(bits("energy", 1, 1, 4, 4), 0, 12),
    bits("move_kind", 2, 1, 0, 4),
    bounded(bits("speed", 2, 1, 4, 4), 0, 4),
    value("size_class", kModU8, 3),
    value("luck", kModU8, 4),
    value("initiative", kModU8, 5),
    array("aff", kModU8, 6, 3, 1),
    value("unk9", kModU8, 9),
    bounded(value("book_order", kModU16, 10), 0, 9999),
    bounded(value("alpha_order", kModU16, 12), 0, 9999),
    checked(bits("fx_module", 14, 2, 0, 12), moddata_check_special_module, kModuleHint),
    bits("fx_arg", 15, 1, 4, 4),
    value("base_hp", kModU16, 16),
    value("base_atk", kModU16, 18),
    value("base_def", kModU16, 20),
    value("size_x", kModU16, 22),
    value("size_y", kModU16, 24),
    value("size_z", kModU16, 26),
    array2("anim_win", kModU16, 28, 2, 2, 4, 2),
    record("battle_art", 36, list(kBattleArt)),
    record("special", 40, list(kSpecial)),
    record_array("ability", 48, 3, 4, list(kAbility)),
    parallel(bounded(value("card_number", kModU16, 0), 0, 9999), monster_card_numbers, 2),
    parallel(bounded(value("basic_effect", kModU8, 0), 0, 186), monster_basic_effects, 1),
    text("name", 183, 1, 0),
    text("battle_art_name", 427, 1, 0),
    text("battle_art_desc", 1680, 1, 182),
    text("special_name", 614, 1, 0),
    text("special_desc", 1863, 1, 182),
};

// Two 4-bit fields share each of the first two bytes, the one with shift 0 in the low half. The
// growth_class limit of 9 matches the 10 rows of marshal_growth.
const ModDataMember kMarshal[] = {
    bounded(bits("growth_class", 0, 1, 0, 4), 0, 9), bounded(bits("battle_power", 0, 1, 4, 4), 0, 10),
    bounded(bits("life_power", 1, 1, 0, 4), 0, 10),  bounded(bits("action_power", 1, 1, 4, 4), 0, 10),
    array("aff", kModU8, 2, 3, 1),                    value("unk5", kModU8, 5),
    value("ability_level", kModU8, 6),                value("ability", kModU8, 7),
    array("unk8", kModU8, 8, 2, 1),                   text("name", 370, 1, 0),
};

// Two u16 units are split unevenly. At 8, bit 0 is start_stock and the 15 bits above it are price,
// so price 500 with start_stock 1 is stored as 500 * 2 + 1 = 1001. At 10, refill_price has 13 bits
// (at most 8191) and max_uses the top 3 (at most 7).
const ModDataMember kSkill[] = {
    value("unk0", kModU8, 0),
    bits("category", 1, 1, 0, 4),
    bits("target_mode", 1, 1, 4, 4),
    value("effect", kModU8, 2),
    value("sub_effect", kModU8, 3),
    value("value", kModU16, 4),
    value("value2", kModU16, 6),
    bits("start_stock", 8, 2, 0, 1),
    bits("price", 8, 2, 1, 15),
    bits("refill_price", 10, 2, 0, 13),
    bits("max_uses", 10, 2, 13, 3),
    checked(bits("fx_module", 12, 2, 0, 12), moddata_check_special_module, kModuleHint),
    bits("fx_arg", 13, 1, 4, 4),
    text("name", 1362, 1, 0),
};

const ModDataMember kGrowth[] = {value("min", kModU8, 0), value("max", kModU8, 1), value("hp", kModU8, 2),
                                 value("unk3", kModU8, 3), value("energy", kModU8, 4)};
// The one array that counts from 1: level[1] is at byte 0 and level[100] at 198, which fills the
// 200-byte record. Index 0 must be refused before an address is made, since the unsigned
// subtraction of first_index would wrap.
ModDataMember exp_level() {
    ModDataMember m = array("level", kModU16, 0, 100, 2);
    m.first_index = 1;
    return m;
}
const ModDataMember kExp[] = {exp_level()};
const ModDataMember kMarshalGrowth[] = {array("period", kModU8, 0, 3, 1)};
const ModDataMember kAffinity[] = {array("bonus", kModU16, 0, 5, 2)};
const ModDataMember kThresholds[] = {array("value", kModU8, 0, 5, 1)};

// 28 bytes, the stride used by the place arrays of arenas and stages; joint_mask's three u32
// values end exactly there.
const ModDataMember kPlace[] = {
    value("model_id", kModU16, 0),      array("pos", kModI16, 2, 3, 2), array("rot_deg", kModI16, 8, 3, 2),
    value("flags_e", kModU8, 14),       value("flags_f", kModU8, 15),   array("joint_mask", kModU32, 16, 3, 4),
};
const ModDataMember kLight[] = {
    value("flags", kModU8, 0),           array("color", kModU8, 1, 4, 1),   array("pos", kModF32, 8, 3, 4),
    array("interest", kModF32, 20, 3, 4), array("desc", kModU32, 32, 6, 4),
};
// Eight lights of 56 bytes start at 16 and end at 464, the stride of the env arrays. Changing
// kLight's size means changing this stride, the env strides and the offsets after them.
const ModDataMember kEnv[] = {
    value("fog_type", kModU8, 0),   array("fog_color", kModU8, 1, 4, 1), value("fog_start", kModF32, 8),
    value("fog_end", kModF32, 12),  record_array("light", 16, 8, 56, list(kLight)),
};
// The blocks follow one another: 20 places end at 560, three envs at 1952, cam_pos_a (10 * 3 * 3
// floats) at 2312, cam_pos_b at 2372 and cam_pos_c at 2432. cam_max at 2444 closes the 2448-byte
// record.
const ModDataMember kArena[] = {
    record_array("place", 0, 20, 28, list(kPlace)),
    record_array("env", 560, 3, 464, list(kEnv)),
    array3("cam_pos_a", kModF32, 1952, 10, 3, 3, 36, 12, 4),
    array2("cam_pos_b", kModF32, 2312, 5, 3, 12, 4),
    array2("cam_pos_c", kModF32, 2372, 5, 3, 12, 4),
    array("cursor_mask", kModU16, 2432, 3, 2),
    value("cursor_mask_b", kModU16, 2438),
    value("cursor_mask_c", kModU16, 2440),
    value("cam_max", kModF32, 2444),
};
// Same layout as the first 1952 bytes of an arena, so the place and env lists are shared; a change
// to either list reaches both tables.
const ModDataMember kStage[] = {
    record_array("place", 0, 20, 28, list(kPlace)),
    record_array("env", 560, 3, 464, list(kEnv)),
};

// The eight bases of a stage, 16 bytes each (`new_stage.<id>.base.<n>.<member>`).
const ModDataMember kStageBase[] = {
    value("x", kModF32, 0),     value("y", kModF32, 4),    value("z", kModF32, 8),
    value("radius", kModU8, 12), value("type", kModU8, 13), value("heading", kModI16, 14),
};

// The order matters here: moddata_member_is_unit_monster_id recognises the id by its position,
// entry 1. An entry put before it would make that test point at another member.
const ModDataMember kUnitMonster[] = {
    bounded(value("level", kModU8, 0), 0, 99),
    checked(value("id", kModU16, 2), moddata_check_monster_id, kMonsterIdHint),
    checked(array("skill", kModU8, 4, 3, 1), moddata_check_item, kItemHint),
};
// Three monsters of 8 bytes after a 2-byte head make 26 bytes, the size of a start unit and the
// stride of a mission's enemies.
const ModDataMember kUnit[] = {
    bounded(value("marshal_level", kModU8, 0), 0, 99),
    value("marshal", kModU8, 1),
    record_array("monster", 2, 3, 8, list(kUnitMonster)),
};
// Eight enemies from byte 6 end at 214. A nested address adds up level by level: enemy 2, monster
// 1, id is 6 + 2 * 26 = 58, then 2 + 8 = 10 more, then 2 more, so byte 70.
const ModDataMember kMission[] = {
    bounded(value("stage", kModU8, 0), 0, 28), bounded(value("deploy_max", kModU8, 1), 0, 10),
    value("allowed", kModU16, 2),              value("required", kModU16, 4),
    record_array("enemy", 6, 8, 26, list(kUnit)),
};
const ModDataMember kDebugDuel[] = {
    checked(value("scene_arg", kModU8, 0), check_battle_arena, kArenaHint),
    bounded(value("variant", kModU8, 1), 0, 2),
    record("foe", 2, list(kUnit)),
};

// The stories have different mission counts, so the 22 in the mission table's id_counts is the
// largest of them and not true of each story.
constexpr int32_t kMissionPerFirst[3] = {22, 21, 10};

// Columns follow ModDataTable: name, data, record size, number of ids, their counts, members,
// description, counts per first id, row starts, room. The record size has to agree with the
// offsets in the member list, since it is the step from one record to the next. The length 13 is
// repeated in moddata_table, so a new table needs both changed. Only the mission table fills the
// last three columns.
const ModDataTable kTablesList[13] = {
    {"monster", game_monster_defs, 60, 1, {kMonsterDiscCount, 0}, list(kMonster), "monster (ids 0..0xBA)", nullptr,
     nullptr, 0},
    {"marshal", game_marshal_defs, 10, 1, {kMarshalCount, 0}, list(kMarshal), "marshal", nullptr, nullptr, 0},
    {"skill", game_skill_defs, 14, 1, {kSkillCount, 0}, list(kSkill), "item", nullptr, nullptr, 0},
    {"growth", game_growth_table, 5, 2, {12, 20}, list(kGrowth), "growth row (class 0..11, level group 0..19)",
     nullptr, nullptr, 0},
    {"exp", game_exp_table, 200, 0, {0, 0}, list(kExp), "experience table", nullptr, nullptr, 0},
    {"marshal_growth", game_marshal_growth, 3, 1, {10, 0}, list(kMarshalGrowth), "marshal growth class", nullptr,
     nullptr, 0},
    {"affinity", game_affinity_bonus, 10, 2, {3, 11}, list(kAffinity), "affinity bonus row (stat 0..2, value 0..10)",
     nullptr, nullptr, 0},
    {"affinity_thresholds", game_affinity_thresholds, 5, 0, {0, 0}, list(kThresholds), "affinity thresholds",
     nullptr, nullptr, 0},
    {"arena", game_arena_defs, 2448, 1, {kArenaCount, 0}, list(kArena), "arena", nullptr, nullptr, 0},
    {"stage", &game_stage_table, 1952, 1, {kStageCount, 0}, list(kStage), "stage", nullptr, nullptr, 0},
    {"mission", mission_defs, 214, 2, {3, 22}, list(kMission),
     "mission (story 0..2 or azmer, vael, lumo; mission 0..21 / 0..20 / 0..9, and new missions after those)",
     kMissionPerFirst, kMissionRowStart, kMissionRoom},
    {"start_unit", game_start_units, 26, 2, {3, 10}, list(kUnit), "start unit (story 0..2, unit 0..9)", nullptr,
     nullptr, 0},
    {"debug_duel", game_debug_duels, 28, 2, {2, 10}, list(kDebugDuel), "debug duel (set 0..1, entry 0..9)", nullptr,
     nullptr, 0},
};

constexpr uint16_t kModuleSlots[50] = {8,   9,   10,  20,  30,  34,  37,  39,  42,  47,  48,  61,  64,
                                       68,  69,  71,  75,  88,  94,  97,  98,  110, 111, 121, 132, 149,
                                       150, 151, 154, 162, 163, 164, 168, 171, 175, 180, 181, 182, 257,
                                       261, 267, 269, 270, 271, 273, 276, 278, 298, 299, 310};

// Copies two bytes rather than casting the pointer, so the unit need not be aligned; the u16 is
// read in the host's byte order. Any unit other than 2 is read as one byte.
uint32_t load_unit(const uint8_t* p, uint8_t unit) {
    if (unit == 2) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    return *p;
}

}  // namespace

ModDataMemberList moddata_stage_base_members() { return list(kStageBase); }

// Out of range gives null, so a caller can walk the tables by counting up until it gets null.
const ModDataTable* moddata_table(int32_t index) {
    if (index < 0 || index >= 13) return nullptr;
    return &kTablesList[index];
}

const ModDataTable* moddata_table_find(const char* name) {
    for (const ModDataTable& t : kTablesList)
        if (std::strcmp(t.name, name) == 0) return &t;
    return nullptr;
}

// Checks neither id: the caller must have compared them with the table's counts. Ids that the
// table does not use are ignored.
uint8_t* moddata_table_record(const ModDataTable* table, uint32_t first, uint32_t second) {
    auto* data = static_cast<uint8_t*>(table->data);
    if (table->id_count == 2) {
        // With row starts, each first id has its own starting row, as rows of unequal number need.
        // Otherwise the rows form a full grid: growth class 3, level group 4 is row 3 * 20 + 4 =
        // 64, at byte 320.
        const uint32_t row = table->row_starts ? uint32_t(table->row_starts[first]) + second
                                               : first * table->id_counts[1] + second;
        return data + size_t(row) * table->record_size;
    }
    if (table->id_count == 1) return data + size_t(first) * table->record_size;
    return data;
}

// Searches one level only. A name inside a nested record has to be looked up in that member's sub
// list.
const ModDataMember* moddata_member_find(const ModDataMemberList& list, const char* name) {
    for (int32_t i = 0; i < list.count; ++i)
        if (std::strcmp(list.members[i].name, name) == 0) return &list.members[i];
    return nullptr;
}

// Tries the full list first, then builds it again name by name, because the "more" ending takes
// room only when something is left out.
std::string moddata_member_names(const ModDataMemberList& list, size_t room) {
    std::string names;
    for (int32_t i = 0; i < list.count; ++i) names += std::string(i ? ", " : "") + list.members[i].name;
    if (names.size() < room) return names;
    names.clear();
    for (int32_t i = 0; i < list.count; ++i) {
        const std::string next = names + (i ? ", " : "") + list.members[i].name;
        const std::string more = ", and " + std::to_string(list.count - i - 1) + " more";
        // A name is taken only if the ending that would follow it fits too, so that stopping at
        // the next name is still possible. With members aa, bb, cc and room 10, "aa, and 2 more"
        // needs 14 bytes, so the first name already fails and the answer is "3 members".
        if (next.size() + more.size() >= room) {
            if (i == 0) return std::to_string(list.count) + " members";
            return names + ", and " + std::to_string(list.count - i) + " more";
        }
        names = next;
    }
    return names;
}

// Bit fields are read from record plus the member's offset and ignore element; the other kinds
// read element, which must already be the final address. The output that does not match the kind
// is set to 0, and either pointer may be null. On false neither output is written.
bool moddata_member_read(const ModDataMember& member, const uint8_t* element, const uint8_t* record, int64_t* integer,
                         double* number) {
    int64_t i = 0;
    double d = 0.0;
    switch (member.kind) {
        case kModU8: i = *element; break;
        case kModI8: i = int8_t(*element); break;
        case kModU16: { uint16_t v; std::memcpy(&v, element, 2); i = v; break; }
        case kModI16: { int16_t v; std::memcpy(&v, element, 2); i = v; break; }
        case kModU32: { uint32_t v; std::memcpy(&v, element, 4); i = v; break; }
        case kModI32: { int32_t v; std::memcpy(&v, element, 4); i = v; break; }
        case kModF32: { float v; std::memcpy(&v, element, 4); d = v; break; }
        case kModBits:
            i = (load_unit(record + member.offset, member.bit_unit) >> member.bit_shift) & ((1u << member.bits) - 1);
            break;
        default: return false;
    }
    if (integer) *integer = i;
    if (number) *number = d;
    return true;
}

// Casts without a range check, so 300 stored in a u8 becomes 44; compare with the bounds and the
// kind's limits first. Signed and unsigned kinds share a case because the stored bytes are the
// same. Floats take number, the rest take integer.
void moddata_store_value(const ModDataMember& member, uint8_t* element, int64_t integer, double number) {
    switch (member.kind) {
        case kModU8:
        case kModI8: *element = uint8_t(integer); break;
        case kModU16:
        case kModI16: { const uint16_t v = uint16_t(integer); std::memcpy(element, &v, 2); break; }
        case kModU32:
        case kModI32: { const uint32_t v = uint32_t(integer); std::memcpy(element, &v, 4); break; }
        case kModF32: { const float v = float(number); std::memcpy(element, &v, 4); break; }
        case kModBits: {
            // element is the record here: a bit field knows its byte.
            uint8_t* unit = element + member.offset;
            // Clears the field's bits, then puts in the new ones, masked so that a value too wide
            // cannot spill into its neighbour. Storing 7 in energy (shift 4, width 4) when the
            // byte is 0x25 uses mask 0xF0 and gives 0x75.
            const uint32_t mask = ((1u << member.bits) - 1) << member.bit_shift;
            const uint32_t v = (load_unit(unit, member.bit_unit) & ~mask) | ((uint32_t(integer) << member.bit_shift) & mask);
            if (member.bit_unit == 2) {
                const uint16_t w = uint16_t(v);
                std::memcpy(unit, &w, 2);
            } else {
                *unit = uint8_t(v);
            }
            break;
        }
        default: break;
    }
}

// Indexed by ModDataKind, so the six entries must keep the order of the enum. Floats, bit fields,
// texts and records get 0 here and in moddata_kind_max, which is no limit for them: a bit field's
// range comes from its width.
int64_t moddata_kind_min(uint8_t kind) {
    static constexpr int64_t kMin[6] = {0, -128, 0, -32768, 0, -2147483648LL};
    return kind < 6 ? kMin[kind] : 0;
}

int64_t moddata_kind_max(uint8_t kind) {
    static constexpr int64_t kMax[6] = {255, 127, 65535, 32767, 4294967295LL, 2147483647LL};
    return kind < 6 ? kMax[kind] : 0;
}

// For a record member the result is the start of the nested record, to be passed as record for the
// members of its sub list. A bit field must not be stored through this address:
// moddata_store_value adds the offset itself and wants the record.
uint8_t* moddata_element_address(const ModDataMember& member, uint8_t* record, uint32_t first_id,
                                 const uint32_t* indexes) {
    uint8_t* p = member.parallel ? static_cast<uint8_t*>(member.parallel) + size_t(first_id) * member.parallel_stride
                                 : record;
    p += member.offset;
    // The subtraction is unsigned, so an index below first_index would give a huge offset instead
    // of a negative one.
    for (int k = 0; k < member.index_count; ++k) p += size_t(indexes[k] - member.first_index) * member.strides[k];
    return p;
}

// Accepts a listed slot, 4095, or any value that a monster or skill in the doldata tables already
// has. The last case lets a mod write back a value found there even when it is not in the list. A
// table that is null is passed over.
bool moddata_check_special_module(int64_t value) {
    for (uint16_t slot : kModuleSlots)
        if (value == slot) return true;
    if (value == 4095) return true;
    const uint8_t* monsters = doldata_table(kDolMonster);
    const uint8_t* skills = doldata_table(kDolSkill);
    for (int32_t i = 0; monsters && i < kMonsterDiscCount; ++i) {
        uint16_t v;
        // 60 and 14 are the monster's record size and the offset of fx_module; the mask drops the
        // 4 bits of fx_arg above it. The skill loop does the same with 14 and 12. These numbers
        // must follow kMonster and kSkill.
        std::memcpy(&v, monsters + 60 * i + 14, 2);
        if ((v & 0xFFF) == value) return true;
    }
    for (int32_t i = 0; skills && i < kSkillCount; ++i) {
        uint16_t v;
        std::memcpy(&v, skills + 14 * i + 12, 2);
        if ((v & 0xFFF) == value) return true;
    }
    return false;
}

// Compares addresses, not names, so it holds only for a pointer into this file's own list, as
// moddata_member_find returns; a copied member fails.
bool moddata_member_is_unit_monster_id(const ModDataMember* member) { return member == &kUnitMonster[1]; }

bool moddata_member_names_arena(const ModDataMember* member) {
    return member != nullptr && member->checker == check_battle_arena;
}

// Ids from the end of the roster up to kMonsterDiscCount are refused although the monster table
// has records for them. Passing does not mean the monster exists: an id from a mod is looked up
// when the edit is applied.
bool moddata_check_monster_id(int64_t value) {
    if ((value >= 0 && value < kRosterMonsterCount) || value == kMonsterByteNone) return true;
    return value >= kMonsterDiscCount && value <= kMonsterIdMax && value != 439 && value != 530 && value != 531;
}

bool moddata_check_item(int64_t value) { return (value >= 0 && value < kSkillCount) || value == 255; }
