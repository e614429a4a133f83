#include "port/core/src/game/mission/start_block.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <set>
#include <tuple>
#include <vector>

#include "port/core/src/game/data/game_ids.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/mission/script_ctx.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/gamedata/file_convert.h"

namespace {

constexpr uint8_t kOpNop15 = 15, kOpNop17 = 17;
constexpr uint8_t kOpRandom = 18;
constexpr uint8_t kOpGoto = 27;
constexpr uint8_t kOpSetVar = 28;
constexpr uint8_t kOpReturn = 30;
constexpr uint8_t kOpRestart = 31;
constexpr uint8_t kOpAmbush = 32, kOpEngageAtPoint = 33, kOpEngageAtBase = 34;
constexpr uint8_t kOpHubFlagSet = 37, kOpHubFlagClear = 38;
constexpr uint8_t kOpMissionEnd = 39;
constexpr uint8_t kOpPlayerUnit = 42;
constexpr uint8_t kOpUnitOnMap = 44, kOpUnitPlace = 45, kOpUnitRemove = 46;
constexpr uint8_t kOpIfEngagedAtBase = 51, kOpIfEngaged = 53;
constexpr uint8_t kOpIfVar = 52;
constexpr uint8_t kOpUnitNear = 54;
constexpr uint8_t kOpIfUnitDefeated = 60;
constexpr uint8_t kOpUnitHasMonster = 61;
constexpr uint8_t kPlayerSide = 0, kEnemySide = 1;
constexpr int16_t kVarUnknown = -1;  // a variable a random draw set
// Far more states than any script's start block reaches; past them the walk gives up.
constexpr size_t kStatesMax = 1u << 16;

// Where the interpreter stands: its command, whether a marker may still switch the mode
// (only while the mode is the briefing's or the start block's), its call stack, the
// script's variables as far as the walk knows them, and what the map's commands have
// made of the player's rows: those put on the map, those given a unit of the player's
// (a unit-less row has no formation, so the tests that look for a marshal or a monster
// pass it by), the count of the player's units the map loops over, and whether an
// engagement may have begun.
struct Walker {
    int32_t pc;
    bool markers_count;
    int32_t sp;
    uint16_t stack[kScriptStackDepth];
    int16_t vars[kScriptVars];
    uint8_t on_map = 0, built = 0, count = 0;
    bool engaged = false;

    // The rows the map's loops over the player's units reach.
    uint8_t counted() const { return uint8_t((1u << count) - 1); }

