# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the MinGW-w64 toolchain files: cross-compiling for Windows from
# Linux with Debian's mingw-w64 compilers. Set VOSTREL_MINGW_TRIPLET first.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 6.1) # Windows 7 and later

# The posix thread model gives std::thread and std::mutex on GCC 12; the
# win32 one lacks them there.
foreach(lang C CXX)
  if(lang STREQUAL "C")
    set(tool gcc)
  else()
    set(tool g++)
  endif()
  find_program(VOSTREL_MINGW_${lang} NAMES ${VOSTREL_MINGW_TRIPLET}-${tool}-posix ${VOSTREL_MINGW_TRIPLET}-${tool} REQUIRED)
  set(CMAKE_${lang}_COMPILER ${VOSTREL_MINGW_${lang}})
endforeach()
find_program(CMAKE_RC_COMPILER NAMES ${VOSTREL_MINGW_TRIPLET}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${VOSTREL_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and winpthreads linked in, so that an .exe runs on
# any Windows (and under Wine) without MinGW's DLLs beside it.
# CMake switches to -Bdynamic after a library given by its path (odbc32);
# ending the link line static keeps libstdc++ and winpthreads out of DLLs.
# A program with Qt's DLLs ships MinGW's DLLs anyway (Qt links them), and
# shares them with Qt: one C++ runtime in the process.
if(NOT VOSTREL_MINGW_DYNAMIC_RUNTIME)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
  set(CMAKE_LINK_SEARCH_START_STATIC ON)
  set(CMAKE_LINK_SEARCH_END_STATIC ON)
endif()
