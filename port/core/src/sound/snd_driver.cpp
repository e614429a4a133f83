// The sound driver's core: voices, volumes, group sounds, random sets, the tick,
// start-up and shutdown. Main thread only; critical sections only keep the port's
// deferred work out, as the game's interrupt flag did.
#include "port/core/src/sound/snd_driver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/audio/ai.h"
#include "platform/audio/ax.h"
#include "platform/audio/sdk_stubs.h"
#include "platform/os/os_time.h"
#include "port/core/src/game/host/os_layer.h"
#include "port/core/src/sound/snd_internal.h"
#include "platform/base/trace_channels.h"

namespace {

// The group areas lie end to end: slot 0 runs from 0x304640 to 0x904640, slots 1 to 6 take 0x80000
// each up to 0xC04640, and slot 7 starts there. A change to one size has to move every base after
// it.
constexpr uint32_t kGroupAramBase0 = 0x4000 + 0x300640;
constexpr uint32_t kGroupAramSize0 = 0x600000;
constexpr uint32_t kGroupAramBase1 = 0x4000 + 0x900640;
constexpr uint32_t kGroupAramSize = 0x80000;
constexpr uint32_t kGroupAramBase7 = 0x4000 + 0xC00640;
constexpr uint32_t kGroupAramSize7 = 0xBE000;
constexpr int32_t kGroupVoiceLimit = 48;
// Bounds the shutdown wait, so a voice that does not finish its release cannot hang the program:
// 4000 frames of 5 ms are 20 seconds.
constexpr uint32_t kQuitFramesPerSection = 4000;
constexpr uint32_t kRandomRepeatTicks = 16;
// The low 12 bits of the id index the set tables below, so this id selects entry 0 of both.
constexpr uint16_t kRandomSetId = 0xF000;

// The driver's one shared instance. The three quit fields matter just during snd_driver_quit_wrap,
// while `on` is the gate that the play calls and the tick test first.
struct SndModule {
    SndDriverState state;
    bool on = false;
    bool quit_wrap = false;
    bool quit_waiting = false;
    int32_t quit_section = 0;
    uint8_t scratch[kSndScratchBytes];
};

SndModule g_snd;
const AxVoice kStandbyVoice{};

// A random set: a u16 set id, then entries of six u16 (chance, sound id, volume low,
// volume high, pan low, pan high) ended by a chance of 0xFFFF. This game has one start
// set (with a fade-out time) and one repeat set, both empty.
struct RandomStartSet {
    uint16_t set_id;
    uint16_t fade_out_ms;
    const uint16_t* entries;
};
constexpr uint16_t kEmptyEntries[] = {0xFFFF};
constexpr RandomStartSet kRandomStartSets[] = {{0, 100, kEmptyEntries}};
constexpr const uint16_t* kRandomRepeatSets[] = {kEmptyEntries};

// Squares the level so that 127 gives 1024, the full scale, and 63 gives 256, a quarter of it.
// Level 1 would round down to 0 and is raised to 1, so level 0 alone is silent.
uint16_t volume_curve_entry(int32_t i) {
    if (i == 0) return 0;
    const int32_t squared = (i + 1) * (i + 1);
    return static_cast<uint16_t>(std::max(1, (squared + 8) / 16));
}

struct VolumeCurve {
    uint16_t table[128];
    VolumeCurve() {
        for (int32_t i = 0; i < 128; ++i) table[i] = volume_curve_entry(i);
    }
};
const VolumeCurve kCurve;

// Non-zero flags are the sole mark of a used entry. snd_voice_alloc returns an entry whose flags
// are still 0, so it looks free until the caller writes them.
bool entry_in_use(const SndVoiceEntry& v) { return v.flags != 0; }

uint16_t clamp_u16(int32_t v) { return static_cast<uint16_t>(std::clamp(v, 0, 0xFFFF)); }

// Returns null for a bad group or index. An unloaded bank has a count of 0, so every index into it
// is refused without its entries being touched.
const SndSoundEntry* group_sound(int32_t group, int32_t index) {
    SndDriverState& s = g_snd.state;
    if (group < 0 || group >= kSndGroupSlots) return nullptr;
    const SndBankHeader& bank = s.banks[group];
    if (index < 0 || static_cast<uint32_t>(index) >= bank.count) return nullptr;
    return &bank.entries[index];
}

// The sound entry that describes a voice: its bank's entry, or its stream's channel.
const SndSoundEntry* voice_sound(const SndVoiceEntry& v) {
    SndDriverState& s = g_snd.state;
    if (v.flags & kSndVoiceGroup) return group_sound(v.owner, v.slot);
    if ((v.flags & kSndVoiceStream) && v.owner >= 0 && v.owner < kSndStreamSlots && (v.slot == 0 || v.slot == 1))
        return &s.stream_headers[v.owner].channels[v.slot];
    return nullptr;
}

// Pan 64 is the centre and gives both sides the same weight: with volume 127 each gets 64 * 127 *
// 4 = 32512. Pan 0 puts everything on the left, 128 * 127 * 4 = 65024.
void set_voice_mix(AxVoice* ax, int32_t pan, int32_t volume, int32_t surround) {
    AxPbMix mix{};
    mix.left = snd_mix_level(128 - pan, volume);
    mix.right = snd_mix_level(pan, volume);
    mix.surround = clamp_u16(surround);
    AXSetVoiceMix(ax, &mix);
}

// The start volume of a group sound: the group's first two fades only.
int32_t group_start_volume(int32_t class_volume, const SndGroup& g) {
    // With all levels at 127 this is 127 * 1024 * 129 / 1024 = 16383, and the second fade's 1024 /
    // 1024 keeps it. The order of the divisions decides the rounding, and snd_voice_volume uses
    // the same order, so a later volume update does not jump when the third fade and the voice's
    // own level are full.
    return class_volume * snd_volume_curve(g.fades[0].cur) * 129 / 1024 * snd_volume_curve(g.fades[1].cur) / 1024;
}

// Stops, at once or gracefully, every entry of a group in the classes of `mask`.
void stop_group_entries(int32_t group, uint32_t class_id) {
    SndDriverState& s = g_snd.state;
    for (int32_t i = 0; i < kSndVoiceEntries; ++i) {
        const SndVoiceEntry& v = s.voices[i];
        if (!entry_in_use(v) || v.owner != group || v.class_id != static_cast<int32_t>(class_id)) continue;
        // Spares music voices: even with the same group and class id, a voice goes on playing
        // unless it is in the effects or third class.
        if ((v.flags & kSndVoiceGroupBit) == 0 || (v.flags & (kSndVoiceEffects | kSndVoiceThird)) == 0) continue;
        snd_voice_stop(i);
    }
}

// Counts two things at once: all used entries, which the table size limits, and the effects and
// third-class group voices, which group_voice_limit limits. Music voices of a group count in the
// first number alone.
void count_entries(int32_t* in_use, int32_t* group_voices) {
    SndDriverState& s = g_snd.state;
    *in_use = 0;
    *group_voices = 0;
    for (const SndVoiceEntry& v : s.voices) {
        if (!entry_in_use(v)) continue;
        ++*in_use;
        if ((v.flags & kSndVoiceGroupBit) && (v.flags & (kSndVoiceEffects | kSndVoiceThird))) ++*group_voices;
    }
}

// Starts an ADPCM sound whose group and index the caller has already checked. Sounds of the same
// non-zero class are stopped first, then room is made if a limit is reached, and then a voice is
// taken and its parameter block filled. Returns 0 when no voice or entry could be had.
int32_t group_start_voice(int32_t group, int32_t index, uint32_t flags, uint32_t set_id, uint16_t sound_id,
                          int32_t start_volume, int32_t volume_override, int32_t pan_override) {
    SndDriverState& s = g_snd.state;
    const SndSoundEntry& e = s.banks[group].entries[index];
    if (e.class_id != 0) stop_group_entries(group, e.class_id);
    // Voices just told to stop may still be fading out. Their entries stay in use until the tick
    // releases them, so they still count here.
    int32_t in_use = 0;
    int32_t group_voices = 0;
    count_entries(&in_use, &group_voices);
    // One released voice makes room for the one about to start. The result is not tested because
    // the allocation below decides whether the start succeeds.
    if (group_voices >= s.group_voice_limit || in_use >= kSndVoiceEntries)
        snd_release_victim(kSndVoiceEffects | kSndVoiceThird);

    const int32_t entry = snd_voice_alloc(e.priority);
    if (entry < 0) return 0;
    SndVoiceEntry& v = s.voices[entry];
    v.flags = flags;
    v.state = 0;
    v.age = 0;
    v.owner = group;
    v.slot = index;
    v.class_id = e.class_id;
    // 0xFFFF means no override, here and for the pan, and the sound's own value is used. This
    // volume goes into the left and right mix, whereas `vol` below is the level that the voice's
    // own fade moves.
    v.volume = volume_override != 0xFFFF ? volume_override : e.volume;
    v.surround = 0;
    v.vol = kSndLevelMax;
    v.fade_step = 0;
    v.fade_target = 0;
    v.fade_acc = 0;
    v.sound_id = sound_id;
    v.set_id = static_cast<int32_t>(set_id);
    // Mono output ignores both the override and the sound's pan and centres the voice.
    v.pan = s.stereo == 0 ? 64 : (pan_override != 0xFFFF ? pan_override : e.pan);

    AxVoice* ax = snd_ax_voice(v.vpb);
    AxPb& pb = ax->pb;
    // The group's base counts bytes, while ADPCM addresses count 4-bit nibbles, two to a byte,
    // hence the doubling.
    const uint32_t base = 2 * s.groups[group].aram_base;
    // A sound that does not loop gets its loop address in the silent block, so the voice runs on
    // there after its end. The tick looks for the address 2 * silent_base + 2 and stops the voice,
    // which matches a one-shot whose loop_start is 2.
    const uint32_t loop = e.loop_flag != 0 ? base + e.loop_start : 2 * s.silent_base + e.loop_start;
    const uint32_t end = base + e.end;
    const uint32_t cur = base + e.start;
    pb.addr = {e.loop_flag, e.format, static_cast<uint16_t>(loop >> 16), static_cast<uint16_t>(loop),
               static_cast<uint16_t>(end >> 16), static_cast<uint16_t>(end), static_cast<uint16_t>(cur >> 16),
               static_cast<uint16_t>(cur)};
    const uint32_t ratio = snd_rate_ratio(e.rate);
    pb.src = AxPbSrc{};  // a fresh start: no fraction, no history from the voice's last use
    pb.src.ratio_hi = static_cast<uint16_t>(ratio >> 16);
    pb.src.ratio_lo = static_cast<uint16_t>(ratio);
    std::memcpy(pb.adpcm.coefs, e.coefs, sizeof pb.adpcm.coefs);
    pb.adpcm.gain = e.gain;
    pb.adpcm.pred_scale = e.pred_scale;
    pb.adpcm.yn1 = e.yn1;
    pb.adpcm.yn2 = e.yn2;
    pb.adpcm_loop = {e.loop_pred_scale, e.loop_yn1, e.loop_yn2};
    pb.mix = AxPbMix{};
    pb.mix.left = snd_mix_level(128 - v.pan, v.volume);
    pb.mix.right = snd_mix_level(v.pan, v.volume);
    // The volume applies at once; the second value is the change per step, and 0 keeps it steady.
    pb.ve = {clamp_u16(start_volume), 0};
    // The constant packs two fields: the low half is the mixer control and the high half the run
    // state.
    pb.mixer_ctrl = static_cast<uint16_t>(kSndMixerRunning & 0xFFFF);
    pb.state = static_cast<uint16_t>(kSndMixerRunning >> 16);
    // The block was written directly and not through AX calls, so AX has to be told which parts
    // changed.
    ax->sync |= kSndVoiceSync;
    return 1;
}

// A voice's own fade (from snd_driver_fade_sound).
int32_t voice_fade(int32_t entry, int32_t time_ms, int32_t target, uint32_t end_action) {
    SndVoiceEntry& v = g_snd.state.voices[entry];
    // Of the end actions, just the two bits in 0x9000 apply to a single voice. With neither set
    // the call returns 0 and changes nothing.
    const uint32_t action = end_action & 0x9000;
    if (action == 0) return 0;
    v.flags = (v.flags & ~0x9000u) | action;
    v.fade_target = std::clamp(target, 0, kSndLevelMax);
    // The accumulator holds the level in 16.16 fixed point, so that slow fades can move by less
    // than one level per tick.
    v.fade_acc = v.vol << 16;
    // One frame is 5 ms. Times under 6 ms, negative ones included, count as 5, which gives at
    // least one frame and keeps the division below from dividing by zero.
    const int32_t frames = (time_ms < 6 ? 5 : time_ms) / 5;
    // A fade from 127 to 0 in 500 ms takes 100 frames with a step of -83230. After 99 frames the
    // level is 1, and after 100 it is 0.
    v.fade_step = ((v.fade_target - v.vol) * 65536) / frames;
    // The level is already at the target, or the time is so long that the step rounds to 0.
    // step_voice_fades skips a step of 0, so the end action has to be carried out here or it would
    // never happen.
    if (v.fade_step == 0) {
        v.vol = v.fade_target;
        if (v.flags & kSndFadeEndStopVoices) {
            snd_voice_stop(entry);
        } else {
            v.flags &= ~kSndFadeEndNone;
        }
    }
    return 1;
}

void step_voice_fades(bool moved[kSndVoiceEntries]) {
    SndDriverState& s = g_snd.state;
    for (int32_t i = 0; i < kSndVoiceEntries; ++i) {
        SndVoiceEntry& v = s.voices[i];
        // A held or releasing voice keeps its fade where it is; a held one goes on from the same
        // level once it is let go.
        if (!entry_in_use(v) || v.fade_step == 0 || (v.state & kSndStateHeldOrReleasing)) continue;
        // 0x7F0000 is level 127 in 16.16, the top of the volume curve.
        v.fade_acc = std::clamp(v.fade_acc + v.fade_step, 0, 0x7F0000);
        v.vol = v.fade_acc >> 16;
        moved[i] = true;
        const bool reached = v.fade_step > 0 ? v.vol >= v.fade_target : v.vol <= v.fade_target;
        if (!reached) continue;
        v.vol = v.fade_target;
        v.fade_step = 0;
        if (v.flags & kSndFadeEndStopVoices) {
            snd_voice_stop(i);
        } else if (v.flags & kSndFadeEndNone) {
            v.flags &= ~kSndFadeEndNone;
        }
    }
}

// The action bits are tested in a fixed order and the first one set wins. With none set the fade
// just stops at its target.
void run_group_fade_end(int32_t group, SndFade& fade) {
    const uint32_t action = fade.flags & 0xF000;
    // snd_fade_step leaves the step standing when a fade ends. Without this line the fade would
    // count as running on the next tick and end again.
    fade.step = 0;
    if (action & kSndFadeEndNone) {
        fade.flags &= ~kSndFadeEndNone;
    } else if (action & kSndFadeEndStop) {
        // Unloading also resets all the fades of this group to full level, including the one
        // passed in.
        snd_group_unload(group);
    } else if (action & kSndFadeEndPause) {
        snd_group_pause(1 << group);
    } else if (action & kSndFadeEndStopVoices) {
        snd_group_stop_voices(group);
    }
}

void step_group_fades(bool moved[kSndGroupSlots]) {
    SndDriverState& s = g_snd.state;
    for (int32_t g = 0; g < kSndGroupSlots; ++g) {
        SndGroup& group = s.groups[g];
        // The fades of a frozen group stand still and go on from the same point later.
        if (group.state & kSndStreamFrozen) continue;
        for (SndFade& fade : group.fades) {
            bool ended = false;
            if (snd_fade_step(fade, &ended)) moved[g] = true;
            if (ended) run_group_fade_end(g, fade);
        }
    }
}

// Walks a random set's entries from `entries`, starting the sounds the dice allow.
void walk_random_entries(const uint16_t* entries, uint32_t set_id, uint16_t sound_id) {
    SndDriverState& s = g_snd.state;
    for (const uint16_t* e = entries; e[0] != 0xFFFF; e += 6) {
        // snd_rand gives 0 to 32767, so a chance of 0x4000 starts the sound half the time, and
        // 0x8000 or more (short of the end mark) starts it every time.
        if (snd_rand() >= e[0]) continue;
        const uint16_t sid = e[1];
        // An id outside the 0x9 range ends the whole walk, not just this entry. A start that is
        // refused below does the same.
        if ((sid >> 12) != 0x9) return;
        const int32_t group = (sid >> 8) & 0xF;
        const SndGroup& g = s.groups[group];
        // The same value as group_start_volume gives for the effects volume, with the factors in
        // another order.
        const int32_t volume =
            snd_volume_curve(g.fades[1].cur) * (s.volume_a * snd_volume_curve(g.fades[0].cur) * 129 / 1024) / 1024;
        if (!snd_group_play_sound(group, sid & 0xFF, 0x10220000, set_id, sound_id, volume,
                                  snd_rand_range(e[2], e[3]), snd_rand_range(e[4], e[5])))
            return;
    }
}

uint32_t play_random_set(uint16_t id) {
    SndDriverState& s = g_snd.state;
    if (id != kRandomSetId) return 0;
    const RandomStartSet& set = kRandomStartSets[id & 0xFFF];
    int32_t slot = -1;
    // A slot is free when both of its ids are 0. It is looked for before an older run of the same
    // set is dropped, so a full table refuses a restart too.
    for (int32_t i = 0; i < kSndRandomSlots && slot < 0; ++i)
        if (s.random_slots[i].set_id == 0 && s.random_slots[i].sound_id == 0) slot = i;
    if (slot < 0) return 0;
    // A set id of 0 names no set to replace, so what is already running stays. Otherwise the older
    // slots are cleared and their voices faded out before the new run takes its slot.
    if (set.set_id != 0) {
        bool freed = false;
        for (SndRandomSlot& r : s.random_slots)
            if (r.set_id == set.set_id) {
                r = SndRandomSlot{};
                freed = true;
            }
        if (freed)
            for (int32_t i = 0; i < kSndVoiceEntries; ++i)
                if (entry_in_use(s.voices[i]) && s.voices[i].set_id == static_cast<int32_t>(set.set_id))
                    voice_fade(i, set.fade_out_ms, 0, kSndFadeEndStopVoices);
    }
    s.random_slots[slot] = {id, set.set_id};
    walk_random_entries(set.entries, set.set_id, id);
    return 1;
}

void run_random_repeats() {
    SndDriverState& s = g_snd.state;
    for (const SndRandomSlot& r : s.random_slots) {
        if (r.sound_id != kRandomSetId) continue;
        walk_random_entries(kRandomRepeatSets[r.sound_id & 0xFFF], r.set_id, r.sound_id);
    }
}

// Begins at most one piece of waiting work per tick. A stream event is picked up while ev_stream
// is -1, meaning that none is in progress. A group request is looked at on ticks that begin no
// event, so a group load can run beside a stream load that is already under way.
void schedule_loaders() {
    SndDriverState& s = g_snd.state;
    if (s.ev_read != s.ev_write && s.ev_stream == -1) {
        const SndLoadEvent& e = s.events[s.ev_read];
        s.ev_stream = e.stream;
        if (e.stream >= 0 && e.stream < kSndStreamSlots) s.streams[e.stream].load_step = e.step;
    } else if (s.greq_read != s.greq_write && s.group_step == 0) {
        s.group_step = 1;
    }
}

int32_t set_class_volume(int32_t* field, uint32_t class_bit, int32_t level) {
    // A level outside 0 to kSndLevelMax is refused, not clamped, and the old volume stays.
    if (level > kSndLevelMax || level < 0) return 0;
    SndCritical section;
    *field = level;
    SndDriverState& s = g_snd.state;
    for (int32_t i = 0; i < kSndVoiceEntries; ++i) {
        const SndVoiceEntry& v = s.voices[i];
        // The new level is stored before this loop because the volume sent is computed from it.
        // Releasing voices are left out, since a plain volume write sets the change per step to 0
        // and would end their fade-out.
        if (entry_in_use(v) && (v.flags & class_bit) && !(v.state & kSndStateReleasing)) snd_voice_send_volume(i);
    }
    return 1;
}

// Group slots of a mask; -1 means every slot with a loaded bank.
bool group_in_mask(int32_t mask, int32_t g) {
    if (mask == -1) return g_snd.state.banks[g].count != 0;
    // Bit n stands for group n: mask 5 picks groups 0 and 2.
    return (mask >> g) & 1;
}

// Sets (hold) or clears (release) a state bit in the masked groups and their
// voices, stopping or restarting those AX voices in place.
int32_t set_group_hold(int32_t mask, uint32_t bit, bool hold) {
    SndCritical section;
    SndDriverState& s = g_snd.state;
    for (int32_t g = 0; g < kSndGroupSlots; ++g) {
        if (!group_in_mask(mask, g)) continue;
        s.groups[g].state = hold ? s.groups[g].state | bit : s.groups[g].state & ~bit;
        for (SndVoiceEntry& v : s.voices) {
            if (!entry_in_use(v) || !(v.flags & kSndVoiceGroup) || v.owner != g) continue;
            v.state = hold ? v.state | bit : v.state & ~bit;
            // The AX voice is stopped but not given up, so it keeps its handle and its place in
            // the sound and can go on from there.
            if (AxVoice* ax = snd_ax_voice(v.vpb)) snd_ax_run(ax, !hold);
        }
    }
    return 1;
}

// Waiting loads and stream requests of the class are cancelled before the voices are stopped, so
// nothing already queued starts a new sound afterwards. Cancelled events stay in the ring with an
// idle step, and its indexes are not touched.
void stop_class(uint32_t class_bits) {
    SndCritical section;
    SndDriverState& s = g_snd.state;
    for (uint32_t i = s.ev_read; i != s.ev_write; i = (i + 1) % kSndLoadEvents)
        if (s.events[i].flags & class_bits) s.events[i].step = kSndLoadStepIdle;
    for (SndStreamRequest& r : s.requests)
        if (r.flags & class_bits) r.kind = 0;
    for (int32_t i = 0; i < kSndVoiceEntries; ++i)
        if (entry_in_use(s.voices[i]) && (s.voices[i].flags & class_bits)) snd_voice_stop(i);
    // Random sets start effects voices. If their slots were kept, the repeats would go on trying
    // to start sounds after the class was stopped.
    if (class_bits & kSndVoiceEffects)
        for (SndRandomSlot& r : s.random_slots) r = SndRandomSlot{};
}

// Runs AX frames while entries are releasing, during the wrapped shutdown.
void snd_quit_wait() {
    // Acts just during the wrapped shutdown. The second test stops the function from entering
    // itself if the work runs again from inside its own ai_tick calls.
    if (!g_snd.quit_wrap || g_snd.quit_waiting) return;
    g_snd.quit_waiting = true;
    ++g_snd.quit_section;
    uint32_t frames = 0;
    auto releasing = [] {
        for (const SndVoiceEntry& v : g_snd.state.voices)
            if (entry_in_use(v) && (v.state & kSndStateReleasing)) return true;
        return false;
    };
    // The AX frames drive snd_driver_tick, which releases a voice once its fade-out is low enough.
    // Ends when no entry is releasing or when the frame limit is reached.
    while (releasing() && frames < kQuitFramesPerSection) {
        ai_tick();
        ++frames;
    }
    if (snd_trace_level() >= 1)
        std::printf("[snd] shutdown: %u AX frames run while the driver waited (group %d of 3)\n", frames,
                    g_snd.quit_section);
    g_snd.quit_waiting = false;
}

}  // namespace

