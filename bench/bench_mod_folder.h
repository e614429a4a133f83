#pragma once
// A mods folder of 50 new monsters (each with a changed member and a name) and 48
// new missions (16 per story, the most the stories take, each with its script, key
// and title), made once per run for the benchmarks of installing mods.
#include <string>

inline constexpr int kBenchModEntries = 50 + 3 * 16;

// The folder that holds the one mod ("beasts").
const std::string& bench_mod_folder();
