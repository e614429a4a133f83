#pragma once
// The mods self-test group's shared pieces: its fixture folder, its reporter and
// the file writers of its test mods. Main thread only.
#include <cstddef>
#include <cstdint>
#include <string>

#include "port/src/mods/mod_data.h"
#include "port/src/selftest/selftest_report.h"

struct ModCatalog;
struct ModSet;

struct SelftestModsContext {
    std::string root;            // the fixture folder, no trailing separator
    SelftestReporter* report;
    uint8_t tpl[128];
    size_t tpl_size;
    uint8_t sbl[512];
    size_t sbl_size;
};

void selftest_write_file(const SelftestModsContext& c, const std::string& relative, const void* bytes, size_t size);
void selftest_write_text(const SelftestModsContext& c, const std::string& relative, const char* text);
void selftest_write_pattern(const SelftestModsContext& c, const std::string& relative, size_t size, uint8_t seed);
void selftest_write_padded(const SelftestModsContext& c, const std::string& relative, const void* bytes, size_t size,
                           size_t padded);
bool selftest_disc_file_length(const char* path, uint32_t* length);
int32_t selftest_mod_index(const ModCatalog* catalog, const char* folder);
// Resolves and installs a set; the install keeps its own hold, so the set goes when a later
// install replaces it.
void selftest_install_mods(const ModCatalog* catalog, const char* order, const char* disabled, int32_t enabled);
// A group's fixture folder "<temp>talvor_qz_<name>_<seed>" (seed: the process clock and
// the time), removed and made afresh; false after the failed check "<label>: no temp folder".
bool selftest_fixture_folder(SelftestReporter& report, const char* label, const char* name, char* root, size_t size);
// One entry written as "[table]\nkey = value\n" (value in TOML), read and translated as a
// mod's data file would be: the translation's result with its edits, or 0 with the
// reader's or the translation's error.
int selftest_text_entry(const char* table, const char* key, const char* value, ModDataEditList* edits, char* error,
                        size_t error_size);
bool selftest_mod_has_message(const ModCatalog* catalog, int32_t mod, int32_t severity, const char* piece);
// Whether one of the set's conflict texts contains the piece.
bool selftest_set_has_conflict(const ModSet* set, const char* piece);
// Whether message id m reads as the text (no message: no).
bool selftest_message_reads(int32_t message, const char* text);
// Whether the mod has a refusal containing piece; the one found is shown as a detail line.
bool selftest_mod_error(SelftestReporter& report, const ModCatalog* catalog, int32_t mod, const char* piece);
// The mod was found with this many refusals and, unless files is negative, this many files.
bool selftest_mod_counts(const ModCatalog* catalog, int32_t mod, int32_t refused, int32_t files);
// A table of the game in the mod format, as --dump-data writes it; empty without a temporary file.
std::string selftest_table_text(const char* table, int32_t* sections = nullptr);

// The sub-steps after the scan: load order, conflicts and patched reads; they free the catalogue.
void selftest_mods_load_order(SelftestModsContext& c, ModCatalog* catalog);
// The new arenas group's last part: mods that require each other's arenas.
void selftest_new_arenas_requires(SelftestModsContext& c);
// Two synthetic mods over the real disc's files and records, read the game's way.
void selftest_mods_real_disc(SelftestModsContext& c);
// The Mods page's services on the test mods, then the movie check.
void selftest_mods_page_and_movies(SelftestModsContext& c);
