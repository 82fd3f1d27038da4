"""The table of the build targets, cmake/targets.tsv, for the Python tools:
rows() gives its rows, each a dict by column, in the table's order, and
select(COLUMN, CONDITION...) a column of the rows that meet every CONDITION
(COLUMN=VALUE or COLUMN!=VALUE), as cmake/targets.sh and
cmake/targets.cmake give it.  A column that the table has not, no row, or a
row whose cells are not its header's is an error."""

import os
import re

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
            raise ValueError(f"{table}:{number} has a row of {len(cells)} cells, "
                             f"its header {len(header)}: {cells[0]}")
        else:
            found.append(dict(zip(header, cells)))
    return found


def select(column, *conditions, table=TABLE):
    found = rows(table)
    parsed = [re.fullmatch(r"([^!=]+)(!?=)(.*)", condition) for condition in conditions]
    for name in [column] + [match.group(1) for match in parsed if match]:
        if found and name not in found[0]:
            raise ValueError(f"{table} has no column {name}")
    if not all(parsed):
        raise ValueError(f"{conditions} are not all COLUMN=VALUE or COLUMN!=VALUE")
    kept = [row[column] for row in found
            if all((row[m.group(1)] == m.group(3)) == (m.group(2) == "=") for m in parsed)]
    if not kept:
        raise ValueError(f"{table} has no row where {' and '.join(conditions)}")
    return kept
