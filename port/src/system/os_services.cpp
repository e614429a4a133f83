// Linux implementations of the port layer's system services (see os_services.h).
#include "port/src/system/os_services.h"

#include "port/src/system/file_helpers.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <setjmp.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

extern char** environ;

bool os_executable_path(std::string& out) {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink adds no terminator and cuts without a word, so a result that fills the buffer is
    // taken as cut and refused.
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buffer)) return false;
    out.assign(buffer, static_cast<size_t>(n));
    return true;
}

std::string os_user_data_home() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative value is ignored, as the XDG rules ask. HOME is tried next, and the answer is
    // empty when neither is absolute.
    if (xdg && xdg[0] == '/') {
        std::string s = xdg;
        while (s.size() > 1 && s.back() == '/') s.pop_back();
        return s;
    }
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') {
        std::string s = home;
        while (s.size() > 1 && s.back() == '/') s.pop_back();
        // With HOME set to "/" this gives "/.local/share" rather than a doubled slash.
        if (s == "/") s.clear();
        return s + "/.local/share";
    }
    return {};
}

// Expands only "~" and "~/..."; "~name/x", or any path while HOME is unset or empty, comes back
// unchanged.
std::string os_expand_home(const char* path) {
    if (!path) return {};
    const char* home = std::getenv("HOME");
    // "~" alone is the home folder itself, as a shell reads it.
    if (path[0] != '~' || (path[1] != '/' && path[1] != 0) || !home || !home[0]) return path;
    std::string s = home;
    while (!s.empty() && s.back() == '/') s.pop_back();
    // A HOME of "/" has been stripped to nothing by now: "~" must still give "/", while "~/x"
    // gives "/x" below.
    if (path[1] == 0) return s.empty() ? std::string("/") : s;
    return s + (path + 1);
}

std::string os_temp_folder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string s = (tmp && tmp[0] == '/') ? tmp : "/tmp";
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

bool os_make_private_temp_dir(const char* prefix, std::string& out) {
    std::string pattern = os_temp_folder() + "/" + (prefix ? prefix : "") + "XXXXXX";
    out.clear();
    // mkdtemp creates the folder for this user only and writes the unique name over the six X's,
    // so pattern then holds the real path.
    if (mkdtemp(pattern.data()) == nullptr) return false;
    out = pattern;
    return true;
}

// Works on the text alone: leading "./" parts go, but ".." and links stay as written. A null path,
// or a working folder that cannot be read, gives an empty string.
std::string os_absolute_path(const char* path) {
    if (!path || path[0] == '/') return path ? path : "";
    std::string working(kOsPathMax + 1, '\0');
    if (getcwd(working.data(), working.size()) == nullptr) return {};
    working.resize(std::strlen(working.c_str()));
    std::string relative = path;
    while (relative.compare(0, 2, "./") == 0) relative.erase(0, 2);
    return working + (working.back() == '/' ? "" : "/") + relative;
}

bool os_real_path(const char* path, std::string& out) {
    if (!path || !path[0]) return false;
    // Given a null buffer, realpath allocates the result, which must be freed here. It fails
    // unless every part of the path exists.
    char* resolved = realpath(path, nullptr);
    if (!resolved) return false;
    out = resolved;
    std::free(resolved);
    return true;
}

