// A probe of typing into a dialog's edits under Wine, the replayer's way (SendInput: a character's
// key with its shifts by VkKeyScanA, a character no key gives as a KEYEVENTF_UNICODE event of its
// code page 1252 meaning): what each edit then holds, for runs of one key, for three pacings (the
// whole text in one SendInput call; a character every 15 ms; each character waited for until the
// queue holds no input), for edits without and with ES_AUTOHSCROLL, for the characters above 0x7f
// and for the control characters. Run: typing-probe.sh
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

static FILE* out;
static HWND dialog;

enum { kLetter = 241, kSeconds = 111, kWide = 300, kWideNoScroll = 301 };

// ---- the dialog: Set Hotkey's letter field, a Timed Exit field and two wide fields ----

struct Template {
  std::vector<WORD> words;
  void Align() { if (words.size() % 2) words.push_back(0); }
  void Add(WORD w) { words.push_back(w); }
  void AddLong(DWORD d) { Add(LOWORD(d)); Add(HIWORD(d)); }
  void AddText(const wchar_t* text) { do Add(*text); while (*text++); }
  void Item(DWORD style, short x, short y, short cx, short cy, WORD id) {
    Align();
    AddLong(style | WS_CHILD | WS_VISIBLE);
    AddLong(0);
    Add(x); Add(y); Add(cx); Add(cy); Add(id);
    Add(0xFFFF); Add(0x0081);  // Edit
    Add(0);                    // no text
    Add(0);                    // no creation data
  }
};

INT_PTR CALLBACK DialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

HWND MakeDialog() {
  Template t;
  t.AddLong(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
  t.AddLong(0);
  t.Add(4);
  t.Add(10); t.Add(10); t.Add(240); t.Add(120);
  t.Add(0); t.Add(0);
  t.AddText(L"Typing");
  t.Add(8);
  t.AddText(L"MS Sans Serif");
  t.Item(ES_CENTER | ES_UPPERCASE | WS_BORDER | WS_TABSTOP, 92, 15, 24, 13, kLetter);
  t.Item(ES_CENTER | WS_BORDER | WS_TABSTOP, 160, 55, 41, 15, kSeconds);
  t.Item(ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 10, 80, 220, 13, kWide);
  t.Item(ES_LEFT | WS_BORDER | WS_TABSTOP, 10, 100, 220, 13, kWideNoScroll);
  t.Align();
  return CreateDialogIndirectParamA(GetModuleHandleA(0), reinterpret_cast<DLGTEMPLATE*>(t.words.data()), 0,
                                    DialogProc, 0);
}

void Pump(DWORD ms) {
  DWORD until = GetTickCount() + ms;
  MSG msg;
  do {
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE))
      if (!IsDialogMessageA(dialog, &msg)) { TranslateMessage(&msg); DispatchMessageA(&msg); }
    Sleep(1);
  } while (GetTickCount() < until);
}

// ---- typing, as the replayer types ----

INPUT Key(WORD key, bool up) {
  INPUT e = {};
  e.type = INPUT_KEYBOARD;
  e.ki.wVk = key;
  e.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return e;
}

void Append(std::vector<INPUT>& input, char character) {
  SHORT scan = VkKeyScanA(character);
  if (scan == -1) {
    wchar_t wide = 0;
    MultiByteToWideChar(CP_ACP, 0, &character, 1, &wide, 1);
    INPUT e = {};
    e.type = INPUT_KEYBOARD;
    e.ki.wScan = wide;
    e.ki.dwFlags = KEYEVENTF_UNICODE;
    input.push_back(e);
    e.ki.dwFlags |= KEYEVENTF_KEYUP;
    input.push_back(e);
    return;
  }
  const WORD modifiers[] = {VK_SHIFT, VK_CONTROL, VK_MENU};
  for (int i = 0; i < 3; ++i) if (HIBYTE(scan) & (1 << i)) input.push_back(Key(modifiers[i], false));
  input.push_back(Key(LOBYTE(scan), false));
  input.push_back(Key(LOBYTE(scan), true));
  for (int i = 3; i-- > 0;) if (HIBYTE(scan) & (1 << i)) input.push_back(Key(modifiers[i], true));
}

void Send(const std::vector<INPUT>& input) {
  SendInput(static_cast<UINT>(input.size()), const_cast<INPUT*>(input.data()), sizeof(INPUT));
}

