// The movie's quad drawn through GX, checked through its "[gx3d]" trace lines.
#include "port/core/src/game/movie/movie_draw.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/sbl/gx_trace.h"
#include "platform/gx/gx.h"
#include "tests/support/sbl_gx_log.h"

namespace {

// No movie is started here, so the call must return 0 and leave the trace empty.
TEST(MovieDraw, NothingIsDrawnWithoutAPlayingMovie) {
    SblGxLog log;
    EXPECT_EQ(movie_draw_frame(-320, -240, 633, 640, 480), 0);
    EXPECT_TRUE(log.lines().empty());
}

TEST(MovieDraw, TheTextureLoadLineHashesTheImagesFirstBytes) {
    SblGxLog log;
    // Format 1 is I8, one byte per texel, so 64 x 64 bytes cover the whole image.
    std::vector<uint8_t> zeros(64 * 64, 0);
    GXTexObj obj{};
    GXSetupTexObj(&obj, zeros.data(), 64, 64, 1, 0, 0, 0);
    gx_load_tex_obj_traced(&obj, 2);
    ASSERT_EQ(log.lines().size(), 1u);
    // The line is matched in two pieces, which leaves whatever is printed between "data" and the
    // hash unchecked.
    EXPECT_NE(log.lines()[0].find("map 2  data"), std::string::npos);
    EXPECT_NE(log.lines()[0].find("(hash64 dfde6ac5) 64x64 fmt 1 wrap 0/0"), std::string::npos) << log.lines()[0];
}

}  // namespace
