// The common dialogs area: the open-file dialog (GetOpenFileNameA) in the Explorer style that
// Windows 95 and 98 give a record without a hook or a template: "Look in:" with the folder combo
// box, the shell view of the folder, the name field, the filter combo box, Open and Cancel. It is
// a dialog window run in the one modal loop; the user answers it through the dialog manager like
// any dialog, and the chosen path is written into the caller's record.
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "baton.h"
#include "faults.h"
#include "kernel.h"
#include "machine_state.h"
#include "sim.h"
#include "user_dialogs.h"
#include "user_windows.h"

namespace winsim {

namespace {

// The Explorer-style dialog's controls besides the name field and the folder combo box
// (file_dialog::NameEdit, FolderCombo).
constexpr int FolderLabel = 1091;   // "Look in:"
constexpr int ListLabel = 1088;     // the template's label of the old file list: hidden
constexpr int OldList = 1120;       // the template's old file list, where the shell view goes: hidden
constexpr int ShellView = 1121;     // the shell view of the folder
constexpr int NameLabel = 1090;     // "File name:"
constexpr int FilterLabel = 1089;   // "Files of type:"
constexpr int FilterCombo = 1136;
constexpr int ReadOnlyCheck = 1040;
constexpr int HelpButton = 1038;
constexpr int ToolbarId = 1;        // the toolbar beside "Look in:"

// What one open-file dialog keeps while it is open.
struct FileDialogState {
  OPENFILENAMEA* record = nullptr;
  std::string folder;
  ModalFrame* frame = nullptr;
};

}  // namespace

struct CommonDialogsState {
  std::map<HWND, FileDialogState> open;
};

namespace {

std::map<HWND, FileDialogState>& OpenFileDialogs() { return AreaOf(S().commonDialogs).open; }

thread_local DWORD LastDialogError = 0;

std::string Text(LPCSTR text) { return text != nullptr ? text : ""; }

// The filter's pairs as one line: "All Files|;*.*".
std::string FilterText(LPCSTR filter) {
  std::string line;
  if (filter == nullptr) return line;
  for (const char* part = filter; *part != '\0'; part += std::strlen(part) + 1) {
    line += (line.empty() ? "" : "|") + std::string(part);
  }
  return line;
}

std::string FolderOfPath(const std::string& path) {
  std::size_t slash = path.rfind('\\');
  if (slash == std::string::npos) return "";
  return slash == 2 && path[1] == ':' ? path.substr(0, 3) : path.substr(0, slash);
}

std::string StartFolder(const OPENFILENAMEA& record) {
  std::string file = record.lpstrFile != nullptr ? record.lpstrFile : "";
  std::string folder = FolderOfPath(file);
  if (!folder.empty() && PathExists(folder)) return folder;
  if (record.lpstrInitialDir != nullptr && PathExists(record.lpstrInitialDir)) {
    return record.lpstrInitialDir;
  }
  return FolderOfPath(ModulePathOf(CurrentProcess()));
}

std::string InFolder(const std::string& folder, const std::string& name) {
  if (name.size() >= 2 && name[1] == ':') return name;
  if (folder.empty()) return name;
  return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

void EndFileDialog(FileDialogState& state, bool chosen) {
  state.frame->ended = true;
  state.frame->result = chosen ? TRUE : FALSE;
}

// Writes the chosen path into the caller's buffer as the platform does: the whole path with the
// offsets of its name and extension, or, when it does not fit, the size it needs in the first two
// bytes and FNERR_BUFFERTOOSMALL.
void Deliver(FileDialogState& state, const std::string& path) {
  OPENFILENAMEA& record = *state.record;
  if (path.size() + 1 > record.nMaxFile) {
    LastDialogError = FNERR_BUFFERTOOSMALL;
    if (record.nMaxFile >= 2) {
      WORD needed = static_cast<WORD>(path.size() + 1);
      std::memcpy(record.lpstrFile, &needed, sizeof needed);
    }
    EndFileDialog(state, false);
    return;
  }
  std::memcpy(record.lpstrFile, path.c_str(), path.size() + 1);
  std::size_t nameAt = path.rfind('\\') + 1;
  std::size_t dot = path.rfind('.');
  record.nFileOffset = static_cast<WORD>(nameAt);
  record.nFileExtension =
      static_cast<WORD>(dot != std::string::npos && dot >= nameAt ? dot + 1 : path.size());
  if (record.lpstrFileTitle != nullptr && record.nMaxFileTitle > 0) {
    std::string name = path.substr(nameAt).substr(0, record.nMaxFileTitle - 1);
    std::memcpy(record.lpstrFileTitle, name.c_str(), name.size() + 1);
  }
  LastDialogError = 0;
  EndFileDialog(state, true);
}

// The folders from the drive down to `folder`: "C:\\TOOLS\\OLD" is C:\\, C:\\TOOLS, C:\\TOOLS\\OLD.
std::vector<std::string> FolderChain(const std::string& folder) {
  std::vector<std::string> chain;
  if (folder.size() < 2 || folder[1] != ':') return {folder};
  chain.push_back(folder.substr(0, 2) + "\\");
  for (std::size_t at = 3; at <= folder.size(); ++at) {
    bool end = at == folder.size() || folder[at] == '\\';
    if (end && at > 3 && folder[at - 1] != '\\') chain.push_back(folder.substr(0, at));
  }
  return chain;
}

// How the folder combo box names a folder: a drive as "(C:)", any other folder by its own name.
std::string DisplayName(const std::string& folder) {
  if (folder.size() == 3 && folder[1] == ':') return "(" + folder.substr(0, 2) + ")";
  std::size_t slash = folder.rfind('\\');
  return slash == std::string::npos ? folder : folder.substr(slash + 1);
}

// The folder combo box lists the way from the drive to the dialog's folder and shows the folder.
void ShowFolder(HWND dialog, const FileDialogState& state) {
  HWND combo = GetDlgItem(dialog, file_dialog::FolderCombo);
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  std::vector<std::string> chain = FolderChain(state.folder);
  for (const std::string& folder : chain) {
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(DisplayName(folder).c_str()));
  }
  SendMessageA(combo, CB_SETCURSEL, chain.size() - 1, 0);
}

// A folder picked in the folder combo box is opened.
void OnFolderPicked(HWND dialog, FileDialogState& state) {
  LRESULT picked = SendMessageA(GetDlgItem(dialog, file_dialog::FolderCombo), CB_GETCURSEL, 0, 0);
  std::vector<std::string> chain = FolderChain(state.folder);
  if (picked < 0 || static_cast<std::size_t>(picked) >= chain.size()) return;
  state.folder = chain[static_cast<std::size_t>(picked)];
  ShowFolder(dialog, state);
}

// Open: a folder is entered, a pattern stays as the filter, and a file (or any name, unless it
// must exist) is the choice.
void OnOpen(HWND dialog, FileDialogState& state) {
  char typed[1024] = {};
  GetDlgItemTextA(dialog, file_dialog::NameEdit, typed, sizeof typed);
  std::string name = typed;
  if (name.empty() || name.find_first_of("*?") != std::string::npos) return;
  std::string path = InFolder(state.folder, name);
  const FileEntry* entry = FindFile(path);
  if ((entry != nullptr && entry->kind == FileEntry::Folder) ||
      (entry == nullptr && PathExists(path))) {
    state.folder = path;
    ShowFolder(dialog, state);
    SetDlgItemTextA(dialog, file_dialog::NameEdit, "");
    return;
  }
  if (entry == nullptr && (state.record->Flags & OFN_FILEMUSTEXIST)) {
    std::string text = name + "\nFile not found.\nPlease verify the correct file name was given.";
    std::string title = Text(state.record->lpstrTitle).empty() ? "Open" : state.record->lpstrTitle;
    MessageBoxA(dialog, text.c_str(), title.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (entry != nullptr && (state.record->Flags & OFN_NODEREFERENCELINKS) == 0) {
    if (std::optional<std::string> target = ShortcutTarget(entry->path)) path = *target;
  }
  Deliver(state, path);
}

INT_PTR CALLBACK FileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND) return message == WM_INITDIALOG ? FALSE : 0;
  auto found = OpenFileDialogs().find(dialog);
  if (found == OpenFileDialogs().end()) return TRUE;
  FileDialogState& state = found->second;
  switch (LOWORD(wParam)) {
    case IDOK: OnOpen(dialog, state); break;
    case file_dialog::FolderCombo:
      if (HIWORD(wParam) == CBN_SELCHANGE) OnFolderPicked(dialog, state);
      break;
    case IDCANCEL:
      LastDialogError = 0;
      EndFileDialog(state, false);
      break;
    default: break;
  }
  return TRUE;
}

HMENU ControlId(int id) { return reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)); }