namespace {

// Inode numbers repeat between file systems, so the device has to match too.
bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Walks up from the open folder fd (closed here), each parent opened from the one below
// it, so that no path is spelt: 1 when it meets top, 0 when it reaches the disk's top
// first, -1 with error when a folder on the way cannot be opened.
int walk_reaches(const struct stat& top, int fd, int& error) {
    struct stat at{};
    if (fstat(fd, &at) != 0) {
        error = errno;
        close(fd);
        return -1;
    }
    for (;;) {
        // The test comes before the step up, so a walk that starts at top answers 1;
        // os_folder_inside rules that case out before it calls.
        if (same_file(at, top)) {
            close(fd);
            return 1;
        }
        // The parent is opened through fd, so fd can be closed only after this call.
        const int parent = openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        struct stat up{};
        if (parent < 0 || fstat(parent, &up) != 0) {
            error = errno;
            if (parent >= 0) close(parent);
            return -1;
        }
        if (same_file(up, at)) {  // the disk's top is its own parent
            close(parent);
            return 0;
        }
        at = up;
        fd = parent;
    }
}

// Whether the file opened as `opened` (not a link itself) lies in folder, told from its
// folder's handles: for a real path longer than the system can name. 1, 0 or -1 (error).
int opened_file_inside(const char* folder, const char* path, const struct stat& opened, int& error) {
    struct stat top{}, entry{};
    if (stat(folder, &top) != 0) {
        error = errno;
        return -1;
    }
    const char* slash = std::strrchr(path, '/');
    // A bare name lies in "."; for "/name" the text before the slash would be empty, so the root
    // is named outright.
    const std::string parent = slash == nullptr ? std::string(".") : slash == path ? std::string("/") : std::string(path, slash);
    const char* name = slash == nullptr ? path : slash + 1;
    const int dir = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        error = errno;
        return -1;
    }
    // A link at the name is followed elsewhere: only the file this folder holds is told.
    if (fstatat(dir, name, &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(entry.st_mode) || !same_file(entry, opened)) {
        // The caller came here because the real path was too long to read; when the entry does not
        // match, that remains the reported reason.
        error = ENAMETOOLONG;
        close(dir);
        return -1;
    }
    // The walk takes over dir and closes it on every return.
    return walk_reaches(top, dir, error);
}

}  // namespace

// Opens first and then judges the file that was really opened, so a path changed in between cannot
// swap the file that is read. The opened file's real path is compared with folder as text, so
// folder must be in its resolved form. The caller closes the returned stream.
std::FILE* os_open_read_inside(const char* folder, const char* path, int* error_number) {
    int unused = 0;
    int& error = error_number ? *error_number : unused;
    if (!folder || !path || !path[0]) {
        error = ENOENT;
        return nullptr;
    }
    // O_NONBLOCK keeps the open from waiting on a fifo without a writer; O_NOCTTY keeps a terminal
    // from becoming the process's controlling one.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    struct stat st{};
    char link[64];
    char opened[PATH_MAX];
    // This link names the file behind the descriptor with all links on the way resolved.
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const ssize_t n = regular ? readlink(link, opened, sizeof opened - 1) : -1;
    int inside = 0;
    if (n > 0) {
        opened[n] = '\0';
        inside = path_is_inside(folder, opened) ? 1 : 0;
    } else if (regular && errno == ENAMETOOLONG) {
        // The kernel could not spell the path, so the folders are compared by identity instead of
        // by name.
        inside = opened_file_inside(folder, path, st, error);
    } else {
        // Anything that is not a regular file is reported as EISDIR, a fifo or a device included.
        error = regular ? errno : EISDIR;
        inside = -1;
    }
    if (inside != 1) {
        // EXDEV lets the caller tell a file outside the folder from one that could not be opened.
        if (inside == 0) error = EXDEV;
        close(fd);
        return nullptr;
    }
    // The flag was needed only for the open; reads through the stream should block as usual.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
        error = errno;
        // fdopen owns the descriptor only when it succeeds, so it is closed by hand here.
        close(fd);
    }
    return file;
}

// Answers 1 when path lies below root, 0 when it does not, and -1 with the error number when a
// folder cannot be examined. Folders are compared by identity, so links and different spellings of
// either path do not matter.
int os_folder_inside(const char* root, const char* path, int* error_number) {
    int unused = 0;
    int& error = error_number ? *error_number : unused;
    struct stat top{}, at{};
    if (!root || !path || stat(root, &top) != 0) {
        // errno means something only when stat was really called, which a null argument prevents.
        error = root && path ? errno : ENOENT;
        return -1;
    }
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || fstat(fd, &at) != 0) {
        error = errno;
        if (fd >= 0) close(fd);
        return -1;
    }
    if (same_file(at, top)) {  // root itself is not inside it
        close(fd);
        return 0;
    }
    return walk_reaches(top, fd, error);
}

