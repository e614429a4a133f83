// One frame of a 60-joint skinned model in the base library: every joint's
// rotation animated, its world matrix rebuilt, its skin matrix relative to the
// skeleton root and its model-view matrix formed. The baseline forms 60
// model-view matrices from ready matrices; the frame-budget counter reports the
// share of a 16.67 ms frame one model takes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "bench/bench_frame.h"
#include "game/sbl/dobj.h"
#include "game/sbl/jobj.h"
#include "game/sbl/pobj.h"
#include "game/sbl/video.h"
#include "platform/base/align.h"
#include "platform/gx/fifo.h"
#include "platform/gx/gx.h"
#include "platform/os/os_memory.h"

namespace {

constexpr int kJoints = 60;
constexpr int kChains = 6;

// Two linear keys of rotate.z (track 3) from 0 to 1 radian over 60 frames.
const uint8_t kKeys[] = {0x12, 0, 0, 0, 0, 60, 0x00, 0x00, 0x80, 0x3F, 60};

// The constructor stores addresses of `anim` and of elements of `joints`, `anims` and `binds`.
// After it runs, those vectors must not be resized, and a copy of the object would still point
// into the first one.
struct Model {
    std::vector<uint8_t> region;
    SBL_FObjDesc curve{nullptr, sizeof(kKeys), 0.0f, 3, 0, 0, 0, kKeys};
    SBL_AObjDesc anim{AOBJ_LOOP, 60.0f, &curve, nullptr};
    std::vector<SBL_Joint> joints = std::vector<SBL_Joint>(kJoints);
    std::vector<SBL_AnimJoint> anims = std::vector<SBL_AnimJoint>(kJoints);
    // Three rows of four floats per joint; joint i starts at element 3 * i.
    std::vector<floatx4> binds = std::vector<floatx4>(kJoints * 3);
    SBL_JObj* root = nullptr;
    std::vector<SBL_JObj*> all;

    Model() {
        // The library's memory on a private heap.
        region.resize(16u << 20);
        auto* base = platform::align_up(region.data(), 32);
        // The library gets only the memory from the address returned here up to the end of the
        // region. This has to happen before any object is loaded below.
        void* start = OSHeapInit(base, region.data() + region.size(), 2);
        SBL_ResetMemory(start, region.data() + region.size());
        // A root and six chains of joints, each a step along x from its parent.
        for (int i = 0; i < kJoints; ++i) {
            SBL_Joint& d = joints[i];
            d = SBL_Joint{};
            d.flags = i == 0 ? JOBJ_SKELETON_ROOT : JOBJ_SKELETON;
            d.scale = {1, 1, 1};
            d.position = {i == 0 ? 0.0f : 1.0f, 0, 0};
            for (int row = 0; row < 3; ++row) {
                // Ones on the diagonal and -i in the last column of the three rows, so joint 5
                // gets (1, 0, 0, -5), (0, 1, 0, -5) and (0, 0, 1, -5).
                for (int col = 0; col < 4; ++col) binds[i * 3 + row].v[col] = row == col ? 1.0f : (col == 3 ? -1.0f * i : 0);
            }
            d.mtx = &binds[i * 3];
            // The joints share one animation description. The child and sibling links start null
            // and are filled in below.
            anims[i] = SBL_AnimJoint{nullptr, nullptr, &anim, nullptr, 0};
        }
        // 59 / 6 gives 9 joints a chain, so chains start at 1, 10, 19, 28, 37 and 46. The last
        // chain also takes the remainder and runs to 59, which makes it 14 joints long.
        const int per_chain = (kJoints - 1) / kChains;
        for (int c = 0; c < kChains; ++c) {
            const int first = 1 + c * per_chain;
            const int last = c == kChains - 1 ? kJoints - 1 : first + per_chain - 1;
            if (c == 0) {
                joints[0].child = &joints[first];
                anims[0].child = &anims[first];
            } else {
                // Only the first chain is the root's child. The others are siblings linked head to
                // head: chain 2 starts at 19 and hangs from joint 10's `next`.
                joints[1 + (c - 1) * per_chain].next = &joints[first];
                anims[1 + (c - 1) * per_chain].next = &anims[first];
            }
            for (int i = first; i < last; ++i) {
                joints[i].child = &joints[i + 1];
                // The animation tree gets the same links as the joint tree, because the two are
                // matched up when the animation is added to the loaded joints. A change to one
                // shape has to be made in both.
                anims[i].child = &anims[i + 1];
            }
        }
        root = SBL_JObjLoadJoint(&joints[0]);
        SBL_JObjAddAnimAll(root, &anims[0], nullptr, nullptr);
        SBL_JObjReqAnimAll(root, 0.0f);
        // The lambda captures nothing so that it can pass as a plain function pointer; the vector
        // reaches it through `arg`.
        SBL_JObjWalkTree(root, [](SBL_JObj* j, void* arg, int) { static_cast<std::vector<SBL_JObj*>*>(arg)->push_back(j); },
                         &all);
    }
};

void BM_SblSkinnedModelFrame(benchmark::State& state) {
    Model model;
    Mtx view, skin[kJoints], modelview[kJoints];
    MtxRotateAxisRad(view, 'y', 0.3f);
    // Set after the rotation call, which writes the whole matrix and would erase it.
    view[2][3] = -50;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        SBL_JObjAnimAll(model.root);
        for (size_t i = 0; i < model.all.size(); ++i) {
            SBL_JObj* j = model.all[i];
            SBL_JObjSetupMatrix(j);
            // The joint's matrix is set up first because both branches depend on it. When
            // SBL_JObjSkinMtx returns false, the world matrix is used instead, so skin[i] is
            // filled either way.
            if (!SBL_JObjSkinMtx(j, skin[i])) MtxCopy34(j->mtx, skin[i]);
            MtxConcat34(view, skin[i], modelview[i]);
        }
        benchmark::DoNotOptimize(modelview);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Mean seconds a pass over the length of a frame: 0.1667 ms reads as about 0.01.
    state.counters["frame_budget_fraction"] = seconds / static_cast<double>(state.iterations()) / kFrameSeconds60Hz;
    state.SetItemsProcessed(state.iterations() * kJoints);
}
BENCHMARK(BM_SblSkinnedModelFrame);

// The same frame drawn: the root carries one material over six envelope shapes
// of ten matrices, each blending a joint with its parent, so every joint's
// matrix is loaded once a frame; the GX bytes are encoded and dropped.
struct DrawnModel {
    SBL_Material mat{{0, 0, 0, 255}, {200, 100, 50, 255}, {0, 0, 0, 255}, 1.0f, 0.0f};
    SBL_MObjDesc mobj{nullptr, 0, nullptr, &mat, nullptr, nullptr};
    // A vertex is a matrix index and a position. The GX_VA_NULL entry ends the list.
    SBL_VtxDescList verts[3] = {{GX_VA_PNMTXIDX, GX_DIRECT, 0, 0, 0, 0, nullptr},
                                {GX_VA_POS, GX_DIRECT, 1, GX_F32, 0, 12, nullptr},
                                {GX_VA_NULL, 0, 0, 0, 0, 0, nullptr}};
    // Zero bytes are no-operations to GX, so the shapes contain no primitives and the cost is that
    // of setting them up.
    uint8_t list[32] = {};
    std::vector<std::vector<SBL_EnvelopeDesc>> envelopes;
    std::vector<std::vector<SBL_EnvelopeDesc*>> tables;
    std::vector<SBL_PObjDesc> shapes = std::vector<SBL_PObjDesc>(kChains);
    SBL_DObjDesc dobj{nullptr, nullptr, &mobj, nullptr};

