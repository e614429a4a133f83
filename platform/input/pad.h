#pragma once
// The console's PAD interface: four port statuses read once a frame from the
// pad actions of the binding registry, motors, controller lights, per-port
// overrides for scripted input and the mapping operations of settings pages.
// Main thread only: router events reach the pad layer during the SDL event
// pump, on the same thread as PADRead.
#include <SDL3/SDL_gamepad.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/input/binding.h"
#include "platform/input/controller_mapping.h"
#include "platform/input/pad_status.h"

inline constexpr uint32_t kPadMotorStop = 0;
inline constexpr uint32_t kPadMotorRumble = 1;
inline constexpr uint32_t kPadMotorStopHard = 2;

// The default controller tables given by PADSetDefaultMapping: 12 button
// entries followed by 10 axis entries.
struct PadDefaultMapping {
    PadControllerButton buttons[kPadButtonEntryCount];
    PadControllerAxis axes[kPadAxisEntryCount];
};

// Console calls.
uint32_t PADInit();
// Fills status[0..3]; returns the rumble mask, bit (31 - port) per port whose
// controller can rumble.
uint32_t PADRead(PadStatus status[kPadPortCount]);
void PADMotorCommand(uint32_t port, uint32_t command);
// The console needs these; here there is nothing to reset, recalibrate or choose.
uint32_t PADReset(uint32_t mask);
uint32_t PADRecalibrate(uint32_t mask);
void PADSetSpec(uint32_t spec);

// Scripted and automated input replacing a port's physical input.
void PADApplyOverride(uint32_t port, const PadStatus* status);
void PADClearOverride(uint32_t port);
void PADClearAllOverrides();

// Default tables; only before PADInit.
void PADSetDefaultMapping(const PadDefaultMapping* mapping, int type);

// Key mappings (ports above 3 refused).
bool PADSetKeyButton(uint32_t port, const PadKeyButton& entry);
bool PADSetKeyButtons(uint32_t port, const PadKeyButton entries[kPadButtonEntryCount]);
bool PADSetKeyAxis(uint32_t port, const PadKeyAxis& entry);
bool PADSetKeyAxes(uint32_t port, const PadKeyAxis entries[kPadAxisEntryCount]);
// Null unless the port's keys are bound.
const PadKeyButton* PADGetKeyButtons(uint32_t port, uint32_t* count);
const PadKeyAxis* PADGetKeyAxes(uint32_t port, uint32_t* count);
void PADSetKeyBound(uint32_t port, bool bound);
void PADResetKeyPort(uint32_t port);

// Controller mappings of the port's controller (nothing without one). The getters
// load the controller's mapping file first.
void PADSetControllerButton(uint32_t port, const PadControllerButton& entry);
void PADSetControllerButtons(uint32_t port, const PadControllerButton entries[kPadButtonEntryCount]);
void PADSetControllerAxis(uint32_t port, const PadControllerAxis& entry);
void PADSetControllerAxes(uint32_t port, const PadControllerAxis entries[kPadAxisEntryCount]);
const PadControllerButton* PADGetControllerButtons(uint32_t port, uint32_t* count);
const PadControllerAxis* PADGetControllerAxes(uint32_t port, uint32_t* count);
void PADResetControllerMapping(uint32_t port);
// The live settings block of the port's controller; null without one.
PadControllerSettings* PADGetControllerSettings(uint32_t port);

// Names: null for values without one.
const char* PADButtonName(uint16_t bit);
const char* PADAxisName(uint32_t axis_id);
const char* PADAxisDirection(uint32_t axis_id);
const char* PADNativeButtonName(int32_t sdl_button);
const char* PADNativeAxisName(int32_t sdl_axis);

// Capturing a new binding on a settings page: the lowest SDL button held on the
// port's gamepad, else -1; the first stick or trigger at or beyond half travel.
int32_t PADPressedNativeButton(uint32_t port);
struct PadNativeAxis {
    int32_t axis;       // -1 for none
    int32_t direction;  // +1 or -1
};
PadNativeAxis PADDeflectedNativeAxis(uint32_t port);

// Writes the mapping file of every connected controller, then the key file.
void PADSaveMappings();

// Bindings added to a port's set; inputs name a kind of device, the port supplies it.
void PADSetExtraBindings(uint32_t port, std::vector<platform::binding::Binding> bindings);
std::shared_ptr<const platform::binding::BindingSet> PADGetBindingSet(uint32_t port);

// Extension operations; false, 0 or -1 for a port without a controller.
bool PADSetLedColor(uint32_t port, uint8_t r, uint8_t g, uint8_t b);
bool PADGetLedColor(uint32_t port, uint8_t* r, uint8_t* g, uint8_t* b);
bool PADHasLed(uint32_t port);
bool PADSetRumbleStrength(uint32_t port, uint16_t low, uint16_t high);
bool PADGetRumbleStrength(uint32_t port, uint16_t* low, uint16_t* high);
bool PADSupportsRumbleStrength(uint32_t port);
bool PADIsAdapterPort(uint32_t port);
int PADGetControllerType(uint32_t port);
void PADGetControllerIds(uint32_t port, uint16_t* vendor, uint16_t* product);
uint32_t PADControllerCount();
// Rumble the controller's own way: not offered here, so always false.
bool PADGetNativeRumbleFlag(uint32_t port);
bool PADSetNativeRumbleFlag(uint32_t port, bool on);
// The SDL power state (-1 without a controller); percent as a fraction, -1.0 when unknown.
int PADGetBattery(uint32_t port, float* percent);
// Enumeration of the connected controllers in the controller table's order.
SDL_Gamepad* PADControllerHandleAt(uint32_t index);
const char* PADControllerName(uint32_t index);
int PADControllerTypeAt(uint32_t index);
// Moves the index-th controller to the port and makes the port prefer it.
void PADAssignController(uint32_t index, uint32_t port);
int PADPortControllerIndex(uint32_t port);
void PADUnassignPort(uint32_t port);
// SDL sensor types: 1 accelerometer, 2 gyroscope. Port 0 falls back to the
// machine's own sensors when its controller has none.
bool PADHasSensor(uint32_t port, int type);
bool PADEnableSensor(uint32_t port, int type, bool on);
bool PADGetSensorData(uint32_t port, int type, float* data, int count);
void PADMotorCommandAll(const uint32_t commands[kPadPortCount]);
void PADBlockInput(bool blocked);
// Returns and clears whether the port's held input was cut off (cancel, source
// removal, rebinding, or an override interrupted by blocking).
bool PADPortTakeInterrupted(uint32_t port);
// True while input is blocked or a layer above the pad layer claims one of the
// port's sources.
bool PADPortInputTaken(uint32_t port);
