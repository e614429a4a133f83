#pragma once
// The event player's installed block in a test: scripts given as raw command
// bytes and entry offsets (entry 0 the script of a negative number, entry n + 1
// script n), with their ids. A block holds at least 51 scripts (the disc's
// count): the entries not given start at offset 0, their ids are 0xFFFFFFFF.
// The bytes are written in place after a valid block of that count is installed,
// as the disc's own block is installed unchecked: a test may give bytes that the
// block check refuses. Main thread only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "port/core/src/gamedata/events.h"

namespace test_support {

inline void install_event_block(const std::vector<uint8_t>& commands, const std::vector<uint16_t>& entries,
                                const std::vector<uint32_t>& ids = {}) {
    const int32_t count = std::max<int32_t>(kEventsPlainCount, static_cast<int32_t>(entries.size()) - 1);
    std::vector<uint16_t> offsets(size_t(count) + 1, 0);
    std::vector<uint32_t> all_ids(size_t(count), 0xFFFFFFFFu);
    for (size_t i = 0; i < ids.size() && i < all_ids.size(); ++i) all_ids[i] = ids[i];
    const uint8_t end = 18;
    std::vector<uint8_t> block(kEventsRawMax);
    const size_t size = events_build_block(count, offsets.data(), all_ids.data(), &end, 1, true, block.data(),
                                           block.size());
    ASSERT_GT(size, 0u);
    ASSERT_EQ(events_install_block(block.data(), size), 1);
    ASSERT_LE(commands.size(), kEventsInstalledCommands);
    auto* area = const_cast<uint8_t*>(events_installed_commands());
    std::memset(area, 0, kEventsInstalledCommands);
    std::memcpy(area, commands.data(), commands.size());
    std::memcpy(const_cast<uint16_t*>(events_installed_offsets()), entries.data(), entries.size() * 2);
}

// No block, as when the disc's cannot be read: the count is 0 and the tables are zero.
inline void install_no_event_block() { events_read_image(nullptr, 0); }

}  // namespace test_support