bool os_is_regular_file(const char* path) {
    struct stat st;
    return path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// Gives the size and a number that changes, for practical purposes, when the file is edited or
// replaced, even by one with the same size and modification time, since change time, inode and
// device are mixed in. Stamps can be compared for equality only, as they have no order; the top
// bit is cleared, so none is negative.
bool os_file_stamp(const char* path, uint64_t* size, int64_t* stamp) {
    struct stat st;
    if (!path || stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const uint64_t parts[] = {static_cast<uint64_t>(st.st_mtim.tv_sec), static_cast<uint64_t>(st.st_mtim.tv_nsec),
                              static_cast<uint64_t>(st.st_ctim.tv_sec), static_cast<uint64_t>(st.st_ctim.tv_nsec),
                              static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_dev)};
    uint64_t mix = 0xCBF29CE484222325ull;   // FNV-1a over the parts' bytes
    // Shifting feeds each part low byte first whatever the machine's byte order: 0x0102 goes in as
    // 0x02, 0x01 and six zeros.
    for (uint64_t part : parts)
        for (int i = 0; i < 8; ++i) mix = (mix ^ ((part >> (8 * i)) & 0xFF)) * 0x100000001B3ull;
    *size = static_cast<uint64_t>(st.st_size);
    *stamp = static_cast<int64_t>(mix & 0x7FFFFFFFFFFFFFFFull);
    return true;
}

bool os_random_bytes(void* bytes, size_t size) {
    auto* out = static_cast<uint8_t*>(bytes);
    while (size > 0) {
        // getrandom may deliver less than asked or be interrupted by a signal, so the loop asks
        // for the rest. After a failure the buffer may be partly filled.
        const ssize_t n = getrandom(out, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool os_is_directory(const char* path) {
    struct stat st;
    return path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Links are followed, so one that leads nowhere is missing; so is a path that this user may not
// look up.
OsPathKind os_path_kind(const char* path) {
    struct stat st;
    if (!path || stat(path, &st) != 0) return OsPathKind::missing;
    if (S_ISREG(st.st_mode)) return OsPathKind::file;
    return S_ISDIR(st.st_mode) ? OsPathKind::folder : OsPathKind::other;
}

// Identity decides, so a link and its target, or two hard links, are the same file.
bool os_same_file(const char* a, const char* b) {
    struct stat sa, sb;
    if (!a || !b || stat(a, &sa) != 0 || stat(b, &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool os_make_dirs(const char* path) {
    if (!path || !path[0]) return false;
    std::string p = path;
    // Each prefix is created in turn: "/a/b" makes "/a" at i = 2 and "/a/b" at i = 4. Starting at
    // 1 steps over the leading slash.
    for (size_t i = 1; i <= p.size(); ++i) {
        if (i == p.size() || p[i] == '/') {
            std::string part = p.substr(0, i);
            // A doubled or trailing slash yields a part that was already handled without it.
            if (part.empty() || part.back() == '/') continue;
            if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
        }
    }
    // mkdir also answers EEXIST when a plain file has the name, so the end result is checked.
    return os_is_directory(path);
}

// Unlike os_make_dirs, this fails when the name exists or its parent does not, so success means
// this call made the folder.
bool os_make_new_dir(const char* path) { return path && path[0] && mkdir(path, 0777) == 0; }

bool os_make_link(const char* link_path, const char* target) {
    if (!link_path || !target || !link_path[0] || !target[0]) return false;
    if (symlink(target, link_path) != 0 && errno != EEXIST) return false;
    struct stat st;
    // An entry that was already there is accepted if it is a link; where it points is not
    // compared.
    return lstat(link_path, &st) == 0 && S_ISLNK(st.st_mode);
}

namespace {

// Works relative to an open folder descriptor so that a folder swapped for a link
// while we walk cannot lead the deletion elsewhere.
void remove_entries(int dir_fd) {
    // fdopendir takes over dir_fd, and closedir later closes it; only a failure leaves it to be
    // closed by hand.
    DIR* dir = fdopendir(dir_fd);
    if (!dir) {
        close(dir_fd);
        return;
    }
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        // Following ".." would carry the deletion up into the parent folder.
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        struct stat st;
        if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            int child = openat(dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0) remove_entries(child);
            // This fails harmlessly when something inside could not be removed, and the remaining
            // entries are still tried.
            unlinkat(dirfd(dir), name, AT_REMOVEDIR);
        } else {
            unlinkat(dirfd(dir), name, 0);  // files and links alike: a link goes, its target stays
        }
    }
    closedir(dir);
}

}  // namespace

void os_remove_tree(const char* path) {
    if (!path) return;
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    // An empty path and the root are refused; "///" has been stripped to "/" by now.
    if (p.empty() || p == "/") return;
    struct stat st;
    if (lstat(p.c_str(), &st) != 0) return;
    if (!S_ISDIR(st.st_mode)) {
        unlink(p.c_str());  // a link given as the folder: remove the link only
        return;
    }
    // O_NOFOLLOW makes the open fail if the folder became a link after the lstat above.
    int fd = open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) remove_entries(fd);
    rmdir(p.c_str());
}

// Counts from an unspecified start and ignores changes to the wall clock, so only differences
// between two readings mean anything.
uint64_t os_monotonic_ns() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

void os_sleep_ms(uint32_t ms) {
    // The nanosecond field must stay below one second: 2500 ms becomes 2 s and 500,000,000 ns.
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // An interrupted nanosleep writes the time left back into ts, so the next round sleeps only
    // for the rest.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

std::vector<std::string> os_lan_ipv4_addresses() {
    std::vector<std::string> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
        if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) continue;
        // Interfaces that are down and the loopback are left out, since other machines cannot
        // reach this one through them.
        if ((a->ifa_flags & IFF_UP) == 0 || (a->ifa_flags & IFF_LOOPBACK) != 0) continue;
        char text[INET_ADDRSTRLEN];
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr) out.emplace_back(text);
    }
    freeifaddrs(list);
    return out;
}

bool os_stream_usable(int fd) {
    // This tells only that the number is open, not that reading or writing would succeed.
    return fcntl(fd, F_GETFD) != -1;
}

void os_stream_fill_with_null(int fd) {
    if (os_stream_usable(fd)) return;
    // open returns the lowest free number, often fd itself, and then nothing needs moving.
    // O_CLOEXEC is left out so that child processes inherit the stream.
    const int null_fd = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null_fd >= 0 && null_fd != fd) {
        dup2(null_fd, fd);
        close(null_fd);
    }
}

bool os_write_new_file(const char* path, const void* bytes, size_t size, int* error_number) {
    // O_EXCL makes an existing file an error (EEXIST), so this never overwrites one. The failures
    // further down can therefore unlink the path, knowing that this call created it.
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error_number = errno;
        return false;
    }
    const auto* data = static_cast<const uint8_t*>(bytes);
    size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, data + written, size - written);
        // A write may take only part of the data. One that takes nothing is turned into EIO, as it
        // sets no errno and could repeat forever.
        if (n <= 0) {
            *error_number = n < 0 ? errno : EIO;
            close(fd);
            unlink(path);
            return false;
        }
        written += static_cast<size_t>(n);
    }
    // fsync brings out disk errors that write had not reported yet. Both calls run in any case, so
    // the descriptor is closed even after a failed sync.
    const bool synced = fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (!synced || !closed) {
        *error_number = errno;
        unlink(path);
        return false;
    }
    return true;
}