// A pan above 128 gives the left side a negative weight, which becomes silence. Large products
// stop at 0xFFFF: 128 * 128 * 4 = 65536 would otherwise wrap to 0.
uint16_t snd_mix_level(int32_t pan_weight, int32_t volume) {
    // A pack's pan and volume are any 16-bit values: their product needs 64 bits.
    return static_cast<uint16_t>(std::clamp<int64_t>(int64_t{pan_weight} * volume * 4, 0, 0xFFFF));
}

// ---- shared helpers ------------------------------------------------------------------

SndDriverState& snd_state() { return g_snd.state; }
uint8_t* snd_scratch() { return g_snd.scratch; }
bool snd_is_on() { return g_snd.on; }
bool snd_driver_started() { return g_snd.on; }
const SndDriverState& snd_driver_state() { return g_snd.state; }
int snd_trace_level() { return trace_level(kTraceSnd); }

// Saves the interrupt state and puts that same state back at the end of the scope. Sections can
// therefore nest, as when set_class_volume or a group fade's end runs inside another one.
SndCritical::SndCritical() : previous(os_disable_interrupts()) {}
SndCritical::~SndCritical() { os_restore_interrupts(previous); }

// A handle is the AX voice index plus 1, so 0 can mean no voice. Anything outside 1 to
// kAxVoiceCount gives null.
AxVoice* snd_ax_voice(uint32_t handle) {
    if (handle < 1 || handle > kAxVoiceCount) return nullptr;
    return ax_voice(handle - 1);
}

