#pragma once
// Whether the game's movie player can play a replacement THP movie within its
// fixed buffer arena: the header, the component table and every frame header are
// read; no picture or sound is decoded. Any thread.
#include <cstddef>
#include <cstdint>

constexpr uint64_t kThpArenaBytes = 13041664;
constexpr uint64_t kThpPlayerOwnBytes = 11200;

int thp_movie_check(const char* host_path, uint64_t file_size, char* text, size_t text_size);
