/*
 * Runs the save, load and check sequences on the memory card as state machines over the single
 * g_work. Each step function acts on w.state, makes its card calls and moves on with go or fail,
 * while the message and prompt fields it leaves behind are what the card screen shows. A save
 * travels from w.data through w.image to the card; a load comes back through w.image and
 * save_convert_loaded before it reaches w.data. card_prepare has to run before a sequence starts,
 * and the closing states release the file and the card through close_and_unmount.
 */
#include "port/core/src/game/save/save_card.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/card/card_api.h"
#include "platform/base/byte_order.h"
#include "port/core/src/game/host/dvd_layer.h"
#include "port/core/src/game/host/game_pad.h"
#include "port/core/src/game/state/save_ctx.h"
#include "port/core/src/game/state/sound_if.h"
#include "port/core/src/game/host/port_services.h"
#include "port/core/src/game/save/save_new_monsters.h"
#include "port/core/src/gamedata/save_convert.h"

using platform::card::CardFileInfo;
using platform::card::CardStatus;

namespace {

// Results of the CARD calls; success is 0 and is tested as a plain number.
constexpr int32_t kBusy = -1;
constexpr int32_t kNoCard = -3;
constexpr int32_t kNoFile = -4;
constexpr int32_t kIoError = -5;
constexpr int32_t kBroken = -6;
constexpr int32_t kExists = -7;
constexpr int32_t kNoEntry = -8;
constexpr int32_t kNoSpace = -9;
constexpr int32_t kNoPermission = -10;
constexpr int32_t kLimit = -11;
constexpr int32_t kNameTooLong = -12;
constexpr int32_t kEncoding = -13;
constexpr int32_t kCancelled = -14;
constexpr int32_t kFatal = -128;

constexpr int32_t kMsgWorking = 1610;
constexpr int32_t kMsgNoCard = 1593;
constexpr int32_t kMsgWrongDevice = 1619;
constexpr int32_t kMsgFatal = 1519;
constexpr int32_t kMsgSectorSize = 1599;
constexpr int32_t kMsgBroken = 1595;
constexpr int32_t kMsgBrokenDuringLoad = 1618;
constexpr int32_t kMsgFormatConfirm = 1597;
constexpr int32_t kMsgFormatting = 1598;
constexpr int32_t kMsgFormatted = 1612;
constexpr int32_t kMsgNoSpace = 1601;
constexpr int32_t kMsgCreateAsk = 1605;
constexpr int32_t kMsgWriting = 1606;
constexpr int32_t kMsgSaved = 1607;
constexpr int32_t kMsgCannotWrite = 1608;
constexpr int32_t kMsgIoError = 1596;
constexpr int32_t kMsgNoFile = 1613;
constexpr int32_t kMsgOverwrite = 1604;
constexpr int32_t kMsgQuitHub = 1616;
constexpr int32_t kMsgQuit = 1609;
constexpr int32_t kMsgReading = 1611;
constexpr int32_t kMsgLoaded = 1614;
constexpr int32_t kMsgCannotRead = 1615;
constexpr int32_t kMsgDamaged = 1617;
constexpr int32_t kMsgDeleteConfirm = 1620;
constexpr int32_t kMsgDeleting = 1621;
constexpr int32_t kMsgDeleted = 1622;
constexpr int32_t kMsgCheckQuit = 1594;
constexpr int32_t kMsgFileExists = 1603;

// card_prepare leaves the operation at 0, which is what the check runs with. The card screen
// compares against its own copy of the load value, so both must agree.
constexpr int32_t kOperationSave = 1;
constexpr int32_t kOperationLoad = 2;

constexpr const char* kIconFiles[3] = {"icon/card_a.bin", "icon/card_v.bin", "icon/card_l.bin"};

// One work area serves all three sequences, so two of them can't be under way at once.
CardWork g_work;

void play(uint16_t sound) { snd_play(sound); }

// A result the card service handed back: busy waits a frame, anything else is final.
// The service completes every call inside it and never answers busy, so the plain
// calls stand for the call-then-callback form; a busy call would be made again.
bool final_result(int32_t result) { return result != kBusy; }

// Clearing step and prompt_phase makes the new state start at its first question with no answers
// drawn. The message, choice and busy fields carry over, so a caller that needs them changed does
// it itself.
void go(int32_t state) {
    g_work.state = state;
    g_work.step = 0;
    g_work.prompt_phase = 0;
}

// Enters a state with a message and the error sound. The target is not always the error state 23:
// a broken card goes to the format question, 20.
void fail(int32_t message, int32_t error_state) {
    // 1593 answers a "no card" result: the machine now waits for the card to come back.
    if (message == kMsgNoCard) g_work.card_was_missing = 1;
    g_work.message = message;
    play(kSoundError);
    go(error_state);
}

// The mount sequence (probe, mount, check): 1 done, 0 waiting, -1 failed with the result in g_work.result.
int32_t mount_sequence() {
    int32_t result = CARDProbeEx(g_work.channel, &g_work.memory_size, &g_work.sector_size);
    if (result == kBusy) return 0;
    // The result stays 0 here, so the callers' tests for a broken card don't match and this
    // message goes to the error state instead of leading to an offer to format.
    if (result == 0 && g_work.sector_size != static_cast<int32_t>(kSaveSectorSize)) {
        g_work.message = kMsgSectorSize;
        g_work.result = result;
        return -1;
    }
    if (result == 0) result = CARDMount(g_work.channel, nullptr, nullptr);
    if (result == 0 || result == kEncoding || result == kBroken) {
        if (result == 0) result = CARDCheck(g_work.channel);
    }
    g_work.result = result;
    // The full result stays in g_work.result because the save and the check need it to tell a
    // broken card, which can be formatted, from other failures that share the -1 answer.
    switch (result) {
        case 0: return 1;
        case kNoCard: g_work.message = kMsgNoCard; break;
        case -2: g_work.message = kMsgWrongDevice; break;
        case kFatal: g_work.message = kMsgFatal; break;
        case kBroken:
        case kEncoding: g_work.message = kMsgBroken; break;
        default: g_work.message = kMsgIoError; break;
    }
    return -1;
}

// Prompt and error states watch the card: a removed card goes to the error state,
// a card that answers again after being missing restarts at the mount.
bool watch_card(int32_t error_state) {
    int32_t memory = 0, sector = 0;
    const int32_t result = CARDProbeEx(g_work.channel, &memory, &sector);
    if (result == kNoCard) {
        // Answering false lets the error state go on reading A, so the player can leave while the
        // card is still out, and the error sound isn't repeated every frame.
        if (g_work.card_was_missing == 1 && g_work.state == error_state) return false;  // already shown
        fail(kMsgNoCard, error_state);
        return true;
    }
    if (result == 0 && g_work.card_was_missing == 1 && g_work.state == error_state) {
        // The value 2 marks the return as handled. If the card is pulled again, fail sets it back
        // to 1 and the wait starts over.
        g_work.card_was_missing = 2;
        go(1);
        return true;
    }
    return false;
}

// A yes/no prompt: 1 yes confirmed, -1 no confirmed or B, 0 still choosing.
int32_t prompt() {
    // The first call only sets the prompt up, with no preselected, and reads no buttons. The press
    // that led to this prompt therefore can't answer it as well.
    if (g_work.prompt_phase == 0) {
        g_work.prompt_phase = 1;
        g_work.choice = -1;
        return 0;
    }
    const uint32_t pressed = pad_get_pressed(0);
    const uint32_t repeat = pad_get_repeat(0);
    // Left selects yes and right selects no, matching the places where the card screen draws them.
    if (repeat & (kPadButtonLeft | kPadStickLeft)) {
        g_work.choice = 1;
        play(kSoundCursor);
    } else if (repeat & (kPadButtonRight | kPadStickRight)) {
        g_work.choice = -1;
        play(kSoundCursor);
    }
    // B is tested before A, so pressing both counts as backing out. The -1 is the same as for a
    // confirmed no; a caller that must tell them apart reads B again in the same frame.
    if (pressed & kPadButtonB) {
        play(kSoundBack);
        g_work.choice = 0;
        return -1;
    }
    if (pressed & kPadButtonA) {
        const int32_t choice = g_work.choice;
        g_work.choice = 0;
        if (choice == 0) return 0;
        play(kSoundChoose);
        return choice;
    }
    return 0;
}

// A prompt's yes that asks again: the second question is confirmed with A alone.
void ask_again() {
    // The state stays the same, unlike with go; step 1 selects the second question, and phase 0
    // takes the yes/no pair off the screen.
    g_work.step = 1;
    g_work.prompt_phase = 0;
}

bool a_pressed() { return pad_button(0, kPadKindPressed, kPadButtonA) != 0; }
bool b_pressed() { return pad_button(0, kPadKindPressed, kPadButtonB) != 0; }

// Can be called twice in a row: file_open is cleared after the first close, so a second call skips
// it and answers 0. The answer reflects the close alone, not the unmount.
int32_t close_and_unmount() {
    int32_t result = 0;
    if (g_work.file_open) {
        result = card_close_file(&g_work.file);
        g_work.file_open = false;
    }
    CARDUnmount(g_work.channel);
    return result;
}

// False has two meanings that callers separate by g_work.result: 0 means the card answered but
// lacks the bytes or a free file entry, anything else is the error of the query itself.
bool enough_space() {
    const int32_t result = CARDFreeBlocks(g_work.channel, &g_work.free_bytes, &g_work.free_files);
    g_work.result = result;
    return result == 0 && g_work.free_bytes >= static_cast<int32_t>(kSaveFileSizeOnCard) && g_work.free_files >= 1;
}

// icon_state is 0 before a request, 1 while the read is under way, 2 when the icon is in the image
// and 3 when there is no usable file. A failed read returns to 0, so the next icon_ready call asks
// again.
void icon_read_done(DvdRequest*, int32_t ok) { g_work.icon_state = ok ? 2 : 0; }

// The icon and banner of the current story, read whole from the disc into the image.
// A disc without the file leaves the icon area empty rather than waiting for ever.
bool icon_ready() {
    if (g_work.icon_state >= 2) return true;
    if (g_work.icon_state == 1) return false;
    const int32_t story = save_get_story();
    // A story outside 0 to 2 falls back to the first icon.
    const char* path = kIconFiles[story >= 0 && story < 3 ? story : 0];
    const int64_t length = dvd_file_length(path);
    // A file longer than the icon area would run over the bytes behind it in the image, so it is
    // treated like a missing one.
    if (length <= 0 || length > kSaveIconBytes) {
        g_work.icon_state = 3;
        return true;
    }
    // Set before the request, so a callback that ran inside it would not have its result
    // overwritten.
    g_work.icon_state = 1;
    dvd_request_read(kDvdCategoryWholeFile, 0, path, g_work.image + kSaveIconAt, static_cast<int32_t>(length), 0,
                     icon_read_done, nullptr);
    return false;
}

// Mods may have changed the new missions since the save was written: its mission moves to one that exists.
void check_mission(uint8_t* data, const uint8_t* prefix) {
    const PortServices& mods = port_services();
    if (mods.save_mission_check) mods.save_mission_check(data, prefix);
}

// The write of state 8: 1 written, 0 waiting, -1 failed (message set).
int32_t write_file() {
    // Nothing is asked of the card until the icon is settled; this is the only way the function
    // answers 0.
    if (!icon_ready()) return 0;
    const int32_t file_no = g_work.file.file_no;
    int32_t result = CARDGetStatus(g_work.channel, file_no, &g_work.status);
    if (result != 0) {
        g_work.message = result == kNoPermission ? kMsgCannotWrite
                         : result == kNoFile     ? kMsgNoFile
                         : result == kNoCard     ? kMsgNoCard
                         : result == kFatal      ? kMsgFatal
                                                 : kMsgIoError;
        return -1;
    }
    // Both addresses are offsets in the file, and the image is written from offset 0, so they must
    // match where the comment and icon sit in the image.
    g_work.status.comment_address = 0;
    g_work.status.icon_address = 64;
    // Only the low three bits change: 0x1D becomes 0x18 | 2 = 0x1A. The two fields below keep
    // their top four bits in the same way, so formats of 0x5123 become 0x5AAA.
    g_work.status.banner_format = static_cast<uint8_t>((g_work.status.banner_format & ~7u) | 2u);
    g_work.status.icon_formats = static_cast<uint16_t>((g_work.status.icon_formats & 0xF000u) | 0x0AAAu);
    g_work.status.icon_speeds = static_cast<uint16_t>((g_work.status.icon_speeds & 0xF000u) | 0x03FBu);
    uint32_t sector = 0;
    CARDGetSectorSize(g_work.channel, &sector);
    std::memcpy(g_work.image, g_work.comment, sizeof g_work.comment);
    uint8_t* data = g_work.image + kSaveHeaderBytes;
    // The changes that follow are made to this copy. save_prepare_write clears bytes that the
    // running game still needs in the live data.
    std::memcpy(data, g_work.data, g_work.data_size);
    save_prepare_write(data, g_work.data_size);
    // Must follow save_prepare_write, which alters the summed bytes; a sum taken earlier would
    // make the next load refuse the save.
    save_checksum(&g_work);
    platform::store_le16(g_work.image + kSaveVersionAt, kSaveVersion);
    result = CARDWrite(&g_work.file, g_work.image, static_cast<int32_t>(kSaveFileSizeOnCard), 0);
    if (result != 0) {
        // A data write that loses its file cannot write: 1608, where the status calls say 1613.
        g_work.message = result == kIoError ? kMsgIoError
                         : result == kNoCard ? kMsgNoCard
                         : result == kFatal  ? kMsgFatal
                                             : kMsgCannotWrite;
        return -1;
    }
    // The status goes out only after the data was written, so a failed write leaves the card's
    // status entry as it was.
    result = CARDSetStatus(g_work.channel, file_no, &g_work.status);
    if (result != 0) {
        g_work.message = result == kNoFile    ? kMsgNoFile
                         : result == kIoError ? kMsgIoError
                         : result == kNoCard  ? kMsgNoCard
                         : result == kFatal   ? kMsgFatal
                                              : kMsgCannotWrite;
        return -1;
    }
    return 1;
}

int32_t create_message(int32_t result) {
    switch (result) {
        case kExists:
        case kNameTooLong: return kMsgCannotWrite;
        case kNoEntry:
        case kNoSpace: return kMsgNoSpace;
        case kIoError: return kMsgIoError;
        case kNoCard: return kMsgNoCard;
        case kFatal: return kMsgFatal;
        default: return kMsgCannotWrite;
    }
}

// Step 20 of the save and the check: the broken card's "format?" and, after a
// yes, its confirmation, which takes A or B directly; `declined` is where a no goes.
int32_t format_questions(int32_t declined) {
    CardWork& w = g_work;
    // A true answer means watch_card has already changed the state; going on would overwrite its
    // message with the format question.
    if (watch_card(23)) return kCardStepRunning;
    w.message = w.step == 0 ? kMsgBroken : kMsgFormatConfirm;
    // The second question reads A and B itself. prompt_phase stays 0, so the card screen draws no
    // yes/no pair.
    if (w.step == 1) {
        if (a_pressed()) {
            play(kSoundChoose);
            go(5);
        } else if (b_pressed()) {
            play(kSoundBack);
            go(declined);
        }
        return kCardStepRunning;
    }
    if (const int32_t answer = prompt()) {
        if (answer > 0) ask_again();
        else go(declined);
    }
    return kCardStepRunning;
}

}  // namespace

