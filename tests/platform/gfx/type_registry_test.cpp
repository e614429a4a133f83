// The registries of custom draw types and encoder task types: ids that carry
// an index and a generation, freed indices reused by the next generation, and
// the ids that never resolve.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/base/log.h"
#include "platform/gfx/renderer.h"
#include "tests/support/platform_log_capture.h"

namespace type_registry_test {

using namespace platform::gfx;
using test_support::capture_log_line;
using test_support::count_logged;
using test_support::g_log_lines;

// The callbacks are never run. They give the registries something that is not null and addresses
// that the lookups can be compared with.
void draw_nothing(const EncoderTaskContext&, const RenderTargetLayout&, WGPURenderPassEncoder, const void*, uint32_t,
                  void*) {}
void encode_nothing(const EncoderTaskContext&, WGPUCommandEncoder, const void*, uint32_t, void*) {}
void after_nothing(WGPUDevice, const platform::gpu::QueueLock&, const void*, uint32_t, void*) {}

// The generation is the high half and the index the low half, so id_of(2, 0) is 0x200000000. The
// widening comes before the shift, since shifting a 32-bit value by 32 is undefined. Generations
// start at 1, which leaves 0 free to mean no type.
constexpr uint64_t id_of(uint32_t generation, uint32_t index) { return (uint64_t{generation} << 32) | index; }

class TypeRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log_lines.clear();
        platform::set_log_callback(capture_log_line);
        // The registries outlive a test. Clearing them makes the first registration come out as
        // generation 1, index 0, which the expected ids rely on.
        clear_type_registries();
    }
    void TearDown() override {
        clear_type_registries();
        platform::set_log_callback(nullptr);
    }
    // Only the addresses are used, as two distinct user pointers that show whose entry was found.
    int first_ = 0, second_ = 0;
};

TEST_F(TypeRegistryTest, AFreedIndexComesBackWithTheNextGeneration) {
    const uint64_t first = register_draw_type({"first", draw_nothing, &first_});
    const uint64_t other = register_draw_type({"other", draw_nothing, nullptr});
    EXPECT_EQ(first, id_of(1, 0));
    EXPECT_EQ(other, id_of(1, 1));

    unregister_draw_type(first);
    EXPECT_FALSE(find_draw_type(first).found);
    // Index 0 is free again and is taken before a new index 2 would be. The null name is accepted,
    // unlike a null callback.
    const uint64_t again = register_draw_type({nullptr, draw_nothing, &second_});
    EXPECT_EQ(again, id_of(2, 0));
    EXPECT_FALSE(find_draw_type(first).found) << "the old id names the reused index";
    const DrawTypeEntry entry = find_draw_type(again);
    ASSERT_TRUE(entry.found);
    EXPECT_EQ(entry.draw, &draw_nothing);
    EXPECT_EQ(entry.user, &second_);

    unregister_draw_type(first);  // stale: changes nothing
    // Index 7 was never given out, so the lookup has to check the range before it compares
    // generations.
    unregister_draw_type(id_of(1, 7));
    EXPECT_TRUE(find_draw_type(again).found);
    EXPECT_TRUE(find_draw_type(other).found);
}

TEST_F(TypeRegistryTest, IdsThatNeverResolve) {
    // One type in each registry, and each registry counts its own indices, so id_of(1, 0) is the
    // only id that resolves in either. The same four wrong ids can then be tried on both.
    register_draw_type({"draw", draw_nothing, nullptr});
    register_encoder_task_type({"task", encode_nothing, nullptr, nullptr});
    const struct {
        const char* what;
        uint64_t id;
    } cases[] = {
        {"zero", 0},
        {"index past the end", id_of(1, 1)},
        {"generation not yet given", id_of(2, 0)},
        {"index 0 without a generation", id_of(0, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(find_draw_type(c.id).found) << c.what;
        EXPECT_FALSE(find_encoder_task_type(c.id).found) << c.what;
    }
}

TEST_F(TypeRegistryTest, EncoderTaskTypesKeepTheirAfterSubmitCallbackAndReuseIndicesAlike) {
    const uint64_t first = register_encoder_task_type({"first", encode_nothing, &first_, after_nothing});
    EncoderTaskTypeEntry entry = find_encoder_task_type(first);
    ASSERT_TRUE(entry.found);
    EXPECT_EQ(entry.encode, &encode_nothing);
    EXPECT_EQ(entry.user, &first_);
    EXPECT_EQ(entry.after_submit, &after_nothing);

    unregister_encoder_task_type(first);
    const uint64_t again = register_encoder_task_type({"again", encode_nothing, &second_, nullptr});
    EXPECT_EQ(again, id_of(2, 0));
    EXPECT_FALSE(find_encoder_task_type(first).found);
    entry = find_encoder_task_type(again);
    ASSERT_TRUE(entry.found);
    EXPECT_EQ(entry.after_submit, nullptr) << "the freed entry's callback went with it";
}

TEST_F(TypeRegistryTest, ANullCallbackIsRefusedWithAWarning) {
    EXPECT_EQ(register_draw_type({"draw", nullptr, nullptr}), 0u);
    EXPECT_EQ(register_encoder_task_type({"task", nullptr, nullptr, after_nothing}), 0u);
    // The refusal must be logged as well as answered with 0, because a caller that ignores the id
    // would otherwise see only that nothing is drawn.
    EXPECT_EQ(count_logged("register_draw_type: draw callback is null"), 1u);
    EXPECT_EQ(count_logged("register_encoder_task_type: callback is null"), 1u);
    EXPECT_EQ(register_draw_type({"draw", draw_nothing, nullptr}), id_of(1, 0)) << "a refusal takes no index";
}

}  // namespace type_registry_test
