// Stream playback: music and jingles read from the stream pack through a ring in
// ARAM per stream slot, started, faded, paused and resumed by stream programs.
// Main thread only.
#include <algorithm>
#include <cstring>

#include "platform/audio/ax.h"
#include "port/core/src/sound/snd_driver.h"
#include "port/core/src/sound/snd_internal.h"

namespace {

constexpr uint32_t kStreamAramBase = 0x4000 + 1600;
// Each slot owns 524288 bytes, so slot 2 starts 0x100000 above the base and rings never overlap.
constexpr uint32_t kStreamAramSize = 0x80000;
constexpr uint32_t kStreamArqOwner = 0x3100002;
// The loader's steps. The completions move a stream out of the wait steps, and run_loader out of
// the others. snd_convert_read in snd_packs.cpp tests for the literal 10, so this value must not
// change alone.
constexpr int32_t kStepHeader = 10;
constexpr int32_t kStepHeaderWait = 20;
constexpr int32_t kStepHeaderDone = 30;
constexpr int32_t kStepRefill = 100;
constexpr int32_t kStepRead = 200;
constexpr int32_t kStepPartialWait = 210;
constexpr int32_t kStepPartialDone = 220;
constexpr int32_t kStepLoopWait = 230;
constexpr int32_t kStepFullWait = 260;
constexpr int32_t kStepCopy = 300;
constexpr int32_t kStepCopyWait = 310;
constexpr int32_t kStepCopied = 400;
// Bounds for pitch changes. Even the largest rate with its 8 fraction bits, 96000 * 256 =
// 24576000, fits well in 32 bits.
constexpr int32_t kMinRate = 512;
constexpr int64_t kStreamMaxNibbles = 0x40000000;
constexpr int32_t kMaxRate = 96000;
constexpr const char* kStreamPackDir = "/sd_strm/";
constexpr const char* kStreamPackName = "str.pac";

uint8_t* stream_area() { return snd_scratch() + kSndScratchStreamArea; }

// The flags alone decide whether a slot is in use; snd_stream_reset frees it by clearing them.
bool slot_active(const SndStream& st) { return st.flags != 0; }

// Bit i stands for slot i, and -1 for all slots. Mask 48 names slots 4 and 5.
bool slot_in_mask(int32_t mask, int32_t slot) { return mask == -1 || ((mask >> slot) & 1); }

// Null when no load event is being worked on, which the completions must expect, since a load can
// end before they arrive.
SndStream* loading_stream() {
    SndDriverState& s = snd_state();
    if (s.ev_stream < 0 || s.ev_stream >= kSndStreamSlots) return nullptr;
    return &s.streams[s.ev_stream];
}

// Bytes of ADPCM data up to the stream's end frame.
int32_t stream_total(const SndStream& st) { return ((st.end_addr + 63) >> 6) * 32; }

// Calls f with the voice table index of each channel that has a live voice. An index can outlast
// its voice, so the entry's flags are checked too.
template <typename F>
void for_each_voice(const SndStream& st, F&& f) {
    for (int32_t channel = 0; channel < 2; ++channel) {
        const int32_t entry = st.voices[channel];
        if (entry >= 0 && entry < kSndVoiceEntries && snd_state().voices[entry].flags != 0) f(entry);
    }
}

void set_voices_running(const SndStream& st) {
    for_each_voice(st, [](int32_t entry) {
        const SndVoiceEntry& v = snd_state().voices[entry];
        if (AxVoice* ax = snd_ax_voice(v.vpb)) snd_ax_run(ax, true);
    });
}

// A stream that has not been started yet has no voice to stop, so its slot is simply reset.
// Otherwise a live first voice is stopped through snd_voice_stop.
void stop_slot(int32_t slot) {
    SndStream& st = snd_state().streams[slot];
    if (st.state & (kSndStartWhenLoaded | kSndStartLater)) {
        snd_stream_reset(slot);
    } else if (st.voices[0] >= 0 && st.voices[0] < kSndVoiceEntries && snd_state().voices[st.voices[0]].flags != 0) {
        snd_voice_stop(st.voices[0]);
    } else {
        snd_stream_reset(slot);
    }
}

// Carries out the end action stored in the fade's flags. The flag and the step are cleared before
// the action, so it runs once and nothing is written to the fade after the slot has been reset.
void run_fade_end(int32_t slot, SndFade& fade) {
    const uint32_t action = fade.flags & 0xF000;
    if (action & kSndFadeEndNone) {
        fade.flags &= ~kSndFadeEndNone;
        fade.step = 0;
    } else if (action & (kSndFadeEndStop | kSndFadeEndStopVoices)) {
        fade.flags &= ~(kSndFadeEndStop | kSndFadeEndStopVoices);
        fade.step = 0;
        stop_slot(slot);
    } else if (action & kSndFadeEndPause) {
        fade.flags &= ~kSndFadeEndPause;
        fade.step = 0;
        snd_stream_pause(1 << slot);
    }
}

// The same scheme for a pitch change: 0x10000 ends it with no action, 0x20000 stops the stream and
// 0x40000 pauses it.
void run_pitch_end(int32_t slot) {
    SndStream& st = snd_state().streams[slot];
    const uint32_t action = st.pitch.flags & 0x70000;
    st.pitch.step = 0;
    st.pitch.spare = 0;
    if (action & 0x10000) {
        st.pitch.flags &= ~0x10000u;
    } else if (action & 0x20000) {
        st.pitch.flags &= ~0x20000u;
        stop_slot(slot);
    } else if (action & 0x40000) {
        st.pitch.flags &= ~0x40000u;
        snd_stream_pause(1 << slot);
    }
}

// Both channels get the same ratio, so they stay in step with each other.
void send_ratio(const SndStream& st) {
    const uint32_t ratio = snd_rate_ratio(static_cast<uint32_t>(st.pitch.rate));
    for_each_voice(st, [ratio](int32_t entry) {
        if (AxVoice* ax = snd_ax_voice(snd_state().voices[entry].vpb)) snd_ax_set_ratio(ax, ratio);
    });
}

// Translates the kind operand of a stream program. An unknown kind sets failed, which is never
// cleared here, so one bad command marks the whole program.
uint32_t fade_end_for_kind(int32_t kind, bool* failed) {
    switch (kind) {
    case 2:
    case 8: return kSndFadeEndNone;
    case 3: return kSndFadeEndStop;
    case 4: return kSndFadeEndPause;
    default: *failed = true; return 0;
    }
}

uint32_t pitch_end_for_kind(int32_t kind, bool* failed) {
    switch (kind) {
    case 2:
    case 8: return 0x10000;
    case 3: return 0x20000;
    case 4: return 0x40000;
    default: *failed = true; return 0;
    }
}

// Resumes the paused streams of a mask (-1: every active paused slot).
void resume_paused(int32_t mask) {
    SndDriverState& s = snd_state();
    for (int32_t i = 0; i < kSndStreamSlots; ++i) {
        SndStream& st = s.streams[i];
        if (!slot_active(st)) continue;
        // With -1 only slots that are paused are touched; an explicit mask takes every active slot
        // it names, paused or not.
        if (mask == -1 ? !(st.state & kSndStatePaused) : !slot_in_mask(mask, i)) continue;
        st.state &= ~kSndStatePaused;
        for_each_voice(st, [](int32_t entry) { snd_state().voices[entry].state &= ~kSndStatePaused; });
        // A frozen stream loses its pause mark but its voices stay stopped.
        if (!(st.state & kSndStreamFrozen)) set_voices_running(st);
    }
}

// ---- loader completions ---------------------------------------------------------------

void header_read_done(int32_t, DvdFileHandle*) {
    // The disc is released before the stream is looked at, so a stream reset in the meantime
    // cannot block later loads. Its step has then changed, and the test below leaves it alone.
    snd_state().busy &= ~kSndBusyStream;
    if (SndStream* st = loading_stream(); st != nullptr && st->load_step == kStepHeaderWait)
        st->load_step = kStepHeaderDone;
}

void chunk_read_done(int32_t, DvdFileHandle*) {
    snd_state().busy &= ~kSndBusyStream;
    SndStream* st = loading_stream();
    if (st == nullptr) return;
    // A full block, or one completed from the loop start, can be copied at once. A partial one
    // goes back to run_loader, which must fill the rest first.
    if (st->load_step == kStepPartialWait) st->load_step = kStepPartialDone;
    else if (st->load_step == kStepFullWait || st->load_step == kStepLoopWait) st->load_step = kStepCopy;
}

void copy_done(void*) {
    if (SndStream* st = loading_stream(); st != nullptr && st->load_step == kStepCopyWait) st->load_step = kStepCopied;
}

// Removes the finished event from the ring and sets ev_stream to -1, so that another event can be
// taken up.
void finish_event() {
    SndDriverState& s = snd_state();
    if (SndStream* st = loading_stream()) st->load_step = 0;
    s.ev_read = (s.ev_read + 1) % kSndLoadEvents;
    s.ev_stream = -1;
}

// The read offset counts from the end of the stream's header. The step is set here so that
// chunk_read_done knows which kind of read has ended.
void read_data(SndStream& st, uint8_t* destination, int32_t size, int32_t read_offset, int32_t next_step) {
    SndDriverState& s = snd_state();
    s.busy |= kSndBusyStream;
    snd_dvd_open(st.id, &s.stream_data);
    st.load_step = next_step;
    snd_dvd_read(&s.stream_data, destination, size,
                 static_cast<int32_t>(st.offset + sizeof(SndStreamHeader)) + read_offset, chunk_read_done, 0);
}

// Works out the playback layout from the header. The header is first copied out of the staging
// area, because the next read overwrites it.
void header_arrived(int32_t slot, SndStream& st) {
    SndDriverState& s = snd_state();
    std::memcpy(&s.stream_headers[slot], stream_area(), sizeof(SndStreamHeader));
    // The first channel supplies the loop and the end for the whole stream.
    const SndSoundEntry& ch = s.stream_headers[slot].channels[0];
    st.flags |= s.stream_headers[slot].flags;
    st.cur_block = 0;
    // The event that brought the header also fills block 0, so the next refill belongs to block 1.
    st.next_block = 1;
    st.read_offset = 0;
    st.loading = 1;
    st.loop = ch.loop_flag;
    // The buffer is divided into blocks of kSndBlockBytes; each load event fills one of them.
    st.block_count = st.aram_size / kSndBlockBytes;
    st.block_size = st.block_count != 0 ? st.aram_size / st.block_count : 0;
    // The pack's end and loop start are kept inside the stream's data, and below a
    // size at which the block arithmetic still fits 32 bits.
    const int64_t data_bytes = int64_t{s.stream_data.file_length} - st.offset - int64_t{sizeof(SndStreamHeader)};
    // Addresses count nibbles, two to a byte. An offset past the end of the file makes data_bytes
    // negative, and the limit becomes 0.
    const uint32_t end_limit =
        static_cast<uint32_t>(std::clamp<int64_t>(2 * data_bytes + 1, 0, kStreamMaxNibbles));
    st.end_addr = static_cast<int32_t>(std::min(ch.end, end_limit));
    st.loop_start = static_cast<int32_t>(std::min(ch.loop_start, static_cast<uint32_t>(st.end_addr)));
    // An end that falls within the first 512 nibbles of a lap is pulled back into the lap before,
    // so that no lap is left with a sliver of data. With laps of 1048576 nibbles, an end of
    // 1048876 has remainder 300 and becomes 1048364.
    if (st.loop == 0 && st.end_addr % static_cast<int32_t>(2 * st.aram_size) <= 511) st.end_addr -= 512;
    // Rounds up to whole 64-nibble units of 32 bytes: an end address of 1000 gives (1063 >> 6) *
    // 32 = 512 bytes.
    const int32_t total = stream_total(st);
    // A stream larger than its buffer plays through it as a ring; a smaller one is loaded whole
    // and stays there.
    st.ring = total > static_cast<int32_t>(st.aram_size) ? 1 : 0;
    if (st.ring) {
        // The voice loops over the whole buffer. The 2 skips the header byte that opens an ADPCM
        // frame, and the end address is the last nibble of the buffer.
        st.loop_addr = 2 * st.aram_base + 2;
        st.end = 2 * (st.aram_base + st.aram_size) - 1;
    } else {
        // A stream that fits loops at its own loop start. One that does not loop is pointed at the
        // silent area instead.
        st.loop_addr = st.loop ? 2 * st.aram_base + static_cast<uint32_t>(st.loop_start) : 2 * s.silent_base + 2;
        st.end = 2 * st.aram_base + static_cast<uint32_t>(st.end_addr);
    }
    st.pos = 2 * st.aram_base + 2;
}

int32_t start_channel(int32_t slot, int32_t channel);

// Runs the loader's steps for the stream being loaded until one waits.
void run_loader(SndStream& st, int32_t slot) {
    SndDriverState& s = snd_state();
    const SndLoadEvent& event = s.events[s.ev_read];
    // The bound only guards against endless stepping: the longest run without a wait is three
    // steps, from the header through the refill to the read.
    for (int guard = 0; guard < 8; ++guard) {
        // Any disc read in progress holds the loader, a bank's as well as a stream's.
        if (s.busy != 0) return;
        // Left out are the header step, which has yet to open the handle, and a cancelled load,
        // which no longer needs it.
        if (st.load_step > kStepHeader && st.load_step != kSndLoadStepIdle && !snd_read_settled(&s.stream_data))
            return;
        // Computed afresh on each pass, because header_arrived changes the end address.
        const int32_t total = stream_total(st);
        switch (st.load_step) {
        case kStepHeader:
            s.busy |= kSndBusyStream;
            snd_dvd_open(st.id, &s.stream_data);
            // Converted on arrival: the read is recognised by this step.
            snd_dvd_read(&s.stream_data, stream_area(), sizeof(SndStreamHeader), static_cast<int32_t>(st.offset),
                         header_read_done, 0);
            st.load_step = kStepHeaderWait;
            return;
        case kStepHeaderDone:
            header_arrived(slot, st);
            st.load_step = kStepRefill;
            break;
        case kStepRefill:
            // A looping ring never runs out of data. Other streams end their refills once
            // everything has been read.
            if (st.read_offset < total || (st.loop && st.ring)) {
                // Block 0 is about to receive the start of a lap that is not full, so this is the
                // last one. With a 524288-byte buffer, an end of 1500000 and read_offset 524288,
                // the stream ends 1500000 - 1048576 = 451424 nibbles into the ring.
                if (event.block == 0 && st.ring && !st.loop && total - st.read_offset < static_cast<int32_t>(st.aram_size)) {
                    const int32_t last = st.end_addr - 2 * st.read_offset;
                    st.last_end = static_cast<uint32_t>(last < 512 ? 514 : last);
                    // Acted on in snd_stream_positions when playback wraps into this lap; the lap
                    // now playing must still run to the end of the buffer.
                    st.state |= kSndStreamLastLap;
                }
                st.load_step = kStepRead;
            } else {
                finish_event();
                return;
            }
            break;
        case kStepRead: {
            const int32_t block = static_cast<int32_t>(st.block_size);
            s.chunk = std::min(total - st.read_offset, block);
            // Less than a block is left, so the rest has to come from the loop start or from
            // zeros.
            if (s.chunk < block) {
                read_data(st, stream_area(), s.chunk, st.read_offset, kStepPartialWait);
            } else {
                // The 32 extra bytes are not copied to ARAM. The first of them is needed in
                // kStepCopied, where the loop context is taken from both sides of the block's end.
                read_data(st, stream_area(), block + 32, st.read_offset, kStepFullWait);
            }
            return;
        }
        case kStepPartialDone: {
            const int32_t block = static_cast<int32_t>(st.block_size);
            if (st.loop && st.ring) {
                // Turns the loop start from a nibble address into a byte offset, without the
                // frame's 2 header nibbles: 1602 gives 800. The loop's data is then appended right
                // behind the tail already read.
                st.read_offset = (st.loop_start - 2) / 2;
                const int32_t chunk = s.chunk;
                read_data(st, stream_area() + chunk, block - chunk + 32, st.read_offset, kStepLoopWait);
                // Taken off now because kStepCopied adds a whole block. With a loop offset of 800
                // the sum is 800 + (block - chunk), the first byte not yet used. The offset may be
                // negative in between.
                st.read_offset -= chunk;
                s.chunk = block;
                return;
            }
            // The end of the data has been read, so snd_stream_positions must not ask for more
            // blocks. The zeros below replace what an earlier read left in the staging area.
            st.loading = 0;
            if (s.chunk < block) std::memset(stream_area() + s.chunk, 0, static_cast<size_t>(block - s.chunk));
            s.chunk = block;
            st.load_step = kStepCopy;
            break;
        }
        case kStepCopy:
            st.load_step = kStepCopyWait;
            // The block number comes from the event, not from the stream, whose next_block may
            // already have moved on.
            ARQPostRequest(&s.stream_arq, kStreamArqOwner, 0, 1, reinterpret_cast<uintptr_t>(stream_area()),
                           st.aram_base + event.block * st.block_size, static_cast<uint32_t>(s.chunk), copy_done);
            return;
        case kStepCopied:
            // Advanced only when the block is in ARAM, since snd_stream_ready uses this offset to
            // tell how much has been loaded.
            st.read_offset += s.chunk;
            // The first block is enough to start the voice. start_voice clears both start bits, so
            // later blocks do not start it again.
            if (st.state & (kSndStartWhenLoaded | kSndStartLater)) start_channel(slot, 0);
            // At the last block of the buffer, the bytes around its end are saved for
            // snd_stream_positions, which writes them to the voice as its loop context.
            if (st.block_count != 0 && event.block == st.block_count - 1) {
                const uint8_t* area = stream_area();
                st.loop_ctx[0] = area[st.block_size];
                st.loop_ctx[1] = area[st.block_size - 1];
                st.loop_ctx[2] = area[st.block_size - 2];
            }
            finish_event();
            return;
        // snd_stream_reset cancelled this load; its event only has to be taken off the ring.
        case kSndLoadStepIdle:
            finish_event();
            return;
        default:
            return;  // waiting for a completion
        }
    }
}

int32_t start_voice(int32_t slot, int32_t channel) {
    SndDriverState& s = snd_state();
    SndStream& st = s.streams[slot];
    const SndSoundEntry& ch = s.stream_headers[slot].channels[channel];
    // If every voice is in use, one is released first so that the allocation has a candidate.
    // Without a voice the function returns 0 and leaves the stream's start bits set.
    bool full = true;
    for (const SndVoiceEntry& v : s.voices) full = full && v.flags != 0;
    if (full) snd_release_victim(0);
    const int32_t entry = snd_voice_alloc(ch.priority);
    if (entry < 0) return 0;
    st.voices[channel] = entry;
    st.pitch.rate = static_cast<int32_t>(ch.rate);
    SndVoiceEntry& v = s.voices[entry];
    // From here on for_each_voice sees the entry, since it skips voices whose flags are 0.
    v.flags = st.flags;
    v.state = kSndStateNotKeyed;
    v.age = 0;
    v.owner = slot;
    v.slot = channel;
    v.class_id = ch.class_id;
    v.volume = ch.volume;
    // Mono output ignores the header's placement: 64 is the middle of the pan range, where left
    // and right get the same level.
    v.pan = s.stereo != 0 ? ch.pan : 64;
    v.surround = s.stereo != 0 ? ch.surround : 127;
    v.vol = kSndLevelMax;
    v.fade_step = 0;
    v.sound_id = 0;
    v.set_id = 0;

    AxVoice* ax = snd_ax_voice(v.vpb);
    AxPb& pb = ax->pb;
    // A ring has to loop even if the stream itself does not; snd_stream_positions switches the
    // loop off for the last lap.
    const uint16_t loop_flag = st.ring ? 1 : ch.loop_flag;
    pb.addr = {loop_flag,
               ch.format,
               static_cast<uint16_t>(st.loop_addr >> 16),
               static_cast<uint16_t>(st.loop_addr),
               static_cast<uint16_t>(st.end >> 16),
               static_cast<uint16_t>(st.end),
               static_cast<uint16_t>(st.pos >> 16),
               static_cast<uint16_t>(st.pos)};
    const uint32_t ratio = snd_rate_ratio(ch.rate);
    pb.src = AxPbSrc{};
    pb.src.ratio_hi = static_cast<uint16_t>(ratio >> 16);
    pb.src.ratio_lo = static_cast<uint16_t>(ratio);
    std::memcpy(pb.adpcm.coefs, ch.coefs, sizeof pb.adpcm.coefs);
    pb.adpcm.gain = ch.gain;
    pb.adpcm.pred_scale = ch.pred_scale;
    pb.adpcm.yn1 = ch.yn1;
    pb.adpcm.yn2 = ch.yn2;
    // A ring gets its loop context at each wrap, so it starts empty. A stream loaded whole uses
    // the one in its header.
    pb.adpcm_loop = st.ring ? AxPbAdpcmLoop{} : AxPbAdpcmLoop{ch.loop_pred_scale, ch.loop_yn1, ch.loop_yn2};
    pb.mix = AxPbMix{};
    pb.mix.left = snd_mix_level(128 - v.pan, v.volume);
    pb.mix.right = snd_mix_level(v.pan, v.volume);
    pb.mix.surround = static_cast<uint16_t>(std::clamp(v.surround, 0, 0xFFFF));
    // The voice starts with a volume of zero.
    pb.ve = {0, 0};
    // One constant holds two fields: the mixer control in its low half and the voice state in its
    // high half.
    pb.mixer_ctrl = static_cast<uint16_t>(kSndMixerWaiting & 0xFFFF);
    pb.state = static_cast<uint16_t>(kSndMixerWaiting >> 16);
    ax->sync |= kSndVoiceSync;

    // Remembered before the next line clears both start bits.
    const uint32_t kind = st.state & (kSndStartWhenLoaded | kSndStartLater);
    st.state &= ~(kSndStreamLoading | kSndStateNotKeyed | kSndStartWhenLoaded | kSndStartLater);
    st.state |= kSndStateNotKeyed;
    for_each_voice(st, [](int32_t e) { snd_state().voices[e].state |= kSndStateNotKeyed; });
    // Key-on is tried for the whole mask but starts nothing until every stream in it is loaded, so
    // the last one to arrive starts them all together.
    if (kind == kSndStartWhenLoaded) {
        snd_stream_key_on(static_cast<int32_t>(st.mask));
    } else if (kind == kSndStartLater) {
        // Loaded but held: the stream waits for an explicit key-on or for its timer.
        st.state |= kSndStateWaiting;
        for_each_voice(st, [](int32_t e) { snd_state().voices[e].state |= kSndStateWaiting; });
    }
    return 1;
}

int32_t start_channel(int32_t slot, int32_t channel) {
    const uint16_t format = snd_state().stream_headers[slot].channels[channel].format;
    // Only ADPCM streams get a voice.
    if (format == kAxFormatPcm16 || format == kAxFormatPcm8) return 0;
    if (format != kAxFormatAdpcm) return 1;
    return start_voice(slot, channel);
}

// Marks the streams and their voices with the given bit and stops the voices. The result is false
// only when an explicit mask names an inactive slot; with -1 such slots are skipped.
bool hold_streams(int32_t mask, uint32_t bit) {
    SndCritical section;
    SndDriverState& s = snd_state();
    bool all_active = true;
    for (int32_t i = 0; i < kSndStreamSlots; ++i) {
        SndStream& st = s.streams[i];
        if (!slot_in_mask(mask, i)) continue;
        if (!slot_active(st)) {
            if (mask != -1) all_active = false;
            continue;
        }
        st.state |= bit;
        for_each_voice(st, [bit](int32_t entry) {
            SndVoiceEntry& v = snd_state().voices[entry];
            v.state |= bit;
            if (AxVoice* ax = snd_ax_voice(v.vpb)) snd_ax_run(ax, false);
        });
    }
    return all_active;
}

}  // namespace

