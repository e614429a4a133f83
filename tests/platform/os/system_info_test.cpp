/*
 * Runs the machine probes on made-up input instead of the real machine: cpuinfo text goes in as a
 * string, and the PCI and device folders are built in a temporary folder whose path is passed to
 * the probe. That works because each probe takes its source as an argument.
 */
#include "platform/os/system_info.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/run_program.h"

TEST(SystemInfo, CpuModelIsTheLastModelName) {
    // The second entry wins. Its trailing space is trimmed, while the double space inside the name
    // stays.
    EXPECT_EQ(platform::cpu_model_from_cpuinfo("processor\t: 0\nmodel name\t: First CPU\n\n"
                                               "processor\t: 1\nmodel name\t: Second  CPU @ 3.0GHz \n"),
              "Second  CPU @ 3.0GHz");
    EXPECT_EQ(platform::cpu_model_from_cpuinfo("processor\t: 0\nflags\t: fpu\n"), "");
}

TEST(SystemInfo, DisplayAdaptersFromPciClass) {
    test_support::TempDir root;
    auto device = [&](const char* name, const char* cls, const char* vendor, const char* product) {
        const std::string dir = root.path() + "/" + name;
        std::filesystem::create_directories(dir);
        test_support::write_text_file(dir + "/class", std::string(cls) + "\n");
        test_support::write_text_file(dir + "/vendor", std::string(vendor) + "\n");
        test_support::write_text_file(dir + "/device", std::string(product) + "\n");
        return dir;
    };
    // Expected results run in address order, 01:00.0 before 02:00.0, so the probe's answer must
    // not depend on the order in which the file system lists folders.
    const std::string gpu = device("0000:01:00.0", "0x030000", "0x10de", "0x2204");
    device("0000:00:1f.0", "0x060100", "0x8086", "0x1234");  // a bridge, not listed
    // Class 0x038000 shares only its leading 0x03, the PCI display class, with 0x030000. Without a
    // driver link the entry has no name in parentheses.
    device("0000:02:00.0", "0x038000", "0x1002", "0x73bf");
    std::filesystem::create_directories(root.path() + "/drivers/nvidia");
    // The driver name is the last part of the link's target, here "nvidia".
    std::filesystem::create_directory_symlink(root.path() + "/drivers/nvidia", gpu + "/driver");

    EXPECT_EQ(platform::display_adapters(root.path()),
              (std::vector<std::string>{"PCI 10de:2204 (nvidia)", "PCI 1002:73bf"}));
    EXPECT_TRUE(platform::display_adapters(root.path() + "/missing").empty());
}

// A DRM node or NVIDIA's control node says a GPU driver may draw; an empty dri/
// folder or none at all does not.
TEST(SystemInfo, GpuDeviceNodesFromTheDeviceFolder) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::vector<std::string> folders;
        bool present;
    };
    const Case cases[] = {
        {"nothing", {}, {}, false},
        {"empty dri folder", {}, {"dri"}, false},
        {"render node", {"dri/renderD128"}, {"dri"}, true},
        {"NVIDIA control node", {"nvidiactl"}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempDir dev;
        for (const std::string& folder : c.folders) std::filesystem::create_directories(dev.path() + "/" + folder);
        // Plain empty files are enough, since the probe goes by what is in the folder. Their
        // parent folders must exist first.
        for (const std::string& file : c.files) test_support::write_text_file(dev.path() + "/" + file, "");
        EXPECT_EQ(platform::gpu_device_nodes_present(dev.path()), c.present);
    }
    EXPECT_FALSE(platform::gpu_device_nodes_present("/no/such/folder"));
}
