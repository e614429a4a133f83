// The frame loop's order of steps is fixed: the fade text after the fades, the
// screen capture after the HUD, the retrace wait after the present, the frame
// counter after the retrace wait. Other modules rely on it.
#include "port/src/frame/game_run.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "platform/base/env_switches.h"
#include "platform/start/platform.h"
#include "platform/gfx/renderer.h"
#include "platform/gx/gx.h"
#include "port/src/audio/audio_output.h"
#include "port/src/cheats/cheat_state.h"
#include "port/src/crash/crash_handler.h"
#include "port/src/input/mouse_play.h"
#include "port/src/menu/debug_menu_boot.h"
#include "port/src/display/display.h"
#include "port/core/src/game/effect/effect_gallery.h"
#include "port/core/src/game/effect/effect_runtime.h"
#include "port/src/pacing/fast_forward.h"
#include "port/src/frame/game_services.h"
#include "port/src/pacing/frame_pacing.h"
#include "port/src/pacing/loop_state.h"
#include "port/src/flight/flight.h"
#include "port/src/framegen/framegen.h"
#include "port/core/src/game/flow/game_core.h"
#include "port/core/src/game/host/game_pad.h"
#include "port/src/mods/game_data.h"
#include "port/src/input/input.h"
#include "port/src/input/input_script.h"
#include "port/src/menu/menu_frame.h"
#include "port/src/menu/menu_pages.h"
#include "port/src/mods/props.h"
#include "port/src/settings/mods_settings.h"
#include "port/src/system/os_services.h"
#include "port/src/system/relaunch.h"
#include "port/src/system/screenshot.h"
#include "port/src/selftest/selftest_runner.h"
#include "port/core/src/game/flow/sound_status.h"
#include "port/src/trace/traces.h"
#include "port/src/session/net_cli.h"
#include "port/src/session/replay_hooks.h"
#include "port/src/online/vso_session.h"
#include "port/src/online/vso_auto.h"
#include "port/src/versus/versus_driver.h"
#include "port/src/menu/menu_versus_overlay.h"
#include "port/src/versus/versus_win_screen.h"

