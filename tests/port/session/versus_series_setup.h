// A series of the versus core queued for the playback's tests, Anna against Bert.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/src/versus/versus_driver.h"
#include "port/src/versus/versus_driver_state.h"
#include "port/src/versus/versus_text.h"
#include "tests/support/arena_fixture.h"
#include "tests/support/run_program.h"

namespace session_test {

// head: the session's lines before its players' (its format, say).
inline void queue_anna_against_bert(const std::string& head) {
    monster_flags_reset();
    for (int id : {1, 2, 3, 4, 5, 6}) monster_flags[id] |= kMonsterHasRoster | kMonsterHasDef;
    test_support::make_arenas_usable();
    VersusSession session;
    char msg[300] = "";
    ASSERT_TRUE(versus_session_parse((head + "[player.1]\nname = Anna\nteam = 1@30; 1@30, 2@30, 3@30\n"
                                             "[player.2]\nname = Bert\nteam = 2@30; 4@30, 5@30, 6@30\n")
                                         .c_str(),
                                     &session, msg, sizeof msg))
        << msg;
    test_support::capture_stdout([&] { ASSERT_TRUE(versus_queue_session(&session, 0, msg, sizeof msg)) << msg; });
}

}  // namespace session_test
