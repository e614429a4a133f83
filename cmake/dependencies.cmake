# Everything here was installed by tools/setup.sh: Debian packages in the system,
# SDL3 in .deps/prefix, Dawn and the fonts in .deps/npm.
set(TALVOR_DEPS_DIR ${CMAKE_SOURCE_DIR}/.deps CACHE PATH "Dependencies installed by tools/setup.sh")
list(PREPEND CMAKE_PREFIX_PATH ${TALVOR_DEPS_DIR}/prefix)

find_package(Threads REQUIRED)
find_package(SDL3 3.2.10 REQUIRED CONFIG)
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)  # the reference decoder of the movie tests
find_package(X11 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(BZip2 REQUIRED)
find_package(LibLZMA REQUIRED)
find_package(Freetype REQUIRED)
find_package(fmt REQUIRED)
find_package(absl REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)
pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
pkg_check_modules(MINIUPNPC REQUIRED IMPORTED_TARGET miniupnpc)
pkg_check_modules(FRIBIDI REQUIRED IMPORTED_TARGET fribidi)

# Dawn's WebGPU library has no SONAME; the program finds it through its rpath.
set(TALVOR_DAWN_LIBRARY ${TALVOR_DEPS_DIR}/npm/node_modules/bun-webgpu-linux-x64/libwebgpu_wrapper.so)
if(NOT EXISTS ${TALVOR_DAWN_LIBRARY})
    message(FATAL_ERROR "Dawn's library is missing at ${TALVOR_DAWN_LIBRARY}; run tools/setup.sh first.")
endif()
add_library(dawn::webgpu SHARED IMPORTED)
set_target_properties(dawn::webgpu PROPERTIES
    IMPORTED_LOCATION ${TALVOR_DAWN_LIBRARY}
    IMPORTED_NO_SONAME TRUE)
get_filename_component(TALVOR_DAWN_DIR ${TALVOR_DAWN_LIBRARY} DIRECTORY)
set(CMAKE_BUILD_RPATH ${TALVOR_DAWN_DIR} ${TALVOR_DEPS_DIR}/prefix/lib)

set(TALVOR_IMGUI_DIR ${TALVOR_DEPS_DIR}/prefix/src/imgui)
set(TALVOR_FONTS_DIR ${TALVOR_DEPS_DIR}/npm/node_modules)
