// Props of mods: their entries, the plan with its groups, limits and
// placements, and the combined models served while plans are installed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/recorder.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/game/data/scene_offsets.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/model/model_slots.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/src/mods/mod_data_folder.h"
#include "port/src/mods/mod_data_merge.h"
#include "port/src/mods/props.h"
#include "port/src/mods/toml_reader.h"
#include "tests/support/mod_folder.h"
#include "tests/support/model_fixture.h"
#include "tests/support/port_mod_toml.h"
#include "tests/support/saved_tables.h"
#include "tools/testdisc/model_archive.h"

namespace {

using test_support::ModsFolder;

using test_support::mod_toml::edits_of;

TEST(PropsEntries, RefuseWhatIsNoProp) {
    const struct {
        const char* toml;
        const char* refusal;
    } cases[] = {
        {"[props.town.1]\nprop.0.part = 1\n", "[props.arena.<id>] or [props.stage.<id>]"},
        {"[props.stage.29]\nprop.0.part = 1\n", "props.stage.<id>: the stage is 0 to 28"},
        {"[props.arena.3]\nthing.0.part = 1\n", "props.arena.3: an entry is prop.<n>"},
        {"[props.arena.3]\ngroup.20.fog = true\n", "props.arena.3.group.<n>: n is 0 to 19"},
        {"[props.arena.3]\nprop.4096.part = 1\n", "props.arena.3.prop.<n>: n is 0 to 4095"},
        {"[props.arena.3]\ngroup.1.place = 20\n", "props.arena.3.group.1.place needs a placement, 0 to 19"},
        {"[props.arena.3]\ngroup.1.fog = 1\n", "props.arena.3.group.1.fog needs true or false"},
        {"[props.arena.3]\ngroup.1.show = [true, false]\n", "group.1.show needs [day, evening, night]"},
        {"[props.arena.3]\ngroup.1.size = 2\n", "props.arena.3.group.1.size: unknown member (place, replace"},
        {"[props.arena.3]\nprop.1.asset = \"\"\n", "props.arena.3.prop.1.asset needs \"battle:<arena>:<piece>\""},
        {"[props.arena.3]\nprop.1.pos = [1, 2]\n", "props.arena.3.prop.1.pos needs [x, y, z] (world units)"},
        {"[props.arena.3]\nprop.1.pos = [1, 200000, 0]\n", "prop.1.pos: 200000 is too far"},
        {"[props.arena.3]\nprop.1.rot = [0, 3601, 0]\n", "prop.1.rot: 3601 degrees is out of range"},
        {"[props.arena.3]\nprop.1.scale = 0.0005\n", "prop.1.scale: 0.0005 is out of range (0.001 to 1000"},
        {"[props.arena.3]\nprop.1.group = 20\n", "prop.1.group needs a group, 0 to 19"},
    };
    // A refused entry must leave no edit at all, and its message need only contain the given
    // fragment.
    for (const auto& c : cases) {
        std::string refusal;
        EXPECT_TRUE(edits_of(c.toml, &refusal).empty()) << c.toml;
        EXPECT_NE(refusal.find(c.refusal), std::string::npos) << c.toml << " -> " << refusal;
    }
    // Three forms are accepted here: one number for a scale, which fills all three axes, a
    // negative scale on one axis, and a show list whose true and false are stored as 1 and 0.
    const ModDataEditList edits =
        edits_of("[props.stage.4]\nprop.7.scale = 2\nprop.8.scale = [-1, 1, 1]\ngroup.2.show = [true, false, true]\n");
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits[0].path, "props.stage.4.prop.7.scale");
    EXPECT_EQ(edits[0].props_values[1], 2.0f);
    EXPECT_EQ(edits[1].props_values[0], -1.0f);
    EXPECT_EQ(edits[2].props_values[1], 0.0f);
}

