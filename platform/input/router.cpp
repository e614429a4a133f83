/*
 * Routes events from input sources down a stack of layers ordered by priority. A press is offered
 * from the top until a layer consumes it, and the layers that heard it become holders that receive
 * the rest of that press. A layer may claim a source, which blocks the layers beneath it and
 * cancels what they held. Changes to layers and source removals wait while a callback or a flush
 * is running; flush then applies them, recomputes the claims and delivers queued events. All of
 * this shares the single g_router, which has no locking.
 */
#include "platform/input/router.h"

#include <SDL3/SDL_timer.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace platform::input {

// One layer's standing with one source, as left by the last claim pass: blocked means an enabled
// layer above claims the source, claimed is the layer's own last answer. Disabling a layer also
// sets blocked.
struct LayerSourceState {
    uint8_t blocked;
    uint8_t claimed;
};

struct Source {
    uint64_t id;
    uint32_t kind;
    uint32_t injected;
    std::string name;
    uint32_t device_id;
    // Cleared when the source is dropped. The record itself stays in the list, so queued events
    // and late lookups by id still resolve.
    uint8_t active;
    binding::DeviceState state;
    // One bit per axis that lies beyond kRestThreshold. It outlives a cancelled hold, which is how
    // a stick still pushed over is told from a new push.
    uint32_t deflected;
    std::unordered_map<uint64_t, LayerSourceState> layer_states;
};

namespace {

constexpr float kRestThreshold = 0.25f;
// Bounds a flush whose callbacks keep queueing work; what is left after the last pass stays queued
// for the next flush.
constexpr int kFlushPasses = 32;
constexpr uint32_t kScancodeCount = 512;
constexpr uint32_t kGamepadButtonCount = 26;
constexpr uint32_t kAxisCount = 6;
constexpr uint32_t kStickAxisCount = 4;

enum HoldKind : uint8_t { HoldKey = 0, HoldButton = 1, HoldAxis = 2, HoldPointer = 3 };

struct LayerEntry {
    uint64_t id;
    std::string name;
    int32_t priority;
    int (*on_event)(const Event*, void*);
    bool (*claims_source)(const Source*, void*);
    int (*cursor_mode)(void*);
    void* user;
    uint8_t enabled;
    uint8_t removed;
};

// One input in progress and the layers that heard it begin, in layer order. The index is a
// scancode, button, axis or pointer id depending on kind; buttons is a mask that matters for mouse
// holds alone.
struct InputHold {
    uint64_t source;
    uint8_t kind;
    uint64_t index;
    std::vector<uint64_t> holders;
    uint32_t buttons;
};

// A conditional event is checked again at delivery and dropped if the layer has since been
// disabled or blocked. The others reach even a disabled layer, which is how a layer being switched
// off still hears its cancel.
struct PendingEvent {
    uint64_t layer;
    Event event;
    uint8_t conditional;
};

class Router {
public:
    // The built-in sources take ids 1, 2 and 3, so id 0 stays free to mean none.
    Router() {
        keyboard_id = make_source(Keyboard, "Keyboard", 0, 0)->id;
        mouse_id = make_source(Mouse, "Mouse", 0, 0)->id;
        touch_id = make_source(Touch, "Touch", 0, 0)->id;
    }

    // Sorted by descending priority; the walks from the top and the early break in
    // source_claimed_above rely on it.
    std::vector<LayerEntry> layers;
    // Held by pointer so that a Source keeps its address when the list grows, as when a callback
    // adds a source in the middle of routing.
    std::vector<std::unique_ptr<Source>> sources;
    std::vector<InputHold> holds;
    std::vector<PendingEvent> pending;
    std::vector<std::function<void()>> deferred;
    uint64_t next_layer_id = 1;
    uint64_t next_source_id = 1;
    // Above zero while a layer's on_event runs. Together with flushing it decides whether a change
    // is applied now or deferred.
    int32_t depth = 0;
    uint8_t flushing = 0;
    const SDL_Event* platform_event = nullptr;
    uint64_t keyboard_id = 0;
    uint64_t mouse_id = 0;
    uint64_t touch_id = 0;

