#pragma once
// Builds mods folders for tests: files with their parent folders made, links, and a model
// archive for the files a mod ships.
#include <filesystem>
#include <fstream>
#include <string>

#include "port/src/selftest/selftest_images.h"
#include "tests/support/run_program.h"

namespace test_support {

class ModsFolder {
public:
    const std::string& path() const { return dir_.path(); }
    // Writes path (relative to the mods folder), making its folders.
    std::string put(const std::string& relative, const std::string& bytes) {
        const std::filesystem::path full = std::filesystem::path(path()) / relative;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << bytes;
        return full.string();
    }
    std::string folder(const std::string& relative) {
        const std::filesystem::path full = std::filesystem::path(path()) / relative;
        std::filesystem::create_directories(full);
        return full.string();
    }
    void link(const std::string& relative, const std::string& target) {
        const std::filesystem::path full = std::filesystem::path(path()) / relative;
        std::filesystem::create_directories(full.parent_path());
        std::filesystem::create_symlink(target, full);
    }
private:
    TempDir dir_;
};

// A file that a mod may ship as scenery or as a model: the self test's small model archive, one
// model set of one joint that draws nothing (360 bytes, 384 in a scene archive).
inline std::string mod_model_archive() {
    uint8_t sbl[kSelftestSblMinCapacity];
    const size_t size = selftest_make_sbl(sbl, sizeof sbl);
    return std::string(reinterpret_cast<const char*>(sbl), size);
}

}  // namespace test_support