// ---- slots and requests ------------------------------------------------------------------

void snd_stream_reset(int32_t slot) {
    SndDriverState& s = snd_state();
    if (slot < 0 || slot >= kSndStreamSlots) return;
    // Events cannot be taken out of the middle of the ring, so they are marked idle and run_loader
    // drops them when their turn comes.
    for (uint32_t i = s.ev_read; i != s.ev_write; i = (i + 1) % kSndLoadEvents)
        if (s.events[i].stream == slot) s.events[i].step = kSndLoadStepIdle;
    SndStream& st = s.streams[slot];
    // A start waiting in requests is left alone: freeing the slot is just what
    // snd_stream_pending_starts waits for.
    st.flags = 0;
    st.state = 0;
    st.mask = 0;
    st.timer = 0;
    st.load_step = kSndLoadStepIdle;
    st.sound_id = 0;
    st.id = -1;
    st.key = -1;
    st.voices[0] = st.voices[1] = -1;
    st.next_block = 0;
    for (SndFade& fade : st.fades) fade = SndFade{};
    st.pitch.step = 0;
}

void snd_stream_init_slots() {
    SndDriverState& s = snd_state();
    for (int32_t i = 0; i < kSndStreamSlots; ++i) {
        snd_stream_reset(i);
        SndStream& st = s.streams[i];
        st.load_step = 0;  // never loaded: only a stopped slot says it has nothing to do (9999)
        st.aram_base = kStreamAramBase + static_cast<uint32_t>(i) * kStreamAramSize;
        st.aram_size = kStreamAramSize;
        // Until a header gives the real number, one block keeps next_block at 0.
        st.block_count = 1;
        for (SndFade& fade : st.fades) fade.cur = kSndLevelMax;
    }
}

