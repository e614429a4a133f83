/*
 * Lets a program at the other end of stdin and stdout play the game frame by frame. While it is
 * active, autoplay_frame prints a state line and then runs commands from stdin until a PAD or QUIT
 * line lets the frame go on, so the game stands still while it waits for an answer. Pads go to the
 * input layer as an override that stays until the next one; mouse, key and cheat commands are
 * handed to their own modules. Text lines are built with autoplay_append, which moves one shared
 * cursor through a fixed buffer. autoplay_enable has to come first, and the end of stdin switches
 * the whole thing off again.
 */
#include "port/src/menu/autoplay.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_timer.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/audio/ax.h"
#include "platform/base/env_switches.h"
#include "platform/start/platform.h"
#include "platform/vi/vi.h"
#include "port/core/src/game/host/game_pad.h"
#include "port/core/src/game/movie/thp_player.h"
#include "port/core/src/game/data/game_ids.h"
#include "port/core/src/game/state/game_random.h"
#include "port/core/src/game/state/game_rules.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/core/src/sound/snd_driver.h"
#include "port/src/pacing/fast_forward.h"
#include "port/src/flight/flight.h"
#include "port/src/input/input.h"
#include "port/src/input/mouse_play.h"
#include "port/src/menu/autoplay_groups.h"
#include "port/src/menu/cheat_actions.h"
#include "port/src/menu/key_events.h"
#include "port/src/cheats/cheat_state.h"
#include "port/src/menu/menu_frame.h"
#include "port/src/system/screenshot.h"

