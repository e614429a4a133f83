/*
 * Decides which disc image a run uses and leaves it open as the game's disc. An image named on the
 * command line or in the environment is tried once; a missing or unusable setting leads, in an
 * interactive start, to rounds of file dialog, check and error box until an image opens or the
 * asking ends. A try reads the header, checks the region and then opens the game's files, with any
 * refusal written into the caller's message buffer. The dialog's callback hands its result over
 * through one shared answer, whose atomic state is stored last. Path and source are recorded only
 * after a successful open.
 */
#include "port/src/disc/disc_choice.h"

#include <SDL3/SDL_dialog.h>
#include <SDL3/SDL_error.h>
#include <SDL3/SDL_events.h>
#include <SDL3/SDL_iostream.h>
#include <SDL3/SDL_properties.h>
#include <SDL3/SDL_timer.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/env_switches.h"
#include "platform/base/text_copy.h"
#include "platform/dvd/dvd_disc.h"
#include "platform/window/window.h"
#include "platform/window/x11_errors.h"
#include "port/src/system/console.h"
#include "port/src/system/exit_codes.h"
#include "port/src/system/message_box.h"
#include "port/src/system/os_services.h"
#include "port/core/src/gamedata/dol_tables.h"
#include "port/core/src/gamedata/events.h"
#include "port/src/settings/settings.h"

namespace {

const SettingDesc kDiscPathSetting = {
    .key = "disc.path", .type = SettingType::Text, .section = "Disc", .label = "Disc image",
    .help = "the GameCube disc image (USA, GQWEZ9) the game starts with when neither --disc nor TALVOR_DISC names "
            "one (a leading ~/ here or in TALVOR_DISC is your home folder); written when an image is picked in the "
            "start-up dialog or with Change disc... on the Help tab. "
            "Read when the game starts",
    .restart = 1};

// A sentence that names a path as long as the system takes, whole.
constexpr size_t kStartMessageBytes = kDiscPathBytes + 1024;
// Six characters with no terminator, so it is compared by memcmp with a length; a string function
// would run past its end.
constexpr char kRetailId[kDiscIdBytes] = {'G', 'Q', 'W', 'E', 'Z', '9'};
constexpr const char* kTitle = "Talvor! The Marrowgate Kingdom";

// SDL keeps only the pointer to this array while the dialog is open, so it needs static storage.
// The filter count set in disc_dialog_show must match its size.
const SDL_DialogFileFilter kDialogFilters[2] = {
    // An NFS file always holds a Wii game, which the program refuses: not offered.
    {"GameCube disc images (iso, gcm, rvz, wia, wbfs, ciso, gcz, tgc)", "iso;gcm;rvz;wia;wbfs;ciso;gcz;tgc"},
    {"All files", "*"},
};

// The blocking and the non-blocking dialog share this one answer, so only one dialog may be
// waiting at a time.
DiscDialogAnswer g_answer;
// Outlives the call that shows the dialog: it is destroyed when the next dialog is set up, not
// while the present one may still read it.
SDL_PropertiesID g_dialog_props = 0;
char g_image_path[kDiscPathBytes] = {};
int g_image_source = kDiscSourceNone;

// Where the scripted answers stand: the variable's value when last seen, the next answer.
std::string g_script_seen;
// An offset into g_script_seen; one past its size means that every answer has been given.
size_t g_script_next = 0;

// Works in place, byte by byte, and keeps the length: a character of two bytes becomes two
// question marks.
void make_printable(char* text) {
    for (char* c = text; *c; ++c)
        if (static_cast<unsigned char>(*c) < 32 || static_cast<unsigned char>(*c) > 126) *c = '?';
}

// A scripted run counts as interactive in the start-up choice, yet shows neither a real dialog nor
// a message box.
bool dialog_scripted() {
    return platform::env_switch(platform::EnvSwitch::DiscDialog) != nullptr;
}

// To be called only once the image has opened, since the two getters report these values as the
// image in use.
void remember(const char* path, int source) {
    platform::copy_text(g_image_path, sizeof g_image_path, path);
    g_image_source = source;
    std::printf("[disc] %s (from %s)\n", g_image_path, disc_source_name(source));
}

// Whether the display the dialogs and boxes are shown on went away.
bool display_gone() {
    SDL_PumpEvents();
    return platform::window::display_connection_lost() || platform::window::x11_server_gone();
}

// A box only when standard error cannot be read, as for a non-interactive start.
void show_without_dialog(const char* message, SDL_Window* window, const char* path = nullptr) {
    // The result is dropped because each caller ends the start as failed, whether or not the
    // display is still there.
    disc_show_error(message, !console_stderr_usable(), window, path);
}

// SDL passes a null list for an error. Storing the state is what releases the waiting thread, so
// path and length have to be written before it. The list belongs to SDL and ends with this call,
// which is why the name is copied.
void SDLCALL dialog_callback(void*, const char* const* files, int) {
    if (files == nullptr) {
        g_answer.state.store(DiscDialogState::Failed);
    } else if (files[0] == nullptr || files[0][0] == 0) {
        // A portal cancels with an empty list; zenity's driver with a list of its one
        // empty line of output, which names no file.
        g_answer.state.store(DiscDialogState::Cancelled);
    } else {
        const size_t bytes = std::strlen(files[0]);
        // A path of exactly kOsPathMax bytes still fits, as the buffer has one byte more for the
        // terminator. A longer one is emptied rather than cut, because a cut path could name
        // another file.
        g_answer.too_long_bytes = bytes > kOsPathMax ? bytes : 0;
        platform::copy_text(g_answer.path, sizeof g_answer.path, g_answer.too_long_bytes ? "" : files[0]);
        g_answer.state.store(DiscDialogState::Chosen);
    }
}

}  // namespace

