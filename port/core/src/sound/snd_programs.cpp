// The stream programs of this game: lists of commands (see snd_stream.cpp) that
// start, fade, pause and resume the music and jingle streams.
#include "port/core/src/sound/snd_internal.h"

namespace {

// Ends a program only where a command is expected; a -1 inside a command is an ordinary operand.
constexpr int32_t kEnd = -1;
// Stands in for unused numbers, so the interpreter gets a valid list and does nothing.
constexpr int32_t kEmpty[] = {kEnd};

// Two streams a, a + 1 on slots 4 and 5, started together when loaded.
#define PAIR(a) {1, 48, 2, (a), 4, 1000, 0, 0, 127, 2, (a) + 1, 5, 1000, 0, 0, 127, kEnd}
// Four streams on slots 0..3 with fade-2 defaults for the slots of `m`.
#define QUAD(m, a, b, c, d)                                                                                    \
    {1, 15, 32, (m), 2, 0, 2, (a), 0, 1000, 0, 0, 127, 2, (b), 1, 1000, 0, 0, 127, 2, (c), 2, 1000, 0, 0, 127, \
     2, (d), 3, 1000, 0, 0, 127, kEnd}
// Streams a and a + 1 on slots 0 and 1, with streams 0 and 1 on slots 2 and 3. Mask 15 makes the
// four start together.
#define FOUR(a) {1, 15, 2, (a), 0, 1000, 0, 0, 127, 2, (a) + 1, 1, 1000, 0, 0, 127, 2, 0, 2, 1000, 0, 0, 127, \
                 2, 1, 3, 1000, 0, 0, 127, kEnd}

