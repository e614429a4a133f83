/*
 * Keeps the record of a versus series and decides when it ends. versus_series_init prepares the
 * record, versus_series_add_round books each finished round and checks the format's winning
 * condition, and versus_series_forfeit ends the series early. Adding rounds and forfeiting both do
 * nothing unless the state is Running, so a decided result stays as it is. versus_may_change reads
 * the same record between rounds, while the two reason helpers work without a series.
 */
#include "port/src/versus/versus_series.h"

#include <cstring>

namespace {

constexpr uint8_t kChangesBoth = 0;
constexpr uint8_t kChangesLoser = 1;

// Used when the rounds have run out: more wins take the series, equal wins draw it. On a draw the
// winner stays kVersusNobody from the init.
void decide(VersusSeries* s) {
    if (s->wins[0] == s->wins[1]) {
        s->state = static_cast<uint8_t>(VersusSeriesState::Drawn);
        return;
    }
    s->state = static_cast<uint8_t>(VersusSeriesState::Won);
    s->winner = s->wins[0] > s->wins[1] ? 0 : 1;
}

}  // namespace

const char* versus_reason_text(int reason) {
    switch (static_cast<VersusEndReason>(reason)) {
        case VersusEndReason::OneSideDown: return "one side has no monster standing";
        case VersusEndReason::NoneCanAct: return "both sides standing, no monster can act: the higher score";
        case VersusEndReason::AllDown: return "no monster standing: the higher score";
        case VersusEndReason::Fled: return "a side fled and conceded";
        case VersusEndReason::StalemateCap: return "the stalemate cap: the higher score";
    }
    return "?";
}

uint8_t versus_reason_of(const uint8_t fled[2], const uint8_t standing[2], bool stalemate) {
    VersusEndReason reason = VersusEndReason::OneSideDown;
    // The order is the rule: a flight outranks the stalemate cap, and both outrank the monster
    // counts. Standing {2, 1} without either flag gives NoneCanAct, {0, 2} keeps the default
    // OneSideDown.
    if (fled[0] || fled[1]) reason = VersusEndReason::Fled;
    else if (stalemate) reason = VersusEndReason::StalemateCap;
    else if (standing[0] > 0 && standing[1] > 0) reason = VersusEndReason::NoneCanAct;
    else if (standing[0] == 0 && standing[1] == 0) reason = VersusEndReason::AllDown;
    return static_cast<uint8_t>(reason);
}

void versus_series_init(VersusSeries* s) {
    std::memset(s, 0, sizeof *s);
    // Zero would name player 0 in these three fields, so they get the 255 mark after the memset.
    s->winner = s->forfeiter = s->changer = kVersusNobody;
}

void versus_series_add_round(const VersusRules* rules, VersusSeries* s, VersusRoundResult* r) {
    if (s->state != static_cast<uint8_t>(VersusSeriesState::Running)) return;
    r->counts = 1;
    // With draw_replays = 2 the first two draws in a row are played again and the third one
    // counts.
    if (r->winner == kVersusDraw && s->again_in_a_row < rules->draw_replays) {
        r->counts = 0;
        ++s->again_in_a_row;
    }
    ++s->played;
    // A full store drops the round's details only; played, counted and wins go on.
    if (s->stored < kVersusStoredRounds) s->results[s->stored++] = *r;
    if (!r->counts) return;
    s->again_in_a_row = 0;
    ++s->counted;
    if (r->winner < kVersusDraw) {
        ++s->wins[r->winner];
        // Flipping the low bit names the loser, who may change next.
        s->changer = r->winner ^ 1;
    } else {
        ++s->draws_for_nobody;
        s->changer = kVersusNobody;
    }
    const int n = rules->rounds;
    if (rules->format == static_cast<uint8_t>(VersusFormat::FirstTo)) {
        if (s->wins[0] >= n || s->wins[1] >= n) {
            s->state = static_cast<uint8_t>(VersusSeriesState::Won);
            s->winner = s->wins[0] < n ? 1 : 0;
        } else if (s->counted >= kVersusFirstToRoundLimit) {
            decide(s);
        }
        return;
    }
    // single plays as best of 1.
    const int best_of = rules->format == static_cast<uint8_t>(VersusFormat::Single) ? 1 : n;
    // Best of 3 needs 2 wins (3 / 2 = 1). Counted draws use up rounds too, so 1 win and 2 draws
    // end in decide().
    if (s->wins[0] > best_of / 2 || s->wins[1] > best_of / 2) {
        s->state = static_cast<uint8_t>(VersusSeriesState::Won);
        s->winner = s->wins[0] > best_of / 2 ? 0 : 1;
    } else if (s->counted >= best_of) {
        decide(s);
    }
}

void versus_series_forfeit(VersusSeries* s, int player) {
    if (s->state != static_cast<uint8_t>(VersusSeriesState::Running) || (player != 0 && player != 1)) return;
    s->state = static_cast<uint8_t>(VersusSeriesState::Forfeited);
    s->forfeiter = static_cast<uint8_t>(player);
    s->winner = static_cast<uint8_t>(player ^ 1);
}

int versus_may_change(const VersusSeries* s, const VersusRules* rules, int player) {
    if (s->state != static_cast<uint8_t>(VersusSeriesState::Running)) return 0;
    if (s->played == 0) return 1;
    // A drawn round is replayed with the same monsters.
    if (s->again_in_a_row > 0) return 0;
    if (rules->changes == kChangesBoth) return 1;
    // After a counted draw changer is 255, which matches neither player.
    if (rules->changes == kChangesLoser) return s->changer == player ? 1 : 0;
    return 0;
}
