#!/usr/bin/env python3
"""wine-own.py's allowances on small fixture traces: the file dialog's name field, which Wine holds
in a ComboBoxEx32 1148 and Windows 98 in an Edit 1152, compares the same after the allowance, and
the allowance reaches nothing but that line of an Explorer-style "Open" dialog."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, 'fixtures')

failures = []


def check(what, condition, output=''):
    if not condition:
        failures.append(f'{what}:\n{output}')


def allowed(side, text):
    """The trace `text` after wine-own.py's allowances for `side`."""
    with tempfile.NamedTemporaryFile('w', suffix='.trace', delete=False) as trace:
        trace.write(text)
    result = subprocess.run([sys.executable, os.path.join(HERE, 'wine-own.py'), side, trace.name],
                            capture_output=True, text=True, check=True)
    os.unlink(trace.name)
    return result.stdout


def compare(winsim, wine):
    """compare.py's exit code and output on the two traces after their allowances."""
    names = []
    for side, text in (('winsim', winsim), ('wine', wine)):
        with tempfile.NamedTemporaryFile('w', suffix='.trace', delete=False) as trace:
            trace.write(allowed(side, text))
            names.append(trace.name)
    result = subprocess.run([sys.executable, os.path.join(HERE, 'compare.py'), *names],
                            capture_output=True, text=True)
    for name in names:
        os.unlink(name)
    return result.returncode, result.stdout


def fixture(name):
    with open(os.path.join(FIXTURES, name)) as file:
        return file.read()


winsim = fixture('file-dialog.winsim.trace')
wine = fixture('file-dialog.wine.trace')

code, output = compare(winsim, wine)
check("Wine's name combo box is winsim's name edit", code == 0 and 'same: 1 steps' in output, output)

name_line = '    ComboBoxEx32 1148 "TOOL.EXE" [focus]'
no_view = '    SHELLDLL_DefView 1121 ""\n'
cases = [
    # (what, the winsim trace changed so, the Wine trace changed so): each must still differ
    ('another name in the field', winsim, wine.replace('"TOOL.EXE" [focus]', '"OTHER.EXE" [focus]')),
    ('the focus elsewhere', winsim, wine.replace(name_line, name_line[:-len(' [focus]')])),
    ('a dialog of another title', winsim.replace('window "Open"', 'window "Save As"'),
     wine.replace('window "Open"', 'window "Save As"')),
    ('an "Open" dialog without the shell view', winsim.replace(no_view, ''), wine.replace(no_view, '')),
    ('a combo box of another id', winsim, wine.replace('ComboBoxEx32 1148', 'ComboBoxEx32 1149')),
]
for what, winsim_changed, wine_changed in cases:
    code, output = compare(winsim_changed, wine_changed)
    check(what, code == 1 and 'step 1 differs' in output, output)

# The winsim side is left as it is.
check('winsim untouched', allowed('winsim', winsim) == winsim, allowed('winsim', winsim))

for failure in failures:
    print('FAIL', failure)
sys.exit(1 if failures else 0)
