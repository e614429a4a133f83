/*
 * Writes the mod into a temporary folder on the first call; later calls return the same path
 * without writing again.
 */
#include "bench/bench_mod_folder.h"

#include <filesystem>
#include <fstream>

#include "tests/support/run_program.h"

namespace {

constexpr int kNewMonsters = 50;
constexpr int kStories = 3;
constexpr int kMissionsPerStory = 16;
// Added to j to number the new missions, so story 2 gets 10 to 25.
constexpr int kRetailMissions[kStories] = {22, 21, 10};
constexpr size_t kScriptBytes = 16688;
static_assert(kBenchModEntries == kNewMonsters + kStories * kMissionsPerStory);

}  // namespace

const std::string& bench_mod_folder() {
    static test_support::TempDir dir;
    // A local static's initializer runs once, and both TOML streams close when the lambda returns,
    // so the files are complete before the path is handed out.
    static const bool made = [] {
        const std::filesystem::path data = std::filesystem::path(dir.path()) / "beasts" / "data";
        std::filesystem::create_directories(data);
        std::ofstream out(data / "monsters.toml");
        // Monster 7 gets donor 7 and base_atk 107; the remainder changes nothing while m stays
        // below 177.
        for (int m = 0; m < kNewMonsters; ++m)
            out << "[new_monster.beast" << m << "]\ndonor = " << m % 177 << "\nbase_atk = " << 100 + m
                << "\nname = 'Beast " << m << "'\n";
        std::ofstream missions(data / "missions.toml");
        const std::string script(kScriptBytes, '\0');
        for (int s = 0; s < kStories; ++s)
            for (int j = 0; j < kMissionsPerStory; ++j) {
                const std::string name = "m" + std::to_string(s) + "_" + std::to_string(j) + ".lsc";
                // The temporary stream closes at the end of the statement, which flushes the
                // script.
                std::ofstream(std::filesystem::path(dir.path()) / "beasts" / name, std::ios::binary) << script;
                missions << "[mission." << s << "." << kRetailMissions[s] + j << "]\nscript = '" << name
                         << "'\nkey = 'k" << s << "_" << j << "'\ntitle = 'Mission " << j << "'\n";
            }
        return true;
    }();
    (void)made;
    return dir.path();
}
