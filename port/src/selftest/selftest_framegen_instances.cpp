// Instance matching and copy images of the frame-generation group: identical
// models that move, appear, vanish, teleport, meet or are drawn in another
// order, scored against the draw orders used; and the private versions of EFB
// copy images per replay.
#include <cmath>
#include <cstring>
#include <vector>

#include "port/src/framegen/test_entries.h"
#include "port/src/selftest/framegen_stream.h"
#include "port/src/selftest/selftest_framegen.h"

namespace {

// The one limit used for both the result vectors in Match and the capacity passed to
// framegen_test_match, so the two cannot drift apart. The largest scene built here has 80 entries,
// well below it.
constexpr int kCapacity = 2048;

struct Place {
    double x, y, z;
};

// right, wrong and unpaired say whether a partner is the true one. The counters from by_motion to
// windowed say how the matcher settled an entry, and verdict8 is taken from a separate array. An
// entry therefore normally adds to several of these counters.
struct Score {
    int total, right, wrong, unpaired, by_motion, ambiguous, by_order, no_partner, windowed, verdict8;
};

// Appends one set of models without resetting or finishing the stream, so that a caller can put
// several sets into one tick. Models share the same draw values and differ in their matrices,
// which is what makes them identical to the matcher.
void models_tick(fgtest_stream* s, uint16_t first, int meshes, const Place* places, const std::vector<int>& order,
                 int bare, double yaw) {
    // The model loop has to stay outside the mesh loop: score() takes the entry of mesh j of the
    // model drawn at position k to be k * meshes + j.
    for (int m : order)
        for (int j = 0; j < meshes; ++j) {
            float mtx[12];
            // The bare mesh gets the same matrix for each model and in both ticks, ignoring place
            // and yaw, so it carries no hint of which model it belongs to. With bare at -1 no mesh
            // matches, because j starts at 0.
            if (j == bare)
                fgtest_matrix(mtx, 0, 0, 0.3, 1, 1, 1, 0, 0, 0);
            else
                fgtest_matrix(mtx, 0, 0, 0.2 * j + yaw, 1, 1, 1, places[m].x + 0.5 * j, places[m].y, places[m].z);
            fgtest_stream_position_matrix(s, static_cast<uint32_t>(j), mtx);
            // The draw value depends on the mesh and not on the model: with first = 1000, three
            // meshes give 1000, 1010 and 1020 for each model. Sets placed in one tick need values
            // of first far enough apart not to overlap.
            fgtest_stream_draw(s, static_cast<uint16_t>(first + 10 * j), 4);
        }
}

// Holds what the matcher writes for each entry of the later tick. The vectors are allocated at
// full capacity up front because their raw data pointers are handed over as output buffers.
struct Match {
    int n = 0;
    std::vector<int> partners = std::vector<int>(kCapacity);
    std::vector<uint8_t> verdicts = std::vector<uint8_t>(kCapacity), statuses = std::vector<uint8_t>(kCapacity);
};

// Works out the true partner of each later entry from the two draw orders and compares it with the
// one the matcher chose. prev_first and later_first are the entries where the set starts in each
// tick, which lets one result holding several sets be scored set by set.
void score(const Match& m, int meshes, const std::vector<int>& prev_order, int prev_first, int later_count,
           const std::vector<int>& later_order, int later_first, Score* out) {
    *out = Score{};
    // The total is the whole result's entry count, not the scored set's: with two sets of 6
    // entries, both scores report 12.
    out->total = m.n;
    // Inverts the draw order: place[model] is the position at which that model was drawn in the
    // previous tick, or -1 if it was absent. Model numbers index this array directly, so they have
    // to stay below 100.
    int place[100];
    std::fill(place, place + 100, -1);
    for (size_t k = 0; k < prev_order.size(); ++k) place[prev_order[k]] = static_cast<int>(k);
    // Clipped to the number of results, so a matcher that returns fewer entries than expected
    // leads to low counts instead of stale array elements being scored.
    const int end = std::min(later_first + meshes * later_count, m.n);
    for (int j = later_first; j < end; ++j) {
        const int t = j - later_first;
        if (m.partners[j] < 0) {
            ++out->unpaired;
        } else {
            const int p = place[later_order[t / meshes]];
            // Example with 3 meshes, previous order {0, 1} and later order {1, 0}: later entry 0
            // is mesh 0 of model 1, which was drawn second, so 0 + 0 + 3 * 1 = 3 is expected. A
            // model absent before gets -2, which no partner reaching this line can equal, so
            // pairing it counts as wrong.
            const int expected = p < 0 ? -2 : prev_first + t % meshes + meshes * p;
            (m.partners[j] == expected ? out->right : out->wrong) += 1;
        }
        // Counted for unpaired entries too, since ambiguous and no_partner describe those. A
        // status not listed here goes into no counter, so these five need not add up to the number
        // of entries.
        switch (m.statuses[j]) {
        case 3: ++out->by_motion; break;
        case 4: ++out->ambiguous; break;
        case 1: ++out->by_order; break;
        case 5: ++out->no_partner; break;
        case 6: ++out->windowed; break;
        default: break;
        }
        if (m.verdicts[j] == 8) ++out->verdict8;
    }
}

// Both ticks of one set of models, matched and scored.
Score run(int meshes, uint16_t first, const Place* prev, const std::vector<int>& prev_order, const Place* later,
          const std::vector<int>& later_order, double yaw, bool matching = true, int bare = -1) {
    // The streams are static and shared by successive calls, so each one has to be reset before it
    // is filled. The returned Score holds plain counts and does not refer to them.
    static fgtest_stream a, b;
    fgtest_stream_reset(&a);
    models_tick(&a, first, meshes, prev, prev_order, bare, 0);
    fgtest_stream_draw_done(&a);
    fgtest_stream_reset(&b);
    models_tick(&b, first, meshes, later, later_order, bare, yaw);
    fgtest_stream_draw_done(&b);
    Match m;
    m.n = framegen_test_match(a.bytes, a.count, b.bytes, b.count, matching, m.partners.data(), m.verdicts.data(),
                              m.statuses.data(), kCapacity);
    Score s;
    // Both sets start at entry 0, as this helper puts a single set into each tick. The number of
    // models comes from later_order, so the place arrays may hold models that are not drawn.
    score(m, meshes, prev_order, 0, static_cast<int>(later_order.size()), later_order, 0, &s);
    return s;
}

// Shuffles in place from the end, swapping each element with one at or before it. The state
// advances with each swap, so the orders depend on the numbers drawn earlier.
void shuffle(std::vector<int>& v, uint32_t* state) {
    for (size_t n = v.size(); n >= 2; --n) std::swap(v[n - 1], v[fgtest_rand(state) % n]);
    // A single element has nothing to swap but still uses up one random number; an empty vector
    // uses none.
    if (v.size() == 1) fgtest_rand(state);
}

// Random scenes of identical models: no wrong partner ever, and models clearly
// farther apart than they move are always right.
void random_scenes(SelftestReporter& report, uint32_t* state) {
    constexpr int kScenes = 300;
    // Captures the pointer, so the numbers drawn here advance the caller's generator.
    auto draw = [state] { return fgtest_rand(state); };
    int wrong_scenes = 0;
    for (int scene = 0; scene < kScenes; ++scene) {
        const int count = static_cast<int>(draw() % 5) + 2;
        const int meshes = static_cast<int>(draw() & 3) + 1;
        // Spacing runs from 1 to 40.9 and motion from 0 to 1.98, so the scenes include crowded
        // ones in which a model can move farther than the gap to its neighbour.
        const double spacing = (draw() % 400) / 10.0 + 1;
        const double motion = (draw() % 100) / 50.0;
        std::vector<Place> prev(count), later(count);
        for (int k = 0; k < count; ++k) {
            const double y = (draw() % 100) / 50.0;
            const double z = (draw() % 100) / 10.0 - 100;
            prev[k] = {k * spacing, y, z};
            later[k] = prev[k];
            // The cast comes before the subtraction so that draws below 100 give a negative step.
            // The factor runs from -1 to 0.99, which bounds the movement on each axis by motion.
            later[k].x += (static_cast<double>(draw() % 200) - 100) / 100 * motion;
            later[k].y += (static_cast<double>(draw() % 200) - 100) / 100 * motion;
            later[k].z += (static_cast<double>(draw() % 200) - 100) / 100 * motion;
        }
        std::vector<int> prev_order(count), later_order(count);
        for (int k = 0; k < count; ++k) prev_order[k] = later_order[k] = k;
        shuffle(prev_order, state);
        shuffle(later_order, state);
        const Score s = run(meshes, 1000, prev.data(), prev_order, later.data(), later_order, 0.02);
        // With motion 1 the spacing has to exceed 1.1 * 12 = 13.2. Closer scenes may leave meshes
        // unpaired and still pass, but a wrong partner fails a scene at any spacing.
        const bool clearly_apart = (motion + 0.1) * 12 < spacing;
        if (s.wrong != 0 || (clearly_apart && s.right != meshes * count)) ++wrong_scenes;
    }
    if (wrong_scenes != 0) report.detail("%d of %d random scenes went wrong", wrong_scenes, kScenes);
    report.check(wrong_scenes == 0,
                 "instances: 300 random scenes (2 to 6 models of 1 to 4 meshes, spacing 1 to 41 units, motion up to "
                 "2): no wrong partner is ever blended, and models clearly apart are always right");
}

constexpr int kSceneryPieces = 14;
constexpr double kTwoPi = 6.283185307179586;

// An object at (x, 0, z) turned by yaw, seen from a camera at (cx, 0, cz) turned by
// turn about the vertical axis.
void view_matrix(float out[12], double turn, double cx, double cz, double x, double z, double yaw) {
    double rv[9], ro[9];
    // The angle is negated because the world turns opposite to the camera in view space.
    fgtest_rotation(0, 1, 0, -turn, rv);
    fgtest_rotation(0, 1, 0, yaw, ro);
    const double t[3] = {x - cx, 0, z - cz};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            double sum = 0;
            for (int k = 0; k < 3; ++k) sum += rv[row * 3 + k] * ro[k * 3 + col];
            out[row * 4 + col] = static_cast<float>(sum);
        }
        double moved = 0;
        for (int k = 0; k < 3; ++k) moved += rv[row * 3 + k] * t[k];
        out[row * 4 + 3] = static_cast<float>(moved);
    }
}

