/*
 * Provides the CARD calls for two memory card slots on top of ICard objects, which keep a card
 * either as a GCI folder or as a raw image file. One global state holds both cards, their paths
 * and the chosen backend; the backend, the disc's game code and the paths are to be set before
 * CARDInit, which creates and opens the cards. A typical call checks the slot number, checks that
 * a card is there, passes the work to the card and commits after a change. The Async forms do
 * their work before they return and run the callback on the caller's thread. Nothing here locks
 * the state, so calls must not overlap between threads.
 */
#include "platform/card/card_api.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>

#include "platform/card/gci_folder.h"
#include "platform/card/raw_file.h"
#include "platform/os/file_io.h"
#include "platform/base/log.h"
#include "platform/base/start_config.h"

namespace fs = std::filesystem;
using namespace platform::card;

namespace {

const platform::LogModule kLog{"platform::card"};

// Index 0 is slot A and index 1 is slot B throughout. The cards are null until CARDInit makes them
// for the backend set at that moment.
struct ChannelState {
    std::unique_ptr<ICard> cards[2];
    // An empty path means that none was chosen; CARDInit then fills in the default one.
    fs::path paths[2];
    int32_t backend = 1;  // 1 GCI folder, 0 raw image
    bool initialised = false;
    uint8_t mode_flag = 0;
    // Gives the region for paths worked out before CARDInit; CARDInit itself goes by the code it
    // is passed.
    std::string disc_game_code;

    ~ChannelState() {
        // Slot B first, then slot A: a raw image commits as it is unloaded.
        cards[1].reset();
        cards[0].reset();
    }
};

// Destroyed at a normal exit of the process, which is when the destructor above unloads cards
// still held.
ChannelState g_state;

std::string io_path_text(const fs::path& path) { return platform::io::path_to_utf8(path); }

// The cast covers negative numbers with the same test: -1 becomes 4294967295, which is above 1.
bool bad_channel(int32_t chan) { return static_cast<uint32_t>(chan) > 1; }

// Does no checking: the caller must already have ruled out a bad channel and a null card.
ICard& card(int32_t chan) { return *g_state.cards[chan]; }

// A raw image that is missing on disk answers "no card"; GCI folders are never tested.
bool card_missing(int32_t chan) {
    // For a GCI folder the answer depends only on whether the card object exists, so after
    // CARDInit such a slot counts as present even if its folder is not there.
    if (g_state.backend == 1 || !g_state.cards[chan]) return !g_state.cards[chan];
    std::error_code ec;
    // The error_code form does not throw on a failed lookup; an error counts as missing.
    return !fs::exists(card(chan).path(), ec);
}

// The callback runs before the caller gets its return value, and both receive the same result. A
// null callback is skipped.
int32_t finish(int32_t chan, int32_t result, CARDCallback callback) {
    if (callback != nullptr) callback(chan, result);
    return result;
}

// A failed operation keeps its own error and commits nothing. After a success the commit's result
// is the answer, so a change that could not be committed is reported as a failure.
int32_t commit_after(int32_t chan, int32_t result) {
    return result == CARD_RESULT_OK ? card(chan).commit() : result;
}

// The slot is stored as well, because CARDRead, CARDWrite and CARDClose are given only the info
// and find their card through it.
void fill_info(CardFileInfo* info, int32_t chan, const CardFileHandle& handle) {
    info->chan = chan;
    info->file_no = handle.file_no;
    info->offset = handle.offset;
}

// The host's user path comes first, then the current directory. An empty answer means that neither
// is available, and card_default_path turns it into an empty path.
fs::path base_folder() {
    const char* user = platform::config().userPath;
    if (user != nullptr && user[0] != '\0') return platform::io::utf8_to_path(user);
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    return ec ? fs::path{} : cwd;
}

// Any value other than 1 selects the raw image.
std::unique_ptr<ICard> make_card(int32_t backend) {
    if (backend == 1) return std::make_unique<CardGciFolder>();
    return std::make_unique<CardRawFile>();
}

// The functions that end here report success for a valid slot but leave their output arguments
// untouched.
int32_t stub(int32_t chan, const char* name) {
    if (bad_channel(chan)) return CARD_RESULT_FATAL;
    kLog.debug("{} is stubbed.", name);
    return CARD_RESULT_OK;
}

}  // namespace

