// The simulated file system and starting programs: CreateProcessA, ShellExecuteExA, the module's
// path, short paths and the Windows folder, as Windows 98 has them.
#include <chrono>
#include <cstring>

#include "machine_test.h"
#include "winsim/machine.h"

using namespace std::chrono_literals;
using winsim::AppSpec;
using winsim::Desktop;

namespace {

constexpr ULONG NoErrorUi = 0x00000400;  // SEE_MASK_FLAG_NO_UI

AppSpec RunsFor(std::chrono::milliseconds time) {
  AppSpec behaviour;
  behaviour.endsAfter = time;
  return behaviour;
}

struct Started {
  BOOL ok = FALSE;
  DWORD waited = 0xBAD;
  DWORD elapsed = 0;
  PROCESS_INFORMATION info{};
};

// Starts a command line with CreateProcessA and waits for it without a time limit.
Started StartAndWait(const char* line) {
  Started result;
  STARTUPINFOA startup{};
  startup.cb = 68;
  char commandLine[260];
  std::strcpy(commandLine, line);
  DWORD before = GetTickCount();
  result.ok = CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &result.info);
  if (result.ok) {
    result.waited = WaitForSingleObject(result.info.hProcess, INFINITE);
    CloseHandle(result.info.hProcess);
    CloseHandle(result.info.hThread);
  }
  result.elapsed = GetTickCount() - before;
  return result;
}

SHELLEXECUTEINFOA ShellRecord(const char* file, ULONG mask = SEE_MASK_NOCLOSEPROCESS) {
  SHELLEXECUTEINFOA info{};
  info.cbSize = 60;
  info.fMask = mask;
  info.lpFile = file;
  info.nShow = SW_SHOWNORMAL;
  return info;
}

}  // namespace

TEST(Files, CreateProcessStartsAProgramThatRunsAWhileAndEnds) {
  Desktop pc;
  pc.files().addProgram("C:\\TOOLS\\BACKUP.EXE", RunsFor(2000ms));
  Started started;
  pc.startProbe([&] {
    started = StartAndWait("C:\\TOOLS\\BACKUP.EXE /full C:\\DATA");
    return 0;
  });
  ASSERT_TRUE(started.ok);
  EXPECT_EQ(started.waited, WAIT_OBJECT_0);
  EXPECT_EQ(started.elapsed, 2000u);
  auto starts = pc.files().starts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].how, "CreateProcessA");
  EXPECT_EQ(starts[0].commandLine, "C:\\TOOLS\\BACKUP.EXE /full C:\\DATA");
  EXPECT_EQ(starts[0].cbSize, 68u);
  EXPECT_EQ(starts[0].program, "C:\\TOOLS\\BACKUP.EXE");
  EXPECT_EQ(starts[0].arguments, "/full C:\\DATA");
  auto app = pc.files().startedApp(0);
  ASSERT_TRUE(app);
  EXPECT_EQ(started.info.dwProcessId, app->pid());
  EXPECT_EQ(app->commandLine(), "C:\\TOOLS\\BACKUP.EXE /full C:\\DATA");
  EXPECT_TRUE(app->ended());
  EXPECT_EQ(pc.apps().openHandles(), 0);
}

TEST(Files, WhatCreateProcessFindsByName) {
  const struct {
    const char* name;
    const char* line;
    bool ok;
    const char* program;
  } cases[] = {
      {"searched in the Windows folder, .EXE added", "notepad C:\\A.TXT", true,
       "C:\\WINDOWS\\NOTEPAD.EXE"},
      {"searched in the caller's folder", "helper.exe", true, "C:\\PROBE\\HELPER.EXE"},
      {"quoted long name", "\"C:\\Program Files\\Tool\\Long Name.exe\" /x", true,
       "C:\\Program Files\\Tool\\Long Name.exe"},
      {"by its short name", "C:\\PROGRA~1\\TOOL\\LONGNA~1.EXE", true,
       "C:\\Program Files\\Tool\\Long Name.exe"},
      {"unquoted long name: each blank tried until a program is found",
       "C:\\Program Files\\Tool\\Long Name.exe /x", true, "C:\\Program Files\\Tool\\Long Name.exe"},
      {"unquoted long name: a shorter name that finds a program is taken",
       "C:\\Program Files\\Shadow\\Long Name.exe", true, "C:\\Program Files\\Shadow\\Long.exe"},
      {"unquoted long name that finds nothing", "C:\\Program Files\\Tool\\Gone Name.exe", false, ""},
      {"a document", "C:\\A.TXT", false, "C:\\A.TXT"},
      {"nothing of that name", "C:\\GONE.EXE", false, ""},
      {"a document in a folder named .exe", "C:\\DOCS.EXE\\LETTER.DOC", false,
       "C:\\DOCS.EXE\\LETTER.DOC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Desktop pc;
    pc.files().addProgram("C:\\WINDOWS\\NOTEPAD.EXE");
    pc.files().addProgram("C:\\PROBE\\HELPER.EXE", RunsFor(10ms));
    pc.files().addProgram("C:\\Program Files\\Tool\\Long Name.exe", RunsFor(10ms));
    pc.files().addProgram("C:\\Program Files\\Shadow\\Long Name.exe", RunsFor(10ms));
    pc.files().addProgram("C:\\Program Files\\Shadow\\Long.exe", RunsFor(10ms));
    pc.files().addDocument("C:\\A.TXT", "C:\\WINDOWS\\NOTEPAD.EXE");
    pc.files().addDocument("C:\\DOCS.EXE\\LETTER.DOC");
    BOOL ok = FALSE;
    pc.startProbe(
        [&] {
          STARTUPINFOA startup{};
          startup.cb = 68;
          PROCESS_INFORMATION info{};
          char line[260];
          std::strcpy(line, c.line);
          ok = CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &info);
          return 0;
        },
        "C:\\PROBE\\PROBE.EXE");
    EXPECT_EQ(ok, c.ok ? TRUE : FALSE);
    ASSERT_EQ(pc.files().starts().size(), 1u);
    EXPECT_EQ(pc.files().starts()[0].program, c.program);
    EXPECT_EQ(pc.files().starts()[0].started, c.ok);
  }
}

