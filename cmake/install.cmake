# Installs KELDA as a desktop program in the GNU layout (`cmake --install`,
# with CMAKE_INSTALL_PREFIX and DESTDIR) and describes its Debian package
# (`cpack -G DEB`).
include(GNUInstallDirs)

# Every program listed here is installed to bin/ with its manual page,
# packaging/<program>.1.in.
set(KELDA_INSTALLED_PROGRAMS kelda kelda-log)

# Directories that install creates would otherwise follow the umask; the
# package needs 0755 whatever the builder's umask is.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS ${KELDA_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(program ${KELDA_INSTALLED_PROGRAMS})
  configure_file(packaging/${program}.1.in ${CMAKE_BINARY_DIR}/man/${program}.1 @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/man/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

install(FILES packaging/kelda.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(packaging/org.example.kelda.metainfo.xml.in ${CMAKE_BINARY_DIR}/org.example.kelda.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/org.example.kelda.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Alerting rules for a Prometheus server that scrapes kelda-log's metrics;
# the manual page names this place.
install(FILES packaging/prometheus/kelda-rules.yml DESTINATION ${CMAKE_INSTALL_DATADIR}/kelda/prometheus)

# The menu icons, drawn from the window icon's pixel art at whole multiples
# of its 32 pixels, so every pixel stays a sharp square.
set(KELDA_ICON_SIDE 32)
set(KELDA_MENU_ICON_SIZES 32 64 128 256)
foreach(size ${KELDA_MENU_ICON_SIZES})
  math(EXPR scale "${size} / ${KELDA_ICON_SIDE}")
  set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/kelda.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND make_png ${scale} ${png}
    DEPENDS make_png resources/kelda_icon.xpm)
  list(APPEND menu_icons ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(kelda_menu_icons ALL DEPENDS ${menu_icons})

configure_file(packaging/changelog.in ${CMAKE_BINARY_DIR}/changelog @ONLY)
install(FILES packaging/copyright ${CMAKE_BINARY_DIR}/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package. Its dependencies are what dpkg-shlibdeps finds the
# programs linked against.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelda)
set(CPACK_PACKAGE_VENDOR ${KELDA_PUBLISHER})
set(CPACK_PACKAGE_CONTACT "KELDA developers <kelda@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "graph the memory load and log one program's memory use")
# Debian shows the description as it is: lines under 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "KELDA is a small desktop memory monitor. It graphs the system's"
  "physical-memory load over the most recent 200 samples, zooming around the"
  "50 % line, at a refresh interval of 1 to 60 seconds."
  ""
  "While its logging switch is on, it appends the memory use of every process"
  "with the name you typed to kelda.log in the current directory, as a text"
  "table or as tab-separated fields."
  ""
  "kelda-log writes the same log without a display, draws a log as an SVG"
  "picture, reports whether the memory of each name grows, and keeps the"
  "current figures in a file for the Prometheus node exporter's textfile"
  "collector, with alerting rules for a Prometheus server.")
set(CPACK_PACKAGE_VERSION ${KELDA_RELEASE_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Stripping and compressing the manual pages and the changelog are Debian's
# way, done on the package's files only; `cmake --install` leaves them as built.
set(CPACK_KELDA_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/debian_staging.cmake)
include(CPack)
