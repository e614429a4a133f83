/*
 * Ties each switch id to its environment variable name and a help line in one constant table, and
 * reads or sets that variable in the process environment. Two compile-time checks hold the table
 * to the enum, so a lookup is a plain array index without a search. Reads and writes both take the
 * name from env_switch_info, and nothing is cached, so a value set here is seen by the next read.
 * Values stay plain strings; none is parsed here.
 */
#include "platform/core/env_switches.h"

#include <cstdlib>

namespace platform {

namespace {

using enum EnvSwitch;

// A row's position matters: a new switch goes at the same place here as in the enum, or the build
// stops at the checks below. Defaults quoted in the help texts, such as the 500 ms of
// PORT_PIPELINE_WAIT_MS, are text only; nothing in this table applies them.
constexpr EnvSwitchInfo kSwitches[] = {
    {AllowCpuAdapter, "PORT_ALLOW_CPU_ADAPTER", "1: accept a software (CPU) graphics adapter"},
    {Audio, "PORT_AUDIO", "0: no audio device (same as --mute)"},
    {AudioRateControl, "PORT_AUDIO_RATE_CONTROL", "0: leave the output's frequency ratio at 1 (diagnostic)"},
    {AudioWav, "PORT_AUDIO_WAV", "write the mixed sound to a WAV file (--audio-wav)"},
    {AutoplayPrecise, "PORT_AUTOPLAY_PRECISE", "1: --autoplay's state lines add the map camera and cursor to four decimals"},
    {CacheDir, "PORT_CACHE_DIR", "the shader cache folder (--cache-dir)"},
    {CopyOffscreen, "PORT_COPY_OFFSCREEN", "0: no offscreen target for copies from beyond the 640 x 480 frame"},
    {CrashDir, "PORT_CRASH_DIR", "the folder of crash reports"},
    {CrashTest, "PORT_CRASH_TEST",
     "crash on purpose: av, thread, abort, stack, crt, null or div; @N at game frame N (120)"},
    {DataDir, "PORT_DATA_DIR", "keep everything the game writes in this folder (--data-dir)"},
    {DebugMenu, "PORT_DEBUG_MENU", "1 or 0: start in the game's own debug menu, or not (--debug-menu)"},
    {DebugModelsPeriod, "PORT_DEBUG_MODELS_PERIOD", "game frames between models with --debug-models (20)"},
    {DiscDialog, "PORT_DISC_DIALOG", "answers to the disc file dialogs, path|cancel|..., instead of showing them"},
    {DisplayHz, "PORT_DISPLAY_HZ", "the display's refresh rate in Hz, in place of the one the system reports"},
    {DlFrame, "PORT_DL_FRAME", "the first game frame whose display lists PORT_DL_RANGE traces"},
    {DlRange, "PORT_DL_RANGE", "the display lists of a frame to trace, N or N-M"},
    {DumpJoints, "PORT_DUMP_JOINTS", "--selftest: monster numbers whose joint trees and matrices are dumped to files"},
    {DumpJointsDir, "PORT_DUMP_JOINTS_DIR", "--selftest: the folder of the joint dumps (default: the current folder)"},
    {Effects, "PORT_EFFECTS", "c or stub: the game's effects, or none (--effects)"},
    {FrameTimes, "PORT_FRAME_TIMES", "write each frame's work time, interval and GPU figures to this file"},
    {GpuBackendRaw, "PORT_GPU_BACKEND_RAW", "a graphics back end by its number, in place of graphics.backend"},
    {Gx3dNoFog, "PORT_GX3D_NOFOG", "1: no fog (every GXSetFog becomes GX_FOG_NONE; see lighting.md, night fog)"},
    {Gx3dNoLight, "PORT_GX3D_NOLIGHT", "light experiments (see lighting.md)"},
    {Mods, "PORT_MODS", "0: run without mods (--no-mods)"},
    {Mouse, "PORT_MOUSE", "1 or 0: the experimental mouse on or off (--mouse, --no-mouse)"},
    {MovieFile, "PORT_MOVIE_FILE", "the cut-scene movie file to play (--movie-file)"},
    {NetCode, "PORT_NET_CODE", "the online versus join code when --net-code gives none"},
    {NoDialog, "PORT_NO_DIALOG", "not 0: never wait on a file dialog for the disc image"},
    {NoMessageBox, "PORT_NO_MESSAGE_BOX", "not 0: errors go to stderr only, without a message box"},
    {PipelineSeed, "PORT_PIPELINE_SEED", "0: start without the bundled starter pipeline cache"},
    {PipelineWaitMs, "PORT_PIPELINE_WAIT_MS", "how long a frame waits for the pipelines its draws need (500 ms)"},
    {Seed, "PORT_SEED", "fixed random state for the battle demo (with PORT_SEED_FRAME)"},
    {SeedFrame, "PORT_SEED_FRAME", "the game frame at which PORT_SEED is applied"},
    {SelftestFatal, "PORT_SELFTEST_FATAL", "--selftest: end the run with a fatal inside the named groups (tests of the driver)"},
    {SelftestManifestDisc, "PORT_SELFTEST_MANIFEST_DISC", "--selftest: 1 checks the manifest's disc line (reads the whole image)"},
    {SelftestSkip, "PORT_SELFTEST_SKIP", "--selftest: leave out the named groups (comma-separated)"},
    {Settings, "PORT_SETTINGS", "the settings file (--settings)"},
    {ShaderMsg, "PORT_SHADER_MSG", "0: no shader preparation message; demo: show it; else the setting decides"},
    {ShotDelayMs, "PORT_SHOT_DELAY_MS", "wait this many milliseconds before each screenshot"},
    {SkipDepthCopy, "PORT_SKIP_DEPTH_COPY", "1: drop depth-format EFB copies with MSAA off too (see effects.md, MSAA)"},
    {SkipThpPlayerTest, "PORT_SKIP_THP_PLAYER_TEST", "--selftest: leave the movie player checks out of the movie group"},
    {StartBattle, "PORT_START_BATTLE", "start a battle on this arena from the title (--start-battle)"},
    {StartMission, "PORT_START_MISSION", "start this mission from the title (--start-mission)"},
    {TraceFrame, "PORT_TRACE_FRAME", "announce the phases of the first frame"},
    {TraceGx3d, "PORT_TRACE_GX3D", "trace the 3D GX calls of game frames N or N-M"},
    {TraceHud, "PORT_TRACE_HUD", "trace the HUD anchors of game frames N or N-M"},
    {TraceMenuSound, "PORT_TRACE_MENU_SOUND", "1: one line per menu sound played or dropped; 2: every request too"},
    {TraceTables, "PORT_TRACE_TABLES", "--selftest: print every arena and stage table row the tables group reads"},
    {Turbo, "PORT_TURBO", "run unpaced (no device audio): read when the sound and the clock start"},
    {UserDir, "PORT_USER_DIR", "the per-user folder, in place of the system's data folder"},
    {ViewportSnap, "PORT_VIEWPORT_SNAP", "0: the widescreen viewport is not snapped to whole pixels"},
    {WindowMinimized, "PORT_WINDOW_MINIMIZED",
     "1: start minimized without taking the focus (--minimized); offscreen: beyond the desktop (--offscreen)"},
    {WindowPos, "PORT_WINDOW_POS", "X,Y of the window at start (--window-pos)"},
};
// Catches a row missing at the end, which the order check below cannot see because it walks only
// the rows that exist. It relies on Count being the enumerator right after the last switch.
static_assert(std::size(kSwitches) == static_cast<size_t>(EnvSwitch::Count));

// Evaluated while compiling. If the rows of Audio and AudioRateControl changed places, index 1
// would hold AudioRateControl, whose value is 2, and the result would be false.
constexpr bool in_enum_order() {
    for (size_t i = 0; i < std::size(kSwitches); ++i)
        if (kSwitches[i].id != static_cast<EnvSwitch>(i)) return false;
    return true;
}
static_assert(in_enum_order(), "the table follows the enum, so that a switch is found by its index");

}  // namespace

// Null means the variable is unset, while a variable set to nothing gives an empty string. The
// text belongs to the environment, so a caller that keeps it past a later change of the variable
// must copy it.
const char* env_switch(EnvSwitch which) { return std::getenv(env_switch_info(which).name); }

// Folds unset and empty into null, so callers need one test. The text 0 is not empty and comes
// back as it is.
const char* env_switch_nonempty(EnvSwitch which) {
    const char* value = env_switch(which);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// The final 1 makes setenv replace a value already present; with 0 the existing one would win.
// setenv copies the text, so value need not outlive the call. No other thread may be reading the
// environment meanwhile.
void env_switch_set(EnvSwitch which, const char* value) { setenv(env_switch_info(which).name, value, 1); }

// The index is not range-checked: Count is one past the last row and must not be passed.
const EnvSwitchInfo& env_switch_info(EnvSwitch which) { return kSwitches[static_cast<size_t>(which)]; }

// The span views the constant table itself, so it stays valid for the whole run and lists the rows
// in enum order.
std::span<const EnvSwitchInfo> env_switch_table() { return kSwitches; }

}  // namespace platform