void snd_ax_start_hook() {
    for (SndStream& st : snd_state().streams) st.block_count = 1;
}

// Queues a load for the slot's next block and moves on to the one after. With 4 blocks and
// next_block 3, the event gets block 3 and next_block becomes 0. When the ring is full it returns
// 0 and changes nothing, so the caller can try again on a later tick. The slot must be in range.
int32_t snd_stream_post_event(int32_t slot, int32_t file, int32_t step, uint32_t flags) {
    SndDriverState& s = snd_state();
    if ((s.ev_write + 1) % kSndLoadEvents == s.ev_read) return 0;
    SndStream& st = s.streams[slot];
    s.events[s.ev_write] = {slot, file, step, flags, st.next_block};
    if (st.block_count != 0) st.next_block = (st.next_block + 1) % st.block_count;
    s.ev_write = (s.ev_write + 1) % kSndLoadEvents;
    return 1;
}

// Records a start; snd_stream_pending_starts carries it out once the slot is free. There is one
// request per slot, so a later one replaces an earlier one.
void snd_stream_queue(uint16_t sound_id, int32_t file, int32_t key, uint32_t offset, int32_t slot, uint32_t mask,
                      uint32_t flags, int32_t fade_out_time, int32_t delay, int32_t fade_in_time,
                      int32_t fade_in_level, int32_t fade1, int32_t fade2, uint32_t kind) {
    if (slot < 0 || slot >= kSndStreamSlots) return;
    SndDriverState& s = snd_state();
    SndStream& st = s.streams[slot];
    SndStreamRequest& request = s.requests[slot];
    // The same stream is already on the slot and nothing else is queued, so it is carried on
    // rather than loaded again.
    if (request.kind == 0 && slot_active(st) && st.key == key) {
        if (kind == kSndStartWhenLoaded) {
            bool stopping = false;
            for (const SndFade& fade : st.fades) stopping = stopping || (fade.flags & kSndFadeEndStop);
            // A stream that is fading out to a stop is turned back: the new fade replaces the stop
            // action as well as the target.
            if (stopping) {
                for (int32_t f = 0; f < 3; ++f)
                    if (st.fades[f].flags & kSndFadeEndStop)
                        snd_stream_fade(static_cast<int32_t>(mask), f, fade_in_time, fade_in_level, kSndFadeEndNone, 1);
            } else if (delay != 0) {
                st.timer = delay;
            } else {
                snd_stream_key_on(static_cast<int32_t>(mask));
            }
            st.sound_id = sound_id;
            return;
        }
        // The same sound has already prepared this stream, so there is nothing to do.
        if (st.sound_id == sound_id) return;
    }
    // Fades out and stops what is playing, which frees the slot. With -1 the current stream is
    // left to end by itself.
    if (fade_out_time != -1) snd_stream_fade(1 << slot, 0, fade_out_time, 0, kSndFadeEndStop, 1);
    // A delayed start must not key on when its data arrives. As a later start it is held until
    // snd_stream_timers releases it.
    if (kind == kSndStartWhenLoaded && delay != 0) kind = kSndStartLater;
    request = {sound_id, file, key, offset, flags, delay, fade_in_time, fade_in_level, fade1, fade2, mask, kind};
}

