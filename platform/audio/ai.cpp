// Threads: main thread only (the pacer, the sound driver's shutdown wait, tests).
#include "platform/audio/ai.h"

#include <cstring>

#include "platform/audio/ax.h"
#include "platform/base/log.h"
#include "platform/base/start_config.h"
#include "platform/os/os_memory.h"

namespace {

// Models a DMA-style audio feed and a block of audio memory on top of two file-wide state records.
// audio_pace_step turns retraces into AI ticks; each tick pushes the current buffer through the
// installed output hooks and then runs the DMA callback, which is expected to set the next buffer.
// ARInit maps the memory block, after which aram_alloc and aram_free move a single top mark up and
// down, and arq_post_immediate copies in or out of the block at once through the checked
// aram_range.
constexpr uint32_t kAiTicksPerSecond = 200;
constexpr uint32_t kRetracesPerSecond = 60;
// One stereo frame of two 16-bit samples; a shorter buffer would push zero frames.
constexpr uint32_t kMinPushBytes = 4;

const platform::LogModule kLog{"platform::ar"};

struct AiState {
    AIDCallback callback = nullptr;
    void* buffer = nullptr;
    uint32_t length = 0;
    bool enabled = false;
    uint32_t ticks = 0;
    uint32_t pace = 0;
};

struct AramState {
    uint8_t* base = nullptr;
    uint32_t size = 0;
    bool initialized = false;
    uint32_t top = 0;
    uint32_t* stack = nullptr;
    uint32_t free_entries = 0;
    uint32_t recorded = 0;  // lengths on the stack
};

AiState g_ai;
AramState g_aram;
platform::audio::AiOutput g_output{};

}  // namespace

namespace platform::audio {

void set_ai_output(const AiOutput& output) { g_output = output; }

void reset_for_tests() {
    // Unmaps first, because the assignment below forgets the address and size. The installed
    // output hooks stay.
    platform::os::unmap_pages(g_aram.base, g_aram.size);
    g_aram = AramState{};
    g_ai = AiState{};
}

}  // namespace platform::audio

AIDCallback AIRegisterDMACallback(AIDCallback callback) {
    AIDCallback previous = g_ai.callback;
    g_ai.callback = callback;
    return previous;
}

void ai_set_dma_buffer(void* buffer, uint32_t length_bytes) {
    g_ai.buffer = buffer;
    g_ai.length = length_bytes;
}

void ai_dma_start() { g_ai.enabled = true; }
void ai_dma_stop() { g_ai.enabled = false; }

// Leaves the DMA running with no buffer: the next tick pushes nothing but still calls the
// callback, which can then supply the first buffer. The callback, tick count and pace are kept.
void ai_dma_reset() {
    g_ai.buffer = nullptr;
    g_ai.length = 0;
    g_ai.enabled = true;
}

bool ai_dma_enabled() { return g_ai.enabled; }
uint32_t ai_dma_length() { return g_ai.length; }
// Only the low 30 bits of the host pointer, so it can't be turned back into one; ai_dma_buffer
// gives the real pointer.
uint32_t ai_dma_address() { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(g_ai.buffer) & 0x3FFFFFFFu); }
void* ai_dma_buffer() { return g_ai.buffer; }
bool ai_dma_active() { return g_ai.callback != nullptr && g_ai.enabled; }
uint32_t ai_tick_count() { return g_ai.ticks; }

void ai_tick() {
    if (!g_ai.enabled) return;
    ++g_ai.ticks;
    // The buffer pushed is the one the callback set at the previous tick, so the
    // device plays one AX frame behind the mixer.
    if (g_ai.buffer != nullptr && g_ai.length >= kMinPushBytes && g_output.push != nullptr)
        g_output.push(static_cast<const int16_t*>(g_ai.buffer), g_ai.length / 4);
    if (g_ai.callback != nullptr) g_ai.callback();
}

void ai_pace_reset() { g_ai.pace = 0; }

