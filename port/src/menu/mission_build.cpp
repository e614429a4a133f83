/*
 * Builds the player's army for a mission by starting a new game and replaying the scripts of the
 * story's earlier missions into the save. In each script the hub part is walked first, then the
 * block after it, then the blocks that the map part points to, and last one block that wins. Block
 * walks only record their effects in a ReplayState; the effects reach the save when the walk's
 * outcome is accepted, and the Walker carries the script variables on to the next walk. After the
 * replay the required marshals are given where needed and deployed, levels are raised and the
 * result is counted from the save.
 */
#include "port/src/menu/mission_build.h"

#include <cstdio>
#include <cstring>

#include "platform/base/byte_order.h"
#include "platform/base/env_switches.h"
#include "platform/dvd/dvd_file.h"
#include "port/core/src/game/data/game_ids.h"
#include "port/core/src/game/data/game_records.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/mission/script_ctx.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/gamedata/file_convert.h"
#include "port/src/menu/script_walk.h"

namespace {

constexpr int32_t kPlayer = 0;
constexpr const char kStoryCodes[] = "avl";
constexpr int32_t kHubSteps = 4096;
constexpr int32_t kHubSectionLimit = 4;
constexpr int32_t kHubSectionMenu = 2;
constexpr int32_t kBlockDepthMax = 8;
// This limit and the next hold for one walk together with the blocks nested in it, as only reset
// clears the counters. A loop of jumps ends when a command is reached for the fifth time.
constexpr int32_t kReplayStepsMax = 20000;
constexpr uint16_t kVisitsMax = 4;
constexpr int32_t kRecordedMax = 512;
constexpr int32_t kTeamNone = 10;
constexpr int32_t kDeployNone = 8;
constexpr uint16_t kFormationEmpty = 0xFFFF;
constexpr uint8_t kNewMonsterOperand = 186;
constexpr uint16_t kEnemyNoMonster = 255;
constexpr int32_t kEnemyMarshalLast = 56;
constexpr int32_t kLevelsPerClearedStory = 30;
constexpr int32_t kLevelMin = 1;
constexpr int32_t kRewardGoldUnit = 10;
constexpr uint8_t kNoRewardCard = 255;
constexpr uint32_t kMapStartFlags = 10;  // the world map menu, its briefing and Diro Veza Du done
constexpr uint32_t kReadUnitBytes = 32;
constexpr size_t kScriptBufferBytes = 16720;

enum Outcome : int32_t { kDone = 0, kBackToMap = 1, kWon = 2, kLost = 3 };

// What lasts over one script: its variables, the counters and the command range of the map part.
// With collect_masks set, the hub walk only gathers bits in unlocked and touched and leaves the
// save alone, so result may then be null.
struct Walker {
    const MissionScript* script;
    int32_t story, mission;
    int32_t map_first, map_last;
    uint8_t vars[kScriptVars];
    bool known[kScriptVars];
    MissionSelectResult* result;
    bool side;
    bool collect_masks;
    uint32_t unlocked, touched;
};

// The trial state of one block walk. In monster and marshal, 0 or 1 is what this walk has taken or
// given, and -1 means that the save is asked. The recorded pointers lead into the script's
// commands, so the script must outlive them.
struct ReplayState {
    uint8_t vars[kScriptVars];
    bool known[kScriptVars];
    int8_t monster[kScriptMonsterFlags];  // -1 unknown
    int8_t marshal[kScriptTeamSlots];
    const HubCmd* recorded[kRecordedMax];
    int32_t count;
    int32_t steps;
    uint16_t visits[kScriptCommands];
};

// Starts a trial from the Walker's current variables. Filling the int8_t arrays with -1 bytes
// makes each entry read as unknown; old recorded pointers may stay, because count says how many
// are valid.
void reset(ReplayState& st, const Walker& w) {
    std::memcpy(st.vars, w.vars, sizeof st.vars);
    std::memcpy(st.known, w.known, sizeof st.known);
    std::memset(st.monster, -1, sizeof st.monster);
    std::memset(st.marshal, -1, sizeof st.marshal);
    st.count = 0;
    st.steps = 0;
    std::memset(st.visits, 0, sizeof st.visits);
}

bool has_roster(int32_t id) { return id >= 0 && id < kMonsterIdCount && (monster_flags[id] & kMonsterHasRoster); }

// The monster's places in the formations are emptied before it is given up, so that no team goes
// on naming a monster the player no longer owns.
void take_monster(int32_t id) {
    for (int32_t t = 0; t < kTeams; ++t) {
        Formation* f = formation_get(kPlayer, t);
        if (f == nullptr) continue;
        for (uint16_t& place : f->monster)
            if (place == id) place = kFormationEmpty;
    }
    monster_set_team(kPlayer, id, kTeamNone);
    monster_set_owned(kPlayer, id, 0);
}

// One byte holds the id unless it is 186, which says that a big-endian 16-bit id follows in bytes
// 2 and 3: there 01 2C gives 300.
int32_t taken_monster_id(const HubCmd& cmd) {
    return cmd.arg.b[1] == kNewMonsterOperand ? platform::load_be16(cmd.arg.b + 2) : cmd.arg.b[1];
}

// Changes the save at once. A monster already owned is left as it is and not counted as a gift, so
// a repeated gift does not reset its roster entry.
void apply_command(const HubCmd& cmd, MissionSelectResult* r) {
    if (cmd.op == kOpGive) {
        const uint16_t id = cmd.arg.w[0];
        const uint8_t kind = cmd.arg.b[2];
        if (kind == kGiftMonster) {
            if (monster_is_owned(kPlayer, id)) return;
            // The roster entry is filled before the monster is marked as owned; if that fails, the
            // monster stays unowned and the gift is not counted.
            if (!roster_init_from_def(cmd.arg.b[3], monster_def_get(id), monster_roster_get(kPlayer, id))) return;
            monster_set_owned(kPlayer, id, 1);
            monster_set_seen(kPlayer, id, 1);
        } else if (kind == kGiftCard) {
            skill_card_add(id);
        } else {
            start_unit_give(id);
        }
        ++r->gifts;
    } else if (cmd.op == kOpStartUnit) {
        start_unit_give(cmd.arg.b[2]);
        ++r->gifts;
    } else if (cmd.op == kOpTake) {
        if (cmd.arg.b[0] != 0) {
            take_monster(taken_monster_id(cmd));
        } else {
            marshal_set_slot(kPlayer, cmd.arg.b[1], kDeployNone);
            marshal_set_owned(kPlayer, cmd.arg.b[1], 0);
        }
        ++r->removals;
    }
}

// Makes a finished walk real, in the order its commands were met. With the filter on and side
// gifts not wanted, only monster gifts are left out and counted; cards, start units and removals
// still apply, and so do the variables, which later conditions read.
void apply_effects(Walker& w, const ReplayState& st, bool side_filter) {
    for (int32_t i = 0; i < st.count; ++i) {
        const HubCmd& cmd = *st.recorded[i];
        if (side_filter && !w.side && cmd.op == kOpGive && cmd.arg.b[2] == kGiftMonster) {
            ++w.result->side_left_out;
            continue;
        }
        apply_command(cmd, w.result);
    }
    std::memcpy(w.vars, st.vars, sizeof w.vars);
    std::memcpy(w.known, st.known, sizeof w.known);
}

// Keeps the command for apply_effects and notes the new ownership in the trial state right away,
// so that a later condition in the same walk sees a gift the save does not have yet.
void record_command(ReplayState& st, const HubCmd& cmd) {
    if (st.count < kRecordedMax) st.recorded[st.count++] = &cmd;
    const uint8_t* b = cmd.arg.b;
    if (cmd.op == kOpStartUnit) {
        if (b[2] < kScriptTeamSlots) st.marshal[b[2]] = 1;
    } else if (cmd.op == kOpTake) {
        if (b[0] != 0) st.monster[b[1]] = 0;
        else if (b[1] < kScriptTeamSlots) st.marshal[b[1]] = 0;
    } else if (cmd.op == kOpGive) {
        if (b[2] == kGiftMonster && cmd.arg.w[0] < kScriptMonsterFlags) st.monster[cmd.arg.w[0]] = 1;
        else if (b[2] == kGiftStartUnit && cmd.arg.w[0] < kScriptTeamSlots) st.marshal[cmd.arg.w[0]] = 1;
    }
}

// 1 holds, 0 does not, -1 unknown.
int32_t condition(const ReplayState& st, const HubCmd& cmd) {
    // Opcode 52 compares a variable with a value: with variable 3 known to be 7, the operands 3
    // and 7 give 1, while a forgotten variable gives -1. Opcodes 58 and 59 ask for a marshal or a
    // monster, first in the trial state and then in the save. Opcode 63 holds once any story is
    // cleared.
    const uint8_t* b = cmd.arg.b;
    switch (cmd.op) {
        case 52:
            if (b[0] >= kScriptVars || !st.known[b[0]]) return -1;
            return st.vars[b[0]] == b[1] ? 1 : 0;
        case 58:
            if (b[0] < kScriptTeamSlots && st.marshal[b[0]] >= 0) return st.marshal[b[0]];
            return marshal_is_owned(kPlayer, b[0]) ? 1 : 0;
        case 59: {
            const uint16_t id = cmd.arg.w[0];
            if (id < kScriptMonsterFlags && st.monster[id] >= 0) return st.monster[id];
            return monster_is_owned(kPlayer, id) ? 1 : 0;
        }
        case 63: return save_get_cleared() != 0 ? 1 : 0;
        default: return -1;
    }
}

// Declared ahead because enter_target and block_walk call each other; the depth limit in
// block_walk ends the recursion.
int32_t block_walk(const Walker& w, ReplayState& st, int32_t a, int32_t depth);

// A target met by a walk: 0 goes on (-1 answered), a return or a bad address ends
// the walk (kDone), anything else is walked one level deeper.
int32_t enter_target(const Walker& w, ReplayState& st, uint16_t target, int32_t depth, bool* go_on) {
    *go_on = false;
    if (target == kScriptTargetNext) return *go_on = true, kDone;
    if (target == kScriptTargetReturn) return kDone;
    const int32_t n = script_address_to_command(target);
    if (n < 0) return kDone;
    // A nested block that ends as kDone lets the caller go on with its next command. A win, a loss
    // or a way back to the map stops each level above it with that same outcome.
    const int32_t outcome = block_walk(w, st, n, depth + 1);
    *go_on = outcome == kDone;
    return outcome;
}

// Follows the commands from index a without changing the save and answers how the block ends.
// kDone also covers a bad start, too much depth, a limit reached and an entry that is not a
// command, so a walk cut short still has its recorded effects accepted.
int32_t block_walk(const Walker& w, ReplayState& st, int32_t a, int32_t depth) {
    if (depth > kBlockDepthMax || a < 0 || a >= kScriptCommands) return kDone;
    for (int32_t i = a; i < kScriptCommands;) {
        if (++st.steps > kReplayStepsMax || ++st.visits[i] > kVisitsMax) return kDone;
        const HubCmd& cmd = w.script->commands[i];
        if (cmd.kind == kCmdMarker) {
            ++i;
            continue;
        }
        if (cmd.kind != kCmdCommand) return kDone;
        const uint8_t* b = cmd.arg.b;
        bool go_on = true;
        int32_t outcome = kDone;
        switch (cmd.op) {
            case kOpStop: case kOpReturn: return kDone;
            case kOpBackToMap: return kBackToMap;
            case kOpEnd: return b[0] != 0 ? kWon : kLost;
            case kOpForget:
                if (b[0] < kScriptVars) st.known[b[0]] = false;
                break;
            case kOpSetVar:
                if (b[0] < kScriptVars) st.vars[b[0]] = b[1], st.known[b[0]] = true;
                break;
            case kOpJump: {
                const int32_t n = script_address_to_command(cmd.arg.w[0]);
                // A jump into the map part's own range, or to a bad address, counts as the block
                // being over. Other jumps go on in the same walk at the same depth.
                if (n < 0 || (n >= w.map_first && n <= w.map_last)) return kBackToMap;
                i = n;
                continue;
            }
            case kOpGive: case kOpTake: case kOpStartUnit: record_command(st, cmd); break;
            case kOpEnter32: case kOpEnter33: case kOpEnter34: {
                uint16_t first, second;
                if (!script_two_targets(cmd, &first, &second)) return kDone;
                // Only the first target is walked inside a block; the second is read but not
                // followed.
                outcome = enter_target(w, st, first, depth, &go_on);
                break;
            }
            default: {
                uint16_t first, second;
                if (cmd.op >= kOpConditionFirst && cmd.op <= kOpConditionLast && script_two_targets(cmd, &first, &second)) {
                    // A condition that can be decided goes to its taken or not taken target. For
                    // an unknown one the walk picks the first target that names a block, so that
                    // the block's effects are found; if neither does, it goes on with the next
                    // command.
                    const int32_t holds = condition(st, cmd);
                    uint16_t target = kScriptTargetNext;
                    if (holds >= 0) {
                        uint16_t taken = first, not_taken = second;
                        script_condition_targets(cmd, &taken, &not_taken);
                        target = holds ? taken : not_taken;
                    } else if (first != kScriptTargetNext && first != kScriptTargetReturn) {
                        target = first;
                    } else if (second != kScriptTargetNext && second != kScriptTargetReturn) {
                        target = second;
                    }
                    outcome = enter_target(w, st, target, depth, &go_on);
                } else if (!script_has_descriptor(cmd.op) && cmd.op != kOpNoEffect15 && cmd.op != kOpNoEffect16 &&
                           cmd.op != kOpNoEffect17) {
                    // An opcode without a descriptor ends the walk, apart from the three that are
                    // stepped over as having no effect.
                    return kDone;
                }
                break;
            }
        }
        if (!go_on) return outcome;
        i = script_after(i, cmd);
    }
    return kDone;
}

// The hub part from command 0: gifts and removals applied (or collected as masks);
// the command after its section 2, or -1.
int32_t hub_walk(Walker& w) {
    int32_t section = 0;
    int32_t i = 0;
    // The step limit ends a hub that jumps in circles. A bad jump address makes i negative and
    // ends the loop too; both cases answer -1.
    for (int32_t step = 0; step < kHubSteps && i >= 0 && i < kScriptCommands; ++step) {
        const HubCmd& cmd = w.script->commands[i];
        if (cmd.kind == kCmdMarker) {
            // Once a marker has set the section to 4 or more, later markers no longer change it,
            // so section 2 cannot come up again.
            if (section < kHubSectionLimit) section = cmd.arg.w[0];
            ++i;
            continue;
        }
        if (cmd.kind != kCmdCommand) {
            // The first entry in section 2 that is neither marker nor command closes it. The index
            // after it is where missionsel_replay_script starts the block it plays before the map
            // passes.
            if (section == kHubSectionMenu) return i + 1;
            ++i;
            continue;
        }
        const uint8_t* b = cmd.arg.b;
        if (cmd.op == kOpStop) return -1;
        if (cmd.op == kOpJump) {
            i = script_address_to_command(cmd.arg.w[0]);
            continue;
        }
        if (cmd.op == kOpSetVar && b[0] < kScriptVars) w.vars[b[0]] = b[1], w.known[b[0]] = true;
        if (cmd.op == kOpGive || cmd.op == kOpTake) {
            // The hub has no win or loss to wait for, so its gifts and removals go straight to the
            // save. When collecting, the last command on a slot decides: a unit given and then
            // taken has its touched bit set and its unlocked bit clear.
            if (!w.collect_masks) {
                apply_command(cmd, w.result);
            } else if (cmd.op == kOpTake && b[0] == 0 && b[1] < kScriptTeamSlots) {
                w.unlocked &= ~(1u << b[1]);
                w.touched |= 1u << b[1];
            } else if (cmd.op == kOpGive && b[2] == kGiftStartUnit && cmd.arg.w[0] < kScriptTeamSlots) {
                w.unlocked |= 1u << cmd.arg.w[0];
                w.touched |= 1u << cmd.arg.w[0];
            }
        }
        i = script_after(i, cmd);
    }
    return -1;
}

Walker make_walker(const MissionScript& s, int32_t story, int32_t mission, MissionSelectResult* result, bool side) {
    Walker w{};
    w.script = &s;
    w.story = story;
    w.mission = mission;
    // The map part runs from entry_b to the first block end after it, or to the last command if
    // there is none. A negative map_first means there is no map part to play.
    w.map_first = script_address_to_command(s.entry_b);
    w.map_last = kScriptCommands - 1;
    if (w.map_first >= 0)
        for (int32_t i = w.map_first + 1; i < kScriptCommands; ++i)
            if (s.commands[i].kind == kCmdBlockEnd) {
                w.map_last = i;
                break;
            }
    // The variables were zeroed above and count as known, so a condition that compares an
    // untouched one with 0 holds. They become unknown only through kOpForget.
    for (bool& known : w.known) known = true;
    w.result = result;
    w.side = side;
    return w;
}

// Names for the trace only. A way back to the map is shown as done, since map_pass treats the two
// alike.
const char* outcome_name(int32_t outcome) {
    static const char* const kNames[] = {"done", "done", "WIN", "LOSS"};
    return kNames[outcome & 3];
}

// Pass 0 applies the side blocks and counts the lost ones; pass 1 finds the block that wins.
int32_t map_pass(Walker& w, ReplayState& st, int32_t pass) {
    for (int32_t k = w.map_first + 1; k < w.map_last;) {
        const HubCmd& cmd = w.script->commands[k];
        const int32_t next = script_after(k, cmd);
        uint16_t first, second;
        if (cmd.kind == kCmdCommand && script_two_targets(cmd, &first, &second)) {
            // The condition reads the trial state, so what an earlier block left there must be
            // gone before it is asked.
            reset(st, w);
            const bool is_condition = cmd.op >= kOpConditionFirst && cmd.op <= kOpConditionLast;
            const int32_t holds = is_condition ? condition(st, cmd) : -1;
            const uint16_t targets[2] = {first, second};
            for (int32_t t = 0; t < 2; ++t) {
                const uint16_t target = targets[t];
                if (target == kScriptTargetNext || target == kScriptTargetReturn) continue;
                const int32_t n = script_address_to_command(target);
                // A decided condition rules out one side: when it holds the second target is
                // skipped, when it does not the first is. An undecided one, or a command that is
                // no condition, has both tried.
                if (n < 0 || (is_condition && holds == (t == 0 ? 0 : 1))) continue;
                // Each target starts afresh from the Walker, which in pass 0 may already carry
                // variables from the target before it.
                reset(st, w);
                const int32_t outcome = block_walk(w, st, n, 1);
                if (missionsel_trace_on())
                    std::printf("[missionsel] %c%02d pass %d loop cmd %d op %d -> block %d: %s, %d effect(s)\n",
                                kStoryCodes[w.story], w.mission + 1, pass, k, cmd.op, n, outcome_name(outcome),
                                st.count);
                // Pass 1 only searches. It applies nothing and hands back the start of the first
                // block that wins, which the caller walks again.
                if (pass == 1) {
                    if (outcome == kWon) return n;
                    continue;
                }
                // A lost block is counted and its effects dropped. A winning one is left for pass
                // 1, so that only one win is applied.
                if (outcome == kLost) ++w.result->loss_blocks;
                else if (outcome != kWon) apply_effects(w, st, true);
            }
        }
        k = next;
    }
    return -1;
}

// Counts what the save holds at the end instead of adding up gifts and removals, since a unit can
// be given and later taken again.
void count_final_state(MissionSelectResult* r) {
    r->owned = 0;
    for (int32_t id = 0; id < kMonsterIdCount; ++id)
        if (has_roster(id) && monster_is_owned(kPlayer, id)) ++r->owned;
    r->marshals = 0;
    for (int32_t slot = 0; slot < kScriptTeamSlots; ++slot) r->marshals += marshal_is_owned(kPlayer, slot) ? 1 : 0;
    r->gold = save_get_gold();
    r->cards = skill_card_count();
}

// The required slots whose marshal is owned go to deploy slots 0, 1, 2 ... in order.
int32_t deploy_required(uint32_t required) {
    // All slots are cleared first, so no earlier deployment stays behind. With slots 0, 1 and 3
    // required and only 0 and 3 owned, slot 0 gets place 0, slot 3 gets place 1, slot 1 stays out
    // and the answer is 2.
    for (int32_t slot = 0; slot < kScriptTeamSlots; ++slot) marshal_set_slot(kPlayer, slot, kDeployNone);
    int32_t deployed = 0;
    for (int32_t slot = 0; slot < kScriptTeamSlots; ++slot)
        if ((required & (1u << slot)) && marshal_is_owned(kPlayer, slot)) marshal_set_slot(kPlayer, slot, deployed++);
    return deployed;
}

}  // namespace

