#include "port/src/mods/mod_data_folder.h"
#include "port/src/mods/printable_text.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "port/core/src/game/data/new_arenas.h"
#include "port/core/src/game/data/scene_offsets.h"
#include "port/core/src/game/engage/arena_masks.h"
#include "port/core/src/gamedata/events.h"
#include "port/core/src/gamedata/scenery_refs.h"
#include "port/src/mods/props.h"
#include "port/src/gamedata/asset_catalog.h"
#include "port/src/mods/content_ids.h"
#include "port/src/mods/effect_skins.h"
#include "port/src/mods/enemy_routes.h"
#include "port/src/mods/mod_catalog.h"
#include "port/src/mods/mod_data_merge.h"
#include "port/src/mods/mod_files.h"
#include "port/src/system/file_helpers.h"
#include "port/src/system/os_services.h"

namespace fs = std::filesystem;

namespace {

constexpr char kEventsName[] = "events.bin";
constexpr char kEventsPath[] = "events";
constexpr size_t kTomlSuffix = 5;   // ".toml"
constexpr uint64_t kSkinPictureMax = 8388608;
constexpr uint64_t kMonsterModelMax = 0x80000;
constexpr uint64_t kMonsterPictureMax = 4672;
constexpr size_t kMissionScriptNameMax = 111;
constexpr size_t kPropNameParts = 5;  // props.arena.<id>.prop.<n> or props.arena.<id>.group.<n>

struct Reader {
    ModMessageSink sink;
    void* context;
    // What a refusal of this entry costs beyond the entry itself, appended to each refusal.
    std::string costs;

    [[gnu::format(printf, 3, 4)]] void say(int32_t severity, const char* format, ...) const {
        char text[kModMessageMax + 1];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        std::string said = text;
        // The cost is said whole: a long reason gives way to it.
        if (severity == kModRefused && !costs.empty())
            said = mods_cut(said, kModMessageMax - std::min(costs.size(), kModMessageMax)) + costs;
        if (sink) sink(context, severity, said.c_str());
    }
    // The same reader, for the refusals of one entry that cost more than the entry.
    Reader costing(const ModDataEdit& edit) const { return Reader{sink, context, moddata_refusal_cost(edit)}; }
};

bool ends_with_toml(const std::string& name) {
    return name.size() >= kTomlSuffix && mods_name_equal(name.substr(name.size() - kTomlSuffix), ".toml");
}

// The final path of a listed file, when it is a regular file that stays inside the folder.
enum class Placed { Missing, Outside, Inside };
Placed place(const std::string& final_folder, const std::string& path) {
    if (!os_is_regular_file(path.c_str())) return Placed::Missing;
    std::string final_path;
    if (!os_real_path(path.c_str(), final_path) || !path_is_inside(final_folder.c_str(), final_path.c_str()))
        return Placed::Outside;
    return Placed::Inside;
}

// The file an entry names: a usable path inside the mod's folder, a regular file that stays
// inside it; `path` and `final_path` are then set.
bool locate_file(const Reader& reader, const std::string& mod_folder, const std::string& final_mod, const char* file,
                 const ModDataEdit& edit, std::string* path, std::string* final_path) {
    const char* value = edit.text.c_str();
    if (!mod_path_allowed(value)) {
        reader.say(kModRefused, "data/%s line %d: %s: \"%s\" is not a usable path inside the mod's folder", file,
                   edit.line, moddata_edit_name(edit), value);
        return false;
    }
    *path = mod_folder + "/" + edit.text;
    if (!os_is_regular_file(path->c_str())) {
        reader.say(kModRefused, "data/%s line %d: %s: the file %s does not exist", file, edit.line,
                   moddata_edit_name(edit), value);
        return false;
    }
    if (!os_real_path(path->c_str(), *final_path) || !path_is_inside(final_mod.c_str(), final_path->c_str())) {
        reader.say(kModRefused, "data/%s line %d: %s: %s is a link that leaves the mod's folder", file, edit.line,
                   moddata_edit_name(edit), value);
        return false;
    }
    return true;
}

// A skin picture an entry names: of 1 byte to 8 MiB, that can be read. On success `text`
// becomes its final path.
bool check_skin_picture(const Reader& reader, const std::string& mod_folder, const std::string& final_mod,
                        const std::string& name, ModDataEdit& edit) {
    const char* file = name.c_str();
    const char* value = edit.text.c_str();
    std::string path, final_path;
    if (!locate_file(reader, mod_folder, final_mod, file, edit, &path, &final_path)) return false;
    uint64_t size = 0;
    int64_t stamp = 0;
    std::string bytes;
    if (!os_file_stamp(path.c_str(), &size, &stamp) || (size >= 1 && size <= kSkinPictureMax &&
                                                        !mod_file_load(final_mod.c_str(), path.c_str(), size, bytes))) {
        reader.say(kModRefused, "data/%s line %d: %s: cannot read %s", file, edit.line, moddata_edit_name(edit), value);
        return false;
    }
    if (size < 1 || size > kSkinPictureMax) {
        reader.say(kModRefused, "data/%s line %d: %s: %s has %llu bytes; a skin picture may have 1 to %u", file,
                   edit.line, moddata_edit_name(edit), value, static_cast<unsigned long long>(size),
                   static_cast<unsigned>(kSkinPictureMax));
        return false;
    }
    // The picture is kept decoded in the edit, as the texture the effect runtime binds.
    char reason[300];
    int32_t width = 0, height = 0;
    if (!effect_skin_png_load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &edit.bytes, &width,
                              &height, reason, sizeof reason)) {
        reader.say(kModRefused, "data/%s line %d: %s: refused %s: %s", file, edit.line, moddata_edit_name(edit), value,
                   reason);
        return false;
    }
    edit.value = static_cast<int64_t>(width) * 65536 + height;
    edit.text = final_path;
    return true;
}

