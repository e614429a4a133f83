/*
 * Checks whole-file reads and writes, exact and offset stream access, and the atomic writer, using
 * real files in temporary folders. AtomicFileWriter gathers the new content in a temporary file
 * beside the destination, and commit puts it in place by a rename; until then the destination
 * keeps its old bytes. Success and failure alike must leave no temporary behind, so many tests end
 * by counting them. Failures are reported through a false result and SDL_GetError, and several
 * tests fix the exact text.
 */
#include "platform/os/file_io.h"

#include <gtest/gtest.h>

#include <SDL3/SDL_error.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "tests/support/run_program.h"
#include "tests/support/text_pattern.h"

namespace fs = std::filesystem;
using platform::io::AtomicFileWriter;
using platform::io::AtomicStart;

namespace {

std::vector<uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// Files in a folder whose names carry the writer's temporary suffix.
int leftover_temporaries(const std::string& dir) {
    int count = 0;
    // The suffix must end the name: "out.bin.tmp-12" counts, "a.tmp-12.bin" does not. Being
    // static, the pattern is built once.
    static const test_support::Pattern temporary(R"(.*\.tmp-\d+$)");
    // Searches subfolders too, since a temporary lies next to its destination, which may be
    // several levels down.
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (temporary.full_match(entry.path().filename().string())) ++count;
    return count;
}

}  // namespace

TEST(FileIO, ReadFileWholeEmptyAndMissing) {
    test_support::TempDir dir;
    test_support::write_text_file(dir.file("a.bin"), "hello");
    test_support::write_text_file(dir.file("empty.bin"), "");
    EXPECT_EQ(platform::io::read_file(dir.file("a.bin")), bytes_of("hello"));
    // An empty file gives a value with no bytes, a missing one gives no value, so callers can tell
    // the two apart.
    auto empty = platform::io::read_file(dir.file("empty.bin"));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    EXPECT_FALSE(platform::io::read_file(dir.file("missing.bin")).has_value());
}

TEST(FileIO, ExactAndOffsetAccess) {
    test_support::TempDir dir;
    // This mode creates the file and allows both writing and reading, which the test mixes on one
    // stream.
    auto stream = platform::io::open_file(dir.file("f.bin"), "w+b");
    ASSERT_TRUE(stream);
    EXPECT_TRUE(platform::io::write_exact(stream.get(), "abcdef", 6));
    // Turns "abcdef" into "abXYef", so four bytes from offset 1 are "bXYe". From offset 4 only
    // "ef" is left, and a read of four must fail rather than return part of it.
    EXPECT_TRUE(platform::io::write_at(stream.get(), 2, "XY", 2));
    char buffer[4] = {};
    EXPECT_TRUE(platform::io::read_at(stream.get(), 1, buffer, 4));
    EXPECT_EQ(std::string(buffer, 4), "bXYe");
    EXPECT_FALSE(platform::io::read_at(stream.get(), 4, buffer, 4));  // short read
    // Asking for zero bytes succeeds, even straight after a short read.
    EXPECT_TRUE(platform::io::read_exact(stream.get(), buffer, 0));

    SDL_IOStream* s = stream.get();
    // The calls are stored as functions so that each runs right after SDL_ClearError and the text
    // found must be its own. The offset 1ull << 63 is the first that does not fit the signed
    // 64-bit offset SDL seeks with.
    struct Case {
        std::function<bool()> call;
        const char* error;
    } cases[] = {
        {[&] { return platform::io::read_at(s, 1ull << 63, buffer, 1); }, "Read offset is too large"},
        {[&] { return platform::io::write_at(s, 1ull << 63, buffer, 1); }, "Write offset is too large"},
        {[&] { return platform::io::read_exact(nullptr, buffer, 1); }, "Parameter 'stream' is invalid"},
        {[&] { return platform::io::read_exact(s, nullptr, 1); }, "Parameter 'dst' is invalid"},
        {[&] { return platform::io::write_exact(s, nullptr, 1); }, "Parameter 'src' is invalid"},
    };
    for (const Case& c : cases) {
        SDL_ClearError();
        EXPECT_FALSE(c.call()) << c.error;
        EXPECT_STREQ(SDL_GetError(), c.error);
    }
}

