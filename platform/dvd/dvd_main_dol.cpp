#include "platform/dvd/dvd_main_dol.h"

// The SDK's DVD module does not open a disc in this build yet, so there is no
// main.dol to hand out.
const uint8_t* platform_dvd_main_dol(size_t* size_out) {
    if (size_out != nullptr) *size_out = 0;
    return nullptr;
}