// The shell view, its list and the toolbar are windows of the shell's and the common controls'
// libraries, which the dialog loads: their classes are there once it opens. winsim draws nothing
// in them.
void AddLibraryClasses(ProcessState* process) {
  for (const char* name : {"SHELLDLL_DefView", "SysListView32", "ToolbarWindow32"}) {
    if (FindClass(process, name) != nullptr) continue;
    auto info = std::make_unique<ClassInfo>();
    info->wc.lpfnWndProc = DefWindowProcA;
    info->wc.style = CS_GLOBALCLASS;
    info->wc.lpszClassName = name;
    info->name = name;
    info->system = true;
    process->classes[Upper(name)] = std::move(info);
  }
}

// The name field starts with the name part of the caller's buffer when its folder is the one the
// dialog opens in ("C:\\TOOLS\\*.*" shows "*.*" in C:\\TOOLS), else with the whole text.
std::string StartName(const OPENFILENAMEA& record, const std::string& folder) {
  std::string file = Text(record.lpstrFile);
  std::string own = FolderOfPath(file);
  if (own.empty() || Upper(own) != Upper(folder)) return file;
  return file.substr(file.rfind('\\') + 1);
}

// The filter's descriptions, the one of nFilterIndex selected (the first when it names none).
void FillFilters(HWND combo, const OPENFILENAMEA& record) {
  int count = 0;
  for (const char* part = record.lpstrFilter; part != nullptr && *part != '\0';) {
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(part));
    ++count;
    part += std::strlen(part) + 1;  // to the description's pattern
    if (*part == '\0') break;
    part += std::strlen(part) + 1;
  }
  DWORD index = record.nFilterIndex;
  SendMessageA(combo, CB_SETCURSEL, index >= 1 && index <= static_cast<DWORD>(count) ? index - 1 : 0, 0);
}

