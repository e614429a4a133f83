# Registers a GoogleTest program's tests with CTest when CTest runs (as
# gtest_discover_tests does before a test run): its library suites as one
# shuffled run labelled "library", its program tests a test to a process;
# cmake/test_groups.py says why.
#   talvor_discover_tests(TARGET WORKING_DIRECTORY DIR [PROPERTIES name value ...])
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(TALVOR_TEST_GROUPS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/test_groups.py)
function(talvor_discover_tests target)
    cmake_parse_arguments(ARG "" "WORKING_DIRECTORY" "PROPERTIES" ${ARGN})
    set(listed "${CMAKE_CURRENT_BINARY_DIR}/${target}_tests.cmake")
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
    # Handed over as NAME=VALUE, so that no property name reads as a keyword of execute_process.
    set(properties "")
    list(LENGTH ARG_PROPERTIES count)
    if(count GREATER 0)
        math(EXPR last "${count} - 1")
        foreach(at RANGE 0 ${last} 2)
            math(EXPR value_at "${at} + 1")
            list(GET ARG_PROPERTIES ${at} property)
            list(GET ARG_PROPERTIES ${value_at} value)
            string(APPEND properties " [==[${property}=${value}]==]")
        endforeach()
    endif()
    file(GENERATE OUTPUT ${include_file} CONTENT "\
set(program [==[$<TARGET_FILE:${target}>]==])
set(listed [==[${listed}]==])
if(NOT EXISTS \"\${program}\")
    add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])
    return()
endif()
if(NOT EXISTS \"\${listed}\" OR NOT \"\${listed}\" IS_NEWER_THAN \"\${program}\"
   OR NOT \"\${listed}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\"
   OR NOT \"\${listed}\" IS_NEWER_THAN [==[${TALVOR_TEST_GROUPS_SCRIPT}]==])
    execute_process(COMMAND [==[${Python3_EXECUTABLE}]==] [==[${TALVOR_TEST_GROUPS_SCRIPT}]==]
            \"\${program}\" [==[${ARG_WORKING_DIRECTORY}]==] \"\${listed}\"${properties}
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR \"Listing the tests of \${program} failed (\${result}).\")
    endif()
endif()
include(\"\${listed}\")
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
