/*
 * Finds the block of cut-scene scripts in a main.dol, checks it, and keeps a host-order copy that
 * the events_installed_* accessors hand out. read_block recognises the game's own layout or the
 * toolkit's code patch by fifteen instruction words. load_from keeps the raw bytes in g_disc and
 * fills g_installed from them through events_parse_block and install_view. events_install_block
 * puts a caller's block in g_installed instead, and events_install_disc brings the disc's back.
 * Both globals are shared without a lock, so calls must not overlap between threads. The build,
 * dump and listing functions turn scripts back into a block or into text.
 */
#include "port/core/src/gamedata/events.h"

#include <cstring>
#include <vector>

#include "platform/base/align.h"
#include "platform/base/byte_order.h"
#include "platform/base/error_text.h"
#include "platform/dvd/dvd_main_dol.h"
#include "port/core/src/gamedata/dol_image.h"

namespace {

using platform::load_be16;
using platform::load_be32;
using platform::store_be16;
using platform::store_be32;
using platform::write_first_error;

// operands counts the bytes after the opcode byte, so a command takes operands + 1 bytes: talk has
// 4 and takes 5.
struct Opcode {
    const char* name;
    uint8_t operands;
};
// The position in this table is the opcode, so entries cannot be reordered. The highest opcode,
// 20, is also written out in events_check_block, list_command and events_write_listing, which must
// change along with the table's length.
constexpr Opcode kOpcodes[21] = {
    {"model", 4}, {"unload", 2},        {"sync", 2},        {"screen", 4}, {"anim", 4},   {"mask", 3},
    {"scene", 2}, {"effect", 8},        {"talk", 4},        {"window", 9}, {"curtain", 3}, {"curtain_color", 4},
    {"screen_fade", 3}, {"sound", 2},   {"music", 6},       {"jump", 2},   {"call", 2},   {"return", 0},
    {"end", 0},   {"mark", 2},          {"shadow", 1},
};
// Positions in kOpcodes of the commands that the walks treat apart. Jump, call and mark hold a
// big-endian 16-bit target, counted from the start of the commands.
constexpr uint8_t kOpTalk = 8, kOpJump = 15, kOpCall = 16, kOpReturn = 17, kOpEnd = 18, kOpMark = 19;

// Instructions of the player that carry the block's addresses and counts as immediates. read_block
// uses them by index: the pairs 0/1, 2/3, 4/5 and 9/10 give the commands, 7/8 the offset table,
// 11/13 the id table, 6 and 14 the script count, and 12 the number of id triples.
constexpr uint32_t kCodeAddress[15] = {0x800D2074, 0x800D2084, 0x800D2110, 0x800D211C, 0x800D2138,
                                       0x800D2148, 0x800D34D0, 0x800D34F8, 0x800D3508, 0x800D3510,
                                       0x800D3518, 0x800D3794, 0x800D37A0, 0x800D37A4, 0x800D37E4};
// The game's own words at those addresses, in the same order. The upper half holds the operation
// and registers, the lower half the immediate: 0x2C1D0033 compares with 0x33, which is 51 scripts.
constexpr uint32_t kCodeRetail[15] = {0x3CC08018, 0x38C6AFE8, 0x3CA08018, 0x3805AFE8, 0x3CA08018,
                                      0x3865AFE8, 0x2C1D0033, 0x3C808018, 0x3884AF80, 0x3C608018,
                                      0x3803AFE8, 0x3C808018, 0x38000011, 0x388410B8, 0x2C050033};
constexpr uint32_t kRetailIdTable = 0x801810B8;
// The 104-byte offset table ends where the commands begin: 0x8017AF80 + 0x68 = 0x8017AFE8.
constexpr uint32_t kRetailOffsets = 0x8017AF80;
constexpr uint32_t kRetailCommands = 0x8017AFE8;
// The code patch's area has to end exactly here, at the address dol_tables.h calls kFontAddress.
constexpr uint32_t kPatchAreaEnd = 0x80148EBC;

// Ids are stored in whole triples, so the count is rounded up to a multiple of 3: 51 scripts take
// 51 words, 52 take 54.
size_t id_words(int32_t count) { return 3 * size_t((count + 2) / 3); }
// Header, ids, offset table with its one extra entry, then commands, the last two padded to 4
// bytes. For 52 scripts and 10 bytes of commands: 16 + 216 + 108 + 12 = 352. The parser and the
// builder share this formula, so a change here changes the format on both sides.
size_t extended_size(int32_t count, size_t length) {
    return 16 + 4 * id_words(count) + platform::align_up(2 * size_t(count) + 2, 4) + platform::align_up(length, 4);
}

// The offsets have room for 255 scripts plus the extra table entry. Values are in host byte order,
// while the commands stay as raw bytes with big-endian operands.
struct Installed {
    uint16_t offsets[256];
    uint8_t commands[kEventsInstalledCommands];
    uint32_t ids[258];
    int32_t count;
};

// What the last read of a main.dol gave. state is 0 for no usable block and otherwise takes
// DolBlock's values; a raw_length of 0 means that raw holds nothing to use. retail_ids come from
// the game's own id table even when the code patch is present.
struct DiscBlock {
    bool loaded = false;
    int32_t state = 0;
    int32_t count = 0;
    uint8_t raw[kEventsRawMax];
    size_t raw_length = 0;
    char failure[240] = {};
    uint32_t retail_ids[kEventsPlainCount] = {};
};

Installed g_installed;
DiscBlock g_disc;

// Replaces the installed scripts with those of a view that events_parse_block has accepted; the
// sizes are not checked again here. Clearing first leaves zeros behind the commands, which
// events_dump relies on to find their end.
void install_view(const EventsView& view) {
    std::memset(&g_installed, 0, sizeof g_installed);
    // There is one more offset than there are scripts: entry 0 belongs to script -1 and entry k to
    // script k - 1.
    for (int32_t k = 0; k <= view.count; ++k) g_installed.offsets[k] = load_be16(view.offsets + 2 * k);
    std::memcpy(g_installed.commands, view.commands, view.length);
    // A plain block carries no ids, so the disc's id table stands in; its ids are all zero while
    // no disc has been read successfully. ids[k] belongs to script k, thus to offset entry k + 1.
    for (int32_t k = 0; k < view.count; ++k)
        g_installed.ids[k] = view.ids ? load_be32(view.ids + 4 * k) : g_disc.retail_ids[k];
    g_installed.count = view.count;
}

// The low immediate is sign-extended before it is added, as PowerPC addi does.
int32_t signed_low(uint32_t word) { return static_cast<int16_t>(word & 0xFFFF); }
// Joins the two halves of an address split over two instructions. With 0x8018 and 0xAFE8 the low
// half counts as -0x5018, so the result is 0x8017AFE8 and not 0x8018AFE8.
uint32_t pair_address(const uint32_t* w, int hi, int lo) { return ((w[hi] & 0xFFFF) << 16) + signed_low(w[lo]); }

// The block a main.dol holds, read into a buffer of the caller's.
struct DolBlock {
    uint8_t* raw;
    size_t capacity;
    size_t length = 0;
    int32_t state = 0;  // 1 the game's layout, 2 the code patch's area
    int32_t count = 0;
    uint32_t ids[kEventsPlainCount] = {};
};

bool read_block(const uint8_t* image, size_t size, DolBlock& out, char* message, size_t message_size) {
    uint32_t words[15];
    for (int i = 0; i < 15; ++i) {
        const uint8_t* p = dol_address_to_pointer(image, size, kCodeAddress[i], 4);
        if (p == nullptr)
            return write_first_error(message, message_size,
                                     "main.dol does not hold the cut-scene player's code (0x%08X)", kCodeAddress[i]);
        words[i] = load_be32(p);
    }
    // Only the upper halves are compared, since the code patch changes immediates but not
    // operations or registers. Any other difference means the addresses below could not be read
    // out of these words.
    for (int i = 0; i < 15; ++i)
        if ((words[i] >> 16) != (kCodeRetail[i] >> 16))
            return write_first_error(
                message, message_size,
                "the cut-scene player's instruction at 0x%08X is %08X, neither the game's own nor the "
                "toolkit's code patch",
                kCodeAddress[i], words[i]);
    const uint8_t* ids = dol_address_to_pointer(image, size, kRetailIdTable, 4 * kEventsPlainCount);
    if (ids == nullptr)
        return write_first_error(message, message_size, "main.dol does not hold the id table at 0x801810B8");
    for (int i = 0; i < kEventsPlainCount; ++i) out.ids[i] = load_be32(ids + 4 * i);

    bool retail = true;
    for (int i = 0; i < 15; ++i) retail = retail && words[i] == kCodeRetail[i];
    if (retail) {
        const uint8_t* offsets = dol_address_to_pointer(image, size, kRetailOffsets, kEventsPlainTableBytes);
        const uint8_t* commands = dol_address_to_pointer(image, size, kRetailCommands, kEventsRetailCommands);
        if (offsets == nullptr || commands == nullptr)
            return write_first_error(message, message_size, "main.dol does not hold the cut-scene block at 0x8017AF80");
        if (out.capacity < kEventsPlainTableBytes + kEventsRetailCommands)
            return write_first_error(message, message_size, "no room for the block");
        // Table and commands are put back to back, which is the plain layout that
        // events_parse_block reads.
        std::memcpy(out.raw, offsets, kEventsPlainTableBytes);
        std::memcpy(out.raw + kEventsPlainTableBytes, commands, kEventsRetailCommands);
        out.length = kEventsPlainTableBytes + kEventsRetailCommands;
        out.state = 1;
        out.count = kEventsPlainCount;
        return 1;
    }
    const uint32_t commands = pair_address(words, 0, 1);
    const uint32_t offsets = pair_address(words, 7, 8);
    const uint32_t id_table = pair_address(words, 11, 13);
    const int32_t count = words[6] & 0xFFFF;
    // The same address and count occur in several instructions, and all copies have to agree;
    // otherwise the code was only partly changed or changed by something else. For 60 scripts,
    // words 6 and 14 must both hold 60 and word 12 must hold 62 / 3 = 20.
    if (pair_address(words, 2, 3) != commands || pair_address(words, 4, 5) != commands ||
        pair_address(words, 9, 10) != commands || (words[14] & 0xFFFF) != uint32_t(count) || count < 51 ||
        count > kEventsMaxCount || (words[12] & 0xFFFF) != uint32_t((count + 2) / 3))
        return write_first_error(
            message, message_size,
            "the cut-scene player's code is changed in a way the port does not know (not the toolkit's code "
            "patch)");
    // The id table follows the 16-byte header directly, so the header is found by going back from
    // it.
    const uint32_t start = id_table - 16;
    const uint8_t* head = dol_address_to_pointer(image, size, start, 16);
    if (head == nullptr || std::memcmp(head, "QZEV", 4) != 0)
        return write_first_error(message, message_size, "the code patch's area at 0x%08X has no QZEV header", start);
    const uint32_t total = load_be32(head + 12);
    // The sum is made in 64 bits so that a huge total from the header cannot wrap around and
    // happen to hit the end address.
    const uint8_t* block = uint64_t{start} + total == kPatchAreaEnd ? dol_address_to_pointer(image, size, start, total)
                                                                     : nullptr;
    EventsView view{};
    char ignored[8] = {};
    // The header must describe the same block as the instructions: the same script count, and
    // offsets and commands at the very addresses the code loads. The order matters, as block is
    // tested before it is parsed and view is filled before it is compared.
    const bool matches = block != nullptr && events_parse_block(block, total, &view, ignored, sizeof ignored) &&
                         view.extended && view.count == count &&
                         start + uint32_t(view.offsets - block) == offsets &&
                         start + uint32_t(view.commands - block) == commands;
    if (!matches)
        return write_first_error(message, message_size,
                                 "the code patch's area at 0x%08X does not match its instructions", start);
    if (total > out.capacity) return write_first_error(message, message_size, "no room for the block");
    std::memcpy(out.raw, block, total);
    out.length = total;
    out.state = 2;
    out.count = count;
    return 1;
}

// Replaces both the disc's block and the installed one. On failure both end up empty, with the
// reason kept for events_failure_text.
void load_from(const uint8_t* image, size_t size) {
    // Set before the outcome is known, so a failed read is not repeated by events_load_once;
    // events_reload is needed for another try.
    g_disc.loaded = true;
    g_disc.state = 0;
    g_disc.count = 0;
    g_disc.raw_length = 0;
    g_disc.failure[0] = 0;
    bool ok = false;
    if (image == nullptr || size == 0) {
        std::snprintf(g_disc.failure, sizeof g_disc.failure, "no disc image is open");
    } else {
        // read_block writes straight into g_disc.raw. raw_length stays 0 until it succeeds, which
        // keeps the other functions from using the bytes early.
        DolBlock block{g_disc.raw, sizeof g_disc.raw};
        ok = read_block(image, size, block, g_disc.failure, sizeof g_disc.failure);
        if (ok) {
            g_disc.raw_length = block.length;
            g_disc.state = block.state;
            g_disc.count = block.count;
            std::memcpy(g_disc.retail_ids, block.ids, sizeof g_disc.retail_ids);
            if (block.state == 2) {
                EventsView view{};
                char ignored[8] = {};
                events_parse_block(block.raw, block.length, &view, ignored, sizeof ignored);
                std::printf(
                    "[events] the disc's main.dol has the code patch \"More cut-scene numbers\": %d cut-scenes, %u "
                    "bytes of commands\n",
                    block.count, unsigned(view.length));
            }
        }
        if (!ok && g_disc.failure[0] == 0)
            std::snprintf(g_disc.failure, sizeof g_disc.failure, "no cut-scene block found");
    }
    if (!ok) {
        std::printf("[events] the disc's cut-scenes cannot be read: %s\n", g_disc.failure);
        g_disc.state = 0;
        g_disc.count = 0;
        std::memset(g_disc.retail_ids, 0, sizeof g_disc.retail_ids);
        // Scripts installed earlier are dropped too, so those of a previous disc do not live on.
        std::memset(&g_installed, 0, sizeof g_installed);
        return;
    }
    EventsView view{};
    char ignored[8] = {};
    if (events_parse_block(g_disc.raw, g_disc.raw_length, &view, ignored, sizeof ignored)) install_view(view);
}

// A place still to be walked by events_check_block; tag and script serve only to word the error
// when that walk runs off the end.
struct Walk {
    size_t pos;
    int32_t tag;     // script: table entry; target: the command's offset
    bool script;
};

}  // namespace

