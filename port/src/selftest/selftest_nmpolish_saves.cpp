// The "nmpolish" group's saves and applying: a save records the keys of its
// story's new missions, and a load under another mod set continues at the last
// mission whose key still matches; a mod set may be applied in play only when it
// leaves the mission being played as it is.
#include <cstdio>
#include <cstring>
#include <string>

#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/src/mods/content_ids.h"
#include "port/src/mods/new_missions.h"
#include "port/src/selftest/selftest_card_work.h"
#include "port/src/selftest/selftest_nmpolish.h"

namespace {

// Plays out a sequence of saves and loads on one in-memory card, changing the installed mod set
// between writing and loading. The set installed at the time of a write decides which keys the
// save records; the set installed at the time of a load decides which of them still match. The
// apply step instead leaves its set installed and hands the check a made-up candidate as mission
// counts and key hashes. It changes the live game state to do so and puts it back at the end.
constexpr size_t kReasonBytes = 300;
constexpr size_t kFormationsBytes = 80;
constexpr uint8_t kSceneTitle = 8, kSceneHub = 5, kSceneMap = 6;
// Offsets into the save's header block. The record takes up bytes 4 to 143 and begins with its
// four-letter mark; the number of recorded missions is at 11, and the byte at 13 is the one a test
// damages.
constexpr size_t kMarkerCountAt = 11;
constexpr size_t kMarkerFirst = 4, kMarkerEnd = 144;
constexpr size_t kMarkerDamagedAt = 13;

// Each script name i becomes new mission 22 + i of story 0 in the mod's folder.
void write_missions(const SelftestModsContext& c, const char* set, const char* mod,
                    std::initializer_list<const char*> names) {
    // The scripts get markers 30, 31 and so on. No key is given, so the missions get default keys
    // made from the mod's folder and the script path. The set's folder is not part of them, so
    // a1.lsc has the same key in "sv" and "sv2".
    std::string data;
    int32_t i = 0;
    for (const char* name : names) {
        const std::vector<uint8_t> script =
            selftest_nmpolish_script(static_cast<uint8_t>(30 + i), 0x4000, 0xFFFF, 0xFFFF);
        selftest_write_file(c, std::string(set) + "/" + mod + "/missions/" + name, script.data(), script.size());
        // The fixed text and the final zero leave room for a script name of 39 characters; a
        // longer one would be cut off and lose its closing quote.
        char section[80];
        std::snprintf(section, sizeof section, "[mission.azmer.%d]\nscript = \"missions/%s\"\n", 22 + i, name);
        data += section;
        ++i;
    }
    selftest_write_text(c, std::string(set) + "/" + mod + "/data/m.toml", data.c_str());
}

// A save in the card work at a story position: everything else empty.
void save(SelftestCardWork& work, uint8_t story, uint8_t mission, uint8_t cleared) {
    // The whole payload is zeroed first, then the formation bytes are set to 0xFF and the position
    // is filled in. The write comes last and records the keys of the set installed at that moment,
    // so call this before giving up the set the save should belong to.
    uint8_t* data = work.data();
    std::memset(data, 0, kSaveDataBytes);
    std::memset(data + offsetof(SaveCtx, formation), 0xFF, kFormationsBytes);
    data[offsetof(SaveCtx, story)] = story;
    data[offsetof(SaveCtx, mission)] = mission;
    data[offsetof(SaveCtx, cleared)] = cleared;
    work.write();
}

// The mission the game continues at after loading the save; -1 when it refuses the save.
int32_t load(SelftestCardWork& work) { return work.load() ? work.data()[offsetof(SaveCtx, mission)] : -1; }

}  // namespace

