// The "effect skins" group: skins and module choices of mods. The picture
// conversion into GX tiles, the table checks of the scan, the installed choices
// (skins, basic and special modules, new monsters after their donors), which
// running effect gets a skin, the remap of its textures and the tint of the
// prims it draws; with no mods, nothing of it is left.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/effect/effect_skin_slots.h"
#include "port/core/src/game/effect/effect_textures.h"
#include "port/core/src/game/host/os_layer.h"
#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/gamedata/tpl.h"
#include "port/src/gamedata/png_codec.h"
#include "port/src/mods/effect_skins.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_install.h"
#include "port/src/mods/mod_set.h"
#include "port/src/mods/moddata_schema.h"
#include "port/src/mods/new_monsters.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_mods.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/system/file_helpers.h"
#include "port/src/system/os_services.h"

namespace {

// The low 12 bits of a monster's fx field hold its special-attack module number. The value with
// all 12 bits set, 0xFFF, stands for no module.
constexpr int32_t kFxModuleMask = 0x0FFF;
constexpr int32_t kFirstNewMonster = 187;
constexpr int32_t kSceneOutside = 8;
constexpr int32_t kSceneBattle = 3;
// Both masks fit bit 8 * side + slot: side 1, slot 2 gives bit 10, which is 0x400, and side 0,
// slot 0 gives bit 0. They must agree with the battle_monster(side, slot) calls that place the
// test units.
constexpr MonsterMask kSide1Slot2 = 0x400;
constexpr MonsterMask kSide0Slot0 = 0x001;
constexpr int32_t kKindBasic = 0, kKindSpecial = 1;
constexpr int32_t kBattleEffects = 4;
constexpr int32_t kSkinTextureNumber = 45;
constexpr uint32_t kFormatRgba8 = 6;
constexpr uint32_t kMipFilterFirst = 2;  // GX filters from 2 on sample mipmaps
constexpr int32_t kModelCopyTarget = 3, kScreenCopyTarget = 0;
constexpr uint32_t kCommandBits = 0x9000;
constexpr uint32_t kTagLowBits = 0x0FFF;
constexpr uint32_t kTableShift = 12;
constexpr size_t kScratchPrims = 0x1000;
// A prim starts with its tag at byte 0 and its program at byte 8, so the first colour follows at
// 16. make_prim and colour rely on this layout.
constexpr size_t kColourAt = 16;

struct Picture {
    int32_t width, height;
    std::vector<uint8_t> rgba;
};

// Each channel encodes something different, so a swapped axis or channel shows up in the bytes:
// red is 16 * x, green is 16 * y, blue is fixed and alpha is 200 + x. Texel (1, 0) is therefore R
// 16, G 0, B 7, A 201. The formulas stay within a byte only while both sides are at most 16.
Picture test_picture(int32_t width, int32_t height) {
    Picture p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* px = &p.rgba[(static_cast<size_t>(y) * width + x) * 4];
            px[0] = static_cast<uint8_t>(16 * x);
            px[1] = static_cast<uint8_t>(16 * y);
            px[2] = 7;
            px[3] = static_cast<uint8_t>(200 + x);
        }
    return p;
}

