// The call interface over the readers. A disc is shared by its handles; its
// mutex serialises reads of the container, whose readers keep caches. The last
// error text is per thread.
#include "platform/dvd/disc_image/nod.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/base/byte_order.h"
#include "platform/dvd/disc_image/fst.h"
#include "platform/dvd/disc_image/gcm.h"
#include "platform/dvd/disc_image/image_reader.h"

using namespace platform::dvd::disc_image;
using platform::load_be32;

// Opens disc images and hands out opaque handles for a disc, its partition and its files, turning
// a failure into a status and a text kept for the calling thread. Opening a stream builds one
// reader inside a shared Disc; opening the partition loads the system area and file table through
// it; opening a file only looks up a range in that table. Disc and file handles then read and seek
// as ranges over the same plain image. Shared pointers tie the handles to the Disc, so they can be
// freed in any order.
struct NodHandle {
    virtual ~NodHandle() = default;
};

namespace {

thread_local std::string t_last_error;

// Returns -1 so that a call can record its reason and leave in one statement; the value stays -1
// in the calls that return int64_t.
int32_t fail(std::string text) {
    t_last_error = std::move(text);
    return -1;
}

struct Disc {
    std::mutex mutex;
    std::unique_ptr<ImageReader> reader;

    bool read(uint64_t offset, void* out, uint64_t length, std::string& error) {
        std::lock_guard lock(mutex);
        return reader->read(offset, static_cast<uint8_t*>(out), length, error);
    }
    // A whole region of the plain image, checked against the image first.
    bool load(uint64_t offset, uint64_t length, const char* what, std::vector<uint8_t>& out, std::string& error) {
        // Two comparisons rather than offset + length, which could wrap: with a bound of 100,
        // offset 90 and length 20, 20 exceeds the remaining 10 and the region is refused. Testing
        // the offset first keeps the subtraction from going below zero. The check precedes the
        // resize, so a damaged header cannot demand a huge buffer.
        if (offset > reader->bound() || length > reader->bound() - offset) {
            error = text_printf("The disc header places %s (%s at byte %llu) past the end of the image.", what,
                                byte_count(length).c_str(), (unsigned long long)offset);
            return false;
        }
        out.resize(size_t(length));
        return read(offset, out.data(), length, error);
    }
};

// Filled by load_system_area before a handle points to it. Callers later get pointers into these
// vectors, so they must not be resized after that.
struct Partition {
    std::shared_ptr<Disc> disc;
    FileTable fst;
    std::vector<uint8_t> boot, bi2, apploader, dol;
};

// A readable range of the plain image with its own position.
struct RangeHandle : NodHandle {
    std::shared_ptr<Disc> disc;
    // Offset in the plain image: 0 for a disc, the file's own offset for a file.
    uint64_t start = 0;
    uint64_t length = 0;
    // Relative to start. A seek may put it beyond length; reads then return 0.
    uint64_t position = 0;
};

struct DiscHandle final : RangeHandle {};
struct FileHandle final : RangeHandle {};

struct PartitionHandle final : NodHandle {
    std::shared_ptr<Partition> partition;
};

// Null for a null handle as well as for one of another kind, so callers need a single test.
DiscHandle* as_disc(NodHandle* handle) { return dynamic_cast<DiscHandle*>(handle); }
PartitionHandle* as_partition(NodHandle* handle) { return dynamic_cast<PartitionHandle*>(handle); }

// The boot block must come first, because it holds the offsets of main.dol and the file table. A
// failure leaves p partly filled, and the caller drops it.
bool load_system_area(Partition& p, std::string& error) {
    Disc& disc = *p.disc;
    if (!disc.load(kBootOffset, kBootBytes, "the disc header", p.boot, error)) return false;
    if (!disc.load(kBi2Offset, kBi2Bytes, "the disc information", p.bi2, error)) return false;

    // The header alone is read first, as it holds the two sizes that give the full length. The
    // second load starts again at the same offset and replaces it with the whole.
    if (!disc.load(kApploaderOffset, kApploaderHeaderBytes, "the apploader", p.apploader, error)) return false;
    // Summed in 64 bits, so two sizes near 4 GiB cannot wrap to a small total and pass the limit
    // below.
    const uint64_t apploader_bytes = kApploaderHeaderBytes + uint64_t(load_be32(p.apploader.data() + 0x14)) +
                                     load_be32(p.apploader.data() + 0x18);
    if (apploader_bytes > kConsoleMemoryBytes) {
        error = text_printf("The disc's apploader claims %llu bytes, more than the console's memory (the image is "
                            "damaged).",
                            (unsigned long long)apploader_bytes);
        return false;
    }
    if (!disc.load(kApploaderOffset, apploader_bytes, "the apploader", p.apploader, error)) return false;

    const uint64_t dol_offset = load_be32(p.boot.data() + kHeaderDolOffsetField);
    std::vector<uint8_t> dol_header;
    if (!disc.load(dol_offset, kDolHeaderBytes, "main.dol", dol_header, error)) return false;
    const uint64_t dol_bytes = dol_length(decode_dol_header(dol_header.data()));
    if (dol_bytes > kConsoleMemoryBytes) {
        error = text_printf("The disc's main.dol claims %llu bytes, more than the console's memory (the image is "
                            "damaged).",
                            (unsigned long long)dol_bytes);
        return false;
    }
    if (!disc.load(dol_offset, dol_bytes, "main.dol", p.dol, error)) return false;

    const uint64_t fst_offset = load_be32(p.boot.data() + kHeaderFstOffsetField);
    const uint64_t fst_bytes = load_be32(p.boot.data() + kHeaderFstSizeField);
    if (fst_bytes > kConsoleMemoryBytes) {
        error = text_printf("The disc's file table claims %llu bytes, more than the console's memory (the image is "
                            "damaged).",
                            (unsigned long long)fst_bytes);
        return false;
    }
    std::vector<uint8_t> fst;
    if (!disc.load(fst_offset, fst_bytes, "the file table", fst, error)) return false;
    return p.fst.parse(std::move(fst), disc.reader->bound(), error);
}

// The position advances only after the whole count was read, so a failed read leaves it where it
// was.
int64_t read_range(RangeHandle& h, void* buffer, uint64_t length) {
    if (!buffer && length) return fail("No buffer was given to read into.");
    if (h.position >= h.length) return 0;
    // With length 100, position 90 and a request for 50, count is 10. INT64_MAX caps it because
    // the count is returned as int64_t, where a larger one would look like an error.
    const uint64_t count = std::min<uint64_t>({length, h.length - h.position, uint64_t(INT64_MAX)});
    std::string error;
    if (!h.disc->read(h.start + h.position, buffer, count, error)) return fail(error);
    h.position += count;
    return int64_t(count);
}

}  // namespace

