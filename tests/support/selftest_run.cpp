/*
 * Starts the program's self test through run_talvor, turns its printed lines into per-group
 * results and merges them over several runs. Each run's output is parsed into a report of its own,
 * then folded into the caller's. A group that started but printed no count line marks where the
 * process ended, so its name joins the skip list and the program starts again. The loop stops at a
 * run with no such group, at a timeout or at the run limit.
 */
#include "tests/support/selftest_run.h"
#include "tests/support/text_pattern.h"

#include <algorithm>
#include <filesystem>

namespace test_support {

namespace {

// Bounds the restarts, so the loop ends even if every run stops inside some group.
constexpr int kMaxRuns = 32;
constexpr int kTimeoutSeconds = 280;

// Sorted, because directory order is unspecified. A folder that cannot be opened, such as a crash
// folder not made yet, gives an empty list through the error code instead of an exception.
std::vector<std::string> files_in(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

const std::vector<std::string>& selftest_groups() {
    static const std::vector<std::string> groups = {
        "dvd_queue",    "effect_runner", "effect_modules", "gxstate_layout", "tpl_asset",     "models",
        "joints",       "files",         "thp",            "tables",         "lights",        "game_div",
        "battle_bits",  "mods",          "moddata",        "doldata",        "monsters",      "new_missions",
        "nmpolish",     "stages",        "arena",          "new_arenas",     "props",         "vground",
        "engage",       "routes",        "effect_skins",   "layout",         "framegen",      "flight",
        "crash",        "disc",          "card",           "depth_copy",     "pipeline_cache", "shader_message",
        "card_jumps",   "input",         "mouse",          "settings_keys",  "fast_forward",  "cheats",
        "cheats_v2",    "missionsel",    "versus",         "manifest",       "net",           "vs_online",
        "replay",       "upnp",          "audio",
    };
    return groups;
}

// Joins the other names with commas in list order: keeping all but dvd_queue and audio gives
// "dvd_queue,audio". A kept name that is no group has no effect, and keeping every group gives an
// empty string.
std::string selftest_skip_all_but(const std::vector<std::string>& kept) {
    std::string skip;
    for (const std::string& name : selftest_groups())
        if (std::find(kept.begin(), kept.end(), name) == kept.end()) skip += (skip.empty() ? "" : ",") + name;
    return skip;
}

// A small state machine over the lines: a start line sets the current group, its count line clears
// it, and PASS, FAIL and SKIP lines between the two belong to that group. Such lines outside a
// group are ignored.
void parse_selftest_output(const std::string& out, SelftestReport& report) {
    static const Pattern begin(R"(^\[selftest\] group (\w+)$)");
    static const Pattern count(R"(^\[selftest\] group (\w+): (\d+) failure\(s\)$)");
    static const Pattern not_run(R"(^\[selftest\] group (\w+): not run: (.*)$)");
    static const Pattern total(R"(^\[selftest\] \d+ failure\(s\)$)");
    // "PASS: text", or "PASS replay: text" in the groups that print their label so.
    static const Pattern pass(R"(^\[selftest\] PASS[: ])");
    std::string current;
    Match m;
    for (const std::string& line : lines_of(out)) {
        if (begin.full_match(line, m)) {
            current = m[1];
            // Looked up before the operator[] below, which would insert the name and hide that it
            // is new. The order list so holds a name once.
            if (!report.groups.count(current)) report.order.push_back(current);
            report.groups[current].started = true;
        } else if (count.full_match(line, m)) {
            SelftestGroupResult& group = report.groups[m[1]];
            group.ended = true;
            group.failures = std::stoi(m[2]);
            current.clear();
        } else if (not_run.full_match(line, m)) {
            const std::string name = m[1];
            if (!report.groups.count(name)) report.order.push_back(name);
            report.groups[name].not_run_reason = m[2];
        } else if (total.full_match(line)) {
            report.total_line = line;
        } else if (!current.empty() && pass.search(line)) {
            ++report.groups[current].passes;
        } else if (!current.empty() && line.rfind("[selftest] FAIL: ", 0) == 0) {
            report.groups[current].failed_checks.push_back(line);
        } else if (!current.empty() && line.rfind("[selftest] SKIP: ", 0) == 0) {
            report.groups[current].skipped_checks.push_back(line);
        }
    }
}

// The crash folder and the timeout replace whatever the caller set, while emplace leaves a
// caller's own PORT_ALLOW_CPU_ADAPTER alone. A caller's skip list is kept and grows with each
// crash.
SelftestReport run_selftest(const std::string& image, const std::string& data_dir, ProgramOptions options) {
    SelftestReport report;
    const std::string crash_dir = data_dir + "/crash";
    options.env_set["PORT_CRASH_DIR"] = crash_dir;
    options.env_set.emplace("PORT_ALLOW_CPU_ADAPTER", "1");
    options.timeout_seconds = kTimeoutSeconds;
    std::string skip = options.env_set.count("PORT_SELFTEST_SKIP") ? options.env_set["PORT_SELFTEST_SKIP"] : "";
    for (int attempt = 0; attempt < kMaxRuns; ++attempt) {
        if (!skip.empty()) options.env_set["PORT_SELFTEST_SKIP"] = skip;
        // Taken anew before each run, so that only files which appear during this run are credited
        // to the group that ends it.
        const std::vector<std::string> reports_before = files_in(crash_dir);
        // A window wider than 4:3, so that the HUD projection checks run too, and no
        // larger than the game's 480 lines: every pixel costs on the CPU rasteriser.
        // The wide aspect keeps the picture that wide once a group has polled the
        // window's events (a 4:3 picture would be pillarboxed to 640 x 480 then).
        ProgramResult result = run_talvor(
            {"--selftest", "--disc", image, "--window", "854x480", "--aspect", "wide"}, data_dir, options);
        report.runs.push_back(result);
        SelftestReport run;
        parse_selftest_output(result.out, run);
        // The groups this run left out keep what an earlier run found.
        for (const std::string& name : run.order) {
            SelftestGroupResult& group = run.groups[name];
            // A crashed group is on the skip list next time and may come back as not run; without
            // this its crash record would be overwritten. Groups that did start again take the
            // newer result.
            if (!group.started && report.groups.count(name)) continue;
            if (!report.groups.count(name)) report.order.push_back(name);
            report.groups[name] = group;
        }
        report.total_line = run.total_line;
        report.exit_code = result.exit_code;
        // A group that started and never printed its count ended the process.
        std::string crashed;
        for (const std::string& name : run.order)
            if (run.groups[name].started && !run.groups[name].ended) crashed = name;
        // After a timeout the unfinished group is not marked as crashed and nothing is run again;
        // it stays started but not ended.
        if (crashed.empty() || result.timed_out) break;
        SelftestGroupResult& group = report.groups[crashed];
        group.crashed = true;
        for (const std::string& file : files_in(crash_dir))
            if (std::find(reports_before.begin(), reports_before.end(), file) == reports_before.end())
                group.crash_reports.push_back(file);
        // If thp and then net end a run, the list goes from "" to "thp" to "thp,net".
        skip += (skip.empty() ? "" : ",") + crashed;
    }
    return report;
}

}  // namespace test_support
