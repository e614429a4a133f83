#include "port/src/online/vso_auto.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/src/app/exit_codes.h"
#include "port/src/frame/frame_pacing.h"
#include "port/src/online/net_session.h"
#include "port/src/online/upnp.h"
#include "port/src/online/vso_state.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/src/frame/game_run.h"
#include "port/src/input/input.h"
#include "port/src/replay/replay_keeping.h"
#include "port/src/system/os_services.h"
#include "port/src/system/screenshot.h"
#include "port/src/settings/settings.h"
#include "port/src/versus/versus_options.h"
#include "port/src/versus/versus_text.h"

namespace {

constexpr size_t kLineMax = 511;
constexpr int kDefaultPort = 47821;
// Both sides of a test use this code when their files give none.
constexpr const char* kTestJoinCode = "VERSUSQZ";
constexpr int kReconnectTries = 20;
constexpr uint64_t kNsPerMs = 1000000;
constexpr uint64_t kReconnectWaitMs = 1000;
constexpr uint64_t kMismatchLeaveMs = 2501;
constexpr uint64_t kBattleLeaveMs = 6001;
constexpr uint64_t kEndPageMs = 2500;
constexpr uint64_t kClosedPageMs = 2000;
constexpr size_t kMaxSeeds = 8;
constexpr uint64_t kAnswerAfterMs = 500;
constexpr size_t kShotFolderMax = 399;
constexpr size_t kPressTextMax = 31;
constexpr int kPressHoldTicks = 3;
constexpr int kPressAfterTicks = 20;
constexpr int kPhaseLogMax = 199;
constexpr uint32_t kBattleLineTicks = 600;
constexpr MonsterMask kSideBits = 0x07;
constexpr int kSideShift = 8;

struct ButtonName {
    const char* name;
    uint16_t bits;
};
constexpr ButtonName kButtons[] = {{"A", 0x100},  {"B", 0x200},      {"X", 0x400},   {"Y", 0x800},
                                   {"Z", 0x10},   {"R", 0x20},       {"L", 0x40},    {"START", 0x1000},
                                   {"UP", 0x8},   {"DOWN", 0x4},     {"LEFT", 0x1},  {"RIGHT", 0x2}};
constexpr uint64_t kStateShotMs = 900;
constexpr uint64_t kLobbyShotMs = 8000;
constexpr uint64_t kSaveReplayMs = 1500, kSavedShotMs = 2200;
constexpr uint64_t kLeaveHostingMs = 15001;

struct AutoRun {
    bool on = false;
    VsoAutoFile file;
    int reconnects_left = kReconnectTries;
    uint64_t next_join_ns = 0;
    bool rematch_asked = false;
    bool stalled = false;
    uint64_t not_responding_since_ns = 0;
    int answers = 0;
    // The pending screenshot: taken when its time comes while the state is still the one it was made for.
    bool shot_pending = false;
    VsoState shot_state = VsoState::Off;
    uint64_t shot_at_ns = 0;
    std::string shot_name;
    int shots_taken = 0;
    enum class Save { Off, ToDo, Saved, Done } save = Save::Off;
    // The battle's (phase, acting) pair and the ticks it has lasted.
    bool pair_known = false;
    uint8_t phase = 0;
    MonsterMask acting = 0;
    int pair_ticks = 0;
    int phase_logs = 0;
    bool gone_logged = false;
    int next_press = 0, hold_ticks = 0;
    uint16_t held = 0;
};
AutoRun g_auto;

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool read_int(const std::string& value, int* out) {
    char* end = nullptr;
    const long n = std::strtol(value.c_str(), &end, 0);
    if (end == value.c_str() || *end != '\0') return false;
    *out = static_cast<int>(n);
    return true;
}

int parse_seeds(const std::string& value, VsoAutoFile* out) {
    const char* p = value.c_str();
    while (*p) {
        while (*p == ',' || *p == ' ' || *p == '\t') ++p;
        if (!*p) break;
        char* end = nullptr;
        const unsigned long seed = std::strtoul(p, &end, 16);
        if (end == p || out->seed_count >= static_cast<int>(kMaxSeeds)) return 0;
        out->seeds[out->seed_count++] = static_cast<uint32_t>(seed);
        p = end;
    }
    return 1;
}

uint64_t since_state_ms() {
    return (port_now_ns() - vso_session().state_since_ns) / kNsPerMs;
}

void refused(const char* what, const char* why, int code) {
    std::printf("[vso] test hooks: %s: %s\n", what, why);
    vso_set_exit(code);
}

// The team this side locks in at a stage.
VersusTeam team_for_stage() {
    const VsoSession& s = vso_session();
    const VsoAutoFile& f = g_auto.file;
    if (s.new_series) return f.session.player[s.side].team;
    VersusStatus core{};
    versus_get_status(&core);
    if (f.has_change_team && core.series && core.series->played == f.change_after) {
        std::printf("[vso] test hooks: changing the team after round %d\n", f.change_after);
        return f.change_team;
    }
    return s.sides[s.side].team;
}

void pump_start() {
    const VsoAutoFile& f = g_auto.file;
    char error[240] = "";
    if (f.role == 1) {
        if (vso_host(f.port, "127.0.0.1", f.code.c_str(), error, sizeof error) != 0)
            refused("hosting failed", error, kExitSessionFailed);
        return;
    }
    if (port_now_ns() < g_auto.next_join_ns) return;
    if (vso_join(f.address.c_str(), f.code.c_str(), error, sizeof error) != 0)
        refused("joining failed", error, kExitSessionFailed);
}

void pump_closed() {
    VsoSession& s = vso_session();
    if (g_auto.file.role == 2 && !s.lockstep_has_run && !g_auto.file.close_expected && g_auto.reconnects_left > 0 &&
        s.closing_text.find("connect") != std::string::npos) {
        --g_auto.reconnects_left;
        g_auto.next_join_ns = port_now_ns() + kReconnectWaitMs * kNsPerMs;
        vso_back_to_start();
        return;
    }
    if (since_state_ms() >= kClosedPageMs) vso_back_to_game();
}

void pump_end() {
    VsoSession& s = vso_session();
    AutoRun& a = g_auto;
    if (a.save == AutoRun::Save::ToDo && since_state_ms() >= kSaveReplayMs) {
        char error[300] = "";
        const bool saved = replay_save(error, sizeof error) != 0;
        if (!saved) std::printf("[vso] test hooks: the replay could not be saved: %s\n", error);
        a.save = saved ? AutoRun::Save::Saved : AutoRun::Save::Done;
    }
    if (a.save == AutoRun::Save::Saved && since_state_ms() >= kSavedShotMs) {
        a.save = AutoRun::Save::Done;
        vso_test_screenshot("replay_saved");
    }
    if (since_state_ms() < kEndPageMs) return;
    if ((s.other_gone || g_auto.file.rematches <= 0) && (s.other_gone || !g_auto.rematch_asked)) {
        std::printf("[vso] test hooks: the series is over; leaving\n");
        vso_leave();
    } else if (!g_auto.rematch_asked) {
        --g_auto.file.rematches;
        g_auto.rematch_asked = true;
        vso_rematch();
    }
}

void schedule_shot(const char* name, VsoState state, uint64_t after_ms) {
    AutoRun& a = g_auto;
    if (a.file.shots.empty()) return;
    a.shot_pending = true;
    a.shot_state = state;
    a.shot_at_ns = port_now_ns() + after_ms * kNsPerMs;
    a.shot_name = name;
}

// Answers whether a screenshot is still pending (nothing else happens until it is taken).
bool pending_shot() {
    AutoRun& a = g_auto;
    if (!a.shot_pending) return false;
    if (vso_session().state != a.shot_state) {
        a.shot_pending = false;
        return false;
    }
    if (port_now_ns() < a.shot_at_ns) return true;
    a.shot_pending = false;
    vso_test_screenshot(a.shot_name.c_str());
    return false;
}

// The test's stall: this side stops answering (the whole program sleeps) once, at the given tick.
void stall() {
    AutoRun& a = g_auto;
    online::NetSession& net = online::net_session();
    if (a.stalled || a.file.stall_ms <= 0 || !net.lockstep().active()) return;
    const VsoSession& s = vso_session();
    const bool at_pick = a.file.stall_at_pick && s.state == VsoState::Pick && s.stage >= 2;
    const bool at_tick =
        a.file.stall_tick >= 0 && net.lockstep().next_tick() >= static_cast<uint64_t>(a.file.stall_tick);
    if (!at_pick && !at_tick) return;
    a.stalled = true;
    std::printf("[vso] test hooks: this side stops for %d ms at tick %u\n", a.file.stall_ms, net.lockstep().next_tick());
    port_sleep_until(port_now_ns() + static_cast<uint64_t>(a.file.stall_ms) * kNsPerMs);
    std::printf("[vso] test hooks: this side goes on\n");
}

// Keep waiting or Claim the win once the other side has not answered for 500 ms past the threshold.
void answer_stall() {
    AutoRun& a = g_auto;
    if (!a.file.not_responding) return;
    VsoView v;
    vso_get_view(&v);
    if (!v.not_responding) {
        a.not_responding_since_ns = 0;
        return;
    }
    const uint64_t now = port_now_ns();
    if (a.not_responding_since_ns == 0) a.not_responding_since_ns = now;
    if (now - a.not_responding_since_ns < kAnswerAfterMs * kNsPerMs) return;
    a.not_responding_since_ns = 0;
    const bool claim = a.file.not_responding == 2;
    std::printf("[vso] test hooks: %s is not responding (%d s): pressing %s (direct, press %d)\n",
                v.other_name.c_str(), static_cast<int>(v.wait_seconds), claim ? "Claim the win" : "Keep waiting",
                ++a.answers);
    if (claim) vso_claim_win();
    else vso_keep_waiting();
}

}  // namespace