namespace {

// Limits for values typed on a PAD line; the stick range is symmetric, so -128 does not occur.
constexpr int32_t kStickLimit = 127;
constexpr int32_t kTriggerLimit = 255;

struct ButtonWord {
    const char* name;
    int32_t bit;
};

// The button words of a PAD line, compared without regard to case. Their bits are ORed together,
// so a word given twice changes nothing.
const ButtonWord kButtons[] = {
    {"A", 0x0100}, {"B", 0x0200}, {"X", 0x0400},  {"Y", 0x0800},  {"START", 0x1000}, {"UP", 0x0008},
    {"DOWN", 0x0004}, {"LEFT", 0x0001}, {"RIGHT", 0x0002}, {"Z", 0x0010}, {"R", 0x0020}, {"L", 0x0040},
};

// The two flags are independent: QUIT sets ended and leaves active on, while the end of stdin
// clears active and leaves ended alone. autoplay_frame works only with active set and ended clear.
struct Controller {
    bool active = false;
    bool ended = false;
    uint64_t lines = 0;
    char state[kAutoplayStateBytes];
};

Controller g_auto;

// Compares only the length of word, so the line may go on after it. Words passed with a trailing
// blank need that blank in the line; PAD, QUIT, FLIGHT, ROSTER and TERRAIN also match when they
// stand alone.
bool keyword(const char* line, const char* word) { return SDL_strncasecmp(line, word, std::strlen(word)) == 0; }

// The argument with trailing blanks, CR and LF cut.
std::string argument(const char* text) {
    std::string s = text;
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
    return s;
}

// Two whole numbers as far as they go, clamped to int32: sscanf's %d is undefined
// past that range and in practice wraps 4294967297 to 1.
bool two_ints(const char* text, int32_t* a, int32_t* b) {
    char* end = nullptr;
    const long long x = std::strtoll(text, &end, 10);
    // strtoll leaves end at the start when it finds no digits, which tells a missing number from a
    // real 0. "5" alone fails at the second number, and *a and *b are written only after both were
    // read.
    if (end == text) return false;
    const char* rest = end;
    const long long y = std::strtoll(rest, &end, 10);
    if (end == rest) return false;
    *a = static_cast<int32_t>(std::clamp<long long>(x, INT32_MIN, INT32_MAX));
    *b = static_cast<int32_t>(std::clamp<long long>(y, INT32_MIN, INT32_MAX));
    return true;
}

void set_pad(const AutoplayPad& p) {
    input_set_pad_override(p.buttons, p.stick_x, p.stick_y, p.cstick_x, p.cstick_y, p.trigger_l, p.trigger_r);
}

enum class KeyMove { tap, down, up };

// A key name followed by " down" or " up": the key, with *name cut to its name; a name
// that is no key's answers SDL_SCANCODE_UNKNOWN and leaves *name whole.
SDL_Scancode held_key(std::string* name, KeyMove* move) {
    // The suffix must be in lower case with one blank before it: "Left Alt down" gives the key
    // "Left Alt" and KeyMove::down.
    for (const auto& [suffix, kind] : {std::pair<std::string, KeyMove>{" down", KeyMove::down}, {" up", KeyMove::up}}) {
        // A name no longer than the suffix is passed over, so the key that is left has at least
        // one character.
        if (name->size() <= suffix.size() || name->compare(name->size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string key = name->substr(0, name->size() - suffix.size());
        const SDL_Scancode code = SDL_GetScancodeFromName(key.c_str());
        if (code == SDL_SCANCODE_UNKNOWN) continue;
        *name = key;
        *move = kind;
        return code;
    }
    return SDL_SCANCODE_UNKNOWN;
}

constexpr int32_t kMarshalLast = 56;
constexpr size_t kRosterLineBytes = 16384;

// A player's team with a formation and a marshal roster record; null otherwise.
const Formation* owned_team(int32_t side, int32_t team) {
    // An answer that is not null also promises a marshal roster record, which is why the callers
    // read marshal_roster_get(side, team)->exp without a check of their own.
    const Formation* f = formation_get(side, team);
    if (!f || !marshal_roster_get(side, team) || f->marshal > kMarshalLast) return nullptr;
    return f;
}

int32_t monster_level(int32_t side, uint16_t id) {
    // The range check comes before the lookup, because a formation may hold an id outside the
    // monster table; such an id, like a monster without a record, reads as level 0.
    const RosterEntry* r = id < kMonsterIdCount ? monster_roster_get(side, id) : nullptr;
    return r ? level_from_exp(r->exp) : 0;
}

int32_t monster_exp(int32_t side, uint16_t id) {
    const RosterEntry* r = id < kMonsterIdCount ? monster_roster_get(side, id) : nullptr;
    return r ? r->exp : 0;
}

// The " lv=" and " xp=" groups: each owned team's marshal, then its three monsters.
void team_group(char* out, size_t size, size_t* at, const char* key, bool levels) {
    // With levels set the group reads like " lv=0:12/10/9/8,3:5/4/4/4": team, marshal, monsters,
    // with a comma between teams. With no owned team the key is still printed, with nothing after
    // it.
    autoplay_append(out, size, at, " %s=", key);
    bool first = true;
    for (int32_t team = 0; team < kTeams; ++team) {
        // Only side 0 is listed, and marshal_is_owned is asked as well; roster_line goes by
        // owned_team alone and covers both sides.
        const Formation* f = marshal_is_owned(0, team) ? owned_team(0, team) : nullptr;
        if (!f) continue;
        const MarshalEntry* m = marshal_roster_get(0, team);
        autoplay_append(out, size, at, "%s%d:%d", first ? "" : ",", team, levels ? level_from_exp(m->exp) : m->exp);
        for (uint16_t id : f->monster)
            autoplay_append(out, size, at, "/%d", levels ? monster_level(0, id) : monster_exp(0, id));
        first = false;
    }
}

void ownership(char* out, size_t size, size_t* at) {
    int32_t monsters = 0, teams = 0;
    for (int32_t id = 0; id < kRosterMonsterCount; ++id) monsters += monster_is_owned(0, id) ? 1 : 0;
    for (int32_t team = 0; team < kTeams; ++team) teams += marshal_is_owned(0, team) ? 1 : 0;
    autoplay_append(out, size, at, " own=%d,%d cards=%d ownbits=", monsters, teams, skill_card_count());
    // One hex digit for four monsters, the lowest id in the lowest bit of the first digit: owning
    // ids 0, 2 and 5 begins the text with "52". The inner bound keeps the last digit inside the
    // roster when the count is no multiple of 4.
    for (int32_t digit = 0; digit * 4 < kRosterMonsterCount; ++digit) {
        int32_t bits = 0;
        for (int32_t j = 0; j < 4 && digit * 4 + j < kRosterMonsterCount; ++j)
            bits |= monster_is_owned(0, digit * 4 + j) ? 1 << j : 0;
        autoplay_append(out, size, at, "%x", bits);
    }
    team_group(out, size, at, "lv", true);
    team_group(out, size, at, "xp", false);
}

void roster_line() {
    // Static to keep 16 KB off the stack, so the function must not run twice at the same time. at
    // starts from 0 on each call, which overwrites the last text.
    static char line[kRosterLineBytes];
    size_t at = 0;
    autoplay_append(line, sizeof line, &at, "@R");
    for (int32_t side = 0; side < 2; ++side)
        for (int32_t team = 0; team < kTeams; ++team) {
            const Formation* f = owned_team(side, team);
            if (!f) continue;
            autoplay_append(line, sizeof line, &at, " %d.%d:%d:%d", side, team, f->marshal,
                            level_from_exp(marshal_roster_get(side, team)->exp));
            for (uint16_t id : f->monster) {
                // The flag is tested before the record is fetched. A slot without a record prints
                // "/-", so that the monsters after it keep their place in the team.
                const RosterEntry* r = id < kMonsterIdCount && (monster_flags[id] & kMonsterHasRoster)
                                           ? monster_roster_get(side, id)
                                           : nullptr;
                if (!r) {
                    autoplay_append(line, sizeof line, &at, "/-");
                    continue;
                }
                // The shift drops the low four bits of the energy: a stored 53 prints as 3.
                autoplay_append(line, sizeof line, &at, "/%d:%d:%d:%d:%d:%d:%d", id, level_from_exp(r->exp), r->hp,
                                r->attack, r->defence, r->energy >> 4, r->initiative);
            }
        }
    for (int32_t side = 0; side < 2; ++side) {
        bool first = true;
        for (int32_t id = 0; id < kMonsterIdCount; ++id) {
            const RosterEntry* r = (monster_flags[id] & kMonsterHasRoster) ? monster_roster_get(side, id) : nullptr;
            // Monsters at level 1 or below are left out to keep the line short. The " g0=" or "
            // g1=" key is printed with the first monster listed, so a side with none has no group
            // at all.
            if (!r || level_from_exp(r->exp) <= 1) continue;
            autoplay_append(line, sizeof line, &at, "%s%d:%d:%d:%d:%d", first ? (side ? " g1=" : " g0=") : ",", id,
                            level_from_exp(r->exp), r->hp, r->attack, r->defence);
            first = false;
        }
    }
    std::printf("%s\n", line);
    // Mods' new monsters can fill the line: the player must know that the rest is missing.
    if (at + 1 >= sizeof line) std::printf("[autoplay] the roster line was cut at %zu characters\n", at);
    std::fflush(stdout);
}

void print_flush(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Flushes at once, since stdout into a pipe is buffered and the controller may be waiting for this
// answer. The format attribute lets the compiler check the arguments.
void print_flush(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

// An answer that repeats the player's line; the last line of the input may have no line end.
void print_line(const char* prefix, const char* line) {
    size_t n = std::strlen(line);
    std::printf("%s%s%s", prefix, line, n && line[n - 1] == '\n' ? "" : "\n");
    std::fflush(stdout);
}

}  // namespace

void autoplay_vappend(char* buf, size_t size, size_t* cursor, const char* format, va_list args) {
    // A full buffer, or one of size 0, takes nothing more; this also keeps size - *cursor from
    // wrapping below zero.
    if (*cursor + 1 >= size) return;
    int n = std::vsnprintf(buf + *cursor, size - *cursor, format, args);
    // vsnprintf returns the length it wanted, not what fitted, so the cursor is held at the
    // terminator. With size 10 and cursor 6, a text of 8 characters stores 3 and leaves the cursor
    // at 9, where later calls return early. A format error leaves it unmoved.
    if (n > 0) *cursor = std::min(*cursor + static_cast<size_t>(n), size - 1);
}

void autoplay_append(char* buf, size_t size, size_t* cursor, const char* format, ...) {
    va_list args;
    va_start(args, format);
    autoplay_vappend(buf, size, cursor, format, args);
    va_end(args);
}

// Builds a whole pad from neutral, so what the text does not name is released; null or empty text
// releases everything. "A LX=200 TL=-5" gives bit 0x0100, stick_x 127 and trigger_l 0. Unknown
// words are skipped, and for a name given twice the last value counts.
AutoplayPad autoplay_parse_pad(const char* text) {
    AutoplayPad pad{};
    std::string s = text ? text : "";
    for (char& c : s)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    for (size_t start = 0; start < s.size();) {
        size_t end = s.find(' ', start);
        if (end == std::string::npos) end = s.size();
        std::string token = s.substr(start, end - start);
        // For the last word this goes one past the end of the string, which ends the loop. Runs of
        // blanks give empty tokens, skipped below.
        start = end + 1;
        if (token.empty()) continue;
        size_t eq = token.find('=');
        if (eq == std::string::npos) {
            for (const ButtonWord& b : kButtons)
                if (SDL_strcasecmp(token.c_str(), b.name) == 0) pad.buttons |= b.bit;
            continue;
        }
        std::string name = token.substr(0, eq);
        // Clamped as read: a cast first would wrap 2147483648 to a negative value.
        const long long value = std::strtoll(token.c_str() + eq + 1, nullptr, 10);
        const auto stick = static_cast<int32_t>(std::clamp<long long>(value, -kStickLimit, kStickLimit));
        const auto trigger = static_cast<int32_t>(std::clamp<long long>(value, 0, kTriggerLimit));
        if (SDL_strcasecmp(name.c_str(), "LX") == 0) pad.stick_x = stick;
        else if (SDL_strcasecmp(name.c_str(), "LY") == 0) pad.stick_y = stick;
        else if (SDL_strcasecmp(name.c_str(), "CX") == 0) pad.cstick_x = stick;
        else if (SDL_strcasecmp(name.c_str(), "CY") == 0) pad.cstick_y = stick;
        else if (SDL_strcasecmp(name.c_str(), "TL") == 0) pad.trigger_l = trigger;
        else if (SDL_strcasecmp(name.c_str(), "TR") == 0) pad.trigger_r = trigger;
    }
    return pad;
}

uint32_t autoplay_state_crc() {
    const auto* bytes = reinterpret_cast<const Bytef*>(&save_ctx());
    // The inner call gives zlib's starting value. The sum covers the raw bytes at the start of the
    // save context, so a change to its memory layout changes the result even when the game state
    // is the same.
    return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), bytes, kAutoplayCrcBytes));
}

int autoplay_precise() {
    // The switch is read on the first call and kept, so a later change of the environment has no
    // effect. Only the first character counts; an unset switch means 0.
    static const int precise = [] {
        const char* v = platform::env_switch(platform::EnvSwitch::AutoplayPrecise);
        return v && v[0] == '1' ? 1 : 0;
    }();
    return precise;
}

// Writes one line of " key=value" groups into the caller's buffer. The cheat, ff and paused groups
// appear only when they apply, so a reader should look groups up by key and not by position.
void autoplay_state_line(int32_t frame, char* out, size_t size) {
    size_t at = 0;
    const GameState& game = game_state();
    int32_t movie = movie_frame_position();
    // The scene byte as the game holds it: 254 while a change is under way, 255 the debug menu.
    autoplay_append(out, size, &at, "@S f=%d scene=%d stack=%d fade=%d/%d started=%d mv=%d", frame,
                    static_cast<int32_t>(game.scene_cur), game.scene_depth, game.change_phase, game.loading_alpha, game.flags2 & 1, movie);
    autoplay_append(out, size, &at, " story=%d mission=%d gold=%u gd=%08x", save_get_story(), save_get_mission(),
                    save_get_gold(), autoplay_state_crc());
    autoplay_append(out, size, &at, " rng=%08x,%u", rand_get_seed(), VIRetraceCount());
    CheatCounters counters{};
    cheats_run_counters(&counters);
    // The group stays in the line after the cheats are turned off if one of the counters is not
    // zero, so a run that used them still shows it.
    if (cheats_enabled() || counters.hit_point_losses_undone || counters.first_hit_defeats ||
        counters.gold_level_actions)
        autoplay_append(out, size, &at, " cheat=%d,%d,%d,%llu,%llu,%llu", cheats_enabled(), cheat_invincible(),
                        cheat_one_hit(), static_cast<unsigned long long>(counters.hit_point_losses_undone),
                        static_cast<unsigned long long>(counters.first_hit_defeats),
                        static_cast<unsigned long long>(counters.gold_level_actions));
    autoplay_cheat2_group(out, size, &at);
    if (ff_is_active()) autoplay_append(out, size, &at, " ff=%d", ff_speed());
    if (game_is_paused()) autoplay_append(out, size, &at, " paused=1");
    autoplay_append(out, size, &at, " snd=%u,%u,%u,%u", ax_voices_running(), ax_voices_acquired(), ax_voices_parked(),
                    snd_driver_voice_entries());
    ownership(out, size, &at);
    const PadState& pad = pad_state(0);
    // The e number is 1 when a controller is there and 0 only for kPadErrNoController; other pad
    // errors also print e1.
    autoplay_append(out, size, &at, " pad=%x,%x,e%d,c%d,q%d", pad.held, pad.pressed, pad.error,
                    pad.error != kPadErrNoController ? 1 : 0, pad_settings().count);
    autoplay_append(out, size, &at, " stk=%d,%d,%d,%d,%d,%d", pad.stick_x, pad.stick_y, pad.substick_x,
                    pad.substick_y, pad.trigger_l, pad.trigger_r);
    autoplay_scene_groups(out, size, &at);
    autoplay_mouse_groups(out, size, &at);
    autoplay_append(out, size, &at, "\n");
}

// Runs one line and tells autoplay_frame whether the frame may go on: 1 for PAD and QUIT, 0 for
// the rest, including unknown and empty lines. Several mouse or key commands can therefore be
// gathered for one frame before a PAD closes it.
int autoplay_command(const char* raw) {
    const char* line = raw;
    while (*line == ' ' || *line == '\t') ++line;
    if (keyword(line, "PAD")) {
        set_pad(autoplay_parse_pad(line + 3));
        return 1;
    }
    if (keyword(line, "QUIT")) {
        g_auto.ended = true;
        // The override would otherwise hold the last buttons down, as no later frame reads a new
        // pad once ended is set.
        set_pad(AutoplayPad{});
        return 1;
    }
    if (keyword(line, "MOUSEPM ")) {
        int32_t x = 0, y = 0;
        if (two_ints(line + 8, &x, &y)) mouse_inject_move_permille(x, y);
    } else if (keyword(line, "MOUSE ")) {
        float x = 0, y = 0;
        // "nan" and "inf" read as floats but are no position.
        if (std::sscanf(line + 6, "%f %f", &x, &y) != 2 || !std::isfinite(x) || !std::isfinite(y))
            print_line("[autoplay] bad MOUSE line: ", line);
        else mouse_inject_move_game(x, y);
    } else if (keyword(line, "MBTN ")) {
        int32_t button = 0, down = 0;
        if (two_ints(line + 5, &button, &down) && button >= 1 && button <= kMouseButtons)
            mouse_inject_button(button, down);
    } else if (keyword(line, "WHEEL ")) {
        const float notches = std::strtof(line + 6, nullptr);
        if (std::isfinite(notches)) mouse_inject_wheel(notches);
    } else if (keyword(line, "KEY ")) {
        // "KEY Return" presses and lets go; "KEY Left Alt down" only presses, so that the
        // keys after it carry the modifier until "KEY Left Alt up" lets it go.
        std::string name = argument(line + 4);
        KeyMove move = KeyMove::tap;
        SDL_Scancode code = SDL_GetScancodeFromName(name.c_str());
        // The whole name is tried first, and only a name SDL does not know is searched for a "
        // down" or " up" ending. If that fails too, name is still uncut for the message below.
        if (code == SDL_SCANCODE_UNKNOWN) code = held_key(&name, &move);
        if (code == SDL_SCANCODE_UNKNOWN) {
            print_flush("[autoplay] KEY: unknown key name '%s'\n", name.c_str());
        } else {
            if (move != KeyMove::up) menu::key_event_push(code, true);
            if (move != KeyMove::down) menu::key_event_push(code, false);
        }
    } else if (keyword(line, "SHOT ")) {
        std::string path = argument(line + 5);
        print_flush("[autoplay] screenshot %s: %s\n", path.c_str(), screenshot_save_png(path.c_str()) ? "ok" : "failed");
    } else if (keyword(line, "FLIGHT")) {
        print_flush("[autoplay] flight recorder save: %s\n",
                    port_flight_save() ? "started" : "refused (off, unavailable or busy)");
    } else if (keyword(line, "LOG ")) {
        print_line("[autoplay] ", line + 4);
    } else if (keyword(line, "CHEAT ")) {
        std::string command = argument(line + 6);
        char error[kCheatMessageBytes];
        if (cheat_command_run(command.c_str(), error, sizeof error) != 0) print_flush("[autoplay] %s\n", error);
        else print_flush("[autoplay] cheat %s: %s\n", command.c_str(), cheats_last_message());
    } else if (keyword(line, "ROSTER")) {
        roster_line();
    } else if (keyword(line, "TERRAIN")) {
        // The terrain is read only in the map scene; elsewhere the answer is "@T none", so the
        // controller gets a reply either way.
        if (game_current_scene() == kSceneMap) {
            static char digits[kAutoplayTerrainBytes];
            autoplay_terrain_digits(digits, sizeof digits);
            print_flush("@T %s\n", digits);
        } else {
            print_flush("@T none\n");
        }
    } else if (keyword(line, "FF ")) {
        // The match on "FF " makes index 3 readable, at worst as the terminator, which like other
        // characters passes -1.
        char c = line[3];
        ff_force(c == '1' ? 1 : c == '0' ? 0 : -1);
    } else {
        print_line("[autoplay] ignored line: ", line);
    }
    return 0;
}

AutoplayRead autoplay_read_line(std::FILE* in, char* line, size_t size) {
    if (!std::fgets(line, static_cast<int>(size), in)) return AutoplayRead::end;
    const size_t n = std::strlen(line);
    // Room left in the buffer or a line end in it means the line is whole; a last line without a
    // line end passes here too. Otherwise the next character decides: with size 8, seven
    // characters and a line end are still a line, eight are too long.
    if (n + 1 < size || line[n - 1] == '\n') return AutoplayRead::line;
    int c = std::fgetc(in);
    if (c == '\n' || c == EOF) return AutoplayRead::line;  // exactly as long as allowed
    while (c != '\n' && c != EOF) c = std::fgetc(in);
    // The rest of the long line has been read away, so the next call starts on a new line and not
    // on its tail. The buffer keeps the beginning for the message.
    return AutoplayRead::too_long;
}

int autoplay_enable() {
    g_auto.active = true;
    g_auto.ended = false;
    return 1;
}

// Leaves the pad override as it is; autoplay_frame releases the pad itself after this call.
void autoplay_disable() { g_auto.active = false; }

int autoplay_active() { return g_auto.active ? 1 : 0; }

int autoplay_ended() { return g_auto.ended ? 1 : 0; }

void autoplay_frame(int32_t frame) {
    if (!autoplay_active() || g_auto.ended) return;
    autoplay_state_line(frame, g_auto.state, sizeof g_auto.state);
    std::fputs(g_auto.state, stdout);
    // Must come before the read below: the controller waits for this line before it answers, and
    // both sides would wait for each other if it stayed in the buffer.
    std::fflush(stdout);
    ++g_auto.lines;
    char line[kAutoplayLineBytes];
    // A line that is too long does not end the frame, even if it began with PAD, so the controller
    // has to send another one.
    for (AutoplayRead read; (read = autoplay_read_line(stdin, line, sizeof line)) != AutoplayRead::end;) {
        // Cut, a command could do something else than asked (another SHOT path), so none of it runs.
        if (read == AutoplayRead::too_long)
            print_flush("[autoplay] a line over %zu characters was ignored: %.40s...\n", kAutoplayLineBytes - 1,
                        line);
        else if (autoplay_command(line)) return;
    }
    print_flush("[autoplay] the controller closed its end: the pad is released and the run goes on by itself\n");
    // With active cleared, later frames return at the top and do not read the closed input again;
    // the neutral pad lets go of whatever the last PAD line held.
    autoplay_disable();
    set_pad(AutoplayPad{});
}
