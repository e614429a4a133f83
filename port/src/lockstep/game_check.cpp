/*
 * Compares two game manifests and turns what differs into sentences for the player, grouped by
 * section. gamecheck_compare resets the result, checks release, program and system itself, then
 * hands over to the disc, mod and setting comparisons. They share one GameCheckResult, and every
 * sentence enters it through gamecheck_add, which also clears the verdict and enforces the limit.
 * gamecheck_report_text later joins a finished result and the text of the manifests into one
 * allocated string that the caller frees.
 */
#include "port/src/lockstep/game_check.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "port/core/src/gamedata/dol_tables.h"
#include "port/src/mods/printable_text.h"

namespace {

constexpr const char* kDefaultOtherName = "the other player";
// Applies to each mod separately; compare_files sums up the rest in one closing line.
constexpr int32_t kFileLinesShown = 6;
// Bounds each of the two load order lists. Both go into one sentence, so together they take at
// most 1198 of the 2048 bytes and leave room for the names and the wording.
constexpr size_t kOrderListMax = 599;
constexpr size_t kReportFirstSlack = 4096;
// The public entry that identifies the retail USA disc, as the disc verification names it.
constexpr const char* kRetailReference = "GQWEZ9; as listed by the Redump disc-preservation project";

}  // namespace

// The text is cut to fit d.text and stays terminated, so a long mod name or path shortens the
// sentence and does no more.
void gamecheck_add(GameCheckResult* result, int32_t section, const char* format, ...) {
    // Cleared before the limit is tested, so a difference that finds no free entry still makes the
    // verdict "not the same".
    result->same = 0;
    if (result->count >= kGameCheckMaxDifferences) {
        ++result->more;
        return;
    }
    GameCheckDifference& d = result->differences[result->count++];
    d.section = section;
    // No file is marked by default; gamecheck_add_file sets the span after this call.
    d.path = {0, 0};
    va_list args;
    va_start(args, format);
    std::vsnprintf(d.text, sizeof d.text, format, args);
    va_end(args);
    // A sentence may begin with the other player's name, so "the other player's mod" becomes "The
    // other player's mod". Bytes outside a..z stay as they are.
    if (d.text[0] >= 'a' && d.text[0] <= 'z') d.text[0] = static_cast<char>(d.text[0] - 'a' + 'A');
}

namespace {

// A line that names a mod's file, the file's path marked: its names may hold blanks.
// A path the other side sent may be any bytes: it is shown escaped where it is not UTF-8.
void gamecheck_add_file(GameCheckResult* result, const char* mod, const char* path, const char* after) {
    // When the list is full, gamecheck_add only counts, and the last entry then belongs to some
    // other difference. Comparing the count before and after keeps its span from being
    // overwritten.
    const int32_t before_count = result->count;
    const std::string before = "Mod \"" + std::string(mod) + "\": ";
    const std::string shown = printable_text(path);
    gamecheck_add(result, kGameCheckMods, "%s%s%s", before.c_str(), shown.c_str(), after);
    if (result->count == before_count) return;
    GameCheckDifference& d = result->differences[result->count - 1];
    const size_t kept = std::strlen(d.text);
    // The span holds byte offsets into d.text, start and end. For mod Foo and path a/b.txt the
    // prefix takes 11 bytes and the path 7, which gives {11, 18}. Both ends are clipped to the
    // kept length, so a cut text never has a span that reaches past it.
    d.path = {std::min(before.size(), kept), std::min(before.size() + shown.size(), kept)};
}

// Folds A..Z by hand, so the result does not depend on the locale; other bytes must match exactly.
// The zero test comes after the inequality test, so it is reached only when both strings end
// together.
bool same_id(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
        if (x == 0) return true;
    }
}

// The first match wins. The pointer leads into the manifest and is good only as long as the
// manifest is.
const ManifestMod* find_mod(const GameManifest& m, const char* id) {
    for (int32_t i = 0; i < m.mod_count; ++i)
        if (same_id(m.mods[i].folder, id)) return &m.mods[i];
    return nullptr;
}

// Unlike mod ids, setting keys are compared with their case.
const ManifestSetting* find_setting(const GameManifest& m, const char* key) {
    for (int32_t i = 0; i < m.setting_count; ++i)
        if (std::strcmp(m.settings[i].key, key) == 0) return &m.settings[i];
    return nullptr;
}

// An unknown platform is shown as the manifest spells it; the result is then the argument itself,
// not a constant.
const char* platform_word(const char* platform) {
    if (std::strcmp(platform, "windows") == 0) return "Windows";
    if (std::strcmp(platform, "linux") == 0) return "Linux";
    if (std::strcmp(platform, "macos") == 0) return "macOS";
    return platform;
}