DiscDialogAnswer& disc_dialog_answer() {
    return g_answer;
}

void disc_path_too_long_text(size_t bytes, char* message, size_t size) {
    std::snprintf(message, size,
                  "The path given is %zu bytes long: this system opens no path longer than %zu bytes, so no disc "
                  "image can be read there.",
                  bytes, kOsPathMax);
}

void disc_register_settings() {
    settings_register(&kDiscPathSetting);
}

// The order of the candidates must follow DiscSource, since the index plus one is the source: "",
// "/a.iso" and "/b.iso" give 2, the environment, with *path_out at "/a.iso". An empty text counts
// as not given. The result points into the caller's string.
int disc_pick_source(const char* disc_arg, const char* env_disc, const char* setting, const char** path_out) {
    const char* candidates[3] = {disc_arg, env_disc, setting};
    for (int i = 0; i < 3; ++i) {
        if (candidates[i] && candidates[i][0]) {
            *path_out = candidates[i];
            return i + 1;
        }
    }
    *path_out = nullptr;
    return kDiscSourceNone;
}

const char* disc_image_pick(const char* disc_arg, const char* env_disc, int* source_out) {
    // Before the setting is registered an empty text stands in for it, so the choice can still be
    // asked for and falls through to none.
    const char* setting = settings_find_descriptor("disc.path") ? settings_get_string("disc.path") : "";
    const char* path = nullptr;
    int source = disc_pick_source(disc_arg, env_disc, setting, &path);
    if (source_out) *source_out = source;
    // No shell reads the settings file or a variable's value as a path, so "~/" is
    // read here as one would; --disc has had its shell already.
    if (source == kDiscSourceEnvironment || source == kDiscSourceSetting) {
        // The returned pointer leads into this static string, and the next pick from the
        // environment or the setting overwrites it. A caller that needs the path beyond that must
        // copy it.
        static std::string expanded;
        expanded = os_expand_home(path);
        path = expanded.c_str();
    }
    return path;
}

