#pragma once
// Why a card file could not be written, for whoever tells the player: the game
// learns only a result code, and it says "damaged" for a full disk as well.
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

// The port fills it at start-up; null tells nobody.
void set_write_failure_hook(CardWriteFailureHook hook);
void report_write_failure(const CardWriteFailure& failure);

}  // namespace platform::card