// A new mission's script: exactly one mission script's size. On success `text` becomes its final
// path and `script_name` the mission's default key, "<mod folder>/<path>" in lower case.
bool check_mission_script(const Reader& reader, const std::string& mod_folder, const std::string& final_mod,
                          const std::string& name, ModDataEdit& edit) {
    const char* file = name.c_str();
    const char* value = edit.text.c_str();
    std::string path, final_path;
    if (!locate_file(reader, mod_folder, final_mod, file, edit, &path, &final_path)) return false;
    uint64_t size = 0;
    int64_t stamp = 0;
    std::string bytes;
    if (!os_file_stamp(path.c_str(), &size, &stamp) ||
        (size == static_cast<uint64_t>(kMissionScriptBytes) &&
         !mod_file_load(final_mod.c_str(), path.c_str(), size, bytes))) {
        reader.say(kModRefused, "data/%s line %d: %s: cannot read %s", file, edit.line, moddata_edit_name(edit), value);
        return false;
    }
    if (size != static_cast<uint64_t>(kMissionScriptBytes)) {
        reader.say(kModRefused, "data/%s line %d: %s: %s has %llu bytes; a mission script has exactly %u (0x%X)", file,
                   edit.line, moddata_edit_name(edit), value, static_cast<unsigned long long>(size),
                   static_cast<unsigned>(kMissionScriptBytes), static_cast<unsigned>(kMissionScriptBytes));
        return false;
    }
    std::string key = fs::path(mod_folder).filename().string() + "/" + edit.text;
    for (char& ch : key) ch = ch == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    while (!key.empty() && key.back() == '/') key.pop_back();
    if (key.size() > kMissionScriptNameMax) key.resize(kMissionScriptNameMax);
    edit.script_name = key;
    edit.script_file = edit.text;
    edit.text = final_path;
    return true;
}

// A model archive or picture file that stands for a record of the disc's archive (label), checked
// as such: a new monster's model or picture, a new stage's or arena's scenery piece. On success
// `text` becomes its final path and `value` its size.
bool check_asset_file(const Reader& reader, const std::string& mod_folder, const std::string& final_mod,
                      const std::string& name, ModDataEdit& edit, bool model, uint64_t limit, const char* label) {
    const char* file = name.c_str();
    const char* value = edit.text.c_str();
    std::string path, final_path;
    if (!locate_file(reader, mod_folder, final_mod, file, edit, &path, &final_path)) return false;
    uint64_t size = 0;
    int64_t stamp = 0;
    std::string bytes;
    if (!os_file_stamp(path.c_str(), &size, &stamp) ||
        (size >= 1 && size <= limit && !mod_file_load(final_mod.c_str(), path.c_str(), size, bytes))) {
        reader.say(kModRefused, "data/%s line %d: %s: cannot read %s", file, edit.line, moddata_edit_name(edit), value);
        return false;
    }
    if (size < 1 || size > limit) {
        reader.say(kModRefused, "data/%s line %d: %s: %s has %llu bytes; a %s record holds 1 to %u", file, edit.line,
                   moddata_edit_name(edit), value, static_cast<unsigned long long>(size), label,
                   static_cast<unsigned>(limit));
        return false;
    }
    AssetCheckVerdict verdict{};
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (model) asset_check_model_archive(data, bytes.size(), limit, &verdict);
    else asset_check_tpl(data, bytes.size(), limit, &verdict);
    if (!verdict.ok) {
        reader.say(kModRefused, "data/%s line %d: %s: refused %s: %s", file, edit.line, moddata_edit_name(edit), value,
                   verdict.text);
        return false;
    }
    if (verdict.warned)
        reader.say(kModWarning, "data/%s line %d: %s: %s: %s", file, edit.line, moddata_edit_name(edit), value,
                   verdict.text);
    edit.text = final_path;
    edit.value = static_cast<int64_t>(size);
    return true;
}

