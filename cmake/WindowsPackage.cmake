# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows program as it ships: cmake --install puts Vostrel.exe and
# exactly the DLLs and plugins it loads into one folder, and CPack zips that
# folder as Vostrel-<version>-win32.zip (or -win64). Nothing else needs to be
# installed on the Windows that runs it: Qt's DLLs, QScintilla's, the
# windows platform plugin and the native style, and MinGW's runtime DLLs,
# which Qt's DLLs and the program share.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport)

install(TARGETS Vostrel RUNTIME DESTINATION .)
set(shipped Vostrel.exe)

# Qt's DLLs: what the window and QScintilla link (QScintilla prints through
# PrintSupport).
foreach(module Core Gui Widgets PrintSupport)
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
