#pragma once
// Which disc image a run uses, chosen without a dialog. Main thread only.
enum DiscSource : int { kDiscSourceNone = 0, kDiscSourceCommandLine = 1, kDiscSourceEnvironment = 2,
                        kDiscSourceSetting = 3, kDiscSourcePicked = 4 };

void disc_register_settings();
// The first non-empty of --disc, TALVOR_DISC and disc.path; null when none.
const char* disc_choose_path(const char* disc_arg, const char* env_disc, int* source_out);
const char* disc_source_name(int source);

struct SDL_Window;
// Chooses the image at start and opens it: 1 opened, 2 no image chosen, 0 a failure
// (shown in a message box, or printed when no dialog is allowed and standard error
// can be read).
int disc_open_at_start(const char* disc_arg, const char* env_disc, int dialog_allowed, SDL_Window* window);
