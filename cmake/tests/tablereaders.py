#!/usr/bin/env python3
"""The three readers of the table of targets, cmake/targets.sh for the
shell, cmake/targets.cmake for CMake and cmake/targets.py for Python, asked
the same questions of the project's table and of tables made to fail: they
must give the same answers, and fail alike where the table has no such
column, no such row, or a row whose cells are not its header's.

Usage: tablereaders.py PROJECT CMAKE"""

import os
import shutil
import subprocess
import sys
import tempfile

# Questions: a column, and the conditions that its rows must meet.
QUESTIONS = [
    ("target",),
    ("arch", "system=Linux"),
    ("qemu", "system=Linux", "qemu!=-"),
    ("installs", "arch=arm64"),
    ("title", "target=default"),
    ("emachine", "endian=big"),
]
# Tables made to fail, with the question that each must fail on.
BROKEN = {
    "no such column": ("target\tarch\na\tx\n", ("qemu",)),
    "no such row": ("target\tarch\na\tx\n", ("target", "arch=y")),
    "a row short of a cell": ("target\tarch\na\tx\nb\n", ("target",)),
    "a row with a cell more": ("target\tarch\na\tx\tz\n", ("arch",)),
}


def shell(folder, question):
    script = '. "$0/cmake/targets.sh" && targets "$@"'
    done = subprocess.run(["sh", "-c", script, folder, *question], capture_output=True, text=True,
                          env=dict(os.environ, targets_project=folder))
    return done.returncode == 0, done.stdout.rstrip("\n").split(" ") if done.returncode == 0 else done.stderr


def cmake(folder, question):
    arguments = " ".join(f'"{word}"' for word in question)
    script = os.path.join(folder, "question.cmake")
    with open(script, "w", encoding="utf-8") as out:
        out.write(f'include("{folder}/cmake/targets.cmake")\n'
                  f"checkout_targets(answer {arguments})\n"
                  'string(REPLACE ";" "\\n" answer "${answer}")\n'
                  'message("${answer}")\n')
    done = subprocess.run([CMAKE, "-P", script], capture_output=True, text=True)
    # message() writes to standard error.
    return done.returncode == 0, done.stderr.rstrip("\n").split("\n") if done.returncode == 0 else done.stderr


def python(folder, question):
    done = subprocess.run([sys.executable, "-c",
                           "import sys; sys.path.insert(0, sys.argv[1] + '/cmake'); import targets\n"
                           "print('\\n'.join(targets.select(*sys.argv[2:])))", folder, *question],
                          capture_output=True, text=True)
    return done.returncode == 0, done.stdout.rstrip("\n").split("\n") if done.returncode == 0 else done.stderr


CMAKE = "cmake"
READERS = {"cmake/targets.sh": shell, "cmake/targets.cmake": cmake, "cmake/targets.py": python}


def folder_with(project, table, scratch, name):
    folder = os.path.join(scratch, name.replace(" ", "-"))
    os.makedirs(os.path.join(folder, "cmake"))
    os.makedirs(os.path.join(folder, "harness"))
    for reader in ("cmake/targets.cmake", "cmake/targets.py", "cmake/targets.sh"):
        shutil.copy(os.path.join(project, reader), os.path.join(folder, reader))
    with open(os.path.join(folder, "cmake", "targets.tsv"), "w", encoding="utf-8") as out:
        out.write(table)
    return folder


def main(project):
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        table = open(os.path.join(project, "cmake", "targets.tsv"), encoding="utf-8").read()
        ours = folder_with(project, table, scratch, "project")
        for question in QUESTIONS:
            answers = {name: reader(ours, question) for name, reader in READERS.items()}
            shown = "; ".join(f"{name}: {answer}" for name, answer in answers.items())
            # The shell's answer is its cells apart by spaces, whatever a
            # cell holds.
            words = {name: " ".join(answer) if ok else None for name, (ok, answer) in answers.items()}
            if not all(ok for ok, _ in answers.values()) or len(set(words.values())) != 1:
                failures.append(f"{' '.join(question)}: the readers differ: {shown}")
        for case, (broken, question) in BROKEN.items():
            folder = folder_with(project, broken, scratch, case)
            for name, reader in READERS.items():
                ok, answer = reader(folder, question)
                if ok:
                    failures.append(f"{case}: {name} answered {' '.join(question)} with {answer}")
    for failure in failures:
        print(f"tablereaders: {failure}", file=sys.stderr)
    if not failures:
        print(f"tablereaders: the three readers agree on {len(QUESTIONS)} questions "
              f"and fail on {len(BROKEN)} broken tables")
    return 1 if failures else 0


if __name__ == "__main__":
    CMAKE = sys.argv[2]
    sys.exit(main(sys.argv[1]))