CardWork& save_get_card_work() { return g_work; }

// Answers 1 while a file is being created and during the write state, including the frames in
// which that state waits for the icon.
int save_reset_blocked() { return g_work.busy != 0 ? 1 : 0; }

void card_mount() {
    const PortServices& port = port_services();
    // The slot check comes before CARDInit and the ensure call after it. Each service pointer may
    // be null, and its step is then skipped.
    if (port.card_check_slot_a != nullptr) port.card_check_slot_a();
    CARDInit("GQWE", "Z9");
    if (port.card_slot_a_ensure != nullptr) port.card_slot_a_ensure();
    char folder[kPortFolderBytes];
    if (port.card_slot_a_folder != nullptr && port.card_slot_a_folder(folder, sizeof folder))
        std::printf("[card] slot A: %s\n", folder);
}

// A file that no longer exists counts as closed, so its disappearance is not reported as an error
// at the end of a sequence.
int32_t card_close_file(CardFileInfo* file) {
    const int32_t result = CARDClose(file);
    return result == kNoFile ? 0 : result;
}

void card_prepare() {
    g_work.channel = 0;
    g_work.sector_size = 0;
    g_work.memory_size = 0;
    g_work.header_size = kSaveHeaderSize;
    // w.data points at the save context that save_get_ctx hands out; a save copies from it and a
    // successful load writes into it.
    g_work.data = save_get_ctx(&g_work.data_size);
    g_work.data_size_aligned = kSaveDataAligned;
    g_work.file_size = kSaveFileSize;
    g_work.free_bytes = 0;
    g_work.free_files = 0;
    // State 0 makes the next step call start its sequence from the beginning. w.kind is not reset
    // here; the save sets it after this call.
    g_work.state = 0;
    g_work.step = 0;
    g_work.pending = 0;
    g_work.done = 0;
    g_work.result = 0;
    g_work.prompt_phase = 0;
    g_work.choice = 0;
    g_work.card_was_missing = 0;
    g_work.operation = 0;
    g_work.busy = 0;
    g_work.icon_state = 0;
    g_work.file_open = false;
    g_work.message = kMsgWorking;
    std::snprintf(g_work.file_name, sizeof g_work.file_name, "%s", kSaveFileName);
    std::memset(g_work.comment, 0, sizeof g_work.comment);
    std::snprintf(g_work.comment[0], sizeof g_work.comment[0], "%s", "Talvor!");
    std::snprintf(g_work.comment[1], sizeof g_work.comment[1], "%s", "The Marrowgate Kingdom");
    // Bytes that nothing fills later, such as the icon area when there is no icon file, therefore
    // go to the card as zeros.
    std::memset(g_work.image, 0, sizeof g_work.image);
}

