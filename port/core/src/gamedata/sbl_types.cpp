/*
 * Describes how the 32-bit big-endian records of an SBL archive map onto host structs with native
 * pointers. Each record type has a table of rows giving file offset, host offset, scalar kind or
 * pointer form and the type pointed at, so the descriptors form a graph that starts at kSceneData
 * and kTplPalette. Callbacks in the rows tell how long a pointed-at block is and which member of a
 * union is in use. They read the host record, so its scalars must be filled in before its pointers
 * are followed. archive_selfcheck tests the rows against the file sizes.
 */
#include "port/core/src/gamedata/sbl_types.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "game/sbl/desc.h"
#include "platform/base/byte_order.h"

// The host records are the base library's descriptions; a field's host offset
// is its member's offset there, so the two can never drift apart.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

uint32_t gx_tex_buffer_size(uint16_t width, uint16_t height, uint32_t format, uint8_t mipmapped, uint8_t levels) {
    // Textures are stored in whole tiles, so the size is counted in tiles and not in texels. The
    // tile starts as 4 by 4 and the switch enlarges it for formats that pack more texels into one.
    // At 32 bytes a tile, 8 by 8 means 4 bits a texel, 8 by 4 means 8 bits and 4 by 4 means 16
    // bits.
    uint32_t bw = 4, bh = 4;
    switch (format) {
        case 0: case 8: case 14: case 0x20: case 0x30: bw = 8; bh = 8; break;
        case 1: case 2: case 9: case 0x11: case 0x22: case 0x27: case 0x28: case 0x29: case 0x2A: case 0x39:
        case 0x3A: bw = 8; bh = 4; break;
        // A format that is not listed keeps the 4 by 4 tile, so an unknown value still gets a size
        // and is not refused.
        default: break;
    }
    // Masking out 0x10 lets 6 and 0x16 share one test. Both keep the 4 by 4 tile but take 64 bytes
    // for it, which is 32 bits a texel.
    const uint32_t block = (format & ~0x10u) == 6 ? 64 : 32;
    // Both dimensions round up, since a partly used tile still takes its full size. A 10 by 10
    // image in format 0 needs 2 by 2 tiles of 8 by 8, so 128 bytes. A width or height of 0 gives
    // 0.
    auto level = [&](uint32_t w, uint32_t h) { return ((w + bw - 1) / bw) * ((h + bh - 1) / bh) * block; };
    // Only the exact value 1 asks for a mip chain. With any other value levels is ignored and the
    // base image alone is counted.
    if (mipmapped != 1) return level(width, height);
    uint32_t total = 0, w = width, h = height;
    // Adds up the chain from the largest level down. An 8x8 image in format 0 costs 32 bytes for
    // each of 8x8, 4x4, 2x2 and 1x1, because even a single texel takes a whole tile, so 4 levels
    // come to 128 bytes. With levels at 0 the loop does not run and the result is 0.
    for (uint32_t i = 0; i < levels; ++i) {
        total += level(w, h);
        // The chain ends at 1x1 even if levels is larger. Without this stop each surplus level
        // would add one more tile to the total.
        if (w == 1 && h == 1) break;
        // Halves with a floor of 1, so a long, thin image keeps one texel on its short side while
        // the other side goes on shrinking: 16x4 is followed by 8x2, 4x1, 2x1 and 1x1. Plain
        // halving would turn 1 into 0, and level would then count no tiles at all.
        w = w < 3 ? 1 : w / 2;
        h = h < 3 ? 1 : h / 2;
    }
    return total;
}

namespace {

// Views the untyped host record as a T without any check. A callback may therefore be named only
// in the row table of the type it casts to; in another table it would read unrelated members or
// run past the record.
template <typename T>
const T& as(const void* host) {
    return *static_cast<const T*>(host);
}

// The unit of a size callback follows the pointer form of its row. For kSblArray and
// kSblPointerTable it is a number of elements or entries, as here; for kSblRaw it is a number of
// bytes.
int64_t size_tplpalette_descriptors(const void* h) { return as<TplPalette>(h).count; }
// Three rows of SBL_Joint share file offset 0x10, and this selector and the next two decide which
// one applies. Bit 0x4000 picks the spline whatever bit 0x20 says, 0x20 alone picks ptcl, and with
// neither set it is dobjdesc. Exactly one of them returns 1 for any flags value; 0x4020, for
// instance, selects only the spline. Change them together, or one word could be read as two types.
int select_sbl_joint_u_dobjdesc(const void* h) { return (as<SBL_Joint>(h).flags & 0x4020) == 0; }
int select_sbl_joint_u_spline(const void* h) { return (as<SBL_Joint>(h).flags & 0x4000) != 0; }
int select_sbl_joint_u_ptcl(const void* h) {
    const uint32_t f = as<SBL_Joint>(h).flags;
    return (f & 0x20) != 0 && (f & 0x4000) == 0;
}
// The record holds no count for this array, hence the constant: three elements of kfloatx4, a
// matrix of 3 rows by 4 columns that takes 48 bytes in the file.
int64_t size_sbl_joint_mtx(const void*) { return 3; }
// Projection types 1, 2 and 3 use top and bottom; any other value, 0 included, uses no frustum
// member. Unlike the union selectors, this one switches a scalar row on or off.
int select_sbl_cobjdesc_frustum_top(const void* h) {
    const uint16_t p = as<SBL_CObjDesc>(h).common.projection_type;
    return p >= 1 && p <= 3;
}
// Narrower than the test for top and bottom. Type 1 is left out, so for it the two words at 0x38
// and 0x3C are not taken as left and right.
int select_sbl_cobjdesc_frustum_left(const void* h) {
    const uint16_t p = as<SBL_CObjDesc>(h).common.projection_type;
    return p == 2 || p == 3;
}
// The low two bits of flags give the kind of light, and attnflags then picks the record that the
// word at 0x18 leads to. Kind 2 looks only at bit 0 of attnflags, so attnflags 2 still means a
// point record. Kinds 0 and 1 match none of the three light selectors, and no row then describes
// that word.
int select_sbl_lightdesc_u_point(const void* h) {
    const SBL_LightDesc& l = as<SBL_LightDesc>(h);
    return (l.flags & 3) == 2 && (l.attnflags & 1) == 0;
}
// Kind 3 compares all of attnflags with 0, unlike kind 2. Flags 3 with attnflags 2 therefore goes
// to attn and not to spot.
int select_sbl_lightdesc_u_spot(const void* h) {
    const SBL_LightDesc& l = as<SBL_LightDesc>(h);
    return (l.flags & 3) == 3 && l.attnflags == 0;
}
// Within kinds 2 and 3 this is the exact complement of the point and spot tests, so one and only
// one of the three applies there. Its two halves have to stay in step with those tests.
int select_sbl_lightdesc_u_attn(const void* h) {
    const SBL_LightDesc& l = as<SBL_LightDesc>(h);
    return ((l.flags & 3) == 3 && l.attnflags != 0) || ((l.flags & 3) == 2 && (l.attnflags & 1) != 0);
}
// A difference between min_lod and max_lod serves as the mipmap flag here, and max_lod plus 1 is
// the number of levels. A 32x32 image in format 14 with LODs 0 to 2 takes 512 + 128 + 32 = 672
// bytes. With equal LODs only the base image counts, even if max_lod is above 0.
int64_t size_tplimage_data(const void* h) {
    const TplImage& i = as<TplImage>(h);
    return gx_tex_buffer_size(i.width, i.height, i.format, i.min_lod != i.max_lod ? 1 : 0, uint8_t(i.max_lod + 1));
}
// Palette entries are 16 bits wide, so 256 entries give 512 bytes.
int64_t size_tplclut_data(const void* h) { return int64_t(as<TplClut>(h).entries) * 2; }
// How many control points are stored for numcv depends on the curve type. Type 0 stores numcv of
// them. Type 1 adds two for each of the numcv - 1 segments, which makes 3 * numcv - 2. Every other
// type value gets two extra points in all. For numcv 4 the results are 4, 10 and 6 elements of
// kVec.
int64_t size_sbl_spline_cv(const void* h) {
    const SBL_Spline& s = as<SBL_Spline>(h);
    if (s.type == 0) return s.numcv;
    if (s.type == 1) return int64_t(s.numcv) * 3 - 2;
    return int64_t(s.numcv) + 2;
}
int64_t size_sbl_spline_seglength(const void* h) { return as<SBL_Spline>(h).numcv; }
// There is one segment fewer than numcv, so 4 gives 3 elements of kfloatx5. The result is signed:
// a numcv of 0 makes it -1, and the count for type 1 control points -2, so whatever takes these
// counts has to expect values below zero.
int64_t size_sbl_spline_segpoly(const void* h) { return int64_t(as<SBL_Spline>(h).numcv) - 1; }
// The kind sits in bits 28 to 30. Bit 31 is masked off, so 0x10000000 and 0x90000000 both give
// kind 1. The five selectors below match one kind each, 0 to 4; kinds 5 to 7 match none, and the
// word at 0x08 is then described by no row.
uint32_t robj_kind(const void* h) { return (as<SBL_RObjDesc>(h).flags >> 28) & 7; }
int select_sbl_robjdesc_u_exp(const void* h) { return robj_kind(h) == 0; }
int select_sbl_robjdesc_u_joint(const void* h) { return robj_kind(h) == 1; }
// Kind 2 differs from its neighbours: its word at 0x08 is a float and not an offset. Selecting a
// pointer row for it would take the bits of the float for a place in the archive.
int select_sbl_robjdesc_u_limit(const void* h) { return robj_kind(h) == 2; }
int select_sbl_robjdesc_u_bcexp(const void* h) { return robj_kind(h) == 3; }
int select_sbl_robjdesc_u_ik_hint(const void* h) { return robj_kind(h) == 4; }
// n_display counts blocks of 32 bytes, so 5 stands for 160 bytes of display data.
int64_t size_sbl_pobjdesc_display(const void* h) { return int64_t(as<SBL_PObjDesc>(h).n_display) * 32; }
// The two bits in 0x3000 form one number that tells the uses of the word at 0x14 apart, so this
// test and the next two compare them as a pair. With both bits set, none of the three selectors
// matches.
int select_sbl_pobjdesc_u_joint(const void* h) { return (as<SBL_PObjDesc>(h).flags & 0x3000) == 0; }
int select_sbl_pobjdesc_u_shape_set(const void* h) { return (as<SBL_PObjDesc>(h).flags & 0x3000) == 0x1000; }
int select_sbl_pobjdesc_u_envelope_p(const void* h) { return (as<SBL_PObjDesc>(h).flags & 0x3000) == 0x2000; }
// length is already in bytes, so it is passed on without scaling.
int64_t size_sbl_fobjdesc_ad(const void* h) { return as<SBL_FObjDesc>(h).length; }
// Counts the entries of the table, not the bytes of the images. n_imagetbl lies behind imagetbl,
// both in the record and in the row table, so a single pass over the rows in order would call this
// before the count had been filled in. The same holds for n_tluttbl.
int64_t size_sbl_texanim_imagetbl(const void* h) { return as<SBL_TexAnim>(h).n_imagetbl; }
int64_t size_sbl_texanim_tluttbl(const void* h) { return as<SBL_TexAnim>(h).n_tluttbl; }
// Both index tables have one entry per shape and so share nb_shape. nb_vertex_index and
// nb_normal_index do not set the number of entries.
int64_t size_sbl_shapesetdesc_vertex_idx_list(const void* h) { return as<SBL_ShapeSetDesc>(h).nb_shape; }
int64_t size_sbl_shapesetdesc_normal_idx_list(const void* h) { return as<SBL_ShapeSetDesc>(h).nb_shape; }
// Every member used here comes after image_ptr in the record, so this row too can be sized only
// once the scalars behind it are in place.
int64_t size_sbl_imagedesc_image_ptr(const void* h) {
    const SBL_ImageDesc& i = as<SBL_ImageDesc>(h);
    // maxLOD + 1 truncated toward zero, kept in 8 bits. A float that no integer holds
    // (NaN, beyond 32 bits) has no truncation in C++: it reads as one level.
    const float levels = i.maxLOD + 1.0f;
    // The comparison is false for NaN and infinities, which keeps them out of a conversion that
    // C++ leaves undefined. In range the fraction is dropped: a maxLOD of 2.7 gives 3.7 and so 3
    // levels. The step through int32_t matters, because converting a float outside the range of
    // uint8_t directly is undefined as well, while an integer simply wraps: 256 becomes 0.
    const uint8_t count = std::fabs(levels) < 2147483648.0f ? uint8_t(int32_t(levels)) : 1;
    // Only the low byte of mipmap is looked at, so 0x101 counts as mipmapped and 0x100 does not.
    // In the second case the level count has no effect.
    return gx_tex_buffer_size(i.width, i.height, i.format, (i.mipmap & 0xFF) == 1 ? 1 : 0, count);
}
// Two bytes an entry, as in size_tplclut_data, so 16 entries make 32 bytes.
int64_t size_sbl_tlutdesc_lut(const void* h) { return int64_t(as<SBL_TlutDesc>(h).n_entries) * 2; }

// The three array ends, read from the element's bytes in the archive.
int ends_sbl_vtxdesclist(const uint8_t* e) { return platform::load_be32(e) == 255; }
// The list ends at an element whose first word, the joint offset, is 0; the weight is not looked
// at. The end tests see the raw element, still big-endian and with 32-bit offsets, so a position
// used in them is a file offset and not an offsetof in the host struct.
int ends_sbl_envelopedesc(const uint8_t* e) { return platform::load_be32(e) == 0; }
// Tests the joint offset at byte 4 and not the flags in front of it. An element with flags 0 and a
// joint continues the list, while one with flags set and no joint ends it.
int ends_sbl_rvaluelist(const uint8_t* e) { return platform::load_be32(e + 4) == 0; }

}  // namespace

