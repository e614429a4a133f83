/*
 * Plays the listed effect modules through a real battle without anyone at the controls. The
 * configuration is read once into a single record, and the per-frame call then works as a small
 * state machine on it: wait for the battle to settle, start a group, poll its slots, and end what
 * is left at the frame limit. The screenshot calls read the same record to see whether a shot
 * falls on the frame. They must be given the same frame counter as the per-frame call, since shots
 * are matched by exact distance from the group's start.
 */
#include "port/core/src/game/effect/effect_gallery.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/env_switches.h"
#include "platform/os/os_time.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/effect/effect_modules.h"
#include "port/core/src/game/host/port_services.h"

namespace {

using platform::EnvSwitch;

constexpr int32_t kBattleScene = 3;
constexpr uint32_t kDefaultTargetMask = 0x100;  // side 1 slot 0
constexpr uint32_t kDefaultOwnerMask = 1;       // side 0 slot 0
constexpr int32_t kDefaultMaxFrames = 400;
constexpr int32_t kDefaultAfterFrames = 240;
constexpr int32_t kDefaultShots[] = {12, 30, 60};
constexpr int64_t kPipelineWaitMs = 300'000;
constexpr int32_t kPathBytes = 1024;
// The names of the modules started together, joined by "+".
constexpr int32_t kGroupNameBytes = kEffectSlots * sizeof(EffectModuleDef::name);
// The folder, the group's name and a screenshot number.
constexpr int32_t kShotPathBytes = kPathBytes + kGroupNameBytes + 16;
constexpr int32_t kGalleryPriority = 1;

// A module of the running group and the slot it runs in.
struct Member {
    const EffectModuleDef* module;
    int32_t slot;
};

// The member initialisers are the defaults, so assigning a fresh Gallery is a full reset.
struct Gallery {
    bool configured = false;
    bool on = false;
    char folder[kPathBytes] = {};
    const EffectModuleDef* list[kFxGalleryListMax] = {};
    int32_t count = 0;
    // Index of the first module not yet started; it only moves forward during a run, so no module
    // is started twice.
    int32_t next = 0;
    uint32_t target_mask = kDefaultTargetMask;
    uint32_t owner_mask = kDefaultOwnerMask;
    int32_t argument = 0;
    int32_t max_frames = kDefaultMaxFrames;
    int32_t after_frames = kDefaultAfterFrames;
    int32_t shots[kFxGalleryShotsMax] = {};
    int32_t shot_count = 0;
    bool hud_camera = false;
    bool no_pipeline_wait = false;
    int32_t together = 1;  // modules started at once
    // Frame on which the current battle was first seen, -1 outside a battle; after_frames counts
    // from here.
    int32_t battle_frame = -1;
    // The modules started together that still run, in list order.
    Member running[kEffectSlots] = {};
    // Entries of running at or past this count are stale.
    int32_t running_count = 0;
    char group_name[kGroupNameBytes] = {};
    int32_t start_frame = 0;
    // One bit for each index in shots; the limit of 16 shots fits well within the 32 bits.
    uint32_t shots_taken = 0;
    // Counted for the group as a whole, so members that finish together report the same number.
    int32_t compiling_frames = 0;
    bool waiting = false;
    OSTime wait_start = 0;
    char path[kShotPathBytes] = {};
};

Gallery g;

// A count switch as the table reads it: a value of another form, or one past what an
// int holds, is said at start and left out, so the fallback stands.
int32_t number(EnvSwitch which, int32_t fallback) {
    uint64_t value = 0;
    return platform::env_switch_whole(which, value) ? static_cast<int32_t>(value) : fallback;
}

// A row is listed when its name stands at the start of the value or right after a comma.
bool named(const char* list, const char* name) {
    const size_t length = std::strlen(name);
    for (const char* p = list; p != nullptr; p = std::strchr(p, ',')) {
        // Stepping over the comma makes the next search find a later one, so the loop always moves
        // on and ends when no comma is left. Blanks are not skipped: in "a, b" the second entry
        // begins with a space and does not match b.
        if (*p == ',') ++p;
        if (std::strncmp(p, name, length) == 0) return true;
    }
    return false;
}

void read_shots() {
    double frames[kFxGalleryShotsMax];
    const int count = platform::env_switch_numbers(EnvSwitch::FxGalleryShots, frames, kFxGalleryShotsMax);
    // A negative count keeps the default shots already in place, while a count of 0 leaves the run
    // without screenshots.
    if (count < 0) return;
    g.shot_count = count;
    for (int i = 0; i < count; ++i) g.shots[i] = static_cast<int32_t>(frames[i]);
}

// The next `together` modules of the list, started on one frame.
void start_next(int32_t frame) {
    // Remembered because the loop may select camera 0; the selection is put back once the whole
    // group has started.
    const int32_t selected = effect_camera_selected();
    g.start_frame = frame;
    g.shots_taken = 0;
    g.compiling_frames = 0;
    g.running_count = 0;
    g.group_name[0] = '\0';
    // A module that finishes inside its start call still uses up its turn, so a group can be
    // smaller than asked for, or empty. With an empty group the next frame simply tries the
    // following modules.
    for (int32_t n = 0; n < g.together && g.next < g.count; ++n) {
        const EffectModuleDef* module = g.list[g.next++];
        // The gallery runs before the game tick, while last frame's HUD camera is
        // still selected: a module that shakes the camera would write the HUD
        // camera's pose back onto the 3D camera at its end.
        if (!g.hud_camera) effect_camera_select(0);
        effect_module_load(static_cast<int32_t>(module->kind), static_cast<int32_t>(module->number),
                           kGalleryPriority, 0);
        const int32_t slot = effect_module_start(static_cast<int32_t>(module->kind),
                                                 static_cast<int32_t>(module->number), g.argument, g.target_mask,
                                                 g.owner_mask);
        if (slot < 0) {
            std::printf("[fxgallery] %s: finished inside the start call (the create call returned 5)\n", module->name);
            continue;
        }
        g.running[g.running_count++] = {module, slot};
        // Two modules a and b give "a+b". The name is not shortened when a member finishes, so all
        // shots of a group share one file name stem.
        const size_t used = std::strlen(g.group_name);
        std::snprintf(g.group_name + used, sizeof g.group_name - used, "%s%s", used > 0 ? "+" : "", module->name);
        std::printf("[fxgallery] %s: started in slot %d at frame %d\n", module->name, slot, frame);
    }
    if (selected >= 0) effect_camera_select(selected);
}

// Drops member `i` of the running group, keeping the others in order.
void member_gone(int32_t i) {
    // With three members and i = 0, the second and third move to places 0 and 1. Place i then
    // holds the next member, so a caller that is looping must look at i again.
    for (int32_t k = i + 1; k < g.running_count; ++k) g.running[k - 1] = g.running[k];
    --g.running_count;
}

}  // namespace

