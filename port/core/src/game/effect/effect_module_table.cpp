/*
 * Builds the battle effect modules' table at compile time and looks rows up by kind and number.
 * Each row starts out wired to a small test module; build_table then lays the functions and work
 * size from kBuilt over it and leaves name, kind and number alone. The plain test rows also live
 * on in a second table, so the runner can be tested on a row whatever its own code is. The stub
 * sits outside both tables and is known by its address. What changes at run time is the test
 * module's two call counts and a ring of name buffers, all without a lock.
 */
#include "port/core/src/game/effect/effect_module_table.h"

#include <array>
#include <cstdio>

#include "port/core/src/game/effect/effect_built_modules.h"

namespace {

// The special attacks' module numbers, ascending.
constexpr uint32_t kSpecialNumbers[] = {
    8,   9,   10,  20,  30,  34,  37,  39,  42,  47,  48,  61,  64,  68,  69,  71,  75,
    88,  94,  97,  98,  110, 111, 121, 132, 149, 150, 151, 154, 162, 163, 164, 168, 171,
    175, 180, 181, 182, 257, 261, 267, 269, 270, 271, 273, 276, 278, 298, 299, 310,
};
// The rows are filled by counting up, so both counts must add up to the table's size: 183 basic
// and 50 special numbers make 233. With fewer numbers the last rows would stay zeroed, with null
// functions and an empty name; with more, the fill would run past the array. A new special attack
// therefore needs kEffectModuleRows raised as well as its number in the list.
static_assert(kEffectBasicRows + std::size(kSpecialNumbers) == kEffectModuleRows);

// Prolog and epilog of the stub. The runner calls both pointers without a null test, so a module
// with nothing to set up still needs real functions.
void no_step() {}

// The stub's work size: it keeps nothing.
constexpr uint32_t kStubWorkBytes = 1;

// The test module's whole state, laid over the start of its slot's work area. It has to stay a
// plain type, because test_main only casts the area and runs no constructor on it.
struct TestWork {
    // Frame calls since the start call, so during the first frame call it becomes 1.
    int32_t frame;
};
// A named constant and not a bare number, since EffectModuleDef holds the size by address and the
// rows keep that address for the whole run.
constexpr uint32_t kTestWorkBytes = sizeof(TestWork);

// The test module's prolog and epilog only count their calls, so that the
// runner's tests see when it calls them.
int32_t g_test_prologs = 0;
// Like the prolog count it is never set back to 0, so a test has to compare values taken before
// and after its own steps.
int32_t g_test_epilogs = 0;
// The runner calls a prolog only when no slot is busy with that module yet, so two overlapping
// effects of one module add 1 here, not 2.
void test_prolog() { ++g_test_prologs; }
// The runner calls an epilog when the module's last busy slot ends; an effect that ends while
// another of the same module still runs adds nothing.
void test_epilog() { ++g_test_epilogs; }

int32_t test_main(void* work, int32_t command) {
    // The area must not be null and must hold at least kTestWorkBytes, because a start or a frame
    // call writes to it at once.
    auto* w = static_cast<TestWork*>(work);
    if (command >= 0) {
        // Slot areas are used again by later effects. Without this reset a new effect would go on
        // counting from whatever the last one left, and could finish on its first frame. The start
        // argument's value makes no difference here.
        w->frame = 0;
        return kEffectAnswerGoOn;
    }
    // An abort finishes on this very call, however few frames have run, and leaves the count as it
    // was.
    if (command == kEffectCmdAbortFrame) return kEffectAnswerFinished;
    // kEffectCmdPausedFrame gets here too and counts like a usual frame, so the test module gives
    // in to a pause request only once its 30 frames are up.
    ++w->frame;
    // At or past the limit, not just equal to it. When call 30 is a paused frame, the runner parks
    // the slot instead of ending it; after the resume the next call makes the count 31, and that
    // has to finish as well.
    if (w->frame >= kEffectTestFrames) return kEffectAnswerFinished;
    return w->frame == kEffectTestHitFrame ? kEffectAnswerHitFrame : kEffectAnswerGoOn;
}

// Indexed by EffectModuleKind, so the letters must keep the enum's order: 0 is b, 1 is z, 2 is e.
// Both the row names and effect_module_name read it.
constexpr char kLetters[kEffectKindCount] = {'b', 'z', 'e'};

// Makes one complete row from a kind and a number. The kind has to be below kEffectKindCount, as
// it indexes kLetters, and the number at most 999: 1000 / 100 is 10, and '0' + 10 is no longer a
// digit.
constexpr EffectModuleDef row(uint32_t kind, uint32_t number) {
    // The empty braces zero the whole row, which also puts the closing zero behind the four
    // characters of the name.
    EffectModuleDef d{};
    d.name[0] = kLetters[kind];
    // Number 257 gives 257 / 100 = 2, then 257 / 10 % 10 = 5, then 257 % 10 = 7, so a special row
    // is named "z257". Number 8 gives "z008": the leading zeros keep the names four characters
    // long.
    d.name[1] = static_cast<char>('0' + number / 100);
    d.name[2] = static_cast<char>('0' + number / 10 % 10);
    d.name[3] = static_cast<char>('0' + number % 10);
    d.kind = kind;
    d.number = number;
    // A test row runs the runner's test module; the built table puts each module's own code in.
    d.prolog = test_prolog;
    d.epilog = test_epilog;
    d.main = test_main;
    // This size belongs to test_main. Whatever puts another main into the row has to replace the
    // size with it, or the row reports the wrong area size.
    d.work_size = &kTestWorkBytes;
    return d;
}

// The modules whose own code is built, by kind and number.
struct BuiltModule {
    // Together these pick the row that build_table changes. The number is the module's own, not an
    // index into the table.
    uint32_t kind, number;
    EffectProlog prolog;
    EffectEpilog epilog;
    EffectMain main;
    // Held by address, because the address of a variable is a constant expression even where its
    // value is set in another source file. That lets the whole list be constexpr.
    const uint32_t* work_size;
};
// The order is free, since build_table searches all rows for each entry. An entry whose pair is in
// no row is passed over without a message, so a new special number has to go into kSpecialNumbers
// too. If a pair stood here twice, the later entry would win. Take care that each line names one
// module throughout: the prologs share one type, as do the epilogs and mains, so the compiler
// accepts a mixed line.
constexpr BuiltModule kBuilt[] = {
    {kEffectKindBasic, 0, b000_prolog, b000_epilog, b000_main, &b000_work_size},
    {kEffectKindBasic, 1, b001_prolog, b001_epilog, b001_main, &b001_work_size},
    {kEffectKindBasic, 2, b002_prolog, b002_epilog, b002_main, &b002_work_size},
    {kEffectKindBasic, 3, b003_prolog, b003_epilog, b003_main, &b003_work_size},
    {kEffectKindBasic, 4, b004_prolog, b004_epilog, b004_main, &b004_work_size},
    {kEffectKindBasic, 5, b005_prolog, b005_epilog, b005_main, &b005_work_size},
    {kEffectKindBasic, 6, b006_prolog, b006_epilog, b006_main, &b006_work_size},
    {kEffectKindBasic, 7, b007_prolog, b007_epilog, b007_main, &b007_work_size},
    {kEffectKindBasic, 8, b008_prolog, b008_epilog, b008_main, &b008_work_size},
    {kEffectKindBasic, 9, b009_prolog, b009_epilog, b009_main, &b009_work_size},
    {kEffectKindBasic, 10, b010_prolog, b010_epilog, b010_main, &b010_work_size},
    {kEffectKindBasic, 11, b011_prolog, b011_epilog, b011_main, &b011_work_size},
    {kEffectKindBasic, 12, b012_prolog, b012_epilog, b012_main, &b012_work_size},
    {kEffectKindBasic, 13, b013_prolog, b013_epilog, b013_main, &b013_work_size},
    {kEffectKindBasic, 14, b014_prolog, b014_epilog, b014_main, &b014_work_size},
    {kEffectKindBasic, 15, b015_prolog, b015_epilog, b015_main, &b015_work_size},
    {kEffectKindBasic, 16, b016_prolog, b016_epilog, b016_main, &b016_work_size},
    {kEffectKindBasic, 17, b017_prolog, b017_epilog, b017_main, &b017_work_size},
    {kEffectKindBasic, 18, b018_prolog, b018_epilog, b018_main, &b018_work_size},
    {kEffectKindBasic, 19, b019_prolog, b019_epilog, b019_main, &b019_work_size},
    {kEffectKindBasic, 20, b020_prolog, b020_epilog, b020_main, &b020_work_size},
    {kEffectKindBasic, 21, b021_prolog, b021_epilog, b021_main, &b021_work_size},
    {kEffectKindBasic, 22, b022_prolog, b022_epilog, b022_main, &b022_work_size},
    {kEffectKindBasic, 23, b023_prolog, b023_epilog, b023_main, &b023_work_size},
    {kEffectKindBasic, 24, b024_prolog, b024_epilog, b024_main, &b024_work_size},
    {kEffectKindBasic, 25, b025_prolog, b025_epilog, b025_main, &b025_work_size},
    {kEffectKindBasic, 26, b026_prolog, b026_epilog, b026_main, &b026_work_size},
    {kEffectKindBasic, 27, b027_prolog, b027_epilog, b027_main, &b027_work_size},
    {kEffectKindBasic, 28, b028_prolog, b028_epilog, b028_main, &b028_work_size},
    {kEffectKindBasic, 29, b029_prolog, b029_epilog, b029_main, &b029_work_size},
    {kEffectKindBasic, 30, b030_prolog, b030_epilog, b030_main, &b030_work_size},
    {kEffectKindBasic, 31, b031_prolog, b031_epilog, b031_main, &b031_work_size},
    {kEffectKindBasic, 32, b032_prolog, b032_epilog, b032_main, &b032_work_size},
    {kEffectKindBasic, 33, b033_prolog, b033_epilog, b033_main, &b033_work_size},
    {kEffectKindBasic, 34, b034_prolog, b034_epilog, b034_main, &b034_work_size},
    {kEffectKindBasic, 35, b035_prolog, b035_epilog, b035_main, &b035_work_size},
    {kEffectKindBasic, 36, b036_prolog, b036_epilog, b036_main, &b036_work_size},
    {kEffectKindBasic, 37, b037_prolog, b037_epilog, b037_main, &b037_work_size},
    {kEffectKindBasic, 38, b038_prolog, b038_epilog, b038_main, &b038_work_size},
    {kEffectKindBasic, 39, b039_prolog, b039_epilog, b039_main, &b039_work_size},
    {kEffectKindBasic, 40, b040_prolog, b040_epilog, b040_main, &b040_work_size},
    {kEffectKindBasic, 41, b041_prolog, b041_epilog, b041_main, &b041_work_size},
    {kEffectKindBasic, 42, b042_prolog, b042_epilog, b042_main, &b042_work_size},
    {kEffectKindBasic, 43, b043_prolog, b043_epilog, b043_main, &b043_work_size},
    {kEffectKindBasic, 44, b044_prolog, b044_epilog, b044_main, &b044_work_size},
    {kEffectKindBasic, 45, b045_prolog, b045_epilog, b045_main, &b045_work_size},
    {kEffectKindBasic, 46, b046_prolog, b046_epilog, b046_main, &b046_work_size},
    {kEffectKindBasic, 47, b047_prolog, b047_epilog, b047_main, &b047_work_size},
    {kEffectKindBasic, 48, b048_prolog, b048_epilog, b048_main, &b048_work_size},
    {kEffectKindBasic, 49, b049_prolog, b049_epilog, b049_main, &b049_work_size},
    {kEffectKindBasic, 50, b050_prolog, b050_epilog, b050_main, &b050_work_size},
    {kEffectKindBasic, 51, b051_prolog, b051_epilog, b051_main, &b051_work_size},
    {kEffectKindBasic, 52, b052_prolog, b052_epilog, b052_main, &b052_work_size},
    {kEffectKindBasic, 53, b053_prolog, b053_epilog, b053_main, &b053_work_size},
    {kEffectKindBasic, 54, b054_prolog, b054_epilog, b054_main, &b054_work_size},
    {kEffectKindBasic, 55, b055_prolog, b055_epilog, b055_main, &b055_work_size},
    {kEffectKindBasic, 56, b056_prolog, b056_epilog, b056_main, &b056_work_size},
    {kEffectKindBasic, 57, b057_prolog, b057_epilog, b057_main, &b057_work_size},
    {kEffectKindBasic, 58, b058_prolog, b058_epilog, b058_main, &b058_work_size},
    {kEffectKindBasic, 59, b059_prolog, b059_epilog, b059_main, &b059_work_size},
    {kEffectKindBasic, 60, b060_prolog, b060_epilog, b060_main, &b060_work_size},
    {kEffectKindBasic, 61, b061_prolog, b061_epilog, b061_main, &b061_work_size},
    {kEffectKindBasic, 62, b062_prolog, b062_epilog, b062_main, &b062_work_size},
    {kEffectKindBasic, 63, b063_prolog, b063_epilog, b063_main, &b063_work_size},
    {kEffectKindBasic, 64, b064_prolog, b064_epilog, b064_main, &b064_work_size},
    {kEffectKindBasic, 65, b065_prolog, b065_epilog, b065_main, &b065_work_size},
    {kEffectKindBasic, 66, b066_prolog, b066_epilog, b066_main, &b066_work_size},
    {kEffectKindBasic, 67, b067_prolog, b067_epilog, b067_main, &b067_work_size},
    {kEffectKindBasic, 68, b068_prolog, b068_epilog, b068_main, &b068_work_size},
    {kEffectKindBasic, 69, b069_prolog, b069_epilog, b069_main, &b069_work_size},
    {kEffectKindBasic, 70, b070_prolog, b070_epilog, b070_main, &b070_work_size},
    {kEffectKindBasic, 71, b071_prolog, b071_epilog, b071_main, &b071_work_size},
    {kEffectKindBasic, 72, b072_prolog, b072_epilog, b072_main, &b072_work_size},
    {kEffectKindBasic, 73, b073_prolog, b073_epilog, b073_main, &b073_work_size},
    {kEffectKindBasic, 74, b074_prolog, b074_epilog, b074_main, &b074_work_size},
    {kEffectKindBasic, 75, b075_prolog, b075_epilog, b075_main, &b075_work_size},
    {kEffectKindBasic, 76, b076_prolog, b076_epilog, b076_main, &b076_work_size},
    {kEffectKindBasic, 77, b077_prolog, b077_epilog, b077_main, &b077_work_size},
    {kEffectKindBasic, 78, b078_prolog, b078_epilog, b078_main, &b078_work_size},
    {kEffectKindBasic, 79, b079_prolog, b079_epilog, b079_main, &b079_work_size},
    {kEffectKindBasic, 80, b080_prolog, b080_epilog, b080_main, &b080_work_size},
    {kEffectKindBasic, 81, b081_prolog, b081_epilog, b081_main, &b081_work_size},
    {kEffectKindBasic, 82, b082_prolog, b082_epilog, b082_main, &b082_work_size},
    {kEffectKindBasic, 83, b083_prolog, b083_epilog, b083_main, &b083_work_size},
    {kEffectKindBasic, 84, b084_prolog, b084_epilog, b084_main, &b084_work_size},
    {kEffectKindBasic, 85, b085_prolog, b085_epilog, b085_main, &b085_work_size},
    {kEffectKindBasic, 86, b086_prolog, b086_epilog, b086_main, &b086_work_size},
    {kEffectKindBasic, 87, b087_prolog, b087_epilog, b087_main, &b087_work_size},
    {kEffectKindBasic, 88, b088_prolog, b088_epilog, b088_main, &b088_work_size},
    {kEffectKindBasic, 89, b089_prolog, b089_epilog, b089_main, &b089_work_size},
    {kEffectKindBasic, 90, b090_prolog, b090_epilog, b090_main, &b090_work_size},
    {kEffectKindBasic, 91, b091_prolog, b091_epilog, b091_main, &b091_work_size},
    {kEffectKindBasic, 92, b092_prolog, b092_epilog, b092_main, &b092_work_size},
    {kEffectKindBasic, 93, b093_prolog, b093_epilog, b093_main, &b093_work_size},
    {kEffectKindBasic, 94, b094_prolog, b094_epilog, b094_main, &b094_work_size},
    {kEffectKindBasic, 95, b095_prolog, b095_epilog, b095_main, &b095_work_size},
    {kEffectKindBasic, 96, b096_prolog, b096_epilog, b096_main, &b096_work_size},
    {kEffectKindBasic, 97, b097_prolog, b097_epilog, b097_main, &b097_work_size},
    {kEffectKindBasic, 98, b098_prolog, b098_epilog, b098_main, &b098_work_size},
    {kEffectKindBasic, 99, b099_prolog, b099_epilog, b099_main, &b099_work_size},
    {kEffectKindBasic, 100, b100_prolog, b100_epilog, b100_main, &b100_work_size},
    {kEffectKindBasic, 101, b101_prolog, b101_epilog, b101_main, &b101_work_size},
    {kEffectKindBasic, 102, b102_prolog, b102_epilog, b102_main, &b102_work_size},
    {kEffectKindBasic, 103, b103_prolog, b103_epilog, b103_main, &b103_work_size},
    {kEffectKindBasic, 104, b104_prolog, b104_epilog, b104_main, &b104_work_size},
    {kEffectKindBasic, 105, b105_prolog, b105_epilog, b105_main, &b105_work_size},
    {kEffectKindBasic, 106, b106_prolog, b106_epilog, b106_main, &b106_work_size},
    {kEffectKindBasic, 107, b107_prolog, b107_epilog, b107_main, &b107_work_size},
    {kEffectKindBasic, 108, b108_prolog, b108_epilog, b108_main, &b108_work_size},
    {kEffectKindBasic, 109, b109_prolog, b109_epilog, b109_main, &b109_work_size},
    {kEffectKindBasic, 110, b110_prolog, b110_epilog, b110_main, &b110_work_size},
    {kEffectKindBasic, 111, b111_prolog, b111_epilog, b111_main, &b111_work_size},
    {kEffectKindBasic, 112, b112_prolog, b112_epilog, b112_main, &b112_work_size},
    {kEffectKindBasic, 113, b113_prolog, b113_epilog, b113_main, &b113_work_size},
    {kEffectKindBasic, 114, b114_prolog, b114_epilog, b114_main, &b114_work_size},
    {kEffectKindBasic, 115, b115_prolog, b115_epilog, b115_main, &b115_work_size},
    {kEffectKindBasic, 116, b116_prolog, b116_epilog, b116_main, &b116_work_size},
    {kEffectKindBasic, 117, b117_prolog, b117_epilog, b117_main, &b117_work_size},
    {kEffectKindBasic, 118, b118_prolog, b118_epilog, b118_main, &b118_work_size},
    {kEffectKindBasic, 119, b119_prolog, b119_epilog, b119_main, &b119_work_size},
    {kEffectKindBasic, 120, b120_prolog, b120_epilog, b120_main, &b120_work_size},
    {kEffectKindBasic, 121, b121_prolog, b121_epilog, b121_main, &b121_work_size},
    {kEffectKindBasic, 122, b122_prolog, b122_epilog, b122_main, &b122_work_size},
    {kEffectKindBasic, 123, b123_prolog, b123_epilog, b123_main, &b123_work_size},
    {kEffectKindBasic, 124, b124_prolog, b124_epilog, b124_main, &b124_work_size},
    {kEffectKindBasic, 125, b125_prolog, b125_epilog, b125_main, &b125_work_size},
    {kEffectKindBasic, 126, b126_prolog, b126_epilog, b126_main, &b126_work_size},
    {kEffectKindBasic, 127, b127_prolog, b127_epilog, b127_main, &b127_work_size},
    {kEffectKindBasic, 128, b128_prolog, b128_epilog, b128_main, &b128_work_size},
    {kEffectKindBasic, 129, b129_prolog, b129_epilog, b129_main, &b129_work_size},
    {kEffectKindBasic, 130, b130_prolog, b130_epilog, b130_main, &b130_work_size},
    {kEffectKindBasic, 131, b131_prolog, b131_epilog, b131_main, &b131_work_size},
    {kEffectKindBasic, 132, b132_prolog, b132_epilog, b132_main, &b132_work_size},
    {kEffectKindBasic, 133, b133_prolog, b133_epilog, b133_main, &b133_work_size},
    {kEffectKindBasic, 134, b134_prolog, b134_epilog, b134_main, &b134_work_size},
    {kEffectKindBasic, 135, b135_prolog, b135_epilog, b135_main, &b135_work_size},
    {kEffectKindBasic, 136, b136_prolog, b136_epilog, b136_main, &b136_work_size},
    {kEffectKindBasic, 137, b137_prolog, b137_epilog, b137_main, &b137_work_size},
    {kEffectKindBasic, 138, b138_prolog, b138_epilog, b138_main, &b138_work_size},
    {kEffectKindBasic, 139, b139_prolog, b139_epilog, b139_main, &b139_work_size},
    {kEffectKindBasic, 140, b140_prolog, b140_epilog, b140_main, &b140_work_size},
    {kEffectKindBasic, 141, b141_prolog, b141_epilog, b141_main, &b141_work_size},
    {kEffectKindBasic, 142, b142_prolog, b142_epilog, b142_main, &b142_work_size},
    {kEffectKindBasic, 143, b143_prolog, b143_epilog, b143_main, &b143_work_size},
    {kEffectKindBasic, 144, b144_prolog, b144_epilog, b144_main, &b144_work_size},
    {kEffectKindBasic, 145, b145_prolog, b145_epilog, b145_main, &b145_work_size},
    {kEffectKindBasic, 146, b146_prolog, b146_epilog, b146_main, &b146_work_size},
    {kEffectKindBasic, 147, b147_prolog, b147_epilog, b147_main, &b147_work_size},
    {kEffectKindBasic, 148, b148_prolog, b148_epilog, b148_main, &b148_work_size},
    {kEffectKindBasic, 149, b149_prolog, b149_epilog, b149_main, &b149_work_size},
    {kEffectKindBasic, 150, b150_prolog, b150_epilog, b150_main, &b150_work_size},
    {kEffectKindBasic, 151, b151_prolog, b151_epilog, b151_main, &b151_work_size},
    {kEffectKindBasic, 152, b152_prolog, b152_epilog, b152_main, &b152_work_size},
    {kEffectKindBasic, 153, b153_prolog, b153_epilog, b153_main, &b153_work_size},
    {kEffectKindBasic, 154, b154_prolog, b154_epilog, b154_main, &b154_work_size},
    {kEffectKindBasic, 155, b155_prolog, b155_epilog, b155_main, &b155_work_size},
    {kEffectKindBasic, 156, b156_prolog, b156_epilog, b156_main, &b156_work_size},
    {kEffectKindBasic, 157, b157_prolog, b157_epilog, b157_main, &b157_work_size},
    {kEffectKindBasic, 158, b158_prolog, b158_epilog, b158_main, &b158_work_size},
    {kEffectKindBasic, 159, b159_prolog, b159_epilog, b159_main, &b159_work_size},
    {kEffectKindBasic, 160, b160_prolog, b160_epilog, b160_main, &b160_work_size},
    {kEffectKindBasic, 161, b161_prolog, b161_epilog, b161_main, &b161_work_size},
    {kEffectKindBasic, 162, b162_prolog, b162_epilog, b162_main, &b162_work_size},
    {kEffectKindBasic, 163, b163_prolog, b163_epilog, b163_main, &b163_work_size},
    {kEffectKindBasic, 164, b164_prolog, b164_epilog, b164_main, &b164_work_size},
    {kEffectKindBasic, 165, b165_prolog, b165_epilog, b165_main, &b165_work_size},
    {kEffectKindBasic, 166, b166_prolog, b166_epilog, b166_main, &b166_work_size},
    {kEffectKindBasic, 167, b167_prolog, b167_epilog, b167_main, &b167_work_size},
    {kEffectKindBasic, 168, b168_prolog, b168_epilog, b168_main, &b168_work_size},
    {kEffectKindBasic, 169, b169_prolog, b169_epilog, b169_main, &b169_work_size},
    {kEffectKindBasic, 170, b170_prolog, b170_epilog, b170_main, &b170_work_size},
    {kEffectKindBasic, 171, b171_prolog, b171_epilog, b171_main, &b171_work_size},
    {kEffectKindBasic, 172, b172_prolog, b172_epilog, b172_main, &b172_work_size},
    {kEffectKindBasic, 173, b173_prolog, b173_epilog, b173_main, &b173_work_size},
    {kEffectKindBasic, 174, b174_prolog, b174_epilog, b174_main, &b174_work_size},
    {kEffectKindBasic, 175, b175_prolog, b175_epilog, b175_main, &b175_work_size},
    {kEffectKindBasic, 176, b176_prolog, b176_epilog, b176_main, &b176_work_size},
    {kEffectKindBasic, 177, b177_prolog, b177_epilog, b177_main, &b177_work_size},
    {kEffectKindBasic, 178, b178_prolog, b178_epilog, b178_main, &b178_work_size},
    {kEffectKindBasic, 179, b179_prolog, b179_epilog, b179_main, &b179_work_size},
    {kEffectKindBasic, 180, b180_prolog, b180_epilog, b180_main, &b180_work_size},
    {kEffectKindBasic, 181, b181_prolog, b181_epilog, b181_main, &b181_work_size},
    {kEffectKindBasic, 182, b182_prolog, b182_epilog, b182_main, &b182_work_size},
    {kEffectKindSpecial, 8, z008_prolog, z008_epilog, z008_main, &z008_work_size},
    {kEffectKindSpecial, 9, z009_prolog, z009_epilog, z009_main, &z009_work_size},
    {kEffectKindSpecial, 10, z010_prolog, z010_epilog, z010_main, &z010_work_size},
    {kEffectKindSpecial, 20, z020_prolog, z020_epilog, z020_main, &z020_work_size},
    {kEffectKindSpecial, 30, z030_prolog, z030_epilog, z030_main, &z030_work_size},
    {kEffectKindSpecial, 34, z034_prolog, z034_epilog, z034_main, &z034_work_size},
    {kEffectKindSpecial, 37, z037_prolog, z037_epilog, z037_main, &z037_work_size},
    {kEffectKindSpecial, 39, z039_prolog, z039_epilog, z039_main, &z039_work_size},
    {kEffectKindSpecial, 42, z042_prolog, z042_epilog, z042_main, &z042_work_size},
    {kEffectKindSpecial, 47, z047_prolog, z047_epilog, z047_main, &z047_work_size},
    {kEffectKindSpecial, 48, z048_prolog, z048_epilog, z048_main, &z048_work_size},
    {kEffectKindSpecial, 61, z061_prolog, z061_epilog, z061_main, &z061_work_size},
    {kEffectKindSpecial, 64, z064_prolog, z064_epilog, z064_main, &z064_work_size},
    {kEffectKindSpecial, 68, z068_prolog, z068_epilog, z068_main, &z068_work_size},
    {kEffectKindSpecial, 69, z069_prolog, z069_epilog, z069_main, &z069_work_size},
    {kEffectKindSpecial, 71, z071_prolog, z071_epilog, z071_main, &z071_work_size},
    {kEffectKindSpecial, 75, z075_prolog, z075_epilog, z075_main, &z075_work_size},
    {kEffectKindSpecial, 88, z088_prolog, z088_epilog, z088_main, &z088_work_size},
    {kEffectKindSpecial, 94, z094_prolog, z094_epilog, z094_main, &z094_work_size},
    {kEffectKindSpecial, 97, z097_prolog, z097_epilog, z097_main, &z097_work_size},
    {kEffectKindSpecial, 98, z098_prolog, z098_epilog, z098_main, &z098_work_size},
    {kEffectKindSpecial, 110, z110_prolog, z110_epilog, z110_main, &z110_work_size},
    {kEffectKindSpecial, 111, z111_prolog, z111_epilog, z111_main, &z111_work_size},
    {kEffectKindSpecial, 121, z121_prolog, z121_epilog, z121_main, &z121_work_size},
    {kEffectKindSpecial, 132, z132_prolog, z132_epilog, z132_main, &z132_work_size},
    {kEffectKindSpecial, 149, z149_prolog, z149_epilog, z149_main, &z149_work_size},
    {kEffectKindSpecial, 150, z150_prolog, z150_epilog, z150_main, &z150_work_size},
    {kEffectKindSpecial, 151, z151_prolog, z151_epilog, z151_main, &z151_work_size},
    {kEffectKindSpecial, 154, z154_prolog, z154_epilog, z154_main, &z154_work_size},
    {kEffectKindSpecial, 162, z162_prolog, z162_epilog, z162_main, &z162_work_size},
    {kEffectKindSpecial, 163, z163_prolog, z163_epilog, z163_main, &z163_work_size},
    {kEffectKindSpecial, 164, z164_prolog, z164_epilog, z164_main, &z164_work_size},
    {kEffectKindSpecial, 168, z168_prolog, z168_epilog, z168_main, &z168_work_size},
    {kEffectKindSpecial, 171, z171_prolog, z171_epilog, z171_main, &z171_work_size},
    {kEffectKindSpecial, 175, z175_prolog, z175_epilog, z175_main, &z175_work_size},
    {kEffectKindSpecial, 180, z180_prolog, z180_epilog, z180_main, &z180_work_size},
    {kEffectKindSpecial, 181, z181_prolog, z181_epilog, z181_main, &z181_work_size},
    {kEffectKindSpecial, 182, z182_prolog, z182_epilog, z182_main, &z182_work_size},
    {kEffectKindSpecial, 257, z257_prolog, z257_epilog, z257_main, &z257_work_size},
    {kEffectKindSpecial, 261, z261_prolog, z261_epilog, z261_main, &z261_work_size},
    {kEffectKindSpecial, 267, z267_prolog, z267_epilog, z267_main, &z267_work_size},
    {kEffectKindSpecial, 269, z269_prolog, z269_epilog, z269_main, &z269_work_size},
    {kEffectKindSpecial, 270, z270_prolog, z270_epilog, z270_main, &z270_work_size},
    {kEffectKindSpecial, 271, z271_prolog, z271_epilog, z271_main, &z271_work_size},
    {kEffectKindSpecial, 273, z273_prolog, z273_epilog, z273_main, &z273_work_size},
    {kEffectKindSpecial, 276, z276_prolog, z276_epilog, z276_main, &z276_work_size},
    {kEffectKindSpecial, 278, z278_prolog, z278_epilog, z278_main, &z278_work_size},
    {kEffectKindSpecial, 298, z298_prolog, z298_epilog, z298_main, &z298_work_size},
    {kEffectKindSpecial, 299, z299_prolog, z299_epilog, z299_main, &z299_work_size},
    {kEffectKindSpecial, 310, z310_prolog, z310_epilog, z310_main, &z310_work_size},
};

// Every row running the test module.
constexpr std::array<EffectModuleDef, kEffectModuleRows> build_test_rows() {
    std::array<EffectModuleDef, kEffectModuleRows> t{};
    // One running index goes through both loops, so the basic rows fill 0 to 182 and the special
    // rows 183 to 232.
    uint32_t i = 0;
    // For the basic kind the index equals the number: b007 is row 7.
    for (uint32_t n = 0; n < kEffectBasicRows; ++n) t[i++] = row(kEffectKindBasic, n);
    // Special rows follow the list, not their numbers: z008 is row 183, z009 is row 184 and z310
    // is row 232.
    for (uint32_t n : kSpecialNumbers) t[i++] = row(kEffectKindSpecial, n);
    return t;
}

// Lays the built modules over the test rows. Each entry of kBuilt is compared with each row, 233
// by 233 checks, but only the compiler pays for them, since the result initialises a constexpr
// object.
constexpr std::array<EffectModuleDef, kEffectModuleRows> build_table() {
    // Starting from full rows means that a module not listed in kBuilt still has functions that
    // can be called, namely the test module's.
    std::array<EffectModuleDef, kEffectModuleRows> t = build_test_rows();
    for (const BuiltModule& m : kBuilt) {
        for (EffectModuleDef& d : t) {
            // Both parts have to agree, because a number can occur in both kinds. The entry for
            // z008 passes over row 8, which is b008, and changes row 183.
            if (d.kind != m.kind || d.number != m.number) continue;
            // The four fields change together. A built main left with the test module's prolog
            // would add to the test counts, and left with its size would report an area of only
            // four bytes.
            d.prolog = m.prolog;
            d.epilog = m.epilog;
            d.main = m.main;
            d.work_size = m.work_size;
        }
    }
    return t;
}

// Constant for the whole run, so pointers to its rows never go stale and nobody has to free them.
constexpr std::array<EffectModuleDef, kEffectModuleRows> kTable = build_table();

// The stub is in no table, so a lookup cannot return it, not even for -1 and -1, which turn into
// these same values when cast. The name and its closing zero fill all five bytes.
constexpr EffectModuleDef kStub = {"stub", 0xFFFFFFFFu, 0xFFFFFFFFu, no_step, no_step, effect_stub_main,
                                   &kStubWorkBytes};

// The number of names that can stand side by side. A message that needs five names at once needs
// this raised.
constexpr int32_t kNameBuffers = 4;
// Room for the letter, ten digits and the closing zero, enough for each number from 0 up. The
// longest negative numbers need one byte more, and snprintf cuts them short instead of writing
// past the end.
constexpr int32_t kNameBytes = 12;
char g_names[kNameBuffers][kNameBytes];
// The buffer that the next call will write, going 0, 1, 2, 3 and back to 0.
int32_t g_next_name = 0;

}  // namespace

