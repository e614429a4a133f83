/*
 * Describes the program's environment switches in one table and reads them through it. A read
 * takes the variable's name from the table, fetches the text from the process environment and
 * checks it against the switch's form and range; the typed readers then convert only text that
 * passed, which is why the converters below do no checking of their own. Nothing is cached, so
 * each call sees the environment as it is at that moment. The same check gives the words that tell
 * a user what a refused value should have been.
 */
#include "platform/base/env_switches.h"

#include "platform/base/start_config.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

namespace platform {

namespace {

using enum EnvSwitch;

// A minute: the longest delay or wait a test can sit through.
constexpr double kEnvTestDelayMaxMs = 60000;
// What a reader of a whole number into an int holds.
constexpr double kEnvWholeMax = 2147483647;
// A test's slow disk waits at most a second a file, so that a check of every file ends.
constexpr double kEnvDiscCheckDelayMaxMs = 1000;
// The most presents frame generation makes of one tick.
constexpr double kEnvPresentsPerTickMax = 64;

// Each row stands at the index of its enum value, so a new switch goes in at the same place in
// both. A range of 0 to 0 counts as none given: whole forms then get 0 to 2147483647 from
// range_of, and a Number form is left unbounded. A default in parentheses in the help text is only
// words; nothing here applies it.
constexpr EnvSwitchInfo kSwitches[] = {
    {AllowCpuAdapter, "PORT_ALLOW_CPU_ADAPTER", "1: accept a software (CPU) graphics adapter", EnvForm::ZeroOrOne},
    {Audio, "PORT_AUDIO", "0: no audio device (same as --mute)", EnvForm::ZeroOrOne},
    {AudioRateControl, "PORT_AUDIO_RATE_CONTROL", "0: leave the output's frequency ratio at 1 (diagnostic)", EnvForm::ZeroOrOne},
    {AudioWav, "PORT_AUDIO_WAV", "write the mixed sound to a WAV file (--audio-wav)"},
    {AutoplayPrecise, "PORT_AUTOPLAY_PRECISE", "1: --autoplay's state lines add the map camera and cursor to four decimals", EnvForm::ZeroOrOne},
    {CacheDir, "PORT_CACHE_DIR", "the shader cache folder (--cache-dir)"},
    {CopyOffscreen, "PORT_COPY_OFFSCREEN", "0: no offscreen target for copies from beyond the 640 x 480 frame", EnvForm::ZeroOrOne},
    {CrashDir, "PORT_CRASH_DIR", "the folder of crash reports"},
    {CrashTest, "PORT_CRASH_TEST",
     "crash on purpose: av, thread, abort, stack, crt, null or div; @N at game frame N (120)"},
    {DataDir, "PORT_DATA_DIR", "keep everything the game writes in this folder (--data-dir)"},
    {DebugMenu, "PORT_DEBUG_MENU", "1 or 0: start in the game's own debug menu, or not (--debug-menu)", EnvForm::ZeroOrOne},
    {DebugModelsPeriod, "PORT_DEBUG_MODELS_PERIOD", "game frames between models with --debug-models, 1 or more (20)",
     EnvForm::WholeNumber, {1, kEnvWholeMax}},
    {DiscCheckDelayMs, "PORT_DISC_CHECK_DELAY_MS",
     "test: the check of a chosen disc image's files waits this many milliseconds (up to 1000) after each file, as "
     "on a slow disk",
     EnvForm::WholeNumber, {0, kEnvDiscCheckDelayMaxMs}},
    {DiscDialog, "PORT_DISC_DIALOG", "answers to the disc file dialogs, path|cancel|..., instead of showing them"},
    {DisplayHz, "PORT_DISPLAY_HZ", "the display's refresh rate in Hz, in place of the one the system reports",
     EnvForm::Number, {1, 1000}},
    {DlFrame, "PORT_DL_FRAME", "the first game frame whose display lists PORT_DL_RANGE traces", EnvForm::WholeNumber},
    {DlRange, "PORT_DL_RANGE", "the display lists of a frame to trace, N or N-M", EnvForm::WholeRange},
    {DumpJoints, "PORT_DUMP_JOINTS",
     "--selftest: monster numbers, parted by commas or blanks, whose joint trees and matrices are dumped to files",
     EnvForm::WholeList},
    {DumpJointsDir, "PORT_DUMP_JOINTS_DIR", "--selftest: the folder of the joint dumps (default: the current folder)"},
    {Effects, "PORT_EFFECTS", "c or stub: the game's effects, or none (--effects)"},
    {EffectStub, "PORT_EFFECT_STUB", "effect modules run as the stub, which finishes at once: b001,z310"},
    {ExitMark, "PORT_EXIT_MARK",
     "test: 1 says on standard error when a process of the program runs its exit handlers, and whether the disc "
     "worker still runs then", EnvForm::ZeroOrOne},
    {FlightSaveAt, "PORT_FLIGHT_SAVE_AT",
     "start a flight recorder save at game frame N, or sS[+N]: N frames after scene S begins", EnvForm::FrameOrScene},
    {FlightTestFail, "PORT_FLIGHT_TEST_FAIL", "test: the flight recorder's GPU part fails to prepare"},
    {FrameTimes, "PORT_FRAME_TIMES", "write each frame's work time, interval and GPU figures to this file"},
    {FramegenAlpha, "PORT_FRAMEGEN_ALPHA",
     "frame generation: every interpolated present at this alpha, 0 to 1; 1: no interpolation", EnvForm::Number,
     {0, 1}},
    {FramegenCam, "PORT_FRAMEGEN_CAM", "0: frame generation estimates no camera motion", EnvForm::ZeroOrOne},
    {FramegenCamRot, "PORT_FRAMEGEN_CAM_ROT",
     "frame generation: camera turn in degrees, 0 to 360, above which a tick is a cut (30)", EnvForm::Number,
     {0, 360}},
    {FramegenCamTrans, "PORT_FRAMEGEN_CAM_TRANS",
     "frame generation: camera move, of the scene distance, 0 to 100, above which a tick is a cut (0.6)",
     EnvForm::Number, {0, 100}},
    {FramegenDrop, "PORT_FRAMEGEN_DROP", "test: the first present of this tick, 1 or more, is refused once",
     EnvForm::WholeNumber, {1, kEnvWholeMax}},
    {FramegenDumpDir, "PORT_FRAMEGEN_DUMP_DIR",
     "frame generation: write the selected ticks' recorded streams to this folder"},
    {FramegenForce, "PORT_FRAMEGEN_FORCE", "1: run frame generation even at 30 frames per second", EnvForm::ZeroOrOne},
    {FramegenInst, "PORT_FRAMEGEN_INST", "0: frame generation matches no instances by motion", EnvForm::ZeroOrOne},
    {FramegenInstAmb, "PORT_FRAMEGEN_INST_AMB",
     "frame generation: relative,absolute ambiguity margins of instance matching (0.5,0.002)", EnvForm::NumberPair},
    {FramegenJumpRot, "PORT_FRAMEGEN_JUMP_ROT",
     "frame generation: a turn in degrees, 0 to 360, above which a matrix jumps (100)", EnvForm::Number, {0, 360}},
    {FramegenJumpScale, "PORT_FRAMEGEN_JUMP_SCALE",
     "frame generation: a scale factor, 1 to 100, above which a matrix jumps (4)", EnvForm::Number, {1, 100}},
    {FramegenJumpTrans, "PORT_FRAMEGEN_JUMP_TRANS",
     "frame generation: a move, of the distance, 0 to 100, above which a matrix jumps (0.35)", EnvForm::Number,
     {0, 100}},
    {FramegenK, "PORT_FRAMEGEN_K", "frame generation: this many presents per tick, 1 to 64, unpaced",
     EnvForm::WholeNumber, {1, kEnvPresentsPerTickMax}},
    {FramegenKillVs, "PORT_FRAMEGEN_KILL_VS", "test: draws of this vertex size are blanked in recorded streams", EnvForm::WholeNumber},
    {FramegenShadow, "PORT_FRAMEGEN_SHADOW", "0: shadow texture matrices are not interpolated", EnvForm::ZeroOrOne},
    {FramegenShotDir, "PORT_FRAMEGEN_SHOT_DIR",
     "frame generation: a PNG of every present of the selected ticks into this folder"},
    {FramegenShotFrames, "PORT_FRAMEGEN_SHOT_FRAMES", "frame generation: comma list of ticks whose presents are saved",
     EnvForm::WholeList},
    {FramegenShotFrom, "PORT_FRAMEGEN_SHOT_FROM", "frame generation: first tick whose presents are saved", EnvForm::WholeNumber},
    {FramegenShotTo, "PORT_FRAMEGEN_SHOT_TO", "frame generation: last tick whose presents are saved", EnvForm::WholeNumber},
    {FramegenStall, "PORT_FRAMEGEN_STALL",
     "test: TICK:MS, the first present at that tick or later takes MS (up to 60000) longer, once",
     EnvForm::TickAndWait},
    {FramegenStatsFrom, "PORT_FRAMEGEN_STATS_FROM", "frame generation: clear the statistics at this tick", EnvForm::WholeNumber},
    {FramegenTrace, "PORT_FRAMEGEN_TRACE",
     "frame generation trace: 1 per tick, 2 stray pairs, 3 camera clusters and presents", EnvForm::WholeNumber,
     {0, 3}},
    {FxForceB, "PORT_FX_FORCE_B", "this basic-attack effect module number in place of every other",
     EnvForm::WholeNumber},
    {FxGallery, "PORT_FX_GALLERY", "effect gallery: run the effect modules in turn in a battle, screenshots here"},
    {FxGalleryAfter, "PORT_FX_GALLERY_AFTER", "effect gallery: battle frames before the first module (240)",
     EnvForm::WholeNumber},
    {FxGalleryArg, "PORT_FX_GALLERY_ARG", "effect gallery: the modules' start argument, an int (0)", EnvForm::Integer,
     {-2147483648.0, kEnvWholeMax}},
    {FxGalleryArgs, "PORT_FX_GALLERY_ARGS", "effect gallery: target and owner masks, hexadecimal X,Y (100,1)",
     EnvForm::HexPair},
    {FxGalleryFirst, "PORT_FX_GALLERY_FIRST", "effect gallery: the list index of the first module (0)",
     EnvForm::WholeNumber},
    {FxGalleryHudcam, "PORT_FX_GALLERY_HUDCAM", "effect gallery: set: start with whatever camera slot is selected"},
    {FxGalleryMax, "PORT_FX_GALLERY_MAX", "effect gallery: frames after which a running module is stopped (400)",
     EnvForm::WholeNumber},
    {FxGalleryMods, "PORT_FX_GALLERY_MODS", "effect gallery: the modules to show, b001,z310 (all)"},
    {FxGalleryShots, "PORT_FX_GALLERY_SHOTS", "effect gallery: module frames of the screenshots, N,M or none (12,30,60)",
     EnvForm::WholeList},
    {FxGalleryTogether, "PORT_FX_GALLERY_TOGETHER", "effect gallery: how many listed modules start together, 1 to 4 (1)",
     EnvForm::WholeNumber, {1, 4}},
    {FxGalleryWarm, "PORT_FX_GALLERY_WARM", "effect gallery: 0: no wait for the pipeline queue before the first", EnvForm::ZeroOrOne},
    {GpuBackendRaw, "PORT_GPU_BACKEND_RAW",
     "a graphics back end by its number (0 auto to 8 Null), in place of graphics.backend", EnvForm::WholeNumber,
     {0, kPlatformBackendNull}},
    {GpuDirtyMemory, "PORT_GPU_DIRTY_MEMORY",
     "test: not 0: new textures and buffers start full of one bits, so what is read before it is written shows"},
    {GpuLoseAt, "PORT_GPU_LOSE_AT",
     "test: the graphics device is lost at the Nth frame, 1 or more, as a driver reset loses it", EnvForm::WholeNumber,
     {1, kEnvWholeMax}},
    {Gx3dNoFog, "PORT_GX3D_NOFOG", "1: no fog (every GXSetFog becomes GX_FOG_NONE; see lighting.md, night fog)", EnvForm::ZeroOrOne},
    {Gx3dNoLight, "PORT_GX3D_NOLIGHT", "light experiments 1 to 3, 0: none (see lighting.md)", EnvForm::WholeNumber,
     {0, 3}},
    {MessageBoxFile, "PORT_MESSAGE_BOX_FILE",
     "test: each error message box's title and lines, as the box shows them, are added to this file instead"},
    {Mods, "PORT_MODS", "0: run without mods (--no-mods)", EnvForm::ZeroOrOne},
    {Mouse, "PORT_MOUSE", "1 or 0: the experimental mouse on or off (--mouse, --no-mouse)", EnvForm::ZeroOrOne},
    {MovieFile, "PORT_MOVIE_FILE", "the cut-scene movie file to play (--movie-file)"},
    {NetCode, "PORT_NET_CODE", "the online versus join code when --net-code gives none"},
    {NetSim, "PORT_NET_SIM", "a simulated network on what this side receives: lat=<ms>,jitter=<ms>,loss=<0-90>"},
    {NoDialog, "PORT_NO_DIALOG", "not 0: never wait on a file dialog for the disc image"},
    {NoMessageBox, "PORT_NO_MESSAGE_BOX", "not 0: errors go to stderr only, without a message box"},
    {PipelineDelayMs, "PORT_PIPELINE_DELAY_MS",
     "test: every pipeline compile takes this many milliseconds longer, as on a slow shader compiler",
     EnvForm::WholeNumber, {0, kEnvTestDelayMaxMs}},
    {PipelineSeed, "PORT_PIPELINE_SEED", "0: start without the bundled starter pipeline cache", EnvForm::ZeroOrOne},
    {PipelineWaitMs, "PORT_PIPELINE_WAIT_MS", "how long a frame waits for the pipelines its draws need (500 ms)",
     EnvForm::WholeNumber, {0, kEnvTestDelayMaxMs}},
    {PropsTrace, "PORT_PROPS_TRACE", "set: one line per props model that a scenery slot loads, with its copies"},
    {ReplayFf, "PORT_REPLAY_FF", "--replay: a whole number not 0 plays the replay fast-forwarded", EnvForm::WholeNumber},
    {ReplayListShot, "PORT_REPLAY_LIST_SHOT", "test: a screenshot of the replay list at its 90th drawing with entries"},
    {ReplayStartFrame, "PORT_REPLAY_START_FRAME", "--replay: the frame loop's frame before which tick 0 is not played", EnvForm::WholeNumber},
    {RouteView, "PORT_ROUTE_VIEW", "not 0: draw the enemy routes of mods over the map (as dev.route_view)"},
    {SceneAnimTrace, "PORT_SCENE_ANIM_TRACE", "set: every 30th map tick, the animation frame of each scenery slot"},
    {Seed, "PORT_SEED", "fixed random state for the battle demo (with PORT_SEED_FRAME)", EnvForm::Integer,
     {0, 4294967295.0}},
    {SeedFrame, "PORT_SEED_FRAME", "the game frame at which PORT_SEED is applied", EnvForm::WholeNumber},
    {SelftestFatal, "PORT_SELFTEST_FATAL", "--selftest: end the run with a fatal inside the named groups (tests of the driver)"},
    {SelftestManifestDisc, "PORT_SELFTEST_MANIFEST_DISC", "--selftest: 1 checks the manifest's disc line (reads the whole image)", EnvForm::ZeroOrOne},
    {SelftestSkip, "PORT_SELFTEST_SKIP", "--selftest: leave out the named groups (comma-separated)"},
    {Settings, "PORT_SETTINGS", "the settings file (--settings)"},
    {ShaderMsg, "PORT_SHADER_MSG", "0: no shader preparation message; demo: show it; else the setting decides"},
    {ShotDelayMs, "PORT_SHOT_DELAY_MS", "wait this many milliseconds before each screenshot", EnvForm::WholeNumber,
     {0, kEnvTestDelayMaxMs}},
    {SkipDepthCopy, "PORT_SKIP_DEPTH_COPY", "1: drop depth-format EFB copies with MSAA off too (see effects.md, MSAA)", EnvForm::ZeroOrOne},
    {SkipThpPlayerTest, "PORT_SKIP_THP_PLAYER_TEST", "--selftest: 1 leaves the movie player's checks out of the thp group", EnvForm::ZeroOrOne},
    {StallPressShot, "PORT_STALL_PRESS_SHOT",
     "test: the folder of a screenshot of the stall box as the automation's key or pad press reaches its button"},
    {StartBattle, "PORT_START_BATTLE", "start a battle on this arena from the title (--start-battle)"},
    {StartMission, "PORT_START_MISSION", "start this mission from the title (--start-mission)"},
    {TraceBattleHash, "PORT_TRACE_BATTLE_HASH",
     "1: the battle's state hash and random state every battle frame (two runs of a battle compare line by line)", EnvForm::ZeroOrOne},
    {TraceFrame, "PORT_TRACE_FRAME", "announce the phases of the first frame"},
    {TraceGx3d, "PORT_TRACE_GX3D", "trace the 3D GX calls of game frames N or N-M", EnvForm::WholeRange},
    {TraceHud, "PORT_TRACE_HUD", "trace the HUD anchors of game frames N or N-M", EnvForm::WholeRange},
    {TraceMapState, "PORT_TRACE_MAP_STATE",
     "1: with PORT_TRACE_MAP, a line of the map's clock, flags, mode, phase and script position before the units", EnvForm::ZeroOrOne},
    {TraceMenuSound, "PORT_TRACE_MENU_SOUND", "1: one line per menu sound played or dropped; 2: every request too",
     EnvForm::WholeNumber, {0, 2}},
    {TraceMissionsel, "PORT_TRACE_MISSIONSEL", "1: print each block that mission select walks when it rebuilds a mission's start",
     EnvForm::ZeroOrOne},
    {TraceTables, "PORT_TRACE_TABLES", "--selftest: print every arena and stage table row the tables group reads"},
    {Turbo, "PORT_TURBO", "1: run unpaced (no device audio): read when the sound and the clock start",
     EnvForm::ZeroOrOne},
    {UpnpIgdUrl, "PORT_UPNP_IGD_URL", "a router description URL used instead of UPnP discovery"},
    {UserDir, "PORT_USER_DIR", "the per-user folder, in place of the system's data folder"},
    {ViewportSnap, "PORT_VIEWPORT_SNAP", "0: the widescreen viewport is not snapped to whole pixels", EnvForm::ZeroOrOne},
    {VsCamTest, "PORT_VS_CAM_TEST",
     "test: sweep moves the versus free camera in a pattern in every versus battle; hold also keeps it", EnvForm::CamTest},
    {VsNoteShot, "PORT_VS_NOTE_SHOT", "test: the folder of a screenshot of the online versus end note"},
    {VsViewShotAt, "PORT_VS_VIEW_SHOT_AT", "test: a versus battle tick at which one more view screenshot is taken", EnvForm::WholeNumber},
    {VsViewShots, "PORT_VS_VIEW_SHOTS", "test: the folder of the versus view's screenshots"},
    {VsViewTest, "PORT_VS_VIEW_TEST",
     "test: mirror turns every versus battle's view; alternate turns every other block of ten battle ticks", EnvForm::ViewTest},
    {VsWinPadShot, "PORT_VS_WIN_PAD_SHOT",
     "test: the folder of a screenshot of the round result card after a test gamepad's press"},
    {WindowMinimized, "PORT_WINDOW_MINIMIZED",
     "1: start minimized without taking the focus (--minimized); offscreen: beyond the desktop (--offscreen)", EnvForm::Minimized},
    {WindowPos, "PORT_WINDOW_POS", "X,Y of the window at start (--window-pos)", EnvForm::IntegerPair},
};
// A row too few or too many stops the build here. Together with the order check below, this keeps
// every enum value before Count inside the table.
static_assert(std::size(kSwitches) == static_cast<size_t>(EnvSwitch::Count));

// Runs at compile time. Two rows swapped by mistake would otherwise give each switch the other's
// name, form and range.
constexpr bool in_enum_order() {
    for (size_t i = 0; i < std::size(kSwitches); ++i)
        if (kSwitches[i].id != static_cast<EnvSwitch>(i)) return false;
    return true;
}
static_assert(in_enum_order(), "the table follows the enum, so that a switch is found by its index");

}  // namespace

// Gives the text with no check at all, or null when the variable is unset. The pointer leads into
// the environment's own storage, so a later change to the same variable can make it stale.
const char* env_switch_raw(EnvSwitch which) { return std::getenv(env_switch_info(which).name); }

// There are three outcomes: null when the variable is unset or its value does not fit, an empty
// string when it is set to nothing, and otherwise the checked text. A caller cannot tell a refused
// value from an unset one here; env_value_fits can.
const char* env_switch(EnvSwitch which) {
    const char* value = env_switch_raw(which);
    const char* expected = nullptr;
    // An empty value is passed on before the check, since most forms would refuse it.
    if (value == nullptr || value[0] == '\0') return value;
    return env_value_fits(env_switch_info(which), value, &expected) ? value : nullptr;
}

namespace {

// [-]digits[.digits] or [-].digits: no exponent, no hexadecimal, no spaces, no inf.
bool is_decimal(const char* text) {
    // Only one leading minus is skipped, so "--5" fails at the digits.
    const char* p = text[0] == '-' ? text + 1 : text;
    const size_t whole = std::strspn(p, "0123456789");
    p += whole;
    size_t fraction = 0;
    // The point is taken once; in "1.2.3" the second one is left over and fails the end test.
    if (*p == '.') {
        ++p;
        fraction = std::strspn(p, "0123456789");
        p += fraction;
    }
    // At least one digit is needed on either side of the point: "5." and ".5" pass, while "-", "."
    // and an empty text do not.
    return *p == '\0' && whole + fraction > 0;
}

// A whole number's digits or 0x and hexadecimal ones, as a double (exact up to 2^53,
// far past every range here); the form was checked first.
double whole_value(const char* text) {
    // The minus is peeled off and the rest read as a positive number, so "-12" becomes -(12).
    if (text[0] == '-') return -whole_value(text + 1);
    // Of the forms checked in this file, only Integer lets a 0x prefix through to this point.
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* digits = hex ? text + 2 : text;
    // Leading zeros add nothing ("0060" is 60), however many there are.
    while (digits[0] == '0' && digits[1] != '\0') ++digits;
    // More digits than any range holds: no need to read them.
    if (std::strlen(digits) > 15) return 1e300;
    // At most 15 digits are left, which is below 2^60 even in hexadecimal, so strtoull cannot
    // overflow. The base is given outright, so a number is not taken for octal.
    return static_cast<double>(std::strtoull(digits, nullptr, hex ? 16 : 10));
}

// An empty text is refused, and list_numbers relies on that: the gap in "1,,2" and the end of
// "1,2," both arrive here as empty items.
bool all_of(const std::string& text, const char* allowed) {
    return !text.empty() && std::strspn(text.c_str(), allowed) == text.size();
}

// A list form's numbers: how many there are (all of them, though only max are
// stored), or -1 when the text is not of the form.
int list_numbers(EnvForm form, const char* text, double* values, int max) {
    // The word must be the whole value. It yields 0 numbers, which is a valid list and differs
    // from the -1 of a bad one.
    if (form == EnvForm::WholeList && std::strcmp(text, "none") == 0) return 0;
    // A range is parted by a minus and a tick from its wait by a colon; the other list forms use a
    // comma.
    const char separator = form == EnvForm::WholeRange ? '-' : form == EnvForm::TickAndWait ? ':' : ',';
    // A range or a NumberPair may be a single number, while these three forms need both.
    const int least = form == EnvForm::TickAndWait || form == EnvForm::HexPair || form == EnvForm::IntegerPair ? 2 : 1;
    // Only a WholeList is open-ended. In the other forms a third number is an error.
    const int most = form == EnvForm::WholeList ? INT32_MAX : 2;
    // "12, 30" reads as a list too, and a list's numbers may be parted by blanks alone
    // ("24 3"); a range or a tick and its wait are written tight.
    const bool blanks = separator == ',';
    // The characters that end an item, as a C string. For a tight form the blank slots hold a
    // terminator, which cuts the set to the separator alone; a blank then stays inside the item
    // and fails the digit check, so "3 - 5" is refused as a range.
    const char stops[] = {separator, blanks ? ' ' : '\0', blanks ? '\t' : '\0', '\0'};
    int count = 0;
    double previous = 0;
    // One number is taken per round. The loop has no condition of its own and ends at the end of
    // the text or at the first error.
    for (const char* p = text;;) {
        // Skips blanks before the number, both at the start of the text and after a comma.
        if (blanks) p += std::strspn(p, " \t");
        const size_t length = std::strcspn(p, stops);
        const std::string item(p, length);
        p += length;
        double number = 0;
        if (form == EnvForm::HexPair) {
            // The letter x is not in the set, so a 0x prefix is refused: the masks are written
            // bare, as in "100,1", which reads as 256 and 1.
            if (!all_of(item, "0123456789abcdefABCDEF")) return -1;
            // Up to FFFFFFFF, whatever zeros lead it.
            if (item.size() - std::min(item.find_first_not_of('0'), item.size()) > 8) return -1;
            // With no more than 8 digits after the leading zeros, the value fits in 32 bits and is
            // exact as a double.
            number = static_cast<double>(std::strtoull(item.c_str(), nullptr, 16));
        } else if (form == EnvForm::IntegerPair) {
            // The minus is set aside so that the digit check sees digits only. A lone "-" leaves
            // an empty text there and is refused.
            const bool minus = !item.empty() && item[0] == '-';
            if (!all_of(item.substr(minus ? 1 : 0), "0123456789")) return -1;
            number = (minus ? -1 : 1) * whole_value(item.c_str() + (minus ? 1 : 0));
            // The low limit lies one further from zero than the high one, so exactly the values of
            // a 32-bit int pass.
            if (number < -kEnvWholeMax - 1 || number > kEnvWholeMax) return -1;
        } else if (form == EnvForm::NumberPair) {
            // is_decimal would accept a minus, so it is ruled out first; even "-0" is refused.
            if (item.empty() || item[0] == '-' || !is_decimal(item.c_str())) return -1;
            number = std::strtod(item.c_str(), nullptr);
        } else {
            // Plain digits only: these forms take neither a minus nor hexadecimal.
            if (!all_of(item, "0123456789")) return -1;
            number = whole_value(item.c_str());
            // count is still the number of items already read, so 1 means this is the second, the
            // wait. "10:60000" passes and "10:60001" does not, while the tick itself may go up to
            // 2147483647.
            const double high = form == EnvForm::TickAndWait && count == 1 ? kEnvTestDelayMaxMs : kEnvWholeMax;
            if (number > high) return -1;
            // A range may not run backwards: "9-7" is refused, "7-7" is a range of one.
            if (form == EnvForm::WholeRange && count == 1 && number < previous) return -1;
        }
        // Tested before the item is stored, so a surplus number in a pair never reaches the
        // caller's array.
        if (count >= most) return -1;
        // Past max the numbers are still checked and counted but no longer stored. With max 0 the
        // array is not touched, so it may be null when only the form matters.
        if (count < max) values[count] = number;
        previous = number;
        ++count;
        // Remembers where the item ended, so that the last test of the round can tell whether
        // blanks were skipped after it.
        const char* after = p;
        if (blanks) p += std::strspn(p, " \t");
        // Blanks at the end of the text are accepted. A separator there is not, because it starts
        // another round that finds an empty item.
        if (*p == '\0') break;
        // With a separator the next round reads the next number. Without one, only a WholeList
        // goes on, and only over blanks: "24 3" is two numbers there, but "24 3" as an X,Y pair is
        // refused.
        if (*p == separator) ++p;
        else if (form != EnvForm::WholeList || p == after) return -1;
    }
    // Catches a pair that stopped after its first number, such as "5" for an X,Y.
    return count >= least ? count : -1;
}

// What a list form's value must be, as the refusal line says it.
const char* list_form_words(EnvForm form) {
    // These limits are written out by hand and must be changed together with the checks in
    // list_numbers. The results are string literals, so the pointers stay valid.
    switch (form) {
    case EnvForm::WholeRange: return "N or N-M, whole numbers up to 2147483647, N no more than M";
    case EnvForm::WholeList: return "whole numbers up to 2147483647 parted by commas or blanks, or none";
    case EnvForm::TickAndWait: return "TICK:MS, a tick up to 2147483647 and a wait of at most 60000 ms";
    case EnvForm::NumberPair: return "a number of 0 or more, or two joined by a comma";
    case EnvForm::HexPair: return "X,Y, two hexadecimal numbers up to FFFFFFFF";
    case EnvForm::IntegerPair:
        return "X,Y, two whole numbers with a minus sign or none, each from -2147483648 to 2147483647";
    default: return "";
    }
}

// Must name the same forms that env_value_fits hands to list_numbers. A list form left out here
// would pass the check, yet env_switch_numbers would report it as absent.
bool is_list_form(EnvForm form) {
    return form == EnvForm::WholeRange || form == EnvForm::WholeList || form == EnvForm::TickAndWait ||
           form == EnvForm::NumberPair || form == EnvForm::HexPair || form == EnvForm::IntegerPair;
}

// A number switch's value as its form reads it; the form was checked first.
double number_value(EnvForm form, const char* text) {
    // A Number needs strtod, as whole_value would stop at the point and read "2.5" as 2.
    return form == EnvForm::Number ? std::strtod(text, nullptr) : whole_value(text);
}

// Both ends at 0 mean that the row gave no range. A row therefore cannot ask for a range that
// allows 0 alone.
EnvRange range_of(const EnvSwitchInfo& info) {
    if (info.range.low != 0 || info.range.high != 0) return info.range;
    return {0, kEnvWholeMax};
}

// The forms whose value is a single number. Only these go through the range check and can be read
// by env_switch_number.
bool is_number_form(EnvForm form) {
    return form == EnvForm::WholeNumber || form == EnvForm::Integer || form == EnvForm::Number;
}

// Fifteen digits keep the limits readable: 2147483647 is printed in full, where the usual six
// digits of %g would give 2.14748e+09. Trailing zeros are dropped, so 1 stays "1".
std::string range_text(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

}  // namespace

// Checks the form first and the range second. The order matters, since number_value trusts the
// form, and since the form check has already set the words to which a range may be added.
bool env_value_fits(const EnvSwitchInfo& info, const char* value, const char** expected) {
    if (!env_value_fits(info.form, value, expected)) return false;
    if (!is_number_form(info.form)) return true;
    // A decimal number has no range of its own but the one its switch gives.
    if (info.form == EnvForm::Number && info.range.low == 0 && info.range.high == 0) return true;
    // For a whole number without a range in its row this still applies the int limit, so
    // 2147483648 is refused.
    const EnvRange range = range_of(info);
    const double number = number_value(info.form, value);
    // Both ends belong to the range.
    if (number >= range.low && number <= range.high) return true;
    // Keeps the words alive after the return, as the caller gets only a pointer into them. The
    // next refusal for range on the same thread overwrites them, so they must be used or copied
    // before that.
    thread_local std::string text;
    // A value of 65 for PORT_FRAMEGEN_K gives "a whole number from 1 to 64".
    text = std::string(*expected) + " from " + range_text(range.low) + " to " + range_text(range.high);
    *expected = text.c_str();
    // The value has the right form but lies outside the range.
    return false;
}

// Returns false, with value left as it was, when the switch is unset, empty, refused, negative or
// of another form. The caller can therefore set its default in value beforehand.
bool env_switch_whole(EnvSwitch which, uint64_t& value) {
    const char* text = env_switch_nonempty(which);
    const EnvForm form = env_switch_info(which).form;
    // A Number switch is turned away here, because whole_value would drop its decimals without
    // notice.
    if (text == nullptr || (form != EnvForm::WholeNumber && form != EnvForm::Integer)) return false;
    const double number = whole_value(text);
    // An Integer switch may hold a valid negative, which has no unsigned form and must not reach
    // the cast. Such a value can be read with env_switch_number.
    if (number < 0) return false;
    value = static_cast<uint64_t>(number);
    return true;
}

// The widest of the single-number readers: it also takes decimals and negatives. As with the
// whole-number reader, value is written only on success.
bool env_switch_number(EnvSwitch which, double& value) {
    const char* text = env_switch_nonempty(which);
    const EnvForm form = env_switch_info(which).form;
    if (text == nullptr || !is_number_form(form)) return false;
    value = number_value(form, text);
    return true;
}

// Returns how many numbers were stored, 0 for a list of "none", and -1 when the switch is unset,
// empty, refused or not a list. A caller that treats 0 and -1 alike loses the difference between
// an explicit none and its own default.
int env_switch_numbers(EnvSwitch which, double* values, int max) {
    const char* text = env_switch_nonempty(which);
    const EnvForm form = env_switch_info(which).form;
    if (text == nullptr || !is_list_form(form)) return -1;
    // list_numbers counts the whole list, so the result is cut to what the array holds: five
    // numbers read with a max of 3 give 3.
    return std::min(list_numbers(form, text, values, max), max);
}

// Reads N or N-M as an inclusive pair. Both outputs keep their old values when it returns false.
bool env_switch_range(EnvSwitch which, int32_t* first, int32_t* last) {
    double range[2];
    // The count is 1 for "7" and 2 for "7-9". The last number found serves as the end, which gives
    // 7 to 7 and 7 to 9.
    const int count = env_switch_numbers(which, range, 2);
    // Covers 0 as well as -1, so that range[count - 1] cannot index before the array.
    if (count < 1) return false;
    *first = static_cast<int32_t>(range[0]);
    *last = static_cast<int32_t>(range[count - 1]);
    return true;
}

// Only the exact text "1" counts. Unset, empty and refused values all read as off, so a switch
// that is on by default cannot be asked this way.
bool env_switch_on(EnvSwitch which) {
    const char* text = env_switch(which);
    return text != nullptr && std::strcmp(text, "1") == 0;
}

// Looser than env_switch_on: whatever text passes the switch's form turns it on, except the exact
// "0". For a switch that takes free text, "no" and "00" therefore count as on. Unset and empty are
// off.
bool env_switch_not_zero(EnvSwitch which) {
    const char* text = env_switch_nonempty(which);
    return text != nullptr && std::strcmp(text, "0") != 0;
}

// Checks the form alone, without the switch's range. Each case sets *expected before it judges the
// value, on success too, because the check by switch builds its range message from it.
bool env_value_fits(EnvForm form, const char* value, const char** expected) {
    static constexpr const char* kDigits = "0123456789";
    // An empty text is refused here, which matters for what is left after a prefix: "0x" and "-"
    // have no digits to show.
    const auto digits = [](const char* text, const char* allowed) {
        return text[0] != '\0' && std::strspn(text, allowed) == std::strlen(text);
    };
    // The comparison is exact, so case and stray blanks count: "Sweep" is refused where "sweep"
    // fits.
    const auto one_of = [value](std::initializer_list<const char*> words) {
        return std::any_of(words.begin(), words.end(), [value](const char* w) { return std::strcmp(value, w) == 0; });
    };
    switch (form) {
    case EnvForm::Any: *expected = "any text"; return true;
    case EnvForm::ZeroOrOne: *expected = "0 or 1"; return one_of({"0", "1"});
    case EnvForm::WholeNumber: *expected = "a whole number"; return digits(value, kDigits);
    case EnvForm::Number: *expected = "a number"; return is_decimal(value);
    case EnvForm::Integer:
        *expected = "a whole number, with a minus sign or none, or 0x and hexadecimal digits";
        // The prefix must come first, so hexadecimal has no negative form: "-0x10" goes to the
        // decimal check below and fails at the x.
        if (value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) return digits(value + 2, "0123456789abcdefABCDEF");
        return digits(value[0] == '-' ? value + 1 : value, kDigits);
    case EnvForm::FrameOrScene: {
        *expected = "a game frame N from 1, or sS or sS+N (N frames after scene S begins), each up to 2147483647";
        // Each number is read into an int: one past it would wrap to another frame.
        const auto count = [&digits](const char* text) {
            // The digits are checked first, as whole_value expects a text of the right form.
            return digits(text, kDigits) && whole_value(text) <= kEnvWholeMax;
        };
        // Game frames count from 1: a save at frame 0 would never be made.
        if (value[0] != 's' && value[0] != 'S') return count(value) && whole_value(value) >= 1;
        // In "s12+30" the plus stands at index 3, so the scene is the 2 characters after the s,
        // "12", and the frames are "30". In "s12" there is no plus and the scene runs to the end.
        const char* plus = std::strchr(value, '+');
        const std::string scene(value + 1, plus != nullptr ? static_cast<size_t>(plus - value - 1) : std::strlen(value + 1));
        // An empty part fails, so "s", "s+5" and "s3+" are all refused. Scene 0 and an offset of 0
        // are allowed, unlike game frame 0.
        return count(scene.c_str()) && (plus == nullptr || count(plus + 1));
    }
    case EnvForm::Minimized: *expected = "0, 1 or offscreen"; return one_of({"0", "1", "offscreen"});
    case EnvForm::CamTest: *expected = "sweep or hold"; return one_of({"sweep", "hold"});
    case EnvForm::ViewTest: *expected = "mirror or alternate"; return one_of({"mirror", "alternate"});
    case EnvForm::WholeRange:
    case EnvForm::WholeList:
    case EnvForm::TickAndWait:
    case EnvForm::NumberPair:
    case EnvForm::HexPair:
    case EnvForm::IntegerPair:
        *expected = list_form_words(form);
        // Nothing is stored; only the verdict is wanted. The test allows 0 because "none" is a
        // valid list of no numbers.
        return list_numbers(form, value, nullptr, 0) >= 0;
    }
    // A form without a case above fits nothing, and *expected is then left unset.
    return false;
}

// Makes a variable set to nothing look unset, so the readers that convert text do not have to deal
// with an empty one.
const char* env_switch_nonempty(EnvSwitch which) {
    const char* value = env_switch(which);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// The 1 replaces a value that is already there. The text is not checked: a value that does not fit
// is stored all the same, and env_switch then returns null for it.
void env_switch_set(EnvSwitch which, const char* value) { setenv(env_switch_info(which).name, value, 1); }

// A plain index with no bounds check. The two static_asserts on the table make it right for every
// switch; Count is not a switch and must not be passed.
const EnvSwitchInfo& env_switch_info(EnvSwitch which) { return kSwitches[static_cast<size_t>(which)]; }

// The view is of static data, so it stays valid for the whole run, and its order is that of the
// enum.
std::span<const EnvSwitchInfo> env_switch_table() { return kSwitches; }

}  // namespace platform
