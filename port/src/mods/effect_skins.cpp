/*
 * Keeps the effect skins that mods define, each a set of replacement textures, a tint and a hue,
 * and records which monster uses which skin. effect_skins_install clears everything, builds the
 * skins from the merged mod data and then fills the table of monster choices. When an effect
 * module starts in battle, effect_skin_choose finds the acting monster that plays it and returns
 * the index of its skin. Texture objects outlive a reset and are found again by their pixels, so
 * installing the same pictures again allocates nothing new.
 */
#include "port/src/mods/effect_skins.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "port/core/src/game/state/battle_state.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/gamedata/tpl.h"
#include "port/src/gamedata/png_codec.h"
#include "port/src/mods/content_ids.h"
#include "port/src/mods/mod_data_merge.h"
#include "port/src/mods/mods_memory.h"
#include "port/src/mods/new_monsters.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kFormatRgba8 = 6;
constexpr size_t kTextureAlign = 32;
// One entry per id from 0 to the last new monster, so an id indexes the table directly.
constexpr int32_t kMonsterChoices = kNewMonsterLastId + 1;
constexpr uint16_t kNoChoice = 0xFFFF;
constexpr size_t kUsersTextMax = 191;
constexpr int32_t kSceneBattle = 0, kSceneVersusBattle = 3;
constexpr uint16_t kNoMonster = 0xFFFF;
constexpr int32_t kFxModuleMask = 0x0FFF;

// The descriptor points at image and image points at block, so an object must not move once it is
// set up.
struct TextureObject {
    std::vector<uint8_t> key;   // the pixels, to find a picture that returns
    uint8_t* block = nullptr;   // aligned copy the runtime binds
    int32_t width = 0, height = 0;
    TplImage image{};
    TplDescriptor descriptor{};
    bool in_use = false;
};

struct SkinRecord {
    // The part handed out to callers; the members outside it are for this code's own bookkeeping.
    EffectSkin view{};
    std::string name;
    std::string mod;
    // The number of filled texture slots in view, kept in step by effect_skin_set_texture.
    int32_t textures = 0;
    int32_t tint[4] = {255, 255, 255, 255};
    double hue = 0.0;
    int32_t basic = 1;
    int32_t special = 1;
};

// Holding pointers lets the vector grow without moving the objects, whose descriptors are
// referenced by the skins.
std::vector<std::unique_ptr<TextureObject>> g_textures;  // never freed
SkinRecord g_skins[kEffectSkinsMax];
int32_t g_count = 0;
// Skin index per monster id, or kNoChoice. Empty until the first reset or assignment.
std::vector<uint16_t> g_choices;

// A power of two shares no bit with the number below it: 64 & 63 is 0, while 48 & 47 is 32.
bool power_of_two_side(int32_t v) { return v >= kSkinPictureSideMin && v <= kSkinPictureSideMax && (v & (v - 1)) == 0; }

// Builds the colour matrix from hue and tint, and must run after either changes. The rows turn the
// hue while roughly keeping the brightness weights 0.299, 0.587 and 0.114; at hue 0 they are the
// identity to within 0.001.
void compute_matrix(SkinRecord& s) {
    const double c = std::cos(s.hue * kPi / 180.0), n = std::sin(s.hue * kPi / 180.0);
    const double rows[3][3] = {
        {0.299 + 0.701 * c + 0.168 * n, 0.587 - 0.587 * c + 0.330 * n, 0.114 - 0.114 * c - 0.497 * n},
        {0.299 - 0.299 * c - 0.328 * n, 0.587 + 0.413 * c + 0.035 * n, 0.114 - 0.114 * c + 0.292 * n},
        {0.299 - 0.300 * c + 1.250 * n, 0.587 - 0.588 * c - 1.050 * n, 0.114 + 0.886 * c - 0.203 * n},
    };
    // Tint scales a whole output row, so it acts after the hue turn. A red tint of 51 multiplies
    // the first row by 0.2.
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t k = 0; k < 3; ++k) s.view.matrix[r][k] = static_cast<float>(s.tint[r] / 255.0 * rows[r][k]);
    s.view.alpha_factor = static_cast<float>(s.tint[3] / 255.0);
}

