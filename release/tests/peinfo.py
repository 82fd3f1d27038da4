#!/usr/bin/env python3
"""What Windows takes from the resources of a program or an installer, where
it takes it: the version information that Explorer and Settings show, from
the RT_VERSION resource with the id 1 (the four numbers of FILEVERSION and
PRODUCTVERSION, then each of its string tables, STRINGS and the language and
code page that it is for, with each string as NAME=VALUE, and the language
and code page of each entry of its table of translations, TRANSLATION,
which Explorer looks the strings up by); the
execution level that the manifest asks for, from the RT_MANIFEST resource
with the id 1, the one that Windows reads for a program it starts (LEVEL);
and the sizes of the icon that Explorer shows, the first RT_GROUP_ICON in the
order of the resource directory, each an RT_ICON that the file holds (ICON).
A resource of the right bytes under another type or id is one that Windows
never reads, and shows nothing here.

Usage: peinfo.py FILE
"""
import re
import struct
import sys

import pefile

RT_ICON = 3
RT_GROUP_ICON = 14
RT_VERSION = 16
RT_MANIFEST = 24


def resources(pe, kind):
    """The (name or id, data of its first language) of each resource of the
    type KIND, in the order of the resource directory."""
    directory = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    for type_entry in directory.entries if directory else ():
        if type_entry.id != kind:
            continue
        for entry in type_entry.directory.entries:
            language = entry.directory.entries[0].data.struct
            yield (entry.id if entry.name is None else str(entry.name),
                   pe.get_data(language.OffsetToData, language.Size))


def first(pe, kind, wanted):
    return next((data for name, data in resources(pe, kind) if name == wanted), None)


def version(pe):
    if first(pe, RT_VERSION, 1) is None:
        return
    # pefile reads every RT_VERSION resource: with the one of id 1 there,
    # only one counts.
    if len(list(resources(pe, RT_VERSION))) != 1:
        sys.exit("peinfo.py: more than one version information")
    fixed = pe.VS_FIXEDFILEINFO[0]
    for name, most, least in (("FILEVERSION", fixed.FileVersionMS, fixed.FileVersionLS),
                              ("PRODUCTVERSION", fixed.ProductVersionMS, fixed.ProductVersionLS)):
        print(f"{name} {most >> 16}.{most & 0xFFFF}.{least >> 16}.{least & 0xFFFF}")
    for info in pe.FileInfo[0]:
        if info.Key == b"StringFileInfo":
            for table in info.StringTable:
                print(f"STRINGS {table.LangID.decode().upper()}")
                for name, value in table.entries.items():
                    print(f"{name.decode()}={value.decode()}")
        elif info.Key == b"VarFileInfo":
            for var in info.Var:
                for pair in var.entry.get(b"Translation", "").split(","):
                    language, codepage = (int(n, 16) for n in pair.split())
                    print(f"TRANSLATION {language:04X}{codepage:04X}")


def manifest(pe):
    data = first(pe, RT_MANIFEST, 1)
    if data is not None:
        level = re.search(rb'requestedExecutionLevel\s+level="([^"]*)"', data)
        if level:
            print("LEVEL", level.group(1).decode())


def icon(pe):
    groups = list(resources(pe, RT_GROUP_ICON))
    if not groups:
        return
    group = groups[0][1]
    icons = dict(resources(pe, RT_ICON))
    _, _, count = struct.unpack_from("<3H", group)
    sizes = []
    for i in range(count):
        width, = struct.unpack_from("<B", group, 6 + 14 * i)
        ident, = struct.unpack_from("<H", group, 6 + 14 * i + 12)
        if ident in icons:
            sizes.append(str(width or 256))
    print("ICON", " ".join(sizes))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: peinfo.py FILE")
    try:
        pe = pefile.PE(sys.argv[1])
    except pefile.PEFormatError as error:
        sys.exit(f"peinfo.py: {sys.argv[1]}: {error}")
    version(pe)
    manifest(pe)
    icon(pe)


if __name__ == "__main__":
    main()