// Mask 63 covers slots 0 to 5: fade 0 goes to 0 in 500 ms and kind 3 then stops the streams.
constexpr int32_t kP0[] = {16, 63, 0, 500, 0, 3, kEnd};
// Like PAIR(2), but whatever plays on the slots is faded out in 100 ms instead of 1000.
constexpr int32_t kP1[] = {1, 48, 2, 2, 4, 100, 0, 0, 127, 2, 3, 5, 100, 0, 0, 127, kEnd};
constexpr int32_t kP2[] = PAIR(4);
constexpr int32_t kP3[] = PAIR(6);
constexpr int32_t kP4[] = PAIR(8);
constexpr int32_t kP5[] = PAIR(10);
constexpr int32_t kP6[] = PAIR(12);
constexpr int32_t kP7[] = PAIR(14);
constexpr int32_t kP8[] = PAIR(16);
// Command 4 lowers fade 1 of slots 0 to 3 to 0 and then pauses them. kP10 is the way back: it
// resumes them and raises the same fade to 127.
constexpr int32_t kP9[] = {4, 16, 15, 1, 1000, 0, kEnd};
constexpr int32_t kP10[] = {5, 16, 15, 1, 2000, 127, kEnd};
// A crossfade on fade 2: slots 0 and 1 rise in 7 s while slots 2 and 3 sink in 16 s. Kind 8 has no
// end action, so the silent pair plays on and kP13 can swap them back.
constexpr int32_t kP12[] = {16, 3, 2, 7000, 127, 8, 16, 12, 2, 16000, 0, 8, kEnd};
constexpr int32_t kP13[] = {16, 3, 2, 16000, 0, 8, 16, 12, 2, 7000, 127, 8, kEnd};
// Mask 12 starts slots 2 and 3 with fade 2 at 0, so only the first pair is heard. kP15 starts the
// same four streams with the other pair silent.
constexpr int32_t kP14[] = QUAD(12, 28, 29, 30, 31);
constexpr int32_t kP15[] = QUAD(3, 28, 29, 30, 31);
constexpr int32_t kP16[] = QUAD(12, 32, 33, 34, 35);
constexpr int32_t kP17[] = QUAD(3, 32, 33, 34, 35);
constexpr int32_t kP18[] = FOUR(36);
constexpr int32_t kP19[] = FOUR(38);
constexpr int32_t kP20[] = FOUR(40);
constexpr int32_t kP21[] = FOUR(42);
constexpr int32_t kP22[] = PAIR(44);
constexpr int32_t kP24[] = PAIR(46);
constexpr int32_t kP25[] = PAIR(48);
constexpr int32_t kP26[] = QUAD(12, 50, 51, 52, 53);
constexpr int32_t kP27[] = QUAD(3, 50, 51, 52, 53);
constexpr int32_t kP32[] = PAIR(54);
constexpr int32_t kP34[] = PAIR(56);
constexpr int32_t kP35[] = QUAD(12, 58, 59, 60, 61);
constexpr int32_t kP36[] = QUAD(3, 58, 59, 60, 61);
constexpr int32_t kP41[] = PAIR(62);
constexpr int32_t kP43[] = PAIR(64);
constexpr int32_t kP46[] = PAIR(70);
constexpr int32_t kP47[] = PAIR(72);
constexpr int32_t kP48[] = PAIR(74);
constexpr int32_t kP49[] = PAIR(76);
constexpr int32_t kP50[] = PAIR(78);
constexpr int32_t kP51[] = PAIR(80);
constexpr int32_t kP52[] = PAIR(18);
constexpr int32_t kP53[] = PAIR(20);
constexpr int32_t kP54[] = {16, 48, 0, 2000, 0, 3, kEnd};
constexpr int32_t kP55[] = {16, 15, 0, 2000, 0, 3, kEnd};
constexpr int32_t kP56[] = {16, 48, 0, 1000, 0, 3, kEnd};
constexpr int32_t kP57[] = {16, 48, 0, 4000, 0, 3, kEnd};
constexpr int32_t kP58[] = {5, 16, 15, 1, 10000, 127, kEnd};
constexpr int32_t kP59[] = {16, 48, 0, 6000, 0, 3, kEnd};
// The streams of kP1 with command 6: they are loaded and then held until a key-on.
constexpr int32_t kP61[] = {1, 48, 6, 2, 4, 100, 0, 0, 127, 6, 3, 5, 100, 0, 0, 127, kEnd};
constexpr int32_t kP63[] = PAIR(82);
constexpr int32_t kP64[] = PAIR(22);
constexpr int32_t kP65[] = {5, 16, 15, 1, 14000, 127, kEnd};
constexpr int32_t kP66[] = PAIR(24);
constexpr int32_t kP67[] = PAIR(26);
// Two commands in one program: fade 1 rises over 14 s, while fade 0 drops to 0 in 50 ms, or 10
// ticks, and stops the slots.
constexpr int32_t kP68[] = {5, 16, 15, 1, 14000, 127, 16, 15, 0, 50, 0, 3, kEnd};

#undef PAIR
#undef QUAD
#undef FOUR

// The position in this table is the program number, so entries must not be moved. Numbers 60 and
// 62 reuse kP59 and kP54.
constexpr const int32_t* kPrograms[kSndPrograms] = {
    kP0,    kP1,  kP2,    kP3,    kP4,  kP5,    kP6,    kP7,    kP8,    kP9,    kP10,   kEmpty, kP12,   kP13,
    kP14,   kP15, kP16,   kP17,   kP18, kP19,   kP20,   kP21,   kP22,   kEmpty, kP24,   kP25,   kP26,   kP27,
    kEmpty, kEmpty, kEmpty, kEmpty, kP32, kEmpty, kP34, kP35,   kP36,   kEmpty, kEmpty, kEmpty, kEmpty, kP41,
    kEmpty, kP43, kEmpty, kEmpty, kP46, kP47,   kP48,   kP49,   kP50,   kP51,   kP52,   kP53,   kP54,   kP55,
    kP56,   kP57, kP58,   kP59,   kP59, kP61,   kP54,   kP63,   kP64,   kP65,   kP66,   kP67,   kP68,
};

}  // namespace

const int32_t* snd_stream_program(int32_t number) {
    return number >= 0 && number < kSndPrograms ? kPrograms[number] : kEmpty;
}
