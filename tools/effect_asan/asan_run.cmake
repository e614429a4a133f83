# Configures, builds and runs the effect modules' sanitizer build. Run by CTest
# as: cmake -DSOURCE_DIR=... -DBINARY_DIR=... -DPROGRAM=<executable> [-DBUILD_ONLY=1] -P asan_run.cmake
function(run_step step)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Effect modules sanitizer job: ${step} step failed (${result}).")
    endif()
endfunction()

# The job's share of the machine: two build jobs, then two test shards at once.
set(jobs 2)
# A configured folder (the early build's, say) needs no second configure: its build
# configures again by itself when a CMake file or a globbed folder changes.
if(NOT EXISTS ${BINARY_DIR}/build.ninja)
    run_step(configure ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
endif()
run_step(build ${CMAKE_COMMAND} --build ${BINARY_DIR} --parallel ${jobs})
# BUILD_ONLY: the test script builds the job ahead of its pass (tools/test.sh).
if(BUILD_ONLY)
    return()
endif()

# Any report fails the run: the build does not recover from undefined behaviour either.
set(ENV{ASAN_OPTIONS} "halt_on_error=1 detect_leaks=1")
set(ENV{UBSAN_OPTIONS} "halt_on_error=1 print_stacktrace=1")
run_step(run bash ${SOURCE_DIR}/run_shards.sh ${jobs} ${BINARY_DIR} ${BINARY_DIR}/${PROGRAM})