// The descriptors are declared before any table because the tables refer to each other in circles:
// a joint leads to SBL_DObjDesc, that to SBL_PObjDesc, and that back to a joint. The extern is
// needed too, since a const object at namespace scope would otherwise have internal linkage and
// could not be declared first and defined later. A new type needs a line here, a definition below
// and an entry in kSblTypes.
extern const SblTypeDesc kSceneData;
extern const SblTypeDesc kTplPalette;
extern const SblTypeDesc kModelSetDesc;
extern const SblTypeDesc kSceneCamera;
extern const SblTypeDesc kSceneLightSet;
extern const SblTypeDesc kSceneFogSet;
extern const SblTypeDesc kTplDescriptor;
extern const SblTypeDesc kSBL_Joint;
extern const SblTypeDesc kSBL_AnimJoint;
extern const SblTypeDesc kSBL_MatAnimJoint;
extern const SblTypeDesc kSBL_ShapeAnimJoint;
extern const SblTypeDesc kSBL_CObjDesc;
extern const SblTypeDesc kSBL_CameraAnim;
extern const SblTypeDesc kSBL_LightDesc;
extern const SblTypeDesc kSBL_FogDesc;
extern const SblTypeDesc kTplImage;
extern const SblTypeDesc kTplClut;
extern const SblTypeDesc kSBL_DObjDesc;
extern const SblTypeDesc kSBL_Spline;
extern const SblTypeDesc kfloatx4;
extern const SblTypeDesc kSBL_RObjDesc;
extern const SblTypeDesc kSBL_AObjDesc;
extern const SblTypeDesc kSBL_RObjAnimJoint;
extern const SblTypeDesc kSBL_MatAnim;
extern const SblTypeDesc kSBL_ShapeAnimDObj;
extern const SblTypeDesc kSBL_WObjDesc;
extern const SblTypeDesc kVec;
extern const SblTypeDesc kSBL_WObjAnim;
extern const SblTypeDesc kSBL_LightPointDesc;
extern const SblTypeDesc kSBL_LightSpotDesc;
extern const SblTypeDesc kSBL_LightAttn;
extern const SblTypeDesc kSBL_FogAdjDesc;
extern const SblTypeDesc kSBL_MObjDesc;
extern const SblTypeDesc kSBL_PObjDesc;
extern const SblTypeDesc kfloat;
extern const SblTypeDesc kfloatx5;
extern const SblTypeDesc kSBL_ExpDesc;
extern const SblTypeDesc kSBL_ByteCodeExpDesc;
extern const SblTypeDesc kSBL_IKHintDesc;
extern const SblTypeDesc kSBL_FObjDesc;
extern const SblTypeDesc kSBL_TexAnim;
extern const SblTypeDesc kSBL_RenderAnim;
extern const SblTypeDesc kSBL_ShapeAnim;
extern const SblTypeDesc kSBL_TObjDesc;
extern const SblTypeDesc kSBL_Material;
extern const SblTypeDesc kSBL_PEDesc;
extern const SblTypeDesc kSBL_VtxDescList;
extern const SblTypeDesc kSBL_ShapeSetDesc;
extern const SblTypeDesc kSBL_EnvelopeDesc;
extern const SblTypeDesc kSBL_RvalueList;
extern const SblTypeDesc kSBL_ImageDesc;
extern const SblTypeDesc kSBL_TlutDesc;
extern const SblTypeDesc kSBL_ChanAnim;
extern const SblTypeDesc kSBL_TevRegAnim;
extern const SblTypeDesc kSBL_TexLODDesc;
extern const SblTypeDesc kSBL_TObjTevDesc;

// SceneData
const SblFieldDesc kFields_SceneData[] = {
    {0x00, uint16_t(offsetof(SceneData, models)), kSblPointer, 1, kSblPointerTable, 0, &kModelSetDesc, nullptr, nullptr, "models", 0},
    {0x04, uint16_t(offsetof(SceneData, camera)), kSblPointer, 1, kSblStruct, 0, &kSceneCamera, nullptr, nullptr, "camera", 0},
    {0x08, uint16_t(offsetof(SceneData, lights)), kSblPointer, 1, kSblPointerTable, 0, &kSceneLightSet, nullptr, nullptr, "lights", 0},
    {0x0C, uint16_t(offsetof(SceneData, fog)), kSblPointer, 1, kSblStruct, 0, &kSceneFogSet, nullptr, nullptr, "fog", 0},
};
// The values are name, file size, host size, rows, number of rows and end test. The file size is
// fixed by the archive, the host size by the compiler: four pointers take 0x10 bytes in the file
// but 0x20 where pointers have 64 bits. The number of rows is written by hand, so a row added to
// the array has no effect until that number is raised as well.
const SblTypeDesc kSceneData = {"SceneData", 0x10, sizeof(SceneData), kFields_SceneData, 4, nullptr};

// TplPalette
const SblFieldDesc kFields_TplPalette[] = {
    {0x00, uint16_t(offsetof(TplPalette, magic)), kSblU32, 2, 0, 0, nullptr, nullptr, nullptr, "magic..count", 0},
    {0x08, uint16_t(offsetof(TplPalette, descriptors)), kSblPointer, 1, kSblArray, 0, &kTplDescriptor, size_tplpalette_descriptors, nullptr, "descriptors", 0},
};
// A row with a count above 1 covers a run of neighbouring members, here magic and count. It gives
// the host offset of the first member only, so the others must follow in the host struct in the
// same order and width, with no gap. Reordering such members in the host struct would break the
// row without a compile error.
const SblTypeDesc kTplPalette = {"TplPalette", 0xC, sizeof(TplPalette), kFields_TplPalette, 2, nullptr};

// ModelSetDesc
const SblFieldDesc kFields_ModelSetDesc[] = {
    {0x00, uint16_t(offsetof(ModelSetDesc, joint)), kSblPointer, 1, kSblStruct, 0, &kSBL_Joint, nullptr, nullptr, "joint", 0},
    {0x04, uint16_t(offsetof(ModelSetDesc, anim)), kSblPointer, 1, kSblPointerTable, 0, &kSBL_AnimJoint, nullptr, nullptr, "anim", 0},
    {0x08, uint16_t(offsetof(ModelSetDesc, matanim)), kSblPointer, 1, kSblPointerTable, 0, &kSBL_MatAnimJoint, nullptr, nullptr, "matanim", 0},
    {0x0C, uint16_t(offsetof(ModelSetDesc, shapeanim)), kSblPointer, 1, kSblPointerTable, 0, &kSBL_ShapeAnimJoint, nullptr, nullptr, "shapeanim", 0},
};
// The three animation rows are pointer tables without a size callback, and their child types have
// no end test. The record itself thus holds no count for them, unlike the tables in SBL_TexAnim.
const SblTypeDesc kModelSetDesc = {"ModelSetDesc", 0x10, sizeof(ModelSetDesc), kFields_ModelSetDesc, 4, nullptr};

// SceneCamera
const SblFieldDesc kFields_SceneCamera[] = {
    {0x00, uint16_t(offsetof(SceneCamera, cobj)), kSblPointer, 1, kSblStruct, 0, &kSBL_CObjDesc, nullptr, nullptr, "cobj", 0},
    {0x04, uint16_t(offsetof(SceneCamera, anim)), kSblPointer, 1, kSblPointerTable, 0, &kSBL_CameraAnim, nullptr, nullptr, "anim", 0},
};
const SblTypeDesc kSceneCamera = {"SceneCamera", 0x8, sizeof(SceneCamera), kFields_SceneCamera, 2, nullptr};

