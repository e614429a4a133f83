// Scripts from mods may hold anything: random scripts run for a while must keep
// the interpreter's position, stack and the units inside their arrays, and never
// hold a frame forever.
#include <gtest/gtest.h>

#include <string>

#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/game/model/model_slots.h"
#include "tests/port/core/game/map/map_script_fixture.h"
#include "tests/support/model_fixture.h"

namespace {

// The opcodes that only ask the disc for files are left to the program tests.
bool reads_the_disc(uint8_t op) { return op == 42 || op == 43; }

class MapScriptRandom : public MapScript {};

TEST_F(MapScriptRandom, RandomScriptsStayInsideTheirArrays) {
    uint32_t seed = 12345;
    int64_t total_steps = 0;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    model_test_memory();
    for (int32_t run = 0; run < 300; ++run) {
        SetUp();
        // Each run is a new mission: the enemy units' pictures and models of the one before are gone.
        asset_bank_forget();
        model_layer_forget();
        MissionScript& s = *map_get_script();
        uint8_t* bytes = reinterpret_cast<uint8_t*>(&s);
        for (size_t i = 0; i < sizeof s; ++i) bytes[i] = uint8_t(next());
        for (HubCmd& c : s.commands) {
            const uint32_t k = next() % 8;
            c.kind = k < 5 ? kCmdCommand : k < 6 ? kCmdMarker : k < 7 ? kCmdBlockEnd : uint8_t(next());
            c.op = uint8_t(12 + next() % 56);
            if (reads_the_disc(c.op)) c.op = 16;
            // Mostly small operands, which pass the checks; now and then anything.
            for (uint8_t& b : c.arg.b) b = uint8_t(next() % 16 == 0 ? next() : next() % 9);
            // Targets often land on real commands so that calls and returns are exercised.
            if (next() % 2) c.arg.w[next() % 7] = off(int32_t(next() % 1030));
        }
        s.entry_b = off(int32_t(next() % 1024));
        state().unit_count[0] = uint8_t(next() % 9);
        state().unit_count[1] = uint8_t(next() % 9);
        state().unit_count[2] = uint8_t(next() % 9);
        state().mode = next() % 3 == 0 ? kMapModeEngage : 0;
        state().battle_timer = next() % 120;
        map_script_start();
        testing::internal::CaptureStderr();
        for (int32_t frame = 0; frame < 60; ++frame) {
            const int32_t steps = map_script_run_frame();
            ASSERT_LE(steps, 4096) << run;
            total_steps += steps;
            ASSERT_GE(ctx().sp, 0) << run;
            ASSERT_LE(ctx().sp, kScriptStackDepth) << run;
            for (int32_t side = 0; side < 3; ++side) ASSERT_LE(state().unit_count[side], kMapSlots) << run;
            for (int32_t b = 0; b < kMapBases; ++b) ASSERT_LE(map_base_get(b)->garrison_count, kMapSlots) << run;
        }
        testing::internal::GetCapturedStderr();
    }
    EXPECT_GT(total_steps, 300 * 60 * 2) << "the scripts ran more than a step a frame";
    asset_bank_forget();
    model_layer_forget();
}

}  // namespace