// Returns a descriptor that holds the lock for as long as it stays open, or one of the kOsLock
// codes. Only the lock counts: the file's presence and contents say nothing about a running
// holder.
int os_lock_file(const char* path, int* error_number) {
    int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    int error = fd < 0 ? errno : 0;
    if (fd < 0 && (error == EACCES || error == EPERM || error == EROFS)) {
        // A folder that refuses a new file holds no lock.
        struct stat st;
        if (lstat(path, &st) != 0 && errno == ENOENT) return kOsLockUnavailable;
        // An earlier run's lock file that this user may only read (a folder made read-only
        // with its files) still locks: flock asks for no write access. O_NONBLOCK keeps a
        // fifo at the name from stopping the start.
        fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) error = errno;
    }
    if (fd >= 0) {
        // flock's lock goes with the descriptor: the kernel drops it when the process ends.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
        error = errno;
        close(fd);
        // LOCK_NB makes flock answer at once with this error when someone else has the lock.
        if (error == EWOULDBLOCK) return kOsLockHeld;
    }
    // Anything else in the lock's way: a folder or a link to nowhere at its name, a file
    // this user may not open at all.
    if (error_number) *error_number = error;
    return kOsLockFailed;
}

void os_unlock_file(int handle) {
    // Closing releases the lock; the file itself stays on disk for the next run.
    if (handle >= 0) close(handle);
}

