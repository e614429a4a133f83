#pragma once
// The vground group's model archive: one textured quad whose texture slot has
// empty pixels and, in a `texture_refs` table, names the image of a scenery
// piece that fills it. Built in the disc's archive form (big-endian, every
// pointer word relative to the data section and listed in the relocation table).
// No state.
#include <cstdint>
#include <vector>

struct TexrefFixture {
    uint16_t width = 8;
    uint16_t height = 8;
    uint32_t format = 14;  // GX numbering: 14 CMPR, 1 I8, 9 C8
    const char* source = "local:3:5";
    uint32_t image = 0;
    bool pixels_on_object = false;  // the slot's pixel pointer names the vertex descriptions
    bool without_refs = false;      // no `texture_refs` root
};

std::vector<uint8_t> selftest_texref_archive(const TexrefFixture& fixture);
