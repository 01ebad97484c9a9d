# SPDX-License-Identifier: GPL-3.0-or-later
"""The Windows zip as a Windows loader sees it, read with pefile on Linux.

    package_check.py ZIP SYSTEM_DLL_DIR SETUP

Vostrel.exe: a GUI program for the zip's Windows (-win32: PE32 for x86,
-win64: PE32+ for x64) whose version resource says 1.0.0.0 and whose
manifest asks for common controls 6, "asInvoker" and per-monitor DPI
awareness (v2). The DLLs: every file is of the same machine, every DLL that
a file of the zip imports is in the zip or is one of Windows' own (SYSTEM_DLL_DIR: Wine's DLLs of that
bitness), and every DLL of the zip is imported by the program or by a DLL
it loads; the plugins are the windows platform and the native style,
nothing else; no file carries a symbol table or debugging sections; and
beside the program are Vostrel's GPL and, for every DLL and for each part
built into the program (BUILT_IN), the licence of the part it belongs to
(LICENCES), with the texts that licence needs. The
installer SETUP: a 32-bit GUI program (so that the 64-bit one can tell a
32-bit Windows that it is the wrong one) whose manifest asks for no
elevation ("asInvoker") and whose version resource says 1.0.0.0.
"""
import os
import sys
import tempfile
import unittest
import zipfile
from xml.etree import ElementTree

import pefile

ZIP, SYSTEM_DLLS, SETUP = sys.argv[1], sys.argv[2], sys.argv[3]
del sys.argv[1:4]
MACHINE, MAGIC = {
    "win32": ("IMAGE_FILE_MACHINE_I386", pefile.OPTIONAL_HEADER_MAGIC_PE),
    "win64": ("IMAGE_FILE_MACHINE_AMD64", pefile.OPTIONAL_HEADER_MAGIC_PE_PLUS),
}[ZIP[: -len(".zip")].rsplit("-", 1)[1]]

# Each DLL that may be shipped, by the file in licenses/ that gives its
# licence; each licence file by phrases its texts must hold. A DLL missing
# here fails the check: nothing is shipped without its licence.
GPL3 = ("GNU GENERAL PUBLIC LICENSE", "Version 3, 29 June 2007")
LICENCE_TEXTS = {
    "Qt.txt": GPL3 + ("GNU LESSER GENERAL PUBLIC LICENSE", "snapshot.debian.org/package/qt6-base/",
                      "License: Zlib", "License: FTL"),
    "Qt-Charts.txt": GPL3 + ("snapshot.debian.org/package/qt6-charts/",),
    "QScintilla.txt": GPL3 + ("snapshot.debian.org/package/qscintilla2/", "Riverbank Computing"),
    "MinGW-runtime.txt": ("GCC RUNTIME LIBRARY EXCEPTION", "Version 3.1, 31 March 2009"),
    "winpthreads.txt": ("Files: mingw-w64-libraries/winpthreads/*", "Permission is hereby granted",
                        "Lockless Inc."),
    "nlohmann-json.txt": ("Niels Lohmann", "Permission is hereby granted"),
    "libxlsxwriter.txt": ("John McNamara", "License:   BSD-2-Clause", "Mozilla Public License Version 2.0",
                          "snapshot.debian.org/package/libxlsxwriter/", "Jean-loup Gailly"),
}
# Parts built into Vostrel.exe, each known by text that its code puts there.
BUILT_IN = {
    b"[json.exception.": "nlohmann-json.txt",
    b"docProps/app.xml": "libxlsxwriter.txt",
}
# The program's own modules, which it loads when first needed (nothing
# imports them), under Vostrel's own licence.
MODULES = {"vostrel_chart.dll"}
LICENCES = {
    "qt6core.dll": "Qt.txt",
    "qt6gui.dll": "Qt.txt",
    "qt6widgets.dll": "Qt.txt",
    "qt6printsupport.dll": "Qt.txt",
    "platforms/qwindows.dll": "Qt.txt",
    "styles/qwindowsvistastyle.dll": "Qt.txt",
    "qt6charts.dll": "Qt-Charts.txt",
    "qscintilla2_qt6.dll": "QScintilla.txt",
    "libgcc_s_dw2-1.dll": "MinGW-runtime.txt",
    "libgcc_s_seh-1.dll": "MinGW-runtime.txt",
    "libstdc++-6.dll": "MinGW-runtime.txt",
    "libwinpthread-1.dll": "winpthreads.txt",
}