TEST(Files, ShellExecuteOpensWhatTheShellCanOpen) {
  const struct {
    const char* name;
    const char* file;
    ULONG mask;
    BOOL ok;
    bool process;
    UINT_PTR instApp;
    bool errorBox;
    const char* program;
    const char* arguments;
  } cases[] = {
      {"document with its program", "C:\\My Documents\\Letter.doc", SEE_MASK_NOCLOSEPROCESS,
       TRUE, true, 42, false, "C:\\OFFICE\\WRITER.EXE", "C:\\My Documents\\Letter.doc"},
      {"document, no handle asked for", "C:\\My Documents\\Letter.doc", 0, TRUE, false, 42,
       false, "C:\\OFFICE\\WRITER.EXE", "C:\\My Documents\\Letter.doc"},
      {"program by name", "C:\\TOOLS\\CLEAN.EXE", SEE_MASK_NOCLOSEPROCESS, TRUE, true, 42, false,
       "C:\\TOOLS\\CLEAN.EXE", ""},
      {"folder: opened by the shell", "C:\\My Documents", SEE_MASK_NOCLOSEPROCESS, TRUE, false,
       42, false, "", ""},
      {"document without a program", "C:\\DATA\\RAW.XYZ", SEE_MASK_NOCLOSEPROCESS, FALSE, false,
       31, true, "", ""},
      {"nothing of that name", "C:\\TOOLS\\CLEAN.EXE /q", SEE_MASK_NOCLOSEPROCESS, FALSE, false,
       2, true, "", ""},
      {"the root of a drive: opened by the shell", "c:", SEE_MASK_NOCLOSEPROCESS, TRUE, false,
       42, false, "", ""},
      {"a drive the machine lacks", "Q:", SEE_MASK_NOCLOSEPROCESS, FALSE, false, 2, true, "", ""},
      {"no drive letter before the colon", "\xb1:", SEE_MASK_NOCLOSEPROCESS, FALSE, false, 2,
       true, "", ""},
      {"nothing, no error UI", "C:\\GONE.TXT", SEE_MASK_NOCLOSEPROCESS | NoErrorUi, FALSE, false,
       2, false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Desktop pc;
    pc.files().addProgram("C:\\OFFICE\\WRITER.EXE", RunsFor(500ms));
    pc.files().addProgram("C:\\TOOLS\\CLEAN.EXE", RunsFor(500ms));
    pc.files().addDocument("C:\\My Documents\\Letter.doc", "C:\\OFFICE\\WRITER.EXE");
    pc.files().addDocument("C:\\DATA\\RAW.XYZ");
    if (c.errorBox) pc.user().willAnswer({IDOK});
    BOOL ok = -1;
    SHELLEXECUTEINFOA info = ShellRecord(c.file, c.mask);
    DWORD waited = 0xBAD;
    pc.startProbe([&] {
      ok = ShellExecuteExA(&info);
      if (info.hProcess != nullptr) {
        waited = WaitForSingleObject(info.hProcess, INFINITE);
        CloseHandle(info.hProcess);
      }
      return 0;
    });
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(info.hProcess != nullptr, c.process);
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(info.hInstApp), c.instApp);
    if (c.process) {
      EXPECT_EQ(waited, WAIT_OBJECT_0);
    }
    EXPECT_EQ(pc.boxes().size(), c.errorBox ? 1u : 0u);
    auto start = pc.files().starts().at(0);
    EXPECT_EQ(start.how, "ShellExecuteExA");
    EXPECT_EQ(start.cbSize, 60u);
    EXPECT_EQ(start.fMask, c.mask);
    EXPECT_EQ(start.file, c.file);
    EXPECT_EQ(start.show, UINT{SW_SHOWNORMAL});
    EXPECT_EQ(start.program, c.program);
    EXPECT_EQ(start.arguments, c.arguments);
    EXPECT_EQ(pc.apps().openHandles(), 0);
  }
}

