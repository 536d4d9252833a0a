// winsim's GDI: device contexts, bitmaps from the compiled resources, fonts, and what programs draw
// into windows, kept per window until the window's background is erased; and painting: WM_PAINT,
// BeginPaint and EndPaint, the erase, the Static control's paint, dialog fonts.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <map>

#include "baton.h"
#include "clock.h"
#include "faults.h"
#include "kernel.h"
#include "machine_state.h"
#include "paint.h"
#include "sim.h"
#include "user_queue.h"
#include "user_resources.h"
#include "user_windows.h"

namespace winsim {

// Keeps every GDI object in one map by handle and the painting state of each window in another.
// Invalidating a window marks it, TakePaint hands out WM_PAINT while the mark stands, and
// BeginPaint takes the mark away and sends the erase if one is due. No pixels are drawn: TextOutA
// and BitBlt append records to the window's lists, which TextsIn and BitmapsIn return and the
// default erase empties. An object's owner is the process that made it, and the system's own
// objects have none, which decides how deleting and counting treat them.
struct GdiObject {
  enum Kind { Dc, Bitmap, Font } kind = Dc;
  ProcessState* owner = nullptr;  // null: the system's (stock objects, dialog fonts)
  // Device contexts.
  HWND window = nullptr;     // the window drawn into; null for a memory context
  bool paint = false;        // handed out by BeginPaint or GetDC, given back by EndPaint or ReleaseDC
  HGDIOBJ bitmap = nullptr;  // memory contexts: the bitmap drawn into
  HGDIOBJ font = nullptr;
  COLORREF text = RGB(0, 0, 0);
  COLORREF background = RGB(255, 255, 255);
  // Bitmaps.
  std::string name;
  int width = 0, height = 0;
  // Fonts.
  FontInfo fontInfo;
};

// Made on first use, by an invalidation, a drawing or a font. A window without an entry counts as
// valid and empty.
struct WindowPaint {
  bool invalid = false;
  bool erase = false;
  int unanswered = 0;  // WM_PAINT handed out without a BeginPaint since
  // Counts the BeginPaint calls that found the window invalid, not the WM_PAINT messages.
  int paints = 0;
  HGDIOBJ font = nullptr;        // a control's font (WM_SETFONT)
  // Belongs to the window and goes with it in ForgetWindowPaint, whereas the control's font above
  // is only a handle that the program keeps.
  HGDIOBJ dialogFont = nullptr;  // a dialog's own font, made from its template
  std::vector<DrawnText> texts;
  std::vector<DrawnBitmap> bitmaps;
};

// A std::map leaves its elements in place when others are added, so a pointer or reference into
// these maps holds until that very entry is erased.
struct GdiState {
  std::map<HGDIOBJ, GdiObject> objects;
  std::map<HWND, WindowPaint> windows;
  HGDIOBJ systemFont = nullptr;
  HGDIOBJ stockBitmap = nullptr;
};

namespace {

// A window whose procedure never validates its paint would be painted for ever, as on Windows;
// here the test is told instead.
constexpr int PaintsWithoutBeginPaint = 100;
// The colours that DefWindowProc gives a control (COLOR_WINDOWTEXT on COLOR_3DFACE in the
// standard scheme of Windows 98).
constexpr COLORREF SystemText = RGB(0, 0, 0);
constexpr COLORREF SystemFace = RGB(192, 192, 192);
// The brush a window class names as COLOR_BTNFACE + 1 (COLOR_BTNFACE is 15).
constexpr LRESULT FaceBrush = 16;

GdiState& G() {
  EnsureMachine();
  return AreaOf(S().gdi);
}

// All kinds share one map and one source of handles, so whoever looks a handle up must also check
// its kind, as Find does.
HGDIOBJ AddObject(GdiObject object) {
  HGDIOBJ handle = NewHandle();
  G().objects[handle] = std::move(object);
  return handle;
}

// A handle of another kind is treated like an unknown one, so a bitmap passed as a device context
// gives null.
GdiObject* Find(HGDIOBJ handle, GdiObject::Kind kind) {
  auto found = G().objects.find(handle);
  if (found == G().objects.end() || found->second.kind != kind) return nullptr;
  return &found->second;
}

GdiObject* FindDc(HDC dc) { return Find(static_cast<HGDIOBJ>(dc), GdiObject::Dc); }

// Made on the first call and then shared. With no owner, it is not erased by DeleteObject and not
// counted for any process.
HGDIOBJ SystemFont() {
  if (G().systemFont == nullptr) {
    GdiObject font;
    font.kind = GdiObject::Font;
    font.fontInfo = FontInfo{"System", 16, FW_BOLD, false, false, false, ANSI_CHARSET, 0};
    G().systemFont = AddObject(font);
  }
  return G().systemFont;
}

// What a new memory context has selected, so the first SelectObject returns a real handle that the
// program can put back later.
HGDIOBJ StockBitmap() {
  if (G().stockBitmap == nullptr) {
    GdiObject bitmap;
    bitmap.kind = GdiObject::Bitmap;
    bitmap.name = "(stock 1x1)";
    bitmap.width = bitmap.height = 1;
    G().stockBitmap = AddObject(bitmap);
  }
  return G().stockBitmap;
}

// The window and the flag together tell the contexts apart. BeginPaint and GetDC set the flag, and
// GetDC for the whole screen does so with a null window; a memory context has neither, but a
// bitmap.
HDC NewDc(HWND window, bool paint, HGDIOBJ bitmap) {
  GdiObject dc;
  dc.kind = GdiObject::Dc;
  dc.owner = CurrentProcess();
  dc.window = window;
  dc.paint = paint;
  dc.bitmap = bitmap;
  dc.font = SystemFont();
  return static_cast<HDC>(AddObject(dc));
}

// Whether a device context holds the object selected.
bool Selected(HGDIOBJ object) {
  // Looks through the contexts of all processes, since an object in use anywhere must stay.
  return std::any_of(G().objects.begin(), G().objects.end(), [&](const auto& entry) {
    const GdiObject& dc = entry.second;
    return dc.kind == GdiObject::Dc && (dc.bitmap == object || dc.font == object);
  });
}

// A window shows on screen when it and every window it is in are visible.
bool Showing(const Window* window) {
  // Climbs from the window to its outermost parent; one hidden window on the way hides it. A
  // visible control in a hidden dialog stays invalid and is painted once the dialog shows.
  while (window != nullptr) {
    if ((window->style & WS_VISIBLE) == 0) return false;
    window = FindWindowObject(window->parent);
  }
  return true;
}

// Edges that only touch do not overlap: with a at x 0 and 10 wide and b at x 10, the test 10 < 0 +
// 10 fails.
bool Overlap(const Window& a, const Window& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
         b.y < a.y + a.height;
}

std::string HandleText(const void* handle) { return Hex(reinterpret_cast<std::uintptr_t>(handle)); }

// winsim's fonts have no glyphs. The dialogs' font, MS Sans Serif at 8 points (11 pixels high at
// 96 dots per inch), has its characters' own widths, as Windows draws them: a single-line edit
// without ES_AUTOHSCROLL takes a typed character only while its text still fits, so which
// characters a field keeps rests on them. In every other font each character is as wide as the
// font's average one, 5/11 of its height (the System font, 16 high: 7).
int FontHeight(HGDIOBJ font) {
  GdiObject* object = Find(font, GdiObject::Font);
  return std::abs(object != nullptr ? object->fontInfo.height : 16);
}

// MS Sans Serif 8: the width in pixels of each character 0x20-0xFF of code page 1252.
constexpr unsigned char SansSerif8Widths[0xE0] = {
    3, 3, 5, 7, 6, 8, 6, 2, 3, 3, 4, 6, 3, 3, 3, 5,   6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 3, 3, 6, 6, 6, 6,
    11, 7, 7, 7, 8, 7, 6, 8, 8, 3, 5, 7, 6, 9, 8, 8,  7, 8, 8, 7, 7, 8, 7, 11, 7, 7, 7, 3, 5, 3, 6, 6,
    3, 6, 6, 6, 6, 6, 3, 6, 6, 2, 2, 6, 2, 8, 6, 6,   6, 6, 3, 5, 3, 6, 6, 8, 5, 5, 5, 4, 2, 4, 7, 3,
    6, 3, 3, 3, 5, 6, 5, 5, 3, 11, 7, 6, 10, 3, 7, 3, 3, 3, 3, 4, 4, 6, 5, 6, 3, 9, 5, 6, 10, 3, 5, 7,
    3, 3, 6, 6, 6, 6, 2, 6, 3, 9, 4, 6, 6, 3, 8, 6,   4, 6, 3, 3, 3, 6, 6, 3, 3, 3, 4, 6, 8, 8, 8, 6,
    7, 7, 7, 7, 7, 7, 10, 7, 7, 7, 7, 7, 3, 3, 3, 3,  8, 8, 8, 8, 8, 8, 8, 6, 8, 8, 8, 8, 8, 7, 7, 6,
    6, 6, 6, 6, 6, 6, 10, 6, 6, 6, 6, 6, 2, 4, 4, 4,  6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 5, 6, 5};

bool IsSansSerif8(HGDIOBJ font) {
  GdiObject* object = Find(font, GdiObject::Font);
  return object != nullptr && Upper(object->fontInfo.face) == "MS SANS SERIF" &&
         std::abs(object->fontInfo.height) == 11;
}

LONG TextWidth(HGDIOBJ font, const char* text, int length) {
  const LONG average = (FontHeight(font) * 5 + 5) / 11;
  if (!IsSansSerif8(font)) return static_cast<LONG>(length) * average;
  LONG width = 0;
  for (int i = 0; i < length; ++i) {
    auto ch = static_cast<unsigned char>(text[i]);
    width += ch >= 0x20 ? SansSerif8Widths[ch - 0x20] : average;
  }
  return width;
}

}  // namespace

void InvalidateWindow(HWND handle, bool erase) {
  Window* window = FindWindowObject(handle);
  if (window == nullptr) return;
  WindowPaint& paint = G().windows[handle];
  paint.invalid = true;
  // A request to erase stays until the next BeginPaint; a later call without erase does not cancel
  // it.
  paint.erase = paint.erase || erase;
  // Children are marked too, hidden ones included, unlike in InvalidateRect, which marks one
  // window.
  for (HWND child : window->children) InvalidateWindow(child, erase);
}

// Must run while the window still exists and has its place in the order, because its rectangle and
// that place decide what lay beneath it.
void UncoverBelow(HWND handle) {
  Window* gone = FindWindowObject(handle);
  if (gone == nullptr) return;
  const std::vector<HWND>& order = ZOrder();  // the frontmost first
  auto at = std::find(order.begin(), order.end(), handle);
  if (at == order.end()) return;
  // Windows in front were not covered by this one, so the walk starts just behind it.
  for (auto below = at + 1; below != order.end(); ++below) {
    Window* window = FindWindowObject(*below);
    if (window != nullptr && (window->style & WS_VISIBLE) && Overlap(*gone, *window)) {
      InvalidateWindow(*below, true);
    }
  }
}

void ForgetWindowPaint(HWND handle) {
  auto found = G().windows.find(handle);
  if (found == G().windows.end()) return;
  // Read before the entry is erased. The font has no owner, so DeleteObject would leave it; it is
  // taken out of the map directly.
  HGDIOBJ dialogFont = found->second.dialogFont;
  G().windows.erase(found);
  if (dialogFont != nullptr) G().objects.erase(dialogFont);
}

bool NeedsPaint(const ProcessState* process) {
  for (const auto& [handle, paint] : G().windows) {
    if (!paint.invalid) continue;
    Window* window = FindWindowObject(handle);
    // The same conditions as in TakePaint; the two must stay in step, or a paint could be
    // announced that is then not handed out.
    if (window != nullptr && window->owner == process && Showing(window)) return true;
  }
  return false;
}

// Hands out the message but leaves the window invalid; only BeginPaint answers it, so an ignored
// WM_PAINT comes again. Windows take their turn by handle, not by their order on screen.
bool TakePaint(ProcessState* process, MSG* message) {
  for (auto& [handle, paint] : G().windows) {
    if (!paint.invalid) continue;
    Window* window = FindWindowObject(handle);
    if (window == nullptr || window->owner != process || !Showing(window)) continue;
    // The hundredth message is still handed out; the next attempt makes 101, which is over the
    // limit.
    if (++paint.unanswered > PaintsWithoutBeginPaint) {
      // Made valid before the failure is reported, so this window is not offered again and the
      // loop can go on to others.
      paint.invalid = false;
      Fail("window " + HandleText(handle) + " (" + window->className +
           ") takes WM_PAINT again and again and never calls BeginPaint");
      continue;
    }
    *message = MSG{handle, WM_PAINT, 0, 0, static_cast<DWORD>(NowMs()), Cursor()};
    return true;
  }
  return false;
}

bool DefaultPaint(HWND window, UINT message, WPARAM wParam, LRESULT* result) {
  switch (message) {
    case WM_PAINT: {
      QuietCalls quiet;
      PAINTSTRUCT paint;
      // Nothing is drawn, but BeginPaint must be called: it makes the window valid and runs a
      // pending erase, which can come back to the WM_ERASEBKGND case below.
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      *result = 0;
      return true;
    }
    case WM_ERASEBKGND: {
      WindowPaint& paint = G().windows[window];
      // Emptying the lists is what erasing means here. The result 1 tells BeginPaint that the
      // background is done.
      paint.texts.clear();
      paint.bitmaps.clear();
      *result = 1;
      return true;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      if (GdiObject* dc = FindDc(reinterpret_cast<HDC>(wParam))) {
        // The colours stay in the context, and TextOutA copies them into each text drawn
        // afterwards.
        dc->text = SystemText;
        dc->background = SystemFace;
      }
      *result = FaceBrush;
      return true;
    }
    default:
      return false;
  }
}

bool ControlFont(HWND control, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_SETFONT) {
    // Only the handle is kept; the font stays the sender's to delete. The low word of lParam asks
    // for a redraw.
    G().windows[control].font = reinterpret_cast<HGDIOBJ>(wParam);
    if (LOWORD(lParam) != 0) InvalidateWindow(control, true);
    *result = 0;
    return true;
  }
  if (message == WM_GETFONT) {
    // Looks without creating an entry; a control that was never given a font answers 0.
    auto found = G().windows.find(control);
    *result = found == G().windows.end() ? 0 : reinterpret_cast<LRESULT>(found->second.font);
    return true;
  }
  return false;
}

