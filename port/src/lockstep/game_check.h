#pragma once
// The game check: compares this game's manifest with the other player's (or a
// replay's) and lists every difference as a sentence for the player, in six
// sections; and the report text that holds the verdict and both manifests.
#include <cstdint>

#include "port/src/mods/manifest.h"
#include "port/src/system/text_wrap.h"

constexpr int32_t kGameCheckMaxDifferences = 48;
constexpr int32_t kGameCheckTextBytes = 400;

enum GameCheckSection : int32_t {
    kGameCheckRelease = 0,
    kGameCheckProgram = 1,
    kGameCheckSystem = 2,
    kGameCheckDisc = 3,
    kGameCheckMods = 4,
    kGameCheckSettings = 5,
};

struct GameCheckDifference {
    int32_t section;
    char text[kGameCheckTextBytes];
    TextSpan path;  // the mod file the text names, as far as text kept it; {0, 0} when none
};

struct GameCheckResult {
    int32_t same;
    int32_t count;
    GameCheckDifference differences[kGameCheckMaxDifferences];
    int32_t more;
};

const char* gamecheck_section_name(int32_t section);
// An empty or missing name stands for "the other player".
void gamecheck_compare(const GameManifest& mine, const GameManifest& theirs, const char* other_name,
                       GameCheckResult* result);
// A newly allocated text (free with free), or null when memory ran out.
char* gamecheck_report_text(const GameManifest& mine, const GameManifest* theirs, const GameCheckResult* result);
