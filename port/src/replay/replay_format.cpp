/*
 * Reads and writes replay files: a header, then records framed as a type byte, a 16-bit data
 * length, the data and a CRC-32 over those three. Both readers check the header, walk the frames,
 * verify each check and pass the frame to a RecordReader, which gathers the replay and hands it
 * over in finish. replay_parse works on a file held in memory, while replay_read_summary reads one
 * record at a time. A record cut off by the file's end only marks the replay truncated; a wrong
 * check or bad content refuses it. ReplayBuffer builds the same frames for writing.
 */
#include "port/src/replay/replay_format.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/base/byte_order.h"
#include "port/src/replay/replay_names.h"
#include "port/src/system/os_services.h"
#include "port/src/system/text_wrap.h"
#include "port/src/versus/versus_text.h"

namespace {

// The kind of Stage record that holds one text with a 16-bit length in place of the two optional
// teams.
constexpr uint8_t kStageWholeSession = 1;

// A bounded reader over one record's data: reads past the end yield 0 (texts
// empty) and mark the record short.
struct Cursor {
    const uint8_t* data;
    size_t length;
    // Moves only after take has agreed, so it never passes length and the subtraction in take
    // cannot wrap.
    size_t at = 0;
    bool short_record = false;

    bool take(size_t n) {
        if (length - at < n) {
            // Jumping to the end makes every later read of a byte or more fail too, so a case can
            // read all its fields in a row and leave one test of short_record for the end.
            at = length;
            short_record = true;
            return false;
        }
        return true;
    }
    uint8_t u8() { return take(1) ? data[at++] : 0; }
    uint16_t u16() {
        if (!take(2)) return 0;
        at += 2;
        return platform::load_le16(data + at - 2);
    }
    uint32_t u32() {
        if (!take(4)) return 0;
        at += 4;
        return platform::load_le32(data + at - 4);
    }
    uint64_t u64() {
        if (!take(8)) return 0;
        at += 8;
        return platform::load_le64(data + at - 8);
    }
    std::string bytes(size_t n) {
        if (!take(n)) return {};
        at += n;
        return std::string(reinterpret_cast<const char*>(data + at - n), n);
    }
    // A text8 kept to at most keep bytes, cut between two characters; all of its bytes are skipped.
    std::string text8(size_t keep = SIZE_MAX) {
        // When the length byte itself is missing, u8 gives 0 and the text is empty, but the record
        // is still marked short.
        const std::string t = bytes(u8());
        return std::string(text_cut_at_character(t, keep));
    }
    online::LockstepPad pad() {
        if (!take(online::kLockstepPadBytes)) return {};
        at += online::kLockstepPadBytes;
        return online::decode_pad(data + at - online::kLockstepPadBytes);
    }
};

// Clears the output, so that a failed read leaves no half-filled replay. The sentence is taken by
// value, so callers may pass error itself.
int fail(ReplayData* out, std::string& error, std::string text) {
    *out = ReplayData{};
    error = std::move(text);
    return 0;
}

}  // namespace

uint32_t replay_crc32(uint32_t crc, const void* bytes, size_t length) {
    // zlib's CRC-32 continues a running value, and a length of 0 returns it unchanged.
    while (length > 0) {
        // zlib takes the length as a uInt, so longer data goes in pieces of at most 1 GiB, each
        // continuing from the value of the one before.
        const uInt piece = static_cast<uInt>(std::min<size_t>(length, 1u << 30));
        crc = static_cast<uint32_t>(crc32(crc, static_cast<const Bytef*>(bytes), piece));
        bytes = static_cast<const uint8_t*>(bytes) + piece;
        length -= piece;
    }
    return crc;
}

namespace {

// Checks the file header against the file's length; the header size, or 0 with the sentence.
size_t check_header(const uint8_t* bytes, size_t available, uint64_t length, std::string& error) {
    // length is the size of the whole file and available the number of bytes in hand, which for a
    // summary is no more than the header. Both are tested before the comparison reads any bytes.
    if (length < kReplayHeaderBytes || available < kReplayHeaderBytes ||
        std::memcmp(bytes, kReplayMagic, sizeof kReplayMagic) != 0) {
        error = "This is not a replay file.";
        return 0;
    }
    const uint16_t format = platform::load_le16(bytes + 8);
    // Tested before the header size, so that a file in another format gets the sentence about its
    // version and not one about damage.
    if (format != kReplayFormat) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "This replay is in format %u; this program reads format %d. It was made by %s version of the "
                      "game.",
                      format, kReplayFormat, format < kReplayFormat ? "an older" : "a newer");
        error = text;
        return 0;
    }
    const uint16_t header = platform::load_le16(bytes + 10);
    // A header larger than the one put_header writes is accepted: the records are looked for at
    // the size it names, and the extra bytes are skipped.
    if (header < kReplayHeaderBytes || header > length) {
        error = "The replay file is damaged (its header).";
        return 0;
    }
    if (header == length) {
        error = "The replay file is damaged (it has no description).";
        return 0;
    }
    return header;
}

