// The mods group after the scan: load orders and disabled lists resolved and
// installed, who owns which replaced record, reads of the synthetic archives
// patched record by record, grown lengths, the overlay seen by the game's own
// file lookup, and mods switched off leaving the disc untouched.
#include <cstdio>
#include <cstring>
#include <vector>

#include "port/core/src/game/host/dvd_layer.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_install.h"
#include "port/src/mods/mod_set.h"
#include "port/src/selftest/selftest_mods.h"

namespace {

// Ten records of 16 bytes: the archive's 128 bytes on the disc are records 0 to 7, and the
// appended record 9 ends at 160.
constexpr size_t kBufferBytes = 160;
// Plays the part of the bytes a disc read would have delivered. A byte still at this value after a
// patch was left alone by it.
constexpr uint8_t kDiscByte = 0xEE;
constexpr char kArc[] = "selftest/arc.mrg";

struct Buffer {
    uint8_t bytes[kBufferBytes];
    Buffer() { std::memset(bytes, kDiscByte, sizeof bytes); }
    // There is no bounds check, here or in all(): from + n must stay within 160.
    bool pattern(size_t from, size_t n, uint8_t seed) const {
        for (size_t i = 0; i < n; ++i)
            if (bytes[from + i] != static_cast<uint8_t>(seed + i)) return false;
        return true;
    }
    bool all(size_t from, size_t n, uint8_t value) const {
        for (size_t i = 0; i < n; ++i)
            if (bytes[from + i] != value) return false;
        return true;
    }
};

// The bytes of the read sit in the buffer at their offset in the file, so the checks can name file
// positions directly: offset 40 and length 30 cover bytes 40 to 69. Offset plus length must not
// exceed 160. The result is the number of records patched.
int32_t patch(Buffer& b, const char* path, int64_t offset, int64_t length) {
    return mods_patch_read(path, offset, b.bytes + offset, length);
}

bool conflict_has(const ModSet* set, int32_t n, const char* a, const char* b) {
    char text[300];
    // Also false when the set has no n-th conflict; the && then keeps strstr away from a text that
    // was not filled.
    return mods_conflict_get(set, n, text, sizeof text) && std::strstr(text, a) && std::strstr(text, b);
}

// A null folder asks for the opposite: that no mod owns the record.
bool owner_is(const char* path, uint32_t record, const char* folder) {
    const char* owner = mods_record_override_owner(path, record);
    return folder ? owner && std::strcmp(owner, folder) == 0 : owner == nullptr;
}

// The install keeps its own hold (and a disc read its own); ours ends once the set is in place.
void reinstall(const ModCatalog* catalog, const char* order, const char* disabled, int32_t enabled, ModCounts* counts) {
    mods_install(nullptr);
    ModSet* set = mods_resolve(catalog, order, disabled, enabled);
    mods_get_counts(set, counts);
    mods_install(set);
    mods_set_release(set);
}

}  // namespace

