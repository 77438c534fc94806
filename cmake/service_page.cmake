# Writes the start page with the service's web application on the domain the
# program is built for, byte for byte the same otherwise.
#   cmake -DDOMAIN=kavren.uz -DIN=offline/index.html -DOUT=out.html -P service_page.cmake
# The page names the service in exactly one line `var APP = "https://www.HOST/app/";`.
# A page without that line, a page that is not CRLF throughout, or a domain that
# is not a plain host name stops the build rather than ship a start page that
# disagrees with the program's own rules.
cmake_minimum_required(VERSION 3.25)

if(NOT DOMAIN MATCHES "^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$")
  message(FATAL_ERROR "service_page.cmake: \"${DOMAIN}\" is not a host name")
endif()

# file(READ) drops the CR of each CRLF; they are put back below, and the round
# trip is checked against the file's bytes so that nothing else can change.
file(READ "${IN}" page)
file(READ "${IN}" bytes HEX)
string(ASCII 13 cr)
string(REPLACE "\n" "${cr}\n" page "${page}")
string(HEX "${page}" check)
if(NOT check STREQUAL bytes)
  message(FATAL_ERROR "service_page.cmake: ${IN} must be text with CRLF line ends")
endif()

set(line "var APP = \"https://www\\.[A-Za-z0-9.-]+/app/\";")
string(REGEX MATCHALL "${line}" found "${page}")
# Each match ends in ";", which also separates list items: one match, two items.
list(LENGTH found count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "service_page.cmake: ${IN} must name the service in exactly one line "
                      "`var APP = \"https://www.HOST/app/\";`")
endif()
string(REGEX REPLACE "${line}" "var APP = \"https://www.${DOMAIN}/app/\";" page "${page}")
file(WRITE "${OUT}" "${page}")
