/*
 * Writes the game's tables, messages, event scripts and the content of installed mods as files,
 * mostly in the format a mod would use. The member writers walk a schema: moddata_write_members
 * hands each member to write_member, which calls back into moddata_write_members for nested
 * records and goes down to write_value for single numbers. Text is built in a MemoryFile and saved
 * whole, while binary blocks go through save_bytes. The dump of new content reads the installed
 * mod set and its live records, so dump_mod_tables runs it between mods_init and mods_shutdown.
 */
#include "port/src/mods/data_dump.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/file_io.h"
#include "port/core/src/game/data/game_tables.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/gamedata/events.h"
#include "port/src/mods/content_ids.h"
#include "port/src/mods/disc_read_at.h"
#include "port/src/mods/game_data.h"
#include "port/core/src/gamedata/textbank.h"
#include "port/src/mods/mod_install.h"
#include "port/src/mods/mod_set.h"
#include "port/src/mods/mods_services.h"
#include "port/src/mods/new_missions.h"
#include "port/src/mods/props.h"
#include "port/src/mods/stage_names.h"
#include "port/core/src/game/data/new_arenas.h"
#include "port/core/src/game/data/new_stages.h"

namespace {

// A disc's mission script has 16,688 bytes; a file past 1 MiB is no script and is not copied.
constexpr size_t kMissionScriptDumpMax = 1 << 20;

// Files are built in memory and then written whole, so a failed dump never
// leaves half a file behind.
struct MemoryFile {
    // The stream allocates this buffer and brings data and size up to date on a flush or close, so
    // both are read only after fclose. The object owns the buffer.
    char* data = nullptr;
    size_t size = 0;
    FILE* file = nullptr;
    // The stream keeps the addresses of data and size, so the object must stay where it was built
    // for as long as the stream is open.
    MemoryFile() { file = open_memstream(&data, &size); }
    ~MemoryFile() {
        // The stream is closed before the buffer is freed, because closing can still write
        // buffered text into it. After save the stream is null and only the buffer is left to
        // free.
        if (file) std::fclose(file);
        std::free(data);
    }
    // Works once per object: it closes the stream, so a second call finds a null file and returns
    // false.
    bool save(const std::string& path) {
        if (file == nullptr) return false;
        // Closing flushes the last text and gives data and size their final values; the copy below
        // depends on that.
        std::fclose(file);
        file = nullptr;
        std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + size);
        return platform::io::write_file_atomic(platform::io::utf8_to_path(path), bytes);
    }
};

// The atomic writer takes a vector, so the bytes are copied first; data must have size readable
// bytes.
bool save_bytes(const std::string& path, const uint8_t* data, size_t size) {
    return platform::io::write_file_atomic(platform::io::utf8_to_path(path), std::vector<uint8_t>(data, data + size));
}

void cannot_write(const std::string& path) { std::fprintf(stderr, "cannot write %s\n", path.c_str()); }

// Writes one value as TOML. moddata_member_read fills either integer or number, and the kind of
// the member decides which of the two is printed.
void write_value(FILE* file, const ModDataMember& member, const uint8_t* element, const uint8_t* record) {
    int64_t integer = 0;
    double number = 0.0;
    moddata_member_read(member, element, record, &integer, &number);
    if (member.kind == kModF32) {
        char text[40];
        // Nine significant digits are enough to bring any 32-bit float back to the same bits when
        // the text is read again.
        std::snprintf(text, sizeof text, "%.9g", number);
        std::fputs(text, file);
        // TOML tells a float from an integer by its spelling, so 1 becomes 1.0. Text with a point
        // or an exponent is a float already, and the n catches inf and nan, which must not get a
        // suffix.
        if (std::strpbrk(text, ".en") == nullptr) std::fputs(".0", file);
    } else {
        std::fprintf(file, "%lld", static_cast<long long>(integer));
    }
}

