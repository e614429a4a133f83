// Model rows: animation with blending, placement, bounds and the view test,
// drawing, after-images and the model camera. Main thread only.
#include "port/core/src/game/model/model_objects.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "game/sbl/aobj.h"
#include "game/sbl/cobj.h"
#include "game/sbl/dobj.h"
#include "game/sbl/fog.h"
#include "game/sbl/jobj.h"
#include "game/sbl/mobj.h"
#include "game/sbl/mtx.h"
#include "game/sbl/pobj.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/draw/display_layer.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/model/light_slots.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/host/os_layer.h"

namespace {

// Runs a model row from animation to screen. model_animate moves the clip and blend on, poses the
// joint tree and caches bounds and points; the view test, the blob shadow and sorting then read
// that cache. model_draw_ex packs a draw into a heap request that waits in the main ordering table
// until draw_request hands it to model_draw_now, where faded or blended models go through the copy
// targets. Setters mostly just store values in the slot, and a restarted clip is bound later
// through kModelRebind. After-images live in a shared pool and age as they are flushed.
constexpr uint32_t kBoxSkippedJoints = 0x10 | 0x200000 | 0x400000;
constexpr float kDegenerateScale = 1e-6f;
constexpr float kFarDepth = 16383.999f;
constexpr uint32_t kUnsortedPrim = 0x20000000;
constexpr uint32_t kDrawTag = 0x8018;

// Holds copies of what the caller passed, because the request can run after the caller's pointers
// are gone. What was not given stays unmarked in the bits and is read from the slot at draw time,
// so a colour set after queueing still shows. The transform is the exception: it is copied at
// queueing even when it is the slot's own.
struct ModelDrawRequest {
    ModelAnimCtrl anim;
    ModelTransform transform;
    uint8_t mask[32];
    uint8_t colour[4];
    uint8_t shade_colour[4];
    ModelDrawCallback pre;
    ModelDrawCallback post;
    int32_t slot;
    uint8_t bits;   // 0-2 blend, 3-5 shade, 6 animation given, 7 blend and colour given
    uint8_t bits2;  // 0 shade and colour given, 1 mask given
};

// The after-image pool shared by the rows, and the hook that can replace the view matrix. Row -1
// marks a free entry; a zero would name row 0, so the initialiser below has to set it.
struct ObjectState {
    ModelAfterimage afterimages[kModelAfterimages];
    ModelDrawnViewHook drawn_view = nullptr;
};
ObjectState g_objects = [] {
    ObjectState s;
    for (ModelAfterimage& a : s.afterimages) a.row = -1;
    return s;
}();

ModelSlot* row_slot(int32_t row) { return model_slot(row); }
bool loaded(const ModelSlot* s) { return s != nullptr && s->ready >= 0; }
bool drawable(const ModelSlot* s) {
    return loaded(s) && (s->flags & kModelVisible) && !(s->flags & kModelPending);
}
// The smallest absolute component decides, so {1, 0, 1} is degenerate while the mirrored {-1, 1,
// 1} is not. A model flattened on one axis has no usable bounds and is not drawn.
bool degenerate(const Vec& scale) {
    return std::min({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)}) <= kDegenerateScale;
}
uint32_t blend_mode(const ModelSlot* s) { return s->flags & kModelBlendMask; }
uint32_t shade_mode(const ModelSlot* s) { return (s->flags >> kModelShadeShift) & 7u; }
uint32_t applied_shade(const ModelSlot* s) { return (s->flags >> kModelAppliedShadeShift) & 7u; }
void set_bits(uint16_t& flags, uint16_t bits, bool on) {
    flags = static_cast<uint16_t>(on ? (flags | bits) : (flags & ~bits));
}
void set_bits8(uint8_t& flags, uint8_t bits, bool on) {
    flags = static_cast<uint8_t>(on ? (flags | bits) : (flags & ~bits));
}

// A track can be shorter than its clip. Such a track is asked for its own last frame, not for one
// past its end.
void request_clamped(SBL_AObj* a, float frame) { SBL_AObjReqAnim(a, std::min(frame, a->end_frame)); }

// Every animation object below obj: for a joint tree the joints' own, their
// reference objects', and their display objects', materials', textures' and shapes'.
void for_each_anim(void* obj, uint32_t type, void (*fn)(SBL_AObj*, float), float value) {
    SBL_ForeachAnim(obj, type, SBL_ANIM_EVERY_KIND, reinterpret_cast<SBL_AnimFn>(fn), SBL_ANIM_ARG_FLOAT,
                    static_cast<double>(value));
}
void for_each_anim(SBL_JObj* root, void (*fn)(SBL_AObj*, float), float value) {
    for_each_anim(root, SBL_ANIM_JOINT_TREE, fn, value);
}

// Two walks: the first places each track at the frame, the second sets how far it moves per apply.
// A rate of 0 makes the next apply show exactly this frame.
void tree_set_frame(SBL_JObj* root, float frame, float rate) {
    for_each_anim(root, request_clamped, frame);
    for_each_anim(root, SBL_AObjSetRate, rate);
}

void tree_set_rate(SBL_JObj* root, float rate) { for_each_anim(root, SBL_AObjSetRate, rate); }

void apply(SBL_JObj* root) { SBL_JObjAnimAll(root); }

// Attaches clip n to a tree and parks it at the frame with rate 0; joints do not move until apply
// runs. It works on a slot's own tree and on the temporary second tree of a blend, so it leaves
// bound_anim alone.
bool bind_tree(SBL_JObj* root, const ModelSlot* s, int32_t n, float frame) {
    if (s->scene == nullptr || root == nullptr) return false;
    if (!model_anim_bind_sets(s->scene->models, model_archive_has_props_group(&s->archive) != 0, root, n)) return false;
    for_each_anim(root, SBL_AObjSetLoopStart, 0.0f);
    tree_set_frame(root, frame, 0.0f);
    return true;
}

// An index out of range, including the -1 of "no clip", counts as a clip of 0 frames, which
// callers treat as not playable.
uint32_t frames_of(const ModelSlot* s, int32_t n) { return n >= 0 && n < kModelAnims ? s->anim_frames[n] : 0; }

// A binary angle keeps the low 16 bits of the turn count, so any finite angle wraps
// (fmod is exact, and keeps the cast in range); an infinity or a NaN from an archive turns nothing.
int32_t angle16(float a) {
    // A half turn is 32768 units: pi / 2 gives 16384, and -pi / 2 gives -16384, which the mask
    // turns into 49152.
    const float turns = std::trunc(a * 32768.0f / kPi);
    if (!std::isfinite(turns)) return 0;
    return static_cast<int32_t>(std::fmod(turns, 65536.0f)) & 0xFFFF;
}

// Mixes the pose of other into own, joint by joint; own keeps the result and other is only read.
// The weights are applied as given, so they should add up to 1 or the model changes size. The walk
// ends at the shorter of two sibling lists.
void blend_joints(SBL_JObj* own, SBL_JObj* other, float w, float pw) {
    for (; own != nullptr && other != nullptr; own = own->next, other = other->next) {
        own->scale = {own->scale.x * w + other->scale.x * pw, own->scale.y * w + other->scale.y * pw,
                      own->scale.z * w + other->scale.z * pw};
        own->translate = {own->translate.x * w + other->translate.x * pw,
                          own->translate.y * w + other->translate.y * pw,
                          own->translate.z * w + other->translate.z * pw};
        for (int i = 0; i < 3; ++i) {
            const int32_t a = angle16(own->rotate[i]);
            int32_t b = angle16(other->rotate[i]);
            // Takes the short way round the circle. With a = 61440 and b = 4096 the difference is
            // -57344, so b becomes 69632 and the mix passes through 65536 instead of swinging back
            // through almost a full turn.
            if (b - a < -32768) b += 65536;
            if (b - a > 32768) b -= 65536;
            own->rotate[i] = (static_cast<float>(a) * w + static_cast<float>(b) * pw) * kPi * (1.0f / 32768.0f);
        }
        // The joint's fields were written directly, so its cached matrix must be marked stale or
        // the old pose would be used.
        SBL_JObjSetMtxStale(own);
        // Stops at an instance joint on either side, so the descent stays in step through ordinary
        // children.
        if (!(own->flags & JOBJ_INSTANCE) && !(other->flags & JOBJ_INSTANCE))
            blend_joints(own->child, other->child, w, pw);
    }
}

