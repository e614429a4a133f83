// Writes the synthetic test disc: talvor_testdisc <image path>.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"
#include "tools/testdisc/test_disc.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: talvor_testdisc <image path>\n");
        return 2;
    }
    std::vector<uint8_t> image;
    std::string error;
    if (!testdisc::build_test_disc(image, error) ||
        !platform::dvd::disc_image::write_image_file(argv[1], image, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("wrote %s (%zu bytes)\n", argv[1], image.size());
    return 0;
}
