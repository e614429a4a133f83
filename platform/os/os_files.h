#pragma once
// The file-system calls under the platform's file I/O: symbolic links, permission
// bits and flushing to the disk. Paths are UTF-8 with "/" separators; failures
// come back as error numbers. Any thread.
#include <cstdint>
#include <string>

namespace platform::os {

enum class LinkRead { NotALink, Link, Failed };

// Whether path is a symbolic link and, when it is, its target as the link holds it.
LinkRead read_link(const std::string& path, std::string& target);

// The permission bits of an existing file; false with the error number when it
// cannot be inspected (ENOENT when there is no such file).
bool file_permissions(const std::string& path, uint32_t& mode, int& error_number);
// Gives an open file permission bits; 0 or the error number.
int set_file_permissions(int fd, uint32_t mode);

// Whether a new file can be made in a folder: one is made and removed at once; 0, or
// the error number (EACCES or EROFS for a folder this process may not write).
int new_file_error(const std::string& folder);

// Renames without replacing anything and without copying across file systems:
// 0, or the error number (EEXIST when `to` is taken).
int move_no_replace(const std::string& from, const std::string& to);

// Writes an open file's data to the disk; 0 or the error number.
int flush_file_to_disk(int fd);
// Tests stand in for a full or failing disk: while not 0, flush_file_to_disk and
// move_no_replace answer this error number instead of writing. Any thread.
void fail_flushes_for_tests(int error_number);
// Writes a folder's entries to the disk, so that a rename inside it lasts; best effort.
void flush_folder_to_disk(const std::string& folder);

}  // namespace platform::os
