/*
 * Builds a test disc with one damaged file, runs the program on it and polls its output and screen
 * until the disc error shows. The fault is put into the disc's content before the image is
 * written, and the same fault picks the log line to wait for. Each poll checks the log first, then
 * the message text and the note's fill in one screen shot, and the last look is kept as text for a
 * failure report.
 */
#include "tests/support/disc_error_run.h"

#include <algorithm>

#include "platform/dvd/disc_image/image_writer.h"
#include "tests/support/port_program_text.h"
#include "tests/support/screen_text.h"
#include "tools/testdisc/test_disc.h"

namespace test_support {
namespace {

constexpr int kDiscErrorTextFirst = 46, kDiscErrorRetry = 6;
constexpr int kGlyph = 24, kHalfGlyph = 12;
constexpr int kFillDarkLevel = 100;  // the window's translucent fill over the shaded scene
// The menu's panel colour at its box's alpha over the dark shade, and a band of the
// box's top padding: the game's window reaches 256, the box starts at 268 (28 game
// units under the middle), its text a padding lower.
constexpr Rgb kNoteFill{34, 36, 41};
constexpr uint32_t kNoteLeft = 80, kNoteRight = 560, kNoteTop = 270, kNoteBottom = 274;
constexpr double kNoteShare = 0.6;
constexpr uint32_t kWindowHeight = 480, kBottomRows = 3;

}  // namespace

// The branches rank as zeroed, then left out, then resized, so wrong_size counts only when zeroed
// is false. `why` is written only on failure.
bool write_disc_with_fault(const DiscFault& fault, const std::string& iso, std::string* why) {
    platform::dvd::disc_image::GcmContent content = testdisc::test_disc_content(testdisc::build_main_dol());
    size_t found = 0;
    if (fault.zeroed) {
        for (platform::dvd::disc_image::GcmFile& f : content.files)
            if (f.path == fault.path) {
                std::fill(f.data.begin(), f.data.end(), uint8_t{0});
                ++found;
            }
    } else if (fault.wrong_size < 0) {
        found = std::erase_if(content.files,
                              [&](const platform::dvd::disc_image::GcmFile& f) { return f.path == fault.path; });
    } else {
        for (platform::dvd::disc_image::GcmFile& f : content.files)
            if (f.path == fault.path) {
                // Growing appends zero bytes and 0 leaves an empty file; the bytes kept are
                // unchanged.
                f.data.resize(size_t(fault.wrong_size));
                ++found;
            }
    }
    std::string error;
    // Exactly one file must have matched. With a path that is absent or listed twice the image is
    // not written at all, and the reason then ends with an empty error.
    if (found != 1 || !platform::dvd::disc_image::write_gcm_file(content, iso, error)) {
        *why = "the test disc with a fault in " + fault.path + " could not be written: " + error;
        return false;
    }
    return true;
}

namespace {

// Counts pixels within a tolerance of 4 of the note's fill, from column 80 up to but not including
// 560. A screen too small for the band gives 0 instead of reading outside it. For rows 270 to 273
// the band is 480 x 4 = 1920 pixels, so a share of 0.6 takes 1152 of them.
double fill_share(const Screen& screen, uint32_t top, uint32_t bottom) {
    if (screen.width < kNoteRight || screen.height < bottom) return 0;
    size_t fill = 0, all = 0;
    for (uint32_t y = top; y < bottom; ++y)
        for (uint32_t x = kNoteLeft; x < kNoteRight; ++x, ++all)
            if (near(screen.at(x, y), kNoteFill, 4)) ++fill;
    return double(fill) / double(all);
}

}  // namespace

double disc_note_fill_share(const Screen& screen) { return fill_share(screen, kNoteTop, kNoteBottom); }

double disc_note_fill_share_at_bottom(const Screen& screen) {
    return fill_share(screen, kWindowHeight - kBottomRows, kWindowHeight);
}

DiscErrorRun run_until_disc_error(const DiscFault& fault, const std::string& iso, const std::string& data_dir,
                                  const std::vector<std::string>& args,
                                  const std::function<bool(Screen*)>& read_screen,
                                  const std::function<bool(const ProgramResult&)>& then,
                                  const std::map<std::string, std::string>& env) {
    DiscErrorRun run;
    // When the disc cannot be written the program is never started: drawn and noted stay false and
    // seen holds the reason.
    if (!write_disc_with_fault(fault, iso, &run.seen)) return run;
    const std::string text = "Message " + std::to_string(kDiscErrorTextFirst + kDiscErrorRetry);
    // The text is "Message 52" (46 + 6), ten characters of 12 units: the window is 136 x 32 around
    // (320, 240), which puts the text's corner at (260, 228).
    const int window_width = kHalfGlyph * int(text.size()) + 16, window_height = kGlyph + 8;
    const int text_x = 320 - window_width / 2 + 8, text_y = 240 - window_height / 2 + 4;
    // Chosen in the same order as the fault's branches in write_disc_with_fault; the two must stay
    // in step, or the run waits for a line that belongs to another fault.
    const std::string held = fault.zeroed              ? "[dvd] \"" + fault.path + "\" cannot be used: "
                             : fault.wrong_size < 0 ? "[dvd] \"" + fault.path + "\" cannot be read"
                                                    : "[file] \"" + fault.path + "\": " +
                                                          std::to_string(fault.wrong_size) + " bytes, ";
    TextCheck seen;
    double fill = 0;
    ProgramOptions options;
    options.timeout_seconds = 120;
    options.env_set["PORT_TURBO"] = "1";
    // Applied after PORT_TURBO, so a caller's entry of that name replaces the default.
    for (const auto& [name, value] : env) options.env_set[name] = value;
    options.ready = [&](const ProgramResult& so_far) {
        if (!has(so_far.err, held) || !has(so_far.out, "[menu] under the disc error: ")) return false;
        // Once both have been seen the screen is not read again, and later polls only ask `then`.
        if (!run.drawn || !run.noted) {
            Screen screen;
            if (!read_screen(&screen)) return false;
            // Emptied for each look, so the summary tells of the last screen read and not of
            // earlier ones.
            seen = {};
            check_half_width_text(screen, 1, text_x, text_y, text, kFillDarkLevel, &seen);
            fill = disc_note_fill_share(screen);
            // Both in one look: the note stands beside the game's own message.
            run.drawn = seen.passed();
            run.noted = run.drawn && fill >= kNoteShare;
            if (!run.noted) return false;
        }
        return !then || then(so_far);
    };
    std::vector<std::string> argv = {"--disc", iso};
    argv.insert(argv.end(), args.begin(), args.end());
    run.result = run_talvor(argv, data_dir, options);
    run.seen = seen.summary() + "; the note's fill under the message: " + std::to_string(fill);
    return run;
}

}  // namespace test_support
