// The texture bank and its asset reads. Main thread only; the list, the cache
// and the records change with the game's interrupts disabled, so the DVD
// completions see them whole.
#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/game/data/game_tables.h"

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/align.h"
#include "port/core/src/game/data/game_ids.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/host/os_layer.h"
#include "port/core/src/game/host/port_services.h"
#include "platform/os/os_panic.h"
#include "platform/base/trace_channels.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/gamedata/tpl.h"

namespace {

// The kind is put into the low bits of the DVD category, so a picture read goes out as 0x30000001.
constexpr uint32_t kAssetCategory = 0x30000000;
constexpr uint32_t kPicturesCategory = 0x30008000;
constexpr int32_t kMaxSub = 9999;
constexpr int32_t kBlankPicture = 187;
constexpr const char* kPicturesFile = "Texture/PICTURE.MRG";
// The preload reads the pictures up to the blank one, which ends the table.
constexpr int64_t kPictureTableBytes = (kBlankPicture + 1) * int64_t{kPictureBytes};
constexpr uint32_t kBaseSecondRow = 62080;
// Each table has one more entry than it has members, because a member's size is the next offset
// minus its own: system member 1 starts at 134048 and is 155552 - 134048 = 21504 bytes long.
constexpr uint32_t kSystemOffsets[] = {0, 134048, 155552, 403968, 418368, 527584, 996640, 1008224};
constexpr uint32_t kEventOffsets[] = {0, 153664, 307328, 460992, 614656, 768320, 921984, 1075648, 1229312, 1921344};
constexpr uint32_t kEffectOffsets[] = {0, 212864};
// The position of an id in this list is its member number in the event archive, so the order must
// match the event offsets above.
constexpr int32_t kEventIds[] = {23, 25, 101, 202, 203, 204, 205, 206, 400};

// A malloc block that converted TPLs live in. No record owns it: it stays as long as some record's
// TPL points into it, and the next host_buffer call after that frees it.
struct TplHostBuffer {
    TplHostBuffer* next;
    uint8_t* data;  // 16-byte aligned inside `allocation`
    size_t length;
    void* allocation;
};

// One cached picture of an added monster. The entry counts only while the picture record of `sub`
// still holds this same `tpl`; a release of the record does not clear the entry, so users must
// compare the two.
struct CacheEntry {
    int32_t sub;
    int32_t stamp;
    void* tpl;
};

struct AssetState {
    AssetRecord* head = nullptr;
    TplHostBuffer* buffers = nullptr;
    CacheEntry cache[kPictureCacheEntries] = {};
    int32_t clock = 0;
    int32_t loads = 0;
    uint8_t* font_copy = nullptr;
    TplPalette* font = nullptr;
};
AssetState g_assets;
// Only the address matters: a record whose TPL points here has a read under way.
uint8_t g_loading_marker;

bool in_game_heap(const void* p) {
    const uint8_t* base = game_arena_base();
    return p != nullptr && base != nullptr && static_cast<const uint8_t*>(p) >= base + kGameWorkBytes;
}

// Sub 255 is refused because asset_release takes it as a wildcard, so a record with that number
// could not be released on its own. The upper limit of 9999 also fits the record's 16-bit field.
bool valid_key(int32_t kind, int32_t sub) {
    return kind >= 0 && kind <= kAssetFont && sub >= 0 && sub <= kMaxSub && sub != kAssetAnySub;
}

// Tests for a pointer anywhere inside the block, not just at its start, since the preloaded
// pictures share one block and a single live record must keep all of it.
bool tpl_referenced(const void* data, size_t length) {
    for (const AssetRecord* r = g_assets.head; r != nullptr; r = r->next) {
        const auto* t = static_cast<const uint8_t*>(r->tpl);
        if (t >= static_cast<const uint8_t*>(data) && t < static_cast<const uint8_t*>(data) + length) return true;
    }
    return false;
}

// Sweeps out the blocks no record points into, then allocates a new one. A TPL built in the result
// must therefore be in a record before the next call, or that call frees it.
uint8_t* host_buffer(size_t length) {
    for (TplHostBuffer** p = &g_assets.buffers; *p != nullptr;) {
        TplHostBuffer* b = *p;
        if (!tpl_referenced(b->data, b->length)) {
            *p = b->next;
            std::free(b->allocation);
            std::free(b);
        } else {
            p = &b->next;
        }
    }
    auto* b = static_cast<TplHostBuffer*>(std::malloc(sizeof(TplHostBuffer)));
    // The 15 extra bytes leave room to move the start up to a multiple of 16; `allocation` keeps
    // the address that free needs.
    void* allocation = std::malloc(length + 15);
    // Either allocation may have failed alone; freeing null does nothing, so both can be released
    // without a test.
    if (b == nullptr || allocation == nullptr) {
        std::free(b);
        std::free(allocation);
        return nullptr;
    }
    *b = TplHostBuffer{g_assets.buffers, platform::align_up(static_cast<uint8_t*>(allocation), 16), length, allocation};
    g_assets.buffers = b;
    return b->data;
}

// Adds a zeroed record at the tail. Its TPL is null, so it does not count as ready until the
// caller fills it in. Callers check the key for duplicates first and hold interrupts disabled.
AssetRecord* append(int32_t kind, int32_t sub) {
    auto* r = static_cast<AssetRecord*>(os_heap_alloc(sizeof(AssetRecord)));
    if (r == nullptr) return nullptr;
    std::memset(r, 0, sizeof(*r));
    r->kind = static_cast<uint8_t>(kind);
    r->sub = static_cast<int16_t>(sub);
    AssetRecord** tail = &g_assets.head;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = r;
    return r;
}

// Walks the links rather than the records, so removing the head needs no case of its own.
bool unlink(AssetRecord* r) {
    for (AssetRecord** p = &g_assets.head; *p != nullptr; p = &(*p)->next) {
        if (*p == r) {
            *p = r->next;
            return true;
        }
    }
    return false;
}

// A record being read is left alone, because the read completion still receives its address. The
// TPL is returned to the game heap only when the record owns it; a TPL in a host buffer is left
// for the sweep in host_buffer, and one handed in by a caller stays the caller's.
void record_free(AssetRecord* r) {
    if (r == nullptr || asset_is_loading(r)) return;
    bool listed = false;
    for (AssetRecord* p = g_assets.head; p != nullptr; p = p->next) listed = listed || p == r;
    if (!listed) return;
    if ((r->flags & kAssetOwnsBuffer) && in_game_heap(r->tpl)) os_heap_free(r->tpl);
    unlink(r);
    os_heap_free(r);
}

const TplPalette* ready_tpl(const AssetRecord* r) {
    if (r == nullptr || r->tpl == nullptr || asset_is_loading(r)) return nullptr;
    return static_cast<const TplPalette*>(r->tpl);
}

// The TPL converted into a host buffer holding the arena and, behind it, a copy of the file.
TplPalette* convert_with_copy(const uint8_t* file, size_t size) {
    const size_t arena = tpl_arena_size(file, size, 0);
    if (arena == 0) return nullptr;
    // The arena size is rounded up to 32 to place the copy: an arena of 100 bytes puts the file at
    // offset 128. Converting from the copy lets the caller's own buffer go away afterwards.
    const size_t at = platform::align_up(arena, 32);
    uint8_t* b = host_buffer(at + size);
    if (b == nullptr) return nullptr;
    std::memcpy(b + at, file, size);
    return tpl_convert(b + at, size, 0, b, arena);
}

int32_t default_picture_index(int32_t card) {
    if (card == 10000 || card == 0xFFFF) return kBlankPicture;
    const int32_t m = model_monster_index(card);
    // Monsters past the table of the disc get -1, which sends asset_load to the mod services.
    return m >= 0 && m < kBlankPicture ? m : -1;
}

}  // namespace


