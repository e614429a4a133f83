#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/sbl/memory.h"
#include "game/sbl/texp.h"
#include "game/sbl/tobj.h"
#include "tests/support/sbl_gx_log.h"
#include "tests/support/sbl_heap.h"

namespace {

using Lines = std::vector<std::string>;

class SblTevExpressionTest : public ::testing::Test {
protected:
    void SetUp() override { sbl_test_reset_memory(); }
    void TearDown() override {
        SBL_TExpFreeTevDescs(descs_);
        SBL_TExpFreeList(list_, SBL_TE_ALL, true);
    }
    // A stage computing d + (1 - c) a + c b with clamp, inputs given per part.
    SBL_TExp* stage(uint8_t op = 0, uint8_t scale = 0) {
        SBL_TExp* t = SBL_TExpNewTev(&list_);
        SBL_TExpSetColorOp(t, op, 0, scale, true);
        SBL_TExpSetAlphaOp(t, op, 0, scale, true);
        return t;
    }
    int compile(SBL_TExp* root) { return SBL_TExpCompile(root, &descs_, &list_); }
    std::vector<const SBL_TevDesc*> stages() const {
        std::vector<const SBL_TevDesc*> out(16, nullptr);
        size_t n = 0;
        for (const SBL_TevDesc* d = descs_; d != nullptr; d = d->next, ++n) out[d->stage] = d;
        out.resize(n);
        return out;
    }
    SBL_TExp* list_ = nullptr;
    SBL_TevDesc* descs_ = nullptr;
};

TEST_F(SblTevExpressionTest, TextureTimesRasterisedIsOneStage) {
    SBL_TExp* t = stage();
    SBL_TExpSetStageOrder(t, nullptr, 4);
    SBL_TExpSetColorIn(t, SBL_TE_0, nullptr, SBL_TE_RGB, SBL_TEXP_TEX, SBL_TE_RGB, SBL_TEXP_RAS, SBL_TE_0, nullptr);
    SBL_TExpSetAlphaIn(t, SBL_TE_0, nullptr, SBL_TE_A, SBL_TEXP_TEX, SBL_TE_A, SBL_TEXP_RAS, SBL_TE_0, nullptr);
    ASSERT_EQ(compile(t), 1);
    const SBL_TevDesc* d = stages()[0];
    EXPECT_EQ(d->stage, 0);
    EXPECT_EQ(d->color_out, 0);  // the previous-value register
    EXPECT_EQ(d->alpha_out, 0);
    EXPECT_EQ((std::vector<int>{d->color_a, d->color_b, d->color_c, d->color_d}), (std::vector<int>{15, 8, 10, 15}));
    EXPECT_EQ((std::vector<int>{d->alpha_a, d->alpha_b, d->alpha_c, d->alpha_d}), (std::vector<int>{7, 4, 5, 7}));
    EXPECT_EQ(d->chan, 4);
    EXPECT_EQ(list_, nullptr);  // every record freed, no constant left

    SblGxLog log;
    SBL_SetupTevStageList(descs_);
    EXPECT_EQ(log.lines(), (Lines{"GXSetTevOrder stage 0 coord 255 map 255 chan 4",
                                  "GXSetTevColorOp stage 0  op 0 bias 0 scale 0 clamp 1 out 0",
                                  "GXSetTevColorIn stage 0  a 15 b 8 c 10 d 15",
                                  "GXSetTevAlphaOp stage 0  op 0 bias 0 scale 0 clamp 1 out 0",
                                  "GXSetTevAlphaIn stage 0  a 7 b 4 c 5 d 7", "GXSetTevKColorSel stage 0 sel 0",
                                  "GXSetTevKAlphaSel stage 0 sel 0", "GXSetNumTevStages 1"}));
}

TEST_F(SblTevExpressionTest, ProgrammingTakesEachStagesCoordinateAndMapFromItsLayer) {
    SBL_TObj* layer = SBL_TObjAlloc();
    SBL_TExp* t = stage();
    SBL_TExpSetStageOrder(t, layer, 4);
    SBL_TExpSetColorIn(t, SBL_TE_0, nullptr, SBL_TE_RGB, SBL_TEXP_TEX, SBL_TE_RGB, SBL_TEXP_RAS, SBL_TE_0, nullptr);
    SBL_TExpSetAlphaIn(t, SBL_TE_0, nullptr, SBL_TE_A, SBL_TEXP_TEX, SBL_TE_A, SBL_TEXP_RAS, SBL_TE_0, nullptr);
    ASSERT_EQ(compile(t), 1);
    // The material's set-up assigns maps and coordinates after the compile.
    layer->coord = 2;
    layer->texmap = 5;
    SBL_ResetTevStages();
    SblGxLog log;
    SBL_TExpSetupTev(descs_, list_);
    EXPECT_EQ(log.starting_with("GXSetTevOrder"), (Lines{"GXSetTevOrder stage 0 coord 2 map 5 chan 4"}));
    EXPECT_EQ(SBL_TevStageCount(), 1u);
    SBL_TObjRemove(layer);
}

TEST_F(SblTevExpressionTest, PureConstantPassGoesToColourRegisterZero) {
    static const uint8_t colour[3] = {0x10, 0x20, 0x30};
    static const float alpha = 0.5f;
    SBL_TExp* c = SBL_TExpNewConst(colour, SBL_TE_RGB, 0, &list_);
    SBL_TExp* a = SBL_TExpNewConst(&alpha, SBL_TE_X, 3, &list_);
    SBL_TExp* t = stage();
    SBL_TExpSetColorIn(t, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_RGB, c);
    SBL_TExpSetAlphaIn(t, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_X, a);
    // A second stage multiplies the texture by the first: it keeps the root away from register 0.
    SBL_TExp* root = stage();
    SBL_TExpSetColorIn(root, SBL_TE_0, nullptr, SBL_TE_RGB, SBL_TEXP_TEX, SBL_TE_RGB, t, SBL_TE_0, nullptr);
    SBL_TExpSetAlphaIn(root, SBL_TE_0, nullptr, SBL_TE_A, SBL_TEXP_TEX, SBL_TE_A, t, SBL_TE_0, nullptr);
    compile(root);
    EXPECT_EQ(c->cnst.reg, 4);  // colour register 0
    EXPECT_EQ(a->cnst.reg, 4);
    EXPECT_EQ(a->cnst.idx, 3);
    SblGxLog log;
    SBL_TExpSetupConstants(list_);
    EXPECT_EQ(log.starting_with("GXSetTev"), (Lines{"GXSetTevColor reg 1  10 20 30 7f"}));
    // The constant pass stage was forwarded away: the root reads register 0 directly.
    ASSERT_EQ(stages().size(), 1u);
    EXPECT_EQ(stages()[0]->color_c, 2);
    EXPECT_EQ(stages()[0]->alpha_c, 1);
}

TEST_F(SblTevExpressionTest, ConstantsInMixingStagesUseKonst) {
    static const float half = 0.25f;
    static const uint8_t colour[3] = {1, 2, 3};
    SBL_TExp* x = SBL_TExpNewConst(&half, SBL_TE_X, 3, &list_);
    SBL_TExp* c = SBL_TExpNewConst(colour, SBL_TE_RGB, 0, &list_);
    // A stage that blends the texture with a colour by a single value: konst first.
    SBL_TExp* t = stage();
    SBL_TExpSetColorIn(t, SBL_TE_RGB, SBL_TEXP_TEX, SBL_TE_RGB, c, SBL_TE_X, x, SBL_TE_0, nullptr);
    SBL_TExpSetAlphaIn(t, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_A, SBL_TEXP_TEX);
    compile(t);
    ASSERT_EQ(stages().size(), 1u);
    const SBL_TevDesc* d = stages()[0];
    // The colour takes konst 0 whole (selection 12); the single value then finds the
    // record's konst selection taken and goes to a colour register's alpha part.
    EXPECT_EQ(c->cnst.reg, 0);
    EXPECT_EQ(d->kcsel, 12);
    EXPECT_EQ(d->color_b, 14);
    EXPECT_EQ(x->cnst.reg, 4);
    EXPECT_EQ(d->color_c, 3);
    SblGxLog log;
    SBL_TExpSetupConstants(list_);
    EXPECT_EQ(log.starting_with("GXSetTev"),
              (Lines{"GXSetTevKColor k0  01 02 03 00", "GXSetTevColor reg 1  00 00 00 3f"}));

    // Alone, a single value in a mixing stage goes to the alpha part of konst 1.
    SBL_TExpFreeTevDescs(descs_);
    descs_ = nullptr;
    static const float quarter = 0.25f;
    SBL_TExp* y = SBL_TExpNewConst(&quarter, SBL_TE_X, 3, &list_);
    SBL_TExp* u = stage();
    SBL_TExpSetColorIn(u, SBL_TE_RGB, SBL_TEXP_TEX, SBL_TE_RGB, SBL_TEXP_RAS, SBL_TE_X, y, SBL_TE_0, nullptr);
    SBL_TExpSetAlphaIn(u, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_A, SBL_TEXP_TEX);
    compile(u);
    EXPECT_EQ(y->cnst.reg, 1);
    EXPECT_EQ(stages()[0]->kcsel, 29);
}

TEST_F(SblTevExpressionTest, FoldingCombinesScalesThatHardwareHas) {
    struct Case {
        uint8_t child_scale, parent_scale;
        size_t stages;
        uint8_t scale;
    };
    // Scale 1 is x2, 2 is x4.
    for (const Case& k : {Case{1, 1, 1, 2}, Case{2, 2, 2, 2}}) {
        SBL_TExp* child = stage(0, k.child_scale);
        SBL_TExpSetColorIn(child, SBL_TE_0, nullptr, SBL_TE_RGB, SBL_TEXP_TEX, SBL_TE_RGB, SBL_TEXP_RAS, SBL_TE_0,
                           nullptr);
        SBL_TExpSetAlphaIn(child, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_A, SBL_TEXP_RAS);
        SBL_TExp* parent = stage(0, k.parent_scale);
        SBL_TExpSetColorIn(parent, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_RGB, child);
        SBL_TExpSetAlphaIn(parent, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_A, child);
        compile(parent);
        const auto s = stages();
        EXPECT_EQ(s.size(), k.stages) << int(k.child_scale);
        EXPECT_EQ(s.back()->color_scale, k.scale) << int(k.child_scale);
        SBL_TExpFreeTevDescs(descs_);
        descs_ = nullptr;
    }
}

TEST_F(SblTevExpressionTest, ColourInputReadingAStagesAlphaKeepsTheStage) {
    // A texture layer whose alpha only passes the texture's alpha on: a colour
    // input that blends by that alpha must read the layer's alpha register, not
    // the texture's alpha copied into a colour slot.
    SBL_TExp* layer = stage();
    SBL_TExpSetColorIn(layer, SBL_TE_0, nullptr, SBL_TE_RGB, SBL_TEXP_TEX, SBL_TE_RGB, SBL_TEXP_RAS, SBL_TE_0,
                       nullptr);
    SBL_TExpSetAlphaIn(layer, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_A, SBL_TEXP_TEX);
    SBL_TExp* blend = stage();
    SBL_TExpSetColorIn(blend, SBL_TE_RGB, SBL_TEXP_RAS, SBL_TE_RGB, SBL_TEXP_TEX, SBL_TE_A, layer, SBL_TE_0, nullptr);
    SBL_TExpSetAlphaIn(blend, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_A, SBL_TEXP_RAS);
    compile(blend);
    const auto s = stages();
    ASSERT_EQ(s.size(), 2u);
    const SBL_TevDesc* d = s.back();
    EXPECT_EQ(d->color_a, 10);
    EXPECT_EQ(d->color_b, 8);
    const int prev_alpha = 1, a0 = 3, a1 = 5, a2 = 7;
    EXPECT_TRUE(d->color_c == prev_alpha || d->color_c == a0 || d->color_c == a1 || d->color_c == a2)
        << "colour c reads " << int(d->color_c);
    EXPECT_EQ(s.front()->alpha_d, 4) << "the layer's stage passes the texture's alpha";
}

TEST_F(SblTevExpressionTest, AStageThatOnlyPassesASubtractionOnKeepsItSubtracting) {
    // ras - tex read through d by a stage that adds nothing: the two fold into one
    // stage, which must still subtract, whether the subtraction is clamped or not.
    for (const bool clamped : {true, false}) {
        SBL_TExp* child = stage(1);
        SBL_TExpSetColorOp(child, 1, 0, 0, clamped);
        SBL_TExpSetColorIn(child, SBL_TE_0, nullptr, SBL_TE_RGB, SBL_TEXP_TEX, SBL_TE_1, nullptr, SBL_TE_RGB,
                           SBL_TEXP_RAS);
        SBL_TExpSetAlphaIn(child, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_A, SBL_TEXP_RAS);
        SBL_TExp* parent = stage();
        SBL_TExpSetColorIn(parent, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_RGB, child);
        SBL_TExpSetAlphaIn(parent, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_A, SBL_TEXP_TEX);
        compile(parent);
        const auto s = stages();
        ASSERT_EQ(s.size(), 1u) << clamped;
        EXPECT_EQ(s[0]->color_op, 1) << clamped;
        EXPECT_EQ((std::vector<int>{s[0]->color_a, s[0]->color_b, s[0]->color_c, s[0]->color_d}),
                  (std::vector<int>{15, 8, 12, 10}))
            << clamped;
        SBL_TExpFreeTevDescs(descs_);
        descs_ = nullptr;
    }
}

TEST_F(SblTevExpressionTest, AlphaFoldsAChildFoundThroughDOnlyWithoutConstants) {
    // parent alpha = texa + child alpha; the child mixes a constant and the texture
    // alpha by the rasterised alpha. Without the constant the two fold into one stage.
    static const float kHalf = 0.5f;
    for (const bool with_constant : {true, false}) {
        SBL_TExp* child = stage();
        SBL_TExp* k = with_constant ? SBL_TExpNewConst(&kHalf, SBL_TE_X, 3, &list_) : SBL_TEXP_RAS;
        SBL_TExpSetAlphaIn(child, with_constant ? SBL_TE_X : SBL_TE_A, k, SBL_TE_A, SBL_TEXP_TEX, SBL_TE_A,
                           SBL_TEXP_RAS, SBL_TE_0, nullptr);
        SBL_TExp* parent = stage();
        SBL_TExpSetColorIn(parent, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_RGB, SBL_TEXP_RAS);
        SBL_TExpSetAlphaIn(parent, SBL_TE_A, SBL_TEXP_TEX, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_A, child);
        compile(parent);
        EXPECT_EQ(stages().size(), with_constant ? 2u : 1u) << with_constant;
        SBL_TExpFreeTevDescs(descs_);
        descs_ = nullptr;
    }
}

TEST_F(SblTevExpressionTest, AnAddingColourWithoutCOrDIsClamped) {
    // Inputs a and d as (tex, zero) and (zero, zero): with c zero both end as d alone,
    // and the colour is clamped either way (here a stage of bias -0.5 alone).
    for (const bool a_is_zero : {false, true}) {
        SBL_TExp* t = SBL_TExpNewTev(&list_);
        SBL_TExpSetColorOp(t, 0, 2, 0, false);
        SBL_TExpSetAlphaOp(t, 0, 0, 0, true);
        SBL_TExpSetColorIn(t, a_is_zero ? SBL_TE_0 : SBL_TE_RGB, a_is_zero ? nullptr : SBL_TEXP_TEX, SBL_TE_0,
                           nullptr, SBL_TE_0, nullptr, SBL_TE_0, nullptr);
        SBL_TExpSetAlphaIn(t, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_A, SBL_TEXP_RAS);
        compile(t);
        const auto s = stages();
        ASSERT_EQ(s.size(), 1u) << a_is_zero;
        EXPECT_EQ(s[0]->color_clamp, 1) << a_is_zero;
        EXPECT_EQ(s[0]->color_d, a_is_zero ? 15 : 8) << a_is_zero;
        SBL_TExpFreeTevDescs(descs_);
        descs_ = nullptr;
    }
}

TEST_F(SblTevExpressionTest, InputRulesAndReferences) {
    // Setting one input twice releases the first source: the released record is
    // freed with its inputs.
    SBL_TExp* lost = stage();
    SBL_TExpSetColorIn(lost, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_RGB, SBL_TEXP_TEX);
    SBL_TExp* t = stage();
    SBL_TExpSetColorInput(t, SBL_TE_RGB, lost, 3);
    EXPECT_EQ(lost->tev.c_ref, 1u);
    SBL_TExpSetColorInput(t, SBL_TE_RGB, SBL_TEXP_RAS, 3);
    EXPECT_EQ(lost->tev.c_ref, 0u);
    // d reads an unclamped stage freely; a-c need a clamped source.
    SBL_TExp* loose = SBL_TExpNewTev(&list_);
    SBL_TExpSetColorOp(loose, 0, 0, 0, false);
    SBL_TExpSetColorInput(t, SBL_TE_RGB, loose, 3);
    SBL_EXPECT_PANIC(SBL_TExpSetColorInput(t, SBL_TE_RGB, loose, 0),
                     "assertion \"idx == 3 \\|\\| sel != SBL_TE_RGB \\|\\| exp->tev.c_clamp\" failed");
    // Two swap tables of the texture in one stage cannot be selected.
    SBL_TExpSetColorInput(t, SBL_TE_R, SBL_TEXP_TEX, 0);
    SBL_EXPECT_PANIC(SBL_TExpSetColorInput(t, SBL_TE_G, SBL_TEXP_TEX, 1),
                     "assertion \"swap == SBL_TE_UNDEF \\|\\| tev->tex_swap == swap\" failed");
    // `t` reads the rasterised colour as RGB (swap table 0): its blue would need table 3.
    SBL_EXPECT_PANIC(SBL_TExpSetColorInput(t, SBL_TE_B, SBL_TEXP_RAS, 2),
                     "assertion \"swap == SBL_TE_UNDEF \\|\\| tev->ras_swap == swap\" failed");
    SBL_TExpSetColorInput(t, SBL_TE_1_8, nullptr, 1);
    SBL_EXPECT_PANIC(SBL_TExpSetColorInput(t, SBL_TE_7_8, nullptr, 2), "tev can't select multiple konst input");
    // `t` is read by nobody: freeing the unread records releases its inputs, which
    // leaves `loose` unread as well, and every record goes.
    SBL_TExpRef(lost, SBL_TE_RGB);
    list_ = SBL_TExpFreeList(list_, SBL_TE_TEV, false);
    int left = 0;
    for (SBL_TExp* e = list_; e != nullptr; e = e->tev.next) ++left;
    EXPECT_EQ(left, 1);  // only the record still referenced

    // Missing lists and a constant asked for with another storage type.
    SBL_EXPECT_PANIC(SBL_TExpNewTev(nullptr), "assertion \"texp_list\" failed");
    SBL_EXPECT_PANIC(SBL_TExpCompile(lost, &descs_, nullptr), "assertion \"texp_list\" failed");
    static const float kOne = 1.0f;
    SBL_TExpNewConst(&kOne, SBL_TE_X, 3, &list_);
    SBL_EXPECT_PANIC(SBL_TExpNewConst(&kOne, SBL_TE_X, 0, &list_), "assertion \"texp->cnst.ctype == type\" failed");
}

TEST_F(SblTevExpressionTest, GraphsAndSchedules) {
    // A diamond: the root reads B and C, both read D.
    SBL_TExp* d = stage();
    SBL_TExpSetColorIn(d, SBL_TE_0, nullptr, SBL_TE_RGB, SBL_TEXP_TEX, SBL_TE_RGB, SBL_TEXP_RAS, SBL_TE_0, nullptr);
    SBL_TExp* b = stage();
    SBL_TExpSetColorIn(b, SBL_TE_RGB, d, SBL_TE_RGB, SBL_TEXP_RAS, SBL_TE_RGB, d, SBL_TE_0, nullptr);
    SBL_TExp* c = stage();
    SBL_TExpSetColorIn(c, SBL_TE_RGB, d, SBL_TE_RGB, SBL_TEXP_TEX, SBL_TE_RGB, SBL_TEXP_RAS, SBL_TE_0, nullptr);
    SBL_TExp* root = stage();
    SBL_TExpSetColorIn(root, SBL_TE_RGB, b, SBL_TE_RGB, c, SBL_TE_RGB, SBL_TEXP_RAS, SBL_TE_0, nullptr);
    SBL_TExpRef(root, SBL_TE_RGB);
    SBL_TExpDag dag[SBL_TEXP_MAX_NUM];
    ASSERT_EQ(SBL_TExpMakeDag(root, dag), 4);
    EXPECT_EQ(dag[0].texp, root);
    EXPECT_EQ(dag[3].texp, d);  // the deepest
    EXPECT_EQ(dag[1].nb_dep, 1);  // B reads D twice: once in dep
    EXPECT_EQ(dag[3].nb_ref, 2);
    SBL_TExp* order[SBL_TEXP_MAX_NUM];
    SBL_TExpRegUsage usage{};
    ASSERT_TRUE(SBL_TExpSchedule(4, dag, order, &usage));
    EXPECT_EQ(order[0], root);
    EXPECT_EQ(order[3], d);
    EXPECT_EQ(root->tev.c_dst, 3);
    EXPECT_EQ(usage.color[7], 3);

    // 33 distinct records stop the program.
    SBL_TExp* chain = stage();
    SBL_TExpSetColorIn(chain, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_RGB, SBL_TEXP_TEX);
    for (int i = 0; i < 32; ++i) {
        SBL_TExp* next = stage();
        SBL_TExpSetColorIn(next, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_0, nullptr, SBL_TE_RGB, chain);
        chain = next;
    }
    SBL_EXPECT_PANIC(SBL_TExpMakeDag(chain, dag), "assertion \"j<SBL_TEXP_MAX_NUM\" failed");
}

TEST_F(SblTevExpressionTest, SharedSourcesAreSimplifiedOnce) {
    // Thirty stages, each reading the one before through its colour and its alpha:
    // walking every path would visit the first stage 2^30 times.
    SBL_TExp* prev = stage();
    SBL_TExpSetColorIn(prev, SBL_TE_0, nullptr, SBL_TE_RGB, SBL_TEXP_TEX, SBL_TE_RGB, SBL_TEXP_RAS, SBL_TE_0, nullptr);
    SBL_TExpSetAlphaIn(prev, SBL_TE_0, nullptr, SBL_TE_A, SBL_TEXP_TEX, SBL_TE_A, SBL_TEXP_RAS, SBL_TE_0, nullptr);
    for (int i = 0; i < 30; ++i) {
        SBL_TExp* t = stage();
        SBL_TExpSetColorIn(t, SBL_TE_RGB, prev, SBL_TE_RGB, SBL_TEXP_TEX, SBL_TE_RGB, SBL_TEXP_RAS, SBL_TE_0, nullptr);
        SBL_TExpSetAlphaIn(t, SBL_TE_A, prev, SBL_TE_A, SBL_TEXP_TEX, SBL_TE_A, SBL_TEXP_RAS, SBL_TE_0, nullptr);
        prev = t;
    }
    SBL_TExpRef(prev, SBL_TE_RGB);
    SBL_TExpRef(prev, SBL_TE_A);
    EXPECT_FALSE(SBL_TExpSimplify(prev));
    SBL_TExpDag dag[SBL_TEXP_MAX_NUM];
    EXPECT_EQ(SBL_TExpMakeDag(prev, dag), 31);
}

TEST_F(SblTevExpressionTest, ASourceWhosePartLostItsLastReaderIsSimplifiedAgain) {
    // The root lerps N to the texture by the rasterised colour and takes its alpha
    // from X. N adds the texture to the rasterised colour and reads X's colour
    // through a with c one, which drops that read once N's rules run, after X was
    // simplified through N. X's colour (Y times the rasterised colour) then has no
    // reader: reached again through the root's alpha it must drop its colour and
    // with it Y, leaving three stages.
    SBL_TExp* y = stage();
    SBL_TExpSetColorIn(y, SBL_TE_0, nullptr, SBL_TE_RGB, SBL_TEXP_TEX, SBL_TE_RGB, SBL_TEXP_RAS, SBL_TE_0, nullptr);
    SBL_TExp* x = stage();
    SBL_TExpSetColorIn(x, SBL_TE_0, nullptr, SBL_TE_RGB, y, SBL_TE_RGB, SBL_TEXP_RAS, SBL_TE_0, nullptr);
    SBL_TExpSetAlphaIn(x, SBL_TE_0, nullptr, SBL_TE_A, SBL_TEXP_TEX, SBL_TE_A, SBL_TEXP_RAS, SBL_TE_0, nullptr);
    SBL_TExp* n = stage();
    SBL_TExpSetColorIn(n, SBL_TE_RGB, x, SBL_TE_RGB, SBL_TEXP_TEX, SBL_TE_1, nullptr, SBL_TE_RGB, SBL_TEXP_RAS);
    SBL_TExp* root = stage();
    SBL_TExpSetColorIn(root, SBL_TE_RGB, n, SBL_TE_RGB, SBL_TEXP_TEX, SBL_TE_RGB, SBL_TEXP_RAS, SBL_TE_0, nullptr);
    SBL_TExpSetAlphaIn(root, SBL_TE_0, nullptr, SBL_TE_A, x, SBL_TE_A, SBL_TEXP_RAS, SBL_TE_0, nullptr);
    SBL_TExpRef(root, SBL_TE_RGB);
    SBL_TExpRef(root, SBL_TE_A);
    SBL_TExpSimplify(root);
    EXPECT_EQ(n->tev.c_in[0].exp, nullptr);
    EXPECT_EQ(x->tev.c_ref, 0u);
    EXPECT_EQ(x->tev.c_op, SBL_TE_UNDEF);
    EXPECT_EQ(y->tev.c_ref, 0u);
    SBL_TExpDag dag[SBL_TEXP_MAX_NUM];
    EXPECT_EQ(SBL_TExpMakeDag(root, dag), 3);
}

// A balanced tree of stages over `leaves` leaves, each reading two below it.
SBL_TExp* balanced(SBL_TExp** list, int leaves) {
    std::vector<SBL_TExp*> level;
    for (int i = 0; i < leaves; ++i) {
        SBL_TExp* leaf = SBL_TExpNewTev(list);
        SBL_TExpSetColorOp(leaf, 0, 0, 0, true);
        SBL_TExpSetColorIn(leaf, SBL_TE_0, nullptr, SBL_TE_RGB, SBL_TEXP_TEX, SBL_TE_RGB, SBL_TEXP_RAS, SBL_TE_0,
                           nullptr);
        level.push_back(leaf);
    }
    while (level.size() > 1) {
        std::vector<SBL_TExp*> up;
        for (size_t i = 0; i < level.size(); i += 2) {
            SBL_TExp* node = SBL_TExpNewTev(list);
            SBL_TExpSetColorOp(node, 0, 0, 0, true);
            SBL_TExpSetColorIn(node, SBL_TE_RGB, level[i], SBL_TE_RGB, SBL_TEXP_RAS, SBL_TE_0, nullptr, SBL_TE_RGB,
                               level[i + 1]);
            up.push_back(node);
        }
        level = up;
    }
    SBL_TExpRef(level[0], SBL_TE_RGB);
    return level[0];
}

TEST_F(SblTevExpressionTest, OrderSearchIsBoundedOnWideGraphs) {
    // Four leaves need three colour registers: an order is found.
    SBL_TExp* fits = balanced(&list_, 4);
    SBL_TExpDag dag[SBL_TEXP_MAX_NUM];
    int n = SBL_TExpMakeDag(fits, dag);
    EXPECT_EQ(n, 7);
    SBL_TExp* order[SBL_TEXP_MAX_NUM];
    SBL_TExpRegUsage usage{};
    EXPECT_TRUE(SBL_TExpSchedule(n, dag, order, &usage));
    EXPECT_EQ(order[0], fits);
    // Sixteen leaves need five: the orders these 31 records allow number in the
    // millions, and the bounded search gives up at once instead of trying them all.
    SBL_TExp* wide = balanced(&list_, 16);
    n = SBL_TExpMakeDag(wide, dag);
    EXPECT_EQ(n, 31);
    EXPECT_FALSE(SBL_TExpSchedule(n, dag, order, &usage));
}

}  // namespace