    // The envelopes point at the descriptions in `model.joints`, so the model has to be built
    // first and outlive the drawing.
    explicit DrawnModel(Model& model) {
        envelopes.reserve(kJoints);
        for (int i = 0; i < kJoints; ++i) {
            // The partner is the joint before in index order. Inside a chain that is the parent,
            // but joint 10, which starts a chain, is paired with 9, the end of the previous one.
            // Joint 0 is paired with itself, so its weights still add up to 1.
            const int parent = i == 0 ? 0 : i - 1;
            envelopes.push_back({{&model.joints[i], 0.5f}, {&model.joints[parent], 0.5f}, {nullptr, 0.0f}});
        }
        for (int s = 0; s < kChains; ++s) {
            std::vector<SBL_EnvelopeDesc*> table;
            // Shape 2 takes envelopes 20 to 29. The fixed 10 relies on kJoints being at least
            // kChains * 10; with fewer joints the index would run past the end.
            for (int m = 0; m < 10; ++m) table.push_back(envelopes[s * 10 + m].data());
            table.push_back(nullptr);
            tables.push_back(table);
        }
        for (int s = 0; s < kChains; ++s) {
            shapes[s] = SBL_PObjDesc{nullptr, s + 1 < kChains ? &shapes[s + 1] : nullptr, verts, POBJ_ENVELOPE, 1, list,
                                     {nullptr}};
            // Set by name, since the braces above can only initialise the union's first member.
            // The tables are complete by now, so the pointer stays good.
            shapes[s].u.envelope_p = tables[s].data();
        }
        dobj.pobjdesc = shapes.data();
        // The description needs its shapes before it is loaded, and the references are resolved
        // before the object is attached to the root.
        SBL_DObj* d = SBL_DObjLoadDesc(&dobj);
        SBL_DObjResolveRefs(d, &dobj);
        SBL_JObjAddDObj(model.root, d);
        SBL_JObjSetFlags(model.root, JOBJ_KIND_OPA);
    }
};

void BM_SblSkinnedModelDraw(benchmark::State& state) {
    namespace fifo = platform::gx::fifo;
    fifo::init();
    GXInitialize(nullptr, 0);
    GXFlushAndWait();
    {
        // The inner block destroys the model and its drawing data before the FIFO is shut down.
        Model model;
        DrawnModel drawn(model);
        Mtx view;
        MtxRotateAxisRad(view, 'y', 0.3f);
        view[2][3] = -50;
        double seconds = 0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            SBL_JObjAnimAll(model.root);
            SBL_JObjDispAll(model.root, view, 1, 0);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // Drops the bytes encoded in this pass so they do not pile up over the run. It comes
            // after the clock is read and is left out of the counter, though the library's own
            // time includes it.
            platform_gx_fifo_clear();
        }
        state.counters["frame_budget_fraction"] =
            seconds / static_cast<double>(state.iterations()) / kFrameSeconds60Hz;
        state.SetItemsProcessed(state.iterations() * kJoints);
    }
    fifo::shutdown();
}
BENCHMARK(BM_SblSkinnedModelDraw);

// Baseline: 60 model-view matrices from ready world matrices.
void BM_SblSkinnedModelBaseline(benchmark::State& state) {
    Mtx view, world[kJoints], modelview[kJoints];
    MtxRotateAxisRad(view, 'y', 0.3f);
    // Prepared outside the loop, so only the 60 concatenations are timed.
    for (int i = 0; i < kJoints; ++i) MtxTranslation(world[i], static_cast<float>(i), 0, 0);
    for (auto _ : state) {
        for (int i = 0; i < kJoints; ++i) MtxConcat34(view, world[i], modelview[i]);
        benchmark::DoNotOptimize(modelview);
    }
    state.SetItemsProcessed(state.iterations() * kJoints);
}
BENCHMARK(BM_SblSkinnedModelBaseline);

}  // namespace