// Falls back to the key, so a table that this program has no name for can still be reported.
const char* table_display_name(const char* key) {
    for (int32_t i = 0; i < kDolTableCount; ++i) {
        const DolTableStatus* status = doldata_table_status(i);
        if (status && status->key && status->name && std::strcmp(status->key, key) == 0) return status->name;
    }
    return key;
}

const char* origin_text(DolTableOrigin origin) {
    switch (origin) {
        case DolTableOrigin::retail: return "retail";
        case DolTableOrigin::changed: return "edited";
        default: return "not compared with the retail game";
    }
}

const char* version_or(const char* version, const char* empty) { return version[0] ? version : empty; }

void compare_disc(const GameManifest& mine, const GameManifest& theirs, const char* name, GameCheckResult* r) {
    // One sentence at most comes from the image itself. When both hashes are missing, only this
    // side is named. The tables below are compared whatever the outcome here.
    if (!mine.disc_sha256[0]) {
        gamecheck_add(r, kGameCheckDisc, "The disc image could not be checked on %s side.", "your");
    } else if (!theirs.disc_sha256[0]) {
        gamecheck_add(r, kGameCheckDisc, "The disc image could not be checked on %s side.", "the other");
    } else if (std::strcmp(mine.disc_sha256, theirs.disc_sha256) != 0 || mine.disc_size != theirs.disc_size) {
        // The retail flags only choose the wording; the images are already known to differ. Hashes
        // are shortened to their first 12 characters.
        if (mine.disc_retail && !theirs.disc_retail)
            gamecheck_add(r, kGameCheckDisc,
                          "Different disc images: yours is the retail disc image (USA, %s), %s's is another image "
                          "(SHA-256 %.12s).",
                          kRetailReference, name, theirs.disc_sha256);
        else if (!mine.disc_retail && theirs.disc_retail)
            gamecheck_add(r, kGameCheckDisc,
                          "Different disc images: yours is another image (SHA-256 %.12s), %s's is the retail disc "
                          "image (USA, %s).",
                          mine.disc_sha256, name, kRetailReference);
        else
            gamecheck_add(r, kGameCheckDisc,
                          "Different disc images: neither is the retail disc image, and they are not the same "
                          "(yours %.12s, %s's %.12s).",
                          mine.disc_sha256, name, theirs.disc_sha256);
    }
    // With no tables on one side there is nothing to set against the other's.
    if (mine.table_count < 1 || theirs.table_count < 1) return;
    for (int32_t i = 0; i < mine.table_count; ++i) {
        const ManifestTable& t = mine.tables[i];
        for (int32_t j = 0; j < theirs.table_count; ++j) {
            const ManifestTable& o = theirs.tables[j];
            // Tables are paired by name, so the two manifests may list them in different orders. A
            // table that only one side lists adds no line.
            if (std::strcmp(t.name, o.name) != 0) continue;
            if (std::strcmp(t.sha256, o.sha256) != 0)
                gamecheck_add(r, kGameCheckDisc, "The disc's %s table differs (%s on your side, %s on %s's).",
                              table_display_name(t.name), origin_text(t.origin), origin_text(o.origin), name);
            break;
        }
    }
}

void compare_files(const ManifestMod& mine, const ManifestMod& theirs, const char* name, GameCheckResult* r) {
    // Without both file lists, the sentence with the file counts that compare_mods has already
    // added is all the player gets.
    if (!mine.files || !theirs.files) return;
    const std::vector<ManifestFile>& a = *mine.files;
    const std::vector<ManifestFile>& b = *theirs.files;
    int32_t found = 0;
    char after[kGameCheckTextBytes];
    // Reads the text in after, so that buffer must be filled before each call. Every difference is
    // counted, but only the first six are added: nine differing files give six lines and then "3
    // more".
    auto line = [&](const char* path) {
        if (found++ < kFileLinesShown) gamecheck_add_file(r, mine.name, path, after);
    };
    size_t i = 0, j = 0;
    // Walks both lists in one pass, as in a merge, which needs both sorted by path in std::string
    // order. With a.bin and c.bin here against b.bin and c.bin there, a.bin is only mine, b.bin
    // only theirs, and c.bin is compared. In an unsorted list, a file that both sides have could
    // be reported as missing.
    while (i < a.size() || j < b.size()) {
        // A list that has run out counts as the greater one, so what remains of the other is
        // reported as one-sided.
        const int order = i == a.size()   ? 1
                          : j == b.size() ? -1
                                          : a[i].path.compare(b[j].path);
        if (order < 0) {
            std::snprintf(after, sizeof after, " is only on your side.");
            line(a[i].path.c_str());
            ++i;
        } else if (order > 0) {
            std::snprintf(after, sizeof after, " is only on %s's side.", name);
            line(b[j].path.c_str());
            ++j;
        } else {
            if (a[i].size != b[j].size || std::strcmp(a[i].sha256, b[j].sha256) != 0) {
                std::snprintf(after, sizeof after, " differs (%llu bytes on your side, %llu on %s's).",
                              static_cast<unsigned long long>(a[i].size), static_cast<unsigned long long>(b[j].size),
                              name);
                line(a[i].path.c_str());
            }
            ++i;
            ++j;
        }
    }
    if (found > kFileLinesShown)
        gamecheck_add(r, kGameCheckMods, "Mod \"%s\": %d more file(s) differ (Copy details lists every file).",
                      mine.name, found - kFileLinesShown);
}

