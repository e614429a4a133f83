/*
 * Plays a movie file: reads it ahead into a ring of frame slots, decodes pictures and sound from
 * there, and mixes the sound into the AI output. movie_init must come first, then an open call
 * sets the opening stage, and a loader thread moves through header, component table, infos and
 * buffer layout, each read's completion advancing the stage and kicking the thread. Once frames
 * are prefetched, movie_decode_next empties slots and queues their refill, while the AI callback
 * drains the audio buffers. All of it shares one ThpPlayer in the game arena; fields the callback
 * also uses are changed with interrupts off.
 */
#include "port/core/src/game/movie/thp_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/audio/sdk_stubs.h"
#include "platform/base/align.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/movie/thp_audio.h"
#include "port/core/src/game/movie/thp_video.h"
#include "port/core/src/game/state/sound_if.h"

namespace {

constexpr uint32_t kThpVersion = 0x00010000;
constexpr uint32_t kAiBufferBytes = 640;
// 160 stereo frames of 16-bit samples are the 640 bytes of one AI buffer, 5 ms at the 32 samples
// per millisecond the ramp counts with.
constexpr uint32_t kAiFrames = 160;
// Frames to read before playback starts. Nothing is decoded and no slot is freed until then, so
// this must not exceed kThpFrameSlots, or the prefetch would stall on a full ring.
constexpr uint32_t kReadBudget = 20;
constexpr int32_t kMaxRampMs = 60000;
constexpr int32_t kRampSamplesPerMs = 32;
constexpr uint32_t kLoaderPriority = 9;
constexpr uint32_t kMaxComponents = 16;
constexpr size_t kFileNameBytes = 128;

struct PlayerModule {
    bool up = false;
    char movie_file[kFileNameBytes] = "Movie/qza_opmv.thp";
    bool no_movie = false;
    // Squared gain with 15 fraction bits: volume 127 gives 32768, which is 1.0, and 64 gives 8321,
    // about a quarter.
    int32_t volume_table[128];
    PlayerModule() {
        for (int32_t i = 0; i < 128; ++i) volume_table[i] = static_cast<int32_t>(32768.0 * i * i / (127.0 * 127.0));
    }
};

PlayerModule g_module;

// The player sits at a fixed offset in the game arena rather than in a global, so it is null while
// there is no arena and callers have to test for that.
ThpPlayer* player() {
    uint8_t* base = game_arena_base();
    return base != nullptr ? reinterpret_cast<ThpPlayer*>(base + kThpPlayerOffset) : nullptr;
}

uint8_t* area_end() { return game_arena_base() + kThpPlayerOffset + kThpPlayerAreaBytes; }

// The flag sticks: the loader, movie_kick and movie_decode_next do nothing more until
// movie_open_file or movie_init rewrites the flags.
void fail(ThpPlayer& p) { p.flags |= kThpError; }

void* loader_main(void*);

// Reads through the game's DVD layer; a read that cannot be queued is an error.
bool queue_read(ThpPlayer& p, uint32_t id, void* destination, uint32_t size, uint32_t offset,
                DvdRequestCallback done, void* argument) {
    if (dvd_request_read(id, 0, p.file_name, destination, static_cast<int32_t>(size), static_cast<int32_t>(offset),
                         done, argument) != nullptr)
        return true;
    fail(p);
    return false;
}

// Header, table and info reads all land in the one scratch buffer, and the request's argument
// names the record to copy into. The last outstanding read moves the stage on from its waiting
// value: with two infos, pending goes 2, 1, 0 and only the second completion kicks the loader.
void header_read_done(DvdRequest* request, int32_t ok) {
    ThpPlayer* p = player();
    if (p == nullptr) return;
    if (!ok) {
        fail(*p);
        return;
    }
    std::memcpy(request->argument, p->scratch, static_cast<size_t>(std::min<int32_t>(request->size, 64)));
    if (p->pending != 0) --p->pending;
    if (p->pending == 0) {
        ++p->stage;
        movie_kick();
    }
}

int32_t start_reads(ThpPlayer& p, uint32_t budget);

// The argument carries the prefetch budget: above 1 it counts down with each frame, 1 marks the
// last frame of the prefetch and moves the stage on, and 0 is the refill during playback, which
// goes on until a slot is still occupied or the movie ends.
void frame_read_done(DvdRequest* request, int32_t ok) {
    ThpPlayer* pp = player();
    if (pp == nullptr) return;
    ThpPlayer& p = *pp;
    if (!ok) {
        fail(p);
        return;
    }
    ThpFrameSlot& slot = p.slots[p.read_index];
    slot.valid = 1;
    slot.frame = p.read_count;
    // The offset must move before the size is replaced: a frame of 300 bytes at 1000 puts the next
    // one at 1300, and the word at the start of the frame just read gives that next one's size.
    p.next_offset += p.next_size;
    std::memcpy(&p.next_size, slot.data, 4);
    p.read_index = static_cast<uint8_t>((p.read_index + 1) % kThpFrameSlots);
    ++p.read_count;
    const uint32_t budget = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(request->argument));
    // Without looping read_count stays at num_frames, which makes start_reads refuse from here on.
    // With looping the position goes back to the header's first frame and the reading carries on
    // without a gap.
    if (p.read_count >= p.header.num_frames) {
        if (!(p.flags & kThpLoop)) {
            if (budget == 1) {
                ++p.stage;
                movie_kick();
            }
            return;
        }
        p.read_count = 0;
        p.next_offset = p.header.first_frame_offset;
        p.next_size = p.header.first_frame_size;
    }
    if (budget == 0) {
        start_reads(p, 0);
    } else if (budget == 1) {
        ++p.stage;
        movie_kick();
    } else {
        start_reads(p, budget - 1);
    }
}