int vso_auto_parse_presses(const char* text, VsoAutoPress* out) {
    int count = 0;
    const std::string all = text;
    if (all.empty()) return -1;
    size_t at = 0;
    while (at <= all.size()) {
        const size_t comma = all.find(',', at);
        std::string entry = trimmed(all.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (entry.empty() || entry.size() > kPressTextMax || count >= kVsoAutoPressesMax) return -1;
        VsoAutoPress p;
        if (entry[0] == '!') {
            p.after_gone = true;
            entry.erase(0, 1);
        }
        const size_t colon = entry.find(':');
        if (colon == std::string::npos || colon == 0) return -1;
        char* end = nullptr;
        const unsigned long phase = std::strtoul(entry.substr(0, colon).c_str(), &end, 16);
        if (*end != '\0' || phase > 0xFF) return -1;
        p.phase = static_cast<uint8_t>(phase);
        const std::string name = entry.substr(colon + 1);
        for (const ButtonName& b : kButtons)
            if (name == b.name) p.buttons = b.bits;
        if (p.buttons == 0) return -1;
        out[count++] = p;
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return count;
}

int vso_auto_parse(const char* path, VsoAutoFile* out, char* error, size_t size) {
    *out = VsoAutoFile{};
    versus_session_defaults(&out->session);
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        std::snprintf(error, size, "--vs-auto: cannot read %s", path);
        return 0;
    }
    char buffer[kLineMax + 2];
    int line_number = 0;
    int ok = 1;
    const int esize = static_cast<int>(size);
    while (ok && std::fgets(buffer, sizeof buffer, file)) {
        ++line_number;
        const std::string line = trimmed(buffer);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            std::snprintf(error, size, "--vs-auto %s line %d: key = value expected", path, line_number);
            ok = 0;
            break;
        }
        const std::string key = trimmed(line.substr(0, eq));
        const std::string value = trimmed(line.substr(eq + 1));
        int number = 0;
        bool good = true;
        if (key == "role") out->role = value == "host" ? 1 : value == "join" ? 2 : 0;
        else if (key == "port") good = read_int(value, &out->port);
        else if (key == "address") out->address = value;
        else if (key == "code") out->code = value;
        else if (key == "name") out->name = value;
        else if (key == "session") {
            if (!versus_session_load(value.c_str(), &out->session, error, esize)) ok = 0;
        } else if (key == "computer") good = read_int(value, &number), out->computer = number != 0;
        else if (key == "change_after") good = read_int(value, &out->change_after);
        else if (key == "change_team") {
            if (!versus_team_parse(value.c_str(), &out->change_team, error, esize)) ok = 0;
            out->has_change_team = true;
        } else if (key == "leave") out->leave = value, out->close_expected = true;
        else if (key == "rematch") good = read_int(value, &out->rematches);
        else if (key == "stall_timeout") good = read_int(value, &out->stall_period_ms);
        else if (key == "timeout") good = read_int(value, &out->timeout_ms);
        else if (key == "turbo") good = read_int(value, &number), out->turbo = number != 0;
        else if (key == "expect_closed") good = read_int(value, &number), out->close_expected |= number != 0;
        else if (key == "seeds") good = parse_seeds(value, out) != 0;
        else if (key == "stall_tick" && value == "pick") out->stall_at_pick = true;
        else if (key == "stall_tick") good = read_int(value, &number) && number >= 0, out->stall_tick = number;
        else if (key == "stall_ms") good = read_int(value, &out->stall_ms);
        else if (key == "shots") out->shots = value.substr(0, kShotFolderMax);
        else if (key == "presses") {
            out->press_count = vso_auto_parse_presses(value.c_str(), out->presses);
            if (out->press_count < 0) {
                std::snprintf(error, size,
                              "--vs-auto %s line %d: presses = [!]PHASE:BUTTON,... (hex phase; A B X Y Z L R START UP "
                              "DOWN LEFT RIGHT)",
                              path, line_number);
                ok = 0;
            }
        }
        else if (key == "save_replay") good = read_int(value, &number), out->save_replay = number != 0;
        else if (key == "upnp") good = read_int(value, &number), out->upnp = number != 0 ? 1 : 0;
        else if (key == "leave_hosting") good = read_int(value, &number), out->leave_hosting = number != 0;
        else if (key == "not_responding") {
            out->not_responding = value == "wait" ? 1 : value == "claim" ? 2 : 0;
            if (!out->not_responding) {
                std::snprintf(error, size, "--vs-auto %s line %d: not_responding = wait or claim", path, line_number);
                ok = 0;
            }
        }
        else {
            std::snprintf(error, size, "--vs-auto %s line %d: unknown key '%s'", path, line_number, key.c_str());
            ok = 0;
        }
        if (ok && !good) {
            std::snprintf(error, size, "--vs-auto %s line %d: %s: '%s' is not a value it takes", path, line_number,
                          key.c_str(), value.c_str());
            ok = 0;
        }
    }
    std::fclose(file);
    if (!ok) return 0;
    if (out->role == 0) {
        std::snprintf(error, size, "--vs-auto %s: role = host or join is needed", path);
        return 0;
    }
    if (out->code.empty()) out->code = kTestJoinCode;
    if (out->role == 2 && out->address.empty()) out->address = "127.0.0.1:" + std::to_string(out->port);
    if (out->port <= 0) out->port = kDefaultPort;
    return 1;
}

