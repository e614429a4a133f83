// The sound packs and the driver's transfers: disc reads that convert the packs'
// headers to host order, ARAM copies, the completion queue through which their
// callbacks arrive one AX frame later, and the bank loader. Main thread only.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/audio/ax.h"
#include "platform/base/byte_order.h"
#include "platform/dvd/dvd_tree.h"
#include "port/core/src/sound/snd_driver.h"
#include "port/core/src/sound/snd_internal.h"

namespace {

// Capacity of the completion ring. push_completion aborts the program when a 65th entry arrives
// before a drain.
constexpr uint32_t kCompletionSlots = 64;
// A pack header is one 32-bit offset per entry. snd_convert_read compares a read's size with these
// constants, so a header read of another size would stay in disc byte order.
constexpr int32_t kGroupPackHeaderBytes = kSndGroupBanks * 4;
constexpr int32_t kStreamPackHeaderBytes = kSndPackStreams * 4;
constexpr int32_t kBankHeaderBytes = static_cast<int32_t>(sizeof(SndBankHeader));
constexpr int32_t kStreamHeaderBytes = static_cast<int32_t>(sizeof(SndStreamHeader));
constexpr uint32_t kBankArqOwner = 0x3100003;
constexpr const char* kGroupPackDir = "/sd_intr/";
constexpr const char* kGroupPackName = "grp.pac";
constexpr const char* kStreamPackDir = "/sd_strm/";
constexpr const char* kStreamPackName = "str.pac";

// One queue entry for either kind of transfer. The fields of the other kind are left null or zero,
// so aram must be tested before a callback is called.
struct Completion {
    bool aram;
    ARQCallback aram_callback;
    ARQRequest* request;
    DvdCallback read_callback;
    int32_t result;
    DvdFileHandle* handle;
};

// The bank being loaded: its sound count is kept aside until all its data is in ARAM.
struct BankLoad {
    int32_t slot;
    // Byte offset of the bank's header inside grp.pac; the sample data follows the header
    // directly.
    uint32_t offset;
    uint32_t count;
    uint32_t total;
    // Bytes already copied to ARAM. The piece in flight is held in chunk and is added here only
    // once its copy has completed.
    uint32_t done;
    uint32_t chunk;
};

// The two header arrays are read destinations as well as storage: snd_convert_read recognises a
// pack header by their addresses.
struct PackState {
    uint32_t group_header[kSndGroupBanks];
    uint32_t stream_header[kSndPackStreams];
    Completion completions[kCompletionSlots];
    uint32_t completion_read = 0;
    uint32_t completion_count = 0;
    BankLoad bank{};
    uint32_t reads = 0;
    int64_t read_max_ns = 0;
    int64_t read_total_ns = 0;
};

PackState g_packs;

// The write position is derived from the read position and the count, so the two cannot drift
// apart. With completion_read 62 and 3 entries queued, the new one goes to (62 + 3) % 64 = 1.
void push_completion(const Completion& c) {
    if (g_packs.completion_count == kCompletionSlots) {
        std::fprintf(stderr, "[audio] completion queue overflow\n");
        std::abort();
    }
    g_packs.completions[(g_packs.completion_read + g_packs.completion_count) % kCompletionSlots] = c;
    ++g_packs.completion_count;
}

// Goes through memcpy, so p needs no alignment. On a little-endian host a second call would undo
// the first, so each field must be converted exactly once per read.
void swap32_at(uint8_t* p) {
    const uint32_t v = platform::load_be32(p);
    std::memcpy(p, &v, 4);
}

void swap16_at(uint8_t* p) {
    const uint16_t v = platform::load_be16(p);
    std::memcpy(p, &v, 2);
}

// The count is in 32-bit words, not bytes.
void swap32_words(void* data, size_t count) {
    auto* p = static_cast<uint8_t*>(data);
    for (size_t i = 0; i < count; ++i) swap32_at(p + 4 * i);
}

// The staging areas in scratch memory. A bank's header and its sample chunks land at the same
// address, so the header has to be copied out before the first chunk is read.
uint8_t* bank_area() { return snd_scratch() + kSndScratchBankArea; }
uint8_t* stream_area() { return snd_scratch() + kSndScratchStreamArea; }

// Type 0 copies main memory to ARAM and any other type copies back. Nothing is copied, and false
// is returned, when aram_range gives no pointer for the range or the main address is 0.
bool aram_copy(uint32_t type, uintptr_t main_address, uint32_t aram_address, uint32_t length) {
    uint8_t* aram = aram_range(aram_address, length);
    if (aram == nullptr || main_address == 0) return false;
    auto* main = reinterpret_cast<uint8_t*>(main_address);
    if (type == 0) {
        std::memmove(aram, main, length);
    } else {
        std::memmove(main, aram, length);
    }
    return true;
}

// Shared by both pack headers, with the handle telling them apart. The flag means that the read
// has completed; the result is not looked at.
void header_read_done(int32_t, DvdFileHandle* handle) {
    SndDriverState& s = snd_state();
    if (handle == &s.group_pack) s.group_header_read = 1;
    if (handle == &s.stream_pack) s.stream_header_read = 1;
}

// ---- the bank loader ----------------------------------------------------------------

void bank_header_done(int32_t, DvdFileHandle*) {
    // The step is advanced only from the one this read left behind, so a callback that arrives in
    // another step releases the busy bit and changes nothing else.
    SndDriverState& s = snd_state();
    s.busy &= ~kSndBusyBank;
    if (s.group_step == 2) s.group_step = 3;
}

void bank_chunk_done(int32_t, DvdFileHandle*) {
    SndDriverState& s = snd_state();
    s.busy &= ~kSndBusyBank;
    if (s.group_step == 5) s.group_step = 6;
}

// Leaves the busy bits alone, because the ARAM copy in step 7 never sets one.
void bank_copy_done(void*) {
    SndDriverState& s = snd_state();
    if (s.group_step == 7) s.group_step = 8;
}

// Starts the next piece of the bank, at most kSndBlockBytes long. A bank of two and a half blocks
// takes three calls, the last one for half a block. The caller must make sure that done is below
// total.
void read_bank_chunk() {
    SndDriverState& s = snd_state();
    BankLoad& b = g_packs.bank;
    b.chunk = std::min<uint32_t>(b.total - b.done, kSndBlockBytes);
    s.busy |= kSndBusyBank;
    s.group_step = 5;
    // The file position skips the bank's header and the bytes already copied.
    snd_dvd_read(&s.group_data, bank_area(), static_cast<int32_t>(b.chunk),
                 static_cast<int32_t>(b.offset + kBankHeaderBytes + b.done), bank_chunk_done, 0);
}

}  // namespace

