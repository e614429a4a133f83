// The tables group's sanity rules for arena and stage records, at their edges:
// a rule that turned lax would pass every record of the test disc unnoticed.
#include "port/src/selftest/scene_record_sanity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Copies the float's bits, so a NaN arrives unconverted whatever type desc has. By the case names
// below, desc[k] lies at +32 + 4 * k: desc[1] at +36, desc[5] at +52.
void set_desc(SceneLight& light, int k, float value) { std::memcpy(&light.desc[k], &value, sizeof value); }

// Both 10000000 and 10000001 are below 2^24, so a float holds them exactly and the edge is a true
// one. NaN needs its own line because a plain "greater than the limit" comparison is false for it.
TEST(SceneRecordSanity, ValuesAreFiniteAndAtMostTenMillion) {
    EXPECT_TRUE(scene_value_sane(10000000.0f));
    EXPECT_TRUE(scene_value_sane(-10000000.0f));
    EXPECT_FALSE(scene_value_sane(10000001.0f));
    EXPECT_FALSE(scene_value_sane(kInf));
    EXPECT_FALSE(scene_value_sane(kNan));
}

TEST(SceneRecordSanity, PlacementsHoldModelIdsAndRotationsInRange) {
    struct Case {
        uint16_t model_id;
        int16_t rotation;
        bool sane;
    };
    const Case cases[] = {
        {10000, 3600, true}, {9999, -3600, true}, {10001, 0, false}, {0, 3601, false}, {0, -3601, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model_id << " " << c.rotation);
        // The other 19 placements stay zero, which is accepted, so the result hangs on the last
        // one alone.
        ScenePlacement place[kScenePlacements] = {};
        // The last placement carries the value: every one of the 20 is looked at.
        place[kScenePlacements - 1].model_id = c.model_id;
        place[kScenePlacements - 1].rot_deg[2] = c.rotation;
        EXPECT_EQ(scene_placements_sane(place), c.sane);
    }
}

TEST(SceneRecordSanity, EachLightTypeChecksItsOwnValues) {
    struct Case {
        const char* what;
        uint8_t type;
        int bad;  // 0 none, 1 pos[1], 2 interest[2], 10 + k desc[k]
        bool sane;
    };
    const Case cases[] = {
        {"type 1 ignores its position", 1, 1, true},
        {"type 2 with a position that is not finite", 2, 1, false},
        {"type 2 ignores its description", 2, 10, true},
        {"type 3 reads +36", 3, 11, false},
        {"type 3 ignores +40", 3, 12, true},
        {"type 4 reads +52", 4, 15, false},
        {"type 5 reads its interest", 5, 2, false},
        {"type 5 ignores +36", 5, 11, true},
        {"type 5 reads +44", 5, 13, false},
        {"type 6 reads +52", 6, 15, false},
        {"type 6 sound", 6, 0, true},
        {"type 7 is no light the game has", 7, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneLight light{};
        // The type sits in the upper four bits, so type 2 gives 0x2B; the lower four are the same
        // in every case.
        light.flags = static_cast<uint8_t>(c.type << 4 | 0xB);
        if (c.bad == 1) light.pos[1] = kNan;
        if (c.bad == 2) light.interest[2] = kInf;
        if (c.bad >= 10) set_desc(light, c.bad - 10, kNan);
        EXPECT_EQ(scene_light_sane(light), c.sane);
    }
}

// The steps build on each other: start 500 past end 100 passes with type 0 and fails with type 1.
// Start equal to end then passes with type 15, and type 16 fails whatever the distances.
TEST(SceneRecordSanity, FogMayRunBackwardsOnlyWhenOff) {
    int lights = 0;
    SceneEnv story{};
    story.fog_start = 500.0f;
    story.fog_end = 100.0f;
    EXPECT_TRUE(scene_story_sane(story, &lights));
    story.fog_type = 1;
    EXPECT_FALSE(scene_story_sane(story, &lights));
    story.fog_start = 100.0f;
    story.fog_type = 15;
    EXPECT_TRUE(scene_story_sane(story, &lights));
    story.fog_type = 16;
    EXPECT_FALSE(scene_story_sane(story, &lights));
}

TEST(SceneRecordSanity, AStoryFailsOnItsFirstBadLightAndCountsThoseBefore) {
    SceneEnv story{};
    story.light[0].flags = 0x0F;  // below 16: no light, whatever it holds
    story.light[0].pos[0] = kNan;
    story.light[1].flags = 0x2B;
    story.light[2].flags = 0x2B;
    story.light[2].pos[0] = kInf;
    story.light[3].flags = 0x10;
    int lights = 0;
    // The count of 2 is light 1 and the bad light 2 itself; light 3 is not reached.
    EXPECT_FALSE(scene_story_sane(story, &lights));
    EXPECT_EQ(lights, 2);
    story.light[2].pos[0] = 1000.0f;
    // Cleared so that the 3 below is this call's own count: lights 1, 2 and 3, the last with flags
    // 0x10, the lowest value that counts as a light.
    lights = 0;
    EXPECT_TRUE(scene_story_sane(story, &lights));
    EXPECT_EQ(lights, 3);
}

}  // namespace
