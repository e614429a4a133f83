/*
 * Turns a manifest into tab-separated lines and back, and looks after its settings rows and its
 * mods' file lists. The writer fills a growing buffer, hashes it and closes with an end line
 * carrying the SHA-256 of everything before it. The parser checks that closing line first and only
 * then reads line by line, where file lines belong to the mod line before them. Texts lose their
 * tabs and line breaks when stored, so that one field cannot become two when written. The file
 * lists are raw owned pointers, so a manifest needs manifest_copy and manifest_free_files, not
 * plain assignment.
 */
#include "port/src/mods/manifest.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/base/error_text.h"
#include "platform/base/sha.h"
#include "port/src/mods/tab_fields.h"

namespace {

constexpr size_t kEndLineBytes = 69;   // "end", a tab, 64 digits, "\n"

template <size_t N>
void put(char (&out)[N], const char* text) { manifest_put_text(out, N, text); }

// The program, disc and table hashes may be absent, as in a game without a disc, and are then
// written as empty fields. A mod's digest has no such exception in the parser.
bool hash_or_empty(const std::string& text) { return text.empty() || tab_field_sha256(text); }

// The text grows by doubling, so a manifest of many files is written in linear time.
struct Text {
    // Has no destructor: manifest_to_text frees it on failure or hands it to its caller, who
    // releases it with free. That is why it grows with realloc.
    char* data = nullptr;
    size_t length = 0;
    size_t capacity = 0;
    // Once set, later lines do nothing, so the writer can test it at the end instead of after each
    // line.
    bool failed = false;

    // Formats twice, first to measure and then into place. The line "platform", tab, "windows",
    // newline needs 17 bytes: 18 are reserved for the closing zero and length moves on by 17, so
    // the next line overwrites that zero.
    [[gnu::format(printf, 2, 3)]] void line(const char* format, ...) {
        if (failed) return;
        va_list args;
        va_start(args, format);
        // A va_list can be walked only once, so the measuring pass gets a copy.
        va_list copy;
        va_copy(copy, args);
        const int need = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        if (need < 0 || !reserve(static_cast<size_t>(need) + 1)) {
            va_end(args);
            failed = true;
            return;
        }
        std::vsnprintf(data + length, capacity - length, format, args);
        va_end(args);
        length += static_cast<size_t>(need);
    }
    // With capacity 4096 and length 4000, 200 more bytes double it to 8192. With 10000 more, 8192
    // is still under the 14000 needed, so the result is 8192 + 14000 = 22192. When realloc fails
    // the old block stays in data and still has to be freed.
    bool reserve(size_t more) {
        if (length + more <= capacity) return true;
        size_t next = capacity ? capacity * 2 : kManifestFirstCapacity;
        if (next < length + more) next += length + more;
        char* grown = static_cast<char*>(std::realloc(data, next));
        if (!grown) return false;
        data = grown;
        capacity = next;
        return true;
    }
};

// The words are the ones manifest_parse compares with; change both together, since the parser
// reads a word it does not know as unknown.
const char* origin_word(DolTableOrigin origin) {
    switch (origin) {
        case DolTableOrigin::retail: return "retail";
        case DolTableOrigin::changed: return "changed";
        default: return "unknown";
    }
}

}  // namespace

// The size must be at least 1, because the closing zero is written in every case. A 40-byte field
// keeps 39 bytes of text. The comparison is made on unsigned values, otherwise bytes of 128 and
// above could count as negative and turn into spaces.
void manifest_put_text(char* out, size_t size, const char* text) {
    size_t n = 0;
    for (const char* p = text ? text : ""; *p && n + 1 < size; ++p, ++n) {
        const unsigned char c = static_cast<unsigned char>(*p);
        out[n] = c <= 32 || c == 127 ? ' ' : static_cast<char>(c);
    }
    out[n] = '\0';
}

std::string manifest_clean_text(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) <= 32 || c == 127) c = ' ';
    return out;
}

void manifest_add_setting(GameManifest* manifest, const char* key, const char* label, const char* value) {
    if (!manifest || !key) return;
    ManifestSetting* row = nullptr;
    // The key is cut and cleaned like the stored ones before comparing. A key longer than 39 bytes
    // would otherwise never match its own row and would add a new one on each call.
    char wanted[40];
    put(wanted, key);
    for (int32_t i = 0; i < manifest->setting_count; ++i)
        if (std::strcmp(manifest->settings[i].key, wanted) == 0) row = &manifest->settings[i];
    if (!row) {
        // A full table drops a new key silently, while a key that already has a row can still be
        // updated.
        if (manifest->setting_count >= kManifestSettingsMax) return;
        row = &manifest->settings[manifest->setting_count++];
    }
    put(row->key, key);
    put(row->label, label ? label : key);
    put(row->value, value ? value : "");
}

