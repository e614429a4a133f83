// Writes a first corpus for each fuzz target of the outside-input parsers,
// one folder per target: made by our own writers where there is one.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "platform/card/card_types.h"
#include "platform/card/raw_file.h"
#include "platform/base/byte_order.h"
#include "platform/dvd/disc_image/gcm.h"
#include "platform/dvd/disc_image/image_writer.h"
#include "platform/input/controller_binding_file.h"
#include "platform/input/key_binding_file.h"
#include "port/src/flight/pairs_file.h"
#include "tests/support/card_fixtures.h"
#include "tests/support/image_fixtures.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The folder is created on demand, so a target whose seeds could not be made gets no folder from
// here. An existing file of the same name is replaced, so names must differ within a folder.
void save(const fs::path& folder, const std::string& name, const Bytes& bytes) {
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Binary mode keeps CR LF pairs and zero bytes as they are. A file that cannot be opened gives an
// empty vector, not an error.
Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The braces make a vector of one element with the value first; with round brackets, first = 4
// would give four zero bytes instead.
Bytes with_prefix(uint8_t first, const Bytes& rest) {
    Bytes out{first};
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

void append(Bytes& out, std::initializer_list<uint8_t> bytes) { out.insert(out.end(), bytes); }
// Goes through store_be32 so that the stream is big-endian on any host, as GX commands and the
// disc's tables are.
void append_be32(Bytes& out, uint32_t v) {
    uint8_t bytes[4];
    platform::store_be32(bytes, v);
    out.insert(out.end(), bytes, bytes + 4);
}
// A CP register load is six bytes: the opcode 0x08, the register number, then the 32-bit value.
void cp(Bytes& out, uint8_t reg, uint32_t v) {
    append(out, {0x08, reg});
    append_be32(out, v);
}
// A BP load has no separate register byte: the top 8 bits of v name the register and the low 24
// are its data, so callers must put both into v.
void bp(Bytes& out, uint32_t v) {
    out.push_back(0x61);
    append_be32(out, v);
}
// The header word holds the word count less one in its upper half and the first address in its
// lower half: six words at 0x101A give 0x0005101A. The list must hold at least one word, or the
// count wraps below zero.
void xf(Bytes& out, uint16_t address, std::initializer_list<uint32_t> words) {
    out.push_back(0x10);
    append_be32(out, uint32_t(words.size() - 1) << 16 | address);
    for (uint32_t w : words) append_be32(out, w);
}
// Gives the float's bit pattern, not its rounded value: 320 becomes 0x43A00000, which is what an
// XF register takes.
uint32_t f32(float f) { return std::bit_cast<uint32_t>(f); }

void gx_seeds(const fs::path& folder) {
    Bytes draws;
    cp(draws, 0x50, 0x200 | 0x2000);           // position and colour 0 direct
    cp(draws, 0x70, 0x0001 | 1u << 1 | 5u << 14);  // xyz s8, colour RGBA8
    // Opcode 0x90 draws triangles with vertex format 0, the one set up above, followed by a 16-bit
    // vertex count of 3.
    append(draws, {0x90, 0x00, 0x03});
    // Each vertex is 7 bytes, three for the s8 position and four for the colour. This must match
    // the two register loads above, or a reader loses its place in the commands that follow.
    for (int v = 0; v < 3; ++v) append(draws, {1, 2, 3, 0xFF, 0x80, 0x40, 0xFF});
    // A strip of no vertices, so the next opcode follows its count at once, then a fan of a single
    // vertex with its 7 bytes.
    append(draws, {0x98, 0x00, 0x00, 0xA0, 0x00, 0x01, 4, 5, 6, 1, 2, 3, 4});
    save(folder, "draws", with_prefix(1, draws));

    Bytes fog;
    // The viewport of a 640 x 480 picture: half the width, minus half the height and the depth
    // range, then the centre with the hardware's offset of 342 added (320 + 342 = 662, 240 + 342 =
    // 582) and the far depth.
    xf(fog, 0x101A, {f32(320), f32(-240), f32(16777215), f32(662), f32(582), f32(16777215)});
    // Bit 10 turns the fog range adjustment on, and the low bits hold its centre, 662, the same as
    // the viewport's centre above.
    bp(fog, 0xE8000000 | 1u << 10 | 662);
    // Five registers with two 12-bit factors each, every one 0x100; the register number moves into
    // the top byte, as bp expects.
    for (uint32_t r = 0xE9; r <= 0xED; ++r) bp(fog, r << 24 | 0x100100);
    // Puts 2, linear fog, into the fog type field that starts at bit 21.
    bp(fog, 0xF1000000 | 2u << 21);
    append(fog, {0x90, 0x00, 0x00});
    save(folder, "fog", with_prefix(2, fog));

    Bytes mixed;
    append(mixed, {0x00, 0x48, 0x20, 0x00, 0x00, 0x00, 0x00});
    append(mixed, {0x50, 0x00, 0x30, 0, 0, 0, 0, 0, 0, 0, 0x10, 0});
    // Grows from the current size, so it adds 26 zero bytes to the 12 just written and keeps what
    // is already there.
    mixed.resize(mixed.size() + 26, 0);
    cp(mixed, 0x60, 0x3);
    cp(mixed, 0x50, 0x400);
    append(mixed, {0xB8, 0x00, 0x02, 0, 1});
    // Register 0x20 is the scissor's top left corner. Both 12-bit halves are 0x156, which is 342,
    // the same offset as in the viewport of the fog seed, so the corner is at 0, 0.
    bp(mixed, 0x20156156);
    save(folder, "mixed", with_prefix(0, mixed));
}

void disc_tree_seeds(const fs::path& folder) {
    namespace di = platform::dvd::disc_image;
    di::GcmContent content;
    content.game_code = "GQWE";
    content.maker_code = "Z9";
    content.title = "seed";
    di::DolLayout dol;
    // One text section of 64 bytes, with the entry point at its first byte, so that the entry lies
    // inside loaded code.
    dol.text.push_back({0x80003100, Bytes(64, 0x60)});
    dol.entry_point = 0x80003100;
    // Files at the root, in a folder and in a folder inside that one, and a second root folder, so
    // the file table has nested entries as well as neighbouring ones.
    content.files = {{"a.bin", Bytes(4, 1)}, {"dir/b.txt", Bytes(2, 2)}, {"dir/sub/c.bin", Bytes(3, 3)},
                     {"Z/x", Bytes(1, 4)}};
    std::string error;
    Bytes image;
    // The order matters: build_dol fills content.main_dol, which write_gcm then finds in content.
    // If the first fails the second does not run, and error holds the message of the one that
    // failed.
    if (!di::build_dol(dol, content.main_dol, error) || !di::write_gcm(content, image, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return;
    }
    // The header says where the file table starts and how long it is, so only the table is cut out
    // of the image and the seed stays small.
    const uint32_t offset = platform::load_be32(image.data() + di::kHeaderFstOffsetField);
    const uint32_t bytes = platform::load_be32(image.data() + di::kHeaderFstSizeField);
    Bytes seed;
    // The seed is the table's length, the table, then the overlay paths as text. The length in
    // front marks where the table ends and the paths begin.
    append_be32(seed, bytes);
    seed.insert(seed.end(), image.begin() + offset, image.begin() + offset + bytes);
    // One path per line: a new file in a folder the disc has, a file it already has, a file below
    // two new folders, and a path that is a folder on the disc.
    const std::string overlays = "/dir/new.bin\n/a.bin\n/mod/deep/file.dat\n/dir/sub\n";
    seed.insert(seed.end(), overlays.begin(), overlays.end());
    save(folder, "tree", seed);
}

void settings_seeds(const fs::path& folder) {
    // late.mode is given twice with different values, and so is the unknown key, so the seed holds
    // repeats of both sorts beside a quoted text with a blank and a negative number.
    const std::string text =
        "# settings\n[A]\na.flag = on\na.count = 500\na.scale = 2.5\nlate.mode = high\n"
        "late.name = \"a b\"\nlate.mode = low\nunknown.key = 3\nunknown.key = 4\nlate.any = -7\n";
    save(folder, "file", Bytes(text.begin(), text.end()));
}

void mods_toml_seeds(const fs::path& folder) {
    const std::string text =
        "\xEF\xBB\xBF# a mod's data file\n[monster.5]\nbase_atk = 900\naff = [1, 2, 3]\nability.1.req_level = 9\n"
        "[text]\n183 = 'Hello'\n0x4000 = \"own \\u00e9 line\"\n[exp]\nlevel.1 = 0x10\n[arena.3]\ncam_max = 1.5e3\n"
        "[mission.vael.25]\nstage = 1\n[text.wide]\n200 = [1, 2, 0x3FFF]\n";
    save(folder, "data", Bytes(text.begin(), text.end()));
}

// The first byte picks the section the rest is placed in: 0 a new monster, 3 a skin, 6 arena 30.
void mods_content_seeds(const fs::path& folder) {
    // The zero is added as a string of its own because a literal that began with it would end
    // there when turned into a std::string, leaving the seed empty.
    const std::string monster = std::string(1, '\0') +
                                "donor = 12\nid = 300\nmodel = 'bog.mrg'\nbase_atk = 1200\nname = 'Bog Imp'\n"
                                "effect_skin = 'glint'\n";
    save(folder, "monster", Bytes(monster.begin(), monster.end()));
    // Id 255 is read as an edit and refused only when the ids are resolved.
    const std::string reserved = std::string(1, '\0') + "donor = 12\nid = 255\n";
    save(folder, "monster_reserved_id", Bytes(reserved.begin(), reserved.end()));
    const std::string skin = std::string(1, '\3') +
                             "texture.45 = 'beam.png'\ntint = [0, 128, 255]\nhue = -180\ntint_screen = true\n";
    save(folder, "skin", Bytes(skin.begin(), skin.end()));
    // The body opens a table of its own, [new_arena.49], so what follows that line is no longer in
    // the section the first byte chose.
    const std::string arena = std::string(1, '\6') +
                              "donor = 2\nlike = 14\nscenery.0 = 'ground.dat'\nscenery.1 = 'battle:3:1'\n"
                              "cursor_mask = [0, 8, 0]\ncam_max = 900.0\n[new_arena.49]\nplace.2.pos = [1, 2, 3]\n";
    save(folder, "arena", Bytes(arena.begin(), arena.end()));
}

void manifest_seeds(const fs::path& folder) {
    // 64 hexadecimal digits, the length of a 32-byte hash in text. The counts in the text below
    // agree with its rows: one mod, with two files of 1 and 2 bytes, 3 in all.
    const std::string hash(64, 'a');
    // The first byte picks the sealed form: the fuzzer's body gets a correct closing hash.
    const std::string text = "\x01QZMANIFEST\t1\nprogram\tv0.1.0\t" + hash + "\nplatform\twindows\ndisc\t\t0\tother\n"
                             "table\tmonsters\t" + hash + "\tretail\nmods\ton\t1\nmod\tm\tMod\t1\t" + hash +
                             "\t2\t3\nfile\t" + hash + "\t1\ta.bin\nfile\t" + hash + "\t2\tb c.bin\n"
                             "setting\teffects.mode\tBattle effects\tc\n";
    save(folder, "sealed", Bytes(text.begin(), text.end()));
}

// Pieces as the fuzzer reads them, each led by its length: a message in two pieces, and
// one whose first piece is empty (the joiner then has no buffer yet).
void session_fragments_seeds(const fs::path& folder) {
    // A length counts the two bytes at the head of its piece as well as the text: 4 is 0, 1, 'a',
    // 'b'. The second head byte is 1 when another piece follows and 0 in the last, so this message
    // joins to "abc".
    save(folder, "two_pieces", Bytes{4, 0, 1, 'a', 'b', 3, 0, 0, 'c'});
    save(folder, "empty_first", Bytes{2, 0, 1, 3, 0, 0, 'x'});
}

// Automation files: one with every key but the session file, and the presses whose
// phase is read from a text of its own (a short one and one of 20 digits).
void vso_auto_file_seeds(const fs::path& folder) {
    const std::string all =
        "# host\nrole = host\nport = 0x5000\naddress = 127.0.0.1:20480\ncode = ABCDEFGH\nname = Anna\n"
        "computer = 1\nchange_after = 1\nchange_team = 3@40; 1@40, 8@35\nleave = battle\nrematch = 2\nagain = 1\n"
        "stall_tick = 0:1E\npresses = 1E:A, !14:B\nstall_ms = 700\nstall_live = 1\nstall_timeout = 3000\n"
        "not_responding = claim\npress_via = mouse, key\nend_press = key\nclosed_press = pad\nupnp = 0\n"
        "leave_hosting = 0\nshots = shots\nturbo = 1\ntimeout = 4000\nexpect_closed = 1\nsave_replay = 1\n"
        "seeds = 1A, 2b 3\n";
    save(folder, "all", Bytes(all.begin(), all.end()));
    // The text's length goes into the file name to keep the two apart: they become presses24 and
    // presses43.
    for (const std::string text : {"role = join\npresses=1:A\n", "role = join\npresses=00000000000000000001:A\n"})
        save(folder, "presses" + std::to_string(text.size()), Bytes(text.begin(), text.end()));
    // Lines of blanks before CR LF, and the longest line there may be.
    const std::string lines = "  \r\n\t\n   \r\nname = " + std::string(504, 'n') + "\r\nrole = join\r\n";
    // The name line is 7 bytes of key and 504 of value, 511 before its CR LF.
    save(folder, "lines", Bytes(lines.begin(), lines.end()));
    // A comment of 511 bytes and two CRs with a key after them on the same line; a zero
    // byte inside a line; hexadecimal numbers with a sign, one after a vertical tab.
    const std::string hidden = "role = host\n#" + std::string(510, 'c') + "\r\rrole = join\n";
    save(folder, "hidden_key", Bytes(hidden.begin(), hidden.end()));
    // The zero byte is added as a char, since a single literal would be cut off at it and lose the
    // role line.
    const std::string zero = std::string("role = host\nname = a") + '\0' + "\nrole = join\n";
    save(folder, "zero_byte", Bytes(zero.begin(), zero.end()));
    // Sixteen F digits fill 64 bits, and negating that value in unsigned 64-bit arithmetic gives
    // 1, so a reader that lets the sign through ends up with a small, believable number.
    for (const std::string value : {"presses = -FFFFFFFFFFFFFFFF:A", "stall_tick = 0:-FFFFFFFFFFFFFFFF",
                                    "seeds = \v-FFFFFFFFFFFFFFFF", "rematch = -0x1"}) {
        const std::string text = "role = join\n" + value + "\n";
        // The part before the first blank is the key, which differs in each of the four, so the
        // files do not overwrite one another.
        save(folder, "signed_" + value.substr(0, value.find(' ')), Bytes(text.begin(), text.end()));
    }
}

// A recording of two ticks in a row: three identical models of two meshes drawn
// in another order and moved, and then the same with matrices of infinities
// (but for a moved translation), whose costs are no number.
void framegen_offline_seeds(const fs::path& folder) {
    // Makes one tick of six records, two meshes for each model in the given order. A fill of 0
    // stands for ordinary matrices; any other value goes into all twelve elements.
    auto tick = [](int32_t number, const int (&order)[3], float dx, float fill) {
        PairsTick t;
        t.header.tick = number;
        t.header.flags = kTickInterpolated | kTickWalked;
        int32_t ordinal = 0;
        for (int model : order)
            for (uint16_t mesh = 0; mesh < 2; ++mesh) {
                FramegenPairRecord r{};
                r.index = static_cast<uint32_t>(t.records.size());
                // The key depends on the mesh alone, so the three models share 0x1000 and 0x1001
                // and cannot be told apart by it.
                r.context_key = 0x1000u + mesh;
                r.matrix_id = 0;
                // This is the model's number, not its place in the drawing order, so a model keeps
                // it when the next tick draws in reverse. index and draw_ordinal follow the
                // drawing order instead.
                r.occurrence = static_cast<uint16_t>(model);
                r.kind = static_cast<uint8_t>(FramegenKind::Position);
                r.value_count = kPositionValues;
                r.matched_partner = -1;
                for (int i = 0; i < 12; ++i) r.values[i] = fill;
                // Elements 0, 5 and 10 are the diagonal of a matrix of three rows of four, which
                // makes it an identity.
                if (fill == 0) r.values[0] = r.values[5] = r.values[10] = 1;
                // Element 3 is the x translation: model 2, mesh 1 and dx 0.1 give 16 + 0.5 + 0.1 =
                // 16.6. With a fill of infinity it is set only when dx is not 0, so the first
                // broken tick is infinite throughout and the second has finite translations.
                if (fill == 0 || dx != 0) r.values[3] = 8.0f * model + 0.5f * mesh + dx;
                r.draw_ordinal = ordinal++;
                t.records.push_back(r);
            }
        t.header.matrix_writes = static_cast<uint32_t>(t.records.size());
        return t;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Models stand 8 apart and move by only 0.1, so each is far nearer to its own earlier place
    // than to a neighbour's, though the drawing order is reversed.
    const std::vector<PairsTick> moved = {tick(1, {0, 1, 2}, 0, 0), tick(2, {2, 1, 0}, 0.1f, 0)};
    // Infinity minus infinity is NaN, which compares false with everything, so a search for the
    // smallest cost gets no usable order from these.
    const std::vector<PairsTick> broken = {tick(1, {0, 1, 2}, 0, inf), tick(2, {2, 1, 0}, 0.1f, inf)};
    for (const auto& [name, ticks] : {std::pair{"moved", moved}, std::pair{"infinite", broken}}) {
        const Bytes bytes = pairs_file_build(ticks, static_cast<uint32_t>(ticks.size()));
        save(folder, name, bytes);
    }
}

void card_seeds(const fs::path& folder, const fs::path& work) {
    namespace card = platform::card;
    save(folder, "gci", with_prefix(1, card_test::make_gci("GQWE", "Z9", "save", 2)));
    const fs::path image = work / "card.raw";
    // The image begins as an empty file, even if an earlier run left one at this path.
    card_test::write_bytes(image, {});
    card::CardRawFile c;
    c.init("GQWE", "Z9");
    c.open(image);
    // A result of 0 means success. The raw seed is saved once the format works: if create fails,
    // the seed is still a formatted card, only without a file on it.
    if (c.format(0, 4, 0) == 0) {
        card::CardFileHandle handle;
        std::vector<uint8_t> data(card::kCardBlockSize, 0x5A);
        if (c.create("save", card::kCardBlockSize, handle) == 0) {
            c.write(handle, data.data(), data.size());
            c.close(handle);
        }
        // Must come before read_file, since the seed is taken from the file on disk and not from
        // c.
        c.commit();
        save(folder, "raw", with_prefix(0, read_file(image)));
    }
    // Runs on the failed path too, and before main deletes the work folder; Windows would refuse
    // to delete an image that is still open.
    c.close_card();
}

void binding_seeds(const fs::path& folder, const fs::path& work) {
    namespace pad = platform::pad;
    PadKeyMapping keys[kPadPortCount];
    for (auto& mapping : keys) mapping = pad::default_key_mapping();
    // The seed is the file that the program's own writer leaves in the work folder, read back byte
    // for byte.
    if (pad::save_keyboard_bindings(work, keys))
        save(folder, "keyboard", with_prefix(0, read_file(work / pad::kKeyBindingFileName)));
    const pad::ControllerIdentity pads[2] = {
        {"Fuzz Pad", 0x1234, 0x5678, 1, 0, false},
        {"GameCube Adapter", pad::kGcAdapterVendor, pad::kGcAdapterProduct, 1, 2, true}};
    // form is both the seed's first byte and, less one, the index into pads. It starts at 1
    // because 0 marks the keyboard file.
    for (uint8_t form = 1; form <= 2; ++form) {
        const pad::ControllerIdentity& identity = pads[form - 1];
        PadControllerMapping mapping = pad::default_controller_mapping(identity);
        if (pad::save_controller_mapping(work, identity, mapping)) {
            // The name must be built from the same identity that was just saved. With another one
            // read_file would find nothing and the seed would be its first byte alone.
            const fs::path file = work / pad::controller_file_name(identity.name, identity.vendor, identity.product);
            save(folder, "controller" + std::to_string(form), with_prefix(form, read_file(file)));
        }
    }
}

// Textures: every format at 32 x 32 with a short mip chain and at 6 x 5 with
// one level, with and without the device features.
void texture_seeds(const fs::path& folder) {
    for (uint8_t format = 0; format < 15; ++format) {
        // A step of 3 gives just two values, 0 and 3: both low bits clear, then both set.
        for (uint8_t features = 0; features < 4; features += 3) {
            for (const auto& [width, height, mips] : {std::tuple{32, 32, 3}, std::tuple{6, 5, 1}}) {
                Bytes seed = {format, uint8_t(width), 0, uint8_t(height), 0, uint8_t(mips), features, 0x41};
                // Six bytes a pixel: 6144 for 32 x 32, more than the 5376 that its three levels
                // (1024 + 256 + 64 pixels) take at four bytes each.
                const size_t payload = size_t(width) * height * 6;
                // 37 is odd, so the pattern passes through all 256 byte values before it repeats;
                // adding the format shifts it from one format to the next.
                for (size_t i = 0; i < payload; ++i) seed.push_back(uint8_t(i * 37 + format));
                save(folder, "f" + std::to_string(format) + "_" + std::to_string(features) + "_" +
                                 std::to_string(width), seed);
            }
        }
    }
}

// DDS files of every accepted kind, with and without chains, and PNG files of
// each colour type, each behind the limit byte of the target.
void image_file_seeds(const fs::path& folder) {
    using test_images::DdsSpec;
    // The bgra masks put blue in the lowest byte, so a pixel lies in the file as B, G, R, A. The
    // two dx10 rows give their format by DXGI number, and the ASTC picture is a single 10 x 10
    // block.
    const std::pair<const char*, DdsSpec> dds[] = {
        {"rgba_chain", DdsSpec{.width = 16, .height = 8, .mip_count = 5}},
        {"bgra", DdsSpec{.width = 4, .height = 4, .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}}},
        {"dxt1", DdsSpec{.width = 8, .height = 8, .mip_count = 4, .fourcc = test_images::fourcc("DXT1")}},
        {"dxt5", DdsSpec{.width = 8, .height = 8, .fourcc = test_images::fourcc("DXT5")}},
        {"ati2", DdsSpec{.width = 4, .height = 4, .fourcc = test_images::fourcc("ATI2")}},
        {"dx10_bc7", DdsSpec{.width = 8, .height = 8, .mip_count = 4, .dx10 = true, .dxgi_format = 98}},
        {"dx10_astc", DdsSpec{.width = 10, .height = 10, .dx10 = true, .dxgi_format = 178}},
    };
    for (const auto& [name, spec] : dds) {
        // All kinds get the same pixel data, made for a 16 x 16 chain of five levels, whatever
        // size and format their header states.
        save(folder, name, with_prefix(4, test_images::dds_file(spec, test_images::rgba_chain(16, 16, 5))));
    }
    save(folder, "png_rgba", with_prefix(0, test_images::png_file({.width = 5, .height = 3},
                                                                  test_images::rgba_chain(5, 3, 1))));
    // Four pixels of one 16-bit sample each are 8 bytes, the size of the data passed here.
    save(folder, "png_grey16",
         with_prefix(0, test_images::png_file({.width = 2, .height = 2, .bit_depth = 16,
                                               .colour_type = PNG_COLOR_TYPE_GRAY}, Bytes(8, 0x80))));
    // At 2 bits a pixel, a row of four is one byte: 0x1B is the indices 0, 1, 2, 3 and 0xE4 the
    // same in reverse.
    test_images::PngSpec palette{.width = 4, .height = 2, .bit_depth = 2, .colour_type = PNG_COLOR_TYPE_PALETTE,
                                 .interlace = PNG_INTERLACE_ADAM7};
    palette.palette = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Alpha for the first two palette entries only; PNG takes entries without one as opaque.
    palette.transparency = {0, 200};
    save(folder, "png_palette_trns", with_prefix(0, test_images::png_file(palette, {0x1B, 0xE4})));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <folder>\n");
        return 2;
    }
    const fs::path root = argv[1];
    const fs::path work = root / "work";
    // Must come before the card and binding seeds, which write their files into this folder. It
    // also creates the root if needed.
    fs::create_directories(work);
    gx_seeds(root / "gx_display_list");
    disc_tree_seeds(root / "disc_tree");
    settings_seeds(root / "settings_file");
    card_seeds(root / "card", work);
    binding_seeds(root / "binding_file", work);
    texture_seeds(root / "texture");
    image_file_seeds(root / "image_file");
    mods_toml_seeds(root / "mods_toml");
    mods_content_seeds(root / "mods_content");
    manifest_seeds(root / "manifest");
    session_fragments_seeds(root / "session_fragments");
    vso_auto_file_seeds(root / "vso_auto_file");
    framegen_offline_seeds(root / "framegen_offline");
    // The same recordings serve two targets, so a change to them reaches both folders.
    framegen_offline_seeds(root / "pairs_file");
    // Done last, so that the root is left with the target folders and no scratch files.
    fs::remove_all(work);
    return 0;
}
