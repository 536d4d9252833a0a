// The simulated file system: programs, documents, folders and text files; starting programs
// (CreateProcessA, ShellExecuteExA and, through StartCommandLine, WinExec); module and short paths.
#include <algorithm>
#include <cstring>

#include "baton.h"
#include "faults.h"
#include "kernel.h"
#include "machine_state.h"
#include "sim.h"
#include "user_windows.h"

namespace winsim {

struct FilesState {
  std::vector<FileEntry> files;  // in the order added
  std::map<std::string, std::string> shortcutTargets;  // shortcut documents by upper-case path
  std::vector<ProgramStart> starts;
  std::vector<std::optional<std::size_t>> startedApps;  // per start: index into the applications
};

namespace {

FilesState& Fs() {
  EnsureMachine();
  return AreaOf(S().files);
}

constexpr const char* WindowsFolder = "C:\\WINDOWS";
constexpr DWORD ShellExecuteRecordSize = 60;
constexpr ULONG NoErrorUi = 0x00000400;  // SEE_MASK_FLAG_NO_UI
constexpr DWORD BadExeFormat = 193;      // ERROR_BAD_EXE_FORMAT
constexpr DWORD BadFormat = 11;          // ERROR_BAD_FORMAT
constexpr DWORD FileNotFound = 2;        // ERROR_FILE_NOT_FOUND, SE_ERR_FNF
constexpr DWORD NoAssociation = 31;      // SE_ERR_NOASSOC
constexpr UINT_PTR ShellStarted = 42;    // hInstApp above 32: success
constexpr DWORD AllAccess = 0x001F0FFF;  // PROCESS_ALL_ACCESS
constexpr DWORD UseShowWindow = 0x00000001;  // STARTF_USESHOWWINDOW
constexpr UINT ShowDefault = 10;             // SW_SHOWDEFAULT

const char* SystemIni =
    "[boot]\r\n"
    "shell=Explorer.exe\r\n"
    "SCRNSAVE.EXE=C:\\WINDOWS\\SYSTEM\\BLANKS~1.SCR\r\n"
    "system.drv=system.drv\r\n"
    "\r\n"
    "[386Enh]\r\n"
    "woafont=dosapp.fon\r\n";

// File paths take either slash between their components.
std::vector<std::string> SplitPath(const std::string& path) { return SplitAt(path, "\\/"); }

// The names directly inside a folder (given as its components), in the order first added.
std::vector<std::string> Children(const std::vector<std::string>& folder) {
  std::vector<std::string> names;
  for (const FileEntry& entry : Fs().files) {
    std::vector<std::string> parts = SplitPath(entry.path);
    if (parts.size() <= folder.size()) continue;
    bool inside = true;
    for (std::size_t i = 0; i < folder.size() && inside; ++i) {
      inside = Upper(parts[i]) == Upper(folder[i]);
    }
    if (!inside) continue;
    const std::string& name = parts[folder.size()];
    bool known = std::any_of(names.begin(), names.end(),
                             [&](const std::string& n) { return Upper(n) == Upper(name); });
    if (!known) names.push_back(name);
  }
  return names;
}

bool IsShortName(const std::string& name) {
  std::size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
  if (extension.find('.') != std::string::npos) return false;
  return name.find_first_of(" +,;=[]") == std::string::npos;
}

std::string Squeeze(const std::string& text, std::size_t length) {
  std::string result;
  for (char ch : text) {
    if (std::strchr(" .+,;=[]", ch) == nullptr && result.size() < length) result += ch;
  }
  return Upper(result);
}

std::pair<std::string, std::string> StemAndExtension(const std::string& name) {
  std::size_t dot = name.rfind('.');
  std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  return {Squeeze(base, 6), Squeeze(extension, 3)};
}

// The 8.3 name of one component: an 8.3 name in capitals, otherwise the first six characters, "~"
// and a number counting the names in the folder that shorten to the same stem and extension.
std::string ShortNameOf(const std::vector<std::string>& folder, const std::string& name) {
  if (IsShortName(name)) return Upper(name);
  auto [stem, extension] = StemAndExtension(name);
  int number = 1;
  for (const std::string& sibling : Children(folder)) {
    if (Upper(sibling) == Upper(name)) break;
    if (!IsShortName(sibling) && StemAndExtension(sibling) == std::make_pair(stem, extension)) {
      ++number;
    }
  }
  std::string result = stem + "~" + std::to_string(number);
  return extension.empty() ? result : result + "." + extension;
}

// The long components of an existing path given in long or short form, or nullopt.
std::optional<std::vector<std::string>> Resolve(const std::string& path) {
  std::vector<std::string> parts = SplitPath(path);
  if (parts.empty() || parts[0].size() != 2 || parts[0][1] != ':') return std::nullopt;
  // A path starts at the root of a drive the machine has: "X:" with a letter of its drives. Any
  // other first component ("\xb1:", "Q:" without a drive Q) names no existing path.
  std::vector<std::string> resolved = {Upper(parts[0])};
  char letter = resolved[0][0];
  if (letter < 'A' || letter > 'Z' || FindDrive(letter) == nullptr) return std::nullopt;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    std::optional<std::string> match;
    for (const std::string& child : Children(resolved)) {
      if (Upper(child) == Upper(parts[i]) || ShortNameOf(resolved, child) == Upper(parts[i])) {
        match = child;
        break;
      }
    }
    if (!match) return std::nullopt;
    resolved.push_back(*match);
  }
  return resolved;
}

std::string Join(const std::vector<std::string>& parts) {
  std::string path;
  for (const std::string& part : parts) path += (path.empty() ? "" : "\\") + part;
  return path;
}

bool HasExtension(const std::string& name) {
  std::size_t slash = name.find_last_of("\\:");
  std::size_t dot = name.rfind('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('\\');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

// The program's name and the rest of its command line: a quoted first word, or up to a blank.
std::pair<std::string, std::string> SplitCommandLine(const std::string& line) {
  std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return {"", ""};
  std::size_t end;
  std::string name;
  if (line[start] == '"') {
    end = line.find('"', start + 1);
    name = line.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
    end = end == std::string::npos ? line.size() : end + 1;
  } else {
    end = line.find_first_of(" \t", start);
    if (end == std::string::npos) end = line.size();
    name = line.substr(start, end - start);
  }
  std::size_t rest = line.find_first_not_of(" \t", end);
  return {name, rest == std::string::npos ? "" : line.substr(rest)};
}

bool ShellIsRunning() {
  for (HWND window : TopLevelWindows()) {
    if (Upper(FindWindowObject(window)->className) == "PROGMAN") return true;
  }
  return false;
}

// Starts a program file as a simulated application with the given command line.
std::size_t StartProgram(const FileEntry& program, const std::string& commandLine) {
  AppSpec behaviour = program.behaviour;
  behaviour.commandLine = commandLine;
  Role role = Role::Application;
  if (program.isShell) {
    // A second start of the shell's program while the shell runs opens a folder window.
    if (ShellIsRunning()) {
      behaviour.windows = {AppWindow{"ExploreWClass", "Exploring", true, false}};
    } else {
      role = Role::Shell;
    }
  }
  return StartSimulated(behaviour, role);
}

HANDLE ProcessHandle(std::size_t app, HandleKind kind) {
  return NewKernelHandle(KernelObject{kind, SimulatedApps()[app].process, CurrentProcess(), AllAccess, ""});
}

std::size_t Record(ProgramStart record, std::optional<std::size_t> app) {
  FilesState& m = Fs();
  if (app) {
    record.started = true;
    record.pid = static_cast<DWORD>(SimulatedApps()[*app].process->pid);
  }
  m.starts.push_back(record);
  m.startedApps.push_back(app);
  return m.starts.size() - 1;
}

void ShowShellError(HWND owner, const std::string& file, DWORD error) {
  std::string text = error == NoAssociation
                         ? "There is no program associated with '" + file + "'."
                         : "Cannot find the file '" + file +
                               "' (or one of its components). Make sure the path and filename "
                               "are correct and that all required libraries are available.";
  MessageBoxA(owner, text.c_str(), file.c_str(), MB_OK | MB_ICONHAND);
}

void AddEntry(FileEntry entry) {
  FilesState& m = Fs();
  std::erase_if(m.files, [&](const FileEntry& e) { return Upper(e.path) == Upper(entry.path); });
  m.files.push_back(std::move(entry));
}

}  // namespace

std::string WindowsDirectory() { return WindowsFolder; }

bool PathExists(const std::string& path) { return Resolve(path).has_value(); }

void AddDocumentFile(const std::string& path, const std::string& opener) {
  AddEntry(FileEntry{FileEntry::Document, path, {}, opener, ""});
}

std::optional<std::string> ShortcutTarget(const std::string& path) {
  auto found = Fs().shortcutTargets.find(Upper(path));
  if (found == Fs().shortcutTargets.end()) return std::nullopt;
  return found->second;
}

const FileEntry* FindFile(const std::string& path) {
  std::optional<std::vector<std::string>> resolved = Resolve(path);
  if (!resolved) return nullptr;
  std::string full = Upper(Join(*resolved));
  for (const FileEntry& entry : Fs().files) {
    if (Upper(Join(SplitPath(entry.path))) == full) return &entry;
  }
  return nullptr;
}

const FileEntry* FindProgramFile(const std::string& name) {
  std::string withExtension = HasExtension(name) ? name : name + ".EXE";
  std::vector<std::string> candidates;
  if (name.find_first_of("\\:") != std::string::npos) {
    candidates = {withExtension};
  } else {
    // The caller's folder, then the system folder, then the Windows folder.
    std::string own = FolderOf(ModulePathOf(CurrentProcess()));
    if (!own.empty()) candidates.push_back(own + "\\" + withExtension);
    candidates.push_back(WindowsDirectory() + "\\SYSTEM\\" + withExtension);
    candidates.push_back(WindowsDirectory() + "\\" + withExtension);
  }
  for (const std::string& candidate : candidates) {
    if (const FileEntry* entry = FindFile(candidate)) return entry;
  }
  return nullptr;
}

// CreateProcessA's reading of an unquoted command line without a program name: each blank may end
// the name, and the shortest name that finds a program wins ("C:\Program Files\A\b.exe x" tries
// C:\Program.exe, then C:\Program Files\A\b.exe). Quoted, or at no blank, the name is the first word.
std::pair<std::string, std::string> SplitAtFirstProgram(const std::string& line) {
  std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos || line[start] == '"') return SplitCommandLine(line);
  for (std::size_t end = line.find_first_of(" \t", start); end != std::string::npos;
       end = line.find_first_of(" \t", end + 1)) {
    std::string name = line.substr(start, end - start);
    if (FindProgramFile(name) != nullptr) {
      std::size_t rest = line.find_first_not_of(" \t", end);
      return {name, rest == std::string::npos ? "" : line.substr(rest)};
    }
  }
  std::string whole = line.substr(start, line.find_last_not_of(" \t") + 1 - start);
  if (FindProgramFile(whole) != nullptr) return {whole, ""};
  return SplitCommandLine(line);
}

StartOutcome StartCommandLine(ProgramStart record) {
  auto [name, arguments] = record.how == "CreateProcessA" ? SplitAtFirstProgram(record.commandLine)
                                                          : SplitCommandLine(record.commandLine);
  record.arguments = arguments;
  const FileEntry* program = name.empty() ? nullptr : FindProgramFile(name);
  if (program == nullptr) return {Record(record, std::nullopt), FileNotFound};
  record.program = program->path;
  if (program->kind != FileEntry::Program) {
    return {Record(record, std::nullopt), record.how == "WinExec" ? BadFormat : BadExeFormat};
  }
  std::size_t app = StartProgram(*program, record.commandLine);
  return {Record(record, app), 0};
}

std::string ModulePathOf(const ProcessState* process) {
  if (process == nullptr) return "";
  return SplitCommandLine(process->commandLine.data()).first;
}

void InstallStandardFiles() {
  AppSpec shell;
  shell.windows = {AppWindow{"Progman", "Program Manager", true, false},
                   AppWindow{"Shell_TrayWnd", "", true, false}};
  FileEntry explorer{FileEntry::Program, "C:\\WINDOWS\\EXPLORER.EXE", shell, "", ""};
  explorer.isShell = true;
  AddEntry(explorer);
  // The 16-bit launcher: it calls the library entry it is given and ends.
  AppSpec launcher;
  launcher.windows = {};
  launcher.endsAfter = std::chrono::milliseconds(0);
  AddEntry(FileEntry{FileEntry::Program, "C:\\WINDOWS\\RUNDLL.EXE", launcher, "", ""});
  AppSpec saver;
  saver.windows = {AppWindow{"WindowsScreenSaverClass", "", true, false}};
  AddEntry(FileEntry{FileEntry::Program, "C:\\WINDOWS\\SYSTEM\\Blank Screen.scr", saver, "", ""});
  AddEntry(FileEntry{FileEntry::Text, "C:\\WINDOWS\\SYSTEM.INI", {}, "", SystemIni});
  AddEntry(FileEntry{FileEntry::Text, "C:\\WINDOWS\\WIN.INI", {}, "", "[windows]\r\n"});
  // The shell's folders of a machine without user profiles (see the shell's special folders).
  for (const char* folder : {"C:\\WINDOWS\\Desktop", "C:\\WINDOWS\\Start Menu\\Programs\\StartUp"}) {
    AddEntry(FileEntry{FileEntry::Folder, folder, {}, "", ""});
  }
}

void AddFile(FileEntry entry) { AddEntry(std::move(entry)); }

void SetShortcutTarget(const std::string& path, const std::string& target) {
  Fs().shortcutTargets[Upper(path)] = target;
}

void RemoveFile(const std::string& path) {
  const FileEntry* entry = FindFile(path);
  if (entry == nullptr) return;
  std::string full = Upper(entry->path);
  std::erase_if(Fs().files, [&](const FileEntry& e) { return Upper(e.path) == full; });
}

const std::vector<ProgramStart>& ProgramStarts() { return Fs().starts; }

ProcessState* StartedAppOf(std::size_t start) {
  FilesState& m = Fs();
  if (start >= m.startedApps.size() || !m.startedApps[start]) return nullptr;
  return SimulatedApps()[*m.startedApps[start]].process;
}

}  // namespace winsim

