// The fuzz targets read and write only files they made themselves, never a folder or
// a pipe: the path check of the settings, the session files and the replays answers so
// without the program's whole OS layer.
#include "port/src/system/os_services.h"

OsPathKind os_path_kind(const char*) { return OsPathKind::file; }
// Their input and output are two files of their own.
bool os_same_file(const char*, const char*) { return false; }