// SceneLightSet
const SblFieldDesc kFields_SceneLightSet[] = {
    {0x00, uint16_t(offsetof(SceneLightSet, light)), kSblPointer, 1, kSblStruct, 0, &kSBL_LightDesc, nullptr, nullptr, "light", 0},
    {0x04, uint16_t(offsetof(SceneLightSet, anim)), kSblPointer, 1, kSblOpaque, 0, nullptr, nullptr, nullptr, "anim", 0},
};
// anim is opaque: the row says that the word is a pointer but names no type for what it points at.
// SceneFogSet treats its anim in the same way.
const SblTypeDesc kSceneLightSet = {"SceneLightSet", 0x8, sizeof(SceneLightSet), kFields_SceneLightSet, 2, nullptr};

// SceneFogSet
const SblFieldDesc kFields_SceneFogSet[] = {
    {0x00, uint16_t(offsetof(SceneFogSet, fog)), kSblPointer, 1, kSblStruct, 0, &kSBL_FogDesc, nullptr, nullptr, "fog", 0},
    {0x04, uint16_t(offsetof(SceneFogSet, anim)), kSblPointer, 1, kSblOpaque, 0, nullptr, nullptr, nullptr, "anim", 0},
};
const SblTypeDesc kSceneFogSet = {"SceneFogSet", 0x8, sizeof(SceneFogSet), kFields_SceneFogSet, 2, nullptr};

// TplDescriptor
const SblFieldDesc kFields_TplDescriptor[] = {
    {0x00, uint16_t(offsetof(TplDescriptor, image)), kSblPointer, 1, kSblStruct, 0, &kTplImage, nullptr, nullptr, "image", 0},
    {0x04, uint16_t(offsetof(TplDescriptor, clut)), kSblPointer, 1, kSblStruct, 0, &kTplClut, nullptr, nullptr, "clut", 0},
};
const SblTypeDesc kTplDescriptor = {"TplDescriptor", 0x8, sizeof(TplDescriptor), kFields_TplDescriptor, 2, nullptr};

// SBL_Joint
const SblFieldDesc kFields_SBL_Joint[] = {
    {0x00, uint16_t(offsetof(SBL_Joint, class_name)), kSblPointer, 1, kSblText, 0, nullptr, nullptr, nullptr, "class_name", 0},
    {0x04, uint16_t(offsetof(SBL_Joint, flags)), kSblU32, 1, 0, 0, nullptr, nullptr, nullptr, "flags", 0},
    {0x08, uint16_t(offsetof(SBL_Joint, child)), kSblPointer, 1, kSblStruct, 0, &kSBL_Joint, nullptr, nullptr, "child", 0},
    {0x0C, uint16_t(offsetof(SBL_Joint, next)), kSblPointer, 1, kSblStruct, 0, &kSBL_Joint, nullptr, nullptr, "next", 0},
    {0x10, uint16_t(offsetof(SBL_Joint, u.dobjdesc)), kSblPointer, 1, kSblStruct, 0, &kSBL_DObjDesc, nullptr, select_sbl_joint_u_dobjdesc, "u.dobjdesc", 0},
    {0x10, uint16_t(offsetof(SBL_Joint, u.spline)), kSblPointer, 1, kSblStruct, 0, &kSBL_Spline, nullptr, select_sbl_joint_u_spline, "u.spline", 0},
    {0x10, uint16_t(offsetof(SBL_Joint, u.ptcl)), kSblPointer, 1, kSblOpaque, 0, nullptr, nullptr, select_sbl_joint_u_ptcl, "u.ptcl", 0},
    {0x14, uint16_t(offsetof(SBL_Joint, rotation.x)), kSblF32, 9, 0, 0, nullptr, nullptr, nullptr, "rotation.x..position.z", 0},
    {0x38, uint16_t(offsetof(SBL_Joint, mtx)), kSblPointer, 1, kSblArray, 0, &kfloatx4, size_sbl_joint_mtx, nullptr, "mtx", 0},
    {0x3C, uint16_t(offsetof(SBL_Joint, robjdesc)), kSblPointer, 1, kSblStruct, 0, &kSBL_RObjDesc, nullptr, nullptr, "robjdesc", 0},
};
// The three rows at 0x10 overlap because u is a union, and only their selectors keep them apart.
// The float run starts at 0x14 and fills the record up to mtx: 0x14 + 9 * 4 = 0x38. child and next
// lead back to this same descriptor, so the hierarchy of joints needs no table of its own.
const SblTypeDesc kSBL_Joint = {"SBL_Joint", 0x40, sizeof(SBL_Joint), kFields_SBL_Joint, 10, nullptr};

// SBL_AnimJoint
const SblFieldDesc kFields_SBL_AnimJoint[] = {
    {0x00, uint16_t(offsetof(SBL_AnimJoint, child)), kSblPointer, 1, kSblStruct, 0, &kSBL_AnimJoint, nullptr, nullptr, "child", 0},
    {0x04, uint16_t(offsetof(SBL_AnimJoint, next)), kSblPointer, 1, kSblStruct, 0, &kSBL_AnimJoint, nullptr, nullptr, "next", 0},
    {0x08, uint16_t(offsetof(SBL_AnimJoint, aobjdesc)), kSblPointer, 1, kSblStruct, 0, &kSBL_AObjDesc, nullptr, nullptr, "aobjdesc", 0},
    {0x0C, uint16_t(offsetof(SBL_AnimJoint, robj_anim)), kSblPointer, 1, kSblStruct, 0, &kSBL_RObjAnimJoint, nullptr, nullptr, "robj_anim", 0},
    {0x10, uint16_t(offsetof(SBL_AnimJoint, flags)), kSblU32, 1, 0, 0, nullptr, nullptr, nullptr, "flags", 0},
};
const SblTypeDesc kSBL_AnimJoint = {"SBL_AnimJoint", 0x14, sizeof(SBL_AnimJoint), kFields_SBL_AnimJoint, 5, nullptr};

// SBL_MatAnimJoint
const SblFieldDesc kFields_SBL_MatAnimJoint[] = {
    {0x00, uint16_t(offsetof(SBL_MatAnimJoint, child)), kSblPointer, 1, kSblStruct, 0, &kSBL_MatAnimJoint, nullptr, nullptr, "child", 0},
    {0x04, uint16_t(offsetof(SBL_MatAnimJoint, next)), kSblPointer, 1, kSblStruct, 0, &kSBL_MatAnimJoint, nullptr, nullptr, "next", 0},
    {0x08, uint16_t(offsetof(SBL_MatAnimJoint, matanim)), kSblPointer, 1, kSblStruct, 0, &kSBL_MatAnim, nullptr, nullptr, "matanim", 0},
};
const SblTypeDesc kSBL_MatAnimJoint = {"SBL_MatAnimJoint", 0xC, sizeof(SBL_MatAnimJoint), kFields_SBL_MatAnimJoint, 3, nullptr};

// SBL_ShapeAnimJoint
const SblFieldDesc kFields_SBL_ShapeAnimJoint[] = {
    {0x00, uint16_t(offsetof(SBL_ShapeAnimJoint, child)), kSblPointer, 1, kSblStruct, 0, &kSBL_ShapeAnimJoint, nullptr, nullptr, "child", 0},
    {0x04, uint16_t(offsetof(SBL_ShapeAnimJoint, next)), kSblPointer, 1, kSblStruct, 0, &kSBL_ShapeAnimJoint, nullptr, nullptr, "next", 0},
    {0x08, uint16_t(offsetof(SBL_ShapeAnimJoint, shapeanimdobj)), kSblPointer, 1, kSblStruct, 0, &kSBL_ShapeAnimDObj, nullptr, nullptr, "shapeanimdobj", 0},
};
const SblTypeDesc kSBL_ShapeAnimJoint = {"SBL_ShapeAnimJoint", 0xC, sizeof(SBL_ShapeAnimJoint), kFields_SBL_ShapeAnimJoint, 3, nullptr};

// SBL_CObjDesc
const SblFieldDesc kFields_SBL_CObjDesc[] = {
    {0x00, uint16_t(offsetof(SBL_CObjDesc, common.class_name)), kSblPointer, 1, kSblText, 0, nullptr, nullptr, nullptr, "common.class_name", 0},
    {0x04, uint16_t(offsetof(SBL_CObjDesc, common.flags)), kSblU16, 2, 0, 0, nullptr, nullptr, nullptr, "common.flags..common.projection_type", 0},
    {0x08, uint16_t(offsetof(SBL_CObjDesc, common.viewport.xmin)), kSblI16, 4, 0, 0, nullptr, nullptr, nullptr, "common.viewport.xmin..common.viewport.ymax", 0},
    {0x10, uint16_t(offsetof(SBL_CObjDesc, common.scissor.left)), kSblU16, 4, 0, 0, nullptr, nullptr, nullptr, "common.scissor.left..common.scissor.bottom", 0},
    {0x18, uint16_t(offsetof(SBL_CObjDesc, common.eyepos)), kSblPointer, 1, kSblStruct, 0, &kSBL_WObjDesc, nullptr, nullptr, "common.eyepos", 0},
    {0x1C, uint16_t(offsetof(SBL_CObjDesc, common.interest)), kSblPointer, 1, kSblStruct, 0, &kSBL_WObjDesc, nullptr, nullptr, "common.interest", 0},
    {0x20, uint16_t(offsetof(SBL_CObjDesc, common.roll)), kSblF32, 1, 0, 0, nullptr, nullptr, nullptr, "common.roll", 0},
    {0x24, uint16_t(offsetof(SBL_CObjDesc, common.up_vector)), kSblPointer, 1, kSblStruct, 0, &kVec, nullptr, nullptr, "common.up_vector", 0},
    {0x28, uint16_t(offsetof(SBL_CObjDesc, common.nnear)), kSblF32, 2, 0, 0, nullptr, nullptr, nullptr, "common.nnear..common.ffar", 0},
    {0x30, uint16_t(offsetof(SBL_CObjDesc, frustum.top)), kSblF32, 2, 0, 0, nullptr, nullptr, select_sbl_cobjdesc_frustum_top, "frustum.top..frustum.bottom", 0},
    {0x38, uint16_t(offsetof(SBL_CObjDesc, frustum.left)), kSblF32, 2, 0, 0, nullptr, nullptr, select_sbl_cobjdesc_frustum_left, "frustum.left..frustum.right", 0},
};
// viewport is signed and scissor unsigned, so the two runs of four stay separate rows although
// they touch at 0x10. A row has one kind for all its values, and a viewport edge of -1 read as
// unsigned would become 65535.
const SblTypeDesc kSBL_CObjDesc = {"SBL_CObjDesc", 0x40, sizeof(SBL_CObjDesc), kFields_SBL_CObjDesc, 11, nullptr};

