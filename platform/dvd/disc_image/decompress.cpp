// Thin wrappers over zlib, bzip2, liblzma and zstd with exact-size checks.
// Stateless: safe on any thread.
#include "platform/dvd/disc_image/decompress.h"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/base/byte_order.h"
#include "platform/dvd/disc_image/image_reader.h"

namespace platform::dvd::disc_image {

namespace {

// Shared by all methods for short, overlong and corrupt streams alike. It is a clause, not a
// sentence, so that a caller can put its own context in front, as the GCZ reader does with the
// block number.
const char* const kWrongSize = "its compressed data does not decompress to its size";

// Each block is decoded by a fresh decoder, so no dictionary larger than the
// output can ever be referenced; capping it avoids allocating a claimed 4 GiB.
uint32_t usable_dictionary(uint32_t claimed, size_t out_bytes) {
    // A claim of 4 GiB for a 2 MiB block becomes 2 MiB; for a 100-byte block it becomes liblzma's
    // minimum of 4096. Smaller claims pass unchanged.
    const uint64_t cap = std::max<uint64_t>(LZMA_DICT_SIZE_MIN, out_bytes);
    return uint32_t(std::min<uint64_t>(claimed, cap));
}

// Decodes a headerless stream, so everything the decoder must know comes in through the filter
// chain, which has to end with LZMA_VLI_UNKNOWN.
bool run_lzma(const lzma_filter* filters, const uint8_t* in, size_t in_bytes, uint8_t* out, size_t out_bytes,
              std::string& error) {
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_decoder(&stream, filters) != LZMA_OK) {
        error = "its LZMA settings are invalid";
        return false;
    }
    stream.next_in = in;
    stream.avail_in = in_bytes;
    stream.next_out = out;
    stream.avail_out = out_bytes;
    lzma_ret ret = LZMA_OK;
    // Streams may lack an end marker: stop once the expected bytes are out.
    while (stream.avail_out > 0) {
        // LZMA_FINISH says that no more input will follow. If the input runs out early, liblzma
        // reports LZMA_BUF_ERROR once it makes no progress, so a truncated stream leaves the loop.
        ret = lzma_code(&stream, LZMA_FINISH);
        if (ret != LZMA_OK) break;
    }
    const bool full = stream.avail_out == 0;
    lzma_end(&stream);
    // Full output with LZMA_OK is the normal end of a stream without an end marker. An error code
    // counts as failure even if the last call filled the output.
    if (!full || (ret != LZMA_OK && ret != LZMA_STREAM_END)) {
        error = kWrongSize;
        return false;
    }
    return true;
}

}  // namespace

bool parse_compressor_data(Compression method, const uint8_t* data, uint32_t length, CompressorParams& params,
                           std::string& error) {
    // Methods without compressor data keep these zeros and succeed without data being read.
    params = {};
    if (method == Compression::kLzma) {
        // The byte packs (pb * 5 + lp) * 9 + lc with lc below 9 and lp and pb below 5, hence the
        // limit 9 * 5 * 5 = 225. For 0x5D (93) the divisions below give lc 3, lp 0, pb 2.
        // Combinations liblzma does not support are refused later, when run_lzma starts the
        // decoder.
        if (length < 5 || data[0] >= 225) {
            error = "its LZMA parameters are invalid";
            return false;
        }
        params.lzma_lc = data[0] % 9;
        params.lzma_lp = (data[0] / 9) % 5;
        params.lzma_pb = data[0] / 45;
        params.dictionary_bytes = load_le32(data + 1);
    } else if (method == Compression::kLzma2) {
        if (length < 1 || data[0] > 40) {
            error = "its LZMA2 parameters are invalid";
            return false;
        }
        const uint32_t p = data[0];
        // Sizes alternate between 2 and 3 times a power of two: p = 0 gives 2 << 11 = 4096, p = 1
        // gives 3 << 11 = 6144, p = 39 gives 3 << 30. The next step would be 2 << 31, which does
        // not fit 32 bits, so 40 stands for the largest value.
        params.dictionary_bytes = p == 40 ? 0xFFFFFFFFu : (2u + (p & 1)) << (p / 2 + 11);
    }
    return true;
}

