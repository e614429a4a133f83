#pragma once
// Small SBL model archives for the test disc and for tests of the steps that read archives without
// translating them (props, texture references, record checks): joints, meshes
// with shapes and textured materials, animation tables, and a scene_data that
// lists the model sets. Built on SblArchiveWriter; offsets are data offsets.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/sbl_archive_writer.h"

namespace testdisc {

// Joint flags: drawn in the opaque pass, and with such joints at or below it.
inline constexpr uint32_t kJointOpaque = 1u << 18, kJointOpaqueBelow = 1u << 28;

class ModelArchiveBuilder {
public:
    SblArchiveWriter w;

    // A 64-byte joint with a class name and unit scale.
    uint32_t joint(uint32_t flags = 0);
    // Sets a joint's rotation (radians about x, y and z) and translation.
    void place(uint32_t joint, const float rotation[3], const float translation[3]);
    // Appends child to the parent's children (child pointer, then next siblings).
    void add_child(uint32_t parent, uint32_t child);
    // A display object with a material and one shape of n_display 32-byte display
    // list blocks, appended to the joint's display objects; returns the display object.
    uint32_t mesh(uint32_t joint, uint16_t n_display = 2, uint16_t shape_flags = 0);
    // A display object with a material and one shape, a square of side 2 * half on the ground
    // plane with positions and texture coordinates (the texture once across it), as a drawn piece
    // of scenery has; returns it.
    uint32_t ground_quad_mesh(uint32_t joint, float half = 10.0f);
    // The same textured square standing in the joint's x-y plane around `centre`; returns it.
    uint32_t upright_quad_mesh(uint32_t joint, const float centre[3], float half);
    // Makes a drawn display object's material unlit: the texture over the material's colour and alpha.
    void unlit(uint32_t dobj);
    // A quad_mesh whose shape is a set of two shapes (corner positions in quad_mesh's order)
    // that a shape animation's value blends between, 0 the first and 1 the second; returns it.
    uint32_t morph_quad_mesh(uint32_t joint, const uint8_t colour[4], const float shapes[2][4][3]);
    // The scene's camera (a scene camera record: its description and its animation table).
    void scene_camera(uint32_t camera);
    // A display object the game's loader draws: a square of side 2 * half in the
    // joint's x-y plane, unlit in the colour, whose shape's display list (n_display
    // 32-byte blocks) draws it first and then pads with no-operations; appended to
    // the joint's display objects; returns the display object.
    uint32_t quad_mesh(uint32_t joint, float half, const uint8_t colour[4], uint16_t n_display = 1);
    // Another shape on the display object's shape chain; returns it.
    uint32_t add_shape(uint32_t dobj, uint16_t n_display, uint16_t shape_flags);
    // An image description with its own pixel area filled with `fill`.
    uint32_t image(uint16_t width, uint16_t height, uint32_t format, uint32_t mipmap = 0, float max_lod = 0,
                   uint8_t fill = 0);
    // A texture of the display object's material showing the image.
    uint32_t texture(uint32_t dobj, uint32_t image_desc);
    // Makes the display object's material and its texture one that the game's model setup
    // takes and draws (without them it leaves the slot empty): the material's colours (grey
    // diffuse, white ambient and specular, alpha 1, shininess 50) and render mode, and the
    // texture's coordinate source, unit scale, one repeat each way, flags, blending and filter.
    void drawn(uint32_t dobj, uint32_t texture);
    // A model set over the root joint, listed in scene_data in call order.
    uint32_t model_set(uint32_t root);
    // A joint animation tree node with an animation description of that length;
    // `obj_id` sets the description's object reference.
    uint32_t anim_joint(float end_frame, bool obj_id = false);
    void add_anim_child(uint32_t parent, uint32_t child);
    // Entry `index` of a model set's animation table of a kind (0 joint, 1 material,
    // 2 shape); the table is made on first use and must be filled in index order.
    void set_anim(uint32_t model_set, int kind, uint32_t tree);
    // A `texture_refs` table; each entry a slot image description, a source text
    // and an image number.
    struct Ref {
        uint32_t slot;
        std::string source;
        uint32_t image;
        uint32_t reserved = 0;
    };
    void texture_refs(const std::vector<Ref>& refs);
    void texture_refs_count(uint32_t count);  // a table whose count word alone is given

    std::vector<uint8_t> finish();

private:
    // A display object with an empty material, appended to the joint's display objects.
    uint32_t display_object(uint32_t joint);
    // A textured square with those corners (a display object with positions and texture coordinates).
    uint32_t textured_quad(uint32_t joint, const float corners[4][3]);

    uint32_t name_ = 0xFFFFFFFF;
    uint32_t camera_ = 0;
    std::map<uint32_t, uint32_t> last_child_, last_dobj_, last_shape_, last_texture_, last_anim_child_;
    std::map<uint32_t, uint32_t> mobj_of_;
    std::vector<uint32_t> sets_;
    std::map<uint32_t, std::vector<uint32_t>> anim_tables_[3];
};

// Packs records into one archive file and gives the 21 scene offsets of its pieces
// as the game's walk finds them. An empty piece (or one past the list) is a 32-byte
// unit whose size word is 0, trailing the piece before it, so that its range is empty.
std::vector<uint8_t> pack_scene_archive(const std::vector<std::vector<uint8_t>>& pieces, uint32_t offsets[21]);

}  // namespace testdisc
