// Texture and palette objects: setting them up, their loads into the texture
// map and palette slots, texture sizes and the texture-coordinate scales.
//
// A load writes the console's texture registers, so the register state stays
// complete, and then an extension command with what the renderer uses: the
// host pointer, size, format, object id and data version.
//
// Threads: the game's thread only.
#include <absl/container/flat_hash_map.h>
#include <xxhash.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/base/log.h"
#include "platform/gx/bp_registers.h"
#include "platform/gx/gx.h"
#include "platform/gx/texture_objects.h"

using namespace platform::gx;

namespace {

// Builds texture and palette objects as prepared register images plus host-side facts, and sends
// them when they are loaded into a slot. Set-up gives an object a new id and version 1; the
// setters then edit only the object, so a change reaches the register state at the next load. A
// load writes the registers, then an extension command whose id and version may come from a table
// of images already loaded, until forget_loaded_texture_ids empties it. Texture loads also leave
// the map's size and wrap modes in the shared block, from which the flush derives coordinate
// scales.
const platform::LogModule kLog{"platform::gx"};

// Ids start at 1 because 0 means an object without an id, which the sharing below leaves alone.
uint32_t g_next_texture_id = 1;
uint32_t g_next_palette_id = 1;

uint32_t next_texture_id() {
    if (g_next_texture_id == 0) kLog.fatal("texObj ID overflow");
    return g_next_texture_id++;
}

uint32_t next_palette_id() {
    if (g_next_palette_id == 0) kLog.fatal("tlutObj ID overflow");
    return g_next_palette_id++;
}

// Loads of one image share the id and version of the first object loaded with
// it in this frame. The game sets up a new object for nearly every draw; a fresh
// id at every load would make the renderer hash the data again and keep a cache
// entry per draw. An object whose data was replaced since its set-up keeps its own. Texels at an address are trusted until the frame ends or the
// texture cache is invalidated, as the console's own texture cache does; a
// palette is compared by its bytes as well, since the console copies it when it
// is loaded.
struct LoadedId {
    uint32_t id;
    uint32_t version;
};

// Everything a load sends but the id, version and the map's register addresses:
// the renderer takes an unchanged id and version for an unchanged sampler as well.
struct ImageIdentity {
    const void* data;
    uint32_t width, height, format, tlut_name;
    uint32_t mode0, mode1;
    uint8_t flags;
    // New members join the comparison by themselves but not the hash list below. The hash may use
    // only compared members, because equal keys must hash alike.
    bool operator==(const ImageIdentity&) const = default;
    template <typename H>
    friend H AbslHashValue(H h, const ImageIdentity& k) {
        return H::combine(std::move(h), k.data, k.width, k.height, k.format, k.tlut_name, k.mode0, k.mode1, k.flags);
    }
};

struct PaletteIdentity {
    const void* data;
    uint32_t format;
    uint16_t entry_count;
    // Stands in for the bytes in the comparison, so two palettes at one address with different
    // contents get separate entries.
    uint64_t bytes_hash;
    bool operator==(const PaletteIdentity&) const = default;
    template <typename H>
    friend H AbslHashValue(H h, const PaletteIdentity& k) {
        return H::combine(std::move(h), k.data, k.format, k.entry_count, k.bytes_hash);
    }
};

absl::flat_hash_map<ImageIdentity, LoadedId> g_loaded_images;
absl::flat_hash_map<PaletteIdentity, LoadedId> g_loaded_palettes;

// The id and version a load sends.
LoadedId loaded_image_id(const GXTexObj& obj) {
    if (obj.id == 0 || obj.version != 1) return {obj.id, obj.version};
    constexpr uint32_t kValueBits = 0x00FFFFFF;
    // The top byte of the mode words names the map's register, so it is masked off; otherwise one
    // image loaded into maps 0 and 3 would count as two.
    const ImageIdentity identity{obj.data,          GXTexObjGetWidth(&obj),   GXTexObjGetHeight(&obj),
                                 GXTexObjGetFormat(&obj), obj.tlut_name,    obj.mode0 & kValueBits,
                                 obj.mode1 & kValueBits,  obj.flags};
    // try_emplace keeps an existing entry. If objects 7 and 9 describe the same image and 7 is
    // loaded first, both send id 7, version 1; after GXSetupTexObjData on 9, that one sends id 9,
    // version 2.
    return g_loaded_images.try_emplace(identity, LoadedId{obj.id, obj.version}).first->second;
}

LoadedId loaded_palette_id(const GXTlutObj& obj) {
    if (obj.id == 0 || obj.version != 1) return {obj.id, obj.version};
    // Entries are two bytes each. The hash is taken at every load of an object still at version 1,
    // so changed palette contents are noticed even at the same address; null data counts as 0.
    const uint64_t hash = obj.data != nullptr ? XXH3_64bits(obj.data, size_t{obj.entry_count} * 2) : 0;
    const PaletteIdentity identity{obj.data, obj.format, obj.entry_count, hash};
    return g_loaded_palettes.try_emplace(identity, LoadedId{obj.id, obj.version}).first->second;
}

// Minification filter codes of the register by the API's filter argument.
constexpr uint32_t kMinFilterCodes[6] = {0, 4, 1, 5, 2, 6};

// The register numbers its filters differently: API filter 5 becomes 6, and anything past 5
// becomes 0.
uint32_t min_filter_code(uint32_t filter) { return filter < 6 ? kMinFilterCodes[filter] : 0; }

// NaN counts as 0.
uint32_t lod_byte(float lod) { return static_cast<uint32_t>(std::clamp(lod >= 0.0f ? lod : 0.0f, 0.0f, 10.0f) * 16.0f); }

uint32_t lod_bias_field(float bias) {
    // Signed, in steps of 1/32, cut to eight bits: -0.5 becomes -16, stored as 0xF0. The bias ==
    // bias test is false only for NaN, which counts as 0. The upper limit 3.99 gives 127, the
    // largest signed byte.
    return static_cast<uint32_t>(static_cast<int>(std::clamp(bias == bias ? bias : 0.0f, -4.0f, 3.99f) * 32.0f)) & 0xFF;
}

// A texture-map register word of `map` holding `value`.
uint32_t map_register(uint8_t first, uint32_t map, uint32_t value = 0) {
    return bp::word(bp::texture_register(first, map), value);
}

// A texture object's register images carry this address until they are loaded into a map.
constexpr uint8_t kNoMapYet = 0xFF;

// The tile of a texture format as log2 of its width and height in texels.
void format_tile(uint32_t format, uint32_t* width_shift, uint32_t* height_shift) {
    switch (format) {
    case 0: case 8: case 14: case 32: case 48:
        *width_shift = 3; *height_shift = 3; return;
    case 1: case 2: case 9: case 17: case 34: case 39: case 40: case 41: case 42: case 57: case 58:
        *width_shift = 3; *height_shift = 2; return;
    case 3: case 4: case 5: case 6: case 10: case 19: case 22: case 35: case 43: case 44: case 60:
        *width_shift = 2; *height_shift = 2; return;
    default:
        *width_shift = 0; *height_shift = 0; return;
    }
}

uint32_t level_size(uint32_t width, uint32_t height, uint32_t format) {
    uint32_t ws, hs;
    format_tile(format, &ws, &hs);
    const uint32_t tile_bytes = (format == 6 || format == 22) ? 64 : 32;
    // Rounds up to whole tiles: 20 x 6 texels in 8 x 4 tiles of 32 bytes give 3 * 2 * 32 = 192.
    const uint32_t tiles_x = (width + (1u << ws) - 1) >> ws;
    const uint32_t tiles_y = (height + (1u << hs) - 1) >> hs;
    return tiles_x * tiles_y * tile_bytes;
}

void write_coord_scale(const GXStateBlock& s, uint32_t coord) {
    write_bp(s.tex_coord_scale_s[coord]);
    write_bp(s.tex_coord_scale_t[coord]);
}

}  // namespace

