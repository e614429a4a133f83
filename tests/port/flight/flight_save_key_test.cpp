// The save key starts a save only as a deliberate developer's key press: a key
// down that is not a repeat, in developer mode, while the menu neither binds a
// control nor has a text field taking the keys.
#include <gtest/gtest.h>

#include <SDL3/SDL_events.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/window/events.h"
#include "port/src/app/command_line.h"
#include "port/src/flight/flight_internal.h"
#include "port/src/overlay/menu_calls.h"
#include "port/src/overlay/notices.h"
#include "port/src/settings/settings.h"
#include "port/src/trace/traces.h"
#include "tests/support/run_program.h"

namespace {

// Key events, changed settings and direct save calls go into the shared recorder, and the toasts,
// printed lines and written files that come out are checked. The key test replaces two menu calls
// with ones that read the flags below. The settings test moves the recorder between off, recording
// and saving by hand, since no real save runs there. The last test goes through each refusal and
// then lets one save run on its own thread. Settings, toasts and recorder outlive a test, so each
// clears the settings and puts settings_generation back to -1 at its end.
bool g_rebinding = false;
bool g_text_input = false;

// Wraps an SDL key event the way the platform layer delivers one. The whole SDL_Event is copied as
// bytes, so the payload must have room for all of it, and fields not set here are zero.
PlatformEvent key_event(uint32_t type, SDL_Scancode scancode, bool repeat) {
    SDL_Event sdl{};
    sdl.type = type;
    sdl.key.scancode = scancode;
    sdl.key.repeat = repeat;
    PlatformEvent event{};
    event.type = kPlatformEventSDL;
    std::memcpy(event.payload, &sdl, sizeof sdl);
    return event;
}

TEST(FlightSaveKey, OnlyADeliberateDevelopersPressStartsASave) {
    // The first three fields describe the surroundings, the next three the event, and saves is the
    // expected answer.
    struct Case {
        bool developer;
        bool rebinding;
        bool text_input;
        uint32_t type;
        SDL_Scancode scancode;
        bool repeat;
        bool saves;
        const char* why;
    };
    // Every row after the first differs from it in a single condition, so a row that fails points
    // at the one check that broke.
    const Case cases[] = {
        {true, false, false, SDL_EVENT_KEY_DOWN, SDL_SCANCODE_F10, false, true, "the save key"},
        {true, false, false, SDL_EVENT_KEY_DOWN, SDL_SCANCODE_F10, true, false, "a key repeat"},
        {true, false, false, SDL_EVENT_KEY_UP, SDL_SCANCODE_F10, false, false, "a key release"},
        {true, false, false, SDL_EVENT_KEY_DOWN, SDL_SCANCODE_F9, false, false, "another key"},
        {false, false, false, SDL_EVENT_KEY_DOWN, SDL_SCANCODE_F10, false, false, "without developer mode"},
        {true, true, false, SDL_EVENT_KEY_DOWN, SDL_SCANCODE_F10, false, false, "while a control is bound"},
        {true, false, true, SDL_EVENT_KEY_DOWN, SDL_SCANCODE_F10, false, false, "while a text field has the keys"},
    };
    settings_clear();
    port_register_settings();
    const MenuCalls before = menu_calls();
    // Starting from the installed calls keeps all the others as they were; only the two that the
    // key depends on are replaced.
    MenuCalls calls = before;
    // These lambdas capture nothing and read the globals, so each case changes the menu's answer
    // by setting a flag, without installing the calls again.
    calls.rebinding_active = [] { return g_rebinding ? 1 : 0; };
    calls.ui_wants_text_input = [] { return g_text_input ? 1 : 0; };
    menu_calls_install(calls);
    const int developer_before = trace_developer_mode();
    FlightRecorder& r = flight_recorder();
    // Started without its threads: with the recorder off, a save answers with a toast.
    r.started = true;
    // A generation noted before settings_clear must not make the recorder go on with old values.
    r.settings_generation = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        trace_set_developer_mode(c.developer ? 1 : 0);
        g_rebinding = c.rebinding;
        g_text_input = c.text_input;
        menu_toasts_clear();
        const PlatformEvent event = key_event(c.type, c.scancode, c.repeat);
        test_support::capture_stdout([&] { port_flight_on_event(&event); });
        // The toast is the sign that the key reached the save. The count is asserted because the
        // text of toast 0 is read next.
        ASSERT_EQ(menu_toast_count(), c.saves ? 1 : 0);
        if (c.saves) {
            EXPECT_STREQ(menu_toast_at(0)->text.c_str(), "The flight recorder is off: turn it on in Settings > Developer first");
        }
    }
    r.started = false;
    r.settings_generation = -1;
    trace_set_developer_mode(developer_before);
    menu_calls_install(before);
    menu_toasts_clear();
    settings_clear();
}