// ---- reads -----------------------------------------------------------------------------

void snd_convert_entry(uint8_t* entry) {
    // Works on one 96-byte sound entry. Bytes 0 to 7 and 84 to 95 are left as they were read.
    swap32_at(entry + 8);
    swap16_at(entry + 12);
    swap16_at(entry + 14);
    swap32_at(entry + 16);
    swap32_at(entry + 20);
    swap32_at(entry + 24);
    // 28 halfwords starting at byte 28 cover bytes 28 to 83.
    for (int i = 0; i < 28; ++i) swap16_at(entry + 28 + 2 * i);
}

void snd_bank_swap(SndBankHeader* header) {
    auto* bytes = reinterpret_cast<uint8_t*>(header);
    swap32_at(bytes);
    swap32_at(bytes + 4);
    // Entries start at byte 32 and are 96 bytes apart, so entry 2 is at 224. The whole table is
    // converted whatever the count says, since the count is checked only later, in step 3 of the
    // loader.
    for (int32_t i = 0; i < kSndBankSounds; ++i) snd_convert_entry(bytes + 32 + 96 * i);
}

void snd_stream_swap(SndStreamHeader* header) {
    auto* bytes = reinterpret_cast<uint8_t*>(header);
    // Only the word at byte 8 is converted ahead of the two channel entries, which sit at 32 and
    // 32 + 96 = 128.
    swap32_at(bytes + 8);
    snd_convert_entry(bytes + 32);
    snd_convert_entry(bytes + 128);
}

