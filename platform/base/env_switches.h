#pragma once
// The program's PORT_* environment switches, each named once with one line of
// help: every layer reads them through this table, and --help lists it. Two
// families are not in it: the trace channels (PORT_TRACE_DVD ...), which keep
// their own table beside the traces, and PORT_<KEY>, which sets any setting.
// Any thread; a switch is set only while the command line is read.
#include <cstddef>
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
    DiscDialog,
    DisplayHz,
    DlFrame,
    DlRange,
    DumpJoints,
    DumpJointsDir,
    Effects,
    EffectStub,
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

struct EnvSwitchInfo {
    EnvSwitch id;
    const char* name;
    const char* help;
};

// The switch's value, or null when it is not set.
const char* env_switch(EnvSwitch which);
// The value when it is set and not empty, else null.
const char* env_switch_nonempty(EnvSwitch which);
// Sets the switch for the rest of the run (an option that implies it).
void env_switch_set(EnvSwitch which, const char* value);

const EnvSwitchInfo& env_switch_info(EnvSwitch which);
std::span<const EnvSwitchInfo> env_switch_table();

}  // namespace platform
