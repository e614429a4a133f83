#pragma once
// The text bank: every message the game shows, as 16-bit glyph words. The disc's
// 4,791 messages first, then room for mods and new content. Main thread only.
#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int32_t kTextBankCount = 144040;

void textbank_install();
void textbank_ensure();
int32_t textbank_count();
int32_t textbank_disc_count();
int32_t text_get_message(int32_t max, uint16_t* codes, int32_t id);
int32_t textbank_get(int32_t id, uint16_t* codes, int32_t max);
int textbank_set(int32_t id, const char* text, const uint16_t* codes, int32_t count, int full_width);
// The message's codes where the bank stores them, as the game's decoder reads them
// (a self test writes a reference node there by hand); null for an id outside the bank.
uint16_t* textbank_stored_codes(int32_t id);
int textbank_set_text(int32_t id, const char* text, const uint16_t* codes, int32_t count);
int textbank_alias(int32_t id, int32_t from);
int textbank_check_text(const char* text, char* error, size_t error_size);
int32_t textbank_encode(const char* text, uint16_t* codes, int32_t max, int full_width);
size_t textbank_to_text(int32_t id, char* text, size_t size, int* exact);
int32_t textbank_write_mod_file(FILE* file);
