#pragma once
// Bit fields of register words, shared by the GX API that writes registers
// and the handlers that decode them.
#include <cstdint>

namespace platform::gx {

constexpr uint32_t bits(uint32_t word, unsigned first, unsigned count) {
    return (word >> first) & ((count >= 32) ? ~0u : ((1u << count) - 1));
}

constexpr bool bit(uint32_t word, unsigned n) { return (word >> n) & 1; }

// A two's-complement field of `count` bits.
constexpr int32_t signed_bits(uint32_t word, unsigned first, unsigned count) {
    const uint32_t raw = bits(word, first, count);
    const uint32_t sign = 1u << (count - 1);
    return static_cast<int32_t>(raw ^ sign) - static_cast<int32_t>(sign);
}

// Bits [first, first + count) of a register word, read and written as T.
// Writing keeps the other bits and drops what does not fit.
template <unsigned First, unsigned Count, typename T = uint32_t>
struct Field {
    static_assert(Count > 0 && First + Count <= 32);
    static constexpr unsigned kFirst = First;
    static constexpr unsigned kCount = Count;
    static constexpr uint32_t kMask = (Count == 32 ? ~0u : (1u << Count) - 1) << First;

    static constexpr T get(uint32_t word) { return static_cast<T>((word & kMask) >> First); }
    static constexpr uint32_t set(uint32_t word, T value) {
        return (word & ~kMask) | ((static_cast<uint32_t>(value) << First) & kMask);
    }
    // The word with only this field set.
    static constexpr uint32_t of(T value) { return set(0, value); }
};

// A two's-complement field.
template <unsigned First, unsigned Count>
struct SignedField {
    static constexpr uint32_t kMask = Field<First, Count>::kMask;
    static constexpr int32_t get(uint32_t word) { return signed_bits(word, First, Count); }
    static constexpr uint32_t set(uint32_t word, int32_t value) {
        return Field<First, Count>::set(word, static_cast<uint32_t>(value));
    }
    static constexpr uint32_t of(int32_t value) { return set(0, value); }
};

// One of a row of like fields in one word (the stages of an order register),
// chosen at run time.
struct FieldAt {
    unsigned first;
    unsigned count;

    constexpr uint32_t mask() const { return ((count >= 32) ? ~0u : (1u << count) - 1) << first; }
    constexpr uint32_t get(uint32_t word) const { return bits(word, first, count); }
    constexpr uint32_t set(uint32_t word, uint32_t value) const {
        return (word & ~mask()) | ((value << first) & mask());
    }
};

}  // namespace platform::gx