// For reading alone: an entry without a voice yields a constant blank voice, so callers can test
// state, volume or address without a null check. Writers go through snd_ax_voice.
const AxVoice& snd_ax_voice_or_standby(uint32_t handle) {
    const AxVoice* voice = snd_ax_voice(handle);
    return voice != nullptr ? *voice : kStandbyVoice;
}

int32_t snd_volume_curve(int32_t level) { return kCurve.table[std::clamp(level, 0, kSndLevelMax)]; }

// The class bits are tested in this order and the first match wins. Flags with no class bit give
// 0, which makes the voice silent.
int32_t snd_class_volume(uint32_t flags) {
    const SndDriverState& s = g_snd.state;
    if (flags & kSndVoiceMusic) return s.volume_b;
    if (flags & kSndVoiceEffects) return s.volume_a;
    if (flags & kSndVoiceThird) return s.volume_c;
    return 0;
}

// Combines three levels into one, with 127 as full: 127, 127, 127 stays 127, and 64, 64, 127 gives
// 32. The divisions round down at each step.
int32_t snd_fade_product(const SndFade fades[3]) { return fades[1].cur * fades[0].cur / 127 * fades[2].cur / 127; }

// Multiplies the class volume, the owner's three fades and the voice's own level, up to 16383 when
// all are 127. A voice with no valid group or stream owner keeps a fade of 0 and comes out silent.
int32_t snd_voice_volume(const SndVoiceEntry& v) {
    const SndDriverState& s = g_snd.state;
    int32_t fade = 0;
    if ((v.flags & kSndVoiceGroup) && v.owner >= 0 && v.owner < kSndGroupSlots) {
        fade = snd_fade_product(s.groups[v.owner].fades);
    } else if ((v.flags & kSndVoiceStream) && v.owner >= 0 && v.owner < kSndStreamSlots) {
        fade = snd_fade_product(s.streams[v.owner].fades);
    }
    return snd_class_volume(v.flags) * snd_volume_curve(fade) * 129 / 1024 * snd_volume_curve(v.vol) / 1024;
}

