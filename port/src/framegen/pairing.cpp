/*
 * Pairs the current tick's matrix writes with the previous tick's and works out how each pair is
 * blended. Hashing on identity gives first partners; repeated draws, grouped as runs, are then
 * matched by how little they move, on raw values first and again with the camera's motion removed
 * if it moved. Pairs that jump lose their partner, and too many jumps or too large a camera move
 * cut the whole tick. Later steps read the partners, runs and blends that earlier ones leave, so
 * their order matters. Shadow matrices have a simpler pairing of their own.
 */
#include "port/src/framegen/pairing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "port/src/framegen/blend.h"
#include "port/src/framegen/camera.h"
#include "port/src/framegen/fnv.h"
#include "port/src/framegen/switches.h"

namespace {

constexpr size_t kPairTableInitial = 16384;
// Largest side of a cost matrix that is solved exactly; match_set must turn to the window search
// above it, because framegen_min_cost_assignment assigns nothing beyond this size.
constexpr int kAssignmentMax = 64;
// Places searched on either side of a run's own place when a set is too large for the exact
// assignment.
constexpr int kWindow = 8;
constexpr int kGroupRunsMax = 1024;
constexpr double kCostMismatch = 1000000.0;
constexpr double kCostCap = 1e30;

// Kept between ticks so that it is not allocated anew each time. Entries hold a matrix index plus
// one, which leaves 0 to mean an empty slot.
std::vector<int32_t> g_pair_table(kPairTableInitial);

// Doubles from the minimum, which must itself be a power of two for the callers' masks to work: n
// = 20016 with minimum 16384 gives 32768.
size_t pow2_at_least(size_t n, size_t minimum) {
    size_t size = minimum;
    while (size < n) size *= 2;
    return size;
}

void build_runs(FramegenTick* tick);
int match_instances(FramegenTick* cur, const float (*compensated)[kMatrixValuesMax], const FramegenTick& prev,
                    FramegenInstanceStats* stats);

// A tick's table takes room for n entries; one that cannot grow ends the program.
template <typename T>
void grow_table(std::vector<T>& table, size_t n) {
    if (table.capacity() >= n) return;
    try {
        table.reserve(n);
    } catch (const std::bad_alloc&) {
        framegen_out_of_memory(n * sizeof(T));
    }
}

// Covers the fields of the identity test in hash_pairing except value_count, which is compared
// there but not hashed.
uint32_t pair_hash(const FramegenMatrix& m) {
    return fnv_key(static_cast<uint32_t>(m.kind), m.matrix_id, m.context_key) ^ (m.occurrence * kGoldenMix);
}

// Open addressing with linear probing over the previous tick's writes. When several share one
// identity, the one written first is found first. Each write of the current tick gets fresh
// partner fields here, so this has to run before anything that refines them.
void hash_pairing(FramegenTick* current, const FramegenTick& previous) {
    const size_t n = previous.matrices.size();
    // At least twice as many slots as entries keeps empty slots in the table, and the probe loops
    // below stop only at a match or an empty slot. With 10000 writes, 20016 is rounded up to
    // 32768.
    const size_t size = pow2_at_least(2 * n + 16, kPairTableInitial);
    if (g_pair_table.size() < size) {
        try {
            g_pair_table.resize(size);
        } catch (const std::bad_alloc&) {
            framegen_out_of_memory(size * sizeof(int32_t));
        }
    }
    const size_t mask = size - 1;
    // The table may be larger than this tick needs. Only the part the mask can reach is cleared
    // and used.
    std::fill(g_pair_table.begin(), g_pair_table.begin() + static_cast<ptrdiff_t>(size), 0);
    for (size_t i = 0; i < n; ++i) {
        size_t h = pair_hash(previous.matrices[i]) & mask;
        while (g_pair_table[h] != 0) h = (h + 1) & mask;
        g_pair_table[h] = static_cast<int32_t>(i + 1);
    }
    for (FramegenMatrix& m : current->matrices) {
        int32_t found = -1;
        for (size_t h = pair_hash(m) & mask; g_pair_table[h] != 0; h = (h + 1) & mask) {
            const FramegenMatrix& p = previous.matrices[g_pair_table[h] - 1];
            if (p.kind == m.kind && p.matrix_id == m.matrix_id && p.context_key == m.context_key &&
                p.occurrence == m.occurrence && p.value_count == m.value_count) {
                found = g_pair_table[h] - 1;
                break;
            }
        }
        m.partner = found;
        m.matched_partner = found;
        m.cls = FramegenClass::Paired;
        if (found >= 0) ++current->paired;
    }
}

// Rounds count / 12 up, so that a run is compared on at most 12 of its writes: 13 writes give
// stride 2 and 7 samples, 24 give 2 and 12, 25 give 3 and 9.
int stride_of(int count) { return count < 13 ? 1 : (count + 11) / 12; }

// For positions, adds the root of the summed squares of the 3x3 part to the length of the
// translation difference, which sits in every fourth value. With equal 3x3 parts and a shift of
// (3, 4, 0) the distance is 5. Kinds other than Position and Normal cost nothing and so do not
// sway a match. a_values stands in for a.values so that the caller can pass compensated ones.
double matrix_distance(const FramegenMatrix& a, const float* a_values, const FramegenMatrix& b) {
    if (a.kind != b.kind || a.value_count != b.value_count) return kCostMismatch;
    if (a.kind == FramegenKind::Position) {
        double lin = 0, tr = 0;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                double d = double{a_values[r * 4 + c]} - b.values[r * 4 + c];
                lin += d * d;
            }
            double d = double{a_values[r * 4 + 3]} - b.values[r * 4 + 3];
            tr += d * d;
        }
        return std::sqrt(lin) + std::sqrt(tr);
    }
    if (a.kind == FramegenKind::Normal) {
        double lin = 0;
        for (int i = 0; i < 9; ++i) {
            double d = double{a_values[i]} - b.values[i];
            lin += d * d;
        }
        return std::sqrt(lin);
    }
    return 0;
}

