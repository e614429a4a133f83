#pragma once
// Files a test makes unreadable stay unreadable when the tests run as root: while a
// ReadsFollowPermissions lives, the calling thread does without the capabilities that
// let root read any file. They stay permitted, so they come back when it ends.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>

namespace test_support {

class ReadsFollowPermissions {
public:
    ReadsFollowPermissions() {
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        lowered_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~ReadsFollowPermissions() {
        if (lowered_) syscall(SYS_capset, &header_, saved_);
    }
    ReadsFollowPermissions(const ReadsFollowPermissions&) = delete;
    ReadsFollowPermissions& operator=(const ReadsFollowPermissions&) = delete;

    // Whether this thread can open the file for reading now.
    static bool can_read(const char* path) {
        std::FILE* file = std::fopen(path, "rb");
        if (file) std::fclose(file);
        return file != nullptr;
    }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool lowered_ = false;
};

}  // namespace test_support