// Tells headers from sample data by size, destination and loader step, and converts them in place.
// The returned label is for the trace; null means that the bytes were left as read.
const char* snd_convert_read(const DvdFileHandle* handle, void* destination, int32_t size, int32_t offset) {
    SndDriverState& s = snd_state();
    auto* bytes = static_cast<uint8_t*>(destination);
    if (size == kGroupPackHeaderBytes && offset == 0 && destination == g_packs.group_header) {
        swap32_words(destination, kSndGroupBanks);
        return "grp.pac header";
    }
    if (size == kStreamPackHeaderBytes && offset == 0 && destination == g_packs.stream_header) {
        swap32_words(destination, kSndPackStreams);
        return "str.pac header";
    }
    // Step 1 is accepted because the loader moves to step 2 only after snd_dvd_read has returned,
    // and the conversion runs inside that call. The step test also keeps a sample chunk of the
    // same size, read in step 5, from being swapped.
    if (size == kBankHeaderBytes && destination == bank_area() && (s.group_step == 1 || s.group_step == 2)) {
        snd_bank_swap(reinterpret_cast<SndBankHeader*>(bytes));
        return "bank header";
    }
    // The 10 is kStepHeader in snd_stream.cpp and must change together with it. ev_stream is
    // range-checked first because it is -1 while no stream is loading.
    if (size == kStreamHeaderBytes && destination == stream_area() && handle == &s.stream_data &&
        s.ev_stream >= 0 && s.ev_stream < kSndStreamSlots && s.streams[s.ev_stream].load_step == 10) {
        snd_stream_swap(reinterpret_cast<SndStreamHeader*>(bytes));
        return "stream header";
    }
    return nullptr;
}

int32_t snd_dvd_read(DvdFileHandle* handle, void* destination, int32_t size, int32_t offset, DvdCallback callback,
                     int32_t) {
    // Computed in 64 bits, and negative when the offset lies past the end of the file.
    const int64_t available = int64_t{handle->file_length} - offset;
    // With a file of 100000 bytes, offset 99000 and size 4096, n is 1000 and the other 3096 bytes
    // are zeroed below. At offset 100500 n is 0, the disc is not touched and the whole destination
    // becomes zeros. The size must not be negative, or the clamp's bounds would cross.
    const int32_t n = static_cast<int32_t>(std::clamp<int64_t>(std::min<int64_t>(size, available), 0, size));
    int32_t result = 0;
    if (n > 0) {
        const auto start = std::chrono::steady_clock::now();
        // The read blocks here, and its time goes into the statistics. Only the callback is
        // deferred.
        result = DVDReadSync(handle, destination, n, offset);
        const int64_t ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
        g_packs.read_total_ns += ns;
        g_packs.read_max_ns = std::max(g_packs.read_max_ns, ns);
    }
    const char* label = nullptr;
    // After a negative result the destination is neither padded nor converted. Padding comes
    // before the conversion so that a header cut short is still converted over its full size.
    if (result >= 0) {
        if (n < size) std::memset(static_cast<uint8_t*>(destination) + n, 0, static_cast<size_t>(size - n));
        label = snd_convert_read(handle, destination, size, offset);
    }
    ++g_packs.reads;
    if (snd_trace_level() >= 1)
        std::printf("[snd] dvd read %d bytes at %d -> %p result %d%s%s (AX frame %u)\n", size, offset, destination,
                    result, label != nullptr ? " " : "", label != nullptr ? label : "", ax_frame_count());
    // Queued for failed reads too, with the negative result, because the loaders' callbacks are
    // what clears their busy bits.
    if (callback != nullptr) push_completion({false, nullptr, nullptr, callback, result, handle});
    return 1;
}

// The loaders ask this before each step that follows an open, and stay on the step while it is
// false.
bool snd_read_settled(const DvdFileHandle* handle) {
    const int32_t state = DVDHandleState(handle);
    return state != kDvdStateFailed && state != 4 && state != 5 && state != 6 && state != 11;
}

// ---- ARAM ------------------------------------------------------------------------------

void ARStartDMA(uint32_t type, uintptr_t main_address, uint32_t aram_address, uint32_t length) {
    // Copies at once and reports no completion. A refused range shows up only in the trace.
    if (!aram_copy(type, main_address, aram_address, length) && snd_trace_level() >= 1)
        std::printf("[snd] ARStartDMA outside ARAM: aram 0x%X length 0x%X\n", aram_address, length);
}

