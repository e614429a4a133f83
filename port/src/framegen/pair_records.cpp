/*
 * Flattens a paired tick into one record per matrix write, in write order, and fills the header
 * fields that come from the pairing. It reads the finished matrices, blends, runs and groups and
 * changes neither tick. Partners are plain indices, so the previous tick passed in must be the one
 * the pairing ran against.
 */
#include "port/src/framegen/pair_records.h"

#include <cstring>

#include "port/src/framegen/pairing.h"

namespace {

// Marks a 16-bit place or group size that has no run behind it; zero would not do, because it is a
// real place.
constexpr uint16_t kNoRun = 0xFFFF;

// The order of the tests is the rule: a tick that was not interpolated hides everything else, then
// comes the write's own class, then the tick's cut. Only a plain paired write is told apart by its
// blend, and a missing partner is reported before the blend mode is looked at.
uint8_t pairing_class(const FramegenTick& tick, const FramegenMatrix& m, const FramegenBlend& b, bool interpolated) {
    if (!interpolated) return kPairNotInterpolated;
    switch (m.cls) {
    case FramegenClass::NotInterpolated: return kPairNotInterpolated;
    case FramegenClass::Cut: return kPairCut;
    case FramegenClass::Jumped: return kPairJumped;
    case FramegenClass::Ambiguous: return kPairAmbiguous;
    case FramegenClass::Paired: break;
    }
    if (tick.cut) return kPairCut;
    if (m.matched_partner < 0) return kPairNoPartner;
    switch (b.mode) {
    case BlendMode::None: return kPairUnchanged;
    case BlendMode::Linear: return kPairLinear;
    case BlendMode::Decomposed:
    case BlendMode::DecomposedNormal: return kPairDecomposed;
    case BlendMode::Camera: return kPairCamera;
    }
    return kPairNoPartner;
}

}  // namespace

void framegen_fill_pair_records(const FramegenTick& tick, const FramegenTick* previous, bool interpolated,
                                FramegenPairRecord* out) {
    for (size_t i = 0; i < tick.matrices.size(); ++i) {
        const FramegenMatrix& m = tick.matrices[i];
        // A tick may hold fewer blends than matrices; the surplus writes get a default blend
        // instead of a read past the end.
        const FramegenBlend b = i < tick.blends.size() ? tick.blends[i] : FramegenBlend{};
        FramegenPairRecord& r = out[i];
        // Also clears any padding and the tail of the value arrays that a shorter matrix leaves
        // unwritten.
        std::memset(&r, 0, sizeof r);
        r.index = static_cast<uint32_t>(i);
        r.context_key = m.context_key;
        r.matrix_id = m.matrix_id;
        r.occurrence = m.occurrence;
        r.kind = static_cast<uint8_t>(m.kind);
        r.value_count = m.value_count;
        r.pairing_class = pairing_class(tick, m, b, interpolated);
        r.blend_mode = static_cast<uint8_t>(b.mode);
        r.matched_partner = m.matched_partner;
        if (b.mode == BlendMode::Decomposed) {
            r.relative_motion = b.relative_motion;
            r.turn_deg = b.turn;
        }
        std::memcpy(r.values, m.values, sizeof(float) * m.value_count);
        // The pairing can clear partner for a cut, a jump or an ambiguous run and leave
        // matched_partner set, so such writes still show the values they were compared with.
        const bool has_previous = previous != nullptr && m.matched_partner >= 0 &&
                                  m.matched_partner < static_cast<int32_t>(previous->matrices.size());
        if (has_previous) {
            const FramegenMatrix& p = previous->matrices[m.matched_partner];
            std::memcpy(r.partner_values, p.values, sizeof(float) * p.value_count);
        }
        r.draw_ordinal = m.kind == FramegenKind::Projection ? -1 : m.draw_ordinal;
        r.best_alternative = -1;
        if (m.run < 0 || m.run >= static_cast<int32_t>(tick.runs.size())) {
            r.run_place = r.partner_run_place = r.group_size = r.partner_group_size = kNoRun;
            continue;
        }
        const FramegenRun& run = tick.runs[m.run];
        r.run_place = static_cast<uint16_t>(run.place);
        r.group_size = static_cast<uint16_t>(tick.groups[run.group].count);
        r.partner_group_size = run.partner_group_runs;
        r.partner_run_place = kNoRun;
        if (has_previous) {
            const FramegenMatrix& p = previous->matrices[m.matched_partner];
            if (p.run >= 0 && p.run < static_cast<int32_t>(previous->runs.size()))
                r.partner_run_place = static_cast<uint16_t>(previous->runs[p.run].place);
        }
        // A run outside instance matching keeps decision and cost at 0 and best_alternative at -1.
        if (run.matched) {
            r.decision = run.decision;
            r.cost = run.cost;
            r.best_alternative = run.best_alternative;
        }
    }
}

void framegen_fill_tick_header(const FramegenTick& tick, bool interpolated, FramegenTickHeader* out) {
    out->matrix_writes = static_cast<uint32_t>(tick.matrices.size());
    uint32_t flags = 0;
    if (interpolated) flags |= kTickInterpolated;
    if (tick.cut) flags |= kTickCut;
    if (tick.camera.moved) flags |= kTickCameraMoved;
    if (tick.walked) flags |= kTickWalked;
    out->flags = flags;
    out->paired = tick.paired;
    out->moving = tick.moving;
    out->jumped = tick.jumped;
    out->camera_turn_deg = static_cast<float>(tick.camera.turn_deg);
    out->camera_move = static_cast<float>(tick.camera.move);
    out->camera_agreeing = tick.camera.agreeing;
    out->camera_samples = tick.camera.samples;
}
