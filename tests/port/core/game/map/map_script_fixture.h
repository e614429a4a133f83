#pragma once
// A mission script written command by command in host order, with the map's
// state cleared around it, for the interpreter's tests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "port/core/src/game/event/event_player.h"
#include "port/core/src/game/map/map_script.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_units.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/state/save_ctx.h"

constexpr int32_t kThen = 100;
constexpr int32_t kElse = 200;
constexpr uint16_t off(int32_t index) { return uint16_t(304 + 16 * index); }

// Writes one command record in host order, as the loaded script holds it.
struct Cmd {
    HubCmd* c;
    Cmd& b(int32_t at, uint8_t v) {
        reinterpret_cast<uint8_t*>(c)[at] = v;
        return *this;
    }
    Cmd& w(int32_t at, uint16_t v) {
        std::memcpy(reinterpret_cast<uint8_t*>(c) + at, &v, 2);
        return *this;
    }
};

class MapScript : public ::testing::Test {
public:
    void SetUp() override {
        evt_stop();  // an event left running by another test would hold the map
        *map_get_script() = MissionScript{};
        *map_get_terrain_file() = MapTerrain{};
        map_get_state() = MapState{};
        *map_get_script_ctx() = ScriptCtx{};
        for (int32_t i = 0; i < kMapRecords; ++i) map_units()[i] = MapUnit{};
        for (int32_t b = 0; b < kMapBases; ++b) {
            *map_base_get(b) = MapBase{};
            std::memset(map_base_get(b)->garrison, kMapNone, kMapSlots);
        }
        save_set_flags(0);
        map_script_set_name("t01.lsc");
        // Both branch targets hold a marker so that a test sees where it went.
        block(kThen);
        block(kElse);
    }
    // An event a script started would hold every later scene update.
    void TearDown() override { evt_stop(); }
    Cmd op(int32_t n, uint8_t opcode) {
        HubCmd* c = map_script_cmd(n);
        *c = HubCmd{};
        c->kind = kCmdCommand;
        c->op = opcode;
        return Cmd{c};
    }
    HubCmd* map_cmd(int32_t n) { return map_script_cmd(n); }
    void block(int32_t n) {
        op(n, 28).b(2, 15).b(3, uint8_t(n));  // var 15 = n: shows the block ran
        op(n + 1, 30);
    }
    ScriptCtx& ctx() { return *map_get_script_ctx(); }
    MapState& state() { return map_get_state(); }
    bool yielded() const { return (save_get_flags() & kSaveYield) != 0; }
    void step() {
        save_set_flags(save_get_flags() & ~kSaveYield);
        map_script_step();
    }
    std::string frame_with_stderr() {
        testing::internal::CaptureStderr();
        map_script_run_frame();
        return testing::internal::GetCapturedStderr();
    }
};
