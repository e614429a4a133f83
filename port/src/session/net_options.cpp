/*
 * Turns --net- arguments into one shared record that the session code reads through
 * net_command_line(). net_parse_option takes an option with its value per call and range-checks
 * the numbers, while the join code can also come from the environment. The version text is kept
 * apart from the record, so net_options_reset leaves it in place.
 */
#include "port/src/session/net_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/env_switches.h"
#include "port/src/online/net_sim.h"

namespace {

NetCommandLine g_net;
std::string g_net_version;

// The whole text has to be a number within the limits, both included; "8x" and an empty text are
// refused. On failure *out keeps its old value.
bool read_number(const char* option, const char* text, int low, int high, int* out) {
    const char* end = nullptr;
    int n = 0;
    if (!online::net_read_int(text, &end, &n) || end == text || *end != '\0' || n < low || n > high) {
        std::fprintf(stderr, "%s: expected a number from %d to %d, got '%s'\n", option, low, high, text);
        return false;
    }
    *out = n;
    return true;
}

}  // namespace

void net_set_version(const char* text) {
    g_net_version = text ? text : "";
}

// The pointer holds only until the next net_set_version.
const char* net_version() {
    return g_net_version.c_str();
}

// On success *index is left on the value, so the caller's own step moves past it: from 3 it
// becomes 4. On an error it stays on the option.
int net_parse_option(int argc, char** argv, int* index) {
    const char* option = argv[*index];
    if (std::strncmp(option, "--net-", 6) != 0) return 0;
    if (*index + 1 >= argc) {
        std::fprintf(stderr, "%s needs a value\n", option);
        return -1;
    }
    const char* value = argv[*index + 1];
    std::string name = option;
    bool ok = true;
    // host becomes true only with a valid port, so a bad one does not request a session.
    if (name == "--net-host") ok = read_number(option, value, 1, 65535, &g_net.host_port), g_net.host = ok;
    else if (name == "--net-join") g_net.join = value, g_net.joining = true;
    else if (name == "--net-code") g_net.code = value;
    else if (name == "--net-name") g_net.name = value;
    else if (name == "--net-bind") g_net.bind = value;
    else if (name == "--net-delay") ok = read_number(option, value, 1, 8, &g_net.delay);
    else if (name == "--net-timeout") ok = read_number(option, value, 100, 600000, &g_net.timeout);
    else if (name == "--net-stall-timeout") ok = read_number(option, value, 100, 3600000, &g_net.stall_timeout);
    else if (name == "--net-log") g_net.log = value;
    else if (name == "--net-report") g_net.report = value;
    else if (name == "--net-test-desync") ok = read_number(option, value, 0, 100000000, &g_net.test_desync);
    else if (name == "--net-sim") {
        g_net.sim_given = true;
        online::NetSimValues sim;
        const bool fit = online::parse_net_sim(value, &sim);
        g_net.sim_latency = sim.latency_ms;
        g_net.sim_jitter = sim.jitter_ms;
        g_net.sim_loss = sim.loss_percent;
        if (!fit || g_net.sim_loss < 0 || g_net.sim_loss > online::kMaxSimLossPercent || g_net.sim_latency < 0 ||
            g_net.sim_jitter < 0) {
            std::fprintf(stderr, "--net-sim: expected lat=<ms>,jitter=<ms>,loss=<0-90>, got '%s'\n", value);
            ok = false;
        }
    } else {
        std::fprintf(stderr, "unknown option %s\n", option);
        return -1;
    }
    if (!ok) return -1;
    ++*index;
    return 1;
}

const NetCommandLine& net_command_line() { return g_net; }

int net_session_requested() {
    return (g_net.host || g_net.joining) ? 1 : 0;
}

// An empty --net-code counts as not given and falls through to the environment.
std::string net_join_code() {
    if (!g_net.code.empty()) return g_net.code;
    const char* env = platform::env_switch(platform::EnvSwitch::NetCode);
    return env ? env : "";
}

void net_options_reset() { g_net = NetCommandLine{}; }
