#pragma once
// The test disc's opening movie, where the game plays its opening from: a short
// THP of small pictures with two channels of sound, long enough for the player's
// checks to decode and hear a stretch of it, short enough that the title's
// attract showing is over in about a second.
#include <cstdint>
#include <vector>

namespace testdisc {

inline constexpr const char* kOpeningMoviePath = "Movie/qza_opmv.thp";
inline constexpr uint32_t kOpeningMovieFrames = 24;
inline constexpr uint32_t kOpeningMovieWidth = 64, kOpeningMovieHeight = 48;

std::vector<uint8_t> build_opening_movie();

}  // namespace testdisc
