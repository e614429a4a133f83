// The arena and stage tables as read from main.dol: every record read back through
// arena_def_get and stage_def_get must hold sane numbers, the tables must hold
// scenery and lights at all, a few known values must stand where the game reads
// them, and the three blank stage records must have their layout. PORT_TRACE_TABLES
// prints every record in full.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "port/core/src/game/data/game_tables.h"
#include "platform/base/env_switches.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/selftest/scene_record_sanity.h"

namespace {

// Reads each arena and stage record back through its getter and tests the numbers for
// plausibility. arenas_sane and stages_sane walk the records, hand the parts to the shared scene
// checks and add up what they find in one Tally. selftest_tables must therefore set the trace flag
// before the two walks and judge the totals after them. Fixed values from record 0 then show that
// fields sit at the right offsets, which a plausibility test alone cannot prove.
constexpr uint16_t kNoModel = 9999;
constexpr int kStories = 3;
constexpr int kLights = 8;
// Points of three floats each, counted from the start of cam_pos_a, so 120 floats in a row are
// checked.
constexpr int kCameraPoints = 40;
constexpr uint32_t kBlankWord = 7;

// Shared by both walks: lights grows through scene_story_sane for arenas and stages, scenery only
// in arenas_sane.
struct Tally {
    int lights = 0;
    int scenery = 0;
    bool trace = false;
};

void print_story(int n, const SceneEnv& env) {
    std::printf("[tables]   story %d: fog %d (%02x%02x%02x%02x) %g..%g\n", n, env.fog_type, env.fog_color[0],
                env.fog_color[1], env.fog_color[2], env.fog_color[3], env.fog_start, env.fog_end);
    for (int l = 0; l < kLights; ++l) {
        const SceneLight& light = env.light[l];
        // Entries with flags below the first light value are unused and are left out of the
        // listing.
        if (light.flags < kSceneFirstLight) continue;
        // The flags byte is split for printing: 0x2B shows as type 2, flags b.
        std::printf(
            "[tables]     light %d: type %d flags %x color %02x%02x%02x%02x pos %g %g %g interest %g %g %g desc "
            "%08x %08x %08x\n",
            l, light.flags >> 4, light.flags & 0xF, light.color[0], light.color[1], light.color[2], light.color[3],
            light.pos[0], light.pos[1], light.pos[2], light.interest[0], light.interest[1], light.interest[2],
            light.desc[0], light.desc[1], light.desc[2]);
    }
}

// A bad or missing record only clears the result. The walk goes on, so a trace still covers the
// records after it.
bool arenas_sane(Tally& tally) {
    bool all = true;
    for (int n = 0; n < kArenaCount; ++n) {
        const ArenaDef* arena = arena_def_get(n);
        if (arena == nullptr) {
            all = false;
            continue;
        }
        // Counted before any check, so the models of a record that turns out bad are in the total
        // too.
        for (const ScenePlacement& p : arena->place) tally.scenery += p.model_id != kNoModel ? 1 : 0;
        // The checking stops at the first failing part of a record.
        bool ok = scene_placements_sane(arena->place);
        // The ok in the condition ends the loop at the first bad story, so the lights of later
        // stories in that record are not counted.
        for (int t = 0; t < kStories && ok; ++t) ok = scene_story_sane(arena->env[t], &tally.lights);
        // The camera points are walked as one flat float array starting at cam_pos_a. Point 39
        // reads floats 117 to 119, so the point arrays must stay adjacent in ArenaDef.
        const float* points = &arena->cam_pos_a[0][0][0];
        for (int k = 0; k < kCameraPoints && ok; ++k) ok = scene_point_sane(points + 3 * k);
        ok = ok && scene_value_sane(arena->cam_max);
        all = all && ok;
        if (!tally.trace) continue;
        std::printf("[tables] arena %d: %s, cam_max %g, masks %04x %04x %04x %04x %04x\n", n, ok ? "ok" : "BAD",
                    arena->cam_max, arena->cursor_mask[0], arena->cursor_mask[1], arena->cursor_mask[2],
                    arena->cursor_mask_b, arena->cursor_mask_c);
        for (int i = 0; i < kScenePlacements; ++i) {
            const ScenePlacement& p = arena->place[i];
            if (p.model_id == kNoModel) continue;
            std::printf(
                "[tables]   place %2d: model %04x pos %d %d %d rot %d %d %d flags %02x %02x joints %08x %08x "
                "%08x\n",
                i, p.model_id, p.pos[0], p.pos[1], p.pos[2], p.rot_deg[0], p.rot_deg[1], p.rot_deg[2], p.flags_e,
                p.flags_f, p.joint_mask[0], p.joint_mask[1], p.joint_mask[2]);
        }
        for (int t = 0; t < kStories; ++t) print_story(t, arena->env[t]);
    }
    return all;
}

bool stages_sane(Tally& tally) {
    bool all = true;
    for (int n = 0; n < kStageCount; ++n) {
        const StageDef* stage = stage_def_get(n);
        if (stage == nullptr) {
            all = false;
            continue;
        }
        // Kept apart from ok so that the printed line tells whether the placements or a story
        // failed.
        const bool placements = scene_placements_sane(stage->place);
        bool ok = placements;
        for (int t = 0; t < kStories && ok; ++t) ok = scene_story_sane(stage->env[t], &tally.lights);
        all = all && ok;
        // A bad stage is printed even without tracing, unlike a bad arena, which is listed only
        // when tracing is on.
        if (!tally.trace && ok) continue;
        std::printf("[tables] stage %d: %s, placements %s\n", n, ok ? "ok" : "BAD", placements ? "ok" : "BAD");
        for (int t = 0; t < kStories; ++t) print_story(t, stage->env[t]);
    }
    return all;
}

bool blank_records_hold_their_layout() {
    for (const BlankStageDef& blank : game_stage_table.blank) {
        for (int e = 0; e < kScenePlacements; ++e) {
            // The entries of a blank record lie in two arrays: index 15 is the last of entry, and
            // index 16 is extra[0].
            const BlankStageEntry& entry = e < 16 ? blank.entry[e] : blank.extra[e - 16];
            uint32_t word;
            // Copies the first four bytes of the value into a word in the machine's own byte
            // order, without assuming the field's type or alignment.
            std::memcpy(&word, &entry.value[0], sizeof word);
            if (entry.id != kNoModel || word != kBlankWord) return false;
        }
        for (const SceneEnv& env : blank.env)
            if (env.fog_type != 0) return false;
    }
    return true;
}

}  // namespace