def section_names(pe):
    """The sections' names; a name longer than 8 characters ("/4") is read
    from the string table after the symbol table, as .debug_info is."""
    strings = pe.FILE_HEADER.PointerToSymbolTable + 18 * pe.FILE_HEADER.NumberOfSymbols
    names = []
    for section in pe.sections:
        name = section.Name.rstrip(b"\0").decode()
        if name.startswith("/") and pe.FILE_HEADER.PointerToSymbolTable:
            start = strings + int(name[1:])
            name = pe.__data__[start : pe.__data__.find(b"\0", start)].decode()
        names.append(name)
    return names


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        with zipfile.ZipFile(ZIP) as z:
            z.extractall(cls.tmp.name)
        (top,) = os.listdir(cls.tmp.name)
        assert top == os.path.basename(ZIP)[: -len(".zip")], f"the zip's folder is {top}"
        cls.root = os.path.join(cls.tmp.name, top)
        everything = sorted(os.path.relpath(os.path.join(d, f), cls.root).replace(os.sep, "/")
                            for d, _, fs in os.walk(cls.root) for f in fs)
        cls.licences = [f for f in everything if f == "LICENSE.txt" or f.startswith("licenses/")]
        cls.files = [f for f in everything if f not in cls.licences]
        cls.exe = pefile.PE(os.path.join(cls.root, "Vostrel.exe"))

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_program_is_a_windows_gui_program_of_the_zips_bitness(self):
        self.assertEqual(self.exe.OPTIONAL_HEADER.Subsystem, pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"])
        for relpath in self.files:
            with self.subTest(relpath):
                pe = pefile.PE(os.path.join(self.root, relpath), fast_load=True)
                self.assertEqual(pe.FILE_HEADER.Machine, pefile.MACHINE_TYPE[MACHINE])
                self.assertEqual(pe.OPTIONAL_HEADER.Magic, MAGIC)

    def test_every_file_is_stripped(self):
        for relpath in self.files:
            with self.subTest(relpath):
                pe = pefile.PE(os.path.join(self.root, relpath), fast_load=True)
                self.assertEqual(pe.FILE_HEADER.NumberOfSymbols, 0, "a COFF symbol table")
                self.assertEqual([n for n in section_names(pe) if n.startswith(".debug")], [])

    def test_version_resource(self):
        fixed = self.exe.VS_FIXEDFILEINFO[0]
        for ms, ls in ((fixed.FileVersionMS, fixed.FileVersionLS), (fixed.ProductVersionMS, fixed.ProductVersionLS)):
            self.assertEqual((ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF), (1, 0, 0, 0))
        strings = {}
        for info in self.exe.FileInfo[0]:
            if info.Key == b"StringFileInfo":
                for table in info.StringTable:
                    strings.update(table.entries)
        self.assertEqual(strings[b"FileVersion"], b"1.0.0.0")
        self.assertEqual(strings[b"ProductVersion"], b"1.0.0.0")
        self.assertEqual(strings[b"OriginalFilename"], b"Vostrel.exe")

    def manifest(self, pe):
        manifests = [e for e in pe.DIRECTORY_ENTRY_RESOURCE.entries
                     if e.id == pefile.RESOURCE_TYPE["RT_MANIFEST"]]
        self.assertEqual(len(manifests), 1)
        (name,) = manifests[0].directory.entries
        self.assertEqual(name.id, 1)  # CREATEPROCESS_MANIFEST_RESOURCE_ID
        data = name.directory.entries[0].data.struct
        return pe.get_data(data.OffsetToData, data.Size).decode("utf-8")

    def test_manifest(self):
        text = self.manifest(self.exe)
        self.assertIn('level="asInvoker"', text)
        self.assertIn('name="Microsoft.Windows.Common-Controls" version="6.0.0.0"', text)
        # Per-monitor DPI awareness, v2 where Windows knows it (10 from 1703),
        # the first form before: moved to a screen of another density, the
        # window is drawn again at that density rather than stretched.
        root = ElementTree.fromstring(text)
        settings = "{http://schemas.microsoft.com/SMI/%s/WindowsSettings}%s"
        self.assertEqual([e.text for e in root.iter(settings % ("2016", "dpiAwareness"))], ["PerMonitorV2"])
        self.assertEqual([e.text for e in root.iter(settings % ("2005", "dpiAware"))], ["true/pm"])

    def test_installer(self):
        setup = pefile.PE(SETUP)
        self.assertEqual(setup.FILE_HEADER.Machine, pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"])
        self.assertEqual(setup.OPTIONAL_HEADER.Subsystem, pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"])
        self.assertIn('level="asInvoker"', self.manifest(setup))
        fixed = setup.VS_FIXEDFILEINFO[0]
        ms, ls = fixed.FileVersionMS, fixed.FileVersionLS
        self.assertEqual((ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF), (1, 0, 0, 0))

    def imports(self, relpath):
        pe = pefile.PE(os.path.join(self.root, relpath), fast_load=True)
        pe.parse_data_directories([pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IMPORT"]])
        return {entry.dll.decode().lower() for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])}

    def test_exactly_the_dlls_it_loads(self):
        system = {f.lower() for f in os.listdir(SYSTEM_DLLS)}
        shipped = {f.lower(): f for f in self.files if "/" not in f and f.lower().endswith(".dll")}
        plugins = [f for f in self.files if "/" in f]
        self.assertEqual(plugins, ["platforms/qwindows.dll", "styles/qwindowsvistastyle.dll"])
        self.assertEqual(set(self.files) - set(shipped.values()) - set(plugins), {"Vostrel.exe"})
        modules = [shipped[m] for m in MODULES if m in shipped]
        loaded, todo = set(m.lower() for m in modules), ["Vostrel.exe"] + modules + plugins
        while todo:
            relpath = todo.pop()
            for dll in self.imports(relpath):
                if dll in shipped:
                    if dll not in loaded:
                        loaded.add(dll)
                        todo.append(shipped[dll])
                # api-ms-win-*: API set names, which the loader maps to Windows' DLLs.
                elif not dll.startswith("api-ms-win-") and dll not in system:
                    self.fail(f"{relpath} imports {dll}: neither in the zip nor Windows' own")
        self.assertEqual(loaded, set(shipped), "DLLs in the zip that nothing loads")

    def read(self, relpath):
        with open(os.path.join(self.root, relpath), encoding="utf-8") as f:
            return f.read()

    def test_every_dll_with_its_licence(self):
        self.assertIn("LICENSE.txt", self.licences)
        self.assertIn("GNU GENERAL PUBLIC LICENSE", self.read("LICENSE.txt"))
        needed = set()
        for relpath in self.files:
            if relpath.lower().endswith(".dll") and relpath.lower() not in MODULES:
                with self.subTest(relpath):
                    self.assertIn(relpath.lower(), LICENCES, "a DLL without a known licence")
                    needed.add(LICENCES[relpath.lower()])
        with open(os.path.join(self.root, "Vostrel.exe"), "rb") as f:
            program = f.read()
        needed |= {name for marker, name in BUILT_IN.items() if marker in program}
        shipped = {f[len("licenses/"):] for f in self.licences if f != "LICENSE.txt"}
        self.assertLessEqual(needed, shipped, "the licences of what is shipped")
        self.assertLessEqual(shipped, set(LICENCE_TEXTS), "licence files of parts unknown here")
        for name in shipped:
            text = self.read("licenses/" + name)
            for phrase in LICENCE_TEXTS[name]:
                with self.subTest(name, phrase=phrase):
                    self.assertIn(phrase, text)
            self.assertNotIn("@VOSTREL_", text, "a placeholder left in the note")


if __name__ == "__main__":
    unittest.main(verbosity=2)