// The mods that both sides have, in one side's order: their ids, and their quoted names joined by ", ".
void common_mods(const GameManifest& side, const GameManifest& other, std::vector<std::string>* ids,
                 std::string* list) {
    // compare_mods calls this once for each side. Mods that the other side lacks are left out, so
    // a missing mod is not reported a second time as a different load order.
    for (int32_t i = 0; i < side.mod_count; ++i) {
        if (!find_mod(other, side.mods[i].folder)) continue;
        std::string id = side.mods[i].folder;
        // The ids are later compared byte by byte, so they are lowered here to agree with
        // find_mod: HD_Pack and hd_pack count as one mod.
        for (char& c : id)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        ids->push_back(id);
        if (!list->empty()) *list += ", ";
        *list += '"';
        *list += side.mods[i].name;
        *list += '"';
    }
    // The cut may fall inside a name. It affects only the shown text, since the ids decide whether
    // the order differs.
    if (list->size() > kOrderListMax) list->resize(kOrderListMax);
}

// Each mod of this side gets the first reason that applies: missing, other version, other files.
// The second loop looks only for mods missing here, so a shared mod is not named twice.
void compare_mods(const GameManifest& mine, const GameManifest& theirs, const char* name, GameCheckResult* r) {
    for (int32_t i = 0; i < mine.mod_count; ++i) {
        const ManifestMod& m = mine.mods[i];
        const ManifestMod* o = find_mod(theirs, m.folder);
        if (!o) {
            gamecheck_add(r, kGameCheckMods, "Mod \"%s\" is enabled only on your side%s.", m.name,
                          theirs.mods_enabled ? "" : " (mods are off on the other side)");
        } else if (std::strcmp(m.version, o->version) != 0) {
            gamecheck_add(r, kGameCheckMods, "%s's mod \"%s\" is version %s, yours is %s.", name, m.name,
                          version_or(o->version, "(no version)"), version_or(m.version, "(no version)"));
        } else if (gamecheck_files_differ(m, theirs)) {
            gamecheck_add(r, kGameCheckMods,
                          "Mod \"%s\" (%s on both sides) has different files (%d file(s) on your side, %d on %s's).",
                          m.name, version_or(m.version, "no version"), m.file_count, o->file_count, name);
            compare_files(m, *o, name, r);
        }
    }
    for (int32_t i = 0; i < theirs.mod_count; ++i)
        if (!find_mod(mine, theirs.mods[i].folder))
            gamecheck_add(r, kGameCheckMods, "Mod \"%s\" is enabled only on %s's side%s.", theirs.mods[i].name, name,
                          mine.mods_enabled ? "" : " (mods are off on yours: Settings > Mods)");
    std::vector<std::string> my_ids, their_ids;
    std::string my_list, their_list;
    common_mods(mine, theirs, &my_ids, &my_list);
    common_mods(theirs, mine, &their_ids, &their_list);
    // Compares the ids and not the display lists, which are cut at a fixed length and show names
    // instead of folders.
    if (my_ids != their_ids)
        gamecheck_add(r, kGameCheckMods, "The mods are in a different load order: yours %s; %s's %s (Settings > Mods).",
                      my_list.c_str(), name, their_list.c_str());
}

bool cheats_on(const GameManifest& m) {
    const ManifestSetting* s = find_setting(m, "cheats");
    // Tests the first two characters only, so a value with more text after "on" counts as well. A
    // manifest without the setting counts as off.
    return s && std::strncmp(s->value, "on", 2) == 0;
}