// Fourteen scenery pieces on a circle, then three identical models in the order given.
void scenery_models_tick(fgtest_stream* s, double turn, double cx, double cz, const std::vector<int>& order) {
    fgtest_stream_reset(s);
    float mtx[12];
    for (int i = 0; i < kSceneryPieces; ++i) {
        const double angle = kTwoPi * i / kSceneryPieces;
        // The circle has radius 25 around (0, 0, -40), which is also where the middle model
        // stands. Each piece has its own draw value, from 100 to 1400, so it can be told from the
        // others without relying on its position.
        view_matrix(mtx, turn, cx, cz, 25 * std::cos(angle), 25 * std::sin(angle) - 40, 0.1 * i);
        // Fourteen pieces share eight matrix slots, so a slot is written again for a later piece.
        // Each matrix therefore has to be set immediately before its own draw.
        fgtest_stream_position_matrix(s, static_cast<uint32_t>(i % 8), mtx);
        fgtest_stream_draw(s, static_cast<uint16_t>(100 * (i + 1)), 3);
    }
    for (int k = 0; k < 3; ++k) {
        // The models stand at x = -8, 0 and 8 in the world in both ticks. The order changes when
        // they are drawn, never where they stand.
        view_matrix(mtx, turn, cx, cz, 8.0 * order[k] - 8, -40, 0.3);
        fgtest_stream_position_matrix(s, 2, mtx);
        fgtest_stream_draw(s, 5000, 3);
    }
    fgtest_stream_draw_done(s);
}

