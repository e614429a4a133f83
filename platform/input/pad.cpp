/*
 * Turns controller, keyboard, mouse and override input into one PadStatus per port. Each port owns
 * an evaluator fed by a binding set; refresh_port rebuilds that set when the port's mapping,
 * source or extra bindings differ from the last snapshot. Events arrive through the layer
 * registered in PADInit and update the evaluators, and PADRead later samples them and closes the
 * read. Setters mostly just change stored mappings, which the next event or read picks up. State
 * lives in one PadModule without locks, and PADInit must run before PADRead.
 */
#include "platform/input/pad.h"

#include <SDL3/SDL_gamepad.h>

#include <algorithm>
#include <cmath>

#include "platform/base/log.h"
#include "platform/input/gamepad.h"
#include "platform/input/key_binding_file.h"
#include "platform/input/controller_binding_file.h"
#include "platform/input/pad_actions.h"
#include "platform/input/router.h"

namespace {

namespace bnd = platform::binding;
namespace gp = platform::gamepad;
namespace in = platform::input;
namespace pd = platform::pad;

const platform::LogModule kLog{"platform::pad"};

// What a port's binding set was built from.
struct PortSnapshot {
    // 0 means that no controller is on the port; read_port relies on this to tell whether one is
    // present.
    uint64_t source;
    uint8_t bound;
    PadControllerButton buttons[kPadButtonEntryCount];
    PadControllerAxis axes[kPadAxisEntryCount];
    PadControllerSettings settings;
    PadKeyButton key_buttons[kPadButtonEntryCount];
    PadKeyAxis key_axes[kPadAxisEntryCount];
};

// Compares field by field, so padding bytes cannot cause a false difference. A field added to the
// snapshot must be added here too, or a change to it will not trigger a rebuild.
bool same(const PortSnapshot& a, const PortSnapshot& b) {
    if (a.source != b.source || a.bound != b.bound) return false;
    for (int i = 0; i < kPadButtonEntryCount; ++i) {
        if (a.buttons[i].sdl_button != b.buttons[i].sdl_button || a.buttons[i].pad_button != b.buttons[i].pad_button)
            return false;
        if (a.key_buttons[i].native != b.key_buttons[i].native ||
            a.key_buttons[i].pad_button != b.key_buttons[i].pad_button)
            return false;
    }
    for (int i = 0; i < kPadAxisEntryCount; ++i) {
        const PadControllerAxis &x = a.axes[i], &y = b.axes[i];
        if (x.sdl_axis != y.sdl_axis || x.sign != y.sign || x.sdl_button != y.sdl_button || x.axis_id != y.axis_id)
            return false;
        if (a.key_axes[i].native != b.key_axes[i].native || a.key_axes[i].axis_id != b.key_axes[i].axis_id)
            return false;
    }
    const PadControllerSettings &s = a.settings, &t = b.settings;
    return s.emulate_triggers == t.emulate_triggers && s.use_deadzones == t.use_deadzones &&
           s.left_deadzone == t.left_deadzone && s.right_deadzone == t.right_deadzone &&
           s.left_trigger_threshold == t.left_trigger_threshold && s.right_trigger_threshold == t.right_trigger_threshold;
}

struct PortState {
    PortSnapshot snapshot{};
    bool built = false;
    // Counts the calls that replaced `extra`. Comparing it with built_extra_changes detects a new
    // list without comparing the bindings themselves.
    uint64_t extra_changes = 0;
    uint64_t built_extra_changes = 0;
    std::vector<bnd::Binding> extra;
    // Starts as an empty set, so code that dereferences it before the first refresh finds no
    // bindings instead of a null pointer. It must stay declared ahead of the evaluator, whose
    // initializer uses it.
    std::shared_ptr<const bnd::BindingSet> set = std::make_shared<bnd::BindingSet>();
    std::unique_ptr<bnd::Evaluator> evaluator = bnd::make_evaluator(set);
    // 0 means not created yet; apply_override requests the layer on first use and keeps it
    // afterwards.
    uint64_t override_layer = 0;
    PadStatus override_image{};
    bool override_active = false;
    // Latched when an evaluator change reports a release, or when blocking clears a live override.
    // It stays set until PADPortTakeInterrupted collects it.
    bool interrupted = false;
};

struct PadModule {
    bool initialized = false;
    bool keyboard_loaded = false;
    bool blocked = false;
    uint64_t layer = 0;
    PadKeyMapping keys[kPadPortCount];
    PortState ports[kPadPortCount];

