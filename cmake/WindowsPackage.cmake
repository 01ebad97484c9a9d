# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows program as it ships: cmake --install puts Vostrel.exe and
# exactly the DLLs and plugins it loads into one folder, and CPack zips that
# folder as Vostrel-<version>-win32.zip (or -win64). Nothing else needs to be
# installed on the Windows that runs it: Qt's DLLs, QScintilla's, the
# windows platform plugin and the native style, and MinGW's runtime DLLs,
# which Qt's DLLs and the program share. Beside them, LICENSE.txt (Vostrel's
# GPL) and in licenses/ the licence of each part it bundles. The same
# installed folder is what the installer (WindowsInstaller.cmake) installs.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport)

install(TARGETS Vostrel RUNTIME DESTINATION .)
set(shipped Vostrel.exe)

# Qt's DLLs: what the window and QScintilla link (QScintilla prints through
# PrintSupport).
set(qt_modules Core Gui Widgets PrintSupport)
# The chart's module, which the program loads from its own folder when the
# "Wykres" page is first made, and the Qt Charts it links.
if(TARGET vostrel_chart)
  find_package(Qt6 REQUIRED COMPONENTS Charts)
  install(TARGETS vostrel_chart LIBRARY DESTINATION . RUNTIME DESTINATION .)
  list(APPEND shipped vostrel_chart.dll)
  list(APPEND qt_modules Charts)
endif()
foreach(module ${qt_modules})
  install(FILES $<TARGET_FILE:Qt6::${module}> DESTINATION .)
  list(APPEND shipped $<TARGET_FILE_NAME:Qt6::${module}>)
endforeach()
# QScintilla's DLL sits beside its import library's bin folder.
get_filename_component(qsci_lib_dir "${QSCINTILLA_LIBRARY}" DIRECTORY)
find_file(VOSTREL_QSCINTILLA_DLL qscintilla2_qt6.dll HINTS ${qsci_lib_dir}/../bin REQUIRED)
install(FILES ${VOSTREL_QSCINTILLA_DLL} DESTINATION .)
list(APPEND shipped qscintilla2_qt6.dll)

# Plugins: Qt looks for them in folders beside the executable.
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)
list(APPEND shipped platforms/$<TARGET_FILE_NAME:Qt6::QWindowsIntegrationPlugin>
     styles/$<TARGET_FILE_NAME:Qt6::QWindowsVistaStylePlugin>)

# MinGW's runtime: the exception model's libgcc, libstdc++ and winpthreads.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(libgcc libgcc_s_dw2-1.dll)
else()
  set(libgcc libgcc_s_seh-1.dll)