// The first call also installs the disc's scripts. Later calls return at once and leave a block
// from events_install_block in place.
void events_load_once() {
    if (g_disc.loaded) return;
    size_t size = 0;
    const uint8_t* image = platform_dvd_main_dol(&size);
    load_from(image, size);
}

// Reads the disc again and so also replaces whatever block was installed.
void events_reload() {
    g_disc.loaded = false;
    events_load_once();
}

// Goes back to the disc's scripts after another block was installed. The explicit install is
// needed because events_load_once does nothing once the disc has been read.
void events_install_disc() {
    events_load_once();
    EventsView view{};
    char ignored[8] = {};
    if (g_disc.raw_length > 0 && events_parse_block(g_disc.raw, g_disc.raw_length, &view, ignored, sizeof ignored))
        install_view(view);
    else
        std::memset(&g_installed, 0, sizeof g_installed);
}

// Counts as the load, so a later events_load_once keeps this image's block and does not go to the
// disc.
void events_read_image(const uint8_t* image, size_t size) { load_from(image, size); }

// Reads a main.dol into the caller's buffer without touching g_disc or g_installed. Answers the
// script count, or 0 on failure, in which case length and ids are not written; ids may be null.
int32_t events_read_dol(const uint8_t* image, size_t size, uint8_t* block, size_t capacity, size_t* length,
                        uint32_t* ids, char* message, size_t message_size) {
    if (message != nullptr && message_size > 0) message[0] = 0;
    if (image == nullptr || block == nullptr || length == nullptr)
        return write_first_error(message, message_size, "no main.dol image or no buffer");
    DolBlock out{block, capacity};
    if (!read_block(image, size, out, message, message_size)) return 0;
    *length = out.length;
    if (ids != nullptr) std::memcpy(ids, out.ids, sizeof out.ids);
    return out.count;
}

