#pragma once
// Rounding sizes, offsets and addresses to a power-of-two alignment: the console's
// 32-byte cache lines, 4-byte words and the GPU's buffer offsets all go through these.
#include <cstdint>
#include <type_traits>

namespace platform {

// `alignment` must be a power of two.
template <typename T>
constexpr T align_up(T value, std::type_identity_t<T> alignment) {
    static_assert(std::is_unsigned_v<T>, "align an unsigned size, offset or address");
    return (value + alignment - 1) & ~(alignment - 1);
}

template <typename T>
constexpr T align_down(T value, std::type_identity_t<T> alignment) {
    static_assert(std::is_unsigned_v<T>, "align an unsigned size, offset or address");
    return value & ~(alignment - 1);
}

template <typename T>
T* align_up(T* pointer, uintptr_t alignment) {
    return reinterpret_cast<T*>(align_up(reinterpret_cast<uintptr_t>(pointer), alignment));
}

}  // namespace platform
