#pragma once
// The moddata self-test group's shared pieces: applying a data document to the live
// tables, its refusals, the group's random generator, its fixture writers, the
// retail-only skip line, and the sub-steps kept in files of their own. Main thread only.
#include <cstddef>
#include <cstdint>
#include <string>

#include "port/src/mods/mod_catalog.h"
#include "port/src/selftest/selftest_report.h"

constexpr size_t kSelftestDataMessageBytes = 300;

// Applies a document's entries to the live tables and text bank: the number refused
// (1000 when it does not parse), the first refusal's text in first.
int selftest_apply_data(const char* text, char* first, size_t first_size);
// A document refused with a first refusal holding piece (and piece2); the disc's
// tables and text bank are installed again afterwards.
bool selftest_data_refuses(const char* text, const char* piece, const char* piece2 = nullptr);
// xorshift32 shared by the fuzzer and the event-block mutations, so both are the same on every run.
uint32_t selftest_random();
void selftest_data_write_file(const std::string& root, const std::string& relative, const void* bytes, size_t size);
void selftest_data_write_text(const std::string& root, const std::string& relative, const char* text);
ModInfo selftest_data_mod_info(const ModCatalog* catalog, const char* folder);

// Whether the disc's main.dol is the retail one; otherwise prints the line that
// skips the check named by text, saying why (counted neither as passed nor as failed).
bool selftest_moddata_retail_or_skip(SelftestReporter& r, const char* text);

// Sub-steps of the group, in the order the group runs them.
void selftest_moddata_table_values(SelftestReporter& r);
void selftest_moddata_text(SelftestReporter& r);
void selftest_moddata_records(SelftestReporter& r, const std::string& root);
void selftest_moddata_events(SelftestReporter& r, const std::string& root);
void selftest_moddata_dol_events(SelftestReporter& r);
