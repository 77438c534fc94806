# Sources made when the program is built: the framework's page scripts as text,
# and the built-in pages of offline/ as Brotli streams (the start page with the
# service domain of this build).
set(generated_dir ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${generated_dir}/assets)

set(page_scripts ${PROJECT_SOURCE_DIR}/src/shell/bridge.js ${PROJECT_SOURCE_DIR}/src/shell/link_click.js)
add_custom_command(
  OUTPUT ${generated_dir}/page_scripts.cpp
  COMMAND ${CMAKE_COMMAND} -DMODE=text -DOUT=${generated_dir}/page_scripts.cpp
          "-DENTRIES=BRIDGE_JS=${PROJECT_SOURCE_DIR}/src/shell/bridge.js|LINK_CLICK_JS=${PROJECT_SOURCE_DIR}/src/shell/link_click.js"
          -P ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
  DEPENDS ${page_scripts} ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
  COMMENT "Embedding the page scripts"
  VERBATIM)
target_sources(kavren_core PRIVATE ${generated_dir}/page_scripts.cpp)

# The default window icon's pictures, for the Linux platform to hand to GTK.
if(TARGET kavren_linux)
  set(window_icons)
  set(icon_entries)
  foreach(size 16 24 32 48 64 256)
    set(icon ${PROJECT_SOURCE_DIR}/icons/${size}x${size}.png)
    list(APPEND window_icons ${icon})
    list(APPEND icon_entries "WINDOW_ICON_${size}_PNG=${icon}")
  endforeach()
  list(JOIN icon_entries "|" icon_entries)
  add_custom_command(
    OUTPUT ${generated_dir}/window_icons.cpp
    COMMAND ${CMAKE_COMMAND} -DMODE=bytes -DOUT=${generated_dir}/window_icons.cpp
            "-DENTRIES=${icon_entries}" -P ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
    DEPENDS ${window_icons} ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
    COMMENT "Embedding the window icon"
    VERBATIM)
  target_sources(kavren_linux PRIVATE ${generated_dir}/window_icons.cpp)
endif()

# The asset store is a codec unit, built on Linux only.
if(NOT TARGET kavren_codec)
  return()
endif()
find_program(BROTLI_EXECUTABLE brotli REQUIRED)
file(GLOB offline_files LIST_DIRECTORIES false CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/offline/*)
set(streams)
set(entries)
foreach(file IN LISTS offline_files)
  get_filename_component(name ${file} NAME)
  set(stream ${generated_dir}/assets/${name}.br)
  if(name STREQUAL "index.html")
    # The start page leaves for the service on the domain of this build.
    set(page ${generated_dir}/assets/index.html)
    add_custom_command(
      OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -DDOMAIN=${KAVREN_SERVICE_DOMAIN} -DIN=${file} -DOUT=${page}
              -P ${PROJECT_SOURCE_DIR}/cmake/service_page.cmake
      DEPENDS ${file} ${PROJECT_SOURCE_DIR}/cmake/service_page.cmake
      COMMENT "Setting the start page's service domain"
      VERBATIM)
    set(file ${page})
  endif()
  add_custom_command(
    OUTPUT ${stream}
    COMMAND ${BROTLI_EXECUTABLE} --force --quality=11 --lgwin=22 --output=${stream} ${file}
    DEPENDS ${file}
    VERBATIM)
  list(APPEND streams ${stream})
  list(APPEND entries "/${name}=${stream}")
endforeach()
list(JOIN entries "|" entries)
add_custom_command(
  OUTPUT ${generated_dir}/built_in_assets.cpp
  COMMAND ${CMAKE_COMMAND} -DMODE=assets -DOUT=${generated_dir}/built_in_assets.cpp
          "-DENTRIES=${entries}" -P ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
  DEPENDS ${streams} ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
  COMMENT "Compressing the built-in pages"
  VERBATIM)
target_sources(kavren_codec PRIVATE ${generated_dir}/built_in_assets.cpp)
