/*
 * Provides a table of host functions with fixed answers that write what they are asked to do into
 * one shared state, as text lines and as copies of prims. Installing resets that state, remembers
 * the table in place and puts this one in; removal puts the remembered table back. In between,
 * effect code calls through the table, and a test reads the lines and prims in the order of the
 * calls. The test can also change the state's fields to steer the answers, for example to make the
 * masks empty or fewer points known.
 */
#include "tests/support/fx_timeline_host.h"

#include <cstdio>
#include <cstring>

#include "port/core/src/game/draw/gxstate.h"

namespace test_support {
namespace {

TimelineHostState g_state;
GfxTexture g_texture;

// Read at each call, so a test can empty the masks after the install and the next call sees it.
MonsterMask owner() { return g_state.empty_masks ? 0 : kTimelineHostOwner; }
MonsterMask target() { return g_state.empty_masks ? 0 : kTimelineHostTarget; }
int bind(MonsterMask mask, int32_t point, int32_t joint) {
    // The line is written before the outcome is known, so a bind that answers 0 is recorded as
    // well.
    g_state.lines.push_back("bind " + std::to_string(point) + " " + std::to_string(joint));
    return mask != 0 && point < g_state.known_points ? 1 : 0;
}
int point_position(MonsterMask mask, int32_t point, Vec* out) {
    // `out` is left untouched when the answer is 0. With 16 known points, point 3 gives (3, 10,
    // -100) and point 16 gives nothing.
    if (mask == 0 || point < 0 || point >= g_state.known_points) return 0;
    *out = {static_cast<float>(point), 10.0f, -100.0f};
    return 1;
}
int mask_position(MonsterMask mask, Vec* out) {
    if (mask == 0) return 0;
    *out = g_state.owner_position;
    return 1;
}
void trace_bind(int32_t, int32_t, int) {}
void trace_miss(int32_t point, int found) {
    // Points that were found leave no line, so the record holds the misses alone.
    if (!found) g_state.lines.push_back("miss " + std::to_string(point));
}
void view(Mtx out) {
    const Mtx m = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    // The size is taken from the local matrix: `out` is an array parameter and so a pointer, whose
    // size would not cover the 12 floats.
    std::memcpy(out, m, sizeof m);
}
int facing(Mtx out) {
    view(out);
    return 1;
}
uint32_t take(int32_t index) { return 0x1000 + static_cast<uint32_t>(index); }
// The texture's address serves as a recognisable non-null answer; other handles, those from `take`
// among them, resolve to null.
const void* from_handle(uint32_t handle) { return handle == kTimelineHostTexture ? &g_texture : nullptr; }
void add(const void* prim, int32_t bucket) {
    TimelineQueued q{};
    GfxPrim head;
    std::memcpy(&head, prim, sizeof head);
    // The low byte of the tag is used as the prim's length in bytes. The record was zeroed above,
    // so the bytes after a shorter prim read as zero.
    std::memcpy(q.bytes, prim, head.tag & 0xFF);
    q.bucket = bucket;
    g_state.prims.push_back(q);
}
// Runs are written as lines: "run", "width <width> <offset>", "link <bucket>".
int g_run;
void* run_begin() {
    g_state.lines.push_back("run");
    // The address is a mere non-null token: `run_link` ignores the pointer it is given, and the
    // record relies on call order to tell which prims belong to a run.
    return &g_run;
}
void run_width(int32_t width, int32_t offset) {
    g_state.lines.push_back("width " + std::to_string(width) + " " + std::to_string(offset));
}
void run_add(const void* prim) {
    add(prim, 0);
    // `add` has just appended this prim, so the last element is the one to mark. Its bucket of 0
    // is a filler; the run's bucket appears in the "link" line.
    g_state.prims.back().in_run = true;
}
void run_link(void*, int32_t bucket) { g_state.lines.push_back("link " + std::to_string(bucket)); }
int light_point(int32_t slot, uint16_t flags, const GXColor* c, const SblVec* p, const SBL_LightPointDesc* d) {
    char text[160];
    // The fixed number of decimals keeps the lines comparable as text: a coordinate of 1.04 is
    // written as 1.0.
    std::snprintf(text, sizeof text, "light %d %u %02x%02x%02x%02x %.1f %.1f %.1f %.2f %.1f %u", slot, flags, c->r,
                  c->g, c->b, c->a, p->x, p->y, p->z, d->ref_br, d->ref_dist, d->dist_func);
    g_state.lines.push_back(text);
    return 1;
}
int use(int32_t slot) {
    g_state.lines.push_back("use " + std::to_string(slot));
    return 1;
}
int unuse(int32_t slot) {
    g_state.lines.push_back("unuse " + std::to_string(slot));
    return 1;
}
int clear(int32_t slot) {
    g_state.lines.push_back("clear " + std::to_string(slot));
    return 1;
}
int32_t arena() { return 2; }
// The effect camera (slot -1) stands at eye (0, 50, 100) looking at (0, 10, 0).
int camera_point(int32_t slot, Vec* out, Vec at) {
    if (slot != -1 || out == nullptr) return 0;
    *out = at;
    return 1;
}
int eye_of(int32_t slot, Vec* out) { return camera_point(slot, out, {0.0f, 50.0f, 100.0f}); }
int interest_of(int32_t slot, Vec* out) { return camera_point(slot, out, {0.0f, 10.0f, 0.0f}); }
// Moves are recorded but not applied: `eye_of` and `interest_of` go on answering the fixed points
// after a set.
int set_camera(const char* what, int32_t slot, const Vec* p) {
    char text[96];
    std::snprintf(text, sizeof text, "%s %d %.4f %.4f %.4f", what, slot, p->x, p->y, p->z);
    g_state.lines.push_back(text);
    return 1;
}
int set_eye(int32_t slot, const Vec* p) { return set_camera("eye", slot, p); }
int set_interest(int32_t slot, const Vec* p) { return set_camera("interest", slot, p); }
// The monsters of a mask, lowest bit first; row 7 shows the owner.
int mask_pop(MonsterMask* mask, int32_t* side, int32_t* slot) {
    if (*mask == 0) return 0;
    // The zero test above must come first, as counting the trailing zeros of 0 is undefined. Mask
    // 0x101 gives side 0, slot 0 on the first call and bit 8, thus side 1, slot 0, on the second;
    // the third answers 0.
    const int32_t bit = __builtin_ctz(*mask);
    *mask &= *mask - 1;
    *side = bit / 8, *slot = bit % 8;
    return 1;
}
int32_t unit_model(int32_t side, int32_t slot) { return side == 0 && slot == 0 ? 7 : -1; }
uint32_t model_render(int32_t row) {
    // Recorded for a negative row too, though that one gets handle 0 instead of a texture.
    g_state.lines.push_back("render " + std::to_string(row));
    return row >= 0 ? kTimelineHostTexture : 0;
}
void screen_copy_and_clear() { g_state.lines.push_back("copy and clear"); }
int camera_eye(Vec* out) {
    *out = {0.0f, 0.0f, 0.0f};
    return 1;
}
void efb_copy(int32_t target, int32_t bucket) {
    g_state.lines.push_back("efb " + std::to_string(target) + " " + std::to_string(bucket));
}

// A 4:3 view whose screen plane lies at 633.
float aspect(int32_t) { return 4.0f / 3.0f; }
float focal(int32_t) { return 633.0f; }

// Only the calls the timeline kits make.
FxHost make_host() {
    FxHost host{};
    host.owner_mask = owner;
    host.target_mask = target;
    host.bind_point = bind;
    host.point_position = point_position;
    host.trace_point_bind = trace_bind;
    host.trace_point_miss = trace_miss;
    host.mask_position = mask_position;
    // Centre and position share one function, so a test cannot tell from the coordinates which of
    // the two was asked for.
    host.mask_center = mask_position;
    host.arena = arena;
    host.camera_view_mtx = view;
    host.camera_rotation_mtx = facing;
    host.texture_take = take;
    host.texture_lookup = take;
    host.texture_from_handle = from_handle;
    host.prim_add = add;
    host.run_begin = run_begin;
    host.run_line_width = run_width;
    host.run_prim_add = run_add;
    host.run_link = run_link;
    host.light_set_point = light_point;
    host.light_use = use;
    host.light_unuse = unuse;
    host.light_slot_clear = clear;
    host.camera_slot_eye = eye_of;
    host.camera_slot_interest = interest_of;
    host.camera_set_eye = set_eye;
    host.camera_set_interest = set_interest;
    host.mask_pop = mask_pop;
    host.unit_model = unit_model;
    host.model_render = model_render;
    host.screen_copy_and_clear = screen_copy_and_clear;
    host.camera_aspect = aspect;
    host.camera_focal = focal;
    host.camera_eye = camera_eye;
    host.efb_copy = efb_copy;
    return host;
}
// The runtime is handed this object's address, so it has to outlive each install; a table local to
// the install function would not.
const FxHost kHost = make_host();

// The table that was installed before, put back on removal: an effect the game
// started in an earlier test may still be ticked by a later one.
const FxHost* g_previous = nullptr;

}  // namespace

// The host in place before, put back on removal: a test after these finds the
// effect runtime's host where an earlier test left it.
namespace {
}  // namespace

TimelineHostState& timeline_host_install() {
    // Assigned in place: a reference from an earlier install names the same object and now shows
    // the fresh state.
    g_state = TimelineHostState{};
    // Has to be read before the install below replaces it. Installs and removals go in pairs,
    // since there is room for a single remembered table.
    g_previous = fx_host_installed();
    fx_host_install(&kHost);
    return g_state;
}

// The recorded state is not cleared here, so lines and prims can still be read after the removal.
void timeline_host_remove() { fx_host_install(g_previous); }

}  // namespace test_support
