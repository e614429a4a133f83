/*
 * Finds the camera's motion between two ticks by a vote among the paired position matrices. Each
 * pair yields the rigid motion that carries its previous matrix to its current one; objects that
 * stand still in the world share the camera's, so the largest agreeing group is averaged and
 * stored in current->camera. Pairing must be done first, because partner indexes the previous
 * tick's matrices, and the result is what the camera functions in blend.cpp consume.
 */
#include "port/src/framegen/camera.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "port/src/framegen/blend.h"
#include "port/src/framegen/switches.h"

namespace {

constexpr int kMaxSamples = 384;
constexpr int kMinSamples = 8;
constexpr int kVoteCentres = 48;
constexpr int kMinAgreeing = 6;
// Compared with the cosine of half the angle between two rotations, so samples agree when they
// differ by less than about 0.005 degrees.
constexpr double kQuatAgree = 0.999999999;
constexpr double kStillTurnDeg = 0.02;
constexpr int kClusterLines = 4;
constexpr double kPi = 3.14159265358979323846;

// The motion of one matrix pair, current = R(q) * previous + t, with the larger of its two
// distances from the origin.
struct Sample {
    double q[4];
    double t[3];
    double distance;
};

// The translation tolerance grows with distance, since float rounding does too: at 1000 it is
// 0.021 per axis. The negated tests make a NaN sample agree with nothing, itself included.
bool agree(const Sample& a, const Sample& b) {
    double dot = a.q[0] * b.q[0] + a.q[1] * b.q[1] + a.q[2] * b.q[2] + a.q[3] * b.q[3];
    if (!(std::fabs(dot) > kQuatAgree)) return false;
    double tolerance = std::max(a.distance, b.distance) * 2e-5 + 0.001;
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.t[i] - b.t[i]) < tolerance)) return false;
    return true;
}

double turn_deg(double w) { return 2 * std::acos(std::min(1.0, std::fabs(w))) * 180.0 / kPi; }

}  // namespace

