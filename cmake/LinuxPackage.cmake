# SPDX-License-Identifier: GPL-3.0-or-later
# The Linux program as it installs: cmake --install puts it in <prefix>/bin
# under the lower-case name a command has on Debian, with its desktop entry,
# icon, AppStream metadata, manual page and the Debian documentation files
# in their freedesktop and Debian places; CPack makes
# vostrel_<version>_amd64.deb of them. The desktop entry beside the bin folder
# is also what tells the program that it is installed and keeps its settings
# in the user's configuration folder (settings/Settings.cpp).
include(GNUInstallDirs)

set(VOSTREL_PACKAGE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
set(VOSTREL_PACKAGE_MAINTAINER "The Vostrel developers <maintainers@users.noreply.c-seed-2b6c63ef.example>")
set(VOSTREL_DESKTOP_ID org.vostrel.Vostrel)
set(packaging ${PROJECT_SOURCE_DIR}/packaging/linux)
set(staged ${CMAKE_BINARY_DIR}/packaging)

# Directories 0755 and files 0644 whatever the umask of the one who builds.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The build tree's program stays bin/Vostrel (its settings file beside it);
# the installed one is renamed, and stripped when the install asks for it.
install(PROGRAMS $<TARGET_FILE:Vostrel> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME vostrel)
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/vostrel\" COMMAND_ERROR_IS_FATAL ANY)
  endif()")

# The chart's module, where the installed program looks for it beside its
# bin folder (app/ChartPage.cpp); stripped with the program.
if(TARGET vostrel_chart)
  install(TARGETS vostrel_chart LIBRARY DESTINATION lib/vostrel)
endif()

install(FILES ${packaging}/${VOSTREL_DESKTOP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/${VOSTREL_DESKTOP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
configure_file(${packaging}/${VOSTREL_DESKTOP_ID}.metainfo.xml.in ${staged}/${VOSTREL_DESKTOP_ID}.metainfo.xml @ONLY)
install(FILES ${staged}/${VOSTREL_DESKTOP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page and the changelog, compressed as Debian wants them: gzip
# -9n leaves out the time and the name, so the same text gives the same file.
find_program(GZIP_PROGRAM gzip REQUIRED)
foreach(page IN ITEMS vostrel.1 changelog)
  configure_file(${packaging}/${page}.in ${staged}/${page} @ONLY)
  add_custom_command(OUTPUT ${staged}/${page}.gz
      COMMAND ${GZIP_PROGRAM} -9n -c ${staged}/${page} > ${staged}/${page}.gz
      DEPENDS ${staged}/${page} VERBATIM)
endforeach()
add_custom_target(vostrel_package_files ALL DEPENDS ${staged}/vostrel.1.gz ${staged}/changelog.gz)
install(FILES ${staged}/vostrel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${staged}/changelog.gz ${packaging}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vostrel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vostrel)
set(CPACK_PACKAGE_VERSION ${VOSTREL_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vostrel developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop SQL workbench for ODBC data sources")
# Lines of the extended description stay under 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Vostrel runs SQL statements against any ODBC data source (SQLite,"
    "PostgreSQL, MariaDB and others) and shows the rows in a grid that fetches"
    "them as you scroll, the result's columns with their types, and a history"
    "of every run.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VOSTREL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links, as dpkg-shlibdeps finds their packages,
# and those it loads when first needed, which dpkg-shlibdeps does not see:
# libsecret when it first reads or stores the password, the driver manager
# and its installer library at the first ODBC call, libxlsxwriter when it
# first writes a workbook (each package named for its library, as Debian
# names them: libodbc.so.2 is in libodbc2).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsecret-1-0")
foreach(soname ${VOSTREL_ODBC_SONAME} ${VOSTREL_ODBCINST_SONAME} ${VOSTREL_XLSXWRITER_SONAME})
  string(REGEX REPLACE "^(.*)\\.so\\.([0-9]+)$" "\\1\\2" package ${soname})
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${package}")
endforeach()
# The drivers of the data sources most users start with, and xdg-open, with
# which the ODBC button opens the data sources' file where no administrator
# program is installed, and Qt's GTK platform theme, through which a GTK
# desktop's colours (a dark theme) reach the window. The password needs a
# Secret Service, which every desktop brings.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "odbc-postgresql, libsqliteodbc, odbc-mariadb, xdg-utils, qt6-gtk-platformtheme")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-keyring | kwalletmanager, odbcinst, unixodbc")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)

# A package is made of an ordinary build: a sanitizer build's program is not
# one to ship, and the sanitizer runs cover the same code through the window
# tests.
if(VOSTREL_BUILD_TESTS AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/package ${CMAKE_BINARY_DIR}/tests/package)
endif()
