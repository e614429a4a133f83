#pragma once
// The settings keys group's check of the memory card's folder. Main thread only.
#include "port/src/selftest/selftest_report.h"

// Only for a player who set card.dir: slot A's folder lies inside that folder.
void selftest_settings_card_folder(SelftestReporter& report);