    PadModule() {
        for (PadKeyMapping& k : keys) k = pd::default_key_mapping();
    }
};

// The module is built on first use, so setters called ahead of PADInit already find default key
// mappings.
PadModule& pad() {
    static PadModule module;
    return module;
}

bool any_released(const std::vector<bnd::ActionChange>& changes) {
    return std::any_of(changes.begin(), changes.end(), [](const bnd::ActionChange& c) { return c.released != 0; });
}

// Makes sure the stored mapping is loaded before handing the controller out, so callers that read
// or edit c->mapping work on the state after that load. Returns null for a bad port or one without
// a controller.
gp::Controller* loaded_controller(uint32_t port) {
    if (port >= kPadPortCount) return nullptr;
    gp::Controller* c = gp::controller_for_port(static_cast<int>(port));
    if (c != nullptr) pd::ensure_controller_mapping_loaded(gp::user_folder(), gp::mapping_identity(*c), c->mapping);
    return c;
}

// Gathers what the port's bindings depend on now, and returns early if nothing differs from the
// last build. This runs for each port on each pad event and read, so the comparison spares a new
// set and a rebind nearly every time. The port must be in range, as it is not checked here.
void refresh_port(uint32_t port) {
    PadModule& m = pad();
    PortState& state = m.ports[port];
    PortSnapshot now{};
    gp::Controller* c = loaded_controller(port);
    if (c != nullptr) {
        now.source = in::gamepad_source(static_cast<uint32_t>(c->instance));
        std::copy(std::begin(c->mapping.buttons), std::end(c->mapping.buttons), now.buttons);
        std::copy(std::begin(c->mapping.axes), std::end(c->mapping.axes), now.axes);
        now.settings = c->mapping.settings;
    }
    const PadKeyMapping& keys = m.keys[port];
    now.bound = keys.bound;
    // Keys of an unbound port stay zero in the snapshot, so editing them causes no rebuild until
    // the port is bound.
    if (keys.bound) {
        std::copy(std::begin(keys.buttons), std::end(keys.buttons), now.key_buttons);
        std::copy(std::begin(keys.axes), std::end(keys.axes), now.key_axes);
    }
    if (state.built && same(state.snapshot, now) && state.built_extra_changes == state.extra_changes) return;

    state.snapshot = now;
    state.built = true;
    state.built_extra_changes = state.extra_changes;
    pd::PortBindingInputs inputs{};
    inputs.gamepad_source = now.source;
    inputs.keyboard_source = in::keyboard_source().id;
    inputs.mouse_source = in::mouse_source().id;
    inputs.controller = c != nullptr ? &c->mapping : nullptr;
    inputs.keys = &keys;
    inputs.extra = &state.extra;
    // A new set is created instead of changing the old one, so a pointer handed out by
    // PADGetBindingSet keeps its contents.
    state.set = std::make_shared<const bnd::BindingSet>(pd::build_port_binding_set(inputs));
    if (any_released(state.evaluator->rebind(state.set))) state.interrupted = true;
}

int on_pad_event(const in::Event* event, void*) {
    PadModule& m = pad();
    for (uint32_t port = 0; port < kPadPortCount; ++port) {
        // Refreshing first means the event meets the current bindings, even if a mapping was
        // edited after the last read.
        refresh_port(port);
        PortState& state = m.ports[port];
        // The loop does not stop at the first match, because one source, such as the keyboard, can
        // feed several ports.
        if (!state.set->uses_source(event->source.id)) continue;
        if (any_released(state.evaluator->handle_event(*event))) state.interrupted = true;
    }
    return 0;
}

// Copies the override image into the port's override layer, or empties that layer when the
// override is off or input is blocked. It must run before the values are sampled. The image itself
// survives blocking, so an active override returns on the first read after unblocking.
void apply_override(PortState& state, bool blocked) {
    bnd::Evaluator& ev = *state.evaluator;
    if (state.override_layer == 0) state.override_layer = ev.add_override();
    if (!state.override_active) {
        ev.clear_override(state.override_layer);
        return;
    }
    if (blocked) {
        if (!ev.clear_override(state.override_layer).empty()) state.interrupted = true;
        return;
    }
    const PadStatus& o = state.override_image;
    const pd::PadActions& actions = pd::pad_actions();
    // Released buttons are written as 0 too, so a button held in the previous image does not
    // linger in the layer.
    for (int i = 0; i < kPadButtonEntryCount; ++i)
        ev.set_override(state.override_layer, actions.buttons[i], (o.buttons & kPadButtonEntryOrder[i]) ? 1.0f : 0.0f);
    for (int i = 0; i < pd::kPadExtActionCount; ++i)
        ev.set_override(state.override_layer, actions.ext[i], (o.ext_buttons & (0x2000u << i)) ? 1.0f : 0.0f);
    const int8_t sticks[4] = {o.stick_x, o.stick_y, o.cstick_x, o.cstick_y};
    // Dividing by 127 mirrors the scaling in read_port: a stick value of 64 becomes about 0.504
    // and is rounded back to 64.
    for (int i = 0; i < 4; ++i) ev.set_override(state.override_layer, actions.axes[i], sticks[i] / 127.0f);
    ev.set_override(state.override_layer, actions.axes[4], o.trigger_l / 255.0f);
    ev.set_override(state.override_layer, actions.axes[5], o.trigger_r / 255.0f);
}

// Rounds to nearest, halves away from zero, and clamps before the callers narrow the type. With
// scale 127, 0.5 gives 63.5 and so 64, while 1.2 gives 152 and is held at 127 instead of wrapping
// in an int8_t.
int scaled(float v, float scale, int low, int high) {
    return static_cast<int>(std::clamp(std::lround(v * scale), static_cast<long>(low), static_cast<long>(high)));
}

// Fills `out` from the evaluator and returns false when the port has no controller, no bound
// keyboard and no active override. `out` must arrive zeroed, because the button bits are only
// OR-ed in.
bool read_port(uint32_t port, PadStatus& out) {
    PadModule& m = pad();
    refresh_port(port);
    PortState& state = m.ports[port];
    apply_override(state, m.blocked);
    // Extra bindings alone do not make a port present. An active override does, even while
    // blocked, so the port then reads as connected with the override withdrawn.
    if (state.snapshot.source == 0 && !m.keys[port].bound && !state.override_active) return false;

    // Read with the presses since the last read, so that a tap between two reads reaches the game.
    const bnd::Evaluator& ev = *state.evaluator;
    const pd::PadActions& actions = pd::pad_actions();
    // Digital actions count as pressed from half value upwards, so an override's 1.0 passes and
    // its 0.0 does not.
    for (int i = 0; i < kPadButtonEntryCount; ++i)
        if (ev.read_value(actions.buttons[i]) >= 0.5f) out.buttons |= kPadButtonEntryOrder[i];
    for (int i = 0; i < pd::kPadExtActionCount; ++i)
        if (ev.read_value(actions.ext[i]) >= 0.5f) out.ext_buttons |= 0x2000u << i;
    out.stick_x = static_cast<int8_t>(scaled(ev.read_value(actions.axes[0]), 127.0f, -127, 127));
    out.stick_y = static_cast<int8_t>(scaled(ev.read_value(actions.axes[1]), 127.0f, -127, 127));
    out.cstick_x = static_cast<int8_t>(scaled(ev.read_value(actions.axes[2]), 127.0f, -127, 127));
    out.cstick_y = static_cast<int8_t>(scaled(ev.read_value(actions.axes[3]), 127.0f, -127, 127));
    out.trigger_l = static_cast<uint8_t>(scaled(ev.read_value(actions.axes[4]), 255.0f, 0, 255));
    out.trigger_r = static_cast<uint8_t>(scaled(ev.read_value(actions.axes[5]), 255.0f, 0, 255));
    // A digital L or R reads as a firmly pressed analog trigger.
    if (out.buttons & kPadTriggerL) out.trigger_l = 180;
    // Comes after the analog reads, so 180 replaces whatever they produced, be it 0 or 255.
    if (out.buttons & kPadTriggerR) out.trigger_r = 180;
    return true;
}

// Looks the controller up without loading its mapping, for queries that concern just the device.
gp::Controller* port_controller(uint32_t port) {
    return port < kPadPortCount ? gp::controller_for_port(static_cast<int>(port)) : nullptr;
}

int enumeration_index(const gp::Controller* c) {
    for (size_t i = 0; i < gp::controller_count(); ++i)
        if (gp::controller_at(i) == c) return static_cast<int>(i);
    return -1;
}

// The adapter knows only on and off, so a strength pair has no effect there and is refused. A null
// controller is accepted and gives false.
bool rumble_strength_supported(const gp::Controller* c) {
    return c != nullptr && !c->is_gc_adapter && c->has_rumble;
}

}  // namespace

