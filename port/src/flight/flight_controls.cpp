/*
 * Turns one status snapshot of the recorder into finished text lines and visibility flags, and
 * passes the page's button actions on to the recorder. The read and both actions decide by the
 * same test, but each action takes a fresh snapshot, because the state can change between drawing
 * a button and pressing it. Nothing is kept here between calls.
 */
#include "port/src/flight/flight_controls.h"

#include <cstdio>
#include <string_view>

#include "port/src/flight/flight_internal.h"
#include "port/src/settings/settings.h"

namespace {

const char* state_name(uint32_t state) {
    switch (state) {
    case kFlightRecording: return "recording";
    case kFlightSaving:
        return "saving (the game keeps running; no new frames are recorded until the files are written)";
    case kFlightUnavailable: return "unavailable";
    default: return "off";
    }
}

// A save in progress disables both buttons, and so does an empty ring.
bool buttons_enabled(const FlightStatus& s) { return s.state == kFlightRecording && s.frames >= 1; }

}  // namespace

void flight_controls_read(FlightControls* out) {
    *out = FlightControls{};
    port_flight_status(&out->status);
    const FlightStatus& s = out->status;
    std::snprintf(out->state_line, sizeof out->state_line, "State: %s", state_name(s.state));
    out->show_reason = s.state == kFlightUnavailable;
    out->show_figures = s.state == kFlightRecording || s.state == kFlightSaving;
    std::snprintf(out->held_line, sizeof out->held_line,
                  "%d frames held (%d with pixels), %.2f s, %.0f MB, %dx%d, %d ticks of pairing data", s.frames,
                  s.frames_with_pixels, s.seconds, s.megabytes, s.width, s.height, s.ticks);
    std::snprintf(out->captured_line, sizeof out->captured_line,
                  "captured %llu; not captured: %llu without a free read-back buffer, %llu other; cost: %.2f ms on the "
                  "game thread, %.2f ms on the render thread",
                  static_cast<unsigned long long>(s.captured), static_cast<unsigned long long>(s.dropped_no_buffer),
                  static_cast<unsigned long long>(s.dropped_other), s.game_ms_per_present, s.render_ms_per_capture);
    out->buttons_enabled = buttons_enabled(s);
    out->show_last_message = s.last_message[0] != '\0';
    const std::string base = port_flight_base_dir();
    std::snprintf(out->footer_line, sizeof out->footer_line, kFlightControlsFooterFormat, base.c_str());
    // The format names the recordings' folder where its base goes in.
    const size_t at = std::string_view(kFlightControlsFooterFormat).find("%s");
    // The text before "%s" is copied unchanged, so its offset in the format is also the offset in
    // the finished line. The span covers the base plus the word "flight" that follows "%s" in the
    // format: a base of "/data/" gives a span of 6 + 6 = 12 bytes.
    out->footer_path = {at, at + flight_controls_folder().size()};
}

std::string flight_controls_folder() { return port_flight_base_dir() + "flight"; }

int flight_controls_save_now() {
    FlightStatus s;
    port_flight_status(&s);
    return buttons_enabled(s) ? port_flight_save() : 0;
}

void flight_controls_clear() {
    FlightStatus s;
    port_flight_status(&s);
    if (buttons_enabled(s)) port_flight_clear();
}

bool flight_controls_apply_key(const char* text) { return settings_set_string("dev.flight_key", text) != 0; }
