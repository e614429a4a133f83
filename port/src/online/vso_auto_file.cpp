#include "port/src/online/vso_auto.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "port/src/system/os_services.h"
#include "port/src/versus/versus_text.h"

namespace {

constexpr size_t kLineMax = 511;
constexpr int kDefaultPort = 47821;
constexpr int kPortMax = 65535;
constexpr size_t kMaxSeeds = 8;
constexpr size_t kShotFolderMax = 399;
constexpr size_t kPressTextMax = 31;
constexpr size_t kWaysTextMax = 63;

struct ButtonName {
    const char* name;
    uint16_t bits;
};
constexpr ButtonName kButtons[] = {{"A", 0x100},  {"B", 0x200},      {"X", 0x400},   {"Y", 0x800},
                                   {"Z", 0x10},   {"R", 0x20},       {"L", 0x40},    {"START", 0x1000},
                                   {"UP", 0x8},   {"DOWN", 0x4},     {"LEFT", 0x1},  {"RIGHT", 0x2}};

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t\r\n");
    // A line of blanks before its CR LF is empty too.
    if (first == std::string::npos || last == std::string::npos || last < first) return "";
    return text.substr(first, last - first + 1);
}

// Decimal with an optional sign, or hexadecimal after "0x" without one: a leading
// zero is not octal ("010" is ten). strtol would also take blanks of any kind before
// the digits and negate a hexadecimal number ("-0x1" would be -1): both are refused.
// A number that does not fit an int is refused rather than wrapped (4294967297 is not 1).
bool read_int(const std::string& value, int* out) {
    const char* text = value.c_str();
    const bool sign = text[0] == '-' || text[0] == '+';
    const char* digits = sign ? text + 1 : text;
    if (digits[0] < '0' || digits[0] > '9') return false;
    const bool hex = digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
    if (hex && sign) return false;
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(text, &end, hex ? 16 : 10);
    if (end == text || *end != '\0' || errno == ERANGE || n < INT_MIN || n > INT_MAX) return false;
    *out = static_cast<int>(n);
    return true;
}

// Hexadecimal digits alone, with an optional "0x": strtoul would also take blanks, a
// sign and the negation of what follows ("-FFFFFFFFFFFFFFFF" would be 1). Refused
// when empty, when anything else is in the text or when the number passes `max`.
bool read_hex(const std::string& text, uint64_t max, uint64_t* out) {
    size_t at = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') ? 2 : 0;
    if (at == text.size()) return false;
    uint64_t n = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) return false;
        n = n * 16 + static_cast<uint64_t>(digit);
        if (n > max) return false;
    }
    *out = n;
    return true;
}

// A UDP port; 0 keeps the default one.
bool read_port(const std::string& value, int* out) {
    int port = 0;
    if (!read_int(value, &port) || port < 0 || port > kPortMax) return false;
    *out = port == 0 ? kDefaultPort : port;
    return true;
}

// A later "seeds" line replaces the list. A seed that does not fit 32 bits, or a
// signed one, is refused rather than cut ("-1" would be FFFFFFFF).
int parse_seeds(const std::string& value, VsoAutoFile* out) {
    out->seed_count = 0;
    const auto separator = [](char c) { return c == ',' || c == ' ' || c == '\t'; };
    size_t at = 0;
    while (at < value.size()) {
        while (at < value.size() && separator(value[at])) ++at;
        if (at == value.size()) break;
        size_t end = at;
        while (end < value.size() && !separator(value[end])) ++end;
        uint64_t seed = 0;
        if (!read_hex(value.substr(at, end - at), UINT32_MAX, &seed) || out->seed_count >= static_cast<int>(kMaxSeeds))
            return 0;
        out->seeds[out->seed_count++] = static_cast<uint32_t>(seed);
        at = end;
    }
    return 1;
}

// "pick", a lockstep tick (decimal or 0x hexadecimal), or "SIDE:PHASE" with the phase in hexadecimal.
bool parse_stall_point(const std::string& value, VsoAutoFile* out) {
    if (value == "pick") {
        out->stall_at_pick = true;
        return true;
    }
    const size_t colon = value.find(':');
    int number = 0;
    if (colon == std::string::npos) {
        if (!read_int(value, &number) || number < 0) return false;
        out->stall_tick = number;
        return true;
    }
    int side = 0;
    uint64_t p = 0;
    if (!read_int(value.substr(0, colon), &side) || side < 0 || side > 1 || !read_hex(value.substr(colon + 1), 0xFF, &p))
        return false;
    out->stall_side = side;
    out->stall_phase = static_cast<uint8_t>(p);
    return true;
}