TEST(PropsEntries, AssetReferencesOutOfRangeAreRefused) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"scene:24", "the event scene model is 0 to 23"},
        {"monster:187", "the monster is 0 to 186"},
        {"monster:5x", "a reference is monster:<id>"},
        {"battle:19:0", "the arena is 0 to 18"},
    };
    for (const auto& c : cases) {
        PropAssetRef asset;
        char message[300] = {};
        // The result 0 means refused, with the reason in the message; a path to a file gives -1
        // instead and sets the asset's file flag, as the last case below shows.
        EXPECT_EQ(props_asset_resolve(c.text, &asset, message, sizeof message), 0) << c.text;
        EXPECT_NE(std::string(message).find(c.reason), std::string::npos) << message;
    }
    PropAssetRef asset;
    char message[300] = {};
    EXPECT_EQ(props_asset_resolve("props/rock.dat", &asset, message, sizeof message), -1);
    EXPECT_EQ(asset.file, 1u);
}

// A model of `count` meshes under one root joint.
std::string model(int count) {
    testdisc::ModelArchiveBuilder b;
    const uint32_t root = b.joint();
    // The second argument runs from 1 to count, so the rock (1 mesh) and the tree (3 meshes) are
    // different files.
    for (int i = 0; i < count; ++i) b.mesh(root, static_cast<uint16_t>(i + 1));
    b.model_set(root);
    const std::vector<uint8_t> bytes = b.finish();
    return std::string(bytes.begin(), bytes.end());
}

// A test merges mods into data_ with add_mod, turns them into a plan with build and gives the
// groups their placements with place. Both build and place append to reports_, so a test that
// compares the list sees the messages of the two steps together, in the order they came.
class PropsPlanTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An install lays its places out in the scene tables and fills their placement rows.
        saved_.keep(g_arena_scene_offsets);
        saved_.keep(g_stage_scene_offsets);
        saved_.keep(game_arena_defs);
        saved_.keep(game_stage_table);
        // What put returns is written straight into the mods' TOML as the asset reference.
        rock_ = folder_.put("assets/rock.dat", model(1));
        tree_ = folder_.put("assets/tree.dat", model(3));
    }
    void TearDown() override {
        // The plan is uninstalled before the tables are restored, so the saved contents are the
        // last thing written to them.
        props_install(nullptr);
        moddata_free(data_);
        saved_.restore();
    }
    void add_mod(const std::string& name, const std::string& toml) {
        ModDataFolder folder;
        folder.edits = edits_of(toml);
        // Mods are numbered in the order they are added, from 0; the same number comes back in the
        // reports and in SceneSource::mod.
        moddata_merge_all(data_, &folder, name.c_str(), mods_++, nullptr, nullptr);
    }
    // The caller owns the plan and gives it back with props_plan_free.
    PropsPlan* build() {
        return props_plan_build(
            data_,
            [](void* self, int32_t mod, int32_t severity, const char* text) {
                // The callback is a plain function pointer, so the fixture travels through self. A
                // report reads "mod:severity text": "0:1 ..." is mod 0 with severity 1.
                static_cast<PropsPlanTest*>(self)->reports_.push_back(std::to_string(mod) + ":" +
                                                                      std::to_string(severity) + " " + text);
            },
            this);
    }
    // Places the groups of plan->places[index] by the rules of the arena given as like. Without
    // in, every piece of the scene counts as empty; the offsets written to the local array are
    // dropped, as the tests read them from the plan.
    int place(PropsPlan* plan, int32_t index, int32_t like, SceneSource out[kSceneryPieces],
              const SceneSource* in = nullptr) {
        SceneSource empty[kSceneryPieces];
        uint32_t offsets[kSceneOffsetCount];
        return props_place_groups(
            plan, index, like, in ? in : empty, out, offsets,
            [](void* self, int32_t mod, int32_t severity, const char* text) {
                static_cast<PropsPlanTest*>(self)->reports_.push_back(std::to_string(mod) + ":" +
                                                                      std::to_string(severity) + " " + text);
            },
            this);
    }

    test_support::SavedTables saved_;
    ModsFolder folder_;
    std::string rock_, tree_;
    // Made anew for each test, as gtest builds a fresh fixture, and freed in TearDown; a test that
    // swaps it must put it back.
    ModData* data_ = moddata_new();
    int32_t mods_ = 0;
    std::vector<std::string> reports_;
};

