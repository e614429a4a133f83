#pragma once
// A test's bytes as the texture layer's view of a caller's bytes.
#include <cstdint>
#include <vector>

#include "platform/texture/texture_convert.h"

namespace test_support {

inline platform::texture::ByteSpan span(const std::vector<uint8_t>& bytes) { return {bytes.data(), bytes.size()}; }

}  // namespace test_support
