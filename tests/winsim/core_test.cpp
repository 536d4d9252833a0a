// winsim's own behaviour in the areas the program's spine uses, each pinned as Windows 98 has it.
#include <cstring>

#include "core/settings_record.h"
#include "machine_test.h"

using winsim::Desktop;
using winsim::WindowsVersion;

namespace {

LRESULT CALLBACK EchoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) return static_cast<LRESULT>(wParam + 1);
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeWindow(const char* className, WNDPROC proc = EchoProc) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  RegisterClassA(&wc);
  return CreateWindowExA(0, className, "probe", 0, 0, 0, 0, 0, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

int RunLoop() {
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0)) DispatchMessageA(&message);
  return static_cast<int>(message.wParam);
}

}  // namespace

TEST(WinsimVersion, ReportsTheChosenSystem) {
  const struct {
    WindowsVersion version;
    DWORD major, minor, platform, build;
  } cases[] = {
      {WindowsVersion::Windows95, 4, 0, VER_PLATFORM_WIN32_WINDOWS, 0x040003B6},
      {WindowsVersion::Windows98, 4, 10, VER_PLATFORM_WIN32_WINDOWS, 0x040A08AE},
      {WindowsVersion::WindowsNT4, 4, 0, VER_PLATFORM_WIN32_NT, 1381},
  };
  for (const auto& c : cases) {
    Desktop pc(c.version);
    OSVERSIONINFOA info{};
    BOOL wrongSize = TRUE;
    pc.startProbe([&] {
      OSVERSIONINFOA bad{};
      bad.dwOSVersionInfoSize = 156;  // a later, larger record is refused by 95/98
      wrongSize = GetVersionExA(&bad);
      info.dwOSVersionInfoSize = 148;
      return GetVersionExA(&info) ? 0 : 1;
    });
    EXPECT_FALSE(wrongSize);
    EXPECT_EQ(info.dwMajorVersion, c.major);
    EXPECT_EQ(info.dwMinorVersion, c.minor);
    EXPECT_EQ(info.dwPlatformId, c.platform);
    EXPECT_EQ(info.dwBuildNumber, c.build);
  }
}

TEST(WinsimMessages, SendPostQuitAndCloseOnTheQueue) {
  Desktop pc;
  HWND window = nullptr;
  LRESULT sent = 0;
  auto probe = pc.startProbe([&] {
    window = MakeWindow("Echo");
    sent = SendMessageA(window, WM_USER, 41, 0);
    PostMessageA(window, WM_CLOSE, 0, 0);  // DefWindowProcA destroys the window on WM_CLOSE
    PostQuitMessage(7);
    return RunLoop();
  });
  EXPECT_EQ(sent, 42);
  EXPECT_TRUE(probe.ended());
  EXPECT_EQ(probe.exitCode(), 7);
  EXPECT_FALSE(pc.window(window));  // posted close came before the quit
}

TEST(WinsimMessages, AnotherProgramsSendIsAnsweredInTheOwnersThread) {
  Desktop pc;
  HWND window = nullptr;
  auto probe = pc.startProbe([&] {
    window = MakeWindow("Echo");
    return RunLoop();
  });
  EXPECT_EQ(pc.send(window, WM_USER, 9), 10);
  EXPECT_EQ(pc.send(window, WM_QUERYENDSESSION), TRUE);  // DefWindowProcA agrees
  pc.post(window, WM_CLOSE);
  EXPECT_FALSE(pc.window(window));
  EXPECT_FALSE(probe.ended());  // closing a window does not end the loop
}

TEST(WinsimBoxes, ABoxWaitsForTheUserAndKeepsServingTimers) {
  Desktop pc;
  int ticks = 0;
  int answer = 0;
  static int* tickCounter;
  tickCounter = &ticks;
  auto probe = pc.startProbe([&] {
    SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) { ++*tickCounter; });
    MessageBeep(MB_ICONASTERISK);
    answer = MessageBoxA(nullptr, "Really?", "Confirm", MB_YESNO | MB_ICONQUESTION);
    return 0;
  });
  ASSERT_TRUE(pc.openBox());
  EXPECT_EQ(pc.openBox()->text, "Really?");
  EXPECT_EQ(*pc.openBox()->caption, "Confirm");
  EXPECT_EQ(pc.beeps(), std::vector<UINT>{MB_ICONASTERISK});
  pc.clock().advance(std::chrono::milliseconds(350));
  EXPECT_EQ(ticks, 3);  // the box's own loop dispatches the timer
  pc.user().answer(IDNO);
  EXPECT_EQ(answer, IDNO);
  EXPECT_TRUE(probe.ended());
}

