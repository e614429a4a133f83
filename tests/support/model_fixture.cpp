/*
 * Builds small scene archives in memory, and prepares the memory and the disc that the model
 * layer's tests use them with. The builders reserve blocks in an SblArchiveWriter, fill in fields
 * by offset and join the blocks with pointers, from a quad or a curve up to a model set, which is
 * then published as "scene_data". A block is known by the number the writer returned for it, so it
 * can be linked at any later point before finish(). The memory and disc helpers stand apart from
 * the builders and change state that the whole process shares.
 */
#include "tests/support/model_fixture.h"

#include <cstring>

#include "platform/base/byte_order.h"
#include "platform/start/platform.h"
#include "platform/dvd/disc_image/image_writer.h"
#include "platform/dvd/dvd_disc.h"
#include "platform/os/os_memory.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/host/os_layer.h"
#include "port/core/src/game/model/light_slots.h"
#include "port/core/src/game/model/model_slots.h"
#include "tests/support/sbl_archive_writer.h"
#include "tests/support/sbl_heap.h"

void add_scene_data(SblArchiveWriter& w, uint32_t set) {
    // Room for two pointers, of which one is written: the second slot stays as reserved and ends
    // the list of model sets.
    const uint32_t models = w.reserve(8);
    w.pointer(models, set);
    const uint32_t scene = w.reserve(0x10);
    w.pointer(scene + 0x00, models);
    w.add_public("scene_data", scene);
}