// Models standing still while the camera dollies and turns move on the screen as
// much as the scenery: matching has to take the camera's motion out first.
void models_under_moving_camera(SelftestReporter& report) {
    static fgtest_stream previous, later;
    scenery_models_tick(&previous, 0, 0, 0, {0, 1, 2});
    const std::vector<std::vector<int>> orders = {{2, 0, 1}, {1, 0, 2}, {2, 1, 0}};
    bool own = true;
    int by_motion = 0;
    for (const auto& order : orders) {
        // The middle model goes from (0, 0, -40) relative to the camera to (-2, 0, -26) before the
        // turn is applied. That apparent move of about 14 units is larger than the 8 units between
        // models, so distance in view space alone would mislead.
        scenery_models_tick(&later, 0.06, 2, -14, order);
        Match m;
        m.n = framegen_test_match(previous.bytes, previous.count, later.bytes, later.count, true, m.partners.data(),
                                  m.verdicts.data(), m.statuses.data(), kCapacity);
        // Once false, own stays false for the remaining orders. A wrong entry count also skips the
        // loop below, which relies on the models following the scenery at entries 14 to 16.
        own = own && m.n == kSceneryPieces + 3;
        for (int k = 0; k < 3 && own; ++k) {
            const int entry = kSceneryPieces + k;
            // The previous tick drew the models as 0, 1, 2, so model number and position agree
            // there. For order {2, 0, 1}, entry 14 is model 2 and has to be paired with entry 16.
            own = m.partners[entry] == kSceneryPieces + order[k];
            if (m.statuses[entry] == 3) ++by_motion;
        }
    }
    report.check(own, "instances: three identical models standing still in the world while the camera dollies 14 "
                      "units and turns, drawn in each of three other orders, are matched with their own partners (the "
                      "match is made again once the camera's motion is known)");
    report.check(by_motion > 0, "instances: ...by motion (the draw order was not the right partner)");
}

}  // namespace

