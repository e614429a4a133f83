#pragma once
// The --net-* options of the two-process harness (net_cli) and the version its
// hello carries. The parser takes argv at *index and may advance it past a value;
// it answers 1 when it took the option, 0 when it is not one of these, -1 after
// printing an error. Main thread only.
#include <string>

void net_set_version(const char* text);
const char* net_version();
int net_parse_option(int argc, char** argv, int* index);
// The --net- options as given (zero values where absent; test_desync -1 when off).
struct NetCommandLine {
    int host_port = 0;
    std::string join, code, name, bind, log, report;
    int delay = 0, timeout = 0, stall_timeout = 0, test_desync = -1;
    bool host = false, joining = false, sim_given = false;
    int sim_latency = 0, sim_jitter = 0, sim_loss = 0;
};
const NetCommandLine& net_command_line();
// Whether --net-host or --net-join was given.
int net_session_requested();
// --net-code, else PORT_NET_CODE (which keeps the code out of the process list);
// empty when neither is given.
std::string net_join_code();

// Forgets the parsed options, for tests.
void net_options_reset();
