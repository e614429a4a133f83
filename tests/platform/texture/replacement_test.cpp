// Texture replacement end to end without a GPU: a small pack built in the
// test is scanned, looked up through the wildcard ladder, decoded by the
// workers and uploaded at frame end into fake textures that keep the bytes
// they were given; damaged files, the upload budget, the loaded cache's LRU,
// shutdown and the missing-key report with its dump.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/os/file_io.h"
#include "platform/start/platform.h"
#include "platform/texture/texture_ref.h"
#include "platform/gpu/webgpu.h"
#include "platform/texture/replacement_state.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/run_program.h"

namespace tex = platform::texture;
namespace fs = std::filesystem;
using test_images::DdsSpec;

namespace {

// The loading workers run at low priority, so a machine busy with other work can
// keep them waiting for many seconds; a wait fails only on a real stall.
constexpr uint32_t kLoadDeadlineMs = 120000;

// What a fake GPU texture remembers of its making.
struct FakeTexture {
    uint32_t format = 0, width = 0, height = 0, mip_count = 0;
    // Stays all ones for a texture made by create_image_texture; only create_gx_texture writes a
    // real format here.
    uint32_t gx_format = 0xFFFFFFFF;
    // The size reported to the replacement code, which can be far larger than data when
    // g_fake_bytes is set.
    uint64_t bytes = 0;
    std::vector<uint8_t> data;
    std::string label;
};

// Guards g_log, since capture runs on whichever thread logs, the loading workers included. It is
// not recursive: logged() must not be called while a test holds it.
std::mutex g_log_mutex;
std::vector<std::string> g_log;
std::vector<uint64_t> g_invalidated;
// SetUp does not reset the two epochs, so a test has to compare a value read before a step with
// one read after it, not with a fixed number.
std::atomic<uint32_t> g_texture_epoch{0};
std::atomic<uint32_t> g_replacement_epoch{0};
std::atomic<uint32_t> g_gx_textures_made{0};
uint64_t g_fake_bytes = 0;  // when not 0, every fake texture counts this many bytes

// Stores "module: message" and drops the level, so exact comparisons in the tests begin with
// "platform::texture: " while logged() can search for any part.
void capture(PlatformLogLevel, const char* module, const char* message, uint32_t) {
    std::lock_guard lock(g_log_mutex);
    g_log.push_back(std::string(module) + ": " + message);
}

// Fake textures are texture records without WebGPU objects; what they were
// made from is kept beside them.
std::map<const platform::gfx::TextureRef*, std::shared_ptr<FakeTexture>> g_fakes;

// The map is keyed by the record's address but does not keep the record alive. If a later record
// gets a freed address, the assignment replaces the old entry. The fields are copied out of the
// fake first, because the move leaves the pointer empty.
tex::TextureHandle wrap(std::shared_ptr<FakeTexture> fake) {
    auto texture = std::make_shared<platform::gfx::TextureRef>();
    texture->size = WGPUExtent3D{fake->width, fake->height, 1};
    texture->format = WGPUTextureFormat(fake->format);
    texture->mip_count = fake->mip_count;
    texture->is_replacement = true;
    g_fakes[texture.get()] = std::move(fake);
    return texture;
}

// at() throws for a null handle or a texture that wrap did not make, so callers check the handle
// before they ask for its fake.
const FakeTexture& fake_of(const tex::TextureHandle& handle) { return *g_fakes.at(handle.get()); }

// The callbacks stand where the GPU code would be: two make textures, one tells their size, and
// the rest record invalidations and epoch bumps or answer which features exist. BC is reported as
// present, so a BC1 file gets as far as the check of its block alignment.
tex::ReplacementTextureServices fake_services() {
    tex::ReplacementTextureServices s;
    s.create_image_texture = [](const tex::ConvertedTexture& image, const std::string& label) {
        auto fake = std::make_shared<FakeTexture>();
        fake->format = image.format;
        fake->width = image.width;
        fake->height = image.height;
        fake->mip_count = image.mip_count;
        // Copies the bytes, so the tests can compare them after the decoded image is gone.
        fake->data.assign(image.data.data, image.data.data + image.data.length);
        fake->label = label;
        fake->bytes = g_fake_bytes != 0 ? g_fake_bytes : image.data.length;
        return wrap(fake);
    };
    s.create_gx_texture = [](uint32_t width, uint32_t height, uint32_t mips, uint32_t gx_format, tex::ByteSpan data,
                             const std::string& label) {
        auto fake = std::make_shared<FakeTexture>();
        fake->width = width;
        fake->height = height;
        fake->mip_count = mips;
        fake->gx_format = gx_format;
        fake->data.assign(data.data, data.data + data.length);
        fake->label = label;
        // Counts four bytes per texel of the base level only. The widening comes before the
        // multiplication, so large sizes do not wrap at 32 bits.
        fake->bytes = g_fake_bytes != 0 ? g_fake_bytes : uint64_t{width} * height * 4;
        // Lets the cache test tell a texture that was still held from one that was made again.
        ++g_gx_textures_made;
        return wrap(fake);
    };
    s.texture_bytes = [](const tex::TextureHandle& t) { return fake_of(t).bytes; };
    s.invalidate_registration = [](uint64_t id) { g_invalidated.push_back(id); };
    s.bump_texture_epoch = [] { ++g_texture_epoch; };
    s.bump_replacement_epoch = [] { ++g_replacement_epoch; };
    s.has_bc = [] { return true; };
    s.has_astc = [] { return false; };
    s.has_swizzle = [] { return false; };
    return s;
}

void write_bytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before a scan or a worker opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The seed can be read back from byte 2 of the first texel. The seed_of and seed_now helpers use
// that to tell which of several competing files was loaded.
std::vector<uint8_t> rgba_dds(uint32_t w, uint32_t h, uint32_t mips, uint8_t seed) {
    return test_images::dds_file(DdsSpec{.width = w, .height = h, .mip_count = mips},
                                 test_images::rgba_chain(w, h, mips, seed));
}

// A texture record whose key is `key` for the lookups (the key is given, not hashed).
platform::gx::TextureMapRecord record_for(uint32_t w, uint32_t h, uint32_t format) {
    platform::gx::TextureMapRecord record;
    // Same packing as a GX texture object: 64 x 32 in format 5 becomes 63 | 31 << 10 | 5 << 20.
    // Width and height must be at least 1, or the subtraction wraps.
    record.image0 = (w - 1) | (h - 1) << 10 | format << 20;
    return record;
}

// The replacement state, the callbacks and the configuration belong to the whole process, so each
// test begins and ends with a shutdown and gets a folder of its own.
class Replacement : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before g_fakes is cleared: texture_bytes looks textures up in that map, and an
        // entry missing for a texture still in the cache would make at() throw.
        tex::shutdown_replacements();
        tex::set_replacement_texture_services(fake_services());
        platform::set_log_callback(capture);
        g_log.clear();
        g_invalidated.clear();
        g_fakes.clear();
        g_fake_bytes = 0;
        g_gx_textures_made = 0;
        // A folder of the test's own, not there yet: a name others can foresee is one they can take.
        dir_ = std::make_unique<test_support::TempDir>();
        folder_ = fs::path(dir_->path()) / "textures";
        cache_path_ = platform::io::path_to_utf8(folder_ / "cache");
        // The configuration keeps only a pointer into cache_path_, so the string is a member that
        // outlives the test body, and TearDown sets the pointer to null before the fixture goes.
        platform::mutable_config().cachePath = cache_path_.c_str();
        platform::mutable_config().dumpTextures = 0;
    }
    void TearDown() override {
        // Comes before dir_.reset(), so the workers have ended before the folder they read from is
        // deleted.
        tex::shutdown_replacements();
        // One test asks for a single worker; setting 0 here keeps that number from carrying over
        // to the next test.
        tex::set_worker_count(0);
        platform::set_log_callback(nullptr);
        platform::mutable_config().cachePath = nullptr;
        platform::mutable_config().dumpTextures = 0;
        dir_.reset();
    }

    // Looks a key up, then lets the workers decode and the frame end upload until
    // no full load of it is pending, and answers the last lookup.
    tex::ReplacementLookup load(const tex::TextureKey& key) {
        const auto record = record_for(key.width, key.height, key.format);
        tex::ReplacementLookup lookup = tex::find_replacement_by_key(record, key);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // An unknown key leaves at once. The pending count covers all keys, so loads queued for
        // other keys are waited for too. After the deadline the last answer is returned as it
        // stands, and the caller's check on the texture fails.
        while (lookup.found && tex::pending_full_load_count() != 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            tex::process_replacement_results();
            // Asks again after each upload step, because an earlier answer does not gain a texture
            // when the upload arrives.
            lookup = tex::find_replacement_by_key(record, key);
        }
        return lookup;
    }

    bool logged(const std::string& text) {
        std::lock_guard lock(g_log_mutex);
        for (const std::string& line : g_log) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    std::unique_ptr<test_support::TempDir> dir_;
    fs::path folder_;
    std::string cache_path_;
};

