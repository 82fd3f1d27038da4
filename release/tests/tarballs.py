#!/usr/bin/env python3
"""The Linux tarballs as a user gets them, one per architecture, against the
packaging guide's table of them: dist/ has a tarball for each row of the
table and no other, each listed in SHA256SUMS with its sum; its program is
where the README says, with the manual page, the copyright, the changelog
and the menu entry and its icon where the guide says (the manual where
man -M finds it); the program is for the processor and ABI its name says,
static, needing no library or loader, for the oldest kernel its row says,
position-independent, with stack-clash protection and a non-executable
stack as its row says, with RELRO and stack canaries; and it runs the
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

# The reader of the project's Markdown pages lives with the program's tests.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import markdown  # noqa: E402


Failure = markdown.Failure


# What a tarball's folder holds besides its program.
INSTALLED = ("share/man/man1/checkout.1", "share/doc/checkout/copyright",
             "share/doc/checkout/changelog", "share/applications/checkout.desktop",
             "share/icons/hicolor/scalable/apps/checkout.svg")


# What each of Debian's architectures is to readelf, to binutils and to
# qemu-user: the machine in the ELF header, a flag the header must have
# (the ARM ABIs differ in how they pass floating-point numbers), the
# binutils prefix and the qemu-user program (none: the machine runs it).
ARCHITECTURES = {
    "amd64": ("Advanced Micro Devices X86-64", "", "x86_64-linux-gnu", None),
    "arm64": ("AArch64", "", "aarch64-linux-gnu", "qemu-aarch64"),
    "armel": ("ARM", "soft-float ABI", "arm-linux-gnueabi", "qemu-arm"),
    "armhf": ("ARM", "hard-float ABI", "arm-linux-gnueabihf", "qemu-arm"),
    "i386": ("Intel 80386", "", "i686-linux-gnu", "qemu-i386"),
    "mips64el": ("MIPS R3000", "", "mips64el-linux-gnuabi64", "qemu-mips64el"),
    "ppc64el": ("PowerPC64", "", "powerpc64le-linux-gnu", "qemu-ppc64le"),
    "riscv64": ("RISC-V", "", "riscv64-linux-gnu", "qemu-riscv64"),
    "s390x": ("IBM S/390", "", "s390x-linux-gnu", "qemu-s390x"),
}

# Where the disassembly cannot show the canaries' check by name, with the
# reason; the recorded compiler option stands for it there.
CANARIES_UNSEEN = {
    "mips64el": "its calls go through the global offset table, so the "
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


def yes(row, column):
    if row.get(column) not in ("yes", "no"):
        raise Failure(f"the guide's row for {row['tarball']} says {row.get(column)!r} "
                      f"under {column!r}: yes or no")
    return row[column] == "yes"


def tool(name):
    path = shutil.which(name)
    if not path:
        raise Failure(f"the test needs {name}, which is not installed "
                      f"(harness/install-packages installs it)")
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


def check(arch, row, dist, version, transcripts, scratch):
    machine, flag, binutils, qemu = ARCHITECTURES[arch]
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

    readelf = tool("readelf")
    header = run(readelf, "-hW", program)
    if not re.search(rf"Machine: +{re.escape(machine)}$", header, re.M):
        raise Failure(f"{name}'s program is not for {machine}:\n{header}")
    if flag and flag not in header:
        raise Failure(f"{name}'s program does not have the {flag}:\n{header}")
    kernel = re.fullmatch(r"Linux (\d+\.\d+)", row["oldest kernel"])
    if not kernel:
        raise Failure(f"the guide's row for {name} gives no kernel as Linux X.Y")
    if not re.search(rf"OS: Linux, ABI: {re.escape(kernel.group(1))}\.0$",
                     run(readelf, "-nW", program), re.M):
        raise Failure(f"{name}'s program does not say that it runs on "
                      f"{row['oldest kernel']} and later")
    segments = run(readelf, "-lW", program)
    dynamic = run(readelf, "-dW", program)
    link = row["linked"]
    if link == "-static-pie":
        if not re.search(r"Type: +DYN", header):
            raise Failure(f"{name}'s program is not position-independent")
        if not re.search(r"Flags:.*NOW.*PIE", dynamic):
            raise Failure(f"{name}'s program has no PIE and BIND_NOW flags")
    elif link == "-static":
        if not re.search(r"Type: +EXEC", header):
            raise Failure(f"{name}'s program is not a plain static one, as the guide says")
    else:
        raise Failure(f"the guide's row for {name} says it is linked {link!r}: "
                      f"-static-pie or -static")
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
    if ("E" not in flags) != yes(row, "non-executable stack"):
        raise Failure(f"{name}'s program's stack is {flags}, "
                      f"which the guide's table does not say")

    options = run(readelf, "-p", ".GCC.command.line", program)
    if "-fstack-protector-strong" not in options:
        raise Failure(f"{name}'s program was not compiled with stack canaries")
    if ("-fstack-clash-protection" in options) != yes(row, "stack-clash protection"):
        raise Failure(f"{name}'s program's stack-clash protection is not as the "
                      f"guide's table says:{options}")
    # A static program holds the C library's canaries in any case: the
    # reading of prices, with its buffer, must have its own.
    if arch not in CANARIES_UNSEEN:
        code = run(tool(f"{binutils}-objdump"), "-d", "--no-show-raw-insn", program)
        function = re.search(r"^[0-9a-f]+ <[^>]*pricereader[^>]*do_get[^>]*>:\n(.*?)\n\n",
                             code, re.M | re.S)
        if not function or "__stack_chk_fail" not in function.group(1):
            raise Failure(f"{name}'s program has no stack canaries in its own code")

    launcher = [tool("env"), "-i"] + ([tool(qemu)] if qemu else [])
    run(transcripts, env=dict(os.environ, CHECKOUT_EXE=program,
                              CHECKOUT_LAUNCHER=" ".join(launcher)))


def main(guide, dist, version, transcripts):
    rows = table(guide, version)
    unknown = set(rows) - set(ARCHITECTURES)
    if unknown:
        raise Failure(f"the guide's table names architectures this test does not know: "
                      f"{' '.join(sorted(unknown))}")
    made = {m.group(1) for m in (re.fullmatch(rf"checkout-{re.escape(version)}-linux-(\w+)\.tar\.gz", f)
                                 for f in os.listdir(dist)) if m}
    others = [f for f in os.listdir(dist) if f.endswith(".tar.gz") and
              not re.fullmatch(rf"checkout-{re.escape(version)}-linux-\w+\.tar\.gz", f)]
    if made != set(rows) or others:
        raise Failure(f"dist/ has the tarballs for {' '.join(sorted(made))} "
                      f"{' '.join(others)}, the guide's table those for "
                      f"{' '.join(sorted(rows))}")
    listed = sums(dist)
    for arch in sorted(rows):
        file = f"checkout-{version}-linux-{arch}.tar.gz"
        with open(os.path.join(dist, file), "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        if listed.get(file) != digest:
            raise Failure(f"SHA256SUMS does not list {file} with its sum")

    failures = []
    with tempfile.TemporaryDirectory() as scratch, \
            concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        futures = {pool.submit(check, arch, rows[arch], dist, version, transcripts, scratch): arch
                   for arch in sorted(rows)}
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
