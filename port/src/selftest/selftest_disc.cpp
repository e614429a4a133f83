// How the program finds and accepts its disc image (the order of the sources, the
// header check and its messages, the verification texts, Change disc), the folder
// rule of the port (portable, a data folder, the per-user folder), the mission
// codes that --start-mission takes once the disc's tables are read, and developer
// mode.
#include <SDL3/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "port/src/disc/disc_choice.h"
#include "platform/base/env_switches.h"
#include "port/src/disc/disc_verify.h"
#include "port/src/trace/traces.h"
#include "port/src/menu/menu_frame.h"
#include "port/src/menu/mission_select.h"
#include "port/src/selftest/selftest_scratch.h"
#include "port/src/selftest/selftest_groups.h"
#include "port/src/selftest/selftest_report.h"
#include "port/src/settings/settings.h"
#include "port/src/system/file_helpers.h"
#include "port/src/system/paths.h"

namespace {

// Seven groups of checks run one after the other on a single SelftestReporter, whose failure count
// is the result. The order, header and verify groups pass literal ids, paths and hashes to the
// disc functions and compare the returned code and the message text. The change, folders,
// start_mission and developer_mode groups alter state of the whole process: the dialog switch, the
// chosen folders, the queued mission, the developer flag. Each of these clears, decides again or
// restores what it altered before it returns, because the next group runs in the same process.
constexpr const char* kMissingImage = "Z:/no/such/folder/no_such_disc.iso";
// Must not exist on the machine: the folder checks count on the write test failing here, which is
// what sends paths_decide to the per-user folder.
constexpr const char* kMissingFolder = "Z:/no/such/folder/";
// Serves twice, as the title handed to the header check and as the application name in the
// per-user folder's path, so a change here touches both groups.
constexpr const char* kRetailTitle = "Talvor! The Marrowgate Kingdom";
constexpr size_t kMessageBytes = 400;
constexpr size_t kTempBytes = 600;
constexpr size_t kStartMessageBytes = 200;

// A null on either side gives false, also when both are null, so a missing path fails its check
// instead of reaching strcmp.
bool same_text(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }
// Null text counts as not containing the part; part itself must not be null.
bool contains(const char* text, const char* part) { return text && std::strstr(text, part) != nullptr; }
bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// A null or empty value removes the variable from the environment instead of setting it to an
// empty string, so nothing of a scripted answer stays behind.
void set_dialog(const char* value) {
    if (value && value[0])
        platform::env_switch_set(platform::EnvSwitch::DiscDialog, value);
    else
        unsetenv(platform::env_switch_info(platform::EnvSwitch::DiscDialog).name);
}

// The returned number tells the source: 1 for --disc, 2 for TALVOR_DISC, 3 for disc.path and 0
// when none names an image. Most checks also compare path, since the right number with the wrong
// string would open the wrong image.
void order(SelftestReporter& report) {
    const char* path = nullptr;
    int source = disc_pick_source("a.iso", "b.iso", "c.iso", &path);
    report.check(source == 1 && same_text(path, "a.iso"), "disc order: --disc comes before TALVOR_DISC and disc.path");
    source = disc_pick_source(nullptr, "b.iso", "c.iso", &path);
    report.check(source == 2 && same_text(path, "b.iso"), "disc order: TALVOR_DISC comes before disc.path");
    source = disc_pick_source(nullptr, nullptr, "c.iso", &path);
    report.check(source == 3 && same_text(path, "c.iso"),
                 "disc order: disc.path when neither --disc nor TALVOR_DISC names an image");
    // Starts as a non-null value so that the check proves disc_pick_source itself sets path to
    // null when it picks nothing.
    path = "x";
    source = disc_pick_source("", "", "", &path);
    report.check(source == 0 && path == nullptr, "disc order: empty values count as missing (then the dialog)");
    source = disc_pick_source(nullptr, "", "c.iso", &path);
    report.check(source == 3, "disc order: an empty TALVOR_DISC does not hide disc.path");
    report.check(contains(disc_source_name(3), "disc.path") && contains(disc_source_name(1), "--disc"),
                 "disc order: the Help tab names each source");
    const SettingDesc* desc = settings_find_descriptor("disc.path");
    // Only bit 0 of restart is tested, so other bits may be set without failing the check.
    report.check(desc && (desc->restart & 1), "disc.path is a setting, read at start");
}

void header(SelftestReporter& report) {
    char message[kMessageBytes];
    // Empties the message before each call, so text left by an earlier refusal cannot satisfy a
    // later contains. The id goes in as kDiscIdBytes raw bytes, without relying on a terminator.
    auto check_region = [&](const char* id, const char* title) {
        char code[kDiscIdBytes];
        std::memcpy(code, id, kDiscIdBytes);
        message[0] = '\0';
        return disc_check_region(code, title, message, sizeof message);
    };
    // A pass has two halves: the return value 1 and a message that is still empty.
    report.check(check_region("GQWEZ9", kRetailTitle) == 1 && message[0] == '\0', "header: GQWEZ9 passes");
    // check_region has to stay the first operand: && runs left to right, and the contains calls
    // read the message it has just written.
    const bool european = check_region("GQWPZ9", kRetailTitle) == 0 && contains(message, "GQWPZ9") &&
                          contains(message, "European") && contains(message, "only the USA version (GQWEZ9)");
    report.check(european, "header: the European version is refused, named, and the USA version is asked for");
    report.detail("%s", message);
    report.check(check_region("GQWJZ9", kRetailTitle) == 0 && contains(message, "Japanese"),
                 "header: the Japanese version is refused");
    // The first four characters are those of the accepted id and only the last two differ, so this
    // fails if the comparison stops after the game code.
    report.check(check_region("GQWE01", kRetailTitle) == 0 && contains(message, "GQWE01"),
                 "header: GQWE with another maker code is refused");
    char padded[kDiscTitleBytes];
    // Builds a title field padded with spaces up to its last byte, which is the terminator. The 22
    // characters of the name are then copied over the front without their own terminator, so the
    // spaces still follow them. The expected text has a quote mark right after DX, which appears
    // only if those spaces are trimmed.
    std::memset(padded, ' ', kDiscTitleBytes - 1);
    padded[kDiscTitleBytes - 1] = '\0';
    std::memcpy(padded, "Bramble Court Rally DX", std::strlen("Bramble Court Rally DX"));
    report.check(check_region("GKVE7Q", padded) == 0 && contains(message, "GKVE7Q") &&
                     contains(message, "\"Bramble Court Rally DX\""),
                 "header: another game is refused with its id and title (trailing spaces trimmed)");
    report.detail("%s", message);
    const char odd[kDiscIdBytes] = {0x01, static_cast<char>(0xFF), 'X', 'Y', 0x0A, 0x00};
    message[0] = '\0';
    report.check(disc_check_region(odd, nullptr, message, sizeof message) == 0 && contains(message, "??XY??"),
                 "header: unprintable id bytes are shown as '?'");
    // The two checks on the real image are made only when this run has one; without it they are
    // left out and print no SKIP line.
    const char* image = disc_image_path();
    if (image && image[0]) {
        char id[kDiscIdBytes];
        char title[kDiscTitleBytes];
        report.check(disc_read_header(image, id, title, message, sizeof message) == 1 &&
                         std::memcmp(id, "GQWEZ9", kDiscIdBytes) == 0,
                     "header: the disc of this run reads as GQWEZ9");
        const int source = disc_image_source();
        // Source 4 counts only while the dialog switch is set. The change group unsets that
        // switch, so this has to run before it.
        report.check(source == 1 || source == 2 || source == 3 || (source == 4 && platform::env_switch(platform::EnvSwitch::DiscDialog)),
                     "the disc of this run came from --disc, TALVOR_DISC, disc.path or PORT_DISC_DIALOG (no real "
                     "dialog in a test run)");
    }
    char id[kDiscIdBytes];
    report.check(disc_read_header(kMissingImage, id, nullptr, message, sizeof message) == 0 &&
                     contains(message, "does not exist"),
                 "header: a missing file is refused with a message");
}

void verify(SelftestReporter& report) {
    constexpr const char* kMatchText = "verify: the match text names the SHA-1";
    constexpr const char* kWarningText =
        "verify: a different image is a warning that says the game still runs and names both hashes";
    // The match text names whatever SHA-1 it is given: without the retail digest
    // a stand-in of 40 digits checks it all the same.
    constexpr const char* kStandInSha1 = "fedcba9876543210fedcba9876543210fedcba98";
    char text[kMessageBytes];
    const char* named = have_retail_reference() ? disc_retail_sha1() : kStandInSha1;
    disc_verify_message(kDiscVerifyMatches, named, 1459978240, text, sizeof text);
    report.check(contains(text, "matches the retail disc") && contains(text, named), kMatchText);
    // The second message must name the retail hash, so without that digest the check is reported
    // as skipped under the same text and the function ends here.
    if (!have_retail_reference()) {
        report.skip("%s (needs the retail disc's digest, which this program does not hold)", kWarningText);
        return;
    }
    const char* retail = disc_retail_sha1();
    // Must differ from the retail digest, otherwise one hash in the message would satisfy both
    // contains calls.
    constexpr const char* kOtherSha1 = "0123456789012345678901234567890123456789";
    disc_verify_message(kDiscVerifyDiffers, kOtherSha1, 1000, text, sizeof text);
    report.check(contains(text, "Warning") && contains(text, "still runs") && contains(text, kOtherSha1) &&
                     contains(text, retail),
                 kWarningText);
}

// The dialog switch carries the scripted answer: the word cancel, or the path the user would have
// picked. Each case sets it, begins a change and polls once, and expects -1 from that first poll.
void change(SelftestReporter& report) {
    char text[kTempBytes];
    set_dialog("cancel");
    disc_change_begin(nullptr);
    // Emptied so that the check sees only what the poll writes.
    text[0] = '\0';
    const int cancelled = disc_change_poll(text, sizeof text);
    report.check(cancelled == -1 && contains(text, "nothing changed") && !disc_change_pending(),
                 "Change disc: Cancel changes nothing");
    set_dialog(kMissingImage);
    disc_change_begin(nullptr);
    text[0] = '\0';
    report.check(disc_change_poll(text, sizeof text) == -1 && contains(text, "does not exist"),
                 "Change disc: a missing file is refused, disc.path unchanged");
    // Takes the scripted answer away, so that a later Change disc does not pick up the missing
    // image.
    set_dialog(nullptr);
}

// Binary mode keeps the bytes as given, without newline translation. An existing file is replaced,
// and false means that the file could not be opened.
bool write_text(const std::string& path, const char* text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fwrite(text, 1, std::strlen(text), f);
    std::fclose(f);
    return true;
}

// False for a path that does not exist and also for one that names a file.
bool folder_exists(const std::string& path) {
    SDL_PathInfo info;
    return SDL_GetPathInfo(path.c_str(), &info) && info.type == SDL_PATHTYPE_DIRECTORY;
}

// paths_decide stores its choice for the whole process and the getters report the latest one, so
// each block of checks belongs to the call just above it and must not be moved past another.
void folders(SelftestReporter& report) {
    // Covers all four combinations: the first argument says that the folder is writable, the
    // second that it holds the ini file. Only false with false leads to the per-user folder.
    report.check(paths_choose_portable(true, false) && paths_choose_portable(true, true) &&
                     paths_choose_portable(false, true) && !paths_choose_portable(false, false),
                 "folders: portable when the executable's folder is writable or already holds talvor_qz.ini, else the "
                 "per-user folder");
    // With the user folder switch set, the per-user path must contain that value, otherwise the
    // application's title.
    const char* user_dir = platform::env_switch(platform::EnvSwitch::UserDir);
    const bool user_dir_set = user_dir && user_dir[0];
    const std::string per_user = paths_per_user_folder();
    report.check(!per_user.empty() && contains(per_user, user_dir_set ? user_dir : kRetailTitle),
                 "folders: the per-user folder is Platform's (named after the application, where the memory card is)");
    // SDL_GetPrefPath creates the folder when it is missing, so it is asked only when the folder
    // is already there and the test adds nothing to the user's profile. The string it returns
    // belongs to the caller and goes back through SDL_free.
    if (!user_dir_set && folder_exists(per_user)) {
        char* pref = SDL_GetPrefPath(nullptr, kRetailTitle);
        report.check(same_text(pref, per_user.c_str()), "folders: the per-user folder is named as SDL names it");
        SDL_free(pref);
    }

    // The trailing slash matters: the expected paths below are made by appending names such as
    // user/ directly to t.
    const std::string t = selftest_scratch_path("paths/");
    SDL_CreateDirectory(t.c_str());
    report.check(paths_write_test(t.c_str()),
                 "folders: a writable folder is seen as writable (the probe file is removed again)");
    report.check(!paths_write_test(kMissingFolder), "folders: a folder that cannot be written (here: missing) is not");

    paths_decide(t.c_str(), nullptr);
    report.check(paths_mode() == kPathsPortable && paths_is_portable() && same_text(paths_root(), t.c_str()) &&
                     same_text(paths_writable_root(), t.c_str()) && same_text(paths_program_folder(), t.c_str()),
                 "folders: a writable executable folder holds the settings and mods (portable)");
    report.check(same_text(paths_user_folder(), (t + "user/").c_str()),
                 "folders: portable: the memory card and Platform's other user files in user/");
    // A cache folder given by the user overrides the layout, so the comparison is made only when
    // there is none.
    report.check(paths_cache_dir_given() || same_text(paths_cache_folder(), (t + "cache/").c_str()),
                 "folders: portable: the shader caches in cache/ (unless --cache-dir or PORT_CACHE_DIR)");
    report.check(same_text(paths_crash_folder(), (t + "crash").c_str()), "folders: portable: crash reports in crash/");

    paths_decide(kMissingFolder, nullptr);
    // With the user folder switch set, the user folder must equal the per-user folder; without it,
    // it must be the empty string.
    const bool user_ok =
        user_dir_set ? same_text(paths_user_folder(), per_user.c_str()) : paths_user_folder()[0] == '\0';
    report.check(paths_mode() == kPathsPerUser && same_text(paths_root(), per_user.c_str()) && user_ok,
                 "folders: an executable folder that cannot be written sends everything to the per-user folder "
                 "(Platform's files at its top)");
    report.check(same_text(paths_crash_folder(), (per_user + "crash").c_str()) &&
                     (paths_cache_dir_given() || same_text(paths_cache_folder(), per_user.c_str())),
                 "folders: per-user: crash reports in its crash folder, the shader caches at its top (as before)");

    write_text(t + "talvor_qz.ini", "# test\n");
    paths_decide(t.c_str(), nullptr);
    report.check(paths_is_portable(), "folders: an executable folder that holds talvor_qz.ini stays portable");
    std::remove((t + "talvor_qz.ini").c_str());

    // Nothing above creates this folder, so its absence after paths_decide shows that the decision
    // alone makes no directory.
    const std::string d = t + "data_dir_not_made/";
    paths_decide(kMissingFolder, d.c_str());
    report.check(paths_mode() == kPathsDataDir && same_text(paths_root(), d.c_str()) &&
                     same_text(paths_writable_root(), d.c_str()) &&
                     same_text(paths_user_folder(), (d + "user/").c_str()),
                 "folders: --data-dir holds everything in the portable layout, whatever the executable's folder");
    report.check(!folder_exists(d),
                 "folders: naming the data folder creates nothing (port_paths_prepare does, at start)");

    // Decides again without the scratch folder, which has just been deleted; otherwise the rest of
    // the run would keep its paths inside a folder that is gone.
    path_remove_tree(t.c_str());
    paths_decide(nullptr, nullptr);
    report.check(paths_program_folder()[0] != '\0', "folders: the executable's folder is known");
}

// The start codes come from the disc's mission tables, which are read by now.
void start_mission(SelftestReporter& report) {
    // Read before the first code is parsed, so the last check can tell a mission queued earlier
    // from one left by this group.
    const int queued_before = missionsel_pending();
    report.check(missionsel_mission_count(0) == 22 && missionsel_mission_count(1) == 21 &&
                     missionsel_mission_count(2) == 10,
                 "start mission: the mission counts are the disc's once its tables are read (22, 21, 10)");
    char message[kStartMessageBytes] = "";
    report.check(missionsel_parse_start_mission("a02", message, sizeof message) == 1 && missionsel_pending(),
                 "start mission: a02 is accepted after the tables load");
    // Needed between the cases: with a02 still queued, missionsel_pending would be true for l10
    // whatever its parse had done.
    missionsel_cancel();
    report.check(missionsel_parse_start_mission("l10", message, sizeof message) == 1 && missionsel_pending(),
                 "start mission: l10, the last of Lumo's story, is accepted");
    missionsel_cancel();
    message[0] = '\0';
    // a23 is one past the 22 missions of the first story, so it tests the upper bound itself. The
    // ranges in the message follow from the three counts checked above.
    report.check(missionsel_parse_start_mission("a23", message, sizeof message) == 0 &&
                     contains(message, "'a23' is not a mission (a01..a22, v01..v21, l01..l10"),
                 "start mission: an unknown id (a23) is refused with the counts in the message");
    report.detail("%s", message);
    report.check(!queued_before && !missionsel_pending(), "start mission: nothing is left queued");
}

void developer_mode(SelftestReporter& report) {
    // Kept for two uses, the check that the run started with the mode on and the restore at the
    // end.
    const int before = trace_developer_mode();
    report.check(before == 1, "developer mode: the self test runs with it (it checks the Developer tab)");
    trace_set_developer_mode(0);
    report.check(trace_developer_mode() == 0,
                 "developer mode: off without --developer (the Developer tab and menu and "
                 "the flight recorder key are hidden)");
    // Without this the groups that run later would find developer mode off.
    trace_set_developer_mode(before);
}

}  // namespace

// Returns the number of failed checks, 0 when all pass. The header group has to come before the
// change group, which unsets the dialog switch that header reads.
int selftest_disc() {
    SelftestReporter report;
    order(report);
    header(report);
    verify(report);
    change(report);
    folders(report);
    start_mission(report);
    developer_mode(report);
    return report.failures();
}
