/*
 * Sets up a lockstep session from the parsed --net- options and gives the frame loop the hooks
 * that keep both sides on the same tick. net_start blocks until both sides play or returns an exit
 * code. After that net_wait_for_peer pumps the session and holds a tick until the other side's
 * pads are in, and net_tick_end logs the tick and closes it in the lockstep. The end of a session
 * arrives through on_end, which leaves a flag and an exit code in g_cli. net_report_end prints the
 * totals, cancels the session and closes the log.
 */
#include "port/src/session/net_cli.h"

#include <SDL3/SDL.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "platform/start/platform.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_random.h"
#include "port/core/src/game/state/game_state.h"
#include "port/src/system/exit_codes.h"
#include "port/src/pacing/frame_pacing.h"
#include "port/src/pacing/loop_state.h"
#include "port/src/online/net_session.h"
#include "port/src/online/vso_session.h"
#include "port/src/session/pad_hook.h"
#include "port/src/system/os_services.h"
#include "port/src/session/net_options.h"

namespace {

using online::NetEndReason;
using online::NetState;

constexpr const char* kDefaultReport = "net_desync_report.txt";
constexpr int32_t kGuestStartWaitMs = 30000;
constexpr size_t kMaxTitle = 255;
// One step of the generator is state * 214013 + 2531011, wrapping at 32 bits: state 1 becomes
// 2745024.
constexpr uint32_t kSblRandMultiplier = 214013;
constexpr uint32_t kSblRandIncrement = 2531011;
// Used only in the printed message; write_report is not given it, so the two have to be kept in
// agreement by hand.
constexpr int kReportTicks = 300;

struct CliState {
    bool session = false;  // a command-line session was started
    FILE* log = nullptr;
    std::string saved_title;
    // While true, saved_title holds the title to go back to and must not be overwritten.
    bool title_changed = false;
    bool waiting = false;
    bool run_ended = false;
    int exit_code = kExitOk;
    // -1 is off; otherwise the number of ticks before the extra draw, set back to -1 once it is
    // made.
    int test_desync = -1;
};
CliState g_cli;

// A cancel changes nothing here, and the other side leaving ends the run with the exit code as it
// was. Any other reason sets a failing code, and only going out of step writes a report.
void on_end(NetEndReason reason, const std::string& text) {
    if (reason == NetEndReason::Cancelled) return;
    std::printf("[net] %s\n", text.c_str());
    g_cli.run_ended = true;
    if (reason == NetEndReason::OtherLeft) return;
    if (reason != NetEndReason::OutOfStep) {
        g_cli.exit_code = kExitSessionFailed;
        return;
    }
    g_cli.exit_code = kExitOutOfStep;
    const NetCommandLine& cli = net_command_line();
    const std::string path = cli.report.empty() ? kDefaultReport : cli.report;
    online::NetSession& session = online::net_session();
    const online::NetStatus status = session.status();
    const online::LockstepReportInfo info{status.host, cli.name.empty() ? (status.host ? "Host" : "Guest") : cli.name,
                                          status.other_name, net_version(), status.end_text, reason};
    if (session.lockstep().write_report(path.c_str(), info))
        std::printf("[net] the last %d ticks of input and the hashes are in %s\n", kReportTicks, path.c_str());
}

// Keeps window events served while net_start blocks, as the frame loop does not run yet. False
// once port_pump_events returns 0.
bool keep_alive() { return port_pump_events() != 0; }

}  // namespace

// Feeds 63 bytes in a fixed order (4 random, 1 scene, then 6, 44, 6, 1 and 1 of the battle). Both
// sides must use the same order and sizes, or equal games would give different hashes.
uint64_t net_cli_state_hash() {
    VsStateSnapshot snapshot{};
    vs_state_snapshot(&snapshot);
    StateHash h;
    uint8_t rand_bytes[4];
    // Split by shifts, lowest byte first, so the result does not depend on the machine's byte
    // order: 0x12345678 goes in as 78 56 34 12.
    for (int i = 0; i < 4; ++i) rand_bytes[i] = static_cast<uint8_t>(snapshot.sbl_rand_state >> (8 * i));
    h.bytes(rand_bytes, sizeof rand_bytes);
    const uint8_t scene = static_cast<uint8_t>(game_current_scene());
    h.bytes(&scene, 1);
    // Five fixed blocks of the battle's state that both sides compute alike: the
    // turn queue, the masks and numbers of the acting monster, its pick and place,
    // the outcome and the phase.
    const BattleState& battle = battle_state();
    // The 44 and 6 byte reads below run on from one member into the next. A changed layout stops
    // the build here instead of quietly hashing other bytes.
    static_assert(offsetof(BattleState, mon) + sizeof battle.mon - offsetof(BattleState, acting) == 44);
    static_assert(offsetof(BattleState, pos) + 1 - offsetof(BattleState, pick) == 6);
    h.bytes(battle.turn_queue, 6);
    h.bytes(&battle.acting, 44);
    h.bytes(&battle.pick, 6);
    h.bytes(&battle.outcome, 1);
    h.bytes(&battle.phase, 1);
    return h.value;
}

