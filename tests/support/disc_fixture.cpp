#include "tests/support/disc_fixture.h"

#include <gtest/gtest.h>

#include "platform/dvd/disc_image/image_writer.h"

namespace disc_test {

using namespace platform::dvd::disc_image;

const std::vector<uint8_t>& fixture_dol() {
    static const std::vector<uint8_t> dol = [] {
        DolLayout layout;
        std::vector<uint8_t> text(0x40);
        for (size_t i = 0; i < text.size(); ++i) text[i] = uint8_t(i * 7 + 1);
        layout.text.push_back({0x80003100, text});
        layout.data.push_back({0x80100000, std::vector<uint8_t>(0x200, 0x5A)});
        layout.entry_point = 0x80003100;
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_TRUE(build_dol(layout, out, error)) << error;
        return out;
    }();
    return dol;
}

void write_disc(const std::string& path, const DiscSpec& spec) {
    GcmContent content;
    content.game_code = spec.game_code;
    content.maker_code = spec.maker_code;
    content.title = spec.title;
    content.main_dol = fixture_dol();
    content.files = {{"data/a.bin", std::vector<uint8_t>(100, 1)}};
    content.image_bytes = spec.image_bytes;
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(write_gcm(content, image, error)) << error;
    ASSERT_TRUE(write_image_file(path, image, error)) << error;
}

}  // namespace disc_test
