// The replay group: the file format built in memory and read back record by
// record, the reader's refusals (damage, another file, another format, a gap in
// the inputs), a file cut inside its last record, one record written through the
// recorder's writer, and the names the recorder makes.
#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_time.h>
#include <SDL3/SDL_timer.h>

#include <cstdio>
#include <string>
#include <vector>

#include "port/src/replay/replay_format.h"
#include "port/src/replay/replay_names.h"
#include "port/src/replay/replay_recorder.h"
#include "port/src/selftest/selftest_scratch.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/system/file_helpers.h"

namespace {

constexpr size_t kDamagedOffset = 26;  // inside the description's boot frame
constexpr size_t kCutBytes = 5;

void put(ReplayBuffer& file, ReplayRecordType type, const ReplayBuffer& data) {
    file.put_record(type, data.bytes().data(), data.bytes().size());
}

ReplayBuffer description(uint8_t role, uint8_t delay, uint32_t boot_frame, uint64_t time, const char* build,
                         const char* p1, const char* p2) {
    ReplayBuffer d;
    d.put_u8(role);
    d.put_u8(delay);
    d.put_u16(2);
    d.put_u32(boot_frame);
    d.put_u64(time);
    d.put_text8(build);
    d.put_text8(p1);
    d.put_text8(p2);
    return d;
}

ReplayBuffer pad_run(uint32_t first, uint16_t count, const online::LockstepPad& p1) {
    ReplayBuffer d;
    d.put_u32(first);
    d.put_u16(count);
    d.put_pad(p1);
    d.put_pad(online::LockstepPad{});
    return d;
}

ReplayBuffer hash_check(uint32_t tick, uint64_t state_hash) {
    ReplayBuffer d;
    d.put_u32(tick);
    d.put_u64(state_hash);
    d.put_u64(0x55);
    d.put_u32(6);
    d.put_u32(7);
    d.put_u32(3);
    d.put_u8(1);
    return d;
}

std::vector<uint8_t> test_file(uint16_t format) {
    ReplayBuffer f;
    f.put_bytes(kReplayMagic, sizeof kReplayMagic);
    f.put_u16(format);
    f.put_u16(kReplayHeaderBytes);
    f.put_u32(0);
    put(f, ReplayRecordType::Description, description(1, 3, 1234, 1762000000, "testbuild", "Alice", "Bob"));
    ReplayBuffer g;
    g.put_bytes("manifest text", 13);
    put(f, ReplayRecordType::GameCheck, g);
    ReplayBuffer s;
    s.put_u32(0);
    s.put_u16(1);
    s.put_u8(0);
    s.put_u32(0xABCD1234);
    s.put_u8(2);
    s.put_text8("2@30; 4@30, 5@30+9, 6@30");
    put(f, ReplayRecordType::Stage, s);
    ReplayBuffer r;
    r.put_u32(0);
    r.put_u16(1);
    put(f, ReplayRecordType::RoundStart, r);
    put(f, ReplayRecordType::PadRun, pad_run(0, 30, {}));
    put(f, ReplayRecordType::HashCheck, hash_check(29, 0x1111222233334444ull));
    online::LockstepPad p1{};
    p1.buttons = 0x0100;
    p1.stick_x = -5;
    p1.error = -1;
    p1.clamp = 2;
    put(f, ReplayRecordType::PadRun, pad_run(30, 30, p1));
    put(f, ReplayRecordType::HashCheck, hash_check(59, 0x1111222233334445ull));
    put(f, ReplayRecordType::PadRun, pad_run(60, 30, {}));
    put(f, ReplayRecordType::HashCheck, hash_check(89, 0x1111222233334446ull));
    ReplayBuffer res;
    res.put_u32(80);
    res.put_u16(1);
    for (uint8_t b : {1, 1, 1, 3}) res.put_u8(b);
    res.put_u32(4528);
    res.put_u32(6022);
    res.put_u64(0xB8E47EB1EF390AEDull);
    put(f, ReplayRecordType::RoundResult, res);
    ReplayBuffer so;
    so.put_u32(85);
    for (uint8_t b : {1, 1, 0, 0, 1}) so.put_u8(b);
    so.put_u8(0);
    so.put_text8("Bob wins 1-0");
    put(f, ReplayRecordType::SeriesOver, so);
    ReplayBuffer unknown;
    unknown.put_u8(0x77);
    put(f, static_cast<ReplayRecordType>(127), unknown);
    ReplayBuffer end;
    end.put_u32(90);
    end.put_text8("the lockstep ended");
    put(f, ReplayRecordType::End, end);
    return f.bytes();
}

bool parse(const std::vector<uint8_t>& bytes, ReplayData* d, std::string* error) {
    return replay_parse(bytes.data(), bytes.size(), d, *error) == 1;
}

bool refused_with(const std::vector<uint8_t>& bytes, const std::vector<const char*>& words) {
    ReplayData d;
    std::string error;
    if (parse(bytes, &d, &error)) return false;
    for (const char* w : words)
        if (error.find(w) == std::string::npos) return false;
    return true;
}

bool recorder_round_trip(SelftestReporter& r) {
    const std::string file = selftest_scratch_path((std::string("recorder") + kReplayExtension).c_str());
    const char* path = file.c_str();
    // A recorder of its own: the program's recording, if any, is left as it was.
    ReplayRecorder writer;
    bool ok = writer.open_for_test(path) &&
              writer.write_record(ReplayRecordType::Description, description(0, 2, 7, 5, "v0.1.0", "Host", "Guest")) &&
              writer.close_for_test();
    ReplayData d;
    std::string error;
    ok = ok && replay_read_file(path, &d, error) && d.boot_frame == 7 && d.build == "v0.1.0" && d.player2 == "Guest";
    if (!error.empty()) r.detail("%s", error.c_str());
    SDL_RemovePath(path);
    return ok;
}

}  // namespace

