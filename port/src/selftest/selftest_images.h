#pragma once
// Small, valid texture (TPL) and model archive (SBL) images built in memory for the
// groups that need a record file, in a well-formed form (variant 0) and ten broken
// variants each. No state; they only write into the caller's buffer.
#include <cstddef>
#include <cstdint>

inline constexpr size_t kSelftestTplBuildBytes = 128;  // what the texture builder fills
inline constexpr size_t kSelftestTplFileBytes = 96;
inline constexpr size_t kSelftestTplVariant10Bytes = 128;
inline constexpr size_t kSelftestSblMinCapacity = 512;
inline constexpr size_t kSelftestSblBuildBytes = 376;  // what the archive builder writes
inline constexpr int kSelftestImageVariants = 10;      // broken variants 1..10

// 0 (nothing written) when capacity is below 128; else variant 0 and its length, 96.
size_t selftest_make_tpl(uint8_t* buffer, size_t capacity);
// Variants 0..10 into the first 128 bytes (another number: variant 0). The file is
// 96 bytes long, 128 for variant 10.
void selftest_make_tpl_variant(uint8_t* buffer, int variant);
// 0 (nothing written) when capacity is below 512; else variant 0 and its length, 360.
size_t selftest_make_sbl(uint8_t* buffer, size_t capacity);
// Variants 0..10 (another number: variant 0); answers the file's length (356 for
// variants 3 and 4, else 360).
size_t selftest_make_sbl_variant(uint8_t* buffer, int variant);