// Each entry pairs the bytes of a file with the exact texels its texture must hold, across DDS
// with and without the DX10 header and PNG in RGBA, 16-bit grey and palette form.
TEST_F(Replacement, PackFilesLoadThroughTheWorkersWithTheirTexels) {
    const fs::path pack = folder_ / "pack";
    struct Entry {
        const char* file;
        std::vector<uint8_t> bytes;
        uint32_t width, height, mips, format;
        std::vector<uint8_t> texels;  // what the texture must hold
    };
    // PNG stores 16-bit samples with the high byte first, so these are four greys, 0x1000 to
    // 0x4000. Each is cut to its high byte and spread over red, green and blue: 0x10, 0x10, 0x10,
    // 255.
    std::vector<uint8_t> grey = {0x10, 0x00, 0x20, 0x00, 0x30, 0x00, 0x40, 0x00};
    test_images::PngSpec palette{.width = 2, .height = 2, .bit_depth = 8, .colour_type = PNG_COLOR_TYPE_PALETTE};
    palette.palette = {1, 2, 3, 4, 5, 6};
    // Only palette entry 0 has an alpha value. Entry 1 has none and must come out opaque, so the
    // indexes 0, 1, 1, 0 give the alphas 9, 255, 255, 9.
    palette.transparency = {9};
    std::vector<uint8_t> dx10_texels = test_images::rgba_chain(4, 4, 1, 3);
    std::vector<Entry> entries = {
        {"tex1_8x8_0000000000000001_5.dds", rgba_dds(8, 8, 4, 1), 8, 8, 4, WGPUTextureFormat_RGBA8Unorm,
         test_images::rgba_chain(8, 8, 4, 1)},
        {"tex1_4x4_0000000000000002_5.dds", rgba_dds(4, 4, 1, 2), 4, 4, 1, WGPUTextureFormat_RGBA8Unorm,
         test_images::rgba_chain(4, 4, 1, 2)},
        {"tex1_4x4_0000000000000003_5.dds",
         test_images::dds_file(DdsSpec{.width = 4, .height = 4, .dx10 = true, .dxgi_format = 28}, dx10_texels), 4,
         4, 1, WGPUTextureFormat_RGBA8Unorm, dx10_texels},
        {"tex1_2x2_0000000000000004_5.png",
         test_images::png_file({.width = 2, .height = 2}, test_images::rgba_chain(2, 2, 1, 4)), 2, 2, 1,
         WGPUTextureFormat_RGBA8Unorm, test_images::rgba_chain(2, 2, 1, 4)},
        {"tex1_4x1_0000000000000005_5.png",
         test_images::png_file({.width = 4, .height = 1, .bit_depth = 16, .colour_type = PNG_COLOR_TYPE_GRAY}, grey),
         4, 1, 1, WGPUTextureFormat_RGBA8Unorm,
         {0x10, 0x10, 0x10, 255, 0x20, 0x20, 0x20, 255, 0x30, 0x30, 0x30, 255, 0x40, 0x40, 0x40, 255}},
        {"tex1_2x2_0000000000000006_5.png", test_images::png_file(palette, {0, 1, 1, 0}), 2, 2, 1,
         WGPUTextureFormat_RGBA8Unorm, {1, 2, 3, 9, 4, 5, 6, 255, 4, 5, 6, 255, 1, 2, 3, 9}},
    };
    for (const Entry& e : entries) write_bytes(pack / e.file, e.bytes);

    const std::vector<tex::ReplacementHandle> handles = tex::scan_replacement_folder(pack, 0);
    ASSERT_EQ(handles.size(), entries.size());
    EXPECT_TRUE(logged(fmt::format("Loaded 6 texture replacement registrations from {}", pack.string())));
    EXPECT_TRUE(tex::replacements_active());
    for (const Entry& e : entries) {
        const tex::TextureKey key = *tex::parse_replacement_name(e.file);
        const tex::ReplacementLookup lookup = load(key);
        ASSERT_TRUE(lookup.found) << e.file;
        ASSERT_TRUE(lookup.texture) << e.file;
        const FakeTexture& t = fake_of(lookup.texture);
        EXPECT_EQ(t.width, e.width) << e.file;
        EXPECT_EQ(t.mip_count, e.mips) << e.file;
        EXPECT_EQ(t.format, e.format) << e.file;
        // Compares the whole mip chain, not only the first level: for the 8 x 8 file that is 64 +
        // 16 + 4 + 1 = 85 texels, or 340 bytes.
        EXPECT_EQ(t.data, e.texels) << e.file;
        EXPECT_EQ(t.label, std::string("TextureReplacement ") + e.file);
    }
    EXPECT_EQ(tex::pending_full_load_count(), 0u);
}

