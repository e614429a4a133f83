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

}  // namespace

DiscErrorRun run_until_disc_error(const std::string& missing, const std::string& iso, const std::string& data_dir,
                                  const std::vector<std::string>& args,
                                  const std::function<bool(Screen*)>& read_screen) {
    DiscErrorRun run;
    platform::dvd::disc_image::GcmContent content = testdisc::test_disc_content(testdisc::build_main_dol());
    const size_t left_out = std::erase_if(
        content.files, [&](const platform::dvd::disc_image::GcmFile& f) { return f.path == missing; });
    std::string error;
    if (left_out != 1 || !platform::dvd::disc_image::write_gcm_file(content, iso, error)) {
        run.seen = "the test disc without " + missing + " could not be written: " + error;
        return run;
    }
    const std::string text = "Message " + std::to_string(kDiscErrorTextFirst + kDiscErrorRetry);
    const int window_width = kHalfGlyph * int(text.size()) + 16, window_height = kGlyph + 8;
    const int text_x = 320 - window_width / 2 + 8, text_y = 240 - window_height / 2 + 4;
    const std::string cannot = "[dvd] \"" + missing + "\" cannot be read";
    TextCheck seen;
    ProgramOptions options;
    options.timeout_seconds = 120;
    options.env_set["PORT_TURBO"] = "1";
    options.ready = [&](const ProgramResult& so_far) {
        if (!has(so_far.err, cannot)) return false;
        Screen screen;
        if (!read_screen(&screen)) return false;
        seen = {};
        check_half_width_text(screen, 1, text_x, text_y, text, kFillDarkLevel, &seen);
        return seen.passed();
    };
    std::vector<std::string> argv = {"--disc", iso};
    argv.insert(argv.end(), args.begin(), args.end());
    run.result = run_talvor(argv, data_dir, options);
    run.drawn = run.result.ready;
    run.seen = seen.summary();
    return run;
}

}  // namespace test_support
