/*
 * Opens an image held in memory and compares everything the nod calls return for it with the plain
 * image and content it was built from. expect_serves runs the whole check: open_bytes gives the
 * disc handle, read_whole fetches the image from start to end, and read_all_files fetches each
 * file through the partition. Random seeks and reads then repeat the comparison at both the disc
 * and the file level.
 */
#include "tests/platform/dvd/disc_image/disc_fixtures.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/base/byte_order.h"
#include "platform/dvd/disc_image/disc_streams.h"

namespace disc_test {

using namespace platform::dvd::disc_image;

// The disc gets its own shared copy of the bytes, so the caller's image need not outlive the
// handle. The options take the two flags in the reverse of this parameter order.
DiscPtr open_bytes(const Bytes& image, std::string& error, uint32_t verify, uint32_t accept_missing_magic) {
    NodDiscOptions options{accept_missing_magic, verify};
    return DiscPtr(open_disc_memory(std::make_shared<const Bytes>(image), options, error));
}

// Short reads are accepted and only a result of 0 ends the loop. On failure out holds whatever was
// read so far.
bool read_whole(NodHandle* disc, Bytes& out, size_t piece) {
    out.clear();
    if (nod_seek(disc, 0, 0) != 0) return false;
    Bytes buffer(piece);
    while (true) {
        const int64_t got = nod_read(disc, buffer.data(), buffer.size());
        if (got < 0) return false;
        if (got == 0) return true;
        out.insert(out.end(), buffer.begin(), buffer.begin() + got);
    }
}

namespace {

// Filled by collect during the walk of the file table. dirs is a stack of the directories still
// open, innermost last.
struct WalkState {
    std::vector<std::pair<std::string, uint32_t>> dirs;   // path prefix, end index
    std::vector<std::pair<std::string, uint32_t>> files;  // path, index
};

// Entries come in index order, and a directory's value is the index just past its last entry. A
// directory at index 2 with value 5 prefixes entries 3 and 4 and is popped at 5. Nested
// directories can end at the same index, hence the loop. Returning index + 1 steps into
// directories instead of skipping them.
uint32_t collect(uint32_t index, uint32_t kind, const char* name, uint32_t value, void* user) {
    auto& state = *static_cast<WalkState*>(user);
    while (!state.dirs.empty() && state.dirs.back().second <= index) state.dirs.pop_back();
    const std::string prefix = state.dirs.empty() ? "" : state.dirs.back().first;
    if (kind == 1) state.dirs.push_back({prefix + name + "/", value});
    else state.files.push_back({prefix + name, index});
    return index + 1;
}

}  // namespace

// Works in two passes: the walk gathers paths and indices, then each file is opened by index and
// read to its end. If a file fails, out keeps the ones before it.
bool read_all_files(NodHandle* partition, std::vector<FileRecord>& out, std::string& error) {
    WalkState state;
    if (nod_partition_iterate_fst(partition, collect, &state) != 0) {
        error = nod_error_message();
        return false;
    }
    out.clear();
    for (const auto& [path, index] : state.files) {
        NodHandle* file = nullptr;
        if (nod_partition_open_file(partition, index, &file) != 0) {
            error = nod_error_message();
            return false;
        }
        FileRecord record{path, {}, index};
        uint8_t buffer[7000];   // an odd size, so pieces cross block edges
        int64_t got;
        while ((got = nod_read(file, buffer, sizeof buffer)) > 0) record.data.insert(record.data.end(), buffer, buffer + got);
        // Freed before got is tested, so a failed read releases the handle too.
        nod_free(file);
        if (got < 0) {
            error = nod_error_message();
            return false;
        }
        out.push_back(std::move(record));
    }
    return true;
}

// A failed ASSERT leaves this function only; the calling test carries on.
void expect_serves(const Bytes& image, const Bytes& plain, const GcmContent& content, bool size_is_estimate) {
    std::string error;
    DiscPtr disc = open_bytes(image, error);
    ASSERT_TRUE(disc.get()) << error;
    const uint64_t size = nod_disc_size(disc.get());
    if (!size_is_estimate) {
        ASSERT_EQ(size, plain.size());
    }

    Bytes whole;
    // The odd piece size makes reads start and end off block boundaries.
    ASSERT_TRUE(read_whole(disc.get(), whole, 0x12345)) << nod_error_message();
    ASSERT_EQ(whole.size(), size);
    // An estimated size may cut off a zero tail or add one.
    const size_t common = std::min(whole.size(), plain.size());
    ASSERT_TRUE(std::equal(plain.begin(), plain.begin() + common, whole.begin())) << "the plain image differs";
    EXPECT_TRUE(std::all_of(whole.begin() + common, whole.end(), [](uint8_t v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(plain.begin() + common, plain.end(), [](uint8_t v) { return v == 0; }));

    uint8_t header[1024] = {};
    ASSERT_EQ(nod_disc_header(disc.get(), header), 0);
    EXPECT_EQ(0, std::memcmp(header, plain.data(), 0x400));

    // Random pieces of the plain image, seeking first; many cross block edges.
    std::mt19937_64 random(7);
    Bytes buffer;
    for (int i = 0; i < 300; ++i) {
        const uint64_t offset = random() % common;
        // The length is capped to stay within the common part, so each read must return in full.
        // Up to 0x30000 bytes, it can span more than one 0x20000 chunk.
        const uint64_t length = 1 + random() % std::min<uint64_t>(0x30000, common - offset);
        // The filler shows up bytes that a read claims but never wrote, which old buffer contents
        // could hide.
        buffer.assign(length, 0xCD);
        ASSERT_EQ(nod_seek(disc.get(), int64_t(offset), 0), int64_t(offset));
        ASSERT_EQ(nod_read(disc.get(), buffer.data(), length), int64_t(length)) << nod_error_message();
        ASSERT_TRUE(std::equal(buffer.begin(), buffer.end(), plain.begin() + offset))
            << "at " << offset << " length " << length;
    }

    NodHandle* partition = nullptr;
    ASSERT_EQ(nod_disc_open_partition_kind(disc.get(), 0, nullptr, &partition), 0) << nod_error_message();
    NodPartitionMeta meta{};
    ASSERT_EQ(nod_partition_meta(partition, &meta), 0);
    // Must hold before the memcmp, which reads that many bytes from both sides.
    ASSERT_EQ(meta.dol.length, content.main_dol.size());
    EXPECT_EQ(0, std::memcmp(meta.dol.data, content.main_dol.data(), content.main_dol.size()));

    std::vector<FileRecord> files;
    ASSERT_TRUE(read_all_files(partition, files, error)) << error;
    // With equal counts and each wanted path found below, no unexpected file can go unnoticed.
    ASSERT_EQ(files.size(), content.files.size());
    for (const GcmFile& wanted : content.files) {
        auto found = std::find_if(files.begin(), files.end(), [&](const FileRecord& f) { return f.path == wanted.path; });
        ASSERT_NE(found, files.end()) << wanted.path;
        EXPECT_EQ(found->data, wanted.data) << wanted.path;
        // An empty file would make the modulo below divide by zero.
        if (wanted.data.empty()) continue;
        // Random pieces of the file after seeks, some running past its end.
        NodHandle* file = nullptr;
        ASSERT_EQ(nod_partition_open_file(partition, found->index, &file), 0);
        for (int i = 0; i < 20; ++i) {
            const uint64_t offset = random() % wanted.data.size();
            // May run up to 64 bytes past the end, where the read must come back short. For a
            // 5-byte file at offset 3 the length is 1 to 66, but at most 2 bytes are expected.
            const uint64_t length = 1 + random() % (wanted.data.size() - offset + 64);
            const uint64_t expected = std::min<uint64_t>(length, wanted.data.size() - offset);
            buffer.assign(length, 0xCD);
            ASSERT_EQ(nod_seek(file, int64_t(offset), 0), int64_t(offset));
            ASSERT_EQ(nod_read(file, buffer.data(), length), int64_t(expected)) << wanted.path;
            ASSERT_TRUE(std::equal(buffer.begin(), buffer.begin() + expected, wanted.data.begin() + offset))
                << wanted.path << " at " << offset;
        }
        nod_free(file);
    }
    // The disc handle is released after this, when its DiscPtr goes out of scope.
    nod_free(partition);
}

}  // namespace disc_test
