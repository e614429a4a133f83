// The bind group cache.
#include "platform/gfx/bind_group_cache.h"

#include <xxhash.h>

namespace platform::gfx {

namespace {

// A bind group unused for this many frames or more is released at a sweep.
constexpr uint32_t kStaleFrames = 33;
// Sweeps run on frames divisible by this, so a stale group may stay up to 15 frames longer.
constexpr uint32_t kSweepInterval = 16;

}  // namespace

// Hashes the entries as raw bytes, padding included, so callers must zero their descriptors for
// equal bindings to share a key. Layout and count enter through the seed.
uint64_t bind_group_key(const WGPUBindGroupDescriptor& descriptor) {
    const uint64_t seed_values[2] = {reinterpret_cast<uintptr_t>(descriptor.layout), descriptor.entryCount};
    const uint64_t seed = XXH3_64bits(seed_values, sizeof seed_values);
    return XXH3_64bits_withSeed(descriptor.entries, descriptor.entryCount * sizeof(WGPUBindGroupEntry), seed);
}

// Creation happens under the lock, so two threads asking for one key cannot both create it. A null
// result is cached too, hence the null checks elsewhere.
WGPUBindGroup BindGroupCache::request_locked(uint64_t id, const WGPUBindGroupDescriptor& descriptor, uint32_t frame) {
    auto it = groups_.find(id);
    if (it != groups_.end()) {
        it->second.last_used = frame;
        return it->second.group;
    }
    WGPUBindGroup group = create_(descriptor);
    groups_.emplace(id, Entry{group, frame});
    return group;
}

uint64_t BindGroupCache::request(const WGPUBindGroupDescriptor& descriptor, uint32_t frame) {
    const uint64_t id = bind_group_key(descriptor);
    std::lock_guard<std::mutex> lock(mutex_);
    request_locked(id, descriptor, frame);
    return id;
}

WGPUBindGroup BindGroupCache::request_group(const WGPUBindGroupDescriptor& descriptor, uint32_t frame) {
    const uint64_t id = bind_group_key(descriptor);
    std::lock_guard<std::mutex> lock(mutex_);
    WGPUBindGroup group = request_locked(id, descriptor, frame);
    // The caller gets its own reference and must release it; the group then survives a sweep or
    // clear.
    if (group != nullptr) wgpuBindGroupAddRef(group);
    return group;
}

// Does not refresh last_used; only requests keep a group from going stale.
WGPUBindGroup BindGroupCache::find(uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = groups_.find(id);
    if (it == groups_.end() || it->second.group == nullptr) return nullptr;
    wgpuBindGroupAddRef(it->second.group);
    return it->second.group;
}

void BindGroupCache::sweep(uint32_t frame) {
    if (frame % kSweepInterval != 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = groups_.begin(); it != groups_.end();) {
        // At frame 48, a group last used at 15 is released, while one used at 16 stays until a
        // later sweep. Unsigned subtraction keeps the age right when the frame counter wraps.
        if (frame - it->second.last_used >= kStaleFrames) {
            if (it->second.group != nullptr) wgpuBindGroupRelease(it->second.group);
            // Steps to the next entry before this one is erased.
            groups_.erase(it++);
        } else {
            ++it;
        }
    }
}

void BindGroupCache::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [id, entry] : groups_) {
        if (entry.group != nullptr) wgpuBindGroupRelease(entry.group);
    }
    groups_.clear();
}

bool BindGroupCache::contains(uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    return groups_.contains(id);
}

size_t BindGroupCache::size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return groups_.size();
}

}  // namespace platform::gfx
