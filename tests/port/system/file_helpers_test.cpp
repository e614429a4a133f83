/*
 * Checks helpers that compare paths as text, resolve, link and remove them on disk, and run a
 * callback behind a guard. Tests that create files do so in a TempDir of their own. The
 * expectations are those of a POSIX system: letter case tells folders apart, and a junction is a
 * symbolic link.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/base/file_names.h"
#include "port/src/system/file_helpers.h"
#include "tests/support/run_program.h"

using test_support::TempDir;
using test_support::write_text_file;

namespace fs = std::filesystem;

namespace {

// Only the text is compared, so none of these folders has to exist. Extra slashes after the folder
// change nothing, modsX is not inside mods although it starts with the same letters, and a folder
// is not inside itself. An empty folder acts as the root: it holds /a but not the relative a/b.
TEST(PathIsInside, ComparesWholeComponentsAndCase) {
    struct Case {
        const char* folder;
        const char* path;
        int inside;
    };
    const Case cases[] = {
        {"/games/mods", "/games/mods/a.txt", 1},
        {"/games/mods/", "/games/mods/a/b.txt", 1},
        {"/games/mods//", "/games/mods/a", 1},
        {"/games/mods", "/games/Mods/a.txt", 0},  // another folder on this system
        {"/games/Mods", "/games/mods/a.txt", 0},
        {"/games/mods", "/games/modsX/a.txt", 0},
        {"/games/mods", "/games/mods/", 0},
        {"/games/mods", "/games/mods", 0},
        {"/games/mods", "/games", 0},
        {"", "/a", 1},
        {"", "a/b", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(path_is_inside(c.folder, c.path), c.inside) << c.folder << " | " << c.path;
    // A null folder holds nothing, unlike the empty one.
    EXPECT_EQ(path_is_inside(nullptr, "/a"), 0);
}

TEST(PathHasExtension, IgnoresTheCaseOfLettersOnly) {
    struct Case {
        const char* path;
        int expected;
    };
    // The extension must end the path and follow a name, so .thp alone does not count.
    const Case cases[] = {{"movie.thp", 1}, {"Movie/OPEN.THP", 1}, {"a.Thp", 1}, {".thp", 0},
                          {"movie.thpx", 0}, {"moviethp", 0}, {"", 0}, {nullptr, 0}};
    for (const Case& c : cases) EXPECT_EQ(platform::io::path_has_extension(c.path, ".thp"), c.expected) << (c.path ? c.path : "null");
}

TEST(PathFinalName, ResolvesLinksAndTrailingSeparators) {
    TempDir dir;
    fs::create_directory(dir.file("real"));
    fs::create_directory_symlink(dir.file("real"), dir.file("link"));
    char out[1024];
    ASSERT_EQ(path_final_name((dir.file("link") + "/").c_str(), out, sizeof out), 1);
    // canonical also resolves links above the temporary folder, which a plain dir.file path would
    // still contain.
    std::string expected = fs::canonical(dir.file("real")).string();
    EXPECT_EQ(out, expected);
    EXPECT_EQ(path_final_name(dir.file("missing").c_str(), out, sizeof out), 0);
    ASSERT_EQ(path_final_name("/", out, sizeof out), 1);
    EXPECT_STREQ(out, "/");
    // A result that does not fit is a failure, not a cut name.
    char small[4];
    EXPECT_EQ(path_final_name(dir.file("real").c_str(), small, sizeof small), 0);
}

TEST(PathTempFolder, EndsInASeparator) {
    const char* old = std::getenv("TMPDIR");
    // Copied because setenv may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    setenv("TMPDIR", "/var/tmp//", 1);
    char out[256];
    ASSERT_EQ(path_temp_folder(out, sizeof out), 1);
    EXPECT_STREQ(out, "/var/tmp/");
    if (old) setenv("TMPDIR", saved.c_str(), 1);
    else unsetenv("TMPDIR");
    char executable[1024];
    ASSERT_EQ(path_executable(executable, sizeof executable), 1);
    EXPECT_TRUE(fs::is_regular_file(executable));
}

TEST(PathMakeJunction, NamesThePathAsGivenWithoutAShell) {
    TempDir dir;
    fs::create_directory(dir.file("target"));
    // Quotes and shell syntax in a path are just characters of a name.
    std::string link = dir.file("link\"; touch pwned; \"");
    ASSERT_EQ(path_make_junction(link.c_str(), dir.file("target").c_str()), 1);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), dir.file("target"));
    EXPECT_FALSE(fs::exists(dir.file("pwned")));
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_EQ(path_make_junction(dir.file("x").c_str(), ""), 0);
}

TEST(PathRemoveTree, RemovesLinksButNotWhatTheyPointTo) {
    TempDir dir;
    fs::create_directories(dir.file("keep/inner"));
    write_text_file(dir.file("keep/inner/precious.txt"), "data");
    write_text_file(dir.file("keep/file.txt"), "data");
    fs::create_directories(dir.file("scratch/a/b"));
    write_text_file(dir.file("scratch/a/b/readonly.txt"), "x");
    // A read-only file must not stop the removal.
    chmod(dir.file("scratch/a/b/readonly.txt").c_str(), 0444);
    fs::create_directory_symlink(dir.file("keep"), dir.file("scratch/a/to_keep"));
    fs::create_symlink(dir.file("keep/file.txt"), dir.file("scratch/file_link"));

    path_remove_tree((dir.file("scratch") + "/").c_str());
    EXPECT_FALSE(fs::exists(dir.file("scratch")));
    EXPECT_TRUE(fs::exists(dir.file("keep/inner/precious.txt")));
    EXPECT_TRUE(fs::exists(dir.file("keep/file.txt")));

    // Given a link as the folder, only the link goes.
    fs::create_directory_symlink(dir.file("keep"), dir.file("top_link"));
    // Given without a trailing slash, unlike scratch above.
    path_remove_tree(dir.file("top_link").c_str());
    EXPECT_FALSE(fs::is_symlink(dir.file("top_link")));
    EXPECT_TRUE(fs::exists(dir.file("keep/inner/precious.txt")));
}

void write_through_null(void*) {
    // Volatile keeps the compiler from dropping the write as unused, so the fault really happens.
    volatile int* p = nullptr;
    *p = 1;
}
void throw_error(void*) {
    throw std::runtime_error("boom");
}
void set_flag(void* flag) {
    *static_cast<int*>(flag) = 1;
}

TEST(RunGuarded, SwallowsFaultsAndExceptions) {
    int flag = 0;
    EXPECT_EQ(run_guarded(set_flag, &flag), 1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(run_guarded(write_through_null, nullptr), 0);
    EXPECT_EQ(run_guarded(throw_error, nullptr), 0);
    // Had the first fault left its signal blocked or the guard unset, this one would end the
    // process.
    EXPECT_EQ(run_guarded(write_through_null, nullptr), 0) << "the guard works again after a fault";
}

}  // namespace