int selftest_tables() {
    SelftestReporter report;
    Tally tally;
    // Any value of the switch turns tracing on, since only its presence is tested.
    tally.trace = platform::env_switch(platform::EnvSwitch::TraceTables) != nullptr;
    report.check(arenas_sane(tally),
                 "the 20 arena records read back sane (placements, three stories of fog and lights, camera paths)");
    report.check(stages_sane(tally),
                 "the 27 stage records read back sane (placements, three stories of fog and lights)");
    // Needs both walks done. It catches tables whose records pass as sane while holding next to
    // nothing.
    report.check(tally.lights > 20 && tally.scenery > 20, "and they hold scenery and lights at all");
    const ArenaDef* arena = arena_def_get(0);
    // The null test comes first in each of these checks, so a refused record 0 is reported as a
    // failure rather than read.
    report.check(arena && arena->place[0].flags_e == 0x2B && arena->place[0].flags_f == 0xC0,
                 "arena 0, placement 0: flag bytes 2B C0 at their offsets");
    const SceneLight* sun = arena ? &arena->env[0].light[1] : nullptr;
    report.check(sun && sun->flags == 0x2B && sun->pos[0] == 1000.0f && sun->pos[2] == -500.0f,
                 "arena 0, story 0, light 1: infinite light (flags 2B) at 1000, 2000, -500");
    const StageDef* stage = stage_def_get(0);
    report.check(stage && stage->place[0].model_id == 5000 && stage->place[1].model_id == 5001,
                 "stage record 0 starts with the model ids 5000, 5001");
    report.check(blank_records_hold_their_layout(), "the stage table is 27 stages plus three empty records");
    // Stage ids 27 to 29 still reach the three blank records, so 30 is the first stage id that
    // must give null. For arenas it is kArenaCount itself.
    report.check(arena_def_get(kArenaCount) == nullptr && stage_def_get(30) == nullptr,
                 "ids past the tables are refused");
    return report.failures();
}
