/*
 * Compares a converted mission script with its raw big-endian bytes and checks that the values
 * make sense. A first pass marks records that are only data for the command before them, so that
 * later passes neither read them as commands nor accept them as jump targets. The header and
 * command passes check each 16-bit field and list its bytes as allowed to change. The last pass
 * then reports any other byte that differs. Problems are counted in the caller's stats and do not
 * stop the run.
 */
#include "port/src/selftest/mission_script_check.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <initializer_list>

#include "platform/base/byte_order.h"
#include "port/core/src/game/engage/arena_masks.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/gamedata/file_convert.h"
#include "port/src/selftest/selftest_report.h"

namespace {

using platform::load_be16;

// The disc's layout, as the game's own record gives it.
constexpr size_t kHeaderBytes = offsetof(MissionScript, commands);
constexpr int kCommands = kMissionScriptCommands;
constexpr size_t kCommandBytes = sizeof(HubCmd);
constexpr size_t kWinMessages = offsetof(MissionScript, win_msg);
constexpr size_t kMessageCount = 6;  // three win, three lose
// Each placement takes 8 bytes: mode, base, then x and z as 16-bit values; the last two bytes are
// not checked for meaning.
constexpr size_t kPlacements = 170;
constexpr int kPlacementCount = kMissionPlacements;
constexpr size_t kEntryA = offsetof(MissionScript, entry_a);
constexpr size_t kEntryB = offsetof(MissionScript, entry_b);
constexpr uint16_t kLastMessage = 4790;
constexpr uint16_t kNoMessage = 0xFFFF;
constexpr uint16_t kNoEntry = 0xFFF0;
constexpr int kMapEdge = 1440;
constexpr uint8_t kKindCommand = 0;
constexpr uint8_t kKindMarker = 0x4C;
constexpr uint8_t kKindSkipped = 0xFF;
constexpr int kPrintedViolations = 24;
constexpr uint32_t kNoArena = 255;
constexpr size_t kArenaReasonBytes = 200;
constexpr int kOperandU8 = 1;
// Must agree with the role numbers that the operand tables carry, since operand() switches on
// them.
constexpr uint8_t kRoleMessage = 1, kRoleGoto = 2, kRoleBranch = 3, kRoleFlag = 4, kRoleSide = 5, kRoleUnit = 6,
                  kRoleUnitOrNone = 7, kRoleBase = 8, kRoleArena = 9;

// Counterpart of load_be16 for the converted copy. Raw bytes 12 34 read as 0x1234 there, and the
// converted field must give 0x1234 here.
constexpr auto host16 = platform::load_host<uint16_t>;

// Ids 0 to 4790 pass, and so does 0xFFFF, which stands for no message.
bool valid_message(uint16_t id) { return id <= kLastMessage || id == kNoMessage; }

// State for one pass over one script. It keeps only pointers to both buffers, which must each hold
// kMissionScriptBytes and outlive run().
class ScriptCheck {
public:
    ScriptCheck(const char* name, const uint8_t* raw, const uint8_t* host, MissionScriptStats& stats)
        : name_(name), raw_(raw), host_(host), stats_(stats) {}

    // The order matters: the data marks are needed by the target checks and the command pass, and
    // the changed-byte pass needs the list that the header and command passes fill.
    void run() {
        ++stats_.scripts;
        mark_data_records();
        header();
        commands();
        changed_bytes();
    }

private:
    void violation(int command, const char* format, ...) __attribute__((format(printf, 3, 4))) {
        // Counts first and prints afterwards, so the total stays right once printing stops. The
        // counter lives in the shared stats, so the limit of 24 lines holds across all scripts
        // checked with them.
        if (static_cast<int>(stats_.violations++) >= kPrintedViolations) return;
        char text[kSelftestTextBytes];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        std::printf("[files] %s command %d: %s\n", name_, command, text);
    }

    const uint8_t* raw_command(int n) const { return raw_ + kHeaderBytes + kCommandBytes * n; }
    const uint8_t* host_command(int n) const { return host_ + kHeaderBytes + kCommandBytes * n; }

    // Lists bytes that conversion may change; whatever would fall past the script's end is
    // ignored.
    void allow(size_t offset, size_t bytes) {
        for (size_t i = 0; i < bytes && offset + i < kMissionScriptBytes; ++i) listed_[offset + i] = true;
    }