void manifest_copy(GameManifest* destination, const GameManifest& source) {
    // Copying onto itself would free the very lists that are about to be copied.
    if (destination == &source) return;
    manifest_free_files(destination);
    // For a moment both manifests point to the same lists; the loop below gives the destination
    // its own, or null when memory runs out. Leaving out a row would lead to a double delete.
    std::memcpy(static_cast<void*>(destination), &source, sizeof source);
    for (int32_t i = 0; i < destination->mod_count; ++i) {
        const auto* files = source.mods[i].files;
        destination->mods[i].files = files ? new (std::nothrow) std::vector<ManifestFile>(*files) : nullptr;
    }
}

// Clears each pointer after deleting, so a second call does no harm. The mod rows and their counts
// stay as they are.
void manifest_free_files(GameManifest* manifest) {
    if (!manifest) return;
    for (int32_t i = 0; i < manifest->mod_count && i < kManifestModsMax; ++i) {
        delete manifest->mods[i].files;
        manifest->mods[i].files = nullptr;
    }
}

void ManifestDelete::operator()(GameManifest* manifest) const {
    if (!manifest) return;
    manifest_free_files(manifest);
    delete manifest;
}

// The braces zero the whole struct, which manifest_free_files relies on when it reads the mod
// count.
ManifestPtr manifest_new() { return ManifestPtr(new (std::nothrow) GameManifest{}); }

// The format line has to come first and each mod's file lines right after its mod line, as the
// parser expects. Without files the mod line still states its file count, and the parser then
// leaves the list null.
char* manifest_to_text(const GameManifest& m, bool with_files, size_t* length) {
    Text t;
    t.line("QZMANIFEST\t%d\n", m.format);
    t.line("program\t%s\t%s\n", m.version, m.program_sha256);
    t.line("platform\t%s\n", m.platform);
    t.line("disc\t%s\t%llu\t%s\n", m.disc_sha256, static_cast<unsigned long long>(m.disc_size),
           m.disc_retail ? "retail" : "other");
    for (int32_t i = 0; i < m.table_count; ++i)
        t.line("table\t%s\t%s\t%s\n", m.tables[i].name, m.tables[i].sha256, origin_word(m.tables[i].origin));
    t.line("mods\t%s\t%d\n", m.mods_enabled ? "on" : "off", m.mod_count);
    for (int32_t i = 0; i < m.mod_count; ++i) {
        const ManifestMod& mod = m.mods[i];
        t.line("mod\t%s\t%s\t%s\t%s\t%d\t%llu\n", mod.folder, mod.name, mod.version, mod.digest, mod.file_count,
               static_cast<unsigned long long>(mod.total_size));
        if (with_files && mod.files)
            for (const ManifestFile& f : *mod.files)
                t.line("file\t%s\t%llu\t%s\n", f.sha256, static_cast<unsigned long long>(f.size), f.path.c_str());
    }
    for (int32_t i = 0; i < m.setting_count; ++i)
        t.line("setting\t%s\t%s\t%s\n", m.settings[i].key, m.settings[i].label, m.settings[i].value);
    char end[kHashHexBytes] = {};
    // The hash covers the lines so far and must be taken before the end line is added. After a
    // failure the buffer may be null or incomplete, so it is skipped.
    if (!t.failed) platform::sha256_hex(t.data, t.length, end);
    t.line("end\t%s\n", end);
    if (t.failed) {
        std::free(t.data);
        return nullptr;
    }
    if (length) *length = t.length;
    return t.data;
}

