#include "platform/os/file_io.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_properties.h>
#include <SDL3/SDL_stdinc.h>

#include <atomic>
#include <cerrno>
#include <cctype>
#include <cstring>
#include <exception>
#include <random>

#include "platform/os/os_files.h"

namespace platform::io {

namespace {

constexpr int kTemporaryAttempts = 32;
// As many links as the kernel follows before it gives up with ELOOP.
constexpr int kMaxLinkDepth = 40;
constexpr size_t kCopyChunkBytes = 64 * 1024;

std::atomic<uint64_t> g_temporary_counter{0};
thread_local int t_write_error = 0;

// Called right after an SDL call that failed: errno is still the system's answer
// (EIO when the call left none, errno being cleared before it).
bool note_write_error() {
    t_write_error = errno != 0 ? errno : EIO;
    return false;
}
bool note_write_error(int error_number) {
    t_write_error = error_number;
    return false;
}

// Keeps SDL's current error text across calls that may overwrite it.
std::string current_error() { return SDL_GetError(); }
void restore_error(const std::string& text) {
    if (!text.empty()) SDL_SetError("%s", text.c_str());
}

std::string temporary_name(const std::string& destination) {
    static thread_local std::mt19937 random{std::random_device{}()};
    const uint64_t number = (static_cast<uint64_t>(random()) << 32) ^ g_temporary_counter.fetch_add(1);
    return destination + ".tmp-" + std::to_string(number);
}

// The path without its last element, trailing separators removed.
std::string parent_of(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return {};
    std::string parent = path.substr(0, slash);
    while (!parent.empty() && (parent.back() == '/' || parent.back() == '\\')) parent.pop_back();
    if (parent.empty() && slash == 0) return {};  // the root folder exists
    return parent;
}

// The file a write to path really changes: each symbolic link on the last
// element followed (relative targets from the link's folder), so that the link
// is kept and its target replaced. A dangling link names the file it will make.
bool follow_links(const std::string& path, std::string& out) {
    out = path;
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        std::string target;
        const os::LinkRead link = os::read_link(out, target);
        if (link == os::LinkRead::NotALink) return true;
        if (link == os::LinkRead::Failed) return SDL_SetError("Failed to read the symbolic link %s", out.c_str());
        if (target.empty() || target[0] != '/') {
            const size_t slash = out.find_last_of('/');
            if (slash != std::string::npos) target = out.substr(0, slash + 1) + target;
        }
        out = target;
    }
    return SDL_SetError("Too many symbolic links from %s", path.c_str());
}

int stream_descriptor(SDL_IOStream* stream) {
    return static_cast<int>(
        SDL_GetNumberProperty(SDL_GetIOProperties(stream), SDL_PROP_IOSTREAM_FILE_DESCRIPTOR_NUMBER, -1));
}

// The rename itself is only durable once the folder's entry is on disk.
void sync_folder_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    os::flush_folder_to_disk(folder);
}

bool copy_stream(SDL_IOStream* from, SDL_IOStream* to) {
    std::vector<uint8_t> chunk(kCopyChunkBytes);
    for (;;) {
        const size_t got = SDL_ReadIO(from, chunk.data(), chunk.size());
        if (got == 0) break;
        if (!write_exact(to, chunk.data(), got)) return false;
    }
    return SDL_GetIOStatus(from) == SDL_IO_STATUS_EOF;
}

}  // namespace

void close_stream(SDL_IOStream* stream) {
    if (stream != nullptr) SDL_CloseIO(stream);
}

void StreamCloser::operator()(SDL_IOStream* stream) const { close_stream(stream); }

