#pragma once
// The DVD interface's audio streaming commands and drive queries. The disc image
// has no audio stream and no drive behind it: the streaming commands are refused
// (-2, state 9) and the queries answer zeros, as a drive without streaming would.
// Main thread only.
#include <cstdint>

#include "platform/dvd/dvd_file.h"

enum DvdStreamCommand : uint32_t {
    kDvdCommandCancelStream = 9,
    kDvdCommandStopStreamAtEnd = 10,
    kDvdCommandStreamErrorStatus = 11,
    kDvdCommandStreamPlayAddress = 12,
    kDvdCommandStreamLength = 15,
};

int32_t DVDCancelStreamAsync(DvdFileHandle* handle, DvdCallback callback);
int32_t DVDCancelStream(DvdFileHandle* handle);
int32_t DVDStopStreamAtEndAsync(DvdFileHandle* handle, DvdCallback callback);
int32_t DVDStopStreamAtEnd(DvdFileHandle* handle);
int32_t DVDGetStreamErrorStatusAsync(DvdFileHandle* handle, DvdCallback callback);
int32_t DVDGetStreamErrorStatus(DvdFileHandle* handle);
int32_t DVDGetStreamPlayAddrAsync(DvdFileHandle* handle, DvdCallback callback);
int32_t DVDGetStreamPlayAddr(DvdFileHandle* handle);
int32_t DVDGetStreamLengthAsync(DvdFileHandle* handle, DvdCallback callback);
int32_t DVDGetStreamLengthAsyncWithFlag(DvdFileHandle* handle, DvdCallback callback, uint32_t ignored);
int32_t DVDGetStreamLength(DvdFileHandle* handle);

// Drive information: 32 bytes, all zero here.
int32_t DVDInquiryAsync(DvdFileHandle* record, void* info, DvdCallback callback);
int32_t DVDInquiry(DvdFileHandle* record, void* info);

// Seeks the whole-disc source; the callback gets -1 without a disc or when the
// seek fails, else 0.
int32_t DVDSeekRawAsync(int32_t offset, DvdCallback callback);
