#!/usr/bin/env python3
"""Reads the program's line counts (llvm-cov's lcov export) and the list of lines no input reaches.

    coverage.py LINES.lcov UNCOVERED.txt check|--update

Prints the lines per file, per folder and in all, then every stretch of lines no input reaches with
its reason. check: fails when such a line is not in the list or is listed without a reason, or
when the lines reached are below the goal, and names listed stretches that an input reaches now. --update: rewrites the list from the counts; a
stretch keeps the reasons of the listed stretches of its file that it overlaps, a new one gets
NO_REASON, which the check refuses until someone writes why.

The list has one stretch a line, "<file>:<first>[-<last>]  <reason>"; a stretch is a run of lines
with code that no input reaches, the lines between them without code included. Lines starting with
"#" are comments.
"""
import os
import sys

GOAL = 98.0
NO_REASON = "(no reason yet)"
HEADER = """\
# The program's lines that no input of the fuzz corpus reaches, each with the reason why.
# "<file>:<first>[-<last>]  <reason>": a stretch of lines with code that no input reaches.
# Checked by tests/fuzz/coverage.sh (scripts/test.sh): a line no input reaches must be listed here
# with a reason. tests/fuzz/merge-corpus.sh rewrites the stretches and keeps the reasons of those
# it still finds; a new stretch comes with "(no reason yet)", to be replaced by its reason.
"""


def read_counts(path):
    """{file: {line: count}} from an lcov file, the files relative to the repository."""
    root = os.getcwd() + os.sep
    counts = {}
    current = None
    with open(path) as lcov:
        for line in lcov:
            line = line.strip()
            if line.startswith("SF:"):
                name = line[3:]
                current = counts.setdefault(name[len(root):] if name.startswith(root) else name, {})
            elif line.startswith("DA:") and current is not None:
                number, count = line[3:].split(",")[:2]
                current[int(number)] = max(current.get(int(number), 0), int(count))
    return counts


def stretches_of(lines):
    """The runs of lines no input reaches, as (first, last), from one file's {line: count}."""
    runs = []
    after_missed = False
    for number in sorted(lines):
        if lines[number] > 0:
            after_missed = False
            continue
        if after_missed:
            runs[-1] = (runs[-1][0], number)
        else:
            runs.append((number, number))
        after_missed = True
    return runs


def read_list(path):
    """[(file, first, last, reason)] from the list; the file may not exist yet."""
    entries = []
    if not os.path.exists(path):
        return entries
    with open(path) as listed:
        for number, line in enumerate(listed, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            place, _, reason = line.partition(" ")
            name, _, span = place.rpartition(":")
            first, _, last = span.partition("-")
            if not name or not first.isdigit() or (last and not last.isdigit()):
                sys.exit(f"{path}:{number}: not \"<file>:<first>[-<last>]  <reason>\": {line}")
            entries.append((name, int(first), int(last or first), reason.strip() or NO_REASON))
    return entries


def percent(reached, lines):
    return 100.0 * reached / lines if lines else 100.0


def print_table(counts):
    """Lines, lines missed and the share reached, per file, per folder and in all."""
    print(f"{'file':40} {'lines':>6} {'missed':>6} {'reached':>8}")
    folders = {}
    for name in sorted(counts):
        lines = len(counts[name])
        missed = sum(1 for count in counts[name].values() if count == 0)
        print(f"{name:40} {lines:6} {missed:6} {percent(lines - missed, lines):7.1f}%")
        folder = folders.setdefault(name.split("/")[0] + "/", [0, 0])
        folder[0] += lines
        folder[1] += missed
    for name, (lines, missed) in sorted(folders.items()):
        print(f"{name:40} {lines:6} {missed:6} {percent(lines - missed, lines):7.1f}%")
    lines = sum(folder[0] for folder in folders.values())
    missed = sum(folder[1] for folder in folders.values())
    print(f"{'in all':40} {lines:6} {missed:6} {percent(lines - missed, lines):7.1f}%")
    return percent(lines - missed, lines)


def span(first, last):
    return f"{first}" if first == last else f"{first}-{last}"


def update(counts, entries, path):
    """Rewrites the list: this measurement's stretches, with the reasons of those they overlap."""
    out = [HEADER]
    for name in sorted(counts):
        for first, last in stretches_of(counts[name]):
            reasons = []
            for listed, low, high, reason in entries:
                if listed == name and low <= last and first <= high and reason not in reasons:
                    reasons.append(reason)
            known = [reason for reason in reasons if reason != NO_REASON]
            out.append(f"{name}:{span(first, last)}  {'; '.join(known) if known else NO_REASON}\n")
    with open(path, "w") as listed:
        listed.writelines(out)
    return read_list(path)


def main():
    if len(sys.argv) != 4 or sys.argv[3] not in ("check", "--update"):
        sys.exit(__doc__)
    counts = read_counts(sys.argv[1])
    path = sys.argv[2]
    entries = read_list(path)
    if sys.argv[3] == "--update":
        entries = update(counts, entries, path)
        print(f"rewrote {path}")

    reached = print_table(counts)
    print(f"the program's lines reached by the fuzz corpus: {reached:.1f}% (goal: {GOAL:.0f}% or more)")
    unlisted, unexplained = [], []
    print("lines no input reaches:")
    for name in sorted(counts):
        for first, last in stretches_of(counts[name]):
            missed = [number for number in range(first, last + 1) if counts[name].get(number) == 0]
            reasons = []
            for number in missed:
                covering = [entry for entry in entries if entry[0] == name and entry[1] <= number <= entry[2]]
                if not covering and f"{name}:{span(first, last)}" not in unlisted:
                    unlisted.append(f"{name}:{span(first, last)}")
                for entry in covering:
                    if entry[3] == NO_REASON and f"{name}:{span(first, last)}" not in unexplained:
                        unexplained.append(f"{name}:{span(first, last)}")
                    if entry[3] not in reasons:
                        reasons.append(entry[3])
            print(f"  {name}:{span(first, last)}  {'; '.join(reasons) if reasons else '(not listed)'}")
    stale = [f"{name}:{span(low, high)}" for name, low, high, _ in entries
             if not any(counts.get(name, {}).get(number) == 0 for number in range(low, high + 1))]
    if stale:
        print(f"listed in {path} but reached now (remove them): {' '.join(stale)}")
    if reached < GOAL:
        print(f"below the goal of {GOAL:.0f}%")
    if unlisted or unexplained:
        if unlisted:
            print(f"lines no input reaches that {path} does not list (in these stretches): {' '.join(unlisted)}")
        if unexplained:
            print(f"lines listed in {path} without a reason (in these stretches): {' '.join(unexplained)}")
        print("reach them (a seed in tests/fuzz/sequence_seeds.py, a step of the fuzzer), or list each with"
              f" its reason in {path} (bash tests/fuzz/merge-corpus.sh rewrites the stretches)")
        sys.exit(1)
    if reached < GOAL:
        sys.exit(1)


if __name__ == "__main__":
    main()