    // The stack entries a return or a restart may still read: those below sp, and the
    // first, which both read when nothing is pushed.
    auto key() const {
        uint16_t live[kScriptStackDepth] = {};
        for (int32_t k = 0; k < kScriptStackDepth; ++k)
            if (k < sp || k == 0) live[k] = stack[k];
        std::array<int16_t, kScriptVars> values;
        std::copy(vars, vars + kScriptVars, values.begin());
        return std::make_tuple(pc, markers_count, sp, live[0], live[1], live[2], live[3], values, on_map, built, count,
                               engaged);
    }
};

// A target the interpreter jumps to: any offset inside the script, taken to its command
// as the interpreter truncates it.
bool jump(Walker& w, uint32_t offset) {
    if (!script_offset_valid(int32_t(offset))) return false;
    w.pc = script_index_of(int32_t(offset));
    return true;
}

bool call(Walker& w, uint32_t offset) {
    if (w.sp >= kScriptStackDepth || !script_offset_valid(int32_t(offset))) return false;
    w.stack[w.sp++] = uint16_t(script_offset_of(w.pc + 1));
    return jump(w, offset);
}

// A command the map refuses for a reason of its own beyond the operand table.
bool refused_on_map(const HubCmd& cmd) {
    const uint8_t* a = cmd.arg.b;
    switch (cmd.op) {
        case kOpPlayerUnit: return a[0] > 1;
        case kOpUnitPlace: return a[2] == 0 && a[3] >= kMissionBases;
        case kOpIfUnitDefeated: return a[0] == kEnemySide && a[1] >= kUnitSlots;
        default: return false;
    }
}

// What one of the map's tests answers while none of the player's units stands: its
// "then", its "else", or either (what it reads is not known before the map runs).
enum class Answer : uint8_t { then_way, else_way, either };

struct Test {
    uint8_t op;
    uint8_t then_word, else_word;  // the argument words that hold its two targets
    Answer answer;
};

// The interpreter's tests and the targets each takes. Those that look for an engagement
// find none until one may have begun; the rest read the map. Commands 54 and 61 are
// walked by rules of their own.
constexpr Test kTests[] = {
    {48, 0, 1, Answer::either},   {49, 0, 1, Answer::either},   {50, 1, 2, Answer::either},
    {kOpIfEngagedAtBase, 0, 1, Answer::else_way}, {kOpIfVar, 1, 2, Answer::either},
    {kOpIfEngaged, 2, 3, Answer::else_way},
    {55, 2, 3, Answer::either},   {56, 1, 2, Answer::either},   {57, 2, 3, Answer::either},
    {58, 1, 2, Answer::either},   {59, 1, 2, Answer::either},   {kOpIfUnitDefeated, 1, 2, Answer::either},
    {62, 0, 1, Answer::either},   {63, 1, 0, Answer::either},
};

const Test* test_of(uint8_t op) {
    for (const Test& t : kTests)
        if (t.op == op) return &t;
    return nullptr;
}

// A taken target: none steps to the next command, any other is called.
void take(Walker w, uint16_t target, std::vector<Walker>& todo) {
    if (script_branch_none(target)) {
        ++w.pc;
        todo.push_back(w);
    } else if (call(w, target)) {
        todo.push_back(w);
    }
}

// The test's answer for this walker: a variable test reads the variable where the walk
// knows it; a test of an engagement finds one only where one may have begun, and a test
// of a player's unit's defeat only among the units the player's commands built.
Answer answer_of(const Test& t, const HubCmd& cmd, const Walker& w) {
    const uint8_t* a = cmd.arg.b;
    if (t.op == kOpIfVar) {
        const int16_t v = w.vars[a[0]];
        if (v == kVarUnknown) return Answer::either;
        return v == a[1] ? Answer::then_way : Answer::else_way;
    }
    if (t.op == kOpIfEngagedAtBase || t.op == kOpIfEngaged) return w.engaged ? Answer::either : Answer::else_way;
    if (t.op == kOpIfUnitDefeated && a[0] != kEnemySide)
        return (w.built & w.counted()) != 0 ? Answer::either : Answer::else_way;
    return t.answer;
}

int32_t rows_in(uint8_t rows) {
    int32_t n = 0;
    for (; rows != 0; rows &= uint8_t(rows - 1)) ++n;
    return n;
}

// Command 54, with up to `may_be_near` units of the side in range (where they stand is the
// running map's): a "then" is called for the first in range; a "then" of none steps past
// one command for each unit in range before the "else" is taken.
void unit_near(const Walker& w, const HubCmd& cmd, int32_t may_be_near, std::vector<Walker>& todo) {
    const uint16_t then_target = cmd.arg.w[4], else_target = cmd.arg.w[5];
    if (!script_branch_none(then_target)) {
        Walker called = w;
        if (may_be_near > 0 && call(called, then_target)) todo.push_back(called);
        take(w, else_target, todo);
        return;
    }
    for (int32_t in_range = 0; in_range <= may_be_near; ++in_range) {
        Walker on = w;
        on.pc += in_range;
        take(on, else_target, todo);
    }
}

// Command 61: with no unit of the player's among those counted, or a "then" of none, the
// "else" is taken. A unit that has the monster calls "then", and the "else" rule runs on
// top of it: from the called block's first command it calls "else" or steps to the second
// command; an "else" the map refuses leaves the called block to run from its first.
void unit_has_monster(const Walker& w, const HubCmd& cmd, std::vector<Walker>& todo) {
    const uint16_t then_target = cmd.arg.w[2], else_target = cmd.arg.w[3];
    take(w, else_target, todo);
    Walker called = w;
    if ((w.built & w.counted()) == 0 || script_branch_none(then_target) || !call(called, then_target)) return;
    Walker on_top = called;
    if (script_branch_none(else_target)) ++on_top.pc;
    else if (!call(on_top, else_target)) on_top = called;
    todo.push_back(on_top);
}

// An engagement command where one may begin: the map waits for the battle and takes its
// outcome's "then" (won) or "else".
void engagement(Walker w, uint16_t then_target, uint16_t else_target, std::vector<Walker>& todo) {
    w.engaged = true;
    take(w, then_target, todo);
    take(w, else_target, todo);
}

}  // namespace

