// The frame loop's diagnostics of the game's state: each remembers what it
// printed last and prints again only when the state changed. Main thread only.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/env_switches.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_random.h"
#include "port/core/src/game/flow/game_core.h"
#include "port/core/src/game/event/event_player.h"
#include "port/core/src/game/map/map_events.h"
#include "game/sbl/sbl.h"
#include "port/src/trace/traces.h"

namespace {

// The highest pc that is looked up as a command; beyond it the script line is printed without its
// command part.
constexpr uint32_t kLastScriptCommandPc = kMapScriptCommands - 1;

// any makes the first call print even when no event runs, since pc already starts at the idle
// value.
struct EvtMemory {
    bool any = false;
    int32_t pc = kEvtNoPc;
    int16_t window_text[kEvtWindows] = {};
};

struct ScriptMemory {
    bool any = false;
    int32_t scene = 0;
    uint32_t pc = 0;
    int32_t ctx_mode = 0;
    int32_t map_mode = 0;
    int32_t map_phase = 0;
};

// The last printed state; not valid once the scene or the channel left it, so the
// next entry prints at once. Compared bytewise: the records have no padding.
template <typename State>
struct Printed {
    bool valid = false;
    State state{};
};

// The printed battle values copied out flat, so two frames can be compared as bytes. Every member
// is 32 bits wide, which leaves no padding; a narrower or wider member could bring some in and
// make equal states look different.
struct BattleSnapshot {
    int32_t phase, order_head, order_position;
    uint32_t acting_mask;
    int32_t command_side, command_monster, banner, flags, skill, intro;
    int32_t hit_points[kBattleMonsterSlots];
    int32_t energy[kBattleMonsterSlots];
};

// What the seed switches said, read once; the frame keeps its default when its switch gives no
// number.
struct SeedState {
    bool read = false;
    bool seeded = false;
    uint32_t seed = 0;
    int32_t frame = kDefaultSeedFrame;
};

EvtMemory g_evt;
ScriptMemory g_script;
Printed<MapMenuState> g_ui;
Printed<BattleSnapshot> g_battle;
SeedState g_seed;

BattleSnapshot battle_snapshot() {
    const BattleState& b = battle_state();
    BattleSnapshot snap{};
    snap.phase = b.phase;
    snap.order_head = b.order_head;
    snap.order_position = b.pos;
    snap.acting_mask = b.acting;
    snap.command_side = static_cast<int32_t>(b.cmd_side);
    snap.command_monster = static_cast<int32_t>(b.mon);
    snap.banner = b.banner;
    snap.flags = b.flags;
    snap.skill = b.skill;
    snap.intro = b.intro;
    for (int32_t i = 0; i < kBattleMonsterSlots; ++i) {
        // The slots of both sides lie in one row: the quotient is the side, the remainder the slot
        // on it.
        const BattleMonster* m = battle_monster(i / kBattleSlots, i % kBattleSlots);
        const bool used = m->unit_mon != nullptr;
        // An empty slot shows -1 hit points, which keeps it apart from a monster that is down to
        // 0.
        snap.hit_points[i] = used ? m->unit_mon->stats.hp_now : -1;
        snap.energy[i] = used ? m->energy : 0;
    }
    return snap;
}

template <typename State>
bool changed(const Printed<State>& printed, const State& now) {
    return !printed.valid || std::memcmp(&printed.state, &now, sizeof now) != 0;
}

}  // namespace

void trace_evt_frame(int32_t n) {
    if (!trace_evt_on()) return;
    const EventPlayer& evt = evt_player();
    int16_t texts[kEvtWindows];
    // The texts are gathered into a plain array so that one memcmp covers all windows and one
    // memcpy remembers them.
    for (int32_t i = 0; i < kEvtWindows; ++i) texts[i] = evt.windows[i].text;
    if (g_evt.any && g_evt.pc == evt.pc && std::memcmp(g_evt.window_text, texts, sizeof texts) == 0) return;
    g_evt.any = true;
    g_evt.pc = evt.pc;
    std::memcpy(g_evt.window_text, texts, sizeof texts);

    // With no event running there is no valid offset, so the opcode prints as 00 and the command
    // bytes are not read.
    const bool running = evt.pc != kEvtNoPc;
    const uint32_t offset = running ? static_cast<uint32_t>(evt.pc) : 0;
    std::printf("[evt] frame %d script %u pc %s0x%X opcode %02X  window texts:", n, running ? evt.script : 0u,
                running ? "+" : "", offset, running ? evt_commands()[offset] : 0);
    for (int32_t i = 0; i < kEvtWindows; ++i)
        if (texts[i] != kEvtNoText) std::printf(" [%d]=%04X", i, static_cast<uint16_t>(texts[i]));
    std::printf("\n");
}

