#!/usr/bin/env python3
"""The Linux tarballs as a user gets them, one per released Linux target of
cmake/targets.tsv, whose rows the packaging guide's table of the tarballs
must say too: dist/ has a tarball for each and no other, each listed in
SHA256SUMS with its sum; its program is where the README says, with the
manual page, the copyright, the changelog and the menu entry and its icon
where the guide says (the manual where man -M finds it, naming the menu
entry where the tree puts it under /usr/local); the program is
for the processor and ABI its name says, static, needing no library or
loader, for the oldest kernel its row says, linked and hardened as its row
says (position-independent or not, stack-clash protection and a
non-executable stack), with RELRO and stack canaries; and it runs the
transcript table with an empty environment, under qemu-user (the machine's
own x86-64 directly).

Usage: tarballs.py GUIDE DIST VERSION TRANSCRIPT_TEST
"""

import concurrent.futures
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile

# The reader of the project's Markdown pages lives with the program's tests,
# that of the targets with the build.
PROJECT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path[:0] = [os.path.join(PROJECT, "tests"), os.path.join(PROJECT, "cmake")]
import markdown  # noqa: E402
import targets  # noqa: E402


Failure = markdown.Failure


# What a tarball's folder holds besides its program.
INSTALLED = ("share/man/man1/checkout.1", "share/doc/checkout/copyright",
             "share/doc/checkout/changelog", "share/applications/checkout.desktop",
             "share/icons/hicolor/scalable/apps/checkout.svg")


# The released Linux targets by architecture: what each is to readelf
# (the ARM ABIs differ in how they pass floating-point numbers, which the
# ELF header's flags say), its binutils, qemu-user, and the tarball's link
# and hardening.
ARCHITECTURES = {row["arch"]: row for row in targets.rows()
                 if row["system"] == "Linux" and row["arch"] != "-"}

# What the guide's table of the tarballs says of each column of the targets.
GUIDE = {"linked": lambda row: f"-{row['link']}",
         "oldest kernel": lambda row: f"Linux {row['kernel']}",
         "stack-clash protection": lambda row: row["clash"],
         "non-executable stack": lambda row: row["nxstack"]}

# The processors, by the ELF header's machine as the table names it, where
# the disassembly cannot show the canaries' check by name, with the reason;
# the recorded compiler option stands for it there.
CANARIES_UNSEEN = {
    "MIPS R3000": "its calls go through the global offset table, so the "
                  "disassembly names no callee",
}


def table(guide, version):
    """The rows of the guide's table of the tarballs, by architecture."""
    rows = {}
    for row in markdown.table(guide, "tarball"):
        match = re.fullmatch(rf"checkout-{re.escape(version)}-linux-(\w+)\.tar\.gz",
                             row["tarball"])
        if not match:
            raise Failure(f"the guide's table of the tarballs names {row['tarball']}")
        rows[match.group(1)] = row
    return rows


def guide_agrees(rows):
    """The guide's table of the tarballs says what cmake/targets.tsv says."""
    if set(rows) != set(ARCHITECTURES):
        raise Failure(f"the guide's table of the tarballs has those for "
                      f"{' '.join(sorted(rows))}, cmake/targets.tsv releases "
                      f"{' '.join(sorted(ARCHITECTURES))}")
    for arch, row in sorted(rows.items()):
        for column, says in GUIDE.items():
            if row.get(column) != says(ARCHITECTURES[arch]):
                raise Failure(f"the guide's row for {row['tarball']} says {row.get(column)!r} "
                              f"under {column!r}, cmake/targets.tsv "
                              f"{says(ARCHITECTURES[arch])!r}")


def tool(name):
    path = shutil.which(name)
    if not path:
        raise Failure(f"the test needs {name}, which is not installed "
                      f"(harness/system/provision installs it)")
    return path


def run(*command, **options):
    done = subprocess.run(command, capture_output=True, text=True, **options)
    if done.returncode != 0:
        raise Failure(f"{' '.join(command)} failed ({done.returncode}):\n"
                      f"{done.stdout}{done.stderr}")
    return done.stdout


def sums(dist):
    listed = {}
    for line in open(os.path.join(dist, "SHA256SUMS"), encoding="utf-8"):
        digest, name = line.rstrip("\n").split("  ", 1)
        listed[name] = digest
    return listed


