# JUCE's modules, each compiled once.
#
# JUCE's CMake makes every module an interface library that hands its .cpp file to each target
# linking it. The modules the drop engine includes (core, events, data structures) are taken out
# of that scheme here: this library compiles them once, and the engine links it, so the engine's
# tests and benchmarks need neither the plug-in nor the editor. Every other target that links
# those modules (the plug-in's shared code, the test-only hosting library) gets their headers and
# settings but not their sources, and links this library instead.

set(PLONKWERK_ENGINE_JUCE_MODULES juce_core juce_events juce_data_structures)

set(plonkwerk_engine_juce_sources "")
foreach(module IN LISTS PLONKWERK_ENGINE_JUCE_MODULES)
  get_target_property(module_sources ${module} INTERFACE_SOURCES)
  if(NOT module_sources)
    message(FATAL_ERROR "JUCE module ${module} lists no sources: was it taken out twice?")
  endif()
  list(APPEND plonkwerk_engine_juce_sources ${module_sources})
  set_property(TARGET ${module} PROPERTY INTERFACE_SOURCES "")
endforeach()

add_library(plonkwerk_engine_juce STATIC ${plonkwerk_engine_juce_sources})
target_link_libraries(plonkwerk_engine_juce
  PRIVATE
    juce::juce_data_structures
    juce::juce_recommended_config_flags
    # juce_core's web streams speak HTTPS through curl (JUCE_USE_CURL).
    juce::pkgconfig_JUCE_CURL_LINUX_DEPS
  PUBLIC
    plonkwerk_juce_headers
    plonkwerk_settings)
# Hidden, as inside the plug-in's shared code: the VST3 module exports its entry points only,
# never JUCE's classes (which another JUCE plug-in in the same host has in other versions).
set_target_properties(plonkwerk_engine_juce PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN TRUE)