enum Pacing { kAtOnce, kEvery15ms, kUntilTaken };
const char* PacingName(Pacing p) { return p == kAtOnce ? "at once" : p == kEvery15ms ? "every 15 ms" : "until taken"; }

void Type(const std::string& text, Pacing pacing) {
  if (pacing == kAtOnce) {
    std::vector<INPUT> all;
    for (char c : text) Append(all, c);
    Send(all);
    Pump(300);
    return;
  }
  for (char c : text) {
    std::vector<INPUT> one;
    Append(one, c);
    Send(one);
    if (pacing == kEvery15ms) { Pump(15); continue; }
    Pump(10);
    for (int i = 0; i < 100 && GetQueueStatus(QS_INPUT) != 0; ++i) Pump(5);
  }
  Pump(pacing == kUntilTaken ? 20 : 150);
}

std::string Escaped(const std::string& text) {
  std::string s;
  for (unsigned char c : text) {
    char hex[8];
    if (c < 0x20 || c > 0x7e || c == '\\' || c == '"') { snprintf(hex, sizeof hex, "\\x%02x", c); s += hex; }
    else s += static_cast<char>(c);
  }
  return s;
}

std::string Text(int id) {
  char text[512] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// The edit given `start` with all of it selected (a fill) or the caret at its end (a type), then
// `typed` typed into it.
std::string TypeInto(int id, const std::string& start, bool selectAll, const std::string& typed, Pacing pacing) {
  HWND edit = GetDlgItem(dialog, id);
  SetDlgItemTextA(dialog, id, start.c_str());
  SetForegroundWindow(dialog);
  SetFocus(edit);
  Pump(10);
  SendMessageA(edit, EM_SETSEL, selectAll ? 0 : start.size(), -1);
  Type(typed, pacing);
  return Text(id);
}

// How wide the edit's text is in its font, and how wide its formatting rectangle.
void Widths(int id) {
  HWND edit = GetDlgItem(dialog, id);
  RECT format = {};
  SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  HDC dc = GetDC(edit);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(edit, WM_GETFONT, 0, 0)));
  std::string text = Text(id);
  SIZE size = {};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  TEXTMETRICA metrics = {};
  GetTextMetricsA(dc, &metrics);
  fprintf(out, "    text \"%s\" %ld px wide, format rectangle %ld px wide (font: average %ld, height %ld)\n",
          Escaped(text).c_str(), size.cx, format.right - format.left, metrics.tmAveCharWidth, metrics.tmHeight);
  const char* singles = "5#'\xff\x9f\xfd:0123456789Exit ";
  fprintf(out, "    widths:");
  for (const char* c = singles; *c; ++c) {
    GetTextExtentPoint32A(dc, c, 1, &size);
    fprintf(out, " %s=%ld", Escaped(std::string(1, *c)).c_str(), size.cx);
  }
  fprintf(out, "\n");
  SelectObject(dc, old);
  ReleaseDC(edit, dc);
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  out = fopen("probe.txt", "w");
  dialog = MakeDialog();
  Pump(500);
  fprintf(out, "code page %u\n", GetACP());

  fprintf(out, "1. runs of one key, three pacings, into Set Hotkey's letter field (24 units, no ES_AUTOHSCROLL) and a wide field with ES_AUTOHSCROLL\n");
  const char* runs[] = {"5#5555'55", "5#5555555)", "aaaaaaaaaaaa", "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"};
  Pacing pacings[] = {kAtOnce, kEvery15ms, kUntilTaken};
  for (const char* run : runs) {
    for (Pacing pacing : pacings) {
      std::string letter = TypeInto(kLetter, "X", true, run, pacing);
      std::string wide = TypeInto(kWide, "X", true, run, pacing);
      fprintf(out, "  \"%s\" %s: letter field \"%s\", wide field \"%s\"\n", Escaped(run).c_str(), PacingName(pacing),
              Escaped(letter).c_str(), Escaped(wide).c_str());
    }
  }
  TypeInto(kLetter, "X", true, "5#5555'55", kUntilTaken);
  fprintf(out, "  the letter field after \"5#5555'55\":\n");
  Widths(kLetter);

  fprintf(out, "2. the Timed Exit field (41 units, no ES_AUTOHSCROLL) and a wide field without ES_AUTOHSCROLL\n");
  std::string ys(60, '\xff');
  fprintf(out, "  60 x \\xff: seconds field \"%s\"\n", Escaped(TypeInto(kSeconds, "", true, ys, kUntilTaken)).c_str());
  Widths(kSeconds);
  std::string longText = "    \xc7    Exit to DOS   \xff\xff\xff" "4\xff\xff\xff\xff\xff\xff";
  fprintf(out, "  \"%s\": seconds field \"%s\"\n", Escaped(longText).c_str(),
          Escaped(TypeInto(kSeconds, "", true, longText, kUntilTaken)).c_str());
  std::string many(80, '5');
  std::string kept = TypeInto(kWideNoScroll, "", true, many, kUntilTaken);
  fprintf(out, "  80 x 5: wide field without ES_AUTOHSCROLL \"%s\" (%u kept)\n", Escaped(kept).c_str(),
          static_cast<unsigned>(kept.size()));
  Widths(kWideNoScroll);

  fprintf(out, "3. characters above 0x7f, each alone into the wide field (\"ab\", caret at the end): VkKeyScanA, what it holds\n");
  for (int c = 0x80; c <= 0xff; ++c) {
    std::string one(1, static_cast<char>(c));
    SHORT scan = VkKeyScanA(static_cast<char>(c));
    std::string got = TypeInto(kWide, "ab", false, one, kUntilTaken);
    if (got != "ab" + one) fprintf(out, "  \\x%02x: VkKeyScanA %04x, field \"%s\"\n", c, scan & 0xffff, Escaped(got).c_str());
  }
  fprintf(out, "  (each of 0x80-0xff not listed above arrived as itself)\n");

  fprintf(out, "4. control characters, each into the wide field: \"abc def\" with the caret at its end, and with all of it selected\n");
  for (int c = 0x00; c < 0x20; ++c) {
    if (c == '\t' || c == '\r' || c == 0x1b) continue;  // they leave the edit (focus, the dialog's buttons)
    std::string one(1, static_cast<char>(c));
    SHORT scan = VkKeyScanA(static_cast<char>(c));
    std::string atEnd = TypeInto(kWide, "abc def", false, one, kUntilTaken);
    std::string selected = TypeInto(kWide, "abc def", true, one, kUntilTaken);
    fprintf(out, "  \\x%02x: VkKeyScanA %04x, at the end \"%s\", over the selection \"%s\"\n", c, scan & 0xffff,
            Escaped(atEnd).c_str(), Escaped(selected).c_str());
  }
  {
    SHORT scan = VkKeyScanA('\x7f');
    std::string atEnd = TypeInto(kWide, "abc def", false, "\x7f", kUntilTaken);
    std::string selected = TypeInto(kWide, "abc def", true, "\x7f", kUntilTaken);
    fprintf(out, "  \\x7f: VkKeyScanA %04x, at the end \"%s\", over the selection \"%s\"\n", scan & 0xffff,
            Escaped(atEnd).c_str(), Escaped(selected).c_str());
  }
  fprintf(out, "6. one character typed into the letter field holding \\x9f x 4 (28 of its 30 pixels): kept or refused; its width by GetCharWidth32A\n");
  {
    HDC dc = GetDC(dialog);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(dialog, WM_GETFONT, 0, 0)));
    const unsigned char probes[] = {'i', 'r', 0x91, 0x81, 0x8d, 0x8f, 0x90, 0x9d};
    for (unsigned char c : probes) {
      INT width = 0;
      GetCharWidth32A(dc, c, c, &width);
      std::string got = TypeInto(kLetter, "\x9f\x9f\x9f\x9f", false, std::string(1, static_cast<char>(c)), kUntilTaken);
      fprintf(out, "  \\x%02x (%d px): %s\n", c, width, got.size() == 5 ? "kept" : "refused");
    }
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
  }
  fprintf(out, "5. the widths of the dialog font's characters 0x20-0xff, sixteen a line\n");
  {
    HDC dc = GetDC(dialog);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(dialog, WM_GETFONT, 0, 0)));
    for (int row = 0x20; row <= 0xf0; row += 16) {
      INT widths[16] = {};
      GetCharWidth32A(dc, row, row + 15, widths);
      fprintf(out, "  %02x:", row);
      for (int w : widths) fprintf(out, " %d", w);
      fprintf(out, "\n");
    }
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
  }
  fprintf(out, "done\n");
  fclose(out);
  return 0;
}