uint32_t PADInit() {
    PadModule& m = pad();
    if (m.initialized) return 1;
    m.initialized = true;
    // Resets both key tables but not the bound flag, so key entries set before this call do not
    // survive it.
    for (PadKeyMapping& k : m.keys) {
        pd::default_key_buttons(k.buttons);
        pd::default_key_axes(k.axes);
    }
    // The file is read after the defaults are in place, so a missing or rejected file leaves the
    // defaults standing.
    if (!m.keyboard_loaded) {
        m.keyboard_loaded = true;
        if (!gp::user_folder().empty()) pd::read_keyboard_bindings(gp::user_folder(), m.keys);
    }
    if (m.layer == 0) m.layer = in::add_layer({"platform.pad", 0, on_pad_event, nullptr, nullptr, nullptr, true});
    return 1;
}

// Samples all ports and returns a mask of those whose controller can rumble. Ports without any
// input get kPadErrNoController; a port driven by keyboard or override alone has no error but also
// no mask bit.
uint32_t PADRead(PadStatus status[kPadPortCount]) {
    PadModule& m = pad();
    if (!m.initialized) kLog.fatal("PADRead called before PADInit()!");
    // Deferred input is flushed before the first port is sampled, so this read works with it
    // already delivered.
    in::flush_deferred();
    uint32_t mask = 0;
    for (uint32_t port = 0; port < kPadPortCount; ++port) {
        status[port] = PadStatus{};
        const bool read = read_port(port, status[port]);
        // Ends the read even for a port that reported nothing, so presses collected since the last
        // read are not carried into a later one.
        m.ports[port].evaluator->end_read();
        if (!read) {
            status[port].error = kPadErrNoController;
            continue;
        }
        gp::Controller* c = gp::controller_for_port(static_cast<int>(port));
        if (c == nullptr) continue;
        // Port 0 is the top bit: port 0 gives 0x80000000 and port 2 gives 0x20000000.
        if (c->has_rumble) mask |= 0x80000000u >> port;
        // PADSetLedColor only stores a colour, and this sends it once. Several changes between two
        // reads cost one device call, with the last colour winning.
        if (c->has_rgb_led && c->led_pending) {
            SDL_SetGamepadLED(c->gamepad, c->led_color[0], c->led_color[1], c->led_color[2]);
            c->led_pending = 0;
        }
    }
    return mask;
}

