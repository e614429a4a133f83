/*
 * Lays out an SBL archive in memory: callers append blocks to one growing data section and get
 * back offsets, not addresses, because the section can move as it grows. The field writers fill
 * reserved bytes big-endian, while pointer words and symbols are noted in side lists. finish()
 * joins header, data and those lists into the file's bytes, so it has to come after the last
 * write.
 */
#include "tests/support/sbl_archive_writer.h"

#include <cstring>

#include "platform/base/byte_order.h"

// Padding is counted from the start of the data section: with 5 bytes present and alignment 4,
// three zeros go in and the block starts at 8. Alignment must not be 0.
uint32_t SblArchiveWriter::reserve(uint32_t size, uint32_t alignment) {
    while (data_.size() % alignment != 0) data_.push_back(0);
    const auto offset = static_cast<uint32_t>(data_.size());
    data_.resize(data_.size() + size, 0);
    return offset;
}

uint32_t SblArchiveWriter::add_bytes(const void* data, uint32_t size, uint32_t alignment) {
    const uint32_t offset = reserve(size, alignment);
    if (size != 0) std::memcpy(data_.data() + offset, data, size);
    return offset;
}

uint32_t SblArchiveWriter::add_string(const std::string& text) {
    return add_bytes(text.c_str(), static_cast<uint32_t>(text.size() + 1), 1);
}

void SblArchiveWriter::u8(uint32_t offset, uint8_t value) { data_.at(offset) = value; }
// at() checks the field's last byte and the pointer then steps back to its first, so a field that
// runs past the end of the data throws std::out_of_range before anything is written.
void SblArchiveWriter::u16(uint32_t offset, uint16_t value) { platform::store_be16(&data_.at(offset + 1) - 1, value); }
void SblArchiveWriter::u32(uint32_t offset, uint32_t value) { platform::store_be32(&data_.at(offset + 3) - 3, value); }
void SblArchiveWriter::f32(uint32_t offset, float value) { platform::store_be_f32(&data_.at(offset + 3) - 3, value); }

void SblArchiveWriter::pointer(uint32_t offset, uint32_t target) {
    u32(offset, target);
    relocations_.push_back(offset);
}

void SblArchiveWriter::add_public(const std::string& name, uint32_t offset) { publics_.push_back({offset, name}); }
void SblArchiveWriter::add_extern(const std::string& name, uint32_t offset) { externs_.push_back({offset, name}); }

std::vector<uint8_t> SblArchiveWriter::finish() const {
    std::vector<uint8_t> names;
    std::vector<uint32_t> public_names, extern_names;
    for (const Symbol& s : publics_) {
        public_names.push_back(static_cast<uint32_t>(names.size()));
        names.insert(names.end(), s.name.begin(), s.name.end());
        names.push_back(0);
    }
    for (const Symbol& s : externs_) {
        extern_names.push_back(static_cast<uint32_t>(names.size()));
        names.insert(names.end(), s.name.begin(), s.name.end());
        names.push_back(0);
    }
    std::vector<uint8_t> data = data_;
    while (data.size() % 4 != 0) data.push_back(0);
    // The header takes 0x20 bytes, a relocation 4 and a symbol 8. Ten data bytes padded to 12, one
    // relocation and one public named "a" give 32 + 12 + 4 + 8 + 2 = 58.
    const size_t total = 0x20 + data.size() + 4 * relocations_.size() + 8 * publics_.size() + 8 * externs_.size() +
                         names.size();
    std::vector<uint8_t> out(total, 0);
    uint8_t* p = out.data();
    platform::store_be32(p + 0x00, static_cast<uint32_t>(total));
    platform::store_be32(p + 0x04, static_cast<uint32_t>(data.size()));
    platform::store_be32(p + 0x08, static_cast<uint32_t>(relocations_.size()));
    platform::store_be32(p + 0x0C, static_cast<uint32_t>(publics_.size()));
    platform::store_be32(p + 0x10, static_cast<uint32_t>(externs_.size()));
    size_t at = 0x20;
    std::memcpy(p + at, data.data(), data.size());
    at += data.size();
    for (uint32_t r : relocations_) {
        platform::store_be32(p + at, r);
        at += 4;
    }
    for (size_t i = 0; i < publics_.size(); ++i) {
        platform::store_be32(p + at, publics_[i].offset);
        platform::store_be32(p + at + 4, public_names[i]);
        at += 8;
    }
    for (size_t i = 0; i < externs_.size(); ++i) {
        platform::store_be32(p + at, externs_[i].offset);
        platform::store_be32(p + at + 4, extern_names[i]);
        at += 8;
    }
    if (!names.empty()) std::memcpy(p + at, names.data(), names.size());
    return out;
}
