#pragma once
// The mods self-test group's shared pieces: its fixture folder, its reporter and
// the file writers of its test mods. Main thread only.
#include <cstddef>
#include <cstdint>
#include <string>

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
bool selftest_mod_has_message(const ModCatalog* catalog, int32_t mod, int32_t severity, const char* piece);
// Whether one of the set's conflict texts contains the piece.
bool selftest_set_has_conflict(const ModSet* set, const char* piece);
// Whether message id m reads as the text (no message: no).
bool selftest_message_reads(int32_t message, const char* text);

// The sub-steps after the scan: load order, conflicts and patched reads; they free the catalogue.
void selftest_mods_load_order(SelftestModsContext& c, ModCatalog* catalog);
// The Mods page's services on the test mods, then the movie check.
void selftest_mods_page_and_movies(SelftestModsContext& c);