void PADMotorCommand(uint32_t port, uint32_t command) {
    gp::Controller* c = loaded_controller(port);
    if (c == nullptr) return;
    // The adapter takes only on and off; a normal controller needs a short
    // zero rumble to stop gently, and a zero-length one to stop at once.
    uint16_t low = 0, high = 0;
    uint32_t duration = 0;
    // For the adapter the low and high pair acts as a code: 0/1 stops, 1/1 rumbles and 0/0 stops
    // hard. Other controllers get the strengths from their mapping. An unknown command returns
    // before anything reaches the device.
    switch (command) {
    case kPadMotorStop:
        if (c->is_gc_adapter) high = 1;
        else duration = 1;
        break;
    case kPadMotorRumble:
        low = c->is_gc_adapter ? 1 : c->mapping.rumble_low;
        high = c->is_gc_adapter ? 1 : c->mapping.rumble_high;
        break;
    case kPadMotorStopHard:
        break;
    default:
        return;
    }
    gp::rumble(c->instance, low, high, duration);
}

uint32_t PADReset(uint32_t) { return 1; }
uint32_t PADRecalibrate(uint32_t) { return 1; }
void PADSetSpec(uint32_t) {}

// Stores a copy of the status, so the caller's struct may go away. The copy is applied at the next
// read and stays in force until cleared.
void PADApplyOverride(uint32_t port, const PadStatus* status) {
    if (port >= kPadPortCount || status == nullptr) return;
    PortState& state = pad().ports[port];
    state.override_image = *status;
    state.override_active = true;
}

void PADClearOverride(uint32_t port) {
    if (port < kPadPortCount) pad().ports[port].override_active = false;
}

void PADClearAllOverrides() {
    for (PortState& state : pad().ports) state.override_active = false;
}

// Permitted only before PADInit; a later call is fatal even when the mapping is null.
void PADSetDefaultMapping(const PadDefaultMapping* mapping, int type) {
    if (pad().initialized) kLog.fatal("PADSetDefaultMapping called after PADInit()!");
    if (mapping != nullptr) pd::replace_default_mapping(mapping->buttons, mapping->axes, type);
}

// Changes the native key and leaves the identifier and slot alone. That keeps the table in the
// fixed order that read_keyboard_bindings demands when the saved file is loaded again. An unknown
// identifier changes nothing and returns false.
bool PADSetKeyButton(uint32_t port, const PadKeyButton& entry) {
    if (port >= kPadPortCount) return false;
    for (PadKeyButton& e : pad().keys[port].buttons) {
        if (e.pad_button != entry.pad_button) continue;
        e.native = entry.native;
        return true;
    }
    return false;
}