namespace platform::card {

// A null code is kept as empty text, which has no region, so no default path can be formed from
// it.
void set_disc_game_code(const char* game_code) { g_state.disc_game_code = game_code ? game_code : ""; }

// The region comes from the fourth character: "ABCJ" gives JAP, "ABCP" gives EUR, and any other
// ending gives USA. A code that is not exactly four characters long has no region.
std::string card_region(std::string_view code) {
    if (code.size() != 4) return {};
    if (code[3] == 'J') return "JAP";
    if (code[3] == 'P') return "EUR";
    return "USA";
}

// For base "/u", code "ABCP" and slot 1, the GCI backend gives "/u/EUR/Card B" and the raw image
// "/u/MemoryCardB.EUR.raw". Without a base or a region the path is empty, which callers take as no
// path.
fs::path card_default_path(const fs::path& base, std::string_view game_code, int32_t backend, int32_t chan) {
    const std::string region = card_region(game_code);
    if (base.empty() || region.empty()) return {};
    if (backend == 1) return base / region / (chan == 0 ? "Card A" : "Card B");
    return base / fmt::format("MemoryCard{}.{}.raw", chan == 0 ? "A" : "B", region);
}

fs::path find_dolphin_card(int32_t chan, std::string_view region, bool gci) {
    // Dolphin on Linux keeps its user folder in ~/.dolphin-emu when that exists,
    // else in the XDG data folder.
    fs::path user;
    const char* home = std::getenv("HOME");
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::error_code ec;
    // An empty variable counts as unset. Only the old folder has to exist to be chosen; the other
    // two are taken untested, and the check on the card itself below decides.
    if (home != nullptr && home[0] != '\0' && fs::is_directory(fs::path(home) / ".dolphin-emu", ec))
        user = fs::path(home) / ".dolphin-emu";
    else if (xdg != nullptr && xdg[0] != '\0')
        user = fs::path(xdg) / "dolphin-emu";
    else if (home != nullptr && home[0] != '\0')
        user = fs::path(home) / ".local" / "share" / "dolphin-emu";
    if (user.empty()) {
        kLog.error("Unable to find Dolphin Emulator user directory!");
        return {};
    }
    const char* letter = chan == 0 ? "A" : "B";
    const std::string folder = io::path_to_utf8(user);
    // For region EUR and slot B this is "GC/EUR/Card B" under the user folder, or
    // "GC/MemoryCardB.EUR.raw" for a raw image.
    const std::string candidate = gci ? fmt::format("{}/GC/{}/Card {}", folder, region, letter)
                                      : fmt::format("{}/GC/MemoryCard{}.{}.raw", folder, letter, region);
    const fs::path path = io::utf8_to_path(candidate);
    if (fs::exists(path, ec)) return path;
    kLog.error("Unable to find Dolphin Card file! Search Path: {}", candidate);
    return {};
}

// The state keeps ownership, so the pointer is good only until the cards are reset. It is null for
// a bad slot and before CARDInit.
ICard* card_of(int32_t chan) { return bad_channel(chan) ? nullptr : g_state.cards[chan].get(); }

// Unloads in the destructor's order, slot B and then slot A, and clears the initialised flag so
// that CARDInit can run again.
void card_api_reset_for_tests() {
    g_state.cards[1].reset();
    g_state.cards[0].reset();
    g_state.paths[0].clear();
    g_state.paths[1].clear();
    g_state.backend = 1;
    g_state.initialised = false;
    g_state.mode_flag = 0;
    g_state.disc_game_code.clear();
}

}  // namespace platform::card

