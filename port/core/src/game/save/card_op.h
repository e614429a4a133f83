#pragma once
// The memory-card operations that the title and the debug menu run over their
// own screens: check (prepare the card for a new game), load, and the three
// saves. One runs at a time; it is stepped once a frame until it answers.
// Main thread only.
#include <cstdint>

enum CardOp : int32_t {
    kCardOpNone = 0, kCardOpCheck = 1, kCardOpLoad = 2, kCardOpSaveFirst = 3, kCardOpSaveLast = 5,
};

// What card_op_step answers.
enum CardOpStatus : int32_t {
    kCardOpIdle = 0, kCardOpRunning = 1, kCardOpDone = 2, kCardOpCancelled = 3, kCardOpSkipLoad = 4,
};

void card_op_start(int32_t op);
int32_t card_op_step();
int32_t card_op_get();
// Draws the running operation's screen; 0 when none runs.
int card_op_draw();
