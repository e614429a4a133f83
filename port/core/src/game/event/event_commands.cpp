/*
 * Carries out the commands of event scripts. Each handler receives the position just behind its
 * opcode byte, reads big-endian operands from there, and returns the position to go on from
 * together with a status for the runner. Effects reach the screen through the shared event player,
 * whose pictures, curtains and windows hold a current value and a target, or through calls to the
 * model, effect, sound and loading layers. The sync command ties these together: it holds the
 * script until loads, fades, windows, animations or a button press are done.
 */
#include "port/core/src/game/event/event_commands.h"

#include <cstring>

#include "platform/base/byte_order.h"
#include "port/core/src/game/data/scene_offsets.h"
#include "port/core/src/game/draw/asset_path.h"
#include "port/core/src/game/effect/effect_modules.h"
#include "port/core/src/game/effect/effect_runtime.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/host/game_pad.h"
#include "port/core/src/game/host/os_layer.h"
#include "port/core/src/game/model/model_objects.h"
#include "port/core/src/game/state/game_state.h"
#include "port/core/src/game/state/scene_requests.h"
#include "port/core/src/game/state/sound_if.h"

namespace {

using platform::load_be16;

// Offset from the arena's base of the lowest byte that event loads may use.
constexpr uint32_t kEventLoadBottom = 0xB68000;
// Rows below this take their models through model_load; rows from here to 39 are filled from the
// scene archive into the event load area.
constexpr int32_t kSceneryFirstRow = 20;
constexpr int32_t kRows = 40;
constexpr int32_t kModelIdRelease = 9999;
constexpr char kSceneArchive[] = "Model/SCENE.MRG";
constexpr char kPictureArchive[] = "Texture/EVENT.MRG";
// The place of an id in this list, not the id itself, selects the entry in asset_event_offsets.
constexpr uint16_t kEventPictureIds[9] = {0x17, 0x19, 0x65, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0x190};
constexpr int32_t kConfigStage = 6;
constexpr int32_t kStageOwnScenery = 0x8000;
constexpr uint32_t kPadA = 0x0100;
constexpr int32_t kDvdModelLoads = 0, kDvdAssetLoads = 3;
constexpr uint8_t kMaskAll = 255;
// One bit for each of 256 mask positions.
constexpr int32_t kMaskBytes = 32;
constexpr uint16_t kNoMessage = 0xFFFF;

enum LoadType : uint8_t {
    kLoadModel = 0, kLoadEventPicture = 4, kLoadBasicEffect = 7, kLoadSpecialEffect = 8, kLoadMapScenery = 9,
};
enum SyncKind : uint8_t {
    kSyncFrame = 0, kSyncLoads = 1, kSyncCurtains = 2, kSyncPictures = 3, kSyncWindows = 4, kSyncButton = 5,
    kSyncAnimation = 6, kSyncTimer = 7, kSyncServeTalk = 8,
};
enum AnimMode : uint8_t { kAnimQueueAndSet = 0, kAnimQueue = 1, kAnimPlay = 2, kAnimSet = 3 };

EventPlayer& P() { return evt_player(); }
uint8_t op8(uint32_t at) { return evt_commands()[at]; }
uint16_t op16(uint32_t at) { return load_be16(evt_commands() + at); }

// Lets a handler set its status and return its next position in one statement.
uint32_t next(int32_t* status, int32_t value, uint32_t position) {
    *status = value;
    return position;
}

// Takes size bytes off the top of the event load area; null when they do not fit.
uint8_t* take_load_area(uint32_t size) {
    uint8_t* arena = game_arena_base();
    EventPlayer& p = P();
    if (arena == nullptr || p.load_top == nullptr) return nullptr;
    // The size is compared with the room left before load_top moves, so the pointer cannot drop
    // below the bottom. With 0x1000 bytes left, a request for 0x400 leaves 0xC00, and one for
    // 0x1001 is refused with load_top unchanged.
    if (size > static_cast<uint32_t>(p.load_top - (arena + kEventLoadBottom))) return nullptr;
    p.load_top -= size;
    return p.load_top;
}

// Clears what an earlier model left on the row, such as its mask, position, blend and animation,
// so the next one starts from a known state.
void reset_row(int32_t row) {
    static const Vec kZero = {0, 0, 0};
    static const Vec kUnitScale = {1, 1, 1};
    static const uint8_t kGrey[4] = {128, 128, 128, 128};
    constexpr int32_t kPlainShade = 4;
    model_set_box_bounds(row, 1);
    model_set_state_flag_4(row, 0);
    model_set_frozen(row, 0);
    model_set_mask(row, nullptr);
    model_set_pos(row, &kZero);
    model_set_rot(row, &kZero);
    model_set_scale(row, &kUnitScale);
    model_set_blend(row, 0, kGrey);
    model_set_shade(row, kPlainShade, nullptr);
    model_anim_queue(row, 0);
    model_anim_set(row, 0);
    model_anim_set_dir(row, 1);
    model_anim_set_speed(row, -1.0f);
}

// Returns false only when the script must stop. The traces print at - 1 because at is the first
// operand, and the opcode byte sits just before it.
bool load_model(uint32_t at, int32_t row, uint16_t value) {
    // A row outside the table is ignored and the script goes on.
    if (row >= kRows) return true;
    reset_row(row);
    if (row < kSceneryFirstRow) {
        model_load(row, value);
        return true;
    }
    if (value >= kEventSceneModels) {
        evt_trace("script %u: \"model\" at 0x%04X asks for scene model %u of %d; the script stops", P().script,
                  at - 1, value, kEventSceneModels);
        return false;
    }
    // A model's size is the distance to the next offset, so the table needs one entry more than
    // there are models. Offsets 0x800 and 0x2000 give 0x1800 bytes.
    const uint32_t offset = evt_scene_mrg_offsets[value];
    const uint32_t size = evt_scene_mrg_offsets[value + 1] - offset;
    // The row lets go of its old model before a new buffer is assigned to it.
    model_slot_assign(row, kModelIdRelease);
    uint8_t* buffer = take_load_area(size);
    if (buffer == nullptr) {
        evt_trace("script %u: \"model\" at 0x%04X: scene model %u (%u bytes) does not fit the event load area; the "
                  "script stops", P().script, at - 1, value, size);
        return false;
    }
    model_load_file(row, kSceneArchive, buffer, static_cast<int32_t>(size), static_cast<int32_t>(offset));
    return true;
}

bool load_picture(uint32_t at, int32_t sub, uint16_t value) {
    int32_t position = -1;
    // An id that is not in the list leaves position at -1, which stops the script below.
    for (int32_t i = 0; i < 9; ++i)
        if (kEventPictureIds[i] == value) position = i;
    if (position < 0) {
        evt_trace("script %u: \"model\" at 0x%04X asks for event picture 0x%X, which is none; the script stops",
                  P().script, at - 1, value);
        return false;
    }
    // An event picture displaces the scenery: rows 20 to 39 are all released before its buffer is
    // taken, so a script must load its scene models again afterwards if it needs them.
    for (int32_t r = kSceneryFirstRow; r < kRows; ++r) model_slot_assign(r, kModelIdRelease);
    const uint32_t offset = asset_event_offsets[position];
    const uint32_t size = asset_event_offsets[position + 1] - offset;
    // The space is taken from the same shrinking area as the scene models, so the order and sizes
    // of earlier loads decide whether this one fits.
    uint8_t* buffer = take_load_area(size);
    if (buffer == nullptr) {
        evt_trace("script %u: \"model\" at 0x%04X: event picture 0x%X (%u bytes) does not fit the event load area; "
                  "the script stops", P().script, at - 1, value, size);
        return false;
    }
    asset_request(kAssetEvent, sub, kPictureArchive, buffer, static_cast<int32_t>(size), static_cast<int32_t>(offset));
    return true;
}

uint32_t cmd_load(uint32_t at, int32_t* status) {
    const uint8_t type = op8(at), row = op8(at + 1);
    const uint16_t value = op16(at + 2);
    bool ok = true;
    switch (type) {
        case kLoadModel: ok = load_model(at, row, value); break;
        case kLoadEventPicture: ok = load_picture(at, row, value); break;
        // Asset kinds count from 0 while load types 1 to 6 count from 1, hence type - 1; type 4 is
        // absent because its data goes to the event load area.
        case 1: case 2: case 3: case 5: case 6: asset_host_load(type - 1, row, value); break;
        case kLoadBasicEffect:
        case kLoadSpecialEffect:
            // Type 7 becomes effect kind 0 and type 8 kind 1.
            effect_module_load(type - kLoadBasicEffect, row, 0, 0);
            // A basic effect's sound cues play from this group slot.
            if (type == kLoadBasicEffect) snd_set_group(value + 1, row + 1, 0);
            break;
        case kLoadMapScenery: {
            // The placer is used only while the current scene is the map; in other scenes the
            // command does nothing and the script continues.
            const EvtSceneryPlacer placer = scene_get(1) == kSceneMap ? evt_scenery_placer() : nullptr;
            if (placer != nullptr) {
                // The flag is combined with the stage number, so both travel in one argument.
                placer(static_cast<int32_t>(game_config_get(kConfigStage)) | kStageOwnScenery);
                // The last row, 39, is put back to animation 0, running forwards, after the placer
                // has run.
                model_anim_queue(kRows - 1, 0);
                model_anim_set(kRows - 1, 0);
                model_anim_set_dir(kRows - 1, 1);
            }
            break;
        }
        default: break;
    }
    // The position moves past the four operand bytes even when a failed load stops the script.
    return next(status, ok ? kEvtNext : kEvtStop, at + 4);
}

uint32_t cmd_unload(uint32_t at, int32_t* status) {
    const uint8_t type = op8(at), row = op8(at + 1);
    // Type 0 frees a model row and types 1 to 6 an asset, with the same type - 1 shift as when
    // loading. Other types, and model rows from 40 up, are ignored.
    if (type == 0 && row < kRows) model_slot_assign(row, kModelIdRelease);
    else if (type >= 1 && type <= 6) asset_release(type - 1, row);
    return next(status, kEvtNext, at + 2);
}

bool curtain_moving(int32_t i) { return P().curtains[i].alpha != P().curtains[i].alpha_target; }
// Slots without a usable picture must not count as moving, or a sync on all pictures could wait
// for a fade that concerns none of them.
bool picture_counted(const EventPicture& p) { return p.kind <= 8 && p.sub != kEvtNone; }
bool picture_moving(int32_t i) {
    const EventPicture& p = P().pictures[i];
    return picture_counted(p) && p.alpha != p.alpha_target;
}

// The value uses the load types' numbers: 0 for models, 1 to 6 for assets, 7 and 8 for effects,
// and 10 or more for all three groups. Value 9 matches no group, so it does not wait.
bool loads_pending(uint8_t value) {
    const bool models = value == 0 || value >= 10;
    const bool assets = (value >= 1 && value <= 6) || value >= 10;
    const bool effects = value == 7 || value == 8 || value >= 10;
    return (models && dvd_request_find(kDvdModelLoads, 1) != nullptr) ||
           (assets && dvd_request_find(kDvdAssetLoads, 1) != nullptr) ||
           (effects && effect_module_find_entry(kEffectAny, kEffectAny, kEffectEntryLoading) != nullptr);
}

bool animation_busy(int32_t row) {
    const int32_t current = model_anim_get(row, 0), queued = model_anim_get(row, 2);
    // A queued animation that differs from the current one has yet to start, so the row counts as
    // busy whatever its frame.
    if (queued >= 0 && queued != current) return true;
    const int32_t length = model_anim_length(row, -1);
    // The last frame is length - 1: with length 30 the row is busy at frame 28.5 and done at 29.
    // Animations shorter than two frames are never waited for.
    return length >= 2 && model_anim_frame(row) < static_cast<float>(length - 1);
}

// Conditions that hold the script answer kEvtRepeat. The returned position is already behind the
// operands even then, so it is the status, not the position, that asks for another pass.
uint32_t cmd_sync(uint32_t at, int32_t* status) {
    EventPlayer& p = P();
    const uint8_t kind = op8(at), value = op8(at + 1);
    const uint32_t after = at + 2;
    bool wait = false;
    switch (kind) {
        // Gives up the rest of this frame without testing anything.
        case kSyncFrame: return next(status, kEvtWait, after);
        case kSyncLoads: wait = loads_pending(value); break;
        case kSyncCurtains:
            // Values 0 and 1 name one curtain; anything higher waits for both.
            wait = value >= 2 ? curtain_moving(0) || curtain_moving(1) : curtain_moving(value);
            break;
        case kSyncPictures:
            // A slot number outside the table means every picture.
            if (value >= kEvtPictures) {
                for (int32_t i = 0; i < kEvtPictures; ++i) wait = wait || picture_moving(i);
            } else {
                wait = picture_moving(value);
            }
            break;
        case kSyncWindows: wait = evt_windows_busy(value) != 0; break;
        case kSyncButton:
            // A press clears talk_window, plays the page sound and ends the wait. Until then
            // talk_window holds the window named by the script, and the command repeats.
            if (pad_button(0, kPadKindPressed, kPadA)) {
                p.talk_window = kEvtNone;
                snd_play(kSoundPage);
                return next(status, kEvtWait, after);
            }
            p.talk_window = value;
            return next(status, kEvtRepeat, after);
        // A row outside the table does not wait, which also keeps it away from the animation
        // calls.
        case kSyncAnimation: wait = value < kRows && animation_busy(value); break;
        case kSyncTimer:
            // Zero means that no countdown is running, so the first pass loads the value and later
            // passes count it down. Value 3 repeats on three passes, with the timer at 3, 2 and 1,
            // and ends on the fourth. The timer is shared in the player, so it must be back at 0
            // before another timed sync begins.
            if (p.timer == 0) {
                p.timer = value;
                return next(status, kEvtRepeat, after);
            }
            return next(status, --p.timer > 0 ? kEvtRepeat : kEvtWait, after);
        // This kind repeats on every pass, so the script does not move past it; presses are
        // handled meanwhile.
        case kSyncServeTalk: {
            const uint8_t w = p.talk_window;
            // A press counts only once the window has finished its own work; talk_window values
            // above 2, among them kEvtNone, name no window to serve.
            if (w <= 2 && !evt_windows_busy(w) && pad_button(0, kPadKindPressed, kPadA)) {
                const EventWindow& window = p.windows[w];
                // The window is told to talk without text while its face, portrait kind and width
                // stay as they were. Clearing talk_window afterwards keeps a second press from
                // doing it again.
                evt_talk(w, kEvtNoText, window.flags >> kEvtWindowKindShift, window.face,
                         window.flags & kEvtWindowWide);
                p.talk_window = kEvtNone;
                snd_play(kSoundPage);
            }
            return next(status, kEvtRepeat, after);
        }
        default: break;
    }
    return next(status, wait ? kEvtRepeat : kEvtNext, after);
}

uint32_t cmd_screen(uint32_t at, int32_t* status) {
    const uint8_t slot = op8(at), kind = op8(at + 1), b2 = op8(at + 2), b3 = op8(at + 3);
    if (slot < kEvtPictures && kind >= 1 && kind <= 6) {
        // Kinds 1 to 6 are stored as 0 to 5. Both alphas start opaque, so the new picture shows at
        // once and does not count as moving.
        P().pictures[slot] = EventPicture{static_cast<uint8_t>(kind - 1), b2, b3, kEvtOpaque, kEvtOpaque};
    } else if (slot < kEvtModelRows && kind == 0) {
        // Kind 0 places a model row in the slot instead; the two tables have separate slot limits.
        P().model_rows[slot] = b2;
    }
    return next(status, kEvtNext, at + 4);
}

uint32_t cmd_anim(uint32_t at, int32_t* status) {
    const uint8_t row = op8(at), mode = op8(at + 1), animation = op8(at + 3);
    // The byte is signed, so 0xFF means direction -1.
    const int8_t direction = static_cast<int8_t>(op8(at + 2));
    // Set before the mode is looked at, so a command with an unknown mode still changes the
    // direction.
    model_anim_set_dir(row, direction);
    switch (mode) {
        case kAnimQueueAndSet: model_anim_queue(row, animation); model_anim_set(row, animation); break;
        case kAnimQueue: model_anim_queue(row, animation); break;
        case kAnimPlay: model_anim_play(row, animation); break;
        case kAnimSet: model_anim_set(row, animation); break;
        default: break;
    }
    return next(status, kEvtNext, at + 4);
}

uint32_t cmd_mask(uint32_t at, int32_t* status) {
    const uint8_t row = op8(at), bit = op8(at + 1), on = op8(at + 2);
    uint8_t mask[kMaskBytes];
    // 255 addresses the whole mask instead of one bit: on passes a mask with every bit set, off
    // removes the mask.
    if (bit == kMaskAll) {
        std::memset(mask, 0xFF, sizeof mask);
        model_set_mask(row, on ? mask : nullptr);
    } else {
        // Cleared first so that the buffer has defined contents whatever model_get_mask writes to
        // it.
        std::memset(mask, 0, sizeof mask);
        model_get_mask(row, mask);
        // Position 19 is bit 3 of byte 2, value 0x08; the other bits read from the row are kept.
        const uint8_t bit_value = static_cast<uint8_t>(1u << (bit % 8));
        if (on) mask[bit / 8] |= bit_value;
        else mask[bit / 8] &= static_cast<uint8_t>(~bit_value);
        model_set_mask(row, mask);
    }
    return next(status, kEvtNext, at + 3);
}

uint32_t cmd_scene(uint32_t at, int32_t* status) {
    // A camera that is still running is released before the next one starts.
    if (effect_model_camera_active()) effect_model_camera_release();
    effect_model_camera_start(op8(at), op8(at + 1), 0.0f, 1.0f);
    return next(status, kEvtNext, at + 2);
}

// Marks a record as holding no effect; keep_arg leaves the old argument in place.
void empty_effect(EventEffect& e, bool keep_arg) {
    e.kind = kEvtEffectEmpty;
    e.number = kEvtNone;
    e.slot = kEvtNone;
    if (!keep_arg) e.arg = kEvtNone;
}

uint32_t cmd_effect(uint32_t at, int32_t* status) {
    EventPlayer& p = P();
    const uint8_t record = op8(at), kind = op8(at + 1), number = op8(at + 2), arg = op8(at + 3);
    // The argument chooses the action: any value but 255 starts an effect, 255 with a valid record
    // ends that record's effect, and 255 with a record outside the table ends all effects.
    if (arg != kEvtNone) {
        // A start the runner refuses (-1) leaves the slot at 255; the script goes on.
        if (record < kEvtEffects) {
            const int32_t slot = effect_module_start(kind, number, arg, op16(at + 4), op16(at + 6));
            p.effects[record] = EventEffect{kind, number, arg, static_cast<uint8_t>(slot)};
        }
    } else if (record < kEvtEffects) {
        // An empty record is skipped, so ending the same record twice does no harm.
        if (p.effects[record].slot != kEvtNone) {
            effect_module_end(p.effects[record].slot);
            empty_effect(p.effects[record], false);
        }
    } else {
        // Ends by match rather than by record, so effects that no record names are reached too;
        // the records are then emptied but keep their arguments.
        effect_module_end_matching(-1, -1);
        for (EventEffect& e : p.effects) empty_effect(e, true);
    }
    return next(status, kEvtNext, at + 8);
}

uint32_t cmd_talk(uint32_t at, int32_t* status) {
    // The operands are window, face and a 16-bit text number, which differs from the argument
    // order of the call. Text 0xFFFF becomes -1 and means no message.
    evt_window_talk(op8(at), static_cast<int16_t>(op16(at + 2)), op8(at + 1), true);
    return next(status, kEvtNext, at + 4);
}

uint32_t cmd_window(uint32_t at, int32_t* status) {
    const uint8_t window = op8(at), style = op8(at + 1);
    // A window number outside the table resets every window; the nine operand bytes are still
    // skipped to keep the script in step.
    if (window >= kEvtWindows) {
        for (int32_t i = 0; i < kEvtWindows; ++i) evt_window_reset(i);
        return next(status, kEvtNext, at + 9);
    }
    // The reset comes first because the position, colour and flags set below would otherwise be
    // lost.
    evt_window_reset(window);
    EventWindow& w = P().windows[window];
    w.x = static_cast<int16_t>(op16(at + 5));
    // The window is stored 10 higher than the script says: 110 becomes 100.
    w.y = static_cast<int16_t>(op16(at + 7) - 10);
    w.color[0] = op8(at + 2), w.color[1] = op8(at + 3), w.color[2] = op8(at + 4);
    // Style bits 0-4 the portrait kind, bit 7 wide, bit 6 scrolling, bit 5 wrapped text.
    const uint32_t flags = ((style & 0x1Fu) << kEvtWindowKindShift) | ((style & 0x80) ? kEvtWindowWide : 0) |
                           ((style & 0x40) ? kEvtWindowScrolling : 0) | ((style & 0x20) ? kEvtWindowWrapped : 0);
    // Style 0xA1 gives portrait kind 1 with the wide and wrapped flags.
    w.flags = static_cast<uint8_t>(flags);
    return next(status, kEvtNext, at + 9);
}

uint32_t cmd_curtain(uint32_t at, int32_t* status) {
    const uint8_t curtain = op8(at);
    // Sets both alpha values at once; when they differ the curtain counts as moving, and a sync
    // can wait for it.
    if (curtain < kEvtCurtains) P().curtains[curtain] = EventCurtain{op8(at + 1), op8(at + 2)};
    return next(status, kEvtNext, at + 3);
}

uint32_t cmd_curtain_color(uint32_t at, int32_t* status) {
    const uint8_t curtain = op8(at);
    // The three bytes fill the word from the top and leave the lowest byte 0: 0x12, 0x34, 0x56
    // become 0x12345600.
    if (curtain < kEvtCurtains)
        P().curtain_colors[curtain] =
            (uint32_t(op8(at + 1)) << 24) | (uint32_t(op8(at + 2)) << 16) | (uint32_t(op8(at + 3)) << 8);
    return next(status, kEvtNext, at + 4);
}

uint32_t cmd_screen_fade(uint32_t at, int32_t* status) {
    const uint8_t slot = op8(at);
    if (slot < kEvtPictures) {
        // Start and target both come from the script, so equal values set the alpha with no fade
        // to wait for.
        P().pictures[slot].alpha = op8(at + 1);
        P().pictures[slot].alpha_target = op8(at + 2);
    }
    return next(status, kEvtNext, at + 3);
}

uint32_t cmd_sound(uint32_t at, int32_t* status) {
    snd_play(op16(at));
    return next(status, kEvtNext, at + 2);
}

uint32_t cmd_music(uint32_t at, int32_t* status) {
    constexpr uint32_t kFadeKeep = 0x1000, kFadeStop = 0x8000;
    const uint8_t volume = op8(at), mode = op8(at + 1);
    // Any non-zero mode selects kFadeKeep; 0 selects kFadeStop.
    snd_fade_sound(op16(at + 2), op16(at + 4), volume, mode ? kFadeKeep : kFadeStop);
    return next(status, kEvtNext, at + 6);
}

// The operand is an absolute position in the command data, not a distance from here.
uint32_t cmd_jump(uint32_t at, int32_t* status) { return next(status, kEvtNext, op16(at)); }

uint32_t cmd_call(uint32_t at, int32_t* status) {
    EventPlayer& p = P();
    // A call beyond the limit goes on behind its operand instead of writing past the stack.
    if (p.call_depth >= kEvtCallDepth) {
        evt_trace("script %u: \"call\" at 0x%04X is %d deep; it is skipped", p.script, at - 1, kEvtCallDepth + 1);
        return next(status, kEvtNext, at + 2);
    }
    // The return position lies behind the two operand bytes, so a return does not run the call
    // again. It is kept in 16 bits, like the targets of jumps and calls.
    p.call_stack[p.call_depth++] = static_cast<uint16_t>(at + 2);
    return next(status, kEvtNext, op16(at));
}

uint32_t cmd_return(uint32_t at, int32_t* status) {
    EventPlayer& p = P();
    // With no call open, a return does nothing and the script continues with the following
    // command.
    if (p.call_depth == 0) return next(status, kEvtNext, at);
    return next(status, kEvtNext, p.call_stack[--p.call_depth]);
}

uint32_t cmd_end(uint32_t at, int32_t* status) { return next(status, kEvtEnd, at); }

// Has no effect of its own; its two operand bytes are only skipped.
uint32_t cmd_mark(uint32_t at, int32_t* status) { return next(status, kEvtNext, at + 2); }

uint32_t cmd_shadow(uint32_t at, int32_t* status) {
    // Any non-zero operand is stored as 1.
    P().shadow = op8(at) != 0 ? 1 : 0;
    return next(status, kEvtNext, at + 1);
}

}  // namespace

