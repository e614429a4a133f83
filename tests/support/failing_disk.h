#pragma once
// A disk that refuses what is written to it, without a full file system: while a
// FailingDisk lives, every flush of a written file to the disk and every move to a
// new name answers its error number (ENOSPC for a full disk), as the atomic writer's
// commit and a save moved aside meet it.
#include "platform/os/os_files.h"

namespace test_support {

class FailingDisk {
public:
    explicit FailingDisk(int error_number) { platform::os::fail_flushes_for_tests(error_number); }
    ~FailingDisk() { platform::os::fail_flushes_for_tests(0); }
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;
};

}  // namespace test_support
