// Writes small images of every form into a folder, as the fuzzer's first corpus.
#include <cstdio>
#include <string>

#include "platform/base/byte_order.h"
#include "platform/dvd/disc_image/image_writer.h"
#include "tests/platform/dvd/disc_image/container_builders.h"

namespace {

using namespace platform::dvd::disc_image;
using disc_test::Bytes;

// Prints the reason itself and returns false, so the && chains in main stop at the first file that
// cannot be written.
bool save(const std::string& folder, const char* name, const Bytes& bytes) {
    std::string error;
    if (write_image_file(folder + "/" + name, bytes, error)) return true;
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_disc_seeds <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    GcmContent content;
    content.game_code = "GQWE";
    content.maker_code = "Z9";
    content.title = "seed";
    DolLayout dol;
    dol.text.push_back({0x80003100, disc_test::pattern_bytes(0x40, 1)});
    dol.entry_point = 0x80003100;
    std::string error;
    Bytes plain, ciso, gcz;
    // The order matters to the damaged variants below, which patch file table entries by index: 0
    // is the root, 1 a.bin, 2 dir, 3 b.txt, 4 sub, 5 c.bin and 6 empty.
    content.files = {{"a.bin", disc_test::pattern_bytes(0x300, 2)},
                     {"dir/b.txt", {'h', 'i'}},
                     {"dir/sub/c.bin", disc_test::pattern_bytes(0x900, 3)},
                     {"empty", {}}};
    content.file_alignment = 32;
    // The steps run left to right and depend on each other: build_dol fills main_dol for
    // write_gcm, and the CISO and GCZ writers wrap the finished plain image.
    if (!build_dol(dol, content.main_dol, error) || !write_gcm(content, plain, error) ||
        !write_ciso(plain, 0x8000, ciso, error) || !write_gcz(plain, 0x1000, gcz, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    Bytes tgc_expected;
    const Bytes wbfs = disc_test::build_wbfs(plain, 21);
    // These seeds wrap the same plain disc, so they differ in container, compression and chunk
    // size (2 MiB for WIA, 0x8000 for RVZ) but not in content.
    const bool ok =
        save(folder, "plain.iso", plain) && save(folder, "plain.ciso", ciso) && save(folder, "plain.gcz", gcz) &&
        save(folder, "plain.tgc", disc_test::build_tgc(plain, 0x100, tgc_expected)) &&
        save(folder, "bzip2.wia", disc_test::build_wia(plain, {false, Compression::kBzip2, 2u << 20, false})) &&
        save(folder, "purge.wia", disc_test::build_wia(plain, {false, Compression::kPurge, 2u << 20, false})) &&
        save(folder, "lzma.wia", disc_test::build_wia(plain, {false, Compression::kLzma, 2u << 20, false})) &&
        save(folder, "lzma2.rvz", disc_test::build_wia(plain, {true, Compression::kLzma2, 0x8000, false})) &&
        save(folder, "zstd.rvz", disc_test::build_wia(plain, {true, Compression::kZstd, 0x8000, false})) &&
        save(folder, "packed.rvz", disc_test::build_wia(plain, {true, Compression::kNone, 0x8000, true})) &&
        // Only the WBFS header and block table: the data block lies 2 MiB in.
        save(folder, "head.wbfs", Bytes(wbfs.begin(), wbfs.begin() + 0x3000));
    // Damaged variants of the kinds that readers most often get wrong.
    auto variant = [&](const char* name, Bytes image, auto change) {
        // The image is a copy taken by value, so the damage stays in this one variant and the next
        // starts from intact bytes.
        change(image);
        return save(folder, name, image);
    };
    // The header word at 0x424 holds the file table's offset. Entries are 12 bytes long, so entry
    // n starts at fst + n * 12.
    const uint32_t fst = platform::load_be32(plain.data() + 0x424);
    // Both are built without compression.
    const Bytes rvz = disc_test::build_wia(plain, {true, Compression::kNone, 0x8000, true});
    const Bytes wia = disc_test::build_wia(plain, {false, Compression::kNone, 2u << 20, false});
    // Entry 2 (dir) gets the end index 1, which lies before itself, and entry 4 (sub) gets 99 in a
    // table of 7 entries. The first word of entry 1 gets a name offset of 0xFFFF00, far outside
    // the names.
    const bool damaged_ok =
        variant("short.iso", plain, [](Bytes& b) { b.resize(0x30); }) &&
        variant("fst_backwards.iso", plain, [fst](Bytes& b) { platform::store_be32(b.data() + fst + 2 * 12 + 8, 1); }) &&
        variant("fst_beyond.iso", plain, [fst](Bytes& b) { platform::store_be32(b.data() + fst + 4 * 12 + 8, 99); }) &&
        variant("name_outside.iso", plain, [fst](Bytes& b) { platform::store_be32(b.data() + fst + 12, 0x00FFFF00); }) &&
        variant("pointer_past.gcz", gcz, [](Bytes& b) { platform::store_le64(b.data() + 0x28, 1ull << 40); }) &&
        variant("map_two.ciso", ciso, [](Bytes& b) { b[8] = 2; }) &&
        variant("counts.wia", wia, [](Bytes& b) { platform::store_be32(b.data() + 0x48 + 0xC4, 50); }) &&
        variant("record_past.rvz", rvz, [](Bytes& b) {
            // This finds the group table, then the first group's data, whose offset is stored in
            // units of 4 bytes: a stored 0x200 means byte 0x800. The first word there becomes
            // 0x7FFFFF, far more than a 0x8000 chunk holds.
            const uint64_t groups = platform::load_be64(b.data() + 0x48 + 0xC8);
            platform::store_be32(b.data() + uint64_t(platform::load_be32(b.data() + groups)) * 4, 0x7FFFFF);
        });
    // The damaged seeds are attempted even when an intact one failed, and either failure gives
    // exit code 1; wrong usage gives 2.
    if (!ok || !damaged_ok) {
        std::fprintf(stderr, "cannot write the seeds into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
