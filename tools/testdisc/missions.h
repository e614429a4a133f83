#pragma once
// Mission files described by a test: a mission script (header, unit placements
// and commands) and a stage's terrain of one flat cell type, in the disc's byte
// order, and the way to put them on a disc's content in place of its own.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"

namespace testdisc {

// One 16-byte command: its kind (0 a command, 0x4C a marker, 0xFF a block end),
// its opcode, and big-endian words and single bytes at their offsets in the record;
// offsets 16..31 fill the data record that follows a command that takes one.
struct MissionCommand {
    int index;
    uint8_t kind;
    uint8_t op;
    std::vector<std::pair<int, uint16_t>> words;
    std::vector<std::pair<int, uint8_t>> bytes;
};

// Where one of the sixteen units (0..7 the player's, 8..15 the enemy's) starts:
// mode 0 in a base, 1 on the map, 2 not deployed.
struct MissionPlacementSpec {
    int unit;
    uint8_t mode;
    uint8_t base;
    int16_t x, z;
};

// The mission's part of one base (the stage gives its place and kind): its owner (0 the
// player, 1 the enemy, 2 nobody), its role (1 headquarters), its two facilities and what
// the player's first capture pays. Bases not listed keep all-zero records.
struct MissionBaseSpec {
    int base;
    uint8_t owner;
    uint8_t role = 0;
    uint8_t facility[2] = {0, 0};
    uint8_t capture_gold = 0;    // tens of gold
    uint8_t capture_card = 255;  // skill card id, 255 none
};

struct MissionSpec {
    uint8_t day_night = 0;  // non-zero: the map keeps its night bit and plays dawn and dusk
    uint8_t start_day = 0, start_hour = 12, start_minute = 0;
    uint8_t end_day = 1, end_hour = 0, end_minute = 0;
    uint8_t reward_gold = 0;  // tens of gold
    uint8_t reward_cards[3] = {0, 0, 0};
    uint16_t win_msg[3] = {0, 0, 0}, lose_msg[3] = {0, 0, 0};
    int entry_a = 0, entry_b = 0;  // command indexes
    std::vector<MissionBaseSpec> bases;
    std::vector<MissionPlacementSpec> placements;  // units not listed are not deployed
    std::vector<MissionCommand> commands;           // records not listed end a block
};

// The byte offset of command `index` in a script.
constexpr uint16_t mission_command_offset(int index) { return static_cast<uint16_t>(304 + 16 * index); }

std::vector<uint8_t> build_mission_script(const MissionSpec& spec);
// A terrain file whose heights are all 0 and whose cells are all `cell`.
std::vector<uint8_t> build_flat_terrain(uint8_t cell);
// Replaces the content's file of that name, or adds it.
void put_disc_file(platform::dvd::disc_image::GcmContent& content, const std::string& name,
                   std::vector<uint8_t> bytes);

}  // namespace testdisc