const char* disc_source_name(int source) {
    switch (source) {
        case kDiscSourceCommandLine: return "the command line (--disc)";
        case kDiscSourceEnvironment: return "the environment (TALVOR_DISC)";
        case kDiscSourceSetting: return "the setting disc.path";
        case kDiscSourcePicked: return "picked at this start (saved as disc.path)";
        default: return "none";
    }
}

const char* disc_image_path() {
    return g_image_path;
}

int disc_image_source() {
    return g_image_source;
}

// The forms of disc image the program plays, named once for every sentence that lists them.
constexpr const char* kPlayedForms = "ISO or GCM, RVZ, WIA, WBFS, CISO, GCZ or TGC";

// On 1 the caller owns the handle in *out and ends it with nod_free, as disc_read_header does; on
// 0 *out stays null and message says why.
int disc_open_image(const char* path, int option_value, NodHandle** out, char* message, size_t size) {
    *out = nullptr;
    // An extracted disc is a folder: say so, rather than that the file cannot be read.
    const OsPathKind kind = os_path_kind(path);
    if (kind == OsPathKind::folder) {
        std::snprintf(message, size,
                      "Cannot open the game disc image: %s is a folder. This program plays disc images (%s), not "
                      "the folders of an extracted disc.",
                      path, kPlayedForms);
        return 0;
    }
    // Opening a pipe waits for a writer that may never come, and a device or socket has
    // no size to check an image by.
    if (kind == OsPathKind::other) {
        std::snprintf(message, size,
                      "Cannot open the game disc image: %s is a pipe, a device or a socket, not a file. This program "
                      "plays disc image files.",
                      path);
        return 0;
    }
    NodDiscStream stream;
    if (!dvd_stream_open(path, &stream)) {
        std::snprintf(message, size,
                      "Cannot open the game disc image: %s (the file does not exist or cannot be read).", path);
        return 0;
    }
    NodDiscOptions options{0, static_cast<uint32_t>(option_value)};
    NodHandle* disc = nullptr;
    if (nod_disc_open_stream(&stream, &options, &disc) != 0 || disc == nullptr) {
        // With no handle to hold the stream, it has to be closed here.
        if (disc == nullptr) stream.close(stream.user);
        // The library's own sentence says why: a cut or damaged image of a known form is
        // not the same thing as a file of another kind.
        const char* reason = nod_error_message();
        // The library's reason is optional: without one the last two pieces are empty and the
        // sentence ends at its full stop.
        std::snprintf(message, size,
                      "Cannot open the game disc image: %s: it is not a disc image this program can read (%s).%s%s",
                      path, kPlayedForms, reason && reason[0] ? " " : "", reason ? reason : "");
        return 0;
    }
    *out = disc;
    return 1;
}

int disc_read_header(const char* path, char id[kDiscIdBytes], char* title, char* message, size_t size) {
    NodHandle* disc = nullptr;
    if (!disc_open_image(path, 0, &disc, message, size)) return 0;
    uint8_t header[1024] = {};
    int32_t status = nod_disc_header(disc, header);
    // Freed before the status is looked at, so that both ways out leave no handle open.
    nod_free(disc);
    if (status != 0) {
        std::snprintf(message, size, "Cannot open the game disc image: %s: its header cannot be read.", path);
        return 0;
    }
    // The ID is copied without a terminator. The title field begins at byte 32 of the header; 64
    // bytes of it are taken and the 65th is set to zero here, because a title that fills its field
    // has no end mark.
    std::memcpy(id, header, kDiscIdBytes);
    if (title) {
        std::memcpy(title, header + 32, kDiscTitleBytes - 1);
        title[kDiscTitleBytes - 1] = 0;
    }
    return 1;
}

