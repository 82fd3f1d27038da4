#!/usr/bin/env python3
"""Builds the web page, one file that opens from a file as from a web
server and fetches nothing: the template with the terminal's style and
script (xterm.js and its fit addon, from NODE_MODULES), the page's script,
the program in base64 and the icon as data, and a content security policy
that allows just those scripts, by their hashes, and no request at all.

Usage: page.py TEMPLATE SCRIPT PROGRAM ICON NODE_MODULES VERSION OUTPUT
"""

import base64
import hashlib
import os
import re
import sys


def library(path):
    """A script of the npm registry's, without the comment that would have
    a browser's developer tools fetch its source map."""
    text = open(path, encoding="utf-8").read()
    return re.sub(r"\n//# sourceMappingURL=\S+\s*$", "\n", text)


def inline(name, text):
    """TEXT, which must not end the element it goes in."""
    if re.search(r"</script|<!--|</style", text, re.I):
        sys.exit(f"page.py: {name} holds text that would end its element early")
    return text


def sha256(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode() + "'"


def main(args):
    if len(args) != 7:
        sys.exit(__doc__)
    template, script, program, icon, modules, version, output = args
    xterm = os.path.join(modules, "@xterm", "xterm")
    fit = os.path.join(modules, "@xterm", "addon-fit")
    scripts = {
        "terminal": library(os.path.join(xterm, "lib", "xterm.js")),
        "fit": library(os.path.join(fit, "lib", "addon-fit.js")),
        "page": open(script, encoding="utf-8").read(),
    }
    # The terminal writes styles of its own into the page as it draws.
    policy = ("default-src 'none'; script-src " + " ".join(sha256(s) for s in scripts.values())
              + " 'wasm-unsafe-eval'; style-src 'unsafe-inline'; img-src data:")
    fields = {
        "policy": policy,
        "icon": "data:image/svg+xml;base64," + base64.b64encode(open(icon, "rb").read()).decode(),
        "terminalstyle": open(os.path.join(xterm, "css", "xterm.css"), encoding="utf-8").read(),
        "program": base64.b64encode(open(program, "rb").read()).decode(),
        "version": version,
        **{name: inline(name, text) for name, text in scripts.items()},
    }
    page = open(template, encoding="utf-8").read()
    names = re.findall(r"@(\w+)@", page)
    if sorted(names) != sorted(fields):
        sys.exit(f"page.py: {template} has the fields {' '.join(names)}, "
                 f"not {' '.join(fields)}")
    # One pass, so that no field's text is read for fields in its turn.
    page = re.sub(r"@(\w+)@", lambda m: fields[m.group(1)], page)
    with open(output, "w", encoding="utf-8", newline="\n") as f:
        f.write(page)


if __name__ == "__main__":
    main(sys.argv[1:])
