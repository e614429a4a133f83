/*
 * Builds the sentences for a start refused over its folder locks; printing them and ending the
 * start is left to the caller. Paths go in through add_path and plain words through add, so the
 * two stay distinguishable in the finished PathText.
 */
#include "port/src/app/start_refusals.h"

#include <cstring>

#include "port/src/system/write_refusal.h"

namespace {

// "a", "a and b", "a, b and c"; each part a path when paths.
PathText joined(const std::vector<std::string>& parts, bool paths) {
    // The separator goes before each part but the first: with three parts, i = 1 adds ", " and i =
    // 2 adds " and ". An empty list gives an empty text.
    PathText text;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text.add(i + 1 == parts.size() ? " and " : ", ");
        if (paths) text.add_path(parts[i]);
        else text.add(parts[i]);
    }
    return text;
}

}  // namespace

PathText folders_in_use_text(const std::vector<std::string>& in_use, const std::vector<std::string>& advice) {
    // The number of folders alone picks the wording. The advice may have fewer entries, as when
    // one --data-dir moves two of the folders.
    const bool several = in_use.size() > 1;
    return PathText()
        .add(several ? "talvor_qz: the folders " : "talvor_qz: the folder ")
        .add(joined(in_use, true))
        .add(several ? " are" : " is")
        .add(" in use by another running copy of the program; two copies on one folder would overwrite each other's "
             "settings and saves. To run two at once, give the second one a folder of its own: ")
        .add(joined(advice, false))
        .add(".");
}

PathText lock_not_taken_text(const std::string& lock_path, int error_number, const std::string& folder) {
    // Only something at the lock's name is mended by removing it; a full disk is not.
    const char* remedy = "Remove what stands at that name, or let this user open it, and start again.";
    // Permission and other errors keep the remedy set above. With no default case, a compiler that
    // checks enum switches can point out a newly added reason.
    switch (write_refusal_of(error_number)) {
        case WriteRefusal::disk_full:
            remedy = "The disk holding it is full, or has no room for another file: free some space on it, and start "
                     "again.";
            break;
        case WriteRefusal::quota:
            remedy = "This user's disk quota is used up: free some of this user's space on that disk, and start again.";
            break;
        case WriteRefusal::read_only_disk:
            remedy = "The disk holding it is read-only: give a folder on another disk, and start again.";
            break;
        case WriteRefusal::permission:
        case WriteRefusal::other: break;
    }
    return PathText()
        .add("talvor_qz: the lock file ")
        .add_path(lock_path)
        .add(" cannot be taken (")
        .add(std::strerror(error_number))
        .add("), so another running copy of the program could not be kept off the folder ")
        .add_path(folder)
        .add("; two copies on one folder would overwrite each other's settings and saves. ")
        .add(remedy);
}
