#pragma once
// A small skinned model as a disc archive holds it, for the base library's
// model tests and its screenshot: a skeleton root carrying one display object
// (a material, one texture layer, an envelope shape over two bones) and an
// animation that lifts the second bone. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/sbl/desc.h"

struct SblArchive;
class SblArchiveWriter;

// The archive: publics "model_joint" (SBL_Joint) and "model_anim" (SBL_AnimJoint).
// The quad spans x and y from -1 to 1; its left edge follows bone A rigidly, its
// right edge half of bone B's lift (translate.y from 0 to 0.5 over ten frames).
std::vector<uint8_t> sbl_skinned_model_archive();
// A scene archive of two model sets, each a placement joint (at x = 0 and x = 4)
// over the skinned model's one joint description, as a props group holds two
// copies of one monster.
std::vector<uint8_t> sbl_skinned_copies_scene_archive();

// A model whose one shape is a set of two shapes (a quad, and the quad one unit
// higher), with an empty joint animation and "model_shapeanim" (SBL_ShapeAnimJoint)
// blending from the first shape to the second over ten frames.
std::vector<uint8_t> sbl_shape_set_model_archive();

// Where the parts of sbl_texture_anim_archive's texture animation lie in the
// data section, for a test that changes one of them before the archive is finished.
struct SblTexAnimParts {
    uint32_t layer;          // the skinned model's one layer (SBL_TObjDesc): an RGBA8 image, no palette
    uint32_t texanim;        // SBL_TexAnim of the layer's id
    uint32_t images[2];      // its image table: an I8 image, then a C8 (palette) image
    uint32_t palettes;       // its palette table: one palette
    uint32_t palette;        // SBL_TlutDesc: sixteen RGB565 entries
    uint32_t image_curve;    // track 1, stepped: image 0, image 1 from frame 5
    uint32_t palette_curve;  // track 10, stepped: palette 0 throughout; the image curve's next
    uint32_t image_keys;     // the curves' key streams: an opcode of two stepped keys, then
    uint32_t palette_keys;   // key, wait, key, wait (one byte each)
    uint32_t matanims;       // the scene's material animation table (0 without a scene), room for two
};
// The skinned model whose layer plays a texture animation over ten frames (its
// material animation 0): the image switches to the I8 image, then to the C8
// image, whose palette the palette track puts in force from the first frame.
// Publics "model_joint", "model_anim" and "model_matanim", or, with `scene`, a
// scene archive of one model set with those animations as its animation 0.
std::vector<uint8_t> sbl_texture_anim_archive(
    bool scene, const std::function<void(SblArchiveWriter& w, const SblTexAnimParts& parts)>& change = nullptr);

// One model set of sbl_scene_sets_archive: its top joint and its animation 0.
struct SblSceneSet {
    enum class Joint {
        none,         // a set without a joint
        skinned,      // the skinned model: its layer an RGBA8 image without a palette
        own_palette,  // the skinned model, its layer a C8 image with a palette of its own
        placement,    // a joint without display objects over a skinned model as its child
        bare,         // one joint without display objects or children
    } joint;
    enum class Anim {
        none,
        // The skinned model's joint animation and sbl_texture_anim_archive's texture
        // animation of its layer, whose palette track puts its palette in force.
        texture,
        // The same without its palette track: its C8 image shows only on a layer of
        // its own palette.
        texture_without_palette,
        // `texture` as animation 0 and, as animation 1, its image track alone over
        // the I8 image, without a palette: the switch from 0 to 1 keeps the C8
        // image, which shows only on a layer of its own palette.
        texture_then_image,
    } anim;
};
// A scene archive of the given model sets in order, a props group when asked.
std::vector<uint8_t> sbl_scene_sets_archive(const std::vector<SblSceneSet>& sets, bool props_group);

// Where the parts of sbl_camera_scene_archive's camera lie in the data section,
// for a test that changes one of them before the archive is finished.
struct SblCameraParts {
    uint32_t joint;       // the model set's one joint, also the eye animation's target
    uint32_t cobj;        // SBL_CObjDesc
    uint32_t eye;         // SBL_WObjDesc, with one reference (a limit) at eye_robj
    uint32_t eye_robj;
    uint32_t interest;    // SBL_WObjDesc, with one reference (a limit) at interest_robj
    uint32_t interest_robj;
    uint32_t camera_aobj, camera_curve;          // the camera's own animation: its fov
    uint32_t eye_aobj, eye_curve;                // the eye's: its x
    uint32_t interest_aobj, interest_curves[2];  // the interest's: its y, then its z
    uint32_t anim;                               // SBL_CameraAnim 0 of the table
    uint32_t eye_anim, interest_anim;            // its two SBL_WObjAnim
};
// A scene archive of one model set (a single joint) whose scene has a camera: a
// perspective of 45 degrees on the full screen, the eye at (0, 0, 10) looking at
// the origin, and animation 0 over ten frames: the fov from 45 to 55, the eye's
// x from 0 to 10, the interest's y and z from 0 to 2. `change` runs before the
// archive is finished.
std::vector<uint8_t> sbl_camera_scene_archive(
    const std::function<void(SblArchiveWriter& w, const SblCameraParts& parts)>& change = nullptr);

// Opens and translates the archive; false with a sentence when any step fails.
struct SblTestModel {
    SblArchive* archive = nullptr;
    const SBL_Joint* joint = nullptr;
    const SBL_AnimJoint* anim = nullptr;
    const SBL_MatAnimJoint* matanim = nullptr;  // "model_matanim", when the archive has one
};
bool sbl_open_test_model(const std::vector<uint8_t>& file, SblTestModel* model, std::string* error);
void sbl_close_test_model(SblTestModel* model);
