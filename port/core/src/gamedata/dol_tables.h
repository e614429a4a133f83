#pragma once
// The 17 tables of the game that live inside main.dol: read once per disc,
// converted to host records, checked, and compared with the retail bytes.
// Main thread only.
#include <cstddef>
#include <cstdint>

constexpr int32_t kDolTableCount = 17;
constexpr size_t kDolMessageBytes = 200;

enum DolTableIndex : int32_t {
    kDolMonster = 0,
    kDolCardNumber,
    kDolMarshal,
    kDolSkill,
    kDolGrowth,
    kDolExp,
    kDolMarshalGrowth,
    kDolAffinity,
    kDolAffinityThresholds,
    kDolArena,
    kDolStage,
    kDolMission,
    kDolStartUnit,
    kDolDebugDuel,
    kDolText,
    kDolFont,
    kDolSkillNames,
};

using DolTableReader = int (*)(const uint8_t* image, size_t size, uint8_t* host, char* message, size_t message_size);

struct DolTableDef {
    const char* key;
    const char* name;
    uint32_t address;
    uint32_t size;
    uint32_t host_size;
    DolTableReader reader;
    uint32_t region_address[2];
    uint32_t region_length[2];   // a second length of 0: one region only
    const char* expected_sha1;   // of the regions in the retail main.dol; empty: not known
};

// A table of the disc against the retail game's: unknown where this build holds no
// retail digest of it to compare with.
enum class DolTableOrigin : int32_t { unknown, retail, changed };

// The origin of a table whose SHA-1 is `digest`, against the retail digest `retail` (empty: not known).
DolTableOrigin doldata_origin_of(const char* digest, const char* retail);

struct DolTableStatus {
    const char* key;
    const char* name;
    uint32_t address;
    uint32_t size;
    int32_t read;
    DolTableOrigin origin;
    char message[kDolMessageBytes];
};

// The tables read, and of those the changed ones and the ones not compared.
struct DolTableSummary {
    int32_t read = 0;
    int32_t changed = 0;
    int32_t unknown = 0;
};

// Text bank layout inside main.dol.
constexpr int32_t kTextDiscMessages = 4791;
constexpr int32_t kTextDiscCodes = 179360;
constexpr uint32_t kFontAddress = 0x80148EBC;
constexpr size_t kFontBytes = 65668;

const DolTableDef& doldata_table_def(int32_t index);

void doldata_load_once();
void doldata_reload();
int32_t doldata_read_all(const uint8_t* image, size_t size);
int doldata_read_table(int32_t index, const uint8_t* image, size_t size, uint8_t* host, char* message,
                       size_t message_size);
const uint8_t* doldata_table(int32_t index);
const DolTableStatus* doldata_table_status(int32_t index);
uint32_t doldata_host_size(int32_t index);
DolTableSummary doldata_summary();
// "3 of them changed", or that it is unknown for the tables with no retail digest.
void doldata_changed_text(const DolTableSummary& summary, char* out, size_t size);
int32_t doldata_dol_state();
// Whether this build knows the retail main.dol's digest; without it no disc reads as the retail one.
bool doldata_retail_digest_known();
const char* doldata_dol_sha1();
void doldata_table_sha1(int32_t index, const uint8_t* image, size_t size, char out[41]);
void doldata_table_sha256(int32_t index, const uint8_t* image, size_t size, char out[65]);
const char* doldata_retail_sha1(int32_t index);
int doldata_verdict_text(char* buffer, size_t size);
int doldata_text_bank(const uint32_t** offsets, const uint16_t** codes);
const uint8_t* doldata_font_tpl();