// Sums the distances of sampled writes at equal offsets in both runs. The compensated table is
// indexed by matrix, not by place in the run, and null means raw values.
double run_cost(const FramegenTick& cur, const FramegenRun& a, const float (*compensated)[kMatrixValuesMax],
                const FramegenTick& prev, const FramegenRun& b) {
    const int count = std::min(a.count, b.count);
    const int s = stride_of(count);
    double total = 0;
    for (int k = 0; k < count; k += s) {
        int32_t ia = cur.run_entries[a.first + k];
        const FramegenMatrix& ma = cur.matrices[ia];
        const FramegenMatrix& mb = prev.matrices[prev.run_entries[b.first + k]];
        total += matrix_distance(ma, compensated != nullptr ? compensated[ia] : ma.values, mb);
    }
    return total;
}

// The key fills the high half and the signature the low half, so distinct pairs never share a map
// key.
uint64_t group_key(uint32_t key, uint32_t signature) { return (uint64_t{key} << 32) | signature; }

std::unordered_map<uint64_t, int32_t> group_lookup(const FramegenTick& tick) {
    std::unordered_map<uint64_t, int32_t> map;
    map.reserve(tick.groups.size() * 2);
    for (size_t g = 0; g < tick.groups.size(); ++g)
        map.emplace(group_key(tick.groups[g].key, tick.groups[g].signature), static_cast<int32_t>(g));
    return map;
}

// A run of the current tick at a place of a group.
int32_t run_at(const FramegenTick& tick, int32_t group, int32_t place) {
    return tick.group_runs[tick.groups[group].first + place];
}

// Compares bits, not numbers: 0.0 against -0.0 counts as a change, while a NaN with the same bits
// does not. Unlike run_cost it looks at every write of the run, not a sample.
bool runs_unchanged(const FramegenTick& cur, const FramegenRun& a, const FramegenTick& prev, const FramegenRun& b) {
    if (a.count != b.count) return false;
    for (int k = 0; k < a.count; ++k) {
        const FramegenMatrix& ma = cur.matrices[cur.run_entries[a.first + k]];
        const FramegenMatrix& mb = prev.matrices[prev.run_entries[b.first + k]];
        if (ma.kind != mb.kind || ma.value_count != mb.value_count ||
            std::memcmp(ma.values, mb.values, sizeof(float) * ma.value_count) != 0)
            return false;
    }
    return true;
}

// One group of the current tick with its counterpart in the previous one. Entries with the same
// shape form a set and are matched as a whole.
struct SetEntry {
    uint32_t hash;
    int32_t group;
    int32_t partner_group;
};

// Gives the runs at one place the same outcome in every group of the set, so that groups repeating
// in the same pattern stay together. The places are shared, but each group looks up its own run
// index. A prev_place of -1 means no partner.
void decide(FramegenTick* cur, const std::vector<SetEntry>& set, int place, int32_t prev_place, uint8_t decision,
            float cost, float alternative, const FramegenTick& prev) {
    for (const SetEntry& e : set) {
        FramegenRun& run = cur->runs[run_at(*cur, e.group, place)];
        run.decision = decision;
        run.cost = cost;
        run.best_alternative = alternative;
        run.matched_run = prev_place >= 0 ? prev.group_runs[prev.groups[e.partner_group].first + prev_place] : -1;
    }
}

void count_decision(FramegenInstanceStats* stats, uint8_t decision) {
    switch (decision) {
    case kMatchUnchanged: ++stats->unchanged; break;
    case kMatchOrderBest: ++stats->order_best; break;
    case kMatchByMotion: ++stats->by_motion; break;
    case kMatchAmbiguous: ++stats->ambiguous; break;
    case kMatchNoPartner: ++stats->no_partner; break;
    case kMatchWindowed: ++stats->windowed; break;
    default: break;
    }
}

