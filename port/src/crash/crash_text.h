#pragma once
// Number forms and a fixed-buffer text builder for crash reports: no heap, no stdio,
// safe inside a signal handler.
#include <cstddef>
#include <cstdint>

// "0x" and upper-case hex digits, at least min_digits of them. Returns the length.
inline size_t crash_format_hex(char (&out)[24], uint64_t value, int min_digits) {
    char digits[16];
    int count = 0;
    do {
        digits[count++] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0 && count < 16);
    while (count < min_digits && count < 16) digits[count++] = '0';
    size_t length = 0;
    out[length++] = '0';
    out[length++] = 'x';
    while (count > 0) out[length++] = digits[--count];
    out[length] = '\0';
    return length;
}

// Signed decimal, "-" before negative numbers. Returns the length.
inline size_t crash_format_decimal(char (&out)[24], long long value) {
    char digits[20];
    int count = 0;
    unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    size_t length = 0;
    if (value < 0) out[length++] = '-';
    while (count > 0) out[length++] = digits[--count];
    out[length] = '\0';
    return length;
}

// Appends to a fixed buffer, always NUL-terminated; what does not fit is cut.
struct CrashText {
    char* data;
    size_t capacity;
    size_t length = 0;

    CrashText(char* buffer, size_t size) : data(buffer), capacity(size) {
        if (capacity > 0) data[0] = '\0';
    }
    void add(const char* text, size_t size) {
        for (size_t i = 0; i < size && length + 1 < capacity; ++i) data[length++] = text[i];
        if (capacity > 0) data[length] = '\0';
    }
    void add(const char* text) {
        size_t size = 0;
        while (text[size] != '\0') ++size;
        add(text, size);
    }
    void add_hex(uint64_t value, int min_digits) {
        char digits[24];
        add(digits, crash_format_hex(digits, value, min_digits));
    }
    void add_decimal(long long value) {
        char digits[24];
        add(digits, crash_format_decimal(digits, value));
    }
};
