// libFuzzer target for the disc file tree: a small disc whose file table is
// the input's, merged with overlay paths from the input. Refusing the disc is
// fine; a crash, a sanitizer report, or a path from DVDEntryToPath that does
// not lead back to its entry is not.
//
// Input: a big-endian u32 table length, the table, then overlay paths, one a line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/align.h"
#include "platform/base/byte_order.h"
#include "platform/dvd/disc_image/disc_streams.h"
#include "platform/dvd/disc_image/gcm.h"
#include "platform/dvd/disc_image/image_writer.h"
#include "platform/dvd/disc_image/nod.h"
#include "platform/dvd/dvd_tree.h"

namespace {

namespace di = platform::dvd::disc_image;

// Caps the overlay list at 64 paths; once that many are collected, the rest of the input is
// ignored.
constexpr size_t kMaxOverlays = 64;
constexpr uint32_t kPathBytes = 1 << 16;

// Overlay files exist here only as names: opening yields null, and reading and seeking yield -1.
// The tree is therefore tested on names and structure, not on contents.
const OverlayCallbacks kNoOverlayReads{
    [](void*, uint32_t) -> void* { return nullptr; },
    [](void*) {},
    [](void*, void*, int64_t) -> int64_t { return -1; },
    [](void*, int64_t, int32_t) -> int64_t { return -1; },
};

// Builds a small valid disc whose one code section is 64 bytes at 0x80003100. No input is involved
// yet, so a failure here aborts instead of counting as a refused disc.
std::vector<uint8_t> base_image() {
    di::GcmContent content;
    content.game_code = "GQWE";
    content.maker_code = "Z9";
    content.title = "fuzz";
    di::DolLayout dol;
    dol.text.push_back({0x80003100, std::vector<uint8_t>(64, 0x60)});
    dol.entry_point = 0x80003100;
    std::string error;
    std::vector<uint8_t> image;
    if (!di::build_dol(dol, content.main_dol, error) || !di::write_gcm(content, image, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    // The input's table is appended right behind this image, so the padding makes it start at a
    // multiple of 32.
    image.resize(platform::align_up(image.size(), 32));
    return image;
}

[[noreturn]] void fail(int32_t entry, const char* path) {
    std::fprintf(stderr, "entry %d has the path \"%s\", which leads to entry %d\n", entry, path,
                 DVDPathToEntry(path));
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The base image and the callbacks are set up once per process; each input then works on its
    // own copy of the base.
    static const std::vector<uint8_t> base = base_image();
    static const bool installed = (platform_dvd_overlay_callbacks(&kNoOverlayReads), true);
    (void)installed;
    if (size < 4) return 0;
    // A length larger than the input is cut to what is there: 10 bytes claiming a table of 100
    // give a table of 6. The check above keeps size - 4 from wrapping.
    const uint64_t table_bytes = std::min<uint64_t>(platform::load_be32(data), size - 4);
    auto image = std::make_shared<std::vector<uint8_t>>(base);
    image->insert(image->end(), data + 4, data + 4 + table_bytes);
    // The header must name the appended table, whose offset equals the base image's size. Both
    // size fields get the clamped length, so the table ends exactly where the image ends.
    platform::store_be32(image->data() + di::kHeaderFstOffsetField, uint32_t(base.size()));
    platform::store_be32(image->data() + di::kHeaderFstSizeField, uint32_t(table_bytes));
    platform::store_be32(image->data() + di::kHeaderFstMaxSizeField, uint32_t(table_bytes));

    std::vector<std::string> paths;
    std::string line;
    // Empty lines are kept as empty paths, and a last line without a newline still counts:
    // "a\n\nb" gives "a", "" and "b".
    for (size_t i = 4 + table_bytes; i < size && paths.size() < kMaxOverlays; ++i) {
        if (data[i] == '\n') {
            paths.push_back(line);
            line.clear();
        } else {
            line += char(data[i]);
        }
    }
    if (!line.empty() && paths.size() < kMaxOverlays) paths.push_back(line);
    std::vector<OverlayFileDesc> files;
    // The descriptors hold pointers into the strings of paths, so paths must be complete first;
    // growing it later could move the strings.
    for (size_t i = 0; i < paths.size(); ++i) files.push_back({paths[i].c_str(), nullptr, i});

    std::string error;
    NodHandle* disc = di::open_disc_memory(image, NodDiscOptions{0, 1}, error);
    if (!disc) return 0;
    NodHandle* partition = nullptr;
    if (nod_disc_open_partition_kind(disc, kNodPartitionData, nullptr, &partition) != 0 || !partition) {
        nod_free(disc);
        return 0;
    }
    platform::dvd::impl::tree_attach_partition(partition);
    char sentence[256];
    if (dvd_tree_rebuild(sentence, sizeof sentence)) {
        std::vector<int32_t> entries(files.size());
        platform_dvd_overlay_files(files.data(), uint32_t(files.size()), entries.data());
        static std::vector<char> path(kPathBytes);
        // Overlay entries are checked first, then each index below the disc's entry count.
        // Negative entries and those without a path are skipped; the others must survive the trip
        // to a path and back.
        std::vector<int32_t> checked = entries;
        for (int32_t entry = 0; entry < dvd_disc_entry_count(); ++entry) checked.push_back(entry);
        for (int32_t entry : checked) {
            if (entry < 0 || !DVDEntryToPath(entry, path.data(), kPathBytes)) continue;
            if (DVDPathToEntry(path.data()) != entry) fail(entry, path.data());
        }
        // Nothing is compared in this walk of the root folder; it only has to finish without a
        // crash or a sanitizer report.
        DvdDirCursor cursor;
        DvdDirEntry item;
        if (DVDDirOpenPath("/", &cursor))
            while (DVDDirNext(&cursor, &item)) {
            }
        // The tree outlives this call, so the overlays are withdrawn before the next input brings
        // its own.
        platform_dvd_overlay_files(nullptr, 0, nullptr);
    }
    // The tree was attached to this partition, so it lets go before the partition and then the
    // disc are freed.
    platform::dvd::impl::tree_release();
    nod_free(partition);
    nod_free(disc);
    return 0;
}