// A control the caller's flags leave out: hidden, and out of the keyboard's way.
void LeaveOut(HWND control) {
  ShowWindow(control, SW_HIDE);
  EnableWindow(control, FALSE);
}

HWND MakeFileDialog(HWND owner, const OPENFILENAMEA& record, FileDialogState& state) {
  std::string title = Text(record.lpstrTitle).empty() ? "Open" : record.lpstrTitle;
  HWND dialog = CreateWindowExA(0, "#32770", title.c_str(),
                                WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 430, 270,
                                owner, nullptr, nullptr, nullptr);
  if (dialog == nullptr) return nullptr;
  DialogInfo& info = AddDialog(dialog);
  info.handle = dialog;
  info.proc = FileDialogProc;
  DWORD child = WS_CHILD | WS_VISIBLE;
  auto make = [dialog](const char* kind, const char* text, DWORD style, int x, int y, int w, int h,
                       int id) {
    return CreateWindowExA(0, kind, text, style, x, y, w, h, dialog, ControlId(id), nullptr, nullptr);
  };
  make("Static", "Look &in:", child, 8, 12, 50, 14, FolderLabel);
  make("ComboBox", "", child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 60, 8, 220, 200,
       file_dialog::FolderCombo);
  make("SHELLDLL_DefView", "", child | WS_TABSTOP | WS_BORDER, 8, 36, 414, 140, ShellView);
  make("Static", "", WS_CHILD, 8, 36, 0, 0, ListLabel);
  make("ListBox", "", WS_CHILD | WS_BORDER, 8, 36, 414, 140, OldList);
  make("Static", "File &name:", child, 8, 188, 80, 14, NameLabel);
  HWND edit = make("Edit", StartName(record, state.folder).c_str(),
                   child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 90, 186, 230, 20,
                   file_dialog::NameEdit);
  make("Static", "Files of &type:", child, 8, 214, 80, 14, FilterLabel);
  HWND filters = make("ComboBox", "", child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 90, 212,
                      230, 100, FilterCombo);
  HWND readOnly = make("Button", "Open as &read-only", child | WS_TABSTOP | BS_AUTOCHECKBOX, 90,
                       238, 150, 16, ReadOnlyCheck);
  make("Button", "&Open", child | WS_TABSTOP | BS_DEFPUSHBUTTON, 332, 186, 90, 24, IDOK);
  make("Button", "Cancel", child | WS_TABSTOP, 332, 212, 90, 24, IDCANCEL);
  HWND help = make("Button", "&Help", child | WS_TABSTOP, 332, 238, 90, 24, HelpButton);
  make("ToolbarWindow32", "", child, 290, 6, 130, 24, ToolbarId);
  if (edit == nullptr || filters == nullptr) return dialog;
  FillFilters(filters, record);
  if (record.Flags & OFN_HIDEREADONLY) {
    LeaveOut(readOnly);
  } else if (record.Flags & OFN_READONLY) {
    SendMessageA(readOnly, BM_SETCHECK, BST_CHECKED, 0);
  }
  if ((record.Flags & OFN_SHOWHELP) == 0) LeaveOut(help);
  ShowFolder(dialog, state);
  info.savedFocus = edit;  // the dialog opens with the name field focused
  return dialog;
}

}  // namespace

}  // namespace winsim

