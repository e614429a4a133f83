#pragma once
// The flight recorder's state as its core, GPU part, save job and self-check
// share it. The ring lock guards the ring, the free and retired lists, ring
// bytes, the current size, the tick data, the texts and the frame queued last;
// the collector lock (in the GPU part) guards only the collector's queue. The
// ring lock is taken before the collector lock.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "port/src/flight/flight.h"
#include "port/src/flight/pairs_file.h"

enum FlightPixelState : uint32_t { kPixelsPending = 0, kPixelsArrived = 1, kPixelsFailed = 2 };

struct FlightFrame {
    uint64_t seq = 0;
    int32_t tick = 0;
    int32_t index_in_tick = 0;
    float alpha = 1.0f;
    int32_t interpolated = 0;
    int32_t path = 0;
    uint64_t start_ns = 0, begin_wait_ns = 0;
    uint64_t total_ns = 0;
    uint64_t queued_ns = 0;
    std::atomic<uint64_t> done_ns{0};
    uint32_t width = 0, height = 0;
    std::unique_ptr<uint8_t[]> pixels;
    std::atomic<uint32_t> pixel_state{kPixelsPending};
    std::atomic<int32_t> slot{-1};
    std::atomic<uint32_t> busy{0};
    const char* failure = nullptr;
};

// One tick's pairing data as the ring keeps it.
using FlightTick = PairsTick;

namespace flight {

struct SaveJob {
    std::string folder;
    std::vector<FlightFrame*> frames;
    std::vector<FlightTick> ticks;
    std::vector<std::pair<std::string, std::string>> settings;
    std::string summary_line;
    double game_ms_per_present = 0;
    double render_ms_per_capture = 0;
    uint64_t dropped = 0;
    uint64_t other = 0;
    uint64_t captured = 0;
};

}  // namespace flight

struct FlightRecorder {
    std::mutex ring_lock;
    std::deque<FlightFrame*> ring;
    std::vector<FlightFrame*> free_list;
    std::vector<FlightFrame*> retired;
    uint64_t ring_bytes = 0;
    uint32_t width = 0, height = 0;
    std::deque<FlightTick> ticks;
    size_t tick_records = 0;

    std::atomic<uint64_t> seq{0}, captured{0}, dropped_no_buffer{0}, dropped_other{0};
    std::atomic<uint64_t> game_ns{0}, game_count{0}, render_ns{0}, render_count{0};

    char unavailable[160] = {};
    char last_folder[520] = {};
    char last_message[200] = {};
    TextSpan last_message_path{};  // the folder in last_message, as far as it was kept
    int32_t last_written = 0;
    char pending[260] = {};
    TextSpan pending_path{};
    std::atomic<bool> pending_flag{false};
    std::atomic<FlightFrame*> queued_last{nullptr};

    std::atomic<uint32_t> state{kFlightOff};
    bool started = false;
    std::atomic<bool> enabled{false};
    int32_t seconds = 3;
    int32_t scale = 1;
    int32_t key_scancode = 0;
    char key_text[64] = "F10";
    int64_t settings_generation = -1;

    std::thread save_thread;
    std::atomic<bool> saving{false};
    uint64_t task_type = 0;
};

FlightRecorder& flight_recorder();

constexpr uint64_t kFlightRingCapBytes = 2147483648ull;
constexpr uint32_t kFlightPixelBytes = 3;

// Under the ring lock.
FlightFrame* port_flight_take_frame(FlightRecorder& r, uint32_t w, uint32_t h, uint64_t start_ns);
void port_flight_drop_frames(FlightRecorder& r, uint32_t w, uint32_t h);
void port_flight_empty_ring(FlightRecorder& r);
void port_flight_trim_ticks(FlightRecorder& r);
void port_flight_free_retired(FlightRecorder& r);
void port_flight_free_frame(FlightRecorder& r, FlightFrame* f);

void port_flight_refresh_settings();
void port_flight_set_unavailable(const char* reason);
void port_flight_show_message();
void flight_frame_fail(FlightFrame* f, const char* why);
const char* flight_scale_name(int32_t scale);

// The save job (flight_save.cpp).
std::string port_flight_stamp();
std::string port_flight_base_dir();
// Makes and returns a new folder "<base>flight/<stamp>", or "..._2", "..._3" when taken.
std::string flight_new_folder(const std::string& base, const std::string& stamp);
void flight_save_job_run(std::shared_ptr<flight::SaveJob> job);

// The GPU half (flight_gpu.cpp).
bool flight_gpu_register();
void flight_gpu_unregister();
void flight_gpu_request_prepare();
bool flight_gpu_queue_capture(FlightFrame* f, uint32_t w, uint32_t h, uint64_t seq);
bool flight_presented_picture_size(uint32_t* width, uint32_t* height, uint32_t* fitted_w, uint32_t* fitted_h,
                                   bool* format_ok);
void flight_collector_start();
void flight_collector_stop();
bool flight_collector_running();
void flight_gpu_release();
void flight_gpu_process_events();

// Writing a recording (flight_export.cpp).
struct FlightExportResult {
    bool ok = false;
    int32_t written = 0;
    int32_t without = 0;
    std::string message;
    TextSpan message_path{};  // where message names the folder
};
FlightExportResult flight_export(const flight::SaveJob& job);
