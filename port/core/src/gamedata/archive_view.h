#pragma once
// A read-only view of an SBL archive's big-endian bytes, for the steps that
// inspect or rebuild archives without translating them (props, texture
// references). A word is a pointer when the relocation table lists its offset
// and its value lies inside the data; a scalar outside the data reads 0.
// Any thread (no shared state).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/byte_order.h"

// A joint record, and the flag bits of its word 1 that the walks read: an instance
// joint's children are another joint's, and a spline or particle joint holds no meshes.
inline constexpr uint32_t kJointBytes = 64;
inline constexpr uint32_t kJointInstance = 0x1000;
inline constexpr uint32_t kJointNoMeshes = 0x4020;

struct ArchiveView {
    const uint8_t* file = nullptr;
    uint32_t file_size = 0;
    const uint8_t* data = nullptr;
    uint32_t data_size = 0;
    uint32_t reloc_count = 0;
    uint32_t public_count = 0;
    uint32_t extern_count = 0;
    uint32_t header_word_14 = 0;
    std::vector<uint32_t> relocs;  // sorted

    uint32_t word(uint32_t offset) const {
        return uint64_t{offset} + 4 <= data_size ? platform::load_be32(data + offset) : 0;
    }
    uint16_t half(uint32_t offset) const {
        return uint64_t{offset} + 2 <= data_size ? platform::load_be16(data + offset) : 0;
    }
    float f32(uint32_t offset) const { return std::bit_cast<float>(word(offset)); }
    bool relocated(uint32_t offset) const;
    // The target offset, or -1 when the word is no pointer.
    int64_t pointer(uint32_t offset) const {
        if (uint64_t{offset} + 4 > data_size || !relocated(offset)) return -1;
        const uint32_t value = platform::load_be32(data + offset);
        return value < data_size ? int64_t{value} : -1;
    }
};

enum class ArchiveViewStatus {
    kOk,
    kTooSmall,     // no bytes or fewer than 32
    kBadHeader,    // the counts do not fit the file
};

// Reads the header and the tables and sorts the relocation entries.
ArchiveViewStatus archive_view_open(ArchiveView& view, const uint8_t* bytes, size_t size);
// The data offset of the last public symbol with this exact name whose data
// offset lies inside the data and whose name fits the file; -1 when none.
int64_t archive_view_public(const ArchiveView& view, const char* name);
