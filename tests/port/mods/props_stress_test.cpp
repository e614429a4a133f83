// The disc worker reads props models while the main thread installs plans again
// and again; also built alone under ThreadSanitizer (tools/props_tsan).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "port/src/mods/props.h"
#include "tools/testdisc/model_archive.h"

namespace {

constexpr int32_t kGroups = 6;
constexpr uint32_t kFirstModelId = 20001;

// The plan is filled in by hand, with the model bytes in memory, so the test needs no mod folder,
// no merge and no placing step.
std::shared_ptr<PropsPlan> stress_plan() {
    testdisc::ModelArchiveBuilder b;
    const uint32_t root = b.joint();
    b.mesh(root, 1);
    b.model_set(root);
    auto plan = std::make_shared<PropsPlan>();
    PropAssetRef asset;
    asset.text = "rock.dat";
    asset.file = 1;
    asset.state = 1;
    asset.filled = std::make_shared<const std::vector<uint8_t>>(b.finish());
    plan->assets.push_back(asset);
    PropsPlace place;
    place.kind = kPropsArena;
    place.id = 3;
    for (int32_t g = 0; g < kGroups; ++g) {
        PropsGroup group;
        group.number = g;
        group.props.push_back(PropRecord{});
        group.props.back().asset = 0;
        group.props.back().pos[0] = static_cast<float>(g);
        group.assets.push_back(0);
        group.built = 1;
        group.placement = 2 + g;
        // The six groups get ids 20001 to 20006 and placements 2 to 7, so no two of them share
        // either.
        group.model_id = kFirstModelId + static_cast<uint32_t>(g);
        char reason[200] = {};
        // The size is measured before the group is copied into the place; the worker later
        // compares every served read with it.
        group.model_size =
            static_cast<uint32_t>(props_group_model_build(*plan, place, group, reason, sizeof reason).size());
        EXPECT_GT(group.model_size, 0u) << reason;
        place.groups.push_back(group);
    }
    plan->places.push_back(place);
    return plan;
}

TEST(PropsThreads, ReadsOnTheDiscWorkerAndInstallsOnTheMainThreadRunTogether) {
    const std::shared_ptr<PropsPlan> plan = stress_plan();
    std::atomic<bool> stop{false};
    std::atomic<int32_t> wrong{0}, served{0};
    std::thread worker([&] {
        std::vector<uint8_t> bytes(4096);
        for (uint32_t n = 0; !stop.load(); ++n) {
            const PropsGroup& group = plan->places[0].groups[n % kGroups];
            const size_t got = props_model_read(group.model_id, 0, bytes.data(), bytes.size());
            // A read may find no plan right after an uninstall and then gives 0, which is allowed;
            // any other count must be the whole model.
            if (got != 0 && got != group.model_size) ++wrong;
            served += got != 0;
        }
    });
    for (int32_t round = 0; round < 300; ++round) {
        props_install(plan);
        // Rounds 0, 3 and so on to 297 uninstall, so the reader also meets moments without a plan.
        if (round % 3 == 0) props_uninstall();
    }
    // The wait below needs an installed plan: without one no read would be served and the loop
    // would not end.
    props_install(plan);
    while (served.load() < 50) std::this_thread::yield();
    stop = true;
    // The worker uses the locals by reference, so it is joined before they are checked or go out
    // of scope.
    worker.join();
    EXPECT_EQ(wrong.load(), 0);
    props_install(nullptr);
}

}  // namespace
