// The image writer. Pure functions over memory; safe on any thread.
#include "platform/dvd/disc_image/image_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "platform/base/align.h"
#include "platform/base/byte_order.h"
#include "platform/dvd/disc_image/fst.h"
#include "platform/dvd/disc_image/gcm.h"
#include "platform/dvd/disc_image/image_reader.h"
#include "platform/dvd/disc_image/junk.h"

namespace platform::dvd::disc_image {

namespace {

// Builds GameCube images in memory or straight into a file, and repacks a plain image as CISO or
// GCZ. plan_gcm does the layout for both GCM writers: it checks the content, sorts the paths into
// a tree, flattens that into the file table and gives each file its offset. put_system_area then
// writes the headers, main.dol and the table, and for_each_file_part hands out the files' bytes.
// The plan keeps pointers into GcmContent::files, so the content must stay alive and unchanged
// until the image is written.
constexpr uint64_t kSystemAlignment = 0x100;
// The title starts at 0x20, so the longest one ends just before 0x3FF and leaves a zero byte there
// as its terminator.
constexpr uint64_t kTitleMaxBytes = 0x3DF;
constexpr uint32_t kApploaderEntry = 0x81200000;
constexpr uint32_t kApploaderCodeBytes = 0x20;
constexpr uint32_t kBlrInstruction = 0x4E800020;
constexpr uint32_t kSimulatedMemoryBytes = 0x01800000;


bool printable(const std::string& text) {
    // Bytes from 0x80 up fail whether char is signed or not: they are either negative or above
    // 0x7E.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// Orders names byte by byte with ASCII capitals folded to lower case, and a prefix before the
// longer name. Folding down matters for characters between the two cases: "a_" sorts before "AB",
// since 0x5F is less than 0x62. Other bytes compare as unsigned values.
int compare_names(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = (a[i] >= 'A' && a[i] <= 'Z') ? a[i] + 32 : uint8_t(a[i]);
        const int cb = (b[i] >= 'A' && b[i] <= 'Z') ? b[i] + 32 : uint8_t(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// As the map's order this also decides equality: "Data" and "data" are one key, which is how
// add_path finds duplicates that differ only in case.
struct NameOrder {
    bool operator()(const std::string& a, const std::string& b) const { return compare_names(a, b) < 0; }
};

// Owns its children but not the GcmFile. The tree lives only while plan_gcm runs; flatten copies
// the file pointers into the table entries.
struct Node {
    const GcmFile* file = nullptr;   // null for a directory
    std::map<std::string, std::unique_ptr<Node>, NameOrder> children;
};

// Walks the path one component at a time from the root, creating directories as needed.
// "/data/a.bin" gives "data" and then the leaf "a.bin"; one leading slash is ignored, but an empty
// path, a doubled slash or a trailing slash yields an empty component and fails.
bool add_path(Node& root, const GcmFile& file, std::string& error) {
    Node* dir = &root;
    size_t at = 0;
    const std::string& path = file.path;
    if (!path.empty() && path[0] == '/') at = 1;
    while (true) {
        const size_t slash = path.find('/', at);
        const std::string part = path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string::npos) {
            error = text_printf("The file path \"%s\" has an empty or invalid component.", path.c_str());
            return false;
        }
        auto found = dir->children.find(part);
        // No further slash means this is the file's own name, so any existing entry, file or
        // directory, is a conflict.
        if (slash == std::string::npos) {
            if (found != dir->children.end()) {
                error = text_printf("The file path \"%s\" is given twice, or names a directory (names ignore case).",
                                    path.c_str());
                return false;
            }
            auto node = std::make_unique<Node>();
            node->file = &file;
            dir->children.emplace(part, std::move(node));
            return true;
        }
        if (found == dir->children.end()) {
            found = dir->children.emplace(part, std::make_unique<Node>()).first;
        } else if (found->second->file) {
            error = text_printf("The file path \"%s\" uses a file as a directory.", path.c_str());
            return false;
        }
        dir = found->second.get();
        at = slash + 1;
    }
}

// The file table before encoding. For a directory word1 is the parent's index and word2 the index
// just past its last descendant; for a file they are its image offset and its size.
struct FstBuild {
    struct Entry {
        bool is_dir;
        uint32_t name_offset;
        uint32_t word1;
        uint32_t word2;
        const GcmFile* file;
    };
    std::vector<Entry> entries;
    std::string names;
};

// Appends the children in name order, each directory directly followed by its contents. For "a/x"
// and "b" the entries are 0 root, 1 a, 2 x, 3 b: a gets word2 = 3 and the root 4, and the names
// start at offsets 0, 2 and 4. A file's word1 holds the parent index only until plan_gcm sets its
// offset.
void flatten(const Node& dir, uint32_t dir_index, FstBuild& fst) {
    for (const auto& [name, child] : dir.children) {
        // Entries are reached by index and not by reference, because the push_backs of the
        // recursion may move the vector's storage.
        const uint32_t index = uint32_t(fst.entries.size());
        fst.entries.push_back({!child->file, uint32_t(fst.names.size()), dir_index, 0, child->file});
        fst.names.append(name).push_back('\0');
        if (child->file) {
            fst.entries[index].word2 = uint32_t(child->file->size());
        } else {
            flatten(*child, index, fst);
            fst.entries[index].word2 = uint32_t(fst.entries.size());
        }
    }
}

bool check_content(const GcmContent& content, std::string& error) {
    if (content.game_code.size() != 4 || content.maker_code.size() != 2 || !printable(content.game_code) ||
        !printable(content.maker_code)) {
        error = "The game code must be 4 and the maker code 2 printable ASCII characters.";
        return false;
    }
    if (content.title.size() > kTitleMaxBytes || content.title.find('\0') != std::string::npos) {
        error = text_printf("The title must be at most %llu bytes without zero bytes.",
                            (unsigned long long)kTitleMaxBytes);
        return false;
    }
    // The size test must come first, since decoding reads a whole DOL header from the data.
    if (content.main_dol.size() < kDolHeaderBytes ||
        dol_length(decode_dol_header(content.main_dol.data())) != content.main_dol.size()) {
        error = "main.dol must be a whole DOL: its sections must end exactly at its last byte.";
        return false;
    }
    const uint32_t align = content.file_alignment;
    if (align < 4 || (align & (align - 1)) != 0) {
        error = text_printf("The file alignment %u is not a power of two of at least 4.", align);
        return false;
    }
    for (const GcmFile& file : content.files) {
        // With length 0 the file is just its data, so it cannot have pieces. Otherwise data and
        // pieces must end within `length`, which for_each_file_part relies on when it places them
        // without further checks.
        bool inside = file.length == 0 ? file.pieces.empty() : file.data.size() <= file.length;
        // The offset is compared before it is subtracted, so length - offset cannot wrap.
        for (const GcmFile::Piece& piece : file.pieces)
            inside = inside && piece.offset <= file.length && piece.bytes.size() <= file.length - piece.offset;
        if (!inside) {
            error = text_printf("A part of %s lies past the file's length.", file.path.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

bool build_dol(const DolLayout& layout, std::vector<uint8_t>& out, std::string& error) {
    if (layout.text.size() > size_t(kDolTextSections) || layout.data.size() > size_t(kDolDataSections)) {
        error = "A DOL holds at most 7 text and 11 data sections.";
        return false;
    }
    // Zeroed at the start, so the section slots that the layout does not use stay zero.
    DolHeader header{};
    uint64_t cursor = kDolHeaderBytes;
    // Gives a section the next 32-byte boundary and records it in the header. After 0x25 bytes at
    // 0x100 the cursor is 0x125, so the next section starts at 0x140. An empty section gets offset
    // 0 and size 0 but keeps its address.
    auto place = [&](const DolSection& section, uint32_t& offset, uint32_t& address, uint32_t& size) {
        cursor = align_up(cursor, 0x20);
        offset = section.bytes.empty() ? 0 : uint32_t(cursor);
        address = section.address;
        size = uint32_t(section.bytes.size());
        cursor += section.bytes.size();
    };
    for (size_t i = 0; i < layout.text.size(); ++i)
        place(layout.text[i], header.text_offset[i], header.text_address[i], header.text_size[i]);
    for (size_t i = 0; i < layout.data.size(); ++i)
        place(layout.data[i], header.data_offset[i], header.data_address[i], header.data_size[i]);
    // One check after all sections is enough because the cursor only grows: if an offset or size
    // had been cut to 32 bits above, the cursor would be far past this limit.
    if (cursor > kConsoleMemoryBytes) {
        error = "The DOL's sections do not fit in the console's memory.";
        return false;
    }
    header.bss_address = layout.bss_address;
    header.bss_size = layout.bss_size;
    header.entry_point = layout.entry_point;
    // Filling with zeros first leaves the alignment gaps between sections as zeros.
    out.assign(size_t(dol_length(header)), 0);
    encode_dol_header(header, out.data());
    for (size_t i = 0; i < layout.text.size(); ++i)
        std::copy(layout.text[i].bytes.begin(), layout.text[i].bytes.end(), out.begin() + header.text_offset[i]);
    for (size_t i = 0; i < layout.data.size(); ++i)
        std::copy(layout.data[i].bytes.begin(), layout.data[i].bytes.end(), out.begin() + header.data_offset[i]);
    return true;
}

namespace {

// Where the parts of an image lie.
struct GcmPlan {
    FstBuild fst;
    uint64_t dol_offset = 0;
    uint64_t fst_offset = 0;
    uint64_t fst_bytes = 0;
    uint64_t image_bytes = 0;
};

bool plan_gcm(const GcmContent& content, GcmPlan& plan, std::string& error) {
    if (!check_content(content, error)) return false;
    Node root;
    for (const GcmFile& file : content.files)
        if (!add_path(root, file, error)) return false;
    FstBuild& fst = plan.fst;
    // The root must be entry 0, as flatten is told that its children's parent is 0. Its word2 is
    // the total number of entries, known only after flattening.
    fst.entries.push_back({true, 0, 0, 0, nullptr});
    flatten(root, 0, fst);
    fst.entries[0].word2 = uint32_t(fst.entries.size());
    // A name offset shares its 32-bit word with the directory flag in the top byte, so 24 bits are
    // left for it.
    if (fst.names.size() > 0xFFFFFF) {
        error = "The file names do not fit in a file table.";
        return false;
    }

    const uint64_t apploader_bytes = kApploaderHeaderBytes + kApploaderCodeBytes;
    plan.dol_offset = align_up(kApploaderOffset + apploader_bytes, kSystemAlignment);
    plan.fst_offset = align_up(plan.dol_offset + content.main_dol.size(), kSystemAlignment);
    // The names follow the last entry directly, so the table's size is both parts together.
    plan.fst_bytes = fst.entries.size() * kFstEntryBytes + fst.names.size();
    // Files start after the table, at the caller's alignment and in table order, so their offsets
    // never decrease.
    uint64_t cursor = align_up(plan.fst_offset + plan.fst_bytes, content.file_alignment);
    for (auto& e : fst.entries) {
        if (e.is_dir) continue;
        e.word1 = uint32_t(cursor);
        // An empty file gets an offset but takes no room, so the next file shares it. With 0x8000
        // alignment, 0x8001 bytes at 0x8000 end at 0x10001 and the next file goes to 0x18000.
        if (e.file->size() != 0) cursor = align_up(cursor + e.file->size(), content.file_alignment);
        if (cursor > kGameCubeDiscBytes) {
            error = "The files do not fit on a GameCube disc.";
            return false;
        }
    }
    // The end of the content without the alignment after the last file. An empty last file still
    // counts with its offset, which can lie past the previous file's data.
    uint64_t end = plan.fst_offset + plan.fst_bytes;
    for (const auto& e : fst.entries)
        if (!e.is_dir) end = std::max(end, uint64_t(e.word1) + e.file->size());
    plan.image_bytes = align_up(end, 0x20);
    // A size given by the caller is compared with the unrounded end and used exactly as given;
    // only the default is rounded up to 32 bytes, for example from 0x8123 to 0x8140.
    if (content.image_bytes) {
        if (content.image_bytes < end || content.image_bytes > kGameCubeDiscBytes) {
            error = text_printf("The image size %llu cannot hold the content (%llu bytes) or exceeds a GameCube disc.",
                                (unsigned long long)content.image_bytes, (unsigned long long)end);
            return false;
        }
        plan.image_bytes = content.image_bytes;
    }
    return true;
}

// boot.bin, bi2.bin, the apploader, main.dol and the file table, into the image's
// first fst_offset + fst_bytes bytes.
void put_system_area(const GcmContent& content, const GcmPlan& plan, uint8_t* image) {
    std::memcpy(image, content.game_code.data(), 4);
    std::memcpy(image + 4, content.maker_code.data(), 2);
    image[6] = content.disc_number;
    image[7] = content.version;
    store_be32(image + 0x1C, kGameCubeMagicValue);
    // Copied without a terminator; the zeroed buffer supplies it.
    std::memcpy(image + 0x20, content.title.data(), content.title.size());
    store_be32(image + kHeaderDolOffsetField, uint32_t(plan.dol_offset));
    store_be32(image + kHeaderFstOffsetField, uint32_t(plan.fst_offset));
    store_be32(image + kHeaderFstSizeField, uint32_t(plan.fst_bytes));
    store_be32(image + kHeaderFstMaxSizeField, uint32_t(plan.fst_bytes));
    // bi2.bin: retail memory size and the region of the country letter.
    const char country = content.game_code[3];
    store_be32(image + kBi2Offset + 0x04, kSimulatedMemoryBytes);
    store_be32(image + kBi2Offset + 0x18, country == 'J' ? 0 : country == 'E' ? 1 : 2);
    // A stub apploader: a date and code that only returns.
    uint8_t* apploader = image + kApploaderOffset;
    std::memcpy(apploader, "2026/01/01", 10);
    store_be32(apploader + 0x10, kApploaderEntry);
    store_be32(apploader + 0x14, kApploaderCodeBytes);
    // Fills all 0x20 code bytes with the return instruction, eight times, so the entry point
    // returns at once.
    for (uint32_t i = 0; i < kApploaderCodeBytes; i += 4) store_be32(apploader + 0x20 + i, kBlrInstruction);

    std::memcpy(image + plan.dol_offset, content.main_dol.data(), content.main_dol.size());
    const auto& fst = plan.fst;
    uint8_t* table = image + plan.fst_offset;
    for (size_t i = 0; i < fst.entries.size(); ++i) {
        const auto& e = fst.entries[i];
        // The flag goes in the top byte and the name offset below it: a directory whose name is at
        // offset 5 is stored as 0x01000005.
        store_be32(table + i * kFstEntryBytes, (uint32_t(e.is_dir) << 24) | e.name_offset);
        store_be32(table + i * kFstEntryBytes + 4, e.word1);
        store_be32(table + i * kFstEntryBytes + 8, e.word2);
    }
    std::memcpy(table + fst.entries.size() * kFstEntryBytes, fst.names.data(), fst.names.size());
}

// Calls put(image offset, bytes) for every stored part of every file: its data and
// its pieces. Whatever no part covers is zeros (or junk).
template <typename Put>
void for_each_file_part(const GcmPlan& plan, Put put) {
    for (const auto& e : plan.fst.entries) {
        if (!e.file) continue;
        if (!e.file->data.empty()) put(uint64_t(e.word1), e.file->data);
        for (const GcmFile::Piece& piece : e.file->pieces) put(e.word1 + piece.offset, piece.bytes);
    }
}

}  // namespace

bool write_gcm(const GcmContent& content, std::vector<uint8_t>& out, std::string& error) {
    GcmPlan plan;
    if (!plan_gcm(content, plan, error)) return false;
    out.assign(size_t(plan.image_bytes), 0);
    uint8_t* image = out.data();
    if (content.junk_padding) {
        // fill_junk is handed the start of the image, so the game code is put there before the
        // call.
        std::memcpy(image, content.game_code.data(), 4);
        const uint64_t system_end = plan.fst_offset + plan.fst_bytes;
        // Junk starts only after the file table, which leaves the gaps in the system area zero. It
        // has to be laid down before the files, which then overwrite it where they have bytes.
        fill_junk(image, content.disc_number, system_end, image + system_end, size_t(plan.image_bytes - system_end));
    }
    put_system_area(content, plan, image);
    for_each_file_part(plan, [image](uint64_t offset, const std::vector<uint8_t>& bytes) {
        std::memcpy(image + offset, bytes.data(), bytes.size());
    });
    return true;
}

bool write_gcm_file(const GcmContent& content, const std::string& path, std::string& error) {
    if (content.junk_padding) {
        // Junk fills every gap, so there is nothing to leave out.
        std::vector<uint8_t> image;
        return write_gcm(content, image, error) && write_image_file(path, image, error);
    }
    GcmPlan plan;
    if (!plan_gcm(content, plan, error)) return false;
    // Only the system area is held in memory; file bytes go from the content straight to the file.
    std::vector<uint8_t> system(size_t(plan.fst_offset + plan.fst_bytes), 0);
    put_system_area(content, plan, system.data());
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = text_printf("Cannot create %s: %s.", path.c_str(), std::strerror(errno));
        return false;
    }
    bool written = std::fwrite(system.data(), 1, system.size(), file) == system.size();
    uint64_t end = system.size();
    // Seeks and writes one part. After the first failure `written` stays false and later calls do
    // no I/O, so errno still describes that failure when it is saved below. `end` tracks the
    // highest byte reached.
    const auto put_at = [&](uint64_t offset, const uint8_t* bytes, size_t size) {
        written = written && std::fseek(file, long(offset), SEEK_SET) == 0 &&
                  std::fwrite(bytes, 1, size, file) == size;
        end = std::max(end, offset + size);
    };
    for_each_file_part(plan, [&](uint64_t offset, const std::vector<uint8_t>& bytes) {
        put_at(offset, bytes.data(), bytes.size());
    });
    // The gaps are sought over, so they stay holes; the image still ends at its size.
    const uint8_t zero = 0;
    // Seeking alone does not lengthen a file, so one zero at the last position sets the size. It
    // runs only when no part reached that byte, so it cannot overwrite content.
    if (end < plan.image_bytes) put_at(plan.image_bytes - 1, &zero, 1);
    // Saved before fclose, which may change errno; fclose's own error is reported only if the
    // writes had succeeded.
    const int saved_errno = errno;
    if (std::fclose(file) != 0 || !written) {
        error = text_printf("Cannot write %s: %s.", path.c_str(), std::strerror(written ? errno : saved_errno));
        return false;
    }
    return true;
}

bool write_ciso(const std::vector<uint8_t>& plain, uint32_t block_bytes, std::vector<uint8_t>& out,
                std::string& error) {
    if (block_bytes < 0x8000 || (block_bytes & (block_bytes - 1)) != 0) {
        error = text_printf("The CISO block size %u is not a power of two of at least 32 KiB.", block_bytes);
        return false;
    }
    // Rounds up, so a partial last block counts: 0x14000 bytes in 0x8000-byte blocks make three,
    // the last with 0x4000 bytes.
    const uint64_t blocks = (plain.size() + block_bytes - 1) / block_bytes;
    if (blocks > kCisoMapEntries) {
        error = "The image has more blocks than a CISO map can hold; use a larger block size.";
        return false;
    }
    // The whole header is zeroed, so a skipped block's map byte already says "not stored". Magic
    // and block size take 8 bytes and the 0x7FF8 map bytes fill the header to 0x8000.
    out.assign(kCisoHeaderBytes, 0);
    std::memcpy(out.data(), "CISO", 4);
    store_le32(out.data() + 4, block_bytes);
    for (uint64_t b = 0; b < blocks; ++b) {
        const uint64_t start = b * block_bytes;
        const uint64_t bytes = std::min<uint64_t>(block_bytes, plain.size() - start);
        const uint8_t* data = plain.data() + start;
        // The last block is stored whatever it holds, and only as far as the image goes:
        // a CISO's size is where its last stored block ends.
        if (b + 1 < blocks && std::all_of(data, data + bytes, [](uint8_t v) { return v == 0; })) continue;
        out[8 + b] = 1;
        // Stored blocks follow one another with no gap for skipped ones, so a block's place
        // depends on how many stored blocks precede it.
        out.insert(out.end(), data, data + bytes);
    }
    return true;
}

bool write_gcz(const std::vector<uint8_t>& plain, uint32_t block_bytes, std::vector<uint8_t>& out, std::string& error) {
    if (block_bytes == 0 || block_bytes > kMaxBlockBytes || plain.empty()) {
        error = text_printf("The GCZ block size %u is invalid, or the image is empty.", block_bytes);
        return false;
    }
    const uint64_t count = (plain.size() + block_bytes - 1) / block_bytes;
    // A 0x20-byte header, then 8 bytes of pointer and 4 of checksum per block. With three blocks
    // the pointers start at 0x20, the checksums at 0x38 and the data at 0x44.
    const uint64_t data_start = 0x20 + 12 * count;
    out.assign(size_t(data_start), 0);
    std::vector<uint8_t> block(block_bytes), packed(compressBound(block_bytes));
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t start = i * block_bytes;
        const uint64_t bytes = std::min<uint64_t>(block_bytes, plain.size() - start);
        // Clears what the previous block left behind, so a short last block is padded with zeros
        // to full size; the header keeps the real length at 0x10.
        std::fill(block.begin(), block.end(), 0);
        std::memcpy(block.data(), plain.data() + start, bytes);
        // compress2 takes the buffer's capacity here and replaces it with the compressed size, so
        // it must be set anew for each block.
        uLongf packed_bytes = packed.size();
        const bool deflated = compress2(packed.data(), &packed_bytes, block.data(), block_bytes, 9) == Z_OK;
        // Raw when compression saves too little to be worth inflating.
        const bool raw = !deflated || packed_bytes >= uint64_t(block_bytes) * 97 / 100 || block_bytes - packed_bytes < 10;
        const uint8_t* stored = raw ? block.data() : packed.data();
        const uint64_t stored_bytes = raw ? block_bytes : packed_bytes;
        // The pointer counts from the start of the data area, and its top bit marks a raw block.
        const uint64_t pointer = (out.size() - data_start) | (raw ? 1ull << 63 : 0);
        store_le64(out.data() + 0x20 + 8 * i, pointer);
        // The checksum covers the bytes as stored, so for a compressed block it is taken before
        // inflating.
        store_le32(out.data() + 0x20 + 8 * count + 4 * i, uint32_t(adler32(1, stored, uInt(stored_bytes))));
        out.insert(out.end(), stored, stored + stored_bytes);
    }
    // The header is filled in last because the total stored size is known only after the final
    // block.
    store_le32(out.data(), 0xB10BC001);
    store_le64(out.data() + 0x08, out.size() - data_start);
    store_le64(out.data() + 0x10, plain.size());
    store_le32(out.data() + 0x18, block_bytes);
    store_le32(out.data() + 0x1C, uint32_t(count));
    return true;
}

// A nonzero length wins over the data's size, so a sparse file counts in full: 16 bytes of data
// with length 0x10000 take 0x10000 bytes in the layout.
uint64_t GcmFile::size() const { return length != 0 ? length : data.size(); }

bool write_image_file(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = text_printf("Cannot create %s: %s.", path.c_str(), std::strerror(errno));
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int saved_errno = errno;
    // The file is closed even after a failed write, and a failing close counts as a failure, since
    // buffered bytes may reach the disk only then.
    if (std::fclose(file) != 0 || !written) {
        error = text_printf("Cannot write %s: %s.", path.c_str(), std::strerror(written ? errno : saved_errno));
        return false;
    }
    return true;
}

}  // namespace platform::dvd::disc_image
