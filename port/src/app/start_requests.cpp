/*
 * Checks the mission and battle requests first, then opens what the versus, lobby and replay
 * options ask for. The first refusal ends the sequence, and its code goes back through
 * start_requests_apply to the start-up, which shuts down with it. The mods and game tables have to
 * be set up before this runs, since the requests are checked against them.
 */
#include "port/src/app/start_requests.h"

#include <cstddef>
#include <cstdio>

#include "port/src/crash/phase.h"
#include "port/src/menu/menu_frame.h"
#include "port/src/online/vso_session.h"
#include "port/src/selftest/selftest_versus.h"
#include "port/src/session/replay_hooks.h"
#include "port/src/versus/versus_driver.h"
#include "port/src/online/vso_options.h"
#include "port/src/replay/replay_options.h"
#include "port/src/session/net_options.h"

namespace {

constexpr size_t kStartErrorBytes = 300;
constexpr int kExitOk = 0;
constexpr int kExitRefused = 2;

constexpr const char* kLobbyCombination =
    "--versus-lobby cannot be combined with --versus, --versus-online, --selftest-versus or --net-*";
// Lacks a subject because the "--replay: " printed before it supplies one; the lobby sentence
// names its own option and is printed bare.
constexpr const char* kReplayCombination =
    "cannot be combined with --versus, --versus-online, --versus-lobby, --selftest-versus or --net-*";
constexpr const char* kVersusPhase = "shutting down after a versus session that cannot be started";

// Setting the phase here makes a crash during the teardown that follows show up as part of the
// refusal, not as a fault of the game run.
int refuse(const char* phase) {
    crash_set_phase(phase);
    return kExitRefused;
}

int check_start_requests(const StartRequests& r) {
    // The environment rows carry their variable's name as a prefix. Each given text is parsed, so
    // a bad PORT_START_MISSION refuses the start even beside a good --start-mission.
    const struct {
        const char* text;
        const char* prefix;
        int (*parse)(const char*, char*, size_t);
    } requests[] = {
        {r.env_mission, "PORT_START_MISSION: ", missionsel_parse_start_mission},
        {r.mission, "", missionsel_parse_start_mission},
        {r.env_battle, "PORT_START_BATTLE: ", missionsel_parse_start_battle},
        {r.battle, "", missionsel_parse_start_battle},
    };
    for (const auto& request : requests) {
        if (request.text == nullptr) continue;
        char error[kStartErrorBytes] = {};
        // A nonzero answer means the request was accepted; the error text is used only after a 0.
        if (request.parse(request.text, error, sizeof error)) continue;
        std::fprintf(stderr, "%s%s\n", request.prefix, error);
        return refuse("shutting down after a --start-mission or --start-battle request that cannot be started");
    }
    return kExitOk;
}

int set_up_versus(const StartRequests& r) {
    char error[kStartErrorBytes] = {};
    // Set by either the self-test or a versus file. Both may be given, in which case the self-test
    // is prepared first and the file opened after it.
    bool session = false;
    if (r.selftest_versus) {
        if (!versus_soak_prepare(error, sizeof error)) {
            std::fprintf(stderr, "--selftest-versus: %s\n", error);
            return refuse(kVersusPhase);
        }
        session = true;
    }
    if (r.versus_file != nullptr) {
        if (!versus_session_open(r.versus_file, r.versus_local ? 1 : 0, error, sizeof error)) {
            std::fprintf(stderr, "--versus: %s\n", error);
            return refuse(kVersusPhase);
        }
        session = true;
    }
    // With a session open, a lobby or a replay is refused and the function returns here, so
    // neither is started beside it.
    if (session) {
        if (vso_lobby_requested()) {
            std::fprintf(stderr, "%s\n", kLobbyCombination);
            return refuse(kVersusPhase);
        }
        if (replay_requested()) {
            std::fprintf(stderr, "--replay: %s\n", kReplayCombination);
            return refuse(kVersusPhase);
        }
        return kExitOk;
    }
    if (vso_lobby_requested()) {
        if (net_session_requested()) {
            std::fprintf(stderr, "%s\n", kLobbyCombination);
            return refuse(kVersusPhase);
        }
        if (!vso_lobby_start(error, sizeof error)) {
            std::fprintf(stderr, "--versus-lobby: %s\n", error);
            return refuse("shutting down after an online versus session that cannot be started");
        }
    }
    if (replay_requested()) {
        // Reached only without a versus session, so just the lobby and the network options are
        // left to rule out before playback starts.
        if (vso_lobby_requested() || net_session_requested()) {
            std::fprintf(stderr, "--replay: %s\n", kReplayCombination);
            return refuse(kVersusPhase);
        }
        if (!replay_start_playback(error, sizeof error)) {
            std::fprintf(stderr, "--replay: %s\n", error);
            return refuse(kVersusPhase);
        }
    }
    return kExitOk;
}

}  // namespace

int start_requests_apply(const StartRequests& requests) {
    const int rc = check_start_requests(requests);
    return rc != kExitOk ? rc : set_up_versus(requests);
}