TEST_F(PropsPlanTest, GroupsOfTwoModsShareAssetsAndGiveWayForOnePlacement) {
    // Props 0 and 1 name no group and land in group 0. Prop 2 has a position but no asset, so it
    // is dropped with a report.
    add_mod("one", "[props.arena.14]\nprop.0.asset = \"" + rock_ + "\"\nprop.1.asset = \"" + rock_ +
                       "\"\nprop.2.pos = [1, 2, 3]\ngroup.0.place = 5\n");
    add_mod("two", "[props.arena.14]\nprop.0.asset = \"" + tree_ + "\"\nprop.0.group = 3\ngroup.3.place = 5\n");
    PropsPlan* plan = build();
    ASSERT_EQ(props_plan_place_count(plan), 1);
    // Three props have an asset, but two of them name the rock, so the plan holds the rock and the
    // tree once each.
    EXPECT_EQ(plan->assets.size(), 2u);
    const PropsPlace& p = plan->places[0];
    // The groups are stored one after the other: the second mod's group number 3 is groups[1].
    ASSERT_EQ(p.groups.size(), 2u);
    EXPECT_EQ(p.groups[0].props.size(), 2u);
    // Both props of the group point at one asset entry, so the shared rock is listed once.
    EXPECT_EQ(p.groups[0].assets.size(), 1u);
    EXPECT_EQ(p.groups[0].built, 1);
    SceneSource out[kSceneryPieces];
    EXPECT_EQ(place(plan, 0, 14, out), 1);
    // The mod merged first keeps placement 5; the second falls back to the lowest one that is
    // free.
    EXPECT_EQ(p.groups[0].placement, 5);
    EXPECT_EQ(p.groups[1].placement, 2);  // like 14: 0 and 1 are never given to props
    EXPECT_EQ(out[5].piece.kind, kPieceProps);
    EXPECT_EQ(out[2].mod, 1);
    // Each model takes its size rounded up to 32 bytes in the scene: 100 bytes would take 128, and
    // 128 would stay 128.
    EXPECT_EQ(p.offsets[6] - p.offsets[5], (p.groups[0].model_size + 31) / 32 * 32);
    // The whole list is compared, so the order counts and a further report fails the test. The
    // clash concerns two mods, so it carries -1 instead of one mod's number.
    const std::vector<std::string> expected = {
        "0:1 props.arena.14.prop.2 has no usable asset; the prop is left out",
        "-1:1 props.arena.14: \"one\" group 0 and \"two\" group 3 both ask for placement 5; the second takes the "
        "first free placement",
    };
    EXPECT_EQ(reports_, expected);
    props_plan_free(plan);
}

// Arena 10's screens are its own model; the God-summon tint follows the like arena.
TEST_F(PropsPlanTest, ArenaPlacementRulesFollowTheArenaAndItsLikeArena) {
    // The first two rows ask for the same placement with the same like arena: only arena 10 itself
    // refuses 2, while arena 30 modelled on it gets it. A placement of -1 means the group was left
    // out.
    const struct {
        int32_t arena, like, asked, placement;
        const char* refusal;
    } cases[] = {
        {10, 10, 2, -1, "arena 10's placement 2 holds its screens"},
        {30, 10, 2, 2, nullptr},
        {30, 14, 1, -1, "placements 0 and 1 take the God-summon tint in this arena"},
        {30, 3, 19, -1, "a battle always hides placement 19"},
    };
    for (const auto& c : cases) {
        ModData* data = moddata_new();
        // add_mod and build work on data_, so each case swaps in empty data and swaps the
        // fixture's own back before freeing the case's. Without this the groups of earlier cases
        // would pile up in one plan.
        std::swap(data, data_);
        add_mod("m", "[props.arena." + std::to_string(c.arena) + "]\nprop.0.asset = \"" + rock_ +
                         "\"\ngroup.0.place = " + std::to_string(c.asked) + "\n");
        reports_.clear();
        PropsPlan* plan = build();
        SceneSource out[kSceneryPieces];
        place(plan, 0, c.like, out);
        EXPECT_EQ(plan->places[0].groups[0].placement, c.placement) << c.arena << " like " << c.like;
        if (c.refusal != nullptr) {
            ASSERT_EQ(reports_.size(), 1u) << c.arena;
            // Only a fragment is looked for: mods_ keeps counting over the cases, so the number in
            // front of the report differs from case to case.
            EXPECT_NE(reports_[0].find(c.refusal), std::string::npos) << reports_[0];
        } else {
            EXPECT_TRUE(reports_.empty()) << c.arena;
        }
        props_plan_free(plan);
        std::swap(data, data_);
        moddata_free(data);
    }
}

