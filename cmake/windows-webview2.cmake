# The WebView2 SDK: the NuGet package Microsoft.Web.WebView2 at the version
# pinned in cmake/webview2-sdk.csproj, fetched by scripts/setup with the dotnet
# client into a cache outside the repository. Defines the imported target
# webview2::sdk (its MIDL headers) and puts the x64 WebView2Loader.dll beside
# the programs.
file(READ ${PROJECT_SOURCE_DIR}/cmake/webview2-sdk.csproj sdk_project)
if(NOT sdk_project MATCHES "Include=\"Microsoft.Web.WebView2\" Version=\"\\[([0-9.]+)\\]\"")
  message(FATAL_ERROR "cmake/webview2-sdk.csproj pins no version of Microsoft.Web.WebView2")
endif()
set(KAVREN_WEBVIEW2_VERSION ${CMAKE_MATCH_1})

# The same default as scripts/setup.
if(DEFINED ENV{KAVREN_NUGET_PACKAGES})
  set(packages $ENV{KAVREN_NUGET_PACKAGES})
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(packages $ENV{XDG_CACHE_HOME}/kavren/nuget)
else()
  set(packages $ENV{HOME}/.cache/kavren/nuget)
endif()
set(KAVREN_NUGET_PACKAGES ${packages} CACHE PATH "Where scripts/setup restores NuGet packages")
set(sdk ${KAVREN_NUGET_PACKAGES}/microsoft.web.webview2/${KAVREN_WEBVIEW2_VERSION})
set(KAVREN_WEBVIEW2_LOADER ${sdk}/build/native/x64/WebView2Loader.dll)

if(NOT EXISTS ${sdk}/build/native/include/WebView2.h OR NOT EXISTS ${KAVREN_WEBVIEW2_LOADER})
  # On PATH, where scripts/setup looks for it too.
  find_program(dotnet_client dotnet PATHS ENV PATH NO_DEFAULT_PATH NO_CACHE)
  if(NOT dotnet_client)
    message(FATAL_ERROR
      "The windows preset needs the WebView2 SDK (NuGet package Microsoft.Web.WebView2 "
      "${KAVREN_WEBVIEW2_VERSION}), which is fetched with the NuGet client of the .NET SDK, "
      "and this machine has none (no dotnet on PATH). Install the .NET SDK, then run scripts/setup.")
  endif()
  message(FATAL_ERROR
    "The WebView2 SDK ${KAVREN_WEBVIEW2_VERSION} is not in ${KAVREN_NUGET_PACKAGES}: "
    "run scripts/setup, which fetches it with dotnet.")
endif()

# The header includes "EventToken.h"; mingw-w64 names it in lower case, which
# matters on a case-sensitive file system.
set(shim ${CMAKE_BINARY_DIR}/webview2-shim)
file(WRITE ${shim}/EventToken.h "#include <eventtoken.h>\n")
add_library(webview2::sdk INTERFACE IMPORTED)
set_target_properties(webview2::sdk PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${shim};${sdk}/build/native/include")

# The runtime version the SDK's own environment options ask for by default;
# the program's options ask for the same. Its header needs WRL, so the value
# is read from it here rather than included.
file(STRINGS ${sdk}/build/native/include/WebView2EnvironmentOptions.h target_line
     REGEX "#define CORE_WEBVIEW_TARGET_PRODUCT_VERSION L\"[0-9.]+\"")
if(NOT target_line MATCHES "L\"([0-9.]+)\"")
  message(FATAL_ERROR "WebView2EnvironmentOptions.h of the SDK names no target runtime version")
endif()
set_property(TARGET webview2::sdk PROPERTY
  INTERFACE_COMPILE_DEFINITIONS "KAVREN_WEBVIEW2_TARGET_VERSION=L\"${CMAKE_MATCH_1}\"")

# The loader ships beside the executable, which loads it from its own folder.
set(loader_copy ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/WebView2Loader.dll)
add_custom_command(
  OUTPUT ${loader_copy}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${KAVREN_WEBVIEW2_LOADER} ${loader_copy}
  DEPENDS ${KAVREN_WEBVIEW2_LOADER}
  COMMENT "Placing WebView2Loader.dll beside the programs"
  VERBATIM)
add_custom_target(webview2_loader ALL DEPENDS ${loader_copy})