// Matches the places of a set in stages: places with unchanged values are settled first, then the
// rest go to the exact assignment or, for large sets, to a window search. All groups must have the
// same counts, since n and m are read from the first entry alone; the set must not be empty.
void match_set(FramegenTick* cur, const float (*compensated)[kMatrixValuesMax], const FramegenTick& prev,
               const std::vector<SetEntry>& set, FramegenInstanceStats* stats) {
    const FramegenSwitches& sw = framegen_switches();
    const int n = cur->groups[set[0].group].count;
    const int m = prev.groups[set[0].partner_group].count;
    // Number of writes one place contributes to a cost, over all groups, so that the absolute
    // margin grows with the sum it is compared with. A run of 13 writes adds (13 + 2 - 1) / 2 = 7.
    double g = 0;
    for (const SetEntry& e : set) {
        int c = cur->runs[run_at(*cur, e.group, 0)].count;
        g += (c + stride_of(c) - 1) / stride_of(c);
    }
    for (const SetEntry& e : set)
        for (int l = 0; l < n; ++l) {
            FramegenRun& run = cur->runs[run_at(*cur, e.group, l)];
            run.matched = 1;
            // The partner by plain draw order, kept apart from the decision: apply_decisions falls
            // back on it for ambiguous runs in its first pass.
            run.order_partner = l < m ? prev.group_runs[prev.groups[e.partner_group].first + l] : -1;
        }
    std::vector<bool> settled_cur(n, false), settled_prev(m, false);
    for (int l = 0; l < std::min(n, m); ++l) {
        bool same = true;
        // One changed write in any group keeps the whole place open, because a place gets a single
        // decision for the set.
        for (const SetEntry& e : set)
            same = same && runs_unchanged(*cur, cur->runs[run_at(*cur, e.group, l)], prev,
                                          prev.runs[prev.group_runs[prev.groups[e.partner_group].first + l]]);
        if (!same) continue;
        // Takes the place out on both sides, so that a still instance cannot be claimed by a
        // moving one and the cost table gets smaller.
        settled_cur[l] = settled_prev[l] = true;
        decide(cur, set, l, l, kMatchUnchanged, 0, -1, prev);
        count_decision(stats, kMatchUnchanged);
    }
    std::vector<int> A, B;
    for (int l = 0; l < n; ++l)
        if (!settled_cur[l]) A.push_back(l);
    for (int l = 0; l < m; ++l)
        if (!settled_prev[l]) B.push_back(l);
    if (A.empty()) return;
    // Every earlier place is already taken by an unchanged run, so what is left here has nothing
    // to pair with.
    if (B.empty()) {
        for (int a : A) {
            decide(cur, set, a, -1, kMatchNoPartner, 0, -1, prev);
            count_decision(stats, kMatchNoPartner);
        }
        return;
    }
    auto cost = [&](int a, int b) {
        double total = 0;
        for (const SetEntry& e : set)
            total += run_cost(*cur, cur->runs[run_at(*cur, e.group, a)], compensated, prev,
                              prev.runs[prev.group_runs[prev.groups[e.partner_group].first + b]]);
        return total;
    };
    // Sets how clearly a choice must win: an alternative counts as a rival unless it costs more
    // than factor * cost + margin. With inst_relative 0.5 and a margin of 0.1, a choice costing 2
    // has rivals up to 3.1.
    const double factor = 1 + sw.inst_relative, margin = sw.inst_absolute * g;
    if (static_cast<int>(A.size()) > kAssignmentMax || static_cast<int>(B.size()) > kAssignmentMax) {
        std::vector<bool> in_b(m, false);
        for (int b : B) in_b[b] = true;
        for (int a : A) {
            if (a >= m || !in_b[a]) {
                decide(cur, set, a, -1, kMatchNoPartner, 0, -1, prev);
                count_decision(stats, kMatchNoPartner);
                continue;
            }
            // v is the cost of the same place and w that of the cheapest other candidate, with -1
            // for none.
            double v = cost(a, a), w = -1;
            int G = -1;
            for (int b = std::max(0, a - kWindow); b <= std::min(m - 1, a + kWindow); ++b) {
                if (b == a || !in_b[b]) continue;
                double c = cost(a, b);
                if (G < 0 || c < w) {
                    w = c;
                    G = b;
                }
            }
            uint8_t d;
            int place;
            // A place with no other candidate in the window has nothing to be
            // confused with: its draw-order partner stands.
            if (G < 0 || w > factor * v + margin) {
                d = kMatchWindowed;
                place = a;
            } else {
                // The cheaper place is still recorded as the match, though the final pass gives an
                // ambiguous run no blend partner. Each place is decided alone here, so two of them
                // may name the same previous place.
                d = kMatchAmbiguous;
                place = w < v ? G : a;
            }
            decide(cur, set, a, place, d, static_cast<float>(v), static_cast<float>(w), prev);
            count_decision(stats, d);
        }
        return;
    }
    const int rows = static_cast<int>(A.size()), cols = static_cast<int>(B.size());
    // Row r stands for place A[r] and column k for place B[k]; indices have to go through A and B
    // again before they reach decide.
    std::vector<double> c(static_cast<size_t>(rows) * cols);
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < cols; ++k) c[r * cols + k] = cost(A[r], B[k]);
    std::vector<int> col(rows, -1);
    framegen_min_cost_assignment(c.data(), rows, cols, col.data());
    std::vector<int> row_of_col(cols, -1);
    for (int r = 0; r < rows; ++r)
        if (col[r] >= 0) row_of_col[col[r]] = r;
    std::vector<bool> ambiguous(rows, false);
    std::vector<double> alternative(rows, -1);
    // Keeps the cheapest rival seen; a negative value means that none has been noted yet.
    auto note_alt = [&](int r, double v) {
        if (alternative[r] < 0 || v < alternative[r]) alternative[r] = v;
    };
    // Highest cost at which another pairing still rivals the one chosen for row r. It reads
    // col[r], so the row must have a column.
    auto L = [&](int r) { return factor * c[r * cols + col[r]] + margin; };
    for (int r = 0; r < rows; ++r) {
        if (col[r] < 0) continue;
        for (int s = 0; s < rows; ++s) {
            if (s == r || col[s] < 0) continue;
            // Tests whether two rows could trade columns, each staying under its own limit. With
            // costs 1 and 1.1 in one row, 1.1 and 1 in the other, factor 1.5 and no margin, both
            // limits are 1.5 and both rows become ambiguous. The test is symmetric, so s notes its
            // own alternative when the outer loop reaches it.
            if (L(r) > c[r * cols + col[s]] && c[s * cols + col[r]] < L(s)) {
                ambiguous[r] = ambiguous[s] = true;
                note_alt(r, c[r * cols + col[s]]);
            }
        }
        // A previous place that nobody took is a rival too if this row could have had it for
        // little more.
        for (int k = 0; k < cols; ++k)
            if (row_of_col[k] < 0 && c[r * cols + k] < L(r)) {
                ambiguous[r] = true;
                note_alt(r, c[r * cols + k]);
            }
        // The same from the other side: a row left without a column that would fit this one's
        // partner almost as well puts the choice in doubt.
        for (int u = 0; u < rows; ++u)
            if (col[u] < 0 && c[u * cols + col[r]] < L(r)) {
                ambiguous[r] = ambiguous[u] = true;
                note_alt(r, c[u * cols + col[r]]);
            }
    }
    for (int r = 0; r < rows; ++r) {
        uint8_t d;
        if (col[r] < 0) {
            decide(cur, set, A[r], -1, kMatchNoPartner, 0, -1, prev);
            d = kMatchNoPartner;
        } else {
            // Doubt comes before the result: an ambiguous row is reported as such even if its best
            // column is its own place.
            d = ambiguous[r] ? kMatchAmbiguous : B[col[r]] == A[r] ? kMatchOrderBest : kMatchByMotion;
            decide(cur, set, A[r], B[col[r]], d, static_cast<float>(c[r * cols + col[r]]),
                   static_cast<float>(alternative[r]), prev);
        }
        count_decision(stats, d);
    }
}