bool asset_is_loading(const AssetRecord* record) { return record != nullptr && record->tpl == &g_loading_marker; }

void* game_memset(void* buffer, int32_t value, size_t length) {
    // std::memset needs a valid pointer even for length 0, so that case is kept away from it.
    if (length != 0) std::memset(buffer, value, length);
    return buffer;
}

int32_t asset_picture_index(int32_t card) {
    // Three groups share a picture: 882, 885 and 890 use that of 864; 883, 886 and 891 that of
    // 865; 884, 887, 889 and 892 that of 866. Card 888 is not remapped.
    if (card >= 882 && card <= 892 && card != 888) {
        switch (card) {
            case 882: case 885: case 890: card = 864; break;
            case 883: case 886: case 891: card = 865; break;
            default: card = 866; break;
        }
    }
    return default_picture_index(card);
}

// Also finds records still being read, which is how asset_request and asset_register refuse a
// second record for the same key.
AssetRecord* asset_find(int32_t kind, int32_t sub) {
    for (AssetRecord* r = g_assets.head; r != nullptr; r = r->next) {
        if (r->kind == kind && r->sub == sub) return r;
    }
    return nullptr;
}

AssetRecord* asset_get_ready(int32_t kind, int32_t sub) {
    AssetRecord* r = asset_find(kind, sub);
    return ready_tpl(r) != nullptr ? r : nullptr;
}

