// File and memory streams. A stream is used by one disc, which serialises reads.
#include "platform/dvd/disc_image/disc_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dvd/disc_image/image_reader.h"

namespace platform::dvd::disc_image {

namespace {

// Returns the bytes read, which are fewer than length only at the end of the file, or -1 on
// failure. The descriptor itself is packed into the user pointer.
int64_t file_read_at(void* user, int64_t offset, void* buffer, uint64_t length) {
    if (offset < 0 || !buffer) return -1;
    const int fd = int(reinterpret_cast<intptr_t>(user));
    uint64_t total = 0;
    while (total < length) {
        // pread may deliver less than asked, so the loop goes on from total. It leaves the
        // descriptor's file position alone.
        const ssize_t got = pread(fd, static_cast<uint8_t*>(buffer) + total, length - total, offset + int64_t(total));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        total += uint64_t(got);
    }
    return int64_t(total);
}

int64_t file_size(void* user) {
    struct stat info;
    if (fstat(int(reinterpret_cast<intptr_t>(user)), &info) != 0) return -1;
    return info.st_size;
}

void file_close(void* user) { close(int(reinterpret_cast<intptr_t>(user))); }

using SharedBytes = std::shared_ptr<const std::vector<uint8_t>>;

// user points to a heap-allocated shared_ptr, not to the bytes, hence the double dereference.
int64_t memory_read_at(void* user, int64_t offset, void* buffer, uint64_t length) {
    const auto& bytes = **static_cast<SharedBytes*>(user);
    if (offset < 0 || !buffer) return -1;
    // Reading at or past the end gives 0 bytes, as a file does, and this keeps the subtraction
    // below from wrapping. With 10 bytes held, offset 8 and length 4 yield 2.
    if (uint64_t(offset) >= bytes.size()) return 0;
    const uint64_t count = std::min<uint64_t>(length, bytes.size() - uint64_t(offset));
    std::memcpy(buffer, bytes.data() + offset, count);
    return int64_t(count);
}

int64_t memory_size(void* user) { return int64_t((*static_cast<SharedBytes*>(user))->size()); }

// Drops this stream's share; the bytes go when their last owner does.
void memory_close(void* user) { delete static_cast<SharedBytes*>(user); }

}  // namespace

bool make_file_stream(const std::string& path, NodDiscStream& out, std::string& error) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = text_printf("Cannot open %s: %s.", path.c_str(), std::strerror(errno));
        return false;
    }
    // Descriptor 0 is valid and makes user null, so a null user does not mean an unopened stream.
    out = {reinterpret_cast<void*>(intptr_t(fd)), file_read_at, file_size, file_close};
    return true;
}

NodDiscStream make_memory_stream(std::shared_ptr<const std::vector<uint8_t>> bytes) {
    // The new shared_ptr belongs to the returned struct and is freed only by its close callback,
    // which must run exactly once.
    return {new SharedBytes(std::move(bytes)), memory_read_at, memory_size, memory_close};
}

namespace {

// Takes over the stream in either case: a failed open closes it here, so callers have nothing to
// clean up.
NodHandle* open_disc_stream(NodDiscStream stream, const NodDiscOptions& options, std::string& error) {
    NodHandle* disc = nullptr;
    if (nod_disc_open_stream(&stream, &options, &disc) != 0) {
        // The message is copied before close runs, so that nothing done while closing can replace
        // it.
        error = nod_error_message();
        stream.close(stream.user);
        return nullptr;
    }
    return disc;
}

}  // namespace

NodHandle* open_disc_file(const std::string& path, const NodDiscOptions& options, std::string& error) {
    NodDiscStream stream;
    if (!make_file_stream(path, stream, error)) return nullptr;
    return open_disc_stream(stream, options, error);
}

NodHandle* open_disc_memory(std::shared_ptr<const std::vector<uint8_t>> bytes, const NodDiscOptions& options,
                            std::string& error) {
    return open_disc_stream(make_memory_stream(std::move(bytes)), options, error);
}

}  // namespace platform::dvd::disc_image
