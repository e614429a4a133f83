// The effect work memory below 4 GB and the texture handles.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/os/os_memory.h"
#include "port/core/src/game/effect/effect_modules.h"
#include "port/core/src/game/effect/effect_work.h"
#include "game/sbl/cobj.h"
#include "tests/support/model_fixture.h"
#include "tests/support/sbl_heap.h"

namespace {

constexpr uint64_t kFourGiB = uint64_t{1} << 32;

uintptr_t address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Distinct fake texture pointers; the handles never read through them.
void* texture(uint32_t i) { return reinterpret_cast<void*>(uintptr_t{0x7000000000} + 64 * uintptr_t{i}); }

}  // namespace

TEST(EffectWorkMemory, SlotAreasLieInOneZeroedBlockBelow4GB) {
    ASSERT_EQ(effect_work_memory_available(), 1);
    auto* block = static_cast<uint8_t*>(effect_work_slot_area(0));
    ASSERT_NE(block, nullptr);
    EXPECT_LE(address(block) + kEffectWorkMemoryBytes, kFourGiB);
    for (int32_t slot = 0; slot < 4; ++slot) {
        void* area = effect_work_slot_area(slot);
        EXPECT_EQ(area, block + slot * 0x8000) << slot;
        EXPECT_EQ(address(area) % 32, 0u) << slot;
        EXPECT_LE(address(area) + 0x8000, kFourGiB) << slot;
    }
    EXPECT_EQ(effect_work_spare_area(), block + 0x20000);
    for (int32_t slot : {-1, 4, 100}) EXPECT_EQ(effect_work_slot_area(slot), nullptr) << slot;
    // Ensuring again keeps the block and what the modules wrote in it.
    block[0x8000 + 5] = 0xAB;
    effect_work_memory_ensure();
    EXPECT_EQ(effect_work_slot_area(1), block + 0x8000);
    EXPECT_EQ(block[0x8000 + 5], 0xAB);
    block[0x8000 + 5] = 0;
}

