// The manifest group: SHA-256 against the published vectors, the manifest built
// with its hash cache over two throwaway mods, its compact and detailed messages
// round-tripped, damaged and cut messages refused, a changed file the only one
// hashed again, and on request the disc line against the whole-disc check.
#include <SDL3/SDL_timer.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/core/env_switches.h"
#include "platform/core/sha.h"
#include "platform/dvd/dvd_main_dol.h"
#include "port/src/disc/disc_choice.h"
#include "port/src/disc/disc_verify.h"
#include "port/src/mods/hash_cache.h"
#include "port/src/mods/manifest.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/system/file_helpers.h"
#include "port/src/system/os_services.h"

namespace {

constexpr size_t kMillion = 1000000;
constexpr int32_t kByteByByteLengths = 200;
constexpr double kCachedDiscSeconds = 0.5;

struct Vector {
    std::string message;
    const char* digest;
};

std::string nist_112() {
    std::string text;
    for (int run = 0; run < 14; ++run)
        for (int i = 0; i < 8; ++i) text += static_cast<char>('a' + run + i);
    return text;
}

void sha_vectors(SelftestReporter& r) {
    const Vector vectors[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {nist_112(), "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    };
    char hex[platform::kSha256HexBytes];
    for (int i = 0; i < 4; ++i) {
        platform::sha256_hex(vectors[i].message.data(), vectors[i].message.size(), hex);
        r.checkf(std::strcmp(hex, vectors[i].digest) == 0, "SHA-256 NIST vector %d (%d bytes)", i + 1,
                 static_cast<int>(vectors[i].message.size()));
    }
    const std::string million(kMillion, 'a');
    platform::Sha256Ctx ctx;
    platform::sha256_init(&ctx);
    size_t at = 0, piece = 1;
    while (at < million.size()) {
        const size_t n = std::min(piece, million.size() - at);
        platform::sha256_update(&ctx, million.data() + at, n);
        at += n;
        piece += 7;
        if (piece >= 997) piece -= 997;
        if (piece == 0) piece = 1;
    }
    platform::sha256_final_hex(&ctx, hex);
    r.check(std::strcmp(hex, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0") == 0,
            "SHA-256 NIST vector 5 (one million 'a', in pieces)");
    bool same = true;
    uint8_t one[platform::kSha256DigestBytes], bytes[platform::kSha256DigestBytes];
    for (int32_t length = 0; length < kByteByByteLengths; ++length) {
        std::string buffer(static_cast<size_t>(length), '\0');
        for (int32_t k = 0; k < length; ++k) buffer[static_cast<size_t>(k)] = static_cast<char>((length + 31 * k) & 0xFF);
        platform::sha256(buffer.data(), buffer.size(), one);
        platform::sha256_init(&ctx);
        for (char c : buffer) platform::sha256_update(&ctx, &c, 1);
        platform::sha256_final(&ctx, bytes);
        same = same && std::memcmp(one, bytes, sizeof one) == 0;
    }
    r.check(same, "SHA-256 byte by byte equals one call (lengths 0..199)");
    uint8_t back[platform::kSha256DigestBytes];
    platform::sha256_digest_to_hex(one, hex);
    r.check(platform::sha256_from_hex(hex, back) && std::memcmp(back, one, sizeof one) == 0 &&
                !platform::sha256_from_hex("abc", back),
            "SHA-256 hex round trip");
}

std::string scratch(const char* name) {
    char temp[500];
    if (!path_temp_folder(temp, sizeof temp)) return {};
    char path[700];
    std::snprintf(path, sizeof path, "%stalvor_qz_manifest_%s_%llu", temp, name,
                  static_cast<unsigned long long>(SDL_GetTicksNS()));
    path_remove_tree(path);
    return os_make_dirs(path) ? path : std::string();
}

void write(const std::string& path, const char* text) {
    os_make_dirs(path.substr(0, path.rfind('/')).c_str());
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fputs(text, f);
        std::fclose(f);
    }
}

ModInfoRow write_mod(const std::string& folder, const char* name, const char* version, const char* content) {
    const std::string root = folder + "/" + name;
    char text[200];
    std::snprintf(text, sizeof text, "name = Test %s\nversion = %s\n", name, version);
    write(root + "/mod.ini", text);
    write(root + "/files/Model/042.dat", content);
    std::snprintf(text, sizeof text, "# %s\n", name);
    write(root + "/data/monsters.toml", text);
    write(root + "/Thumbs.db", "junk");
    ModInfoRow row{};
    std::snprintf(row.folder, sizeof row.folder, "%s", name);
    std::snprintf(row.name, sizeof row.name, "Test %s", name);
    std::snprintf(row.version, sizeof row.version, "%s", version);
    std::snprintf(row.folder_path, sizeof row.folder_path, "%s", root.c_str());
    return row;
}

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
    std::snprintf(m->disc_sha256, sizeof m->disc_sha256, "%s", std::string(64, 'd').c_str());
    m->disc_size = 1;
    return ok;
}

std::string text_of(const GameManifest& m, bool files) {
    size_t length = 0;
    char* text = manifest_to_text(m, files, &length);
    std::string out = text ? std::string(text, length) : std::string();
    std::free(text);
    return out;
}

void manifests(SelftestReporter& r) {
    const std::string folder = scratch("mods");
    auto m1 = std::make_unique<GameManifest>(), m2 = std::make_unique<GameManifest>();
    auto c = std::make_unique<GameManifest>(), d = std::make_unique<GameManifest>();
    if (folder.empty()) {
        r.check(false, "scratch folder");
        return;
    }
    const std::string cache = folder + "/hash_cache.txt";
    const ModInfoRow rows[] = {write_mod(folder, "ModA", "1.1", "model data A"), write_mod(folder, "ModB", "", "model data B")};
    r.check(true, "two throwaway mods written");
    HashStats stats;
    r.check(build(m1.get(), rows, 2, cache, &stats), "build (two mods, the program, the disc's tables)");
    r.detail("manifest: first build %d file(s) hashed, %d cached, %.3f s", stats.hashed, stats.cached, stats.seconds);
    r.check(stats.hashed == 7 && stats.cached == 0, "first build hashes the program and 3 files per mod (Thumbs.db left out)");
    r.check(m1->mod_count == 2 && m1->mods[0].file_count == 3 && m1->mods[1].file_count == 3 && m1->mods[0].files &&
                std::strcmp((*m1->mods[0].files)[0].path, "data/monsters.toml") == 0,
            "mod lines: 3 files each, sorted relative paths");
    r.check(std::strcmp(m1->version, "selftest") == 0 && m1->program_sha256[0], "program line: version and build id");
    r.check(m1->table_count > 10 && m1->tables[0].name[0] && m1->tables[0].sha256[0],
            "table lines from the disc's main.dol");
    build(m2.get(), rows, 2, cache, &stats);
    r.check(stats.hashed == 0 && stats.cached == 7, "second build takes every file from the cache");

    std::string compact = text_of(*m1, false);
    char error[200];
    r.check(manifest_parse(compact.data(), compact.size(), c.get(), error, sizeof error), "compact message parses");
    r.detail("manifest: compact message %u bytes", static_cast<unsigned>(compact.size()));
    r.check(c->mods[0].files == nullptr && c->table_count == m1->table_count && c->setting_count == m1->setting_count,
            "compact round trip keeps every line but the files");
    r.check(text_of(*c, false) == compact, "compact round trip gives the same message");
    compact[20] ^= 1;
    r.check(!manifest_parse(compact.data(), compact.size(), c.get(), error, sizeof error) && std::strstr(error, "damaged"),
            "a damaged message is refused");
    compact[20] ^= 1;
    r.check(!manifest_parse(compact.data(), compact.size() - 10, c.get(), error, sizeof error),
            "a cut message is refused");
    const std::string detailed = text_of(*m1, true);
    r.check(manifest_parse(detailed.data(), detailed.size(), d.get(), error, sizeof error) && d->mods[1].files &&
                d->mods[1].files->size() == 3 &&
                std::strcmp((*d->mods[1].files)[2].sha256, (*m1->mods[1].files)[2].sha256) == 0,
            "detailed message parses with every file");
    r.detail("manifest: detailed message %u bytes", static_cast<unsigned>(detailed.size()));

    write(folder + "/ModA/files/Model/042.dat", "model data A, changed");
    r.check(true, "a mod file changed");
    build(m2.get(), rows, 2, cache, &stats);
    if (!r.check(stats.hashed == 1 && stats.cached == 6, "rebuild hashes only the changed file"))
        r.detail("manifest: hashed %d cached %d", stats.hashed, stats.cached);
    r.check(std::strcmp(m2->mods[0].digest, m1->mods[0].digest) != 0 &&
                std::strcmp(m2->mods[1].digest, m1->mods[1].digest) == 0,
            "a changed mod file changes that mod's digest only");
    auto q = std::make_unique<GameManifest>();
    manifest_copy(q.get(), *m2);
    q->format = 2;
    const std::string other = text_of(*q, false);
    r.check(manifest_parse(other.data(), other.size(), d.get(), error, sizeof error) && d->format == 2 &&
                d->mod_count == 0,
            "a message of another format parses to its format, nothing else");
    for (GameManifest* m : {m1.get(), m2.get(), c.get(), d.get(), q.get()}) manifest_free_files(m);
    path_remove_tree(folder.c_str());
    r.note("manifest: the game check's difference lines and the cheat lock are checked by their own groups");
}

void disc_line(SelftestReporter& r) {
    const char* disc = disc_image_path();
    const char* wanted = platform::env_switch(platform::EnvSwitch::SelftestManifestDisc);
    if (!disc || !disc[0]) return r.detail("manifest: the disc line is not checked (%s)", "no disc");
    if (!wanted || std::strcmp(wanted, "1") != 0)
        return r.detail("manifest: the disc line is not checked (%s)", "set PORT_SELFTEST_MANIFEST_DISC=1");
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
    r.check(status == kDiscVerifyMatches || status == kDiscVerifyDiffers,
            "the whole-disc check (--verify-disc) reads the image");
    char sha[kHashHexBytes], error[400];
    uint64_t size = 0;
    int32_t retail = 0, cached = 0;
    const uint64_t t1 = os_monotonic_ns();
    const int first = disc_hash_cached(disc, cache.c_str(), sha, &size, &retail, &cached, error, sizeof error);
    const double first_seconds = static_cast<double>(os_monotonic_ns() - t1) / 1e9;
    r.check(first && !cached, "disc line, first time: the image is read");
    r.check(std::strcmp(sha, verify.sha256_text) == 0 && size == verify.hashed &&
                (retail != 0) == (status == kDiscVerifyMatches),
            "disc line equals --verify-disc's view (SHA-256, size, retail by SHA-1)");
    char again[kHashHexBytes];
    const uint64_t t2 = os_monotonic_ns();
    const int second = disc_hash_cached(disc, cache.c_str(), again, &size, &retail, &cached, error, sizeof error);
    const double cached_seconds = static_cast<double>(os_monotonic_ns() - t2) / 1e9;
    r.check(second && cached && std::strcmp(again, sha) == 0, "disc line, second time: from the cache");
    r.check(cached_seconds < kCachedDiscSeconds, "the cached disc line takes under half a second");
    r.detail("manifest: disc %s: %s %s, verify %.2f s, first %.2f s, cached %.4f s", disc, sha,
             retail ? "retail" : "other", verify_seconds, first_seconds, cached_seconds);
    std::remove(cache.c_str());
    hash_cache_store_disc(disc, cache.c_str(), verify.sha256_text, verify.sha1_text, verify.hashed,
                          status == kDiscVerifyMatches);
    r.check(disc_hash_cached(disc, cache.c_str(), again, &size, &retail, &cached, error, sizeof error) && cached &&
                std::strcmp(again, verify.sha256_text) == 0,
            "a --verify-disc run fills the cache");
    path_remove_tree(folder.c_str());
}

}  // namespace

int selftest_manifest() {
    SelftestReporter report("manifest");
    sha_vectors(report);
    manifests(report);
    disc_line(report);
    return report.failures();
}
