// The Story card at the end of the cheats page: the cleared stories, the hero
// select's offer of all three heroes, and starting any mission with the options
// that rebuild what the earlier missions left; and its three text commands.
// Main thread only.
#include "port/src/menu/menu_story.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "imgui.h"
#include "port/src/cheats/cheat_state.h"
#include "port/src/menu/menu_frame.h"
#include "port/src/menu/menu_item_places.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/mission_build.h"
#include "port/src/menu/mission_select.h"
#include "port/src/overlay/notices.h"

namespace menu {
namespace {

constexpr int32_t kStories = 3;
constexpr int32_t kLabelBytes = 96;
constexpr int32_t kLevelMin = 1;
constexpr int32_t kLevelMax = 99;
// One bit per story, 1 << index, so three stories make 7. It has to grow along with kStories.
constexpr int32_t kAllStories = 7;
// One letter per story index, used in the start button's mission code.
constexpr const char kStoryCodes[] = "avl";
constexpr const char* kStoryNames[kStories] = {"Azmer", "Vael", "Lumo"};

// The values are indexes into kPlaythroughNames, and choice_row stores the chosen index straight
// back, so both lists must keep the same order.
enum Playthrough : int32_t { kAutomatic = 0, kFirst = 1, kOthersCleared = 2 };
constexpr const char* kPlaythroughNames[] = {"Automatic", "First playthrough", "The other stories cleared"};
// Indexes into kArmyLevelNames in the same way.
enum ArmyLevel : int32_t { kMatch = 0, kAsGiven = 1, kFixed = 2 };
constexpr const char* kArmyLevelNames[] = {"Match the mission's enemies", "As the story gives them", "Fixed level"};

// The choices on the card. They stay in g_card between frames and take effect only when the start
// button turns them into a MissionRequest. mission counts from 0 within the story.
struct StoryCard {
    int32_t story = 0;
    int32_t mission = 0;
    int32_t playthrough = kAutomatic;
    int32_t army = kMatch;
    int32_t level = 30;
    bool rewards = true;
    bool side = true;
};

StoryCard g_card;

// Bits of the stories to treat as cleared, or -1 to leave it to the automatic rule. For Vael,
// index 1, the others are 7 & ~2 = 5, which is Azmer and Lumo.
int32_t cleared_bits_of(const StoryCard& c) {
    if (c.playthrough == kFirst) return 0;
    if (c.playthrough == kOthersCleared) return kAllStories & ~(1 << c.story);
    return -1;
}

MissionRequest request_of(const StoryCard& c) {
    // Packs the mode and the level into one number: -1 matches the enemies, 0 keeps what the story
    // gives, 1 to 99 is a fixed level. The slider starts at 1, so a fixed level cannot be taken
    // for 0.
    const int32_t levels = c.army == kMatch ? -1 : c.army == kAsGiven ? 0 : c.level;
    return MissionRequest{c.story, c.mission, cleared_bits_of(c), c.rewards ? 1 : 0, levels, c.side ? 1 : 0};
}

// Writes the new state through value and answers whether it changed in this frame. The widget id
// is made from the label, so two toggles on the card need different labels.
bool toggle(const char* label, bool* value, const char* help) {
    menu_label_set_widths(42 * menu_scale(), 42 * menu_scale());
    const bool hovered = menu_label(label, nullptr, menu_palette().muted_text);
    char id[96];
    std::snprintf(id, sizeof id, "##story %s", label);
    const bool changed = menu_toggle(id, value);
    item_place_note(label);
    if (help) menu_item_help_row(help, hovered);
    menu_row_highlight();
    return changed;
}

// A drop-down row over a list of names; answers the chosen index.
int32_t choice_row(const char* label, const char* id, const char* const* names, int32_t count, int32_t index,
                   const char* help) {
    // Fitted to the whole list and not to the current name, so the row keeps its width when the
    // choice changes. index must lie within the list, as names[index] is read without a test.
    menu_label_fit_list(names, count);
    const bool hovered = menu_label(label, nullptr, menu_palette().muted_text);
    int32_t chosen = index;
    if (menu_combo_begin(id, names[index])) {
        for (int32_t i = 0; i < count; ++i) {
            // The index serves as the id, so entries with the same text would still be told apart.
            ImGui::PushID(i);
            if (menu_combo_item(names[i], i == index)) chosen = i;
            ImGui::PopID();
        }
        menu_combo_end();
    }
    item_place_note(label);
    // Called on every pass, with the list open or shut, and after the clicks are read, so a step
    // starts from the entry just picked.
    chosen = menu_combo_step(chosen, count);
    if (help) menu_item_help_row(help, hovered);
    menu_row_highlight();
    return chosen;
}

void cleared_rows() {
    // Read afresh each frame and not kept in the card, so the toggles follow the game's record
    // when something else changes it.
    const int32_t cleared = missionsel_cleared();
    menu_text_plain("Cleared stories in this game:");
    for (int32_t s = 0; s < kStories; ++s) {
        bool on = (cleared >> s) & 1;
        // One row each: three toggle rows side by side do not fit the card's width.
        if (toggle(kStoryNames[s], &on,
                   "The game's own record of finished stories (what a story's ending writes, saved with the game). "
                   "Each cleared story adds 30 levels to every enemy army, makes the missions use their "
                   "later-playthrough versions (stronger squads, the super bosses of the last missions), and with "
                   "Azmer and Vael both cleared the title's hero select offers Lumo after LOAD GAME.")) {
            // Changes this story's bit alone: with only Azmer cleared the value is 1, and
            // switching Lumo on makes it 1 | 4 = 5.
            missionsel_set_cleared(on ? cleared | (1 << s) : cleared & ~(1 << s));
            menu_toast("%s", missionsel_message());
        }
    }
}

// The order of the rows matters: the story decides the mission list, and story, mission and
// playthrough together decide the level shown under the army row.
void mission_rows() {
    StoryCard& c = g_card;
    const int32_t story = choice_row("Story", "##msstory", kStoryNames, kStories, c.story, nullptr);
    // A mission index means something only within its story, so another story starts again at its
    // first mission.
    if (story != c.story) c.story = story, c.mission = 0;
    const int32_t count = missionsel_mission_count(c.story);
    // The test for an empty list is needed because std::clamp must not get an upper bound of -1
    // below its lower bound of 0.
    c.mission = count > 0 ? std::clamp(c.mission, 0, count - 1) : 0;
    // The list is as wide as the story's longest label, as the other lists fit theirs.
    float longest = 0;
    // Measures every label on each frame, which makes the width depend on the story and not on the
    // mission picked.
    for (int32_t m = 0; m < count; ++m) {
        char label[kLabelBytes];
        missionsel_mission_label(c.story, m, label, sizeof label);
        longest = std::max(longest, ImGui::CalcTextSize(label).x);
    }
    menu_label_set_widths(menu_combo_width(longest), menu_combo_width(longest));
    const bool hovered = menu_label("Mission", nullptr, menu_palette().muted_text);
    char preview[kLabelBytes];
    missionsel_mission_label(c.story, c.mission, preview, sizeof preview);
    int32_t chosen = c.mission;
    if (menu_combo_begin("##msmission", preview)) {
        for (int32_t m = 0; m < count; ++m) {
            char label[kLabelBytes];
            missionsel_mission_label(c.story, m, label, sizeof label);
            ImGui::PushID(m);
            if (menu_combo_item(label, m == c.mission)) chosen = m;
            ImGui::PopID();
        }
        menu_combo_end();
    }
    item_place_note("Mission");
    // An empty list takes its step too, or the playthrough list below would.
    c.mission = menu_combo_step(chosen, count);
    menu_item_help_row("The story's missions in the game's order. The start button below begins the one picked, "
                       "with the monsters and marshals the missions before it give and take away.",
                       hovered);
    menu_row_highlight();
    c.playthrough = choice_row("Playthrough", "##msplay", kPlaythroughNames, 3, c.playthrough,
                               "Automatic: none cleared for Azmer and Vael, Azmer and Vael cleared for Lumo (the only "
                               "way the game reaches Lumo's story). With stories cleared the game is set up like a "
                               "further hero started from a save: +30 enemy levels per cleared story.");
    const char* level_help =
        "The levels a real run earns in its battles cannot be rebuilt. \"Match\" raises every monster and marshal you "
        "have to the average level of the mission's enemy monsters, through the game's own level-up (as the level "
        "cheats do). Levels are never lowered.";
    // c.level is left alone by this choice, so going to another mode and back keeps the fixed
    // level that was set.
    c.army = choice_row("Army level", "##mslevel", kArmyLevelNames, 3, c.army, level_help);
    if (c.army == kMatch) {
        // Under the row: the drop-down list already reaches the card's right edge.
        const MissionRequest r = request_of(c);
        // The cleared bits come from the request, so the level follows the playthrough picked
        // above, which may differ from the game's own record.
        menu_text_muted("(level %d)", missionsel_auto_level(c.story, c.mission, missionsel_cleared_bits(r)));
    } else if (c.army == kFixed) {
        menu_label_fit_slider_int(kLevelMin, kLevelMax, "%d");
        menu_label("Level", nullptr, menu_palette().muted_text);
        menu_slider_int("##mslevelv", &c.level, kLevelMin, kLevelMax, "%d", 1);
        menu_row_highlight();
    }
    // The answer is not needed: the toggle writes into the card, and nothing happens until the
    // mission is started.
    toggle("Give the skipped missions' rewards (prize money and items)", &c.rewards,
           "Each won mission pays its prize money (less a little for the army's strength, which is not known here) "
           "and up to three items. Off: you start with the 1000 gold and the cards of a new game, plus the cards the "
           "scripts give.");
    toggle("Give the monsters of the skipped missions' side events", &c.side,
           "Many missions give a monster for something you may or may not do on the way (beat an ambush, visit a "
           "place). On: as if you had done all of them. Off: only the monsters of the story's own path (the "
           "briefings, the set-up and the victory). Marshals, items and the monsters the story takes away always "
           "count.");
}

}  // namespace

void menu_story_section() {
    // Asked once and used twice, so the disabled button and the warning below it agree within a
    // frame. Null means that a start is allowed.
    const char* refusal = missionsel_refusal();
    menu_section_heading("Story");
    menu_text_muted("%s", "Vael's story can always be picked at NEW GAME; the game offers Lumo's only after Azmer's and "
                          "Vael's are cleared. Starting a mission here replaces the game in progress (save it first "
                          "if you want to keep it).");
    bool offer = missionsel_offer_all_heroes() != 0;
    if (toggle("Offer all three heroes at the hero select", &offer,
               "While the hero select of the title is up, the game's flag for \"Azmer's and Vael's stories cleared\" "
               "is raised so that it lists Lumo too; it is put back the moment you leave the screen, so nothing of "
               "it is saved. A NEW GAME started this way is a first playthrough of the hero you pick. This run only."))
        missionsel_set_offer_all_heroes(offer ? 1 : 0);
    cleared_rows();
    ImGui::Spacing();
    mission_rows();
    char start[48];
    // The mission is shown counting from 1: Lumo, index 2, with mission index 4 gives "Start
    // mission l05".
    std::snprintf(start, sizeof start, "Start mission %c%02d", kStoryCodes[g_card.story], g_card.mission + 1);
    // Begin and End must come in pairs on every frame, so the condition goes in as an argument and
    // not around the calls.
    ImGui::BeginDisabled(refusal != nullptr);
    if (menu_button(start)) {
        // Only queues the request, built from the card as it stands now; later changes to the card
        // need another press.
        missionsel_queue(request_of(g_card), 0);
        menu_toast("%s", missionsel_message());
    }
    ImGui::EndDisabled();
    menu_item_help("Builds the state the earlier missions of the story leave (the monsters and marshals their "
                   "scripts give and take away, in order), then starts the mission's world map the way a new game "
                   "starts the first one. Levels, gold and purchases cannot be rebuilt: the options above choose how "
                   "they are filled in.");
    // Stands outside the disabled block, so a waiting start can be cancelled even while a new one
    // is refused.
    if (missionsel_pending()) {
        menu_same_line_if_fits("Cancel");
        if (menu_button("Cancel")) missionsel_cancel();
    }
    if (refusal != nullptr) menu_text_warning("%s", refusal);
    if (missionsel_message()[0] != '\0') menu_text_muted("%s", missionsel_message());
}

}  // namespace menu

