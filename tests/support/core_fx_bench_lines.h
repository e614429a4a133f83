#pragma once
// Readings of the effect bench's lines that several modules' tests share: how
// many lines of a tick start alike, the light a tick sets, the screen copies,
// afterimages, model renders and camera interest it records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "port/core/src/game/effect/effect_module_table.h"
#include "tests/support/fx_bench.h"

namespace test_support::bench_lines {

// The texture of fx_bench_prims_showing that counts the prims that show none.
inline constexpr int32_t kUntextured = -1;

// The bench's run of basic module `number`.
inline FxBenchRun run_of(int32_t number) { return fx_bench_run(*effect_module_find(kEffectKindBasic, number)); }

inline size_t lines_starting(const FxBenchTick& tick, const std::string& head) {
    size_t n = 0;
    for (const std::string& l : tick.lines) n += l.rfind(head, 0) == 0 ? 1 : 0;
    return n;
}

inline bool has_line_starting(const FxBenchTick& tick, const std::string& head) {
    return lines_starting(tick, head) != 0;
}

// Screen copies into target 3.
inline size_t copies(const FxBenchTick& tick) { return lines_starting(tick, "efb 3 "); }

// Afterimages drawn.
inline size_t ghosts(const FxBenchTick& tick) { return lines_starting(tick, "ghost "); }

// Whether a model is rendered.
inline bool renders(const FxBenchTick& tick) { return has_line_starting(tick, "render "); }

// The interest point's height set on a tick; NAN when none is set.
inline float interest_y(const FxBenchTick& tick) {
    float x = 0, y = NAN, z = 0;
    for (const std::string& line : tick.lines) std::sscanf(line.c_str(), "interest 0 %f %f %f", &x, &y, &z);
    return y;
}

// The whole line that sets point light `slot`, empty when none does.
inline std::string light_line(const FxBenchTick& tick, const std::string& slot = "3") {
    for (const std::string& l : tick.lines)
        if (l.rfind("light " + slot + " 4 ", 0) == 0) return l;
    return {};
}

// The colour point light `slot` is set to, empty when it is not set.
inline std::string light_colour(const FxBenchTick& tick, int32_t slot = 3) {
    const std::string head = "light " + std::to_string(slot) + " 4 ";
    for (const std::string& line : tick.lines) {
        if (line.rfind(head, 0) == 0) return line.substr(head.size(), 8);
    }
    return "";
}

// Point light 3 as a tick sets it: its colour and position.
struct LightLine {
    std::string colour;
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

inline LightLine light_of(const FxBenchTick& tick) {
    LightLine out;
    for (const std::string& l : tick.lines) {
        char colour[9] = {};
        if (std::sscanf(l.c_str(), "light 3 4 %8s %f %f %f", colour, &out.x, &out.y, &out.z) == 4) {
            out.colour = colour;
            return out;
        }
    }
    ADD_FAILURE() << "no light line";
    return out;
}

inline void expect_at(const LightLine& l, const Vec& p, const char* when) {
    EXPECT_NEAR(l.x, p.x, 1e-3f) << when;
    EXPECT_NEAR(l.y, p.y, 1e-3f) << when;
    EXPECT_NEAR(l.z, p.z, 1e-3f) << when;
}

}  // namespace test_support::bench_lines
