#pragma once
// The replay layer as the frame loop and the pad read call it: recording while an
// online session is armed, playing while --replay runs. Main thread only.
#include <cstddef>
#include <cstdint>

#include "port/src/lockstep/lockstep.h"

struct ReplayPlayerLinks;

// At the start of every pass.
void replay_pump();
// Whether a replay ended the run.
int replay_ended();
// Before each game tick.
void replay_frame();
// After each game tick.
void replay_record_tick();
// Both players' pads of a lockstep tick, in player order.
void replay_capture_pads(const online::LockstepPad pads[2]);
// The local pads without a lockstep: 1 when the replay replaced them.
int replay_pad_hook(online::LockstepPad pads[2]);
// While a replay plays or records (the menu's card jumps are off then).
int replay_active();
// At program end.
void replay_shutdown();
// Whether --replay was given and the playback has been set up (start-up step 12,
// after the game data and mods): 1, or 0 with a sentence when it cannot be.
int replay_start_playback(char* error, size_t error_size);
// The links through which playback reads and replaces the battle's skip-results
// hook, and tells its own stand-in from a hook another module installed since.
void replay_results_hook_links(ReplayPlayerLinks* links);
// At the playback's end, the running round closed as the recorder's session closed it (side:
// the recorder's, 0 host, 1 guest): a leave once its result was decided scores it, a forfeit
// before it ends the series; either side's, since the recorder may have gone before the battle
// the other left had ended.
void replay_close_round_at_end(int side);
// The playback's exit code once the run ends (0 while none is due).
int replay_exit_code();
// The program starts again playing that replay; or, from a playback, as the game.
void replay_watch(const char* path);
void replay_back_to_game();