// The switch is read on the first call and kept; a later change to it has no effect.
int missionsel_trace_on() {
    static const int on = platform::env_switch_on(platform::EnvSwitch::TraceMissionsel) ? 1 : 0;
    return on;
}

// Answers null when the file is absent, has another size, reads short or is not converted as a
// mission script. Callers then go on without the script.
std::unique_ptr<MissionScript> missionsel_read_script(int32_t story, int32_t mission) {
    char name[64];
    map_script_file_name(story, mission, name, sizeof name);
    DvdFileHandle file{};
    if (!DVDOpenPath(name, &file)) return nullptr;
    if (file.file_length != kMissionScriptBytes) {
        DVDCloseFile(&file);
        return nullptr;
    }
    auto bytes = std::make_unique<uint8_t[]>(kScriptBufferBytes);
    // The read length is rounded up to whole units of 32 bytes, as 100 would become 128. The
    // buffer must hold the rounded length, which the assertion below checks at compile time.
    const int32_t rounded = static_cast<int32_t>((kMissionScriptBytes + kReadUnitBytes - 1) / kReadUnitBytes * kReadUnitBytes);
    static_assert((kMissionScriptBytes + kReadUnitBytes - 1) / kReadUnitBytes * kReadUnitBytes <= kScriptBufferBytes);
    const int32_t read = DVDReadSync(&file, bytes.get(), rounded, 0);
    DVDCloseFile(&file);
    int32_t count = 0;
    // Only the script's own bytes must have arrived; the padding from the rounding may be missing.
    // The conversion works in the buffer, so it has to come before the copy.
    if (read < static_cast<int32_t>(kMissionScriptBytes) ||
        file_convert_loaded(name, bytes.get(), kMissionScriptBytes, &count) != kFileMissionScript)
        return nullptr;
    auto script = std::make_unique<MissionScript>();
    std::memcpy(script.get(), bytes.get(), sizeof(MissionScript));
    return script;
}

