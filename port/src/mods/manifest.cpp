/*
 * Hashes the program, the disc, the main.dol tables and the enabled mods' files into one manifest
 * on a worker thread, and hands the result to a polling caller. The start call copies what the
 * thread needs into a single shared build state, and the thread works from that copy. The thread's
 * last write is the atomic state, so a poll that reads done may use the manifest and the
 * statistics without a lock. The behaviour settings are added by the poll, not by the thread, and
 * a new start joins the old thread first.
 */
#include "port/src/mods/manifest.h"

#include <SDL3/SDL_thread.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/base/env_switches.h"
#include "platform/base/error_text.h"
#include "platform/base/sha.h"
#include "platform/dvd/dvd_main_dol.h"
#include "port/core/src/game/effect/effect_work.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/src/cheats/cheat_state.h"
#include "port/src/disc/disc_choice.h"
#include "port/src/mods/mod_install.h"
#include "port/src/settings/mods_settings.h"
#include "port/src/settings/settings.h"
#include "port/src/system/os_services.h"
#include "port/src/system/text_wrap.h"

namespace {

constexpr char kDefaultVersion[] = "v0.1.0";
// The platform the game's behaviour belongs to, not the system it runs on: this
// program plays exactly as the Windows one, so Linux and Windows players with the
// same program, disc and mods compare as the same game.
constexpr char kPlatform[] = "windows";
constexpr double kDiscProgress = 0.9;
constexpr char kModsEnabledKey[] = "mods.enabled";
constexpr char kEffectsModeKey[] = "effects.mode";

// Takes the size from the array itself, so a field's length can change in the struct without
// touching the calls here.
template <size_t N>
void put(char (&out)[N], const char* text) { manifest_put_text(out, N, text); }

// Serves one build at a time. The start call fills the plain fields before the thread exists, the
// thread has them while the state is running, and the main thread may touch them again once the
// state is done or failed. Only state and progress are read while the thread works, so only they
// are atomic.
struct BuildState {
    std::atomic<int32_t> state{kManifestIdle};
    std::atomic<float> progress{0.0f};
    GameManifest* manifest = nullptr;
    std::vector<ModInfoRow> mods;
    std::string disc_path;
    std::string cache_path;
    std::vector<uint8_t> dol;
    int32_t mods_enabled = 0;
    HashStats stats;
    // Stays set after the thread has finished, until manifest_build_wait joins it.
    SDL_Thread* thread = nullptr;
};

BuildState g_build;

int SDLCALL build_thread(void*) {
    // version and program_path stay null, so manifest_build falls back to its default version and
    // the running executable. Empty strings are passed as null because manifest_build tests the
    // pointers, not the text.
    ManifestInputs inputs{};
    inputs.disc_path = g_build.disc_path.empty() ? nullptr : g_build.disc_path.c_str();
    inputs.cache_path = g_build.cache_path.empty() ? nullptr : g_build.cache_path.c_str();
    inputs.dol = g_build.dol.empty() ? nullptr : g_build.dol.data();
    inputs.dol_size = g_build.dol.size();
    inputs.mods = g_build.mods.data();
    inputs.mod_count = static_cast<int32_t>(g_build.mods.size());
    inputs.mods_enabled = g_build.mods_enabled;
    manifest_build(inputs, g_build.manifest, &g_build.stats, &g_build.progress);
    const HashStats& s = g_build.stats;
    std::printf("[manifest] built in %.2f s (disc %.2f s%s; %d file(s) hashed, %d from the cache)%s%s\n", s.seconds,
                s.disc_seconds, s.disc_cached ? ", cached" : "", s.hashed, s.cached, s.error.empty() ? "" : ": ",
                s.error.c_str());
    // Only a disc that was asked for and could not be hashed fails the build. An unreadable mod or
    // program file leaves its sentence in stats.error, and the state still becomes done.
    const bool disc_known = !inputs.disc_path || g_build.manifest->disc_sha256[0];
    // Must stay the last use of g_build in this function: from this store on, the main thread may
    // read the manifest and the statistics.
    g_build.state.store(disc_known ? kManifestDone : kManifestFailed);
    return 0;
}

void first_error(HashStats* stats, const std::string& text) {
    if (stats->error.empty()) stats->error = text_cut_at_character(text, kHashErrorMax);
}

}  // namespace