// Writes one schema member as one or more lines. prefix is the dotted path so far and ends with a
// dot unless it is empty; first_id is passed down for moddata_element_address.
void write_member(FILE* file, const ModDataMember& m, uint8_t* record, const std::string& prefix, uint32_t first_id) {
    // Text members give no line here; callers that want a message write it with
    // moddata_write_message.
    if (m.kind == kModText) return;
    if (m.kind == kModRecord) {
        // A single nested record adds only its name to the path, so member x of record pos comes
        // out as pos.x.
        if (m.index_count == 0) {
            moddata_write_members(file, m.sub, record + m.offset, (prefix + m.name + ".").c_str(), first_id);
            return;
        }
        // An array of records puts the element number in the path, as in name.0.x and name.1.x.
        // These numbers start at 0 whatever first_index says, and strides[0] is the distance in
        // bytes between elements.
        for (uint32_t e = 0; e < m.dims[0]; ++e) {
            const std::string sub = prefix + m.name + "." + std::to_string(e) + ".";
            moddata_write_members(file, m.sub, record + m.offset + size_t(e) * m.strides[0], sub.c_str(), first_id);
        }
        return;
    }
    // Indexes are kept in the numbering of the file, which starts at first_index, and are handed
    // to moddata_element_address in that form.
    uint32_t indexes[3] = {m.first_index, m.first_index, m.first_index};
    if (m.index_count == 0) {
        std::fprintf(file, "%s%s = ", prefix.c_str(), m.name);
        write_value(file, m, moddata_element_address(m, record, first_id, indexes), record);
        std::fputc('\n', file);
        return;
    }
    // The last index runs inside the brackets of a line, and the ones before it become part of the
    // key.
    const int last = m.index_count - 1;
    // One line per combination of the leading indexes.
    uint32_t combos = 1;
    // With one index the loop does not run and combos stays 1, which gives a single line "name =
    // [...]".
    for (int k = 0; k < last; ++k) combos *= m.dims[k];
    for (uint32_t c = 0; c < combos; ++c) {
        // Splits c into the leading indexes like digits, the rightmost changing fastest. With dims
        // 2, 3, 4 and first_index 0, c = 4 gives 4 % 3 = 1 for the second index and then 1 % 2 = 1
        // for the first, so the key ends in .1.1.
        uint32_t rest = c;
        for (int k = last - 1; k >= 0; --k) {
            indexes[k] = m.first_index + rest % m.dims[k];
            rest /= m.dims[k];
        }
        // The address must be that of the first element in the row, since moddata_write_values
        // steps on from there by the stride.
        indexes[last] = m.first_index;
        std::fprintf(file, "%s%s", prefix.c_str(), m.name);
        for (int k = 0; k < last; ++k) std::fprintf(file, ".%u", indexes[k]);
        std::fputs(" = [", file);
        moddata_write_values(file, m, moddata_element_address(m, record, first_id, indexes), record, m.dims[last],
                             m.strides[last]);
        std::fputs("]\n", file);
    }
}

}  // namespace

// Writes count values separated by commas, without the brackets. stride is in bytes, and record
// stays the start of the whole record while the element moves.
void moddata_write_values(FILE* file, const ModDataMember& member, const uint8_t* element, const uint8_t* record,
                          int32_t count, uint32_t stride) {
    for (int32_t k = 0; k < count; ++k) {
        if (k) std::fputs(", ", file);
        write_value(file, member, element + size_t(k) * stride, record);
    }
}

// Members come out in schema order. The record has to match the list, because the offsets in the
// list are applied to it unchecked.
void moddata_write_members(FILE* file, const ModDataMemberList& list, uint8_t* record, const char* prefix,
                           uint32_t first_id) {
    for (int32_t i = 0; i < list.count; ++i) write_member(file, list.members[i], record, prefix, first_id);
}

