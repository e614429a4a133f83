// Container detection and the caller's stream. Runs on whichever thread opens a
// disc; SourceFile reads are serialised by the disc that owns them.
#include "platform/dvd/disc_image/image_reader.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/base/byte_order.h"

namespace platform::dvd::disc_image {

namespace {

// Turns a caller's stream into a reader of the plain disc image inside it. open_image reads the
// first 0x20 bytes through SourceFile, turns away archives and short files, picks an opener by
// magic, and then checks the header again through the new reader. SourceFile::init has to succeed
// before that, because the size it stores bounds each read. Failures come back as false or null
// with one sentence in `error`, put together by the text helpers here.
constexpr uint32_t kGameCubeMagic = 0xC2339F3D;
constexpr uint32_t kWiiMagic = 0x5D1C9EA3;
constexpr uint32_t kGczMagicLe = 0xB10BC001;
constexpr uint32_t kTgcMagic = 0xAE0F38A2;

// Compares exactly four bytes, so `bytes` must hold at least four and `tag` must have four
// characters; a tag such as "WIA\x01" includes its final 1 in the match.
bool starts_with(const uint8_t* bytes, const char* tag) { return std::memcmp(bytes, tag, 4) == 0; }

// Archives a disc image is often shipped in, by their first bytes.
struct ArchiveMagic {
    const char* bytes;
    size_t count;
    const char* name;
};
constexpr ArchiveMagic kArchiveMagics[] = {
    {"PK\x03\x04", 4, "ZIP"},
    {"PK\x05\x06", 4, "ZIP"},   // an empty archive
    {"PK\x07\x08", 4, "ZIP"},   // a split one
    {"7z\xBC\xAF\x27\x1C", 6, "7z"},
    {"Rar!\x1A\x07", 6, "RAR"},
};

// `head` holds the file's first `bytes` bytes: an archive may be shorter than any
// disc image (an empty ZIP is 22 bytes).
const char* archive_name(const uint8_t* head, uint64_t bytes) {
    // The length test comes first, so a 5-byte file can match a four-byte ZIP signature but is not
    // compared with the six-byte ones.
    for (const ArchiveMagic& m : kArchiveMagics)
        if (bytes >= m.count && std::memcmp(head, m.bytes, m.count) == 0) return m.name;
    return nullptr;
}

}  // namespace

// Text past 511 characters is cut off: vsnprintf stops at the buffer's size and still writes the
// terminator, so a very long path shortens the message.
std::string text_printf(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

std::string byte_count(uint64_t bytes) {
    return text_printf(bytes == 1 ? "%llu byte" : "%llu bytes", static_cast<unsigned long long>(bytes));
}

std::string hex_bytes(const uint8_t* bytes, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += text_printf(i ? " %02x" : "%02x", bytes[i]);
    return text;
}

bool check_claimed_size(const char* form, uint64_t size, uint64_t block_bytes, std::string& error) {
    // Rounds the disc size up to whole blocks, so block_bytes must not be zero. With 2 MiB blocks,
    // 0x57058000 becomes 0x57200000; with 0x8000-byte blocks it is already a multiple and stays as
    // it is.
    const uint64_t limit = (kGameCubeDiscBytes + block_bytes - 1) / block_bytes * block_bytes;
    if (size <= limit) return true;
    error = text_printf("The %s image is damaged: it claims %llu bytes, more than any GameCube disc holds.", form,
                        (unsigned long long)size);
    return false;
}

SourceFile::SourceFile(const NodDiscStream& stream) : stream_(stream) {}

// Closes the stream even when init or a later open failed, unless disown() has cleared the
// callback first.
SourceFile::~SourceFile() {
    if (stream_.close) stream_.close(stream_.user);
}

bool SourceFile::init(std::string& error) {
    // A stream without a size callback is treated like one whose callback reports an error.
    const int64_t size = stream_.size ? stream_.size(stream_.user) : -1;
    if (size < 0) {
        error = "The disc image's size cannot be read.";
        return false;
    }
    size_ = uint64_t(size);
    return true;
}

bool SourceFile::read(uint64_t offset, void* out, uint64_t length, std::string& error) {
    // Testing the offset first keeps size_ - offset from wrapping, and offset + length is never
    // formed. With size 100, 20 bytes at 90 fail because only 10 remain; zero bytes at 100 pass.
    if (offset > size_ || length > size_ - offset) {
        error = text_printf("The disc image file ends at byte %llu, before the %s it needs at byte %llu "
                            "(the file is truncated or damaged).",
                            (unsigned long long)size_, byte_count(length).c_str(), (unsigned long long)offset);
        return false;
    }
    auto* dst = static_cast<uint8_t*>(out);
    // The callback may return less than asked: a 32-byte request answered with 20 bytes is
    // followed by one for 12 at offset + 20. On failure `out` may already be partly filled.
    while (length > 0) {
        const int64_t got = stream_.read_at(stream_.user, int64_t(offset), dst, length);
        if (got < 0) {
            error = text_printf("The disc image file cannot be read at byte %llu.", (unsigned long long)offset);
            return false;
        }
        // Zero would repeat the loop forever, and a count above the request would wrap `length`
        // and push `dst` past the buffer.
        if (got == 0 || uint64_t(got) > length) {
            error = text_printf("The disc image file ended early at byte %llu (it changed while open, or its "
                                "reported size is wrong).",
                                (unsigned long long)offset);
            return false;
        }
        dst += got;
        offset += uint64_t(got);
        length -= uint64_t(got);
    }
    return true;
}

std::unique_ptr<ImageReader> open_image(std::shared_ptr<SourceFile> file, const OpenSettings& settings,
                                        std::string& error) {
    uint8_t head[0x20] = {};
    const uint64_t file_size = file->size();
    // A file shorter than the header is read only as far as it goes, so the archive check can
    // still name it; the rest of `head` stays zero.
    if (!file->read(0, head, std::min<uint64_t>(file_size, sizeof head), error)) return nullptr;
    if (const char* archive = archive_name(head, file_size)) {
        error = text_printf("The file is a %s archive: unpack the disc image from it first.", archive);
        return nullptr;
    }
    // Comes after the archive check so that a 22-byte empty ZIP is reported as an archive and not
    // as a short file. From here on all of `head` is file data.
    if (file_size < sizeof head) {
        error = text_printf("The file is too short to be a disc image (%s).", byte_count(file_size).c_str());
        return nullptr;
    }

    std::unique_ptr<ImageReader> reader;
    // Signatures at offset 0 are tried before the disc magics at 0x18 and 0x1C, which mean
    // something only in a plain image. GCZ's magic is compared in little-endian order, TGC's in
    // big-endian.
    if (starts_with(head, "CISO")) {
        reader = open_ciso(file, error);
    } else if (load_le32(head) == kGczMagicLe) {
        reader = open_gcz(file, settings.verify_checksums, error);
    } else if (load_be32(head) == kTgcMagic) {
        reader = open_tgc(file, error);
    } else if (starts_with(head, "WBFS")) {
        reader = open_wbfs(file, error);
    } else if (starts_with(head, "WIA\x01")) {
        reader = open_wia(file, false, settings.verify_checksums, error);
    } else if (starts_with(head, "RVZ\x01")) {
        reader = open_wia(file, true, settings.verify_checksums, error);
    } else if (starts_with(head, "EGGS")) {
        error = "The file is an NFS image (a Wii game sold as a download for the Wii U); only GameCube disc "
                "images can be read.";
        return nullptr;
    } else if (load_be32(head + 0x18) == kWiiMagic) {
        error = "The file is a Wii disc image; only GameCube disc images can be read.";
        // With accept_missing_magic, whatever was not recognised above is opened as a plain image,
        // so this branch has to stay behind the other forms and the Wii check.
        return nullptr;
    } else if (load_be32(head + 0x1C) == kGameCubeMagic || settings.accept_missing_magic) {
        reader = open_gcm(file, error);
    } else {
        error = text_printf("The file is not a GameCube disc image in any supported form: it starts with %s "
                            "(unsupported container).",
                            hex_bytes(head, 8).c_str());
        return nullptr;
    }
    if (!reader) return nullptr;

    // Whatever the container, the plain image inside must be a GameCube disc.
    if (reader->size() < 0x440) {
        error = text_printf("The disc image is too short to hold a disc header (%s).",
                            byte_count(reader->size()).c_str());
        return nullptr;
    }
    uint8_t inner[0x20];
    if (!reader->read(0, inner, sizeof inner, error)) return nullptr;
    // For a plain image this repeats the earlier test; for a container it is the first look at the
    // disc inside.
    if (load_be32(inner + 0x18) == kWiiMagic) {
        error = text_printf("The %s image holds a Wii disc; only GameCube disc images can be read.", reader->form());
        return nullptr;
    }
    if (load_be32(inner + 0x1C) != kGameCubeMagic && !settings.accept_missing_magic) {
        error = text_printf("The %s image does not hold a GameCube disc (its header lacks the GameCube magic).",
                            reader->form());
        return nullptr;
    }
    return reader;
}

}  // namespace platform::dvd::disc_image