TEST(FlightSettings, SwitchingPrintsItsLineAndWaitsWhileASaveRuns) {
    settings_clear();
    port_register_settings();
    FlightRecorder& r = flight_recorder();
    r.settings_generation = -1;
    // Brings the recorder in line with the cleared settings first, so that the line printed later
    // comes from the switch alone.
    port_flight_refresh_settings();
    ASSERT_EQ(r.state.load(), kFlightOff);

    settings_set_int("dev.flight_seconds", 5);
    settings_set_int("dev.flight_scale", 2);
    settings_set_string("dev.flight_key", "F9");
    settings_set_int("dev.flight_enabled", 1);
    // One refresh takes in all four changes and prints a single line; the scale of 2 appears there
    // as "quarter frames".
    std::string out = test_support::capture_stdout([] { port_flight_refresh_settings(); });
    EXPECT_EQ(out, "[flight] recorder on: 5 s, quarter frames, save key F9\n");
    EXPECT_EQ(r.state.load(), kFlightRecording);
    EXPECT_EQ(r.key_scancode, SDL_SCANCODE_F9);

    // Set by hand, as no save thread runs here. The refresh may then only note the new wish in
    // enabled and has to leave the state alone.
    r.state.store(kFlightSaving);
    settings_set_int("dev.flight_enabled", 0);
    out = test_support::capture_stdout([] { port_flight_refresh_settings(); });
    EXPECT_EQ(out, "") << "a save runs: the switch waits for its end";
    EXPECT_EQ(r.state.load(), kFlightSaving);
    EXPECT_FALSE(r.enabled.load()) << "the save's end reads it";

    r.state.store(kFlightRecording);
    // The refresh before cleared this, so it is set again to give the recorder something to switch
    // off. The setting itself is still 0.
    r.enabled.store(true);
    settings_set_string("dev.flight_key", "");
    out = test_support::capture_stdout([] { port_flight_refresh_settings(); });
    EXPECT_EQ(out, "[flight] recorder off\n");
    EXPECT_EQ(r.state.load(), kFlightOff);
    // 0 is SDL_SCANCODE_UNKNOWN, the code SDL gives to no key.
    EXPECT_EQ(r.key_scancode, 0) << "an empty key text is no key";
    r.settings_generation = -1;
    settings_clear();
}

