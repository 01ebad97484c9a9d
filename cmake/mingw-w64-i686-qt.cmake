# SPDX-License-Identifier: GPL-3.0-or-later
# Windows 32-bit (x86) with MinGW-w64 and the cross-built Qt for Windows:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686-qt.cmake -DVOSTREL_QT_MINGW=<qt6-mingw-i686>
#         -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
# Qt's moc, rcc and uic come from the machine's own Qt of the same version.
set(VOSTREL_MINGW_DYNAMIC_RUNTIME ON)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-i686.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-qt.cmake)
