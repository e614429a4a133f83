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
# Built with clang, found as the fuzz build finds it (tools/fuzz/build_fuzz.sh): it compiles
# the sanitized code and tests in well under g++'s time.
find_program(clangxx NAMES clang++-14 clang++ NO_CACHE)
find_program(clangc NAMES clang-14 clang NO_CACHE)
if(NOT clangxx OR NOT clangc)
    message(FATAL_ERROR "Effect modules sanitizer job: clang++ is missing: run tools/setup.sh (packages clang and libclang-rt-14-dev)")
endif()
# A configured folder (the early build's, say) needs no second configure: its build
# configures again by itself when a CMake file or a globbed folder changes. One that
# another compiler configured is configured anew.
set(configured_compiler "")
if(EXISTS ${BINARY_DIR}/CMakeCache.txt)
    file(STRINGS ${BINARY_DIR}/CMakeCache.txt configured_compiler REGEX "^CMAKE_CXX_COMPILER:")
    string(REGEX REPLACE "^[^=]*=" "" configured_compiler "${configured_compiler}")
endif()
if(NOT EXISTS ${BINARY_DIR}/build.ninja OR NOT configured_compiler STREQUAL clangxx)
    run_step(configure ${CMAKE_COMMAND} --fresh -S ${SOURCE_DIR} -B ${BINARY_DIR} -G Ninja
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=${clangxx} -DCMAKE_C_COMPILER=${clangc})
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
