#pragma once
// A mod's required teams checked against what the story owns when the mission is
// reached: a required team the player cannot own by then is never deployed, and a
// mission that allows only such teams holds its hub for good. Main thread only.
#include <cstdint>

struct ModData;

// One line per team a mod makes a mission require that its story does not own by then:
// the new game's team and the teams the story's earlier scripts give. The lines printed.
int32_t mission_teams_check(const ModData* data);