int32_t events_state() { return g_disc.state; }
int32_t events_count() { return g_disc.count; }
// Null also before the first load, when the state is 0 but no text has been written.
const char* events_failure_text() { return g_disc.state == 0 && g_disc.failure[0] ? g_disc.failure : nullptr; }

// Answers 0 both when no block was read and when the buffer is too small for it.
size_t events_copy_block(uint8_t* buffer, size_t size) {
    if (buffer == nullptr || g_disc.raw_length > size) return 0;
    std::memcpy(buffer, g_disc.raw, g_disc.raw_length);
    return g_disc.raw_length;
}

// Tells the two layouts apart and points the view into bytes without copying, so bytes must
// outlive the view. Only the header and sizes are checked; whether offsets and commands make sense
// is left to events_check_block.
int events_parse_block(const uint8_t* bytes, size_t size, EventsView* view, char* message, size_t message_size) {
    if (size >= 4 && std::memcmp(bytes, "QZEV", 4) == 0) {
        if (size < 16)
            return write_first_error(message, message_size,
                                     "an extended block (QZEV) has a 16-byte header; this file has %zu bytes", size);
        const unsigned version = bytes[4];
        const unsigned count = load_be16(bytes + 6);
        if (version != 1 || count < 51 || count > 255)
            return write_first_error(
                message, message_size,
                "an extended block (QZEV) of version 1 with 51 to 255 scripts is needed (version %u, %u "
                "scripts)",
                version, count);
        const uint32_t length = load_be32(bytes + 8);
        const uint32_t total = load_be32(bytes + 12);
        // The total must equal both the real size and the size worked out from count and length,
        // so trailing bytes are refused and the pointers set below stay inside the block.
        if (length < 1 || length > kEventsMaxCommands || total != size || total != extended_size(count, length))
            return write_first_error(
                message, message_size,
                "the extended block's sizes do not agree (header says %u bytes of commands in %u bytes; the "
                "file has %zu)",
                length, total, size);
        const size_t table = 16 + 4 * id_words(count);
        *view = EventsView{int32_t(count), bytes + table,
                           bytes + 16,     bytes + table + platform::align_up(2 * size_t(count) + 2, 4),
                           length,         true};
        return 1;
    }
    if (size <= kEventsPlainTableBytes)
        return write_first_error(
            message, message_size,
            "the file is %zu bytes; it must hold the 52-entry offset table (104 bytes) and at least one command", size);
    const size_t length = size - kEventsPlainTableBytes;
    if (length > kEventsMaxCommands)
        return write_first_error(message, message_size,
                                 "%zu bytes of commands: offsets are 16 bits, at most %d bytes can be addressed",
                                 length, int(kEventsMaxCommands));
    *view = EventsView{kEventsPlainCount, bytes, nullptr, bytes + kEventsPlainTableBytes, length, false};
    return 1;
}