// SBL_CameraAnim
const SblFieldDesc kFields_SBL_CameraAnim[] = {
    {0x00, uint16_t(offsetof(SBL_CameraAnim, aobjdesc)), kSblPointer, 1, kSblStruct, 0, &kSBL_AObjDesc, nullptr, nullptr, "aobjdesc", 0},
    {0x04, uint16_t(offsetof(SBL_CameraAnim, eye_anim)), kSblPointer, 1, kSblStruct, 0, &kSBL_WObjAnim, nullptr, nullptr, "eye_anim", 0},
    {0x08, uint16_t(offsetof(SBL_CameraAnim, interest_anim)), kSblPointer, 1, kSblStruct, 0, &kSBL_WObjAnim, nullptr, nullptr, "interest_anim", 0},
};
const SblTypeDesc kSBL_CameraAnim = {"SBL_CameraAnim", 0xC, sizeof(SBL_CameraAnim), kFields_SBL_CameraAnim, 3, nullptr};

// SBL_LightDesc
const SblFieldDesc kFields_SBL_LightDesc[] = {
    {0x00, uint16_t(offsetof(SBL_LightDesc, class_name)), kSblPointer, 1, kSblText, 0, nullptr, nullptr, nullptr, "class_name", 0},
    {0x04, uint16_t(offsetof(SBL_LightDesc, next)), kSblPointer, 1, kSblStruct, 0, &kSBL_LightDesc, nullptr, nullptr, "next", 0},
    {0x08, uint16_t(offsetof(SBL_LightDesc, flags)), kSblU16, 2, 0, 0, nullptr, nullptr, nullptr, "flags..attnflags", 0},
    {0x0C, uint16_t(offsetof(SBL_LightDesc, color.r)), kSblU8, 4, 0, 0, nullptr, nullptr, nullptr, "color.r..color.a", 0},
    {0x10, uint16_t(offsetof(SBL_LightDesc, position)), kSblPointer, 1, kSblStruct, 0, &kSBL_WObjDesc, nullptr, nullptr, "position", 0},
    {0x14, uint16_t(offsetof(SBL_LightDesc, interest)), kSblPointer, 1, kSblStruct, 0, &kSBL_WObjDesc, nullptr, nullptr, "interest", 0},
    {0x18, uint16_t(offsetof(SBL_LightDesc, u.point)), kSblPointer, 1, kSblStruct, 0, &kSBL_LightPointDesc, nullptr, select_sbl_lightdesc_u_point, "u.point", 0},
    {0x18, uint16_t(offsetof(SBL_LightDesc, u.spot)), kSblPointer, 1, kSblStruct, 0, &kSBL_LightSpotDesc, nullptr, select_sbl_lightdesc_u_spot, "u.spot", 0},
    {0x18, uint16_t(offsetof(SBL_LightDesc, u.attn)), kSblPointer, 1, kSblStruct, 0, &kSBL_LightAttn, nullptr, select_sbl_lightdesc_u_attn, "u.attn", 0},
};
// The colour goes over as four single bytes, which have no byte order. As one 32-bit value it
// would be swapped on a little-endian host, and r, g, b, a would end up in memory as a, b, g, r.
const SblTypeDesc kSBL_LightDesc = {"SBL_LightDesc", 0x1C, sizeof(SBL_LightDesc), kFields_SBL_LightDesc, 9, nullptr};

// SBL_FogDesc
const SblFieldDesc kFields_SBL_FogDesc[] = {
    {0x00, uint16_t(offsetof(SBL_FogDesc, type)), kSblU32, 1, 0, 0, nullptr, nullptr, nullptr, "type", 0},
    {0x04, uint16_t(offsetof(SBL_FogDesc, fogadjdesc)), kSblPointer, 1, kSblStruct, 0, &kSBL_FogAdjDesc, nullptr, nullptr, "fogadjdesc", 0},
    {0x08, uint16_t(offsetof(SBL_FogDesc, start)), kSblF32, 2, 0, 0, nullptr, nullptr, nullptr, "start..end", 0},
    {0x10, uint16_t(offsetof(SBL_FogDesc, color.r)), kSblU8, 4, 0, 0, nullptr, nullptr, nullptr, "color.r..color.a", 0},
};
const SblTypeDesc kSBL_FogDesc = {"SBL_FogDesc", 0x14, sizeof(SBL_FogDesc), kFields_SBL_FogDesc, 4, nullptr};

// TplImage
const SblFieldDesc kFields_TplImage[] = {
    {0x00, uint16_t(offsetof(TplImage, height)), kSblU16, 2, 0, 0, nullptr, nullptr, nullptr, "height..width", 0},
    {0x04, uint16_t(offsetof(TplImage, format)), kSblU32, 1, 0, 0, nullptr, nullptr, nullptr, "format", 0},
    {0x08, uint16_t(offsetof(TplImage, data)), kSblPointer, 1, kSblRaw, 0, nullptr, size_tplimage_data, nullptr, "data", 0},
    {0x0C, uint16_t(offsetof(TplImage, wrap_s)), kSblU32, 4, 0, 0, nullptr, nullptr, nullptr, "wrap_s..mag_filter", 0},
    {0x1C, uint16_t(offsetof(TplImage, lod_bias)), kSblF32, 1, 0, 0, nullptr, nullptr, nullptr, "lod_bias", 0},
    {0x20, uint16_t(offsetof(TplImage, edge_lod)), kSblU8, 4, 0, 0, nullptr, nullptr, nullptr, "edge_lod..unpacked", 0},
};
// The file holds height before width, the reverse of SBL_ImageDesc, and the run at 0x00 relies on
// the host struct doing the same. The size of data depends on the LOD bytes in the last row, so
// that row has to be handled before data is followed.
const SblTypeDesc kTplImage = {"TplImage", 0x24, sizeof(TplImage), kFields_TplImage, 6, nullptr};

// TplClut
const SblFieldDesc kFields_TplClut[] = {
    {0x00, uint16_t(offsetof(TplClut, entries)), kSblU16, 1, 0, 0, nullptr, nullptr, nullptr, "entries", 0},
    {0x02, uint16_t(offsetof(TplClut, unpacked)), kSblU8, 2, 0, 0, nullptr, nullptr, nullptr, "unpacked..pad", 0},
    {0x04, uint16_t(offsetof(TplClut, format)), kSblU32, 1, 0, 0, nullptr, nullptr, nullptr, "format", 0},
    {0x08, uint16_t(offsetof(TplClut, data)), kSblPointer, 1, kSblRaw, 0, nullptr, size_tplclut_data, nullptr, "data", 0},
};
const SblTypeDesc kTplClut = {"TplClut", 0xC, sizeof(TplClut), kFields_TplClut, 4, nullptr};

// SBL_DObjDesc
const SblFieldDesc kFields_SBL_DObjDesc[] = {
    {0x00, uint16_t(offsetof(SBL_DObjDesc, class_name)), kSblPointer, 1, kSblText, 0, nullptr, nullptr, nullptr, "class_name", 0},
    {0x04, uint16_t(offsetof(SBL_DObjDesc, next)), kSblPointer, 1, kSblStruct, 0, &kSBL_DObjDesc, nullptr, nullptr, "next", 0},
    {0x08, uint16_t(offsetof(SBL_DObjDesc, mobjdesc)), kSblPointer, 1, kSblStruct, 0, &kSBL_MObjDesc, nullptr, nullptr, "mobjdesc", 0},
    {0x0C, uint16_t(offsetof(SBL_DObjDesc, pobjdesc)), kSblPointer, 1, kSblStruct, 0, &kSBL_PObjDesc, nullptr, nullptr, "pobjdesc", 0},
};
const SblTypeDesc kSBL_DObjDesc = {"SBL_DObjDesc", 0x10, sizeof(SBL_DObjDesc), kFields_SBL_DObjDesc, 4, nullptr};

// SBL_Spline
const SblFieldDesc kFields_SBL_Spline[] = {
    {0x00, uint16_t(offsetof(SBL_Spline, type)), kSblU8, 1, 0, 0, nullptr, nullptr, nullptr, "type", 0},
    {0x02, uint16_t(offsetof(SBL_Spline, numcv)), kSblI16, 1, 0, 0, nullptr, nullptr, nullptr, "numcv", 0},
    {0x04, uint16_t(offsetof(SBL_Spline, tension)), kSblF32, 1, 0, 0, nullptr, nullptr, nullptr, "tension", 0},
    {0x08, uint16_t(offsetof(SBL_Spline, cv)), kSblPointer, 1, kSblArray, 0, &kVec, size_sbl_spline_cv, nullptr, "cv", 0},
    {0x0C, uint16_t(offsetof(SBL_Spline, totalLength)), kSblF32, 1, 0, 0, nullptr, nullptr, nullptr, "totalLength", 0},
    {0x10, uint16_t(offsetof(SBL_Spline, segLength)), kSblPointer, 1, kSblArray, 0, &kfloat, size_sbl_spline_seglength, nullptr, "segLength", 0},
    {0x14, uint16_t(offsetof(SBL_Spline, segPoly)), kSblPointer, 1, kSblArray, 0, &kfloatx5, size_sbl_spline_segpoly, nullptr, "segPoly", 0},
};
// Byte 1 is covered by no row, since type takes one byte and numcv starts at 2. All three arrays
// get their length from numcv, yet the lengths differ: numcv 4 with type 1 gives 10 control
// points, 4 segment lengths and 3 groups of five floats.
const SblTypeDesc kSBL_Spline = {"SBL_Spline", 0x18, sizeof(SBL_Spline), kFields_SBL_Spline, 7, nullptr};

// floatx4
const SblFieldDesc kFields_floatx4[] = {
    {0x00, uint16_t(offsetof(floatx4, v)), kSblF32, 4, 0, 0, nullptr, nullptr, nullptr, "v", 0},
};
// An element type for arrays, which lets size_sbl_joint_mtx count in rows of four floats rather
// than in single floats.
const SblTypeDesc kfloatx4 = {"floatx4", 0x10, sizeof(floatx4), kFields_floatx4, 1, nullptr};

