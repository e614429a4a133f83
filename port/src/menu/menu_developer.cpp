/*
 * Draws the menu's developer page, and two overlays that can be shown without it: the frame-rate
 * box and the enemy route lines. The page is a run of sections built anew each frame: each reads
 * the current state from the module it reports on and hands a change straight back as a setting, a
 * request or a trace level. Little is kept here between frames, chiefly the flight key field's
 * text while it is edited. The page and the frame-rate box take their figures from the same
 * history of frame times, a ring that is read backwards from its newest entry. Where a row may be
 * too wide for the card, its text is measured first and a narrower layout chosen.
 */
#include "port/src/menu/menu_developer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "imgui.h"
#include "port/src/menu/menu_gamecheck.h"
#include "platform/base/env_switches.h"
#include "platform/base/trace_channels.h"
#include "platform/gfx/renderer.h"
#include "port/core/src/game/draw/gx3d_trace.h"
#include "port/core/src/game/draw/hud_anchor.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/gamedata/events.h"
#include "port/src/card/card_folder.h"
#include "port/src/display/display.h"
#include "port/src/flight/flight_controls.h"
#include "port/src/input/mouse_play.h"
#include "port/src/menu/debug_menu_boot.h"
#include "port/src/menu/menu_kit.h"
#include "port/src/menu/menu_look.h"
#include "port/src/menu/menu_notice.h"
#include "port/src/menu/menu_pages.h"
#include "port/src/menu/menu_rows.h"
#include "port/src/menu/menu_state.h"
#include "port/src/mods/enemy_routes.h"
#include "port/src/mods/route_view.h"
#include "port/src/overlay/notices.h"
#include "port/src/settings/settings.h"
#include "port/src/system/paths.h"