// The whole ID is compared first, then its first three characters, which tell another game from
// another release of this one. "GQWPZ9" passes the second test and is named as the European
// version; "ABCE01" fails it and is reported as a different game, with its title when there is
// one.
int disc_check_region(const char id[kDiscIdBytes], const char* title, char* message, size_t size) {
    if (std::memcmp(id, kRetailId, kDiscIdBytes) == 0) {
        // This write goes straight to the buffer, so a size of 0 has to be kept from it; snprintf
        // below takes care of that itself.
        if (size) message[0] = 0;
        return 1;
    }
    char shown_id[kDiscIdBytes + 1];
    std::memcpy(shown_id, id, kDiscIdBytes);
    shown_id[kDiscIdBytes] = 0;
    // The ID comes from the image and may hold any bytes; those outside printable ASCII would
    // garble a terminal or a box.
    for (size_t i = 0; i < kDiscIdBytes; ++i)
        if (static_cast<unsigned char>(shown_id[i]) < 32 || static_cast<unsigned char>(shown_id[i]) > 126)
            shown_id[i] = '?';
    char shown_title[kDiscTitleBytes] = {};
    // At most 64 bytes go into a zeroed buffer of 65, so the copy ends in a zero even when the
    // given title has none within that length.
    if (title) std::memcpy(shown_title, title, strnlen(title, kDiscTitleBytes - 1));
    make_printable(shown_title);
    // Trailing spaces go, so a title made only of spaces becomes empty and gets the sentence
    // without a title.
    for (size_t n = std::strlen(shown_title); n > 0 && shown_title[n - 1] == ' '; --n) shown_title[n - 1] = 0;

    if (std::memcmp(id, kRetailId, 3) != 0) {
        if (shown_title[0])
            std::snprintf(message, size,
                          "This disc is %s (\"%s\"), not Talvor! The Marrowgate Kingdom; only the USA version "
                          "(GQWEZ9) is supported.",
                          shown_id, shown_title);
        else
            std::snprintf(message, size,
                          "This disc is %s, not Talvor! The Marrowgate Kingdom; only the USA version (GQWEZ9) is "
                          "supported.",
                          shown_id);
        return 0;
    }
    const char* version = "another version";
    // The fourth character names the region. 'E' gets here only when the last two characters
    // differ, as in "GQWE01", since the full retail ID has returned already.
    switch (id[3]) {
        case 'E': version = "a USA disc with another maker code"; break;
        case 'J': version = "the Japanese version"; break;
        case 'P': version = "the European version"; break;
        default: break;
    }
    std::snprintf(message, size, "This disc is %s, %s; only the USA version (GQWEZ9) is supported.", shown_id,
                  version);
    return 0;
}

// The header is read through a handle of its own, which is closed again before the image is opened
// by path as the game's disc. An image with the wrong header is thus refused before dvd_open_disc
// is reached.
int disc_open_for_game(const char* path, char* message, size_t size) {
    if (path == nullptr || path[0] == 0) {
        platform::copy_text(message, size, "No game disc image was given.");
        return 0;
    }
    char id[kDiscIdBytes];
    char title[kDiscTitleBytes];
    if (!disc_read_header(path, id, title, message, size)) return 0;
    if (!disc_check_region(id, title, message, size)) return 0;
    return disc_open_game_files(path, message, size);
}

int disc_open_game_files(const char* path, char* message, size_t size) {
    char reason[256];
    if (!dvd_open_disc(path, reason, sizeof reason)) {
        std::snprintf(message, size, "Cannot open the game disc image: %s. %s", path, reason);
        return 0;
    }
    // A disc whose main.dol tables or cut-scenes cannot be used is refused here, not in the game.
    doldata_reload();
    events_reload();
    // Asked only after both reloads, so that it judges this disc's data and not what was loaded
    // before. A refusal closes the disc again, because 0 promises the caller that no game disc is
    // left open.
    if (!doldata_verdict_text(message, size)) {
        dvd_close_disc();
        return 0;
    }
    return 1;
}

