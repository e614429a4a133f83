/*
 * Turns big-endian numbers in loaded game files into the host's byte order, in place, for three
 * kinds of file recognised by name alone. A loaded buffer goes through name classification, then
 * an exact size check, and only then a swap. Terrain and world map files are treated as flat runs
 * of 32-bit words, while mission scripts need a walk over their records, guided by a table of each
 * opcode's operands. The same operand table is served to other code by opcode or by position.
 * Conversion leaves no mark in the buffer, so each load must be converted once: on a little-endian
 * host a second pass would swap everything back.
 */
#include "port/core/src/gamedata/file_convert.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/base/byte_order.h"

namespace {

// Conversion only distinguishes U8 from the rest: U16 and S16 are swapped alike, since sign does
// not affect byte order.
constexpr uint8_t U8 = 1, U16 = 2, S16 = 3;
// Operand roles have no effect on swapping; they are carried in the table for callers that fetch
// an opcode's info.
constexpr uint8_t kNone = 0, kMessage = 1, kGoto = 2, kBranch = kMissionOperandBranch, kFlag = 4, kSide = 5,
                  kUnit = 6, kUnitOrNone = 7, kBase = 8, kArena = 9;

// Each entry gives width, byte offset from the start of the command's first record, then role.
// Offsets start at 2 because byte 0 marks a command and byte 1 is the opcode.
#define OPERANDS(name, ...) constexpr MissionOperand name[] = {__VA_ARGS__};
OPERANDS(op12, {U16, 2, kNone}, {U16, 4, kNone})
OPERANDS(op13, {U8, 2, kNone}, {U8, 3, kNone})
OPERANDS(op14, {U8, 2, kNone}, {U8, 3, kNone})
OPERANDS(op18, {U8, 2, kFlag}, {U8, 3, kNone})
OPERANDS(op19, {U8, 2, kNone}, {U8, 3, kNone}, {U8, 4, kNone})
// Opcodes 20 and 55 read bytes 2 and 3 as a side and a unit slot, as 44 and 65 do:
// with those roles the map script refuses a side past 1 or a slot past 8 in them
// with its line, like every other side and slot operand, instead of acting on no unit.
OPERANDS(op20, {U8, 2, kSide}, {U8, 3, kUnit}, {U8, 4, kNone})
OPERANDS(op21, {U8, 2, kBase}, {U8, 3, kNone})
OPERANDS(op22, {U16, 2, kMessage}, {U8, 4, kNone}, {U8, 5, kNone}, {U16, 6, kNone})
OPERANDS(op23, {U8, 8, kBase}, {U8, 9, kNone})
OPERANDS(op24, {S16, 2, kNone}, {S16, 4, kNone}, {S16, 6, kNone}, {U8, 14, kNone})
OPERANDS(op25, {U16, 2, kNone})
OPERANDS(op26, {U16, 2, kNone})
OPERANDS(op27, {U16, 2, kGoto})
OPERANDS(op28, {U8, 2, kFlag}, {U8, 3, kNone})
OPERANDS(op29, {U8, 2, kBase}, {U8, 3, kNone}, {U8, 4, kNone})
OPERANDS(op32, {U8, 3, kNone}, {U8, 5, kUnit}, {U16, 6, kBranch}, {U16, 8, kBranch})
OPERANDS(op33, {S16, 2, kNone}, {S16, 4, kNone}, {U16, 6, kNone}, {U8, 10, kUnit}, {U8, 11, kArena},
         {U16, 12, kBranch}, {U16, 14, kBranch})
OPERANDS(op34, {U8, 2, kBase}, {U8, 4, kUnit}, {U16, 6, kBranch}, {U16, 8, kBranch})
OPERANDS(op35, {U16, 2, kNone}, {U8, 4, kNone}, {U8, 5, kNone}, {U8, 6, kNone})
OPERANDS(op36, {U8, 2, kNone}, {U8, 3, kNone})
OPERANDS(op37, {U8, 2, kNone})
OPERANDS(op38, {U8, 2, kNone})
OPERANDS(op39, {U8, 2, kNone})
OPERANDS(op40, {U8, 2, kNone})
OPERANDS(op41, {U8, 3, kUnit}, {U8, 4, kNone}, {U8, 5, kNone}, {U8, 6, kNone}, {U8, 7, kNone}, {U8, 8, kNone},
         {U8, 9, kNone}, {U8, 10, kNone}, {U8, 11, kNone}, {U8, 12, kNone}, {U8, 13, kNone}, {U8, 14, kNone},
         {U8, 15, kNone}, {U8, 16, kNone}, {U8, 17, kNone}, {U8, 18, kNone}, {U8, 19, kNone}, {U8, 20, kNone})
OPERANDS(op42, {U8, 2, kNone}, {U8, 3, kUnit}, {U8, 4, kNone})
OPERANDS(op43, {U16, 2, kNone}, {U8, 4, kNone})
OPERANDS(op44, {U8, 2, kSide}, {U8, 3, kUnit})
// Opcode 45's base byte counts only for a placement into a base, which the
// interpreter checks itself; on the map the byte is unread.
OPERANDS(op45, {U8, 2, kSide}, {U8, 3, kUnit}, {U8, 4, kNone}, {U8, 5, kNone}, {S16, 6, kNone}, {S16, 8, kNone},
         {U8, 10, kSide}, {U8, 11, kUnit})
OPERANDS(op46, {U8, 2, kSide}, {U8, 3, kUnit})
OPERANDS(op47, {U8, 2, kUnit}, {U8, 3, kNone}, {U8, 4, kNone}, {U8, 5, kNone})
OPERANDS(op48, {U16, 2, kBranch}, {U16, 4, kBranch})
OPERANDS(op49, {U16, 2, kBranch}, {U16, 4, kBranch})
// Opcode 50 compares its byte with a base's owner, which may be 2 (nobody).
OPERANDS(op50, {U8, 2, kBase}, {U8, 3, kNone}, {U16, 4, kBranch}, {U16, 6, kBranch})
OPERANDS(op51, {U16, 2, kBranch}, {U16, 4, kBranch}, {U8, 6, kBase})
OPERANDS(op52, {U8, 2, kFlag}, {U8, 3, kNone}, {U16, 4, kBranch}, {U16, 6, kBranch})
OPERANDS(op53, {U8, 3, kNone}, {U8, 5, kUnitOrNone}, {U16, 6, kBranch}, {U16, 8, kBranch})
OPERANDS(op54, {S16, 2, kNone}, {S16, 4, kNone}, {U16, 6, kNone}, {U8, 8, kSide}, {U8, 9, kNone},
         {U16, 10, kBranch}, {U16, 12, kBranch})
OPERANDS(op55, {U8, 2, kSide}, {U8, 3, kUnit}, {U8, 4, kBase}, {U16, 6, kBranch}, {U16, 8, kBranch})
OPERANDS(op56, {U8, 2, kNone}, {U8, 3, kNone}, {U16, 4, kBranch}, {U16, 6, kBranch})
OPERANDS(op57, {U8, 2, kNone}, {U8, 3, kNone}, {U8, 4, kNone}, {U16, 6, kBranch}, {U16, 8, kBranch})
OPERANDS(op58, {U8, 2, kNone}, {U16, 4, kBranch}, {U16, 6, kBranch})
OPERANDS(op59, {U16, 2, kNone}, {U16, 4, kBranch}, {U16, 6, kBranch})
OPERANDS(op60, {U8, 2, kSide}, {U8, 3, kNone}, {U16, 4, kBranch}, {U16, 6, kBranch})
OPERANDS(op61, {U16, 2, kNone}, {U16, 4, kNone}, {U16, 6, kBranch}, {U16, 8, kBranch})
OPERANDS(op62, {U16, 2, kBranch}, {U16, 4, kBranch})
OPERANDS(op63, {U16, 2, kBranch}, {U16, 4, kBranch})
OPERANDS(op64, {U16, 2, kNone})
OPERANDS(op65, {U8, 2, kSide}, {U8, 3, kUnit}, {U8, 4, kSide}, {U8, 5, kUnit})
#undef OPERANDS

#define OP(n, extra) {n, extra, uint8_t(sizeof(op##n) / sizeof(MissionOperand)), op##n}
constexpr MissionOpInfo kOps[] = {
    OP(12, 0), OP(13, 0), OP(14, 0), OP(18, 0), OP(19, 0), OP(20, 0), OP(21, 0), OP(22, 0), OP(23, 0), OP(24, 0),
    OP(25, 0), OP(26, 0), OP(27, 0), OP(28, 0), OP(29, 0), OP(32, 0), OP(33, 0), OP(34, 0), OP(35, 0), OP(36, 0),
    OP(37, 0), OP(38, 0), OP(39, 0), OP(40, 0), OP(41, 1), OP(42, 0), OP(43, 0), OP(44, 0), OP(45, 0), OP(46, 0),
    OP(47, 0), OP(48, 0), OP(49, 0), OP(50, 0), OP(51, 0), OP(52, 0), OP(53, 0), OP(54, 0), OP(55, 0), OP(56, 0),
    OP(57, 0), OP(58, 0), OP(59, 0), OP(60, 0), OP(61, 0), OP(62, 0), OP(63, 0), OP(64, 0), OP(65, 0),
};
#undef OP
constexpr int32_t kOpCount = int32_t(sizeof kOps / sizeof kOps[0]);
// Opcodes 12-14, 18-29 and 32-65 make 3 + 12 + 34 = 49 rows. A row dropped or added by accident
// stops the build, so change this number together with the table.
static_assert(kOpCount == 49);

// Stays null for opcodes without a row, such as 15-17, 30 and 31; readers must test for that. Call
// build_table() before reading it.
const MissionOpInfo* g_by_opcode[256];

// The function-local static makes the first caller fill the table while concurrent callers wait,
// so none of them sees it half built. Later calls cost only the initialisation check.
void build_table() {
    // Built once for every thread: the disc check reads scripts beside the game.
    static const bool built = [] {
        for (const MissionOpInfo& op : kOps) g_by_opcode[op.opcode] = &op;
        return true;
    }();
    (void)built;
}

// Header and records together span 304 + 1024 * 16 = 16688 bytes, all of which the script
// conversion may touch.
constexpr size_t kHeaderBytes = 304;
constexpr int32_t kRecords = 1024;
constexpr size_t kRecordBytes = 16;

// Loads the value as big-endian and stores it in host order: bytes 01 2C become 2C 01 (300) on a
// little-endian host. Going through memcpy allows any alignment.
void swap16(uint8_t* p) {
    const uint16_t v = platform::load_be16(p);
    std::memcpy(p, &v, 2);
}

// The uint8_t cast matters: isdigit is undefined for negative values, which a plain char above 127
// can give.
bool digits(const char* p, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isdigit(uint8_t(p[i]))) return false;
    return true;
}

