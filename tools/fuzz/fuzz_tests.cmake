# Registers the fuzz runs with CTest: one build of every target (a fixture),
# then each target for its share of one time budget. They carry the label
# "fuzz": tools/test.sh runs them after the other tests, so that they never
# starve the program tests under Xvfb.
set(TALVOR_FUZZ_SECONDS 240 CACHE STRING "Seconds of fuzzing shared among all fuzz targets")
set(fuzz_min_seconds 5)

# Target and largest input: a raw card image of the smallest size is 512 KiB.
set(fuzz_runs "gx_display_list 65536" "disc_tree 262144" "settings_file 65536" "card 600000"
              "binding_file 8192" "movie 262144" "gamedata_dol 700000" "gamedata_events 70000"
              "gamedata_tpl 70000" "gamedata_save 320000" "gamedata_archive 65536"
              "gamedata_props 65536" "gamedata_texref 65536" "texture 600000" "image_file 70000"
              "model 65536" "sound 300000" "cache_db 65536" "pairs_file 65536" "mods_toml 65536" "mods_content 65536"
              "manifest 262144" "replay_file 262144" "vso_message 8192" "vso_auto_file 4096"
              "framegen_offline 65536"
              "session_fragments 65536")
list(LENGTH fuzz_runs fuzz_count)
math(EXPR fuzz_count "${fuzz_count} + 1")  # and the disc-image target
math(EXPR fuzz_seconds "${TALVOR_FUZZ_SECONDS} / ${fuzz_count}")
if(fuzz_seconds LESS fuzz_min_seconds)
    set(fuzz_seconds ${fuzz_min_seconds})
endif()

set(fuzz_build ${CMAKE_BINARY_DIR}/fuzz)
add_test(NAME fuzz_build COMMAND bash ${CMAKE_SOURCE_DIR}/tools/fuzz/build_fuzz.sh ${fuzz_build})
set_tests_properties(fuzz_build PROPERTIES TIMEOUT 1800 FIXTURES_SETUP fuzz_targets LABELS fuzz)

add_test(NAME fuzz_disc_image
    COMMAND bash ${CMAKE_SOURCE_DIR}/tools/fuzz/run_disc_image_fuzz.sh ${fuzz_build} ${fuzz_seconds})
set_tests_properties(fuzz_disc_image PROPERTIES TIMEOUT 900 FIXTURES_REQUIRED fuzz_targets LABELS fuzz)

foreach(run IN LISTS fuzz_runs)
    separate_arguments(run)
    list(GET run 0 target)
    list(GET run 1 max_len)
    add_test(NAME fuzz_${target}
        COMMAND bash ${CMAKE_SOURCE_DIR}/tools/fuzz/run_fuzz.sh ${fuzz_build} ${target} ${fuzz_seconds} ${max_len})
    set_tests_properties(fuzz_${target} PROPERTIES TIMEOUT 900 FIXTURES_REQUIRED fuzz_targets LABELS fuzz)
endforeach()