TEST_F(PropsPlanTest, PlacementsThePlaceKeepsAreRefused) {
    // Group 0 asks for the sky's placement, group 1 for one that the place already uses, and group
    // 2 asks for none and takes what is free.
    add_mod("m", "[props.stage.3]\nprop.0.asset = \"" + rock_ + "\"\ngroup.0.place = 9\nprop.1.asset = \"" + rock_ +
                     "\"\nprop.1.group = 1\ngroup.1.place = 4\nprop.2.asset = \"" + rock_ + "\"\nprop.2.group = 2\n");
    PropsPlan* plan = build();
    SceneSource in[kSceneryPieces], out[kSceneryPieces];
    // Pieces 0 to 4 come from the disc. This makes group 1's wish for 4 a clash and leaves 5 as
    // the lowest free placement for group 2.
    for (int32_t i = 0; i < 5; ++i) {
        in[i].piece.kind = kPieceDisc;
        in[i].piece.size = 100;
    }
    place(plan, 0, 0, out, in);
    const PropsPlace& p = plan->places[0];
    EXPECT_EQ(p.groups[0].placement, -1);
    EXPECT_EQ(p.groups[1].placement, -1);
    EXPECT_EQ(p.groups[2].placement, 5);  // the lowest free of 0 to 8 and 18
    ASSERT_EQ(reports_.size(), 2u);
    EXPECT_EQ(reports_[0], "0:2 props.stage.3.group.0.place = 9: on a map placement 9 is the sky, 10 to 17 the base "
                           "models and 19 the pointer; the group is left out");
    EXPECT_NE(reports_[1].find("props.stage.3.group.1.place = 4 holds a piece of the place; set group.1.replace = "
                               "true"),
              std::string::npos);
    props_plan_free(plan);
}

TEST_F(PropsPlanTest, ThePlaceLimitsLeaveOutTheLastProps) {
    std::string toml = "[props.arena.2]\n";
    // The loop runs to kPropsPerPlace itself and so writes 513 props, 0 to 512; the last one is
    // over the limit.
    for (int i = 0; i <= kPropsPerPlace; ++i) toml += "prop." + std::to_string(i) + ".asset = \"" + rock_ + "\"\n";
    add_mod("many", toml);
    PropsPlan* plan = build();
    EXPECT_EQ(plan->places[0].groups[0].props.size(), static_cast<size_t>(kPropsPerPlace));
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0], "0:2 props.arena.2.prop.512: the place already has 512 props, the limit; the prop is left out");
    props_plan_free(plan);
}

TEST(PropsModelIds, WrapAfterTheLast) {
    // The counter is shared by the whole program, so the test starts from whatever id comes next
    // and steps on until the last one.
    uint32_t id = props_model_id_next();
    while (id != kPropsModelIdLast) id = props_model_id_next();
    EXPECT_EQ(props_model_id_next(), kPropsModelIdFirst);
}

// Builds a placed plan of `groups` one-prop groups on arena 3 (placements 2 onwards).
std::shared_ptr<PropsPlan> placed_plan(const std::string& asset, int32_t groups) {
    // The asset and groups are marked as ready by hand, as no build step runs here. Placement,
    // model size, model id and the asset's bytes stay at their defaults; each test sets those it
    // needs.
    auto plan = std::make_shared<PropsPlan>();
    PropAssetRef ref;
    ref.text = asset;
    ref.file = 1;
    ref.state = 1;
    plan->assets.push_back(ref);
    PropsPlace place;
    place.kind = kPropsArena;
    place.id = 3;
    for (int32_t g = 0; g < groups; ++g) {
        PropsGroup group;
        group.number = g;
        group.props.push_back(PropRecord{});
        group.props.back().asset = 0;
        // Each group's prop stands at its own x, so the groups do not all describe the same scene.
        group.props.back().pos[0] = static_cast<float>(g);
        group.assets.push_back(0);
        group.built = 1;
        place.groups.push_back(group);
    }
    plan->places.push_back(place);
    return plan;
}

