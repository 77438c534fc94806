# Sources made when the program is built: the framework's page scripts as text,
# and the built-in pages of offline/ as compressed streams (the start page with
# the service domain of this build): Brotli on Linux; gzip on Windows, whose
# build has zlib and no Brotli decoder. The platform's codec unit defines the
# matching decode_built_in_stream.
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
target_sources(kavren_shell PRIVATE ${generated_dir}/page_scripts.cpp)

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

if(WIN32)
  # WebView2 speaks its own message channel: the Windows host's bridge script.
  set(webview2_bridge ${PROJECT_SOURCE_DIR}/src/platform/windows/webview2_bridge.js)
  add_custom_command(
    OUTPUT ${generated_dir}/webview2_scripts.cpp
    COMMAND ${CMAKE_COMMAND} -DMODE=text -DOUT=${generated_dir}/webview2_scripts.cpp
            "-DENTRIES=WEBVIEW2_BRIDGE_JS=${webview2_bridge}"
            -P ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
    DEPENDS ${webview2_bridge} ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
    COMMENT "Embedding the WebView2 bridge script"
    VERBATIM)
  target_sources(kavren_windows PRIVATE ${generated_dir}/webview2_scripts.cpp)
  set(asset_library kavren_windows)
  find_program(GZIP_EXECUTABLE gzip REQUIRED)
elseif(TARGET kavren_codec)
  set(asset_library kavren_codec)
  find_program(BROTLI_EXECUTABLE brotli REQUIRED)
else()
  return()
endif()
file(GLOB offline_files LIST_DIRECTORIES false CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/offline/*)
set(streams)
set(entries)
foreach(file IN LISTS offline_files)
  get_filename_component(name ${file} NAME)
  if(WIN32)
    set(stream ${generated_dir}/assets/${name}.gz)
  else()
    set(stream ${generated_dir}/assets/${name}.br)
  endif()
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
  if(WIN32)
    # gzip compresses a file in place: a copy of it, named so that the
    # result is the stream. No name and no time stamp go into the stream.
    get_filename_component(copy_name ${stream} NAME_WLE)
    set(copy ${generated_dir}/assets/gzip/${copy_name})
    add_custom_command(
      OUTPUT ${stream}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${generated_dir}/assets/gzip
      COMMAND ${CMAKE_COMMAND} -E copy ${file} ${copy}
      COMMAND ${GZIP_EXECUTABLE} --force --best --no-name ${copy}
      COMMAND ${CMAKE_COMMAND} -E rename ${copy}.gz ${stream}
      DEPENDS ${file}
      VERBATIM)
  else()
    add_custom_command(
      OUTPUT ${stream}
      COMMAND ${BROTLI_EXECUTABLE} --force --quality=11 --lgwin=22 --output=${stream} ${file}
      DEPENDS ${file}
      VERBATIM)
  endif()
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
target_sources(${asset_library} PRIVATE ${generated_dir}/built_in_assets.cpp)