bool check_monster_asset(const Reader& reader, const std::string& mod_folder, const std::string& final_mod,
                         const std::string& name, ModDataEdit& edit) {
    const bool model = edit.new_monster_member == kNewMonsterModel;
    return check_asset_file(reader, mod_folder, final_mod, name, edit, model,
                            model ? kMonsterModelMax : kMonsterPictureMax,
                            model ? "Model/MONSTER.MRG" : "Texture/PICTURE.MRG");
}

// A scenery piece an entry names: a disc piece that the reference finds, or a file of the mod
// that fits the game's scene buffer and is a model archive whose texture references resolve (the
// scene loader sets each piece up as a model, and a slot that names a missing or mismatched image
// would show empty pixels). On success a file's `text` becomes its final path and `value` its size.
bool check_scenery(const Reader& reader, const std::string& mod_folder, const std::string& final_mod,
                   const std::string& name, ModDataEdit& edit) {
    if (moddata_scenery_is_reference(edit.text)) {
        char message[300];
        if (stage_asset_ref_resolve(edit.text.c_str(), nullptr, 0, nullptr, nullptr, message, sizeof message))
            return true;
        reader.say(kModRefused, "data/%s line %d: %s: %s", name.c_str(), edit.line, moddata_edit_name(edit), message);
        return false;
    }
    char label[40];
    if (edit.kind == kEditNewStage)
        std::snprintf(label, sizeof label, "Model/LOCAL%02d.MRG scenery", edit.stage_id);
    else
        std::snprintf(label, sizeof label, "Model/BATTLE%02d.MRG scenery", edit.arena_id);
    return check_asset_file(reader, mod_folder, final_mod, name, edit, true, kSceneBufferBytes, label);
}

bool check_prop_asset(const Reader& reader, const std::string& mod_folder, const std::string& final_mod,
                      const std::string& name, ModDataEdit& edit) {
    char message[400];
    if (props_asset_check(final_mod.c_str(), mod_folder.c_str(), &edit, message, sizeof message)) return true;
    reader.say(kModRefused, "data/%s line %d: %s: %s", name.c_str(), edit.line, moddata_edit_name(edit), message);
    return false;
}

// Props in a new arena (or the disc's empty one) need an arena that the mod itself or a mod it
// requires defines: otherwise they would stand in no battle, or in one that goes when that mod goes.
// A prop is one thing: its first entry says why it is left out, its others go with it.
bool check_props_arena(const Reader& reader, const std::string& name, const ModDataEdit& edit,
                       std::vector<std::string>* left_out) {
    if (edit.kind != kEditProps || edit.props_place_kind != kPropsArena || edit.props_place_id < kArenaEmpty)
        return true;
    char reason[400];
    if (arena_can_hold_battle(edit.props_place_id, reason, sizeof reason)) return true;
    const std::vector<std::string> parts = moddata_split_path(moddata_edit_name(edit));
    std::string prop;
    for (size_t i = 0; i < parts.size() && i < kPropNameParts; ++i) prop += (i ? "." : "") + parts[i];
    if (std::find(left_out->begin(), left_out->end(), prop) != left_out->end()) return false;
    left_out->push_back(prop);
    reader.say(kModRefused, "data/%s line %d: %s: %s; its other entries are left out with it", name.c_str(),
               edit.line, prop.c_str(), reason);
    return false;
}