// Partners of each matched run's writes from its decision.
void apply_decisions(FramegenTick* cur, const FramegenTick& prev, bool final_pass) {
    for (FramegenRun& run : cur->runs) {
        // Runs that took no part in instance matching keep the partners hash_pairing gave them.
        if (!run.matched || run.decision == kMatchNone) continue;
        int32_t partner_run = run.matched_run, matched_run = run.matched_run;
        if (run.decision == kMatchNoPartner)
            partner_run = matched_run = -1;
        else if (run.decision == kMatchAmbiguous)
            partner_run = final_pass ? -1 : run.order_partner;
        for (int k = 0; k < run.count; ++k) {
            FramegenMatrix& m = cur->matrices[cur->run_entries[run.first + k]];
            // Finds the write at the same offset in a previous run. The identity test is repeated
            // for the single write because groups are matched by hashes, and a mismatch leaves it
            // without a partner.
            auto kth = [&](int32_t r) -> int32_t {
                if (r < 0 || k >= prev.runs[r].count) return -1;
                int32_t i = prev.run_entries[prev.runs[r].first + k];
                const FramegenMatrix& p = prev.matrices[i];
                return p.kind == m.kind && p.value_count == m.value_count && p.matrix_id == m.matrix_id ? i : -1;
            };
            m.partner = kth(partner_run);
            m.matched_partner = kth(matched_run);
            m.cls = final_pass && run.decision == kMatchAmbiguous ? FramegenClass::Ambiguous : FramegenClass::Paired;
        }
    }
}

// Gives up blending for the whole tick. The blends table must already have one entry per matrix.
// matched_partner, paired and jumped are left as they were, so they still tell what the pairing
// had found.
void cut(FramegenTick* tick) {
    tick->cut = 1;
    tick->moving = 0;
    for (size_t i = 0; i < tick->matrices.size(); ++i) {
        tick->matrices[i].partner = -1;
        tick->matrices[i].cls = FramegenClass::Cut;
        tick->blends[i] = FramegenBlend{};
    }
}

// Trace aid that changes nothing: it prints a pair whose blend at the halfway point strays from
// the plain average of its two ends.
void stray_check(const FramegenMatrix& m, const FramegenMatrix& p, const FramegenBlend& b,
                 const FramegenCamera& camera) {
    const int n = m.value_count;
    float mid[kMatrixValuesMax];
    framegen_blend_matrix(b, m.values, n, 0.5f, mid, &camera);
    double worst = 0, ref = 0;
    for (int i = 0; i < n; ++i) {
        // Leaves out the translation column of a position matrix, so neither the deviation nor the
        // reference size includes it.
        if (n == kPositionValues && i % 4 == 3) continue;
        double mean = (double{p.values[i]} + m.values[i]) / 2;
        ref = std::max(ref, std::fabs(mean));
        worst = std::max(worst, std::fabs(mid[i] - mean));
    }
    // The tolerance is 8% of the largest averaged value plus a small constant for matrices near
    // zero: a reference of 1 allows 0.0801.
    if (worst <= 0.08 * ref + 1e-4) return;
    std::printf("[framegen]   stray pair kind %d mode %d ctx %08X: worst %.4f ref %.4f\n    a:",
                static_cast<int>(m.kind), static_cast<int>(b.mode), m.context_key, worst, ref);
    for (int i = 0; i < n; ++i) std::printf(" %.4f", p.values[i]);
    std::printf("\n    b:");
    for (int i = 0; i < n; ++i) std::printf(" %.4f", m.values[i]);
    std::printf("\n    mid:");
    for (int i = 0; i < n; ++i) std::printf(" %.4f", mid[i]);
    std::printf("\n");
}

// Classifies one write against its partner, with the camera removed when it
// moved; returns whether it jumped.
bool classify(FramegenTick* cur, size_t i, const FramegenMatrix& p, bool with_camera) {
    FramegenMatrix& m = cur->matrices[i];
    FramegenBlend& b = cur->blends[i];
    int jumped = 0;
    if (!with_camera) {
        if (framegen_classify_motion(&b, m.kind, p.values, m.values, m.value_count, &jumped)) ++cur->moving;
        return jumped != 0;
    }
    float comp[kMatrixValuesMax];
    framegen_compensate(cur->camera, m.values, m.value_count, comp);
    // With the camera's motion taken out nothing is left, so the object stands still and only the
    // camera is blended. This is tested first because it needs no motion classification.
    if (framegen_matrices_equal(p.values, comp, m.value_count)) {
        b = FramegenBlend{};
        b.mode = BlendMode::Camera;
        b.camera = 1;
        std::memcpy(b.previous, p.values, sizeof(float) * m.value_count);
        ++cur->moving;
        return false;
    }
    FramegenBlend trial{};
    // The compensated reading is taken unless it yields no blend and reports a jump. The
    // compensated values are stored only when there is something to blend.
    if (framegen_classify_motion(&trial, m.kind, p.values, comp, m.value_count, &jumped) || !jumped) {
        if (trial.mode != BlendMode::None) {
            trial.camera = 1;
            std::memcpy(trial.compensated, comp, sizeof comp);
            ++cur->moving;
        }
        b = trial;
        return false;
    }
    // Second try on the raw values: a write that does not follow the camera looks like a jump once
    // compensated, yet may have moved little as written. It counts as jumped only if this reading
    // jumps as well.
    FramegenBlend plain{};
    int plain_jumped = 0;
    int needs = framegen_classify_motion(&plain, m.kind, p.values, m.values, m.value_count, &plain_jumped);
    if (plain_jumped) {
        b = plain;
        return true;
    }
    // Tells the second loop of motion_classes to classify this run's normals without the camera
    // too, so that both follow the same reading.
    if (m.run >= 0) cur->runs[m.run].paired_without_camera = true;
    b = plain;
    if (needs) ++cur->moving;
    return false;
}