TEST(Files, ShellExecuteTakesOnlyItsOwnRecordSize) {
  Desktop pc;
  pc.files().addProgram("C:\\TOOLS\\CLEAN.EXE");
  BOOL ok = TRUE;
  SHELLEXECUTEINFOA info = ShellRecord("C:\\TOOLS\\CLEAN.EXE");
  info.cbSize = 64;
  pc.startProbe([&] {
    ok = ShellExecuteExA(&info);
    return 0;
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(pc.files().starts().at(0).cbSize, 64u);
  EXPECT_FALSE(pc.files().starts().at(0).started);
}

TEST(Files, TheModulePathIsTheFirstWordOfTheCommandLine) {
  const struct {
    const char* line;
    DWORD size;
    const char* path;
    DWORD result;
  } cases[] = {
      {"C:\\HALTIX95\\HALTIX95.EXE /t:30", 260, "C:\\HALTIX95\\HALTIX95.EXE", 24},
      {"\"C:\\Program Files\\Tool\\Tool.exe\" /a", 260, "C:\\Program Files\\Tool\\Tool.exe", 30},
      {"C:\\HALTIX95\\HALTIX95.EXE", 8, "C:\\HALT", 7},  // cut to size - 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Desktop pc;
    char path[300];
    std::memset(path, '#', sizeof path);
    DWORD result = 0;
    pc.startProbe(
        [&] {
          result = GetModuleFileNameA(nullptr, path, c.size);
          return 0;
        },
        c.line);
    EXPECT_EQ(result, c.result);
    EXPECT_STREQ(path, c.path);
    EXPECT_EQ(path[c.size], '#');
  }
}

TEST(Files, ShortPathsAreTheEightThreeForms) {
  const struct {
    const char* longPath;
    DWORD size;
    const char* shortPath;  // null: the buffer stays untouched
    DWORD result;
  } cases[] = {
      {"C:\\Program Files\\Haltix 95\\HaltixDLL.dll", 260,
       "C:\\PROGRA~1\\HALTIX~1\\HALTIX~1.DLL", 33},
      {"C:\\Program Data\\readme.txt", 260, "C:\\PROGRA~2\\README.TXT", 22},
      {"c:\\tools\\clean.exe", 260, "C:\\TOOLS\\CLEAN.EXE", 18},
      {"C:\\TOOLS", 260, "C:\\TOOLS", 8},
      {"C:\\TOOLS\\", 260, "C:\\TOOLS\\", 9},
      {"C:\\PROGRA~1\\HALTIX~1", 260, "C:\\PROGRA~1\\HALTIX~1", 20},  // already short
      {"C:\\TOOLS\\clean.exe", 10, nullptr, 19},                      // the size it needs
      {"C:\\NOWHERE\\X.EXE", 260, nullptr, 0},                        // no such file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.longPath);
    Desktop pc;
    pc.files().addDocument("C:\\Program Files\\Haltix 95\\HaltixDLL.dll");
    pc.files().addDocument("C:\\Program Data\\readme.txt");
    pc.files().addProgram("C:\\TOOLS\\CLEAN.EXE");
    char buffer[260];
    std::strcpy(buffer, "untouched");
    DWORD result = 0xBAD;
    pc.startProbe([&] {
      result = GetShortPathNameA(c.longPath, buffer, c.size);
      return 0;
    });
    EXPECT_EQ(result, c.result);
    EXPECT_STREQ(buffer, c.shortPath != nullptr ? c.shortPath : "untouched");
  }
}

TEST(Files, TheWindowsFolder) {
  Desktop pc;
  char buffer[64], small[8];
  std::strcpy(small, "same");
  UINT length = 0, needed = 0;
  pc.startProbe([&] {
    length = GetWindowsDirectoryA(buffer, sizeof buffer);
    needed = GetWindowsDirectoryA(small, sizeof small);
    return 0;
  });
  EXPECT_EQ(length, 10u);
  EXPECT_STREQ(buffer, "C:\\WINDOWS");
  EXPECT_EQ(needed, 11u);
  EXPECT_STREQ(small, "same");
}