    Source* make_source(uint32_t kind, std::string name, uint32_t injected, uint32_t device_id) {
        auto source = std::make_unique<Source>();
        source->id = next_source_id++;
        source->kind = kind;
        source->injected = injected;
        source->name = std::move(name);
        source->device_id = device_id;
        source->active = 1;
        source->state = {};
        source->deflected = 0;
        sources.push_back(std::move(source));
        return sources.back().get();
    }

    Source* find_source(uint64_t id) {
        for (auto& s : sources) {
            if (s->id == id) return s.get();
        }
        return nullptr;
    }
    LayerEntry* find_layer(uint64_t id) {
        for (LayerEntry& l : layers) {
            if (l.id == id) return &l;
        }
        return nullptr;
    }
    // The result points into the holds vector, so it is good only until a hold is added or
    // dropped.
    InputHold* find_hold(uint64_t source, uint8_t kind, uint64_t index) {
        for (InputHold& h : holds) {
            if (h.source == source && h.kind == kind && h.index == index) return &h;
        }
        return nullptr;
    }
    static bool blocked_for(const Source& source, uint64_t layer) {
        auto it = source.layer_states.find(layer);
        return it != source.layer_states.end() && it->second.blocked;
    }
    size_t layer_position(uint64_t id) const {
        for (size_t i = 0; i < layers.size(); ++i) {
            if (layers[i].id == id) return i;
        }
        return layers.size();
    }

    // For deliveries whose answer does not matter: the layer's return value is ignored, unlike in
    // offer.
    void call(const LayerEntry& layer, const Event& event) {
        ++depth;
        layer.on_event(&event, layer.user);
        --depth;
    }

    // Device events are queued with skip_blocked false, so a layer cut off from a source still
    // learns that it came, went or was remapped.
    void queue_for_live_layers(const Source& source, const Payload& payload, bool skip_blocked) {
        for (const LayerEntry& l : layers) {
            if (!l.enabled || l.removed) continue;
            if (skip_blocked && blocked_for(source, l.id)) continue;
            pending.push_back({l.id, make_event(source, payload), 0});
        }
    }
    static Event make_event(const Source& source, Payload payload) {
        return {{source.id, source.kind, source.injected}, SDL_GetTicksNS(), std::move(payload)};
    }

    // Runs the action at once when the router is idle, otherwise queues it. Callers therefore
    // cannot assume the change has happened on return if they were called from a layer callback.
    void post(std::function<void()> action) {
        if (depth > 0 || flushing) {
            deferred.push_back(std::move(action));
            return;
        }
        action();
        flush();
    }

    void flush() {
        if (depth > 0 || flushing) return;
        flushing = 1;
        for (int pass = 0; pass < kFlushPasses; ++pass) {
            // The list is taken before running, so actions posted by these actions wait for the
            // next pass instead of growing the vector being walked.
            std::vector<std::function<void()>> actions = std::move(deferred);
            deferred.clear();
            for (auto& action : actions) action();
            // Claims come after the actions and before delivery, so layers just added, enabled or
            // removed are taken into account first.
            claim_pass();
            if (pending.empty() && deferred.empty()) break;
            std::vector<PendingEvent> events = std::move(pending);
            pending.clear();
            for (const PendingEvent& p : events) {
                LayerEntry* layer = find_layer(p.layer);
                Source* source = find_source(p.event.source.id);
                // Looked up again because an action in this pass may have erased the layer. An
                // inactive source is accepted on purpose: its final cancel and removal events are
                // still due.
                if (!layer || !source || layer->removed) continue;
                if (p.conditional && (!layer->enabled || !source->active || blocked_for(*source, layer->id))) continue;
                call(*layer, p.event);
            }
        }
        flushing = 0;
    }

