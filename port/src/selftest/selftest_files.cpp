// Byte order of the disc files that the game uses in place as records: the
// converter's file classes, a synthetic mission script whose every converted field
// is known, and every mission script, terrain and world map file of the disc read
// raw and through the game's loader, compared field by field.
#include <cmath>
#include <initializer_list>
#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/base/byte_order.h"
#include "port/core/src/game/host/os_layer.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/gamedata/file_convert.h"
#include "port/src/selftest/mission_script_check.h"
#include "port/src/selftest/selftest_dvd.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"

namespace {

using platform::load_be32;

// The disc's layout, as the game's own record gives it.
constexpr size_t kHeaderBytes = offsetof(MissionScript, commands);
constexpr int kCommands = kMissionScriptCommands;
constexpr size_t kCommandBytes = sizeof(HubCmd);
constexpr size_t kEntryA = offsetof(MissionScript, entry_a);
constexpr size_t kEntryB = offsetof(MissionScript, entry_b);
// Both bytes are equal, so this value reads the same before and after conversion.
constexpr uint16_t kNoMessage = 0xFFFF;
constexpr uint8_t kKindMarker = 0x4C;
// Base of the file ids passed to the game's loader. The low bits pick the file: scripts add their
// number plus 32 per story, terrain files 0x100 plus the map, world maps 0x200 plus the map.
constexpr uint32_t kCategoryWholeFile = 0x40000000;
// 8281 heights of 4 bytes, so the ids and the tail of a terrain file start at byte 33124.
constexpr size_t kTerrainHeights = 91 * 91;
constexpr size_t kWorldMapValues = 309;
// A sanity bound on top of the comparison with the raw bits: it shows that the 32-bit values
// really make sense as floats.
constexpr float kMaxHeight = 1000.0f;
constexpr float kMaxWorldValue = 2000.0f;
constexpr int kMapFiles = 26;
constexpr char kStoryLetters[3] = {'a', 'v', 'l'};
// Number of scripts for the story letter at the same index above. The sum, 23 + 22 + 11 = 56, is
// the total that disc_scripts() expects.
constexpr int kStoryScripts[3] = {23, 22, 11};

// These read in the machine's own byte order, so they give the right value only from a converted
// buffer. Raw disc bytes go through load_be32 instead.
constexpr auto host16 = platform::load_host<uint16_t>;
constexpr auto host32 = platform::load_host<uint32_t>;
constexpr auto host_f32 = platform::load_host<float>;

// Kinds are decided from the name alone, no file is opened. The near misses each break one part of
// a pattern, such as two digits for three or another extension, and must fall through to
// kFileOther.
void classification(SelftestReporter& report) {
    auto all = [](std::initializer_list<const char*> names, int32_t kind) {
        for (const char* name : names)
            if (file_convert_kind(name) != kind) return false;
        return true;
    };
    report.check(all({"a01.lsc", "V22.LSC", "dbg.lsc", "DVD:/l11.lsc"}, kFileMissionScript),
                 "classify: mission scripts (any case, with a directory or prefix)");
    report.check(all({"map000_map_000.dat", "MAP025_MAP_025.DAT"}, kFileTerrain), "classify: terrain files");
    report.check(all({"map000W.dat", "MAP025W.DAT"}, kFileWorldMap), "classify: world map files");
    report.check(all({"icon/card_a.bin", "Model/MONSTER.MRG", "map00_map_000.dat", "map000W.bin", "lsc"}, kFileOther) &&
                     file_convert_kind(nullptr) == kFileOther,
                 "classify: other files, near misses and NULL are not ours");
}

// Address of command n behind the header. There is no range check: n must lie between 0 and
// kCommands - 1.
uint8_t* command_at(uint8_t* script, int n) { return script + kHeaderBytes + kCommandBytes * n; }

// Builds a script in the disc's big-endian order, converts it in place and compares it with an
// unconverted copy. Fields that should change are read as host values; bytes that should not are
// compared with the copy. It needs no disc file, so a failure here points at the converter itself.
void synthetic_script(SelftestReporter& report) {
    auto* script = static_cast<uint8_t*>(os_heap_alloc(static_cast<int32_t>(kMissionScriptBytes)));
    auto* copy = static_cast<uint8_t*>(os_heap_alloc(static_cast<int32_t>(kMissionScriptBytes)));
    if (script == nullptr || copy == nullptr) {
        report.check(false, "synthetic script: memory");
        // Either allocation may have succeeded alone, so each is freed only if it exists.
        if (script) os_heap_free(script);
        if (copy) os_heap_free(copy);
        return;
    }
    using platform::store_be16;
    std::memset(script, 0, kMissionScriptBytes);
    // 2631 is 0x0A47. Left unconverted, a little-endian machine would read 0x470A, which is 18186,
    // so a missed swap cannot pass.
    store_be16(script + 156, 2631);
    store_be16(script + 162, 291);
    store_be16(script + 166, kNoMessage);
    script[194] = 1;
    // 64196 is the unsigned form of -1340 (65536 - 1340). It tests that the sign survives when the
    // field is read as s16.
    store_be16(script + 196, 64196);
    store_be16(script + 198, 1095);
    store_be16(script + kEntryA, 752);
    store_be16(script + kEntryB, 1024);
    // Fills the whole command area with 0xFF, which marks commands to be skipped. The loop below
    // then clears the first eight, which get real contents.
    std::memset(script + kHeaderBytes, 0xFF, kMissionScriptBytes - kHeaderBytes);
    for (int n = 0; n < 8; ++n) std::memset(command_at(script, n), 0, kCommandBytes);
    uint8_t* c = command_at(script, 0);
    // Byte 0 of a command is its kind and byte 1 its opcode. The 16-bit arguments start at byte 2,
    // so w[0] is at 2, w[1] at 4 and w[2] at 6.
    c[0] = kKindMarker, c[1] = 0x6B;
    store_be16(c + 2, 258);
    c = command_at(script, 1);
    c[1] = 22;
    store_be16(c + 2, 2631);
    c[4] = 2, c[5] = 1;
    store_be16(c + 6, 8);
    // Eight different letters in the part that has no converted fields: swapping any pair of them
    // would show up in the comparison with the copy.
    for (int i = 0; i < 8; ++i) c[8 + i] = static_cast<uint8_t>('A' + i);
    c = command_at(script, 2);
    // Opcode 41 takes two records, so the one after it is plain data.
    c[1] = 41, c[3] = 7;
    c = command_at(script, 3);
    // This data record is made to look like a command: 0x16 is opcode 22, whose first argument is
    // converted. A converter that failed to step over it would turn 0x1234 into 0x3412.
    c[0] = 0x00, c[1] = 0x16;
    store_be16(c + 2, 0x1234);
    c = command_at(script, 4);
    c[1] = 24;
    // 64536 stands for -1000 as s16. The byte at 14 is a single-byte field and must come through
    // unchanged.
    store_be16(c + 2, 64536);
    store_be16(c + 4, 0);
    store_be16(c + 6, 500);
    c[14] = 30;
    c = command_at(script, 5);
    c[1] = 27;
    store_be16(c + 2, 720);
    // Opcodes 30 and 99 have no row in the layout table. Their argument bytes differ from each
    // other, so a swap made without a known layout would be seen.
    c = command_at(script, 6);
    c[1] = 30;
    store_be16(c + 2, 0x4142);
    c = command_at(script, 7);
    c[1] = 99;
    store_be16(c + 2, 0x4344);
    // The copy has to be taken before the conversion, which works in place and leaves no
    // big-endian original.
    std::memcpy(copy, script, kMissionScriptBytes);

    const int32_t converted = mission_script_convert(script);
    auto s16 = [&](size_t at) { return static_cast<int16_t>(host16(script + at)); };
    // Compares a whole command with the copy, for records in which no byte may change.
    auto same_command = [&](int n) {
        return std::memcmp(command_at(script, n), command_at(copy, n), kCommandBytes) == 0;
    };
    report.check(host16(script + 156) == 2631 && host16(script + 162) == 291 && host16(script + 166) == kNoMessage &&
                     host16(script + 158) == 0,
                 "synthetic script: win/lose message ids read back as host u16 through MissionScript");
    report.check(s16(196) == -1340 && s16(198) == 1095 && script[194] == 1,
                 "synthetic script: placement x/z are host s16 (negative value), mode byte unchanged");
    report.check(host16(script + kEntryA) == 752 && host16(script + kEntryB) == 1024,
                 "synthetic script: the two entry points are host u16");
    c = command_at(script, 0);
    report.check(host16(c + 2) == 258 && c[0] == kKindMarker,
                 "synthetic script: marker mode is host u16 (HubCmd.arg.w[0])");
    c = command_at(script, 1);
    report.check(host16(c + 2) == 2631 && c[4] == 2 && c[5] == 1 && host16(c + 6) == 8,
                 "synthetic script: dialogue command read through HubCmd (w[0], b[2], b[3], w[2])");
    report.check(std::memcmp(c + 8, command_at(copy, 1) + 8, 8) == 0,
                 "synthetic script: unread tail bytes of a command are untouched");
    report.check(same_command(3) && command_at(script, 2)[3] == 7,
                 "synthetic script: the second record of opcode 41 is data and is not converted");
    c = command_at(script, 4);
    report.check(static_cast<int16_t>(host16(c + 2)) == -1000 && host16(c + 6) == 500 && c[14] == 30,
                 "synthetic script: opcode 24 s16 and u16 fields, trailing byte");
    report.check(host16(command_at(script, 5) + 2) == 720, "synthetic script: goto target is host u16");
    report.check(same_command(6) && same_command(7), "synthetic script: opcodes without a layout row keep their bytes");
    // Covers the commands from 8 to the last one, which still hold the 0xFF fill.
    bool rest_same = true;
    for (int n = 8; n < kCommands; ++n) rest_same = rest_same && same_command(n);
    report.check(rest_same, "synthetic script: skipped commands are untouched");
    report.check(std::memcmp(script + 300, copy + 300, 4) == 0,
                 "synthetic script: bytes 0x12C to 0x12F (read by nobody) are untouched");
    // The count covers header and commands together. Many fields here are 0 or 0xFFFF and look the
    // same in either order, so a field missed or added by the converter shows only in this number.
    report.check(converted == 47, "synthetic script: number of converted values");

    // Puts the big-endian contents back, then offers them as one command too short. The loader
    // must answer with a negative kind, and the full buffer is compared to show that nothing was
    // converted before the size was rejected.
    std::memcpy(script, copy, kMissionScriptBytes);
    const size_t short_size = kMissionScriptBytes - kCommandBytes;
    const int32_t kind = file_convert_loaded("a01.lsc", script, short_size, nullptr);
    report.check(kind < 0 && std::memcmp(script, copy, kMissionScriptBytes) == 0,
                 "a script of the wrong size is left alone");
    os_heap_free(script);
    os_heap_free(copy);
}

// Reads one file both ways; false (and nothing to free) when either read failed.
struct BothReads {
    std::vector<uint8_t> raw;
    uint32_t raw_length = 0;
    uint8_t* host = nullptr;
    uint32_t host_length = 0;
    bool ok = false;

