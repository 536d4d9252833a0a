// The shell's special folders and allocator, the shell link object with IPersistFile, and
// ShellExecuteA: what a program gets from them, what they leave in the file system, and their
// faults on demand.
#include <gtest/gtest.h>

#include "winsim/desktop.h"

using winsim::Desktop;
using winsim::Fault;

namespace {

constexpr GUID ShellLinkClass = {0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID ShellLinkInterface = {0x000214EE, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr GUID PersistFileInterface = {0x0000010B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// An id that nothing answers to. The creation test uses it both as an unknown interface and as an
// unknown class.
constexpr GUID OtherInterface = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};

// Hands over one reference, which the caller must release, or null when creation fails. COM has to
// be initialized in the calling thread first. The HRESULT is passed out only when asked for.
IShellLinkA* NewLink(HRESULT* result = nullptr) {
  IShellLinkA* link = nullptr;
  HRESULT made = CoCreateInstance(ShellLinkClass, nullptr, CLSCTX_INPROC_SERVER,
                                  ShellLinkInterface, reinterpret_cast<void**>(&link));
  if (result != nullptr) *result = made;
  return link;
}

// The path of a special folder as a program reads it, freeing the list as the shell wants.
std::string FolderPath(int folder, HRESULT* located = nullptr, BOOL* converted = nullptr) {
  LPITEMIDLIST list = nullptr;
  HRESULT result = SHGetSpecialFolderLocation(nullptr, folder, &list);
  if (located != nullptr) *located = result;
  // Without a list there is nothing to convert or free, and converted keeps the caller's value. A
  // caller can thus tell which of the two steps failed, though both return an empty text.
  if (FAILED(result)) return "";
  char path[260] = "untouched";
  BOOL ok = SHGetPathFromIDList(list, path);
  if (converted != nullptr) *converted = ok;
  IMalloc* allocator = nullptr;
  SHGetMalloc(&allocator);
  // The list is freed whether or not the conversion worked. The path is already in the local array
  // by then, so it outlives the list.
  allocator->Free(list);
  allocator->Release();
  return ok ? path : "";
}

}  // namespace

// The object starts with one reference from NewLink, and QueryInterface makes it two. Releasing
// the link leaves 1, with the object still alive, and releasing the IPersistFile ends it. The
// saved link must stay readable after that.
TEST(ShellLink, TheSavedLinkHoldsWhatWasSetAndTheObjectLivesUntilItsLastRelease) {
  Desktop pc;
  HRESULT saved = E_FAIL;
  ULONG afterLinkRelease = 99;
  int liveWhileHeld = -1;
  pc.startProbe([&] {
    CoInitialize(nullptr);
    IShellLinkA* link = NewLink();
    // The low byte is the virtual key, 0x58 for X, and the high byte the modifiers: 0x06 is
    // Control (2) and Alt (4) together.
    link->SetHotkey(0x0658);
    link->SetPath("C:\\APPS\\TOOL.EXE");
    link->SetArguments("/n");
    link->SetIconLocation("C:\\APPS\\TOOL.EXE", 0);
    IPersistFile* file = nullptr;
    link->QueryInterface(PersistFileInterface, reinterpret_cast<void**>(&file));
    saved = file->Save(u"C:\\WINDOWS\\Desktop\\Tool.lnk", TRUE);
    afterLinkRelease = link->Release();  // the IPersistFile still holds the object
    liveWhileHeld = pc.shell().liveObjects();
    file->Release();
    CoUninitialize();
    return 0;
  });
  EXPECT_EQ(saved, S_OK);
  EXPECT_EQ(afterLinkRelease, 1u);
  EXPECT_EQ(liveWhileHeld, 1);
  EXPECT_EQ(pc.shell().liveObjects(), 0);
  auto link = pc.shell().link("c:\\windows\\DESKTOP\\tool.LNK");  // paths in any case
  ASSERT_TRUE(link);
  EXPECT_EQ(link->target, "C:\\APPS\\TOOL.EXE");
  EXPECT_EQ(link->arguments, "/n");
  EXPECT_EQ(link->iconPath, "C:\\APPS\\TOOL.EXE");
  EXPECT_EQ(link->iconIndex, 0);
  EXPECT_EQ(link->hotkey, 0x0658);
  EXPECT_EQ(link->saves, 1);
  EXPECT_TRUE(pc.files().exists("C:\\WINDOWS\\Desktop\\Tool.lnk"));
}

TEST(ShellLink, CreationNeedsComAKnownClassAndInterface) {
  Desktop pc;
  HRESULT withoutCom = S_OK, otherInterface = S_OK, otherClass = S_OK;
  IShellLinkA* unmade = reinterpret_cast<IShellLinkA*>(1);
  pc.startProbe([&] {
    // This call has to come before CoInitialize, since it tests what creation does without it. The
    // two calls after it fail for their ids alone.
    unmade = NewLink(&withoutCom);
    CoInitialize(nullptr);
    void* object = &otherInterface;
    otherInterface = CoCreateInstance(ShellLinkClass, nullptr, CLSCTX_INPROC_SERVER, OtherInterface,
                                      &object);
    otherClass = CoCreateInstance(OtherInterface, nullptr, CLSCTX_INPROC_SERVER, ShellLinkInterface,
                                  &object);
    CoUninitialize();
    return 0;
  });
  EXPECT_EQ(withoutCom, CO_E_NOTINITIALIZED);
  EXPECT_EQ(unmade, nullptr);
  EXPECT_EQ(otherInterface, E_NOINTERFACE);
  EXPECT_EQ(otherClass, REGDB_E_CLASSNOTREG);
  EXPECT_EQ(pc.shell().liveObjects(), 0);
}

// One link object is saved three times. The failed save leaves no file and does not spoil the
// object, which can be saved elsewhere afterwards. The last save finds a changed target, so the
// file must name TWO.EXE, with two saves counted and still a single link.
TEST(ShellLink, SavingIntoAMissingFolderFailsAndASecondSaveReplacesTheFile) {
  Desktop pc;
  HRESULT missing = S_OK, first = E_FAIL, second = E_FAIL;
  pc.startProbe([&] {
    CoInitialize(nullptr);
    IShellLinkA* link = NewLink();
    IPersistFile* file = nullptr;
    link->QueryInterface(PersistFileInterface, reinterpret_cast<void**>(&file));
    link->SetPath("C:\\ONE.EXE");
    missing = file->Save(u"C:\\NO SUCH FOLDER\\One.lnk", TRUE);
    first = file->Save(u"C:\\WINDOWS\\Start Menu\\One.lnk", TRUE);
    link->SetPath("C:\\TWO.EXE");
    second = file->Save(u"C:\\WINDOWS\\Start Menu\\One.lnk", TRUE);
    file->Release();
    link->Release();
    CoUninitialize();
    return 0;
  });
  EXPECT_TRUE(FAILED(missing));
  EXPECT_FALSE(pc.files().exists("C:\\NO SUCH FOLDER\\One.lnk"));
  EXPECT_EQ(first, S_OK);
  EXPECT_EQ(second, S_OK);
  auto link = pc.shell().link("C:\\WINDOWS\\Start Menu\\One.lnk");
  ASSERT_TRUE(link);
  EXPECT_EQ(link->target, "C:\\TWO.EXE");
  EXPECT_EQ(link->saves, 2);
  EXPECT_EQ(pc.shell().links().size(), 1u);
}

// Each step fails on demand, once; what a program then sees of each step ("-": not reached).
TEST(ShellLink, EachStepFailsOnDemand) {
  struct Case {
    const char* function;
    const char* outcome;  // creation, SetPath, QueryInterface, Save
  };
  const Case cases[] = {{"CoCreateInstance", "fail - - -"},
                        {"IShellLinkA::SetPath", "ok fail ok ok"},
                        {"IShellLinkA::QueryInterface", "ok ok fail -"},
                        {"IPersistFile::Save", "ok ok ok fail"}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.function);
    Desktop pc;
    // The fault hits the first call of the named function and is then used up. A fresh desktop for
    // each row keeps one row's fault from the next.
    pc.faults().add(Fault{test.function, 1, 1, 0, ""});
    std::string outcome;
    // Adds one word per step, with a blank between words, so that the whole run compares with the
    // table as one text. A failed SetPath does not stop the later steps, hence "ok fail ok ok",
    // while a failed QueryInterface leaves nothing to save with.
    auto note = [&](HRESULT result) { outcome += outcome.empty() ? "" : " "; outcome += SUCCEEDED(result) ? "ok" : "fail"; };
    pc.startProbe([&] {
      CoInitialize(nullptr);
      HRESULT made = S_OK;
      IShellLinkA* link = NewLink(&made);
      note(made);
      if (link == nullptr) {
        outcome += " - - -";
        return 0;
      }
      note(link->SetPath("C:\\ONE.EXE"));
      IPersistFile* file = nullptr;
      note(link->QueryInterface(PersistFileInterface, reinterpret_cast<void**>(&file)));
      if (file != nullptr) {
        note(file->Save(u"C:\\WINDOWS\\Desktop\\One.lnk", TRUE));
        file->Release();
      } else {
        outcome += " -";
      }
      link->Release();
      CoUninitialize();
      return 0;
    });
    EXPECT_EQ(outcome, test.outcome);
    EXPECT_EQ(pc.shell().liveObjects(), 0);
  }
}

TEST(ShellFolders, DesktopAndStartMenuOfWindows98AndTheListFreedByTheShellsAllocator) {
  Desktop pc;
  std::string desktop, startMenu;
  HRESULT unknown = S_OK;
  int liveWithList = -1;
  pc.startProbe([&] {
    desktop = FolderPath(CSIDL_DESKTOP);
    startMenu = FolderPath(CSIDL_STARTMENU);
    // No special folder has this number. Only the HRESULT matters here, and the failed call must
    // leave no list behind, or the count of allocations below would be 2.
    FolderPath(0x7E, &unknown);
    LPITEMIDLIST list = nullptr;
    SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &list);
    // FolderPath has already freed its own lists, so the one just fetched is the only one alive.
    liveWithList = pc.shell().liveAllocations();  // freed by no one yet
    IMalloc* allocator = nullptr;
    SHGetMalloc(&allocator);
    allocator->Free(list);
    return 0;
  });
  EXPECT_EQ(desktop, "C:\\WINDOWS\\Desktop");
  EXPECT_EQ(startMenu, "C:\\WINDOWS\\Start Menu");
  EXPECT_TRUE(FAILED(unknown));
  EXPECT_EQ(liveWithList, 1);
  EXPECT_EQ(pc.shell().liveAllocations(), 0);
}

