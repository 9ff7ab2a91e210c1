# Every compile setting that our own targets share lives here, so that the engine, the
# plug-in's shared code (which compiles JUCE), the tests and the benchmarks agree.

add_library(plonkwerk_settings INTERFACE)
target_compile_definitions(plonkwerk_settings INTERFACE
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=1
  JUCE_VST3_CAN_REPLACE_VST2=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_STRICT_REFCOUNTEDPOINTER=1
  JUCE_USE_MP3AUDIOFORMAT=1
  $<$<CONFIG:Debug>:DEBUG=1 _DEBUG=1>
  $<$<NOT:$<CONFIG:Debug>>:NDEBUG=1>)
# Sanitising audio relies on NaN and infinity checks: fast-math must never be on.
target_compile_options(plonkwerk_settings INTERFACE -fno-fast-math -fno-finite-math-only)
target_link_libraries(plonkwerk_settings INTERFACE Threads::Threads ${CMAKE_DL_LIBS})

if(PLONKWERK_TSAN AND PLONKWERK_SANITIZE)
  message(FATAL_ERROR "PLONKWERK_TSAN and PLONKWERK_SANITIZE cannot be combined: use two build folders")
endif()
if(PLONKWERK_TSAN)
  target_compile_options(plonkwerk_settings INTERFACE -fsanitize=thread -g)
  target_link_options(plonkwerk_settings INTERFACE -fsanitize=thread)
  target_compile_definitions(plonkwerk_settings INTERFACE PLONKWERK_SANITIZER="thread")
endif()
# AddressSanitizer and UndefinedBehaviorSanitizer over everything, JUCE included (so that its
# containers and ours agree on the allocator). Undefined behaviour stops the program, so a test
# that meets it fails instead of printing a report and passing.
if(PLONKWERK_SANITIZE)
  set(plonkwerk_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all)
  target_compile_options(plonkwerk_settings INTERFACE ${plonkwerk_sanitize_flags} -fno-omit-frame-pointer -g1)
  target_link_options(plonkwerk_settings INTERFACE ${plonkwerk_sanitize_flags})
  target_compile_definitions(plonkwerk_settings INTERFACE PLONKWERK_SANITIZER="address,undefined")
endif()

# Warnings for our own code, as errors unless PLONKWERK_WERROR is off. JUCE's sources are
# compiled inside the shared-code target, so that target gets these per source file instead:
# JUCE's own sources never see -Werror (GCC 12 warns falsely inside them).
option(PLONKWERK_WERROR "Treat warnings in our own sources as errors" ON)
set(PLONKWERK_WARNING_FLAGS -Wall -Wextra -Wshadow)
if(PLONKWERK_WERROR)
  list(APPEND PLONKWERK_WARNING_FLAGS -Werror)
endif()
add_library(plonkwerk_warnings INTERFACE)
target_compile_options(plonkwerk_warnings INTERFACE ${PLONKWERK_WARNING_FLAGS})

# JUCE's module headers (no sources) for code that is compiled outside the shared-code target.
add_library(plonkwerk_juce_headers INTERFACE)
target_include_directories(plonkwerk_juce_headers SYSTEM INTERFACE
  $<TARGET_PROPERTY:juce::juce_core,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(plonkwerk_juce_headers INTERFACE plonkwerk_settings)