// Writes one section per record and returns the number of sections. A null table_name selects all
// 13 tables; a name that matches none writes nothing and returns 0.
int32_t moddata_write_table(FILE* file, const char* table_name) {
    int32_t written = 0;
    for (int32_t t = 0; t < 13; ++t) {
        const ModDataTable* table = moddata_table(t);
        if (table_name != nullptr && std::strcmp(table_name, table->name) != 0) continue;
        // A table without ids is one record, so its header is the bare table name.
        if (table->id_count == 0) {
            std::fprintf(file, "[%s]\n", table->name);
            moddata_write_members(file, table->members, moddata_table_record(table, 0, 0), "", 0);
            std::fputc('\n', file);
            ++written;
            continue;
        }
        // The first id is also passed to the member writers as first_id, in tables with one id and
        // with two.
        for (uint32_t first = 0; first < table->id_counts[0]; ++first) {
            if (table->id_count == 1) {
                std::fprintf(file, "[%s.%u]\n", table->name, first);
                moddata_write_members(file, table->members, moddata_table_record(table, first, 0), "", first);
                std::fputc('\n', file);
                ++written;
                continue;
            }
            // The second id can have a different range for each first id. With per-first counts of
            // 3 and 1 the sections are .0.0, .0.1, .0.2 and .1.0; without such counts id_counts[1]
            // holds for all.
            const uint32_t seconds =
                table->per_first_counts ? uint32_t(table->per_first_counts[first]) : table->id_counts[1];
            for (uint32_t second = 0; second < seconds; ++second) {
                std::fprintf(file, "[%s.%u.%u]\n", table->name, first, second);
                moddata_write_members(file, table->members, moddata_table_record(table, first, second), "", first);
                std::fputc('\n', file);
                ++written;
            }
        }
    }
    return written;
}

// Writes a message as a quoted TOML string, with neither key nor line end, so that callers can put
// it after "title = " and the like.
void moddata_write_message(FILE* file, int32_t message) {
    char text[2400];
    // A message that cannot be converted is written as an empty string, which keeps the line valid
    // TOML.
    if (textbank_to_text(message, text, sizeof text, nullptr) == size_t(-1)) text[0] = 0;
    std::fputc('"', file);
    // A line break becomes the two characters \n, because a basic TOML string may not run over a
    // line end. Quotes and backslashes get a backslash in front.
    for (const char* p = text; *p; ++p) {
        if (*p == '\n')
            std::fputs("\\n", file);
        else if (*p == '\\' || *p == '"')
            std::fprintf(file, "\\%c", *p);
        else
            std::fputc(*p, file);
    }
    std::fputc('"', file);
}

// Returns the number of files written, or -1 when a required one failed. A failure does not stop
// the run, so the other files are still produced.
int32_t moddata_dump_tables(const char* folder) {
    // The tables must be loaded before the records are read below.
    gamedata_init_once();
    const std::string root = folder;
    platform::io::create_directories(platform::io::utf8_to_path(root));
    int32_t files = 0;
    bool failed = false;
    const char* origin = doldata_dol_state() == 2 ? "disc image's main.dol" : "retail game";
    for (int32_t t = 0; t < 13; ++t) {
        const ModDataTable* table = moddata_table(t);
        const std::string path = root + "/" + table->name + ".toml";
        // Each table has its own stream, freed at the end of the pass whether or not the save
        // worked.
        MemoryFile out;
        std::fprintf(out.file,
                     "# The game's %s table as it is in the %s, in the format of a mod's data/*.toml.\n# Game content: "
                     "for your own use as the starting point of a mod; do not share or commit it.\n\n",
                     table->name, origin);
        // Passing the table's own name limits the output to that table, so each file holds the
        // sections of one table.
        moddata_write_table(out.file, table->name);
        if (!out.save(path)) {
            cannot_write(path);
            failed = true;
        } else {
            ++files;
        }
    }
    {
        const std::string path = root + "/text.toml";
        MemoryFile out;
        textbank_write_mod_file(out.file);
        if (!out.save(path)) {
            cannot_write(path);
            failed = true;
        } else {
            ++files;
        }
    }
    // The block is kept past its own file because the listing further down is made from the same
    // bytes.
    std::vector<uint8_t> block(kEventsRawMax);
    const size_t block_size = events_copy_block(block.data(), block.size());
    {
        const std::string path = root + "/events.bin";
        // An empty block counts as a failure too, and then no events.bin is written.
        if (block_size == 0 || !save_bytes(path, block.data(), block_size)) {
            cannot_write(path);
            failed = true;
        } else {
            ++files;
        }
    }
    {
        MemoryFile out;
        events_write_listing(out.file, block.data(), block_size);
        if (out.save(root + "/events.txt")) ++files;
    }
    const std::string host = root + "/host";
    platform::io::create_directories(platform::io::utf8_to_path(host));
    for (int32_t i = 0; i < kDolTableCount; ++i) {
        const uint8_t* record = doldata_table(i);
        // A table without a loaded record is passed over and is not a failure.
        if (record == nullptr) continue;
        const std::string path = host + "/" + doldata_table_status(i)->key + ".bin";
        if (!save_bytes(path, record, doldata_host_size(i))) {
            cannot_write(path);
            failed = true;
        } else {
            ++files;
        }
    }
    // The disc's mission scripts, byte for byte: a new mission's script starts as a copy of one,
    // and a disc mission is changed by a mod's files/<code>.lsc.
    const std::string missions = root + "/missions";
    // The folder is created at the first script found, so a disc without any leaves no empty
    // folder behind.
    bool missions_made = false;
    for (int32_t story = 0; story < kStoryCount; ++story) {
        // Numbers start at 1 in file names. The range goes kNewMissionsMax past the retail count,
        // so scripts on the disc beyond the retail missions are found as well.
        for (int32_t number = 1; number <= mission_retail_count(story) + kNewMissionsMax; ++number) {
            char name[16];
            std::snprintf(name, sizeof name, "%c%02d.lsc", mission_letter(story), number);
            const std::vector<uint8_t> script = disc_file_read_whole(name, kMissionScriptDumpMax);
            // Empty stands for a missing file, one over the size limit and a failed read alike,
            // and none of these makes the dump fail. Gaps in the numbering are therefore normal.
            if (script.empty()) continue;
            if (!missions_made) platform::io::create_directories(platform::io::utf8_to_path(missions));
            missions_made = true;
            const std::string path = missions + "/" + name;
            if (!save_bytes(path, script.data(), script.size())) {
                cannot_write(path);
                failed = true;
            } else {
                ++files;
            }
        }
    }
    return failed ? -1 : files;
}