// SBL_RObjDesc
const SblFieldDesc kFields_SBL_RObjDesc[] = {
    {0x00, uint16_t(offsetof(SBL_RObjDesc, next)), kSblPointer, 1, kSblStruct, 0, &kSBL_RObjDesc, nullptr, nullptr, "next", 0},
    {0x04, uint16_t(offsetof(SBL_RObjDesc, flags)), kSblU32, 1, 0, 0, nullptr, nullptr, nullptr, "flags", 0},
    {0x08, uint16_t(offsetof(SBL_RObjDesc, u.exp)), kSblPointer, 1, kSblStruct, 0, &kSBL_ExpDesc, nullptr, select_sbl_robjdesc_u_exp, "u.exp", 0},
    {0x08, uint16_t(offsetof(SBL_RObjDesc, u.bcexp)), kSblPointer, 1, kSblStruct, 0, &kSBL_ByteCodeExpDesc, nullptr, select_sbl_robjdesc_u_bcexp, "u.bcexp", 0},
    {0x08, uint16_t(offsetof(SBL_RObjDesc, u.ik_hint)), kSblPointer, 1, kSblStruct, 0, &kSBL_IKHintDesc, nullptr, select_sbl_robjdesc_u_ik_hint, "u.ik_hint", 0},
    {0x08, uint16_t(offsetof(SBL_RObjDesc, u.joint)), kSblPointer, 1, kSblReference, 0, nullptr, nullptr, select_sbl_robjdesc_u_joint, "u.joint", 0},
    {0x08, uint16_t(offsetof(SBL_RObjDesc, u.limit)), kSblF32, 1, 0, 0, nullptr, nullptr, select_sbl_robjdesc_u_limit, "u.limit", 0},
};
// Five rows share 0x08, one for each kind that robj_kind can match. u.joint is a reference without
// a child type, so it does not lead on into kSBL_Joint, whereas the joint row of SBL_EnvelopeDesc
// is a struct pointer and does.
const SblTypeDesc kSBL_RObjDesc = {"SBL_RObjDesc", 0xC, sizeof(SBL_RObjDesc), kFields_SBL_RObjDesc, 7, nullptr};

// SBL_AObjDesc
const SblFieldDesc kFields_SBL_AObjDesc[] = {
    {0x00, uint16_t(offsetof(SBL_AObjDesc, flags)), kSblU32, 1, 0, 0, nullptr, nullptr, nullptr, "flags", 0},
    {0x04, uint16_t(offsetof(SBL_AObjDesc, end_frame)), kSblF32, 1, 0, 0, nullptr, nullptr, nullptr, "end_frame", 0},
    {0x08, uint16_t(offsetof(SBL_AObjDesc, fobjdesc)), kSblPointer, 1, kSblStruct, 0, &kSBL_FObjDesc, nullptr, nullptr, "fobjdesc", 0},
    {0x0C, uint16_t(offsetof(SBL_AObjDesc, obj_id)), kSblPointer, 1, kSblReference, 0, nullptr, nullptr, nullptr, "obj_id", 0},
};
// The animation records for joints, materials, shapes, cameras and textures meet here, and
// fobjdesc leads on to the raw key data in SBL_FObjDesc. obj_id is a reference, so no type is
// given for the object it points at.
const SblTypeDesc kSBL_AObjDesc = {"SBL_AObjDesc", 0x10, sizeof(SBL_AObjDesc), kFields_SBL_AObjDesc, 4, nullptr};

// SBL_RObjAnimJoint
const SblFieldDesc kFields_SBL_RObjAnimJoint[] = {
    {0x00, uint16_t(offsetof(SBL_RObjAnimJoint, next)), kSblPointer, 1, kSblStruct, 0, &kSBL_RObjAnimJoint, nullptr, nullptr, "next", 0},
    {0x04, uint16_t(offsetof(SBL_RObjAnimJoint, aobjdesc)), kSblPointer, 1, kSblStruct, 0, &kSBL_AObjDesc, nullptr, nullptr, "aobjdesc", 0},
};
const SblTypeDesc kSBL_RObjAnimJoint = {"SBL_RObjAnimJoint", 0x8, sizeof(SBL_RObjAnimJoint), kFields_SBL_RObjAnimJoint, 2, nullptr};

// SBL_MatAnim
const SblFieldDesc kFields_SBL_MatAnim[] = {
    {0x00, uint16_t(offsetof(SBL_MatAnim, next)), kSblPointer, 1, kSblStruct, 0, &kSBL_MatAnim, nullptr, nullptr, "next", 0},
    {0x04, uint16_t(offsetof(SBL_MatAnim, aobjdesc)), kSblPointer, 1, kSblStruct, 0, &kSBL_AObjDesc, nullptr, nullptr, "aobjdesc", 0},
    {0x08, uint16_t(offsetof(SBL_MatAnim, texanim)), kSblPointer, 1, kSblStruct, 0, &kSBL_TexAnim, nullptr, nullptr, "texanim", 0},
    {0x0C, uint16_t(offsetof(SBL_MatAnim, renderanim)), kSblPointer, 1, kSblStruct, 0, &kSBL_RenderAnim, nullptr, nullptr, "renderanim", 0},
};
const SblTypeDesc kSBL_MatAnim = {"SBL_MatAnim", 0x10, sizeof(SBL_MatAnim), kFields_SBL_MatAnim, 4, nullptr};

// SBL_ShapeAnimDObj
const SblFieldDesc kFields_SBL_ShapeAnimDObj[] = {
    {0x00, uint16_t(offsetof(SBL_ShapeAnimDObj, next)), kSblPointer, 1, kSblStruct, 0, &kSBL_ShapeAnimDObj, nullptr, nullptr, "next", 0},
    {0x04, uint16_t(offsetof(SBL_ShapeAnimDObj, shapeanim)), kSblPointer, 1, kSblStruct, 0, &kSBL_ShapeAnim, nullptr, nullptr, "shapeanim", 0},
};
const SblTypeDesc kSBL_ShapeAnimDObj = {"SBL_ShapeAnimDObj", 0x8, sizeof(SBL_ShapeAnimDObj), kFields_SBL_ShapeAnimDObj, 2, nullptr};

// SBL_WObjDesc
const SblFieldDesc kFields_SBL_WObjDesc[] = {
    {0x00, uint16_t(offsetof(SBL_WObjDesc, class_name)), kSblPointer, 1, kSblText, 0, nullptr, nullptr, nullptr, "class_name", 0},
    {0x04, uint16_t(offsetof(SBL_WObjDesc, pos.x)), kSblF32, 3, 0, 0, nullptr, nullptr, nullptr, "pos.x..pos.z", 0},
    {0x10, uint16_t(offsetof(SBL_WObjDesc, robjdesc)), kSblPointer, 1, kSblStruct, 0, &kSBL_RObjDesc, nullptr, nullptr, "robjdesc", 0},
};
const SblTypeDesc kSBL_WObjDesc = {"SBL_WObjDesc", 0x14, sizeof(SBL_WObjDesc), kFields_SBL_WObjDesc, 3, nullptr};

// Vec
const SblFieldDesc kFields_Vec[] = {
    {0x00, uint16_t(offsetof(SblVec, x)), kSblF32, 3, 0, 0, nullptr, nullptr, nullptr, "x..z", 0},
};
// The host type is SblVec, while the descriptor and the name printed by archive_selfcheck say Vec.
const SblTypeDesc kVec = {"Vec", 0xC, sizeof(SblVec), kFields_Vec, 1, nullptr};

// SBL_WObjAnim
const SblFieldDesc kFields_SBL_WObjAnim[] = {
    {0x00, uint16_t(offsetof(SBL_WObjAnim, aobjdesc)), kSblPointer, 1, kSblStruct, 0, &kSBL_AObjDesc, nullptr, nullptr, "aobjdesc", 0},
    {0x04, uint16_t(offsetof(SBL_WObjAnim, robjanim)), kSblPointer, 1, kSblStruct, 0, &kSBL_RObjAnimJoint, nullptr, nullptr, "robjanim", 0},
};
const SblTypeDesc kSBL_WObjAnim = {"SBL_WObjAnim", 0x8, sizeof(SBL_WObjAnim), kFields_SBL_WObjAnim, 2, nullptr};

// SBL_LightPointDesc
const SblFieldDesc kFields_SBL_LightPointDesc[] = {
    {0x00, uint16_t(offsetof(SBL_LightPointDesc, ref_br)), kSblF32, 2, 0, 0, nullptr, nullptr, nullptr, "ref_br..ref_dist", 0},
    {0x08, uint16_t(offsetof(SBL_LightPointDesc, dist_func)), kSblU32, 1, 0, 0, nullptr, nullptr, nullptr, "dist_func", 0},
};
const SblTypeDesc kSBL_LightPointDesc = {"SBL_LightPointDesc", 0xC, sizeof(SBL_LightPointDesc), kFields_SBL_LightPointDesc, 2, nullptr};

// SBL_LightSpotDesc
const SblFieldDesc kFields_SBL_LightSpotDesc[] = {
    {0x00, uint16_t(offsetof(SBL_LightSpotDesc, cutoff)), kSblF32, 1, 0, 0, nullptr, nullptr, nullptr, "cutoff", 0},
    {0x04, uint16_t(offsetof(SBL_LightSpotDesc, spot_func)), kSblU32, 1, 0, 0, nullptr, nullptr, nullptr, "spot_func", 0},
    {0x08, uint16_t(offsetof(SBL_LightSpotDesc, ref_br)), kSblF32, 2, 0, 0, nullptr, nullptr, nullptr, "ref_br..ref_dist", 0},
    {0x10, uint16_t(offsetof(SBL_LightSpotDesc, dist_func)), kSblU32, 1, 0, 0, nullptr, nullptr, nullptr, "dist_func", 0},
};
// The floats are split into two rows because spot_func, a 32-bit integer, lies between them and a
// row can hold only one kind.
const SblTypeDesc kSBL_LightSpotDesc = {"SBL_LightSpotDesc", 0x14, sizeof(SBL_LightSpotDesc), kFields_SBL_LightSpotDesc, 4, nullptr};

// SBL_LightAttn
const SblFieldDesc kFields_SBL_LightAttn[] = {
    {0x00, uint16_t(offsetof(SBL_LightAttn, a0)), kSblF32, 6, 0, 0, nullptr, nullptr, nullptr, "a0..k2", 0},
};
const SblTypeDesc kSBL_LightAttn = {"SBL_LightAttn", 0x18, sizeof(SBL_LightAttn), kFields_SBL_LightAttn, 1, nullptr};