TEST(FileIO, WriteFileCreatesParentsAndReplacesWhole) {
    test_support::TempDir dir;
    const std::string path = dir.path() + "/a/b/c/file.dat";
    ASSERT_TRUE(platform::io::write_file(path, bytes_of("first version")));
    ASSERT_TRUE(platform::io::write_file(path, bytes_of("second")));
    // "second" is shorter than "first version", so an exact match shows that no tail of the old
    // content remains.
    EXPECT_EQ(test_support::read_text_file(path), "second");
    // No bytes still means a file, of size 0.
    EXPECT_TRUE(platform::io::write_file_atomic(dir.file("x.bin"), {}));
    EXPECT_EQ(fs::file_size(dir.file("x.bin")), 0u);
    EXPECT_EQ(leftover_temporaries(dir.path()), 0);
    // An empty path has nothing to create and counts as success.
    EXPECT_TRUE(platform::io::create_directories(""));
}

TEST(FileIO, WriteFileFailureLeavesNothingBehind) {
    test_support::TempDir dir;
    test_support::write_text_file(dir.file("plain"), "x");
    // A regular file where a folder must be.
    EXPECT_FALSE(platform::io::write_file(dir.file("plain") + "/sub/file.bin", bytes_of("data")));
    EXPECT_STRNE(SDL_GetError(), "");
    EXPECT_EQ(leftover_temporaries(dir.path()), 0);
}

// Each block scopes its writer, and destroying one that was not committed discards its temporary.
// That is why existing.txt still holds "old content" when the later blocks open it.
TEST(AtomicFileWriter, StartModes) {
    test_support::TempDir dir;
    const std::string existing = dir.file("existing.txt");
    const std::string missing = dir.file("missing.txt");
    test_support::write_text_file(existing, "old content");

    // Mode 0 on an existing file starts empty.
    {
        AtomicFileWriter writer = AtomicFileWriter::open(existing, AtomicStart::Empty);
        ASSERT_TRUE(writer.is_open());
        EXPECT_EQ(SDL_GetIOSize(writer.stream()), 0);
        // The temporary must share the destination's folder, because a rename cannot cross file
        // systems.
        EXPECT_EQ(fs::path(writer.temporary_path()).parent_path(), fs::path(existing).parent_path());
    }
    // Mode 1 copies an existing destination; committing unchanged keeps the content.
    {
        AtomicFileWriter writer = AtomicFileWriter::open(existing, AtomicStart::CopyIfExists);
        ASSERT_TRUE(writer.is_open());
        // After the copy the position is back at the start, so plain writes overwrite from byte 0
        // instead of appending.
        EXPECT_EQ(SDL_TellIO(writer.stream()), 0);
        ASSERT_TRUE(writer.commit());
        EXPECT_EQ(test_support::read_text_file(existing), "old content");
    }
    // Mode 1 on a missing destination starts empty; mode 2 refuses it.
    {
        AtomicFileWriter writer = AtomicFileWriter::open(missing, AtomicStart::CopyIfExists);
        ASSERT_TRUE(writer.is_open());
        EXPECT_EQ(SDL_GetIOSize(writer.stream()), 0);
    }
    EXPECT_FALSE(AtomicFileWriter::open(missing, AtomicStart::CopyRequired).is_open());
    // Neither the writer dropped without a commit nor the refused open created the destination.
    EXPECT_FALSE(fs::exists(missing));

    // Mode 2 on an existing file: patch in place, then commit.
    {
        AtomicFileWriter writer = AtomicFileWriter::open(existing, AtomicStart::CopyRequired);
        ASSERT_TRUE(writer.is_open());
        // Replaces 3 of the 11 bytes; the other 8 come from the copy made at opening.
        ASSERT_TRUE(platform::io::write_at(writer.stream(), 0, "NEW", 3));
        EXPECT_EQ(test_support::read_text_file(existing), "old content");  // untouched until commit
        ASSERT_TRUE(writer.commit());
    }
    EXPECT_EQ(test_support::read_text_file(existing), "NEW content");
    EXPECT_EQ(leftover_temporaries(dir.path()), 0);
}