    BothReads(const char* path, uint32_t id) {
        // Both reads run even if the first one fails, so the host buffer can exist while ok is
        // false.
        const bool raw_ok = selftest_read_raw(path, raw, &raw_length);
        const bool host_ok = selftest_read_converted(path, id, &host, &host_length);
        ok = raw_ok && host_ok;
    }
    ~BothReads() {
        // Goes by the pointer and not by ok, so a buffer is released also when only the raw read
        // failed.
        if (host) os_heap_free(host);
    }
    // The object owns the host buffer; a copy would free it a second time.
    BothReads(const BothReads&) = delete;
    BothReads& operator=(const BothReads&) = delete;
};

// Loads every script of the three stories both ways and lets mission_script_check() compare them,
// gathering the counts in stats. Missing files and wrong sizes are counted apart from violations,
// so a failed check shows whether loading or conversion is to blame.
void disc_scripts(SelftestReporter& report) {
    MissionScriptStats stats;
    int wrong_size = 0, missing = 0;
    char name[16];
    for (int story = 0; story < 3; ++story)
        for (int number = 1; number <= kStoryScripts[story]; ++number) {
            std::snprintf(name, sizeof name, "%c%02d.lsc", kStoryLetters[story], number);
            // Each story has a block of 32 ids, more than its 23 scripts at most, so ids never
            // overlap. For example v22 has story 1 and number 22: 22 + 32 = 54, or 0x40000036.
            BothReads file(name, kCategoryWholeFile + static_cast<uint32_t>(number + 32 * story));
            if (!file.ok) {
                ++missing;
                continue;
            }
            // mission_script_check() is given no lengths, so both buffers must be known to be full
            // size before it reads them.
            if (file.raw_length != kMissionScriptBytes || file.host_length != kMissionScriptBytes) {
                ++wrong_size;
                continue;
            }
            mission_script_check(name, file.raw.data(), file.host, stats);
        }
    uint32_t opcodes_used = 0;
    for (bool used : stats.opcode_used) opcodes_used += used ? 1 : 0;
    std::printf(
        "[files] %u scripts: %u commands (%u opcodes used, %u skipped, %u markers, %u without arguments, %u "
        "two-record), %u 16-bit command fields, %u header values, %u violation(s)\n",
        stats.scripts, stats.commands, opcodes_used, stats.skipped, stats.markers, stats.no_arguments, stats.with_data,
        stats.fields16, stats.header_values, stats.violations);
    report.check(
        stats.scripts == 56 && wrong_size == 0 && missing == 0,
        "all 56 mission scripts (a01..a23, v01..v22, l01..l11) load through the game's loader, 0x4130 bytes each");
    report.check(stats.violations == 0,
                 "mission scripts: every message id, jump target, unit/base/flag index and kind/opcode is valid after "
                 "conversion");
    // For information only: a table row that no script uses is printed but does not fail the
    // group.
    std::printf("[files] opcode table rows no script of the disc uses:");
    for (int32_t i = 0; i < mission_script_op_count(); ++i) {
        const MissionOpInfo* op = mission_script_op_at(i);
        if (!stats.opcode_used[op->opcode]) std::printf(" %u", op->opcode);
    }
    std::printf("\n");
}

// Compares each map's terrain and world map file, raw against loaded. A file of the right size is
// counted as loaded even if its values differ; the difference goes into failures, so the final
// check needs both the counts and zero failures.
void disc_maps(SelftestReporter& report) {
    int failures = 0, terrain = 0, world = 0;
    // Starting from the opposite infinities lets the first valid height set both ends of the
    // range.
    float lowest = INFINITY, highest = -INFINITY;
    char name[32];
    for (int k = 0; k < kMapFiles; ++k) {
        std::snprintf(name, sizeof name, "map%03d_map_%03d.dat", k, k);
        {
            // The inner braces end this object's life before the world map is read, so the terrain
            // buffers are freed first.
            BothReads file(name, kCategoryWholeFile + 0x100 + static_cast<uint32_t>(k));
            if (!file.ok || file.raw_length != kTerrainBytes || file.host_length != kTerrainBytes) {
                ++failures;
            } else {
                ++terrain;
                // Everything behind the heights must be identical to the raw file, as the loader
                // may only swap the floats.
                bool same = std::memcmp(file.host + 4 * kTerrainHeights, file.raw.data() + 4 * kTerrainHeights,
                                        kTerrainBytes - 4 * kTerrainHeights) == 0;
                // The loop stops at the first bad value, and is not entered when the tail already
                // differed.
                for (size_t i = 0; i < kTerrainHeights && same; ++i) {
                    const float h = host_f32(file.host + 4 * i);
                    // The bits are compared as integers. As floats, a NaN would not equal itself
                    // and 0 would equal -0, so the comparison would not be exact.
                    same = host32(file.host + 4 * i) == load_be32(file.raw.data() + 4 * i) && std::isfinite(h) &&
                           std::fabs(h) <= kMaxHeight;
                    // Only heights that passed go into the printed range, so one broken value
                    // cannot distort it.
                    if (same) lowest = std::fmin(lowest, h), highest = std::fmax(highest, h);
                }
                if (!same) {
                    std::printf("[files] %s: heights or ids differ\n", name);
                    ++failures;
                }
            }
        }
        std::snprintf(name, sizeof name, "map%03dW.dat", k);
        BothReads file(name, kCategoryWholeFile + 0x200 + static_cast<uint32_t>(k));
        // The length is tested before the values are read, which keeps the loop below inside both
        // buffers.
        if (!file.ok || file.raw_length != kWorldMapBytes || file.host_length != kWorldMapBytes) {
            ++failures;
            continue;
        }
        ++world;
        bool same = true;
        for (size_t i = 0; i < kWorldMapValues && same; ++i) {
            const float v = host_f32(file.host + 4 * i);
            same = host32(file.host + 4 * i) == load_be32(file.raw.data() + 4 * i) && std::isfinite(v) &&
                   std::fabs(v) <= kMaxWorldValue;
        }
        if (!same) {
            std::printf("[files] %s: values differ\n", name);
            ++failures;
        }
    }
    std::printf("[files] %d terrain files: heights %.2f to %.2f; %d world map files\n", terrain, lowest, highest,
                world);
    report.check(failures == 0 && terrain == kMapFiles && world == kMapFiles,
                 "26 terrain files (91 x 91 finite f32 heights equal the raw big-endian values, ids and tail "
                 "untouched) and 26 world map files load and convert");
}

}  // namespace

// Goes from names to a made-up script to the disc's own files, so the first failure is found at
// the simplest level. The parts share only the reporter, and the result is the number of failed
// checks from all four.
int selftest_files() {
    SelftestReporter report;
    classification(report);
    synthetic_script(report);
    disc_scripts(report);
    disc_maps(report);
    return report.failures();
}