namespace menu {
namespace {

constexpr float kOverlayAlpha = 0.62f;
// The top of the work graph is one 30 Hz logic frame, 1000 / 30 = 33.3 ms: a line that touches it
// has used the whole frame.
constexpr float kGraphMaxMs = 33.3f;
// The most route segments drawn in one frame; it sizes the array and is passed on as the limit.
constexpr int32_t kRouteLinesMax = 2048;

void frame_rate_section() {
    menu_section_heading("Frame rate");
    menu_setting_toggle("dev.overlay");
    MenuFrameStats st{};
    menu_frame_stats(&st);
    menu_text_plain("%.1f fps   frame %.1f ms   work %.1f ms   worst of the last 120: %.1f ms", st.fps,
                    st.last_interval_ms, st.last_work_ms, st.worst_work_ms);
    menu_text_muted("%s", "The game logic runs at 30 Hz and the loop is paced to it; with a higher frame rate "
                          "(Enhancements) the frames in between are presented while the game waits. \"work\" is the "
                          "time one presented frame itself took.");
    // These come from the renderer and not from the frame history above. The last figure counts
    // from the start of the run.
    platform::gfx::FrameStats gfx = platform::gfx::frame_stats();
    menu_text_muted("Platform: %u draw calls (%u merged), %u pipelines created, %u queued; %u draws skipped since start",
                    gfx.draw_calls, gfx.merged_draws, gfx.pipelines_created, gfx.pipelines_queued,
                    gfx.skipped_draws_since_start);
}

// A route line's colour, 0xRRGGBBAA, as the menu library packs it.
ImU32 route_colour(uint32_t rgba) { return IM_COL32(rgba >> 24, (rgba >> 16) & 0xFF, (rgba >> 8) & 0xFF, rgba & 0xFF); }

void routes_section() {
    menu_section_heading("Enemy routes");
    menu_setting_toggle("dev.route_view");
    // A negative count is shown as 0: cast to unsigned as it is, it would become a huge number.
    const int32_t routes = routes_count();
    menu_text_muted("%s of the installed mods %s routes (enemy-routes.md).",
                    menu_count(static_cast<uint64_t>(std::max(routes, 0)), "enemy unit", "enemy units").c_str(),
                    routes == 1 ? "has" : "have");
}

// The edit buffer holds 63 characters and the terminator; a longer stored key is shown cut to
// that.
constexpr size_t kFlightKeyBytes = 64;
// Measured in font heights so that the field grows with the text: at a 20 pixel font it is 120
// pixels wide.
constexpr float kFlightKeyFieldFontHeights = 6.0f;

// The controls' state is read once at the top, and the lines, the enabled buttons and the footer
// all use that one reading, so they agree with each other. What a button or the key field changes
// shows at the next reading, a frame later.
void flight_section() {
    FlightControls c;
    flight_controls_read(&c);
    menu_section_heading(kFlightControlsHeading);
    menu_setting_toggle("dev.flight_enabled");
    menu_text_muted("%s", kFlightControlsIntro);
    menu_setting_slider_int("dev.flight_seconds", nullptr, kFlightControlsSecondsFormat);
    menu_setting_choice("dev.flight_scale");
    // The field holds what is typed until Enter; otherwise it shows the setting.
    static char key[kFlightKeyBytes];
    // Whether the field was active when it was last drawn. It must outlive the frame, because the
    // buffer is refilled before the field is drawn again.
    static bool editing = false;
    // Refilling while the player types would wipe the text. Leaving the field without Enter
    // therefore drops what was typed: the next frame copies the setting back over it.
    if (!editing) {
        const char* stored = settings_get_string("dev.flight_key");
        std::snprintf(key, sizeof key, "%s", stored != nullptr ? stored : "");
    }
    // A row like the settings around it: the label at the left, the field at the right.
    const float field = kFlightKeyFieldFontHeights * ImGui::GetFontSize();
    menu_label_set_widths(field, field);
    const bool hovered = menu_label_plain(kFlightControlsKeyLabel);
    // The field returns true on Enter alone, and the second test runs only then, so a half-typed
    // key is not applied. A refused key is quoted in the message as typed.
    if (ImGui::InputText(kFlightControlsKeyField, key, sizeof key, ImGuiInputTextFlags_EnterReturnsTrue) &&
        !flight_controls_apply_key(key))
        menu_toast("The save key stays as it was: \"%s\" was refused", key);
    // Asks about the item drawn last, so it has to come before the note and the help row, which
    // could draw items of their own.
    editing = ImGui::IsItemActive();
    menu_text_field_note(kFlightControlsKeyField);
    menu_item_help_row(kFlightControlsKeyHelp, hovered);
    menu_row_highlight();
    menu_text_plain("%s", c.state_line);
    if (c.show_reason) menu_text_plain("%s", c.status.unavailable_reason);
    if (c.show_figures) {
        menu_text_muted("%s", c.held_line);
        menu_text_muted("%s", c.captured_line);
    }
    // Disabled buttons are still drawn and keep their place, so the section does not jump when
    // they become usable.
    ImGui::BeginDisabled(!c.buttons_enabled);
    if (menu_button(kFlightControlsSaveNow)) flight_controls_save_now();
    // The next button's label is passed so that its width is known before it is drawn; the text
    // here and the button's must stay the same.
    menu_same_line_if_fits(kFlightControlsClear);
    if (menu_button(kFlightControlsClear)) flight_controls_clear();
    ImGui::EndDisabled();
    menu_text_muted_path(PathText{c.footer_line, {c.footer_path}});
    if (c.show_last_message) menu_text_plain_path(PathText{c.status.last_message, {c.status.last_message_path}});
}

void tools_section() {
    menu_section_heading("Tools");
    if (menu_button("Take screenshot")) menu_request_screenshot();
    menu_same_line_if_fits("Save settings now");
    if (menu_button("Save settings now")) menu_settings_save_now();
    menu_text_muted("%s", "The menu steps aside for a moment, so the picture is the game alone.");
    menu_text_muted_path("Settings file: ", settings_file_path());
    // With --data-dir or in the per-user folder it is not in the game's folder.
    menu_text_muted_path("Screenshots: ", menu_screenshot_folder().c_str());
    char card_folder[kCardFolderBytes];
    // The line is left out when there is no folder to name for slot A.
    if (card_slot_a_folder(card_folder, sizeof card_folder)) menu_text_muted_path("Memory card (slot A): ", card_folder);
    const char* card_dir = card_dir_setting();
    // Null and empty both mean that the folder is not redirected.
    if (card_dir != nullptr && *card_dir)
        menu_text_warning("%s", "The memory card folder is redirected by card.dir / --card-dir.");
}

// The buttons do not change the scene themselves. They leave a request, which is carried out when
// the game reaches a quiet moment, and close the menu. While one request waits both buttons are
// disabled, so a second cannot replace it except by the cancel button.
void debug_menu_section() {
    menu_section_heading("The original debug menu (scene -1)");
    // Read once, so that the buttons and the notes below go by the same answer even in the frame
    // in which a button is pressed.
    int32_t pending = debug_menu_pending_request();
    ImGui::BeginDisabled(pending != kDebugMenuNone || !debug_menu_can_open());
    if (menu_button("Open the debug menu")) {
        debug_menu_request(kDebugMenuOpen);
        menu_set_open(false);
    }
    ImGui::EndDisabled();
    menu_item_help("Starts the developers' menu left in the game, on top of the scene you are in (title, hub, map, "
                   "card menus, movie). Up/Down choose a row, Left/Right a digit, C-stick up/down change the digit, "
                   "C-stick left/right the value, A runs the row. Not from a battle: the battle would start again "
                   "from the debug values when you come back.");
    int32_t shown = debug_menu_top_scene();
    menu_same_line_if_fits("Leave it");
    // Leaving makes sense only from the debug menu, scene -1, or its PREVIEW, scene 0. With scene
    // 5 on top, for example, the button is disabled.
    ImGui::BeginDisabled(pending != kDebugMenuNone || (shown != -1 && shown != 0));
    if (menu_button("Leave it")) {
        debug_menu_request(kDebugMenuLeave);
        menu_set_open(false);
    }
    ImGui::EndDisabled();
    menu_item_help("Back to the scene underneath (START does the same in the menu and in its PREVIEW scene). At the "
                   "bottom of the scene stack (started in the menu) it goes to the title.");
    // This button exists only while a request waits; asking for kDebugMenuNone puts "no request"
    // in its place.
    if (pending != kDebugMenuNone) {
        menu_same_line_if_fits("Cancel the request");
        if (menu_button("Cancel the request")) debug_menu_request(kDebugMenuNone);
        menu_item_help("The request waits until no scene change, fade, cut-scene, memory card screen or pause is in "
                       "progress.");
    }
    menu_text_muted("Shown scene: %d%s%s", shown, shown == -1 ? " (debug menu)" : shown == 0 ? " (PREVIEW, scene 0)" : "",
                    pending != kDebugMenuNone ? "   (request waiting for a quiet moment)" : "");
    menu_setting_toggle("dev.debug_menu_boot");
    menu_text_muted("%s", "The scene underneath is entered again when you leave: that is how the game's own scene "
                          "stack works. START leaves the menu and its PREVIEW scene. Every row is explained in "
                          "docs/debug-menu.md.");
}

// Any value other than the two named reads as unknown, so a new origin needs a case here to get a
// text of its own.
const char* developer_origin_text(DolTableOrigin origin) {
    switch (origin) {
        case DolTableOrigin::retail: return "as in the retail game";
        case DolTableOrigin::changed: return "changed";
        default: return "unknown (no retail digest)";
    }
}

// A build without the retail digest reads every disc as "not the retail one": it
// cannot call the disc edited.
const char* dol_state_text(int32_t state) {
    // State 1 is the retail file and state 2 one that is not known to be it; every other value is
    // told as no disc. Only state 2 needs the second question, whether there was a digest to
    // compare with.
    if (state == 1) return "the retail main.dol: its tables and text (the program has none of its own)";
    if (state != 2) return "no disc image open: no game data";
    return doldata_retail_digest_known()
               ? "an edited main.dol: its tables and text, each one checked"
               : "a main.dol not compared with the retail game (no retail digest in this build): its tables and "
                 "text, each one checked";
}

// One table's texts, made ready before the layout is chosen so that the strings measured are the
// very ones drawn. The status is only pointed to, the origin is a fixed text, and the detail is
// the row's own copy.
struct DolRow {
    const DolTableStatus* status;
    const char* origin;
    char detail[kDolMessageBytes];
};

// One row per table: its name, where it comes from, and its address and size (or
// why it was not read), in three columns where they fit side by side; on a card too
// narrow for them each table is its name with the rest under it, so that no cell is
// squeezed or cut.
void doldata_table() {
    // All rows are gathered and measured before the first is drawn, since the choice between
    // columns and a list depends on the widest text in each column.
    DolRow rows[kDolTableCount];
    int32_t count = 0;
    float widest[3] = {};
    for (int32_t i = 0; i < kDolTableCount; ++i) {
        const DolTableStatus* t = doldata_table_status(i);
        // A table without a status gets no row. The rows stay packed, so count can be lower than
        // kDolTableCount and the loops below must run to count.
        if (!t) continue;
        DolRow& row = rows[count++];
        row.status = t;
        row.origin = t->read ? developer_origin_text(t->origin) : "not read";
        if (t->read) std::snprintf(row.detail, sizeof row.detail, "0x%08X, %u bytes", t->address, t->size);
        else std::snprintf(row.detail, sizeof row.detail, "%s", t->message);
        widest[0] = std::max(widest[0], ImGui::CalcTextSize(t->name).x);
        widest[1] = std::max(widest[1], ImGui::CalcTextSize(row.origin).x);
        // A check message wraps in its column; the address and size never do.
        if (t->read) widest[2] = std::max(widest[2], ImGui::CalcTextSize(row.detail).x);
    }
    const ImGuiStyle& style = ImGui::GetStyle();
    // Three columns with padding on both sides: with a padding of 4 pixels that is 3 * 2 * 4 = 24.
    const float cells = 3 * 2 * style.CellPadding.x;
    // The table is begun only if the widths fit. If it cannot be begun either, the list below is
    // drawn, and menu_table_end is not called for it.
    if (widest[0] + widest[1] + widest[2] + cells <= ImGui::GetContentRegionAvail().x &&
        menu_table_begin("##doldata", 3, ImGuiTableFlags_SizingFixedFit)) {
        ImGui::TableSetupColumn("table", ImGuiTableColumnFlags_WidthFixed);
        ImGui::TableSetupColumn("origin", ImGuiTableColumnFlags_WidthFixed);
        // The first two columns keep the width of their text and this one takes what is left,
        // which gives a long check message room to wrap.
        ImGui::TableSetupColumn("detail", ImGuiTableColumnFlags_WidthStretch);
        for (int32_t i = 0; i < count; ++i) {
            const DolRow& row = rows[i];
            menu_table_next_row();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(row.status->name);
            ImGui::TableNextColumn();
            if (!row.status->read) menu_text_warning("%s", row.origin);
            else menu_text_plain("%s", row.origin);
            ImGui::TableNextColumn();
            ImGui::PushStyleColor(ImGuiCol_Text, menu_palette().muted_text);
            menu_text_wrapped(row.detail);
            ImGui::PopStyleColor();
        }
        menu_table_end();
        // The rows are all drawn by now; going on would list them a second time.
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const DolRow& row = rows[i];
        menu_text_plain("%s", row.status->name);
        ImGui::Indent();
        // For a table that was not read, the origin says so as a warning and the detail is the
        // reason, on a line of its own.
        if (!row.status->read) {
            menu_text_warning("%s", row.origin);
            menu_text_muted("%s", row.detail);
        } else {
            menu_text_muted("%s; %s", row.origin, row.detail);
        }
        ImGui::Unindent();
    }
}

// A digest is one word: when the line cannot hold it whole it goes under "SHA-1",
// and in two halves where even a line of its own is too narrow, never cut at the edge.
void sha1_line(const char* sha1) {
    // Room for the label, the 40 digits of a SHA-1 and the terminator.
    char line[96];
    std::snprintf(line, sizeof line, "SHA-1 %s", sha1);
    const float avail = ImGui::GetContentRegionAvail().x;
    if (ImGui::CalcTextSize(line).x <= avail) {
        menu_text_muted("%s", line);
        return;
    }
    menu_text_muted("%s", "SHA-1");
    const size_t length = std::strlen(sha1);
    // Without the label the digest may still fit whole. A text of fewer than two characters has no
    // halves and is drawn as it is.
    if (ImGui::CalcTextSize(sha1).x <= avail || length < 2) {
        menu_text_muted("%s", sha1);
        return;
    }
    // 40 digits give 20 and 20; an odd length would leave the extra one in the second half. The
    // precision in the format below must be an int, hence the cast.
    const int half = static_cast<int>(length / 2);
    menu_text_muted("%.*s", half, sha1);
    menu_text_muted("%s", sha1 + half);
}

void game_data_section() {
    menu_section_heading("Game data (the disc's main.dol)");
    int32_t state = doldata_dol_state();
    menu_text_plain("%s", dol_state_text(state));
    const char* sha1 = doldata_dol_sha1();
    // Without a digest, null or empty, the line is left out.
    if (sha1 && *sha1) sha1_line(sha1);
    int32_t events = events_state();
    menu_text_muted("Cut-scenes: %s", events == 1   ? "the disc's main.dol"
                                      : events == 2 ? "the disc's main.dol (code patch \"More cut-scene numbers\")"
                                                    : "not read");
    // Only a main.dol that is not known to be the retail one gets the count and the list of
    // tables.
    if (state == 2) {
        const DolTableSummary summary = doldata_summary();
        char changed[kDolMessageBytes];
        doldata_changed_text(summary, changed, sizeof changed);
        // A number of changed tables is stated only if every table could be compared. With even
        // one unknown, doldata_changed_text supplies the wording.
        if (summary.unknown == 0)
            menu_text_muted("%d of %d tables from the disc, %d of them changed from the retail game", summary.read,
                            kDolTableCount, summary.changed);
        else
            menu_text_muted("%d of %d tables from the disc, %s", summary.read, kDolTableCount, changed);
        doldata_table();
    }
    menu_text_muted("%s", "Data mods apply on top of these tables, cheats on top of the mods. Read once at start.");
}

// The shortest bar asked for, in font heights, so that it stays usable at larger text sizes.
constexpr float kTraceSliderFontHeights = 7.0f;

// Each row shows the channel's level as it is now and writes it back only when the player changes
// it. Nothing here goes through the settings, which is why the levels end with the session.
void trace_section() {
    menu_section_heading("Trace switches (this session only, never saved)");
    menu_text_muted("%s", "Each switch is the PORT_* environment variable of the same name; a value set here lasts "
                          "until the game exits.");
    for (int32_t channel = 0; channel < kTraceChannels; ++channel) {
        const TraceChannelInfo* info = trace_channel_info(channel);
        if (!info) continue;
        char label[160];
        // The part after ## is not shown but belongs to the row's identity in the menu library, so
        // two channels with the same label stay separate rows: channel 3 ends in "##dbg3".
        std::snprintf(label, sizeof label, "%s##dbg%d", info->label, channel);
        int32_t level = trace_level(channel);
        menu_label_set_note(info->variable);
        if (info->is_number) {
            // Wider where the value text would leave the bar too short to use.
            menu_label_fit_slider_int(0, info->max, "%d", kTraceSliderFontHeights * ImGui::GetFontSize());
            if (menu_slider_int_row(label, &level, 0, info->max, "%d", info->help)) trace_set_level(channel, level);
        } else {
            // A switch has no levels: anything but 0 shows as on, and a change writes 1 or 0.
            bool on = level != 0;
            if (menu_toggle_row(label, &on, info->help)) trace_set_level(channel, on ? 1 : 0);
        }
    }
    // The frame after the one the menu saw last, alone.
    const int32_t next = menu_state().frame + 1;
    if (menu_button("Trace the next frame: GX3D")) gx3d_trace_set_range(next, next);
    menu_item_help("Logs the 3D state calls of the next game frame (PORT_TRACE_GX3D=<frame>).");
    menu_same_line_if_fits("Trace the next frame: HUD prims");
    if (menu_button("Trace the next frame: HUD prims")) display_set_hud_trace(next, next);
    menu_item_help("Logs every HUD prim of the next game frame with its box, texture and anchor "
                   "(PORT_TRACE_HUD=<frame>).");
}

// A switch's name as a bullet, its state after it on the line or, when that is
// full, under the name: never back at the bullet's left.
void switch_line(const platform::EnvSwitchInfo& info) {
    menu_text_bullet("%s", info.name);
    menu_item_help(info.help);
    // The left edge is taken now, while the name is still the item drawn last, for the case that
    // the state goes under it.
    const float text_x = ImGui::GetItemRectMin().x;
    // A value the start left out is shown as such: the run goes as if it were not set.
    const char* value = platform::env_switch_raw(info.id);
    // Three cases: no value at all, a value that is there but not in effect, and a value in
    // effect. A switch given 1 and accepted reads "(set: 1)".
    const std::string state = value == nullptr                        ? std::string("(not set)")
                              : platform::env_switch(info.id) == nullptr ? std::string("(set: ") + value + ", left out)"
                                                                         : std::string("(set: ") + value + ")";
    // Where the state would end if it followed on the line: a name ending at 200, a spacing of 8
    // and a text of 70 give 278, which is then compared with the right edge of the content.
    const float right = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + ImGui::CalcTextSize(state.c_str()).x;
    // The content edge is relative to the window, so the window's position is added. The half
    // pixel keeps rounding from pushing down a text that just fits.
    if (right <= ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x + 0.5f) {
        ImGui::SameLine();
        menu_text_muted("%s", state.c_str());
        return;
    }
    // Only the horizontal place is changed; the cursor is already on the next line after the name.
    ImGui::SetCursorScreenPos(ImVec2(text_x, ImGui::GetCursorScreenPos().y));
    menu_text_muted("%s", state.c_str());
}

// Tells whether a switch already has its line in the first list, so that the second does not
// repeat it. The names must match exactly.
bool traces_list_switch(const char* name) {
    for (int32_t i = 0; i < trace_env_switch_count(); ++i)
        if (std::strcmp(trace_env_switch_info(i)->variable, name) == 0) return true;
    return false;
}

// Two lists: the trace switches with a line each, set or not, then whichever other switches have a
// value in effect.
void restart_section() {
    menu_section_heading("Needs a restart");
    menu_text_muted("%s", "Read once when the game starts; set them in the environment or on the command line.");
    for (int32_t i = 0; i < trace_env_switch_count(); ++i)
        switch_line(platform::env_switch_info(trace_env_switch_info(i)->id));
    // The program's other switches are too many to list unset; the ones this run
    // has are shown, so that none that changes the run goes unseen.
    bool any = false;
    for (const platform::EnvSwitchInfo& info : platform::env_switch_table()) {
        // Passes over a switch without a value in effect, and one that the first list has shown.
        if (platform::env_switch(info.id) == nullptr || traces_list_switch(info.name)) continue;
        // The heading waits for the first switch that needs it, so a run without any shows no
        // empty list.
        if (!any) menu_text_muted("%s", "Also set in this run:");
        any = true;
        switch_line(info);
    }
}

}  // namespace

// Averages the rate over the newest frames but looks for the worst work time in the whole history.
// Thirty frames that took 1000 ms together give 30 * 1000 / 1000 = 30 fps. With no frames yet the
// rate is 0, not a division by zero. Returns how many frames were averaged.
int32_t menu_frame_stats(MenuFrameStats* out) {
    const MenuFrameHistory& h = menu_frame_history();
    // Early in a run fewer frames are recorded than the average wants; the smaller number keeps
    // unfilled entries out of it.
    int32_t m = std::min(h.count, kFpsAveragedFrames);
    double sum = 0, worst = 0;
    for (int32_t i = 1; i <= h.count; ++i) {
        // next is the place the coming frame will be written to, so i = 1 is the newest entry.
        // Adding the ring's length keeps the remainder from going negative: with next at 0 the
        // newest is the ring's last entry.
        int32_t at = (h.next - i + kFrameHistory) % kFrameHistory;
        if (i <= m) sum += h.interval_ms[at];
        worst = std::max(worst, static_cast<double>(h.work_ms[at]));
    }
    out->fps = sum > 0 && h.count > 0 ? m * 1000.0 / sum : 0.0;
    out->last_interval_ms = h.last_interval_ms;
    out->last_work_ms = h.last_work_ms;
    out->worst_work_ms = worst;
    return m;
}

// Draws the frame-rate box at the top right, whether or not the menu is open.
void menu_draw_fps_overlay() {
    if (!settings_get_int("dev.overlay") || menu_ui_hidden()) return;
    float s = menu_scale();
    ImVec2 display = ImGui::GetIO().DisplaySize;
    // The margin grows with the menu's scale, 16 pixels at scale 2, and the box moves down by one
    // frame height while the menu is open.
    float y = 8 * s + (menu_is_open() ? ImGui::GetFrameHeight() : 0.0f);
    // The pivot (1, 0) makes the given point the box's top right corner, so the box grows to the
    // left when its text gets wider.
    ImGui::SetNextWindowPos(ImVec2(display.x - 8 * s, y), ImGuiCond_Always, ImVec2(1, 0));
    ImGui::SetNextWindowBgAlpha(kOverlayAlpha);
    // The box takes no clicks, focus or navigation, so it cannot get between the player and the
    // menu, and its place is not saved.
    ImGui::Begin("##overlay", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                     ImGuiWindowFlags_NoMove);
    MenuFrameStats st{};
    menu_frame_stats(&st);
    ImGui::Text("%.1f fps", st.fps);
    ImGui::Text("frame %.1f ms   work %.1f ms   worst %.1f ms", st.last_interval_ms, st.last_work_ms, st.worst_work_ms);
    const MenuFrameHistory& h = menu_frame_history();
    // The graph wants plain values in time order, so the ring is unrolled: with 3 entries and next
    // at 5, it copies places 2, 3 and 4.
    float oldest_first[kFrameHistory];
    for (int32_t i = 0; i < h.count; ++i) oldest_first[i] = h.work_ms[(h.next - h.count + i + kFrameHistory) % kFrameHistory];
    // The scale is fixed from 0 to 33.3 ms and not fitted to the values, so the same height means
    // the same time from one frame to the next.
    ImGui::PlotLines("##busy", oldest_first, h.count, 0, nullptr, 0.0f, kGraphMaxMs, ImVec2(220 * s, 38 * s));
    ImGui::End();
}

// Draws the route lines over the game picture. They are computed in window coordinates and then
// stretched to the menu library's display size, which need not be the same.
void menu_draw_route_overlay() {
    if (!routes_view_enabled() || menu_ui_hidden()) return;
    float w = 0, h = 0;
    mouse_get_window_size(&w, &h);
    // A window without a size has nothing to draw on, and w and h are divisors below.
    if (w <= 0 || h <= 0) return;
    // Static because 2048 lines are a lot for the stack; the contents are filled anew on each
    // call.
    static RouteViewLine lines[kRouteLinesMax];
    const int32_t count = routes_view_lines(lines, kRouteLinesMax, w, h, display_aspect_mode());
    if (count <= 0) return;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // With a window 1280 wide and a display 2560 wide sx is 2, so a point at 100 is drawn at 200.
    // Line widths follow the menu's scale instead.
    const float sx = display.x / w, sy = display.y / h, s = menu_scale();
    // The background list lies behind the library's windows, so the lines do not cover the menu.
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    for (int32_t i = 0; i < count; ++i) {
        const RouteViewLine& l = lines[i];
        list->AddLine(ImVec2(l.x0 * sx, l.y0 * sy), ImVec2(l.x1 * sx, l.y1 * sy), route_colour(l.colour),
                      l.width * s);
    }
}

void menu_developer_page() {
    frame_rate_section();
    routes_section();
    tools_section();
    debug_menu_section();
    flight_section();
    menu_gamecheck_test_page();
    game_data_section();
    trace_section();
    restart_section();
}

void menu_settings_save_now() {
    // The message names the file, and comes only when settings_save reports success.
    if (settings_save()) menu_toast_path(PathText().add("Settings saved to ").add_path(settings_file_path()));
}

}  // namespace menu
