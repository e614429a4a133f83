#pragma once
// Build options of the menu library, seen by the library's own sources and ours.
// Its file layer goes through SDL's file streams (see imgui_files.cpp), so that the
// menu's settings and log files follow the same rules as every other file of the SDK.


struct SDL_IOStream;

#define IMGUI_DISABLE_DEFAULT_FILE_FUNCTIONS
#define IMGUI_DISABLE_OBSOLETE_FUNCTIONS
#define IMGUI_ENABLE_FREETYPE
// Players' names may hold emoji, whose code points lie past the first 65,536.
#define IMGUI_USE_WCHAR32

// The library's checks stay on in every build (imgui_checks.cpp): a failed one is
// logged and counted instead of stopping the program.
void talvor_imgui_check_failed(const char* expression, const char* file, int line);
int talvor_imgui_check_failures();
#define IM_ASSERT(_EXPR) ((_EXPR) ? (void)0 : talvor_imgui_check_failed(#_EXPR, __FILE__, __LINE__))

typedef SDL_IOStream* ImFileHandle;
ImFileHandle ImFileOpen(const char* filename, const char* mode);
bool ImFileClose(ImFileHandle file);
unsigned long long ImFileGetSize(ImFileHandle file);
unsigned long long ImFileRead(void* data, unsigned long long size, unsigned long long count, ImFileHandle file);
unsigned long long ImFileWrite(const void* data, unsigned long long size, unsigned long long count, ImFileHandle file);