// Queues the next frame's read when its slot is free; 1 when nothing was queued.
int32_t start_reads(ThpPlayer& p, uint32_t budget) {
    const int32_t flag = os_disable_interrupts();
    int32_t result = 1;
    if (p.read_count < p.header.num_frames && !p.slots[p.read_index].valid) {
        const uint32_t id = p.read_count | kDvdCategoryMovie;
        // The id holds the frame number, so a frame whose read is still queued is not asked for
        // twice when both the decoder and a completion come here.
        if (dvd_request_find(static_cast<int32_t>(id), 0) == nullptr) {
            if (p.next_size > p.header.max_buffer_size) {
                // A frame larger than its slot would be read past the slot's end.
                std::printf("[thp] \"%s\": frame %u of %u bytes does not fit a slot of %u: the movie stops\n",
                            p.file_name, p.read_count, p.next_size, p.header.max_buffer_size);
                fail(p);
            } else {
                // A movie shorter than the budget must still finish its prefetch: with 5 frames
                // and a budget of 20 the limit is 5, and the fifth completion sees 1. A looping
                // movie wraps around instead and can use the full budget.
                const uint32_t limit = (p.flags & kThpLoop) ? budget : std::min(budget, p.header.num_frames);
                if (queue_read(p, id, p.slots[p.read_index].data, p.next_size, p.next_offset, frame_read_done,
                               reinterpret_cast<void*>(static_cast<uintptr_t>(limit))))
                    result = 0;
            }
        }
    }
    os_restore_interrupts(flag);
    return result;
}