namespace {

constexpr uint32_t kDebugClearColour = 0x002870FFu;  // bytes 0x00, 0x28, 0x70, 0xFF
constexpr int32_t kPadKindPressed = 1;
constexpr size_t kAudioStatusBytes = 160;

// Set when the frame loop ended by a close.
bool g_ended_by_close = false;

// Module state the HUD flush shares with the loop.
int g_skip_prim_flush = 0;
// Leaves out the fade text alone; skipping the primitive flush leaves that text out as well.
int g_skip_text = 0;
// Together with the time below it this paces the frames shown while waiting. It stays set once the
// first such frame was due, so later waits are told apart by the time gap.
bool g_wait_frame_shown = false;
uint64_t g_wait_frame_ns = 0;
int32_t g_wait_frames = 0;  // frames shown without a tick

// What one pass of the loop hands to the next. It lives in port_run_game() for the whole run and
// is passed by reference.
struct RunState {
    const PortRunOptions* options;
    // Ticks completed. Passes that run no tick (paused window, stall, waiting for the peer, no
    // drawable frame) leave it as it is.
    int32_t n = 0;
    uint64_t start_ns = 0;
    uint64_t last_status_ns = 0;
    uint64_t framegen_presents_at_status = 0;  // frame generation's presents at the last status line
    uint64_t framegen_ticks_at_status = 0;     // and the ticks it recorded by then
    // Latch for a disc error being handled. It makes the sound stop once when the message appears
    // and resume once when it goes, however many ticks lie between.
    bool disc_error = false;
    bool normal_tick = false;
    // Whether the last scene passes left a usable copy of the screen. Error, pause and overlay
    // drawing ask it before they use the picture.
    bool screen_copy_valid = false;
    // 0 after a one-shot capture, else 1. For a recorded silent tick it decides between dropping
    // the tick (1) and presenting it after all (0).
    int shown = 1;
    // Index of the first entry of shot_frames not yet handled. It only moves forward, so the list
    // has to be in ascending order.
    int32_t next_shot = 0;
    uint32_t retrace_start = 0;
    bool trace_frame = false;  // PORT_TRACE_FRAME, read on frame 0 only
};

// Negative ids and 1 mean that there is nothing to show: -1 and 1 answer false, 0 and 2 answer
// true.
bool is_message(int32_t id) { return id >= 0 && id != 1; }

void trace_line(const RunState& run, const char* text) {
    if (run.trace_frame) std::printf("%s\n", text);
}

void draw_screen_copy_background(const RunState& run) {
    if (run.screen_copy_valid) frozen_picture_draw();
}

// The background goes first so that the message lies on top, and the flush comes before the camera
// ends so that both are drawn with it. normal_tick is cleared even when the camera cannot be
// selected and nothing is drawn.
void draw_error_screen(RunState& run, int32_t message) {
    if (effect_camera_select(1)) {
        gxstate_begin_pass(0);
        display_hud_pass(3);
        draw_screen_copy_background(run);
        dvd_error_draw(message);
        port_hud_flush(0);
        effect_camera_end();
        display_hud_pass(0);
    }
    run.normal_tick = false;
}

void draw_pause_screen(RunState& run) {
    if (!effect_camera_select(1)) return;
    gxstate_begin_pass(0);
    display_hud_pass(3);
    draw_screen_copy_background(run);
    pause_message_draw();
    port_hud_flush(0);
    effect_camera_end();
    display_hud_pass(0);
}

// A tick while the game is paused: the scene is not updated. A disc message takes precedence over
// the pause screen, and the pause screen returns in the tick that finds the message gone.
void paused_tick(RunState& run, int32_t message) {
    if (is_message(message)) {
        if (!run.disc_error) {
            scene_render_pass();
            snd_error_pause();
            run.disc_error = true;
            game_request_screen_capture(1);
        }
        scene_render_pass();
        draw_error_screen(run, message);
        return;
    }
    if (run.disc_error) {
        scene_render_pass();
        snd_error_resume();
    }
    scene_render_pass();
    // Takes effect with the next tick: game_tick() has already read the pause state, so this one
    // still draws the pause screen.
    if (pad_button(0, kPadKindPressed, kPadButtonStart)) game_set_paused(0);
    // running_tick() makes this call for ticks that are not paused; here it keeps the menu's sound
    // going during a pause.
    menu_sound_tick();
    draw_pause_screen(run);
    run.disc_error = false;
    run.normal_tick = false;
}

// Draws the tick in three HUD passes: the 3D scene (1) and the scene's HUD-camera part (2) under
// camera 0, then the HUD (3) under camera 1. Each is flushed before the next begins, so its
// primitives are drawn with its own state. The screen capture comes last and sees the finished
// picture.
void scene_passes(RunState& run, int32_t n) {
    const PortRunOptions& options = *run.options;
    scene_render_pass();
    if (effect_camera_select(0)) {
        effect_model_camera_update();
        // Paired with light_unuse(-1) before this camera ends; an early exit in between would have
        // to undo it.
        light_use(-1);
        gxstate_begin_pass(1);
        display_hud_pass(1);
        scene_draw_3d();
        if (options.debug_models) debug_models_draw();
        port_hud_flush(1);
        trace_sync_point(n, "scene 3D pass");
        gxstate_begin_pass(0);
        display_hud_pass(2);
        scene_draw_3d_hudcam();
        trace_sync_point(n, "scene_draw_3d_hudcam");
        port_hud_flush(0);
        light_unuse(-1);
        effect_camera_end();
        display_hud_pass(0);
    }
    if (effect_camera_select(1)) {
        gxstate_begin_pass(0);
        display_hud_pass(3);
        if (trace_evt_on()) trace_evt_frame(n);
        scene_draw_hud();
        trace_sync_point(n, "scene HUD pass");
        if (options.debug_prims) debug_prims_draw();
        if (game_get_soft_focus()) screen_afterimage_draw(nullptr, 0.0f, 0.5f);
        int32_t level = game_get_overlay_level();
        // The copy tested here is the one from the tick before, since this tick's capture is
        // decided further down. The alpha grows by 8 a level: level 1 gives 0x38, level 5 gives
        // 0x58, and level 25 (0xF8) is the last that fits a byte.
        if (run.screen_copy_valid && level > 0) {
            const uint8_t colour[4] = {0x80, 0x80, 0x80, static_cast<uint8_t>(0x30 + 8 * level)};
            screen_overlay_draw(0, colour);
        }
        fade_draw();
        trace_sync_point(n, "fade_draw");
        if (!g_skip_text && !g_skip_prim_flush) {
            fade_text_draw();
            trace_sync_point(n, "fade text");
        }
        port_hud_flush(options.debug_prims ? 1 : 0);
        trace_sync_point(n, "HUD flush");
        effect_camera_end();
        display_hud_pass(0);
    }
    // Remember the one-shot request before it is cleared below, because it alone hides the tick.
    // With the standing capture the picture is copied and still shown.
    bool one_shot = game_screen_capture_requested() != 0;
    if (one_shot || game_get_screen_capture()) {
        run.screen_copy_valid = gxstate_copy_efb_main(0, 1) != 0;
        game_request_screen_capture(0);
        run.shown = one_shot ? 0 : 1;
    } else {
        // Without a capture in this tick the older copy counts as stale, so a later error or pause
        // screen does not show it as background.
        run.screen_copy_valid = false;
        run.shown = 1;
    }
}

// Answers false when the tick ended early with the error screen.
bool running_tick(RunState& run, int32_t n, int32_t message) {
    // Taken before the latch changes, so the tick in which an error ends is not yet a normal one.
    // With a message from tick 10 to 11, tick 10 still draws the scene, 11 shows the error screen,
    // 12 resumes the sound and updates the scene, and 13 is the first normal tick again.
    run.normal_tick = !run.disc_error;
    if (run.disc_error) {
        scene_render_pass();
        if (is_message(message)) {
            draw_error_screen(run, message);
            return false;
        }
        snd_error_resume();
    }
    // The first tick of an error skips the scene update but still goes on to the scene passes. The
    // capture asked for here copies that picture, and the error screen of the next tick lies over
    // it.
    if (is_message(message)) {
        snd_error_pause();
        run.disc_error = true;
        game_request_screen_capture(1);
    } else {
        run.disc_error = false;
        if (effect_camera_select(0)) {
            mouse_scene_update(n);
            debug_menu_frame(n);
            card_jumps_frame(n);
            // Before the game's sounds of this tick start, so the menu's sound is checked against the last tick's.
            menu_sound_tick();
            scene_update();
            props_update_visibility();
            card_jumps_after_update();
            trace_sync_point(n, "scene update");
        }
    }
    return true;
}

void game_tick(RunState& run, int32_t n) {
    // Message and pause state are read once, before the pad and the disc are served, so that the
    // whole tick follows one branch even if either changes meanwhile.
    int32_t message = dvd_error_message_id();
    bool paused = game_is_paused() != 0;
    // Taken before any work, as run_pass() hands it to the retrace wait: the time this tick uses
    // counts towards the wait.
    run.retrace_start = VIRetraceCount();
    // Paused ticks and ticks that end with the error screen never reach scene_passes(), so the
    // value of an earlier tick must not survive here.
    run.shown = 1;
    // A reset asked for on the pad is held back while a card operation is under way and the save
    // code blocks it. Without a card operation the save code is not asked.
    if (pad_update() != 0 && !(card_op_get() != 0 && save_reset_blocked())) {
        game_reset_prepare();
        os_reset_exit(0, 0);
    }
    dvd_pump();
    if (paused) paused_tick(run, message);
    else if (running_tick(run, n, message)) scene_passes(run, n);
    trace_line(run, "[trace] before XFB copy");
    game_xfb_copy();
    trace_sync_point(n, "XFB copy");
    trace_line(run, "[trace] before end_frame");
}

// Whether a screenshot is taken after tick n, of its picture.
bool screenshot_after(const RunState& run, int32_t n) {
    const PortRunOptions& options = *run.options;
    // The picture of tick n is saved under the number n + 1, because take_screenshots() runs after
    // the counter went up. With shots at 10 and 20, tick 9 answers true; at tick 8 the search
    // stops at the first entry.
    for (int32_t i = run.next_shot; i < options.shot_count; ++i) {
        if (options.shot_frames[i] > n + 1) break;
        if (options.shot_frames[i] == n + 1) return true;
    }
    return fxgallery_screenshot_due(n + 1);
}

// Finishes a tick in one of three ways. A recorded silent tick is dropped or, if its picture is
// needed, presented at once; another recorded tick is handed to frame generation, which plans its
// presents; a tick that was not recorded is presented here together with the menu.
void end_frame(RunState& run, int32_t n, int32_t kind, bool recorded, uint64_t begin_ns) {
    if (recorded && kind == kFrameKindSilent) {
        // A screenshot takes the presented picture: a silent tick it is taken after would
        // leave it the picture of an earlier tick under this one's name.
        if (screenshot_after(run, n)) run.shown = 0;
        if (run.shown) {
            framegen_drop_tick();
        } else {
            framegen_end_tick(0);
            framegen_present_now();
        }
    } else if (recorded) {
        framegen_end_tick(run.normal_tick ? 1 : 0);
        framegen_plan_presents();
        // Opens presenting during the retrace wait that follows; run_pass() closes it again right
        // after that wait.
        framegen_allow_wait_presents(1);
    } else {
        port_flight_capture(FlightPresent{.tick = n,
                                          .index_in_tick = -1,
                                          .alpha = 1.0f,
                                          .interpolated = 0,
                                          .path = 0,
                                          .start_ns = begin_ns,
                                          .begin_wait_ns = 0});
        menu_frame(n);
        platform_end_frame();
        // begin_ns was taken before platform_begin_frame(), so this time spans the wait for the
        // frame, the tick itself and the present.
        uint64_t present_ns = port_now_ns() - begin_ns;
        port_flight_note_present_time(present_ns);
        menu_after_present();
        trace_frame_times(n, present_ns);
    }
    trace_line(run, "[trace] after end_frame");
}

// 20 ms gives 50; a period of zero or less gives 0 instead of a division by zero.
double frames_per_second(double period_ms) {
    return period_ms > 0 ? 1000.0 / period_ms : 0.0;
}

void print_framegen_status(RunState& run, uint64_t elapsed_ns) {
    FramegenStats fg{};
    framegen_get_stats(&fg);
    // No tick recorded since the last line: frame generation is off (30 frames a second
    // draw each tick as it runs), and its figures would say nothing was shown.
    const bool recorded = fg.ticks != run.framegen_ticks_at_status;
    run.framegen_ticks_at_status = fg.ticks;
    if (!recorded) {
        // The base moves on even when nothing is printed, so presents from the skipped stretch do
        // not swell the rate in the next line.
        run.framegen_presents_at_status = fg.presents;
        return;
    }
    using ull = unsigned long long;
    std::printf("[port]   frame generation: %llu presents for %llu ticks (%d in the last), stream %u bytes, %u matrices, "
                "%u paired, %u moving, %u refused as jumps%s, %llu walk failures, %llu matrices written\n",
                (ull)fg.presents, (ull)fg.ticks, fg.last_tick_presents, fg.stream_bytes, fg.matrices, fg.paired,
                fg.moving, fg.refused_as_jumps, fg.last_was_cut ? " (a cut)" : "", (ull)fg.walk_failures,
                (ull)fg.matrices_written);
    // The rate covers the presents since the last status line only: 150 more presents over 2.5
    // seconds give 60.0 frames a second.
    double shown = elapsed_ns > 0 ? static_cast<double>(fg.presents - run.framegen_presents_at_status) * 1e9 /
                                        static_cast<double>(elapsed_ns)
                                  : 0.0;
    run.framegen_presents_at_status = fg.presents;
    std::printf("[port]   pacing: display %.2f Hz, target %.2f ms (%.1f fps), period in force %.2f ms, %.1f frames/s "
                "shown over these ticks, begin_frame wait %.2f ms, %llu presents waited, %llu left out\n",
                fg.display_hz, fg.target_ms, frames_per_second(fg.target_ms), fg.period_ms, shown,
                fg.begin_frame_wait_ms, (ull)fg.presents_waited, (ull)fg.frames_left_out_in_waits);
}

void print_framegen_report() {
    FramegenStats fg{};
    framegen_get_stats(&fg);
    // Also keeps the presents-per-tick division below away from zero.
    if (fg.ticks == 0) return;
    using ull = unsigned long long;
    std::printf("[port] frame generation: %llu frames presented for %llu ticks (%.2f per tick), %llu matrices "
                "interpolated, %llu draws of vertices the game placed itself interpolated, %llu streams not walked\n",
                (ull)fg.presents, (ull)fg.ticks, static_cast<double>(fg.presents) / static_cast<double>(fg.ticks),
                (ull)fg.matrices_interpolated, (ull)fg.placed_interpolated, (ull)fg.streams_not_walked);
    std::printf("[port]   timing: a present takes %.2f ms on average (worst %.1f), the game's own tick %.2f ms (worst "
                "%.1f); %llu frames started late, %llu skipped for the retrace\n",
                fg.present_avg_ms, fg.present_worst_ms, fg.tick_avg_ms, fg.tick_worst_ms, (ull)fg.frames_started_late,
                (ull)fg.skipped_for_retrace);
    std::printf("[port]   spacing of the presents: %.2f ms on average, standard deviation %.2f, longest %.1f; %llu "
                "gaps over 1.5 frame periods\n",
                fg.spacing_avg_ms, fg.spacing_stddev_ms, fg.spacing_longest_ms,
                (ull)fg.gaps_over_one_and_a_half_periods);
    std::printf("[port]   preparing a tick (stream walk, pairing, interpolation set-up) takes %.2f ms on average "
                "(worst %.1f): the walk %.2f, the pairing %.2f\n",
                fg.prepare_avg_ms, fg.prepare_worst_ms, fg.walk_avg_ms, fg.pairing_avg_ms);
    std::printf("[port]   pacing at the end: display %.2f Hz, target period %.2f ms, in force %.2f ms, begin_frame "
                "wait %.2f ms; %llu presents waited for a free frame, %llu first presents left out, %llu frames left "
                "out in the waits\n",
                fg.display_hz, fg.target_ms, fg.period_ms, fg.begin_frame_wait_ms, (ull)fg.presents_waited,
                (ull)fg.first_presents_left_out, (ull)fg.frames_left_out_in_waits);
    // Ends without a newline on purpose: the renderer's figures for the last frame finish the
    // line.
    std::printf("[port]   of a present: begin_frame %.2f, patch %.2f, the stream into the FIFO %.2f, menu %.2f, "
                "end_frame (FIFO drain, submit, present) %.2f ms",
                fg.begin_frame_ms, fg.patch_ms, fg.stream_ms, fg.menu_ms, fg.end_frame_ms);
    const platform::gfx::FrameStats last = platform::gfx::frame_stats();
    std::printf("; Platform's last frame: %u draw calls (%u merged), uploads: %u vertex, %u uniform, %u index, %u "
                "storage bytes\n",
                last.draw_calls, last.merged_draws, last.vertex_bytes, last.uniform_bytes, last.index_bytes,
                last.storage_bytes);
}

void print_status(RunState& run) {
    const GameState& game = game_state();
    uint64_t now = port_now_ns();
    const uint64_t elapsed_ns = now - run.last_status_ns;
    // Wall time divided by the ticks of one interval, so passes that ran no tick make the figure
    // larger. The interval must not be zero, which run_pass() checks before it calls.
    double ms_per_frame = static_cast<double>(elapsed_ns) / 1e6 / run.options->status_interval;
    run.last_status_ns = now;
    char audio[kAudioStatusBytes];
    audio_status_line(audio, sizeof audio);
    uint8_t sound = snd_interface_state();
    int32_t stage = movie_player_stage();
    std::printf(
        "[port] frame %d  scene %d (stack %d)  retrace %u  %.1f ms/frame  fade %d/%02X started %d  sound a%d l%d r%d "
        "(AX frames %u, voices %u running, %u in the driver table, %u parked, %u acquired, driver reads %u, slowest "
        "%.1f ms, %s)  movie player %d frame %d  dvd queue %s\n",
        run.n, game_current_scene(), game.scene_depth, VIRetraceCount(), ms_per_frame, game.change_phase, game.flags,
        game.flags2 & kGameFirstChangeDone, sound & 1, (sound >> 1) & 1, (sound >> 2) & 1, ax_frame_count(),
        ax_voices_running(), snd_driver_voice_entries(), ax_voices_parked(), ax_voices_acquired(),
        snd_driver_read_count(), static_cast<double>(snd_driver_slowest_read_ms()), audio, stage,
        stage ? movie_frame_position() : -1, dvd_request_in_flight() ? "busy" : "idle");
    print_framegen_status(run, elapsed_ns);
}

void take_screenshots(RunState& run) {
    int32_t n = run.n;
    if (const char* gallery = fxgallery_screenshot(n)) screenshot_save_png(gallery);
    const PortRunOptions& options = *run.options;
    // Entries behind n are passed over, entries equal to n are saved, and the first one ahead
    // stops the loop until its frame comes. With 5, 5, 8 at n = 5 both fives are handled and
    // next_shot rests on 8. As n is at least 1 here, an entry of 0 is never taken.
    for (; run.next_shot < options.shot_count; ++run.next_shot) {
        int32_t frame = options.shot_frames[run.next_shot];
        if (frame > n) break;
        if (frame < n) continue;
        // Without --shot-dir the pictures go where --print-paths says screenshots go.
        const std::string folder = options.shot_folder ? options.shot_folder : menu_screenshot_folder();
        char path[kShotPathBytes];
        char why[kScreenshotErrorBytes] = {};
        int length = std::snprintf(path, sizeof path, "%s/frame_%05d.png", folder.c_str(), n);
        bool ok = false;
        // A path cut at the buffer's end would name another file: report it as failed instead.
        if (length <= 0 || static_cast<size_t>(length) >= sizeof path)
            std::snprintf(why, sizeof why, "the path is longer than %zu bytes", sizeof path - 1);
        else if (!os_make_dirs(folder.c_str()))
            std::snprintf(why, sizeof why, "the folder %s cannot be made", folder.c_str());
        else
            ok = screenshot_save_png(path, why, sizeof why) != 0;
        std::printf("[port] screenshot %s: %s", path, ok ? "ok" : "failed");
        if (!ok) std::printf(" (%s)", why);
        int32_t position = movie_frame_position();
        if (movie_player_stage() != 0 && position >= 0)
            std::printf(" (movie frame %d of %d)", position, movie_frame_count());
        std::printf("\n");
    }
}

// Asked before the tick runs, so the disc error is the state the previous tick left. A movie
// blocks only once it has a frame position.
bool fast_forward_blocked(const RunState& run) {
    return (movie_player_stage() != 0 && movie_frame_position() >= 0) || run.disc_error || game_is_paused() ||
           net_lockstep_active() || vso_blocks_fast_forward();
}

// Answers the end line's format when one of the session ends or limits is reached.
const char* end_reason(const RunState& run) {
    // The order of the tests decides which reason is printed when several hold. The string is used
    // as a printf format with the frame count, so each one needs exactly one %d.
    if (replay_ended()) return "[port] the replay ended the run after %d frames\n";
    if (vso_ended()) return "[port] the online versus session ended the run after %d frames\n";
    if (autoplay_ended()) return "[port] the autoplay controller ended the run after %d frames\n";
    if (relaunch_disc_change_due())
        return "[port] the run ends after %d frames to start again on the disc image chosen\n";
    if (net_session_ended()) return "[port] the online session ended the run after %d frames\n";
    const PortRunOptions& options = *run.options;
    // Zero or less means no limit. The test comes before the tick: with a limit of 300, ticks 0 to
    // 299 run and the pass that finds n at 300 ends the run.
    if (options.frame_limit > 0 && run.n >= options.frame_limit) return "[port] frame limit reached (%d frames)\n";
    // Measured from the start of the loop in real time, so paused and waiting passes use it up
    // too.
    if (options.seconds_limit > 0 &&
        static_cast<double>(port_now_ns() - run.start_ns) / 1e9 >= options.seconds_limit)
        return "[port] time limit reached (%d frames)\n";
    return nullptr;
}

// One pass of the loop; answers false when the run ends.
bool run_pass(RunState& run) {
    // The number of this pass's tick. run.n goes up near the end, and the calls after that use the
    // new count on purpose.
    const int32_t n = run.n;
    // The sessions and the replay are served before end_reason() asks them whether they have
    // ended, in passes without a tick as well.
    net_pump();
    vso_pump();
    replay_pump();
    if (const char* reason = end_reason(run)) {
        std::printf(reason, n);
        return false;
    }
    int32_t scene = game_current_scene();
    display_set_hud_scene(scene);
    port_set_frame_number(n);
    crash_frame_update(n, scene);
    display_frame(n);

    // A paused window runs no tick, so the autoplay controller writes no state line
    // then; the game's own pause still ticks and shows in that line.
    if (port_is_paused()) {
        // Keeps a paused loop from spinning at full speed while it still reaches the event pump
        // below.
        port_sleep_until(port_now_ns() + kPausedSleepNs);
        VIRetraceResync();
    } else if (run.options->stall ? run.options->stall() : vso_test_stall()) {
        // A test's live stall: the program stands still without a tick or a frame,
        // and the retrace schedule starts again after it.
        VIRetraceResync();
    } else if (net_wait_for_peer()) {
        // run.n stays unchanged, so the next pass tries the same tick again.
        port_frame_without_tick(n);
    } else {
        net_test_desync_hook();
        // The kind has to be known before framegen_begin_tick(), and end_frame() and the fast
        // forward count use the same value later in the pass.
        int32_t kind = ff_tick_kind(fast_forward_blocked(run) ? 1 : 0);
        framegen_set_frame_kind(kind);
        bool recorded = framegen_begin_tick(n, scene, game_state().frame_interval) != 0;
        uint64_t begin_ns = 0;
        bool drawable = true;
        // When frame generation does not record the tick, it is drawn straight into a frame that
        // has to be open before the game draws anything. A recorded tick needs no frame yet.
        if (!recorded) {
            begin_ns = port_now_ns();
            drawable = platform_begin_frame();
            if (drawable) menu_begin_frame(n);
        }
        if (!drawable) {
            // No frame could be opened: the tick is not run, its number is kept, and a later pass
            // tries again after this short sleep.
            port_sleep_until(port_now_ns() + kPausedSleepNs);
            VIRetraceResync();
        } else {
            // Scripted and automatic input goes in before game_tick(), whose pad_update() starts
            // the game's own work.
            input_script_play_frame(n);
            autoplay_frame(n);
            mouse_frame(n);
            if (run.options->debug_models) debug_models_frame(n);
            if (trace_evt_on()) {
                trace_evt_frame(n);
                trace_script_frame(n);
            }
            gx3d_frame_begin(n);
            trace_map_frame(n);
            trace_ui_frame(n);
            trace_battle_frame(n);
            port_seed_frame(n);
            fxgallery_frame(n, scene);
            missionsel_frame();
            vso_round_start_check();
            replay_frame();
            if (versus_frame(n) != 0) {
                std::printf("[port] the versus session ended the run after %d frames\n", n);
                return false;
            }
            // The win screen's record and timing follow the driver; the menu draws its sentences.
            vsview_win_frame();
            run.trace_frame = n == 0 && platform::env_switch(platform::EnvSwitch::TraceFrame) != nullptr;
            trace_line(run, "[trace] frame begun");
            game_tick(run, n);
            end_frame(run, n, kind, recorded, begin_ns);

            // A silent tick counts as shown when it was presented after all (its one-shot capture).
            bool presented = kind != kFrameKindSilent || !recorded || !run.shown;
            ff_count_tick(kind, presented ? 1 : 0);
            uint32_t elapsed = game_retrace_wait(run.retrace_start);
            pacing_count_tick(game_state().frame_interval);
            framegen_allow_wait_presents(0);
            // A locked tick reports 0 elapsed frames. The lock is read here before the next line
            // renews it, so a lock requested during this tick first acts on the count after the
            // next one.
            game_set_frames_elapsed(game_frame_lock() ? 0 : static_cast<int32_t>(elapsed));
            game_set_frame_lock(game_lock_requested());
            game_frame_tick();
            // From here on the number means ticks completed: the session, the status line and the
            // screenshots see n + 1. An interval of 60 therefore prints at 60, 120 and so on.
            ++run.n;
            replay_record_tick();
            net_tick_end(run.n);
            if (run.options->status_interval > 0 && run.n % run.options->status_interval == 0) print_status(run);
            take_screenshots(run);
        }
    }

    // A minimised or hidden window pauses the game, but the other program of a session
    // keeps waiting for this one's answers: the loop then runs on, without ticks.
    platform_set_pause_keeps_running(net_connection_open() != 0);
    // Reached by passes with and without a tick, so the window is served while the game is paused,
    // stalled or waiting.
    if (!port_pump_events()) {
        if (platform_device_loss() == PlatformDeviceLoss::of_its_own) {
            // A lost device ends the run too, but it is not marked as a close, so
            // port_run_ended_by_close() stays false.
            std::printf("[port] the graphics device was lost after %d frames\n", run.n);
        } else {
            std::printf("[port] window closed after %d frames\n", run.n);
            g_ended_by_close = true;
        }
        return false;
    }
    return true;
}

// Prints the totals of the run. Most groups are left out when their counters are zero, so a plain
// run gives a short report. The frame rate is ticks over real time, including the time spent
// paused or waiting.
void print_run_report(const RunState& run) {
    double seconds = static_cast<double>(port_now_ns() - run.start_ns) / 1e9;
    std::printf("[port] ran %d frames in %.2f s (%.2f frames/s), final scene %d, retrace count %u\n", run.n, seconds,
                seconds > 0 ? run.n / seconds : 0.0, game_current_scene(), VIRetraceCount());
    TickPacing pacing = pacing_tick_stats();
    if (pacing.ticks)
        std::printf("[port] pacing: %llu of %llu ticks ran late, %llu ticks dropped to keep pace\n",
                    (unsigned long long)pacing.late, (unsigned long long)pacing.ticks,
                    (unsigned long long)pacing.dropped);
    if (g_wait_frames > 0)
        std::printf("[port] %d frames shown without a tick while the lockstep waited for the other side\n",
                    g_wait_frames);
    FfStats ff{};
    ff_get_stats(&ff);
    if (ff.activations || ff.blocked_ticks)
        std::printf("[port] fast forward: %llu times, %llu ticks run silently, %llu groups shown (%llu ticks), %llu "
                    "silent ticks shown after all, key held on %llu ticks the game did not allow\n",
                    (unsigned long long)ff.activations, (unsigned long long)ff.silent_ticks,
                    (unsigned long long)ff.groups, (unsigned long long)ff.shown_ticks,
                    (unsigned long long)ff.shown_after_all, (unsigned long long)ff.blocked_ticks);
    CheatCounters cheats{};
    cheats_run_counters(&cheats);
    if (cheats.gold_level_actions || cheats.hit_point_losses_undone || cheats.first_hit_defeats)
        std::printf("[port] cheats: %llu gold/level actions, %llu hit point losses of the player's monsters undone, "
                    "%llu enemy monsters defeated by a first hit\n",
                    (unsigned long long)cheats.gold_level_actions, (unsigned long long)cheats.hit_point_losses_undone,
                    (unsigned long long)cheats.first_hit_defeats);
    if (uint32_t dropped = gx_copy_dropped_count())
        std::printf("[port] depth-format EFB copies dropped: %u (MSAA on or PORT_SKIP_DEPTH_COPY; docs/effects.md)\n",
                    dropped);
    print_framegen_report();
    ModelArchiveStats models{};
    model_archive_stats(&models);
    std::printf("[port] model archives: %d converted, %d alive (%d released, not yet freed), %llu host bytes; "
                "GXSetArray: %u calls, %u without a recorded extent; GXCallDisplayList: %u calls, %u outside a loaded "
                "archive; prims: %u submitted, %u with a bad vertex program (drawn anyway)\n",
                models.converted, models.alive, models.released_not_freed, (unsigned long long)models.host_bytes,
                models.set_array_calls, models.set_array_without_extent, models.call_display_list_calls,
                models.call_display_list_outside, models.prims_submitted, models.prims_bad_vertex_program);
    HudStats hud{};
    display_get_hud_stats(&hud);
    if (hud.anchored_passes)
        std::printf("[port] HUD anchoring: %u passes with anchored groups, %u groups, %u anchor changes from one "
                    "frame to the next, %u prims held a frame\n",
                    hud.anchored_passes, hud.groups, hud.anchor_changes, hud.prims_held);
    char audio[kAudioStatusBytes];
    audio_status_line(audio, sizeof audio);
    std::printf("[port] %s\n", audio);
}

// Each SDK event of a pump goes to these, in this order.
const PortEventWatcher kEventWatchers[] = {display_on_event,      input_on_event,        menu_on_key_event,
                                           port_flight_on_event,  ff_on_event,           mouse_on_window_event,
                                           card_jumps_on_event};

// What the retrace wait asks of frame generation and online versus.
const PacingHooks kPacingHooks = {.wait_presenting = framegen_wait_presenting,
                                  .present_rest = framegen_present_rest,
                                  .blocks_fast_forward = vso_blocks_fast_forward};

}  // namespace