std::string path_to_utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path utf8_to_path(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

Stream open_file(const std::filesystem::path& path, const char* mode) {
    return Stream(SDL_IOFromFile(path_to_utf8(path).c_str(), mode));
}

bool read_exact(SDL_IOStream* stream, void* dst, size_t count) {
    if (stream == nullptr) return SDL_InvalidParamError("stream");
    if (dst == nullptr && count != 0) return SDL_InvalidParamError("dst");
    size_t done = 0;
    while (done < count) {
        const size_t got = SDL_ReadIO(stream, static_cast<uint8_t*>(dst) + done, count - done);
        if (got == 0) return false;
        done += got;
    }
    return true;
}

bool write_exact(SDL_IOStream* stream, const void* src, size_t count) {
    if (stream == nullptr) return SDL_InvalidParamError("stream");
    if (src == nullptr && count != 0) return SDL_InvalidParamError("src");
    size_t done = 0;
    while (done < count) {
        errno = 0;
        const size_t put = SDL_WriteIO(stream, static_cast<const uint8_t*>(src) + done, count - done);
        if (put == 0) return note_write_error();
        done += put;
    }
    return true;
}

bool read_at(SDL_IOStream* stream, uint64_t offset, void* dst, size_t count) {
    if (offset > static_cast<uint64_t>(INT64_MAX)) return SDL_SetError("Read offset is too large");
    if (SDL_SeekIO(stream, static_cast<Sint64>(offset), SDL_IO_SEEK_SET) != static_cast<Sint64>(offset)) return false;
    return read_exact(stream, dst, count);
}

bool write_at(SDL_IOStream* stream, uint64_t offset, const void* src, size_t count) {
    if (offset > static_cast<uint64_t>(INT64_MAX)) return SDL_SetError("Write offset is too large");
    errno = 0;
    if (SDL_SeekIO(stream, static_cast<Sint64>(offset), SDL_IO_SEEK_SET) != static_cast<Sint64>(offset))
        return note_write_error();
    return write_exact(stream, src, count);
}

std::optional<std::vector<uint8_t>> read_file(const std::filesystem::path& path) {
    try {
        Stream stream = open_file(path, "rb");
        if (!stream) return std::nullopt;
        const Sint64 size = SDL_GetIOSize(stream.get());
        if (size < 0) return std::nullopt;
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        if (size > 0 && !read_exact(stream.get(), bytes.data(), bytes.size())) return std::nullopt;
        return bytes;
    } catch (const std::exception& error) {
        SDL_SetError("Failed to read file: %s", error.what());
        return std::nullopt;
    }
}

bool create_directories(const std::filesystem::path& path) {
    if (path.empty()) return true;
    std::string text;
    try {
        text = path_to_utf8(path);
    } catch (const std::exception& error) {
        return SDL_SetError("Failed to encode directory path: %s", error.what());
    }
    errno = 0;
    return SDL_CreateDirectory(text.c_str()) || note_write_error();
}

int last_write_error() { return t_write_error; }

bool write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    return write_file_atomic(path, bytes);
}

bool write_file_atomic(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    t_write_error = 0;
    try {
        AtomicFileWriter writer = AtomicFileWriter::open(path, AtomicStart::Empty);
        if (!writer.is_open()) return false;
        if (!write_exact(writer.stream(), bytes.data(), bytes.size())) {
            const std::string error = current_error();
            writer.reset();
            restore_error(error);
            return false;
        }
        return writer.commit();
    } catch (const std::exception& error) {
        return SDL_SetError("Failed to write file: %s", error.what());
    }
}

std::filesystem::path move_to_free_name(const std::filesystem::path& file, const std::filesystem::path& folder,
                                        int& error_number) {
    const std::filesystem::path name = file.filename();
    for (int n = 1; n <= kFreeNames; ++n) {
        const std::filesystem::path candidate =
            n == 1 ? folder / name
                   : folder / (name.stem().string() + " (" + std::to_string(n) + ")" + name.extension().string());
        error_number = os::move_no_replace(path_to_utf8(file), path_to_utf8(candidate));
        if (error_number == 0) return candidate;
        if (error_number != EEXIST) return {};
    }
    return {};
}

AtomicFileWriter::~AtomicFileWriter() { reset(); }

AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept
    : stream_(std::move(other.stream_)),
      temporary_path_(std::move(other.temporary_path_)),
      destination_path_(std::move(other.destination_path_)) {
    other.temporary_path_.clear();
    other.destination_path_.clear();
}

AtomicFileWriter& AtomicFileWriter::operator=(AtomicFileWriter&& other) noexcept {
    if (this != &other) {
        reset();
        stream_ = std::move(other.stream_);
        temporary_path_ = std::move(other.temporary_path_);
        destination_path_ = std::move(other.destination_path_);
        other.temporary_path_.clear();
        other.destination_path_.clear();
    }
    return *this;
}

