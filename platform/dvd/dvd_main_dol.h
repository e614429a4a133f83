#pragma once
// The opened disc's main.dol as the SDK's DVD module keeps it. Main thread only.
#include <cstddef>
#include <cstdint>

// The main.dol bytes and their size; null (size 0) when no disc is open.
const uint8_t* platform_dvd_main_dol(size_t* size_out);
