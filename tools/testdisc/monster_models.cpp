#include "tools/testdisc/monster_models.h"

#include <cmath>
#include <cstring>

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
constexpr uint8_t kSwayKeysOpcode = 0x12;  // two linear keys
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

// Animation set `set`: the body sways sideways and back over the set's frames.
uint32_t sway_set(ModelArchiveBuilder& b, int set) {
    uint8_t keys[] = {kSwayKeysOpcode, 0, 0, 0, 0, kSwayWait, 0, 0, 0, 0, kSwayWait};
    const float from = 0.0f, to = 0.5f + 0.1f * float(set);
    std::memcpy(keys + 1, &from, sizeof from);  // key values are stored low byte first
    std::memcpy(keys + 6, &to, sizeof to);
    const uint32_t stream = b.w.add_bytes(keys, sizeof keys);
    const uint32_t track = b.w.reserve(0x14);
    b.w.u32(track + 0x04, sizeof keys);
    b.w.u8(track + 0x0C, kTrackTranslateX);
    b.w.pointer(track + 0x10, stream);
    const uint32_t anim = b.w.reserve(0x10);
    b.w.f32(anim + 0x04, monster_anim_frames(set));
    b.w.pointer(anim + 0x08, track);
    const uint32_t top = b.w.reserve(0x14), body = b.w.reserve(0x14);
    b.w.pointer(top + 0x00, body);
    b.w.pointer(body + 0x08, anim);
    return top;
}

}  // namespace

std::vector<uint8_t> build_monster_model(int shape) {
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
    return b.finish();
}

void add_monster_model_files(std::vector<platform::dvd::disc_image::GcmFile>& files) {
    // Built once: every disc a test run writes carries the same members.
    static const std::vector<std::vector<uint8_t>> shapes = [] {
        std::vector<std::vector<uint8_t>> built;
        for (int s = 0; s < kMonsterShapes; ++s) built.push_back(build_monster_model(s));
        return built;
    }();
    platform::dvd::disc_image::GcmFile archive{kMonsterArchivePath, {}};
    archive.length = uint64_t{kMonsterMemberBytes} * kMonsterModels;
    for (int m = 0; m < kMonsterModels; ++m)
        archive.pieces.push_back({uint64_t{kMonsterMemberBytes} * uint64_t(m), shapes[m % kMonsterShapes]});
    files.push_back(std::move(archive));
}

}  // namespace testdisc
