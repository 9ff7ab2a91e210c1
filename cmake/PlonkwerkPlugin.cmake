# The plug-in: one shared-code static library (the processor, the editor, the notice service and
# the JUCE modules that only they use), from which JUCE makes the VST3 module and the standalone
# program. It links the engine, which brings JUCE's core modules compiled once. The shipped code
# carries no plug-in hosting (JUCE_PLUGINHOST_VST3 stays 0): the test that hosts the built bundle
# links a test-only library of its own (tests/CMakeLists.txt).

juce_add_plugin(Plonkwerk
  PRODUCT_NAME "Plonkwerk"
  COMPANY_NAME "Plonkwerk"
  DESCRIPTION "Radio and DJ drops from a dry vocal"
  VERSION 1.0.0
  PLUGIN_MANUFACTURER_CODE ZQMB
  PLUGIN_CODE PLWK
  FORMATS VST3 Standalone
  VST3_CATEGORIES Fx
  IS_SYNTH FALSE
  NEEDS_MIDI_INPUT FALSE
  NEEDS_MIDI_OUTPUT FALSE
  IS_MIDI_EFFECT FALSE
  EDITOR_WANTS_KEYBOARD_FOCUS TRUE
  NEEDS_CURL TRUE
  COPY_PLUGIN_AFTER_BUILD FALSE)

file(GLOB_RECURSE PLONKWERK_APP_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/processor/*.cpp
  ${PROJECT_SOURCE_DIR}/ui/*.cpp
  ${PROJECT_SOURCE_DIR}/notice/*.cpp)
target_sources(Plonkwerk PRIVATE ${PLONKWERK_APP_SOURCES})
set_source_files_properties(${PLONKWERK_APP_SOURCES} PROPERTIES COMPILE_OPTIONS "${PLONKWERK_WARNING_FLAGS}")

target_include_directories(Plonkwerk PUBLIC ${PROJECT_SOURCE_DIR})

# The REAPER bridge names the default capture device through ALSA.
pkg_check_modules(PLONKWERK_ALSA REQUIRED IMPORTED_TARGET alsa)

# MP3 export encodes with libmp3lame (processor/export/LameMp3Encoder.cpp), found by its header
# and library.
find_path(PLONKWERK_LAME_INCLUDE_DIR lame/lame.h REQUIRED)
find_library(PLONKWERK_LAME_LIBRARY mp3lame REQUIRED)
target_include_directories(Plonkwerk PRIVATE ${PLONKWERK_LAME_INCLUDE_DIR})

target_link_libraries(Plonkwerk
  PRIVATE
    PkgConfig::PLONKWERK_ALSA
    ${PLONKWERK_LAME_LIBRARY}
    juce::juce_audio_utils
    juce::juce_audio_formats
    juce::juce_audio_devices
    juce::juce_audio_processors
    juce::juce_data_structures
    juce::juce_gui_basics
    plonkwerk_notice_settings
  PUBLIC
    plonkwerk_engine
    plonkwerk_pictures
    plonkwerk_settings
    PkgConfig::PLONKWERK_CODECS
    juce::juce_recommended_config_flags)

# Clang links its sanitizer runtimes into programs only; a sanitized VST3 module takes them from
# the (sanitized) host that loads it, so JUCE's --no-undefined is lifted for it there.
if((PLONKWERK_SANITIZE OR PLONKWERK_TSAN) AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_link_options(Plonkwerk_VST3 PRIVATE "-Wl,-z,undefs")
endif()
