/*
 * Maps an errno value to a refusal kind with a plain switch; a value not listed, zero included,
 * becomes other.
 */
#include "port/src/system/write_refusal.h"

#include <cerrno>

WriteRefusal write_refusal_of(int error_number) {
    switch (error_number) {
        case ENOSPC: return WriteRefusal::disk_full;  // no free block, or no free inode
        case EDQUOT: return WriteRefusal::quota;
        case EROFS: return WriteRefusal::read_only_disk;
        case EACCES:
        case EPERM: return WriteRefusal::permission;
        default: return WriteRefusal::other;
    }
}
