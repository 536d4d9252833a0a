#!/usr/bin/env python3
"""Compares two traces of one script (tests/replay/FORMAT.md) step by step:

    python3 tests/replay/compare.py [--real-clock] TRACE_WINSIM TRACE_WINE

Prints the first step whose lines differ, or that one side lacks, with the step's line and both
sides' lines, and exits 1; exits 0 when every step is the same, 2 on usage.

What it normalizes, and nothing else:
- Lines starting with "  # " are diagnostics and skipped; a carriage return ending a line is
  dropped (a trace written on Windows).
- With --real-clock (the second trace ran on a real clock, so its seconds are not the script's):
  the countdown's time (the text of control 109, "mm:ss") matches the other side's within one
  second, and a time of day in a window's or control's text ("hh:mm:ss" or "hh:mm") matches any
  time of day.
"""
import re
import sys

COUNTDOWN = re.compile(r'^(    Edit 109 ")(\d+):(\d\d)(".*)$')
TIME_OF_DAY = re.compile(r'\b\d\d:\d\d(:\d\d)?\b')


def steps(path):
    """The trace's steps: (step line, [lines under it]); lines before the first step are kept as a
    step of their own with the line None."""
    with open(path, encoding='latin-1', newline='') as file:
        lines = [line.rstrip('\n').rstrip('\r') for line in file]
    found = []
    for line in lines:
        if line.startswith('  # '):
            continue
        if line.startswith('== '):
            found.append((line[3:], []))
        elif found:
            found[-1][1].append(line)
        elif line:
            found.append((None, [line]))
    return found


def same_line(a, b, real_clock):
    if a == b:
        return True
    if not real_clock:
        return False
    ma, mb = COUNTDOWN.match(a), COUNTDOWN.match(b)
    if ma and mb and ma.group(1) == mb.group(1) and ma.group(4) == mb.group(4):
        seconds = lambda m: int(m.group(2)) * 60 + int(m.group(3))
        return abs(seconds(ma) - seconds(mb)) <= 1
    if a.startswith('  window ') or a.startswith('    '):
        return TIME_OF_DAY.sub('<time>', a) == TIME_OF_DAY.sub('<time>', b)
    return False


def same_step(a, b, real_clock):
    return a[0] == b[0] and len(a[1]) == len(b[1]) and all(
        same_line(x, y, real_clock) for x, y in zip(a[1], b[1]))


def show(name, step):
    print(f'{name}:')
    if step is None:
        print('  (no such step)')
        return
    print(f'  == {step[0]}')
    for line in step[1]:
        print(line)


def main(argv):
    args = argv[1:]
    real_clock = '--real-clock' in args
    args = [arg for arg in args if arg != '--real-clock']
    if len(args) != 2:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    winsim, wine = steps(args[0]), steps(args[1])
    for number in range(max(len(winsim), len(wine))):
        a = winsim[number] if number < len(winsim) else None
        b = wine[number] if number < len(wine) else None
        if a is not None and b is not None and same_step(a, b, real_clock):
            continue
        line = (a or b)[0]
        print(f'step {number + 1} differs: {line}')
        show('winsim', a)
        show('wine', b)
        return 1
    print(f'same: {len(winsim)} steps')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
