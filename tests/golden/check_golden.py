#!/usr/bin/env python3
"""Golden batch reports: seeded reports compared byte for byte with the files kept here.

usage: check_golden.py BINARY [--write]

Each case runs the program in the folder of its data file (the shipped data/, this
folder's fixture.dat, whose names hold a backslash, a quote, a tab and bytes above 127,
or cp437.dat, whose names hold every byte from 128 to 255) and compares standard output
with the file of the case's name. Reports are also read back by independent readers:
every JSON report, kept and made, must be a valid document that agrees with the text
report of the same run; every csv report must read back through Python's csv module
with one record per item; every markdown report must be valid UTF-8. Each item of a
report of this folder's data must hold its row's name as Python's code page 437 gives
it. The README's examples (the cases named readme-...) must show exactly what their
files hold.

--write rewrites the files from the program; only for a change of the reports that is
meant, since a seed's report must otherwise stay the same through every change.
"""

import csv
import io
import json
import pathlib
import re
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
SHIPPED = ROOT / "data"

# name, folder to run in, arguments; the readme- cases are the README's examples.
CASES = [
    ("readme-seed7-count3.txt", SHIPPED, ["--seed", "7", "--count", "3"]),
    ("readme-seed7-count1.json", SHIPPED, ["--seed", "7", "--count", "1", "--format", "json"]),
    ("readme-seed4-count3.csv", SHIPPED, ["--seed", "4", "--count", "3", "--format", "csv"]),
    ("readme-seed4-count3.md", SHIPPED, ["--seed", "4", "--count", "3", "--format", "markdown"]),
    ("readme-seed2-scrolls-rods-explain.txt", SHIPPED,
     ["--seed", "2", "--count", "3", "--only", "scrolls,rods", "--explain"]),
    ("readme-seed7-count1-explain.json", SHIPPED, ["--seed", "7", "--count", "1", "--format", "json", "--explain"]),
    ("readme-seed7-budget25000.txt", SHIPPED, ["--seed", "7", "--budget", "25000"]),
    ("readme-seed8-count8-split3.txt", SHIPPED, ["--seed", "8", "--count", "8", "--split", "3"]),
    ("readme-seed3-potions-group.txt", SHIPPED, ["--seed", "3", "--count", "8", "--only", "potions", "--group"]),
    ("readme-seed3-potions-group-split2.json", SHIPPED,
     ["--seed", "3", "--count", "8", "--only", "potions", "--group", "--split", "2", "--format", "json"]),
    ("shipped-seed1-count40.txt", SHIPPED, ["--seed", "1", "--count", "40"]),
    # The hoard tools: a budget at a modifier whose values have fractions, and its shares.
    ("shipped-seed7-budget25000-split2.json", SHIPPED,
     ["--seed", "7", "--budget", "25000", "--split", "2", "--format", "json"]),
    ("shipped-seed9-budget5000-modifier37-tolerance1.txt", SHIPPED,
     ["--seed", "9", "--budget", "5000", "--modifier", "37", "--tolerance", "1"]),
    # Items put back between those kept: each kept item shows its own draws.
    ("shipped-seed2-budget23000-explain.txt", SHIPPED,
     ["--seed", "2", "--budget", "23000", "--only", "scrolls,rods", "--explain"]),
    ("shipped-seed2-budget23000-explain-split2.json", SHIPPED,
     ["--seed", "2", "--budget", "23000", "--only", "scrolls,rods", "--explain", "--split", "2", "--format", "json"]),
    ("shipped-seed2-count40-modifier150.json", SHIPPED,
     ["--seed", "2", "--count", "40", "--modifier", "150", "--format", "json"]),
    ("shipped-seed3-value50000-modifier37.txt", SHIPPED, ["--seed", "3", "--value", "50000", "--modifier", "37"]),
    ("shipped-seed4-rods-swords-novalues.txt", SHIPPED,
     ["--seed", "4", "--count", "30", "--no-values", "--only", "rods,swords"]),
    ("shipped-seed5-rods.json", SHIPPED, ["--seed", "5", "--count", "25", "--only", "rods", "--format", "json"]),
    ("fixture-seed5-count30.txt", HERE, ["--data", "fixture.dat", "--seed", "5", "--count", "30"]),
    ("fixture-seed5-count30-modifier150.json", HERE,
     ["--data", "fixture.dat", "--seed", "5", "--count", "30", "--modifier", "150", "--format", "json"]),
    ("fixture-seed5-count30.csv", HERE, ["--data", "fixture.dat", "--seed", "5", "--count", "30", "--format", "csv"]),
    ("fixture-seed5-count30.md", HERE,
     ["--data", "fixture.dat", "--seed", "5", "--count", "30", "--format", "markdown"]),
    ("fixture-seed6-value5000.json", HERE,
     ["--data", "fixture.dat", "--seed", "6", "--value", "5000", "--format", "json"]),
    # Names with a quote, a backslash and bytes above 127, grouped and in shares, in every format.
    ("fixture-seed5-count30-group-split3.txt", HERE,
     ["--data", "fixture.dat", "--seed", "5", "--count", "30", "--group", "--split", "3"]),
    ("fixture-seed5-count30-group-split3.json", HERE,
     ["--data", "fixture.dat", "--seed", "5", "--count", "30", "--group", "--split", "3", "--format", "json"]),
    ("fixture-seed5-count30-group-split3.csv", HERE,
     ["--data", "fixture.dat", "--seed", "5", "--count", "30", "--group", "--split", "3", "--format", "csv"]),
    ("fixture-seed5-count30-group-split3.md", HERE,
     ["--data", "fixture.dat", "--seed", "5", "--count", "30", "--group", "--split", "3", "--format", "markdown"]),
    # Rods and wands whose rows carry codes: the refinement's text comes before the charges.
    ("fixture-seed8-rods.txt", HERE, ["--data", "fixture.dat", "--seed", "8", "--count", "12", "--only", "rods"]),
    ("fixture-seed8-rods.json", HERE,
     ["--data", "fixture.dat", "--seed", "8", "--count", "12", "--only", "rods", "--format", "json"]),
    ("fixture-seed8-rods-explain.json", HERE,
     ["--data", "fixture.dat", "--seed", "8", "--count", "12", "--only", "rods", "--format", "json", "--explain"]),
    # Every item's draws in each format: names with a quote, a backslash and bytes above 127, and
    # the shipped tables' commas, at two, three and more draws an item.
    ("fixture-seed5-count40-explain.txt", HERE, ["--data", "fixture.dat", "--seed", "5", "--count", "40", "--explain"]),
    ("fixture-seed5-count40-explain.csv", HERE,
     ["--data", "fixture.dat", "--seed", "5", "--count", "40", "--format", "csv", "--explain"]),
    ("fixture-seed5-count40-explain.md", HERE,
     ["--data", "fixture.dat", "--seed", "5", "--count", "40", "--format", "markdown", "--explain"]),
    ("shipped-seed1-count60-explain.csv", SHIPPED, ["--seed", "1", "--count", "60", "--format", "csv", "--explain"]),
    ("shipped-seed1-count60-explain.md", SHIPPED,
     ["--seed", "1", "--count", "60", "--format", "markdown", "--explain"]),
    # Every byte of the upper half, two or three bytes in UTF-8; this seed draws all 21 tables.
    ("cp437-seed5-count120.json", HERE, ["--data", "cp437.dat", "--seed", "5", "--count", "120", "--format", "json"]),
    ("cp437-seed5-count120.csv", HERE, ["--data", "cp437.dat", "--seed", "5", "--count", "120", "--format", "csv"]),
    ("cp437-seed5-count120.md", HERE,
     ["--data", "cp437.dat", "--seed", "5", "--count", "120", "--format", "markdown"]),
]


