// The disc file API: opens, reads, seeks, cancels and the refused streaming
// commands, over the worker's request cycle.
//
// Threads: main thread; see dvd_file.h.
#include "platform/dvd/dvd_file.h"

#include <cstring>
#include <mutex>

#include "platform/base/log.h"
#include "platform/dvd/dvd_disc.h"
#include "platform/dvd/dvd_tree.h"
#include "platform/dvd/dvd_worker.h"

using namespace platform::dvd::impl;

namespace {

const platform::LogModule kLog{"platform::dvd"};

// A file-level request ends by handing its result to the caller's file callback.
void forward_to_file_callback(int32_t result, DvdFileHandle* handle) {
    if (handle->on_file_complete != nullptr) handle->on_file_complete(result, handle);
}

// Turns the state left by a finished request into a return value, so it is called after dvd_wait.
// Cancelled gives -6, any other state but idle gives -1, and idle gives done_value: the byte count
// for a read, 0 for a seek.
int32_t sync_result(const DvdFileHandle* handle, int32_t done_value) {
    if (handle->state == kDvdStateCancelled) return kDvdResultCancelled;
    if (handle->state != kDvdStateIdle) return kDvdResultFailed;
    return done_value;
}

// Returns 1 once the request is submitted, which says nothing of its outcome. While no worker
// runs, dvd_submit executes the request on the calling thread, so on_complete may have run before
// this returns. Buffer and length are passed on unchecked.
int32_t queue(DvdFileHandle* handle, uint32_t command, void* buffer, int32_t length, int32_t offset,
              DvdCallback on_complete) {
    if (handle == nullptr) return 0;
    dvd_prepare(handle, command, buffer, length, offset, on_complete);
    dvd_submit(handle);
    return 1;
}

}  // namespace

// The source owns its library handle, so deleting the source frees the file or, for the whole-disc
// source, the disc.
CommandDataNod::~CommandDataNod() {
    nod_free(static_cast<NodHandle*>(handle_));
}

int64_t CommandDataNod::read(void* buffer, int64_t length) {
    // A negative length is stopped before the cast, which would turn -1 into 2^64 - 1.
    return length < 0 ? -1 : nod_read(static_cast<NodHandle*>(handle_), buffer, uint64_t(length));
}

int64_t CommandDataNod::seek(int64_t offset, int32_t whence) {
    return nod_seek(static_cast<NodHandle*>(handle_), offset, whence);
}

CommandDataOverlay::~CommandDataOverlay() {
    // An exception that left this destructor would end the process, so a throwing callback is
    // caught and logged.
    try {
        const OverlayCallbacks* callbacks = overlay_callbacks();
        if (callbacks != nullptr && callbacks->close != nullptr) callbacks->close(handle_);
    } catch (...) {
        kLog.error("An overlay file's close callback threw; the file is dropped");
    }
}

int64_t CommandDataOverlay::read(void* buffer, int64_t length) {
    const OverlayCallbacks* callbacks = overlay_callbacks();
    return callbacks && callbacks->read ? callbacks->read(handle_, buffer, length) : -1;
}

int64_t CommandDataOverlay::seek(int64_t offset, int32_t whence) {
    const OverlayCallbacks* callbacks = overlay_callbacks();
    return callbacks && callbacks->seek ? callbacks->seek(handle_, offset, whence) : -1;
}

void DVDStartup() {}

int32_t DVDOpenEntry(int32_t entry, DvdFileHandle* handle) {
    if (handle == nullptr || !dvd_disc_is_open()) return 0;
    // Held until the return, because item points into the tree and is used down to the open.
    std::lock_guard lock(tree_lock());
    NodHandle* partition = dvd_data_partition();
    const DiscTreeEntry* item = tree_entry_locked(entry);
    if (partition == nullptr || item == nullptr || item->is_dir) return 0;
    // Overwrites the handle without looking at its old contents, so it may be uninitialised, but a
    // source still open in it must first be closed with DVDCloseFile. Failures above this line
    // leave the handle untouched; later ones leave it with a null source.
    std::memset(handle, 0, sizeof *handle);
    handle->file_length = item->extent;
    if (item->is_overlay) {
        const OverlayCallbacks* callbacks = overlay_callbacks();
        void* file = callbacks && callbacks->open ? callbacks->open(item->user, item->extent) : nullptr;
        if (file == nullptr) return 0;
        handle->source = new CommandDataOverlay(file);
    } else {
        NodHandle* file = nullptr;
        if (nod_partition_open_file(partition, uint32_t(item->entry), &file) != 0 || file == nullptr) return 0;
        handle->source = new CommandDataNod(file);
    }
    handle->state = kDvdStateIdle;
    return 1;
}

int32_t DVDOpenPath(const char* path, DvdFileHandle* handle) {
    int32_t entry = DVDPathToEntry(path);
    return entry < 0 ? 0 : DVDOpenEntry(entry, handle);
}

int32_t DVDCloseFile(DvdFileHandle* handle) {
    if (handle == nullptr) return 0;
    // The worker may still be reading through source, so the request is cancelled before the
    // delete. Closing again deletes a null pointer, which does nothing.
    dvd_cancel_queued_or_running(handle);
    delete handle->source;
    handle->source = nullptr;
    handle->state = kDvdStateIdle;
    return 1;
}