extern "C" {

int32_t nod_disc_open_stream(const NodDiscStream* stream, const NodDiscOptions* options, NodHandle** out_disc) {
    if (out_disc) *out_disc = nullptr;
    if (!stream || !stream->read_at || !stream->size || !out_disc)
        return fail("The disc image cannot be opened: no stream was given.");
    auto file = std::make_shared<SourceFile>(*stream);
    std::string error;
    OpenSettings settings;
    if (options) {
        settings.accept_missing_magic = options->accept_missing_magic != 0;
        settings.verify_checksums = options->verify_checksums != 0;
    }
    std::unique_ptr<ImageReader> reader;
    // A failure of either step leaves reader null and its reason in error, so one test below
    // covers both.
    if (file->init(error)) reader = open_image(file, settings, error);
    if (!reader) {
        // Ownership of the source passes only with a successful open, so it is given up here
        // before the last reference to file goes.
        file->disown();
        return fail(error);
    }
    auto disc = std::make_shared<Disc>();
    disc->reader = std::move(reader);
    auto* handle = new DiscHandle;
    // Must precede the next line, which moves disc away.
    handle->length = disc->reader->size();
    handle->disc = std::move(disc);
    *out_disc = handle;
    return 0;
}

int32_t nod_disc_open_partition_kind(NodHandle* disc, uint32_t kind, const void*, NodHandle** out_partition) {
    if (out_partition) *out_partition = nullptr;
    DiscHandle* d = as_disc(disc);
    if (!d || !out_partition) return fail("No disc handle was given to open a partition of.");
    if (kind != kNodPartitionData)
        return fail(text_printf("GameCube discs have only the data partition; there is no partition of kind %u.",
                                kind));
    // Each call loads its own copy: two partition handles share the Disc but not the tables.
    auto partition = std::make_shared<Partition>();
    partition->disc = d->disc;
    std::string error;
    if (!load_system_area(*partition, error)) return fail(error);
    auto* handle = new PartitionHandle;
    handle->partition = std::move(partition);
    *out_partition = handle;
    return 0;
}

int32_t nod_disc_header(NodHandle* disc, void* out_1024) {
    DiscHandle* d = as_disc(disc);
    if (!d || !out_1024) return fail("No disc handle or buffer was given for the disc header.");
    std::string error;
    // Reads through the Disc and not the handle's range, so the handle's position stays put.
    if (!d->disc->read(0, out_1024, 0x400, error)) return fail(error);
    return 0;
}

uint64_t nod_disc_size(NodHandle* disc) {
    DiscHandle* d = as_disc(disc);
    return d ? d->length : 0;
}

const char* nod_disc_form(NodHandle* disc) {
    DiscHandle* d = as_disc(disc);
    return d ? d->disc->reader->form() : "";
}

uint64_t nod_disc_end_block_bytes(NodHandle* disc) {
    DiscHandle* d = as_disc(disc);
    return d ? d->disc->reader->end_block_bytes() : 0;
}

int32_t nod_partition_iterate_fst(NodHandle* partition, NodFstCallback callback, void* user) {
    PartitionHandle* p = as_partition(partition);
    if (!p || !callback) return fail("No partition handle or callback was given for the file-table walk.");
    // No disc lock is held here, so the callback may open and read files. A walk the callback ends
    // early still counts as success.
    p->partition->fst.walk(callback, user);
    return 0;
}

int32_t nod_partition_meta(NodHandle* partition, NodPartitionMeta* out) {
    PartitionHandle* p = as_partition(partition);
    if (!p || !out) return fail("No partition handle or record was given for the partition's metadata.");
    const Partition& part = *p->partition;
    *out = {};
    // These point into the partition's own memory. An open file does not prolong it, since a file
    // handle holds only the Disc.
    out->boot = {part.boot.data(), part.boot.size()};
    out->bi2 = {part.bi2.data(), part.bi2.size()};
    out->apploader = {part.apploader.data(), part.apploader.size()};
    out->dol = {part.dol.data(), part.dol.size()};
    out->fst = {part.fst.bytes().data(), part.fst.bytes().size()};
    return 0;
}

int32_t nod_partition_open_file(NodHandle* partition, uint32_t fst_index, NodHandle** out_file) {
    if (out_file) *out_file = nullptr;
    PartitionHandle* p = as_partition(partition);
    if (!p || !out_file) return fail("No partition handle was given to open a file in.");
    const FileTable& fst = p->partition->fst;
    // Entry 0 is the root and count() is one past the last index: with 5 entries, 1 to 4 pass.
    if (fst_index == 0 || fst_index >= fst.count())
        return fail(text_printf("The disc's file table has no file entry %u (it has %u entries).", fst_index,
                                fst.count()));
    const FstEntry& e = fst.entry(fst_index);
    // Must come before the range is set: only for a file do the two shared fields hold an offset
    // and a size.
    if (e.is_dir) return fail(text_printf("Entry %u of the disc's file table is a directory, not a file.", fst_index));
    auto* handle = new FileHandle;
    handle->disc = p->partition->disc;
    handle->start = e.offset_or_parent;
    handle->length = e.size_or_next;
    *out_file = handle;
    return 0;
}

int64_t nod_read(NodHandle* handle, void* buffer, uint64_t length) {
    auto* range = dynamic_cast<RangeHandle*>(handle);
    if (!range) return fail("Only a disc or a file handle can be read.");
    return read_range(*range, buffer, length);
}

int64_t nod_seek(NodHandle* handle, int64_t offset, int32_t whence) {
    auto* range = dynamic_cast<RangeHandle*>(handle);
    if (!range) return fail("Only a disc or a file handle can seek.");
    int64_t base = 0;
    if (whence == 1) base = int64_t(range->position);
    else if (whence == 2) base = int64_t(range->length);
    else if (whence != 0) return fail(text_printf("Unknown seek origin %d.", whence));
    // The positive case compares by subtraction because base + offset could overflow. From
    // position 10, an offset of -11 is refused and -10 gives 0. Going past the end of the range is
    // allowed.
    if ((offset < 0 && base + offset < 0) || (offset > 0 && offset > INT64_MAX - base))
        return fail("A seek cannot move before the start or past 2^63 bytes.");
    range->position = uint64_t(base + offset);
    return base + offset;
}

// The pointer is into this thread's string, so the thread's next failure may invalidate it. A
// successful call does not clear the text; only the status tells whether it is current.
const char* nod_error_message() { return t_last_error.empty() ? nullptr : t_last_error.c_str(); }

// The virtual destructor lets one call release every kind of handle. The Disc and its reader go
// with the last handle that refers to them.
void nod_free(NodHandle* handle) { delete handle; }

}  // extern "C"
