/*
 * Builds small models and scenes as archive bytes and opens the single models again as typed
 * structures. The helpers append records to one SblArchiveWriter and return their offsets; the
 * archive functions join those records with pointer words and publish the tops, under model_ names
 * for a single model or as "scene_data" for a scene. Reserved bytes start as zero, so a link that
 * is not written stays null, and many lists here rely on that for their end. sbl_open_test_model
 * looks up the model_ names and sbl_close_test_model releases what it opened.
 */
#include "tests/support/sbl_model_fixture.h"

#include <cstring>

#include "game/sbl/dobj.h"
#include "game/sbl/jobj.h"
#include "game/sbl/mobj.h"
#include "game/sbl/pobj.h"
#include "game/sbl/tobj.h"
#include "port/core/src/gamedata/sbl_archive.h"
#include "port/core/src/gamedata/sbl_types.h"
#include "tests/support/sbl_archive_writer.h"

namespace {

// Finds a type's description by exact name and gives null when the table has none; the callers
// hand the result straight to archive_translate.
const SblTypeDesc* type_named(const char* name) {
    for (const SblTypeDesc* t : kSblTypes) {
        if (std::strcmp(t->name, name) == 0) return t;
    }
    return nullptr;
}

// Writes a joint with no links: the caller adds the child at +0x08, the next sibling at +0x0C, the
// display object at +0x10 and the inverse bind matrix at +0x38. The scale has to be written, since
// the zeros of a fresh record would shrink the model to a point.
uint32_t joint(SblArchiveWriter& w, uint32_t name, uint32_t flags, float x) {
    const uint32_t j = w.reserve(0x40);
    w.pointer(j + 0x00, name);
    w.u32(j + 0x04, flags);
    for (int i = 0; i < 3; ++i) w.f32(j + 0x20 + 4 * i, 1.0f);  // scale
    w.f32(j + 0x2C, x);                                        // position.x
    return j;
}

// Three rows of four floats: a translation by (x, 0, 0).
uint32_t translation(SblArchiveWriter& w, float x) {
    const uint32_t m = w.reserve(48);
    // The diagonal elements lie one row and one column apart, five floats or 20 bytes, so they
    // fall at bytes 0, 20 and 40. The x translation is the fourth float of the first row, at byte
    // 12.
    for (int r = 0; r < 3; ++r) w.f32(m + 20 * static_cast<uint32_t>(r), 1.0f);
    w.f32(m + 12, x);
    return m;
}

uint32_t f32_array(SblArchiveWriter& w, const std::vector<float>& values) {
    std::vector<uint8_t> bytes(values.size() * 4);
    for (size_t i = 0; i < values.size(); ++i) {
        uint32_t bits;
        std::memcpy(&bits, &values[i], 4);
        // Shifting the bits out from the top gives big-endian bytes whatever the host's own order:
        // 1.0f is 0x3F800000 and is stored as 3F 80 00 00.
        for (int b = 0; b < 4; ++b) bytes[4 * i + static_cast<size_t>(b)] = static_cast<uint8_t>(bits >> (24 - 8 * b));
    }
    return w.add_bytes(bytes.data(), static_cast<uint32_t>(bytes.size()), 32);
}

// Fills one 0x18-byte entry of a vertex description list; the caller reserves the list and ends it
// with GX_VA_NULL. An array of 0 means the attribute has none, as for direct data. That leaves
// offset 0 unusable for a real array, which holds here because each archive writes its name string
// first.
void vertex_desc(SblArchiveWriter& w, uint32_t at, uint32_t attr, uint32_t type, uint32_t cnt, uint32_t comp,
                 uint16_t stride, uint32_t array) {
    w.u32(at + 0x00, attr);
    w.u32(at + 0x04, type);
    w.u32(at + 0x08, cnt);
    w.u32(at + 0x0C, comp);
    w.u16(at + 0x12, stride);
    if (array != 0) w.pointer(at + 0x14, array);
}

// The skinned model's joints, display object and animation; its root and animation root.
struct SkinnedModel {
    uint32_t root;
    uint32_t anim;
    uint32_t layer;  // the material's one texture layer
    uint32_t image;  // its image record
};

// Declared ahead because write_skinned_model calls it; sbl_scene_sets_archive also calls it for
// further copies.
uint32_t write_bone_lift(SblArchiveWriter& w);

SkinnedModel write_skinned_model(SblArchiveWriter& w) {
    const uint32_t name = w.add_string("sbl_jobj");
    const uint32_t root = joint(w, name, JOBJ_SKELETON_ROOT | JOBJ_KIND_OPA, 0.0f);
    const uint32_t bone_a = joint(w, name, JOBJ_SKELETON, -1.0f);
    const uint32_t bone_b = joint(w, name, JOBJ_SKELETON, 1.0f);
    // Bone A is the root's child and bone B is A's sibling, not its child, so both positions are
    // relative to the root: A stands at x = -1 and B at x = 1. The inverse matrices below undo
    // exactly these places, so bone times inverse is the identity at rest. Change a bone's
    // position and its inverse has to change with it.
    w.pointer(root + 0x08, bone_a);
    w.pointer(bone_a + 0x0C, bone_b);
    w.pointer(bone_a + 0x38, translation(w, 1.0f));   // inverse of the bind pose
    w.pointer(bone_b + 0x38, translation(w, -1.0f));

    // Material: colour from the material, alpha 1, one texture layer multiplied in.
    const uint32_t mat = w.reserve(0x14);
    const uint8_t diffuse[4] = {255, 128, 255, 255};
    // The three colour channels come out different once the texture is multiplied in: (255, 128,
    // 255) times the image's cyan (0, 255, 255) gives (0, 128, 255). A swapped or dropped channel
    // therefore shows.
    for (int i = 0; i < 4; ++i) w.u8(mat + 4 + static_cast<uint32_t>(i), diffuse[i]);
    w.f32(mat + 0x0C, 1.0f);
    // A 4 x 4 RGBA8 image: one tile, alpha-red pairs then green-blue pairs.
    uint8_t texels[64];
    // Each texel is split over the two halves of the tile: texel 15 has alpha and red at bytes 30
    // and 31, green and blue at 62 and 63.
    for (int i = 0; i < 16; ++i) {
        texels[2 * i] = 255;
        texels[2 * i + 1] = 0;
        texels[32 + 2 * i] = 255;
        texels[32 + 2 * i + 1] = 255;
    }
    const uint32_t pixels = w.add_bytes(texels, sizeof(texels), 32);
    const uint32_t image = w.reserve(0x18);
    w.pointer(image + 0x00, pixels);
    w.u16(image + 0x04, 4);
    w.u16(image + 0x06, 4);
    w.u32(image + 0x08, 6);
    // The palette word at +0x50 stays null because an RGBA8 image needs none;
    // sbl_scene_sets_archive fills it when it turns the image into a palette one.
    const uint32_t tex = w.reserve(0x5C);
    w.u32(tex + 0x0C, 4);  // src: texture coordinate 0
    for (int i = 0; i < 3; ++i) w.f32(tex + 0x1C + 4 * static_cast<uint32_t>(i), 1.0f);  // scale
    w.u8(tex + 0x3C, 1);
    w.u8(tex + 0x3D, 1);
    w.u32(tex + 0x40, TOBJ_LIGHTMAP_DIFFUSE | 4u << TOBJ_COLORMAP_SHIFT);
    w.f32(tex + 0x44, 1.0f);
    w.u32(tex + 0x48, 1);
    w.pointer(tex + 0x4C, image);
    const uint32_t mobj = w.reserve(0x18);
    w.u32(mobj + 0x04, 1);
    w.pointer(mobj + 0x08, tex);
    w.pointer(mobj + 0x0C, mat);

    // Shape: positions and texture coordinates by 8-bit index, a matrix index per vertex.
    const uint32_t positions = f32_array(w, {0, 1, 0, 1, 1, 0, 1, -1, 0, 0, -1, 0});
    const uint32_t coords = f32_array(w, {0, 0, 1, 0, 1, 1, 0, 1});
    const uint32_t verts = w.reserve(4 * 0x18);
    // The order of these entries is the order of the bytes of each vertex in the display list:
    // matrix index, position index, texture coordinate index. An entry added or moved here needs
    // the same change in the list.
    vertex_desc(w, verts + 0x00, GX_VA_PNMTXIDX, GX_DIRECT, 0, 0, 0, 0);
    vertex_desc(w, verts + 0x18, GX_VA_POS, GX_INDEX8, 1, GX_F32, 12, positions);
    vertex_desc(w, verts + 0x30, GX_VA_TEX0, GX_INDEX8, 1, GX_F32, 8, coords);
    w.u32(verts + 0x48, GX_VA_NULL);
    // Left edge on matrix 0 (bone A alone), right edge on matrix 3 (half each bone).
    const uint8_t list[32] = {GX_QUADS, 0, 4, 0, 0, 0, 3, 1, 1, 3, 2, 2, 0, 3, 3};
    // After the opcode and the 16-bit count 4 come four vertices of three bytes: (0, 0, 0), (3, 1,
    // 1), (3, 2, 2) and (0, 3, 3). That is 15 bytes; zeros fill the rest, as GX takes display
    // lists in whole blocks of 32 bytes at 32-byte alignment.
    const uint32_t display = w.add_bytes(list, sizeof(list), 32);
    // An envelope is a run of joint and weight pairs ended by a zero pair: one pair and the end
    // take 16 bytes, two pairs and the end 24. The weights of each add up to 1.
    const uint32_t single = w.reserve(16);
    w.pointer(single + 0, bone_a);
    w.f32(single + 4, 1.0f);
    const uint32_t blended = w.reserve(24);
    w.pointer(blended + 0, bone_a);
    w.f32(blended + 4, 0.5f);
    w.pointer(blended + 8, bone_b);
    w.f32(blended + 12, 0.5f);
    // The order in this null-ended table decides the matrix a vertex names. GX numbers position
    // matrices by their rows, three to a matrix, so the second envelope is index 3 and not 1.
    const uint32_t envelopes = w.reserve(12);
    w.pointer(envelopes + 0, single);
    w.pointer(envelopes + 4, blended);
    const uint32_t pobj = w.reserve(0x18);
    w.pointer(pobj + 0x08, verts);
    w.u16(pobj + 0x0C, POBJ_ENVELOPE);
    w.u16(pobj + 0x0E, 1);
    w.pointer(pobj + 0x10, display);
    w.pointer(pobj + 0x14, envelopes);
    const uint32_t dobj = w.reserve(0x10);
    w.pointer(dobj + 0x08, mobj);
    w.pointer(dobj + 0x0C, pobj);
    w.pointer(root + 0x10, dobj);

    // The animation is written after the model and linked to it only by the shape of its tree. The
    // layer and image offsets go back too, so that callers can animate the layer or change the
    // image's format.
    return {root, write_bone_lift(w), tex, image};
}

// The skinned model's animation: bone B's translate.y from 0 to 0.5 over ten
// frames (floats low byte first). Its top.
uint32_t write_bone_lift(SblArchiveWriter& w) {
    const uint8_t keys[] = {0x12, 0x00, 0x00, 0x00, 0x00, 10, 0x00, 0x00, 0x00, 0x3F, 10};
    // After the leading byte the stream holds two pairs of value and frame count: 0.0 then 10, 0.5
    // then 10. At frame 10 bone B is 0.5 higher, so the vertices that hang half on it rise by
    // 0.25, while the edge on bone A alone stays where it was.
    const uint32_t stream = w.add_bytes(keys, sizeof(keys));
    const uint32_t fobj = w.reserve(0x14);
    w.u32(fobj + 0x04, sizeof(keys));
    w.u8(fobj + 0x0C, 6);  // translate.y
    w.pointer(fobj + 0x10, stream);
    const uint32_t aobj = w.reserve(0x10);
    w.f32(aobj + 0x04, 100.0f);
    w.pointer(aobj + 0x08, fobj);
    const uint32_t anim_root = w.reserve(0x14);
    const uint32_t anim_a = w.reserve(0x14);
    const uint32_t anim_b = w.reserve(0x14);
    // The nodes name no joint, so the tree has to repeat the joints' shape: root, its child A,
    // then A's sibling B. Only B's node carries an animation.
    w.pointer(anim_root + 0x00, anim_a);
    w.pointer(anim_a + 0x04, anim_b);
    w.pointer(anim_b + 0x08, aobj);
    return anim_root;
}

// One curve of two linear keys ten frames apart on `track` (floats low byte first).
uint32_t linear_curve(SblArchiveWriter& w, uint8_t track, float from, float to) {
    uint8_t keys[] = {0x12, 0, 0, 0, 0, 10, 0, 0, 0, 0, 10};
    // Unlike the big-endian fields around them, the key floats are low byte first, so on a
    // little-endian host they are copied as they lie in memory.
    std::memcpy(keys + 1, &from, 4);
    std::memcpy(keys + 6, &to, 4);
    const uint32_t stream = w.add_bytes(keys, sizeof(keys));
    const uint32_t fobj = w.reserve(0x14);
    w.u32(fobj + 0x04, sizeof(keys));
    w.u8(fobj + 0x0C, track);
    w.pointer(fobj + 0x10, stream);
    return fobj;
}

// Further curves hang on the first one through its first word, so a single animation can drive
// several tracks; the caller makes that link. The word at +0x0C stays null unless the caller
// points it at a joint.
uint32_t anim_of(SblArchiveWriter& w, uint32_t first_curve, float end_frame) {
    const uint32_t aobj = w.reserve(0x10);
    w.f32(aobj + 0x04, end_frame);
    w.pointer(aobj + 0x08, first_curve);
    return aobj;
}

// A world object at (0, 0, z) with one reference: a limit on translate.x.
uint32_t world_object(SblArchiveWriter& w, float z, uint32_t* robj) {
    constexpr uint32_t kLimitTranslateXMin = (2u << 28) | 7;
    const uint32_t wobj = w.reserve(0x14);
    w.f32(wobj + 0x0C, z);
    *robj = w.reserve(0x0C);
    // The limit leaves the motion in sbl_camera_scene_archive alone: the eye's x runs from 0 to 10
    // and the interest's stays 0, both far above -100. The reference's offset goes back to the
    // caller so that a test can turn it into something else.
    w.u32(*robj + 0x04, kLimitTranslateXMin);
    w.f32(*robj + 0x08, -100.0f);
    w.pointer(wobj + 0x10, *robj);
    return wobj;
}

}  // namespace