void GXSetupTexObj(GXTexObj* obj, const void* data, uint16_t width, uint16_t height,
                   uint32_t format, uint32_t wrap_s, uint32_t wrap_t, uint8_t mipmap) {
    std::memset(obj, 0, sizeof *obj);
    obj->image0 = 0xFFFFFFFF;
    obj->width = width;
    obj->height = height;
    obj->format = format;
    obj->tlut_name = 0;
    obj->flags = GXTexObjDirectColor;
    // Every set-up takes a fresh id, even for the same object and data; loaded_image_id brings
    // equal images back to one id.
    obj->id = next_texture_id();
    obj->version = 1;
    using Mode = bp::TexMode0;
    obj->mode0 = Mode::WrapS::of(static_cast<bp::Wrap>(wrap_s & 3)) |
                 Mode::WrapT::of(static_cast<bp::Wrap>(wrap_t & 3)) | Mode::MagLinear::of(true) |
                 Mode::MinFilter::of(mipmap ? 6u : 4u);
    if (mipmap) {
        obj->flags |= GXTexObjMipMapped;
        // At least 1, because the logarithm below would come out as -1 for a size of 0.
        const uint32_t larger = std::max<uint32_t>(std::max(width, height), 1);
        // The base-2 logarithm of the larger side, rounded down, in sixteenths: 128 x 64 gives 7 *
        // 16 = 112, which is LOD 7.
        const uint32_t max_lod = static_cast<uint32_t>(31 - std::countl_zero(larger)) * 16;
        obj->mode1 = bp::TexMode1::MaxLod::set(obj->mode1, max_lod);
    }
    using Image = bp::TexImage0;
    obj->image0 = bp::word(kNoMapYet, Image::HeightMinusOne::of(uint32_t{height} - 1) |
                                          Image::WidthMinusOne::of(uint32_t{width} - 1) | Image::Format::of(format));
    obj->data = data;
}