// Stops at the first entry that is refused; the entries before it remain applied.
bool PADSetKeyButtons(uint32_t port, const PadKeyButton entries[kPadButtonEntryCount]) {
    for (int i = 0; i < kPadButtonEntryCount; ++i)
        if (!PADSetKeyButton(port, entries[i])) return false;
    return true;
}

bool PADSetKeyAxis(uint32_t port, const PadKeyAxis& entry) {
    if (port >= kPadPortCount) return false;
    for (PadKeyAxis& e : pad().keys[port].axes) {
        if (e.axis_id != entry.axis_id) continue;
        e.native = entry.native;
        return true;
    }
    return false;
}

bool PADSetKeyAxes(uint32_t port, const PadKeyAxis entries[kPadAxisEntryCount]) {
    for (int i = 0; i < kPadAxisEntryCount; ++i)
        if (!PADSetKeyAxis(port, entries[i])) return false;
    return true;
}

// Returns the live table, not a copy, so later setter calls show through the pointer. For a bad or
// unbound port the result is null and `count` is left unwritten.
const PadKeyButton* PADGetKeyButtons(uint32_t port, uint32_t* count) {
    if (port >= kPadPortCount || !pad().keys[port].bound) return nullptr;
    if (count != nullptr) *count = kPadButtonEntryCount;
    return pad().keys[port].buttons;
}

const PadKeyAxis* PADGetKeyAxes(uint32_t port, uint32_t* count) {
    if (port >= kPadPortCount || !pad().keys[port].bound) return nullptr;
    if (count != nullptr) *count = kPadAxisEntryCount;
    return pad().keys[port].axes;
}

void PADSetKeyBound(uint32_t port, bool bound) {
    if (port < kPadPortCount) pad().keys[port].bound = bound ? 1 : 0;
}

// Replaces the whole mapping, bound flag included, unlike the reset in PADInit.
void PADResetKeyPort(uint32_t port) {
    if (port < kPadPortCount) pad().keys[port] = pd::default_key_mapping();
}

void PADSetExtraBindings(uint32_t port, std::vector<bnd::Binding> bindings) {
    if (port >= kPadPortCount) return;
    PortState& state = pad().ports[port];
    state.extra = std::move(bindings);
    // Raising the counter forces a rebuild at the next refresh, even if the new list equals the
    // old one.
    ++state.extra_changes;
}

// Gives the set from the last refresh, so edits made since then are not in it yet. A bad port
// yields an empty set, never null.
std::shared_ptr<const bnd::BindingSet> PADGetBindingSet(uint32_t port) {
    if (port >= kPadPortCount) return std::make_shared<const bnd::BindingSet>();
    return pad().ports[port].set;
}

bool PADSetLedColor(uint32_t port, uint8_t r, uint8_t g, uint8_t b) {
    gp::Controller* c = port < kPadPortCount ? gp::controller_for_port(static_cast<int>(port)) : nullptr;
    if (c == nullptr) return false;
    c->led_color[0] = r;
    c->led_color[1] = g;
    c->led_color[2] = b;
    c->led_pending = 1;
    return true;
}

bool PADGetLedColor(uint32_t port, uint8_t* r, uint8_t* g, uint8_t* b) {
    const gp::Controller* c = port < kPadPortCount ? gp::controller_for_port(static_cast<int>(port)) : nullptr;
    if (c == nullptr) return false;
    if (r != nullptr) *r = c->led_color[0];
    if (g != nullptr) *g = c->led_color[1];
    if (b != nullptr) *b = c->led_color[2];
    return true;
}

bool PADHasLed(uint32_t port) {
    const gp::Controller* c = port < kPadPortCount ? gp::controller_for_port(static_cast<int>(port)) : nullptr;
    return c != nullptr && c->has_rgb_led;
}

bool PADSetRumbleStrength(uint32_t port, uint16_t low, uint16_t high) {
    gp::Controller* c = port < kPadPortCount ? gp::controller_for_port(static_cast<int>(port)) : nullptr;
    if (!rumble_strength_supported(c)) return false;
    // The support check already proved that the port has a controller; this second lookup loads
    // its mapping first, so the new strengths are written on top of the loaded values.
    c = loaded_controller(port);
    c->mapping.rumble_low = low;
    c->mapping.rumble_high = high;
    return true;
}

bool PADGetRumbleStrength(uint32_t port, uint16_t* low, uint16_t* high) {
    gp::Controller* c = port < kPadPortCount ? gp::controller_for_port(static_cast<int>(port)) : nullptr;
    const bool ok = rumble_strength_supported(c);
    if (low != nullptr) *low = ok ? c->mapping.rumble_low : 0;
    if (high != nullptr) *high = ok ? c->mapping.rumble_high : 0;
    return ok;
}

