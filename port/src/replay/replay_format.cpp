#include "port/src/replay/replay_format.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/core/byte_order.h"
#include "port/src/versus/versus_text.h"

namespace {

constexpr size_t kBuildMax = 63;
constexpr size_t kNameMax = 23;
constexpr size_t kReasonMax = 95;
constexpr size_t kSeriesMax = 95;
constexpr uint8_t kStageWholeSession = 1;

// A bounded reader over one record's data: reads past the end yield 0 (texts
// empty) and mark the record short.
struct Cursor {
    const uint8_t* data;
    size_t length;
    size_t at = 0;
    bool short_record = false;

    bool take(size_t n) {
        if (length - at < n) {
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
    // A text8 kept to at most keep bytes; all of its bytes are skipped.
    std::string text8(size_t keep = SIZE_MAX) {
        const std::string t = bytes(u8());
        return t.substr(0, keep);
    }
    online::LockstepPad pad() {
        if (!take(online::kLockstepPadBytes)) return {};
        at += online::kLockstepPadBytes;
        return online::decode_pad(data + at - online::kLockstepPadBytes);
    }
};

int fail(ReplayData* out, std::string& error, std::string text) {
    *out = ReplayData{};
    error = std::move(text);
    return 0;
}

}  // namespace

uint32_t replay_crc32(uint32_t crc, const void* bytes, size_t length) {
    // zlib's CRC-32 continues a running value, and a length of 0 returns it unchanged.
    while (length > 0) {
        const uInt piece = static_cast<uInt>(std::min<size_t>(length, 1u << 30));
        crc = static_cast<uint32_t>(crc32(crc, static_cast<const Bytef*>(bytes), piece));
        bytes = static_cast<const uint8_t*>(bytes) + piece;
        length -= piece;
    }
    return crc;
}

int replay_parse(const uint8_t* bytes, size_t length, ReplayData* out, std::string& error) {
    *out = ReplayData{};
    if (length < kReplayHeaderBytes || std::memcmp(bytes, kReplayMagic, sizeof kReplayMagic) != 0)
        return fail(out, error, "This is not a replay file.");
    const uint16_t format = platform::load_le16(bytes + 8);
    if (format != kReplayFormat) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "This replay is in format %u; this program reads format %d. It was made by %s version of the "
                      "game.",
                      format, kReplayFormat, format == 0 ? "an older" : "a newer");
        return fail(out, error, text);
    }
    const uint16_t header = platform::load_le16(bytes + 10);
    if (header < kReplayHeaderBytes || header > length) return fail(out, error, "The replay file is damaged (its header).");
    if (header == length) return fail(out, error, "The replay file is damaged (it has no description).");

    ReplayData d{};
    bool described = false;
    char text[300];
    for (size_t at = header; at < length;) {
        const size_t left = length - at;
        if (left < 3) {
            d.truncated = true;
            break;
        }
        const uint16_t data_length = platform::load_le16(bytes + at + 1);
        if (kReplayRecordOverhead + data_length > left) {
            d.truncated = true;
            break;
        }
        const uint32_t stored = platform::load_le32(bytes + at + 3 + data_length);
        if (replay_crc32(0, bytes + at, 3u + data_length) != stored) {
            std::snprintf(text, sizeof text, "The replay file is damaged (a record at byte %u does not match its check).",
                          static_cast<unsigned>(at));
            return fail(out, error, text);
        }
        const uint8_t type = bytes[at];
        Cursor c{bytes + at + 3, data_length};
        ReplayEvent e{};
        e.type = static_cast<ReplayRecordType>(type);
        bool event = false;
        switch (static_cast<ReplayRecordType>(type)) {
        case ReplayRecordType::Description:
            d.role = c.u8();
            d.input_delay = c.u8();
            d.description_value = c.u16();
            d.boot_frame = c.u32();
            d.start_time = c.u64();
            d.build = c.text8(kBuildMax);
            d.player1 = c.text8(kNameMax);
            d.player2 = c.text8(kNameMax);
            described = true;
            break;
        case ReplayRecordType::GameCheck: d.game_check = c.bytes(data_length); break;
        case ReplayRecordType::PadRun: {
            ReplayPadRun run{};
            run.first_tick = c.u32();
            run.count = c.u16();
            run.pads[0] = c.pad();
            run.pads[1] = c.pad();
            if (c.short_record) break;
            if (run.first_tick != d.input_end_tick || run.count == 0) {
                std::snprintf(text, sizeof text, "The replay file is damaged (the inputs jump from tick %u to tick %u).",
                              d.input_end_tick, run.first_tick);
                return fail(out, error, text);
            }
            d.input_end_tick += run.count;
            d.pad_runs.push_back(run);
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
            d.hash_checks.push_back(h);
            break;
        }
        case ReplayRecordType::End:
            d.has_end = true;
            d.recorded_ticks = c.u32();
            d.end_reason = c.text8(kReasonMax);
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
                versus_team_clear(&e.team[p]);
                if ((e.team_flags & (1u << p)) == 0) continue;
                const std::string team_text = c.text8();
                char why[200];
                if (!c.short_record && !versus_team_parse(team_text.c_str(), &e.team[p], why, sizeof why)) {
                    std::snprintf(text, sizeof text, "The replay file is damaged (a team: %s).", why);
                    return fail(out, error, text);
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
            ++d.round_results;
            break;
        case ReplayRecordType::Forfeit:
            event = true;
            e.tick = c.u32();
            e.player = c.u8();
            e.reason = c.u8();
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
            d.series_text = e.text.substr(0, kSeriesMax);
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
        if (c.short_record) {
            std::snprintf(text, sizeof text, "The replay file is damaged (a record of type %u is too short).", type);
            return fail(out, error, text);
        }
        if (event) d.events.push_back(std::move(e));
        at += kReplayRecordOverhead + data_length;
    }
    if (!described) return fail(out, error, "The replay file is damaged (it has no description).");
    *out = std::move(d);
    return 1;
}

int replay_read_file(const char* path, ReplayData* out, std::string& error) {
    *out = ReplayData{};
    std::FILE* file = std::fopen(path, "rb");
    char text[600];
    if (file == nullptr) {
        std::snprintf(text, sizeof text, "The replay file %s could not be opened.", path);
        error = text;
        return 0;
    }
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size < 0 || static_cast<uint64_t>(size) > kReplayMaxFileBytes) {
        std::fclose(file);
        error = size < 0 ? (std::snprintf(text, sizeof text, "The replay file %s could not be read.", path), text)
                         : "The replay file is too big to be one.";
        return 0;
    }
    std::rewind(file);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    const bool read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    if (!read) {
        std::snprintf(text, sizeof text, "The replay file %s could not be read.", path);
        error = text;
        return 0;
    }
    return replay_parse(bytes.data(), bytes.size(), out, error);
}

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
bool ReplayBuffer::put_record(ReplayRecordType type, const uint8_t* data, size_t length) {
    if (length > kReplayMaxRecordData) return false;
    const size_t start = bytes_.size();
    put_u8(static_cast<uint8_t>(type));
    put_u16(static_cast<uint16_t>(length));
    put_bytes(data, length);
    put_u32(replay_crc32(0, bytes_.data() + start, 3 + length));
    return true;
}
void ReplayBuffer::put_header() {
    put_bytes(kReplayMagic, sizeof kReplayMagic);
    put_u16(kReplayFormat);
    put_u16(kReplayHeaderBytes);
    put_u32(0);
}