std::vector<uint8_t> sbl_camera_scene_archive(
    const std::function<void(SblArchiveWriter& w, const SblCameraParts& parts)>& change) {
    constexpr uint8_t kTrackEyeX = 5, kTrackInterestY = 6, kTrackInterestZ = 7, kTrackFov = 10;
    SblArchiveWriter w;
    SblCameraParts p{};
    p.joint = joint(w, w.add_string("sbl_jobj"), JOBJ_KIND_OPA, 0.0f);
    const uint32_t set = w.reserve(0x10);
    w.pointer(set, p.joint);
    // Two words for one set: the second stays null and ends the list. The list of camera
    // animations further down is built in the same way.
    const uint32_t models = w.reserve(8);
    w.pointer(models, set);

    p.eye = world_object(w, 10.0f, &p.eye_robj);
    p.interest = world_object(w, 0.0f, &p.interest_robj);
    p.cobj = w.reserve(0x40);
    w.u16(p.cobj + 0x06, 1);  // perspective
    const uint16_t screen[4] = {0, 640, 0, 480};
    // Viewport and scissor get the same four numbers, the two x limits and then the two y limits,
    // 640 by 480, which agrees with the aspect of 4/3 below.
    for (uint32_t k = 0; k < 4; ++k) {
        w.u16(p.cobj + 0x08 + 2 * k, screen[k]);  // viewport
        w.u16(p.cobj + 0x10 + 2 * k, screen[k]);  // scissor
    }
    w.pointer(p.cobj + 0x18, p.eye);
    w.pointer(p.cobj + 0x1C, p.interest);
    w.f32(p.cobj + 0x28, 0.1f);
    w.f32(p.cobj + 0x2C, 1000.0f);
    w.f32(p.cobj + 0x30, 45.0f);
    w.f32(p.cobj + 0x34, 4.0f / 3.0f);

    // All three animations run over the same ten frames. At frame 10 the field of view is 55, the
    // eye is at (10, 0, 10) and the interest at (0, 2, 2); halfway, at frame 5, they are 50, (5,
    // 0, 10) and (0, 1, 1).
    p.camera_curve = linear_curve(w, kTrackFov, 45.0f, 55.0f);
    p.camera_aobj = anim_of(w, p.camera_curve, 10.0f);
    p.eye_curve = linear_curve(w, kTrackEyeX, 0.0f, 10.0f);
    p.eye_aobj = anim_of(w, p.eye_curve, 10.0f);
    // The eye's animation points at the joint the model set also holds, so this one record is
    // reached along two paths.
    w.pointer(p.eye_aobj + 0x0C, p.joint);
    p.interest_curves[0] = linear_curve(w, kTrackInterestY, 0.0f, 2.0f);
    p.interest_curves[1] = linear_curve(w, kTrackInterestZ, 0.0f, 2.0f);
    // The first word of a curve links the next one, which puts the y and z tracks of the interest
    // under one animation.
    w.pointer(p.interest_curves[0], p.interest_curves[1]);
    p.interest_aobj = anim_of(w, p.interest_curves[0], 10.0f);
    p.eye_anim = w.reserve(0x08);
    p.interest_anim = w.reserve(0x08);
    w.pointer(p.eye_anim, p.eye_aobj);
    w.pointer(p.interest_anim, p.interest_aobj);
    p.anim = w.reserve(0x0C);
    w.pointer(p.anim + 0x00, p.camera_aobj);
    w.pointer(p.anim + 0x04, p.eye_anim);
    w.pointer(p.anim + 0x08, p.interest_anim);
    const uint32_t anims = w.reserve(8);
    w.pointer(anims, p.anim);
    const uint32_t camera = w.reserve(0x08);
    w.pointer(camera + 0x00, p.cobj);
    w.pointer(camera + 0x04, anims);

    const uint32_t scene = w.reserve(0x10);
    w.pointer(scene + 0x00, models);
    w.pointer(scene + 0x04, camera);
    w.add_public("scene_data", scene);
    // The caller's change comes last, when every offset in the parts is known and the scene is
    // already published. It can overwrite fields or append new records, and finish() takes both
    // in.
    if (change) change(w, p);
    return w.finish();
}