// The manifest must be zeroed or valid on entry, since its old lists are freed first. After an
// error, fields read so far may remain, so use the contents only on success.
int manifest_parse(const char* text, size_t length, GameManifest* m, char* error, size_t error_size) {
    manifest_free_files(m);
    std::memset(static_cast<void*>(m), 0, sizeof *m);
    if (error && error_size) error[0] = '\0';
    if (!text || length == 0) return platform::write_error(error, error_size, "the message is empty");
    if (length > kManifestTextMax) return platform::write_error(error, error_size, "the message is too long");
    // Fields are copied below as C strings, and a zero byte would end them early.
    if (std::memchr(text, 0, length)) return platform::write_error(error, error_size, "the message is not text");
    // The length test comes first so that the indexes after it cannot go below zero. The newline
    // before the end line shows that it starts a line of its own; the shortest accepted length is
    // 70.
    if (length < kEndLineBytes + 1 || text[length - 1] != '\n' || text[length - kEndLineBytes - 1] != '\n' ||
        std::memcmp(text + length - kEndLineBytes, "end\t", 4) != 0)
        return platform::write_error(error, error_size, "the message is cut short");
    const size_t body = length - kEndLineBytes;
    char digest[kHashHexBytes];
    platform::sha256_hex(text, body, digest);
    if (std::memcmp(digest, text + body + 4, kHashHexBytes - 1) != 0)
        return platform::write_error(error, error_size, "the message is damaged (its hash does not match)");

    int32_t line_number = 0;
    ManifestMod* current = nullptr;   // the mod whose file lines may follow
    auto fail = [&](const char* what) {
        manifest_free_files(m);
        return platform::write_error(error, error_size, "%s (line %d)", what, line_number);
    };
    size_t start = 0;
    while (start < length) {
        // memchr finds a newline each time because the last byte of the text was checked to be
        // one.
        size_t end = static_cast<const char*>(std::memchr(text + start, '\n', length - start)) - text;
        const std::vector<std::string> f = tab_fields_split(std::string(text + start, end - start));
        start = end + 1;
        ++line_number;
        if (line_number == 1) {
            uint64_t format = 0;
            if (f.size() != 2 || f[0] != "QZMANIFEST" || !tab_field_u64(f[1], &format))
                return platform::write_error(error, error_size, "this is not a game check message");
            m->format = static_cast<int32_t>(format > INT32_MAX ? INT32_MAX : format);
            // Another format counts as success with only the format field filled in, since its
            // remaining lines may mean something else. Callers have to compare the format before
            // using the rest.
            if (format != kManifestFormat) return 1;
            continue;
        }
        const std::string& kind = f[0];
        // True between the first file line and the last one promised: with a count of 3 it holds
        // after one or two lines and ends with the third. A mod with no file lines at all is not
        // open, so its list stays null.
        const bool list_open = current && current->files &&
                               static_cast<int32_t>(current->files->size()) < current->file_count;
        if (kind == "end") {
            if (list_open) {
                manifest_free_files(m);
                return platform::write_error(error, error_size, "a mod's file list is incomplete");
            }
            return 1;
        }
        if (kind == "file") {
            uint64_t size = 0;
            // Refuses a file line with no mod before it, one beyond the mod's stated count, and
            // any for a mod that states none. The zero count needs its own test because the list
            // is still null then.
            if (!current || f.size() != 4 || !tab_field_sha256(f[1]) || !tab_field_u64(f[2], &size) ||
                (current->files && static_cast<int32_t>(current->files->size()) >= current->file_count) ||
                current->file_count == 0)
                return fail("a file line is wrong");
            // No mod folder's walk lists a longer path; a line naming one could not be shown whole.
            if (f[3].size() > kFolderHashPathMax) return fail("a file's path is longer than a mod's folder holds");
            if (!current->files) {
                // The list grows with the lines that arrive: a claimed count is never allocated up front.
                current->files = new (std::nothrow) std::vector<ManifestFile>();
                if (!current->files) {
                    manifest_free_files(m);
                    return platform::write_error(error, error_size, "out of memory");
                }
            }
            ManifestFile file{};
            put(file.sha256, f[1].c_str());
            file.size = size;
            file.path = manifest_clean_text(f[3]);
            current->files->push_back(file);
            continue;
        }
        if (list_open) return fail("a mod's file list is incomplete");
        // Any line that is not a file line ends the mod's group, so file lines cannot follow
        // later.
        current = nullptr;
        uint64_t number = 0;
        if (kind == "program" && f.size() == 3 && hash_or_empty(f[2])) {
            put(m->version, f[1].c_str());
            put(m->program_sha256, f[2].c_str());
        } else if (kind == "platform" && f.size() == 2) {
            put(m->platform, f[1].c_str());
        } else if (kind == "disc" && f.size() == 4 && hash_or_empty(f[1]) && tab_field_u64(f[2], &number)) {
            put(m->disc_sha256, f[1].c_str());
            m->disc_size = number;
            m->disc_retail = f[3] == "retail" ? 1 : 0;
        } else if (kind == "table" && f.size() == 4 && hash_or_empty(f[2])) {
            // Rows beyond the array are skipped without an error, unlike surplus mods, which fail
            // the parse.
            if (m->table_count < kManifestTablesMax) {
                ManifestTable& row = m->tables[m->table_count++];
                put(row.name, f[1].c_str());
                put(row.sha256, f[2].c_str());
                row.origin = f[3] == "changed"  ? DolTableOrigin::changed
                             : f[3] == "retail" ? DolTableOrigin::retail
                                                : DolTableOrigin::unknown;
            }
        } else if (kind == "mods" && f.size() == 3) {
            // The count in this line is not used; mod_count grows with the mod lines themselves.
            m->mods_enabled = f[1] == "on" ? 1 : 0;
        } else if (uint64_t total = 0; kind == "mod" && f.size() == 7 && tab_field_sha256(f[4]) &&
                                       tab_field_u64(f[5], &number) && tab_field_u64(f[6], &total)) {
            // Checked before the row is taken and before the count is narrowed to 32 bits.
            if (m->mod_count >= kManifestModsMax || number > static_cast<uint64_t>(kManifestFilesMax))
                return fail("too many mods or files");
            ManifestMod& mod = m->mods[m->mod_count++];
            put(mod.folder, f[1].c_str());
            put(mod.name, f[2].c_str());
            put(mod.version, f[3].c_str());
            put(mod.digest, f[4].c_str());
            mod.file_count = static_cast<int32_t>(number);
            mod.total_size = total;
            mod.files = nullptr;
            // Points into the manifest's fixed array, so it stays valid while more rows are added.
            current = &mod;
        } else if (kind == "setting" && f.size() == 4) {
            manifest_add_setting(m, f[1].c_str(), f[2].c_str(), f[3].c_str());
        } else {
            return fail("a line is wrong");
        }
    }
    return 1;
}
