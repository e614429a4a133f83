#pragma once
// Why a card file could not be written, for whoever tells the player: the game
// learns only a result code, which says neither the folder nor the system's reason.
//
// Threads: the thread that runs the game only.
#include <string>

namespace platform::card {

// What the card was doing: the player is told what did not happen. save_details: the
// icon and comment of a file whose data was written.
enum class CardChange { save, save_details, deletion, rename };

struct CardWriteFailure {
    int error_number;    // the write's own (ENOSPC for a full disk; EEXIST: no free name in _deleted/)
    std::string folder;  // the card's folder, UTF-8
    bool save_kept;      // the file as it was before stays; false when nothing was saved
    CardChange change = CardChange::save;
};

using CardWriteFailureHook = void (*)(const CardWriteFailure& failure);

// A change of the card in `folder` (UTF-8) that landed: what was told of an earlier
// failure there no longer holds.
using CardWriteDoneHook = void (*)(const std::string& folder);

// The port fills them at start-up; null tells nobody.
void set_write_failure_hook(CardWriteFailureHook hook);
void report_write_failure(const CardWriteFailure& failure);
void set_write_done_hook(CardWriteDoneHook hook);
void report_write_done(const std::string& folder);

}  // namespace platform::card