// True also covers the ways out that show no box, so it does not tell whether the player saw one;
// the text has gone to standard error in every case.
bool disc_show_error(const char* message, bool box, SDL_Window* window, const char* path, bool asks_again) {
    std::fprintf(stderr, "%s\n", message);
    if (!box) return true;
    // A box waits for a click, which a test run has nobody to give.
    if (dialog_scripted() || platform::env_switch_not_zero(platform::EnvSwitch::NoMessageBox)) {
        std::fprintf(stderr, "[disc] (message box not shown: test run)\n");
        return true;
    }
    // The image's and the settings file's folders keep their names whole on the box's lines.
    // A box that asks for another image is followed by the dialog; the others end the start.
    return message_box_show_error(kTitle, message, window,
                                  asks_again ? platform::window::kBoxRunGoesOn : kExitStartFailed,
                                  {path ? path : "", settings_file_path()});
}

// With "/a.iso|cancel|/b.iso" the first call fills in "/a.iso" and moves to offset 7, the second
// returns 0 and moves to 14, the third gives "/b.iso" and moves to 21, past the size of 20. From
// then on each call returns 0, which reads as cancelled and so ends the start-up loop.
int disc_dialog_script_answer(char path_out[kDiscPathBytes]) {
    path_out[0] = 0;
    const char* value = platform::env_switch(platform::EnvSwitch::DiscDialog);
    if (value == nullptr) return 0;
    // A changed value starts again at its first answer; the same value goes on where it stood.
    if (g_script_seen != value) {
        g_script_seen = value;
        g_script_next = 0;
    }
    // An offset equal to the size is let through: it is the empty answer after a closing '|', and
    // substr accepts it. One further and substr would throw.
    if (g_script_next > g_script_seen.size()) return 0;
    size_t end = g_script_seen.find('|', g_script_next);
    if (end == std::string::npos) end = g_script_seen.size();
    std::string answer = g_script_seen.substr(g_script_next, end - g_script_next);
    g_script_next = end + 1;
    if (answer.empty() || answer == "cancel") return 0;
    platform::copy_text(path_out, kDiscPathBytes, answer.c_str());
    return 1;
}

void disc_dialog_show(SDL_Window* window, const char* start_path) {
    std::string folder;
    // The folder keeps its last separator, of either kind: "/games/a.iso" gives "/games/". A bare
    // "a.iso" gives none, and the location property is then left unset.
    if (start_path) {
        const char* slash = std::strrchr(start_path, '/');
        const char* backslash = std::strrchr(start_path, '\\');
        const char* last = slash > backslash ? slash : backslash;
        if (last) folder.assign(start_path, last + 1);
    }
    // The old answer is cleared and the state set to Waiting before the dialog is shown. The
    // callback may run on another thread at once, and a reset after the show could wipe out its
    // answer.
    g_answer.path[0] = 0;
    g_answer.too_long_bytes = 0;
    g_answer.state.store(DiscDialogState::Waiting);
    if (g_dialog_props) SDL_DestroyProperties(g_dialog_props);
    g_dialog_props = SDL_CreateProperties();
    SDL_SetPointerProperty(g_dialog_props, SDL_PROP_FILE_DIALOG_FILTERS_POINTER,
                           const_cast<SDL_DialogFileFilter*>(kDialogFilters));
    SDL_SetNumberProperty(g_dialog_props, SDL_PROP_FILE_DIALOG_NFILTERS_NUMBER, 2);
    if (window) SDL_SetPointerProperty(g_dialog_props, SDL_PROP_FILE_DIALOG_WINDOW_POINTER, window);
    if (!folder.empty()) SDL_SetStringProperty(g_dialog_props, SDL_PROP_FILE_DIALOG_LOCATION_STRING, folder.c_str());
    SDL_SetBooleanProperty(g_dialog_props, SDL_PROP_FILE_DIALOG_MANY_BOOLEAN, false);
    SDL_SetStringProperty(g_dialog_props, SDL_PROP_FILE_DIALOG_TITLE_STRING,
                          "Choose your Talvor! The Marrowgate Kingdom disc image (USA, GQWEZ9)");
    SDL_ShowFileDialogWithProperties(SDL_FILEDIALOG_OPENFILE, dialog_callback, nullptr, g_dialog_props);
}

