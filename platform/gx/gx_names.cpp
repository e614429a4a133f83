/*
 * Turns raw GX enumeration numbers into text for messages, by a bounds-checked lookup in one
 * constant table per enumeration. The tables are positional: an entry's place is its enumeration
 * value. A number outside its table is formatted into the text instead, so the name functions
 * accept any value. The colour channel function reduces a channel id to one of two channels and,
 * for an id it cannot reduce, builds its fatal message with the channel name function.
 */
#include "platform/gx/gx_names.h"

#include <fmt/format.h>

#include "platform/base/log.h"

namespace platform::gx {

namespace {

const platform::LogModule kLog{"platform::gx"};

}  // namespace

std::string attr_name(uint32_t attribute) {
    static const char* const kNames[26] = {
        "GX_VA_PNMTXIDX",   "GX_VA_TEX0MTXIDX", "GX_VA_TEX1MTXIDX", "GX_VA_TEX2MTXIDX",
        "GX_VA_TEX3MTXIDX", "GX_VA_TEX4MTXIDX", "GX_VA_TEX5MTXIDX", "GX_VA_TEX6MTXIDX",
        "GX_VA_TEX7MTXIDX", "GX_VA_POS",        "GX_VA_NRM",        "GX_VA_CLR0",
        "GX_VA_CLR1",       "GX_VA_TEX0",       "GX_VA_TEX1",       "GX_VA_TEX2",
        "GX_VA_TEX3",       "GX_VA_TEX4",       "GX_VA_TEX5",       "GX_VA_TEX6",
        "GX_VA_TEX7",       "GX_POS_MTX_ARRAY", "GX_NRM_MTX_ARRAY", "GX_TEX_MTX_ARRAY",
        "GX_LIGHT_ARRAY",   "GX_VA_NBT"};
    if (attribute < 26) return kNames[attribute];
    if (attribute == 255) return "GX_VA_NULL";
    return fmt::format("GXAttr({})", attribute);
}

std::string comp_type_name(uint32_t type) {
    // One number means different things for numeric and colour attributes, and the attribute is
    // not passed in, so an entry holds both readings.
    static const char* const kNames[6] = {"GX_U8|GX_RGB565",  "GX_S8|GX_RGB8",   "GX_U16|GX_RGBX8",
                                          "GX_S16|GX_RGBA4", "GX_F32|GX_RGBA6", "GX_RGBA8"};
    if (type < 6) return kNames[type];
    return fmt::format("GXCompType({})", type);
}

std::string comp_cnt_name(uint32_t count) {
    static const char* const kNames[3] = {"GX_POS_XY|GX_NRM_XYZ|GX_CLR_RGB|GX_TEX_S",
                                          "GX_POS_XYZ|GX_NRM_NBT|GX_CLR_RGBA|GX_TEX_ST", "GX_NRM_NBT3"};
    if (count < 3) return kNames[count];
    return fmt::format("GXCompCnt({})", count);
}

std::string attr_type_name(uint32_t type) {
    static const char* const kNames[4] = {"GX_NONE", "GX_DIRECT", "GX_INDEX8", "GX_INDEX16"};
    if (type < 4) return kNames[type];
    return fmt::format("GXAttrType({})", type);
}

std::string channel_name(uint32_t channel) {
    static const char* const kNames[9] = {"GX_COLOR0",     "GX_COLOR1",     "GX_ALPHA0",
                                          "GX_ALPHA1",     "GX_COLOR0A0",   "GX_COLOR1A1",
                                          "GX_COLOR_ZERO", "GX_ALPHA_BUMP", "GX_ALPHA_BUMPN"};
    if (channel < 9) return kNames[channel];
    if (channel == 255) return "GX_COLOR_NULL";
    return fmt::format("GXChannelID({})", channel);
}

std::string tlut_format_name(uint32_t format) {
    static const char* const kNames[3] = {"GX_TL_IA8", "GX_TL_RGB565", "GX_TL_RGB5A3"};
    if (format < 3) return kNames[format];
    return fmt::format("GXTlutFmt({})", format);
}

uint32_t color_channel_index(uint32_t channel) {
    // The low bit is the channel: 3 (GX_ALPHA1) gives 1 and 4 (GX_COLOR0A0) gives 0.
    if (channel <= 5) return channel & 1;
    // No value is returned after this call, so control must not come back from it.
    kLog.fatal("unimplemented color channel {}", channel_name(channel));
}

}  // namespace platform::gx
