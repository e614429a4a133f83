/*
 * Turns a failed card write into a line on stderr and a notice over the game, and takes that
 * notice down once a write to the same folder succeeds. The card layer calls in through two hooks
 * set by card_install_write_notice. A failure is first sorted by its error number, then worded by
 * the kind of change that failed, and the shown text is remembered in g_told. A later success
 * looks up its folder there and withdraws each notice listed for it.
 */
#include "port/src/card/card_write_notice.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/os/file_io.h"
#include "port/src/card/card_check.h"
#include "port/src/overlay/notices.h"

namespace {

using platform::card::CardChange;
using platform::card::CardWriteFailure;

// What the player can do about the failure, which decides the wording: free space, make the folder
// writable, empty the folder of deleted saves, or nothing specific.
enum class WriteTrouble { DiskFull, Refused, NoFreeName, Other };

// The failures told and still up, by the card's folder: a later change of that card
// that lands takes them down, so that a good save is not shown beside a failed one.
struct ToldFailure {
    // Compared as plain text with the folder a successful write reports, so both must be spelled
    // the same.
    std::string folder;
    // The exact text shown, since a notice is withdrawn by its text.
    std::string text;
};
// An entry stays here after its notice's display time has run out; only a successful write to its
// folder or a new install of the hooks removes it.
std::vector<ToldFailure> g_told;

// Every notice about a failure has to go through here: one shown directly with menu_notice_path
// would be missing from g_told and stay up beside a later good save.
void tell(const CardWriteFailure& failure, const PathText& notice) {
    menu_notice_path(notice, kCardNoticeSeconds);
    g_told.push_back({failure.folder, notice.text});
}

WriteTrouble trouble_of(const CardWriteFailure& failure) {
    const int error = failure.error_number;
    // A used-up quota is treated like a full disk, because freeing space helps with both.
    if (error == ENOSPC || error == EDQUOT) return WriteTrouble::DiskFull;
    if (error == EACCES || error == EPERM || error == EROFS) return WriteTrouble::Refused;
    // EEXIST means "no free name" for a deletion only, where the save is moved to a numbered name;
    // for a save or a rename it falls through to Other.
    if (error == EEXIST && failure.change == CardChange::deletion) return WriteTrouble::NoFreeName;
    return WriteTrouble::Other;
}

// The notices' openings about the folder itself; each change ends the sentence its own way.
void add_folder_refused(PathText& notice, const char* folder, const char* why) {
    notice.add("The memory card folder ").add_path(folder).add(std::string(" cannot be written (") + why + ")");
}

// Says "could not be" where add_folder_refused says "cannot be": the cause is not known to be a
// lasting refusal, so no remedy follows.
void add_folder_not_written(PathText& notice, const char* folder, const char* why) {
    notice.add("The memory card folder ").add_path(folder).add(std::string(" could not be written (") + why + ")");
}

// A failed delete or rename changed nothing; a save says whether the old one stays.
void tell_save(const CardWriteFailure& failure, WriteTrouble trouble) {
    const char* why = std::strerror(failure.error_number);
    const char* folder = failure.folder.c_str();
    // Picks one of two wordings in each case below. Both console formats of a pair take the same
    // arguments in the same order, folder and then reason, and must stay that way.
    const bool kept = failure.save_kept;
    PathText notice;
    switch (trouble) {
    case WriteTrouble::DiskFull:
        std::fprintf(stderr,
                     kept ? "[card] a save to %s failed: the disk holding it is full (%s); the saved game is as it "
                            "was. Free some space and save again\n"
                          : "[card] a save to %s failed: the disk holding it is full (%s); no save was made. Free "
                            "some space and save again\n",
                     folder, why);
        notice.add(kept ? "The disk holding the memory card is full: free some space; the saved game is as it was."
                        : "The disk holding the memory card is full: free some space; no save was made.");
        break;
    case WriteTrouble::Refused:
        std::fprintf(stderr,
                     kept ? "[card] a save to %s failed: the folder cannot be written (%s); the saved game is as it "
                            "was. Make the folder writable, or give another with --card-dir\n"
                          : "[card] a save to %s failed: the folder cannot be written (%s); no save was made. Make "
                            "the folder writable, or give another with --card-dir\n",
                     folder, why);
        add_folder_refused(notice, folder, why);
        notice.add(kept ? ": make it writable; the saved game is as it was." : ": make it writable; no save was made.");
        break;
    // trouble_of gives NoFreeName for deletions only, so for a save this label just completes the
    // switch.
    case WriteTrouble::NoFreeName:
    case WriteTrouble::Other:
        std::fprintf(stderr,
                     kept ? "[card] a save to %s failed (%s); the saved game is as it was\n"
                          : "[card] a save to %s failed (%s); no save was made\n",
                     folder, why);
        add_folder_not_written(notice, folder, why);
        notice.add(kept ? "; the saved game is as it was." : "; no save was made.");
        break;
    }
    tell(failure, notice);
}

// The save's data is on the card; only the header that names its icon and comment was
// not rewritten. The game, told that the save landed, says it was saved; this says
// what was not.
void tell_save_details(const CardWriteFailure& failure, WriteTrouble trouble) {
    const char* why = std::strerror(failure.error_number);
    const char* folder = failure.folder.c_str();
    PathText notice;
    // Only a full disk gets its own advice here; a refused write is told with the general wording
    // and the system's reason.
    if (trouble == WriteTrouble::DiskFull) {
        std::fprintf(stderr,
                     "[card] a save to %s was written, but its icon and comment were not updated: the disk holding "
                     "it is full (%s). Free some space\n",
                     folder, why);
        notice.add("The disk holding the memory card is full: free some space; the game was saved, but its icon "
                   "and comment were not updated.");
    } else {
        std::fprintf(stderr, "[card] a save to %s was written, but its icon and comment were not updated (%s)\n",
                     folder, why);
        add_folder_not_written(notice, folder, why);
        notice.add("; the game was saved, but its icon and comment were not updated.");
    }
    tell(failure, notice);
}

void tell_deletion(const CardWriteFailure& failure, WriteTrouble trouble) {
    const char* why = std::strerror(failure.error_number);
    const char* folder = failure.folder.c_str();
    // Named in the message so that the player can find the folder to clear out.
    const std::string bin = failure.folder + "/_deleted";
    PathText notice;
    switch (trouble) {
    case WriteTrouble::DiskFull:
        std::fprintf(stderr,
                     "[card] deleting a save in %s failed: the disk holding it is full (%s); the save is still there. "
                     "Free some space and delete it again\n",
                     folder, why);
        notice.add("The disk holding the memory card is full: free some space; the save was not deleted.");
        break;
    case WriteTrouble::Refused:
        std::fprintf(stderr,
                     "[card] deleting a save in %s failed: the folder cannot be written (%s); the save is still "
                     "there. Make the folder writable, or give another with --card-dir\n",
                     folder, why);
        add_folder_refused(notice, folder, why);
        notice.add(": make it writable; the save was not deleted.");
        break;
    // The system's reason would read "File exists", which tells a player nothing, so the message
    // gives the folder and the number of names tried instead.
    case WriteTrouble::NoFreeName:
        std::fprintf(stderr,
                     "[card] deleting a save in %s failed: %s holds %d deleted saves of that name already; the save "
                     "is still there. Move some of them out and delete it again\n",
                     folder, bin.c_str(), platform::io::kFreeNames);
        notice.add("The folder of deleted saves ").add_path(bin).add(" holds " +
                                                                     std::to_string(platform::io::kFreeNames) +
                                                                     " of this save already: move some of them out; "
                                                                     "the save was not deleted.");
        break;
    case WriteTrouble::Other:
        std::fprintf(stderr, "[card] deleting a save in %s failed (%s); the save is still there\n", folder, why);
        add_folder_not_written(notice, folder, why);
        notice.add("; the save was not deleted.");
        break;
    }
    tell(failure, notice);
}

void tell_rename(const CardWriteFailure& failure, WriteTrouble trouble) {
    const char* why = std::strerror(failure.error_number);
    const char* folder = failure.folder.c_str();
    // One console line serves every cause, since the reason is in it; only the notice below treats
    // a full disk separately.
    std::fprintf(stderr, "[card] renaming a file in %s failed (%s); the file is as it was\n", folder, why);
    PathText notice;
    if (trouble == WriteTrouble::DiskFull) {
        notice.add("The disk holding the memory card is full: free some space; the file was not renamed.");
    } else {
        add_folder_not_written(notice, folder, why);
        notice.add("; the file was not renamed.");
    }
    tell(failure, notice);
}

}  // namespace

