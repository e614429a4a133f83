#pragma once
// The action machine's phases by number: versus play, the battle windows and
// the self-tests read and write the phase byte by these numbers.
#include <cstdint>

enum ActionPhase : uint8_t {
    kPhaseMenuEnter = 2,
    kPhaseMenuShow = 3,
    kPhaseMenuBack = 4,
    kPhaseCommand = 5,
    kPhaseChoseAttack = 6,
    kPhaseChoseSpecial = 7,
    kPhaseCards = 8,
    kPhaseChoseInfo = 9,
    kPhaseChoseEscape = 10,
    kPhaseDefend = 11,
    kPhaseWait = 12,
    kPhaseCardsBack = 13,
    kPhaseChoseCard = 15,
    kPhaseCpuDelay = 16,
    kPhaseCpuChoose = 17,
    kPhaseActionDelay = 18,
    kPhaseTargetOwn = 19,
    kPhaseTargetOther = 20,
    kPhaseTargetOwnPick = 21,
    kPhaseTargetOtherPick = 22,
    kPhaseBasicFirst = 23,    // 23..27 the basic attack
    kPhaseSpecialFirst = 28,  // 28 + the special's target kind
    kPhaseLinked = 29,
    kPhaseCardFirst = 69,  // 69 + the card's effect
    kPhaseFusionPair = 75,
    kPhaseSummon = 76,
    kPhaseFusionAll = 77,
    kPhaseFusionLoad = 102,
    kPhaseFusionEnd = 106,
    kPhaseSummonLoad = 107,
    kPhaseSummonEnd = 112,
    kPhaseEscapeWait = 113,
    kPhaseDefendEnd = 120,
    kPhaseWaitDelay = 121,
    kPhaseWaitEnd = 124,
    kPhaseInfo = 125,
    kPhaseInfoDetail = 126,
};