void AtomicFileWriter::reset() {
    stream_.reset();
    if (!temporary_path_.empty()) SDL_RemovePath(temporary_path_.c_str());
    temporary_path_.clear();
    destination_path_.clear();
}

AtomicFileWriter AtomicFileWriter::open(const std::filesystem::path& destination, AtomicStart mode) {
    AtomicFileWriter writer;
    t_write_error = 0;
    std::string target;
    if (!follow_links(path_to_utf8(destination), target)) {
        note_write_error(EIO);
        return writer;
    }
    if (!platform::io::create_directories(utf8_to_path(parent_of(target)))) return writer;

    Stream temporary;
    std::string temporary_path;
    for (int attempt = 0; attempt < kTemporaryAttempts && !temporary; ++attempt) {
        temporary_path = temporary_name(target);
        errno = 0;
        temporary.reset(SDL_IOFromFile(temporary_path.c_str(), "wb+x"));
        if (!temporary) note_write_error();
    }
    if (!temporary) return writer;
    t_write_error = 0;  // a name taken on an earlier attempt is no failure

    bool copy = mode == AtomicStart::CopyRequired;
    uint32_t permissions = 0;
    int inspect_error = 0;
    if (os::file_permissions(target, permissions, inspect_error)) {
        copy = copy || mode == AtomicStart::CopyIfExists;
        // The replacement keeps the permissions the user gave the file.
        const int fd = stream_descriptor(temporary.get());
        const int code = fd >= 0 ? os::set_file_permissions(fd, permissions) : 0;
        if (code != 0) {
            temporary.reset();
            SDL_RemovePath(temporary_path.c_str());
            SDL_SetError("Failed to keep the file's permissions: %s", std::strerror(code));
            note_write_error(code);
            return writer;
        }
    } else if (inspect_error != ENOENT && inspect_error != ENOTDIR && inspect_error != ENAMETOOLONG) {
        temporary.reset();
        SDL_RemovePath(temporary_path.c_str());
        SDL_SetError("Failed to inspect destination: %s", std::strerror(inspect_error));
        note_write_error(inspect_error);
        return writer;
    }
    if (copy) {
        errno = 0;
        Stream source(SDL_IOFromFile(target.c_str(), "rb"));
        if (!source || !copy_stream(source.get(), temporary.get()) ||
            SDL_SeekIO(temporary.get(), 0, SDL_IO_SEEK_SET) != 0) {
            if (t_write_error == 0) note_write_error();
            const std::string error = current_error();
            temporary.reset();
            SDL_RemovePath(temporary_path.c_str());
            source.reset();
            restore_error(error);
            return writer;
        }
    }
    writer.stream_ = std::move(temporary);
    writer.temporary_path_ = std::move(temporary_path);
    writer.destination_path_ = target;
    return writer;
}

bool AtomicFileWriter::commit() {
    if (!is_open()) return SDL_SetError("Atomic file writer is not open");
    errno = 0;
    bool flushed = SDL_FlushIO(stream_.get()) || note_write_error();
    if (flushed) {
        // On disk before the rename, so a crash leaves the old file or the new one.
        const int fd = stream_descriptor(stream_.get());
        const int code = fd >= 0 ? os::flush_file_to_disk(fd) : 0;
        if (code != 0) {
            note_write_error(code);
            flushed = SDL_SetError("Failed to write the file to disk: %s", std::strerror(code));
        }
    }
    const std::string flush_error = flushed ? std::string() : current_error();
    errno = 0;
    const bool closed = SDL_CloseIO(stream_.release()) || (flushed && note_write_error());
    const std::string close_error = closed ? std::string() : current_error();
    std::string kept;
    if (flushed && closed) {
        errno = 0;
        if (SDL_RenamePath(temporary_path_.c_str(), destination_path_.c_str()) || note_write_error()) {
            sync_folder_of(destination_path_);
            temporary_path_.clear();
            destination_path_.clear();
            return true;
        }
        kept = current_error();
    } else {
        kept = !closed && flushed ? close_error : flush_error;
    }
    reset();
    restore_error(kept);
    return false;
}

}  // namespace platform::io