// Call this, the poll and the wait from one thread, since the thread pointer has no lock. A start
// during a running build is ignored. A start after a finished one rebuilds into the same manifest,
// so a pointer from an earlier poll then shows the new contents.
void manifest_build_start() {
    if (g_build.state.load() == kManifestRunning) return;
    // The state changes just before the thread function returns, so a finished build still has a
    // thread to join before the fields below are refilled.
    manifest_build_wait();
    if (!g_build.manifest) {
        g_build.manifest = new (std::nothrow) GameManifest{};
        if (!g_build.manifest) {
            g_build.state.store(kManifestFailed);
            return;
        }
    }
    const ModSet* installed = mods_installed_set();
    // The first call has no buffer and only gives the count, the second fills the rows. The cap is
    // the size of the manifest's mod array: 130 enabled mods give 128 rows.
    const int32_t rows = std::min(mods_enabled_rows(installed, nullptr, 0), kManifestModsMax);
    g_build.mods.assign(static_cast<size_t>(rows), ModInfoRow{});
    mods_enabled_rows(installed, g_build.mods.data(), rows);
    g_build.mods_enabled = settings_find_descriptor(kModsEnabledKey) ? settings_get_int(kModsEnabledKey) : 1;
    const char* disc = disc_image_path();
    g_build.disc_path = disc ? disc : "";
    g_build.cache_path = hash_cache_path();
    size_t dol_size = 0;
    const uint8_t* dol = platform_dvd_main_dol(&dol_size);
    // Without a main.dol both ends are null, which gives an empty vector; build_thread then passes
    // a null dol and the manifest gets no table rows.
    g_build.dol.assign(dol, dol ? dol + dol_size : dol);
    g_build.stats = HashStats{};
    g_build.progress.store(0.0f);
    // Stored before the thread is created. Stored afterwards, it could overwrite the result of a
    // quick build, and polls would report running for ever.
    g_build.state.store(kManifestRunning);
    g_build.thread = SDL_CreateThread(build_thread, "manifest", nullptr);
    if (!g_build.thread) {
        g_build.stats.error = std::string("The check cannot be started: ") + SDL_GetError();
        g_build.state.store(kManifestFailed);
    }
}

// Returns -1 for failed, 0 for idle or running and 1 for done. With 1 the text may still hold a
// sentence about something that could not be read, so look at both.
int manifest_build_poll(const GameManifest** manifest, float* progress, char* text, size_t text_size) {
    if (text && text_size) text[0] = '\0';
    const int32_t state = g_build.state.load();
    if (state == kManifestFailed) {
        platform::write_error(text, text_size, "%s",
                              g_build.stats.error.empty() ? "The check failed." : g_build.stats.error.c_str());
        return -1;
    }
    if (state != kManifestDone) {
        if (progress) *progress = g_build.progress.load();
        return 0;
    }
    // Has to follow the build, because manifest_build clears the whole manifest. Rows are matched
    // by key, so repeated polls refresh the values and add no rows.
    manifest_behaviour_settings(g_build.manifest);
    if (manifest) *manifest = g_build.manifest;
    if (progress) *progress = 1.0f;
    if (!g_build.stats.error.empty()) platform::write_error(text, text_size, "%s", g_build.stats.error.c_str());
    return 1;
}

void manifest_build_wait() {
    if (!g_build.thread) return;
    SDL_WaitThread(g_build.thread, nullptr);
    g_build.thread = nullptr;
}

void manifest_behaviour_settings(GameManifest* manifest) {
    const char* mode = settings_find_descriptor(kEffectsModeKey) ? settings_get_choice_name(kEffectsModeKey) : "";
    // Without low memory for their work areas every effect runs as the stub whatever the setting says, and the
    // stub draws fewer random numbers: the peers must see that as they see the setting.
    if (!effect_work_memory_available()) mode = "stub";
    manifest_add_setting(manifest, kEffectsModeKey, "Battle effects", mode && mode[0] ? mode : "c");
    const char* stubbed = platform::env_switch_nonempty(platform::EnvSwitch::EffectStub);
    manifest_add_setting(manifest, "effects.stub_list", "Effect modules forced off (PORT_EFFECT_STUB)",
                         stubbed ? stubbed : "none");
    const char* forced = platform::env_switch_nonempty(platform::EnvSwitch::FxForceB);
    manifest_add_setting(manifest, "effects.force_b", "Effect module override (PORT_FX_FORCE_B)",
                         forced ? forced : "none");
    manifest_add_setting(manifest, "cheats", "Cheats",
                         cheats_enabled() ? "on" : cheats_locked() ? "off (locked)" : "off");
}