void snd_voice_send_volume(int32_t entry) {
    const SndVoiceEntry& v = g_snd.state.voices[entry];
    AxVoice* ax = snd_ax_voice(v.vpb);
    if (ax == nullptr) return;
    // The change per step is 0, so the volume jumps to the new value and any ramp on the voice
    // ends.
    const AxPbVe ve{clamp_u16(snd_voice_volume(v)), 0};
    AXSetVoiceVe(ax, &ve);
}

void snd_voice_send_mix(int32_t entry) {
    const SndVoiceEntry& v = g_snd.state.voices[entry];
    if (AxVoice* ax = snd_ax_voice(v.vpb)) set_voice_mix(ax, v.pan, v.volume, v.surround);
}

// Builds the resampling step in 16.16 fixed point against the 32000 Hz output: 48000 gives 0x18000
// (1.5) and 22050 gives 0xB066. The product is made in 64 bits because 32 would overflow from a
// rate of 65536 upward.
uint32_t snd_rate_ratio(uint32_t rate) {
    const uint32_t whole = rate / 32000;
    const uint32_t fraction = static_cast<uint32_t>((uint64_t{rate} * 65536 / 32000) & 0xFFFF);
    return (whole << 16) | fraction;
}

void snd_ax_set_ratio(AxVoice* voice, uint32_t ratio) {
    voice->pb.src.ratio_hi = static_cast<uint16_t>(ratio >> 16);
    voice->pb.src.ratio_lo = static_cast<uint16_t>(ratio);
    voice->sync |= kAxSyncRatio;
}

