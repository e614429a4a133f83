#pragma once
// Whether the hub can play a mission script, read from the script alone before it
// runs it, followed as the hub's interpreter steps it from each of its starts (the
// top without a story mission under way, `entry_a` with one): the script reaches the
// briefing's block end, where the hub shows its menu and waits for the player, or it
// stops for good on a command the hub never passes (one it does not run, a record of
// no kind, an operand it refuses, a place outside the script) or in a round, and the
// hub would wait there. Any thread: it reads only the script given.
#include <cstddef>

struct MissionScript;

// True when the hub gets through; false with `why` ("its command 0 (opcode 0) is no
// command the hub runs") where it would wait for good. `script` is in host order.
bool hub_script_gets_through(const MissionScript& script, char* why, size_t size);
// The same over a script's bytes read whole in host order, as the disc layer checks a file.
bool hub_script_bytes_get_through(const void* bytes, char* why, size_t size);
