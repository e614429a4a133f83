#pragma once
// The files of a disc image checked as the game would read them, without a digest:
// every file of its table lies inside the image and reads whole, and one of a kind
// whose size the game knows (mission scripts, terrain and world map files) has that
// size, and a mission script is one the hub can play (gets through to its briefing).
// Any thread: the check opens the image on its own handle.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A file the game could not use, and why ("is 1300 bytes long, where a world map file has 1236").
struct DiscFileFault {
    std::string path;
    std::string why;
};

struct DiscFilesCheck {
    size_t files = 0;       // files of the table checked
    size_t sized = 0;       // of those, files whose size the game knows
    std::vector<DiscFileFault> faults;
};

// Walks the table of the image at `path`; false with a sentence when the image or its
// table cannot be opened. The faults are in table order.
// A `stop` set from another thread ends the walk early with false and "Stopped.".
bool disc_check_files(const char* path, DiscFilesCheck* out, char* message, size_t size,
                      const std::atomic<bool>* stop = nullptr);
// One fault as a sentence's part: "\"map000W.dat\" is 1300 bytes long, where ...".
std::string disc_file_fault_text(const DiscFileFault& fault);
// What the faults mean to a player: that the game cannot go on where it needs those files.
// Past `named_at_most` faults the rest are counted, not named.
std::string disc_files_verdict(const DiscFilesCheck& check, size_t named_at_most = SIZE_MAX);
