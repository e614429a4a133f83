#pragma once
// The program's PORT_* environment switches, each named once with one line of
// help: every layer reads them through this table, and --help lists it. Two
// families are not in it: the trace channels (PORT_TRACE_DVD ...), which keep
// their own table beside the traces, and PORT_<KEY>, which sets any setting.
// Any thread; a switch is set only while the command line is read.
#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

enum class EnvSwitch {
    AllowCpuAdapter,
    Audio,
    AudioRateControl,
    AudioWav,
    AutoplayPrecise,
    CacheDir,
    CopyOffscreen,
    CrashDir,
    CrashTest,
    DataDir,
    DebugMenu,
    DebugModelsPeriod,
    DiscCheckDelayMs,
    DiscDialog,
    DisplayHz,
    DlFrame,
    DlRange,
    DumpJoints,
    DumpJointsDir,
    Effects,
    EffectStub,
    ExitMark,
    FlightSaveAt,
    FlightTestFail,
    FrameTimes,
    FramegenAlpha,
    FramegenCam,
    FramegenCamRot,
    FramegenCamTrans,
    FramegenDrop,
    FramegenDumpDir,
    FramegenForce,
    FramegenInst,
    FramegenInstAmb,
    FramegenJumpRot,
    FramegenJumpScale,
    FramegenJumpTrans,
    FramegenK,
    FramegenKillVs,
    FramegenShadow,
    FramegenShotDir,
    FramegenShotFrames,
    FramegenShotFrom,
    FramegenShotTo,
    FramegenStall,
    FramegenStatsFrom,
    FramegenTrace,
    FxForceB,
    FxGallery,
    FxGalleryAfter,
    FxGalleryArg,
    FxGalleryArgs,
    FxGalleryFirst,
    FxGalleryHudcam,
    FxGalleryMax,
    FxGalleryMods,
    FxGalleryShots,
    FxGalleryTogether,
    FxGalleryWarm,
    GpuBackendRaw,
    GpuDirtyMemory,
    GpuLoseAt,
    Gx3dNoFog,
    Gx3dNoLight,
    MessageBoxFile,
    Mods,
    Mouse,
    MovieFile,
    NetCode,
    NetSim,
    NoDialog,
    NoMessageBox,
    PipelineDelayMs,
    PipelineSeed,
    PipelineWaitMs,
    PropsTrace,
    ReplayFf,
    ReplayListShot,
    ReplayStartFrame,
    RouteView,
    SceneAnimTrace,
    Seed,
    SeedFrame,
    SelftestFatal,
    SelftestManifestDisc,
    SelftestSkip,
    Settings,
    ShaderMsg,
    ShotDelayMs,
    SkipDepthCopy,
    SkipThpPlayerTest,
    StallPressShot,
    StartBattle,
    StartMission,
    TraceBattleHash,
    TraceFrame,
    TraceGx3d,
    TraceHud,
    TraceMapState,
    TraceMenuSound,
    TraceMissionsel,
    TraceTables,
    Turbo,
    UpnpIgdUrl,
    UserDir,
    ViewportSnap,
    VsCamTest,
    VsNoteShot,
    VsViewShotAt,
    VsViewShots,
    VsViewTest,
    VsWinPadShot,
    WindowMinimized,
    WindowPos,
    Count,
};

// The values a switch takes. A value of another form is left out by env_switch,
// as if the switch were not set, and said once at start (say_environment_left_out).
enum class EnvForm : unsigned char {
    Any,          // any text (a path, a list the switch's reader checks itself)
    ZeroOrOne,    // "0" or "1"
    WholeNumber,  // digits
    Number,       // a decimal number, such as 59.94
    Integer,      // digits with a minus sign or none, or 0x and hexadecimal digits
    FrameOrScene, // N, or sS or sS+N
    Minimized,    // "0", "1" or "offscreen"
    CamTest,      // "sweep" or "hold"
    ViewTest,     // "mirror" or "alternate"
    // Lists of numbers, each read into an int (env_switch_numbers reads them):
    WholeRange,   // N or N-M, N up to M
    WholeList,    // N,M,... or N M ..., or "none" (no numbers)
    TickAndWait,  // TICK:MS, a wait of a minute at most
    NumberPair,   // R or R,A, decimal numbers of 0 or more
    HexPair,      // X,Y in hexadecimal digits, each up to FFFFFFFF
    IntegerPair,  // X,Y, whole numbers with a minus sign or none, each an int
};

// The values a number switch takes, both ends included; {0, 0} is its form's own:
// whole numbers up to what an int holds, any decimal number. A list form's own
// limits are in its form, not here.
struct EnvRange {
    double low = 0;
    double high = 0;
};

struct EnvSwitchInfo {
    EnvSwitch id;
    const char* name;
    const char* help;
    EnvForm form = EnvForm::Any;
    EnvRange range{};
};

// The switch's value, or null when it is not set or its value is not of the
// switch's form.
const char* env_switch(EnvSwitch which);
// What is set, whatever its form (null when it is not set).
const char* env_switch_raw(EnvSwitch which);
// Whether a value is of the form; *expected names the form ("0 or 1").
bool env_value_fits(EnvForm form, const char* value, const char** expected);
// Whether a value is of the switch's form and within its range; *expected names
// them ("a whole number from 0 to 60000"), valid until the next call on this thread.
bool env_value_fits(const EnvSwitchInfo& info, const char* value, const char** expected);
// The value of a whole-number (or 0x) switch, or of a number switch, as its form
// reads it; false when it is not set, empty or left out (env_switch_whole: or below 0).
bool env_switch_whole(EnvSwitch which, uint64_t& value);
bool env_switch_number(EnvSwitch which, double& value);
// The numbers of a list switch, at most max of them, in the order written; the
// count read, or -1 when it is not set, empty or left out ("none" reads 0).
int env_switch_numbers(EnvSwitch which, double* values, int max);
// An "N or N-M" switch into first and last (N alone: both); false, with both left
// as they are, when it is not set or left out.
bool env_switch_range(EnvSwitch which, int32_t* first, int32_t* last);
// Whether a 0-or-1 switch is set to 1.
bool env_switch_on(EnvSwitch which);
// Whether a switch is set to something other than empty or "0" (the "not 0:" switches).
bool env_switch_not_zero(EnvSwitch which);
// The value when it is set and not empty, else null.
const char* env_switch_nonempty(EnvSwitch which);
// Sets the switch for the rest of the run (an option that implies it).
void env_switch_set(EnvSwitch which, const char* value);

const EnvSwitchInfo& env_switch_info(EnvSwitch which);
std::span<const EnvSwitchInfo> env_switch_table();

}  // namespace platform
