#pragma once
// The pad mapping model: per-port key mappings (keys and mouse buttons to pad
// buttons and axis directions) and the pad axis identifiers. Main thread only.
#include <cstdint>

#include "platform/input/pad_status.h"

inline constexpr int kPadButtonEntryCount = 12;
inline constexpr int kPadAxisEntryCount = 10;
// No key, button or axis.
inline constexpr int32_t kPadNativeNone = -1;

// The order of the twelve button entries, in every mapping and file.
inline constexpr uint16_t kPadButtonEntryOrder[kPadButtonEntryCount] = {
    kPadButtonA,  kPadButtonB,  kPadButtonX,    kPadButtonY,    kPadButtonStart, kPadTriggerZ,
    kPadTriggerL, kPadTriggerR, kPadButtonUp,   kPadButtonDown, kPadButtonLeft,  kPadButtonRight,
};

// Native codes: an SDL scancode 0..511; -2..-6 for mouse buttons 1..5; -1 none.
struct PadKeyButton {
    int32_t native;
    uint16_t pad_button;
};

// Axis ids 0..9: left X+, X-, Y+, Y-, right X+, X-, Y+, Y-, trigger L, trigger R.
struct PadKeyAxis {
    int32_t native;
    uint16_t axis_id;
};

struct PadKeyMapping {
    PadKeyButton buttons[kPadButtonEntryCount];
    PadKeyAxis axes[kPadAxisEntryCount];
    uint8_t bound;  // the port's keys take part in its bindings only when 1
};

namespace platform::pad {

// All natives none, identifiers in order, unbound.
void default_key_buttons(PadKeyButton buttons[kPadButtonEntryCount]);
void default_key_axes(PadKeyAxis axes[kPadAxisEntryCount]);
PadKeyMapping default_key_mapping();

}  // namespace platform::pad
