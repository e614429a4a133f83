#pragma once
// GX enumeration names for log and error texts, and the colour channel that a
// channel id names.
#include <cstdint>
#include <string>

namespace platform::gx {

// "GX_VA_POS", ...; "GXAttr(26)" outside the table.
std::string attr_name(uint32_t attribute);
// "GX_U8|GX_RGB565", ...; "GXCompType(9)" outside the table.
std::string comp_type_name(uint32_t type);
// "GX_POS_XY|GX_NRM_XYZ|GX_CLR_RGB|GX_TEX_S", ...; "GXCompCnt(3)" outside the table.
std::string comp_cnt_name(uint32_t count);
// "GX_NONE", "GX_DIRECT", "GX_INDEX8", "GX_INDEX16"; "GXAttrType(5)" outside the table.
std::string attr_type_name(uint32_t type);
// "GX_COLOR0A0", ...; "GXChannelID(9)" outside the table.
std::string channel_name(uint32_t channel);
// "GX_TL_IA8", "GX_TL_RGB565", "GX_TL_RGB5A3"; "GXTlutFmt(3)" outside the table.
std::string tlut_format_name(uint32_t format);

// 0 or 1 for channel ids 0 to 5; fatal "unimplemented color channel {}" otherwise.
uint32_t color_channel_index(uint32_t channel);

}  // namespace platform::gx
