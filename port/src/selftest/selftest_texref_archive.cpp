/*
 * Builds a small big-endian model archive in memory. A Writer grows a zero-filled data section,
 * hands out offsets into it and notes where pointers are stored; finish() then puts the header in
 * front and the relocation table, root entries and root names behind. Objects are laid down from
 * the leaves upward, pixels and image first and the scene last, so that an offset is known before
 * a pointer to it is written. The image's pixel pointer breaks that order and is stored at the
 * end.
 */
#include "port/src/selftest/selftest_texref_archive.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/base/byte_order.h"
#include "platform/gx/gx.h"

namespace {

constexpr uint32_t kHeaderBytes = 32;
// The header is 32 bytes too, so an offset aligned within the data section is also aligned within
// the whole archive.
constexpr uint32_t kPixelAlign = 32;
constexpr uint32_t kTextureFlags = 0x30010;
constexpr uint32_t kMaterialRenderMode = 0x2015;  // constant colour, diffuse from the material, texture 0
constexpr uint32_t kJointFlags = 0x10040080;
constexpr uint32_t kAttrPosition = 9;
constexpr uint32_t kAttrTexCoord0 = 13;
constexpr uint32_t kAttrEnd = 255;
constexpr uint32_t kIndex16 = 3;
constexpr uint32_t kComponentsXyzOrSt = 1;
constexpr uint32_t kFloat32 = 4;
constexpr uint8_t kQuads = 0x80;
constexpr uint32_t kQuadVertices = 4;
constexpr char kSceneRoot[] = "scene_data";
constexpr char kRefsRoot[] = "texture_refs";

class Writer {
public:
    // Rounds the current end up to align, which must not be zero: with 40 bytes present and align
    // 32 the block starts at (40 + 31) / 32 * 32 = 64. Padding and block are zero, so fields not
    // written later read as 0. It returns an offset because the resize may move the storage.
    uint32_t reserve(uint32_t size, uint32_t align = 4) {
        const uint32_t at = (static_cast<uint32_t>(data_.size()) + align - 1) / align * align;
        data_.resize(at + size, 0);
        return at;
    }
    void word(uint32_t at, uint32_t value) { platform::store_be32(&data_[at], value); }
    void half(uint32_t at, uint16_t value) { platform::store_be16(&data_[at], value); }
    void byte(uint32_t at, uint8_t value) { data_[at] = value; }
    void f32(uint32_t at, float value) { platform::store_be_f32(&data_[at], value); }
    // Records where the pointer is stored, not what it names. A pointer written with word() alone
    // would be missing from the relocation table.
    void pointer(uint32_t at, uint32_t target) {
        word(at, target);
        relocations_.push_back(at);
    }
    void text(uint32_t at, const char* value) { std::memcpy(&data_[at], value, std::strlen(value) + 1); }

    // A negative refs leaves out the second root and its name. Names keep their terminators, 11
    // bytes for the first and 13 for the second.
    std::vector<uint8_t> finish(uint32_t scene, int64_t refs) {
        reserve(0);  // the data section ends on a word
        // Pointers are not recorded in ascending order, as the image's comes last but lies near
        // the start, so the table is sorted on a copy.
        std::vector<uint32_t> relocs = relocations_;
        std::sort(relocs.begin(), relocs.end());
        const auto data_size = static_cast<uint32_t>(data_.size());
        const uint32_t roots = refs >= 0 ? 2 : 1;
        std::string names(kSceneRoot, sizeof kSceneRoot);
        if (refs >= 0) names.append(kRefsRoot, sizeof kRefsRoot);
        const auto reloc_count = static_cast<uint32_t>(relocs.size());
        const uint32_t size =
            kHeaderBytes + data_size + 4 * reloc_count + 8 * roots + static_cast<uint32_t>(names.size());
        std::vector<uint8_t> out(size, 0);
        platform::store_be32(&out[0], size);
        platform::store_be32(&out[4], data_size);
        platform::store_be32(&out[8], reloc_count);
        platform::store_be32(&out[12], roots);
        std::memcpy(&out[kHeaderBytes], data_.data(), data_size);
        uint32_t at = kHeaderBytes + data_size;
        for (const uint32_t r : relocs) {
            platform::store_be32(&out[at], r);
            at += 4;
        }
        platform::store_be32(&out[at], scene);
        platform::store_be32(&out[at + 4], 0);
        at += 8;
        if (refs >= 0) {
            platform::store_be32(&out[at], static_cast<uint32_t>(refs));
            // The second name starts behind the first and its terminator, at offset 11 of the name
            // block.
            platform::store_be32(&out[at + 4], sizeof kSceneRoot);
            at += 8;
        }
        std::memcpy(&out[at], names.data(), names.size());
        return out;
    }

private:
    std::vector<uint8_t> data_;
    std::vector<uint32_t> relocations_;
};

uint32_t pixel_bytes(const TexrefFixture& f) { return GXComputeTexDataSize(f.width, f.height, f.format, 0, 1); }

}  // namespace

