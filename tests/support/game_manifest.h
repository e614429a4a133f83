#pragma once
// A small game manifest for the game check's views: one disc table, no mods and
// the battle effects setting, so that each section can be made to differ.
#include <cstring>
#include <memory>

#include "port/src/mods/manifest.h"

namespace test_support {

inline std::unique_ptr<GameManifest> this_game_manifest() {
    auto m = std::make_unique<GameManifest>();
    std::memset(static_cast<void*>(m.get()), 0, sizeof *m);
    m->format = 1;
    std::strcpy(m->version, "v0.1.0");
    std::memset(m->program_sha256, '1', 64);
    std::strcpy(m->platform, "linux");
    std::memset(m->disc_sha256, '2', 64);
    m->table_count = 1;
    std::strcpy(m->tables[0].name, "monsters");
    std::memset(m->tables[0].sha256, '3', 64);
    manifest_add_setting(m.get(), "effects.mode", "Battle effects", "c");
    return m;
}

}  // namespace test_support
