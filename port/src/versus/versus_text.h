#pragma once
// The versus session as a small text of "key = value" lines (the --versus file and
// what replays store), and the one-line team text "marshal@level; id@level[+card...],
// id@level, id@level" that the file and the online menus use. Readers answer 1, or
// 0 with one sentence in msg and the output untouched; writers answer the text's
// length, or -1 when it does not fit with its terminator.
#include <cstddef>
#include <cstdint>

#include "port/src/versus/versus_model.h"

constexpr size_t kVersusSessionFileMax = 65536;

int versus_session_parse(const char* text, VersusSession* session, char* msg, int size);
int versus_session_load(const char* path, VersusSession* session, char* msg, int size);
int versus_session_format(const VersusSession* session, char* buf, int size);
int versus_team_parse(const char* text, VersusTeam* team, char* msg, int size);
int versus_team_format(const VersusTeam* team, char* buf, int size);

// Shared with other readers of this format: a number with automatic base, consumed
// whole and within low..high; a switch (1/on/true/yes, 0/off/false/no).
bool versus_read_number(const char* text, unsigned long low, unsigned long high, unsigned long* out);
bool versus_read_switch(const char* text, uint8_t* out);
