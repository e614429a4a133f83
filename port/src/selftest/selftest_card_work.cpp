/*
 * Sets up a save record with the game's own sizes; write then prepares the data part, computes the
 * checksum and stamps the version last, kept in the image as a little-endian 16-bit value.
 */
#include "port/src/selftest/selftest_card_work.h"

#include "platform/base/byte_order.h"

SelftestCardWork::SelftestCardWork() : work_(std::make_unique<CardWork>()) {
    work_->header_size = kSaveHeaderSize;
    work_->data_size = kSaveDataBytes;
    work_->data_size_aligned = kSaveDataAligned;
    work_->file_size = kSaveFileSize;
}

uint16_t SelftestCardWork::version() const { return platform::load_le16(work_->image + kSaveVersionAt); }

void SelftestCardWork::set_version(uint16_t version) { platform::store_le16(work_->image + kSaveVersionAt, version); }

void SelftestCardWork::write() {
    save_prepare_write(data(), work_->data_size);
    save_checksum(work_.get());
    set_version(kSaveVersion);
}