// Changes the data in place, so it must be given the copy in the image. It also writes in front of
// the pointer, which therefore needs the header's bytes before it.
void save_prepare_write(uint8_t* data, size_t size) {
    save_write_new_monster_keys(data);
    const PortServices& mods = port_services();
    if (mods.save_marker_write) mods.save_marker_write(data - kSavePrefixBytes, data);
    // The slot's bytes hold host pointers of the battle units: never on the card.
    if (size > kSaveCtxSlotOffset) std::memset(data + kSaveCtxSlotOffset, 0, size - kSaveCtxSlotOffset);
    // A record in the last 16 bytes before the data: magic at 0, monster cap at 4, version at 6,
    // saved byte count at 8. save_convert_loaded looks for it at kSaveLayoutAt, so the two places
    // must coincide.
    uint8_t* layout = data - 16;
    std::memcpy(layout, "QZML", 4);
    platform::store_le16(layout + 4, static_cast<uint16_t>(kSaveCap));
    platform::store_le16(layout + 6, kSaveVersion);
    platform::store_le32(layout + 8, kSaveCtxSavedBytes);
}

// Checks the loaded image and brings it to the current form in place; 1 accepts it and 0 refuses
// it. The live data isn't touched, so a refusal costs the running game nothing.
int save_convert_loaded(CardWork* work) {
    uint8_t* header = work->image;
    uint8_t* data = work->image + kSaveHeaderBytes;
    const uint32_t version = platform::load_le16(header + kSaveVersionAt);
    const uint16_t stored = platform::load_le16(header + kSaveChecksumAt);
    if (version == 1 || version == 2) {
        const SaveLayout layout = save_layout(static_cast<int32_t>(version), 0);
        // A layout larger than the current data is refused before any of its bytes are summed or
        // copied.
        if (layout.data > work->data_size || !save_layout_check()) return 0;
        // The sum covers the old layout's length and is tested before the conversion rewrites the
        // bytes it was taken over.
        if (save_checksum_data(data, layout.data) != stored) return 0;
        // The conversion writes to the place the old data occupies, so it reads from a separate
        // copy.
        std::vector<uint8_t> old(data, data + layout.data);
        save_convert_data(old.data(), layout, data);
        save_remap_new_monsters(data, version == 1);
        // Version 1 passes no prefix; version 2 passes the bytes just in front of its data.
        check_mission(data, version == 1 ? nullptr : data - kSavePrefixBytes);
        // card_load_step accepts only the current version, so without this stamp a converted save
        // would be called damaged.
        platform::store_le16(header + kSaveVersionAt, kSaveVersion);
        std::printf("[save] a version %d save (an earlier PC build) was converted to version %d\n",
                    static_cast<int>(version), kSaveVersion);
        return 1;
    }
    if (version == kSaveVersion) {
        // The record counts only with its magic and its own version 3.
        const uint32_t cap = platform::load_le16(header + kSaveLayoutAt + 4);
        const bool has_record = std::memcmp(header + kSaveLayoutAt, "QZML", 4) == 0 &&
                                platform::load_le16(header + kSaveLayoutAt + 6) == kSaveVersion;
        // Both the record and the cap must fit. A save made with another cap is refused before its
        // checksum is looked at.
        if (!has_record || cap != static_cast<uint32_t>(kSaveCap)) {
            std::printf("[save] a version %d save of another monster cap (%d) reached the game unconverted; refused\n",
                        static_cast<int>(version), static_cast<int>(cap));
            return 0;
        }
    }
    // This has to come before the remapping and the mission check, which may change the summed
    // data. An unknown version with a matching sum still gets 1 here; the caller's own version
    // test turns it away.
    if (save_checksum_data(data, work->data_size) != stored) return 0;
    if (version == kSaveVersion) {
        save_remap_new_monsters(data, false);
        check_mission(data, data - kSavePrefixBytes);
    }
    return 1;
}

