/*
 * Answers the effect modules' host calls with fixed values while their drawing goes through the
 * real prim layer. Once the table is installed, a benchmark starts a fresh frame and then ticks a
 * module, whose calls come back through the table. The two prim callbacks raise a shared quad
 * count as they queue, and the benchmark reads it after the tick. The prim arena has to be reset
 * before anything is queued, so a fresh frame comes before the ticks it measures.
 */
#include "bench/effect_bench_host.h"

#include <cstring>
#include <new>

#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/fxkit/fx_host.h"

namespace {

constexpr int32_t kTextures = 128;
// Texture handles are made-up numbers, not addresses: index 3 becomes 0x100000 + 16 * 3 =
// 0x100030.
constexpr uint32_t kHandleBase = 0x100000;
constexpr uint32_t kHandleStride = 16;

GfxTexture g_textures[kTextures];
uint32_t g_quads = 0;

// Allocated once, on 32-byte alignment, and kept for the life of the process. Each fresh frame
// reuses the block, so no allocation is timed after the first call.
uint8_t* arena() {
    static uint8_t* block = new (std::align_val_t(32)) uint8_t[kPrimArenaBytes + kMainTableBytes];
    return block;
}

MonsterMask owner() { return 1; }
// Bit 8, that is 0x100, and so distinct from the owner's bit 0.
MonsterMask target() { return 1u << 8; }
int bind(MonsterMask, int32_t, int32_t) { return 1; }
// Only a mask of exactly 1 gets points that vary with the index: point 3 is (-42, 32, 10). Any
// other mask gets the same target point whatever the index.
int point(MonsterMask mask, int32_t p, Vec* out) {
    *out = mask == 1 ? Vec{-60.0f + 6 * p, 20.0f + 4 * p, 10.0f} : Vec{70.0f, 15.0f, -20.0f};
    return 1;
}
int centre(MonsterMask mask, Vec* out) { return point(mask, 0, out); }
int32_t arena_number() { return 2; }
void no_trace(int32_t, int32_t, int) {}
void no_miss(int32_t, int) {}
// The last column moves the world by (0, -40, -300), which takes the eye at (0, 40, 300) to the
// origin. This matrix, the eye, the identity rotation and the zero angles describe one camera, so
// change them together.
void view(Mtx out) {
    const Mtx m = {{1, 0, 0, 0}, {0, 1, 0, -40}, {0, 0, 1, -300}};
    std::memcpy(out, m, sizeof m);
}
int facing(Mtx out) {
    const Mtx m = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    std::memcpy(out, m, sizeof m);
    return 1;
}
int eye(Vec* out) {
    *out = {0, 40, 300};
    return 1;
}
int angles(Vec* out) {
    *out = {0, 0, 0};
    return 1;
}
uint32_t take(int32_t index) { return kHandleBase + kHandleStride * static_cast<uint32_t>(index); }
// Undoes the handle arithmetic: 0x100030 gives index 3. The remainder keeps the result inside the
// array, so index 130 shares texture 2.
const void* from_handle(uint32_t h) { return &g_textures[((h - kHandleBase) / kHandleStride) % kTextures]; }
// Counts calls, before the prim layer handles the prim, so the count does not depend on what that
// layer does with it.
void add(const void* prim, int32_t bucket) {
    ++g_quads;
    prim_add(prim, prim_get_main_table(), bucket);
}
void copy(int32_t target, int32_t bucket) { gxstate_queue_efb_copy(target, prim_get_main_table(), bucket); }
// Entries of a run pass a null table and bucket 0 instead of the main table; run_link then gives
// the run its place in a main table bucket.
void run_width(int32_t width, int32_t offset) { gxstate_queue_line_width(width, offset, nullptr, 0); }
void run_add(const void* prim) {
    ++g_quads;
    prim_add(prim, nullptr, 0);
}
void run_link(void* run, int32_t bucket) { prim_link_table(run, prim_get_main_table(), bucket); }
int light_point(int32_t, uint16_t, const GXColor*, const SblVec*, const SBL_LightPointDesc*) { return 1; }
int light_slot(int32_t) { return 1; }
void overlay(int32_t) {}
// Forwards to the game's own function, so its cost is part of the measured tick.
int pop(MonsterMask* mask, int32_t* side, int32_t* slot) { return battle_mask_pop(mask, side, slot); }
int32_t unit_model(int32_t, int32_t) { return 0; }
int monster_size(int32_t, float out[3]) {
    out[0] = out[1] = out[2] = 40.0f;
    return 1;
}
// The model render and the immediate copy are the GPU's work, not the module's: they cost nothing here.
uint32_t render(int32_t) { return kHandleBase; }
int ghost(MonsterMask, int32_t, int32_t, const uint8_t*, const uint8_t*, int32_t) { return 1; }
void copy_and_clear() {}
void copy_end() {}

int slot_point(int32_t, Vec* out) {
    *out = {0, 40, 300};
    return 1;
}
// Accepts the point and drops it, so a later read still returns the fixed one. The model and
// rotation setters below do the same, which keeps ticks repeatable.
int set_point(int32_t, const Vec*) { return 1; }
uint32_t copy_keep() { return kHandleBase; }
// Queued into the run like the game's, so that their cost is counted.
void run_colour(int32_t on) { gxstate_queue_color_update(on, nullptr, 0); }
void run_alpha(int32_t on) { gxstate_queue_alpha_update(on, nullptr, 0); }
// Staging a combined attack: the one owner is its first monster (model 774).
int anim(int32_t, int32_t) { return 1; }
int release() { return 1; }
float aspect(int32_t) { return 4.0f / 3.0f; }
float focal(int32_t) { return 633.0f; }
int32_t model_id(int32_t row) { return row == 0 ? 774 : 5; }
int model_position(int32_t, Vec* out) {
    *out = {0, 0, 0};
    return 1;
}
int model_set_position(int32_t, const Vec*) { return 1; }
int camera_push(const Vec*, const Vec*, const uint16_t*, const int16_t*) { return 1; }
int camera_pop() { return 1; }
int render_posed(int32_t, int32_t, float, int32_t) { return 1; }
int camera_start(int32_t, int32_t, float, float) { return 1; }
int rotation(MonsterMask, Vec* out) {
    *out = {0.0f, 0.0f, 0.0f};
    return 1;
}
int set_rotation(MonsterMask, const Vec*) { return 1; }
int model_set_point(int32_t, int32_t, int32_t) { return 1; }
// Points rise along y in steps of 4 from 20: point 5 is at (0, 40, 0).
int model_point_position(int32_t, int32_t point, Vec* out) {
    *out = {0.0f, 20.0f + 4.0f * static_cast<float>(point), 0.0f};
    return 1;
}
int anim_seek(int32_t, float) { return 1; }

// Designated initialisers have to follow the order of the struct's members. Several entries share
// a function where one fixed answer fits them all.
const FxHost kHost = {
    .owner_mask = owner,
    .target_mask = target,
    .bind_point = bind,
    .point_position = point,
    .trace_point_bind = no_trace,
    .trace_point_miss = no_miss,
    .mask_position = centre,
    .mask_center = centre,
    .arena = arena_number,
    .camera_view_mtx = view,
    .camera_rotation_mtx = facing,
    .camera_eye = eye,
    .camera_angles = angles,
    .texture_take = take,
    .texture_lookup = take,
    .system_texture_take = take,
    .texture_from_handle = from_handle,
    .prim_add = add,
    .efb_copy = copy,
    .run_begin = prim_queue_break,
    .run_line_width = run_width,
    .run_prim_add = run_add,
    .run_link = run_link,
    .light_set_point = light_point,
    .light_use = light_slot,
    .light_unuse = light_slot,
    .light_slot_clear = light_slot,
    .set_overlay_level = overlay,
    .mask_pop = pop,
    .unit_model = unit_model,
    .monster_size = monster_size,
    .model_ghost = ghost,
    .model_render = render,
    .screen_copy_and_clear = copy_and_clear,
    .camera_slot_eye = slot_point,
    .camera_slot_interest = slot_point,
    .camera_set_eye = set_point,
    .camera_set_interest = set_point,
    .screen_copy_keep = copy_keep,
    .run_colour_update = run_colour,
    .run_alpha_update = run_alpha,
    .model_anim_play = anim,
    .model_anim_set = anim,
    .model_camera_release = release,
    .camera_aspect = aspect,
    .camera_focal = focal,
    .model_id = model_id,
    .model_position = model_position,
    .model_set_position = model_set_position,
    .camera_push = camera_push,
    .camera_pop = camera_pop,
    .model_render_posed = render_posed,
    .model_camera_start = camera_start,
    .mask_rotation = rotation,
    .mask_set_rotation = set_rotation,
    .model_set_point = model_set_point,
    .model_point_position = model_point_position,
    .model_anim_seek = anim_seek,
    .model_render_open = render,
    .model_copy_end = copy_end,
};

}  // namespace

// Passes the address of a table with static storage, so it stays valid for the whole run.
void effect_bench_host_install() { fx_host_install(&kHost); }

// The count restarts with the arena, so it covers everything queued since this call: one tick when
// called before each tick, or all four slots when called once ahead of them.
void effect_bench_fresh_frame() {
    prim_layer_reset(arena());
    gxstate_tex_ref_reset();
    g_quads = 0;
}

uint32_t effect_bench_quads() { return g_quads; }