namespace {

// Indexed by story number; these names form the middle part of a [mission.<story>.<slot>] header.
constexpr const char* kStoryNames[kStoryCount] = {"azmer", "vael", "lumo"};
constexpr size_t kKeyReasonBytes = 160;

// A TOML basic string: a backslash or a double quote takes a backslash before it.
void write_quoted(FILE* file, const std::string& text) {
    std::fputc('"', file);
    for (char ch : text) {
        if (ch == '\\' || ch == '"') std::fputc('\\', file);
        std::fputc(ch, file);
    }
    std::fputc('"', file);
}

// The entries of a new mission that mods other than its script's change, one comment per mod.
void write_other_mods(FILE* file, const ModData* data, int32_t story, int32_t slot, int32_t script_mod,
                      const std::string& key) {
    // A vector with a linear search keeps the mods in the order in which their first entry
    // appears, which a sorted map would not.
    std::vector<std::pair<std::string, std::string>> others;  // mod, its entries
    for (int32_t i = 0; i < moddata_count(data); ++i) {
        int32_t mod = -1;
        const char* name = "";
        const ModDataEdit& edit = *moddata_item(data, i, &mod, &name);
        // Entries of the mod that gave the script are left out, since its section is the one being
        // written.
        if (mod == script_mod || !new_mission_is_part(edit, story, slot, key)) continue;
        auto found = std::find_if(others.begin(), others.end(), [&](const auto& o) { return o.first == name; });
        if (found == others.end()) found = others.insert(others.end(), {name, {}});
        // The separator goes in only when the mod has an entry already, so the list has no leading
        // comma.
        found->second += (found->second.empty() ? "" : ", ") + std::string(moddata_edit_name(edit));
    }
    for (const auto& [mod, entries] : others)
        std::fprintf(file, "# changed by the mod \"%s\": %s\n", mod.c_str(), entries.c_str());
}

// The installed new missions as a mod's sections; the number written.
int32_t write_new_missions(FILE* file, const ModData* data) {
    const ModDataTable* missions = moddata_table_find("mission");
    int32_t written = 0;
    for (int32_t story = 0; story < kStoryCount; ++story) {
        const int32_t retail = mission_retail_count(story);
        for (int32_t j = 0; j < new_missions_installed_count(story); ++j) {
            // New missions follow the retail ones. With 10 retail missions the first new one has
            // slot 10 in the header and is shown as mission 11 in the comment, because slots count
            // from 0.
            const int32_t slot = retail + j;
            const std::string script_path = "mission." + std::to_string(story) + "." + std::to_string(slot) + ".script";
            // The merged data is looked up by the path of the script entry. A found position leads
            // through data->index to the item, and so to the mod and file the script came from; a
            // negative one leaves the mod shown as "?".
            const int32_t index = moddata_index_slot(data, script_path.c_str());
            const char* mod_name = "?";
            int32_t script_mod = -1;
            const ModDataEdit* script =
                index >= 0 ? moddata_item(data, data->index[static_cast<size_t>(index)], &script_mod, &mod_name)
                           : nullptr;
            char served[kNewMissionPathBytes];
            new_mission_script_path(story, slot, served, sizeof served);
            std::fprintf(file, "[mission.%s.%d]\n# mission %c%02d, from the mod \"%s\", served as %s\n",
                         kStoryNames[story], slot, mission_letter(story), slot + 1, script ? mod_name : "?", served);
            // The section works when copied into a mod: its script member is written as the
            // mod gave it, and the comment says where the section came from.
            if (script) {
                std::fprintf(file,
                             "# the section comes from data/%s of that mod; a mod it is copied into needs its script "
                             "file too\nscript = ",
                             script->file.c_str());
                write_quoted(file, script->script_file);
                std::fputc('\n', file);
                write_other_mods(file, data, story, slot, script_mod, new_mission_key_text(story, j));
            }
            // A mod that gave no key has the default one, made from the script's path, which
            // a mod's own key cannot spell: written as a comment, so that the copy is not refused.
            const char* key = new_mission_key_text(story, j);
            char reason[kKeyReasonBytes];
            if (mission_key_check(key, reason, sizeof reason))
                std::fprintf(file, "key = \"%s\"\n", key);
            else
                std::fprintf(file, "# key: \"%s\", the default made from the script's path; a mod may give its own\n",
                             key);
            std::fputs("title = ", file);
            moddata_write_message(file, new_mission_title_message(story, slot));
            std::fputc('\n', file);
            for (int32_t icon = kMissionIconFirst; icon <= kMissionIconLast; ++icon) {
                int32_t x = 0, y = 0, image = 0;
                // Only icons the mission has are written, so a missing icon gives no lines instead
                // of zeros.
                if (mission_new_icon(story, slot, icon, &x, &y, &image))
                    std::fprintf(file, "icon.%d.x = %d\nicon.%d.y = %d\nicon.%d.image = %d\n", icon, x, icon, y, icon,
                                 image);
            }
            // The rest of the section is the mission's live table record, written with the same
            // schema as a retail mission.
            moddata_write_members(file, missions->members,
                                  moddata_table_record(missions, static_cast<uint32_t>(story), static_cast<uint32_t>(slot)),
                                  "", static_cast<uint32_t>(story));
            std::fputc('\n', file);
            ++written;
        }
    }
    return written;
}

// The stages that the installed mods define: their base texts, bases and record; the number written.
int32_t write_new_stages(FILE* file) {
    const ModDataTable* stages = moddata_table_find("stage");
    const ModDataMemberList bases = moddata_stage_base_members();
    int32_t written = 0;
    for (int32_t id = kNewStageFirst; id <= kNewStageLast; ++id) {
        // Ids without an installed stage are skipped, so the section numbers can have gaps.
        if (!stage_is_new(id)) continue;
        std::fprintf(file, "[new_stage.%d]\n", id);
        for (int32_t b = 0; b < kStageBases; ++b) {
            std::fprintf(file, "base.%d.name = ", b);
            // The last argument picks the text: 0 for the base's name, 1 for its description.
            moddata_write_message(file, stage_new_base_name_id(id, b, 0));
            std::fprintf(file, "\nbase.%d.desc = ", b);
            moddata_write_message(file, stage_new_base_name_id(id, b, 1));
            std::fputc('\n', file);
        }
        for (int32_t b = 0; b < kStageBases; ++b) {
            char prefix[16];
            std::snprintf(prefix, sizeof prefix, "base.%d.", b);
            // The base members go under the same base.N. prefix as the texts above, so both loops
            // fill one group of keys.
            moddata_write_members(file, bases, reinterpret_cast<uint8_t*>(new_stage_bases(id) + b), prefix, 0);
        }
        moddata_write_members(file, stages->members, reinterpret_cast<uint8_t*>(new_stage_def(id)), "", 0);
        std::fputc('\n', file);
        ++written;
    }
    return written;
}

// The arenas that the installed mods define, each with its whole record; the number written.
int32_t write_new_arenas(FILE* file) {
    const ModDataTable* arenas = moddata_table_find("arena");
    int32_t written = 0;
    for (int32_t id = kArenaEmpty; id < kArenaIdCount; ++id) {
        // The range runs over all ids from kArenaEmpty on, and this test keeps those that a mod
        // has defined.
        if (!arena_is_new(id)) continue;
        std::fprintf(file, "[new_arena.%d]\n", id);
        // Unlike for the stages, the arena's own id is passed as first_id.
        moddata_write_members(file, arenas->members, reinterpret_cast<uint8_t*>(new_arena_def_slot(id)), "",
                              static_cast<uint32_t>(id));
        std::fputc('\n', file);
        ++written;
    }
    return written;
}

}  // namespace