// Stores the new sum in any case and answers whether the old one already matched. The write path
// ignores that answer, and loading compares without coming here.
int save_checksum(CardWork* work) {
    uint8_t* at = work->image + kSaveChecksumAt;
    const uint16_t old = platform::load_le16(at);
    platform::store_le16(at, 0);
    const uint16_t sum = save_checksum_data(work->image + kSaveHeaderBytes, work->data_size);
    platform::store_le16(at, sum);
    return old == sum ? 1 : 0;
}

// A new save runs 1 mount, 2 open, 4 space, 6 create, 8 write, 25 saved and 10 close; an existing
// file goes from 2 to 21 and then 8. The kind is taken in state 0 and ignored afterwards. A final
// answer is always kCardStepFinished, even when the player declined or the write failed.
int32_t card_save_step(int32_t kind) {
    CardWork& w = g_work;
    switch (w.state) {
        case 0:
            // This clears the operation, so the operation and kind are set after it.
            card_prepare();
            w.operation = kOperationSave;
            w.kind = kind;
            go(1);
            [[fallthrough]];
        case 1: {
            w.message = kMsgWorking;
            const int32_t m = mount_sequence();
            if (m == 0) return kCardStepRunning;
            if (m > 0) go(2);
            else if (w.result == kBroken || w.result == kEncoding) fail(kMsgBroken, 20);
            else fail(w.message, 23);
            return kCardStepRunning;
        }
        case 2: {
            const int32_t result = CARDOpen(w.channel, w.file_name, &w.file);
            if (!final_result(result)) return kCardStepRunning;
            if (result == 0) {
                // The file stays open through the overwrite question, so state 8 can write to it;
                // a no closes it in state 11.
                w.file_open = true;
                go(21);
            } else if (result == kNoFile) {
                go(4);
            } else if (result == kBroken) {
                fail(kMsgBroken, 20);
            } else {
                fail(result == kNoCard ? kMsgNoCard : result == kFatal ? kMsgFatal : kMsgIoError, 23);
            }
            return kCardStepRunning;
        }
        case 4:
            if (enough_space()) go(6);
            else if (w.result == 0) fail(kMsgNoSpace, 23);
            else if (w.result == kBroken) fail(kMsgBroken, 20);
            else fail(w.result == kNoCard ? kMsgNoCard : w.result == kFatal ? kMsgFatal : kMsgIoError, 23);
            return kCardStepRunning;
        case 5:
            // Step 0 formats and step 1 waits for A on the finished message. Afterwards the
            // sequence goes directly to creating the file, since a freshly formatted card holds
            // none to overwrite.
            if (w.step == 0) {
                w.message = kMsgFormatting;
                const int32_t result = CARDFormat(w.channel);
                if (!final_result(result)) return kCardStepRunning;
                if (result != 0) {
                    fail(result == kNoCard ? kMsgNoCard : result == kFatal ? kMsgFatal : kMsgIoError, 23);
                    return kCardStepRunning;
                }
                w.message = kMsgFormatted;
                w.step = 1;
            } else if (a_pressed()) {
                play(kSoundChoose);
                go(6);
            }
            return kCardStepRunning;
        case 6:
            w.message = kMsgCreateAsk;
            if (b_pressed()) {
                play(kSoundBack);
                go(11);
            } else if (a_pressed()) {
                play(kSoundChoose);
                // busy covers just this call, so save_reset_blocked answers 1 while the file is
                // being made.
                w.busy = 1;
                const int32_t result = CARDCreate(w.channel, w.file_name, kSaveFileSizeOnCard, &w.file);
                w.busy = 0;
                if (result == 0) {
                    // A successful create leaves the file open, so the write follows without
                    // another CARDOpen.
                    w.file_open = true;
                    go(8);
                } else {
                    fail(create_message(result), 23);
                }
            }
            return kCardStepRunning;
        case 8: {
            w.message = kMsgWriting;
            w.busy = 1;
            const int32_t written = write_file();
            // busy stays 1 across these waiting frames and is cleared only once the write has
            // succeeded or failed.
            if (written == 0) return kCardStepRunning;
            w.busy = 0;
            if (written > 0) {
                play(kSoundSuccess);
                w.message = kMsgSaved;
                go(25);
            } else {
                // The message goes through fail rather than being left in place, because fail
                // recognises the "no card" message and starts the wait for the card.
                fail(w.message, 23);
            }
            return kCardStepRunning;
        }
        case 20:
            return format_questions(11);
        case 21:
            if (watch_card(23)) return kCardStepRunning;
            w.message = kMsgOverwrite;
            if (const int32_t answer = prompt()) go(answer > 0 ? 8 : 11);
            return kCardStepRunning;
        case 22:
            if (watch_card(23)) return kCardStepRunning;
            w.message = w.kind == 1 ? kMsgQuitHub : kMsgQuit;
            if (const int32_t answer = prompt()) {
                if (answer > 0) return kCardStepFinished;
                // No starts again at the mount, because state 11 has unmounted the card. Skipping
                // state 0 keeps the kind and an icon already read.
                go(1);
            }
            return kCardStepRunning;
        case 23:
            if (watch_card(23)) return kCardStepRunning;
            if (a_pressed()) {
                play(kSoundChoose);
                go(11);
            }
            return kCardStepRunning;
        case 25:
            if (a_pressed()) {
                play(kSoundChoose);
                go(10);
            }
            return kCardStepRunning;
        case 10:
            // A failed close falls through to state 11. The file already counts as closed there,
            // so the second call answers 0, and kinds other than 0 then get the quit question.
            if (close_and_unmount() == 0) return kCardStepFinished;
            [[fallthrough]];
        case 11:
            close_and_unmount();
            if (w.kind == 0) return kCardStepFinished;
            go(22);
            return kCardStepRunning;
        default: return kCardStepRunning;
    }
}

