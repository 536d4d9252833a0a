// The shell link to the running executable with "/n", its first icon and the program's hotkey.
#include "shortcut.h"

#include "core/dialog_controls.h"
#include "core/settings_record.h"
#include "core/text.h"
#include "resource.h"
#include "settings/outcome_box.h"

namespace {

constexpr unsigned PathSize = 260;
constexpr const char* LinkName = "\\Haltix.lnk";
constexpr const char* LinkArguments = "/n";
// The link's hotkey is the global one, Ctrl+Alt+letter: HOTKEYF_CONTROL | HOTKEYF_ALT.
constexpr BYTE LinkHotkeyModifiers = 0x06;

// Defined here, not taken from the SDK's GUID library, which would add all of its GUIDs.
constexpr GUID ShellLinkClass = {0x00021401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID ShellLinkInterface = {0x000214EE, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID PersistFileInterface = {0x0000010B, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// The shell made the list; its allocator frees it.
void FreeItemList(LPITEMIDLIST list) {
  IMalloc* allocator = nullptr;
  if (SUCCEEDED(SHGetMalloc(&allocator))) {
    allocator->Free(list);
    allocator->Release();
  }
}

// The link file's path in the chosen folder. False when the folder has no path, or when its path
// leaves no room for the file name in the 260-byte buffer.
bool MakeLinkPath(int desktop, char* path) {
  LPITEMIDLIST list = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(SettingsRecord.MainWindow,
                                        desktop ? CSIDL_DESKTOP : CSIDL_STARTMENU, &list))) {
    return false;
  }
  BOOL found = SHGetPathFromIDList(list, path);
  FreeItemList(list);
  if (!found) return false;
  if (TextLength(path, PathSize) + TextLength(LinkName) >= PathSize) return false;
  AppendText(path, PathSize, LinkName);
  return true;
}

// Ctrl+Alt with the virtual key of the hotkey letter, as the global hotkey has it.
WORD LinkHotkey() {
  char letter[HotKeySize];
  CopyText(letter, sizeof letter, SettingsRecord.HotKey);
  CharLowerA(letter);
  BYTE virtualKey = static_cast<BYTE>(VkKeyScanA(letter[0]) & 0xFF);
  return static_cast<WORD>(LinkHotkeyModifiers << 8 | virtualKey);
}

void DescribeLink(IShellLinkA* link, const char* program) {
  if (SettingsRecord.HotkeyFlag) link->SetHotkey(LinkHotkey());
  link->SetPath(program);
  link->SetArguments(LinkArguments);
  link->SetIconLocation(program, 0);
}

// Saves the link as the file at `path` (the file becomes the object's own).
bool SaveLink(IShellLinkA* link, const char* path) {
  IPersistFile* file = nullptr;
  if (FAILED(link->QueryInterface(PersistFileInterface, reinterpret_cast<void**>(&file)))) {
    return false;
  }
  WCHAR widePath[PathSize];
  bool saved = MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, PathSize) != 0 &&
               SUCCEEDED(file->Save(widePath, TRUE));
  file->Release();
  return saved;
}

}  // namespace

int CreateShortcut(int desktop) {
  char linkPath[PathSize];
  if (!MakeLinkPath(desktop, linkPath)) return 0;
  IShellLinkA* link = nullptr;
  if (FAILED(CoCreateInstance(ShellLinkClass, nullptr, CLSCTX_INPROC_SERVER, ShellLinkInterface,
                              reinterpret_cast<void**>(&link)))) {
    return 0;
  }
  // A cut path would point the link at some other file.
  char program[PathSize];
  DWORD length = GetModuleFileNameA(nullptr, program, sizeof program);
  bool saved = false;
  if (length != 0 && length < sizeof program) {
    DescribeLink(link, program);
    saved = SaveLink(link, linkPath);
  }
  link->Release();
  return saved ? 1 : 0;
}

void OpenShortcutDialog(HWND owner) {
  RunModalDialog(DLG_SHORTCUT, owner, ShortcutDialog, nullptr);
}

INT_PTR CALLBACK ShortcutDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      Tick(dialog, IDC_SHORTCUT_DESKTOP, true);
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        if (CreateShortcut(IsTicked(dialog, IDC_SHORTCUT_DESKTOP))) {
          ShowChangeDone("Shortcut created");
          EndDialog(dialog, 0);
        } else {
          ShowChangeFailed("Could not create shortcut");
        }
      }
      if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 0);
      break;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      break;
    default:
      break;
  }
  return FALSE;
}
