#pragma once
// The map HUD's small-font labels, in the full-width Shift-JIS letters the small
// font holds.
inline constexpr char kLabelLockOn[] = "\x83\x8D\x83\x62\x83\x4E\x83\x49\x83\x93\x81\x49";
inline constexpr char kLabelDamage[] = "\x83\x5F\x83\x81\x81\x5B\x83\x57\x81\x49";
inline constexpr char kLabelSelected[] = "\x82\x72";
inline constexpr char kLabelDefeated[] = "\x82\x77";
inline constexpr char kLabelHome[] = "\x82\x71";
inline constexpr char kFormatGold[] = "%d\x82\x66";
inline constexpr char kFormatPrice[] = "%4d\x82\x66";
inline constexpr char kLabelTeam[] = "\x82\x73\x82\x64\x82\x60\x82\x6C";
inline constexpr char kLabelComment[] = "\x82\x62\x82\x6E\x82\x6C\x82\x6C\x82\x64\x82\x6D\x82\x73";
inline constexpr char kLabelOnSale[] = "\x82\x6E\x82\x6D\x81\x40\x82\x72\x82\x60\x82\x6B\x82\x64\x81\x49";
inline constexpr char kLabelClosed[] = "\x81\x40\x82\x62\x82\x6B\x82\x6E\x82\x72\x82\x64\x82\x63";
inline constexpr char kLabelProperty[] = "\x82\x6F\x82\x71\x82\x6E\x82\x6F\x82\x64\x82\x71\x82\x73\x82\x78";

// The kinds of a base's texts, and the first of the monsters' and the cards' names.
inline constexpr int32_t kBaseName = 0, kBaseComment = 1;
inline constexpr int32_t kMonsterNameText = 183;
inline constexpr int32_t kCardNameText = 1362;
