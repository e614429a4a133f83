/*
 * Feeds small hand-assembled expression programs to the byte code checker and to the interpreter
 * and pins what each answers. Programs that give a result go through run(), which wants the
 * checker's consent before the interpreter evaluates the code. Faulty programs take two separate
 * routes: the checker must refuse them with an exact message, and the interpreter, called directly
 * without the checker, must panic. The fixture resets the library memory before each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/sbl/bytecode.h"
#include "game/sbl/memory.h"
#include "game/sbl/mtx.h"
#include "tests/support/sbl_heap.h"

namespace {

using Code = std::vector<uint8_t>;

class SblByteCodeTest : public ::testing::Test {
protected:
    void SetUp() override { sbl_test_reset_memory(); }
    // The argument count is taken from the vector, so a program that reads argument i needs at
    // least i + 1 entries in args.
    static float run(const Code& code, std::vector<float> args = {}) {
        char message[160];
        // EXPECT_TRUE does not leave the function, so a refused program is reported with the
        // checker's message and is still evaluated afterwards.
        EXPECT_TRUE(SBL_ByteCodeCheck(code.data(), static_cast<uint32_t>(code.size()),
                                      static_cast<uint32_t>(args.size()), message, sizeof(message)))
            << message;
        return SBL_ByteCodeEval(code.data(), static_cast<uint32_t>(code.size()), args.data(),
                                static_cast<uint32_t>(args.size()));
    }
};

TEST_F(SblByteCodeTest, Programs) {
    struct Case {
        const char* name;
        Code code;
        std::vector<float> args;
        float expected;
    };
    // The integer cases pin answers for operations C++ leaves undefined: a quotient by zero is -1
    // for -7 and 0 for 7, the remainder 7 % 0 is 7, and INT_MIN / -1 is -1. The two branch cases
    // show that +0.0 and -0.0, equal as floats, must be told apart.
    const Case cases[] = {
        {"push 1.0", {0x06, 0x3F, 0x80, 0x00, 0x00, 0x01}, {}, 1.0f},
        {"x - y", {0x02, 0x00, 0x00, 0x02, 0x00, 0x01, 0x18, 0x01}, {5, 3}, 2.0f},
        {"branch on +0.0 falls through",
         {0x06, 0, 0, 0, 0, 0x03, 0x00, 0x06, 0x06, 0x40, 0, 0, 0, 0x01, 0x06, 0x3F, 0x80, 0, 0, 0x01}, {}, 2.0f},
        {"branch on -0.0 jumps",
         {0x06, 0x80, 0, 0, 0, 0x03, 0x00, 0x06, 0x06, 0x40, 0, 0, 0, 0x01, 0x06, 0x3F, 0x80, 0, 0, 0x01}, {}, 1.0f},
        {"atan2(-1, 0)", {0x06, 0xBF, 0x80, 0, 0, 0x06, 0, 0, 0, 0, 0x26, 0x01}, {}, -90.0f},
        {"-7 / 0", {0x06, 0xFF, 0xFF, 0xFF, 0xF9, 0x06, 0, 0, 0, 0, 0x1F, 0x08, 0x01}, {}, -1.0f},
        {"7 / 0", {0x06, 0, 0, 0, 7, 0x06, 0, 0, 0, 0, 0x1F, 0x08, 0x01}, {}, 0.0f},
        {"7 % 0", {0x06, 0, 0, 0, 7, 0x06, 0, 0, 0, 0, 0x20, 0x08, 0x01}, {}, 7.0f},
        {"INT_MIN / -1", {0x06, 0x80, 0, 0, 0, 0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F, 0x08, 0x01}, {}, -1.0f},
        {"dup and add", {0x06, 0x3F, 0x80, 0, 0, 0x3C, 0x00, 0x17, 0x01}, {}, 2.0f},
        {"sin 30 degrees", {0x06, 0x41, 0xF0, 0, 0, 0x0D, 0x01}, {}, 0.5f},
        {"float min keeps x on NaN", {0x06, 0x40, 0, 0, 0, 0x06, 0x7F, 0xC0, 0, 0, 0x22, 0x01}, {}, 2.0f},
        {"pop more than there is", {0x06, 0x40, 0, 0, 0, 0x06, 0x3F, 0x80, 0, 0, 0x05, 0x01, 0x01}, {}, 2.0f},
        {"NaN differs", {0x06, 0x7F, 0xC0, 0, 0, 0x3C, 0x00, 0x38, 0x08, 0x01}, {}, 1.0f},
        // The double atan2, narrowed: the float one differs here in the last place.
        {"atan2 in double", {0x06, 0xBF, 0x77, 0xB1, 0xB8, 0x06, 0x3F, 0x4A, 0x49, 0xB7, 0x26, 0x01}, {}, -50.7620316f},
        {"truncating 1e10 saturates", {0x06, 0x50, 0x15, 0x02, 0xF9, 0x07, 0x08, 0x01}, {}, 2147483648.0f},
        {"truncating NaN gives 0", {0x06, 0x7F, 0xC0, 0, 0, 0x07, 0x08, 0x01}, {}, 0.0f},
        // y - x + 1 wraps to 0, and Randi(0) is 0.
        {"random over every integer", {0x06, 0x80, 0, 0, 0, 0x06, 0x7F, 0xFF, 0xFF, 0xFF, 0x27, 0x08, 0x01}, {}, -2147483648.0f},
    };
    for (const Case& c : cases) {
        const float got = run(c.code, c.args);
        // Near 50 neighbouring floats lie about 3.8e-6 apart, so a tolerance of 1e-6 still demands
        // the exact float in the atan2 case. At 2147483648 it does so as well; there the saturated
        // integer 2147483647 has been rounded up on its way to float.
        EXPECT_NEAR(got, c.expected, 1e-6f) << c.name;
    }
    // The interpreter answers 0 for a null program of length 0, while the checker refuses an empty
    // one.
    EXPECT_EQ(SBL_ByteCodeEval(nullptr, 0, nullptr, 0), 0.0f);
    // Every node goes back to the list pool.
    EXPECT_EQ(sbl_pool_slist.used, 0u);
}

TEST_F(SblByteCodeTest, RandomInstructionsDrawFromTheLibraryGenerator) {
    // A fixed seed makes the draw repeatable. The state after one step is 2745024, whose upper
    // half is 2745024 / 65536 = 41, the factor in the expected value. 10 * 41 / 65536 is an
    // integer division and gives 0, so the result is 10.
    SBL_RandState = 1;
    // 0x27: x + Randi(y - x + 1) with x 10 and y 19.
    EXPECT_EQ(run({0x06, 0, 0, 0, 10, 0x06, 0, 0, 0, 19, 0x27, 0x08, 0x01}), 10.0f + (10 * 41) / 65536);
    // Exactly one step from the seed: a second draw, or one from another generator, would leave a
    // different state.
    EXPECT_EQ(SBL_RandState, 2745024u);
}

TEST_F(SblByteCodeTest, CheckerRefusesProgramsThatWouldFail) {
    struct Case {
        const char* name;
        Code code;
        uint32_t nb_args;
        const char* reason;
    };
    // The byte in each reason is where the refused instruction starts, not where its operand ends.
    // Paths count separately: a program is refused when one of its branches underflows, even if
    // the other is sound.
    const Case cases[] = {
        {"cut operand", {0x06, 0x3F}, 0, "runs past its end at byte 0"},
        {"jump past the end", {0x04, 0x00, 0x10, 0x01}, 0, "jumps outside the program at byte 0"},
        {"missing argument", {0x02, 0x00, 0x02, 0x01}, 2, "reads an argument it is not given at byte 0"},
        {"empty stack", {0x17, 0x01}, 0, "takes a value from an empty stack at byte 0"},
        {"end on empty stack", {0x01}, 0, "takes a value from an empty stack at byte 0"},
        {"unknown opcode", {0x06, 0, 0, 0, 0, 0x50, 0x01}, 0, "holds an unknown instruction at byte 5"},
        {"unsupported", {0x06, 0, 0, 0, 0, 0xFF, 0x00, 0x01}, 0, "uses an unsupported instruction at byte 5"},
        {"no end", {0x06, 0, 0, 0, 0}, 0, "can run off its end without an end instruction at byte 5"},
        {"into an operand", {0x04, 0x00, 0x01, 0x06, 0x01, 0x00, 0x00, 0x00, 0x01}, 0,
         "jumps into the middle of an instruction at byte 4"},
        // Only the jumping path reaches the end with nothing on the stack.
        {"one path underflows", {0x06, 0, 0, 0, 1, 0x03, 0x00, 0x05, 0x06, 0x3F, 0x80, 0, 0, 0x01}, 0,
         "takes a value from an empty stack at byte 13"},
        {"dup too deep", {0x06, 0, 0, 0, 1, 0x3C, 0x01, 0x01}, 0, "takes a value from an empty stack at byte 5"},
        {"empty", {}, 0, "is empty at byte 0"},
    };
    // data() of an empty vector may be null, so the empty case passes the address of a real byte
    // with size 0 and tests the length alone.
    static const uint8_t kNothing = 0;
    for (const Case& c : cases) {
        char message[160] = "";
        const uint8_t* data = c.code.empty() ? &kNothing : c.code.data();
        EXPECT_FALSE(SBL_ByteCodeCheck(data, static_cast<uint32_t>(c.code.size()), c.nb_args, message, sizeof(message)))
            << c.name;
        // The whole sentence is compared, with its fixed beginning and the closing full stop, so a
        // change of wording in the checker has to be repeated here.
        EXPECT_EQ(std::string(message), std::string("The expression byte code ") + c.reason + ".") << c.name;
    }
}

TEST_F(SblByteCodeTest, InterpreterFaultsAreFatal) {
    const uint8_t end_only[] = {0x01};
    // These calls leave out run(), since the checker would refuse the programs first. An end with
    // nothing on the stack trips the first assertion; an operation on two values with one present
    // trips the check on stack->next.
    SBL_EXPECT_PANIC(SBL_ByteCodeEval(end_only, 1, nullptr, 0), "assertion \"stack\" failed");
    const uint8_t one_value[] = {0x06, 0, 0, 0, 0, 0x17, 0x01};
    SBL_EXPECT_PANIC(SBL_ByteCodeEval(one_value, 7, nullptr, 0), "assertion \"stack->next\" failed");
    const uint8_t bad_arg[] = {0x02, 0x00, 0x01, 0x01};
    const float arg = 1;
    // Index 1 with one argument given is the first index out of range.
    SBL_EXPECT_PANIC(SBL_ByteCodeEval(bad_arg, 4, &arg, 1), "assertion \"operand < nb_args\" failed");
    const uint8_t unknown[] = {0x70};
    SBL_EXPECT_PANIC(SBL_ByteCodeEval(unknown, 1, nullptr, 0), "unexpected opcode 0x70.");
    const uint8_t deep[] = {0x3C, 0x02};
    // The expected text is a regular expression, hence the escaped parentheses around the depth.
    SBL_EXPECT_PANIC(SBL_ByteCodeEval(deep, 2, nullptr, 0), "specified stack doesn't exist \\(2\\).");
}

}  // namespace