void trace_script_frame(int32_t n) {
    if (!trace_evt_on()) return;
    const int32_t scene = game_current_scene();
    if (scene != kSceneHub && scene != kSceneMap) {
        // Storing the foreign scene is enough to make the comparison fail on return, so coming
        // back prints a line even at the same pc.
        g_script.scene = scene;
        return;
    }
    const MapView& map = map_view();
    // The leading true sets any, so storing this record also marks the memory as filled.
    const ScriptMemory now{true, scene, map.script_pc, map.ctx_mode, map.map_mode, map.map_phase};
    if (g_script.any && g_script.scene == now.scene && g_script.pc == now.pc && g_script.ctx_mode == now.ctx_mode &&
        g_script.map_mode == now.map_mode && g_script.map_phase == now.map_phase)
        return;
    g_script = now;
    std::printf("[script] frame %d scene %d  pc %u  ctx mode %d sp %d", n, scene, map.script_pc, map.ctx_mode,
                map.ctx_sp);
    // Keeps the lookup within the command table; the rest of the line is printed either way.
    if (map.script_pc <= kLastScriptCommandPc) {
        const MapScriptCmd cmd = map_view_cmd(map.script_pc);
        std::printf("  kind %02X op %u args %04X %04X %04X", cmd.kind, cmd.opcode, cmd.args[0], cmd.args[1],
                    cmd.args[2]);
    }
    if (scene == kSceneMap) std::printf("  | map mode %d phase %d", map.map_mode, map.map_phase);
    std::printf("\n");
}

void trace_map_frame(int32_t n) {
    // The trace level is also the step between printed frames: 30 prints at frames 0, 30, 60. The
    // test for less than 1 must stay ahead of the remainder, which would otherwise divide by zero.
    // Nothing is remembered here, so unchanged units print again.
    const int32_t every = trace_level(kTraceMap);
    if (every < 1 || game_current_scene() != kSceneMap || n % every != 0) return;
    const MapView& map = map_view();
    if (platform::env_switch_on(platform::EnvSwitch::TraceMapState))
        std::printf("[map] frame %d  clock day %u %02u:%02u:%02u  flags %08X  mode %d phase %d  pc %u\n", n, map.clock[0],
                map.clock[1], map.clock[2], map.clock[3], map.flags, map.map_mode, map.map_phase, map.script_pc);
    for (int32_t side = 0; side < kMapSides; ++side) {
        for (int32_t unit = 0; unit < kMapUnitsPerSide; ++unit) {
            const MapUnitState& u = map.units[side][unit];
            // Only a unit with neither state nor flags is left out; one with flags alone is still
            // shown.
            if (u.state == 0 && u.flags == 0) continue;
            std::printf("[map] frame %d  unit %d.%d flags %08X base %d pos (%.1f %.1f) target (%.1f %.1f) vel (%.3f "
                        "%.3f)\n",
                        n, side, unit, u.flags, u.base, static_cast<double>(u.position[0]),
                        static_cast<double>(u.position[1]), static_cast<double>(u.target[0]),
                        static_cast<double>(u.target[1]), static_cast<double>(u.velocity[0]),
                        static_cast<double>(u.velocity[1]));
        }
    }
}

void trace_ui_frame(int32_t n) {
    if (trace_level(kTraceUi) == 0 || game_current_scene() != kSceneMap) {
        g_ui.valid = false;  // the next entry into the map prints at once
        return;
    }
    // A reference to the live menu, not a copy: the assignment to g_ui.state below takes the copy
    // that the next frame is compared with.
    const MapMenuState& now = map_view().menu;
    if (!changed(g_ui, now)) return;
    g_ui.valid = true;
    g_ui.state = now;
    const MapMenuState& m = now;
    std::printf("[ui] frame %d mode %d phase %d hover %d.%d x%d pick %d/%d menu base %d slot %d kind %d sel n %d side "
                "%d unit %d  ptr %d %d  unit flags:",
                n, m.mode, m.phase, m.hover_side, m.hover_unit, m.hover_count, m.pick, m.pick_count, m.menu_base,
                m.slot, m.kind, m.selection_count, m.side, m.unit, m.pointer_x, m.pointer_y);
    for (int32_t i = 0; i < kMapUnitsPerSide; ++i)
        if (now.unit_flags[i] != 0) std::printf(" %d=%X", i, now.unit_flags[i]);
    std::printf("\n");
}

