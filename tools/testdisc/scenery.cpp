#include "tools/testdisc/scenery.h"

#include "tools/testdisc/model_archive.h"
#include "tools/testdisc/selftest_data.h"

namespace testdisc {

std::vector<uint8_t> build_prop_model() {
    ModelArchiveBuilder b;
    const uint32_t root = b.joint();
    const uint32_t child = b.joint();
    b.add_child(root, child);
    b.texture(b.mesh(root, 2), b.image(8, 8, 14, 0, 0, 0x5A));
    b.texture(b.mesh(child, 1), b.image(4, 4, 5, 0, 0, 0x33));
    const uint32_t set = b.model_set(root);
    const uint32_t anim = b.anim_joint(30.0f);
    b.add_anim_child(anim, b.anim_joint(30.0f));
    b.set_anim(set, 0, anim);
    return b.finish();
}

std::vector<uint8_t> build_local00(uint32_t offsets[21]) {
    std::vector<uint8_t> out;
    const std::vector<uint8_t> piece = build_prop_model();
    offsets[0] = 0;
    out = piece;
    while (out.size() % 32 != 0) out.push_back(0);
    for (int i = 1; i <= 20; ++i) offsets[i] = static_cast<uint32_t>(out.size());
    return out;
}

std::vector<uint8_t> build_stage_scenery() {
    const std::vector<uint8_t> piece = build_prop_model();
    std::vector<uint8_t> out;
    for (int i = 0; i < kStageSceneryMembers; ++i) {
        out.insert(out.end(), piece.begin(), piece.end());
        while (out.size() % 32 != 0) out.push_back(0);
    }
    return out;
}

void add_scenery_files(std::vector<platform::dvd::disc_image::GcmFile>& files) {
    files.push_back({"Model/LOCAL00.MRG", build_stage_scenery()});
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
