#pragma once
// A run of bits inside a packed byte or word, named once where the record is
// declared: Field::get(word) and Field::set(word, value).
#include <cstdint>

template <unsigned First, unsigned Count>
struct BitField {
    static constexpr uint32_t kMask = ((1u << Count) - 1u) << First;

    template <typename Word>
    static constexpr uint32_t get(Word word) {
        return (static_cast<uint32_t>(word) & kMask) >> First;
    }
    template <typename Word>
    static constexpr void set(Word& word, uint32_t value) {
        word = static_cast<Word>((static_cast<uint32_t>(word) & ~kMask) | ((value << First) & kMask));
    }
};