    // Walks each active source from the top layer down; once one layer claims it, the layers below
    // are blocked. If A claims above B and C, both are cancelled; when A lets go, both are
    // unblocked and hear the current stick values. Claim callbacks run during the flush, so
    // changes they post are deferred.
    void claim_pass() {
        for (auto& owned : sources) {
            Source& source = *owned;
            if (!source.active) continue;
            bool above = false;
            for (size_t i = 0; i < layers.size(); ++i) {
                LayerEntry& layer = layers[i];
                if (!layer.enabled || layer.removed) continue;
                const bool claim = layer.claims_source ? layer.claims_source(&source, layer.user) : false;
                auto it = source.layer_states.find(layer.id);
                if (it == source.layer_states.end()) {
                    // A layer meeting the source for the first time gets no cancel even when it
                    // starts blocked, as it has held nothing yet.
                    it = source.layer_states.emplace(layer.id, LayerSourceState{above ? uint8_t{1} : uint8_t{0}, 0}).first;
                } else if (above) {
                    if (!it->second.blocked) {
                        pending.push_back({layer.id, make_event(source, CancelEvent{}), 0});
                        release_holds(source.id, layer.id);
                        it->second.blocked = 1;
                    }
                } else if (it->second.blocked) {
                    // Buttons and keys still down are not replayed; only stick positions are,
                    // since a stick may stay put and send nothing new.
                    it->second.blocked = 0;
                    resend_sticks(source, layer.id);
                } else if (claim && !it->second.claimed) {
                    bool holder = false;
                    for (const InputHold& h : holds) {
                        if (h.source == source.id &&
                            std::find(h.holders.begin(), h.holders.end(), layer.id) != h.holders.end()) {
                            holder = true;
                        }
                    }
                    // A layer that begins to claim while it is already a holder drops its old
                    // input first, so the claim starts from a clean state.
                    if (holder) {
                        pending.push_back({layer.id, make_event(source, CancelEvent{}), 0});
                        release_holds(source.id, layer.id);
                    }
                }
                it->second.claimed = claim ? 1 : 0;
                if (claim) above = true;
            }
        }
    }

    // A layer unblocked while a stick is off centre joins its hold and hears its value.
    void resend_sticks(Source& source, uint64_t layer) {
        // Covers the four stick axes but not the triggers, which are axes 4 and 5.
        for (uint32_t axis = 0; axis < kStickAxisCount; ++axis) {
            const float value = source.state.axes[axis];
            if (value == 0.0f) continue;
            // A value within the rest threshold, such as 0.1, is reported without a hold; 0.5 also
            // makes the layer a holder so that it hears the return to centre.
            if (source.deflected & (1u << axis)) {
                InputHold* hold = find_hold(source.id, HoldAxis, axis);
                if (!hold) {
                    holds.push_back({source.id, HoldAxis, axis, {layer}, 0});
                } else if (std::find(hold->holders.begin(), hold->holders.end(), layer) == hold->holders.end()) {
                    hold->holders.push_back(layer);
                    // deliver follows this list, so holders must stay in layer order after a late
                    // arrival.
                    std::sort(hold->holders.begin(), hold->holders.end(),
                              [this](uint64_t a, uint64_t b) { return layer_position(a) < layer_position(b); });
                }
            }
            // Conditional, since a callback delivered earlier in the same batch may change the
            // picture.
            pending.push_back({layer, make_event(source, AxisEvent{axis, value}), 1});
        }
    }

    void release_holds(uint64_t source, uint64_t layer) {
        for (InputHold& h : holds) {
            if (h.source != source) continue;
            h.holders.erase(std::remove(h.holders.begin(), h.holders.end(), layer), h.holders.end());
        }
        drop_empty_holds();
    }
    // A hold without holders must not linger: find_hold would return it and a new press would go
    // to nobody.
    void drop_empty_holds() {
        holds.erase(std::remove_if(holds.begin(), holds.end(), [](const InputHold& h) { return h.holders.empty(); }),
                    holds.end());
    }

    std::vector<uint64_t> offer(const Source& source, const Event& event) {
        std::vector<uint64_t> receivers;
        for (size_t i = 0; i < layers.size(); ++i) {
            // Callbacks cannot change the list: changes wait while depth > 0.
            const LayerEntry& layer = layers[i];
            if (!layer.enabled || layer.removed) continue;
            // A block comes from a claim higher up, so the layers further down are cut off as well
            // and the walk can end.
            if (blocked_for(source, layer.id)) break;
            // Recorded before the call, so the layer that consumes the press is a holder too and
            // hears its release.
            receivers.push_back(layer.id);
            ++depth;
            const int result = layer.on_event(&event, layer.user);
            --depth;
            if (result == 1) break;
        }
        return receivers;
    }

    // Every holder hears the event, and none can stop it for the others.
    void deliver(const std::vector<uint64_t>& holders, const Event& event) {
        for (uint64_t id : holders) {
            LayerEntry* layer = find_layer(id);
            if (layer && layer->enabled && !layer->removed) call(*layer, event);
        }
    }