// Tries by really creating the file and then deleting it. The path must be a free name, since an
// existing file gives false.
bool os_can_create_file(const char* path) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    close(fd);
    unlink(path);
    return true;
}

// Starts the program without waiting and returns its process id. argv is passed as given, so its
// first entry must be the program's name. In extra_env "NAME=value" sets a variable and a bare
// "NAME" removes it from the child's environment.
long os_spawn(const std::string& program_path, const std::vector<std::string>& argv,
              const std::vector<std::string>& extra_env, int* error_number) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        // The comparison includes the "=", so "AB=1" replaces AB but leaves A alone.
        for (const auto& extra : extra_env)
            replaced = replaced || extra == name || extra.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced) env.push_back(entry);
    }
    for (const auto& extra : extra_env)
        if (extra.find('=') != std::string::npos) env.push_back(extra);

    std::vector<char*> arg_ptrs, env_ptrs;
    // posix_spawn wants writable character pointers, hence the copy. Neither args nor env may
    // change once the pointers are taken.
    std::vector<std::string> args = argv;
    for (auto& a : args) arg_ptrs.push_back(a.data());
    arg_ptrs.push_back(nullptr);
    for (auto& e : env) env_ptrs.push_back(e.data());
    env_ptrs.push_back(nullptr);

    // Descriptors the program opened without O_CLOEXEC must not leak into the new process.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    long max_fd = sysconf(_SC_OPEN_MAX);
    // The limit can be unknown or huge; the cap bounds the number of fcntl calls below.
    if (max_fd < 0 || max_fd > 4096) max_fd = 4096;
    for (int fd = 3; fd < max_fd; ++fd)
        if (fcntl(fd, F_GETFD) != -1) posix_spawn_file_actions_addclose(&actions, fd);

    pid_t pid = 0;
    // posix_spawn returns its error number directly instead of setting errno.
    int rc = posix_spawn(&pid, program_path.c_str(), &actions, nullptr, arg_ptrs.data(), env_ptrs.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        if (error_number) *error_number = rc;
        return -1;
    }
    return static_cast<long>(pid);
}

namespace {

constexpr int kGuardedSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
// The jump target of the innermost guarded call on this thread, null outside one. A fault is
// delivered to the thread that caused it, so each thread needs its own.
thread_local sigjmp_buf* t_guard_jump = nullptr;
// Holds the earlier handlers in the order of kGuardedSignals. It is shared by the whole process,
// so two threads must not run guarded calls at once.
struct sigaction g_previous[4];

// The signal number is never 0, so sigsetjmp can tell the jump from its first return. In the other
// case the handler returns after restoring the old action; the faulting instruction runs again and
// the fault reaches the earlier handler.
void guard_handler(int sig, siginfo_t*, void*) {
    if (t_guard_jump) siglongjmp(*t_guard_jump, sig);
    // Not ours (another thread): hand the fault back to whoever handled it before.
    for (size_t i = 0; i < 4; ++i)
        if (kGuardedSignals[i] == sig) sigaction(sig, &g_previous[i], nullptr);
}

}  // namespace

// True only when fn returns normally; a fault or an exception gives false. A fault jumps straight
// out of fn without running destructors, so fn must not rely on them for locks or memory.
bool os_guard_call(void (*fn)(void*), void* arg) {
    if (!fn) return false;
    struct sigaction action {};
    action.sa_sigaction = guard_handler;
    action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;  // the crash handler's alternate stack, when set
    sigemptyset(&action.sa_mask);
    sigjmp_buf* outer = t_guard_jump;
    if (!outer)  // a nested call keeps the handlers of the outer one
        for (size_t i = 0; i < 4; ++i) sigaction(kGuardedSignals[i], &action, &g_previous[i]);

    sigjmp_buf jump;
    bool normal = false;
    // Returns 0 at first and the signal number after a fault, which skips the block with normal
    // still false. The 1 saves the signal mask, so the jump restores it as well.
    if (sigsetjmp(jump, 1) == 0) {
        t_guard_jump = &jump;
        try {
            fn(arg);
            normal = true;
        } catch (...) {
            normal = false;
        }
    }
    // The pointer must go back before this frame ends, or a later fault would jump into a dead
    // one.
    t_guard_jump = outer;
    if (!outer)
        for (size_t i = 0; i < 4; ++i) sigaction(kGuardedSignals[i], &g_previous[i], nullptr);
    return normal;
}