void selftest_mods_load_order(SelftestModsContext& c, ModCatalog* catalog) {
    SelftestReporter& r = *c.report;
    ModCounts counts{};
    // Resolved here and not through reinstall because the conflict texts are read from the set
    // itself; this hold ends after the uninstall below.
    ModSet* set = mods_resolve(catalog, "alpha|beta", "gamma", 1);
    mods_get_counts(set, &counts);
    r.check(counts.mods == 6 && counts.enabled == 5 && counts.conflicts == 2,
            "order alpha|beta (gamma off): two conflicts (record 2 between the mods, record 5 inside beta)");
    r.check(conflict_has(set, 0, "record 2", "\"beta\" replaces \"alpha\""),
            "order alpha|beta: the conflict names the record and says beta replaces alpha");
    r.check(conflict_has(set, 1, "record 5", "more than one file"),
            "order alpha|beta: two files for one record in one mod are reported");
    mods_install(set);
    r.check(mods_have_file_overrides() == 1, "install: the live set is active");
    // One path in two spellings, mixed and lower case, must lead to the same records.
    r.check(owner_is("Selftest/Arc.MRG", 2, "beta") && owner_is("Selftest/Arc.MRG", 3, "alpha") &&
                owner_is("Selftest/Arc.MRG", 9, "alpha") && owner_is(kArc, 5, "beta"),
            "order alpha|beta: record 2 comes from beta, 3 and 9 from alpha, 5 from beta");
    r.check(owner_is(kArc, 4, nullptr) && mods_file_override_size("selftest/whole.bin") == 40,
            "order alpha|beta: the refused record 4 is not there; the whole file has 40 bytes");

    Buffer whole;
    r.check(patch(whole, kArc, 0, kBufferBytes) == 4, "patch: a read of the whole archive touches four records (2, 3, 5, 9)");
    // Record n starts at 16 * n, so records 2, 3, 5 and 9 lie at 32, 48, 80 and 144.
    r.check(whole.pattern(32, 16, 176), "patch: record 2 holds beta's bytes (the later mod)");
    r.check(whole.pattern(48, 5, 163) && whole.all(53, 11, 0),
            "patch: record 3 holds alpha's 5 bytes and zeros up to the end of the record");
    r.check(whole.pattern(80, 16, 182) && whole.pattern(144, 16, 169),
            "patch: record 5 holds 005.dat (the later name of beta's two files), record 9 (appended, past the disc's "
            "8) is in place");
    r.check(whole.all(0, 32, kDiscByte) && whole.all(64, 16, kDiscByte) && whole.all(96, 48, kDiscByte),
            "patch: the other records keep the disc's bytes");

    Buffer straddle;
    // The read enters record 2 at its ninth byte, so beta's pattern goes on at 176 + 8 = 184. It
    // then covers record 3 and six bytes of record 4.
    const int32_t two = patch(straddle, kArc, 40, 30);
    r.check(two == 2, "straddle: bytes 40..69 touch records 2 and 3 only");
    r.check(straddle.pattern(40, 8, 184) && straddle.pattern(48, 5, 163) && straddle.all(53, 11, 0) &&
                straddle.all(64, 6, kDiscByte) && straddle.all(0, 40, kDiscByte),
            "straddle: the tail of record 2, all of record 3 and the untouched start of record 4; nothing outside the "
            "read changed");
    Buffer one;
    // Byte 35 is the fourth of record 2: 176 + 3 = 179, or 0xB3.
    r.check(patch(one, kArc, 35, 1) == 1 && one.bytes[35] == 0xB3 && one.all(0, 35, kDiscByte) &&
                one.all(36, 20, kDiscByte),
            "straddle: a one byte read inside a record");
    Buffer before;
    // The read ends exactly where record 2 begins, the place where an end counted one too far
    // would patch it.
    r.check(patch(before, kArc, 16, 16) == 0 && before.all(0, kBufferBytes, kDiscByte),
            "straddle: a read of the record before an override (bytes 16..31) is untouched");
    Buffer record;
    r.check(patch(record, kArc, 32, 16) == 1 && record.pattern(32, 16, 176), "straddle: a read of exactly one record");
    Buffer other;
    r.check(mods_patch_read("Selftest/Other.MRG", 0, other.bytes, 16) == 0, "patch: another file is untouched");
    // Record 9 ends at (9 + 1) * 16 = 160. That raises a length of 128 but leaves 200 alone, so an
    // appended record can lengthen a file and does not cut one.
    r.check(mods_file_length("Selftest/Arc.MRG", 128) == 160 && mods_file_length(kArc, 200) == 200 &&
                mods_file_length("nothing", 7) == 7,
            "length: the archive grows to the end of the appended record 9 (160 bytes) and no further; other files "
            "keep theirs");
    Buffer tab;
    // Records of this archive do not share the 16-byte size: record 3 alone has 52 bytes.
    r.check(patch(tab, "selftest/tab.mrg", 0, 100) == 1 && tab.pattern(48, 52, 211) && tab.all(0, 48, kDiscByte),
            "offset table: record 3 (bytes 48..99) is patched, the refused record 1 is not");

    r.check(dvd_file_exists("selftest/whole.bin") == 1,
            "overlay: a file the disc does not have is found through the game's own lookup (dvd_file_exists)");
    mods_install(nullptr);
    mods_set_release(set);
    r.check(mods_have_file_overrides() == 0 && dvd_file_exists("selftest/whole.bin") == 0,
            "uninstall: the overlay file is gone again, nothing is active");

    reinstall(catalog, "beta|alpha", "gamma", 1, &counts);
    // Only the contest over record 2 turns with the order; both files for record 5 are beta's.
    r.check(owner_is(kArc, 2, "alpha") && owner_is(kArc, 5, "beta"),
            "order beta|alpha: alpha wins record 2 (it is later), beta keeps record 5");
    Buffer swapped;
    patch(swapped, kArc, 32, 16);
    r.check(swapped.pattern(32, 16, 160), "order beta|alpha: the bytes are alpha's");

    // beta is named in the order and in the disabled list, and the disabled list wins.
    reinstall(catalog, "alpha|beta", "beta|gamma", 1, &counts);
    r.check(counts.conflicts == 0 && counts.enabled == 4 && owner_is(kArc, 2, "alpha") && owner_is(kArc, 5, nullptr),
            "disabled beta: no conflict, alpha has record 2, beta's record 5 is gone");
    // Leaves alpha and gamma enabled. A whole file drops the record replacements of a mod before
    // it and keeps those of a mod after it, as the reversed order further down shows.
    reinstall(catalog, "alpha|gamma", "beta|caps|linker|tabber", 1, &counts);
    r.check(counts.conflicts == 1 && owner_is(kArc, 2, nullptr) && mods_file_override_size(kArc) == 100,
            "order alpha|gamma: gamma's whole file replaces the archive, alpha's records in it are dropped (one "
            "conflict)");
    Buffer dropped;
    // The length stays 128 although gamma's file has 100 bytes: here mods_file_length tells of
    // growth by records, while mods_file_override_size gives the whole file's size.
    r.check(patch(dropped, kArc, 0, kBufferBytes) == 0 && mods_file_length(kArc, 128) == 128,
            "order alpha|gamma: no record is patched, the length is the disc's");
    reinstall(catalog, "gamma|alpha", "beta|caps|linker|tabber", 1, &counts);
    r.check(counts.conflicts == 0 && owner_is(kArc, 2, "alpha") && mods_file_override_size(kArc) == 100,
            "order gamma|alpha: alpha's records go on top of gamma's whole file");
    // The 0 switches the mods off as a whole, so the order has no effect.
    reinstall(catalog, "alpha|beta", "", 0, &counts);
    r.check(counts.enabled == 0 && counts.whole_files == 0 && counts.records == 0 && mods_have_file_overrides() == 0,
            "mods off (--no-mods): nothing is active, whatever is installed in the folder");
    Buffer off;
    r.check(patch(off, kArc, 0, kBufferBytes) == 0 && off.all(0, kBufferBytes, kDiscByte), "mods off: reads are untouched");

    mods_install(nullptr);
    mods_catalog_free(catalog);
}