int vso_auto_load(char* error, size_t size) {
    const char* path = vso_auto_file();
    if (!path[0]) return 1;
    g_auto = AutoRun{};
    if (!vso_auto_parse(path, &g_auto.file, error, size)) return 0;
    const VsoAutoFile& f = g_auto.file;
    g_auto.on = true;
    if (!f.name.empty()) settings_set_string("versus.name", f.name.c_str());
    if (f.upnp >= 0) settings_set_int("versus.upnp", f.upnp);
    VsoSession& s = vso_session();
    if (f.timeout_ms > 0) s.transport_timeout_ms = f.timeout_ms;
    if (f.stall_period_ms > 0) s.stall_period_ms = f.stall_period_ms;
    // The join code stays out of the log, also a test's.
    std::printf("[vso] test hooks: %s, port %d, %s code\n", f.role == 1 ? "host" : "join", f.port,
                f.code == kTestJoinCode ? "the test" : "a given");
    return 1;
}

bool vso_auto_on() { return g_auto.on; }
bool vso_auto_turbo() { return g_auto.on && g_auto.file.turbo; }
const char* vso_auto_name() { return g_auto.file.name.c_str(); }

bool vso_auto_seed(uint32_t stage, uint32_t* seed) {
    if (!g_auto.on || stage == 0 || stage > static_cast<uint32_t>(g_auto.file.seed_count)) return false;
    *seed = g_auto.file.seeds[stage - 1];
    return true;
}

