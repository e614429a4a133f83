// Props: opening a prop archive, its summary, the stand-alone check of one
// mesh, and prop groups, whose archives the translator reads like any scene.
#include "port/src/gamedata/prop_archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/sbl/desc.h"
#include "platform/base/byte_order.h"
#include "port/core/src/gamedata/sbl_archive.h"
#include "port/core/src/gamedata/sbl_types.h"
#include "tools/testdisc/model_archive.h"
#include "tools/testdisc/scenery.h"

namespace {

using testdisc::ModelArchiveBuilder;

// A root joint with `meshes` single-shape meshes.
std::vector<uint8_t> meshes(int count) {
    // Mesh i gets display count i + 1, and the part check reports 32 bytes per unit. So meshes(3)
    // has lists of 32, 64 and 96 bytes, and a reported size tells which mesh was picked.
    ModelArchiveBuilder b;
    const uint32_t root = b.joint();
    for (int i = 0; i < count; ++i) b.mesh(root, static_cast<uint16_t>(i + 1));
    b.model_set(root);
    return b.finish();
}

// The size is passed apart from the vector so that a test can hand over a cut archive. The helper
// returns a value, so it uses EXPECT; gtest's ASSERT macros need a void function.
std::string inspect_error(const std::vector<uint8_t>& a, size_t size) {
    PropAssetInfo info{};
    char message[300] = {};
    EXPECT_EQ(prop_asset_inspect(a.data(), size, &info, message, sizeof message), 0);
    return message;
}

TEST(PropArchive, ArchivesThatCannotBePropsAreRefused) {
    const std::vector<uint8_t> good = meshes(1);
    EXPECT_EQ(inspect_error(good, 16), "not an SBL archive (16 bytes)");
    std::vector<uint8_t> big_header = good;
    // The first header word is the big-endian file size, here four bytes more than the buffer
    // holds. The check matches just the start of the message, by rfind at position 0.
    platform::store_be32(big_header.data(), static_cast<uint32_t>(good.size() + 4));
    EXPECT_EQ(inspect_error(big_header, good.size()).rfind("not a big-endian SBL archive (header: file size 0x", 0),
              0u);

    const std::vector<uint8_t> ext = [] {
        ModelArchiveBuilder b;
        const uint32_t r = b.joint();
        b.mesh(r);
        b.model_set(r);
        b.w.add_extern("elsewhere", 0);
        return b.finish();
    }();
    EXPECT_EQ(inspect_error(ext, ext.size()), "the archive names 1 external symbol(s); a prop must stand alone");

    std::vector<uint8_t> bad_reloc = good;
    const uint32_t data = platform::load_be32(good.data() + 4);
    // The relocation table follows the 32-byte header and the data, with four bytes per entry, so
    // entry 2, counted from 0, starts at 32 + data + 8.
    platform::store_be32(bad_reloc.data() + 32 + data + 4 * 2, 0x1002);
    EXPECT_EQ(inspect_error(bad_reloc, bad_reloc.size()), "relocation 2 points outside the data");

    ModelArchiveBuilder no_scene;
    // The builder's own finish adds the scene_data symbol, so the writer inside it is finished
    // directly to get data without one.
    no_scene.w.reserve(64);
    const std::vector<uint8_t> plain = no_scene.w.finish();
    EXPECT_EQ(inspect_error(plain, plain.size()), "the archive has no scene_data (a model archive of the disc's kind)");

    ModelArchiveBuilder empty;
    const std::vector<uint8_t> no_sets = empty.finish();
    EXPECT_EQ(inspect_error(no_sets, no_sets.size()), "the archive's scene_data has no model set");

    std::vector<uint8_t> jointless = [] {
        ModelArchiveBuilder b;
        // Built by hand: scene_data points to a table whose first entry points to a set and whose
        // second stays null to end it. The set's joint pointer is left null, so the walk finds a
        // set but no joint.
        const uint32_t set = b.w.reserve(16);
        const uint32_t table = b.w.reserve(8);
        b.w.pointer(table, set);
        const uint32_t scene = b.w.reserve(16);
        b.w.pointer(scene, table);
        b.w.add_public("scene_data", scene);
        return b.w.finish();
    }();
    EXPECT_EQ(inspect_error(jointless, jointless.size()), "the archive's model sets have no joints");
}

TEST(PropArchive, TheSummaryCountsWhatTheWalkMeets) {
    PropAssetInfo info{};
    char message[300] = {};
    const std::vector<uint8_t> disc = testdisc::build_prop_model();
    ASSERT_EQ(prop_asset_inspect(disc.data(), disc.size(), &info, message, sizeof message), 1) << message;
    EXPECT_EQ(info.model_sets, 1);
    EXPECT_EQ(info.joints, 2);
    EXPECT_EQ(info.meshes, 2);
    EXPECT_EQ(info.anim_set, 0);
    EXPECT_EQ(info.refs, 0);
    EXPECT_EQ(info.joint_anims, 0);
    EXPECT_EQ(info.display_list_bytes, 96u);

    // 20 model sets count 16; the first animation with length is index 1; an
    // instance joint and a skinned shape make refs; one animation names a joint.
    ModelArchiveBuilder b;
    uint32_t first_set = 0;
    // Sets 3 and 5 carry the marks that make refs, and both lie below the limit of 16. Two sources
    // still give refs 1, so it is not a count of them.
    for (int i = 0; i < 20; ++i) {
        const uint32_t root = b.joint(i == 3 ? 0x1000 : 0);
        b.mesh(root, 1, i == 5 ? 0x2000 : 0);
        const uint32_t set = b.model_set(root);
        if (i == 0) first_set = set;
    }
    // Both calls add to the same list, so these become animations 0 and 1. 0.5 truncates to 0 and
    // is passed over, 12 does not, hence anim_set 1. The true argument makes the second one name a
    // joint.
    b.set_anim(first_set, 0, b.anim_joint(0.5f));
    b.set_anim(first_set, 0, b.anim_joint(12.0f, true));
    const std::vector<uint8_t> many = b.finish();
    ASSERT_EQ(prop_asset_inspect(many.data(), many.size(), &info, message, sizeof message), 1) << message;
    EXPECT_EQ(info.model_sets, 16);
    EXPECT_EQ(info.joints, 16);
    EXPECT_EQ(info.anim_set, 1);
    EXPECT_EQ(info.refs, 1);
    EXPECT_EQ(info.joint_anims, 1);

    // The first index whose largest end frame does not truncate to 0 is taken,
    // whatever its sign: -0.5 truncates to 0, -3 does not.
    for (const auto& [end_frame, anim_set] : {std::pair{-0.5f, 1}, std::pair{-3.0f, 0}}) {
        ModelArchiveBuilder backwards;
        const uint32_t set = backwards.model_set(backwards.joint());
        backwards.set_anim(set, 0, backwards.anim_joint(end_frame));
        // Index 1 is the answer only when index 0 is passed over, so -0.5 gives 1 and -3 gives 0.
        backwards.set_anim(set, 0, backwards.anim_joint(2.0f));
        const std::vector<uint8_t> archive = backwards.finish();
        ASSERT_EQ(prop_asset_inspect(archive.data(), archive.size(), &info, message, sizeof message), 1) << message;
        EXPECT_EQ(info.anim_set, anim_set) << end_frame;
    }

    // With two public symbols named scene_data the later one is used.
    ModelArchiveBuilder twice;
    // A scene without a set table would be refused on its own. The builder's finish adds its
    // scene_data after this one, so the inspection succeeds only if the later symbol wins.
    const uint32_t empty_scene = twice.w.reserve(16);
    twice.w.add_public("scene_data", empty_scene);
    const uint32_t root = twice.joint();
    twice.mesh(root);
    twice.model_set(root);
    const std::vector<uint8_t> later = twice.finish();
    EXPECT_EQ(prop_asset_inspect(later.data(), later.size(), &info, message, sizeof message), 1) << message;

    // A loop of siblings ends at the walk's bound.
    ModelArchiveBuilder loop;
    const uint32_t a = loop.joint();
    // The joint becomes its own child, so going down leads back to it with no null to stop at. The
    // walk stops at kPropMaxPathJoints and still reports success.
    loop.add_child(a, a);
    loop.model_set(a);
    const std::vector<uint8_t> looped = loop.finish();
    ASSERT_EQ(prop_asset_inspect(looped.data(), looped.size(), &info, message, sizeof message), 1) << message;
    EXPECT_EQ(info.joints, kPropMaxPathJoints);
}

TEST(PropArchive, OnlyARigidMeshOffIkAndInstanceJointsStandsAlone) {
    struct Case {
        const char* name;
        std::vector<uint8_t> archive;
        int32_t part;
        const char* expected;  // empty: accepted
        uint32_t bytes;
    };
    // A root over a holder with one mesh of display count 3, so an accepted part reports 3 * 32 =
    // 96 bytes. The flags go separately to the upper joint, the mesh's own joint and its shape.
    auto path = [](uint32_t top_flags, uint32_t holder_flags, uint16_t shape_flags, bool bound) {
        ModelArchiveBuilder b;
        const uint32_t root = b.joint(top_flags);
        const uint32_t holder = b.joint(holder_flags);
        b.add_child(root, holder);
        const uint32_t dobj = b.mesh(holder, 3, shape_flags);
        if (bound) {
            // mesh gives the offset of the object, so its shape's offset is read back as a
            // big-endian word at object + 12. The joint written at shape + 20 binds the shape
            // while its flags stay 0, so the check must look at the pointer as well as at flag
            // 0x2000.
            const uint32_t shape = b.w.data()[dobj + 12] << 24 | b.w.data()[dobj + 13] << 16 |
                                   b.w.data()[dobj + 14] << 8 | b.w.data()[dobj + 15];
            b.w.pointer(shape + 20, root);
        }
        b.model_set(root);
        return b.finish();
    };
    // Part 1 of three meshes has display count 2, giving 64 bytes. The IK flag sits on the root
    // while the mesh hangs on a plain holder, so the joints above the mesh must be checked too.
    const std::vector<Case> cases = {
        {"one mesh, part 1", meshes(1), 1, "the asset has 1 mesh (parts 0 to 0), not part 1", 0},
        {"three meshes", meshes(3), 5, "the asset has 3 meshes (parts 0 to 2), not part 5", 0},
        {"second of three", meshes(3), 1, "", 64},
        {"IK above", path(0x200000, 0, 0, false), 0,
         "part 0 hangs under an IK joint, whose matrix only the solver gives", 0},
        {"instance holder", path(0, 0x1000, 0, false), 0, "part 0 sits on an instance, particle or spline joint", 0},
        {"envelope", path(0, 0, 0x2000, false), 0,
         "part 0 is skinned to other joints (an envelope mesh); only a rigid mesh can stand alone", 0},
        {"bound to a joint", path(0, 0, 0, true), 0,
         "part 0 is skinned to other joints (an envelope mesh); only a rigid mesh can stand alone", 0},
        {"rigid", path(0, 0, 0, false), 0, "", 96},
    };
    for (const Case& c : cases) {
        char message[300] = {};
        uint32_t bytes = 0;
        const int32_t ok = prop_part_check(c.archive.data(), c.archive.size(), c.part, &bytes, message, sizeof message);
        EXPECT_EQ(ok, c.expected[0] == '\0' ? 1 : 0) << c.name;
        EXPECT_STREQ(message, c.expected) << c.name;
        if (ok) {
            EXPECT_EQ(bytes, c.bytes) << c.name;
        }
    }
}

// The group translated as a scene archive, as the model loader does.
struct Translated {
    SblArchive* archive = nullptr;
    const SceneData* scene = nullptr;
    // Closing here ties the archive to the enclosing block. A copy of this struct would close the
    // same archive twice, so it is passed by reference.
    ~Translated() {
        if (archive != nullptr) archive_close(archive);
    }
};

// The results go out through t because gtest's ASSERT macros need a function that returns void.
// The symbol is looked up first, as the translation starts from it.
void translate(const uint8_t* file, size_t size, Translated& t) {
    t.archive = archive_open(file, size);
    ASSERT_NE(t.archive, nullptr);
    const uint32_t symbol = archive_find_public(t.archive, "scene_data");
    ASSERT_NE(symbol, kSblNoSymbol);
    EXPECT_EQ(archive_find_public(t.archive, "props_group"), symbol);
    t.scene = static_cast<const SceneData*>(archive_translate(t.archive, &kSceneData, symbol));
    ASSERT_NE(t.scene, nullptr);
    const SblArchiveStats* stats = archive_stats(t.archive);
    // The translator reads by the layout in kSceneData. Zero in both counts means the group's
    // relocation table agrees with it: no pointer lacks an entry, and no entry falls on a plain
    // number.
    EXPECT_EQ(stats->unrelocated_pointers, 0u);
    EXPECT_EQ(stats->relocated_scalars, 0u);
}

// The models array ends with a null pointer and carries no count, so the index of that null is the
// number of sets.
int count_sets(const SceneData* scene) {
    int n = 0;
    while (scene->models[n] != nullptr) ++n;
    return n;
}

TEST(PropGroup, TheGroupIsASceneArchiveOfPlacementJoints) {
    const std::vector<uint8_t> model = testdisc::build_prop_model();
    const PropAsset assets[] = {{model.data(), model.size()}};
    // The fields are asset, part, position, rotation and scale; part -1 takes the whole asset.
    // Both rows place asset 0.
    const PropPlacement placements[] = {
        {0, -1, {1, 2, 3}, {0.5f, 0, 0}, {2, 2, 2}},
        {0, -1, {-4, 0, 0}, {0, 0, 0}, {1, 1, 1}},
    };
    uint8_t* file = nullptr;
    size_t size = 0;
    char message[300] = {};
    ASSERT_EQ(prop_group_build(assets, 1, placements, 2, &file, &size, message, sizeof message), 1) << message;
    const uint32_t data = platform::load_be32(file + 4);
    const uint32_t relocs = platform::load_be32(file + 8);
    EXPECT_EQ(platform::load_be32(file), size);
    // Header, data, four bytes per relocation, two 8-byte symbol entries, then the names:
    // scene_data and props_group take 11 + 12 = 23 bytes with their terminators.
    EXPECT_EQ(size, 0x20 + data + 4 * relocs + 16 + 23);
    EXPECT_EQ(data % 32, 0u);
    EXPECT_EQ(platform::load_be32(file + 0x0C), 2u);
    EXPECT_EQ(platform::load_be32(file + 0x10), 0u);
    for (uint32_t i = 1; i < relocs; ++i)
        ASSERT_LT(platform::load_be32(file + 32 + data + 4 * (i - 1)), platform::load_be32(file + 32 + data + 4 * i));
    EXPECT_EQ(std::memcmp(file + size - 23, "scene_data\0props_group\0", 23), 0);
    // One copy of the asset's data serves both placements.
    const uint32_t model_data = platform::load_be32(model.data() + 4);
    EXPECT_LT(data, 2 * model_data);
    {
        // The inner block ends before std::free, so the archive is closed while the buffer it was
        // opened on still exists.
        Translated t;
        translate(file, size, t);
        ASSERT_EQ(count_sets(t.scene), 2);
        const SBL_Joint* first = t.scene->models[0]->joint;
        const SBL_Joint* second = t.scene->models[1]->joint;
        EXPECT_EQ(first->flags, 0x70000000u);
        EXPECT_EQ(first->class_name, nullptr);
        EXPECT_FLOAT_EQ(first->rotation.x, 0.5f);
        EXPECT_FLOAT_EQ(first->scale.y, 2.0f);
        EXPECT_FLOAT_EQ(first->position.z, 3.0f);
        EXPECT_FLOAT_EQ(second->position.x, -4.0f);
        ASSERT_NE(first->child, nullptr);
        EXPECT_EQ(first->child, second->child) << "both placements show the one copy";
        EXPECT_NE(first->child->child, nullptr) << "the whole tree comes along";
        // The asset's animation 0 hangs under a wrapper of its own.
        ASSERT_NE(t.scene->models[0]->anim, nullptr);
        // The wrapper pairs with the placement joint, which sits one level above the asset's root.
        // Without it the animation tree would be a level short and its curves would meet the wrong
        // joints. It has no curves of its own.
        const SBL_AnimJoint* wrapper = t.scene->models[0]->anim[0];
        ASSERT_NE(wrapper, nullptr);
        EXPECT_EQ(t.scene->models[0]->anim[1], nullptr);
        EXPECT_EQ(wrapper->flags, 0u);
        EXPECT_EQ(wrapper->aobjdesc, nullptr);
        ASSERT_NE(wrapper->child, nullptr);
        EXPECT_FLOAT_EQ(wrapper->child->aobjdesc->end_frame, 30.0f);
        EXPECT_EQ(t.scene->models[0]->matanim, nullptr);
    }
    std::free(file);
}

TEST(PropGroup, APartIsACopyOfItsPathHoldingTheMeshAlone) {
    // A root over a holder with the wanted mesh and a sibling; the path's
    // upper joints lose their flags 0x1C0000.
    ModelArchiveBuilder b;
    const uint32_t root = b.joint(0x40000);
    const uint32_t sibling = b.joint();
    const uint32_t holder = b.joint(0x80000);
    b.add_child(root, sibling);
    b.add_child(root, holder);
    // Meshes are numbered in walk order, so the sibling's is part 0 and the holder's are 1 and 2.
    // The placement asks for part 2, the one with display count 4.
    b.mesh(sibling);
    b.mesh(holder, 1);
    b.mesh(holder, 4);
    const uint32_t set = b.model_set(root);
    const uint32_t anim = b.anim_joint(20.0f);
    const uint32_t anim_sibling = b.anim_joint(20.0f);
    // Animation nodes pair with joints by their place in the tree, so the children are added in
    // the joints' order. End frame 25 tells the holder's node from the other two, which have 20.
    const uint32_t anim_holder = b.anim_joint(25.0f);
    b.add_anim_child(anim, anim_sibling);
    b.add_anim_child(anim, anim_holder);
    b.set_anim(set, 0, anim);
    const std::vector<uint8_t> model = b.finish();
    const PropAsset assets[] = {{model.data(), model.size()}};
    const PropPlacement placements[] = {{0, 2, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}}};
    uint8_t* file = nullptr;
    size_t size = 0;
    char message[300] = {};
    ASSERT_EQ(prop_group_build(assets, 1, placements, 1, &file, &size, message, sizeof message), 1) << message;
    {
        Translated t;
        translate(file, size, t);
        ASSERT_EQ(count_sets(t.scene), 1);
        const SBL_Joint* placement = t.scene->models[0]->joint;
        const SBL_Joint* top = placement->child;
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->flags, 0u);
        EXPECT_EQ(top->u.dobjdesc, nullptr);
        EXPECT_EQ(top->next, nullptr);
        const SBL_Joint* last = top->child;
        ASSERT_NE(last, nullptr);
        // 0x80000 lies in the mask 0x1C0000 but stays, because this joint holds the mesh; the root
        // above it lost its 0x40000.
        EXPECT_EQ(last->flags, 0x80000u);
        EXPECT_EQ(last->child, nullptr);
        ASSERT_NE(last->u.dobjdesc, nullptr);
        EXPECT_EQ(last->u.dobjdesc->next, nullptr);
        EXPECT_EQ(last->u.dobjdesc->pobjdesc->n_display, 4);
        // The animation follows the same path: the holder's node, child 1.
        const SBL_AnimJoint* wrapper = t.scene->models[0]->anim[0];
        ASSERT_NE(wrapper, nullptr);
        ASSERT_NE(wrapper->child, nullptr);
        ASSERT_NE(wrapper->child->child, nullptr);
        EXPECT_FLOAT_EQ(wrapper->child->child->aobjdesc->end_frame, 25.0f);
        EXPECT_EQ(wrapper->child->child->next, nullptr);
    }
    std::free(file);
}