// Plays one mission as won and adds what it leaves to the save. The order matters: hub gifts and
// variables come first, because the conditions in the later blocks read them.
void missionsel_replay_script(const MissionScript& script, int32_t story, int32_t mission,
                              const MissionRequest& request, MissionSelectResult* result) {
    Walker w = make_walker(script, story, mission, result, request.side != 0);
    auto st = std::make_unique<ReplayState>();
    const int32_t d = hub_walk(w);
    if (w.map_first >= 0) {
        // The block after the hub is played only if it lies before the map part. It is walked at
        // depth 0 and dropped if it ends in a loss.
        if (d >= 0 && d < w.map_first) {
            reset(*st, w);
            if (block_walk(w, *st, d, 0) != kLost) apply_effects(w, *st, false);
        }
        map_pass(w, *st, 0);
        // Searched only after the side blocks are applied, since their variables and gifts can
        // decide which block is open.
        const int32_t win = map_pass(w, *st, 1);
        if (win < 0) {
            ++result->no_win;
        } else {
            // Pass 1 left the Walker as it was, so this walk repeats the winning one. Its monster
            // gifts count even when side gifts are not wanted, as the filter is off.
            reset(*st, w);
            if (block_walk(w, *st, win, 1) == kWon) apply_effects(w, *st, false);
        }
    }
    if (request.rewards) {
        // The script holds the gold in tens: a reward_gold of 25 adds 250. A mission without a
        // winning block still gets its rewards.
        save_set_gold(save_get_gold() + kRewardGoldUnit * script.reward_gold);
        for (uint8_t card : script.reward_cards)
            if (card != kNoRewardCard) skill_card_add(card);
    }
    ++result->replayed;
}

