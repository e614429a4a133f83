// The menu library's file layer over SDL's file streams. Any thread; a stream is
// used by one thread at a time, as the library does.
#include <SDL3/SDL_iostream.h>

#include "imgui.h"
#include "imgui_internal.h"

namespace {

// Reads or writes until every byte moved or the stream stops, and returns the
// whole items moved, so that a short stream never counts a partial item.
template <typename Step>
ImU64 transfer(ImU64 size, ImU64 count, Step step) {
    const ImU64 total = size * count;
    ImU64 moved = 0;
    while (moved < total) {
        const size_t n = step(moved, total - moved);
        if (n == 0) break;
        moved += n;
    }
    return moved == total ? count : moved / size;
}

}  // namespace

ImFileHandle ImFileOpen(const char* filename, const char* mode) {
    if (filename == nullptr || mode == nullptr) return nullptr;
    return SDL_IOFromFile(filename, mode);
}

bool ImFileClose(ImFileHandle file) { return file == nullptr || SDL_CloseIO(file); }

ImU64 ImFileGetSize(ImFileHandle file) {
    if (file == nullptr) return ~ImU64{0};
    const Sint64 size = SDL_GetIOSize(file);
    return size < 0 ? ~ImU64{0} : static_cast<ImU64>(size);
}

ImU64 ImFileRead(void* data, ImU64 size, ImU64 count, ImFileHandle file) {
    if (data == nullptr || file == nullptr || size == 0 || count == 0) return 0;
    auto* bytes = static_cast<uint8_t*>(data);
    return transfer(size, count, [&](ImU64 at, ImU64 left) { return SDL_ReadIO(file, bytes + at, left); });
}

ImU64 ImFileWrite(const void* data, ImU64 size, ImU64 count, ImFileHandle file) {
    if (data == nullptr || file == nullptr || size == 0 || count == 0) return 0;
    auto* bytes = static_cast<const uint8_t*>(data);
    return transfer(size, count, [&](ImU64 at, ImU64 left) { return SDL_WriteIO(file, bytes + at, left); });
}