uint32_t mission_start_player_teams(const MissionScript& script, const ScriptCtx& from) {
    constexpr uint32_t kEveryTeam = (1u << kTeams) - 1;
    uint32_t teams = 0;
    if (from.mode == kScriptModeLoop) return teams;
    // The map starts a mission with every variable 0: the briefing's are not kept.
    Walker first{from.pc, from.mode <= kScriptModeStart, from.sp, {}, {}};
    for (int32_t k = 0; k < kScriptStackDepth; ++k) first.stack[k] = from.stack[k];
    std::set<decltype(first.key())> seen;
    std::vector<Walker> todo{first};
    while (!todo.empty()) {
        Walker w = todo.back();
        todo.pop_back();
        if (w.pc < 0 || w.pc >= kMissionScriptCommands || !seen.insert(w.key()).second) continue;
        if (seen.size() > kStatesMax) return kEveryTeam;  // the map decides
        const HubCmd& cmd = script.commands[w.pc];
        if (cmd.kind == kCmdMarker) {
            if (w.markers_count) {
                // The main loop begins: the start block is over.
                if (cmd.arg.w[0] == kScriptModeLoop) continue;
                w.markers_count = cmd.arg.w[0] <= kScriptModeStart;
            }
            ++w.pc;
            todo.push_back(w);
            continue;
        }
        if (cmd.kind == kCmdBlockEnd) {
            ++w.pc;  // outside the main loop a block end only steps on
            todo.push_back(w);
            continue;
        }
        if (cmd.kind != kCmdCommand) continue;  // a record of no kind holds the script there
        const uint8_t op = cmd.op;
        const uint8_t* a = cmd.arg.b;
        const MissionOpInfo* info = mission_script_op_info(op);
        if (info != nullptr && (w.pc + info->extra_records >= kMissionScriptCommands ||
                                script_operand_fault(&cmd, *info) != nullptr || refused_on_map(cmd)))
            continue;  // refused: the map holds there
        if (info == nullptr && op != kOpReturn && op != kOpRestart && (op < kOpNop15 || op > kOpNop17))
            continue;  // no command the map runs: held there for good
        if (const Test* t = test_of(op)) {
            const Answer answer = answer_of(*t, cmd, w);
            if (answer != Answer::else_way) take(w, cmd.arg.w[t->then_word], todo);
            if (answer != Answer::then_way) take(w, cmd.arg.w[t->else_word], todo);
            continue;
        }
        switch (op) {
            case kOpPlayerUnit:
                // A unit of the enemy's side is no unit of the player's; a team past the ten
                // builds an empty unit.
                if (a[0] == kPlayerSide && a[2] < kTeams) {
                    teams |= 1u << a[2];
                    w.built |= uint8_t(1u << a[1]);
                } else if (a[0] == kPlayerSide) {
                    w.built &= uint8_t(~(1u << a[1]));
                }
                break;
            case kOpUnitOnMap:
                if (a[0] == kPlayerSide) {
                    w.on_map |= uint8_t(1u << a[1]);
                    if (w.count < kUnitSlots) ++w.count;
                }
                break;
            case kOpUnitPlace:
                if (a[0] == kPlayerSide) {
                    if (a[2] != 0) w.on_map |= uint8_t(1u << a[1]);
                    else w.on_map &= uint8_t(~(1u << a[1]));
                }
                break;
            case kOpUnitRemove:
                if (a[0] == kPlayerSide) {
                    w.on_map &= uint8_t(~(1u << a[1]));
                    if (w.count > 0) --w.count;
                }
                break;
            case kOpGoto:
                if (jump(w, cmd.arg.w[0])) todo.push_back(w);
                continue;
            case kOpReturn:
                if (w.sp > 0) --w.sp;
                if (jump(w, w.stack[w.sp])) todo.push_back(w);
                continue;
            case kOpRestart:
                w.sp = 0;
                if (jump(w, w.stack[0])) todo.push_back(w);
                continue;
            case kOpMissionEnd:  // the mission is over
            case kOpHubFlagSet:
            case kOpHubFlagClear:  // the hub's own commands, which the map does not run
                continue;
            case kOpUnitNear:
                // Enemy units may stand anywhere; of the player's rows only those on the map
                // with a unit of the player's are looked at.
                unit_near(w, cmd, a[6] == kEnemySide ? kUnitSlots : rows_in(w.on_map & w.built), todo);
                continue;
            case kOpUnitHasMonster:
                unit_has_monster(w, cmd, todo);
                continue;
            case kOpSetVar: w.vars[a[0]] = a[1]; break;
            case kOpRandom: w.vars[a[0]] = kVarUnknown; break;
            // An engagement begins only with a row of the player's to engage: with none the
            // interpreter steps on. An ambush looks for a row's marshal (a unit-less row has
            // none), an engagement at a point for any row on the map in reach, and one at
            // a base for the base's garrison, which only the running map knows.
            case kOpAmbush:
                if (w.engaged || (w.on_map & w.built & w.counted()) != 0) engagement(w, cmd.arg.w[2], cmd.arg.w[3], todo);
                break;
            case kOpEngageAtPoint:
                if (w.engaged || (w.on_map & w.counted()) != 0) engagement(w, cmd.arg.w[5], cmd.arg.w[6], todo);
                break;
            case kOpEngageAtBase: engagement(w, cmd.arg.w[2], cmd.arg.w[3], todo); break;
            default: break;
        }
        w.pc += 1 + (info != nullptr ? info->extra_records : 0);
        todo.push_back(w);
    }
    return teams;
}

