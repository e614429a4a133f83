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

namespace {

constexpr const char* kUsage =
    "usage: talvor_testdisc [--tour] <image path>\n"
    "  --tour  story 0's first mission is the tour's (hub, map battle and back)\n"
    "  --help  print this and exit\n";

}  // namespace

int main(int argc, char** argv) {
    bool tour = false;
    const char* path = nullptr;
    // Every argument is read before anything is written: a misspelt option must
    // not end up as the name of a 100 MB image.
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(arg, "--tour") == 0) {
            tour = true;
        } else if (arg[0] == '-') {
            std::fprintf(stderr, "talvor_testdisc: unknown option %s\n%s", arg, kUsage);
            return 2;
        } else if (path == nullptr) {
            path = arg;
        } else {
            std::fprintf(stderr, "talvor_testdisc: one image path only (%s, then %s)\n%s", path, arg, kUsage);
            return 2;
        }
    }
    if (path == nullptr) {
        std::fputs(kUsage, stderr);
        return 2;
    }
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