// Null covers a missing record, one still loading and an image number outside the TPL, so callers
// cannot tell these apart.
const void* asset_get_image(int32_t kind, int32_t sub, int32_t i) {
    const TplPalette* t = ready_tpl(asset_find(kind, sub));
    if (t == nullptr || i < 0 || static_cast<uint32_t>(i) >= t->count) return nullptr;
    return &t->descriptors[i];
}

// Returns 1 when the read was queued, not when the texture is usable; asset_read_done finishes the
// record. A null destination means that the read's buffer will belong to the record.
int asset_request(int32_t kind, int32_t sub, const char* path, void* destination, int32_t size, int32_t offset) {
    if (!valid_key(kind, sub) || path == nullptr || asset_find(kind, sub) != nullptr) return 0;
    const int32_t interrupts = os_disable_interrupts();
    AssetRecord* r = append(kind, sub);
    int queued = 0;
    if (r != nullptr) {
        // The marker and the owner flag are set only after the request is accepted, yet the
        // completion relies on the flag. The hold and the disabled interrupts therefore span the
        // whole sequence.
        const int32_t hold = dvd_set_hold(1);
        if (dvd_request_read(static_cast<uint32_t>(kind) | kAssetCategory, 0, path, destination, size, offset,
                             asset_read_done, r) != nullptr) {
            std::snprintf(r->name, sizeof(r->name), "%s", path);
            r->tpl = &g_loading_marker;
            r->flags = destination == nullptr ? kAssetOwnsBuffer : 0;
            queued = 1;
        } else {
            // A refused request gets no completion, so the record must go here; left in the list
            // it would block every later request for this key.
            unlink(r);
            os_heap_free(r);
        }
        dvd_set_hold(hold);
    }
    os_restore_interrupts(interrupts);
    return queued;
}

