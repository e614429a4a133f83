/*
 * Runs the pairing again over a recorded pairs.bin, without game or renderer, and reports how the
 * result differs from what was recorded. The main routine checks both paths, reads the file, and
 * feeds its ticks in order to framegen_offline_pair_tick, which rebuilds a tick from its records
 * and pairs it with the one loaded before. Two tick slots and a flag carry that previous tick from
 * call to call, so the order of calls matters and a gap in the tick numbers must clear the flag.
 * The new records are written out, and the exit code tells whether the whole recording was
 * covered.
 */
#include "port/src/framegen/offline.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/env_switches.h"
#include "platform/os/file_io.h"
#include "port/src/flight/pairs_file.h"
#include "port/src/framegen/pairing.h"
#include "port/src/framegen/switches.h"
#include "port/src/system/os_services.h"

namespace {

constexpr int kExitError = 2;

// The two slots take turns: g_current flips after every pairing, so the tick just loaded becomes
// the previous one without a copy.
FramegenTick g_contexts[2];
int g_current = 0;
bool g_have_previous = false;

// Restores only what the pairing takes as input. The slot is replaced whole first, so nothing from
// the tick it held two calls ago leaks in.
void load_tick(FramegenTick* t, const FramegenPairRecord* records, uint32_t count) {
    *t = FramegenTick{};
    t->camera.rotation[3] = 1;
    t->matrices.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const FramegenPairRecord& r = records[i];
        FramegenMatrix& m = t->matrices[i];
        m = FramegenMatrix{};
        m.kind = static_cast<FramegenKind>(r.kind);
        m.matrix_id = r.matrix_id;
        m.context_key = r.context_key;
        m.occurrence = r.occurrence;
        m.value_count = r.value_count;
        std::memcpy(m.values, r.values, sizeof m.values);
        // Projection matrices get -1 here whatever the record holds.
        m.draw_ordinal = m.kind == FramegenKind::Projection ? -1 : r.draw_ordinal;
        // The partners stored in the record are the old result. They are left out, so that the
        // comparison in framegen_offline_main sets a fresh pairing against them.
        m.partner = m.matched_partner = m.run = -1;
    }
    // A tick without these two flags would not count as usable; complete is tested when the next
    // tick is paired with this one.
    t->walked = 1;
    t->complete = 1;
}

}  // namespace

// Clears the flag only; the old tick's data stays in its slot until that slot is loaded again.
void framegen_offline_forget_previous() { g_have_previous = false; }

// out_records must have room for count records. Pairs only if the recorded tick was interpolated
// too, so that both results rest on the same choice. Returns the number of ambiguous blocks, which
// the header does not report to the caller.
int framegen_offline_pair_tick(const FramegenPairRecord* records, uint32_t count, bool recorded_interpolated,
                               FramegenPairRecord* out_records, FramegenTickHeader* out_header) {
    FramegenTick* cur = &g_contexts[g_current];
    FramegenTick* prev = &g_contexts[1 - g_current];
    load_tick(cur, records, count);
    const bool pair = recorded_interpolated && g_have_previous && prev->complete;
    if (pair) {
        framegen_pair_ticks(cur, prev);
    } else {
        framegen_build_runs(cur);
        framegen_mark_not_interpolated(cur);
    }
    // The recorded flag goes in even when no previous tick was at hand; only the partner tick is
    // null then.
    framegen_fill_pair_records(*cur, pair ? prev : nullptr, recorded_interpolated, out_records);
    *out_header = FramegenTickHeader{};
    framegen_fill_tick_header(*cur, recorded_interpolated, out_header);
    // There is no stream to walk here, so the flag is set by hand.
    out_header->flags |= kTickWalked;
    g_have_previous = true;
    g_current = 1 - g_current;
    return cur->instances.ambiguous;
}

