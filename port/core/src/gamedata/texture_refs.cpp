/*
 * Fills the texture slots that a scene archive declares with pixels copied from scenery pieces on
 * the disc. The archive's texture_refs table is read and checked first; then each reference is
 * resolved by loading its source piece, walking that piece's joint trees to the numbered image and
 * comparing it with the slot. Checking and filling share these steps, and only filling writes.
 * Loaded pieces live in a small cache shared by all calls, which owns their bytes and replaces
 * them in turn, so a piece's pointer should be used before the next one is read.
 */
#include "port/core/src/gamedata/texture_refs.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <unordered_set>
#include <vector>

#include "platform/dvd/dvd_file.h"
#include "platform/gx/gx.h"
#include "port/core/src/gamedata/archive_view.h"
#include "port/core/src/gamedata/scenery_refs.h"

namespace {

constexpr uint32_t kJointBytes = 64;
constexpr uint32_t kImageDescBytes = 24;
constexpr int32_t kMaxJointDepth = 96;
// Joints, display objects and textures visited in all: shared or looping chains in a
// crafted archive would otherwise multiply the walk without end.
constexpr uint32_t kMaxWalkSteps = 1u << 18;
constexpr int32_t kMaxModelSets = 64;
constexpr int32_t kMaxDisplayObjects = 4096;
constexpr int32_t kMaxMaterialTextures = 64;
// A joint with either of these two bits set has its field at +16 left alone, as it is not taken
// for display objects.
constexpr uint32_t kJointNoMeshes = 0x4020;
// The child field of such a joint is not followed.
constexpr uint32_t kJointInstance = 0x1000;
constexpr uint32_t kTableEntryBytes = 16;

// An offset of -1 means that the archive does not publish that symbol. The view reads from the
// caller's bytes, which have to stay in place as long as it is used.
struct TexArchive {
    ArchiveView view;
    int64_t scene_data = -1;
    int64_t texture_refs = -1;
};

// Succeeds for an archive without scene_data or texture_refs too. Each caller decides what the
// absence means.
bool open_archive(TexArchive& archive, const uint8_t* bytes, size_t size, char* message, size_t message_size) {
    switch (archive_view_open(archive.view, bytes, size)) {
    case ArchiveViewStatus::kTooSmall:
        std::snprintf(message, message_size, "not an SBL archive (%u bytes)",
                      bytes == nullptr ? 0u : static_cast<unsigned>(size));
        return false;
    case ArchiveViewStatus::kBadHeader:
        std::snprintf(message, message_size, "not a big-endian SBL archive (file size 0x%X, data 0x%X)",
                      archive.view.file_size, archive.view.data_size);
        return false;
    case ArchiveViewStatus::kOk:
        break;
    }
    archive.scene_data = archive_view_public(archive.view, "scene_data");
    archive.texture_refs = archive_view_public(archive.view, "texture_refs");
    return true;
}

bool is_palette_format(uint32_t format) { return format >= 8 && format <= 10; }
// Formats 7, 11, 12 and 13 and everything above 14 are refused.
bool is_hardware_format(uint32_t format) { return format <= 6 || is_palette_format(format) || format == 14; }

// Numbers the distinct image descriptions of the model sets' joint trees by
// first appearance; remembers the wanted one.
struct ImageWalk {
    explicit ImageWalk(const ArchiveView* archive_view) : view(archive_view) {}
    const ArchiveView* view;
    int64_t wanted = -1;
    int64_t found = -1;
    std::vector<uint32_t> images;
    std::unordered_set<uint32_t> seen;
    uint32_t steps = 0;
    bool damaged = false;

    // Joints, display objects and textures all draw on the same count. Once it is spent, damaged
    // stays set and the loops wind down.
    bool step() {
        if (++steps > kMaxWalkSteps) damaged = true;
        return !damaged;
    }

    void add(uint32_t image) {
        // An image used by several textures gets one number, the one of its first use.
        if (seen.count(image) != 0) return;
        // Reaching the limit counts as damage rather than ending the list, so a partial numbering
        // is not used.
        if (images.size() == static_cast<size_t>(kTexArcMaxImages)) {
            damaged = true;
            return;
        }
        // The size before the push is the number of this image. A wanted value of -1 matches none,
        // which is how the count runs.
        if (static_cast<int64_t>(images.size()) == wanted) found = image;
        images.push_back(image);
        seen.insert(image);
    }

