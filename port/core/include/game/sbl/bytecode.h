#pragma once
// The expression byte code: a stack machine over untyped 32-bit words with
// float arguments and one float result. Programs come from model archives: the
// checker refuses one that could run off its end, jump outside it, read an
// argument it is not given or pop an empty stack, so that the interpreter's
// fatal checks are only reached by the program's own faults. Main thread only.
#include <cstdint>

// Runs `size` bytes of program; a null program gives 0.0.
float SBL_ByteCodeEval(const uint8_t* code, uint32_t size, const float* args, uint32_t nb_args);

// True when the program is safe to run with `nb_args` arguments: every instruction
// lies inside the program, every path ends at an end instruction, jumps land on
// instructions, argument indexes are below nb_args, the stack always holds the
// values an instruction takes, and no unsupported opcode is reachable. Otherwise
// false with one sentence (offset and reason) in `message`.
bool SBL_ByteCodeCheck(const uint8_t* code, uint32_t size, uint32_t nb_args, char* message, uint32_t message_size);