bool tint_neutral(const SkinRecord& s) { return s.tint[0] == 255 && s.tint[1] == 255 && s.tint[2] == 255 && s.tint[3] == 255; }

// Bounds check shared by the functions that take an index; -1 from a failed search gives null.
SkinRecord* skin(int32_t index) { return index >= 0 && index < g_count ? &g_skins[index] : nullptr; }

// Returns the object for these pixels, making one if none matches, or null when memory runs out.
// The sides are compared as well as the bytes, since 64x16 and 16x64 pictures have the same size.
TextureObject* texture_for(const uint8_t* pixels, size_t size, int32_t width, int32_t height) {
    for (const auto& t : g_textures)
        if (t->width == width && t->height == height && t->key.size() == size &&
            std::memcmp(t->key.data(), pixels, size) == 0)
            return t.get();
    auto object = std::make_unique<TextureObject>();
    // aligned_alloc wants a size that is a multiple of the alignment, so 100 bytes are rounded up
    // to 128.
    object->block = static_cast<uint8_t*>(std::aligned_alloc(kTextureAlign, (size + kTextureAlign - 1) /
                                                                                kTextureAlign * kTextureAlign));
    if (object->block == nullptr) return nullptr;
    std::memcpy(object->block, pixels, size);
    object->key.assign(pixels, pixels + size);
    object->width = width;
    object->height = height;
    object->image.width = static_cast<uint16_t>(width);
    object->image.height = static_cast<uint16_t>(height);
    object->image.format = kFormatRgba8;
    object->image.data = object->block;
    object->descriptor.image = &object->image;
    g_textures.push_back(std::move(object));
    return g_textures.back().get();
}

// The first acting battle monster whose attack a starting module plays; -1 when none.
// Only the acting monsters: a module is shared by a new monster and its donor, and by two
// monsters of one kind, so a monster merely standing in an earlier entry would take the
// acting one's effect with the wrong skin and the wrong model.
int32_t battle_monster_of_module(int32_t kind, int32_t number) {
    const int32_t scene = game_current_scene();
    // Outside the two battle scenes no monster can be matched, and the battle state is not read.
    if (scene != kSceneBattle && scene != kSceneVersusBattle) return -1;
    const MonsterMask acting = battle_state().acting;
    for (int32_t side = 0; side < 2; ++side)
        for (int32_t slot = 0; slot < kBattleSlots; ++slot) {
            if ((acting & battle_mask_bit(side, slot)) == 0) continue;
            const BattleMonster* m = battle_monster(side, slot);
            if (m == nullptr || m->unit_mon == nullptr || m->unit_mon->id == kNoMonster) continue;
            const MonsterDef* def = m->unit_mon->def;
            if (def == nullptr) continue;
            const int32_t id = m->unit_mon->id;
            // Kind 0 compares the monster's MON_FX_B number, kind 1 the low 12 bits of its
            // definition's fx: 0x2005 matches module 5.
            if ((kind == 0 && MON_FX_B(id) == number) || (kind == 1 && (def->fx & kFxModuleMask) == number))
                return id;
        }
    return -1;
}

}  // namespace

// Both sides must be multiples of 4, or the block loops read past the picture; out needs width *
// height * 4 bytes.
void skin_rgba_to_gx(const uint8_t* rgba, int32_t width, int32_t height, uint8_t* out) {
    // 4 x 4 blocks in row order, each 64 bytes: the 16 (A, R) pairs, then the 16 (G, B) pairs.
    size_t at = 0;
    for (int32_t by = 0; by < height; by += 4)
        for (int32_t bx = 0; bx < width; bx += 4)
            for (int32_t half = 0; half < 2; ++half)
                for (int32_t p = 0; p < 16; ++p) {
                    // p walks a block row by row. With width 8, bx = 4 and p = 5 the pixel is row
                    // 1, column 5, which is number 13 and starts at byte 52.
                    const uint8_t* px = rgba + (static_cast<size_t>(by + p / 4) * width + bx + p % 4) * 4;
                    out[at++] = half == 0 ? px[3] : px[1];
                    out[at++] = half == 0 ? px[0] : px[2];
                }
}

