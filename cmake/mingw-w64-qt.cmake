# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the toolchain files for the whole program on Windows: MinGW-w64
# and the cross-built Qt for Windows of the same architecture, in
# VOSTREL_QT_MINGW (on the CMake line or in the environment). Include it
# after the architecture's own toolchain file.

if(NOT VOSTREL_QT_MINGW)
  set(VOSTREL_QT_MINGW "$ENV{VOSTREL_QT_MINGW}")
endif()
if(NOT EXISTS "${VOSTREL_QT_MINGW}/lib/cmake/Qt6/Qt6Config.cmake")
  message(FATAL_ERROR "No Qt for ${VOSTREL_MINGW_TRIPLET} in '${VOSTREL_QT_MINGW}' (set VOSTREL_QT_MINGW)")
endif()
# The checks CMake compiles on the side read this file again.
set(ENV{VOSTREL_QT_MINGW} "${VOSTREL_QT_MINGW}")
list(APPEND CMAKE_FIND_ROOT_PATH ${VOSTREL_QT_MINGW})
list(APPEND CMAKE_PREFIX_PATH ${VOSTREL_QT_MINGW})
