// libFuzzer target for game check messages from peers and replays: any bytes
// parsed as a manifest, held as the online session holds the other player's. A
// parsed manifest keeps within its limits, writes a text that parses back to the
// same text, and is compared with this game's as the game check does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/sha.h"
#include "port/src/lockstep/game_check.h"
#include "port/src/mods/manifest.h"

namespace {

// Most inputs would stop at the closing hash: half the runs seal the body first.
std::string sealed(const uint8_t* data, size_t size) {
    std::string body(reinterpret_cast<const char*>(data), size);
    if (body.empty() || body.back() != '\n') body += '\n';
    char hex[65];
    platform::sha256_hex(body.data(), body.size(), hex);
    return body + "end\t" + hex + "\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The other player's check lives on the heap with its file lists, freed with them.
    const ManifestPtr other = manifest_new();
    if (!other) return 0;
    GameManifest& manifest = *other;
    static GameManifest again;
    static GameManifest mine;
    static GameCheckResult result;
    const std::string text = size && (data[0] & 1) ? sealed(data + 1, size - 1)
                                                   : std::string(reinterpret_cast<const char*>(data), size);
    char error[200];
    if (!manifest_parse(text.data(), text.size(), &manifest, error, sizeof error)) return 0;
    if (manifest.table_count > kManifestTablesMax || manifest.mod_count > kManifestModsMax ||
        manifest.setting_count > kManifestSettingsMax)
        std::abort();
    for (int32_t i = 0; i < manifest.mod_count; ++i)
        if (manifest.mods[i].files && static_cast<int32_t>(manifest.mods[i].files->size()) > manifest.mods[i].file_count)
            std::abort();
    if (manifest.format == kManifestFormat) {
        size_t length = 0;
        char* written = manifest_to_text(manifest, true, &length);
        if (!written || !manifest_parse(written, length, &again, error, sizeof error)) std::abort();
        size_t length_again = 0;
        char* rewritten = manifest_to_text(again, true, &length_again);
        if (!rewritten || length_again != length || std::memcmp(written, rewritten, length) != 0) std::abort();
        std::free(written);
        std::free(rewritten);
        manifest_free_files(&again);
    }
    gamecheck_compare(mine, manifest, "Bob", &result);
    gamecheck_compare(manifest, manifest, "Bob", &result);
    std::free(gamecheck_report_text(mine, &manifest, &result));
    return 0;
}
