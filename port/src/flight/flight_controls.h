#pragma once
// What the Developer page shows of the flight recorder and what its controls
// do: the page draws these texts with the menu's widgets (the toggle, slider
// and choice rows of the four settings, then the lines below) and calls the
// actions on its buttons and on Enter in the key field. Main thread only.
#include <cstddef>
#include <string>

#include "port/src/flight/flight.h"

inline constexpr const char* kFlightControlsHeading = "Flight recorder";
inline constexpr const char* kFlightControlsIntro =
    "Keeps the last N seconds of every presented frame in memory (N is \"Seconds to keep\"); the save key writes them "
    "to a folder.";
inline constexpr const char* kFlightControlsSecondsFormat = "%d s";
inline constexpr const char* kFlightControlsKeyLabel = "Save key";
inline constexpr const char* kFlightControlsKeyField = "##flightkey";
inline constexpr const char* kFlightControlsKeyHelp =
    "An SDL key name (F10, F9, Pause, ...); press Enter to apply. Pressing it saves the recorded frames.";
inline constexpr const char* kFlightControlsSaveNow = "Save now";
inline constexpr const char* kFlightControlsClear = "Clear";
// With the folder the recordings go into (it ends in a separator).
inline constexpr const char* kFlightControlsFooterFormat =
    "The save key (or Save now) writes the frames, with how frame generation paired the matrices, to a new folder "
    "in %sflight (below dev.screenshot_dir when it is set, else in the folder the program writes into; "
    "--print-paths names it). The game keeps running while the files are written; no new frames are recorded until "
    "they are. Off by default: it needs memory (about 214 MB per second of half-size frames of a 1080p window at 144 fps; the ring "
    "stops at 2 GB). What each file holds: docs/flight-recorder.md";
inline constexpr size_t kFlightControlsLineBytes = 700;
inline constexpr size_t kFlightControlsFooterBytes = 1400;

struct FlightControls {
    FlightStatus status;   // one snapshot, taken first
    char state_line[160];  // "State: ..."
    bool show_reason;      // the unavailable reason on a line of its own
    bool show_figures;     // the two figure lines below
    char held_line[kFlightControlsLineBytes];
    char captured_line[kFlightControlsLineBytes];
    bool buttons_enabled;    // Save now and Clear
    bool show_last_message;  // the last save's message on a line of its own
    char footer_line[kFlightControlsFooterBytes];
    TextSpan footer_path;  // the recordings' folder in footer_line
};

void flight_controls_read(FlightControls* out);
// The folder the recordings go into, as --print-paths names it.
std::string flight_controls_folder();
// The buttons' actions; both do nothing unless the buttons are enabled.
int flight_controls_save_now();
void flight_controls_clear();
// Enter in the key field: stores the text as dev.flight_key; false with the settings' refusal.
bool flight_controls_apply_key(const char* text);
