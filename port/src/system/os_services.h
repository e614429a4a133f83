#pragma once
// The few operating-system services the port layer calls directly, in one place.
// Texts are UTF-8 with "/" separators. Every call is safe from any thread, except
// os_guard_call, which changes the process's signal handlers while it runs and
// therefore belongs to the main thread.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The longest path the system opens, in bytes (PATH_MAX less its terminator): a longer one
// is refused with its reason, never opened cut short.
constexpr size_t kOsPathMax = 4095;

// The executable's full path (from /proc/self/exe); false when it cannot be read.
bool os_executable_path(std::string& out);

// The base of per-user data: XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share; empty when neither is known. No trailing separator.
std::string os_user_data_home();

// A path with a leading "~/", or "~" alone, read as a shell reads it: that "~" is HOME
// (its trailing separators dropped). Any other path, or one while HOME is unset or
// empty, as it is.
std::string os_expand_home(const char* path);

// The system's temporary folder (TMPDIR when set, else /tmp), without trailing "/".
std::string os_temp_folder();

// A new folder only this user may enter, under the system's temporary folder, named
// `prefix` and six characters nobody can foresee (mkdtemp): for the files a run writes
// for itself, which another run, or another user, cannot reach or put a link in.
// False (out empty) when none can be made.
bool os_make_private_temp_dir(const char* prefix, std::string& out);

// path from the top folder: as given when it begins with "/", else after the working
// folder (links kept as spelt). Empty when the working folder cannot be read.
std::string os_absolute_path(const char* path);

// The canonical path of an existing file or folder (links resolved).
bool os_real_path(const char* path, std::string& out);

// Opens a regular file for reading, and keeps it open only when the file actually
// opened lies strictly inside folder (a final path). The check is made on the open
// descriptor, so a link put in place after a scan cannot lead a read elsewhere.
// Null with the error number (EXDEV: the file lies outside the folder).
std::FILE* os_open_read_inside(const char* folder, const char* path, int* error_number);

// Whether the folder at path (links followed) lies strictly inside the folder at root,
// decided on open folders, each one's parent opened from it in turn up to root or the
// top, so that no path has to be spelt whole: a folder whose real path is longer than
// the system opens is still told. 1 inside, 0 not (root itself is not inside it), -1
// with error_number when a folder on the way cannot be opened.
int os_folder_inside(const char* root, const char* path, int* error_number);

// Makes a folder and its missing parents; true when it exists as a folder afterwards.
bool os_make_dirs(const char* path);
// Makes one new folder; false when it exists already (or cannot be made), so two
// callers never get the same one.
bool os_make_new_dir(const char* path);

bool os_is_regular_file(const char* path);
// A regular file's size and a change stamp: a mix of its modification and status
// change times (nanoseconds), inode and device, so that a file rewritten and given
// its old modification time back, or another file moved into its place, reads as
// changed. False for anything but an existing regular file.
bool os_file_stamp(const char* path, uint64_t* size, int64_t* stamp);
// Fills bytes from the kernel's random source; false when it cannot give them
// (never a weaker substitute: callers refuse what needs secrets instead).
bool os_random_bytes(void* bytes, size_t size);
bool os_is_directory(const char* path);
// What a path names, a link taken as what it leads to: "other" is a pipe, a device
// or a socket, which a reader could wait on for ever.
enum class OsPathKind { missing, file, folder, other };
OsPathKind os_path_kind(const char* path);
// The names of the environment's variables that begin with prefix.
std::vector<std::string> os_environment_names(const char* prefix);
// Whether two paths name the same existing file (a link or another name of it too).
bool os_same_file(const char* a, const char* b);

// A symbolic link at link_path naming target; true when the link exists afterwards.
bool os_make_link(const char* link_path, const char* target);

// Deletes a folder and everything in it. Links inside are removed as links: what
// they point to is never entered. Failures are ignored; what cannot go stays.
void os_remove_tree(const char* path);