std::vector<uint8_t> sbl_skinned_model_archive() {
    SblArchiveWriter w;
    const SkinnedModel model = write_skinned_model(w);
    // No "model_matanim" is published, so sbl_open_test_model passes over the material animation
    // for this archive.
    w.add_public("model_joint", model.root);
    w.add_public("model_anim", model.anim);
    return w.finish();
}

namespace {

// Sixteen RGB565 entries: red, green, blue, white, then black (SBL_TlutDesc).
uint32_t write_palette(SblArchiveWriter& w) {
    constexpr uint32_t kPaletteRgb565 = 1;
    const uint8_t colours[32] = {0xF8, 0x00, 0x07, 0xE0, 0x00, 0x1F, 0xFF, 0xFF};
    const uint32_t palette = w.reserve(0x10);
    w.pointer(palette + 0x00, w.add_bytes(colours, sizeof(colours), 32));
    w.u32(palette + 0x04, kPaletteRgb565);
    // Sixteen entries of two bytes are the 32 bytes above. The texels of write_texture_anim have
    // the values 0 to 3, so they reach only red, green, blue and white.
    w.u16(palette + 0x0C, 16);
    return palette;
}

// The texture animation of a layer as sbl_texture_anim_archive describes it, and
// the material animation tree that plays it on the first display object of a
// joint; `node` is that tree's top.
SblTexAnimParts write_texture_anim(SblArchiveWriter& w, uint32_t layer, uint32_t* node) {
    constexpr uint32_t kFormatI8 = 1, kFormatC8 = 9;
    constexpr uint8_t kTrackImage = 1, kTrackPalette = 10;
    SblTexAnimParts p{};
    p.layer = layer;
    // 4 x 4 texels, one tile of each format: I8 is 8 x 4 a tile, C8 8 x 4 too.
    uint8_t texels[32];
    for (uint32_t i = 0; i < 32; ++i) texels[i] = static_cast<uint8_t>(i % 4);
    // Both images share these bytes, and the format alone changes what they show. Each row starts
    // 0, 1, 2, 3: as I8 that is four nearly black greys, as C8 it is red, green, blue and white
    // through the palette. The images are 4 texels wide and use the left half of the 8 x 4 tile.
    const uint32_t pixels = w.add_bytes(texels, sizeof(texels), 32);
    const uint32_t formats[2] = {kFormatI8, kFormatC8};
    for (uint32_t i = 0; i < 2; ++i) {
        p.images[i] = w.reserve(0x18);
        w.pointer(p.images[i] + 0x00, pixels);
        w.u16(p.images[i] + 0x04, 4);
        w.u16(p.images[i] + 0x06, 4);
        w.u32(p.images[i] + 0x08, formats[i]);
    }
    const uint32_t images = w.reserve(8);
    w.pointer(images + 0, p.images[0]);
    w.pointer(images + 4, p.images[1]);
    p.palette = write_palette(w);
    p.palettes = w.reserve(4);
    w.pointer(p.palettes, p.palette);
    // Stepped keys of one byte each: image 0 for five frames, then image 1; palette 0 throughout.
    auto stepped = [&](uint8_t track, std::vector<uint8_t> keys, uint32_t* stream) {
        // Each key is a value and the number of frames it lasts. The stream's offset is handed out
        // beside the curve's, so that a second curve can play the same keys.
        const uint32_t curve = w.reserve(0x14);
        w.u32(curve + 0x04, static_cast<uint32_t>(keys.size()));
        w.u8(curve + 0x0C, track);
        w.u8(curve + 0x0D, 0x80);  // unsigned bytes
        *stream = w.add_bytes(keys.data(), static_cast<uint32_t>(keys.size()));
        w.pointer(curve + 0x10, *stream);
        return curve;
    };
    p.image_curve = stepped(kTrackImage, {0x11, 0, 5, 1, 5}, &p.image_keys);
    p.palette_curve = stepped(kTrackPalette, {0x11, 0, 5, 0, 5}, &p.palette_keys);
    w.pointer(p.image_curve, p.palette_curve);
    p.texanim = w.reserve(0x18);
    // The end at frame 10 is the sum of the two five-frame keys. The palette curve is linked
    // behind the image curve, so this one animation plays both.
    w.pointer(p.texanim + 0x08, anim_of(w, p.image_curve, 10.0f));
    w.pointer(p.texanim + 0x0C, images);
    w.pointer(p.texanim + 0x10, p.palettes);
    // The image and palette tables have no null at their end; these counts, 2 and 1, give their
    // lengths and have to follow any change to the tables.
    w.u16(p.texanim + 0x14, 2);
    w.u16(p.texanim + 0x16, 1);
    const uint32_t matanim = w.reserve(0x10);
    w.pointer(matanim + 0x08, p.texanim);
    *node = w.reserve(0x0C);
    w.pointer(*node + 0x08, matanim);
    return p;
}

// A scene's model sets, published as "scene_data".
void add_scene_sets(SblArchiveWriter& w, const std::vector<uint32_t>& sets) {
    // One word more than there are sets: the last stays null and ends the list, so an empty vector
    // gives a list that ends at once.
    const uint32_t models = w.reserve(4 * static_cast<uint32_t>(sets.size() + 1));
    for (size_t i = 0; i < sets.size(); ++i) w.pointer(models + 4 * static_cast<uint32_t>(i), sets[i]);
    const uint32_t scene_data = w.reserve(0x10);
    w.pointer(scene_data, models);
    w.add_public("scene_data", scene_data);
}

}  // namespace