    // The hold is stored after the offer, once the receivers are known. If no layer heard the
    // press there is no hold, and its release is dropped later.
    void begin_hold(const Source& source, const Event& event, uint8_t kind, uint64_t index, uint32_t mask) {
        std::vector<uint64_t> receivers = offer(source, event);
        if (!receivers.empty()) holds.push_back({source.id, kind, index, std::move(receivers), mask});
    }

    void end_hold(InputHold* hold, const Event& event) {
        // The holders are moved out and the hold removed before delivery. The hold pointer is
        // invalid after the drop, so callers must not touch it again.
        std::vector<uint64_t> holders = std::move(hold->holders);
        hold->holders.clear();
        drop_empty_holds();
        deliver(holders, event);
    }

    // A release without a hold goes nowhere, so no layer hears the end of a press it missed. A
    // repeat without a hold is dropped as well: a key held through a cancel stays silent until
    // pressed anew.
    void route_press(const Source& source, const Event& event, uint8_t kind, uint64_t index, bool down, bool repeat) {
        if (InputHold* hold = find_hold(source.id, kind, index)) {
            if (!down) end_hold(hold, event);
            else deliver(hold->holders, event);
            return;
        }
        if (down && !repeat) begin_hold(source, event, kind, index, 0);
    }

    void dispatch(Event event, const SDL_Event* sdl_event) {
        Source* found = find_source(event.source.id);
        // Events arriving from inside a callback or a flush are dropped, not queued.
        if (!found || depth > 0 || flushing || !found->active) return;
        // Cancel and device events are produced by the router itself and are refused from outside.
        if (std::holds_alternative<CancelEvent>(event.payload) || std::holds_alternative<DeviceEvent>(event.payload)) {
            return;
        }
        const uint64_t source_id = found->id;
        // Kind and injected flag are taken from the record, whatever the sender filled in.
        event.source = {found->id, found->kind, found->injected};
        if (event.timestamp == 0) event.timestamp = SDL_GetTicksNS();
        // Settles claims and pending cancels before this event picks its receivers.
        flush();
        // The flush may have removed the source; its record stays, so the pointer holds.
        Source& source = *find_source(source_id);
        // The state changes before routing, so a callback asking button_down or axis_value sees
        // this event's result.
        apply_event(source.state, event);
        platform_event = sdl_event;
        route_payload(source, event);
        platform_event = nullptr;
        // Applies what the callbacks posted and the claims they changed.
        flush();
    }

    void route_payload(Source& source, const Event& event) {
        const Payload& p = event.payload;
        if (const auto* key = std::get_if<KeyEvent>(&p)) {
            if (key->scancode < 1 || key->scancode >= kScancodeCount) return;
            route_press(source, event, HoldKey, key->scancode, key->down != 0, key->repeat != 0);
        } else if (const auto* button = std::get_if<ButtonEvent>(&p)) {
            if (button->button >= kGamepadButtonCount) return;
            route_press(source, event, HoldButton, button->button, button->down != 0, false);
        } else if (const auto* axis = std::get_if<AxisEvent>(&p)) {
            if (axis->axis >= kAxisCount) return;
            // Values 0.1, 0.4, 0.6, 0.2 are in turn offered without a hold, begin a hold, go to
            // its holders and end it.
            const bool rest = std::fabs(axis->value) <= kRestThreshold;
            const uint32_t bit = 1u << axis->axis;
            const bool was_deflected = (source.deflected & bit) != 0;
            if (rest) source.deflected &= ~bit;
            else source.deflected |= bit;
            InputHold* hold = find_hold(source.id, HoldAxis, axis->axis);
            if (!hold) {
                // Beyond rest with no hold but already deflected means the hold was cancelled;
                // movement is then ignored until the axis returns to rest.
                if (rest) offer(source, event);
                else if (!was_deflected) begin_hold(source, event, HoldAxis, axis->axis, 0);
            } else if (rest) {
                end_hold(hold, event);
            } else {
                deliver(hold->holders, event);
            }
        } else if (const auto* pointer = std::get_if<PointerEvent>(&p)) {
            route_pointer(source, event, *pointer);
        } else if (std::holds_alternative<WheelEvent>(p) || std::holds_alternative<TextEvent>(p) ||
                   std::holds_alternative<TextEditEvent>(p)) {
            offer(source, event);
        }
    }