def run(binary, folder, args):
    done = subprocess.run([binary, *args], cwd=folder, capture_output=True, timeout=60)
    if done.returncode != 0:
        raise AssertionError(f"{args}: exit status {done.returncode}, {done.stderr!r}")
    return done.stdout


def fixture_names(folder, args):
    """Row names of this folder's data file by (table, row), as the data file's reader
    takes them; None for the shipped data."""
    if folder != HERE:
        return None
    lines = (HERE / args[args.index("--data") + 1]).read_bytes().split(b"\r\n")
    names, table, row = {}, 1, 1
    for i in range(0, len(lines) - 2, 3):
        names[(table, row)] = lines[i + 1].decode("cp437")
        if lines[i].strip() == b"101":
            table, row = table + 1, 1
        else:
            row += 1
    return names


def check_json(binary, folder, args, document):
    """The document parses, and each item is the text report's line of the same run."""
    errors = []
    try:
        parsed = json.loads(document.decode("utf-8"))
    except (UnicodeDecodeError, json.JSONDecodeError) as error:
        return [f"not a valid JSON document: {error}"]
    text_args = [a for a in args if a not in ("--format", "json", "--explain")]
    lines = run(binary, folder, text_args).decode("cp437").split("\n")
    items = parsed["items"]
    item_lines = lines[2:2 + len(items)]
    # A grouped line stands for its quantity of items.
    count = sum(item.get("quantity", 1) for item in items)
    if parsed["count"] != count or lines[3 + len(items)] != f"Number of Items: {count}":
        errors.append(f"count {parsed['count']} for {count} items")
    if "shares" in parsed:
        places = sorted(place for share in parsed["shares"] for place in share["items"])
        if places != list(range(len(items))):
            errors.append(f"shares hold the items {places}, not each of the {len(items)} once")
        for n, share in enumerate(parsed["shares"], 1):
            if any(items[place].get("share") != n for place in share["items"]):
                errors.append(f"share {n}: an item of it has another share")
    if "budget" in parsed:
        budget = parsed["budget"]
        if parsed["total_gp"] > budget["budget_gp"] or budget["left_gp"] != budget["budget_gp"] - parsed["total_gp"]:
            errors.append(f"budget {budget} for a total of {parsed['total_gp']}")
    if lines[4 + len(items)].split()[-1] != str(parsed["total_gp"]):
        errors.append(f"total_gp {parsed['total_gp']}, the text report says {lines[4 + len(items)]}")
    names = fixture_names(folder, args)
    for n, (item, line) in enumerate(zip(items, item_lines), 1):
        # The line is the item's text, then blanks and the value column.
        column = line[len(item["text"]):].lstrip(" ") if line.startswith(item["text"]) else ""
        if not column.startswith("Gp. Value: "):
            errors.append(f"item {n}: text {item['text']!r}, the text report has {line!r}")
        elif int(column[len("Gp. Value: "):]) != item["value_gp"]:
            errors.append(f"item {n}: value_gp {item['value_gp']}, the text report has {line!r}")
        name = names.get((item["table"], item["row"])) if names is not None else None
        if names is not None and (name is None or name not in item["text"]):
            errors.append(f"item {n}: table {item['table']} row {item['row']} is {name!r}, not in {item['text']!r}")
    return errors


