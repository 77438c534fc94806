# The start page built for another service domain: only its `var APP` line
# changes, and pages or domains the build step cannot handle stop it.
#   cmake -DSOURCE_DIR=<repo> -DWORK=<scratch folder> -P service_page_test.cmake
cmake_minimum_required(VERSION 3.25)
set(script ${SOURCE_DIR}/cmake/service_page.cmake)
set(page ${SOURCE_DIR}/offline/index.html)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(build domain in out result_var)
  execute_process(COMMAND ${CMAKE_COMMAND} -DDOMAIN=${domain} -DIN=${in} -DOUT=${out} -P ${script}
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  set(${result_var} ${result} PARENT_SCOPE)
endfunction()

# expect(<what> <condition>...): fails the test with <what> unless the condition holds.
macro(expect what)
  if(NOT (${ARGN}))
    message(FATAL_ERROR "${what}")
  endif()
endmacro()

# Another domain: the one line names it, every other byte (CRLF included) stays.
build(loopback.test ${page} ${WORK}/index.html result)
expect("the build step failed for loopback.test" result EQUAL 0)
file(READ ${page} source HEX)
file(READ ${WORK}/index.html built HEX)
string(HEX "var APP = \"https://www.kavren.uz/app/\";\r\n" old_line)
string(HEX "var APP = \"https://www.loopback.test/app/\";\r\n" new_line)
string(REPLACE "${old_line}" "${new_line}" wanted "${source}")
expect("the source page does not name www.kavren.uz" NOT wanted STREQUAL source)
expect("the page for loopback.test differs beyond its APP line" built STREQUAL wanted)

# The default domain gives the source itself.
build(kavren.uz ${page} ${WORK}/same.html result)
file(READ ${WORK}/same.html same HEX)
expect("the page for kavren.uz is not the source" result EQUAL 0 AND same STREQUAL source)

# Refused: a domain that would break out of the script's text, and pages that
# do not name the service in exactly one CRLF line.
foreach(domain "kavren.uz\";alert(1)//" "a b" "-x.test" "x..test" "x/y")
  build("${domain}" ${page} ${WORK}/bad.html result)
  expect("domain ${domain} was accepted" NOT result EQUAL 0)
endforeach()
string(ASCII 13 cr)
set(line "var APP = \"https://www.kavren.uz/app/\";")
file(WRITE ${WORK}/none.html "<script>${cr}\nvar APP = \"http://www.kavren.uz/app/\";${cr}\n")
file(WRITE ${WORK}/two.html "${line}${cr}\n${line}${cr}\n")
file(WRITE ${WORK}/lf.html "<script>\n${line}\n")
foreach(name none two lf)
  build(loopback.test ${WORK}/${name}.html ${WORK}/out.html result)
  expect("the page ${name}.html was accepted" NOT result EQUAL 0)
endforeach()
message("ok")
