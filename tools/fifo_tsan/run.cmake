# Configures, builds and runs the ThreadSanitizer build of the FIFO stress
# test. Run by CTest as: cmake -DSOURCE_DIR=... -DBINARY_DIR=... -P run.cmake
foreach(step IN ITEMS configure build run)
    if(step STREQUAL "configure")
        set(command ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -G Ninja
            -DCMAKE_BUILD_TYPE=RelWithDebInfo)
    elseif(step STREQUAL "build")
        set(command ${CMAKE_COMMAND} --build ${BINARY_DIR} --parallel 2)
    else()
        # halt_on_error makes any race fail the test, not just print.
        set(ENV{TSAN_OPTIONS} "halt_on_error=1 second_deadlock_stack=1")
        set(command ${BINARY_DIR}/fifo_stress_tsan)
    endif()
    execute_process(COMMAND ${command} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "FIFO ThreadSanitizer job: ${step} step failed (${result}).")
    endif()
endforeach()
