# Registers the disc-image fuzz run with CTest (tools/fuzz/run_disc_image_fuzz.sh).
add_test(NAME fuzz_disc_image
    COMMAND bash ${CMAKE_SOURCE_DIR}/tools/fuzz/run_disc_image_fuzz.sh ${CMAKE_BINARY_DIR}/fuzz 60)
set_tests_properties(fuzz_disc_image PROPERTIES TIMEOUT 900)
