#!/usr/bin/env python3
"""Makes every include of a project header name its folder.

    #include "Database.h"  ->  #include "workbench/engine/Database.h"

and makes the repository's root the one include folder of the build: the
core libraries export it (so that the program, the tests and the Windows
cross build reach every header through it), the targets that do not link a
core library name it themselves, and the per-folder include folders go.

Run once from anywhere inside the working tree, on a clean tree:

    tools/include-folders.py            # rewrites the files in place
    tools/include-folders.py --check    # lists what it would change

It stops without writing anything when an include is ambiguous or a CMake
file no longer has the line it expects. Sorting the rewritten include blocks
is left to clang-format (tools/check-format.sh).
"""
import os
import re
import subprocess
import sys

INCLUDE = re.compile(r'^(\s*#\s*include\s+)"([^"]+)"', re.M)

# The CMake side: (file, text there now, text it becomes). The core libraries
# export the root as ${CMAKE_CURRENT_SOURCE_DIR}/.. because the Windows cross
# build (tests/windows/cross) adds them from another project.
CMAKE_EDITS = [
    ("systools/CMakeLists.txt",
     "target_include_directories(vostrel_systools PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})",
     "# Headers are included by their folder (\"systools/Utf.h\"): the repository's\n"
     "# root is the one include folder, and every core library exports it.\n"
     "target_include_directories(vostrel_systools PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)"),
    ("workbench/CMakeLists.txt",
     "target_include_directories(vostrel_workbench PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})",
     "target_include_directories(vostrel_workbench PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)"),
    ("settings/CMakeLists.txt",
     "target_include_directories(vostrel_settings PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})",
     "target_include_directories(vostrel_settings PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)"),
    # These link a core library, which brings the root.
    ("app/CMakeLists.txt",
     "target_include_directories(vostrel_window PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})\n", ""),
    ("tests/support/CMakeLists.txt",
     "target_include_directories(engine_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})\n", ""),
    ("tests/support/CMakeLists.txt",
     "  target_include_directories(keyring_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})\n",
     "  target_include_directories(keyring_test_support PUBLIC ${PROJECT_SOURCE_DIR})\n"),
    ("tests/faults/CMakeLists.txt",
     "target_include_directories(fault_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})\n", ""),
    ("tests/gui/CMakeLists.txt",
     "target_include_directories(gui_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})\n", ""),
    ("tests/settings/CMakeLists.txt",
     "target_include_directories(settings_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})\n", ""),
    ("tests/windows/cross/CMakeLists.txt",
     "target_include_directories(core_tests PRIVATE ${tests}/settings)\n", ""),
    # Some benchmark programs link nothing of ours; the fuzz targets compile
    # the units they check themselves.
    ("bench/CMakeLists.txt",
     "target_include_directories(vostrel_bench_support INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})",
     "target_include_directories(vostrel_bench_support INTERFACE ${PROJECT_SOURCE_DIR})"),
    ("fuzz/CMakeLists.txt",
     "  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/systools ${PROJECT_SOURCE_DIR}/workbench\n"
     "                                             ${PROJECT_SOURCE_DIR}/settings)\n",
     "  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})\n"),
]


def tracked(root, *patterns):
    out = subprocess.run(["git", "-C", root, "ls-files", "-z", "--", *patterns], check=True,
                         capture_output=True).stdout
    return [p for p in out.decode().split("\0") if p]


def main():
    check = "--check" in sys.argv[1:]
    root = subprocess.run(["git", "rev-parse", "--show-toplevel"], check=True, capture_output=True,
                          text=True).stdout.strip()
    headers = set(tracked(root, "*.h"))
    by_name = {}
    for h in headers:
        by_name.setdefault(os.path.basename(h), []).append(h)

    problems = []
    changes = {}  # path -> new text

    def resolve(source, name):
        # As the compiler finds it today: beside the including file first,
        # then by its file name in the one folder that holds it.
        beside = os.path.normpath(os.path.join(os.path.dirname(source), name))
        if beside in headers:
            return beside
        if "/" in name:
            return None
        found = by_name.get(name, [])
        if len(found) > 1:
            problems.append(f"{source}: \"{name}\" could be any of {', '.join(sorted(found))}")
            return None
        return found[0] if found else None

    rewritten = 0
    for source in tracked(root, "*.cpp", "*.h"):
        path = os.path.join(root, source)
        with open(path, encoding="utf-8") as f:
            text = f.read()

        def rewrite(m):
            nonlocal rewritten
            target = resolve(source, m.group(2))
            if target is None or target == m.group(2):
                return m.group(0)
            rewritten += 1
            return f'{m.group(1)}"{target}"'

        new = INCLUDE.sub(rewrite, text)
        if new != text:
            changes[path] = new

    for name, old, new in CMAKE_EDITS:
        path = os.path.join(root, name)
        text = changes.get(path)
        if text is None:
            with open(path, encoding="utf-8") as f:
                text = f.read()
        if text.count(old) != 1:
            problems.append(f"{name}: expected once: {old.strip()}")
            continue
        changes[path] = text.replace(old, new)

    if problems:
        print("nothing written:", *problems, sep="\n  ", file=sys.stderr)
        return 1
    for path in sorted(changes):
        print(os.path.relpath(path, root))
        if not check:
            with open(path, "w", encoding="utf-8") as f:
                f.write(changes[path])
    print(f"{rewritten} includes in {len(changes)} files{' would change' if check else ' changed'}",
          file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
