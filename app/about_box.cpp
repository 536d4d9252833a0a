// The About box. Its statics hold no text: each line is drawn into its control while the control
// paints, the plain lines in black, the two links in blue in an underlined font.
#include "about_box.h"

#include "core/dialog_controls.h"
#include "core/settings_record.h"
#include "core/text.h"
#include "resource.h"

namespace {

// Every text of the box. The legal line is the version block's LegalCopyright.
constexpr const char* EmailAddress = "haltix@example.com";
constexpr const char* WebAddress = "http://www.example.com/";

struct AboutLine {
  int control;
  const char* text;
  bool link;
};

constexpr AboutLine Lines[] = {
    {IDC_ABOUT_VERSION, "Haltix 95/98 version 7.7.1.1", false},
    {IDC_ABOUT_MAKER, "Velmora", false},
    {IDC_ABOUT_LEGAL, "Copyright (C) Velmora", false},
    {IDC_ABOUT_EMAILLABEL, "E-mail:", false},
    {IDC_ABOUT_WEBLABEL, "Website:", false},
    {IDC_ABOUT_EMAIL, EmailAddress, true},
    {IDC_ABOUT_WEB, WebAddress, true},
};

constexpr int LogoLeft = 12;
constexpr int LogoTop = 8;
constexpr int LogoWidth = 80;
constexpr int LogoHeight = 140;
constexpr COLORREF LineBackground = RGB(194, 194, 194);
constexpr COLORREF PlainColour = RGB(0, 0, 0);
constexpr COLORREF LinkColour = RGB(0, 0, 255);
constexpr unsigned MailTargetSize = 64;

// What one opening of the box owns: the logo and link font it deletes on closing.
struct AboutBoxObjects {
  HBITMAP logo;
  HFONT linkFont;
};

void LoadAboutBoxObjects(HWND dialog, AboutBoxObjects& objects) {
  objects.logo = LoadBitmapA(SettingsRecord.AppInstance, "VELMORA");
  objects.linkFont = CreateFontA(8, 0, 0, 0, FW_NORMAL, FALSE, TRUE, FALSE, ANSI_CHARSET, 0, 0, 0,
                                 VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
  // The hand belongs to the whole static class from now on: every static of the program shows it.
  HCURSOR hand = LoadCursorA(SettingsRecord.AppInstance, MAKEINTRESOURCEA(CUR_HAND));
  SetClassLongA(GetDlgItem(dialog, IDC_ABOUT_EMAIL), GCL_HCURSOR,
                static_cast<LONG>(reinterpret_cast<LONG_PTR>(hand)));
}

void DeleteAboutBoxObjects(AboutBoxObjects& objects) {
  DeleteObject(objects.logo);
  DeleteObject(objects.linkFont);
  objects.logo = nullptr;
  objects.linkFont = nullptr;
}

// The logo is drawn inside the paint, after the background has been erased.
void PaintAboutBox(HWND dialog, const AboutBoxObjects& objects) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(dialog, &paint);
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ previous = SelectObject(memory, objects.logo);
  BitBlt(dc, LogoLeft, LogoTop, LogoWidth, LogoHeight, memory, 0, 0, SRCCOPY);
  SelectObject(memory, previous);
  DeleteDC(memory);
  EndPaint(dialog, &paint);
  WPARAM font = reinterpret_cast<WPARAM>(objects.linkFont);
  SendDlgItemMessageA(dialog, IDC_ABOUT_EMAIL, WM_SETFONT, font, TRUE);
  SendDlgItemMessageA(dialog, IDC_ABOUT_WEB, WM_SETFONT, font, TRUE);
}

const AboutLine* LineOf(HWND dialog, HWND control) {
  for (const AboutLine& line : Lines) {
    if (GetDlgItem(dialog, line.control) == control) return &line;
  }
  return nullptr;
}

// Writes the line in the control's own font: the dialog's for the plain lines, the link font for
// the links. A static may ask for its colours before it selects its font into the context (Wine's do),
// so the font is selected here for the line and the context's own put back afterwards.
void WriteLine(HDC dc, HWND control, const char* text) {
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0));
  HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
  TextOutA(dc, 0, 0, text, static_cast<int>(TextLength(text)));
  if (previous != nullptr) SelectObject(dc, previous);
}

// Draws the line of the box's control into the context of its painting: the plain lines in black,
// then the links in blue.
void DrawLine(HWND dialog, HDC dc, HWND control) {
  const AboutLine* line = LineOf(dialog, control);
  SetBkColor(dc, LineBackground);
  SetTextColor(dc, PlainColour);
  if (line != nullptr && !line->link) WriteLine(dc, control, line->text);
  SetTextColor(dc, LinkColour);
  if (line != nullptr && line->link) WriteLine(dc, control, line->text);
}

void OpenLink(int control) {
  if (control == IDC_ABOUT_EMAIL) {
    char target[MailTargetSize];
    CopyText(target, sizeof target, "mailto:");
    AppendText(target, sizeof target, EmailAddress);
    ShellExecuteA(SettingsRecord.MainWindow, "open", target, nullptr, nullptr, SW_SHOWNORMAL);
  } else {
    ShellExecuteA(SettingsRecord.MainWindow, "open", WebAddress, nullptr, nullptr, SW_SHOWNORMAL);
  }
}

void OnAboutCommand(HWND dialog, WPARAM wParam) {
  int control = LOWORD(wParam);
  if ((control == IDC_ABOUT_EMAIL || control == IDC_ABOUT_WEB) && HIWORD(wParam) == STN_CLICKED) {
    OpenLink(control);
  }
  // Esc (IDCANCEL) is not an answer here: only OK, Enter and the close box end the box.
  if (control == IDOK) EndDialog(dialog, 0);
}

}  // namespace

void OpenAboutDialog(HWND owner) {
  AboutBoxObjects objects{};
  RunModalDialog(DLG_ABOUT, owner, AboutDialog, &objects);
}

INT_PTR CALLBACK AboutDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) KeepDialogState(dialog, lParam);
  AboutBoxObjects* objects = DialogStateOf<AboutBoxObjects>(dialog);
  if (objects == nullptr) return FALSE;  // a message before WM_INITDIALOG
  switch (message) {
    case WM_INITDIALOG:
      LoadAboutBoxObjects(dialog, *objects);
      break;
    case WM_PAINT:
      PaintAboutBox(dialog, *objects);
      break;
    case WM_CTLCOLORSTATIC:
      DrawLine(dialog, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
      break;
    case WM_COMMAND:
      OnAboutCommand(dialog, wParam);
      break;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      break;
    case WM_DESTROY:
      DeleteAboutBoxObjects(*objects);
      break;
    default:
      break;
  }
  return FALSE;
}
