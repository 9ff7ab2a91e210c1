cmake_minimum_required(VERSION 3.22)

# Checks the shipped THIRD-PARTY-NOTICES.txt against what a build placed and linked.
#   cmake -DREADELF=<readelf> -DNOTICES=<source file> -DCOPIES=<placed copies, ;-list>
#         -DBINARIES=<deliverables, ;-list> -P CheckNotices.cmake
# Every copy must exist and hold exactly the source's bytes. Every shared library a deliverable
# names as NEEDED must be listed on one of the file's "Library files:" lines, so a library added
# to the link without its notice fails the build's tests.

foreach(required READELF NOTICES COPIES BINARIES)
  if(NOT ${required})
    message(FATAL_ERROR "CheckNotices: ${required} is required")
  endif()
endforeach()
if(NOT EXISTS "${NOTICES}")
  message(FATAL_ERROR "CheckNotices: ${NOTICES} does not exist")
endif()

file(SHA256 "${NOTICES}" expected)
foreach(copy IN LISTS COPIES)
  if(NOT EXISTS "${copy}")
    message(FATAL_ERROR "The notices file was not placed at ${copy}")
  endif()
  file(SHA256 "${copy}" actual)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${copy} differs from ${NOTICES}")
  endif()
  message(STATUS "placed: ${copy}")
endforeach()

file(STRINGS "${NOTICES}" listed REGEX "^Library files: ")
list(TRANSFORM listed REPLACE "^Library files: " "")
string(REPLACE " " ";" listed "${listed}")
list(LENGTH listed listed_count)
if(listed_count LESS 10)
  message(FATAL_ERROR "CheckNotices: only ${listed_count} library files are listed in ${NOTICES}")
endif()

foreach(binary IN LISTS BINARIES)
  if(NOT EXISTS "${binary}")
    message(FATAL_ERROR "CheckNotices: ${binary} does not exist")
  endif()
  execute_process(COMMAND "${READELF}" -d "${binary}"
    OUTPUT_VARIABLE dynamic ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "CheckNotices: ${READELF} -d ${binary} failed: ${errors}")
  endif()
  string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" needed_lines "${dynamic}")
  set(needed "")
  foreach(line IN LISTS needed_lines)
    string(REGEX REPLACE ".*\\[([^]]+)\\]$" "\\1" library "${line}")
    list(APPEND needed "${library}")
  endforeach()
  list(LENGTH needed needed_count)
  if(needed_count EQUAL 0)
    message(FATAL_ERROR "CheckNotices: ${binary} needs no shared library; the check reads nothing")
  endif()
  foreach(library IN LISTS needed)
    # A sanitizer build's runtimes are not part of what ships.
    if(library MATCHES "^lib(a|ub|t|l|hwa)san\\.so")
      continue()
    endif()
    if(NOT library IN_LIST listed)
      message(FATAL_ERROR "${binary} links ${library}, which ${NOTICES} does not list")
    endif()
  endforeach()
  message(STATUS "${binary}: all ${needed_count} linked libraries have notices")
endforeach()
