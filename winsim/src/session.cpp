// The end of the session, broadcasts, power, the screen saver, the shell window, WinExec and
// profile strings from the simulated initialisation files.
#include <algorithm>
#include <cstring>

#include "baton.h"
#include "kernel.h"
#include "machine_state.h"
#include "sim.h"
#include "user_windows.h"

namespace winsim {

// Runs the machine-wide events that reach many programs at once: the end of the session,
// broadcasts, suspend and resume, and the screen saver. It also answers profile-string reads.
// Requests are noted in one shared state, reached through E(), which the accessor functions read
// back. Top-level windows are asked first where a veto is possible, and told the outcome
// afterwards; a window may disappear or stop answering between those steps. Profile text is parsed
// afresh for each lookup, and the screen saver finds its program through the same parser.
struct EndState {
  // Refused and vetoed calls stay here too; `ended` tells the successful one apart.
  std::vector<ExitRequest> exitRequests;
  // Empty while the session runs. Once it is set, ExitWindowsEx records further calls but returns
  // FALSE for them.
  std::optional<EndKind> sessionEnd;
  std::vector<BroadcastRecord> broadcasts;
  // Holds refused requests as well; `suspended` is set only for those that went through.
  std::vector<PowerRequest> powerRequests;
  bool refusesStandby = false;
  int screensaverStarts = 0;
};

namespace {

// The functions here reach the state through this accessor, so EnsureMachine has run before S() is
// used.
EndState& E() {
  EnsureMachine();
  return AreaOf(S().end);
}

constexpr LPARAM EndSessionLogoff = static_cast<LPARAM>(0x80000000u);  // ENDSESSION_LOGOFF
constexpr LRESULT QueryDeny = 0x424D5144;                               // BROADCAST_QUERY_DENY
constexpr UINT WinExecStarted = 33;  // any value above 31 means success
constexpr UINT NoTimeLimit = 0xFFFFFFFF;
// The wParam values of WM_POWERBROADCAST. A request sends 0 first unless forced, then either 2
// after a denial, or 4 followed by 7.
constexpr WPARAM QuerySuspend = 0, QuerySuspendFailed = 2, Suspend = 4, ResumeSuspend = 7;
// BSM_ALLCOMPONENTS is zero and has no bits to test, so it is replaced by this full mask before
// the check for BSM_APPLICATIONS.
constexpr DWORD AllComponents =
    BSM_VXDS | BSM_NETDRIVER | BSM_INSTALLABLEDRIVERS | BSM_APPLICATIONS;

// The order decides when several flags are set: EWX_SHUTDOWN | EWX_REBOOT gives Reboot. Logging
// off has no bit of its own (EWX_LOGOFF is 0), so it is what remains, also for EWX_FORCE alone.
EndKind KindOf(UINT flags) {
  if (flags & EWX_REBOOT) return EndKind::Reboot;
  if (flags & EWX_POWEROFF) return EndKind::PowerOff;
  if (flags & EWX_SHUTDOWN) return EndKind::ShutDown;
  return EndKind::LogOff;
}

// The hung mark belongs to a single window, so another window of the same simulated program can
// still count as responding. A window that is gone, or whose owner is not simulated, gives false.
bool IsHungSimulatedWindow(HWND handle) {
  Window* window = FindWindowObject(handle);
  SimProcess* app = window != nullptr ? FindSimulated(window->owner) : nullptr;
  if (app == nullptr) return false;
  return std::any_of(app->windows.begin(), app->windows.end(),
                     [handle](const SimWindow& w) { return w.handle == handle && w.hung; });
}

// Null when the window no longer exists, which can happen while a list of windows is being worked
// through.
ProcessState* OwnerOf(HWND handle) {
  Window* window = FindWindowObject(handle);
  return window != nullptr ? window->owner : nullptr;
}

// Asks a window during the end of the session. A window that does not respond is given until the
// system counts it as hung; then the system ends its task and goes on.
std::optional<LRESULT> AskDuringEnd(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // An empty result means there is no answer to weigh: the window was gone, or it did not reply.
  // ExitWindowsEx counts neither as a veto.
  if (FindWindowObject(window) == nullptr) return std::nullopt;
  LRESULT answer = 0;
  if (SendWithin(window, message, wParam, lParam, NoTimeLimit, true, &answer)) return answer;
  // The owner is looked up only now, since the window may have vanished during the wait; then
  // there is nothing left to end.
  if (ProcessState* owner = OwnerOf(window)) EndAnyProcess(owner, 0, true);
  return std::nullopt;
}

void EndEveryProcess() {
  // The pointers are copied first, so that ending a process cannot disturb a walk over the live
  // process list.
  std::vector<ProcessState*> all;
  for (auto& process : Processes()) all.push_back(process.get());
  for (ProcessState* process : all) {
    SimProcess* app = FindSimulated(process);
    // Simulated system programs outlive the session's end; simulated applications and the program
    // copies are ended.
    if (app != nullptr && app->role == Role::System) continue;
    EndAnyProcess(process, 0, false);
  }
}

// Sends a power notification to every top-level window that responds; hung ones are passed over.
// Returns whether a window denied it (only looked for in queries, which stop at the first denial).
bool NotifyPower(WPARAM event, LPARAM lParam, bool isQuery) {
  for (HWND window : TopLevelWindows()) {
    LRESULT answer = 0;
    // The wait is bounded by HungAfterMs, so one silent window cannot hold up the rest. `answer`
    // counts only when `answered` is true.
    bool answered = SendWithin(window, WM_POWERBROADCAST, event, lParam,
                               static_cast<UINT>(HungAfterMs), true, &answer);
    if (answered && isQuery && answer == QueryDeny) return true;
  }
  return false;
}

// Only spaces are cut, and only at the end: "  ab  " becomes "  ab". A null default becomes an
// empty text.
std::string DefaultText(LPCSTR defaultText) {
  // The default loses its trailing blanks.
  std::string text = defaultText != nullptr ? defaultText : "";
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The carriage return is in the set because ParseProfile splits at the line feed alone. For " a b
// \r", first is 1 and last is 3, which gives "a b"; a blank line gives an empty text.
std::string Trim(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Entries keep file order and duplicates, so lookups that stop at the first match settle which one
// counts.
struct ProfileSection {
  std::string name;
  std::vector<std::pair<std::string, std::string>> entries;
};

// Splits the text into lines, and each line at its first '=' only, so "a=b=c" gives the value
// "b=c". Lines without '=', comments and entries ahead of the first section are dropped.
std::vector<ProfileSection> ParseProfile(const std::string& text) {
  std::vector<ProfileSection> sections;
  std::size_t start = 0;
  // With `<=` a last line without a line feed needs no special case; start becomes size + 1 after
  // it and ends the loop. Empty text gives one empty line, which is skipped.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = Trim(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      std::size_t close = line.find(']');
      // A header without a closing bracket takes the rest of the line as its name. For "[boot]",
      // close is 5 and the four characters after the bracket are taken.
      sections.push_back(ProfileSection{Trim(line.substr(1, close == std::string::npos
                                                                ? std::string::npos
                                                                : close - 1)),
                                        {}});
      continue;
    }
    std::size_t equals = line.find('=');
    if (equals == std::string::npos || sections.empty()) continue;
    std::string value = Trim(line.substr(equals + 1));
    // A value in matching quotes loses them.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    sections.back().entries.emplace_back(Trim(line.substr(0, equals)), value);
  }
  return sections;
}

// Ignores case and returns the first section of that name. The pointer leads into `sections` and
// is valid only while that vector is alive and unchanged.
const ProfileSection* FindSection(const std::vector<ProfileSection>& sections,
                                  const std::string& name) {
  for (const ProfileSection& section : sections) {
    if (Upper(section.name) == Upper(name)) return &section;
  }
  return nullptr;
}

// A bare name is looked up in the Windows directory; one with a backslash or a colon is used as it
// stands. A null name means WIN.INI.
std::string ProfilePath(LPCSTR fileName) {
  std::string name = fileName != nullptr ? fileName : "WIN.INI";
  if (name.find('\\') == std::string::npos && name.find(':') == std::string::npos) {
    return WindowsDirectory() + "\\" + name;
  }
  return name;
}

// One text: at most size - 1 characters and a NUL; the result is the count copied.
DWORD CopyValue(const std::string& text, LPSTR buffer, DWORD size) {
  // The size must be at least 1, or size - 1 would wrap around; the caller returns early for zero.
  std::size_t count = std::min<std::size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return static_cast<DWORD>(count);
}

// A list of names, each with its NUL, and one more NUL at the end. A list that does not fit is cut
// and ends in two NULs; the result is then size - 2.
DWORD CopyList(const std::vector<std::string>& names, LPSTR buffer, DWORD size) {
  // The names "a" and "bc" make 5 bytes with their NULs and need a buffer of 6; the result is 5.
  // In a buffer of 5, three bytes are copied, two NULs follow, and the result is 3.
  std::string list;
  for (const std::string& name : names) list += name + '\0';
  if (list.size() + 1 <= size) {
    std::memcpy(buffer, list.data(), list.size());
    buffer[list.size()] = '\0';
    return static_cast<DWORD>(list.size());
  }
  if (size < 2) {
    buffer[0] = '\0';
    return 0;
  }
  std::memcpy(buffer, list.data(), size - 2);
  buffer[size - 2] = '\0';
  buffer[size - 1] = '\0';
  return size - 2;
}

}  // namespace

// Looks up SCRNSAVE.EXE in the [boot] section of SYSTEM.INI and starts that program. Nothing is
// started or counted if the file, section, entry or program is absent. An entry with an empty
// value is passed over.
void StartScreensaver() {
  const FileEntry* config = FindFile(WindowsDirectory() + "\\SYSTEM.INI");
  if (config == nullptr) return;
  std::vector<ProfileSection> sections = ParseProfile(config->text);
  const ProfileSection* boot = FindSection(sections, "boot");
  if (boot == nullptr) return;
  for (const auto& [key, value] : boot->entries) {
    if (Upper(key) != "SCRNSAVE.EXE" || value.empty()) continue;
    const FileEntry* program = FindFile(value);
    if (program == nullptr || program->kind != FileEntry::Program) return;
    // A copy, so that the command line set here does not alter the behaviour stored with the file.
    AppSpec behaviour = program->behaviour;
    behaviour.commandLine = value + " /s";
    StartSimulated(behaviour, Role::Application);
    ++E().screensaverStarts;
    return;
  }
}

std::optional<EndKind> SessionEnd() { return E().sessionEnd; }
// The reference shows later requests too, but a reference to one of its elements may not survive
// the next ExitWindowsEx.
const std::vector<ExitRequest>& ExitRequests() { return E().exitRequests; }
const std::vector<BroadcastRecord>& Broadcasts() { return E().broadcasts; }
const std::vector<PowerRequest>& PowerRequests() { return E().powerRequests; }
// Holds for the life of this state; no function here turns it off again.
void RefuseStandby() { E().refusesStandby = true; }
int ScreensaverStarts() { return E().screensaverStarts; }

}  // namespace winsim

