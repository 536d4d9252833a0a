// Libraries loaded at run time: COMDLG32.DLL found by the names the loader accepts, its exports
// by name, its loads counted per process, and a library missing from the system.
#include <string>

#include "machine_test.h"

using winsim::Desktop;

namespace {

using OpenFileFunction = BOOL(WINAPI*)(OPENFILENAMEA*);

// A loaded library's export, as its own function type.
template <typename Function>
Function AsFunction(FARPROC found) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

}  // namespace

TEST(WinsimLibraries, LoadsTheCommonDialogsByTheNamesTheLoaderAccepts) {
  const struct {
    const char* name;
    bool loads;
  } cases[] = {
      {"comdlg32.dll", true},
      {"COMDLG32", true},  // ".DLL" is added to a name without an extension
      {"C:\\WINDOWS\\SYSTEM\\Comdlg32.Dll", true},
      {"comdlg32.exe", false},
      {"comctl32.dll", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Desktop pc;
    HMODULE module = nullptr;
    DWORD error = 0;
    pc.startProbe([&] {
      SetLastError(0);
      module = LoadLibraryA(c.name);
      error = GetLastError();
      return 0;
    });
    EXPECT_EQ(module != nullptr, c.loads);
    EXPECT_EQ(error, c.loads ? 0u : static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  }
}

TEST(WinsimLibraries, ExportsAreFoundByNameWhileTheProcessHoldsTheLibrary) {
  Desktop pc;
  FARPROC dialog = nullptr, missing = nullptr, afterOneFree = nullptr, afterAll = nullptr;
  FARPROC otherProcess = nullptr;
  DWORD missingError = 0, afterAllError = 0, otherError = 0;
  BOOL freedTooOften = TRUE;
  HMODULE first = nullptr, second = nullptr;
  pc.startProbe([&] {
    first = LoadLibraryA("comdlg32.dll");
    second = LoadLibraryA("COMDLG32.DLL");
    dialog = GetProcAddress(first, "GetOpenFileNameA");
    missing = GetProcAddress(first, "GetSaveFileNameA");
    missingError = GetLastError();
    FreeLibrary(first);
    afterOneFree = GetProcAddress(first, "CommDlgExtendedError");  // loaded twice, freed once
    FreeLibrary(second);
    afterAll = GetProcAddress(first, "GetOpenFileNameA");
    afterAllError = GetLastError();
    freedTooOften = FreeLibrary(first);
    return 0;
  });
  EXPECT_EQ(first, second);  // one library, one handle
  EXPECT_EQ(AsFunction<OpenFileFunction>(dialog), &GetOpenFileNameA);
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(missingError, static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_EQ(AsFunction<DWORD(WINAPI*)()>(afterOneFree), &CommDlgExtendedError);
  EXPECT_EQ(afterAll, nullptr);
  EXPECT_EQ(afterAllError, static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(freedTooOften);

  // Another process has not loaded it, whatever the first one did.
  HMODULE handle = first;
  pc.startProbe([&] {
    otherProcess = GetProcAddress(handle, "GetOpenFileNameA");
    otherError = GetLastError();
    return 0;
  });
  EXPECT_EQ(otherProcess, nullptr);
  EXPECT_EQ(otherError, static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(WinsimLibraries, AFaultStandsForALibraryMissingFromTheSystem) {
  Desktop pc;
  pc.faults().fail("LoadLibraryA").onlyFor("COMDLG32.DLL").times(1);
  HMODULE missing = nullptr, later = nullptr;
  DWORD error = 0;
  pc.startProbe([&] {
    missing = LoadLibraryA("comdlg32.dll");
    error = GetLastError();
    later = LoadLibraryA("comdlg32.dll");
    return 0;
  });
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_NE(later, nullptr);
}