std::vector<uint8_t> selftest_texref_archive(const TexrefFixture& f) {
    Writer w;
    // The first reservation lands at data offset 0. A pointer to it is therefore a zero word, told
    // from null by its relocation entry.
    const uint32_t pixels = w.reserve(pixel_bytes(f), kPixelAlign);
    const uint32_t image = w.reserve(24);
    // Width goes in the upper half, height in the lower: 8 x 8 gives 0x00080008.
    w.word(image + 4, uint32_t{f.width} << 16 | f.height);
    w.word(image + 8, f.format);
    const uint32_t texture = w.reserve(92);
    w.word(texture + 12, 4);
    for (const uint32_t at : {28u, 32u, 36u}) w.f32(texture + at, 1.0f);
    w.byte(texture + 60, 1);
    w.byte(texture + 61, 1);
    w.word(texture + 64, kTextureFlags);
    w.f32(texture + 68, 1.0f);
    w.word(texture + 72, 1);
    w.pointer(texture + 76, image);
    const uint32_t colours = w.reserve(20);
    w.word(colours, 0x808080FF);
    w.word(colours + 4, 0xFFFFFFFF);
    w.word(colours + 8, 0xFFFFFFFF);
    w.f32(colours + 12, 1.0f);
    w.f32(colours + 16, 50.0f);
    const uint32_t material = w.reserve(24);
    w.word(material + 4, kMaterialRenderMode);
    w.pointer(material + 8, texture);
    w.pointer(material + 12, colours);
    // These are the first and third components; the float at +4 stays zero, so the quad lies flat.
    const float corners[kQuadVertices][2] = {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
    const uint32_t positions = w.reserve(48, kPixelAlign);
    for (uint32_t v = 0; v < kQuadVertices; ++v) {
        w.f32(positions + 12 * v, corners[v][0]);
        w.f32(positions + 12 * v + 8, corners[v][1]);
    }
    const float uv[kQuadVertices][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const uint32_t coords = w.reserve(32, kPixelAlign);
    for (uint32_t v = 0; v < kQuadVertices; ++v) {
        w.f32(coords + 8 * v, uv[v][0]);
        w.f32(coords + 8 * v + 4, uv[v][1]);
    }
    const uint32_t vertices = w.reserve(72);
    // An array of -1 marks the end entry, which gets its attribute word and no pointer. The field
    // is 64 bits wide so that -1 cannot equal an offset.
    const struct {
        uint32_t attr;
        uint16_t stride;
        int64_t array;
    } attrs[] = {{kAttrPosition, 12, positions}, {kAttrTexCoord0, 8, coords}, {kAttrEnd, 0, -1}};
    for (uint32_t a = 0; a < 3; ++a) {
        const uint32_t e = vertices + 24 * a;
        w.word(e, attrs[a].attr);
        if (attrs[a].array < 0) continue;
        w.word(e + 4, kIndex16);
        w.word(e + 8, kComponentsXyzOrSt);
        w.word(e + 12, kFloat32);
        w.half(e + 18, attrs[a].stride);
        w.pointer(e + 20, static_cast<uint32_t>(attrs[a].array));
    }
    // The list is one opcode byte, a 16-bit vertex count and four vertices of two 16-bit indices,
    // 3 + 4 * 4 = 19 bytes. The other 13 stay zero, which GX reads as no-ops.
    const uint32_t display = w.reserve(32, kPixelAlign);
    w.byte(display, kQuads);
    w.half(display + 1, kQuadVertices);
    for (uint16_t v = 0; v < kQuadVertices; ++v) {
        w.half(display + 3 + 4 * v, v);
        w.half(display + 5 + 4 * v, v);
    }
    const uint32_t polygon = w.reserve(24);
    w.pointer(polygon + 8, vertices);
    w.word(polygon + 12, 1);
    w.pointer(polygon + 16, display);
    const uint32_t dobj = w.reserve(16);
    w.pointer(dobj + 8, material);
    w.pointer(dobj + 12, polygon);
    const uint32_t joint = w.reserve(64);
    w.word(joint + 4, kJointFlags);
    w.pointer(joint + 16, dobj);
    for (const uint32_t at : {32u, 36u, 40u}) w.f32(joint + at, 1.0f);
    const uint32_t set = w.reserve(16);
    w.pointer(set, joint);
    const uint32_t sets = w.reserve(8);
    w.pointer(sets, set);
    const uint32_t scene = w.reserve(16);
    w.pointer(scene, sets);
    int64_t refs = -1;
    if (!f.without_refs) {
        const uint32_t source = w.reserve(static_cast<uint32_t>(std::strlen(f.source)) + 1);
        w.text(source, f.source);
        const uint32_t table = w.reserve(20);
        w.word(table, 1);
        w.pointer(table + 4, image);
        w.pointer(table + 8, source);
        w.word(table + 12, f.image);
        refs = table;
    }
    // Stored last because the vertex descriptions have no offset until they are reserved.
    w.pointer(image, f.pixels_on_object ? vertices : pixels);
    return w.finish(scene, refs);
}
