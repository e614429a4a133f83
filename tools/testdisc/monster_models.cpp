#include "tools/testdisc/monster_models.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "tools/testdisc/model_archive.h"

namespace testdisc {

namespace {

constexpr uint32_t kJointBone = 1u << 0, kJointSkinRoot = 1u << 1;
constexpr uint32_t kJointRotation = 0x14, kJointTranslation = 0x2C, kJointInverseBind = 0x38, kJointMeshes = 0x10;
constexpr uint32_t kMaterialOwnColour = 0x1;
constexpr uint16_t kShapeEnvelope = 0x2000;
constexpr uint32_t kAttrMatrixIndex = 0, kAttrPosition = 9, kAttrListEnd = 0xFF;
constexpr uint32_t kDirect = 1, kIndex8 = 2, kComponentsXyz = 1, kComponentF32 = 4;
constexpr uint8_t kDrawQuads = 0x80;
constexpr uint8_t kNeckColour[4] = {120, 110, 100, 255};
constexpr float kQuarterTurn = 1.5707963f;
constexpr float kRingRadius = 6.0f;
constexpr uint8_t kShapeColours[kMonsterShapes][4] = {
    {200, 60, 40, 255}, {50, 160, 70, 255}, {60, 90, 210, 255}, {210, 180, 40, 255}};
constexpr uint8_t kHeadColour[4] = {235, 235, 225, 255};
constexpr uint8_t kTwoLinearKeys = 0x12;  // two linear keys
constexpr uint8_t kSwayWait = 10;
constexpr uint8_t kTrackTranslateX = 5;

void place(ModelArchiveBuilder& b, uint32_t joint, float x, float y, float z) {
    b.w.f32(joint + kJointTranslation, x);
    b.w.f32(joint + kJointTranslation + 4, y);
    b.w.f32(joint + kJointTranslation + 8, z);
}

// A 3 x 4 matrix that moves by (x, y, z).
uint32_t translation_matrix(ModelArchiveBuilder& b, float x, float y, float z) {
    const uint32_t m = b.w.reserve(48);
    for (uint32_t r = 0; r < 3; ++r) b.w.f32(m + 20 * r, 1.0f);
    b.w.f32(m + 12, x);
    b.w.f32(m + 28, y);
    b.w.f32(m + 44, z);
    return m;
}

// The neck: a skinned panel on the top joint from the body's top edge (its lower
// edge on the body's bone) to the head's centre (its upper edge on the head's bone),
// as a monster's skin binds its own joints. The top joint is the skeleton's root, so
// an envelope of one joint draws with that joint's matrix alone: each edge is given
// in its own joint's space (`body_top` above the body's joint, `head_z` the head
// joint's offset from the body's plane).
void neck(ModelArchiveBuilder& b, uint32_t top, uint32_t body, uint32_t head, float body_top, float head_z) {
    const uint32_t material = b.w.reserve(0x14);
    for (uint32_t i = 0; i < 4; ++i) b.w.u8(material + 4 + i, kNeckColour[i]);
    b.w.f32(material + 0x0C, 1.0f);
    const uint32_t look = b.w.reserve(24);
    b.w.u32(look + 0x04, kMaterialOwnColour);
    b.w.pointer(look + 0x0C, material);
    const float corners[4][3] = {{-1, body_top, 0}, {1, body_top, 0}, {1, 0, -head_z}, {-1, 0, -head_z}};
    const uint32_t positions = b.w.reserve(48, 32);
    for (uint32_t v = 0; v < 4; ++v)
        for (uint32_t c = 0; c < 3; ++c) b.w.f32(positions + 12 * v + 4 * c, corners[v][c]);
    const uint32_t attrs = b.w.reserve(3 * 0x18);
    b.w.u32(attrs + 0x00, kAttrMatrixIndex);
    b.w.u32(attrs + 0x04, kDirect);
    b.w.u32(attrs + 0x18, kAttrPosition);
    b.w.u32(attrs + 0x1C, kIndex8);
    b.w.u32(attrs + 0x20, kComponentsXyz);
    b.w.u32(attrs + 0x24, kComponentF32);
    b.w.u16(attrs + 0x2A, 12);
    b.w.pointer(attrs + 0x2C, positions);
    b.w.u32(attrs + 0x30, kAttrListEnd);
    // Matrix index 0 is the first envelope (the body), 3 the second (the head).
    const uint8_t list[] = {kDrawQuads, 0, 4, 0, 0, 0, 1, 3, 2, 3, 3};
    const uint32_t display = b.w.reserve(32, 32);
    for (uint32_t i = 0; i < sizeof list; ++i) b.w.u8(display + i, list[i]);
    const uint32_t on_body = b.w.reserve(16), on_head = b.w.reserve(16);
    b.w.pointer(on_body, body);
    b.w.f32(on_body + 4, 1.0f);
    b.w.pointer(on_head, head);
    b.w.f32(on_head + 4, 1.0f);
    const uint32_t envelopes = b.w.reserve(12);
    b.w.pointer(envelopes, on_body);
    b.w.pointer(envelopes + 4, on_head);
    const uint32_t shape = b.w.reserve(0x18);
    b.w.pointer(shape + 0x08, attrs);
    b.w.u16(shape + 0x0C, kShapeEnvelope);
    b.w.u16(shape + 0x0E, 1);
    b.w.pointer(shape + 0x10, display);
    b.w.pointer(shape + 0x14, envelopes);
    const uint32_t mesh = b.w.reserve(0x10);
    b.w.pointer(mesh + 0x08, look);
    b.w.pointer(mesh + 0x0C, shape);
    b.w.pointer(top + kJointMeshes, mesh);
}

// One curve of an animation: two linear keys `frames` apart, low byte first.
uint32_t linear_curve(ModelArchiveBuilder& b, uint8_t track, float from, float to, uint8_t frames) {
    uint8_t keys[] = {kTwoLinearKeys, 0, 0, 0, 0, frames, 0, 0, 0, 0, frames};
    std::memcpy(keys + 1, &from, sizeof from);
    std::memcpy(keys + 6, &to, sizeof to);
    const uint32_t stream = b.w.add_bytes(keys, sizeof keys);
    const uint32_t curve = b.w.reserve(0x14);
    b.w.u32(curve + 0x04, sizeof keys);
    b.w.u8(curve + 0x0C, track);
    b.w.pointer(curve + 0x10, stream);
    return curve;
}

// Animation set `set`: the body sways sideways and back over the set's frames.
uint32_t sway_set(ModelArchiveBuilder& b, int set) {
    const uint32_t track = linear_curve(b, kTrackTranslateX, 0.0f, 0.5f + 0.1f * float(set), kSwayWait);
    const uint32_t anim = b.w.reserve(0x10);
    b.w.f32(anim + 0x04, monster_anim_frames(set));
    b.w.pointer(anim + 0x08, track);
    const uint32_t top = b.w.reserve(0x14), body = b.w.reserve(0x14);
    b.w.pointer(top + 0x00, body);
    b.w.pointer(body + 0x08, anim);
    return top;
}

// A looping animation of the showcase's length over the given curves.
uint32_t looping_anim(ModelArchiveBuilder& b, std::initializer_list<uint32_t> curves) {
    constexpr uint32_t kLoop = 1u << 29;
    uint32_t previous = 0;
    for (uint32_t curve : curves) {
        if (previous != 0) b.w.pointer(previous, curve);
        previous = curve;
    }
    const uint32_t anim = b.w.reserve(0x10);
    b.w.u32(anim + 0x00, kLoop);
    b.w.f32(anim + 0x04, kShowcaseLoopFrames);
    b.w.pointer(anim + 0x08, *curves.begin());
    return anim;
}

// A material or shape animation tree (nodes of child, next and the animations
// of the joint's display objects) that follows the joints: the top, the body
// with nothing, then the showcase's joint with `animations`.
uint32_t showcase_tree(ModelArchiveBuilder& b, uint32_t animations) {
    const uint32_t top = b.w.reserve(0x0C), body = b.w.reserve(0x0C), joint = b.w.reserve(0x0C);
    b.w.pointer(top + 0x00, body);
    b.w.pointer(body + 0x04, joint);
    b.w.pointer(joint + 0x08, animations);
    return top;
}

// The showcase's looks, on a joint of their own after the body (so the body's
// joints keep their numbers), high above the feet and turned a quarter so that
// the view --debug-models gives faces them: a panel whose colour runs from blue
// to red, a textured panel beside it whose image swaps from a dark to a light
// one halfway, and a panel on its other side that morphs from a small square
// into a tall one. All of it is animation set 0 of each kind, looping.
void showcase(ModelArchiveBuilder& b, uint32_t set, uint32_t top) {
    constexpr uint8_t kTrackDiffuseRed = 4, kTrackDiffuseBlue = 6, kTrackImage = 1, kTrackBlend = 1;
    constexpr uint32_t kFormatI8 = 1;
    constexpr uint8_t kFrames = uint8_t(kShowcaseLoopFrames);
    constexpr uint8_t kMorphColour[4] = {230, 230, 230, 255};
    const uint32_t joint = b.joint(kJointOpaque | kJointOpaqueBelow);
    b.add_child(top, joint);
    place(b, joint, 0.0f, kShowcaseHeight, 0.0f);
    b.w.f32(joint + kJointRotation + 4, kQuarterTurn);
    b.quad_mesh(joint, 4.0f, kShapeColours[0]);
    const float right[3] = {11.0f, 0.0f, 0.0f};
    const uint32_t panel = b.upright_quad_mesh(joint, right, 4.0f);
    const uint32_t dark = b.image(8, 8, kFormatI8, 0, 0, 0x30), light = b.image(8, 8, kFormatI8, 0, 0, 0xE0);
    b.drawn(panel, b.texture(panel, dark));
    b.unlit(panel);
    const float shapes[2][4][3] = {{{-13, 2, 0}, {-9, 2, 0}, {-9, -2, 0}, {-13, -2, 0}},
                                   {{-15, 8, 0}, {-7, 8, 0}, {-7, -8, 0}, {-15, -8, 0}}};
    b.morph_quad_mesh(joint, kMorphColour, shapes);

    // Material animations, one per display object of the joint in order (the morph has none).
    const uint32_t colour = b.w.reserve(0x10), swap = b.w.reserve(0x10);
    b.w.pointer(colour + 0x00, swap);
    b.w.pointer(colour + 0x04, looping_anim(b, {linear_curve(b, kTrackDiffuseRed, 0.2f, 1.0f, kFrames),
                                                linear_curve(b, kTrackDiffuseBlue, 1.0f, 0.2f, kFrames)}));
    const uint32_t images = b.w.reserve(8);
    b.w.pointer(images, dark);
    b.w.pointer(images + 4, light);
    const uint32_t texanim = b.w.reserve(0x18);
    // The image number runs from 0 to 2: the first image, the second from halfway (the 2 the
    // loop's end delivers names no image and is passed over).
    b.w.pointer(texanim + 0x08, looping_anim(b, {linear_curve(b, kTrackImage, 0.0f, 2.0f, kFrames)}));
    b.w.pointer(texanim + 0x0C, images);
    b.w.u16(texanim + 0x14, 2);
    b.w.pointer(swap + 0x08, texanim);
    b.set_anim(set, 1, showcase_tree(b, colour));

    // Shape animations in the same order: only the morphing panel's has one.
    const uint32_t morph = b.w.reserve(0x08);
    b.w.pointer(morph + 0x04, looping_anim(b, {linear_curve(b, kTrackBlend, 0.0f, 1.0f, kFrames)}));
    const uint32_t on_panel = b.w.reserve(0x08), on_textured = b.w.reserve(0x08), on_morph = b.w.reserve(0x08);
    b.w.pointer(on_panel + 0x00, on_textured);
    b.w.pointer(on_textured + 0x00, on_morph);
    b.w.pointer(on_morph + 0x04, morph);
    b.set_anim(set, 2, showcase_tree(b, on_panel));
}

// The scene's camera: a perspective view of the body from the front, whose eye
// sweeps from left to right over the showcase's loop in its animation 0.
uint32_t showcase_camera(ModelArchiveBuilder& b) {
    constexpr uint16_t kPerspective = 1;
    constexpr uint8_t kTrackX = 5;
    const uint32_t eye = b.w.reserve(0x14), interest = b.w.reserve(0x14);
    b.w.f32(eye + 0x08, kMonsterBodyHeight);
    b.w.f32(eye + 0x0C, kShowcaseEyeDistance);
    b.w.f32(interest + 0x08, kMonsterBodyHeight);
    const uint32_t desc = b.w.reserve(0x40);
    b.w.u16(desc + 0x06, kPerspective);
    const int16_t viewport[4] = {0, 640, 0, 480};
    for (uint32_t k = 0; k < 4; ++k) {
        b.w.u16(desc + 0x08 + 2 * k, uint16_t(viewport[k]));
        b.w.u16(desc + 0x10 + 2 * k, uint16_t(viewport[k]));
    }
    b.w.pointer(desc + 0x18, eye);
    b.w.pointer(desc + 0x1C, interest);
    b.w.f32(desc + 0x28, 1.0f);
    b.w.f32(desc + 0x2C, 1000.0f);
    b.w.f32(desc + 0x30, 45.0f);
    b.w.f32(desc + 0x34, 4.0f / 3.0f);
    const uint32_t eye_anim = b.w.reserve(0x08);
    b.w.pointer(eye_anim + 0x00, looping_anim(b, {linear_curve(b, kTrackX, -kShowcaseEyeSweep, kShowcaseEyeSweep,
                                                               uint8_t(kShowcaseLoopFrames))}));
    const uint32_t anim = b.w.reserve(0x0C);
    b.w.pointer(anim + 0x04, eye_anim);
    const uint32_t anims = b.w.reserve(8);
    b.w.pointer(anims, anim);
    const uint32_t camera = b.w.reserve(0x08);
    b.w.pointer(camera + 0x00, desc);
    b.w.pointer(camera + 0x04, anims);
    return camera;
}

}  // namespace

std::vector<uint8_t> build_monster_model(int shape, bool with_showcase) {
    ModelArchiveBuilder b;
    const uint32_t top = b.joint(kJointSkinRoot | kJointOpaque | kJointOpaqueBelow);
    const uint32_t body = b.joint(kJointBone | kJointOpaque | kJointOpaqueBelow);
    b.add_child(top, body);
    place(b, body, 0.0f, kMonsterBodyHeight, 0.0f);
    // Two crossed panels, so the body shows from any side.
    const float half = 5.0f + float(shape);
    b.quad_mesh(body, half, kShapeColours[shape]);
    const uint32_t cross = b.joint(kJointOpaque | kJointOpaqueBelow);
    b.add_child(body, cross);
    b.w.f32(cross + kJointRotation + 4, kQuarterTurn);
    b.quad_mesh(cross, half, kShapeColours[shape]);
    // The head above the body, then the rest on a rising ring around it.
    const uint32_t head = b.joint(kJointBone | kJointOpaque | kJointOpaqueBelow);
    b.add_child(body, head);
    const float head_height = half + 2.0f;
    constexpr float kHeadZ = 0.5f;
    place(b, head, 0.0f, head_height, kHeadZ);
    b.quad_mesh(head, 2.0f, kHeadColour);
    b.w.pointer(body + kJointInverseBind, translation_matrix(b, 0.0f, -kMonsterBodyHeight, 0.0f));
    b.w.pointer(head + kJointInverseBind, translation_matrix(b, 0.0f, -kMonsterBodyHeight - head_height, -kHeadZ));
    neck(b, top, body, head, half, kHeadZ);
    for (uint32_t k = 4; k < kMonsterJoints; ++k) {
        const uint32_t j = b.joint();
        b.add_child(body, j);
        const float turn = 2.3999632f * float(k);  // the golden angle spreads them evenly
        place(b, j, kRingRadius * std::cos(turn), float(k % 12) - 5.5f, kRingRadius * std::sin(turn));
    }
    const uint32_t set = b.model_set(top);
    for (int k = 0; k < kMonsterAnimSets; ++k) b.set_anim(set, 0, sway_set(b, k));
    if (with_showcase) {
        showcase(b, set, top);
        b.scene_camera(showcase_camera(b));
    }
    return b.finish();
}

void add_monster_model_files(std::vector<platform::dvd::disc_image::GcmFile>& files) {
    // Built once: every disc a test run writes carries the same members.
    static const std::vector<std::vector<uint8_t>> shapes = [] {
        std::vector<std::vector<uint8_t>> built;
        for (int s = 0; s < kMonsterShapes; ++s) built.push_back(build_monster_model(s));
        built.push_back(build_monster_model(kShowcaseMember % kMonsterShapes, true));
        return built;
    }();
    platform::dvd::disc_image::GcmFile archive{kMonsterArchivePath, {}};
    archive.length = uint64_t{kMonsterMemberBytes} * kMonsterModels;
    for (int m = 0; m < kMonsterModels; ++m)
        archive.pieces.push_back({uint64_t{kMonsterMemberBytes} * uint64_t(m),
                                  shapes[m == kShowcaseMember ? kMonsterShapes : m % kMonsterShapes]});
    files.push_back(std::move(archive));
}

}  // namespace testdisc