void fxgallery_config() {
    if (g.configured) return;
    // Set before the folder is tested, so a run without the gallery reads the switch once and not
    // on every frame.
    g.configured = true;
    const char* folder = platform::env_switch_nonempty(EnvSwitch::FxGallery);
    if (folder == nullptr) return;
    g.on = true;
    std::snprintf(g.folder, sizeof g.folder, "%s", folder);
    const char* mods = platform::env_switch_nonempty(EnvSwitch::FxGalleryMods);
    const EffectModuleDef* table = effect_module_table();
    // The list follows the table's order, not the order in the switch, and stops at
    // kFxGalleryListMax rows.
    for (uint32_t i = 0; i < kEffectModuleRows && g.count < kFxGalleryListMax; ++i)
        if (mods == nullptr || named(mods, table[i].name)) g.list[g.count++] = &table[i];
    // A first index at or past the count starts nothing.
    g.next = number(EnvSwitch::FxGalleryFirst, 0);
    // Both masks, target then owner, must be given; with just one, both defaults stand.
    if (double masks[2]; platform::env_switch_numbers(EnvSwitch::FxGalleryArgs, masks, 2) == 2) {
        g.target_mask = static_cast<uint32_t>(masks[0]);
        g.owner_mask = static_cast<uint32_t>(masks[1]);
    }
    double argument = 0;
    g.argument = platform::env_switch_number(EnvSwitch::FxGalleryArg, argument) ? static_cast<int32_t>(argument) : 0;
    g.max_frames = number(EnvSwitch::FxGalleryMax, kDefaultMaxFrames);
    g.after_frames = number(EnvSwitch::FxGalleryAfter, kDefaultAfterFrames);
    // The defaults go in first because read_shots leaves them alone when it has no list to put
    // there.
    std::memcpy(g.shots, kDefaultShots, sizeof kDefaultShots);
    g.shot_count = static_cast<int32_t>(std::size(kDefaultShots));
    read_shots();
    g.hud_camera = platform::env_switch(EnvSwitch::FxGalleryHudcam) != nullptr;
    // The table holds it within 1 to the effect slots.
    g.together = number(EnvSwitch::FxGalleryTogether, 1);
    const char* warm = platform::env_switch(EnvSwitch::FxGalleryWarm);
    // Only the exact text 0 turns the wait off; an unset switch or another value keeps it.
    g.no_pipeline_wait = warm != nullptr && std::strcmp(warm, "0") == 0;
    std::printf("[fxgallery] %d modules, first %d, masks b=%X c=%X, create argument %d, into %s\n", g.count, g.next,
                g.target_mask, g.owner_mask, g.argument, g.folder);
    if (g.together > 1) std::printf("[fxgallery] %d modules start together\n", g.together);
}

uint32_t fxgallery_pipelines_queued() {
    const auto queued = port_services().pipelines_queued;
    // Without the service the queue counts as empty, so nothing waits and no frame is counted as
    // compiling.
    return queued != nullptr ? queued() : 0;
}

