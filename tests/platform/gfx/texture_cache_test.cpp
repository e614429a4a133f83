// The GX texture cache without a GPU: textures are made by a fake that
// records what it was given, so the tests see which lookups converted data,
// which found a texture again and what a palette texture holds.
#include <gtest/gtest.h>
#include <unistd.h>
#include <xxhash.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <vector>

#include "platform/gfx/texture_cache.h"
#include "platform/gfx/texture_keys.h"
#include "platform/gx/decoded_state.h"
#include "platform/gx/texture_map_values.h"
#include "platform/texture/replacement_key.h"
#include "platform/texture/texture_replacement.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/run_program.h"

namespace {

using namespace platform::gfx;
namespace gx = platform::gx;
using Bytes = std::vector<uint8_t>;

// One creation call as a fake saw it. The bytes are copied because the span belongs to the caller,
// so a test may compare them after its own buffer has changed.
struct MadeTexture {
    uint32_t width, height, mips, gx_format;
    bool is_palette;
    std::string label;
    Bytes data;
};

// Both fakes append here, so the size is the number of textures made since SetUp, and the index is
// the order in which they were made.
std::vector<MadeTexture> g_made;
std::vector<PaletteConversion> g_conversions;

TextureHandle fake_static(uint32_t width, uint32_t height, uint32_t mips, uint32_t gx_format, ByteSpan data,
                       bool is_palette, const char* label) {
    // A zero side gives a null handle and leaves no record, so such a request does not show up in
    // the counts.
    if (width == 0 || height == 0) return nullptr;
    // Without data the length is taken as 0, which leaves an empty vector instead of reading from
    // a null pointer.
    g_made.push_back({width, height, mips, gx_format, is_palette, label,
                      Bytes(data.data, data.data + (data.data ? data.length : 0))});
    // A new object for each call is what lets the tests compare handles: equal handles mean the
    // cache found the texture again, different ones mean another was made.
    auto t = std::make_shared<TextureRef>();
    t->size = {width, height, 1};
    t->format = WGPUTextureFormat_RGBA8Unorm;
    t->mip_count = mips;
    t->gx_format = gx_format;
    return t;
}

// Render textures go into the same list as static ones, with one level and no bytes. A test that
// counts g_made therefore counts both kinds.
TextureHandle fake_render(uint32_t width, uint32_t height, uint32_t gx_format, const char* label) {
    g_made.push_back({width, height, 1, gx_format, false, label, {}});
    auto t = std::make_shared<TextureRef>();
    t->size = {width, height, 1};
    t->format = WGPUTextureFormat_RGBA8Unorm;
    t->gx_format = gx_format;
    return t;
}

// While set, fake_append answers false and records nothing, so g_conversions holds only the
// conversions that were accepted.
bool g_append_refused = false;
bool fake_append(const PaletteConversion& conversion) {
    if (g_append_refused) return false;
    g_conversions.push_back(conversion);
    return true;
}

// Stands for the target of an EFB copy. It is built directly and not through a hook, so making one
// does not change g_made.
TextureHandle copy_texture(uint32_t width, uint32_t height) {
    auto t = std::make_shared<TextureRef>();
    t->size = {width, height, 1};
    t->format = WGPUTextureFormat_RGBA8Unorm;
    t->gx_format = 6;
    return t;
}

// Records hold this bare address, so the vector must outlive the resolves that read it and must
// not reallocate. Refilling it at the same size keeps the address, and several tests use that to
// change a texture's memory in place.
uint64_t address_of(const Bytes& bytes) { return reinterpret_cast<uintptr_t>(bytes.data()); }

class TextureCacheTest : public ::testing::Test {
protected:
    // The caches, the bound textures and the decoded state outlive a single test, so each test
    // clears them first. Leftover entries would turn an expected creation into a cache hit. The
    // recordings are emptied after the resets, so the counts start from zero.
    void SetUp() override {
        gx::reset_decoded_state();
        gx::reset_bound_textures();
        reset_texture_caches();
        gx::clear_copy_maps();
        texture_cache_hooks() = TextureCacheHooks{fake_static, fake_render, fake_append};
        g_made.clear();
        g_conversions.clear();
        g_append_refused = false;
    }
    // The hooks are restored last, once no bound texture or cache entry made by the fakes is left
    // for another test to meet.
    void TearDown() override {
        gx::reset_bound_textures();
        reset_texture_caches();
        gx::clear_copy_maps();
        reset_texture_cache_hooks();
    }