// Walks all code reachable from the offset table and from jump, call and mark targets, to prove
// that commands do not overlap, run off the end or use an unknown opcode. stats is written only on
// success and may be null.
int events_check_block(const uint8_t* bytes, size_t size, EventsStats* stats, char* message, size_t message_size) {
    EventsView view{};
    if (!events_parse_block(bytes, size, &view, message, message_size)) return 0;
    const size_t length = view.length;
    // start_of marks the first byte of each walked command, covered marks all of its bytes. Their
    // difference shows a target that lands among operands.
    std::vector<uint8_t> start_of(length, 0), covered(length, 0);
    std::vector<Walk> stack;
    const size_t stack_limit = length + 64;
    EventsStats s{0, 0, 0, view.count, view.extended};
    for (int32_t k = 0; k <= view.count; ++k) {
        const size_t offset = load_be16(view.offsets + 2 * k);
        if (offset >= length)
            return write_first_error(
                message, message_size,
                "the offset table's entry %zu (script %d) is 0x%X, past the end of the %zu bytes of commands",
                size_t(k), k - 1, unsigned(offset), length);
        stack.push_back({offset, k, true});
    }
    while (!stack.empty()) {
        const Walk walk = stack.back();
        stack.pop_back();
        size_t pos = walk.pos;
        for (;;) {
            if (pos >= length) {
                if (walk.script)
                    return write_first_error(
                        message, message_size,
                        "script %d (table entry %u) runs off the end of the commands: it has no end command "
                        "(opcode 18)",
                        walk.tag - 1, unsigned(walk.tag));
                return write_first_error(
                    message, message_size,
                    "the commands from the target of the command at 0x%X run off the end: no end command "
                    "(opcode 18) or jump",
                    unsigned(walk.tag));
            }
            // This byte was already walked as a command, so the rest is known and the walk can
            // stop. The test has to come before the one on covered, because a command's first byte
            // is covered as well.
            if (start_of[pos]) break;
            if (covered[pos])
                return write_first_error(
                    message, message_size,
                    "0x%X is the middle of another command (a jump, call, mark or script start into the "
                    "operands of a command)",
                    unsigned(pos));
            const uint8_t op = view.commands[pos];
            if (op > 20)
                return write_first_error(
                    message, message_size,
                    "opcode %u at 0x%X: the player has 21 commands (0 to 20) and reads past its handler table "
                    "for anything else",
                    op, unsigned(pos));
            const size_t n = kOpcodes[op].operands;
            // The last operand is at pos + n and must lie inside. With 10 bytes, a jump at 7 ends
            // at byte 9 and passes, while one at 8 would need byte 10 and fails.
            if (pos + n >= length)
                return write_first_error(
                    message, message_size,
                    "the %s command at 0x%X needs %u operand byte(s) and the commands end before them",
                    kOpcodes[op].name, unsigned(pos), unsigned(n));
            // The opcode byte may be free while an operand byte belongs to a command walked
            // earlier, for instance when a target lies just before it.
            for (size_t i = 1; i <= n; ++i)
                if (covered[pos + i])
                    return write_first_error(message, message_size, "the %s command at 0x%X overlaps another command",
                                             kOpcodes[op].name, unsigned(pos));
            start_of[pos] = 1;
            for (size_t i = 0; i <= n; ++i) covered[pos + i] = 1;
            ++s.commands;
            s.command_bytes += n + 1;
            if (op == kOpJump || op == kOpCall || op == kOpMark) {
                const size_t target = load_be16(view.commands + pos + 1);
                if (target >= length)
                    return write_first_error(message, message_size,
                                             "the %s command at 0x%X targets 0x%X, past the end of the commands",
                                             kOpcodes[op].name, unsigned(pos), unsigned(target));
                // A mark may point backwards; a jump or call to itself or to an earlier command is
                // refused.
                if (op != kOpMark && target <= pos)
                    return write_first_error(
                        message, message_size,
                        "the %s command at 0x%X targets 0x%X, backwards: jumps and calls may only go forward (a "
                        "loop could never return to the game)",
                        kOpcodes[op].name, unsigned(pos), unsigned(target));
                if (op == kOpCall) ++s.calls;
                if (stack.size() >= stack_limit)
                    return write_first_error(message, message_size, "too many jump targets");
                // The target is walked later as code of its own, with this command's offset kept
                // for the error text.
                stack.push_back({target, int32_t(pos), false});
            }
            // Only jump and end stop the walk. It goes on past a return, so the bytes after one
            // must be valid commands too.
            if (op == kOpJump || op == kOpEnd) break;
            pos += n + 1;
        }
    }
    if (stats != nullptr) *stats = s;
    return 1;
}

