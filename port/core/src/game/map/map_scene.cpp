#include "port/core/src/game/map/map_scene.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/base/trace_channels.h"
#include "port/core/include/game/sbl/mtx.h"
#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/game/draw/draw2d.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/host/game_pad.h"
#include "port/core/src/game/map/map_daycycle.h"
#include "port/core/src/game/map/map_draw.h"
#include "port/core/src/game/map/map_events.h"
#include "port/core/src/game/map/map_hud.h"
#include "port/core/src/game/map/map_windows.h"
#include "port/core/src/game/map/map_modes.h"
#include "port/core/src/game/map/map_pointer.h"
#include "port/core/src/game/map/map_script.h"
#include "port/core/src/game/host/port_services.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_units.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/model/light_slots.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/core/src/game/state/sound_if.h"

namespace {

constexpr int32_t kTicksPerDay = 43200;
// Shadows are cast only by models near the eye.
constexpr float kShadowRange = 100.0f;
constexpr int32_t kTicksPerHour = 1800;
constexpr int32_t kTicksPerMinute = 30;
constexpr uint16_t kSoundDawn = 0x100C;
constexpr uint16_t kSoundDusk = 0x100D;
constexpr uint16_t kSoundMissionLeave = 0x1037;
constexpr int32_t kDebugMapTime = 3;
constexpr uint8_t kTimeStartHours[3] = {7, 17, 19};
constexpr uint32_t kDebugTimeLimit = 1000;
constexpr int32_t kDebugGold = 5730;
constexpr uint8_t kOverlayFull = 128;
constexpr uint8_t kOverlayEnterStep = 16;
constexpr float kCameraDistance = 500.0f;
constexpr Vec kCameraEye{0.0f, 280.0f, 792.0f};
constexpr Vec kCameraInterest{-672.0f, 0.0f, 512.0f};
constexpr float kCameraPitch = -1.05f;
constexpr float kDragLimit = 25.0f;
constexpr uint32_t kPointerDragged = 1u << 20;
constexpr int32_t kBattleScene = 3;
constexpr int32_t kScenery[2] = {20, 38};
constexpr int32_t kSkyRow = 29;
constexpr uint32_t kNoticeClosing = 1u << 15;
constexpr uint8_t kHoverHigh = 128;
constexpr uint8_t kHoverLow = 32;
constexpr uint8_t kHoverFall = 8;
constexpr uint8_t kHoverPulse = 6;

bool g_load_failed = false;

void load_done(DvdRequest* request, int32_t ok) {
    if (ok) return;
    g_load_failed = true;
    std::fprintf(stderr, "[map] \"%s\": the read failed: the map holds while the disc error shows\n", request->path);
}

bool story_mission() { return (save_get_flags() & kSaveStoryMission) != 0; }

void request_files(bool start_script) {
    const MapState& m = map_get_state();
    char name[48];
    g_load_failed = false;
    // The map cannot run without its ground or its script: a failed read shows the disc
    // error and is tried again until it reads, as the console's drive does.
    map_terrain_file_name(m.stage, name, sizeof name);
    dvd_request_file_until_read(kDvdCategoryWholeFile, name, map_get_terrain_file(), sizeof(MapTerrain), load_done,
                                nullptr);
    map_world_file_name(m.stage, name, sizeof name);
    dvd_request_file_until_read(kDvdCategoryWholeFile, name, map_get_world_file(), sizeof(MapWorld), load_done,
                                nullptr);
    if (story_mission()) map_script_file_name(int32_t(m.story), int32_t(m.mission), name, sizeof name);
    else std::snprintf(name, sizeof name, "dbg.lsc");
    map_script_set_name(name);
    dvd_request_file_until_read(kDvdCategoryWholeFile, name, map_get_script(), sizeof(MissionScript),
                                start_script ? map_script_loaded : load_done, nullptr);
}

void clock_from_header(MapState& m) {
    const MissionScript& s = *map_get_script();
    m.clock[0] = s.start_day;
    m.clock[1] = s.start_hour;
    m.clock[2] = s.start_minute;
    m.clock[3] = 0;
    m.end_time[0] = s.end_day;
    m.end_time[1] = s.end_hour;
    m.end_time[2] = s.end_minute;
    for (int32_t k = 0; k < 7; ++k) m.build_prices[k] = int16_t(s.build_prices[k] * 10);
}

bool night_at(uint8_t hour, uint8_t minute) {
    return hour > 18 || (hour == 18 && minute >= 45) || hour < 6 || (hour == 6 && minute < 16);
}

void fresh_entry(MapState& m) {
    m.flags = 0;
    // A command that waited in the scene left (a wait, a fade, when the debug menu was
    // opened over the map) waits no more: the script's next waiting command sets itself up.
    save_set_flags(save_get_flags() & ~kSaveWaiting);
    // The routes take the random state as the entry finds it, before the shops draw from it.
    if (port_services().routes_mission_start) port_services().routes_mission_start();
    m.hud_frame = 0;
    m.hud_counter = 0;
    m.phase = 0;
    m.hover_kind = m.hover_index = m.hover_count = 0;
    if (story_mission()) {
        // A map start is in the free cursor mode, a mission's map: whatever mode the
        // mission before ended in (4 after its end) and whatever a debug map left.
        m.mode = kMapModeIdle;
        m.map_kind &= ~1;
        std::memset(map_get_script_ctx()->vars, 0, kScriptVars);
        clock_from_header(m);
        const MissionScript& s = *map_get_script();
        const int32_t limit = (s.end_day - s.start_day) * kTicksPerDay + (s.end_hour - s.start_hour) * kTicksPerHour +
                              (s.end_minute - s.start_minute) * kTicksPerMinute;
        // An end before the start would wrap the unsigned count to a full gauge
        // that runs for years: the time is up, the gauge empty.
        m.time_limit = m.time_limit_start = uint32_t(limit > 0 ? limit : 0);
        if (night_at(m.clock[1], m.clock[2])) m.flags |= kMapNight;
        m.gold = int32_t(save_get_gold());
        map_bases_init();
        map_units_init();
        map_models_place();
    } else {
        const uint32_t time = game_config_get(kConfigTime);
        m.clock[0] = 0;
        if (time == kDebugMapTime) {
            m.map_kind |= 1;
            m.mode = kMapModeDebug;
            m.clock[1] = 12;
        } else {
            m.map_kind &= ~1;
            m.clock[1] = kTimeStartHours[time < 3 ? time : 0];
        }
        m.clock[2] = m.clock[3] = 0;
        m.time_limit = m.time_limit_start = kDebugTimeLimit;
        m.gold = kDebugGold;
    }
    map_daycycle_load();
    m.overlay.flags = int32_t(kHudShown);
    m.overlay.color[0] = m.overlay.color[1] = m.overlay.color[2] = 0;
    m.overlay.color[3] = (save_get_flags() & kSaveScriptStarted) != 0 ? kOverlayFull : 0;
    m.overlay.step = kOverlayEnterStep;
    if (m.map_kind & 1) {
        MapUnit* units = map_units();
        for (int32_t i = 0; i < kMapRecords; ++i) units[i].flags &= ~kUnitOnMap;
        units[0].flags |= kUnitOnMap;
        for (int32_t row = 1; row <= kMapPointerRow; ++row) model_set_visible(row, 0);
        m.unit_count[0] = 1;
        m.unit_count[1] = m.unit_count[2] = 0;
    }
    m.focus_index = 0;
    m.camera_distance = kCameraDistance;
    m.camera_eye = kCameraEye;
    m.camera_interest = kCameraInterest;
    m.camera_pitch = kCameraPitch;
    m.camera_yaw = kPi;
    m.camera_focus.x = m.camera_interest.x;
    m.camera_focus.z = m.camera_interest.z;
    m.battle_timer = 0;
    m.events = 0;
    m.popup_flags = 0;
    m.pointer_flags = 0;
    m.tower_step = kTowerIdle;
    map_camera_apply();
    map_hud_setup();
    map_ambient_init();
}

void back_from_battle(MapState& m) {
    m.flags &= ~kMapBattleStart;
    map_minimap().flags |= kWinShown;
    m.battle_outcome = int8_t(battle_get_outcome());
    MapUnit* units = map_units();
    if (m.battle_outcome != 0 && m.engage_unit < kMapSlots) units[m.engage_unit].flags &= ~kUnitMoving;
    if (m.battle_outcome != 1 && m.engage_target < kMapSlots)
        units[map_unit_index(1, m.engage_target)].flags &= ~kUnitMoving;
}

// The scene ends the mission: a won one moves the story on, both write the gold back.
void leave_mission(MapState& m) {
    if (m.flags & kMapMissionWon) {
        for (int32_t i = 0; i < m.unit_count[0]; ++i) unit_affinity_converge(0, i, 2);
        save_set_flags(0);
        map_get_script_ctx()->pc = 0;
        save_set_mission(save_get_mission() + 1);
        m.flags &= ~kMapMissionWon;
    }
    save_set_gold(uint32_t(m.gold > 0 ? m.gold : 0));
    std::memset(map_get_script_ctx()->vars, 0, kScriptVars);
    m.flags &= ~kMapMissionOver;
    snd_play(kSoundMissionLeave);
    scene_pop();
}

// A story map entered again, not from its battle, while its script already runs on the
// map (the debug menu opened over it and left): the hub hands a map over with its
// script still in the briefing's mode, so a start or loop mode says the mission is under
// way. It goes on as it stood; a map start's set-up would put the bases, units, clock
// and variables back to the header's under the black that its start block faded out.
bool mission_resumes(int32_t from_battle) {
    const int32_t mode = map_get_script_ctx()->mode;
    return !from_battle && story_mission() && (mode == kScriptModeStart || mode == kScriptModeLoop);
}

bool units_hold(uint32_t mode) {
    return mode == kMapModeScript || mode == kMapModeEnding || mode == kMapModeEngage || mode == kMapModeDebug;
}

}  // namespace

