// libFuzzer target for the online versus session's messages, which come from the
// other player: any bytes are read. A message that reads is written again by the
// writers of its type and must give the same bytes; a team or rules wire form
// that reads must write back to itself. A crash or a sanitizer report is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "port/src/online/vso_messages.h"

namespace {

void same(const uint8_t* a, const uint8_t* b, size_t size) {
    if (std::memcmp(a, b, size) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VsoMessage m;
    if (!vso_parse(data, size, &m)) return 0;
    uint8_t again[kVsoRevealBytes + kVsoLeaveTextMax];
    switch (m.type) {
        case VsoMessageType::RulesOffer: {
            VersusRules rules;
            char reason[160];
            if (vso_rules_from_wire(m.rules_wire, &rules, reason, sizeof reason)) {
                same(again, data, vso_write_rules_offer(m.revision, rules, again));
            }
            break;
        }
        case VsoMessageType::RulesAccept: same(again, data, vso_write_rules_accept(m.revision, again)); break;
        case VsoMessageType::Leave:
            if (m.text.size() > kVsoLeaveTextMax + 1) std::abort();
            break;
        case VsoMessageType::RoundResult: {
            const uint32_t s0 = static_cast<uint32_t>(m.result[2]) | m.result[3] << 8 | m.result[4] << 16 |
                                static_cast<uint32_t>(m.result[5]) << 24;
            const uint32_t s1 = static_cast<uint32_t>(m.result[6]) | m.result[7] << 8 | m.result[8] << 16 |
                                static_cast<uint32_t>(m.result[9]) << 24;
            uint64_t hash = 0;
            for (int i = 7; i >= 0; --i) hash = hash << 8 | m.result[10 + i];
            same(again, data, vso_write_round_result(m.round, m.result[0], m.result[1], s0, s1, hash, again));
            break;
        }
        default:
            if (m.staged && m.stage_valid) {
                if (size > sizeof again) std::abort();
                same(again, data, vso_write_staged(m.type, m.stage, data + 3, size - 3, again));
            }
            break;
    }
    if (m.type == VsoMessageType::Reveal && m.stage_valid) {
        VersusTeam team;
        bool computer = false;
        if (vso_team_from_wire(m.team_wire, &team, &computer)) {
            uint8_t wire[kVsoTeamWireBytes];
            vso_team_to_wire(team, computer, wire);
            same(wire, m.team_wire, sizeof wire);
        }
    }
    return 0;
}
