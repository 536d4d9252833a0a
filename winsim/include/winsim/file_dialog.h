// The open-file dialog as the user sees it in winsim (GetOpenFileNameA).
//
// Contract
// - It is a dialog window of class "#32770" with the caller's title, or "Open", owned by the
//   caller's window, which it disables while it is open; once it is gone, the owner's control that
//   had the focus has it again. Tests find it with dialogs().find("Open").
// - It is the Explorer-style dialog of Windows 95 and 98 (the record has no hook and no template),
//   its controls in this order: Static 1091 "Look &in:", the folder combo box FolderCombo (1137),
//   the shell view (SHELLDLL_DefView 1121, in which winsim lists nothing: the user types the name),
//   the template's hidden Static 1088 and ListBox 1120, Static 1090 "File &name:", the Edit
//   NameEdit (1152), Static 1089 "Files of &type:", the filter combo box 1136 (the filter's
//   descriptions, nFilterIndex's shown), Button 1040 "Open as &read-only" (hidden and disabled with
//   OFN_HIDEREADONLY, checked with OFN_READONLY), "&Open" (the default), "Cancel", Button 1038
//   "&Help" (hidden and disabled without OFN_SHOWHELP), ToolbarWindow32 1.
// - It opens in the folder of the path the caller's file buffer holds, else in the caller's
//   initial folder, else in the program's folder (where a start from its shortcut or the Explorer
//   sets the current folder). FolderCombo lists the way from the drive down to that folder ("(C:)",
//   "TOOLS", "OLD") and shows the folder's own name; Up and Down in it move along that way and
//   open the folder they reach. NameEdit starts with the buffer's name part when its folder is shown
//   ("C:\\TOOLS\\*.*" shows "*.*"), else with the buffer's whole text, and has the focus.
// - The user answers it as any dialog: pc.user().fill(dialog, NameEdit, "C:\\TOOLS\\A.EXE") (a full
//   path or a name in the folder) and then press("Open") or key("enter"); or press("Cancel") or Esc.
//   A folder typed there opens that folder; a name with * or ? stays in the field as a filter.
//   Without OFN_FILEMUSTEXIST a name that names nothing is returned as typed. A shortcut (.lnk) is
//   returned as the file it points to, unless the caller asked OFN_NODEREFERENCELINKS.
// - Its library is COMDLG32.DLL, which a program may load at run time (LoadLibraryA, then
//   GetProcAddress for "GetOpenFileNameA"); pc.faults().fail("LoadLibraryA").onlyFor("comdlg32.dll")
//   makes that library missing.
// - Every call is in log() as "GetOpenFileNameA" with the record as the caller filled it:
//   size, owner, instance, filter (pairs joined by '|'), filter index, file buffer text, its size,
//   flags (hex), title.
#pragma once

// The dialog's control ids, winsim::file_dialog::NameEdit and FolderCombo, are records the dialog
// and the tests share.
#include "winsim/records.h"
