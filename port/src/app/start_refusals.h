#pragma once
// The sentences with which the start refuses a folder another running copy holds, or
// one it cannot guard, their folders marked so that a message box keeps each name
// whole. No state.
#include <string>
#include <vector>

#include "port/src/system/text_wrap.h"

// "talvor_qz: the folder(s) <in_use> is/are in use by another running copy ...: <advice>."
PathText folders_in_use_text(const std::vector<std::string>& in_use, const std::vector<std::string>& advice);
// The lock file lock_path of folder could not be taken for the system's error_number;
// the advice follows the reason (a full disk is not mended by removing the name).
PathText lock_not_taken_text(const std::string& lock_path, int error_number, const std::string& folder);