int selftest_replay() {
    SelftestReporter r;
    r.check(replay_crc32(0, "123456789", 9) == 0xCBF43926u, "replay: CRC-32 is zlib's (\"123456789\" = CBF43926)");

    const std::vector<uint8_t> file = test_file(kReplayFormat);
    ReplayData d;
    std::string error;
    const bool read = parse(file, &d, &error);
    if (!read) r.detail("%s", error.c_str());
    r.check(read && d.role == 1 && d.input_delay == 3 && d.boot_frame == 1234 && d.build == "testbuild" &&
                d.player1 == "Alice" && d.player2 == "Bob" && d.game_check.size() == 13,
            "replay: the description and the game check read back");
    r.check(read && d.pad_runs.size() == 3 && d.input_end_tick == 90 && d.pad_runs[1].first_tick == 30 &&
                d.pad_runs[1].pads[0].buttons == 0x0100 && d.pad_runs[1].pads[0].stick_x == -5 &&
                d.pad_runs[1].pads[0].error == -1 && d.pad_runs[1].pads[0].clamp == 2 && d.hash_checks.size() == 3 &&
                d.hash_checks[2].tick == 89 && d.hash_checks[2].state_hash == 0x1111222233334446ull,
            "replay: the pad runs and the hashes read back (90 ticks in 3 runs, every field of a pad)");
    const ReplayEvent* result = nullptr;
    for (const ReplayEvent& e : d.events)
        if (e.type == ReplayRecordType::RoundResult) result = &e;
    r.check(read && d.events.size() == 4 && d.events[0].type == ReplayRecordType::Stage && d.events[0].kind == 0 &&
                d.events[0].team_flags == 2 &&
                d.events[0].team[1].monster[2].id == 6 && d.events[0].seed == 0xABCD1234 &&
                d.events[1].type == ReplayRecordType::RoundStart && d.round_results == 1 && result &&
                result->score[1] == 6022 && result->hash_a == 0xB8E47EB1EF390AEDull && d.series_text == "Bob wins 1-0" &&
                d.has_end && d.recorded_ticks == 90 && !d.truncated,
            "replay: the stage, round, result, series and end records read back; an unknown record is skipped");

    const std::vector<uint8_t> cut(file.begin(), file.end() - kCutBytes);
    const bool cut_read = parse(cut, &d, &error);
    r.check(cut_read && d.truncated && !d.has_end && d.input_end_tick == 90,
            "replay: a file cut inside its last record plays up to there (truncated)");

    std::vector<uint8_t> damaged = file;
    damaged[kDamagedOffset] ^= 0x40;
    r.check(refused_with(damaged, {"damaged"}), "replay: a changed byte fails the record's check (damaged)");
    std::vector<uint8_t> other = file;
    other[3] = 'X';
    r.check(refused_with(other, {"not a replay"}), "replay: another file is not a replay");
    char newer[32], older[32];
    std::snprintf(newer, sizeof newer, "format %d;", kReplayFormat + 1);
    std::snprintf(older, sizeof older, "format %d;", kReplayFormat - 1);
    r.check(refused_with(test_file(static_cast<uint16_t>(kReplayFormat + 1)), {newer, "a newer"}) &&
                refused_with(test_file(static_cast<uint16_t>(kReplayFormat - 1)), {older, "an older"}),
            "replay: another format version is refused with a sentence");

    ReplayBuffer gap;
    gap.put_header();
    put(gap, ReplayRecordType::Description, description(0, 3, 0, 0, "x", "a", "b"));
    put(gap, ReplayRecordType::PadRun, pad_run(0, 10, {}));
    put(gap, ReplayRecordType::PadRun, pad_run(20, 10, {}));
    r.check(refused_with(gap.bytes(), {"jump from tick 10 to tick 20"}), "replay: a gap in the inputs is damage");

    r.check(recorder_round_trip(r), "replay: a record written by the recorder reads back from a file");

    char safe[64];
    replay_safe_name(safe, sizeof safe, "Al/ice:*");
    r.check(replay_desync_path("x/2026-11-03 10-00-00 A vs B.qzreplay") == "x/2026-11-03 10-00-00 A vs B.desync.txt" &&
                std::string(safe) == "Al_ice__",
            "replay: the desync report sits next to the replay; names are made safe for a file name");
    return r.failures();
}