std::vector<uint8_t> sbl_texture_anim_archive(
    bool scene, const std::function<void(SblArchiveWriter& w, const SblTexAnimParts& parts)>& change) {
    SblArchiveWriter w;
    const SkinnedModel model = write_skinned_model(w);
    uint32_t node = 0;
    SblTexAnimParts p = write_texture_anim(w, model.layer, &node);
    if (scene) {
        // The animation list has one entry and its null. The material animation list has a spare
        // word before its null, and its offset is kept in the parts so that a change can add a
        // second tree there.
        const uint32_t set = w.reserve(0x10), anims = w.reserve(8), matanims = w.reserve(12);
        p.matanims = matanims;
        w.pointer(anims, model.anim);
        w.pointer(matanims, node);
        w.pointer(set + 0x00, model.root);
        w.pointer(set + 0x04, anims);
        w.pointer(set + 0x08, matanims);
        add_scene_sets(w, {set});
    } else {
        // Under these names sbl_open_test_model can open the archive; the scene form publishes
        // only "scene_data" and is for a scene loader. In this form the parts' matanims stays 0.
        w.add_public("model_joint", model.root);
        w.add_public("model_anim", model.anim);
        w.add_public("model_matanim", node);
    }
    if (change) change(w, p);
    return w.finish();
}

