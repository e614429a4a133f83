#pragma once
// The entries of the self test, in the order the runner calls them. A direct test
// reports through selftest_check; a group returns the number of its failed checks.
// Main thread only.

void selftest_dvd_queue();
void selftest_effect_runner();
int selftest_effect_modules();
void selftest_gxstate_layout();
int selftest_tpl_asset();
int selftest_models();
int selftest_joints();
int selftest_files();
int selftest_thp();
int selftest_tables();
int selftest_lights();
int selftest_game_div();
int selftest_battle_bits();
int selftest_mods();
int selftest_moddata();
int selftest_doldata();
int selftest_monsters();
int selftest_new_missions();
int selftest_nmpolish();
int selftest_stages();
int selftest_arena();
int selftest_new_arenas();
int selftest_props();
int selftest_vground();
int selftest_engage();
int selftest_routes();
int selftest_effect_skins();
int selftest_layout();
int selftest_framegen();
int selftest_flight();
int selftest_crash();
int selftest_disc();
int selftest_card();
int selftest_depth_copy();
int selftest_pipeline_cache();
// The starter cache checks of selftest_pipeline_cache for a given record, program
// folder, and whether a starter cache ships in that folder.
struct StarterCacheRecord;
int selftest_starter_cache_checks(const StarterCacheRecord& record, const char* base, bool shipped);
int selftest_shader_message();
int selftest_card_jumps();
int selftest_input();
int selftest_mouse();
int selftest_settings_keys();
int selftest_fast_forward();
int selftest_cheats();
int selftest_cheats_v2();
int selftest_missionsel();
int selftest_versus();
int selftest_manifest();
int selftest_net();
int selftest_vs_online();
int selftest_replay();
int selftest_upnp();
int selftest_audio();
