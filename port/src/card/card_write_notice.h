#pragma once
// Why a save could not be written or deleted, told on the console and over the
// game: the game's own words say only that the card is full, that the game could not
// be saved, or that the card is damaged. Main thread only.
#include <string>

#include "platform/card/card_write_failure.h"

// The card layer calls it for each failed write once it is installed.
void card_tell_write_failure(const platform::card::CardWriteFailure& failure);
// A later change of the card in `folder` landed: its failures' notices come down.
void card_tell_write_done(const std::string& folder);
void card_install_write_notice();