// Gives the first of kEffectModuleRows rows. No end marker follows the last one, so the caller has
// to stop at that count.
const EffectModuleDef* effect_module_table() { return kTable.data(); }

// The row has the same name, kind and number as the one from effect_module_find but another
// address, so compare fields and not pointers when rows from both are mixed.
const EffectModuleDef* effect_test_module_row(int32_t kind, int32_t number) {
    // Static, so that a returned pointer outlives the call; a plain local array would be gone on
    // return.
    static constexpr std::array<EffectModuleDef, kEffectModuleRows> kTestRows = build_test_rows();
    for (const EffectModuleDef& d : kTestRows)
        if (d.kind == static_cast<uint32_t>(kind) && d.number == static_cast<uint32_t>(number)) return &d;
    return nullptr;
}

// Negative values are no wildcard here, unlike in the runner's searches: -1 is cast to 0xFFFFFFFF
// and matches nothing. kEffectKindOther gives null for all numbers, as no row has that kind.
const EffectModuleDef* effect_module_find(int32_t kind, int32_t number) {
    for (const EffectModuleDef& d : kTable)
        if (d.kind == static_cast<uint32_t>(kind) && d.number == static_cast<uint32_t>(number)) return &d;
    return nullptr;
}

// Either pointer may be null when only one count is wanted. The counts cover all rows that run the
// test module, not one row.
void effect_test_module_calls(int32_t* prologs, int32_t* epilogs) {
    if (prologs != nullptr) *prologs = g_test_prologs;
    if (epilogs != nullptr) *epilogs = g_test_epilogs;
}