// Decodes checked records one at a time. A summary keeps only what the replays
// list shows, so listing a long file costs no more memory than one record.
class RecordReader {
public:
    explicit RecordReader(bool summary) : summary_(summary) {}

    // One framed record whose check has been verified; false with the sentence.
    bool record(const uint8_t* frame, std::string& error);
    bool finish(ReplayData* out, std::string& error);
    void set_truncated() { d_.truncated = true; }

private:
    // Returns false, so that a case can set the sentence and leave in one statement. The format
    // may use up to two unsigned values.
    bool damaged(std::string& error, const char* format, unsigned a, unsigned b = 0) {
        char text[300];
        std::snprintf(text, sizeof text, format, a, b);
        error = text;
        return false;
    }

    bool summary_;
    ReplayData d_{};
    bool described_ = false;
    // Counted in a summary as well, so that both ways of reading refuse the same files.
    size_t events_ = 0;
};

// Cases that set event fill e, which is stored after the switch; the others write to d_ directly.
// A record that turns out short may already have changed d_, so after a false the reader is to be
// dropped without calling finish.
bool RecordReader::record(const uint8_t* frame, std::string& error) {
    const uint8_t type = frame[0];
    const uint16_t data_length = platform::load_le16(frame + 1);
    // Starts behind the type and the length. Bytes left over after the known fields are ignored,
    // so a record with more fields at its end still decodes.
    Cursor c{frame + 3, data_length};
    ReplayEvent e{};
    e.type = static_cast<ReplayRecordType>(type);
    bool event = false;
    switch (static_cast<ReplayRecordType>(type)) {
    case ReplayRecordType::Description:
        d_.role = c.u8();
        d_.input_delay = c.u8();
        d_.description_value = c.u16();
        d_.boot_frame = c.u32();
        d_.start_time = c.u64();
        d_.build = c.text8(kReplayBuildMax);
        d_.player1 = c.text8(kReplayPlayerNameMax);
        d_.player2 = c.text8(kReplayPlayerNameMax);
        described_ = true;
        break;
    case ReplayRecordType::GameCheck:
        // A summary notes that the game check is there without copying its bytes.
        d_.has_game_check = data_length > 0;
        if (!summary_) d_.game_check = c.bytes(data_length);
        break;
    case ReplayRecordType::PadRun: {
        ReplayPadRun run{};
        run.first_tick = c.u32();
        run.count = c.u16();
        run.pads[0] = c.pad();
        run.pads[1] = c.pad();
        // Leaves before the run is judged, so that the zeros of missing fields are reported as a
        // short record and not as a jump.
        if (c.short_record) break;
        // Runs must follow each other without a gap or an overlap: after a run of 20 ticks from
        // tick 100 the next must start at 120.
        if (run.first_tick != d_.input_end_tick || run.count == 0)
            return damaged(error, "The replay file is damaged (the inputs jump from tick %u to tick %u).",
                           d_.input_end_tick, run.first_tick);
        // Ticks are counted in 32 bits: a run past the last one would wrap to tick 0.
        if (static_cast<uint64_t>(d_.input_end_tick) + run.count > UINT32_MAX)
            return damaged(error, "The replay file is damaged (the inputs run past tick %u).", UINT32_MAX);
        // Moved on in a summary too, where it checks the next run and gives the length although no
        // pads are kept.
        d_.input_end_tick += run.count;
        if (!summary_) d_.pad_runs.push_back(run);
        break;
    }
    case ReplayRecordType::HashCheck: {
        ReplayHashCheck h{};
        h.tick = c.u32();
        h.state_hash = c.u64();
        h.logic_hash = c.u64();
        h.sbl_rand_state = c.u32();
        h.rand_state = c.u32();
        h.scene = static_cast<int32_t>(c.u32());
        h.lockstep_running = c.u8();
        if (!summary_ && !c.short_record) d_.hash_checks.push_back(h);
        break;
    }
    case ReplayRecordType::End:
        d_.has_end = true;
        d_.recorded_ticks = c.u32();
        d_.end_reason = c.text8(kReplayReasonMax);
        break;
    case ReplayRecordType::Stage: {
        event = true;
        e.tick = c.u32();
        e.number = c.u16();
        e.kind = c.u8();
        e.seed = c.u32();
        e.team_flags = c.u8();
        if (e.kind == kStageWholeSession) {
            e.text = c.bytes(c.u16());
            e.has_text = true;
            break;
        }
        for (int p = 0; p < 2; ++p) {
            // A side without its flag keeps the cleared team. With team_flags 2, side 0 has no
            // text in the record and side 1 reads the only one.
            versus_team_clear(&e.team[p]);
            if ((e.team_flags & (1u << p)) == 0) continue;
            const std::string team_text = c.text8();
            char why[200];
            // A text that was cut short is not parsed, so that the record is reported as too short
            // and not as holding a bad team.
            if (!c.short_record && !versus_team_parse(team_text.c_str(), &e.team[p], why, sizeof why)) {
                char text[300];
                std::snprintf(text, sizeof text, "The replay file is damaged (a team: %s).", why);
                error = text;
                return false;
            }
        }
        break;
    }
    case ReplayRecordType::RoundStart:
        event = true;
        e.tick = c.u32();
        e.number = c.u16();
        break;
    case ReplayRecordType::RoundResult:
        event = true;
        e.tick = c.u32();
        e.number = c.u16();
        e.round_winner = c.u8();
        e.round_reason = c.u8();
        e.counts = c.u8();
        e.arena = c.u8();
        e.score[0] = c.u32();
        e.score[1] = c.u32();
        e.hash_a = c.u64();
        // Kept as a count because a summary drops the event itself.
        ++d_.round_results;
        break;
    case ReplayRecordType::Forfeit:
        event = true;
        e.tick = c.u32();
        e.player = c.u8();
        e.reason = c.u8();
        // Recordings made before the byte was written hold no such forfeit.
        e.before_verdict = c.at < c.length && c.u8() != 0;
        break;
    case ReplayRecordType::LockstepEnd:
        event = true;
        e.tick = c.u32();
        e.reason = c.u8();
        e.text = c.text8();
        e.has_text = true;
        break;
    case ReplayRecordType::Desync:
        event = true;
        e.tick = c.u32();
        e.hash_a = c.u64();
        e.hash_b = c.u64();
        e.text = c.text8();
        e.has_text = true;
        break;
    case ReplayRecordType::SeriesOver:
        event = true;
        e.tick = c.u32();
        for (uint8_t& b : e.series) b = c.u8();
        e.reason = c.u8();
        e.text = c.text8();
        e.has_text = true;
        // Held apart from the event so that a summary has it too; a later record of this type
        // replaces it.
        d_.series_text = text_cut_at_character(e.text, kReplaySeriesTextMax);
        break;
    case ReplayRecordType::ResultsHook:
        event = true;
        e.tick = c.u32();
        e.number = c.u16();
        e.reason = c.u8();
        e.player = c.u8();
        break;
    default: break;  // unknown types are passed over
    }
    // One test serves every type. Unknown types read nothing, so they cannot be short.
    if (c.short_record) return damaged(error, "The replay file is damaged (a record of type %u is too short).", type);
    if (!event) return true;
    if (++events_ > kReplayMaxEvents)
        return damaged(error, "The replay file is damaged (it holds more than %u events, more than a recording makes).",
                       static_cast<unsigned>(kReplayMaxEvents));
    if (!summary_) {
        d_.events.push_back(std::move(e));
    } else if (e.type == ReplayRecordType::Desync) {
        d_.events.assign(1, std::move(e));  // the list names only the last one
    }
    return true;
}

