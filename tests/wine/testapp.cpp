// testapp: the other applications of the exit tests (one that answers, one that hangs, one that runs a while) and a small dialog for the driver's own checks.
//
//   testapp answer FILE [TITLE]  a top-level window that appends each WM_QUERYENDSESSION and WM_ENDSESSION
//                                to FILE ("<ms> QUERYENDSESSION" / "<ms> ENDSESSION <wParam> <lParam>",
//                                <ms> from GetTickCount), refuses every end of the session and stays
//   testapp hang [TITLE]         a top-level window whose thread stops taking messages (Sleep(INFINITE))
//   testapp shell FILE           a stand-in shell: a window of class "Progman" that, when its message loop
//                                ends on WM_QUIT, appends "<ms> QUIT" to FILE and ends with code 0
//   testapp taskbar TITLE        a stand-in taskbar: a visible window of class "Shell_TrayWnd" titled TITLE,
//                                until WM_CLOSE (Wine's own taskbar is not among the windows EnumWindows gives)
//   testapp sleep SECONDS        no window; ends with code 0 after SECONDS
//   testapp clock                prints "ticks=<GetTickCount> wall_ms=<ms since 1970, UTC>" read together, to
//                                put the relay trace's timestamps (the tick count) on the wall clock
//   testapp watch MODE ARGS...   runs "testapp MODE ARGS..." as a child sharing this standard output, waits
//                                for it and prints "exit=<code>": the exit code another process gave it
//   testapp frame                another program of a replayed session: a visible top-level window of class
//                                "ProgramFrame" with an empty title (the replayer gives it its title),
//                                that agrees to the session's end and ends with its window (WM_CLOSE)
//   testapp form TITLE           a dialog window titled TITLE for the driver's own checks: edit 10 (with the
//                                focus), group box 14 over check box 11 (checked), push button 12 (disabled), push button 13
//                                whose click greys itself and, on a right click of the dialog, a popup menu
//                                "&First" (command 21, shown as the edit's text "picked 21") and "&Greyed";
//                                ends on WM_CLOSE
//
// The windowed modes print "ready hwnd=0x..." once their window exists, so a script can wait for them.

#include <windows.h>
#include <windowsx.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* recordFile = nullptr;

void record(const char* line) {
    if (FILE* file = std::fopen(recordFile, "a")) {
        std::fprintf(file, "%lu %s\n", GetTickCount(), line);
        std::fclose(file);
    }
}

LRESULT CALLBACK answerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    char line[64];
    switch (message) {
    case WM_QUERYENDSESSION:
        record("QUERYENDSESSION");
        return FALSE;  // refuse, so that this application outlives every end of the session
    case WM_ENDSESSION:
        std::snprintf(line, sizeof line, "ENDSESSION %u %ld", static_cast<unsigned>(wParam), static_cast<long>(lParam));
        record(line);
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

HWND makeWindow(const char* className, WNDPROC procedure, const char* title) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = className;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, className, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 240, 80, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
    if (window) std::printf("ready hwnd=0x%lx pid=%lu\n", reinterpret_cast<unsigned long>(window), GetCurrentProcessId());
    return window;
}

int answer(const char* file, const char* title) {
    recordFile = file;
    if (!makeWindow("HaltixTestAnswer", answerProc, title)) return 2;
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}

int shell(const char* file) {
    recordFile = file;
    if (!makeWindow("Progman", DefWindowProcA, "Program Manager")) return 2;
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    record("QUIT");
    return 0;
}

LRESULT CALLBACK endsOnCloseProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, message, wParam, lParam);
}

int taskbar(const char* title) {
    if (!makeWindow("Shell_TrayWnd", endsOnCloseProc, title)) return 2;
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    return 0;
}

int frame() {
  if (!makeWindow("ProgramFrame", endsOnCloseProc, "")) return 2;
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}

int hang(const char* title) {
    if (!makeWindow("HaltixTestHang", DefWindowProcA, title)) return 2;
    // Take the messages that creating the window queued, then never again.
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(INFINITE);
    return 3;  // never reached; a terminated process ends with the code its terminator gives
}

constexpr int kFormEdit = 10, kFormCheck = 11, kFormDisabled = 12, kFormGreyOnClick = 13, kFormGroup = 14;
constexpr int kMenuFirst = 21, kMenuGreyed = 22;

HWND formWindow = nullptr;
WNDPROC dialogClassProc = nullptr;

