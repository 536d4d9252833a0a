#!/usr/bin/env python3
"""compare.py on small fixture traces: the same session (under a real clock), one differing line,
a missing step, and the countdown outside the one second it may be off by."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, 'fixtures')


def compare(*args):
    result = subprocess.run([sys.executable, os.path.join(HERE, 'compare.py'), *args],
                            capture_output=True, text=True)
    return result.returncode, result.stdout


def fixture(name):
    return os.path.join(FIXTURES, name)


failures = []


def check(what, condition, output):
    if not condition:
        failures.append(f'{what}:\n{output}')


winsim = fixture('winsim.trace')
cases = [
    # (what, arguments, exit code, text the output must hold)
    ('a trace equals itself', [winsim, winsim], 0, 'same: 3 steps'),
    ('the real clock\'s trace is the same with --real-clock', ['--real-clock', winsim, fixture('wine-same.trace')], 0, 'same: 3 steps'),
    ('... and not without it', [winsim, fixture('wine-same.trace')], 1, 'step 2 differs: tray right press'),
    ('one differing line', [winsim, fixture('wine-differs.trace')], 1, 'step 3 differs: clock 100'),
    ('a missing step', [winsim, fixture('wine-missing.trace')], 1, 'wine:\n  (no such step)'),
]
for what, args, code, text in cases:
    got, output = compare(*args)
    check(what, got == code and text in output, output)

# Both sides' lines of the differing step are shown.
_, output = compare(winsim, fixture('wine-differs.trace'))
check('both sides shown', 'winsim:\n  == clock 100' in output and '  exits screensaver' in output
      and 'wine:\n  == clock 100' in output and '  exits none' in output, output)

# Two seconds off on the countdown is a difference even on a real clock.
with tempfile.NamedTemporaryFile('w', suffix='.trace', delete=False) as far:
    with open(winsim) as source:
        far.write(source.read().replace('"01:30"', '"01:28"'))
got, output = compare('--real-clock', winsim, far.name)
os.unlink(far.name)
check('two seconds off', got == 1 and 'step 2 differs' in output, output)

# A step that lacks the other side's last line differs.
with tempfile.NamedTemporaryFile('w', suffix='.trace', delete=False) as short:
    with open(winsim) as source:
        short.write(source.read().replace('  exits none\n== clock', '== clock'))
got, output = compare(winsim, short.name)
os.unlink(short.name)
check('a line missing in a step', got == 1 and 'step 2 differs' in output, output)

for failure in failures:
    print('FAIL', failure)
sys.exit(1 if failures else 0)
