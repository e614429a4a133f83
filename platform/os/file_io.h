#pragma once
// The SDK layer's file access through SDL IO streams. Failures are reported
// the SDL way: false (or no value) with the reason in SDL_GetError().
//
// Threads: any thread; streams are not shared between threads here. The only
// shared state is the temporary-name counter, which is atomic.
#include <SDL3/SDL_iostream.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::io {

struct StreamCloser {
    void operator()(SDL_IOStream* stream) const;
};
using Stream = std::unique_ptr<SDL_IOStream, StreamCloser>;
void close_stream(SDL_IOStream* stream);

std::string path_to_utf8(const std::filesystem::path& path);
std::filesystem::path utf8_to_path(const std::string& text);

Stream open_file(const std::filesystem::path& path, const char* mode);
bool read_exact(SDL_IOStream* stream, void* dst, size_t count);
bool write_exact(SDL_IOStream* stream, const void* src, size_t count);
bool read_at(SDL_IOStream* stream, uint64_t offset, void* dst, size_t count);
bool write_at(SDL_IOStream* stream, uint64_t offset, const void* src, size_t count);
std::optional<std::vector<uint8_t>> read_file(const std::filesystem::path& path);
bool create_directories(const std::filesystem::path& path);
// Writes the file whole through the atomic writer, creating missing parent
// folders: readers see the old content or the new, never a torn file.
bool write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
bool write_file_atomic(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
// The error number of this thread's last failed write here (making a folder, a file
// written whole, the atomic writer's opening, writes and commit), 0 when none failed
// since the last whole-file write or writer opened: SDL keeps only the text, and a
// full disk (ENOSPC) is told apart from a refused folder (EACCES, EROFS) by it.
int last_write_error();

// How many names move_to_free_name tries: the file's own, then " (2)" to " (999)".
inline constexpr int kFreeNames = 999;
// Moves a file or folder (a link as the link) into `folder` under its own name, or
// when that is taken under the first free "<stem> (N)<extension>", never replacing
// what is there: what was kept aside before stays. The new path, or an empty path
// with the error number (EEXIST when all kFreeNames names are taken).
std::filesystem::path move_to_free_name(const std::filesystem::path& file, const std::filesystem::path& folder,
                                        int& error_number);

enum class AtomicStart : uint32_t {
    Empty = 0,            // the temporary file starts empty
    CopyIfExists = 1,     // a copy of the destination when it exists, else empty
    CopyRequired = 2,     // a copy of the destination, which must exist
};

// Writes into a temporary file beside the destination and renames it over the
// destination on commit, after writing it to disk (fsync); an uncommitted writer
// deletes its temporary file. A destination that is a symbolic link has its
// target replaced and the link kept; an existing destination's permissions are
// kept. Every file the program writes whole goes through this writer.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(AtomicFileWriter&& other) noexcept;
    AtomicFileWriter& operator=(AtomicFileWriter&& other) noexcept;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    static AtomicFileWriter open(const std::filesystem::path& destination, AtomicStart mode);

    bool is_open() const { return stream_ != nullptr; }
    SDL_IOStream* stream() const { return stream_.get(); }
    const std::string& temporary_path() const { return temporary_path_; }

    bool commit();
    void reset();

private:
    Stream stream_;
    std::string temporary_path_;
    std::string destination_path_;
};

}  // namespace platform::io
