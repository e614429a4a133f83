# talvor_unity_batches(TARGET SOURCES [BATCH_SIZE]): compiles TARGET's SOURCES in
# unity batches of up to BATCH_SIZE files (default TALVOR_LAYER_UNITY_BATCH, else
# sixteen), worked out when CMake configures so that no two files of a batch
# declare the same name at namespace scope (unity_batches.py beside this file
# says why); a file that shares a batch with no other compiles on its own. The
# main build's layers and the sanitizer builds under tools/ batch alike.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
function(talvor_unity_batches target sources)
    if(ARGC GREATER 2)
        set(batch_size ${ARGV2})
    elseif(TALVOR_LAYER_UNITY_BATCH)
        set(batch_size ${TALVOR_LAYER_UNITY_BATCH})
    else()
        set(batch_size 16)
    endif()
    execute_process(COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/unity_batches.py groups
            ${batch_size} ${sources}
        OUTPUT_VARIABLE placed RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "cmake/unity_batches.py could not batch ${target}'s files (${result})")
    endif()
    string(REPLACE "\n" ";" placed "${placed}")
    set(members)
    foreach(line IN LISTS placed)
        if(line MATCHES "^([0-9]+) (.+)$")
            list(APPEND members_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
            list(APPEND members ${CMAKE_MATCH_1})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES members)
    foreach(group IN LISTS members)
        list(LENGTH members_${group} count)
        if(count GREATER 1)
            set_source_files_properties(${members_${group}} TARGET_DIRECTORY ${target}
                PROPERTIES UNITY_GROUP ${target}_${group})
        endif()
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    set_property(GLOBAL APPEND PROPERTY TALVOR_UNITY_BATCHED_TARGETS ${target})
endfunction()