void snd_ax_run(AxVoice* voice, bool running) { AXSetVoiceState(voice, running ? 1 : 0); }

// Takes an AX voice and ties it to a free entry, returning the entry's index or -1. The caller has
// to set the entry's flags before anything else allocates, or the same entry could be handed out
// again.
int32_t snd_voice_alloc(uint32_t priority) {
    SndDriverState& s = g_snd.state;
    AxVoice* ax = AXAcquireVoice(priority, nullptr, 0);
    if (ax == nullptr) return -1;
    const uint32_t handle = ax->index + 1;
    // AX may hand over a voice that a sound of lower priority was using. The entry that still
    // names it is cleared, or two entries would drive one voice.
    for (SndVoiceEntry& v : s.voices)
        if (entry_in_use(v) && v.vpb == handle) {
            v.vpb = 0;
            v.flags = 0;
            v.state = 0;
        }
    for (int32_t i = 0; i < kSndVoiceEntries; ++i) {
        SndVoiceEntry& v = s.voices[i];
        if (v.flags != 0) continue;
        v.vpb = handle;
        v.flags = 0;
        v.state = 0;
        return i;
    }
    // No entry for the voice the allocator handed out: give it back.
    AXSetVoicePriority(ax, 1);
    AXFreeVoice(ax);
    return -1;
}

// Ends a voice at once, without a fade-out. The AX voice is stopped and dropped to priority 1 but
// not freed, so a later acquire can take it over. The entry's level goes back to full for its next
// user.
void snd_voice_release(int32_t entry) {
    SndVoiceEntry& v = g_snd.state.voices[entry];
    if (AxVoice* ax = snd_ax_voice(v.vpb)) {
        AXSetVoiceState(ax, 0);
        AXSetVoicePriority(ax, 1);
    }
    v.vpb = 0;
    v.flags = 0;
    v.state = 0;
    v.vol = kSndLevelMax;
    v.fade_step = 0;
    v.sound_id = 0;
    v.set_id = 0;
}

// Stops a voice gracefully where that works: a running, audible voice gets a falling volume and
// stays in use until the tick finds it quiet, and any other is released at once. Callers must
// therefore not take the entry to be free on return.
int32_t snd_voice_stop(int32_t entry) {
    SndDriverState& s = g_snd.state;
    SndVoiceEntry& v = s.voices[entry];
    if (v.flags & kSndVoiceStream) {
        // A stream is stopped through its first channel, which takes the second one with it.
        // Asking for the second channel alone returns 0 and changes nothing.
        if (v.slot != 0) return 0;
        const int32_t slot = v.owner;
        if (slot >= 0 && slot < kSndStreamSlots) {
            const int32_t second = s.streams[slot].voices[1];
            if (second >= 0 && second < kSndVoiceEntries && second != entry && entry_in_use(s.voices[second])) {
                SndVoiceEntry& w = s.voices[second];
                const AxVoice& ax = snd_ax_voice_or_standby(w.vpb);
                if (ax.pb.state == 1 && ax.pb.ve.volume >= kSndReleaseVolume && !(w.state & kSndStateHeld)) {
                    w.state |= kSndStateReleasing;
                    AXSetVoiceVeDelta(snd_ax_voice(w.vpb), kSndReleaseDelta);
                } else {
                    snd_voice_release(second);
                }
            }
            // Comes after the second voice has been looked up through the stream's slot and dealt
            // with.
            snd_stream_reset(slot);
        }
    }
    const AxVoice& ax = snd_ax_voice_or_standby(v.vpb);
    // A held voice is not running, so a ramp on it would never come to an end; it is released
    // directly, as is one that is already quiet.
    if (ax.pb.state == 1 && ax.pb.ve.volume >= kSndReleaseVolume && !(v.state & kSndStateHeld)) {
        v.state |= kSndStateReleasing;
        AXSetVoiceVeDelta(snd_ax_voice(v.vpb), kSndReleaseDelta);
    } else {
        snd_voice_release(entry);
    }
    return 1;
}

// Frees one group voice for a new sound: the lowest priority goes first and, among equals, the
// oldest. A mask of 0 considers every group voice. The victim is cut off without a fade-out
// because its entry is needed now. Returns false when no voice qualifies.
bool snd_release_victim(uint32_t class_mask) {
    SndDriverState& s = g_snd.state;
    int32_t victim = -1;
    uint32_t victim_priority = 0;
    uint32_t victim_age = 0;
    for (int32_t i = 0; i < kSndVoiceEntries; ++i) {
        const SndVoiceEntry& v = s.voices[i];
        if (!entry_in_use(v) || !(v.flags & kSndVoiceGroup)) continue;
        if (class_mask != 0 && !((v.flags & kSndVoiceGroupBit) && (v.flags & class_mask))) continue;
        const uint32_t priority = snd_ax_voice_or_standby(v.vpb).priority;
        // Priorities from kSndPriorityNeverStolen upward are passed over.
        if (priority > kSndPriorityNeverStolen - 1) continue;
        // As an unsigned number an age of -1, where the tick stops counting, is the largest and
        // ranks as the oldest.
        const uint32_t age = static_cast<uint32_t>(v.age);
        const bool better = victim < 0 || priority < victim_priority ||
                            (priority == victim_priority && age >= victim_age);
        if (better) {
            victim = i;
            victim_priority = priority;
            victim_age = age;
        }
    }
    if (victim < 0) return false;
    snd_voice_release(victim);
    return true;
}

void snd_fade_reset(SndFade& fade, int32_t level) {
    fade = SndFade{};
    fade.cur = level;
}

// Moves one fade by a tick and returns whether it was running, so the caller knows that volumes
// need sending. `ended` is set on the tick that reaches the end.
bool snd_fade_step(SndFade& fade, bool* ended) {
    *ended = false;
    // A fade is idle when both step and count are 0. A count without a step still runs, which in
    // mode 2 makes a plain delay.
    if (fade.step == 0 && fade.count == 0) return false;
    fade.acc = std::clamp(fade.acc + fade.step, 0, 0x7F0000);
    fade.cur = fade.acc >> 16;
    bool done = false;
    // Mode 2 ends after a number of ticks; the other modes end when the level reaches or passes
    // the target in the direction of the step.
    if (fade.mode == 2) {
        if (fade.count > 0) --fade.count;
        done = fade.count == 0;
    } else {
        done = fade.step > 0 ? fade.cur >= fade.target : fade.cur <= fade.target;
    }
    if (done) {
        // Lands exactly on the target, making up for rounding in the step. The step itself is left
        // for the caller to clear, as run_group_fade_end does.
        fade.cur = fade.target;
        fade.count = 0;
        *ended = true;
    }
    return true;
}

// ---- the game's calls ----------------------------------------------------------------

int32_t snd_rand() {
    // A linear congruential generator that returns 15 bits, 0 to 32767, and stores its new seed in
    // the shared state. From a seed of 0 the first result is 38.
    SndDriverState& s = g_snd.state;
    s.seed = s.seed * 214013u + 2531011u;
    return static_cast<int32_t>((s.seed >> 16) & 0x7FFF);
}

