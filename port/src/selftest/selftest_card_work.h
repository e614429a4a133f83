#pragma once
// The save groups' card work: a zeroed record of the game's save layer of its own,
// its file image holding the 512-byte header block at 0x4200 and the data part at
// 0x4400, written and loaded through the game's own save hooks. Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "port/core/src/game/save/save_card.h"

class SelftestCardWork {
public:
    SelftestCardWork();

    CardWork& work() { return *work_; }
    uint8_t* header() { return work_->image + kSaveChecksumAt; }
    uint8_t* data() { return work_->image + kSaveHeaderBytes; }
    uint16_t version() const;
    void set_version(uint16_t version);

    // The game's save write: the write hook on the data part, its checksum, version 3.
    void write();
    // The game's check of a save just read (1 accepted, 0 refused).
    int load() { return save_convert_loaded(work_.get()); }

private:
    std::unique_ptr<CardWork> work_;
};