// Runs small hand-made scenes first, then the random scenes and the moving camera. A check usually
// pins both who was paired and how it was settled, so that a right answer reached by the wrong
// route fails too.
void selftest_framegen_instances(SelftestReporter& report) {
    // The fixed seed makes each run repeat the same scenes. The state is shared by the blocks
    // below and by random_scenes, so adding or removing a random draw changes what later blocks
    // test.
    uint32_t state = 4242;
    {
        const Place prev[] = {{-8, 0, -100}, {8, 0, -100}}, later[] = {{-7.4, 0.1, -100}, {7.6, 0.1, -100}};
        // Runs with matching switched off as a control: all six meshes must come out wrong, which
        // shows that the scene really needs the matcher before the next run tests it.
        Score s = run(3, 1000, prev, {0, 1}, later, {1, 0}, 0.01, false);
        report.check(s.total == 6 && s.wrong == 6,
                     "instances: without the matching, two models drawn in the other order are paired with each other "
                     "(the flicker: every mesh blends with the other model's)");
        s = run(3, 1000, prev, {0, 1}, later, {1, 0}, 0.01);
        report.check(s.wrong == 0 && s.total == 6 && s.right == 6 && s.by_motion == 6,
                     "instances: two models drawn in the other order are matched by motion: every mesh with its own "
                     "model (6 of 6)");
        s = run(3, 1000, prev, {0, 1}, later, {0, 1}, 0.01);
        report.check(s.by_motion == 0 && s.right == 6,
                     "instances: ...and in the same order they are paired by draw order (nothing to correct)");
    }
    {
        const Place prev[] = {{-12, 0, -100}, {0, 1, -101}, {12, 2, -102}};
        const Place later[] = {{-11.7, -0.2, -99.9}, {0.4, 0.8, -100.9}, {12.5, 1.8, -101.9}};
        const std::vector<std::vector<int>> orders = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
        bool all = true;
        for (const auto& order : orders) {
            Score s = run(4, 3000, prev, {0, 1, 2}, later, order, 0.02);
            all = all && s.total == 12 && s.right == 12;
        }
        report.check(all,
                     "instances: three models of four meshes, drawn in each of the 6 possible orders, every mesh "
                     "is paired with its own model");
    }
    // Declared outside the next block because the block after it uses the places left by the last
    // of the 40 rounds.
    Place later5[5];
    {
        const Place prev[] = {{-24, 0, -100}, {-12, 3, -102}, {0, -2, -98}, {13, 1, -101}, {25, 2, -99}};
        int right_rounds = 0;
        for (int round = 0; round < 40; ++round) {
            for (int m = 0; m < 5; ++m) {
                // The step is -1 to 0.99 on x and z and half of that on y, while neighbouring
                // models stand at least 12 apart on x. The cast to int keeps the subtraction
                // signed.
                later5[m].x = prev[m].x + (static_cast<int>(fgtest_rand(&state) % 200) - 100) / 100.0;
                later5[m].y = prev[m].y + (static_cast<int>(fgtest_rand(&state) % 200) - 100) / 200.0;
                later5[m].z = prev[m].z + (static_cast<int>(fgtest_rand(&state) % 200) - 100) / 100.0;
            }
            std::vector<int> po = {0, 1, 2, 3, 4}, lo = {0, 1, 2, 3, 4};
            shuffle(po, &state);
            shuffle(lo, &state);
            Score s = run(2, 5000, prev, po, later5, lo, 0.03);
            right_rounds += s.total == 10 && s.right == 10 ? 1 : 0;
        }
        report.check(right_rounds == 40,
                     "instances: five models of two meshes, 40 random orders (both ticks) and "
                     "random motions of up to a unit: all 400 meshes paired with their own model");
    }
    {
        // These are the first three places of the block above and have to stay equal to them:
        // later5 holds positions derived from those, and with other values the motion would no
        // longer be small.
        const Place prev[] = {{-24, 0, -100}, {-12, 3, -102}, {0, -2, -98}};
        Score s = run(3, 3000, prev, {0, 1, 2}, later5, {2, 0, 1}, 0.02, true, 1);
        report.check(s.total == 9 && s.right == 9,
                     "instances: a mesh with nothing to tell the models apart (no translation) is paired with the same "
                     "model as the meshes that do (one decision per model)");
    }
    {
        // The models move toward each other, so each is 0.1 from its own old place and 5.9 from
        // the other's.
        const Place prev[] = {{-3, 0, -100}, {3, 0, -100}}, later[] = {{-2.9, 0, -100}, {2.9, 0, -100}};
        Score s = run(2, 1000, prev, {0, 1}, later, {1, 0}, 0);
        report.check(s.total == 4 && s.right == 4 && s.by_motion == 4,
                     "instances: two models 6 units apart that move 0.1 and are drawn in the other order are still "
                     "told apart");
    }
    {
        // From x = -1 the two later places are 1 and 1.0001 away, and from x = 1 they are 1 and
        // 0.9999 away. The difference is too small to decide on, so leaving the meshes unpaired is
        // the expected result.
        const Place prev[] = {{-1, 0, -100}, {1, 0, -100}}, later[] = {{0, 0, -100}, {0.0001, 0, -100}};
        Score s = run(2, 1000, prev, {0, 1}, later, {0, 1}, 0);
        report.check(
            s.total == 4 && s.right == 0 && s.wrong == 0 && s.unpaired == 4 && s.ambiguous == 4 && s.verdict8 == 4,
            "instances: two models that meet at one place (either match equally good) are ambiguous: not "
            "paired, drawn as the tick has them");
        report.check(s.wrong == 0, "instances: ...and never blended with the wrong partner");
    }
    {
        // Both ticks use the same array, so both pairings fit equally well here too. The
        // difference from the scene above is that nothing moved, which has to let draw order
        // decide.
        const Place same[] = {{5, 0, -100}, {5, 0, -100}};
        Score s = run(2, 1000, same, {0, 1}, same, {0, 1}, 0);
        report.check(s.verdict8 == 0 && s.total == 4 && s.right == 4 && s.by_order == 4,
                     "instances: models that did not change at all (even at one place) are settled by draw order, not "
                     "ambiguous");
    }
    {
        const Place prev[] = {{-30, 0, -100}, {0, 0, -100}, {30, 0, -100}};
        const Place later[] = {{-29.5, 0, -100}, {0.5, 0, -100}, {400, 0, -100}};
        Score s = run(2, 1000, prev, {0, 1, 2}, later, {1, 2, 0}, 0);
        report.check(
            s.wrong == 0 && s.total == 6,
            "instances: a model that teleports (and a changed draw order) is never blended with another model");
        // The two models that stayed account for 2 * 2 = 4 meshes, so more than 3 means both are
        // fully right. The teleported model may be paired with itself or left unpaired; either
        // passes.
        report.check(s.right > 3, "instances: ...and the models that did not teleport keep their own partners");
    }
    {
        const Place prev[] = {{-20, 0, -100}, {0, 0, -100}, {20, 0, -100}};
        const Place later[] = {{-19.6, 0, -100}, {0.4, 0, -100}, {20.4, 0, -100}};
        // Model 2 is missing from the previous order, so its place is never drawn in that tick.
        // Being drawn first in the later tick, it moves the others two entries along, and pairing
        // by position would fail.
        Score s = run(2, 1000, prev, {0, 1}, later, {2, 0, 1}, 0);
        report.check(
            s.total == 6 && s.right == 4 && s.wrong == 0 && s.unpaired == 2 && s.no_partner == 2,
            "instances: a model that appears (drawn first) has no partner; the two that were there keep theirs");
        // Here the previous tick has all three models and the later one lacks model 1. Entries 2
        // and 3 belong to model 2, so they have to find partners 4 and 5 instead of 2 and 3.
        s = run(2, 1000, prev, {0, 1, 2}, later, {0, 2}, 0);
        report.check(s.total == 4 && s.right == 4,
                     "instances: a model that goes away (the middle one) does not shift the others' partners");
    }
    {
        // run() puts one set into a tick, so this block builds its own streams with two sets. The
        // sets move in opposite directions along x, which one common shift could not explain.
        static fgtest_stream a, b;
        const Place p1[] = {{-20, 0, -100}, {0, 0, -100}, {20, 0, -100}};
        const Place l1[] = {{-19.5, 0, -100}, {0.5, 0, -100}, {20.5, 0, -100}};
        const Place p2[] = {{-15, 20, -140}, {0, 20, -140}, {15, 20, -140}};
        const Place l2[] = {{-15.5, 20, -140}, {-0.5, 20, -140}, {14.5, 20, -140}};
        fgtest_stream_reset(&a);
        models_tick(&a, 1000, 2, p1, {0, 1, 2}, -1, 0);
        models_tick(&a, 7000, 2, p2, {0, 1, 2}, -1, 0);
        fgtest_stream_draw_done(&a);
        fgtest_stream_reset(&b);
        models_tick(&b, 1000, 2, l1, {2, 0, 1}, -1, 0);
        models_tick(&b, 7000, 2, l2, {1, 0, 2}, -1, 0);
        fgtest_stream_draw_done(&b);
        Match m;
        m.n = framegen_test_match(a.bytes, a.count, b.bytes, b.count, true, m.partners.data(), m.verdicts.data(),
                                  m.statuses.data(), kCapacity);
        Score one, two;
        score(m, 2, {0, 1, 2}, 0, 3, {2, 0, 1}, 0, &one);
        // Three models of two meshes come first in both ticks, so the second set starts at entry 6
        // on both sides.
        score(m, 2, {0, 1, 2}, 6, 3, {1, 0, 2}, 6, &two);
        report.check(m.n == 12 && one.right == 6 && two.right == 6,
                     "instances: two sets of three models, each drawn in its own new order, are matched separately (12 "
                     "of 12)");
    }
    {
        std::vector<Place> prev(80), later(80);
        std::vector<int> order(80);
        for (int k = 0; k < 80; ++k) {
            prev[k] = {6.0 * k - 240, 0, -100};
            // Steps of 0.2, 0.4 and 0.6 in turn, against a spacing of 6, keep the models from all
            // moving alike.
            later[k] = {6.0 * k - 240 + 0.2 * ((k % 3) + 1), 0, -100};
            order[k] = k;
        }
        Score s = run(1, 1000, prev.data(), order, later.data(), order, 0);
        report.check(s.total == 80 && s.right == 80 && s.windowed == 80,
                     "instances: a group of 80 identical models in the same draw order keeps its pairs (80 of 80, "
                     "checked against the blocks around each)");
        std::vector<int> fours(80);
        // Reverses each run of four: positions 0, 1, 2, 3 draw models 3, 2, 1, 0, and positions 4
        // to 7 draw 7, 6, 5, 4.
        for (int k = 0; k < 80; ++k) fours[k] = k - k % 4 + 3 - k % 4;
        s = run(1, 1000, prev.data(), order, later.data(), fours, 0);
        report.check(s.wrong == 0 && s.total == 80 && s.ambiguous > 40,
                     "instances: ...and when the order of the 80 changed (fours reversed) no block gets a wrong "
                     "partner: the doubtful ones are left unpaired");
        int wrong = 0;
        for (int round = 0; round < 12; ++round) {
            std::vector<int> shuffled = order;
            shuffle(shuffled, &state);
            // Wrong pairs are the one thing counted here. How many meshes stay unpaired after a
            // full shuffle is left open on purpose, since refusing to pair is an accepted answer
            // for a group this large.
            wrong += run(1, 1000, prev.data(), order, later.data(), shuffled, 0).wrong;
        }
        report.check(wrong == 0, "instances: ...and 80 shuffled completely (12 shuffles) never get a wrong pair");
    }
    random_scenes(report, &state);
    models_under_moving_camera(report);
}