void CARDInit(const char* game_code, const char* maker_code) {
    // Later calls do nothing, even with other codes.
    if (g_state.initialised) return;
    g_state.initialised = true;
    kLog.info("CARD API Initialized BUILT <{} {}>", "Nov 19 2026", "03:16:50");
    for (int32_t chan = 0; chan < 2; ++chan) {
        // Both slots get a card object whether or not there is anything on disk; only the opening
        // below depends on that.
        g_state.cards[chan] = make_card(g_state.backend);
        card(chan).init(game_code, maker_code);
    }
    const fs::path base = base_folder();
    bool loaded = false;
    for (int32_t chan = 0; chan < 2; ++chan) {
        fs::path& path = g_state.paths[chan];
        // A path from CARDSetBasePath or CARDDetectDolphin takes precedence over the default.
        if (path.empty()) path = card_default_path(base, game_code ? game_code : "", g_state.backend, chan);
        std::error_code ec;
        const bool exists = fs::exists(path, ec);
        // A card that does not exist yet is normal. Any other error, such as a folder that may not
        // be read, is logged and leaves the slot unopened.
        if (ec && ec != std::errc::no_such_file_or_directory) {
            kLog.warn("Failed to inspect GC Card path '{}': {}", io_path_text(path), ec.message());
            continue;
        }
        if (!exists) continue;
        if (card(chan).open(path)) {
            kLog.info("Loaded GC Card Image: {}", io_path_text(path));
            loaded = true;
        } else if (fs::exists(path, ec)) {
            kLog.warn("Failed to load GC Card Image: {}", io_path_text(path));
        }
    }
    std::error_code ec;
    // A new card is made only in slot A, and only when neither slot loaded and the path is known
    // to be absent. A file that exists but failed to open, or one that could not be looked up, is
    // therefore not formatted over.
    if (!loaded && !g_state.paths[0].empty() && !fs::exists(g_state.paths[0], ec) && !ec) {
        ICard& a = card(0);
        // Nothing exists at the path yet, so the result of this open is not looked at. After the
        // format, the card is closed and opened again from the same path.
        a.open(g_state.paths[0]);
        a.format(0, 128, 0);
        a.close_card();
        a.open(g_state.paths[0]);
    }
}

// The paths are worked out at once from the game code and the backend, so set_disc_game_code and
// platform_card_set_backend have to come first. Without a valid code the paths stay empty and
// CARDInit goes back to its own default. A chan other than 0 or 1 sets both slots.
void CARDSetBasePath(const char* path_text, int32_t chan) {
    if (g_state.initialised) kLog.fatal("CARDSetBasePath() called after CARDInit()!");
    fs::path path = platform::io::utf8_to_path(path_text ? path_text : "");
    const std::string text = path_text ? path_text : "";
    const size_t cut = text.find_last_of("/\\");
    // True when text follows the last separator: "/saves/a.raw" has such a part, "/saves/" has
    // none.
    const bool has_final = !text.empty() && (cut == std::string::npos || cut + 1 < text.size());
    std::error_code ec;
    // A last part that is not an existing directory is taken for a file name and cut:
    // "/saves/a.raw" becomes "/saves/". A folder still to be created therefore needs a closing
    // separator, or "/saves/new" is cut to "/saves/" as well.
    if (has_final && !fs::is_directory(path, ec)) {
        path = platform::io::utf8_to_path(cut == std::string::npos ? std::string{} : text.substr(0, cut + 1));
        kLog.warn("Path supplied a filename, discarding. New Path: {}", io_path_text(path));
    }
    for (int32_t c = 0; c < 2; ++c) {
        if (!bad_channel(chan) && c != chan) continue;
        g_state.paths[c] = card_default_path(path, g_state.disc_game_code, g_state.backend, c);
    }
}