    // An 8 x 4 I8 texture (one tile) loaded into `map`.
    gx::TextureMapRecord& load(uint32_t map, const Bytes& data, uint32_t id, uint32_t version, uint32_t format = 1,
                               uint32_t width = 8, uint32_t height = 4) {
        // The result refers to the live record, so a test can still change flags, address or TLUT
        // name before it resolves. Such changes must come after load(), because the record is
        // first set back to its defaults. That also clears a released flag and selects TLUT 0.
        gx::TextureMapRecord& r = gx::decoded_state().maps[map];
        r = gx::TextureMapRecord{};
        r.address = address_of(data);
        r.width = width;
        r.height = height;
        r.format = format;
        r.id = id;
        r.version = version;
        return r;
    }
    gx::TlutRecord& load_tlut(uint32_t name, const Bytes& entries, uint32_t id, uint32_t version, uint32_t format = 1) {
        gx::TlutRecord& t = gx::decoded_state().tluts[name];
        t = gx::TlutRecord{};
        t.address = address_of(entries);
        // An entry is two bytes: 32 bytes make 16 entries, and 4 bytes make 2.
        t.entry_count = static_cast<uint16_t>(entries.size() / 2);
        t.format = format;
        t.id = id;
        t.version = version;
        return t;
    }
    // The handle is returned by value, so a test that keeps it keeps the old texture alive. A
    // later texture can then not land at the same address and compare equal by chance.
    TextureHandle bound(uint32_t map) { return gx::bound_textures()[map].texture; }
};

// --- Texture keys and the deduplication cache ---

TEST_F(TextureCacheTest, SameImageAtTwoAddressesUnderTwoIdsIsUploadedOnce) {
    // Two vectors give two addresses, and the ids 10 and 11 differ too, so only equal content can
    // join the two maps. Each bit of the argument to resolve_textures picks one map: 0b11 resolves
    // maps 0 and 1.
    const Bytes a(32, 0x5A), b(32, 0x5A);
    load(0, a, 10, 1);
    load(1, b, 11, 1);
    gx::resolve_textures(0b11);
    EXPECT_EQ(g_made.size(), 1u);
    ASSERT_TRUE(bound(0));
    EXPECT_EQ(bound(0), bound(1));
    EXPECT_EQ(g_made[0].label, "GX Static Texture");
    EXPECT_EQ(g_made[0].data, a);
}

TEST_F(TextureCacheTest, ContentKeysDifferByShapeAndPalette) {
    // The pointer, the length and the bytes are the same in every case, so a differing key can
    // come only from the shape. 128 bytes also cover the largest cases, 8 x 8 and two levels,
    // which need 64 each.
    const Bytes data(128, 7);
    const TextureSource base{data.data(), data.size(), 8, 4, 1, 1};
    const TextureContentKey key = compute_texture_key(base, nullptr, false).content;
    const struct {
        const char* what;
        TextureSource source;
    } cases[] = {
        {"width", {data.data(), data.size(), 4, 4, 1, 1}},
        {"height", {data.data(), data.size(), 8, 8, 1, 1}},
        {"format", {data.data(), data.size(), 8, 4, 2, 1}},
        {"mips", {data.data(), data.size(), 8, 4, 1, 2}},
    };
    for (const auto& c : cases) EXPECT_FALSE(compute_texture_key(c.source, nullptr, false).content == key) << c.what;
    EXPECT_TRUE(compute_texture_key(base, nullptr, false).content == key);

    // C8 using indices 2..3 only: a palette change outside them changes the
    // content key but not the replacement palette hash.
    Bytes indices(32, 2);
    // All indices are 2 except this 3, so the used range is exactly 2 to 3. Entry n lies at bytes
    // 2n and 2n + 1: byte 0 belongs to the unused entry 0, and byte 6 to the used entry 3.
    indices[5] = 3;
    const TextureSource c8{indices.data(), indices.size(), 8, 4, 9, 1};
    Bytes palette_a(16 * 2, 0x11), palette_b = palette_a;
    palette_b[0] = 0x99;  // entry 0, unused
    const PaletteSource pa{palette_a.data(), palette_a.size(), 16, 1}, pb{palette_b.data(), palette_b.size(), 16, 1};
    const TextureKey ka = compute_texture_key(c8, &pa, true), kb = compute_texture_key(c8, &pb, true);
    EXPECT_FALSE(ka.content == kb.content);
    // Must not be 0, since 0 is the answer for a palette that is too short. Two zeros would make
    // the next comparison pass without showing anything.
    EXPECT_NE(ka.replacement.palette_hash, 0u);
    EXPECT_EQ(ka.replacement.palette_hash, kb.replacement.palette_hash);
    EXPECT_EQ(ka.replacement.colour_index, 1);
    Bytes palette_c = palette_a;
    palette_c[6] = 0x42;  // entry 3, used
    const PaletteSource pc{palette_c.data(), palette_c.size(), 16, 1};
    EXPECT_NE(compute_texture_key(c8, &pc, true).replacement.palette_hash, ka.replacement.palette_hash);

    // Indices reaching past a 3-entry palette leave the replacement palette hash 0.
    Bytes short_palette(3 * 2, 0x11);
    // Three entries allow indices 0 to 2. The 3 set earlier and this 5 both reach past them, so
    // there is no complete used range to hash.
    indices[7] = 5;
    const TextureSource c8_far{indices.data(), indices.size(), 8, 4, 9, 1};
    const PaletteSource ps{short_palette.data(), short_palette.size(), 3, 1};
    EXPECT_EQ(compute_texture_key(c8_far, &ps, true).replacement.palette_hash, 0u);
}

// The memo must not hand one shape's replacement part to the same bytes read as
// another shape: the replacement would be looked up under the wrong name.
TEST_F(TextureCacheTest, SameBytesOfAnotherShapeGetTheirOwnReplacementPart) {
    // The 4 x 4 and 8 x 4 readings in format 1 both fill one 32-byte tile, so even their texture
    // hashes agree. Only the width tells them apart, which is why a memo that looked at the bytes
    // alone would answer wrongly.
    const Bytes data(128, 0x3C);
    const TextureSource first{data.data(), data.size(), 8, 4, 1, 1};
    const ReplacementPart seen = compute_texture_key(first, nullptr, true).replacement;
    const TextureSource others[] = {
        {data.data(), data.size(), 4, 4, 1, 1},
        {data.data(), data.size(), 8, 8, 1, 1},
        {data.data(), data.size(), 8, 4, 2, 1},
    };
    for (const TextureSource& other : others) {
        SCOPED_TRACE(testing::Message() << other.width << "x" << other.height << " format " << other.format);
        const ReplacementPart part = compute_texture_key(other, nullptr, true).replacement;
        EXPECT_EQ(part.width, other.width);
        EXPECT_EQ(part.height, other.height);
        EXPECT_EQ(part.format, other.format);
        const uint64_t base = gx::texture_data_size(other.format, other.width, other.height, 1);
        // The hash covers the base level only, cut to the bytes given. For 8 x 8 in format 1 that
        // is the first 64 of the 128 bytes.
        EXPECT_EQ(part.texture_hash, XXH64(data.data(), std::min<uint64_t>(base, data.size()), 0));
    }
    // Asking for the first shape again, after the others went through the memo, shows that they
    // did not overwrite its answer.
    const ReplacementPart again = compute_texture_key(first, nullptr, true).replacement;
    EXPECT_EQ(again.width, seen.width);
    EXPECT_EQ(again.texture_hash, seen.texture_hash);
}

TEST_F(TextureCacheTest, KeyMemoIsEmptiedWhenFullAndANewHashArrives) {
    Bytes data(32, 0);
    for (uint32_t i = 0; i < kKeyMemoLimit; ++i) {
        // The counter goes into the first four bytes, so every round has a new hash and adds one
        // memo entry.
        std::memcpy(data.data(), &i, sizeof i);
        compute_texture_key(TextureSource{data.data(), data.size(), 8, 4, 1, 1}, nullptr, true);
    }
    EXPECT_EQ(key_memo_size(), kKeyMemoLimit);
    compute_texture_key(TextureSource{data.data(), data.size(), 8, 4, 1, 1}, nullptr, true);  // seen: stays
    EXPECT_EQ(key_memo_size(), kKeyMemoLimit);
    // Byte 10 lies outside the four counter bytes and was 0 in every round, so this content cannot
    // have been seen. The full memo is emptied before the new hash goes in, which leaves 1 entry
    // and not kKeyMemoLimit + 1.
    data[10] = 1;
    compute_texture_key(TextureSource{data.data(), data.size(), 8, 4, 1, 1}, nullptr, true);
    EXPECT_EQ(key_memo_size(), 1u);
}

TEST_F(TextureCacheTest, DedupKeepsTheCachedTextureAndDropsTheLeastRecentlyUsedOverBudget) {
    // Only the low half of the hash is set. All else stays at its default, so keys differ exactly
    // when n differs.
    const auto key = [](uint64_t n) {
        TextureContentKey k;
        k.content_hash.low = n;
        return k;
    };
    const auto texture = [](uint32_t side) {
        auto t = std::make_shared<TextureRef>();
        t->size = {side, side, 1};
        t->format = WGPUTextureFormat_RGBA8Unorm;
        return t;
    };
    // Room for exactly three 64 x 64 textures of 4 bytes a texel: 3 * 16384 = 49152 bytes. The
    // total may reach the budget, and only going past it drops something.
    set_dedup_budget(3 * 64 * 64 * 4);
    const TextureHandle a = texture(64), b = texture(64), c = texture(64);
    offer_deduplicated(key(1), a);
    offer_deduplicated(key(2), b);
    offer_deduplicated(key(3), c);
    EXPECT_EQ(dedup_total_bytes(), 3u * 64 * 64 * 4);

    // Offering again under key 1 keeps `a` and makes it the most recently used.
    offer_deduplicated(key(1), texture(64));
    EXPECT_EQ(find_deduplicated(key(1)), a);
    EXPECT_EQ(dedup_entry_count(), 3u);

    // One more pushes the total over: key 2, now the oldest, goes; the new one stays.
    const TextureHandle d = texture(64);
    // The total would be 4 * 16384 = 65536. Dropping one texture brings it back to 49152, so one
    // eviction is enough and key 3 is not touched.
    offer_deduplicated(key(4), d);
    EXPECT_EQ(find_deduplicated(key(2)), nullptr);
    EXPECT_EQ(find_deduplicated(key(4)), d);
    EXPECT_EQ(find_deduplicated(key(1)), a);
    EXPECT_EQ(dedup_total_bytes(), 3u * 64 * 64 * 4);

    // A texture larger than the whole budget is not kept.
    offer_deduplicated(key(5), texture(128));
    // 128 * 128 * 4 = 65536 bytes is more than the 49152 allowed, so no eviction of other textures
    // could make it fit.
    EXPECT_EQ(find_deduplicated(key(5)), nullptr);
}

// --- The texture cache ---

TEST_F(TextureCacheTest, ReloadingTheSameObjectKeepsTheBoundTextureAndANewVersionReplacesIt) {
    Bytes data(32, 1);
    load(0, data, 7, 1);
    gx::resolve_textures(1);
    const TextureHandle first = bound(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(find_texture_entry(7)->texture, first);

    // The game rewrites the texture's memory under the same version: nothing is looked at again.
    data.assign(32, 9);
    // The id and version are what the cache trusts here. The bytes now differ, yet g_made stays at
    // 1, so a game that rewrites a texture must also give it a new version to have it converted
    // again.
    load(0, data, 7, 1);
    gx::resolve_textures(1);
    EXPECT_EQ(bound(0), first);
    EXPECT_EQ(g_made.size(), 1u);

    // The rewrite comes with a new version: the entry is replaced in place.
    load(0, data, 7, 2);
    // The entry is found by id 7 and its version 1 no longer matches 2, so the texture is made
    // again under the same entry. The entry count stays 1.
    gx::resolve_textures(1);
    ASSERT_EQ(g_made.size(), 2u);
    EXPECT_EQ(g_made[1].data, data);
    EXPECT_NE(bound(0), first);
    EXPECT_EQ(find_texture_entry(7)->texture, bound(0));
    EXPECT_EQ(find_texture_entry(7)->version, 2u);
    EXPECT_EQ(texture_entry_count(), 1u);
}

TEST_F(TextureCacheTest, ObjectsWithoutIdAreResolvedEveryTimeAndNeverRemembered) {
    Bytes data(32, 1);
    load(0, data, 0, 0);
    gx::resolve_textures(1);
    const TextureHandle first = bound(0);
    data.assign(32, 2);  // new content at the same address
    // The map record itself has not changed, so the epoch has to move for the resolve to look at
    // the map again. With id 0 there is no entry to consult, and the new bytes miss the
    // deduplication cache, which gives the second creation.
    bump_texture_epoch();
    gx::resolve_textures(1);
    EXPECT_EQ(texture_entry_count(), 0u);
    EXPECT_EQ(g_made.size(), 2u);
    EXPECT_NE(bound(0), first);
}

TEST_F(TextureCacheTest, ReleasedObjectsAreMarkedAndUsedWithoutBeingRemembered) {
    Bytes data(32, 1);
    load(0, data, 7, 1);
    // Map 3 holds the same object but is not resolved. The release must mark every map that
    // carries the id, bound or not.
    load(3, data, 7, 1);
    gx::resolve_textures(1);
    ASSERT_NE(find_texture_entry(7), nullptr);
    // Releasing a texture object leaves the generation as it was, so maps already bound are not
    // resolved again because of it. Releasing a TLUT does change it.
    const uint64_t generation = texture_generation();
    release_texture_object(7);
    EXPECT_EQ(texture_generation(), generation);
    EXPECT_EQ(find_texture_entry(7), nullptr);
    EXPECT_TRUE(gx::decoded_state().maps[0].flags & gx::kMapReleased);
    EXPECT_TRUE(gx::decoded_state().maps[3].flags & gx::kMapReleased);
    EXPECT_TRUE(bound(0));  // stays bound until something invalidates it

    bump_texture_epoch();
    gx::resolve_textures(1);
    EXPECT_TRUE(bound(0));
    EXPECT_EQ(find_texture_entry(7), nullptr);
}

TEST_F(TextureCacheTest, AnEfbCopyAtTheAddressIsSampledUntilTheAddressIsInvalidated) {
    Bytes data(32, 1);
    load(0, data, 7, 1);
    const TextureHandle copy = copy_texture(8, 4);
    // The copy is registered before the first resolve, so the memory is never converted. The bound
    // record takes the copy's format 6 in place of the loaded 1.
    gx::set_copy_at_address(address_of(data), gx::CopyTexture{copy, 1});
    bump_texture_epoch();
    gx::resolve_textures(1);
    EXPECT_EQ(bound(0), copy);
    EXPECT_EQ(gx::bound_textures()[0].record.format, 6u);
    EXPECT_TRUE(g_made.empty());

    // No epoch bump follows: the invalidation must by itself make the next resolve look again, and
    // that resolve then converts the memory.
    invalidate_copy_address(address_of(data));
    EXPECT_FALSE(gx::copy_at_address(address_of(data)).texture);
    gx::resolve_textures(1);
    ASSERT_TRUE(bound(0));
    EXPECT_NE(bound(0), copy);
    EXPECT_EQ(g_made.size(), 1u);
}

TEST_F(TextureCacheTest, UnusableMapsResolveToNoTexture) {
    Bytes data(32, 1), palette(32, 0);
    gx::TextureMapRecord& low = load(0, data, 1, 1);
    // Three ways to be unusable: an address too low to read, and two palette textures whose TLUT
    // names, 25 and 4, lead to no loaded palette. All end with a null texture and format 6,
    // whatever format was loaded, and without a call to a creation hook.
    low.address = 0x8000;
    load(1, data, 2, 1, 9);
    gx::decoded_state().maps[1].tlut_name = 25;
    load(2, data, 3, 1, 9);
    gx::decoded_state().maps[2].tlut_name = 4;  // TLUT 4 never loaded
    gx::resolve_textures(0b111);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(bound(i)) << i;
        EXPECT_EQ(gx::bound_textures()[i].record.format, 6u) << i;
    }
    EXPECT_TRUE(g_made.empty());
}

TEST_F(TextureCacheTest, EntriesGoAfterSixHundredUnusedFrames) {
    Bytes data(32, 1);
    load(0, data, 7, 1);
    gx::resolve_textures(1);  // remembered at frame 0
    for (int i = 0; i < 600; ++i) texture_cache_end_frame();
    // An entry goes when it has been unused for more than 600 frames: 600 ends keep it and the
    // 601st drops it. The lookup here does not count as a use, or the next frame end would keep
    // the entry.
    EXPECT_NE(find_texture_entry(7), nullptr);
    texture_cache_end_frame();
    EXPECT_EQ(find_texture_entry(7), nullptr);
}

TEST_F(TextureCacheTest, ChangedReplacementsForgetEveryTextureButKeepPalettes) {
    Bytes data(32, 1), palette(32, 0x22);
    load(0, data, 7, 1);
    load(1, data, 8, 1, 9);
    load_tlut(0, palette, 50, 1);
    gx::resolve_textures(0b11);
    EXPECT_EQ(texture_entry_count(), 2u);
    ASSERT_NE(find_palette_entry(50), nullptr);
    // Only the format 9 texture in map 1 was made with the palette. The I8 texture in map 0 has
    // its own entry but is no dependent.
    EXPECT_EQ(find_palette_entry(50)->dependents.size(), 1u);

    platform::texture::bump_replacement_epoch();
    // Called for its effect and not its value: asking for the generation is the point at which the
    // changed replacement epoch is noticed and the textures are forgotten. The palette entry
    // survives but must lose its dependents, since their entries are gone.
    texture_generation();
    EXPECT_EQ(texture_entry_count(), 0u);
    ASSERT_NE(find_palette_entry(50), nullptr);
    EXPECT_TRUE(find_palette_entry(50)->dependents.empty());
}

TEST_F(TextureCacheTest, TheFrameEndKeepsTheNumbersOfItsReplacementUploads) {
    // Replacement textures are records without GPU objects here.
    platform::texture::ReplacementTextureServices services;
    services.create_image_texture = [](const platform::texture::ConvertedTexture& image, const std::string&) {
        auto t = std::make_shared<TextureRef>();
        t->size = {image.width, image.height, 1};
        t->format = static_cast<WGPUTextureFormat>(image.format);
        t->is_replacement = true;
        return t;
    };
    // The width is widened first, so the product is computed in 64 bits. It gives 8 * 4 * 4 = 128
    // here, while the upload count expected below is 1024 because it includes the row padding.
    services.texture_bytes = [](const TextureHandle& t) { return uint64_t{t->size.width} * t->size.height * 4; };
    services.bump_texture_epoch = bump_texture_epoch;
    services.invalidate_registration = invalidate_replacement;
    platform::texture::set_replacement_texture_services(services);
    const test_support::TempDir folder;
    const std::filesystem::path png = folder.file("texture_cache_stats.png");
    // A guard and not plain calls at the end, because a failed ASSERT returns early. It is
    // declared after the folder, so it is destroyed first and replacements are shut down while the
    // image file still exists.
    struct Restore {
        ~Restore() {
            platform::texture::shutdown_replacements();
            platform::texture::set_replacement_texture_services({});
        }
    } restore;
    const std::vector<uint8_t> file = test_images::png_file({.width = 8, .height = 4}, Bytes(8 * 4 * 4, 0x40));
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is registered and read.
    std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());