bool os_is_superuser() { return geteuid() == 0; }

namespace {
static_assert(sizeof(__user_cap_data_struct) * 2 == sizeof(uint32_t) * 6, "two capability records of three words");
// With either of these two capabilities root can read files whose permission bits forbid it.
constexpr uint32_t kReadAnyFile = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
}  // namespace

// While the object lives, permission bits bind this thread even when it runs as root. An ordinary
// user needs no change. holds_ stays false when the capabilities could not be read or lowered.
OsPermissionsHold::OsPermissionsHold() {
    holds_ = !os_is_superuser();
    if (holds_) return;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[2];
    if (syscall(SYS_capget, &header, caps) != 0) return;
    std::memcpy(saved_, caps, sizeof caps);
    // Only the effective set is lowered; the permitted set keeps both bits, which allows the
    // destructor to raise them again. Both numbers are below 32, so they lie in the first record.
    caps[0].effective &= ~kReadAnyFile;
    lowered_ = syscall(SYS_capset, &header, caps) == 0;
    holds_ = lowered_;
}

OsPermissionsHold::~OsPermissionsHold() {
    // Nothing was changed for an ordinary user or after a failed call, so there is nothing to put
    // back.
    if (!lowered_) return;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[2];
    std::memcpy(caps, saved_, sizeof caps);
    syscall(SYS_capset, &header, caps);
}

int os_process_id() { return static_cast<int>(getpid()); }
namespace {

// libasound's error handler type (alsa/error.h); the library is looked up by name
// so that a system without it needs nothing.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);

// Takes the place of the library's default handler, which prints to standard error.
void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void os_quiet_sound_library_errors() {
    // The library stays loaded: SDL's audio driver opens the same one by name later.
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return;
    auto set_handler = reinterpret_cast<AlsaSetErrorHandler>(dlsym(library, "snd_lib_error_set_handler"));
    if (set_handler != nullptr) set_handler(ignore_alsa_error);
}

// The port in the zeroed address is 0, which lets the system pick a free one; getsockname then
// reads it back for the caller. Only programs on this machine can connect.
int os_tcp_listen_loopback(uint16_t* port) {
    constexpr int kBacklog = 8;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, kBacklog) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

int os_tcp_accept_within(int listener, int ms) {
    pollfd p{listener, POLLIN, 0};
    // A timeout and an error both give -1; a negative ms waits without limit.
    if (poll(&p, 1, ms) <= 0) return -1;
    // The accepted socket does not inherit the listener's close-on-exec flag, so it is asked for
    // again.
    return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

// May return fewer bytes than asked; 0 means that the other side closed its end, and -1 is an
// error.
long os_tcp_receive(int socket, void* buffer, size_t size) { return recv(socket, buffer, size, 0); }

bool os_tcp_send_all(int socket, const void* data, size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        // Without MSG_NOSIGNAL, sending to a closed connection would raise SIGPIPE, which ends the
        // process by default.
        const ssize_t n = send(socket, p, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void os_tcp_close(int socket) {
    if (socket >= 0) close(socket);
}

std::vector<std::string> os_environment_names(const char* prefix) {
    std::vector<std::string> names;
    const size_t length = std::strlen(prefix);
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        // Only the name is kept: with the prefix "PORT_", "PORT_X=1" gives "PORT_X". An entry
        // without "=" is passed over.
        if (equals != nullptr && std::strncmp(*entry, prefix, length) == 0)
            names.emplace_back(*entry, static_cast<size_t>(equals - *entry));
    }
    return names;
}
