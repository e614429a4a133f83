#include "port/src/mods/stage_names.h"

namespace {

constexpr int32_t kBaseLast = 7;
constexpr int32_t kNoText = 1;
constexpr int32_t kRetailCommentFirst = 2318, kRetailBasesPerStage = 8, kRetailNameBeforeComment = 184;
constexpr int32_t kNewStageFirst = 23, kNewStageLast = 28;
constexpr int32_t kNewCommentFirst = 5023, kNewBasesPerStage = 16, kNewNameBeforeComment = 8;

}  // namespace

int32_t stage_base_name_id(int32_t stage, int32_t base, int32_t kind) {
    if (base < 0 || base > kBaseLast || stage < 0 || stage > kNewStageLast) return kNoText;
    if (stage >= kNewStageFirst) {
        const int32_t comment = kNewCommentFirst + stage * kNewBasesPerStage + base;
        return kind == 0 ? comment - kNewNameBeforeComment : comment;
    }
    const int32_t comment = kRetailCommentFirst + stage * kRetailBasesPerStage + base;
    return kind == 0 ? comment - kRetailNameBeforeComment : comment;
}
