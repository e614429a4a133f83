/*
 * Checks a folder of memory card files before the game mounts it, and moves aside damaged files
 * that would make the whole card unusable. card_check_folder lists the folder, has
 * card_check_gci_file judge each file under a canonical name, then moves the bad ones through
 * card_set_aside. Files that cannot be opened stay in place and are reported. The outcome is
 * logged, counted in the report and kept in g_check, from which the card_check_notice and
 * card_check_message calls read until a later check replaces it.
 */
#include "port/src/card/card_check.h"

#include <SDL3/SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/card/card_api.h"
#include "platform/base/byte_order.h"
#include "platform/os/file_io.h"
#include "port/src/card/card_convert.h"
#include "port/src/card/card_folder.h"
#include "port/src/overlay/notices.h"
#include "port/src/system/os_services.h"

namespace fs = std::filesystem;

namespace {

using platform::card::kCardBlockSize;
using platform::card::kCardMaxFiles;
using platform::card::kGciHeaderSize;
// From five file messages on, the first three are kept and one summary stands for the rest: five
// become three and "2 more"; four are shown in full.
constexpr int32_t kMessagesShownInFull = 3;
constexpr int32_t kMessagesBeforeSummary = 5;

// set_aside says that the file should be moved, not that it was. After the attempt, an empty
// moved_to means that the move failed, and error says why.
struct Problem {
    std::string name;
    std::string reason;
    bool set_aside;
    fs::path moved_to;
    std::string error;
};

// An entry that is not one of the card's files under its own name. It is kept for the later search
// for a file posing as the save.
struct OtherEntry {
    fs::path path;
    std::string name;
};

struct CheckState {
    PathText notice;
    std::vector<PathText> messages;
};

CheckState g_check;

std::string utf8(const fs::path& path) { return path.string(); }

std::string system_text(const std::error_code& error) { return error.message(); }

// The full stop after a reason, which a reason that asks a question has already.
const char* end_of(const std::string& reason) { return !reason.empty() && reason.back() == '?' ? "" : "."; }

// Why an entry under the save's name (in any letter case) that is not the save is set aside.
const char* impostor_reason(const fs::path& path) {
    std::error_code error;
    // Looks at the entry itself, not at what a link points to, so a link is reported as not being
    // a file.
    const fs::file_status own = fs::symlink_status(path, error);
    if (!error && fs::is_fifo(own)) return "it takes the name of the game's save but is a pipe";
    if (error || fs::is_symlink(own) || !fs::is_regular_file(own))
        return "it takes the name of the game's save but is not a file";
    return "it takes the name of the game's save but its header is another file's";
}

// Folds A to Z only and leaves other bytes alone, so the result does not depend on the locale.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The folder card's name for the codes and file name, or empty when it refuses them.
std::string gci_name(std::string_view game, std::string_view maker, std::string_view file) {
    char buffer[128];
    const std::string g(game), m(maker), f(file);
    if (platform_card_gci_name(g.c_str(), m.c_str(), f.c_str(), buffer, sizeof buffer) == 0) return {};
    return buffer;
}

// Header fields need not end in a zero byte, so the length stops at the field's size. The view
// points into header and must not outlive it.
std::string_view field(const uint8_t* header, size_t at, size_t size) {
    const char* text = reinterpret_cast<const char*>(header + at);
    return std::string_view(text, strnlen(text, size));
}

// Joins up to two sentences and stays empty when nothing is wrong. When the listing failed, the
// number of files is incomplete, so the folder's error takes the place of the "too many files"
// sentence.
PathText build_notice(const CardCheckReport& r, const fs::path& set_aside, const std::string& listing_error) {
    PathText notice;
    if (r.set_aside > 0) {
        notice.add(std::to_string(r.set_aside) + (r.set_aside == 1 ? " unreadable file was" : " unreadable files were") +
                   " set aside at start, in ")
            .add_path(utf8(set_aside));
    }
    if (r.unlistable) {
        if (!notice.text.empty()) notice.add(". ");
        notice.add("The folder cannot be listed (" + listing_error + "): the game cannot use the card");
    } else if (r.loaded > int32_t{kCardMaxFiles}) {
        if (!notice.text.empty()) notice.add(". ");
        notice.add("The folder holds " + std::to_string(r.loaded) +
                   " save files, more than the 127 a card holds: move some out of it, or the game cannot use the card");
    }
    return notice;
}

// Builds one message for each problem: moved, should have been moved but could not be, or left in
// place. It relies on the moves having been tried already.
std::vector<PathText> build_messages(const std::vector<Problem>& problems, const CardCheckReport& r,
                                     const fs::path& folder, const fs::path& set_aside,
                                     const std::string& listing_error) {
    std::vector<PathText> messages;
    for (const Problem& p : problems) {
        if (p.set_aside && !p.moved_to.empty()) {
            messages.push_back(PathText()
                                   .add("Memory card slot A: a damaged file was set aside.\n" + p.name + " (" +
                                        p.reason + ")\nwas moved to ")
                                   .add_path(utf8(p.moved_to))
                                   .add("\nThe rest of the card can be used."));
        } else if (p.set_aside) {
            messages.push_back(PathText()
                                   .add("Memory card slot A: " + p.name + " cannot be read\n(" + p.reason +
                                        ")\nand could not be moved to ")
                                   .add_path(utf8(set_aside))
                                   .add(" (" + p.error + ").\nThe card cannot be used until the file is removed."));
        } else {
            messages.push_back(PathText().add("Memory card slot A: " + p.name + "\n" + p.reason + end_of(p.reason) +
                                              "\nThe card cannot be used until it can be read or is removed."));
        }
    }
    // The summary is made before the messages about the folder as a whole are added, so those
    // cannot be cut off by it.
    if (static_cast<int32_t>(messages.size()) >= kMessagesBeforeSummary) {
        const size_t more = messages.size() - kMessagesShownInFull;
        messages.resize(kMessagesShownInFull);
        messages.push_back(PathText()
                               .add("Memory card slot A: " + std::to_string(more) +
                                    " more damaged files; the log names each one.\nSet aside in ")
                               .add_path(utf8(set_aside)));
    }
    if (r.unlistable) {
        messages.push_back(PathText()
                               .add("Memory card slot A cannot be used: its folder\n")
                               .add_path(utf8(folder))
                               .add("\ncannot be listed (" + listing_error +
                                    ").\nThe game will say the card is damaged until the folder can be read."));
    } else if (r.loaded > int32_t{kCardMaxFiles}) {
        messages.push_back(PathText()
                               .add("Memory card slot A holds too many files: " + std::to_string(r.loaded) +
                                    " save files are in\n")
                               .add_path(utf8(folder))
                               .add("\nand a memory card holds 127. Move some files out of that folder.\nUntil then "
                                    "the game will say the card is damaged. No file was moved."));
    }
    return messages;
}

}  // namespace

