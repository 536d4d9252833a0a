#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_sequence into tests/fuzz/seeds/sequence: one file per session.

Each session is written as fuzz_sequence reads it through FuzzedDataProvider: numbers are taken from
the end of the input, one or two bytes each, and texts from its front (a backslash doubled, a text
ended by a backslash and another character). The sessions are ordinary uses of the program, from
which the fuzzer's changes reach the rarer interleavings.
"""
import os
import sys

STEPS = ["press", "double", "right", "shift", "pick", "dismiss", "letter", "hotkey", "box",
         "click", "type", "key", "close", "file", "clock", "post", "query", "copy", "closeall",
         "program", "list", "endsession", "restart"]
NAMES = ["ForceFlag", "ClickFlag", "ConfirmFlag", "EjectFlag", "ExitType", "TimerFlag",
         "TimerValue", "AtFlag", "AtValue", "WarnFlag", "WarnValue", "BlockFlag", "HotkeyFlag",
         "HotKey", "RunBeforeExit", "ProgramsToRun", "WarningText"]
LETTERS = "UBRDLCSPFMNHIEAXTOubrdlcspfmnhieaxtoQqZz"
BOX = {"yes": 0, "no": 1, "ok": 2, "cancel": 3, "escape": 4, "closebox": 5}
KEYS = {"enter": 0, "ctrl+enter": 1, "escape": 2, "tab": 3, "space": 4, "down": 5, "up": 6, "home": 7,
        "end": 8}
PROGRAM = {"start": 0, "retitle": 1, "hide": 2, "show": 3, "close": 4, "end": 5, "crash": 6}
TITLES = ["Render - Studio", "Untitled - Notes", "long", "helper", "Studio"]
RESTART = {"plain": 0, "shortcut": 1, "line": 2}
BROWSE = {"tool": 0, "blanks": 1, "document": 2, "shortcut": 3, "folder": 4, "long": 5, "long_blank": 6}

# Menu commands and dialog controls (the program's resource ids).
CMD = {"shutdown": 10, "screensaver": 80, "restartshell": 90, "singleclick": 100, "about": 120,
       "exitprogram": 130, "force": 140, "hotkey": 160, "timedexit": 170, "runbefore": 180,
       "block": 190, "shortcut": 200, "confirm": 210, "settings": 230, "standby": 60, "watch": 280}
IDOK, IDCANCEL = 1, 2


class Input:
    def __init__(self):
        self.front = bytearray()
        self.back = []  # in the order read

    def number(self, value, size=1):
        for shift in reversed(range(size)):
            self.back.append((value >> (8 * shift)) & 0xFF)

    def text(self, value):
        for byte in value.encode("latin-1"):
            self.front += b"\\\\" if byte == 0x5C else bytes([byte])
        self.front += b"\\E"

    def bytes(self):
        return bytes(self.front) + bytes(reversed(self.back))


# What the machine has besides (bits of the set-up, as fuzz_sequence.cpp's SetUpExtras reads them).
EXTRAS = {"run_key": 0, "policies_key": 1, "cdrom": 2, "media": 3, "removable": 4, "long_file": 5,
          "slow_program": 6, "no_comdlg": 7, "no_dialog_export": 8, "no_link": 9, "no_persist": 10,
          "no_save": 11, "no_folder": 12, "no_key": 13, "timer_refused": 14,
          "no_short_path": 15}


def session(steps, line="", stored=(), held=(), time=9 * 3600, extras=(), timer_call=1):
    data = Input()
    data.number(len(held))
    for letter in held:
        data.number(ord(letter) - ord("A"))
    data.number(time, 3)
    data.number(sum(1 << EXTRAS[name] for name in extras), 2)
    if "timer_refused" in extras:
        data.number(timer_call - 1)  # the SetTimer call that fails, from 1
    data.number(len(stored))
    for name, value in stored:
        data.number(NAMES.index(name))
        data.text(value)
        data.number(1)  # a text with its NUL
    data.text(line)
    for step in steps:
        kind, *args = step
        data.number(STEPS.index(kind))
        if kind == "pick":
            data.number(CMD[args[0]] if isinstance(args[0], str) else args[0], 2)
        elif kind == "letter":
            data.number(LETTERS.index(args[0]))
        elif kind == "hotkey":
            data.number(1 if args[0] == "registered" else 0)
            data.number(ord(args[1] if len(args) > 1 else "A") - ord("A"))
        elif kind == "box":
            data.number(BOX[args[0]])
        elif kind == "click":
            data.number(args[0], 2)
        elif kind == "type":
            data.number(args[0], 2)
            data.number(1 if args[2] == "replace" else 0)
            data.text(args[1])
        elif kind == "key":
            data.number(KEYS[args[0]])
        elif kind == "file":
            if args[0] == "cancel":
                data.number(len(BROWSE) + 1)
            elif args[0] in BROWSE:
                data.number(BROWSE[args[0]])
            else:
                data.number(len(BROWSE))
                data.text(args[0])
        elif kind == "clock":
            data.number(args[0])
        elif kind == "post":
            data.number(args[0], 2)
        elif kind == "copy":
            data.text(args[0])
        elif kind == "program":  # action, which running program, title (one of TITLES or a text)
            data.number(PROGRAM[args[0]])
            data.number(args[1] if len(args) > 1 else 0)
            title = args[2] if len(args) > 2 else TITLES[0]
            if title in TITLES:
                data.number(TITLES.index(title))
            else:
                data.number(len(TITLES))
                data.text(title)
        elif kind == "list":  # clicked once or twice, the entry's place
            data.number(1 if args[0] == "double" else 0)
            data.number(args[1] if len(args) > 1 else 0)
        elif kind == "endsession":  # ending, the other programs told first, seconds after
            data.number(1 if args[0] else 0)
            data.number(1 if len(args) > 1 and args[1] else 0)
            data.number(args[2] if len(args) > 2 else 0)
        elif kind == "restart":
            data.number(RESTART[args[0]])
            if args[0] == "line":
                data.text(args[1])
    return data.bytes()


NOON = 12 * 3600
SESSIONS = {
    # The question before the exit, answered both ways.
    "confirm": session([("press",), ("box", "yes"), ("press",), ("box", "no"), ("hotkey", "registered"),
                        ("box", "no")], line="/f:c /x:s /h"),
    # A clock-time exit with a countdown, armed at start, and one aborted from the countdown.
    "clock_countdown": session([("clock", 60), ("clock", 30), ("click", 113), ("press",), ("clock", 120)],
                               line="/a:120200 /w:30 /x:s", time=NOON),
    # A timed exit armed with the hotkey on, its countdown aborted, then armed again by the hotkey.
    "countdown_hotkey": session([("clock", 60), ("clock", 30), ("click", 113), ("hotkey", "registered"),
                                 ("clock", 20), ("press",)], line="/a:120200 /w:30 /x:s /h:j", time=NOON),
    # A timeout set in the Timed Exit dialog, armed by a click and by the hotkey.
    "timeout_dialog": session([("right",), ("pick", "timedexit"), ("click", 102),
                               ("type", 107, "20", "replace"), ("click", 105),
                               ("type", 111, "5", "replace"), ("click", IDOK), ("press",),
                               ("clock", 16), ("clock", 10), ("hotkey", "registered"), ("clock", 30)],
                              line="/x:s /h"),
    # A clock time set in the Timed Exit dialog with a short warning.
    "clock_dialog": session([("right",), ("pick", "timedexit"), ("click", 103),
                             ("type", 108, "120030", "replace"), ("click", 105),
                             ("type", 111, "5", "replace"), ("click", IDOK), ("clock", 30),
                             ("press",)], line="/x:s", time=NOON),
    # A new hotkey letter, then a timed exit armed and aborted by clicks.
    "hotkey_letter": session([("right",), ("pick", "hotkey"), ("type", 241, "q", "replace"),
                              ("key", "enter"), ("hotkey", "registered"), ("press",), ("press",),
                              ("hotkey", "registered")], line="/h /t:20 /x:s"),
    # A letter refused, corrected, and the hotkey turned off and on.
    "hotkey_refused": session([("right",), ("pick", "hotkey"), ("type", 241, "", "replace"),
                               ("key", "enter"), ("box", "ok"), ("type", 241, "w", "replace"),
                               ("click", IDOK), ("right",), ("pick", "hotkey"), ("click", 242),
                               ("click", IDOK)], line="/h", held="K"),
    # The short menu: a choice performed, a menu closed without one.
    "short_menu": session([("shift",), ("pick", "screensaver"), ("shift",), ("dismiss",),
                           ("shift",), ("letter", "c"), ("press",)], line="/x:r"),
    # The full menu's toggles and letter keys.
    "toggles": session([("right",), ("pick", "confirm"), ("right",), ("pick", "force"),
                        ("right",), ("pick", "singleclick"), ("double",), ("box", "yes"),
                        ("letter", "C"), ("letter", "E"), ("press",), ("box", "no")], line="/x:s"),
    # Programs run before the exit, one chosen with Browse.
    "run_before": session([("right",), ("pick", "runbefore"), ("click", 214), ("click", 199),
                           ("file", "tool"), ("click", 201), ("file", "blanks"), ("click", IDOK),
                           ("press",), ("clock", 5)], line="/x:s"),
    # The settings saved, then read back by a second copy.
    "settings_saved": session([("right",), ("pick", "settings"), ("click", 263), ("click", IDOK),
                               ("box", "ok"), ("copy", "/x:s"), ("closeall",)], line="/f:c /h:k /t:40"),
    # Other programs: commands, the end of the session asked, a second copy that acts at once.
    "other_programs": session([("post", CMD["confirm"]), ("post", CMD["about"]), ("query",),
                               ("copy", "/n /x:s"), ("post", CMD["exitprogram"])], line="/f:b /x:s"),
    # Stored settings: a confirmed screensaver with a hotkey, and the countdown text dialog.
    "stored": session([("hotkey", "registered"), ("box", "yes"), ("right",), ("pick", "timedexit"),
                       ("click", 215), ("type", 216, "Going", "replace"), ("key", "ctrl+enter"),
                       ("type", 216, "now", "append"), ("key", "enter"), ("close",)],
                      stored=[("ConfirmFlag", "1"), ("ExitType", "80"), ("HotkeyFlag", "1"),
                              ("HotKey", "J"), ("TimerFlag", "1"), ("WarnFlag", "1")]),
    # Other programs watched: one chosen by a double click ends and the exit follows; another
    # chosen by keys is retitled and hidden, and the watch is stopped by a click.
    "watch": session([("program", "start", 0, "Render - Studio"), ("program", "start", 0, "Untitled - Notes"),
                      ("right",), ("pick", "watch"), ("list", "double", 0), ("program", "end", 0),
                      ("clock", 2), ("program", "start", 0, "long"), ("right",), ("pick", "watch"),
                      ("key", "down"), ("key", "enter"), ("program", "retitle", 0, "helper"),
                      ("program", "hide", 0), ("clock", 3), ("press",), ("program", "crash", 0)],
                     line="/x:s"),
    # The session's end while a timed exit is armed: refused once, then ended, the timer's time
    # passing before the machine is off, and started again.
    "session_end": session([("press",), ("endsession", False), ("program", "start"),
                            ("endsession", True, False, 10), ("restart", "plain"), ("press",), ("box", "no")],
                           line="/t:8 /x:s /f:c"),
    # A watch with a warning from the command line, saved, then a plain start that reads it.
    "save_watch_warning": session([("program", "start", 0, "Render - Studio"),
                                   ("restart", "line", "/z /x:s /p:studio /w:5"), ("right",), ("pick", "settings"),
                                   ("click", 263), ("click", IDOK), ("box", "ok"), ("restart", "plain")],
                                  line="/x:s"),
    # Settings saved and a shortcut made, then read by the copies started next.
    "restart_saved": session([("right",), ("pick", "settings"), ("click", 263), ("click", IDOK), ("box", "ok"),
                              ("restart", "plain"), ("right",), ("pick", "shortcut"), ("click", IDOK),
                              ("restart", "shortcut"), ("restart", "line", "/x:s /p:notes")],
                             line="/f:c /h:k /e:b /c"),
    # The machine's own keys: autorun and the Start menu's entries set, then cleared again.
    "registry_keys": session([("right",), ("pick", "settings"), ("click", 265), ("click", 271),
                              ("click", 272), ("click", IDOK), ("box", "ok"), ("restart", "plain"),
                              ("right",), ("pick", "settings"), ("click", 265), ("click", 271),
                              ("click", 272), ("click", IDOK), ("box", "ok")],
                             line="/x:s", extras=("run_key", "policies_key")),
    # The program's key refused: the save's outcome told.
    "key_refused": session([("right",), ("pick", "settings"), ("click", 263), ("click", IDOK),
                            ("box", "ok")], line="/x:s", extras=("no_key",)),
    # A forced exit that ejects the media and ends a program too slow to answer.
    "eject_force": session([("press",), ("box", "yes"), ("clock", 5)], line="/x:s",
                           stored=[("EjectFlag", "1"), ("ForceFlag", "1")],
                           extras=("cdrom", "media", "removable", "slow_program")),
    # Browse with no file dialog to show, and a long path that names a file.
    "no_file_dialog": session([("right",), ("pick", "runbefore"), ("click", 214), ("click", 199),
                               ("box", "ok"), ("click", IDOK)], line="/x:s", extras=("no_comdlg",)),
    "no_dialog_export": session([("right",), ("pick", "runbefore"), ("click", 214), ("click", 199),
                                 ("box", "ok"), ("click", IDOK)], line="/x:s", extras=("no_dialog_export",)),
    "long_file": session([("right",), ("pick", "runbefore"), ("click", 214), ("click", 199),
                          ("file", "long"), ("box", "ok"), ("click", 201), ("file", "long"), ("box", "ok"),
                          ("click", IDOK)], line="/x:s", extras=("long_file",)),
    "long_blank_file": session([("right",), ("pick", "runbefore"), ("click", 214), ("click", 199),
                                ("file", "long_blank"), ("box", "ok"), ("click", IDOK)], line="/x:s",
                               extras=("long_file",)),
    "no_short_path": session([("right",), ("pick", "runbefore"), ("click", 214), ("click", 199),
                              ("file", "long_blank"), ("box", "ok"), ("click", 201), ("file", "long"),
                              ("box", "ok"), ("click", IDOK)], line="/x:s", extras=("long_file", "no_short_path")),
    # The shortcut not made: no link object, no IPersistFile, no save, no folder.
    **{f"shortcut_{fault}": session([("right",), ("pick", "shortcut"), ("click", IDOK), ("box", "ok")],
                                    line="/x:s", extras=(fault,))
       for fault in ("no_link", "no_persist", "no_save", "no_folder")},
    # A timer refused: the timed exit at start, and the watch of a program.
    "timer_refused": session([("press",)], line="/t:20 /x:s", extras=("timer_refused",)),
    "watch_timer_refused": session([("program", "start", 0, "Render - Studio"), ("right",), ("pick", "watch"),
                                    ("list", "double", 0), ("box", "ok")], line="/x:s",
                                   extras=("timer_refused",), timer_call=2),
    # A watch with a warning: the program ends, the countdown runs out; and one aborted with "/n".
    "watch_warning_ends": session([("program", "start", 0, "Render - Studio"),
                                   ("restart", "line", "/z /x:s /p:studio /w:5"), ("program", "end", 0),
                                   ("clock", 2), ("clock", 3), ("clock", 3), ("clock", 5)]),
    "watch_warning_abort": session([("program", "start", 0, "Render - Studio"),
                                    ("restart", "line", "/n /z /x:s /p:studio /w:5"), ("program", "end", 0),
                                    ("clock", 2), ("click", 113), ("clock", 2), ("clock", 2)]),
    # A program to run before the exit typed that is not on the disk (".exe": started, not opened).
    "run_missing": session([("right",), ("pick", "runbefore"), ("click", 214),
                            ("type", 204, "C:\\TOOLS\\gone.exe", "replace"), ("click", IDOK), ("box", "ok"),
                            ("press",), ("clock", 5)], line="/x:s"),
    # The About box and the Shortcut dialog, closed by Esc and the close box.
    "about_shortcut": session([("right",), ("pick", "about"), ("key", "escape"), ("right",),
                               ("pick", 200), ("close",), ("closeall",)], line="/x:s"),
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "seeds", "sequence")
    os.makedirs(folder, exist_ok=True)
    for name, data in SESSIONS.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
