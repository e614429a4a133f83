#include "platform/os/os_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace platform::os {

namespace {

constexpr size_t kLinkGuessBytes = 255;
std::atomic<int> g_failing_flushes{0};

}  // namespace

LinkRead read_link(const std::string& path, std::string& target) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return LinkRead::NotALink;
    // One byte more than the link claims, to see a target that grew meanwhile.
    target.assign(static_cast<size_t>(status.st_size > 0 ? status.st_size : kLinkGuessBytes) + 1, '\0');
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<size_t>(length) >= target.size()) return LinkRead::Failed;
    target.resize(static_cast<size_t>(length));
    return LinkRead::Link;
}

bool file_permissions(const std::string& path, uint32_t& mode, int& error_number) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        error_number = errno;
        return false;
    }
    mode = status.st_mode & 07777;
    return true;
}

int set_file_permissions(int fd, uint32_t mode) { return fchmod(fd, static_cast<mode_t>(mode)) == 0 ? 0 : errno; }

int new_file_error(const std::string& folder) {
    if (folder.empty()) return ENOENT;
    const std::string probe = folder + "/.talvor_qz_write_probe_" + std::to_string(getpid());
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST ? 0 : errno;
    ::close(fd);
    unlink(probe.c_str());
    return 0;
}

int move_no_replace(const std::string& from, const std::string& to) {
    // A full disk can refuse the new name's entry too.
    const int failing = g_failing_flushes.load();
    if (failing != 0) return failing;
    return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

int flush_file_to_disk(int fd) {
    const int failing = g_failing_flushes.load();
    if (failing != 0) return failing;
    return fsync(fd) == 0 ? 0 : errno;
}

void fail_flushes_for_tests(int error_number) { g_failing_flushes.store(error_number); }

void flush_folder_to_disk(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    ::close(fd);
}

}  // namespace platform::os