namespace {

bool g_ended_without_unit = false;

}  // namespace

void mission_start_note_no_unit() { g_ended_without_unit = true; }

bool mission_start_take_no_unit() {
    const bool was = g_ended_without_unit;
    g_ended_without_unit = false;
    return was;
}

namespace {

constexpr uint8_t kOpFadeBlack = 13, kOpFadeWhite = 14, kOpEvent = 12, kOpTalk = 22, kOpWait = 25, kOpGive = 35,
                  kOpTake = 36, kOpEventMode = 40, kOpPreload = 43, kOpSound = 64;
constexpr uint8_t kGiveFirstUnitKind = 2;  // a give of this kind or more hands over a team
constexpr uint8_t kTakeMarshal = 0;        // a take of this kind takes a team's marshal away
constexpr uint8_t kHubIcons = 32;

bool hub_runs(uint8_t op) {
    switch (op) {
        case kOpEvent: case kOpFadeBlack: case kOpFadeWhite: case kOpTalk: case kOpWait: case kOpGoto:
        case kOpSetVar: case kOpReturn: case kOpRestart: case kOpGive: case kOpTake: case kOpHubFlagSet:
        case kOpHubFlagClear: case kOpEventMode: case kOpPreload: case kOpSound:
            return true;
        default: return false;
    }
}

}  // namespace

bool mission_script_from_disc(const uint8_t* bytes, size_t size, MissionScript* out) {
    if (bytes == nullptr || size != sizeof(MissionScript)) return false;
    std::memcpy(out, bytes, sizeof *out);
    mission_script_convert(reinterpret_cast<uint8_t*>(out));
    return true;
}

int32_t hub_briefing_walk(const MissionScript& script, uint32_t* owned) {
    int32_t mode = kScriptModeHub;
    int32_t pc = 0;
    for (int32_t steps = 0; steps < kMissionScriptCommands && pc >= 0 && pc < kMissionScriptCommands; ++steps) {
        const HubCmd& cmd = script.commands[pc];
        if (cmd.kind == kCmdMarker) {
            mode = cmd.arg.w[0];
            ++pc;
            continue;
        }
        if (cmd.kind == kCmdBlockEnd) {
            if (mode == kScriptModeBriefing) return pc;
            ++pc;
            continue;
        }
        if (cmd.kind != kCmdCommand || !hub_runs(cmd.op)) return -1;
        const MissionOpInfo* info = mission_script_op_info(cmd.op);
        if (info != nullptr && script_operand_fault(&cmd, *info) != nullptr) return -1;
        const uint8_t* a = cmd.arg.b;
        switch (cmd.op) {
            case kOpGoto: pc = script_index_of(cmd.arg.w[0]); continue;  // the operand check kept it inside
            case kOpReturn:
            case kOpRestart: return -1;  // nothing was called: the hub refuses the return
            case kOpHubFlagSet:
            case kOpHubFlagClear:
                if (a[0] >= kHubIcons) return -1;
                break;
            case kOpGive:
                if (a[2] >= kGiveFirstUnitKind && cmd.arg.w[0] < kTeams) *owned |= 1u << cmd.arg.w[0];
                break;
            case kOpTake:
                if (a[0] == kTakeMarshal && a[1] < kTeams) *owned &= ~(1u << a[1]);
                break;
            default: break;
        }
        ++pc;
    }
    return -1;
}