int32_t DVDReadSync(DvdFileHandle* handle, void* buffer, int32_t length, int32_t offset) {
    if (queue(handle, kDvdCommandRead, buffer, length, offset, nullptr) == 0) return kDvdResultFailed;
    dvd_wait(handle);
    // A read of 32 bytes that ends idle with 20 transferred returns 20.
    return sync_result(handle, int32_t(handle->transferred));
}

int32_t DVDReadFileAsync(DvdFileHandle* handle, void* buffer, int32_t length, int32_t offset,
                         DvdCallback callback) {
    if (handle == nullptr) return 0;
    // The caller's callback needs its own field, as on_complete is taken by
    // forward_to_file_callback.
    handle->on_file_complete = callback;
    return queue(handle, kDvdCommandRead, buffer, length, offset, forward_to_file_callback);
}

int32_t DVDReadBlockAsync(DvdFileHandle* handle, void* buffer, int32_t length, int32_t offset,
                          DvdCallback callback) {
    // Here callback itself is the request's on_complete, and on_file_complete is not set.
    return queue(handle, kDvdCommandRead, buffer, length, offset, callback);
}

int32_t DVDReadAltAsync(DvdFileHandle* handle, void* buffer, int32_t length, int32_t offset,
                        DvdCallback callback) {
    return queue(handle, kDvdCommandReadAlt, buffer, length, offset, callback);
}

int32_t DVDSeekBlockAsync(DvdFileHandle* handle, int32_t offset, DvdCallback callback) {
    return queue(handle, kDvdCommandSeek, nullptr, 0, offset, callback);
}

int32_t DVDSeekFileAsync(DvdFileHandle* handle, int32_t offset, DvdCallback callback) {
    if (handle == nullptr) return 0;
    handle->on_file_complete = callback;
    return queue(handle, kDvdCommandSeek, nullptr, 0, offset, forward_to_file_callback);
}

int32_t DVDSeekSync(DvdFileHandle* handle, int32_t offset) {
    if (queue(handle, kDvdCommandSeek, nullptr, 0, offset, nullptr) == 0) return kDvdResultFailed;
    dvd_wait(handle);
    return sync_result(handle, 0);
}

int32_t DVDCancelFileAsync(DvdFileHandle* handle, DvdCallback callback) {
    if (handle == nullptr) return 0;
    dvd_cancel_one(handle);
    // The callback gets 0 here, not kDvdResultCancelled, and runs on the calling thread;
    // DVDCancelQueueAsync passes -6 and a null handle.
    if (callback != nullptr) callback(0, handle);
    return 1;
}

int32_t DVDCancelFileSync(DvdFileHandle* handle) {
    if (handle != nullptr) dvd_cancel_one(handle);
    return 0;
}

int32_t DVDCancelQueueSync() {
    dvd_cancel_all();
    return 0;
}

int32_t DVDCancelQueueAsync(DvdCallback callback) {
    dvd_cancel_all();
    if (callback != nullptr) callback(kDvdResultCancelled, nullptr);
    return 1;
}

int32_t DVDHandleState(const DvdFileHandle* handle) {
    return handle ? handle->state : 0;
}

int32_t DVDTransferredBytes(const DvdFileHandle* handle) {
    return handle ? int32_t(handle->transferred) : 0;
}

int32_t DVDDriveState() {
    return dvd_disc_is_open() ? 0 : 4;
}

int32_t DVDNoDisc() {
    return dvd_disc_is_open() ? 0 : 1;
}

int32_t DVDPrepareStreamAsync(DvdFileHandle* handle, uint32_t length, uint32_t offset, DvdCallback callback) {
    if (handle == nullptr || handle->source == nullptr) return 0;
    // Length 0 means up to the end of the file: offset 0x6000 in a file of 0x8000 bytes gives
    // 0x2000.
    if (length == 0 && offset < handle->file_length) length = handle->file_length - offset;
    // Added in 64 bits, since 0xFFFFF000 + 0x2000 would wrap to 0x1000 in 32 bits and could pass
    // as in range. An offset equal to the file length is out of range too.
    if (offset >= handle->file_length || uint64_t(offset) + length > handle->file_length)
        kLog.fatal("DVDPrepareStreamAsync(): The area specified (offset(0x{:x}), length(0x{:x})) is out of the file",
                   offset, length);
    handle->on_file_complete = callback;
    if (handle->state == kDvdStateBusy || handle->state == kDvdStateWaiting) return 0;
    handle->command = kDvdCommandPrepareStream;
    handle->length = length;
    handle->offset = offset;
    handle->transferred = 0;
    handle->on_complete = forward_to_file_callback;
    // Completed here with -2 and never submitted to the worker.
    dvd_complete(handle, kDvdResultRefused);
    return 1;
}

// Reads on the calling thread despite its name, outside the request queue, and reports through the
// callback with a null handle; the return value is 1 even on failure.
int32_t DVDReadRawAsync(void* buffer, int32_t length, int32_t offset, DvdCallback callback) {
    CommandDataBase* disc = whole_disc_source();
    bool ok = false;
    if (disc != nullptr && length >= 0 && offset >= 0 && buffer != nullptr) {
        ok = length == 0 || disc->seek(offset, 0) >= 0;
        int64_t total = 0;
        while (ok && total < length) {
            int64_t got = disc->read(static_cast<uint8_t*>(buffer) + total, length - total);
            if (got < 0) ok = false;
            // Zero bytes means the end of the image: the loop stops with ok still true, so a read
            // cut short there reports 0.
            if (got <= 0) break;
            total += got;
        }
    }
    if (callback != nullptr) callback(ok ? 0 : kDvdResultFailed, nullptr);
    return 1;
}
