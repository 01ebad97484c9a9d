# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints the target of a Windows shortcut (.lnk) and its working folder,
one a line, read as the Shell Link format lays them out: the header, the
item list (skipped), the link information with the target's local path,
then the counted strings, of which the working folder is one.

    lnk_target.py SHORTCUT.lnk
"""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR = 0x1, 0x2, 0x4, 0x8, 0x10
IS_UNICODE = 0x80
LINK_CLSID = bytes.fromhex("0114020000000000c000000000000046")


def c_string(data, start, wide):
    if wide:
        end = start
        while data[end : end + 2] != b"\0\0":
            end += 2
        return data[start:end].decode("utf-16-le")
    return data[start : data.index(b"\0", start)].decode("cp1252")


def read(data):
    size, clsid, flags = struct.unpack_from("<I16sI", data, 0)
    if size != 0x4C or clsid != LINK_CLSID:
        raise ValueError("not a shortcut")
    at = size
    if flags & HAS_ID_LIST:
        (id_list_size,) = struct.unpack_from("<H", data, at)
        at += 2 + id_list_size
    target = None
    if flags & HAS_LINK_INFO:
        info_size, header_size, info_flags, _, local_path = struct.unpack_from("<5I", data, at)
        if info_flags & 1:  # a volume and a local path
            if header_size >= 0x24:
                (local_path_wide,) = struct.unpack_from("<I", data, at + 28)
                target = c_string(data, at + local_path_wide, True)
            else:
                target = c_string(data, at + local_path, False)
        at += info_size
    strings = {}
    wide = bool(flags & IS_UNICODE)
    for flag in (HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR):
        if flags & flag:
            (count,) = struct.unpack_from("<H", data, at)
            at += 2
            length = count * (2 if wide else 1)
            strings[flag] = data[at : at + length].decode("utf-16-le" if wide else "cp1252")
            at += length
    if target is None:
        raise ValueError("the shortcut names no local target")
    return target, strings.get(HAS_WORKING_DIR, "")


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as f:
        print("\n".join(read(f.read())))
