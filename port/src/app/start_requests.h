#pragma once
// The start-up's last checks before the game runs, made once the disc and the game
// data are read: the mission and battle start requests, then the versus set-up with
// the combinations it forbids. Each refusal prints its sentence on standard error,
// sets the crash report's phase and ends the start with exit code 2.
// Main thread only.

struct StartRequests {
    const char* env_mission = nullptr;  // PORT_START_MISSION
    const char* mission = nullptr;      // --start-mission
    const char* env_battle = nullptr;   // PORT_START_BATTLE
    const char* battle = nullptr;       // --start-battle
    bool selftest_versus = false;
    const char* versus_file = nullptr;  // --versus or --versus-online
    bool versus_local = false;          // --versus
};

// 0 to go on, else the exit code. The lobby, replay and network requests are read
// from the versus options' parsers.
int start_requests_apply(const StartRequests& requests);