// Moves a frame by one step in a direction, wrapping at the length; true when it wrapped.
bool move_frame(float& frame, float d, int8_t direction, float length) {
    // With length 60, frame 59.5 and a step of 1 give 60.5, which wraps to 0.5. The remainder is
    // kept so that playback speed stays even across the loop.
    if (direction == 1) {
        frame += d;
        if (frame >= length) {
            frame -= length;
            return true;
        }
    } else if (direction == -1) {
        // Backwards, 0.5 less 1 is -0.5 and wraps to 59.5. Landing exactly on 0 counts as a wrap
        // too and gives the full length.
        frame -= d;
        if (frame <= 0.0f) {
            frame += length;
            return true;
        }
    } else {
        // Any other direction is a standstill: the step is ignored and the frame is just kept
        // inside the clip.
        frame = std::clamp(frame, 0.0f, length);
    }
    return false;
}

// Chooses what the outgoing side of a blend goes on with once its clip has run out: 5 and 6
// continue as 4; 1, 2, 3, 7 and 8 continue as 0; the rest loop as themselves.
int8_t blend_source_fallback(int8_t index) {
    switch (index) {
        case 5:
        case 6: return 4;
        case 1:
        case 2:
        case 3:
        case 7:
        case 8: return 0;
        default: return index;
    }
}

// Moves the current clip by one update and then lays the outgoing clip over it if a blend is
// running. With advance false, no frame, weight or counter changes and the recorded blend is
// merely evaluated, which model_draw_now relies on when it draws a stored pose. The caller must
// already have bound and applied the current clip.
void anim_step(ModelSlot* s, ModelAnimCtrl& c, bool advance) {
    const float t = static_cast<float>(game_state().frames_elapsed);
    const auto n = static_cast<float>(frames_of(s, c.index));
    if (advance && n > 0.0f) {
        float d = c.speed * t;
        // Clip 8 does not loop from here: found at or beyond its length, it is put into the
        // standstill direction and stays on its last frame.
        if (c.index == 8 && c.frame >= n) {
            c.direction = 0;
            c.frame = std::clamp(c.frame, 0.0f, n);
        }
        // Clip 7 pauses once it reaches frame 10. The counter runs from 0 to 14 with a zero step,
        // so the pause lasts 15 updates; it is reset when a clip is started, so the next run
        // pauses again.
        if (c.index == 7 && c.frame >= 10.0f && c.hold_counter <= 14) {
            ++c.hold_counter;
            d = 0.0f;
        }
        if (c.direction == 1 || c.direction == -1) {
            const bool wrapped = move_frame(c.frame, d, c.direction, n);
            // The queued clip takes over at a loop point and only when no blend is running;
            // otherwise the wrap just loops. Forwards, the new clip inherits the remainder of the
            // wrap; backwards, it has to begin at its own last frame.
            if (wrapped && c.prev_index < 0 && c.queued != c.index) {
                c.index = c.queued;
                c.hold_counter = 0;
                if (c.direction == -1) c.frame = static_cast<float>(frames_of(s, c.index));
                model_anim_bind(s, c.index, c.frame);
            } else if (c.direction == 1) {
                // Forwards, the tree's own tracks advance by d in the apply below, in step with
                // c.frame.
                tree_set_rate(s->root, d);
            } else {
                // Backwards, the exact frame is requested with rate 0, so the tracks need not run
                // in reverse.
                tree_set_frame(s->root, c.frame, 0.0f);
            }
            apply(s->root);
        } else {
            c.frame = std::clamp(c.frame, 0.0f, n);
        }
    }
    // From here on only a running blend matters; -1 means there is no outgoing clip.
    if (c.prev_index < 0) return;
    const auto m = static_cast<float>(frames_of(s, c.prev_index));
    if (m <= 0.0f) return;
    if (advance) {
        // The outgoing clip keeps moving at its own speed but in the shared direction, so a blend
        // between moving clips does not freeze one of them.
        if (move_frame(c.prev_frame, c.prev_speed * t, c.direction, m)) {
            c.prev_index = blend_source_fallback(c.prev_index);
        }
        // The weight uses the counter before it goes up. With a length of 10 the first advancing
        // step gives 0 / 10, fully the old clip, and the tenth ends the blend with weight 1. A
        // length of 0 gives weight 1 and ends the blend at once.
        c.weight = c.blend_length != 0 ? static_cast<float>(c.blend_counter) / c.blend_length : 1.0f;
        ++c.blend_counter;
        if (c.blend_counter >= c.blend_length) {
            c.prev_index = -1;
            c.weight = 1.0f;
            c.blend_counter = 0;
            c.prev_weight = 0.0f;
            return;
        }
        c.prev_weight = 1.0f - c.weight;
    }
    // The outgoing pose needs joints of its own, so a second tree is built for this one mix and
    // released afterwards. If it cannot be built, the current clip stays on screen unblended.
    SBL_JObj* second = model_joint_tree_create(nullptr, s->scene != nullptr ? s->scene->models : nullptr);
    if (second == nullptr) return;
    if (bind_tree(second, s, c.prev_index, c.prev_frame)) apply(second);
    blend_joints(s->root, second, c.weight, c.prev_weight);
    SBL_JObjUnref(second);
}

// The matrix must be brought up to date before its translation is read. Without a joint, out is
// left untouched.
bool joint_world_pos(SBL_JObj* j, Vec* out) {
    if (j == nullptr) return false;
    SBL_JObjSetupMatrix(j);
    SBL_MtxGetTranslate(j->mtx, out);
    return true;
}

// Overwrites the root joint with the placement, so it has to follow any apply that may have
// written the root. Only the x of extra is used, as the fourth rotation value.
void pose_root(ModelSlot* s, const ModelTransform& t) {
    SBL_JObj* r = s->root;
    r->scale = t.scale;
    r->rotate[0] = t.rotation.x;
    r->rotate[1] = t.rotation.y;
    r->rotate[2] = t.rotation.z;
    r->rotate[3] = t.extra.x;
    r->translate = t.position;
    SBL_JObjSetMtxStale(r);
}

// Any monster with a definition has a size, a mod's new monsters as much as the disc's.
bool monster_size(const ModelSlot* s, Vec* out) {
    float size[3];
    if (!monster_def_get_size(s->monster, size)) return false;
    *out = {size[0], size[1], size[2]};
    return true;
}

// Runs a request and frees it, so a request must pass through here exactly once. After-images of
// the row are flushed first, putting them behind the model. A request with its own animation skips
// that: it may itself be an after-image, and flushing would age the pool again.
void draw_request(void* data) {
    auto* r = static_cast<ModelDrawRequest*>(data);
    if (!(r->bits & 0x40)) model_flush_afterimages(r->slot);
    model_draw_now(r->slot, (r->bits & 0x40) ? &r->anim : nullptr, &r->transform,
                   (r->bits & 0x80) ? (r->bits & 7) : -1, (r->bits & 0x80) ? r->colour : nullptr,
                   (r->bits2 & 1) ? ((r->bits >> 3) & 7) : -1, (r->bits2 & 1) ? r->shade_colour : nullptr,
                   (r->bits2 & 2) ? r->mask : nullptr, r->pre, r->post, 1, 0);
    model_screen_copy_end();
    os_heap_free(r);
}

// Distance along the view direction, positive in front of the camera, because the view matrix
// looks down negative z. The hook's view is used so that sorting agrees with the picture drawn.
// Without a current camera the depth is 0.
float view_depth(const Vec& p) {
    SBL_CObj* c = SBL_CObjGetCurrent();
    if (c == nullptr) return 0.0f;
    const float (*v)[4] = model_drawn_view(SBL_CObjGetViewingMtxPtr(c));
    return -(v[2][0] * p.x + v[2][1] * p.y + v[2][2] * p.z + v[2][3]);
}

void run_request(uint64_t request) { draw_request(reinterpret_cast<void*>(request)); }

// A kind-8 command in the main ordering table, run in the library's render state
// when the table is drawn; 0 when there is no table or no room in the prim arena.
int queue_in_main_table(void* request, int32_t depth, uint32_t tag) {
    GfxTable* table = prim_get_main_table();
    // The arena cursor shows whether prim_add found room: if it has not moved, nothing was queued
    // and the caller still owns the request.
    uint8_t* before = prim_arena_get_cursor();
    if (table == nullptr || before == nullptr) return 0;
    const GfxCmd cmd{tag, 0, 0, run_request, reinterpret_cast<uint64_t>(request)};
    prim_add(&cmd, table, depth);
    return prim_arena_get_cursor() != before ? 1 : 0;
}

int copy_target_present(int32_t n) { return gxstate_copy_target_get(n) != nullptr ? 1 : 0; }

