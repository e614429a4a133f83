#include "tools/testdisc/arena_donors.h"

#include "tools/testdisc/model_archive.h"
#include "tools/testdisc/scenery.h"

namespace testdisc {

namespace {

constexpr uint32_t kPieceAlign = 32;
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
    const std::vector<uint8_t> piece = build_bare_scenery_piece();
    std::vector<uint8_t> out;
    for (int i = 0; i < kArena01ModelPieces; ++i) {
        offsets[i] = static_cast<uint32_t>(out.size());
        out.insert(out.end(), piece.begin(), piece.end());
        while (out.size() % kPieceAlign != 0) out.push_back(0);
    }
    // The empty pieces' zero units trail the last piece, so they all start at the file's end.
    out.resize(out.size() + kPieceAlign * (kScenePieces - kArena01ModelPieces), 0);
    for (int i = kArena01ModelPieces; i <= kScenePieces; ++i) offsets[i] = static_cast<uint32_t>(out.size());
    return out;
}

void add_arena_donor_files(std::vector<platform::dvd::disc_image::GcmFile>& files) {
    uint32_t offsets[21];
    files.push_back({"Model/BATTLE01.MRG", build_battle01(offsets)});
    // Arena 2's pieces are what references to disc pieces of an arena name.
    std::vector<std::vector<uint8_t>> pieces(kScenePieces, build_prop_model());
    pieces[0] = build_bare_scenery_piece();
    files.push_back({"Model/BATTLE02.MRG", pack_scene_archive(pieces, offsets)});
    files.push_back({"Model/BATTLE19.MRG", {}});
}

}  // namespace testdisc
