cmake_minimum_required(VERSION 3.22)

# Reads a binary's symbols with nm and checks them against the build layout's rules.
#   cmake -DNM=<nm> -DFILE=<binary> [-DFORBID=<regex>] [-DREQUIRE=<regex>]
#         [-DFORBID_EXPORTED=<regex>] [-DREQUIRE_EXPORTED=<regex>] -P CheckSymbols.cmake
# FORBID: no symbol (demangled, local ones included: nm -C) may match; REQUIRE: some symbol must.
# The _EXPORTED rules do the same over the dynamic symbols the binary defines (nm -D -C), whose
# lines read "<address> <type> <name>".

if(NOT NM OR NOT FILE)
  message(FATAL_ERROR "CheckSymbols: NM and FILE are required")
endif()
if(NOT EXISTS "${FILE}")
  message(FATAL_ERROR "CheckSymbols: ${FILE} does not exist")
endif()

function(read_symbols out)
  execute_process(COMMAND "${NM}" ${ARGN} "${FILE}"
    OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "CheckSymbols: ${NM} ${ARGN} ${FILE} failed: ${errors}")
  endif()
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

read_symbols(all_symbols -C)
list(LENGTH all_symbols symbol_count)
message(STATUS "${FILE}: ${symbol_count} symbols")

if(DEFINED FORBID)
  set(found ${all_symbols})
  list(FILTER found INCLUDE REGEX "${FORBID}")
  list(LENGTH found found_count)
  if(found_count GREATER 0)
    list(SUBLIST found 0 20 shown)
    string(REPLACE ";" "\n  " shown "${shown}")
    message(FATAL_ERROR "${found_count} symbols match '${FORBID}', for example:\n  ${shown}")
  endif()
  message(STATUS "no symbol matches '${FORBID}'")
endif()

if(DEFINED REQUIRE)
  set(found ${all_symbols})
  list(FILTER found INCLUDE REGEX "${REQUIRE}")
  list(LENGTH found found_count)
  if(found_count EQUAL 0)
    message(FATAL_ERROR "no symbol matches '${REQUIRE}'")
  endif()
  message(STATUS "${found_count} symbols match '${REQUIRE}'")
endif()

read_symbols(dynamic_symbols -D -C --defined-only)
list(LENGTH dynamic_symbols dynamic_count)
message(STATUS "${FILE}: ${dynamic_count} exported symbols")

if(DEFINED FORBID_EXPORTED)
  set(found ${dynamic_symbols})
  list(FILTER found INCLUDE REGEX "${FORBID_EXPORTED}")
  if(found)
    string(REPLACE ";" "\n  " shown "${found}")
    message(FATAL_ERROR "exported symbols match '${FORBID_EXPORTED}':\n  ${shown}")
  endif()
  message(STATUS "no exported symbol matches '${FORBID_EXPORTED}'")
endif()

if(DEFINED REQUIRE_EXPORTED)
  set(found ${dynamic_symbols})
  list(FILTER found INCLUDE REGEX "${REQUIRE_EXPORTED}")
  list(LENGTH found found_count)
  if(found_count EQUAL 0)
    message(FATAL_ERROR "no exported symbol matches '${REQUIRE_EXPORTED}'")
  endif()
  string(REPLACE ";" "\n  " shown "${found}")
  message(STATUS "exported symbols matching '${REQUIRE_EXPORTED}':\n  ${shown}")
endif()