// The sizes the file gives must fit the movie area before anything is laid out.
bool layout_buffers(ThpPlayer& p) {
    const ThpVideoInfo& v = p.video;
    if (v.width == 0 || v.height == 0 || v.width % 16 != 0 || v.height % 16 != 0 || v.width > 4096 ||
        v.height > 4096) {
        std::printf("[thp] \"%s\": a picture of %ux%u is not one the player shows (sizes are multiples of 16)\n",
                    p.file_name, v.width, v.height);
        return false;
    }
    const uint64_t y_bytes = uint64_t{v.width} * v.height;
    // Summed in 64 bits so that large sizes from the file cannot wrap, with 32 spare bytes a block
    // for alignment. A 640 x 480 picture takes 307200 + 2 * 76800 bytes for its planes.
    uint64_t total = 3 * 32 + y_bytes + 2 * (y_bytes / 4) + kThpFrameSlots * (uint64_t{p.header.max_buffer_size} + 32);
    // Four bytes a sample: two channels of 16 bits.
    if (p.flags & kThpHasAudio) total += kThpAudioBuffers * (uint64_t{p.header.max_audio_samples} * 4 + 32);
    uint8_t* at = platform::align_up(p.buf_base, 32);
    if (total > static_cast<uint64_t>(area_end() - at)) {
        std::printf("[thp] \"%s\": its frames and pictures need %llu bytes, more than the movie area holds\n",
                    p.file_name, static_cast<unsigned long long>(total));
        return false;
    }
    // Hands out consecutive blocks, each starting on a 32-byte boundary; the size test above must
    // have passed, as no block is checked by itself.
    auto take = [&at](uint64_t bytes) {
        uint8_t* block = at;
        at = platform::align_up(at + bytes, 32);
        return block;
    };
    p.planes[0] = take(y_bytes);
    p.planes[1] = take(y_bytes / 4);
    p.planes[2] = take(y_bytes / 4);
    for (ThpFrameSlot& slot : p.slots) slot = {take(p.header.max_buffer_size), 0, 0};
    if (p.flags & kThpHasAudio) {
        for (ThpAudioBuffer& a : p.audio) {
            a.data = reinterpret_cast<int16_t*>(take(uint64_t{p.header.max_audio_samples} * 4));
            a.cur = a.data;
            a.frames = 0;
        }
    }
    p.buf_end = at;
    return true;
}

// One step of the stage machine. A case that reads sets pending and the waiting stage before it
// queues, because the completion counts pending down and increments the stage from that value. The
// waiting stages for reads reach the default case, so a kick during them changes nothing.
void loader_step(ThpPlayer& p) {
    if (!g_module.up || (p.flags & kThpError)) return;
    switch (p.stage) {
    case kThpStageOpening:
        // Reads left from an earlier movie would complete into this one's state, so the loader
        // returns with the stage unchanged and a later kick tries again.
        if (dvd_request_find(static_cast<int32_t>(kDvdCategoryMovie >> 28), 1) != nullptr) return;
        [[fallthrough]];
    case kThpStageReadHeader:
        p.pending = 1;
        p.stage = kThpStageWaitHeader;
        queue_read(p, kDvdCategoryMovie, p.scratch, sizeof(ThpHeader), 0, header_read_done, &p.header);
        return;
    case kThpStageCheckHeader:
        // Four bytes are compared, so the zero after the letters counts too.
        if (std::memcmp(p.header.magic, "THP", 4) != 0 || p.header.version != kThpVersion) {
            fail(p);
            return;
        }
        p.pending = 1;
        p.stage = kThpStageWaitTable;
        queue_read(p, kDvdCategoryMovie, p.scratch, sizeof(ThpComponents), p.header.comp_table_offset,
                   header_read_done, &p.components);
        return;
    case kThpStageReadInfos: {
        if (p.components.count > kMaxComponents) {
            fail(p);
            return;
        }
        p.pending = static_cast<uint8_t>(p.components.count);
        p.stage = kThpStageWaitInfos;
        // A movie of no components waits here for infos that never come: it never plays.
        if (p.components.count == 0) return;
        // The infos follow the table back to back in the order of kinds, 0 for video and 1 for
        // audio. An unknown kind is an error because its size, and so the next offset, is not
        // known.
        uint32_t offset = p.header.comp_table_offset + sizeof(ThpComponents);
        for (uint32_t c = 0; c < p.components.count; ++c) {
            if (p.components.kinds[c] == 1) {
                p.flags |= kThpHasAudio;
                queue_read(p, kDvdCategoryMovie, p.scratch, sizeof(ThpAudioInfo), offset, header_read_done,
                           &p.audio_info);
                offset += sizeof(ThpAudioInfo);
            } else if (p.components.kinds[c] == 0) {
                queue_read(p, kDvdCategoryMovie, p.scratch, sizeof(ThpVideoInfo), offset, header_read_done, &p.video);
                offset += sizeof(ThpVideoInfo);
            } else {
                fail(p);
                return;
            }
        }
        return;
    }
    case kThpStageWaitPending:
        // A restart keeps the header and infos but resets the read positions, so reads still under
        // way have to finish first: their completions would move those positions.
        if (dvd_request_find(static_cast<int32_t>(kDvdCategoryMovie >> 28), 1) != nullptr) return;
        [[fallthrough]];
    case kThpStageLayout:
        if (!layout_buffers(p)) {
            fail(p);
            return;
        }
        // A restart near the end finds the read and decode positions apart: left so,
        // frame 0 would land behind the decoder and a slot would never fill again.
        p.read_index = p.decode_index = p.audio_decode_index = p.audio_play_index = 0;
        p.read_count = 0;
        p.next_offset = p.header.first_frame_offset;
        p.next_size = p.header.first_frame_size;
        p.stage = kThpStageWaitFirstFrames;
        start_reads(p, kReadBudget);
        return;
    default:
        if (p.stage > kThpStagePlaying) fail(p);
        return;
    }
}