// Needs the game code and the backend set beforehand, like CARDSetBasePath. A failed search leaves
// the slot's path empty, replacing any earlier one, so CARDInit will use the default. A chan other
// than 0 or 1 searches for both slots.
void CARDDetectDolphin(int32_t chan) {
    if (g_state.initialised) kLog.fatal("CARDDetectDolphin() called after CARDInit()!");
    const std::string region = card_region(g_state.disc_game_code);
    const bool gci = g_state.backend == 1;
    if (!bad_channel(chan)) {
        g_state.paths[chan] = find_dolphin_card(chan, region, gci);
        if (!g_state.paths[chan].empty()) kLog.info("Detected Dolphin Card at: {}", io_path_text(g_state.paths[chan]));
        else kLog.error("Failed to detect Dolphin Card!");
        return;
    }
    g_state.paths[0] = find_dolphin_card(0, region, gci);
    g_state.paths[1] = find_dolphin_card(1, region, gci);
    // One card found is enough to count as detected; the other slot's path is then empty in the
    // message.
    if (g_state.paths[0].empty() && g_state.paths[1].empty()) kLog.error("Failed to detect Dolphin Card!");
    else
        kLog.info("Detected Dolphin Card at: {} and {}", io_path_text(g_state.paths[0]),
                  io_path_text(g_state.paths[1]));
}

int32_t CARDCheck(int32_t chan) {
    if (bad_channel(chan)) return CARD_RESULT_FATAL;
    if (card_missing(chan)) return CARD_RESULT_NO_CARD;
    return card(chan).check();
}

int32_t CARDCheckEx(int32_t chan, int32_t*) { return CARDCheck(chan); }

// A bad channel returns at once without running the callback, while a missing card is reported
// through it.
int32_t CARDCheckAsync(int32_t chan, CARDCallback callback) {
    if (bad_channel(chan)) return CARD_RESULT_FATAL;
    if (card_missing(chan)) return finish(chan, CARD_RESULT_NO_CARD, callback);
    finish(chan, card(chan).check(), callback);
    return card(chan).check();
}

int32_t CARDCheckExAsync(int32_t chan, int32_t*, CARDCallback callback) {
    if (bad_channel(chan)) return CARD_RESULT_FATAL;
    if (!g_state.cards[chan]) return finish(chan, CARD_RESULT_NO_CARD, callback);
    finish(chan, card(chan).check(), callback);
    return card(chan).check();
}

int32_t CARDCreate(int32_t chan, const char* name, uint32_t size, CardFileInfo* info) {
    if (bad_channel(chan)) return CARD_RESULT_FATAL;
    if (card_missing(chan)) return CARD_RESULT_NO_CARD;
    CardFileHandle handle{-1, 0};
    int32_t result = card(chan).create(name, size, handle);
    // The info is filled as soon as the card has accepted the file, before the commit. If the
    // commit then fails, the caller gets the error with the info already written.
    if (result == CARD_RESULT_OK) fill_info(info, chan, handle);
    result = commit_after(chan, result);
    if (result != CARD_RESULT_OK) kLog.error("Failed to create file: {}", name);
    return result;
}

int32_t CARDCreateAsync(int32_t chan, const char* name, uint32_t size, CardFileInfo* info, CARDCallback callback) {
    if (bad_channel(chan)) return CARD_RESULT_FATAL;
    // CARDCreate has finished by the time finish is entered, so on success the callback can
    // already use the info.
    return finish(chan, CARDCreate(chan, name, size, info), callback);
}

int32_t CARDDelete(int32_t chan, const char* name) {
    if (bad_channel(chan)) return CARD_RESULT_FATAL;
    if (card_missing(chan)) return CARD_RESULT_NO_CARD;
    const int32_t result = commit_after(chan, card(chan).delete_name(name));
    if (result != CARD_RESULT_OK) kLog.error("Failed to delete file: {}", name);
    return result;
}

int32_t CARDDeleteAsync(int32_t chan, const char* name, CARDCallback callback) {
    if (bad_channel(chan)) return CARD_RESULT_FATAL;
    return finish(chan, CARDDelete(chan, name), callback);
}

