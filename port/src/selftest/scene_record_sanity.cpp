/*
 * Range checks for arena and stage records, built up from scene_value_sane: a point is three such
 * values, a light adds the desc values its type uses, and a story adds fog. Each check stops at
 * the first bad value and answers true or false. No state is kept between calls.
 */
#include "port/src/selftest/scene_record_sanity.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

constexpr float kSaneLimit = 10000000.0f;
constexpr uint16_t kMaxModelId = 10000;
constexpr int16_t kMaxRotation = 3600;
constexpr uint8_t kMaxFogType = 15;

// The six 32-bit values from +32 hold floats for the types that use them.
float desc_value(const SceneLight& light, int k) {
    float v;
    std::memcpy(&v, &light.desc[k], sizeof v);
    return v;
}

}  // namespace

bool scene_value_sane(float value) { return std::isfinite(value) && std::fabs(value) <= kSaneLimit; }

bool scene_point_sane(const float* p) {
    return scene_value_sane(p[0]) && scene_value_sane(p[1]) && scene_value_sane(p[2]);
}

bool scene_placements_sane(const ScenePlacement* placements) {
    for (int i = 0; i < kScenePlacements; ++i) {
        if (placements[i].model_id > kMaxModelId) return false;
        for (int16_t r : placements[i].rot_deg)
            if (r < -kMaxRotation || r > kMaxRotation) return false;
    }
    return true;
}

bool scene_light_sane(const SceneLight& light) {
    auto values = [&](std::initializer_list<int> which) {
        for (int k : which)
            if (!scene_value_sane(desc_value(light, k))) return false;
        return true;
    };
    // Flags 0x35 give type 3. An absent light (flags below 16) gives 0 and lands in the default,
    // so callers skip those first.
    switch (light.flags >> 4) {
        case 1: return true;
        case 2: return scene_point_sane(light.pos);
        case 3: return scene_point_sane(light.pos) && values({0, 1});
        case 4: return scene_point_sane(light.pos) && values({0, 1, 2, 3, 4, 5});
        case 5: return scene_point_sane(light.pos) && scene_point_sane(light.interest) && values({0, 2, 3});
        case 6: return scene_point_sane(light.pos) && scene_point_sane(light.interest) && values({0, 1, 2, 3, 4, 5});
        default: return false;
    }
}

bool scene_story_sane(const SceneEnv& story, int* lights) {
    if (story.fog_type > kMaxFogType || !scene_value_sane(story.fog_start) || !scene_value_sane(story.fog_end))
        return false;
    // Fog type 0 is exempt from the order of start and end; equal values pass.
    if (story.fog_type != 0 && story.fog_start > story.fog_end) return false;
    for (const SceneLight& light : story.light) {
        if (light.flags < kSceneFirstLight) continue;
        // Counted before the check, so a bad second light still raises the count to 2.
        ++*lights;
        if (!scene_light_sane(light)) return false;
    }
    return true;
}
