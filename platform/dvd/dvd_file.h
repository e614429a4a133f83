#pragma once
// The console's disc file API over the open disc: files opened by path or entry
// number into caller-owned handles, reads served in order by one worker thread,
// cancels, and the streaming commands, which this drive refuses.
//
// Threads: every call from the main thread. Queued requests run on the DVD worker
// thread, which calls the data sources and the completion callbacks; requests
// submitted while no worker runs execute on the calling thread.
#include <cstdint>

#include "platform/dvd/disc_image/nod.h"
#include "platform/dvd/dvd_disc.h"

struct DvdFileHandle;
using DvdCallback = void (*)(int32_t result, DvdFileHandle* handle);

enum DvdCommand : uint32_t {
    kDvdCommandRead = 1,
    kDvdCommandSeek = 2,
    kDvdCommandReadAlt = 4,
    kDvdCommandPrepareStream = 6,
};

enum DvdState : int32_t {
    kDvdStateFailed = -1,
    kDvdStateIdle = 0,
    kDvdStateBusy = 1,
    kDvdStateWaiting = 2,
    kDvdStateRefused = 9,
    kDvdStateCancelled = 10,
};

inline constexpr int32_t kDvdResultFailed = -1;
inline constexpr int32_t kDvdResultRefused = -2;
inline constexpr int32_t kDvdResultCancelled = -6;

// A file's data: the disc's bytes through the disc-image library, or a mod's
// replacement through its callbacks.
class CommandDataBase {
public:
    explicit CommandDataBase(void* handle) : handle_(handle) {}
    CommandDataBase(const CommandDataBase&) = delete;
    CommandDataBase& operator=(const CommandDataBase&) = delete;
    virtual ~CommandDataBase() = default;
    // Bytes read, 0 at the end, negative on error.
    virtual int64_t read(void* buffer, int64_t length) = 0;
    // The new position, negative on error; whence 0 is from the start.
    virtual int64_t seek(int64_t offset, int32_t whence) = 0;

protected:
    void* handle_;
};

class CommandDataNod final : public CommandDataBase {
public:
    explicit CommandDataNod(NodHandle* handle) : CommandDataBase(handle) {}
    ~CommandDataNod() override;
    int64_t read(void* buffer, int64_t length) override;
    int64_t seek(int64_t offset, int32_t whence) override;
};

class CommandDataOverlay final : public CommandDataBase {
public:
    explicit CommandDataOverlay(void* handle) : CommandDataBase(handle) {}
    ~CommandDataOverlay() override;
    int64_t read(void* buffer, int64_t length) override;
    int64_t seek(int64_t offset, int32_t whence) override;
};

struct DvdFileHandle {
    uint32_t command;
    int32_t state;
    uint32_t offset;
    uint32_t length;
    void* buffer;
    uint32_t transferred;   // 0 at the start of every request
    DvdCallback on_complete;
    CommandDataBase* source;   // null while nothing is open
    uint32_t file_start;       // always 0
    uint32_t file_length;      // callers may change it after the open
    DvdCallback on_file_complete;
};

void DVDStartup();
int32_t DVDOpenEntry(int32_t entry, DvdFileHandle* handle);
int32_t DVDOpenPath(const char* path, DvdFileHandle* handle);
int32_t DVDCloseFile(DvdFileHandle* handle);
int32_t DVDReadSync(DvdFileHandle* handle, void* buffer, int32_t length, int32_t offset);
int32_t DVDReadFileAsync(DvdFileHandle* handle, void* buffer, int32_t length, int32_t offset,
                         DvdCallback callback);
int32_t DVDReadBlockAsync(DvdFileHandle* handle, void* buffer, int32_t length, int32_t offset,
                          DvdCallback callback);
int32_t DVDReadAltAsync(DvdFileHandle* handle, void* buffer, int32_t length, int32_t offset,
                        DvdCallback callback);
int32_t DVDSeekBlockAsync(DvdFileHandle* handle, int32_t offset, DvdCallback callback);
int32_t DVDSeekFileAsync(DvdFileHandle* handle, int32_t offset, DvdCallback callback);
int32_t DVDSeekSync(DvdFileHandle* handle, int32_t offset);
int32_t DVDCancelFileAsync(DvdFileHandle* handle, DvdCallback callback);
int32_t DVDCancelFileSync(DvdFileHandle* handle);
int32_t DVDCancelQueueSync();
int32_t DVDCancelQueueAsync(DvdCallback callback);
int32_t DVDHandleState(const DvdFileHandle* handle);
int32_t DVDTransferredBytes(const DvdFileHandle* handle);
int32_t DVDDriveState();
int32_t DVDNoDisc();
int32_t DVDPrepareStreamAsync(DvdFileHandle* handle, uint32_t length, uint32_t offset, DvdCallback callback);
// Reads the plain disc image; the callback gets 0 on success, -1 on failure.
int32_t DVDReadRawAsync(void* buffer, int32_t length, int32_t offset, DvdCallback callback);

namespace platform::dvd {
// Whether the worker's thread runs (a disc is open and its worker not stopped).
bool dvd_worker_running();
}  // namespace platform::dvd

namespace platform::dvd::impl {

// The worker's life: started by a disc open, stopped by a close, a new open and
// process exit; queued requests end with -6 at a stop.
void dvd_worker_start();
void dvd_worker_stop();
void dvd_cancel_all();
// The whole-disc source that handles without a file read from; null without a disc.
void set_whole_disc_source(CommandDataBase* source);

}  // namespace platform::dvd::impl

// The disc identity entry points.
const DiscIdRecord* DVDDiscIdRecord();
int32_t DVDCopyDiscId(DiscIdRecord* out, DvdCallback callback);
int32_t DVDReadDiscIdAsync(DvdFileHandle* record, DiscIdRecord* out, DvdCallback callback);
// 1 when both identify the same disc: game codes (when both are set), maker codes,
// and disc number and version (0xFF on either side matches any).
int32_t DVDDiscIdMatches(const DiscIdRecord* a, const DiscIdRecord* b);
DiscIdRecord* DVDDiscIdMake(DiscIdRecord* out, const char* game_code, const char* maker_code, uint8_t disc_number,
                            uint8_t version);
// Stored and handed back; nothing reads them.
uint32_t DVDExchangeFlag1(uint32_t word);
uint32_t DVDExchangeFlag2(uint32_t word);
using DvdHook = int32_t (*)(int32_t zero, int32_t a, int32_t b, int32_t c);
DvdHook DVDSetHook(DvdHook hook);
DvdHook DVDClearHook();
int32_t DVDCallHook(int32_t a, int32_t b, int32_t c);
