# Registers the ThreadSanitizer job of the FIFO as a CTest test. A build that
# is itself instrumented (TALVOR_TSAN) runs the stress test under the
# sanitizer already and needs no second build.
if(NOT TALVOR_TSAN)
    add_test(NAME FifoStressUnderThreadSanitizer
        COMMAND ${CMAKE_COMMAND}
            -DSOURCE_DIR=${CMAKE_SOURCE_DIR}/tools/fifo_tsan
            -DBINARY_DIR=${CMAKE_BINARY_DIR}/fifo_tsan
            -DJOB=FIFO -DPROGRAM=fifo_stress_tsan
            -P ${CMAKE_SOURCE_DIR}/tools/tsan_run.cmake)
    set_tests_properties(FifoStressUnderThreadSanitizer PROPERTIES TIMEOUT 600 LABELS tsan)
endif()
