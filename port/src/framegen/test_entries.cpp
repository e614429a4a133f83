/*
 * Runs single steps of frame generation on throwaway ticks and hands the results back through
 * plain out-parameters. The entries that take streams copy them into Scratch ticks and walk them;
 * where there are two, the later is paired with the earlier and the results are read off the
 * later. A stream that does not walk ends the entry with 0 or -1 before its outputs are written.
 * Entries that change a switch do so through a SwitchScope, which must stay in place while the
 * pairing runs.
 */
#include "port/src/framegen/test_entries.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/base/byte_order.h"
#include "port/src/framegen/blend.h"
#include "port/src/framegen/copy_images.h"
#include "port/src/framegen/pair_records.h"
#include "port/src/framegen/pairing.h"
#include "port/src/framegen/stream_walk.h"
#include "port/src/framegen/switches.h"

namespace {

constexpr int kNotedMax = 64;

// A scratch tick holding its own copy of the bytes.
struct Scratch {
    FramegenTick tick;
    bool walk(const uint8_t* bytes, size_t length, const float (*noted)[12] = nullptr, int count = 0) {
        // The walk is given the tick's own copy, so the offsets it records index into tick.stream
        // and later steps can rewrite those bytes without touching the caller's.
        tick.stream.assign(bytes, bytes + length);
        tick.recorded_length = tick.replay_length = length;
        // At most kNotedMax noted matrices are passed on: a count of 70 becomes 64.
        tick.walked = framegen_walk_stream(&tick, tick.stream.data(), length, noted, std::min(count, kNotedMax));
        tick.complete = 1;
        return tick.walked != 0;
    }
};

// Pairs later with previous as the tick end does for an interpolated tick.
void pair(Scratch& previous, Scratch& later) {
    // The previous tick's runs and marks are in place before the pairing looks back at it.
    // framegen_pair_ticks takes the later tick first, and the entries read partners, counts,
    // camera and blends from that one.
    framegen_build_runs(&previous.tick);
    framegen_mark_not_interpolated(&previous.tick);
    framegen_pair_ticks(&later.tick, &previous.tick);
}

// Switches changed for one call and put back after it.
struct SwitchScope {
    // The copy is taken before edit() is used, and the destructor writes it back on each way out,
    // the early returns for an unwalked stream included.
    FramegenSwitches saved = framegen_switches();
    ~SwitchScope() { const_cast<FramegenSwitches&>(framegen_switches()) = saved; }
    FramegenSwitches& edit() { return const_cast<FramegenSwitches&>(framegen_switches()); }
};

}  // namespace

int framegen_test_walk(const uint8_t* bytes, size_t length, int* matrices, int* draw_dones) {
    Scratch s;
    if (!s.walk(bytes, length)) return 0;
    *matrices = static_cast<int>(s.tick.matrices.size());
    *draw_dones = static_cast<int>(s.tick.draw_done_offsets.size());
    return 1;
}

int framegen_test_blend(const float* previous, const float* current, int count, float alpha, float* out) {
    FramegenBlend blend{};
    int jumped = 0;
    const FramegenKind kind = count == kPositionValues ? FramegenKind::Position : FramegenKind::Normal;
    // False covers two cases, told apart by jumped: a jump returns 0 and leaves out unwritten,
    // while a pair that needs no blend copies current and counts as success.
    if (!framegen_classify_motion(&blend, kind, previous, current, count, &jumped)) {
        if (jumped) return 0;
        std::memcpy(out, current, sizeof(float) * count);
        return 1;
    }
    framegen_blend_matrix(blend, current, count, alpha, out, nullptr);
    return 1;
}

int framegen_test_pair(const uint8_t* previous, size_t previous_length, const uint8_t* later, size_t later_length,
                       int* pairs, int* moving, int* jumps) {
    Scratch a, b;
    if (!a.walk(previous, previous_length) || !b.walk(later, later_length)) return 0;
    pair(a, b);
    *pairs = static_cast<int>(b.tick.paired);
    *moving = static_cast<int>(b.tick.moving);
    *jumps = static_cast<int>(b.tick.jumped);
    return 1;
}

int framegen_test_match(const uint8_t* previous, size_t previous_length, const uint8_t* later, size_t later_length,
                        bool matching, int* partners, uint8_t* verdicts, uint8_t* statuses, int capacity) {
    SwitchScope scope;
    scope.edit().instances = matching;
    Scratch a, b;
    if (!a.walk(previous, previous_length) || !b.walk(later, later_length)) return -1;
    pair(a, b);
    std::vector<FramegenPairRecord> records(b.tick.matrices.size());
    framegen_fill_pair_records(b.tick, &a.tick, true, records.data());
    const int n = static_cast<int>(records.size());
    // The return value counts all the writes, but only the first capacity are reported: 10 writes
    // with a capacity of 4 fill 4 places and return 10.
    for (int i = 0; i < std::min(n, capacity); ++i) {
        partners[i] = b.tick.matrices[i].partner;
        verdicts[i] = records[i].pairing_class;
        statuses[i] = records[i].decision;
    }
    return n;
}