bool snd_stream_run_program(uint16_t sound_id, uint32_t program_with_class) {
    SndCritical section;
    // The low 16 bits are the program number and bits 16 to 18 the class: 0x2000E runs program 14
    // with class 0x20000.
    const uint32_t flags = (program_with_class & 0x70000) | kSndVoiceStreamBit;
    const int32_t* w = snd_stream_program(static_cast<int32_t>(program_with_class & 0xFFFF));
    const int32_t file = snd_pack_entry(kStreamPackDir, kStreamPackName);
    int32_t defaults[kSndStreamSlots][2];
    // Fades 1 and 2 begin at full level unless command 32 has changed them, so that command must
    // come before the starts it is meant for.
    for (auto& d : defaults) d[0] = d[1] = kSndLevelMax;
    uint32_t mask = 0;
    bool ok = true;
    // Each case must advance w by its full length, opcode included, or the operands that follow
    // would be run as commands.
    while (*w != -1) {
        switch (w[0]) {
        case 1:
            mask = static_cast<uint32_t>(w[1]);
            w += 2;
            break;
        case 2:
        case 6: {
            const int32_t stream = w[1];
            const int32_t slot = w[2];
            if (slot >= 0 && slot < kSndStreamSlots) {
                snd_stream_queue(sound_id, file, stream, snd_stream_pack_offset(stream), slot,
                                 mask != 0 ? mask : 1u << slot, flags, w[3], w[4], w[5], w[6], defaults[slot][0],
                                 defaults[slot][1], w[0] == 2 ? kSndStartWhenLoaded : kSndStartLater);
            }
            w += 7;
            break;
        }
        case 4:
        case 5: {
            // Command 4 pauses when its change has ended, while command 5 resumes first and then
            // makes the change. Sub-command 16 changes a fade and 17 the pitch.
            const bool resume = w[0] == 5;
            const int32_t sub = w[1];
            if (resume) resume_paused(w[2]);
            if (sub == 17) {
                snd_stream_pitch(w[2], w[3], w[4], resume ? 0x10000u : 0x40000u);
                w += 5;
            } else if (sub == 16) {
                snd_stream_fade(w[2], w[3], w[4], w[5], resume ? kSndFadeEndNone : kSndFadeEndPause, resume ? 1 : 2);
                w += 6;
            } else {
                ok = false;
                w += 2;
            }
            break;
        }
        case 7:
            snd_stream_key_on(w[1]);
            w += 2;
            break;
        case 16: {
            const uint32_t end = fade_end_for_kind(w[5], &ok);
            snd_stream_fade(w[1], w[2], w[3], w[4], end, 2);
            w += 6;
            break;
        }
        case 17: {
            const uint32_t end = pitch_end_for_kind(w[4], &ok);
            snd_stream_pitch(w[1], w[2], w[3], end);
            w += 5;
            break;
        }
        case 32:
            // Operand 2 picks fade 1 or 2; other values change nothing.
            for (int32_t i = 0; i < kSndStreamSlots; ++i)
                if (slot_in_mask(w[1], i) && (w[2] == 1 || w[2] == 2)) defaults[i][w[2] - 1] = w[3];
            w += 4;
            break;
        case 33:
            snd_stream_set_fade(w[1], w[2], w[3]);
            w += 4;
            break;
        default:
            w += 1;
            break;
        }
    }
    return ok;
}