// Takes the name apart as maker, game and file name, rebuilds it with the card's own naming and
// requires the same text. The length runs from 13 (2 + 1 + 4 + 1 + 1 + 4, as in "01-GABC-x.gci")
// to 44, which leaves 32 for the file name. Null counts as empty and is refused.
bool card_gci_name_is_canonical(const char* name) {
    const std::string_view n = name != nullptr ? std::string_view(name) : std::string_view();
    if (n.size() < 13 || n.size() > 44 || n[2] != '-' || n[7] != '-' || n.substr(n.size() - 4) != ".gci") return false;
    const std::string built = gci_name(n.substr(3, 4), n.substr(0, 2), n.substr(8, n.size() - 12));
    return !built.empty() && built == n;
}

// Judges one file from its folder entry, its header and its size, cheapest test first. reason must
// not be null; it is left unset for kGciLoads and kGciNotThisCard, which need no explanation.
GciFileVerdict card_check_gci_file(const fs::path& entry, const std::string& name, std::string* reason) {
    std::error_code error;
    // Follows links, so a link to a readable file is judged by its target.
    const fs::file_status status = fs::status(entry, error);
    if (error) {
        // A link is moved aside as it is: its target, wherever it is, is not touched.
        std::error_code link_error;
        if (fs::is_symlink(fs::symlink_status(entry, link_error))) {
            const std::string target = utf8(fs::read_symlink(entry, link_error));
            *reason = error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory
                          ? "it is a link to " + target + ", which does not exist"
                          : "it is a link to " + target + ", which cannot be read (" + system_text(error) + ")";
            return kGciDeadLink;
        }
        *reason = "its folder entry cannot be read (" + system_text(error) + "); is another program using it?";
        return kGciUnopened;
    }
    // A folder or a pipe is turned away before the open below, which could block on a pipe.
    if (!fs::is_regular_file(status)) return kGciNotThisCard;
    SDL_IOStream* stream = SDL_IOFromFile(entry.c_str(), "rb");
    if (stream == nullptr) {
        *reason = std::string("it cannot be opened (") + SDL_GetError() + "); is another program using it?";
        return kGciUnopened;
    }
    uint8_t header[kGciHeaderSize] = {};
    size_t got = 0;
    // One read may bring fewer bytes than asked for, so reading goes on until the header is full
    // or nothing more comes.
    while (got < kGciHeaderSize) {
        const size_t n = SDL_ReadIO(stream, header + got, kGciHeaderSize - got);
        if (n == 0) break;
        got += n;
    }
    const int64_t size = SDL_GetIOSize(stream);
    SDL_CloseIO(stream);
    if (got == 0) {
        *reason = "it is empty";
        return kGciTooShort;
    }
    if (got < kGciHeaderSize) {
        *reason = "it is cut off: " + std::to_string(size) + " bytes, less than a GCI header";
        return kGciTooShort;
    }
    // A header that names another file means that this one was renamed or copied over; it is not
    // treated as damaged here.
    if (gci_name(field(header, 0, 4), field(header, 4, 2), field(header, 8, 32)) != name) return kGciNotThisCard;
    const uint16_t blocks = platform::load_be16(header + kGciBlockCountAt);
    if (blocks == 0) {
        *reason = "its header gives 0 blocks";
        return kGciBadBlocks;
    }
    // The size must match exactly: a header giving 3 blocks needs kGciHeaderSize + 3 *
    // kCardBlockSize bytes. The product is 64 bits wide so that a large block count cannot
    // overflow.
    const uint64_t expected = kGciHeaderSize + blocks * uint64_t{kCardBlockSize};
    // The first test also catches a negative size from a failed query, before the cast would turn
    // it into a huge number.
    if (size < static_cast<int64_t>(kGciHeaderSize) || static_cast<uint64_t>(size) != expected) {
        *reason = "it is " + std::to_string(size) + " bytes but its header gives " + std::to_string(blocks) +
                  (blocks == 1 ? " block" : " blocks") + " (" + std::to_string(expected) + " bytes): cut off or padded";
        return kGciBadBlocks;
    }
    return kGciLoads;
}

