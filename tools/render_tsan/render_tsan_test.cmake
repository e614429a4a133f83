# Registers the ThreadSanitizer job of the frame recorder as a CTest test. A
# build that is itself instrumented (TALVOR_TSAN) needs no second build.
if(NOT TALVOR_TSAN)
    add_test(NAME RecorderStressUnderThreadSanitizer
        COMMAND ${CMAKE_COMMAND}
            -DSOURCE_DIR=${CMAKE_SOURCE_DIR}/tools/render_tsan
            -DBINARY_DIR=${CMAKE_BINARY_DIR}/render_tsan
            -DJOB=Recorder -DPROGRAM=recorder_stress_tsan
            -P ${CMAKE_SOURCE_DIR}/tools/tsan_run.cmake)
    set_tests_properties(RecorderStressUnderThreadSanitizer PROPERTIES TIMEOUT 600 LABELS tsan)
endif()
