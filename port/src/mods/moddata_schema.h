#pragma once
// The schema of the 13 game tables that mods may change: for every member its
// type, where its bytes lie in the game's record, its element counts and the
// values it accepts. Static data; main thread only for the record addresses.
#include <cstddef>
#include <cstdint>
#include <string>

enum ModDataKind : uint8_t {
    kModU8 = 0,
    kModI8 = 1,
    kModU16 = 2,
    kModI16 = 3,
    kModU32 = 4,
    kModI32 = 5,
    kModF32 = 6,
    kModBits = 7,
    kModText = 8,
    kModRecord = 9,
};

struct ModDataMember;

struct ModDataMemberList {
    const ModDataMember* members;
    int32_t count;
};

using ModDataChecker = bool (*)(int64_t value);

struct ModDataMember {
    const char* name;
    uint8_t kind;
    uint8_t index_count;
    uint8_t bits;          // bit fields: width
    uint8_t has_bounds;
    uint16_t dims[4];
    uint32_t strides[3];
    int32_t offset;        // in the record (bit fields: the byte or u16 that holds them)
    uint32_t first_index;
    int64_t min;
    int64_t max;
    ModDataMemberList sub;
    uint8_t bit_shift;     // bit fields: position of the lowest bit
    uint8_t bit_unit;      // bit fields: 1 (a byte) or 2 (a u16)
    void* parallel;        // a table of its own indexed by the record's first id
    uint32_t parallel_stride;
    uint16_t text_base;
    uint16_t text_step;
    uint16_t text_limit;
    ModDataChecker checker;
    const char* hint;
};

struct ModDataTable {
    const char* name;
    void* data;
    uint32_t record_size;
    uint32_t id_count;
    uint32_t id_counts[2];
    ModDataMemberList members;
    const char* description;
    const int32_t* per_first_counts;
    const int32_t* row_starts;
    int32_t room;
};

const ModDataTable* moddata_table(int32_t index);
// The members of one stage base (x, y, z, radius, type, heading).
ModDataMemberList moddata_stage_base_members();
const ModDataTable* moddata_table_find(const char* name);
uint8_t* moddata_table_record(const ModDataTable* table, uint32_t first, uint32_t second);
const ModDataMember* moddata_member_find(const ModDataMemberList& list, const char* name);
// The members' names joined by ", " in at most room - 1 bytes, whole names only: when
// they do not all fit, the last ones are counted (", and 6 more"), and when not even
// the first fits, all of them ("32 members").
std::string moddata_member_names(const ModDataMemberList& list, size_t room);
// Reads an element: integers (sign-extended) or a float; false for text and records.
bool moddata_member_read(const ModDataMember& member, const uint8_t* element, const uint8_t* record, int64_t* integer,
                         double* number);
// Stores a value by the member's kind (bit fields keep the unit's other bits).
void moddata_store_value(const ModDataMember& member, uint8_t* element, int64_t integer, double number);
int64_t moddata_kind_min(uint8_t kind);
int64_t moddata_kind_max(uint8_t kind);
// The address of an element of a member: indexes already checked.
uint8_t* moddata_element_address(const ModDataMember& member, uint8_t* record, uint32_t first_id,
                                 const uint32_t* indexes);

// The monster id of a unit's monster entry (mission enemies, start units, debug duels).
bool moddata_member_is_unit_monster_id(const ModDataMember* member);
// A member that names the arena a battle is fought in.
bool moddata_member_names_arena(const ModDataMember* member);

bool moddata_check_special_module(int64_t value);
bool moddata_check_monster_id(int64_t value);
bool moddata_check_item(int64_t value);
