#!/usr/bin/env python3
"""Writes CMakePresets.json: the presets written by hand in cmake/presets.json,
and in each list the presets of every target of cmake/targets.tsv where it
has the string "targets" (the test builds, from the native build's, which
are written by hand, on) and "releases" (the release builds: the tarballs'
programs in the order of their names, then the Windows packages' and the
web page's).

  presets.py           writes CMakePresets.json
  presets.py --check   fails, with the difference, where the project's
                       CMakePresets.json is not what it would write
"""

import difflib
import json
import os
import sys

import targets

HERE = os.path.dirname(os.path.abspath(__file__))
PRESETS = os.path.join(HERE, "..", "CMakePresets.json")
TOOLCHAIN = "${sourceDir}/cmake/toolchain.cmake"
RUNS = {"here": "here", "qemu": "under qemu-user", "wine": "under Wine", "node": "under Node's WASI"}


def variable(configure, name, preset):
    """The cache variable NAME of PRESET as it inherits it, or None."""
    own = configure[preset].get("cacheVariables", {})
    if name in own:
        return own[name]
    parents = configure[preset].get("inherits", [])
    for parent in [parents] if isinstance(parents, str) else parents:
        found = variable(configure, name, parent)
        if found is not None:
            return found
    return None


def toolchain(row):
    """What makes a preset build for ROW, where it needs a toolchain."""
    if row["toolchain"] == "-":
        return {}
    return {"toolchainFile": TOOLCHAIN, "cacheVariables": {"CHECKOUT_TARGET": row["target"]}}


def tests(row, configure):
    """The presets of ROW's test build, by kind."""
    name, title = row["target"], row["title"]
    parent = {"Windows": "windows", "WASI": "web"}.get(row["system"], "cross")
    hardened = ", hardened as released" if variable(configure, "CHECKOUT_HARDEN", parent) == "ON" else ""
    runs = RUNS[row["runs"]]
    if row["runs"] == "here" and row["qemu"] != "-":
        runs += ", or under qemu-user where the kernel cannot run them"
    return {
        "configurePresets": {
            "name": name, "inherits": parent, "displayName": title,
            "description": f"{title}, with the tests that every target runs{hardened}, "
                           f"run {runs}.",
            **toolchain(row)},
        "buildPresets": {"name": name, "displayName": title, "configurePreset": name},
        "testPresets": {"name": name, "inherits": "base", "configurePreset": name,
                        "displayName": title},
        "workflowPresets": {
            "name": name, "displayName": f"{title} build and tests",
            "description": "Builds for this target and runs its tests; the native build "
                           "(build-default) must be built first.",
            "steps": [{"type": kind, "name": name} for kind in ("configure", "build", "test")]},
    }


def release(row, configure):
    """The presets of ROW's release build, by kind."""
    if row["system"] == "Windows":
        name, parent = f"release-{row['target']}", "release-windows"
        title = (f"Release: the {row['arch']} packages' program, hardened, "
                 f"{variable(configure, 'CHECKOUT_LINK', parent)}")
    elif row["system"] == "WASI":
        name, parent = f"release-{row['target']}", "release-web"
        title = "Release: the web page and its program"
    else:
        name, parent = f"release-tarball-{row['arch']}", f"release-tarball-{row['link']}"
        title = (f"Release: the linux-{row['arch']} tarball's program, hardened, "
                 f"{variable(configure, 'CHECKOUT_LINK', parent)}")
    return {
        "configurePresets": {"name": name, "inherits": parent, "displayName": title,
                             **toolchain(row)},
        "buildPresets": {"name": name, "displayName": title, "configurePreset": name},
    }


def presets():
    written = json.load(open(os.path.join(HERE, "presets.json"), encoding="utf-8"))
    configure = {p["name"]: p for p in written["configurePresets"] if isinstance(p, dict)}
    rows = targets.rows()
    made = {
        "targets": [tests(row, configure) for row in rows if row["toolchain"] != "-"],
        "releases": sorted((release(row, configure) for row in rows
                            if row["system"] == "Linux" and row["arch"] != "-"),
                           key=lambda r: r["configurePresets"]["name"])
        + [release(row, configure) for row in rows
           if row["system"] != "Linux" and row["arch"] != "-"],
    }
    for kind in ("configurePresets", "buildPresets", "testPresets", "workflowPresets"):
        presets = []
        for preset in written[kind]:
            if isinstance(preset, str):
                presets += [kinds[kind] for kinds in made[preset] if kind in kinds]
            else:
                presets.append(preset)
        written[kind] = presets
    return json.dumps(written, indent=2, ensure_ascii=False) + "\n"


def main(args):
    if args not in ([], ["--check"]):
        sys.exit(__doc__)
    text = presets()
    if not args:
        with open(PRESETS, "w", encoding="utf-8") as f:
            f.write(text)
        return
    committed = open(PRESETS, encoding="utf-8").read()
    if committed != text:
        sys.stdout.writelines(difflib.unified_diff(
            committed.splitlines(True), text.splitlines(True),
            "CMakePresets.json", "what cmake/presets.py writes"))
        sys.exit("presets.py: CMakePresets.json is not what cmake/presets.py writes "
                 "from cmake/presets.json and cmake/targets.tsv: run it")


if __name__ == "__main__":
    main(sys.argv[1:])
