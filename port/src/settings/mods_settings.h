#pragma once
// The mods' settings and folders. Main thread only.
void mods_register_settings();
// mods.dir when set, else "mods" in the root folder; "\" turned into "/".
const char* mods_dir();
// hash_cache.txt in the default cache folder (--cache-dir does not move it).
const char* hash_cache_path();