namespace {

constexpr const char* kUsage =
    "usage: talvor_qz --framegen-offline <in pairs.bin> <out pairs.bin> [--no-inst] [--ticks]\n";

// What stands at the input's path, said before it is read: a missing file or a
// folder is not a damaged recording, and a pipe would be waited on for ever.
bool input_readable(const char* in) {
    switch (os_path_kind(in)) {
    case OsPathKind::missing: std::fprintf(stderr, "%s: there is no such file\n", in); return false;
    case OsPathKind::folder: std::fprintf(stderr, "%s: is a folder, not a flight recorder pairs.bin\n", in); return false;
    case OsPathKind::other:
        std::fprintf(stderr, "%s: is a pipe, a device or a socket, not a flight recorder pairs.bin\n", in);
        return false;
    case OsPathKind::file: return true;
    }
    // Reached only for a kind outside the cases above, which is refused without a message.
    return false;
}

// The output is written whole over its path: never over the recording it is
// compared with, nor in place of a folder, a pipe or a device.
bool output_writable(const char* in, const char* out) {
    // Compares the files and not the spelling of the paths, and comes first because the input is
    // an ordinary file that the switch below would accept.
    if (os_same_file(in, out)) {
        std::fprintf(stderr, "%s: is the input itself; the re-pairing would write over the recording it compares with\n",
                     out);
        return false;
    }
    switch (os_path_kind(out)) {
    case OsPathKind::folder: std::fprintf(stderr, "%s: is a folder, not a file to write\n", out); return false;
    case OsPathKind::other:
        std::fprintf(stderr, "%s: is a pipe, a device or a socket, not a file to write\n", out);
        return false;
    case OsPathKind::missing:
    // An existing file is accepted and will be replaced.
    case OsPathKind::file: return true;
    }
    return false;
}

}  // namespace