using namespace winsim;

extern "C" {

BOOL WINAPI CreateProcessA(LPCSTR applicationName, LPSTR commandLine,
                           SECURITY_ATTRIBUTES* processAttributes,
                           SECURITY_ATTRIBUTES* threadAttributes, BOOL inheritHandles,
                           DWORD creationFlags, LPVOID environment, LPCSTR currentDirectory,
                           STARTUPINFOA* startupInfo, PROCESS_INFORMATION* processInformation) {
  (void)processAttributes, (void)threadAttributes, (void)environment, (void)currentDirectory;
  Log("CreateProcessA", {applicationName != nullptr ? applicationName : "(null)",
                         commandLine != nullptr ? commandLine : "(null)",
                         std::to_string(inheritHandles), Hex(creationFlags),
                         std::to_string(startupInfo != nullptr ? startupInfo->cb : 0)});
  ProgramStart record;
  record.how = "CreateProcessA";
  record.commandLine = commandLine != nullptr ? commandLine : "";
  if (startupInfo != nullptr) {
    record.cbSize = startupInfo->cb;
    record.show = (startupInfo->dwFlags & UseShowWindow) ? startupInfo->wShowWindow : ShowDefault;
  }
  if (startupInfo == nullptr || processInformation == nullptr) {
    Record(record, std::nullopt);
    return FALSE;
  }
  StartOutcome outcome;
  if (applicationName != nullptr) {
    // The program is named outright; the command line is only handed to it.
    const FileEntry* program = FindFile(applicationName);
    record.program = program != nullptr ? program->path : "";
    record.arguments = SplitCommandLine(record.commandLine).second;
    if (program == nullptr || program->kind != FileEntry::Program) {
      Record(record, std::nullopt);
      return FALSE;
    }
    outcome.index = Record(record, StartProgram(*program, record.commandLine));
  } else {
    outcome = StartCommandLine(record);
    if (outcome.error != 0) return FALSE;
  }
  std::size_t app = *Fs().startedApps[outcome.index];
  processInformation->hProcess = ProcessHandle(app, HandleKind::Process);
  processInformation->hThread = ProcessHandle(app, HandleKind::Thread);
  processInformation->dwProcessId = static_cast<DWORD>(SimulatedApps()[app].process->pid);
  processInformation->dwThreadId = 0x20000000u | processInformation->dwProcessId;
  return TRUE;
}

BOOL WINAPI ShellExecuteExA(SHELLEXECUTEINFOA* info) {
  Log("ShellExecuteExA", {std::to_string(info->cbSize), Hex(info->fMask),
                          info->lpFile != nullptr ? info->lpFile : "(null)",
                          std::to_string(info->nShow)});
  ProgramStart record;
  record.how = "ShellExecuteExA";
  record.cbSize = info->cbSize;
  if (info->cbSize != ShellExecuteRecordSize) {
    Record(record, std::nullopt);
    return FALSE;
  }
  record.fMask = info->fMask;
  record.show = static_cast<UINT>(info->nShow);
  record.verb = info->lpVerb != nullptr ? info->lpVerb : "";
  record.file = info->lpFile != nullptr ? info->lpFile : "";
  record.parameters = info->lpParameters != nullptr ? info->lpParameters : "";
  info->hProcess = nullptr;
  // The object as named; failing that, a program found by the program search.
  const FileEntry* entry = record.file.empty() ? nullptr : FindFile(record.file);
  if (entry == nullptr && !record.file.empty()) {
    const FileEntry* program = FindProgramFile(record.file);
    if (program != nullptr && program->kind == FileEntry::Program) entry = program;
  }
  DWORD error = 0;
  std::optional<std::size_t> app;
  bool isFolder = entry != nullptr ? entry->kind == FileEntry::Folder
                                   : !record.file.empty() && Resolve(record.file).has_value();
  if (isFolder) {
    // A folder opens in a window of the running shell: no new process.
  } else if (entry == nullptr) {
    error = FileNotFound;
  } else if (entry->kind == FileEntry::Program) {
    record.program = entry->path;
    record.arguments = record.parameters;
    std::string line = entry->path + (record.parameters.empty() ? "" : " " + record.parameters);
    app = StartProgram(*entry, line);
  } else if (const FileEntry* opener = entry->opener.empty() ? nullptr : FindFile(entry->opener);
             opener != nullptr && opener->kind == FileEntry::Program) {
    record.program = opener->path;
    record.arguments = entry->path;
    app = StartProgram(*opener, opener->path + " " + entry->path);
  } else {
    error = NoAssociation;
  }
  Record(record, app);
  if (error != 0) {
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(error));
    if ((info->fMask & NoErrorUi) == 0) ShowShellError(info->hwnd, record.file, error);
    return FALSE;
  }
  info->hInstApp = reinterpret_cast<HINSTANCE>(ShellStarted);
  if (app && (info->fMask & SEE_MASK_NOCLOSEPROCESS)) {
    info->hProcess = ProcessHandle(*app, HandleKind::Process);
  }
  return TRUE;
}

DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR path, DWORD size) {
  Log("GetModuleFileNameA", {Hex(reinterpret_cast<std::uintptr_t>(module)), std::to_string(size)});
  ProcessState* process = nullptr;
  if (module == nullptr) {
    process = CurrentProcess();
  } else {
    for (auto& each : Processes()) {
      if (each->instance == module) process = each.get();
    }
  }
  if (process == nullptr || size == 0) return 0;
  std::string name = ModulePathOf(process);
  std::size_t count = std::min<std::size_t>(name.size(), size - 1);
  std::memcpy(path, name.data(), count);
  path[count] = '\0';
  return static_cast<DWORD>(count);
}

DWORD WINAPI GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD size) {
  Log("GetShortPathNameA", {longPath != nullptr ? longPath : "(null)", std::to_string(size)});
  DWORD error = 0;
  if (TakeFault("GetShortPathNameA", longPath != nullptr ? longPath : "", ERROR_FILE_NOT_FOUND,
                &error)) {
    return 0;
  }
  std::optional<std::vector<std::string>> resolved =
      longPath != nullptr ? Resolve(longPath) : std::nullopt;
  if (!resolved) return 0;  // the path does not exist
  std::vector<std::string> folder = {(*resolved)[0]};
  std::string result = folder[0];
  for (std::size_t i = 1; i < resolved->size(); ++i) {
    result += "\\" + ShortNameOf(folder, (*resolved)[i]);
    folder.push_back((*resolved)[i]);
  }
  if (std::string(longPath).back() == '\\') result += "\\";
  if (result.size() >= size) return static_cast<DWORD>(result.size() + 1);  // the size it needs
  std::memcpy(shortPath, result.c_str(), result.size() + 1);
  return static_cast<DWORD>(result.size());
}

UINT WINAPI GetWindowsDirectoryA(LPSTR path, UINT size) {
  Log("GetWindowsDirectoryA", {std::to_string(size)});
  std::string folder = WindowsDirectory();
  if (folder.size() >= size) return static_cast<UINT>(folder.size() + 1);
  std::memcpy(path, folder.c_str(), folder.size() + 1);
  return static_cast<UINT>(folder.size());
}

}  // extern "C"