void trace_sync_point(int32_t n, const char* phase) {
    // Costs nothing but this test while the trace is off. When it is on, the wait comes before the
    // line, so outside a recorded tick a line names a phase whose commands have already been
    // waited for.
    if (trace_level(kTraceGxSync) == 0) return;
    // A recorded tick's stream belongs to frame generation, which draws it later.
    if (!framegen_recording()) GXFlushAndWait();
    std::printf("[sync] frame %d after %s\n", n, phase);
}

// Closes a drawing pass. In skip mode the graphics state is released instead of the primitives
// being drawn, and flag has no effect.
void port_hud_flush(int flag) {
    if (g_skip_prim_flush) gxstate_release();
    else prim_draw_main_table(flag);
}

void port_frame_without_tick(int32_t frame) {
    NetStats stats{};
    net_get_stats(&stats);
    // A frame without a tick has no game picture of its own: shown before the waiting
    // note and its still picture, it would flash black. Until then the window keeps
    // the last frame of the game.
    if (!vso_active() || !stats.noticed) return;
    const uint64_t now = port_now_ns();
    const WaitFrameStep step = port_wait_frame_step(g_wait_frame_shown, g_wait_frame_ns, now);
    if (!step.show) return;
    // Must come before the new frame is begun, while the last picture shown is still the one to
    // capture. A failed capture returns null and only leaves the background unchanged.
    if (step.capture) {
        int32_t width = 0, height = 0;
        if (uint8_t* pixels = screenshot_capture_scaled(&width, &height, kWaitBackgroundMaxWidth)) {
            vso_set_wait_background(pixels, width, height);
            // The captured buffer belongs to this function and is released right after it was
            // handed on.
            std::free(pixels);
        }
    }
    // Set before the frame is opened: if that fails, the next attempt still waits a full interval,
    // and the frame is not counted.
    g_wait_frame_shown = true;
    g_wait_frame_ns = now;
    if (!platform_begin_frame()) return;
    ++g_wait_frames;
    menu_begin_frame(frame);
    menu_frame(frame);
    platform_end_frame();
    menu_after_present();
}