using namespace winsim;

extern "C" {

BOOL WINAPI GetOpenFileNameA(OPENFILENAMEA* record) {
  if (record == nullptr) {
    Log("GetOpenFileNameA", {"(null)"});
    LastDialogError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  Log("GetOpenFileNameA",
      {std::to_string(record->lStructSize), Hex(reinterpret_cast<std::uintptr_t>(record->hwndOwner)),
       Hex(reinterpret_cast<std::uintptr_t>(record->hInstance)), FilterText(record->lpstrFilter),
       std::to_string(record->nFilterIndex), Text(record->lpstrFile), std::to_string(record->nMaxFile),
       Hex(record->Flags), Text(record->lpstrTitle)});
  DWORD error = 0;
  if (TakeFault("GetOpenFileNameA", 0, &error)) {
    LastDialogError = error;
    return FALSE;
  }
  // Windows 95 and 98 know only the record of their own SDK.
  if (record->lStructSize != OPENFILENAME_SIZE_VERSION_400) {
    LastDialogError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  ProcessState* process = CurrentProcess();
  if (process == nullptr) return FALSE;
  QuietCalls quiet;
  HWND ownerTop = TopLevelOf(record->hwndOwner);
  FileDialogState state{record, StartFolder(*record), nullptr};
  AddLibraryClasses(process);
  HWND dialog = MakeFileDialog(ownerTop, *record, state);
  if (dialog == nullptr) return FALSE;
  ModalFrame frame;
  frame.kind = ModalFrame::CommonDialog;
  frame.window = dialog;
  state.frame = &frame;
  OpenFileDialogs()[dialog] = state;
  // The owner's control that has the focus (the button that opened the dialog) gets it back once
  // the dialog is gone: disabling the owner takes the focus away before the owner is deactivated.
  HWND ownerFocus = GetFocus();
  if (ownerTop == nullptr || !IsChildOrSelf(ownerTop, ownerFocus)) ownerFocus = nullptr;
  bool disabledOwner = ownerTop != nullptr && IsWindowEnabled(ownerTop);
  if (disabledOwner) EnableWindow(ownerTop, FALSE);
  ShowWindow(dialog, SW_SHOWNORMAL);
  bool normalEnd = RunModalLoop(frame, [dialog](MSG& message) {
    return IsWindow(dialog) && IsDialogMessageA(dialog, &message);
  });
  if (normalEnd && disabledOwner) EnableWindow(ownerTop, TRUE);
  OpenFileDialogs().erase(dialog);
  DestroyWindow(dialog);
  if (normalEnd && ownerFocus != nullptr && IsWindow(ownerFocus) && GetActiveWindow() == ownerTop &&
      IsWindowEnabled(ownerFocus)) {
    SetFocus(ownerFocus);
  }
  return frame.result != 0 ? TRUE : FALSE;
}

DWORD WINAPI CommDlgExtendedError() { return LastDialogError; }

}  // extern "C"