namespace {

constexpr uint32_t kMaterialOwnColour = 0x1;  // the material's colour as it is
constexpr uint32_t kMaterialLit = 0x5;

// A display object: a quad from -1 to 1 in x and y (z = 0) in one material colour.
uint32_t quad_dobj(SblArchiveWriter& w, const uint8_t colour[4], uint32_t material_flags) {
    const uint32_t mat = w.reserve(0x14);
    for (uint32_t i = 0; i < 4; ++i) w.u8(mat + 4 + i, colour[i]);
    w.f32(mat + 0x0C, 1.0f);
    const uint32_t mobj = w.reserve(0x18);
    w.u32(mobj + 0x04, material_flags);
    w.pointer(mobj + 0x0C, mat);
    // Four corners of three floats, 48 bytes in all, stored high byte first. The stride of 12
    // given below is the size of one corner, so index 2 reads the corner at byte 24.
    const float quad[12] = {-1, 1, 0, 1, 1, 0, 1, -1, 0, -1, -1, 0};
    uint8_t bytes[48];
    for (int i = 0; i < 12; ++i) platform::store_be_f32(bytes + 4 * i, quad[i]);
    const uint32_t positions = w.add_bytes(bytes, sizeof(bytes), 32);
    const uint32_t verts = w.reserve(2 * 0x18);
    w.u32(verts + 0x00, 9);   // position
    w.u32(verts + 0x04, 2);   // 8-bit index
    w.u32(verts + 0x08, 1);   // xyz
    w.u32(verts + 0x0C, 4);   // f32
    w.u16(verts + 0x12, 12);
    w.pointer(verts + 0x14, positions);
    // The second entry holds just this end mark, which stops the reader of the vertex description
    // after the position.
    w.u32(verts + 0x18, 0xFF);
    // A draw command for quads, the vertex count 4 in two bytes, then one 8-bit index for each
    // corner. The zeros behind them fill the list up to 32 bytes, the unit in which the graphics
    // processor reads display lists.
    const uint8_t list[32] = {0x80, 0, 4, 0, 1, 2, 3};
    const uint32_t display = w.add_bytes(list, sizeof(list), 32);
    const uint32_t pobj = w.reserve(0x18);
    w.pointer(pobj + 0x08, verts);
    w.u16(pobj + 0x0E, 1);
    w.pointer(pobj + 0x10, display);
    const uint32_t dobj = w.reserve(0x10);
    w.pointer(dobj + 0x08, mobj);
    w.pointer(dobj + 0x0C, pobj);
    return dobj;
}

// An animation description of one curve of two linear keys ten frames apart.
uint32_t linear_anim(SblArchiveWriter& w, uint8_t track, float from, float to, float end_frame) {
    // Eleven bytes: a head byte, then each key's four-byte float followed by the 10 that spaces
    // the keys. The floats therefore start at bytes 1 and 6, and the copies below rely on a
    // little-endian host for their byte order.
    uint8_t keys[] = {0x12, 0, 0, 0, 0, 10, 0, 0, 0, 0, 10};
    std::memcpy(keys + 1, &from, 4);  // floats, low byte first
    std::memcpy(keys + 6, &to, 4);
    const uint32_t stream = w.add_bytes(keys, sizeof(keys));
    const uint32_t fobj = w.reserve(0x14);
    w.u32(fobj + 0x04, sizeof(keys));
    w.u8(fobj + 0x0C, track);
    w.pointer(fobj + 0x10, stream);
    const uint32_t aobj = w.reserve(0x10);
    // The end frame belongs to the animation and not to the curve: the keys stay ten frames apart
    // whatever is passed here.
    w.f32(aobj + 0x04, end_frame);
    w.pointer(aobj + 0x08, fobj);
    return aobj;
}

// The common builder behind the two public scene archives. `material_anim` animates the first
// child's material, so it needs `with_shape`, which supplies that material.
std::vector<uint8_t> scene_archive(float frames, int32_t anims, bool with_shape, bool material_anim) {
    SblArchiveWriter w;
    const uint32_t name = w.add_string("sbl_jobj");
    // The three joints are reserved together, before any link between them is written, so that the
    // loop can fill in what they share: the name, a scale of 1 on three axes and the flags.
    const uint32_t top = w.reserve(0x40), first = w.reserve(0x40), second = w.reserve(0x40);
    for (uint32_t j : {top, first, second}) {
        w.pointer(j + 0x00, name);
        for (int i = 0; i < 3; ++i) w.f32(j + 0x20 + 4 * i, 1.0f);
        w.u32(j + 0x04, 1u << 28);
    }
    // The top joint points to its first child, and that child to its sibling: the second child is
    // reached through the first and not from the top.
    w.pointer(top + 0x08, first);
    w.pointer(first + 0x0C, second);
    if (with_shape) {
        // The first child carries a lit, material-coloured quad drawn in the opaque pass.
        w.u32(first + 0x04, (1u << 28) | (1u << 18));
        const uint8_t diffuse[4] = {200, 100, 50, 255};
        w.pointer(first + 0x10, quad_dobj(w, diffuse, kMaterialLit));
    }
    // Offsets 0x2C and 0x30 are x and y of a joint's position, which puts the children at (1, 0,
    // 0) and (0, 2, 0).
    w.f32(first + 0x2C, 1.0f);
    w.f32(second + 0x30, 2.0f);

    const uint32_t set = w.reserve(0x10);
    w.pointer(set + 0x00, top);
    if (frames > 0.0f && anims > 0) {
        // One entry more than there are animations; the last one is not written and ends the
        // table.
        const uint32_t table = w.reserve(4u * (anims + 1));
        for (int32_t j = 0; j < anims; ++j) {
            // 1 + 20j, then 11 + 20j.
            const float from = 1.0f + 20.0f * static_cast<float>(j);
            // With frames = 10, animation 1 runs from 21 to 31 and ends at frame 20. The ranges of
            // different animations do not overlap, so the child's x tells which one is playing.
            const uint32_t aobj = linear_anim(w, 5, from, from + 10.0f, frames * static_cast<float>(j + 1));
            // The animation nodes repeat the shape of the joint tree, child at 0x00 and sibling at
            // 0x04, because a curve finds its joint by its place in the tree. Just the first
            // child's node carries one.
            const uint32_t anim_top = w.reserve(0x14), anim_first = w.reserve(0x14), anim_second = w.reserve(0x14);
            w.pointer(anim_top + 0x00, anim_first);
            w.pointer(anim_first + 0x04, anim_second);
            w.pointer(anim_first + 0x08, aobj);
            w.pointer(table + 4u * j, anim_top);
        }
        w.pointer(set + 0x04, table);
    }
    if (material_anim) {
        // Animation 0 of the first child's material: its diffuse red from 0 to 1 over ten frames.
        constexpr uint8_t kDiffuseRed = 4;
        const uint32_t matanim = w.reserve(0x10);
        w.pointer(matanim + 0x04, linear_anim(w, kDiffuseRed, 0.0f, 1.0f, frames));
        // A tree of the same shape again, with smaller nodes; the set keeps it at 0x08, beside the
        // joint animations at 0x04.
        const uint32_t top_node = w.reserve(0x0C), first_node = w.reserve(0x0C), second_node = w.reserve(0x0C);
        w.pointer(top_node + 0x00, first_node);
        w.pointer(first_node + 0x04, second_node);
        w.pointer(first_node + 0x08, matanim);
        const uint32_t table = w.reserve(8);
        w.pointer(table, top_node);
        w.pointer(set + 0x08, table);
    }
    add_scene_data(w, set);
    return w.finish();
}

}  // namespace

std::vector<uint8_t> model_scene_archive(float frames, int32_t anims, bool with_shape) {
    return scene_archive(frames, anims, with_shape, false);
}

std::vector<uint8_t> model_material_anim_archive() { return scene_archive(10.0f, 1, true, true); }