// A folder the test moves: one with a path of 259 characters still converts; one of 260 does not
// fit a path, and the conversion fails with an empty text.
TEST(ShellFolders, PathsThatFitAndPathsThatDoNot) {
  Desktop pc;
  // The drive part is 3 characters: 3 + 256 = 259, which with the NUL fills a buffer of 260
  // exactly. One letter more, 3 + 257 = 260, leaves no room for the NUL.
  std::string fits = "C:\\" + std::string(256, 'F');
  std::string tooLong = "C:\\" + std::string(257, 'G');
  pc.files().addFolder(fits);
  pc.files().addFolder(tooLong);
  // Both start as the opposite of what is expected, so neither check passes unless the conversion
  // reported its result.
  BOOL fitted = FALSE, converted = TRUE;
  std::string fittedPath;
  pc.shell().setFolder(CSIDL_DESKTOP, fits);
  pc.shell().setFolder(CSIDL_STARTMENU, tooLong);
  pc.startProbe([&] {
    fittedPath = FolderPath(CSIDL_DESKTOP, nullptr, &fitted);
    FolderPath(CSIDL_STARTMENU, nullptr, &converted);
    return 0;
  });
  EXPECT_TRUE(fitted);
  EXPECT_EQ(fittedPath, fits);
  EXPECT_FALSE(converted);
  EXPECT_EQ(pc.shell().liveAllocations(), 0);
}