using namespace winsim;

extern "C" {

HWND WINAPI GetDesktopWindow() { return DesktopWindow(); }

BOOL WINAPI ExitWindowsEx(UINT flags, DWORD reserved) {
  Log("ExitWindowsEx", {Hex(flags), Hex(reserved)});
  EndState& m = E();
  m.exitRequests.push_back(ExitRequest{flags, reserved, false, std::nullopt, std::nullopt});
  // The index stays right if handling the messages below leads to another ExitWindowsEx call,
  // which could move the vector's elements.
  std::size_t record = m.exitRequests.size() - 1;
  if (m.sessionEnd) return FALSE;  // the session is already over
  LPARAM lParam = KindOf(flags) == EndKind::LogOff ? EndSessionLogoff : 0;
  // With EWX_FORCE the applications are neither asked nor told.
  if ((flags & EWX_FORCE) == 0) {
    std::vector<HWND> agreed;
    for (HWND window : TopLevelWindows()) {
      // The owner is read before the question: the window may be gone once it has answered.
      ProcessState* owner = OwnerOf(window);
      std::optional<LRESULT> answer = AskDuringEnd(window, WM_QUERYENDSESSION, 0, lParam);
      // A window that gave no answer is left out of `agreed`, so it is not told of a later veto.
      if (!answer) continue;
      if (*answer == FALSE) {
        ExitRequest& request = m.exitRequests[record];
        request.vetoedBy = window;
        request.vetoingPid = static_cast<DWORD>(owner->pid);
        // Those already asked learn that the session goes on.
        for (HWND asked : agreed) AskDuringEnd(asked, WM_ENDSESSION, FALSE, lParam);
        return FALSE;
      }
      agreed.push_back(window);
    }
    // The list is taken again, because the questions may have opened or closed windows.
    for (HWND window : TopLevelWindows()) AskDuringEnd(window, WM_ENDSESSION, TRUE, lParam);
  }
  // The outcome is stored before the programs are ended, as the caller may be among them.
  m.exitRequests[record].ended = true;
  m.sessionEnd = KindOf(flags);
  EndEveryProcess();
  return TRUE;
}

// Returns 1 when the broadcast ran through, 0 when a query was denied and -1 when a silent
// recipient stopped it. Without BSM_APPLICATIONS no window gets the message, and the result is 1.
long WINAPI BroadcastSystemMessage(DWORD flags, LPDWORD recipients, UINT message, WPARAM wParam,
                                   LPARAM lParam) {
  Log("BroadcastSystemMessage",
      {Hex(flags), recipients != nullptr ? Hex(*recipients) : "(null)", Hex(message), Hex(wParam),
       Hex(static_cast<std::uintptr_t>(lParam))});
  EndState& m = E();
  BroadcastRecord record{flags, std::nullopt, message, wParam, lParam, {}, 1};
  if (recipients != nullptr) record.recipients = *recipients;
  DWORD wanted = recipients != nullptr ? *recipients : BSM_ALLCOMPONENTS;
  if (wanted == BSM_ALLCOMPONENTS) wanted = AllComponents;
  if (wanted & BSM_APPLICATIONS) {
    bool hangRules = (flags & (BSF_NOHANG | BSF_FORCEIFHUNG)) != 0;
    for (HWND window : TopLevelWindows()) {
      ProcessState* owner = OwnerOf(window);
      // A window earlier in the list may have caused this one to close.
      if (owner == nullptr) continue;
      if ((flags & BSF_IGNORECURRENTTASK) && owner == CurrentProcess()) continue;
      // Posting does not wait for a reply, so neither a denial nor the rules for hung windows can
      // apply.
      if (flags & BSF_POSTMESSAGE) {
        if (PostMessageA(window, message, wParam, lParam)) record.delivered.push_back(window);
        continue;
      }
      // Tested before sending, because a send without a time limit would not come back from such a
      // window.
      if (!hangRules && IsHungSimulatedWindow(window)) {
        Fail("BroadcastSystemMessage without BSF_NOHANG or BSF_FORCEIFHUNG waits for ever on a "
             "hung window");
        continue;
      }
      LRESULT answer = 0;
      bool answered = SendWithin(window, message, wParam, lParam,
                                 hangRules ? static_cast<UINT>(HungAfterMs) : NoTimeLimit, true,
                                 &answer);
      if (!answered) {
        // With both flags set, BSF_FORCEIFHUNG wins: the silent window is passed over and the
        // broadcast goes on.
        if (flags & BSF_FORCEIFHUNG) continue;
        record.result = -1;  // BSF_NOHANG: a recipient that does not respond ends the broadcast
        break;
      }
      // Added before the denial is checked, so the window that denied a query is the last one in
      // the list.
      record.delivered.push_back(window);
      if ((flags & BSF_QUERY) && answer == QueryDeny) {
        record.result = 0;
        break;
      }
    }
  }
  if (recipients != nullptr) *recipients = wanted;  // the components that received it
  m.broadcasts.push_back(record);
  return record.result;
}

BOOL WINAPI SetSystemPowerState(BOOL suspend, BOOL force) {
  Log("SetSystemPowerState", {std::to_string(suspend), std::to_string(force)});
  EndState& m = E();
  m.powerRequests.push_back(PowerRequest{suspend, force, false});
  std::size_t record = m.powerRequests.size() - 1;
  // The refusal comes before any window is told, so programs see no power message at all.
  if (m.refusesStandby) return FALSE;
  // Without force the applications are asked first; one denial keeps the machine running.
  if (!force && NotifyPower(QuerySuspend, 1, true)) {
    // Goes to all top-level windows, including those the query did not reach because it stopped at
    // the first denial.
    NotifyPower(QuerySuspendFailed, 0, false);
    return FALSE;
  }
  NotifyPower(Suspend, 0, false);
  // Suspend and resume follow each other within the same call; the simulated machine does not stay
  // asleep.
  m.powerRequests[record].suspended = true;
  NotifyPower(ResumeSuspend, 0, false);
  return TRUE;
}

UINT WINAPI WinExec(LPCSTR commandLine, UINT showCommand) {
  Log("WinExec", {commandLine != nullptr ? commandLine : "(null)", std::to_string(showCommand)});
  ProgramStart record;
  record.how = "WinExec";
  record.commandLine = commandLine != nullptr ? commandLine : "";
  record.show = showCommand;
  StartOutcome outcome = StartCommandLine(record);
  // A start error is returned unchanged, so error 2 reaches the program as 2, which is below the
  // success range.
  return outcome.error == 0 ? WinExecStarted : outcome.error;
}

DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer,
                                      DWORD size, LPCSTR fileName) {
  Log("GetPrivateProfileStringA",
      {section != nullptr ? section : "(null)", key != nullptr ? key : "(null)",
       defaultText != nullptr ? defaultText : "(null)", std::to_string(size),
       fileName != nullptr ? fileName : "(null)"});
  if (buffer == nullptr || size == 0) return 0;
  const FileEntry* file = FindFile(ProfilePath(fileName));
  // A missing file, or one that is not text, counts as empty: lists come out empty and single
  // lookups give the default.
  std::vector<ProfileSection> sections =
      file != nullptr && file->kind == FileEntry::Text ? ParseProfile(file->text)
                                                       : std::vector<ProfileSection>{};
  // A null section asks for the section names, and is tested first, so `key` does not matter then.
  if (section == nullptr) {
    std::vector<std::string> names;
    for (const ProfileSection& each : sections) names.push_back(each.name);
    return CopyList(names, buffer, size);
  }
  const ProfileSection* found = FindSection(sections, section);
  // A null key asks for the key names of the section; an unknown section gives an empty list and
  // the result 0.
  if (key == nullptr) {
    std::vector<std::string> names;
    if (found != nullptr) {
      for (const auto& entry : found->entries) names.push_back(entry.first);
    }
    return CopyList(names, buffer, size);
  }
  if (found != nullptr) {
    for (const auto& [name, value] : found->entries) {
      // The first matching key wins. A key that is present with an empty value returns the empty
      // text, not the default.
      if (Upper(name) == Upper(key)) return CopyValue(value, buffer, size);
    }
  }
  return CopyValue(DefaultText(defaultText), buffer, size);
}

}  // extern "C"