    Bytes data(32, 1);
    const gx::TextureMapRecord& r = load(0, data, 7, 1);
    const platform::texture::ReplacementHandle handle =
        platform::texture::register_file_replacement(platform::texture::texture_key_of(r, nullptr), png, 0);
    gx::resolve_textures(1);  // found without a texture: the full load is queued
    // The load must have finished before the frame end that uploads it. Otherwise that frame could
    // still report it as pending with nothing uploaded.
    ASSERT_TRUE(platform::texture::wait_for_results(handle.id, 1, 120000));

    texture_cache_end_frame();
    const platform::texture::ReplacementFrameStats uploaded = texture_cache_replacement_stats();
    EXPECT_EQ(uploaded.pending_loads, 0u);
    EXPECT_EQ(uploaded.uploaded, 1u);
    EXPECT_EQ(uploaded.uploaded_bytes, 4u * 256u) << "four rows, each padded to 256 bytes";
    texture_cache_end_frame();
    const platform::texture::ReplacementFrameStats next = texture_cache_replacement_stats();
    EXPECT_EQ(next.uploaded, 0u) << "the numbers are the last frame's, not a running total";
    EXPECT_EQ(next.uploaded_bytes, 0u);
}

TEST_F(TextureCacheTest, GenerationWrapsToOneNeverZero) {
    // Adding one to the largest value would give 0. The bump has to step over it, so the next
    // generation is 1.
    set_texture_generation(std::numeric_limits<uint64_t>::max());
    bump_texture_epoch();
    EXPECT_EQ(texture_generation(), 1u);
}