// The full check comes first, so a bad block answers 0 and leaves the installed scripts as they
// were. g_disc is not changed, which lets events_install_disc undo this.
int events_install_block(const uint8_t* bytes, size_t size) {
    char message[8] = {};
    EventsView view{};
    if (!events_check_block(bytes, size, nullptr, message, sizeof message)) return 0;
    if (!events_parse_block(bytes, size, &view, message, sizeof message)) return 0;
    install_view(view);
    return 1;
}

// offsets must hold count + 1 entries. Answers the bytes written, or 0 when the count is out of
// range, out is null or the capacity is too small.
size_t events_build_block(int32_t count, const uint16_t* offsets, const uint32_t* ids, const uint8_t* commands,
                          size_t length, bool force_extended, uint8_t* out, size_t capacity) {
    if (count < 0 || count > kEventsMaxCount || out == nullptr) return 0;
    // The plain layout is chosen only if the commands fit in the game's own space. It is then
    // filled up with zeros to the full retail size, whatever the length.
    if (count == kEventsPlainCount && length <= kEventsRetailCommands && !force_extended) {
        const size_t total = kEventsPlainTableBytes + kEventsRetailCommands;
        if (capacity < total) return 0;
        std::memset(out, 0, total);
        for (int32_t k = 0; k <= count; ++k) store_be16(out + 2 * k, offsets[k]);
        std::memcpy(out + kEventsPlainTableBytes, commands, length);
        return total;
    }
    const size_t total = extended_size(count, length);
    if (capacity < total) return 0;
    // Clears the unused header byte and the alignment padding, so equal input gives equal bytes.
    std::memset(out, 0, total);
    std::memcpy(out, "QZEV", 4);
    out[4] = 1;
    store_be16(out + 6, uint16_t(count));
    store_be32(out + 8, uint32_t(length));
    store_be32(out + 12, uint32_t(total));
    // Words that fill up the last triple, and all of them if ids is null, become 0xFFFFFFFF. With
    // 52 scripts, words 52 and 53 are such fillers.
    for (size_t k = 0; k < id_words(count); ++k)
        store_be32(out + 16 + 4 * k, k < size_t(count) && ids ? ids[k] : 0xFFFFFFFFu);
    const size_t table = 16 + 4 * id_words(count);
    for (int32_t k = 0; k <= count; ++k) store_be16(out + table + 2 * k, offsets[k]);
    std::memcpy(out + table + platform::align_up(2 * size_t(count) + 2, 4), commands, length);
    return total;
}