    void route_pointer(const Source& source, const Event& event, const PointerEvent& pointer) {
        const bool mouse = source.kind == Mouse;
        // All mouse buttons share one hold at index 0, while each touch has its own by pointer id.
        const uint64_t index = mouse ? 0 : pointer.id;
        const uint32_t bit = mouse && pointer.button >= 1 && pointer.button <= 32 ? 1u << (pointer.button - 1) : 0;
        InputHold* hold = find_hold(source.id, HoldPointer, index);
        switch (pointer.phase) {
        case Motion:
            // Without a hold, mouse motion is hovering and is offered to the layers; touch motion
            // is ignored.
            if (hold) deliver(hold->holders, event);
            else if (mouse) offer(source, event);
            break;
        case Down:
            if (hold) {
                hold->buttons |= bit;
                deliver(hold->holders, event);
            } else {
                begin_hold(source, event, HoldPointer, index, bit);
            }
            break;
        case Up:
            if (!hold) break;
            // With left and right down the mask is 3; releasing left leaves 2 and keeps the hold,
            // and releasing right ends it. A touch has no bits, so its first Up ends the hold.
            hold->buttons &= ~bit;
            if (hold->buttons != 0) deliver(hold->holders, event);
            else end_hold(hold, event);
            break;
        case Cancel:
            if (hold) end_hold(hold, event);
            break;
        default:
            break;
        }
    }

    // Goes before the first layer of strictly lower priority, so among equals the earlier one
    // stays above.
    void insert_layer(LayerEntry entry) {
        auto at = std::find_if(layers.begin(), layers.end(),
                               [&](const LayerEntry& l) { return l.priority < entry.priority; });
        layers.insert(at, std::move(entry));
    }

    // Drops the layer's holds and states without telling it anything; a removed layer gets no
    // further events, not even a cancel.
    void erase_layer(uint64_t id) {
        for (auto& s : sources) {
            release_holds(s->id, id);
            s->layer_states.erase(id);
        }
        layers.erase(std::remove_if(layers.begin(), layers.end(), [id](const LayerEntry& l) { return l.id == id; }),
                     layers.end());
    }

    void enable_layer(uint64_t id, bool enabled) {
        LayerEntry* layer = find_layer(id);
        if (!layer || layer->removed || (layer->enabled != 0) == enabled) return;
        if (!enabled) {
            for (auto& owned : sources) {
                Source& s = *owned;
                if (!s.active) continue;
                auto it = s.layer_states.find(id);
                // A blocked layer has no live input from this source, so it needs no cancel.
                if (it != s.layer_states.end() && it->second.blocked) continue;
                pending.push_back({id, make_event(s, CancelEvent{}), 0});
                release_holds(s.id, id);
                // Marking the layer blocked makes the next claim pass after re-enabling treat it
                // as unblocked and resend the sticks, unless a claim above still stands.
                s.layer_states[id] = {1, 0};
            }
        }
        layer->enabled = enabled ? 1 : 0;
    }

    // Ends the source's input for every layer: unblocked ones get a cancel, all its holds go and
    // its state returns to zero. Later releases then find no hold and reach nobody.
    void cancel_source(Source& source) {
        for (const LayerEntry& l : layers) {
            if (!l.enabled || l.removed || blocked_for(source, l.id)) continue;
            pending.push_back({l.id, make_event(source, CancelEvent{}), 0});
        }
        holds.erase(std::remove_if(holds.begin(), holds.end(), [&](const InputHold& h) { return h.source == source.id; }),
                    holds.end());
        source.deflected = 0;
        source.state = {};
    }

    void drop_source(uint64_t id) {
        Source* source = find_source(id);
        if (!source || !source->active) return;
        // The cancel is queued ahead of the removal event, so layers let go of input before the
        // device disappears. It reads the layer states, which are therefore cleared last.
        cancel_source(*source);
        queue_for_live_layers(*source, DeviceEvent{Removed}, false);
        source->active = 0;
        source->layer_states.clear();
    }

    // Injected sources are skipped because their device id is 0 and names no real device.
    Source* active_gamepad(uint32_t instance_id) {
        for (auto& s : sources) {
            if (s->active && s->kind == Gamepad && !s->injected && s->device_id == instance_id) return s.get();
        }
        return nullptr;
    }
};

Router g_router;

SourceHandle handle_of(const Source& s) {
    return {s.id, s.kind, s.injected};
}

}  // namespace