// Moves a file into the set-aside folder under a free name, making the folder when it is needed.
// Answers the new path, or an empty one with the cause in error, which must not be null.
fs::path card_set_aside(const fs::path& file, const fs::path& folder, std::string* error) {
    std::error_code status_error;
    if (!fs::is_directory(fs::status(folder, status_error))) {
        std::error_code make_error;
        fs::create_directory(folder, make_error);
        if (make_error) {
            *error = "cannot make the folder " + utf8(folder) + " (" + system_text(make_error) + ")";
            return {};
        }
        std::error_code again;
        // Looked at once more, because making the folder without an error does not prove that a
        // folder is there: a file may hold the name.
        if (!fs::is_directory(fs::status(folder, again))) {
            *error = "cannot make the folder " + utf8(folder) +
                     (again ? " (" + system_text(again) + ")" : std::string(" (a file has its name)"));
            return {};
        }
    }
    int move_error = 0;
    const fs::path moved = platform::io::move_to_free_name(file, folder, move_error);
    if (moved.empty()) *error = move_error == EEXIST ? "no free name in " + utf8(folder) : std::strerror(move_error);
    return moved;
}

// Lists and judges first, then moves, then reports. With notices at 0 nothing is shown and the
// stored notice stays as it was, though the stored messages are still replaced. report may be
// null.
void card_check_folder(const char* folder_text, int32_t notices, CardCheckReport* report) {
    CardCheckReport r{};
    const fs::path folder(folder_text != nullptr ? folder_text : "");
    const fs::path set_aside_folder = folder / kCardSetAsideFolder;
    std::error_code error;
    // A missing folder is not a problem: the report is all zeros and the results of an earlier
    // check stay in place.
    if (folder.empty() || !fs::is_directory(fs::status(folder, error))) {
        if (report != nullptr) *report = r;
        return;
    }

    std::vector<OtherEntry> others;
    std::vector<Problem> problems;
    bool save_present = false;
    std::string listing_error;
    fs::directory_iterator it(folder, error);
    if (error) {
        listing_error = system_text(error);
        std::printf("[card] %s: cannot list the folder (%s); the game cannot open the card either (a whole-card "
                    "error: a notice, nothing changed)\n",
                    folder_text, listing_error.c_str());
        r.unlistable = 1;
    }
    // An error while advancing ends the loop just as the end of the folder does; the test after
    // the loop tells the two apart.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const fs::path entry = it->path();
        const std::string name = entry.filename().string();
        // The extension must be in lower case, so a name ending in ".GCI" goes to the other
        // entries.
        if (entry.extension().string() != ".gci" || !card_gci_name_is_canonical(name.c_str())) {
            others.push_back({entry, name});
            continue;
        }
        std::string reason;
        switch (card_check_gci_file(entry, name, &reason)) {
        case kGciLoads:
            ++r.loaded;
            if (name == kCardSaveFileName) save_present = true;
            break;
        case kGciNotThisCard: others.push_back({entry, name}); break;
        case kGciUnopened:
            problems.push_back({name, reason, false, {}, {}});
            ++r.not_opened;
            break;
        case kGciTooShort:
        case kGciBadBlocks:
        case kGciDeadLink: problems.push_back({name, reason, true, {}, {}}); break;
        }
    }
    // Skipped when opening the folder had already failed, which was reported above.
    if (error && !r.unlistable) {
        listing_error = system_text(error);
        std::printf("[card] %s: listing the folder stopped (%s); the game cannot open the card either (a whole-card "
                    "error: a notice, nothing changed)\n",
                    folder_text, listing_error.c_str());
        r.unlistable = 1;
    }

    // Names differing only in letter case matter when the real save did not load. A save with a
    // bad header or size is already in problems and not in others, so it is not added twice.
    if (!save_present) {
        for (const OtherEntry& other : others) {
            if (!equal_ignoring_ascii_case(other.name, kCardSaveFileName)) continue;
            problems.push_back({other.name, impostor_reason(other.path), true, {}, {}});
        }
    }

    // The moves wait until the listing is finished, so the folder does not change under the
    // iterator.
    for (Problem& p : problems) {
        if (!p.set_aside) {
            std::printf("[card] %s: %s: %s%s Left in place: the game cannot open the card while it is there, so it "
                        "says the card is damaged\n",
                        folder_text, p.name.c_str(), p.reason.c_str(), end_of(p.reason));
            continue;
        }
        p.moved_to = card_set_aside(folder / p.name, set_aside_folder, &p.error);
        if (!p.moved_to.empty()) {
            std::printf("[card] %s: %s: %s. The game would refuse the whole card for it: moved to %s\n", folder_text,
                        p.name.c_str(), p.reason.c_str(), utf8(p.moved_to).c_str());
            ++r.set_aside;
        } else {
            std::printf("[card] %s: %s: %s. The game refuses the whole card for it, and moving it to %s failed (%s): "
                        "the game will say the card is damaged until the file is removed\n",
                        folder_text, p.name.c_str(), p.reason.c_str(), utf8(set_aside_folder).c_str(), p.error.c_str());
            ++r.not_moved;
        }
    }

    // Only files that passed the check are counted, so exactly 127 is still accepted. No file is
    // at fault here, which is why none is moved.
    if (r.loaded > int32_t{kCardMaxFiles}) {
        std::printf("[card] %s: %d files of the card would load, more than the 127 a card holds: the game finds the "
                    "card broken (the game offers to format it, which erases nothing on PC). Nothing moved: the "
                    "player chooses which files go\n",
                    folder_text, r.loaded);
        r.too_many = 1;
    }

    // Built after the moves, since both texts use their counts and destinations.
    PathText notice = build_notice(r, set_aside_folder, listing_error);
    if (notices) g_check.notice = std::move(notice);
    std::vector<PathText> messages = build_messages(problems, r, folder, set_aside_folder, listing_error);
    if (notices)
        for (const PathText& m : messages) menu_notice_path(m, kCardNoticeSeconds);
    g_check.messages = std::move(messages);
    if (report != nullptr) *report = r;
}

// Runs the check ahead of card_convert_save, so damaged files have been moved away before the
// conversion looks at the folder. The summary line is printed only when something was wrong.
void card_check_slot_a() {
    char folder[kCardFolderBytes];
    if (!card_slot_a_folder(folder, sizeof folder)) return;
    CardCheckReport r{};
    card_check_folder(folder, 1, &r);
    card_convert_save(folder, 1, nullptr, 0);
    if (r.set_aside + r.not_moved + r.not_opened + r.too_many + r.unlistable > 0)
        std::printf("[card] slot A checked before mounting: %d loaded, %d set aside, %d could not be moved, %d could "
                    "not be opened\n",
                    r.loaded, r.set_aside, r.not_moved, r.not_opened);
}

// The text is empty when there is nothing to report. The pointer holds until a later check with
// notices replaces the notice.
const char* card_check_notice() { return g_check.notice.text.c_str(); }

const PathText& card_check_notice_marked() { return g_check.notice; }

// Answers null outside the range, so a caller can count up from 0 until null. The pointer holds
// until the next check replaces the messages.
const char* card_check_message(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= g_check.messages.size()) return nullptr;
    return g_check.messages[static_cast<size_t>(index)].text.c_str();
}
