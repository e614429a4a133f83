#include "port/src/card/card_write_notice.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "port/src/card/card_check.h"
#include "port/src/overlay/notices.h"

namespace {

enum class WriteTrouble { DiskFull, Refused, Other };

WriteTrouble trouble_of(int error_number) {
    if (error_number == ENOSPC || error_number == EDQUOT) return WriteTrouble::DiskFull;
    if (error_number == EACCES || error_number == EPERM || error_number == EROFS) return WriteTrouble::Refused;
    return WriteTrouble::Other;
}

}  // namespace

void card_tell_write_failure(const platform::card::CardWriteFailure& failure) {
    const char* why = std::strerror(failure.error_number);
    const char* folder = failure.folder.c_str();
    const bool kept = failure.save_kept;
    PathText notice;
    switch (trouble_of(failure.error_number)) {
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
        notice.add("The memory card folder ").add_path(folder).add(std::string(" cannot be written (") + why + ")");
        notice.add(kept ? ": make it writable; the saved game is as it was." : ": make it writable; no save was made.");
        break;
    case WriteTrouble::Other:
        std::fprintf(stderr,
                     kept ? "[card] a save to %s failed (%s); the saved game is as it was\n"
                          : "[card] a save to %s failed (%s); no save was made\n",
                     folder, why);
        notice.add("The memory card folder ").add_path(folder).add(std::string(" could not be written (") + why + ")");
        notice.add(kept ? "; the saved game is as it was." : "; no save was made.");
        break;
    }
    menu_notice_path(notice, kCardNoticeSeconds);
}

void card_install_write_notice() { platform::card::set_write_failure_hook(card_tell_write_failure); }