// The id is valid on return even if insertion is still waiting. A layer without on_event is
// refused with 0. The name is copied, but user is kept as a bare pointer and must outlive the
// layer.
uint64_t add_layer(const Layer& layer) {
    if (!layer.on_event) return 0;
    LayerEntry entry{g_router.next_layer_id++, layer.name ? layer.name : "", layer.priority, layer.on_event,
                     layer.claims_source, layer.cursor_mode, layer.user, layer.enabled ? uint8_t{1} : uint8_t{0}, 0};
    const uint64_t id = entry.id;
    g_router.post([entry = std::move(entry)]() { g_router.insert_layer(entry); });
    return id;
}

void remove_layer(uint64_t layer_id) {
    // Flagged at once, so the layer gets no more events even when removed from inside a callback;
    // erasing it from the list waits until the walk is over.
    if (LayerEntry* layer = g_router.find_layer(layer_id)) layer->removed = 1;
    g_router.post([layer_id] { g_router.erase_layer(layer_id); });
}

void set_layer_enabled(uint64_t layer_id, bool enabled) {
    g_router.post([layer_id, enabled] { g_router.enable_layer(layer_id, enabled); });
}

void post_deferred(std::function<void()> action) {
    g_router.post(std::move(action));
}

void flush_deferred() {
    if (g_router.depth > 0) return;
    g_router.flush();
}

// The source exists on return, but its Added event waits if this was called from a layer callback.
SourceHandle add_source(uint32_t kind, const char* name) {
    Source* source = g_router.make_source(kind, name ? name : "", 1, 0);
    g_router.queue_for_live_layers(*source, DeviceEvent{Added}, false);
    g_router.flush();
    return handle_of(*source);
}

void remove_source(uint64_t source_id) {
    Source* source = g_router.find_source(source_id);
    // Only sources made by add_source can be removed or fed from outside; push_event applies the
    // same test.
    if (!source || !source->injected) return;
    g_router.post([source_id] { g_router.drop_source(source_id); });
}

void push_event(Event event) {
    Source* source = g_router.find_source(event.source.id);
    if (!source || !source->injected) return;
    g_router.dispatch(std::move(event), nullptr);
}

void route_event(Event event, const SDL_Event* platform_event) {
    g_router.dispatch(std::move(event), platform_event);
}

SourceHandle add_gamepad_source(uint32_t instance_id, const char* name, const binding::DeviceState& snapshot) {
    // A second call for the same instance returns the existing source and ignores the new name and
    // snapshot.
    if (Source* existing = g_router.active_gamepad(instance_id)) return handle_of(*existing);
    Source* source = g_router.make_source(Gamepad, name ? name : "Controller", 0, instance_id);
    // Stored before the layers are told, so they can read the device's current state on hearing of
    // it.
    source->state = snapshot;
    g_router.queue_for_live_layers(*source, DeviceEvent{Added}, false);
    g_router.flush();
    return handle_of(*source);
}

void remove_gamepad_source(uint32_t instance_id) {
    if (Source* source = g_router.active_gamepad(instance_id)) {
        const uint64_t id = source->id;
        g_router.post([id] { g_router.drop_source(id); });
    }
}

void gamepad_remapped(uint32_t instance_id) {
    if (Source* source = g_router.active_gamepad(instance_id)) {
        g_router.queue_for_live_layers(*source, DeviceEvent{Remapped}, false);
        g_router.flush();
    }
}

SourceHandle keyboard_source() {
    return handle_of(*g_router.find_source(g_router.keyboard_id));
}
SourceHandle mouse_source() {
    return handle_of(*g_router.find_source(g_router.mouse_id));
}
SourceHandle touch_source() {
    return handle_of(*g_router.find_source(g_router.touch_id));
}

std::vector<SourceHandle> active_sources() {
    std::vector<SourceHandle> out;
    for (const auto& s : g_router.sources) {
        if (s->active) out.push_back(handle_of(*s));
    }
    return out;
}

std::optional<SourceHandle> find_source(uint64_t source_id) {
    Source* source = g_router.find_source(source_id);
    if (!source || !source->active) return std::nullopt;
    return handle_of(*source);
}

