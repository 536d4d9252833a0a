// haltix-driver: a console tool the Wine tests run beside Haltix95.exe to find, read and poke its windows from outside.
//
// Every subcommand prints plain "key=value" lines on stdout and exits 0 on success, 1 when what it
// waited for did not happen in time or the step cannot be done (a disabled control, no open menu),
// 2 on a usage or system error. Failures print one "error=..." line saying what was found instead.
//
// The verbs act as a user does: clicks and keys go through SendInput into the system's input queue and
// are handled by whatever loop runs in the program (its own, a dialog's, a menu's). A verb returns once
// its input is queued; a check that reads the effect polls for it.

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Waits poll at this interval; short enough that a test never waits long for a window that is there.
constexpr DWORD kPollMs = 50;

// Cross-process sends give up after this long, so a hung program cannot hang the test.
constexpr UINT kSendTimeoutMs = 5000;

unsigned long parseNumber(const char* text) { return std::strtoul(text, nullptr, 0); }

// Shows a text on one line: line breaks and tabs as \n, \r and \t, so that expected texts compare as written.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else out += c;
    }
    return out;
}

// Reads a window's text with WM_GETTEXT, which also works for controls of another process.
std::string windowText(HWND window) {
    char buffer[1024] = {};
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer),
                             SMTO_ABORTIFHUNG, kSendTimeoutMs, &length))
        return GetWindowTextA(window, buffer, sizeof buffer) > 0 ? buffer : "";
    return std::string(buffer, length < sizeof buffer ? length : sizeof buffer - 1);
}

std::string className(HWND window) {
    char buffer[256] = {};
    GetClassNameA(window, buffer, sizeof buffer);
    return buffer;
}

DWORD processOf(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    return pid;
}

// Repeats a search until it finds a window or the time is up.
template <typename Search>
HWND waitFor(DWORD timeoutMs, Search search) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (HWND found = search()) return found;
        if (GetTickCount() - start >= timeoutMs) return nullptr;
        Sleep(kPollMs);
    }
}

// Repeats a check until it holds or the time is up; true when it held.
template <typename Check>
bool pollUntil(DWORD timeoutMs, Check check) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (check()) return true;
        if (GetTickCount() - start >= timeoutMs) return false;
        Sleep(kPollMs);
    }
}

// A target is a window handle in hex ("0x2005e") or a class name.
HWND resolveTarget(const char* target) {
    if (std::strncmp(target, "0x", 2) == 0) return reinterpret_cast<HWND>(parseNumber(target));
    return FindWindowA(target, nullptr);
}

// A message box holds only statics (its text and icon) and push buttons with the ids that boxes
// answer with (IDOK to IDCONTINUE). The program's dialogs share the box's class, but each has some
// other control (an edit, a check box, a radio button, a group box), so a dialog still on screen
// while its box is opening is never taken for the box.
bool onlyBoxControls(HWND window) {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const std::string kind = className(child);
        if (kind == "Static") continue;
        const LONG type = GetWindowLongA(child, GWL_STYLE) & BS_TYPEMASK;
        const int id = GetDlgCtrlID(child);
        if (kind != "Button" || (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) || id < IDOK || id > 11) return false;
    }
    return true;
}