    // A target is a byte offset from the start of the script, not a command number. It must lie
    // past the header, fall on a command boundary and not point into another command's data.
    bool valid_target(uint32_t target) const {
        if (target < kHeaderBytes || target > kMissionScriptBytes - 1 || target % kCommandBytes != 0) return false;
        return !data_[(target - kHeaderBytes) / kCommandBytes];
    }

    void mark_data_records() {
        for (int r = 0; r < kCommands;) {
            // The converted copy serves as well as the raw one here, as kind and opcode are single
            // bytes.
            const uint8_t* c = host_command(r);
            const MissionOpInfo* op = c[0] == kKindCommand ? mission_script_op_info(c[1]) : nullptr;
            if (op == nullptr || op->extra_records == 0) {
                ++r;
                continue;
            }
            if (r + op->extra_records > kCommands - 1)
                violation(r, "op %u needs %u more records but the script ends", c[1], op->extra_records);
            ++stats_.with_data;
            // An op at record 5 with two extra records marks 6 and 7, and the walk goes on at 8.
            // Stepping over them keeps data that happens to start with 0 from being taken for a
            // command.
            for (int k = 1; k <= op->extra_records && r + k < kCommands; ++k) data_[r + k] = true;
            r += 1 + op->extra_records;
        }
    }

    void header() {
        // Indices 0 to 2 are the win messages and 3 to 5 the lose messages, so i = 4 is reported
        // as lose_msg[1].
        for (size_t i = 0; i < kMessageCount; ++i) {
            const size_t at = kWinMessages + 2 * i;
            const uint16_t id = host16(host_ + at);
            allow(at, 2);
            ++stats_.header_values;
            if (!valid_message(id))
                violation(0, "%s_msg[%zu] = 0x%X is not a message id", i < 3 ? "win" : "lose", i % 3, id);
            if (id != load_be16(raw_ + at)) violation(0, "message ids differ from the raw big-endian values");
        }
        for (int i = 0; i < kPlacementCount; ++i) {
            const size_t at = kPlacements + 8 * static_cast<size_t>(i);
            // Signed for the map limits below; the raw comparison casts back to unsigned, or a
            // negative coordinate would never equal its raw value.
            const int16_t x = static_cast<int16_t>(host16(host_ + at + 2));
            const int16_t z = static_cast<int16_t>(host16(host_ + at + 4));
            // Only x and z are listed, so a changed mode or base byte is caught by the last pass.
            allow(at + 2, 4);
            stats_.header_values += 2;
            if (static_cast<uint16_t>(x) != load_be16(raw_ + at + 2) ||
                static_cast<uint16_t>(z) != load_be16(raw_ + at + 4))
                violation(0, "placement[%d] x/z differ from the raw values", i);
            const uint8_t mode = host_[at], base = host_[at + 1];
            if (mode == 0 && base >= 8) violation(0, "placement[%d] garrisoned in base %u", i, base);
            if (mode == 1 && (x < -kMapEdge || x > kMapEdge || z < -kMapEdge || z > kMapEdge))
                violation(0, "placement[%d] outside the 90 x 32 map: (%d, %d)", i, x, z);
        }
        for (size_t at : {kEntryA, kEntryB}) {
            const uint16_t entry = host16(host_ + at);
            allow(at, 2);
            stats_.header_values += 1;
            // 0 and 0xFFF0 are accepted as they are; other entries must point at a command.
            if (entry != 0 && entry != kNoEntry && !valid_target(entry))
                violation(0, at == kEntryA ? "entry A 0x%X is not a command" : "entry B 0x%X is not a command", entry);
        }
    }