// ---- The off-screen composite of faded, blended and texture draws ----

constexpr uint32_t kCompositeTag = 0x40807148;
// Half the screen, 320 by 240, scaled out to the far depth. Perspective shrinks it again, so the
// quad exactly covers the screen.
constexpr float kFullScreenX = 320.0f * kFarDepth / kScreenPlaneDepth;
constexpr float kFullScreenY = 240.0f * kFarDepth / kScreenPlaneDepth;
constexpr int32_t kZAlwaysNoUpdate = 2;

bool g_offscreen = false;

// A rectangle centred on the view axis that shows the whole of a copy target. The half sizes must
// grow with z for it to keep covering the screen; the callers work them out.
GfxRectTex screen_quad(uint32_t tag, int32_t target, const uint8_t colour[4], float half_x, float half_y, float z) {
    GfxRectTex q{};
    q.head.tag = tag;
    q.head.program = kRectTexProgram;
    std::memcpy(&q.colour, colour, 4);
    q.s0 = 0.0f, q.t0 = 0.0f, q.x0 = -half_x, q.y0 = -half_y, q.z0 = z;
    q.s1 = 1.0f, q.t1 = 1.0f, q.x1 = half_x, q.y1 = half_y, q.z1 = z;
    prim_set_copy_tex(&q, target, 0);
    prim_set_matrix(&q, 2);
    return q;
}

// The scene's colour is saved and cleared; its depth stays in place, so the model
// is drawn against it and everything drawn later keeps its occlusion. (Laying a
// saved depth copy back needs depth textures, which this renderer does not draw:
// the old way left the whole screen at the far depth after any faded model.)
void offscreen_begin(ModelDrawCallback pre) {
    // The prim layer's state is needed for the copy and for the callback, and is released again at
    // the end because the model itself is drawn by the library. offscreen_composite mirrors this.
    gxstate_restore();
    gxstate_set_color_update(1);
    gxstate_set_alpha_update(1);
    gxstate_set_zmode(kZAlwaysNoUpdate);
    gxstate_copy_efb_to(1, 1, 1);
    gxstate_set_color_update(-1);
    gxstate_set_alpha_update(-1);
    gxstate_set_zmode(-1);
    if (pre != nullptr) pre();
    gxstate_release();
    g_offscreen = true;
}

void offscreen_finish() { g_offscreen = false; }

void offscreen_composite(uint32_t blend, const uint8_t colour[4], ModelDrawCallback post, const Vec* centre) {
    // At this point the frame holds the model alone. The order matters: post still adds to the
    // model's picture, then that picture goes to target 3, then the scene from target 1 is laid
    // back, and the model comes last on top of it.
    gxstate_restore();
    if (post != nullptr) post();
    gxstate_copy_efb_to(3, 0, 1);
    static const uint8_t kScene[4] = {0x7F, 0x7F, 0x7F, 0x80};
    GfxRectTex scene = screen_quad(kCompositeTag, 1, kScene, kFullScreenX, kFullScreenY, kFarDepth);
    gxstate_set_dither(0);
    prim_draw(&scene);
    gxstate_set_dither(1);
    // Mode 4 stops after the scene is back, so the model exists only in copy target 3.
    // model_render_to_texture uses this to keep it off the screen.
    if (blend == 4) {
        offscreen_finish();
    } else {
        float half_x = kFullScreenX, half_y = kFullScreenY, z = kFarDepth;
        if (centre != nullptr) {
            offscreen_finish();
            // The quad stands at the model's own depth instead of the far plane, so nearer scenery
            // can still cover it. Its size follows z: at kScreenPlaneDepth the half width is 320,
            // at twice that depth 640.
            z = view_depth(*centre);
            half_x = 320.0f * z / kScreenPlaneDepth;
            half_y = 240.0f * z / kScreenPlaneDepth;
        }
        GfxRectTex model = screen_quad(kCompositeTag, 3, colour, half_x, half_y, z);
        prim_set_blend(&model, static_cast<int32_t>(blend));
        prim_draw(&model);
    }
    gxstate_release();
}

}  // namespace


int32_t model_anim_remap(const ModelSlot* s, int32_t n) {
    if (n != 3 && n != 4) return n;
    // A mod's new monster has a record too; an index without one keeps 3 and 4.
    const MonsterDef* def = monster_def_get(s->monster);
    if (def == nullptr) return n;
    // Two bits decide whether clips 3 and 4 stand or are replaced. With slot_energy 2, clip 3
    // stays 3 because bit 1 is set, while clip 4 becomes 0 because bit 0 is clear.
    const uint32_t bits = def->slot_energy & 0x0F;
    if (n == 4) return (bits & 1) ? 4 : 0;
    return (bits & 2) ? 3 : 1;
}

bool model_anim_bind(ModelSlot* s, int32_t n, float frame) {
    if (s == nullptr || n < 0 || n >= kModelAnims || s->anim_frames[n] == 0 || s->root == nullptr) return false;
    // Rebinding the clip that is already bound would rebuild the tracks for nothing, so only the
    // frame is moved. Either way the joints keep their old pose until the caller applies the tree.
    if (n == s->bound_anim) {
        tree_set_frame(s->root, frame, 0.0f);
        return true;
    }
    if (!bind_tree(s->root, s, n, frame)) return false;
    // Recorded only after success, so a failed bind is tried again the next time instead of being
    // mistaken for a bound clip.
    s->bound_anim = static_cast<int8_t>(n);
    return true;
}

int model_slot_anim_start(ModelSlot* s, int32_t n, float frame) { return model_anim_bind(s, n, frame) ? 1 : 0; }

void model_slot_anim_apply(ModelSlot* s) {
    if (s != nullptr && s->root != nullptr) apply(s->root);
}

// Only sets how far the tracks move; the movement itself happens in the next
// model_slot_anim_apply.
void model_slot_anim_step(ModelSlot* s, float frames) {
    if (s != nullptr && s->root != nullptr) tree_set_rate(s->root, frames);
}

// ---- Animation ----

int model_animate(int32_t row) {
    ModelSlot* s = row_slot(row);
    if (!loaded(s) || (s->flags & kModelPending)) return 0;
    if (s->root == nullptr) return 1;
    // A clip start or seek only raised this flag. Binding it here shows the requested frame first;
    // the advance bit was cleared with it, so the clip begins to move on the next update and the
    // first frame is not skipped.
    if (s->draw_flags & kModelRebind) {
        model_anim_bind(s, s->anim.index, s->anim.frame);
        apply(s->root);
        s->draw_flags &= static_cast<uint8_t>(~kModelRebind);
        s->state_flags |= kModelPoseChanged;
    }
    if (!(s->draw_flags & kModelFrozen)) {
        anim_step(s, s->anim, (s->draw_flags & kModelAdvance) != 0);
        // Only a restart clears the bit, so a turn backwards keeps the animation moving.
        if (s->anim.direction == 1) s->draw_flags |= kModelAdvance;
    }
    // A new clip makes the cached centre and points unreliable. The marks are dropped here and set
    // again below for what can be worked out.
    if (s->state_flags & kModelPoseChanged) {
        for (uint16_t& p : s->points) p &= static_cast<uint16_t>(~kModelPointResolved);
        s->state_flags &= static_cast<uint8_t>(~(kModelPoseChanged | kModelCentreValid));
    }
    // World positions below depend on the root, so it has to be placed first.
    pose_root(s, s->transform);
    if (!degenerate(s->transform.scale)) {
        if (joint_world_pos(model_slot_joint(s, 1), &s->bound_centre)) {
            s->state_flags |= kModelCentreValid;
            if (s->flags & kModelBoxBounds) {
                // The box starts as the centre point and grows over the joints. The centre is
                // therefore always inside, and the distances taken in model_get_bound_radius
                // cannot be negative.
                s->box_min = s->box_max = s->bound_centre;
                model_slot_each_joint(s, [](SBL_JObj* j, uint32_t index, void* slot) {
                    ModelSlot* m = static_cast<ModelSlot*>(slot);
                    Vec p;
                    if (index == 0 || (j->flags & kBoxSkippedJoints) || !joint_world_pos(j, &p)) return;
                    m->box_min = {std::min(m->box_min.x, p.x), std::min(m->box_min.y, p.y),
                                  std::min(m->box_min.z, p.z)};
                    m->box_max = {std::max(m->box_max.x, p.x), std::max(m->box_max.y, p.y),
                                  std::max(m->box_max.z, p.z)};
                }, s);
            }
        }
        for (int32_t i = 0; i < kModelPoints; ++i) {
            // kModelPointNone is both the mask that cuts the joint index out of the entry and the
            // value that means no joint.
            const uint16_t joint = s->points[i] & kModelPointNone;
            if (joint == kModelPointNone) continue;
            if (joint_world_pos(model_slot_joint(s, joint), &s->point_pos[i])) s->points[i] |= kModelPointResolved;
        }
    } else {
        // With a flattened scale, old results must not be served as current, so the centre and
        // point marks are withdrawn.
        s->state_flags &= static_cast<uint8_t>(~kModelCentreValid);
        for (uint16_t& p : s->points) p &= static_cast<uint16_t>(~kModelPointResolved);
    }
    return 1;
}

