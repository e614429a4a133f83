#pragma once
// The battle's action machine over the phase byte of the battle record: the
// command menus, target choice and the computer's turn (this file), and the
// chains of the chosen actions (battle_chains.cpp) with the common steps they
// share. Main thread only.
#include <cstdint>

#include "port/core/src/game/state/battle_state.h"

// One call of the machine: the acting monster and its pad.
struct ActionCall {
    int32_t side;
    int32_t slot;
    bool cpu;
    int32_t port;
    uint32_t pressed;
    uint32_t repeat;
};

// What a phase's step did: stop for this call, or run the new phase now.
enum class StepEnd : uint8_t { stop, go_on };

void battle_action_step(int32_t side, int32_t slot);

// The chains' phases (23 and on, below the information screens).
StepEnd battle_chain_step(const ActionCall& call);

// Common steps: false while the step must wait for this call.
bool battle_step_wait();
bool battle_step_load_wait();
void battle_step_spend(int32_t side, int32_t slot, int32_t energy);
void battle_step_aim(const ActionCall& call);
void battle_step_turn_end();
void battle_step_no_effect(MonsterMask mask);
void battle_step_reaction(const ActionCall& call, int32_t kind);
// Moves the stick's zoom into the current camera position's distance.
void battle_stick_zoom(float amount);
