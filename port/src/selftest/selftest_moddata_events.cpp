// The moddata group's event scripts: the disc's block and the check that guards
// the cut-scene player, damaged blocks, the listing, events.bin in mods; then the
// block read from main.dol, in the game's layout and through the toolkit's code
// patch (well-formed and damaged copies made in memory).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/byte_order.h"
#include "platform/dvd/dvd_main_dol.h"
#include "port/core/src/gamedata/dol_image.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/gamedata/events.h"
#include "port/src/mods/game_data.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_data_merge.h"
#include "port/src/mods/mod_install.h"
#include "port/src/mods/mod_set.h"
#include "port/src/mods/moddata_install.h"
#include "port/src/selftest/selftest_moddata.h"
#include "port/src/selftest/selftest_mods.h"

namespace {

using platform::load_be16;
using platform::load_be32;
using platform::store_be16;
using platform::store_be32;

constexpr size_t kBlockBytes = 24888;       // the game's 104-byte table and 0x60D0 bytes of commands
// 65,624 is 104 + 65,520: the same 104-byte table followed by 0xFFF0 further bytes, so a dump of
// the installed copies is longer than the 24,888-byte block it begins with and can only be
// compared as a prefix.
constexpr size_t kCurrentBytes = 65624;     // events.bin in the game's form
constexpr size_t kPatchedBuffer = 67072;
constexpr size_t kErrorBytes = 320;
// Operand bytes that follow each opcode, indexed by opcode 0 to 20, so a command is 1 +
// kOpcodeOperands[op] bytes long. A talk command (8) takes 5 bytes, a sound command (13) takes 3
// and an end (18) takes 1. Callers must reject opcodes above 20 before indexing.
constexpr uint8_t kOpcodeOperands[21] = {4, 2, 2, 4, 4, 3, 2, 8, 4, 9, 3, 4, 3, 2, 6, 2, 2, 0, 0, 2, 1};
constexpr uint8_t kOpTalk = 8, kOpSound = 13, kOpJump = 15, kOpCall = 16, kOpReturn = 17, kOpEnd = 18;
// Upper limit on the commands one script may run in run_scripts. It turns an endless loop into a
// -1 result instead of a hang.
constexpr int32_t kMaxSteps = 100001;
constexpr int32_t kCallDepth = 8;
// The check label in mutations spells this number out as 3000, so the two have to change together.
constexpr int32_t kMutatedBlocks = 3000;

// Runs every script of the block with the player's rules: the most commands one
// script took, or -1 when one runs off the commands, never ends or meets an
// opcode the player has no handler for.
int32_t run_scripts(const uint8_t* block, size_t size) {
    // The parser's message is not wanted here, only its yes or no, hence the eight-byte buffer
    // that is never read.
    EventsView view{};
    char ignored[8];
    if (!events_parse_block(block, size, &view, ignored, sizeof ignored)) return -1;
    int32_t longest = 0;
    // The bound is inclusive because the offset table holds one more start than view.count: 51
    // scripts have 52 starts, entries 0 to 51.
    for (int32_t k = 0; k <= view.count; ++k) {
        size_t pos = load_be16(view.offsets + 2 * k);
        size_t stack[kCallDepth];
        int32_t depth = 0, steps = 0;
        for (;;) {
            // Both ways of never finishing are caught before the opcode is read: a position
            // outside the commands, and a step count beyond kMaxSteps. The step is counted here,
            // so the end command is part of the total that run_scripts returns.
            if (pos >= view.length || ++steps > kMaxSteps) return -1;
            const uint8_t op = view.commands[pos];
            if (op > 20) return -1;
            const size_t next = pos + 1 + kOpcodeOperands[op];
            if (op == kOpEnd) break;
            if (op == kOpJump) {
                // Jump and call targets are big-endian 16-bit offsets from the start of the
                // commands, not from the start of the block or from the current command.
                pos = load_be16(view.commands + pos + 1);
            } else if (op == kOpCall && depth < kCallDepth) {
                // Saves the position after the three-byte call for the matching return. With all
                // eight levels in use the condition above fails, and the call is stepped over like
                // an ordinary command; a return with nothing on the stack is stepped over in the
                // same way.
                stack[depth++] = next;
                pos = load_be16(view.commands + pos + 1);
            } else if (op == kOpReturn && depth > 0) {
                pos = stack[--depth];
            } else {
                pos = next;
            }
        }
        if (steps > longest) longest = steps;
    }
    return longest;
}

// True only when the block is refused and the reason contains piece; a null piece accepts any
// reason. Matching the text matters because a damaged block could be refused for something other
// than the damage under test. Either kind of mismatch is printed, since the check label alone
// would not show the actual reason.
bool events_refuses(const uint8_t* block, size_t size, const char* piece) {
    char error[kErrorBytes] = {};
    if (events_check_block(block, size, nullptr, error, sizeof error)) {
        std::printf("[selftest] events: a block that should be refused was accepted (wanted \"%s\")\n",
                    piece ? piece : "");
        return false;
    }
    if (piece && !std::strstr(error, piece)) {
        std::printf("[selftest] events: refused with \"%s\" (wanted \"%s\")\n", error, piece);
        return false;
    }
    return true;
}

// The offsets of the first sound and the first talk command met on the scripts' own paths.
bool find_sound_and_talk(const std::vector<uint8_t>& block, size_t& sound, size_t& talk) {
    // Positions found here count from the start of the commands, so callers add
    // kEventsPlainTableBytes to get a place in the block. The subtraction below needs a block
    // longer than the table; block_checks tests that before it calls.
    const uint8_t* commands = block.data() + kEventsPlainTableBytes;
    const size_t length = block.size() - kEventsPlainTableBytes;
    bool have_sound = false, have_talk = false;
    for (int32_t k = 0; k <= kEventsPlainCount && !(have_sound && have_talk); ++k) {
        // Walks each script in a straight line from its start, so the positions found are real
        // command boundaries and not operand bytes that happen to equal 8 or 13. Calls are stepped
        // over, not followed.
        for (size_t pos = load_be16(block.data() + 2 * k); pos < length;) {
            const uint8_t op = commands[pos];
            if (op > 20) break;
            if (op == kOpSound && !have_sound) have_sound = true, sound = pos;
            if (op == kOpTalk && !have_talk) have_talk = true, talk = pos;
            // Past an end or a jump the next bytes need not belong to this script, so the walk
            // stops there and goes on to the next start.
            if (op == kOpEnd || op == kOpJump) break;
            pos += 1 + kOpcodeOperands[op];
        }
    }
    return have_sound && have_talk;
}

// Reads back what is installed at this moment through events_dump and trims the buffer to the
// length it reports. The install checks compare this result, so they test the data in use and not
// the file that was supplied.
std::vector<uint8_t> current_block() {
    std::vector<uint8_t> out(kEventsRawMax);
    out.resize(events_dump(out.data(), out.size()));
    return out;
}

bool starts_with(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& block) {
    // The length is tested first so that memcmp never reads beyond a shorter dump.
    return bytes.size() >= block.size() && std::memcmp(bytes.data(), block.data(), block.size()) == 0;
}

// Besides its own checks, this fills in what the later steps need: sound and talk are command
// offsets for the damaged and edited copies, and reached is the command count that the mod scan's
// note must repeat.
void block_checks(SelftestReporter& r, const std::vector<uint8_t>& retail, size_t& sound, size_t& talk,
                  int32_t& reached) {
    r.check(retail.size() == kBlockBytes,
            "events: the retail block is the 104-byte offset table and 0x60D0 bytes of commands");
    EventsStats stats{};
    char error[kErrorBytes] = {};
    const bool passes = events_check_block(retail.data(), retail.size(), &stats, error, sizeof error);
    // Stays at -1 when the block does not pass, which makes the reached > 0 test in event_mods
    // fail instead of comparing a meaningless count.
    reached = passes ? stats.commands : -1;
    const char* const kPasses = "events: the retail block passes the check: 5,909 commands reached from the 52 "
                                "starts, 3 calls";
    // Exact counts hold only for the retail disc. On another disc the helper reports the named
    // check as skipped and the comparison is not made.
    if (selftest_moddata_retail_or_skip(r, kPasses))
        r.check(passes && stats.commands == 5909 && stats.command_bytes == kEventsRetailCommands && stats.calls == 3,
                kPasses);
    const char* const kRuns = "events: all 52 retail scripts, run with the player's rules, end (the longest takes a "
                              "few hundred commands)";
    if (selftest_moddata_retail_or_skip(r, kRuns)) {
        const int32_t longest = run_scripts(retail.data(), retail.size());
        // The lower bound guards against scripts that stop almost at once, which would also count
        // as ending; a -1 from run_scripts fails it too.
        r.check(longest > 100 && longest < 5000, kRuns);
    }
    const std::vector<uint8_t> current = current_block();
    r.check(current.size() == kCurrentBytes && starts_with(current, retail),
            "events: the copies the player reads start as the DOL's block");
    r.check(retail.size() > kEventsPlainTableBytes && find_sound_and_talk(retail, sound, talk),
            "events: a sound command and a talk command were found in script 0 (for the damaged copies below)");
}

void refusals(SelftestReporter& r, const std::vector<uint8_t>& retail, size_t sound) {
    const size_t s = kEventsPlainTableBytes + sound;
    // Each case starts from a fresh copy of the retail block, so it carries exactly one kind of
    // damage and the refusal can be traced to it.
    const auto damaged = [&](auto change) {
        std::vector<uint8_t> copy = retail;
        change(copy.data());
        return copy;
    };
    // Puts a jump or call where the sound command was. All three take one opcode byte and two
    // operand bytes, so the commands after it keep their boundaries and the new target is the only
    // thing left to object to.
    const auto command_at_s = [&](uint8_t op, uint16_t target) {
        return damaged([&](uint8_t* b) {
            b[s] = op;
            store_be16(b + s + 1, target);
        });
    };
    // Only the size argument is shortened here and in the next check; the bytes are the good
    // block's. 50 bytes cannot hold the 104-byte table, while exactly 104 hold the table and
    // nothing after it.
    r.check(events_refuses(retail.data(), 50, "104 bytes"), "events: a file shorter than the offset table is refused");
    r.check(events_refuses(retail.data(), kEventsPlainTableBytes, "at least one command"),
            "events: a table with no commands is refused");
    // 21 is the smallest opcode without an entry in kOpcodeOperands. It replaces the first byte of
    // the commands.
    std::vector<uint8_t> copy = damaged([](uint8_t* b) { b[kEventsPlainTableBytes] = 21; });
    r.check(events_refuses(copy.data(), copy.size(), "opcode 21"),
            "events: an opcode of 21 or more (past the player's handler table) is refused");
    // A jump to its own position is the tightest loop possible, so it shows that a target equal to
    // the current command counts as backwards as well.
    copy = command_at_s(kOpJump, uint16_t(sound));
    r.check(events_refuses(copy.data(), copy.size(), "backwards"),
            "events: a jump that goes back (a loop that could never return to the game) is refused");
    // Counts as backwards as long as the sound command lies at offset 4 or later.
    copy = command_at_s(kOpCall, 4);
    r.check(events_refuses(copy.data(), copy.size(), "backwards"), "events: a call that goes back is refused");
    // sound + 1 is the jump's own first operand byte. The target lies ahead of the command, so the
    // backwards rule does not apply and the boundary rule has to catch it.
    copy = command_at_s(kOpJump, uint16_t(sound + 1));
    r.check(events_refuses(copy.data(), copy.size(), "middle of another command"),
            "events: a jump into the middle of a command is refused");
    // 0xFFF0 is 65,520, far beyond the 24,784 bytes of commands in the retail block.
    copy = command_at_s(kOpJump, 0xFFF0);
    r.check(events_refuses(copy.data(), copy.size(), "past the end"),
            "events: a jump past the end of the commands is refused");
    // Table entries are two bytes each, so this overwrites entry 2, the third start, and leaves
    // every command untouched.
    copy = damaged([](uint8_t* b) { store_be16(b + 2 * 2, 0xFFF0); });
    r.check(events_refuses(copy.data(), copy.size(), "past the end"), "events: a script start past the end is refused");
    const char* const kOverlap = "events: two starts that decode the same bytes as different commands are refused";
    // The damage lands inside another command only in the retail block's layout.
    if (selftest_moddata_retail_or_skip(r, kOverlap)) {
        // Changes the low byte of table entry 1 to 1. In the retail layout that start then falls
        // between the bytes of a command that another start decodes.
        copy = damaged([](uint8_t* b) { b[2 * 1 + 1] = 1; });
        r.check(events_refuses(copy.data(), copy.size(), "another command"), kOverlap);
    }
    const char* const kCut = "events: a block cut short (the last script loses its end) is refused";
    // Only in the retail block does the last script end at the last bytes.
    if (selftest_moddata_retail_or_skip(r, kCut)) r.check(events_refuses(retail.data(), retail.size() - 6, nullptr), kCut);
    r.check(events_refuses(retail.data(), 155960, "bytes of commands"),
            "events: more commands than 16-bit offsets can address are refused");
}

// Damages copies of the block at random and holds the check to two promises: a block it accepts
// must end under run_scripts, and a block it refuses must come with a message. A breach of either
// is added to did_not_end.
void mutations(SelftestReporter& r, const std::vector<uint8_t>& retail) {
    int32_t accepted = 0, did_not_end = 0;
    for (int32_t n = 0; n < kMutatedBlocks; ++n) {
        std::vector<uint8_t> copy = retail;
        const uint32_t e = selftest_random();
        // Between one and six bytes are changed per copy: e % 6 gives 0 to 5, and 1 is added.
        // Positions cover the whole block, so the offset table is damaged as well as the commands.
        for (uint32_t m = 0; m < e % 6 + 1; ++m) {
            uint32_t f = selftest_random();
            if (f >= copy.size()) f %= uint32_t(copy.size());
            // Three kinds of damage: a single flipped bit, a value from 0 to 21, and any byte at
            // all. The middle one stays close to the valid opcodes (21 is the first invalid one),
            // so more copies get past the opcode test and exercise the rules on targets and
            // boundaries.
            switch (selftest_random() % 3) {
                case 1: copy[f] ^= uint8_t(1u << (selftest_random() & 7)); break;
                case 2: copy[f] = uint8_t(selftest_random() % 22); break;
                default: copy[f] = uint8_t(selftest_random() & 0xFF); break;
            }
        }
        char error[kErrorBytes] = {};
        if (events_check_block(copy.data(), copy.size(), nullptr, error, sizeof error)) {
            ++accepted;
            if (run_scripts(copy.data(), copy.size()) < 0) ++did_not_end;
        } else if (error[0] == 0) {
            ++did_not_end;
        }
    }
    std::printf("[selftest] events: %d mutated blocks, %d accepted (all of them ran to their end: %d did not)\n",
                kMutatedBlocks, accepted, did_not_end);
    // Both bounds on accepted are needed. A check that refused everything would leave nothing to
    // run, and one that accepted everything would never show a refusal; either would make
    // did_not_end == 0 prove little.
    r.check(accepted > 100 && accepted < kMutatedBlocks && did_not_end == 0,
            "events: of 3000 mutated blocks some pass and some do not; every one that passes ends when run, every "
            "refusal has a reason");
}

void listing(SelftestReporter& r, const std::vector<uint8_t>& retail) {
    std::FILE* file = std::tmpfile();
    int32_t lines = 0;
    std::string text;
    // If no temporary file can be opened, lines stays 0 and text stays empty, so the check at the
    // end fails instead of passing without a listing.
    if (file != nullptr) {
        lines = events_write_listing(file, retail.data(), retail.size());
        // The same stream is written and then read, and C requires a repositioning call between
        // the two.
        std::rewind(file);
        char chunk[65536];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, n);
        std::fclose(file);
    }
    // The retail block lists thousands of commands; on another disc that floor is a
    // SKIP line of its own and its block must list at least a line per script.
    const bool retail_disc = selftest_moddata_retail_or_skip(r, "events: the listing has more than 5,000 lines");
    const int32_t enough = retail_disc ? 5000 : kEventsPlainCount + 1;
    // Script 50 belongs to table entry 51, the last of the 52, so finding its heading shows that
    // the listing went through to the end of the table. The spaces around talk keep it from
    // matching inside a longer word.
    r.check(lines > enough && text.find("script 50 (table entry 51)") != std::string::npos &&
                text.find("subroutine at") != std::string::npos && text.find(" talk ") != std::string::npos,
            "events: the listing names every script, the subroutines and the commands");
}