// Classifies in two rounds, normals last, because a normal depends on what the positions of its
// run did. Between the rounds the whole tick may be cut; afterwards matched runs with many jumps
// are dropped as a unit. The blend list and the motion figures come last, when no more partners
// are lost.
void motion_classes(FramegenTick* cur, const FramegenTick& prev, bool instances) {
    const int trace = framegen_switches().trace;
    const bool camera = cur->camera.moved != 0;
    // At most one entry per matrix is added, so the push_back below has its room in advance.
    grow_table(cur->blend_list, cur->matrices.size());
    std::vector<int32_t> considered, run_jumped;
    try {
        considered.assign(cur->runs.size(), 0);
        run_jumped.assign(cur->runs.size(), 0);
    } catch (const std::bad_alloc&) {
        // Without its counters nothing can be judged: the tick is drawn as it stands.
        framegen_mark_not_interpolated(cur);
        cur->paired = cur->moving = 0;
        return;
    }
    int32_t considered_all = 0, position_jumps = 0;
    // Only clears partner; matched_partner stays as a record of the pair that was turned down.
    auto jump = [cur](FramegenMatrix& m) {
        ++cur->jumped;
        m.partner = -1;
        m.cls = FramegenClass::Jumped;
    };
    for (size_t i = 0; i < cur->matrices.size(); ++i) {
        FramegenMatrix& m = cur->matrices[i];
        if (m.partner < 0 || m.kind == FramegenKind::Normal) continue;
        const FramegenMatrix& p = prev.matrices[m.partner];
        const bool position = m.kind == FramegenKind::Position;
        if (position) {
            ++considered_all;
            if (m.run >= 0) ++considered[m.run];
        }
        // classify raises the counter when it sets up a blend, so a changed count marks the pairs
        // worth a stray check.
        uint32_t moving_before = cur->moving;
        if (classify(cur, i, p, camera && position)) {
            jump(m);
            if (position) {
                ++position_jumps;
                if (m.run >= 0) ++run_jumped[m.run];
            }
        } else if (cur->moving != moving_before && trace >= 2) {
            stray_check(m, p, cur->blends[i], cur->camera);
        }
    }
    // Cuts the tick when more than 35% of the paired positions jumped, but not on five or fewer.
    // Of 20 positions 7 jumps are still accepted (700 < 700 fails) and 8 are not.
    if (considered_all > 5 && considered_all * 35 < position_jumps * 100) {
        cut(cur);
        return;
    }
    for (size_t i = 0; i < cur->matrices.size(); ++i) {
        FramegenMatrix& m = cur->matrices[i];
        if (m.partner < 0 || m.kind != FramegenKind::Normal) continue;
        // One jumped position in the run is enough: its normals are not classified at all, so they
        // do not blend beside a position that does not.
        if (m.run >= 0 && run_jumped[m.run] > 0) {
            jump(m);
            continue;
        }
        bool with_camera = camera && !(m.run >= 0 && cur->runs[m.run].paired_without_camera);
        if (classify(cur, i, prev.matrices[m.partner], with_camera)) jump(m);
    }
    if (instances) {
        for (size_t r = 0; r < cur->runs.size(); ++r) {
            const FramegenRun& run = cur->runs[r];
            // Drops the whole run once a quarter of its positions jumped, so that an instance does
            // not blend in parts: with 8 considered, 2 jumps are enough (8 < 8 fails). Runs
            // outside instance matching keep their remaining partners.
            if (!run.matched || considered[r] == 0 || run_jumped[r] * 4 < considered[r]) continue;
            for (int k = 0; k < run.count; ++k) {
                int32_t i = cur->run_entries[run.first + k];
                FramegenMatrix& m = cur->matrices[i];
                if (m.partner < 0) continue;
                // This write was counted as moving when it was classified, so the count is taken
                // back; the test for zero keeps it from wrapping.
                if (cur->blends[i].mode != BlendMode::None && cur->moving > 0) --cur->moving;
                cur->blends[i].mode = BlendMode::None;
                jump(m);
            }
        }
    }
    // Only decomposed blends enter the maxima and the average, while the list takes every write
    // that has a partner and a blend, in ascending index order.
    double sum = 0;
    int count = 0;
    for (size_t i = 0; i < cur->matrices.size(); ++i) {
        if (cur->matrices[i].partner < 0 || cur->blends[i].mode == BlendMode::None) continue;
        cur->blend_list.push_back(static_cast<int32_t>(i));
        const FramegenBlend& b = cur->blends[i];
        if (b.mode != BlendMode::Decomposed) continue;
        cur->motion_max = std::max(cur->motion_max, b.relative_motion);
        cur->turn_max = std::max(cur->turn_max, b.turn);
        sum += b.relative_motion;
        ++count;
    }
    cur->motion_avg = count > 0 ? static_cast<float>(sum / count) : 0.0f;
}

}  // namespace

void framegen_build_runs(FramegenTick* tick) {
    // Makes repeated calls cheap, so a tick grouped once is not grouped again when it serves as
    // the previous one. The flag is set before the work and stays set after a failure, so a tick
    // that could not be grouped is not tried again.
    if (tick->runs_built) return;
    tick->runs_built = true;
    tick->runs.clear();
    tick->run_entries.clear();
    tick->groups.clear();
    tick->group_runs.clear();
    for (FramegenMatrix& m : tick->matrices) m.run = -1;
    // Every write makes at most one run and one group: the tables take their room first.
    const size_t n = tick->matrices.size();
    grow_table(tick->runs, n);
    grow_table(tick->run_entries, n);
    grow_table(tick->groups, n);
    grow_table(tick->group_runs, n);
    try {
        build_runs(tick);
    } catch (const std::bad_alloc&) {
        // The grouping's scratch could not be had: a tick without runs has no instance matching.
        tick->runs.clear();
        tick->run_entries.clear();
        tick->groups.clear();
        tick->group_runs.clear();
        for (FramegenMatrix& m : tick->matrices) m.run = -1;
    }
}

