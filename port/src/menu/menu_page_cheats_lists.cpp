// The Cheats tab's lists: the owned monsters and the story's marshals with a raise
// button each, the monster to give, the start units to unlock and the card to
// give. The lists are cached for half a second and dropped after every action.
#include "port/src/menu/menu_page_cheats_lists.h"

#include <SDL3/SDL_timer.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "port/src/cheats/cheat_state.h"
#include "port/src/menu/cheat_actions.h"
#include "port/src/menu/cheat_lists.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/menu/menu_layout.h"
#include "port/src/menu/menu_look.h"
#include "port/src/overlay/notices.h"

namespace menu {
namespace {

constexpr uint64_t kCacheNs = 500'000'000;
// The most rows asked for of each list. The buffers are sized by these before a list is filled,
// and rows beyond them are not shown.
constexpr int32_t kMonsterRowsMax = 10000, kMarshalRowsMax = 16, kGiftRowsMax = 256, kUnlockRowsMax = 16;
constexpr int32_t kStockPlaces = 512;
// The mode for a single monster or marshal, named by the call's second argument.
constexpr int32_t kModeOne = 2;
constexpr float kTableHeightLines = 11.0f, kLevelColumnLines = 2.0f;

// Two groups of rows, each with its own time and valid flag: the levels (monsters and marshals)
// and the gifts (monsters to give, marshals to unlock, card names). gift_row is no cached data but
// the player's pick, an index into gifts that outlives a refresh.
struct Caches {
    std::vector<CheatMonsterRow> monsters;
    std::vector<CheatMarshalRow> marshals;
    uint64_t levels_at = 0;
    bool levels_valid = false;
    std::vector<CheatGiveRow> gifts;
    std::vector<CheatUnlockRow> unlocks;
    std::vector<std::string> cards;
    uint64_t gifts_at = 0;
    bool gifts_valid = false;
    int32_t gift_row = 0;
};

Caches g_lists;

// Makes room for the full capacity, lets the list function write into it and cuts the vector to
// the rows it reported. With a capacity of 16, a count of 5 leaves 5 rows and a count of 20 leaves
// 16. The count must not be negative, as it is cast to an unsigned size.
template <typename Row>
void fill(std::vector<Row>& rows, int32_t capacity, int32_t (*list)(Row*, int32_t)) {
    rows.resize(static_cast<size_t>(capacity));
    rows.resize(static_cast<size_t>(std::min(list(rows.data(), capacity), capacity)));
}

void refresh_levels(uint64_t now) {
    fill(g_lists.monsters, kMonsterRowsMax, cheats_monster_rows);
    fill(g_lists.marshals, kMarshalRowsMax, cheats_marshal_rows);
    g_lists.levels_at = now;
    g_lists.levels_valid = true;
}

void refresh_gifts(uint64_t now) {
    fill(g_lists.gifts, kGiftRowsMax, cheats_give_rows);
    fill(g_lists.unlocks, kUnlockRowsMax, cheats_unlock_rows);
    g_lists.cards.clear();
    for (int32_t item = 0; item < cheats_item_count(); ++item) {
        char name[kCheatNameBytes];
        cheats_item_name(static_cast<uint32_t>(item), name, sizeof name);
        if (name[0] == '\0') std::snprintf(name, sizeof name, "Card %d", item);
        g_lists.cards.emplace_back(name);
    }
    g_lists.gifts_at = now;
    g_lists.gifts_valid = true;
}

// Called first by each function that draws from the caches, before it takes a reference or a
// count: a refill resizes the vectors and must not happen in the middle of a loop over them.
void keep_fresh() {
    const uint64_t now = SDL_GetTicksNS();
    if (!g_lists.levels_valid || now - g_lists.levels_at > kCacheNs) refresh_levels(now);
    if (!g_lists.gifts_valid || now - g_lists.gifts_at > kCacheNs) refresh_gifts(now);
}

void after_action() {
    menu_toast("%s", cheats_last_message());
    // Only marks the rows as stale. The vectors stay as they are until the next keep_fresh, so a
    // button inside a loop over the rows can call this and the loop can go on.
    g_lists.levels_valid = g_lists.gifts_valid = false;
}

// The name, or the numbers where there is none: id 12 with card 34 gives "#12 (card 34)". The mark
// is added only when `marked` is set.
void monster_label(char* out, size_t size, int32_t id, int32_t card, const char* name, bool marked, const char* mark) {
    if (name[0] != '\0') std::snprintf(out, size, "%s%s", name, marked ? mark : "");
    else std::snprintf(out, size, "#%d (card %d)%s", id, card, marked ? mark : "");
}

}  // namespace

// Draws the owned monsters in a scrolling table, each with a button that raises it to `target`.
// Only the rows in view are built, so a long roster costs little per frame.
void cheats_window_monster_table(int32_t target) {
    keep_fresh();
    const float line = ImGui::GetFontSize();
    // As tall as its rows and the header, up to 11 lines and never taller than the
    // least view of the page, so that the keys that reach it show it whole; past that
    // it scrolls.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float row = line + 2 * style.CellPadding.y;
    // One more than the monsters, for the header.
    const float rows = static_cast<float>(g_lists.monsters.size() + 1);
    const float least_view = kPageMinRows * kPageRowUnits * menu_scale();
    // The smallest of three heights. With a font of 20, a cell padding of 2 and a window padding
    // of 8, five monsters need 6 * 24 + 16 + 2 = 162, below the 11 lines' 220; forty would need
    // 1002 and get 220. The least view can lower either.
    const float height =
        std::min({kTableHeightLines * line, rows * row + 2 * style.WindowPadding.y + 2, least_view});
    ImGui::BeginChild("##monsters", ImVec2(0, height), ImGuiChildFlags_Border);
    // The list is a stop of the keys in view or not. Out of view its table draws no
    // row, and the library then takes the list for no stop at all: Down from above
    // would step over it onto the next card, where Up from below stops on it.
    ImGui::GetCurrentWindow()->DC.NavLayersActiveMaskNext |= 1 << ImGuiNavLayer_Main;
    constexpr ImGuiTableFlags kFlags = ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp |
                                       ImGuiTableFlags_ScrollY;
    if (menu_table_begin("##montable", 3, kFlags)) {
        // Keeps the header row in place while the rows scroll.
        ImGui::TableSetupScrollFreeze(0, 1);
        ImGui::TableSetupColumn("Monster", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableSetupColumn("Lv", ImGuiTableColumnFlags_WidthFixed, kLevelColumnLines * line);
        // As wide as its buttons: a small button is its text and the frame's side padding.
        char widest[40];
        // The buttons differ only in their hidden id, so one measured text fits them all.
        std::snprintf(widest, sizeof widest, "Raise to %d", target);
        const float raise = ImGui::CalcTextSize(widest).x + 2 * style.FramePadding.x;
        ImGui::TableSetupColumn("##raise", ImGuiTableColumnFlags_WidthFixed, raise);
        ImGui::TableHeadersRow();
        // Steps through the visible range only. It works out positions from one row's height, so
        // the rows must all be equally high.
        ImGuiListClipper clipper;
        clipper.Begin(static_cast<int>(g_lists.monsters.size()));
        while (clipper.Step()) {
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                const CheatMonsterRow& row = g_lists.monsters[static_cast<size_t>(i)];
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                char label[96];
                monster_label(label, sizeof label, row.id, row.card, row.name, row.in_team != 0, "  (team)");
                menu_table_text_fitted(label);
                if (ImGui::IsItemHovered()) {
                    // A name cut at the column's edge leads the stats, whole.
                    if (ImGui::GetItemRectSize().x + 0.5f < ImGui::CalcTextSize(label).x)
                        ImGui::SetTooltip("%s\nHP %d   ATK %d   DEF %d", label, row.hp, row.attack, row.defence);
                    else
                        ImGui::SetTooltip("HP %d   ATK %d   DEF %d", row.hp, row.attack, row.defence);
                }
                ImGui::TableNextColumn();
                ImGui::Text("%d", row.level);
                ImGui::TableNextColumn();
                char button[40];
                // The monster's id after "##m" tells the buttons apart: their visible text is the
                // same in each row, and equal labels would share one id.
                std::snprintf(button, sizeof button, "Raise to %d##m%d", target, row.id);
                // A monster at or above the target has nothing to gain, so its button is greyed.
                ImGui::BeginDisabled(row.level >= target);
                if (ImGui::SmallButton(button)) {
                    cheats_raise_monsters(kModeOne, static_cast<uint32_t>(row.id), target);
                    after_action();
                }
                ImGui::EndDisabled();
            }
        }
        // Called only when the table was opened, while EndChild below must follow BeginChild in
        // any case.
        menu_table_end();
    }
    ImGui::EndChild();
}

// One line and one button for each marshal of the story. The raise call and the button's id use
// the row's slot; the marshal's number serves only as a name where none is given.
void cheats_window_marshal_list(int32_t target) {
    keep_fresh();
    for (const CheatMarshalRow& row : g_lists.marshals) {
        char name[kCheatNameBytes + 16];
        if (row.name[0] != '\0') std::snprintf(name, sizeof name, "%s", row.name);
        else std::snprintf(name, sizeof name, "Marshal %d", row.marshal);
        menu_text_bullet("%s  (level %d%s)", name, row.level, row.unlocked ? "" : ", locked");
        char button[40];
        std::snprintf(button, sizeof button, "To level %d##s%d", target, row.slot);
        menu_same_line_if_fits(button);
        // Greyed for a locked marshal as well as for one that has reached the target.
        ImGui::BeginDisabled(row.level >= target || !row.unlocked);
        if (ImGui::SmallButton(button)) {
            cheats_raise_marshals(kModeOne, row.slot, target);
            after_action();
        }
        ImGui::EndDisabled();
    }
}

// Draws the list of monsters, the level and the two give buttons. The pick is kept in the cache's
// gift_row, while the level belongs to the caller and is changed in place.
void cheats_window_gift_pick(int32_t* level, bool in_game) {
    keep_fresh();
    const int32_t count = static_cast<int32_t>(g_lists.gifts.size());
    // A refresh can leave fewer rows than the kept index needs. With no rows the upper bound is
    // max(-1, 0) = 0, so the index is 0 and must not be used without looking at the count.
    g_lists.gift_row = std::clamp(g_lists.gift_row, 0, std::max(count - 1, 0));
    auto label_of = [](const CheatGiveRow& row, char* out, size_t size) {
        monster_label(out, size, row.id, row.card, row.name, row.had != 0, "  (have)");
    };
    char preview[96] = "-";
    if (count > 0) label_of(g_lists.gifts[static_cast<size_t>(g_lists.gift_row)], preview, sizeof preview);
    // The list holds its longest entry whole, as the settings' lists do.
    float widest = ImGui::CalcTextSize(preview).x;
    // Measures the labels as they are shown, with the "(have)" mark, since that can make an entry
    // the longest.
    for (const CheatGiveRow& row : g_lists.gifts) {
        char label[96];
        label_of(row, label, sizeof label);
        widest = std::max(widest, ImGui::CalcTextSize(label).x);
    }
    menu_label_set_widths(menu_combo_width(widest), menu_combo_width(widest));
    menu_label("Monster", nullptr, menu_palette().muted_text);
    // Gathers the new pick while gift_row stays the same through the loop, so that only one entry
    // is drawn as the selected one in this frame.
    int32_t chosen = g_lists.gift_row;
    if (menu_combo_begin("##givemon", preview)) {
        for (int32_t i = 0; i < count; ++i) {
            char label[96];
            label_of(g_lists.gifts[static_cast<size_t>(i)], label, sizeof label);
            // The row's index becomes part of the id, so entries with the same label stay
            // separate.
            ImGui::PushID(i);
            if (menu_combo_item(label, i == g_lists.gift_row)) chosen = i;
            if (i == g_lists.gift_row) ImGui::SetItemDefaultFocus();
            ImGui::PopID();
        }
        menu_combo_end();
    }
    // An empty list takes its step too, or the next list on the page would.
    g_lists.gift_row = menu_combo_step(chosen, count);
    menu_slider_int_row("Level##givelevel", level, 1, 99, "%d",
                        "The level the monster joins at, as a mission's gift: its stats come from the game's own "
                        "level-ups.");
    // An empty list counts as "have". The test comes first, so that no row is read then, and it
    // greys the button whose action reads the row again.
    const bool have = count == 0 || g_lists.gifts[static_cast<size_t>(g_lists.gift_row)].had != 0;
    ImGui::BeginDisabled(have);
    if (menu_button("Give this monster")) {
        // Passes the monster's id from the row, not its place in the list.
        cheats_give_monster(static_cast<uint32_t>(g_lists.gifts[static_cast<size_t>(g_lists.gift_row)].id), *level);
        after_action();
    }
    ImGui::EndDisabled();
    menu_same_line_if_fits("Give every monster I don't have");
    if (menu_button("Give every monster I don't have")) {
        cheats_give_all(*level);
        after_action();
    }
    menu_item_help("The roster holds one of each monster: a monster you have is never given again (that would reset "
                   "it). New monsters are in no team: put them into one in Diro Veza Du.");
    int32_t had = 0;
    for (const CheatGiveRow& row : g_lists.gifts) had += row.had ? 1 : 0;
    if (in_game) menu_text_muted("You have %d of the %d monsters of the roster.", had, count);
}

// One button for all marshals and one for each that is still locked. Outside a game an empty list
// takes the place of the cached rows, so the text for no story is shown and nothing can be
// unlocked.
void cheats_window_unlock_list(bool in_game) {
    keep_fresh();
    // Before a game the start units are the start-up story's, which no one is playing.
    static const std::vector<CheatUnlockRow> kNone;
    const std::vector<CheatUnlockRow>& unlocks = in_game ? g_lists.unlocks : kNone;
    if (unlocks.empty()) menu_text_muted("No story is in progress.");
    // False for an empty list too, which greys the button below in both cases: no story, or no one
    // left to unlock.
    const bool any_locked = std::any_of(unlocks.begin(), unlocks.end(),
                                        [](const CheatUnlockRow& row) { return !row.unlocked; });
    ImGui::BeginDisabled(!any_locked);
    if (menu_button("Unlock every marshal of this story")) {
        cheats_unlock_marshals(0, 0);
        after_action();
    }
    ImGui::EndDisabled();
    menu_item_help("Through the game's own unlock (the scripts' \"start unit\"): the marshal joins with the story's "
                   "team for that slot. A monster of that team you already have in another team stays there.");
    for (const CheatUnlockRow& row : unlocks) {
        menu_text_bullet("%s  (%s)", row.name[0] != '\0' ? row.name : "Marshal", row.unlocked ? "unlocked" : "locked");
        // An unlocked marshal has only its line of text, without a button.
        if (row.unlocked) continue;
        char button[24];
        std::snprintf(button, sizeof button, "Unlock##u%d", row.slot);
        menu_same_line_if_fits(button);
        if (ImGui::SmallButton(button)) {
            cheats_unlock_marshals(kModeOne, static_cast<uint32_t>(row.slot));
            after_action();
        }
    }
}

// Lets the player pick a card by name. The index lives with the caller, and it is clamped here
// first because the list may have changed since the last frame.
void cheats_window_card_pick(int32_t* card) {
    keep_fresh();
    const int32_t count = static_cast<int32_t>(g_lists.cards.size());
    *card = std::clamp(*card, 0, std::max(count - 1, 0));
    // Starts from the "-" that an empty list shows, so the box has a width even without cards.
    float widest = ImGui::CalcTextSize("-").x;
    for (const std::string& name : g_lists.cards) widest = std::max(widest, ImGui::CalcTextSize(name.c_str()).x);
    menu_label_set_widths(menu_combo_width(widest), menu_combo_width(widest));
    menu_label("Card", nullptr, menu_palette().muted_text);
    int32_t chosen = *card;
    if (menu_combo_begin("##cardpick", count > 0 ? g_lists.cards[static_cast<size_t>(*card)].c_str() : "-")) {
        for (int32_t i = 0; i < count; ++i) {
            ImGui::PushID(i);
            if (menu_combo_item(g_lists.cards[static_cast<size_t>(i)].c_str(), i == *card)) chosen = i;
            ImGui::PopID();
        }
        menu_combo_end();
    }
    *card = menu_combo_step(chosen, count);  // taken also when empty, as the gift list's
}

void cheats_window_card_stock() {
    menu_text_muted("%d of %d card places used.", cheats_card_count(), kStockPlaces);
}

// Gives the page's own buttons the same step that the buttons in these lists take after an action.
void cheats_window_after_action() { after_action(); }

// Makes the next keep_fresh read the monsters and marshals again, without a toast; the gifts,
// unlocks and card names keep their own time.
void cheats_window_drop_levels() { g_lists.levels_valid = false; }

}  // namespace menu
