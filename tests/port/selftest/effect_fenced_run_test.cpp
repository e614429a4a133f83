// One effect module run on the fenced work area, with modules written here: the
// calls each gets, and what the fence shows of the bytes it wrote.
#include "port/src/selftest/effect_fenced_run.h"

#include <gtest/gtest.h>

#include <vector>

#include "port/core/src/game/effect/effect_module_table.h"

namespace {

std::vector<int32_t> g_commands;
int32_t g_finish_after = -1;  // frame calls before the module answers finished; -1 never
int32_t g_write_at = -1;      // the byte the create call writes; -1 none

void fenced_prolog() { g_commands.push_back(100); }
void fenced_epilog() { g_commands.push_back(200); }
int32_t fenced_main(void* work, int32_t command) {
    g_commands.push_back(command);
    if (command == 0 && g_write_at >= 0) static_cast<uint8_t*>(work)[g_write_at] = 1;
    const int32_t frames = static_cast<int32_t>(g_commands.size()) - 2;
    return frames >= 0 && frames == g_finish_after ? kEffectAnswerFinished : 0;
}

const uint32_t kFencedWorkStruct = 0x100;
const EffectModuleDef kFencedModule = {"b001",       kEffectKindBasic, 1, fenced_prolog, fenced_epilog,
                                       fenced_main, &kFencedWorkStruct};

class EffectFencedRun : public testing::Test {
protected:
    void SetUp() override {
        g_commands.clear();
        g_finish_after = -1;
        g_write_at = -1;
        effect_fence_fill(area_.data());
    }
    std::vector<uint8_t> area_ = std::vector<uint8_t>(kEffectFencedBytes);
};

TEST_F(EffectFencedRun, EachModuleGetsItsCallsByHowItEnds) {
    struct Case {
        const char* what;
        int32_t finish_after;
        std::vector<int32_t> commands;
    };
    const int32_t f = kEffectCmdFrame, a = kEffectCmdAbortFrame;
    const Case cases[] = {
        {"finished by its create call: no frame", 0, {100, 0, 200}},
        {"finished by its second frame", 2, {100, 0, f, f, 200}},
        {"never finished: 12 frames, an abort and one more frame",
         -1,
         {100, 0, f, f, f, f, f, f, f, f, f, f, f, f, a, f, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_commands.clear();
        g_finish_after = c.finish_after;
        effect_run_fenced(kFencedModule, area_.data(), 12, nullptr);
        EXPECT_EQ(g_commands, c.commands);
    }
}

// A write past the area shows in the guard alone, never as the area's highest byte.
TEST_F(EffectFencedRun, TheFenceShowsTheHighestByteWrittenAndAnyPastTheArea) {
    struct Case {
        int32_t write_at;
        int32_t past, highest;
        bool trailing;  // past the 0x100-byte work struct
    };
    const Case cases[] = {
        {-1, -1, -1, false}, {0xFF, -1, 0xFF, false}, {0x100, -1, 0x100, true}, {0x1FF, -1, 0x1FF, true},
        {0x7FFF, -1, 0x7FFF, true}, {0x8000, 0, -1, false}, {0x8FFF, 0xFFF, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write_at);
        effect_fence_fill(area_.data());
        g_write_at = c.write_at;
        g_finish_after = 0;
        effect_run_fenced(kFencedModule, area_.data(), 12, nullptr);
        const EffectFenceMarks marks = effect_fence_marks(area_.data());
        EXPECT_EQ(marks.past, c.past);
        EXPECT_EQ(marks.highest, c.highest);
        EXPECT_EQ(effect_uses_trailing_area(marks, &kFencedWorkStruct), c.trailing);
    }
}

}  // namespace
