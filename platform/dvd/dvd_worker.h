#pragma once
// The DVD worker's request cycle, shared by the file API and the disc module.
//
// Threads: as in dvd_file.h.
#include "platform/dvd/dvd_file.h"

namespace platform::dvd::impl {

CommandDataBase* whole_disc_source();

// Sets a request's command, buffer, length and offset, clears `transferred`, sets
// `on_complete` and marks the handle busy.
void dvd_prepare(DvdFileHandle* handle, uint32_t command, void* buffer, int32_t length, int32_t offset,
                 DvdCallback on_complete);
// Queues the request, or runs it at once on this thread when no worker runs.
void dvd_submit(DvdFileHandle* handle);
// Waits until the handle's request has ended (or the worker stopped).
void dvd_wait(DvdFileHandle* handle);
// Ends a request with a result: state and `transferred` from it, then `on_complete`.
void dvd_complete(DvdFileHandle* handle, int32_t result);
// A queued request ends with -6; an executing one is marked and waited for. True
// when the handle had a request in either place.
bool dvd_cancel_queued_or_running(DvdFileHandle* handle);
// As above; an idle handle only takes the cancelled state.
void dvd_cancel_one(DvdFileHandle* handle);

}  // namespace platform::dvd::impl