// Runs one step per run; a step that has to wait suspends the loader, which a kick resumes.
void* loader_main(void*) {
    ThpPlayer* p = player();
    if (p != nullptr) {
        loader_step(*p);
        os_thread_suspend(&p->loader);
    }
    return nullptr;
}

void ai_callback();

// Mode 0 has no sound driver running the AI, so the first transfer is started here with silence.
void start_ai(ThpPlayer& p) {
    std::memset(p.ai_buffers[0], 0, kAiBufferBytes);
    ai_set_dma_buffer(p.ai_buffers[0], kAiBufferBytes);
    ai_dma_start();
}

// Runs for each AI block and swaps in the player's own mix. Mode 1 mixes the driver block fetched
// one callback earlier, so it adds a block of delay and has none on its first run; mode 2 mixes
// the block the driver has just set; mode 0 has the movie's sound alone.
void ai_callback() {
    ThpPlayer* pp = player();
    if (pp == nullptr) return;
    ThpPlayer& p = *pp;
    const int16_t* driver = nullptr;
    if (p.mode == 1) {
        if (p.driver_latest != nullptr) p.driver_used = p.driver_latest;
        if (p.prev_callback != nullptr) p.prev_callback();
        p.driver_latest = static_cast<int16_t*>(ai_dma_buffer());
        driver = p.driver_used;
    } else if (p.mode == 2) {
        if (p.prev_callback != nullptr) p.prev_callback();
        p.driver_used = static_cast<int16_t*>(ai_dma_buffer());
        driver = p.driver_used;
    }
    // Two buffers alternate, so one can play while the other is filled. The new one is registered
    // before it is mixed, so the mix has to finish before the AI gets to it.
    p.ai_index ^= 1;
    ai_set_dma_buffer(p.ai_buffers[p.ai_index], kAiBufferBytes);
    const int32_t flag = os_enable_interrupts();
    // Interrupts are back on for the long mixing part. The driver's block is dropped from the
    // cache before it is read, and the mix is flushed after, as the AI reads memory and not the
    // cache.
    if (driver != nullptr) cache_invalidate_range(driver, kAiBufferBytes);
    movie_mix_audio(p.ai_buffers[p.ai_index], driver, kAiFrames);
    cache_flush_range(p.ai_buffers[p.ai_index], kAiBufferBytes);
    os_restore_interrupts(flag);
}

}  // namespace

