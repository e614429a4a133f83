/*
 * Assembles a model archive record by record through the writer `w`, using data offsets as handles
 * to joints, display objects, shapes, materials and textures. Siblings form linked lists, and maps
 * remember the last record of each list, so an append patches a single pointer. Model sets and
 * animation trees are only collected at first; finish() turns them into tables and adds the scene
 * record, so it has to be the last call. A separate function packs ready-made records into one
 * file and works out their 21 offsets.
 */
#include "tools/testdisc/model_archive.h"

#include "platform/base/byte_order.h"

namespace testdisc {

namespace {

constexpr uint32_t kMaterialOwnColour = 0x1;  // the material's colour as it is, not lit
constexpr uint8_t kDrawQuads = 0x80;
constexpr uint32_t kAttrPosition = 9, kAttrTexCoord0 = 13, kAttrListEnd = 0xFF;
constexpr uint32_t kIndex8 = 2, kIndex16 = 3;
constexpr uint32_t kComponentsXyzOrSt = 1, kComponentF32 = 4;

}  // namespace

uint32_t ModelArchiveBuilder::joint(uint32_t flags) {
    // 0xFFFFFFFF means the string is not in the archive yet. It is added once and shared by the
    // joints; display_object() points at it too, so a joint has to be made first.
    if (name_ == 0xFFFFFFFF) name_ = w.add_string("fixture");
    const uint32_t j = w.reserve(64);
    w.pointer(j + 0, name_);
    w.u32(j + 4, flags);
    for (int k = 0; k < 3; ++k) w.f32(j + 32 + 4 * k, 1.0f);
    return j;
}

void ModelArchiveBuilder::place(uint32_t joint, const float rotation[3], const float translation[3]) {
    for (uint32_t k = 0; k < 3; ++k) {
        w.f32(joint + 20 + 4 * k, rotation[k]);
        w.f32(joint + 44 + 4 * k, translation[k]);
    }
}

void ModelArchiveBuilder::add_child(uint32_t parent, uint32_t child) {
    auto it = last_child_.find(parent);
    // The first child goes in the parent's child pointer at +8, a later one in the next pointer at
    // +12 of the child added before it.
    w.pointer(it == last_child_.end() ? parent + 8 : it->second + 12, child);
    last_child_[parent] = child;
}

// Writes only flags, block count and links: the shape gets no attribute list and no draw command.
// The first shape hangs from the display object at +12, a later one from the previous shape at +4.
uint32_t ModelArchiveBuilder::add_shape(uint32_t dobj, uint16_t n_display, uint16_t shape_flags) {
    const uint32_t p = w.reserve(24);
    w.u16(p + 12, shape_flags);
    w.u16(p + 14, n_display);
    const uint32_t display = w.reserve(32u * n_display + 4, 32);
    w.pointer(p + 16, display);
    auto it = last_shape_.find(dobj);
    w.pointer(it == last_shape_.end() ? dobj + 12 : it->second + 4, p);
    last_shape_[dobj] = p;
    return p;
}

uint32_t ModelArchiveBuilder::display_object(uint32_t joint) {
    const uint32_t d = w.reserve(16);
    w.pointer(d + 0, name_);
    const uint32_t m = w.reserve(24);
    w.pointer(d + 8, m);
    // texture(), drawn() and unlit() take a display object and find its material through this map.
    mobj_of_[d] = m;
    auto it = last_dobj_.find(joint);
    w.pointer(it == last_dobj_.end() ? joint + 16 : it->second + 4, d);
    last_dobj_[joint] = d;
    return d;
}

uint32_t ModelArchiveBuilder::mesh(uint32_t joint, uint16_t n_display, uint16_t shape_flags) {
    const uint32_t d = display_object(joint);
    add_shape(d, n_display, shape_flags);
    return d;
}

uint32_t ModelArchiveBuilder::ground_quad_mesh(uint32_t joint, float half) {
    const float corners[4][3] = {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
    return textured_quad(joint, corners);
}

uint32_t ModelArchiveBuilder::upright_quad_mesh(uint32_t joint, const float centre[3], float half) {
    // The upper edge comes first, because textured_quad() gives the first two corners the texture
    // coordinate v = 0.
    const float corners[4][3] = {{centre[0] - half, centre[1] + half, centre[2]},
                                 {centre[0] + half, centre[1] + half, centre[2]},
                                 {centre[0] + half, centre[1] - half, centre[2]},
                                 {centre[0] - half, centre[1] - half, centre[2]}};
    return textured_quad(joint, corners);
}

uint32_t ModelArchiveBuilder::textured_quad(uint32_t joint, const float corners[4][3]) {
    constexpr uint16_t kVertices = 4;
    const uint32_t d = display_object(joint);
    // Paired with the corners by position, so callers must list them in order around the square:
    // first corner (0, 0), third (1, 1).
    const float uv[kVertices][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const uint32_t positions = w.reserve(48, 32);
    const uint32_t coords = w.reserve(32, 32);
    for (uint32_t v = 0; v < kVertices; ++v) {
        for (uint32_t k = 0; k < 3; ++k) w.f32(positions + 12 * v + 4 * k, corners[v][k]);
        w.f32(coords + 8 * v, uv[v][0]);
        w.f32(coords + 8 * v + 4, uv[v][1]);
    }
    // Two attribute elements of 24 bytes and a third that holds only the end mark.
    const uint32_t vertices = w.reserve(72);
    const struct {
        uint32_t attr;
        uint16_t stride;
        uint32_t array;
    } attrs[] = {{kAttrPosition, 12, positions}, {kAttrTexCoord0, 8, coords}};
    for (uint32_t a = 0; a < 2; ++a) {
        const uint32_t e = vertices + 24 * a;
        w.u32(e, attrs[a].attr);
        w.u32(e + 4, kIndex16);
        w.u32(e + 8, kComponentsXyzOrSt);
        w.u32(e + 12, kComponentF32);
        w.u16(e + 18, attrs[a].stride);
        w.pointer(e + 20, attrs[a].array);
    }
    w.u32(vertices + 48, kAttrListEnd);
    const uint32_t display = w.reserve(32, 32);
    w.u8(display, kDrawQuads);
    w.u16(display + 1, kVertices);
    // Each vertex takes two 16-bit indexes, position then texture coordinate, in the order of the
    // attribute list. Vertex 2 has them at bytes 11 and 13; the list ends after 19 of the 32
    // bytes.
    for (uint16_t v = 0; v < kVertices; ++v) {
        w.u16(display + 3 + 4 * v, v);
        w.u16(display + 5 + 4 * v, v);
    }
    const uint32_t p = w.reserve(24);
    w.pointer(p + 8, vertices);
    w.u16(p + 14, 1);
    w.pointer(p + 16, display);
    w.pointer(d + 12, p);
    // Lets a later add_shape() append after this shape instead of replacing it.
    last_shape_[d] = p;
    return d;
}

// Makes its own material instead of calling display_object(), so it has to repeat the bookkeeping
// in mobj_of_, last_shape_ and last_dobj_ that the other methods depend on.
uint32_t ModelArchiveBuilder::quad_mesh(uint32_t joint, float half, const uint8_t colour[4], uint16_t n_display) {
    const uint32_t material = w.reserve(0x14);
    for (uint32_t i = 0; i < 4; ++i) w.u8(material + 4 + i, colour[i]);
    w.f32(material + 0x0C, 1.0f);
    const uint32_t m = w.reserve(24);
    w.u32(m + 0x04, kMaterialOwnColour);
    w.pointer(m + 0x0C, material);
    const float corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    // Only x and y are stored below, so the zeroes here are what keep z at 0.
    uint8_t bytes[4 * 3 * sizeof(float)] = {};
    for (int v = 0; v < 4; ++v)
        for (int k = 0; k < 2; ++k) platform::store_be_f32(bytes + 12 * v + 4 * k, half * corners[v][k]);
    const uint32_t positions = w.add_bytes(bytes, sizeof bytes, 32);
    const uint32_t attrs = w.reserve(2 * 0x18);
    w.u32(attrs + 0x00, kAttrPosition);
    w.u32(attrs + 0x04, kIndex8);
    w.u32(attrs + 0x08, kComponentsXyzOrSt);
    w.u32(attrs + 0x0C, kComponentF32);
    w.u16(attrs + 0x12, 3 * sizeof(float));
    w.pointer(attrs + 0x14, positions);
    w.u32(attrs + 0x18, kAttrListEnd);
    const uint32_t display = w.reserve(32u * n_display, 32);
    // The quad opcode, a 16-bit count of 4 and four 8-bit indexes, matching kIndex8 above. These 7
    // bytes need a first block, so n_display must be at least 1.
    const uint8_t quad[] = {kDrawQuads, 0, 4, 0, 1, 2, 3};
    for (uint32_t i = 0; i < sizeof quad; ++i) w.u8(display + i, quad[i]);
    const uint32_t p = w.reserve(24);
    w.pointer(p + 8, attrs);
    w.u16(p + 14, n_display);
    w.pointer(p + 16, display);
    const uint32_t d = w.reserve(16);
    w.pointer(d + 8, m);
    w.pointer(d + 12, p);
    mobj_of_[d] = m;
    last_shape_[d] = p;
    auto it = last_dobj_.find(joint);
    w.pointer(it == last_dobj_.end() ? joint + 16 : it->second + 4, d);
    last_dobj_[joint] = d;
    return d;
}

uint32_t ModelArchiveBuilder::image(uint16_t width, uint16_t height, uint32_t format, uint32_t mipmap, float max_lod,
                                    uint8_t fill) {
    const uint32_t d = w.reserve(24);
    w.u16(d + 4, width);
    w.u16(d + 6, height);
    w.u32(d + 8, format);
    w.u32(d + 12, mipmap);
    w.f32(d + 20, max_lod);
    // The largest size any test asks of these formats; a slot's area stays its own.
    uint32_t bytes = uint32_t(width) * height * 4;
    // Each mipmap level has a quarter of the previous one's area, so a full chain stays below 4/3
    // of the first; the constant adds room for small levels. An 8 x 8 image takes 256 bytes, or
    // 341 + 704 = 1045 with mipmaps.
    if (mipmap) bytes = bytes * 4 / 3 + 64 * 11;
    const uint32_t pixels = w.reserve(bytes, 32);
    for (uint32_t i = 0; i < bytes; ++i) w.u8(pixels + i, fill);
    w.pointer(d + 0, pixels);
    return d;
}

uint32_t ModelArchiveBuilder::texture(uint32_t dobj, uint32_t image_desc) {
    const uint32_t t = w.reserve(0x5C);
    w.pointer(t + 0x4C, image_desc);
    // at() throws std::out_of_range for a display object this builder did not make. Textures are
    // chained per material: the first at the material's +8, the next at the previous texture's +4.
    const uint32_t m = mobj_of_.at(dobj);
    auto it = last_texture_.find(m);
    w.pointer(it == last_texture_.end() ? m + 8 : it->second + 4, t);
    last_texture_[m] = t;
    return t;
}

// Does not attach the texture: texture() must already have put it on this display object's
// material. The new colour record replaces the one a quad_mesh() material had.
void ModelArchiveBuilder::drawn(uint32_t dobj, uint32_t texture) {
    const uint32_t c = w.reserve(20);
    w.u32(c + 0, 0x808080FF);
    w.u32(c + 4, 0xFFFFFFFF);
    w.u32(c + 8, 0xFFFFFFFF);
    w.f32(c + 12, 1.0f);
    w.f32(c + 16, 50.0f);
    const uint32_t m = mobj_of_.at(dobj);
    w.u32(m + 4, 0x2015);  // constant colour, diffuse from the material, texture 0
    w.pointer(m + 12, c);
    w.u32(texture + 12, 4);
    for (uint32_t at : {28u, 32u, 36u}) w.f32(texture + at, 1.0f);
    w.u8(texture + 60, 1);
    w.u8(texture + 61, 1);
    w.u32(texture + 64, 0x30010);
    w.f32(texture + 68, 1.0f);
    w.u32(texture + 72, 1);
}

void ModelArchiveBuilder::unlit(uint32_t dobj) {
    constexpr uint32_t kMaterialColourAndAlpha = 0x2001;
    // Overwrites the whole render mode word that drawn() also sets, so it has to be called after
    // drawn() to have effect.
    w.u32(mobj_of_.at(dobj) + 4, kMaterialColourAndAlpha);
}

uint32_t ModelArchiveBuilder::morph_quad_mesh(uint32_t joint, const uint8_t colour[4], const float shapes[2][4][3]) {
    constexpr uint16_t kShapeSet = 0x1000, kInterpolated = 0x1;
    const uint32_t d = quad_mesh(joint, 1.0f, colour);
    // The plain quad supplies the display list, material and links; its shape is then turned into
    // a shape set below.
    const uint32_t p = last_shape_.at(d);
    const uint32_t positions = w.reserve(2 * 48, 32);
    // Both shapes share one array, 48 bytes apart: z of vertex 2 in shape 1 lies at 48 + 24 + 8 =
    // 80.
    for (uint32_t s = 0; s < 2; ++s)
        for (uint32_t v = 0; v < 4; ++v)
            for (uint32_t k = 0; k < 3; ++k) w.f32(positions + 48 * s + 12 * v + 4 * k, shapes[s][v][k]);
    // A list like a shape's own attributes: the game's reader walks it to its end element.
    const uint32_t desc = w.reserve(2 * 0x18);
    w.u32(desc + 0x00, kAttrPosition);
    w.u32(desc + 0x04, kIndex8);
    w.u32(desc + 0x08, kComponentsXyzOrSt);
    w.u32(desc + 0x0C, kComponentF32);
    w.u16(desc + 0x12, 12);
    w.pointer(desc + 0x14, positions);
    w.u32(desc + 0x18, kAttrListEnd);
    // Shape s takes vertices 4s to 4s + 3 of the array.
    const uint8_t indexes[2][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}};
    const uint32_t lists = w.reserve(8);
    for (uint32_t s = 0; s < 2; ++s) w.pointer(lists + 4 * s, w.add_bytes(indexes[s], 4));
    const uint32_t set = w.reserve(0x1C);
    w.u16(set + 0x00, kInterpolated);
    // Two shapes with four indexes each; these counts must agree with the two lists above.
    w.u16(set + 0x02, 2);
    w.u32(set + 0x04, 4);
    w.pointer(set + 0x08, desc);
    w.pointer(set + 0x0C, lists);
    w.u16(p + 12, kShapeSet);
    w.pointer(p + 20, set);
    return d;
}

void ModelArchiveBuilder::scene_camera(uint32_t camera) { camera_ = camera; }

// The record's first word is the root; the three after it are the animation tables by kind, which
// finish() fills in.
uint32_t ModelArchiveBuilder::model_set(uint32_t root) {
    const uint32_t s = w.reserve(16);
    w.pointer(s, root);
    sets_.push_back(s);
    return s;
}

uint32_t ModelArchiveBuilder::anim_joint(float end_frame, bool obj_id) {
    const uint32_t node = w.reserve(20);
    const uint32_t aobj = w.reserve(16);
    w.f32(aobj + 4, end_frame);
    // The description refers back to the node that owns it.
    if (obj_id) w.pointer(aobj + 12, node);
    w.pointer(node + 8, aobj);
    return node;
}

void ModelArchiveBuilder::add_anim_child(uint32_t parent, uint32_t child) {
    // Animation nodes keep the child at +0 and the next sibling at +4, unlike joints with +8 and
    // +12.
    auto it = last_anim_child_.find(parent);
    w.pointer(it == last_anim_child_.end() ? parent + 0 : it->second + 4, child);
    last_anim_child_[parent] = child;
}

void ModelArchiveBuilder::set_anim(uint32_t model_set, int kind, uint32_t tree) {
    // Trees are held back because a table's size is known only when the last one is in. A tree's
    // index is its call order within the set and kind; kind must be 0 to 2.
    anim_tables_[kind][model_set].push_back(tree);
}

void ModelArchiveBuilder::texture_refs(const std::vector<Ref>& refs) {
    const uint32_t t = w.reserve(4 + 16 * static_cast<uint32_t>(refs.size()));
    w.u32(t, static_cast<uint32_t>(refs.size()));
    for (size_t i = 0; i < refs.size(); ++i) {
        // Entries follow the count word, 16 bytes each, so entry 2 starts at 4 + 32 = 36.
        const uint32_t e = t + 4 + 16 * static_cast<uint32_t>(i);
        w.pointer(e, refs[i].slot);
        w.pointer(e + 4, w.add_string(refs[i].source));
        w.u32(e + 8, refs[i].image);
        w.u32(e + 12, refs[i].reserved);
    }
    w.add_public("texture_refs", t);
}

void ModelArchiveBuilder::texture_refs_count(uint32_t count) {
    const uint32_t t = w.reserve(4);
    // No entries follow, whatever the count says, so a table can claim more than it holds.
    w.u32(t, count);
    w.add_public("texture_refs", t);
}

// Call it once: a second call would reserve the tables again and add another scene_data.
std::vector<uint8_t> ModelArchiveBuilder::finish() {
    for (int kind = 0; kind < 3; ++kind)
        for (const auto& [set, trees] : anim_tables_[kind]) {
            // One word more than there are trees, left unwritten as the table's end. A set without
            // trees of a kind gets no table for it.
            const uint32_t table = w.reserve(4 * static_cast<uint32_t>(trees.size() + 1));
            for (size_t i = 0; i < trees.size(); ++i) w.pointer(table + 4 * static_cast<uint32_t>(i), trees[i]);
            w.pointer(set + 4 + 4 * static_cast<uint32_t>(kind), table);
        }
    const uint32_t table = w.reserve(4 * static_cast<uint32_t>(sets_.size() + 1));
    for (size_t i = 0; i < sets_.size(); ++i) w.pointer(table + 4 * static_cast<uint32_t>(i), sets_[i]);
    const uint32_t scene = w.reserve(16);
    w.pointer(scene, table);
    // 0 stands for no camera, and the scene's pointer is then left unwritten.
    if (camera_ != 0) w.pointer(scene + 4, camera_);
    w.add_public("scene_data", scene);
    return w.finish();
}

// With a 40-byte piece, an empty one and a 10-byte one, the first is padded to 64 and the empty
// unit takes 64 to 95. Offsets 1 and 2 are then both 96, which makes range 1 empty. The third
// piece is padded to 128, and the 17 remaining units bring offsets 3 to 20 to 672. Pieces after
// the twentieth are ignored.
std::vector<uint8_t> pack_scene_archive(const std::vector<std::vector<uint8_t>>& pieces, uint32_t offsets[21]) {
    constexpr uint32_t kPieceAlign = 32;
    std::vector<uint8_t> out;
    int empty_from = -1;  // the first of the empty pieces just written
    for (size_t i = 0; i < 20; ++i) {
        if (i >= pieces.size() || pieces[i].empty()) {
            if (empty_from < 0) empty_from = static_cast<int>(i);
            out.resize(out.size() + kPieceAlign, 0);
            continue;
        }
        // Empty pieces get their offsets only now, as the start of the next piece with data, so
        // their units count towards the range before them.
        for (; empty_from >= 0 && empty_from < static_cast<int>(i); ++empty_from)
            offsets[empty_from] = static_cast<uint32_t>(out.size());
        empty_from = -1;
        offsets[i] = static_cast<uint32_t>(out.size());
        out.insert(out.end(), pieces[i].begin(), pieces[i].end());
        while (out.size() % kPieceAlign != 0) out.push_back(0);
    }
    // Empty pieces at the tail all take the file's end as their offset. If the last piece had
    // data, only offset 20, the end itself, is left to write.
    for (int i = empty_from < 0 ? 20 : empty_from; i <= 20; ++i) offsets[i] = static_cast<uint32_t>(out.size());
    return out;
}

}  // namespace testdisc