// ---- fades, pitch, key-on, pause --------------------------------------------------------

int32_t snd_stream_fade(int32_t mask, int32_t fade, int32_t time_ms, int32_t target, uint32_t end_action,
                        int32_t mode) {
    if (target < 0 || target >= 128 || (mode != 1 && mode != 2) || fade < 0 || fade > 2) return 0;
    SndDriverState& s = snd_state();
    // A tick is 5 ms, and a fade takes at least one: 1000 ms gives 200 ticks and 0 ms gives 1.
    const int32_t frames = (time_ms < 6 ? 5 : time_ms) / 5;
    for (int32_t i = 0; i < kSndStreamSlots; ++i) {
        SndStream& st = s.streams[i];
        if (!slot_in_mask(mask, i) || !slot_active(st)) continue;
        SndFade& f = st.fades[fade];
        // A new fade drops the end action of the one it replaces, so a pending stop or pause is
        // cancelled.
        f.flags = (f.flags & ~0xF000u) | (end_action & 0xF000);
        f.target = target;
        f.acc = f.cur << 16;
        // Levels move in 1/65536 units. From 127 to 0 in 200 ticks the step is -8323072 / 200 =
        // -41615.
        f.step = ((target - f.cur) * 65536) / frames;
        f.mode = mode;
        if (mode == 2) {
            f.count = frames;
        } else {
            f.count = 0;
            // In mode 1 a zero step means that there is no way to go, so the end action runs at
            // once instead of waiting for a tick.
            if (f.step == 0) {
                f.cur = f.target;
                run_fade_end(i, f);
            }
        }
    }
    return 1;
}

