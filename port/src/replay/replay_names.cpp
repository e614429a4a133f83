/*
 * Builds the texts that name and describe a replay: a player name fit for a file name, the path of
 * the desync report, and the series result in one line. The functions share no state and work only
 * from their arguments. The result line is built in two steps, first the outcome and then a note
 * on a player who left after the last round.
 */
#include "port/src/replay/replay_names.h"

#include <cstdio>
#include <cstring>

#include "port/src/versus/versus_driver.h"

namespace {

constexpr uint8_t kNoPlayer = 128;  // an index of 128 or more names nobody

bool keeps(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
           c == '_' || c >= 0x80;
}

}  // namespace

// Writes at most size - 1 bytes and a terminator: "a/b:c" with size 5 gives "a_b_". With size 0
// nothing is written, not even the terminator.
void replay_safe_name(char* out, size_t size, const char* name) {
    if (size == 0) return;
    if (!name || !name[0]) name = "Player";
    size_t n = 0;
    for (; name[n] && n + 1 < size; ++n) out[n] = keeps(static_cast<unsigned char>(name[n])) ? name[n] : '_';
    out[n] = 0;
}

// The extension is stripped only when something stands before it: "x.qzreplay" gives
// "x.desync.txt", while a bare ".qzreplay" is kept whole and appended to.
std::string replay_desync_path(const std::string& replay_path) {
    const size_t ext = std::strlen(kReplayExtension);
    std::string out = replay_path;
    if (out.size() > ext && out.compare(out.size() - ext, ext, kReplayExtension) == 0) out.resize(out.size() - ext);
    return out + kReplayDesyncExtension;
}

// "not finished" stays when series is null, still running, or won with a winner index of 128 or
// more.
std::string replay_series_text(const VersusSession* session, const ReplaySeriesHeader* series, uint8_t forfeit_reason,
                               uint8_t left_player, uint8_t left_reason) {
    static const char* const kDefaultNames[2] = {"player 1", "player 2"};
    auto name = [&](int p) { return session ? session->player[p].name : kDefaultNames[p]; };
    char text[kReplaySeriesTextMax + 1] = "not finished";
    // Indexes below 128 are masked with & 1 to stay inside the two-player arrays, and ^ 1 gives
    // the opponent: winner 1 with wins {1, 3} reads "wins 3-1".
    if (series) {
        const ReplaySeriesHeader& s = *series;
        if (s.state == kReplaySeriesForfeited && s.winner < kNoPlayer && s.forfeiter < kNoPlayer)
            std::snprintf(text, sizeof text, "%s wins: %s %s", name(s.winner & 1), name(s.forfeiter & 1),
                          versus_forfeit_reason_text(forfeit_reason));
        else if (s.state == kReplaySeriesDrawn)
            std::snprintf(text, sizeof text, "Drawn %d-%d", s.wins[0], s.wins[1]);
        else if (s.state == kReplaySeriesEnded)
            std::snprintf(text, sizeof text, "The series ended for nobody %d-%d", s.wins[0], s.wins[1]);
        else if (s.state == kReplaySeriesWon && s.winner < kNoPlayer)
            std::snprintf(text, sizeof text, "%s wins %d-%d", name(s.winner & 1), s.wins[s.winner & 1],
                          s.wins[(s.winner & 1) ^ 1]);
        // A series closed for nobody is not decided, so it gets no note about a leaver.
        const bool decided = s.state == kReplaySeriesDrawn || (s.state == kReplaySeriesWon && s.winner < kNoPlayer);
        // A leave after a round's result that the series outlived forfeits only the rest.
        if (s.state == kReplaySeriesForfeited && s.winner < kNoPlayer && left_player == s.forfeiter)
            std::strncat(text, " after the last round's result", sizeof text - std::strlen(text) - 1);
        else if (decided && left_player < 2) {
            // Appends after the outcome with only the space that remains, so a long line is cut at
            // kReplaySeriesTextMax bytes.
            const size_t used = std::strlen(text);
            std::snprintf(text + used, sizeof text - used, "; %s %s after the last round's result", name(left_player),
                          versus_forfeit_reason_text(left_reason));
        }
    }
    return text;
}