TEST_F(TextureCacheTest, MipLevelsBeyondTheSizeAreNotReadPastTheStoredChain) {
    // An 8 x 4 I8 texture whose maximum LOD claims 11 levels holds only 4.
    Bytes data(32 * 4, 3);
    gx::TextureMapRecord& r = load(0, data, 7, 1);
    r.flags = gx::kMapMipmapped;
    // The maximum LOD is kept in sixteenths from bit 8 up: 10 * 16 stands for 10.0, which makes 10
    // + 1 = 11 levels. The sizes 8 x 4, 4 x 2, 2 x 1 and 1 x 1 end the chain at 4. Each takes one
    // 32-byte tile, exactly the 128 bytes of the vector, so a fifth level would be read past its
    // end.
    r.mode1 = 10u * 16 << 8;
    gx::resolve_textures(1);
    ASSERT_EQ(g_made.size(), 1u);
    EXPECT_EQ(g_made[0].mips, 4u);
    EXPECT_EQ(g_made[0].data.size(), gx::texture_data_size(1, 8, 4, 4));
}

// --- Palette textures ---

TEST_F(TextureCacheTest, StaticPaletteTexturesBlankIndicesPastTheEntriesAndFollowTheTlutVersion) {
    Bytes indices(32, 0);  // C8 8 x 4
    indices[1] = 1;
    indices[2] = 2;  // past a 2-entry palette
    Bytes palette = {0xF8, 0x00, 0x07, 0xE0};  // RGB565 red, green
    load(0, indices, 7, 1, 9);
    load_tlut(3, palette, 60, 1);
    // load() left the name at 0, so the map has to be pointed at the TLUT slot that was filled.
    gx::decoded_state().maps[0].tlut_name = 3;
    gx::resolve_textures(1);
    ASSERT_EQ(g_made.size(), 1u);
    // A reference into g_made. The later resolve appends to that vector and may move its elements,
    // so this is read only before then.
    const MadeTexture& made = g_made[0];
    EXPECT_EQ(made.label, "GX Static Palette Texture");
    EXPECT_EQ(made.gx_format, 70u);
    ASSERT_EQ(made.data.size(), 32u * 4);
    // Entry 0 is 0xF800 and entry 1 is 0x07E0, high byte first, so the first two texels are opaque
    // red and green. Index 2 has no entry and becomes four zero bytes, which is transparent and
    // not opaque black.
    EXPECT_EQ(Bytes(made.data.begin(), made.data.begin() + 12), (Bytes{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0}));
    EXPECT_EQ(find_texture_entry(7)->tlut_id, 60u);

    // The same TLUT object again keeps the texture.
    const TextureHandle first = bound(0);
    // The bump makes the resolve look at the map again, so the kept texture is a decision of the
    // cache and not a resolve that did nothing.
    bump_texture_epoch();
    gx::resolve_textures(1);
    EXPECT_EQ(bound(0), first);
    EXPECT_EQ(g_made.size(), 1u);

    // A new version of the palette rebuilds it.
    palette[0] = 0x00;
    palette[1] = 0x1F;  // blue
    // Only the TLUT's version moves. The texture object keeps id 7 and version 1, so the entry
    // must also compare the palette it was made with.
    load_tlut(3, palette, 60, 2);
    bump_texture_epoch();
    gx::resolve_textures(1);
    ASSERT_EQ(g_made.size(), 2u);
    EXPECT_EQ(Bytes(g_made[1].data.begin(), g_made[1].data.begin() + 4), (Bytes{0, 0, 255, 255}));
}