int model_anim_play(int32_t row, int32_t n) { return model_anim_blend(row, n, 10); }

// Starts clip n and fades the running one out over the given number of steps. The frame, speed and
// index in play become the outgoing side, so a blend already under way loses its older source.
// Binding waits for the rebind flag. The length is kept in a byte.
int model_anim_blend(int32_t row, int32_t n, int32_t frames) {
    ModelSlot* s = row_slot(row);
    if (s == nullptr || n < 0 || n >= kModelAnims || (s->draw_flags & kModelNoAnim)) return 0;
    const int32_t m = model_anim_remap(s, n);
    if (frames_of(s, m) == 0) return 0;
    ModelAnimCtrl& c = s->anim;
    c.prev_speed = c.speed;
    c.prev_frame = c.frame;
    c.prev_index = c.index;
    c.index = static_cast<int8_t>(m);
    // A clip played backwards starts at its end. The direction itself is not changed by starting a
    // clip.
    c.frame = c.direction == -1 ? static_cast<float>(frames_of(s, m)) : 0.0f;
    c.weight = 0.0f;
    c.prev_weight = 1.0f;
    c.blend_length = static_cast<uint8_t>(frames);
    c.blend_counter = 0;
    c.hold_counter = 0;
    s->draw_flags = static_cast<uint8_t>((s->draw_flags & ~kModelAdvance) | kModelRebind);
    return 1;
}

// A hard cut: the same start as model_anim_blend, but -1 as the previous clip drops any blend and
// the new clip has full weight at once.
int model_anim_set(int32_t row, int32_t n) {
    ModelSlot* s = row_slot(row);
    if (s == nullptr || n < 0 || n >= kModelAnims || (s->draw_flags & kModelNoAnim)) return 0;
    const int32_t m = model_anim_remap(s, n);
    if (frames_of(s, m) == 0) return 0;
    ModelAnimCtrl& c = s->anim;
    c.index = static_cast<int8_t>(m);
    c.frame = c.direction == -1 ? static_cast<float>(frames_of(s, m)) : 0.0f;
    c.prev_index = -1;
    c.weight = 1.0f;
    c.hold_counter = 0;
    s->draw_flags = static_cast<uint8_t>((s->draw_flags & ~kModelAdvance) | kModelRebind);
    return 1;
}

// Only notes the clip; anim_step switches to it when the current clip next wraps outside a blend.
// A remapped clip without frames is refused and the earlier queue entry stays.
int model_anim_queue(int32_t row, int32_t n) {
    ModelSlot* s = row_slot(row);
    if (s == nullptr || n < 0 || n >= kModelAnims) return 0;
    const int32_t m = model_anim_remap(s, n);
    if (frames_of(s, m) == 0) return 0;
    s->anim.queued = static_cast<int8_t>(m);
    return 1;
}

// Turns a running blend round, so the outgoing clip becomes the target again. Fails when no blend
// is running, because there is nothing to return to.
int model_anim_blend_back(int32_t row, int32_t frames) {
    ModelSlot* s = row_slot(row);
    if (s == nullptr || (s->draw_flags & kModelNoAnim) || s->anim.prev_index < 0) return 0;
    ModelAnimCtrl& c = s->anim;
    std::swap(c.speed, c.prev_speed);
    std::swap(c.frame, c.prev_frame);
    std::swap(c.weight, c.prev_weight);
    std::swap(c.index, c.prev_index);
    const uint8_t old_length = c.blend_length, old_counter = c.blend_counter;
    c.blend_length = static_cast<uint8_t>(frames);
    // The progress is mirrored to avoid a jump. At 4 of 10 steps and a new length of 10, done is 4
    // and the counter starts at 6, so the returning clip resumes near the weight it still had.
    const int32_t done = old_length != 0 ? static_cast<int32_t>(std::trunc(static_cast<float>(frames) * old_counter /
                                                                            old_length))
                                         : 0;
    c.blend_counter = static_cast<uint8_t>(frames - done);
    c.hold_counter = 0;
    s->draw_flags = static_cast<uint8_t>((s->draw_flags & ~(kModelNoAnim | kModelAdvance)) | kModelRebind);
    return 1;
}

int model_anim_reverse(int32_t row) { return model_anim_blend_back(row, 10); }

int model_anim_seek(int32_t row, float frame) {
    ModelSlot* s = row_slot(row);
    if (s == nullptr || (s->draw_flags & kModelNoAnim) || s->anim.index < 0) return 0;
    const uint32_t n = frames_of(s, s->anim.index);
    if (n == 0) return 0;
    // The full length is allowed as a position. The rebind flag makes the sought frame visible on
    // the next animate or draw, and the cleared advance bit holds it there for that update.
    s->anim.frame = std::clamp(frame, 0.0f, static_cast<float>(n));
    s->draw_flags = static_cast<uint8_t>((s->draw_flags & ~(kModelNoAnim | kModelAdvance)) | kModelRebind);
    return 1;
}

int model_anim_set_speed(int32_t row, float speed) {
    ModelSlot* s = row_slot(row);
    if (s == nullptr || s->anim.index < 0) return 0;
    // A negative speed asks for the default of 0.5 frames per elapsed frame; running backwards is
    // set through the direction, not the sign.
    s->anim.speed = speed < 0.0f ? 0.5f : speed;
    return 1;
}

int model_anim_set_dir(int32_t row, int32_t direction) {
    ModelSlot* s = row_slot(row);
    if (s == nullptr) return 0;
    s->anim.direction = static_cast<int8_t>(direction);
    return 1;
}

int32_t model_anim_get_dir(int32_t row) {
    const ModelSlot* s = row_slot(row);
    return s != nullptr ? s->anim.direction : -1;
}

int32_t model_anim_get(int32_t row, int32_t which) {
    const ModelSlot* s = row_slot(row);
    if (s == nullptr || which < 0 || which > 2) return -1;
    // 0 is the current clip, 1 the outgoing side of a blend and 2 the queued clip. A result of -1
    // covers both "no such clip" and a bad row or selector.
    return which == 0 ? s->anim.index : which == 1 ? s->anim.prev_index : s->anim.queued;
}

int32_t model_anim_current(int32_t row) { return model_anim_get(row, 0); }

int32_t model_anim_length(int32_t row, int32_t n) {
    const ModelSlot* s = row_slot(row);
    if (s == nullptr || n >= kModelAnims) return -1;
    // A negative n stands for the clip now playing. A clip that the model lacks gives 0, while -1
    // means there is no row or no current clip.
    if (n < 0) n = s->anim.index;
    return n < 0 ? -1 : static_cast<int32_t>(s->anim_frames[n]);
}

float model_anim_frame(int32_t row) {
    const ModelSlot* s = row_slot(row);
    if (s == nullptr || s->anim.index < 0) return -1.0f;
    return s->anim.frame;
}

// ---- Placement and look ----

namespace {
int get_vec(int32_t row, const Vec ModelTransform::*field, Vec* out) {
    const ModelSlot* s = row_slot(row);
    if (s == nullptr || out == nullptr) return 0;
    *out = s->transform.*field;
    return 1;
}
// A null vector resets the field to the fallback, which is zero for position, rotation and extra
// but one for scale, since a zero scale would make the model degenerate.
int set_vec(int32_t row, Vec ModelTransform::*field, const Vec* v, Vec fallback) {
    ModelSlot* s = row_slot(row);
    if (s == nullptr) return 0;
    s->transform.*field = v != nullptr ? *v : fallback;
    return 1;
}
int set_flag(int32_t row, uint16_t bit, int on) {
    ModelSlot* s = row_slot(row);
    if (s == nullptr) return 0;
    set_bits(s->flags, bit, on != 0);
    return 1;
}
int set_draw_flag(int32_t row, uint8_t bit, int on) {
    ModelSlot* s = row_slot(row);
    if (s == nullptr) return 0;
    set_bits8(s->draw_flags, bit, on != 0);
    return 1;
}
}  // namespace

