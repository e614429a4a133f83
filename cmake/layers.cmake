# The standard headers that most of the layers' files include, parsed once per
# library instead of once per file (about a third of a typical file's compile).
set(TALVOR_LAYER_PRECOMPILED_HEADERS)
foreach(header IN ITEMS algorithm atomic bit cmath cstdarg cstddef cstdint cstdio cstdlib cstring memory string vector)
    list(APPEND TALVOR_LAYER_PRECOMPILED_HEADERS "$<$<COMPILE_LANGUAGE:CXX>:<${header}>>")
endforeach()

# Each layer is one library whose sources are every .cpp below its folders, so a
# new file needs no edit here. A layer with no sources yet is an interface library.
function(talvor_layer_library name)
    cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE" ${ARGN})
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
        target_precompile_headers(${name} PRIVATE ${TALVOR_LAYER_PRECOMPILED_HEADERS})
        set(${name}_SCOPE PUBLIC PARENT_SCOPE)
    else()
        add_library(${name} INTERFACE)
        set(${name}_SCOPE INTERFACE PARENT_SCOPE)
    endif()
endfunction()

# The game's code and the SDK layer must give bit-identical results in every
# build (random numbers, state hashes, replays): no fused multiply-adds.
set(TALVOR_DETERMINISTIC_FLAGS -ffp-contract=off)