// Sets the level at once and sends it to the voices. A running fade is halted by the zero step,
// and its end action does not run here.
int32_t snd_stream_set_fade(int32_t mask, int32_t fade, int32_t level) {
    if (fade < 0 || fade > 2) return 0;
    SndDriverState& s = snd_state();
    for (int32_t i = 0; i < kSndStreamSlots; ++i) {
        SndStream& st = s.streams[i];
        if (!slot_in_mask(mask, i) || !slot_active(st)) continue;
        st.fades[fade].cur = std::clamp(level, 0, kSndLevelMax);
        st.fades[fade].step = 0;
        for_each_voice(st, [](int32_t entry) { snd_voice_send_volume(entry); });
    }
    return 1;
}

void snd_stream_pitch(int32_t mask, int32_t time_ms, int32_t rate, uint32_t end_action) {
    SndDriverState& s = snd_state();
    rate = std::clamp(rate, kMinRate, kMaxRate);
    const int32_t frames = (time_ms < 6 ? 5 : time_ms) / 5;
    for (int32_t i = 0; i < kSndStreamSlots; ++i) {
        SndStream& st = s.streams[i];
        if (!slot_in_mask(mask, i) || !slot_active(st)) continue;
        st.pitch.flags = (st.pitch.flags & ~0x70000u) | (end_action & 0x70000);
        st.pitch.target = rate;
        // The rate carries 8 fraction bits. From 32000 to 24000 in 1000 ms the step is -8000 * 256
        // / 200 = -10240, or -40 per tick.
        st.pitch.acc = st.pitch.rate << 8;
        st.pitch.step = ((rate - st.pitch.rate) * 256) / frames;
        if (st.pitch.step == 0) run_pitch_end(i);
    }
}