int model_get_pos(int32_t row, Vec* out) { return get_vec(row, &ModelTransform::position, out); }
int model_set_pos(int32_t row, const Vec* v) { return set_vec(row, &ModelTransform::position, v, {0, 0, 0}); }
int model_get_rot(int32_t row, Vec* out) { return get_vec(row, &ModelTransform::rotation, out); }
int model_set_rot(int32_t row, const Vec* v) { return set_vec(row, &ModelTransform::rotation, v, {0, 0, 0}); }
int model_set_extra(int32_t row, const Vec* v) { return set_vec(row, &ModelTransform::extra, v, {0, 0, 0}); }
int model_set_scale(int32_t row, const Vec* v) { return set_vec(row, &ModelTransform::scale, v, {1, 1, 1}); }

int model_get_transform(int32_t row, ModelTransform* out) {
    const ModelSlot* s = row_slot(row);
    if (s == nullptr || out == nullptr) return 0;
    *out = s->transform;
    return 1;
}

int model_set_blend(int32_t row, int32_t mode, const uint8_t* colour) {
    ModelSlot* s = row_slot(row);
    if (s == nullptr) return 0;
    // A mode outside 0 to 3 keeps the present one, yet the colour is still written. Mode 4 is not
    // accepted here because the composite uses it for drawing to a texture only.
    if (mode >= 0 && mode <= 3) s->flags = static_cast<uint16_t>((s->flags & ~kModelBlendMask) | mode);
    if (colour != nullptr) {
        std::memcpy(s->colour, colour, 4);
    } else {
        // 128 in all four bytes is the neutral colour; together with mode 0 it lets model_draw_now
        // take the direct path.
        std::memset(s->colour, 128, 4);
    }
    return 1;
}

int32_t model_get_alpha(int32_t row) {
    const ModelSlot* s = row_slot(row);
    return s != nullptr ? s->colour[3] : 0;
}

int model_set_alpha(int32_t row, uint8_t alpha) {
    ModelSlot* s = row_slot(row);
    if (s == nullptr) return 0;
    s->colour[3] = alpha;
    return 1;
}

int model_set_shade(int32_t row, int32_t mode, const uint8_t* colour) {
    ModelSlot* s = row_slot(row);
    if (s == nullptr) return 0;
    // Stores the wish only. Materials change when model_draw_now finds a difference from the
    // applied shade. Mode 4 means no shading, and an invalid mode leaves the old one while the
    // colour still changes.
    if (mode >= 0 && mode <= 4) {
        s->flags = static_cast<uint16_t>((s->flags & ~(7u << kModelShadeShift)) | (mode << kModelShadeShift));
    }
    if (colour != nullptr) {
        std::memcpy(s->shade_colour, colour, 4);
    } else {
        std::memset(s->shade_colour, 0, 4);
    }
    return 1;
}

int model_set_visible(int32_t row, int on) { return set_flag(row, kModelVisible, on); }
int model_is_visible(int32_t row) {
    const ModelSlot* s = row_slot(row);
    return s != nullptr && (s->flags & kModelVisible) ? 1 : 0;
}
int model_set_box_bounds(int32_t row, int on) { return set_flag(row, kModelBoxBounds, on); }
int model_set_cull(int32_t row, int on) { return set_flag(row, kModelCull, on); }
int model_set_shadow(int32_t row, int on) { return set_flag(row, kModelBlobShadow, on); }
int model_is_pending(int32_t row) {
    const ModelSlot* s = row_slot(row);
    return s != nullptr && (s->flags & kModelPending) ? 1 : 0;
}
int model_is_drawable(int32_t row) { return drawable(row_slot(row)) ? 1 : 0; }
int model_set_caster(int32_t row, int on) { return set_draw_flag(row, kModelCasts, on); }
int model_is_caster(int32_t row) {
    const ModelSlot* s = row_slot(row);
    return s != nullptr && (s->draw_flags & kModelCasts) ? 1 : 0;
}
int model_set_receiver(int32_t row, int on) { return set_draw_flag(row, kModelReceives, on); }
int model_set_state_flag_4(int32_t row, int on) { return set_draw_flag(row, kModelFog, on); }
int model_set_frozen(int32_t row, int on) { return set_draw_flag(row, kModelFrozen, on); }

int model_set_mask(int32_t row, const uint8_t* bits) {
    ModelSlot* s = row_slot(row);
    if (s == nullptr) return 0;
    if (bits != nullptr) {
        std::memcpy(s->mask, bits, sizeof(s->mask));
    } else {
        std::memset(s->mask, 0, sizeof(s->mask));
    }
    // The flag, not the contents, decides whether the mask is used, so a mask of zeros is in use
    // but hides nothing.
    set_bits8(s->draw_flags, kModelMasked, bits != nullptr);
    return 1;
}

int model_get_mask(int32_t row, uint8_t* out) {
    const ModelSlot* s = row_slot(row);
    if (s == nullptr) return 0;
    if (out != nullptr) std::memcpy(out, s->mask, sizeof(s->mask));
    // The answer says whether the mask is in use; the bits are copied out in either case.
    return (s->draw_flags & kModelMasked) ? 1 : 0;
}

// ---- Joints, points and bounds ----

SBL_JObj* model_get_joint(int32_t row, int32_t index) {
    const ModelSlot* s = row_slot(row);
    if (!loaded(s) || index < 0) return nullptr;
    return model_slot_joint(s, static_cast<uint32_t>(index));
}

int model_get_joint_pos(int32_t row, int32_t index, Vec* out) {
    if (out == nullptr) return 0;
    return joint_world_pos(model_get_joint(row, index), out) ? 1 : 0;
}

int model_set_point(int32_t row, int32_t i, int32_t joint) {
    ModelSlot* s = row_slot(row);
    if (!loaded(s) || i < 0 || i >= kModelPoints || joint < 0 || joint >= 32767) return 0;
    // Writing the bare index also drops the resolved mark, so the position cannot be read until
    // model_animate has worked it out. The limit keeps the index clear of the "no joint" value.
    s->points[i] = static_cast<uint16_t>(joint);
    return 1;
}

int model_get_point_pos(int32_t row, int32_t i, Vec* out) {
    const ModelSlot* s = row_slot(row);
    // Serves the position cached by the last model_animate and refuses a point that was not
    // resolved there.
    if (s == nullptr || i < 0 || i >= kModelPoints || !(s->points[i] & kModelPointResolved) || out == nullptr) {
        return 0;
    }
    *out = s->point_pos[i];
    return 1;
}

int model_get_bound_center(int32_t row, Vec* out) {
    const ModelSlot* s = row_slot(row);
    if (s == nullptr || !(s->state_flags & kModelCentreValid) || out == nullptr) return 0;
    *out = s->bound_centre;
    return 1;
}

float model_get_bound_radius(int32_t row) {
    const ModelSlot* s = row_slot(row);
    if (s == nullptr) return -1.0f;
    if ((s->flags & kModelBoxBounds) && (s->state_flags & kModelCentreValid)) {
        const Vec& c = s->bound_centre;
        // The largest distance from the centre to a face, at least 1. With the centre at x = 2 and
        // the box from -1 to 7, x contributes 3 and 5, so 5 counts. This is an axis distance, not
        // the longer one to a corner.
        return std::max({1.0f, c.x - s->box_min.x, s->box_max.x - c.x, c.y - s->box_min.y, s->box_max.y - c.y,
                         c.z - s->box_min.z, s->box_max.z - c.z});
    }
    Vec size;
    // Without a measured box, half the definition's size times the scale is used. A row whose
    // monster has no definition gives -1, which model_project_bounds takes as "cannot be tested".
    if (!monster_size(s, &size)) return -1.0f;
    const Vec& k = s->transform.scale;
    return std::max({1.0f, size.x * k.x * 0.5f, size.y * k.y * 0.5f, size.z * k.z * 0.5f});
}