bool RecordReader::finish(ReplayData* out, std::string& error) {
    // A truncated replay needs its description as well: without one there is nothing to show or
    // play it by.
    if (!described_) {
        error = "The replay file is damaged (it has no description).";
        return false;
    }
    *out = std::move(d_);
    return true;
}

// The position counts from the start of the file, header included.
std::string record_check_text(size_t at) {
    char text[200];
    std::snprintf(text, sizeof text, "The replay file is damaged (a record at byte %u does not match its check).",
                  static_cast<unsigned>(at));
    return text;
}

constexpr const char* kOutOfMemory = "out of memory";

}  // namespace

// Returns 1 with the replay in out, or 0 with out cleared and the sentence in error.
int replay_parse(const uint8_t* bytes, size_t length, ReplayData* out, std::string& error) {
    *out = ReplayData{};
    const size_t header = check_header(bytes, length, length, error);
    if (header == 0) return 0;
    try {
        RecordReader reader(false);
        for (size_t at = header; at < length;) {
            const size_t left = length - at;
            // The length is read only when its bytes are there. A record with 10 data bytes takes
            // 17 bytes, so with 16 left it counts as cut off, and the records before it are kept.
            if (left < 3 || kReplayRecordOverhead + platform::load_le16(bytes + at + 1) > left) {
                reader.set_truncated();
                break;
            }
            const uint16_t data_length = platform::load_le16(bytes + at + 1);
            // With 10 data bytes the check covers bytes 0 to 12 of the frame and is stored from
            // byte 13. It comes before the decoding, which expects an intact frame.
            if (replay_crc32(0, bytes + at, 3u + data_length) != platform::load_le32(bytes + at + 3 + data_length))
                return fail(out, error, record_check_text(at));
            if (!reader.record(bytes + at, error)) return fail(out, error, error);
            at += kReplayRecordOverhead + data_length;
        }
        if (!reader.finish(out, error)) return fail(out, error, error);
    } catch (const std::bad_alloc&) {
        // Texts and lists grow with the file's content, so running out of memory ends as an
        // ordinary failure.
        return fail(out, error, kOutOfMemory);
    }
    return 1;
}

