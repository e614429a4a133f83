#pragma once
// The console's PAD interface: four port statuses read once a frame from the
// pad actions of the binding registry, motors, controller lights, per-port
// overrides for scripted input and the mapping operations of settings pages.
// Main thread only: router events reach the pad layer during the SDL event
// pump, on the same thread as PADRead.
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
void PADMotorCommandAll(const uint32_t commands[kPadPortCount]);
void PADBlockInput(bool blocked);
// Returns and clears whether the port's held input was cut off (cancel, source
// removal, rebinding, or an override interrupted by blocking).
bool PADPortTakeInterrupted(uint32_t port);
// True while input is blocked or a layer above the pad layer claims one of the
// port's sources.
bool PADPortInputTaken(uint32_t port);