// Starts the streams of a mask all together or not at all: the first loop checks and prepares each
// one, and the second starts them only if all were ready. Returns 0 when nothing was started.
int32_t snd_stream_key_on(int32_t mask) {
    SndDriverState& s = snd_state();
    bool ready = true;
    for (int32_t i = 0; i < kSndStreamSlots; ++i) {
        SndStream& st = s.streams[i];
        if (!slot_in_mask(mask, i)) continue;
        if (!slot_active(st)) {
            if (mask != -1) ready = false;
            continue;
        }
        // Still loading: it now becomes a normal start, so start_voice keys on the mask when the
        // data arrives.
        if (st.state & kSndStartLater) {
            st.state = (st.state & ~kSndStartLater) | kSndStartWhenLoaded;
            // Ready means loaded, not yet playing and with no delay left. A stream that already
            // plays therefore makes the call return 0.
            ready = false;
        } else if (!((st.state & kSndStateNotKeyed) && st.timer == 0)) {
            ready = false;
        }
        // The hold is lifted even if another stream is not ready, so that the group is free to
        // start later.
        st.state &= ~kSndStateWaiting;
        for_each_voice(st, [](int32_t entry) { snd_state().voices[entry].state &= ~kSndStateWaiting; });
    }
    if (!ready) return 0;
    for (int32_t i = 0; i < kSndStreamSlots; ++i) {
        SndStream& st = s.streams[i];
        if (!slot_in_mask(mask, i) || !slot_active(st)) continue;
        st.state &= ~kSndStateNotKeyed;
        for_each_voice(st, [](int32_t entry) { snd_state().voices[entry].state &= ~kSndStateNotKeyed; });
        if (!(st.state & kSndStreamFrozen)) set_voices_running(st);
    }
    return 1;
}

// Pause and suspend use separate bits, and each has its own resume that clears only its bit.
bool snd_stream_pause(int32_t mask) { return hold_streams(mask, kSndStatePaused); }
bool snd_stream_suspend(int32_t mask) { return hold_streams(mask, kSndStateSuspended); }

bool snd_stream_resume(int32_t mask) {
    SndCritical section;
    SndDriverState& s = snd_state();
    for (int32_t i = 0; i < kSndStreamSlots; ++i) {
        SndStream& st = s.streams[i];
        if (!slot_active(st)) continue;
        if (mask == -1 ? !(st.state & kSndStateSuspended) : !slot_in_mask(mask, i)) continue;
        st.state &= ~kSndStateSuspended;
        for_each_voice(st, [](int32_t entry) { snd_state().voices[entry].state &= ~kSndStateSuspended; });
        if (!(st.state & kSndStreamFrozen)) set_voices_running(st);
    }
    return true;
}

bool snd_stream_ready(uint16_t sound_id) {
    const SndDriverState& s = snd_state();
    int32_t first = -1;
    // The first active slot with this sound supplies the mask of the whole group.
    for (int32_t i = 0; i < kSndStreamSlots && first < 0; ++i)
        if (s.streams[i].sound_id == sound_id && slot_active(s.streams[i])) first = i;
    if (first < 0) return false;
    const uint32_t mask = s.streams[first].mask;
    for (int32_t i = 0; i < kSndStreamSlots; ++i) {
        if (!((mask >> i) & 1)) continue;
        const SndStream& st = s.streams[i];
        // Both bits together mean loaded and held, the state in which start_voice leaves a later
        // start.
        if ((st.state & (kSndStateNotKeyed | kSndStateWaiting)) != (kSndStateNotKeyed | kSndStateWaiting)) return false;
        // A ring must have been filled once all the way round; a smaller stream must be loaded
        // completely.
        const int32_t needed = st.ring ? static_cast<int32_t>(st.aram_size) : stream_total(st);
        if (st.read_offset < needed) return false;
    }
    return true;
}

// ---- tick steps ---------------------------------------------------------------------------

void snd_stream_timers() {
    SndDriverState& s = snd_state();
    for (SndStream& st : s.streams) {
        // A paused stream's delay stands still.
        if (!slot_active(st) || st.timer == 0 || (st.state & kSndStatePaused)) continue;
        // A delay of 12 goes to 7, then to 2, and starts on the third tick. The timer is cleared
        // first because key-on rejects a stream whose timer is still running.
        if (st.timer <= 5) {
            st.timer = 0;
            snd_stream_key_on(static_cast<int32_t>(st.mask));
        } else {
            st.timer -= 5;
        }
    }
}