namespace {

struct OpenReplay {
    std::FILE* file = nullptr;
    uint64_t size = 0;
    // Closes the file on every way out of the readers, the failures included.
    ~OpenReplay() {
        if (file != nullptr) std::fclose(file);
    }
};

std::string path_text(const char* format, const char* path) {
    // A very long path is cut here, in the sentence only.
    char text[700];
    std::snprintf(text, sizeof text, format, path);
    return text;
}

// Opens a replay file and takes its size; false with the sentence.
bool open_replay(const char* path, OpenReplay* f, std::string& error) {
    // A folder opens for reading here, and its size reads as huge; a pipe nobody
    // writes to would keep the reader waiting for ever.
    const OsPathKind kind = os_path_kind(path);
    if (kind == OsPathKind::folder) {
        error = path_text("%s is a folder, not a replay file.", path);
        return false;
    }
    if (kind == OsPathKind::other) {
        error = path_text("%s is not a regular file (a pipe, a device or a socket), not a replay file.", path);
        return false;
    }
    f->file = std::fopen(path, "rb");
    if (f->file == nullptr) {
        error = path_text("The replay file %s could not be opened.", path);
        return false;
    }
    // Stays -1 when the seek fails, so that a failed seek and a failed tell share one answer.
    long size = -1;
    if (std::fseek(f->file, 0, SEEK_END) == 0) size = std::ftell(f->file);
    if (size < 0) {
        error = path_text("The replay file %s could not be read.", path);
        return false;
    }
    // Refused here, before replay_read_file makes a buffer of this size.
    if (static_cast<uint64_t>(size) > kReplayMaxFileBytes) {
        error = "The replay file is too big to be one.";
        return false;
    }
    f->size = static_cast<uint64_t>(size);
    // Taking the size left the position at the end, and both readers start from the first byte.
    std::rewind(f->file);
    return true;
}

}  // namespace

int replay_read_file(const char* path, ReplayData* out, std::string& error) {
    *out = ReplayData{};
    OpenReplay f;
    if (!open_replay(path, &f, error)) return 0;
    std::vector<uint8_t> bytes;
    try {
        // Only this allocation needs a catch, since replay_parse has its own.
        bytes.resize(static_cast<size_t>(f.size));
    } catch (const std::bad_alloc&) {
        error = kOutOfMemory;
        return 0;
    }
    // A file that has become shorter since its size was taken fails here instead of being parsed
    // with zeros at its end.
    if (std::fread(bytes.data(), 1, bytes.size(), f.file) != bytes.size()) {
        error = path_text("The replay file %s could not be read.", path);
        return 0;
    }
    return replay_parse(bytes.data(), bytes.size(), out, error);
}