void trace_battle_frame(int32_t n) {
    if (trace_level(kTraceBattle) == 0 || game_current_scene() != kSceneBattle) {
        // Dropping the record makes the next battle print its first state, even if it equals the
        // last one printed.
        g_battle.valid = false;
        return;
    }
    // Two runs of one battle must part nowhere: every frame's state, to compare.
    if (platform::env_switch_on(platform::EnvSwitch::TraceBattleHash))
        std::printf("[battle] frame %d state hash %016llx random %08X\n", n,
                    static_cast<unsigned long long>(vs_state_hash()), static_cast<unsigned>(SBL_RandState));
    // The snapshot comes after the hash line because an unchanged one returns early, and the hash
    // is wanted on every frame.
    const BattleSnapshot now = battle_snapshot();
    if (!changed(g_battle, now)) return;
    g_battle.valid = true;
    g_battle.state = now;
    std::printf("[battle] frame %d phase 0x%02X order head %d pos %d acting 0x%X cmd side %d mon %d banner 0x%02X "
                "flags 0x%02X skill %d intro %d  hp/energy:",
                n, now.phase, now.order_head, now.order_position, now.acting_mask, now.command_side,
                now.command_monster, now.banner, now.flags, now.skill, now.intro);
    for (int32_t i = 0; i < kBattleMonsterSlots; ++i) std::printf(" %d/%d", now.hit_points[i], now.energy[i]);
    std::printf("\n");
}

void port_seed_frame(int32_t n) {
    // The switches are read at the first call only; later changes to the environment have no
    // effect.
    if (!g_seed.read) {
        g_seed.read = true;
        uint64_t seed = 0, frame = 0;
        if (platform::env_switch_whole(platform::EnvSwitch::Seed, seed)) {
            g_seed.seeded = true;
            // Keeps the low 32 bits of the number: 0x100000001 seeds with 1.
            g_seed.seed = static_cast<uint32_t>(seed);
        }
        if (platform::env_switch_whole(platform::EnvSwitch::SeedFrame, frame))
            g_seed.frame = static_cast<int32_t>(frame);
    }
    // A seed frame given without a seed does nothing, neither seeding nor reporting.
    if (!g_seed.seeded) return;
    // An exact match, so the seed is set only if this is called with that very frame number; a
    // first call with a later one leaves the random state alone.
    if (n == g_seed.frame) {
        SBL_RandState = g_seed.seed;
        std::printf("[port] SBL_Rand state set to %lu at frame %d\n", static_cast<unsigned long>(g_seed.seed), n);
    }
    // The first report waits some frames after the seed and comes in whatever scene is current.
    // Later ones come only in battle, at multiples of the report interval counted from frame 0,
    // not from the seed.
    const int32_t report_frame = g_seed.frame + kSeedReportDelayFrames;
    const int32_t scene = game_current_scene();
    if (n == report_frame) {
        std::printf("[port] demo: mission %d, time of day %d, arena %d (scene %d)\n", save_get_mission(),
                    map_time_of_day(), battle_state().arena, scene);
    } else if (n > report_frame && scene == kSceneBattle && n % kSeedReportEveryFrames == 0) {
        std::printf("[port] demo battle at frame %d: arena %d, mission %d, time of day %d\n", n, battle_state().arena,
                    save_get_mission(), map_time_of_day());
    }
}

// Forgets the seed switches too, so the next port_seed_frame reads the environment again.
// SBL_RandState itself is not put back.
void frame_diagnostics_reset_for_tests() {
    g_evt = EvtMemory{};
    g_script = ScriptMemory{};
    g_ui = Printed<MapMenuState>{};
    g_battle = Printed<BattleSnapshot>{};
    g_seed = SeedState{};
}