// The message box is a visible top-level dialog of class #32770 with a box's controls only.
BOOL CALLBACK rememberMessageBox(HWND window, LPARAM found) {
    if (!IsWindowVisible(window) || className(window) != "#32770" || !onlyBoxControls(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

HWND findMessageBox() {
    HWND found = nullptr;
    EnumWindows(rememberMessageBox, reinterpret_cast<LPARAM>(&found));
    return found;
}

BOOL CALLBACK collectChild(HWND child, LPARAM children) {
    reinterpret_cast<std::vector<HWND>*>(children)->push_back(child);
    return TRUE;
}

std::vector<HWND> childrenOf(HWND parent) {
    std::vector<HWND> children;
    EnumChildWindows(parent, collectChild, reinterpret_cast<LPARAM>(&children));
    return children;
}

bool isIconStatic(HWND control) {
    return className(control) == "Static" && (GetWindowLongA(control, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
}

// Copies what the screen shows in a rectangle into 32-bit pixels.
std::vector<COLORREF> screenPixels(const RECT& area) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    std::vector<COLORREF> pixels;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(GetPixel(memory, x, y));
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// Draws a system icon the way an icon static does (at its top-left corner, default size) over a background.
std::vector<COLORREF> drawnIcon(LPCSTR iconId, int width, int height, COLORREF background) {
    std::vector<COLORREF> pixels;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    HBRUSH brush = CreateSolidBrush(background);
    RECT all = {0, 0, width, height};
    FillRect(memory, &all, brush);
    DrawIconEx(memory, 0, 0, LoadIconA(nullptr, iconId), 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(GetPixel(memory, x, y));
    DeleteObject(brush);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// Names the system icon that the box's icon control shows, by comparing the screen with each candidate
// drawn here; the icon handle itself belongs to the other process and cannot be compared.
std::string iconShown(HWND box) {
    HWND iconControl = nullptr;
    for (HWND child : childrenOf(box))
        if (isIconStatic(child) && IsWindowVisible(child)) iconControl = child;
    // Wine keeps a visible but empty icon control in boxes without an icon; its handle tells.
    if (!iconControl || !SendMessageA(iconControl, STM_GETICON, 0, 0)) return "none";
    RECT area;
    GetWindowRect(iconControl, &area);
    if (area.right <= area.left || area.bottom <= area.top) return "none";
    SetForegroundWindow(box);
    const struct { const char* name; LPCSTR id; } candidates[] = {
        {"exclamation", IDI_EXCLAMATION}, {"hand", IDI_HAND}, {"question", IDI_QUESTION}, {"asterisk", IDI_ASTERISK}};
    const char* name = "unknown";
    // The box repaints after coming to the front: look again until one candidate matches, for a second.
    pollUntil(1000, [&] {
        const std::vector<COLORREF> shown = screenPixels(area);
        for (const auto& candidate : candidates)
            if (drawnIcon(candidate.id, area.right - area.left, area.bottom - area.top, shown[0]) == shown) {
                name = candidate.name;
                return true;
            }
        return false;
    });
    return name;
}

void printWindow(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    std::printf("hwnd=0x%lx\nclass=%s\ntitle=%s\nvisible=%d\nstyle=0x%08lx\nexstyle=0x%08lx\n"
                "rect=%ld,%ld,%ld,%ld\npid=%lu\n",
                reinterpret_cast<unsigned long>(window), className(window).c_str(),
                escaped(windowText(window)).c_str(), IsWindowVisible(window) ? 1 : 0,
                static_cast<unsigned long>(GetWindowLongA(window, GWL_STYLE)),
                static_cast<unsigned long>(GetWindowLongA(window, GWL_EXSTYLE)), rect.left, rect.top, rect.right,
                rect.bottom, processOf(window));
}

// wait-window CLASS TITLE TIMEOUT_MS: TITLE "*" matches any title.
int waitWindow(char** args) {
    const char* title = std::strcmp(args[1], "*") == 0 ? nullptr : args[1];
    HWND window = waitFor(parseNumber(args[2]), [&] { return FindWindowA(args[0], title); });
    if (!window) {
        std::printf("error=no window of class %s\n", args[0]);
        return 1;
    }
    printWindow(window);
    return 0;
}

// list-windows CLASS: one "hwnd=... pid=... visible=..." line for each top-level window of the class.
BOOL CALLBACK printIfOfClass(HWND window, LPARAM wantedClass) {
    if (className(window) == reinterpret_cast<const char*>(wantedClass))
        std::printf("hwnd=0x%lx pid=%lu visible=%d\n", reinterpret_cast<unsigned long>(window), processOf(window),
                    IsWindowVisible(window) ? 1 : 0);
    return TRUE;
}

int listWindows(char** args) {
    EnumWindows(printIfOfClass, reinterpret_cast<LPARAM>(args[0]));
    return 0;
}

// wait-gone CLASS TIMEOUT_MS [TITLE]: until no window of the class (and title, when given) exists.
int waitGone(char** args, int count) {
    const char* title = count > 2 ? args[2] : nullptr;
    if (!pollUntil(parseNumber(args[1]), [&] { return FindWindowA(args[0], title) == nullptr; })) {
        std::printf("error=window of class %s still there\n", args[0]);
        return 1;
    }
    std::printf("gone=%s\n", args[0]);
    return 0;
}

// wait-box TIMEOUT_MS: caption, owner, every static text, every button, and the icon.
int waitBox(char** args) {
    HWND box = waitFor(parseNumber(args[0]), findMessageBox);
    if (!box) {
        std::printf("error=no message box\n");
        return 1;
    }
    // The box fills its controls while it opens: wait (a second at most) until a button shows its text.
    pollUntil(1000, [&] {
        for (HWND child : childrenOf(box))
            if (className(child) == "Button" && IsWindowVisible(child) && !windowText(child).empty()) return true;
        return false;
    });
    std::printf("hwnd=0x%lx\ncaption=%s\nowner=0x%lx\npid=%lu\nforeground=%d\n", reinterpret_cast<unsigned long>(box),
                escaped(windowText(box)).c_str(), reinterpret_cast<unsigned long>(GetWindow(box, GW_OWNER)),
                processOf(box), GetForegroundWindow() == box ? 1 : 0);
    for (HWND child : childrenOf(box)) {
        const std::string kind = className(child), text = windowText(child);
        if (kind == "Static" && !isIconStatic(child) && !text.empty()) std::printf("text=%s\n", escaped(text).c_str());
        if (kind == "Button" && IsWindowVisible(child)) std::printf("button=%s\n", escaped(text).c_str());
    }
    std::printf("icon=%s\n", iconShown(box).c_str());
    return 0;
}

// send TARGET MSG WPARAM LPARAM: SendMessage with a time-out; prints the result.
int sendMessage(char** args) {
    HWND target = resolveTarget(args[0]);
    if (!target) {
        std::printf("error=no target %s\n", args[0]);
        return 2;
    }
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(target, parseNumber(args[1]), parseNumber(args[2]), parseNumber(args[3]),
                             SMTO_ABORTIFHUNG, kSendTimeoutMs, &result)) {
        std::printf("error=no answer within %u ms\n", kSendTimeoutMs);
        return 1;
    }
    std::printf("result=%lu\n", static_cast<unsigned long>(result));
    return 0;
}

// post TARGET MSG WPARAM LPARAM
int postMessage(char** args) {
    HWND target = resolveTarget(args[0]);
    if (!target || !PostMessageA(target, parseNumber(args[1]), parseNumber(args[2]), parseNumber(args[3]))) {
        std::printf("error=cannot post to %s\n", args[0]);
        return 2;
    }
    std::printf("posted=%s\n", args[1]);
    return 0;
}

// The first 88 bytes of a notify-icon record: what Windows 95's shell reads.
struct NotifyIconRecord95 {
    DWORD cbSize;
    DWORD hWnd;
    DWORD uID;
    DWORD uFlags;
    DWORD uCallbackMessage;
    DWORD hIcon;
    char szTip[64];
};
static_assert(sizeof(NotifyIconRecord95) == 88, "the Windows 95 notify-icon record is 88 bytes");

// read-nid TARGET ADDRESS: reads the notify-icon record at ADDRESS inside the process that owns TARGET.
int readNotifyIcon(char** args) {
    HWND target = resolveTarget(args[0]);
    if (!target) {
        std::printf("error=no target %s\n", args[0]);
        return 2;
    }
    HANDLE process = OpenProcess(PROCESS_VM_READ, FALSE, processOf(target));
    NotifyIconRecord95 record = {};
    SIZE_T got = 0;
    const bool read = process && ReadProcessMemory(process, reinterpret_cast<LPCVOID>(parseNumber(args[1])), &record,
                                                   sizeof record, &got) && got == sizeof record;
    if (process) CloseHandle(process);
    if (!read) {
        std::printf("error=cannot read the record\n");
        return 2;
    }
    record.szTip[sizeof record.szTip - 1] = '\0';
    std::printf("cbSize=%lu\nhWnd=0x%lx\nuID=0x%lx\nuFlags=%lu\nuCallbackMessage=%lu\nhIcon=0x%lx\nszTip=%s\n",
                record.cbSize, record.hWnd, record.uID, record.uFlags, record.uCallbackMessage, record.hIcon,
                escaped(record.szTip).c_str());
    return 0;
}

// version: what GetVersionExA tells a program in this prefix.
int printVersion() {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExA(&version)) return 2;
    std::printf("platform=%lu\nmajor=%lu\nminor=%lu\nbuild=0x%08lx\n", version.dwPlatformId, version.dwMajorVersion,
                version.dwMinorVersion, version.dwBuildNumber);
    return 0;
}

// Puts input into the system's queue as a device would; false when the system took less than all of it.
bool sendInput(std::vector<INPUT>& input) {
    if (input.empty()) return true;
    if (SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT)) == input.size()) return true;
    std::printf("error=input refused\n");
    return false;
}

INPUT keyEvent(WORD key, bool up) {
    INPUT event = {};
    event.type = INPUT_KEYBOARD;
    event.ki.wVk = key;
    event.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return event;
}

// The virtual key of one part of a key chord: a modifier, a named key, F1 to F12, or one letter or digit.
WORD virtualKey(const std::string& part) {
    const struct { const char* name; WORD key; } named[] = {
        {"ctrl", VK_CONTROL}, {"alt", VK_MENU},     {"shift", VK_SHIFT},  {"escape", VK_ESCAPE},
        {"enter", VK_RETURN}, {"tab", VK_TAB},      {"space", VK_SPACE},  {"backspace", VK_BACK},
        {"delete", VK_DELETE}, {"home", VK_HOME},   {"end", VK_END},      {"up", VK_UP},
        {"down", VK_DOWN},    {"left", VK_LEFT},    {"right", VK_RIGHT},
    };
    for (const auto& entry : named)
        if (part == entry.name) return entry.key;
    for (int number = 1; number <= 12; ++number)
        if (part == "f" + std::to_string(number)) return static_cast<WORD>(VK_F1 + number - 1);
    if (part.size() == 1 && std::isalnum(static_cast<unsigned char>(part[0])))
        return static_cast<WORD>(std::toupper(static_cast<unsigned char>(part[0])));
    return 0;
}

// keys CHORD: types a chord such as ctrl+alt+q or escape as the user would: every key down in order,
// then up in reverse, through the system's input queue.
int typeKeys(char** args) {
    std::vector<WORD> keys;
    std::string chord = args[0];
    for (size_t start = 0; start <= chord.size();) {
        size_t end = chord.find('+', start);
        if (end == std::string::npos) end = chord.size();
        const WORD key = virtualKey(chord.substr(start, end - start));
        if (!key) {
            std::printf("error=unknown key in %s\n", args[0]);
            return 2;
        }
        keys.push_back(key);
        start = end + 1;
    }
    std::vector<INPUT> input;
    for (WORD key : keys) input.push_back(keyEvent(key, false));
    for (size_t i = keys.size(); i-- > 0;) input.push_back(keyEvent(keys[i], true));
    if (!sendInput(input)) return 2;
    std::printf("typed=%s\n", args[0]);
    return 0;
}

// The key strokes that type one character on the keyboard in use: its key, with Shift (and Ctrl, Alt)
// held where the layout needs them. A character that no key gives is sent as that character itself.
void appendCharacter(std::vector<INPUT>& input, char character) {
    const SHORT scan = VkKeyScanA(character);
    if (scan == -1) {
        INPUT event = {};
        event.type = INPUT_KEYBOARD;
        event.ki.wScan = static_cast<unsigned char>(character);
        event.ki.dwFlags = KEYEVENTF_UNICODE;
        input.push_back(event);
        event.ki.dwFlags |= KEYEVENTF_KEYUP;
        input.push_back(event);
        return;
    }
    const WORD key = LOBYTE(scan);
    const BYTE shifts = HIBYTE(scan);
    const WORD modifiers[] = {VK_SHIFT, VK_CONTROL, VK_MENU};
    for (int i = 0; i < 3; ++i)
        if (shifts & (1 << i)) input.push_back(keyEvent(modifiers[i], false));
    input.push_back(keyEvent(key, false));
    input.push_back(keyEvent(key, true));
    for (int i = 3; i-- > 0;)
        if (shifts & (1 << i)) input.push_back(keyEvent(modifiers[i], true));
}

// type TEXT: the characters of TEXT typed one after another into whatever has the keyboard focus.
int typeText(char** args) {
    std::vector<INPUT> input;
    for (const char* c = args[0]; *c; ++c) appendCharacter(input, *c);
    if (!sendInput(input)) return 2;
    std::printf("typed=%s\n", escaped(args[0]).c_str());
    return 0;
}

// A mouse event at a point of the screen. The point travels with every event: Wine applies SetCursorPos
// late, and a click right after it lands where the pointer was before.
INPUT mouseEvent(int x, int y, DWORD buttons) {
    // Absolute coordinates run from 0 to 65535 over the screen; rounding up maps back onto the same pixel.
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT event = {};
    event.type = INPUT_MOUSE;
    event.mi.dx = static_cast<LONG>((x * 65536LL + width - 1) / width);
    event.mi.dy = static_cast<LONG>((y * 65536LL + height - 1) / height);
    event.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttons;
    return event;
}

// Clicks a mouse button COUNT times at a point of the screen (2 is a double click), like a user's mouse:
// the pointer moves there, then each press and release.
bool clickPoint(int x, int y, int clicks, bool right) {
    std::vector<INPUT> move = {mouseEvent(x, y, 0)};
    if (!sendInput(move)) return false;
    Sleep(100);  // the window under the pointer sees it arrive before the button goes down
    for (int i = 0; i < clicks; ++i) {
        std::vector<INPUT> input = {mouseEvent(x, y, right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN),
                                    mouseEvent(x, y, right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP)};
        if (!sendInput(input)) return false;
        Sleep(50);  // a press and its release, then the next one well inside the double-click time
    }
    return true;
}

// key-state KEY: "down=1" while the system sees the key (a name as for keys) held down, else "down=0".
int keyState(char** args) {
    const WORD key = virtualKey(args[0]);
    if (!key) {
        std::printf("error=unknown key %s\n", args[0]);
        return 2;
    }
    std::printf("down=%d\n", (GetAsyncKeyState(key) & 0x8000) != 0 ? 1 : 0);
    return 0;
}

// click X Y [COUNT [right]]: the left button unless "right".
int clickAt(char** args, int count) {
    const int clicks = count > 2 ? static_cast<int>(parseNumber(args[2])) : 1;
    const bool right = count > 3 && std::strcmp(args[3], "right") == 0;
    if (!clickPoint(static_cast<int>(parseNumber(args[0])), static_cast<int>(parseNumber(args[1])), clicks, right))
        return 2;
    std::printf("clicked=%s,%s\n", args[0], args[1]);
    return 0;
}

// --- dialogs and their controls ---

// A control id as the dialog template writes it: 16 bits, so the "no id" of statics (-1) is 65535.
unsigned controlId(HWND control) { return static_cast<WORD>(GetDlgCtrlID(control)); }

// The direct children of a window in their order (for a dialog: the template's order, the Tab order).
std::vector<HWND> controlsOf(HWND dialog) {
    std::vector<HWND> controls;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        controls.push_back(child);
    return controls;
}

HWND controlById(HWND dialog, const char* id) {
    const unsigned wanted = static_cast<WORD>(std::strtol(id, nullptr, 0));
    for (HWND control : controlsOf(dialog))
        if (controlId(control) == wanted) return control;
    return nullptr;
}

// The window with the keyboard focus in the thread that owns WINDOW; null when it has none.
HWND focusOf(HWND window) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

// A window is found only when it is a visible top-level window of the class (and title, when given).
struct Wanted {
    const char* windowClass;
    const char* title;
    std::vector<HWND> found;
};

BOOL CALLBACK collectVisible(HWND window, LPARAM wanted) {
    Wanted& w = *reinterpret_cast<Wanted*>(wanted);
    if (IsWindowVisible(window) && className(window) == w.windowClass && (!w.title || windowText(window) == w.title))
        w.found.push_back(window);
    return TRUE;
}

std::vector<HWND> visibleWindows(const char* windowClass, const char* title = nullptr) {
    Wanted wanted = {windowClass, title, {}};
    EnumWindows(collectVisible, reinterpret_cast<LPARAM>(&wanted));
    return wanted.found;
}

HWND findDialog(const char* title) {
    const std::vector<HWND> found = visibleWindows("#32770", title);
    return found.empty() ? nullptr : found.front();
}

HWND resolveDialog(const char* target) {
    HWND dialog = resolveTarget(target);
    if (!dialog || !IsWindow(dialog)) {
        std::printf("error=no window %s\n", target);
        return nullptr;
    }
    return dialog;
}

// wait-dialog TITLE [TIMEOUT_MS]: a visible top-level dialog with exactly that title.
int waitDialog(char** args, int count) {
    HWND dialog = waitFor(count > 1 ? parseNumber(args[1]) : 5000, [&] { return findDialog(args[0]); });
    if (!dialog) {
        std::printf("error=no dialog titled %s\n", args[0]);
        return 1;
    }
    printWindow(dialog);
    std::printf("enabled=%d\nforeground=%d\n", IsWindowEnabled(dialog) ? 1 : 0, GetForegroundWindow() == dialog ? 1 : 0);
    return 0;
}

// BM_GETCHECK of a button (0 unchecked, 1 checked, 2 indeterminate); 0 for anything else.
unsigned checkState(HWND control) {
    DWORD_PTR state = 0;
    if (className(control) != "Button" ||
        !SendMessageTimeoutA(control, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &state))
        return 0;
    return static_cast<unsigned>(state);
}

// controls HWND: one line for each control of the dialog, in the dialog's order.
int listControls(char** args) {
    HWND dialog = resolveDialog(args[0]);
    if (!dialog) return 1;
    HWND focus = focusOf(dialog);
    for (HWND control : controlsOf(dialog)) {
        const LONG style = GetWindowLongA(control, GWL_STYLE);
        const bool isDefault = className(control) == "Button" && (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
        std::printf("id=%u class=%s text=%s enabled=%d visible=%d checked=%u focus=%d default=%d\n", controlId(control),
                    className(control).c_str(), escaped(windowText(control)).c_str(), IsWindowEnabled(control) ? 1 : 0,
                    IsWindowVisible(control) ? 1 : 0, checkState(control), control == focus ? 1 : 0, isDefault ? 1 : 0);
    }
    return 0;
}

// get-text HWND ID: the text of one control.
int getText(char** args) {
    HWND dialog = resolveDialog(args[0]);
    if (!dialog) return 1;
    HWND control = controlById(dialog, args[1]);
    if (!control) {
        std::printf("error=no control %s in %s\n", args[1], args[0]);
        return 1;
    }
    std::printf("text=%s\n", escaped(windowText(control)).c_str());
    return 0;
}

// Whether a window found over a control hands a click on to what lies below it, as Windows' hit test
// does: group boxes and statics without SS_NOTIFY of the same dialog. The hit test of another process's
// windows cannot be asked from here (it answers its own thread only), so their styles tell.
bool letsClicksThrough(HWND over, HWND control) {
    if (!over || GetParent(over) != GetParent(control)) return false;
    const LONG style = GetWindowLongA(over, GWL_STYLE);
    const std::string kind = className(over);
    if (kind == "Button") return (style & BS_TYPEMASK) == BS_GROUPBOX;
    return kind == "Static" && !(style & SS_NOTIFY);
}

// A left click at the centre of a control, refused (1, with what was found) as the user's click would
// do nothing: when the control or its dialog is disabled or hidden, or another window lies over it.
int clickOn(HWND dialog, HWND control, const char* name) {
    if (!IsWindowVisible(control) || !IsWindowEnabled(control) || !IsWindowEnabled(dialog)) {
        std::printf("error=control %s cannot be clicked: visible=%d enabled=%d dialog enabled=%d\n", name,
                    IsWindowVisible(control) ? 1 : 0, IsWindowEnabled(control) ? 1 : 0,
                    IsWindowEnabled(dialog) ? 1 : 0);
        return 1;
    }
    RECT area;
    GetWindowRect(control, &area);
    const POINT centre = {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    HWND under = WindowFromPoint(centre);
    if (under != control && !IsChild(control, under) && !letsClicksThrough(under, control)) {
        std::printf("error=control %s is covered by 0x%lx class=%s title=%s\n", name,
                    reinterpret_cast<unsigned long>(under), className(under).c_str(), escaped(windowText(under)).c_str());
        return 1;
    }
    if (!clickPoint(centre.x, centre.y, 1, false)) return 2;
    std::printf("at=%ld,%ld\n", centre.x, centre.y);
    return 0;
}

// click-control HWND ID: clicks one control of a dialog; prints "clicked=ID" and the point.
int clickControl(char** args) {
    HWND dialog = resolveDialog(args[0]);
    if (!dialog) return 1;
    HWND control = controlById(dialog, args[1]);
    if (!control) {
        std::printf("error=no control %s in %s\n", args[1], args[0]);
        return 1;
    }
    std::printf("clicked=%s\n", args[1]);
    return clickOn(dialog, control, args[1]);
}

// --- list boxes ---

// The entries of a list box of another process. Wine carries LB_GETTEXT across processes in its wide
// form, so the text is asked for wide and made ANSI here.
std::vector<std::string> listEntries(HWND list) {
    std::vector<std::string> entries;
    DWORD_PTR count = 0;
    if (!SendMessageTimeoutW(list, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &count)) return entries;
    for (DWORD_PTR i = 0; i < count && static_cast<LONG_PTR>(count) > 0; ++i) {
        wchar_t wide[1024] = {};
        char text[2048] = {};
        DWORD_PTR length = 0;
        if (SendMessageTimeoutW(list, LB_GETTEXTLEN, i, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &length) &&
            length < sizeof wide / sizeof wide[0] &&
            SendMessageTimeoutW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(wide), SMTO_ABORTIFHUNG, kSendTimeoutMs,
                                &length))
            WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
        entries.push_back(text);
    }
    return entries;
}

HWND listById(char** args) {
    HWND dialog = resolveDialog(args[0]);
    if (!dialog) return nullptr;
    HWND list = controlById(dialog, args[1]);
    if (!list || className(list) != "ListBox") {
        std::printf("error=no list box %s in %s\n", args[1], args[0]);
        return nullptr;
    }
    return list;
}

// list-items HWND ID: "item=TEXT" for each entry in order, then "selected=INDEX" (-1: none), then
// "extent=PIXELS width=PIXELS": what the horizontal scroll bar scrolls over (LB_GETHORIZONTALEXTENT)
// and the width of the list's client area.
int listItems(char** args) {
    HWND list = listById(args);
    if (!list) return 1;
    for (const std::string& entry : listEntries(list)) std::printf("item=%s\n", escaped(entry).c_str());
    DWORD_PTR selected = static_cast<DWORD_PTR>(LB_ERR);
    SendMessageTimeoutA(list, LB_GETCURSEL, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &selected);
    std::printf("selected=%ld\n", static_cast<long>(static_cast<LONG_PTR>(selected)));
    DWORD_PTR extent = 0;
    SendMessageTimeoutA(list, LB_GETHORIZONTALEXTENT, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &extent);
    RECT client{};
    GetClientRect(list, &client);
    std::printf("extent=%lu width=%ld\n", static_cast<unsigned long>(extent), static_cast<long>(client.right));
    return 0;
}

// choose HWND ID TEXT [COUNT]: clicks the entry with exactly that text COUNT times (2: a double click),
// in the middle of its row as the list shows it; refused (1) when there is no such entry or it lies
// outside the list's visible part.
int chooseItem(char** args, int count) {
    HWND list = listById(args);
    if (!list) return 1;
    const std::vector<std::string> entries = listEntries(list);
    LONG_PTR index = -1;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == args[2]) index = static_cast<LONG_PTR>(i);
    if (index < 0) {
        std::printf("error=no entry %s in the list (%u entries)\n", args[2], static_cast<unsigned>(entries.size()));
        return 1;
    }
    DWORD_PTR top = 0, height = 0;
    SendMessageTimeoutA(list, LB_GETTOPINDEX, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &top);
    SendMessageTimeoutA(list, LB_GETITEMHEIGHT, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &height);
    RECT client;
    GetClientRect(list, &client);
    POINT point = {client.left + 8, static_cast<LONG>((index - static_cast<LONG_PTR>(top)) * static_cast<LONG_PTR>(height) +
                                                     static_cast<LONG_PTR>(height) / 2)};
    if (height == 0 || point.y < 0 || point.y >= client.bottom) {
        std::printf("error=entry %s is not in view\n", args[2]);
        return 1;
    }
    ClientToScreen(list, &point);
    if (!clickPoint(point.x, point.y, count > 3 ? static_cast<int>(parseNumber(args[3])) : 1, false)) return 2;
    std::printf("chosen=%ld\nat=%ld,%ld\n", static_cast<long>(index), point.x, point.y);
    return 0;
}

// Compares a button's text with what a test names, ignoring the '&' of its mnemonic.
bool sameButtonText(std::string text, const std::string& wanted) {
    std::string plain;
    for (char c : text)
        if (c != '&') plain += c;
    return plain == wanted;
}

// press-box BUTTONTEXT [TIMEOUT_MS]: clicks the button of the message box that shows that text.
int pressBox(char** args, int count) {
    HWND box = waitFor(count > 1 ? parseNumber(args[1]) : 5000, findMessageBox);
    if (!box) {
        std::printf("error=no message box\n");
        return 1;
    }
    for (HWND child : childrenOf(box)) {
        if (className(child) != "Button" || !sameButtonText(windowText(child), args[0])) continue;
        std::printf("pressed=%s\n", args[0]);
        return clickOn(box, child, args[0]);
    }
    std::printf("error=no button %s\n", args[0]);
    return 1;
}

// --- popup menus ---

// The open popup menus are the visible windows of the menu class, one for each open level.
size_t openMenus() { return visibleWindows("#32768").size(); }

// wait-menu [TIMEOUT_MS]: the open popup menu (the innermost level when submenus are open).
int waitMenu(char** args, int count) {
    HWND menu = waitFor(count > 0 ? parseNumber(args[0]) : 5000, [] {
        const std::vector<HWND> menus = visibleWindows("#32768");
        return menus.empty() ? nullptr : menus.front();
    });
    if (!menu) {
        std::printf("error=no open menu\n");
        return 1;
    }
    printWindow(menu);
    return 0;
}

// The mnemonic of a menu text: the character after the first single '&' ("Re&boot" gives 'b').
char mnemonicOf(const char* text) {
    for (const char* c = text; *c; ++c) {
        if (*c != '&') continue;
        if (c[1] == '&') {
            ++c;
            continue;
        }
        return c[1];
    }
    return '\0';
}

// pick-menu TEXT: presses the mnemonic letter of TEXT while the menu is open, as a user choosing the item
// by keyboard. Done when the menu closes, or when a submenu opens; a letter that no item has leaves the
// menu open, which fails. The letter of a greyed item closes Wine's menu without a command: the menu
// belongs to the other process and cannot be read from here, so the check reads what the command did.
int pickMenu(char** args) {
    const char letter = mnemonicOf(args[0]);
    if (!std::isalnum(static_cast<unsigned char>(letter))) {
        std::printf("error=no mnemonic letter in %s\n", args[0]);
        return 2;
    }
    if (!pollUntil(2000, [] { return openMenus() > 0; })) {
        std::printf("error=no open menu\n");
        return 1;
    }
    const size_t before = openMenus();
    std::vector<INPUT> input = {keyEvent(virtualKey(std::string(1, letter)), false),
                                keyEvent(virtualKey(std::string(1, letter)), true)};
    if (!sendInput(input)) return 2;
    if (pollUntil(2000, [&] { return openMenus() < before; })) {
        std::printf("picked=%s\n", escaped(args[0]).c_str());
        return 0;
    }
    if (openMenus() > before) {
        std::printf("picked=%s\nsubmenu=1\n", escaped(args[0]).c_str());
        return 0;
    }
    std::printf("error=the menu stayed open after %c: no such item, or it is greyed\n", letter);
    return 1;
}

// dismiss-menu: closes the open popup menu without a choice, with Esc (once for each open level).
int dismissMenu() {
    if (!pollUntil(2000, [] { return openMenus() > 0; })) {
        std::printf("error=no open menu\n");
        return 1;
    }
    for (size_t open = openMenus(); open > 0; open = openMenus()) {
        std::vector<INPUT> input = {keyEvent(VK_ESCAPE, false), keyEvent(VK_ESCAPE, true)};
        if (!sendInput(input)) return 2;
        if (!pollUntil(2000, [&] { return openMenus() < open; })) {
            std::printf("error=the menu stayed open after Esc\n");
            return 1;
        }
    }
    std::printf("dismissed=1\n");
    return 0;
}

// wait-idle HWND TIMEOUT_MS: until the program that owns the window waits for input with nothing
// left in its queue (the end of its start-up), as the system tells it.
int waitIdle(char** args) {
    HWND window = resolveTarget(args[0]);
    HANDLE process = window ? OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, processOf(window)) : nullptr;
    if (!process) {
        std::printf("error=no process for %s\n", args[0]);
        return 2;
    }
    const DWORD waited = WaitForInputIdle(process, parseNumber(args[1]));
    CloseHandle(process);
    if (waited != 0) {
        std::printf("error=not idle within %s ms\n", args[1]);
        return 1;
    }
    std::printf("idle=1\n");
    return 0;
}

// hold MS: stays alive for MS milliseconds, so that Wine keeps the desktop (and its tray) between programs.
int hold(char** args) {
    Sleep(parseNumber(args[0]));
    return 0;
}

// hold-hotkey LETTER MS: another program holding Ctrl+Alt+LETTER for MS milliseconds; prints "held=1"
// once it holds it (the program's own registration of that combination then fails).
int holdHotkey(char** args) {
    const UINT key = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(args[0][0])));
    if (!RegisterHotKey(nullptr, 1, MOD_ALT | MOD_CONTROL, key)) {
        std::printf("error=RegisterHotKey failed (%lu)\n", GetLastError());
        return 1;
    }
    std::printf("held=1\n");
    Sleep(parseNumber(args[1]));
    return 0;
}