// Returns an empty vector when encoding fails, which write_mods checks for. The encoder's buffer
// is released with free, so the bytes are copied into the vector first.
std::vector<uint8_t> as_png(const Picture& p) {
    uint8_t* out = nullptr;
    size_t size = 0;
    if (!png_encode_rgba(p.rgba.data(), static_cast<uint32_t>(p.width), static_cast<uint32_t>(p.height), &out, &size))
        return {};
    std::vector<uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

bool has(const char* text, const char* piece) { return std::strstr(text, piece) != nullptr; }

// A skin picture read back; fills text with the refusal.
bool png_to_gx(const std::vector<uint8_t>& png, std::vector<uint8_t>* tiles, int32_t* width, int32_t* height,
               char* text, size_t size) {
    // Only a result of 1 counts as success. The messages in text are therefore inspected after a
    // false return.
    return effect_skin_png_load(png.data(), png.size(), tiles, width, height, text, size) == 1;
}

void pictures(SelftestReporter& report) {
    const Picture small = test_picture(8, 4);
    // RGBA8 takes four bytes per texel in both layouts, so the tiles need exactly as much room as
    // the source: 8 * 4 * 4 = 128 bytes, or two blocks of 64.
    std::vector<uint8_t> tiles(small.rgba.size());
    skin_rgba_to_gx(small.rgba.data(), small.width, small.height, tiles.data());
    const uint8_t* t = tiles.data();
    // Texel (0, 0) has alpha 200 and red 0, giving C8 00; texel (1, 0) gives C9 10. The green and
    // blue pairs of the same block begin 32 bytes later, where row 0 has green 0 and blue 7.
    report.check(t[0] == 0xC8 && t[1] == 0x00 && t[2] == 0xC9 && t[3] == 0x10 && t[32] == 0x00 && t[33] == 0x07 &&
                     t[34] == 0x00 && t[35] == 0x07,
                 "pictures: RGBA8 tiles hold (A, R) pairs, then (G, B) pairs, texels in row order");
    // A block row has four texels of two bytes, so row 1 starts at byte 8 and its green, 16, is at
    // byte 40. Texel (4, 0) opens the second block with alpha 204 (CC) and red 64 (40).
    report.check(t[8] == 0xC8 && t[9] == 0 && t[40] == 0x10 && t[64] == 0xCC && t[65] == 0x40 && t[96] == 0,
                 "pictures: the second row of a block follows its first; the second 4x4 block starts at byte 64");
    report.check(png_available() == 1, "pictures: this build reads PNG files (libpng of Platform)");
    std::vector<uint8_t> back;
    int32_t width = 0, height = 0;
    char text[200];
    // Comparing with the tiles converted directly from the raw pixels covers the whole path:
    // encoding, decoding and tiling must all keep every byte.
    report.check(png_to_gx(as_png(small), &back, &width, &height, text, sizeof text) && width == 8 && height == 4 &&
                     back.size() == 128 && back == tiles,
                 "pictures: a PNG becomes the same GX texture");
    report.check(!png_to_gx(as_png(test_picture(6, 8)), &back, &width, &height, text, sizeof text) &&
                     has(text, "power of two"),
                 "pictures: a picture whose sides are not powers of two is refused");
    const char gif[] = "GIF89a....";
    // The length of 10 takes the visible characters and leaves out the string's terminating zero.
    const std::vector<uint8_t> not_png(gif, gif + 10);
    report.check(!png_to_gx(not_png, &back, &width, &height, text, sizeof text) && has(text, "not a PNG"),
                 "pictures: a file that is not a PNG is refused");
}

// The refused special-attack module numbers: 5 and 300 are in no table of the retail disc, but a
// disc whose own monster or skill table uses one (the synthetic test disc's use many numbers)
// makes it a special-attack module there; the next number no table uses stands in for it.
struct RefusedModules {
    int32_t monster = 5;
    int32_t skill = 300;
};

// Searches upwards from the given number for the first one that the module check rejects. The loop
// ends before 4095 because that is 0xFFF, the accepted value for no module, which could never
// provoke a refusal. If every number is taken, the starting number comes back.
int32_t unused_module(int32_t from) {
    for (int32_t n = from; n < 4095; ++n)
        if (!moddata_check_special_module(n)) return n;
    return from;
}

RefusedModules refused_modules() { return {unused_module(5), unused_module(300)}; }

// Writes three mods under sk: "skins" with valid tables, "bad" with one mistake per table, and
// "zlater", which overrides one field of a skin from the first. The numbers and names used here
// are the ones that the later checks expect, so change both together.
void write_mods(SelftestReporter& report, const SelftestModsContext& c, const RefusedModules& refused) {
    // The 16x8 size differs from the 64x64 game texture in remap, which lets that check tell the
    // two apart.
    const std::vector<uint8_t> beam = as_png(test_picture(16, 8));
    selftest_write_file(c, "sk/skins/art/beam.png", beam.data(), beam.size());
    report.check(!beam.empty(), "format: the test picture is written (16x8)");
    // Monster 1 names a skin that no mod defines. This is deliberate: the scan must accept it, and
    // the install must then leave the monster without a skin. Monster 0 combines a skin with a
    // foreign basic module, which the keying checks build on.
    selftest_write_text(c, "sk/skins/data/skins.toml",
                        "[effect_skin.blue_flame]\ntexture.45 = \"art/beam.png\"\ntint = [128, 255, 64]\nhue = 30\n"
                        "tint_screen = false\ntint_models = false\nspecial = false\n[effect_skin.plain]\n"
                        "tint = [255, 255, 255, 128]\ntint_models = true\n[monster.0]\neffect_skin = \"blue_flame\"\n"
                        "basic_effect = 172\n[monster.1]\neffect_skin = \"nobody_has_this\"\n[monster.2]\n"
                        "fx_module = 0xFFF\n[new_monster.skin_drake]\ndonor = 6\neffect_skin = \"plain\"\n"
                        "[new_monster.skin_twin]\ndonor = 0\n[new_monster.skin_own]\ndonor = 6\nbasic_effect = 12\n");
    // Each mistake has a skin table of its own, so one refused entry cannot hide the next. Texture
    // 66 is the first number past the allowed 0 to 65.
    selftest_write_text(c, "sk/bad/data/bad.toml",
                        "[effect_skin.b1]\ntexture.66 = \"x.png\"\n[effect_skin.b2]\ntexture = \"x.png\"\n"
                        "[effect_skin.b3]\ntint = [1, 2]\n[effect_skin.b4]\ntint = [300, 0, 0]\n[effect_skin.b5]\n"
                        "hue = 200\n[effect_skin.b6]\ntint_screen = 1\n[effect_skin.b7]\nsparkle = 3\n"
                        "[effect_skin.b13]\ntint_models = \"no\"\n");
    selftest_write_text(c, "sk/bad/data/bad1.toml",
                        "[effect_skin.b9]\ntexture.3 = \"missing.png\"\n[effect_skin.b10]\n"
                        "texture.4 = \"../escape.png\"\n[effect_skin.b11]\ntexture.5 = \"art/odd.png\"\n"
                        "[effect_skin.b12]\ntexture.6 = \"art/notpng.png\"\n");
    // This text is assembled at run time because the two refused module numbers depend on the
    // disc's tables. Basic module 187 is fixed, being one past the last valid number, 186.
    const std::string bad2 = "[monster.3]\neffect_skin = 5\n[monster.7]\neffect_skin = \"b 8\"\n[monster.4]\nfx_module = " +
                             std::to_string(refused.monster) + "\n[monster.5]\nbasic_effect = 187\n[skill.2]\nfx_module = " +
                             std::to_string(refused.skill) + "\n";
    selftest_write_text(c, "sk/bad/data/bad2.toml", bad2.c_str());
    selftest_write_text(c, "sk/bad/art/notpng.png", "this is not a picture");
    // 12 is a multiple of the 4-texel block side but not a power of two, so the picture would fill
    // whole tiles and is refused for its sides alone.
    const std::vector<uint8_t> odd = as_png(test_picture(12, 8));
    selftest_write_file(c, "sk/bad/art/odd.png", odd.data(), odd.size());
    report.check(!odd.empty(), "format: a picture with odd sides written");
    // Only tint_models is given. The tint that the first mod set for "plain" has to survive, since
    // new_monster_skin checks both values after the merge.
    selftest_write_text(c, "sk/zlater/data/later.toml", "[effect_skin.plain]\ntint_models = false\n");
}

// Passes only if every piece of text occurs in some refusal of the mod. It does not tie a message
// to a particular table, so each piece must be distinctive enough to identify its mistake.
bool refused_all(const ModCatalog* catalog, int32_t mod, std::initializer_list<const char*> pieces) {
    for (const char* piece : pieces)
        if (!selftest_mod_has_message(catalog, mod, kModRefused, piece)) return false;
    return true;
}

// A mod that was not found (a negative index) fails here as well, so a missing folder cannot pass
// for a mod without refusals.
bool no_refusal(const ModCatalog* catalog, int32_t mod) {
    ModInfo info{};
    return mod >= 0 && mods_catalog_get(catalog, mod, &info) && info.refused == 0;
}

int32_t skin_of(int32_t monster) { return effect_skin_of_monster(monster); }

// Checks the messages of the scan first, then installs the three mods and checks the result. The
// mods stay installed on return, and running depends on that.
void scan_and_install(SelftestReporter& report, const SelftestModsContext& c, const RefusedModules& refused) {
    ModCatalog* catalog = mods_scan((c.root + "/sk").c_str());
    const int32_t skins = selftest_mod_index(catalog, "skins");
    const int32_t bad = selftest_mod_index(catalog, "bad");
    report.check(skins >= 0 && bad >= 0, "scan: two synthetic skin mods found");
    report.check(no_refusal(catalog, skins),
                 "scan: a skin with a picture, a tint, a hue and flags, monster references and basic_effect pass");
    report.check(refused_all(catalog, bad,
                             {"texture needs the number of the image it replaces, 0 to 65",
                              "needs [r, g, b] or [r, g, b, a]", "must be an integer from 0 to 255",
                              "hue needs a number of degrees", "tint_screen needs true or false",
                              "has no member \"sparkle\""}),
                 "scan: a texture number outside 0..65 or missing, a short tint, a channel over 255, a hue outside "
                 "-180..180, a flag that is not a boolean and an unknown member are refused");
    report.check(refused_all(catalog, bad, {"tint_models needs true or false"}),
                 "scan: tint_models that is not a boolean is refused");
    report.check(refused_all(catalog, bad, {"missing.png does not exist", "not a usable path", "power of two",
                                            "not a PNG"}),
                 "scan: a missing picture, a path that leaves the mod, a picture whose sides are not powers of two and "
                 "a file that is not a PNG are refused");
    // The note records in the log which module numbers were really tested, because on such a disc
    // they differ from the usual 5 and 300.
    if (refused.monster != 5 || refused.skill != 300)
        report.note("effect skins: the disc's own tables use module 5 or 300; modules %d and %d stand in for them",
                    refused.monster, refused.skill);
    const std::string monster_refusal = "fx_module = " + std::to_string(refused.monster) + " is not a special-attack module";
    const std::string skill_refusal = "fx_module = " + std::to_string(refused.skill) + " is not";
    report.check(refused_all(catalog, bad,
                             {"effect_skin needs the name", "is not a skin name", "basic_effect = 187 is out of range",
                              monster_refusal.c_str(), skill_refusal.c_str()}),
                 "scan: a skin reference that is not a name, a special-attack module that Z_MODULE.MRG does not hold "
                 "(monster and skill card) and a basic-attack module past the archive are refused");

    // The order matters: "zlater" comes after "skins", so its tint_models = false wins. "bad" is
    // installed too, and the count of two skins below proves that none of its refused skins got
    // in.
    selftest_install_mods(catalog, "skins|bad|zlater", "", 1);
    const int32_t blue = effect_skin_find("blue_flame");
    report.check(effect_skin_count() == 2 && blue >= 0 && skin_of(0) == blue && skin_of(1) == -1 && skin_of(6) == -1,
                 "install: two skins; monster 0 uses blue_flame, a name no mod defines leaves monster 1 without one, "
                 "the others have none");
    // Monster 2 asked for 0xFFF, so all 12 module bits must be set in its definition. The pointer
    // is tested before use because the lookup can yield null.
    const MonsterDef* two = monster_def_get(2);
    report.check(MON_FX_B(0) == 172 && MON_FX_B(1) == 1 && MON_FX_B(6) == 6 && two &&
                     (two->fx & kFxModuleMask) == kFxModuleMask,
                 "install: basic_effect gives monster 0 module b172; the others keep their own; fx_module = 0xFFF "
                 "(none) is accepted");
    const int32_t drake = newmon_find("skin_drake");
    report.check(drake >= kFirstNewMonster && skin_of(drake) == effect_skin_find("plain") && MON_FX_B(drake) == 6,
                 "install: a new monster gets its skin; its basic attack is its donor's module");
    // Donor 0 was itself changed to module 172. The twin must show 172 and not 0, which proves
    // that donors are resolved after the changes to existing monsters are applied.
    const int32_t twin = newmon_find("skin_twin");
    report.check(twin >= kFirstNewMonster && MON_FX_B(twin) == 172 && skin_of(twin) == -1,
                 "install: a new monster follows its donor's module as a mod changed it (donor 0 -> b172); a donor's "
                 "skin is not inherited");
    const int32_t own = newmon_find("skin_own");
    report.check(own >= kFirstNewMonster && MON_FX_B(own) == 12 && MON_FX_B(6) == 6,
                 "install: a new monster's own basic_effect, the donor unchanged");
    // The catalog is needed only up to the install. The skins and new monsters are looked up by
    // name again later, after this release.
    mods_catalog_free(catalog);
}

// What the keying and tint checks change in the battle, put back at the end.
struct BattleSaved {
    uint8_t scene;
    MonsterMask acting;
    BattleUnitMonster* units[kBattleMonsterSlots];

    // Besides saving, the constructor detaches the unit of every battle slot. The checks then see
    // only the units they attach themselves, whatever battle state existed before.
    BattleSaved() : scene(game_state().scene_cur), acting(battle_state().acting) {
        for (int32_t i = 0; i < kBattleMonsterSlots; ++i) {
            BattleMonster* m = battle_monster(i / kBattleSlots, i % kBattleSlots);
            units[i] = m->unit_mon;
            m->unit_mon = nullptr;
        }
    }
    // Puts back every slot, including those where a check attached a unit living on the stack, so
    // no pointer to such a unit remains in the battle state.
    ~BattleSaved() {
        for (int32_t i = 0; i < kBattleMonsterSlots; ++i)
            battle_monster(i / kBattleSlots, i % kBattleSlots)->unit_mon = units[i];
        battle_state().acting = acting;
        game_state().scene_cur = scene;
    }
};

struct Bound {
    int32_t skin, monster, other;
};

// Binds an effect slot to the skin that the current scene, acting monster and module call for. The
// skin is the return value, -1 for none; the monster and the flag for a module foreign to its
// model come back through the pointers. The slot stays bound for later enter calls.
Bound bind(int32_t slot, int32_t kind, int32_t module) {
    Bound b{};
    b.skin = effect_skin_bind_slot(slot, kind, module, &b.monster, &b.other);
    return b;
}

// Returns -1 for a monster without a definition, a value that the mask can never produce.
int32_t special_module(int32_t monster) {
    const MonsterDef* def = monster_def_get(monster);
    return def ? def->fx & kFxModuleMask : -1;
}

// Expects the fake unit to be attached at side 1, slot 2 and to be the acting one. It leaves slot
// 0 bound to blue_flame and the scene set to battle, and the functions that follow use both.
void keying(SelftestReporter& report, BattleUnitMonster* fake) {
    const int32_t blue = effect_skin_find("blue_flame");
    game_state().scene_cur = kSceneOutside;
    Bound b = bind(0, kKindBasic, 172);
    report.check(b.skin == -1 && b.monster == -1, "keying: outside a battle no effect gets a skin");
    game_state().scene_cur = kSceneBattle;
    b = bind(0, kKindBasic, 172);
    report.check(b.skin == blue && b.monster == 0 && b.other == 1,
                 "keying: the acting monster's basic attack (module MON_FX_B(id)) gets its skin; a module a mod chose "
                 "is foreign to the model");
    b = bind(1, kKindBasic, 0);
    report.check(b.skin == -1 && b.monster == -1, "keying: a module that is not the acting monster's gets none");
    // The monster is still reported as 0 although the skin is withheld. This separates "not this
    // monster's module" from "its skin does not cover special attacks".
    b = bind(2, kKindSpecial, special_module(fake->id));
    report.check(b.skin == -1 && b.monster == 0,
                 "keying: the special attack is the monster's, but this skin has special = false");
    battle_state().acting = 0;
    b = bind(3, kKindBasic, 172);
    report.check(b.skin == -1 && b.monster == -1, "keying: with nobody acting there is no skin");
    // The acting monster is restored because tint binds slot 1 again and needs it.
    battle_state().acting = kSide1Slot2;
}

void remap(SelftestReporter& report) {
    // Half a byte per texel, for a 64x64 image whose format field is left at zero.
    static uint8_t texels[64 * 64 / 2];
    TplImage image{};
    image.width = 64;
    image.height = 64;
    image.data = texels;
    // The two wrap modes differ so that a swap of S and T would be noticed. The minifying filter 5
    // samples mipmaps, so the replacement has to change it to a value below 2.
    image.wrap_s = 0;
    image.wrap_t = 2;
    image.min_filter = 5;
    image.mag_filter = 1;
    TplDescriptor game{&image, nullptr};
    // Slot 0 is already bound here. The game's own descriptor must still come back, because a skin
    // acts only between the enter and leave calls.
    report.check(effect_skin_texture(kBattleEffects, 0, kSkinTextureNumber, &game) == &game,
                 "remap: outside a module call the game's texture is used");
    effect_skin_enter_slot(0);
    const auto* skinned =
        static_cast<const TplDescriptor*>(effect_skin_texture(kBattleEffects, 0, kSkinTextureNumber, &game));
    // The pointer becomes null when no replacement took place, so the check below fails instead of
    // reading the game's image as if it were the skin's.
    const TplImage* s = skinned && skinned != &game ? skinned->image : nullptr;
    report.check(s && s->width == 16 && s->height == 8 && s->format == kFormatRgba8 &&
                     s->min_filter < kMipFilterFirst && s->wrap_s == image.wrap_s && s->wrap_t == image.wrap_t,
                 "remap: texture 45 is the skin's picture (16x8 RGBA8) with the replaced texture's wrap modes and no "
                 "mipmap filter");
    report.check(effect_skin_texture(kBattleEffects, 0, kSkinTextureNumber - 1, &game) == &game &&
                     effect_skin_texture(1, 0, kSkinTextureNumber, &game) == &game,
                 "remap: another texture number, or another asset kind, is the game's");
    effect_skin_leave_slot();
}

// The test prims, in the prim layer's format.
struct alignas(8) Prim {
    uint8_t bytes[80];
};

// All bytes other than the tag and the program are zero. Callers add colours, positions or a
// texture afterwards.
Prim make_prim(uint32_t tag, uint64_t program) {
    Prim p{};
    std::memcpy(p.bytes, &tag, sizeof tag);
    std::memcpy(p.bytes + 8, &program, sizeof program);
    return p;
}

void colour(Prim& p, size_t at, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    p.bytes[at] = r, p.bytes[at + 1] = g, p.bytes[at + 2] = b, p.bytes[at + 3] = a;
}

Prim rectangle(uint8_t r, uint8_t g, uint8_t b) {
    Prim p = make_prim(0x7130, 0x99B);
    colour(p, kColourAt, r, g, b, 255);
    return p;
}

// Takes the prim by value, so the tint works on a copy and the caller can use the same prim for
// the next check.
uint8_t blue_after_tint(Prim p) {
    effect_skin_tint_prim(p.bytes);
    return p.bytes[kColourAt + 2];
}

// Must run while a slot with blue_flame is entered. Otherwise the two "left alone" checks would
// pass simply because nothing is tinted; the last check, which expects a change, guards against
// that.
void textured(SelftestReporter& report) {
    const GfxCopyTarget* model = gxstate_copy_target_get(kModelCopyTarget);
    const GfxCopyTarget* screen = gxstate_copy_target_get(kScreenCopyTarget);
    report.check(model && screen, "tint_models: the game's copy textures exist (slots 0 and 3)");
    if (!model || !screen) return;
    Prim prim = make_prim(0x807148, 0x9D9DB);
    colour(prim, kColourAt, 200, 200, 200, 255);
    prim_set_tex_keep_mode(prim.bytes, reinterpret_cast<const GfxTexture*>(model), 0);
    report.check(effect_prim_copy_kind(prim.bytes) == kEffectPrimModelCopy,
                 "tint_models: a prim that samples copy slot 3 is a model copy");
    report.check(blue_after_tint(prim) == 200, "tint_models = false leaves a model copy (slot 3) alone");
    prim_set_tex_keep_mode(prim.bytes, reinterpret_cast<const GfxTexture*>(screen), 0);
    report.check(effect_prim_copy_kind(prim.bytes) == kEffectPrimScreenCopy,
                 "tint_models: a prim that samples copy slot 0 is a screen copy");
    report.check(blue_after_tint(prim) == 200, "tint_screen = false leaves a screen copy (slot 0) alone");
    static uint8_t texels[32];
    static TplImage image{};
    image.width = image.height = 4;
    image.format = kFormatRgba8;
    image.data = texels;
    static TplDescriptor other{&image, nullptr};
    prim_set_tex_keep_mode(prim.bytes, &other, 0);
    report.check(effect_prim_copy_kind(prim.bytes) == kEffectPrimOrdinary,
                 "tint_models: a prim with another texture is the effect's own");
    // The blue factor alone takes 200 to 200 * 64 / 255, about 50. The limit of 100 leaves room
    // for the skin's hue shift of 30 degrees.
    report.check(blue_after_tint(prim) < 100,
                 "tint: the effect's own textured prim is still tinted with both copy switches off");
    gxstate_tex_ref_reset();
}

// The rectangle as gfx_submit copies it into a scratch prim arena: (the caller's B, the copy's B and A).
struct Submitted {
    uint8_t caller_b, copy_b, copy_a;
};

// Points the prim arena at the scratch memory, with the prims in the first 0x1000 bytes and the
// bucket table behind them. Each call starts the arena afresh, and the caller must put the real
// arena back afterwards.
Submitted submit(std::vector<uint64_t>& scratch) {
    auto* base = reinterpret_cast<uint8_t*>(scratch.data());
    prim_arena_set(base, base + kScratchPrims);
    GfxTable table;
    prim_table_init(&table, reinterpret_cast<GfxBucket*>(base + kScratchPrims), kTableShift);
    Prim rect = rectangle(200, 200, 200);
    // The cursor is read before prim_add because that is where the copy will be written;
    // afterwards it no longer marks this prim.
    const uint8_t* copy = prim_arena_get_cursor();
    prim_add(rect.bytes, &table, 3);
    return {rect.bytes[kColourAt + 2], copy[kColourAt + 2], copy[kColourAt + 3]};
}

void tint(SelftestReporter& report) {
    Prim rect = rectangle(200, 100, 50);
    effect_skin_tint_prim(rect.bytes);
    report.check(rect.bytes[kColourAt] == 200 && rect.bytes[kColourAt + 1] == 100,
                 "tint: nothing outside a skinned effect");
    // keying bound slot 1 to a module without a skin. It is cleared and bound again to module 172,
    // which does have one.
    effect_skin_clear_slot(1);
    bind(1, kKindBasic, 172);
    effect_skin_enter_slot(1);
    report.check(effect_skin_recolours() && effect_skin_current() == effect_skin_find("blue_flame"),
                 "tint: active inside the module call of a skinned effect");
    effect_skin_tint_prim(rect.bytes);
    report.check(rect.bytes[kColourAt + 2] < 50 && rect.bytes[kColourAt] < 200 && rect.bytes[kColourAt + 3] == 255,
                 "tint: the rectangle's colour is multiplied (alpha kept by tint alpha 255)");
    // Three vertices of 16 bytes each start at 16, 32 and 48, with the colour first. The float 1.0
    // just after each colour would change if the tint wrote past its four bytes or used a wrong
    // stride.
    Prim vertices = make_prim(0x83240, 0x9B9B9B);
    const float one = 1.0f;
    for (size_t at : {size_t{16}, size_t{32}, size_t{48}}) {
        colour(vertices, at, 255, 255, 255, 255);
        std::memcpy(vertices.bytes + at + 4, &one, sizeof one);
    }
    effect_skin_tint_prim(vertices.bytes);
    const uint8_t* first = vertices.bytes + 16;
    const uint8_t* third = vertices.bytes + 48;
    float after = 0.0f;
    std::memcpy(&after, first + 4, sizeof after);
    report.check(std::memcmp(first, third, 3) == 0 && first[1] > 200 && first[2] < 80 && after == 1.0f,
                 "tint: every colour of a per-vertex prim is tinted the same way, the positions between them are "
                 "untouched");
    // The tag differs from the rectangle's only by the bit 0x4000000, and the program is the same,
    // so that bit alone decides that this prim is left untouched.
    Prim copy = make_prim(0x4007130, 0x99B);
    colour(copy, kColourAt, 200, 200, 200, 255);
    report.check(blue_after_tint(copy) == 200,
                 "tint: tint_screen = false leaves a prim that draws a copy of the screen alone");
    textured(report);
    Prim command = rectangle(200, 200, 200);
    // Keeps the low 12 bits of the rectangle's tag and puts 9 in the next four, giving 0x9130. The
    // colour bytes are still there, so a tint that ignored the tag would show.
    const uint32_t tag = (0x7130 & kTagLowBits) | kCommandBits;
    std::memcpy(command.bytes, &tag, sizeof tag);
    report.check(blue_after_tint(command) == 200, "tint: commands are never touched");

    // The arena's bounds and cursor are saved before submit replaces them. They are restored in
    // the same order, bounds first and then the cursor.
    uint8_t* const begin = prim_arena_begin();
    uint8_t* const end = prim_arena_end();
    uint8_t* const cursor = prim_arena_get_cursor();
    // Holds 0x1000 bytes of prims plus 4096 buckets. Using 64-bit elements gives the memory the
    // 8-byte alignment that Prim also has.
    std::vector<uint64_t> scratch((kScratchPrims + (size_t{1} << kTableShift) * sizeof(GfxBucket)) / sizeof(uint64_t));
    const Submitted inside = submit(scratch);
    report.check(inside.caller_b == 200 && inside.copy_b < 100 && inside.copy_a == 255,
                 "tint: gfx_submit tints the copy in the prim buffer and leaves the caller's prim as it was");
    effect_skin_leave_slot();
    report.check(submit(scratch).copy_b == 200, "tint: after the module call the next prim is not tinted");
    prim_arena_set(begin, end);
    prim_arena_set_cursor(cursor);
}

// Moves the acting role from the fake unit to a new monster on side 0. Without the skin or the
// monster it does nothing, since the install checks have already reported that.
void new_monster_skin(SelftestReporter& report) {
    const int32_t plain = effect_skin_find("plain");
    const int32_t drake = newmon_find("skin_drake");
    if (plain < 0 || drake < 0) return;
    effect_skin_clear_slot(2);
    BattleUnitMonster unit{};
    unit.def = monster_def_get(drake);
    unit.id = static_cast<uint16_t>(drake);
    battle_monster(0, 0)->unit_mon = &unit;
    battle_state().acting = kSide0Slot0;
    // Module 6 is what the new monster took from its donor. The effect belongs to monster 6's
    // model and not to this one, so the foreign flag is set even though no mod named a module.
    Bound b = bind(2, kKindBasic, 6);
    report.check(b.skin == plain && b.monster == drake && b.other == 1,
                 "keying: a new monster's basic attack (its donor's module) gets its skin and runs on a model it was "
                 "not made for");
    b = bind(2, kKindSpecial, special_module(drake));
    report.check(b.skin == plain, "keying: its special attack too (special defaults to true)");
    effect_skin_enter_slot(2);
    // The skin's tint is 255, 255, 255, 128. The colours keep their 100, and the alpha becomes 200
    // * 128 / 255, about 100. The model colour starts with equal values, so only the tint_models
    // switch can make the results differ.
    uint8_t effect[4] = {100, 100, 100, 200};
    uint8_t model[4] = {100, 100, 100, 200};
    effect_skin_tint_colour(effect);
    effect_skin_tint_model_color(model);
    report.check(model[3] == 200,
                 "tint_models: a later mod's tint_models = false (over the first mod's true) leaves a model copy's "
                 "colour alone");
    effect_skin_leave_slot();
    report.check(effect[0] == 100 && effect[3] == 100, "tint: alpha 128 of the skin halves the alpha and keeps the "
                                                       "colour");
    // The unit is a local variable, so it is detached before the function returns.
    battle_monster(0, 0)->unit_mon = nullptr;
}

void running(SelftestReporter& report) {
    // A named object, so that it lives to the end of the function and restores the battle state
    // after all checks. The order of the calls below matters: remap enters the slot that keying
    // bound.
    const BattleSaved saved;
    BattleUnitMonster fake{};
    fake.def = monster_def_get(0);
    fake.id = 0;
    battle_monster(1, 2)->unit_mon = &fake;
    battle_state().acting = kSide1Slot2;
    keying(report, &fake);
    remap(report);
    tint(report);
    new_monster_skin(report);
    uint32_t replaced = 0, tinted = 0, missed = 0;
    // The counts come from the calls made above, so they can only be read after remap and tint
    // have run.
    effect_skin_counters(&replaced, &tinted, &missed);
    report.check(tinted > 2 && replaced >= 1, "counters: tinted prims and replaced textures are counted");
    // Slot bindings outlast the checks, so every slot is released before the skins they refer to
    // are uninstalled.
    for (int32_t slot = 0; slot < kEffectSkinSlots; ++slot) effect_skin_clear_slot(slot);
}

}  // namespace