namespace {

// A run is a stretch of writes with the same draw ordinal; a group collects the runs with equal
// key and signature, in draw order. Run indices, places and blocks all follow from that order.
// Expects the tables empty and each matrix's run at -1.
void build_runs(FramegenTick* tick) {
    int32_t last_ordinal = -1;
    for (size_t i = 0; i < tick->matrices.size(); ++i) {
        FramegenMatrix& m = tick->matrices[i];
        // Skipped writes keep run -1 and do not end a run: writes of the same draw on both sides
        // of a projection stay together.
        if (m.kind == FramegenKind::Projection || m.draw_ordinal < 0) continue;
        if (tick->runs.empty() || m.draw_ordinal != last_ordinal) {
            FramegenRun run{};
            run.first = static_cast<int32_t>(tick->run_entries.size());
            run.key = m.context_key;
            run.signature = kFnvBasis;
            run.block = -1;
            run.matched_run = run.order_partner = -1;
            run.best_alternative = -1;
            tick->runs.push_back(run);
            last_ordinal = m.draw_ordinal;
        }
        FramegenRun& run = tick->runs.back();
        // Chains kind and matrix id of each write in order, so the signature depends on which
        // matrices were written and in what sequence, not on their values.
        run.signature = fnv_word(run.signature, static_cast<uint32_t>(m.kind) * 65536u + m.matrix_id);
        ++run.count;
        m.run = static_cast<int32_t>(tick->runs.size() - 1);
        tick->run_entries.push_back(static_cast<int32_t>(i));
    }
    std::unordered_map<uint64_t, int32_t> lookup;
    for (FramegenRun& run : tick->runs) {
        auto [it, added] = lookup.emplace(group_key(run.key, run.signature), static_cast<int32_t>(tick->groups.size()));
        if (added) tick->groups.push_back(FramegenRunGroup{run.key, run.signature, 0, 0, 0});
        run.group = it->second;
        // The count before the increment is the run's place, so places run from 0 without gaps.
        run.place = tick->groups[run.group].count++;
    }
    // Turns the counts into offsets into group_runs: groups of 2, 3 and 1 runs start at 0, 2 and
    // 5.
    int32_t next = 0;
    for (FramegenRunGroup& g : tick->groups) {
        g.first = next;
        next += g.count;
    }
    tick->group_runs.assign(tick->runs.size(), -1);
    for (size_t r = 0; r < tick->runs.size(); ++r) {
        const FramegenRun& run = tick->runs[r];
        tick->group_runs[tick->groups[run.group].first + run.place] = static_cast<int32_t>(r);
    }
    // Numbers the rounds in which repeated groups are drawn: a new block starts when a group comes
    // up again within the current one. Draws A B A B get blocks 0 0 1 1, while A A B B get 0 1 1
    // 2. Groups with a single run are passed over and keep block -1.
    std::vector<int32_t> last_block(tick->groups.size(), -1);
    int32_t block = -1;
    for (FramegenRun& run : tick->runs) {
        if (tick->groups[run.group].count <= 1) continue;
        if (block < 0 || last_block[run.group] == block) ++block;
        run.block = block;
        last_block[run.group] = block;
    }
    // Hashes the count and the block of each place. In A B A B both groups have blocks 0 and 1 and
    // thus equal patterns, so they can be matched as one set; in A A B B they have 0, 1 and 1, 2
    // and stay apart.
    for (FramegenRunGroup& g : tick->groups) {
        uint32_t h = fnv_word(kFnvBasis, static_cast<uint32_t>(g.count));
        for (int p = 0; p < g.count; ++p)
            h = fnv_word(h, static_cast<uint32_t>(tick->runs[tick->group_runs[g.first + p]].block));
        g.pattern = h;
    }
}

}  // namespace

// Hungarian method with row and column potentials. Costs are read row by row; the result is the
// total cost, with -1 for rows left without a column, which happens when rows outnumber columns.
// An empty or oversized table returns 0 with every row at -1.
double framegen_min_cost_assignment(const double* cost, int rows, int cols, int* column_of_row) {
    for (int r = 0; r < rows; ++r) column_of_row[r] = -1;
    if (rows <= 0 || cols <= 0 || rows > kAssignmentMax || cols > kAssignmentMax) return 0;
    // The search needs at least as many columns as rows, so a tall table is solved on its side and
    // turned back when the result is written.
    const bool transposed = rows > cols;
    const int n = transposed ? cols : rows, m = transposed ? rows : cols;
    // A cost that is no number (inf - inf of two broken writes) would stall the
    // search for ever: it counts as the largest, and the lowest is bounded too.
    auto capped = [](double v) { return std::isnan(v) ? kCostCap : std::clamp(v, -kCostCap, kCostCap); };
    auto at = [&](int i, int j) { return capped(transposed ? cost[j * cols + i] : cost[i * cols + j]); };
    // Potentials over 1-based indices; p[j] is the row given column j.
    std::vector<double> u(n + 1, 0), v(m + 1, 0), minv(m + 1);
    std::vector<int> p(m + 1, 0), way(m + 1, 0);
    std::vector<bool> used(m + 1);
    // Adds one row at a time and may move rows placed before. With costs 1, 2 in the first row and
    // 1, 5 in the second, the first row takes column 1; the second then claims it and pushes the
    // first to column 2, for a total of 3 instead of 6.
    for (int i = 1; i <= n; ++i) {
        p[0] = i;
        int j0 = 0;
        std::fill(minv.begin(), minv.end(), INFINITY);
        std::fill(used.begin(), used.end(), false);
        do {
            used[j0] = true;
            int i0 = p[j0], j1 = 0;
            double delta = INFINITY;
            for (int j = 1; j <= m; ++j) {
                if (used[j]) continue;
                double cur = at(i0 - 1, j - 1) - u[i0] - v[j];
                if (cur < minv[j]) {
                    minv[j] = cur;
                    way[j] = j0;
                }
                if (minv[j] < delta) {
                    delta = minv[j];
                    j1 = j;
                }
            }
            // Shifting the potentials by the smallest slack keeps the reduced costs of the columns
            // already reached at zero and opens at least one new column at zero.
            for (int j = 0; j <= m; ++j) {
                if (used[j]) {
                    u[p[j]] += delta;
                    v[j] -= delta;
                } else {
                    minv[j] -= delta;
                }
            }
            j0 = j1;
        } while (p[j0] != 0);
        do {
            int j1 = way[j0];
            p[j0] = p[j1];
            j0 = j1;
        } while (j0 != 0);
    }
    double total = 0;
    for (int j = 1; j <= m; ++j) {
        if (p[j] == 0) continue;
        int i = p[j] - 1, col = j - 1;
        if (transposed)
            column_of_row[col] = i;
        else
            column_of_row[i] = col;
        total += capped(transposed ? cost[col * cols + i] : cost[i * cols + col]);
    }
    return total;
}

int framegen_match_instances(FramegenTick* cur, const float (*compensated)[kMatrixValuesMax], const FramegenTick& prev,
                             FramegenInstanceStats* stats) {
    // What a failed allocation puts back: the runs' match fields and the statistics.
    std::vector<FramegenRun> kept;
    try {
        kept = cur->runs;
    } catch (const std::bad_alloc&) {
        // Nothing has been changed yet at this point, so there is nothing to restore.
        return -1;
    }
    const FramegenInstanceStats kept_stats = *stats;
    try {
        return match_instances(cur, compensated, prev, stats);
    } catch (const std::bad_alloc&) {
        cur->runs.swap(kept);
        *stats = kept_stats;
        return -1;
    }
}

