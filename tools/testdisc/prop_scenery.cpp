/*
 * Builds four scenery pieces out of flat one-colour squares and packs them into arena 6's archive.
 * Each piece has a builder of its own, used in one order: joints, meshes on them, the model set on
 * the root, then finish.
 */
#include "tools/testdisc/prop_scenery.h"

#include "tools/testdisc/model_archive.h"

namespace testdisc {

namespace {

constexpr uint8_t kStoneColour[4] = {150, 140, 120, 255};
constexpr uint8_t kLeafColour[4] = {60, 140, 50, 255};

// A square of one colour on one joint: pieces 0 and 1.
std::vector<uint8_t> build_marker_piece(float half, const uint8_t colour[4]) {
    ModelArchiveBuilder b;
    const uint32_t root = b.joint();
    b.quad_mesh(root, half, colour);
    b.model_set(root);
    return b.finish();
}

}  // namespace

std::vector<uint8_t> build_castle_piece() {
    ModelArchiveBuilder b;
    const uint32_t root = b.joint();
    for (int part = 0; part < kCastleParts; ++part) {
        const uint32_t wing = b.joint();
        b.add_child(root, wing);
        b.quad_mesh(wing, 10.0f + 2.0f * static_cast<float>(part), kStoneColour, kCastlePartDisplayUnits);
    }
    b.model_set(root);
    return b.finish();
}

std::vector<uint8_t> build_tree_ring_piece() {
    ModelArchiveBuilder b;
    const uint32_t root = b.joint();
    // 5,500 units of 32 bytes are 176,000 bytes, so 47 copies take 8,272,000 of the 8,388,608
    // bytes in 8 MB, while 48 would need 8,448,000.
    b.quad_mesh(root, 30.0f, kLeafColour, kTreeRingDisplayUnits);
    b.model_set(root);
    return b.finish();
}

std::vector<uint8_t> build_battle06(uint32_t offsets[21]) {
    // A piece's number is its position in this list, so the castle and the tree ring must stay
    // third and fourth to match kCastlePiece and kTreeRingPiece.
    return pack_scene_archive({build_marker_piece(4.0f, kStoneColour), build_marker_piece(6.0f, kLeafColour),
                               build_castle_piece(), build_tree_ring_piece()},
                              offsets);
}

void add_prop_scenery_files(std::vector<platform::dvd::disc_image::GcmFile>& files) {
    uint32_t offsets[21];
    files.push_back({"Model/BATTLE06.MRG", build_battle06(offsets)});
}

}  // namespace testdisc
