#include "bench/bench_program_disc.h"

#include <cstdint>
#include <vector>

#include "platform/dvd/disc_image/image_writer.h"
#include "tools/testdisc/test_disc.h"

BenchProgramDisc::BenchProgramDisc(int width, int height) {
    xvfb = std::make_unique<test_support::Xvfb>(width, height);
    if (!xvfb->running()) {
        error = xvfb->error();
        return;
    }
    std::vector<uint8_t> image;
    disc = dir.file("qz.iso");
    if (!testdisc::build_test_disc(image, error)) return;
    platform::dvd::disc_image::write_image_file(disc, image, error);
}