TEST(PropGroup, GroupsThatCannotBeBuiltSaySo) {
    const std::vector<uint8_t> one = meshes(1);
    const std::vector<uint8_t> tiny(16, 0);
    const PropAsset good[] = {{one.data(), one.size()}};
    const PropAsset bad[] = {{one.data(), one.size()}, {tiny.data(), tiny.size()}};
    const PropPlacement whole = {0, -1, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}};
    PropPlacement wrong_asset = whole;
    wrong_asset.asset = 3;
    PropPlacement wrong_part = whole;
    wrong_part.part = 1;
    struct Case {
        const PropAsset* assets;
        int32_t asset_count;
        const PropPlacement* placement;
        int32_t placement_count;
        const char* expected;
    };
    // In the third row the placement uses asset 0, yet the build fails on asset 1, so an asset is
    // inspected even when no prop names it.
    const Case cases[] = {
        {good, 1, &whole, 0, "the group has no props"},
        {good, 0, &whole, 1, "the group has no props"},
        {bad, 2, &whole, 1, "asset 1: not an SBL archive (16 bytes)"},
        {good, 1, &wrong_asset, 1, "prop 0 names asset 3 of 1"},
        {good, 1, &wrong_part, 1, "prop 0: the asset has 1 mesh (parts 0 to 0), not part 1"},
    };
    for (const Case& c : cases) {
        // A non-null start value, not dereferenced here, shows that a failed build sets the
        // pointer to null itself.
        uint8_t* file = reinterpret_cast<uint8_t*>(1);
        size_t size = 1;
        char message[300] = {};
        EXPECT_EQ(prop_group_build(c.assets, c.asset_count, c.placement, c.placement_count, &file, &size, message,
                                   sizeof message),
                  0);
        EXPECT_STREQ(message, c.expected);
        EXPECT_EQ(file, nullptr);
    }
    // Loaders refuse scene archives above 64 MiB, so two assets of 33 MiB make no group.
    ModelArchiveBuilder big;
    const uint32_t root = big.joint();
    big.mesh(root);
    big.model_set(root);
    // Two of these pass the limit, at 2 * 33 = 66 MiB, while one alone builds. The lone placement
    // names asset 0, so the sum covers the assets given and not just those placed.
    big.w.reserve(33u << 20);
    const std::vector<uint8_t> large = big.finish();
    const PropAsset two[] = {{large.data(), large.size()}, {large.data(), large.size()}};
    uint8_t* file = nullptr;
    size_t size = 0;
    char message[300] = {};
    EXPECT_EQ(prop_group_build(two, 2, &whole, 1, &file, &size, message, sizeof message), 0);
    EXPECT_STREQ(message, "the group's archive would be too large (its assets alone pass 64 MiB, the most a scene "
                         "archive may hold)");
    EXPECT_EQ(prop_group_build(two, 1, &whole, 1, &file, &size, message, sizeof message), 1) << message;
    std::free(file);
}

}  // namespace