// Returns 1 with the converted pixels and their size, or 0 with the reason in text. The outputs
// are written only after all checks have passed.
int effect_skin_png_load(const uint8_t* bytes, size_t size, std::vector<uint8_t>* pixels, int32_t* width,
                         int32_t* height, char* text, size_t text_size) {
    uint8_t* rgba = nullptr;
    uint32_t w = 0, h = 0;
    if (!png_decode_rgba(bytes, size, kSkinPictureSideMax, &rgba, &w, &h, text, text_size)) return 0;
    const auto iw = static_cast<int32_t>(w), ih = static_cast<int32_t>(h);
    if (!power_of_two_side(iw) || !power_of_two_side(ih)) {
        std::free(rgba);
        std::snprintf(text, text_size,
                      "the picture is %dx%d; width and height must each be a power of two from %d to %d (4, 8, 16, "
                      "... %d)",
                      iw, ih, kSkinPictureSideMin, kSkinPictureSideMax, kSkinPictureSideMax);
        return 0;
    }
    // The converted form also takes four bytes per pixel, so the size does not change.
    pixels->assign(static_cast<size_t>(iw) * ih * 4, 0);
    skin_rgba_to_gx(rgba, iw, ih, pixels->data());
    std::free(rgba);
    *width = iw;
    *height = ih;
    return 1;
}

// Brings skins, slots and choices back to their starting state. The texture objects stay
// allocated, so a descriptor taken earlier still points to valid memory.
void effect_skins_reset() {
    for (int32_t i = 0; i < g_count; ++i) g_skins[i] = SkinRecord{};
    g_count = 0;
    for (int32_t slot = 0; slot < kEffectSkinSlots; ++slot) effect_skin_clear_slot(slot);
    g_choices.assign(kMonsterChoices, kNoChoice);
    for (const auto& t : g_textures) t->in_use = false;
}

int32_t effect_skin_add(const char* name, const char* mod_name) {
    // A known name returns the existing skin, so several entries, even from different mods, build
    // up one skin. The mod recorded is the one that named it first.
    if (const int32_t found = effect_skin_find(name); found >= 0) return found;
    if (g_count >= kEffectSkinsMax || name == nullptr) return -1;
    SkinRecord& s = g_skins[g_count];
    s = SkinRecord{};
    s.name = name;
    s.mod = mod_name != nullptr ? mod_name : "";
    // Points into the record's own string, which stays in place because the records live in a
    // fixed array.
    s.view.name = s.name.c_str();
    s.view.tint_screen = 1;
    s.view.tint_models = 1;
    // Fills the matrix for the default tint and hue, so a skin that sets neither still has a
    // usable one.
    compute_matrix(s);
    return g_count++;
}

int32_t effect_skin_find(const char* name) {
    for (int32_t i = 0; name != nullptr && i < g_count; ++i)
        if (g_skins[i].name == name) return i;
    return -1;
}

const EffectSkin* effect_skin_get(int32_t index) {
    const SkinRecord* s = skin(index);
    return s != nullptr ? &s->view : nullptr;
}

int32_t effect_skin_count() { return g_count; }

int32_t effect_skin_texture_count(int32_t index) {
    const SkinRecord* s = skin(index);
    return s != nullptr ? s->textures : 0;
}

void effect_skin_set_texture(int32_t index, int32_t texture, const uint8_t* pixels, size_t size, int32_t width,
                             int32_t height) {
    SkinRecord* s = skin(index);
    // Wrong input leaves the slot as it was. The size must be exact because texture_for copies
    // that many bytes.
    if (s == nullptr || texture < 0 || texture >= kEffectSkinTextures || pixels == nullptr ||
        !power_of_two_side(width) || !power_of_two_side(height) || size != static_cast<size_t>(width) * height * 4)
        return;
    const bool was_empty = s->view.textures[texture] == nullptr;
    TextureObject* object = texture_for(pixels, size, width, height);
    // When no object can be made the slot is emptied, and the count drops only if the slot was
    // filled before.
    if (object == nullptr) {
        if (!was_empty) --s->textures;
        s->view.textures[texture] = nullptr;
        return;
    }
    object->in_use = true;
    s->view.textures[texture] = &object->descriptor;
    // Replacing a picture leaves the count alone; only filling an empty slot raises it.
    if (was_empty) ++s->textures;
}