// Does the same as CARDDelete, but finds the file by its number instead of its name.
int32_t CARDFastDelete(int32_t chan, int32_t file_no) {
    if (bad_channel(chan)) return CARD_RESULT_FATAL;
    if (card_missing(chan)) return CARD_RESULT_NO_CARD;
    const int32_t result = commit_after(chan, card(chan).delete_index(file_no));
    if (result != CARD_RESULT_OK) kLog.error("Failed to delete file at idx: {}", file_no);
    return result;
}

int32_t CARDFastDeleteAsync(int32_t chan, int32_t file_no, CARDCallback callback) {
    if (bad_channel(chan)) return CARD_RESULT_FATAL;
    return finish(chan, CARDFastDelete(chan, file_no), callback);
}

int32_t CARDOpen(int32_t chan, const char* name, CardFileInfo* info) {
    if (bad_channel(chan)) return CARD_RESULT_FATAL;
    if (card_missing(chan)) return CARD_RESULT_NO_CARD;
    CardFileHandle handle{-1, 0};
    const int32_t result = card(chan).open_name(name, handle);
    if (result != CARD_RESULT_OK) {
        // No file of that name is the answer a first save asks for before it creates one.
        if (result == CARD_RESULT_NO_FILE) kLog.debug("Failed to open file: {}", name);
        else kLog.error("Failed to open file: {}", name);
        return result;
    }
    // Reached only after a success; on failure the caller's info keeps its old contents.
    fill_info(info, chan, handle);
    return result;
}

int32_t CARDFastOpen(int32_t chan, int32_t file_no, CardFileInfo* info) {
    if (bad_channel(chan)) return CARD_RESULT_FATAL;
    if (card_missing(chan)) return CARD_RESULT_NO_CARD;
    CardFileHandle handle{-1, 0};
    const int32_t result = card(chan).open_index(file_no, handle);
    if (result != CARD_RESULT_OK) {
        kLog.error("Failed to open file at idx: {}", file_no);
        return result;
    }
    fill_info(info, chan, handle);
    return result;
}

int32_t CARDClose(CardFileInfo* info) {
    const int32_t chan = info->chan;
    if (bad_channel(chan)) return CARD_RESULT_FATAL;
    if (card_missing(chan)) return CARD_RESULT_NO_CARD;
    // The handle is rebuilt from the info for this call, and nothing is copied back, so the info
    // still holds its file number after the close.
    CardFileHandle handle{info->file_no, info->offset};
    const int32_t result = card(chan).close(handle);
    if (result != CARD_RESULT_OK) kLog.error("Failed to close file at idx: {}", info->file_no);
    return result;
}

int32_t CARDRead(CardFileInfo* info, void* buffer, int32_t length, int32_t offset) {
    const int32_t chan = info->chan;
    if (bad_channel(chan)) return CARD_RESULT_FATAL;
    if (card_missing(chan)) return CARD_RESULT_NO_CARD;
    CardFileHandle handle{info->file_no, info->offset};
    // The seek moves only the local handle. The info's own offset does not advance, so a caller
    // reading in pieces has to pass each offset itself.
    card(chan).seek(handle, offset, 0);
    // A negative length becomes huge and fails the range check.
    const int32_t result = card(chan).read(handle, buffer, static_cast<uint64_t>(static_cast<int64_t>(length)));
    if (result != CARD_RESULT_OK) kLog.error("Failed to read {} bytes from card", length);
    return result;
}

int32_t CARDReadAsync(CardFileInfo* info, void* buffer, int32_t length, int32_t offset, CARDCallback callback) {
    // There is no channel check here, so unlike most Async forms this one runs the callback for a
    // bad channel too, with CARD_RESULT_FATAL.
    return finish(info->chan, CARDRead(info, buffer, length, offset), callback);
}