// Follows playback through the first channel's voice and queues the refills that keep the ring
// ahead of it.
void snd_stream_positions() {
    SndDriverState& s = snd_state();
    for (int32_t i = 0; i < kSndStreamSlots; ++i) {
        SndStream& st = s.streams[i];
        if (!slot_active(st) || st.voices[0] < 0 || st.voices[0] >= kSndVoiceEntries) continue;
        const SndVoiceEntry& v = s.voices[st.voices[0]];
        AxVoice* ax = snd_ax_voice(v.vpb);
        if (v.flags == 0 || ax == nullptr) continue;
        st.prev_pos = st.pos;
        st.pos = (uint32_t{ax->pb.addr.cur_hi} << 16) | ax->pb.addr.cur_lo;
        // The position went backwards, so the voice has wrapped to the start of its buffer.
        if (st.pos < st.prev_pos) {
            const AxPbAdpcmLoop context{st.loop_ctx[0], static_cast<int16_t>(st.loop_ctx[1]),
                                        static_cast<int16_t>(st.loop_ctx[2])};
            AXSetVoiceAdpcmLoop(ax, &context);
            // The last lap has begun. The loop is switched off and the end is moved to where the
            // data stops, which must happen before playback reaches it.
            if (st.state & kSndStreamLastLap) {
                st.state &= ~kSndStreamLastLap;
                AXSetVoiceLoop(ax, 0);
                AXSetVoiceLoopAddr(ax, 2 * s.silent_base + 2);
                AXSetVoiceEndAddr(ax, 2 * st.aram_base + st.last_end);
            }
        }
        // Nibbles to bytes, then relative to the buffer, then to a block number.
        st.cur_block = st.block_size == 0 ? 0 : (st.pos / 2 - st.aram_base) / st.block_size;
        // Queues one block per tick until next_block reaches the block being played, which must
        // not be overwritten. With 4 blocks and block 0 playing, blocks 1, 2 and 3 are queued;
        // block 0 follows once block 1 plays.
        if (st.cur_block != st.next_block && st.loading) snd_stream_post_event(i, st.id, kStepRefill, st.flags);
    }
}

void snd_stream_pitch_tick() {
    SndDriverState& s = snd_state();
    for (int32_t i = 0; i < kSndStreamSlots; ++i) {
        SndStream& st = s.streams[i];
        if (!slot_active(st) || (st.state & kSndStreamFrozen) || st.pitch.step == 0) continue;
        st.pitch.acc = std::clamp(st.pitch.acc + st.pitch.step, kMinRate << 8, kMaxRate << 8);
        st.pitch.rate = st.pitch.acc >> 8;
        // The test depends on the direction, since a step may pass the target without hitting it.
        // The rate is then set to the target exactly.
        const bool reached = st.pitch.step > 0 ? st.pitch.rate >= st.pitch.target : st.pitch.rate <= st.pitch.target;
        if (reached) {
            st.pitch.rate = st.pitch.target;
            run_pitch_end(i);
        }
        // If the end action has reset the slot, it has no voices left and this sends nothing.
        send_ratio(st);
    }
}

// Sets moved only for slots whose level changed and never clears an entry, so the caller has to
// pass the array cleared.
bool snd_stream_fades_tick(bool moved[kSndStreamSlots]) {
    SndDriverState& s = snd_state();
    bool any = false;
    for (int32_t i = 0; i < kSndStreamSlots; ++i) {
        SndStream& st = s.streams[i];
        if (!slot_active(st) || (st.state & kSndStreamFrozen)) continue;
        for (SndFade& fade : st.fades) {
            bool ended = false;
            if (snd_fade_step(fade, &ended)) moved[i] = any = true;
            // The end of one fade can reset the slot in the middle of this loop, so it is checked
            // again before another action runs.
            if (ended && slot_active(st)) run_fade_end(i, fade);
        }
    }
    return any;
}

void snd_stream_pending_starts() {
    SndDriverState& s = snd_state();
    for (int32_t i = 0; i < kSndStreamSlots; ++i) {
        SndStreamRequest& r = s.requests[i];
        SndStream& st = s.streams[i];
        // A request waits here until the stream before it has given up the slot.
        if (r.kind == 0 || slot_active(st)) continue;
        // snd_stream_reset left next_block at 0, so the header event carries block 0.
        snd_stream_post_event(i, r.file, kStepHeader, r.flags);
        // Set before the fade-in below, because snd_stream_fade passes over inactive slots.
        st.flags = r.flags;
        st.state = r.kind | kSndStreamLoading;
        st.mask = r.mask;
        st.timer = r.delay;
        st.id = r.file;
        st.key = r.key;
        st.sound_id = r.sound_id;
        st.offset = r.offset;
        // Fade 0 starts from silence and rises to the requested level; the other two begin at the
        // levels given by the program.
        snd_fade_reset(st.fades[0], 0);
        snd_fade_reset(st.fades[1], kSndLevelMax);
        snd_fade_reset(st.fades[2], kSndLevelMax);
        snd_stream_fade(1 << i, 0, r.fade_in_time, r.fade_in_level, kSndFadeEndNone, 1);
        st.fades[1].cur = std::clamp(r.fade1, 0, kSndLevelMax);
        st.fades[2].cur = std::clamp(r.fade2, 0, kSndLevelMax);
        // A kind of 0 marks the request as empty, so the slot can take a new one.
        r = SndStreamRequest{};
        r.file = -1;
        r.key = -1;
    }
}

void snd_stream_loader_step() {
    SndStream* st = loading_stream();
    if (st == nullptr) return;
    run_loader(*st, snd_state().ev_stream);
}