void movie_mix_audio(int16_t* out, const int16_t* driver, int32_t frames) {
    ThpPlayer* pp = player();
    int32_t done = 0;
    // Of the three low flag bits, exactly the sound-present and sound-on ones must be set;
    // otherwise the whole block falls through to the driver's samples or silence.
    if (pp != nullptr && pp->stage != kThpStageIdle && (pp->flags & 0x7) == (kThpHasAudio | kThpSoundOn)) {
        ThpPlayer& p = *pp;
        const bool stereo = snd_is_stereo() != 0;
        while (done < frames) {
            ThpAudioBuffer& a = p.audio[p.audio_play_index];
            // An empty buffer is left only when the next one has samples. If neither has, the
            // index stays and the loop below fills the rest of the block, so a late decoder costs
            // a gap and not the position.
            if (a.frames == 0) {
                if (p.audio[(p.audio_play_index + 1) % kThpAudioBuffers].frames == 0) break;
                p.audio_play_index = static_cast<uint8_t>((p.audio_play_index + 1) % kThpAudioBuffers);
                continue;
            }
            // The ramp moves once per sample frame. When it runs out the volume is set to the
            // target itself, which removes the rounding error the steps have gathered.
            if (p.volume_ramp > 0) {
                --p.volume_ramp;
                p.volume = std::clamp(p.volume + p.volume_step, 0.0f, 127.0f);
            } else {
                p.volume = p.volume_target;
            }
            const int32_t gain = g_module.volume_table[static_cast<int32_t>(p.volume)];
            int32_t channel[2];
            for (int c = 0; c < 2; ++c) {
                // The driver's sample is added in 32 bits and the sum is clamped only at the
                // output, so loud passages saturate instead of wrapping. Mono output is the
                // average of the two sums.
                channel[c] = (a.cur[c] * gain) >> 15;
                if (driver != nullptr) channel[c] += driver[2 * done + c];
            }
            if (stereo) {
                for (int c = 0; c < 2; ++c) out[2 * done + c] = static_cast<int16_t>(std::clamp(channel[c], -32768, 32767));
            } else {
                const int16_t both = static_cast<int16_t>(std::clamp((channel[0] + channel[1]) / 2, -32768, 32767));
                out[2 * done] = out[2 * done + 1] = both;
            }
            a.cur += 2;
            --a.frames;
            ++done;
        }
    }
    for (; done < frames; ++done) {
        out[2 * done] = driver != nullptr ? driver[2 * done] : 0;
        out[2 * done + 1] = driver != nullptr ? driver[2 * done + 1] : 0;
    }
}

// Modes 1 and 2 chain to a sound driver's callback and fail when none is registered; mode 0 starts
// the AI itself.
int32_t movie_init(int32_t mode) {
    if (mode < 0 || mode > 2) return 0;
    ThpPlayer* pp = player();
    if (pp == nullptr) return 0;
    ThpPlayer& p = *new (pp) ThpPlayer{};
    thp_video_init();
    // With interrupts off the new callback cannot run before prev_callback has been stored.
    const int32_t flag = os_disable_interrupts();
    p.mode = static_cast<uint8_t>(mode);
    p.driver_latest = p.driver_used = nullptr;
    p.ai_index = 0;
    p.prev_callback = AIRegisterDMACallback(ai_callback);
    if (p.prev_callback == nullptr && mode != 0) {
        AIRegisterDMACallback(nullptr);
        os_restore_interrupts(flag);
        return 0;
    }
    os_restore_interrupts(flag);
    if (mode == 0) start_ai(p);
    // The stack grows downwards, so the thread gets the address just past its end.
    if (!os_thread_create(&p.loader, loader_main, nullptr, p.loader_stack + sizeof p.loader_stack,
                          sizeof p.loader_stack, kLoaderPriority, 0)) {
        // Shutting down does nothing before the player is up: the callback it
        // replaced goes back here, or a later start would chain to itself.
        AIRegisterDMACallback(p.prev_callback);
        return 0;
    }
    movie_service_start();
    // Set last: until then movie_kick and the loader's step refuse to work.
    g_module.up = true;
    return 1;
}

int32_t movie_shutdown() {
    ThpPlayer* p = player();
    if (!g_module.up || p == nullptr) return 1;
    if (p->prev_callback != nullptr) AIRegisterDMACallback(p->prev_callback);
    os_thread_cancel(&p->loader);
    movie_service_stop();
    g_module.up = false;
    return 1;
}

int32_t movie_open(int32_t skip, int32_t loop) {
    if (skip) return 0;
    if (g_module.no_movie) return 0;
    return movie_open_file(g_module.movie_file, loop);
}

