# Every compile setting that our own targets share lives here, so that the engine,
# the JUCE module library, the tests and the benchmarks agree.

add_library(plonkwerk_settings INTERFACE)
target_compile_definitions(plonkwerk_settings INTERFACE
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_STANDALONE_APPLICATION=0
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=0
  JUCE_VST3_CAN_REPLACE_VST2=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_STRICT_REFCOUNTEDPOINTER=1
  $<$<CONFIG:Debug>:DEBUG=1 _DEBUG=1>
  $<$<NOT:$<CONFIG:Debug>>:NDEBUG=1>)
# Sanitising audio relies on NaN and infinity checks: fast-math must never be on.
target_compile_options(plonkwerk_settings INTERFACE -fno-fast-math -fno-finite-math-only)

# Warnings for our own code (never -Werror on targets that compile JUCE sources).
add_library(plonkwerk_warnings INTERFACE)
target_compile_options(plonkwerk_warnings INTERFACE -Wall -Wextra)

if(PLONKWERK_TSAN)
  target_compile_options(plonkwerk_settings INTERFACE -fsanitize=thread -g)
  target_link_options(plonkwerk_settings INTERFACE -fsanitize=thread)
endif()

# JUCE's module code, compiled once into one static library that the engine's users link.
add_library(plonkwerk_juce STATIC)
target_link_libraries(plonkwerk_juce
  PRIVATE
    juce::juce_core
    juce::juce_events
    juce::juce_data_structures
    juce::juce_audio_basics
  PUBLIC
    plonkwerk_settings
    Threads::Threads
    ${CMAKE_DL_LIBS})
# Consumers see the modules' headers and definitions without compiling their sources again.
target_include_directories(plonkwerk_juce SYSTEM INTERFACE
  $<TARGET_PROPERTY:plonkwerk_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(plonkwerk_juce INTERFACE
  $<TARGET_PROPERTY:plonkwerk_juce,COMPILE_DEFINITIONS>)