void ARQPostRequest(ARQRequest* request, uint32_t owner, uint32_t type, uint32_t priority, uintptr_t source,
                    uintptr_t destination, uint32_t length, ARQCallback callback) {
    // The record is filled in for the caller; the copy below works from the arguments. The pointer
    // itself is queued for the callback, so the request has to stay alive until the drain.
    if (request != nullptr) *request = {owner, type, priority, length, source, destination};
    // The ARAM address is the destination for type 0 and the source otherwise.
    const uint32_t aram_address = static_cast<uint32_t>(type == 0 ? destination : source);
    const uintptr_t main_address = type == 0 ? source : destination;
    const bool copied = aram_copy(type, main_address, aram_address, length);
    if (snd_trace_level() >= 1)
        std::printf("[snd] ARQ %s %u bytes, aram 0x%X%s (AX frame %u)\n", type == 0 ? "to ARAM" : "from ARAM", length,
                    aram_address, copied ? "" : " (outside ARAM)", ax_frame_count());
    // The data has already moved, and only the notice waits. It is queued after a refused copy as
    // well, so a loader that waits for it still advances.
    if (callback != nullptr) push_completion({true, callback, request, nullptr, 0, nullptr});
}

void snd_completion_drain() {
    // Callbacks may queue new completions; those wait for the next frame.
    uint32_t due = g_packs.completion_count;
    // The second test covers a callback that empties the queue, as snd_open_packs does by setting
    // the count to 0.
    while (due-- > 0 && g_packs.completion_count > 0) {
        // The entry is copied out and removed before the call, because the callback may push a new
        // completion into the slot just freed.
        const Completion c = g_packs.completions[g_packs.completion_read];
        g_packs.completion_read = (g_packs.completion_read + 1) % kCompletionSlots;
        --g_packs.completion_count;
        if (c.aram) {
            c.aram_callback(c.request);
        } else {
            c.read_callback(c.result, c.handle);
        }
    }
}

uint32_t snd_completion_pending() { return g_packs.completion_count; }
uint32_t snd_dvd_read_count() { return g_packs.reads; }
// Nanoseconds to milliseconds: 2500000 ns gives 2.5.
float snd_dvd_read_max_ms() { return static_cast<float>(static_cast<double>(g_packs.read_max_ns) * 1e-6); }
float snd_dvd_read_total_ms() { return static_cast<float>(static_cast<double>(g_packs.read_total_ns) * 1e-6); }

// ---- packs -----------------------------------------------------------------------------

int32_t snd_pack_entry(const char* directory, const char* name) {
    // Longer paths are cut to 71 characters. The callers take a negative entry to mean that the
    // file was not found.
    char path[72];
    std::snprintf(path, sizeof path, "%s%s", directory, name);
    return DVDPathToEntry(path);
}

void snd_open_packs() {
    SndDriverState& s = snd_state();
    // Emptying the queue drops callbacks of earlier transfers, which would otherwise arrive in the
    // middle of the new start.
    g_packs.completion_read = 0;
    g_packs.completion_count = 0;
    g_packs.bank = BankLoad{};
    std::memset(g_packs.group_header, 0, sizeof g_packs.group_header);
    std::memset(g_packs.stream_header, 0, sizeof g_packs.stream_header);
    const int32_t group_entry = snd_pack_entry(kGroupPackDir, kGroupPackName);
    const int32_t stream_entry = snd_pack_entry(kStreamPackDir, kStreamPackName);
    // A missing pack leaves its handle empty: the header read gives zeros.
    if (group_entry >= 0) snd_dvd_open(group_entry, &s.group_pack);
    if (stream_entry >= 0) snd_dvd_open(stream_entry, &s.stream_pack);
    snd_dvd_read(&s.group_pack, g_packs.group_header, kGroupPackHeaderBytes, 0, header_read_done, 0);
    snd_dvd_read(&s.stream_pack, g_packs.stream_header, kStreamPackHeaderBytes, 0, header_read_done, 0);
}

// Handles are reused from one load to the next; a non-null source marks one that is still open and
// must be closed first.
void snd_dvd_open(int32_t entry, DvdFileHandle* handle) {
    if (handle->source != nullptr) DVDCloseFile(handle);
    DVDOpenEntry(entry, handle);
}

void snd_close_packs() {
    SndDriverState& s = snd_state();
    for (DvdFileHandle* h : {&s.group_pack, &s.stream_pack, &s.group_data, &s.stream_data}) {
        if (h->source != nullptr) DVDCloseFile(h);
    }
}

// A key out of range gives 0, which is also what every key gives until the pack's header has been
// read.
uint32_t snd_stream_pack_offset(int32_t key) {
    return key >= 0 && key < kSndPackStreams ? g_packs.stream_header[key] : 0;
}