void compare_settings(const GameManifest& mine, const GameManifest& theirs, const char* name, GameCheckResult* r) {
    const bool my_cheats = cheats_on(mine), their_cheats = cheats_on(theirs);
    // This is a requirement rather than a comparison: two equal manifests with cheats on still
    // fail the check.
    if (my_cheats || their_cheats)
        gamecheck_add(r, kGameCheckSettings, "Cheats are on on %s: both players need them off.",
                      my_cheats && their_cheats ? "both sides" : my_cheats ? "your side" : "the other side");
    for (int32_t i = 0; i < mine.setting_count; ++i) {
        const ManifestSetting& s = mine.settings[i];
        // Cheats have had their sentence above, and the second loop skips them for the same
        // reason.
        if (std::strcmp(s.key, "cheats") == 0) continue;
        const ManifestSetting* o = find_setting(theirs, s.key);
        if (!o) {
            gamecheck_add(r, kGameCheckSettings, "%s: %s on your side, not set on %s's.", s.label, s.value, name);
        } else if (std::strcmp(s.value, o->value) == 0) {
            continue;
        } else if (std::strcmp(s.key, "effects.mode") == 0) {
            // Any value other than "stub" is worded as running the effect modules.
            const bool mine_off = std::strcmp(s.value, "stub") == 0, theirs_off = std::strcmp(o->value, "stub") == 0;
            gamecheck_add(r, kGameCheckSettings, "Battle effects: %s, %s %s (Settings > Enhancements > Battle effects).",
                          mine_off ? "yours are turned off (stub)" : "you run the effect modules (c)", name,
                          theirs_off ? "has them turned off (stub)" : "runs the effect modules (c)");
        } else {
            gamecheck_add(r, kGameCheckSettings, "%s: yours is %s, %s's is %s.", s.label, s.value, name, o->value);
        }
    }
    // Settings that both sides have were handled in the first loop; this one adds those that only
    // the other side has.
    for (int32_t i = 0; i < theirs.setting_count; ++i) {
        const ManifestSetting& o = theirs.settings[i];
        if (std::strcmp(o.key, "cheats") != 0 && !find_setting(mine, o.key))
            gamecheck_add(r, kGameCheckSettings, "%s: %s on %s's side, not set on yours.", o.label, o.value, name);
    }
}

// A text that grows as pieces are appended; once growing fails it stays failed.
class ReportText {
public:
    // Frees the buffer unless release() has handed it over.
    ~ReportText() { std::free(data_); }
    void append(const char* text, size_t length) {
        if (failed_) return;
        // The extra byte is for the terminating zero, which length_ does not count.
        if (length_ + length + 1 > capacity_) {
            // The first block gets the slack, later ones grow by twice the old capacity to keep
            // reallocations few. A first text of 100 bytes allocates 4197; 5000 bytes more need
            // 5101, and the block becomes 13495.
            const size_t capacity = data_ ? length_ + length + 1 + 2 * capacity_ : length + 1 + kReportFirstSlack;
            // The result goes to a separate pointer because a failed realloc leaves the old block
            // allocated; data_ still owns it and the destructor frees it.
            char* grown = static_cast<char*>(std::realloc(data_, capacity));
            if (!grown) {
                failed_ = true;
                return;
            }
            data_ = grown;
            capacity_ = capacity;
        }
        std::memcpy(data_ + length_, text, length);
        length_ += length;
        data_[length_] = 0;
    }
    void append(const char* text) { append(text, std::strlen(text)); }
    __attribute__((format(printf, 2, 3))) void appendf(const char* format, ...) {
        // The 64 extra bytes take the section name, the indent and the line end around a full
        // difference text.
        char line[kGameCheckTextBytes + 64];
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        // After a cut, n is the length the whole text would have had, so the real length is
        // measured again.
        if (n > 0) append(line, std::strlen(line));
    }
    // Passes ownership to the caller, who frees the text. After a failed append it returns null
    // instead of a partial report. It must be the last call, as length_ and capacity_ are not
    // reset.
    char* release() {
        if (failed_) return nullptr;
        char* out = data_;
        data_ = nullptr;
        return out;
    }

private:
    char* data_ = nullptr;
    size_t length_ = 0, capacity_ = 0;
    bool failed_ = false;
};

}  // namespace

const ManifestMod* gamecheck_find_mod(const GameManifest& manifest, const char* id) { return find_mod(manifest, id); }

bool gamecheck_files_differ(const ManifestMod& mine, const GameManifest& theirs) {
    const ManifestMod* o = find_mod(theirs, mine.folder);
    // False also for a mod that is missing or has another version, because compare_mods has its
    // own sentences for those.
    return o && std::strcmp(mine.version, o->version) == 0 && std::strcmp(mine.digest, o->digest) != 0;
}

