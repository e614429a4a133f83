// libFuzzer target for the pieces of the online session's messages, which come from
// the other player: the input is cut into pieces, each led by its length byte, and
// fed to the joiner as they would arrive. A whole message must be exactly the bytes
// of the pieces since the last one, and nothing may pass the message limit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "port/src/online/session_fragments.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    online::SessionFragments fragments;
    std::string expected;
    size_t at = 0;
    while (at < size) {
        const size_t length = std::min<size_t>(data[at], size - at - 1);
        const uint8_t* piece = data + at + 1;
        at += 1 + length;
        if (length >= 2 && piece[1] <= 1) expected.append(reinterpret_cast<const char*>(piece + 2), length - 2);
        switch (fragments.add(length ? piece : nullptr, length)) {
            case online::FragmentResult::Message:
                if (fragments.message_size() != expected.size() || fragments.message_size() > online::kMaxSessionMessage ||
                    std::memcmp(fragments.message(), expected.data(), expected.size()) != 0)
                    std::abort();
                expected.clear();
                break;
            case online::FragmentResult::Empty:
                if (!expected.empty()) std::abort();
                break;
            case online::FragmentResult::More: break;
            default:
                // The session ends at a bad piece: a new one starts from nothing.
                fragments.clear();
                expected.clear();
                break;
        }
    }
    return 0;
}
