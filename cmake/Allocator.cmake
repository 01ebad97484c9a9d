# SPDX-License-Identifier: GPL-3.0-or-later
# The heap of our programs: mimalloc where it is found (Linux builds), the C
# library's allocator elsewhere. Each connection's ODBC calls run on its
# engine thread, so the process is threaded, and glibc then locks an arena
# at every allocation that its per-thread cache cannot serve; a driver that
# reads a whole result at execute (psqlODBC's default, SQLite's without
# StepAPI) makes millions of them on that thread, where a single-threaded
# program takes the lock-free path. mimalloc's heaps belong to their thread
# and take no lock. A program links vostrel_allocator; a sanitizer build
# keeps the sanitizer's allocator, and the Windows build its system heap.
add_library(vostrel_allocator INTERFACE)
option(VOSTREL_MIMALLOC "Link the Linux programs with mimalloc" ON)
if(VOSTREL_MIMALLOC AND UNIX AND NOT APPLE AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  find_library(MIMALLOC_LIBRARY NAMES mimalloc)
  if(MIMALLOC_LIBRARY)
    # Nothing calls it by name: it replaces malloc and free by being loaded
    # before the C library, so a linker that drops unused libraries must keep it.
    target_link_libraries(vostrel_allocator INTERFACE
        -Wl,--push-state,--no-as-needed ${MIMALLOC_LIBRARY} -Wl,--pop-state)
  else()
    message(STATUS "mimalloc not found (Debian: libmimalloc-dev): the programs use the C library's allocator")
  endif()
endif()