TEST(ShellFolders, FaultsOnDemand) {
  for (const char* function : {"SHGetSpecialFolderLocation", "SHGetPathFromIDList"}) {
    SCOPED_TRACE(function);
    Desktop pc;
    pc.faults().add(Fault{function, 1, 1, 0, ""});
    HRESULT located = S_OK;
    BOOL converted = TRUE;
    std::string path = "?";
    pc.startProbe([&] {
      path = FolderPath(CSIDL_DESKTOP, &located, &converted);
      return 0;
    });
    EXPECT_EQ(path, "");
    // Which of the two shows the failure depends on the function: when locating fails, converted
    // is never written and stays TRUE; when converting fails, located is S_OK and converted is
    // FALSE. In both cases the path is empty and no list is left over.
    EXPECT_TRUE(FAILED(located) || !converted);
    EXPECT_EQ(pc.shell().liveAllocations(), 0);
  }
}

TEST(ShellExecute, IsRecordedAndAnswersAsTheShellDoes) {
  Desktop pc;
  // The fault is tied to this address, so the mail call before it goes through untouched and only
  // the web call fails.
  pc.faults().add(Fault{"ShellExecuteA", 1, 1, 0, "http://www.example.com/"});
  UINT_PTR mail = 0, web = 0;
  pc.startProbe([&] {
    // ShellExecuteA returns an HINSTANCE that is really a number, so it is cast to an integer
    // before comparing.
    mail = reinterpret_cast<UINT_PTR>(
        ShellExecuteA(nullptr, "open", "mailto:a@example.com", nullptr, nullptr, SW_SHOWNORMAL));
    web = reinterpret_cast<UINT_PTR>(
        ShellExecuteA(nullptr, "open", "http://www.example.com/", nullptr, nullptr, SW_SHOWNORMAL));
    return 0;
  });
  EXPECT_GT(mail, 32u);  // above 32: the shell started something
  EXPECT_EQ(web, static_cast<UINT_PTR>(ERROR_FILE_NOT_FOUND));
  auto executes = pc.shell().executes();
  // The failed call is recorded as well as the one that worked.
  ASSERT_EQ(executes.size(), 2u);
  EXPECT_EQ(executes[0].verb, "open");
  EXPECT_EQ(executes[0].file, "mailto:a@example.com");
  EXPECT_EQ(executes[0].show, SW_SHOWNORMAL);
}
