#pragma once
// Slot A's card folder checked file by file before the card layer mounts it, so
// that one damaged file does not make the whole card unusable: card files the
// folder card would refuse the card for are moved into "_unreadable", files that
// cannot be read now are left and reported, and anything under the game's save
// name that is not a loadable save is moved aside. Nothing is ever deleted or
// changed inside a file. Main thread only, before CARDInit.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/card/card_types.h"
#include "port/src/system/text_wrap.h"

inline constexpr const char* kCardSaveFileName = "Z9-GQWE-Talvor_QZ.gci";
inline constexpr const char* kCardSetAsideFolder = "_unreadable";
// Where a GCI file's header (its directory entry) keeps the file's block count.
inline constexpr size_t kGciBlockCountAt = offsetof(platform::card::CardDirRecord, block_count);
// How long the notices about the card folder stay on screen.
inline constexpr double kCardNoticeSeconds = 20.0;

struct CardCheckReport {
    int32_t loaded;
    int32_t set_aside;
    int32_t not_moved;
    int32_t not_opened;
    int32_t too_many;
    int32_t unlistable;
};

enum GciFileVerdict : int32_t {
    kGciLoads = 0,
    kGciNotThisCard = 1,
    kGciUnopened = 2,
    kGciTooShort = 3,
    kGciBadBlocks = 4,
    // A link whose target is missing or cannot be read: the folder card stops at it.
    kGciDeadLink = 5,
};

// Checks slot A's folder with notices on, converts an old save in it, and prints
// one summary line when anything was wrong.
void card_check_slot_a();
void card_check_folder(const char* folder, int32_t notices, CardCheckReport* report);
GciFileVerdict card_check_gci_file(const std::filesystem::path& entry, const std::string& name, std::string* reason);
bool card_gci_name_is_canonical(const char* name);
// The file's new path inside the set-aside folder, or an empty path with `error` set.
std::filesystem::path card_set_aside(const std::filesystem::path& file, const std::filesystem::path& folder,
                                     std::string* error);
const char* card_check_notice();
// The same notice with its folder marked as a path.
const PathText& card_check_notice_marked();
const char* card_check_message(int32_t index);
