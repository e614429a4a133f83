#include "platform/gx/vertex_components.h"

#include "platform/core/log.h"
#include "platform/gx/gx_names.h"

namespace platform::gx {

namespace {

const platform::LogModule kLog{"platform::gx"};

constexpr uint32_t kLastMatrixIndex = 8;
constexpr uint32_t kPosition = 9;
constexpr uint32_t kNormal = 10;
constexpr uint32_t kColor0 = 11;
constexpr uint32_t kColor1 = 12;
constexpr uint32_t kTex0 = 13;
constexpr uint32_t kTex7 = 20;

}  // namespace

uint8_t comp_type_size(uint32_t attribute, uint32_t type) {
    if (attribute <= kLastMatrixIndex) return 1;
    if (attribute == kColor0 || attribute == kColor1) {
        constexpr uint8_t kColorBytes[6] = {2, 3, 4, 2, 3, 4};
        if (type < 6) return kColorBytes[type];
    } else {
        constexpr uint8_t kBytes[5] = {1, 1, 2, 2, 4};
        if (type < 5) return kBytes[type];
    }
    kLog.fatal("comp_type_size: Unsupported component type {}", comp_type_name(type));
}

uint8_t comp_cnt_count(uint32_t attribute, uint32_t count) {
    if (attribute == kPosition && count <= 1) return count == 0 ? 2 : 3;
    if (attribute == kNormal && count <= 2) return count == 0 ? 3 : 9;
    if (attribute >= kTex0 && attribute <= kTex7 && count <= 1) return count == 0 ? 1 : 2;
    if (attribute != kPosition && attribute != kNormal && (attribute < kTex0 || attribute > kTex7) &&
        attribute <= kTex7) {
        return 1;
    }
    kLog.fatal("comp_cnt_count: Unsupported attr/cnt {} {}", attr_name(attribute), comp_cnt_name(count));
}

}  // namespace platform::gx
