#pragma once
// The game check: compares this game's manifest with the other player's (or a
// replay's) and lists every difference as a sentence for the player, in six
// sections; and the report text that holds the verdict and both manifests.
#include <cstdint>

#include "port/src/mods/manifest.h"
#include "port/src/system/text_wrap.h"

constexpr int32_t kGameCheckMaxDifferences = 48;
// A line that names a mod's file holds the whole path beside the mod's name and the sizes.
constexpr int32_t kGameCheckTextBytes = 2048;
static_assert(kGameCheckTextBytes > static_cast<int32_t>(kFolderHashPathMax) + 512);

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
// Whether a mod of mine is the other side's mod in the same version with other
// files: a difference that only the two sides' file lists can name.
bool gamecheck_files_differ(const ManifestMod& mine, const GameManifest& theirs);
// The mod of that id (its folder, the case of A..Z ignored), or null.
const ManifestMod* gamecheck_find_mod(const GameManifest& manifest, const char* id);
// Adds a difference (at most 399 characters; past 48 only counted), its first letter upper case.
__attribute__((format(printf, 3, 4))) void gamecheck_add(GameCheckResult* result, int32_t section,
                                                          const char* format, ...);
// A newly allocated text (free with free), or null when memory ran out.
char* gamecheck_report_text(const GameManifest& mine, const GameManifest* theirs, const GameCheckResult* result);
