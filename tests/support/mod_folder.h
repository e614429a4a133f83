#pragma once
// Builds mods folders for tests: files with their parent folders made, and links.
#include <filesystem>
#include <fstream>
#include <string>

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

}  // namespace test_support