// Answers 1 once loading has begun, not when the movie is ready; the stage shows the progress. The
// state of the previous movie is cleared first, and the flags are rewritten, so sound starts off
// and movie_set_audio has to be called again for each movie.
int32_t movie_open_file(const char* path, int32_t loop) {
    ThpPlayer* pp = player();
    if (path == nullptr || !g_module.up || pp == nullptr || !dvd_file_exists(path)) return 0;
    ThpPlayer& p = *pp;
    p.header = ThpHeader{};
    p.components = ThpComponents{};
    p.video = ThpVideoInfo{};
    p.audio_info = ThpAudioInfo{};
    for (ThpFrameSlot& s : p.slots) s = ThpFrameSlot{};
    for (ThpAudioBuffer& a : p.audio) a = ThpAudioBuffer{};
    p.read_count = 0;
    p.read_index = p.decode_index = p.audio_decode_index = p.audio_play_index = 0;
    p.pending = 0;
    std::snprintf(p.file_name, sizeof p.file_name, "%s", path);
    // The frame and picture buffers start right behind the player record in the same arena area.
    p.buf_base = platform::align_up(reinterpret_cast<uint8_t*>(&p + 1), 32);
    // movie_draw_frame draws nothing while this is negative, so the planes are not shown before a
    // first picture is decoded.
    p.cur_frame = -1;
    p.volume = p.volume_target = 127.0f;
    p.volume_step = 0.0f;
    p.volume_ramp = 0;
    p.flags = loop ? kThpLoop : 0;
    p.stage = kThpStageOpening;
    movie_kick();
    return 1;
}

int32_t movie_kick() {
    ThpPlayer* p = player();
    // The loader must not resume itself: it suspends at the end of its step, and a kick from
    // within would come before that.
    if (!g_module.up || p == nullptr || (p->flags & kThpError) || os_thread_current() == &p->loader) return 0;
    os_thread_resume(&p->loader);
    return 1;
}

int32_t movie_stop() {
    ThpPlayer* p = player();
    if (!g_module.up || p == nullptr) return 0;
    // A playing movie keeps its header and infos, so movie_restart can begin again at the layout;
    // one stopped while still loading goes idle and restarts from the opening stage.
    if (p->stage >= kThpStageOpening) p->stage = p->stage == kThpStagePlaying ? kThpStageStopped : kThpStageIdle;
    return 1;
}

int32_t movie_restart() {
    ThpPlayer* p = player();
    if (!g_module.up || p == nullptr) return 0;
    p->stage = (p->stage == kThpStageStopped || p->stage == kThpStagePlaying) ? kThpStageWaitPending
                                                                              : kThpStageOpening;
    movie_kick();
    return 1;
}

int32_t movie_set_paused(int32_t on) {
    ThpPlayer* p = player();
    if (!g_module.up || p == nullptr || p->stage == kThpStageIdle || (p->flags & kThpError)) return 0;
    if (on) {
        p->flags |= kThpPaused;
    } else {
        p->flags &= static_cast<uint8_t>(~kThpPaused);
    }
    return 1;
}

int32_t movie_set_audio(int32_t on) {
    ThpPlayer* p = player();
    if (!g_module.up || p == nullptr || p->stage != kThpStagePlaying || !(p->flags & kThpHasAudio) ||
        (p->flags & kThpError))
        return 0;
    if (on) {
        p->flags |= kThpSoundOn;
    } else {
        p->flags &= static_cast<uint8_t>(~kThpSoundOn);
    }
    return 1;
}

int32_t movie_set_volume(int32_t time_ms, int32_t volume) {
    ThpPlayer* p = player();
    if (!g_module.up || p == nullptr || p->stage == kThpStageIdle || !(p->flags & kThpHasAudio)) return 0;
    // The AI callback reads target, step and ramp for every sample, so they change together.
    const int32_t flag = os_disable_interrupts();
    p->volume_target = static_cast<float>(std::clamp(volume, 0, 127));
    if (time_ms <= 0) {
        p->volume = p->volume_target;
        p->volume_ramp = 0;
    } else {
        // 1000 ms make 32000 steps; from 127 down to 0 each is about -0.004. The length is set
        // first because the step is divided by it, and the cap of 60000 ms keeps the product
        // within 32 bits.
        p->volume_ramp = std::min(time_ms, kMaxRampMs) * kRampSamplesPerMs;
        p->volume_step = (p->volume_target - p->volume) / static_cast<float>(p->volume_ramp);
    }
    os_restore_interrupts(flag);
    return 1;
}

