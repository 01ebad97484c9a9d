# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows installer, Vostrel-<version>-win32-setup.exe (or -win64),
# made with NSIS (packaging/windows/Vostrel.nsi) of the same installed
# folder as the zip: the target installer installs the build into a folder
# of its own, lists its files for the script's install and uninstall, and
# runs makensis. Included by WindowsPackage.cmake; run with cmake -P
# (INSTALLED, LIST) it writes the list.
if(CMAKE_SCRIPT_MODE_FILE)
  # One File line for each file, under the SetOutPath of its folder, and
  # the Delete lines and RMDir of the folders, deepest first, that take them
  # away again: the uninstaller removes what was installed and nothing else.
  file(GLOB_RECURSE files RELATIVE "${INSTALLED}" "${INSTALLED}/*")
  list(SORT files)
  set(install "!macro InstallFiles\n")
  set(remove "!macro RemoveFiles\n")
  set(dirs "")
  set(current_dir "-")
  foreach(file ${files})
    get_filename_component(dir "${file}" DIRECTORY)
    string(REPLACE "/" "\\" file_win "${file}")
    if(NOT dir STREQUAL current_dir)
      string(REPLACE "/" "\\" dir_win "${dir}")
      if(dir STREQUAL "")
        string(APPEND install "  SetOutPath \"$INSTDIR\"\n")
      else()
        string(APPEND install "  SetOutPath \"$INSTDIR\\${dir_win}\"\n")
        list(APPEND dirs "${dir_win}")
      endif()
      set(current_dir "${dir}")
    endif()
    string(APPEND install "  File \"${INSTALLED}/${file}\"\n")
    string(APPEND remove "  Delete \"$INSTDIR\\${file_win}\"\n")
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  list(SORT dirs)
  list(REVERSE dirs)
  foreach(dir ${dirs})
    string(APPEND remove "  RMDir \"$INSTDIR\\${dir}\"\n")
  endforeach()
  file(WRITE "${LIST}" "${install}!macroend\n${remove}!macroend\n")
  return()
endif()

find_program(VOSTREL_MAKENSIS makensis)
if(NOT VOSTREL_MAKENSIS)
  message(STATUS "No makensis (Debian's nsis): the target installer is not made")
  return()
endif()
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(bits win32)
else()
  set(bits win64)
endif()
set(installer_dir ${CMAKE_BINARY_DIR}/installer)
set(VOSTREL_SETUP ${CMAKE_BINARY_DIR}/package/Vostrel-${PROJECT_VERSION}-${bits}-setup.exe)
add_custom_target(installer
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${installer_dir}
    COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${installer_dir}/Vostrel
    COMMAND ${CMAKE_COMMAND} -DINSTALLED=${installer_dir}/Vostrel -DLIST=${installer_dir}/files.nsh
            -P ${CMAKE_CURRENT_LIST_FILE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/package
    COMMAND ${VOSTREL_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DBITS=${bits}
            -DFILES=${installer_dir}/files.nsh -DLICENSE=${installer_dir}/Vostrel/LICENSE.txt
            -DOUTFILE=${VOSTREL_SETUP} ${PROJECT_SOURCE_DIR}/packaging/windows/Vostrel.nsi
    DEPENDS Vostrel
    COMMENT "Making ${VOSTREL_SETUP}"
    VERBATIM)