int32_t CARDWrite(CardFileInfo* info, const void* data, int32_t length, int32_t offset) {
    const int32_t chan = info->chan;
    if (bad_channel(chan)) return CARD_RESULT_FATAL;
    if (card_missing(chan)) return CARD_RESULT_NO_CARD;
    CardFileHandle handle{info->file_no, info->offset};
    card(chan).seek(handle, offset, 0);
    // Each successful write is followed by a commit, so many small writes mean as many commits.
    // The length is widened with its sign, as in CARDRead: -1 becomes 18446744073709551615.
    const int32_t result =
        commit_after(chan, card(chan).write(handle, data, static_cast<uint64_t>(static_cast<int64_t>(length))));
    if (result != CARD_RESULT_OK) kLog.error("Failed to write {} bytes to card", length);
    return result;
}

int32_t CARDWriteAsync(CardFileInfo* info, const void* data, int32_t length, int32_t offset,
                       CARDCallback callback) {
    return finish(info->chan, CARDWrite(info, data, length, offset), callback);
}

int32_t CARDFormat(int32_t chan) {
    if (bad_channel(chan)) return CARD_RESULT_FATAL;
    if (card_missing(chan)) return CARD_RESULT_NO_CARD;
    return card(chan).format(static_cast<uint16_t>(chan), 128, 0);
}

int32_t CARDFormatAsync(int32_t chan, CARDCallback callback) {
    if (bad_channel(chan)) return CARD_RESULT_FATAL;
    return finish(chan, CARDFormat(chan), callback);
}

// Either output may be null. The figures are handed over first and the answer is the card's check,
// so they are written even when that check reports an error.
int32_t CARDFreeBlocks(int32_t chan, int32_t* bytes_free, int32_t* files_free) {
    if (bad_channel(chan)) return CARD_RESULT_FATAL;
    if (card_missing(chan)) return CARD_RESULT_NO_CARD;
    int32_t bytes = 0, files = 0;
    card(chan).free_space(bytes, files);
    if (bytes_free != nullptr) *bytes_free = bytes;
    if (files_free != nullptr) *files_free = files;
    return card(chan).check();
}

int32_t CARDGetEncoding(int32_t chan, uint16_t* encoding) {
    if (bad_channel(chan)) return CARD_RESULT_FATAL;
    if (card_missing(chan)) return CARD_RESULT_NO_CARD;
    // The 0 is what the caller sees if the card does not supply a value.
    uint16_t value = 0;
    card(chan).encoding(value);
    if (encoding != nullptr) *encoding = value;
    return CARD_RESULT_OK;
}

// No result of an earlier call is remembered; the card is checked afresh each time.
int32_t CARDGetResultCode(int32_t chan) { return CARDCheck(chan); }

int32_t CARDGetSectorSize(int32_t chan, uint32_t* size) {
    if (bad_channel(chan)) return CARD_RESULT_FATAL;
    if (card_missing(chan)) return CARD_RESULT_NO_CARD;
    // The size is the same constant for both backends and does not come from the card.
    if (size != nullptr) *size = kCardBlockSize;
    return CARD_RESULT_OK;
}

int32_t CARDGetSerialNo(int32_t chan, uint64_t* serial) {
    if (bad_channel(chan)) return CARD_RESULT_FATAL;
    if (card_missing(chan)) return CARD_RESULT_NO_CARD;
    uint64_t value = 0;
    card(chan).serial(value);
    if (serial != nullptr) *serial = value;
    return CARD_RESULT_OK;
}

int32_t CARDGetStatus(int32_t chan, int32_t file_no, CardStatus* status) {
    if (bad_channel(chan)) return CARD_RESULT_FATAL;
    if (card_missing(chan)) return CARD_RESULT_NO_CARD;
    // The card fills a local copy, so the caller's status changes only on success.
    CardStatus own{};
    const int32_t result = card(chan).status_index(file_no, own);
    if (result != CARD_RESULT_OK) {
        kLog.error("Failed to get status of file at idx: {}", file_no);
        return result;
    }
    *status = own;
    return CARD_RESULT_OK;
}

int32_t CARDSetStatus(int32_t chan, int32_t file_no, CardStatus* status) {
    if (bad_channel(chan)) return CARD_RESULT_FATAL;
    if (card_missing(chan)) return CARD_RESULT_NO_CARD;
    const CardStatus copy = *status;
    const int32_t result = commit_after(chan, card(chan).set_status_index(file_no, copy));
    if (result != CARD_RESULT_OK) kLog.error("Failed to set status of file at idx: {}", file_no);
    return result;
}

