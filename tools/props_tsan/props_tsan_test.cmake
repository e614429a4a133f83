# Registers the ThreadSanitizer job of the props model cache as a CTest test. A
# build that is itself instrumented (TALVOR_TSAN) needs no second build.
if(NOT TALVOR_TSAN)
    add_test(NAME PropsThreadsUnderThreadSanitizer
        COMMAND ${CMAKE_COMMAND}
            -DSOURCE_DIR=${CMAKE_SOURCE_DIR}/tools/props_tsan
            -DBINARY_DIR=${CMAKE_BINARY_DIR}/props_tsan
            -DJOB=Props -DPROGRAM=props_threads_tsan
            -P ${CMAKE_SOURCE_DIR}/tools/tsan_run.cmake)
    set_tests_properties(PropsThreadsUnderThreadSanitizer PROPERTIES TIMEOUT 600 LABELS tsan)
endif()
