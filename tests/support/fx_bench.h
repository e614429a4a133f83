#pragma once
// The effect test bench: runs one part-based effect module on a slot's work
// area below 4 GB with recording services in place of the battle. The
// services keep the prim layer's rules (a prim's program must fit its tag; a
// texture is referenced as the prim layer references it) and write each bind,
// texture, prim, EFB copy and light as a canonical line, tick by tick; each
// call counts its draws of the game's `rand` and of the battle rules'
// generator, both seeded alike for every run. Masks have fixed points, the camera stands still, textures are fakes
// (those asked for missing are refused). The arena, the side the monsters
// face and a pool of the work record held full are options. Main thread only.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/gx/gx.h"
#include "tests/support/fx_bench_text.h"
#include "port/core/src/game/effect/effect_module_table.h"

namespace test_support {

// A pool of records in the work area, each starting with its life and delay
// bytes, as the timeline modules keep them.
struct FxBenchPool {
    uint32_t offset = 0;        // of its first record from the work area's start
    uint32_t record_bytes = 0;
    uint32_t records = 0;       // 0: no pool
};

struct FxBenchOptions {
    bool empty_masks = false;
    std::set<int32_t> missing_textures;         // battle effect texture indices
    std::set<int32_t> missing_system_textures;  // system texture indices
    bool all_textures_missing = false;
    // The tick from which the missing textures above are gone, as when a texture
    // is freed while an effect runs: before it, the start's takes, look-ups and
    // handles all succeed. -1: missing from the start, takes included.
    int32_t textures_gone_from_tick = -1;
    int32_t argument = 0;                // the start call's
    int32_t command = kEffectCmdFrame;   // the command of every tick
    uint8_t fill = 0;                    // the work area's bytes before the start
    int32_t max_ticks = 2400;
    int32_t arena = 0;           // the battle's arena: 0 a plain ground, 2 the shore
    // The scene mirrored across z = 0: every monster and point stands on the
    // other side, so that the monsters face the other way.
    bool mirrored = false;
    // The owner's points swing along a bent path, a new place every tick, so that
    // the trails and path spawners that follow them sample real curves (fixed
    // points give them spans of no length).
    bool swinging_owner = false;
    // Its records are made busy, waiting, before every tick: every spawn into
    // it finds the pool full.
    FxBenchPool full_pool;
    // Off: a tick keeps its hash and line count but not its lines, which spares a
    // string per line in runs that compare hashes only.
    bool keep_tick_lines = true;
    // Off: no line is written at all, kept or hashed, for runs that compare only
    // counts (a tick's prims by texture, its answer, its watched words).
    bool write_lines = true;
    // On: a tick also keeps the bytes of the prims it queued, for tests that read
    // their corners and colours.
    bool keep_prims = false;
    // On: a tick also keeps each of its lines' hashes, in order, a textured prim's
    // also as it would be bare, for comparing two runs whole but for the prims of
    // one texture (write_lines on). A prim's line then shows only its hash.
    bool keep_line_hashes = false;
    // Words of the work area, each by its offset from the area's start, read
    // after the start and after every tick: a record's phase word, say.
    std::vector<uint32_t> watched_words;
    // Phase words, by their offsets, set to ended right after the start: a run
    // with every texture in which those records stand as a start that left
    // them unstarted leaves them, for the other records' draws to be compared.
    std::vector<uint32_t> ended_words;
};

// A prim as it was queued; its texture reference, which lasts one frame, cleared.
struct FxBenchPrim {
    std::vector<uint8_t> bytes;
    int32_t texture = -1;  // the fake texture shown (as in the prim lines), -1 none, -2 none bound
};

struct FxBenchTick {
    int32_t result = 0;
    uint32_t prims = 0;
    uint32_t quads = 0;
    uint32_t lights = 0;      // light_set_point calls
    uint32_t rand_draws = 0;       // of the game's `rand`
    uint32_t sbl_rand_draws = 0;   // of the battle rules' generator
    uint32_t arena_bytes = 0;       // what the tick's prims and copies take of the frame's prim arena
    uint32_t prims_past_arena = 0;  // those the arena would drop
    uint32_t textures_refused = 0;  // textures past the frame's limit
    uint64_t hash = 0;        // of the tick's lines
    uint32_t line_count = 0;
    std::vector<std::string> lines;  // empty unless FxBenchOptions::keep_tick_lines
    std::vector<FxBenchPrim> queued;  // empty unless FxBenchOptions::keep_prims
    std::vector<FxBenchLine> each_line;  // empty unless FxBenchOptions::keep_line_hashes
    std::vector<uint32_t> words;      // FxBenchOptions::watched_words after the tick
    // Every prim the tick queued, runs' too, by the fake texture it shows (as in
    // the prim lines) and its tag, kept whether or not the lines are.
    std::map<std::pair<int32_t, uint32_t>, uint32_t> by_texture;
};

struct FxBenchRun {
    int32_t start_result = 0;
    uint32_t start_rand_draws = 0;      // of the game's `rand`
    uint32_t start_sbl_rand_draws = 0;  // of the battle rules' generator
    std::vector<std::string> start_lines;
    std::vector<uint32_t> start_words;      // FxBenchOptions::watched_words after the start
    std::vector<int32_t> textures;          // indices taken at the start, in order
    std::vector<int32_t> system_textures;   // system texture indices taken, in order
    std::vector<int32_t> looked_up;         // indices looked up while it ticks, each once, as first met
    std::vector<std::string> binds;         // "owner 0 86", "target 0 1"
    std::vector<FxBenchTick> ticks;
    std::vector<std::string> epilog_lines;
    uint32_t bad_prims = 0;                 // prims whose program does not fit their tag
    bool outside_untouched = true;          // no byte past the work area changed
};

// The bench's fixed points: the owner's point p and the target's point p.
Vec fx_bench_owner_point(int32_t point);
Vec fx_bench_target_point(int32_t point);
// The handle of the bench's copy target 3, which the screen's copy answers.
uint32_t fx_bench_screen_copy_handle();

// Runs `module`: the start, ticks until it finishes (or max_ticks), then its epilog.
FxBenchRun fx_bench_run(const EffectModuleDef& module, const FxBenchOptions& options = {});

// The golden form of a run: "start <result>", then "<tick> <result> <prims> <hash>" per tick.
std::string fx_bench_golden(const FxBenchRun& run);
// The prims of tick `t` that show fake texture `texture`: a battle effect
// texture by its index, a system texture as 128 + its index.
uint32_t fx_bench_prims_showing(const FxBenchRun& run, size_t t, int32_t texture);
// The prims of tick `t` by the fake texture they show, each counted as
// fx_bench_prims_showing counts it, in one pass over the tick's lines.
std::map<int32_t, uint32_t> fx_bench_textures_shown(const FxBenchRun& run, size_t t);
// The hash of a tick's lines.
uint64_t fx_bench_hash(const std::vector<std::string>& lines);

}  // namespace test_support