size_t events_dump(uint8_t* out, size_t capacity) {
    const int32_t count = g_installed.count;
    if (count == kEventsPlainCount) {
        // The plain form is written with the whole addressable command area, so its size does not
        // depend on the scripts.
        const size_t total = kEventsPlainTableBytes + kEventsMaxCommands;
        if (out == nullptr || capacity < total) return 0;
        for (int32_t k = 0; k <= count; ++k) store_be16(out + 2 * k, g_installed.offsets[k]);
        std::memcpy(out + kEventsPlainTableBytes, g_installed.commands, kEventsMaxCommands);
        return total;
    }
    // The installed length is not kept, so it is found by dropping zeros from the end. Commands
    // that finish with an end command keep it, since its opcode is 18.
    size_t length = kEventsInstalledCommands;
    while (length > 0 && g_installed.commands[length - 1] == 0) --length;
    if (length > kEventsMaxCommands) length = kEventsMaxCommands;
    return events_build_block(count, g_installed.offsets, g_installed.ids, g_installed.commands, length, true, out,
                              capacity);
}

namespace {

// Prints one command; answers false when the walk ends before it (no line).
bool list_command(FILE* file, const EventsView& view, size_t pos, uint8_t& op_out) {
    const uint8_t op = view.commands[pos];
    // Set even when the answer is false.
    op_out = op;
    if (op > 20) return false;
    const size_t n = kOpcodes[op].operands;
    if (pos + n >= view.length) return false;
    std::fprintf(file, "  %04X  %-14s", unsigned(pos), kOpcodes[op].name);
    const uint8_t* a = view.commands + pos + 1;
    if (op == kOpJump || op == kOpCall || op == kOpMark) {
        std::fprintf(file, " -> %04X", load_be16(a));
    } else if (op == kOpTalk) {
        // Talk's message id follows the window and face bytes; 0xFFFF is printed as no message.
        const unsigned id = load_be16(a + 2);
        std::fprintf(file, " window %u  face %u  message ", a[0], a[1]);
        if (id == 0xFFFF)
            std::fprintf(file, "none");
        else
            std::fprintf(file, "%u", id);
    } else if (op != kOpReturn && op != kOpEnd) {
        for (size_t i = 0; i < n; ++i) std::fprintf(file, " %02X", a[i]);
    }
    std::fprintf(file, "\n");
    return true;
}

}  // namespace