// Both ends are included: for 10 to 13 and a random 38, the remainder of 38 by 4 is 2 and the
// result is 12. When hi is lo - 1 the divisor would be 0, so the raw random value is added to lo
// instead.
int32_t snd_rand_range(int32_t lo, int32_t hi) {
    const int32_t n = hi - lo;
    const int32_t r = snd_rand();
    if (n == -1) return lo + r;
    return lo + r - (r / (n + 1)) * (n + 1);
}

int32_t snd_group_play_sound(int32_t group, int32_t index, uint32_t flags, uint32_t set_id, uint16_t sound_id,
                             int32_t volume, int32_t volume_override, int32_t pan_override) {
    if (!g_snd.on) return 0;
    const SndSoundEntry* e = group_sound(group, index);
    if (e == nullptr) return 0;
    // ADPCM is the one format that starts. The two PCM formats return 0, while an unknown format
    // returns 1 with nothing started, so a result of 1 does not prove that there is a new voice.
    if (e->format == kAxFormatPcm16 || e->format == kAxFormatPcm8) return 0;
    if (e->format != kAxFormatAdpcm) return 1;
    SndCritical section;
    return group_start_voice(group, index, flags, set_id, sound_id, volume, volume_override, pan_override);
}

namespace {

int32_t play_group_id(int32_t group, uint16_t id, uint32_t flags, int32_t class_volume) {
    // Checked here as well as in snd_group_play_sound because the group's fades are read before
    // that call.
    if (group < 0 || group >= kSndGroupSlots) return 0;
    const int32_t volume = group_start_volume(class_volume, g_snd.state.groups[group]);
    // The low byte of the id picks the sound, 0 means that it belongs to no random set, and both
    // 0xFFFF values leave volume and pan to the sound itself.
    return snd_group_play_sound(group, id & 0xFF, flags, 0, id, volume, 0xFFFF, 0xFFFF);
}

}  // namespace

int32_t snd_driver_play_music_sound(int32_t group, uint16_t id) {
    return play_group_id(group, id, 0x10210000, g_snd.state.volume_b);
}

int32_t snd_driver_play_se(int32_t group, uint16_t id) {
    return play_group_id(group, id, 0x10220000, g_snd.state.volume_a);
}

// The top four bits of the id choose the kind of sound. For example 0x9312 plays effect 0x12 of
// group 3, and 0x8312 plays the same entry as music. Returns 0 for an unknown kind or while the
// driver is off.
uint32_t snd_driver_play(uint16_t id) {
    if (!g_snd.on || id < 0x1000) return 0;
    switch (id >> 12) {
    case 0x1:
    case 0x2: {
        const uint32_t program = id & 0xFFF;
        if (program >= static_cast<uint32_t>(kSndPrograms)) return 0;
        // Id 0x1005 becomes 0x90005 and id 0x2005 becomes 0xA0005: the kind turns into class bits
        // above the program number.
        const uint32_t with_class = ((id >> 12) == 0x1 ? 0x90000u : 0xA0000u) + program;
        return snd_stream_run_program(id, with_class) ? 1 : 0;
    }
    case 0x8: return static_cast<uint32_t>(snd_driver_play_music_sound((id >> 8) & 0xF, id));
    case 0x9: return static_cast<uint32_t>(snd_driver_play_se((id >> 8) & 0xF, id));
    case 0xF: {
        SndCritical section;
        return play_random_set(id);
    }
    default: return 0;
    }
}

// Finds voices by group and sound index, so ids 0x8312 and 0x9312 reach the same ones. Returns 1
// even when nothing matches, and 0 if a matching voice refuses the end action.
int32_t snd_driver_fade_sound(uint16_t id, int32_t time_ms, int32_t target, uint32_t end_action) {
    if (!g_snd.on || !(id & 0x8000)) return 0;
    SndCritical section;
    SndDriverState& s = g_snd.state;
    const int32_t group = (id >> 8) & 0xF;
    const int32_t index = id & 0xFF;
    int32_t result = 1;
    for (int32_t i = 0; i < kSndVoiceEntries; ++i) {
        const SndVoiceEntry& v = s.voices[i];
        if (!entry_in_use(v) || !(v.flags & kSndVoiceGroup) || v.owner != group || v.slot != index) continue;
        if (v.state & kSndStateReleasing) continue;
        if (!voice_fade(i, time_ms, target, end_action)) result = 0;
    }
    return result;
}

// Voices that are still audible fade out, so entries of the group can remain in use after the
// call.
void snd_group_stop_voices(int32_t group) {
    SndCritical section;
    SndDriverState& s = g_snd.state;
    for (int32_t i = 0; i < kSndVoiceEntries; ++i) {
        const SndVoiceEntry& v = s.voices[i];
        if (entry_in_use(v) && (v.flags & kSndVoiceGroup) && v.owner == group) snd_voice_stop(i);
    }
}

int32_t snd_group_pause(int32_t mask) { return set_group_hold(mask, kSndStatePaused, true); }
int32_t snd_group_suspend(int32_t mask) { return set_group_hold(mask, kSndStateSuspended, true); }

int32_t snd_group_resume(int32_t mask) { return set_group_hold(mask, kSndStateSuspended, false); }

// Stops the group's voices and empties the slot but leaves its sound memory area assigned, so the
// slot can take another bank. The count of 0 is what makes later lookups in the bank fail.
bool snd_group_unload(int32_t group) {
    if (group < 0 || group >= kSndGroupSlots) return false;
    SndCritical section;
    SndDriverState& s = g_snd.state;
    for (int32_t i = 0; i < kSndVoiceEntries; ++i) {
        const SndVoiceEntry& v = s.voices[i];
        if (entry_in_use(v) && (v.flags & kSndVoiceGroup) && v.owner == group) snd_voice_stop(i);
    }
    s.banks[group].count = 0;
    SndGroup& g = s.groups[group];
    g.state = 0;
    g.bank_id = -1;
    g.file = -1;
    for (SndFade& fade : g.fades) snd_fade_reset(fade, kSndLevelMax);
    return true;
}

int32_t snd_driver_set_music_volume(int32_t level) {
    return set_class_volume(&g_snd.state.volume_b, kSndVoiceMusic, level);
}
int32_t snd_driver_set_se_volume(int32_t level) { return set_class_volume(&g_snd.state.volume_a, kSndVoiceEffects, level); }
int32_t snd_driver_set_volume_c(int32_t level) { return set_class_volume(&g_snd.state.volume_c, kSndVoiceThird, level); }
int32_t snd_driver_get_music_volume() { return g_snd.state.volume_b; }
int32_t snd_driver_get_se_volume() { return g_snd.state.volume_a; }

// Applies the mode to sounds already playing. Pan and surround are taken again from each sound's
// own entry, so a pan override given at the start does not outlast a change; mono uses the centre
// and a surround of 127.
int32_t snd_driver_set_stereo(int32_t stereo) {
    if (stereo < 0 || stereo > 1) return 0;
    SndCritical section;
    SndDriverState& s = g_snd.state;
    AXSetMode(static_cast<uint32_t>(stereo));
    os_set_sound_mode(stereo);
    s.stereo = stereo;
    for (int32_t i = 0; i < kSndVoiceEntries; ++i) {
        SndVoiceEntry& v = s.voices[i];
        if (!entry_in_use(v)) continue;
        const SndSoundEntry* e = voice_sound(v);
        // The bank may have been unloaded while this voice is still fading out. With no entry to
        // read from, it keeps its present mix.
        if (e == nullptr) continue;
        v.pan = stereo != 0 ? e->pan : 64;
        v.surround = stereo != 0 ? e->surround : 127;
        snd_voice_send_mix(i);
    }
    return 1;
}

