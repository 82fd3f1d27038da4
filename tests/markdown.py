#!/usr/bin/env python3
"""Reads what the tests take from the project's Markdown pages.

  markdown.py table FILE COLUMN   the rows of the table whose first column
                                  is headed COLUMN, one line each, its
                                  cells apart by tabs, without backticks
  markdown.py block FILE HEADING  the first fenced block under the heading
                                  HEADING (any level), before the next one
  markdown.py pages README [CTEST BUILD]
                                  every link of README and of the pages in
                                  docs/ beside it leads to a file, and to a
                                  heading of it where it names one; README
                                  links every page in docs/; and the testing
                                  guide's table of the targets has a row for
                                  each of cmake/targets.tsv but the native
                                  build, in its order, that says what it
                                  runs under; and it and the README give
                                  the number of the targets; the lists of
                                  architectures in the pages name those that
                                  the table gives; with the
                                  native build BUILD, the guide's list of
                                  the tests of the whole suite and of the
                                  quick check name the tests that CTEST
                                  finds there; and the README's Where things
                                  are names each folder at the project's top
                                  and each room of harness/, and no folder
                                  that git neither has nor ignores

It fails when FILE has no such table or block, so that a page that lost
what a test reads fails the test rather than passing it on nothing.
"""

import functools
import glob
import json
import os
import re
import subprocess
import sys

# The table of the targets lives with the build.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cmake"))
import targets  # noqa: E402

# How the testing guide says what runs a target's tests, by its runs.
RUNS = {"here": "the machine", "qemu": "qemu-user", "wine": "Wine", "node": "Node"}


class Failure(Exception):
    pass


def cells(line):
    return [c.strip().strip("`") for c in line.strip().strip("|").split("|")]


def table(path, column):
    """The rows of the first table whose first column is headed COLUMN, as
    dicts by heading."""
    rows, headings = [], None
    for line in open(path, encoding="utf-8"):
        if not line.startswith("|"):
            if rows:
                break
            headings = None
        elif headings is None:
            headings = cells(line) if cells(line)[0] == column else []
        elif headings and not set(line.strip()) <= set("|-"):
            rows.append(dict(zip(headings, cells(line))))
    if not rows:
        raise Failure(f"{path} has no table headed {column!r}")
    return rows


def block(path, heading):
    """The lines of the first fenced block under HEADING."""
    lines, under, inside = [], False, False
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if inside:
            if line == "```":
                return lines
            lines.append(line)
        elif line.startswith("#"):
            under = line.lstrip("#").strip() == heading
        elif under and line.startswith("```"):
            inside = True
    raise Failure(f"{path} has no block under the heading {heading!r}")


def anchor(heading):
    """The anchor that GitHub gives a heading."""
    return re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-")


@functools.lru_cache(maxsize=None)
def anchors(path):
    return {anchor(line.lstrip("#")) for line in open(path, encoding="utf-8")
            if re.match(r"#+ ", line)}


def pages(readme):
    """The links of README and of its docs/ pages, each checked."""
    docs = sorted(glob.glob(os.path.join(os.path.dirname(readme), "docs", "*.md")))
    linked = set()
    for page in [readme] + docs:
        text = re.sub(r"```.*?```", "", open(page, encoding="utf-8").read(), flags=re.S)
        for target in re.findall(r"\]\(([^)\s]+)\)", text):
            if re.match(r"[a-z]+:", target):
                continue
            name, _, part = target.partition("#")
            path = os.path.normpath(os.path.join(os.path.dirname(page), name)) if name else page
            if not os.path.exists(path):
                raise Failure(f"{page} links {target}, which is no file")
            if part and part not in anchors(path):
                raise Failure(f"{page} links {target}, which is no heading of {path}")
            if page == readme:
                linked.add(path)
    for page in docs:
        if os.path.normpath(page) not in linked:
            raise Failure(f"{readme} does not link {page}")
    testing_targets(os.path.join(os.path.dirname(readme), "docs", "testing.md"))
    architectures(readme)
    rooms(readme)


def rooms(readme):
    """The folders that README's "Where things are" names against the
    project's: each folder at its top and each room of harness/, as git
    lists their files, is named there, and each folder named there is one
    that git lists or one that it ignores, which the builds make (dist/)."""
    project = os.path.dirname(os.path.abspath(readme))
    text = re.search(r"^## Where things are\n(.*?)(?=^## |\Z)",
                     open(readme, encoding="utf-8").read(), flags=re.S | re.M)
    if not text:
        raise Failure(f"{readme} has no section Where things are")
    named = set(re.findall(r"`([A-Za-z0-9._-]+(?:/[A-Za-z0-9._-]+)*)/`", text.group(1)))
    files = subprocess.run(["git", "-C", project, "ls-files", "--cached", "--others", "--exclude-standard"],
                           check=True, capture_output=True, text=True).stdout.split()
    listed = {"/".join(file.split("/")[:n]) for file in files for n in range(1, file.count("/") + 1)}
    rooms = {folder for folder in listed
             if "/" not in folder or folder.startswith("harness/") and folder.count("/") == 1}
    unnamed = sorted(rooms - named)
    if unnamed:
        raise Failure(f"{readme}'s Where things are does not name {' '.join(unnamed)}")
    for folder in sorted(named - listed):
        if subprocess.run(["git", "-C", project, "check-ignore", "-q", folder + "/"]).returncode != 0:
            raise Failure(f"{readme}'s Where things are names {folder}/, which is no folder of the project's")