void event_mods(SelftestReporter& r, const std::string& root, const std::vector<uint8_t>& retail, size_t talk,
                int32_t reached) {
    // Position of the talk command in the block itself, table included. The two edits below write
    // its last two operand bytes, t + 3 and t + 4, so opcodes, lengths and targets stay as they
    // were and both blocks still pass the check.
    const size_t t = kEventsPlainTableBytes + talk;
    std::vector<uint8_t> first = retail, second = retail, broken = retail;
    first[t + 3] = 0x12;
    first[t + 4] = 0x34;
    second[t + 3] = 0x00;
    second[t + 4] = 0x0A;
    // Opcode 99 replaces the first command, so this mod's block must be turned away by the scan.
    broken[kEventsPlainTableBytes] = 99;
    selftest_data_write_file(root, "ev/first/data/events.bin", first.data(), first.size());
    selftest_data_write_file(root, "ev/second/data/events.bin", second.data(), second.size());
    selftest_data_write_file(root, "ev/broken/data/events.bin", broken.data(), broken.size());
    // Only the first 30 bytes are written, less than the 104-byte table.
    selftest_data_write_file(root, "ev/tiny/data/events.bin", retail.data(), 30);
    ModCatalog* catalog = mods_scan((root + "/ev").c_str());
    const ModInfo one = selftest_data_mod_info(catalog, "first");
    r.check(selftest_mod_index(catalog, "first") >= 0 && one.refused == 0 && one.table_edits == 1,
            "events scan: a data folder with an events.bin that passes is one data edit");
    char note[64];
    // The edit in the first mod changes operands only, so the scan must report the same number of
    // commands that block_checks counted for the retail block.
    std::snprintf(note, sizeof note, ": %d commands", reached);
    r.check(reached > 0 && selftest_mod_has_message(catalog, selftest_mod_index(catalog, "first"), 0, note),
            "events scan: the note says how many commands it holds");
    // Notes are looked up with level 0 and refusals with level 2. A refused events.bin must also
    // leave table_edits at 0, which shows that it was not counted as an edit.
    const ModInfo bad = selftest_data_mod_info(catalog, "broken");
    r.check(bad.table_edits == 0 && bad.refused == 1 &&
                selftest_mod_has_message(catalog, selftest_mod_index(catalog, "broken"), 2,
                                         "refused event scripts: opcode 99"),
            "events scan: a block with a bad opcode is refused with the reason");
    r.check(selftest_mod_has_message(catalog, selftest_mod_index(catalog, "tiny"), 2, "104 bytes"),
            "events scan: a file shorter than the offset table is refused");
    // Reads the edited pair from the installed block as one big-endian number, so 0x12, 0x34 gives
    // 0x1234. A dump too short to hold it gives -1, which neither expected value can match.
    const auto talk_operands = [&]() {
        const std::vector<uint8_t> current = current_block();
        return current.size() > t + 4 ? (current[t + 3] << 8 | current[t + 4]) : -1;
    };
    // Mods are listed from first to last applied, and the later one wins: second gives 0x000A
    // here, and first gives 0x1234 once the order is turned round. The two refused mods are listed
    // as well, to show that they change nothing.
    ModSet* in_order = mods_resolve(catalog, "first|second|broken|tiny", "", 1);
    mods_install(in_order);
    r.check(talk_operands() == 0x000A, "events install: the later mod's block is what the player reads");
    ModSet* reversed = mods_resolve(catalog, "second|first|broken|tiny", "", 1);
    ModCounts counts{};
    mods_get_counts(reversed, &counts);
    // Four mods are in the order but only two have an accepted events.bin, so there is one
    // conflict.
    r.check(counts.conflicts == 1, "events merge: two mods with an events.bin are a conflict");
    mods_install(reversed);
    mods_set_release(in_order);
    r.check(talk_operands() == 0x1234, "events install: with the order reversed the other block wins");
    r.check(moddata_installed_has_path("events") == 1, "events install: the live set holds the key \"events\"");
    // All four mods are in the disabled list, so no replacement block remains even though first is
    // still named in the order.
    ModSet* disabled = mods_resolve(catalog, "first", "first|second|broken|tiny", 1);
    mods_install(disabled);
    mods_set_release(reversed);
    r.check(starts_with(current_block(), retail),
            "events install: with the mod disabled the player reads the DOL's block again");
    mods_set_release(disabled);
    // Leaves neither a mod set nor installed data behind, so whatever runs next starts from the
    // disc's own block.
    mods_install(nullptr);
    mods_catalog_free(catalog);
    moddata_install(nullptr);
}