// SBL_FogAdjDesc
const SblFieldDesc kFields_SBL_FogAdjDesc[] = {
    {0x00, uint16_t(offsetof(SBL_FogAdjDesc, flags)), kSblU32, 1, 0, 0, nullptr, nullptr, nullptr, "flags", 0},
    {0x04, uint16_t(offsetof(SBL_FogAdjDesc, center)), kSblU16, 2, 0, 0, nullptr, nullptr, nullptr, "center..width", 0},
    {0x08, uint16_t(offsetof(SBL_FogAdjDesc, mtx)), kSblF32, 16, 0, 0, nullptr, nullptr, nullptr, "mtx", 0},
};
const SblTypeDesc kSBL_FogAdjDesc = {"SBL_FogAdjDesc", 0x48, sizeof(SBL_FogAdjDesc), kFields_SBL_FogAdjDesc, 3, nullptr};

// SBL_MObjDesc
const SblFieldDesc kFields_SBL_MObjDesc[] = {
    {0x00, uint16_t(offsetof(SBL_MObjDesc, class_name)), kSblPointer, 1, kSblText, 0, nullptr, nullptr, nullptr, "class_name", 0},
    {0x04, uint16_t(offsetof(SBL_MObjDesc, rendermode)), kSblU32, 1, 0, 0, nullptr, nullptr, nullptr, "rendermode", 0},
    {0x08, uint16_t(offsetof(SBL_MObjDesc, texdesc)), kSblPointer, 1, kSblStruct, 0, &kSBL_TObjDesc, nullptr, nullptr, "texdesc", 0},
    {0x0C, uint16_t(offsetof(SBL_MObjDesc, mat)), kSblPointer, 1, kSblStruct, 0, &kSBL_Material, nullptr, nullptr, "mat", 0},
    {0x10, uint16_t(offsetof(SBL_MObjDesc, renderdesc)), kSblPointer, 1, kSblOpaque, 0, nullptr, nullptr, nullptr, "renderdesc", 0},
    {0x14, uint16_t(offsetof(SBL_MObjDesc, pedesc)), kSblPointer, 1, kSblStruct, 0, &kSBL_PEDesc, nullptr, nullptr, "pedesc", 0},
};
const SblTypeDesc kSBL_MObjDesc = {"SBL_MObjDesc", 0x18, sizeof(SBL_MObjDesc), kFields_SBL_MObjDesc, 6, nullptr};

// SBL_PObjDesc
const SblFieldDesc kFields_SBL_PObjDesc[] = {
    {0x00, uint16_t(offsetof(SBL_PObjDesc, class_name)), kSblPointer, 1, kSblText, 0, nullptr, nullptr, nullptr, "class_name", 0},
    {0x04, uint16_t(offsetof(SBL_PObjDesc, next)), kSblPointer, 1, kSblStruct, 0, &kSBL_PObjDesc, nullptr, nullptr, "next", 0},
    {0x08, uint16_t(offsetof(SBL_PObjDesc, verts)), kSblPointer, 1, kSblArray, 0, &kSBL_VtxDescList, nullptr, nullptr, "verts", 0},
    {0x0C, uint16_t(offsetof(SBL_PObjDesc, flags)), kSblU16, 2, 0, 0, nullptr, nullptr, nullptr, "flags..n_display", 0},
    {0x10, uint16_t(offsetof(SBL_PObjDesc, display)), kSblPointer, 1, kSblRaw, 0, nullptr, size_sbl_pobjdesc_display, nullptr, "display", 0},
    {0x14, uint16_t(offsetof(SBL_PObjDesc, u.joint)), kSblPointer, 1, kSblStruct, 0, &kSBL_Joint, nullptr, select_sbl_pobjdesc_u_joint, "u.joint", 0},
    {0x14, uint16_t(offsetof(SBL_PObjDesc, u.shape_set)), kSblPointer, 1, kSblStruct, 0, &kSBL_ShapeSetDesc, nullptr, select_sbl_pobjdesc_u_shape_set, "u.shape_set", 0},
    {0x14, uint16_t(offsetof(SBL_PObjDesc, u.envelope_p)), kSblPointer, 1, kSblArrayTable, 0, &kSBL_EnvelopeDesc, nullptr, select_sbl_pobjdesc_u_envelope_p, "u.envelope_p", 0},
};
// verts has no size callback, so its length comes from the end test of its child type.
// u.envelope_p is a table of arrays: each entry leads to a list of SBL_EnvelopeDesc that is closed
// by its own end test. flags decides which row applies at 0x14 and n_display sizes display, so
// both must be known before either pointer is followed.
const SblTypeDesc kSBL_PObjDesc = {"SBL_PObjDesc", 0x18, sizeof(SBL_PObjDesc), kFields_SBL_PObjDesc, 8, nullptr};

// float
const SblFieldDesc kFields_float[] = {
    {0x00, uint16_t(0), kSblF32, 1, 0, 0, nullptr, nullptr, nullptr, "v", 0},
};
// A bare float has no member to take an offset from, so the host offset is written as 0. This is
// the element type for segLength in SBL_Spline.
const SblTypeDesc kfloat = {"float", 0x4, sizeof(float), kFields_float, 1, nullptr};

// floatx5
const SblFieldDesc kFields_floatx5[] = {
    {0x00, uint16_t(offsetof(floatx5, v)), kSblF32, 5, 0, 0, nullptr, nullptr, nullptr, "v", 0},
};
const SblTypeDesc kfloatx5 = {"floatx5", 0x14, sizeof(floatx5), kFields_floatx5, 1, nullptr};

// SBL_ExpDesc
const SblFieldDesc kFields_SBL_ExpDesc[] = {
    {0x00, uint16_t(offsetof(SBL_ExpDesc, func)), kSblPointer, 1, kSblOpaque, 0, nullptr, nullptr, nullptr, "func", 0},
    {0x04, uint16_t(offsetof(SBL_ExpDesc, rvalue)), kSblPointer, 1, kSblArray, 0, &kSBL_RvalueList, nullptr, nullptr, "rvalue", 0},
};
const SblTypeDesc kSBL_ExpDesc = {"SBL_ExpDesc", 0x8, sizeof(SBL_ExpDesc), kFields_SBL_ExpDesc, 2, nullptr};

// SBL_ByteCodeExpDesc
const SblFieldDesc kFields_SBL_ByteCodeExpDesc[] = {
    {0x00, uint16_t(offsetof(SBL_ByteCodeExpDesc, bytecode)), kSblPointer, 1, kSblRaw, 0, nullptr, nullptr, nullptr, "bytecode", 0},
    {0x04, uint16_t(offsetof(SBL_ByteCodeExpDesc, rvalue)), kSblPointer, 1, kSblArray, 0, &kSBL_RvalueList, nullptr, nullptr, "rvalue", 0},
};
// bytecode is raw data with neither a size callback nor an extent flag, so nothing in this record
// tells how long it is. rvalue is an array that runs until ends_sbl_rvaluelist finds an element
// without a joint.
const SblTypeDesc kSBL_ByteCodeExpDesc = {"SBL_ByteCodeExpDesc", 0x8, sizeof(SBL_ByteCodeExpDesc), kFields_SBL_ByteCodeExpDesc, 2, nullptr};

// SBL_IKHintDesc
const SblFieldDesc kFields_SBL_IKHintDesc[] = {
    {0x00, uint16_t(offsetof(SBL_IKHintDesc, bone_length)), kSblF32, 2, 0, 0, nullptr, nullptr, nullptr, "bone_length..rotate_x", 0},
};
const SblTypeDesc kSBL_IKHintDesc = {"SBL_IKHintDesc", 0x8, sizeof(SBL_IKHintDesc), kFields_SBL_IKHintDesc, 1, nullptr};

// SBL_FObjDesc
const SblFieldDesc kFields_SBL_FObjDesc[] = {
    {0x00, uint16_t(offsetof(SBL_FObjDesc, next)), kSblPointer, 1, kSblStruct, 0, &kSBL_FObjDesc, nullptr, nullptr, "next", 0},
    {0x04, uint16_t(offsetof(SBL_FObjDesc, length)), kSblU32, 1, 0, 0, nullptr, nullptr, nullptr, "length", 0},
    {0x08, uint16_t(offsetof(SBL_FObjDesc, startframe)), kSblF32, 1, 0, 0, nullptr, nullptr, nullptr, "startframe", 0},
    {0x0C, uint16_t(offsetof(SBL_FObjDesc, type)), kSblU8, 4, 0, 0, nullptr, nullptr, nullptr, "type..dummy0", 0},
    {0x10, uint16_t(offsetof(SBL_FObjDesc, ad)), kSblPointer, 1, kSblRaw, 0, nullptr, size_sbl_fobjdesc_ad, nullptr, "ad", 0},
};
// next chains several tracks under one SBL_AObjDesc. The four values from type to dummy0 are
// single bytes, so they are copied in file order and need no swapping.
const SblTypeDesc kSBL_FObjDesc = {"SBL_FObjDesc", 0x14, sizeof(SBL_FObjDesc), kFields_SBL_FObjDesc, 5, nullptr};

// SBL_TexAnim
const SblFieldDesc kFields_SBL_TexAnim[] = {
    {0x00, uint16_t(offsetof(SBL_TexAnim, next)), kSblPointer, 1, kSblStruct, 0, &kSBL_TexAnim, nullptr, nullptr, "next", 0},
    {0x04, uint16_t(offsetof(SBL_TexAnim, id)), kSblU32, 1, 0, 0, nullptr, nullptr, nullptr, "id", 0},
    {0x08, uint16_t(offsetof(SBL_TexAnim, aobjdesc)), kSblPointer, 1, kSblStruct, 0, &kSBL_AObjDesc, nullptr, nullptr, "aobjdesc", 0},
    {0x0C, uint16_t(offsetof(SBL_TexAnim, imagetbl)), kSblPointer, 1, kSblPointerTable, 0, &kSBL_ImageDesc, size_sbl_texanim_imagetbl, nullptr, "imagetbl", 0},
    {0x10, uint16_t(offsetof(SBL_TexAnim, tluttbl)), kSblPointer, 1, kSblPointerTable, 0, &kSBL_TlutDesc, size_sbl_texanim_tluttbl, nullptr, "tluttbl", 0},
    {0x14, uint16_t(offsetof(SBL_TexAnim, n_imagetbl)), kSblU16, 2, 0, 0, nullptr, nullptr, nullptr, "n_imagetbl..n_tluttbl", 0},
};
// The two counts form the last row although the tables in front of them depend on those counts.
// Moving that row up would not change the layout, because each row carries its own offsets.
const SblTypeDesc kSBL_TexAnim = {"SBL_TexAnim", 0x18, sizeof(SBL_TexAnim), kFields_SBL_TexAnim, 6, nullptr};