int model_get_bound_box(int32_t row, float* out) {
    const ModelSlot* s = row_slot(row);
    if (s == nullptr || out == nullptr) return 0;
    if ((s->flags & kModelBoxBounds) && (s->state_flags & kModelCentreValid)) {
        // Six floats, the minimum corner and then the maximum; out must have room for them.
        const float box[6] = {s->box_min.x, s->box_min.y, s->box_min.z, s->box_max.x, s->box_max.y, s->box_max.z};
        std::memcpy(out, box, sizeof(box));
        return 1;
    }
    Vec size;
    if (!monster_size(s, &size)) return 0;
    const Vec& c = s->bound_centre;
    const Vec& k = s->transform.scale;
    const Vec h{size.x * k.x * 0.5f, size.y * k.y * 0.5f, size.z * k.z * 0.5f};
    const float box[6] = {c.x - h.x, c.y - h.y, c.z - h.z, c.x + h.x, c.y + h.y, c.z + h.z};
    std::memcpy(out, box, sizeof(box));
    return 1;
}

int model_get_bounds(int32_t row, ModelBounds* out) {
    const ModelSlot* s = row_slot(row);
    Vec size;
    if (s == nullptr || out == nullptr || !(s->state_flags & kModelCentreValid) || !monster_size(s, &size)) return 0;
    const Vec& c = s->bound_centre;
    // Built from the definition's size alone: neither the slot's scale nor the measured box
    // enters, unlike in model_get_bound_box.
    out->min = {c.x - size.x * 0.5f, c.y - size.y * 0.5f, c.z - size.z * 0.5f};
    out->max = {c.x + size.x * 0.5f, c.y + size.y * 0.5f, c.z + size.z * 0.5f};
    return 1;
}

void model_set_drawn_view_hook(ModelDrawnViewHook hook) { g_objects.drawn_view = hook; }

const float (*model_drawn_view(const float (*camera_view)[4]))[4] {
    // Passes the camera's matrix through the hook when one is set. Depth sorting and the view test
    // both come through here, so they agree on the same view.
    return g_objects.drawn_view != nullptr ? g_objects.drawn_view(camera_view) : camera_view;
}

// Treats the model as a sphere and tests it against the view. The answer leans towards drawing: a
// row that has culling off, no valid centre, no usable radius or no camera gives 1. A row that is
// not drawable gives 0 before any geometry. The centre and radius come from the last
// model_animate.
int model_project_bounds(int32_t row, const Vec* offset, const float (*view)[4], float divisor) {
    const ModelSlot* s = row_slot(row);
    if (!drawable(s)) return 0;
    if (s->slot_class != 0 || !(s->flags & kModelCull) || !(s->state_flags & kModelCentreValid)) return 1;
    float radius = model_get_bound_radius(row);
    if (radius <= 0.0f) return 1;
    // Lets a caller shrink or enlarge the tested sphere; 0 leaves it as it is, and the sign is
    // ignored.
    if (divisor != 0.0f) radius /= std::fabs(divisor);
    Vec c = s->bound_centre;
    if (offset != nullptr) c = {c.x + offset->x, c.y + offset->y, c.z + offset->z};
    if (view == nullptr) {
        SBL_CObj* cam = SBL_CObjGetCurrent();
        if (cam == nullptr) return 1;
        view = model_drawn_view(SBL_CObjGetViewingMtxPtr(cam));
    }
    // With widescreen correction the 3D view is squeezed to its 4:3 share.
    const float x = (view[0][0] * c.x + view[0][1] * c.y + view[0][2] * c.z + view[0][3]) * display_get_43_share();
    const float y = view[1][0] * c.x + view[1][1] * c.y + view[1][2] * c.z + view[1][3];
    const float z = -(view[2][0] * c.x + view[2][1] * c.y + view[2][2] * c.z + view[2][3]);
    // The nearest point of the sphere must not lie beyond the far depth, nor its farthest point
    // behind 0.1 in front of the camera.
    if (radius + z < 0.1f || z - radius > kFarDepth) return 0;
    // Projects to a screen of 640 by 480 centred on 0. At z = kScreenPlaneDepth the factor is 1: a
    // centre at x = 330 with radius 20 reaches back to 310 and is kept, one at 350 reaches only
    // 330 and is dropped.
    const float k = kScreenPlaneDepth / std::fabs(z);
    const float sx = x * k, sy = y * k, h = radius * k;
    if (sx + h < -320.0f || sx - h > 320.0f || sy + h < -240.0f || sy - h > 240.0f) return 0;
    return 1;
}

// ---- Drawing ----

int model_draw(int32_t row, int sorted) {
    return model_draw_ex(row, nullptr, nullptr, -1, nullptr, -1, nullptr, nullptr, nullptr, nullptr, sorted, nullptr);
}

// Queues one draw of a row. A null pointer or a negative mode means the slot's own value. Returns
// 1 when the row needs nothing more, which includes a model out of view, and 0 when the row is not
// drawable or no memory is left.
int model_draw_ex(int32_t row, const ModelAnimCtrl* anim, const ModelTransform* transform, int32_t blend,
                  const uint8_t* colour, int32_t shade, const uint8_t* shade_colour, const uint8_t* mask,
                  ModelDrawCallback pre, ModelDrawCallback post, int sorted, const Vec* centre) {
    ModelSlot* s = row_slot(row);
    if (!drawable(s)) return 0;
    const ModelTransform& t = transform != nullptr ? *transform : s->transform;
    const uint8_t alpha = colour != nullptr ? colour[3] : s->colour[3];
    if (!model_project_bounds(row, nullptr, nullptr, 0.0f) || alpha == 0 || degenerate(t.scale)) {
        // No request will run for this model, so its after-images are flushed here; otherwise they
        // would neither show nor age while it is out of view. A draw with its own animation leaves
        // them alone, which also stops an after-image from flushing the pool from within.
        if (anim == nullptr) model_flush_afterimages(row);
        return 1;
    }
    auto* r = static_cast<ModelDrawRequest*>(os_heap_alloc(sizeof(ModelDrawRequest)));
    if (r == nullptr) return 0;
    std::memset(r, 0, sizeof(*r));
    r->slot = row;
    r->transform = t;
    r->pre = pre;
    r->post = post;
    if (anim != nullptr) {
        r->anim = *anim;
        r->bits |= 0x40;
    }
    if (colour != nullptr) {
        std::memcpy(r->colour, colour, 4);
        // A colour without a mode takes the slot's mode now, since bit 7 declares both as given.
        r->bits = static_cast<uint8_t>(r->bits | 0x80 | ((blend >= 0 ? blend : blend_mode(s)) & 7));
    } else if (blend >= 0 && static_cast<uint32_t>(blend) != blend_mode(s)) {
        std::memcpy(r->colour, s->colour, 4);
        r->bits = static_cast<uint8_t>(r->bits | 0x80 | (blend & 7));
    }
    if (shade_colour != nullptr) {
        std::memcpy(r->shade_colour, shade_colour, 4);
        r->bits = static_cast<uint8_t>(r->bits | (((shade >= 0 ? shade : shade_mode(s)) & 7) << 3));
        r->bits2 |= 1;
    } else if (shade >= 0 && static_cast<uint32_t>(shade) != shade_mode(s)) {
        std::memcpy(r->shade_colour, s->shade_colour, 4);
        r->bits = static_cast<uint8_t>(r->bits | ((shade & 7) << 3));
        r->bits2 |= 1;
    }
    if (mask != nullptr) {
        // 32 bytes, one bit for each shape. The slot's own mask is copied as well, so a change to
        // it after queueing does not reach this draw.
        std::memcpy(r->mask, mask, 32);
        r->bits2 |= 2;
    } else if (s->draw_flags & kModelMasked) {
        std::memcpy(r->mask, s->mask, 32);
        r->bits2 |= 2;
    }
    int32_t depth = -1;
    uint32_t tag = kDrawTag | kUnsortedPrim;
    if (sorted) {
        Vec p = t.position;
        if (centre != nullptr) {
            p = *centre;
        } else if (s->state_flags & kModelCentreValid) {
            // The cached centre belongs to the slot's position and is shifted along with the
            // requested one. With the centre at 5, the slot at 3 and the request at 10, sorting
            // uses 12.
            p = {s->bound_centre.x + t.position.x - s->transform.position.x,
                 s->bound_centre.y + t.position.y - s->transform.position.y,
                 s->bound_centre.z + t.position.z - s->transform.position.z};
        }
        // Quarter units of depth: 12.3 becomes 49, so models less than a unit apart can still be
        // told apart in the table.
        depth = sbl_trunc_int(4.0f * view_depth(p));
        tag = kDrawTag;
    }
    // Without an ordering table to wait in, the request is drawn at once.
    if (!queue_in_main_table(r, depth, tag)) draw_request(r);
    return 1;
}

