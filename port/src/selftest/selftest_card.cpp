// The memory-card group: the card folder check that runs before Platform mounts
// slot A's folder, how Platform's own GCI-folder card takes the same folders before
// and after it, and the migration of an old save. Every fixture lives under a root
// folder of its own in the self test's folder, removed at the end (also when a
// file-system operation of the group throws).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/card/card_types.h"
#include "platform/card/gci_folder.h"
#include "platform/base/byte_order.h"
#include "port/src/card/card_check.h"
#include "port/src/card/card_convert.h"
#include "port/src/selftest/selftest_scratch.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/system/os_services.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// A well-formed file is this header plus whole blocks, so the three-block save is 64 + 3 * 8192 =
// 24640 bytes.
constexpr size_t kGciHeaderBytes = 64;
constexpr size_t kBlockBytes = 8192;
// The count is a big-endian 16-bit value, and its offset also ends the name field that starts at
// byte 8.
constexpr size_t kBlockCountAt = 0x38;
constexpr uint8_t kPadByte = 0xAB;
// This is both the base for turning free entries into used ones and the limit that the 128-file
// case passes by one.
constexpr int32_t kCardFiles = 127;
// The file name repeats the maker, game and name that make_save_gci writes into the header;
// name_taken_cases breaks that agreement.
constexpr const char* kSaveName = "Z9-GQWE-Talvor_QZ.gci";
constexpr const char* kSaveFile = "Talvor_QZ";
// 8256 is the header plus exactly one block, so a file cut here still has a whole number of
// blocks. Only the larger count in its header shows that data is gone.
constexpr size_t kCutBytes = 8256;

// Holds what Platform's card answers for a folder. An open result of 0 means the save was opened
// and -4 that it is missing; the cases expect -5 for damage and a mount of -6 for too many files.
struct CardProbe {
    int32_t mount;
    // Stays 0 when the mount fails, so it means something only next to a mount of 0.
    int32_t files;
    int32_t open;
};

// Every case takes this by reference, so failures add up in one reporter and all fixtures share
// one root.
struct CardGroup {
    SelftestReporter report{"card check"};
    fs::path root;
};

// Builds a file whose header and length agree unless target is given. The resize comes last, so it
// cuts or pads the data while the header keeps the count from blocks: 3 blocks with target 8256
// still claims 24640 bytes.
Bytes make_gci(const char* game, const char* maker, const char* name, int blocks, long target = -1) {
    Bytes b(kGciHeaderBytes + kBlockBytes * static_cast<size_t>(blocks), 0);
    std::memcpy(&b[0], game, 4);
    std::memcpy(&b[4], maker, 2);
    b[6] = 0xFF;
    // The copy stops at the terminator or after 48 characters, so a long name can't run into the
    // block count; the rest of the field stays zero.
    for (size_t i = 0; name[i] && 8 + i < kBlockCountAt; ++i) b[8 + i] = static_cast<uint8_t>(name[i]);
    platform::store_be16(&b[kBlockCountAt], static_cast<uint16_t>(blocks));
    if (target >= 0) b.resize(static_cast<size_t>(target), kPadByte);
    return b;
}

Bytes make_save_gci(long target = -1) { return make_gci("GQWE", "Z9", kSaveFile, 3, target); }

