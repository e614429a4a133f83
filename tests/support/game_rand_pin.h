#pragma once
// The game's `rand` for tests: a seed of the test's own for a scope, the game's
// put back on leaving it, and the count of draws between two seeds. Main thread only.
#include <cstdint>

#include "port/core/src/game/state/game_random.h"

namespace test_support {

class GameRandPin {
public:
    explicit GameRandPin(uint32_t seed) : kept_(rand_get_seed()) { rand_set_seed(seed); }
    ~GameRandPin() { rand_set_seed(kept_); }
    GameRandPin(const GameRandPin&) = delete;
    GameRandPin& operator=(const GameRandPin&) = delete;

private:
    uint32_t kept_;
};

// The number of `rand` draws that take its seed from `before` to `after`;
// `limit` when that many do not reach it. The game's seed is left as it was.
inline uint32_t game_rand_draws(uint32_t before, uint32_t after, uint32_t limit = 1u << 20) {
    const GameRandPin pin(before);
    uint32_t n = 0;
    while (rand_get_seed() != after && n < limit) game_rand(), ++n;
    return n;
}

// The draws `f` takes from `rand`.
template <typename F>
uint32_t game_rand_draws_of(F&& f) {
    const uint32_t before = rand_get_seed();
    f();
    return game_rand_draws(before, rand_get_seed());
}

}  // namespace test_support