// A host with no low memory plays every effect as the stub: it says so once, and a
// module's start ends inside the start call instead of the program ending.
TEST(EffectWorkMemory, WithoutLowMemoryEveryModuleRunsAsTheStub) {
    sbl_test_reset_memory();
    effect_module_init();
    effect_work_memory_refuse_for_tests(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(effect_work_memory_available(), 0);
    EXPECT_EQ(effect_work_slot_area(0), nullptr);
    EXPECT_EQ(effect_work_spare_area(), nullptr);
    EXPECT_EQ(effect_module_load(0, 7, 1, 0), 1);
    EXPECT_EQ(effect_module_start(0, 7, 0, 0x100, 1), -1);
    const std::string said = testing::internal::GetCapturedStderr();
    effect_module_unload(kEffectAny, kEffectAny);
    SBL_CObjEndCurrent();
    effect_work_memory_refuse_for_tests(0);
    const std::string line = "[effects] no memory below 4 GB: the table's modules are not used (all stub)\n";
    EXPECT_EQ(said, line);
    EXPECT_EQ(line.size(), 76u) << "75 characters and the line's end";
    EXPECT_EQ(effect_work_memory_available(), 1) << "the real block comes back";
}

TEST(EffectWorkMemory, EachReservationIsAFreshZeroedBlockBelow4GB) {
    auto* first = static_cast<uint8_t*>(effect_low_memory_reserve());
    auto* second = static_cast<uint8_t*>(effect_low_memory_reserve());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    for (uint8_t* block : {first, second}) {
        EXPECT_LE(address(block) + 0x40000, kFourGiB);
        EXPECT_EQ(block[0], 0);
        EXPECT_EQ(block[0x3FFFF], 0);
        platform::os::unmap_pages(block, kEffectWorkMemoryBytes);
    }
}

TEST(EffectTextureHandles, IssueAndResolve) {
    effect_texture_handles_clear();
    struct Case {
        uint32_t texture;
        EffectTexHandle handle;
    };
    // Handles follow first issue; a repeated texture gets its handle again.
    const Case cases[] = {{0, 0x100000}, {1, 0x100010}, {0, 0x100000}, {2, 0x100020}, {1, 0x100010}};
    for (const Case& c : cases) {
        EXPECT_EQ(effect_texture_handle(texture(c.texture)), c.handle) << c.texture;
        EXPECT_EQ(effect_texture_from_handle(c.handle), texture(c.texture)) << c.texture;
    }
    const uint32_t bad = effect_texture_bad_handles();
    EXPECT_EQ(effect_texture_handle(nullptr), 0u);
    EXPECT_EQ(effect_texture_from_handle(0), nullptr);
    EXPECT_EQ(effect_texture_bad_handles(), bad);  // 0 is "none", not a fault
}

TEST(EffectTextureHandles, BadHandlesAreCountedAndReportedEightTimesAtMost) {
    effect_texture_handles_clear();
    effect_texture_handle(texture(0));
    effect_texture_handle(texture(1));
    struct Case {
        EffectTexHandle handle;
        const char* why;
    };
    const Case cases[] = {
        {0x100008, "low bits set"},        {0x0FFFF0, "below the first handle"},
        {0x100020, "beyond the issued"},   {0x11FFF0, "last slot, never issued"},
        {0x100001, "low bit set"},         {0xFFFFFFF0, "far above"},
        {0x100030, "beyond the issued"},   {0x000010, "small"},
        {0x100040, "beyond the issued"},   {0x100050, "beyond the issued"},
    };
    for (const Case& c : cases) {
        const uint32_t before = effect_texture_bad_handles();
        testing::internal::CaptureStderr();
        EXPECT_EQ(effect_texture_from_handle(c.handle), nullptr) << c.why;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(effect_texture_bad_handles(), before + 1) << c.why;
        char line[128];
        std::snprintf(line, sizeof(line),
                      "[effects] a texture handle %08X that was never issued reached the game: treated as NULL\n",
                      c.handle);
        EXPECT_EQ(said, before < 8 ? std::string(line) : std::string()) << c.why;
    }
    EXPECT_EQ(effect_texture_from_handle(0x100010), texture(1));
}

TEST(EffectTextureHandles, AFullTableRefusesNewTexturesUntilItIsCleared) {
    // The unload below ends any module an earlier test left running, and with it
    // that module's lights: fresh memory and light slots, not those of that test.
    model_test_memory_anew();
    const auto fill = [] {
        effect_texture_handles_clear();
        bool issued = true;
        for (uint32_t i = 0; i < 8192; ++i) issued = issued && effect_texture_handle(texture(i)) == 0x100000 + 16 * i;
        return issued && effect_texture_handle(texture(8192)) == 0 && effect_texture_handle(texture(8193)) == 0;
    };
    // The refusal is said once a run, whatever the number of refusals: a first
    // fill in a process of its own says it.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(fill() ? 0 : 1), testing::ExitedWithCode(0),
                "^\\[effects\\] more than 8192 distinct textures requested by effects: the rest are refused\n$");
    GTEST_FLAG_SET(death_test_style, style);

    testing::internal::CaptureStderr();
    ASSERT_TRUE(fill());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(effect_texture_handle(texture(8191)), 0x11FFF0u);
    EXPECT_EQ(effect_texture_from_handle(0x100000), texture(0));
    EXPECT_EQ(effect_texture_from_handle(0x11FFF0), texture(8191));

    // The scene machine's unload of every module starts the table afresh, so a
    // long session's next effect gets its texture instead of finishing at once.
    effect_module_unload(kEffectAny, kEffectAny);
    EXPECT_EQ(effect_texture_handle(texture(8192)), 0x100000u);
    EXPECT_EQ(effect_texture_from_handle(0x100000), texture(8192));
    const uint32_t bad = effect_texture_bad_handles();
    testing::internal::CaptureStderr();
    EXPECT_EQ(effect_texture_from_handle(0x100010), nullptr);  // issued before the clear
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(effect_texture_bad_handles(), bad + 1);
    effect_texture_handles_clear();
}