// SBL_RenderAnim
const SblFieldDesc kFields_SBL_RenderAnim[] = {
    {0x00, uint16_t(offsetof(SBL_RenderAnim, chananim)), kSblPointer, 1, kSblStruct, 0, &kSBL_ChanAnim, nullptr, nullptr, "chananim", 0},
    {0x04, uint16_t(offsetof(SBL_RenderAnim, reganim)), kSblPointer, 1, kSblStruct, 0, &kSBL_TevRegAnim, nullptr, nullptr, "reganim", 0},
};
const SblTypeDesc kSBL_RenderAnim = {"SBL_RenderAnim", 0x8, sizeof(SBL_RenderAnim), kFields_SBL_RenderAnim, 2, nullptr};

// SBL_ShapeAnim
const SblFieldDesc kFields_SBL_ShapeAnim[] = {
    {0x00, uint16_t(offsetof(SBL_ShapeAnim, next)), kSblPointer, 1, kSblStruct, 0, &kSBL_ShapeAnim, nullptr, nullptr, "next", 0},
    {0x04, uint16_t(offsetof(SBL_ShapeAnim, aobjdesc)), kSblPointer, 1, kSblStruct, 0, &kSBL_AObjDesc, nullptr, nullptr, "aobjdesc", 0},
};
const SblTypeDesc kSBL_ShapeAnim = {"SBL_ShapeAnim", 0x8, sizeof(SBL_ShapeAnim), kFields_SBL_ShapeAnim, 2, nullptr};

// SBL_TObjDesc
const SblFieldDesc kFields_SBL_TObjDesc[] = {
    {0x00, uint16_t(offsetof(SBL_TObjDesc, class_name)), kSblPointer, 1, kSblText, 0, nullptr, nullptr, nullptr, "class_name", 0},
    {0x04, uint16_t(offsetof(SBL_TObjDesc, next)), kSblPointer, 1, kSblStruct, 0, &kSBL_TObjDesc, nullptr, nullptr, "next", 0},
    {0x08, uint16_t(offsetof(SBL_TObjDesc, id)), kSblU32, 2, 0, 0, nullptr, nullptr, nullptr, "id..src", 0},
    {0x10, uint16_t(offsetof(SBL_TObjDesc, rotate.x)), kSblF32, 9, 0, 0, nullptr, nullptr, nullptr, "rotate.x..translate.z", 0},
    {0x34, uint16_t(offsetof(SBL_TObjDesc, wrap_s)), kSblU32, 2, 0, 0, nullptr, nullptr, nullptr, "wrap_s..wrap_t", 0},
    {0x3C, uint16_t(offsetof(SBL_TObjDesc, repeat_s)), kSblU8, 2, 0, 0, nullptr, nullptr, nullptr, "repeat_s..repeat_t", 0},
    {0x40, uint16_t(offsetof(SBL_TObjDesc, blend_flags)), kSblU32, 1, 0, 0, nullptr, nullptr, nullptr, "blend_flags", 0},
    {0x44, uint16_t(offsetof(SBL_TObjDesc, blending)), kSblF32, 1, 0, 0, nullptr, nullptr, nullptr, "blending", 0},
    {0x48, uint16_t(offsetof(SBL_TObjDesc, magFilt)), kSblU32, 1, 0, 0, nullptr, nullptr, nullptr, "magFilt", 0},
    {0x4C, uint16_t(offsetof(SBL_TObjDesc, imagedesc)), kSblPointer, 1, kSblStruct, 0, &kSBL_ImageDesc, nullptr, nullptr, "imagedesc", 0},
    {0x50, uint16_t(offsetof(SBL_TObjDesc, tlutdesc)), kSblPointer, 1, kSblStruct, 0, &kSBL_TlutDesc, nullptr, nullptr, "tlutdesc", 0},
    {0x54, uint16_t(offsetof(SBL_TObjDesc, lod)), kSblPointer, 1, kSblStruct, 0, &kSBL_TexLODDesc, nullptr, nullptr, "lod", 0},
    {0x58, uint16_t(offsetof(SBL_TObjDesc, tev)), kSblPointer, 1, kSblStruct, 0, &kSBL_TObjTevDesc, nullptr, nullptr, "tev", 0},
};
// Bytes 0x3E and 0x3F are covered by no row: repeat_s and repeat_t take two bytes and blend_flags
// starts at 0x40. id and src go over as a run of two 32-bit values, and so do wrap_s and wrap_t,
// so these members have to be 4 bytes wide in the host struct as well. The nine floats from 0x10
// end exactly at wrap_s, 0x34.
const SblTypeDesc kSBL_TObjDesc = {"SBL_TObjDesc", 0x5C, sizeof(SBL_TObjDesc), kFields_SBL_TObjDesc, 13, nullptr};

// SBL_Material
const SblFieldDesc kFields_SBL_Material[] = {
    {0x00, uint16_t(offsetof(SBL_Material, ambient.r)), kSblU8, 12, 0, 0, nullptr, nullptr, nullptr, "ambient.r..specular.a", 0},
    {0x0C, uint16_t(offsetof(SBL_Material, alpha)), kSblF32, 2, 0, 0, nullptr, nullptr, nullptr, "alpha..shininess", 0},
};
// Twelve single bytes hold three colours of four channels each, from ambient to specular, and the
// two floats start right behind them at 0x0C.
const SblTypeDesc kSBL_Material = {"SBL_Material", 0x14, sizeof(SBL_Material), kFields_SBL_Material, 2, nullptr};

// SBL_PEDesc
const SblFieldDesc kFields_SBL_PEDesc[] = {
    {0x00, uint16_t(offsetof(SBL_PEDesc, flags)), kSblU8, 12, 0, 0, nullptr, nullptr, nullptr, "flags..alpha_comp1", 0},
};
const SblTypeDesc kSBL_PEDesc = {"SBL_PEDesc", 0xC, sizeof(SBL_PEDesc), kFields_SBL_PEDesc, 1, nullptr};

// SBL_VtxDescList
const SblFieldDesc kFields_SBL_VtxDescList[] = {
    {0x00, uint16_t(offsetof(SBL_VtxDescList, attr)), kSblU32, 4, 0, 0, nullptr, nullptr, nullptr, "attr..comp_type", 0},
    {0x10, uint16_t(offsetof(SBL_VtxDescList, frac)), kSblU8, 1, 0, 0, nullptr, nullptr, nullptr, "frac", 0},
    {0x12, uint16_t(offsetof(SBL_VtxDescList, stride)), kSblU16, 1, 0, 0, nullptr, nullptr, nullptr, "stride", 0},
    {0x14, uint16_t(offsetof(SBL_VtxDescList, vertex)), kSblPointer, 1, kSblRaw, 0, nullptr, nullptr, nullptr, "vertex", kSblFlagExtent},
};
// The end test closes the list at an element whose attr is 255. vertex has no size callback, since
// the record does not state how much data it points at; kSblFlagExtent asks for the extent to be
// recorded instead. Byte 0x11 between frac and stride is padding that no row covers.
const SblTypeDesc kSBL_VtxDescList = {"SBL_VtxDescList", 0x18, sizeof(SBL_VtxDescList), kFields_SBL_VtxDescList, 4, ends_sbl_vtxdesclist};

// SBL_ShapeSetDesc
const SblFieldDesc kFields_SBL_ShapeSetDesc[] = {
    {0x00, uint16_t(offsetof(SBL_ShapeSetDesc, flags)), kSblU16, 2, 0, 0, nullptr, nullptr, nullptr, "flags..nb_shape", 0},
    {0x04, uint16_t(offsetof(SBL_ShapeSetDesc, nb_vertex_index)), kSblI32, 1, 0, 0, nullptr, nullptr, nullptr, "nb_vertex_index", 0},
    {0x08, uint16_t(offsetof(SBL_ShapeSetDesc, vertex_desc)), kSblPointer, 1, kSblArray, 0, &kSBL_VtxDescList, nullptr, nullptr, "vertex_desc", 0},
    {0x0C, uint16_t(offsetof(SBL_ShapeSetDesc, vertex_idx_list)), kSblPointer, 1, kSblPointerTable, 0, nullptr, size_sbl_shapesetdesc_vertex_idx_list, nullptr, "vertex_idx_list", 0},
    {0x10, uint16_t(offsetof(SBL_ShapeSetDesc, nb_normal_index)), kSblI32, 1, 0, 0, nullptr, nullptr, nullptr, "nb_normal_index", 0},
    {0x14, uint16_t(offsetof(SBL_ShapeSetDesc, normal_desc)), kSblPointer, 1, kSblArray, 0, &kSBL_VtxDescList, nullptr, nullptr, "normal_desc", 0},
    {0x18, uint16_t(offsetof(SBL_ShapeSetDesc, normal_idx_list)), kSblPointer, 1, kSblPointerTable, 0, nullptr, size_sbl_shapesetdesc_normal_idx_list, nullptr, "normal_idx_list", 0},
};
// The two index tables have a null child, so their entries point at data for which no type is
// described. vertex_desc and normal_desc have no count either and rely on the attr value 255 to
// end the list, exactly as verts in SBL_PObjDesc does.
const SblTypeDesc kSBL_ShapeSetDesc = {"SBL_ShapeSetDesc", 0x1C, sizeof(SBL_ShapeSetDesc), kFields_SBL_ShapeSetDesc, 7, nullptr};

// SBL_EnvelopeDesc
const SblFieldDesc kFields_SBL_EnvelopeDesc[] = {
    {0x00, uint16_t(offsetof(SBL_EnvelopeDesc, joint)), kSblPointer, 1, kSblStruct, 0, &kSBL_Joint, nullptr, nullptr, "joint", 0},
    {0x04, uint16_t(offsetof(SBL_EnvelopeDesc, weight)), kSblF32, 1, 0, 0, nullptr, nullptr, nullptr, "weight", 0},
};
// Because joint is a struct pointer to kSBL_Joint, the same joint can be reached both from here
// and through the child and next links of the joint tree.
const SblTypeDesc kSBL_EnvelopeDesc = {"SBL_EnvelopeDesc", 0x8, sizeof(SBL_EnvelopeDesc), kFields_SBL_EnvelopeDesc, 2, ends_sbl_envelopedesc};

// SBL_RvalueList
const SblFieldDesc kFields_SBL_RvalueList[] = {
    {0x00, uint16_t(offsetof(SBL_RvalueList, flags)), kSblU32, 1, 0, 0, nullptr, nullptr, nullptr, "flags", 0},
    {0x04, uint16_t(offsetof(SBL_RvalueList, joint)), kSblPointer, 1, kSblReference, 0, nullptr, nullptr, nullptr, "joint", 0},
};
const SblTypeDesc kSBL_RvalueList = {"SBL_RvalueList", 0x8, sizeof(SBL_RvalueList), kFields_SBL_RvalueList, 2, ends_sbl_rvaluelist};

