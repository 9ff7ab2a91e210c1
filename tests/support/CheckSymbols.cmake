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

# Applies one forbidding and one requiring rule (either may be empty) to a list of symbols.
function(check_rules what symbols forbid require)
  list(LENGTH symbols count)
  message(STATUS "${FILE}: ${count} ${what}")
  if(forbid)
    set(found ${symbols})
    list(FILTER found INCLUDE REGEX "${forbid}")
    list(LENGTH found found_count)
    if(found_count GREATER 0)
      list(SUBLIST found 0 20 shown)
      string(REPLACE ";" "\n  " shown "${shown}")
      message(FATAL_ERROR "${found_count} ${what} match '${forbid}', for example:\n  ${shown}")
    endif()
    message(STATUS "none of the ${what} matches '${forbid}'")
  endif()
  if(require)
    set(found ${symbols})
    list(FILTER found INCLUDE REGEX "${require}")
    list(LENGTH found found_count)
    if(found_count EQUAL 0)
      message(FATAL_ERROR "none of the ${what} matches '${require}'")
    endif()
    list(SUBLIST found 0 20 shown)
    string(REPLACE ";" "\n  " shown "${shown}")
    message(STATUS "${found_count} ${what} match '${require}':\n  ${shown}")
  endif()
endfunction()

if(DEFINED FORBID OR DEFINED REQUIRE)
  read_symbols(all_symbols -C)
  check_rules("symbols" "${all_symbols}" "${FORBID}" "${REQUIRE}")
endif()
if(DEFINED FORBID_EXPORTED OR DEFINED REQUIRE_EXPORTED)
  read_symbols(dynamic_symbols -D -C --defined-only)
  check_rules("exported symbols" "${dynamic_symbols}" "${FORBID_EXPORTED}" "${REQUIRE_EXPORTED}")
endif()