// Goes on after a failed step, so the caller gets whatever could be read, and returns 1 only when
// no error was noted. The manifest must be zeroed or hold valid contents: its mod count and file
// pointers are read to free the old lists before the memory is cleared.
int manifest_build(const ManifestInputs& inputs, GameManifest* manifest, HashStats* stats,
                   std::atomic<float>* progress) {
    HashStats own;
    HashStats* s = stats ? stats : &own;
    const uint64_t start = os_monotonic_ns();
    *s = HashStats{};
    manifest_free_files(manifest);
    std::memset(static_cast<void*>(manifest), 0, sizeof *manifest);
    manifest->format = kManifestFormat;
    put(manifest->version, inputs.version ? inputs.version : kDefaultVersion);
    put(manifest->platform, kPlatform);
    if (progress) progress->store(0.0f);

    if (inputs.disc_path) {
        char error[400] = {};
        int32_t cached = 0;
        char sha[kHashHexBytes];
        if (disc_hash_cached(inputs.disc_path, inputs.cache_path, sha, &manifest->disc_size, &manifest->disc_retail,
                             &cached, error, sizeof error))
            put(manifest->disc_sha256, sha);
        else
            first_error(s, error);
        s->disc_cached = cached != 0;
        s->disc_seconds = static_cast<double>(os_monotonic_ns() - start) / 1e9;
    }
    if (progress) progress->store(static_cast<float>(kDiscProgress));

    // The disc step above takes the cache file's path, not this object. Loading only now means
    // that anything that step put in the file is seen here.
    HashCache cache;
    HashCache* used_cache = nullptr;
    if (inputs.cache_path) {
        hash_cache_load(&cache, inputs.cache_path);
        used_cache = &cache;
    }
    std::string program = inputs.program_path ? inputs.program_path : "";
    if (program.empty()) os_executable_path(program);
    char sha[kHashHexBytes];
    if (hash_file_cached(used_cache, program.c_str(), sha, nullptr, s)) put(manifest->program_sha256, sha);
    else first_error(s, "The program's own file cannot be read.");

    if (inputs.dol) {
        // Both limits are tested so the index stays inside the manifest's array whichever constant
        // changes; at present 17 tables go into 24 rows.
        for (int32_t t = 0; t < kManifestDolTables && t < kManifestTablesMax; ++t) {
            ManifestTable& row = manifest->tables[manifest->table_count++];
            const DolTableDef& def = doldata_table_def(t);
            put(row.name, def.name && def.name[0] ? def.name : "?");
            doldata_table_sha256(t, inputs.dol, inputs.dol_size, row.sha256);
            char sha1[41];
            doldata_table_sha1(t, inputs.dol, inputs.dol_size, sha1);
            row.origin = doldata_origin_of(sha1, doldata_retail_sha1(t));
        }
    }
    manifest->mods_enabled = inputs.mods_enabled ? 1 : 0;
    for (int32_t i = 0; i < inputs.mod_count && i < kManifestModsMax; ++i) {
        const ModInfoRow& in = inputs.mods[i];
        ManifestMod& mod = manifest->mods[manifest->mod_count++];
        put(mod.folder, in.folder);
        put(mod.name, in.name[0] ? in.name : in.folder);
        put(mod.version, in.version);
        FolderHash hash;
        if (!folder_hash(used_cache, in.folder_path, &hash, s))
            first_error(s, std::string("The files of the mod \"") + mod.name + "\" cannot all be read" +
                               (hash.left_out.empty() ? "." : ": " + hash.left_out + "."));
        put(mod.digest, hash.digest);
        mod.file_count = static_cast<int32_t>(hash.files.size());
        mod.total_size = hash.total;
        // If this allocation fails the pointer stays null, which stands for a list that is not
        // known; the digest, count and total size above are kept.
        mod.files = new (std::nothrow) std::vector<ManifestFile>();
        if (mod.files) {
            mod.files->reserve(hash.files.size());
            for (const FolderFile& f : hash.files) {
                ManifestFile file{};
                file.path = f.path;
                file.size = f.size;
                put(file.sha256, f.sha256);
                mod.files->push_back(file);
            }
        }
    }
    if (used_cache) {
        hash_cache_save(&cache);
        hash_cache_free(&cache);
    }
    if (progress) progress->store(1.0f);
    s->seconds = static_cast<double>(os_monotonic_ns() - start) / 1e9;
    return s->error.empty() ? 1 : 0;
}

