#pragma once
// Sizes of vertex attributes as the vertex data lays them out: components per
// attribute by its count setting, bytes per component by its type.
#include <cstdint>

namespace platform::gx {

// Bytes of one component; fatal for a type the attribute does not have.
uint8_t comp_type_size(uint32_t attribute, uint32_t type);
// Components of an attribute; fatal for a count setting it does not have.
uint8_t comp_cnt_count(uint32_t attribute, uint32_t count);

}  // namespace platform::gx
