# The desktop program's own code (its application object, settings and audio start) in a library
# of its own. Only the standalone program and its tests link it: the plug-in holds none of it.

file(GLOB PLONKWERK_STANDALONE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/standalone/*.cpp)
add_library(plonkwerk_standalone STATIC ${PLONKWERK_STANDALONE_SOURCES})
target_link_libraries(plonkwerk_standalone
  PUBLIC
    Plonkwerk
    plonkwerk_juce_headers
  PRIVATE
    plonkwerk_warnings)

# JUCE's standalone client then leaves the application to us: it calls our juce_CreateApplication
# (standalone/StandaloneApp.cpp) instead of making its own application class.
target_compile_definitions(Plonkwerk_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
target_link_libraries(Plonkwerk_Standalone PRIVATE plonkwerk_standalone)