namespace {

// Finds the counterpart of each group, sorts the pairs into sets of equal shape and lets match_set
// decide each set. Returns how many current runs belonged to a set, including those that ended
// without a partner. It writes only to the runs and the statistics, the two things its caller
// restores.
int match_instances(FramegenTick* cur, const float (*compensated)[kMatrixValuesMax], const FramegenTick& prev,
                    FramegenInstanceStats* stats) {
    // The second matching works on the same runs, so whatever the first one decided must go.
    for (FramegenRun& run : cur->runs) {
        run.matched_run = run.order_partner = -1;
        run.decision = kMatchNone;
        run.matched = 0;
        run.partner_group_runs = 0;
        run.cost = 0;
        run.best_alternative = -1;
    }
    const std::unordered_map<uint64_t, int32_t> prev_groups = group_lookup(prev);
    std::vector<SetEntry> entries;
    for (size_t g = 0; g < cur->groups.size(); ++g) {
        const FramegenRunGroup& group = cur->groups[g];
        auto it = prev_groups.find(group_key(group.key, group.signature));
        if (it == prev_groups.end()) continue;
        const FramegenRunGroup& partner = prev.groups[it->second];
        // Recorded even for groups that are not matched below; a value of 0 thus means that the
        // previous tick had no such group.
        for (int p = 0; p < group.count; ++p)
            cur->runs[run_at(*cur, static_cast<int32_t>(g), p)].partner_group_runs =
                static_cast<uint16_t>(std::min(partner.count, 0xFFFF));
        // One run on each side leaves nothing to choose, so the hash pairing stands; it also
        // stands for groups above the size limit.
        if ((group.count == 1 && partner.count == 1) || group.count > kGroupRunsMax || partner.count > kGroupRunsMax)
            continue;
        uint32_t h = fnv_word(
            fnv_word(fnv_word(fnv_word(kFnvBasis, group.pattern), partner.pattern), static_cast<uint32_t>(group.count)),
            static_cast<uint32_t>(partner.count));
        entries.push_back(SetEntry{h, static_cast<int32_t>(g), it->second});
    }
    // A set is decided place by place over all its groups, so its groups must have the
    // same patterns and counts: two whose hashes meet by chance are kept apart.
    auto shape = [&](const SetEntry& e) {
        const FramegenRunGroup &g = cur->groups[e.group], &p = prev.groups[e.partner_group];
        return std::tuple{e.hash, g.pattern, p.pattern, g.count, p.count};
    };
    // Brings equal shapes side by side for the scan below; the group index as last key makes the
    // order within a set the same each time.
    std::sort(entries.begin(), entries.end(), [&](const SetEntry& a, const SetEntry& b) {
        return std::pair{shape(a), a.group} < std::pair{shape(b), b.group};
    });
    int matched = 0;
    for (size_t s = 0; s < entries.size();) {
        size_t e = s;
        while (e < entries.size() && shape(entries[e]) == shape(entries[s])) ++e;
        std::vector<SetEntry> set(entries.begin() + static_cast<ptrdiff_t>(s),
                                  entries.begin() + static_cast<ptrdiff_t>(e));
        ++stats->sets;
        match_set(cur, compensated, prev, set, stats);
        for (const SetEntry& entry : set) matched += cur->groups[entry.group].count;
        s = e;
    }
    stats->matched += matched;
    return matched;
}

}  // namespace

// Leaves blends with one default entry per matrix, so code that indexes blends by matrix still
// works. Unlike cut, it clears matched_partner too.
void framegen_mark_not_interpolated(FramegenTick* tick) {
    tick->blends.assign(tick->matrices.size(), FramegenBlend{});
    tick->placed_moving.clear();
    for (FramegenMatrix& m : tick->matrices) {
        m.partner = -1;
        m.matched_partner = -1;
        m.cls = FramegenClass::NotInterpolated;
    }
}

// Runs the whole pairing of a tick. prev may be null, and it is not const because its runs may
// still have to be built. The results of an earlier call are reset first, except the matrices' own
// partner fields, which hash_pairing sets.
void framegen_pair_ticks(FramegenTick* cur, FramegenTick* prev) {
    const FramegenSwitches& sw = framegen_switches();
    cur->camera = FramegenCamera{};
    cur->camera.rotation[3] = 1;
    cur->paired = cur->moving = cur->jumped = cur->cut = 0;
    cur->motion_max = cur->motion_avg = cur->turn_max = 0;
    cur->instances = FramegenInstanceStats{};
    cur->blend_list.clear();
    grow_table(cur->blends, cur->matrices.size());
    cur->blends.assign(cur->matrices.size(), FramegenBlend{});
    // Leaves the tick with default blends and zero counts; the matrices' partner fields are not
    // touched on this path.
    if (prev == nullptr || !prev->complete) return;
    hash_pairing(cur, *prev);
    framegen_build_runs(cur);
    int matched = 0;
    if (sw.instances) {
        framegen_build_runs(prev);
        // -1: its scratch could not be had; the hash pairing stands.
        matched = std::max(framegen_match_instances(cur, nullptr, *prev, &cur->instances), 0);
        // Provisional partners, ambiguous runs included, go in before the camera estimate; the
        // final pass further down replaces them.
        apply_decisions(cur, *prev, false);
    }
    if (sw.camera) {
        try {
            framegen_estimate_camera(cur, *prev);
        } catch (const std::bad_alloc&) {
            // Without its sample tables there is no estimate: the camera counts as still.
            cur->camera = FramegenCamera{};
            cur->camera.rotation[3] = 1;
        }
        // Turn and distance each have their own limit, and passing either one cuts the tick before
        // any pair is classified.
        if (cur->camera.moved && (cur->camera.turn_deg > sw.camera_rot_deg || cur->camera.move > sw.camera_trans)) {
            cut(cur);
            return;
        }
    }
    // With no run matched there are no decisions to finalise, and the hash partners go to the
    // motion classes as they are.
    if (matched > 0) {
        std::vector<float> comp;
        if (cur->camera.moved) {
            // Without room for the compensated values the first matching's decisions stand.
            try {
                comp.resize(cur->matrices.size() * kMatrixValuesMax);
            } catch (const std::bad_alloc&) {
                comp.clear();
            }
        }
        // comp stays empty when the camera stood still, because a second matching would then see
        // the same values as the first.
        if (!comp.empty()) {
            auto* rows = reinterpret_cast<float(*)[kMatrixValuesMax]>(comp.data());
            for (size_t i = 0; i < cur->matrices.size(); ++i) {
                const FramegenMatrix& m = cur->matrices[i];
                if (m.kind == FramegenKind::Projection)
                    std::memcpy(rows[i], m.values, sizeof m.values);
                else
                    framegen_compensate(cur->camera, m.values, m.value_count, rows[i]);
            }
            // The second matching starts with its own statistics, which replace the first ones
            // instead of adding to them. If it fails, the runs are back at the first decisions and
            // the old statistics remain.
            FramegenInstanceStats again{};
            if (framegen_match_instances(cur, rows, *prev, &again) >= 0) cur->instances = again;
        }
        apply_decisions(cur, *prev, true);
        // The count from hash_pairing no longer holds once the final pass has changed partners.
        cur->paired = 0;
        for (const FramegenMatrix& m : cur->matrices) cur->paired += m.partner >= 0 ? 1 : 0;
    }
    motion_classes(cur, *prev, sw.instances);
}

