// libFuzzer target for model archives from outside (a damaged disc or a mod):
// the base library's load checks, and for what they accept the translation,
// every animation kind (joints, materials with their textures and render
// values, shapes), drawing into the GX command stream and the pipeline
// configuration of every draw, short of the GPU. A refusal is fine; a fatal
// line, a sanitizer report, or a draw whose pipeline the renderer could not
// build (the real program would end there) is not.
//
// The archive's publics are the test models': "model_joint" (SBL_Joint) and
// "model_anim", "model_matanim", "model_shapeanim" (their animation trees).
// The first byte chooses the start frame and the animation rate. An archive
// with a public "scene_data" is a scene archive, as a disc's or a mod's model
// file is: it goes through a model slot's load instead (its checks, the walks
// over every model set and the joint trees built from them), then plays and
// draws each of its animations on the joints the slot's walk binds them to, and
// then its camera starts every animation as the game's callers start it, each
// stepped and made current in the four render passes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/sbl/aobj.h"
#include "game/sbl/cobj.h"
#include "game/sbl/jobj.h"
#include "game/sbl/mtx.h"
#include "game/sbl/video.h"
#include "platform/base/log.h"
#include "platform/start/platform.h"
#include "platform/gx/fifo.h"
#include "platform/gx/gx.h"
#include "platform/gx/pipeline_config.h"
#include "platform/gx/renderer_services.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/gamedata/sbl_archive.h"
#include "port/core/src/gamedata/sbl_types.h"

