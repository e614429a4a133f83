/*
 * Makes one private folder on first demand and builds file paths inside it; the folder's name and
 * the fact of the attempt are kept in two file-wide variables until removal clears both.
 */
#include "port/src/selftest/selftest_scratch.h"

#include <cstdio>

#include "port/src/system/os_services.h"

namespace {

std::string g_folder;
bool g_made = false;

}  // namespace

const std::string& selftest_scratch_folder() {
    if (!g_made) {
        // Set before the attempt, so a failure is printed once and not tried again at each call.
        g_made = true;
        if (os_make_private_temp_dir("talvor_qz_selftest_", g_folder)) g_folder += '/';
        else std::printf("[selftest] no folder of its own could be made in %s\n", os_temp_folder().c_str());
    }
    return g_folder;
}

std::string selftest_scratch_path(const char* name) {
    const std::string& folder = selftest_scratch_folder();
    return folder.empty() ? std::string() : folder + name;
}

void selftest_scratch_remove() {
    if (!g_folder.empty()) os_remove_tree(g_folder.c_str());
    g_folder.clear();
    g_made = false;
}