// As Wine's statics do: the colours are asked for before the static's own font is selected.
void PaintStatic(HWND handle) {
  Window* control = FindWindowObject(handle);
  if (control == nullptr) return;
  QuietCalls quiet;
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(handle, &paint);
  if (Window* parent = FindWindowObject(control->parent)) {
    // The parent may set other colours in the context here, and the text below is recorded with
    // them.
    Send(parent->handle, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
         reinterpret_cast<LPARAM>(handle));
  }
  // The parent's handler is program code and may have destroyed the static, in which case the
  // pointer taken above no longer holds.
  if (FindWindowObject(handle) == nullptr) return;
  HGDIOBJ font = G().windows[handle].font;
  // The font may have been deleted since WM_SETFONT; then the context keeps the system font it was
  // made with.
  if (font != nullptr && G().objects.count(font)) SelectObject(dc, font);
  const std::string text = control->title;
  if (!text.empty()) TextOutA(dc, 0, 0, text.c_str(), static_cast<int>(text.size()));
  EndPaint(handle, &paint);
}

// Adding 36, half of 72, rounds to the nearest pixel: 8 points give 768 + 36 = 804, and divided by
// 72 a height of -11. The minus sign means character height rather than cell height. The font gets
// no owner, so it does not count among the program's objects.
void GiveDialogFont(HWND dialog, const std::string& face, int points) {
  GdiObject font;
  font.kind = GdiObject::Font;
  // The dialog manager's font: the template's points at the screen's 96 dots per inch.
  font.fontInfo = FontInfo{face, -(points * 96 + 36) / 72, FW_NORMAL, false, false, false,
                           ANSI_CHARSET, 0};
  HGDIOBJ handle = AddObject(font);
  // Stored before the messages go out, so the window owns the font whatever its handlers do.
  G().windows[dialog].dialogFont = handle;
  QuietCalls quiet;
  WPARAM given = reinterpret_cast<WPARAM>(handle);
  Send(dialog, WM_SETFONT, given, FALSE);
  // Looked up only after the message, since the handler may have closed the dialog. The list of
  // children is copied because their handlers may add or remove windows during the loop.
  if (Window* window = FindWindowObject(dialog)) {
    for (HWND child : std::vector<HWND>(window->children)) Send(child, WM_SETFONT, given, FALSE);
  }
}