int32_t snd_driver_is_stereo() { return g_snd.state.stereo; }

// Holds all streams and groups and then takes the tick off the AX callback, so ages, timers, fades
// and loaders stand still until snd_driver_resume registers it again.
bool snd_driver_suspend() {
    const bool streams = snd_stream_suspend(-1);
    const bool groups = snd_group_suspend(-1) != 0;
    AXRegisterCallback(nullptr);
    return streams && groups;
}

bool snd_driver_resume() {
    AXRegisterCallback(snd_driver_tick);
    SndCritical section;
    const bool streams = snd_stream_resume(-1);
    const bool groups = snd_group_resume(-1) != 0;
    return streams && groups;
}

// Runs as the AX frame callback, every 5 ms, which is the unit voice_fade counts in. The order
// matters: finished voices are removed before the fades, and all fades move before volumes are
// sent, so a voice gets one update that includes its owner's fade and its own.
void snd_driver_tick() {
    if (!g_snd.on) return;
    SndDriverState& s = g_snd.state;
    // 1. Ages.
    for (SndVoiceEntry& v : s.voices)
        if (entry_in_use(v) && !(v.state & kSndStatePaused) && v.age != -1) ++v.age;
    // 2. Stream timers.
    snd_stream_timers();
    // 3. Voice sweep: finished one-shots park on the silent block; quiet releases end.
    const uint32_t silent = 2 * s.silent_base + 2;
    for (int32_t i = 0; i < kSndVoiceEntries; ++i) {
        SndVoiceEntry& v = s.voices[i];
        if (!entry_in_use(v)) continue;
        const AxVoice& ax = snd_ax_voice_or_standby(v.vpb);
        // The play address is kept as two 16-bit halves. When it equals the spot in the silent
        // block, a one-shot has passed its end.
        const uint32_t cur = (uint32_t{ax.pb.addr.cur_hi} << 16) | ax.pb.addr.cur_lo;
        if (cur == silent) snd_voice_stop(i);
        // The entry is tested again because the stop above may already have released it. A voice
        // below the release volume has finished its fade-out and frees its entry here.
        if (entry_in_use(v) && (v.state & kSndStateReleasing) &&
            snd_ax_voice_or_standby(v.vpb).pb.ve.volume < kSndReleaseVolume)
            snd_voice_release(i);
    }
    // 4. Stream rings. 5. Pitch glides.
    snd_stream_positions();
    snd_stream_pitch_tick();
    // 6. Fades.
    bool group_moved[kSndGroupSlots] = {};
    bool stream_moved[kSndStreamSlots] = {};
    bool voice_moved[kSndVoiceEntries] = {};
    step_group_fades(group_moved);
    snd_stream_fades_tick(stream_moved);
    step_voice_fades(voice_moved);
    for (int32_t i = 0; i < kSndVoiceEntries; ++i) {
        SndVoiceEntry& v = s.voices[i];
        if (!entry_in_use(v)) continue;
        // An entry whose handle names no AX voice cannot play, so it is given back.
        if (snd_ax_voice(v.vpb) == nullptr) {
            v.flags = 0;
            continue;
        }
        const bool group_voice = (v.flags & kSndVoiceGroup) && v.owner >= 0 && v.owner < kSndGroupSlots;
        const bool stream_voice = (v.flags & kSndVoiceStream) && v.owner >= 0 && v.owner < kSndStreamSlots;
        if ((group_voice && (voice_moved[i] || group_moved[v.owner])) || (stream_voice && stream_moved[v.owner]))
            snd_voice_send_volume(i);
    }
    // 7. Random sets.
    ++s.ticks;
    // Repeating sets are walked every 16 ticks, about every 80 ms.
    if (s.ticks % kRandomRepeatTicks == 0) run_random_repeats();
    // 8. Pending stream starts. 9. Loader scheduling. 10. The loaders.
    snd_stream_pending_starts();
    // Scheduling comes before the loaders so that work picked up in this tick gets its first step
    // right away.
    schedule_loaders();
    snd_stream_loader_step();
    snd_group_loader_step();
}

// Clears and rebuilds the whole driver state. The random seed, the tick count and the random slots
// are carried across the clear; everything else starts at 0, and the fields where 0 would be a
// valid index are set to -1 below.
int32_t snd_driver_init() {
    SndDriverState& s = g_snd.state;
    const uint32_t seed = s.seed;
    const uint32_t ticks = s.ticks;
    SndRandomSlot random_slots[kSndRandomSlots];
    std::memcpy(random_slots, s.random_slots, sizeof random_slots);
    std::memset(g_snd.scratch, 0, sizeof g_snd.scratch);
    std::memset(&s, 0, sizeof s);
    s.seed = seed;
    s.ticks = ticks;
    std::memcpy(s.random_slots, random_slots, sizeof random_slots);
    g_snd.on = true;

    ARInit(nullptr, 0);
    AIInit(nullptr);
    ARQInit();
    AXInit();
    snd_stream_init_slots();
    s.ev_stream = -1;
    for (int32_t g = 0; g < kSndGroupSlots; ++g) {
        SndGroup& group = s.groups[g];
        if (g == 0) {
            group.aram_base = kGroupAramBase0;
            group.aram_size = kGroupAramSize0;
        } else if (g == 7) {
            group.aram_base = kGroupAramBase7;
            group.aram_size = kGroupAramSize7;
        } else {
            group.aram_base = kGroupAramBase1 + static_cast<uint32_t>(g - 1) * kGroupAramSize;
            group.aram_size = kGroupAramSize;
        }
        group.file = -1;
        group.bank_id = -1;
        for (SndFade& fade : group.fades) snd_fade_reset(fade, kSndLevelMax);
    }
    for (SndVoiceEntry& v : s.voices) v.vol = kSndLevelMax;
    for (SndStreamRequest& r : s.requests) {
        r.file = -1;
        r.key = -1;
    }
    s.silent_base = kSndSilentBase;
    // Copies zeros from the scratch area cleared above into sound memory. One-shots run into this
    // block after their end, so it has to be there before the first sound starts.
    ARStartDMA(0, reinterpret_cast<uintptr_t>(g_snd.scratch + kSndScratchBankArea), kSndSilentBase, kSndSilentBytes);
    s.stereo = os_get_sound_mode() == 1 ? 1 : 0;
    AXSetMode(static_cast<uint32_t>(s.stereo));
    s.unused_limit = 0;
    s.group_voice_limit = kGroupVoiceLimit;
    s.volume_a = s.volume_b = s.volume_c = kSndLevelMax;
    // The aux effect (reverb) preset 0 is selected; aux buses are not mixed.
    s.aux_type = 0;
    for (float& p : s.aux_params) p = 0.1f;
    AXRegisterAuxACallback([](void*, void*) {}, nullptr);
    snd_open_packs();
    // The clock replaces the seed carried across the clear, so random choices differ from run to
    // run.
    s.seed = static_cast<uint32_t>(OSTimeNow());
    // Registered last, so that the first tick finds the state complete.
    AXRegisterCallback(snd_driver_tick);
    return 1;
}