bool map_load_failed() { return g_load_failed; }

int32_t map_time_key() { return map_daycycle_channel(0).key; }

void map_script_loaded(DvdRequest* request, int32_t ok) {
    if (!ok) {
        load_done(request, ok);
        return;
    }
    MapState& m = map_get_state();
    map_script_start();
    if (trace_level(kTraceMap) >= 1)
        std::fprintf(stderr, "[map] \"%s\": loaded; the start block runs from command %d, the loop from %d\n",
                     request->path, map_get_script_ctx()->pc, map_get_script_ctx()->loop_pc);
    clock_from_header(m);
    map_bases_init();
    map_units_init();
    map_models_place();
    map_rings_init();
}

void map_camera_apply() {
    MapState& m = map_get_state();
    Mtx rot;
    const Vec angles{m.camera_pitch, m.camera_yaw, 0.0f};
    mtx_euler_rotation(rot, &angles);
    const Vec up{0.0f, m.camera_distance, 0.0f};
    Vec offset;
    mtx_rotate_vec(rot, &up, &offset);
    if (m.pointer_flags & kPointerDragged) {
        float dx = m.ptr_drag.x, dz = m.ptr_drag.z;
        const float length = std::sqrt(dx * dx + dz * dz);
        if (length > kDragLimit) {
            dx *= kDragLimit / length;
            dz *= kDragLimit / length;
        }
        m.camera_focus.x += dx;
        m.camera_focus.z += dz;
        m.pointer_flags &= ~kPointerDragged;
    }
    Vec interest{m.camera_focus.x, 0.0f, m.camera_focus.z};
    map_terrain_sample(&interest);
    m.camera_interest = interest;
    Vec eye{interest.x + offset.x, interest.y + offset.y, interest.z + offset.z};
    eye.x = std::fmax(-kMapHalfExtent, std::fmin(kMapHalfExtent, eye.x));
    eye.z = std::fmax(-kMapHalfExtent, std::fmin(kMapHalfExtent, eye.z));
    Vec ground = eye;
    map_terrain_sample(&ground);
    if (eye.y < ground.y + 1.0f) eye.y = ground.y + 1.0f;
    m.camera_eye = eye;
    effect_camera_set_interest(0, &m.camera_interest);
    effect_camera_set_eye(0, &m.camera_eye);
}