TEST_F(TextureCacheTest, DynamicPaletteTexturesConvertTheCopyOnTheGpuWithTheVariantOfTheIndexWidth) {
    Bytes palette(16 * 2, 0x33);
    // These buffers serve as addresses only. A 64 x 64 image needs far more than 32 bytes, so the
    // copy has to be found before any memory is read.
    Bytes c4_memory(32), c8_memory(32);
    load_tlut(0, palette, 70, 1);
    load(0, c4_memory, 0, 0, 8, 64, 64);
    load(1, c8_memory, 0, 0, 9, 64, 64);
    const TextureHandle c4_copy = copy_texture(32, 16), c8_copy = copy_texture(32, 16);
    gx::set_copy_at_address(address_of(c4_memory), gx::CopyTexture{c4_copy, 1});
    gx::set_copy_at_address(address_of(c8_memory), gx::CopyTexture{c8_copy, 1});
    gx::resolve_textures(0b11);
    ASSERT_EQ(g_conversions.size(), 2u);
    EXPECT_EQ(g_conversions[0].variant, 2);
    EXPECT_EQ(g_conversions[0].source, c4_copy);
    EXPECT_EQ(g_conversions[1].variant, 1);
    ASSERT_TRUE(bound(0));
    // The copy's own size, not the 64 x 64 the object declares.
    EXPECT_EQ(bound(0)->size.width, 32u);
    EXPECT_EQ(bound(0)->size.height, 16u);
    EXPECT_EQ(g_conversions[0].destination, bound(0));
    EXPECT_EQ(g_conversions[0].palette, find_palette_entry(70)->texture);

    // Nothing changed: no new conversion. A new copy to the address, or a new
    // palette version, converts again into the same texture.
    const TextureHandle converted = bound(0);
    // Looked at again with the same copy number and palette version, the converted texture is
    // still current and the count stays at 2.
    bump_texture_epoch();
    gx::resolve_textures(1);
    EXPECT_EQ(g_conversions.size(), 2u);
    // The same copy texture under the number 2 instead of 1 stands for a new copy to the address.
    // The number is what reveals it, since the handle has not changed.
    gx::set_copy_at_address(address_of(c4_memory), gx::CopyTexture{c4_copy, 2});
    bump_texture_epoch();
    gx::resolve_textures(1);
    EXPECT_EQ(g_conversions.size(), 3u);
    EXPECT_EQ(bound(0), converted);
    // The palette bytes are the same as before, so the fourth conversion is caused by the version
    // alone.
    load_tlut(0, palette, 70, 2);
    bump_texture_epoch();
    gx::resolve_textures(1);
    EXPECT_EQ(g_conversions.size(), 4u);
}

