/*
 * Starts the X server first; if that fails, error takes its message and disc stays empty, with no
 * image written.
 */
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
    disc = dir.file("qz.iso");
    testdisc::write_test_disc(disc, error);
}