// ---- events from the disc's main.dol ----------------------------------------

constexpr uint32_t kAreaAddress = 0x80142C90;
// The three retail tables lie back to back: 0x8017AF80 + 104 is 0x8017AFE8, the commands, and
// adding 0x60D0 to that gives 0x801810B8, the ids.
constexpr uint32_t kOffsetsAddress = 0x8017AF80;
constexpr uint32_t kCommandsAddress = 0x8017AFE8;
constexpr uint32_t kIdsAddress = 0x801810B8;
// Size of the whole area: 16 bytes of header, 54 four-byte ids (216), 54 two-byte offsets (108)
// and 24,792 bytes of commands, which makes 25,132. The fixed positions 16, 232 and 340 in
// make_patched_dol follow from the same sum.
constexpr size_t kAreaBytes = 25132;
constexpr int32_t kPatchedScripts = 53;
// An id is the scene number times 10,000 plus a second number, so 91000010 is 9100/10.
constexpr uint32_t kNewIds[2] = {91000000, 91000010};

// One patched instruction: its address in memory and the new lower 16 bits, where PowerPC keeps an
// immediate operand. The upper half, with the operation and registers, is left as it is in the
// game.
struct CodePatch {
    uint32_t address;
    uint16_t low;
};
// Most of these values are halves of addresses inside the area at 0x80142C90. 0x8014 is the upper
// half; 0x2CA0 is the ids at +16, 0x2D78 the offsets at +232 and 0x2DE4 the commands at +340.
// Moving a part of the area means changing its entries here. The entries of 53 are the script
// count.
constexpr CodePatch kCodePatch[15] = {
    {0x800D2074, 0x8014}, {0x800D2084, 0x2DE4}, {0x800D2110, 0x8014}, {0x800D211C, 0x2DE4}, {0x800D2138, 0x8014},
    {0x800D2148, 0x2DE4}, {0x800D34D0, 53},     {0x800D34F8, 0x8014}, {0x800D3508, 0x2D78}, {0x800D3510, 0x8014},
    {0x800D3518, 0x2DE4}, {0x800D3794, 0x8014}, {0x800D37A0, 18},     {0x800D37A4, 0x2CA0}, {0x800D37E4, 53},
};

