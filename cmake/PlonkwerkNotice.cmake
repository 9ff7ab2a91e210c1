# Build settings of the update notices: the Ed25519 public key that verifies them and the three
# built-in endpoints (both compiled in through a generated header), and libsodium, which checks
# the signatures.

pkg_check_modules(PLONKWERK_SODIUM REQUIRED IMPORTED_TARGET libsodium)

set(PLONKWERK_NOTICE_KEY "1b9886909f368cc5ce00fbf139dd359ab624d7cdf8dc3ff61526758dbd81d0f8" CACHE STRING
  "Ed25519 public key that verifies update notices: 64 hexadecimal digits")
string(LENGTH "${PLONKWERK_NOTICE_KEY}" plonkwerk_key_length)
if(NOT plonkwerk_key_length EQUAL 64 OR NOT PLONKWERK_NOTICE_KEY MATCHES "^[0-9A-Fa-f]+$")
  message(FATAL_ERROR "PLONKWERK_NOTICE_KEY must be 64 hexadecimal digits, not '${PLONKWERK_NOTICE_KEY}'")
endif()

# Until the project runs a notice server, the default hosts lie under the reserved ".invalid"
# domain, so no build asks a stranger's host.
set(PLONKWERK_NOTICE_ENDPOINTS
  "https://notice-1.plonkwerk.invalid/notice.json;https://notice-2.plonkwerk.invalid/notice.json;https://notice-3.plonkwerk.invalid/notice.json"
  CACHE STRING "The three built-in notice endpoints in the order tried: HTTPS URLs ending in /notice.json")
list(LENGTH PLONKWERK_NOTICE_ENDPOINTS plonkwerk_endpoint_count)
if(NOT plonkwerk_endpoint_count EQUAL 3)
  message(FATAL_ERROR "PLONKWERK_NOTICE_ENDPOINTS must list three URLs, not ${plonkwerk_endpoint_count}")
endif()
set(plonkwerk_endpoint_index 0)
foreach(endpoint IN LISTS PLONKWERK_NOTICE_ENDPOINTS)
  if(NOT endpoint MATCHES "^https://[A-Za-z0-9._~:/?#@!$&'()*+,=%-]+/notice\\.json$")
    message(FATAL_ERROR "Notice endpoint '${endpoint}' is not an HTTPS URL ending in /notice.json")
  endif()
  math(EXPR plonkwerk_endpoint_index "${plonkwerk_endpoint_index} + 1")
  set(PLONKWERK_NOTICE_ENDPOINT_${plonkwerk_endpoint_index} "${endpoint}")
endforeach()

set(PLONKWERK_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/NoticeBuildSettings.h.in ${PLONKWERK_GENERATED_DIR}/NoticeBuildSettings.h @ONLY)

add_library(plonkwerk_notice_settings INTERFACE)
target_include_directories(plonkwerk_notice_settings INTERFACE ${PLONKWERK_GENERATED_DIR})
target_link_libraries(plonkwerk_notice_settings INTERFACE PkgConfig::PLONKWERK_SODIUM)