// Turns a kind and number into an archive, an offset and a size, then queues the read. System
// members are chosen by `sub` and the other archives by `id`, while the record is always filed
// under `sub`. A number outside the archive gives 0 with nothing queued.
int asset_load(int32_t kind, int32_t sub, int32_t id) {
    const char* path = nullptr;
    uint32_t offset = 0, size = 0;
    switch (kind) {
        case kAssetSystem:
            if (sub < 0 || sub > 6) return 0;
            path = "Texture/SYSTEM.MRG";
            offset = kSystemOffsets[sub];
            size = kSystemOffsets[sub + 1] - offset;
            break;
        case kAssetPicture: {
            if (id < 0 || id > 9998) return 0;
            int32_t p = asset_picture_index(id);
            const PortServices& mods = port_services();
            // A card without a disc picture may still have one from a mod. The mod's own picture
            // is not a member of this archive, so it is refused here; a donor is an index into the
            // archive and is read like any other picture.
            if (p < 0) {
                const int32_t m = model_monster_index(id);
                if (m >= 0 && mods.own_picture != nullptr && mods.own_picture(m) != nullptr) return 0;
                if (m >= 0 && mods.donor_picture != nullptr) p = mods.donor_picture(m);
            }
            if (p < 0) return 0;
            path = kPicturesFile;
            offset = static_cast<uint32_t>(p) * kPictureBytes;
            size = kPictureBytes;
            break;
        }
        case kAssetMinimap:
            if (id < 0 || id > 22) return 0;
            path = "Texture/MINIMAP.MRG";
            offset = static_cast<uint32_t>(id) * kPictureBytes;
            size = kPictureBytes;
            break;
        case kAssetEvent: {
            const int32_t* found = std::find(std::begin(kEventIds), std::end(kEventIds), id);
            if (found == std::end(kEventIds)) return 0;
            // Id 101 is third in the list, hence member 2: offset 307328 and 460992 - 307328 =
            // 153664 bytes.
            const auto member = static_cast<size_t>(found - std::begin(kEventIds));
            path = "Texture/EVENT.MRG";
            offset = kEventOffsets[member];
            size = kEventOffsets[member + 1] - offset;
            break;
        }
        case kAssetEffect:
            if (sub != 0) return 0;
            path = "Texture/EFFECT.MRG";
            offset = kEffectOffsets[0];
            // The single member starts at 0, so its end offset is also its size.
            size = kEffectOffsets[1];
            break;
        case kAssetGeneral:
            if (id < 0 || id > 56) return 0;
            path = "Texture/GENERAL.MRG";
            offset = static_cast<uint32_t>(id) * kIconBytes;
            size = kIconBytes;
            break;
        case kAssetBase:
            if (sub < 10 ? (id < 0 || id > 9) : (id < 0 || id > 7)) return 0;
            path = "Texture/BASE.MRG";
            // Subs below 10 use the first row of ten icons, the others the second row of eight,
            // which begins after 10 * 6208 = 62080 bytes. Id 3 in the second row is at 62080 +
            // 18624 = 80704.
            offset = (sub < 10 ? 0 : kBaseSecondRow) + static_cast<uint32_t>(id) * kIconBytes;
            size = kIconBytes;
            break;
        default:
            return 0;
    }
    return asset_request(kind, sub, path, nullptr, static_cast<int32_t>(size), static_cast<int32_t>(offset));
}

// Gives mods the first say and otherwise falls through to asset_load. A replaced minimap is read
// at its place in the archive, so id 23 starts at 23 * 4672 = 107456. The own picture is looked up
// by `sub`, not by `id`.
int asset_host_load(int32_t kind, int32_t sub, int32_t id) {
    const PortServices& mods = port_services();
    if (kind == kAssetMinimap && id >= 23 && id <= 31 && mods.minimap_replaced != nullptr &&
        mods.minimap_replaced(id)) {
        return asset_request(kind, sub, "Texture/MINIMAP.MRG", nullptr, static_cast<int32_t>(kPictureBytes),
                             id * static_cast<int32_t>(kPictureBytes));
    }
    if (kind == kAssetPicture && mods.own_picture != nullptr) {
        if (const char* own = mods.own_picture(sub)) return asset_request(kind, sub, own, nullptr, -1, 0);
    }
    return asset_load(kind, sub, id);
}

