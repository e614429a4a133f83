#pragma once
// The console SDK's CARD API over two channels (0 slot A, 1 slot B), each a
// card object: a GCI folder or a raw card image. Every asynchronous form
// completes before it returns and calls its callback on the calling thread.
//
// Threads: the thread that runs the game only; there is no locking.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/card/card_types.h"

using CARDCallback = void (*)(int32_t chan, int32_t result);

void CARDInit(const char* game_code, const char* maker_code);
void CARDSetBasePath(const char* path, int32_t chan);
void CARDDetectDolphin(int32_t chan);
int32_t CARDCheck(int32_t chan);
int32_t CARDCheckEx(int32_t chan, int32_t* xferred);
int32_t CARDCheckAsync(int32_t chan, CARDCallback callback);
int32_t CARDCheckExAsync(int32_t chan, int32_t* xferred, CARDCallback callback);
int32_t CARDCreate(int32_t chan, const char* name, uint32_t size, platform::card::CardFileInfo* info);
int32_t CARDCreateAsync(int32_t chan, const char* name, uint32_t size, platform::card::CardFileInfo* info,
                        CARDCallback callback);
int32_t CARDDelete(int32_t chan, const char* name);
int32_t CARDDeleteAsync(int32_t chan, const char* name, CARDCallback callback);
int32_t CARDFastDelete(int32_t chan, int32_t file_no);
int32_t CARDFastDeleteAsync(int32_t chan, int32_t file_no, CARDCallback callback);
int32_t CARDOpen(int32_t chan, const char* name, platform::card::CardFileInfo* info);
int32_t CARDFastOpen(int32_t chan, int32_t file_no, platform::card::CardFileInfo* info);
int32_t CARDClose(platform::card::CardFileInfo* info);
int32_t CARDRead(platform::card::CardFileInfo* info, void* buffer, int32_t length, int32_t offset);
int32_t CARDReadAsync(platform::card::CardFileInfo* info, void* buffer, int32_t length, int32_t offset,
                      CARDCallback callback);
int32_t CARDWrite(platform::card::CardFileInfo* info, const void* data, int32_t length, int32_t offset);
int32_t CARDWriteAsync(platform::card::CardFileInfo* info, const void* data, int32_t length, int32_t offset,
                       CARDCallback callback);
int32_t CARDFormat(int32_t chan);
int32_t CARDFormatAsync(int32_t chan, CARDCallback callback);
int32_t CARDFreeBlocks(int32_t chan, int32_t* bytes_free, int32_t* files_free);
int32_t CARDGetEncoding(int32_t chan, uint16_t* encoding);
int32_t CARDGetResultCode(int32_t chan);
int32_t CARDGetSectorSize(int32_t chan, uint32_t* size);
int32_t CARDGetSerialNo(int32_t chan, uint64_t* serial);
int32_t CARDGetStatus(int32_t chan, int32_t file_no, platform::card::CardStatus* status);
int32_t CARDSetStatus(int32_t chan, int32_t file_no, platform::card::CardStatus* status);
int32_t CARDSetStatusAsync(int32_t chan, int32_t file_no, platform::card::CardStatus* status,
                           CARDCallback callback);
int32_t CARDRename(int32_t chan, const char* old_name, const char* new_name);
int32_t CARDRenameAsync(int32_t chan, const char* old_name, const char* new_name, CARDCallback callback);
int32_t CARDMount(int32_t chan, void* work_area, CARDCallback detach_callback);
int32_t CARDMountAsync(int32_t chan, void* work_area, CARDCallback detach_callback, CARDCallback attach_callback);
int32_t CARDUnmount(int32_t chan);
int32_t CARDProbe(int32_t chan);
int32_t CARDProbeEx(int32_t chan, int32_t* memory_size, int32_t* sector_size);
int32_t CARDGetModeFlag();
int32_t CARDSetModeFlag(int32_t value);
void CARDSetGameCode(int32_t chan, const char* game_code, const char* maker_code);
int32_t CARDGetAttributes(int32_t chan, int32_t file_no, uint8_t* attributes);
int32_t CARDGetMemSize(int32_t chan, uint16_t* size);
int32_t __CARDGetStatusEx(int32_t chan, int32_t file_no, void* entry);
int32_t CARDSetAttributes(int32_t chan, int32_t file_no, uint8_t attributes);
int32_t CARDSetAttributesAsync(int32_t chan, int32_t file_no, uint8_t attributes, CARDCallback callback);
int32_t __CARDSetStatusEx(int32_t chan, int32_t file_no, void* entry);
int32_t CARDGetXferredBytes(int32_t chan);
// The two entry points that only answer: no card on channels 0 and 1.
int32_t CARDGetFastMode(int32_t chan);
int32_t CARDEraseSector(int32_t addr);

// Plain functions for the port layer.
// kind 1 a GCI folder, 2 a raw image; the answer is the path's length plus 1 (0: none).
size_t platform_card_path(const char* game_code, int32_t kind, int32_t slot, char* buffer, size_t size);
bool platform_card_reload(int32_t slot);
void platform_card_set_backend(int32_t value);
size_t platform_card_gci_name(const char* game_code, const char* maker_code, const char* file_name, char* buffer,
                              size_t size);

namespace platform::card {

// The 4-character game code of the last disc opened; the card paths are named
// after its region. The DVD module sets it when it opens a disc.
void set_disc_game_code(const char* game_code);

// "USA", "EUR", "JAP", or empty for a code that is not 4 characters.
std::string card_region(std::string_view game_code);
std::filesystem::path card_default_path(const std::filesystem::path& base, std::string_view game_code,
                                        int32_t backend, int32_t chan);
// Dolphin's own card of this channel, or empty when it has none.
std::filesystem::path find_dolphin_card(int32_t chan, std::string_view region, bool gci);

// The channel's card object (null before CARDInit); tests and the port's tools use it.
ICard* card_of(int32_t chan);
// Forgets every card and path and the initialised flag (tests only: one
// process runs many cases).
void card_api_reset_for_tests();

}  // namespace platform::card