void audio_pace_step() {
    // Returns before adding to the pace, so idle time builds up no burst of ticks.
    if (!ax_is_up() && !ai_dma_active()) return;
    g_ai.pace += kAiTicksPerSecond;
    // The remainder carries over: from zero, three retraces run 3, 3 and 4 ticks (200 leaves 20,
    // 220 leaves 40, 240 leaves 0), which is 10 per 3 retraces.
    while (g_ai.pace >= kRetracesPerSecond) {
        g_ai.pace -= kRetracesPerSecond;
        ai_tick();
    }
    if (g_output.flush != nullptr) g_output.flush();
}

uint32_t ARInit(uint32_t* stack, uint32_t entries) {
    uint32_t size = platform::config().mem2Size;
    if (size == 0) {
        kLog.warn("ARInit called but no mem2Size specified in PlatformConfig. ARAM will not be available!");
        return 0;
    }
    // A repeated call keeps the block, the top mark and the first caller's stack; the new
    // arguments are ignored.
    if (g_aram.initialized) return kAramReservedBytes;
    g_aram.base = static_cast<uint8_t*>(platform::os::map_zeroed_pages(size));
    if (g_aram.base == nullptr) kLog.fatal("Failed to allocate ARAM!");
    g_aram.size = size;
    kLog.debug("Initialized 0x{:X} bytes of ARAM!", size);
    g_aram.top = kAramReservedBytes;
    g_aram.free_entries = entries;
    g_aram.stack = stack;
    g_aram.recorded = 0;
    g_aram.initialized = true;
    return kAramReservedBytes;
}

// The lengths go onto the caller's stack while it has room; without a stack (the
// sound driver passes none) or past its entries nothing is recorded, and a free with
// nothing recorded changes nothing.
uint32_t aram_alloc(uint32_t length) {
    const uint32_t address = g_aram.top;
    g_aram.top += length;
    if (g_aram.stack != nullptr && g_aram.free_entries > 0) {
        *g_aram.stack++ = length;
        --g_aram.free_entries;
        ++g_aram.recorded;
    }
    return address;
}

uint32_t aram_free(uint32_t* length) {
    if (g_aram.recorded == 0) {
        if (length != nullptr) *length = 0;
        return g_aram.top;
    }
    // The stack pointer rests one past the last recorded length, so it steps back before reading.
    // After ARInit, allocating 0x100 moves the top from 0x4000 to 0x4100, and this free brings it
    // back to 0x4000.
    const uint32_t popped = *--g_aram.stack;
    --g_aram.recorded;
    if (length != nullptr) *length = popped;
    g_aram.top -= popped;
    ++g_aram.free_entries;
    return g_aram.top;
}

bool aram_initialized() { return g_aram.initialized; }
uint32_t aram_size() { return g_aram.size; }
uint8_t* aram_base() { return g_aram.base; }

uint8_t* aram_pointer(uint32_t address) {
    if (g_aram.base == nullptr || address >= g_aram.size) return nullptr;
    return g_aram.base + address;
}

uint8_t* aram_range(uint32_t address, uint32_t length) {
    // Subtracting on the right avoids the wrap that address + length could have. An empty range
    // exactly at the end is accepted.
    if (g_aram.base == nullptr || address > g_aram.size || length > g_aram.size - address) return nullptr;
    return g_aram.base + address;
}

void arq_post_immediate(void* request, uint32_t, uint32_t type, uint32_t, uintptr_t source, uintptr_t destination,
                        uint32_t length, ARQCallback callback) {
    if (type == 0) {
        // The 64-bit value is tested before narrowing; otherwise 0x100004000 would pass as 0x4000.
        uint8_t* to = destination <= UINT32_MAX ? aram_range(static_cast<uint32_t>(destination), length) : nullptr;
        if (to != nullptr && source != 0) std::memcpy(to, reinterpret_cast<const void*>(source), length);
    } else {
        const uint8_t* from = source <= UINT32_MAX ? aram_range(static_cast<uint32_t>(source), length) : nullptr;
        if (from != nullptr && destination != 0) std::memcpy(reinterpret_cast<void*>(destination), from, length);
    }
    if (callback != nullptr) callback(request);
}