// Reads from the hub alone which start units it gives or takes, leaving the save unchanged. Story
// and mission only serve the trace of the map passes, so zeros do here.
uint32_t missionsel_hub_unit_masks_of(const MissionScript& script, uint32_t* touched) {
    Walker w = make_walker(script, 0, 0, nullptr, true);
    w.collect_masks = true;
    hub_walk(w);
    if (touched) *touched = w.touched;
    return w.unlocked;
}

uint32_t missionsel_hub_unit_masks(int32_t story, int32_t mission, uint32_t* touched) {
    if (touched) *touched = 0;
    const auto script = missionsel_read_script(story, mission);
    return script ? missionsel_hub_unit_masks_of(*script, touched) : 0;
}

// The average level of the mission's enemy monsters, for an army that matches them. A mission out
// of range, or one without such monsters, gives the lowest level.
int32_t missionsel_auto_level(int32_t story, int32_t mission, int32_t cleared) {
    if (mission < 0 || mission >= missionsel_mission_count(story)) return kLevelMin;
    const MissionDef* def = mission_def_get(story, mission);
    if (def == nullptr) return kLevelMin;
    // Each cleared story adds 30 levels: cleared bits of 3 mean two stories and a bonus of 60.
    const int32_t bonus = kLevelsPerClearedStory * __builtin_popcount(static_cast<uint32_t>(cleared) & 7);
    int32_t n = 0, sum = 0;
    for (const StartUnitDef& unit : def->enemy) {
        // A unit with a marshal id above 56 is left out together with its monsters.
        if (unit.marshal > kEnemyMarshalLast) continue;
        for (const UnitMonster& m : unit.monster) {
            if (m.id == kEnemyNoMonster) continue;
            ++n;
            sum += m.level + bonus;
        }
    }
    if (n == 0) return kLevelMin;
    // Adding half of n rounds to the nearest level: monsters of 5 and 6 with a bonus of 60 sum to
    // 131, and (131 + 1) / 2 gives 66 before the limits apply.
    const int32_t level = (sum + n / 2) / n;
    return level > kLevelMax ? kLevelMax : level < kLevelMin ? kLevelMin : level;
}