// Story 0 has its retail missions at indices 0 to 21, so its ending is 22 without mods, 23 with
// one new mission and 24 with two. The cases differ in which set is installed at the write and
// which at the load.
void selftest_nmpolish_saves(const SelftestModsContext& c) {
    SelftestReporter& r = *c.report;
    write_missions(c, "sv", "A", {"a1.lsc", "a2.lsc"});
    write_missions(c, "sv2", "A", {"a1.lsc", "b2.lsc"});
    write_missions(c, "sv3", "B", {"b1.lsc"});
    SelftestCardWork work;
    const uint8_t* header = work.header();

    SelftestModSet set = selftest_nmpolish_set(c, "sv", "A");
    save(work, 0, 23, 0);
    r.check(std::memcmp(header + 4, "QZMK", 4) == 0 && header[kMarkerCountAt] == 2 && work.version() == kSaveVersion,
            "saves: a save records its story's two new missions' keys in the header block (version 2 stays)");
    r.check(load(work) == 23, "saves: loaded with the same mods, the save in a24 stays in a24");
    selftest_nmpolish_give_up(set);
    // The recorded keys are (a1, a2) and the installed ones (a1, b2). Index 22 matches and 23 does
    // not, so the load goes back from 23 to 22.
    set = selftest_nmpolish_set(c, "sv2", "A");
    r.check(load(work) == 22,
            "saves: with a24 replaced by another mission (another key), the save in a24 continues at a23 (the last "
            "that matches)");

    selftest_nmpolish_give_up(set);
    set = selftest_nmpolish_set(c, "sv", "A");
    save(work, 0, 22, 0);
    selftest_nmpolish_give_up(set);
    set = selftest_nmpolish_set(c, "sv3", "B");
    r.check(load(work) == 21,
            "saves: a save made in mod A's a23, loaded with mod B's a23 at that index, continues at a22 (the last "
            "retail mission)");
    r.check(work.data()[offsetof(SaveCtx, mission)] == 21, "saves: the clamped payload is at a22");

    selftest_nmpolish_give_up(set);
    set = selftest_nmpolish_set(c, "sv", "A");
    save(work, 0, 22, 0);
    selftest_nmpolish_give_up(set);
    r.check(load(work) == 21, "saves: without the mod, the save in a23 continues at a22");

    set = selftest_nmpolish_set(c, "sv", "A");
    save(work, 0, 24, 1);
    r.check(load(work) == 24,
            "saves: a finished story (at its ending, cleared) loaded with the same mods stays finished");
    selftest_nmpolish_give_up(set);
    set = selftest_nmpolish_set(c, "sv2", "A");
    r.check(load(work) == 23,
            "saves: finished with (a1, a2), loaded with (a1, b2): it continues at the new mission b2 it has not played "
            "(a24)");

    selftest_nmpolish_give_up(set);
    // Written with no set installed, so index 22 with the cleared flag is the retail ending. With
    // two new missions the ending moves to 24 and index 22 is a playable mission.
    save(work, 0, 22, 1);
    set = selftest_nmpolish_set(c, "sv", "A");
    r.check(load(work) == 22 && mission_is_ending(0, 24),
            "saves: a retail clear-data save loaded with a mod's missions continues into them (a23)");

    save(work, 0, 24, 1);
    selftest_nmpolish_give_up(set);
    r.check(load(work) == 22,
            "saves: finished with a mod's missions, loaded without them: the finished story (mission 22)");

    save(work, 2, 5, 0);
    // Zeroes the 140 bytes of the record, mark included, so the save looks like one that never had
    // a record.
    std::memset(work.header() + kMarkerFirst, 0, kMarkerEnd - kMarkerFirst);
    r.check(load(work) == 5, "saves: a save without a record in a retail mission loads as it is");

    set = selftest_nmpolish_set(c, "sv", "A");
    save(work, 0, 22, 0);
    selftest_nmpolish_give_up(set);
    set = selftest_nmpolish_set(c, "sv3", "B");
    // Flipping bits with 0x55 changes the byte whatever it held. With an intact record the same
    // pair of sets gave 21 above; here the index is kept, so the result is 22.
    work.header()[kMarkerDamagedAt] ^= 0x55;
    r.check(load(work) == 22,
            "saves: a damaged record is ignored: by index, B's a23 is taken for the save's a23 (as before the keys)");
    selftest_nmpolish_give_up(set);
}