// A route section whose mission code is written otherwise than its script file is named (a1 for
// a01) is taken as that mission: said once per section.
void say_route_mission_taken(const Reader& reader, const std::string& name, const TomlEntry& entry,
                             const ModDataEdit& edit, std::vector<std::string>* said) {
    const std::vector<std::string> parts = moddata_split_path((entry.table + "." + entry.key).c_str());
    if (parts.size() < 3) return;
    const std::string section = parts[0] + "." + parts[1] + "." + parts[2];
    int32_t story = 0, slot = 0;
    std::string written = parts[1];
    for (char& ch : written) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (written == edit.route_mission || !mission_code_parse(written.c_str(), &story, &slot)) return;
    if (std::find(said->begin(), said->end(), section) != said->end()) return;
    said->push_back(section);
    reader.say(kModWarning, "data/%s line %d: %s is taken as mission %s (write %s, as its script file is named)",
               name.c_str(), entry.line, section.c_str(), edit.route_mission.c_str(), edit.route_mission.c_str());
}

// What a refused entry would have been, as far as its cost says: a new monster's model or
// picture, or a new mission's script.
ModDataEdit entry_as_edit(const TomlEntry& entry) {
    const std::vector<std::string> parts = moddata_split_path((entry.table + "." + entry.key).c_str());
    ModDataEdit edit;
    edit.kind = -1;
    if (parts.size() == 3 && parts[0] == "new_monster" && (parts[2] == "model" || parts[2] == "picture")) {
        edit.kind = kEditNewMonster;
        edit.new_monster_key = parts[1];
        edit.new_monster_member = parts[2] == "model" ? kNewMonsterModel : kNewMonsterPicture;
        return edit;
    }
    long slot = -1;
    const int32_t story = parts.size() == 4 ? moddata_story_name(parts[1].c_str()) : -1;
    long id = story;
    if (parts.size() == 4 && parts[0] == "mission" && parts[3] == "script" &&
        (story >= 0 || moddata_parse_id(parts[1].c_str(), &id)) && id < 3 &&
        moddata_parse_id(parts[2].c_str(), &slot) &&
        slot >= mission_retail_count(static_cast<int32_t>(id)) &&
        slot < mission_retail_count(static_cast<int32_t>(id)) + kNewMissionsMax) {
        edit.kind = kEditMission;
        edit.mission_member = kMissionScript;
        edit.value = id * 256 + slot;
    }
    return edit;
}

// One listed .toml file, loaded and parsed.
struct ModDataFileRead {
    bool regular = false;  // a regular file
    bool inside = false;   // whose final path lies inside the data folder
    bool loaded = false;
    std::string error;     // the reader's sentence when it was not loaded
    TomlDoc doc;
};

ModDataFileRead load_toml(const std::string& final_data, const std::string& path) {
    ModDataFileRead read;
    const Placed placed = place(final_data, path);
    read.regular = placed != Placed::Missing;
    read.inside = placed == Placed::Inside;
    if (!read.inside) return read;
    char error[300];
    read.loaded = toml_load_file(path.c_str(), kModDataFileLimit, &read.doc, error, sizeof error);
    if (!read.loaded) read.error = error;
    return read;
}

