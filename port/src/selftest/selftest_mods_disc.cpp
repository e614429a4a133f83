// The mods group over the real disc: two synthetic mods replace files and
// records of the disc, and every read goes the game's way (its request queue,
// the disc layer's overlay, the record patcher and the byte-order conversion of
// loaded files). A replacement the same size, smaller and larger than the
// disc's file, reads past the old and new end, a replaced record inside a read
// of several, a record appended past an archive's end, a file only the mod has,
// the overlay's statistics, and the disc's bytes back once the mods are gone.
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/byte_order.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/host/os_layer.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_install.h"
#include "port/src/mods/mod_set.h"
#include "port/src/selftest/selftest_dvd.h"
#include "port/src/selftest/selftest_mods.h"

namespace {

// The name the game's own loader asks for; the disc's file tree matches names exactly.
constexpr char kWorldMap[] = "map000W.dat";
constexpr char kMinimaps[] = "Texture/MINIMAP.MRG";
constexpr char kBanner[] = "opening.bnr";
constexpr char kCues[] = "sd_intr/SECTL.MRG";
constexpr char kNewFile[] = "selftest/new.bin";

constexpr uint32_t kWorldMapId = 0x40000001, kNewFileId = 0x40000009;
constexpr uint32_t kMinimapRangeId = 0x30000001, kMinimapRecordId = 0x30000002, kMinimapStraddleId = 0x30000005;
constexpr uint32_t kBannerWholeId = 0x30000003, kBannerRangeId = 0x30000004;
constexpr uint32_t kCuesWholeId = 0x20000001, kCuesSlotId = 0x20000002;

// 309 floats of 4 bytes make 1236, so the mod's file has exactly the length of the disc's file and
// this case tests changed contents without a changed size.
constexpr uint32_t kWorldMapBytes = 1236, kWorldMapFloats = 309;
constexpr uint32_t kMinimapBytes = 0x1240;  // one record
constexpr uint32_t kBannerDiscBytes = 6496, kBannerSmall = 1000, kBannerLarge = 300000;
// 0xF800 bytes are 248 slots of 256, numbered 0 to 247. Slot 250 starts at 250 * 256 = 64000
// (0xFA00) and ends at 0xFB00, which leaves slots 248 and 249 as a gap that no file fills.
constexpr uint32_t kCuesDiscBytes = 0xF800, kCuesGrownBytes = 0xFB00, kCueSlotBytes = 256, kCueSlot = 250;
constexpr uint32_t kCueModBytes = 64, kNewFileBytes = 123;
// The seeds differ from file to file, so bytes served from the wrong replacement at the same
// offset fail the pattern check.
constexpr uint8_t kSmallSeed = 51, kLargeSeed = 17, kCueSeed = 90, kNewFileSeed = 66;
// Laid down before a ranged read. It is not zero, so zeros found afterwards were written by the
// read and not left over from the buffer.
constexpr uint8_t kUntouched = 0xEE;

// Byte i must be seed + i, cut to eight bits, so the sequence repeats after 256 bytes. A piece
// that starts k bytes into a file is checked with seed + k: seed 51 at offset 960 gives 1011,
// which is 243 as a byte. An empty range passes.
bool is_pattern(const uint8_t* bytes, size_t n, uint8_t seed) {
    for (size_t i = 0; i < n; ++i)
        if (bytes[i] != static_cast<uint8_t>(seed + i)) return false;
    return true;
}

bool all_zero(const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

// A whole file through the queue into a buffer of the game's heap, copied out and freed.
bool read_whole(const char* path, uint32_t id, std::vector<uint8_t>* bytes) {
    SelftestDvdNote note{};
    // No destination and a size of -1 ask for the whole file; the buffer then comes back in the
    // note, and freeing it falls to this function.
    const int ok = selftest_dvd_request_wait(path, id, nullptr, -1, 0, &note);
    // Emptied whatever the outcome, because callers reuse one vector: after a failed read it must
    // not still hold the previous file.
    bytes->clear();
    // Depends on the buffer and not on ok, so a buffer that came with a failed request is freed as
    // well.
    if (note.destination) {
        const auto* p = static_cast<const uint8_t*>(note.destination);
        bytes->assign(p, p + note.size);
        os_heap_free(note.destination);
    }
    return ok != 0 && note.destination != nullptr;
}

// size bytes at offset into a buffer of the untouched byte.
bool read_range(const char* path, uint32_t id, uint32_t offset, uint32_t size, std::vector<uint8_t>* bytes) {
    bytes->assign(size, kUntouched);
    SelftestDvdNote note{};
    // Success also needs the note to report the full requested size, so a read that crosses the
    // end of a replacement must still count as complete, with the missing part filled.
    return selftest_dvd_request_wait(path, id, bytes->data(), static_cast<int32_t>(size),
                                     static_cast<int32_t>(offset), &note) &&
           note.size == size;
}

// Needs a whole record of 0x1240 readable bytes. The mod's bytes come from a 128-byte array, so
// the length of the zero tail stays positive.
bool holds_texture(const SelftestModsContext& c, const uint8_t* record) {
    return std::memcmp(record, c.tpl, c.tpl_size) == 0 && all_zero(record + c.tpl_size, kMinimapBytes - c.tpl_size);
}

void install(const ModCatalog* catalog, const char* order, const char* disabled, int32_t enabled) {
    mods_install(nullptr);
    selftest_install_mods(catalog, order, disabled, enabled);
}

// Both mods carry opening.bnr, in different sizes, while the rest comes from real1 alone. With
// both enabled the later one wins the banner; disabling real2 brings out real1's large one without
// writing new files.
void write_real_mods(const SelftestModsContext& c) {
    uint8_t floats[kWorldMapBytes];
    // Multiples of 1.5 up to 462 are exact in a float, so the reader can compare with ==. They are
    // stored big-endian to show that a mod's bytes pass through the conversion of loaded files.
    for (uint32_t i = 0; i < kWorldMapFloats; ++i)
        platform::store_be32(floats + 4 * i, std::bit_cast<uint32_t>(1.5f * static_cast<float>(i)));
    selftest_write_file(c, std::string("real/mods/real1/files/") + kWorldMap, floats, sizeof floats);
    // The archive's name becomes a folder and the file name gives the record's number: 002.tpl
    // replaces record 2, as 250.bin below fills slot 250.
    selftest_write_file(c, "real/mods/real1/files/Texture/MINIMAP.MRG/002.tpl", c.tpl, c.tpl_size);
    selftest_write_pattern(c, "real/mods/real1/files/opening.bnr", kBannerLarge, kLargeSeed);
    selftest_write_pattern(c, "real/mods/real1/files/sd_intr/SECTL.MRG/250.bin", kCueModBytes, kCueSeed);
    selftest_write_pattern(c, "real/mods/real1/files/selftest/new.bin", kNewFileBytes, kNewFileSeed);
    selftest_write_pattern(c, "real/mods/real2/files/opening.bnr", kBannerSmall, kSmallSeed);
}

// What the disc itself holds, read before any mod is installed.
struct DiscCopy {
    // Record 1 sits at index 0 of minimaps, so record n starts at (n - 1) * 0x1240 here and not at
    // its offset in the archive.
    std::vector<uint8_t> world_map, minimaps;  // minimap records 1 to 3
};

// Must run while no set is installed, since its reads are the reference for the later comparisons
// with the disc. The catalogue is already scanned, but nothing in it is active until a set is
// installed.
void before_the_mods(SelftestReporter& r, const ModCatalog* catalog, DiscCopy* disc) {
    r.check(mods_catalog_count(catalog) == 2, "loader: two synthetic mods for the real disc");
    r.check(read_whole(kWorldMap, kWorldMapId, &disc->world_map) && disc->world_map.size() == kWorldMapBytes,
            "loader: MAP000W.DAT from the disc (1236 bytes)");
    r.check(read_range(kMinimaps, kMinimapRangeId, kMinimapBytes, 3 * kMinimapBytes, &disc->minimaps),
            "loader: records 1..3 of MINIMAP.MRG from the disc");
    std::vector<uint8_t> banner;
    r.check(read_whole(kBanner, kBannerWholeId, &banner), "loader: opening.bnr from the disc");
    r.check(banner.size() == kBannerDiscBytes, "loader: opening.bnr has 6496 bytes on the disc");
}

void both_mods(SelftestReporter& r, const DiscCopy& disc) {
    std::vector<uint8_t> bytes;
    r.check(mods_have_file_overrides() == 1, "loader: mods installed");
    r.check(read_whole(kWorldMap, kWorldMapId, &bytes) && bytes.size() == kWorldMapBytes,
            "whole file: MAP000W.DAT is read through the overlay (same size)");
    // Starts false when the size is wrong, so the loop does not run over a short buffer; after
    // that the first wrong value ends it.
    bool floats = bytes.size() == kWorldMapBytes;
    for (uint32_t i = 0; floats && i < kWorldMapFloats; ++i) {
        float value;
        std::memcpy(&value, bytes.data() + 4 * i, sizeof value);
        floats = value == 1.5f * static_cast<float>(i);
    }
    r.check(floats, "whole file: the mod's big-endian floats arrive in host order (the same conversion the disc's "
                    "bytes get)");
    r.check(bytes != disc.world_map, "whole file: the bytes differ from the disc's file");
    r.check(mods_file_override_size(kBanner) == kBannerSmall,
            "whole file: the later mod's opening.bnr wins (1000 bytes)");
    r.check(read_whole(kBanner, kBannerWholeId, &bytes) && bytes.size() == kBannerSmall &&
                is_pattern(bytes.data(), kBannerSmall, kSmallSeed),
            "whole file: a smaller replacement - the game sees 1000 bytes and reads the mod's content");
    // The read covers 960 to 1023 while the file ends at 1000: 40 bytes come from the mod,
    // beginning with 243, and the other 24 must be zeros.
    constexpr uint32_t kTailAt = 960, kTailBytes = 64, kTailInFile = kBannerSmall - kTailAt;
    r.check(read_range(kBanner, kBannerRangeId, kTailAt, kTailBytes, &bytes) &&
                is_pattern(bytes.data(), kTailInFile, static_cast<uint8_t>(kSmallSeed + kTailAt)) &&
                all_zero(bytes.data() + kTailInFile, kTailBytes - kTailInFile),
            "whole file: a read that runs past the new end is cut at the new length and zero filled");
}

void first_mod_alone(SelftestReporter& r, const SelftestModsContext& c, const DiscCopy& disc) {
    std::vector<uint8_t> bytes;
    const bool large = read_whole(kBanner, kBannerWholeId, &bytes) && bytes.size() == kBannerLarge;
    r.check(large, "whole file: a larger replacement - the game sees 300000 bytes (the disc's file has 6496)");
    // 256 bytes are one full turn of the pattern. The last byte is 17 + 299999 cut to eight bits,
    // which is 240; it is looked at only when the size was right.
    r.check(large && is_pattern(bytes.data(), kCueSlotBytes, kLargeSeed) &&
                bytes[kBannerLarge - 1] == static_cast<uint8_t>(kLargeSeed + kBannerLarge - 1),
            "whole file: the first and the last byte of the larger file are the mod's");
    constexpr uint32_t kFarAt = 250000, kFarBytes = 200;
    r.check(read_range(kBanner, kBannerRangeId, kFarAt, kFarBytes, &bytes) &&
                is_pattern(bytes.data(), kFarBytes, static_cast<uint8_t>(kLargeSeed + kFarAt)),
            "whole file: a read at offset 250000, past the end of the disc's file, is served from the mod");

    const bool record = read_range(kMinimaps, kMinimapRecordId, 2 * kMinimapBytes, kMinimapBytes, &bytes);
    r.check(record, "record: record 2 of MINIMAP.MRG is read through the loader");
    r.check(record && holds_texture(c, bytes.data()),
            "record: the mod's bytes, then zeros up to the end of the 0x1240-byte record");
    const bool three = read_range(kMinimaps, kMinimapRangeId, kMinimapBytes, 3 * kMinimapBytes, &bytes);
    r.check(three, "record: records 1 to 3 in one read");
    const uint8_t* d = disc.minimaps.data();
    r.check(three && disc.minimaps.size() == 3 * kMinimapBytes && std::memcmp(bytes.data(), d, kMinimapBytes) == 0 &&
                holds_texture(c, bytes.data() + kMinimapBytes) &&
                std::memcmp(bytes.data() + 2 * kMinimapBytes, d + 2 * kMinimapBytes, kMinimapBytes) == 0,
            "record: a read over three records - the disc's record 1, the mod's record 2, the disc's record 3");
    // Record 2 begins at 9344, so the read takes 64 bytes of record 1 first. After the 4672 bytes
    // of record 2, 4608 remain, and the read stops 64 bytes short of the end of record 3.
    constexpr uint32_t kStraddleAt = 9280, kStraddleBytes = 9344, kBefore = 2 * kMinimapBytes - kStraddleAt;
    constexpr uint32_t kAfter = kStraddleBytes - kBefore - kMinimapBytes;
    const bool straddle = read_range(kMinimaps, kMinimapStraddleId, kStraddleAt, kStraddleBytes, &bytes);
    r.check(straddle, "record: a read that starts in the tail of record 1 and ends inside record 3");
    // kMinimapBytes - kBefore is 4608, where the last 64 bytes of record 1 lie in the copy. The
    // size check comes first because the copy is empty or short if the disc read failed.
    r.check(straddle && disc.minimaps.size() == 3 * kMinimapBytes &&
                std::memcmp(bytes.data(), d + kMinimapBytes - kBefore, kBefore) == 0 &&
                holds_texture(c, bytes.data() + kBefore) &&
                std::memcmp(bytes.data() + kBefore + kMinimapBytes, d + 2 * kMinimapBytes, kAfter) == 0,
            "record: the straddling read has the disc's bytes before and after record 2 and the mod's inside it");

    r.check(mods_file_length(kCues, kCuesDiscBytes) == kCuesGrownBytes,
            "append: SECTL.MRG grows from 0xF800 to 0xFB00 bytes (slot 250 ends there)");
    const bool cues = read_whole(kCues, kCuesWholeId, &bytes);
    r.check(cues, "append: SECTL.MRG is read whole through the loader");
    r.check(cues && bytes.size() == kCuesGrownBytes, "append: the game sees a file of 0xFB00 bytes");
    constexpr uint32_t kSlotAt = kCueSlot * kCueSlotBytes;
    // The gap from 63488 to 64000 is 512 bytes, the two slots without a file. The size is tested
    // again because bytes is empty after a failed read.
    r.check(bytes.size() == kCuesGrownBytes && all_zero(bytes.data() + kCuesDiscBytes, kSlotAt - kCuesDiscBytes) &&
                is_pattern(bytes.data() + kSlotAt, kCueModBytes, kCueSeed) &&
                all_zero(bytes.data() + kSlotAt + kCueModBytes, kCueSlotBytes - kCueModBytes),
            "append: the missing slots 248 and 249 are zeros, slot 250 holds the mod's bytes and zeros");
    r.check(read_range(kCues, kCuesSlotId, kSlotAt, kCueSlotBytes, &bytes) &&
                is_pattern(bytes.data(), kCueModBytes, kCueSeed) &&
                all_zero(bytes.data() + kCueModBytes, kCueSlotBytes - kCueModBytes),
            "append: a read of exactly slot 250 (entirely past the disc's end) works");

    r.check(dvd_file_exists(kNewFile) == 1, "new file: selftest/new.bin exists while the mod is installed");
    r.check(read_whole(kNewFile, kNewFileId, &bytes) && bytes.size() == kNewFileBytes &&
                is_pattern(bytes.data(), kNewFileBytes, kNewFileSeed),
            "new file: it reads back with the mod's 123 bytes");
}

// Expects the set to be uninstalled already. The map and the minimaps are compared by content with
// the first reads, the banner and the cues by length.
void mods_gone(SelftestReporter& r, const DiscCopy& disc) {
    std::vector<uint8_t> bytes;
    r.check(mods_have_file_overrides() == 0 && dvd_file_exists(kNewFile) == 0, "uninstall: the new file is gone");
    r.check(read_whole(kWorldMap, kWorldMapId, &bytes) && bytes.size() == kWorldMapBytes,
            "uninstall: MAP000W.DAT loads again");
    r.check(bytes.size() == kWorldMapBytes && bytes == disc.world_map,
            "uninstall: MAP000W.DAT is the disc's again, byte for byte");
    r.check(read_range(kMinimaps, kMinimapRangeId, kMinimapBytes, 3 * kMinimapBytes, &bytes) && bytes == disc.minimaps,
            "uninstall: MINIMAP.MRG records 1..3 are the disc's again");
    r.check(read_whole(kBanner, kBannerWholeId, &bytes) && bytes.size() == kBannerDiscBytes,
            "uninstall: opening.bnr has the disc's length again");
    r.check(read_whole(kCues, kCuesWholeId, &bytes) && bytes.size() == kCuesDiscBytes,
            "uninstall: SECTL.MRG has the disc's length again");
}

}  // namespace

void selftest_mods_real_disc(SelftestModsContext& c) {
    SelftestReporter& r = *c.report;
    // The files must be in place before the scan, which builds the catalogue from them.
    write_real_mods(c);
    ModCatalog* catalog = mods_scan((c.root + "/real/mods").c_str());
    DiscCopy disc;
    before_the_mods(r, catalog, &disc);

    uint32_t before[4], after[4];
    // Taken after the reads without mods, so the difference belongs to the two installs that
    // follow.
    mods_get_stats(before);
    install(catalog, "real1|real2", "", 1);
    both_mods(r, disc);
    install(catalog, "real1|real2", "real2", 1);
    first_mod_alone(r, c, disc);
    mods_get_stats(after);
    // Compared for growth alone, so counts left by earlier tests do not matter.
    r.check(after[0] > before[0] && after[1] > before[1] && after[3] > before[3],
            "stats: whole-file opens, record patches and extended opens were counted");

    mods_install(nullptr);
    mods_gone(r, disc);

    // An installed set with mods switched off is another state than no set at all; both must give
    // the disc's bytes.
    install(catalog, "", "", 0);
    r.check(mods_have_file_overrides() == 0, "mods off: nothing is active");
    std::vector<uint8_t> bytes;
    r.check(read_whole(kWorldMap, kWorldMapId, &bytes) && bytes.size() == kWorldMapBytes && bytes == disc.world_map,
            "mods off: MAP000W.DAT is the disc's");
    // The set is uninstalled before its catalogue is freed, the reverse of the order in which they
    // were made.
    mods_install(nullptr);
    mods_catalog_free(catalog);
}