int32_t CARDSetStatusAsync(int32_t chan, int32_t file_no, CardStatus* status, CARDCallback callback) {
    if (bad_channel(chan)) return CARD_RESULT_FATAL;
    return finish(chan, CARDSetStatus(chan, file_no, status), callback);
}

int32_t CARDRename(int32_t chan, const char* old_name, const char* new_name) {
    if (bad_channel(chan)) return CARD_RESULT_FATAL;
    if (card_missing(chan)) return CARD_RESULT_NO_CARD;
    return commit_after(chan, card(chan).rename(old_name, new_name));
}

int32_t CARDRenameAsync(int32_t chan, const char* old_name, const char* new_name, CARDCallback callback) {
    if (bad_channel(chan)) return CARD_RESULT_FATAL;
    return finish(chan, CARDRename(chan, old_name, new_name), callback);
}

// There is nothing to mount, since CARDInit has already opened the cards. The work area and the
// callback are ignored, and a valid slot answers OK even if it has no card.
int32_t CARDMount(int32_t chan, void*, CARDCallback) {
    return bad_channel(chan) ? CARD_RESULT_FATAL : CARD_RESULT_OK;
}

int32_t CARDMountAsync(int32_t chan, void*, CARDCallback, CARDCallback attach_callback) {
    if (bad_channel(chan)) return CARD_RESULT_FATAL;
    // Only the attach callback is run, before this returns, and it carries the state of the card.
    // The return value is OK whatever that state is.
    if (g_state.cards[chan] && attach_callback != nullptr) attach_callback(chan, card(chan).check());
    return CARD_RESULT_OK;
}

// Unloads nothing: the card object stays in its slot and later calls can go on using it.
int32_t CARDUnmount(int32_t chan) { return bad_channel(chan) ? CARD_RESULT_FATAL : CARD_RESULT_NO_CARD; }

// Answers 1 or 0 for a valid slot rather than a result code. Any probe result other than "no card"
// counts as present, including an error.
int32_t CARDProbe(int32_t chan) {
    if (bad_channel(chan)) return CARD_RESULT_FATAL;
    if (!g_state.cards[chan]) return 0;
    CardProbeResult probe{};
    card(chan).probe(probe, g_state.paths[chan]);
    return probe.result != CARD_RESULT_NO_CARD ? 1 : 0;
}

int32_t CARDProbeEx(int32_t chan, int32_t* memory_size, int32_t* sector_size) {
    if (bad_channel(chan)) return CARD_RESULT_FATAL;
    if (!g_state.cards[chan]) return CARD_RESULT_NO_CARD;
    CardProbeResult probe{};
    card(chan).probe(probe, g_state.paths[chan]);
    // The sizes are passed on whatever the probe's result is; only a slot without a card object
    // returns before they are written.
    if (memory_size != nullptr) *memory_size = probe.memory_size_mbit;
    if (sector_size != nullptr) *sector_size = probe.sector_size;
    return probe.result;
}

int32_t CARDGetModeFlag() { return g_state.mode_flag; }

// Returns the previous flag. Any value other than 0 is stored as 1, so after setting 5 the flag
// reads 1.
int32_t CARDSetModeFlag(int32_t value) {
    const int32_t old = g_state.mode_flag;
    g_state.mode_flag = value != 0 ? 1 : 0;
    return old;
}

// Does nothing before CARDInit, when there are no cards yet. The codes go to the card alone; the
// paths and the stored disc code stay as they are.
void CARDSetGameCode(int32_t chan, const char* game_code, const char* maker_code) {
    if (bad_channel(chan) || !g_state.cards[chan]) return;
    card(chan).set_game(game_code);
    card(chan).set_maker(maker_code);
}

