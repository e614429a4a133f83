# Registers the effect modules' AddressSanitizer and UndefinedBehaviorSanitizer
# job as a CTest test; like the ThreadSanitizer jobs it runs after the others.
if(NOT TALVOR_TSAN)
    add_test(NAME EffectModulesUnderAddressSanitizer
        COMMAND ${CMAKE_COMMAND}
            -DSOURCE_DIR=${CMAKE_SOURCE_DIR}/tools/effect_asan
            -DBINARY_DIR=${CMAKE_BINARY_DIR}/effect_asan
            -DPROGRAM=effect_modules_asan
            -P ${CMAKE_SOURCE_DIR}/tools/effect_asan/asan_run.cmake)
    set_tests_properties(EffectModulesUnderAddressSanitizer PROPERTIES TIMEOUT 1800 LABELS asan)
endif()