// ---- What windows show ----

int TextWidthInFont(HWND window, const std::string& text) {
  auto found = G().windows.find(window);
  HGDIOBJ font = found != G().windows.end() && found->second.font != nullptr ? found->second.font
                                                                              : SystemFont();
  return static_cast<int>(TextWidth(font, text.data(), static_cast<int>(text.size())));
}

std::vector<DrawnText> TextsIn(HWND window) {
  // Returns a copy, which a later repaint does not change, and looks without creating an entry for
  // the window.
  auto found = G().windows.find(window);
  return found == G().windows.end() ? std::vector<DrawnText>{} : found->second.texts;
}

std::vector<DrawnBitmap> BitmapsIn(HWND window) {
  auto found = G().windows.find(window);
  return found == G().windows.end() ? std::vector<DrawnBitmap>{} : found->second.bitmaps;
}

int PaintsOf(HWND window) {
  auto found = G().windows.find(window);
  return found == G().windows.end() ? 0 : found->second.paints;
}

int GdiObjectsOf(const ProcessState* process) {
  return static_cast<int>(std::count_if(G().objects.begin(), G().objects.end(), [&](const auto& e) {
    // Contexts from BeginPaint and GetDC are left out; fonts, bitmaps and memory contexts count.
    // The null test keeps a null process from matching the ownerless system objects.
    return process != nullptr && e.second.owner == process && !e.second.paint;
  }));
}

}  // namespace winsim