    // Siblings are followed in the loop and children by recursion, so a long row of siblings uses
    // no stack. For a joint A with child B and sibling C the order is A, B, C.
    void joint_chain(int64_t joint, int32_t depth) {
        const ArchiveView& v = *view;
        for (; joint >= 0 && !damaged; joint = v.pointer(static_cast<uint32_t>(joint) + 12)) {
            const auto j = static_cast<uint32_t>(joint);
            // The sum is made in 64 bits, so an offset near the top of the range cannot wrap past
            // the test. It comes before the reads of the joint's fields.
            if (depth > kMaxJointDepth || uint64_t{j} + kJointBytes > v.data_size || !step()) {
                damaged = true;
                return;
            }
            const uint32_t flags = v.word(j + 4);
            if ((flags & kJointNoMeshes) == 0) {
                int64_t dobj = v.pointer(j + 16);
                // Reaching the limit of display objects, or of textures below, just ends that
                // list, while running out of steps marks the archive as damaged.
                for (int32_t d = 0; dobj >= 0 && d < kMaxDisplayObjects && step(); ++d) {
                    // The path is display object, material at +8, first texture at +8 of that,
                    // image description at +0x4C. The next object and the next texture are both at
                    // +4.
                    const int64_t mobj = v.pointer(static_cast<uint32_t>(dobj) + 8);
                    int64_t tobj = mobj >= 0 ? v.pointer(static_cast<uint32_t>(mobj) + 8) : -1;
                    for (int32_t t = 0; tobj >= 0 && t < kMaxMaterialTextures && step(); ++t) {
                        const int64_t image = v.pointer(static_cast<uint32_t>(tobj) + 0x4C);
                        if (image >= 0) add(static_cast<uint32_t>(image));
                        tobj = v.pointer(static_cast<uint32_t>(tobj) + 4);
                    }
                    dobj = v.pointer(static_cast<uint32_t>(dobj) + 4);
                }
            }
            if ((flags & kJointInstance) == 0) joint_chain(v.pointer(j + 8), depth + 1);
        }
    }

