#pragma once
// Builds SBL archives in code for tests: structures are laid out in a data
// section in the console's big-endian form, pointer words are listed in the
// relocation table, and public symbols name the structures a loader starts
// from. The bytes it returns are what a disc's .dat file would hold.
#include <cstdint>
#include <string>
#include <vector>

class SblArchiveWriter {
public:
    // Reserves `size` zeroed bytes of the data section at `alignment`; returns their offset.
    uint32_t reserve(uint32_t size, uint32_t alignment = 4);
    // Appends raw bytes (vertex arrays, display lists, key streams, names); returns their offset.
    uint32_t add_bytes(const void* data, uint32_t size, uint32_t alignment = 4);
    uint32_t add_string(const std::string& text);

    void u8(uint32_t offset, uint8_t value);
    void u16(uint32_t offset, uint16_t value);
    void u32(uint32_t offset, uint32_t value);
    void f32(uint32_t offset, float value);
    // A pointer word at `offset` to the data at `target`, listed in the relocation table.
    void pointer(uint32_t offset, uint32_t target);
    // A word at `offset` that holds a value the relocation table does not list.
    void unrelocated(uint32_t offset, uint32_t value) { u32(offset, value); }

    void add_public(const std::string& name, uint32_t offset);
    void add_extern(const std::string& name, uint32_t offset);

    // The whole archive: header, data, relocations, public and extern symbols, names.
    std::vector<uint8_t> finish() const;
    const std::vector<uint8_t>& data() const { return data_; }

private:
    struct Symbol {
        uint32_t offset;
        std::string name;
    };
    std::vector<uint8_t> data_;
    std::vector<uint32_t> relocations_;
    std::vector<Symbol> publics_;
    std::vector<Symbol> externs_;
};