std::vector<uint8_t> sbl_scene_sets_archive(const std::vector<SblSceneSet>& sets, bool props_group) {
    constexpr uint32_t kFormatC8 = 9;
    constexpr uint8_t kTrackBlending = 9;
    SblArchiveWriter w;
    const uint32_t name = w.add_string("sbl_jobj");
    std::vector<uint32_t> records;
    for (const SblSceneSet& set : sets) {
        SkinnedModel model{};
        uint32_t top = 0;
        if (set.joint == SblSceneSet::Joint::bare) {
            top = joint(w, name, 0, 0.0f);
        } else if (set.joint != SblSceneSet::Joint::none) {
            // Each set writes a whole model of its own, so a format or palette changed for one set
            // does not reach the others.
            model = write_skinned_model(w);
            top = model.root;
            if (set.joint == SblSceneSet::Joint::placement) {
                top = joint(w, name, JOBJ_SUB_OPA, 0.0f);  // its child is drawn in the opaque pass
                w.pointer(top + 0x08, model.root);
            }
            if (set.joint == SblSceneSet::Joint::own_palette) {
                // The image keeps its pixel data and changes only its format. The 64 bytes written
                // for RGBA8 are more than the single 32-byte tile a 4 x 4 C8 image reads.
                w.u32(model.image + 0x08, kFormatC8);
                w.pointer(model.layer + 0x50, write_palette(w));
            }
        }
        const uint32_t record = w.reserve(0x10);
        // A set without a joint leaves the word untouched. Writing a pointer to 0 would list a
        // relocation to offset 0, where the name string lies, and the joint would not be null.
        if (top != 0) w.pointer(record + 0x00, top);
        if (set.anim != SblSceneSet::Anim::none) {
            uint32_t node = 0;
            const SblTexAnimParts p = write_texture_anim(w, model.layer, &node);
            // Only the track byte changes: the curve keeps its keys and its place behind the image
            // curve, but it no longer drives the palette.
            if (set.anim == SblSceneSet::Anim::texture_without_palette) w.u8(p.palette_curve + 0x0C, kTrackBlending);
            const uint32_t anims = w.reserve(8), matanims = w.reserve(12);
            // The bone lift is written afresh because model is empty for a bare or missing joint,
            // and its anim offset would then be 0.
            w.pointer(anims, write_bone_lift(w));
            w.pointer(matanims, node);
            if (set.anim == SblSceneSet::Anim::texture_then_image) {
                // The image curve over a table of the I8 image alone, ten frames long.
                const uint32_t curve = w.reserve(0x14), aobj = w.reserve(0x10), table = w.reserve(4);
                // The length is that of the shared five-byte key stream, so it has to change if
                // the image keys in write_texture_anim do.
                w.u32(curve + 0x04, 5);
                w.u8(curve + 0x0C, 1);
                w.u8(curve + 0x0D, 0x80);
                w.pointer(curve + 0x10, p.image_keys);
                w.f32(aobj + 0x04, 10.0f);
                w.pointer(aobj + 0x08, curve);
                w.pointer(table, p.images[0]);
                const uint32_t texanim = w.reserve(0x18), matanim = w.reserve(0x10), second = w.reserve(0x0C);
                w.pointer(texanim + 0x08, aobj);
                w.pointer(texanim + 0x0C, table);
                w.u16(texanim + 0x14, 1);
                w.pointer(matanim + 0x08, texanim);
                w.pointer(second + 0x08, matanim);
                // The second word of the list takes this tree and the third stays null as its end.
                // The tree has its own texture animation, with an image curve and no palette curve
                // or palette table.
                w.pointer(matanims + 4, second);
            }
            w.pointer(record + 0x04, anims);
            w.pointer(record + 0x08, matanims);
        }
        records.push_back(record);
    }
    add_scene_sets(w, records);
    // The symbol only has to exist beside the scene: it names four zero bytes.
    if (props_group) w.add_public("props_group", w.reserve(4));
    return w.finish();
}