    // The first word of scene_data leads to a list of 4-byte pointers that ends at the first one
    // that is not valid. Each set starts with the pointer to its root joint.
    void run(uint32_t scene_data) {
        const int64_t table = view->pointer(scene_data);
        for (int32_t i = 0; table >= 0 && i < kMaxModelSets && !damaged; ++i) {
            const int64_t set = view->pointer(static_cast<uint32_t>(table) + 4 * i);
            if (set < 0) break;
            joint_chain(view->pointer(static_cast<uint32_t>(set)), 1);
        }
    }
};

// Reads the description at d and accepts it only if the whole pixel area lies inside the archive's
// data. Later copies rely on this for both the source and the slot.
bool check_image(const ArchiveView& v, uint32_t d, TexImageInfo& info, char* message, size_t message_size) {
    if (uint64_t{d} + kImageDescBytes > v.data_size) {
        std::snprintf(message, message_size, "the image description at 0x%X runs past the archive's data", d);
        return false;
    }
    const int64_t pixels = v.pointer(d);
    if (pixels < 0) {
        std::snprintf(message, message_size, "the image description at 0x%X has no pixel pointer", d);
        return false;
    }
    info = TexImageInfo{};
    info.desc_offset = d;
    info.pixel_offset = static_cast<uint32_t>(pixels);
    info.width = v.half(d + 4);
    info.height = v.half(d + 6);
    info.format = v.word(d + 8);
    info.mipmap = v.word(d + 12);
    info.max_lod = v.f32(d + 20);
    if (info.width < 1 || info.width > 1024 || info.height < 1 || info.height > 1024 ||
        !is_hardware_format(info.format)) {
        std::snprintf(message, message_size,
                      "the image description at 0x%X declares %u x %u in format %u, which the hardware does not have",
                      d, info.width, info.height, info.format);
        return false;
    }
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too. It also bounds the value for the conversion below.
    if (!(info.max_lod >= 0.0f && info.max_lod <= 10.0f)) {
        std::snprintf(message, message_size, "the image description at 0x%X has a maxLOD of %g", d,
                      static_cast<double>(info.max_lod));
        return false;
    }
    // A maxLOD of 3 gives 4 levels, the base image and three smaller ones. The limit of 10 keeps
    // this at 11 or less.
    const auto levels = static_cast<uint8_t>(static_cast<int32_t>(info.max_lod + 1.0f));
    info.pixel_bytes = GXComputeTexDataSize(info.width, info.height, info.format, info.mipmap != 0 ? 1 : 0, levels);
    if (uint64_t{info.pixel_offset} + info.pixel_bytes > v.data_size) {
        std::snprintf(message, message_size,
                      "the pixels of the image at 0x%X (%u bytes) run past the archive's data", d, info.pixel_bytes);
        return false;
    }
    return true;
}

// The areas are half open: 0 to 32 and 32 to 64 touch but do not overlap.
bool overlaps(uint64_t a, uint64_t a_size, uint64_t b, uint64_t b_size) { return a < b + b_size && b < a + a_size; }

// The references of the table, each checked against the archive's own bytes.
bool read_table(const TexArchive& archive, std::vector<TexRefSlot>& refs, char* message, size_t message_size) {
    refs.clear();
    // An archive without the table is valid and has no references.
    if (archive.texture_refs < 0) return true;
    const ArchiveView& v = archive.view;
    const auto t = static_cast<uint32_t>(archive.texture_refs);
    const uint32_t count = v.word(t);
    if (count < 1 || count > static_cast<uint32_t>(kTexRefMax)) {
        std::snprintf(message, message_size, "the texture_refs table names %u reference(s); 1 to %d are allowed",
                      count, kTexRefMax);
        return false;
    }
    // A count word, then 16 bytes for each entry: pointer to the slot's image description, pointer
    // to the source text, image number, and a word that must be 0. Entry 2 starts at 4 + 32 = 36
    // bytes into the table.
    const uint64_t table_bytes = 4 + uint64_t{kTableEntryBytes} * count;
    if (t + table_bytes > v.data_size) {
        std::snprintf(message, message_size, "the texture_refs table (%u entries) runs past the archive's data",
                      count);
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t e = t + 4 + kTableEntryBytes * i;
        const int64_t slot = v.pointer(e);
        const int64_t source = v.pointer(e + 4);
        if (slot < 0 || source < 0) {
            std::snprintf(message, message_size,
                          "texture reference %u: its image or source field is not a pointer of the archive", i);
            return false;
        }
        if (v.word(e + 12) != 0) {
            std::snprintf(message, message_size, "texture reference %u: the reserved word is not 0", i);
            return false;
        }
        TexRefSlot ref{};
        ref.image = v.word(e + 8);
        int32_t length = -1;
        // Runs one place past the longest text so that its closing zero is still found.
        for (int32_t k = 0; k <= kTexRefSourceChars; ++k) {
            const uint64_t at = static_cast<uint64_t>(source) + k;
            if (at >= v.data_size) break;
            const uint8_t c = v.data[at];
            if (c == 0) {
                length = k;
                break;
            }
            // Only printable ASCII passes, as the text is later put into messages and compared as
            // a cache key.
            if (c < 32 || c > 126) {
                std::snprintf(message, message_size, "texture reference %u: its source is not a text", i);
                return false;
            }
            ref.source[k] = static_cast<char>(c);
        }
        if (length < 0) {
            std::snprintf(message, message_size,
                          "texture reference %u: its source text is not ended within %u characters", i,
                          static_cast<unsigned>(kTexRefSourceChars));
            return false;
        }
        ref.source[length] = '\0';
        char why[200];
        if (!check_image(v, static_cast<uint32_t>(slot), ref.slot, why, sizeof why)) {
            std::snprintf(message, message_size, "texture reference %u (%s): %s", i, ref.source, why);
            return false;
        }
        if (is_palette_format(ref.slot.format)) {
            std::snprintf(message, message_size,
                          "texture reference %u (%s): the slot is in the palette format %s; palette formats are "
                          "refused (their colours are a separate object, the TObj's TLUT description, which a "
                          "reference does not carry)",
                          i, ref.source, texref_format_name(ref.slot.format));
            return false;
        }
        const uint64_t px = ref.slot.pixel_offset, px_bytes = ref.slot.pixel_bytes;
        // The list has to be sorted for this search. A pointer takes 4 bytes, so one that starts
        // up to 3 bytes before the pixels still reaches into them: for pixels at 0x100 the search
        // begins at 0xFD. Near 0 the start is held at 0.
        const auto first = std::lower_bound(v.relocs.begin(), v.relocs.end(), px > 3 ? px - 3 : 0);
        const bool holds_pointer = first != v.relocs.end() && *first < px + px_bytes;
        // Filling overwrites the whole pixel area. A pointer, the table, the image description or
        // the source text inside it would be destroyed, so such a slot is refused before anything
        // is written.
        if (holds_pointer || overlaps(px, px_bytes, t, table_bytes) ||
            overlaps(px, px_bytes, static_cast<uint64_t>(slot), kImageDescBytes) ||
            overlaps(px, px_bytes, static_cast<uint64_t>(source), static_cast<uint64_t>(length) + 1)) {
            std::snprintf(message, message_size,
                          "texture reference %u (%s): the slot's pixel area (0x%X, %u bytes) holds pointers or other "
                          "objects of the archive; it must be an area of its own (zeros)",
                          i, ref.source, ref.slot.pixel_offset, ref.slot.pixel_bytes);
            return false;
        }
        // Comparing with the earlier entries only is enough to cover each pair once.
        for (uint32_t j = 0; j < i; ++j)
            if (overlaps(px, px_bytes, refs[j].slot.pixel_offset, refs[j].slot.pixel_bytes)) {
                std::snprintf(message, message_size, "texture references %u and %u fill the same pixels", j, i);
                return false;
            }
        refs.push_back(ref);
    }
    return true;
}

// Finds the reference's source image and checks that it fits the slot exactly.
const SceneryCacheEntry* resolve(int32_t index, const TexRefSlot& ref, TexImageInfo& image, char* message,
                                 size_t message_size) {
    char why[kSceneryMessageBytes];
    const SceneryCacheEntry* piece = scenery_piece_read(ref.source, why);
    if (piece == nullptr) {
        std::snprintf(message, message_size, "texture reference %d: %s", index, why);
        return nullptr;
    }
    char info_why[256];
    if (!texarc_image_info(piece->bytes, piece->size, ref.image, &image, info_why, sizeof info_why)) {
        std::snprintf(message, message_size, "texture reference %d: %s: %s", index, ref.source, info_why);
        return nullptr;
    }
    if (is_palette_format(image.format)) {
        std::snprintf(message, message_size,
                      "texture reference %d: image %u of %s is in the palette format %s; palette formats are refused "
                      "(their colours are a separate object of the source's TObj)",
                      index, ref.image, ref.source, texref_format_name(image.format));
        return nullptr;
    }
    const TexImageInfo& slot = ref.slot;
    const bool slot_mips = slot.mipmap != 0, image_mips = image.mipmap != 0;
    // The mipmap words are compared as yes or no, since any value but 0 means mipmaps. maxLOD
    // matters only when there are some.
    if (slot.width != image.width || slot.height != image.height || slot.format != image.format ||
        slot_mips != image_mips || (slot_mips && slot.max_lod != image.max_lod)) {
        std::snprintf(message, message_size,
                      "texture reference %d: the slot declares %u x %u %s%s, but image %u of %s is %u x %u %s%s", index,
                      slot.width, slot.height, texref_format_name(slot.format), slot_mips ? " with mipmaps" : "",
                      ref.image, ref.source, image.width, image.height, texref_format_name(image.format),
                      image_mips ? " with mipmaps" : "");
        return nullptr;
    }
    // The copy uses the source's byte count, so it must equal the room that was checked in the
    // slot.
    if (slot.pixel_bytes != image.pixel_bytes) {
        std::snprintf(message, message_size, "texture reference %d: the slot holds %u bytes, image %u of %s %u", index,
                      slot.pixel_bytes, ref.image, ref.source, image.pixel_bytes);
        return nullptr;
    }
    return piece;
}

// The entries are replaced in turn, with next as the one to go. A hit does not renew an entry.
struct SceneryCache {
    SceneryCacheEntry entries[kSceneryCacheEntries] = {};
    int32_t next = 0;
};
SceneryCache g_scenery;

}  // namespace

