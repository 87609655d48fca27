#!/usr/bin/env python3
"""The hoard tools over many seeds: a budget is never passed and is met within its
tolerance, shares partition the report within the spread bound, and grouping keeps
the report's items, count and total.

usage: check_hoard.py BINARY

Each case runs the program on the shipped tables (or the fixture of this folder) for
a few hundred seeds and checks the JSON document against the report without the
tool, which is the same draw.
"""

import concurrent.futures
import json
import pathlib
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
SHIPPED = HERE.parent.parent / "data"
SEEDS = range(1, 301)


def run(binary, folder, args, status=0):
    done = subprocess.run([binary, *args], cwd=folder, capture_output=True, timeout=60)
    if done.returncode != status:
        raise AssertionError(f"{args}: exit status {done.returncode}, {done.stderr!r}")
    return done.stdout


def document(binary, folder, args):
    return json.loads(run(binary, folder, [*args, "--format", "json"]).decode("utf-8"))


POOL = concurrent.futures.ThreadPoolExecutor(max_workers=4)


def documents(binary, folder, arguments):
    """The JSON documents of many runs, in the order of their arguments, four at a time."""
    return list(POOL.map(lambda args: document(binary, folder, args), arguments))


# budget, tolerance (None: the default 5), other options, whether every seed must end within the tolerance
BUDGETS = [
    (25000, None, [], True),
    (500, None, [], True),
    (1000000, 1, [], True),
    (5000, 0.5, ["--modifier", "37"], True),
    (3000, None, ["--only", "potions,scrolls"], True),
    (1234, 0, [], False),  # exactly the budget: 10000 draws in a row may find nothing that fits
    (50, None, ["--only", "swords"], False),  # below every sword: nothing fits
]


def check_budgets(binary):
    errors = []
    for budget, tolerance, options, always_within in BUDGETS:
        args = ["--budget", str(budget), *options] + ([] if tolerance is None else ["--tolerance", str(tolerance)])
        limit = budget * (5 if tolerance is None else tolerance) / 100
        within = 0
        reports = documents(binary, SHIPPED, [["--seed", str(seed), *args] for seed in SEEDS])
        for seed, report in zip(SEEDS, reports):
            facts = report["budget"]
            name = f"seed {seed} {args}"
            if report["total_gp"] > budget:
                errors.append(f"{name}: total {report['total_gp']} passes the budget")
            if report["count"] != len(report["items"]):
                errors.append(f"{name}: count {report['count']} for {len(report['items'])} items")
            if facts["left_gp"] != budget - report["total_gp"] or facts["budget_gp"] != budget:
                errors.append(f"{name}: {facts}")
            if facts["within_tolerance"] != (facts["left_gp"] <= limit):
                errors.append(f"{name}: within_tolerance {facts['within_tolerance']} with {facts['left_gp']} left")
            within += facts["within_tolerance"]
        if always_within and within != len(SEEDS):
            errors.append(f"{args}: only {within} of {len(SEEDS)} seeds within the tolerance")
    # The same seed, the same hoard; the text report says the same as JSON.
    for seed in (1, 2, 3):
        args = ["--seed", str(seed), "--budget", "25000"]
        text = run(binary, SHIPPED, args)
        if text != run(binary, SHIPPED, args):
            errors.append(f"seed {seed}: two runs, two hoards")
        left = document(binary, SHIPPED, args)["budget"]["left_gp"]
        if not text.decode("cp437").endswith(f"Budget: 25000 gp, {left} gp left (within 5%)\n"):
            errors.append(f"seed {seed}: the text report ends {text[-80:]!r}")
    return errors


# shares, other options (a report's size among them)
SPLITS = [
    (2, ["--count", "10"]),
    (3, ["--count", "7"]),
    (4, ["--budget", "25000"]),
    (20, ["--count", "12"]),  # more shares than some reports need
    (5, ["--count", "60", "--modifier", "37"]),
    (3, ["--count", "30", "--group"]),
]


