// The file hash cache: its file, what makes an entry stale, and folder digests.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "port/src/mods/hash_cache.h"
#include "port/src/mods/manifest.h"
#include "tests/support/mod_folder.h"
#include "tests/support/run_program.h"

namespace {

using test_support::ModsFolder;

// One stats object runs through all the lookups here, so its counts add up over both caches: the
// first lookup hashes, the second is a hit, and the rewritten file brings hashed to 2.
TEST(HashCache, KeepsHashesWhileTheFileIsUnchanged) {
    ModsFolder dir;
    const std::string file = dir.put("a.bin", "abc");
    // hash_cache_save is given no path of its own: it writes back to the path the cache was loaded
    // with, which is how the second cache finds the entry.
    const std::string cache_path = dir.path() + "/cache/hash_cache.txt";
    HashCache cache;
    hash_cache_load(&cache, cache_path.c_str());
    HashStats stats;
    char hex[kHashHexBytes];
    uint64_t size = 0;
    ASSERT_TRUE(hash_file_cached(&cache, file.c_str(), hex, &size, &stats));
    EXPECT_STREQ(hex, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(size, 3u);
    ASSERT_TRUE(hash_cache_save(&cache));

    HashCache again;
    hash_cache_load(&again, cache_path.c_str());
    ASSERT_EQ(again.entries.size(), 1u);
    ASSERT_TRUE(hash_file_cached(&again, file.c_str(), hex, &size, &stats));
    EXPECT_EQ(stats.hashed, 1);
    EXPECT_EQ(stats.cached, 1);

    // Rewritten with the old modification time put back: its status change time still tells.
    const auto mtime = std::filesystem::last_write_time(file);
    // "abd" is as long as "abc", so the size cannot betray the change. The unnamed stream closes
    // at the end of this statement; were it still open, its late write would move the modification
    // time again after the next line sets it.
    std::ofstream(file, std::ios::binary) << "abd";
    std::filesystem::last_write_time(file, mtime);
    ASSERT_TRUE(hash_file_cached(&again, file.c_str(), hex, &size, &stats));
    EXPECT_EQ(stats.hashed, 2);
    EXPECT_EQ(again.entries.size(), 1u);   // the entry was updated in place

    // A file that cannot be read is not hashed and gets no entry.
    EXPECT_FALSE(hash_file_cached(&again, (dir.path() + "/missing").c_str(), hex, &size, &stats));
    EXPECT_EQ(again.entries.size(), 1u);
}

TEST(HashCache, IgnoresForeignFilesAndBadLinesAndTrimsLargeCaches) {
    ModsFolder dir;
    const std::string zeros(64, '0');
    // The F line is well formed, so only the version 2 in the header can be the reason that
    // nothing is loaded.
    dir.put("v2.txt", "QZHASHCACHE\t2\nF\t" + zeros + "\t1\t2\t/x\n");
    HashCache cache;
    hash_cache_load(&cache, (dir.path() + "/v2.txt").c_str());
    EXPECT_TRUE(cache.entries.empty());

    // Five lines follow the header and two are good: /ok and the disc. The others have a hash that
    // is too short, no path, and an unknown kind X.
    std::string text = "QZHASHCACHE\t1\nF\t" + zeros + "\t1\t2\t/ok\nF\tshort\t1\t2\t/bad\nF\t" + zeros +
                       "\t1\t2\nX\t" + zeros + "\t1\t2\t/x\nD\t" + zeros + "\t5\t-6\t7\t1\tabc\t/disc.iso\n";
    for (int i = 0; i < 50000; ++i) text += "F\t" + zeros + "\t1\t2\t/f" + std::to_string(i) + "\n";
    dir.put("v1.txt", text);
    hash_cache_load(&cache, (dir.path() + "/v1.txt").c_str());
    // 50000 numbered files plus /ok and the disc make 50002. A bad line is dropped alone, and the
    // lines after it still load in their order, so the disc is entry 1.
    ASSERT_EQ(cache.entries.size(), 50002u);
    EXPECT_EQ(cache.entries[1].kind, kHashDisc);
    EXPECT_EQ(cache.entries[1].time, -6);
    EXPECT_EQ(cache.entries[1].sha1, "abc");
    // This lookup also decides what is saved: /f7 stays in the trimmed file because it was found
    // here, while /ok and the other numbered files, which nobody asked for, go.
    ASSERT_NE(hash_cache_find(&cache, kHashFile, "/f7", 1, 2), nullptr);
    EXPECT_EQ(hash_cache_find(&cache, kHashFile, "/f7", 1, 3), nullptr);
    // This entry never gets a hash, and the save leaves it out, so a later load cannot take an
    // empty hash for a known one.
    hash_cache_put(&cache, kHashFile, "/no-hash-yet", 4, 5);
    std::memcpy(hash_cache_put(&cache, kHashFile, "/new", 4, 5)->sha256, zeros.c_str(), kHashHexBytes);
    ASSERT_TRUE(hash_cache_save(&cache));
    const std::string saved = test_support::read_text_file(dir.path() + "/v1.txt");
    // A disc entry survives the trim without being looked up. Of the files, only /f7, which was
    // found, and /new, which was put with its hash, remain.
    EXPECT_EQ(saved, "QZHASHCACHE\t1\nD\t" + zeros + "\t5\t-6\t7\t1\tabc\t/disc.iso\nF\t" + zeros + "\t1\t2\t/f7\nF\t" +
                         zeros + "\t4\t5\t/new\n");
}

TEST(HashCache, FolderDigestsSkipSystemFilesAndFollowNames) {
    ModsFolder a;
    a.put("m/data/t.toml", "x = 1\n");
    a.put("m/files/b.bin", "b");
    ModsFolder b;
    b.put("m/data/t.toml", "x = 1\n");
    b.put("m/files/b.bin", "b");
    b.put("m/Thumbs.db", "junk");
    b.put("m/files/DESKTOP.INI", "junk");
    b.put("m/.git/config", "junk");
    FolderHash ha, hb;
    ASSERT_TRUE(folder_hash(nullptr, (a.path() + "/m").c_str(), &ha, nullptr));
    // The slash at the end must change neither the digest nor the relative paths.
    ASSERT_TRUE(folder_hash(nullptr, (b.path() + "/m/").c_str(), &hb, nullptr));
    EXPECT_STREQ(ha.digest, hb.digest);
    ASSERT_EQ(ha.files.size(), 2u);
    EXPECT_EQ(ha.files[0].path, "data/t.toml");
    // Six bytes of "x = 1\n" and one of "b" make 7; paths are relative to the mod's folder and
    // sorted, so data comes before files.
    EXPECT_EQ(ha.total, 7u);

    // Only a name changes, not a byte of content, so the digest has to cover the paths as well as
    // the hashes.
    std::filesystem::rename(b.path() + "/m/files/b.bin", b.path() + "/m/files/c.bin");
    ASSERT_TRUE(folder_hash(nullptr, (b.path() + "/m").c_str(), &hb, nullptr));
    EXPECT_STRNE(ha.digest, hb.digest);
}

TEST(HashCache, AnUnreadableFileNeverHashesAsZerosAndTwoBrokenFoldersDiffer) {
    ModsFolder a;
    a.put("m/ok.bin", "ok");
    // The broken link fails for every user, while root can still read locked.bin without
    // permissions; the folder therefore fails either way.
    a.link("m/broken.bin", a.path() + "/nowhere");
    a.put("m/locked.bin", "secret");
    std::filesystem::permissions(a.path() + "/m/locked.bin", std::filesystem::perms::none);
    FolderHash first, second;
    EXPECT_FALSE(folder_hash(nullptr, (a.path() + "/m").c_str(), &first, nullptr));
    EXPECT_FALSE(folder_hash(nullptr, (a.path() + "/m").c_str(), &second, nullptr));
    // The same broken folder is hashed twice and must not equal itself: otherwise two peers with
    // unreadable files could pass for having the same mod.
    EXPECT_STRNE(first.digest, second.digest);
    for (const FolderFile& f : first.files) EXPECT_NE(std::string(f.sha256), std::string(64, '0')) << f.path;
}


// Links are followed only inside the mod's folder, and never back into a folder being walked:
// the player's own files next to the mods never reach the manifest, and loops end.
TEST(HashCache, FolderWalkKeepsLinksInsideTheModAndOutOfLoops) {
    ModsFolder a;
    a.put("private/diary.txt", "not for the peer");
    a.put("m/files/real.bin", "r");
    a.put("m/data/t.toml", "x = 1\n");
    a.link("m/files/diary.bin", "../../private/diary.txt");
    a.link("m/files/private", "../../private");
    // An alias inside the folder counts as a file under its own name, beside the file it points
    // to.
    a.link("m/files/alias.bin", "real.bin");
    // This link leads back to data while data is being walked, so it is skipped. The next one
    // leads to files, which is not being walked at that point, so both its files are listed a
    // second time under data/files.
    a.link("m/data/again", "../data");
    a.link("m/data/files", "../files");
    FolderHash hash;
    ASSERT_TRUE(folder_hash(nullptr, (a.path() + "/m").c_str(), &hash, nullptr));
    std::vector<std::string> paths;
    for (const FolderFile& f : hash.files) paths.push_back(f.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"data/files/alias.bin", "data/files/real.bin", "data/t.toml",
                                               "files/alias.bin", "files/real.bin"}));
}

}  // namespace

