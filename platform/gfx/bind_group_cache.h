#pragma once
// Bind groups by the content of their descriptor: each distinct group is made
// once, stamped with the frame that last asked for it, and released once no
// frame has asked for it for more than 32 frames.
//
// Threads: requested on the FIFO processor (and for uniform windows on the
// render worker), fetched and swept on the render worker; one mutex, held for
// the whole of each operation, creation and release included.
#include <absl/container/flat_hash_map.h>

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/gpu/webgpu.h"

namespace platform::gfx {

// The id of a group: the layout and entry count seed the hash of the entries
// (zeroed padding included), so labels do not count and layouts do.
uint64_t bind_group_key(const WGPUBindGroupDescriptor& descriptor);

class BindGroupCache {
public:
    using Create = WGPUBindGroup (*)(const WGPUBindGroupDescriptor& descriptor);
    explicit BindGroupCache(Create create) : create_(create) {}
    ~BindGroupCache() { clear(); }
    BindGroupCache(const BindGroupCache&) = delete;
    BindGroupCache& operator=(const BindGroupCache&) = delete;

    // The group's id; a group seen first is made now, a failed creation kept as none.
    uint64_t request(const WGPUBindGroupDescriptor& descriptor, uint32_t frame);
    // The same, answering with a new reference to the group (or none).
    WGPUBindGroup request_group(const WGPUBindGroupDescriptor& descriptor, uint32_t frame);
    // A new reference to the group of that id, or none when it holds none or is gone.
    WGPUBindGroup find(uint64_t id);
    // On every 16th frame: releases the groups no frame asked for within the last 32.
    void sweep(uint32_t frame);
    void clear();
    bool contains(uint64_t id);
    size_t size();

private:
    struct Entry {
        WGPUBindGroup group;
        uint32_t last_used;
    };
    WGPUBindGroup request_locked(uint64_t id, const WGPUBindGroupDescriptor& descriptor, uint32_t frame);

    Create create_;
    std::mutex mutex_;
    absl::flat_hash_map<uint64_t, Entry> groups_;
};

}  // namespace platform::gfx