struct Command {
    const char* name;
    int minArgs;
    const char* usage;
};

constexpr Command kCommands[] = {
    {"wait-window", 3, "CLASS TITLE|* TIMEOUT_MS"},
    {"wait-gone", 2, "CLASS TIMEOUT_MS [TITLE]"},
    {"list-windows", 1, "CLASS"},
    {"wait-box", 1, "TIMEOUT_MS"},
    {"press-box", 1, "BUTTONTEXT [TIMEOUT_MS]"},
    {"send", 4, "HWND|CLASS MSG WPARAM LPARAM"},
    {"post", 4, "HWND|CLASS MSG WPARAM LPARAM"},
    {"read-nid", 2, "HWND|CLASS ADDRESS"},
    {"version", 0, ""},
    {"keys", 1, "CHORD (ctrl+alt+q, escape, enter, tab, ctrl+enter ...)"},
    {"type", 1, "TEXT"},
    {"key-state", 1, "KEY (shift, ctrl, alt, a letter ...)"},
    {"click", 2, "X Y [COUNT [right]]"},
    {"wait-dialog", 1, "TITLE [TIMEOUT_MS]"},
    {"controls", 1, "HWND"},
    {"click-control", 2, "HWND ID"},
    {"get-text", 2, "HWND ID"},
    {"list-items", 2, "HWND ID"},
    {"choose", 3, "HWND ID TEXT [COUNT]"},
    {"wait-menu", 0, "[TIMEOUT_MS]"},
    {"pick-menu", 1, "TEXT (the item's text with its &, e.g. Re&boot)"},
    {"dismiss-menu", 0, ""},
    {"wait-idle", 2, "HWND|CLASS TIMEOUT_MS"},
    {"hold", 1, "MS"},
    {"hold-hotkey", 2, "LETTER MS"},
};

