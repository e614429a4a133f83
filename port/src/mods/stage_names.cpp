/*
 * Computes message ids by arithmetic alone, with one numbering for the retail stages and another
 * for the new ones.
 */
#include "port/src/mods/stage_names.h"

#include "port/core/src/game/data/new_stages.h"

namespace {

constexpr int32_t kBaseLast = 7;
constexpr int32_t kNoText = 1;
constexpr int32_t kRetailCommentFirst = 2318, kRetailBasesPerStage = 8, kRetailNameBeforeComment = 184;
constexpr int32_t kNewCommentFirst = 5023, kNewBasesPerStage = 16, kNewNameBeforeComment = 8;

}  // namespace

int32_t stage_new_base_name_id(int32_t stage, int32_t base, int32_t kind) {
    if (stage < kNewStageFirst || stage > kNewStageLast || base < 0 || base > kBaseLast) return -1;
    // Sixteen ids a stage, the eight names just below the eight descriptions: stage 23, base 0
    // gives 5023 + 368 = 5391, and its name is 5383.
    const int32_t comment = kNewCommentFirst + stage * kNewBasesPerStage + base;
    return kind == 0 ? comment - kNewNameBeforeComment : comment;
}

int32_t stage_retail_base_name_id(int32_t stage, int32_t base, int32_t kind) {
    // No range check here: stage and base must already be valid. Stage 1, base 2 gives 2328, its
    // name 2144.
    const int32_t comment = kRetailCommentFirst + stage * kRetailBasesPerStage + base;
    return kind == 0 ? comment - kRetailNameBeforeComment : comment;
}

int32_t stage_base_name_id(int32_t stage, int32_t base, int32_t kind) {
    if (base < 0 || base > kBaseLast || stage < 0 || stage > kNewStageLast) return kNoText;
    if (stage >= kNewStageFirst) return stage_new_base_name_id(stage, base, kind);
    return stage_retail_base_name_id(stage, base, kind);
}
