// The session file that docs/versus-core.md shows is one the program reads, and
// writes back the same.
#include <gtest/gtest.h>

#include <string>

#include "port/src/versus/versus_model.h"
#include "port/src/versus/versus_text.h"
#include "tests/support/run_program.h"

namespace {

const std::string kVersusRoot = TALVOR_SOURCE_DIR;

TEST(VersusGuide, TheSessionFileIsReadAndWrittenAsShown) {
    const std::string page = test_support::read_text_file(kVersusRoot + "/docs/versus-core.md");
    const std::string start = "```\n# Marrowgate Kingdom versus session";
    const size_t begin = page.find(start);
    ASSERT_NE(begin, std::string::npos);
    // Skips the opening fence and its newline, four characters, so the text begins at the "#". The
    // search for the closing fence starts from there too, or it would find the opening one again.
    const size_t text = begin + 4;
    const std::string file = page.substr(text, page.find("```", text) - text);
    VersusSession session{};
    char message[300] = "";
    ASSERT_EQ(versus_session_parse(file.c_str(), &session, message, sizeof message), 1) << message;
    char written[4096];
    ASSERT_GT(versus_session_format(&session, written, sizeof written), 0);
    // The newline before the closing fence belongs to the text, so the formatter has to end its
    // output with one.
    EXPECT_EQ(std::string(written), file);
}

}  // namespace
