// The Cheats tab: the master switch, gold and levels, gifts, cards, the map and
// battle switches, and the last action's sentence.
#include <algorithm>
#include <cstdio>

#include "imgui.h"
#include "port/src/cheats/cheat_state.h"
#include "port/src/menu/cheat_actions.h"
#include "port/src/menu/cheat_win.h"
#include "port/src/menu/menu_item_places.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_page_cheats_lists.h"
#include "port/src/menu/menu_pages.h"
#include "port/src/menu/menu_state.h"
#include "port/src/menu/menu_story.h"
#include "port/src/overlay/notices.h"

namespace menu {
namespace {

// The step of the gold field's two buttons, and the larger step ImGui takes while Ctrl is held.
constexpr int32_t kGoldStep = 1000;
constexpr int32_t kGoldFastStep = 100000;

// What the player has dialled in on the page, kept from frame to frame. These are only inputs: a
// value reaches the game when a button passes it to one of the cheat calls.
struct CheatsPage {
    int32_t gold = 100000;
    int32_t monster_level = 99;
    int32_t marshal_level = 99;
    int32_t gift_level = 1;
    int32_t card_copies = 3;
    int32_t card = 0;
};

CheatsPage g_page;

// One entry of a switch's list: the text shown and the value that its getter returns and its
// setter takes.
struct Choice {
    const char* label;
    int32_t value;
};

// The size of the label array in switch_row. A table with more entries needs this raised first,
// since the loop there fills one label for each entry.
constexpr int32_t kMaxChoices = 3;
const Choice kMultipliers[] = {{"x1 (normal)", 1}, {"x2", 2}, {"x4", 4}};
// Percentages, not factors, so that one half can be held as an integer.
const Choice kPercents[] = {{"x1 (normal)", 100}, {"x1/2", 50}, {"x0 (no damage)", 0}};

// Shared with the lists: shows the action's message as a toast and drops the cached rows. Each
// button below calls it after its action, or the lists could show the old levels until their cache
// runs out.
void after_action() { cheats_window_after_action(); }

// A switch the player changed, said on the console as the game now has it, so that a
// run's log tells which cheats played a part.
void say_switch(const char* label, const char* state) {
    // Prints the label only up to its "##" part, which ImGui uses as an id and does not draw:
    // "Team speed##movespeed" is logged as "Team speed".
    std::printf("[cheats] \"%.*s\" is %s\n", static_cast<int>(ImGui::FindRenderedTextEnd(label) - label), label, state);
}

// A switch's combo row: the shown item follows its getter every frame.
void switch_row(const char* label, const Choice* choices, int32_t count, int32_t (*get)(), void (*set)(int32_t),
                const char* help) {
    const char* items[kMaxChoices];
    // Stays 0 when the getter's value is in no entry, so the row then shows the first label. With
    // the percentages, a value of 50 matches the second entry and gives index 1.
    int32_t index = 0;
    const int32_t value = get();
    for (int32_t i = 0; i < count; ++i) {
        items[i] = choices[i].label;
        if (choices[i].value == value) index = i;
    }
    if (!menu_combo_row(label, &index, items, count, help)) return;
    set(choices[index].value);
    // Read back after the set and not taken from the choice, so that the log tells what is in
    // force even if the setter did not take the value. A value outside the table is logged as "?".
    const int32_t now = get();
    const char* state = "?";
    for (int32_t i = 0; i < count; ++i)
        if (choices[i].value == now) state = choices[i].label;
    say_switch(label, state);
}

// The two-state form of switch_row: the toggle starts from the getter in every frame, and the log
// line reads the getter again after the set.
void switch_toggle(const char* label, int32_t (*get)(), void (*set)(int32_t), const char* help) {
    bool on = get() != 0;
    if (!menu_toggle_row(label, &on, help)) return;
    set(on ? 1 : 0);
    say_switch(label, get() ? "on" : "off");
}

// Draws the three sections that need a running game's data. Everything from the amount field to
// the marshal list is greyed while the status is not ok, and the reason follows once the greying
// has ended, so that it stays readable.
void gold_and_levels(const CheatGameStatus& status) {
    menu_section_heading("Gold");
    if (status.in_game) menu_text_plain("You have %u gold.", status.gold);
    ImGui::BeginDisabled(!status.ok);
    // The field holds the largest amount beside its two step buttons, under its label where the card is narrow.
    const ImGuiStyle& style = ImGui::GetStyle();
    // Room for seven digits, the frame's padding on both sides and two square buttons, each with
    // its gap.
    const float field = ImGui::CalcTextSize("9999999").x + 2 * style.FramePadding.x +
                        2 * (ImGui::GetFrameHeight() + style.ItemInnerSpacing.x);
    // Half of the card's width, at most 9.5 font sizes and never less than the field needs. With a
    // font of 20 and 300 available that is min(150, 190) = 150; with 600 available it is min(300,
    // 190) = 190.
    menu_label_set_widths(std::max(field, std::min(0.5f * ImGui::GetContentRegionAvail().x, 9.5f * ImGui::GetFontSize())),
                          field);
    menu_label("Amount", nullptr, menu_palette().muted_text);
    ImGui::InputInt("##goldamount", &g_page.gold, kGoldStep, kGoldFastStep);
    menu_text_field_note("##goldamount");
    // The field accepts any typed integer, so it is clamped here, before the buttons read it. The
    // cast to unsigned in the set call relies on this: the amount is never negative there.
    g_page.gold = std::clamp<int32_t>(g_page.gold, 0, static_cast<int32_t>(kCheatGoldMax));
    if (menu_button("Set gold to this")) {
        cheats_gold_set(static_cast<uint32_t>(g_page.gold));
        after_action();
    }
    menu_same_line_if_fits("Add this");
    if (menu_button("Add this")) {
        cheats_gold_add(g_page.gold);
        after_action();
    }
    menu_same_line_if_fits("Max");
    if (menu_button("Max")) {
        // The field takes the maximum as well, so that it shows the amount that was just set.
        g_page.gold = static_cast<int32_t>(kCheatGoldMax);
        cheats_gold_set(kCheatGoldMax);
        after_action();
    }
    menu_item_help("The most the game shows is 9,999,999. Do not change the gold while a shop window is open: the "
                   "shop counts from the amount it saw when it opened.");

    menu_section_heading("Monster levels");
    // The part after "##" keeps this slider's id apart from that of the marshals' slider, which
    // shows the same label.
    menu_slider_int_row("Level##monlevel", &g_page.monster_level, 1, 99, "%d",
                        "The experience is set to the game's value for this level and the game's own level-up gives "
                        "the stat growth of every level gained. A monster that is already at or above it is left "
                        "alone: a level is never lowered.");
    if (menu_button("Raise every monster I own")) {
        // The first argument picks the monsters: 0 for all that are owned, 1 for those in teams.
        // The row buttons of the table pass 2 and the monster's id as the second argument, which
        // is 0 where no single monster is meant.
        cheats_raise_monsters(0, 0, g_page.monster_level);
        after_action();
    }
    menu_same_line_if_fits("Raise the monsters in my teams");
    if (menu_button("Raise the monsters in my teams")) {
        cheats_raise_monsters(1, 0, g_page.monster_level);
        after_action();
    }
    // Before a game the roster holds the start-up defaults, which are no one's monsters.
    if (status.in_game) {
        menu_text_muted("%d %s owned, %d in teams. Or raise one:", status.monsters_owned,
                        status.monsters_owned == 1 ? "monster" : "monsters", status.monsters_in_teams);
        cheats_window_monster_table(g_page.monster_level);
    }

    menu_section_heading("Marshal levels");
    menu_slider_int_row("Level##marlevel", &g_page.marshal_level, 1, 99, "%d",
                        "The same for the marshals of the current story (the stat growth comes from the game's own "
                        "routine). Marshals you have not unlocked are left alone.");
    if (menu_button("Raise every unlocked marshal")) {
        // The same modes as for the monsters: 0 for all, and 2 with a slot from the row buttons of
        // the list.
        cheats_raise_marshals(0, 0, g_page.marshal_level);
        after_action();
    }
    if (status.in_game) {
        menu_text_muted("%d unlocked in this story. Or raise one:", status.marshals_unlocked);
        cheats_window_marshal_list(g_page.marshal_level);
    }
    ImGui::EndDisabled();
    // Both conditions count: a status that is not ok but carries no reason greys the section
    // without a line.
    if (!status.ok && status.refusal) menu_text_warning("%s", status.refusal);
}

// Draws the gifts and the map switches. Only the part up to the card stock is held back by the
// refusal; the map switches below stay usable without a game, and the win button has a refusal of
// its own.
void gifts(const CheatGameStatus& status) {
    const bool card_menu = status.scene == 1 || status.scene == 2;
    // Scenes 1 and 2 replace the status's refusal with their own, so these gifts are held back
    // there even when the status has none. A null refusal leaves the controls enabled.
    const char* refusal = card_menu ? "Leave the Diro Veza Du screen first." : status.refusal;
    menu_section_heading("Give monsters");
    ImGui::BeginDisabled(refusal != nullptr);
    cheats_window_gift_pick(&g_page.gift_level, status.in_game != 0);
    menu_section_heading("Unlock marshals");
    cheats_window_unlock_list(status.in_game != 0);
    menu_section_heading("Items");
    // Writes the picked index into the page's state. It has to come before the two buttons, which
    // pass that index on as the card's number.
    cheats_window_card_pick(&g_page.card);
    menu_slider_int_row("Copies##cardcount", &g_page.card_copies, 1, 99, "%d");
    if (menu_button("Give these cards")) {
        cheats_give_cards(static_cast<uint32_t>(g_page.card), g_page.card_copies);
        after_action();
    }
    menu_same_line_if_fits("Fill the stock with this card");
    if (menu_button("Fill the stock with this card")) {
        cheats_fill_cards(static_cast<uint32_t>(g_page.card));
        after_action();
    }
    menu_item_help("The game carries at most 512 cards (the trader shows \"/512\"). Cards go into the stock as a "
                   "mission reward does.");
    if (status.in_game) cheats_window_card_stock();
    ImGui::EndDisabled();
    if (refusal) menu_text_warning("%s", refusal);

    menu_section_heading("Map");
    switch_toggle("Freeze the mission clock", cheat_freeze_clock, cheat_set_freeze_clock,
               "The clock and the time limit stand still. On a minute that the mission's script waits for (an event "
               "at a set time, the time limit, midnight) the clock runs on to the next minute and then stops, so the "
               "event happens once as usual.");
    switch_row("Team speed##movespeed", kMultipliers, 3, cheat_team_speed_value, cheat_set_team_speed,
                 "Your teams walk faster on the map. They still take the game's own steps: walls, other units and "
                 "bases stop them as usual. Enemy units keep their speed.");
    // Asked again in each frame; null means that the mission can be won now. The same pointer
    // greys the button and gives the sentence below it.
    const char* win_refusal = cheat_win_refusal();
    ImGui::BeginDisabled(win_refusal != nullptr);
    if (menu_button("Win the current mission now")) {
        cheat_win_now();
        after_action();
    }
    ImGui::EndDisabled();
    menu_item_help("Runs the mission script's own victory: its closing dialogue, the reward gold and cards, the "
                   "results and the step to the next mission. Only while the map is in play and no window is open.");
    // Left out while cheats are off, when the whole page is greyed anyway.
    if (win_refusal != nullptr && cheats_enabled()) menu_text_muted("%s", win_refusal);
    // Filled anew in each frame, so the line counts on while the page is open.
    CheatExtraCounters extra{};
    cheats_extra_counters(&extra);
    menu_text_muted("This run: clock held for %s (%llu ran on at an event minute), %s started.",
                    menu_count(extra.clock_held_ticks, "tick", "ticks").c_str(),
                    static_cast<unsigned long long>(extra.clock_ran_on_ticks),
                    menu_count(extra.wins_started, "win", "wins").c_str());
}

// Takes no status, unlike the sections above: these switches can be set outside a battle or a
// game, and only the page's own greying holds them back. Each row works on a getter and a setter,
// so the page keeps no copy of a switch's state.
void battle() {
    menu_section_heading("Battle");
    switch_toggle("Invincible: my monsters never lose hit points", cheat_invincible, cheat_set_invincible,
               "Hits, damage over time and the hit points a skill takes from your other monsters leave your side's "
               "hit points where they were. The game's own battle goes on as usual (hit animations, damage "
               "numbers).");
    switch_toggle("One-hit wins: the first hit defeats an enemy monster", cheat_one_hit, cheat_set_one_hit,
               "Any hit that lands on an enemy monster leaves it with no hit points; the game's own defeat follows "
               "(rewards, score, animation). Damage over time does not count as a hit.");
    CheatCounters counters{};
    cheats_run_counters(&counters);
    menu_text_muted("This run: %s undone, %s defeated by a first hit.",
                    menu_count(counters.hit_point_losses_undone, "hit point loss", "hit point losses").c_str(),
                    menu_count(counters.first_hit_defeats, "enemy", "enemies").c_str());
    switch_row("My damage##dmgmine", kMultipliers, 3, cheat_my_damage_multiplier,
                 cheat_set_my_damage_multiplier,
                 "The hit points an enemy monster loses to a hit (attack, Special or item) are multiplied, down to 0. "
                 "The game's own damage formula runs first; the damage number on the screen shows the game's value.");
    // Uses the percentage table: a getter value of 50 shows "x1/2" and choosing the last entry
    // sets 0.
    switch_row("Enemy damage##dmgenemy", kPercents, 3, cheat_enemy_damage_percent,
                 cheat_set_enemy_damage_percent,
                 "The hit points one of your monsters loses to a hit are multiplied by 1/2 or 0. Damage over time of a "
                 "status and what your own items cost are not hits.");
    switch_toggle("Infinite energy: my monsters' energy never runs out", cheat_infinite_energy,
               cheat_set_infinite_energy,
               "Attacks (1), Specials (2), items, fleeing and the enemy's energy drain leave your monsters' energy "
               "where it was.");
    switch_row("Experience##expmult", kMultipliers, 3, cheat_exp_multiplier, cheat_set_exp_multiplier,
                 "Every experience gain a battle hands out to your monsters and your marshal is multiplied before the "
                 "result windows run the game's own level-ups.");
    CheatExtraCounters extra{};
    cheats_extra_counters(&extra);
    menu_text_muted("This run: %s scaled, %s undone, %s multiplied.", menu_count(extra.hits_scaled, "hit", "hits").c_str(),
                    menu_count(extra.energy_losses_undone, "energy loss", "energy losses").c_str(),
                    menu_count(extra.exp_gains_multiplied, "experience gain", "experience gains").c_str());
}

}  // namespace

// Draws the master switch first and the sections after it. The order matters: cheats_enabled is
// asked again after the switch was handled, so that turning it on or off takes hold of the
// sections in the same frame.
void menu_page_cheats() {
    menu_section_heading("Cheats");
    menu_text_muted("%s", "Cheats change your game's own data. Gold and levels are written into the game, so they are "
                          "saved with it when you save (a save made after using them keeps them). The switches here "
                          "are for this run only: nothing on this page is kept in the settings file, everything is "
                          "off every time the game starts, and nothing happens until you press a button or turn a "
                          "switch on.");
    ImGui::Separator();
    // A lock greys the master switch itself and gives its reason in the line above it. The
    // sections do not look at the lock, only at whether cheats are enabled.
    bool locked = cheats_locked() != 0;
    if (locked) menu_text_muted("Cheats are off: %s.", cheats_lock_reason());
    menu_label_set_widths(42 * menu_scale(), 42 * menu_scale());
    ImGui::BeginDisabled(locked);
    bool hovered = menu_label("Enable cheats", nullptr, menu_palette().muted_text);
    bool on = cheats_enabled() != 0;
    const bool pressed = menu_toggle("##cheats_master", &on);
    item_place_note("Enable cheats");
    if (pressed) {
        cheats_set_enabled(on ? 1 : 0);
        // The toast asks for the state again after the set, so it tells the truth even if the
        // change was not taken.
        menu_toast("%s", cheats_enabled() ? "Cheats are on for this run" : "Cheats are off");
    }
    menu_item_help_row("The master switch. While it is off every button and switch below does nothing; turning it "
                       "off also turns the battle switches off.",
                       hovered);
    menu_row_highlight();
    ImGui::EndDisabled();
    CheatGameStatus status{};
    cheats_game_status(&status);
    // Wraps all the sections. Disabled blocks nest in ImGui: a section that opens its own block
    // with false stays greyed while this one is true.
    ImGui::BeginDisabled(!cheats_enabled());
    gold_and_levels(status);
    gifts(status);
    battle();
    menu_story_section();
    ImGui::EndDisabled();
    // An empty message means there is nothing to tell, and the separator is then left out too. The
    // line is drawn after the greying has ended.
    if (*cheats_last_message()) {
        ImGui::Separator();
        menu_text_muted("Last action: %s", cheats_last_message());
    }
}

}  // namespace menu
