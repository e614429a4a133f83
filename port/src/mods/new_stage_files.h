#pragma once
// How the mods' new stages reach the disc layer while a set is resolved: their
// scenery as records of the stage's scene archive; the terrain (copied from the
// stage taken by reference or the mod's own file, with the mod's patch), world
// file and minimap of a stage taken by reference; and a check of the terrain's
// cells against the arenas the set makes usable. Main thread only.
struct ModSet;
struct ModCatalog;

void mods_new_stages_add(ModSet& set, const ModCatalog& catalog);