// A conversion dropped for want of an open pass leaves its target unwritten: it
// is not handed out, and the next use converts again.
TEST_F(TextureCacheTest, ADroppedPaletteConversionBindsNoUnwrittenTargetAndConvertsAtTheNextUse) {
    Bytes palette(16 * 2, 0x33);
    Bytes memory(32);
    load_tlut(0, palette, 71, 1);
    load(0, memory, 0, 0, 9, 64, 64);
    const TextureHandle copy = copy_texture(32, 16);
    gx::set_copy_at_address(address_of(memory), gx::CopyTexture{copy, 1});
    g_append_refused = true;
    gx::resolve_textures(1);
    EXPECT_FALSE(bound(0));

    g_append_refused = false;
    // The refused attempt must not leave the target marked as converted. If it did, this resolve
    // would bind a texture that nothing has written.
    bump_texture_epoch();
    gx::resolve_textures(1);
    ASSERT_EQ(g_conversions.size(), 1u);
    ASSERT_TRUE(bound(0));
    EXPECT_EQ(g_conversions[0].destination, bound(0));

    // A refresh that is dropped keeps the texture converted before.
    const TextureHandle converted = bound(0);
    // The copy number 2 asks for a refresh, which is refused. The older picture stays bound,
    // because a slightly old image was at least written once.
    gx::set_copy_at_address(address_of(memory), gx::CopyTexture{copy, 2});
    g_append_refused = true;
    bump_texture_epoch();
    gx::resolve_textures(1);
    EXPECT_EQ(bound(0), converted);
}

