// Kernel services: the processes of the session, handle numbers, the call log, the version, the
// command line, the module; shared helpers.
#include <cstdio>
#include <cstring>

#include "baton.h"
#include "kernel.h"
#include "sim.h"

namespace winsim {

struct KernelState {
  int nextPid = 0x1000;
  std::uintptr_t nextHandle = 0x10000;
  std::vector<std::unique_ptr<ProcessState>> processes;
  std::vector<CallRecord> log;
};

namespace {
thread_local int t_quiet = 0;  // winsim's own calls on this thread are not the program's

KernelState& K() { return AreaOf(S().kernel); }
}  // namespace

const std::vector<std::unique_ptr<ProcessState>>& Processes() { return K().processes; }

ProcessState* AddProcess(std::unique_ptr<ProcessState> process) {
  process->pid = K().nextPid++;
  K().processes.push_back(std::move(process));
  return K().processes.back().get();
}

WindowsVersion Version() { return S().version; }

const std::vector<CallRecord>& CallLog() { return K().log; }

QuietCalls::QuietCalls() { ++t_quiet; }
QuietCalls::~QuietCalls() { --t_quiet; }
ProgramCall::ProgramCall() : saved(t_quiet) { t_quiet = 0; }
ProgramCall::~ProgramCall() { t_quiet = saved; }

void Log(const std::string& function, std::vector<std::string> args) {
  if (t_quiet == 0) K().log.push_back(CallRecord{function, std::move(args)});
}

std::string Hex(std::uintptr_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

std::string Upper(const std::string& text) {
  std::string result = text;
  for (char& ch : result) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return result;
}

std::vector<std::string> SplitAt(const std::string& text, std::string_view separators) {
  std::vector<std::string> parts;
  std::string part;
  for (char ch : text) {
    if (separators.find(ch) != std::string_view::npos) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += ch;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

void* NewHandle() {
  K().nextHandle += 4;
  return reinterpret_cast<void*>(K().nextHandle);
}

}  // namespace winsim

using namespace winsim;

namespace {

constexpr DWORD VersionInfoSize = 148;

struct VersionFacts {
  DWORD major, minor, build, platform;
  const char* servicePack;
};

VersionFacts FactsOf(WindowsVersion version) {
  switch (version) {
    case WindowsVersion::Windows95:
      return {4, 0, 0x040003B6, VER_PLATFORM_WIN32_WINDOWS, ""};
    case WindowsVersion::WindowsNT4:
      return {4, 0, 1381, VER_PLATFORM_WIN32_NT, "Service Pack 6"};
    case WindowsVersion::Windows98:
    default:
      // On 9x the high word of the build number repeats the version.
      return {4, 10, 0x040A08AE, VER_PLATFORM_WIN32_WINDOWS, " A "};
  }
}

}  // namespace

extern "C" {

BOOL WINAPI GetVersionExA(OSVERSIONINFOA* info) {
  Log("GetVersionExA", {std::to_string(info->dwOSVersionInfoSize)});
  if (info->dwOSVersionInfoSize != VersionInfoSize) return FALSE;
  VersionFacts facts = FactsOf(Version());
  info->dwMajorVersion = facts.major;
  info->dwMinorVersion = facts.minor;
  info->dwBuildNumber = facts.build;
  info->dwPlatformId = facts.platform;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  std::strncpy(info->szCSDVersion, facts.servicePack, sizeof info->szCSDVersion - 1);
  return TRUE;
}

LPSTR WINAPI GetCommandLineA() {
  ProcessState* process = CurrentProcess();
  return process->commandLine.data();
}

HMODULE WINAPI GetModuleHandleA(LPCSTR name) {
  if (name != nullptr) return nullptr;
  ProcessState* process = CurrentProcess();
  return process != nullptr ? process->instance : nullptr;
}

// Code page 1252 to UTF-16: the bytes 0x80 to 0x9F map to their own characters, every other byte
// to the code point of the same value. Returns the count written (with the NUL for length -1), or
// with no buffer the count needed; 0 and ERROR_INSUFFICIENT_BUFFER when the buffer is too small.
int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR wide,
                               int wideSize) {
  (void)flags;
  static const char16_t high[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  if (text == nullptr || (codePage != CP_ACP && codePage != 1252) || wideSize < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::size_t count = length < 0 ? std::strlen(text) + 1 : static_cast<std::size_t>(length);
  if (wideSize == 0) return static_cast<int>(count);
  if (wide == nullptr || count > static_cast<std::size_t>(wideSize)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  for (std::size_t i = 0; i < count; ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    wide[i] = byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : static_cast<char16_t>(byte);
  }
  return static_cast<int>(count);
}

}  // extern "C"