void vso_auto_state_changed(VsoState state) {
    if (!g_auto.on) return;
    if (state == VsoState::Pick) g_auto.rematch_asked = false;
    if (state == VsoState::End && g_auto.file.save_replay) g_auto.save = AutoRun::Save::ToDo;
    schedule_shot(vso_state_name(state), state, kStateShotMs);
}

void vso_auto_tick() {
    AutoRun& a = g_auto;
    if (!a.on) return;
    VsoSession& s = vso_session();
    online::Lockstep& lockstep = online::net_session().lockstep();
    const bool in_battle = s.state == VsoState::Battle && game_current_scene() == kSceneBattle;
    char label[32];
    if (lockstep.active()) std::snprintf(label, sizeof label, "tick %u", lockstep.next_tick());
    else std::snprintf(label, sizeof label, "frame %d", port_frame_number());
    if (!in_battle) {
        a.pair_known = false;
        a.hold_ticks = 0;
        return;
    }
    const BattleState& b = battle_state();
    if (!a.pair_known || b.phase != a.phase || b.acting != a.acting) {
        if (a.pair_known && a.phase_logs < kPhaseLogMax) {
            ++a.phase_logs;
            std::printf("[vso] test hooks: phase %02X -> %02X, acting %X (%s%s)\n", a.phase, b.phase, b.acting, label,
                        lockstep.active() ? "" : ", after the lockstep");
        }
        a.pair_known = true;
        a.phase = b.phase;
        a.acting = b.acting;
        a.pair_ticks = 0;
    }
    ++a.pair_ticks;
    if (lockstep.active() && lockstep.next_tick() % kBattleLineTicks == 0)
        std::printf("[vso] battle at tick %u: phase %02X, acting %X, menu actor %X, queue rounds %d, timer %d\n",
                    lockstep.next_tick(), b.phase, b.acting, b.menu_actor, b.queue_rounds, b.phase_timer);
    if (a.phase_logs == 0 && s.other_gone && !a.gone_logged) {
        a.gone_logged = true;
        std::printf("[vso] test hooks: the other player has gone: phase %02X, acting %X (%s)\n", b.phase, b.acting,
                    label);
    }
    if (a.file.press_count == 0) return;
    if (a.hold_ticks > 0) {
        input_set_pad_override(a.held, 0, 0, 0, 0, 0, 0);
        --a.hold_ticks;
        return;
    }
    input_set_pad_override(0, 0, 0, 0, 0, 0, 0);
    if (a.next_press >= a.file.press_count) return;
    const VsoAutoPress& p = a.file.presses[a.next_press];
    const bool acting = ((b.acting >> (kSideShift * s.side)) & kSideBits) != 0;
    if (p.phase != b.phase || !acting || a.pair_ticks < kPressAfterTicks || (p.after_gone && !s.other_gone)) return;
    a.held = p.buttons;
    a.hold_ticks = kPressHoldTicks - 1;
    input_set_pad_override(a.held, 0, 0, 0, 0, 0, 0);
    ++a.next_press;
    std::printf("[vso] test hooks: side %d presses %X in phase %02X (acting %X, %s%s; press %d of %d)\n", s.side,
                p.buttons, b.phase, b.acting, label, lockstep.active() ? "" : ", its own pad after the lockstep",
                a.next_press, a.file.press_count);
    a.pair_ticks = 0;
}