namespace {

namespace gx = platform::gx;

constexpr int kFrames = 4;
constexpr int32_t kSlot = 0;

// Takes every draw and checks the pipeline configuration each one asks for.
class PipelineCheckingRenderer final : public gx::NoFrameRenderer {
public:
    bool take_frame_budget(uint64_t) override { return true; }
    bool reserve_frame_space(uint64_t, uint64_t, uint64_t, uint64_t) override { return true; }
    gx::BufferRange push_verts(const void*, uint32_t size, uint32_t) override { return next(size); }
    gx::BufferRange push_indices(const void*, uint32_t size, uint32_t) override { return next(size); }
    gx::BufferRange push_storage(const void* data, uint32_t size, uint32_t) override {
        // Read as the GPU upload would.
        volatile uint8_t sink = 0;
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (uint32_t i = 0; i < size; i += 64) sink = sink + bytes[i];
        return next(size);
    }
    gx::BufferRange push_draw_uniforms(const gx::ResolvedPipeline&) override { return next(16); }
    uint64_t render_target_layout_hash() override { return 1; }
    void begin_offscreen(uint32_t, uint32_t) override {}
    gx::ResolvedPipeline resolve_pipeline(uint8_t primitive, uint8_t vertex_format) override {
        gx::PipelineConfig config;
        gx::populate_pipeline_config(config, primitive, vertex_format);
        std::string why;
        if (!gx::pipeline_config_usable(config, &why)) {
            std::fprintf(stderr, "a model the checks accepted made a pipeline the renderer cannot build: %s\n",
                         why.c_str());
            std::abort();
        }
        return {};
    }

private:
    gx::BufferRange next(uint32_t size) {
        const gx::BufferRange range{offset_, size};
        offset_ = (offset_ + size + 3) & ~3u;
        return range;
    }
    uint32_t offset_ = 0;
};

PipelineCheckingRenderer g_renderer;

const SblTypeDesc* type_named(const char* name) {
    for (const SblTypeDesc* t : kSblTypes) {
        if (std::strcmp(t->name, name) == 0) return t;
    }
    return nullptr;
}

template <typename T>
T* public_of(SblArchive* archive, const char* symbol, const char* type) {
    const uint32_t at = archive_find_public(archive, symbol);
    if (at == kSblNoSymbol) return nullptr;
    return static_cast<T*>(archive_translate(archive, type_named(type), at));
}

void start() {
    platform_set_log_level(kPlatformLogFatal);
    gx::install_renderer_services(&g_renderer);
    gx::fifo::init();
    platform::mutable_config().mem1Size = 32u << 20;
    SBL_SetInitParameter(SBL_INIT_HEAP_MAX_SIZE, 8u << 20);
    SBL_Init();
    gx::fifo::publish_and_wait();
    // The slots print a line for every archive they refuse.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    if (model_slot_create(kSlot) != 1) std::abort();
}

constexpr int32_t kRenderPasses = 4;

// As the event command, the title and the effects start a model's camera: no
// animation, or one of 0..8, then a frame's steps until the effect camera lets
// it go (its animation removed, the camera kept with the model).
void start_cameras(uint8_t choice) {
    ModelSlot* s = model_slot(kSlot);
    const auto frame = static_cast<float>(choice & 0x0F);
    const float rate = static_cast<float>(choice >> 4) * 0.5f;
    gx::fifo::begin_frame();
    for (int32_t n = -1; n < kModelAnims; ++n) {
        SBL_CObj* camera = model_slot_camera(s, n, frame, rate);
        if (camera == nullptr) break;
        for (int step = 0; step < kFrames; ++step) {
            SBL_CObjAnim(camera);
            SBL_SetupPass(step % kRenderPasses);
            SBL_CObjSetCurrent(camera);
        }
        SBL_CObjRemoveAnim(camera);
    }
    SBL_SetupPass(0);
    gx::fifo::publish_and_wait();
    gx::fifo::end_frame();
}

void request_clamped(SBL_AObj* a, float frame) { SBL_AObjReqAnim(a, std::min(frame, a->end_frame)); }

// Poses and draws a joint tree for a few frames, seen from in front.
void draw_frames(SBL_JObj* root) {
    Mtx view;
    MtxSetIdentity(view);
    view[2][3] = -10.0f;
    for (int frame = 0; frame < kFrames; ++frame) {
        SBL_JObjAnimAll(root);
        SBL_JObjDispAll(root, view, 7, 0);
        gx::fifo::publish_and_wait();
    }
}

// The GX keeps the array bases the draws set, and they point into this input's
// bytes: a later input's display lists must not read them once they are freed.
void forget_arrays() {
    for (uint32_t attr = GX_VA_POS; attr <= GX_VA_NBT; ++attr) GXSetArray(attr, nullptr, 0, 0, 0);
    gx::fifo::publish_and_wait();
}

// As the model layer plays a slot's animations: animation n of every set bound to
// the joint the slot's walk gives it, one after another on the same tree, each
// started at the frame (at most its end) and drawn.
void play_animations(uint8_t choice) {
    ModelSlot* s = model_slot(kSlot);
    if (s->root == nullptr || s->scene == nullptr) return;
    const bool props = model_archive_has_props_group(&s->archive) != 0;
    gx::fifo::begin_frame();
    for (int32_t n = 0; n < kModelAnims; ++n) {
        if (s->anim_frames[n] == 0) continue;
        if (!model_anim_bind_sets(s->scene->models, props, s->root, n)) continue;
        SBL_ForeachAnim(s->root, SBL_ANIM_JOINT_TREE, SBL_ANIM_EVERY_KIND,
                        reinterpret_cast<SBL_AnimFn>(request_clamped), SBL_ANIM_ARG_FLOAT,
                        static_cast<double>(choice & 0x0F));
        draw_frames(s->root);
    }
    forget_arrays();
    gx::fifo::end_frame();
}

void load_into_slot(std::vector<uint8_t>& file, uint8_t choice) {
    if (model_slot_setup(kSlot, file.data(), static_cast<uint32_t>(file.size())) == 1) {
        play_animations(choice);
        start_cameras(choice);
    }
    // Before the library's memory is made anew for the next input.
    model_slot_unload(kSlot);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = (start(), true);
    (void)started;
    if (size < 1) return 0;
    const uint8_t choice = data[0];
    // The archive lives in a buffer of its own size, so a read past it is reported.
    std::vector<uint8_t> file(data + 1, data + size);
    SBL_ResetMemory(nullptr, nullptr);
    SblArchive* archive = archive_open(file.data(), file.size());
    if (archive == nullptr) return 0;
    if (archive_find_public(archive, "scene_data") != kSblNoSymbol) {
        archive_close(archive);
        load_into_slot(file, choice);
        return 0;
    }
    const auto* joint = public_of<const SBL_Joint>(archive, "model_joint", "SBL_Joint");
    const auto* anim = public_of<const SBL_AnimJoint>(archive, "model_anim", "SBL_AnimJoint");
    const auto* matanim = public_of<const SBL_MatAnimJoint>(archive, "model_matanim", "SBL_MatAnimJoint");
    const auto* shapeanim = public_of<const SBL_ShapeAnimJoint>(archive, "model_shapeanim", "SBL_ShapeAnimJoint");
    char message[300];
    // Without a joint the animation trees are still checked, as the model slots check
    // those of a model set that has none.
    const bool accepted = SBL_JObjCheckDesc(joint, "model.dat", message, sizeof(message)) &&
                          SBL_JObjCheckAnimDesc(joint, anim, matanim, shapeanim, "model.dat", message, sizeof(message));
    if (!accepted || joint == nullptr) {
        archive_close(archive);
        return 0;
    }

    SBL_JObj* root = SBL_JObjLoadJoint(joint);
    SBL_JObjAddAnimAll(root, anim, matanim, shapeanim);
    // Started as the model layer starts a tree: each animation at the frame, at most
    // its end (a texture animation's palette check holds for those starts).
    SBL_ForeachAnim(root, SBL_ANIM_JOINT_TREE, SBL_ANIM_EVERY_KIND, reinterpret_cast<SBL_AnimFn>(request_clamped),
                    SBL_ANIM_ARG_FLOAT, static_cast<double>(choice & 0x0F));
    gx::fifo::begin_frame();
    draw_frames(root);
    forget_arrays();
    gx::fifo::end_frame();
    SBL_JObjUnref(root);
    archive_close(archive);
    return 0;
}
