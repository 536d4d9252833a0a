// The open-file dialog's library is loaded on first use, not when the program starts: it brings
// several more libraries with it, which a resident program that may never browse need not carry.
#include "file_dialog.h"

#include "core/error_box.h"
#include "core/settings_record.h"

namespace {

using OpenFileDialogFunction = BOOL(WINAPI*)(OPENFILENAMEA*);

constexpr char FileDialogLibrary[] = "comdlg32.dll";
constexpr char FileDialogExport[] = "GetOpenFileNameA";
constexpr char FileDialogMissing[] = "Cannot load COMDLG32.DLL for the file dialog";

// Found on the first Browse and kept for the rest of the run, with its library.
constinit OpenFileDialogFunction OpenFileDialog = nullptr;

OpenFileDialogFunction LoadOpenFileDialog() {
  HMODULE library = LoadLibraryA(FileDialogLibrary);
  if (library == nullptr) return nullptr;
  FARPROC found = GetProcAddress(library, FileDialogExport);
  if (found == nullptr) {
    FreeLibrary(library);  // a library without the dialog is of no use: nothing is kept
    return nullptr;
  }
  // Through the pointer type that stands for any function, to the export's own type.
  return reinterpret_cast<OpenFileDialogFunction>(reinterpret_cast<void (*)()>(found));
}

}  // namespace

BOOL RunOpenFileDialog(OPENFILENAMEA* record) {
  if (OpenFileDialog == nullptr) OpenFileDialog = LoadOpenFileDialog();
  if (OpenFileDialog == nullptr) {
    ShowError(FileDialogMissing);
    return FALSE;
  }
  return OpenFileDialog(record);
}
