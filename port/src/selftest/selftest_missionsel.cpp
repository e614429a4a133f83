// The mission-select group: the mission tables and labels, building the start
// state of any mission of the three stories (the replay of the earlier missions,
// the required units, the army level), the --start-mission and --start-battle
// parsers, the menu's request behind the cheats' switch and the hero select's
// offer. The checks that name the retail story's monsters, items and prizes need
// the retail disc. The save context, the title, the scene and the random state are
// put back at the end.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "game/sbl/mtx.h"
#include "port/core/src/game/data/game_ids.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/core/src/game/title/title_state.h"
#include "port/src/cheats/cheat_state.h"
#include "port/src/menu/menu_frame.h"
#include "port/src/menu/mission_build.h"
#include "port/src/menu/mission_select.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/selftest/selftest_retail.h"

namespace {

// Story ids run from 0 to 2 and index kStoryCodes, so story 1 with m = 4 is printed as v05. The
// mission numbers in the code start at 0, those in the labels at 1.
constexpr int32_t kStories = 3;
constexpr int32_t kTeamSlots = 10;
// A team slot of 8 or more counts as not deployed when survey looks at a required unit.
constexpr int32_t kDeployNone = 8;
constexpr size_t kMessageBytes = 200;
// Values written straight into title_state().state, so that missionsel_frame sees the hero select
// come and go without the title running.
constexpr uint8_t kHeroSelect = 14;
constexpr uint8_t kHeroSelectLeft = 15;
constexpr uint8_t kTitleOther = 4;
constexpr const char kStoryCodes[] = "avl";
constexpr int32_t kGraveRecall = 27, kAzureTonic = 17;  // skill items of a01's reward cards
constexpr int32_t kLumo = 1, kIlsa = 4;                 // start units back after a07

// Walks the whole skill stock and counts places, not kinds: two copies of a card in two places
// count as 2, which the "Azure Tonic x2" check relies on.
int32_t cards_held(int32_t item) {
    int32_t n = 0;
    for (int32_t place = 0; place < kSkillStockPlaces; ++place) n += skill_card_get(place) == item ? 1 : 0;
    return n;
}

// What the group overwrites: the builds rewrite the save context, and the hero select checks set
// the title state and the scene by hand.
struct Snapshot {
    std::unique_ptr<SaveCtx> save = std::make_unique<SaveCtx>();
    TitleState title;
    uint8_t scene;
    uint32_t rand;
};

// Has to run before the first build, since a build replaces the mission, the gold and the owned
// units in the live save context.
void take(Snapshot& s) {
    std::memcpy(s.save.get(), &save_ctx(), sizeof(SaveCtx));
    s.title = title_state();
    s.scene = game_state().scene_cur;
    s.rand = *SBL_RandStatePtr();
}

// The mirror of take. A field added to Snapshot needs a line in both, or the groups that run later
// see this group's value.
void put_back(const Snapshot& s) {
    std::memcpy(&save_ctx(), s.save.get(), sizeof(SaveCtx));
    title_state() = s.title;
    game_state().scene_cur = s.scene;
    *SBL_RandStatePtr() = s.rand;
}

// The request the checks start from; they then change one field at a time (cleared, side or
// rewards set to 0). For levels, -1 asks for the auto level and a positive number such as 45 for
// that fixed level.
MissionRequest request(int32_t story, int32_t mission, int32_t levels = 0) {
    return MissionRequest{story, mission, -1, 1, levels, 1};
}

// True only for the answer 1. The message is dropped, so a refused build shows up as the failed
// check of the caller and not by its reason.
bool build(const MissionRequest& r, MissionSelectResult* out) {
    char message[kMessageBytes] = "";
    return missionsel_build(r, out, message, sizeof message) == 1;
}

void tables(SelftestReporter& r) {
    // Story 3 is one past the last and must answer 0 missions. The three counts add up to the 53
    // missions that survey builds.
    r.check(missionsel_mission_count(0) == 22 && missionsel_mission_count(1) == 21 &&
                missionsel_mission_count(2) == 10 && missionsel_mission_count(3) == 0,
            "missionsel: 22, 21 and 10 missions");
    char label[128];
    missionsel_mission_label(0, 0, label, sizeof label);
    std::printf("[selftest] missionsel: a01 is \"%s\"\n", label);
    // The win condition's words are the retail story's own.
    selftest_retail_check(r, std::strncmp(label, "a01: ", 5) == 0 && std::strstr(label, "QUORIN") != nullptr,
                          "missionsel: a01's name is its first win condition (\"... free QUORIN.\")");
}

// Builds several missions of story 0 one after the other. Each check reads the live save context,
// so it has to come before the next build replaces that state.
void story_zero(SelftestReporter& r) {
    MissionSelectResult res{};
    bool ok = build(request(0, 0), &res);
    r.check(ok && res.replayed == 0 && save_get_story() == 0 && save_get_mission() == 0 && save_get_gold() == 1000 &&
                save_get_cleared() == 0,
            "missionsel: a01 = NEW GAME (story 0, mission 0, 1000 gold, no story cleared)");
    r.check(marshal_is_owned(0, 0) && res.marshals == 1 && save_get_flags() == 0,
            "missionsel: a01: only start unit 0 unlocked, flags 0 (the hub's first entry)");
    // Mission 1 is a02, so exactly one earlier mission, a01, is replayed. The checks that follow
    // look for what that replay must leave behind: units, monsters, the prize and the cards.
    ok = build(request(0, 1), &res);
    std::printf("[selftest] missionsel: a02 replayed=%d gifts=%d removals=%d loss=%d no_win=%d forced=%d owned=%d "
                "marshals=%d gold=%u cards=%d\n",
                res.replayed, res.gifts, res.removals, res.loss_blocks, res.no_win, res.forced, res.owned,
                res.marshals, res.gold, res.cards);
    r.check(ok && res.replayed == 1 && save_get_mission() == 1, "missionsel: a02: one mission replayed, mission 1");
    selftest_retail_check(r,
                          marshal_is_owned(0, 0) && marshal_is_owned(0, 8) && marshal_is_owned(0, 9) &&
                              res.marshals == 3,
                          "missionsel: a02: a01's start units 0, 8, 9 unlocked (3 marshals)");
    selftest_retail_check(r, monster_is_owned(0, 4), "missionsel: a02: Cinderfell Wyrm given by a01's win block");
    selftest_retail_check(r, monster_is_owned(0, 73), "missionsel: a02: Pale Tusk given by a01's ambush block");
    selftest_retail_check(r, res.no_win == 0 && res.loss_blocks > 0,
                          "missionsel: a02: a01's loss blocks left out, its win block found");
    selftest_retail_check(r, save_get_gold() == 2200, "missionsel: a02: gold = 1000 + a01's prize of 1200");
    selftest_retail_check(r, cards_held(kGraveRecall) >= 1 && cards_held(kAzureTonic) >= 2,
                          "missionsel: a02: a01's reward cards (Grave Recall, Azure Tonic x2) held");
    // The same mission without rewards leaves the 1000 gold of a new game. It also shows that a
    // build starts afresh: the gold of the build before it is not carried over.
    MissionRequest no_rewards = request(0, 1);
    no_rewards.rewards = 0;
    ok = build(no_rewards, &res);
    r.check(ok && save_get_gold() == 1000, "missionsel: rewards off: 1000 gold");
    ok = build(request(0, 7), &res);
    selftest_retail_check(r, ok && marshal_is_owned(0, kLumo) && marshal_is_owned(0, kIlsa),
                          "missionsel: a08: Lumo and Ilsa back after a07 (its loss block left out)");

    // Levels of -1 raise the monsters to the auto level of mission 10 (a11). The loop counts the
    // owned monsters and those still below that level; owned must be above 0, or an empty roster
    // would pass.
    ok = build(request(0, 10, -1), &res);
    int32_t owned = 0, below = 0;
    for (int32_t id = 0; id < kMonsterIdCount; ++id) {
        // Ids without the roster flag are passed over first, because the roster entry is
        // dereferenced two lines further down.
        if (!(monster_flags[id] & kMonsterHasRoster) || !monster_is_owned(0, id)) continue;
        ++owned;
        // The level is worked out from the experience, so this tests what the build stored and not
        // just the level it reports.
        if (level_from_exp(monster_roster_get(0, id)->exp) < res.level) ++below;
    }
    std::printf("[selftest] missionsel: a11 auto level %d, %d owned\n", res.level, owned);
    r.check(ok && res.level > 1 && res.level == missionsel_auto_level(0, 10, 0) && owned > 0 && below == 0,
            "missionsel: a11: every owned monster raised to the auto level");
    ok = build(request(0, 10, 45), &res);
    r.check(ok && res.level == 45, "missionsel: a fixed level");
}

// Starting the third story sets the bits of the two before it: 1 for story 0 and 2 for story 1,
// which makes the cleared value 3.
void story_two(SelftestReporter& r) {
    MissionSelectResult res{};
    bool ok = build(request(2, 0), &res);
    r.check(ok && save_get_story() == 2 && save_get_cleared() == 3 && marshal_is_owned(0, 0),
            "missionsel: l01: story 2, Azmer and Vael cleared, start unit 0");
    // The auto level with no story cleared is the base. The mask 3 has two bits set, so the
    // expected level is 2 x 30 = 60 higher: a base of 10 would give 70, or kLevelMax if that is
    // lower.
    const int32_t first = missionsel_auto_level(2, 0, 0);
    // The 30 levels a cleared story adds stop at the game's level cap.
    r.check(missionsel_auto_level(2, 0, 3) == std::min(first + 60, kLevelMax),
            "missionsel: +30 enemy levels per cleared story");
    // An explicit cleared value of 0 overrides the one the build would work out for story 2, and
    // the story itself must stay 2.
    MissionRequest plain = request(2, 0);
    plain.cleared = 0;
    ok = build(plain, &res);
    r.check(ok && res.cleared == 0 && save_get_story() == 2, "missionsel: l01 as a first playthrough");
}

// Builds each mission of each story twice, once as requested by default and once with side set to
// 0, and prints one line per mission. The second build replaces the save context, so the
// deployment of the first has to be judged before it.
void survey(SelftestReporter& r) {
    int32_t bad = 0, forced = 0, no_win = 0;
    for (int32_t story = 0; story < kStories; ++story)
        for (int32_t m = 0; m < missionsel_mission_count(story); ++m) {
            // Zeroed for each mission, so that the counts of the mission before cannot leak into
            // the sums or the printed line when a build is refused.
            MissionSelectResult res{}, path{};
            bool ok = build(request(story, m), &res);
            if (ok) {
                // Bit n stands for unit n: a mask of 0x101 would require units 0 and 8. A required
                // unit that is still locked is not an error here; one that is unlocked but left
                // without a team slot is.
                const uint32_t required = static_cast<uint32_t>(mission_get_required());
                for (int32_t slot = 0; slot < kTeamSlots; ++slot)
                    if ((required & (1u << slot)) && marshal_is_owned(0, slot) &&
                        marshal_get_slot(0, slot) >= kDeployNone)
                        ok = false;
                // Mission m has m earlier missions in its story, and all of them must have been
                // replayed: a01 replays 0, a22 replays 21.
                ok = ok && res.replayed == m && save_get_mission() == m && save_get_story() == story;
            }
            bad += ok ? 0 : 1;
            forced += res.forced;
            no_win += res.no_win;
            // Built only for the owned count in the printed line; its answer does not enter the
            // checks.
            MissionRequest story_path = request(story, m);
            story_path.side = 0;
            build(story_path, &path);
            std::printf("[missionsel] survey %c%02d replayed=%d gifts=%d removals=%d loss=%d no_win=%d forced=%d "
                        "owned=%d (story path only %d) marshals=%d deployed=%d gold=%u cards=%d\n",
                        kStoryCodes[story], m + 1, res.replayed, res.gifts, res.removals, res.loss_blocks,
                        res.no_win, res.forced, res.owned, path.owned, res.marshals, res.deployed, res.gold,
                        res.cards);
        }
    std::printf("[selftest] missionsel: %d required unit(s) unlocked by the debug rule, %d mission(s) without a win "
                "block found\n",
                forced, no_win);
    r.check(bad == 0, "missionsel: all 53 missions build, with their unlocked required units deployed");
    selftest_retail_check(r, no_win == 0,
                          "missionsel: every replayed mission ends in a victory block (A13's needs Ilsa's meeting "
                          "first)");
    selftest_retail_check(r, forced == 0,
                          "missionsel: every required unit is unlocked by the replay or the mission's own hub part");
}

// An accepted text leaves a request pending, so a cancel follows before the next one; without it
// the pending checks would pass on an old request.
void parsers(SelftestReporter& r) {
    char m[kMessageBytes];
    r.check(missionsel_parse_start_mission("a05", m, sizeof m) == 1 && missionsel_pending(),
            "missionsel: --start-mission a05 queued");
    missionsel_cancel();
    // The numeric form counts stories from 1: "2:21" is the last mission of the 21-mission story,
    // the same as v21. The third story has only 10 missions.
    r.check(missionsel_parse_start_mission("2:21,levels=keep,rewards=0,cleared=1", m, sizeof m) == 1,
            "missionsel: --start-mission 2:21 with options");
    missionsel_cancel();
    // v22 and l11 are each one past the last mission of their story (21 and 10).
    r.check(missionsel_parse_start_mission("v22", m, sizeof m) == 0 &&
                missionsel_parse_start_mission("l11", m, sizeof m) == 0 &&
                missionsel_parse_start_mission("a5,bogus=1", m, sizeof m) == 0,
            "missionsel: v22, l11 and an unknown option refused");
    // The pending state is read into map before the cancel clears it, so the refusal of map=2 can
    // be tested in the same check.
    const bool map = missionsel_parse_start_mission("a05,map=1", m, sizeof m) == 1 && missionsel_pending();
    missionsel_cancel();
    r.check(map && missionsel_parse_start_mission("a05,map=2", m, sizeof m) == 0,
            "missionsel: --start-mission a05,map=1 queued, map=2 refused");
    missionsel_cancel();
    r.check(missionsel_parse_start_battle("3,time=night,mission=v02,levels=keep,enemy=1", m, sizeof m) == 1 &&
                missionsel_battle_pending(),
            "missionsel: --start-battle 3 with every option queued");
    missionsel_cancel();
    // Read before arena 18 is parsed, since that queues a battle again and would hide whether the
    // cancel worked.
    const bool dropped = !missionsel_battle_pending();
    r.check(dropped && missionsel_parse_start_battle("18", m, sizeof m) == 1 && missionsel_battle_pending(),
            "missionsel: cancel drops a battle; arena 18 accepted");
    missionsel_cancel();
    // Stops parsing at the first text that is wrongly accepted, and the pending check below then
    // fails as well. The cancel above has already dropped arena 18.
    bool refused = true;
    for (const char* text : {"19", "20", "50", "x", "3,time=noon", "3,mission=l11", "3,enemy=8"})
        refused = refused && missionsel_parse_start_battle(text, m, sizeof m) == 0;
    r.check(refused && !missionsel_battle_pending(),
            "missionsel: --start-battle refuses arena 19 (it hangs), an undefined 20, 50, a non-number, a bad time, "
            "mission or enemy");
}

// Steps through the hero select by hand: set the title state, run one missionsel_frame, look at
// the cleared flag. The order matters, as each step starts from the flag and state the one before
// it left.
void menu_and_heroes(SelftestReporter& r) {
    cheats_set_enabled(0);
    r.check(missionsel_queue(request(0, 3), 0) == 0 && !missionsel_pending(),
            "missionsel: the menu's request needs the cheats' master switch");
    game_state().scene_cur = kSceneTitle;
    save_set_cleared(0);
    cheats_set_enabled(1);
    missionsel_set_offer_all_heroes(1);
    title_state().state = kHeroSelect;
    missionsel_frame();
    // The mask 3 covers the bits of the first two stories. Once the screen is left, the saved 0
    // must be back, so the raised bits do not stay in the save.
    r.check((save_get_cleared() & 3) == 3, "missionsel: hero select up: Azmer's and Vael's bits raised (Lumo offered)");
    title_state().state = kHeroSelectLeft;
    missionsel_frame();
    r.check(save_get_cleared() == 0, "missionsel: hero select left: the flag is back to 0");
    // Starts from a value other than 0, so that putting back the saved value can be told from
    // simply clearing the flag. Here the offer ends by its switch while the screen is still up,
    // and it takes the next frame to act on that.
    save_set_cleared(4);
    title_state().state = kHeroSelect;
    missionsel_frame();
    missionsel_set_offer_all_heroes(0);
    missionsel_frame();
    r.check(save_get_cleared() == 4,
            "missionsel: switch turned off on the hero select: a saved value (Lumo cleared) is put back");
    // The state leaves the hero select first, so the direct write of 3 is tested apart from the
    // offer.
    title_state().state = kTitleOther;
    r.check(missionsel_set_cleared(3) == 1 && save_get_cleared() == 3, "missionsel: cleared stories written on the title");
    cheats_set_enabled(0);
    missionsel_cancel();
}

}  // namespace

// The snapshot is taken before the first group and put back after the last; an early return
// between the two would leave the test's save and title state live. Answers the number of failed
// checks, 0 when all passed.
int selftest_missionsel() {
    SelftestReporter r;
    Snapshot snapshot;
    take(snapshot);
    tables(r);
    story_zero(r);
    story_two(r);
    survey(r);
    parsers(r);
    menu_and_heroes(r);
    put_back(snapshot);
    std::printf("[selftest] missionsel: %d failure(s)\n", r.failures());
    return r.failures();
}