WaitFrameStep port_wait_frame_step(bool shown_before, uint64_t last_shown_ns, uint64_t now_ns) {
    // Decides from the times alone and changes nothing. last_shown_ns has no meaning until a frame
    // was shown; after that now_ns must not lie before it, as the difference is unsigned.
    if (shown_before && now_ns - last_shown_ns < kWaitFrameIntervalNs) return {false, false};
    // Frames within one wait renew the time as they go, so a gap longer than the background's age
    // is treated as a new wait, which needs a fresh picture. The first frame always captures.
    return {true, !shown_before || now_ns - last_shown_ns > kWaitBackgroundAgeNs};
}

bool port_run_ended_by_close() { return g_ended_by_close; }

int port_run_game(const PortRunOptions* options) {
    // The watchers are in place before the game is initialised and before events are first pumped
    // here.
    port_set_event_watchers(kEventWatchers, std::size(kEventWatchers));
    pacing_set_hooks(&kPacingHooks);
    pacing_install();
    gamedata_init_once();
    g_skip_prim_flush = options->skip_prim_flush;
    g_skip_text = options->skip_text;
    movie_install_hook();

    game_services_install();
    std::printf("[port] game_init\n");
    game_init();
    std::printf("[port] game_init done: scene %d, entering the frame loop\n", game_current_scene());

    if (options->movie_file) {
        int set = port_set_movie_file(options->movie_file);
        std::printf("[port] opening movie: %s (%s)\n", options->movie_file,
                    set ? "set" : "not on the disc: the game's own movie plays");
    }
    // The self test needs the initialised game but neither a session nor the loop. Any failure
    // becomes exit code 1.
    if (options->self_test) {
        int result = selftest_run() != 0 ? 1 : 0;
        audio_shutdown();
        return result;
    }
    if (options->debug_clear) game_set_clear_color(kDebugClearColour);
    // A non-zero code ends the program before the first tick, and only the audio is shut down on
    // this path.
    if (int rc = net_start()) {
        audio_shutdown();
        return rc;
    }

    RunState run;
    run.options = options;
    run.start_ns = port_now_ns();
    run.last_status_ns = run.start_ns;
    // The clocks start only now, after the initialisation, so its length does not count as frames
    // that are already due.
    VIRetraceResync();
    // A window closed during start-up is noticed before any tick; the report and the shutdowns
    // below still run, with 0 frames.
    if (!port_pump_events()) {
        std::printf("[port] window closed after %d frames\n", 0);
        g_ended_by_close = true;
    } else {
        while (run_pass(run)) {
        }
    }

    print_run_report(run);
    relaunch_note_run({.frames = run.n, .seconds = static_cast<double>(port_now_ns() - run.start_ns) / 1e9});
    audio_shutdown();
    vso_shutdown();
    net_report_end();
    replay_shutdown();
    return port_run_result(vso_exit_code(), net_exit_code(), versus_end_value(), replay_exit_code());
}

int port_run_result(int online_versus, int network, int versus_series, int replay) {
    // The first non-zero code in this order becomes the exit code: (0, 3, 5, 0) gives 3. A run in
    // which none of them reports anything ends with 0.
    for (int code : {online_versus, network, versus_series, replay})
        if (code != 0) return code;
    return 0;
}
