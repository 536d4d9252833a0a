// haltix-driver: a console tool the Wine tests run beside Haltix95.exe to find, read and poke its windows from outside.
//
// Every subcommand prints plain "key=value" lines on stdout and exits 0 on success, 1 when what it
// waited for did not happen in time, 2 on a usage or system error.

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

// A target is a window handle in hex ("0x2005e") or a class name.
HWND resolveTarget(const char* target) {
    if (std::strncmp(target, "0x", 2) == 0) return reinterpret_cast<HWND>(parseNumber(target));
    return FindWindowA(target, nullptr);
}

// The message box is a top-level dialog of class #32770 that is visible; Wine's are no different.
BOOL CALLBACK rememberMessageBox(HWND window, LPARAM found) {
    if (!IsWindowVisible(window) || className(window) != "#32770") return TRUE;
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
    Sleep(200);  // let the box repaint after coming to the front
    const std::vector<COLORREF> shown = screenPixels(area);
    const struct { const char* name; LPCSTR id; } candidates[] = {
        {"exclamation", IDI_EXCLAMATION}, {"hand", IDI_HAND}, {"question", IDI_QUESTION}, {"asterisk", IDI_ASTERISK}};
    for (const auto& candidate : candidates)
        if (drawnIcon(candidate.id, area.right - area.left, area.bottom - area.top, shown[0]) == shown)
            return candidate.name;
    return "unknown";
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

// wait-gone CLASS TIMEOUT_MS
int waitGone(char** args) {
    const DWORD start = GetTickCount(), timeoutMs = parseNumber(args[1]);
    while (FindWindowA(args[0], nullptr)) {
        if (GetTickCount() - start >= timeoutMs) {
            std::printf("error=window of class %s still there\n", args[0]);
            return 1;
        }
        Sleep(kPollMs);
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
    Sleep(300);  // the box fills its controls while it opens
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

// Compares a button's text with what a test names, ignoring the '&' of its mnemonic.
bool sameButtonText(std::string text, const std::string& wanted) {
    std::string plain;
    for (char c : text)
        if (c != '&') plain += c;
    return plain == wanted;
}

// press-box BUTTONTEXT [TIMEOUT_MS]: clicks the button as the dialog manager would see a click.
int pressBox(char** args, int count) {
    HWND box = waitFor(count > 1 ? parseNumber(args[1]) : 5000, findMessageBox);
    if (!box) {
        std::printf("error=no message box\n");
        return 1;
    }
    for (HWND child : childrenOf(box)) {
        if (className(child) != "Button" || !sameButtonText(windowText(child), args[0])) continue;
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(child), BN_CLICKED), reinterpret_cast<LPARAM>(child));
        std::printf("pressed=%s\n", args[0]);
        return 0;
    }
    std::printf("error=no button %s\n", args[0]);
    return 1;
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

// The virtual key of one part of a key chord: ctrl, alt, shift, escape, enter, or one letter or digit.
WORD virtualKey(const std::string& part) {
    if (part == "ctrl") return VK_CONTROL;
    if (part == "alt") return VK_MENU;
    if (part == "shift") return VK_SHIFT;
    if (part == "escape") return VK_ESCAPE;
    if (part == "enter") return VK_RETURN;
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
    std::vector<INPUT> input(2 * keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        INPUT& down = input[i];
        INPUT& up = input[input.size() - 1 - i];
        down.type = up.type = INPUT_KEYBOARD;
        down.ki.wVk = up.ki.wVk = keys[i];
        up.ki.dwFlags = KEYEVENTF_KEYUP;
    }
    if (SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT)) != input.size()) {
        std::printf("error=input refused\n");
        return 2;
    }
    std::printf("typed=%s\n", args[0]);
    return 0;
}

// click X Y [COUNT [right]]: moves the mouse to a point of the screen and clicks a button COUNT times
// (2 is a double click), through the system's input queue like a user's mouse. The left button unless "right".
int clickAt(char** args, int count) {
    const int clicks = count > 2 ? static_cast<int>(parseNumber(args[2])) : 1;
    const bool right = count > 3 && std::strcmp(args[3], "right") == 0;
    SetCursorPos(static_cast<int>(parseNumber(args[0])), static_cast<int>(parseNumber(args[1])));
    Sleep(100);  // the shell sees the pointer arrive before the button goes down
    for (int i = 0; i < clicks; ++i) {
        INPUT input[2] = {};
        input[0].type = input[1].type = INPUT_MOUSE;
        input[0].mi.dwFlags = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
        input[1].mi.dwFlags = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
        if (SendInput(2, input, sizeof(INPUT)) != 2) {
            std::printf("error=input refused\n");
            return 2;
        }
        Sleep(50);
    }
    std::printf("clicked=%s,%s\n", args[0], args[1]);
    return 0;
}

// hold MS: stays alive for MS milliseconds, so that Wine keeps the desktop (and its tray) between programs.
int hold(char** args) {
    Sleep(parseNumber(args[0]));
    return 0;
}

struct Command {
    const char* name;
    int minArgs;
    const char* usage;
};

constexpr Command kCommands[] = {
    {"wait-window", 3, "CLASS TITLE|* TIMEOUT_MS"},
    {"wait-gone", 2, "CLASS TIMEOUT_MS"},
    {"list-windows", 1, "CLASS"},
    {"wait-box", 1, "TIMEOUT_MS"},
    {"press-box", 1, "BUTTONTEXT [TIMEOUT_MS]"},
    {"send", 4, "HWND|CLASS MSG WPARAM LPARAM"},
    {"post", 4, "HWND|CLASS MSG WPARAM LPARAM"},
    {"read-nid", 2, "HWND|CLASS ADDRESS"},
    {"version", 0, ""},
    {"keys", 1, "CHORD (ctrl+alt+q, escape ...)"},
    {"click", 2, "X Y [COUNT [right]]"},
    {"hold", 1, "MS"},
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
    if (name == "wait-gone") return waitGone(args);
    if (name == "list-windows") return listWindows(args);
    if (name == "wait-box") return waitBox(args);
    if (name == "press-box") return pressBox(args, count);
    if (name == "send") return sendMessage(args);
    if (name == "post") return postMessage(args);
    if (name == "read-nid") return readNotifyIcon(args);
    if (name == "version") return printVersion();
    if (name == "keys") return typeKeys(args);
    if (name == "click") return clickAt(args, count);
    if (name == "hold") return hold(args);
    return usage();
}