const char* gamecheck_section_name(int32_t section) {
    // Indexed by GameCheckSection, so the names must keep the order of the enum, and a new last
    // section also moves the bound below.
    static const char* const kNames[] = {"Release", "Program", "System", "Disc", "Mods", "Settings"};
    return section >= 0 && section <= kGameCheckSettings ? kNames[section] : "";
}

void gamecheck_compare(const GameManifest& mine, const GameManifest& theirs, const char* other_name,
                       GameCheckResult* result) {
    // Whatever the result held before is lost. The verdict starts as "same", and from here on only
    // gamecheck_add takes it back.
    std::memset(result, 0, sizeof *result);
    result->same = 1;
    const char* name = other_name && other_name[0] ? other_name : kDefaultOtherName;
    // Nothing else is compared between different formats, so this is then the only sentence.
    if (mine.format != theirs.format) {
        gamecheck_add(result, kGameCheckRelease,
                      "The two games are different releases (game check format %d on your side, %d on %s's). Both "
                      "players need the same release.",
                      mine.format, theirs.format, name);
        return;
    }
    // Ends in one sentence at most. Another version already implies another program, so the hashes
    // matter only within one release, and a missing hash is reported before any comparison.
    if (std::strcmp(mine.version, theirs.version) != 0)
        gamecheck_add(result, kGameCheckProgram,
                      "Different releases: you run %s, %s runs %s. Both players need the same release.", mine.version,
                      name, theirs.version);
    else if (!mine.program_sha256[0])
        gamecheck_add(result, kGameCheckProgram, "The program could not be identified on %s side.", "your");
    else if (!theirs.program_sha256[0])
        gamecheck_add(result, kGameCheckProgram, "The program could not be identified on %s side.", "the other");
    else if (std::strcmp(mine.program_sha256, theirs.program_sha256) != 0)
        gamecheck_add(result, kGameCheckProgram,
                      "The same release (%s) but a different build of the program (yours %.12s, %s's %.12s). Both "
                      "players need the same download.",
                      mine.version, mine.program_sha256, name, theirs.program_sha256);
    if (std::strcmp(mine.platform, theirs.platform) != 0)
        gamecheck_add(result, kGameCheckSystem,
                      "You play on %s, %s on %s: games between different systems are not supported yet.",
                      platform_word(mine.platform), name, platform_word(theirs.platform));
    // The calls follow the order of the sections. The 48 entries are shared, so when they run out
    // it is the later sections that are merely counted.
    compare_disc(mine, theirs, name, result);
    compare_mods(mine, theirs, name, result);
    compare_settings(mine, theirs, name, result);
}

// Both pointers may be null: without theirs the second manifest is left out, without result the
// verdict is.
char* gamecheck_report_text(const GameManifest& mine, const GameManifest* theirs, const GameCheckResult* result) {
    size_t my_length = 0, their_length = 0;
    // Either text may be null, which becomes a note in its place; the rest of the report is still
    // written.
    char* my_text = manifest_to_text(mine, true, &my_length);
    char* their_text = theirs ? manifest_to_text(*theirs, true, &their_length) : nullptr;
    ReportText out;
    out.append("Talvor! The Marrowgate Kingdom: online versus game check\n");
    if (result) {
        out.append(result->same ? "The two games are the same.\n" : "The two games are not the same:\n");
        for (int32_t i = 0; i < result->count && i < kGameCheckMaxDifferences; ++i)
            out.appendf("  %s: %s\n", gamecheck_section_name(result->differences[i].section),
                        result->differences[i].text);
        if (result->more >= 1) out.appendf("  (%d more)\n", result->more);
    }
    out.append("\n--- this game ---\n");
    if (my_text)
        out.append(my_text, my_length);
    else
        out.append("(out of memory)\n");
    if (theirs) {
        out.append("\n--- the other game ---\n");
        std::string shown;
        // The other side's text is made printable before it is shown, and that may throw. Caught
        // here, a lack of memory costs only this part, and the frees below still run.
        try {
            if (their_text) shown = printable_text(std::string_view(their_text, their_length), true);
        } catch (const std::bad_alloc&) {
            shown.clear();
        }
        if (!shown.empty())
            out.append(shown.c_str(), shown.size());
        else
            out.append("(out of memory)\n");
    }
    // The report holds copies, so both texts can go before it is handed over.
    std::free(my_text);
    std::free(their_text);
    return out.release();
}
