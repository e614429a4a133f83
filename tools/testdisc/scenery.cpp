#include "tools/testdisc/scenery.h"

#include <cstdio>

#include "tools/testdisc/model_archive.h"
#include "tools/testdisc/selftest_data.h"

namespace testdisc {

namespace {

constexpr uint32_t kCmprFormat = 14, kRgb5a3Format = 5;
constexpr uint16_t kGroundTextureSide = 128;

// With `set_up`, its meshes are squares on the ground plane whose materials and shapes
// carry what the game's model setup wants of scenery, so that the setup takes the piece
// (its joints are in no drawing pass: it shows nothing where a stage places it); without,
// they are shapes with nothing to draw and materials without colours.
std::vector<uint8_t> prop_model(bool set_up) {
    ModelArchiveBuilder b;
    const uint32_t root = b.joint();
    const uint32_t child = b.joint();
    b.add_child(root, child);
    const uint32_t root_mesh = set_up ? b.ground_quad_mesh(root) : b.mesh(root, 2);
    const uint32_t child_mesh = set_up ? b.ground_quad_mesh(child) : b.mesh(child, 1);
    const uint32_t root_texture = b.texture(root_mesh, b.image(8, 8, kCmprFormat, 0, 0, 0x5A));
    const uint32_t child_texture = b.texture(child_mesh, b.image(4, 4, kRgb5a3Format, 0, 0, 0x33));
    if (set_up) {
        b.drawn(root_mesh, root_texture);
        b.drawn(child_mesh, child_texture);
    }
    const uint32_t set = b.model_set(root);
    const uint32_t anim = b.anim_joint(30.0f);
    b.add_anim_child(anim, b.anim_joint(30.0f));
    b.set_anim(set, 0, anim);
    return b.finish();
}

// A CMPR image of mottled earth: each 4 x 4 block between a brown and a darker brown
// (never green, which the map's pointer marker is), its texels scattered between them.
uint32_t earth_image(ModelArchiveBuilder& b, uint16_t side) {
    const uint32_t d = b.w.reserve(24);
    b.w.u16(d + 4, side);
    b.w.u16(d + 6, side);
    b.w.u32(d + 8, kCmprFormat);
    const uint32_t blocks = uint32_t{side} * side / 16;
    const uint32_t pixels = b.w.reserve(blocks * 8, 32);
    uint32_t h = 0x2545F491u;
    const auto next = [&h] {
        h ^= h << 13;
        h ^= h >> 17;
        h ^= h << 5;
        return h;
    };
    for (uint32_t k = 0; k < blocks; ++k) {
        const uint32_t shade = next() % 4;
        const uint16_t light = static_cast<uint16_t>((26 + shade) << 11 | (40 + shade) << 5 | 14);
        const uint16_t dark = static_cast<uint16_t>((18 + shade) << 11 | (28 + shade) << 5 | 9);
        b.w.u16(pixels + 8 * k, light);
        b.w.u16(pixels + 8 * k + 2, dark);
        b.w.u32(pixels + 8 * k + 4, next());
    }
    b.w.pointer(d + 0, pixels);
    return d;
}

// Stage 0's ground: one textured square that the row's scale of 2 makes as wide as the
// map. The stage's placement of the piece stands at (20, -15, -50) turned by (-90, 0, 90)
// degrees, which stands the piece's y-z plane on the ground; the root joint turns the
// square into that plane and moves it so that it lies at the map's centre, just below
// the height 0 that units and rings stand on.
std::vector<uint8_t> earth_ground_piece() {
    constexpr float kHalf = 720.0f;
    constexpr float kQuarterTurn = 1.57079632679f;
    const float rotation[3] = {0, 0, -kQuarterTurn};
    const float translation[3] = {7, -25, 10};
    ModelArchiveBuilder b;
    const uint32_t root = b.joint(kJointOpaque | kJointOpaqueBelow);
    b.place(root, rotation, translation);
    const uint32_t ground = b.ground_quad_mesh(root, kHalf);
    b.drawn(ground, b.texture(ground, earth_image(b, kGroundTextureSide)));
    b.model_set(root);
    return b.finish();
}

}  // namespace

std::vector<uint8_t> build_prop_model() { return prop_model(false); }
std::vector<uint8_t> build_earth_ground() { return earth_ground_piece(); }
std::vector<uint8_t> build_scenery_prop() { return prop_model(true); }

std::vector<uint8_t> build_local00(uint32_t offsets[21]) {
    std::vector<uint8_t> out = prop_model(true);
    offsets[0] = 0;
    while (out.size() % 32 != 0) out.push_back(0);
    for (int i = 1; i <= 20; ++i) offsets[i] = static_cast<uint32_t>(out.size());
    return out;
}

std::vector<uint8_t> build_stage_scenery(uint32_t offsets[21]) {
    const std::vector<uint8_t> piece = prop_model(true);
    std::vector<std::vector<uint8_t>> pieces(kStageSceneryMembers, piece);
    pieces[kStageGroundPiece] = earth_ground_piece();
    for (int piece : kStageEmptyPieces) pieces[piece].clear();
    return pack_scene_archive(pieces, offsets);
}

void add_scenery_files(std::vector<platform::dvd::disc_image::GcmFile>& files) {
    uint32_t offsets[21];
    files.push_back({"Model/LOCAL00.MRG", build_stage_scenery(offsets)});
}

void add_stage_scenery_files(std::vector<platform::dvd::disc_image::GcmFile>& files) {
    constexpr int kOwnGroundStage = 3;
    uint32_t offsets[21];
    const std::vector<uint8_t> scenery = build_stage_scenery(offsets);
    char name[32];
    for (int stage = 1; stage < kRetailMapStages; ++stage) {
        if (stage == kOwnGroundStage) continue;
        std::snprintf(name, sizeof name, "Model/LOCAL%02d.MRG", stage);
        files.push_back({name, scenery});
    }
}

void add_new_stage_files(std::vector<platform::dvd::disc_image::GcmFile>& files) {
    // The retail disc's stage 27 has an empty scene archive that a new stage's records grow; 28,
    // the other stage that only mods define, has one too, so that a stage taken by reference
    // there shows its scenery.
    files.push_back({"Model/LOCAL27.MRG", {}});
    files.push_back({"Model/LOCAL28.MRG", {}});
    // The retail stages' minimaps, each a record of 4672 bytes: a clear image, so that the map
    // draws nothing over its window; stages 23 and up get theirs from mods' appended records.
    constexpr int kRetailMinimaps = 23;
    constexpr size_t kMinimapBytes = 4672;
    constexpr uint32_t kFormatRgb5a3 = 5;
    std::vector<uint8_t> clear = build_tpl({{4, 4, kFormatRgb5a3, 0, std::vector<uint16_t>(16, 0)}}, 0);
    clear.resize(kMinimapBytes, 0);
    std::vector<uint8_t> minimaps;
    for (int stage = 0; stage < kRetailMinimaps; ++stage) minimaps.insert(minimaps.end(), clear.begin(), clear.end());
    files.push_back({"Texture/MINIMAP.MRG", std::move(minimaps)});
}

}  // namespace testdisc