void GXSetupTexObjPalette(GXTexObj* obj, const void* data, uint16_t width, uint16_t height,
                          uint32_t format, uint32_t wrap_s, uint32_t wrap_t, uint8_t mipmap,
                          uint32_t tlut_name) {
    GXSetupTexObj(obj, data, width, height, format, wrap_s, wrap_t, mipmap);
    obj->tlut_name = tlut_name;
    // Without this flag GXLoadTexObj also writes the map's palette register from tlut_name.
    obj->flags &= static_cast<uint8_t>(~GXTexObjDirectColor);
}

void GXSetupTexObjLod(GXTexObj* obj, uint32_t min_filter, uint32_t mag_filter, float min_lod,
                      float max_lod, float lod_bias, uint8_t bias_clamp, uint8_t edge_lod,
                      uint32_t max_aniso) {
    using Mode = bp::TexMode0;
    uint32_t mode0 = Mode::LodSetUp::set(obj->mode0, 0);
    mode0 = Mode::MagLinear::set(mode0, mag_filter == 1);
    mode0 = Mode::MinFilter::set(mode0, min_filter_code(min_filter));
    mode0 = Mode::NoEdgeLod::set(mode0, !(edge_lod & 1u));
    mode0 = Mode::LodBias::set(mode0, lod_bias_field(lod_bias));
    mode0 = Mode::MaxAniso::set(mode0, max_aniso);
    mode0 = Mode::BiasClamp::set(mode0, bias_clamp & 1u);
    obj->mode0 = mode0;
    // Both limits share one word in sixteenths of a level, each clamped to 0 to 10: 2.5 becomes
    // 40.
    obj->mode1 = bp::TexMode1::MaxLod::set(bp::TexMode1::MinLod::set(obj->mode1, lod_byte(min_lod)), lod_byte(max_lod));
}

void GXSetupTexObjData(GXTexObj* obj, const void* data) {
    obj->data = data;
    // The new version makes later loads skip the sharing table, which also covers texels changed
    // in place at the same address.
    ++obj->version;
}

void GXSetupTexObjWrap(GXTexObj* obj, uint32_t wrap_s, uint32_t wrap_t) {
    obj->mode0 = bp::TexMode0::WrapS::set(obj->mode0, static_cast<bp::Wrap>(wrap_s & 3));
    obj->mode0 = bp::TexMode0::WrapT::set(obj->mode0, static_cast<bp::Wrap>(wrap_t & 3));
}

void GXSetupTexObjTlut(GXTexObj* obj, uint32_t tlut_name) { obj->tlut_name = tlut_name; }

void GXSetupTexObjFilter(GXTexObj* obj, uint32_t min_filter, uint32_t mag_filter) {
    obj->mode0 = bp::TexMode0::MagLinear::set(obj->mode0, mag_filter == 1);
    obj->mode0 = bp::TexMode0::MinFilter::set(obj->mode0, min_filter_code(min_filter));
}

void GXSetupTexObjMinLod(GXTexObj* obj, float min_lod) {
    obj->mode1 = bp::TexMode1::MinLod::set(obj->mode1, lod_byte(min_lod));
}

void GXSetupTexObjMaxLod(GXTexObj* obj, float max_lod) {
    obj->mode1 = bp::TexMode1::MaxLod::set(obj->mode1, lod_byte(max_lod));
}

void GXSetupTexObjLodBias(GXTexObj* obj, float lod_bias) {
    obj->mode0 = bp::TexMode0::LodBias::set(obj->mode0, lod_bias_field(lod_bias));
}

void GXSetupTexObjBiasClamp(GXTexObj* obj, uint8_t bias_clamp) {
    obj->mode0 = bp::TexMode0::BiasClamp::set(obj->mode0, bias_clamp & 1u);
}

