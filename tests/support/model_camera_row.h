#pragma once
// A model row with a camera of its own, as an effect's cinematic uses one: it
// looks from (0, 0, 10) at the model's origin.
#include <cstdint>
#include <vector>

#include "game/sbl/cobj.h"
#include "game/sbl/desc.h"
#include "port/core/src/game/model/model_slots.h"
#include "tests/support/model_fixture.h"

namespace test_support {

struct ModelCameraRow {
    SBL_WObjDesc eye{nullptr, {0, 0, 10}, nullptr};
    SBL_WObjDesc interest{nullptr, {0, 0, 0}, nullptr};
    SBL_CObjDesc desc{};
    SBL_CameraAnim* anims[2] = {nullptr, nullptr};  // room for one animation, ended by null
    SceneCamera camera{&desc, anims};
    std::vector<uint8_t> archive = model_scene_archive();

    // Loads the model into `row` with this camera on its scene.
    bool load(int32_t row) {
        desc.common.projection_type = SBL_PROJ_PERSPECTIVE;
        desc.common.viewport = {0, 640, 0, 480};
        desc.common.scissor = {0, 640, 0, 480};
        desc.common.eyepos = &eye;
        desc.common.interest = &interest;
        desc.common.nnear = 0.1f;
        desc.common.ffar = 1000.0f;
        desc.frustum = {45.0f, 4.0f / 3.0f, 0, 0};
        if (model_slot_create(row) != 1 ||
            model_slot_setup(row, archive.data(), static_cast<uint32_t>(archive.size())) != 1)
            return false;
        model_slot(row)->ready = 2;
        model_slot(row)->scene->camera = &camera;
        return true;
    }
};

}  // namespace test_support