void framegen_estimate_camera(FramegenTick* current, const FramegenTick& previous) {
    FramegenCamera& cam = current->camera;
    cam = FramegenCamera{};
    // The identity rotation stays in place on the early returns below; moved is set at the very
    // end.
    cam.rotation[3] = 1;
    std::vector<int32_t> candidates;
    for (size_t i = 0; i < current->matrices.size(); ++i) {
        const FramegenMatrix& m = current->matrices[i];
        if (m.kind == FramegenKind::Position && m.value_count == kPositionValues && m.partner >= 0)
            candidates.push_back(static_cast<int32_t>(i));
    }
    if (static_cast<int>(candidates.size()) < kMinSamples) return;
    // Rounded up, so the samples spread over the whole list and stay within the cap: 1000
    // candidates give a stride of 3 and at most 334 samples.
    const size_t stride = (candidates.size() + kMaxSamples - 1) / kMaxSamples;
    std::vector<Sample> samples;
    for (size_t c = 0; c < candidates.size() && samples.size() < kMaxSamples; c += stride) {
        const FramegenMatrix& m = current->matrices[candidates[c]];
        const FramegenMatrix& p = previous.matrices[m.partner];
        double qc[4], qp[4], s[9];
        // Flattened matrices have no usable rotation and are skipped, so fewer samples than
        // planned may remain; the minimum is checked again below.
        if (!framegen_decompose(p.values, 4, qp, s) || !framegen_decompose(m.values, 4, qc, s)) continue;
        Sample smp{};
        // q = qc * conj(qp)
        double bx = -qp[0], by = -qp[1], bz = -qp[2], bw = qp[3];
        smp.q[0] = qc[3] * bx + qc[0] * bw + qc[1] * bz - qc[2] * by;
        smp.q[1] = qc[3] * by - qc[0] * bz + qc[1] * bw + qc[2] * bx;
        smp.q[2] = qc[3] * bz + qc[0] * by - qc[1] * bx + qc[2] * bw;
        smp.q[3] = qc[3] * bw - qc[0] * bx - qc[1] * by - qc[2] * bz;
        // Picks one of the two signs of the same rotation, the one with w of zero or more.
        if (smp.q[3] < 0)
            for (double& v : smp.q) v = -v;
        double r[9];
        framegen_quat_to_matrix(smp.q, r);
        double tp[3] = {p.values[3], p.values[7], p.values[11]};
        double tc[3] = {m.values[3], m.values[7], m.values[11]};
        double lp = 0, lc = 0;
        for (int i = 0; i < 3; ++i) {
            // The rotation acts about the origin, so the previous position is rotated before it is
            // subtracted; what is left is the shared translation.
            smp.t[i] = tc[i] - (r[i * 3] * tp[0] + r[i * 3 + 1] * tp[1] + r[i * 3 + 2] * tp[2]);
            lp += tp[i] * tp[i];
            lc += tc[i] * tc[i];
        }
        smp.distance = std::max(std::sqrt(lp), std::sqrt(lc));
        samples.push_back(smp);
    }
    const int n = static_cast<int>(samples.size());
    cam.samples = n;
    if (n < kMinSamples) return;
    // Limits the centres tried, not the samples that vote: 384 samples give a step of 8 and 48
    // centres. On equal scores the earlier centre wins.
    const int step = n <= kVoteCentres ? 1 : n / kVoteCentres;
    int best = -1, best_score = -1;
    for (int c = 0; c < n; c += step) {
        int score = 0;
        for (int j = 0; j < n; ++j) score += agree(samples[c], samples[j]) ? 1 : 0;
        if (score > best_score) {
            best_score = score;
            best = c;
        }
    }
    cam.agreeing = best_score;
    // Printing for trace level 3 and up; it does not change the estimate. It repeatedly takes the
    // largest group among the samples not yet listed and stops below three members.
    if (framegen_switches().trace >= 3) {
        std::vector<bool> listed(n, false);
        for (int cluster = 0; cluster < kClusterLines; ++cluster) {
            int centre = -1, most = 0;
            for (int c = 0; c < n; ++c) {
                if (listed[c]) continue;
                int score = 0;
                for (int j = 0; j < n; ++j) score += !listed[j] && agree(samples[c], samples[j]) ? 1 : 0;
                if (score > most) {
                    most = score;
                    centre = c;
                }
            }
            if (centre < 0 || most < 3) break;
            double distance = 0;
            for (int j = 0; j < n; ++j)
                if (!listed[j] && agree(samples[centre], samples[j])) distance += samples[j].distance;
            const Sample& s = samples[centre];
            std::printf(
                "[framegen]   cluster %d: %d samples, turn %.2f deg, translation %.2f, mean distance of its "
                "objects %.1f\n",
                cluster, most, turn_deg(s.q[3]), std::sqrt(s.t[0] * s.t[0] + s.t[1] * s.t[1] + s.t[2] * s.t[2]),
                distance / most);
            for (int j = 0; j < n; ++j)
                if (!listed[j] && agree(samples[centre], samples[j])) listed[j] = true;
        }
    }
    // The group needs six members and at least a sixth of the samples: 60 samples need 10, while 8
    // samples still need 6.
    if (best < 0 || best_score < kMinAgreeing || 6 * best_score < n) return;
    double q[4] = {}, t[3] = {}, distance = 0;
    const Sample& w = samples[best];
    for (const Sample& s : samples) {
        if (!agree(w, s)) continue;
        // Near a half turn w is close to zero and equal rotations can carry opposite signs, which
        // would cancel in the sum.
        double dot = s.q[0] * w.q[0] + s.q[1] * w.q[1] + s.q[2] * w.q[2] + s.q[3] * w.q[3];
        double sign = dot < 0 ? -1 : 1;
        for (int i = 0; i < 4; ++i) q[i] += sign * s.q[i];
        for (int i = 0; i < 3; ++i) t[i] += s.t[i];
        distance += s.distance;
    }
    double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (len < 1e-9) return;
    for (double& v : q) v /= len;
    if (q[3] < 0)
        for (double& v : q) v = -v;
    const double turn = 2 * std::acos(std::min(1.0, q[3])) * 180.0 / kPi;
    // The same agree test selected these samples, so best_score is exactly the number summed.
    const double mean_distance = distance / best_score;
    for (double& v : t) v /= best_score;
    std::vector<double> distances;
    for (const Sample& s : samples) distances.push_back(s.distance);
    std::sort(distances.begin(), distances.end());
    // The median over the whole sample set scales cam.move, so a few very distant objects do not
    // distort it.
    const double median = distances[n / 2];
    const double t_len = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
    cam.turn_deg = turn;
    cam.move = t_len / std::max(median, 1e-6);
    // Rounding noise counts as a still camera: at a mean distance of 1000 the translation must
    // reach 0.202 or the turn 0.02 degrees. The measured turn_deg and move are kept even then.
    if (turn < kStillTurnDeg && t_len < mean_distance * 0.0002 + 0.002) return;
    for (int i = 0; i < 4; ++i) cam.rotation[i] = static_cast<float>(q[i]);
    for (int i = 0; i < 3; ++i) cam.translation[i] = static_cast<float>(t[i]);
    cam.moved = 1;
}
