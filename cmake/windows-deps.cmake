# Dependencies of the Windows cross-build, taken from the build machine:
# nlohmann-json (header-only), GoogleTest compiled from its Debian sources,
# zlib for mingw-w64 (static) and the WebView2 SDK from NuGet.
# Only the needed headers are staged, so that the machine's own /usr/include
# never reaches the cross-compiler's search path.
enable_language(RC)

set(KAVREN_HOST_INCLUDE /usr/include CACHE PATH "Where the build machine keeps nlohmann/json.hpp")
set(staged ${CMAKE_BINARY_DIR}/staged-include)
file(COPY ${KAVREN_HOST_INCLUDE}/nlohmann DESTINATION ${staged})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${staged})

if(KAVREN_BUILD_TESTS)
  set(KAVREN_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  # Defines GTest::gtest, GTest::gmock and their *_main targets.
  add_subdirectory(${KAVREN_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

# Programs side by side, so that tests find the executable they inspect.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# The built-in pages are gzip streams on Windows (cmake/generated.cmake).
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB)
if(NOT ZLIB_FOUND)
  message(FATAL_ERROR "The windows preset needs zlib built for mingw-w64 (Debian package "
                      "libz-mingw-w64-dev): run scripts/setup.")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/windows-webview2.cmake)
