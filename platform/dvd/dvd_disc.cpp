/*
 * Keeps one disc image open at a time in g_disc and gives the other DVD code its partition,
 * identity and main.dol. An open goes from an SDL file stream to a library disc handle, then to
 * the data partition, the header's identity and the file tree, and starts the worker last, when
 * its sources are in place. A failure on the way runs release_disc, which also serves the close
 * and the replacement of an earlier disc. The readers at the end return pointers into this shared
 * state, not copies.
 */
#include "platform/dvd/dvd_disc.h"

#include <SDL3/SDL_iostream.h>

#include <cstdio>
#include <cstring>

#include "platform/card/card_api.h"
#include "platform/dvd/dvd_file.h"
#include "platform/dvd/dvd_main_dol.h"
#include "platform/dvd/dvd_tree.h"

namespace {

struct OpenDisc {
    NodHandle* disc = nullptr;
    NodHandle* partition = nullptr;
    CommandDataNod* whole_disc = nullptr;
    NodBytes dol{};
};

OpenDisc g_disc;
DiscIdRecord g_disc_id{};
char g_game_code[5] = {};
// Counts the discs opened, so that what is read once from a disc is read again from the next.
uint32_t g_discs_opened = 0;

// Loops because SDL may deliver fewer bytes than asked for. A read of zero bytes ends the loop at
// the end of the file and on an error alike, and the count so far is returned: 4096 bytes asked
// for 100 bytes before the end give 100.
int64_t stream_read_at(void* user, int64_t offset, void* buffer, uint64_t length) {
    auto* io = static_cast<SDL_IOStream*>(user);
    if (offset < 0 || io == nullptr || buffer == nullptr) return -1;
    if (SDL_SeekIO(io, offset, SDL_IO_SEEK_SET) < 0) return -1;
    uint64_t total = 0;
    while (total < length) {
        size_t got = SDL_ReadIO(io, static_cast<uint8_t*>(buffer) + total, length - total);
        if (got == 0) break;
        total += got;
    }
    return static_cast<int64_t>(total);
}

int64_t stream_size(void* user) {
    if (user == nullptr) return -1;
    Sint64 size = SDL_GetIOSize(static_cast<SDL_IOStream*>(user));
    return size < 0 ? -1 : size;
}

void stream_close(void* user) {
    if (user != nullptr) SDL_CloseIO(static_cast<SDL_IOStream*>(user));
}

// Works on a disc that opened only in part, and a second call frees no handle because g_disc is
// zeroed. The tree and the whole-disc source are dropped before the handles behind them are freed.
// g_game_code is left alone.
void release_disc() {
    platform::dvd::impl::tree_release();
    platform::dvd::impl::set_whole_disc_source(nullptr);
    if (g_disc.partition) nod_free(g_disc.partition);
    // The whole-disc source owns the disc handle once it exists.
    if (g_disc.whole_disc)
        delete g_disc.whole_disc;
    else if (g_disc.disc)
        nod_free(g_disc.disc);
    g_disc = {};
    std::memset(&g_disc_id, 0, sizeof g_disc_id);
}

}  // namespace

bool dvd_stream_open(const char* path, NodDiscStream* stream) {
    SDL_IOStream* io = path ? SDL_IOFromFile(path, "rb") : nullptr;
    if (io == nullptr) return false;
    *stream = {io, stream_read_at, stream_size, stream_close};
    return true;
}

bool dvd_open_disc(const char* path, char* error, size_t error_size) {
    char own_error[256];
    if (error == nullptr || error_size == 0) {
        error = own_error;
        error_size = sizeof own_error;
    }
    error[0] = 0;
    // Copies the text before release_disc, so that a message held by the library is read before
    // its handles go.
    auto refuse = [&](const char* text) {
        std::snprintf(error, error_size, "%s", text);
        release_disc();
        return false;
    };
    auto refuse_with_library_error = [&](const char* otherwise) {
        const char* text = nod_error_message();
        return refuse(text != nullptr ? text : otherwise);
    };
    if (path == nullptr) return refuse("No disc image was given.");
    // The worker reads through the sources that release_disc frees, so it stops first.
    platform::dvd::impl::dvd_worker_stop();
    release_disc();
    NodDiscStream stream;
    if (!dvd_stream_open(path, &stream)) return refuse("The disc image cannot be opened for reading.");
    NodDiscOptions options{0, 1};
    if (nod_disc_open_stream(&stream, &options, &g_disc.disc) != 0 || g_disc.disc == nullptr) {
        // With no handle returned, the library has not taken the stream over and it is closed
        // here; otherwise release_disc frees the handle.
        if (g_disc.disc == nullptr) stream.close(stream.user);
        return refuse_with_library_error("The file is not a disc image.");
    }
    g_disc.whole_disc = new CommandDataNod(g_disc.disc);
    if (nod_disc_open_partition_kind(g_disc.disc, kNodPartitionData, nullptr, &g_disc.partition) != 0 ||
        g_disc.partition == nullptr) {
        return refuse_with_library_error("The disc image has no data partition.");
    }
    uint8_t header[1024] = {};
    // A header that does not read is no reason to refuse: the open goes on with the identity
    // zeroed by release_disc.
    if (nod_disc_header(g_disc.disc, header) == 0) {
        std::memcpy(g_disc_id.game_code, header, 4);
        std::memcpy(g_disc_id.maker_code, header + 4, 2);
        g_disc_id.disc_number = header[6];
        g_disc_id.version = header[7];
        g_disc_id.streaming = header[8];
        g_disc_id.stream_buffer_size = header[9];
        std::memcpy(g_game_code, header, 4);
        g_game_code[4] = 0;
        platform::card::set_disc_game_code(g_game_code);
    }
    NodPartitionMeta meta{};
    // On failure dol stays empty, and platform_dvd_main_dol returns null with size 0.
    if (nod_partition_meta(g_disc.partition, &meta) == 0) g_disc.dol = meta.dol;
    platform::dvd::impl::tree_attach_partition(g_disc.partition);
    if (!dvd_tree_rebuild(error, error_size)) {
        release_disc();
        return false;
    }
    platform::dvd::impl::set_whole_disc_source(g_disc.whole_disc);
    platform::dvd::impl::dvd_worker_start();
    // Counted only after full success, so a refused image does not change the number.
    ++g_discs_opened;
    return true;
}

void dvd_close_disc() {
    platform::dvd::impl::dvd_worker_stop();
    release_disc();
}

NodHandle* dvd_data_partition() {
    return g_disc.partition;
}

bool dvd_disc_is_open() {
    return g_disc.disc != nullptr;
}

uint32_t dvd_discs_opened() {
    return g_discs_opened;
}

const DiscIdRecord* DVDGetCurrentDiskID() {
    return &g_disc_id;
}

const char* dvd_game_code_text() {
    return g_game_code;
}

const uint8_t* platform_dvd_main_dol(size_t* size_out) {
    if (size_out != nullptr) *size_out = g_disc.dol.data ? g_disc.dol.length : 0;
    return g_disc.dol.data;
}
