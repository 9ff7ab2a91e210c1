# The plug-in: one shared-code static library (JUCE's modules, the processor, the editor and the
# notice service), from which JUCE makes the VST3 module and the standalone program.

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
  COPY_PLUGIN_AFTER_BUILD FALSE)

file(GLOB_RECURSE PLONKWERK_APP_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/processor/*.cpp
  ${PROJECT_SOURCE_DIR}/ui/*.cpp
  ${PROJECT_SOURCE_DIR}/notice/*.cpp)
target_sources(Plonkwerk PRIVATE ${PLONKWERK_APP_SOURCES})
set_source_files_properties(${PLONKWERK_APP_SOURCES} PROPERTIES COMPILE_OPTIONS "${PLONKWERK_WARNING_FLAGS}")

target_include_directories(Plonkwerk PUBLIC ${PROJECT_SOURCE_DIR})

target_compile_definitions(Plonkwerk
  PUBLIC
    # The tests load the built VST3 bundle through JUCE's own VST3 hosting code.
    JUCE_PLUGINHOST_VST3=1)

# The REAPER bridge names the default capture device through ALSA.
pkg_check_modules(PLONKWERK_ALSA REQUIRED IMPORTED_TARGET alsa)

target_link_libraries(Plonkwerk
  PRIVATE
    PkgConfig::PLONKWERK_ALSA
    juce::juce_audio_utils
    juce::juce_audio_formats
    juce::juce_audio_devices
    juce::juce_audio_processors
    juce::juce_data_structures
    juce::juce_gui_basics
  PUBLIC
    plonkwerk_engine
    plonkwerk_settings
    PkgConfig::PLONKWERK_CODECS
    juce::juce_recommended_config_flags)

# The engine's JUCE symbols come from the shared code.
target_link_libraries(plonkwerk_engine INTERFACE Plonkwerk)
