/*
 * Builds a mission script and a flat terrain file as byte vectors, and puts such a file into a
 * disc's content. The script builder fills a zeroed buffer of fixed size in layers: header, bases,
 * placements, entry offsets, then commands. Defaults for units and commands go in before the
 * listed ones, which overwrite them, so that order must stay. Indexes in the spec are used as
 * given, without a range check.
 */
#include "tools/testdisc/missions.h"

#include <algorithm>
#include <iterator>

namespace testdisc {

namespace {

constexpr size_t kScriptBytes = 16688;
// Eight records of 17 bytes fill 16 to 151, right up to the reward at 152, so a base index runs
// from 0 to 7.
constexpr size_t kBasesAt = 16, kBaseBytes = 17;
constexpr size_t kRewardGoldAt = 152;
constexpr size_t kWinMessagesAt = 156, kLoseMessagesAt = 162;
constexpr size_t kPlacementsAt = 168;
constexpr size_t kPlacementBytes = 8;
constexpr int kPlacements = 16;
constexpr int kCommands = 1024;
constexpr size_t kEntryA = 296, kEntryB = 298;
constexpr uint8_t kBlockEnd = 0xFF;
constexpr uint8_t kNotDeployed = 2;
constexpr size_t kTerrainBytes = 41248;
constexpr size_t kTerrainCellsAt = 33124;
constexpr size_t kTerrainCells = 90 * 90;

void put16(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v >> 8);
    at[1] = static_cast<uint8_t>(v);
}

}  // namespace

std::vector<uint8_t> build_mission_script(const MissionSpec& spec) {
    std::vector<uint8_t> s(kScriptBytes, 0);
    s[0] = spec.day_night;
    s[2] = spec.start_day;
    s[3] = spec.start_hour;
    s[4] = spec.start_minute;
    s[5] = spec.end_day;
    s[6] = spec.end_hour;
    s[7] = spec.end_minute;
    s[kRewardGoldAt] = spec.reward_gold;
    std::copy(std::begin(spec.reward_cards), std::end(spec.reward_cards), &s[kRewardGoldAt + 1]);
    for (int k = 0; k < 3; ++k) {
        put16(&s[kWinMessagesAt + 2 * k], spec.win_msg[k]);
        put16(&s[kLoseMessagesAt + 2 * k], spec.lose_msg[k]);
    }
    for (const MissionBaseSpec& b : spec.bases) {
        uint8_t* at = &s[kBasesAt + kBaseBytes * static_cast<size_t>(b.base)];
        at[1] = b.owner;
        at[3] = b.role;
        at[4] = b.facility[0];
        at[5] = b.facility[1];
        at[6] = b.capture_gold;
        at[7] = b.capture_card;
    }
    // A zero mode would mean a start in base 0, so all sixteen units are marked as not deployed
    // before the listed ones are written.
    for (int u = 0; u < kPlacements; ++u) s[kPlacementsAt + kPlacementBytes * u + 2] = kNotDeployed;
    for (const MissionPlacementSpec& p : spec.placements) {
        uint8_t* at = &s[kPlacementsAt + kPlacementBytes * static_cast<size_t>(p.unit)];
        at[2] = p.mode;
        at[3] = p.base;
        put16(at + 4, static_cast<uint16_t>(p.x));
        put16(at + 6, static_cast<uint16_t>(p.z));
    }
    put16(&s[kEntryA], mission_command_offset(spec.entry_a));
    put16(&s[kEntryB], mission_command_offset(spec.entry_b));
    for (int i = 0; i < kCommands; ++i) s[mission_command_offset(i)] = kBlockEnd;
    for (const MissionCommand& c : spec.commands) {
        uint8_t* at = &s[mission_command_offset(c.index)];
        // Operands past byte 15 fill the command's data record, the next one.
        int span = 16;
        // A word at offset 14 ends with the record and keeps the span at 16; a word at 15 or a
        // byte at 16 makes it 32.
        for (auto [offset, v] : c.words) span = std::max(span, offset + 2 > 16 ? 32 : 16);
        for (auto [offset, v] : c.bytes) span = std::max(span, offset + 1 > 16 ? 32 : 16);
        // This also removes the block-end mark from a data record, and wipes whatever an earlier
        // entry put there. A command with a data record can have index 1022 at most.
        std::fill(at, at + span, 0);
        at[0] = c.kind;
        at[1] = c.op;
        for (auto [offset, v] : c.words) put16(at + offset, v);
        for (auto [offset, v] : c.bytes) at[offset] = v;
    }
    return s;
}

std::vector<uint8_t> build_flat_terrain(uint8_t cell) {
    std::vector<uint8_t> t(kTerrainBytes, 0);
    std::fill(t.begin() + kTerrainCellsAt, t.begin() + kTerrainCellsAt + kTerrainCells, cell);
    return t;
}

void put_disc_file(platform::dvd::disc_image::GcmContent& content, const std::string& name,
                   std::vector<uint8_t> bytes) {
    for (auto& file : content.files) {
        if (file.path == name) {
            // Only the data changes; the entry keeps its place in the list and its other fields.
            file.data = std::move(bytes);
            return;
        }
    }
    content.files.push_back({name, std::move(bytes)});
}

}  // namespace testdisc
