// The open-file dialog as the user sees it in winsim (GetOpenFileNameA).
//
// Contract
// - It is a dialog window of class "#32770" with the caller's title, or "Open", owned by the
//   caller's window, which it disables while it is open. Tests find it with dialogs().find("Open").
// - It opens in the folder of the path the caller's file buffer holds, else in the caller's
//   initial folder, else in the program's folder; its static FolderText shows that folder.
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

// The dialog's control ids, winsim::file_dialog::NameEdit and FolderText, are records the dialog
// and the tests share.
#include "winsim/records.h"
