#pragma once
// Decoders for the compressed blocks of GCZ, WIA and RVZ. Every block is an
// independent stream that must produce exactly the expected number of bytes.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::dvd::disc_image {

// WIA/RVZ method numbers as the files store them.
enum class Compression : uint32_t { kNone = 0, kPurge = 1, kBzip2 = 2, kLzma = 3, kLzma2 = 4, kZstd = 5 };

// Parameters of a method, from the container's compressor data.
struct CompressorParams {
    uint32_t lzma_lc = 0, lzma_lp = 0, lzma_pb = 0;
    uint32_t dictionary_bytes = 0;
};

// Reads the compressor data of LZMA (5 bytes) or LZMA2 (1 byte).
bool parse_compressor_data(Compression method, const uint8_t* data, uint32_t length, CompressorParams& params,
                           std::string& error);

// Decodes one stream into exactly out_bytes bytes. Purge is not handled here
// (it needs the group's layout). The error names what went wrong, without context.
bool decompress_block(Compression method, const CompressorParams& params, const uint8_t* in, size_t in_bytes,
                      uint8_t* out, size_t out_bytes, std::string& error);

bool inflate_zlib(const uint8_t* in, size_t in_bytes, uint8_t* out, size_t out_bytes, std::string& error);

}  // namespace platform::dvd::disc_image
