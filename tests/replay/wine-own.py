#!/usr/bin/env python3
"""Applies the allowances for Wine's own differences (docs/wine-differences.md) to a trace:

    python3 tests/replay/wine-own.py winsim|wine TRACE > NORMALIZED_TRACE

Each allowance is one entry of the table, named by its id there, and changes only the lines that
entry describes; compare-run.sh checks that every id here is in the table.
"""
import re
import sys

BOX_BUTTON = re.compile(r'^    Button ([1-9]|1[01]) ')
BOX_STATIC = re.compile(r'^    Static ')


def box_layout(lines, side):
    """box-layout: Wine's message box keeps an empty icon static (id 1088) even without an icon and
    puts its text after the buttons; winsim's box holds the text, then the buttons. In a window
    whose controls are only statics and the box's buttons, the empty "Static 1088" goes and the
    statics come before the buttons, each kind in its order."""
    out, at = [], 0
    while at < len(lines):
        line = lines[at]
        out.append(line)
        at += 1
        if not line.startswith('  window ') or line == '  window menu':
            continue
        end = at
        while end < len(lines) and lines[end].startswith('    '):
            end += 1
        controls = lines[at:end]
        if controls and all(BOX_BUTTON.match(c) or BOX_STATIC.match(c) for c in controls):
            statics = [c for c in controls if BOX_STATIC.match(c) and c != '    Static 1088 ""']
            buttons = [c for c in controls if BOX_BUTTON.match(c)]
            controls = statics + buttons
        out.extend(controls)
        at = end
    return out


SZ_LENGTH = re.compile(r'(=sz:"(?:[^"\\]|\\.)*")/\d+')


SZ_WITHOUT_NUL = re.compile(r'=type1:((?:[0-9a-f]{2})*)(?= |$)')


def escaped(data):
    """The bytes as the trace writes a text (tests/replay/trace.cpp's Escape)."""
    named = {0x5c: '\\\\', 0x22: '\\"', 0x0a: '\\n', 0x0d: '\\r', 0x09: '\\t'}
    return ''.join(named.get(b, chr(b) if 0x20 <= b <= 0x7e else '\\x%02x' % b) for b in data)


def sz_length(lines, side):
    """sz-length: Wine gives a REG_SZ value back as its text up to the first NUL, and a NUL:
    RegEnumValueA and RegQueryValueExA report neither the bytes stored after the NUL nor the
    absence of one, both of which Windows 98 keeps (it stores the bytes given). The stored line's
    REG_SZ values are compared as texts without their length, on both sides; a REG_SZ stored
    without a NUL (winsim's `type1:HEX`) as that text."""
    out = []
    for line in lines:
        if line.startswith('  stored '):
            line = SZ_WITHOUT_NUL.sub(lambda m: '=sz:"%s"' % escaped(bytes.fromhex(m.group(1))), line)
            line = SZ_LENGTH.sub(r'\1', line)
        out.append(line)
    return out


NAME_COMBO = re.compile(r'^    ComboBoxEx32 1148 (".*)$')


def file_dialog_name_combo(lines, side):
    """file-dialog-name-combo: Wine's Explorer-style open-file dialog holds the file name in a
    ComboBoxEx32 with the id 1148, the later systems' field; Windows 98's holds it in a plain Edit
    with the id 1152. In the window "Open" (#32770) that holds the shell view (SHELLDLL_DefView
    1121), that one line becomes the Edit 1152 with the same text and marks."""
    out, at = [], 0
    while at < len(lines):
        line = lines[at]
        out.append(line)
        at += 1
        if line != '  window "Open" (#32770)':
            continue
        end = at
        while end < len(lines) and lines[end].startswith('    '):
            end += 1
        controls = lines[at:end]
        if any(c.startswith('    SHELLDLL_DefView 1121 ') for c in controls):
            controls = [NAME_COMBO.sub(r'    Edit 1152 \1', c) for c in controls]
        out.extend(controls)
        at = end
    return out


NEW_PRIMARY_COPY = ('== restart exit-program', '== restart machine-off')