const char* texref_format_name(uint32_t format) {
    static const char* const kNames[] = {"I4", "I8", "IA4", "IA8", "RGB565", "RGB5A3", "RGBA8", "7",
                                         "C4", "C8", "C14X2", "11", "12", "13", "CMPR"};
    // Formats with no name in the table show their number, and those above 14 a question mark.
    return format < std::size(kNames) ? kNames[format] : "?";
}

// -1 covers bytes that are no archive, a missing scene_data and a damaged joint tree. 0 is a
// proper answer: models without images.
int32_t texarc_image_count(const uint8_t* bytes, size_t size) {
    TexArchive archive;
    char unused[200];
    if (!open_archive(archive, bytes, size, unused, sizeof unused) || archive.scene_data < 0) return -1;
    ImageWalk walk(&archive.view);
    walk.run(static_cast<uint32_t>(archive.scene_data));
    return walk.damaged ? -1 : static_cast<int32_t>(walk.images.size());
}

int32_t texarc_image_info(const uint8_t* bytes, size_t size, uint32_t image, TexImageInfo* info, char* message,
                          size_t message_size) {
    TexArchive archive;
    if (!open_archive(archive, bytes, size, message, message_size)) return 0;
    if (archive.scene_data < 0) {
        std::snprintf(message, message_size, "the archive has no scene_data");
        return 0;
    }
    ImageWalk walk(&archive.view);
    // Widened to 64 bits, so even the largest number stays positive and cannot be confused with
    // the -1 for none.
    walk.wanted = image;
    walk.run(static_cast<uint32_t>(archive.scene_data));
    // Asked before found, because the walk goes on after the wanted image and may hit damage
    // later. Such an archive is refused whichever image is asked for.
    if (walk.damaged) {
        std::snprintf(message, message_size, "its joint tree is damaged (too deep or a loop)");
        return 0;
    }
    if (walk.found < 0) {
        const auto count = static_cast<unsigned>(walk.images.size());
        std::snprintf(message, message_size, "it has %u image(s), numbered 0 to %d; there is no image %u", count,
                      static_cast<int>(count) - 1, image);
        return 0;
    }
    TexImageInfo found{};
    if (!check_image(archive.view, static_cast<uint32_t>(walk.found), found, message, message_size)) return 0;
    // Copied only after all checks, so a failure leaves the caller's info unchanged.
    if (info != nullptr) *info = found;
    return 1;
}

