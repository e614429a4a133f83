#pragma once
// The folder a fuzz target writes its files in: made once per process with a name
// nobody can foresee (mkdtemp, 0700) in the system's temporary folder, and removed
// with everything in it when the process ends. Two runs side by side, or another
// user, never meet its files.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

inline const std::string& fuzz_scratch_folder() {
    static const std::string folder = [] {
        const char* temp = std::getenv("TMPDIR");
        std::string pattern = std::string(temp && temp[0] == '/' ? temp : "/tmp") + "/talvor_fuzz_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        return pattern;
    }();
    static const bool removed_at_exit = [] {
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(fuzz_scratch_folder(), ignored);
        });
        return true;
    }();
    (void)removed_at_exit;
    return folder;
}