TEST(WinsimBoxes, ScriptedAnswersAreGivenAsTheBoxesOpen) {
  Desktop pc;
  int answer = 0;
  pc.user().willAnswer({IDYES});
  pc.startProbe([&] {
    answer = MessageBoxA(nullptr, "Again?", nullptr, MB_YESNO);
    return 0;
  });
  EXPECT_EQ(answer, IDYES);
  EXPECT_FALSE(pc.openBox());
  EXPECT_FALSE(pc.boxes()[0].caption);
}

TEST(WinsimBoxes, APendingQuitEndsABoxAtOnceAndStaysPosted) {
  Desktop pc;
  int answer = 0;
  auto probe = pc.startProbe([&] {
    PostQuitMessage(3);
    answer = MessageBoxA(nullptr, "Sure?", "Confirm", MB_YESNO);  // IDOK even for Yes/No
    return RunLoop();
  });
  EXPECT_EQ(answer, IDOK);
  EXPECT_TRUE(probe.ended());
  EXPECT_EQ(probe.exitCode(), 3);
  EXPECT_EQ(pc.boxes().size(), 1u);
}

TEST(WinsimTimers, ThreadTimersRepeatOnTheVirtualClockUntilKilled) {
  Desktop pc;
  static std::vector<DWORD> fired;
  static UINT_PTR id;
  fired.clear();
  pc.startProbe([] {
    id = SetTimer(nullptr, 0, 1000, [](HWND, UINT, UINT_PTR timer, DWORD) {
      fired.push_back(GetTickCount());
      if (fired.size() == 3) KillTimer(nullptr, timer);
    });
    return RunLoop();
  });
  EXPECT_NE(id, 0u);
  DWORD start = pc.clock().ticks();
  pc.clock().advance(std::chrono::seconds(10));
  ASSERT_EQ(fired.size(), 3u);
  EXPECT_EQ(fired[0] - start, 1000u);
  EXPECT_EQ(fired[2] - start, 3000u);

  pc.faults().fail("SetTimer").times(1);
  UINT_PTR failed = 1;
  pc.startProbe([&] {
    failed = SetTimer(nullptr, 0, 10, nullptr);
    return 0;
  });
  EXPECT_EQ(failed, 0u);
}

TEST(WinsimTimers, LocalTimeFollowsTheClockAcrossMidnight) {
  Desktop pc;
  pc.clock().setLocalTime(23, 59, 58, 500);
  SYSTEMTIME before{}, after{};
  pc.startProbe([&] {
    GetLocalTime(&before);
    return RunLoop();
  });
  pc.clock().advance(std::chrono::seconds(2));
  pc.startProbe([&] {
    GetLocalTime(&after);
    return 0;
  });
  EXPECT_EQ(before.wHour, 23);
  EXPECT_EQ(before.wSecond, 58);
  EXPECT_EQ(before.wMilliseconds, 500);
  EXPECT_EQ(after.wHour, 0);
  EXPECT_EQ(after.wMinute, 0);
  EXPECT_EQ(after.wSecond, 0);
  EXPECT_EQ(after.wDay, before.wDay + 1);
}

