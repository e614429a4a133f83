// The start's refusals of folders in use or unguarded, as their message box shows
// them: each folder's names whole on the box's lines, however the box is wide.
#include "port/src/app/start_refusals.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <sstream>
#include <string>
#include <vector>

#include "port/src/system/message_box.h"

namespace {

// The lines of the box's text.
std::vector<std::string> box_lines(const PathText& text, size_t line_chars) {
    const std::string wrapped = message_box_text(text.text.c_str(), line_chars, message_box_paths_of(text));
    std::vector<std::string> lines;
    std::istringstream in(wrapped);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(StartRefusals, TheBoxKeepsEachFoldersNamesWhole) {
    const std::string data = "/home/al/My Talvor Games/a data folder of mine/";
    const std::string card = "/home/al/My Talvor Games/memory card folder/";
    const struct {
        const char* what;
        PathText text;
        std::string sentence;
    } cases[] = {
        {"two folders in use", folders_in_use_text({data, card}, {"--data-dir <another folder>"}),
         "talvor_qz: the folders " + data + " and " + card +
             " are in use by another running copy of the program; two copies on one folder would overwrite each "
             "other's settings and saves. To run two at once, give the second one a folder of its own: --data-dir "
             "<another folder>."},
        {"a lock not taken", lock_not_taken_text(data + "talvor_qz.lock", EISDIR, data),
         "talvor_qz: the lock file " + data + "talvor_qz.lock cannot be taken (Is a directory), so another running "
             "copy of the program could not be kept off the folder " + data +
             "; two copies on one folder would overwrite each other's settings and saves. Remove what stands at that "
             "name, or let this user open it, and start again."},
        // A full disk, or one without a free inode, is not mended by removing a name.
        {"a lock on a full disk", lock_not_taken_text(data + "talvor_qz.lock", ENOSPC, data),
         "talvor_qz: the lock file " + data + "talvor_qz.lock cannot be taken (No space left on device), so another "
             "running copy of the program could not be kept off the folder " + data +
             "; two copies on one folder would overwrite each other's settings and saves. The disk holding it is "
             "full, or has no room for another file: free some space on it, and start again."},
        {"a lock past the quota", lock_not_taken_text(data + "talvor_qz.lock", EDQUOT, data),
         "talvor_qz: the lock file " + data + "talvor_qz.lock cannot be taken (Disk quota exceeded), so another "
             "running copy of the program could not be kept off the folder " + data +
             "; two copies on one folder would overwrite each other's settings and saves. This user's disk quota is "
             "used up: free some of this user's space on that disk, and start again."},
        {"a lock on a read-only disk", lock_not_taken_text(data + "talvor_qz.lock", EROFS, data),
         "talvor_qz: the lock file " + data + "talvor_qz.lock cannot be taken (Read-only file system), so another "
             "running copy of the program could not be kept off the folder " + data +
             "; two copies on one folder would overwrite each other's settings and saves. The disk holding it is "
             "read-only: give a folder on another disk, and start again."},
    };
    const char* const names[] = {"My Talvor Games", "a data folder of mine", "memory card folder"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.text.text, c.sentence);
        for (size_t chars : {size_t{40}, size_t{100}}) {
            const std::vector<std::string> lines = box_lines(c.text, chars);
            for (const char* name : names) {
                if (c.sentence.find(name) == std::string::npos) continue;
                bool whole = false;
                for (const std::string& line : lines) whole = whole || line.find(name) != std::string::npos;
                EXPECT_TRUE(whole) << "\"" << name << "\" breaks at " << chars << " characters:\n"
                                   << message_box_text(c.text.text.c_str(), chars, message_box_paths_of(c.text));
            }
        }
    }
}

}  // namespace
