# The test disc's font pages, rasterised from the menu's typeface at build time:
# talvor_testdisc_font_pages(<variable>) builds the rasteriser and sets the
# variable to the generated source that holds the pages.
function(talvor_testdisc_font_pages out_var)
    get_filename_component(root ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../.. ABSOLUTE)
    set(fonts ${TALVOR_FONTS_DIR})
    if(NOT fonts)
        set(fonts ${root}/.deps/npm/node_modules)
    endif()
    set(font ${fonts}/@expo-google-fonts/atkinson-hyperlegible-next/600SemiBold/AtkinsonHyperlegibleNext_600SemiBold.ttf)
    if(NOT EXISTS ${font})
        message(FATAL_ERROR "The test disc's font is missing at ${font}; run tools/setup.sh first.")
    endif()
    if(NOT TARGET talvor_testdisc_font)
        find_package(Freetype REQUIRED)
        add_executable(talvor_testdisc_font ${root}/tools/testdisc/font_raster.cpp)
        target_include_directories(talvor_testdisc_font PRIVATE ${root})
        target_link_libraries(talvor_testdisc_font PRIVATE Freetype::Freetype)
    endif()
    set(source ${CMAKE_CURRENT_BINARY_DIR}/test_disc_font_pages.cpp)
    add_custom_command(OUTPUT ${source}
        COMMAND talvor_testdisc_font ${font} ${source}
        DEPENDS talvor_testdisc_font ${font}
        COMMENT "Rasterising the test disc's font")
    set(${out_var} ${source} PARENT_SCOPE)
endfunction()