// The dialog class's own procedure does the dialog's work; this adds the fixture's answers.
LRESULT CALLBACK formProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && LOWORD(wParam) == kFormGreyOnClick) EnableWindow(GetDlgItem(window, kFormGreyOnClick), FALSE);
    if (message == WM_COMMAND && LOWORD(wParam) == kMenuFirst) SetDlgItemTextA(window, kFormEdit, "picked 21");
    if (message == WM_CLOSE) {
        DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    if (message == WM_CONTEXTMENU) {
        HMENU menu = CreatePopupMenu();
        AppendMenuA(menu, MF_STRING, kMenuFirst, "&First");
        AppendMenuA(menu, MF_STRING | MF_GRAYED, kMenuGreyed, "&Greyed");
        SetForegroundWindow(window);
        TrackPopupMenuEx(menu, 0, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), window, nullptr);
        PostMessageA(window, WM_NULL, 0, 0);
        DestroyMenu(menu);
        return 0;
    }
    return CallWindowProcA(dialogClassProc, window, message, wParam, lParam);
}

HWND child(const char* className, const char* text, DWORD style, int id, int x, int y, int width, int height = 24) {
    return CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, formWindow,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
}

int form(const char* title) {
    formWindow = CreateWindowExA(WS_EX_DLGMODALFRAME, "#32770", title, WS_POPUP | WS_CAPTION | WS_SYSMENU, 200, 150,
                                 320, 170, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!formWindow) return 2;
    dialogClassProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(formWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(formProc)));
    HWND edit = child("Edit", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, kFormEdit, 10, 10, 290);
    // The group box comes first, so it lies over the check box inside it, as in a dialog template.
    child("Button", "Options", BS_GROUPBOX, kFormGroup, 5, 34, 150, 42);
    HWND check = child("Button", "&Tick", WS_TABSTOP | BS_AUTOCHECKBOX, kFormCheck, 12, 48, 130);
    child("Button", "Disabled", WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, kFormDisabled, 10, 80, 140);
    child("Button", "Grey me", WS_TABSTOP | BS_PUSHBUTTON, kFormGreyOnClick, 160, 80, 140);
    SendMessageA(check, BM_SETCHECK, BST_CHECKED, 0);
    ShowWindow(formWindow, SW_SHOW);
    SetForegroundWindow(formWindow);
    SetFocus(edit);
    std::printf("ready hwnd=0x%lx pid=%lu\n", reinterpret_cast<unsigned long>(formWindow), GetCurrentProcessId());
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (IsDialogMessageA(formWindow, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}

int clock() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const DWORD ticks = GetTickCount();
    const unsigned long long hundredNs = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    const unsigned long long unixMs = hundredNs / 10000 - 11644473600000ULL;  // 1601 to 1970
    std::printf("ticks=%lu wall_ms=%llu\n", static_cast<unsigned long>(ticks), unixMs);
    return 0;
}

int watch(int argc, char** argv) {
    char commandLine[1024];
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    int length = std::snprintf(commandLine, sizeof commandLine, "\"%s\"", self);
    for (int i = 2; i < argc && length > 0 && length < static_cast<int>(sizeof commandLine); ++i)
        length += std::snprintf(commandLine + length, sizeof commandLine - length, " %s", argv[i]);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child = {};
    if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child)) {
        std::printf("error=cannot start %s\n", commandLine);
        return 2;
    }
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    std::printf("exit=%lu\n", static_cast<unsigned long>(code));
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: testapp answer FILE [TITLE] | hang [TITLE] | shell FILE | taskbar TITLE | sleep SECONDS | clock | watch MODE ARGS... | frame | form TITLE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc < 2) return usage();
    const char* mode = argv[1];
    if (std::strcmp(mode, "answer") == 0 && argc >= 3) return answer(argv[2], argc > 3 ? argv[3] : "answering test application");
    if (std::strcmp(mode, "shell") == 0 && argc >= 3) return shell(argv[2]);
    if (std::strcmp(mode, "taskbar") == 0 && argc >= 3) return taskbar(argv[2]);
    if (std::strcmp(mode, "frame") == 0) return frame();
    if (std::strcmp(mode, "hang") == 0) return hang(argc > 2 ? argv[2] : "hung test application");
    if (std::strcmp(mode, "sleep") == 0 && argc >= 3) {
        Sleep(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 0)) * 1000);
        return 0;
    }
    if (std::strcmp(mode, "watch") == 0 && argc >= 3) return watch(argc, argv);
    if (std::strcmp(mode, "clock") == 0) return clock();
    if (std::strcmp(mode, "form") == 0 && argc >= 3) return form(argv[2]);
    return usage();
}
