#pragma once
// Which disc image a run uses: chosen from the command line, the environment, the
// setting disc.path or a file dialog, checked (header and region) and opened.
//
// Threads: everything on the main thread, except the file dialog's callback, which
// SDL runs on a thread of its choosing; it writes only the shared dialog answer.
#include <atomic>
#include <cstddef>

#include "platform/dvd/disc_image/nod.h"
#include "port/src/system/os_services.h"

enum DiscSource : int { kDiscSourceNone = 0, kDiscSourceCommandLine = 1, kDiscSourceEnvironment = 2,
                        kDiscSourceSetting = 3, kDiscSourcePicked = 4 };

// Any path the system opens, whole.
constexpr size_t kDiscPathBytes = kOsPathMax + 1;
constexpr size_t kDiscIdBytes = 6;
constexpr size_t kDiscTitleBytes = 65;

enum class DiscDialogState : int { Waiting = 0, Chosen = 1, Cancelled = 2, Failed = 3 };

// The file dialog's answer. The path is written before the state. A path longer than
// any the system opens is not kept: its length is (path empty), to be refused with it.
struct DiscDialogAnswer {
    std::atomic<DiscDialogState> state;
    char path[kDiscPathBytes];
    size_t too_long_bytes;
};
// The refusal of a path too long for the system to open, with its length.
void disc_path_too_long_text(size_t bytes, char* message, size_t size);
DiscDialogAnswer& disc_dialog_answer();

void disc_register_settings();

// 1, 2 or 3 for the first non-empty of the three, else 0 with a null path.
int disc_pick_source(const char* disc_arg, const char* env_disc, const char* setting, const char** path_out);
// The path the start-up choice would use, without opening it; null when none.
const char* disc_image_pick(const char* disc_arg, const char* env_disc, int* source_out);
const char* disc_source_name(int source);
// The image in use and where it came from; empty and 0 until a start-up choice succeeds.
const char* disc_image_path();
int disc_image_source();

// Opens the image for the disc-image library; 1, or 0 with a sentence.
int disc_open_image(const char* path, int option_value, NodHandle** out, char* message, size_t size);
// Reads the 6-character disc ID and, when title is not null, the title; 1, or 0 with a sentence.
int disc_read_header(const char* path, char id[kDiscIdBytes], char* title, char* message, size_t size);
// 1 for the retail USA disc (message emptied), else 0 with a sentence naming the disc.
int disc_check_region(const char id[kDiscIdBytes], const char* title, char* message, size_t size);
// Opens the image as the game's disc after its header passed: its file table, then the
// tables of its main.dol and its cut-scenes; 1, or 0 with a sentence (the disc closed).
int disc_open_game_files(const char* path, char* message, size_t size);
// Checks the image and opens it as the game's disc; 1, or 0 with a sentence.
int disc_open_for_game(const char* path, char* message, size_t size);

struct SDL_Window;
enum class DiscStartResult : int { Failed = 0, Opened = 1, NoneChosen = 2 };

// Whether the start-up choice may open the file dialog (or its scripted answers), and
// so needs the window: a start that may ask and was given no image on the command line
// or in TALVOR_DISC.
bool disc_choice_may_ask(const char* disc_arg, const char* env_disc, bool dialog_allowed);

// The start-up choice; a failure has been shown to the user.
DiscStartResult disc_choose_and_open(const char* disc_arg, const char* env_disc, bool dialog_allowed, SDL_Window* window);

// The blocking dialog's answers.
constexpr int kDiscDialogChosen = 1;
constexpr int kDiscDialogCancelled = 0;  // cancelled, closed, or the program's window closed meanwhile
constexpr int kDiscDialogFailed = -1;    // the dialog cannot be shown
constexpr int kDiscDialogDisplayLost = -2;
// Blocking dialog: one of the answers above (path_out filled when chosen).
int disc_file_dialog(SDL_Window* window, const char* start_path, char path_out[kDiscPathBytes]);
// Opens the dialog without waiting; the answer arrives in disc_dialog_answer().
void disc_dialog_show(SDL_Window* window, const char* start_path);
// The next answer of PORT_DISC_DIALOG: 1 when it names a file (path_out filled), else 0.
int disc_dialog_script_answer(char path_out[kDiscPathBytes]);
void disc_save_choice(const char* path);
// The message on standard error and, when box, in a message box, where the disc image
// at path (when given) and the settings file keep their names whole. False when the
// display went away under the box. With asks_again the dialog follows the box's close.
bool disc_show_error(const char* message, bool box, SDL_Window* window, const char* path = nullptr,
                     bool asks_again = false);