// The path is 1 mount, 2 open, 3 read and 25 loaded, or 40 when the save is refused. A finished
// load, a cancelled one and one skipped after a damaged save end in states 10, 11 and 12, each
// with its own answer.
int32_t card_load_step() {
    CardWork& w = g_work;
    switch (w.state) {
        case 0:
            card_prepare();
            w.operation = kOperationLoad;
            go(1);
            [[fallthrough]];
        case 1: {
            w.message = kMsgWorking;
            const int32_t m = mount_sequence();
            if (m == 0) return kCardStepRunning;
            if (m > 0) go(2);
            else fail(w.message == kMsgBroken ? kMsgBrokenDuringLoad : w.message, 23);
            return kCardStepRunning;
        }
        case 2: {
            const int32_t result = CARDOpen(w.channel, w.file_name, &w.file);
            if (!final_result(result)) return kCardStepRunning;
            if (result == 0) {
                w.file_open = true;
                go(3);
                return kCardStepRunning;
            }
            fail(result == kNoFile          ? kMsgNoFile
                 : result == kBroken        ? kMsgBrokenDuringLoad
                 : result == kNoPermission  ? kMsgCannotRead
                 : result == kNoCard        ? kMsgNoCard
                 : result == kFatal         ? kMsgFatal
                                            : kMsgCannotRead,
                 23);
            return kCardStepRunning;
        }
        case 3: {
            w.message = kMsgReading;
            const int32_t length = static_cast<int32_t>(w.data_size_aligned + 512);
            // The file offset and the image offset are the same, so positions such as
            // kSaveVersionAt hold in the image as they do in the file. The bytes before
            // kSaveHeaderSize are not read.
            const int32_t result = CARDRead(&w.file, w.image + kSaveHeaderSize, length, kSaveHeaderSize);
            if (!final_result(result)) return kCardStepRunning;
            if (result != 0) {
                fail(result == kNoFile ? kMsgNoFile : result == kNoCard ? kMsgNoCard : result == kFatal ? kMsgFatal
                                                                                                       : kMsgCannotRead,
                     23);
                return kCardStepRunning;
            }
            // The live data is overwritten only after the image has passed both tests; the second
            // turns away versions that are neither current nor converted.
            if (save_convert_loaded(&g_work) && platform::load_le16(w.image + kSaveVersionAt) == kSaveVersion) {
                std::memcpy(w.data, w.image + kSaveHeaderBytes, w.data_size);
                w.message = kMsgLoaded;
                play(kSoundSuccess);
                go(25);
            } else {
                w.message = kMsgDamaged;
                go(40);
            }
            return kCardStepRunning;
        }
        case 23:
            if (watch_card(23)) return kCardStepRunning;
            if (a_pressed()) {
                play(kSoundChoose);
                go(11);
            }
            return kCardStepRunning;
        case 25:
            if (a_pressed()) {
                play(kSoundChoose);
                go(10);
            }
            return kCardStepRunning;
        case 40:
            if (watch_card(23)) return kCardStepRunning;
            w.message = w.step == 0 ? kMsgDamaged : kMsgDeleteConfirm;
            // The delete confirmation takes A or B directly; B here cancels the whole load and
            // leaves the file in place.
            if (w.step == 1) {
                if (a_pressed()) {
                    play(kSoundChoose);
                    go(41);
                } else if (b_pressed()) {
                    play(kSoundBack);
                    go(11);
                }
                return kCardStepRunning;
            }
            if (const int32_t answer = prompt()) {
                if (answer > 0) ask_again();
                else go(b_pressed() ? 11 : 12);
            }
            return kCardStepRunning;
        case 41: {
            w.message = kMsgDeleting;
            // The file is closed before it is deleted, and clearing file_open keeps the closing
            // states from closing it a second time.
            if (w.file_open) {
                card_close_file(&w.file);
                w.file_open = false;
            }
            const int32_t result = CARDDelete(w.channel, w.file_name);
            if (!final_result(result)) return kCardStepRunning;
            // A delete the card cannot take is told as a save it cannot take: a disk too full
            // to move the save aside is a full card, a folder that refuses writes cannot be
            // saved to; neither is a damaged card.
            w.message = result == 0              ? kMsgDeleted
                        : result == kNoSpace     ? kMsgNoSpace
                        : result == kNoPermission ? kMsgCannotWrite
                                                 : kMsgIoError;
            play(result == 0 ? kSoundSuccess : kSoundError);
            // The error state also shows a successful delete. Pressing A there leads to state 11,
            // so the load ends as cancelled either way.
            go(23);
            return kCardStepRunning;
        }
        case 10: close_and_unmount(); return kCardStepFinished;
        case 11: close_and_unmount(); return kCardStepCancelled;
        case 12: close_and_unmount(); return kCardStepSkipLoad;
        default: return kCardStepRunning;
    }
}

