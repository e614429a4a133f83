/*
 * Compares two bench runs of one effect module, one with every texture and one with some of them
 * gone, and returns a gtest result that tells where they part. Ticks are paired by index, and a
 * prim that showed a lost texture is looked for among those showing none. Two of the entry points
 * make both runs themselves, comparing either counts per tick or the last prims of each tick. The
 * third takes two finished runs and compares them line by line through their hashes, or by counts
 * per texture and tag when the caller lists looks that may drop out.
 */
#include "tests/support/fx_bench_texture_loss.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "port/core/src/game/draw/gxstate.h"
#include "tests/support/fx_bench.h"

namespace test_support {

namespace {

// What the bench shows for a textured prim whose texture reference is empty.
constexpr int32_t kNoTexture = -2;
// Past this many faults only their count is told.
constexpr size_t kToldFaults = 8;

// One set of numbers is split over two options: those from kFxBenchSystemTexture (128) up are
// system textures and are stored by their index. The set {5, 130} so gives missing texture 5 and
// missing system texture 2.
FxBenchOptions options_without(const std::set<int32_t>& textures, int32_t from_tick,
                               int32_t max_ticks = FxBenchOptions{}.max_ticks) {
    FxBenchOptions options;
    options.max_ticks = max_ticks;
    for (int32_t texture : textures) {
        if (texture >= kFxBenchSystemTexture) {
            options.missing_system_textures.insert(texture - kFxBenchSystemTexture);
        } else {
            options.missing_textures.insert(texture);
        }
    }
    options.textures_gone_from_tick = from_tick;
    return options;
}

// The prims of tick `t` that show `texture`, in order, each as its bucket, tag
// and bytes (the texture itself left out).
std::vector<std::string> prims_showing(const FxBenchRun& run, size_t t, int32_t texture) {
    // A line counts only if all four fields are read, so lines of other calls fall out, as does
    // the short form "prim #<hash>", which fills just two. The bucket is read as text because it
    // may be "run". With the texture left out of the result, a prim that showed texture 5 and the
    // same prim showing none give equal strings.
    std::vector<std::string> out;
    for (const std::string& l : run.ticks.at(t).lines) {
        char bucket[16], tag[16], bytes[24];
        int32_t shown = 0;
        if (std::sscanf(l.c_str(), "prim %15s %15s %d %23s", bucket, tag, &shown, bytes) == 4 && shown == texture)
            out.push_back(std::string(bucket) + " " + tag + " " + bytes);
    }
    return out;
}

uint32_t count_of(const std::map<int32_t, uint32_t>& shown, int32_t texture) {
    // A texture that no prim of the tick shows has no entry in the map, which counts as 0.
    const auto at = shown.find(texture);
    return at == shown.end() ? 0 : at->second;
}

}  // namespace

// Faults are gathered rather than returned at the first one, so a failure tells several ticks at
// once. Only counts are compared here, not the order or the bytes of the prims.
testing::AssertionResult fx_bench_queues_untextured(const EffectModuleDef& module, const std::set<int32_t>& textures,
                                                    int32_t from_tick, int32_t max_ticks) {
    FxBenchOptions options;
    options.max_ticks = max_ticks;
    const FxBenchRun full = fx_bench_run(module, options);
    const FxBenchRun lost = fx_bench_run(module, options_without(textures, from_tick, max_ticks));
    std::vector<std::string> faults;
    size_t untold = 0;
    // Keeps the first eight sentences and only counts the rest, so that a module that fails on
    // every tick of a long run still gives a readable message.
    const auto fault = [&](const std::string& sentence) {
        if (faults.size() < kToldFaults) {
            faults.push_back(sentence);
        } else {
            ++untold;
        }
    };
    if (lost.start_result != full.start_result) {
        fault("the start answers " + std::to_string(lost.start_result) + " instead of " +
              std::to_string(full.start_result));
    }
    if (lost.ticks.size() != full.ticks.size()) {
        fault("it runs " + std::to_string(lost.ticks.size()) + " ticks instead of " +
              std::to_string(full.ticks.size()));
    }
    uint32_t shown = 0;
    // A difference in length is already a fault by now, but the ticks both runs have are still
    // compared; the smaller count keeps both indices in range.
    const size_t ticks = std::min(lost.ticks.size(), full.ticks.size());
    // A from_tick of -1 is raised to 0 before the cast; as a size_t it would be a huge number and
    // the loop would compare nothing.
    for (size_t t = static_cast<size_t>(std::max(from_tick, 0)); t < ticks; ++t) {
        // Every texture's count of a tick from one reading of its lines.
        const std::map<int32_t, uint32_t> full_shown = fx_bench_textures_shown(full, t);
        const std::map<int32_t, uint32_t> lost_shown = fx_bench_textures_shown(lost, t);
        uint32_t showed = 0;
        for (int32_t texture : textures) {
            showed += count_of(full_shown, texture);
            if (count_of(lost_shown, texture) != 0) {
                fault("tick " + std::to_string(t) + " still shows texture " + std::to_string(texture));
            }
        }
        shown += showed;
        // Worked through: if the full run queues 10 prims, 2 of them without a texture and 3
        // showing lost ones, the other run must queue 10 prims with 2 + 3 = 5 without a texture.
        // The total is checked as well, since the bare count alone would not show another prim
        // going missing.
        const uint32_t bare = count_of(lost_shown, kNoTexture);
        const uint32_t bare_before = count_of(full_shown, kNoTexture);
        if (lost.ticks[t].prims != full.ticks[t].prims || bare != bare_before + showed) {
            fault("tick " + std::to_string(t) + " queues " + std::to_string(lost.ticks[t].prims) + " prims, " +
                  std::to_string(bare) + " without a texture, instead of " + std::to_string(full.ticks[t].prims) +
                  " and " + std::to_string(bare_before + showed));
        }
    }
    if (shown == 0) fault("those textures show on no tick from " + std::to_string(from_tick));
    if (faults.empty()) return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure();
    for (const std::string& f : faults) failure << f << "\n";
    if (untold != 0) failure << "and " << untold << " more\n";
    return failure;
}

// Compares the tails of two lists for each tick: the last prims that showed the texture in the
// full run, and the last ones without a texture in the other. What a kit queued earlier in the
// tick, or dropped, does not matter. Stops at the first tick that differs.
testing::AssertionResult fx_bench_queues_own_untextured(const EffectModuleDef& module, int32_t texture,
                                                        int32_t from_tick, FxBenchOwnPrims own) {
    const FxBenchRun full = fx_bench_run(module);
    const FxBenchRun lost = fx_bench_run(module, options_without({texture}, from_tick));
    // Equal lengths are needed below, where the loop counts the full run's ticks and indexes both
    // runs.
    if (lost.start_result != full.start_result || lost.ticks.size() != full.ticks.size())
        return testing::AssertionFailure() << "the runs differ in their start or length";
    uint32_t owned = 0;
    for (size_t t = static_cast<size_t>(std::max(from_tick, 0)); t < full.ticks.size(); ++t) {
        const std::vector<std::string> had = prims_showing(full, t, texture);
        const std::vector<std::string> bare = prims_showing(lost, t, kNoTexture);
        // Signed, as it is subtracted from iterators. The two size checks must come before
        // std::equal, or end() - n could step before the start of a list. With 5 prims that showed
        // the texture, 7 bare ones and n = 2, the entries 3 and 4 of the first are compared with 5
        // and 6 of the second. An n of 0 compares nothing and counts as alike.
        const auto n = static_cast<std::ptrdiff_t>(own(full, t));
        const bool alike = n <= static_cast<std::ptrdiff_t>(had.size()) &&
                           n <= static_cast<std::ptrdiff_t>(bare.size()) &&
                           std::equal(had.end() - n, had.end(), bare.end() - n);
        if (!alike || fx_bench_prims_showing(lost, t, texture) != 0) {
            return testing::AssertionFailure() << "tick " << t << " does not end its " << bare.size()
                                               << " prims without a texture with its own " << n << " of "
                                               << had.size() << " that showed texture " << texture;
        }
        owned += static_cast<uint32_t>(n);
    }
    // With no own prim on any tick, each comparison above was of empty tails and proves nothing.
    if (owned == 0) return testing::AssertionFailure() << "no own prim showed texture " << texture;
    return testing::AssertionSuccess();
}

namespace {

// Compares counts per texture and tag, each against a range, because a part that does not run
// takes its prims along and line order can no longer be matched.
testing::AssertionResult draws_beside_dropped(const FxBenchRun& full, const FxBenchRun& lost, int32_t missing,
                                              const std::vector<FxBenchShown>& dropped) {
    using Key = std::pair<int32_t, uint32_t>;  // texture, tag
    // The keys asked about have the bound bit cleared already, so it is cleared from the listed
    // tag too and a caller may give the tag with or without it. A listed tag of 0 matches every
    // tag of that texture.
    const auto is_dropped = [&dropped](int32_t texture, uint32_t tag) {
        return std::any_of(dropped.begin(), dropped.end(), [&](const FxBenchShown& d) {
            return d.texture == texture && (d.tag == 0 || (d.tag & ~kPrimBound) == tag);
        });
    };
    const auto count = [](const std::map<Key, uint32_t>& shown, int32_t texture, uint32_t tag) {
        const auto at = shown.find({texture, tag});
        return at == shown.end() ? 0u : at->second;
    };
    // A prim without its texture is queued unbound: its tag is compared without that bit.
    const auto unbound = [](const std::map<Key, uint32_t>& shown) {
        // Adds rather than assigns: two tags that differ only in the bound bit fall on one key,
        // and both their counts must stay.
        std::map<Key, uint32_t> out;
        for (const auto& [key, n] : shown) out[{key.first, key.second & ~kPrimBound}] += n;
        return out;
    };
    if (lost.start_result != full.start_result || lost.ticks.size() != full.ticks.size()) {
        return testing::AssertionFailure() << "the start answers " << lost.start_result << " and runs "
                                           << lost.ticks.size() << " ticks instead of " << full.start_result
                                           << " and " << full.ticks.size();
    }
    uint32_t dropped_before = 0, dropped_left = 0;
    for (size_t t = 0; t < full.ticks.size(); ++t) {
        // A part that does not run may be the one whose hit the answer tells.
        const bool hit_lost = !dropped.empty() && full.ticks[t].result == kEffectAnswerHit &&
                              lost.ticks[t].result == kEffectAnswerGoOn;
        // The exception goes one way only: a hit may turn into going on, but a new hit or any
        // other change of answer still fails.
        if (lost.ticks[t].result != full.ticks[t].result && !hit_lost) {
            return testing::AssertionFailure() << "tick " << t << " answers " << lost.ticks[t].result
                                               << " instead of " << full.ticks[t].result;
        }
        const std::map<Key, uint32_t> had = unbound(full.ticks[t].by_texture);
        const std::map<Key, uint32_t> now = unbound(lost.ticks[t].by_texture);
        // Looks from both runs are gathered, so that a prim found only in the run without the
        // texture is checked too, against a count of 0.
        std::set<Key> keys;
        for (const auto& [key, n] : had) keys.insert(key);
        for (const auto& [key, n] : now) keys.insert(key);
        // The missing texture's prims of a tag may show none, beside those that never had one.
        for (const auto& [key, n] : had)
            if (key.first == missing) keys.insert({kNoTexture, key.second});
        for (const auto& [texture, tag] : keys) {
            const uint32_t n = count(now, texture, tag);
            const uint32_t before = count(had, texture, tag);
            // A part that does not run may share its prims' look with one that does.
            const bool shared = is_dropped(texture, tag);
            // Worked through for one tag, with 3 prims of the missing texture and 2 that never had
            // one: between 2 and 5 may now show none, since the 3 may be queued bare or be gone
            // with their part. If that look is itself listed as dropped, the lower limit falls to
            // 0. The missing texture itself must show 0 times.
            const uint32_t bared = texture == kNoTexture ? count(had, missing, tag) : 0;
            // With every part running, each of the missing texture's prims is queued bare.
            const uint32_t least = texture == missing || shared ? 0 : before + (dropped.empty() ? bared : 0);
            const uint32_t most = texture == missing ? 0 : before + bared;
            // Prims that may merely have lost the missing texture are not held against the dropped
            // look: with 4 found and 3 possibly bared, 1 counts as left. The comma keeps both sums
            // under the one condition.
            if (shared) dropped_before += before, dropped_left += n > bared ? n - bared : 0;
            if (n < least || n > most) {
                char tag_hex[16];
                std::snprintf(tag_hex, sizeof tag_hex, "%08x", tag);
                return testing::AssertionFailure() << "tick " << t << " queues " << n << " prims of tag " << tag_hex
                                                   << " showing texture " << texture << " where " << least << " to "
                                                   << most << " were due";
            }
        }
        if (dropped.empty() && lost.ticks[t].lights != full.ticks[t].lights) {
            return testing::AssertionFailure() << "tick " << t << " sets " << lost.ticks[t].lights
                                               << " lights instead of " << full.ticks[t].lights;
        }
    }
    // Judged over the whole run, not by tick. Listed looks that the full run never shows fail as
    // well, as 0 left is not fewer than 0 before.
    if (!dropped.empty() && dropped_left >= dropped_before) {
        return testing::AssertionFailure() << "the parts that should not run queue all of their " << dropped_before
                                           << " prims";
    }
    return testing::AssertionSuccess();
}


}  // namespace

// With no dropped looks the runs must match line for line, so the first difference ends the
// comparison and is told with its tick and line.
testing::AssertionResult fx_bench_draws_without(const FxBenchRun& full, const FxBenchRun& lost, int32_t missing,
                                                const std::vector<FxBenchShown>& dropped) {
    if (!dropped.empty()) return draws_beside_dropped(full, lost, missing, dropped);
    if (lost.start_result != full.start_result || lost.ticks.size() != full.ticks.size()) {
        return testing::AssertionFailure() << "the start answers " << lost.start_result << " and runs "
                                           << lost.ticks.size() << " ticks instead of " << full.start_result
                                           << " and " << full.ticks.size();
    }
    if (lost.start_lines != full.start_lines || lost.start_rand_draws != full.start_rand_draws)
        return testing::AssertionFailure() << "the start's calls differ";
    if (lost.epilog_lines != full.epilog_lines) return testing::AssertionFailure() << "the epilog's calls differ";
    // A prim that showed the missing texture is due bare; one bare already is
    // due as it was. Either is compared by its bytes. A prim of a copy target is
    // due with it, bound as it was: a bare prim in its place differs.
    const auto due = [missing](const FxBenchLine& l) {
        // The full hash has the texture number folded in, so it differs between a prim showing the
        // missing texture and the same prim showing none, while `bare` is the same for both. A
        // prim of another texture keeps its full hash, so a changed texture or binding is noticed.
        return l.texture == missing || l.texture == kFxBenchBare ? l.bare : l.hash;
    };
    // The special values are tested first, as they would otherwise be told as texture numbers. The
    // wrapping in std::string gives every return the same type, which a lambda without a stated
    // return type needs.
    const auto kind = [](const FxBenchLine& l) {
        if (l.texture == kFxBenchNoPrim) return std::string("a line of no prim");
        if (l.texture == kFxBenchScreenCopy) return std::string("a prim of a copy target");
        if (l.texture == kFxBenchBare) return std::string("a bare prim");
        return "a prim showing " + std::to_string(l.texture);
    };
    for (size_t t = 0; t < full.ticks.size(); ++t) {
        const FxBenchTick& had = full.ticks[t];
        const FxBenchTick& now = lost.ticks[t];
        // Without this, two runs made without line hashes would have nothing to compare and would
        // pass.
        if (had.line_count != 0 && had.each_line.empty())
            return testing::AssertionFailure() << "the runs keep no line hashes";
        if (now.result != had.result || now.rand_draws != had.rand_draws) {
            return testing::AssertionFailure() << "tick " << t << " answers " << now.result << " after "
                                               << now.rand_draws << " draws of rand instead of " << had.result
                                               << " after " << had.rand_draws;
        }
        // The shared lines are compared before the counts, so that a missing or extra line is told
        // at the place where the runs first part, and by the count only if it stands at the end.
        const size_t lines = std::min(had.each_line.size(), now.each_line.size());
        for (size_t i = 0; i < lines; ++i) {
            const FxBenchLine& a = had.each_line[i];
            const FxBenchLine& b = now.each_line[i];
            // The first test is needed beside the hashes: a prim that still shows the missing
            // texture is also reduced to its `bare` hash by due, and would match.
            if (b.texture == missing || due(a) != due(b)) {
                return testing::AssertionFailure() << "tick " << t << ", line " << i << ": " << kind(b)
                                                   << " differs from " << kind(a) << " of the run with every texture";
            }
        }
        if (had.each_line.size() != now.each_line.size()) {
            return testing::AssertionFailure() << "tick " << t << " writes " << now.each_line.size()
                                               << " lines instead of " << had.each_line.size();
        }
    }
    return testing::AssertionSuccess();
}

}  // namespace test_support
