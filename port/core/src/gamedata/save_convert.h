#pragma once
// Save files of earlier builds and other monster caps turned into the current
// form (version 3, cap 10,000). The source bytes are never changed. Any thread
// (no shared state).
#include <cstddef>
#include <cstdint>

constexpr size_t kSaveHeaderBytes = 0x4400;
constexpr uint32_t kSaveDataBytes = 279488;
constexpr int32_t kSaveCap = 10000;
constexpr int32_t kSaveVersion = 3;

struct SaveLayout {
    int32_t version;
    int32_t cap;
    int32_t extra_ids;
    size_t rank_entry;
    size_t formation;
    size_t skill;
    size_t roster;
    size_t marshals;
    size_t formations;
    size_t keys;
    size_t slot;
    uint32_t data;
};

SaveLayout save_layout(int32_t version, int32_t cap);
int save_layout_check();
uint16_t save_checksum_data(const uint8_t* data, size_t size);
int32_t save_convert_data(const uint8_t* source, const SaveLayout& layout, uint8_t* destination);
// 1 with a new buffer (freed with free), 0 when the file is current, -1 with a sentence.
int save_convert_file(const uint8_t* file, size_t size, uint8_t** out, size_t* out_size, int32_t* out_version,
                      char* error, size_t error_size);