endif()
foreach(dll ${libgcc} libstdc++-6.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
      OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${found}")
    find_file(found ${dll} PATHS /usr/${VOSTREL_MINGW_TRIPLET}/lib NO_CACHE)
  endif()
  if(NOT EXISTS "${found}")
    message(FATAL_ERROR "MinGW's ${dll} not found")
  endif()
  install(FILES ${found} DESTINATION .)
  list(APPEND shipped ${dll})
  unset(found)
endforeach()

# The installed copies without their symbols: debugging information that no
# user's debugger reads (MinGW's libstdc++-6.dll alone is 23 MB with it).
# The build's own files keep theirs.
find_program(VOSTREL_MINGW_STRIP NAMES ${VOSTREL_MINGW_TRIPLET}-strip REQUIRED)
foreach(file ${shipped})
  install(CODE "execute_process(COMMAND \"${VOSTREL_MINGW_STRIP}\" --strip-all
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${file}\" COMMAND_ERROR_IS_FATAL ANY)")
endforeach()

# The licences. Each part's file is a note of ours (which DLLs, which
# licence, where the source is) followed by the licence's text and by
# Debian's copyright record of the source package it was built from: that
# record names the third-party code inside (Qt's DLLs carry zlib, FreeType,
# HarfBuzz and more) with its licence. The Qt for Windows in use was built
# from these Debian 12 source packages (../shared/toolchains/README.md).
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
set(VOSTREL_QT_VERSION ${Qt6_VERSION})
set(VOSTREL_QT_SOURCE_VERSION 6.4.2+dfsg-10)
set(VOSTREL_QT_CHARTS_SOURCE_VERSION 6.4.2-3)
set(VOSTREL_QSCINTILLA_VERSION 2.13.3)
set(VOSTREL_QSCINTILLA_SOURCE_VERSION 2.13.3+dfsg-3)
set(VOSTREL_XLSXWRITER_VERSION 1.1.4)
set(VOSTREL_XLSXWRITER_SOURCE_VERSION 1.1.4-2)
set(VOSTREL_LIBGCC ${libgcc})
# The MinGW runtime, zlib and JSON for Modern C++ come from this machine's
# Debian packages: their versions are the ones shipped.
set(packages gcc-mingw-w64-base mingw-w64-common nlohmann-json3-dev)
if(XLSXWRITER_LIBRARY)
  list(APPEND packages libz-mingw-w64-dev)
endif()
foreach(package ${packages})
  execute_process(COMMAND dpkg-query -W -f=\${source:Version} ${package}
      OUTPUT_VARIABLE version RESULT_VARIABLE failed ERROR_QUIET)
  if(failed)
    message(FATAL_ERROR "Debian's ${package} is not installed: its licence cannot be shipped")
  endif()
  string(MAKE_C_IDENTIFIER ${package} id)
  set(source_version_${id} ${version})
endforeach()
set(VOSTREL_GCC_MINGW_SOURCE_VERSION ${source_version_gcc_mingw_w64_base})
set(VOSTREL_MINGW_SOURCE_VERSION ${source_version_mingw_w64_common})
set(VOSTREL_ZLIB_MINGW_SOURCE_VERSION ${source_version_libz_mingw_w64_dev})
set(VOSTREL_JSON_SOURCE_VERSION ${source_version_nlohmann_json3_dev})
string(REGEX REPLACE "-[^-]*$" "" VOSTREL_JSON_VERSION "${VOSTREL_JSON_SOURCE_VERSION}")
file(GLOB qscintilla_record /usr/share/doc/libqscintilla2-qt6-[0-9]*/copyright)
set(lgpl3 /usr/share/common-licenses/LGPL-3)
set(gpl3 ${PROJECT_SOURCE_DIR}/LICENSE)

# vostrel_licence(NAME TEXT...): licenses/NAME.txt, the note
# packaging/windows/licenses/NAME.txt.in and then each TEXT.
function(vostrel_licence name)
  foreach(version QT_SOURCE QT_CHARTS_SOURCE QSCINTILLA_SOURCE GCC_MINGW_SOURCE MINGW_SOURCE XLSXWRITER_SOURCE
                  ZLIB_MINGW_SOURCE JSON_SOURCE)
    string(REPLACE "+" "%2B" VOSTREL_${version}_VERSION_URL "${VOSTREL_${version}_VERSION}")
  endforeach()
  file(READ ${PROJECT_SOURCE_DIR}/packaging/windows/licenses/${name}.txt.in text)
  string(CONFIGURE "${text}" text @ONLY)
  foreach(file ${ARGN})
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "${file} is missing: the licence of ${name} cannot be shipped")
    endif()
    file(READ "${file}" body)
    string(APPEND text "\n\n==============================================================================\n\n${body}")
  endforeach()
  set(out ${CMAKE_BINARY_DIR}/licenses/${name}.txt)
  set(old "")
  if(EXISTS ${out})
    file(READ ${out} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${out} "${text}")
  endif()
  install(FILES ${out} DESTINATION licenses)
endfunction()

vostrel_licence(Qt ${lgpl3} ${gpl3} /usr/share/doc/libqt6core6/copyright)
vostrel_licence(QScintilla ${gpl3} "${qscintilla_record}")
if(Charts IN_LIST qt_modules)
  # Debian's record of qt6-charts where this machine has its package (Qt Charts for Linux).
  set(charts_record "")
  if(EXISTS /usr/share/doc/libqt6charts6/copyright)
    set(charts_record /usr/share/doc/libqt6charts6/copyright)
  endif()
  vostrel_licence(Qt-Charts ${gpl3} ${charts_record})
endif()
vostrel_licence(MinGW-runtime /usr/share/doc/gcc-mingw-w64-base/copyright)
vostrel_licence(winpthreads /usr/share/doc/mingw-w64-common/copyright)
# Built into Vostrel.exe: the JSON library's headers, and libxlsxwriter where the program has Excel workbooks.
vostrel_licence(nlohmann-json /usr/share/doc/nlohmann-json3-dev/copyright)
if(XLSXWRITER_LIBRARY)
  vostrel_licence(libxlsxwriter /usr/share/common-licenses/MPL-2.0 /usr/share/doc/libxlsxwriter-dev/copyright
                  /usr/share/doc/libz-mingw-w64-dev/copyright)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Vostrel)
set(CPACK_PACKAGE_VENDOR Vostrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(CPACK_PACKAGE_FILE_NAME Vostrel-${PROJECT_VERSION}-win32)
else()
  set(CPACK_PACKAGE_FILE_NAME Vostrel-${PROJECT_VERSION}-win64)
endif()
# The zip holds one folder, named as the zip, with the program in it.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
include(${CMAKE_CURRENT_LIST_DIR}/WindowsInstaller.cmake)
