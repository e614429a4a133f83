// One frame of the world map's logic with 16 units walking and 8 bases holding
// towers, the GPU out of the loop: the mission script's loop, the input modes,
// the enemy's orders, movement with its blocking tests, sorties, the garrisons'
// tick, the towers' search, the day cycle's lights and fog, the camera and the
// pointer's hover, and the 3D pass's rings, trails and clouds. Reported as "share_of_60hz_frame": the frame's
// time over a 60 Hz frame's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>

#include "bench/bench_frame.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/map/map_draw.h"
#include "port/core/src/game/map/map_pointer.h"
#include "port/core/src/game/map/map_scene.h"
#include "port/core/src/game/map/map_script.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_units.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/model/light_slots.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/save_ctx.h"
#include "tests/support/model_fixture.h"

namespace {

constexpr int32_t kLoop = 10;

void put_loop() {
    MissionScript& s = *map_get_script();
    s = MissionScript{};
    for (HubCmd& c : s.commands) c.kind = kCmdBlockEnd;
    // Four tests that fall through, then the block end that restarts the loop.
    for (int32_t i = 0; i < 4; ++i) {
        HubCmd& c = s.commands[kLoop + i];
        c = HubCmd{};
        c.op = 52;
        c.arg.b[0] = uint8_t(i);
        c.arg.b[1] = 9;
    }
    ScriptCtx& ctx = *map_get_script_ctx();
    ctx = ScriptCtx{};
    ctx.mode = kScriptModeLoop;
    ctx.loop_pc = kLoop;
    ctx.pc = kLoop;
}

void put_units() {
    MapState& m = map_get_state();
    m = MapState{};
    m.tower_step = kTowerIdle;
    m.unit_count[0] = m.unit_count[1] = kMapSlots;
    m.unit_count[2] = kMapBases;
    for (int32_t b = 0; b < kMapBases; ++b) {
        MapBase& base = *map_base_get(b);
        base = MapBase{};
        base.pos = Vec{-1200.0f + 340.0f * float(b), 0.0f, 1200.0f};
        base.radius = 4;
        base.owner = uint8_t(b % 2);
        base.facility[0] = kFacilityGroundTower;
        std::memset(base.garrison, kMapNone, sizeof base.garrison);
        MapUnit& r = map_units()[kMapFirstBaseRecord + b];
        r = MapUnit{};
        r.flags = kUnitOnMap;
        r.pos = base.pos;
        r.radius = 40.0f;
    }
    for (int32_t side = 0; side < 2; ++side) {
        for (int32_t slot = 0; slot < kMapSlots; ++slot) {
            MapUnit& u = *map_unit(side, slot);
            u = MapUnit{};
            u.flags = kUnitOnMap | kUnitMoving | kUnitReaim;
            u.unit = unit_get(side, slot);
            u.base = kMapNone;
            u.radius = 12.0f;
            u.speed_class = 2;
            u.ai_kind = 0;
            u.ai_state = 1;
            const float x = (side == 0 ? -1000.0f : 400.0f) + 70.0f * float(slot);
            u.pos = Vec{x, 0.0f, -900.0f};
            u.target = Vec{x, 0.0f, 900.0f};
            u.target_kind = kMapNone;
            u.reach = 1.0f;
        }
    }
}

void BM_MapFrame16Units8Bases(benchmark::State& state) {
    model_test_memory();  // the lights' objects
    model_layer_forget();
    lights_init();
    // The camera slots afresh: an earlier benchmark of the run may have left them on
    // objects of memory that model_test_memory has just handed out again.
    effect_camera_init();
    *map_get_terrain_file() = MapTerrain{};
    save_set_flags(0);
    put_loop();
    put_units();
    map_pointer_init();
    map_ambient_init();
    map_draw_init();
    int32_t frames = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        // Walking units arrive after about 3600 frames: the field is set afresh before then.
        if (++frames % 3000 == 0) {
            state.PauseTiming();
            put_units();
            state.ResumeTiming();
        }
        const auto begin = std::chrono::steady_clock::now();
        map_update();
        map_draw_3d();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        benchmark::ClobberMemory();
    }
    if (state.iterations() > 0) state.counters["share_of_60hz_frame"] = seconds / state.iterations() / kFrameSeconds60Hz;
}

}  // namespace

BENCHMARK(BM_MapFrame16Units8Bases)->Unit(benchmark::kMicrosecond);