// Levels only go up: a monster or marshal already at this level or above keeps its experience.
void missionsel_raise_army(int32_t level) {
    const int32_t exp = exp_for_level(level);
    for (int32_t id = 0; id < kMonsterIdCount; ++id) {
        if (!has_roster(id)) continue;
        const int32_t team = monster_get_team(kPlayer, id);
        // A monster in the team of an owned marshal is raised too, even if it is not marked as
        // owned itself.
        const bool in_owned_team = team >= 0 && team < kTeams && marshal_is_owned(kPlayer, team);
        if (!monster_is_owned(kPlayer, id) && !in_owned_team) continue;
        RosterEntry* roster = monster_roster_get(kPlayer, id);
        if (roster != nullptr && level_from_exp(roster->exp) < level)
            monster_apply_level(exp, monster_def_get(id), roster);
    }
    for (int32_t slot = 0; slot < kTeams; ++slot) {
        const Formation* f = formation_get(kPlayer, slot);
        const MarshalDef* def = f != nullptr ? marshal_def_get(f->marshal) : nullptr;
        MarshalEntry* entry = marshal_roster_get(kPlayer, slot);
        if (def == nullptr || entry == nullptr || !marshal_is_owned(kPlayer, slot)) continue;
        if (level_from_exp(entry->exp) < level) marshal_apply_level(exp, def, entry);
    }
}

