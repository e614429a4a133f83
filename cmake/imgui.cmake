# Dear ImGui's core and its FreeType font builder, from the sources that
# tools/setup.sh unpacked (not its demo window, which nothing shows).
# Third-party code: built with its own warnings relaxed, and its objects go
# into the SDK layer's library.
set(TALVOR_IMGUI_CONFIG "platform/imgui/imgui_config.h")
add_library(talvor_imgui OBJECT
    ${TALVOR_IMGUI_DIR}/imgui.cpp
    ${TALVOR_IMGUI_DIR}/imgui_draw.cpp
    ${TALVOR_IMGUI_DIR}/imgui_tables.cpp
    ${TALVOR_IMGUI_DIR}/imgui_widgets.cpp
    ${TALVOR_IMGUI_DIR}/misc/freetype/imgui_freetype.cpp)
target_include_directories(talvor_imgui PUBLIC ${TALVOR_IMGUI_DIR} ${TALVOR_IMGUI_DIR}/misc/freetype ${CMAKE_SOURCE_DIR})
target_compile_definitions(talvor_imgui PUBLIC IMGUI_USER_CONFIG="${TALVOR_IMGUI_CONFIG}")
target_compile_options(talvor_imgui PRIVATE -w)
target_link_libraries(talvor_imgui PUBLIC Freetype::Freetype SDL3::SDL3)
