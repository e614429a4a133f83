#pragma once
// The per-pass event list the window's event pump fills and the host reads.
#include <cstddef>
#include <cstdint>

using PlatformEventType = uint32_t;
inline constexpr PlatformEventType kPlatformEventEnd = 0;
inline constexpr PlatformEventType kPlatformEventExit = 1;
inline constexpr PlatformEventType kPlatformEventSDL = 2;
inline constexpr PlatformEventType kPlatformEventWindowMoved = 3;
inline constexpr PlatformEventType kPlatformEventWindowResized = 4;
inline constexpr PlatformEventType kPlatformEventControllerAdded = 5;
inline constexpr PlatformEventType kPlatformEventControllerRemoved = 6;
inline constexpr PlatformEventType kPlatformEventPaused = 7;
inline constexpr PlatformEventType kPlatformEventUnpaused = 8;
inline constexpr PlatformEventType kPlatformEventDisplayScaleChanged = 9;

struct PlatformEvent {
    PlatformEventType type;
    alignas(8) uint8_t payload[128];  // zero-filled except for the type's fields
};
static_assert(sizeof(PlatformEvent) == 136);
static_assert(offsetof(PlatformEvent, payload) == 8);