def check(arch, dist, version, transcripts, scratch):
    row = ARCHITECTURES[arch]
    machine, flag, binutils = row["machine"], row["flag"], row["triplet"]
    qemu = None if row["qemu"] == "-" else f"qemu-{row['qemu']}"
    name = f"checkout-{version}-linux-{arch}"
    folder = os.path.join(scratch, arch)
    with tarfile.open(os.path.join(dist, name + ".tar.gz")) as tgz:
        tgz.extractall(folder)
    # The README's command: the program is in the folder named as the tarball.
    program = os.path.join(folder, name, "bin", "checkout")
    if not os.access(program, os.X_OK):
        raise Failure(f"{name}.tar.gz has no {name}/bin/checkout")
    # The rest of an install, as the guide lists it, and the manual where
    # man looks for it.
    for part in INSTALLED:
        if not os.path.isfile(os.path.join(folder, name, part)):
            raise Failure(f"{name}.tar.gz has no {name}/{part}")
    page = run(tool("man"), "-M", os.path.join(folder, name, "share", "man"), "checkout",
               env=dict(os.environ, MANWIDTH="80"))
    if "EXIT STATUS" not in page:
        raise Failure(f"man -M {name}/share/man checkout shows no manual:\n{page}")
    # The tree is an install's under /usr/local, whose files the manual names.
    source = open(os.path.join(folder, name, "share", "man", "man1", "checkout.1"), encoding="utf-8").read()
    named = re.findall(r"^\.(?:It )?Pa (/\S*)", source, re.M)
    if named != ["/usr/local/share/applications/checkout.desktop"]:
        raise Failure(f"{name}'s manual names {named}, not /usr/local/share/applications/checkout.desktop")

    readelf = tool("readelf")
    header = run(readelf, "-hW", program)
    if not re.search(rf"Machine: +{re.escape(machine)}$", header, re.M):
        raise Failure(f"{name}'s program is not for {machine}:\n{header}")
    if flag != "-" and flag not in header:
        raise Failure(f"{name}'s program does not have the {flag}:\n{header}")
    if not re.search(rf"OS: Linux, ABI: {re.escape(row['kernel'])}\.0$",
                     run(readelf, "-nW", program), re.M):
        raise Failure(f"{name}'s program does not say that it runs on "
                      f"Linux {row['kernel']} and later")
    segments = run(readelf, "-lW", program)
    dynamic = run(readelf, "-dW", program)
    link = row["link"]
    if link == "static-pie":
        if not re.search(r"Type: +DYN", header):
            raise Failure(f"{name}'s program is not position-independent")
        if not re.search(r"Flags:.*NOW.*PIE", dynamic):
            raise Failure(f"{name}'s program has no PIE and BIND_NOW flags")
    elif link == "static":
        if not re.search(r"Type: +EXEC", header):
            raise Failure(f"{name}'s program is not a plain static one, as its row says")
    else:
        raise Failure(f"cmake/targets.tsv says that {name} is linked {link!r}: "
                      f"static-pie or static")
    if "NEEDED" in dynamic:
        raise Failure(f"{name}'s program needs a library")
    if re.search(r"^ *INTERP ", segments, re.M):
        raise Failure(f"{name}'s program needs a loader")
    if not re.search(r"^ *GNU_RELRO ", segments, re.M):
        raise Failure(f"{name}'s program has no RELRO")
    # The flags are the fields between the sizes and the alignment.
    stack = re.search(r"^ *GNU_STACK( .*)$", segments, re.M)
    if not stack:
        raise Failure(f"{name}'s program does not say whether its stack is executable")
    flags = "".join(stack.group(1).split()[5:-1])
    if ("E" not in flags) != (row["nxstack"] == "yes"):
        raise Failure(f"{name}'s program's stack is {flags}, "
                      f"which its row does not say")

    options = run(readelf, "-p", ".GCC.command.line", program)
    if "-fstack-protector-strong" not in options:
        raise Failure(f"{name}'s program was not compiled with stack canaries")
    if ("-fstack-clash-protection" in options) != (row["clash"] == "yes"):
        raise Failure(f"{name}'s program's stack-clash protection is not as its "
                      f"row says:{options}")
    # A static program holds the C library's canaries in any case: the
    # reading of prices, with its buffer, must have its own.
    if row["machine"] not in CANARIES_UNSEEN:
        code = run(tool(f"{binutils}-objdump"), "-d", "--no-show-raw-insn", program)
        function = re.search(r"^[0-9a-f]+ <[^>]*pricereader[^>]*do_get[^>]*>:\n(.*?)\n\n",
                             code, re.M | re.S)
        if not function or "__stack_chk_fail" not in function.group(1):
            raise Failure(f"{name}'s program has no stack canaries in its own code")

    launcher = [tool("env"), "-i"] + ([tool(qemu)] if qemu else [])
    run(transcripts, env=dict(os.environ, CHECKOUT_EXE=program,
                              CHECKOUT_LAUNCHER=" ".join(launcher)))


def main(guide, dist, version, transcripts):
    guide_agrees(table(guide, version))
    made = {m.group(1) for m in (re.fullmatch(rf"checkout-{re.escape(version)}-linux-(\w+)\.tar\.gz", f)
                                 for f in os.listdir(dist)) if m}
    others = [f for f in os.listdir(dist) if f.endswith(".tar.gz") and
              not re.fullmatch(rf"checkout-{re.escape(version)}-linux-\w+\.tar\.gz", f)]
    if made != set(ARCHITECTURES) or others:
        raise Failure(f"dist/ has the tarballs for {' '.join(sorted(made))} "
                      f"{' '.join(others)}, cmake/targets.tsv releases those for "
                      f"{' '.join(sorted(ARCHITECTURES))}")
    listed = sums(dist)
    for arch in sorted(ARCHITECTURES):
        file = f"checkout-{version}-linux-{arch}.tar.gz"
        with open(os.path.join(dist, file), "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        if listed.get(file) != digest:
            raise Failure(f"SHA256SUMS does not list {file} with its sum")

    failures = []
    with tempfile.TemporaryDirectory() as scratch, \
            concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        futures = {pool.submit(check, arch, dist, version, transcripts, scratch): arch
                   for arch in sorted(ARCHITECTURES)}
        for future in concurrent.futures.as_completed(futures):
            try:
                future.result()
            except Failure as failure:
                failures.append(f"{futures[future]}: {failure}")
    if failures:
        raise Failure("\n".join(sorted(failures)))


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__.strip().splitlines()[-1])
    try:
        main(*sys.argv[1:])
    except Failure as failure:
        sys.exit(f"tarballs.py: {failure}")