TEST(AtomicFileWriter, CommitTwiceResetAndMove) {
    test_support::TempDir dir;
    const std::string path = dir.file("out.bin");
    AtomicFileWriter writer = AtomicFileWriter::open(path, AtomicStart::Empty);
    ASSERT_TRUE(platform::io::write_exact(writer.stream(), "abc", 3));
    AtomicFileWriter moved = std::move(writer);
    // Using writer after the move is intended: moving leaves it closed, and commit on it must fail
    // with the same message as a second commit.
    EXPECT_FALSE(writer.is_open());
    EXPECT_FALSE(writer.commit());
    EXPECT_STREQ(SDL_GetError(), "Atomic file writer is not open");
    ASSERT_TRUE(moved.commit());
    // A successful commit closes the writer, so the destination cannot be replaced twice by it.
    EXPECT_FALSE(moved.commit());
    EXPECT_STREQ(SDL_GetError(), "Atomic file writer is not open");
    EXPECT_EQ(test_support::read_text_file(path), "abc");

    // Dropping an open writer leaves only the destination as it was.
    {
        AtomicFileWriter dropped = AtomicFileWriter::open(path, AtomicStart::Empty);
        ASSERT_TRUE(platform::io::write_exact(dropped.stream(), "zzzz", 4));
        // Finding one here also shows that the pattern matches the names the writer really uses,
        // which gives the zero counts their meaning.
        EXPECT_EQ(leftover_temporaries(dir.path()), 1);
    }
    EXPECT_EQ(leftover_temporaries(dir.path()), 0);
    EXPECT_EQ(test_support::read_text_file(path), "abc");
}

TEST(AtomicFileWriter, FailedRenameKeepsTheDestination) {
    test_support::TempDir dir;
    const std::string path = dir.file("target");
    fs::create_directories(path + "/inside");  // a non-empty folder cannot be replaced by a file
    AtomicFileWriter writer = AtomicFileWriter::open(path, AtomicStart::Empty);
    ASSERT_TRUE(writer.is_open());
    EXPECT_FALSE(writer.commit());
    EXPECT_STRNE(SDL_GetError(), "");
    EXPECT_TRUE(fs::is_directory(path + "/inside"));
    // The writer is still in scope, so it is the failed commit, not the destructor, that removed
    // the temporary.
    EXPECT_EQ(leftover_temporaries(dir.path()), 0);
}

// A save behind a symbolic link (a dotfiles folder, a synced drive) must stay a
// link and replace its target; permissions the user set must survive the rename.
TEST(AtomicFileWriter, FollowsLinksAndKeepsPermissions) {
    test_support::TempDir dir;
    fs::create_directories(dir.file("real"));
    const std::string target = dir.file("real/settings.ini");
    test_support::write_text_file(target, "old");
    // Mode 0600 differs from what a new file gets under the usual umask, so a replacement that did
    // not carry the mode over would show.
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    // A relative link is resolved from the folder of the link, not from the working directory. The
    // chain takes two steps to the same target, and the dangling link names a file that does not
    // exist yet in a folder that does.
    fs::create_symlink("real/settings.ini", dir.file("relative.ini"));
    fs::create_symlink(dir.file("relative.ini"), dir.file("chain.ini"));
    fs::create_symlink(dir.file("real/new.ini"), dir.file("dangling.ini"));

    struct Case {
        const char* link;
        std::string written;
    } cases[] = {{"relative.ini", target}, {"chain.ini", target}, {"dangling.ini", dir.file("real/new.ini")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // The text names the link, so the second write to the shared target cannot pass on what
        // the first one left there.
        ASSERT_TRUE(platform::io::write_file(dir.file(c.link), bytes_of(std::string("via ") + c.link)));
        EXPECT_TRUE(fs::is_symlink(dir.file(c.link)));
        EXPECT_EQ(test_support::read_text_file(c.written), std::string("via ") + c.link);
    }
    struct stat status {};
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    // The mask removes the file type bits and keeps the permissions.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(leftover_temporaries(dir.path()), 0);

    // This link points to itself, so following it never ends. The writer has to give up after a
    // limited number of steps, and the message names the link it started from.
    fs::create_symlink("loop.ini", dir.file("loop.ini"));
    EXPECT_FALSE(platform::io::write_file(dir.file("loop.ini"), bytes_of("x")));
    EXPECT_STREQ(SDL_GetError(), ("Too many symbolic links from " + dir.file("loop.ini")).c_str());
}