// Draws at once, in the library's render state. Temporary changes to shape and material flags are
// undone before the return, but the pose and the applied shade stay in the slot. An invisible
// colour or a flattened scale counts as done and gives 1.
int model_draw_now(int32_t row, const ModelAnimCtrl* anim, const ModelTransform* transform, int32_t blend,
                   const uint8_t* colour, int32_t shade, const uint8_t* shade_colour, const uint8_t* mask,
                   ModelDrawCallback pre, ModelDrawCallback post, int centred, [[maybe_unused]] int keep_depth) {
    ModelSlot* s = row_slot(row);
    if (s == nullptr || s->root == nullptr) return 0;
    const ModelTransform& t = transform != nullptr ? *transform : s->transform;
    const uint8_t* c = colour != nullptr ? colour : s->colour;
    if (degenerate(t.scale) || c[3] == 0) return 1;
    const uint32_t mode = blend >= 0 ? static_cast<uint32_t>(blend) : blend_mode(s);
    const uint32_t shading = shade >= 0 ? static_cast<uint32_t>(shade) : shade_mode(s);
    const uint8_t* shading_colour = shade_colour != nullptr ? shade_colour : s->shade_colour;
    // A neutral model without callbacks can be drawn straight into the scene. Anything else needs
    // the detour, because colour and blend are applied to the finished picture and not to each
    // overlapping part.
    const bool plain = mode == 0 && c[0] == 128 && c[1] == 128 && c[2] == 128 && c[3] == 128 && pre == nullptr &&
                       post == nullptr;
    // Faded, blended and texture draws are composited through the prim layer's copy
    // targets; without copy target 1 they are not drawn.
    if (plain) {
        offscreen_finish();
    } else {
        if (!copy_target_present(1)) return 0;
    }
    if (!(s->draw_flags & kModelNoAnim)) {
        if (anim != nullptr) {
            if (model_anim_bind(s, anim->index, anim->frame)) apply(s->root);
            // The step works on a copy with advance off, so the blend is shown as recorded and
            // neither the caller's control nor the slot's own moves on.
            ModelAnimCtrl pose = *anim;
            if (pose.prev_index >= 0) anim_step(s, pose, false);
            // The tree now holds a foreign pose. The flag makes the next animate or draw bind the
            // slot's own clip again.
            s->draw_flags |= kModelRebind;
        } else if (s->draw_flags & kModelRebind) {
            model_anim_bind(s, s->anim.index, s->anim.frame);
            apply(s->root);
            s->draw_flags &= static_cast<uint8_t>(~kModelRebind);
            s->state_flags |= kModelPoseChanged;
        }
    }
    if (!plain) offscreen_begin(pre);
    const bool fog = (s->draw_flags & kModelFog) != 0;
    if (fog) fog_apply();
    const uint8_t* hidden = mask != nullptr ? mask : ((s->draw_flags & kModelMasked) ? s->mask : nullptr);
    if (hidden != nullptr) {
        struct Hide {
            const uint8_t* bits;
            uint32_t index;
        } hide{hidden, 0};
        // Shapes are numbered in walk order across the display objects, starting at the root's
        // child. Shape 10 is bit 2 of byte 1. Setting both cull directions hides a shape; numbers
        // from kModelMaskedShapes on cannot be hidden.
        model_walk_dobjs(s->root->child, false, [](SBL_DObj* d, void* context) {
            auto* h = static_cast<Hide*>(context);
            for (SBL_PObj* p = d->pobj; p != nullptr; p = p->next, ++h->index) {
                if (h->index < kModelMaskedShapes && (h->bits[h->index >> 3] >> (h->index & 7) & 1)) {
                    p->flags |= POBJ_CULL_MASK;
                }
            }
        }, &hide);
    }
    const bool receives = (s->draw_flags & kModelReceives) && shadow_rendered();
    if (receives) model_walk_dobjs(s->root, false, [](SBL_DObj* d, void*) { SBL_MObjSetFlags(d->mobj, MOBJ_SHADOW); }, nullptr);
    // Compiling is needed only when the shade differs from what the materials were last built
    // with. The applied mode and colour must be stored first, because make_texp1 reads them from
    // the slot while the materials compile.
    if (shading != applied_shade(s) || std::memcmp(shading_colour, s->applied_shade_colour, 4) != 0) {
        s->flags = static_cast<uint16_t>((s->flags & ~(7u << kModelAppliedShadeShift)) |
                                         (shading << kModelAppliedShadeShift));
        std::memcpy(s->applied_shade_colour, shading_colour, 4);
        // The shading stage is part of each material's compiled stages.
        model_walk_dobjs(s->root, false, [](SBL_DObj* d, void*) {
            if (d->mobj != nullptr) SBL_MObjCompileTev(d->mobj);
        }, nullptr);
    }
    // Placed after the pose is complete, because applying a clip may write the root, and with the
    // requested transform, which need not be the slot's.
    pose_root(s, t);
    SBL_JObjDispAll(s->root, nullptr, 5, 0);
    SBL_JObjDispAll(s->root, nullptr, 2, 0);
    if (hidden != nullptr) {
        model_walk_dobjs(s->root->child, false, [](SBL_DObj* d, void*) {
            for (SBL_PObj* p = d->pobj; p != nullptr; p = p->next) {
                // Restores the cull setting of every shape the mask walk covered from the copy in
                // its low two bits: a value of 2 there becomes 0x8000. Without this the hidden
                // shapes would stay hidden in later draws.
                p->flags = static_cast<uint16_t>((p->flags & ~POBJ_CULL_MASK) | ((p->flags & 3u) << 14));
            }
        }, nullptr);
    }
    if (receives) model_walk_dobjs(s->root, false, [](SBL_DObj* d, void*) { SBL_MObjClearFlags(d->mobj, MOBJ_SHADOW); }, nullptr);
    if (fog) fog_disable();
    if (!plain) {
        // The composite stands at joint 1, the joint that also gives the bound centre, or at the
        // position if the model has no such joint.
        Vec centre = t.position;
        Vec joint;
        if (joint_world_pos(model_slot_joint(s, 1), &joint)) centre = joint;
        offscreen_composite(mode, c, post, centred && mode <= 3 ? &centre : nullptr);
    }
    return 1;
}

// ---- Blob shadows ----

namespace {
constexpr uint32_t kBlobTag = 0x40083248;
constexpr uint64_t kBlobProgram = 0x9B9B9B;
constexpr int32_t kBlobRimPoints = 32;
constexpr int32_t kBlobAngleStep = 2048;

struct BlobVertex {
    uint8_t colour[4];
    float x, y, z;
};
struct BlobTriangle {
    GfxPrim head;
    BlobVertex v[3];
    uint16_t blend;
    uint16_t pad[3];
};
// The low byte of the tag carries the command's size, so changing the struct means changing the
// tag too.
static_assert(sizeof(BlobTriangle) == (kBlobTag & 0xFF));
}  // namespace

// Lays a soft dark ellipse on the plane y = 0 beneath the model, as wide as its bounds. The bounds
// have to be there already, so model_animate comes first.
int model_draw_shadow(int32_t row) {
    const ModelSlot* s = row_slot(row);
    if (!loaded(s) || !(s->flags & kModelBlobShadow)) return 0;
    float box[6];
    if (!model_get_bound_box(row, box)) return 0;
    GfxTable* table = prim_get_main_table();
    if (table == nullptr) return 0;
    const float cx = (box[0] + box[3]) * 0.5f, cz = (box[2] + box[5]) * 0.5f;
    const float rx = (box[3] - box[0]) * 0.5f, rz = (box[5] - box[2]) * 0.5f;
    for (int32_t i = 0; i < kBlobRimPoints; ++i) {
        // 32 steps of 2048 make the 65536 units of a full turn, so the last triangle ends where
        // the first began.
        const int32_t a0 = i * kBlobAngleStep, a1 = (i + 1) * kBlobAngleStep;
        BlobTriangle t{};
        t.head.tag = kBlobTag;
        t.head.program = kBlobProgram;
        t.v[0] = {{0, 0, 0, 0x80}, cx, 0.0f, cz};
        // Adding 0x4000, a quarter turn, makes a cosine of the sine. For i = 8 the angle is 16384,
        // which puts the point at cx and cz + rz. Alpha falls from 0x80 in the middle to 0 on the
        // rim.
        t.v[1] = {{0, 0, 0, 0}, cx + rx * sin16(a0 + 0x4000), 0.0f, cz + rz * sin16(a0)};
        t.v[2] = {{0, 0, 0, 0}, cx + rx * sin16(a1 + 0x4000), 0.0f, cz + rz * sin16(a1)};
        prim_set_blend(&t, 0);
        prim_add(&t, table, -1);
    }
    return 1;
}