bool PADSupportsRumbleStrength(uint32_t port) {
    return port < kPadPortCount && rumble_strength_supported(gp::controller_for_port(static_cast<int>(port)));
}

bool PADIsAdapterPort(uint32_t port) {
    const gp::Controller* c = port < kPadPortCount ? gp::controller_for_port(static_cast<int>(port)) : nullptr;
    return c != nullptr && c->is_gc_adapter;
}

int PADGetControllerType(uint32_t port) {
    const gp::Controller* c = port < kPadPortCount ? gp::controller_for_port(static_cast<int>(port)) : nullptr;
    return c != nullptr ? c->sdl_type : 0;
}

void PADGetControllerIds(uint32_t port, uint16_t* vendor, uint16_t* product) {
    const gp::Controller* c = port < kPadPortCount ? gp::controller_for_port(static_cast<int>(port)) : nullptr;
    if (vendor != nullptr) *vendor = c != nullptr ? c->vendor : 0;
    if (product != nullptr) *product = c != nullptr ? c->product : 0;
}

uint32_t PADControllerCount() { return static_cast<uint32_t>(gp::controller_count()); }

// Needs one command for each port, since all the array's entries are read.
void PADMotorCommandAll(const uint32_t commands[kPadPortCount]) {
    for (uint32_t port = 0; port < kPadPortCount; ++port) PADMotorCommand(port, commands[port]);
}

// Disabling the layer concerns incoming events, while the flag makes apply_override withdraw
// overrides. Before PADInit there is no layer and just the flag is set.
void PADBlockInput(bool blocked) {
    PadModule& m = pad();
    m.blocked = blocked;
    if (m.layer != 0) in::set_layer_enabled(m.layer, !blocked);
}

// Reading clears the flag, so one interruption is reported to one caller.
bool PADPortTakeInterrupted(uint32_t port) {
    if (port >= kPadPortCount) return false;
    PortState& state = pad().ports[port];
    const bool was = state.interrupted;
    state.interrupted = false;
    return was;
}

// Blocking is tested before the port range, so while blocked even an invalid port counts as taken.
// Otherwise one active source that the port uses and a higher layer has claimed is enough.
bool PADPortInputTaken(uint32_t port) {
    PadModule& m = pad();
    if (m.blocked) return true;
    if (port >= kPadPortCount) return false;
    const bnd::BindingSet& set = *m.ports[port].set;
    // The 0 is the same number the pad layer is registered with in PADInit; the two must stay
    // equal.
    for (const in::SourceHandle& source : in::active_sources())
        if (set.uses_source(source.id) && in::source_claimed_above(source.id, 0)) return true;
    return false;
}

void PADSetControllerButton(uint32_t port, const PadControllerButton& entry) {
    gp::Controller* c = loaded_controller(port);
    if (c == nullptr) return;
    for (PadControllerButton& e : c->mapping.buttons)
        if (e.pad_button == entry.pad_button) e.sdl_button = entry.sdl_button;
}

void PADSetControllerButtons(uint32_t port, const PadControllerButton entries[kPadButtonEntryCount]) {
    for (int i = 0; i < kPadButtonEntryCount; ++i) PADSetControllerButton(port, entries[i]);
}

void PADSetControllerAxis(uint32_t port, const PadControllerAxis& entry) {
    gp::Controller* c = loaded_controller(port);
    if (c == nullptr) return;
    // The whole entry is copied, so axis, sign and button substitute change together. The
    // identifier already matches, and the slot order is kept.
    for (PadControllerAxis& e : c->mapping.axes)
        if (e.axis_id == entry.axis_id) e = entry;
}

void PADSetControllerAxes(uint32_t port, const PadControllerAxis entries[kPadAxisEntryCount]) {
    for (int i = 0; i < kPadAxisEntryCount; ++i) PADSetControllerAxis(port, entries[i]);
}

const PadControllerButton* PADGetControllerButtons(uint32_t port, uint32_t* count) {
    gp::Controller* c = loaded_controller(port);
    if (c == nullptr) return nullptr;
    if (count != nullptr) *count = kPadButtonEntryCount;
    return c->mapping.buttons;
}

const PadControllerAxis* PADGetControllerAxes(uint32_t port, uint32_t* count) {
    gp::Controller* c = loaded_controller(port);
    if (c == nullptr) return nullptr;
    if (count != nullptr) *count = kPadAxisEntryCount;
    return c->mapping.axes;
}

// Restores the button and axis tables; the trigger and deadzone settings and the rumble strengths
// keep their values.
void PADResetControllerMapping(uint32_t port) {
    gp::Controller* c = loaded_controller(port);
    if (c == nullptr) return;
    pd::default_controller_buttons(c->sdl_type, c->product, c->mapping.buttons);
    pd::default_controller_axes(c->mapping.axes);
}

