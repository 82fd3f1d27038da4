"""The table of the build targets, cmake/targets.tsv, for the Python tools:
rows() gives its rows, each a dict by column, in the table's order."""

import os

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "targets.tsv")


def rows(table=TABLE):
    header, found = None, []
    for number, line in enumerate(open(table, encoding="utf-8"), 1):
        if not line.strip() or line.startswith("#"):
            continue
        cells = line.rstrip("\n").split("\t")
        if header is None:
            header = cells
        elif len(cells) != len(header):
            raise ValueError(f"{table}:{number} has {len(cells)} cells, "
                             f"its header {len(header)}")
        else:
            found.append(dict(zip(header, cells)))
    return found