// Returns 0 only when every tick the header names was re-paired and nothing followed them;
// everything else returns 2. Differences in the pairing do not change the exit code, so a script
// has to read them from the printed lines.
int framegen_offline_main(int argc, char** argv) {
    bool ticks = false, no_inst = false;
    const char* in = nullptr;
    const char* out = nullptr;
    for (int i = 1; i < argc; ++i) {
        // Options may stand before, between or after the file names. A lone '-' is taken as a file
        // name, because only longer words that begin with a dash are refused.
        if (std::strcmp(argv[i], "--no-inst") == 0) {
            no_inst = true;
        } else if (std::strcmp(argv[i], "--ticks") == 0) {
            ticks = true;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            // A mistyped option must not be taken for a file name and written to.
            std::fprintf(stderr, "--framegen-offline: '%s' is not one of its options (--no-inst, --ticks)\n%s", argv[i],
                         kUsage);
            return kExitError;
        } else if (in == nullptr) {
            in = argv[i];
        } else if (out == nullptr) {
            out = argv[i];
        } else {
            std::fprintf(stderr, "--framegen-offline: it takes one input and one output file, and '%s' is a third\n%s",
                         argv[i], kUsage);
            return kExitError;
        }
    }
    if (in == nullptr || out == nullptr) {
        std::fputs(kUsage, stderr);
        return kExitError;
    }
    // Both paths are checked before the work begins, so an unusable output is reported at once and
    // not after all ticks were paired. The input comes first, and if it fails the output is not
    // looked at.
    if (!input_readable(in) || !output_writable(in, out)) return kExitError;
    // Has to come before framegen_read_switches, which would otherwise read the switch without
    // this value.
    if (no_inst) platform::env_switch_set(platform::EnvSwitch::FramegenInst, "0");
    framegen_read_switches();
    const auto bytes = platform::io::read_file(platform::io::utf8_to_path(in));
    if (!bytes) {
        std::fprintf(stderr, "%s: cannot be read\n", in);
        return kExitError;
    }
    PairsFile file;
    PairsFileHeader header{};
    std::string error;
    // The header is kept apart from the file's contents, so its version and sizes can be named
    // even when the file is refused for them.
    const PairsReadResult read = pairs_file_read(bytes->data(), bytes->size(), &file, &header, &error);
    if (read == PairsReadResult::NotPairs) {
        std::fprintf(stderr, "%s: not a flight recorder pairs.bin\n", in);
        return kExitError;
    }
    if (read == PairsReadResult::BadVersion) {
        std::fprintf(stderr, "%s: version %u with %u-byte ticks and %u-byte records is not one this build reads\n", in,
                     header.version, header.tick_header_bytes, header.record_bytes);
        return kExitError;
    }
    if (read == PairsReadResult::BadRecord) {
        std::fprintf(stderr, "%s: %s\n", in, error.c_str());
        return kExitError;
    }
    std::vector<PairsTick> rewritten;
    rewritten.reserve(file.ticks.size());
    long differing_ticks = 0, differing_writes = 0;
    // Decision 0 is every write outside a repeated model's instance matching; it is
    // split by whether the hash pairing found its partner, so the line adds up.
    long decisions[7] = {}, alone_paired = 0, alone_unpaired = 0, writes = 0;
    double time_sum = 0, time_worst = 0;
    int32_t previous_tick = 0;
    bool first = true;
    for (const PairsTick& tick : file.ticks) {
        // A tick can be paired only with the one right before it. After a gap the tick in the
        // other slot is not its neighbour, so it is forgotten; the first tick has none, and
        // previous_tick means nothing yet.
        if (first || !framegen_offline_tick_follows(previous_tick, tick.header.tick)) framegen_offline_forget_previous();
        first = false;
        previous_tick = tick.header.tick;
        PairsTick result;
        // Sized before the call, because the pairing writes through the bare pointer.
        result.records.resize(tick.records.size());
        const auto start = std::chrono::steady_clock::now();
        // The measured time includes rebuilding the tick and filling the records, not the pairing
        // alone.
        const int ambiguous = framegen_offline_pair_tick(
            tick.records.data(), static_cast<uint32_t>(tick.records.size()),
            (tick.header.flags & kTickInterpolated) != 0, result.records.data(), &result.header);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        time_sum += ms;
        time_worst = std::max(time_worst, ms);
        // The pairing does not know these four values, so they are taken over from the recording.
        result.header.tick = tick.header.tick;
        result.header.scene = tick.header.scene;
        result.header.stream_bytes = tick.header.stream_bytes;
        result.header.start_ns = tick.header.start_ns;
        int differ = 0;
        for (size_t i = 0; i < result.records.size(); ++i) {
            const uint8_t d = result.records[i].decision;
            // Every record lands in exactly one counter, so the eight add up to writes: of 100
            // records, 60 with decision 1, 25 others with a partner and 15 without make 100. A
            // value above 6 is counted like 0, which also keeps the index inside the array.
            if (d >= 1 && d <= 6)
                ++decisions[d];
            else if (result.records[i].matched_partner >= 0)
                ++alone_paired;
            else
                ++alone_unpaired;
            // Partners are compared by index. Records keep their order, so equal positions mean
            // the same matrix write.
            if (result.records[i].matched_partner != tick.records[i].matched_partner) ++differ;
        }
        differing_writes += differ;
        writes += static_cast<long>(result.records.size());
        differing_ticks += differ > 0 ? 1 : 0;
        if (ticks)
            std::printf(
                "tick %u: %d writes, %d pairs differ from the recording, %d pairs, %d moving, %d refused, "
                "ambiguous blocks %d, %.3f ms\n",
                static_cast<uint32_t>(tick.header.tick), static_cast<int>(result.records.size()), differ,
                static_cast<int>(result.header.paired), static_cast<int>(result.header.moving),
                static_cast<int>(result.header.jumped), ambiguous, ms);
        rewritten.push_back(std::move(result));
    }
    if (!platform::io::write_file_atomic(platform::io::utf8_to_path(out),
                                         pairs_file_build(rewritten, file.tick_count))) {
        // An error number of 0 would be printed as if nothing had failed, so EIO stands in for it.
        const int error = platform::io::last_write_error();
        std::fprintf(stderr, "cannot write %s: %s\n", out, std::strerror(error != 0 ? error : EIO));
        return kExitError;
    }
    const long n = static_cast<long>(rewritten.size());
    std::printf(
        "offline pairing of %s (version %u): %ld ticks, %ld ticks whose pairing differs from the recording (%ld "
        "matrix writes paired with another partner)\n",
        in, file.version, n, differing_ticks, differing_writes);
    std::printf(
        "matrix writes by how they were matched: %ld by draw order and unchanged, %ld by draw order and best by "
        "motion, %ld by motion (draw order was wrong), %ld ambiguous, %ld without a partner, %ld by draw order in the "
        "windowed search, %ld by what was drawn alone, %ld left unpaired (%ld matrix writes)\n",
        decisions[1], decisions[2], decisions[3], decisions[4], decisions[5], decisions[6], alone_paired,
        alone_unpaired, writes);
    // A file without ticks is valid input here; the test avoids dividing by zero.
    std::printf("pairing time per tick: average %.3f ms, worst %.3f ms\n", n > 0 ? time_sum / n : 0.0, time_worst);
    std::printf("wrote %s (pairs.bin version %u)\n", out, kPairsVersion);
    // The whole ticks of a cut recording are re-paired and kept, but the run is no
    // comparison of the whole recording: a script must not take it for one.
    if (file.ticks.size() < file.tick_count) {
        // The output has already been written at this point; only the exit code marks the run as
        // partial.
        std::fprintf(stderr,
                     "%s: is cut short: %zu of the %u ticks its header names were read whole, and only those were "
                     "re-paired\n",
                     in, file.ticks.size(), file.tick_count);
        return kExitError;
    }
    // Bytes past the ticks the header names are no part of the recording it describes:
    // another tool's, or a header that names too few; either way no whole comparison.
    if (file.bytes_past > 0) {
        std::fprintf(stderr,
                     "%s: holds %llu bytes past the %u ticks its header names; only those ticks were re-paired\n",
                     in, static_cast<unsigned long long>(file.bytes_past), file.tick_count);
        return kExitError;
    }
    return 0;
}