// Decodes one frame, picture and sound together, and answers 1 when it did; 0 means paused,
// failed, still loading or nothing to do yet.
int32_t movie_decode_next() {
    ThpPlayer* pp = player();
    if (!g_module.up || pp == nullptr) return 0;
    ThpPlayer& p = *pp;
    if ((p.flags & (kThpPaused | kThpError))) return 0;
    if (p.stage < kThpStagePlaying) {
        // Retries an opening or restart step that returned early to wait for outstanding reads.
        movie_kick();
        return 0;
    }
    ThpFrameSlot& slot = p.slots[p.decode_index];
    if (!slot.valid) return 0;
    // The sound paces the picture: a frame waits until the mixer has emptied the audio buffer it
    // would decode into.
    if ((p.flags & kThpHasAudio) && p.audio[p.audio_decode_index].frames != 0) return 0;
    const uint32_t count = p.components.count;
    // Two words and one size per component come before the data, which follows in component order:
    // with two components the first starts at byte 16.
    const size_t header_bytes = 8 + 4 * size_t{count};
    size_t at = header_bytes;
    const size_t frame_bytes = p.header.max_buffer_size;
    for (uint32_t c = 0; c < count; ++c) {
        uint32_t size = 0;
        std::memcpy(&size, slot.data + 8 + 4 * c, 4);
        // Testing the position first keeps the subtraction from wrapping. The bound is the slot's
        // size, so no decoder is given data past the slot.
        if (at > frame_bytes || size > frame_bytes - at) {
            fail(p);
            return 0;
        }
        if (p.components.kinds[c] == 0) {
            const ThpPlanes planes{p.planes[0], p.planes[1], p.planes[2], p.video.width, p.video.height};
            if (thp_video_decode(slot.data + at, size, planes) != kThpVideoOk) {
                fail(p);
                return 0;
            }
            p.cur_frame = static_cast<int32_t>(slot.frame);
        } else if (p.components.kinds[c] == 1 && (p.flags & kThpHasAudio)) {
            ThpAudioBuffer& a = p.audio[p.audio_decode_index];
            const uint32_t samples = thp_audio_decode(a.data, p.header.max_audio_samples, slot.data + at, size,
                                                      kThpAudioInterleaved);
            // The mixer takes a nonzero frame count as a full buffer, so the samples are decoded
            // first, and count and read pointer then change together.
            const int32_t flag = os_disable_interrupts();
            a.frames = samples;
            a.cur = a.data;
            p.audio_decode_index = static_cast<uint8_t>((p.audio_decode_index + 1) % kThpAudioBuffers);
            os_restore_interrupts(flag);
        }
        at += size;
    }
    // The slot is given up only after all its components are decoded, as the read queued next may
    // overwrite it.
    slot.valid = 0;
    p.decode_index = static_cast<uint8_t>((p.decode_index + 1) % kThpFrameSlots);
    start_reads(p, 0);
    return 1;
}

int32_t movie_frame_position() {
    const ThpPlayer* p = player();
    return g_module.up && p != nullptr && p->stage == kThpStagePlaying ? p->cur_frame : -1;
}

// The header has to be read before the count means anything, so stages before its check answer -1.
int32_t movie_frame_count() {
    const ThpPlayer* p = player();
    return g_module.up && p != nullptr && p->stage >= kThpStageCheckHeader && p->stage <= kThpStagePlaying
               ? static_cast<int32_t>(p->header.num_frames)
               : -1;
}

int32_t movie_player_stage() {
    const ThpPlayer* p = player();
    return g_module.up && p != nullptr ? p->stage : 0;
}

int32_t movie_callback_mode() {
    const ThpPlayer* p = player();
    return g_module.up && p != nullptr ? p->mode : 0;
}

void movie_register_loader() { os_thread_allow(loader_main); }

// Affects the next movie_open; a movie under way keeps its own copy of the name. "none" makes
// movie_open answer 0 but leaves movie_open_file usable. A path too long for the buffer is refused
// rather than cut, and a refused path leaves the setting as it was.
int port_set_movie_file(const char* path) {
    if (path == nullptr) return 0;
    if (std::strcmp(path, "none") == 0) {
        g_module.no_movie = true;
        return 1;
    }
    if (std::strlen(path) >= kFileNameBytes || !dvd_file_exists(path)) return 0;
    std::snprintf(g_module.movie_file, sizeof g_module.movie_file, "%s", path);
    g_module.no_movie = false;
    return 1;
}

const ThpPlayer* movie_player() { return g_module.up ? player() : nullptr; }