using namespace winsim;

extern "C" {

HDC WINAPI BeginPaint(HWND handle, PAINTSTRUCT* paint) {
  Log("BeginPaint", {HandleText(handle)});
  Window* window = FindWindowObject(handle);
  if (window == nullptr || paint == nullptr) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  WindowPaint& state = G().windows[handle];
  // Both marks are read and cleared before the erase message is sent, so if the handler
  // invalidates the window again, that new mark survives.
  bool erase = state.erase;
  if (state.invalid) state.paints += 1;  // a window already valid paints nothing
  state.invalid = false;
  state.erase = false;
  // An answer starts the count of TakePaint again from zero.
  state.unanswered = 0;
  HDC dc = NewDc(handle, true, nullptr);
  std::memset(paint, 0, sizeof *paint);
  paint->hdc = dc;
  // The whole window is always given, since no smaller invalid area is kept.
  paint->rcPaint = RECT{0, 0, window->width, window->height};
  // The background goes first: what the window showed is gone unless the handler keeps it.
  if (erase) {
    QuietCalls quiet;
    // A handler that returns 0 has not erased, and fErase passes that on to the painting code.
    paint->fErase = Send(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
  }
  return dc;
}

BOOL WINAPI EndPaint(HWND handle, const PAINTSTRUCT* paint) {
  Log("EndPaint", {HandleText(handle)});
  if (paint == nullptr) return FALSE;
  GdiObject* dc = FindDc(paint->hdc);
  // Takes back only contexts handed out for painting; a memory context belongs to DeleteDC. The
  // window's validity is not touched, BeginPaint having settled it.
  if (dc == nullptr || !dc->paint) return FALSE;
  G().objects.erase(static_cast<HGDIOBJ>(paint->hdc));
  return TRUE;
}

HDC WINAPI GetDC(HWND handle) {
  Log("GetDC", {HandleText(handle)});
  if (handle != nullptr && FindWindowObject(handle) == nullptr) return nullptr;
  // A null window stands for the screen: the context works, but what is drawn into it is not
  // recorded.
  return NewDc(handle, true, nullptr);
}

int WINAPI ReleaseDC(HWND, HDC dc) {
  Log("ReleaseDC", {HandleText(dc)});
  GdiObject* object = FindDc(dc);
  // The window argument is ignored; the context alone decides, by the same rule as in EndPaint.
  if (object == nullptr || !object->paint) return 0;
  G().objects.erase(static_cast<HGDIOBJ>(dc));
  return 1;
}

BOOL WINAPI InvalidateRect(HWND handle, const RECT*, BOOL erase) {
  Log("InvalidateRect", {HandleText(handle), std::to_string(erase)});
  if (handle == nullptr) return TRUE;  // the whole screen: winsim paints no desktop
  if (FindWindowObject(handle) == nullptr) return FALSE;
  // The rectangle is not used: any part makes the whole window invalid, but not its children.
  WindowPaint& paint = G().windows[handle];
  paint.invalid = true;
  paint.erase = paint.erase || erase != 0;
  return TRUE;
}

// Paints the window at once when it needs painting.
BOOL WINAPI UpdateWindow(HWND handle) {
  Window* window = FindWindowObject(handle);
  if (window == nullptr) return FALSE;
  auto found = G().windows.find(handle);
  // The message goes straight to the window, past TakePaint and its count. A hidden window keeps
  // its mark for later.
  if (found != G().windows.end() && found->second.invalid && Showing(window)) {
    Send(handle, WM_PAINT, 0, 0);
  }
  return TRUE;
}

HBITMAP WINAPI LoadBitmapA(HINSTANCE instance, LPCSTR name) {
  Log("LoadBitmapA", {DescribeResourceName(name)});
  DWORD error = 0;
  // Tested before the resource is looked up, so a planned fault also hits a bitmap that exists.
  if (TakeFault("LoadBitmapA", DescribeResourceName(name), ERROR_NOT_ENOUGH_MEMORY, &error)) {
    return nullptr;
  }
  auto data = FindModuleResource(instance, res::ResType::Bitmap, name);
  // The resource is the bitmap's info header (40 bytes) with its colours and pixels.
  if (!data || data->size() < 40) {
    SetError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // Copies the four bytes out rather than casting, because the data need not be aligned. The
  // header has the width at offset 4 and the height at 8.
  auto number = [&](std::size_t at) {
    std::int32_t value;
    std::memcpy(&value, data->data() + at, 4);
    return value;
  };
  // Only name and size are kept, which is what BitBlt records. Each load makes a new object for
  // the program to delete.
  GdiObject bitmap;
  bitmap.kind = GdiObject::Bitmap;
  bitmap.owner = CurrentProcess();
  bitmap.name = DescribeResourceName(name);
  bitmap.width = number(4);
  bitmap.height = std::abs(number(8));  // a negative height: stored top-down
  return static_cast<HBITMAP>(AddObject(bitmap));
}

HDC WINAPI CreateCompatibleDC(HDC dc) {
  Log("CreateCompatibleDC", {HandleText(dc)});
  DWORD error = 0;
  if (TakeFault("CreateCompatibleDC", ERROR_NOT_ENOUGH_MEMORY, &error)) return nullptr;
  // Null is allowed and means the screen. The given context is only checked; nothing is taken over
  // from it.
  if (dc != nullptr && FindDc(dc) == nullptr) return nullptr;
  return NewDc(nullptr, false, StockBitmap());
}

BOOL WINAPI DeleteDC(HDC dc) {
  Log("DeleteDC", {HandleText(dc)});
  GdiObject* object = FindDc(dc);
  // The counterpart of ReleaseDC: contexts handed out for painting are refused here.
  if (object == nullptr || object->paint) return FALSE;
  // Whatever was selected goes free with the context, so DeleteObject can then remove it.
  G().objects.erase(static_cast<HGDIOBJ>(dc));
  return TRUE;
}

// A bitmap goes only into a memory context; the object it replaces comes back.
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ handle) {
  Log("SelectObject", {HandleText(dc), HandleText(handle)});
  GdiObject* context = FindDc(dc);
  auto found = G().objects.find(handle);
  if (context == nullptr || found == G().objects.end()) return nullptr;
  HGDIOBJ previous = nullptr;
  if (found->second.kind == GdiObject::Font) {
    previous = context->font;
    context->font = handle;
  } else if (found->second.kind == GdiObject::Bitmap && context->window == nullptr &&
             !context->paint) {
    // The flag is tested as well as the window because a screen context from GetDC has no window
    // either. Other combinations change nothing and return null.
    previous = context->bitmap;
    context->bitmap = handle;
  }
  return previous;
}

// An object still selected into a context is not deleted (Windows leaves it and fails the call);
// the system's objects are never deleted.
BOOL WINAPI DeleteObject(HGDIOBJ handle) {
  Log("DeleteObject", {HandleText(handle)});
  auto found = G().objects.find(handle);
  if (found == G().objects.end() || found->second.kind == GdiObject::Dc) return FALSE;
  // Comes before the Selected test, so deleting a system object succeeds even while it is in use,
  // and the object stays.
  if (found->second.owner == nullptr) return TRUE;
  // The program has to select the previous object back, or delete the context, before this
  // succeeds.
  if (Selected(handle)) return FALSE;
  G().objects.erase(found);
  return TRUE;
}

BOOL WINAPI BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX,
                   int sourceY, DWORD rop) {
  Log("BitBlt", {HandleText(target), std::to_string(x), std::to_string(y), std::to_string(width),
                 std::to_string(height), HandleText(source), Hex(rop)});
  GdiObject* to = FindDc(target);
  GdiObject* from = FindDc(source);
  if (to == nullptr || from == nullptr) return FALSE;
  GdiObject* bitmap = Find(from->bitmap, GdiObject::Bitmap);
  // Other targets and raster operations succeed without a record. With a bitmap 100 wide and
  // sourceX 30, a width of 90 is cut to 70; with sourceX 120 the difference is -20 and becomes 0.
  if (to->window != nullptr && bitmap != nullptr && rop == SRCCOPY) {
    // Only what lies inside the bitmap is copied.
    int shownWidth = std::max(0, std::min(width, bitmap->width - sourceX));
    int shownHeight = std::max(0, std::min(height, bitmap->height - sourceY));
    G().windows[to->window].bitmaps.push_back(
        DrawnBitmap{bitmap->name, x, y, shownWidth, shownHeight});
  }
  return TRUE;
}

HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight,
                         DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                         DWORD outputPrecision, DWORD clipPrecision, DWORD quality,
                         DWORD pitchAndFamily, LPCSTR face) {
  (void)width, (void)escapement, (void)orientation;
  (void)outputPrecision, (void)clipPrecision, (void)quality;
  std::string faceText = face != nullptr ? face : "";
  Log("CreateFontA", {std::to_string(height), std::to_string(weight), std::to_string(italic),
                      std::to_string(underline), std::to_string(charSet),
                      std::to_string(pitchAndFamily), faceText});
  DWORD error = 0;
  if (TakeFault("CreateFontA", faceText, ERROR_NOT_ENOUGH_MEMORY, &error)) return nullptr;
  GdiObject font;
  font.kind = GdiObject::Font;
  // The owner makes the font count in GdiObjectsOf until the program deletes it.
  font.owner = CurrentProcess();
  font.fontInfo = FontInfo{faceText,      height,          weight,
                           italic != 0,   underline != 0,  strikeOut != 0,
                           static_cast<BYTE>(charSet), static_cast<BYTE>(pitchAndFamily)};
  return static_cast<HFONT>(AddObject(font));
}