void map_enter(int32_t from_battle) {
    MapState& m = map_get_state();
    m.story = uint32_t(save_get_story());
    m.mission = uint32_t(save_get_mission());
    m.mission_stage = uint16_t(mission_get_stage());
    m.stage = uint8_t(game_config_get(kConfigLocalMap));
    asset_release(2, 0);
    asset_host_load(2, 0, m.stage);
    if (m.mode == kMapModeEngage) {
        request_files(false);
    } else if (!story_mission()) {
        m.mode = kMapModeScript;
        request_files(true);
    } else {
        // The hub has loaded the story's files; warnings still name its script. A read
        // that failed on an earlier map is no failure of these.
        g_load_failed = false;
        char name[48];
        map_script_file_name(int32_t(m.story), int32_t(m.mission), name, sizeof name);
        map_script_set_name(name);
    }
    const bool resumes = mission_resumes(from_battle);
    if (from_battle) back_from_battle(m);
    else if (!resumes) fresh_entry(m);
    // The mode the map starts in, not the one the last map left.
    if (trace_level(kTraceMap) >= 1)
        std::fprintf(stderr, "[map] enter: stage %d, story mission %d, after a battle %d, mode %u%s\n", m.stage,
                     story_mission() ? 1 : 0, from_battle, m.mode, resumes ? ", the mission goes on as it stood" : "");
    m.flags |= kMapSkyResync | kMapEntered;
    map_models_place();
    const Vec scenery{2.0f, 2.0f, 2.0f}, sky{2.0f, 3.0f, 2.0f};
    for (int32_t row = kScenery[0]; row <= kScenery[1]; ++row) model_set_scale(row, &scenery);
    model_set_scale(kSkyRow, &sky);
    if (from_battle || resumes) {
        map_daycycle_step();
        map_fog_step();
        if (from_battle)
            for (int32_t i = 0; i < m.unit_count[0]; ++i) unit_build_from_formation(0, i, -1, 0);
    } else {
        map_daycycle_init();
        shadow_set_distance_limit(kShadowRange);
        map_daycycle_step();
        map_fog_init();
        map_fog_step();
    }
    effect_camera_set_eye(0, &m.camera_eye);
    effect_camera_set_interest(0, &m.camera_interest);
    map_pointer_init();
    palettes_reset();
    map_rings_init();
    map_draw_init();
    m.guide_rebuild = 1;
    if (m.map_kind & 1) {
        m.focus_index = 1;
        m.pointer_flags |= kPointerFollow;
    }
}