void GXSetupTexObjEdgeLod(GXTexObj* obj, uint8_t edge_lod) {
    obj->mode0 = bp::TexMode0::NoEdgeLod::set(obj->mode0, !edge_lod);
}

void GXSetupTexObjMaxAniso(GXTexObj* obj, uint32_t max_aniso) {
    obj->mode0 = bp::TexMode0::MaxAniso::set(obj->mode0, max_aniso);
}

void GXSetupTexObjUserData(GXTexObj* obj, void* user_data) { obj->user_data = user_data; }

const void* GXTexObjGetData(const GXTexObj* obj) { return obj->data; }
void* GXTexObjGetUserData(const GXTexObj* obj) { return obj->user_data; }

uint32_t GXTexObjGetWidth(const GXTexObj* obj) {
    // A zero width falls back to the image word, and gives 0 if that is all ones.
    if (obj->width != 0) return obj->width;
    return obj->image0 == 0xFFFFFFFF ? 0 : bp::TexImage0::WidthMinusOne::get(obj->image0) + 1;
}

uint32_t GXTexObjGetHeight(const GXTexObj* obj) {
    if (obj->height != 0) return obj->height;
    return obj->image0 == 0xFFFFFFFF ? 0 : bp::TexImage0::HeightMinusOne::get(obj->image0) + 1;
}

uint32_t GXTexObjGetFormat(const GXTexObj* obj) {
    return obj->format != 0xFFFFFFFF ? obj->format : bp::TexImage0::Format::get(obj->image0);
}

uint32_t GXTexObjGetWrapS(const GXTexObj* obj) { return static_cast<uint32_t>(bp::TexMode0::WrapS::get(obj->mode0)); }
uint32_t GXTexObjGetWrapT(const GXTexObj* obj) { return static_cast<uint32_t>(bp::TexMode0::WrapT::get(obj->mode0)); }
uint8_t GXTexObjGetMipMap(const GXTexObj* obj) { return obj->flags & GXTexObjMipMapped; }
uint32_t GXTexObjGetTlutName(const GXTexObj* obj) { return obj->tlut_name; }

void GXLoadTexObj(GXTexObj* obj, uint32_t map) {
    // Puts the target map's register addresses into the object's own images, so a load modifies
    // the object and a later load into another map rewrites them.
    obj->mode0 = map_register(bp::kTexMode0, map, obj->mode0);
    obj->mode1 = map_register(bp::kTexMode1, map, obj->mode1);
    obj->image0 = map_register(bp::kTexImage0, map, obj->image0);
    obj->image3 = map_register(bp::kTexImage3, map, obj->image3);
    write_bp(obj->mode0);
    write_bp(obj->mode1);
    write_bp(obj->image0);
    write_bp(map_register(bp::kTexImage1, map));
    write_bp(map_register(bp::kTexImage2, map));
    write_bp(obj->image3);
    if (!(obj->flags & GXTexObjDirectColor)) write_bp(map_register(bp::kTexTlut, map, obj->tlut_name));
    GXStateBlock& s = state();
    // set_scale_from_map reads these copies at the flush, so coordinates with automatic scale
    // follow the newly loaded texture's size and wrap modes.
    s.map_image[map] = obj->image0;
    s.map_mode[map] = obj->mode0;
    s.dirty |= GXDirtyTexCoordScale;

    // The fields carry no tags, so their order and widths are a contract with the command's
    // reader. The pointer is sent, not the texels, so the data has to stay in place until the
    // command is processed.
    write_extension(GX_PLATFORM_LOAD_TEXTURE);
    write_u8(static_cast<uint8_t>(map));
    write_u64(reinterpret_cast<uintptr_t>(obj->data));
    write_u32(GXTexObjGetWidth(obj));
    write_u32(GXTexObjGetHeight(obj));
    write_u32(GXTexObjGetFormat(obj));
    write_u32(obj->tlut_name);
    write_u8(obj->flags & GXTexObjMipMapped);
    const LoadedId loaded = loaded_image_id(*obj);
    write_u32(loaded.id);
    write_u32(loaded.version);
}

uint32_t GXComputeTexDataSize(uint16_t width, uint16_t height, uint32_t format, uint8_t mipmap,
                              uint8_t levels) {
    if (!mipmap) return level_size(width, height, format);
    uint32_t total = 0;
    uint32_t w = width, h = height;
    for (uint32_t level = 0; level < levels; ++level) {
        total += level_size(w, h, format);
        // Ends the chain at 1 x 1 even if more levels were asked for. For 8 x 2 in 8 x 8 tiles the
        // levels 8 x 2, 4 x 1, 2 x 1 and 1 x 1 take one tile of 32 bytes each, 128 in all.
        if (w == 1 && h == 1) break;
        // Halving 1 would give 0, so sides below 3 become 1.
        w = w < 3 ? 1 : w / 2;
        h = h < 3 ? 1 : h / 2;
    }
    return total;
}

