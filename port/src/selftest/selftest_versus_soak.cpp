// --selftest-versus: a whole best of 3 between two computer sides, as fast as the
// program runs. Every round starts from the same random states with freshly
// loaded models, so round 2 must repeat round 1 tick for tick. Main thread only.
#include "port/src/selftest/selftest_versus.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "port/core/src/game/state/game_random.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/src/pacing/frame_pacing.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/versus/versus_driver.h"
#include "port/src/versus/versus_text.h"

namespace {

constexpr int kSoakRounds = 3;
constexpr int kSoakTicks = 16000;
constexpr double kNsPerSecond = 1e9;

// Both teams, the arena and the seed are fixed here, so a run takes no choices from the player.
// test_same_seed is on because the comparison in on_series_end only makes sense when round 2
// starts from round 1's random state.
constexpr const char* kSoakSession =
    "seed = 0x1234567\nformat = best_of 3\narena = 3\ntime = day\nstalemate_cap = 30\nfusions = on\nat_end = quit\n"
    "test_same_seed = on\n[player.1]\nname = Side 0\ncontroller = computer\nteam = 1@30; 1@30, 2@30, 3@30\n"
    "[player.2]\nname = Side 1\ncontroller = computer\nteam = 2@30; 4@30, 5@30, 6@30\n";

// Round 1's logic hash at these ticks and its length on the retail disc. They are
// recorded from a reference run with that disc; until then (zero) they are not checked.
struct SoakReference {
    int32_t tick;
    uint64_t hash;
};
// The zeros are placeholders, and on_series_end skips this table while kReferenceRecorded is
// false. Setting the flag means filling in every hash and the round length too, since a zero left
// here would be compared like any other value.
constexpr SoakReference kReferenceHashes[] = {{300, 0}, {1000, 0}, {2000, 0}, {3000, 0}};
constexpr uint32_t kReferenceRoundTicks = 5011;
constexpr bool kReferenceRecorded = false;

// One round as the observer saw it. hashes has kSoakTicks entries indexed by tick; length is the
// highest reported tick plus one, so entries from length on are still 0 and mean nothing.
// battle_from stays -1 until a tick is seen in the battle scene.
struct SoakRound {
    std::vector<uint64_t> hashes;
    int32_t length = 0;
    int32_t battle_from = -1;
    VersusRoundResult result{};
};

struct Soak {
    SoakRound round[kSoakRounds];
    int rounds = 0;
    uint64_t start_ns = 0;
};

// The observer callbacks take no context argument, so they reach the soak through this pointer.
// Null means no soak is running, and each callback tests for that first.
Soak* g_soak = nullptr;

void on_tick(int32_t round, int32_t tick) {
    // Rounds count from 1 and ticks from 0. Ticks from 16000 on are dropped rather than growing
    // the vector, so length never exceeds kSoakTicks and every index below it is valid.
    if (g_soak == nullptr || round < 1 || round > kSoakRounds || tick < 0 || tick >= kSoakTicks) return;
    SoakRound& r = g_soak->round[round - 1];
    r.hashes[static_cast<size_t>(tick)] = vs_state_hash();
    if (r.battle_from < 0 && game_current_scene() == kSceneBattle) r.battle_from = tick;
    if (tick + 1 > r.length) r.length = tick + 1;
}

void on_round_end(int32_t round, const VersusRoundResult* result) {
    if (g_soak == nullptr) return;
    if (round >= 1 && round <= kSoakRounds) g_soak->round[round - 1].result = *result;
    // Set even for a round outside the array, so it holds the number of the last round that ended,
    // while results are kept for rounds 1 to 3 only.
    g_soak->rounds = round;
}

// Judges the whole run once the series is over and returns 1 if a check failed, 0 otherwise. A
// missing soak also counts as a failure.
int on_series_end() {
    if (g_soak == nullptr) return 1;
    const Soak& s = *g_soak;
    SelftestReporter report;
    std::printf("[selftest-versus] %d rounds in %.1f s (wall clock, unpaced, from the boot)\n", s.rounds,
                static_cast<double>(port_now_ns() - s.start_ns) / kNsPerSecond);
    report.check(s.rounds >= 2, "versus soak: the best of 3 ran at least two rounds");
    if (s.rounds >= 2) {
        const SoakRound& a = s.round[0];
        const SoakRound& b = s.round[1];
        int differ = 0;
        int first = -1;
        // Ticks before round 1's battle are left out of the comparison. If round 1 never reached
        // the battle scene, the comparison starts at tick 0 instead.
        const int from = a.battle_from < 0 ? 0 : a.battle_from;
        // Stops at the shorter round, so a difference in length does not show up in differ; the
        // check below tests the lengths separately. With lengths 5000 and 5010, ticks up to 4999
        // are compared and the check fails even when differ is 0.
        for (int t = from; t < std::min(a.length, b.length); ++t) {
            if (a.hashes[static_cast<size_t>(t)] == b.hashes[static_cast<size_t>(t)]) continue;
            if (first < 0) first = t;
            ++differ;
        }
        std::printf("[selftest-versus] round 1: %d ticks (scene 3 from t %d), round 2: %d ticks (scene 3 from t %d); "
                    "%d different logic hashes from there, the first at t %d\n",
                    a.length, a.battle_from, b.length, b.battle_from, differ, first);
        report.check(a.battle_from == b.battle_from, "versus soak: both rounds enter the battle on the same tick");
        report.check(a.length == b.length && differ == 0,
                     "versus soak: round 2 repeats round 1 tick for tick (the per-round reset)");
        report.check(a.result.winner == b.result.winner && a.result.score[0] == b.result.score[0] &&
                         a.result.score[1] == b.result.score[1],
                     "versus soak: round 2 has round 1's result");
    }
    if (kReferenceRecorded) {
        const SoakRound& a = s.round[0];
        for (const SoakReference& ref : kReferenceHashes)
            report.checkf(ref.tick < a.length && a.hashes[static_cast<size_t>(ref.tick)] == ref.hash,
                          "versus soak: round 1's logic hash at t %d is the stored value", ref.tick);
        report.check(a.result.ticks == kReferenceRoundTicks, "versus soak: round 1 lasts the stored number of ticks");
    } else {
        report.note("versus soak: round 1's stored hashes and length are not checked: no reference run is recorded");
    }
    std::printf("[selftest-versus] %d failure(s)\n", report.failures());
    return report.failures() > 0 ? 1 : 0;
}

}  // namespace

