// Two session processes of build/talvor_qz play an online versus match on
// loopback, each driven by its --vs-auto file: they compare their games, agree
// the rules, lock in committed teams, agree the seed and the start tick, play the
// rounds in lockstep with equal state hashes, agree every round's result and end
// the series; the host's replay of the match plays back to the same hashes.
// A session process locks its own cheats, so a side with cheats on is played by
// an in-process peer that answers with the program's game check changed.
// The sides draw nothing and play their effects as the stub, which ends at once,
// unless a test looks at their pictures or at the effects in lockstep: each drawn
// frame and each effect's frames cost much on the CPU rasteriser, and the session
// and its lockstep are the same without them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <csignal>
#include <unistd.h>
#include <vector>

#include "port/src/mods/manifest.h"
#include "port/src/online/net_session.h"
#include "port/src/online/vso_messages.h"
#include "port/src/replay/replay_format.h"
#include "port/src/replay/replay_keeping.h"
#include "port/src/replay/replay_recorder.h"
#include "port/src/versus/versus_text.h"
#include "tests/support/disc_fixture.h"
#include "tests/support/free_port.h"
#include "tests/support/mod_folder.h"
#include "tests/support/run_program.h"
#include "tests/support/tampering_relay.h"
#include "tests/support/text_pattern.h"

using test_support::ProgramOptions;
using test_support::ProgramResult;

