#!/usr/bin/env python3
"""The least version of each library package that a program's symbols
need, as Debian's symbols files of those libraries give it, which
dpkg-shlibdeps reads: for each versioned symbol that the program takes from
a shared library, the version of the package that first had it, or, where
the file names not the symbol, that of its version (the entry
CXXABI_ARM_1.3.3@CXXABI_ARM_1.3.3); the highest of them for each package.
A symbol that no file names, nor its version, is an error.

With --nodes, the same for each version (GLIBCXX_3.4.29) whose symbols
the program takes, by the entry that a file has for the version itself
(GLIBCXX_3.4.29@GLIBCXX_3.4.29), as the same library of another
architecture has it: the versions of a library that no file has an entry
for are left out.  With --of PREFIX, only the symbols of the versions
whose names start with PREFIX (GCC_) count, and those that a file names
with their version (32-bit MIPS's libgcc_s has __divdi3@GLIBC_2.0).

Usage: symbolsneed.py [--nodes] [--of PREFIX] PROGRAM SYMBOLS_FILE...
       prints PACKAGE VERSION, a line each, by name
"""

import re
import subprocess
import sys


def version_key(version):
    return [int(part) for part in re.findall(r"\d+", version)]


def symbols(path):
    """The package and least version of each symbol@version of the file."""
    found, package = {}, None
    for line in open(path, encoding="utf-8"):
        if line.startswith(("|", "*", "#")) or not line.strip():
            continue
        if not line.startswith(" "):
            package = line.split()[1]
            continue
        words = line.split()
        name = re.sub(r"^\([^)]*\)", "", words[0])
        found[name] = (package, words[1])
    return found


def taken(program):
    """The versioned symbols that the program takes from shared libraries
    (a table that has more columns on some machines, as ppc64el's)."""
    table = subprocess.run(["readelf", "-W", "--dyn-syms", program], check=True,
                           capture_output=True, text=True).stdout
    return sorted(set(re.findall(r"\sUND\s+(\S+@\S+)", table)))


def main(args):
    nodes = args[:1] == ["--nodes"]
    args = args[1:] if nodes else args
    prefix = ""
    if args[:1] == ["--of"] and len(args) > 1:
        prefix, args = args[1], args[2:]
    if len(args) < 2:
        sys.exit(__doc__)
    known = {}
    for path in args[1:]:
        known.update(symbols(path))
    need = {}
    wanted = [s for s in taken(args[0]) if s.split("@")[1].startswith(prefix) or s in known]
    if nodes:
        wanted = [f"{node}@{node}" for node in sorted({s.split("@")[1] for s in wanted})]
        wanted = [node for node in wanted if node in known]
    for symbol in wanted:
        node = symbol.split("@")[1]
        entry = known.get(symbol) or known.get(f"{node}@{node}")
        if not entry:
            sys.exit(f"symbolsneed.py: no symbols file names {symbol}, nor its version, "
                     f"which {args[0]} takes")
        package, version = entry
        if package not in need or version_key(version) > version_key(need[package]):
            need[package] = version
    for package in sorted(need):
        print(package, need[package])


if __name__ == "__main__":
    main(sys.argv[1:])
