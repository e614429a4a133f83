#pragma once
// The frame that b019 and b025 keep around their one part record of the swarm
// family's kinds: the record started first (a missing texture ends the effect
// at once), the update run from an idle count of ticks while the record's
// phase is 0xFFFF or less, a table of frames that moves the phase on, and the
// aim and progress runs that their updates share. Main thread only.
#include <cstdint>
#include <cstring>

#include "port/core/src/game/fxkit/fx_frame.h"

// The root at `from`, turned to face `to` without roll, and its model-view.
void fx_family_aim(EffectWorkHeader* h, const Vec& from, const Vec& to);
// Progresses that wrap (a lap more) or stop at the full value.
void fx_family_advance(int32_t* progress, int32_t* laps, int32_t n, int32_t step, bool wrap);

// From `from_frame` on, a phase of `before` becomes `phase`.
struct FxFamilyPhaseStep {
    int32_t from_frame, before, phase;
};
// A phase of 0 or less becomes 1, then each step in turn; 0x10000 clears the hit.
void fx_family_next_phase(EffectWorkHeader* h, int32_t* phase, int32_t frame, const FxFamilyPhaseStep* steps,
                          int32_t count);

// The record keeps its phase word in `phase`.
template <class Record>
struct FxFamilyModule {
    const int32_t* actor_joints;  // two
    int32_t idle_ticks;
    FxEnding ending;
    int (*start)(EffectWorkHeader* h, Record* r);  // 0 when a texture is missing
    void (*points)(Record* r);                     // points read after the frame's own, or null
    void (*update)(EffectWorkHeader* h, Record* r);
    void (*before_phases)(Record* r, int32_t frame);  // after each update, or null
    int32_t first_phase_frame;
    const FxFamilyPhaseStep* phases;
    int32_t phase_count;
};

template <class Record>
int32_t fx_family_main(void* work, int32_t command, const FxFamilyModule<Record>& m) {
    struct Work {
        EffectWorkHeader header;
        Record record;
    };
    static_assert(sizeof(Work) <= 0x8000);
    auto* w = static_cast<Work*>(work);
    EffectWorkHeader* h = &w->header;
    Record& r = w->record;
    if (command >= 0) {
        std::memset(&r, 0, sizeof r);
        if (!m.start(h, &r)) return kFxFinished;
        fx_frame_start(h);
        fx_frame_bind(m.actor_joints, 2);
        return kFxGoOn;
    }
    const int32_t f = h->frame;
    fx_frame_tick_begin(h);
    if (m.points != nullptr) m.points(&r);
    if (f >= m.idle_ticks) {
        if (r.phase <= kEffectPhaseFadeLast) m.update(h, &r);
        if (m.before_phases != nullptr) m.before_phases(&r, f);
        if (f >= m.first_phase_frame) fx_family_next_phase(h, &r.phase, f, m.phases, m.phase_count);
    }
    if (r.phase == kEffectPhaseEnded) h->end_state = kEffectEndStateEnded;
    return fx_frame_tick_end(h, m.ending);
}