def shell_restart_icon(lines, side):
    """shell-restart-icon: on a shell restart Windows 98's shell ends and its notification area with
    it, and the program does not add its icon to the new shell; Wine's desktop has no "Progman"
    window, its shell stays, and the icon with it. From the step whose exits gain a
    `restart-shell` on, the icon line reads `icon none`, until a restart (not `... only`) brings
    a new primary copy, which adds its icon to the new shell."""
    out, gone, restarts, at = [], False, 0, 0
    while at < len(lines):
        end = at + 1
        while end < len(lines) and not lines[end].startswith('== '):
            end += 1
        step = lines[at:end]
        if step[0] in NEW_PRIMARY_COPY:
            gone = False
        for line in step:
            if line.startswith('  exits ') and line.split().count('restart-shell') > restarts:
                restarts = line.split().count('restart-shell')
                gone = True
        out.extend('  icon none' if gone and line.startswith('  icon ') else line for line in step)
        at = end
    return out


# The shell's box for a name ShellExecuteEx cannot run, by kind, as each side words it: Windows 98's
# (winsim's) names the file in its caption and text, Wine's is captioned "Error".
NOT_FOUND, NO_PROGRAM = '(the file cannot be found)', '(no program opens the file)'
SHELL_ERROR_TEXTS = {
    'winsim': [(NOT_FOUND, "Cannot find the file '%s' (or one of its components). Make sure the path "
                           "and filename are correct and that all required libraries are available."),
               (NO_PROGRAM, "There is no program associated with '%s'.")],
    'wine': [(NOT_FOUND, 'File not found.\\r\\n'), (NOT_FOUND, 'Path not found.\\r\\n'),
             (NOT_FOUND, 'Invalid name.\\r\\n'),
             (NO_PROGRAM, 'There is no Windows program configured to open this type of file.')],
}
BOX_WINDOW = re.compile(r'^  window "((?:[^"\\]|\\.)*)" \(#32770\)$')
BOX_TEXT = re.compile(r'^    Static -1 "((?:[^"\\]|\\.)*)"$')


def shell_error_box(lines, side):
    """shell-error-box: the box the shell shows when ShellExecuteEx cannot run a name. Windows 98's
    is captioned with the name and says "Cannot find the file 'NAME' (or one of its components)..."
    (or that no program is associated with it); Wine's is captioned "Error" and says "File not
    found.", "Path not found." or "Invalid name." (or that no Windows program is configured for
    the type). A box of one text and an OK button holding one of its side's texts (on winsim with
    the caption's name in it) reads on both sides as the shell's error box of that kind. Runs
    after box-layout, which leaves Wine's box as text, then button."""
    out, at = [], 0
    while at < len(lines):
        window = BOX_WINDOW.match(lines[at])
        text = BOX_TEXT.match(lines[at + 1]) if window and at + 2 < len(lines) else None
        button = text and lines[at + 2].startswith('    Button 1 "OK"')
        alone = button and (at + 3 == len(lines) or not lines[at + 3].startswith('    '))
        kind = None
        for each, wording in SHELL_ERROR_TEXTS[side] if alone else []:
            caption = window.group(1)
            if side == 'winsim' and text.group(1) == wording % caption or \
                    side == 'wine' and caption == 'Error' and text.group(1) == wording:
                kind = each
                break
        if kind is None:
            out.append(lines[at])
            at += 1
            continue
        out += ['  window "(the shell\'s error box)" (#32770)', '    Static -1 "%s"' % kind, lines[at + 2]]
        at += 3
    return out


# Each allowance, and the sides it applies to, in the order they apply.
ALLOWANCES = {'box-layout': (box_layout, ('wine',)), 'sz-length': (sz_length, ('winsim', 'wine')),
              'file-dialog-name-combo': (file_dialog_name_combo, ('wine',)),
              'shell-restart-icon': (shell_restart_icon, ('wine',)),
              'shell-error-box': (shell_error_box, ('winsim', 'wine'))}


def main(argv):
    if len(argv) != 3 or argv[1] not in ('winsim', 'wine'):
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    with open(argv[2], encoding='latin-1', newline='') as file:
        lines = [line.rstrip('\n').rstrip('\r') for line in file]
    for allowance, sides in ALLOWANCES.values():
        if argv[1] in sides:
            lines = allowance(lines, argv[1])
    sys.stdout.reconfigure(encoding='latin-1', newline='\n')
    for line in lines:
        print(line)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
