#pragma once
// For tests of the SDK layer, which cannot use the port's own permissions hold: while
// a PlayerPermissions lives, the calling thread does without the capabilities that let
// the superuser write and list any folder, so that a folder made read-only refuses it
// as it refuses a player. Nothing to lower for another user; the capabilities stay
// permitted and come back when it ends.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

namespace test_support {

class PlayerPermissions {
public:
    PlayerPermissions() {
        if (geteuid() != 0) {
            holds_ = true;
            return;
        }
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (syscall(SYS_capget, &header, saved_) != 0) return;
        __user_cap_data_struct lowered[2];
        std::memcpy(lowered, saved_, sizeof lowered);
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        lowered_ = syscall(SYS_capset, &header, lowered) == 0;
        holds_ = lowered_;
    }
    ~PlayerPermissions() {
        if (!lowered_) return;
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        syscall(SYS_capset, &header, saved_);
    }
    PlayerPermissions(const PlayerPermissions&) = delete;
    PlayerPermissions& operator=(const PlayerPermissions&) = delete;
    // Whether a folder's permissions hold for this thread now.
    bool holds() const { return holds_; }

private:
    __user_cap_data_struct saved_[2] = {};
    bool lowered_ = false;
    bool holds_ = false;
};

}  // namespace test_support