void effect_skin_set_tint(int32_t index, int32_t r, int32_t g, int32_t b, int32_t a) {
    SkinRecord* s = skin(index);
    if (s == nullptr) return;
    const int32_t given[4] = {r, g, b, a};
    // Values outside the byte range are clamped: 300 becomes 255 and -5 becomes 0.
    for (int32_t k = 0; k < 4; ++k) s->tint[k] = given[k] < 0 ? 0 : given[k] > 255 ? 255 : given[k];
    // The skin recolours when either the tint or the hue differs from neutral, so white with a hue
    // of 40 still counts.
    s->view.recolours = !tint_neutral(*s) || s->hue != 0.0;
    compute_matrix(*s);
}

void effect_skin_set_hue(int32_t index, double degrees) {
    SkinRecord* s = skin(index);
    // Written as a negated comparison so that NaN is refused along with angles beyond 180 degrees
    // either way.
    if (s == nullptr || !(std::fabs(degrees) <= 180.0)) return;
    s->hue = degrees;
    s->view.recolours = tint_neutral(*s) ? degrees != 0.0 : 1;
    compute_matrix(*s);
}

void effect_skin_set_switch(int32_t index, int32_t member, int32_t value) {
    SkinRecord* s = skin(index);
    if (s == nullptr) return;
    const int32_t on = value != 0 ? 1 : 0;
    // The screen and model switches go into the view that callers see; basic and special stay in
    // the record, where effect_skin_choose tests them.
    switch (member) {
    case kSkinTintScreen: s->view.tint_screen = on; break;
    case kSkinBasic: s->basic = on; break;
    case kSkinSpecial: s->special = on; break;
    case kSkinTintModels: s->view.tint_models = on; break;
    default: break;
    }
}

void effect_skin_assign_monster(int32_t monster, int32_t index) {
    if (g_choices.empty()) g_choices.assign(kMonsterChoices, kNoChoice);
    if (monster < 0 || monster >= kMonsterChoices) return;
    // An index that is not a current skin clears the choice, which is how a monster goes back to
    // its own effects.
    g_choices[static_cast<size_t>(monster)] = index >= 0 && index < g_count ? static_cast<uint16_t>(index) : kNoChoice;
}

int32_t effect_skin_of_monster(int32_t monster) {
    if (monster < 0 || monster >= kMonsterChoices || g_choices.empty()) return -1;
    const uint16_t choice = g_choices[static_cast<size_t>(monster)];
    return choice == kNoChoice ? -1 : choice;
}