// An existing file is replaced. The stream closes on return, so the check and the probe that
// follow read the finished file.
void write_file(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that can't be opened gives the same empty result as an empty file, which is why holds()
// tests for presence as well.
Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// symlink_status doesn't follow links, so a link counts as present even when its target is gone.
// The error code overload keeps a failed lookup from throwing.
bool present(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

bool holds(const fs::path& path, const Bytes& bytes) { return present(path) && read_file(path) == bytes; }

// Uses a new card object on each call, so a probe taken after the check can't reuse what an
// earlier one loaded. The open is tried even after a failed mount, and both results are kept.
CardProbe probe(const fs::path& folder) {
    platform::card::CardGciFolder card;
    card.init("GQWE", "Z9");
    card.open(folder);
    CardProbe p{card.check(), 0, 0};
    int32_t bytes_free = 0, files_free = 0;
    card.free_space(bytes_free, files_free);
    // With one file on the card 126 entries are free, and 127 - 126 gives 1.
    if (p.mount == 0) p.files = kCardFiles - files_free;
    platform::card::CardFileHandle handle{};
    p.open = card.open_name(kSaveFile, handle);
    return p;
}

std::string probe_text(const CardProbe& p) {
    char text[96];
    std::snprintf(text, sizeof text, "Platform: mount %d, %d files, CARDOpen %d", p.mount, p.files, p.open);
    return text;
}

// A missing save (-4) is a normal answer from a healthy card, so it doesn't count as refusal. A
// card that mounts with 0 but opens with -5 does.
bool refused(const CardProbe& p) { return p.mount != 0 || (p.open != 0 && p.open != -4); }

CardCheckReport run_check(const fs::path& folder) {
    CardCheckReport r{};
    card_check_folder(folder.string().c_str(), 0, &r);
    return r;
}

// Messages are read by index until null, so index 1 must be null for there to be exactly one. Call
// it after run_check and before the next one, since the cases expect the messages to follow the
// latest check.
bool one_notice() { return card_check_message(0) != nullptr && card_check_message(1) == nullptr; }

// Removes whatever an earlier use left under the name, so each case starts from an empty folder.
fs::path case_folder(CardGroup& g, const char* name) {
    const fs::path folder = g.root / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Runs one bad file through probe, check and probe again. The first probe has to come before the
// check, because the check moves the file that made Platform refuse the card.
void set_aside_case(CardGroup& g, const char* name, const char* file, const Bytes& bytes) {
    const fs::path folder = case_folder(g, name);
    write_file(folder / file, bytes);
    const CardProbe before = probe(folder);
    const CardCheckReport result = run_check(folder);
    const CardProbe after = probe(folder);
    // The counters must agree with the disk: the file is gone from its old place and lies in the
    // set-aside folder with the same bytes.
    const bool moved = result.set_aside == 1 && result.loaded == 0 && result.not_moved == 0 &&
                       !present(folder / file) && holds(folder / kCardSetAsideFolder / file, bytes);
    g.report.checkf(moved, "%s: set aside into _unreadable/ with its bytes unchanged", name);
    // The bad file was the only one, so a card that mounts afterwards must report no files at all.
    g.report.checkf(refused(before) && after.mount == 0 && (after.open == 0 || after.open == -4) && after.files == 0,
                    "%s: Platform refused the card before and takes it after (%s; after: %s)", name,
                    probe_text(before).c_str(), probe_text(after).c_str());
}

void set_aside_cases(CardGroup& g) {
    set_aside_case(g, "truncated", kSaveName, make_save_gci(kCutBytes));
    // 24740 is 100 bytes more than the 24640 that three blocks need.
    set_aside_case(g, "padded", kSaveName, make_save_gci(24740));
    Bytes wrong = make_save_gci();
    // Changes the low byte of the big-endian count, so the header claims 2 blocks (16448 bytes)
    // while the file still holds 3.
    wrong[kBlockCountAt + 1] = 2;
    set_aside_case(g, "wrong block count", kSaveName, wrong);
    // The 64-byte length agrees with a count of 0, so it is the count itself that must be
    // rejected, not a size mismatch.
    set_aside_case(g, "zero blocks", "01-GZZE-zero.gci", make_gci("GZZE", "01", "zero", 0));
    set_aside_case(g, "zero-length", "01-GZZE-empty.gci", {});
    // 32 bytes is half a header, so the block count at 0x38 lies past the end of the file.
    set_aside_case(g, "shorter than the header", "01-GZZE-short.gci", Bytes(32, 0x01));
    set_aside_case(g, "another game's cut-off file", "01-GZZE-dummy.gci",
                   make_gci("GZZE", "01", "dummy", 2, kCutBytes));
}

// Mixes two valid files with names and folders that Platform doesn't load, and expects the check
// to leave them all alone. A check that moved everything odd would fail here.
void kept_case(CardGroup& g) {
    const fs::path folder = case_folder(g, "kept");
    const Bytes dummy = make_gci("GZZE", "01", "dummy", 1);
    write_file(folder / "01-GZZE-dummy.gci", dummy);
    write_file(folder / kSaveName, make_save_gci());
    write_file(folder / "notes.txt", {'h', 'i'});
    write_file(folder / "empty.gci", {});
    // 256 bytes would be a wrong length for a card file, but Platform skips this name, so the
    // check must not judge its contents.
    write_file(folder / "GQWE_Talvor_QZ.gci", make_save_gci(256));
    write_file(folder / "01-GZZE-other.GCI", {});
    // The contents are a valid save; only the name differs, so it must be neither loaded nor set
    // aside.
    write_file(folder / "Z9-GQWE-Talvor_QZ (copy).gci", make_save_gci());
    fs::create_directory(folder / "01-GZZE-folder.gci");
    fs::create_directory(folder / "_deleted");
    // An empty card file inside a subfolder shows that the check doesn't reach into subfolders.
    write_file(folder / "_deleted" / "Z9-GQWE-x.gci", {});
    const CardProbe before = probe(folder);
    const CardCheckReport result = run_check(folder);
    const CardProbe after = probe(folder);
    // Comparing Platform's file count with the check's loaded count shows that both pick the same
    // files from the folder.
    g.report.checkf(before.mount == 0 && before.open == 0 && after.mount == 0 &&
                        (after.open == 0 || after.open == -4) && after.files == result.loaded,
                    "kept: Platform takes the card before and after, with the same files and the save (%s)",
                    probe_text(after).c_str());
    // Only the dummy and the save count as loaded, and the set-aside folder must not be created
    // when nothing needs it.
    g.report.checkf(result.loaded == 2 && result.set_aside == 0 && result.not_moved == 0 && result.not_opened == 0 &&
                        !present(folder / kCardSetAsideFolder),
                    "valid files, other games' valid files, names Platform skips: nothing set aside (%d loaded)",
                    result.loaded);
    bool kept = holds(folder / "01-GZZE-dummy.gci", dummy) && holds(folder / kSaveName, make_save_gci());
    for (const char* name : {"notes.txt", "empty.gci", "GQWE_Talvor_QZ.gci", "01-GZZE-other.GCI",
                             "Z9-GQWE-Talvor_QZ (copy).gci", "01-GZZE-folder.gci"})
        kept = kept && present(folder / name);
    g.report.check(kept, "every kept file is still there with its bytes");
}

// One cut file makes Platform refuse the whole card, the valid save included. After the check the
// open must give 0, not just -4, because the save is really there.
void broken_neighbour_case(CardGroup& g) {
    const fs::path folder = case_folder(g, "save next to a broken file");
    write_file(folder / kSaveName, make_save_gci());
    write_file(folder / "01-GZZE-broken.gci", make_gci("GZZE", "01", "broken", 4, kCutBytes));
    const CardProbe before = probe(folder);
    const CardCheckReport result = run_check(folder);
    const CardProbe after = probe(folder);
    g.report.checkf(refused(before) && after.mount == 0 && after.open == 0 && after.files == 1,
                    "save next to a broken file: Platform refused the card before; after, it finds the save (%s)",
                    probe_text(after).c_str());
    g.report.check(result.set_aside == 1 && result.loaded == 1 && holds(folder / kSaveName, make_save_gci()) &&
                       present(folder / kCardSetAsideFolder / "01-GZZE-broken.gci"),
                   "the save stays and loads; the broken file is set aside");
    // The broken file now lies in the set-aside folder, so a second run must neither count it nor
    // move it again.
    const CardCheckReport second = run_check(folder);
    g.report.check(second.loaded == 1 && second.set_aside == 0,
                   "a second check finds nothing more (the notice is shown once)");
}

// Both the plain name and the "(2)" name are taken in advance, so the moved file has to become
// "(3)". The ten-byte filler differs from the save, so an overwrite would show.
void collision_case(CardGroup& g) {
    const fs::path folder = case_folder(g, "collision");
    const fs::path aside = folder / kCardSetAsideFolder;
    const Bytes taken(10, 0x07);
    fs::create_directory(aside);
    write_file(aside / kSaveName, taken);
    write_file(aside / "Z9-GQWE-Talvor_QZ (2).gci", taken);
    write_file(folder / kSaveName, make_save_gci(kCutBytes));
    const CardCheckReport result = run_check(folder);
    const CardProbe after = probe(folder);
    g.report.check(after.mount == 0 && (after.open == 0 || after.open == -4),
                   "collision: Platform takes the card after");
    g.report.check(result.set_aside == 1 && !present(folder / kSaveName) && holds(aside / kSaveName, taken) &&
                       holds(aside / "Z9-GQWE-Talvor_QZ (2).gci", taken) &&
                       holds(aside / "Z9-GQWE-Talvor_QZ (3).gci", make_save_gci(kCutBytes)),
                   "a taken name in _unreadable/ gets the next free suffix; the files already there are untouched");
}

void move_fails_case(CardGroup& g) {
    const fs::path folder = case_folder(g, "move fails");
    // A regular file takes the set-aside folder's name, so the folder can't be created and the
    // move has to fail.
    write_file(folder / kCardSetAsideFolder, {'x'});
    write_file(folder / kSaveName, make_save_gci(kCutBytes));
    const CardCheckReport result = run_check(folder);
    const CardProbe after = probe(folder);
    g.report.check(refused(after), "move fails: Platform still refuses the card (today's behaviour)");
    // A failed move counts as not_moved, never as set_aside, and must change neither the save nor
    // the file in the way.
    g.report.check(result.set_aside == 0 && result.not_moved == 1 &&
                       holds(folder / kSaveName, make_save_gci(kCutBytes)) &&
                       holds(folder / kCardSetAsideFolder, {'x'}),
                   "a move that fails leaves the file and the card as Platform sees them (damaged), and reports it");
}

// A file whose permissions deny everything stands here for another program holding
// it open; the superuser's thread gives up reading any file for the case.
void in_use_case(CardGroup& g) {
    // The object must live for the whole case, because the permissions set below have to bind this
    // thread while the check and the probe run.
    const OsPermissionsHold as_a_player;
    // Where reading can't be denied the case would prove nothing, so it is skipped and not failed.
    if (!as_a_player.holds()) {
        g.report.skip("card: the in-use case needs file permissions to hold, and this superuser cannot give up "
                      "reading any file");
        return;
    }
    const fs::path folder = case_folder(g, "in use");
    const fs::path save = folder / kSaveName;
    write_file(save, make_save_gci(kCutBytes));
    fs::permissions(save, fs::perms::none);
    const CardCheckReport result = run_check(folder);
    const CardProbe held = probe(folder);
    // Access is given back before the second probe so that Platform can read the file; the -5 it
    // then gives comes from the cut data, not from the permissions.
    fs::permissions(save, fs::perms::owner_read | fs::perms::owner_write);
    const CardProbe freed = probe(folder);
    g.report.check(refused(held) && freed.mount == -5,
                   "in use: Platform refuses the card while another program holds the file, and on the cut file once "
                   "it is free");
    // A file that can't be read can't be judged, so it is counted as not_opened and stays where it
    // is.
    g.report.check(result.not_opened == 1 && result.set_aside == 0 && present(save),
                   "a file in use by another program is left in place and reported");
}

void name_taken_cases(CardGroup& g) {
    {
        const fs::path folder = case_folder(g, "save name taken by another file");
        // This file is valid in itself, with three blocks and the right length. Only the name in
        // its header disagrees with the file name, so the mount succeeds and the open gives -5.
        const Bytes dummy = make_gci("GZZE", "01", "dummy", 3);
        write_file(folder / kSaveName, dummy);
        const CardProbe before = probe(folder);
        const CardCheckReport result = run_check(folder);
        const CardProbe after = probe(folder);
        g.report.checkf(before.mount == 0 && before.open == -5 && after.mount == 0 && after.open == -4,
                        "save name taken by another file: Platform mounts the card but the game's CARDOpen damages "
                        "it; after, the save is just missing (%s)",
                        probe_text(before).c_str());
        g.report.check(result.set_aside == 1 && !present(folder / kSaveName) &&
                           holds(folder / kCardSetAsideFolder / kSaveName, dummy),
                       "a file under the save's name whose header is another file's is set aside");
    }
    // Probes the folder itself, so it must be called after run_check. It returns early when the
    // earlier open wasn't -5, since there was then no damage to clear.
    auto damaged_before_not_after = [&](const CardProbe& before, const fs::path& folder) {
        if (before.open != -5) return false;
        const CardProbe now = probe(folder);
        return now.mount == 0 && (now.open == 0 || now.open == -4);
    };
    {
        const fs::path folder = case_folder(g, "save name taken by a folder");
        // The inner folder shows that the directory is moved together with its contents.
        fs::create_directories(folder / kSaveName / "inner");
        const CardProbe before = probe(folder);
        const CardCheckReport result = run_check(folder);
        g.report.check(damaged_before_not_after(before, folder),
                       "save name taken by a folder: CARDOpen damaged the card before, not after");
        g.report.check(result.set_aside == 1 && !present(folder / kSaveName) &&
                           fs::is_directory(folder / kCardSetAsideFolder / kSaveName / "inner"),
                       "a folder under the save's name is set aside");
    }
    {
        const fs::path folder = case_folder(g, "save name in other case");
        write_file(folder / "z9-gqwe-talvor_qz.gci", make_save_gci());
        // Where letter case tells names apart, Platform never takes the file for the save.
        const bool same_path = present(folder / kSaveName);
        const CardProbe before = probe(folder);
        const CardCheckReport result = run_check(folder);
        // The canonical name was looked up before the check moved the file. Finding it, when only
        // the lower-case name was written, means the file system ignores letter case.
        if (same_path) {
            g.report.check(damaged_before_not_after(before, folder),
                           "save name in other case: CARDOpen damaged the card before, not after");
        } else {
            const CardProbe after = probe(folder);
            g.report.check(before.mount == 0 && before.open == -4 && after.mount == 0 && after.open == -4,
                           "save name in other case: on a file system that tells letter case apart Platform takes "
                           "the card before and after, without the save");
        }
        // The file is expected to move on both kinds of file system, so this check stands outside
        // the branch.
        g.report.check(result.set_aside == 1 && present(folder / kCardSetAsideFolder / "z9-gqwe-talvor_qz.gci"),
                       "the save under its name in other case (the same path here, but not the canonical name) is set "
                       "aside");
    }
}

void too_many_case(CardGroup& g) {
    const fs::path folder = case_folder(g, "too many");
    char name[16], file[32];
    // The bound is inclusive: k runs from 0 to 127, which makes 128 files, d000 to d127, one more
    // than a card holds.
    for (int k = 0; k <= kCardFiles; ++k) {
        std::snprintf(name, sizeof name, "d%03d", k);
        std::snprintf(file, sizeof file, "01-GZZE-%s.gci", name);
        // The header gets the same short name as the file, so each file is valid alone and only
        // their number is wrong.
        write_file(folder / file, make_gci("GZZE", "01", name, 1));
    }
    const CardCheckReport result = run_check(folder);
    g.report.check(probe(folder).mount == -6,
                   "too many: Platform reports the card broken (CARD_RESULT_BROKEN), as before the check");
    // All 128 still count as loaded, because the cause lies with the card as a whole and not with
    // one file.
    g.report.check(
        result.too_many == 1 && result.set_aside == 0 && result.loaded == 128 && !present(folder / kCardSetAsideFolder),
        "128 valid files: reported as a whole-card cause, nothing moved");
    // The message may be null, so it is replaced by an empty text that fails the searches below
    // instead of crashing them. It is copied before the second check runs.
    const std::string notice = card_check_message(0) ? card_check_message(0) : "";
    g.report.check(one_notice() && notice.find("too many files") != std::string::npos &&
                       notice.find("128 save files") != std::string::npos &&
                       notice.find(folder.string()) != std::string::npos &&
                       notice.find("Move some files out") != std::string::npos,
                   "128 valid files: one notice naming the folder and the count, asking to move some files out");
    int files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) files += entry.is_regular_file() ? 1 : 0;
    g.report.check(files == 128, "128 valid files: all still in the folder after the notice");
    // Removing the last file leaves exactly 127, which tests that the limit itself is still
    // accepted.
    fs::remove(folder / "01-GZZE-d127.gci");
    const CardCheckReport second = run_check(folder);
    g.report.check(
        second.too_many == 0 && second.loaded == 127 && card_check_message(0) == nullptr && probe(folder).mount == 0,
        "127 valid files: no notice, Platform mounts the card");
}

// Denies listing on a folder and first proves that the denial works, since permissions may not
// bind on every system or user.
void unlistable_case(CardGroup& g) {
    const OsPermissionsHold as_a_player;
    const fs::path folder = g.root / "unlistable";
    fs::remove_all(folder);
    std::error_code error;
    // Search allowed, listing denied.
    bool made = fs::create_directory(folder, error);
    // Write and search are allowed but read is not, so paths inside the folder can be looked up
    // while listing it fails.
    if (made) fs::permissions(folder, fs::perms::owner_write | fs::perms::owner_exec, fs::perm_options::replace, error);
    if (made) {
        // Here an error is the wanted outcome: made stays true only if opening the listing was
        // refused.
        fs::directory_iterator listing(folder, error);
        made = static_cast<bool>(error);  // the listing must be refused
    }
    // Reached when the folder couldn't be made or could still be listed; either way it is removed
    // and the case skipped.
    if (!made) {
        fs::remove_all(folder, error);
        g.report.skip("card: the unlistable folder case: a folder that cannot be listed cannot be made here");
        return;
    }
    const CardCheckReport result = run_check(folder);
    g.report.check(result.unlistable == 1 && result.loaded == 0 && result.set_aside == 0 && probe(folder).mount != 0,
                   "an unlistable folder: Platform cannot mount it, reported as a whole-card cause");
    // The open bracket in the text searched for below stands before the reason, so a notice
    // without one fails.
    const std::string notice = card_check_message(0) ? card_check_message(0) : "";
    g.report.check(one_notice() && notice.find("cannot be listed (") != std::string::npos &&
                       notice.find(folder.string()) != std::string::npos,
                   "an unlistable folder: one notice naming the folder and the reason");
    g.report.check(!present(folder / kCardSetAsideFolder), "an unlistable folder: nothing made in it");
    // The rights must come back before the removal, which has to list the folder to empty it.
    fs::permissions(folder, fs::perms::owner_all, error);
    fs::remove_all(folder, error);
}

void missing_case(CardGroup& g) {
    // The path is built by hand because case_folder would create the folder. Its absence must
    // count neither as unlistable nor as a reason to make it.
    const fs::path folder = g.root / "missing";
    const CardCheckReport result = run_check(folder);
    g.report.check(result.loaded == 0 && result.set_aside == 0 && result.unlistable == 0 && !present(folder),
                   "no card folder: nothing made, nothing moved");
}

// The version 2 save: the body's only non-zero word is 0x0707.
Bytes make_version2_save() {
    // Offsets count from the start of the file, header included. The checksum lies before the body
    // it covers, so storing it doesn't change the sum.
    constexpr size_t kChecksumAt = 0x4240, kBodyAt = 0x4440, kBodyEnd = 0x5DE0, kMarkAt = 0x4450;
    constexpr uint16_t kChecksumSeed = 0x4C6B;
    Bytes b = make_save_gci();
    platform::store_le16(&b[kMarkAt], 0x0707);
    // Stored little-endian, the low half at 0x4240 is the checksum's seed and the high half at
    // 0x4242 is the version, 2. is_version3 reads its version from that same place.
    platform::store_le32(&b[kChecksumAt], 0x00024C6B);
    uint16_t sum = kChecksumSeed;
    // XORs the body as little-endian 16-bit words. With one non-zero word the result is 0x4C6B ^
    // 0x0707 = 0x4B6C.
    for (size_t at = kBodyAt; at < kBodyEnd; at += 2) sum ^= platform::load_le16(&b[at]);
    // Writes only two bytes, so the version next to the checksum stays 2.
    platform::store_le16(&b[kChecksumAt], sum);
    return b;
}

bool is_version3(const Bytes& converted, const Bytes& old) {
    // 303168 is the 64-byte header plus 37 blocks of 8192. The 56 kept bytes are the header up to
    // the block count, which is the part that has to change.
    constexpr size_t kVersion3Bytes = 303168, kKeptHeaderBytes = 56, kVersionAt = 0x4242;
    // The size is compared first, so the later reads stay inside the buffer even when the
    // conversion left a short or missing file.
    return converted.size() == kVersion3Bytes &&
           std::equal(old.begin(), old.begin() + kKeptHeaderBytes, converted.begin()) &&
           converted[kBlockCountAt] == 0 && converted[kBlockCountAt + 1] == 37 &&
           platform::load_le16(&converted[kVersionAt]) == 3;
}

// Expects 1 for a conversion, 0 when there is nothing to convert and -1 for a save that fails its
// checksum. The steps share one folder and build on each other, so their order matters.
void migration_cases(CardGroup& g) {
    const fs::path folder = case_folder(g, "migrate");
    const fs::path backups = folder / kCardBackupFolder;
    const Bytes old = make_version2_save();
    write_file(folder / kSaveName, old);
    char text[600];
    const int32_t converted_result = card_convert_save(folder.string().c_str(), 0, text, sizeof text);
    const Bytes converted = read_file(folder / kSaveName);
    g.report.check(
        converted_result == 1 && holds(backups / "Z9-GQWE-Talvor_QZ.v2.gci", old) && std::strlen(text) >= 7 &&
            std::strstr(text, "_backup") != nullptr,
        "migration: a version 2 save is copied to _backup/Z9-GQWE-Talvor_QZ.v2.gci with its bytes unchanged");
    g.report.check(is_version3(converted, old) && !present(folder / "Z9-GQWE-Talvor_QZ.tmp"),
                   "migration: the save becomes a version 3 file of 37 blocks (GCI header kept, block count 37), no "
                   "temporary file left");
    // The first probe may still report the save as missing, but the second must open it.
    const CardProbe first = probe(folder);
    const CardProbe second = probe(folder);
    const CardCheckReport check = run_check(folder);
    g.report.check(
        first.mount == 0 && (first.open == 0 || first.open == -4) && second.open == 0 && check.set_aside == 0,
        "migration: Platform mounts the converted card and opens the save; the unreadable-file check keeps "
        "it");
    // A null text buffer of size 0 is passed when the message isn't wanted.
    g.report.check(
        card_convert_save(folder.string().c_str(), 0, nullptr, 0) == 0 && holds(folder / kSaveName, converted),
        "migration: a second start leaves the converted file alone");

    const fs::path bad_folder = case_folder(g, "migrate_bad");
    Bytes bad = old;
    // Flips one bit inside the body without updating the stored checksum: the sum becomes 0x4B6D
    // while the file still says 0x4B6C.
    bad[0x4460] ^= 1;
    write_file(bad_folder / kSaveName, bad);
    g.report.check(card_convert_save(bad_folder.string().c_str(), 0, nullptr, 0) == -1 &&
                       holds(bad_folder / kSaveName, bad) && !present(bad_folder / kCardBackupFolder),
                   "migration: a version 2 save whose checksum fails is left as it is (the game reports it damaged), "
                   "no backup made");

    // Puts the old save back from the first backup, so the next conversion finds the backup name
    // taken and must use "(2)".
    write_file(folder / kSaveName, read_file(backups / "Z9-GQWE-Talvor_QZ.v2.gci"));
    g.report.check(card_convert_save(folder.string().c_str(), 0, nullptr, 0) == 1 &&
                       holds(backups / "Z9-GQWE-Talvor_QZ.v2 (2).gci", read_file(backups / "Z9-GQWE-Talvor_QZ.v2.gci")),
                   "migration: a later conversion keeps the earlier backup and numbers its own (v2 (2).gci)");
}

}  // namespace

// Runs every case in one folder tree and returns the number of failures.
int selftest_card() {
    CardGroup g;
    std::error_code error;
    g.root = selftest_scratch_path("card");
    // An empty path means no folder was given, so the group fails here before any case can write
    // or remove files.
    if (g.root.empty()) {
        g.report.check(false, "the group has a fixture folder of its own");
        return g.report.failures();
    }
    // One try covers all the cases: a file-system exception ends those that remain and counts as a
    // failure, and the removal below still runs.
    try {
        set_aside_cases(g);
        kept_case(g);
        broken_neighbour_case(g);
        collision_case(g);
        move_fails_case(g);
        in_use_case(g);
        name_taken_cases(g);
        too_many_case(g);
        unlistable_case(g);
        missing_case(g);
        migration_cases(g);
    } catch (const fs::filesystem_error& e) {
        g.report.checkf(false, "the group's own fixture folders can be written (%s)", e.what());
    }
    // The error code overload doesn't throw, so trouble while cleaning up can't hide the result.
    fs::remove_all(g.root, error);
    return g.report.failures();
}