// Turns a memory address into a writable pointer inside the given copy. The cast is sound because
// the vector itself is not const. The pointer stays good only while the vector is not resized, and
// it is null when the range is not in the file.
uint8_t* dol_at(std::vector<uint8_t>& dol, uint32_t address, size_t length) {
    return const_cast<uint8_t*>(dol_address_to_pointer(dol.data(), dol.size(), address, length));
}

// A copy of main.dol with the toolkit's code patch and its 53-script area; variant
// 1 makes the counts disagree, 2 puts a foreign instruction in, 3 breaks the area's
// header. Empty when one of the addresses is not in the file.
std::vector<uint8_t> make_patched_dol(const uint8_t* dol, size_t size, int variant) {
    std::vector<uint8_t> copy(dol, dol + size);
    uint8_t* area = dol_at(copy, kAreaAddress, kAreaBytes);
    const uint8_t* offsets = dol_at(copy, kOffsetsAddress, kEventsPlainTableBytes);
    const uint8_t* commands = dol_at(copy, kCommandsAddress, kEventsRetailCommands);
    const uint8_t* ids = dol_at(copy, kIdsAddress, 4 * kEventsPlainCount);
    if (!area || !offsets || !commands || !ids) return {};
    // Clears the area before filling it, so header bytes that are not set below are zero. The area
    // ends at 0x80148EBC, well before the retail tables, so the sources copied from afterwards are
    // not affected.
    std::memset(area, 0, kAreaBytes);
    std::memcpy(area, "QZEV", 4);
    area[4] = 1;
    area[7] = kPatchedScripts;
    // Command bytes including the two added scripts of four bytes each: 24,784 + 8 = 24,792.
    store_be32(area + 8, uint32_t(kEventsRetailCommands + 8));
    store_be32(area + 12, uint32_t(kAreaBytes));
    std::memcpy(area + 16, ids, 4 * kEventsPlainCount);
    store_be32(area + 16 + 4 * 51, kNewIds[0]);
    store_be32(area + 16 + 4 * 52, kNewIds[1]);
    // Closes the id list after ids 0 to 52. The offsets that start at 232 come directly after this
    // word.
    store_be32(area + 16 + 4 * 53, 0xFFFFFFFF);
    std::memcpy(area + 232, offsets, kEventsPlainTableBytes);
    // The 52 retail starts are kept, and two new ones point just behind the retail commands, at
    // 24,784 and 24,788, where the added scripts go.
    store_be16(area + 232 + 2 * 52, uint16_t(kEventsRetailCommands));
    store_be16(area + 232 + 2 * 53, uint16_t(kEventsRetailCommands + 4));
    std::memcpy(area + 340, commands, kEventsRetailCommands);
    const uint8_t added[8] = {2, 0, 0, 18, 2, 0, 0, 18};  // two scripts: a sync command, then end
    std::memcpy(area + 340 + kEventsRetailCommands, added, sizeof added);
    for (const CodePatch& patch : kCodePatch) {
        uint8_t* word = dol_at(copy, patch.address, 4);
        if (word == nullptr) return {};
        // The word is big-endian, so its lower half is at + 2.
        store_be16(word + 2, patch.low);
    }
    // These writes use the pointer without a null test because both addresses are also in
    // kCodePatch, and the loop above has already returned if either could not be found.
    if (variant == 1) store_be16(dol_at(copy, 0x800D37A0, 4) + 2, 17);
    // 0x60000000 is the PowerPC nop. It replaces the whole word, so what the reader finds there
    // matches neither the original instruction nor the patched one.
    if (variant == 2) store_be32(dol_at(copy, 0x800D2084, 4), 0x60000000);
    if (variant == 3) area[0] = 'X';
    return copy;
}