namespace {

// Only compared, never read through: the copy image and an ordinary texture.
constexpr uint64_t kImageA = 0x123456780000ull;
constexpr uint64_t kImageB = 0xABCDEF000000ull;
// A texture use filled in as the game's stream fills it (a 64 x 64 image of format 4
// and a non-zero word before the data version), not with zeros a replay could mistake.
constexpr uint32_t kUseWidth = 64, kUseHeight = 64, kUseFormat = 4, kUseTlut = 77;

// Writes one texture record field by field. The order and width of these writes are the record's
// layout, so changing one would shift what is read after it. The version goes last and is the
// value the checks compare.
void ext_texture(fgtest_stream* s, uint64_t image, uint32_t version) {
    fgtest_stream_ext(s, 0x0030);
    fgtest_stream_u8(s, 0);
    fgtest_stream_u64(s, image);
    fgtest_stream_u32(s, kUseWidth);
    fgtest_stream_u32(s, kUseHeight);
    fgtest_stream_u32(s, kUseFormat);
    fgtest_stream_u32(s, 0);
    fgtest_stream_u8(s, 0);
    fgtest_stream_u32(s, kUseTlut);
    fgtest_stream_u32(s, version);
}

// One slot per image reference found in the stream. The size of 8 has to match the capacity passed
// in replay(); the stream below yields five references.
struct Refs {
    int n;
    uint64_t pointers[8];
    uint32_t versions[8];
    uint8_t kinds[8], after[8];
};

Refs replay(const fgtest_stream& s, int replay, bool interpolated) {
    // Cleared first, so slots beyond the returned count read as zero and not as leftovers.
    Refs r{};
    r.n = framegen_test_copy_images(s.bytes, s.count, 3, replay, interpolated, r.pointers, r.versions, r.kinds, r.after,
                                    8);
    return r;
}

}  // namespace