void map_update() {
    MapState& m = map_get_state();
    map_view_refresh();
    if (g_load_failed) return;
    if (map_get_script()->day_night != 0) {
        if (m.clock[1] == 6 && m.clock[2] == 15 && (m.flags & kMapNight)) {
            snd_play(kSoundDawn);
            m.flags &= ~kMapNight;
        } else if (m.clock[1] == 18 && m.clock[2] == 45 && !(m.flags & kMapNight)) {
            snd_play(kSoundDusk);
            m.flags |= kMapNight;
        }
    }
    if ((m.map_kind & 1) == 0) {
        map_engagement_step();
        if (m.flags & kMapBattleStart) {
            game_config_set(kConfigBattle, m.engage_terrain);
            game_config_set(kConfigTime, uint32_t(map_time_key()));
            if (trace_level(kTraceMap) >= 1)
                std::fprintf(stderr, "[map] battle: arena %d, time of day %d\n", m.engage_terrain, map_time_key());
            scene_push(kBattleScene, 0);
            return;
        }
    }
    if (m.flags & kMapMissionOver) {
        leave_mission(m);
        return;
    }
    if (m.flags & kMapPaused) {
        if (pad_button(0, 1, kPadButtonA) && (m.notice_flags & kHudShown) && !(m.notice_flags & kHudFadeOut))
            m.notice_flags |= kNoticeClosing;
    } else {
        map_script_run_frame();
        // The routes' one call in the map's frame, right after the script: their units are
        // steered from the enemy orders below, so all they need here is the running
        // engagement (one the script has just started included), whose enemy goes back to
        // its route after the battle.
        if (port_services().routes_battle_started) port_services().routes_battle_started();
        map_mode_update();
        if (!units_hold(m.mode)) map_enemy_orders();
        map_units_move();
        if (!units_hold(m.mode)) {
            map_daycycle_step();
            map_fog_step();
        }
        map_camera_update();
        map_camera_apply();
        map_pointer_update();
        model_set_pos(kMapPointerRow, &map_get_pointer().light_pos);
        map_hover_update(kHoverHigh, kHoverLow, kHoverFall, kHoverPulse);
        if (!units_hold(m.mode)) {
            map_sorties_update();
            map_units_tick();
        }
    }
    if (!units_hold(m.mode)) map_towers_update();
    map_sparks_update();
    map_smoke_update();
    map_ripples_update();
    map_scroll_update();
}

void map_leave() {}
