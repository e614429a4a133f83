# A layer names the standard headers that its unity batches include most often
# (PRECOMPILED): they are parsed once, into a header built at the layer's own
# flags, which each batch loads once. That took 6 to 12 % off the processor time
# of the SDK layer's, the port layer's and the game's objects (even the game's,
# most of whose small batches include neither <cmath> nor <algorithm>).
# Only headers that do not bring in <bits/char_traits.h> go in: g++ 12 does not
# keep a header's "#pragma GCC diagnostic" in the precompiled image, so the
# standard library's own silencing of -Warray-bounds in std::string's inlined
# copies is lost, and its false alarms are reported in our code. <string>,
# <string_view>, <memory>, <atomic>, <mutex>, <filesystem>, fmt and Abseil all
# bring it in (with them the header saved about a fifth).

# Each layer's files compile in unity batches of up to sixteen: most of a small
# file's compile is parsing the headers that its neighbours parse too (batches of
# sixteen took about 12 % less processor time than batches of eight). The
# batches are worked out when CMake configures, so that no two files of a batch
# declare the same name at namespace scope (cmake/unity_batches.py says why);
# a file that shares a batch with no other compiles on its own. A new file is
# batched when CMake next configures (its glob sees the file); a name added to a
# file since then may clash in its batch: the compiler reports the redefinition
# or ambiguity, and the LayerUnityBatchesKeepFileScopeNamesApart test names the
# files (re-running CMake mends it).
set(TALVOR_LAYER_UNITY_BATCH 16 CACHE STRING "Files per unity batch of a layer library")
include(${CMAKE_CURRENT_LIST_DIR}/unity_batches.cmake)

# Every file of the program's own code is built with the stack protector, so that
# a function that writes past its locals ends in the crash report's stack-cookie
# entry (our __stack_chk_fail) instead of returning through a smashed frame.
set(TALVOR_PROGRAM_FLAGS -fstack-protector-strong)

# Each layer is one library whose sources are every .cpp below its folders, so a
# new file needs no edit here. A layer with no sources yet is an interface library.
function(talvor_layer_library name)
    cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE;PRECOMPILED" ${ARGN})
    set(sources)
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
        list(APPEND sources ${found})
    endforeach()
    foreach(pattern IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${pattern}")
    endforeach()
    if(sources)
        add_library(${name} STATIC ${sources})
        target_compile_options(${name} PRIVATE ${TALVOR_PROGRAM_FLAGS})
        talvor_unity_batches(${name} "${sources}")
        if(ARG_PRECOMPILED)
            target_precompile_headers(${name} PRIVATE ${ARG_PRECOMPILED})
        endif()
        set(${name}_SCOPE PUBLIC PARENT_SCOPE)
    else()
        add_library(${name} INTERFACE)
        set(${name}_SCOPE INTERFACE PARENT_SCOPE)
    endif()
endfunction()

# The game's code and the SDK layer must give bit-identical results in every
# build (random numbers, state hashes, replays): no fused multiply-adds.
set(TALVOR_DETERMINISTIC_FLAGS -ffp-contract=off)
