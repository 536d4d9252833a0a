// The common dialogs area: the open-file dialog (GetOpenFileNameA). It is a dialog window with a
// name field, Open and Cancel, run in the one modal loop; the user answers it through the dialog
// manager like any dialog, and the chosen path is written into the caller's record.
#include <algorithm>
#include <cstring>
#include <map>

#include "baton.h"
#include "faults.h"
#include "kernel.h"
#include "machine_state.h"
#include "sim.h"
#include "user_dialogs.h"
#include "user_windows.h"

namespace winsim {

namespace {

constexpr int LabelId = 1090;  // "File name:"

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

void ShowFolder(HWND dialog, const FileDialogState& state) {
  SetDlgItemTextA(dialog, file_dialog::FolderText, state.folder.c_str());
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
    case IDCANCEL:
      LastDialogError = 0;
      EndFileDialog(state, false);
      break;
    default: break;
  }
  return TRUE;
}

HMENU ControlId(int id) { return reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)); }

HWND MakeFileDialog(HWND owner, const OPENFILENAMEA& record, const std::string& folder) {
  std::string title = Text(record.lpstrTitle).empty() ? "Open" : record.lpstrTitle;
  HWND dialog = CreateWindowExA(0, "#32770", title.c_str(),
                                WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 420, 260,
                                owner, nullptr, nullptr, nullptr);
  if (dialog == nullptr) return nullptr;
  DialogInfo& info = AddDialog(dialog);
  info.handle = dialog;
  info.proc = FileDialogProc;
  DWORD child = WS_CHILD | WS_VISIBLE;
  CreateWindowExA(0, "Static", folder.c_str(), child | SS_NOPREFIX, 10, 10, 400, 20, dialog,
                  ControlId(file_dialog::FolderText), nullptr, nullptr);
  CreateWindowExA(0, "Static", "File &name:", child, 10, 190, 80, 20, dialog, ControlId(LabelId),
                  nullptr, nullptr);
  HWND edit = CreateWindowExA(0, "Edit", record.lpstrFile != nullptr ? record.lpstrFile : "",
                              child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 90, 190, 220, 20,
                              dialog, ControlId(file_dialog::NameEdit), nullptr, nullptr);
  CreateWindowExA(0, "Button", "&Open", child | WS_TABSTOP | BS_DEFPUSHBUTTON, 320, 190, 80, 24,
                  dialog, ControlId(IDOK), nullptr, nullptr);
  CreateWindowExA(0, "Button", "Cancel", child | WS_TABSTOP, 320, 220, 80, 24, dialog,
                  ControlId(IDCANCEL), nullptr, nullptr);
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
  HWND dialog = MakeFileDialog(ownerTop, *record, state.folder);
  if (dialog == nullptr) return FALSE;
  ModalFrame frame;
  frame.kind = ModalFrame::CommonDialog;
  frame.window = dialog;
  state.frame = &frame;
  OpenFileDialogs()[dialog] = state;
  bool disabledOwner = ownerTop != nullptr && IsWindowEnabled(ownerTop);
  if (disabledOwner) EnableWindow(ownerTop, FALSE);
  ShowWindow(dialog, SW_SHOWNORMAL);
  bool normalEnd = RunModalLoop(frame, [dialog](MSG& message) {
    return IsWindow(dialog) && IsDialogMessageA(dialog, &message);
  });
  if (normalEnd && disabledOwner) EnableWindow(ownerTop, TRUE);
  OpenFileDialogs().erase(dialog);
  DestroyWindow(dialog);
  return frame.result != 0 ? TRUE : FALSE;
}

DWORD WINAPI CommDlgExtendedError() { return LastDialogError; }

}  // extern "C"
