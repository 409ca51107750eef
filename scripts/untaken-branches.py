"""Prints the branch coverage of each room from gcovr's JSON reports (the native build's, and the
Windows build's for win32/), and checks the untaken branches of the core's rooms against the list
of those no test can take.
usage: untaken-branches.py BRANCHES.json... LIST"""

import collections
import json
import sys

CORE = ("platform", "bitmap", "tables", "preview")


def read_list(path):
    """The listed untaken branches: (file, line as written) -> (fewest, most, why)."""
    listed = {}
    with open(path, encoding="utf-8") as text:
        lines = [line.rstrip("\n") for line in text if not line.startswith("#")]
    records, record = [], []
    for line in lines + [""]:
        if line.strip():
            record.append(line)
        elif record:
            records.append(record)
            record = []
    for record in records:
        if len(record) != 3 or not record[2].strip().startswith("why: "):
            sys.exit(f"{path}: not a record of three lines (file count, line, why): {record}")
        file, count = record[0].rsplit(None, 1)
        # "M-N": a branch whose taking hangs on the machine (its cores, its address space, the
        # moment a signal ends a program whose coders still run): untaken M to N times.
        low, _, high = count.partition("-")
        listed[(file, record[1].strip())] = (int(low), int(high or low), record[2].strip()[5:])
    return listed


def entries(report_paths):
    """Each file's entry of every report."""
    for path in report_paths:
        with open(path, encoding="utf-8") as report:
            yield from json.load(report)["files"]


def main(report_paths, list_path):
    rooms = collections.defaultdict(lambda: [0, 0])
    untaken = collections.Counter()
    for entry in entries(report_paths):
        name = entry["file"]
        room = name.split("/")[0]
        with open(name, encoding="utf-8") as source:
            source_lines = source.read().split("\n")
        for line in entry["lines"]:
            branches = line.get("branches", [])
            taken = sum(1 for branch in branches if branch["count"] > 0)
            rooms[room][0] += taken
            rooms[room][1] += len(branches)
            if room in CORE and taken < len(branches):
                text = source_lines[line["line_number"] - 1].strip()
                untaken[(name, text)] += len(branches) - taken
    for room, (taken, total) in sorted(rooms.items()):
        share = 100.0 * taken / total if total else 100.0
        print(f"{room + '/':10} {share:5.1f} % of {total:4} branches taken, {total - taken} not")

    listed = read_list(list_path)
    problems = []
    for (name, text), count in sorted(untaken.items()):
        known = listed.get((name, text), (0, 0, ""))[1]
        if count > known:
            problems.append(f"{name}: {count - known} untaken and not listed: {text}")
    for (name, text), (fewest, _, _) in sorted(listed.items()):
        if untaken.get((name, text), 0) < fewest:
            problems.append(f"{name}: taken now, or gone, so no longer listed: {text}")
    core = sum(untaken.values())
    print(f"core rooms: {core} untaken branches, each listed with its reason in {list_path}")
    if problems:
        print("\n".join(problems))
        sys.exit(1)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    main(sys.argv[1:-1], sys.argv[-1])