TEST_F(TextureCacheTest, ReleasingATlutDropsEveryTextureMadeWithItAndBumpsTheEpoch) {
    Bytes indices(32, 1), palette(32, 0x44);
    load(0, indices, 7, 1, 9);
    load(1, indices, 8, 1, 9);
    gx::decoded_state().maps[1].mode0 = 1;  // a different map state, the same texture
    load_tlut(0, palette, 80, 1);
    gx::resolve_textures(0b11);
    EXPECT_EQ(texture_entry_count(), 2u);
    const uint64_t generation = texture_generation();
    release_tlut_object(80);
    EXPECT_EQ(texture_entry_count(), 0u);
    EXPECT_EQ(find_palette_entry(80), nullptr);
    EXPECT_TRUE(gx::decoded_state().tluts[0].flags & gx::kMapReleased);
    // The maps may still have textures of the old palette bound, so the release has to move the
    // generation. The resolve below needs no bump of its own for that reason.
    EXPECT_NE(texture_generation(), generation);

    // Resolved again while released: used, not remembered.
    gx::resolve_textures(1);
    EXPECT_TRUE(bound(0));
    EXPECT_EQ(texture_entry_count(), 0u);
}

TEST_F(TextureCacheTest, EntriesKeptInUseStayAndGoSixHundredFramesAfterTheirLastUse) {
    Bytes indices(32, 1), palette(32, 0x44);
    load(0, indices, 7, 1, 9);
    load_tlut(0, palette, 90, 1);
    gx::resolve_textures(1);  // the texture entry and its palette entry, both used at frame 0
    // Redrawn now and then without a reload: each resolve only refreshes the stamps.
    for (int i = 1; i <= 700; ++i) {
        texture_cache_end_frame();
        // The last use is at frame 700. Without these refreshes both entries would have gone at
        // frame 601. From 700 on, 600 more ends keep them and one more drops them.
        if (i % 100 == 0) gx::resolve_textures(1);
    }
    ASSERT_NE(find_texture_entry(7), nullptr);
    // The palette is used only through the texture here, so a resolve that finds the texture entry
    // has to refresh the palette entry's stamp as well.
    EXPECT_NE(find_palette_entry(90), nullptr);
    EXPECT_EQ(g_made.size(), 1u);
    for (int i = 0; i < 600; ++i) texture_cache_end_frame();
    EXPECT_NE(find_texture_entry(7), nullptr);
    EXPECT_NE(find_palette_entry(90), nullptr);
    texture_cache_end_frame();
    EXPECT_EQ(find_texture_entry(7), nullptr);
    EXPECT_EQ(find_palette_entry(90), nullptr);
}