void effect_skins_install(const ModData* data) {
    effect_skins_reset();
    // All skins are built before any selection is read, so a monster may name a skin that a later
    // mod defines.
    for (int32_t n = 0; n < moddata_count(data); ++n) {
        const char* mod_name = "?";
        const ModDataEdit& edit = *moddata_item(data, n, nullptr, &mod_name);
        if (edit.kind != kEditSkinMember) continue;
        const int32_t index = effect_skin_add(edit.skin_name.c_str(), mod_name);
        if (index < 0) {
            std::printf("[mods] effect_skin.%s (\"%s\"): more than %d skins; this one is not added\n",
                        edit.skin_name.c_str(), mod_name, kEffectSkinsMax);
            continue;
        }
        switch (edit.skin_member) {
        case kSkinTexture:
            // The value packs both sides as width * 65536 + height: 4194336 is 64 by 32.
            effect_skin_set_texture(index, edit.skin_texture, edit.bytes.data(), edit.bytes.size(),
                                    static_cast<int32_t>(edit.value / 65536), static_cast<int32_t>(edit.value % 65536));
            break;
        case kSkinTint:
            // One byte per channel with red on top: 0xFF8000FF gives 255, 128, 0, 255.
            effect_skin_set_tint(index, static_cast<int32_t>((edit.value >> 24) & 0xFF),
                                 static_cast<int32_t>((edit.value >> 16) & 0xFF),
                                 static_cast<int32_t>((edit.value >> 8) & 0xFF), static_cast<int32_t>(edit.value & 0xFF));
            break;
        case kSkinHue: effect_skin_set_hue(index, edit.number); break;
        default: effect_skin_set_switch(index, edit.skin_member, static_cast<int32_t>(edit.value)); break;
        }
    }
    for (int32_t n = 0; n < moddata_count(data); ++n) {
        const char* mod_name = "?";
        const ModDataEdit& edit = *moddata_item(data, n, nullptr, &mod_name);
        if (edit.kind != kEditSkinSelection) continue;
        const int32_t monster =
            edit.new_monster_key.empty() ? static_cast<int32_t>(edit.value) : newmon_find(edit.new_monster_key.c_str());
        if (monster < 0) continue;
        // Stays -1 for an empty or unknown name. It is still assigned, so a later entry replaces
        // an earlier one even when it selects no skin.
        int32_t index = -1;
        if (!edit.text.empty()) {
            index = effect_skin_find(edit.text.c_str());
            if (index < 0)
                std::printf("[mods] %s = \"%s\" (\"%s\", %s line %d): no mod defines [effect_skin.%s]; the monster keeps "
                            "its own effects\n",
                            edit.path.c_str(), edit.text.c_str(), mod_name, edit.file.c_str(), edit.line,
                            edit.text.c_str());
        }
        effect_skin_assign_monster(monster, index);
    }
    for (int32_t i = 0; i < g_count; ++i) {
        const SkinRecord& s = g_skins[i];
        std::string users;
        int32_t count = 0;
        for (int32_t id = 0; id < kMonsterChoices; ++id) {
            if (g_choices[static_cast<size_t>(id)] != i) continue;
            // The list stops growing once it is longer than kUsersTextMax, while count goes on, so
            // the printed number stays right when the ids are cut short.
            if (users.size() <= kUsersTextMax) users += (users.empty() ? "" : ", ") + std::to_string(id);
            ++count;
        }
        std::printf("[mods] effect skin \"%s\" (\"%s\"): %d texture(s), tint %d %d %d %d, hue %g%s%s%s%s; used by %d "
                    "monster(s)%s%s\n",
                    s.name.c_str(), s.mod.c_str(), s.textures, s.tint[0], s.tint[1], s.tint[2], s.tint[3], s.hue,
                    s.view.tint_screen ? "" : ", not on screen copies", s.view.tint_models ? "" : ", not on model copies",
                    s.basic ? "" : ", not on basic attacks", s.special ? "" : ", not on Specials", count,
                    count ? ": " : "", users.c_str());
    }
}

// Returns the skin for a starting module, or -1. The acting monster and the other_model flag are
// set before the skin is looked up, so they hold even when no skin applies. The flag is 1 for a
// new monster, and for kind 0 also when the id differs from the module number, as when monster 40
// plays module 12.
int32_t effect_skin_choose(int32_t kind, int32_t number, int32_t* monster, int32_t* other_model) {
    *monster = -1;
    *other_model = 0;
    if (kind != 0 && kind != 1) return -1;
    const int32_t id = battle_monster_of_module(kind, number);
    if (id < 0) return -1;
    *monster = id;
    *other_model = id >= kNewMonsterFirstId || (kind == 0 && id != number) ? 1 : 0;
    const int32_t index = effect_skin_of_monster(id);
    const SkinRecord* s = skin(index);
    // A skin switched off for basic attacks is passed over for kind 0, and one switched off for
    // Specials for kind 1.
    if (s == nullptr || (kind == 0 && !s->basic) || (kind == 1 && !s->special)) return -1;
    return index;
}