TEST(WinsimRegistry, ExactTypesLengthsAndTheCapacityRule) {
  Desktop pc;
  pc.registry().set(HKEY_LOCAL_MACHINE, "SOFTWARE\\A", "Seven", REG_SZ, {'a', 'b', 'c', 'd', 'e', 'f', 0});
  pc.registry().set(HKEY_LOCAL_MACHINE, "SOFTWARE\\A", "Eight", REG_SZ, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 0});
  pc.registry().set(HKEY_LOCAL_MACHINE, "SOFTWARE\\A", "Number", REG_DWORD, {1, 2, 3, 4});
  LONG openMissing = 0, seven = 0, eight = 0, absent = 0, sizeOnly = 0;
  DWORD eightSize = 0, numberType = 0, numberSize = 0;
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  pc.startProbe([&] {
    HKEY key;
    openMissing = RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\B", 0, KEY_QUERY_VALUE, &key);
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\a", 0, KEY_QUERY_VALUE, &key);  // any case
    DWORD size = 7;
    seven = RegQueryValueExA(key, "seven", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    char other[7];
    std::memset(other, '#', sizeof other);
    eightSize = 7;
    eight = RegQueryValueExA(key, "Eight", nullptr, nullptr, reinterpret_cast<BYTE*>(other), &eightSize);
    EXPECT_EQ(other[0], '#');  // a failed query writes nothing
    size = 7;
    absent = RegQueryValueExA(key, "Gone", nullptr, nullptr, reinterpret_cast<BYTE*>(other), &size);
    numberSize = 0;
    sizeOnly = RegQueryValueExA(key, "Number", nullptr, &numberType, nullptr, &numberSize);
    RegCloseKey(key);
    return 0;
  });
  EXPECT_EQ(openMissing, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(seven, ERROR_SUCCESS);
  EXPECT_STREQ(buffer, "abcdef");
  EXPECT_EQ(buffer[7], '#');
  EXPECT_EQ(eight, ERROR_MORE_DATA);
  EXPECT_EQ(eightSize, 8u);
  EXPECT_EQ(absent, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(sizeOnly, ERROR_SUCCESS);
  EXPECT_EQ(numberType, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(numberSize, 4u);
  EXPECT_EQ(pc.registry().openHandles(), 0);
}

TEST(WinsimRegistry, CreateSetDeleteAsWindows98) {
  Desktop pc;
  LONG set = 0, deleteWithSubkeys = 0, deleteAgain = 0, faulted = 0, createFaulted = 0;
  DWORD firstDisposition = 0, secondDisposition = 0;
  pc.startProbe([&] {
    HKEY key;
    char className[] = "REG_SZ";
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\V\\H\\Deep", 0, className, 0, KEY_WRITE,
                    nullptr, &key, &firstDisposition);
    RegCloseKey(key);
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\V\\H", 0, className, 0, KEY_WRITE, nullptr,
                    &key, &secondDisposition);
    const BYTE data[7] = {'1', 0, 'x', 'x', 'x', 'x', 'x'};
    set = RegSetValueExA(key, "Flag", 0, REG_SZ, data, 7);
    pc.faults().fail("RegSetValueExA").times(1).onlyFor("Flag");
    faulted = RegSetValueExA(key, "Flag", 0, REG_SZ, data, 2);
    RegCloseKey(key);
    pc.faults().fail("RegCreateKeyExA").times(1);
    createFaulted = RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\W", 0, className, 0,
                                    KEY_WRITE, nullptr, &key, nullptr);
    HKEY parent;
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\V", 0, KEY_ALL_ACCESS, &parent);
    deleteWithSubkeys = RegDeleteKeyA(parent, "H");  // 95/98 delete subkeys too; NT refuses
    deleteAgain = RegDeleteKeyA(parent, "H");
    RegCloseKey(parent);
    return 0;
  });
  EXPECT_EQ(firstDisposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  EXPECT_EQ(secondDisposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  EXPECT_EQ(set, ERROR_SUCCESS);
  EXPECT_NE(faulted, ERROR_SUCCESS);
  EXPECT_NE(createFaulted, ERROR_SUCCESS);
  EXPECT_FALSE(pc.registry().keyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\W"));
  EXPECT_EQ(deleteWithSubkeys, ERROR_SUCCESS);
  EXPECT_EQ(deleteAgain, ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(pc.registry().keyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\V\\H"));
  EXPECT_TRUE(pc.registry().keyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\V"));
}

TEST(WinsimTray, AddModifyDeleteByOwnerAndIdOnThe88ByteRecord) {
  Desktop pc;
  BOOL wrongSize = TRUE, modifyMissing = TRUE, addTwice = TRUE, deleteTwice = TRUE;
  HWND window = nullptr;
  auto probe = pc.startProbe([&] {
    window = MakeWindow("Owner");
    NOTIFYICONDATAA data{};
    data.cbSize = 508;  // a later shell's record: Windows 95/98 refuse it
    data.hWnd = window;
    data.uID = 5;
    data.uFlags = NIF_MESSAGE | NIF_TIP;
    data.uCallbackMessage = WM_USER + 1;
    std::memset(data.szTip, 'T', sizeof data.szTip);  // no NUL inside the 64 bytes
    wrongSize = Shell_NotifyIconA(NIM_ADD, &data);
    data.cbSize = 88;
    data.uID = 6;
    modifyMissing = Shell_NotifyIconA(NIM_MODIFY, &data);
    data.uID = 5;
    Shell_NotifyIconA(NIM_ADD, &data);
    addTwice = Shell_NotifyIconA(NIM_ADD, &data);
    return RunLoop();
  });
  EXPECT_FALSE(wrongSize);
  EXPECT_FALSE(modifyMissing);
  EXPECT_FALSE(addTwice);
  auto icons = pc.tray().icons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].tip, std::string(63, 'T'));  // read no further than the field
  EXPECT_EQ(icons[0].id, 5u);
  pc.startProbe([&] {
    NOTIFYICONDATAA data{};
    data.cbSize = 88;
    data.hWnd = window;
    data.uID = 5;
    Shell_NotifyIconA(NIM_DELETE, &data);
    deleteTwice = Shell_NotifyIconA(NIM_DELETE, &data);
    return 0;
  });
  EXPECT_FALSE(deleteTwice);
  EXPECT_TRUE(pc.tray().icons().empty());
  (void)probe;
}

TEST(WinsimTray, ClicksArriveAsTheCallbackMessage) {
  Desktop pc;
  static std::vector<std::pair<WPARAM, LPARAM>> received;
  received.clear();
  auto app = pc.start("");  // the program's own icon
  HWND main = pc.findWindow("Haltix95", "Haltix95");
  ASSERT_NE(main, nullptr);
  auto probe = pc.startProbe([&] {
    HWND window = MakeWindow("Clicked", [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      if (m == WM_USER + 9) received.emplace_back(wp, lp);
      return DefWindowProcA(w, m, wp, lp);
    });
    NOTIFYICONDATAA data{};
    data.cbSize = 88;
    data.hWnd = window;
    data.uID = 3;
    data.uFlags = NIF_MESSAGE;
    data.uCallbackMessage = WM_USER + 9;
    Shell_NotifyIconA(NIM_ADD, &data);
    return RunLoop();
  });
  pc.tray().notify(probe, WM_RBUTTONDOWN);
  pc.tray().notify(probe, WM_LBUTTONDBLCLK);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0], std::make_pair(WPARAM{3}, LPARAM{WM_RBUTTONDOWN}));
  EXPECT_EQ(received[1].second, WM_LBUTTONDBLCLK);
  (void)app;
}

TEST(WinsimHotkeys, OneOwnerPerCombinationAndPressesArriveAsWmHotkey) {
  Desktop pc;
  static int presses;
  presses = 0;
  BOOL first = FALSE, second = TRUE, held = TRUE;
  pc.holdHotkey(MOD_CONTROL, 'Z');
  auto probe = pc.startProbe([&] {
    HWND window = MakeWindow("Keys", [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      if (m == WM_HOTKEY && wp == 77) ++presses;
      return DefWindowProcA(w, m, wp, lp);
    });
    first = RegisterHotKey(window, 77, MOD_ALT | MOD_CONTROL, 'Q');
    second = RegisterHotKey(window, 78, MOD_ALT | MOD_CONTROL, 'Q');
    held = RegisterHotKey(window, 79, MOD_CONTROL, 'Z');
    return RunLoop();
  });
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_FALSE(held);
  pc.user().pressHotkey(MOD_ALT | MOD_CONTROL, 'Q');
  pc.user().pressHotkey(MOD_ALT | MOD_CONTROL, 'W');  // nobody's
  EXPECT_EQ(presses, 1);
  (void)probe;
}

TEST(WinsimResources, MenusAndIconsComeFromTheProgramsCompiledResources) {
  Desktop pc;
  auto app = pc.start("");  // resources belong to the program's module
  Settings& s = *static_cast<Settings*>(app.global("SettingsRecord"));
  EXPECT_NE(GetSubMenu(s.FullMenu, 11), nullptr);  // "&Options"
  EXPECT_NE(GetSubMenu(s.FullMenu, 13), nullptr);  // "To&ggles"
  EXPECT_EQ(GetSubMenu(s.FullMenu, 0), nullptr);            // an item, not a popup
  EXPECT_EQ(GetSubMenu(s.ExitMenu, 10), nullptr);           // the short menu ends at 9
  HICON unknown = reinterpret_cast<HICON>(1);
  pc.startProbe([&] {
    unknown = LoadIconA(GetModuleHandleA(nullptr), "Icon_1");  // a probe has no resources
    return 0;
  });
  EXPECT_EQ(unknown, nullptr);
  EXPECT_EQ(pc.window(app.windows()[0])->classIconName, "Icon_1");
}

TEST(WinsimText, CodePage1252CaseAndLetters) {
  const struct {
    unsigned char ch, lower, upper;
    bool alpha;
  } cases[] = {
      {'A', 'a', 'A', true},   {'z', 'z', 'Z', true},   {'5', '5', '5', false},
      {0xC9, 0xE9, 0xC9, true}, {0xE9, 0xE9, 0xC9, true}, {0xD7, 0xD7, 0xD7, false},
      {0xF7, 0xF7, 0xF7, false}, {0x8A, 0x9A, 0x8A, true}, {0x9E, 0x9E, 0x8E, true},
      {0xFF, 0xFF, 0x9F, true}, {0xDF, 0xDF, 0xDF, true}, {0xB5, 0xB5, 0xB5, true},
      {'/', '/', '/', false},  {0xA0, 0xA0, 0xA0, false},
  };
  Desktop pc;
  for (const auto& c : cases) {
    char text[2] = {static_cast<char>(c.ch), 0};
    CharLowerA(text);
    EXPECT_EQ(static_cast<unsigned char>(text[0]), c.lower) << int(c.ch);
    text[0] = static_cast<char>(c.ch);
    CharUpperA(text);
    EXPECT_EQ(static_cast<unsigned char>(text[0]), c.upper) << int(c.ch);
    EXPECT_EQ(IsCharAlphaA(static_cast<char>(c.ch)) != 0, c.alpha) << int(c.ch);
  }
  // A pointer with a zero high word carries one character.
  auto single = reinterpret_cast<std::uintptr_t>(CharUpperA(reinterpret_cast<LPSTR>(std::uintptr_t{'q'})));
  EXPECT_EQ(single, std::uintptr_t{'Q'});
}

// The lead bytes of the system's code page: none in 1252; two ranges in Japanese 932; 0x81 to 0xFE
// in the Chinese and Korean code pages. CharNextA steps over a lead byte and its second byte.
TEST(WinsimText, DoubleByteCharactersOfTheCodePage) {
  const struct {
    unsigned codePage;
    std::vector<unsigned char> leads, others;
  } cases[] = {
      {1252, {}, {'A', 0x81, 0x83, 0xE0, 0xFE}},
      {932, {0x81, 0x83, 0x9F, 0xE0, 0xFC}, {'A', 0x80, 0xA0, 0xB1, 0xDF, 0xFD, 0xFF}},
      {936, {0x81, 0xB0, 0xFE}, {'A', 0x80, 0xFF}},
      {949, {0x81, 0xFE}, {'A', 0x80, 0xFF}},
      {950, {0x81, 0xFE}, {'A', 0x80, 0xFF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codePage);
    Desktop pc;
    pc.setCodePage(c.codePage);
    for (unsigned char ch : c.leads) EXPECT_TRUE(IsDBCSLeadByte(ch)) << int(ch);
    for (unsigned char ch : c.others) EXPECT_FALSE(IsDBCSLeadByte(ch)) << int(ch);
    const char text[] = "\x83\x8C" "a";
    const char* next = CharNextA(text);
    EXPECT_EQ(next - text, c.codePage == 1252 ? 1 : 2);
  }
  Desktop pc;
  pc.setCodePage(932);
  const char lone[] = "a\x83";  // a lead byte whose second byte is missing is one character
  EXPECT_EQ(CharNextA(lone + 1) - lone, 2);
  EXPECT_EQ(CharNextA(lone + 2), lone + 2);  // at the end it stays
}

TEST(WinsimText, WsprintfFormats) {
  const struct {
    const char* format;
    unsigned a, b;
    const char* expected;
  } cases[] = {
      {"%02u:%02u", 1, 15, "01:15"},
      {"%02u:%02u", 16666, 39, "16666:39"},
      {"%u", 4000000000u, 0, "4000000000"},
      {"%d", static_cast<unsigned>(-12), 0, "-12"},
      {"%x/%X", 255, 171, "ff/AB"},
      {"%5u|%-3u|", 42, 7, "   42|7  |"},
      {"%hc:", 'E', 0, "E:"},
      {"100%%", 0, 0, "100%"},
  };
  Desktop pc;
  for (const auto& c : cases) {
    char out[64];
    int length = wsprintfA(out, c.format, c.a, c.b);
    EXPECT_STREQ(out, c.expected) << c.format;
    EXPECT_EQ(length, static_cast<int>(std::strlen(c.expected)));
  }
  char text[32];
  wsprintfA(text, "[%s] [%.3s]", "abc", "abcdef");
  EXPECT_STREQ(text, "[abc] [abc]");
}

TEST(WinsimCom, CountsInitialisationsPerProgram) {
  Desktop pc;
  HRESULT first = -1, second = -1;
  auto probe = pc.startProbe([&] {
    first = CoInitialize(nullptr);
    second = CoInitialize(nullptr);
    CoUninitialize();
    return RunLoop();
  });
  EXPECT_EQ(first, 0);   // S_OK
  EXPECT_EQ(second, 1);  // S_FALSE: already initialised
  EXPECT_EQ(pc.comInitialisations(probe), 1);
}