// Returns 1 when the bank is already there or its load has been queued, and 0 when the request is
// refused. The group's state and fades are reset in both of the successful cases.
int32_t snd_group_request(int32_t slot, int32_t bank_id) {
    if (slot < 0 || slot >= kSndGroupSlots) return 0;
    SndCritical section;
    SndDriverState& s = snd_state();
    SndGroup& g = s.groups[slot];
    g.state = 0;
    for (SndFade& fade : g.fades) snd_fade_reset(fade, kSndLevelMax);
    const bool loaded = s.banks[slot].count != 0;
    if ((loaded && g.bank_id == bank_id) || (!loaded && bank_id == -1)) return 1;
    if (bank_id < 0 || bank_id >= kSndGroupBanks) return 0;
    // One place in the ring stays unused, so that equal indices can only mean an empty ring.
    if ((s.greq_write + 1) % kSndGroupRequests == s.greq_read) return 0;
    // A zero count marks the bank as unloaded from now on, before the loader begins to overwrite
    // its ARAM.
    s.banks[slot].count = 0;
    g.bank_id = bank_id;
    g.file = snd_pack_entry(kGroupPackDir, kGroupPackName);
    if (g.file < 0) return 0;
    // The offset is taken from the pack's header now, so the header must have arrived before a
    // bank is requested.
    s.group_requests[s.greq_write] = {slot, g.file, g_packs.group_header[bank_id]};
    s.greq_write = (s.greq_write + 1) % kSndGroupRequests;
    return 1;
}

// Takes at most one step per call. The steps run 1, 2, 3, then 5, 6, 7, 8 for each chunk; the
// completions make the moves 2 to 3, 5 to 6 and 7 to 8. Step 0 is idle.
void snd_group_loader_step() {
    SndDriverState& s = snd_state();
    // Any busy bit holds the loader back, including the one of a stream read.
    if (s.busy != 0 || s.group_step == 0) return;
    if (s.group_step >= 2 && !snd_read_settled(&s.group_data)) return;
    BankLoad& b = g_packs.bank;
    switch (s.group_step) {
    case 1: {
        const SndGroupRequest& r = s.group_requests[s.greq_read];
        // The request stays at the head of the ring until the bank is finished or refused.
        b = BankLoad{r.slot, r.offset, 0, 0, 0, 0};
        snd_dvd_open(r.file, &s.group_data);
        s.busy |= kSndBusyBank;
        snd_dvd_read(&s.group_data, bank_area(), kBankHeaderBytes, static_cast<int32_t>(r.offset), bank_header_done,
                     0);
        s.group_step = 2;
        break;
    }
    case 3: {
        SndBankHeader& bank = s.banks[b.slot];
        std::memcpy(&bank, bank_area(), sizeof bank);
        const SndGroup& g = s.groups[b.slot];
        // A bank larger than its slot's ARAM, or claiming more sounds than the header
        // holds, is left unloaded rather than copied over its neighbours.
        if (bank.size > g.aram_size || bank.count > static_cast<uint32_t>(kSndBankSounds)) {
            std::fprintf(stderr, "[snd] bank %d refused: %u bytes of samples for an ARAM slot of %u, %u sounds\n",
                         g.bank_id, bank.size, g.aram_size, bank.count);
            bank.count = 0;
            s.greq_read = (s.greq_read + 1) % kSndGroupRequests;
            s.group_step = 0;
            break;
        }
        // The header is already in place but the samples are not, so the count is hidden until
        // step 8 restores it.
        b.count = bank.count;
        bank.count = 0;
        b.total = bank.size;
        b.done = 0;
        // Without samples there is nothing to copy. Step 8 then adds a chunk of 0 and publishes
        // the count.
        if (b.total == 0) {
            s.group_step = 8;
            break;
        }
        read_bank_chunk();
        break;
    }
    case 6:
        s.group_step = 7;
        ARQPostRequest(&s.bank_arq, kBankArqOwner, 0, 0, reinterpret_cast<uintptr_t>(bank_area()),
                       s.groups[b.slot].aram_base + b.done, b.chunk, bank_copy_done);
        break;
    case 8:
        // The chunk counts as done only now that it is in ARAM. The staging area is free again for
        // the next one.
        b.done += b.chunk;
        b.chunk = 0;
        if (b.done < b.total) {
            read_bank_chunk();
            break;
        }
        // Restoring the count is what makes the bank loaded, so it comes after the last chunk.
        s.banks[b.slot].count = b.count;
        s.greq_read = (s.greq_read + 1) % kSndGroupRequests;
        s.group_step = 0;
        break;
    default: break;
    }
}
