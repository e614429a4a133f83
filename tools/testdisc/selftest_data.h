#pragma once
// The files of the test disc that the built-in self test reads and that are not
// the retail disc's own data: the sound cue archive, and the mission scripts,
// terrain and world map files that the byte-order checks load.
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"

namespace testdisc {

inline constexpr const char* kCueArchivePath = "sd_intr/SECTL.MRG";

inline constexpr const char kMissionStoryLetters[3] = {'a', 'v', 'l'};
inline constexpr int kMissionScriptCounts[3] = {23, 22, 11};
inline constexpr int kMapFiles = 26;

// Mission script n of a story ("a01.lsc" is story 0, number 1): a valid script in the
// console's byte order with a few commands of each kind (messages, a goto, a marker,
// a command with a data record, signed fields, branches, a side and unit), the rest
// skipped.
std::vector<uint8_t> build_mission_script(int story, int number);
// Terrain file k ("map%03d_map_%03d.dat"): finite heights and a tail of ids.
std::vector<uint8_t> build_terrain(int k);
// World map file k ("map%03dW.dat"): 309 big-endian floats.
std::vector<uint8_t> build_world_map(int k);

// 248 cue tables of 256 bytes, each ending at its first entry (type 15).
std::vector<uint8_t> build_cue_archive();
void add_selftest_files(std::vector<platform::dvd::disc_image::GcmFile>& files);

}  // namespace testdisc
