// The test disc's model archives are in the layout the game reads: each converts
// whole, with every pointer field relocated, no relocated word read as a number
// and no object reached as two types (what the model loader reports as
// "conversion inconsistencies" when a list runs past its end), and the model
// setup's check of every joint tree takes it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "game/sbl/desc.h"
#include "game/sbl/jobj.h"
#include "port/core/src/gamedata/sbl_archive.h"
#include "port/core/src/gamedata/sbl_types.h"
#include "tools/testdisc/arena_donors.h"
#include "tools/testdisc/arena_scenery.h"
#include "tools/testdisc/monster_models.h"
#include "tools/testdisc/prop_scenery.h"
#include "tools/testdisc/scenery.h"
#include "tools/testdisc/stage_ground.h"

namespace {

// One piece of a scene archive that pack_scene_archive's offsets delimit.
std::vector<uint8_t> piece_of(const std::vector<uint8_t>& archive, const uint32_t offsets[21], int piece) {
    return {archive.begin() + offsets[piece], archive.begin() + offsets[piece + 1]};
}

TEST(TestDiscModelArchives, EachConvertsWithoutAnInconsistency) {
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> build;
    };
    const Case cases[] = {
        {"monster shape 0", [] { return testdisc::build_monster_model(0); }},
        {"monster shape 3", [] { return testdisc::build_monster_model(3); }},
        // Its morphing panel is a shape set, whose position list the converter walks to its end.
        {"the showcase monster", [] { return testdisc::build_monster_model(0, true); }},
                {"the scenery prop", [] { return testdisc::build_scenery_prop(); }},
        {"arena 2's bare piece", [] { return testdisc::build_bare_scenery_piece(); }},
        {"arena 0's moving piece", [] { return testdisc::build_moving_scenery_piece(); }},
        {"the castle", [] { return testdisc::build_castle_piece(); }},
        {"the tree ring", [] { return testdisc::build_tree_ring_piece(); }},
        {"the stage ground", [] { return testdisc::build_stage_ground(); }},
        {"stage 3's first prop", [] {
             uint32_t offsets[21];
             return piece_of(testdisc::build_local03(offsets), offsets, testdisc::kGroundPropPieces[0]);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = c.build();
        SblArchive* archive = archive_open(file.data(), file.size());
        ASSERT_NE(archive, nullptr);
        const uint32_t symbol = archive_find_public(archive, "scene_data");
        ASSERT_NE(symbol, kSblNoSymbol);
        const auto* scene = static_cast<const SceneData*>(archive_translate(archive, &kSceneData, symbol));
        ASSERT_NE(scene, nullptr);
        const SblArchiveStats* stats = archive_stats(archive);
        EXPECT_EQ(stats->unrelocated_pointers, 0u);
        EXPECT_EQ(stats->relocated_scalars, 0u);
        EXPECT_EQ(stats->two_types, 0u);
        EXPECT_EQ(stats->depth_limit_hits, 0u);
        ASSERT_NE(scene->models, nullptr);
        for (ModelSetDesc** set = scene->models; *set != nullptr; ++set) {
            char message[256] = "";
            EXPECT_TRUE(SBL_JObjCheckDesc((*set)->joint, c.name, message, sizeof message)) << message;
        }
        archive_close(archive);
    }
}

}  // namespace