// Several files claim the same key, each with its own seed, and the seed that loads shows which
// was registered. The first file in scan order keeps the key.
TEST_F(Replacement, ScanOrderDecidesWhichFileOfAKeyIsRegistered) {
    const fs::path pack = folder_ / "pack";
    const char* name = "tex1_4x4_00000000000000aa_5";
    write_bytes(pack / (std::string(name) + ".PNG"),
                test_images::png_file({.width = 4, .height = 4}, test_images::rgba_chain(4, 4, 1, 1)));
    write_bytes(pack / (std::string(name) + ".dds"), rgba_dds(4, 4, 1, 2));
    write_bytes(pack / "sub" / "tex1_4x4_00000000000000bb_5.dds", rgba_dds(4, 4, 1, 3));
    write_bytes(pack / "tex1_4x4_00000000000000bb_5.dds", rgba_dds(4, 4, 1, 4));
    // The two folders differ only in case, so this pair needs a file system that tells case apart;
    // otherwise the second write would replace the first file.
    write_bytes(pack / "A" / "tex1_4x4_00000000000000cc_5.dds", rgba_dds(4, 4, 1, 5));
    write_bytes(pack / "a" / "tex1_4x4_00000000000000cc_5.dds", rgba_dds(4, 4, 1, 6));
    write_bytes(pack / "tex1_4x4_00000000000000dd_5_mip2.dds", rgba_dds(4, 4, 1, 7));
    write_bytes(pack / "notes.txt", {1, 2, 3});
    write_bytes(pack / "cache" / "texture_dumps" / "tex1_4x4_00000000000000ee_5.dds", rgba_dds(4, 4, 1, 8));
    platform::mutable_config().cachePath = nullptr;
    const std::string cache = platform::io::path_to_utf8(pack / "CACHE");  // compared without case
    platform::mutable_config().cachePath = cache.c_str();

    const std::vector<tex::ReplacementHandle> handles = tex::scan_replacement_folder(pack, 0);
    // Nine files leave three registrations: one each for aa, bb and cc. The second file of each of
    // those keys, the mip level, the text file and the dump add nothing.
    EXPECT_EQ(handles.size(), 3u);
    auto seed_of = [&](uint64_t hash) {
        const tex::ReplacementLookup lookup = load(tex::TextureKey{hash, 0, 4, 4, 5, false});
        return lookup.texture ? int(fake_of(lookup.texture).data[2]) : -1;
    };
    EXPECT_EQ(seed_of(0xaa), 2);   // ".dds" sorts before ".PNG"
    // Paths are compared part by part, so the folder name "sub" is set against the file name
    // "tex1_...", and a file in a subfolder can win over one at the top.
    EXPECT_EQ(seed_of(0xbb), 3);   // "sub" sorts before "tex1_..."
    EXPECT_EQ(seed_of(0xcc), 5);   // "A" before "a"
    EXPECT_EQ(seed_of(0xdd), -1);  // a separate mip level is never registered
    EXPECT_EQ(seed_of(0xee), -1);  // dumps are not scanned

    // A rescan after a file went: its registration is gone, the others come back with new ids.
    fs::remove(pack / "sub" / "tex1_4x4_00000000000000bb_5.dds");
    // The rescan changes the list it is given, so it works on a copy and the old ids stay at hand
    // for the comparison below.
    std::vector<tex::ReplacementHandle> rescanned = handles;
    tex::rescan_replacement_folder(pack, rescanned, 0);
    // The count stays at three, because the top-level bb file, passed over in the first scan, now
    // takes the key with its seed 4.
    EXPECT_EQ(rescanned.size(), 3u);
    EXPECT_GT(rescanned[0].id, handles.back().id);
    EXPECT_EQ(seed_of(0xbb), 4);
}

