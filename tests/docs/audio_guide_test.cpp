// docs/audio.md's table of the settings file's `# Audio` entries is the file the
// program writes: every entry, each with its default, and the count the page gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/src/app/command_line.h"
#include "port/src/settings/settings.h"
#include "tests/support/run_program.h"

namespace {

const std::string kRoot = TALVOR_SOURCE_DIR;

// The `key = value` lines under every "# Audio" heading of a settings file.
std::vector<std::pair<std::string, std::string>> audio_entries(const std::string& file) {
    std::vector<std::pair<std::string, std::string>> entries;
    bool in_audio = false;
    std::string previous;
    for (const std::string& line : test_support::lines_of(file)) {
        // A heading is a comment line after an empty one; the other comments are the entries' help.
        if (line.rfind("# ", 0) == 0 && previous.empty()) in_audio = line == "# Audio";
        const size_t eq = line.find(" = ");
        if (in_audio && !line.empty() && line[0] != '#' && eq != std::string::npos)
            entries.emplace_back(line.substr(0, eq), line.substr(eq + 3));
        previous = line;
    }
    return entries;
}

TEST(AudioGuide, TheTableListsEveryAudioEntryOfTheSettingsFileWithItsDefault) {
    test_support::TempDir dir;
    settings_clear();
    port_register_settings();
    settings_set_file_path(dir.file("talvor_qz.ini").c_str());
    ASSERT_TRUE(settings_save());
    const std::string file = test_support::read_text_file(dir.file("talvor_qz.ini"));
    const auto entries = audio_entries(file);
    ASSERT_GE(entries.size(), 4u) << file;

    const std::string page = test_support::read_text_file(kRoot + "/docs/audio.md");
    for (const auto& [key, value] : entries)
        EXPECT_NE(page.find("| `" + key + "` | " + value + " |"), std::string::npos) << key << " = " << value;
    const char* const kCounts[] = {"no", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    ASSERT_LT(entries.size(), std::size(kCounts));
    EXPECT_NE(page.find(std::string("has ") + kCounts[entries.size()] + " entries under `# Audio`"), std::string::npos)
        << entries.size() << " entries";
    settings_clear();
}

}  // namespace