std::vector<uint8_t> sbl_skinned_copies_scene_archive() {
    SblArchiveWriter w;
    const SkinnedModel model = write_skinned_model(w);
    const uint32_t name = w.add_string("sbl_jobj");
    const uint32_t sets = w.reserve(12);
    for (uint32_t copy = 0; copy < 2; ++copy) {
        const uint32_t placement = joint(w, name, 0, 4.0f * static_cast<float>(copy));
        // Both placements take the same root as their child, at x = 0 and x = 4. The model is
        // written once, so its joints, envelopes and display object are reached from two sets.
        w.pointer(placement + 0x08, model.root);
        const uint32_t set = w.reserve(16);
        w.pointer(set, placement);
        w.pointer(sets + 4 * copy, set);
    }
    const uint32_t scene = w.reserve(16);
    w.pointer(scene, sets);
    w.add_public("scene_data", scene);
    return w.finish();
}

std::vector<uint8_t> sbl_shape_set_model_archive() {
    SblArchiveWriter w;
    const uint32_t name = w.add_string("sbl_jobj");
    const uint32_t root = joint(w, name, JOBJ_KIND_OPA, 0.0f);
    const uint32_t mat = w.reserve(0x14);
    for (uint32_t i = 0; i < 4; ++i) w.u8(mat + 4 + i, 255);
    w.f32(mat + 0x0C, 1.0f);
    const uint32_t mobj = w.reserve(0x18);
    w.pointer(mobj + 0x0C, mat);

    // Two shapes of one quad: the second lies one unit higher.
    const uint32_t positions = f32_array(w, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 2, 0, 0, 2, 0});
    const uint32_t position_desc = w.reserve(2 * 0x18);
    vertex_desc(w, position_desc, GX_VA_POS, GX_INDEX8, 1, GX_F32, 12, positions);
    w.u32(position_desc + 0x18, GX_VA_NULL);
    const uint8_t first[4] = {0, 1, 2, 3};
    const uint8_t second[4] = {4, 5, 6, 7};
    const uint32_t tables = w.reserve(8);
    // Each table lists, vertex by vertex, the position a shape uses. Vertex 0 takes position 0 at
    // (0, 0, 0) in the first shape and position 4 at (0, 1, 0) in the second, so a blend of 0.5,
    // reached at frame 5, puts it at y = 0.5.
    w.pointer(tables + 0, w.add_bytes(first, sizeof(first)));
    w.pointer(tables + 4, w.add_bytes(second, sizeof(second)));
    const uint32_t set = w.reserve(0x1C);
    w.u16(set + 0x02, 2);  // nb_shape
    w.u32(set + 0x04, 4);  // nb_vertex_index
    w.pointer(set + 0x08, position_desc);
    w.pointer(set + 0x0C, tables);

    const uint32_t verts = w.reserve(2 * 0x18);
    vertex_desc(w, verts, GX_VA_POS, GX_INDEX8, 1, GX_F32, 12, positions);
    w.u32(verts + 0x18, GX_VA_NULL);
    const uint8_t list[32] = {GX_QUADS, 0, 4, 0, 1, 2, 3};
    // The list has position indices alone, one byte a vertex, since the description above it names
    // no other attribute: 7 bytes used, zeros up to 32. It draws the first shape's positions 0 to
    // 3.
    const uint32_t display = w.add_bytes(list, sizeof(list), 32);
    const uint32_t pobj = w.reserve(0x18);
    w.pointer(pobj + 0x08, verts);
    w.u16(pobj + 0x0C, POBJ_SHAPESET);
    w.u16(pobj + 0x0E, 1);
    w.pointer(pobj + 0x10, display);
    w.pointer(pobj + 0x14, set);
    const uint32_t dobj = w.reserve(0x10);
    w.pointer(dobj + 0x08, mobj);
    w.pointer(dobj + 0x0C, pobj);
    w.pointer(root + 0x10, dobj);
    // The blend between the shapes runs from 0 to 1 over ten frames.
    const uint8_t keys[] = {0x12, 0x00, 0x00, 0x00, 0x00, 10, 0x00, 0x00, 0x80, 0x3F, 10};
    const uint32_t stream = w.add_bytes(keys, sizeof(keys));
    const uint32_t fobj = w.reserve(0x14);
    w.u32(fobj + 0x04, sizeof(keys));
    w.u8(fobj + 0x0C, 1);
    w.pointer(fobj + 0x10, stream);
    const uint32_t aobj = w.reserve(0x10);
    w.f32(aobj + 0x04, 100.0f);
    w.pointer(aobj + 0x08, fobj);
    // The shape animation goes down level by level like the model: a record for the joint, one for
    // its display object and one for the shape, which holds the animation.
    const uint32_t shape_anim = w.reserve(8);
    w.pointer(shape_anim + 4, aobj);
    const uint32_t dobj_anim = w.reserve(8);
    w.pointer(dobj_anim + 4, shape_anim);
    const uint32_t joint_anim = w.reserve(0x0C);
    w.pointer(joint_anim + 8, dobj_anim);
    w.add_public("model_joint", root);
    // An empty joint animation is published because sbl_open_test_model fails without a
    // "model_anim". It does not read "model_shapeanim"; a test looks that up through
    // model->archive.
    w.add_public("model_anim", w.reserve(0x14));
    w.add_public("model_shapeanim", joint_anim);
    return w.finish();
}

