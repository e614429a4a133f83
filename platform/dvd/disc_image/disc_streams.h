#pragma once
// Ready-made byte sources for nod_disc_open_stream: a file by path and a block of
// memory. Tools, tests and benchmarks use them; the game's DVD layer has its own.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dvd/disc_image/nod.h"

namespace platform::dvd::disc_image {

// Opens the file read-only; false with a sentence when it cannot be opened. The
// stream owns the descriptor until its close callback runs.
bool make_file_stream(const std::string& path, NodDiscStream& out, std::string& error);

// A stream over a shared copy of the bytes; the bytes live until close.
NodDiscStream make_memory_stream(std::shared_ptr<const std::vector<uint8_t>> bytes);

// Opens a disc image file with the given options; null with a sentence on failure.
NodHandle* open_disc_file(const std::string& path, const NodDiscOptions& options, std::string& error);
// The same for an image held in memory.
NodHandle* open_disc_memory(std::shared_ptr<const std::vector<uint8_t>> bytes, const NodDiscOptions& options,
                            std::string& error);

}  // namespace platform::dvd::disc_image
