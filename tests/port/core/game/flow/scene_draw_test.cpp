// The scene's 3-D step: the panels that stand for a scenery row of model 10000,
// and the blob shadows of the character rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "port/core/src/game/flow/game_core.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"
#include "tests/port/core/game/draw/draw_fixture.h"
#include "tests/support/model_fixture.h"

namespace {

constexpr int32_t kCharacterRow = 2;
constexpr int32_t kPanelRow = 25;
constexpr int32_t kModelPanels = 10000;

// Counts the primitives whose tag equals the given one in the masked bits. The tag must have no
// bits outside the mask, or nothing matches.
size_t count_tagged(const std::vector<PrimRecorder::Prim>& prims, uint32_t mask, uint32_t tag) {
    return std::count_if(prims.begin(), prims.end(), [&](const PrimRecorder::Prim& p) { return (p.tag & mask) == tag; });
}

TEST(SceneDraw, PanelsStandForModel10000AndCharactersCastBlobShadows) {
    model_test_memory();
    model_layer_forget();
    std::vector<uint8_t> archive = model_scene_archive();
    ASSERT_EQ(model_slot_create(kCharacterRow), 1);
    ASSERT_EQ(model_slot_setup(kCharacterRow, archive.data(), static_cast<uint32_t>(archive.size())), 1);
    model_slot(kCharacterRow)->ready = kCharacterRow;
    model_set_visible(kCharacterRow, 1);
    model_set_box_bounds(kCharacterRow, 1);
    model_set_shadow(kCharacterRow, 1);
    model_animate(kCharacterRow);
    // The panel row gets only a model number and no archive, so its quads come from the number
    // 10000 alone.
    ASSERT_EQ(model_slot_create(kPanelRow), 1);
    model_slot_assign(kPanelRow, kModelPanels);

    std::vector<uint8_t> arena(kPrimArenaBytes + kMainTableBytes + 32);
    // Rounds the start up to a multiple of 32, which the 32 spare bytes allow for: an address
    // ending in 0x10 becomes one ending in 0x20.
    auto* base = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(arena.data()) + 31) & ~uintptr_t{31});
    prim_layer_reset(base);
    GameState& game = game_state();
    // With depth 0, entry 0 is the top of the scene stack.
    game.scene_depth = 0;
    game.scene_stack[0] = kSceneDebugMenu;  // a scene without a 3-D step of its own
    game.change_phase = 0;

    PrimRecorder recorder;
    scene_draw_3d();
    const std::vector<PrimRecorder::Prim>& prims = PrimRecorder::prims();
    // The mask keeps kPrimTop as well as the low 16 bits, so textured quads without that flag are
    // not counted. Three quads in four turns make 12.
    EXPECT_EQ(count_tagged(prims, kPrimTop | 0xFFFF, kPrimTop | (kQuadTexTag & 0xFFFF)), 12u) << "three quads, four turns";
    EXPECT_EQ(count_tagged(prims, 0xFFFF, 0x3248), 32u) << "the blob shadow's fan";

    // The arena is a local vector, so the primitive layer has to let go of it before it is freed.
    prim_arena_set(nullptr, nullptr);
    model_slot_unload(kCharacterRow);
    model_layer_forget();  // the archive goes with this test
}

}  // namespace
