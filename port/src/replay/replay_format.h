#pragma once
// The replay file (.qzreplay): a 16-byte header and then framed records, each with
// its CRC-32, holding everything needed to play an online versus session again on
// the same build: its description, the game check, the stages, both players' pads
// tick by tick, hash checks, round starts and results, forfeits, the lockstep's end,
// a desync notice and the series result. Integers little-endian; texts UTF-8
// without a terminator. The reader turns a whole file into ReplayData.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "port/src/lockstep/lockstep.h"
#include "port/src/versus/versus_model.h"

constexpr char kReplayMagic[8] = {'Q', 'Z', 'R', 'E', 'P', 'L', 'A', 'Y'};
// Raised also when the same inputs would play another battle, as when the
// effects draw their random numbers from another generator.
constexpr uint16_t kReplayFormat = 2;
constexpr uint16_t kReplayHeaderBytes = 16;
constexpr size_t kReplayRecordOverhead = 7;  // type, length, CRC
constexpr size_t kReplayMaxRecordData = 65535;
constexpr uint64_t kReplayMaxFileBytes = 256ull << 20;
// A recording writes a handful of events a round and a round lasts many seconds, so
// this many events would be weeks of play. A file holding more is damaged, and
// reading it would cost gigabytes (each small record becomes a whole event).
constexpr size_t kReplayMaxEvents = size_t{1} << 18;
// The longest texts the reader keeps, each cut between characters (the series line
// is as long as the recorder writes it, kReplaySeriesTextMax).
constexpr size_t kReplayBuildMax = 63;
constexpr size_t kReplayPlayerNameMax = 23;
constexpr size_t kReplayReasonMax = 95;

enum class ReplayRecordType : uint8_t {
    Description = 1,
    GameCheck = 2,
    Stage = 3,
    RoundStart = 4,
    PadRun = 5,
    HashCheck = 6,
    RoundResult = 7,
    Forfeit = 8,
    LockstepEnd = 9,
    Desync = 10,
    SeriesOver = 11,
    End = 12,
    ResultsHook = 13,
};

// CRC-32 as zlib computes it, continued from crc (0 to start).
uint32_t replay_crc32(uint32_t crc, const void* bytes, size_t length);

struct ReplayPadRun {
    uint32_t first_tick;
    uint32_t count;
    online::LockstepPad pads[2];
};

struct ReplayHashCheck {
    uint32_t tick;
    uint64_t state_hash, logic_hash;
    uint32_t sbl_rand_state, rand_state;
    int32_t scene;
    uint8_t lockstep_running;
};

struct ReplayEvent {
    ReplayRecordType type;
    uint32_t tick;
    uint16_t number;  // the stage or round number
    uint8_t kind, team_flags;
    uint32_t seed;
    std::string text;  // a stage's session text, a lockstep end text, a desync report name or a series text
    bool has_text;
    VersusTeam team[2];
    uint8_t player;  // the forfeiting player, or whether a results hook was set
    uint8_t reason;  // forfeit reason, end reason, series forfeit reason or the hook's answer
    bool before_verdict;  // a forfeit that took no account of the verdict the recorder's copy reached
    uint8_t round_winner, round_reason, counts, arena;
    uint32_t score[2];
    uint64_t hash_a, hash_b;
    uint8_t series[5];
};

struct ReplayData {
    uint32_t role, input_delay, description_value, boot_frame;
    uint64_t start_time;
    std::string build, player1, player2;  // at most 63, 23 and 23 bytes
    std::string game_check;
    bool has_game_check;  // kept by the summary too, which leaves out the text
    std::vector<ReplayPadRun> pad_runs;
    std::vector<ReplayHashCheck> hash_checks;
    std::vector<ReplayEvent> events;
    uint32_t input_end_tick;
    bool has_end;
    uint32_t recorded_ticks;
    std::string end_reason;  // at most kReplayReasonMax bytes
    bool truncated;
    std::string series_text;  // at most kReplaySeriesTextMax bytes
    uint32_t round_results;
};

// 1 with out filled, or 0 with one sentence in error and out cleared.
int replay_parse(const uint8_t* bytes, size_t length, ReplayData* out, std::string& error);
int replay_read_file(const char* path, ReplayData* out, std::string& error);
// Reads a file record by record, as the replays list needs it: every record is
// checked as replay_read_file checks it, but only the description, the end, the
// series text and the last desync event are kept (no pad runs, hash checks or game check).
int replay_read_summary(const char* path, ReplayData* out, std::string& error);

// A record builder.
class ReplayBuffer {
public:
    void put_u8(uint8_t v) { bytes_.push_back(v); }
    void put_u16(uint16_t v);
    void put_u32(uint32_t v);
    void put_u64(uint64_t v);
    void put_text8(const std::string& text);  // cut to 255 bytes
    void put_pad(const online::LockstepPad& pad);
    void put_bytes(const void* data, size_t length);
    // One framed record with its CRC; false (nothing appended) past 65,535 data bytes.
    bool put_record(ReplayRecordType type, const uint8_t* data, size_t length);
    void put_header();
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    void clear() { bytes_.clear(); }

private:
    std::vector<uint8_t> bytes_;
};