TEST(FlightSave, RefusalsAreToastsAndASaveWritesItsFolderWhileTheGameRuns) {
    test_support::TempDir dir;
    settings_clear();
    port_register_settings();
    // Saves go below this setting's folder, which keeps the recording inside the temporary
    // directory.
    settings_set_string("dev.screenshot_dir", dir.path().c_str());
    settings_set_int("dev.flight_enabled", 1);
    FlightRecorder& r = flight_recorder();
    r.started = true;
    r.settings_generation = -1;
    test_support::capture_stdout([] { port_flight_refresh_settings(); });
    menu_toasts_clear();
    // Answers 1 when a save was started and 0 when it was refused; -1 would mean that the call
    // never stored an answer.
    auto save = [] {
        int started = -1;
        test_support::capture_stdout([&] { started = port_flight_save(); });
        return started;
    };

    // The refusals are tried one by one: first a recorder that cannot work, then one with an empty
    // ring, then one that is already saving.
    r.state.store(kFlightUnavailable);
    std::snprintf(r.unavailable, sizeof r.unavailable, "the device has no usable storage buffers");
    EXPECT_EQ(save(), 0);
    ASSERT_EQ(menu_toast_count(), 1);
    EXPECT_STREQ(menu_toast_at(0)->text.c_str(), "The flight recorder is unavailable: the device has no usable storage buffers");
    menu_toasts_clear();

    r.state.store(kFlightRecording);
    EXPECT_EQ(save(), 0);
    ASSERT_EQ(menu_toast_count(), 1);
    EXPECT_STREQ(menu_toast_at(0)->text.c_str(), "The flight recorder has no frames yet");
    menu_toasts_clear();

    {
        std::lock_guard lock(r.ring_lock);
        for (uint64_t i = 0; i < 2; ++i) {
            FlightFrame* f = port_flight_take_frame(r, 8, 2, i * 1000);
            ASSERT_NE(f, nullptr);
            f->start_ns = i * 1000;
            // No GPU fills these frames, so the test marks their pixels as arrived itself.
            f->pixel_state.store(kPixelsArrived);
        }
    }
    r.saving.store(true);
    EXPECT_EQ(save(), 0);
    EXPECT_EQ(menu_toast_count(), 0) << "a save key press while a save runs shows nothing";
    r.saving.store(false);

    ASSERT_EQ(save(), 1);
    ASSERT_EQ(menu_toast_count(), 1);
    const std::string toast = menu_toast_at(0)->text;
    const std::string prefix = "Saving 2 frames to " + dir.path() + "/flight/";
    EXPECT_EQ(toast.rfind(prefix, 0), 0u) << toast;
    EXPECT_EQ(toast.substr(toast.size() - 4), " ...") << toast;
    // The files and the final state are the save thread's work, so nothing below may be read
    // before it has ended.
    test_support::capture_stdout([&] { r.save_thread.join(); });
    EXPECT_EQ(r.state.load(), kFlightRecording) << "still on: recording again";
    // Cuts the folder out of the toast: "Saving 2 frames to " is 19 characters and " ..." is 4, so
    // the folder's length is the toast's less 23.
    const std::string folder = toast.substr(std::string("Saving 2 frames to ").size(),
                                            toast.size() - std::string("Saving 2 frames to ").size() - 4);
    std::ifstream file(folder + "/summary.txt");
    std::stringstream summary;
    summary << file.rdbuf();
    // Two frames of 8x2 pixels take so few bytes that the ring's size prints as 0 MB.
    EXPECT_NE(summary.str().find("recorder: 3 s, half frames of 8x2, key F10; ring 0 MB for 2 frames;"),
              std::string::npos)
        << summary.str();
    EXPECT_NE(summary.str().find("  dev.flight_enabled = 1\n"), std::string::npos) << summary.str();
    EXPECT_NE(summary.str().find("  dev.flight_scale = half\n"), std::string::npos) << summary.str();
    EXPECT_EQ(summary.str().find("  input."), std::string::npos) << "only the graphics, display, dev and effects keys";

    {
        std::lock_guard lock(r.ring_lock);
        port_flight_empty_ring(r);
        port_flight_drop_frames(r, 0, 0);
    }
    r.started = false;
    r.state.store(kFlightOff);
    r.enabled.store(false);
    // No present came to show the save's result, so it is still waiting and would turn up as a
    // toast in a later test.
    r.pending_flag.store(false);
    r.settings_generation = -1;
    menu_toasts_clear();
    settings_clear();
}

}  // namespace