// Pairs shadow records by identity, lets records with equal matrices share a partner, and then
// marks those whose change is small enough to blend. The earlier matrix is copied into the record.
void framegen_pair_shadow_matrices(FramegenTick* cur, const FramegenTick& prev) {
    constexpr int kDistinctValues = 32;
    cur->moving_shadows = 0;
    // Done before the early return, so no partner from an earlier call survives when shadow
    // pairing is off or the previous tick cannot be used.
    for (FramegenShadowMatrix& s : cur->shadows) {
        s.partner = -1;
        s.moving = 0;
    }
    if (!framegen_switches().shadow || cur->shadows.empty() || prev.shadows.empty() || !prev.complete) return;
    const size_t size = pow2_at_least(2 * prev.shadows.size(), 64), mask = size - 1;
    std::vector<int32_t> table;
    std::vector<bool> done;
    try {
        // Empty slots are -1 here and entries are plain indices, unlike in g_pair_table, where
        // they are offset by one.
        table.assign(size, -1);
        done.assign(cur->shadows.size(), false);
    } catch (const std::bad_alloc&) {
        return;  // no shadow pairing this tick: every record stays without a partner
    }
    auto hash = [](const FramegenShadowMatrix& s) {
        return fnv_key(static_cast<uint32_t>(FramegenKind::Shadow), s.id, s.context_key) ^ (s.occurrence * kGoldenMix);
    };
    for (size_t i = 0; i < prev.shadows.size(); ++i) {
        size_t h = hash(prev.shadows[i]) & mask;
        while (table[h] >= 0) h = (h + 1) & mask;
        table[h] = static_cast<int32_t>(i);
    }
    for (FramegenShadowMatrix& s : cur->shadows) {
        for (size_t h = hash(s) & mask; table[h] >= 0; h = (h + 1) & mask) {
            const FramegenShadowMatrix& p = prev.shadows[table[h]];
            if (p.id == s.id && p.context_key == s.context_key && p.occurrence == s.occurrence) {
                s.partner = table[h];
                break;
            }
        }
    }
    // Receivers that carry one matrix move together.
    int distinct = 0;
    // Looks at no more than 32 different matrices, as each one scans the rest of the list; records
    // beyond that keep the partner of their own identity.
    for (size_t i = 0; i < cur->shadows.size() && distinct < kDistinctValues; ++i) {
        if (done[i]) continue;
        ++distinct;
        int32_t partner = -1;
        // The first partner found among equal matrices goes to all of them. If one record is
        // paired with 4 and an equal one has no partner, both end with 4.
        for (size_t j = i; j < cur->shadows.size(); ++j)
            if (std::memcmp(cur->shadows[j].current, cur->shadows[i].current, 48) == 0 &&
                cur->shadows[j].partner >= 0) {
                partner = cur->shadows[j].partner;
                break;
            }
        for (size_t j = i; j < cur->shadows.size(); ++j)
            if (std::memcmp(cur->shadows[j].current, cur->shadows[i].current, 48) == 0) {
                done[j] = true;
                if (partner >= 0) cur->shadows[j].partner = partner;
            }
    }
    auto row_length = [](const float* m, int r) {
        return std::sqrt(double{m[r * 4]} * m[r * 4] + double{m[r * 4 + 1]} * m[r * 4 + 1] +
                         double{m[r * 4 + 2]} * m[r * 4 + 2]);
    };
    for (FramegenShadowMatrix& s : cur->shadows) {
        if (s.partner < 0) continue;
        std::memcpy(s.previous, prev.shadows[s.partner].current, sizeof s.previous);
        // An unchanged matrix keeps its partner and its copy but is not counted as moving.
        if (std::memcmp(s.previous, s.current, sizeof s.current) == 0) continue;
        bool ok = true;
        for (int i = 0; i < 12; ++i)
            ok = ok && std::isfinite(s.previous[i]) && std::isfinite(s.current[i]) && std::fabs(s.previous[i]) < 1e30 &&
                 std::fabs(s.current[i]) < 1e30;
        // Compares the lengths of the first two rows without their fourth value. They may differ
        // by a quarter of the longer one: 1.0 against 0.8 passes (0.2 <= 0.25), 1.0 against 0.7
        // does not, and a zero row fails.
        for (int r = 0; r < 2 && ok; ++r) {
            double a = row_length(s.previous, r), b = row_length(s.current, r);
            ok = a > 0 && b > 0 && std::fabs(a - b) <= std::max(a, b) / 4;
        }
        if (ok) {
            s.moving = 1;
            ++cur->moving_shadows;
        }
    }
}