def check_csv(folder, args, document):
    """The report reads back through a real csv reader: a heading, then one record per
    item, each with the heading's fields and its row's name in its text."""
    try:
        records = list(csv.reader(io.StringIO(document.decode("utf-8"), newline=""), strict=True))
    except (UnicodeDecodeError, csv.Error) as error:
        return [f"not a valid csv report: {error}"]
    heading, items = records[0], records[1:]
    errors = [f"record {n}: {len(r)} fields for a heading of {len(heading)}"
              for n, r in enumerate(items, 1) if len(r) != len(heading)]
    count = args[args.index("--count") + 1] if "--count" in args else None
    # A grouped record stands for its quantity of items.
    quantity = heading.index("quantity") if "quantity" in heading else None
    records_count = sum(int(r[quantity]) for r in items) if quantity is not None and not errors else len(items)
    if count is not None and records_count != int(count):
        errors.append(f"{records_count} records for {count} items")
    names = fixture_names(folder, args)
    if names is not None and not errors:
        at = {field: heading.index(field) for field in ("text", "table", "row")}
        for n, r in enumerate(items, 1):
            name = names.get((int(r[at["table"]]), int(r[at["row"]])))
            if name is None or name not in r[at["text"]]:
                errors.append(f"record {n}: {r[at['text']]!r} does not hold its row's name {name!r}")
    return errors


def check_markdown(folder, args, document):
    """The report is UTF-8 and, with its escapes taken out, each item row holds a name
    of the data file."""
    try:
        lines = document.decode("utf-8").split("\n")
    except UnicodeDecodeError as error:
        return [f"not valid UTF-8: {error}"]
    names = fixture_names(folder, args)
    if names is None:
        return []
    rows = [line for line in lines if re.match(r"\| [0-9]+ \| ", line)]
    return [f"{row!r} holds no name of the data file" for row in rows
            if not any(name in re.sub(r"\\(.)", r"\1", row) for name in names.values())]


def readme_examples():
    """Each "$ quorvane ARGS" block of the README with the indented lines that follow it."""
    examples = {}
    lines = (ROOT / "README.md").read_text(encoding="utf-8").split("\n")
    for i, line in enumerate(lines):
        match = re.fullmatch(r"    \$ quorvane (.*)", line)
        if not match:
            continue
        output = []
        for follow in lines[i + 1:]:
            if follow.startswith("    $ ") or (follow and not follow.startswith("    ")):
                break
            output.append(follow[4:])
        while output and output[-1] == "":
            output.pop()
        examples[tuple(match.group(1).split())] = "\n".join(output) + "\n"
    return examples


def main():
    binary = str(pathlib.Path(sys.argv[1]).resolve())
    write = "--write" in sys.argv[2:]
    failures = []
    examples = readme_examples()
    for name, folder, args in CASES:
        actual = run(binary, folder, args)
        golden = HERE / name
        if write:
            golden.write_bytes(actual)
        expected = golden.read_bytes()
        if actual != expected:
            at = next((i for i, (a, b) in enumerate(zip(actual, expected)) if a != b), min(len(actual), len(expected)))
            failures.append(f"{name}: differs from byte {at}: {actual[max(0, at - 40):at + 40]!r}\n"
                            f"  kept: {expected[max(0, at - 40):at + 40]!r}")
        if name.endswith(".json"):
            failures += [f"{name}: {e}" for e in check_json(binary, folder, args, actual)]
            try:
                json.loads(expected.decode("utf-8"))
            except (UnicodeDecodeError, json.JSONDecodeError) as error:
                failures.append(f"{name}: the kept file is not a valid JSON document: {error}")
        elif name.endswith(".csv"):
            failures += [f"{name}: {e}" for e in check_csv(folder, args, actual)]
        elif name.endswith(".md"):
            failures += [f"{name}: {e}" for e in check_markdown(folder, args, actual)]
        # The README shows a csv report's lines without their carriage returns.
        shown = expected.replace(b"\r\n", b"\n") if name.endswith(".csv") else expected
        if name.startswith("readme-") and examples.get(tuple(args)) != shown.decode("utf-8"):
            failures.append(f"{name}: the README shows {examples.get(tuple(args))!r}")
    for failure in failures:
        print("FAIL", failure)
    print(f"{len(CASES)} golden reports, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