// The trouble is worked out once here, so that all four kinds of change sort error numbers by the
// same rules.
void card_tell_write_failure(const CardWriteFailure& failure) {
    const WriteTrouble trouble = trouble_of(failure);
    switch (failure.change) {
    case CardChange::save: tell_save(failure, trouble); break;
    case CardChange::save_details: tell_save_details(failure, trouble); break;
    case CardChange::deletion: tell_deletion(failure, trouble); break;
    case CardChange::rename: tell_rename(failure, trouble); break;
    }
}

// Any successful change counts, not just one of the kind that failed: a rename that lands also
// takes down the notice of a failed save in that folder.
void card_tell_write_done(const std::string& folder) {
    // The index moves on only when nothing was erased, because erasing shifts the next entry into
    // the same place. With folders A, A, B and a success in A, index 0 is erased twice and then B
    // is passed over.
    for (size_t i = 0; i < g_told.size();) {
        if (g_told[i].folder == folder) {
            // Must come before the erase, which destroys the text it passes.
            menu_notice_withdraw(g_told[i].text);
            g_told.erase(g_told.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

// Starts with an empty list, so notices told before an earlier install are no longer withdrawn by
// a later success. Card writes that fail before this call are not told by the functions here.
void card_install_write_notice() {
    g_told.clear();
    platform::card::set_write_failure_hook(card_tell_write_failure);
    platform::card::set_write_done_hook(card_tell_write_done);
}
