#pragma once
// The flight recorder: every presented frame of the last seconds, shrunk on the
// GPU, with how frame generation paired each tick's matrices, saved to a folder
// on a key press. The frame loop and frame generation hand it every present and
// every paired tick.
//
// Threads: every function here is for the main thread, except where noted.
#include <cstdint>

#include "port/src/system/text_wrap.h"

struct PlatformEvent;
struct FramegenTickHeader;
struct FramegenPairRecord;

// One present as the recorder receives it.
struct FlightPresent {
    int32_t tick;
    int32_t index_in_tick;  // -1 on the live path
    float alpha;            // 1 on the live path
    int32_t interpolated;
    int32_t path;  // 1 frame generation, 0 live
    uint64_t start_ns;
    uint64_t begin_wait_ns;
};

enum FlightState : uint32_t { kFlightOff = 0, kFlightRecording = 1, kFlightSaving = 2, kFlightUnavailable = 3 };

struct FlightStatus {
    uint32_t state;
    int32_t frames;
    int32_t frames_with_pixels;
    double seconds;
    double megabytes;
    int32_t width, height;
    uint64_t captured;
    uint64_t dropped_no_buffer;
    uint64_t dropped_other;
    double render_ms_per_capture;
    double game_ms_per_present;
    int32_t ticks;
    char unavailable_reason[160];
    char last_folder[520];
    int32_t last_written;
    char last_message[200];
    TextSpan last_message_path;  // the folder it names, so the page breaks it only between folders
};

void port_flight_register_settings();
void port_flight_init();
void port_flight_shutdown();
int port_flight_capture(const FlightPresent& present);
void port_flight_note_present_time(uint64_t total_ns);
bool port_flight_recording();
void port_flight_push_tick(const FramegenTickHeader& header, const FramegenPairRecord* records);
int port_flight_save();
void port_flight_clear();
void port_flight_status(FlightStatus* out);
void port_flight_on_event(const PlatformEvent* event);
// Joins or detaches the save and collector threads at process exit.
void port_flight_stop_threads();
