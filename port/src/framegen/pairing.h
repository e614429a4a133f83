#pragma once
// Pairing of two ticks' matrix writes: by what was drawn (the hash of the draw
// after each write), corrected by instance matching for identical models drawn
// in another order, then the camera estimate, the cut tests and the motion
// classes; and the pairing of shadow texture matrices.
//
// Threads: the main thread only.
#include <cstdint>

#include "port/src/framegen/tick.h"

enum MatchDecision : uint8_t {
    kMatchNone = 0,
    kMatchUnchanged = 1,
    kMatchOrderBest = 2,
    kMatchByMotion = 3,
    kMatchAmbiguous = 4,
    kMatchNoPartner = 5,
    kMatchWindowed = 6,
};

void framegen_pair_ticks(FramegenTick* current, FramegenTick* previous);
void framegen_build_runs(FramegenTick* tick);
// Runs matched; compensated holds the current writes' values without the camera, or is null.
// -1 when its scratch memory could not be had: the runs and statistics are then as they were.
int framegen_match_instances(FramegenTick* current, const float (*compensated)[kMatrixValuesMax],
                             const FramegenTick& previous, FramegenInstanceStats* stats);
// Hungarian method on a rows x cols matrix (each at most 64); the least total cost.
double framegen_min_cost_assignment(const double* cost, int rows, int cols, int* column_of_row);
void framegen_pair_shadow_matrices(FramegenTick* current, const FramegenTick& previous);
// Marks every write of the tick as not interpolated.
void framegen_mark_not_interpolated(FramegenTick* tick);
