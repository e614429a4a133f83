#pragma once
// Why a save could not be written or deleted, told on the console and over the
// game: the game's own words for a failed write are that the card is damaged, also
// when the disk is full or the folder refuses it. Main thread only.
#include "platform/card/card_write_failure.h"

// The card layer calls it for each failed write once it is installed.
void card_tell_write_failure(const platform::card::CardWriteFailure& failure);
void card_install_write_notice();