int32_t CARDGetAttributes(int32_t chan, int32_t, uint8_t*) { return stub(chan, "CARDGetAttributes"); }
int32_t CARDGetMemSize(int32_t chan, uint16_t*) { return stub(chan, "CARDGetMemSize"); }
int32_t __CARDGetStatusEx(int32_t chan, int32_t, void*) { return stub(chan, "__CARDGetStatusEx"); }
int32_t CARDSetAttributes(int32_t chan, int32_t, uint8_t) { return stub(chan, "CARDSetAttributes"); }
int32_t CARDSetAttributesAsync(int32_t chan, int32_t, uint8_t, CARDCallback) {
    return stub(chan, "CARDSetAttributesAsync");
}
int32_t __CARDSetStatusEx(int32_t chan, int32_t, void*) { return stub(chan, "__CARDSetStatusEx"); }

int32_t CARDGetXferredBytes(int32_t chan) {
    if (bad_channel(chan)) return CARD_RESULT_FATAL;
    // Tested before the stub, which would otherwise answer OK for an empty slot.
    if (card_missing(chan)) return CARD_RESULT_NO_CARD;
    return stub(chan, "CARDGetXferredBytes");
}

int32_t CARDGetFastMode(int32_t chan) { return bad_channel(chan) ? CARD_RESULT_FATAL : CARD_RESULT_NO_CARD; }
int32_t CARDEraseSector(int32_t) { return CARD_RESULT_NO_CARD; }

// Returns the bytes needed, with the NUL, or 0 when there is no path. A caller can pass a null
// buffer to learn the size and then call again. A path of 12 bytes returns 13; a 12-byte buffer is
// then left as empty text while the return value is still 13.
size_t platform_card_path(const char* game_code, int32_t kind, int32_t slot, char* buffer, size_t size) {
    if (buffer != nullptr && size != 0) buffer[0] = '\0';
    if (slot < 0 || slot > 1 || (kind != 1 && kind != 2)) return 0;
    // kind counts 1 for a GCI folder and 2 for a raw image, while the backend uses 0 for the raw
    // image, so the two are matched here.
    const int32_t backend_kind = g_state.backend == 1 ? 1 : 2;
    fs::path path;
    // The path in use answers only for the kind that is running. For the other kind, or before
    // CARDInit, the answer is where such a card would be by default.
    if (g_state.initialised && !g_state.paths[slot].empty() && backend_kind == kind) path = g_state.paths[slot];
    else path = card_default_path(base_folder(), game_code ? game_code : "", kind == 1 ? 1 : 0, slot);
    const std::string text = io_path_text(path);
    if (text.empty()) return 0;
    if (buffer != nullptr && size >= text.size() + 1) std::memcpy(buffer, text.c_str(), text.size() + 1);
    return text.size() + 1;
}

// Opens the card again from the path it already has, so that it takes up what is on disk now. If
// the open fails, the answer is false and the card has already been closed.
bool platform_card_reload(int32_t slot) {
    if (!g_state.initialised || slot < 0 || slot > 1 || !g_state.cards[slot] || g_state.paths[slot].empty())
        return false;
    card(slot).close_card();
    return card(slot).open(g_state.paths[slot]);
}

// Has to come before the paths are chosen and before CARDInit, because cards and paths that
// already exist are not remade for the new value.
void platform_card_set_backend(int32_t value) { g_state.backend = value; }

// Follows the same size rule as platform_card_path: the bytes needed with the NUL, and a copy only
// when the buffer holds them all. A null argument or an empty name from gci_file_name gives 0.
size_t platform_card_gci_name(const char* game_code, const char* maker_code, const char* file_name, char* buffer,
                              size_t size) {
    if (buffer != nullptr && size != 0) buffer[0] = '\0';
    if (game_code == nullptr || maker_code == nullptr || file_name == nullptr) return 0;
    const std::string name = gci_file_name(game_code, maker_code, file_name);
    if (name.empty()) return 0;
    if (buffer != nullptr && size >= name.size() + 1) std::memcpy(buffer, name.c_str(), name.size() + 1);
    return name.size() + 1;
}