// Each case changes the candidate left by the one before, so their order matters. The game state
// and save context are the live ones, which is why scene, story and mission are kept first and
// restored last.
void selftest_nmpolish_apply(const SelftestModsContext& c) {
    SelftestReporter& r = *c.report;
    write_missions(c, "ap", "A", {"a1.lsc", "a2.lsc"});
    SelftestModSet set = selftest_nmpolish_set(c, "ap", "A");
    GameState& state = game_state();
    SaveCtx& ctx = save_ctx();
    const uint8_t kept_scene = state.scene_cur, kept_story = ctx.story, kept_mission = ctx.mission;
    state.scene_cur = kSceneMap;
    ctx.story = 0;
    ctx.mission = 22;
    // The candidate starts out equal to the installed set: two new missions in story 0 with the
    // hashes of their default keys.
    int32_t counts[kStoryCount] = {2, 0, 0};
    uint64_t hashes[kStoryCount][kNewMissionsMax] = {};
    hashes[0][0] = mission_key_hash("a/missions/a1.lsc");
    hashes[0][1] = mission_key_hash("a/missions/a2.lsc");
    char reason[kReasonBytes] = {};
    r.check(mods_apply_mission_check(counts, hashes, reason, sizeof reason) == 1,
            "apply: in the map of a23, a set that keeps a23 as it is may be applied");
    hashes[0][1] = 7;
    r.check(mods_apply_mission_check(counts, hashes, reason, sizeof reason) == 1 && reason[0] == '\0',
            "apply: a change of a later mission (a24) may be applied, and says nothing of the story's end");
    // Without a24 before a23 is won, a24 becomes the ending: allowed, and said.
    counts[0] = 1;
    r.check(mods_apply_mission_check(counts, hashes, reason, sizeof reason) == 1 &&
                std::strcmp(reason, "The story now ends after this mission (mission 24 of Azmer's story is its "
                                    "ending now).") == 0,
            "apply: on the map of a23 before it is won, a set that makes a24 the ending says the story now ends "
            "after this mission");
    counts[0] = 2;
    hashes[0][0] = 7;
    // The reason is emptied before a case that looks for words in it, so text left by the previous
    // call cannot satisfy the search.
    reason[0] = '\0';
    r.check(mods_apply_mission_check(counts, hashes, reason, sizeof reason) == 0 && std::strstr(reason, "mission 23"),
            "apply: a set that puts another mission at a23 is refused, with the reason");
    counts[0] = 0;
    reason[0] = '\0';
    r.check(mods_apply_mission_check(counts, hashes, reason, sizeof reason) == 0 && std::strstr(reason, "ending"),
            "apply: a set without the mod (a23 would become the ending) is refused");
    // The candidate still has no new missions, which was refused just above at index 22. Only the
    // position changes here and the scene in the next case, so these alone decide the answer.
    ctx.mission = 5;
    r.check(mods_apply_mission_check(counts, hashes, reason, sizeof reason) == 1,
            "apply: in a retail mission it may be applied");
    ctx.mission = 22;
    state.scene_cur = kSceneTitle;
    r.check(mods_apply_mission_check(counts, hashes, reason, sizeof reason) == 1,
            "apply: at the title screen it is never refused");
    // With the set gone, index 22 is the story's ending again, so a candidate with one new mission
    // would turn the ending being shown into a mission.
    selftest_nmpolish_give_up(set);
    state.scene_cur = kSceneHub;
    counts[0] = 1;
    r.check(mods_apply_mission_check(counts, hashes, reason, sizeof reason) == 0,
            "apply: in the hub at the story's ending, a set that adds a mission there is refused");
    state.scene_cur = kept_scene;
    ctx.story = kept_story;
    ctx.mission = kept_mission;
}