// Must run while the mods are installed, since it reads their live records. Returns 1 when the
// file was written and -1 when it was not.
int moddata_dump_new_content(const char* folder) {
    const std::string path = std::string(folder) + "/new_content.toml";
    MemoryFile out;
    std::fputs(
        "# What the installed mods add to the game, as the program installed them: their new missions and new stages, "
        "in the format of\n# a mod's data/*.toml (docs/new-missions.md, new-maps.md). Generated by --dump-data; the "
        "disc's own tables are the other files.\n# Message ids here are after the per-mod renumbering of the mods' own "
        "lines (0x4000..0x7FFF).\n\n",
        out.file);
    const ModSet* installed = mods_installed_set();
    // Without an installed set data is null, and the loop over the mods is skipped.
    const ModData* data = installed ? installed->data.get() : nullptr;
    for (size_t mod = 0; data && mod < data->own_first.size(); ++mod) {
        const int32_t first = data->own_first[mod];
        const int32_t count = data->own_count[mod];
        // A mod without own text lines has no range to report.
        if (first < 0 || count <= 0) continue;
        const char* name = "?";
        // The mod's name is stored with its items, so it is found by looking for an item of that
        // mod. A mod with lines but no item keeps "?".
        for (int32_t i = 0; i < moddata_count(data); ++i) {
            int32_t index = -1;
            const char* item_name = nullptr;
            moddata_item(data, i, &index, &item_name);
            if (index == static_cast<int32_t>(mod)) name = item_name;
        }
        // Both ranges are inclusive, hence the - 1. With first 0x4005 and count 3 the messages are
        // 0x4005..0x4007.
        std::fprintf(out.file, "# text: the own lines 0x4000..0x%X of \"%s\" are messages 0x%X..0x%X\n",
                     kOwnLineFirst - 1 + count, name, first, first + count - 1);
    }
    std::fputc('\n', out.file);
    const int32_t missions = write_new_missions(out.file, data);
    const int32_t stages = write_new_stages(out.file);
    const int32_t arenas = write_new_arenas(out.file);
    // Says so in the file itself, so that a file without sections is not taken for a broken dump.
    if (missions + stages + arenas == 0)
        std::fputs("# The installed mods add no new mission, no new stage and no new arena.\n", out.file);
    props_dump(out.file);
    if (!out.save(path)) {
        cannot_write(path);
        return -1;
    }
    std::printf("[mods] wrote %s: %d new mission(s), stage(s) and arena(s)\n", path.c_str(), missions + stages + arenas);
    return 1;
}

int32_t dump_game_tables(const char* folder) { return moddata_dump_tables(folder); }

// Returns 1 when the file was written, and 0 both when mods are off and when the write failed.
int32_t dump_mod_tables(const char* folder) {
    // Mods switched off add nothing: the dump is then only the disc's own tables.
    if (!mods_on()) return 0;
    mods_init(false);
    // Comes before the null install below, since the dump reads what mods_init set up.
    const int written = moddata_dump_new_content(folder);
    {
        // The guard lives only in this block, so it covers the null install and has ended before
        // mods_shutdown.
        const NewMissionsQuiet quiet;
        mods_install(nullptr);
    }
    mods_shutdown();
    return written > 0 ? 1 : 0;
}
