/*
 * Packs one stage's scenery in memory: a ground model of two textured quads, a prop placed twice
 * and an earth model take four of twenty pieces, and zeroed 32-byte units fill the rest.
 * build_local03 lays the models end to end on 32-byte boundaries and reports where each begins;
 * add_stage_ground_files keeps only the bytes.
 */
#include "tools/testdisc/stage_ground.h"

#include "tools/testdisc/model_archive.h"
#include "tools/testdisc/scenery.h"

namespace testdisc {

namespace {

constexpr uint32_t kCmprFormat = 14;
constexpr uint32_t kImageDescBytes = 24;
constexpr uint32_t kPieceAlign = 32;

// A CMPR image whose pixel area is exactly its size (4 bits a texel), filled with a pattern.
uint32_t cmpr_image(ModelArchiveBuilder& b, uint16_t width, uint16_t height, uint8_t seed) {
    const uint32_t d = b.w.reserve(kImageDescBytes);
    b.w.u16(d + 4, width);
    b.w.u16(d + 6, height);
    b.w.u32(d + 8, kCmprFormat);
    const uint32_t bytes = uint32_t{width} * height / 2;
    const uint32_t pixels = b.w.reserve(bytes, kPieceAlign);
    // As 7 is odd, each block of 256 bytes holds every byte value once; the shift moves the
    // pattern on by one every 2,048 bytes.
    for (uint32_t i = 0; i < bytes; ++i) b.w.u8(pixels + i, static_cast<uint8_t>(i * 7 + (i >> 11) + seed));
    b.w.pointer(d + 0, pixels);
    return d;
}

}  // namespace

std::vector<uint8_t> build_stage_ground() {
    ModelArchiveBuilder b;
    const uint32_t root = b.joint();
    const uint32_t overview = b.joint();
    b.add_child(root, overview);
    // Drawn materials, so that the game's scene loader sets the ground up.
    const uint32_t atlas = b.ground_quad_mesh(root);
    const uint32_t overview_mesh = b.ground_quad_mesh(overview);
    b.drawn(atlas, b.texture(atlas, cmpr_image(b, kGroundAtlasWidth, kGroundAtlasHeight, 0x11)));
    b.drawn(overview_mesh,
            b.texture(overview_mesh, cmpr_image(b, kGroundOverviewSide, kGroundOverviewSide, 0x80)));
    b.model_set(root);
    return b.finish();
}

std::vector<uint8_t> build_local03(uint32_t offsets[21]) {
    std::vector<uint8_t> out;
    const std::vector<uint8_t> ground = build_stage_ground();
    // The stage's placements name these pieces, so the game sets them up as models.
    const std::vector<uint8_t> prop = build_scenery_prop();
    const std::vector<uint8_t> earth = build_earth_ground();
    int empty_from = -1;
    for (int i = 0; i < 20; ++i) {
        const bool is_prop = i == kGroundPropPieces[0] || i == kGroundPropPieces[1];
        const std::vector<uint8_t>* piece = i == kGroundPiece       ? &ground
                                            : is_prop               ? &prop
                                            : i == kStageGroundPiece ? &earth
                                                                    : nullptr;
        if (piece == nullptr) {
            if (empty_from < 0) empty_from = i;
            out.resize(out.size() + kPieceAlign, 0);
            continue;
        }
        // An empty piece takes the offset of the next filled one, and its 32 bytes count to the
        // piece before: pieces 6 to 18 add 416 bytes after the ground and share piece 19's offset.
        // Piece 19 must stay filled, since a run still open after the loop would leave its offsets
        // unwritten.
        for (; empty_from >= 0 && empty_from < i; ++empty_from) offsets[empty_from] = static_cast<uint32_t>(out.size());
        empty_from = -1;
        offsets[i] = static_cast<uint32_t>(out.size());
        out.insert(out.end(), piece->begin(), piece->end());
        while (out.size() % kPieceAlign != 0) out.push_back(0);
    }
    // The end offset closes the last piece: offsets[i + 1] - offsets[i] is piece i's size, 0 for
    // an empty one.
    offsets[20] = static_cast<uint32_t>(out.size());
    return out;
}

void add_stage_ground_files(std::vector<platform::dvd::disc_image::GcmFile>& files) {
    uint32_t offsets[21];
    files.push_back({"Model/LOCAL03.MRG", build_local03(offsets)});
}

}  // namespace testdisc