// Each entry holds a command's name, its operand byte count and its handler. The count has to
// equal the distance the handler moves past its operands when it simply goes on, such as 9 for
// "window".
const EvtCommand kEvtCommandTable[kEvtOpcodes] = {
    {"model", 4, cmd_load},          {"unload", 2, cmd_unload},
    {"sync", 2, cmd_sync},           {"screen", 4, cmd_screen},
    {"anim", 4, cmd_anim},           {"mask", 3, cmd_mask},
    {"scene", 2, cmd_scene},         {"effect", 8, cmd_effect},
    {"talk", 4, cmd_talk},           {"window", 9, cmd_window},
    {"curtain", 3, cmd_curtain},     {"curtain_color", 4, cmd_curtain_color},
    {"screen_fade", 3, cmd_screen_fade}, {"sound", 2, cmd_sound},
    {"music", 6, cmd_music},         {"jump", 2, cmd_jump},
    {"call", 2, cmd_call},           {"return", 0, cmd_return},
    {"end", 0, cmd_end},             {"mark", 2, cmd_mark},
    {"shadow", 1, cmd_shadow},
};

void evt_window_talk(int32_t window, int16_t text, uint8_t face, bool immediate_scroll) {
    EventPlayer& p = P();
    // A number outside the table clears the text and face of every window and sets the targets to
    // 0. The current alphas are left alone, so the windows can fade from where they are, and any
    // change of face or text in progress is cut off.
    if (window >= kEvtWindows) {
        for (EventWindow& w : p.windows) {
            w.text = kEvtNoText;
            w.face = kEvtNone;
            w.alpha_target = w.face_fade = w.text_alpha_target = w.text_fade = 0;
        }
        return;
    }
    EventWindow& w = p.windows[window];
    w.text = text;
    w.face = face;
    if (face == kEvtNone) {
        w.alpha_target = 0;
    } else {
        // A fade between faces is started only when there was a previous face and it is a
        // different one; the same face again just stays.
        if (w.face_prev != kEvtNone && w.face_prev != face) w.face_fade = kEvtOpaque;
        w.alpha_target = kEvtOpaque;
    }
    // The cast is needed because text is signed: no message arrives as -1, which would not equal
    // 0xFFFF directly.
    if (static_cast<uint16_t>(text) == kNoMessage) {
        w.text_alpha_target = 0;
    } else {
        // Text follows the rule of faces: only a change from one text to a different one starts
        // text_fade.
        if (w.text_prev != kEvtNoText && w.text_prev != text) w.text_fade = kEvtOpaque;
        w.text_alpha_target = kEvtOpaque;
    }
    // A scrolling window skips the fade and takes its target alphas at once, if the caller asked
    // for it; this must come after both targets are set.
    if (immediate_scroll && (w.flags & kEvtWindowScrolling)) {
        w.alpha = w.alpha_target;
        w.text_alpha = w.text_alpha_target;
    }
}