// An entry whose status fails other than by being gone (a link to itself fails
// for root too) ends the scan with that error, and nothing of the folder is
// registered, not even the files seen before it.
TEST_F(Replacement, AnEntryThatCannotBeReadEndsTheScanWithItsErrorAndNothingRegistered) {
    const fs::path pack = folder_ / "looped";
    for (const char* sub : {"a", "m", "z"})
        write_bytes(pack / sub / fmt::format("tex1_4x4_00000000000000{}1_5.dds", sub), rgba_dds(4, 4, 1, 1));
    // A relative link target is resolved from the link's own folder, so this link names itself and
    // following it never ends.
    fs::create_symlink("loop", pack / "m" / "loop");
    // Stands for an earlier scan's registration. It shows that the rescan removes the old handles
    // before it meets the unreadable entry.
    std::vector<tex::ReplacementHandle> handles = {tex::register_file_replacement(
        tex::TextureKey{0x42, 0, 4, 4, 5, false}, pack / "a" / "tex1_4x4_00000000000000a1_5.dds", 0)};

    // A plain try block instead of EXPECT_THROW, because the error's code, path and text are each
    // checked. ADD_FAILURE catches the case where nothing is thrown.
    try {
        tex::rescan_replacement_folder(pack, handles, 0);
        ADD_FAILURE() << "the scan went on past the entry it could not read";
    } catch (const fs::filesystem_error& error) {
        EXPECT_TRUE(error.code() == std::errc::too_many_symbolic_link_levels) << error.code().message();
        EXPECT_EQ(error.path1(), pack / "m" / "loop");
        EXPECT_NE(std::string(error.what()).find("directory_entry::status"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(handles.empty());  // the earlier scan's registrations went, and their handles with them
    EXPECT_FALSE(tex::replacements_active());
    // The summary line is logged only for a finished scan, so it must be missing here.
    EXPECT_FALSE(logged("texture replacement registrations"));
}

TEST_F(Replacement, PriorityThenLatestRegistrationAnswers) {
    const fs::path pack = folder_ / "files";
    // Names such as "1.dds" hold no key. That does not matter to register_file_replacement, which
    // takes the key as an argument.
    for (uint8_t seed : {1, 2, 3}) write_bytes(pack / fmt::format("{}.dds", seed), rgba_dds(4, 4, 1, seed));
    const tex::TextureKey key{0x42, 0, 4, 4, 5, false};
    auto seed_now = [&] {
        const tex::ReplacementLookup lookup = load(key);
        return lookup.texture ? int(fake_of(lookup.texture).data[2]) : -1;
    };
    const tex::ReplacementHandle high = tex::register_file_replacement(key, pack / "1.dds", 5);
    const tex::ReplacementHandle low = tex::register_file_replacement(key, pack / "2.dds", 2);
    // Priority 5 wins over 2 even though the file with priority 2 was registered later; the time
    // of registration only settles ties.
    EXPECT_EQ(seed_now(), 1);
    tex::unregister_replacement(high);
    EXPECT_EQ(seed_now(), 2);  // the loaded texture of the removed one was dropped
    const tex::ReplacementHandle same = tex::register_file_replacement(key, pack / "3.dds", 2);
    EXPECT_EQ(seed_now(), 3);  // equal priority: the later one
    tex::unregister_replacements(std::vector{low, same});
    // With the last registration gone the key is no longer found at all, which differs from a
    // found key whose texture is not ready.
    EXPECT_FALSE(tex::find_replacement_by_key(record_for(4, 4, 5), key).found);
    EXPECT_FALSE(tex::replacements_active());
}

TEST_F(Replacement, AddressAndKeyRegistrationsComeAndGoWithTheEpoch) {
    // Both buffers are static because the registrations last until TearDown, after the locals of
    // the test body are gone.
    static std::vector<uint8_t> pixels(4 * 4 * 4, 0x7F);  // a 4x4 GX_TF_RGBA8_PC image
    static std::vector<uint8_t> game(4 * 4 * 4, 0x11);    // the game's texture those pixels replace
    const tex::MemoryImage image{{pixels.data(), pixels.size()}, 4, 4, 1, 70, "memory"};
    GXTexObj object{};
    object.data = game.data();
    object.width = 4;
    object.height = 4;
    object.format = 70;
    const uint64_t address = reinterpret_cast<uint64_t>(game.data());

    tex::MemoryImage no_levels = image;
    no_levels.mip_count = 0;
    // A ReplacementKey made from a number is an address key, and one made from a TextureKey is a
    // content key. Address 0 and an image without levels are both refused, and a refusal is a
    // handle with id 0.
    EXPECT_EQ(tex::register_memory_replacement(tex::ReplacementKey{uint64_t{0}}, image, 0).id, 0u);
    EXPECT_EQ(tex::register_memory_replacement(tex::ReplacementKey{address}, no_levels, 0).id, 0u);
    EXPECT_FALSE(tex::has_replacement(object)) << "refused registrations leave the registry empty";

    // An address key answers by address and leaves the content-key lookups off.
    const tex::ReplacementHandle by_address = tex::register_memory_replacement(tex::ReplacementKey{address}, image, 0);
    ASSERT_NE(by_address.id, 0u);
    // Content keys require hashing the texture, address keys do not. This flag therefore stays off
    // while only address keys are registered.
    EXPECT_FALSE(tex::replacements_active());
    EXPECT_TRUE(tex::has_replacement(object));
    tex::unregister_replacement(by_address);
    EXPECT_FALSE(tex::has_replacement(object));

    // Two registrations under the object's content key go together with the key.
    const tex::TextureKey key = tex::texture_key_of(object, nullptr);
    // The key comes from a hash of the game buffer, so has_replacement finds these entries only
    // while those bytes stay unchanged.
    tex::register_memory_replacement(key, image, 1);
    const tex::ReplacementHandle last = tex::register_memory_replacement(key, image, 2);
    EXPECT_TRUE(tex::replacements_active());
    EXPECT_TRUE(tex::has_replacement(object));
    // Removes the registrations under the key whatever their priority, here 1 and 2, without
    // needing their handles.
    tex::unregister_key(key);
    EXPECT_FALSE(tex::has_replacement(object));
    EXPECT_FALSE(tex::replacements_active()) << "both content registrations were counted off";
    const uint32_t epoch = g_replacement_epoch;
    tex::unregister_key(key);
    // The handle is stale by now, since unregister_key already took its registration. Removing it
    // again must be harmless and must not bump the epoch.
    tex::unregister_replacement(last);
    EXPECT_EQ(g_replacement_epoch, epoch) << "removing what is gone changes nothing";

    // Ids keep counting across a clear.
    tex::register_memory_replacement(key, image, 0);
    tex::clear_replacements();
    EXPECT_FALSE(tex::replacements_active());
    // The registration before the clear took last.id + 1, so this one gets last.id + 2. An old
    // handle can therefore not match a newer registration.
    EXPECT_EQ(tex::register_memory_replacement(key, image, 0).id, last.id + 2);
}

TEST_F(Replacement, TheLadderTriesExactThenAnyPaletteThenAnyTexture) {
    // Writes a file and registers it under the key in its own name, so each name below decides
    // which step of the lookup it can answer.
    auto file = [&](const char* name, uint8_t seed) {
        write_bytes(folder_ / "p" / name, rgba_dds(8, 8, 1, seed));
        return tex::register_file_replacement(*tex::parse_replacement_name(name), folder_ / "p" / name, 0);
    };
    const tex::TextureKey paletted{0x77, 0x99, 8, 8, 9, true};
    const tex::TextureKey plain{0x55, 0, 8, 8, 14, false};
    auto seed_of = [&](const tex::TextureKey& key) {
        const tex::ReplacementLookup lookup = load(key);
        return lookup.texture ? int(fake_of(lookup.texture).data[2]) : -1;
    };
    file("tex1_8x8_0000000000000077_$_9.dds", 1);
    // No file has the palette hash 0x99 yet, so the lookup falls through to the one whose palette
    // field is "$".
    EXPECT_EQ(seed_of(paletted), 1);
    file("tex1_8x8_0000000000000077_0000000000000099_9.dds", 2);
    // The exact file answers although the wildcard file is still registered and was already
    // loaded.
    EXPECT_EQ(seed_of(paletted), 2);
    file("tex1_8x8_$_14.dds", 3);
    EXPECT_EQ(seed_of(plain), 3);
    // A "$" texture file without a palette field never answers a paletted texture.
    file("tex1_8x8_$_9.dds", 4);
    // The texture hash is 0x78, so neither 0x77 file matches. The "$" file parses to a key with
    // has_palette false, while this texture has a palette, and so nothing is left to answer.
    EXPECT_EQ(seed_of(tex::TextureKey{0x78, 0x99, 8, 8, 9, true}), -1);
}

TEST_F(Replacement, DamagedFilesAreRefusedWithASentenceAndTheGameTextureStays) {
    const fs::path pack = folder_ / "damaged";
    std::vector<uint8_t> truncated = rgba_dds(16, 16, 5, 1);
    // The full file is a 128-byte header and 341 texels of 4 bytes, 1492 bytes in all. With three
    // bytes missing only the smallest level is incomplete, and that is enough to refuse the file.
    truncated.resize(truncated.size() - 3);
    std::vector<uint8_t> cut_png = test_images::png_file({.width = 8, .height = 8}, test_images::rgba_chain(8, 8, 1));
    cut_png.resize(cut_png.size() / 2);
    // The data itself is complete: 30 x 32 rounds up to 8 x 8 blocks of 8 bytes. What gets it
    // refused is the width, which is not a multiple of 4.
    std::vector<uint8_t> bc1_30 =
        test_images::dds_file(DdsSpec{.width = 30, .height = 32, .fourcc = test_images::fourcc("DXT1")},
                              std::vector<uint8_t>(8 * 8 * 8));
    const std::pair<const char*, const std::vector<uint8_t>*> files[] = {
        {"tex1_16x16_0000000000000001_5.dds", &truncated},
        {"tex1_8x8_0000000000000002_5.png", &cut_png},
        {"tex1_30x32_0000000000000003_5.dds", &bc1_30},
    };
    for (const auto& [name, bytes] : files) write_bytes(pack / name, *bytes);
    tex::scan_replacement_folder(pack, 0);
    for (const auto& [name, bytes] : files) {
        const tex::TextureKey key = *tex::parse_replacement_name(name);
        const tex::ReplacementLookup lookup = load(key);
        // The registration stays after a failed load, so found is true while the texture is null.
        // Callers must check both.
        EXPECT_TRUE(lookup.found) << name;
        EXPECT_FALSE(lookup.texture) << name;  // the texture cache draws the game's own texture
        // Asked again it stays failed and nothing is queued.
        EXPECT_FALSE(tex::find_replacement_by_key(record_for(key.width, key.height, 5), key).texture);
        EXPECT_EQ(tex::pending_full_load_count(), 0u) << name;
    }
    EXPECT_TRUE(logged("texture_replacement: failed to load texture " + (pack / files[0].first).string()));
    EXPECT_TRUE(logged("texture_replacement: failed to load texture " + (pack / files[1].first).string()));
    EXPECT_TRUE(logged("libpng encountered an error"));
    // This file can be read but not used, so its message gives the size and the format as the
    // reason.
    EXPECT_TRUE(logged(fmt::format("texture_replacement: failed to load texture {} because 30x32 is not aligned to "
                                   "4x4 texel blocks for format {}",
                                   (pack / files[2].first).string(), uint32_t(WGPUTextureFormat_BC1RGBAUnorm))));
}

TEST_F(Replacement, SeparateMipFilesCompleteAChainUntilOneIsWrong) {
    const fs::path pack = folder_ / "mips";
    write_bytes(pack / "tex1_8x8_0000000000000001_5.dds", rgba_dds(8, 8, 1, 1));
    // The file brings levels of 4 x 4, 2 x 2 and 1 x 1, but only its 4 x 4 level is taken; the 2 x
    // 2 one does not stand in for the wrong mip2 file.
    write_bytes(pack / "tex1_8x8_0000000000000001_5_mip1.dds", rgba_dds(4, 4, 3, 2));  // its own chain: first level
    write_bytes(pack / "tex1_8x8_0000000000000001_5_mip2.dds", rgba_dds(4, 4, 1, 3));  // wrong size
    write_bytes(pack / "tex1_8x8_0000000000000001_5_mip3.dds", rgba_dds(1, 1, 1, 4));
    tex::scan_replacement_folder(pack, 0);
    const tex::ReplacementLookup lookup = load(tex::TextureKey{1, 0, 8, 8, 5, false});
    ASSERT_TRUE(lookup.texture);
    const FakeTexture& t = fake_of(lookup.texture);
    // Level 2 has to be 2 x 2 but its file is 4 x 4, so the chain stops there. The mip3 file has
    // the right size and is still left out, since a chain cannot have a gap.
    EXPECT_EQ(t.mip_count, 2u);
    // The expected bytes are the 8 x 8 level followed directly by the 4 x 4 level: 64 + 16 texels,
    // or 320 bytes.
    std::vector<uint8_t> expected = test_images::rgba_chain(8, 8, 1, 1);
    const std::vector<uint8_t> level1 = test_images::rgba_chain(4, 4, 1, 2);
    expected.insert(expected.end(), level1.begin(), level1.end());
    EXPECT_EQ(t.data, expected);
    EXPECT_TRUE(logged("expected 2x2 for mip " + (pack / "tex1_8x8_0000000000000001_5_mip2.dds").string() +
                       ", got 4x4"));
}

TEST_F(Replacement, PreviewsStandInUntilTheFullImageArrives) {
    const fs::path pack = folder_ / "preview";
    write_bytes(pack / "tex1_128x128_0000000000000001_5.dds", rgba_dds(128, 128, 8, 1));
    write_bytes(pack / "tex1_32x32_0000000000000002_5.dds", rgba_dds(32, 32, 6, 2));
    tex::set_workers_paused(false);
    const std::vector<tex::ReplacementHandle> handles = tex::scan_replacement_folder(pack, 0);
    ASSERT_EQ(handles.size(), 2u);
    // Registering already queues the preview reads, so one result per handle arrives without any
    // lookup. Waiting first makes sure the upload step below has both of them.
    ASSERT_TRUE(tex::wait_for_results(handles[0].id, 1, kLoadDeadlineMs));
    ASSERT_TRUE(tex::wait_for_results(handles[1].id, 1, kLoadDeadlineMs));
    tex::process_replacement_results();

    const tex::TextureKey large{1, 0, 128, 128, 5, false};
    const tex::TextureKey small{2, 0, 32, 32, 5, false};
    tex::ReplacementLookup lookup = tex::find_replacement_by_key(record_for(32, 32, 5), small);
    ASSERT_TRUE(lookup.texture);
    EXPECT_EQ(fake_of(lookup.texture).width, 32u);  // the preview is the whole image
    // The 32 x 32 preview already holds the whole image, so the lookup queues no full load.
    EXPECT_EQ(tex::pending_full_load_count(), 0u);

    lookup = tex::find_replacement_by_key(record_for(128, 128, 5), large);
    ASSERT_TRUE(lookup.texture);
    // The preview of the 128 x 128 file leaves out level 0 and starts at 64 x 64, which leaves
    // seven levels, 64 down to 1.
    EXPECT_EQ(fake_of(lookup.texture).width, 64u);
    EXPECT_EQ(fake_of(lookup.texture).mip_count, 7u);
    // The lookup that returned the preview also asked for the full image.
    EXPECT_EQ(tex::pending_full_load_count(), 1u);
    ASSERT_TRUE(tex::wait_for_results(handles[0].id, 1, kLoadDeadlineMs));
    // Emptied so that only the invalidation from the full upload is compared below, not the ones
    // from the previews.
    g_invalidated.clear();
    const tex::ReplacementFrameStats stats = tex::process_replacement_results();
    EXPECT_EQ(stats.uploaded, 1u);
    // Whoever still uses the preview has to be told, or it would go on being drawn after the full
    // texture is ready.
    EXPECT_EQ(g_invalidated, std::vector<uint64_t>{handles[0].id});
    lookup = tex::find_replacement_by_key(record_for(128, 128, 5), large);
    ASSERT_TRUE(lookup.texture);
    EXPECT_EQ(fake_of(lookup.texture).width, 128u);
    EXPECT_EQ(fake_of(lookup.texture).mip_count, 8u);
}

// Serves 8 MiB images (1024 x 2048 RGBA8) from memory, one per name.
bool serve_large(void*, const char*, std::vector<uint8_t>* out) {
    *out = test_images::dds_file(DdsSpec{.width = 1024, .height = 2048}, std::vector<uint8_t>(8u << 20, 0x11));
    return true;
}

TEST_F(Replacement, UploadsKeepToTheFrameBudgetNewestWantedFirst) {
    std::vector<tex::ReplacementHandle> handles;
    for (int i = 1; i <= 3; ++i) {
        handles.push_back(tex::register_virtual_replacement(
            fmt::format("pack/tex1_1024x2048_{:016x}_5.dds", i), {serve_large, nullptr}, 0));
    }
    // The workers are held so that all three full loads are queued before any runs. The order of
    // the lookups then decides the order of the uploads, not the speed of a worker.
    tex::set_workers_paused(true);
    for (int i : {1, 3, 2}) {  // wanted in this order: 2 is the newest
        const tex::TextureKey key{uint64_t(i), 0, 1024, 2048, 5, false};
        EXPECT_TRUE(tex::find_replacement_by_key(record_for(1024, 2048, 5), key).found);
    }
    tex::set_workers_paused(false);
    // All results must be there before the first frame. Otherwise a frame could only choose among
    // those that had arrived, and the order would vary from run to run.
    for (const auto& handle : handles) ASSERT_TRUE(tex::wait_for_results(handle.id, 2, kLoadDeadlineMs));  // preview and full

    std::vector<uint64_t> order;
    for (int frame = 0; frame < 3; ++frame) {
        g_invalidated.clear();
        const tex::ReplacementFrameStats stats = tex::process_replacement_results();
        // One 8 MiB image goes up per frame, because a second would bring the frame to 16 MiB. The
        // pending count therefore runs 2, 1, 0.
        EXPECT_EQ(stats.uploaded, 1u);
        EXPECT_EQ(stats.uploaded_bytes, 8u << 20);  // rows of 4096 bytes need no padding
        EXPECT_EQ(stats.pending_loads, uint64_t(2 - frame));
        ASSERT_EQ(g_invalidated.size(), 1u);
        order.push_back(g_invalidated[0]);
    }
    // The lookups went 1, 3, 2, and the uploads run the other way: 2, 3, 1, which are the handles
    // at positions 1, 2 and 0.
    EXPECT_EQ(order, (std::vector<uint64_t>{handles[1].id, handles[2].id, handles[0].id}));

    EXPECT_TRUE(tex::upload_budget_allows(0, 0, 20u << 20));  // the first of a frame always goes
    EXPECT_FALSE(tex::upload_budget_allows(1, 8u << 20, 8u << 20));
    // The arguments are the uploads so far, their bytes and the size of the next one. 4 + 8 = 12
    // MiB still passes, while 8 + 8 = 16 MiB above does not.
    EXPECT_TRUE(tex::upload_budget_allows(1, 4u << 20, 8u << 20));
    tex::ConvertedTexture odd;
    odd.format = WGPUTextureFormat_RGBA8Unorm;
    odd.width = 65;  // 260-byte rows pad to 512
    odd.height = 2;
    odd.mip_count = 2;
    // Level 0 has 2 rows of 512 bytes. Level 1 is 32 x 1, and its single row of 128 bytes pads to
    // 256, which makes 1280 in total.
    EXPECT_EQ(tex::decoded_image_size(odd), 2u * 512 + 256);
}

TEST_F(Replacement, APackLargerThanTheCacheBudgetDropsTheLeastRecentAndReloads) {
    // Each texture claims 1280 MiB without using it: three make 3840 MiB, under the 4096 MiB
    // limit, and a fourth would make 5120.
    g_fake_bytes = 1280ull << 20;  // three fit in 4 GiB, not four
    static uint8_t pixels[4][16];
    std::vector<tex::ReplacementHandle> handles;
    for (int i = 0; i < 4; ++i) {
        // The addresses are only numbers to look up and are not read; the texels come from pixels.
        // The spacing keeps the four keys apart.
        handles.push_back(tex::register_memory_replacement(
            uint64_t{0x100000} + uint64_t(i) * 0x1000,
            tex::MemoryImage{{pixels[i], 16}, 2, 2, 1, tex::kTfRGBA8Pc, fmt::format("m{}", i)}, 0));
    }
    auto lookup = [&](int i) {
        platform::gx::TextureMapRecord record;
        record.address = uint64_t{0x100000} + uint64_t(i) * 0x1000;
        return tex::find_replacement_by_address(record);
    };
    // Images already in memory give their texture on the first lookup, with no worker and no
    // upload step in between.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(lookup(i).texture);
    EXPECT_EQ(g_gx_textures_made, 3u);
    ASSERT_TRUE(lookup(0).texture);  // 0 is now the most recent; 1 the least
    g_invalidated.clear();
    ASSERT_TRUE(lookup(3).texture);
    // Only image 1 is dropped, since removing one texture is enough to fit the new one. Its users
    // are told through the invalidation callback.
    EXPECT_EQ(g_invalidated, std::vector<uint64_t>{handles[1].id});
    EXPECT_EQ(g_gx_textures_made, 4u);
    ASSERT_TRUE(lookup(0).texture);  // still cached
    EXPECT_EQ(g_gx_textures_made, 4u);
    const tex::ReplacementLookup again = lookup(1);  // dropped, made again
    // Dropping a texture from the cache leaves its registration in place, so the next lookup
    // builds it again from the same memory.
    ASSERT_TRUE(again.texture);
    EXPECT_EQ(fake_of(again.texture).label, "m1");
    EXPECT_EQ(g_gx_textures_made, 5u);

    // Invalid memory registrations give no handle.
    EXPECT_EQ(tex::register_memory_replacement(uint64_t{0}, tex::MemoryImage{{pixels[0], 16}, 2, 2, 1, 70, ""}, 0).id,
              0u);
    // The address is valid here, but the image has no levels, which is refused as well.
    EXPECT_EQ(tex::register_memory_replacement(uint64_t{5}, tex::MemoryImage{{pixels[0], 16}, 2, 2, 0, 70, ""}, 0).id,
              0u);
}

// A gate between the test and a worker: the worker sets inside once its read has begun, then waits
// until the test sets release. Both are atomic because two threads share them.
struct BlockingRead {
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
};

bool block_until_released(void* user, const char*, std::vector<uint8_t>* out) {
    // The gate arrives through the user pointer given at registration, so it has to outlive every
    // read that may still be running.
    auto* gate = static_cast<BlockingRead*>(user);
    gate->inside = true;
    while (!gate->release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    *out = rgba_dds(4, 4, 1, 1);
    return true;
}

TEST_F(Replacement, UnregisteringWaitsForARunningReadAndShutdownStopsIdleWorkers) {
    BlockingRead gate;
    const tex::ReplacementHandle handle =
        tex::register_virtual_replacement("tex1_4x4_0000000000000001_5.dds", {block_until_released, &gate}, 0);
    ASSERT_NE(handle.id, 0u);
    // Waits about five seconds at most for the read to begin. No lookup is needed, because
    // registering queues the preview.
    for (int i = 0; i < 5000 && !gate.inside; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(gate.inside);  // the preview read is running on a worker
    std::atomic<bool> returned{false};
    // Unregistering blocks until the read ends, and the read ends only when this thread sets
    // release. Called from here directly, it would wait forever.
    std::thread unregister([&] {
        tex::unregister_replacement(handle);
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // EXPECT and not ASSERT: leaving the test now would destroy a thread that has not been joined,
    // which ends the program. The 30 ms before it give a call that does not wait the time to
    // return and be noticed.
    EXPECT_FALSE(returned);
    gate.release = true;
    unregister.join();
    EXPECT_TRUE(returned);

    // Idle and paused workers end at once on shutdown.
    tex::set_workers_paused(true);
    // The workers are paused, so this preview stays in the queue and shutdown has to end with work
    // still waiting. The gate is already open and would not hold a read back.
    tex::register_virtual_replacement("tex1_4x4_0000000000000002_5.dds", {block_until_released, &gate}, 0);
    const auto start = std::chrono::steady_clock::now();
    tex::shutdown_replacements();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(tex::pending_full_load_count(), 0u);
    EXPECT_FALSE(tex::replacements_active());

    // Names that do not parse, with backslashes or without a callback give no handle.
    EXPECT_EQ(tex::register_virtual_replacement("a\\tex1_4x4_1_5.dds", {block_until_released, &gate}, 0).id, 0u);
    // An empty callback is refused at registration rather than when a worker first tries to read.
    EXPECT_EQ(tex::register_virtual_replacement("tex1_4x4_1_5.dds", {}, 0).id, 0u);
    EXPECT_EQ(tex::virtual_mip_name("tex/a.dds", 1), "tex/a_mip1.dds");
    // The mark goes before the extension of the last path part only. The dot in "ver.2" belongs to
    // a folder, so here it goes at the end.
    EXPECT_EQ(tex::virtual_mip_name("ver.2/a", 1), "ver.2/a_mip1");
}

std::atomic<int> g_reads_seen{0};

bool throw_on_first_read(void*, const char*, std::vector<uint8_t>* out) {
    // The increment returns the old count in one atomic step, so exactly one caller sees 0 and
    // throws, even with several workers reading at once.
    if (g_reads_seen++ == 0) throw std::runtime_error("the host's archive is busy");
    *out = rgba_dds(4, 4, 1, 7);
    return true;
}

TEST_F(Replacement, AVirtualReadThatThrowsFailsWithAWarningAndLeavesTheNextReadFree) {
    // Set back to 0 so that the first read throws again when the tests are repeated in one
    // process.
    g_reads_seen = 0;
    const std::string name = "tex1_4x4_0000000000000009_5.dds";
    const tex::ReplacementHandle handle = tex::register_virtual_replacement(name, {throw_on_first_read, nullptr}, 0);
    ASSERT_NE(handle.id, 0u);
    // A read that throws still delivers a result; without one this wait would run to its deadline.
    ASSERT_TRUE(tex::wait_for_results(handle.id, 1, kLoadDeadlineMs)) << "the preview read ends";
    EXPECT_TRUE(logged("texture_replacement: virtual read callback threw for " + name));
    // The lookup queues the full load, whose read is a new call of the callback and succeeds. The
    // failed preview must not mark the replacement as failed.
    const tex::ReplacementLookup lookup = load(*tex::parse_replacement_name(name));
    ASSERT_TRUE(lookup.texture) << "the full read after it is not kept waiting";
    EXPECT_EQ(fake_of(lookup.texture).data[2], 7);
}

TEST_F(Replacement, MissingKeysAreReportedOnceWithCandidatesAndDumped) {
    platform::mutable_config().dumpTextures = 1;
    const fs::path pack = folder_ / "near";
    // Ten near misses: all are 64 wide in format 5 like the texture below, with heights from 32 to
    // 41 and other hashes. That is more than the report lists one by one.
    for (int i = 0; i < 10; ++i) {
        const std::string name = fmt::format("tex1_64x{}_{:016x}_5.dds", 32 + i, 0x1000 + i);
        write_bytes(pack / name, rgba_dds(4, 4, 1, 1));
    }
    tex::scan_replacement_folder(pack, 0);

    // A 64x32 RGB5A3 texture in game memory (big-endian 16-bit texels in 4x4 tiles).
    static std::vector<uint8_t> game(64 * 32 * 2);
    for (size_t i = 0; i < game.size(); ++i) game[i] = uint8_t(i * 13 + 5);
    platform::gx::TextureMapRecord record = record_for(64, 32, tex::kTfRGB5A3);
    record.address = reinterpret_cast<uint64_t>(game.data());
    const tex::TextureKey key = tex::texture_key_of(record, nullptr);
    // The scan has logged lines of its own; without them the first line in the log is the report.
    g_log.clear();
    EXPECT_FALSE(tex::find_replacement_by_key(record, key).found);
    {
        // The block frees the lock before logged() is called below, which takes the same mutex and
        // would otherwise wait forever.
        std::lock_guard lock(g_log_mutex);
        // One line for the missing key, eight candidates and one line for the two left out make
        // ten.
        ASSERT_EQ(g_log.size(), 10u);
        EXPECT_EQ(g_log[0], "platform::texture: texture_replacement: missing runtime key " + tex::key_text(key));
        EXPECT_EQ(g_log[9], "platform::texture: texture_replacement: omitted 2 additional candidate(s) for missing key " +
                                tex::key_text(key));
    }
    EXPECT_TRUE(logged("texture_replacement: candidate (same width/format) 64x"));
    g_log.clear();
    EXPECT_FALSE(tex::find_replacement_by_key(record, key).found);
    // The key is remembered as reported, so a texture drawn every frame does not fill the log.
    EXPECT_TRUE(g_log.empty());

    // The dump reads back as the converted texels, under the key's file name.
    const fs::path dump = folder_ / "cache" / "texture_dumps" / tex::replacement_file_name(key);
    const std::optional<std::vector<uint8_t>> file = platform::io::read_file(dump);
    ASSERT_TRUE(file);
    // The file is a 128-byte header and 64 * 32 texels of four bytes, 8320 bytes in all: the dump
    // holds the converted RGBA8 image, not the two-byte game texels.
    EXPECT_EQ(file->size(), 128u + 64 * 32 * 4);
    const std::optional<tex::ConvertedTexture> image = tex::read_dds_memory({file->data(), file->size()});
    ASSERT_TRUE(image);
    const tex::ConvertedTexture converted =
        tex::convert_texture(tex::kTfRGB5A3, 64, 32, 1, {game.data(), game.size()}, tex::TextureFeatures{});
    // The lengths must match before memcmp, which would otherwise read past the shorter buffer.
    ASSERT_EQ(image->data.length, converted.data.length);
    EXPECT_EQ(0, std::memcmp(image->data.data, converted.data.data, converted.data.length));

    // A C8 texture without a loaded palette is reported but not dumped.
    static uint8_t indexes[32] = {};
    platform::gx::TextureMapRecord c8 = record_for(8, 4, tex::kTfC8);
    c8.address = reinterpret_cast<uint64_t>(indexes);
    // Nothing was loaded into this slot, so the indexes cannot be turned into colours and there is
    // no image to write.
    c8.tlut_name = 3;
    const tex::TextureKey c8_key = tex::texture_key_of(c8, nullptr);
    tex::find_replacement_by_key(c8, c8_key);
    EXPECT_FALSE(fs::exists(dump.parent_path() / tex::replacement_file_name(c8_key)));

    // The dump, moved into a pack, is a replacement file for the same texture.
    fs::create_directories(folder_ / "from_dumps");
    fs::copy_file(dump, folder_ / "from_dumps" / dump.filename());
    tex::scan_replacement_folder(folder_ / "from_dumps", 0);
    // The same key was reported missing earlier. That does not block it: the lookup finds the file
    // as soon as it is registered.
    const tex::ReplacementLookup lookup = load(key);
    ASSERT_TRUE(lookup.texture);
    EXPECT_EQ(0, std::memcmp(fake_of(lookup.texture).data.data(), converted.data.data, converted.data.length));

}

std::mutex g_read_mutex;
std::vector<std::string> g_reads;

bool record_reads(void*, const char* name, std::vector<uint8_t>* out) {
    {
        // The lock covers only the list, in a block of its own, so the image is built after it is
        // released.
        std::lock_guard lock(g_read_mutex);
        g_reads.push_back(name);
    }
    // Answering false means there is no such file, so the search for separate levels ends after it
    // asks for mip1.
    if (std::strstr(name, "_mip") != nullptr) return false;
    *out = rgba_dds(4, 4, 1, 1);
    return true;
}

TEST_F(Replacement, WorkersServeFullLoadsBeforePreviews) {
    // The count is half the given number, at least 1 and at most 4: 6 gives 3, 9 gives 4, and both
    // 0 and 2 give 1.
    EXPECT_EQ(tex::texture_worker_count(0), 1u);
    EXPECT_EQ(tex::texture_worker_count(2), 1u);
    EXPECT_EQ(tex::texture_worker_count(6), 3u);
    EXPECT_EQ(tex::texture_worker_count(9), 4u);
    EXPECT_EQ(tex::texture_worker_count(16), 4u);

    // With one worker the reads happen one after the other, so g_reads shows the order in which
    // the jobs were taken.
    tex::set_worker_count(1);
    // Paused before registering, so the preview waits in the queue and the full load, though
    // queued later, has something to overtake.
    tex::set_workers_paused(true);
    g_reads.clear();
    const tex::ReplacementHandle handle =
        tex::register_virtual_replacement("v/tex1_4x4_0000000000000009_5.dds", {record_reads, nullptr}, 0);
    const tex::TextureKey key{9, 0, 4, 4, 5, false};
    EXPECT_TRUE(tex::find_replacement_by_key(record_for(4, 4, 5), key).found);  // queues the full load
    tex::find_replacement_by_key(record_for(4, 4, 5), key);  // asked again: still one load
    tex::set_workers_paused(false);
    ASSERT_TRUE(tex::wait_for_results(handle.id, 2, kLoadDeadlineMs));
    // Two results and no third: the repeated lookup did not queue a second full load. A wait of 0
    // ms only looks at what is there.
    EXPECT_FALSE(tex::wait_for_results(handle.id, 3, 0));
    std::lock_guard lock(g_read_mutex);
    // The full load reads the image and looks for its first separate level before the preview's read.
    ASSERT_EQ(g_reads.size(), 3u);
    EXPECT_EQ(g_reads[0], "v/tex1_4x4_0000000000000009_5.dds");
    EXPECT_EQ(g_reads[1], "v/tex1_4x4_0000000000000009_5_mip1.dds");
    EXPECT_EQ(g_reads[2], "v/tex1_4x4_0000000000000009_5.dds");
}

TEST(ReplacementScanSteps, MipNamesContainmentAndOrder) {
    EXPECT_TRUE(tex::is_mip_level_name("foo_mip2"));
    EXPECT_TRUE(tex::is_mip_level_name("_mip10"));
    EXPECT_FALSE(tex::is_mip_level_name("foo_mip"));
    EXPECT_FALSE(tex::is_mip_level_name("foo_MIP2"));
    EXPECT_FALSE(tex::is_mip_level_name("123"));
    // Folders match without regard to case, but only by whole parts: "/a/bc" is not inside "/a/b"
    // although the text starts the same. An empty folder contains nothing.
    EXPECT_TRUE(tex::path_inside("/a/B/c/d.dds", "/a/b/C"));
    EXPECT_FALSE(tex::path_inside("/a/b", "/a/b/c"));
    EXPECT_FALSE(tex::path_inside("/a/bc/d", "/a/b"));
    EXPECT_FALSE(tex::path_inside("/a/b", ""));
    using C = std::vector<std::string>;
    EXPECT_TRUE(tex::scan_order(C{"b", "z.dds"}, C{"c.dds"}));
    EXPECT_TRUE(tex::scan_order(C{"A", "x"}, C{"a", "x"}));
    // Names are compared without case first, so ".dds" against ".png" decides here. Case only
    // breaks a tie, as with "A" and "a" above; by plain byte order "X.png" would come first.
    EXPECT_TRUE(tex::scan_order(C{"x.dds"}, C{"X.png"}));
    EXPECT_TRUE(tex::scan_order(C{"ab"}, C{"abc"}));
    // Equal paths are not before each other, which a sort requires of its comparison.
    EXPECT_FALSE(tex::scan_order(C{"a"}, C{"a"}));
}

// The SDK may shut down from the destructor of a static made before the
// replacement state, so at exit it runs after that state's own turn: the loaded
// textures are still released cleanly.
struct ShutdownAtExit {
    ~ShutdownAtExit() { tex::shutdown_replacements(); }
};

bool serve_dds(void*, const char*, std::vector<uint8_t>* out) {
    *out = rgba_dds(4, 4, 1, 1);
    return true;
}

// Loads one replacement into the loaded cache, then exits the process.
[[noreturn]] void load_one_then_exit() {
    // Statics are destroyed in reverse order of construction. This one has to be built before the
    // calls below create the replacement state, so that its destructor runs after that state's
    // own.
    static ShutdownAtExit shutdown;
    tex::set_replacement_texture_services(fake_services());
    tex::register_virtual_replacement("tex1_4x4_0000000000000001_5.dds", {serve_dds, nullptr}, 0);
    const tex::TextureKey key{1, 0, 4, 4, 5, false};
    const auto record = record_for(4, 4, 5);
    tex::ReplacementLookup lookup = tex::find_replacement_by_key(record, key);
    // Waits for about ten seconds at most, then goes on with whatever the last lookup gave.
    for (int i = 0; i < 10000 && lookup.found && tex::pending_full_load_count() != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        tex::process_replacement_results();
        lookup = tex::find_replacement_by_key(record, key);
    }
    // std::exit runs the destructors of statics, which is the part under test. Code 3 tells a
    // texture that never loaded from a clean end, so the test cannot pass without something in the
    // cache.
    std::exit(lookup.texture != nullptr ? 0 : 3);
}

TEST(ReplacementAtExit, ShutdownFromAnEarlierStaticReleasesTheLoadedTextures) {
    // In this style the test binary is started again for the check. A plain fork would take over
    // the state, and its order of construction, from the tests that ran before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, where nothing made the state yet
    EXPECT_EXIT(load_one_then_exit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
