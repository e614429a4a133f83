#pragma once
// Sound packs in the disc's big-endian layout, as the game's sound driver reads
// them: the group pack (banks of one-shot sounds) and the stream pack (two-channel
// streams). Every sound is a square wave at full scale.
#include <cstdint>
#include <map>
#include <vector>

namespace testdisc {

struct PackSound {
    uint32_t rate = 32000;
    uint16_t loop = 0;
    uint16_t format = 0;      // 0 DSP ADPCM
    uint32_t frames = 64;     // ADPCM frames of 14 samples
    uint16_t class_id = 0;
    uint16_t priority = 10;
    uint16_t volume = 100;
    uint16_t pan = 64;
    uint16_t surround = 0;
    uint32_t declared_end = 0;  // when not 0, the entry's end field instead of the data's
    bool silent = false;        // zero samples in place of the square wave
};

struct PackBank {
    std::vector<PackSound> sounds;
    uint32_t declared_size = 0;  // when not 0, the header's size field instead of the data's
};

struct PackStream {
    PackSound channel;
    uint32_t flags = 0;
};

// Keyed by bank or stream number.
std::vector<uint8_t> group_pack(const std::map<int, PackBank>& banks);
std::vector<uint8_t> stream_pack(const std::map<int, PackStream>& streams);

// The banks a battle puts into group slots 1 to 6.
inline constexpr int kBattleBanks[6] = {55, 82, 85, 5, 104, 62};
inline constexpr int kMonsterBanks = 187;

// The test disc's packs: the common bank (188, group slot 0) of seven sounds, whose
// sound 0 (id 0x9000) is a one-shot of about a second and the others short ones (the
// menu's sounds up to the cursor's 0x9006; those past 0x9001 silent), bank 0 (slot 7),
// the battle banks with one short sound each, and no streams.
std::vector<uint8_t> test_disc_group_pack();
std::vector<uint8_t> test_disc_stream_pack();
// The synthetic test disc's stream pack: the title jingle's two looping streams
// (2 and 3, which sound 0x103D prepares and 0x1001 starts), 5.4 s each.
inline constexpr uint32_t kJingleFrames = 0x3000;
std::vector<uint8_t> test_disc_jingle_stream_pack();

// Where the driver looks for them on the disc.
inline constexpr const char* kGroupPackPath = "sd_intr/grp.pac";
inline constexpr const char* kStreamPackPath = "sd_strm/str.pac";

}  // namespace testdisc