// Completion of the reads queued by asset_request. It ends with either a converted TPL in the
// record or no record at all, so after a failure the same key can be requested again.
void asset_read_done(DvdRequest* request, int32_t ok) {
    auto* r = static_cast<AssetRecord*>(request->argument);
    const int32_t interrupts = os_disable_interrupts();
    auto* file = static_cast<uint8_t*>(request->dest);
    const size_t size = request->size > 0 ? static_cast<size_t>(request->size) : 0;
    void* tpl = nullptr;
    if (ok && file != nullptr) {
        const size_t arena = tpl_arena_size(file, size, 0);
        if (arena == 0) {
            std::printf("[tpl] a loaded TPL has a bad header (%zu bytes)\n", size);
        } else if (r->flags & kAssetOwnsBuffer) {
            // An owned texture becomes one heap block, the arena followed by the file, so that
            // releasing the record needs a single free.
            const size_t at = platform::align_up(arena, 32);
            auto* block = static_cast<uint8_t*>(os_heap_alloc(static_cast<int32_t>(at + size)));
            if (block == nullptr) {
                std::printf("[tpl] out of game memory for a TPL of %zu bytes\n", size);
            } else {
                std::memcpy(block + at, file, size);
                tpl = tpl_convert(block + at, size, 0, block, arena);
                if (tpl != nullptr) {
                    // The file buffer is given up only once the conversion has succeeded. On
                    // failure it is still needed, because the cleanup at the end frees it through
                    // the record.
                    os_heap_free(file);
                } else {
                    os_heap_free(block);
                }
            }
        } else if (uint8_t* host = host_buffer(arena)) {
            tpl = tpl_convert(file, size, 0, host, arena);
        }
    }
    if (tpl != nullptr) {
        r->tpl = tpl;
        if (trace_level(kTraceDvd) >= 1) {
            std::printf("[tpl] kind %d sub %d: %u image(s), %d bytes, converted\n", r->kind, r->sub,
                        static_cast<TplPalette*>(tpl)->count, static_cast<int>(size));
        }
    } else {
        // This replaces the loading marker, without which record_free would ignore the record.
        // After a good read that did not convert, the file itself is put there so that an owned
        // buffer is freed with the record.
        r->tpl = ok ? file : nullptr;
        record_free(r);
    }
    os_restore_interrupts(interrupts);
}

// Files a TPL that is already in memory. The owner flag stays clear, so releasing the record does
// not free the TPL. Returns 0 when the key is taken, even by a record still loading.
int asset_register(int32_t kind, int32_t sub, const char* name, void* tpl) {
    if (!valid_key(kind, sub) || tpl == nullptr || asset_find(kind, sub) != nullptr) return 0;
    const int32_t interrupts = os_disable_interrupts();
    AssetRecord* r = append(kind, sub);
    if (r != nullptr) {
        std::snprintf(r->name, sizeof(r->name), "%s", name != nullptr ? name : "UNKNOWN");
        r->tpl = tpl;
    }
    os_restore_interrupts(interrupts);
    return r != nullptr ? 1 : 0;
}

int asset_register_font(int32_t kind, int32_t sub, const char* name, void* tpl) {
    // The raw font from the DOL data is swapped for its converted form; any other pointer passes
    // through unchanged.
    if (tpl != nullptr && tpl == doldata_font_tpl()) tpl = asset_font_tpl();
    return asset_register(kind, sub, name, tpl);
}

// A negative kind matches every kind. Records still loading are passed over, and the result is 1
// when at least one record was freed.
int asset_release(int32_t kind, int32_t sub) {
    const int32_t interrupts = os_disable_interrupts();
    int any = 0;
    for (AssetRecord* r = g_assets.head; r != nullptr;) {
        // Taken first, since the record is gone after record_free.
        AssetRecord* next = r->next;
        if ((kind < 0 || r->kind == kind) && (sub == kAssetAnySub || r->sub == sub) && !asset_is_loading(r)) {
            record_free(r);
            any = 1;
        }
        r = next;
    }
    os_restore_interrupts(interrupts);
    return any;
}