// A path of more than 259 bytes is kept whole, also where a cut would fall inside a
// letter of two bytes: two files that share a long beginning are two files, and the
// manifest's text carries each back as it was found.
TEST(HashCache, LongPathsAreKeptWholeThroughTheManifestText) {
    ModsFolder dir;
    std::string deep;
    // Each round adds 40 bytes in UTF-8, where è and é take two each, so eight rounds give 320,
    // well past 259.
    for (int i = 0; i < 8; ++i) deep += "dossier très long numéro " + std::to_string(i) + " des cartes/";
    ASSERT_GT(deep.size(), 259u);
    // The two names differ only in the second byte of their accented letter: è is C3 A8 and é is
    // C3 A9.
    const std::vector<std::string> names = {deep + "carte è.png", deep + "carte é.png"};  // in byte order
    for (const std::string& name : names) dir.put("m/" + name, name);
    FolderHash hash;
    ASSERT_TRUE(folder_hash(nullptr, (dir.path() + "/m").c_str(), &hash, nullptr));
    std::vector<std::string> paths;
    for (const FolderFile& f : hash.files) paths.push_back(f.path);
    EXPECT_EQ(paths, names);

    ManifestPtr m = manifest_new();
    ASSERT_TRUE(m);
    m->format = kManifestFormat;
    m->mod_count = 1;
    ManifestMod& mod = m->mods[0];
    std::snprintf(mod.folder, sizeof mod.folder, "m");
    std::snprintf(mod.digest, sizeof mod.digest, "%s", hash.digest);
    // The count must equal the number of file lines that follow, or the parser refuses the list as
    // incomplete.
    mod.file_count = static_cast<int32_t>(hash.files.size());
    mod.files = new std::vector<ManifestFile>();
    for (const FolderFile& f : hash.files) mod.files->push_back({f.path, f.size, {}});
    // Only the paths are compared below, so one valid hash serves both files; left empty, the
    // field would not hold the 64 digits of a hash.
    for (ManifestFile& f : *mod.files) std::snprintf(f.sha256, sizeof f.sha256, "%s", hash.files[0].sha256);
    size_t length = 0;
    char* text = manifest_to_text(*m, true, &length);
    ASSERT_NE(text, nullptr);
    ManifestPtr back = manifest_new();
    char error[200];
    const int parsed = manifest_parse(text, length, back.get(), error, sizeof error);
    // Freed before the assertions, since a failed ASSERT leaves the test at once.
    std::free(text);
    ASSERT_EQ(parsed, 1) << error;
    ASSERT_TRUE(back->mods[0].files);
    paths.clear();
    for (const ManifestFile& f : *back->mods[0].files) paths.push_back(f.path);
    EXPECT_EQ(paths, names);
}