// Turns the asynchronous dialog into a blocking call. path_out is filled only for
// kDiscDialogChosen or by the script, so callers look at the result first.
int disc_file_dialog(SDL_Window* window, const char* start_path, char path_out[kDiscPathBytes]) {
    if (dialog_scripted()) {
        g_answer.too_long_bytes = 0;  // the answer is the script's, not an earlier dialog's
        int chosen = disc_dialog_script_answer(path_out);
        std::printf("[disc] file dialog answered by PORT_DISC_DIALOG: %s\n", chosen ? path_out : "cancel");
        return chosen;
    }
    std::printf("[disc] opening the file dialog to choose the disc image\n");
    // The wait below can last for minutes, and a line sent to a pipe or a file would sit in the
    // buffer all that time.
    std::fflush(stdout);
    disc_dialog_show(window, start_path);
    // The program's window closed, or its display gone, ends the wait: the dialog's
    // own answer may never come (a dialog without its display does not always end).
    while (g_answer.state.load() == DiscDialogState::Waiting) {
        // Nothing else handles events during this wait; without the pump a quit would not reach
        // the queue that is tested below.
        SDL_PumpEvents();
        if (platform::window::display_connection_lost()) return kDiscDialogDisplayLost;
        // The event is only looked at, not taken, so later code that polls the queue still finds
        // the quit.
        if (SDL_HasEvent(SDL_EVENT_QUIT)) return kDiscDialogCancelled;
        SDL_Delay(15);
    }
    const DiscDialogState state = g_answer.state.load();
    // A dialog that ended with its display (zenity ends as if cancelled) says nothing
    // of the player's choice.
    if (state != DiscDialogState::Chosen && display_gone()) return kDiscDialogDisplayLost;
    if (state == DiscDialogState::Cancelled) return kDiscDialogCancelled;
    if (state == DiscDialogState::Failed) {
        std::fprintf(stderr, "[disc] the file dialog could not be shown: %s\n", SDL_GetError());
        return kDiscDialogFailed;
    }
    // A quit that came in after the loop's last look still wins over the chosen file.
    if (SDL_HasEvent(SDL_EVENT_QUIT)) return kDiscDialogCancelled;
    // A path that was too long also ends here as chosen, with path_out empty; the caller has to
    // look at too_long_bytes before using it.
    platform::copy_text(path_out, kDiscPathBytes, g_answer.path);
    return kDiscDialogChosen;
}

void disc_save_choice(const char* path) {
    // Set before the save, so this run has the new value even when the file cannot be written.
    settings_set_string("disc.path", path);
    if (settings_save())
        std::printf("[disc] disc.path = %s (written to %s)\n", path, settings_file_path());
    else
        std::fprintf(stderr, "[disc] the choice could not be written to %s; it is used for this run only\n",
                     settings_file_path());
}

// Makes the same pick as disc_choose_and_open so that the two agree. A saved setting still counts
// as one that may ask, because its image may turn out unusable and lead to the dialog.
bool disc_choice_may_ask(const char* disc_arg, const char* env_disc, bool dialog_allowed) {
    int source = kDiscSourceNone;
    disc_image_pick(disc_arg, env_disc, &source);
    if (source == kDiscSourceCommandLine || source == kDiscSourceEnvironment) return false;
    return dialog_allowed || dialog_scripted();
}

