#pragma once
// Build options of the menu library, seen by the library's own sources and ours.
// Its file layer goes through SDL's file streams (see imgui_files.cpp), so that the
// menu's settings and log files follow the same rules as every other file of the SDK.


struct SDL_IOStream;

#define IMGUI_DISABLE_DEFAULT_FILE_FUNCTIONS
#define IMGUI_DISABLE_OBSOLETE_FUNCTIONS
#define IMGUI_ENABLE_FREETYPE

typedef SDL_IOStream* ImFileHandle;
ImFileHandle ImFileOpen(const char* filename, const char* mode);
bool ImFileClose(ImFileHandle file);
unsigned long long ImFileGetSize(ImFileHandle file);
unsigned long long ImFileRead(void* data, unsigned long long size, unsigned long long count, ImFileHandle file);
unsigned long long ImFileWrite(const void* data, unsigned long long size, unsigned long long count, ImFileHandle file);
