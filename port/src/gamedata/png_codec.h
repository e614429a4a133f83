#pragma once
// PNG pictures as 8-bit RGBA, rows packed, through libpng's simplified API.
// Any thread (no shared state).
#include <cstddef>
#include <cstdint>

// The pixels are allocated with malloc and freed by the caller with free.
int png_decode_rgba(const uint8_t* data, size_t size, int32_t max_side, uint8_t** pixels, uint32_t* width,
                    uint32_t* height, char* error, size_t error_size);
int png_encode_rgba(const uint8_t* pixels, uint32_t width, uint32_t height, uint8_t** out, size_t* out_size);
int png_available();
