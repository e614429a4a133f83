#pragma once
// The files of the test disc that the built-in self test reads and that are not
// the retail disc's own data: the sound cue archive, and the terrain and world map
// files that the byte-order checks load (the mission scripts are disc_missions.h's).
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"

namespace testdisc {

inline constexpr const char* kCueArchivePath = "sd_intr/SECTL.MRG";
inline constexpr const char* kBannerPath = "opening.bnr";
inline constexpr size_t kBannerBytes = 6496;

inline constexpr int kMapFiles = 26;

// Terrain file k ("map%03d_map_%03d.dat"): finite heights and a tail of ids; map 16
// has a wall cell amid cells of arena 10 (cells 25 to 28 of rows 10 to 12).
inline constexpr int kCornerMap = 16;
inline constexpr size_t kCornerWallRow = 11;
inline constexpr size_t kCornerWallColumn = 26;
inline constexpr uint8_t kCornerArena = 10;
inline constexpr uint8_t kWallCell = 99;
std::vector<uint8_t> build_terrain(int k);
// World map file k ("map%03dW.dat"): 309 big-endian floats.
std::vector<uint8_t> build_world_map(int k);

inline constexpr const char* kSystemArchivePath = "Texture/SYSTEM.MRG";
inline constexpr const char* kPictureArchivePath = "Texture/PICTURE.MRG";
inline constexpr const char* kEffectArchivePath = "Texture/EFFECT.MRG";
// The battle effect textures: one TPL of 66 images in the archive's 212864 bytes.
inline constexpr uint32_t kEffectArchiveBytes = 212864;
// Marshal portraits (57 records of 6,208 bytes) and base icons (18 of 6,208): each
// record a TPL of one clear image, so that the game loads what it reads and draws nothing.
inline constexpr uint32_t kIconRecordBytes = 6208;
inline constexpr std::pair<const char*, uint32_t> kClearIconArchives[] = {{"Texture/GENERAL.MRG", 57},
                                                                          {"Texture/BASE.MRG", 18}};
// The event pictures (nine, ending at 1,921,344 bytes), which no run of the test disc shows.
inline constexpr std::pair<const char*, uint32_t> kEmptyTextureArchives[] = {{"Texture/EVENT.MRG", 1921344}};
inline constexpr int kEffectTextures = 66;

// One image of a test TPL; formats 0 (I4), 3 (IA8), 5 (RGB5A3), 8 (C4), 9 (C8) and 14
// (CMPR), with a palette of RGB5A3 colours when palette_entries is not 0.
struct TplImageSpec {
    uint16_t width;
    uint16_t height;
    uint32_t format;
    uint16_t palette_entries;
    // One value a texel in rows from the top (an index, an intensity or an RGB5A3
    // word), and the palette's colours; left empty, both are filled from the seed.
    std::vector<uint16_t> texels = {};
    std::vector<uint16_t> palette = {};
    uint32_t wrap_s = 0, wrap_t = 0;  // 0 clamp, 1 repeat
    uint32_t filter = 1;              // both filters: 0 nearest, 1 linear
};
// A TPL file of the images, texels filled from seed.
std::vector<uint8_t> build_tpl(const std::vector<TplImageSpec>& images, uint8_t seed);
// The system textures at the game's member offsets: member 0 has 12 images (the
// three window frames first, each with a palette, and the loading mark's),
// member 1 five (the fifth the cursor box's edge), member 2 a 640 x 480 image and
// 19 small ones, the others one.
std::vector<uint8_t> build_system_archive();
// 188 monster pictures of 4672 bytes: 96 x 96 CMPR, texels at 0x40.
std::vector<uint8_t> build_picture_archive();

// The battle effect textures, 16 x 16 I4 images.
std::vector<uint8_t> build_effect_archive();

// 248 cue tables of 256 bytes, each with three cues (types 0 to 3, group sounds
// 0x9000 to 0x907F) and then the end (type 15).
std::vector<uint8_t> build_cue_archive();
void add_selftest_files(std::vector<platform::dvd::disc_image::GcmFile>& files);

}  // namespace testdisc