// The quad hangs on the top joint itself, so there is no child to walk to, and the set gets no
// animation table.
std::vector<uint8_t> model_flat_quad_archive(const uint8_t colour[4]) {
    SblArchiveWriter w;
    const uint32_t name = w.add_string("sbl_jobj");
    const uint32_t top = w.reserve(0x40);
    w.pointer(top + 0x00, name);
    w.u32(top + 0x04, (1u << 28) | (1u << 18));
    for (int i = 0; i < 3; ++i) w.f32(top + 0x20 + 4 * i, 1.0f);
    w.pointer(top + 0x10, quad_dobj(w, colour, kMaterialOwnColour));
    const uint32_t set = w.reserve(0x10);
    w.pointer(set + 0x00, top);
    add_scene_data(w, set);
    return w.finish();
}

// The three curves cover separate ranges so that a position names its source: at frame 5 the first
// set's curve gives 6, its sibling's 106 and the second set's 56.
std::vector<uint8_t> model_props_archive(bool props) {
    SblArchiveWriter w;
    const uint32_t name = w.add_string("sbl_jobj");
    uint32_t sets[2];
    for (uint32_t& set : sets) {
        const uint32_t joint = w.reserve(0x40);
        w.pointer(joint + 0x00, name);
        w.u32(joint + 0x04, 1u << 28);
        for (int i = 0; i < 3; ++i) w.f32(joint + 0x20 + 4 * i, 1.0f);
        set = w.reserve(0x10);
        w.pointer(set + 0x00, joint);
    }
    constexpr uint8_t kTranslateX = 5;
    // The sibling has no joint to match, since the set's model is a single joint.
    const uint32_t anim = w.reserve(0x14), sibling = w.reserve(0x14);
    w.pointer(anim + 0x04, sibling);
    w.pointer(anim + 0x08, linear_anim(w, kTranslateX, 1.0f, 11.0f, 10.0f));
    w.pointer(sibling + 0x08, linear_anim(w, kTranslateX, 101.0f, 111.0f, 10.0f));
    const uint32_t table = w.reserve(8);
    w.pointer(table, anim);
    w.pointer(sets[0] + 0x04, table);
    const uint32_t own = w.reserve(0x14), own_table = w.reserve(8);
    w.pointer(own + 0x08, linear_anim(w, kTranslateX, 51.0f, 61.0f, 10.0f));
    w.pointer(own_table, own);
    w.pointer(sets[1] + 0x04, own_table);
    const uint32_t models = w.reserve(12);
    w.pointer(models, sets[0]);
    w.pointer(models + 4, sets[1]);
    const uint32_t scene = w.reserve(0x10);
    w.pointer(scene + 0x00, models);
    w.add_public("scene_data", scene);
    // Just the presence of this second public name differs between the two forms; its four bytes
    // are not filled in.
    if (props) w.add_public("props_group", w.reserve(4));
    return w.finish();
}

void model_test_memory() {
    // The size must be set before OSInit, and a size that is already configured is kept. The
    // default is 32 MiB.
    if (platform::config().mem1Size == 0) platform::mutable_config().mem1Size = 32u << 20;
    OSInit();
    // The arena is reserved once for the process, while the library's memory is made anew on every
    // call.
    if (game_arena_base() == nullptr) game_arena_init();
    sbl_test_reset_memory();
}

void model_test_memory_anew() {
    model_test_memory();
    // Forgetting comes after the memory is renewed and before the lights are set, so that the new
    // lights do not go with the old slots.
    model_layer_forget();
    lights_init();
}

// True when every step worked. The text of an error is not handed on, so a caller learns just that
// the disc could not be made or opened.
bool model_test_disc(const std::string& path,
                     const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
    namespace di = platform::dvd::disc_image;
    di::GcmContent content;
    content.game_code = "GQWE";
    content.maker_code = "Z9";
    content.title = "models";
    std::string error;
    di::DolLayout dol;
    // The image needs a main program, so it gets one of a single 64-byte section, entered at its
    // first byte.
    dol.text.push_back({0x80003100, std::vector<uint8_t>(64, 0x60)});
    dol.entry_point = 0x80003100;
    if (!di::build_dol(dol, content.main_dol, error)) return false;
    for (const auto& [name, bytes] : files) content.files.push_back({name, bytes});
    std::vector<uint8_t> image;
    if (!di::write_gcm(content, image, error) || !di::write_image_file(path, image, error)) return false;
    // The disc of an earlier test is closed just before the new one is opened; if building or
    // writing the image failed, it is still open.
    dvd_shutdown();
    return dvd_open_disc(path.c_str()) && dvd_init() == 1;
}
