#pragma once
// The console's controller status record and its button bits, as the game reads them.
#include <cstddef>
#include <cstdint>

// One controller port's status. The 16-byte image is also what scripted input
// hands to the PAD module as an override.
struct PadStatus {
    uint16_t buttons;
    int8_t stick_x;   // -127..127, positive right
    int8_t stick_y;   // -127..127, positive up
    int8_t cstick_x;
    int8_t cstick_y;
    uint8_t trigger_l;  // 0..255
    uint8_t trigger_r;
    uint8_t analog_a;  // always 0
    uint8_t analog_b;  // always 0
    int8_t error;      // kPadErrNone or kPadErrNoController
    uint32_t ext_buttons;
};
static_assert(sizeof(PadStatus) == 16);
static_assert(offsetof(PadStatus, error) == 10);
static_assert(offsetof(PadStatus, ext_buttons) == 12);

inline constexpr int8_t kPadErrNone = 0;
inline constexpr int8_t kPadErrNoController = -1;
inline constexpr int kPadPortCount = 4;

inline constexpr uint16_t kPadButtonLeft = 0x0001;
inline constexpr uint16_t kPadButtonRight = 0x0002;
inline constexpr uint16_t kPadButtonDown = 0x0004;
inline constexpr uint16_t kPadButtonUp = 0x0008;
inline constexpr uint16_t kPadTriggerZ = 0x0010;
inline constexpr uint16_t kPadTriggerR = 0x0020;
inline constexpr uint16_t kPadTriggerL = 0x0040;
inline constexpr uint16_t kPadButtonA = 0x0100;
inline constexpr uint16_t kPadButtonB = 0x0200;
inline constexpr uint16_t kPadButtonX = 0x0400;
inline constexpr uint16_t kPadButtonY = 0x0800;
inline constexpr uint16_t kPadButtonStart = 0x1000;