def check_splits(binary):
    errors = []
    for shares, options in SPLITS:
        reports = documents(binary, SHIPPED, [["--seed", str(seed), "--split", str(shares), *options] for seed in SEEDS])
        for seed, report in zip(SEEDS, reports):
            name = f"seed {seed} --split {shares} {options}"
            items = report["items"]
            places = sorted(place for share in report["shares"] for place in share["items"])
            if len(report["shares"]) != shares or places != list(range(len(items))):
                errors.append(f"{name}: the shares do not hold each item once")
                continue
            for n, share in enumerate(report["shares"], 1):
                total = sum(items[place]["value_gp"] for place in share["items"])
                # Each value and each total is rounded on its own.
                if abs(total - share["total_gp"]) > len(share["items"]) / 2 + 0.5:
                    errors.append(f"{name}: share {n} totals {share['total_gp']}, its items {total}")
                if any(items[place]["share"] != n for place in share["items"]):
                    errors.append(f"{name}: an item of share {n} says another")
            totals = [share["total_gp"] for share in report["shares"]]
            largest = max([item["value_gp"] for item in items] + [0])
            # A grouped line holds several items: the bound is the largest item's, at most a line's.
            if max(totals) - min(totals) > largest + 1:
                errors.append(f"{name}: spread {max(totals) - min(totals)} passes the largest item {largest}")
        # The text report is the report without --split, then the share lines.
        for seed in (1, 4, 9):
            for folder, extra in ((SHIPPED, []), (HERE, ["--data", "fixture.dat"]), (SHIPPED, ["--no-values"])):
                plain = ["--seed", str(seed), *extra, *options]
                if "--group" in plain:
                    continue
                split = run(binary, folder, [*plain, "--split", str(shares)])
                alone = run(binary, folder, plain)
                if not split.startswith(alone) or not split[len(alone):].startswith(b"\nShare 1: "):
                    errors.append(f"{plain} --split {shares}: the report differs from the one without it")
    return errors


# other options of grouped reports
GROUPS = [
    ["--count", "40", "--only", "potions"],
    ["--count", "25"],
    ["--budget", "10000", "--only", "potions,scrolls"],
    ["--count", "30", "--modifier", "150", "--split", "4"],
]


def check_groups(binary):
    errors = []
    for options in GROUPS:
        plains = documents(binary, SHIPPED, [["--seed", str(seed), *options] for seed in SEEDS])
        groupeds = documents(binary, SHIPPED, [["--seed", str(seed), *options, "--group"] for seed in SEEDS])
        for seed, plain, grouped in zip(SEEDS, plains, groupeds):
            name = f"seed {seed} {options}"
            # The plain report's items grouped by hand: by text (and share), in order of first appearance.
            expected = {}
            for item in plain["items"]:
                key = (item["text"], item.get("share"))
                quantity, value = expected.get(key, (0, 0))
                expected[key] = (quantity + 1, value + item["value_gp"])
            got = []
            for item in grouped["items"]:
                text = item["text"]
                prefix = f"{item['quantity']} x "
                if item["quantity"] > 1:
                    if not text.startswith(prefix):
                        errors.append(f"{name}: {text!r} of {item['quantity']} items")
                    text = text[len(prefix):]
                got.append(((text, item.get("share")), item["quantity"], item["value_gp"]))
            want = list(expected.items())
            if [key for key, _, _ in got] != [key for key, _ in want]:
                errors.append(f"{name}: lines {[k for k, _, _ in got]}, not {[k for k, _ in want]}")
            for (key, quantity, value), (_, (n, total)) in zip(got, want):
                if quantity != n or abs(value - total) > n / 2 + 0.5:
                    errors.append(f"{name}: {key} is {quantity} x for {value}, the report has {n} for {total}")
            if (grouped["count"], grouped["total_gp"]) != (plain["count"], plain["total_gp"]):
                errors.append(f"{name}: count and total {grouped['count']}, {grouped['total_gp']}")
            if "--split" in options and grouped["shares"] != [
                {"items": [n for n, item in enumerate(grouped["items"]) if item["share"] == s + 1],
                 "total_gp": share["total_gp"]} for s, share in enumerate(plain["shares"])]:
                errors.append(f"{name}: grouping changed the shares")
    return errors


def main():
    binary = str(pathlib.Path(sys.argv[1]).resolve())
    failures = check_budgets(binary) + check_splits(binary) + check_groups(binary)
    for failure in failures[:40]:
        print("FAIL", failure)
    print(f"hoard tools: {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