// Finds out whether a save could be made, without creating or writing a file; the one change it
// can make is to format a broken card. State 0 doesn't call card_prepare, so the caller must have
// done it, as card_op_start does.
int32_t card_check_step() {
    CardWork& w = g_work;
    switch (w.state) {
        case 0:
            go(1);
            [[fallthrough]];
        case 1: {
            w.message = kMsgWorking;
            const int32_t m = mount_sequence();
            if (m == 0) return kCardStepRunning;
            if (m > 0) go(2);
            else if (w.result == kBroken || w.result == kEncoding) go(20);
            else fail(w.message, 23);
            return kCardStepRunning;
        }
        case 2: {
            const int32_t result = CARDOpen(w.channel, w.file_name, &w.file);
            if (!final_result(result)) return kCardStepRunning;
            // An existing file is a warning here, not a failure: in state 24 A finishes the check
            // and B cancels it, and the file is merely closed.
            if (result == 0) {
                w.file_open = true;
                w.message = kMsgFileExists;
                play(kSoundError);
                go(24);
            } else if (result == kNoFile) {
                go(4);
            } else if (result == kBroken) {
                go(20);
            } else {
                fail(result == kNoCard ? kMsgNoCard : result == kFatal ? kMsgFatal : kMsgIoError, 23);
            }
            return kCardStepRunning;
        }
        case 4:
            if (enough_space()) go(10);
            else if (w.result == kBroken) fail(kMsgBroken, 20);
            else fail(w.result == 0 ? kMsgNoSpace : w.result == kNoCard ? kMsgNoCard : kMsgIoError, 23);
            return kCardStepRunning;
        // One step is enough here, unlike in the save: state 25 does the waiting for A, and the
        // check then finishes.
        case 5: {
            w.message = kMsgFormatting;
            const int32_t result = CARDFormat(w.channel);
            if (!final_result(result)) return kCardStepRunning;
            if (result == 0) {
                w.message = kMsgFormatted;
                go(25);
            } else {
                fail(kMsgIoError, 23);
            }
            return kCardStepRunning;
        }
        case 20:
            // Declining the format leads to the question in state 22, where yes finishes the check
            // and no cancels it.
            return format_questions(22);
        case 22:
            if (watch_card(23)) return kCardStepRunning;
            w.message = kMsgCheckQuit;
            if (const int32_t answer = prompt()) go(answer > 0 ? 10 : 11);
            return kCardStepRunning;
        case 23:
            if (watch_card(23)) return kCardStepRunning;
            if (a_pressed()) {
                play(kSoundChoose);
                // An error doesn't end the check by itself; the player still chooses in state 22
                // whether to go on.
                go(22);
            }
            return kCardStepRunning;
        case 24:
            if (a_pressed()) {
                play(kSoundChoose);
                go(10);
            } else if (b_pressed()) {
                play(kSoundBack);
                go(11);
            }
            return kCardStepRunning;
        case 25:
            if (a_pressed()) {
                play(kSoundChoose);
                go(10);
            }
            return kCardStepRunning;
        case 10: close_and_unmount(); return kCardStepFinished;
        case 11: close_and_unmount(); return kCardStepCancelled;
        default: return kCardStepRunning;
    }
}