// The pointer leads into the live mapping. Writes through it need no further call, because the
// next refresh compares the settings and rebuilds.
PadControllerSettings* PADGetControllerSettings(uint32_t port) {
    gp::Controller* c = loaded_controller(port);
    return c != nullptr ? &c->mapping.settings : nullptr;
}

// Expects exactly one button bit. A combined mask, such as A together with B, matches no case and
// gives null.
const char* PADButtonName(uint16_t bit) {
    switch (bit) {
    case kPadButtonLeft: return "Left";
    case kPadButtonRight: return "Right";
    case kPadButtonDown: return "Down";
    case kPadButtonUp: return "Up";
    case kPadTriggerZ: return "Z";
    case kPadTriggerR: return "R";
    case kPadTriggerL: return "L";
    case kPadButtonA: return "A";
    case kPadButtonB: return "B";
    case kPadButtonX: return "X";
    case kPadButtonY: return "Y";
    case kPadButtonStart: return "Start";
    default: return nullptr;
    }
}

const char* PADAxisName(uint32_t axis_id) {
    const pd::PadAxisInfo* info = pd::pad_axis_info(axis_id);
    return info != nullptr ? info->name : nullptr;
}

const char* PADAxisDirection(uint32_t axis_id) {
    const pd::PadAxisInfo* info = pd::pad_axis_info(axis_id);
    return info != nullptr ? info->direction : nullptr;
}

const char* PADNativeButtonName(int32_t sdl_button) {
    // The range check comes before the enum cast, so the -1 that PADPressedNativeButton returns
    // for no button gives null here.
    if (sdl_button < 0 || sdl_button >= SDL_GAMEPAD_BUTTON_COUNT) return nullptr;
    return SDL_GetGamepadStringForButton(static_cast<SDL_GamepadButton>(sdl_button));
}

const char* PADNativeAxisName(int32_t sdl_axis) {
    if (sdl_axis < 0 || sdl_axis >= SDL_GAMEPAD_AXIS_COUNT) return nullptr;
    return SDL_GetGamepadStringForAxis(static_cast<SDL_GamepadAxis>(sdl_axis));
}

// Scans buttons 0 to 25 in rising order, so the lowest index wins when several are held. Reads the
// raw source, independent of the port's bindings.
int32_t PADPressedNativeButton(uint32_t port) {
    const gp::Controller* c = port_controller(port);
    const uint64_t source = c != nullptr ? in::gamepad_source(static_cast<uint32_t>(c->instance)) : 0;
    if (source == 0) return -1;
    for (uint32_t b = 0; b < 26; ++b)
        if (in::button_down(source, b)) return static_cast<int32_t>(b);
    return -1;
}

// Finds the first axis pushed at least halfway and its direction: -0.7 on axis 1 gives {1, -1}. An
// axis of -1 means that none was found.
PadNativeAxis PADDeflectedNativeAxis(uint32_t port) {
    const gp::Controller* c = port_controller(port);
    const uint64_t source = c != nullptr ? in::gamepad_source(static_cast<uint32_t>(c->instance)) : 0;
    if (source == 0) return {-1, +1};
    for (uint32_t axis = 0; axis < 4; ++axis) {
        const float v = in::axis_value(source, axis);
        if (v >= 0.5f) return {static_cast<int32_t>(axis), +1};
        if (v <= -0.5f) return {static_cast<int32_t>(axis), -1};
    }
    // Axes 4 and 5 are SDL's triggers, which rest at zero and move only upwards, so no negative
    // direction is tested.
    for (uint32_t axis = 4; axis < 6; ++axis)
        if (in::axis_value(source, axis) >= 0.5f) return {static_cast<int32_t>(axis), +1};
    return {-1, +1};
}

// Writes the mapping of each enumerated controller and then the keyboard file. With no user folder
// nothing is saved. A failed keyboard save is not returned, but save_keyboard_bindings logs it.
void PADSaveMappings() {
    const std::filesystem::path& folder = gp::user_folder();
    if (folder.empty()) return;
    for (size_t i = 0; i < gp::controller_count(); ++i) {
        gp::Controller* c = gp::controller_at(i);
        pd::save_controller_mapping(folder, gp::mapping_identity(*c), c->mapping);
    }
    pd::save_keyboard_bindings(folder, pad().keys);
}

bool PADGetNativeRumbleFlag(uint32_t) { return false; }
bool PADSetNativeRumbleFlag(uint32_t, bool) { return false; }