// Answers 1 when all references could be filled, without touching the bytes. It loads the source
// pieces, so it may read the disc and replace cache entries.
int32_t texref_check(const uint8_t* bytes, size_t size, uint32_t* count, char* message, size_t message_size) {
    if (count != nullptr) *count = 0;
    TexArchive archive;
    if (!open_archive(archive, bytes, size, message, message_size)) return 0;
    std::vector<TexRefSlot> refs;
    if (!read_table(archive, refs, message, message_size)) return 0;
    // Set before the sources are resolved, so the caller learns the number of references even if
    // one of them then fails.
    if (count != nullptr) *count = static_cast<uint32_t>(refs.size());
    for (size_t i = 0; i < refs.size(); ++i) {
        TexImageInfo image{};
        if (resolve(static_cast<int32_t>(i), refs[i], image, message, message_size) == nullptr) return 0;
    }
    return 1;
}

// Answers the number of slots filled, 0 for an archive without references and -1 on failure. The
// whole table is checked before the first write, but the sources are resolved one by one: after
// -1, slots ahead of the failing one may already be filled.
int32_t texref_fill(uint8_t* bytes, size_t size, const char* label, char* message, size_t message_size) {
    TexArchive archive;
    if (!open_archive(archive, bytes, size, message, message_size)) return -1;
    std::vector<TexRefSlot> refs;
    if (!read_table(archive, refs, message, message_size)) return -1;
    // Offsets inside an archive count from the end of its 32-byte header, here and in the source
    // piece below.
    uint8_t* data = bytes + 32;
    for (size_t i = 0; i < refs.size(); ++i) {
        const auto index = static_cast<int32_t>(i);
        TexImageInfo image{};
        const SceneryCacheEntry* piece = resolve(index, refs[i], image, message, message_size);
        if (piece == nullptr) return -1;
        // Both ranges were checked against their archives and have the same length. The copy is
        // made while the piece is still the latest one read from the cache.
        std::memcpy(data + refs[i].slot.pixel_offset, piece->bytes + 32 + image.pixel_offset, image.pixel_bytes);
        std::printf("[texref] %s: texture %d filled from image %u of %s (%u x %u %s%s, %u bytes)\n",
                    label != nullptr ? label : "scene archive", index, refs[i].image, refs[i].source, image.width,
                    image.height, texref_format_name(image.format), image.mipmap != 0 ? ", mipmapped" : "",
                    image.pixel_bytes);
    }
    return static_cast<int32_t>(refs.size());
}

