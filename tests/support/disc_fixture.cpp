/*
 * Assembles a small disc image in memory from a DiscSpec and writes it to a file, failing the
 * running test when either step fails. Scenery files go on every disc, while the title's sound
 * packs and the arena scenery are added on request.
 */
#include "tests/support/disc_fixture.h"

#include <gtest/gtest.h>

#include "platform/dvd/disc_image/image_writer.h"
#include "tools/testdisc/arena_scenery.h"
#include "tools/testdisc/scenery.h"
#include "tools/testdisc/sound_packs.h"
#include "tools/testdisc/test_disc.h"

namespace disc_test {

using namespace platform::dvd::disc_image;

// Built on the first call and shared by later ones, so the reference stays valid between tests.
const std::vector<uint8_t>& fixture_dol() {
    static const std::vector<uint8_t> dol = testdisc::build_main_dol();
    return dol;
}

void write_disc(const std::string& path, const DiscSpec& spec) {
    GcmContent content;
    content.game_code = spec.game_code;
    content.maker_code = spec.maker_code;
    content.title = spec.title;
    content.main_dol = spec.main_dol.empty() ? fixture_dol() : spec.main_dol;
    content.files = {{"data/a.bin", std::vector<uint8_t>(100, 1)}};
    testdisc::add_scenery_files(content.files);
    if (spec.arena_scenery) testdisc::add_arena_scenery_files(content.files);
    if (spec.title_files) {
        content.files.push_back({testdisc::kGroupPackPath, testdisc::test_disc_group_pack()});
        content.files.push_back({testdisc::kStreamPackPath, testdisc::test_disc_stream_pack()});
    }
    for (const auto& [file_path, bytes] : spec.extra_files) content.files.push_back({file_path, bytes});
    content.image_bytes = spec.image_bytes;
    std::vector<uint8_t> image;
    std::string error;
    // A fatal assertion returns from this function only: nothing is written to path, and the
    // caller carries on unless it checks for the failure.
    ASSERT_TRUE(write_gcm(content, image, error)) << error;
    ASSERT_TRUE(write_image_file(path, image, error)) << error;
}

}  // namespace disc_test