void read_toml(const Reader& reader, const ModDataFileRead& read, const std::string& name,
               const std::string& mod_folder, const std::string& final_mod, ModDataFolder& folder) {
    if (!read.regular) return;
    if (!read.inside) return reader.say(kModRefused, "data/%s: a link that leaves the data folder", name.c_str());
    // One fault keeps every entry of the file out: the sentence says so, or a modder looks for
    // the next line's value in the game.
    if (!read.loaded)
        return reader.say(kModRefused, "data/%s: %s; the file is left out (none of its entries are used)",
                          name.c_str(), read.error.c_str());
    const TomlDoc& doc = read.doc;
    char error[kModMessageMax + 1];
    if (doc.entries.empty()) return reader.say(kModWarning, "data/%s: the file sets nothing", name.c_str());
    int32_t problems = 0, accepted = 0;
    std::vector<std::string> renamed_routes, left_out_props;
    for (const TomlEntry& entry : doc.entries) {
        if (entry.key.empty()) continue;
        const size_t before = folder.edits.size();
        arena_used_clear();
        // The refusal gets the room its message leaves after the file and line.
        const size_t prefix = static_cast<size_t>(std::snprintf(nullptr, 0, "data/%s line %d: ", name.c_str(), entry.line));
        const size_t room = sizeof error - std::min(prefix, sizeof error - 1);
        if (!moddata_add_entry(entry.table.c_str(), entry.key.c_str(), entry.value, &folder.edits, error, room)) {
            if (problems++ < kModDataProblemsListed)
                reader.costing(entry_as_edit(entry)).say(kModRefused, "data/%s line %d: %s", name.c_str(), entry.line,
                                                         error);
            RefusedRoutePoints route;
            if (enemy_route_points_named(moddata_split_path((entry.table + "." + entry.key).c_str()), &route))
                folder.refused_route_points.push_back(std::move(route));
            continue;
        }
        for (size_t i = before; i < folder.edits.size(); ++i) {
            folder.edits[i].line = entry.line;
            folder.edits[i].file = mods_cut(name, kModDataFileFieldMax);
            folder.edits[i].written = entry.table + "." + entry.key;
        }
        ModDataEdit& last = folder.edits.back();
        const bool one = folder.edits.size() == before + 1;
        const bool names_picture = one && last.kind == kEditSkinMember && last.skin_member == kSkinTexture;
        const bool names_script = one && last.kind == kEditMission && last.mission_member == kMissionScript;
        const bool names_scenery = one && ((last.kind == kEditNewArena && last.arena_member == kArenaScenery) ||
                                           (last.kind == kEditNewStage && last.stage_member == kStageScenery));
        const bool names_prop = one && last.kind == kEditProps && last.props_member == kPropAsset;
        const bool names_asset = one && last.kind == kEditNewMonster && (last.new_monster_member == kNewMonsterModel ||
                                                                         last.new_monster_member == kNewMonsterPicture);
        if ((one && !check_props_arena(reader, name, last, &left_out_props)) ||
            (names_picture && !check_skin_picture(reader, mod_folder, final_mod, name, last)) ||
            (names_scenery && !check_scenery(reader, mod_folder, final_mod, name, last)) ||
            (names_asset && !check_monster_asset(reader.costing(last), mod_folder, final_mod, name, last)) ||
            (names_script && !check_mission_script(reader.costing(last), mod_folder, final_mod, name, last)) ||
            (names_prop && !check_prop_asset(reader, mod_folder, final_mod, name, last))) {
            folder.edits.pop_back();
            ++problems;
            continue;
        }
        // What the entry names of the arenas its required mods give: left out with such a mod.
        const uint64_t used = arena_used_take();
        for (size_t i = before; i < folder.edits.size(); ++i) folder.edits[i].arena_mask = used;
        ++accepted;
        if (last.kind == kEditEnemyRoute) say_route_mission_taken(reader, name, entry, last, &renamed_routes);
    }
    if (problems > kModDataProblemsListed)
        reader.say(kModRefused, "data/%s: %d more problem(s) not listed", name.c_str(),
                   problems - kModDataProblemsListed);
    else if (problems == 0 && accepted == 0)
        reader.say(kModWarning, "data/%s: the file sets nothing", name.c_str());
}

void read_events(const Reader& reader, const std::string& final_data, const std::string& data, const std::string& name,
                 ModDataFolder& folder) {
    const std::string path = data + "/" + name;
    const Placed placed = place(final_data, path);
    if (placed == Placed::Missing) return;
    if (placed == Placed::Outside)
        return reader.say(kModRefused, "data/%s: a link that leaves the data folder", name.c_str());
    uint64_t size = 0;
    int64_t stamp = 0;
    if (!os_file_stamp(path.c_str(), &size, &stamp))
        return reader.say(kModRefused, "data/%s: cannot read the file", name.c_str());
    if (size > kEventsRawMax)
        return reader.say(kModRefused, "data/%s: %llu bytes; the tables and the commands take at most %d", name.c_str(),
                          static_cast<unsigned long long>(size), static_cast<int32_t>(kEventsRawMax));
    std::string bytes;
    if (!mod_file_load(final_data.c_str(), path.c_str(), size, bytes))
        return reader.say(kModRefused, "data/%s: cannot read the file", name.c_str());
    EventsStats stats{};
    char message[300] = {};
    if (!events_check_block(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &stats, message,
                            sizeof message))
        return reader.say(kModRefused, "data/%s: refused event scripts: %s", name.c_str(), message);
    ModDataEdit edit;
    edit.kind = kEditEvents;
    edit.path = kEventsPath;
    edit.file = mods_cut(name, kModDataFileFieldMax);
    edit.bytes.assign(bytes.begin(), bytes.end());
    folder.edits.push_back(std::move(edit));
    reader.say(kModNote, "data/%s: %u commands, %u bytes of commands, %u call(s)", name.c_str(),
               static_cast<unsigned>(stats.commands), static_cast<unsigned>(stats.command_bytes),
               static_cast<unsigned>(stats.calls));
}

}  // namespace