// Builds one stream and asks for its image references under different replay numbers, with and
// without interpolation. The stream stays the same between calls, so differences in pointers and
// versions come from the arguments.
void selftest_framegen_copy_images(SelftestReporter& report) {
    static fgtest_stream s;
    // The stream is static and would otherwise keep the bytes of an earlier call, so its count is
    // set back before anything is appended.
    s.count = 0;
    fgtest_stream_ext(&s, 0x0036);
    fgtest_stream_u32(&s, 64);
    fgtest_stream_u32(&s, 64);
    fgtest_stream_u32(&s, 4);
    fgtest_stream_u8(&s, 0);
    // References are numbered in stream order: 0 is this read, 1 the copy, 2 the read after it, 3
    // the destroy and 4 the ordinary texture. The 0x0036 record above carries no image pointer and
    // takes no number. Inserting a reference would shift the indices in all the checks below.
    ext_texture(&s, kImageA, 500);
    fgtest_stream_ext(&s, 0x0037);
    fgtest_stream_u64(&s, kImageA);
    ext_texture(&s, kImageA, 501);
    fgtest_stream_ext(&s, 0x0034);
    fgtest_stream_u64(&s, kImageA);
    ext_texture(&s, kImageB, 600);

    Refs r = replay(s, 0, true);
    // Kind 0 is a read, 1 a copy and 2 a destroy. The after flag separates the two reads of image
    // A: it is clear for reference 0 and set for reference 2.
    report.check(r.n == 5 && r.kinds[0] == 0 && r.kinds[1] == 1 && r.kinds[2] == 0 && r.kinds[3] == 2 &&
                     r.kinds[4] == 0 && !r.after[0] && r.after[2],
                 "copy images: the references of a stream (read, copy, read after the copy, destroy, an ordinary "
                 "texture) are found and classified");
    report.check(r.n == 5 && r.versions[0] == 500 && r.versions[2] == 501 && r.pointers[4] == kImageB &&
                     r.pointers[0] == kImageA && r.pointers[1] == kImageA && r.pointers[2] == kImageA &&
                     r.pointers[3] == kImageA,
                 "copy images: replay 0 is the game's own buffer, untouched (one replay is the live frame)");
    r = replay(s, 1, true);
    // The replay's substitute pointer is taken from the copy itself and the other references are
    // compared with it, so the checks do not depend on how that pointer is formed.
    const uint64_t copy = r.pointers[1];
    report.check(r.n == 5 && copy != kImageA && copy != 0 && r.pointers[2] == copy && r.pointers[3] == copy &&
                     r.pointers[4] == kImageB && r.versions[4] == 600,
                 "copy images: replay 1 copies into its own version, draws it after the copy, destroys it, and leaves "
                 "other textures alone");
    report.check(
        r.n == 5 && r.pointers[0] == copy && r.pointers[0] != kImageA,
        "copy images: replay 1 reads what replay 1 of the previous tick wrote (version 1), and then writes it");
    report.check(r.n == 5 && r.versions[2] != 501 && r.versions[0] != 500,
                 "copy images: the texture's data version changes with the pointer, so that Platform rebinds");
    // Reference 0 comes before the copy, so it has to use something already written. It must
    // differ both from the game's own image and from the version replay 3 is about to write.
    r = replay(s, 3, true);
    report.check(r.n == 5 && r.pointers[0] != r.pointers[1] && r.pointers[0] != kImageA && r.pointers[1] != kImageA,
                 "copy images: with fewer versions written than replays, the read takes the last written one");
    r = replay(s, 1, false);
    report.check(r.n == 5 && r.pointers[0] != r.pointers[1] && r.pointers[0] != kImageA && r.pointers[1] != kImageA,
                 "copy images: a tick that is not interpolated reads the last version written, not its own replay's");
    // Together with the check above, this fixes the version read: replays 1 and 2 are both
    // expected to read version 2. It matches the copy target here because replay 2 writes that
    // same version.
    r = replay(s, 2, false);
    report.check(r.n == 5 && r.pointers[0] == r.pointers[1] && r.pointers[0] != kImageA,
                 "copy images: ...in every replay (replay 2 reads version 2, which it also writes)");
}