// Walks every record and verifies its check as replay_parse does, so damage near the end refuses
// the file here too.
int replay_read_summary(const char* path, ReplayData* out, std::string& error) {
    *out = ReplayData{};
    OpenReplay f;
    if (!open_replay(path, &f, error)) return 0;
    // One record at most: its head, 65,535 data bytes and its check.
    std::vector<uint8_t> frame(kReplayRecordOverhead + kReplayMaxRecordData);
    // A file shorter than the header is read as far as it goes and then refused by check_header.
    const size_t head = static_cast<size_t>(std::min<uint64_t>(f.size, kReplayHeaderBytes));
    if (std::fread(frame.data(), 1, head, f.file) != head) {
        error = path_text("The replay file %s could not be read.", path);
        return 0;
    }
    const size_t header = check_header(frame.data(), head, f.size, error);
    if (header == 0) return 0;
    // The header may name a larger size than the part just read, so the position is set to where
    // the records start.
    if (std::fseek(f.file, static_cast<long>(header), SEEK_SET) != 0) {
        error = path_text("The replay file %s could not be read.", path);
        return 0;
    }
    try {
        RecordReader reader(true);
        for (uint64_t at = header; at < f.size;) {
            const uint64_t left = f.size - at;
            bool whole = left >= 3 && std::fread(frame.data(), 1, 3, f.file) == 3;
            const size_t data_length = whole ? platform::load_le16(frame.data() + 1) : 0;
            // Compared before the data is read: a record that runs past the file's end means
            // truncation, while a failed read of bytes that should be there is an error.
            whole = whole && kReplayRecordOverhead + data_length <= left;
            if (whole && std::fread(frame.data() + 3, 1, data_length + 4, f.file) != data_length + 4) {
                error = path_text("The replay file %s could not be read.", path);
                return fail(out, error, error);
            }
            if (!whole) {
                reader.set_truncated();
                break;
            }
            if (replay_crc32(0, frame.data(), 3 + data_length) != platform::load_le32(frame.data() + 3 + data_length))
                return fail(out, error, record_check_text(static_cast<size_t>(at)));
            if (!reader.record(frame.data(), error)) return fail(out, error, error);
            // The reads above took 3 and then data_length + 4 bytes, so this keeps step with the
            // file's position and no seek is needed.
            at += kReplayRecordOverhead + data_length;
        }
        if (!reader.finish(out, error)) return fail(out, error, error);
    } catch (const std::bad_alloc&) {
        return fail(out, error, kOutOfMemory);
    }
    return 1;
}

// Numbers go out with the low byte first, as Cursor reads them back.
void ReplayBuffer::put_u16(uint16_t v) {
    uint8_t b[2];
    platform::store_le16(b, v);
    put_bytes(b, 2);
}
void ReplayBuffer::put_u32(uint32_t v) {
    uint8_t b[4];
    platform::store_le32(b, v);
    put_bytes(b, 4);
}
void ReplayBuffer::put_u64(uint64_t v) {
    uint8_t b[8];
    platform::store_le64(b, v);
    put_bytes(b, 8);
}
void ReplayBuffer::put_text8(const std::string& text) {
    // The length byte can hold no more than 255, so a longer text is cut to keep the length and
    // the data in agreement.
    const size_t n = std::min<size_t>(text.size(), 255);
    put_u8(static_cast<uint8_t>(n));
    put_bytes(text.data(), n);
}
void ReplayBuffer::put_pad(const online::LockstepPad& pad) {
    uint8_t b[online::kLockstepPadBytes];
    online::encode_pad(pad, b);
    put_bytes(b, sizeof b);
}
void ReplayBuffer::put_bytes(const void* data, size_t length) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + length);
}
// data must lie outside this buffer, whose bytes may move as it grows.
bool ReplayBuffer::put_record(ReplayRecordType type, const uint8_t* data, size_t length) {
    // Refused before anything is written, so a false leaves the buffer as it was.
    if (length > kReplayMaxRecordData) return false;
    // Kept as an offset and not as a pointer, because the appends below may move the bytes.
    const size_t start = bytes_.size();
    put_u8(static_cast<uint8_t>(type));
    put_u16(static_cast<uint16_t>(length));
    put_bytes(data, length);
    // Computed over the bytes as they now stand in the buffer, from the type to the end of the
    // data, before the check itself is added.
    put_u32(replay_crc32(0, bytes_.data() + start, 3 + length));
    return true;
}
void ReplayBuffer::put_header() {
    put_bytes(kReplayMagic, sizeof kReplayMagic);
    put_u16(kReplayFormat);
    put_u16(kReplayHeaderBytes);
    // The readers do not look at these four bytes.
    put_u32(0);
}
