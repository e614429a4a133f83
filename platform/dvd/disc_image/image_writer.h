#pragma once
// Writer of small GameCube disc images: a plain GCM from a game's identity, a
// main.dol and a tree of files, and the same image as CISO or GCZ. Used by tests
// and by tools that build test discs.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::dvd::disc_image {

struct DolSection {
    uint32_t address;
    std::vector<uint8_t> bytes;
};

struct DolLayout {
    std::vector<DolSection> text;   // at most 7
    std::vector<DolSection> data;   // at most 11
    uint32_t bss_address = 0;
    uint32_t bss_size = 0;
    uint32_t entry_point = 0;
};

// A DOL with the sections one after another from 0x100, each at a 32-byte boundary.
bool build_dol(const DolLayout& layout, std::vector<uint8_t>& out, std::string& error);

struct GcmFile {
    std::string path;   // "data/a.bin": components separated by "/"
    std::vector<uint8_t> data;
    // A large file that is mostly zeros, kept without them: `length` bytes (0: data's
    // size), data at its start and each piece's bytes at the piece's offset.
    struct Piece {
        uint64_t offset;
        std::vector<uint8_t> bytes;
    };
    uint64_t length = 0;
    std::vector<Piece> pieces = {};

    uint64_t size() const;
};

struct GcmContent {
    std::string game_code;    // 4 characters: console, game, country ("GQWE")
    std::string maker_code;   // 2 characters ("Z9")
    std::string title;
    uint8_t disc_number = 0;
    uint8_t version = 0;
    std::vector<uint8_t> main_dol;   // a whole DOL (see build_dol)
    std::vector<GcmFile> files;
    uint32_t file_alignment = 0x8000;   // a power of two, at least 4
    uint64_t image_bytes = 0;           // 0: end just after the last file; else pad to this size
    bool junk_padding = false;          // fill unused areas with junk, as pressed discs do
};

bool write_gcm(const GcmContent& content, std::vector<uint8_t>& out, std::string& error);
// The same image written straight to a file (replacing it) without holding it in
// memory: what no file covers is left as holes where the file system allows, so a
// disc with large, mostly empty archives costs little time and room.
bool write_gcm_file(const GcmContent& content, const std::string& path, std::string& error);

// The same plain image as CISO (all-zero blocks left out but the last, which ends
// with the image, so that the CISO keeps its size) or GCZ (zlib blocks,
// stored raw where compression does not pay).
bool write_ciso(const std::vector<uint8_t>& plain, uint32_t block_bytes, std::vector<uint8_t>& out,
                std::string& error);
bool write_gcz(const std::vector<uint8_t>& plain, uint32_t block_bytes, std::vector<uint8_t>& out, std::string& error);

// Saves an image (or anything) to a file, replacing it; false with a sentence.
bool write_image_file(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

}  // namespace platform::dvd::disc_image