namespace platform::gx {

// Afterwards the first object loaded for an image supplies the shared id anew; the objects
// themselves keep theirs.
void forget_loaded_texture_ids() {
    g_loaded_images.clear();
    g_loaded_palettes.clear();
}

}  // namespace platform::gx

void GXInvalidateTexCache() { platform::gx::forget_loaded_texture_ids(); }

void gx_tex_cache_invalidate() {}

void GXInitTlutObj(GXTlutObj* obj, const void* data, uint32_t format, uint16_t entry_count) {
    std::memset(obj, 0, sizeof *obj);
    obj->data = data;
    obj->entry_count = entry_count;
    obj->format = format;
    obj->palette_image = format << 10;
    obj->load_image = bp::word(bp::kTlutSource);
    obj->id = next_palette_id();
    obj->version = 1;
}

void GXSetupTlutObjData(GXTlutObj* obj, const void* data) {
    obj->data = data;
    ++obj->version;
}

void GXLoadTlut(const GXTlutObj* obj, uint32_t name) {
    GXWriteIndirectMask();
    write_bp(obj->load_image);
    using R = bp::TlutLoad;
    // The count is stored less one: 256 entries give 255. The slot name is masked to the
    // register's field here, while the extension command gets its low byte.
    write_bp(bp::word(bp::kTlutLoad, R::WrittenEntriesMinusOne::of(uint32_t{obj->entry_count} - 1) |
                                         (name & R::kWrittenNameMask)));
    GXWriteIndirectMask();
    write_extension(GX_PLATFORM_LOAD_TLUT);
    write_u8(static_cast<uint8_t>(name));
    write_u64(reinterpret_cast<uintptr_t>(obj->data));
    write_u32(obj->format);
    write_u16(obj->entry_count);
    const LoadedId loaded = loaded_palette_id(*obj);
    write_u32(loaded.id);
    write_u32(loaded.version);
}

// Sends the image as last computed. If the indirect setup changed since, the dirty bit stays set
// and the flush sends the new mask.
void GXWriteIndirectMask() { write_bp(state().indirect_mask); }

void GXSetTexCoordScaleManual(uint32_t coord, uint8_t enable, uint16_t scale_s, uint16_t scale_t) {
    GXStateBlock& s = state();
    // One bit per coordinate. While it is set, flush_tex_coord_scales leaves the coordinate alone,
    // so the words have to be sent from here.
    s.manual_scale_mask = static_cast<uint8_t>(FieldAt{coord, 1}.set(s.manual_scale_mask, enable ? 1 : 0));
    if (!enable) return;
    using Scale = bp::TexCoordScale;
    s.tex_coord_scale_s[coord] = Scale::ScaleMinusOne::set(s.tex_coord_scale_s[coord], scale_s - 1u);
    s.tex_coord_scale_t[coord] = Scale::ScaleMinusOne::set(s.tex_coord_scale_t[coord], scale_t - 1u);
    write_coord_scale(s, coord);
}

void GXSetTexCoordCylWrapEnable(uint32_t coord, uint8_t s_enable, uint8_t t_enable) {
    GXStateBlock& s = state();
    using Scale = bp::TexCoordScale;
    s.tex_coord_scale_s[coord] = Scale::Cylindrical::set(s.tex_coord_scale_s[coord], s_enable != 0);
    s.tex_coord_scale_t[coord] = Scale::Cylindrical::set(s.tex_coord_scale_t[coord], t_enable != 0);
    // An automatic coordinate changes only in the image; the bit survives set_scale_from_map and
    // goes out when a flush next sends that scale.
    if (s.manual_scale_mask & (1u << coord)) write_coord_scale(s, coord);
}

void GXSetTexCoordRangeBias(uint32_t coord, uint8_t s_enable, uint8_t t_enable) {
    GXStateBlock& s = state();
    using Scale = bp::TexCoordScale;
    s.tex_coord_scale_s[coord] = Scale::RangeBias::set(s.tex_coord_scale_s[coord], s_enable != 0);
    s.tex_coord_scale_t[coord] = Scale::RangeBias::set(s.tex_coord_scale_t[coord], t_enable != 0);
    // For an automatic coordinate set_scale_from_map replaces this bias from the wrap mode, so the
    // value given here lasts only under manual scale.
    if (s.manual_scale_mask & (1u << coord)) write_coord_scale(s, coord);
}
