// The monster operand of mission-script commands: 0xBA names a 16-bit id held
// in the command's spare bytes, at the place its operand's offset gives.
#include <gtest/gtest.h>

#include <cstdint>

#include "port/core/src/game/mission/script_ctx.h"

namespace {

TEST(ScriptMonsterOperand, WideIdsComeFromTheSpareBytesOfTheirOffset) {
    uint8_t command[32] = {};
    command[4] = 0x13, command[5] = 0x88;    // 5000 for the operand at 3
    command[22] = 0x01, command[23] = 0x2C;  // 300 for 7
    command[24] = 0x00, command[25] = 0xC8;  // 200 for 12
    command[26] = 0x27, command[27] = 0x0F;  // 9999 for 17
    struct Case {
        const uint8_t* command;
        int32_t offset;
        uint8_t operand;
        int32_t id;
    };
    const Case cases[] = {
        {command, 3, 0xBA, 5000}, {command, 7, 0xBA, 300},   {command, 12, 0xBA, 200},
        {command, 17, 0xBA, 9999}, {command, 5, 0xBA, 186},  {command, 3, 42, 42},
        {command, 17, 255, 255},   {nullptr, 3, 0xBA, 186},
    };
    for (const Case& c : cases)
        EXPECT_EQ(newmon_script_operand(c.command, c.offset, c.operand), c.id)
            << "offset " << c.offset << " operand " << int(c.operand) << (c.command ? "" : " no command");
}

}  // namespace