// SBL_ImageDesc
const SblFieldDesc kFields_SBL_ImageDesc[] = {
    {0x00, uint16_t(offsetof(SBL_ImageDesc, image_ptr)), kSblPointer, 1, kSblRaw, 0, nullptr, size_sbl_imagedesc_image_ptr, nullptr, "image_ptr", 0},
    {0x04, uint16_t(offsetof(SBL_ImageDesc, width)), kSblU16, 2, 0, 0, nullptr, nullptr, nullptr, "width..height", 0},
    {0x08, uint16_t(offsetof(SBL_ImageDesc, format)), kSblU32, 1, 0, 0, nullptr, nullptr, nullptr, "format", 0},
    {0x0C, uint16_t(offsetof(SBL_ImageDesc, mipmap)), kSblU32, 1, 0, 0, nullptr, nullptr, nullptr, "mipmap", 0},
    {0x10, uint16_t(offsetof(SBL_ImageDesc, minLOD)), kSblF32, 2, 0, 0, nullptr, nullptr, nullptr, "minLOD..maxLOD", 0},
};
const SblTypeDesc kSBL_ImageDesc = {"SBL_ImageDesc", 0x18, sizeof(SBL_ImageDesc), kFields_SBL_ImageDesc, 5, nullptr};

// SBL_TlutDesc
const SblFieldDesc kFields_SBL_TlutDesc[] = {
    {0x00, uint16_t(offsetof(SBL_TlutDesc, lut)), kSblPointer, 1, kSblRaw, 0, nullptr, size_sbl_tlutdesc_lut, nullptr, "lut", 0},
    {0x04, uint16_t(offsetof(SBL_TlutDesc, fmt)), kSblU32, 1, 0, 0, nullptr, nullptr, nullptr, "fmt", 0},
    {0x08, uint16_t(offsetof(SBL_TlutDesc, tlut_name)), kSblU32, 1, 0, 0, nullptr, nullptr, nullptr, "tlut_name", 0},
    {0x0C, uint16_t(offsetof(SBL_TlutDesc, n_entries)), kSblU16, 1, 0, 0, nullptr, nullptr, nullptr, "n_entries", 0},
};
// n_entries ends at 0x0E while the file size is 0x10, so the last two bytes are padding. The size
// has to include them, as it is the full extent of the record in the file and not the end of its
// last row.
const SblTypeDesc kSBL_TlutDesc = {"SBL_TlutDesc", 0x10, sizeof(SBL_TlutDesc), kFields_SBL_TlutDesc, 4, nullptr};

// SBL_ChanAnim
const SblFieldDesc kFields_SBL_ChanAnim[] = {
    {0x00, uint16_t(offsetof(SBL_ChanAnim, next)), kSblPointer, 1, kSblStruct, 0, &kSBL_ChanAnim, nullptr, nullptr, "next", 0},
    {0x04, uint16_t(offsetof(SBL_ChanAnim, aobjdesc)), kSblPointer, 1, kSblStruct, 0, &kSBL_AObjDesc, nullptr, nullptr, "aobjdesc", 0},
};
const SblTypeDesc kSBL_ChanAnim = {"SBL_ChanAnim", 0x8, sizeof(SBL_ChanAnim), kFields_SBL_ChanAnim, 2, nullptr};

// SBL_TevRegAnim
const SblFieldDesc kFields_SBL_TevRegAnim[] = {
    {0x00, uint16_t(offsetof(SBL_TevRegAnim, next)), kSblPointer, 1, kSblStruct, 0, &kSBL_TevRegAnim, nullptr, nullptr, "next", 0},
    {0x04, uint16_t(offsetof(SBL_TevRegAnim, aobjdesc)), kSblPointer, 1, kSblStruct, 0, &kSBL_AObjDesc, nullptr, nullptr, "aobjdesc", 0},
};
const SblTypeDesc kSBL_TevRegAnim = {"SBL_TevRegAnim", 0x8, sizeof(SBL_TevRegAnim), kFields_SBL_TevRegAnim, 2, nullptr};

// SBL_TexLODDesc
const SblFieldDesc kFields_SBL_TexLODDesc[] = {
    {0x00, uint16_t(offsetof(SBL_TexLODDesc, minFilt)), kSblU32, 1, 0, 0, nullptr, nullptr, nullptr, "minFilt", 0},
    {0x04, uint16_t(offsetof(SBL_TexLODDesc, LODBias)), kSblF32, 1, 0, 0, nullptr, nullptr, nullptr, "LODBias", 0},
    {0x08, uint16_t(offsetof(SBL_TexLODDesc, bias_clamp)), kSblU8, 2, 0, 0, nullptr, nullptr, nullptr, "bias_clamp..edgeLODEnable", 0},
    {0x0C, uint16_t(offsetof(SBL_TexLODDesc, max_anisotropy)), kSblU32, 1, 0, 0, nullptr, nullptr, nullptr, "max_anisotropy", 0},
};
// bias_clamp and edgeLODEnable are two single bytes at 0x08, and max_anisotropy starts at 0x0C.
// The two bytes in between belong to no row.
const SblTypeDesc kSBL_TexLODDesc = {"SBL_TexLODDesc", 0x10, sizeof(SBL_TexLODDesc), kFields_SBL_TexLODDesc, 4, nullptr};

// SBL_TObjTevDesc
const SblFieldDesc kFields_SBL_TObjTevDesc[] = {
    {0x00, uint16_t(offsetof(SBL_TObjTevDesc, color_op)), kSblU8, 28, 0, 0, nullptr, nullptr, nullptr, "color_op..tev1.a", 0},
    {0x1C, uint16_t(offsetof(SBL_TObjTevDesc, active)), kSblU32, 1, 0, 0, nullptr, nullptr, nullptr, "active", 0},
};
// The run of 28 bytes reaches from color_op through the colours to tev1.a and ends at 0x1C, where
// active begins. It holds only while each of those members is one byte wide on the host and none
// is inserted between them.
const SblTypeDesc kSBL_TObjTevDesc = {"SBL_TObjTevDesc", 0x20, sizeof(SBL_TObjTevDesc), kFields_SBL_TObjTevDesc, 2, nullptr};

// Lists the 56 descriptors in the order of their declarations above, with the two roots in front.
// The bound comes from kSblTypeCount: more entries than that do not compile, but fewer leave null
// pointers at the end, which archive_selfcheck would dereference. Raise the count and add the
// entry together.
const SblTypeDesc* const kSblTypes[kSblTypeCount] = {
    &kSceneData,
    &kTplPalette,
    &kModelSetDesc,
    &kSceneCamera,
    &kSceneLightSet,
    &kSceneFogSet,
    &kTplDescriptor,
    &kSBL_Joint,
    &kSBL_AnimJoint,
    &kSBL_MatAnimJoint,
    &kSBL_ShapeAnimJoint,
    &kSBL_CObjDesc,
    &kSBL_CameraAnim,
    &kSBL_LightDesc,
    &kSBL_FogDesc,
    &kTplImage,
    &kTplClut,
    &kSBL_DObjDesc,
    &kSBL_Spline,
    &kfloatx4,
    &kSBL_RObjDesc,
    &kSBL_AObjDesc,
    &kSBL_RObjAnimJoint,
    &kSBL_MatAnim,
    &kSBL_ShapeAnimDObj,
    &kSBL_WObjDesc,
    &kVec,
    &kSBL_WObjAnim,
    &kSBL_LightPointDesc,
    &kSBL_LightSpotDesc,
    &kSBL_LightAttn,
    &kSBL_FogAdjDesc,
    &kSBL_MObjDesc,
    &kSBL_PObjDesc,
    &kfloat,
    &kfloatx5,
    &kSBL_ExpDesc,
    &kSBL_ByteCodeExpDesc,
    &kSBL_IKHintDesc,
    &kSBL_FObjDesc,
    &kSBL_TexAnim,
    &kSBL_RenderAnim,
    &kSBL_ShapeAnim,
    &kSBL_TObjDesc,
    &kSBL_Material,
    &kSBL_PEDesc,
    &kSBL_VtxDescList,
    &kSBL_ShapeSetDesc,
    &kSBL_EnvelopeDesc,
    &kSBL_RvalueList,
    &kSBL_ImageDesc,
    &kSBL_TlutDesc,
    &kSBL_ChanAnim,
    &kSBL_TevRegAnim,
    &kSBL_TexLODDesc,
    &kSBL_TObjTevDesc,
};

// Checks that each row stays within the file size of its type, prints every row that does not and
// counts them. It looks at the file side only; host offsets come from offsetof and are not tested.
// Gaps and overlaps pass without a message, which the padding bytes and the union rows depend on.
// The pointers in types must not be null.
int32_t archive_selfcheck(const SblTypeDesc* const* types, int32_t count, int verbose) {
    // Indexed by SblFieldKind from kSblU8 to kSblF32, so the order has to match that enum.
    // kSblPointer is 7 and lies beyond the end, which is why it is handled before the lookup.
    static constexpr int kWidth[7] = {1, 1, 2, 2, 4, 4, 4};
    int32_t problems = 0;
    for (int32_t t = 0; t < count; ++t) {
        const SblTypeDesc* type = types[t];
        for (uint32_t i = 0; i < type->field_count; ++i) {
            const SblFieldDesc& f = type->fields[i];
            // A pointer takes 4 bytes in the file whatever its size on the host, and its count is
            // not multiplied in; the pointer rows above all have a count of 1. A scalar row covers
            // width times count, so nine floats make 36 bytes.
            const int width = f.kind == kSblPointer ? 4 : kWidth[f.kind] * f.count;
            // Ending exactly at the file size is allowed. In SBL_Joint, robjdesc at 0x3C plus 4
            // gives 0x40, which equals the size and passes; the same row at 0x40 would give 0x44
            // and be reported.
            if (f.file_offset + width > type->file_size) {
                std::printf("  selfcheck: %s.%s ends past the struct (0x%X + %d > 0x%X)\n", type->name, f.name,
                            f.file_offset, width, type->file_size);
                ++problems;
            }
        }
        // Printed for each type when verbose is set, whether or not its rows had problems.
        // Problems themselves are printed in either case.
        if (verbose)
            std::printf("  type %-18s file 0x%03X host 0x%03X fields %d\n", type->name, type->file_size,
                        type->host_size, int(type->field_count));
    }
    // 0 means that all rows fit, which is also the result for a count of 0. Otherwise it is the
    // number of rows that failed, not the number of types.
    return problems;
}