// A value of 0 or more is taken as given, cut to three bits. A negative one asks for the default:
// story 2 gets 3, which marks stories 0 and 1 as cleared, and the others get 0.
int32_t missionsel_cleared_bits(const MissionRequest& request) {
    constexpr int32_t kThirdStory = 2;
    constexpr int32_t kBothEarlierStories = 3;
    if (request.cleared >= 0) return request.cleared & 7;
    return request.story == kThirdStory ? kBothEarlierStories : 0;
}

// Replaces the current save with a new game, so call it only when that may be lost. It answers 0
// only for a mission that does not exist, which is checked before the save is touched.
int missionsel_build(const MissionRequest& request, MissionSelectResult* out, char* message, size_t size) {
    MissionSelectResult r{};
    const int32_t cleared = missionsel_cleared_bits(request);
    if (request.story < 0 || request.story >= kStoryCount || request.mission < 0 ||
        request.mission >= missionsel_mission_count(request.story)) {
        std::snprintf(message, size, "No such mission.");
        if (out) *out = r;
        return 0;
    }
    save_new_game();
    // The cleared bits are set before the replay because opcode 63 asks the save for them while
    // the scripts are walked.
    if (cleared != 0) {
        save_set_cleared(cleared);
        save_set_story(request.story);
        save_reset_story();
    } else {
        save_set_story(request.story);
    }
    start_unit_give(0);
    const uint32_t gold = save_get_gold();
    save_set_gold(gold);
    for (int32_t i = 0; i < request.mission; ++i) {
        save_set_mission(i);
        // A script that cannot be read is skipped and the build goes on; replayed then stays below
        // the mission number, which the message below reports.
        if (const auto script = missionsel_read_script(request.story, i))
            missionsel_replay_script(*script, request.story, i, request, &r);
    }
    if (r.replayed < request.mission)
        std::snprintf(message, size, "Could not read the mission scripts from the disc (%d of %d).", r.replayed,
                      request.mission);
    // Read before the mission and flags are set and written back after them, so the gold from the
    // replay stands whatever those calls do to it.
    const uint32_t gold_now = save_get_gold();
    save_set_mission(request.mission);
    save_set_flags(0);
    save_set_gold(gold_now);
    uint32_t touched = 0;
    const uint32_t required = static_cast<uint32_t>(mission_get_required());
    const uint32_t unlocked = missionsel_hub_unit_masks(request.story, request.mission, &touched);
    for (int32_t slot = 0; slot < kScriptTeamSlots; ++slot) {
        if (!(required & (1u << slot))) continue;
        // If this mission's hub touches the slot, the unit is given here only when the hub leaves
        // it locked. If not, it is given when the marshal is not owned. A required slot 2 that the
        // hub itself gives is thus not forced.
        const bool force = (touched & (1u << slot)) ? !(unlocked & (1u << slot)) : !marshal_is_owned(kPlayer, slot);
        if (force && start_unit_give(slot)) ++r.forced;
    }
    // Comes after the forced gifts, as only owned marshals are deployed.
    r.deployed = deploy_required(required);
    // 0 leaves the levels alone, a negative value takes the average of the enemy and a positive
    // one is used within the limits. Forced units are raised too, since they are already owned
    // here.
    if (request.levels != 0) {
        int32_t level =
            request.levels < 0 ? missionsel_auto_level(request.story, request.mission, cleared) : request.levels;
        level = level > kLevelMax ? kLevelMax : level < kLevelMin ? kLevelMin : level;
        missionsel_raise_army(level);
        r.level = level;
    }
    skill_card_sort();
    count_final_state(&r);
    r.ok = 1;
    r.cleared = cleared;
    if (out) *out = r;
    return 1;
}

// Prepares the save's current mission for its map: the hub's gifts and removals are applied first,
// so that the deployment sees the marshals they give. Without a readable script the deployment
// still runs on what is owned.
void missionsel_deploy_for_map(MissionSelectResult* result) {
    const int32_t story = save_get_story(), mission = save_get_mission();
    if (const auto script = missionsel_read_script(story, mission)) {
        MissionSelectResult scratch{};
        Walker w = make_walker(*script, story, mission, result ? result : &scratch, true);
        hub_walk(w);
    }
    const int32_t deployed = deploy_required(static_cast<uint32_t>(mission_get_required()));
    if (result) result->deployed = deployed;
    save_set_flags(kMapStartFlags);
}
