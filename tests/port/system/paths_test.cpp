/*
 * Checks how the program picks the folders it keeps files in, from a program folder, a data folder
 * given as an option, and environment variables. The choice is state shared by the whole process:
 * a test sets variables or overrides, lets paths_decide or a first getter settle the mode, then
 * reads the folders back as text. Deciding makes no data or per-user folder; paths_init does that
 * and tests that it can be written. Failures come back in a PathText, whose marked folders
 * message_box_paths_of reads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "port/src/system/paths.h"
#include "port/src/system/message_box.h"
#include "tests/support/run_program.h"

using test_support::TempDir;
using test_support::write_text_file;

namespace {

// Clears the environment and the decision on both sides of a test. A PORT_ variable set in the
// shell that runs the tests would otherwise change the expected mode, and a decision left behind
// would answer the next test's getters.
class Paths : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kVariables) unsetenv(name);
        paths_reset();
    }
    void TearDown() override {
        for (const char* name : kVariables) unsetenv(name);
        paths_reset();
    }
    static constexpr const char* kVariables[] = {"PORT_DATA_DIR", "PORT_USER_DIR", "PORT_CACHE_DIR", "PORT_CRASH_DIR"};
    TempDir dir_;
};

bool folder_is_empty(const std::string& path) {
    return std::filesystem::is_empty(path);
}

TEST_F(Paths, WritableProgramFolderIsPortable) {
    std::string program = dir_.path();  // no trailing separator: one is added
    paths_decide(program.c_str(), nullptr);
    EXPECT_EQ(paths_mode(), kPathsPortable);
    EXPECT_STREQ(paths_mode_name(), "portable");
    EXPECT_EQ(std::string(paths_root()), program + "/");
    EXPECT_EQ(std::string(paths_user_folder()), program + "/user/");
    EXPECT_EQ(std::string(paths_cache_folder()), program + "/cache/");
    // The crash folder is given without a closing separator, unlike the root, user and cache
    // folders.
    EXPECT_EQ(std::string(paths_crash_folder()), program + "/crash");
    EXPECT_FALSE(paths_per_user_default());
    EXPECT_TRUE(folder_is_empty(program)) << "the write test leaves nothing behind";
}

TEST_F(Paths, UnwritableProgramFolderMovesToThePerUserFolder) {
    std::string user = dir_.file("per-user");
    setenv("PORT_USER_DIR", user.c_str(), 1);
    // The name is never created, so the write test fails on it whatever rights the test runs with.
    std::string missing = dir_.file("gone");  // a folder that cannot be written
    paths_decide(missing.c_str(), nullptr);
    EXPECT_EQ(paths_mode(), kPathsPerUser);
    EXPECT_EQ(std::string(paths_root()), user + "/");
    EXPECT_TRUE(paths_per_user_default());
    // In per-user mode the user and cache folders are the root itself, with no "user/" or "cache/"
    // below it as in a portable run.
    EXPECT_EQ(std::string(paths_user_folder()), user + "/");
    EXPECT_EQ(std::string(paths_cache_folder()), user + "/");

    PathText error;
    ASSERT_EQ(paths_init(&error), 1);
    EXPECT_TRUE(std::filesystem::is_directory(user)) << "start-up prepares the per-user folder";
    // The program folder that was turned down must not be made on the way.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(Paths, DataFolderIsCreatedAndTested) {
    // None of the three levels exists, so paths_init has to make the parents as well.
    std::string data = dir_.file("a/b/data");
    paths_decide(nullptr, data.c_str());
    EXPECT_EQ(paths_mode(), kPathsDataDir);
    EXPECT_EQ(std::string(paths_root()), data + "/");
    // Without a program folder given, it is still the executable's.
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
    EXPECT_EQ(std::string(paths_program_folder()), exe);
    EXPECT_FALSE(std::filesystem::exists(data)) << "deciding creates nothing";
    PathText error;
    ASSERT_EQ(paths_init(&error), 1) << error.text;
    EXPECT_TRUE(std::filesystem::is_directory(data));
    EXPECT_TRUE(folder_is_empty(data));
}

TEST_F(Paths, DataFolderBelowAFileFails) {
    write_text_file(dir_.file("file"), "x");
    // A regular file stands where a parent folder is needed, so the folder cannot be made even by
    // the superuser, whom a read-only folder would not stop.
    std::string data = dir_.file("file/data");
    paths_set_data_dir(data.c_str());
    PathText error;
    EXPECT_EQ(paths_init(&error), 0);
    EXPECT_EQ(error.text, "The data folder " + data + "/ cannot be made or written to (--data-dir / PORT_DATA_DIR).");
    // The folder is marked, so that the start's message box keeps its names whole.
    const std::vector<std::string_view> marked = message_box_paths_of(error);
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_EQ(std::string(marked[0]), data + "/");
}

TEST_F(Paths, DataFolderComesFromTheOptionThenTheEnvironment) {
    setenv("PORT_DATA_DIR", "/from/env", 1);
    EXPECT_STREQ(paths_data_dir_setting(), "/from/env");
    paths_set_data_dir("/from/option");
    EXPECT_STREQ(paths_data_dir_setting(), "/from/option");
    // No paths_decide comes before this: the getter decides by itself, and paths_set_data_dir
    // makes it decide anew.
    EXPECT_STREQ(paths_root(), "/from/option/");
    paths_set_data_dir(nullptr);
    EXPECT_STREQ(paths_root(), "/from/env/") << "setting the override again decides again";
}

TEST_F(Paths, FoldersFollowTheRootsSeparatorAndOverrides) {
    struct Case {
        const char* data;
        const char* cache_dir;
        const char* cache_env;
        const char* user;
        const char* cache;
        const char* default_cache;  // where the disc hash cache stays whatever is given
    };
    const Case cases[] = {
        {"D:\\games\\", nullptr, nullptr, "D:\\games\\user\\", "D:\\games\\cache\\", "D:\\games\\cache\\"},
        {"/games/", nullptr, nullptr, "/games/user/", "/games/cache/", "/games/cache/"},
        {"/games", "C:\\x\\shaders", nullptr, "/games/user/", "C:\\x\\shaders/", "/games/cache/"},
        {"/games", "/fast/cache/", "/env/cache", "/games/user/", "/fast/cache/", "/games/cache/"},
        {"/games", nullptr, "/env/cache", "/games/user/", "/env/cache/", "/games/cache/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        // The reset also drops the cache override of the row before; without it the last row would
        // still see "/fast/cache/" instead of its variable.
        paths_reset();
        if (c.cache_env) setenv("PORT_CACHE_DIR", c.cache_env, 1);
        else unsetenv("PORT_CACHE_DIR");
        paths_decide(nullptr, c.data);
        // Set after the decision on purpose: the override must move the cache folder and leave the
        // data folder as decided, which the user folder below shows.
        if (c.cache_dir) paths_set_cache_dir(c.cache_dir);
        EXPECT_STREQ(paths_user_folder(), c.user);
        EXPECT_STREQ(paths_cache_folder(), c.cache);
        EXPECT_EQ(paths_cache_dir_given(), c.cache_dir || c.cache_env);
        EXPECT_STREQ(paths_default_cache_folder(), c.default_cache);
    }
}

// A folder of "/" and 200-byte names, `bytes` long (its last name shorter).
std::string deep_folder(size_t bytes) {
    // Each round adds at most 201 bytes, and the last one takes what is left. For 1,100 bytes,
    // five rounds make 1,005 and the sixth adds "/" and 94 letters. The folder is only text here;
    // nothing creates it.
    std::string folder;
    while (folder.size() < bytes) folder += "/" + std::string(std::min<size_t>(200, bytes - folder.size() - 1), 'd');
    return folder;
}

// A folder is kept whole at any length that leaves room for the game's files in it, with
// one separator, however deep: a text cut at a fixed size names another folder, and the
// saves go there.
TEST_F(Paths, FoldersWithRoomForTheGamesFilesAreKeptWhole) {
    // 3,995 is the longest folder accepted, counted without its closing separator; the next test
    // takes one byte more.
    for (const size_t bytes : {1100u, 3995u}) {
        SCOPED_TRACE(bytes);
        paths_reset();
        const std::string data = deep_folder(bytes);
        paths_decide(nullptr, data.c_str());
        EXPECT_EQ(std::string(paths_root()), data + "/");
        EXPECT_EQ(std::string(paths_user_folder()), data + "/user/");
        EXPECT_EQ(std::string(paths_cache_folder()), data + "/cache/");
        EXPECT_EQ(std::string(paths_crash_folder()), data + "/crash");
        PathText error;
        EXPECT_TRUE(paths_folders_fit(&error)) << error.text;
        setenv("PORT_USER_DIR", data.c_str(), 1);
        paths_reset();
        // The per-user folder is read from a run that uses it, so the program folder given is one
        // that cannot be written.
        paths_decide(dir_.file("gone").c_str(), nullptr);
        EXPECT_EQ(std::string(paths_per_user_folder()), data + "/");
        unsetenv("PORT_USER_DIR");
    }
}

// Past the limit each folder is refused in one sentence naming it and its length.
TEST_F(Paths, AFolderWithoutRoomForTheGamesFilesIsRefusedWithItsLength) {
    // 3,996 bytes: the folder itself opens, but a save written in it would not.
    const std::string folder = deep_folder(3996);
    const std::string limit = " is 3,996 bytes long, more than the 3,995 a folder may have for the system to open "
                              "the files the game keeps in it (";
    const struct {
        const char* variable;  // null: --data-dir
        // Only whether this is null matters: the loop passes `folder` to paths_set_cache_dir, not
        // this text.
        const char* cache_dir;
        std::string said;
    } cases[] = {
        {nullptr, nullptr, "The data folder " + folder + limit + "--data-dir / PORT_DATA_DIR)."},
        {"PORT_DATA_DIR", nullptr, "The data folder " + folder + limit + "--data-dir / PORT_DATA_DIR)."},
        {nullptr, "--cache-dir", "The shader cache folder " + folder + limit + "--cache-dir / PORT_CACHE_DIR)."},
        {"PORT_CACHE_DIR", nullptr, "The shader cache folder " + folder + limit + "--cache-dir / PORT_CACHE_DIR)."},
        {"PORT_CRASH_DIR", nullptr, "The crash report folder " + folder + limit + "PORT_CRASH_DIR)."},
        {"PORT_USER_DIR", nullptr, "The per-user folder " + folder + "/" + limit + "PORT_USER_DIR)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        // Called by hand because the fixture runs it once per test, not per row: a variable or
        // override left from one row would have its folder refused in the next.
        SetUp();
        if (c.variable) setenv(c.variable, folder.c_str(), 1);
        if (!c.variable && !c.cache_dir) paths_set_data_dir(folder.c_str());
        if (c.cache_dir) paths_set_cache_dir(folder.c_str());
        // The per-user folder counts only where it is used: the program's folder cannot be written.
        if (c.variable && std::string(c.variable) == "PORT_USER_DIR") paths_decide(dir_.file("gone").c_str(), nullptr);
        PathText error;
        EXPECT_FALSE(paths_folders_fit(&error));
        EXPECT_EQ(error.text, c.said);
        ASSERT_EQ(message_box_paths_of(error).size(), 1u) << "the folder is marked";
    }
    SetUp();
    setenv("PORT_USER_DIR", folder.c_str(), 1);
    PathText error;
    EXPECT_TRUE(paths_folders_fit(&error)) << "a per-user folder a portable run does not use: " << error.text;
}

// The program's folder counts only where the game keeps its files in it: a program in a
// deep folder runs with a data folder or a per-user folder elsewhere.
TEST_F(Paths, TheProgramsFolderCountsOnlyInAPortableRun) {
    // The temporary folder's own length varies, so names are added until the whole is 3,996 bytes.
    std::string program = dir_.path();
    while (program.size() < 3996) program += "/" + std::string(std::min<size_t>(200, 3996 - program.size() - 1), 'p');
    // This folder has to exist, since portable mode is chosen only when the write test in it
    // succeeds.
    ASSERT_TRUE(std::filesystem::create_directories(program));
    PathText error;
    paths_decide(program.c_str(), nullptr);
    ASSERT_EQ(paths_mode(), kPathsPortable);
    EXPECT_FALSE(paths_folders_fit(&error));
    EXPECT_EQ(error.text, "The program's folder " + program +
                              "/ is 3,996 bytes long, more than the 3,995 a folder may have for the system to open the "
                              "files the game keeps in it (where the program lies).");

    // The same program folder from here on, but with the game's files elsewhere, so its length no
    // longer counts.
    paths_reset();
    paths_decide(program.c_str(), dir_.file("data").c_str());
    ASSERT_EQ(paths_mode(), kPathsDataDir);
    EXPECT_TRUE(paths_folders_fit(&error)) << error.text;

    paths_reset();
    setenv("PORT_USER_DIR", dir_.file("per-user").c_str(), 1);
    // One letter more on the last name gives a missing folder of 3,997 bytes: too long as well,
    // yet not refused, as the per-user folder is the one used.
    const std::string gone = program + "x/";  // no folder there: nothing can be written in it
    paths_decide(gone.c_str(), nullptr);
    ASSERT_EQ(paths_mode(), kPathsPerUser);
    EXPECT_TRUE(paths_folders_fit(&error)) << error.text;
}

TEST_F(Paths, WriteTestFailsOnMissingFolders) {
    // An empty name is refused, not read as the current folder.
    EXPECT_FALSE(paths_write_test(""));
    EXPECT_FALSE(paths_write_test(dir_.file("missing").c_str()));
    EXPECT_TRUE(paths_write_test((dir_.path() + "/").c_str()));
    // Shows two things: the test file is gone again, and asking about "missing" did not create it.
    EXPECT_TRUE(folder_is_empty(dir_.path()));
}

}  // namespace
