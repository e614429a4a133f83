// The bind group cache without a GPU: the creator counts its calls and makes
// no group (the cache keeps that as it keeps any handle), so the tests see
// which requests created, what the ids depend on and what a sweep releases.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/gfx/bind_group_cache.h"

namespace {

using platform::gfx::BindGroupCache;

int g_created = 0;
WGPUBindGroup count_creation(const WGPUBindGroupDescriptor&) {
    ++g_created;
    return nullptr;
}

// A descriptor over zeroed entries, as callers fill them.
struct Group {
    WGPUBindGroupEntry entries[2]{};
    WGPUBindGroupDescriptor d{};
    explicit Group(uintptr_t layout, const char* label = "") {
        entries[0].binding = 0;
        entries[1].binding = 1;
        entries[1].textureView = reinterpret_cast<WGPUTextureView>(uintptr_t{0x40});
        d.layout = reinterpret_cast<WGPUBindGroupLayout>(layout);
        d.label = {label, WGPU_STRLEN};
        d.entryCount = 2;
        d.entries = entries;
    }
};

class BindGroupCacheTest : public ::testing::Test {
protected:
    void SetUp() override { g_created = 0; }
    BindGroupCache cache_{count_creation};
};

TEST_F(BindGroupCacheTest, IdsFollowLayoutAndEntriesButNotTheLabelAndCreateOnce) {
    const uint64_t first = cache_.request(Group(0x10, "one").d, 1);
    EXPECT_EQ(cache_.request(Group(0x10, "two").d, 2), first);
    EXPECT_EQ(g_created, 1) << "an equal group, a failed creation included, is never made again";
    EXPECT_NE(cache_.request(Group(0x20).d, 2), first);
    Group other(0x10);
    other.entries[1].textureView = reinterpret_cast<WGPUTextureView>(uintptr_t{0x80});
    EXPECT_NE(cache_.request(other.d, 2), first);
    EXPECT_EQ(g_created, 3);
    EXPECT_EQ(cache_.find(first), nullptr) << "an entry without a group answers none";
    EXPECT_EQ(cache_.find(12345), nullptr);
}

TEST_F(BindGroupCacheTest, SweepsOnEvery16thFrameReleaseGroupsUnusedFor33FramesOrMore) {
    const uint64_t at_100 = cache_.request(Group(0x10).d, 100);
    const uint64_t at_96 = cache_.request(Group(0x20).d, 96);
    const struct {
        uint32_t frame;
        bool has_100, has_96;
    } sweeps[] = {
        {112, true, true},   // 12 and 16 frames
        {127, true, true},   // not a sweep frame
        {128, true, true},   // 28 and 32 frames
        {159, true, true},   // not a sweep frame, though both are stale by now
        {144, false, false}, // 44 and 48 frames
    };
    for (const auto& s : sweeps) {
        cache_.sweep(s.frame);
        EXPECT_EQ(cache_.contains(at_100), s.has_100) << s.frame;
        EXPECT_EQ(cache_.contains(at_96), s.has_96) << s.frame;
    }
}

TEST_F(BindGroupCacheTest, ARequestStampsTheGroupSoASweepKeepsIt) {
    const uint64_t id = cache_.request(Group(0x10).d, 0);
    cache_.request(Group(0x10).d, 40);
    cache_.sweep(64);
    EXPECT_TRUE(cache_.contains(id));
    cache_.sweep(80);
    EXPECT_FALSE(cache_.contains(id));
    cache_.request(Group(0x10).d, 81);
    EXPECT_EQ(g_created, 2) << "a released group is made anew";
}

TEST_F(BindGroupCacheTest, ClearReleasesEveryGroup) {
    cache_.request(Group(0x10).d, 1);
    cache_.request(Group(0x20).d, 1);
    cache_.clear();
    EXPECT_EQ(cache_.size(), 0u);
    cache_.request(Group(0x10).d, 2);
    EXPECT_EQ(g_created, 3);
}

}  // namespace
