// TEV stages and the per-draw counts of stages and texture coordinates.
// Main thread only.
#include "game/sbl/tev.h"

#include <bit>

#include "game/sbl/class.h"
#include "game/sbl/gx_trace.h"
#include "game/sbl/video.h"
#include "platform/gx/gx.h"

namespace {

constexpr const char* kFile = "port/core/src/sysbase/baselib/tev.cpp";

// Stages requested since the last flush or reset. GX learns the number from SBL_FlushNumTevStages,
// which also clears it.
uint32_t g_stage_count = 0;
uint32_t g_texgen_count = 0;

struct Hooks {
    // Construction at program start registers the resets, so that invalidating either state also
    // drops its pending count.
    Hooks() {
        SBL_SetInvalidateHook(kSblInvalidateTevStages, [] { g_stage_count = 0; });
        SBL_SetInvalidateHook(kSblInvalidateTexGens, [] { g_texgen_count = 0; });
    }
};
const Hooks g_hooks;

}  // namespace

void SBL_ResetTevStages() { g_stage_count = 0; }
uint32_t SBL_TevStageCount() { return g_stage_count; }

uint32_t SBL_NextTevStage() {
    // Stages count from 0, so the 17th request without a flush or reset fails.
    const uint32_t stage = g_stage_count++;
    if (stage >= 16) SBL_AssertFailed(kFile, __LINE__, "0");
    return stage;
}

void SBL_FlushNumTevStages() {
    sbl_gx_trace("GXSetNumTevStages %u", g_stage_count);
    GXSetNumTevStages(g_stage_count);
    g_stage_count = 0;
}

uint32_t SBL_CountTexCoord(uint32_t coord) {
    uint32_t count;
    if (coord < 8) {
        count = coord + 1;
    } else if (coord == 255) {
        count = 0;
    } else {
        SBL_AssertFailed(kFile, __LINE__, "0");
    }
    // The highest coordinate decides, not how many were requested, because GX enables generators
    // from 0 upwards: coordinates 0 and 2 give 3. A stage without a coordinate passes 255 and
    // changes nothing.
    if (count > g_texgen_count) g_texgen_count = count;
    return count;
}

void SBL_FlushNumTexGens() {
    sbl_gx_trace("GXSetNumTexGens %u", g_texgen_count);
    GXSetNumTexGens(g_texgen_count);
    g_texgen_count = 0;
}

void SBL_SetupTevStage(const SBL_TevDesc* d) {
    sbl_gx_trace("GXSetTevOrder stage %d coord %d map %d chan %d", d->stage, d->coord, d->map, d->chan);
    GXSetTevOrder(d->stage, d->coord, d->map, d->chan);
    // Kind 0 uses a ready-made GX mode with swap table 0 for both and ignores the rest of the
    // description.
    if (d->kind == 0) {
        GXSetTevMode(d->stage, d->color_op);
        GXSetTevSwapSelect(d->stage, 0, 0);
        return;
    }
    const uint8_t cclamp = d->color_clamp ? 1 : 0, aclamp = d->alpha_clamp ? 1 : 0;
    sbl_gx_trace("GXSetTevColorOp stage %d  op %d bias %d scale %d clamp %d out %d", d->stage, d->color_op,
                 d->color_bias, d->color_scale, cclamp, d->color_out);
    GXSetTevColorOp(d->stage, d->color_op, d->color_bias, d->color_scale, cclamp, d->color_out);
    sbl_gx_trace("GXSetTevColorIn stage %d  a %d b %d c %d d %d", d->stage, d->color_a, d->color_b, d->color_c,
                 d->color_d);
    GXSetTevColorIn(d->stage, d->color_a, d->color_b, d->color_c, d->color_d);
    sbl_gx_trace("GXSetTevAlphaOp stage %d  op %d bias %d scale %d clamp %d out %d", d->stage, d->alpha_op,
                 d->alpha_bias, d->alpha_scale, aclamp, d->alpha_out);
    GXSetTevAlphaOp(d->stage, d->alpha_op, d->alpha_bias, d->alpha_scale, aclamp, d->alpha_out);
    sbl_gx_trace("GXSetTevAlphaIn stage %d  a %d b %d c %d d %d", d->stage, d->alpha_a, d->alpha_b, d->alpha_c,
                 d->alpha_d);
    GXSetTevAlphaIn(d->stage, d->alpha_a, d->alpha_b, d->alpha_c, d->alpha_d);
    GXSetTevSwapSelect(d->stage, d->ras_swap, d->tex_swap);
    sbl_gx_trace("GXSetTevKColorSel stage %d sel %d", d->stage, d->kcsel);
    GXSetTevKColorSel(d->stage, d->kcsel);
    sbl_gx_trace("GXSetTevKAlphaSel stage %d sel %d", d->stage, d->kasel);
    GXSetTevKAlphaSel(d->stage, d->kasel);
}

// The list may come in any stage order, since the count is raised to the highest stage plus one:
// stages 2 and 0 give 3. A larger count still pending would win, so a caller starting afresh
// resets first, as SBL_ShadowRender does. The flush at the end leaves the count at 0.
void SBL_SetupTevStageList(const SBL_TevDesc* list) {
    for (const SBL_TevDesc* d = list; d != nullptr; d = d->next) {
        if (d->stage >= 16) SBL_AssertFailed(kFile, __LINE__, "0");
        SBL_SetupTevStage(d);
        if (d->stage + 1u > g_stage_count) g_stage_count = d->stage + 1u;
    }
    SBL_FlushNumTevStages();
}

uint32_t SBL_CountBits(uint32_t word) { return static_cast<uint32_t>(std::popcount(word)); }