    // Checks one operand of the command at record r, first its bytes and then its value by role.
    // The offset counts from the start of the record and may reach into the data records after it.
    void operand(int r, uint8_t opcode, const MissionOperand& o) {
        const size_t at = kHeaderBytes + kCommandBytes * static_cast<size_t>(r) + o.offset;
        // An operand that would run past the script's end is not read.
        if (at + (o.kind == kOperandU8 ? 1 : 2) > kMissionScriptBytes) return;
        uint32_t value = host_[at];
        // A single byte has no byte order, so it is not listed and must equal the raw one.
        if (o.kind != kOperandU8) {
            value = host16(host_ + at);
            allow(at, 2);
            ++stats_.fields16;
            if (value != load_be16(raw_ + at))
                violation(r, "op %u offset %u differs from the raw big-endian value", opcode, o.offset);
        }
        switch (o.role) {
            case kRoleMessage:
                if (!valid_message(static_cast<uint16_t>(value)))
                    violation(r, "op %u message id 0x%X is not in the text table", opcode, value);
                break;
            case kRoleGoto:
                if (!valid_target(value)) violation(r, "op %u goto target 0x%X is not a command", opcode, value);
                break;
            case kRoleBranch:
                // Unlike a goto, a branch may hold 0 or 0xFFFF without naming a command.
                if (value != 0 && value != 0xFFFF && !valid_target(value))
                    violation(r, "op %u branch target 0x%X is not a command", opcode, value);
                break;
            case kRoleFlag:
                if (value >= 16) violation(r, "op %u flag index %u", opcode, value);
                break;
            case kRoleSide:
                if (value >= 2) violation(r, "op %u side %u", opcode, value);
                break;
            case kRoleUnit:
                if (value > 7) violation(r, "op %u unit index %u", opcode, value);
                break;
            case kRoleUnitOrNone:
                // 255 is accepted beside units 0 to 7, which the plain unit role above does not
                // allow.
                if (value >= 8 && value != 255) violation(r, "op %u unit index %u", opcode, value);
                break;
            case kRoleBase:
                if (value >= 8) violation(r, "op %u base index %u", opcode, value);
                break;
            case kRoleArena: {
                // Zeroed so that the message prints as empty text if no reason is filled in.
                char why[kArenaReasonBytes] = {};
                if (value != kNoArena && !arena_can_hold_battle(int32_t(value), why, sizeof why))
                    violation(r, "op %u arena %u: %s", opcode, value, why);
                break;
            }
            default: break;
        }
    }

    // Sorts each record by its first byte. Markers and skipped records are counted and left,
    // unknown kinds are violations, and only real commands go on to their operands.
    void commands() {
        for (int r = 0; r < kCommands; ++r) {
            if (data_[r]) continue;
            const uint8_t* c = host_command(r);
            if (c[0] == kKindMarker) {
                ++stats_.markers;
                // A marker's single 16-bit field sits at offset 2.
                allow(kHeaderBytes + kCommandBytes * r + 2, 2);
                if (host16(c + 2) != load_be16(raw_command(r) + 2))
                    violation(r, "marker mode differs from the raw value");
                continue;
            }
            if (c[0] == kKindSkipped) {
                ++stats_.skipped;
                continue;
            }
            if (c[0] != kKindCommand) {
                violation(r, "kind 0x%02X is not a command (0, 0x4C marker, 0xFF skipped)", c[0]);
                continue;
            }
            ++stats_.commands;
            stats_.opcode_used[c[1]] = true;
            const MissionOpInfo* op = mission_script_op_info(c[1]);
            if (op == nullptr) {
                ++stats_.no_arguments;
                const uint8_t o = c[1];
                // These six opcodes are accepted without an operand layout; any other without one
                // is a violation.
                if (o != 0 && o != 15 && o != 16 && o != 17 && o != 30 && o != 31)
                    violation(r, "opcode %u is in neither interpreter's layout", o);
                continue;
            }
            for (int k = 0; k < op->operand_count; ++k) operand(r, c[1], op->operands[k]);
        }
    }

    // Needs listed_ complete, or properly converted fields would be reported as stray changes.
    void changed_bytes() {
        for (size_t at = 0; at < kMissionScriptBytes; ++at)
            if (host_[at] != raw_[at] && !listed_[at]) {
                // Header bytes belong to no command and are reported under command 0.
                const int command = at < kHeaderBytes ? 0 : static_cast<int>((at - kHeaderBytes) / kCommandBytes);
                violation(command, "byte 0x%zX changed but is in no listed field", at);
            }
    }

    const char* name_;
    const uint8_t* raw_;
    const uint8_t* host_;
    MissionScriptStats& stats_;
    // Set for a record that holds data of an earlier command.
    bool data_[kCommands] = {};
    // One flag per script byte: set where a 16-bit field was checked, so a difference there is
    // expected.
    bool listed_[kMissionScriptBytes] = {};
};

}  // namespace

void mission_script_check(const char* name, const uint8_t* raw, const uint8_t* host, MissionScriptStats& stats) {
    ScriptCheck(name, raw, host, stats).run();
}
