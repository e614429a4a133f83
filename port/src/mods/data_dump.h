#pragma once
// --dump-data: the game's own tables, text and event scripts written as the
// files a mod would write. Main thread only.
#include <cstdint>
#include <cstdio>

#include "port/src/mods/moddata_schema.h"

int32_t moddata_dump_tables(const char* folder);
int moddata_dump_new_content(const char* folder);
int32_t moddata_write_table(FILE* file, const char* table_name);
void moddata_write_members(FILE* file, const ModDataMemberList& list, uint8_t* record, const char* prefix,
                           uint32_t first_id);
void moddata_write_values(FILE* file, const ModDataMember& member, const uint8_t* element, const uint8_t* record,
                          int32_t count, uint32_t stride);
void moddata_write_message(FILE* file, int32_t message);

// The tool mode's two steps: the disc's tables, then what the installed mods add.
int32_t dump_game_tables(const char* folder);
int32_t dump_mod_tables(const char* folder);
