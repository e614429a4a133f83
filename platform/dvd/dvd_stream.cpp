/*
 * Answers the streaming commands and drive queries without reading disc data. The asynchronous
 * streaming calls go through refuse_stream, which fills in the handle and completes it with
 * kDvdResultRefused on the spot, so they are not queued for the worker. Their synchronous forms
 * ignore the handle and return a constant. An inquiry zeroes the caller's block, and the raw seek
 * moves the shared whole-disc source directly.
 */
#include "platform/dvd/dvd_stream.h"

#include <cstring>

#include "platform/dvd/dvd_worker.h"

using platform::dvd::impl::dvd_complete;
using platform::dvd::impl::whole_disc_source;

namespace {

// The info block given to an inquiry must hold at least this many bytes.
constexpr uint32_t kInquiryBytes = 32;

// A streaming command: refused at once, unless the handle is missing or busy.
int32_t refuse_stream(DvdFileHandle* handle, uint32_t command, DvdCallback callback) {
    // A busy or waiting handle still belongs to an earlier request, so its fields are left alone
    // and the new callback is not called.
    if (handle == nullptr || handle->state == kDvdStateBusy || handle->state == kDvdStateWaiting) return 0;
    handle->command = command;
    handle->length = 0;
    handle->offset = 0;
    handle->on_complete = callback;
    dvd_complete(handle, kDvdResultRefused);
    return 1;
}

}  // namespace

int32_t DVDCancelStreamAsync(DvdFileHandle* handle, DvdCallback callback) {
    return refuse_stream(handle, kDvdCommandCancelStream, callback);
}
int32_t DVDCancelStream(DvdFileHandle*) { return kDvdResultRefused; }

int32_t DVDStopStreamAtEndAsync(DvdFileHandle* handle, DvdCallback callback) {
    return refuse_stream(handle, kDvdCommandStopStreamAtEnd, callback);
}
int32_t DVDStopStreamAtEnd(DvdFileHandle*) { return 0; }

int32_t DVDGetStreamErrorStatusAsync(DvdFileHandle* handle, DvdCallback callback) {
    return refuse_stream(handle, kDvdCommandStreamErrorStatus, callback);
}
// Returns 0, while the asynchronous form completes with -2.
int32_t DVDGetStreamErrorStatus(DvdFileHandle*) { return 0; }

int32_t DVDGetStreamPlayAddrAsync(DvdFileHandle* handle, DvdCallback callback) {
    return refuse_stream(handle, kDvdCommandStreamPlayAddress, callback);
}
int32_t DVDGetStreamPlayAddr(DvdFileHandle*) { return 0; }

int32_t DVDGetStreamLengthAsync(DvdFileHandle* handle, DvdCallback callback) {
    return refuse_stream(handle, kDvdCommandStreamLength, callback);
}
int32_t DVDGetStreamLengthAsyncWithFlag(DvdFileHandle* handle, DvdCallback callback, uint32_t) {
    return refuse_stream(handle, kDvdCommandStreamLength, callback);
}
int32_t DVDGetStreamLength(DvdFileHandle*) { return kDvdResultRefused; }

int32_t DVDInquiryAsync(DvdFileHandle* record, void* info, DvdCallback callback) {
    if (info != nullptr) std::memset(info, 0, kInquiryBytes);
    // With a record the callback travels in on_complete; without one it is called directly with a
    // null handle.
    if (record != nullptr) {
        record->on_complete = callback;
        dvd_complete(record, 0);
    } else if (callback != nullptr) {
        callback(0, nullptr);
    }
    return 1;
}

int32_t DVDInquiry(DvdFileHandle*, void* info) {
    if (info != nullptr) std::memset(info, 0, kInquiryBytes);
    return 0;
}

// Returns 1 even when the seek fails, so only the callback tells the outcome. A negative offset
// fails without reaching the source.
int32_t DVDSeekRawAsync(int32_t offset, DvdCallback callback) {
    CommandDataBase* disc = whole_disc_source();
    const bool ok = disc != nullptr && offset >= 0 && disc->seek(offset, 0) >= 0;
    if (callback != nullptr) callback(ok ? 0 : kDvdResultFailed, nullptr);
    return 1;
}