int asset_preload_pictures(int32_t flag, void* buffer) {
    if (flag != 0 || buffer == nullptr) return 0;
    // Only the table's pictures are ever read back, and the caller's room holds
    // just those: a longer file (from a mod) must not write past it.
    const int64_t length = dvd_file_length(kPicturesFile);
    if (length <= 0) return 0;
    // At most 188 * 4672 = 878336 bytes are read, whatever the length of the file.
    const int32_t size = static_cast<int32_t>(std::min<int64_t>(length, kPictureTableBytes));
    const int32_t hold = dvd_set_hold(1);
    const bool queued = dvd_request_read(kPicturesCategory, 0, kPicturesFile, buffer, size, 0, asset_pictures_done,
                                         nullptr) != nullptr;
    dvd_set_hold(hold);
    return queued ? 1 : 0;
}

// Works in two passes: it measures every picture's arena, then takes one host buffer for the total
// and converts the pictures into it one behind the other. Taking a buffer per picture would repeat
// the sweep each time.
void asset_pictures_done(DvdRequest* request, int32_t ok) {
    if (!ok || request->argument != nullptr || request->dest == nullptr) return;
    const auto* file = static_cast<const uint8_t*>(request->dest);
    const size_t bytes = request->size > 0 ? static_cast<size_t>(request->size) : 0;
    struct Member {
        int32_t sub;
        size_t at;
        size_t arena;
    };
    Member members[kRosterMonsterCount + 1];
    size_t total = 0;
    for (int32_t i = 0; i <= kRosterMonsterCount; ++i) {
        // The blank picture is filed under the sub right after the last roster monster, not under
        // its table index 187; asset_get makes the same translation for donors.
        const int32_t index = i < kRosterMonsterCount ? i : kBlankPicture;
        const size_t at = static_cast<size_t>(index) * kPictureBytes;
        // A file shorter than the table holds only the pictures that lie in it.
        const size_t arena = at + kPictureBytes <= bytes ? tpl_arena_size(file + at, kPictureBytes, 0) : 0;
        members[i] = {i, at, arena};
        total += arena;
    }
    if (total == 0) return;
    uint8_t* buffer = host_buffer(total);
    if (buffer == nullptr) return;
    for (const Member& m : members) {
        if (m.arena == 0) continue;
        TplPalette* t = tpl_convert(file + m.at, kPictureBytes, 0, buffer, m.arena);
        if (t != nullptr) asset_register_font(kAssetPicture, m.sub, nullptr, t);
        // Moves on by the measured size even when a conversion failed, so the remaining pictures
        // keep the places counted in the total.
        buffer += m.arena;
    }
}

