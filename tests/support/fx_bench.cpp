#include "tests/support/fx_bench.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "game/sbl/mtx.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/effect/effect_work.h"
#include "port/core/src/game/fxkit/fx_host.h"
#include "port/core/src/game/fxkit/fx_work_header.h"
#include "tests/support/core_fx_host_fakes.h"
#include "tests/support/fx_bench_text.h"
#include "tests/support/game_rand_pin.h"

namespace test_support {
namespace {

constexpr MonsterMask kOwner = battle_mask_bit(0, 0);
constexpr MonsterMask kTarget = battle_mask_bit(1, 0);
constexpr int32_t kFakeTextures = 128;
constexpr int32_t kFakeSystemTextures = 16;
constexpr uint32_t kFakeHandleBase = 0x100000;
constexpr uint32_t kFakeHandleStride = 16;
constexpr int32_t kPoints = 16;
constexpr uint32_t kRandSearch = 1u << 20;
constexpr uint32_t kRandSeed = 1;
constexpr Vec kEye = {0.0f, 40.0f, 300.0f};
constexpr uint32_t kQueuedCommandBytes = 0x20;  // a queued command's place in the arena

struct Recorder {
    const FxBenchOptions* options = nullptr;
    FxBenchRun* run = nullptr;
    std::vector<std::string>* lines = nullptr;  // null: only the tick's hash and count grow
    FxBenchTick* tick = nullptr;
    int32_t tick_number = -1;  // -1: the start
    // The tick's count of the last prim's texture and tag: prims alike come in rows.
    std::map<std::pair<int32_t, uint32_t>, uint32_t>::iterator last_kind;
    bool has_last_kind = false;
};
Recorder g_rec;

GfxTexture g_textures[kFakeTextures + kFakeSystemTextures];

void line(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where the current line goes: the kept lines, else the tick's hash and count.
FxBenchLineSink line_sink() {
    std::vector<FxBenchLine>* each =
        g_rec.tick != nullptr && g_rec.options->keep_line_hashes && g_rec.options->write_lines ? &g_rec.tick->each_line
                                                                                               : nullptr;
    if (g_rec.lines != nullptr || g_rec.tick == nullptr) return {g_rec.lines, nullptr, nullptr, each};
    return {nullptr, &g_rec.tick->hash, &g_rec.tick->line_count, each};
}

void line(const char* format, ...) {
    if (!g_rec.options->write_lines) return;
    va_list args;
    va_start(args, format);
    fx_bench_format_line(line_sink(), format, args);
    va_end(args);
}

MonsterMask owner_mask() { return g_rec.options->empty_masks ? 0 : kOwner; }
MonsterMask target_mask() { return g_rec.options->empty_masks ? 0 : kTarget; }

int bind_point(MonsterMask mask, int32_t point, int32_t joint) {
    const char* who = mask == kOwner ? "owner" : (mask == kTarget ? "target" : "none");
    char text[64];
    std::snprintf(text, sizeof text, "%s %d %d", who, point, joint);
    // The start's binds are the contract's; a module that binds anew while it runs traces them in its ticks.
    if (g_rec.tick == nullptr) {
        g_rec.run->binds.push_back(text);
    } else {
        line("bind %s", text);
    }
    return mask != 0 && point >= 0 && point < kPoints ? 1 : 0;
}

// Where the scene puts a point of the unmirrored bench.
Vec placed(Vec p) {
    if (g_rec.options->mirrored) p.z = -p.z;
    return p;
}

// An owner's point, swung on this tick when the options ask: a parabola that
// starts over every 16 ticks, each point a little wider than the one before.
// Its steps are exact in single precision, so the path is the same everywhere.
Vec owner_point(int32_t point) {
    Vec p = fx_bench_owner_point(point);
    if (!g_rec.options->swinging_owner || g_rec.tick_number < 0) return p;
    const float u = static_cast<float>(g_rec.tick_number % 16), k = 1.0f + 0.25f * static_cast<float>(point);
    p.x += 1.5f * u * k;
    p.y += 0.125f * u * u * k;
    p.z -= u;
    return p;
}

int point_position(MonsterMask mask, int32_t point, Vec* out) {
    if (mask == 0 || point < 0 || point >= kPoints) return 0;
    *out = placed(mask == kOwner ? owner_point(point) : fx_bench_target_point(point));
    return 1;
}

// A monster stands on the ground under its point 0; its centre is that point.
int mask_center(MonsterMask mask, Vec* out) { return point_position(mask, 0, out); }
int mask_position(MonsterMask mask, Vec* out) {
    if (point_position(mask, 0, out) == 0) return 0;
    out->y = 0.0f;
    return 1;
}
int32_t arena() { return g_rec.options->arena; }

void trace_bind(int32_t, int32_t, int) {}
void trace_miss(int32_t point, int found) {
    if (!found) line("miss %d", point);
}

void view_mtx(Mtx out) {
    const Mtx view = {{1, 0, 0, -kEye.x}, {0, 1, 0, -kEye.y}, {0, 0, 1, -kEye.z}};
    std::memcpy(out, view, sizeof(Mtx));
}
int rotation_mtx(Mtx out) {
    const Mtx facing = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    std::memcpy(out, facing, sizeof(Mtx));
    return 1;
}
int camera_eye(Vec* out) {
    *out = kEye;
    return 1;
}
// The angles of the facing matrix above.
int camera_angles(Vec* out) {
    *out = {0.0f, 0.0f, 0.0f};
    return 1;
}

// Whether the options take this texture away now (see textures_gone_from_tick).
bool texture_gone(int32_t index) {
    const FxBenchOptions& o = *g_rec.options;
    if (g_rec.tick_number < o.textures_gone_from_tick) return false;
    return o.all_textures_missing || o.missing_textures.count(index) != 0;
}
bool system_texture_gone(int32_t index) {
    const FxBenchOptions& o = *g_rec.options;
    if (g_rec.tick_number < o.textures_gone_from_tick) return false;
    return o.all_textures_missing || o.missing_system_textures.count(index) != 0;
}

uint32_t texture_take(int32_t index) {
    g_rec.run->textures.push_back(index);
    if (index < 0 || index >= kFakeTextures || texture_gone(index)) return 0;
    return kFakeHandleBase + kFakeHandleStride * static_cast<uint32_t>(index);
}

// A look-up while the module runs is a line of its tick, not a take of the start.
uint32_t texture_lookup(int32_t index) {
    line("tex %d", index);
    std::vector<int32_t>& looked_up = g_rec.run->looked_up;
    if (g_rec.tick != nullptr && std::find(looked_up.begin(), looked_up.end(), index) == looked_up.end())
        looked_up.push_back(index);
    if (index < 0 || index >= kFakeTextures || texture_gone(index)) return 0;
    return kFakeHandleBase + kFakeHandleStride * static_cast<uint32_t>(index);
}

// System textures are fakes after the battle effect ones.
uint32_t system_texture_take(int32_t index) {
    g_rec.run->system_textures.push_back(index);
    if (index < 0 || index >= kFakeSystemTextures || system_texture_gone(index)) return 0;
    return kFakeHandleBase + kFakeHandleStride * static_cast<uint32_t>(kFakeTextures + index);
}

// A handle taken at the start resolves to nothing once its texture is gone.
const void* texture_from_handle(uint32_t handle) {
    if (handle < kFakeHandleBase || (handle - kFakeHandleBase) % kFakeHandleStride != 0) return nullptr;
    const int32_t index = static_cast<int32_t>((handle - kFakeHandleBase) / kFakeHandleStride);
    if (index >= kFakeTextures + kFakeSystemTextures) return nullptr;
    const bool gone = index < kFakeTextures ? texture_gone(index) : system_texture_gone(index - kFakeTextures);
    return gone ? nullptr : &g_textures[index];
}

int32_t texture_index(const GfxTexture* texture) {
    const std::less<const GfxTexture*> before;
    if (before(texture, std::begin(g_textures)) || !before(texture, std::end(g_textures))) return -1;
    return static_cast<int32_t>(texture - std::begin(g_textures));
}

// The prim arena's rule: what no longer fits into the frame's arena is dropped.
void take_arena(uint32_t bytes) {
    if (g_rec.tick == nullptr) return;
    if (kPrimArenaBytes - g_rec.tick->arena_bytes < bytes) {
        ++g_rec.tick->prims_past_arena;
        return;
    }
    g_rec.tick->arena_bytes += bytes;
}

// Whether a prim's program fits its tag, asked of the prim layer once for each
// tag and program in a row: a module queues many prims alike.
bool program_fits(uint32_t tag, uint64_t program) {
    static uint32_t last_tag = 0;
    static uint64_t last_program = 0;
    static bool last_fits = prim_program_check(0, 0) != 0;
    if (tag != last_tag || program != last_program) {
        last_tag = tag, last_program = program;
        last_fits = prim_program_check(tag, program) != 0;
    }
    return last_fits;
}

#if defined(__SANITIZE_ADDRESS__)
#define FX_BENCH_ADDRESS_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FX_BENCH_ADDRESS_CHECKED 1
#endif
#endif

// Copies a queued prim's `size` bytes. Word by word: a copy of a size known only
// here is inlined as a string move, which costs more than a prim's few words take.
// Under AddressSanitizer in one call, which checks the whole range at once.
void copy_prim(uint8_t* to, const uint8_t* from, uint32_t size) {
#ifdef FX_BENCH_ADDRESS_CHECKED
    std::memcpy(to, from, size);
#else
    uint32_t at = 0;
    for (; at + 8 <= size; at += 8) std::memcpy(to + at, from + at, 8);
    for (; at < size; ++at) to[at] = from[at];
#endif
}
// Only the copy asks; the files batched after this one keep their own view.
#undef FX_BENCH_ADDRESS_CHECKED

// The bench's own copy targets, which stand in for the frame's while a run lasts:
// a prim bound to one is told apart from one bound to nothing.
GfxCopyTarget g_copy_targets[kCopyTargets];

bool is_copy_target(const GfxTexture* texture) {
    for (const GfxCopyTarget& target : g_copy_targets)
        if (texture == reinterpret_cast<const GfxTexture*>(&target)) return true;
    return false;
}

// A queued prim's line, in bucket `bucket` or in a run. The copy of the game's bytes
// is made here, where a sanitizer build checks it.
void record_prim(const void* prim, bool in_run, int32_t bucket) {
    uint8_t bytes[512];
    GfxPrim head;
    std::memcpy(&head, prim, sizeof head);
    const uint32_t size = head.tag & 0xFF;
    copy_prim(bytes, static_cast<const uint8_t*>(prim), size);
    if (!program_fits(head.tag, head.program)) ++g_rec.run->bad_prims;
    int32_t texture = -1;
    uint32_t block_at = 0;
    if (head.tag & kPrimTextured) {
        // The prim layer's per-frame reference becomes the fake texture's index.
        block_at = static_cast<uint32_t>(sizeof(GfxPrim)) + prim_stream_bytes(head.tag);
        uint8_t* block = bytes + block_at;
        uint32_t ref;
        std::memcpy(&ref, block + 4, sizeof ref);
        const GfxTexture* shown = ref == 0 ? nullptr : gxstate_tex_ref_deref(ref);
        texture = ref == 0 ? kFxBenchBare : is_copy_target(shown) ? kFxBenchScreenCopy : texture_index(shown);
        std::memset(block + 4, 0, sizeof ref);
    }
    const FxBenchLineSink sink = line_sink();
    if (sink.each != nullptr) {
        // Binding a texture writes the tag's bound bit and the block's wrap and filter bytes.
        fx_bench_prim_hashes(sink, in_run, bucket, texture, bytes, size, kPrimBound, block_at == 0 ? 0 : block_at + 2);
    } else if (g_rec.options->write_lines && texture == kFxBenchScreenCopy) {
        uint8_t bare[sizeof bytes];
        std::memcpy(bare, bytes, size);
        const uint32_t tag = head.tag & ~kPrimBound;
        std::memcpy(bare, &tag, sizeof tag);
        bare[block_at + 2] = bare[block_at + 3] = 0;
        fx_bench_prim_line(sink, in_run, bucket, tag, kFxBenchBare, bare, size);
    } else if (g_rec.options->write_lines) {
        fx_bench_prim_line(sink, in_run, bucket, head.tag, texture, bytes, size);
    }
    take_arena(size & ~1u);
    if (g_rec.tick == nullptr) return;
    if (g_rec.options->keep_prims) g_rec.tick->queued.push_back({std::vector<uint8_t>(bytes, bytes + size), texture});
    ++g_rec.tick->prims;
    const std::pair<int32_t, uint32_t> kind = {texture, head.tag};
    if (!g_rec.has_last_kind || g_rec.last_kind->first != kind) {
        g_rec.last_kind = g_rec.tick->by_texture.try_emplace(kind, 0).first;
        g_rec.has_last_kind = true;
    }
    ++g_rec.last_kind->second;
    if (prim_kind(head.tag) == kPrimQuads) ++g_rec.tick->quads;
}

void prim_add(const void* prim, int32_t bucket) { record_prim(prim, false, bucket); }

// A run's lines; its token is only ever handed back to run_link.
int g_run_token;
void* run_begin() {
    line("run");
    take_arena(sizeof(GfxPrim));
    return &g_run_token;
}
void run_line_width(int32_t width, int32_t offset) {
    line("width %d %d", width, offset);
    take_arena(kQueuedCommandBytes);
}
void run_prim_add(const void* prim) { record_prim(prim, true, 0); }
void run_link(void*, int32_t bucket) { line("link %d", bucket); }

void efb_copy(int32_t target, int32_t bucket) {
    line("efb %d %d", target, bucket);
    take_arena(kQueuedCommandBytes);
}

int light_set_point(int32_t slot, uint16_t flags, const GXColor* c, const SblVec* p, const SBL_LightPointDesc* d) {
    line("light %d %u %02x%02x%02x%02x %.4f %.4f %.4f %.3f %.3f %u", slot, flags, c->r, c->g, c->b, c->a, p->x, p->y,
         p->z, d->ref_br, d->ref_dist, d->dist_func);
    if (g_rec.tick != nullptr) ++g_rec.tick->lights;
    return 1;
}
int light_use(int32_t slot) {
    line("use %d", slot);
    return 1;
}
int light_unuse(int32_t slot) {
    line("unuse %d", slot);
    return 1;
}
int light_slot_clear(int32_t slot) {
    line("clear %d", slot);
    return 1;
}

void set_overlay_level(int32_t level) { line("overlay %d", level); }

// The bench's monsters are shown by row 4 * side + slot.
int32_t unit_model(int32_t side, int32_t slot) { return side >= 0 && side <= 1 && slot >= 0 && slot <= 2 ? 4 * side + slot : -1; }
// Every bench monster is 30 wide, 50 high and 40 deep.
int monster_size(int32_t row, float out[3]) {
    line("size %d", row);
    if (row < 0) return 0;
    out[0] = 30.0f, out[1] = 50.0f, out[2] = 40.0f;
    return 1;
}
int model_ghost(MonsterMask mask, int32_t life, int32_t mode, const uint8_t from[4], const uint8_t to[4],
                int32_t flag) {
    line("ghost %u %d %d %02x%02x%02x%02x %02x%02x%02x%02x %d", mask, life, mode, from[0], from[1], from[2], from[3],
         to[0], to[1], to[2], to[3], flag);
    return mask != 0 ? 1 : 0;
}
uint32_t model_render(int32_t row) {
    line("render %d", row);
    return row >= 0 ? kFakeHandleBase + kFakeHandleStride * kFakeTextures : 0;
}
void model_copy_end() { line("copy end"); }
void screen_copy_and_clear() { line("copy and clear"); }
// Camera slot 0 stands still at the bench's eye, looking at the origin. It is
// the selected slot and nothing is pushed over it, so slot -1, the camera in
// use, is that camera too, as camera_eye answers.
bool has_camera(int32_t slot) { return slot == 0 || slot == kFxCameraInUse; }
int slot_eye(int32_t slot, Vec* out) {
    if (!has_camera(slot) || out == nullptr) return 0;
    *out = kEye;
    return 1;
}
int slot_interest(int32_t slot, Vec* out) {
    if (!has_camera(slot) || out == nullptr) return 0;
    *out = {0.0f, 0.0f, 0.0f};
    return 1;
}
int set_camera_point(const char* what, int32_t slot, const Vec* p) {
    if (p == nullptr) {
        line("%s %d default", what, slot);
    } else {
        line("%s %d %.4f %.4f %.4f", what, slot, p->x, p->y, p->z);
    }
    return has_camera(slot) ? 1 : 0;
}
int set_eye(int32_t slot, const Vec* p) { return set_camera_point("eye", slot, p); }
int anim_play(int32_t row, int32_t n) {
    line("anim play %d %d", row, n);
    return 1;
}
int anim_set(int32_t row, int32_t n) {
    line("anim set %d %d", row, n);
    return 1;
}
// The bench's camera shows a 4:3 view whose screen plane lies at 633.
float camera_aspect(int32_t) { return 4.0f / 3.0f; }
float camera_focal(int32_t) { return 633.0f; }
// The bench's monsters stand turned a quarter turn about the up axis.
int mask_rotation(MonsterMask mask, Vec* out) {
    if (mask == 0 || g_rec.options->empty_masks) return 0;
    *out = {0.0f, 1.5707964f, 0.0f};
    return 1;
}
int mask_set_rotation(MonsterMask mask, const Vec* r) {
    line("rot %x %.4f %.4f %.4f", mask, r->x, r->y, r->z);
    return mask != 0 ? 1 : 0;
}
int camera_release() {
    line("model camera release");
    return 1;
}
int set_interest(int32_t slot, const Vec* p) { return set_camera_point("interest", slot, p); }
// The screen's copy lands in the same fake copy target that a model render gives.
uint32_t screen_copy_keep() {
    line("copy keep");
    return kFakeHandleBase + kFakeHandleStride * kFakeTextures;
}
void run_colour_update(int32_t on) {
    line("colour %d", on);
    take_arena(kQueuedCommandBytes);
}
void run_alpha_update(int32_t on) {
    line("alpha %d", on);
    take_arena(kQueuedCommandBytes);
}
// The owner's row shows the combined attack's first monster (model 774); every
// other row a model that no module looks for.
constexpr int32_t kBenchOwnerModel = 774, kBenchOtherModel = 5;
int32_t model_id(int32_t row) { return row == 0 ? kBenchOwnerModel : (row >= 0 ? kBenchOtherModel : -1); }
// Row r stands at (r, 0, 10 r).
int model_position(int32_t row, Vec* out) {
    if (row < 0) return 0;
    *out = placed({static_cast<float>(row), 0.0f, 10.0f * static_cast<float>(row)});
    return 1;
}
int model_set_position(int32_t row, const Vec* p) {
    line("place %d %.4f %.4f %.4f", row, p->x, p->y, p->z);
    return row >= 0 ? 1 : 0;
}
int camera_push(const Vec* eye, const Vec* interest, const uint16_t scissor[4], const int16_t viewport[4]) {
    line("camera push %.4f %.4f %.4f %.4f %.4f %.4f %u %u %u %u %d %d %d %d", eye->x, eye->y, eye->z, interest->x,
         interest->y, interest->z, scissor[0], scissor[1], scissor[2], scissor[3], viewport[0], viewport[1],
         viewport[2], viewport[3]);
    return 1;
}
int camera_pop() {
    line("camera pop");
    return 1;
}
int model_render_posed(int32_t row, int32_t animation, float frame, int32_t shade) {
    line("render posed %d %d %.2f shade %d", row, animation, frame, shade);
    return row >= 0 ? 1 : 0;
}
int model_camera_start(int32_t row, int32_t animation, float value1, float value2) {
    line("model camera %d %d %.2f %.2f", row, animation, value1, value2);
    return 1;
}
// A row's attachment points lie where the owner's do.
int model_set_point(int32_t row, int32_t point, int32_t joint) {
    line("point %d %d %d", row, point, joint);
    return row >= 0 ? 1 : 0;
}
int model_point_position(int32_t row, int32_t point, Vec* out) {
    if (row < 0 || point < 0 || point >= kPoints) return 0;
    *out = placed(owner_point(point));
    return 1;
}
int anim_seek(int32_t row, float frame) {
    line("anim seek %d %.2f", row, frame);
    return row >= 0 ? 1 : 0;
}

const FxHost kRecordingHost = {
    .owner_mask = owner_mask,
    .target_mask = target_mask,
    .bind_point = bind_point,
    .point_position = point_position,
    .trace_point_bind = trace_bind,
    .trace_point_miss = trace_miss,
    .mask_position = mask_position,
    .mask_center = mask_center,
    .arena = arena,
    .camera_view_mtx = view_mtx,
    .camera_rotation_mtx = rotation_mtx,
    .camera_eye = camera_eye,
    .camera_angles = camera_angles,
    .texture_take = texture_take,
    .texture_lookup = texture_lookup,
    .system_texture_take = system_texture_take,
    .texture_from_handle = texture_from_handle,
    .prim_add = prim_add,
    .efb_copy = efb_copy,
    .run_begin = run_begin,
    .run_line_width = run_line_width,
    .run_prim_add = run_prim_add,
    .run_link = run_link,
    .light_set_point = light_set_point,
    .light_use = light_use,
    .light_unuse = light_unuse,
    .light_slot_clear = light_slot_clear,
    .set_overlay_level = set_overlay_level,
    .mask_pop = test_support::fx_fake_mask_pop,
    .unit_model = unit_model,
    .monster_size = monster_size,
    .model_ghost = model_ghost,
    .model_render = model_render,
    .screen_copy_and_clear = screen_copy_and_clear,
    .camera_slot_eye = slot_eye,
    .camera_slot_interest = slot_interest,
    .camera_set_eye = set_eye,
    .camera_set_interest = set_interest,
    .screen_copy_keep = screen_copy_keep,
    .run_colour_update = run_colour_update,
    .run_alpha_update = run_alpha_update,
    .model_anim_play = anim_play,
    .model_anim_set = anim_set,
    .model_camera_release = camera_release,
    .camera_aspect = camera_aspect,
    .camera_focal = camera_focal,
    .model_id = model_id,
    .model_position = model_position,
    .model_set_position = model_set_position,
    .camera_push = camera_push,
    .camera_pop = camera_pop,
    .model_render_posed = model_render_posed,
    .model_camera_start = model_camera_start,
    .mask_rotation = mask_rotation,
    .mask_set_rotation = mask_set_rotation,
    .model_set_point = model_set_point,
    .model_point_position = model_point_position,
    .model_anim_seek = anim_seek,
    .model_render_open = model_render,
    .model_copy_end = model_copy_end,
};

// The number of the battle rules' draws that took their generator from `before` to `after`.
uint32_t sbl_rand_draws(uint32_t before, uint32_t after) {
    if (before == after) return 0;
    uint32_t* saved = SBL_RandStatePtr();
    uint32_t state = before;
    SBL_RandSetStatePtr(&state);
    uint32_t n = 0;
    while (state != after && n < kRandSearch) SBL_Rand(), ++n;
    SBL_RandSetStatePtr(saved);
    return n;
}

struct Draws {
    uint32_t rand = 0;
    uint32_t sbl_rand = 0;
};

int32_t call_main(const EffectModuleDef& module, void* work, int32_t command, Draws* draws) {
    const uint32_t seed = rand_get_seed();
    const uint32_t sbl_state = *SBL_RandStatePtr();
    gxstate_tex_ref_reset();  // the prim layer's texture references last one frame
    const uint32_t refused = prim_limit_counts().textures_refused;
    const int32_t result = module.main(work, command);
    draws->rand = game_rand_draws(seed, rand_get_seed(), kRandSearch);
    draws->sbl_rand = sbl_rand_draws(sbl_state, *SBL_RandStatePtr());
    if (g_rec.tick != nullptr) g_rec.tick->textures_refused = prim_limit_counts().textures_refused - refused;
    return result;
}

// Every record of the pool busy and waiting, so that none is free and none is drawn.
void hold_pool_full(uint8_t* work, const FxBenchPool& pool) {
    for (uint32_t r = 0; r < pool.records; ++r) {
        uint8_t* record = work + pool.offset + r * pool.record_bytes;
        record[0] = 0xFF;  // life
        record[1] = 0xFF;  // delay
    }
}

void write_word(uint8_t* work, uint32_t at, uint32_t word) {
    if (at > kEffectSlotAreaBytes - sizeof(uint32_t)) {
        std::fprintf(stderr, "fx_bench: an ended word lies past the work area\n");
        std::abort();
    }
    std::memcpy(work + at, &word, sizeof word);
}

std::vector<uint32_t> read_words(const uint8_t* work, const std::vector<uint32_t>& offsets) {
    std::vector<uint32_t> words;
    words.reserve(offsets.size());
    for (uint32_t at : offsets) {
        if (at > kEffectSlotAreaBytes - sizeof(uint32_t)) {
            std::fprintf(stderr, "fx_bench: a watched word lies past the work area\n");
            std::abort();
        }
        uint32_t word;
        std::memcpy(&word, work + at, sizeof word);
        words.push_back(word);
    }
    return words;
}

}  // namespace

Vec fx_bench_owner_point(int32_t point) {
    return {-60.0f + 6.0f * point, 20.0f + 4.0f * point, 10.0f - 2.0f * point};
}

Vec fx_bench_target_point(int32_t point) { return {70.0f - 3.0f * point, 15.0f + 2.0f * point, -20.0f}; }

uint32_t fx_bench_screen_copy_handle() { return kFakeHandleBase + kFakeHandleStride * kFakeTextures; }

FxBenchRun fx_bench_run(const EffectModuleDef& module, const FxBenchOptions& options) {
    FxBenchRun run;
    g_rec = {};
    g_rec.options = &options;
    g_rec.run = &run;
    const FxHost* before = fx_host_installed();
    fx_host_install(&kRecordingHost);
    GfxCopyTarget* frame_targets[kCopyTargets];
    for (int32_t i = 0; i < kCopyTargets; ++i) frame_targets[i] = gxstate_copy_target_swap(i, &g_copy_targets[i]);

    effect_work_memory_ensure();
    auto* work = static_cast<uint8_t*>(effect_work_slot_area(0));
    auto* beyond = static_cast<uint8_t*>(effect_work_slot_area(1));
    std::memset(work, options.fill, kEffectSlotAreaBytes);
    const FxBenchPool& pool = options.full_pool;
    if (pool.records != 0 && pool.offset + pool.records * pool.record_bytes > kEffectSlotAreaBytes) {
        std::fprintf(stderr, "fx_bench: the full pool runs past the work area\n");
        std::abort();
    }
    std::vector<uint8_t> guard(kEffectSlotAreaBytes);
    for (uint32_t i = 0; i < kEffectSlotAreaBytes; ++i) guard[i] = static_cast<uint8_t>(i * 7 + 3);
    std::memcpy(beyond, guard.data(), guard.size());

    // Every run draws the same random sequences, whatever ran before it.
    const GameRandPin rand_pin(kRandSeed);
    uint32_t* sbl_rand = SBL_RandStatePtr();
    uint32_t sbl_rand_state = kRandSeed;
    SBL_RandSetStatePtr(&sbl_rand_state);

    g_rec.lines = &run.start_lines;
    module.prolog();
    Draws draws;
    run.start_result = call_main(module, work, options.argument, &draws);
    run.start_rand_draws = draws.rand;
    run.start_sbl_rand_draws = draws.sbl_rand;
    for (uint32_t at : options.ended_words) write_word(work, at, kEffectPhaseEnded);
    run.start_words = read_words(work, options.watched_words);
    if (run.start_result != kEffectAnswerFinished) {
        for (int32_t t = 0; t < options.max_ticks; ++t) {
            run.ticks.emplace_back();
            FxBenchTick& tick = run.ticks.back();
            g_rec.tick = &tick;
            g_rec.tick_number = t;
            g_rec.has_last_kind = false;
            g_rec.lines = options.keep_tick_lines ? &tick.lines : nullptr;
            tick.hash = kFxBenchTickHashStart;
            if (options.keep_line_hashes && t > 0) tick.each_line.reserve(run.ticks[t - 1].each_line.size());
            hold_pool_full(work, options.full_pool);
            tick.result = call_main(module, work, options.command, &draws);
            tick.rand_draws = draws.rand;
            tick.sbl_rand_draws = draws.sbl_rand;
            tick.words = read_words(work, options.watched_words);
            if (options.keep_tick_lines) {
                tick.hash = fx_bench_hash(tick.lines);
                tick.line_count = static_cast<uint32_t>(tick.lines.size());
            }
            if (tick.result == kEffectAnswerFinished) break;
        }
    }
    g_rec.tick = nullptr;
    g_rec.tick_number = -1;
    g_rec.lines = &run.epilog_lines;
    module.epilog();
    SBL_RandSetStatePtr(sbl_rand);
    run.outside_untouched = std::memcmp(beyond, guard.data(), guard.size()) == 0;
    fx_host_install(before);  // the effect runtime's, when a battle left it running
    for (int32_t i = 0; i < kCopyTargets; ++i) gxstate_copy_target_swap(i, frame_targets[i]);
    g_rec = {};
    return run;
}

namespace {

// The texture a line shows as sscanf(line, "prim %d %x %d") reads it (false when it
// reads fewer than three). The lines record_prim writes are read by hand: the texture
// tests ask this of every line of every tick, and sscanf was most of their time.
bool prim_line_texture(const std::string& l, int32_t* shown) {
    if (l.compare(0, 4, "prim") != 0) return false;  // the format's literal
    const char* p = l.c_str() + 4;
    if (std::strncmp(p, " run ", 5) == 0) return false;  // a run's prim has no bucket number
    // " <bucket> <tag in hex> <texture>" as record_prim writes them; anything else goes to sscanf.
    // 1 to `most` digits, so that the number fits; its value, when decimal.
    const auto digits = [&p](bool hex, int most, int32_t* value) {
        const char* from = p;
        int64_t v = 0;  // one digit past `most` still fits
        for (; p - from <= most; ++p) {
            const char ch = *p;
            if (ch >= '0' && ch <= '9') {
                v = v * 10 + (ch - '0');
            } else if (!hex || !((ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'))) {
                break;
            }
        }
        *value = static_cast<int32_t>(v);
        return p > from && p - from <= most;
    };
    int32_t number = 0;
    bool written = *p++ == ' ';
    if (written && *p == '-') ++p;
    written = written && digits(false, 9, &number) && *p++ == ' ' && digits(true, 8, &number) && *p++ == ' ';
    const bool negative = written && *p == '-';
    if (negative) ++p;
    if (written && digits(false, 9, &number) && (*p == ' ' || *p == '\0')) {
        *shown = negative ? -number : number;
        return true;
    }
    int32_t bucket = 0;
    unsigned tag = 0;
    return std::sscanf(l.c_str(), "prim %d %x %d", &bucket, &tag, shown) == 3;
}

}  // namespace

uint32_t fx_bench_prims_showing(const FxBenchRun& run, size_t t, int32_t texture) {
    uint32_t n = 0;
    int32_t shown = 0;
    for (const std::string& l : run.ticks.at(t).lines)
        if (prim_line_texture(l, &shown) && shown == texture) ++n;
    return n;
}

std::map<int32_t, uint32_t> fx_bench_textures_shown(const FxBenchRun& run, size_t t) {
    std::map<int32_t, uint32_t> shown;
    int32_t texture = 0;
    for (const std::string& l : run.ticks.at(t).lines)
        if (prim_line_texture(l, &texture)) ++shown[texture];
    return shown;
}

std::string fx_bench_golden(const FxBenchRun& run) {
    std::string out = "start " + std::to_string(run.start_result) + "\n";
    char text[96];
    for (size_t t = 0; t < run.ticks.size(); ++t) {
        const FxBenchTick& k = run.ticks[t];
        std::snprintf(text, sizeof text, "%zu %d %u %016" PRIx64 "\n", t, k.result, k.prims, k.hash);
        out += text;
    }
    return out;
}

}  // namespace test_support