int net_start() {
    const NetCommandLine& cli = net_command_line();
    // The test's extra draw is for whichever session this run plays: the command line's,
    // the automation's or the one the menu starts.
    g_cli.test_desync = cli.test_desync;
    if (!cli.host && !cli.joining) return kExitOk;
    if (cli.host && cli.joining) {
        std::fprintf(stderr, "--net-host and --net-join cannot both be given\n");
        return kExitBadCommandLine;
    }
    // A code made up here could reach the guest only through this program's output,
    // which ends up in logs and reports: the command-line host takes the code it is given.
    if (cli.host && net_join_code().empty()) {
        std::fprintf(stderr, "--net-host needs --net-code: the guest has to type the same code\n");
        return kExitBadCommandLine;
    }
    online::NetOptions options;
    online::net_options_default(options);
    options.name = cli.name;
    options.join_code = net_join_code();
    options.build = net_version();
    options.bind_address = cli.bind;
    options.input_delay = cli.delay;
    // Zero means not given, which the parser's lower limit of 100 keeps unambiguous, so the
    // default stays.
    if (cli.timeout > 0) options.timeout_ms = cli.timeout;
    if (cli.stall_timeout > 0) options.stall_timeout_ms = cli.stall_timeout;
    // Needs its own flag because 0 is a valid value: latency 0 on the command line has to replace
    // a default.
    if (cli.sim_given) {
        options.sim_latency_ms = cli.sim_latency;
        options.sim_jitter_ms = cli.sim_jitter;
        options.sim_loss_percent = cli.sim_loss;
    }
    if (options.sim_latency_ms != 0 || options.sim_jitter_ms != 0 || options.sim_loss_percent != 0)
        std::printf("[net] simulated on what this side receives: latency %d ms, jitter 0-%d ms, loss %d%%\n",
                    options.sim_latency_ms, options.sim_jitter_ms, options.sim_loss_percent);

    online::NetSession& session = online::net_session();
    // Set before host or join, so that an end while still connecting can reach on_end.
    session.set_callbacks(online::NetCallbacks{.on_end = on_end});
    session.set_hash_callback(net_cli_state_hash);
    // Clears what an earlier run left, including the test_desync stored above, which is why that
    // is set again. Done before connecting so that an exit code set by on_end is not wiped.
    g_cli = CliState{};
    g_cli.session = true;
    g_cli.test_desync = cli.test_desync;
    std::string error;
    const int rc = cli.host ? session.host(cli.host_port, options, error) : session.join(cli.join, options, error);
    if (rc != 0) {
        std::fprintf(stderr, "[net] %s\n", error.c_str());
        return kExitSessionFailed;
    }
    if (!cli.log.empty()) {
        g_cli.log = std::fopen(cli.log.c_str(), "w");
        if (g_cli.log == nullptr) std::fprintf(stderr, "[net] cannot write %s\n", cli.log.c_str());
    }
    const uint64_t start = os_monotonic_ns();
    if (!session.wait_for_state(NetState::Ready, 0, keep_alive)) {
        const std::string why = session.status().end_text;
        std::fprintf(stderr, "[net] no session: %s\n", why.empty() ? "given up" : why.c_str());
        session.cancel();
        return kExitSessionFailed;
    }
    // Only the host starts the game; the guest waits up to 30 seconds to see the state become
    // Playing.
    if (cli.host) {
        if (session.start() != 0) {
            std::fprintf(stderr, "[net] the lockstep could not be started\n");
            return kExitSessionFailed;
        }
    } else if (!session.wait_for_state(NetState::Playing, kGuestStartWaitMs, keep_alive)) {
        std::fprintf(stderr, "[net] the host did not start the game\n");
        session.cancel();
        return kExitSessionFailed;
    }
    std::printf("[net] connected and in lockstep after %.0f ms\n",
                static_cast<double>(os_monotonic_ns() - start) / 1e6);
    g_cli.run_ended = false;
    return kExitOk;
}

void net_pump() { online::net_session().pump(); }

int net_session_ended() { return g_cli.run_ended ? 1 : 0; }

int net_lockstep_active() { return online::net_session().lockstep().active() ? 1 : 0; }

int net_connection_open() {
    const NetState state = online::net_session().state();
    return state != NetState::Idle && state != NetState::Ended ? 1 : 0;
}

// Returns 1 after about a millisecond's sleep when the tick must be held, so the caller keeps
// asking. The session is pumped first, so pads that have just arrived count at once.
int net_wait_for_peer() {
    online::NetSession& session = online::net_session();
    online::Lockstep& lockstep = session.lockstep();
    session.pump();
    if (lockstep.active() && !lockstep.ready()) {
        lockstep.wait();
        g_cli.waiting = true;
        const online::NetStatus status = session.status();
        // Held passes come about every millisecond; the title is set on the first that has a text
        // and then left alone.
        if (!status.waiting_text.empty() && !g_cli.title_changed) net_window_title(status.waiting_text.c_str());
        os_sleep_ms(1);
        return 1;
    }
    if (g_cli.waiting) {
        g_cli.waiting = false;
        // The first pass after a hold. The lockstep may have ended during the wait, and then only
        // the title is put back.
        if (lockstep.active()) {
            lockstep.wait_done();
            net_window_title(nullptr);
            VIRetraceResync();
        } else {
            net_window_title(nullptr);
        }
    }
    return 0;
}