// The clock starts at the first call and is not restarted, so the limit covers the whole wait.
// Giving up sets no_pipeline_wait, which makes later calls answer 0 at once.
int fxgallery_wait_pipelines() {
    if (g.no_pipeline_wait) return 0;
    if (!g.waiting) {
        g.waiting = true;
        g.wait_start = OSTimeNow();
        std::printf("[fxgallery] waiting for Platform's pipeline queue to empty before the first module (%u queued)\n",
                    fxgallery_pipelines_queued());
    }
    // Multiplying before dividing keeps the milliseconds: half a second would otherwise divide
    // down to 0.
    const int64_t waited_ms = (OSTimeNow() - g.wait_start) * 1000 / kOSTicksPerSecond;
    if (waited_ms <= kPipelineWaitMs) return 1;
    std::printf("[fxgallery] still %u pipelines queued after 300 s: starting anyway\n", fxgallery_pipelines_queued());
    g.no_pipeline_wait = true;
    return 0;
}

void fxgallery_report_compiling(const char* name) {
    if (g.compiling_frames > 0)
        std::printf("[fxgallery] %s: pipelines were compiling in %d of its frames (draws skipped; rerun with a warm "
                    "shader cache)\n",
                    name, g.compiling_frames);
}

void fxgallery_frame(int32_t frame, int32_t scene) {
    fxgallery_config();
    if (!g.on) return;
    if (scene != kBattleScene) {
        // Leaving the battle forgets the group, and next has already moved past it, so the
        // following battle goes on with the modules after it and waits after_frames anew.
        g.battle_frame = -1;
        for (int32_t i = 0; i < g.running_count; ++i)
            std::printf("[fxgallery] %s: the battle ended while it ran\n", g.running[i].module->name);
        g.running_count = 0;
        return;
    }
    if (g.battle_frame < 0) g.battle_frame = frame;
    if (g.running_count == 0) {
        // With a battle first seen at frame 100 and the default wait of 240, the first start can
        // come at frame 340. Any effect still running, including one of the battle's own, holds
        // the start back.
        if (g.next >= g.count || frame - g.battle_frame < g.after_frames || effect_module_status(kEffectAny, kEffectAny) != 0)
            return;
        if (g.next == 0 && fxgallery_pipelines_queued() > 0 && fxgallery_wait_pipelines()) return;
        start_next(frame);
        return;
    }
    const int32_t frames = frame - g.start_frame;
    for (int32_t i = 0; i < g.running_count;) {
        if (effect_module_slot_status(g.running[i].slot) != 0) {
            ++i;
            continue;
        }
        std::printf("[fxgallery] %s: finished after %d frames\n", g.running[i].module->name, frames);
        fxgallery_report_compiling(g.running[i].module->name);
        // i stays put, since the next member has just moved into its place.
        member_gone(i);
    }
    if (g.running_count == 0) return;
    // Started at frame 1000 with a limit of 400, a group is ended by the call for frame 1400.
    if (frames < g.max_frames) {
        if (fxgallery_pipelines_queued() > 0) ++g.compiling_frames;
        return;
    }
    for (int32_t i = 0; i < g.running_count; ++i) {
        std::printf("[fxgallery] %s: still running after %d frames, stopped\n", g.running[i].module->name,
                    g.max_frames);
        fxgallery_report_compiling(g.running[i].module->name);
        effect_module_end(g.running[i].slot);
    }
    g.running_count = 0;
}

namespace {

// The index of the shot not yet taken that falls on `frame`, or -1.
int32_t due_shot(int32_t frame) {
    // The frame must match exactly: a group started at 500 has its shot for 12 due at 512, and if
    // that frame is not asked about the shot is lost. Shots later than the group's end are not
    // taken.
    if (!g.on || g.running_count == 0 || g.shot_count == 0) return -1;
    const int32_t frames = frame - g.start_frame;
    for (int32_t i = 0; i < g.shot_count; ++i)
        if (g.shots[i] == frames && !(g.shots_taken & (1u << i))) return i;
    return -1;
}

}  // namespace

bool fxgallery_screenshot_due(int32_t frame) { return due_shot(frame) >= 0; }

const char* fxgallery_screenshot(int32_t frame) {
    if (const int32_t i = due_shot(frame); i >= 0) {
        // Marked before returning, so asking again for the same frame does not give this shot
        // twice. The file number is the shot's place in the list, counted from 1, not its frame.
        // The path stays valid until the next shot overwrites the buffer.
        g.shots_taken |= 1u << i;
        std::snprintf(g.path, sizeof g.path, "%s/%s_%d.png", g.folder, g.group_name, i + 1);
        if (const uint32_t queued = fxgallery_pipelines_queued(); queued > 0)
            std::printf("[fxgallery] %s_%d: taken while %u pipelines were compiling (some draws missing)\n",
                        g.group_name, i + 1, queued);
        return g.path;
    }
    return nullptr;
}

void fxgallery_reset_for_tests() { g = Gallery{}; }