DiscStartResult disc_choose_and_open(const char* disc_arg, const char* env_disc, bool dialog_allowed, SDL_Window* window) {
    char message[kStartMessageBytes];
    int source = kDiscSourceNone;
    const char* path = disc_image_pick(disc_arg, env_disc, &source);
    bool interactive = dialog_allowed || dialog_scripted();
    std::string start_path;
    bool shown_under_lost_display = false;

    // A failure here ends the start even where a dialog is allowed, in step with
    // disc_choice_may_ask, which answers false for these two sources.
    if (source == kDiscSourceCommandLine || source == kDiscSourceEnvironment) {
        if (disc_open_for_game(path, message, sizeof message)) {
            remember(path, source);
            return DiscStartResult::Opened;
        }
        show_without_dialog(message, window, path);
        return DiscStartResult::Failed;
    }
    if (source == kDiscSourceSetting) {
        std::string saved = path;
        if (disc_open_for_game(saved.c_str(), message, sizeof message)) {
            remember(saved.c_str(), source);
            return DiscStartResult::Opened;
        }
        if (!interactive) {
            show_without_dialog(message, window, saved.c_str());
            return DiscStartResult::Failed;
        }
        // The request is added behind the refusal already in the buffer, with only the remaining
        // room as the limit, so both show in one box.
        size_t used = std::strlen(message);
        std::snprintf(message + used, sizeof message - used,
                      "\n\nThe disc image saved in the settings (disc.path) cannot be used. Choose the disc image "
                      "again.");
        // Negated because disc_show_error returns false when the display went away; the loop below
        // then ends the start instead of opening a dialog.
        shown_under_lost_display = !disc_show_error(message, true, window, saved.c_str(), true);
        start_path = saved;
    } else if (!interactive) {
        std::snprintf(message, sizeof message,
                      "Cannot open the game disc image. Pass --disc <GQWEZ9 image>, set TALVOR_DISC or set "
                      "disc.path in %s.",
                      settings_file_path());
        show_without_dialog(message, window);
        return DiscStartResult::Failed;
    }

    char chosen[kDiscPathBytes];
    // Left only by a return: an image opened, the dialog was cancelled or could not be shown, or
    // the display was lost. A refused image goes round again.
    for (;;) {
        // Tested at the top so that it covers both boxes, the one for the saved image above and
        // the one at the end of a round.
        if (shown_under_lost_display) {
            std::printf("[disc] the connection to the display was lost under the message box: the game ends\n");
            return DiscStartResult::Failed;
        }
        const int answer = disc_file_dialog(window, start_path.empty() ? nullptr : start_path.c_str(), chosen);
        if (answer == kDiscDialogCancelled) {
            std::printf("[disc] no disc image chosen: the game ends\n");
            return DiscStartResult::NoneChosen;
        }
        // As a close of the program's window would: nothing went wrong with the image.
        if (answer == kDiscDialogDisplayLost) {
            std::printf("[disc] the connection to the display was lost while the file dialog was open: the game "
                        "ends\n");
            return DiscStartResult::NoneChosen;
        }
        if (answer == kDiscDialogFailed) {
            std::snprintf(message, sizeof message,
                          "The file dialog cannot be shown. Pass --disc <GQWEZ9 image>, set TALVOR_DISC or set "
                          "disc.path in %s.",
                          settings_file_path());
            show_without_dialog(message, window);
            return DiscStartResult::Failed;
        }
        // Comes before the open because such a path arrives empty, and disc_open_for_game would
        // report that no image was given.
        if (g_answer.too_long_bytes != 0) {
            disc_path_too_long_text(g_answer.too_long_bytes, message, sizeof message);
        } else if (disc_open_for_game(chosen, message, sizeof message)) {
            // Recorded and saved only after the image opened, so a refused pick does not replace
            // the saved setting.
            remember(chosen, kDiscSourcePicked);
            disc_save_choice(chosen);
            return DiscStartResult::Opened;
        }
        // A path that was too long leaves chosen empty although a file was picked, so its length
        // is tested too before the wording falls back from "another" to "a".
        size_t used = std::strlen(message);
        std::snprintf(message + used, sizeof message - used, "\n\nChoose %s disc image.",
                      chosen[0] || g_answer.too_long_bytes ? "another" : "a");
        shown_under_lost_display = !disc_show_error(message, true, window, chosen, true);
        // The next dialog starts in the folder of the refused image; after a path that was too
        // long this is empty and no folder is suggested.
        start_path = chosen;
    }
}