// ---- After-images ----

int model_add_afterimage(int32_t row, int32_t duration, int32_t blend, const uint8_t* from, const uint8_t* to,
                         const uint8_t* mask, int independent) {
    ModelSlot* s = row_slot(row);
    if (!drawable(s) || s->slot_class != 0 || degenerate(s->transform.scale)) return 0;
    for (ModelAfterimage& a : g_objects.afterimages) {
        // The first free entry is taken; with none free the call returns 0 and no running image is
        // displaced.
        if (a.row != -1) continue;
        a = ModelAfterimage{};
        // The pose and placement are copied because the slot moves on while the image fades.
        a.pose = s->anim;
        a.transform = s->transform;
        a.position = (s->state_flags & kModelCentreValid) ? s->bound_centre : s->transform.position;
        if (mask != nullptr) {
            std::memcpy(a.mask, mask, 32);
            a.bits |= 0x10;
        }
        // Without colours given, the image keeps the slot's tint and fades from alpha 128 to 0.
        const uint8_t start[4] = {s->colour[0], s->colour[1], s->colour[2], 128};
        const uint8_t end[4] = {s->colour[0], s->colour[1], s->colour[2], 0};
        std::memcpy(a.from, from != nullptr ? from : start, 4);
        std::memcpy(a.to, to != nullptr ? to : end, 4);
        // At least 1, because the colour mix divides by it.
        a.duration = static_cast<uint16_t>(std::max(duration, 1));
        a.counter = 0;
        // Bits 0 to 2 hold the blend mode, bit 3 marks an independent image and bit 4 a mask of
        // its own.
        a.bits = static_cast<uint8_t>(a.bits | ((blend >= 0 ? blend : static_cast<int32_t>(blend_mode(s))) & 7) |
                                      (independent ? 0x08 : 0));
        a.row = row;
        return 1;
    }
    return 0;
}

// A row of 0 or more draws that row's dependent images at once, ahead of the model. A negative row
// queues the independent images of all rows. Each matching image ages by one per call, so a second
// call in the same frame would make it fade twice as fast.
void model_flush_afterimages(int32_t row) {
    bool direct = false;
    for (int32_t i = kModelAfterimages - 1; i >= 0; --i) {
        ModelAfterimage& a = g_objects.afterimages[i];
        if (a.row < 0) continue;
        const bool independent = (a.bits & 0x08) != 0;
        if (row >= 0 ? (a.row != row || independent) : !independent) continue;
        if (model_project_bounds(a.row, nullptr, nullptr, 0.0f)) {
            uint8_t colour[4];
            for (int k = 0; k < 4; ++k) {
                // A straight mix by age: from 128 to 0 over 4 steps, at counter 1 it gives (128 *
                // 3 + 0 * 1) / 4 = 96.
                colour[k] = static_cast<uint8_t>((a.from[k] * (a.duration - a.counter) + a.to[k] * a.counter) /
                                                 a.duration);
            }
            const uint8_t* mask = (a.bits & 0x10) ? a.mask : nullptr;
            if (independent) {
                const ModelSlot* s = row_slot(a.row);
                // An independent image follows the slot's present transform but sorts at its
                // recorded position. It goes through the table as a request with its own
                // animation, so drawing it does not flush the pool again.
                model_draw_ex(a.row, &a.pose, s != nullptr ? &s->transform : nullptr, a.bits & 7, colour, -1, nullptr,
                              mask, nullptr, nullptr, 1, &a.position);
            } else {
                // A dependent image stays where it was recorded and is not centred, so its
                // composite lies at the far depth.
                model_draw_now(a.row, &a.pose, &a.transform, a.bits & 7, colour, -1, nullptr, mask, nullptr, nullptr,
                               0, direct ? 1 : 0);
                direct = true;
            }
        }
        // Ageing happens even when the view test fails, so an image out of sight still ends on
        // time and frees its entry.
        if (++a.counter >= a.duration) a.row = -1;
    }
    if (direct) offscreen_finish();
}

// Draws the model and hands back copy target 3, which a later off-screen draw will overwrite. With
// keep set, mode 4 leaves the model out of the visible scene.
void* model_render_to_texture(int32_t row, const ModelAnimCtrl* anim, const ModelTransform* transform, int32_t shade,
                              const uint8_t* shade_colour, const uint8_t* mask, ModelDrawCallback pre,
                              ModelDrawCallback post, int keep) {
    const ModelSlot* s = row_slot(row);
    if (!loaded(s)) return nullptr;
    static const uint8_t kFull[4] = {128, 128, 128, 128};
    // model_draw_now expects the library's render state, while this function's caller is in the
    // prim layer's; the state is handed over here and taken back after the draw.
    gxstate_release();
    const int drawn = model_draw_now(row, anim, transform, keep ? 4 : static_cast<int32_t>(blend_mode(s)), kFull,
                                     shade, shade_colour, mask, pre, post, 1, 0);
    gxstate_restore();
    return drawn ? gxstate_copy_target_get(3) : nullptr;
}

void* model_render_to_texture_simple(int32_t row, int keep) {
    return model_render_to_texture(row, nullptr, nullptr, 4, nullptr, nullptr, nullptr, nullptr, keep);
}

void* model_copy_target_get(int32_t n) { return gxstate_copy_target_get(n); }

uint32_t g_screen_copy_ends = 0;

void model_screen_copy_end() {
    g_offscreen = false;
    // Goes up after each finished request, so two readings that differ show that a draw has ended
    // in between.
    ++g_screen_copy_ends;
}

uint32_t model_screen_copy_end_count() { return g_screen_copy_ends; }

const ModelAfterimage* model_afterimage(int32_t index) {
    // The entry may be free; a caller has to check that its row is not -1 before using it.
    return index >= 0 && index < kModelAfterimages ? &g_objects.afterimages[index] : nullptr;
}

void model_afterimages_clear() {
    for (ModelAfterimage& a : g_objects.afterimages) a.row = -1;
}

// Brings every existing row to a hidden, unscaled, neutral state with clip 0 running forwards at
// the default speed. The model itself stays loaded.
void model_rows_reset() {
    // Through the setters, so that animation 0 is bound afresh: a model kept
    // across the change must not keep the animation it had.
    static const Vec kZero = {0, 0, 0};
    static const Vec kUnitScale = {1, 1, 1};
    static const uint8_t kGrey[4] = {128, 128, 128, 128};
    static const uint8_t kNoShade[4] = {0, 0, 0, 0};
    constexpr int32_t kNoShadeMode = 4;
    for (int32_t row = 0; row < kModelSlots; ++row) {
        if (row_slot(row) == nullptr) continue;
        model_set_visible(row, 0);
        model_set_box_bounds(row, 0);
        model_set_cull(row, 1);
        model_set_shadow(row, 0);
        model_set_caster(row, 0);
        model_set_receiver(row, 0);
        model_set_state_flag_4(row, 0);
        model_set_frozen(row, 0);
        model_set_mask(row, nullptr);
        model_set_pos(row, &kZero);
        model_set_rot(row, &kZero);
        model_set_extra(row, &kZero);
        model_set_scale(row, &kUnitScale);
        model_set_blend(row, 0, kGrey);
        model_set_shade(row, kNoShadeMode, kNoShade);
        // A model without animation 0 keeps the animation it plays: an index without
        // frames would leave it unposed after every scene change.
        model_anim_queue(row, 0);
        model_anim_set(row, 0);
        model_anim_set_dir(row, 1);
        // A negative speed selects the default of 0.5.
        model_anim_set_speed(row, -1.0f);
    }
}

// ---- The model camera ----

SBL_CObj* model_camera(int32_t row, int32_t n, float frame, float rate) {
    ModelSlot* s = row_slot(row);
    // A pending model is refused although its slot is loaded, as in the two functions below, so
    // its camera is not touched yet.
    if (!loaded(s) || (s->flags & kModelPending)) return nullptr;
    return model_slot_camera(s, n, frame, rate);
}

SBL_CObj* model_camera_get(int32_t row) {
    const ModelSlot* s = row_slot(row);
    if (!loaded(s) || (s->flags & kModelPending)) return nullptr;
    return s->camera;
}

int model_camera_clear_anim(int32_t row) {
    ModelSlot* s = row_slot(row);
    // Returns 0 when no camera has been made for the slot, so there is no animation to remove.
    if (!loaded(s) || (s->flags & kModelPending) || s->camera == nullptr) return 0;
    SBL_CObjRemoveAnim(s->camera);
    return 1;
}