uint64_t gamepad_source(uint32_t instance_id) {
    Source* source = g_router.active_gamepad(instance_id);
    return source ? source->id : 0;
}

uint32_t source_device_id(uint64_t source_id) {
    Source* source = g_router.find_source(source_id);
    return source && source->active ? source->device_id : 0;
}

// Reads the device state, not the holds, so it is true even for a button whose press was blocked
// or cancelled.
bool button_down(uint64_t source_id, uint32_t button) {
    Source* source = g_router.find_source(source_id);
    if (!source || button >= kGamepadButtonCount) return false;
    return (source->state.gamepad_buttons >> button) & 1u;
}

float axis_value(uint64_t source_id, uint32_t axis) {
    Source* source = g_router.find_source(source_id);
    if (!source || axis >= kAxisCount) return 0.0f;
    return source->state.axes[axis];
}

// Asks the layers afresh instead of using the last claim pass. Only strictly higher priorities
// count, so a layer passing its own priority does not find itself.
bool source_claimed_above(uint64_t source_id, int32_t priority) {
    Source* source = g_router.find_source(source_id);
    if (!source || !source->active) return false;
    for (const LayerEntry& l : g_router.layers) {
        if (l.priority <= priority) break;
        if (!l.enabled || l.removed || !l.claims_source) continue;
        if (l.claims_source(source, l.user)) return true;
    }
    return false;
}

CursorMode query_cursor_mode() {
    const Source* mouse = g_router.find_source(g_router.mouse_id);
    for (const LayerEntry& l : g_router.layers) {
        if (!l.enabled || l.removed) continue;
        // A layer cut off from the mouse has no say, and neither do those below; if nobody above
        // had an opinion, the cursor is shown.
        if (Router::blocked_for(*mouse, l.id)) return Visible;
        if (l.cursor_mode) {
            const int mode = l.cursor_mode(l.user);
            if (mode != NoOpinion) return static_cast<CursorMode>(mode);
        }
    }
    return Visible;
}

const SDL_Event* current_platform_event() {
    return g_router.platform_event;
}

const std::string& source_name(const Source* source) {
    return source->name;
}

SourceHandle source_handle(const Source* source) {
    return handle_of(*source);
}

void apply_event(binding::DeviceState& state, const Event& event) {
    const Payload& p = event.payload;
    if (const auto* key = std::get_if<KeyEvent>(&p)) {
        // Repeats change nothing. Scancode 70, for example, is bit 6 of word 1.
        if (key->repeat || key->scancode < 1 || key->scancode >= kScancodeCount) return;
        const uint64_t bit = uint64_t{1} << (key->scancode % 64);
        if (key->down) state.keys[key->scancode / 64] |= bit;
        else state.keys[key->scancode / 64] &= ~bit;
    } else if (const auto* button = std::get_if<ButtonEvent>(&p)) {
        if (button->button >= kGamepadButtonCount) return;
        if (button->down) state.gamepad_buttons |= 1u << button->button;
        else state.gamepad_buttons &= ~(1u << button->button);
    } else if (const auto* axis = std::get_if<AxisEvent>(&p)) {
        if (axis->axis < kAxisCount) state.axes[axis->axis] = axis->value;
    } else if (const auto* pointer = std::get_if<PointerEvent>(&p)) {
        // Touch contacts leave no trace in the state; only mouse buttons 1 to 32 do, button 1 as
        // bit 0.
        if (event.source.kind != Mouse || pointer->button < 1 || pointer->button > 32) return;
        const uint32_t bit = 1u << (pointer->button - 1);
        if (pointer->phase == Down) state.mouse_buttons |= bit;
        else if (pointer->phase == Up) state.mouse_buttons &= ~bit;
    } else if (std::holds_alternative<CancelEvent>(p)) {
        state = {};
    }
}

namespace detail {

// Cancels keyboard, mouse and touch input, while gamepads keep their holds and state. Posted, so
// it waits for a running callback to finish.
void focus_lost() {
    g_router.post([] {
        for (uint64_t id : {g_router.keyboard_id, g_router.mouse_id, g_router.touch_id}) {
            g_router.cancel_source(*g_router.find_source(id));
        }
    });
}

}  // namespace detail

}  // namespace platform::input