// The dotted IPv4 addresses of this machine's network interfaces that are up,
// loopback left out, in the system's order.
std::vector<std::string> os_lan_ipv4_addresses();

// Monotonic nanoseconds.
uint64_t os_monotonic_ns();
// Sleeps about ms milliseconds (0 yields the processor).
void os_sleep_ms(uint32_t ms);

// Whether a standard stream (0, 1, 2) is open.
bool os_stream_usable(int fd);
// Points a closed standard stream at /dev/null, so that the next file opened does
// not take its number.
void os_stream_fill_with_null(int fd);

// Writes a new file, refusing a name that exists, and flushes it to the disk; a file
// that cannot be written whole is removed. False with the error number.
bool os_write_new_file(const char* path, const void* bytes, size_t size, int* error_number);

// Takes an exclusive lock on a file (made when missing) that this process keeps
// until os_unlock_file or its end, even if it crashes; a lock file this user may only
// read locks too. Answers the lock's handle (0 or above), kOsLockHeld when another
// process holds it, kOsLockUnavailable when its folder is read-only (no lock file
// there and none can be made), or kOsLockFailed
// for any other failure to open or lock it (a folder or a link to nowhere in its
// place, a lock file this user may not open), with the error number in *error_number.
constexpr int kOsLockHeld = -1;
constexpr int kOsLockUnavailable = -2;
constexpr int kOsLockFailed = -3;
int os_lock_file(const char* path, int* error_number = nullptr);
void os_unlock_file(int handle);

// Whether a file of this name can be created: it is made and removed at once.
bool os_can_create_file(const char* path);
// Whether this process runs as the superuser, whom file permissions never refuse.
bool os_is_superuser();

// While one lives, the calling thread does without the capabilities that let the
// superuser read and list any file, so that a file's permissions hold for it as they
// do for a player. The capabilities stay permitted and come back when it ends.
class OsPermissionsHold {
public:
    OsPermissionsHold();
    ~OsPermissionsHold();
    OsPermissionsHold(const OsPermissionsHold&) = delete;
    OsPermissionsHold& operator=(const OsPermissionsHold&) = delete;
    // Whether permissions hold for this thread now: always for another user, for the
    // superuser once the capabilities are lowered.
    bool holds() const { return holds_; }

private:
    uint32_t saved_[6] = {};  // the thread's two capability words of each kind, as they were
    bool lowered_ = false;
    bool holds_ = false;
};
int os_process_id();

// Starts program_path with argv (argv[0] included) and the current environment changed
// by extra_env: a "NAME=value" entry replaces an inherited NAME, a bare "NAME" takes
// it away. The child does not
// inherit descriptors beyond the standard three. Answers the process id, or -1 with
// the error number in *error_number.
long os_spawn(const std::string& program_path, const std::vector<std::string>& argv,
              const std::vector<std::string>& extra_env, int* error_number);

// Calls fn(arg) and answers true when it returned normally; false when it raised a
// C++ exception or a hardware fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL), which is then
// swallowed. The previous signal handlers are restored afterwards.
bool os_guard_call(void (*fn)(void*), void* arg);

// Keeps the sound library's own error lines (libasound prints several when no
// sound card exists) off the console: the audio output reports the outcome itself.
void os_quiet_sound_library_errors();

// Plain TCP on the loopback interface, for the self test's stand-in servers. Any
// thread; each socket is used by one thread at a time.
// A socket listening on 127.0.0.1 (backlog 8) and the port the system gave it, or -1.
int os_tcp_listen_loopback(uint16_t* port);
// A connection accepted within ms, or -1 when none came.
int os_tcp_accept_within(int listener, int ms);
// Bytes received (0 at the connection's end, -1 on an error).
long os_tcp_receive(int socket, void* buffer, size_t size);
bool os_tcp_send_all(int socket, const void* data, size_t size);
void os_tcp_close(int socket);