int PADGetBattery(uint32_t port, float* percent) {
    const gp::Controller* c = port_controller(port);
    if (c == nullptr) {
        if (percent != nullptr) *percent = -1.0f;
        return -1;
    }
    int value = -1;
    const SDL_PowerState state = SDL_GetGamepadPowerInfo(c->gamepad, &value);
    // SDL reports 0 to 100, or -1 when the charge is unknown: 75 becomes 0.75 and unknown stays
    // -1.
    if (percent != nullptr) *percent = value < 0 ? -1.0f : static_cast<float>(value) / 100.0f;
    return static_cast<int>(state);
}

// Takes a position in the controller enumeration, not a port number.
SDL_Gamepad* PADControllerHandleAt(uint32_t index) {
    const gp::Controller* c = gp::controller_at(index);
    return c != nullptr ? c->gamepad : nullptr;
}

const char* PADControllerName(uint32_t index) {
    const gp::Controller* c = gp::controller_at(index);
    return c != nullptr ? SDL_GetGamepadName(c->gamepad) : nullptr;
}

int PADControllerTypeAt(uint32_t index) {
    const gp::Controller* c = gp::controller_at(index);
    if (c == nullptr) return 0;
    // One product shares its SDL type with others but has its own default table, so that table's
    // id is returned in place of the type.
    if (c->sdl_type == pd::kSdlTypeSpecial && c->product == pd::kType7SpecialProduct) return pd::kDefaultTableType7Special;
    return c->sdl_type;
}

// Moves a controller to a port. Taking one from port 2 to an occupied port 0 strips the holder's
// player index, clears the preference of port 2, then gives the controller index 0 and records it
// as the preference of port 0.
void PADAssignController(uint32_t index, uint32_t port) {
    gp::Controller* c = gp::controller_at(index);
    if (c == nullptr || port >= kPadPortCount) return;
    gp::Controller* holder = gp::controller_for_port(static_cast<int>(port));
    if (holder != nullptr && holder != c) SDL_SetGamepadPlayerIndex(holder->gamepad, -1);
    // Must be read before the new index is set below, or the port being left could no longer be
    // identified. A negative index means there is none to clear.
    const int old = SDL_GetGamepadPlayerIndex(c->gamepad);
    if (old >= 0 && old < kPadPortCount && old != static_cast<int>(port)) gp::set_port_preference(old, nullptr);
    SDL_SetGamepadPlayerIndex(c->gamepad, static_cast<int>(port));
    gp::set_port_preference(static_cast<int>(port), c);
}

int PADPortControllerIndex(uint32_t port) {
    const gp::Controller* c = port_controller(port);
    return c != nullptr ? enumeration_index(c) : -1;
}

void PADUnassignPort(uint32_t port) {
    if (port >= kPadPortCount) return;
    gp::set_port_preference(static_cast<int>(port), nullptr);
    gp::Controller* c = gp::controller_for_port(static_cast<int>(port));
    if (c != nullptr) SDL_SetGamepadPlayerIndex(c->gamepad, -1);
}

namespace {

bool pad_sensor(const gp::Controller* c, int type) {
    return c != nullptr && SDL_GamepadHasSensor(c->gamepad, static_cast<SDL_SensorType>(type));
}

// The device's own motion sensors can stand in only for port 0, and only for the accelerometer and
// gyroscope.
bool device_fallback(uint32_t port, int type) {
    return port == 0 && (type == SDL_SENSOR_ACCEL || type == SDL_SENSOR_GYRO);
}

}  // namespace

bool PADHasSensor(uint32_t port, int type) {
    const gp::Controller* c = port_controller(port);
    if (pad_sensor(c, type)) return true;
    return device_fallback(port, type) && gp::device_has_sensor(type);
}

// The controller's own sensor takes precedence. In the device case `on` is not used, and the
// result tells whether the device has the sensor.
bool PADEnableSensor(uint32_t port, int type, bool on) {
    const gp::Controller* c = port_controller(port);
    if (pad_sensor(c, type)) return SDL_SetGamepadSensorEnabled(c->gamepad, static_cast<SDL_SensorType>(type), on);
    return device_fallback(port, type) && gp::device_has_sensor(type);
}

bool PADGetSensorData(uint32_t port, int type, float* data, int count) {
    const gp::Controller* c = port_controller(port);
    // Once the controller has the sensor, its result is final: a failed read returns false and
    // does not fall back to the device.
    if (pad_sensor(c, type))
        return data != nullptr && count > 0 &&
               SDL_GetGamepadSensorData(c->gamepad, static_cast<SDL_SensorType>(type), data, count);
    return device_fallback(port, type) && gp::device_sensor_data(type, data, count);
}