int usage() {
    std::fprintf(stderr, "usage:\n");
    for (const Command& command : kCommands) std::fprintf(stderr, "  haltix-driver %s %s\n", command.name, command.usage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc < 2) return usage();
    const std::string name = argv[1];
    char** args = argv + 2;
    const int count = argc - 2;
    for (const Command& command : kCommands)
        if (name == command.name && count < command.minArgs) return usage();
    if (name == "wait-window") return waitWindow(args);
    if (name == "wait-gone") return waitGone(args, count);
    if (name == "list-windows") return listWindows(args);
    if (name == "wait-box") return waitBox(args);
    if (name == "press-box") return pressBox(args, count);
    if (name == "send") return sendMessage(args);
    if (name == "post") return postMessage(args);
    if (name == "read-nid") return readNotifyIcon(args);
    if (name == "version") return printVersion();
    if (name == "keys") return typeKeys(args);
    if (name == "type") return typeText(args);
    if (name == "key-state") return keyState(args);
    if (name == "click") return clickAt(args, count);
    if (name == "wait-dialog") return waitDialog(args, count);
    if (name == "controls") return listControls(args);
    if (name == "click-control") return clickControl(args);
    if (name == "get-text") return getText(args);
    if (name == "list-items") return listItems(args);
    if (name == "choose") return chooseItem(args, count);
    if (name == "wait-menu") return waitMenu(args, count);
    if (name == "pick-menu") return pickMenu(args);
    if (name == "dismiss-menu") return dismissMenu();
    if (name == "wait-idle") return waitIdle(args);
    if (name == "hold") return hold(args);
    if (name == "hold-hotkey") return holdHotkey(args);
    return usage();
}
