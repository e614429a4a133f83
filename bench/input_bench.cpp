// Input costs per frame and per event: a key event routed through the router to
// the pad layer's binding evaluators, and one PADRead of the four ports, both
// against an empty loop of the same run (the figures to compare are the ratios).
#include <benchmark/benchmark.h>

#include <SDL3/SDL_scancode.h>

#include <chrono>

#include "platform/input/pad.h"
#include "platform/input/router.h"

namespace {

namespace in = platform::input;

// Port 0 with a full key mapping, as the default input slots give it.
void bind_port0() {
    PADInit();
    static const SDL_Scancode kKeys[kPadButtonEntryCount] = {
        SDL_SCANCODE_SPACE, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_F,  SDL_SCANCODE_R,    SDL_SCANCODE_RETURN,
        SDL_SCANCODE_TAB,   SDL_SCANCODE_Q,      SDL_SCANCODE_E,  SDL_SCANCODE_UP,   SDL_SCANCODE_DOWN,
        SDL_SCANCODE_LEFT,  SDL_SCANCODE_RIGHT,
    };
    PadKeyButton buttons[kPadButtonEntryCount];
    for (int i = 0; i < kPadButtonEntryCount; ++i) buttons[i] = {kKeys[i], kPadButtonEntryOrder[i]};
    PADSetKeyButtons(0, buttons);
    static const SDL_Scancode kAxes[8] = {SDL_SCANCODE_D, SDL_SCANCODE_A, SDL_SCANCODE_W, SDL_SCANCODE_S,
                                          SDL_SCANCODE_L, SDL_SCANCODE_J, SDL_SCANCODE_I, SDL_SCANCODE_K};
    for (uint16_t id = 0; id < 8; ++id) PADSetKeyAxis(0, {kAxes[id], id});
    PADSetKeyBound(0, true);
    PadStatus status[kPadPortCount];
    PADRead(status);
}

in::Event key_event(SDL_Scancode scancode, bool down) {
    return {in::keyboard_source(), 1, in::KeyEvent{static_cast<uint32_t>(scancode), 0, 0, uint8_t(down), 0}};
}

using Clock = std::chrono::steady_clock;

// Nanoseconds of one pass of an empty loop, measured once in this run.
double empty_loop_ns() {
    static const double ns = [] {
        constexpr int64_t kPasses = 20'000'000;
        int64_t n = 0;
        const auto start = Clock::now();
        for (int64_t i = 0; i < kPasses; ++i) benchmark::DoNotOptimize(++n);
        return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kPasses;
    }();
    return ns;
}

// The figure that holds on any machine: one iteration in empty-loop passes.
void report_ratio(benchmark::State& state, Clock::time_point start) {
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    state.counters["x_empty_loop"] = ns / static_cast<double>(state.iterations()) / empty_loop_ns();
}

// Baseline: the loop itself.
void BM_InputEmptyLoop(benchmark::State& state) {
    int64_t n = 0;
    const auto start = Clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(++n);
    report_ratio(state, start);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InputEmptyLoop);

// One press and one release of a bound key per iteration: two routed events.
void BM_InputRouteKeyEvents(benchmark::State& state) {
    bind_port0();
    const in::Event down = key_event(SDL_SCANCODE_SPACE, true);
    const in::Event up = key_event(SDL_SCANCODE_SPACE, false);
    empty_loop_ns();
    const auto start = Clock::now();
    for (auto _ : state) {
        in::route_event(down, nullptr);
        in::route_event(up, nullptr);
    }
    report_ratio(state, start);
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_InputRouteKeyEvents);

void BM_InputPadReadFourPorts(benchmark::State& state) {
    bind_port0();
    PadStatus status[kPadPortCount];
    empty_loop_ns();
    const auto start = Clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(PADRead(status));
        benchmark::ClobberMemory();
    }
    report_ratio(state, start);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InputPadReadFourPorts);

}  // namespace
