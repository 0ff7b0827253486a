# KELDA for Windows users: the installer, made by NSIS's makensis on the
# build machine, and the portable zip, both from the built programs. Both
# are part of the whole build, so the tests always meet the programs just
# built; without makensis the installer is left out, and asking for it says
# why. scripts/package-windows builds both and prints where they land.

configure_file(packaging/windows/README.txt.in ${CMAKE_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)

set(KELDA_INSTALLER ${CMAKE_BINARY_DIR}/KELDA-${KELDA_RELEASE_VERSION}-setup.exe)
find_program(KELDA_MAKENSIS makensis)
if(KELDA_MAKENSIS)
  add_custom_command(OUTPUT ${KELDA_INSTALLER}
    COMMAND ${KELDA_MAKENSIS} -V2 -WX
      -DVERSION=${KELDA_RELEASE_VERSION}
      -DVERSION_NUMBERS=${PROJECT_VERSION}
      -DPUBLISHER=${KELDA_PUBLISHER}
      -DKELDA_EXE=$<TARGET_FILE:kelda>
      -DKELDA_LOG_EXE=$<TARGET_FILE:kelda-log>
      -DREADME=${CMAKE_BINARY_DIR}/README.txt
      -DICON=${CMAKE_BINARY_DIR}/kelda.ico
      -DOUTFILE=${KELDA_INSTALLER}
      ${CMAKE_SOURCE_DIR}/packaging/windows/kelda.nsi
    DEPENDS kelda kelda-log kelda_icon packaging/windows/kelda.nsi ${CMAKE_BINARY_DIR}/README.txt
    VERBATIM)
  add_custom_target(kelda_installer ALL DEPENDS ${KELDA_INSTALLER})
else()
  add_custom_target(kelda_installer
    COMMAND ${CMAKE_COMMAND} -E echo "The installer is made by makensis, from Debian's package nsis."
    COMMAND ${CMAKE_COMMAND} -E false)
endif()

# One folder in the zip, so that unpacking it makes one folder.
set(KELDA_ZIP_FOLDER KELDA-${KELDA_RELEASE_VERSION})
set(KELDA_ZIP ${CMAKE_BINARY_DIR}/${KELDA_ZIP_FOLDER}-windows-x64.zip)
set(zip_staging ${CMAKE_BINARY_DIR}/zip)
add_custom_command(OUTPUT ${KELDA_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${zip_staging}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${zip_staging}/${KELDA_ZIP_FOLDER}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:kelda> $<TARGET_FILE:kelda-log> ${CMAKE_BINARY_DIR}/README.txt
    ${zip_staging}/${KELDA_ZIP_FOLDER}
  COMMAND ${CMAKE_COMMAND} -E chdir ${zip_staging} ${CMAKE_COMMAND} -E tar cf ${KELDA_ZIP} --format=zip ${KELDA_ZIP_FOLDER}
  DEPENDS kelda kelda-log ${CMAKE_BINARY_DIR}/README.txt
  VERBATIM)
add_custom_target(kelda_zip ALL DEPENDS ${KELDA_ZIP})
