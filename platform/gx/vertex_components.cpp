/*
 * Turns an attribute and its type or count setting into a byte size or a component number. The two
 * results multiply to the attribute's size in a vertex: GX_VA_POS with count 1 and type 4 takes 3
 * x 4 = 12 bytes.
 */
#include "platform/gx/vertex_components.h"

#include "platform/base/log.h"
#include "platform/gx/gx.h"
#include "platform/gx/gx_names.h"

namespace platform::gx {

namespace {

const platform::LogModule kLog{"platform::gx"};

constexpr uint32_t kLastMatrixIndex = 8;

}  // namespace

uint8_t comp_type_size(uint32_t attribute, uint32_t type) {
    if (attribute <= kLastMatrixIndex) return 1;
    if (attribute == GX_VA_CLR0 || attribute == GX_VA_CLR1) {
        constexpr uint8_t kColorBytes[6] = {2, 3, 4, 2, 3, 4};
        if (type < 6) return kColorBytes[type];
    } else {
        constexpr uint8_t kBytes[5] = {1, 1, 2, 2, 4};
        if (type < 5) return kBytes[type];
    }
    kLog.fatal("comp_type_size: Unsupported component type {}", comp_type_name(type));
}

uint8_t comp_cnt_count(uint32_t attribute, uint32_t count) {
    if (attribute == GX_VA_POS && count <= 1) return count == 0 ? 2 : 3;
    if (attribute == GX_VA_NRM && count <= 2) return count == 0 ? 3 : 9;
    if (attribute >= GX_VA_TEX0 && attribute <= GX_VA_TEX7 && count <= 1) return count == 0 ? 1 : 2;
    // Position, normal and texture attributes with a bad count also get here, so they are ruled
    // out again and go on to the fatal log.
    if (attribute != GX_VA_POS && attribute != GX_VA_NRM && (attribute < GX_VA_TEX0 || attribute > GX_VA_TEX7) &&
        attribute <= GX_VA_TEX7) {
        return 1;
    }
    kLog.fatal("comp_cnt_count: Unsupported attr/cnt {} {}", attr_name(attribute), comp_cnt_name(count));
}

}  // namespace platform::gx