// "direct", "key", "pad" or "mouse", comma-separated: the way of each answer in turn
// (beyond the list its last); any other word answers directly. A list longer than
// 63 bytes is refused rather than cut inside a word.
bool parse_ways(const std::string& value, VsoAutoFile* out) {
    if (value.size() > kWaysTextMax) return false;
    out->ways.clear();
    size_t at = 0;
    while (at <= value.size()) {
        const size_t comma = value.find(',', at);
        const std::string way = trimmed(value.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        out->ways.push_back(way == "key"     ? VsoPressVia::Key
                            : way == "pad"   ? VsoPressVia::Pad
                            : way == "mouse" ? VsoPressVia::Mouse
                                             : VsoPressVia::Direct);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return true;
}

// One line without its LF and the one CR before it, every byte counted (a zero byte
// too). Of a longer line only kLineMax + 2 bytes are kept: enough to tell it is too
// long, even when it ends in CRs. False at the end of the file.
bool read_line(std::FILE* file, std::string* line) {
    line->clear();
    bool any = false;
    for (int c; (c = std::getc(file)) != EOF;) {
        any = true;
        if (c == '\n') break;
        if (line->size() < kLineMax + 2) line->push_back(static_cast<char>(c));
    }
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return any;
}

// A session file named by a key: its sentence (which names that file) after the
// automation file's line and the key, so a player sees which of the files is wrong.
int load_session(const char* path, int line_number, const std::string& key, const std::string& value,
                 VersusSession* session, char* error, size_t size) {
    char why[600];
    if (versus_session_load(value.c_str(), session, why, sizeof why)) return 1;
    std::snprintf(error, size, "--vs-auto %s line %d: %s: %s", path, line_number, key.c_str(), why);
    return 0;
}

}  // namespace

int vso_auto_parse_presses(const char* text, VsoAutoPress* out) {
    int count = 0;
    const std::string all = text;
    if (all.empty()) return -1;
    size_t at = 0;
    while (at <= all.size()) {
        const size_t comma = all.find(',', at);
        std::string entry = trimmed(all.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (entry.empty() || entry.size() > kPressTextMax || count >= kVsoAutoPressesMax) return -1;
        VsoAutoPress p;
        if (entry[0] == '!') {
            p.after_gone = true;
            entry.erase(0, 1);
        }
        const size_t colon = entry.find(':');
        if (colon == std::string::npos || colon == 0) return -1;
        uint64_t phase = 0;
        if (!read_hex(entry.substr(0, colon), 0xFF, &phase)) return -1;
        p.phase = static_cast<uint8_t>(phase);
        const std::string name = entry.substr(colon + 1);
        for (const ButtonName& b : kButtons)
            if (name == b.name) p.buttons = b.bits;
        if (p.buttons == 0) return -1;
        out[count++] = p;
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return count;
}

int vso_auto_parse(const char* path, VsoAutoFile* out, char* error, size_t size) {
    *out = VsoAutoFile{};
    versus_session_defaults(&out->session);
    // A pipe nobody writes to would hold the start for ever, as a session file would.
    const OsPathKind kind = os_path_kind(path);
    if (kind == OsPathKind::folder || kind == OsPathKind::other) {
        std::snprintf(error, size, "--vs-auto: %s is %s, not an automation file", path,
                      kind == OsPathKind::folder ? "a folder" : "a pipe, a device or a socket");
        return 0;
    }
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        std::snprintf(error, size, "--vs-auto: cannot read %s", path);
        return 0;
    }
    std::string buffer;
    int line_number = 0;
    int ok = 1;
    const int esize = static_cast<int>(size);
    while (ok && read_line(file, &buffer)) {
        ++line_number;
        // The rest of a longer line would be read as a line of its own: refused instead.
        if (buffer.size() > kLineMax) {
            std::snprintf(error, size, "--vs-auto %s line %d: a line has at most %zu bytes", path, line_number,
                          kLineMax);
            ok = 0;
            break;
        }
        // A parser would see the text only up to a zero byte, and what follows it never.
        if (buffer.find('\0') != std::string::npos) {
            std::snprintf(error, size, "--vs-auto %s line %d: a line holds a zero byte", path, line_number);
            ok = 0;
            break;
        }
        const std::string line = trimmed(buffer);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            std::snprintf(error, size, "--vs-auto %s line %d: key = value expected", path, line_number);
            ok = 0;
            break;
        }
        const std::string key = trimmed(line.substr(0, eq));
        const std::string value = trimmed(line.substr(eq + 1));
        int number = 0;
        bool good = true;
        if (key == "role") out->role = value == "host" ? 1 : value == "join" ? 2 : 0;
        else if (key == "port") good = read_port(value, &out->port);
        else if (key == "address") out->address = value;
        else if (key == "code") out->code = value;
        else if (key == "name") out->name = value;
        else if (key == "session") {
            ok = load_session(path, line_number, key, value, &out->session, error, size);
        } else if (key == "computer") good = read_int(value, &number), out->computer = number != 0;
        else if (key == "change_after") good = read_int(value, &out->change_after);
        else if (key == "change_team") {
            if (!versus_team_parse(value.c_str(), &out->change_team, error, esize)) ok = 0;
            out->has_change_team = true;
        } else if (key == "leave") out->leave = value, out->close_expected = true;
        else if (key == "leave_tick") {
            good = read_int(value, &number) && number >= 0;
            out->leave_tick = number;
            out->close_expected = true;
        }
        else if (key == "cut") {
            good = value == "battle" || value == "between";
            out->cut = value;
            out->close_expected = true;
        }
        else if (key == "spoil") {
            good = value == "battle" || value == "verdict" || value == "between";
            out->spoil = value;
            out->close_expected = true;
        }
        else if (key == "rematch") good = read_int(value, &out->rematches) && out->rematches >= 0;
        else if (key == "change_rules") {
            ok = load_session(path, line_number, key, value, &out->change_session, error, size);
            out->change_rules = true;
        }
        else if (key == "again") good = read_int(value, &out->again) && out->again >= 0;
        else if (key == "stall_timeout") good = read_int(value, &out->stall_period_ms);
        else if (key == "timeout") good = read_int(value, &out->timeout_ms);
        else if (key == "turbo") good = read_int(value, &number), out->turbo = number != 0;
        else if (key == "expect_closed") good = read_int(value, &number), out->close_expected |= number != 0;
        else if (key == "seeds") good = parse_seeds(value, out) != 0;
        else if (key == "stall_tick") good = parse_stall_point(value, out);
        else if (key == "stall_ms") good = read_int(value, &out->stall_ms);
        else if (key == "closed_after") good = read_int(value, &out->closed_after_ms) && out->closed_after_ms >= 0;
        else if (key == "stall_live") good = read_int(value, &number), out->stall_live = number != 0;
        else if (key == "press_via") good = parse_ways(value, out);
        else if (key == "end_press" || key == "closed_press") {
            const VsoPressVia via = value == "key" ? VsoPressVia::Key : value == "pad" ? VsoPressVia::Pad : VsoPressVia::Direct;
            if (via == VsoPressVia::Direct) {
                std::snprintf(error, size, "--vs-auto %s line %d: %s = key or pad", path, line_number, key.c_str());
                ok = 0;
            }
            (key == "end_press" ? out->end_press : out->closed_press) = via;
        }
        else if (key == "shots") out->shots = value.substr(0, kShotFolderMax);
        else if (key == "presses") {
            out->press_count = vso_auto_parse_presses(value.c_str(), out->presses);
            if (out->press_count < 0) {
                std::snprintf(error, size,
                              "--vs-auto %s line %d: presses = [!]PHASE:BUTTON,... (hex phase; A B X Y Z L R START UP "
                              "DOWN LEFT RIGHT)",
                              path, line_number);
                ok = 0;
            }
        }
        else if (key == "save_replay") good = read_int(value, &number), out->save_replay = number != 0;
        else if (key == "upnp") good = read_int(value, &number), out->upnp = number != 0 ? 1 : 0;
        else if (key == "leave_hosting") good = read_int(value, &number), out->leave_hosting = number != 0;
        else if (key == "leave_joining") good = read_int(value, &number), out->leave_joining = number != 0;
        else if (key == "not_responding") {
            out->not_responding = value == "wait" ? 1 : value == "claim" ? 2 : 0;
            if (!out->not_responding) {
                std::snprintf(error, size, "--vs-auto %s line %d: not_responding = wait or claim", path, line_number);
                ok = 0;
            }
        }
        else {
            std::snprintf(error, size, "--vs-auto %s line %d: unknown key '%s'", path, line_number, key.c_str());
            ok = 0;
        }
        if (ok && !good) {
            std::snprintf(error, size, "--vs-auto %s line %d: %s: '%s' is not a value it takes", path, line_number,
                          key.c_str(), value.c_str());
            ok = 0;
        }
    }
    std::fclose(file);
    if (!ok) return 0;
    if (out->role == 0) {
        std::snprintf(error, size, "--vs-auto %s: role = host or join is needed", path);
        return 0;
    }
    if (out->code.empty()) out->code = kVsoTestJoinCode;
    if (out->role == 2 && out->address.empty()) out->address = "127.0.0.1:" + std::to_string(out->port);
    if (out->ways.empty()) out->ways.push_back(VsoPressVia::Direct);
    return 1;
}