def areas(ctest, build):
    """The areas of the tests that CTest finds in BUILD: a test program's
    name without _test, or the test's own name up to its first dot."""
    found = json.loads(subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"],
                                      check=True, capture_output=True, text=True).stdout)
    names = set()
    for test in found["tests"]:
        program = os.path.basename((test.get("command") or [""])[0])
        names.add(program[:-len("_test")] if program.endswith("_test") else test["name"].split(".")[0])
    return names


def testing_tests(guide, ctest, build):
    """The testing guide's lists of the native build's tests against what
    CTest runs: every test in the whole suite's, all but the package tests
    in the quick check's."""
    text = open(guide, encoding="utf-8").read()
    suite = re.search(r"the\s+whole suite runs:\n\n((?:- .*\n(?:  .*\n)*)+)", text)
    if not suite:
        raise Failure(f"{guide} has no list of the tests that the whole suite runs")
    listed = set(re.findall(r"^- ([a-z]+):", suite.group(1), flags=re.M))
    quick = re.search(r"and runs the ([a-z, ]+) tests\s+with", text.replace("\n", " "))
    if not quick:
        raise Failure(f"{guide} does not say which tests the quick check runs")
    named = set(re.split(r", (?:and )?| and ", quick.group(1)))
    run = areas(ctest, build)
    if listed != run:
        raise Failure(f"{guide}'s list of the whole suite's tests has {' '.join(sorted(listed))}; "
                      f"CTest runs {' '.join(sorted(run))}")
    if named != run - {"packages"}:
        raise Failure(f"{guide} says that the quick check runs {' '.join(sorted(named))}; "
                      f"CTest runs {' '.join(sorted(run - {'packages'}))}")


NUMBERS = ["no", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
           "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen",
           "eighteen", "nineteen", "twenty"]


def prose(path):
    """The page's text with its lines joined, as a reader sees it."""
    return re.sub(r"\s+", " ", open(path, encoding="utf-8").read())


def counted(path, text, count, what):
    """That the page says TEXT with the number COUNT in words where it says {}."""
    said = text.format(NUMBERS[count] if count < len(NUMBERS) else count)
    if said not in prose(path):
        raise Failure(f"{path} does not say {said!r}: cmake/targets.tsv has {count} {what}")


def testing_targets(guide):
    """The testing guide's table of the targets against cmake/targets.tsv,
    and the number of targets that it and the README give."""
    rows = table(guide, "target")
    others = [row for row in targets.rows() if row["toolchain"] != "-"]
    counted(guide, "also run on {} more targets", len(others), "targets beside the native build")
    readme = os.path.normpath(os.path.join(os.path.dirname(guide), "..", "README.md"))
    counted(readme, "its tests for {} targets", len(targets.rows()), "targets")
    if [row.get("preset") for row in rows] != [row["target"] for row in others]:
        raise Failure(f"{guide}'s table of the targets has the presets "
                      f"{' '.join(str(row.get('preset')) for row in rows)}, "
                      f"cmake/targets.tsv {' '.join(row['target'] for row in others)}")
    for row, target in zip(rows, others):
        if not row.get("runs under", "").startswith(RUNS[target["runs"]]):
            raise Failure(f"{guide} says that {row['preset']} runs under "
                          f"{row.get('runs under')!r}, cmake/targets.tsv {RUNS[target['runs']]!r}")


def same_list(path, pattern, want, what):
    """That the list of words that PATTERN's group finds in the page, in
    any order, is WANT."""
    match = re.search(pattern, prose(path))
    if not match:
        raise Failure(f"{path} no longer lists {what}")
    said = set(re.findall(r"[\w-]+", match.group(1))) - {"and"}
    if said != set(want):
        raise Failure(f"{path} lists {' '.join(sorted(said))} as {what}, "
                      f"cmake/targets.tsv {' '.join(sorted(want))}")


def architectures(readme):
    """The pages' lists of architectures against cmake/targets.tsv: the
    released ones of Linux beside the native, the targets of Debian's cross
    compilers, and those whose .deb a test installs in a root under
    qemu-user."""
    rows = [row for row in targets.rows() if row["system"] == "Linux"]
    released = [row["arch"] for row in rows if row["arch"] != "-" and row["toolchain"] != "-"]
    docs = os.path.join(os.path.dirname(readme), "docs")
    same_list(readme, r"tarball named with its Debian architecture \(([^;]*);", released,
           "the tarballs' architectures")
    same_list(os.path.join(docs, "packaging.md"), r"<architecture>\.deb` for ([^|]*)\|", released,
           "the .debs' architectures")
    same_list(readme, r"cross compilers for (.*?) Linux and for Windows",
           [row["target"].removeprefix("linux-") for row in rows if row["toolchain"] == "gcc"],
           "the Linux targets of Debian's cross compilers")
    same_list(os.path.join(docs, "testing.md"), r"there the programs of (.*?), which the tests run in roots",
           [row["arch"] for row in rows if row["runs"] == "qemu" and row["installs"] != "-"],
           "the architectures of the roots that qemu-user runs")


def main(args):
    if not (len(args) == 3 and args[0] in ("table", "block")
            or len(args) in (2, 4) and args[0] == "pages"):
        sys.exit(__doc__)
    try:
        if args[0] == "table":
            for row in table(args[1], args[2]):
                print("\t".join(row.values()))
        elif args[0] == "block":
            print("\n".join(block(args[1], args[2])))
        else:
            pages(args[1])
            if len(args) == 4:
                testing_tests(os.path.join(os.path.dirname(args[1]), "docs", "testing.md"), args[2], args[3])
    except (Failure, OSError, subprocess.CalledProcessError) as e:
        sys.exit(f"markdown.py: {e}")


if __name__ == "__main__":
    main(sys.argv[1:])