TEST_F(PropsPlanTest, ModelsAreServedFromTheInstalledPlanAndBuiltAgainWhenPushedOut) {
    auto plan = placed_plan(rock_, 6);
    const std::string bytes = model(1);
    // The bytes are handed over in memory, so that the models can be built from the plan alone.
    plan->assets[0].filled = std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
    for (PropsGroup& group : plan->places[0].groups) {
        char reason[200];
        // The sizes must be known before placing, because the place's offsets are laid out from
        // them.
        group.model_size = static_cast<uint32_t>(
            props_group_model_build(*plan, plan->places[0], group, reason, sizeof reason).size());
    }
    SceneSource out[kSceneryPieces];
    ASSERT_EQ(place(plan.get(), 0, 3, out), 1);
    props_install(plan);
    // The reference stays valid to the end of the test, also after the uninstall, since the local
    // pointer keeps the plan alive.
    const PropsGroup& first = plan->places[0].groups[0];
    // The buffer is 64 bytes longer than the model and filled with 0xEE. The read returns the
    // model's size, yet the last byte is 0 afterwards: the rest of the buffer is cleared.
    std::vector<uint8_t> whole(first.model_size + 64, 0xEE);
    EXPECT_EQ(props_model_read(first.model_id, 0, whole.data(), whole.size()), first.model_size);
    EXPECT_EQ(whole.back(), 0);
    // Reading all six models in turn is meant to push the first one out, so the next read of it
    // has to give the same bytes from a new build.
    for (const PropsGroup& group : plan->places[0].groups) {
        std::vector<uint8_t> bytes(group.model_size);
        EXPECT_EQ(props_model_read(group.model_id, 0, bytes.data(), bytes.size()), group.model_size);
    }
    std::vector<uint8_t> again(first.model_size);
    EXPECT_EQ(props_model_read(first.model_id, 0, again.data(), again.size()), first.model_size);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), whole.begin()));
    uint8_t tail[8];
    // A read that starts 3 bytes before the end returns 3 although 8 were asked for.
    EXPECT_EQ(props_model_read(first.model_id, first.model_size - 3, tail, sizeof tail), 3u);
    props_install(nullptr);
    EXPECT_EQ(props_model_read(first.model_id, 0, again.data(), again.size()), 0u);
}

// The renderer's shared buffers are asked to hold the largest placed place's display
// lists beside the scene's own: whole MiB, capped, and never for a place left unplaced.
TEST_F(PropsPlanTest, InstallingReservesSharedBuffersForTheLargestPlacedPlace) {
    constexpr uint64_t kMiB = 1024 * 1024;
    // The expected sizes are the placed bytes rounded up to whole MiB, plus 5 for vertices and 2
    // for indices. One byte over 3 MiB counts as 4, giving 9 and 6; 100 MiB would give 105 and 102
    // and meets the caps of 64 and 32. With nothing placed nothing is asked for, however large the
    // other place is.
    struct Case {
        uint64_t placed_bytes, unplaced_bytes;
        uint64_t vertex, index;
    } cases[] = {
        {3 * kMiB, 20 * kMiB, 8 * kMiB, 5 * kMiB},
        {3 * kMiB + 1, 0, 9 * kMiB, 6 * kMiB},
        {100 * kMiB, 0, 64 * kMiB, 32 * kMiB},
        {0, 20 * kMiB, 0, 0},
    };
    for (const Case& c : cases) {
        // Each case starts without a request, so a larger one from the case before cannot show in
        // its sizes.
        platform::gfx::reset_buffer_growth();
        auto plan = placed_plan(rock_, 1);
        // Placing is skipped; the flag and the byte count are set directly, because they are what
        // the reservation is worked out from.
        plan->places[0].placed = c.placed_bytes > 0;
        plan->places[0].display_list_bytes = c.placed_bytes;
        PropsPlace unplaced;
        unplaced.kind = kPropsStage;
        unplaced.display_list_bytes = c.unplaced_bytes;
        plan->places.push_back(unplaced);
        props_install(plan);
        // The sizes start at 0, so what comes back is the reservation alone.
        uint64_t sizes[platform::gfx::kFrameBufferKinds] = {};
        platform::gfx::apply_buffer_growth(sizes);
        EXPECT_EQ(sizes[platform::gfx::kVertexBuffer], c.vertex) << c.placed_bytes;
        EXPECT_EQ(sizes[platform::gfx::kIndexBuffer], c.index) << c.placed_bytes;
        props_uninstall();
    }
    platform::gfx::reset_buffer_growth();
}

