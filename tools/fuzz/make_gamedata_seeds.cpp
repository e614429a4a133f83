// Seeds for the game-data fuzz targets: the test disc's main.dol, its cut-scene
// block, its font, its prop model, the test models, sound packs and cache rows,
// one folder per target.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "game/sbl/jobj.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/gamedata/events.h"
#include "port/core/src/gamedata/save_convert.h"
#include "platform/base/byte_order.h"
#include "platform/gx/pipeline_config.h"
#include "tests/support/sbl_archive_writer.h"
#include "tests/support/sbl_model_fixture.h"
#include "tools/testdisc/model_archive.h"
#include "tools/testdisc/monster_models.h"
#include "tools/testdisc/scenery.h"
#include "tools/testdisc/sound_packs.h"
#include "tools/testdisc/test_disc.h"

namespace {

namespace fs = std::filesystem;

void save(const fs::path& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_gamedata_seeds <folder>\n");
        return 2;
    }
    const fs::path root = argv[1];
    const std::vector<uint8_t> dol = testdisc::build_main_dol();
    save(root / "gamedata_dol", "test_disc", dol);
    events_read_image(dol.data(), dol.size());
    std::vector<uint8_t> block(kEventsRawMax);
    block.resize(events_copy_block(block.data(), block.size()));
    save(root / "gamedata_events", "plain", block);
    doldata_read_all(dol.data(), dol.size());
    const uint8_t* font = doldata_font_tpl();
    std::vector<uint8_t> tpl = {0x80, 0, 0, 0};
    if (font != nullptr) tpl.insert(tpl.end(), font, font + kFontBytes);
    save(root / "gamedata_tpl", "font", tpl);
    // Version 1 and 2 saves with their checksums; the converter's own output for a current one.
    for (int version = 1; version <= 2; ++version) {
        const SaveLayout layout = save_layout(version, 0);
        std::vector<uint8_t> file(kSaveHeaderBytes + layout.data, 0);
        platform::store_le16(file.data() + 0x4202, uint16_t(version));
        for (size_t k = 0; k < layout.data; k += 37) file[kSaveHeaderBytes + k] = uint8_t(k);
        platform::store_le16(file.data() + 0x4200, save_checksum_data(file.data() + kSaveHeaderBytes, layout.data));
        save(root / "gamedata_save", "version" + std::to_string(version), file);
    }
    // A small archive: a public "root" structure pointing at a second one.
    std::vector<uint8_t> archive(32 + 80 + 4 + 8 + 5, 0);
    platform::store_be32(archive.data(), uint32_t(archive.size()));
    platform::store_be32(archive.data() + 4, 80);
    platform::store_be32(archive.data() + 8, 1);
    platform::store_be32(archive.data() + 12, 1);
    platform::store_be32(archive.data() + 32 + 8, 40);
    platform::store_be32(archive.data() + 32 + 80, 8);
    platform::store_be32(archive.data() + 32 + 84, 0);
    platform::store_be32(archive.data() + 32 + 88, 0);
    std::memcpy(archive.data() + 32 + 92, "root", 5);
    save(root / "gamedata_archive", "two", archive);
    save(root / "gamedata_props", "disc_prop", testdisc::build_prop_model());
    save(root / "gamedata_texref", "disc_prop", testdisc::build_prop_model());
    // A model whose first image is a slot filled from its second, through the
    // texref target's disc, whose scenery piece is the input itself.
    testdisc::ModelArchiveBuilder b;
    const uint32_t joint = b.joint();
    const uint32_t dobj = b.mesh(joint);
    const uint32_t slot = b.image(8, 8, 14);
    b.texture(dobj, slot);
    b.texture(dobj, b.image(8, 8, 14, 0, 0, 0x5A));
    b.model_set(joint);
    b.texture_refs({{slot, "local:0:0", 1}});
    save(root / "gamedata_texref", "self_reference", b.finish());
    // Model archives for the model path: the choice byte, then the archive.
    for (const auto& [name, model] : {std::pair{"skinned", sbl_skinned_model_archive()},
                                      std::pair{"shape_set", sbl_shape_set_model_archive()}}) {
        std::vector<uint8_t> input = {0x00};
        input.insert(input.end(), model.begin(), model.end());
        save(root / "model", name, input);
    }
    // A texture animation that switches the layer to a palette image of each
    // palette format (C4, C8, C14X2) with the palette its palette track puts in
    // force; the choice byte starts it at frame 4, a step before the switch.
    for (const auto& [name, format] : {std::pair{"texture_anim_c4", 8u}, std::pair{"texture_anim_c8", 9u},
                                       std::pair{"texture_anim_c14x2", 10u}}) {
        const std::vector<uint8_t> model =
            sbl_texture_anim_archive(false, [format = format](SblArchiveWriter& w, const SblTexAnimParts& p) {
                w.u32(p.images[1] + 0x08, format);
            });
        std::vector<uint8_t> input = {0x04};
        input.insert(input.end(), model.begin(), model.end());
        save(root / "model", name, input);
    }
    // The same as a scene archive, whose model sets the slot's checks take whole.
    {
        const std::vector<uint8_t> model = sbl_texture_anim_archive(true);
        std::vector<uint8_t> input = {0x04};
        input.insert(input.end(), model.begin(), model.end());
        save(root / "model", "scene_texture_anim", input);
    }
    // No joint, and an animation tree of each kind whose node is its own child.
    for (const auto& [name, size] : {std::pair{"model_anim", 0x14u}, std::pair{"model_matanim", 0x0Cu},
                                     std::pair{"model_shapeanim", 0x0Cu}}) {
        SblArchiveWriter w;
        const uint32_t node = w.reserve(size);
        w.pointer(node, node);  // its child
        w.add_public(name, node);
        std::vector<uint8_t> input = {0x00};
        const std::vector<uint8_t> archive = w.finish();
        input.insert(input.end(), archive.begin(), archive.end());
        save(root / "model", std::string("jointless_looping_") + (name + 6), input);
    }
    // Sixty-four joints under one: the first a path of two points that the second
    // follows, the other 62 sharing one list of 65 curves, so that the animation
    // loads 4031 curves, just under what one may load.
    {
        SblArchiveWriter w;
        const uint32_t name = w.add_string("sbl_jobj");
        auto joint = [&] {
            const uint32_t j = w.reserve(0x40);
            w.pointer(j, name);
            for (uint32_t i = 0; i < 3; ++i) w.f32(j + 0x20 + 4 * i, 1.0f);
            return j;
        };
        const uint32_t top = joint(), anim_top = w.reserve(0x14);
        auto curve_list = [&](uint32_t n, uint8_t track, uint32_t keys, uint32_t key_bytes) {
            const uint32_t aobj = w.reserve(0x10);
            w.f32(aobj + 0x04, 10.0f);
            uint32_t link = aobj + 0x08;
            for (uint32_t i = 0; i < n; ++i) {
                const uint32_t curve = w.reserve(0x14);
                w.u8(curve + 0x0C, track);
                if (keys != 0) {
                    w.u32(curve + 0x04, key_bytes);
                    w.pointer(curve + 0x10, keys);
                }
                w.pointer(link, curve);
                link = curve;
            }
            return aobj;
        };
        uint8_t line[] = {0x12, 0, 0, 0, 0, 10, 0, 0, 0, 0, 10};
        const float from = 0.0f, to = 1.0f;
        std::memcpy(line + 1, &from, 4);  // floats, low byte first
        std::memcpy(line + 6, &to, 4);
        const uint32_t keys = w.add_bytes(line, sizeof(line));
        const uint32_t shared = curve_list(65, 5, keys, sizeof(line));
        uint32_t previous = 0, previous_anim = 0, path = 0;
        for (uint32_t i = 0; i < 64; ++i) {
            const uint32_t j = joint(), a = w.reserve(0x14);
            w.pointer(i == 0 ? top + 0x08 : previous + 0x0C, j);
            w.pointer(i == 0 ? anim_top + 0x00 : previous_anim + 0x04, a);
            if (i == 0) {
                const uint32_t points = w.reserve(4 * 12), spline = w.reserve(0x18);
                w.f32(points + 12, 10.0f);
                w.u16(spline + 0x02, 2);
                w.pointer(spline + 0x08, points);
                w.u32(j + 0x04, JOBJ_PATH_SPLINE);
                w.pointer(j + 0x10, spline);
                path = j;
            } else if (i == 1) {
                const uint32_t follow = curve_list(1, 4, keys, sizeof(line));
                w.pointer(follow + 0x0C, path);
                w.pointer(a + 0x08, follow);
            } else {
                w.pointer(a + 0x08, shared);
            }
            previous = j;
            previous_anim = a;
        }
        w.add_public("model_joint", top);
        w.add_public("model_anim", anim_top);
        std::vector<uint8_t> input = {0x00};
        const std::vector<uint8_t> archive = w.finish();
        input.insert(input.end(), archive.begin(), archive.end());
        save(root / "model", "shared_curves_and_path", input);
    }
    // Scene archives for a model slot: two model sets, one of a joint with an animation
    // tree, one without a joint; then the set without a joint whose tree of each kind
    // has a node that is its own child.
    auto scene = [](SblArchiveWriter& w, const std::vector<uint32_t>& sets) {
        const uint32_t models = w.reserve(4 * static_cast<uint32_t>(sets.size() + 1));
        for (size_t i = 0; i < sets.size(); ++i) w.pointer(models + 4 * static_cast<uint32_t>(i), sets[i]);
        const uint32_t data = w.reserve(0x10);
        w.pointer(data, models);
        w.add_public("scene_data", data);
        std::vector<uint8_t> input = {0x00};
        const std::vector<uint8_t> archive = w.finish();
        input.insert(input.end(), archive.begin(), archive.end());
        return input;
    };
    {
        SblArchiveWriter w;
        const uint32_t joint = w.reserve(0x40);
        w.pointer(joint, w.add_string("sbl_jobj"));
        w.u32(joint + 0x04, 1u << 28);
        for (uint32_t i = 0; i < 3; ++i) w.f32(joint + 0x20 + 4 * i, 1.0f);
        const uint32_t anim = w.reserve(0x14), list = w.reserve(8);
        w.pointer(list, anim);
        const uint32_t with_joint = w.reserve(0x10), without = w.reserve(0x10);
        w.pointer(with_joint, joint);
        w.pointer(with_joint + 0x04, list);
        w.pointer(without + 0x04, list);
        save(root / "model", "scene_two_sets", scene(w, {with_joint, without}));
    }
    for (const auto& [name, list_at, size] : {std::tuple{"anim", 0x04u, 0x14u}, std::tuple{"matanim", 0x08u, 0x0Cu},
                                              std::tuple{"shapeanim", 0x0Cu, 0x0Cu}}) {
        SblArchiveWriter w;
        const uint32_t node = w.reserve(size), list = w.reserve(8), set = w.reserve(0x10);
        w.pointer(node, node);
        w.pointer(list, node);
        w.pointer(set + list_at, list);
        save(root / "model", std::string("scene_jointless_looping_") + name, scene(w, {set}));
    }
    // Scene archives whose sets play their animations on joints other than their
    // own, or have none to play them on: a set without a joint first and in the
    // middle, a chain of sets below the first one's joint (the second set's
    // texture animation, or the switch between its two animations, safe only on
    // its own joint's palette), one that ends before its last set, and props
    // groups of two and three. The choice byte starts each animation at frame 4,
    // a step before the texture animation's switch.
    {
        using J = SblSceneSet::Joint;
        using A = SblSceneSet::Anim;
        const std::pair<const char*, std::vector<uint8_t>> scenes[] = {
            {"scene_jointless_first_set",
             sbl_scene_sets_archive({{J::none, A::texture_without_palette}, {J::skinned, A::none}}, false)},
            {"scene_jointless_middle_set",
             sbl_scene_sets_archive(
                 {{J::skinned, A::texture}, {J::none, A::texture_without_palette}, {J::skinned, A::texture}}, true)},
            {"scene_chained_sets",
             sbl_scene_sets_archive(
                 {{J::placement, A::none}, {J::own_palette, A::texture_without_palette}, {J::bare, A::none}}, false)},
            {"scene_chained_sets_switch",
             sbl_scene_sets_archive(
                 {{J::placement, A::none}, {J::own_palette, A::texture_then_image}, {J::bare, A::none}}, false)},
            {"scene_props_set_switch",
             sbl_scene_sets_archive({{J::own_palette, A::texture_then_image}, {J::skinned, A::none}}, true)},
            {"scene_chained_sets_safe",
             sbl_scene_sets_archive({{J::placement, A::none}, {J::skinned, A::texture}, {J::bare, A::none}}, false)},
            {"scene_chain_ends", sbl_scene_sets_archive({{J::bare, A::none}, {J::skinned, A::texture}}, false)},
            {"scene_props_three_sets",
             sbl_scene_sets_archive(
                 {{J::skinned, A::texture}, {J::own_palette, A::texture_without_palette}, {J::skinned, A::texture}},
                 true)},
        };
        for (const auto& [name, model] : scenes) {
            std::vector<uint8_t> input = {0x04};
            input.insert(input.end(), model.begin(), model.end());
            save(root / "model", name, input);
        }
    }
    // Scene archives with a camera, which the target starts: the test disc's showcase
    // model and the tests' camera with references, targets and two-curve animations.
    // The choice byte asks for frame 0 at rate 1.
    for (const auto& [name, model] :
         {std::pair{"scene_showcase_camera", testdisc::build_monster_model(testdisc::kShowcaseMember, true)},
          std::pair{"scene_camera", sbl_camera_scene_archive()}}) {
        std::vector<uint8_t> input = {0x20};
        input.insert(input.end(), model.begin(), model.end());
        save(root / "model", name, input);
    }
    // The tests' camera with its three animations' first curves on one stream of
    // slope keys that read no bytes, 65536 to each three-byte opcode.
    {
        std::vector<uint8_t> keys;
        for (int i = 0; i < 4000; ++i) keys.insert(keys.end(), {0xF5, 0xFF, 0x7F});
        const std::vector<uint8_t> model = sbl_camera_scene_archive([&](SblArchiveWriter& w, const SblCameraParts& p) {
            const uint32_t stream = w.add_bytes(keys.data(), static_cast<uint32_t>(keys.size()));
            for (const uint32_t curve : {p.camera_curve, p.eye_curve, p.interest_curves[0]}) {
                w.u32(curve + 0x04, static_cast<uint32_t>(keys.size()));
                w.u8(curve + 0x0E, 0x01);  // the slope format: no bytes, 0.0
                w.pointer(curve + 0x10, stream);
            }
        });
        std::vector<uint8_t> input = {0x20};
        input.insert(input.end(), model.begin(), model.end());
        save(root / "model", "scene_camera_slope_runs", input);
    }
    // Sound packs: choices, the group pack's size, the group pack, the stream pack.
    auto sound_input = [](std::vector<uint8_t> choices, const std::vector<uint8_t>& group,
                          const std::vector<uint8_t>& stream) {
        choices.resize(12);
        platform::store_le32(choices.data() + 8, uint32_t(group.size()));
        choices.insert(choices.end(), group.begin(), group.end());
        choices.insert(choices.end(), stream.begin(), stream.end());
        return choices;
    };
    save(root / "sound", "test_disc",
         sound_input({188, 0, 5, 0, 0, 0, 1, 1}, testdisc::test_disc_group_pack(), testdisc::test_disc_stream_pack()));
    testdisc::PackSound loop{};
    loop.loop = 1;
    testdisc::PackStream music{};
    music.channel.frames = 0x2000;
    save(root / "sound", "banks_and_streams",
         sound_input({5, 5, 6, 0, 1, 0, 1, 1},
                     testdisc::group_pack({{5, testdisc::PackBank{{testdisc::PackSound{}, loop}}},
                                           {6, testdisc::PackBank{{loop}}}}),
                     testdisc::stream_pack({{2, music}, {3, music}})));
    // Cache rows: a GX configuration that draws positions and a clear row; a raw blob.
    platform::gx::PipelineConfig config;
    config.shader.tev_stage_count = 1;
    config.shader.vertex_size = 12;
    config.shader.attrs[9] = {.input_type = 1, .component_count = 3, .component_type = 4};
    std::vector<uint8_t> rows = {0};
    const uint16_t gx_length = sizeof config - 8;
    rows.insert(rows.end(), {1, 0, uint8_t(gx_length), uint8_t(gx_length >> 8)});
    const auto* config_bytes = reinterpret_cast<const uint8_t*>(&config);
    rows.insert(rows.end(), config_bytes + 8, config_bytes + sizeof config);
    rows.insert(rows.end(), {0, 0, 0, 0});
    save(root / "cache_db", "pipelines", rows);
    std::vector<uint8_t> blob = {1, 3, 'k', 'e', 'y', 4, 0, 0, 0, 0, 4, 0, 1, 2, 3, 4};
    save(root / "cache_db", "blobs", blob);
    return 0;
}