COLORREF WINAPI SetBkColor(HDC dc, COLORREF colour) {
  GdiObject* context = FindDc(dc);
  if (context == nullptr) return CLR_INVALID;
  COLORREF previous = context->background;
  // Affects only text drawn later; texts already recorded keep their own colours.
  context->background = colour;
  return previous;
}

COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour) {
  GdiObject* context = FindDc(dc);
  if (context == nullptr) return CLR_INVALID;
  COLORREF previous = context->text;
  context->text = colour;
  return previous;
}

// The text's width by its characters' widths in the font (TextWidth); its height is the font's.
BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size) {
  Log("GetTextExtentPoint32A", {HandleText(dc), text != nullptr && length > 0 ? std::string(text, length) : ""});
  GdiObject* context = FindDc(dc);
  if (context == nullptr || size == nullptr || length < 0 || (length > 0 && text == nullptr)) {
    return FALSE;
  }
  size->cx = TextWidth(context->font, text, length);
  size->cy = FontHeight(context->font);
  return TRUE;
}

BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
  // Exactly length characters are taken, with no search for a terminator; a length of zero or less
  // gives an empty text.
  std::string shown = text != nullptr && length > 0 ? std::string(text, length) : "";
  Log("TextOutA", {HandleText(dc), std::to_string(x), std::to_string(y), shown});
  GdiObject* context = FindDc(dc);
  if (context == nullptr || (length > 0 && text == nullptr)) return FALSE;
  if (context->window != nullptr) {
    // Looked up through Find, so a handle that is no longer a font gives an empty FontInfo.
    GdiObject* font = Find(context->font, GdiObject::Font);
    // Colours and font are copied by value, so the record still tells how the text looked after
    // the context is gone or changed.
    G().windows[context->window].texts.push_back(
        DrawnText{shown, x, y, context->text, context->background,
                  font != nullptr ? font->fontInfo : FontInfo{}});
  }
  return TRUE;
}

}  // extern "C"