// On the map the clock hides a stage's group at the hours it is not shown and shows it
// again later, also when its model id passes what a slot's signed 16-bit id holds; a
// slot the game hid itself, or one hidden before the map was left, stays hidden.
TEST_F(PropsPlanTest, TheMapClockHidesAndShowsAStagesGroupWhateverItsModelId) {
    model_test_memory();
    model_layer_forget();
    constexpr int32_t kSlot = 21;
    // As a signed 16-bit number 40000 becomes 40000 - 65536 = -25536, so a plain comparison with
    // the slot's id would miss the group.
    constexpr uint32_t kModelId = 40000;
    ASSERT_EQ(model_slot_create(kSlot), 1);
    auto plan = placed_plan(rock_, 1);
    plan->places[0].kind = kPropsStage;
    PropsGroup& group = plan->places[0].groups[0];
    group.placement = 1;
    group.model_id = kModelId;
    group.show[0] = 0;  // evening and night only
    props_install(plan);
    ASSERT_EQ(model_slot_assign(kSlot, static_cast<int32_t>(kModelId)), 1);
    GameState& game = game_state();
    const auto scene = game.scene_cur;
    // This is a reference into the map's own state: setting hour moves the clock, and the old
    // value must be put back at the end.
    uint8_t& hour = map_get_state().clock[1];
    const uint8_t kept_hour = hour;
    game.scene_cur = kSceneMap;
    model_set_visible(kSlot, 1);
    // Hours 10 and 7 are day and hide the group, 17 and 3 show it again. At 20 the slot was hidden
    // by the game, so it stays hidden there and also at 22, although the group is shown at both
    // hours.
    struct Step {
        int32_t scene;
        uint8_t hour;
        int hide_first;  // the game hides the slot itself before the tick
        int visible;
    } steps[] = {
        {kSceneMap, 10, 0, 0}, {kSceneMap, 17, 0, 1}, {kSceneMap, 7, 0, 0}, {kSceneMap, 3, 0, 1},
        {kSceneMap, 20, 1, 0},  // the game's own hiding is kept
        {kSceneMap, 22, 0, 0},
    };
    for (const Step& step : steps) {
        game.scene_cur = step.scene;
        hour = step.hour;
        if (step.hide_first) model_set_visible(kSlot, 0);
        props_update_visibility();
        EXPECT_EQ(model_is_visible(kSlot), step.visible) << int{step.hour};
    }
    // The slot is shown by hand to start afresh, and noon hides it through the clock. After the
    // visit to the battle scene that is forgotten, so 18 o'clock, an hour at which the group is
    // shown, no longer brings it back.
    model_set_visible(kSlot, 1);
    hour = 12;
    props_update_visibility();
    EXPECT_EQ(model_is_visible(kSlot), 0);
    game.scene_cur = kSceneBattle;  // leaving the map forgets what this step hid
    props_update_visibility();
    game.scene_cur = kSceneMap;
    hour = 18;
    props_update_visibility();
    EXPECT_EQ(model_is_visible(kSlot), 0);
    // Scene and hour are global state that other tests in the same program also see.
    game.scene_cur = scene;
    hour = kept_hour;
    props_install(nullptr);
}

}  // namespace