TEST_F(TextureCacheTest, TlutTexturesAreMadeOncePerVersionAndNeverCachedWithoutId) {
    Bytes palette(16 * 2, 0x12);
    // A record of the test's own, passed straight to load_tlut_texture, so no map or decoded TLUT
    // takes part at first.
    gx::TlutRecord t;
    t.address = address_of(palette);
    t.entry_count = 16;
    t.format = 1;
    t.id = 5;
    t.version = 1;
    const TextureHandle a = load_tlut_texture(t);
    ASSERT_EQ(g_made.size(), 1u);
    EXPECT_EQ(g_made[0].width, 16u);
    EXPECT_EQ(g_made[0].height, 1u);
    // Two bytes for each of the 16 entries: the palette is handed over as it lies in memory, one
    // row high.
    EXPECT_EQ(g_made[0].data.size(), 32u);
    EXPECT_TRUE(g_made[0].is_palette);
    EXPECT_EQ(g_made[0].gx_format, 4u);
    EXPECT_EQ(g_made[0].label, "Loaded TLUT");
    EXPECT_EQ(load_tlut_texture(t), a);

    // What was made from the old contents goes with them: a CPU conversion and a palette-applied copy.
    Bytes indices(32, 1);
    load(0, indices, 7, 1, 9);
    // The same id and version as `t`, so the resolve uses the palette entry made above and adds
    // its texture as a dependent there.
    load_tlut(0, palette, 5, 1);
    gx::resolve_textures(1);
    ASSERT_NE(find_texture_entry(7), nullptr);
    // Puts a palette-applied copy in by hand, without a GPU conversion. The address of `t` serves
    // only as a distinct pointer in the key.
    find_palette_entry(5)->dynamic_textures[PaletteTextureKey{&t, 8, 4, 6}].texture = copy_texture(8, 4);
    t.version = 2;
    EXPECT_NE(load_tlut_texture(t), a);
    EXPECT_EQ(find_texture_entry(7), nullptr);
    ASSERT_NE(find_palette_entry(5), nullptr);
    EXPECT_TRUE(find_palette_entry(5)->dynamic_textures.empty());
    EXPECT_TRUE(find_palette_entry(5)->dependents.empty());

    t.id = 0;
    const size_t palettes = palette_entry_count();
    const TextureHandle b = load_tlut_texture(t);
    // `b` is still held, so the second texture cannot reuse its address. With id 0 each call makes
    // a new one and adds no palette entry.
    EXPECT_NE(load_tlut_texture(t), b);
    EXPECT_EQ(palette_entry_count(), palettes);
}

TEST(TextureMapValues, SizesAndKeysComeFromTheImageWordWhenNotGiven) {
    gx::TextureMapRecord r;
    // The word holds width minus 1 from bit 0, height minus 1 from bit 10 and the format from bit
    // 20, hence 64, 16 and 3. An all-zero record gives width 0 and not 1, so an empty map does not
    // look like a one-texel image.
    r.image0 = 63 | 15 << 10 | 3 << 20;
    const PaletteTextureKey key = make_palette_texture_key(r, nullptr);
    EXPECT_EQ(key.width, 64u);
    EXPECT_EQ(key.height, 16u);
    EXPECT_EQ(key.format, 3u);
    EXPECT_EQ(make_palette_texture_key(gx::TextureMapRecord{}, nullptr).width, 0u);
    EXPECT_FALSE(make_palette_texture_key(r, &r) == make_palette_texture_key(r, nullptr));
    gx::TextureMapRecord c8 = r;
    // A format given in the record wins over the 3 in the image word, so the key changes.
    c8.format = 9;
    EXPECT_FALSE(make_palette_texture_key(c8, nullptr) == key);

    // Tiled formats round each level up to whole tiles: format 0 at 9 x 8 needs two 32-byte tiles.
    // Format 6 at 8 x 8 with 4 levels takes 256 + 64 + 64 + 64 = 448, as the small levels still
    // fill a tile. Format 70 is not rounded: 3 * 3 * 4 = 36. Format 7, a zero width and zero
    // levels all give 0.
    const struct {
        uint32_t format, width, height, levels;
        uint64_t bytes;
    } sizes[] = {
        {0, 8, 8, 1, 32},   {0, 9, 8, 1, 64},   {1, 8, 4, 1, 32},    {3, 4, 4, 1, 32},  {6, 4, 4, 1, 64},
        {14, 4, 4, 1, 32},  {6, 8, 8, 4, 448},  {70, 3, 3, 1, 36},   {78, 8, 4, 3, 32}, {65, 5, 1, 1, 5},
        {7, 8, 8, 1, 0},    {1, 0, 4, 1, 0},    {1, 8, 4, 0, 0},
    };
    for (const auto& s : sizes) {
        EXPECT_EQ(gx::texture_data_size(s.format, s.width, s.height, s.levels), s.bytes)
            << s.format << " " << s.width << "x" << s.height << " " << s.levels;
    }
    gx::TextureMapRecord m;
    m.flags = gx::kMapMipmapped;
    m.mode1 = 0x38 << 8;  // 3.5 -> 3 + 1 levels
    EXPECT_EQ(gx::map_mip_levels(m), 4u);
    // Without the flag the LOD bits are ignored, and the map has its base level only.
    m.flags = 0;
    EXPECT_EQ(gx::map_mip_levels(m), 1u);
}

}  // namespace
