#include "port/src/framegen/placed.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_map>
#include <vector>

#include "platform/base/byte_order.h"
#include "port/src/framegen/blend.h"
#include "port/src/framegen/pairing.h"
#include "port/src/framegen/switches.h"

namespace {

constexpr int kAlikeMax = 64;  // the most draws on a side the assignment takes

double length3(const float* v) { return std::sqrt(double{v[0]} * v[0] + double{v[1]} * v[1] + double{v[2]} * v[2]); }

// The current positions with the camera's motion taken out: where the previous view saw them.
void without_camera(const FramegenCamera& camera, const float* in, float* out) {
    float m[kPositionValues] = {1, 0, 0, in[0], 0, 1, 0, in[1], 0, 0, 1, in[2]};
    framegen_compensate(camera, m, kPositionValues, m);
    out[0] = m[3], out[1] = m[7], out[2] = m[11];
}

// The draws of one tick and of the one before that draw alike (the same key), in draw order.
struct Alike {
    std::vector<int32_t> now, then;
};

// How far apart two alike draws' positions are, the current ones without the camera.
double apart(const FramegenTick& cur, const FramegenPlacedDraw& d, const FramegenTick& prev,
             const FramegenPlacedDraw& p) {
    const float* a = &cur.placed_target[d.first];
    const float* b = &prev.placed_values[p.first];
    double sum = 0;
    for (int i = 0; i < 3 * d.count; ++i) sum += std::fabs(double{a[i]} - b[i]);
    return sum;
}

// Alike draws drawn in another order (a depth-sorted table reorders them as they
// turn) are paired by the least motion over all of them. Very many (a cloud of
// particles) are drawn as recorded: by their order they would be paired wrong.
void pair_alike(FramegenTick* cur, const FramegenTick& prev, const Alike& group) {
    const int n = static_cast<int>(group.now.size()), m = static_cast<int>(group.then.size());
    if (n > kAlikeMax || m > kAlikeMax) return;
    if (n == 1 && m == 1) {
        cur->placed[group.now[0]].partner = group.then[0];
        return;
    }
    std::vector<double> cost(size_t(n) * m);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) cost[size_t(i) * m + j] = apart(*cur, cur->placed[group.now[i]], prev, prev.placed[group.then[j]]);
    std::vector<int> column(n, -1);
    framegen_min_cost_assignment(cost.data(), n, m, column.data());
    for (int i = 0; i < n; ++i)
        if (column[i] >= 0) cur->placed[group.now[i]].partner = group.then[column[i]];
}

}  // namespace

void framegen_pair_placed(FramegenTick* cur, const FramegenTick& prev) {
    cur->placed_moving.clear();
    cur->placed_with_camera = cur->camera.moved != 0;
    if (cur->placed.empty() || prev.placed.empty()) return;
    std::unordered_map<uint32_t, Alike> alike;
    try {
        cur->placed_previous.resize(cur->placed_values.size());
        cur->placed_target.resize(cur->placed_values.size());
        cur->placed_moving.reserve(cur->placed.size());
        alike.reserve(cur->placed.size() * 2);
        for (size_t i = 0; i < cur->placed.size(); ++i) alike[cur->placed[i].key].now.push_back(int32_t(i));
        for (size_t i = 0; i < prev.placed.size(); ++i) {
            auto found = alike.find(prev.placed[i].key);
            if (found != alike.end()) found->second.then.push_back(int32_t(i));
        }
    } catch (const std::bad_alloc&) {
        cur->placed_moving.clear();
        return;  // drawn as recorded this tick
    }
    for (FramegenPlacedDraw& d : cur->placed) {
        const float* now = &cur->placed_values[d.first];
        float* target = &cur->placed_target[d.first];
        for (int v = 0; v < d.count; ++v) {
            if (cur->placed_with_camera && d.in_view) without_camera(cur->camera, now + 3 * v, target + 3 * v);
            else std::copy(now + 3 * v, now + 3 * v + 3, target + 3 * v);
        }
    }
    for (auto& [key, group] : alike) {
        if (group.then.empty()) continue;
        try {
            pair_alike(cur, prev, group);
        } catch (const std::bad_alloc&) {
            // This group's draws keep the places they were drawn in.
        }
    }
    // A vertex that moved further than this share of its distance from the eye jumped.
    const double reach = framegen_switches().camera_trans;
    for (size_t i = 0; i < cur->placed.size(); ++i) {
        const FramegenPlacedDraw& d = cur->placed[i];
        if (d.partner < 0) continue;
        const float* target = &cur->placed_target[d.first];
        const float* then = &prev.placed_values[prev.placed[d.partner].first];
        bool moved = false, jumped = false;
        for (int v = 0; v < d.count && !jumped; ++v) {
            const float* t = target + 3 * v;
            const float* q = then + 3 * v;
            const float delta[3] = {t[0] - q[0], t[1] - q[1], t[2] - q[2]};
            const double apart = length3(delta), far = std::max(length3(t), length3(q));
            jumped = !std::isfinite(apart) || !std::isfinite(far) || apart > reach * far;
            moved = moved || apart > 0;
        }
        // One that stands in the world while the camera moves is still written: the
        // camera's motion is put back into it as into the scenery.
        if (jumped || (!moved && !(cur->placed_with_camera && d.in_view))) continue;
        std::copy(then, then + 3 * d.count, cur->placed_previous.begin() + d.first);
        cur->placed_moving.push_back(static_cast<int32_t>(i));
    }
}

uint32_t framegen_write_placed(FramegenTick* tick, float alpha) {
    uint8_t* bytes = tick->stream.data();
    const bool whole = alpha >= 1.0f;
    const FramegenCameraAt at =
        !whole && tick->placed_with_camera ? framegen_camera_at(tick->camera, alpha) : FramegenCameraAt{};
    for (int32_t index : tick->placed_moving) {
        const FramegenPlacedDraw& d = tick->placed[index];
        for (int v = 0; v < d.count; ++v) {
            const size_t first = d.first + 3 * size_t(v);
            float out[3];
            for (int c = 0; c < 3; ++c) {
                const float then = tick->placed_previous[first + c];
                out[c] = whole ? tick->placed_values[first + c]
                               : then + (tick->placed_target[first + c] - then) * alpha;
            }
            if (at.active && d.in_view) {
                double moved[3];
                for (int r = 0; r < 3; ++r)
                    moved[r] = at.r[r * 3] * out[0] + at.r[r * 3 + 1] * out[1] + at.r[r * 3 + 2] * out[2] + at.t[r];
                for (int c = 0; c < 3; ++c) out[c] = static_cast<float>(moved[c]);
            }
            uint8_t* at_vertex = bytes + d.data + size_t(v) * d.stride + d.position_at;
            for (int c = 0; c < 3; ++c) platform::store_be_f32(at_vertex + 4 * c, out[c]);
        }
    }
    return static_cast<uint32_t>(tick->placed_moving.size());
}
