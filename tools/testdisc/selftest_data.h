#pragma once
// The files of the test disc that the built-in self test reads and that are not
// the retail disc's own data: the sound cue archive, and the mission scripts,
// terrain and world map files that the byte-order checks load.
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"

namespace testdisc {

inline constexpr const char* kCueArchivePath = "sd_intr/SECTL.MRG";

// 248 cue tables of 256 bytes, each ending at its first entry (type 15).
std::vector<uint8_t> build_cue_archive();
void add_selftest_files(std::vector<platform::dvd::disc_image::GcmFile>& files);

}  // namespace testdisc
