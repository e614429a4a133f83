// The sampler cache.
#include "platform/gfx/sampler_cache.h"

#include <absl/container/flat_hash_map.h>
#include <xxhash.h>

#include <mutex>

#include "platform/gfx/renderer.h"
#include "platform/gpu/gpu_device.h"

namespace platform::gfx {

namespace {

// The key spans 38 bytes: six 4-byte enums, two floats, the compare function and the 16-bit
// anisotropy (24 + 8 + 4 + 2). The chain pointer and label before it and the padding after it stay
// out, so descriptors that differ by label alone share one sampler.
constexpr size_t kKeyFirst = offsetof(WGPUSamplerDescriptor, addressModeU);
constexpr size_t kKeyEnd = offsetof(WGPUSamplerDescriptor, maxAnisotropy) + sizeof(uint16_t);
static_assert(kKeyEnd - kKeyFirst == 38);

struct SamplerCache {
    std::mutex mutex;
    absl::flat_hash_map<uint64_t, WGPUSampler> samplers;
    ~SamplerCache() {
        for (auto& [key, sampler] : samplers) {
            if (sampler != nullptr) wgpuSamplerRelease(sampler);
        }
    }
};

SamplerCache& cache() {
    static SamplerCache c;
    return c;
}

}  // namespace

uint64_t sampler_key(const WGPUSamplerDescriptor& descriptor) {
    return XXH3_64bits(reinterpret_cast<const uint8_t*>(&descriptor) + kKeyFirst, kKeyEnd - kKeyFirst);
}

// Lookup and creation share one lock, so two threads asking for the same state cannot both create
// it. A null result is stored like any other and handed back until clear_samplers runs.
WGPUSampler cache_sampler(const WGPUSamplerDescriptor& descriptor) {
    const uint64_t key = sampler_key(descriptor);
    SamplerCache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    auto it = c.samplers.find(key);
    if (it == c.samplers.end()) {
        it = c.samplers.emplace(key, wgpuDeviceCreateSampler(platform::gpu::device_handle(), &descriptor)).first;
    }
    // The caller's reference is taken under the lock, before a concurrent clear could release the
    // cache's own.
    if (it->second != nullptr) wgpuSamplerAddRef(it->second);
    return it->second;
}

size_t cached_sampler_count() {
    SamplerCache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.samplers.size();
}

void clear_samplers() {
    SamplerCache& c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    for (auto& [key, sampler] : c.samplers) {
        if (sampler != nullptr) wgpuSamplerRelease(sampler);
    }
    c.samplers.clear();
}

void clear_binding_caches() {
    clear_bind_groups();
    clear_samplers();
}

}  // namespace platform::gfx
