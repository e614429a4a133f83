#pragma once
// The files group's check of one mission script of the disc against its raw bytes:
// every field that the loader's conversion turned into host order must equal the
// raw big-endian value and be valid (message ids, jump targets, unit, base and flag
// indices, sides, arenas the game can fight on, kinds and opcodes), and no other
// byte may change. Each violation is counted; the first 24 of the run print
// "[files] NAME command N: ..." (command 0 for the header).
#include <cstdint>

struct MissionScriptStats {
    uint32_t scripts = 0, commands = 0, skipped = 0, markers = 0, no_arguments = 0, with_data = 0;
    uint32_t fields16 = 0, header_values = 0, violations = 0;
    bool opcode_used[256] = {};
};

// raw: the script's 16,688 bytes as on the disc; host: the same after the loader's conversion.
void mission_script_check(const char* name, const uint8_t* raw, const uint8_t* host, MissionScriptStats& stats);
