#include "tools/testdisc/arena_donors.h"

#include "tools/testdisc/model_archive.h"
#include "tools/testdisc/prop_scenery.h"
#include "tools/testdisc/scenery.h"

namespace testdisc {

namespace {

constexpr int kScenePieces = 20;

}  // namespace

std::vector<uint8_t> build_bare_scenery_piece() {
    ModelArchiveBuilder b;
    const uint32_t root = b.joint();
    b.add_child(root, b.joint());
    b.model_set(root);
    return b.finish();
}

std::vector<uint8_t> build_battle01(uint32_t offsets[21]) {
    std::vector<std::vector<uint8_t>> pieces(kArena01ModelPieces, build_bare_scenery_piece());
    pieces.resize(kArena01TreeRingPiece + 1);
    pieces[kArena01TreeRingPiece] = build_tree_ring_piece();
    return pack_scene_archive(pieces, offsets);
}

void add_arena_donor_files(std::vector<platform::dvd::disc_image::GcmFile>& files) {
    uint32_t offsets[21];
    files.push_back({"Model/BATTLE01.MRG", build_battle01(offsets)});
    // Arena 2's pieces are what references to disc pieces of an arena name; the
    // demonstration battle is fought there, so the game sets every piece up.
    std::vector<std::vector<uint8_t>> pieces(kScenePieces, build_scenery_prop());
    pieces[0] = build_bare_scenery_piece();
    files.push_back({"Model/BATTLE02.MRG", pack_scene_archive(pieces, offsets)});
    files.push_back({"Model/BATTLE19.MRG", {}});
}

}  // namespace testdisc
