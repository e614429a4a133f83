#pragma once
// The ".controller" files: one per controller model in the user folder, holding
// its mapping, settings block and rumble strengths (one record per adapter port
// for a GameCube adapter). Files come from outside and are checked before use;
// writes go through the atomic writer. Main thread only.
#include <filesystem>
#include <string>

#include "platform/input/controller_mapping.h"

namespace platform::pad {

inline constexpr uint32_t kControllerFileMagic = 0x4C525443;  // "CTRL" as little-endian bytes
inline constexpr uint32_t kControllerFileVersionMin = 3;
inline constexpr uint32_t kControllerFileVersion = 4;
inline constexpr uint64_t kControllerFileDataOffset = 32;
inline constexpr size_t kControllerRecordBytes = 266;

// "{name}_{VVVV}_{PPPP}.controller"; path separators in the device's name become
// '_' so that a name cannot lead outside the user folder.
std::string controller_file_name(const std::string& name, uint16_t vendor, uint16_t product);

// The ensure-loaded step: on the first call for a record with a port, sets the
// defaults and the loaded mark, then applies the model's file when it exists and
// is sound (a bad file logs why and leaves the defaults). Nothing happens without
// a port or user folder.
void ensure_controller_mapping_loaded(const std::filesystem::path& user_folder, const ControllerIdentity& identity,
                                      PadControllerMapping& mapping);

// Writes the controller's file through the atomic writer, keeping the other
// ports' records of an adapter file. False (with a warning) leaves the old file.
bool save_controller_mapping(const std::filesystem::path& user_folder, const ControllerIdentity& identity,
                             PadControllerMapping& mapping);

}  // namespace platform::pad