bool sbl_open_test_model(const std::vector<uint8_t>& file, SblTestModel* model, std::string* error) {
    // The archive is stored before anything is translated, so after a later failure it is still
    // open and the caller has to call sbl_close_test_model even though the result is false.
    model->archive = archive_open(file.data(), file.size());
    if (model->archive == nullptr) {
        *error = "the archive does not open";
        return false;
    }
    model->joint = static_cast<const SBL_Joint*>(archive_translate(
        model->archive, type_named("SBL_Joint"), archive_find_public(model->archive, "model_joint")));
    model->anim = static_cast<const SBL_AnimJoint*>(archive_translate(
        model->archive, type_named("SBL_AnimJoint"), archive_find_public(model->archive, "model_anim")));
    // Joint and animation are both required, and a missing symbol ends in the same message as a
    // failed translation.
    if (model->joint == nullptr || model->anim == nullptr) {
        *error = "the archive does not translate";
        return false;
    }
    // The material animation is optional: without the symbol the field keeps what it held, but a
    // symbol that does not translate is an error.
    if (const uint32_t matanim = archive_find_public(model->archive, "model_matanim"); matanim != kSblNoSymbol) {
        model->matanim = static_cast<const SBL_MatAnimJoint*>(
            archive_translate(model->archive, type_named("SBL_MatAnimJoint"), matanim));
        if (model->matanim == nullptr) {
            *error = "the archive's material animation does not translate";
            return false;
        }
    }
    return true;
}

// Accepts a model that never opened, or that failed halfway. The reset drops the typed pointers
// together with the archive, so a second call closes nothing.
void sbl_close_test_model(SblTestModel* model) {
    if (model->archive != nullptr) archive_close(model->archive);
    *model = SblTestModel{};
}
