// Writes the synthetic test disc: talvor_testdisc [--tour] <image path>. With
// --tour, story 0's first mission is the tour's, which plays from the hub to a
// map battle and back.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"
#include "tools/testdisc/test_disc.h"
#include "tools/testdisc/tour.h"

int main(int argc, char** argv) {
    const bool tour = argc == 3 && std::strcmp(argv[1], "--tour") == 0;
    if (argc != 2 && !tour) {
        std::fprintf(stderr, "usage: talvor_testdisc [--tour] <image path>\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    platform::dvd::disc_image::GcmContent content = testdisc::test_disc_content(testdisc::build_main_dol());
    if (tour) testdisc::add_tour_files(content);
    std::string error;
    if (!platform::dvd::disc_image::write_gcm_file(content, path, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("wrote %s\n", path);
    return 0;
}