int selftest_effect_skins() {
    SelftestReporter report;
    char root[560];
    if (!selftest_fixture_folder(report, "effect skins", "fxskin", root, sizeof root)) return 1;
    SelftestModsContext c{};
    c.root = root;
    c.report = &report;
    // Starts from a state without mods, whatever was installed before. The identity check needs
    // this, and it covers the first and the last of the 187 original monsters.
    mods_install(nullptr);
    report.check(effect_skin_count() == 0 && MON_FX_B(0) == 0 && MON_FX_B(176) == 176 && MON_FX_B(186) == 186,
                 "no mods: no skins, every monster's basic attack is its own module (MON_FX_B is the identity)");
    pictures(report);
    // The module numbers are chosen once and passed on, because the written files and the expected
    // messages must name the same ones.
    const RefusedModules refused = refused_modules();
    write_mods(report, c, refused);
    scan_and_install(report, c, refused);
    running(report);
    // Uninstalls the test mods before their folder is deleted, and shows that module 172 and the
    // skin do not linger on monster 0.
    mods_install(nullptr);
    report.check(effect_skin_count() == 0 && skin_of(0) == -1 && MON_FX_B(0) == 0,
                 "no mods again: the skins and module choices are gone");
    path_remove_tree(root);
    std::printf("[selftest] effect skins: %d failure(s)\n", report.failures());
    return report.failures();
}
