/*
 * Covers how a thread gets its name and how the processors near it are found. Cache groups are
 * read from a fake sysfs tree that write_cache fills, and names are checked first as plain string
 * shortening, then on a live thread through pthread.
 */
#include "platform/os/thread_config.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <filesystem>
#include <thread>

#include "tests/support/run_program.h"

namespace {

// Writes one cache entry of a fake sysfs cpu folder.
void write_cache(const std::string& root, int cpu, int index, const char* type, int level, const char* shared) {
    // The index number only names the folder; the cache's level comes from the level file inside
    // it.
    std::string dir = root + "/cpu" + std::to_string(cpu) + "/cache/index" + std::to_string(index);
    std::filesystem::create_directories(dir);
    test_support::write_text_file(dir + "/type", std::string(type) + "\n");
    test_support::write_text_file(dir + "/level", std::to_string(level) + "\n");
    test_support::write_text_file(dir + "/shared_cpu_list", std::string(shared) + "\n");
}

}  // namespace

TEST(ThreadConfig, KernelNamesFitFifteenBytes) {
    // A name that is too long first loses its leading word, whatever that word is; a single word
    // is simply cut at 15 bytes. In the last case "ab " goes, leaving eight two-byte letters, 16
    // bytes. A cut at 15 would split the eighth letter, so seven remain, 14 bytes.
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Main thread", "Main thread"},
        {"Platform FIFO processor", "FIFO processor"},
        {"Platform render worker", "render worker"},
        {"Platform texture worker", "texture worker"},
        {"Averyveryverylongname", "Averyveryverylo"},
        {"ab \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
    };
    for (const Case& c : cases) {
        std::string shortened = platform::kernel_thread_name(c.name);
        EXPECT_EQ(shortened, c.expected) << c.name;
        // Linux allows 16 bytes for a thread name including the terminating zero, and
        // pthread_setname_np refuses a longer one.
        EXPECT_LE(shortened.size(), 15u);
    }
}

TEST(ThreadConfig, CacheGroupIsTheHighestSharedDataCache) {
    test_support::TempDir root;
    write_cache(root.path(), 2, 0, "Data", 1, "2");
    write_cache(root.path(), 2, 1, "Instruction", 1, "2");
    write_cache(root.path(), 2, 2, "Unified", 2, "2-3");
    // Level 3 beats level 2 here. Its list means 0 to 5 and 8, so processor 9 drops out below
    // although the affinity holds it.
    write_cache(root.path(), 2, 3, "Unified", 3, "0-5,8");
    // An instruction cache, however high, never counts.
    write_cache(root.path(), 2, 4, "Instruction", 4, "0-15");

    EXPECT_EQ(platform::find_cache_group(root.path(), 2, {0, 1, 2, 3, 4, 5, 8, 9}),
              (std::vector<int>{0, 1, 2, 3, 4, 5, 8}));
    // The thread's own affinity limits the group.
    EXPECT_EQ(platform::find_cache_group(root.path(), 2, {2, 5, 9}), (std::vector<int>{2, 5}));
    // A processor without cache information, or a malformed list, gives no group.
    EXPECT_TRUE(platform::find_cache_group(root.path(), 7, {7}).empty());
    write_cache(root.path(), 6, 0, "Unified", 3, "0-x");
    EXPECT_TRUE(platform::find_cache_group(root.path(), 6, {6}).empty());
}

TEST(ThreadConfig, AppliesNameAndKeepsTheFullOne) {
    std::string kernel_name, full_name;
    std::thread worker([&] {
        // Must run on the worker itself, because both names read back below are those of the
        // calling thread.
        platform::apply_thread_config({"Platform render worker", platform::kThreadPriorityNormal, 1});
        char buffer[16] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof(buffer));
        kernel_name = buffer;
        full_name = platform::current_thread_name();
    });
    // The worker writes both strings by reference, so they may be read only after the join.
    worker.join();
    EXPECT_EQ(kernel_name, "render worker");
    EXPECT_EQ(full_name, "Platform render worker");
    // The full name belongs to the thread that applied it.
    EXPECT_TRUE(platform::current_thread_name().empty());
}