int selftest_versus_soak_start(char* msg, size_t size) {
    VersusSession session;
    const int text_size = static_cast<int>(size);
    if (!versus_session_parse(kSoakSession, &session, msg, text_size)) {
        std::printf("[selftest-versus] %s\n", msg);
        return 0;
    }
    // Static because the callbacks go on using it through g_soak long after this function has
    // returned. That is also why every round and the counter are reset by hand on each start.
    static Soak soak;
    for (SoakRound& r : soak.round) {
        r = SoakRound{};
        // Sized in full up front, because on_tick writes by index and never appends.
        r.hashes.assign(kSoakTicks, 0);
    }
    soak.rounds = 0;
    soak.start_ns = port_now_ns();
    // The pointer and the observer are in place before the session is queued, so no callback can
    // find the soak half set up. If queueing fails, both are taken back.
    g_soak = &soak;
    const VersusObserver observer{.tick = on_tick, .round_end = on_round_end, .series_end = on_series_end};
    versus_set_observer(&observer);
    if (!versus_queue_session(&session, 1, msg, size)) {
        std::printf("[selftest-versus] %s\n", msg);
        versus_set_observer(nullptr);
        g_soak = nullptr;
        return 0;
    }
    return 1;
}

int versus_soak_prepare(char* error, size_t error_size) {
    if (selftest_versus_soak_start(error, error_size)) return 1;
    // Replaces the more specific sentence the call above left in error; that one has already gone
    // to standard output.
    std::snprintf(error, error_size, "the soak's session does not validate on this disc");
    return 0;
}