// Lists each script in a straight line, without following jumps, then the subroutines those
// scripts call. Answers the number of commands printed, or 0 if file is null or the block cannot
// be parsed; headings and the line for an unknown opcode do not count.
int32_t events_write_listing(FILE* file, const uint8_t* bytes, size_t size) {
    EventsView view{};
    char message[8] = {};
    if (file == nullptr || !events_parse_block(bytes, size, &view, message, sizeof message)) return 0;
    std::fprintf(file,
                 "# Event scripts of the game (a readable listing of events.bin; names are provisional). Offsets are "
                 "hexadecimal, from the start of the commands.\n# Layout of a command: opcode, then its operand bytes; "
                 "jump, call and mark carry a 16-bit target; talk is: window, face, 16-bit text (message id).\n");
    if (view.extended)
        std::fprintf(file,
                     "# Extended block (the toolkit's code patch \"More cut-scene numbers\"): %d scripts.\n",
                     view.count);
    int32_t lines = 0;
    std::vector<size_t> calls;
    for (int32_t j = 0; j <= view.count; ++j) {
        size_t pos = load_be16(view.offsets + 2 * j);
        if (view.extended && j > 0) {
            // Entry j is script j - 1, and ids are indexed by script. The id is shown in two
            // parts: 120034 is printed as 12/34.
            const uint32_t id = load_be32(view.ids + 4 * (j - 1));
            std::fprintf(file, "\nscript %d (table entry %zu, id %u/%u) at %04X:\n", j - 1, size_t(j), id / 10000,
                         id % 10000, unsigned(pos));
        } else {
            std::fprintf(file, "\nscript %d (table entry %zu) at %04X:\n", j - 1, size_t(j), unsigned(pos));
        }
        while (pos < view.length) {
            uint8_t op = 0;
            // Tested here because list_command prints nothing for an unknown opcode.
            if (view.commands[pos] > 20) {
                std::fprintf(file, "  %04X  ?? opcode %u\n", unsigned(pos), view.commands[pos]);
                break;
            }
            if (!list_command(file, view, pos, op)) break;
            ++lines;
            if (op == kOpCall) {
                const size_t target = load_be16(view.commands + pos + 1);
                bool known = false;
                // Keeps each target once, however many scripts call it, and at most 256 of them.
                for (size_t c : calls) known = known || c == target;
                if (!known && calls.size() < 256) calls.push_back(target);
            }
            if (op == kOpJump || op == kOpEnd) break;
            pos += kOpcodes[op].operands + 1;
        }
    }
    // Calls met inside a subroutine are printed but not added to the list: the loop is iterating
    // over calls, and a push_back could invalidate its iterators.
    for (size_t target : calls) {
        std::fprintf(file, "\nsubroutine at %04X:\n", unsigned(target));
        size_t pos = target;
        while (pos < view.length) {
            uint8_t op = 0;
            if (!list_command(file, view, pos, op)) break;
            ++lines;
            // A return ends a subroutine's listing, whereas the script loop above goes on past it.
            if (op == kOpJump || op == kOpReturn || op == kOpEnd) break;
            pos += kOpcodes[op].operands + 1;
        }
    }
    return lines;
}

// This and the next two pointers lead into g_installed itself: they stay valid, but the contents
// change with each install or reload.
const uint16_t* events_installed_offsets() { return g_installed.offsets; }
const uint8_t* events_installed_commands() { return g_installed.commands; }
const uint32_t* events_installed_ids() { return g_installed.ids; }
int32_t events_installed_count() { return g_installed.count; }
const uint32_t* events_retail_ids() { return g_disc.retail_ids; }