// Compares exactly n characters without regard to case and does not stop at a terminator, so
// callers check the length first.
bool same(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
    return true;
}

}  // namespace

// Only the part after the last slash, backslash or colon counts. The exact lengths follow from the
// patterns: "map012_map_034.dat" has 18 characters and "map012w.dat" has 11. Testing the length
// first keeps the fixed offsets inside the string. A bare ".lsc" is not taken as a script.
int32_t file_convert_kind(const char* name) {
    if (name == nullptr) return kFileOther;
    const char* base = name;
    for (const char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
    const size_t n = std::strlen(base);
    if (n > 4 && same(base + n - 4, ".lsc", 4)) return kFileMissionScript;
    if (n == 18 && same(base, "map", 3) && digits(base + 3, 3) && same(base + 6, "_map_", 5) && digits(base + 11, 3) &&
        same(base + 14, ".dat", 4))
        return kFileTerrain;
    if (n == 11 && same(base, "map", 3) && digits(base + 3, 3) && same(base + 6, "w.dat", 5)) return kFileWorldMap;
    return kFileOther;
}

// Takes no size, so the caller must guarantee the full header and all 1024 records. Returns the
// number of 16-bit values swapped, which is at least 40: 6 + 32 + 2 from the header.
int32_t mission_script_convert(uint8_t* script) {
    build_table();
    int32_t count = 0;
    for (size_t at = 156; at <= 166; at += 2, ++count) swap16(script + at);
    // Sixteen 8-byte entries starting at 172; only the first two halfwords of each are swapped,
    // and the other four bytes stay as they are.
    for (size_t i = 0; i < 16; ++i, count += 2) {
        swap16(script + 172 + 8 * i);
        swap16(script + 174 + 8 * i);
    }
    swap16(script + 296);
    swap16(script + 298);
    count += 2;
    // The step is chosen in the body because a command can occupy more than one record.
    for (int32_t r = 0; r < kRecords;) {
        uint8_t* record = script + kHeaderBytes + kRecordBytes * size_t(r);
        // A record starting with 0x4C is no command: it has a single number, at byte 2, and takes
        // one record.
        if (record[0] == 0x4C) {
            swap16(record + 2);
            ++count;
            ++r;
            continue;
        }
        // Byte 1 is an opcode only when byte 0 is zero. Other records and unlisted opcodes are
        // left untouched and stepped over singly.
        const MissionOpInfo* op = record[0] == 0 ? g_by_opcode[record[1]] : nullptr;
        if (op == nullptr) {
            ++r;
            continue;
        }
        for (int k = 0; k < op->operand_count; ++k) {
            const MissionOperand& o = op->operands[k];
            // A command's operands may reach into its extra records, never past the file.
            if (o.kind == U8 || size_t(r) * kRecordBytes + o.offset + 2 > kRecordBytes * kRecords) continue;
            swap16(record + o.offset);
            ++count;
        }
        // Opcode 41 has one extra record, so the walk moves on by two. Otherwise its continuation
        // bytes could be mistaken for a command and swapped.
        r += 1 + op->extra_records;
    }
    return count;
}

size_t file_convert_size(int32_t kind) {
    // Indexed by kind, so the order must match the kind constants; the text table below depends on
    // the same order.
    static constexpr size_t kSizes[4] = {0, kMissionScriptBytes, kTerrainBytes, kWorldMapBytes};
    return kind > kFileOther && kind <= kFileWorldMap ? kSizes[kind] : 0;
}

const char* file_convert_kind_text(int32_t kind) {
    static constexpr const char* kWhat[4] = {"", "a mission script", "a terrain file", "a world map file"};
    return kind > kFileOther && kind <= kFileWorldMap ? kWhat[kind] : "";
}

// Returns 0 for a name that needs no conversion, -1 for a refused file, and otherwise the kind.
// The count is zeroed up front, so it is also valid on the first two. A refused buffer is left
// unmodified.
int32_t file_convert_loaded(const char* name, uint8_t* bytes, size_t size, int32_t* count) {
    if (count != nullptr) *count = 0;
    const int32_t kind = file_convert_kind(name);
    if (kind == kFileOther) return 0;
    if (size != file_convert_size(kind) || bytes == nullptr) {
        // Used unconverted, the game would read every number byte-swapped: the read is refused.
        // Standard output carries the autoplay protocol: warnings go to standard error.
        std::fprintf(stderr, "[file] \"%s\": %zu bytes, %s has %zu: refused\n", name, size,
                     file_convert_kind_text(kind), file_convert_size(kind));
        return -1;
    }
    int32_t swapped = 0;
    if (kind == kFileMissionScript) {
        swapped = mission_script_convert(bytes);
    } else {
        // The loop covers 8281 * 4 = 33124 bytes for terrain or 309 * 4 = 1236 for a world map;
        // these must stay in step with the sizes checked above.
        const size_t words = kind == kFileTerrain ? 8281 : 309;
        for (size_t i = 0; i < words; ++i) {
            const uint32_t v = platform::load_be32(bytes + 4 * i);
            std::memcpy(bytes + 4 * i, &v, 4);
        }
        swapped = int32_t(words);
    }
    if (count != nullptr) *count = swapped;
    return kind;
}

// Builds the table itself, so it works before any script has been converted. Gives null for values
// outside 0-255 and for opcodes without a row.
const MissionOpInfo* mission_script_op_info(int32_t opcode) {
    build_table();
    if (opcode < 0 || opcode > 255) return nullptr;
    return g_by_opcode[opcode];
}

// The index is a position in the table, not an opcode: index 3 gives opcode 18. It reads the
// constant rows directly and needs no table build.
const MissionOpInfo* mission_script_op_at(int32_t index) {
    if (index < 0 || index >= kOpCount) return nullptr;
    return &kOps[index];
}

int32_t mission_script_op_count() { return kOpCount; }