bool moddata_list_folder(const char* data_folder, ModDataListing* out) {
    *out = ModDataListing{};
    std::error_code error;
    fs::directory_iterator it(data_folder, error);
    if (error) {
        out->error = error.message();
        return false;
    }
    for (fs::directory_iterator end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || name[0] == '_') continue;
        if (mods_name_equal(name, kEventsName)) {
            out->events = name;
        } else if (ends_with_toml(name) && name.size() <= kModDataFileNameMax) {
            if (static_cast<int32_t>(out->toml.size()) < kModDataFilesMax) out->toml.push_back(name);
            else out->more = true;
        } else if (ends_with_toml(name)) {
            if (static_cast<int32_t>(out->long_names.size()) < kModDataFilesMax) out->long_names.push_back(name);
        } else {
            if (out->others++ == 0) out->example = mods_cut(name, kModDataFileNameMax);
        }
    }
    std::sort(out->toml.begin(), out->toml.end(),
              [](const std::string& a, const std::string& b) { return mods_name_compare(a, b) < 0; });
    return true;
}

// Entries that name the arena of a battle, and the engagements of its new missions' scripts,
// are checked once the mod's own arenas are known.
void check_named_arenas(const Reader& reader, const std::string& final_mod, ModDataFolder& folder) {
    arena_view_set(&folder.arenas);
    // Each accepted edit remembers the arenas that required mods provide it: it is left out
    // when the mod that provides one is not enabled.
    auto refused = [&](ModDataEdit& edit) {
        if (edit.kind != kEditMember || !moddata_member_names_arena(edit.member)) return false;
        char reason[300];
        arena_used_clear();
        const bool holds = arena_can_hold_battle(static_cast<int32_t>(edit.value), reason, sizeof reason);
        edit.arena_mask = arena_used_take();
        if (holds) return false;
        reader.say(kModRefused, "data/%s line %d: %s = %lld: %s", edit.file.c_str(), edit.line, moddata_edit_name(edit),
                   static_cast<long long>(edit.value), reason);
        return true;
    };
    folder.edits.erase(std::remove_if(folder.edits.begin(), folder.edits.end(), refused), folder.edits.end());
    auto bad_script = [&](ModDataEdit& edit) {
        if (edit.kind != kEditMission || edit.mission_member != kMissionScript) return false;
        const Reader script_reader = reader.costing(edit);
        std::string bytes;
        // A script that cannot be read now is no script the mission could run either.
        if (!mod_file_load(final_mod.c_str(), edit.text.c_str(), kMissionScriptBytes, bytes)) {
            script_reader.say(kModRefused, "data/%s line %d: %s: cannot read %s", edit.file.c_str(), edit.line,
                              moddata_edit_name(edit), edit.text.c_str());
            return true;
        }
        char first[600];
        arena_used_clear();
        const int32_t bad = script_engagements_check(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                                     first, sizeof first);
        edit.arena_mask = arena_used_take();
        if (bad == 0) return false;
        script_reader.say(kModRefused,
                          "data/%s line %d: %s: %s: %d engagement command%s cannot start a battle; the first is %s",
                          edit.file.c_str(), edit.line, moddata_edit_name(edit), edit.text.c_str(), bad,
                          bad > 1 ? "s" : "", first);
        return true;
    };
    folder.edits.erase(std::remove_if(folder.edits.begin(), folder.edits.end(), bad_script), folder.edits.end());
    arena_view_clear();
}

namespace {

// Past what the system opens a data file would read as missing, and the mod lose it in silence.
bool past_system_limit(const Reader& reader, const std::string& data, const std::string& name) {
    if (data.size() + 1 + name.size() <= kOsPathMax) return false;
    reader.say(kModRefused, "data/%s: the path is longer than the %zu bytes the system opens; the file is not read",
               name.c_str(), kOsPathMax);
    return true;
}

}  // namespace

