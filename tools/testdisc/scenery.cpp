#include "tools/testdisc/scenery.h"

#include "tools/testdisc/model_archive.h"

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

}  // namespace testdisc