// Answers 0 when the command was taken, -1 with a text in error when it failed, and 1 when the
// text is none of these commands. With run at 0 it only recognises the command: nothing changes,
// and the part after the colon is not checked.
int menu_story_command(const char* text, int run, char* error, size_t size) {
    // Gives the text behind the prefix, or null when it does not match; "story_cleared:5" yields
    // "5", the bits of Azmer and Lumo.
    auto after = [&](const char* prefix) -> const char* {
        const size_t n = std::strlen(prefix);
        return std::strncmp(text, prefix, n) == 0 ? text + n : nullptr;
    };
    if (const char* rest = after("story_offer:")) {
        if (run) missionsel_set_offer_all_heroes(std::atoi(rest));
        return 0;
    }
    if (const char* rest = after("story_cleared:")) {
        if (run) {
            // The number replaces the whole set of bits, unlike the toggles on the card, which
            // change one story each.
            missionsel_set_cleared(std::atoi(rest));
            menu_toast("%s", missionsel_message());
        }
        return 0;
    }
    if (const char* rest = after("mission:")) {
        // Comes before the cheats test, so recognising the command does not depend on whether
        // cheats are on.
        if (!run) return 0;
        if (!cheats_enabled()) {
            std::snprintf(error, size, "cheat mission: cheats are off");
            return -1;
        }
        return missionsel_parse_start_mission(rest, error, size) ? 0 : -1;
    }
    return 1;
}
