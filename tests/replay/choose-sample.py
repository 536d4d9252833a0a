#!/usr/bin/env python3
"""Chooses the fixed sample of fuzz corpus inputs that both platforms replay:

    python3 tests/replay/choose-sample.py SCRIPTS_DIR CORPUS_DIR > tests/replay/sample.txt

SCRIPTS_DIR holds NAME.script for each corpus input NAME (sequence_input --scripts writes them).
The rule, kept short so that a replay under Wine is short and makeable:
- no `machine` line other than run-key, policies-key and no-comdlg (the registry and a DLL
  override make those under Wine; the other set-ups are winsim's faults, drives and programs);
- the seconds of its `clock` and `end session` lines come to 30 at most;
- of those, the first 200 by file name.
"""
import os
import sys

MAKEABLE = {'run-key', 'policies-key', 'no-comdlg'}
MAX_SECONDS = 30
COUNT = 200


def qualifies(path):
    seconds = 0
    with open(path, encoding='latin-1') as script:
        for line in script:
            words = line.split()
            if line.startswith('machine ') and words[1] not in MAKEABLE:
                return False
            if line.startswith('clock ') or line.startswith('end session '):
                seconds += int(words[-1])
    return seconds <= MAX_SECONDS


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    scripts, corpus = argv[1], argv[2]
    chosen = []
    for name in sorted(os.listdir(corpus)):
        path = os.path.join(scripts, name + '.script')
        if not os.path.exists(path):
            print(f'no script for {name}', file=sys.stderr)
            return 1
        if qualifies(path):
            chosen.append(name)
        if len(chosen) == COUNT:
            break
    if len(chosen) < COUNT:
        print(f'only {len(chosen)} inputs qualify', file=sys.stderr)
        return 1
    print('\n'.join(chosen))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