// An ordinary lookup, except for pictures of added monsters: these are loaded here on first use
// and kept in the cache. A null result can mean that the picture is still loading or could not be
// had.
const void* asset_get(int32_t kind, int32_t sub, int32_t i) {
    const void* image = asset_get_image(kind, sub, i);
    const PortServices& mods = port_services();
    if (kind != kAssetPicture || sub < kBlankPicture || sub > kMaxSub || mods.added_monster == nullptr ||
        !mods.added_monster(sub)) {
        return image;
    }
    if (image != nullptr) {
        for (CacheEntry& e : g_assets.cache) {
            // Marks the picture as the most recently used, which keeps it from being the next one
            // evicted.
            if (e.tpl != nullptr && e.sub == sub) e.stamp = ++g_assets.clock;
        }
        return image;
    }
    if (asset_find(kind, sub) != nullptr) return nullptr;  // still loading
    void* tpl = nullptr;
    const char* own = mods.own_picture != nullptr ? mods.own_picture(sub) : nullptr;
    if (own != nullptr) {
        uint8_t staging[kPictureBytes];
        const int32_t bytes =
            mods.read_own_picture != nullptr ? mods.read_own_picture(sub, staging, kPictureBytes) : 0;
        // The staging bytes are on this function's stack, so the conversion must go through a
        // copy. The byte count is capped at the size of that array.
        if (bytes > 0) tpl = convert_with_copy(staging, static_cast<size_t>(std::min<int32_t>(bytes, kPictureBytes)));
    } else if (mods.donor_picture != nullptr) {
        const int32_t p = mods.donor_picture(sub);
        const int32_t donor_sub = p == kBlankPicture ? kRosterMonsterCount : p;
        const AssetRecord* donor = (p >= 0 && p < kRosterMonsterCount) || p == kBlankPicture
                                       ? asset_get_ready(kAssetPicture, donor_sub)
                                       : nullptr;
        // The donor's TPL is shared, not copied. A donor that owns its buffer is refused, because
        // releasing its record would free the TPL under this one.
        if (donor != nullptr && !(donor->flags & kAssetOwnsBuffer)) tpl = donor->tpl;
    }
    if (tpl == nullptr) return nullptr;
    CacheEntry* chosen = nullptr;
    // Looks at the slots in pairs and so finds the lowest free one; the entry count has to be even
    // for the second look to stay inside the array.
    for (int32_t k = 0; k < kPictureCacheEntries && chosen == nullptr; k += 2) {
        if (g_assets.cache[k].tpl == nullptr) chosen = &g_assets.cache[k];
        else if (g_assets.cache[k + 1].tpl == nullptr) chosen = &g_assets.cache[k + 1];
    }
    // With no free slot the entry with the lowest stamp, the one unused for longest, is given up.
    if (chosen == nullptr) {
        chosen = &g_assets.cache[0];
        for (CacheEntry& e : g_assets.cache) {
            if (e.stamp < chosen->stamp) chosen = &e;
        }
    }
    if (chosen->tpl != nullptr) {
        AssetRecord* old = asset_find(kAssetPicture, chosen->sub);
        // The record may have been released and its key filled again from elsewhere since; it is
        // freed only if it still holds this entry's TPL.
        if (old != nullptr && old->tpl == chosen->tpl) record_free(old);
    }
    *chosen = CacheEntry{};
    // The slot has already been emptied, so if registration fails it stays free rather than naming
    // a record that was never made.
    if (!asset_register(kAssetPicture, sub, nullptr, tpl)) return nullptr;
    *chosen = CacheEntry{sub, ++g_assets.clock, tpl};
    ++g_assets.loads;
    return asset_get_image(kAssetPicture, sub, i);
}

void asset_cache_stats(int32_t* loads, int32_t* live) {
    int32_t n = 0;
    for (const CacheEntry& e : g_assets.cache) {
        const AssetRecord* r = e.tpl != nullptr ? asset_find(kAssetPicture, e.sub) : nullptr;
        // Entries whose record was released or replaced are not counted as live.
        if (r != nullptr && r->tpl == e.tpl) ++n;
    }
    if (loads != nullptr) *loads = g_assets.loads;
    if (live != nullptr) *live = n;
}

// Converts the font on the first call and returns the same TPL afterwards. Every failure panics,
// so callers need no null check.
TplPalette* asset_font_tpl() {
    if (g_assets.font != nullptr) return g_assets.font;
    // Must come before the font is asked for, since it reads the DOL data the font is in.
    doldata_load_once();
    const uint8_t* font = doldata_font_tpl();
    if (font == nullptr) OSPanicAbort(__FILE__, __LINE__, "the font of the disc's main.dol was not read");
    g_assets.font_copy = static_cast<uint8_t*>(std::malloc(kFontBytes));
    if (g_assets.font_copy == nullptr) OSPanicAbort(__FILE__, __LINE__, "out of memory for the font");
    std::memcpy(g_assets.font_copy, font, kFontBytes);
    const size_t arena = tpl_arena_size(g_assets.font_copy, kFontBytes, kFontAddress);
    uint8_t* host = arena != 0 ? host_buffer(arena) : nullptr;
    g_assets.font = host != nullptr ? tpl_convert(g_assets.font_copy, kFontBytes, kFontAddress, host, arena) : nullptr;
    if (g_assets.font == nullptr) {
        OSPanicAbort(__FILE__, __LINE__, "the font table in the DOL data (font_image) did not convert to a TPL");
    }
    return g_assets.font;
}

// Null until asset_font_tpl has run once.
const uint8_t* asset_font_source() { return g_assets.font_copy; }

void asset_bank_forget() {
    g_assets = AssetState{};
}
