#!/usr/bin/env python3
"""Reads a setup information file (HALTIX95.INF) by the rules of Windows 95's setup library, with a
parser of its own, and checks what that library needs of it:

- the bytes: code page 1252, every line ending in CR LF, an 8.3 file name, Signature="$CHICAGO$";
- every section that an install or uninstall section names (CopyFiles, DelFiles, AddReg, DelReg,
  UpdateInis) exists, and every file list has its DestinationDirs entry;
- every DestinationDirs id is a directory number (LDID) that Windows 95 knows;
- every file a CopyFiles list names is in SourceDisksFiles and in the container;
- every %string% used is defined in [Strings].

Usage: inf-check.py INF_FILE NAME...   (NAME: the files the container holds beside it)
Prints PASS/FAIL per check and ends with "N passed, M failed"; exits 1 on any failure.
"""

import re
import sys

# The directory numbers of Windows 95's setup library: the source and temporary folders, the
# Windows folders, the applications root (24) and the boot and host drives.
WINDOWS_95_LDIDS = {1, 2, 3, 4} | set(range(10, 29)) | {30, 31, 32, 33}
# The directives of an install section whose values are lists of sections.
SECTION_LISTS = ("CopyFiles", "DelFiles", "RenFiles", "AddReg", "DelReg", "UpdateInis", "UpdateIniFields", "Ini2Reg")
FILE_LISTS = ("CopyFiles", "DelFiles", "RenFiles")

passed = failed = 0


def verdict(name, problems):
    global passed, failed
    if problems:
        print(f"FAIL {name}: {'; '.join(problems)}")
        failed += 1
    else:
        print(f"PASS {name}")
        passed += 1


def strip_comment(line):
    """The line without its comment: a ';' outside double quotes starts one."""
    quoted = False
    for i, char in enumerate(line):
        if char == '"':
            quoted = not quoted
        elif char == ";" and not quoted:
            return line[:i]
    return line


def fields(text):
    """The comma-separated fields of a value, each stripped; quotes are kept."""
    out, current, quoted = [], "", False
    for char in text:
        if char == '"':
            quoted = not quoted
        if char == "," and not quoted:
            out.append(current.strip())
            current = ""
        else:
            current += char
    out.append(current.strip())
    return out


def unquote(text):
    text = text.strip()
    if len(text) >= 2 and text[0] == text[-1] == '"':
        return text[1:-1].replace('""', '"')
    return text


def parse(text):
    """Sections by their name in lower case (INF names have no case): lists of (key, value) with
    key None for a line that has no '='."""
    sections, current = {}, None
    for raw in text.split("\r\n"):
        line = strip_comment(raw).strip()
        if not line:
            continue
        match = re.fullmatch(r"\[([^\]]+)\]", line)
        if match:
            current = sections.setdefault(match.group(1).strip().lower(), [])
            continue
        if current is None:
            continue
        key, equals, value = line.partition("=")
        if equals and '"' not in key:
            current.append((key.strip(), value.strip()))
        else:
            current.append((None, line))
    return sections


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    path, contained = sys.argv[1], sys.argv[2:]
    data = open(path, "rb").read()
    name = path.rsplit("/", 1)[-1]

    verdict(f"{name}: an 8.3 name", [] if re.fullmatch(r"[A-Z0-9_]{1,8}\.[A-Z0-9]{1,3}", name) else [name])
    lines = data.split(b"\n")
    bare = [str(n + 1) for n, line in enumerate(lines[:-1]) if not line.endswith(b"\r")]
    stray = data.count(b"\r") - (len(lines) - 1 - len(bare))
    verdict(f"{name}: every line ends in CR LF, the last one too",
            ([f"lines without CR: {', '.join(bare[:5])}"] if bare else [])
            + ([f"{stray} CR not before LF"] if stray else [])
            + (["the last line has no line end"] if lines[-1] else []))
    try:
        text = data.decode("cp1252")
        verdict(f"{name}: code page 1252", [])
    except UnicodeDecodeError as error:
        verdict(f"{name}: code page 1252", [str(error)])
        text = data.decode("cp1252", "replace")

    sections = parse(text)
    values = lambda section: [value for _, value in sections.get(section, [])]
    keyed = lambda section: {key.lower(): value for key, value in sections.get(section, []) if key}

    version = keyed("version")
    verdict(f"{name}: Signature=\"$CHICAGO$\"", [] if version.get("signature") == '"$CHICAGO$"'
            else [f"Signature is {version.get('signature')!r}"])

    strings = keyed("strings")
    undefined = sorted({token for line in text.split("\r\n") for token in re.findall(r"%([^%\s]+)%", strip_comment(line))
                        if not token.isdigit() and token.lower() not in strings})
    verdict(f"{name}: every %string% is defined in [Strings]", [", ".join(undefined)] if undefined else [])

    def expand(value):
        return re.sub(r"%([^%\s]+)%", lambda m: unquote(strings.get(m.group(1).lower(), m.group(0))), value)

    # The two sections that are carried out: DefaultInstall (the Install verb, the autorun) and
    # DefaultUninstall (the Add/Remove Programs entry).
    missing, file_lists = [], []
    for install in ("defaultinstall", "defaultuninstall"):
        if install not in sections:
            missing.append(f"[{install}]")
            continue
        for key, value in sections[install]:
            if key and key.lower() in (d.lower() for d in SECTION_LISTS):
                for listed in fields(value):
                    if listed.lower() not in sections:
                        missing.append(f"{key}={listed}")
                    if key.lower() in (d.lower() for d in FILE_LISTS):
                        file_lists.append(listed.lower())
    verdict(f"{name}: every section that DefaultInstall and DefaultUninstall name exists", missing)

    destinations = keyed("destinationdirs")
    verdict(f"{name}: every file list has its DestinationDirs entry",
            [f for f in sorted(set(file_lists)) if f not in destinations and "defaultdestdir" not in destinations])
    unknown, absent_lists = [], []
    for key, value in sections.get("destinationdirs", []):
        ldid = fields(value)[0]
        if not ldid.isdigit() or int(ldid) not in WINDOWS_95_LDIDS:
            unknown.append(f"{key}={ldid}")
        if key.lower() != "defaultdestdir" and key.lower() not in sections:
            absent_lists.append(key)
    verdict(f"{name}: every DestinationDirs id is one Windows 95 knows", unknown)
    verdict(f"{name}: every DestinationDirs list exists", absent_lists)

    # The files that CopyFiles lists bring from the disk: named in SourceDisksFiles, in the container.
    copy_lists = [listed.lower() for key, value in sections.get("defaultinstall", [])
                  if key and key.lower() == "copyfiles" for listed in fields(value)]
    copied = [expand(fields(value)[0]) for listed in copy_lists for value in values(listed)]
    source_files = {key.lower() for key, _ in sections.get("sourcedisksfiles", []) if key}
    contained_lower = {c.lower() for c in contained}
    verdict(f"{name}: the files it copies ({' '.join(copied)})", [] if copied else ["CopyFiles copies nothing"])
    verdict(f"{name}: every file it copies is in SourceDisksFiles", [f for f in copied if f.lower() not in source_files])
    verdict(f"{name}: every file it copies is in the container", [f for f in copied if f.lower() not in contained_lower])
    disks = keyed("sourcedisksnames")
    verdict(f"{name}: every SourceDisksFiles disk is in SourceDisksNames",
            [f"{key}={value}" for key, value in sections.get("sourcedisksfiles", []) if key and fields(value)[0] not in disks])

    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
