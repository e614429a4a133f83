// The manifest group: SHA-256 against the published vectors and both hashes over
// 64 MB, the manifest built with its hash cache over two throwaway mods, its
// compact and detailed messages round-tripped, damaged and cut messages refused,
// a changed file the only one hashed again, and on request the disc line against
// the whole-disc check.
#include <SDL3/SDL_timer.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/base/env_switches.h"
#include "platform/base/sha.h"
#include "platform/dvd/dvd_main_dol.h"
#include "port/src/cheats/cheat_state.h"
#include "port/src/disc/disc_choice.h"
#include "port/src/disc/disc_verify.h"
#include "port/src/lockstep/game_check.h"
#include "port/src/mods/hash_cache.h"
#include "port/src/mods/manifest.h"
#include "port/src/selftest/selftest_scratch.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/system/file_helpers.h"
#include "port/src/system/os_services.h"

namespace {

constexpr size_t kMillion = 1000000;
// Lengths 0 to 199 run past three 64-byte SHA-256 blocks, so the padding falls at every offset
// within a block.
constexpr int32_t kByteByByteLengths = 200;
constexpr double kCachedDiscSeconds = 0.5;
constexpr const char* kOnlineLockReason = "off in online versus";

// 67108864 bytes, so a megabyte here is 2^20 bytes. kSpeedMegabytes repeats the figure for the
// speed line, and the two digests below hold for exactly this length, so all four change together.
constexpr size_t kSpeedBytes = size_t{64} << 20;
constexpr double kSpeedMegabytes = 64.0;
constexpr size_t kLongestPiece = 997;
// Multiplier of the buffer's fill formula in sha_speed. A change to it, or to the shift used
// there, needs both digests worked out again.
constexpr uint32_t kSpeedPattern = 1538481;
constexpr const char* kSpeedSha256 = "f85505310ac55800e8f0eaf99106e28513c68366d240f98a5c50e8c9208bba25";
constexpr const char* kSpeedSha1 = "d5739a1d69f51368200fe53d8add51b6393d9dca";

struct Vector {
    std::string message;
    const char* digest;
};

// Fourteen runs of eight letters, each starting one letter later: "abcdefgh", "bcdefghi" and so on
// to "nopqrstu", 14 * 8 = 112 bytes.
std::string nist_112() {
    std::string text;
    for (int run = 0; run < 14; ++run)
        for (int i = 0; i < 8; ++i) text += static_cast<char>('a' + run + i);
    return text;
}

// The published vectors, pieces and lengths; name says whose code hashes.
void sha_vector_set(SelftestReporter& r, const char* name) {
    // The 56-byte message is one whose padding spills over: 56 bytes, the marker byte and the
    // 8-byte length make 65, one more than a block holds.
    const Vector vectors[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {nist_112(), "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    };
    char hex[platform::kSha256HexBytes];
    // The bound is the number of entries in vectors, so a new entry needs it raised as well.
    for (int i = 0; i < 4; ++i) {
        platform::sha256_hex(vectors[i].message.data(), vectors[i].message.size(), hex);
        r.checkf(std::strcmp(hex, vectors[i].digest) == 0, "SHA-256 (%s) NIST vector %d (%d bytes)", name, i + 1,
                 static_cast<int>(vectors[i].message.size()));
    }
    const std::string million(kMillion, 'a');
    platform::Sha256Ctx ctx;
    platform::sha256_init(&ctx);
    // The pieces are 1, 8, 15 and so on up to 995; the next, 1002, wraps to 5, and the walk goes
    // on from there. The uneven sizes make updates start and end at many different places in a
    // block, which one big call would not test.
    size_t at = 0, piece = 1;
    while (at < million.size()) {
        // The last piece is cut to what remains, so the reads stop at the end of the string.
        const size_t n = std::min(piece, million.size() - at);
        platform::sha256_update(&ctx, million.data() + at, n);
        at += n;
        piece += 7;
        if (piece >= kLongestPiece) piece -= kLongestPiece;
        // A piece that lands on exactly 997 wraps to 0; it becomes 1 so that the next update still
        // has a byte to hash.
        if (piece == 0) piece = 1;
    }
    platform::sha256_final_hex(&ctx, hex);
    r.checkf(std::strcmp(hex, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0") == 0,
             "SHA-256 (%s) NIST vector 5 (one million 'a', in pieces)", name);
    bool same = true;
    uint8_t one[platform::kSha256DigestBytes], bytes[platform::kSha256DigestBytes];
    for (int32_t length = 0; length < kByteByByteLengths; ++length) {
        std::string buffer(static_cast<size_t>(length), '\0');
        // The content depends on the length as well as the place: length 3 gives the bytes 3, 34
        // and 65, length 4 starts with 4.
        for (int32_t k = 0; k < length; ++k) buffer[static_cast<size_t>(k)] = static_cast<char>((length + 31 * k) & 0xFF);
        platform::sha256(buffer.data(), buffer.size(), one);
        platform::sha256_init(&ctx);
        for (char c : buffer) platform::sha256_update(&ctx, &c, 1);
        platform::sha256_final(&ctx, bytes);
        // The results are gathered into one flag, so 200 lengths give one line in the report.
        same = same && std::memcmp(one, bytes, sizeof one) == 0;
    }
    r.checkf(same, "SHA-256 (%s) byte by byte equals one call (lengths 0..199)", name);
    uint8_t back[platform::kSha256DigestBytes];
    platform::sha256_digest_to_hex(one, hex);
    // one still holds the digest of the last length, 199. back is compared before the call with
    // "abc", so whatever that refused call does to back has no effect on the check.
    r.check(platform::sha256_from_hex(hex, back) && std::memcmp(back, one, sizeof one) == 0 &&
                !platform::sha256_from_hex("abc", back),
            "SHA-256 hex round trip");
}

// Bytes are fixed, so only the time matters: 200000000 ns is 0.2 s and gives 320 MB/s. A clock too
// coarse to see the work returns 0, which counts as 1 ns to avoid dividing by zero.
double megabytes_per_second(uint64_t ns) { return kSpeedMegabytes / (static_cast<double>(ns ? ns : 1) / 1e9); }

// 64 MB through both hashes, as a disc image goes through them: their known digests
// and their speeds. The line names whether libcrypto has the SHA extensions here.
void sha_speed(SelftestReporter& r) {
    // One text for both the skip and the check, so the report names the same thing either way.
    constexpr const char* kSpeedCheck = "SHA-256 and SHA-1 of 64 MB give their known digests";
    // The nothrow form returns null when memory is short, which turns into a skip and not an
    // exception that ends the self-test.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kSpeedBytes]);
    if (!buffer) {
        r.skip("manifest: %s (needs 64 MB of free memory)", kSpeedCheck);
        return;
    }
    // The product wraps at 32 bits, which is well defined for unsigned values, so every platform
    // gets the same bytes: k = 1 gives 1538481 >> 13 = 187, k = 2 gives 375, stored as 119. The
    // fill comes before the clock starts and is not part of the speed.
    for (size_t k = 0; k < kSpeedBytes; ++k)
        buffer[k] = static_cast<uint8_t>((static_cast<uint32_t>(k) * kSpeedPattern) >> 13);
    char sha256[platform::kSha256HexBytes], sha1[platform::kSha1HexBytes];
    uint64_t t = os_monotonic_ns();
    platform::sha256_hex(buffer.get(), kSpeedBytes, sha256);
    const uint64_t sha256_ns = os_monotonic_ns() - t;
    t = os_monotonic_ns();
    platform::sha1_hex(buffer.get(), kSpeedBytes, sha1);
    const uint64_t sha1_ns = os_monotonic_ns() - t;
    // Only the digests can fail; the speeds are printed and not judged, since they depend on the
    // machine.
    r.check(std::strcmp(sha256, kSpeedSha256) == 0 && std::strcmp(sha1, kSpeedSha1) == 0, kSpeedCheck);
    r.detail("manifest: SHA-256 %.0f MB/s (libcrypto, %s), SHA-1 %.0f MB/s", megabytes_per_second(sha256_ns),
             platform::sha256_uses_sha_instructions() ? "SHA extensions" : "no SHA extensions",
             megabytes_per_second(sha1_ns));
}

// libcrypto hashes on every processor, with or without the SHA extensions: the
// same checks run on both kinds.
void sha_checks(SelftestReporter& r) {
    sha_vector_set(r, "libcrypto");
    sha_speed(r);
}

// Makes a new folder with the tick count in its name, so that an earlier run's hash cache is not
// picked up and the counts of hashed files hold. An empty result means there was no path or the
// folder could not be made; both callers test for it.
std::string scratch(const char* name) {
    const std::string path = selftest_scratch_path(
        ("manifest_" + std::string(name) + "_" + std::to_string(SDL_GetTicksNS())).c_str());
    return !path.empty() && os_make_dirs(path.c_str()) ? path : std::string();
}

// Whether the whole text reached the file.
bool write(const std::string& path, const char* text) {
    // The path must hold a '/', since what comes before the last one is made as folders. The
    // result is not looked at because a missing folder makes fopen fail next.
    os_make_dirs(path.substr(0, path.rfind('/')).c_str());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    // Buffered text may reach the disk only at fclose, so its result counts too. fclose stands
    // first in the return, so the file is closed even when fputs failed.
    const bool written = std::fputs(text, f) >= 0;
    return std::fclose(f) == 0 && written;
}

// Writes a mod of three real files and one Thumbs.db, which the manifest is expected to leave out,
// and returns the row that describes it. *written is only ever lowered, so one flag that starts
// true can cover several mods.
ModInfoRow write_mod(const std::string& folder, const char* name, const char* version, const char* content,
                     bool* written) {
    const std::string root = folder + "/" + name;
    char text[200];
    std::snprintf(text, sizeof text, "name = Test %s\nversion = %s\n", name, version);
    bool all = write(root + "/mod.ini", text);
    // write stands before && all, so the remaining files are still written after one has failed.
    all = write(root + "/files/Model/042.dat", content) && all;
    std::snprintf(text, sizeof text, "# %s\n", name);
    all = write(root + "/data/monsters.toml", text) && all;
    all = write(root + "/Thumbs.db", "junk") && all;
    *written = *written && all;
    ModInfoRow row{};
    std::snprintf(row.folder, sizeof row.folder, "%s", name);
    std::snprintf(row.name, sizeof row.name, "Test %s", name);
    std::snprintf(row.version, sizeof row.version, "%s", version);
    std::snprintf(row.folder_path, sizeof row.folder_path, "%s", root.c_str());
    return row;
}

// Builds a manifest as the game would for the first count rows. All calls in this group share one
// cache file, so the numbers in stats depend on which builds ran before.
bool build(GameManifest* m, const ModInfoRow* rows, int32_t count, const std::string& cache, HashStats* stats) {
    ManifestInputs inputs{};
    inputs.version = "selftest";
    size_t dol_size = 0;
    inputs.dol = platform_dvd_main_dol(&dol_size);
    inputs.dol_size = dol_size;
    inputs.mods = rows;
    inputs.mod_count = count;
    inputs.mods_enabled = 1;
    inputs.cache_path = cache.c_str();
    const bool ok = manifest_build(inputs, m, stats, nullptr) != 0;
    manifest_behaviour_settings(m);
    // The disc part is given a fixed hash and size instead of reading an image. It is then equal
    // in all manifests built here, and a compare shows only what a check changed on purpose.
    std::snprintf(m->disc_sha256, sizeof m->disc_sha256, "%s", std::string(64, 'd').c_str());
    m->disc_size = 1;
    return ok;
}

// Returns the message as a string and frees the C buffer that manifest_to_text allocated; a null
// buffer becomes an empty string. With files set it is the detailed message, which lists every
// mod's files, otherwise the compact one.
std::string text_of(const GameManifest& m, bool files) {
    size_t length = 0;
    char* text = manifest_to_text(m, files, &length);
    std::string out = text ? std::string(text, length) : std::string();
    std::free(text);
    return out;
}

// Compares mine with theirs and prints every difference before the checks read them.
void compare(const GameManifest& mine, const GameManifest& theirs, const char* other, GameCheckResult* result,
             SelftestReporter& r) {
    gamecheck_compare(mine, theirs, other, result);
    for (int32_t i = 0; i < result->count; ++i)
        r.detail("manifest diff: %s: %s", gamecheck_section_name(result->differences[i].section),
                 result->differences[i].text);
}

bool has_line(const GameCheckResult& result, int32_t section, const char* piece) {
    for (int32_t i = 0; i < result.count; ++i)
        if (result.differences[i].section == section && std::strstr(result.differences[i].text, piece)) return true;
    return false;
}

// One difference, in section, holding piece.
bool one_line(const GameCheckResult& result, int32_t section, const char* piece) {
    // The count matters as much as the text: a change that also raises a second, unrelated
    // difference fails the check.
    return !result.same && result.count == 1 && has_line(result, section, piece);
}

// The destination is used again from check to check, so its old file lists are released first.
// Freeing after the copy would drop the lists just copied.
void copy_of(GameManifest* destination, const GameManifest& source) {
    manifest_free_files(destination);
    manifest_copy(destination, source);
}

// The game check's settings lines, each from R against a copy Q with one setting changed.
void setting_lines(SelftestReporter& r, GameManifest* mine, GameManifest* theirs, GameCheckResult* result) {
    // The steps build on each other: mine and theirs keep their settings from one check to the
    // next, and each step first undoes or changes the one before so that a single difference is
    // left.
    manifest_add_setting(mine, "effects.mode", "Battle effects", "c");
    copy_of(theirs, *mine);
    manifest_add_setting(theirs, "effects.mode", "Battle effects", "stub");
    compare(*mine, *theirs, nullptr, result, r);
    r.check(one_line(*result, kGameCheckSettings, "the other player has them turned off (stub)"),
            "a changed gameplay setting (effects.mode)");
    // Adding a key that is already there has to replace its value. A leftover "stub" would show up
    // as a second difference and fail the next check.
    manifest_add_setting(theirs, "effects.mode", "Battle effects", "c");
    manifest_add_setting(theirs, "versus.rounds", "Rounds", "3");
    compare(*mine, *theirs, nullptr, result, r);
    r.check(one_line(*result, kGameCheckSettings, "Rounds: 3 on the other player's side, not set on yours."),
            "a session rule on one side");
    manifest_add_setting(mine, "versus.rounds", "Rounds", "5");
    compare(*mine, *theirs, nullptr, result, r);
    r.check(one_line(*result, kGameCheckSettings, "Rounds: yours is 5, the other player's is 3."),
            "a session rule that differs");
    // Brings the rounds to 3 on both sides, so that only the cheats line can differ from here on.
    manifest_add_setting(mine, "versus.rounds", "Rounds", "3");
    manifest_add_setting(theirs, "cheats", "Cheats", "on");
    compare(*mine, *theirs, nullptr, result, r);
    r.check(one_line(*result, kGameCheckSettings, "Cheats are on on the other side"), "cheats on one side");
    manifest_add_setting(theirs, "cheats", "Cheats", "off (locked)");
    compare(*mine, *theirs, nullptr, result, r);
    r.check(result->same && result->count == 0, "cheats off and off (locked) are the same game");
}

// Program, system, disc and table lines, from R against a copy that differs in each.
void identity_lines(SelftestReporter& r, GameManifest* mine, GameManifest* theirs, GameCheckResult* result) {
    // Starts again from a fresh copy, so the settings changed on theirs before do not add to the
    // four differences counted below.
    copy_of(theirs, *mine);
    // Changes one hex digit to one that surely differs: '0' becomes '1', anything else becomes
    // '0'.
    theirs->program_sha256[0] = theirs->program_sha256[0] == '0' ? '1' : '0';
    // Picks a name other than this machine's own, so the system line appears on whichever platform
    // the test runs.
    std::snprintf(theirs->platform, sizeof theirs->platform, "%s",
                  std::strcmp(mine->platform, "linux") == 0 ? "windows" : "linux");
    // Pads to 64 digits, the length of a SHA-256 in hex: 63 zeros and a 1 here, 63 zeros and a 2
    // on the other side.
    std::snprintf(mine->disc_sha256, sizeof mine->disc_sha256, "%064d", 1);
    std::snprintf(theirs->disc_sha256, sizeof theirs->disc_sha256, "%064d", 2);
    mine->disc_retail = 1;
    theirs->disc_retail = 0;
    // An edited table has other bytes; this side's line stands for the retail table, whatever the disc.
    mine->tables[0].origin = DolTableOrigin::retail;
    theirs->tables[0].origin = DolTableOrigin::changed;
    theirs->tables[0].sha256[0] = theirs->tables[0].sha256[0] == '0' ? '1' : '0';
    compare(*mine, *theirs, nullptr, result, r);
    // Four differences: program, system, disc image and table. The last two share the disc
    // section, so their texts have to tell them apart.
    r.check(!result->same && result->count == 4 &&
                has_line(*result, kGameCheckProgram, "different build of the program") &&
                has_line(*result, kGameCheckSystem, "You play on ") &&
                has_line(*result, kGameCheckDisc, "yours is the retail disc image") &&
                has_line(*result, kGameCheckDisc,
                         "The disc's Monsters table differs (retail on your side, edited on the other player's)"),
            "program, system, disc and table lines");
}

// One long chain in which order matters. m1 and m2 are built before a mod file changes, c and d
// are parsed from m1's messages, rebuilt is built after the change, and q plays the other side.
// The cache counts and the expected differences hold only in this sequence.
void manifests(SelftestReporter& r) {
    const std::string folder = scratch("mods");
    ManifestPtr m1 = manifest_new(), m2 = manifest_new(), c = manifest_new(), d = manifest_new();
    ManifestPtr rebuilt = manifest_new(), q = manifest_new();
    auto result = std::make_unique<GameCheckResult>();
    // One missing manifest or no folder ends the group with a single failed check; a folder that
    // was made is still removed.
    if (folder.empty() || !m1 || !m2 || !c || !d || !rebuilt || !q) {
        r.check(false, "scratch folder");
        if (!folder.empty()) path_remove_tree(folder.c_str());
        return;
    }
    // The cache sits beside the mods in the scratch folder and goes away with it at the end.
    const std::string cache = folder + "/hash_cache.txt";
    bool written = true;
    const ModInfoRow rows[] = {write_mod(folder, "ModA", "1.1", "model data A", &written),
                               write_mod(folder, "ModB", "", "model data B", &written)};
    const ModInfoRow reversed[] = {rows[1], rows[0]};
    r.check(written, "two throwaway mods written");
    HashStats stats;
    r.check(build(m1.get(), rows, 2, cache, &stats), "build (two mods, the program, the disc's tables)");
    r.detail("manifest: first build %d file(s) hashed, %d cached, %.3f s", stats.hashed, stats.cached, stats.seconds);
    // 7 is the program plus 2 mods with 3 files each.
    r.check(stats.hashed == 7 && stats.cached == 0, "first build hashes the program and 3 files per mod (Thumbs.db left out)");
    r.check(m1->mod_count == 2 && m1->mods[0].file_count == 3 && m1->mods[1].file_count == 3 && m1->mods[0].files &&
                (*m1->mods[0].files)[0].path == "data/monsters.toml",
            "mod lines: 3 files each, sorted relative paths");
    r.check(std::strcmp(m1->version, "selftest") == 0 && m1->program_sha256[0], "program line: version and build id");
    r.check(m1->table_count > 10 && m1->tables[0].name[0] && m1->tables[0].sha256[0],
            "table lines from the disc's main.dol");
    build(m2.get(), rows, 2, cache, &stats);
    r.check(stats.hashed == 0 && stats.cached == 7, "second build takes every file from the cache");
    gamecheck_compare(*m1, *m2, nullptr, result.get());
    r.check(result->same && result->count == 0, "identical manifests compare equal");

    std::string compact = text_of(*m1, false);
    char error[200];
    r.check(manifest_parse(compact.data(), compact.size(), c.get(), error, sizeof error), "compact message parses");
    r.detail("manifest: compact message %u bytes", static_cast<unsigned>(compact.size()));
    gamecheck_compare(*m1, *c, nullptr, result.get());
    // A null files pointer is how a parsed manifest shows that the message carried no file list.
    bool no_files = true;
    for (int32_t i = 0; i < c->mod_count; ++i) no_files = no_files && c->mods[i].files == nullptr;
    r.check(result->same && no_files && c->table_count == m1->table_count && c->setting_count == m1->setting_count,
            "compact round trip compares equal");
    r.check(text_of(*c, false) == compact, "compact round trip gives the same message");
    // Flips the lowest bit of one byte inside the message, which leaves its length as it was, so
    // the refusal has to come from the content.
    compact[20] ^= 1;
    r.check(!manifest_parse(compact.data(), compact.size(), c.get(), error, sizeof error) && std::strstr(error, "damaged"),
            "a damaged message is refused");
    // The same flip again restores the byte, so the next message is refused for its missing 10
    // bytes and not for the earlier damage.
    compact[20] ^= 1;
    r.check(!manifest_parse(compact.data(), compact.size() - 10, c.get(), error, sizeof error),
            "a cut message is refused");
    const std::string detailed = text_of(*m1, true);
    r.check(manifest_parse(detailed.data(), detailed.size(), d.get(), error, sizeof error) && d->mods[1].files &&
                d->mods[1].files->size() == 3 &&
                std::strcmp((*d->mods[1].files)[2].sha256, (*m1->mods[1].files)[2].sha256) == 0,
            "detailed message parses with every file");
    r.detail("manifest: detailed message %u bytes", static_cast<unsigned>(detailed.size()));

    // The content grows from 12 to 21 bytes, the two sizes that the difference line must quote
    // below. ModB and the program stay as they were, which leaves 6 cached files.
    r.check(write(folder + "/ModA/files/Model/042.dat", "model data A, changed"), "a mod file changed");
    build(rebuilt.get(), rows, 2, cache, &stats);
    // check hands back its outcome, so the actual counts are printed only when they are wrong.
    if (!r.check(stats.hashed == 1 && stats.cached == 6, "rebuild hashes only the changed file"))
        r.detail("manifest: hashed %d cached %d", stats.hashed, stats.cached);
    // d was parsed from the detailed message written before the change, so it still lists the old
    // file. That list is what lets the compare name the file as well as the mod.
    compare(*rebuilt, *d, nullptr, result.get(), r);
    r.check(!result->same && result->count == 2 &&
                has_line(*result, kGameCheckMods, "Mod \"Test ModA\" (1.1 on both sides) has different files") &&
                has_line(*result, kGameCheckMods,
                         "files/Model/042.dat differs (21 bytes on your side, 12 on the other player's)"),
            "a changed mod file: the mod and the file are named");
    compare(*rebuilt, *m1, "Host", result.get(), r);
    r.check(has_line(*result, kGameCheckMods, "12 on Host's") ||
                has_line(*result, kGameCheckMods, "has different files"),
            "a changed mod file against a detailed copy names the other side");

    // Only the first row, ModA, is passed. It is read from disk after the change, as rebuilt was,
    // so the absent ModB is the one difference.
    r.check(build(q.get(), rows, 1, cache, &stats), "build with ModB off");
    compare(*rebuilt, *q, nullptr, result.get(), r);
    r.check(one_line(*result, kGameCheckMods, "Mod \"Test ModB\" is enabled only on your side."),
            "a missing mod (theirs)");
    // The same pair with the sides swapped, and with a name for the other side in place of the
    // general "the other player".
    compare(*q, *rebuilt, "Guest", result.get(), r);
    r.check(one_line(*result, kGameCheckMods, "Mod \"Test ModB\" is enabled only on Guest's side."),
            "a missing mod (mine)");
    r.check(build(q.get(), reversed, 2, cache, &stats), "build in the order B, A");
    compare(*rebuilt, *q, nullptr, result.get(), r);
    r.check(one_line(*result, kGameCheckMods,
                     "different load order: yours \"Test ModA\", \"Test ModB\"; the other player's \"Test ModB\", "
                     "\"Test ModA\""),
            "a different load order");
    // Copying and then editing one version leaves all file hashes equal, so the version is all
    // that can be reported.
    copy_of(q.get(), *rebuilt);
    std::snprintf(q->mods[0].version, sizeof q->mods[0].version, "1.2");
    compare(*rebuilt, *q, nullptr, result.get(), r);
    r.check(one_line(*result, kGameCheckMods, "mod \"Test ModA\" is version 1.2, yours is 1.1."), "a mod version");

    // These two change rebuilt and q for good, so they come after the checks that need them as
    // built.
    setting_lines(r, rebuilt.get(), q.get(), result.get());
    identity_lines(r, rebuilt.get(), q.get(), result.get());

    // q still differs from rebuilt in program, system, disc and table. The single line expected
    // below therefore shows that the compare stops at the format.
    q->format = 2;
    const std::string other = text_of(*q, false);
    r.check(manifest_parse(other.data(), other.size(), d.get(), error, sizeof error) && d->format == 2,
            "a message of another format parses to its format");
    compare(*rebuilt, *d, nullptr, result.get(), r);
    r.check(one_line(*result, kGameCheckRelease, ""), "another format: one line, nothing else compared");
    char* report = gamecheck_report_text(*rebuilt, q.get(), result.get());
    r.check(report && std::strstr(report, "--- the other game ---") && std::strstr(report, "file\t"),
            "Copy details holds both manifests");
    std::free(report);
    path_remove_tree(folder.c_str());
}

// The cheat lock that online versus holds: the switches go off with the cheats,
// nested locks need every unlock, and the manifest says the cheats are locked.
void cheat_lock(SelftestReporter& r) {
    const int32_t was_enabled = cheats_enabled();
    // Cheats and a switch are both turned on first, so that the lock has something to turn off.
    cheats_set_enabled(1);
    cheat_set_invincible(1);
    cheats_lock(kOnlineLockReason);
    r.check(!cheats_enabled() && !cheat_invincible() && cheats_locked() == 1,
            "lock: cheats off, the switches with them");
    cheats_set_enabled(1);
    r.check(!cheats_enabled() && std::strstr(cheats_last_message(), kOnlineLockReason),
            "lock: turning cheats on is refused");
    ManifestPtr m = manifest_new();
    if (m) manifest_behaviour_settings(m.get());
    // Expects the cheats line to be the last one manifest_behaviour_settings adds; a setting added
    // after it would break this check.
    r.check(m && m->setting_count >= 2 && std::strcmp(m->settings[m->setting_count - 1].value, "off (locked)") == 0,
            "lock: the manifest's cheats line says so");
    // Two locks and one unlock leave a count of 1, and the reason shown stays that of the first
    // lock.
    cheats_lock("second");
    cheats_unlock();
    r.check(cheats_locked() == 1 && std::strcmp(cheats_lock_reason(), kOnlineLockReason) == 0,
            "lock: nested locks need every unlock");
    // The last unlock does not bring back the state from before the lock: cheats were on then and
    // have to be turned on again by hand.
    cheats_unlock();
    r.check(!cheats_locked() && !cheats_enabled(), "unlock: unlocked, cheats stay off");
    cheats_set_enabled(1);
    r.check(cheats_enabled() == 1, "unlock: cheats can be turned on again");
    cheat_set_invincible(0);
    // Puts back the state found at the start. It has to follow the last unlock, because turning
    // cheats on is refused while a lock is held.
    cheats_set_enabled(was_enabled);
}

// Runs only with a disc and on request, since it reads the entire image twice: once for the
// whole-disc check and once for the first disc line. The later two calls must be answered from the
// cache.
void disc_line(SelftestReporter& r) {
    const char* disc = disc_image_path();
    const char* wanted = platform::env_switch(platform::EnvSwitch::SelftestManifestDisc);
    if (!disc || !disc[0]) return r.skip("the disc line is not checked (%s)", "no disc");
    if (!wanted || std::strcmp(wanted, "1") != 0)
        return r.skip("the disc line is not checked (%s)", "set PORT_SELFTEST_MANIFEST_DISC=1");
    const std::string folder = scratch("disc");
    if (folder.empty()) {
        r.check(false, "scratch folder (disc)");
        return;
    }
    const std::string cache = folder + "/hash_cache.txt";
    DiscVerifyResult verify{};
    const uint64_t t0 = os_monotonic_ns();
    const DiscVerifyStatus status = disc_verify_run(disc, &verify);
    const double verify_seconds = static_cast<double>(os_monotonic_ns() - t0) / 1e9;
    // Either verdict will do: an edited disc is fine here as long as the image could be read.
    r.check(status == kDiscVerifyMatches || status == kDiscVerifyDiffers,
            "the whole-disc check (--verify-disc) reads the image");
    char sha[kHashHexBytes], error[400];
    uint64_t size = 0;
    int32_t retail = 0, cached = 0;
    const uint64_t t1 = os_monotonic_ns();
    const int first = disc_hash_cached(disc, cache.c_str(), sha, &size, &retail, &cached, error, sizeof error);
    const double first_seconds = static_cast<double>(os_monotonic_ns() - t1) / 1e9;
    r.check(first && !cached, "disc line, first time: the image is read");
    // The two ways of hashing must agree on digest, on byte count and on whether the image is the
    // retail one, whichever disc is in use.
    r.check(std::strcmp(sha, verify.sha256_text) == 0 && size == verify.hashed &&
                (retail != 0) == (status == kDiscVerifyMatches),
            "disc line equals --verify-disc's view (SHA-256, size, retail by SHA-1)");
    // A separate buffer, so that the cached digest is compared with the first answer and not with
    // itself.
    char again[kHashHexBytes];
    const uint64_t t2 = os_monotonic_ns();
    const int second = disc_hash_cached(disc, cache.c_str(), again, &size, &retail, &cached, error, sizeof error);
    const double cached_seconds = static_cast<double>(os_monotonic_ns() - t2) / 1e9;
    r.check(second && cached && std::strcmp(again, sha) == 0, "disc line, second time: from the cache");
    r.check(cached_seconds < kCachedDiscSeconds, "the cached disc line takes under half a second");
    r.detail("manifest: disc %s: %s %s, verify %.2f s, first %.2f s, cached %.4f s", disc, sha,
             retail ? "retail" : "other", verify_seconds, first_seconds, cached_seconds);
    // Without the old cache file, the hit expected below can only come from what
    // hash_cache_store_disc writes.
    std::remove(cache.c_str());
    hash_cache_store_disc(disc, cache.c_str(), verify.sha256_text, verify.sha1_text, verify.hashed,
                          status == kDiscVerifyMatches);
    r.check(disc_hash_cached(disc, cache.c_str(), again, &size, &retail, &cached, error, sizeof error) && cached &&
                std::strcmp(again, verify.sha256_text) == 0,
            "a --verify-disc run fills the cache");
    path_remove_tree(folder.c_str());
}

}  // namespace

// The four parts share one reporter and run on after a failed check; the result is the number of
// failures it counted.
int selftest_manifest() {
    SelftestReporter report("manifest");
    sha_checks(report);
    manifests(report);
    cheat_lock(report);
    disc_line(report);
    return report.failures();
}