void dol_events(SelftestReporter& r) {
    size_t size = 0;
    const uint8_t* dol = platform_dvd_main_dol(&size);
    if (dol == nullptr || size == 0) {
        std::printf("[selftest] events from the disc: no disc main.dol; skipped\n");
        return;
    }
    // Drops installed mod data first, since the checks below expect the block, ids and count that
    // come from the disc.
    moddata_install(nullptr);
    std::vector<uint8_t> block(kPatchedBuffer), extended(kPatchedBuffer);
    size_t length = 0, extended_length = 0;
    uint32_t ids[kEventsPlainCount] = {};
    char error[kSelftestDataMessageBytes];
    const int32_t scripts = events_read_dol(dol, size, block.data(), block.size(), &length, ids, error, sizeof error);
    // The marker must be absent: a block in the game's own layout starts directly with its offset
    // table, while the extended form starts with QZEV.
    r.check(scripts == kEventsPlainCount && length == kBlockBytes && std::memcmp(block.data(), "QZEV", 4) != 0,
            "events from the disc: the retail main.dol gives 51 scripts in the game's own layout (52 offsets, 0x60D0 "
            "bytes)");
    r.check(events_state() == 1 && events_count() == kEventsPlainCount && events_installed_ids() != nullptr &&
                events_installed_count() == kEventsPlainCount,
            "events from the disc: at start the player reads the disc's block, ids and count (51)");
    const char* const kIds = "events from the disc: the ids (1000/0 for story 1's opening, the god cards 9000/0..5) "
                             "and the 3D pass's light ids";
    if (selftest_moddata_retail_or_skip(r, kIds))
        r.check(events_installed_ids()[2] == 10000000 && events_installed_ids()[45] == 90000000 &&
                    events_installed_ids()[50] == 90000005 && events_retail_ids()[45] == 90000000,
                kIds);
    std::vector<uint8_t> copied(kPatchedBuffer);
    const size_t copied_length = events_copy_block(copied.data(), copied.size());
    r.check(copied_length == length && std::memcmp(copied.data(), block.data(), length) == 0,
            "events from the disc: the start-up block is the disc's");
    const std::vector<uint8_t> patched = make_patched_dol(dol, size, 0);
    r.check(!patched.empty(), "events from the disc: a patched copy of main.dol is made");
    // Set only when every value read after the install matches, so a failed read or a rejected
    // install leaves it false and the check below reports it.
    bool installed = false;
    const bool read53 = !patched.empty() &&
                        events_read_dol(patched.data(), patched.size(), extended.data(), extended.size(),
                                        &extended_length, nullptr, error, sizeof error) == kPatchedScripts;
    r.check(read53 && std::memcmp(extended.data(), "QZEV", 4) == 0,
            "events from the disc: a main.dol with the code patch gives its 53 scripts (QZEV area)");
    r.check(read53 && extended[7] == kPatchedScripts && load_be32(extended.data() + 16 + 4 * 51) == kNewIds[0] &&
                load_be32(extended.data() + 16 + 4 * 52) == kNewIds[1],
            "events from the disc: the area's ids hold the new ids 9100/0 and 9100/10");
    // The expected 5,913 commands are the 5,909 of the retail block plus two for each added
    // script, and the 54 starts are the 52 retail ones plus two.
    EventsStats stats{};
    const bool checked =
        read53 && events_check_block(extended.data(), extended_length, &stats, error, sizeof error) &&
        stats.scripts == kPatchedScripts && stats.extended;
    const char* const kChecked =
        "events from the disc: the extended block passes the player's check (5,913 commands from 54 starts)";
    if (selftest_moddata_retail_or_skip(r, kChecked)) r.check(checked && stats.commands == 5913, kChecked);
    if (read53 && events_install_block(extended.data(), extended_length)) {
        // The installed offsets are compared as native 16-bit numbers with no byte swap, unlike
        // the big-endian ones in the area. Entries 52 and 53 must be 24,784 and 24,788; the first
        // added script begins with opcode 2 there and ends with opcode 18 three bytes later.
        const uint16_t* offsets = events_installed_offsets();
        const uint8_t* commands = events_installed_commands();
        installed = events_installed_count() == kPatchedScripts && offsets[52] == kEventsRetailCommands &&
                    offsets[53] == kEventsRetailCommands + 4 && events_installed_ids()[52] == kNewIds[1] &&
                    commands[kEventsRetailCommands] == 2 && commands[kEventsRetailCommands + 3] == 18;
    }
    r.check(installed, "events from the disc: installed, the player reads 53 scripts, their offsets, ids and commands");
    std::vector<uint8_t> current = current_block();
    r.check(read53 && current.size() == extended_length &&
                std::memcmp(current.data(), extended.data(), extended_length) == 0,
            "events from the disc: the installed extended block reads back exactly");
    if (!patched.empty()) {
        const char* const kDamaged[3] = {
            "events from the disc: a patch whose counts disagree is refused (the game does not start then)",
            "events from the disc: an instruction neither the game's nor the patch's is refused",
            "events from the disc: a patch without its area header is refused"};
        for (int variant = 1; variant <= 3; ++variant) {
            const std::vector<uint8_t> damaged = make_patched_dol(dol, size, variant);
            // Cleared on every round, so a message left by an earlier read cannot pass for the
            // reason of this one. The block buffer serves as scratch output from here on, and its
            // retail contents are not used again.
            error[0] = 0;
            size_t ignored = 0;
            r.check(!damaged.empty() &&
                        events_read_dol(damaged.data(), damaged.size(), block.data(), block.size(), &ignored, nullptr,
                                        error, sizeof error) == 0 &&
                        error[0] != 0,
                    kDamaged[variant - 1]);
        }
    }
    // events_copy_block is expected to give the start-up block although the 53-script block is
    // installed. Installing that copy must bring the count back to 51. The plain layout has no ids
    // in it, so they have to match those read from the disc earlier.
    const size_t raw = events_copy_block(copied.data(), copied.size());
    r.check(raw > 0 && events_install_block(copied.data(), raw) && events_installed_count() == kEventsPlainCount &&
                events_installed_ids()[2] == ids[2],
            "events from the disc: a retail-format events.bin gives back 51 scripts with the disc's ids");
    if (read53) {
        // Changes one byte of the extended block, asks for the refusal and puts the byte back, so
        // the next case again starts from a well-formed block.
        const auto refused_when = [&](size_t at, auto change, const char* piece) {
            const uint8_t kept = extended[at];
            change(extended[at]);
            const bool refused = events_refuses(extended.data(), extended_length, piece);
            extended[at] = kept;
            return refused;
        };
        // Byte 7 holds the script count; 32 is below the 51 scripts of the game.
        r.check(refused_when(7, [](uint8_t& b) { b = 32; }, "51 to 255"),
                "events: an extended block with fewer than 51 scripts is refused");
        // Byte 11 is the lowest byte of the command size. Flipping bit 2 turns 24,792 into 24,796,
        // which no longer adds up with the total size in the header.
        r.check(refused_when(11, [](uint8_t& b) { b ^= 4; }, "do not agree"),
                "events: an extended block whose sizes disagree is refused");
        // Offsets start at 232, so byte 337 is the low half of entry 52. It changes 0x60D0 into
        // 0x60FF, or 24,831, which lies beyond the 24,792 bytes of commands.
        r.check(refused_when(337, [](uint8_t& b) { b = 255; }, "past the end"),
                "events: an extended block with an offset past its commands is refused");
    }
    // Undoes the installs above, after which the state and count must equal those seen at the
    // start.
    events_reload();
    r.check(events_count() == kEventsPlainCount && events_state() == 1,
            "events from the disc: reset gives the disc's block back");
    moddata_install(nullptr);
}

}  // namespace

void selftest_moddata_events(SelftestReporter& r, const std::string& root) {
    std::vector<uint8_t> retail(kEventsRawMax);
    // Game data has to be set up before the block is copied. The copy taken here is the reference
    // for every later comparison and the source of every damaged block.
    gamedata_init_once();
    retail.resize(events_copy_block(retail.data(), retail.size()));
    moddata_install(nullptr);
    size_t sound = 0, talk = 0;
    int32_t reached = -1;
    // Has to run before the other steps, because it finds the sound and talk commands and the
    // command count they work with.
    block_checks(r, retail, sound, talk, reached);
    // The remaining steps write at fixed places behind the offset table, so they cannot run on a
    // block that has no commands.
    if (retail.size() <= kEventsPlainTableBytes) return;
    refusals(r, retail, sound);
    mutations(r, retail);
    listing(r, retail);
    event_mods(r, root, retail, talk, reached);
}

void selftest_moddata_dol_events(SelftestReporter& r) { dol_events(r); }