void snd_driver_quit() {
    stop_class(kSndVoiceMusic);
    stop_class(kSndVoiceEffects);
    stop_class(kSndVoiceThird);
    // Whatever outlasted the frame limit is reported and released by force, so that no entry still
    // holds a voice when AX is shut down.
    if (g_snd.quit_wrap) {
        SndDriverState& s = g_snd.state;
        for (int32_t i = 0; i < kSndVoiceEntries; ++i) {
            const SndVoiceEntry& v = s.voices[i];
            if (!entry_in_use(v)) continue;
            std::fprintf(stderr, "[audio] driver shutdown: voice %d (flags %08X state %08X) did not end, released\n",
                         i, v.flags, v.state);
            snd_voice_release(i);
        }
    }
    snd_close_packs();
    AXQuit();
    g_snd.on = false;
}

// Runs the shutdown with snd_quit_wait hooked in as interrupt work, so the fade-outs of each of
// the three classes get AX frames to finish in. Once quit_wrap is false again the hook returns at
// once.
void snd_driver_quit_wrap() {
    os_add_interrupt_work(snd_quit_wait);
    g_snd.quit_wrap = true;
    g_snd.quit_section = 0;
    snd_driver_quit();
    g_snd.quit_wrap = false;
}

bool snd_driver_headers_read() {
    const SndDriverState& s = g_snd.state;
    return s.group_header_read != 0 && s.stream_header_read != 0;
}

// ---- queries -------------------------------------------------------------------------

uint32_t snd_driver_voice_entries() {
    if (!g_snd.on) return 0;
    uint32_t n = 0;
    for (const SndVoiceEntry& v : g_snd.state.voices) n += entry_in_use(v) ? 1 : 0;
    return n;
}

// Fills one byte for each AX voice, indexed by handle minus 1: 1 for a stream voice, 2 for a group
// voice, and 0 for none or while the driver is off.
void snd_voice_gain_classes(uint8_t classes[64]) {
    std::memset(classes, 0, 64);
    if (!g_snd.on) return;
    for (const SndVoiceEntry& v : g_snd.state.voices) {
        if (!entry_in_use(v) || v.vpb < 1 || v.vpb > 64) continue;
        classes[v.vpb - 1] = (v.flags & kSndVoiceStream) ? 1 : (v.flags & kSndVoiceGroup) ? 2 : 0;
    }
}

namespace {

// A null list holds nothing, whatever its count.
bool handle_listed(uint32_t handle, const uint32_t* handles, int32_t count) {
    for (int32_t i = 0; i < count && handles != nullptr; ++i)
        if (handles[i] == handle) return true;
    return false;
}

}  // namespace

// Foretells what starting a sound would do, without changing anything. 0: it starts without
// disturbing others; 1: the driver is off or there is no such sound; 2: it would stop a voice of
// the same class; 3: a limit is reached or AX has no voice; 4: it would take over another entry's
// voice. Handles in the list are voices the caller accepts losing, and they do not cause 2 or 4.
int32_t snd_check_start(int32_t group, int32_t index, const uint32_t* handles, int32_t count) {
    if (!g_snd.on) return 1;
    const SndSoundEntry* e = group_sound(group, index);
    if (e == nullptr) return 1;
    const SndDriverState& s = g_snd.state;
    if (e->class_id != 0)
        for (const SndVoiceEntry& v : s.voices)
            if (entry_in_use(v) && (v.flags & kSndVoiceGroupBit) && (v.flags & (kSndVoiceEffects | kSndVoiceThird)) &&
                v.owner == group && v.class_id == e->class_id && !handle_listed(v.vpb, handles, count))
                return 2;
    int32_t in_use = 0;
    int32_t group_voices = 0;
    count_entries(&in_use, &group_voices);
    const uint32_t next = ax_voice_would_acquire(e->priority);
    if (group_voices >= s.group_voice_limit || in_use >= kSndVoiceEntries || next == 0) return 3;
    for (const SndVoiceEntry& v : s.voices)
        if (entry_in_use(v) && v.vpb == next && !handle_listed(next, handles, count)) return 4;
    return 0;
}

// An age of 0 marks a voice started since the last tick, because the tick ages every entry that is
// not paused. Ask right after the start; one tick later the voice is no longer found.
uint32_t snd_find_new_voice(int32_t group, int32_t index) {
    for (const SndVoiceEntry& v : g_snd.state.voices)
        if (entry_in_use(v) && (v.flags & kSndVoiceGroupBit) && v.owner == group && v.slot == index && v.age == 0)
            return v.vpb;
    return 0;
}

int32_t snd_sound_info(int32_t group, int32_t index, int32_t* priority, int32_t* class_id) {
    const SndSoundEntry* e = group_sound(group, index);
    if (e == nullptr) return 0;
    if (priority != nullptr) *priority = e->priority;
    if (class_id != nullptr) *class_id = e->class_id;
    return 1;
}

// A handle names an AX voice, not a sound. After the voice has been reused, an old handle reports
// the new sound as active.
int32_t snd_handle_active(uint32_t handle) {
    if (handle == 0) return 0;
    for (const SndVoiceEntry& v : g_snd.state.voices)
        if (entry_in_use(v) && v.vpb == handle) return 1;
    return 0;
}

void snd_trace_state() {
    const SndDriverState& s = g_snd.state;
    std::printf("[snd] state: ev %u..%u ev_stream %d busy %u  greq %u..%u/%u  volumes a %d b %d c %d  group 0 fades "
                "%d %d %d\n",
                s.ev_read, s.ev_write, s.ev_stream, s.busy, s.greq_read, s.greq_write, s.group_step, s.volume_a,
                s.volume_b, s.volume_c, s.groups[0].fades[0].cur, s.groups[0].fades[1].cur, s.groups[0].fades[2].cur);
    for (int32_t i = 0; i < kSndStreamSlots; ++i) {
        const SndStream& st = s.streams[i];
        if (st.flags == 0 && st.load_step == 0 && st.state == 0) continue;
        std::printf("[snd]   stream %d: flags %08X state %08X load_step %d id %d key %d mask %02X timer %d voices "
                    "%d/%d read_offset %d end_addr %d mono %d pos %u\n",
                    i, st.flags, st.state, st.load_step, st.id, st.key, st.mask, st.timer, st.voices[0], st.voices[1],
                    st.read_offset, st.end_addr, st.ring, st.pos);
    }
    for (int32_t i = 0; i < kSndVoiceEntries; ++i) {
        const SndVoiceEntry& v = s.voices[i];
        // Entries with flags of 0 but a leftover state are still printed, since that mismatch is
        // worth seeing in a trace.
        if (v.flags == 0 && v.state == 0) continue;
        std::printf("[snd]   voice %d: flags %08X state %08X owner %d slot %d vol %d vpb %u\n", i, v.flags, v.state,
                    v.owner, v.slot, v.vol, v.vpb);
    }
}