// Answers a piece of the disc's archives by its reference text, from the cache or by reading it.
// The message buffer must hold kSceneryMessageBytes and is written only on failure. The cache owns
// the entry, so the caller must not free it.
const SceneryCacheEntry* scenery_piece_read(const char* source, char* message) {
    const size_t message_size = kSceneryMessageBytes;
    if (source == nullptr) source = "";
    for (const SceneryCacheEntry& entry : g_scenery.entries)
        if (entry.bytes != nullptr && std::strcmp(entry.source, source) == 0) return &entry;
    const bool reference = std::strncmp(source, "local:", 6) == 0 || std::strncmp(source, "battle:", 7) == 0;
    // A cache key holds 47 characters; a longer text is no reference of an archive.
    if (!reference || std::strlen(source) > static_cast<size_t>(kTexRefSourceChars)) {
        std::snprintf(message, message_size,
                      "the source \"%s\" is not a reference to a scenery piece (local:<stage>:<piece> or "
                      "battle:<arena>:<piece>)",
                      source);
        return nullptr;
    }
    char path[32];
    uint32_t offset = 0, length = 0;
    if (!stage_asset_ref_resolve(source, path, sizeof path, &offset, &length, message, message_size)) return nullptr;
    DvdFileHandle file{};
    if (DVDOpenPath(path, &file) == 0) {
        std::snprintf(message, message_size, "cannot open %s on the disc for \"%s\"", path, source);
        return nullptr;
    }
    // The claimed range is checked against the file before anything is allocated for it.
    const bool fits = offset < file.file_length && length <= file.file_length - offset && length <= INT32_MAX - 32;
    // The piece is followed by 32 zero bytes that the entry's size does not count. A range that
    // does not fit leaves bytes null, which skips the read and ends in the failure below.
    auto* bytes = fits ? static_cast<uint8_t*>(std::calloc(size_t{length} + 32, 1)) : nullptr;
    int32_t read = -1;
    if (bytes != nullptr)
        read = DVDReadSync(&file, bytes, static_cast<int32_t>(length), static_cast<int32_t>(offset));
    // Closed before the result is judged, so both outcomes release the file.
    DVDCloseFile(&file);
    // A short read is a failure as well. The cache has not been touched at this point, so nothing
    // is evicted for a piece that could not be read.
    if (read < 0 || static_cast<uint32_t>(read) != length) {
        std::free(bytes);
        std::snprintf(message, message_size, "cannot read \"%s\" (%u bytes at 0x%X of %s)", source, length, offset,
                      path);
        return nullptr;
    }
    SceneryCacheEntry& entry = g_scenery.entries[g_scenery.next];
    g_scenery.next = (g_scenery.next + 1) % kSceneryCacheEntries;
    // From here on, any pointer a caller still holds to this entry shows the new piece, and the
    // old bytes are gone.
    std::free(entry.bytes);
    std::snprintf(entry.source, sizeof entry.source, "%s", source);
    entry.bytes = bytes;
    entry.size = length;
    return &entry;
}

// Frees all pieces and makes their pointers invalid. After a change to the offset tables this is
// what makes the next read resolve its reference anew.
void scenery_cache_clear() {
    for (SceneryCacheEntry& entry : g_scenery.entries) {
        std::free(entry.bytes);
        entry = SceneryCacheEntry{};
    }
    g_scenery.next = 0;
}
