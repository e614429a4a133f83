#include "platform/os/system_info.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/run_program.h"

TEST(SystemInfo, CpuModelIsTheLastModelName) {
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
    const std::string gpu = device("0000:01:00.0", "0x030000", "0x10de", "0x2204");
    device("0000:00:1f.0", "0x060100", "0x8086", "0x1234");  // a bridge, not listed
    device("0000:02:00.0", "0x038000", "0x1002", "0x73bf");
    std::filesystem::create_directories(root.path() + "/drivers/nvidia");
    std::filesystem::create_directory_symlink(root.path() + "/drivers/nvidia", gpu + "/driver");

    EXPECT_EQ(platform::display_adapters(root.path()),
              (std::vector<std::string>{"PCI 10de:2204 (nvidia)", "PCI 1002:73bf"}));
    EXPECT_TRUE(platform::display_adapters(root.path() + "/missing").empty());
}
