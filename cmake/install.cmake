# SPDX-License-Identifier: MIT
# make install and make package: the commands on the PATH, the shipped files in share/temporia,
# a manual page for each command, and a Debian package holding the same.
include(GNUInstallDirs)

set(TEMPORIA_DATA_DIR ${CMAKE_INSTALL_DATADIR}/temporia)
# The program finds its installed files from where its executable is, so the installation can be
# moved: a package put under /usr and make install under /usr/local or a home directory all work.
file(RELATIVE_PATH DATA_FROM_BINDIR /${CMAKE_INSTALL_BINDIR} /${TEMPORIA_DATA_DIR})
set(TEMPORIA_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/temporia)
file(RELATIVE_PATH MODULES_FROM_BINDIR /${CMAKE_INSTALL_BINDIR} /${TEMPORIA_MODULE_DIR})
target_compile_definitions(temporia_platform_linux_host
                           PRIVATE TEMPORIA_DATA_FROM_BINDIR="${DATA_FROM_BINDIR}")
target_compile_definitions(temporia_platform_linux_modules
                           PRIVATE TEMPORIA_MODULES_FROM_BINDIR="${MODULES_FROM_BINDIR}")

set(TEMPORIA_COMMANDS temporia temporia-notes temporia-print)
foreach(command IN LISTS TEMPORIA_COMMANDS)
  if(TARGET ${command})
    install(TARGETS ${command} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

install(TARGETS ${TEMPORIA_MODULES} LIBRARY DESTINATION ${TEMPORIA_MODULE_DIR})

install(FILES data/HELP.TPR data/CONFIG.TPR data/IBMGRAPH.DRV DESTINATION ${TEMPORIA_DATA_DIR})
# The documentation as the source tree holds it, so that README's links to docs/ work where it
# is installed.
file(GLOB DOC_PAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md ${PROJECT_SOURCE_DIR}/docs/*.png)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${DOC_PAGES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

# Completion of the commands, where bash-completion and zsh look for it; bash-completion loads
# a command's file by the command's name.
foreach(command IN LISTS TEMPORIA_COMMANDS)
  install(FILES packaging/completion/temporia.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${command})
endforeach()
install(FILES packaging/completion/_temporia
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)

# The entry in the desktop's application menu, opening the calendar in a terminal, with its icon
# in the sizes the icon theme looks in, and what software centres show of it.
set(TEMPORIA_APP_ID dev.temporia.temporia)
install(FILES packaging/desktop/${TEMPORIA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(packaging/desktop/${TEMPORIA_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/package/${TEMPORIA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/${TEMPORIA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES packaging/desktop/temporia.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(DIRECTORY packaging/desktop/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
        FILES_MATCHING PATTERN "*.png")

# The package's copyright file in the machine-readable format, the licence text from LICENSE;
# the changelog, compressed as Debian wants it.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE LICENSE_TEXT)
string(FIND "${LICENSE_TEXT}" "Permission" PERMISSION_AT)
string(SUBSTRING "${LICENSE_TEXT}" ${PERMISSION_AT} -1 LICENSE_TEXT)
string(STRIP "${LICENSE_TEXT}" LICENSE_TEXT)
string(REPLACE "\n\n" "\n.\n" LICENSE_TEXT "${LICENSE_TEXT}")
string(REPLACE "\n" "\n " TEMPORIA_LICENSE_TEXT " ${LICENSE_TEXT}")
configure_file(packaging/debian/copyright.in ${PROJECT_BINARY_DIR}/package/copyright @ONLY)
configure_file(packaging/debian/changelog.in ${PROJECT_BINARY_DIR}/package/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/package/changelog.gz
  COMMAND gzip -9 -n -c ${PROJECT_BINARY_DIR}/package/changelog > ${PROJECT_BINARY_DIR}/package/changelog.gz
  DEPENDS ${PROJECT_BINARY_DIR}/package/changelog VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/package/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/package/copyright ${PROJECT_BINARY_DIR}/package/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Manual pages go out compressed, as Debian and man expect them.
file(GLOB MAN_PAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/*.1)
set(COMPRESSED_MAN_PAGES)
foreach(page IN LISTS MAN_PAGES)
  get_filename_component(name ${page} NAME)
  set(compressed ${PROJECT_BINARY_DIR}/man/${name}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND gzip -9 -n -c ${page} > ${compressed}
    DEPENDS ${page} VERBATIM)
  list(APPEND COMPRESSED_MAN_PAGES ${compressed})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${COMPRESSED_MAN_PAGES})
install(FILES ${COMPRESSED_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# What the package holds, built alone by make package, and installing builds nothing more: a tree
# with the tests in it need not build them to be packaged or installed.
add_custom_target(package_contents)
add_dependencies(package_contents ${TEMPORIA_COMMANDS} ${TEMPORIA_MODULES} man_pages
                 package_changelog)
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME temporia)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "TEMPORIA shows one month at a glance in an 80 x 25 text screen, with today"
    "highlighted and a running clock, and keeps a title and five lines of notes"
    "for every day in one note file."
    "temporia-notes lists the notes, exports them as iCalendar, imports"
    "iCalendar events and syncs the notes with a CalDAV server through"
    "vdirsyncer; temporia-print renders printouts as PDF.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TEMPORIA_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependency fields come from the built binaries (cmake/package_dependencies.cmake); the
# PDF pages set their text in DejaVu Sans Mono.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_dependencies.cmake)
set(CPACK_TEMPORIA_STARTING_BINARIES ${PROJECT_BINARY_DIR}/temporia
                                     ${PROJECT_BINARY_DIR}/temporia-notes)
set(CPACK_TEMPORIA_LOADED_BINARIES ${PROJECT_BINARY_DIR}/temporia-print)
foreach(module IN LISTS TEMPORIA_MODULES)
  list(APPEND CPACK_TEMPORIA_LOADED_BINARIES ${PROJECT_BINARY_DIR}/${module}.so)
endforeach()
set(CPACK_TEMPORIA_RECOMMENDED_PACKAGES fonts-dejavu-core)
include(CPack)