bool inflate_zlib(const uint8_t* in, size_t in_bytes, uint8_t* out, size_t out_bytes, std::string& error) {
    // zlib counts in unsigned int; a larger size would be cut silently by the casts below.
    if (in_bytes > UINT_MAX || out_bytes > UINT_MAX) {
        error = kWrongSize;
        return false;
    }
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        error = "the zlib decoder cannot start";
        return false;
    }
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = uInt(in_bytes);
    stream.next_out = out;
    stream.avail_out = uInt(out_bytes);
    // One call is enough because the whole input and output are at hand. Z_STREAM_END also means
    // the stream's own checksum matched. Both tests are needed: a short stream ends with room
    // left, and an overlong one fills the output without reaching its end.
    const int ret = inflate(&stream, Z_FINISH);
    const bool full = stream.avail_out == 0;
    inflateEnd(&stream);
    if (ret != Z_STREAM_END || !full) {
        error = kWrongSize;
        return false;
    }
    return true;
}

bool decompress_block(Compression method, const CompressorParams& params, const uint8_t* in, size_t in_bytes,
                      uint8_t* out, size_t out_bytes, std::string& error) {
    switch (method) {
    case Compression::kNone:
        if (in_bytes != out_bytes) {
            error = "its stored size differs from its size";
            return false;
        }
        // memcpy must not get null pointers even for zero bytes, and an empty block may have them.
        if (in_bytes) std::memcpy(out, in, in_bytes);
        return true;
    case Compression::kBzip2: {
        if (in_bytes > UINT_MAX || out_bytes > UINT_MAX) {
            error = kWrongSize;
            return false;
        }
        // Goes in as the room in out and comes back as the bytes written, so a short stream shows
        // up as a smaller number.
        unsigned int produced = unsigned(out_bytes);
        const int ret = BZ2_bzBuffToBuffDecompress(reinterpret_cast<char*>(out), &produced,
                                                   const_cast<char*>(reinterpret_cast<const char*>(in)),
                                                   unsigned(in_bytes), 0, 0);
        if (ret != BZ_OK || produced != out_bytes) {
            error = kWrongSize;
            return false;
        }
        return true;
    }
    case Compression::kLzma: {
        lzma_options_lzma options{};
        // The preset fills the fields that the container does not supply; it returns true on
        // failure. The stream's own values then replace the preset's.
        if (lzma_lzma_preset(&options, 0)) {
            error = "the LZMA decoder cannot start";
            return false;
        }
        options.lc = params.lzma_lc;
        options.lp = params.lzma_lp;
        options.pb = params.lzma_pb;
        options.dict_size = usable_dictionary(params.dictionary_bytes, out_bytes);
        const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
        return run_lzma(filters, in, in_bytes, out, out_bytes, error);
    }
    case Compression::kLzma2: {
        lzma_options_lzma options{};
        if (lzma_lzma_preset(&options, 0)) {
            error = "the LZMA2 decoder cannot start";
            return false;
        }
        // Only the dictionary size is set, since LZMA2 chunks carry lc, lp and pb themselves.
        options.dict_size = usable_dictionary(params.dictionary_bytes, out_bytes);
        const lzma_filter filters[] = {{LZMA_FILTER_LZMA2, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
        return run_lzma(filters, in, in_bytes, out, out_bytes, error);
    }
    case Compression::kZstd: {
        const size_t produced = ZSTD_decompress(out, out_bytes, in, in_bytes);
        // An error comes back encoded in the size, so it is tested as well as the exact length.
        if (ZSTD_isError(produced) || produced != out_bytes) {
            error = kWrongSize;
            return false;
        }
        return true;
    }
    case Compression::kPurge:
        break;
    }
    // Reached for Purge and for any number outside the enum that was cast from a file.
    error = "its compression method is not handled here";
    return false;
}

}  // namespace platform::dvd::disc_image