int framegen_test_camera(const uint8_t* previous, size_t previous_length, const uint8_t* later, size_t later_length,
                         bool estimate, float alpha, int n, FramegenTestCamera* out) {
    SwitchScope scope;
    scope.edit().camera = estimate;
    Scratch a, b;
    if (!a.walk(previous, previous_length) || !b.walk(later, later_length)) return 0;
    pair(a, b);
    *out = FramegenTestCamera{};
    const FramegenTick& t = b.tick;
    out->moved = t.camera.moved;
    out->agreeing = t.camera.agreeing;
    out->samples = t.camera.samples;
    out->turn_deg = t.camera.turn_deg;
    out->move = t.camera.move;
    out->pairs = static_cast<int32_t>(t.paired);
    out->moving = static_cast<int32_t>(t.moving);
    out->jumps = static_cast<int32_t>(t.jumped);
    out->cut = static_cast<int32_t>(t.cut);
    int seen = 0;
    for (size_t i = 0; i < t.matrices.size(); ++i) {
        const FramegenMatrix& m = t.matrices[i];
        // The kind is tested first, so seen advances only for position matrices: with writes
        // Position, Normal, Position, n = 1 picks the third. An n past the last one leaves values
        // zero and left_as_is 0.
        if (m.kind != FramegenKind::Position || seen++ != n) continue;
        // A write without a partner, or with a partner but no blend, shows its recorded values
        // whatever alpha is.
        if (m.partner >= 0 && t.blends[i].mode != BlendMode::None) {
            framegen_blend_matrix(t.blends[i], m.values, m.value_count, alpha, out->values, &t.camera);
        } else {
            std::memcpy(out->values, m.values, sizeof out->values);
            out->left_as_is = 1;
        }
        break;
    }
    return 1;
}

int framegen_test_copy_images(const uint8_t* stream, size_t length, int versions, int replay, bool interpolated,
                              uint64_t* pointers, uint32_t* data_versions, uint8_t* kinds, uint8_t* after_copy,
                              int capacity) {
    // The copy-image state lives outside the scratch tick, so it is dropped here and again at the
    // end to keep one run's leftovers out of the next.
    framegen_copy_images_release();
    Scratch s;
    if (!s.walk(stream, length)) return -1;
    framegen_scan_copy_images(&s.tick);
    framegen_copy_images_tick_start(versions);
    // The same tick is scanned on both sides of the tick start, so the patch below works on
    // references scanned after versions was applied.
    framegen_scan_copy_images(&s.tick);
    framegen_patch_copy_images(&s.tick, replay, interpolated);
    const int n = static_cast<int>(s.tick.tex_refs.size());
    for (int i = 0; i < std::min(n, capacity); ++i) {
        const FramegenTexRef& r = s.tick.tex_refs[i];
        pointers[i] = platform::load_be64(s.tick.stream.data() + r.pointer_offset);
        // Only a read reference that has a version word reports one; a version_offset of 0 means
        // there is none.
        data_versions[i] = r.kind == TexRefKind::Read && r.version_offset != 0
                               ? platform::load_be32(s.tick.stream.data() + r.version_offset)
                               : 0;
        kinds[i] = static_cast<uint8_t>(r.kind);
        after_copy[i] = r.read_after_copy;
    }
    framegen_copy_images_release();
    return n;
}

int framegen_test_shadow(const uint8_t* previous, size_t previous_length, const float (*previous_noted)[12],
                         int previous_count, const uint8_t* later, size_t later_length, const float (*later_noted)[12],
                         int later_count, float alpha, int n, FramegenTestShadow* out) {
    Scratch a, b;
    if (!a.walk(previous, previous_length, previous_noted, previous_count) ||
        !b.walk(later, later_length, later_noted, later_count))
        return 0;
    framegen_pair_shadow_matrices(&b.tick, a.tick);
    *out = FramegenTestShadow{};
    out->later_found = static_cast<int32_t>(b.tick.shadows.size());
    out->previous_found = static_cast<int32_t>(a.tick.shadows.size());
    for (const FramegenShadowMatrix& s : b.tick.shadows) {
        out->paired += s.partner >= 0 ? 1 : 0;
        out->moving += s.moving;
    }
    bool blended = false;
    // The blend is written into the stream itself, so the n-th matrix is read back from its
    // offset, big-endian, 4 bytes a value. An n outside 0..later_found - 1 leaves values zero.
    framegen_write_blended(&b.tick, true, alpha, &blended);
    if (n >= 0 && n < out->later_found)
        for (int i = 0; i < 12; ++i)
            out->values[i] = platform::load_be_f32(b.tick.stream.data() + b.tick.shadows[n].offset + 4 * i);
    // Alpha 1 should put the later tick's own values back; restored compares the whole stream with
    // the input, not just the shadow matrices.
    framegen_write_blended(&b.tick, true, 1.0f, &blended);
    out->restored = std::memcmp(b.tick.stream.data(), later, later_length) == 0 ? 1 : 0;
    return 1;
}