// Fires once, on an exact tick: with a first round starting at tick 500 and a value of 60, the
// draw comes before tick 560. It has to be called before each tick, since a missed tick number is
// not made up.
void net_test_desync_hook() {
    online::Lockstep& lockstep = online::net_session().lockstep();
    if (g_cli.test_desync < 0 || !lockstep.active()) return;
    // An online versus session counts from its first round's start, which both sides agree
    // on (the lockstep runs through the picks before it, for as long as they take).
    uint32_t from = 0;
    if (vso_active() && !vso_first_round_tick(&from)) return;
    if (lockstep.next_tick() != from + static_cast<uint32_t>(g_cli.test_desync)) return;
    VsStateSnapshot snapshot{};
    vs_state_snapshot(&snapshot);
    // Only the SBL_Rand state moves on; rand_seed is written back as it was read.
    vs_random_set(snapshot.sbl_rand_state * kSblRandMultiplier + kSblRandIncrement, snapshot.rand_seed);
    std::printf("[net] test: one extra SBL_Rand draw before tick %u on this side\n", lockstep.next_tick());
    g_cli.test_desync = -1;
}

// The flags are nested: noticed is set only with waiting, and waiting only with active.
void net_get_stats(NetStats* out) {
    online::NetSession& session = online::net_session();
    const online::Lockstep& lockstep = session.lockstep();
    out->active = lockstep.active() ? 1 : 0;
    out->waiting = lockstep.active() && lockstep.current_wait_ms() > 0 ? 1 : 0;
    out->noticed = out->waiting && lockstep.wait_notice_given() ? 1 : 0;
    out->delay = lockstep.delay();
}

// The log line is written before end_tick, while next_tick() still gives the number this tick was
// played under. It has five state columns, then eight for each of the two pads.
void net_tick_end(int32_t frame) {
    online::Lockstep& lockstep = online::net_session().lockstep();
    if (!lockstep.active()) return;
    if (g_cli.log != nullptr) {
        VsStateSnapshot snapshot{};
        vs_state_snapshot(&snapshot);
        std::fprintf(g_cli.log, "%u %d %d %08X %016llX", lockstep.next_tick(), frame,
                     static_cast<int>(static_cast<int8_t>(game_current_scene())), snapshot.sbl_rand_state,
                     static_cast<unsigned long long>(net_cli_state_hash()));
        for (int port = 0; port < 2; ++port) {
            const online::LockstepPad& p = versus_last_pad(port);
            std::fprintf(g_cli.log, " %04X %d %d %d %d %u %u %d", p.buttons, p.stick_x, p.stick_y, p.cstick_x,
                         p.cstick_y, p.trigger_l, p.trigger_r, p.error);
        }
        std::fputc('\n', g_cli.log);
    }
    lockstep.end_tick();
}

// The lockstep figures are read before cancel() and the traffic after it, so that the byte counts
// cover anything sent on leaving. The title and the log are dealt with even when no session was
// set up.
void net_report_end() {
    online::NetSession& session = online::net_session();
    if (session.state() != NetState::Idle) {
        online::NetStatus s = session.status();
        std::printf("[net] lockstep: %u ticks, %u hash checks equal, %u waits (%llu ms in all), delay %d, round-trip "
                    "%.2f ms (jitter %.2f)\n",
                    s.next_tick, s.hash_checks_passed, s.waits, static_cast<unsigned long long>(s.waited_ms),
                    s.input_delay, s.round_trip_ms, s.jitter_ms);
        session.cancel();
        s = session.status();
        std::printf("[net] traffic: sent %llu bytes in %u datagrams, received %llu bytes in %u datagrams\n",
                    static_cast<unsigned long long>(s.bytes_sent), s.datagrams_sent,
                    static_cast<unsigned long long>(s.bytes_received), s.datagrams_received);
    }
    net_window_title(nullptr);
    if (g_cli.log != nullptr) {
        std::fclose(g_cli.log);
        g_cli.log = nullptr;
    }
}

int net_exit_code() { return g_cli.exit_code; }

// A second text replaces the first instead of adding to it: "Game - a" becomes "Game - b", as the
// suffix is always put on the saved title.
void net_window_title(const char* text) {
    SDL_Window* window = platform_get_window();
    if (window == nullptr) return;
    if (text != nullptr) {
        if (!g_cli.title_changed) {
            const char* current = SDL_GetWindowTitle(window);
            g_cli.saved_title = std::string(current != nullptr ? current : "").substr(0, kMaxTitle);
            g_cli.title_changed = true;
        }
        // A saved title of 255 bytes and the separator leave 61 for the text; snprintf cuts off
        // the rest.
        char title[320];
        std::snprintf(title, sizeof title, "%s - %s", g_cli.saved_title.c_str(), text);
        platform_set_window_title(title);
    } else if (g_cli.title_changed) {
        platform_set_window_title(g_cli.saved_title.c_str());
        g_cli.title_changed = false;
    }
}