namespace {

// Monster 2 is a fusion result (of 0, 172 and 173): the rules let it in with fusions on.
constexpr const char* kRules =
    "arena = 3\ntime = evening\nstalemate_cap = 1\nfusions = on\n"
    "[player.1]\nteam = 1@30; 1@30, 2@30, 3@30\n"
    "[player.2]\nteam = 2@30; 4@30, 5@30, 6@30\n";

// More frames than the playback of a recorded match runs (a round of the rules
// above lasts under 2,000 ticks).
constexpr int kReplayFramesAtMost = 100000;

// What the two sides run besides the session.
struct Sides {
    bool draw = false;     // on the CPU rasteriser, for screenshots (unshaded); else on the Null device
    bool effects = false;  // the game's effect modules; else the stub
    bool host_draws = false;  // the host alone draws
    bool shaded = false;      // what draws is shaded, as a player sees it (slow: for a test that looks at a picture)
    std::map<std::string, std::string> host_env = {};
    // When the guest's program is closed (as its window is), asked with its output so far.
    std::function<bool(const ProgramResult&)> guest_ready = {};
    std::function<bool(const ProgramResult&)> host_ready = {};  // the same for the host
    std::vector<std::string> host_args = {}, guest_args = {};  // after the disc and the automation file
    // Called with each side's output so far and its process id, as soon as new output came.
    std::function<void(const ProgramResult&, int pid)> guest_output = {}, host_output = {};
    // When the guest's program is killed outright (SIGKILL: nothing of it runs after).
    std::function<bool(const ProgramResult&)> guest_killed = {};
};

// The program options of a side, or of the replay of its match.
ProgramOptions side_options(Sides sides) {
    ProgramOptions options;
    options.timeout_seconds = 600;
    options.env_set["PORT_TURBO"] = "1";  // with the automation file's turbo: the sides tick unpaced
    // The screenshots must be taken and saved; only a shaded side's pixels are looked at.
    if (sides.draw && !sides.shaded) test_support::without_shading(options);
    else if (!sides.draw) test_support::on_null_device(options);
    if (!sides.effects) options.env_set["PORT_EFFECTS"] = "stub";
    return options;
}

// Whether the texts appear in the output in this order (a regular expression
// over a whole run's output would be too deep for the library's matcher).
bool in_order(const std::string& out, const std::vector<std::string>& texts) {
    size_t at = 0;
    for (const std::string& text : texts) {
        at = out.find(text, at);
        if (at == std::string::npos) return false;
        at += text.size();
    }
    return true;
}

constexpr const char* kCheatsPeerCode = "CHEATSON";

// The other side of a session process in this test: a program whose cheats are on,
// as one that does not lock them in online versus would be. It answers the
// program's own game check with the cheats row turned on, so that this row is the
// only difference, and stays until the program ends the connection.
// Given a change, it answers with that change instead, and given file lines, it sends
// them as its second game check once the program's own lines came.
class CheatsOnPeer {
public:
    using Change = std::function<void(GameManifest&)>;
    // Hosting, it listens at once; joining, it waits until the program listens.
    CheatsOnPeer(bool host, int port, const std::atomic<bool>& program_listens, Change change = {},
                 std::vector<uint8_t> lines = {})
        : change_(std::move(change)), lines_(std::move(lines)),
          thread_([this, host, port, &program_listens] { run(host, port, program_listens); }) {}
    ~CheatsOnPeer() { finish(); }
    void finish() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // Read after finish().
    std::string error, program_cheats;
    bool answered = false, lines_sent = false;

private:
    void run(bool host, int port, const std::atomic<bool>& program_listens) {
        online::NetOptions options;
        online::net_options_default(options);
        options.name = "Cara";
        options.join_code = kCheatsPeerCode;
        options.build = "v0.1.0";
        options.bind_address = "127.0.0.1";
        options.input_delay = 2;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!host && !program_listens && !stop_ && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        online::NetSession net;
        std::vector<std::vector<uint8_t>> inbox;
        net.set_callbacks(online::NetCallbacks{
            .on_session_message = [&](const uint8_t* d, size_t n) { inbox.emplace_back(d, d + n); }});
        const int started = host ? net.host(port, options, error)
                                 : net.join("127.0.0.1:" + std::to_string(port), options, error);
        if (started != 0) return;
        while (!stop_ && net.state() != online::NetState::Ended && std::chrono::steady_clock::now() < deadline) {
            net.pump();
            for (const std::vector<uint8_t>& m : inbox) {
                if (m.empty() || m[0] != static_cast<uint8_t>(VsoMessageType::GameCheck)) continue;
                if (!answered) answer(net, m);
                else if (!lines_.empty() && !lines_sent)
                    lines_sent = net.send_session_message(lines_.data(), lines_.size()) == 0;
            }
            inbox.clear();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!answered && error.empty()) error = "no game check came: " + net.status().end_text;
    }
    void answer(online::NetSession& net, const std::vector<uint8_t>& check) {
        ManifestPtr manifest = manifest_new();
        char why[200] = "";
        if (!manifest || manifest_parse(reinterpret_cast<const char*>(check.data() + 1), check.size() - 1,
                                        manifest.get(), why, sizeof why) != 1) {
            error = std::string("the program's game check does not parse: ") + why;
            return;
        }
        for (int32_t i = 0; i < manifest->setting_count; ++i)
            if (std::strcmp(manifest->settings[i].key, "cheats") == 0) program_cheats = manifest->settings[i].value;
        if (change_) change_(*manifest);
        else manifest_add_setting(manifest.get(), "cheats", "Cheats", "on");
        size_t length = 0;
        char* text = manifest_to_text(*manifest, true, &length);
        std::vector<uint8_t> message(1, static_cast<uint8_t>(VsoMessageType::GameCheck));
        message.insert(message.end(), text, text + length);
        std::free(text);
        answered = net.send_session_message(message.data(), message.size()) == 0;
    }
    const Change change_;
    const std::vector<uint8_t> lines_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};


// How a session with the other program ends, seen from the peer below.
enum class PeerEnd {
    rules,    // it leaves once the rules are offered (as guest) or accepted (as host)
    picks,    // it leaves once the program has locked in
    lost,     // it stops answering once the program has locked in, until the program gives up
    refused,  // it tries a wrong join code first (as guest), or offers one (as host)
};

// The other side of one program's sessions, in this process: it plays the session's
// messages as far as the program's lock-in, one session after another, and keeps
// the rules revision and the stage the program sent in each.
class SessionPeer {
public:
    SessionPeer(bool host, int port, std::vector<PeerEnd> ends, std::vector<uint8_t> rules_offer)
        : host_(host), port_(port), ends_(std::move(ends)), offer_(std::move(rules_offer)),
          thread_([this] { run(); }) {}
    ~SessionPeer() { finish(); }
    void finish() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // Read after finish(): per session, the rules revision the program offered or
    // accepted (0 none) and the stage of its lock-in (0 none).
    std::vector<uint32_t> revisions, lock_stages;
    std::string log;

private:
    online::NetOptions options(const char* code) const {
        online::NetOptions o;
        online::net_options_default(o);
        o.name = "Cara";
        o.join_code = code;
        o.build = "v0.1.0";
        o.bind_address = "127.0.0.1";
        o.input_delay = 2;
        o.timeout_ms = 2000;
        return o;
    }
    bool timed_out() const { return std::chrono::steady_clock::now() > deadline_; }
    // Connects (hosting: waits for the program; joining: tries until the program hosts).
    bool connect(online::NetSession& net, const char* code, std::vector<std::vector<uint8_t>>& inbox) {
        while (!stop_ && !timed_out()) {
            net.set_callbacks(online::NetCallbacks{
                .on_session_message = [&](const uint8_t* d, size_t n) { inbox.emplace_back(d, d + n); }});
            std::string error;
            const int started = host_ ? net.host(port_, options(code), error)
                                      : net.join("127.0.0.1:" + std::to_string(port_), options(code), error);
            if (started != 0) {
                log += "could not start: " + error + "\n";
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                continue;
            }
            while (!stop_ && !timed_out() && net.state() != online::NetState::Ended &&
                   net.state() != online::NetState::Measuring && net.state() != online::NetState::Ready) {
                net.pump();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (net.state() == online::NetState::Measuring || net.state() == online::NetState::Ready) return true;
            log += "the connection ended: " + net.status().end_text + "\n";
            net.close();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }
    // A try with a wrong join code, until the program has refused it or been refused.
    void wrong_code() {
        while (!stop_ && !timed_out()) {
            online::NetSession wrong;
            std::string error;
            const int started = host_ ? wrong.host(port_, options("WRONGONE"), error)
                                      : wrong.join("127.0.0.1:" + std::to_string(port_), options("WRONGONE"), error);
            bool refused = false;
            while (started == 0 && !stop_ && !timed_out() && wrong.state() != online::NetState::Ended && !refused) {
                wrong.pump();
                refused = host_ && !wrong.status().end_text.empty();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            refused = refused || wrong.status().end_text.find("wrong join code") != std::string::npos;
            for (int i = 0; i < 100; ++i) {  // the refusal on its way
                wrong.pump();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            log += "wrong code: " + wrong.status().end_text + "\n";
            wrong.cancel();
            wrong.close();
            if (refused) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    void leave(online::NetSession& net) {
        uint8_t bytes[2 + kVsoLeaveTextMax];
        net.send_session_message(bytes, vso_write_leave(VsoLeaveReason::Left, "left", bytes));
        for (int i = 0; i < 50; ++i) {
            net.pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        net.cancel();
    }
    // One session of the program's.
    void session(PeerEnd end) {
        revisions.push_back(0);
        lock_stages.push_back(0);
        std::vector<std::vector<uint8_t>> inbox;
        if (end == PeerEnd::refused) {
            wrong_code();
            if (host_) return;  // the joining program was refused: it goes back and joins again, a session of its own
        }
        // A connection that ends before the program's game check came is not one of
        // its sessions (a join that reached the port before the program hosted on it
        // again): tried once more.
        online::NetSession net;
        bool checked = false;
        while (!checked && !stop_ && !timed_out()) {
            inbox.clear();
            if (!connect(net, "VERSUSQZ", inbox)) return;
            while (!checked && !stop_ && !timed_out() && net.state() != online::NetState::Ended) {
                net.pump();
                for (const std::vector<uint8_t>& m : inbox)
                    checked = checked || (!m.empty() && m[0] == static_cast<uint8_t>(VsoMessageType::GameCheck));
                if (!checked) inbox.clear();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (checked) break;
            log += "a connection ended before the game check: " + net.status().end_text + "\n";
            net.close();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        bool done = false;
        while (!stop_ && !timed_out() && !done && net.state() != online::NetState::Ended) {
            net.pump();
            std::vector<std::vector<uint8_t>> messages;
            messages.swap(inbox);
            for (const std::vector<uint8_t>& m : messages) {
                VsoMessage message{};
                if (done || vso_parse(m.data(), m.size(), &message) != 1) continue;
                switch (message.type) {
                    case VsoMessageType::GameCheck:
                        // The same game: the program's own check comes back.
                        net.send_session_message(m.data(), m.size());
                        if (host_) net.send_session_message(offer_.data(), offer_.size());
                        break;
                    case VsoMessageType::RulesOffer: {
                        revisions.back() = message.revision;
                        if (end == PeerEnd::rules) {
                            leave(net);
                            done = true;
                            break;
                        }
                        uint8_t accept[kVsoRulesAcceptBytes];
                        net.send_session_message(accept, vso_write_rules_accept(message.revision, accept));
                        break;
                    }
                    case VsoMessageType::RulesAccept:
                        revisions.back() = message.revision;
                        if (end == PeerEnd::rules) {
                            leave(net);
                            done = true;
                        }
                        break;
                    case VsoMessageType::LockIn:
                        lock_stages.back() = message.stage;
                        done = true;
                        if (end != PeerEnd::lost) leave(net);
                        break;
                    default: break;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (end == PeerEnd::lost) {
            // Silent past the program's time-out (3 s in its file, found within 4 s), then gone.
            // A hosting peer is back before the program joins again (3 s after its page said
            // the session ended); a joining one tries until the program hosts.
            std::this_thread::sleep_for(std::chrono::milliseconds(host_ ? 5500 : 8000));
            return;
        }
        net.close();
    }
    void run() {
        for (PeerEnd end : ends_) {
            if (stop_ || timed_out()) break;
            session(end);
        }
    }
    const bool host_;
    const int port_;
    const std::vector<PeerEnd> ends_;
    const std::vector<uint8_t> offer_;
    const std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// What a test does to the side that wins a round, some ticks into the round's verdict
// or popups (the automation's line names the moment and the winner on both sides): it
// closes that side's program (SIGTERM, as its window's close) or freezes its process
// for a while (SIGSTOP, then SIGCONT). Set as both sides' output watch; it acts once.
class WinnerSignal {
public:
    WinnerSignal(int round, const char* phase, int signal, int frozen_ms = 0)
        : line_("[vso] test hooks: round " + std::to_string(round) + " has been in phase " + phase + " for "),
          signal_(signal), frozen_ms_(frozen_ms) {}
    // Or at the first line of the output that holds this text, whichever side prints it.
    WinnerSignal(std::string text, int signal, int frozen_ms)
        : line_(std::move(text)), any_side_(true), signal_(signal), frozen_ms_(frozen_ms) {}
    std::function<void(const ProgramResult&, int)> watch() {
        return [this](const ProgramResult& so_far, int pid) {
            const size_t at = so_far.out.find(line_);
            if (at == std::string::npos) return;
            const size_t end = so_far.out.find('\n', at);
            if (end == std::string::npos) return;
            if (!any_side_ && so_far.out.substr(at, end - at).find(": this side wins it") == std::string::npos) return;
            if (sent_.exchange(true)) return;
            kill(pid, signal_);
            if (signal_ != SIGSTOP) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(frozen_ms_));
            kill(pid, SIGCONT);
        };
    }
    bool sent() const { return sent_; }

private:
    const std::string line_;
    const bool any_side_ = false;
    const int signal_;
    const int frozen_ms_;
    std::atomic<bool> sent_{false};
};

// Takes a side's window away as a window manager does when it minimises one (the window
// is unmapped), at the first line of that side's output that holds the text, and brings it
// back after away_ms; from a thread of its own, so that the side's output is read meanwhile.
class WindowAway {
public:
    WindowAway(std::string text, int away_ms) : line_(std::move(text)), away_ms_(away_ms) {}
    ~WindowAway() {
        if (thread_.joinable()) thread_.join();
    }
    std::function<void(const ProgramResult&, int)> watch() {
        return [this](const ProgramResult& so_far, int pid) {
            if (so_far.out.find(line_) == std::string::npos || started_.exchange(true)) return;
            thread_ = std::thread([this, pid] { run(pid); });
        };
    }
    bool away() const { return unmapped_ && !back_; }
    bool went_and_came_back() const { return unmapped_ && back_; }

private:
    static int xdotool(const std::string& arguments) {
        return std::system(("xdotool " + arguments + " > /dev/null 2>&1").c_str());
    }
    void run(int pid) {
        FILE* pipe = popen(("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null").c_str(), "r");
        char line[64] = {};
        const bool found = pipe && std::fgets(line, sizeof line, pipe) != nullptr;
        if (pipe) pclose(pipe);
        if (!found) return;
        std::string id(line);
        while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
        unmapped_ = xdotool("windowunmap --sync " + id) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(away_ms_));
        back_ = xdotool("windowmap --sync " + id) == 0;
    }
    const std::string line_;
    const int away_ms_;
    std::atomic<bool> started_{false}, unmapped_{false}, back_{false};
    std::thread thread_;
};

// The last replay by name in a folder.
std::string last_replay(const std::string& folder) {
    std::string replay;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".qzreplay") replay = std::max(replay, entry.path().string());
    return replay;
}

// The replay a copy saved on its end page (the last by name).
std::string saved_replay(const std::string& data) { return last_replay(data + "/replays/saved"); }

class VsoProgram : public test_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        iso_ = dir_.file("qz.iso");
        disc_test::write_disc(iso_, {.title_files = true});
        test_support::write_text_file(dir_.file("rules.txt"), std::string("format = single\n") + kRules);
        port_ = test_support::free_udp_port();
    }
    // Runs both sides at once, each with its automation file's own lines after the common ones.
    void run_pair(const std::string& host_lines, const std::string& guest_lines, ProgramResult& host,
                  ProgramResult& guest, Sides sides = {}) {
        const int port = session_port();
        const std::string common = "port = " + std::to_string(port) + "\nsession = " + dir_.file("rules.txt") +
                                   "\ncomputer = 1\nturbo = 1\n";
        test_support::write_text_file(dir_.file("host.auto"), "role = host\nname = Anna\n" + common + host_lines);
        test_support::write_text_file(dir_.file("guest.auto"), "role = join\nname = Bert\n" + common + guest_lines);
        ProgramOptions options = side_options(sides);
        options.ready = sides.guest_ready;
        options.on_output = sides.guest_output;
        if (sides.guest_killed)
            options.on_output = [killed = false, when = sides.guest_killed, also = sides.guest_output](
                                    const ProgramResult& r, int pid) mutable {
                if (also) also(r, pid);
                if (!killed && when(r)) killed = kill(pid, SIGKILL) == 0;
            };
        ProgramOptions host_options =
            side_options({.draw = sides.draw || sides.host_draws, .effects = sides.effects, .shaded = sides.shaded});
        for (const auto& [key, value] : sides.host_env) host_options.env_set[key] = value;
        host_options.ready = sides.host_ready;
        host_options.on_output = sides.host_output;
        std::vector<std::string> host_args = {"--disc", iso_, "--vs-auto", dir_.file("host.auto")};
        std::vector<std::string> guest_args = {"--disc", iso_, "--vs-auto", dir_.file("guest.auto")};
        host_args.insert(host_args.end(), sides.host_args.begin(), sides.host_args.end());
        guest_args.insert(guest_args.end(), sides.guest_args.begin(), sides.guest_args.end());
        std::thread host_thread([&] { host = test_support::run_talvor(host_args, dir_.file("host"), host_options); });
        std::thread guest_thread([&] { guest = test_support::run_talvor(guest_args, dir_.file("guest"), options); });
        host_thread.join();
        guest_thread.join();
    }
    // Runs both sides with the guest joining through a relay, armed once either side prints moment.
    void run_pair_through(test_support::TamperingRelay& relay, int relay_port, const std::string& moment,
                          const std::string& lines, ProgramResult& host, ProgramResult& guest) {
        const auto arm = [&relay, moment](const ProgramResult& so_far, int) {
            if (so_far.out.find(moment) != std::string::npos) relay.arm();
        };
        run_pair(lines, lines + "address = 127.0.0.1:" + std::to_string(relay_port) + "\n", host, guest,
                 {.guest_output = arm, .host_output = arm});
    }
    // The port the host of run_pair listens on.
    int session_port() const { return port_; }
    int port_ = 0;
    // Plays a recording back to its end, with fast forward held through the whole of it.
    ProgramResult play_replay(const std::string& replay, const ProgramOptions& options,
                              const std::vector<std::string>& more_args = {}) {
        std::vector<std::string> watch = {"--disc", iso_, "--replay", replay, "--replay-quit"};
        watch.insert(watch.end(), more_args.begin(), more_args.end());
        test_support::fast_forward_until(kReplayFramesAtMost, watch);
        return test_support::run_talvor(watch, dir_.file("watch"), options);
    }
    // The round's winner is closed some ticks into its verdict or popups (phase 80 or 81):
    // the round counts as decided on both sides, with the card's own sentences, in both
    // sides' replays and in their playbacks.
    void close_winner_at(const std::string& format, int round, const char* phase) {
        SCOPED_TRACE(format + ", round " + std::to_string(round) + ", phase " + phase);
        test_support::write_text_file(dir_.file("rules.txt"), "format = " + format + "\n" + kRules);
        ProgramResult host, guest;
        const std::string seeds = "seeds = 1234ABCD 5EED0002\n";
        WinnerSignal close(round, phase, SIGTERM);
        run_pair(seeds, seeds, host, guest, {.guest_output = close.watch(), .host_output = close.watch()});
        ASSERT_FALSE(host.timed_out || guest.timed_out) << host.out << guest.out;
        ASSERT_TRUE(close.sent()) << host.out << guest.out;
        const std::string mark = "[vso] test hooks: round " + std::to_string(round) + " has been in phase " + phase;
        const bool host_won = in_order(host.out, {mark, ": this side wins it\n"});
        const ProgramResult& winner = host_won ? host : guest;
        const ProgramResult& other = host_won ? guest : host;
        const std::string name = host_won ? "Anna" : "Bert", other_name = host_won ? "Bert" : "Anna";
        const std::string player = host_won ? "player 1" : "player 2";
        const std::string r = std::to_string(round);
        EXPECT_EQ(other.exit_code, 0) << other.out << other.err;
        EXPECT_NE(other.out.find("[vso] " + name + " left after round " + r +
                                 "'s result: the round counts as it was decided"),
                  std::string::npos)
            << other.out;
        EXPECT_EQ(other.out.find("[vso] " + name + " left: you win the series."), std::string::npos) << other.out;

        test_support::Match card;
        ASSERT_TRUE(test_support::Pattern(R"(\[vsview\] round result card: )" + name + " wins round " + r +
                                          R"(; [^\n]*; ([^\n]*)\n)")
                        .search(winner.out, card))
            << winner.out;
        const bool ends_series = card[1].find(name + " wins the series") == 0;
        EXPECT_TRUE(in_order(winner.out, {card[0], mark, "[port] window closed after ",
                                          "[vso] the program was closed after round " + r +
                                              "'s result: the round counts as it was decided"}))
            << winner.out;
        EXPECT_TRUE(in_order(other.out, {card[0], "[versus] " + player + " left once round " + r +
                                                      "'s result was decided: the round counts\n",
                                         "[versus] round " + r + " over after ", "[versus] series over: ",
                                         "[vso] battle -> end\n"}))
            << other.out;
        const std::string replay = last_replay(dir_.file(host_won ? "guest" : "host") + "/replays");
        ASSERT_FALSE(replay.empty()) << other.out;
        ReplayData recording{};
        std::string error;
        ASSERT_EQ(replay_read_file(replay.c_str(), &recording, error), 1) << error;
        EXPECT_EQ(recording.series_text.find(ends_series ? name + " wins " : other_name + " wins: " + name + " left"),
                  0u)
            << recording.series_text;
        // The leaver's own replay holds the decided round and the same series line, and both play back to them.
        const std::string own = last_replay(dir_.file(host_won ? "host" : "guest") + "/replays");
        ASSERT_FALSE(own.empty()) << winner.out;
        ReplayData mine{};
        ASSERT_EQ(replay_read_file(own.c_str(), &mine, error), 1) << error;
        EXPECT_EQ(mine.series_text, recording.series_text);
        EXPECT_EQ(mine.round_results, recording.round_results);
        for (const std::string& file : {replay, own}) {
            SCOPED_TRACE(file);
            const ProgramResult played = play_replay(file, side_options({}));
            ASSERT_FALSE(played.timed_out) << played.out << played.err;
            EXPECT_EQ(played.exit_code, 0) << played.out << played.err;
            EXPECT_TRUE(in_order(played.out, {"[versus] " + player + " left once round " + r +
                                                  "'s result was decided: the round counts\n",
                                              "[versus] series over: ", "[replay] replay OK: " + r + " rounds, "}))
                << played.out;
        }
    }
    std::string iso_;
};
TALVOR_PROGRAM_SUITE(VsoProgram);

TEST_F(VsoProgram, TwoSessionProcessesPlayAMatchInLockstepToItsEnd) {
    const Sides sides{.effects = true};
    ProgramResult host, guest;
    // Once a round has been played the end page offers no Back to Host / Join: each
    // side leaves, and at the title Start online versus starts a new copy in the
    // lobby, which plays the next match; twice, and the third copy leaves.
    run_pair("again = 2\n", "again = 2\n", host, guest, sides);
    for (const ProgramResult* r : {&host, &guest}) {
        ASSERT_FALSE(r->timed_out) << r->out << r->err;
        EXPECT_EQ(r->exit_code, 0) << r->out << r->err;
        std::vector<std::string> copies = {"[vso] battle -> end\n"};
        for (const char* n : {"2", "3"})
            copies.insert(copies.end(),
                          {std::string("; the page offers only Back to the game: the title's Start online versus for "
                                       "session ") + n + ", in a new copy\n",
                           "[vso] leaving the session\n", "[vso] back to the game\n",
                           "[port] the online versus session ended the run",
                           "[relaunch] started an online versus session (process ",
                           "[vso] online versus session process: the lobby is up\n", "[vso] battle -> end\n"});
        copies.push_back("[vso] test hooks: the series is over; leaving\n");
        EXPECT_TRUE(in_order(r->out, copies)) << r->out;
        EXPECT_EQ(r->out.find("for session 4"), std::string::npos) << r->out;
        EXPECT_EQ(r->out.find("Back to Host / Join for session"), std::string::npos) << r->out;
        EXPECT_NE(r->out.find("[vso] online versus session process: the lobby is up\n"), std::string::npos) << r->out;
        EXPECT_NE(r->out.find("[vso] the game check: the same game (0 differences)\n"), std::string::npos) << r->out;
        EXPECT_NE(r->out.find("[vso] stage 1: a new series; picks: Anna picks, Bert picks\n"), std::string::npos)
            << r->out;
        EXPECT_TRUE(test_support::Pattern(R"(\[vso\] round 1: both games have the same result)").search(r->out))
            << r->out;
        EXPECT_NE(r->out.find("[vso] battle -> end\n"), std::string::npos) << r->out;
        EXPECT_EQ(r->out.find("hashes differ"), std::string::npos) << r->out;
        EXPECT_EQ(r->out.find("[vso] closed: "), std::string::npos) << r->out;
        EXPECT_EQ(r->out.find("VERSUSQZ"), std::string::npos) << "the join code stays out of the log";
    }
    EXPECT_NE(host.out.find("[vso] Bert accepts the rules\n"), std::string::npos) << host.out;
    EXPECT_NE(host.out.find("[vso] stage 1: the lockstep starts; round 1 at tick 0\n"), std::string::npos)
        << host.out;
    EXPECT_NE(guest.out.find("[vso] the host's rules (revision 1) are here\n"), std::string::npos) << guest.out;
    // Both sides derived the same seed from the two nonces.
    test_support::Match a, b;
    const test_support::Pattern seed(R"(\[vso\] stage 1: the seed is ([0-9A-F]{8}))");
    ASSERT_TRUE(seed.search(host.out, a)) << host.out;
    ASSERT_TRUE(seed.search(guest.out, b)) << guest.out;
    EXPECT_EQ(a[1], b[1]);

    // The host's recording of the last copy's match plays back to the same hashes and
    // the same round result.
    const std::string replay = last_replay(dir_.file("host") + "/replays");
    ASSERT_FALSE(replay.empty()) << host.out;
    const size_t last_start = host.out.rfind("[relaunch] started ");
    ASSERT_NE(last_start, std::string::npos) << host.out;
    const std::string last_copy = host.out.substr(last_start);
    ProgramOptions options = side_options(sides);
    // The playback is checked by its log lines alone, so fast forward is held through
    // the whole of it: every tick still runs in full, with its hash check and the
    // effects' code, and one tick in eight is drawn. No lockstep runs in a playback
    // to refuse it (the sides' lockstep refuses it, so their battles are all drawn).
    const ProgramResult played = play_replay(replay, options);
    ASSERT_FALSE(played.timed_out) << played.out << played.err;
    EXPECT_EQ(played.exit_code, 0) << played.out << played.err;
    EXPECT_NE(played.out.find("[replay] the game check: the same game as the recording\n"), std::string::npos)
        << played.out;
    // A drawn round is played again, so the match may take more than one round: the
    // replay must play as many as the host did. Every hash the recording holds is
    // compared, those of the silent ticks too: most fall on ticks fast forward does
    // not draw, so a playback that checked only drawn ticks would report fewer.
    ReplayData recording{};
    std::string error;
    ASSERT_EQ(replay_read_file(replay.c_str(), &recording, error), 1) << error;
    ASSERT_FALSE(recording.hash_checks.empty()) << replay;
    const test_support::Pattern round_agreed(R"(\[vso\] round \d+: both games have the same result)");
    const auto rounds = round_agreed.count(last_copy);
    EXPECT_TRUE(test_support::Pattern(R"(\[replay\] replay OK: )" + std::to_string(rounds) + " rounds, " +
                                      std::to_string(recording.hash_checks.size()) + " hash checks equal")
                    .search(played.out))
        << rounds << " rounds played, " << recording.hash_checks.size() << " hashes recorded\n" << played.out;
}

// A mod of thousands of small files, whose file lines make a manifest far larger
// than a replay record: the games check it by its digest, so a pair with the same
// mods agrees and its replay keeps its check and plays back with them; with one
// file changed on one side, the two sides exchange that mod's file lines and name
// the file, and the replay's playback names the mod.
TEST_F(VsoProgram, AModOfThousandsOfFilesIsCheckedAndAChangedFileIsNamed) {
    constexpr int kFiles = 3000, kChanged = 1234;
    test_support::ModsFolder same, changed;
    for (test_support::ModsFolder* mods : {&same, &changed}) mods->put("notes/mod.ini", "name = Notes\nversion = 1.0\n");
    for (int i = 0; i < kFiles; ++i) {
        char name[80];
        std::snprintf(name, sizeof name, "notes/docs/chapter %02d/page %04d.txt", i / 100, i);
        same.put(name, "page " + std::to_string(i));
        changed.put(name, i == kChanged ? "page changed" : "page " + std::to_string(i));
    }
    const std::vector<std::string> with_same = {"--mods-dir", same.path()};
    const std::vector<std::string> with_changed = {"--mods-dir", changed.path()};
    {
        ProgramResult host, guest;
        run_pair("", "", host, guest, {.host_args = with_same, .guest_args = with_same});
        for (const ProgramResult* r : {&host, &guest}) {
            ASSERT_FALSE(r->timed_out) << r->out << r->err;
            EXPECT_EQ(r->exit_code, 0) << r->out << r->err;
            EXPECT_NE(r->out.find("[vso] the game check: the same game (0 differences)\n"), std::string::npos)
                << r->out;
            test_support::Match sent;
            ASSERT_TRUE(test_support::Pattern(R"(\[vso\] this game's check sent \((\d+) bytes\))").search(r->out, sent))
                << r->out;
            EXPECT_LT(std::stoul(sent[1]), 65536u) << "the check goes without its file lines";
            EXPECT_EQ(r->out.find("cannot be played back"), std::string::npos) << r->out;
            EXPECT_NE(r->out.find("[replay] this game's check is kept without the mods' file lines ("),
                      std::string::npos)
                << "the lines of 3,000 files pass what a replay record holds: " << r->out;
        }
        const std::string replay = last_replay(dir_.file("host") + "/replays");
        ASSERT_FALSE(replay.empty()) << host.out;
        ReplayData recording{};
        std::string error;
        ASSERT_EQ(replay_read_file(replay.c_str(), &recording, error), 1) << error;
        EXPECT_FALSE(recording.game_check.empty()) << "the replay keeps its game check";
        const ProgramResult played = play_replay(replay, side_options({}), with_same);
        ASSERT_FALSE(played.timed_out) << played.out << played.err;
        EXPECT_EQ(played.exit_code, 0) << played.out << played.err;
        EXPECT_NE(played.out.find("[replay] the game check: the same game as the recording\n"), std::string::npos)
            << played.out;
        EXPECT_TRUE(test_support::Pattern(R"(\[replay\] replay OK: \d+ rounds)").search(played.out)) << played.out;

        const ProgramResult refused = play_replay(replay, side_options({}), with_changed);
        ASSERT_FALSE(refused.timed_out) << refused.out << refused.err;
        EXPECT_NE(refused.exit_code, 0) << refused.out;
        EXPECT_NE(refused.out.find("[replay] refused: This replay was recorded with another game: Mod \"Notes\" (1.0 "
                                   "on both sides) has different files ("),
                  std::string::npos)
            << refused.out;
    }
    ProgramResult host, guest;
    run_pair("expect_closed = 1\n", "expect_closed = 1\n", host, guest,
             {.host_args = with_same, .guest_args = with_changed});
    const std::string file = "docs/chapter 12/page 1234.txt";
    const std::pair<const ProgramResult*, std::string> sides[] = {
        {&host, "[vso]   Mods: Mod \"Notes\": " + file + " differs (9 bytes on your side, 12 on Bert's).\n"},
        {&guest, "[vso]   Mods: Mod \"Notes\": " + file + " differs (12 bytes on your side, 9 on Anna's).\n"}};
    for (const auto& [r, named] : sides) {
        ASSERT_FALSE(r->timed_out) << r->out << r->err;
        EXPECT_EQ(r->exit_code, 0) << r->out << r->err;
        EXPECT_TRUE(in_order(r->out, {"[vso] the game check: the games differ (1 differences)\n",
                                      "[vso] the file lists of the differing mods sent (",
                                      "[vso] the game check with the file lists: 2 differences\n", named}))
            << r->out;
        EXPECT_EQ(r->out.find("[vso] stage 1:"), std::string::npos) << r->out;
    }
}

// The game check names a mod's files by their paths inside the mod: the same mod is the same
// game when one player keeps the mods folder 800 bytes deeper and a file's path inside the mod
// is 1,300 bytes long; a file past the 1,399 bytes the check sends is named on both sides.
TEST_F(VsoProgram, AModIsCheckedByItsPathsInsideItWhereverTheModsFolderLies) {
    test_support::ModsFolder near, deep;
    std::string deeper;
    for (char c = 'a'; deeper.size() < 800; ++c) deeper += std::string(199, c) + "/";
    std::string long_folder = "deep/maps";
    while (long_folder.size() < 1305) long_folder += "/" + std::string(120, 'x');
    for (const std::string& mod : {std::string("deep"), deeper + "deep"}) {
        test_support::ModsFolder& mods = mod == "deep" ? near : deep;
        mods.put(mod + "/mod.ini", "name = Deep Maps\nversion = 1.0\n");
        mods.put(mod.substr(0, mod.size() - 4) + long_folder + "/route.bin", "a deep route");
    }
    const std::vector<std::string> with_near = {"--mods-dir", near.path()};
    const std::vector<std::string> with_deep = {"--mods-dir", deep.path() + "/" + deeper.substr(0, deeper.size() - 1)};
    {
        ProgramResult host, guest;
        run_pair("", "", host, guest, {.host_args = with_near, .guest_args = with_deep});
        for (const ProgramResult* r : {&host, &guest}) {
            ASSERT_FALSE(r->timed_out) << r->out << r->err;
            EXPECT_EQ(r->exit_code, 0) << r->out << r->err;
            EXPECT_NE(r->out.find("[vso] the game check: the same game (0 differences)\n"), std::string::npos)
                << r->out;
        }
    }
    const std::string past = long_folder + "/" + std::string(120, 'y') + " past the limit.bin";
    near.put(past, "x");
    ProgramResult host, guest;
    run_pair("expect_closed = 1\n", "expect_closed = 1\n", host, guest,
             {.host_args = with_near, .guest_args = with_near});
    const std::string named = ".../" + std::string(120, 'y') + " past the limit.bin has a path of " +
                              std::to_string(past.size() - 5) + " bytes inside the mod, more than the 1399 the game "
                              "check sends.\n";
    for (const ProgramResult* r : {&host, &guest}) {
        ASSERT_FALSE(r->timed_out) << r->out << r->err;
        EXPECT_EQ(r->exit_code, 0) << r->out << r->err;
        EXPECT_TRUE(in_order(r->out, {"[vso] the game check: the games differ (",
                                      "[vso]   Mods: The files of the mod \"Deep Maps\" cannot all be read: maps/",
                                      named}))
            << r->out;
        EXPECT_EQ(r->out.find("[vso] stage 1:"), std::string::npos) << r->out;
    }
}

// A forced effect module on one side is a difference of the game check that names its
// row: neither side starts a series, and both leave. Each expects its session to close,
// since the side that leaves first may close the other's before that one leaves itself.
TEST_F(VsoProgram, AForcedEffectModuleOnOneSideRefusesTheSeries) {
    ProgramResult host, guest;
    run_pair("expect_closed = 1\n", "expect_closed = 1\n", host, guest, {.host_env = {{"PORT_FX_FORCE_B", "8"}}});
    for (const ProgramResult* r : {&host, &guest}) {
        ASSERT_FALSE(r->timed_out) << r->out << r->err;
        EXPECT_EQ(r->exit_code, 0) << r->out << r->err;
        EXPECT_NE(r->out.find("[vso] the game check: the games differ (1 differences)\n"), std::string::npos) << r->out;
        EXPECT_EQ(r->out.find("[vso] stage 1:"), std::string::npos) << r->out;
    }
    EXPECT_NE(host.out.find("[vso]   Settings: Effect module override (PORT_FX_FORCE_B): yours is 8, Bert's is none.\n"),
              std::string::npos)
        << host.out;
    EXPECT_NE(guest.out.find("[vso]   Settings: Effect module override (PORT_FX_FORCE_B): yours is none, Anna's is 8.\n"),
              std::string::npos)
        << guest.out;
}

// A side whose cheats are on is refused by the game check, which names the row: the
// program, hosting or joining, starts no series and leaves. Its own cheats are
// locked in the session, so its game check tells them "off (locked)".
TEST_F(VsoProgram, CheatsOnOnTheOtherSideRefuseTheSeries) {
    struct ProgramSide {
        std::string role;
        int port = 0;
        std::atomic<bool> hosting{false};
        ProgramResult result;
    };
    const int port = test_support::free_udp_port();
    ProgramSide programs[2];
    programs[0].role = "host";
    programs[1].role = "join";
    std::vector<std::unique_ptr<CheatsOnPeer>> peers;
    std::vector<std::thread> runs;
    for (ProgramSide& side : programs) {
        const std::string role = side.role;
        side.port = port + static_cast<int>(&side - programs);
        const std::string file = dir_.file(role + ".auto");
        test_support::write_text_file(file, "role = " + role + "\nname = Anna\nport = " + std::to_string(side.port) +
                                                "\ncode = " + kCheatsPeerCode + "\nsession = " +
                                                dir_.file("rules.txt") + "\ncomputer = 1\nturbo = 1\n");
        peers.push_back(std::make_unique<CheatsOnPeer>(role != "host", side.port, side.hosting));
        ProgramOptions options = side_options({});
        options.on_output = [&side](const ProgramResult& so_far, int) {
            if (so_far.out.find("[vso] start -> hosting\n") != std::string::npos) side.hosting = true;
        };
        runs.emplace_back([this, &side, file, role, options] {
            side.result = test_support::run_talvor({"--disc", iso_, "--vs-auto", file}, dir_.file(role), options);
        });
    }
    for (std::thread& run : runs) run.join();
    for (size_t i = 0; i < 2; ++i) {
        peers[i]->finish();
        const ProgramResult& r = programs[i].result;
        SCOPED_TRACE(programs[i].role);
        EXPECT_EQ(peers[i]->error, "") << r.out;
        EXPECT_TRUE(peers[i]->answered) << r.out;
        EXPECT_EQ(peers[i]->program_cheats, "off (locked)");
        ASSERT_FALSE(r.timed_out) << r.out << r.err;
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_TRUE(in_order(r.out, {"[vso] Cara's game check is here (0 mods)\n",
                                     "[vso] the game check: the games differ (1 differences)\n",
                                     "[vso]   Settings: Cheats are on on the other side: both players need them off.\n",
                                     "[vso] check -> mismatch\n", "[vso] back to the game (from mismatch)\n"}))
            << r.out;
        EXPECT_EQ(r.out.find("-> rules"), std::string::npos) << r.out;
    }
}

// The other side's file lines of a mod whose files differ arrive but cannot be read: the
// report says so, not that that game could not send them, and names the mod alone.
TEST_F(VsoProgram, FileLinesThatArriveButCannotBeReadAreSaidAsSuch) {
    test_support::ModsFolder mods;
    mods.put("notes/mod.ini", "name = Notes\nversion = 1.0\n");
    mods.put("notes/docs/page.txt", "page");
    const int port = session_port();
    const std::string file = dir_.file("host.auto");
    test_support::write_text_file(file, "role = host\nname = Anna\nport = " + std::to_string(port) + "\ncode = " +
                                            kCheatsPeerCode + "\nsession = " + dir_.file("rules.txt") +
                                            "\ncomputer = 1\nturbo = 1\nexpect_closed = 1\n");
    const std::string unreadable = "not a game check";
    std::vector<uint8_t> lines(1, static_cast<uint8_t>(VsoMessageType::GameCheck));
    lines.insert(lines.end(), unreadable.begin(), unreadable.end());
    const std::atomic<bool> hosting{true};
    CheatsOnPeer peer(
        false, port, hosting,
        [](GameManifest& m) {
            for (int32_t i = 0; i < m.mod_count; ++i) std::snprintf(m.mods[i].digest, sizeof m.mods[i].digest, "%064d", 7);
        },
        lines);
    ProgramOptions options = side_options({});
    const ProgramResult r =
        test_support::run_talvor({"--disc", iso_, "--vs-auto", file, "--mods-dir", mods.path()}, dir_.file("host"), options);
    peer.finish();
    ASSERT_FALSE(r.timed_out) << r.out << r.err;
    EXPECT_EQ(peer.error, "") << r.out;
    EXPECT_TRUE(peer.lines_sent) << r.out;
    EXPECT_TRUE(in_order(r.out, {"[vso] the file lists of the differing mods sent (",
                                 "[vso] Cara's file lists could not be read (",
                                 "[vso]   Mods: Mod \"Notes\": Cara's file list arrived but could not be read ("}))
        << r.out;
    EXPECT_EQ(r.out.find("could not send its file list"), std::string::npos) << r.out;
}

// A side that stops answering in the battle: the other side's stall period
// passes, it claims the win, and the side that stood still closes with the
// claimed-the-win text when it runs again.
TEST_F(VsoProgram, ASideThatStopsAnsweringLosesTheSeriesToAClaim) {
    ProgramResult host, guest;
    run_pair("stall_timeout = 3000\nnot_responding = claim\n",
             "stall_timeout = 3000\nstall_tick = 300\nstall_ms = 6000\nexpect_closed = 1\nclosed_after = 0\n", host,
             guest);
    for (const ProgramResult* r : {&host, &guest}) {
        ASSERT_FALSE(r->timed_out) << r->out << r->err;
        EXPECT_EQ(r->exit_code, 0) << r->out << r->err;
    }
    EXPECT_NE(guest.out.find("[vso] test hooks: this side stops for 6000 ms at tick 300\n"), std::string::npos)
        << guest.out;
    EXPECT_TRUE(test_support::Pattern(
                    R"(\[vso\] test hooks: Bert is not responding \(3 s\): pressing Claim the win \(direct, press 1\))")
                    .search(host.out))
        << host.out;
    EXPECT_TRUE(
        test_support::Pattern(R"(\[vso\] Claim the win: Bert has not answered for \d+ ms \(lockstep tick \d+\))")
            .search(host.out))
        << host.out;
    EXPECT_NE(host.out.find("[vso] Bert was not responding: you win the series.\n"), std::string::npos) << host.out;
    EXPECT_NE(host.out.find("[versus] series over: player 2 forfeits; "), std::string::npos) << host.out;
    EXPECT_NE(guest.out.find("[vso] closed: Anna claimed the win: this game stopped responding for over 3 s.\n"),
              std::string::npos)
        << guest.out;
    // The claimed side left its closed page at once: its replay ends the series as the claim did, and plays so.
    for (const char* side : {"host", "guest"}) {
        ReplayData recording{};
        std::string error;
        ASSERT_EQ(replay_read_file(last_replay(dir_.file(side) + "/replays").c_str(), &recording, error), 1)
            << side << ": " << error;
        EXPECT_EQ(recording.series_text, "Anna wins: Bert was not responding") << side;
    }
    const ProgramResult played = play_replay(last_replay(dir_.file("guest") + "/replays"), side_options({}));
    EXPECT_EQ(played.exit_code, 0) << played.out << played.err;
    EXPECT_TRUE(in_order(played.out, {"player 2 forfeits (was not responding)\n",
                                      "[versus] series over: player 2 forfeits; 0-0, ", "[replay] replay OK: 0 rounds, "}))
        << played.out;
}

// The guest's window is minimised for 20 s mid-battle (unmapped, as a window manager
// minimises it): its game pauses, but it goes on answering its connection, so a transport
// time-out of 10 s passes without the connection being given up. The host is told at once
// that the guest's game is not in front, is offered the stall box at its stall period of
// 5 s (it keeps waiting), and once the window is back the series is played to its end.
TEST_F(VsoProgram, AGuestMinimisedMidBattleKeepsItsConnectionAndIsWaitedFor) {
    // At the real pace (the guest's, which the lockstep gives the host) the battle of these
    // seeds lasts over 20 s from its first phase change, well past the window's going away.
    WindowAway away("[vso] test hooks: phase ", 20000);
    std::atomic<bool> told_while_away{false};
    const auto host_output = [&](const ProgramResult& so_far, int) {
        if (away.away() && so_far.out.find("[vso] Bert's game is not in front\n") != std::string::npos)
            told_while_away = true;
    };
    const std::string limits = "seeds = 1234ABCD\ntimeout = 10000\nstall_timeout = 5000\n";
    ProgramResult host, guest;
    run_pair(limits + "not_responding = wait\n", limits + "turbo = 0\n", host, guest,
             {.guest_output = away.watch(), .host_output = host_output});
    for (const ProgramResult* r : {&host, &guest}) {
        ASSERT_FALSE(r->timed_out) << r->out << r->err;
        EXPECT_EQ(r->exit_code, 0) << r->out << r->err;
        EXPECT_TRUE(test_support::Pattern(R"(\[vso\] round 1: both games have the same result)").search(r->out))
            << r->out;
        EXPECT_EQ(r->out.find("lost the connection"), std::string::npos) << r->out;
        EXPECT_EQ(r->out.find("[vso] closed: "), std::string::npos) << r->out;
        EXPECT_EQ(r->out.find("did not run for"), std::string::npos) << r->out;
    }
    ASSERT_TRUE(away.went_and_came_back()) << guest.out;
    EXPECT_TRUE(told_while_away) << host.out;
    EXPECT_TRUE(in_order(guest.out, {"[vso] test hooks: phase ", "[vso] this game is not in front: Anna is told\n",
                                     "[vso] this game is in front again: Anna is told\n", "[vso] battle -> end\n"}))
        << guest.out;
    EXPECT_TRUE(in_order(host.out, {"[vso] Bert's game is not in front\n",
                                    "[vso] Keep waiting: Bert has not answered for ",
                                    "[vso] Bert's game is in front again\n", "[vso] battle -> end\n"}))
        << host.out;
}

// A best of 3 between rounds: each round is a stage of its own, both sides keep
// their teams (the loser may change), the seed is agreed again and the next round
// starts on a lockstep tick the host proposes and the guest agrees to.
TEST_F(VsoProgram, ASeriesGoesOnBetweenRoundsOnAnAgreedTick) {
    test_support::write_text_file(dir_.file("rules.txt"),
                                  std::string("format = best_of 3\nchanges = loser\n") + kRules);
    ProgramResult host, guest;
    run_pair("", "", host, guest);
    for (const ProgramResult* r : {&host, &guest}) {
        ASSERT_FALSE(r->timed_out) << r->out << r->err;
        EXPECT_EQ(r->exit_code, 0) << r->out << r->err;
        EXPECT_TRUE(
            test_support::Pattern(
                R"(\[vso\] stage 2: between rounds; picks: Anna (picks|keeps the team), Bert (picks|keeps the team)\n)")
                .search(r->out))
            << r->out;
        EXPECT_TRUE(test_support::Pattern(R"(\[vso\] round 2: both games have the same result)").search(r->out))
            << r->out;
        EXPECT_NE(r->out.find("[vso] battle -> end\n"), std::string::npos) << r->out;
        EXPECT_EQ(r->out.find("[vso] closed: "), std::string::npos) << r->out;
    }
    test_support::Match proposal;
    ASSERT_TRUE(test_support::Pattern(R"(\[vso\] stage 2: round 2 proposed for tick (\d+) \(now \d+\))")
                    .search(host.out, proposal))
        << host.out;
    EXPECT_NE(guest.out.find("[vso] stage 2: the host proposes tick " + proposal[1]), std::string::npos) << guest.out;
    EXPECT_NE(host.out.find("[vso] round starts at lockstep tick " + proposal[1] + "\n"), std::string::npos)
        << host.out;
    EXPECT_NE(guest.out.find("[vso] round starts at lockstep tick " + proposal[1] + "\n"), std::string::npos)
        << guest.out;
}

// A rematch after the series: both ask, a new series is agreed as a stage of its
// own and played; the host saves the match's replay on the end page, and both
// sides take a screenshot of each state they reach. The one replay of the session
// plays back both series, the rematch from its own stage on. A drawn round is
// played again as a stage of its own, so the seeds are ones whose round 1 has a
// winner: the rematch is then stage 2 on every run.
TEST_F(VsoProgram, ARematchPlaysANewSeriesAndTheSavedReplayPlaysBoth) {
    const std::string shots = dir_.file("shots");
    const std::string seeds = "seeds = 1234ABCD 5EED0002\n";
    ProgramResult host, guest;
    run_pair(seeds + "rematch = 1\nsave_replay = 1\nshots = " + shots + "\n",
             seeds + "rematch = 1\nshots = " + shots + "\n", host, guest, {.draw = true});
    const test_support::Pattern same(R"(\[vso\] round 1: both games have the same result)");
    for (const ProgramResult* r : {&host, &guest}) {
        ASSERT_FALSE(r->timed_out) << r->out << r->err;
        EXPECT_EQ(r->exit_code, 0) << r->out << r->err;
        EXPECT_NE(r->out.find("[vso] both want a rematch\n"), std::string::npos) << r->out;
        EXPECT_NE(r->out.find("[vso] stage 2: a new series; picks: Anna picks, Bert picks\n"), std::string::npos)
            << r->out;
        EXPECT_EQ(same.count(r->out), 2u) << r->out;
        // Each round has its card, the second series' round 1 too.
        EXPECT_EQ(test_support::Pattern(R"(\[vsview\] round result card: )").count(r->out),
                  test_support::Pattern(R"(\[vso\] round \d+: both games have the same result)").count(r->out))
            << r->out;
    }
    EXPECT_NE(host.out.find("[replay] replay saved: "), std::string::npos) << host.out;
    for (const char* file : {"host_01_start.png", "guest_01_start.png"})
        EXPECT_TRUE(std::filesystem::exists(shots + "/" + file)) << file << "\n" << host.out;
    bool end_shot = false, saved_shot = false;
    for (const auto& entry : std::filesystem::directory_iterator(shots)) {
        const std::string name = entry.path().filename().string();
        end_shot = end_shot || (name.find("host_") == 0 && name.find("_end.png") != std::string::npos);
        saved_shot = saved_shot || name.find("_replay_saved.png") != std::string::npos;
    }
    EXPECT_TRUE(end_shot) << host.out;
    EXPECT_TRUE(saved_shot) << host.out;
    size_t saved = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.file("host") + "/replays/saved"))
        saved += entry.path().extension() == ".qzreplay" ? 1 : 0;
    ASSERT_EQ(saved, 1u);

    const std::string replay = saved_replay(dir_.file("host"));
    const ProgramResult played = play_replay(replay, side_options({}));
    ASSERT_FALSE(played.timed_out) << played.out << played.err;
    EXPECT_EQ(played.exit_code, 0) << played.out << played.err;
    EXPECT_TRUE(in_order(played.out, {"[replay] stage 1 applied", "[replay] round 1: the same result as recorded",
                                      "[replay] stage 2 applied", "[replay] round 1: the same result as recorded",
                                      "[replay] replay OK: 2 rounds, "}))
        << played.out;
}

// The host plays by hand: its scripted presses in the command menu and the target
// choice travel through the lockstep to both games, and the turn time limit moves
// a turn on where no press comes, so the battle ends with the same result on both.
TEST_F(VsoProgram, AHumanSidesScriptedPressesPlayTheBattleInBothGames) {
    test_support::write_text_file(dir_.file("rules.txt"), std::string("format = single\nturn_time = 5\n") + kRules);
    ProgramResult host, guest;
    run_pair("computer = 0\npresses = 05:A, 16:A, 05:A, 16:A, 05:A, 16:A\n", "", host, guest);
    for (const ProgramResult* r : {&host, &guest}) {
        ASSERT_FALSE(r->timed_out) << r->out << r->err;
        EXPECT_EQ(r->exit_code, 0) << r->out << r->err;
        EXPECT_TRUE(test_support::Pattern(R"(\[vso\] round 1: both games have the same result)").search(r->out))
            << r->out;
        EXPECT_EQ(r->out.find("hashes differ"), std::string::npos) << r->out;
    }
    EXPECT_NE(host.out.find("[vso] stage 1: locked in: 1@30; 1@30, 2@30, 3@30\n"), std::string::npos) << host.out;
    EXPECT_NE(guest.out.find("[vso] stage 1: Anna's team revealed and valid: 1@30; 1@30, 2@30, 3@30\n"),
              std::string::npos)
        << guest.out;
    EXPECT_TRUE(test_support::Pattern(
                    R"(\[vso\] test hooks: side 0 presses 100 in phase 05 \(acting [1-7], tick \d+; press 1 of 6\))")
                    .search(host.out))
        << host.out;
}

// A frame shown without a tick has no game picture (black but for the overlays): the
// host waiting 400 ms for a guest that stood still, less than the waiting note's
// 500 ms, shows none of them and keeps the game's last frame.
TEST_F(VsoProgram, AShortWaitForTheOtherSideKeepsTheLastFrameOfTheGame) {
    ProgramResult host, guest;
    run_pair("", "stall_tick = 300\nstall_ms = 400\n", host, guest);
    for (const ProgramResult* r : {&host, &guest}) {
        ASSERT_FALSE(r->timed_out) << r->out << r->err;
        EXPECT_EQ(r->exit_code, 0) << r->out << r->err;
    }
    ASSERT_NE(guest.out.find("[vso] test hooks: this side stops for 400 ms at tick 300"), std::string::npos)
        << guest.out;
    // A wait that reached the note on a loaded machine may show frames, with the note's still picture.
    if (host.out.find("going on after a wait of") == std::string::npos) {
        EXPECT_EQ(host.out.find("frames shown without a tick"), std::string::npos) << host.out;
    }
}

// Keep waiting instead: the stall period starts again, the silent side comes back
// and the series goes on to its end in step.
TEST_F(VsoProgram, KeepWaitingLetsASideThatStoodStillComeBack) {
    ProgramResult host, guest;
    run_pair("stall_timeout = 3000\nnot_responding = wait\n", "stall_timeout = 3000\nstall_tick = 300\nstall_ms = 5000\n",
             host, guest);
    for (const ProgramResult* r : {&host, &guest}) {
        ASSERT_FALSE(r->timed_out) << r->out << r->err;
        EXPECT_EQ(r->exit_code, 0) << r->out << r->err;
        EXPECT_TRUE(test_support::Pattern(R"(\[vso\] round 1: both games have the same result)").search(r->out))
            << r->out;
        EXPECT_EQ(r->out.find("[vso] closed: "), std::string::npos) << r->out;
    }
    EXPECT_TRUE(test_support::Pattern(
                    R"(\[vso\] Keep waiting: Bert has not answered for \d+ ms; asked again after another 3 s\n)")
                    .search(host.out))
        << host.out;
    EXPECT_EQ(host.out.find("[vso] Claim the win"), std::string::npos) << host.out;
}

// The host answers a guest that stands still (its program running, without
// ticks) in the stall box as a player would: Keep waiting by the mouse, then,
// still without an answer, by the keyboard's navigation, photographed as it
// reaches the button. The stall outlasts the second press by some seconds, time
// for the navigation's steps at a loaded machine's frame rate, and no longer: the
// host draws every frame of it. On the end page it presses the gamepad's A.
TEST_F(VsoProgram, TheStallBoxIsPressedByTheMouseThenByTheKeyboard) {
    const std::string shots = dir_.file("shots");
    std::filesystem::create_directories(shots);
    ProgramResult host, guest;
    run_pair("stall_timeout = 3000\nnot_responding = wait\npress_via = mouse, key\nend_press = pad\n",
             "stall_timeout = 3000\nstall_tick = 300\nstall_ms = 15000\nstall_live = 1\n", host, guest,
             {.host_draws = true, .host_env = {{"PORT_STALL_PRESS_SHOT", shots}}});
    for (const ProgramResult* r : {&host, &guest}) {
        ASSERT_FALSE(r->timed_out) << r->out << r->err;
        EXPECT_EQ(r->exit_code, 0) << r->out << r->err;
        EXPECT_TRUE(test_support::Pattern(R"(\[vso\] round 1: both games have the same result)").search(r->out))
            << r->out;
    }
    EXPECT_NE(guest.out.find("[vso] test hooks: this side stops for 15000 ms at tick 300 (the program keeps running, "
                             "no tick)\n"),
              std::string::npos)
        << guest.out;
    EXPECT_NE(guest.out.find("[vso] test hooks: this side goes on\n"), std::string::npos) << guest.out;
    // A loaded machine may see the stall a second late.
    EXPECT_TRUE(in_order(host.out, {"Bert is not responding (", " s): pressing Keep waiting (mouse, press 1)\n",
                                    "[menu] stall buttons: test press of Keep waiting by the mouse at ",
                                    "[vso] Keep waiting: ",
                                    "pressing Keep waiting (key, press 2)\n",
                                    "stall_press_key_wait.png: ok\n"
                                    "[menu] stall buttons: test press of Keep waiting by the keyboard\n",
                                    "[vso] Keep waiting: "}))
        << host.out;
    EXPECT_TRUE(std::filesystem::exists(shots + "/stall_press_key_wait.png"));
    EXPECT_EQ(host.out.find("the navigation did not reach the button"), std::string::npos) << host.out;
    EXPECT_EQ(host.out.find("[vso] Claim the win"), std::string::npos) << host.out;
    EXPECT_NE(host.out.find("[menu] versus: test gamepad attached\n"), std::string::npos) << host.out;
    EXPECT_NE(host.out.find("[vso] test hooks: the end screen: pressing A without moving the navigation\n"),
              std::string::npos)
        << host.out;
    EXPECT_NE(host.out.find("[menu] versus: test press of A by the gamepad\n"), std::string::npos) << host.out;
}

// The guest stands still once one of its monsters has been in phase 1B (after its
// attack) for 30 ticks, its program still running; the host claims the win with
// the gamepad's navigation in the stall box, and the guest leaves its closed page
// by the keyboard. The seed is fixed: under some seeds the guest's monsters never
// attack within the one queue round the rules allow, and the stall never starts.
TEST_F(VsoProgram, TheWinIsClaimedByTheGamepadAndTheClosedPageLeftByTheKeyboard) {
    ProgramResult host, guest;
    run_pair("seeds = 1234ABCD\nstall_timeout = 3000\nnot_responding = claim\npress_via = pad\n",
             "seeds = 1234ABCD\nstall_timeout = 3000\nstall_tick = 1:1B\nstall_ms = 6000\nstall_live = 1\n"
             "expect_closed = 1\nclosed_press = key\n",
             host, guest);
    for (const ProgramResult* r : {&host, &guest}) {
        ASSERT_FALSE(r->timed_out) << r->out << r->err;
        EXPECT_EQ(r->exit_code, 0) << r->out << r->err;
    }
    EXPECT_TRUE(in_order(guest.out, {"[vso] test hooks: side 1 has been in phase 1B for 30 ticks (acting ",
                                     "): the stall starts\n", "[vso] test hooks: this side stops for 6000 ms at tick ",
                                     " (the program keeps running, no tick)\n"}))
        << guest.out;
    EXPECT_TRUE(in_order(host.out, {"pressing Claim the win (pad, press 1)\n",
                                    "[menu] stall buttons: test gamepad attached\n",
                                    "[menu] stall buttons: test press of Claim the win by the gamepad\n",
                                    "[vso] Claim the win: Bert has not answered for "}))
        << host.out;
    EXPECT_NE(guest.out.find("[vso] closed: Anna claimed the win"), std::string::npos) << guest.out;
    // Its closed page stands over the series cover, which says the claim, not over the battle
    // the claim has ended.
    EXPECT_TRUE(in_order(guest.out, {"[vso] closed: Anna claimed the win",
                                     "[vsview] series cover: Anna wins: Bert was not responding; \n",
                                     "[vso] back to the game"}))
        << guest.out;
    // The guest's closed page has its navigation on Back to the game, which Enter presses.
    EXPECT_TRUE(in_order(guest.out, {"[vso] test hooks: the closed screen: pressing Enter without moving the navigation\n",
                                     "[menu] versus: test press of Enter by the keyboard\n",
                                     "[vso] back to the game"}))
        << guest.out;
    EXPECT_EQ(guest.out.find("the closed screen's press did nothing"), std::string::npos) << guest.out;
}

// A guest that leaves while the teams are picked: it tells the host, goes back and
// ends as it expected; the host's session closes with the network's text, a
// close it did not expect (exit code 3).
TEST_F(VsoProgram, AGuestThatLeavesAtThePicksClosesTheHostsSession) {
    ProgramResult host, guest;
    run_pair("", "leave = pick\n", host, guest);
    ASSERT_FALSE(host.timed_out || guest.timed_out) << host.out << guest.out;
    EXPECT_EQ(guest.exit_code, 0) << guest.out << guest.err;
    EXPECT_EQ(host.exit_code, 3) << host.out << host.err;
    EXPECT_NE(guest.out.find("[vso] leaving the session\n"), std::string::npos) << guest.out;
    EXPECT_NE(host.out.find("[vso] Bert leaves (0: left)\n"), std::string::npos) << host.out;
    EXPECT_NE(host.out.find("[vso] closed: "), std::string::npos) << host.out;
    EXPECT_EQ(host.out.find("[vso] round starts"), std::string::npos) << host.out;
}

// A host that leaves at the rules, before its guest could accept any: the guest,
// waiting for them, is told and its session closes with the network's text, a
// close it did not expect (exit code 3).
TEST_F(VsoProgram, AHostThatLeavesAtTheRulesClosesTheGuestsSession) {
    ProgramResult host, guest;
    run_pair("leave = rules\n", "", host, guest);
    ASSERT_FALSE(host.timed_out || guest.timed_out) << host.out << guest.out;
    EXPECT_EQ(host.exit_code, 0) << host.out << host.err;
    EXPECT_EQ(guest.exit_code, 3) << guest.out << guest.err;
    EXPECT_NE(host.out.find("[vso] leaving the session\n"), std::string::npos) << host.out;
    EXPECT_EQ(host.out.find("[vso] rules offered"), std::string::npos) << host.out;
    EXPECT_NE(guest.out.find("[vso] Anna leaves (0: left)\n"), std::string::npos) << guest.out;
    EXPECT_NE(guest.out.find("[vso] closed: Anna left"), std::string::npos) << guest.out;
}

// The host presses Cancel while the guest's join code is being checked: the guest's page
// says that the host stopped hosting, not that the connection was lost.
TEST_F(VsoProgram, AHostThatCancelsWhileAGuestJoinsIsToldAsStoppingToHost) {
    ProgramResult host, guest;
    run_pair("leave_joining = 1\n", "expect_closed = 1\nclosed_after = 0\n", host, guest);
    ASSERT_FALSE(host.timed_out || guest.timed_out) << host.out << guest.out;
    EXPECT_EQ(host.exit_code, 0) << host.out << host.err;
    EXPECT_EQ(guest.exit_code, 0) << guest.out << guest.err;
    EXPECT_NE(host.out.find("[vso] test hooks: a guest's join code is being checked; hosting stops (Cancel)"),
              std::string::npos)
        << host.out;
    EXPECT_NE(guest.out.find("[vso] closed: The host stopped hosting.\n"), std::string::npos) << guest.out;
    EXPECT_EQ(guest.out.find("was lost"), std::string::npos) << guest.out;
}

// One copy plays session after session, going Back to Host / Join after each end
// before a round (the rules, the picks, a lost connection, a refused join code): each
// new session offers the rules at revision 1 and locks in at stage 1, as the other
// side's new game expects, and ends as the other side made it end, not on a message
// the two games disagree about. Once as the copy that hosts again, once as the one
// that joins again; the other side is a peer in this test that plays the session's
// messages up to the program's lock-in.
TEST_F(VsoProgram, ACopyPlaysASessionAgainAfterEachEndBeforeARound) {
    VersusSession rules;
    char why[300] = "";
    ASSERT_TRUE(versus_session_load(dir_.file("rules.txt").c_str(), &rules, why, sizeof why)) << why;
    std::vector<uint8_t> offer(kVsoRulesOfferBytes);
    vso_write_rules_offer(1, rules.rules, offer.data());
    struct Row {
        bool program_hosts;
        std::vector<PeerEnd> ends;
        std::vector<uint32_t> revisions, lock_stages;  // what the peer saw the program send in each session
    };
    const Row rows[] = {
        {true, {PeerEnd::rules, PeerEnd::picks, PeerEnd::lost, PeerEnd::refused}, {1, 1, 1, 1}, {0, 1, 1, 1}},
        {false,
         {PeerEnd::rules, PeerEnd::picks, PeerEnd::lost, PeerEnd::refused, PeerEnd::picks},
         {1, 1, 1, 0, 1},
         {0, 1, 1, 0, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.program_hosts ? "the program hosts again" : "the program joins again");
        const int port = test_support::free_udp_port();
        const int sessions = static_cast<int>(row.ends.size());
        test_support::write_text_file(
            dir_.file("again.auto"),
            std::string("role = ") + (row.program_hosts ? "host" : "join") + "\nname = Anna\nport = " +
                std::to_string(port) + "\nsession = " + dir_.file("rules.txt") +
                "\ncomputer = 1\nturbo = 1\ntimeout = 3000\nexpect_closed = 1\nagain = " +
                std::to_string(sessions - 1) + "\n");
        ProgramResult program;
        ProgramOptions options = side_options({});
        options.timeout_seconds = 240;
        {
            SessionPeer peer(!row.program_hosts, port, row.ends, offer);
            program = test_support::run_talvor({"--disc", iso_, "--vs-auto", dir_.file("again.auto")},
                                               dir_.file(row.program_hosts ? "host" : "guest"), options);
            peer.finish();
            EXPECT_EQ(peer.revisions, row.revisions) << peer.log << program.out;
            EXPECT_EQ(peer.lock_stages, row.lock_stages) << peer.log << program.out;
        }
        ASSERT_FALSE(program.timed_out) << program.out << program.err;
        EXPECT_EQ(program.exit_code, 0) << program.out << program.err;
        for (int n = 2; n <= sessions; ++n)
            EXPECT_NE(program.out.find("; Back to Host / Join for session " + std::to_string(n) + "\n"),
                      std::string::npos)
                << n << "\n" << program.out;
        EXPECT_EQ(program.out.find("Back to Host / Join for session " + std::to_string(sessions + 1)),
                  std::string::npos)
            << program.out;
        EXPECT_EQ(program.out.find("[vso] stage 2:"), std::string::npos) << program.out;
        EXPECT_EQ(program.out.find("does not expect"), std::string::npos) << program.out;
        EXPECT_EQ(program.out.find("disagree"), std::string::npos) << program.out;
        EXPECT_NE(program.out.find("[vso] back to the game (from closed)\n"), std::string::npos) << program.out;
    }
}


// A copy whose first session the other copy left (at the rules or the picks) plays
// its second against a third copy to the end of the match, as host and as guest:
// the versus core and the replay recorder start that series anew, and the replay
// saved in it plays back to the same result.
TEST_F(VsoProgram, ACopyWhoseFirstSessionWasLeftPlaysAMatchInItsSecond) {
    const struct {
        bool again_hosts;
        const char* leave;  // where the first other copy leaves
    } rows[] = {{true, "pick"}, {false, "rules"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.again_hosts ? "the copy that hosts again" : "the copy that joins again");
        const int port = test_support::free_udp_port();
        const std::string common = "port = " + std::to_string(port) + "\nsession = " + dir_.file("rules.txt") +
                                   "\ncomputer = 1\nturbo = 1\ntimeout = 15000\n";
        const std::string mine = row.again_hosts ? "role = host\nname = Anna\n" : "role = join\nname = Bert\n";
        const std::string other = row.again_hosts ? "role = join\nname = Bert\n" : "role = host\nname = Anna\n";
        test_support::write_text_file(dir_.file("again.auto"), mine + common + "again = 1\nsave_replay = 1\n");
        test_support::write_text_file(dir_.file("leaver.auto"),
                                      other + common + "leave = " + row.leave + "\n");
        test_support::write_text_file(dir_.file("player.auto"), other + common);
        const std::string data = dir_.file(row.again_hosts ? "host_again" : "guest_again");
        const ProgramOptions options = side_options({});
        ProgramResult again, leaver, player;
        std::thread again_thread(
            [&] { again = test_support::run_talvor({"--disc", iso_, "--vs-auto", dir_.file("again.auto")}, data, options); });
        leaver = test_support::run_talvor({"--disc", iso_, "--vs-auto", dir_.file("leaver.auto")}, dir_.file("leaver"),
                                          options);
        player = test_support::run_talvor({"--disc", iso_, "--vs-auto", dir_.file("player.auto")}, dir_.file("player"),
                                          options);
        again_thread.join();
        for (const ProgramResult* r : {&again, &leaver, &player}) {
            ASSERT_FALSE(r->timed_out) << r->out << r->err;
            EXPECT_EQ(r->exit_code, 0) << r->out << r->err;
        }
        EXPECT_TRUE(in_order(again.out, {"[vso] closed: ", "; Back to Host / Join for session 2\n",
                                         "[vso] stage 1: a new series; picks: Anna picks, Bert picks\n",
                                         "[vso] round starts at lockstep tick", "[vso] battle -> end\n",
                                         "[replay] replay saved: "}))
            << again.out;
        EXPECT_EQ(again.out.find("disagree"), std::string::npos) << again.out;
        EXPECT_EQ(again.out.find("does not expect"), std::string::npos) << again.out;
        EXPECT_NE(player.out.find("[vso] battle -> end\n"), std::string::npos) << player.out;

        const std::string replay = saved_replay(data);
        ASSERT_FALSE(replay.empty()) << again.out;
        const ProgramResult played = play_replay(replay, options);
        ASSERT_FALSE(played.timed_out) << played.out << played.err;
        EXPECT_EQ(played.exit_code, 0) << played.out << played.err;
        const auto rounds = test_support::Pattern(R"(\[vso\] round \d+: both games have the same result)").count(again.out);
        EXPECT_TRUE(in_order(played.out, {"[replay] stage 1 applied",
                                          "[replay] replay OK: " + std::to_string(rounds) + " rounds, "}))
            << played.out;
    }
}

// The guest's program is closed as soon as its round result card tells who won the
// series, while the battle still shows its result phases: the round counts as the
// card said, on the host, on its page and in its replay, and the leave is said.
TEST_F(VsoProgram, AGuestClosedOnceItsCardShowsTheResultLeavesTheSeriesAsTheCardSaid) {
    ProgramResult host, guest;
    // The guest keeps the real pace, and the lockstep the host's with it: the battle's
    // result phases last some seconds, time for the close to come while they show.
    const std::string seeds = "seeds = 1234ABCD\n";
    run_pair(seeds, seeds + "turbo = 0\n", host, guest, {.guest_ready = [](const ProgramResult& r) {
                 return r.out.find("[vsview] round result card: ") != std::string::npos;
             }});
    ASSERT_FALSE(host.timed_out || guest.timed_out) << host.out << guest.out;
    ASSERT_TRUE(guest.ready) << guest.out;
    EXPECT_EQ(host.exit_code, 0) << host.out << host.err;
    test_support::Match card;
    ASSERT_TRUE(test_support::Pattern(R"(\[vsview\] round result card: (Anna|Bert) wins round 1; [^\n]*; (Anna|Bert) wins )"
                                      R"(the series 1–0\n)")
                    .search(guest.out, card))
        << guest.out;
    ASSERT_EQ(card[1], card[2]);
    const std::string winner = card[1] == "Anna" ? "player 1" : "player 2";
    // The guest's window closes over its card, and it says what its leave means.
    EXPECT_TRUE(in_order(guest.out, {"[vsview] round result card: ", "[port] window closed after ",
                                     "[vso] the program was closed after round 1's result: the round counts as it was "
                                     "decided\n"}))
        << guest.out;
    // The host counts the round the card showed, and its series stands as the card said.
    EXPECT_TRUE(in_order(host.out, {"[vsview] round result card: " + card[0].substr(card[0].find(": ") + 2),
                                    "[versus] player 2 left once round 1's result was decided: the round counts\n",
                                    "[versus] round 1 over after ", "[versus] series over: " + winner +
                                    " wins; " + (winner == "player 1" ? "1-0" : "0-1") + ", 0 for nobody, 1 rounds played\n",
                                    "[versus] player 2 left after round 1's result: the series stands as it was decided\n",
                                    "[vso] battle -> end\n"}))
        << host.out;
    EXPECT_NE(host.out.find("[vso] Bert left after round 1's result: the round counts as it was decided.\n"),
              std::string::npos)
        << host.out;
    EXPECT_EQ(host.out.find("forfeit"), std::string::npos) << host.out;

    // The host's replay names the result and the leave, and its playback decides the same.
    const std::string replay = last_replay(dir_.file("host") + "/replays");
    ASSERT_FALSE(replay.empty()) << host.out;
    ReplayData recording{};
    std::string error;
    ASSERT_EQ(replay_read_file(replay.c_str(), &recording, error), 1) << error;
    EXPECT_EQ(recording.series_text, card[1] + " wins 1-0; Bert left after the last round's result");
    const ProgramResult played = play_replay(replay, side_options({}));
    ASSERT_FALSE(played.timed_out) << played.out << played.err;
    EXPECT_EQ(played.exit_code, 0) << played.out << played.err;
    EXPECT_TRUE(in_order(played.out, {"[versus] player 2 left once round 1's result was decided: the round counts\n",
                                      "[versus] series over: " + winner + " wins; ",
                                      "[replay] replay OK: 1 rounds, "}))
        << played.out;
}

// The host presses Change rules on its end page as early as a player may, while the
// guest's round result window still covers the guest's page (the guest would take a
// rematch instead): the host offers the new rules (revision 2) once its rules page is
// up, the guest accepts them once its window has gone and its page shows them, and a
// new series plays under them in step.
TEST_F(VsoProgram, ChangeRulesAfterARoundPlaysANewSeriesUnderTheRulesBothPagesShowed) {
    std::string changed = std::string("format = single\n") + kRules;
    changed.replace(changed.find("stalemate_cap = 1"), 17, "stalemate_cap = 2");
    test_support::write_text_file(dir_.file("changed.txt"), changed);
    ProgramResult host, guest;
    run_pair("change_rules = " + dir_.file("changed.txt") + "\n", "rematch = 1\n", host, guest);
    const std::string new_series = "a new series; picks: Anna picks, Bert picks\n";
    for (const ProgramResult* r : {&host, &guest}) {
        ASSERT_FALSE(r->timed_out) << r->out << r->err;
        EXPECT_EQ(r->exit_code, 0) << r->out << r->err;
        EXPECT_EQ(r->out.find("hashes differ"), std::string::npos) << r->out;
        EXPECT_EQ(r->out.find("[vso] closed: "), std::string::npos) << r->out;
        EXPECT_EQ(r->out.find("[vso] both want a rematch"), std::string::npos) << r->out;
        // A second series plays under the new stalemate cap, to its end in step.
        EXPECT_TRUE(in_order(r->out, {new_series, "[vso] battle -> end\n", "[vso] end -> rules\n", new_series,
                                      "[versus] round 1: the stalemate cap (2 queue rounds) ends the battle\n",
                                      "[vso] battle -> end\n", "[vso] test hooks: the series is over; leaving\n"}))
            << r->out;
        const test_support::Pattern same(R"(\[vso\] round \d+: both games have the same result)");
        EXPECT_GE(same.count(r->out), 2u) << r->out;
    }
    // Behind the Rules and pick pages the cover no longer shows the last series' result:
    // it is plain until the new series is set, and then says its first round.
    for (const ProgramResult* r : {&host, &guest})
        EXPECT_TRUE(in_order(r->out, {"[vso] end -> rules\n", "[vsview] series cover: plain, until a series is set\n",
                                      "[versus] new series: ", "[vsview] series cover: Anna 0\u2013""0 Bert; Round 1\n"}))
            << r->out;
    const std::string offered = "[vso] test hooks: the rules page is up (drawn ";
    EXPECT_TRUE(in_order(host.out, {"[vso] battle -> end\n", "[vso] test hooks: the end screen: Change rules\n",
                                    "[vso] end -> rules\n", offered, "[vso] rules offered (revision 2)\n",
                                    "[vso] Bert accepts the rules\n", new_series}))
        << host.out;
    // The guest's page shows the rules it accepts: its round result window has gone by then.
    const std::string review = "[vso] test hooks: the rules page (drawn ";
    EXPECT_TRUE(in_order(guest.out, {"[vso] end -> rules\n", review, "[vso] rules accepted\n", new_series}))
        << guest.out;
    // Each page was drawn, on more than the frame its state began, before its side acted on it.
    const test_support::Pattern host_page(
        R"(\[vso\] test hooks: the rules page is up \(drawn (\d+) times\): the new rules are offered\n)");
    const test_support::Pattern guest_page(R"(\[vso\] test hooks: the rules page \(drawn (\d+) times\) shows the )"
                                           R"(host's new rules \(revision 2\): format 0, 1 rounds, stalemate cap 2\n)");
    test_support::Match drawn;
    ASSERT_TRUE(host_page.search(host.out, drawn)) << host.out;
    EXPECT_GE(std::stoi(drawn[1]), 2) << "the host offered its rules before its page was drawn";
    ASSERT_TRUE(guest_page.search(guest.out, drawn)) << guest.out;
    EXPECT_GE(std::stoi(drawn[1]), 2) << "the guest accepted the rules before its page was drawn";
    const size_t reviewed = guest.out.find(review);
    ASSERT_NE(reviewed, std::string::npos) << guest.out;
    const size_t window = guest.out.rfind("[vsview] win screen for round ", reviewed);
    ASSERT_NE(window, std::string::npos) << guest.out;
    EXPECT_NE(guest.out.substr(window, guest.out.find('\n', window) - window).find(" gone after "), std::string::npos)
        << guest.out;
}

// Both copies leave their end pages by the page's own press, whose navigation starts
// on Rematch: the press asks for the one rematch each file allows, and at the second
// series' end, with none left, neither presses and both leave. The host's picture of
// its saved replay is taken once the page with the "Replay saved" line shows (its
// log line is enough here: on the Null device it says the picture could not be taken).
// A drawn round is played again as a stage of its own, so the seeds are ones whose
// round 1 has a winner in both series: the rematch is then stage 2 on every run.
TEST_F(VsoProgram, PageRematchesStopAtTheFilesCountAndTheSavedReplaysPictureShowsThePage) {
    const std::string shots = dir_.file("shots");
    ProgramResult host, guest;
    // Both take their screenshots, so that both wait for the first before they host and join.
    const std::string lines = "seeds = 1234ABCD 5EED0002\nend_press = key\nrematch = 1\nshots = " + shots + "\n";
    run_pair(lines + "save_replay = 1\n", lines, host, guest);
    for (const ProgramResult* r : {&host, &guest}) {
        ASSERT_FALSE(r->timed_out) << r->out << r->err;
        EXPECT_EQ(r->exit_code, 0) << r->out << r->err;
        // Each leaves after the second series: by the automation once no rematch is left, or by
        // its press on a page that, the other gone first, offers only Leave.
        EXPECT_TRUE(in_order(r->out, {"[vso] test hooks: the end screen: pressing Enter without moving the navigation\n",
                                      "[vso] test hooks: the press lands on Rematch (0 more allowed)\n",
                                      "[vso] both want a rematch\n", "[vso] stage 2: a new series",
                                      "[vso] battle -> end\n", "[vso] leaving the session\n"}))
            << r->out;
        EXPECT_EQ(test_support::Pattern(R"(\[vso\] test hooks: the press lands on Rematch)").count(r->out), 1u)
            << r->out;
        EXPECT_EQ(test_support::Pattern(R"(\[vso\] both want a rematch)").count(r->out), 1u) << r->out;
        EXPECT_EQ(r->out.find("[vso] stage 3:"), std::string::npos) << r->out;
    }
    // The side whose second end page shows first still sees Rematch on it, and does not press it;
    // the other may find only Leave there by then.
    const std::string no_press = "[vso] test hooks: the end screen: no rematch is left to ask for, so no press\n";
    EXPECT_TRUE(host.out.find(no_press) != std::string::npos || guest.out.find(no_press) != std::string::npos)
        << host.out << guest.out;
    // The first series' picture comes after its window has gone.
    const size_t saved = host.out.find("[replay] replay saved: ");
    ASSERT_NE(saved, std::string::npos) << host.out;
    const size_t gone = host.out.find("[vsview] win screen for round 1 gone after ", saved);
    const size_t shot = host.out.find("_replay_saved.png", saved);
    ASSERT_NE(shot, std::string::npos) << host.out;
    EXPECT_LT(gone, shot) << host.out;
}

// Best of 3, and the host's program is closed once its card tells round 1's result:
// that round counts as the card said, and the host, who does not play the rest, forfeits
// it; both sides say so, and the guest's replay and its playback decide the same.
TEST_F(VsoProgram, AHostClosedOnceItsCardShowsRoundOneOfThreeForfeitsOnlyTheRestOfTheSeries) {
    test_support::write_text_file(dir_.file("rules.txt"), std::string("format = best_of 3\n") + kRules);
    ProgramResult host, guest;
    const std::string seeds = "seeds = 1234ABCD\n";
    run_pair(seeds + "turbo = 0\n", seeds, host, guest, {.host_ready = [](const ProgramResult& r) {
                 return r.out.find("[vsview] round result card: ") != std::string::npos;
             }});
    ASSERT_FALSE(host.timed_out || guest.timed_out) << host.out << guest.out;
    ASSERT_TRUE(host.ready) << host.out;
    EXPECT_EQ(guest.exit_code, 0) << guest.out << guest.err;
    test_support::Match card;
    ASSERT_TRUE(test_support::Pattern(R"(\[vsview\] round result card: (Anna|Bert) wins round 1; [^\n]*; )"
                                      R"(Anna ([01])–([01]) Bert, best of 3\n)")
                    .search(host.out, card))
        << host.out;
    const std::string score = card[2] + "-" + card[3];
    EXPECT_EQ(score, card[1] == "Anna" ? "1-0" : "0-1");
    EXPECT_TRUE(in_order(host.out, {"[vsview] round result card: ", "[port] window closed after ",
                                    "[vso] the program was closed after round 1's result: the round counts as it was "
                                    "decided, and the rest of the series is forfeited: Bert wins the series\n"}))
        << host.out;
    EXPECT_TRUE(in_order(guest.out, {"[vsview] round result card: " + card[0].substr(card[0].find(": ") + 2),
                                     "[versus] player 1 left once round 1's result was decided: the round counts\n",
                                     "[versus] round 1 over after ", "; series " + score + "\n",
                                     "[versus] series over: player 1 forfeits; " + score +
                                         ", 0 for nobody, 1 rounds played\n",
                                     "[versus] forfeit wording: heading \"Bert wins: Anna left\"",
                                     "[versus] player 1 left after round 1's result: the round counted, and the rest "
                                     "of the series is forfeited\n",
                                     "[vso] battle -> end\n"}))
        << guest.out;
    EXPECT_NE(guest.out.find("[vso] Anna left after round 1's result: the round counts as it was decided, and the rest "
                             "of the series is forfeited: you win the series.\n"),
              std::string::npos)
        << guest.out;
    EXPECT_EQ(guest.out.find("round 2"), std::string::npos) << guest.out;

    const std::string replay = last_replay(dir_.file("guest") + "/replays");
    ASSERT_FALSE(replay.empty()) << guest.out;
    ReplayData recording{};
    std::string error;
    ASSERT_EQ(replay_read_file(replay.c_str(), &recording, error), 1) << error;
    EXPECT_EQ(recording.series_text, "Bert wins: Anna left after the last round's result");
    const ProgramResult played = play_replay(replay, side_options({}));
    ASSERT_FALSE(played.timed_out) << played.out << played.err;
    EXPECT_EQ(played.exit_code, 0) << played.out << played.err;
    EXPECT_TRUE(in_order(played.out, {"[versus] player 1 left once round 1's result was decided: the round counts\n",
                                      "[versus] round 1 over after ", "; series " + score + "\n",
                                      "[versus] series over: player 1 forfeits; " + score + ", ",
                                      "[replay] replay OK: 1 rounds, "}))
        << played.out;
}

// The guest's program is killed (SIGKILL) right after both games agreed on round 1's
// result, and, in a best of 3, between rounds at the stage 2 picks: its replay holds
// what it wrote by then, and plays back through round 1's result and finds it the same.
TEST_F(VsoProgram, AGuestKilledAfterARoundsResultOrBetweenRoundsLeavesAReplayThatPlaysToIt) {
    const struct {
        const char* format;
        const char* killed_at;
    } cases[] = {
        {"single", "[vso] round 1: both games have the same result"},
        {"best_of 3", "[vso] stage 2: between rounds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        std::filesystem::remove_all(dir_.file("guest"));
        std::filesystem::remove_all(dir_.file("host"));
        test_support::write_text_file(dir_.file("rules.txt"), std::string("format = ") + c.format + "\n" + kRules);
        ProgramResult host, guest;
        const std::string killed_at = c.killed_at;
        // The host gives the connection up 3 s after the kill.
        run_pair("timeout = 3000\n", "timeout = 3000\n", host, guest, {.guest_killed = [killed_at](const ProgramResult& r) {
                     return r.out.find(killed_at) != std::string::npos;
                 }});
        ASSERT_FALSE(host.timed_out || guest.timed_out) << host.out << guest.out;
        ASSERT_NE(guest.out.find(killed_at), std::string::npos) << guest.out;
        // Killed, it wrote no end of its own.
        EXPECT_EQ(guest.out.find("[replay] replay written: "), std::string::npos) << guest.out;
        const std::string replay = last_replay(dir_.file("guest") + "/replays");
        ASSERT_FALSE(replay.empty()) << guest.out;
        ReplayData recording{};
        std::string error;
        ASSERT_EQ(replay_read_file(replay.c_str(), &recording, error), 1) << error;
        EXPECT_EQ(recording.round_results, 1u);
        const ProgramResult played = play_replay(replay, side_options({}));
        ASSERT_FALSE(played.timed_out) << played.out << played.err;
        EXPECT_EQ(played.exit_code, 0) << played.out << played.err;
        EXPECT_TRUE(in_order(played.out, {"[versus] round 1 over after ", "[replay] replay OK: 1 rounds, "}))
            << played.out;
    }
}

// The guest's program stands still some ticks after round 1's verdict (at lockstep tick
// 671 with these seeds), before the next hash check, and is killed there (SIGKILL): its
// replay holds the pads up to the verdict, so that it plays to the decided round.
TEST_F(VsoProgram, AGuestKilledJustAfterARoundsVerdictKeepsThePadsUpToItInItsReplay) {
    ProgramResult host, guest;
    const std::string lines = "seeds = 1234ABCD\ntimeout = 3000\n";
    run_pair(lines, lines + "stall_tick = 680\nstall_ms = 60000\n", host, guest,
             {.guest_killed = [](const ProgramResult& r) {
                 return r.out.find("[vso] test hooks: this side stops for 60000 ms at tick 680\n") != std::string::npos;
             }});
    ASSERT_FALSE(host.timed_out || guest.timed_out) << host.out << guest.out;
    test_support::Match mark;
    ASSERT_TRUE(test_support::Pattern(R"(\[vso\] test hooks: phase [0-9A-F]+ -> 80, acting [0-9A-F]+ \(tick (\d+)\))")
                    .search(guest.out, mark))
        << guest.out;
    const uint32_t verdict = static_cast<uint32_t>(std::stoul(mark[1]));
    // The stall is past the verdict, and the last hash check before it wrote the pads only up to before the verdict.
    constexpr uint32_t kStallTick = 680, kLastHashCheckEnd = kStallTick / kReplayHashEveryTicks * kReplayHashEveryTicks;
    ASSERT_LT(verdict, kStallTick) << mark[0];
    ASSERT_GE(verdict, kLastHashCheckEnd) << mark[0];
    const std::string replay = last_replay(dir_.file("guest") + "/replays");
    ASSERT_FALSE(replay.empty()) << guest.out;
    ReplayData recording{};
    std::string error;
    ASSERT_EQ(replay_read_file(replay.c_str(), &recording, error), 1) << error;
    EXPECT_GT(recording.input_end_tick, verdict) << "the pads up to the verdict at tick " << verdict;
    // Its playback goes on past the verdict before it stops where the recording does.
    const ProgramResult played = play_replay(replay, side_options({}));
    ASSERT_FALSE(played.timed_out) << played.out << played.err;
    EXPECT_EQ(played.exit_code, 0) << played.out << played.err;
    test_support::Match stop;
    // The playback, which shows the card, says the round was decided there.
    ASSERT_TRUE(test_support::Pattern(R"(\[replay\] replay OK: [^\n]*\(the recording stops early, at tick (\d+); round 1 )"
                                      R"(was decided at its verdict there\))")
                    .search(played.out, stop))
        << played.out;
    EXPECT_GT(std::stoul(stop[1]), verdict) << stop[0];
}

// Best of 3, and the guest stops answering once round 1's result is on its card
// (the battle reaches its result at lockstep tick 753 with these seeds): the host's
// claim scores that round and wins only the rest of the series, and the silent side,
// back too late, says the same of its own card.
TEST_F(VsoProgram, AGuestSilentOnceItsCardShowsRoundOneOfThreeLosesOnlyTheRestToTheClaim) {
    test_support::write_text_file(dir_.file("rules.txt"), std::string("format = best_of 3\n") + kRules);
    ProgramResult host, guest;
    const std::string seeds = "seeds = 1234ABCD\nstall_timeout = 3000\n";
    run_pair(seeds + "not_responding = claim\n",
             seeds + "stall_tick = 780\nstall_ms = 6000\nexpect_closed = 1\nclosed_after = 0\n", host, guest);
    for (const ProgramResult* r : {&host, &guest}) {
        ASSERT_FALSE(r->timed_out) << r->out << r->err;
        EXPECT_EQ(r->exit_code, 0) << r->out << r->err;
    }
    test_support::Match card;
    ASSERT_TRUE(test_support::Pattern(R"(\[vsview\] round result card: (Anna|Bert) wins round 1; [^\n]*; )"
                                      R"(Anna ([01])–([01]) Bert, best of 3\n)")
                    .search(guest.out, card))
        << guest.out;
    const std::string score = card[2] + "-" + card[3];
    EXPECT_TRUE(in_order(guest.out, {"[vsview] round result card: ",
                                     "[vso] test hooks: this side stops for 6000 ms at tick 780\n",
                                     "[vso] closed: Anna claimed the win: this game stopped responding for over 3 s "
                                     "after round 1's result; that round counts as it was decided, and the rest of "
                                     "the series is forfeited: Anna wins the series.\n"}))
        << guest.out;
    EXPECT_TRUE(in_order(host.out, {"[vsview] round result card: " + card[0].substr(card[0].find(": ") + 2),
                                    "[vso] Claim the win: Bert has not answered for ",
                                    "[versus] player 2 was not responding once round 1's result was decided: the "
                                    "round counts\n",
                                    "[versus] round 1 over after ", "; series " + score + "\n",
                                    "[versus] series over: player 2 forfeits; " + score +
                                        ", 0 for nobody, 1 rounds played\n",
                                    "[versus] player 2 was not responding after round 1's result: the round counted, "
                                    "and the rest of the series is forfeited\n"}))
        << host.out;
    EXPECT_NE(host.out.find("[vso] Bert was not responding after round 1's result: the round counts as it was "
                            "decided, and the rest of the series is forfeited: you win the series.\n"),
              std::string::npos)
        << host.out;
    // The claim decides the series on the claimed side as soon as it learns of it, not when it leaves the page.
    EXPECT_TRUE(in_order(guest.out, {"[vso] closed: Anna claimed the win: ", "[versus] series over: player 2 forfeits; ",
                                     "[vso] back to the game (from closed)\n"}))
        << guest.out;
    // The claimed side, leaving its closed page at once, keeps the round and the series line the host keeps.
    ReplayData hosts{}, guests{};
    std::string error;
    ASSERT_EQ(replay_read_file(last_replay(dir_.file("host") + "/replays").c_str(), &hosts, error), 1) << error;
    ASSERT_EQ(replay_read_file(last_replay(dir_.file("guest") + "/replays").c_str(), &guests, error), 1) << error;
    EXPECT_EQ(hosts.series_text, "Anna wins: Bert was not responding after the last round's result");
    EXPECT_EQ(guests.series_text, hosts.series_text);
    EXPECT_EQ(guests.round_results, 1u);
    const ProgramResult played = play_replay(last_replay(dir_.file("guest") + "/replays"), side_options({}));
    EXPECT_EQ(played.exit_code, 0) << played.out << played.err;
    EXPECT_TRUE(in_order(played.out, {"[versus] series over: player 2 forfeits; " + score,
                                      "[replay] replay OK: 1 rounds, "}))
        << played.out;
}

// A single round, and its winner freezes during the popups: the other player lost the
// round that decides the series, so the box offers to end the series as it was decided,
// not to claim a win; pressed, it ends so on both sides.
TEST_F(VsoProgram, AStallAfterTheDecisiveRoundIsOfferedAsTheEndOfTheSeriesToItsLoser) {
    test_support::write_text_file(dir_.file("rules.txt"), std::string("format = single\n") + kRules);
    const std::string lines = "seeds = 1234ABCD\nstall_timeout = 3000\nnot_responding = claim\nexpect_closed = 1\n";
    WinnerSignal freeze(1, "81", SIGSTOP, 6000);
    ProgramResult host, guest;
    run_pair(lines, lines, host, guest, {.guest_output = freeze.watch(), .host_output = freeze.watch()});
    ASSERT_FALSE(host.timed_out || guest.timed_out) << host.out << guest.out;
    ASSERT_TRUE(freeze.sent()) << host.out << guest.out;
    const bool host_won = in_order(host.out, {"has been in phase 81 for ", ": this side wins it\n"});
    const ProgramResult& frozen = host_won ? host : guest;
    const ProgramResult& loser = host_won ? guest : host;
    const std::string name = host_won ? "Anna" : "Bert", other_name = host_won ? "Bert" : "Anna";
    const std::string player = host_won ? "player 1" : "player 2";
    EXPECT_EQ(loser.exit_code, 0) << loser.out << loser.err;
    EXPECT_TRUE(in_order(loser.out, {"[vso] test hooks: " + name + " is not responding (3 s): pressing End the series "
                                                                   "(direct, press 1)\n",
                                     "[vso] " + name + " was not responding after round 1's result: the round counts "
                                                       "as it was decided.\n",
                                     "[versus] series over: " + player + " wins; "}))
        << loser.out;
    EXPECT_EQ(loser.out.find("pressing Claim the win"), std::string::npos) << loser.out;
    EXPECT_NE(frozen.out.find("[vso] closed: " + other_name + " ended the series: this game stopped responding for "
                              "over 3 s after round 1's result; that round counts as it was decided.\n"),
              std::string::npos)
        << frozen.out;
    EXPECT_NE(frozen.out.find("[versus] series over: " + player + " wins; "), std::string::npos) << frozen.out;
    // Both replays end the series alike, and the frozen side's plays to the round that decided it.
    ReplayData frozens{}, losers{};
    std::string error;
    const std::string frozen_replay = last_replay(dir_.file(host_won ? "host" : "guest") + "/replays");
    ASSERT_EQ(replay_read_file(frozen_replay.c_str(), &frozens, error), 1) << error;
    ASSERT_EQ(replay_read_file(last_replay(dir_.file(host_won ? "guest" : "host") + "/replays").c_str(), &losers, error),
              1)
        << error;
    EXPECT_EQ(frozens.series_text, name + " wins 1-0; " + name + " was not responding after the last round's result");
    EXPECT_EQ(losers.series_text, frozens.series_text);
    const ProgramResult played = play_replay(frozen_replay, side_options({}));
    EXPECT_EQ(played.exit_code, 0) << played.out << played.err;
    EXPECT_TRUE(in_order(played.out, {"[versus] series over: " + player + " wins; ", "[replay] replay OK: 1 rounds, "}))
        << played.out;
}

// The picture of the round result card at the root of the game's debug menu, in the
// folder of a run's view screenshots: the series cover shows all around the card, never
// the debug menu's scene (on the test disc, its black cleared window). The rows above
// `from_row` may hold a banner of the run's own (a playback's line).
void expect_the_cover_around_the_card(const std::string& shots, const std::string& out, double from_row = 0) {
    std::string picture;
    for (const auto& entry : std::filesystem::directory_iterator(shots))
        if (entry.path().filename().string().find("_win_root.png") != std::string::npos) picture = entry.path();
    ASSERT_FALSE(picture.empty()) << out;
    test_support::Screen screen;
    ASSERT_TRUE(test_support::read_png(picture, &screen)) << picture;
    ASSERT_GT(screen.height, 0u) << picture;
    const test_support::Rgb cover = screen.at(0, screen.height - 1);
    EXPECT_FALSE(test_support::near(cover, {0, 0, 0}, 8))
        << picture << ": the game's own black root around the card, not the cover";
    // Above and below the card (it takes the middle half of the window's height) only the cover shows.
    size_t unlike = 0;
    for (auto y = static_cast<uint32_t>(from_row * screen.height); y < screen.height; ++y) {
        if (y >= screen.height / 5 && y < screen.height * 4 / 5) continue;
        for (uint32_t x = 0; x < screen.width; ++x) unlike += !test_support::near(screen.at(x, y), cover, 4);
    }
    EXPECT_EQ(unlike, 0u) << picture << ": something else shows around the card";
}

// After the battle the round result card shows at the root of the game's debug menu,
// where the rounds are played from: the host's picture there (shaded, as a player sees
// it) has the series cover all around the card, and so has the picture of the host's
// replay played back; the cover names the players only once their series is set.
TEST_F(VsoProgram, TheRoundCardAfterTheBattleShowsOverTheCoverNotTheDebugMenu) {
    const std::string shots = dir_.file("shots"), played_shots = dir_.file("played_shots");
    std::filesystem::create_directories(shots);
    std::filesystem::create_directories(played_shots);
    ProgramResult host, guest;
    run_pair("", "", host, guest, {.host_draws = true, .shaded = true, .host_env = {{"PORT_VS_VIEW_SHOTS", shots}}});
    ASSERT_FALSE(host.timed_out || guest.timed_out) << host.out << guest.out;
    EXPECT_EQ(host.exit_code, 0) << host.out << host.err;
    {
        SCOPED_TRACE("the host's session");
        expect_the_cover_around_the_card(shots, host.out);
    }
    ProgramOptions options = side_options({.draw = true, .shaded = true});
    options.env_set["PORT_VS_VIEW_SHOTS"] = played_shots;
    const ProgramResult played = play_replay(last_replay(dir_.file("host") + "/replays"), options);
    ASSERT_FALSE(played.timed_out) << played.out << played.err;
    EXPECT_EQ(played.exit_code, 0) << played.out << played.err;
    EXPECT_NE(played.out.find("[replay] replay OK: "), std::string::npos) << played.out;
    // The playback's own line takes the top tenth of the window.
    {
        SCOPED_TRACE("the host's replay played back");
        expect_the_cover_around_the_card(played_shots, played.out, 0.1);
    }
    // Behind the lobby's pages, before the players' series is set, the cover names nobody:
    // not the stand-in names the session is queued with.
    for (const ProgramResult* r : {static_cast<const ProgramResult*>(&host), &played}) {
        EXPECT_NE(r->out.find("[vsview] series cover: Anna 0\u2013""0 Bert; Round 1\n"), std::string::npos) << r->out;
        EXPECT_EQ(r->out.find("[vsview] series cover: Player 1"), std::string::npos) << r->out;
    }
}

// The guest presses Back to the game while its own popups show round 1's result: the
// round counts as it was decided on both sides, and the guest's replay holds it and the
// series line, and plays back to them.
TEST_F(VsoProgram, ASideThatLeavesDuringItsPopupsKeepsTheDecidedRoundInItsReplay) {
    test_support::write_text_file(dir_.file("rules.txt"), std::string("format = best_of 3\n") + kRules);
    const std::string seeds = "seeds = 1234ABCD\ntimeout = 3000\n";
    ProgramResult host, guest;
    run_pair(seeds, seeds + "leave = popups\n", host, guest);
    for (const ProgramResult* r : {&host, &guest}) {
        ASSERT_FALSE(r->timed_out) << r->out << r->err;
        EXPECT_EQ(r->exit_code, 0) << r->out << r->err;
    }
    const std::string counted = "[versus] player 2 left once round 1's result was decided: the round counts\n";
    EXPECT_TRUE(in_order(guest.out, {"[vso] test hooks: Back to the game during the popups\n", counted,
                                     "[versus] round 1 over after ", "[versus] series over: ",
                                     "[vso] left after round 1's result: the round counts as it was decided\n",
                                     "[replay] replay written: "}))
        << guest.out;
    EXPECT_TRUE(in_order(host.out, {counted, "[versus] round 1 over after ", "[versus] series over: "})) << host.out;
    ReplayData hosts{}, guests{};
    std::string error;
    ASSERT_EQ(replay_read_file(last_replay(dir_.file("host") + "/replays").c_str(), &hosts, error), 1) << error;
    ASSERT_EQ(replay_read_file(last_replay(dir_.file("guest") + "/replays").c_str(), &guests, error), 1) << error;
    EXPECT_EQ(guests.round_results, 1u);
    EXPECT_EQ(hosts.round_results, 1u);
    EXPECT_NE(guests.series_text.find("after the last round's result"), std::string::npos) << guests.series_text;
    EXPECT_EQ(guests.series_text, hosts.series_text);
    const ProgramResult played = play_replay(last_replay(dir_.file("guest") + "/replays"), side_options({}));
    ASSERT_FALSE(played.timed_out) << played.out << played.err;
    EXPECT_EQ(played.exit_code, 0) << played.out << played.err;
    EXPECT_TRUE(in_order(played.out, {counted, "[versus] series over: ", "[replay] replay OK: 1 rounds, "}))
        << played.out;
}

// Best of 3, and the guest's program is closed as soon as round 2's battle begins,
// after round 1's result was shown and counted: round 2's result is not decided, so
// the leave forfeits it, as any leave before a result does.
TEST_F(VsoProgram, AGuestClosedInRoundTwoBeforeItsResultForfeitsTheSeries) {
    test_support::write_text_file(dir_.file("rules.txt"), std::string("format = best_of 3\n") + kRules);
    ProgramResult host, guest;
    const std::string seeds = "seeds = 1234ABCD\n";
    run_pair(seeds, seeds + "turbo = 0\n", host, guest, {.guest_ready = [](const ProgramResult& r) {
                 const std::string start = "[vso] round starts at lockstep tick ";
                 const size_t first = r.out.find(start);
                 return first != std::string::npos && r.out.find(start, first + 1) != std::string::npos;
             }});
    ASSERT_FALSE(host.timed_out || guest.timed_out) << host.out << guest.out;
    ASSERT_TRUE(guest.ready) << guest.out;
    EXPECT_EQ(host.exit_code, 0) << host.out << host.err;
    EXPECT_TRUE(in_order(host.out, {"[versus] round 1 over after ", "[vso] round 1: both games have the same result",
                                    "[versus] player 2 forfeits during round 2: the battle ends before the next turn\n",
                                    "[vso] Bert left: you win the series.\n",
                                    "[versus] series over: player 2 forfeits; "}))
        << host.out;
    EXPECT_EQ(host.out.find("result was decided"), std::string::npos) << host.out;
    EXPECT_EQ(guest.out.find("the round counts as it was decided"), std::string::npos) << guest.out;
}

// The result is decided at the verdict: a winner closed there, or during the popups
// that follow, before the card's old place, leaves the round as it was decided.
TEST_F(VsoProgram, AWinnerClosedAtTheVerdictOrThePopupsOfASingleRoundKeepsItsWin) {
    for (const char* phase : {"80", "81"}) close_winner_at("single", 1, phase);
}

TEST_F(VsoProgram, AWinnerClosedAtTheVerdictOrThePopupsOfRoundTwoOfThreeKeepsThatRound) {
    for (const char* phase : {"80", "81"}) close_winner_at("best_of 3", 2, phase);
}

// A winner killed at the verdict or the popups says nothing more: the other side notices
// the lost connection and still counts the round as it was decided, in its log, its
// replay and that replay's playback.
TEST_F(VsoProgram, AWinnerKilledAtTheVerdictOrThePopupsKeepsItsWinOnTheOtherSide) {
    test_support::write_text_file(dir_.file("rules.txt"), std::string("format = single\n") + kRules);
    const std::string lines = "seeds = 1234ABCD\ntimeout = 3000\n";
    for (const char* phase : {"80", "81"}) {
        SCOPED_TRACE(phase);
        WinnerSignal kill_winner(1, phase, SIGKILL);
        ProgramResult host, guest;
        run_pair(lines, lines, host, guest, {.guest_output = kill_winner.watch(), .host_output = kill_winner.watch()});
        ASSERT_FALSE(host.timed_out || guest.timed_out) << host.out << guest.out;
        ASSERT_TRUE(kill_winner.sent()) << host.out << guest.out;
        const bool host_won = in_order(host.out, {"has been in phase " + std::string(phase) + " for ",
                                                  ": this side wins it\n"});
        const ProgramResult& other = host_won ? guest : host;
        const std::string name = host_won ? "Anna" : "Bert";
        const std::string player = host_won ? "player 1" : "player 2";
        EXPECT_EQ(other.exit_code, 0) << other.out << other.err;
        EXPECT_TRUE(in_order(other.out, {"[versus] " + player + " lost the connection once round 1's result was "
                                                                "decided: the round counts\n",
                                         "[vso] " + name + " lost the connection after round 1's result: the round "
                                                           "counts as it was decided.\n",
                                         "[versus] series over: " + player + " wins; 1-0, 0 for nobody, 1 rounds "
                                                                             "played\n"}))
            << other.out;
        const std::string replay = last_replay(dir_.file(host_won ? "guest" : "host") + "/replays");
        ASSERT_FALSE(replay.empty()) << other.out;
        ReplayData recording{};
        std::string error;
        ASSERT_EQ(replay_read_file(replay.c_str(), &recording, error), 1) << error;
        EXPECT_EQ(recording.series_text, name + " wins 1-0; " + name + " lost the connection after the last round's "
                                                                      "result");
        const ProgramResult played = play_replay(replay, side_options({}));
        ASSERT_FALSE(played.timed_out) << played.out << played.err;
        EXPECT_EQ(played.exit_code, 0) << played.out << played.err;
        EXPECT_TRUE(in_order(played.out, {"[versus] series over: " + player + " wins; ", "[replay] replay OK: 1 rounds, "}))
            << played.out;
        std::filesystem::remove_all(dir_.file("host"));
        std::filesystem::remove_all(dir_.file("guest"));
    }
}

// The winner is closed during the popups, and the side it left, whose page counts the round
// as it was decided while its battle ends under the page, is closed or killed (SIGKILL)
// before that battle ends: closed, its replay holds the round and the series line, as its
// page said; killed, it holds the leave but no round result; and either plays the round as
// the page said, not as a forfeit.
TEST_F(VsoProgram, ASideClosedOrKilledUnderItsPageAfterAWinnersLeaveKeepsTheRoundAsItsPageSaid) {
    test_support::write_text_file(dir_.file("rules.txt"), std::string("format = single\n") + kRules);
    const std::string seeds = "seeds = 1234ABCD 5EED0002\n";
    const struct {
        const char* what;
        int signal;
        uint32_t rounds_in_replay;
    } cases[] = {{"closed", SIGTERM, 1}, {"killed", SIGKILL, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir_.file("host"));
        std::filesystem::remove_all(dir_.file("guest"));
        WinnerSignal close(1, "81", SIGTERM);
        std::atomic<bool> signalled{false};
        const auto watch = [&, close_winner = close.watch()](const ProgramResult& r, int pid) {
            close_winner(r, pid);
            for (const char* name : {"Anna", "Bert"})
                if (r.out.find(std::string("[vso] ") + name + " left after round 1's result: the round counts as it "
                                                               "was decided.\n") != std::string::npos &&
                    !signalled.exchange(true))
                    kill(pid, c.signal);
        };
        ProgramResult host, guest;
        run_pair(seeds, seeds, host, guest, {.guest_output = watch, .host_output = watch});
        ASSERT_FALSE(host.timed_out || guest.timed_out) << host.out << guest.out;
        ASSERT_TRUE(close.sent() && signalled) << host.out << guest.out;
        const bool host_won = in_order(host.out, {"has been in phase 81 for ", ": this side wins it\n"});
        const ProgramResult& other = host_won ? guest : host;
        const std::string name = host_won ? "Anna" : "Bert";
        const std::string player = host_won ? "player 1" : "player 2";
        const std::string replay = last_replay(dir_.file(host_won ? "guest" : "host") + "/replays");
        ASSERT_FALSE(replay.empty()) << other.out;
        ReplayData recording{};
        std::string error;
        ASSERT_EQ(replay_read_file(replay.c_str(), &recording, error), 1) << error;
        if (c.signal == SIGKILL) {
            EXPECT_EQ(other.out.find("[replay] replay written: "), std::string::npos) << other.out;
        } else {
            // Closed before its battle ended: the round is scored at the close, not at the battle's end.
            ASSERT_TRUE(in_order(other.out, {"[port] window closed after ", "[versus] round 1 over after "}))
                << other.out;
            EXPECT_EQ(recording.series_text, name + " wins 1-0; " + name + " left after the last round's result");
        }
        ASSERT_EQ(recording.round_results, c.rounds_in_replay) << "before its battle ended: " << other.out;
        // Both players' replays play the round as both pages said.
        const std::string winners = last_replay(dir_.file(host_won ? "host" : "guest") + "/replays");
        ASSERT_FALSE(winners.empty());
        ReplayData winners_recording{};
        ASSERT_EQ(replay_read_file(winners.c_str(), &winners_recording, error), 1) << error;
        EXPECT_EQ(winners_recording.round_results, 1u);
        if (c.signal != SIGKILL) {
            EXPECT_EQ(winners_recording.series_text, recording.series_text);
        }
        for (const std::string& file : {replay, winners}) {
            SCOPED_TRACE(file);
            const ProgramResult played = play_replay(file, side_options({}));
            ASSERT_FALSE(played.timed_out) << played.out << played.err;
            EXPECT_TRUE(in_order(played.out, {"[versus] series over: " + player + " wins; 1-0, ",
                                              "[replay] replay OK: "}))
                << played.out;
            EXPECT_EQ(played.exit_code, 0) << played.out << played.err;
            EXPECT_EQ(played.out.find("forfeits during round 1"), std::string::npos) << played.out;
            if (file == replay) {
                EXPECT_NE(played.out.find("[versus] " + player + " left once round 1's result was decided: the round "
                                                                 "counts\n"),
                          std::string::npos)
                    << played.out;
            }
        }
    }
}

// The guest leaves its battle at the tick the round's verdict is reached, before it: the
// host, which runs on to that tick on the inputs it already held, reaches the verdict there,
// and forfeits the round as the guest left it rather than count it; its replay says so, and
// plays the round forfeited although the playback reaches the verdict.
TEST_F(VsoProgram, ALeaveJustBeforeTheVerdictForfeitsTheRoundOnBothSidesAndInTheirPlaybacks) {
    test_support::write_text_file(dir_.file("rules.txt"), std::string("format = single\n") + kRules);
    const std::string lines = "seeds = 1234ABCD\ntimeout = 3000\n";
    // With these seeds the versus core reaches the verdict at lockstep tick 672.
    constexpr uint32_t kVerdictPass = 672;
    ProgramResult host, guest;
    run_pair(lines, lines + "leave_tick = " + std::to_string(kVerdictPass) + "\n", host, guest);
    ASSERT_FALSE(host.timed_out || guest.timed_out) << host.out << guest.out;
    ASSERT_NE(guest.out.find("[vso] test hooks: Leave at lockstep tick " + std::to_string(kVerdictPass) + "\n"),
              std::string::npos)
        << guest.out;
    ASSERT_NE(host.out.find("[vso] round 1's verdict is reached at lockstep tick " + std::to_string(kVerdictPass) +
                            "\n"),
              std::string::npos)
        << host.out;
    EXPECT_EQ(host.exit_code, 0) << host.out << host.err;
    EXPECT_EQ(guest.exit_code, 0) << guest.out << guest.err;
    const std::string forfeited = "[versus] player 2 forfeits during round 1: the battle ends before the next turn\n";
    // The guest goes back to the game before its verdict: its replay holds no round.
    EXPECT_TRUE(in_order(guest.out, {"[vso] leaving the session\n", "[replay] replay written: "})) << guest.out;
    EXPECT_TRUE(in_order(host.out, {"[vso] the round's verdict came after the tick Bert stopped at: the round is "
                                    "forfeited, as there\n",
                                    forfeited, "[vso] Bert left: you win the series.\n",
                                    "[versus] series over: player 2 forfeits; "}))
        << host.out;
    for (const ProgramResult* r : {&host, &guest})
        EXPECT_EQ(r->out.find("once round 1's result was decided"), std::string::npos) << r->out;
    ReplayData hosts{}, guests{};
    std::string error;
    const std::string replay = last_replay(dir_.file("host") + "/replays");
    ASSERT_EQ(replay_read_file(replay.c_str(), &hosts, error), 1) << error;
    ASSERT_EQ(replay_read_file(last_replay(dir_.file("guest") + "/replays").c_str(), &guests, error), 1) << error;
    EXPECT_EQ(hosts.round_results, 0u);
    EXPECT_EQ(guests.round_results, 0u);
    EXPECT_EQ(hosts.series_text, "Anna wins: Bert left");
    const ProgramResult played = play_replay(replay, side_options({}));
    ASSERT_FALSE(played.timed_out) << played.out << played.err;
    EXPECT_EQ(played.exit_code, 0) << played.out << played.err;
    EXPECT_TRUE(in_order(played.out, {forfeited, "[versus] series over: player 2 forfeits; ",
                                      "[replay] replay OK: 0 rounds, "}))
        << played.out;
    EXPECT_EQ(played.out.find("once round 1's result was decided"), std::string::npos) << played.out;
}

// A side whose process is frozen past the transport time-out loses the connection, and
// the other side wins the series by forfeit; unless the frozen side had already won the
// round at its verdict, which then counts on both sides and only the rest is forfeited.
// The frozen side, running again, says what the session decided on its page, in its
// versus core, on its card and in its replay: its battle, run on alone, decides nothing
// more, and it remembers its own stall however long its transport took to notice the loss.
TEST_F(VsoProgram, AFrozenSideRunningAgainSaysWhatTheSessionDecided) {
    test_support::write_text_file(dir_.file("rules.txt"), std::string("format = best_of 3\n") + kRules);
    // The closed page is left at once, long before the battle under it ends: the replay
    // holds what the session decided all the same.
    const std::string lines = "seeds = 1234ABCD\ntimeout = 3000\nexpect_closed = 1\nclosed_after = 0\n";
    // Well past the 3 s time-out: on a loaded machine the other side's transport may take
    // some seconds more to give the connection up.
    constexpr int kFrozenMs = 8000;
    {
        SCOPED_TRACE("the guest frozen before the verdict");
        WinnerSignal freeze("[vso] battle at tick 600: ", SIGSTOP, kFrozenMs);
        ProgramResult host, guest;
        run_pair(lines, lines, host, guest, {.guest_output = freeze.watch()});
        ASSERT_FALSE(host.timed_out || guest.timed_out) << host.out << guest.out;
        ASSERT_TRUE(freeze.sent()) << guest.out;
        EXPECT_TRUE(in_order(host.out, {"[vso] Bert lost the connection: you win the series.\n",
                                        "[versus] series over: player 2 forfeits; 0-0, "}))
            << host.out;
        EXPECT_TRUE(in_order(guest.out, {"[vso] closed: This game stopped responding for ",
                                         " s and lost the connection to Anna: Anna wins the series.\n",
                                         "[versus] player 2 forfeits during round 1",
                                         "[versus] series over: player 2 forfeits; 0-0, "}))
            << guest.out;
        EXPECT_EQ(guest.out.find("[vsview] round result card: "), std::string::npos) << guest.out;
        for (const char* side : {"host", "guest"}) {
            ReplayData recording{};
            std::string error;
            const std::string replay = last_replay(dir_.file(side) + "/replays");
            ASSERT_EQ(replay_read_file(replay.c_str(), &recording, error), 1) << side << ": " << error;
            EXPECT_EQ(recording.series_text, "Anna wins: Bert lost the connection") << side;
        }
        const ProgramResult played = play_replay(last_replay(dir_.file("guest") + "/replays"), side_options({}));
        EXPECT_EQ(played.exit_code, 0) << played.out << played.err;
        EXPECT_TRUE(in_order(played.out, {"player 2 forfeits (lost the connection)\n",
                                          "[versus] series over: player 2 forfeits; 0-0, ", "[replay] replay OK: 0 rounds, "}))
            << played.out;
    }
    {
        SCOPED_TRACE("the winner frozen during the popups");
        WinnerSignal freeze(1, "81", SIGSTOP, kFrozenMs);
        ProgramResult host, guest;
        run_pair(lines, lines, host, guest, {.guest_output = freeze.watch(), .host_output = freeze.watch()});
        ASSERT_FALSE(host.timed_out || guest.timed_out) << host.out << guest.out;
        ASSERT_TRUE(freeze.sent()) << host.out << guest.out;
        const bool host_won = in_order(host.out, {"has been in phase 81 for ", ": this side wins it\n"});
        const ProgramResult& frozen = host_won ? host : guest;
        const ProgramResult& other = host_won ? guest : host;
        const std::string name = host_won ? "Anna" : "Bert", other_name = host_won ? "Bert" : "Anna";
        const std::string player = host_won ? "player 1" : "player 2";
        EXPECT_NE(other.out.find("[vso] " + name + " lost the connection after round 1's result: the round counts "
                                 "as it was decided, and the rest of the series is forfeited: you win the series.\n"),
                  std::string::npos)
            << other.out;
        EXPECT_TRUE(in_order(frozen.out, {"[vso] closed: This game stopped responding for ",
                                          " s and lost the connection to " + other_name +
                                              " after round 1's result; that round counts as it was decided, and the "
                                              "rest of the series is forfeited: " + other_name + " wins the series.\n",
                                          "[versus] " + player + " lost the connection once round 1's result was "
                                                                 "decided: the round counts\n"}))
            << frozen.out;
        const std::string over = "[versus] series over: " + player + " forfeits; " + (host_won ? "1-0" : "0-1") +
                                 ", 0 for nobody, 1 rounds played\n";
        EXPECT_NE(other.out.find(over), std::string::npos) << other.out;
        EXPECT_NE(frozen.out.find(over), std::string::npos) << frozen.out;
        for (const char* side : {"host", "guest"}) {
            ReplayData recording{};
            std::string error;
            const std::string replay = last_replay(dir_.file(side) + "/replays");
            ASSERT_EQ(replay_read_file(replay.c_str(), &recording, error), 1) << side << ": " << error;
            EXPECT_EQ(recording.series_text, other_name + " wins: " + name + " lost the connection after the last "
                                                                             "round's result")
                << side;
        }
        const ProgramResult played =
            play_replay(last_replay(dir_.file(host_won ? "host" : "guest") + "/replays"), side_options({}));
        EXPECT_EQ(played.exit_code, 0) << played.out << played.err;
        EXPECT_TRUE(in_order(played.out, {over, "[replay] replay OK: 1 rounds, "})) << played.out;
        EXPECT_TRUE(in_order(frozen.out, {"[vso] closed: This game stopped responding for ", over,
                                          "[vso] back to the game (from closed)\n"}))
            << frozen.out;
    }
}

// Best of 3, round 1 played, and the guest's program is closed at stage 2's picks: the
// host wins the series by the forfeit, and its replay ends as the series did, with the
// series line, and its playback ends the series there too.
TEST_F(VsoProgram, AGuestClosedBetweenRoundsEndsTheSeriesInTheHostsReplayToo) {
    test_support::write_text_file(dir_.file("rules.txt"), std::string("format = best_of 3\n") + kRules);
    // Closed (its leave message reaches the host) or killed (the host notices the lost connection).
    const struct {
        int signal;
        const char* what;
    } cases[] = {{SIGTERM, "left"}, {SIGKILL, "lost the connection"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string seeds = "seeds = 1234ABCD\ntimeout = 3000\n";
        WinnerSignal close("[vso] stage 2: between rounds", c.signal, 0);
        ProgramResult host, guest;
        run_pair(seeds, seeds, host, guest, {.guest_output = close.watch()});
        ASSERT_FALSE(host.timed_out || guest.timed_out) << host.out << guest.out;
        ASSERT_TRUE(close.sent()) << guest.out;
        EXPECT_EQ(host.exit_code, 0) << host.out << host.err;
        test_support::Match over;
        ASSERT_TRUE(test_support::Pattern(R"(\[versus\] series over: player 2 forfeits; ([01]-[01]), 0 for nobody, 1 )"
                                          R"(rounds played\n)")
                        .search(host.out, over))
            << host.out;
        // The host may compare round 1's results only after the leave has come: no order between the two.
        EXPECT_NE(host.out.find("[vso] round 1: both games have the same result"), std::string::npos) << host.out;
        // Nor need the host have reached its own stage 2 by then: the guest, closed on its
        // stage-2 line, may leave first. The host's round 1 is over either way (the guest
        // agreed its result), so the forfeit ends the series after it.
        EXPECT_TRUE(in_order(host.out, {"[versus] round 1 over after ", over[0],
                                        "[vso] Bert " + std::string(c.what) + ": you win the series.\n"}))
            << host.out;
        const std::string replay = last_replay(dir_.file("host") + "/replays");
        ASSERT_FALSE(replay.empty()) << host.out;
        ReplayData recording{};
        std::string error;
        ASSERT_EQ(replay_read_file(replay.c_str(), &recording, error), 1) << error;
        EXPECT_EQ(recording.series_text, "Anna wins: Bert " + std::string(c.what));
        const ProgramResult played = play_replay(replay, side_options({}));
        ASSERT_FALSE(played.timed_out) << played.out << played.err;
        EXPECT_EQ(played.exit_code, 0) << played.out << played.err;
        EXPECT_TRUE(in_order(played.out, {"[replay] round 1: the same result as recorded",
                                          "player 2 forfeits (" + std::string(c.what) + ")\n", over[0],
                                          "[replay] replay OK: 1 rounds, "}))
            << played.out;
        std::filesystem::remove_all(dir_.file("host"));
        std::filesystem::remove_all(dir_.file("guest"));
    }
}

}  // namespace

// One message is changed on its way to one side (by the other side's changed program: a
// relay on the way can no longer change a datagram that the transport then hands on), in
// round 1's battle, after its verdict or between the rounds of a best of 3: the side whose
// game refuses it tells the other, and both close alike, with the same sentence, never a
// lost connection. Before the verdict the round counts for nobody on both sides; after it
// the round counts as the card said, in both replays too; between rounds round 1 stands and
// the series ends there for nobody, on both pages, in both logs and in both replays' series
// lines; each replay plays back to what its page said.
TEST_F(VsoProgram, AMessageChangedOnTheWayClosesBothSidesAlike) {
    enum class Phase { Battle, Verdict, BetweenRounds };
    struct Case {
        const char* what;
        bool to_host;
        Phase phase;
    } cases[] = {
        {"to the host, in the battle", true, Phase::Battle},
        {"to the guest, in the battle", false, Phase::Battle},
        {"to the host, after the verdict", true, Phase::Verdict},
        {"to the guest, after the verdict", false, Phase::Verdict},
        {"to the host, between rounds", true, Phase::BetweenRounds},
        {"to the guest, between rounds", false, Phase::BetweenRounds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool decided = c.phase != Phase::Battle;
        test_support::write_text_file(dir_.file("rules.txt"),
                                      std::string(c.phase == Phase::BetweenRounds ? "format = best_of 3\n"
                                                                                  : "format = single\n") +
                                          kRules);
        for (const char* side : {"host", "guest"}) std::filesystem::remove_all(dir_.file(side));
        const std::string lines = "seeds = 1234ABCD\nexpect_closed = 1\n";
        const std::string spoil = std::string("spoil = ") +
                                  (c.phase == Phase::Battle    ? "battle"
                                   : c.phase == Phase::Verdict ? "verdict"
                                                               : "between") +
                                  "\n";
        ProgramResult host, guest;
        run_pair(lines + (c.to_host ? "" : spoil), lines + (c.to_host ? spoil : ""), host, guest);
        ASSERT_FALSE(host.timed_out || guest.timed_out) << host.out << guest.out;
        const ProgramResult& refusing = c.to_host ? host : guest;
        const ProgramResult& changing = c.to_host ? guest : host;
        ASSERT_NE(changing.out.find("[net] test hooks: this side's next ordered message goes out changed\n"),
                  std::string::npos)
            << changing.out;
        EXPECT_NE(refusing.out.find("[net] refused: a message failed its authentication (changed on the way)\n"),
                  std::string::npos)
            << refusing.out;
        // Only the refusing side's page says what was wrong with the message.
        EXPECT_NE(refusing.out.find("[vso] under it, what this game refused: a message failed its authentication "
                                    "(changed on the way)\n"),
                  std::string::npos)
            << refusing.out;
        EXPECT_EQ(changing.out.find("what this game refused"), std::string::npos) << changing.out;
        const std::string refuser = c.to_host ? "Anna" : "Bert";
        std::string said = "[vso] closed: " + refuser + "'s game received a message that was changed on the way";
        if (c.phase == Phase::Verdict) said += " after round 1's result: that round counts as it was decided.\n";
        else if (c.phase == Phase::Battle) said += ": round 1 is called off and counts for nobody.\n";
        else said += " before round 2: the series ends there for nobody, ";
        std::string series_text[2];
        uint32_t rounds[2] = {};
        int i = 0;
        for (const ProgramResult* r : {&host, &guest}) {
            SCOPED_TRACE(r == &host ? "host" : "guest");
            EXPECT_EQ(r->exit_code, 0) << r->out << r->err;
            EXPECT_NE(r->out.find(said), std::string::npos) << r->out;
            EXPECT_EQ(r->out.find("lost the connection"), std::string::npos) << r->out;
            EXPECT_EQ(r->out.find("forfeit"), std::string::npos) << r->out;
            EXPECT_NE(r->out.find(decided ? "[versus] round 1 over after " : "[versus] round 1 is called off"),
                      std::string::npos)
                << r->out;
            // The changing side changes a message at its picks of stage 2, which come only once
            // both sides sent round 1's result: the refusing side may not be at its own yet.
            if (c.phase == Phase::BetweenRounds) {
                EXPECT_TRUE(in_order(r->out, {"[versus] round 1 over after ",
                                              "[versus] the series ends after round 1 for nobody\n",
                                              "[versus] series over: ended; ", said}))
                    << r->out;
            }
            // Beside the closed page the cover, whenever it is drawn (a slow machine may leave the
            // page before it is), says at once that the series ended for nobody, never its round.
            if (c.phase != Phase::Verdict) {
                const size_t at = r->out.find(said);
                std::istringstream after(at == std::string::npos ? std::string() : r->out.substr(at));
                for (std::string line; std::getline(after, line);) {
                    if (line.rfind("[vsview] series cover: ", 0) != 0 || line.find(": plain") != std::string::npos)
                        continue;
                    EXPECT_NE(line.find("; The series ended for nobody"), std::string::npos) << line << "\n" << r->out;
                }
            }
            const std::string replay = last_replay(dir_.file(r == &host ? "host" : "guest") + "/replays");
            ASSERT_FALSE(replay.empty()) << r->out;
            ReplayData recording{};
            std::string error;
            ASSERT_EQ(replay_read_file(replay.c_str(), &recording, error), 1) << error;
            series_text[i] = recording.series_text;
            rounds[i++] = recording.round_results;
            const ProgramResult played = play_replay(replay, side_options({}));
            ASSERT_FALSE(played.timed_out) << played.out << played.err;
            EXPECT_EQ(played.exit_code, 0) << played.out << played.err;
            EXPECT_NE(played.out.find(std::string("[replay] replay OK: ") + (decided ? "1" : "0") + " rounds, "),
                      std::string::npos)
                << played.out;
            if (c.phase == Phase::BetweenRounds) {
                EXPECT_NE(played.out.find("[versus] the series ends after round 1 for nobody\n"), std::string::npos)
                    << played.out;
            }
        }
        EXPECT_EQ(rounds[0], decided ? 1u : 0u);
        EXPECT_EQ(rounds[1], rounds[0]);
        EXPECT_EQ(series_text[0], series_text[1]);
        if (c.phase == Phase::Verdict) {
            EXPECT_TRUE(series_text[0].find("Anna wins 1-0") == 0 || series_text[0].find("Bert wins 1-0") == 0)
                << series_text[0];
        } else if (c.phase == Phase::BetweenRounds) {
            EXPECT_TRUE(series_text[0] == "The series ended for nobody 1-0" ||
                        series_text[0] == "The series ended for nobody 0-1")
                << series_text[0];
        } else {
            // No winner on either side (a series line is written only once the called-off battle has ended).
            for (const std::string& text : series_text) EXPECT_EQ(text.find(" wins"), std::string::npos) << text;
        }
    }
}

// A changed program ends its transport's connection with no leave before it, in round 1's
// battle or between the rounds of a best of 3 (nobody on the way can make that disconnect):
// the other side counts it as that side leaving and wins the series by its forfeit; the
// cutting side's page says that its own program ended the connection, and it counts the
// forfeit alike, never as a win of its own; both replays say so and play back to it.
TEST_F(VsoProgram, AProgramThatEndsTheConnectionWithoutALeaveForfeits) {
    const struct {
        const char* what;
        bool host_cuts;
        const char* cut;
        const char* format;
    } cases[] = {
        {"the host cuts in the battle", true, "battle", "single"},
        {"the guest cuts between rounds", false, "between", "best_of 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::write_text_file(dir_.file("rules.txt"), std::string("format = ") + c.format + "\n" + kRules);
        for (const char* side : {"host", "guest"}) std::filesystem::remove_all(dir_.file(side));
        const std::string lines = "seeds = 1234ABCD 5EED0002 5EED0003\n";
        const std::string cut = std::string("cut = ") + c.cut + "\n";
        ProgramResult host, guest;
        run_pair(lines + (c.host_cuts ? cut : ""), lines + (c.host_cuts ? "" : cut), host, guest);
        ASSERT_FALSE(host.timed_out || guest.timed_out) << host.out << guest.out;
        const ProgramResult& cutting = c.host_cuts ? host : guest;
        const ProgramResult& other = c.host_cuts ? guest : host;
        const std::string cutter = c.host_cuts ? "Anna" : "Bert", winner = c.host_cuts ? "Bert" : "Anna";
        const std::string player = c.host_cuts ? "player 1" : "player 2";
        EXPECT_EQ(other.exit_code, 0) << other.out << other.err;
        EXPECT_EQ(cutting.exit_code, 0) << cutting.out << cutting.err;
        EXPECT_TRUE(in_order(cutting.out, {"[vso] test hooks: the connection is cut without a leave ",
                                           "[vso] closed: This game ended the connection to " + winner +
                                               " without a leave: " + winner + " wins the series.\n"}))
            << cutting.out;
        EXPECT_TRUE(in_order(other.out, {"[net] " + cutter +
                                             "'s program ended the connection without a leave: it counts as leaving\n",
                                         "[vso] " + cutter + " left: you win the series.\n"}))
            << other.out;
        for (const ProgramResult* r : {&host, &guest}) {
            SCOPED_TRACE(r == &host ? "host" : "guest");
            for (const char* never : {"you win the series", " was cut", "ends there for nobody", "lost the connection"})
                if (r == &cutting) {
                    EXPECT_EQ(r->out.find(never), std::string::npos) << never << "\n" << r->out;
                }
            EXPECT_NE(r->out.find("[versus] series over: " + player + " forfeits; "), std::string::npos) << r->out;
            const std::string replay = last_replay(dir_.file(r == &host ? "host" : "guest") + "/replays");
            ASSERT_FALSE(replay.empty()) << r->out;
            ReplayData recording{};
            std::string error;
            ASSERT_EQ(replay_read_file(replay.c_str(), &recording, error), 1) << error;
            EXPECT_EQ(recording.series_text, winner + " wins: " + cutter + " left");
            const ProgramResult played = play_replay(replay, side_options({}));
            ASSERT_FALSE(played.timed_out) << played.out << played.err;
            EXPECT_EQ(played.exit_code, 0) << played.out << played.err;
            EXPECT_TRUE(in_order(played.out, {player + " forfeits (left)\n", "[replay] replay OK: "})) << played.out;
        }
    }
}

// Bytes changed below the sealed channel, toward one side, with junk datagrams that keep a
// real datagram's header toward the other, in round 1's battle or between the rounds of a
// best of 3: the transport's check drops them as lost datagrams, which are sent again, and
// the series plays out to the same end on both sides, as their replays say and play back.
// So does a disconnect forged on the way, or a sealed byte changed, with the CRC-32 check
// word made anew from the connection's id: the keyed check drops them unread.
TEST_F(VsoProgram, BytesChangedBelowTheSealedChannelLeaveTheSeriesToBePlayedOut) {
    using Relay = test_support::TamperingRelay;
    using Direction = Relay::Direction;
    using Tamper = Relay::Tamper;
    const struct {
        const char* what;
        Direction byte_toward, junk_toward;
        const char* format;
        const char* moment;  // the line of either side's output that arms the relay
        Tamper byte = Tamper::TransportByte;
    } cases[] = {
        {"a byte to the host, junk to the guest, in the battle", Direction::ToHost, Direction::ToGuest, "single",
         "[vso] battle at tick "},
        {"a byte to the guest, junk to the host, in the battle", Direction::ToGuest, Direction::ToHost, "single",
         "[vso] battle at tick "},
        {"a byte to the host, junk to the guest, between rounds", Direction::ToHost, Direction::ToGuest, "best_of 3",
         "[vso] stage 2: between rounds"},
        {"a byte to the guest, junk to the host, between rounds", Direction::ToGuest, Direction::ToHost, "best_of 3",
         "[vso] stage 2: between rounds"},
        // The check word made anew from the connection's id, which travels in the clear: the
        // keyed check drops the forged disconnect, and the changed sealed message, unread.
        {"a forged disconnect to the host, junk to the guest, in the battle", Direction::ToHost, Direction::ToGuest,
         "single", "[vso] battle at tick ", Tamper::ForgedDisconnect},
        {"a forged disconnect to the guest, junk to the host, between rounds", Direction::ToGuest, Direction::ToHost,
         "best_of 3", "[vso] stage 2: between rounds", Tamper::ForgedDisconnect},
        {"a sealed byte with its check made anew to the guest, junk to the host, in the battle", Direction::ToGuest,
         Direction::ToHost, "single", "[vso] battle at tick ", Tamper::SealedByte},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::write_text_file(dir_.file("rules.txt"), std::string("format = ") + c.format + "\n" + kRules);
        for (const char* side : {"host", "guest"}) std::filesystem::remove_all(dir_.file(side));
        const int relay_port = test_support::free_udp_port();
        Relay relay(relay_port, session_port(),
                    {{c.byte_toward, c.byte}, {c.junk_toward, Tamper::Junk}}, false);
        ASSERT_TRUE(relay.ready());
        ProgramResult host, guest;
        run_pair_through(relay, relay_port, c.moment, "seeds = 1234ABCD 5EED0002 5EED0003\n", host, guest);
        ASSERT_FALSE(host.timed_out || guest.timed_out) << host.out << guest.out;
        EXPECT_TRUE(relay.tampered()) << host.out << guest.out;
        std::string series_text[2];
        int i = 0;
        for (const ProgramResult* r : {&host, &guest}) {
            SCOPED_TRACE(r == &host ? "host" : "guest");
            EXPECT_EQ(r->exit_code, 0) << r->out << r->err;
            for (const char* never : {"[vso] closed: ", "[net] refused: ", "forfeit", " was lost", " was cut",
                                      " without a leave"})
                EXPECT_EQ(r->out.find(never), std::string::npos) << never << "\n" << r->out;
            EXPECT_TRUE(in_order(r->out, {c.moment, "[versus] series over: ", "[vso] battle -> end\n"})) << r->out;
            const std::string replay = last_replay(dir_.file(r == &host ? "host" : "guest") + "/replays");
            ASSERT_FALSE(replay.empty()) << r->out;
            ReplayData recording{};
            std::string error;
            ASSERT_EQ(replay_read_file(replay.c_str(), &recording, error), 1) << error;
            series_text[i++] = recording.series_text;
            const ProgramResult played = play_replay(replay, side_options({}));
            ASSERT_FALSE(played.timed_out) << played.out << played.err;
            EXPECT_EQ(played.exit_code, 0) << played.out << played.err;
            EXPECT_NE(played.out.find("[replay] replay OK: "), std::string::npos) << played.out;
        }
        EXPECT_EQ(series_text[0], series_text[1]);
        EXPECT_TRUE(series_text[0].find("Anna wins ") == 0 || series_text[0].find("Bert wins ") == 0)
            << series_text[0];
    }
}

// --net-test-desync reaches an online versus session: the host draws one extra random number
// at that tick of round 1 (counted from its start), and the two games go out of step. Both
// close with the same sentence; a round not yet decided at its verdict counts for nobody,
// one decided counts as both cards said, on both sides and in both replays.
TEST_F(VsoProgram, TwoSessionsThatGoOutOfStepCloseAlikeAndKeepARoundTheVerdictDecided) {
    // Where the ticks lie, with this seed and these rules: a session played to its end names
    // the tick round 1 starts at and the tick its verdict is reached at; hash checks end the
    // ticks t with t + 1 a multiple of their interval.
    const std::string seed = "seeds = 1234ABCD\n";
    uint32_t start = 0, verdict = 0;
    {
        ProgramResult host, guest;
        run_pair(seed, seed, host, guest);
        ASSERT_FALSE(host.timed_out || guest.timed_out) << host.out << guest.out;
        test_support::Match started, reached;
        ASSERT_TRUE(test_support::Pattern(R"(\[vso\] round starts at lockstep tick (\d+)\n)").search(host.out, started))
            << host.out;
        ASSERT_TRUE(test_support::Pattern(R"(\[vso\] round 1's verdict is reached at lockstep tick (\d+)\n)")
                        .search(host.out, reached))
            << host.out;
        start = static_cast<uint32_t>(std::stoul(started[1]));
        verdict = static_cast<uint32_t>(std::stoul(reached[1]));
        ASSERT_GT(verdict, start + 2 * online::kHashInterval) << host.out;
        for (const char* side : {"host", "guest"}) std::filesystem::remove_all(dir_.file(side));
    }
    const uint32_t interval = online::kHashInterval;
    const uint32_t check_before = (verdict / interval) * interval - 1;  // the last hash check before the verdict
    const uint32_t check_after = check_before + interval < verdict + 1 ? check_before + 2 * interval
                                                                       : check_before + interval;
    // The extra draw before a tick of round 1, counted from its start.
    const auto of_round = [start](uint32_t tick) { return std::to_string(tick - start); };
    struct Case {
        const char* what;
        std::string tick;
        bool decided;
    } cases[] = {
        // Found at a hash check before the verdict.
        {"in the battle", of_round(start + (verdict - start) / 2), false},
        // Just after the first hash check that follows the verdict, which found the games alike.
        {"after the verdict", of_round(check_after + 1), true},
        // The games part between the last hash check before the verdict and the verdict, and
        // find it at the next hash check, after it: each card may name another winner, so the
        // round counts for nobody.
        {"before the verdict, found after it", of_round((check_before + 1 + verdict) / 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* side : {"host", "guest"}) std::filesystem::remove_all(dir_.file(side));
        const std::string lines = "seeds = 1234ABCD\nexpect_closed = 1\n";
        ProgramResult host, guest;
        run_pair(lines, lines, host, guest, {.host_args = {"--net-test-desync", c.tick}});
        SCOPED_TRACE("round 1's verdict at lockstep tick " + std::to_string(verdict) + ", the draw before tick " +
                     c.tick + " of the round");
        ASSERT_FALSE(host.timed_out || guest.timed_out) << host.out << guest.out;
        EXPECT_NE(host.out.find("[net] test: one extra SBL_Rand draw before tick "), std::string::npos) << host.out;
        test_support::Match went;
        ASSERT_TRUE(test_support::Pattern(R"(\[vso\] closed: (The games went out of step at tick \d+))").search(host.out, went))
            << host.out;
        const std::string said = "[vso] closed: " + went[1] +
                                 (c.decided ? " after round 1's result: that round counts as it was decided.\n"
                                            : ": round 1 is called off and counts for nobody.\n");
        std::string series_text[2];
        uint32_t rounds[2] = {};
        int i = 0;
        for (const ProgramResult* r : {&host, &guest}) {
            SCOPED_TRACE(r == &host ? "host" : "guest");
            EXPECT_EQ(r->exit_code, 0) << r->out << r->err;
            EXPECT_NE(r->out.find(said), std::string::npos) << r->out;
            EXPECT_NE(r->out.find(c.decided ? "[versus] round 1 over after " : "[versus] round 1 is called off"),
                      std::string::npos)
                << r->out;
            // A card shown at the verdict of a round then called off goes at once, not on its time.
            if (std::string(c.what) == "before the verdict, found after it") {
                EXPECT_TRUE(in_order(r->out, {"[vsview] win screen for round 1 (over the result phases)",
                                              "[versus] round 1 is called off",
                                              "[vsview] win screen for round 1 gone after ",
                                              " s (the round was called off)\n"}))
                    << r->out;
                EXPECT_EQ(r->out.find(" s (time)\n"), std::string::npos) << r->out;
            }
            const std::string replay = last_replay(dir_.file(r == &host ? "host" : "guest") + "/replays");
            ASSERT_FALSE(replay.empty()) << r->out;
            ReplayData recording{};
            std::string error;
            ASSERT_EQ(replay_read_file(replay.c_str(), &recording, error), 1) << error;
            series_text[i] = recording.series_text;
            rounds[i++] = recording.round_results;
            // The replays list says where the games parted, whatever result the series was left with.
            const std::string folder = dir_.file(r == &host ? "host" : "guest") + "/replays";
            const std::vector<ReplayListEntry> listed = replay_list_folders(folder + "/saved", folder, kReplayListMax);
            ASSERT_EQ(listed.size(), 1u);
            const std::string parted = went[1].substr(went[1].rfind(' ') + 1);
            EXPECT_NE(listed[0].status.find("out of step at tick " + parted + " (desync report)"), std::string::npos)
                << listed[0].status;
            // The host's extra draw is the test's, not in its replay: the guest's plays back.
            if (r == &host) continue;
            const ProgramResult played = play_replay(replay, side_options({}));
            ASSERT_FALSE(played.timed_out) << played.out << played.err;
            EXPECT_EQ(played.exit_code, 0) << played.out << played.err;
            EXPECT_NE(played.out.find(std::string("[replay] replay OK: ") + (c.decided ? "1" : "0") + " rounds, "),
                      std::string::npos)
                << played.out;
        }
        EXPECT_EQ(rounds[0], c.decided ? 1u : 0u);
        EXPECT_EQ(rounds[1], rounds[0]);
        if (c.decided) {
            EXPECT_EQ(series_text[0], series_text[1]);
            EXPECT_TRUE(series_text[0].find("Anna wins 1-0") == 0 || series_text[0].find("Bert wins 1-0") == 0)
                << series_text[0];
        } else {
            for (const std::string& text : series_text) EXPECT_EQ(text.find(" wins"), std::string::npos) << text;
        }
    }
}