ModDataFolder* moddata_load_folder(const char* mod_folder, ModMessageSink sink, void* context,
                                   const ArenaView* provided) {
    const Reader reader{sink, context, {}};
    const std::string data = std::string(mod_folder) + "/data";
    if (!os_is_directory(data.c_str())) return nullptr;
    std::string final_mod, final_data;
    if (!os_real_path(mod_folder, final_mod) || !os_real_path(data.c_str(), final_data) ||
        !path_is_inside(final_mod.c_str(), final_data.c_str())) {
        reader.say(kModRefused, "data: the data folder is a link that leaves the mod's folder");
        return nullptr;
    }
    ModDataListing listing;
    if (!moddata_list_folder(data.c_str(), &listing)) {
        reader.say(kModRefused, "data: the data folder cannot be read (%s): none of its files is used",
                   listing.error.c_str());
        return nullptr;
    }
    if (listing.more)
        reader.say(kModWarning, "data: more than %d .toml files: the rest are ignored", kModDataFilesMax);
    if (listing.others)
        reader.say(kModNote, "data: %d file(s) in the data folder are not .toml files and are ignored (for example %s)",
                   listing.others, listing.example.c_str());
    for (const std::string& name : listing.long_names)
        reader.say(kModRefused, "data/%s: the file's name is longer than the %zu bytes a data file's name may have; "
                   "the file is not read", printable_text(name).c_str(),
                   kModDataFileNameMax);
    auto* folder = new ModDataFolder;
    // Entries are checked against the arenas the mod gives itself and those its requires give it.
    ArenaView working;
    moddata_preread_arenas(mod_folder, &working, &folder->arena_flags);
    if (provided != nullptr) arena_view_merge(&working, &folder->arena_flags, *provided);
    arena_view_set(&working);
    for (const std::string& name : listing.toml) {
        if (past_system_limit(reader, data, name)) continue;
        read_toml(reader, load_toml(final_data, data + "/" + name), name, mod_folder, final_mod, *folder);
    }
    arena_view_clear();
    if (!listing.events.empty() && !past_system_limit(reader, data, listing.events)) read_events(reader, final_data, data, listing.events, *folder);
    arena_view_build(&folder->edits, &folder->arenas, &folder->arena_flags, 1, sink, context);
    if (provided != nullptr) arena_view_merge(&folder->arenas, &folder->arena_flags, *provided);
    check_named_arenas(reader, final_mod, *folder);
    for (const ModDataEdit& edit : folder->edits) ++(edit.kind == kEditText ? folder->text_count : folder->data_count);
    return folder;
}

bool moddata_preread_arenas(const char* mod_folder, ArenaView* view, ArenaFlags* flags) {
    arena_view_init(view);
    *flags = ArenaFlags{};
    const std::string data = std::string(mod_folder) + "/data";
    std::string final_mod, final_data;
    ModDataListing listing;
    if (!os_is_directory(data.c_str()) || !os_real_path(mod_folder, final_mod) ||
        !os_real_path(data.c_str(), final_data) || !path_is_inside(final_mod.c_str(), final_data.c_str()) ||
        !moddata_list_folder(data.c_str(), &listing))
        return false;
    // A scan pre-reads every mod before it reads any in full: one file's text at a time, and
    // only a file that mentions arenas is parsed.
    ModDataEditList edits;
    for (const std::string& name : listing.toml) {
        const std::string path = data + "/" + name;
        std::string text;
        TomlDoc doc;
        char error[300];
        if (place(final_data, path) != Placed::Inside ||
            !toml_read_text(path.c_str(), kModDataFileLimit, &text, error, sizeof error) ||
            text.find("arena") == std::string::npos ||
            !toml_parse(text.data(), text.size(), &doc, error, sizeof error))
            continue;
        for (const TomlEntry& entry : doc.entries)
            if (!entry.key.empty() && (entry.table.rfind("arena", 0) == 0 || entry.table.rfind("new_arena", 0) == 0))
                moddata_add_entry(entry.table.c_str(), entry.key.c_str(), entry.value, &edits, error, sizeof error);
    }
    arena_view_build(&edits, view, flags, 0, nullptr, nullptr);
    return true;
}

void moddata_folder_free(ModDataFolder* folder) { delete folder; }

void moddata_folder_counts(const ModDataFolder* folder, int32_t* data_count, int32_t* text_count) {
    if (data_count) *data_count = folder ? folder->data_count : 0;
    if (text_count) *text_count = folder ? folder->text_count : 0;
}