void vso_auto_lobby_up() { schedule_shot("start", VsoState::Start, kLobbyShotMs); }

void vso_test_screenshot(const char* name) {
    AutoRun& a = g_auto;
    if (a.file.shots.empty()) return;
    os_make_dirs(a.file.shots.c_str());
    char path[600];
    std::snprintf(path, sizeof path, "%s/%s_%02d_%s.png", a.file.shots.c_str(), a.file.role == 1 ? "host" : "guest",
                  ++a.shots_taken, name);
    if (screenshot_save_png(path)) std::printf("[vso] screenshot %s\n", path);
    else std::printf("[vso] the screenshot %s could not be taken\n", path);
}

int vso_auto_exit_code() {
    const VsoSession& s = vso_session();
    return s.state == VsoState::Closed && !g_auto.file.close_expected ? kExitVersusRefused : kExitOk;
}

void vso_auto_pump() {
    VsoSession& s = vso_session();
    const VsoAutoFile& f = g_auto.file;
    if (s.quit_requested) return;
    stall();
    answer_stall();
    if (pending_shot()) return;
    char error[240] = "";
    switch (s.state) {
        case VsoState::Start: pump_start(); break;
        case VsoState::Hosting: {
            if (!f.leave_hosting) break;
            const UpnpState upnp = upnp_get_status().state;
            const bool answered = !s.upnp_in_use || upnp == UpnpState::Mapped || upnp == UpnpState::Failed;
            if (!answered && since_state_ms() < kLeaveHostingMs) break;
            std::printf("[vso] test hooks: no guest; hosting stops (Cancel), then Back to the game\n");
            g_auto.file.close_expected = true;
            vso_back_to_start();
            vso_back_to_game();
            break;
        }
        case VsoState::Mismatch:
            if (since_state_ms() < kMismatchLeaveMs) break;
            std::printf("[vso] test hooks: the games differ; leaving\n");
            g_auto.file.close_expected = true;
            vso_back_to_game();
            break;
        case VsoState::Rules:
            if (s.host && !s.offered) {
                vso_set_rules(f.session.rules);
                if (vso_offer_rules(error, sizeof error) != 0)
                    refused("the rules were refused", error, kExitVersusRefused);
            } else if (!s.host && s.rules_here && !s.accepted) {
                if (f.leave == "rules") vso_leave();
                else vso_accept_rules();
            }
            break;
        case VsoState::Pick:
            if (!s.picks[s.side] || s.locked_in) break;
            if (f.leave == "pick") {
                vso_leave();
                break;
            }
            vso_set_team(team_for_stage(), f.computer);
            if (vso_lock_in(error, sizeof error) != 0) refused("lock in refused", error, kExitVersusRefused);
            break;
        case VsoState::Battle:
            if (f.leave == "battle" && game_current_scene() == kSceneBattle &&
                online::net_session().lockstep().active() && since_state_ms() >= kBattleLeaveMs) {
                std::printf("[vso] test hooks: Leave during the battle\n");
                vso_leave();
            }
            break;
        case VsoState::End: pump_end(); break;
        case VsoState::Closed: pump_closed(); break;
        default: break;
    }
}
