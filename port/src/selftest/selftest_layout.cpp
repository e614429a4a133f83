// Screen layout and settings: the viewport snapped to whole pixels, the settings
// registry with a settings file of its own, and the widescreen HUD analysis that
// anchors every 2-D HUD quad (left edge, centre, right edge, the whole screen, or
// following the 3-D view), over single frames and runs of frames.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "port/core/src/game/draw/display_layer.h"
#include "port/core/src/game/draw/hud_anchor.h"
#include "port/src/framegen/blend.h"
#include "port/src/selftest/selftest_scratch.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/settings/settings.h"
#include "port/src/system/file_helpers.h"

namespace {

// Checks three separate things: the viewport snap by comparing edges in window pixels, the
// settings registry by writing, loading, changing and saving a scratch file, and the HUD anchors
// by handing lists of rectangles to hud_place_batch. The HUD tests share the display's state:
// start_hud sets the widescreen mode and the scene, frame begins a pass and returns one anchor for
// each rectangle, and each test ends by setting scene 0 again. Placement looks at earlier frames
// as well, so the order of the calls to frame is part of what is tested.
constexpr float kPixelTolerance = 0.001f;
// selftest.late stands in the file before a setting of that name is registered, and the comment
// and the bogus line must not keep the other two from being read.
constexpr const char kSettingsContent[] = "# comment\nselftest.late = 42\nselftest.count = 7\nbogus line\n";
constexpr size_t kMessageBytes = 160;
constexpr uint32_t kOrthographic = 1;

// Viewport snap ---------------------------------------------------------------

void viewport_snap(SelftestReporter& report) {
    const struct {
        uint32_t w, h;
    } sizes[] = {{853, 480},   {1366, 768},  {1706, 960}, {3413, 1920}, {1280, 720},
                 {1920, 1080}, {2560, 1920}, {640, 480},  {1000, 562}};
    bool aligned_unchanged = true, grows = true, whole = true;
    int off_grid = 0;
    auto on_pixel = [](float v) { return std::fabs(v - std::round(v)) <= kPixelTolerance; };
    for (const auto& size : sizes) {
        // Scales from the game's 640x480 units to window pixels. The 512 unit viewport then ends
        // at 512 * 853 / 640 = 682.4 in an 853 pixel wide window, which is the kind of edge that
        // has to be snapped.
        const float sx = static_cast<float>(size.w) / 640.0f, sy = static_cast<float>(size.h) / 480.0f;
        float x = 0, y = 0, width = 512, height = 512;
        display_snap_viewport(size.w, size.h, &x, &y, &width, &height);
        const float right = (x + width) * sx, bottom = (y + height) * sy;
        const float old_right = 512 * sx, old_bottom = 512 * sy;
        // Both edges have to lie on a pixel for the unchanged case; at 1706x960 the bottom is
        // whole (1024) and the right edge is not (1364.8), so that size counts as off the grid.
        if (on_pixel(old_right) && on_pixel(old_bottom)) {
            aligned_unchanged =
                aligned_unchanged && std::fabs(width - 512) <= 0.0001f && std::fabs(height - 512) <= 0.0001f;
        } else {
            ++off_grid;
        }
        grows = grows && x <= kPixelTolerance && y <= kPixelTolerance && right >= old_right - 0.01f &&
                bottom >= old_bottom - 0.01f;
        whole = whole && std::fabs(right - std::round(right)) <= 0.01f &&
                std::fabs(bottom - std::round(bottom)) <= 0.01f && right - old_right < 1.01f &&
                bottom - old_bottom < 1.01f;
    }
    report.check(aligned_unchanged,
                 "viewport snap: a viewport that already lies on pixel borders (640x480, 1280x720, "
                 "1920x1080, 2560x1920) is unchanged");
    report.check(off_grid == 5 && grows,
                 "viewport snap: at 853x480, 1000x562, 1366x768, 1706x960 and 3413x1920 it "
                 "grows, and never gets smaller than the game's viewport");
    report.check(whole, "viewport snap: the snapped edges are whole pixels and it grew by less than one pixel");
}

// Settings file ---------------------------------------------------------------

const char* const kColours[] = {"red", "green", "blue", nullptr};
// These are registered by address, so they live in static storage. A Choice default is an index
// into its names, 1 being green, and the list of names ends with a null pointer.
const SettingDesc kSelftestSettings[] = {
    {.key = "selftest.flag", .type = SettingType::Bool, .section = "Self test", .label = "Flag", .int_default = 1},
    {.key = "selftest.count",
     .type = SettingType::Int,
     .label = "Count",
     .int_default = 5,
     .int_min = 1,
     .int_max = 10},
    {.key = "selftest.ratio",
     .type = SettingType::Float,
     .label = "Ratio",
     .float_default = 0.5f,
     .float_min = 0.0f,
     .float_max = 1.0f},
    {.key = "selftest.colour", .type = SettingType::Choice, .label = "Colour", .int_default = 1, .choices = kColours},
    {.key = "selftest.name", .type = SettingType::Text, .label = "Name", .text_default = "default"},
    {.key = "selftest.late", .type = SettingType::Int, .label = "Late", .int_default = 0, .int_min = 0, .int_max = 100},
};

// Reads at most 65535 bytes in one go. A file that cannot be opened gives an empty string, the
// same as an empty file.
std::string read_text(const char* path) {
    std::string text;
    if (FILE* f = std::fopen(path, "rb")) {
        char buffer[65535];
        text.assign(buffer, std::fread(buffer, 1, sizeof buffer, f));
        std::fclose(f);
    }
    return text;
}

void settings_file(SelftestReporter& report) {
    // Copied into a string of its own before the path is changed; a null path becomes an empty
    // one, since a std::string must not be built from null.
    const std::string kept_path = settings_file_path() ? settings_file_path() : "";
    // In the run's own folder: self tests may run side by side.
    const std::string file = selftest_scratch_path("layout.ini");
    // Without it the settings would be saved over the player's own file.
    if (file.empty()) {
        report.check(false, "settings: the self test has no folder of its own to write its settings file in");
        return;
    }
    const char* const kSettingsFile = file.c_str();
    settings_set_file_path(kSettingsFile);
    std::remove(kSettingsFile);
    if (FILE* f = std::fopen(kSettingsFile, "wb")) {
        std::fwrite(kSettingsContent, 1, sizeof kSettingsContent - 1, f);
        std::fclose(f);
    }
    // Loaded before the settings are registered: that is what makes selftest.late a value that
    // waits for its definition.
    settings_load();
    for (const SettingDesc& desc : kSelftestSettings)
        if (settings_find_descriptor(desc.key) == nullptr) settings_register(&desc);

    report.check(settings_get_int("selftest.late") == 42,
                 "a value waiting in the file is applied when its setting is defined");
    report.check(
        settings_get_int("selftest.count") == 7 && settings_get_source("selftest.count") == SettingSource::File,
        "a value from the file replaces the default and says so");
    report.check(
        settings_get_int("selftest.flag") == 1 && settings_get_source("selftest.flag") == SettingSource::Default,
        "an untouched setting has its default");
    report.check(settings_get_float("selftest.ratio") == 0.5f &&
                     std::strcmp(settings_get_string("selftest.name"), "default") == 0,
                 "float and string defaults");
    report.check(std::strcmp(settings_get_choice_name("selftest.colour"), "green") == 0,
                 "an enum default is an index into its names");
    const uint32_t generation = settings_generation();
    // 99 is above the maximum of 10, so 10 is stored; the 1 says that the value changed from 7.
    report.check(settings_set_int("selftest.count", 99) == 1 && settings_get_int("selftest.count") == 10,
                 "an int is clamped to its range");
    const uint32_t changed = settings_generation();
    report.check(changed != generation, "a change moves the generation counter");
    report.check(settings_set_int("selftest.count", 10) == 0 && settings_generation() == changed,
                 "setting the same value changes nothing");
    char message[kMessageBytes];
    auto from_text = [&](const char* key, const char* text, SettingSource source) {
        // Emptied before each call, so that the search for "red" below cannot find an older
        // message.
        message[0] = '\0';
        return settings_set_from_text(key, text, source, message, sizeof message);
    };
    report.check(
        from_text("selftest.colour", "blue", SettingSource::Program) == 1 && settings_get_int("selftest.colour") == 2,
        "an enum is set by name");
    report.check(
        from_text("selftest.colour", "0", SettingSource::Program) == 1 && settings_get_int("selftest.colour") == 0,
        "an enum is set by index");
    report.check(from_text("selftest.colour", "purple", SettingSource::Program) == 0 && std::strstr(message, "red"),
                 "an unknown enum name is refused and the message lists the names");
    report.check(
        from_text("selftest.flag", "off", SettingSource::Program) == 1 && settings_get_int("selftest.flag") == 0,
        "a bool accepts off");
    report.check(from_text("selftest.count", "ten", SettingSource::Program) == 0,
                 "text that is not a number is refused");
    report.check(settings_set_float("selftest.ratio", 3.0f) == 1 && settings_get_float("selftest.ratio") == 1.0f,
                 "a float is clamped");
    settings_set_int("selftest.late", 11);
    // Two values now exist for one setting, 11 set in code and 77 from the command line. Reads
    // give 77, and the save below has to write 11.
    from_text("selftest.late", "77", SettingSource::CommandLine);
    report.check(
        settings_get_int("selftest.late") == 77 && settings_get_source("selftest.late") == SettingSource::CommandLine,
        "a command-line value overrides the saved one");
    report.check(settings_has_unsaved_changes() == 1, "changes that the file does not have yet are reported");
    report.check(settings_save() == 1, "the file is written");
    report.check(settings_has_unsaved_changes() == 0, "after a save there is nothing left to write");
    const std::string text = read_text(kSettingsFile);
    report.check(
        text.find("selftest.late = 11") != std::string::npos && text.find("selftest.late = 77") == std::string::npos,
        "the file keeps the saved value, not the override");
    report.check(text.find("selftest.colour = red") != std::string::npos, "an enum is written by name");
    // Moves selftest.late away from its saved value without saving, so that the 11 found after the
    // load can only have come from the file.
    from_text("selftest.late", "5", SettingSource::Program);
    settings_reset("selftest.count");
    report.check(settings_get_int("selftest.count") == 5, "reset goes back to the default");
    settings_load();
    report.check(settings_get_int("selftest.late") == 11 && settings_get_int("selftest.colour") == 0,
                 "loading the file again restores what was saved");
    // The scratch file goes and the old path comes back, so later saves no longer aim at this
    // test's folder.
    std::remove(kSettingsFile);
    settings_set_file_path(kept_path.c_str());
}

// HUD anchors -----------------------------------------------------------------

struct Quad {
    // The origin is the middle of the screen: x runs from -320 on the left to 320 on the right, y
    // from -240 at the top to 240 at the bottom. The defaults below let a list stop after four
    // numbers; a fifth and sixth set the texture size.
    float x0, y0, x1, y1;
    uint32_t tex_width = 24, tex_height = 24;
    uint32_t source = 1;  // 0 a solid fill, 1 a texture, 2 a screen capture
    bool over_3d = false;
    bool cursor = false;
};

Quad cursor_piece(float x0, float y0, float x1, float y1) {
    Quad q{x0, y0, x1, y1, 256, 256};
    q.cursor = true;
    return q;
}

constexpr uint32_t kRectKind = 7;
constexpr uint32_t kRectVertices = 2;

// Turns each rectangle into a HudItem and places them in one batch, because the anchor of one can
// depend on its neighbours. Answers keep the order of the input, so a[3] below belongs to the
// fourth rectangle.
std::vector<int32_t> classify(const std::vector<Quad>& quads) {
    std::vector<HudItem> items(quads.size());
    for (size_t i = 0; i < quads.size(); ++i) {
        const Quad& q = quads[i];
        HudItem& item = items[i];
        item = HudItem{};
        item.x0 = q.x0, item.y0 = q.y0, item.x1 = q.x1, item.y1 = q.y1;
        item.kind = kRectKind;
        item.vertex_count = kRectVertices;
        item.textured = q.source != 0;
        item.tex_width = q.source ? q.tex_width : 0;
        item.tex_height = q.source ? q.tex_height : 0;
        item.tex_source = q.source;
        item.over_3d = q.over_3d;
        item.cursor = q.cursor;
    }
    std::vector<int32_t> anchors(quads.size(), -1);
    hud_place_batch(items.data(), static_cast<int32_t>(items.size()), anchors.data());
    return anchors;
}

// One frame of the HUD pass: the pass begins, the quads are classified.
std::vector<int32_t> frame(const std::vector<Quad>& quads) {
    // Beginning a pass for each call is what separates one frame from the next in the tests that
    // watch anchors over time.
    display_hud_pass(3);
    return classify(quads);
}

uint32_t anchor_changes() {
    HudStats stats{};
    display_get_hud_stats(&stats);
    return stats.anchor_changes;
}

void start_hud(int32_t scene) {
    display_set_widescreen(0, 1, 1);
    display_hud_pass(0);
    display_set_hud_scene(scene);
    display_hud_pass(3);
}

// Counterpart of start_hud: leaves the pass, then sets scene 0 and the widescreen arguments
// without HUD placement, so that the next test does not inherit them.
void end_hud() {
    display_hud_pass(0);
    display_set_hud_scene(0);
    display_set_widescreen(0, 0, 1);
}

void anchors_in_one_frame(SelftestReporter& report) {
    start_hud(3);
    const Quad full_screen{-320, -240, 320, 240};
    Quad fill = full_screen;
    fill.source = 0;
    Quad low_res = full_screen;
    low_res.tex_width = 256, low_res.tex_height = 192;
    Quad capture = full_screen;
    // Same size as the 640x480 picture further down; only source 2 marks this one as a capture,
    // and that decides between stretch and centre.
    capture.tex_width = 640, capture.tex_height = 480, capture.source = 2;
    const std::vector<int32_t> a = classify({{-304, 136, -296, 144},
                                             {-296, 144, -112, 208},
                                             {-198, 142, -180, 164, 240, 552},
                                             {-96, 136, -88, 144},
                                             {-88, 144, 88, 208},
                                             {112, 136, 120, 144},
                                             {120, 144, 296, 208},
                                             {-96, -216, 96, -140},
                                             fill,
                                             low_res,
                                             capture});
    report.check(a[1] == kAnchorLeft && a[2] == kAnchorLeft,
                 "a panel with its text and a window frame piece sticks to the left edge");
    // Piece 0 ends at (-296, 144), the very point where panel 1 begins; sharing that corner is
    // enough to join them.
    report.check(a[0] == a[1], "a corner piece that only touches the panel body gets the panel's anchor");
    report.check(a[3] == kAnchorCentre && a[4] == kAnchorCentre, "the panel in the middle stays in the middle");
    report.check(a[5] == kAnchorRight && a[6] == kAnchorRight, "a panel at the right sticks to the right edge");
    report.check(a[7] == kAnchorCentre, "the enemy's panel at the top centre stays centred");
    // Panel 1 ends at x = -112 and the corner piece 3 starts at -96: a gap of 16 units must keep
    // them apart.
    report.check(a[3] != a[5] && a[3] != a[1], "neighbouring panels 16 units apart are separate groups");
    report.check(a[8] == kAnchorStretch, "a solid screen-sized fill covers the screen");
    report.check(a[9] == kAnchorStretch, "a low-resolution full-screen texture covers the screen");
    report.check(a[10] == kAnchorStretch, "a screen capture covers the screen");

    const std::vector<int32_t> w =
        classify({{-296, -224, -288, -216}, {-288, -224, 288, -216}, {288, -224, 296, -216}});
    report.check(w[0] == kAnchorCentre && w[1] == kAnchorCentre && w[2] == kAnchorCentre,
                 "a 592 units wide window stays centred");
    Quad picture = full_screen;
    picture.tex_width = 640, picture.tex_height = 480;
    // The full-screen picture decides for the panels on it: ones at much the same places were
    // anchored to the edges above, and here they stay centred. The fill is not bound by it.
    const std::vector<int32_t> p = classify({picture, {-304, 128, -176, 224}, {180, 128, 300, 224}, fill});
    report.check(p[0] == kAnchorCentre && p[1] == kAnchorCentre && p[2] == kAnchorCentre,
                 "a 640x480 picture and everything on its screen stay in the middle");
    report.check(p[3] == kAnchorStretch, "a fade over a composed screen still covers the whole screen");

    const Quad panel{-304, 128, -176, 224};
    display_set_hud_scene(5);
    report.check(classify({panel})[0] == kAnchorCentre, "the story scene's portrait frame stays in the middle");
    display_set_hud_scene(1);
    report.check(classify({panel})[0] == kAnchorCentre, "the card menu's panels stay in the middle");
    // Scene 3 again first, where the left panel above was anchored to its edge, so that the centre
    // found next comes from the last widescreen argument alone.
    display_set_hud_scene(3);
    display_set_widescreen(0, 1, 0);
    report.check(classify({panel})[0] == kAnchorCentre, "with hud_anchor = center a left panel stays in the middle");
    display_set_hud_scene(0);
    display_set_widescreen(0, 0, 1);
}

void hud_projections(SelftestReporter& report) {
    // At a share of 1 the left and the centre projection would be the same, so a window that is
    // not wider than 4:3 is noted and passed over.
    const float share = display_get_43_share();
    if (share >= 0.999f) {
        report.note("(the HUD projection checks need a window wider than 4:3: skipped)");
        return;
    }
    float m[4][4] = {};
    // 2 / 640 and, below, 2 / 480: the HUD's 640x480 units fill the range from -1 to 1.
    m[0][0] = 0.003125f;
    m[1][1] = 0.0041666669f;
    m[2][2] = -1.0f / 16384.0f;
    m[2][3] = -1.0f;
    m[3][3] = 1.0f;
    display_hud_pass(3);
    display_set_viewport(0, 0, 640, 480, 0, 1.0f);
    display_set_projection(m, kOrthographic);
    // Each anchor is set once inside the pass, so that its projection has been in use before frame
    // generation is asked about it.
    for (int32_t side : {kAnchorLeft, kAnchorRight, kAnchorCentre}) display_set_anchor(side, 0);
    display_hud_pass(0);
    // Scale and offset for x, y and z. With a share of 0.75 the left edge x = -320 becomes -0.75,
    // and the offset -0.25 moves it to -1, the edge of the view; the centre projection has no
    // offset.
    const float left[6] = {0.003125f * share, -(1.0f - share), m[1][1], 0, m[2][2], m[2][3]};
    const float centre[6] = {0.003125f * share, 0, m[1][1], 0, m[2][2], m[2][3]};
    const float shadow[6] = {0.0082262f, 0.0020214f, 0.010962f, 0, m[2][2], m[2][3]};
    report.check(framegen_is_hud_projection(left) && framegen_is_hud_projection(centre),
                 "the HUD's left and centre projections are known to frame generation as HUD projections");
    report.check(!framegen_is_hud_projection(shadow),
                 "another orthographic camera (a shadow map's) is not taken for the HUD's");
}

void anchors_over_frames(SelftestReporter& report) {
    start_hud(3);
    const Quad marker_quad{-140, 120, -76, 184, 192, 64};
    Quad marker = marker_quad;
    marker.over_3d = true;
    std::vector<int32_t> a = frame({{-296, 144, -112, 208}, marker});
    report.check(a[0] == kAnchorLeft, "a left panel touched by a target marker still sticks to the left edge");
    report.check(a[1] == kAnchorTrack,
                 "a target marker drawn over a 3D object follows the 3D view (TRACK), it is not anchored");

    uint32_t before = anchor_changes();
    bool tracked = true, panels = true;
    for (int i = 0; i < 60; ++i) {
        // The marker's middle goes from -250 in frame 0 to 250 in frame 59, about 8.5 units a
        // frame.
        const float c = static_cast<float>(i) * 500.0f / 59.0f - 250.0f;
        Quad sweep{c - 32, 110, c + 32, 174, 192, 64};
        sweep.over_3d = true;
        a = frame({{-296, 144, -112, 208}, {-88, 144, 88, 208}, {120, 144, 296, 208}, sweep});
        tracked = tracked && a[3] == kAnchorTrack;
        panels = panels && a[0] == kAnchorLeft && a[1] == kAnchorCentre && a[2] == kAnchorRight;
    }
    report.check(tracked, "a target marker sweeping across all three thirds is TRACK in every frame");
    report.check(panels, "the three panels keep left, centre and right while the marker passes over and between them");
    report.check(anchor_changes() == before, "no group changed its anchor from one frame to the next during the sweep");

    bool steady = true;
    for (int i = 0; i < 20; ++i) {
        std::vector<Quad> quads = {{-180, -40, -20, 20}};
        // In even frames the icon touches the window at x = -180. The middle of the pair is then x
        // = -115, that of the window alone -100, on either side of the left third's border at
        // about -106.7.
        if (i % 2 == 0) quads.push_back({-210, -30, -180, 0, 32, 32});
        steady = steady && frame(quads)[0] == kAnchorLeft;
    }
    report.check(steady, "an icon blinking at a window's edge does not flip the window between left and centre");

    // w3_touching overlaps w1 (47 is left of 70) and w2 (80 is below 68), so for one frame all
    // three hang together from -304 to 240.
    const Quad w1{-304, -224, 70, 224}, w2{106, 68, 234, 100}, w3{80, -152, 221, 20}, w3_touching{47, -152, 240, 80};
    frame({w1, w2, w3});
    before = anchor_changes();
    bool touching = true, others = true;
    for (int i = 0; i < 5; ++i) {
        a = frame({w1, w2, i == 2 ? w3_touching : w3});
        const bool expected = a[0] == kAnchorLeft && a[1] == kAnchorRight && a[2] == kAnchorRight;
        (i == 2 ? touching : others) = (i == 2 ? touching : others) && expected;
    }
    report.check(touching,
                 "windows that touch for one frame (one group, rule: centre) stay where they were in that frame");
    report.check(others && anchor_changes() == before, "and no window changed its anchor from one frame to the next");

    const int32_t first = frame({{-310, -20, -190, 20}})[0];
    // The new place has no overlap with the old one, which ended at -190, and the new anchor is
    // expected in this very frame.
    const int32_t moved = frame({{-100, -20, 20, 20}})[0];
    frame({{-100, -20, 20, 20}});
    const int32_t moved_end = frame({{-100, -20, 20, 20}})[0];
    report.check(first == kAnchorLeft && moved == kAnchorCentre && moved_end == kAnchorCentre,
                 "a window that moves to another place takes its new anchor at once");

    const int32_t before_slide = frame({{-250, -20, -50, 20}})[0];
    int32_t slid[3];
    // The new place overlaps the old one from -135 to -50. Unlike the jump above, the first frame
    // still has to say left and the second one centre.
    for (int32_t& anchor : slid) anchor = frame({{-135, -20, 15, 20}})[0];
    report.check(
        before_slide == kAnchorLeft && slid[0] == kAnchorLeft && slid[1] == kAnchorCentre && slid[2] == kAnchorCentre,
        "a window that slides into the middle and stays there is centred one frame later");
    // Called while the widescreen HUD is still switched on; end_hud would turn it off.
    hud_projections(report);
    end_hud();
}

void garrison_screen(SelftestReporter& report) {
    const Quad left{-304, -224, -24, 224}, right{-16, -152, 304, 4};
    start_hud(6);
    uint32_t before = anchor_changes();
    bool windows = true, piece = true;
    auto pulse = [](int i, bool cursor) {
        // A cycle of 20 frames: 13 with a 16 unit piece ending at x = -19, then 7 with an 18 unit
        // piece ending at -17, one unit short of the right window. Both overlap the left window,
        // which ends at -24.
        Quad q = i % 20 < 13 ? cursor_piece(-35, -88, -19, -72) : cursor_piece(-35, -89, -17, -71);
        q.cursor = cursor;
        return q;
    };
    for (int i = 0; i < 100; ++i) {
        const std::vector<int32_t> a = frame({left, right, pulse(i, true)});
        windows = windows && a[0] == kAnchorLeft && a[1] == kAnchorRight;
        piece = piece && a[2] == kAnchorLeft;
    }
    report.check(windows,
                 "garrison screen: the left and right windows keep their edges while the cursor's piece pulses "
                 "next to the right window");
    report.check(piece && anchor_changes() == before,
                 "and the piece stays with its own window, no group changes its anchor in 100 frames");

    display_set_hud_scene(7);
    display_hud_pass(3);
    bool flipped = false;
    for (int i = 0; i < 100; ++i) {
        const std::vector<int32_t> a = frame({left, right, pulse(i, false)});
        flipped = flipped || a[0] != kAnchorLeft || a[1] != kAnchorRight;
    }
    // A control: the flip has to appear when the cursor mark is missing, or the steady result
    // above would prove nothing about the mark.
    report.check(flipped,
                 "(the same piece not marked as the cursor's does join the windows for some frames: the test "
                 "reproduces the flip)");

    display_set_hud_scene(6);
    std::vector<int32_t> a = frame({left, right, cursor_piece(-35, -90, -17, -72)});
    report.check(a[0] == kAnchorLeft && a[1] == kAnchorRight && a[2] == kAnchorLeft,
                 "a cursor piece goes with the window it overlaps, not with the one it touches");
    // Without the left window the piece overlaps nothing and ends one unit before the right
    // window, which then takes it.
    a = frame({right, cursor_piece(-35, -90, -17, -72)});
    report.check(a[0] == kAnchorRight && a[1] == kAnchorRight,
                 "and with the nearest one it touches when it overlaps none");

    bool centred = true;
    for (int i = 0; i < 10; ++i) {
        // The window alone has its middle at x = -105.5; counted together with the piece it would
        // be -116.5, so the piece must not add to the window's extent.
        a = frame({{-210, -40, -1, 40}, cursor_piece(-232, -10, -208, 14)});
        centred = centred && a[0] == kAnchorCentre && a[1] == kAnchorCentre;
    }
    report.check(centred, "a cursor piece sticking out of a window does not change the window's anchor");
    display_set_hud_scene(7);
    for (int i = 0; i < 10; ++i) {
        Quad q = cursor_piece(-232, -10, -208, 14);
        q.cursor = false;
        frame({{-210, -40, -1, 40}, q});
    }
    display_set_hud_scene(6);
    report.check(frame({cursor_piece(-300, -10, -282, 8)})[0] == kAnchorLeft,
                 "a cursor piece with no window near it is anchored by its own place");
    end_hud();
}

}  // namespace

int selftest_layout() {
    SelftestReporter report;
    viewport_snap(report);
    settings_file(report);
    anchors_in_one_frame(report);
    anchors_over_frames(report);
    garrison_screen(report);
    return report.failures();
}
