#pragma once
// The console's audio interface (AI) and audio memory (ARAM) over the host.
// The AI is no timer: the frame pacer's `audio_pace_step` runs its ticks, 200 a
// second at 60 retraces a second. Each tick hands the buffer set at the previous
// tick to the audio output and then calls the DMA callback (the AX frame).
//
// Threads: main thread only.
#include <cstddef>
#include <cstdint>

using AIDCallback = void (*)();
using ARQCallback = void (*)(void* request);

namespace platform::audio {

// What the AI and the pacer need of the audio output; installed by the port.
struct AiOutput {
    void (*push)(const int16_t* frames, uint32_t count);  // right sample first in each frame
    void (*flush)();
};
void set_ai_output(const AiOutput& output);

}  // namespace platform::audio

AIDCallback AIRegisterDMACallback(AIDCallback callback);
void ai_set_dma_buffer(void* buffer, uint32_t length_bytes);
void ai_dma_start();
void ai_dma_stop();
void ai_dma_reset();
bool ai_dma_enabled();
uint32_t ai_dma_length();
uint32_t ai_dma_address();
void* ai_dma_buffer();
bool ai_dma_active();
void ai_tick();
uint32_t ai_tick_count();

// Runs the AI ticks one retrace makes due (200 per 60 retraces), then flushes the
// output's stage. Called first in every retrace wait.
void audio_pace_step();
// The pacing accumulator belongs to the AX module: AXInit clears it.
void ai_pace_reset();

// ARAM: one zeroed block addressed by 32-bit offsets; the first 16 KiB are reserved.
inline constexpr uint32_t kAramReservedBytes = 0x4000;
uint32_t ARInit(uint32_t* stack, uint32_t entries);
uint32_t aram_alloc(uint32_t length);
uint32_t aram_free(uint32_t* length);
bool aram_initialized();
uint32_t aram_size();
uint8_t* aram_base();
// base + address when ARAM exists and address < size, else null.
uint8_t* aram_pointer(uint32_t address);
// Checked lookup of a whole range: null unless [address, address + length) lies in ARAM.
uint8_t* aram_range(uint32_t address, uint32_t length);
// Type 0 copies main memory at `source` to ARAM at `destination`; any other type
// copies ARAM at `source` to main memory at `destination`. A missing side or an
// ARAM range outside the block skips the copy; the callback runs either way.
void arq_post_immediate(void* request, uint32_t owner, uint32_t type, uint32_t priority, uintptr_t source,
                        uintptr_t destination, uint32_t length, ARQCallback callback);

namespace platform::audio {
// Frees ARAM and clears the AI state (tests and shutdown).
void reset_for_tests();
}  // namespace platform::audio
