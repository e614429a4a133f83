# Configures, builds and runs one ThreadSanitizer build of a stress
# test. Run by CTest as: cmake -DSOURCE_DIR=... -DBINARY_DIR=... -DJOB=<name> -DPROGRAM=<executable> [-DBUILD_ONLY=1] -P tsan_run.cmake
function(run_step step)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${JOB} ThreadSanitizer job: ${step} step failed (${result}).")
    endif()
endfunction()

# A configured folder (the early build's, say) needs no second configure: its build
# configures again by itself when a CMake file or a globbed folder changes.
if(NOT EXISTS ${BINARY_DIR}/build.ninja)
    run_step(configure ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -G Ninja
        -DCMAKE_BUILD_TYPE=RelWithDebInfo)
endif()
run_step(build ${CMAKE_COMMAND} --build ${BINARY_DIR} --parallel 2)
# BUILD_ONLY: the test script builds the job ahead of its pass (tools/test.sh).
if(BUILD_ONLY)
    return()
endif()

# halt_on_error makes any race fail the test, not just print.
set(ENV{TSAN_OPTIONS} "halt_on_error=1 second_deadlock_stack=1")
execute_process(COMMAND ${BINARY_DIR}/${PROGRAM}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}${errors}")
# Kernels with large address randomisation break the sanitizer's memory
# layout before the test starts; run once more without randomisation then.
if(NOT result EQUAL 0 AND errors MATCHES "unexpected memory mapping")
    find_program(SETARCH setarch REQUIRED)
    run_step(run ${SETARCH} -R ${BINARY_DIR}/${PROGRAM})
elseif(NOT result EQUAL 0)
    message(FATAL_ERROR "${JOB} ThreadSanitizer job: run step failed (${result}).")
endif()
