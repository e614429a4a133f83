# The layers compile without a precompiled header: each of their files would
# map the header's image anew, and that cost more processor time (most of it in
# the kernel) than parsing the standard headers saves.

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
        set(${name}_SCOPE PUBLIC PARENT_SCOPE)
    else()
        add_library(${name} INTERFACE)
        set(${name}_SCOPE INTERFACE PARENT_SCOPE)
    endif()
endfunction()

# The game's code and the SDK layer must give bit-identical results in every
# build (random numbers, state hashes, replays): no fused multiply-adds.
set(TALVOR_DETERMINISTIC_FLAGS -ffp-contract=off)
