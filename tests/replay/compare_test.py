#!/usr/bin/env python3
"""compare.py on small fixture traces: the same session (under a real clock), one differing line,
a missing step, and the countdown outside the one second it may be off by; and wine-own.py's
allowances for Wine's own differences, each on a pair of traces it makes the same and on changes
of them it must leave differing."""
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



def allowed(side, text):
    """The trace TEXT after wine-own.py's allowances for SIDE, in a file of its own."""
    with tempfile.NamedTemporaryFile('w', suffix='.trace', delete=False, encoding='latin-1') as raw:
        raw.write(text)
    result = subprocess.run([sys.executable, os.path.join(HERE, 'wine-own.py'), side, raw.name],
                            capture_output=True, text=True, encoding='latin-1')
    os.unlink(raw.name)
    with tempfile.NamedTemporaryFile('w', suffix='.trace', delete=False, encoding='latin-1') as out:
        out.write(result.stdout)
    return out.name


def read(name):
    with open(fixture(name), encoding='latin-1') as file:
        return file.read()


def compare_allowed(winsim_text, wine_text):
    a, b = allowed('winsim', winsim_text), allowed('wine', wine_text)
    result = compare('--real-clock', a, b)
    os.unlink(a)
    os.unlink(b)
    return result


restart_winsim, restart_wine = read('shell-restart.winsim.trace'), read('shell-restart.wine.trace')
error_winsim, error_wine = read('shell-error.winsim.trace'), read('shell-error.wine.trace')
allowance_cases = [
    # (what, winsim trace, wine trace, exit code, text the output must hold)
    ('after a shell restart Wine keeps the icon, until a new primary copy', restart_winsim,
     restart_wine, 0, 'same: 6 steps'),
    ('an icon missing before any shell restart differs',
     restart_winsim.replace('  icon Icon_B "Restart Shell"', '  icon none', 1), restart_wine, 1,
     'step 1 differs'),
    ('the new primary copy\'s icon is compared again',
     restart_winsim[:restart_winsim.rindex('  icon ')] + '  icon none' +
     restart_winsim[restart_winsim.rindex('  icon ') + len('  icon Icon_B "Restart Shell"'):],
     restart_wine, 1, 'step 6 differs'),
    ('the shell\'s error boxes of Windows 98 and of Wine', error_winsim, error_wine, 0, 'same: 3 steps'),
    ('a box of Wine\'s captioned "Error" with another text differs', error_winsim,
     error_wine.replace('Invalid name.', 'Out of memory.'), 1, 'step 1 differs'),
    ('Wine\'s text under another caption than "Error" differs', error_winsim,
     error_wine.replace('window "Error"', 'window "Haltix95"', 1), 1, 'step 1 differs'),
    ('a box whose caption is not the name it cannot find differs',
     error_winsim.replace('window "\\x0b"', 'window "Haltix95"'), error_wine, 1, 'step 1 differs'),
    ('a not-found box does not pass for a no-program one', error_winsim,
     error_wine.replace('Invalid name.\\r\\n', 'There is no Windows program configured to open this type of file.'),
     1, 'step 1 differs'),
]
for what, winsim_text, wine_text, code, text in allowance_cases:
    got, output = compare_allowed(winsim_text, wine_text)
    check(what, got == code and text in output, output)

for failure in failures:
    print('FAIL', failure)
sys.exit(1 if failures else 0)