// Judged by main alone. Null and the stub give 0 as well, so a 0 does not tell the test module
// from the stub.
int effect_module_runs_own_code(const EffectModuleDef* module) {
    return module != nullptr && module->main != test_main && module->main != effect_stub_main ? 1 : 0;
}

// It finishes even on the start command, so a start that gets the stub frees its slot again at
// once and returns -1. It leaves the work area alone, so a null area does no harm.
int32_t effect_stub_main(void*, int32_t) { return kEffectAnswerFinished; }

// Gives the same address on each call. The runner compares pointers with it to see whether an
// effect is stubbed, so a copy of the row would not be recognised.
const EffectModuleDef* effect_stub_module() { return &kStub; }

// The text stays whole until the fourth call after this one: of five names asked for in a row, the
// fifth overwrites the first. Copy a name that has to last longer.
const char* effect_module_name(int32_t kind, int32_t number) {
    char* name = g_names[g_next_name];
    g_next_name = (g_next_name + 1) % kNameBuffers;
    // Tested before kLetters is read, since a kind of -1 or 3 would index outside its three
    // letters. The number is not checked; above 999 it prints with more digits, as in "b1000".
    const bool known = kind >= 0 && kind < static_cast<int32_t>(kEffectKindCount);
    if (known)
        std::snprintf(name, kNameBytes, "%c%03d", kLetters[kind], number);
    else
        std::snprintf(name, kNameBytes, "?%03d", number);
    return name;
}
