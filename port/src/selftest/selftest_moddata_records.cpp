// The moddata group's record validation: the texture and model archive checks that
// a mod's records pass before the game may load them, on the synthetic images and
// their broken variants, on archives that nest too deep or cut their tables, on
// mods that replace a whole archive or loose records; then on every model and
// texture record of the disc, none of which may be refused.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/byte_order.h"
#include "port/core/src/gamedata/sbl_archive.h"
#include "port/src/gamedata/asset_catalog.h"
#include "port/src/mods/disc_read_at.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_install.h"
#include "port/src/selftest/selftest_images.h"
#include "port/src/selftest/selftest_moddata.h"
#include "port/src/selftest/selftest_mods.h"

namespace {

using platform::store_be32;

// Large enough for every synthetic archive, the 89,316-byte deep one included, so a refusal under
// this room comes from the archive's contents. The size-word case passes 4096 instead.
constexpr size_t kArchiveRoom = 0x80000;
constexpr uint32_t kModelKind = 1;
constexpr uint32_t kTextureKind = 2;
// Two MiB, the size of the one buffer that disc_records reuses. A larger record is reported and
// counted as refused, not read in part.
constexpr size_t kDiscRecordMax = 2u << 20;
constexpr uint32_t kDepthLimitFar = 128;

// size is how many bytes the file really has and room is the space its record takes up; they
// differ when a file is shorter than its record. The verdict starts zeroed, so its fields are
// defined whatever the check fills in.
AssetCheckVerdict tpl_verdict(const uint8_t* data, size_t size, size_t room) {
    AssetCheckVerdict v{};
    asset_check_tpl(data, size, room, &v);
    return v;
}

AssetCheckVerdict sbl_verdict(const uint8_t* data, size_t size, size_t room) {
    AssetCheckVerdict v{};
    asset_check_model_archive(data, size, room, &v);
    return v;
}

// Builds one damaged TPL and expects a refusal whose text contains piece, or any refusal when
// piece is null. A wrong outcome is printed with the variant number, because several variants
// share one check label.
bool tpl_variant_refused(int variant, const char* piece) {
    uint8_t buffer[kSelftestTplBuildBytes] = {};
    selftest_make_tpl_variant(buffer, variant);
    // Variant 10, the palette case, has a file length of its own; the others share the common one.
    // The same number is passed as size and room, so no zero padding comes into play.
    const size_t size = variant == 10 ? kSelftestTplVariant10Bytes : kSelftestTplFileBytes;
    const AssetCheckVerdict v = tpl_verdict(buffer, size, size);
    if (v.ok) {
        std::printf("[selftest] validation: tpl variant %d was accepted\n", variant);
        return false;
    }
    if (piece && !std::strstr(v.text, piece)) {
        std::printf("[selftest] validation: tpl variant %d refused with \"%s\" (wanted \"%s\")\n", variant, v.text,
                    piece);
        return false;
    }
    return true;
}

// The SBL counterpart of tpl_variant_refused. The builder returns the file size, and the room is a
// parameter because one variant is refused only for being larger than its room.
bool sbl_variant_refused(int variant, size_t room, const char* piece) {
    uint8_t buffer[kSelftestSblMinCapacity] = {};
    const size_t size = selftest_make_sbl_variant(buffer, variant);
    const AssetCheckVerdict v = sbl_verdict(buffer, size, room);
    if (v.ok) {
        std::printf("[selftest] validation: sbl variant %d was accepted\n", variant);
        return false;
    }
    if (piece && !std::strstr(v.text, piece)) {
        std::printf("[selftest] validation: sbl variant %d refused with \"%s\" (wanted \"%s\")\n", variant, v.text,
                    piece);
        return false;
    }
    return true;
}

// A chain of 1,312 joints, each the child of the one before: deeper than the converter follows.
std::vector<uint8_t> deep_archive() {
    // Each constant follows from the one before. The data holds 40 bytes of lead-in and 1,312
    // joints of 64 bytes, 84,008 in all; after the 32-byte header the relocation table starts at
    // 84,040; its 1,314 four-byte entries end at 89,296; one eight-byte root entry leads to the
    // strings at 89,304.
    constexpr uint32_t kFileSize = 89316, kDataSize = 84008, kRelocations = 1314, kChained = 1311;
    constexpr uint32_t kHeader = 32, kRelocationTable = 84040, kRootTable = 89296, kStrings = 89304;
    std::vector<uint8_t> a(89380, 0);
    store_be32(a.data() + 0, kFileSize);
    store_be32(a.data() + 4, kDataSize);
    store_be32(a.data() + 8, kRelocations);
    store_be32(a.data() + 12, 1);
    uint8_t* data = a.data() + kHeader;
    // Three pointers lead from the root to the first joint: offset 0 holds 16, offset 16 holds 24
    // and offset 24 holds 40, where joint 0 begins.
    store_be32(data + 0, 16);
    store_be32(data + 16, 24);
    store_be32(data + 24, 40);
    // The child pointer is 8 bytes into a joint. Joint k starts at 40 + 64k, so the word at 48 +
    // 64k gets 104 + 64k, the start of joint k + 1. The loop stops one joint early, so the last
    // one has no child and the chain ends there.
    for (uint32_t k = 0; k < kChained; ++k) store_be32(data + 48 + 64 * k, 104 + 64 * k);
    uint8_t* relocations = a.data() + kRelocationTable;
    // The relocation table lists the data offset of every word that holds a pointer: the three
    // lead-in words, then one child pointer per linked joint, 3 + 1,311 = 1,314.
    store_be32(relocations + 0, 0);
    store_be32(relocations + 4, 16);
    store_be32(relocations + 8, 24);
    for (uint32_t k = 0; k < kChained; ++k) store_be32(relocations + 12 + 4 * k, 48 + 64 * k);
    // The only root entry: data offset 0 and name offset 0, which is the scene_data string written
    // below. The 11 bytes copied include its terminating zero.
    store_be32(a.data() + kRootTable, 0);
    store_be32(a.data() + kRootTable + 4, 0);
    std::memcpy(a.data() + kStrings, "scene_data", 11);
    return a;
}

void synthetic(SelftestReporter& r, const std::string& root) {
    uint8_t tpl[kSelftestTplBuildBytes] = {};
    selftest_make_tpl_variant(tpl, 0);
    AssetCheckVerdict v = tpl_verdict(tpl, kSelftestTplFileBytes, kSelftestTplFileBytes);
    r.check(v.ok && !v.warned, "validation: a well-formed TPL record is accepted");
    // The file is the same but the record is larger, so the check must not insist that size and
    // room are equal.
    r.check(tpl_verdict(tpl, kSelftestTplFileBytes, 4672).ok,
            "validation: ... also in a bigger record (zero padded)");
    r.check(tpl_variant_refused(1, "TPL magic") && tpl_variant_refused(2, "not usable") &&
                tpl_variant_refused(3, "not usable") && tpl_variant_refused(4, "not usable"),
            "validation: a TPL with a wrong magic, no images, too many images or a descriptor table outside the "
            "record is refused");
    r.check(tpl_variant_refused(5, "must be 1 to") && tpl_variant_refused(6, "must be 1 to"),
            "validation: a TPL image of width 0 or height 4000 is refused");
    r.check(tpl_variant_refused(7, "texture format"),
            "validation: a TPL image in a format the hardware does not have is refused");
    r.check(tpl_variant_refused(8, nullptr) && tpl_variant_refused(9, "runs past the end"),
            "validation: texels outside the record, or running past its end, are refused");
    r.check(tpl_variant_refused(10, "palette 0"), "validation: a palette that runs past the end of the record is refused");
    r.check(!tpl_verdict(tpl, 3, kSelftestTplFileBytes).ok, "validation: a 3-byte file is not a TPL");
    // Only 48 bytes of the file are supplied while the room stays at the full length, so
    // everything after them counts as zero.
    r.check(tpl_verdict(tpl, 48, kSelftestTplFileBytes).ok,
            "validation: a TPL whose file ends before its texels is read the way the game's read delivers it (zero "
            "padded): accepted, no crash");

    uint8_t sbl[kSelftestSblMinCapacity] = {};
    const size_t sbl_size = selftest_make_sbl_variant(sbl, 0);
    v = sbl_verdict(sbl, sbl_size, kArchiveRoom);
    // Looking at structs and depth as well as ok shows that the converter really walked the
    // archive and did not accept it without following its pointers.
    r.check(v.ok && !v.warned && v.structs > 2 && v.depth > 1,
            "validation: a well-formed SBL archive is accepted (the converter produced its scene_data, models and "
            "joint)");
    r.check(sbl_variant_refused(1, kArchiveRoom, "scene_data"),
            "validation: an archive without a scene_data public symbol is refused");
    r.check(sbl_variant_refused(2, kArchiveRoom, "does not convert"),
            "validation: a scene_data offset outside the data is refused");
    r.check(sbl_variant_refused(3, kArchiveRoom, "no joint tree") && sbl_variant_refused(4, kArchiveRoom, "no joint tree"),
            "validation: an archive whose model set has no joint tree is refused");
    r.check(sbl_variant_refused(5, kArchiveRoom, "smaller than the 0x20-byte header"),
            "validation: a size word below the header size is refused");
    // The room is cut to 4096 here so that the size word exceeds it; with kArchiveRoom this rule
    // might not be the one that answers.
    r.check(sbl_variant_refused(6, 4096, "larger than the record's room"),
            "validation: a size word larger than the record's room is refused");
    r.check(sbl_variant_refused(7, kArchiveRoom, "not a big-endian SBL archive"),
            "validation: tables that do not fit the archive's size are refused");
    r.check(sbl_variant_refused(8, kArchiveRoom, nullptr), "validation: a data size beyond the file is refused");
    {
        uint8_t nine[kSelftestSblMinCapacity] = {};
        const size_t size = selftest_make_sbl_variant(nine, 9);
        sbl_verdict(nine, size, kArchiveRoom);
        // The verdict is deliberately not looked at. Getting to this line is the test, since a
        // crash in the converter would end the run before it.
        r.check(true, "validation: a pointer outside the data does not crash the converter");
    }
    {
        // Taken before the damaged archive is checked. The head of the open list must be the same
        // afterwards, whether the archive was accepted or refused.
        SblArchive* before = archive_open_list();
        uint8_t ten[kSelftestSblMinCapacity] = {};
        const size_t size = selftest_make_sbl_variant(ten, 10);
        sbl_verdict(ten, size, kArchiveRoom);
        r.check(archive_open_list() == before,
                "validation: a damaged archive (garbage data) leaves no converter context open, whatever the "
                "converter did with it");
    }
    // A good archive cut to 16 bytes, half of its 0x20-byte header.
    v = sbl_verdict(sbl, 16, kArchiveRoom);
    r.check(!v.ok && std::strstr(v.text, "too small"), "validation: 16 bytes are too small for a model archive");
    {
        std::vector<uint8_t> cut(4096, 0);
        selftest_make_sbl_variant(cut.data(), 0);
        // The size word of 2048 fits the 4096-byte room, so the room rule is satisfied. The file
        // is given as 256 bytes, which leaves the cut-off tables as the reason for refusal.
        store_be32(cut.data(), 2048);
        r.check(!sbl_verdict(cut.data(), 256, 4096).ok,
                "validation: an archive whose size word is larger than the file, with its tables cut off, is "
                "refused");
    }
    const std::vector<uint8_t> deep = deep_archive();
    v = sbl_verdict(deep.data(), 89316, kArchiveRoom);
    r.check(!v.ok && std::strstr(v.text, "nested deeper"),
            "validation: a joint chain deeper than the converter follows is refused (no stack overflow)");

    // A synthetic archive of three 256-byte texture records, replaced whole by two mods.
    static const uint32_t kPicsOffsets[4] = {0, 256, 512, 768};
    // Static, so the pointer handed to the catalog stays valid until asset_catalog_reset_added.
    // The four offsets bound three records: record k runs from kPicsOffsets[k] to kPicsOffsets[k +
    // 1].
    static const AssetCatalogEntry kPics = {"Selftest/Pics.MRG", 0, kPicsOffsets, 3, 3, kTextureKind, "synthetic",
                                            "port_selftest_moddata"};
    asset_catalog_add(&kPics);
    std::vector<uint8_t> whole(768, 0);
    // Records 0 and 2 get a good texture and record 1 stays zero, which makes it the empty slot. A
    // TPL file must not exceed 256 bytes here, or it would run into the next record or off the end
    // of the buffer.
    std::memcpy(whole.data(), tpl, kSelftestTplFileBytes);
    std::memcpy(whole.data() + 512, tpl, kSelftestTplFileBytes);
    selftest_data_write_file(root, "whole/good/files/Selftest/Pics.MRG", whole.data(), whole.size());
    uint8_t four[kSelftestTplBuildBytes] = {};
    selftest_make_tpl_variant(four, 4);
    // Only record 2, at offset 512, is replaced by the damaged texture. The refusal must name that
    // record, and one bad record is enough to turn down the whole file.
    std::memcpy(whole.data() + 512, four, kSelftestTplFileBytes);
    selftest_data_write_file(root, "whole/bad/files/Selftest/Pics.MRG", whole.data(), whole.size());
    ModCatalog* catalog = mods_scan((root + "/whole").c_str());
    const ModInfo good = selftest_data_mod_info(catalog, "good");
    r.check(selftest_mod_index(catalog, "good") >= 0 && good.refused == 0 && good.whole_files == 1,
            "validation: a whole-file archive whose records are valid (and one empty slot) is accepted");
    const ModInfo bad = selftest_data_mod_info(catalog, "bad");
    r.check(selftest_mod_index(catalog, "bad") >= 0 && bad.whole_files == 0 && bad.refused == 1 &&
                selftest_mod_has_message(catalog, selftest_mod_index(catalog, "bad"), 2,
                                         "record 2 of Selftest/Pics.MRG"),
            "validation: a whole-file archive with a damaged record is refused, naming the record");
    mods_catalog_free(catalog);
    // Removes the synthetic archive from the catalog again. It is of the texture kind, so
    // disc_records would otherwise walk it as if it were on the disc.
    asset_catalog_reset_added();

    // Five loose records, named by archive and record number: 001 is empty, 002 a good texture,
    // 003 a texture of width 0 or height 4000, 050 a good model and 051 a model without a joint
    // tree.
    selftest_data_write_file(root, "recs/mine/files/Texture/MINIMAP.MRG/001.tpl", "", 0);
    selftest_data_write_file(root, "recs/mine/files/Texture/MINIMAP.MRG/002.tpl", tpl, kSelftestTplFileBytes);
    uint8_t five[kSelftestTplBuildBytes] = {};
    selftest_make_tpl_variant(five, 5);
    selftest_data_write_file(root, "recs/mine/files/Texture/MINIMAP.MRG/003.tpl", five, kSelftestTplFileBytes);
    selftest_data_write_file(root, "recs/mine/files/Model/MONSTER.MRG/050.dat", sbl, sbl_size);
    uint8_t three[kSelftestSblMinCapacity] = {};
    selftest_make_sbl_variant(three, 3);
    selftest_data_write_file(root, "recs/mine/files/Model/MONSTER.MRG/051.dat", three, 360);
    catalog = mods_scan((root + "/recs").c_str());
    const int32_t mine = selftest_mod_index(catalog, "mine");
    const ModInfo loose = selftest_data_mod_info(catalog, "mine");
    // Each file is judged by itself: the three refusals do not stop the two good records of the
    // same mod from being accepted.
    r.check(mine >= 0 && loose.records == 2 && loose.refused == 3,
            "validation: of five loose records (an empty file, a good and a bad texture, a good and a bad model) the "
            "two good ones are accepted");
    r.check(selftest_mod_has_message(catalog, mine, 2, "MINIMAP.MRG/001.tpl: the file is empty") &&
                selftest_mod_has_message(catalog, mine, 2, "MINIMAP.MRG/003.tpl: refused texture"),
            "validation: the refusal names the file, says what it is and why");
    r.check(selftest_mod_has_message(catalog, mine, 2,
                                     "MONSTER.MRG/051.dat: refused model archive: the archive has no joint tree"),
            "validation: a model archive without a joint tree is refused with its file name");
    mods_catalog_free(catalog);
}

// Puts every model and texture record of the disc through the checks that a mod's records have to
// pass. A refusal here would mean that the checks are too strict, since this is the data the game
// itself loads.
void disc_records(SelftestReporter& r) {
    mods_install(nullptr);
    std::vector<uint8_t> buffer(kDiscRecordMax);
    int32_t checked = 0, refused = 0, warned = 0;
    uint32_t deepest = 0, most = 0;
    std::string first_refusal;
    for (uint32_t n = 0; n < asset_catalog_count(); ++n) {
        const AssetCatalogEntry* entry = asset_catalog_get(n);
        if (entry->kind != kModelKind && entry->kind != kTextureKind) continue;
        // The layout says where the records lie: one that cannot be read there, in a file
        // shorter than that or missing, is a record the game could not load.
        const uint64_t implied = asset_catalog_file_size(entry);
        for (uint32_t i = 0; i < entry->count; ++i) {
            uint32_t offset = 0, room = 0;
            // Passes over members without a position or room, and those that begin at or after the
            // end of the file as the catalog lays it out.
            if (!asset_catalog_member(entry, i, &offset, &room) || room == 0 || offset >= implied) continue;
            // The last record's room can reach beyond the end of the file. With a file of 1,000
            // bytes, an offset of 900 and a room of 256, only 100 bytes are read, and the check is
            // told both numbers.
            const size_t size = size_t(std::min<uint64_t>(room, implied - offset));
            // An oversized record or a short read is printed at once and counted as refused but
            // not as checked, so it makes the final check fail.
            if (size > kDiscRecordMax || disc_file_read_at(entry->path, offset, buffer.data(), size) != size) {
                std::printf("[selftest] validation: could not read %s record %u (%u bytes at 0x%X)\n", entry->path, i,
                            unsigned(size), offset);
                ++refused;
                continue;
            }
            // A first word of zero marks a slot with nothing in it. It is left out of the checked
            // count so that empty slots cannot help to reach the minimum.
            if (size >= 4 && platform::load_be32(buffer.data()) == 0) continue;  // an empty slot
            AssetCheckVerdict v{};
            if (entry->kind == kModelKind)
                asset_check_model_archive(buffer.data(), size, room, &v);
            else
                asset_check_tpl(buffer.data(), size, room, &v);
            ++checked;
            // Depth and struct counts are gathered from every verdict, refused ones included. The
            // greatest depth is compared with kDepthLimitFar at the end, to show how much distance
            // real data keeps from the limit.
            deepest = std::max(deepest, v.depth);
            most = std::max(most, v.structs);
            if (v.ok && v.warned) ++warned;
            // Every refusal is counted, but the text is stored only when the count was still zero,
            // which keeps the summary line short.
            if (!v.ok && refused++ == 0) first_refusal = std::string(entry->path) + " record " + std::to_string(i) + ": " + v.text;
        }
    }
    std::printf("[selftest] validation: %d disc records checked (deepest nesting %u, most structs %u), %d refused, %d "
                "with a warning%s%s\n",
                checked, deepest, most, refused, warned, refused ? "; first refusal: " : "",
                refused ? first_refusal.c_str() : "");
    // The retail disc holds over 800 such records; on another the floor cannot be
    // known, so it is a SKIP line of its own and the check asks for one record.
    const bool retail = selftest_moddata_retail_or_skip(r, "validation: more than 800 disc records are checked");
    // The checked count is part of the condition because a walk that found no records would also
    // have no refusals.
    r.check(refused == 0 && checked > (retail ? 800 : 0),
            "validation: every model and texture record of the disc passes (no false refusal)");
    r.check(deepest < kDepthLimitFar,
            "validation: the deepest nesting on the disc is far below the converter's depth limit");
}

}  // namespace

// The synthetic checks come first and take their own archive out of the catalog, so the disc walk
// sees only the regular entries.
void selftest_moddata_records(SelftestReporter& r, const std::string& root) {
    synthetic(r, root);
    disc_records(r);
}
