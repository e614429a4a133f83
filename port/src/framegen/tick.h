#pragma once
// One recorded game tick as frame generation keeps it: the stream, what the
// walk found in it, how its matrix writes pair with the previous tick's and
// how they blend. Two of these alternate, the current and the previous tick.
//
// Threads: the main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gx/command_walker.h"
#include "port/src/flight/pairs_file.h"

enum class FramegenClass : uint8_t { Paired = 0, Jumped = 1, Cut = 2, NotInterpolated = 3, Ambiguous = 4 };

enum class BlendMode : uint8_t { None = 0, Linear = 1, Decomposed = 2, DecomposedNormal = 3, Camera = 4 };

constexpr int kMatrixValuesMax = 12;

// A tick's buffer or table that cannot grow ends the program with "[framegen] out of memory".
[[noreturn]] void framegen_out_of_memory(size_t bytes);

struct FramegenMatrix {
    uint32_t offset;       // stream offset of the first value
    uint32_t context_key;  // hash of the draw that follows
    uint16_t matrix_id;
    uint16_t occurrence;
    FramegenKind kind;
    uint8_t value_count;
    int32_t partner;          // the previous tick's write the blend uses, -1
    int32_t matched_partner;  // the pairing's answer before the motion is judged, -1
    FramegenClass cls;
    int32_t draw_ordinal;  // -1 for projections
    int32_t run;
    float values[kMatrixValuesMax];
};

struct FramegenBlend {
    BlendMode mode;
    uint8_t linear_count;
    uint8_t camera;
    float previous[kMatrixValuesMax];
    float compensated[kMatrixValuesMax];
    float previous_translation[3], current_translation[3];
    float previous_rotation[4], current_rotation[4];
    float previous_stretch[9], current_stretch[9];
    float relative_motion;
    float turn;
};

struct FramegenShadowMatrix {
    uint32_t offset;
    uint32_t context_key;
    uint16_t id;
    uint16_t occurrence;
    int32_t partner;
    uint8_t moving;
    float current[12];
    float previous[12];
};

// A draw under the 3-D view's projection whose vertices carry their own float
// positions (the game placed them itself, a marker or a ring), paired with the
// previous tick's by what it draws besides its positions.
struct FramegenPlacedDraw {
    uint32_t data;         // stream offset of the first vertex
    uint16_t count;        // vertices
    uint16_t stride;       // bytes a vertex
    uint16_t position_at;  // bytes into a vertex
    uint32_t key;
    uint32_t first;  // of its positions in the tick's placed_values, three a vertex
    int32_t partner;
    // Its positions are in the view's space (its position matrix is the identity, or
    // not known): the camera's motion is in them. Under another matrix (the view's,
    // for positions in the world) that matrix carries the camera.
    uint8_t in_view;
};

enum class TexRefKind : uint8_t { Read = 0, CopyDestination = 1, Release = 2 };

struct FramegenTexRef {
    uint32_t pointer_offset;
    uint32_t version_offset;  // 0 when none
    uint64_t image;
    int32_t size;
    int32_t version;
    TexRefKind kind;
    uint8_t read_after_copy;
};

// The camera's motion from the previous tick to this one: current = R x previous + t.
struct FramegenCamera {
    int32_t moved;
    float rotation[4];  // x, y, z, w
    float translation[3];
    int32_t agreeing;
    int32_t samples;
    double turn_deg;
    double move;  // relative to the scene distance
};

struct FramegenRun {
    int32_t first;
    int32_t count;
    uint32_t key;
    uint32_t signature;
    int32_t group;
    int32_t place;
    int32_t block;
    int32_t matched_run;
    int32_t order_partner;
    uint8_t decision;
    uint8_t matched;
    uint16_t partner_group_runs;
    float cost;
    float best_alternative;
    bool paired_without_camera;
};

struct FramegenRunGroup {
    uint32_t key;
    uint32_t signature;
    int32_t first;  // in the group-ordered run list
    int32_t count;
    uint32_t pattern;
};

struct FramegenInstanceStats {
    int32_t sets, matched, unchanged, order_best, by_motion, ambiguous, no_partner, windowed;
};

struct FramegenTick {
    // The vertex descriptor and formats in force where the stream begins (the
    // stream itself carries only the loads that changed them during the tick).
    platform::gx::VertexLayout start_layout;
    FramegenCamera camera;
    std::vector<FramegenShadowMatrix> shadows;
    int32_t moving_shadows;
    std::vector<FramegenTexRef> tex_refs;
    std::vector<uint8_t> stream;  // its size is the capacity in use
    uint64_t replay_length;
    uint64_t recorded_length;
    std::vector<FramegenMatrix> matrices;
    std::vector<FramegenBlend> blends;
    std::vector<int32_t> blend_list;
    std::vector<int32_t> draw_done_offsets;
    uint32_t walked;
    int32_t complete;
    uint32_t paired, moving, jumped, cut;
    float motion_max, motion_avg, turn_max;
    int32_t indexed_loads;
    bool runs_built;
    std::vector<FramegenRun> runs;
    std::vector<int32_t> run_entries;  // writes in run order
    std::vector<FramegenRunGroup> groups;
    std::vector<int32_t> group_runs;  // runs in group order
    FramegenInstanceStats instances;
    std::vector<FramegenPlacedDraw> placed;
    std::vector<float> placed_values;    // as recorded
    std::vector<float> placed_previous;  // the partner's, by placed_values' places, for those that move
    std::vector<float> placed_target;    // placed_values without the camera's motion, for those that move
    std::vector<int32_t> placed_moving;  // placed draws blended at every present
    bool placed_with_camera;             // their motion is judged and blended without the camera's
};
