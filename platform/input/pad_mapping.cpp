/*
 * Builds blank key mappings: each entry holds its button bit or axis id in table order but no
 * native code, and the mapping starts unbound.
 */
#include "platform/input/pad_mapping.h"

namespace platform::pad {

void default_key_buttons(PadKeyButton buttons[kPadButtonEntryCount]) {
    for (int i = 0; i < kPadButtonEntryCount; ++i) buttons[i] = {kPadNativeNone, kPadButtonEntryOrder[i]};
}

void default_key_axes(PadKeyAxis axes[kPadAxisEntryCount]) {
    for (int i = 0; i < kPadAxisEntryCount; ++i) axes[i] = {kPadNativeNone, static_cast<uint16_t>(i)};
}

PadKeyMapping default_key_mapping() {
    PadKeyMapping mapping{};
    default_key_buttons(mapping.buttons);
    default_key_axes(mapping.axes);
    mapping.bound = 0;
    return mapping;
}

}  // namespace platform::pad
