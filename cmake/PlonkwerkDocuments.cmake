# The documents that ship with the program and the plug-in, and the build settings the help menu
# reads: the donation page and the folders where an installed copy keeps its documents.
#
# THIRD-PARTY-NOTICES.txt is placed beside the standalone program and in the VST3 bundle's
# Contents/Resources, the two places the About dialog looks first; `install` puts the program in
# bin, the bundle in lib/vst3 and the notices in share/plonkwerk, which is the default install
# folder.

include(GNUInstallDirs)

set(PLONKWERK_DONATION_URL "" CACHE STRING
  "The help menu's donation page: an HTTPS address, or empty for none")
if(NOT PLONKWERK_DONATION_URL STREQUAL "" AND NOT PLONKWERK_DONATION_URL MATCHES "^https://[A-Za-z0-9._~:/?#@!$&'()*+,;=%-]+$")
  message(FATAL_ERROR "PLONKWERK_DONATION_URL must be empty or an HTTPS address, not '${PLONKWERK_DONATION_URL}'")
endif()

set(PLONKWERK_INSTALL_FOLDERS "${CMAKE_INSTALL_FULL_DATADIR}/plonkwerk" CACHE STRING
  "Folders where an installed Plonkwerk keeps its documents, searched in order after the program's own folder")
set(plonkwerk_install_folder_literals "")
foreach(folder IN LISTS PLONKWERK_INSTALL_FOLDERS)
  string(REPLACE "\\" "\\\\" folder "${folder}")
  string(REPLACE "\"" "\\\"" folder "${folder}")
  string(APPEND plonkwerk_install_folder_literals "\"${folder}\", ")
endforeach()

configure_file(${CMAKE_CURRENT_LIST_DIR}/AppBuildSettings.h.in ${PLONKWERK_GENERATED_DIR}/AppBuildSettings.h @ONLY)
target_include_directories(Plonkwerk PRIVATE ${PLONKWERK_GENERATED_DIR})

set(PLONKWERK_NOTICES_FILE ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES.txt)
set(plonkwerk_copy_notices_beside_program
  ${CMAKE_COMMAND} -E copy_if_different ${PLONKWERK_NOTICES_FILE} $<TARGET_FILE_DIR:Plonkwerk_Standalone>/THIRD-PARTY-NOTICES.txt)
set(plonkwerk_copy_notices_into_bundle
  ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:Plonkwerk_VST3>/../Resources
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PLONKWERK_NOTICES_FILE} $<TARGET_FILE_DIR:Plonkwerk_VST3>/../Resources/THIRD-PARTY-NOTICES.txt)

# After each link of either deliverable, and on every build (so an edit of the text alone is
# copied too).
add_custom_command(TARGET Plonkwerk_Standalone POST_BUILD COMMAND ${plonkwerk_copy_notices_beside_program} VERBATIM)
add_custom_command(TARGET Plonkwerk_VST3 POST_BUILD COMMAND ${plonkwerk_copy_notices_into_bundle} VERBATIM)
add_custom_target(plonkwerk_documents ALL
  COMMAND ${plonkwerk_copy_notices_beside_program}
  COMMAND ${plonkwerk_copy_notices_into_bundle}
  VERBATIM)
add_dependencies(plonkwerk_documents Plonkwerk_Standalone Plonkwerk_VST3)

install(TARGETS Plonkwerk_Standalone RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY $<TARGET_FILE_DIR:Plonkwerk_VST3>/../../ DESTINATION lib/vst3/Plonkwerk.vst3)
install(FILES ${PLONKWERK_NOTICES_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/plonkwerk)
