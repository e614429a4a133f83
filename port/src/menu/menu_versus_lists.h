#pragma once
// The pick lists of the online versus team panel: the monsters the rules allow,
// the marshals and the cards that can be carried into a battle, by id with the
// name shown (the game's own names as the cheats read them, or the id where the
// text bank has none). Main thread only.
#include <cstddef>
#include <cstdint>

#include "port/src/versus/versus_model.h"

constexpr int kVsoPickMonstersMax = 1200;
constexpr int kVsoPickMarshalsMax = 128;
constexpr int kVsoPickCardsMax = 256;
constexpr int kVsoPickNameBytes = 40;

struct VsoPickEntry {
    uint32_t id;
    char name[kVsoPickNameBytes];
};

// Each fills at most max entries and answers how many it stored.
int vso_list_monsters(const VersusRules& rules, VsoPickEntry* out, int max);
int vso_list_marshals(VsoPickEntry* out, int max);
int vso_list_cards(VsoPickEntry* out, int max);
