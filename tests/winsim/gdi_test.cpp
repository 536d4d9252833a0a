// GDI as programs use it: device contexts, fonts, bitmaps selected and deleted, live-object counts,
// and painting: WM_PAINT for a window shown or uncovered, the erase that wipes what it showed, text
// and bitmaps kept per window with their colours and fonts, and the Static control's paint.
#include <gtest/gtest.h>

#include <cstdlib>

#include "winsim/desktop.h"

using winsim::Desktop;

namespace {

// The probe's window draws "painted" in red on yellow at (3, 4) in the font the test chose, and
// the bitmap the test chose at (12, 8).
HFONT PaintFont = nullptr;
HBITMAP PaintBitmap = nullptr;
int StaticId = 7;

// A bitmap resource as a resource compiler stores it: the 40-byte info header, then the pixels
// (8 bits each, no colours needed for the test).
std::vector<std::uint8_t> BitmapResource(std::int32_t width, std::int32_t height) {
  std::vector<std::uint8_t> bytes(40, 0);
  auto put = [&](std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  put(0, 40, 4);
  put(4, static_cast<std::uint32_t>(width), 4);
  put(8, static_cast<std::uint32_t>(height), 4);
  put(12, 1, 2);
  put(14, 8, 2);
  bytes.resize(40 + static_cast<std::size_t>(width * std::abs(height)), 0x11);
  return bytes;
}

LRESULT CALLBACK PaintingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      HGDIOBJ previous = PaintFont != nullptr ? SelectObject(dc, PaintFont) : nullptr;
      SetTextColor(dc, RGB(255, 0, 0));
      SetBkColor(dc, RGB(255, 255, 0));
      TextOutA(dc, 3, 4, "painted", 7);
      if (previous != nullptr) SelectObject(dc, previous);
      if (PaintBitmap != nullptr) {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, PaintBitmap);
        BitBlt(dc, 12, 8, 100, 100, memory, 0, 0, SRCCOPY);  // more than the bitmap holds
        SelectObject(memory, old);
        DeleteDC(memory);
      }
      EndPaint(window, &paint);
      return 0;
    }
    case WM_CTLCOLORSTATIC: {
      // A static asks for its colours with its paint context: the parent draws into it.
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, RGB(0, 0, 255));
      TextOutA(dc, 0, 0, "line", 4);
      return 0;
    }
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

// Shows a top-level window of the class above, with an empty static and a labelled one in it, and
// serves it until it is closed.
int PaintingProbe() {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = PaintingProc;
  windowClass.lpszClassName = "Painting";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowExA(0, "Painting", "Painting", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100,
                                nullptr, nullptr, nullptr, nullptr);
  CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE | SS_SIMPLE, 10, 50, 80, 12, window,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(StaticId)), nullptr, nullptr);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0)) DispatchMessageA(&message);
  return 0;
}

}  // namespace

TEST(Gdi, AWindowShownIsPaintedAndUncoveredPaintedAgainAfterTheErase) {
  Desktop pc;
  PaintFont = nullptr;
  auto app = pc.startProbe(PaintingProbe);
  HWND window = pc.findWindow("Painting", "Painting");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(pc.display().paints(window), 1);
  auto texts = pc.display().texts(window);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "painted");
  EXPECT_EQ(texts[0].x, 3);
  EXPECT_EQ(texts[0].y, 4);
  EXPECT_EQ(texts[0].colour, RGB(255, 0, 0));
  EXPECT_EQ(texts[0].background, RGB(255, 255, 0));
  EXPECT_EQ(texts[0].font.face, "System");  // a fresh context's font
  pc.display().uncover(window);
  EXPECT_EQ(pc.display().paints(window), 2);
  EXPECT_EQ(pc.display().texts(window).size(), 1u);  // erased, then drawn once more
  pc.post(window, WM_CLOSE);
  EXPECT_TRUE(app.ended());
  EXPECT_EQ(pc.display().gdiObjects(app), 0);
}

TEST(Gdi, TheStaticHandsItsParentItsContextAndTheLineShowsInTheStatic) {
  Desktop pc;
  PaintFont = nullptr;
  pc.startProbe(PaintingProbe);
  HWND window = pc.findWindow("Painting", "Painting");
  HWND line = nullptr;
  for (const auto& control : pc.dialogs().controls(window)) line = control.handle;
  ASSERT_NE(line, nullptr);
  auto texts = pc.display().texts(line);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "line");
  EXPECT_EQ(texts[0].colour, RGB(0, 0, 255));
  EXPECT_EQ(pc.display().texts(window).size(), 1u);  // the parent's own text only
  pc.post(window, WM_CLOSE);
}

TEST(Gdi, FontsGiveTheirAttributesToTheTextDrawnInThem) {
  Desktop pc;
  auto app = pc.startProbe([&] {
    PaintFont = CreateFontA(8, 0, 0, 0, FW_NORMAL, FALSE, TRUE, FALSE, ANSI_CHARSET, 0, 0, 0,
                            VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    int result = PaintingProbe();
    DeleteObject(PaintFont);
    PaintFont = nullptr;
    return result;
  });
  HWND window = pc.findWindow("Painting", "Painting");
  auto texts = pc.display().texts(window);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].font.face, "MS Sans Serif");
  EXPECT_EQ(texts[0].font.height, 8);
  EXPECT_EQ(texts[0].font.weight, FW_NORMAL);
  EXPECT_TRUE(texts[0].font.underline);
  EXPECT_EQ(texts[0].font.pitchAndFamily, VARIABLE_PITCH | FF_SWISS);
  EXPECT_EQ(pc.display().gdiObjects(app), 1);  // the font, while the window shows
  pc.post(window, WM_CLOSE);
  EXPECT_EQ(pc.display().gdiObjects(app), 0);
}

// A text's extent in the context's font: in the dialogs' font, MS Sans Serif 8 (11 high at 96
// dots per inch), each character has its own width (R 8, e n d 6, r 3; i and l 2, W 11); in any
// other font every character is as wide as the font's average one, 5/11 of its height (the System
// font that a new context holds, 16 high: 7).
TEST(Gdi, TheExtentOfATextIsItsCharactersWidthsInTheFont) {
  Desktop pc;
  SIZE system{}, dialog{}, narrow{}, wide{}, empty{};
  BOOL badContext = TRUE;
  pc.startProbe([&] {
    HDC dc = CreateCompatibleDC(nullptr);
    GetTextExtentPoint32A(dc, "Render", 6, &system);
    HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0,
                             VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    HGDIOBJ previous = SelectObject(dc, font);
    GetTextExtentPoint32A(dc, "Render", 6, &dialog);
    GetTextExtentPoint32A(dc, "ill", 3, &narrow);
    GetTextExtentPoint32A(dc, "WWW", 3, &wide);
    GetTextExtentPoint32A(dc, "", 0, &empty);
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteDC(dc);
    badContext = GetTextExtentPoint32A(dc, "x", 1, &empty);
    return 0;
  });
  EXPECT_EQ(system.cx, 42);
  EXPECT_EQ(system.cy, 16);
  EXPECT_EQ(dialog.cx, 35);
  EXPECT_EQ(dialog.cy, 11);
  EXPECT_EQ(narrow.cx, 6);
  EXPECT_EQ(wide.cx, 33);
  EXPECT_EQ(empty.cx, 0);
  EXPECT_FALSE(badContext);
}

// Memory contexts take bitmaps and give back the one they held; an object still selected is not
// deleted, so a program that forgets to put the old one back leaks it.
TEST(Gdi, SelectingAndDeletingObjects) {
  Desktop pc;
  BOOL deletedWhileSelected = TRUE, deletedAfter = FALSE, contextDeleted = FALSE;
  HGDIOBJ first = nullptr, back = nullptr;
  auto app = pc.startProbe([&] {
    HDC memory = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontA(12, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, 0,
                             "Arial");
    first = SelectObject(memory, font);
    deletedWhileSelected = DeleteObject(font);
    back = SelectObject(memory, first);
    deletedAfter = DeleteObject(font);
    contextDeleted = DeleteDC(memory);
    return 0;
  });
  EXPECT_NE(first, nullptr);  // the context's own font
  EXPECT_FALSE(deletedWhileSelected);
  EXPECT_NE(back, nullptr);
  EXPECT_TRUE(deletedAfter);
  EXPECT_TRUE(contextDeleted);
  EXPECT_EQ(pc.display().gdiObjects(app), 0);
}

// LoadBitmapA takes the bitmap's size from its resource; a copy shows only what the bitmap holds.
TEST(Gdi, ABitmapFromTheResourcesIsCopiedAtItsSize) {
  Desktop pc;
  pc.display().addProbeBitmap(5, BitmapResource(80, -140));  // stored top-down
  HBITMAP missing = reinterpret_cast<HBITMAP>(1);
  auto app = pc.startProbe([&] {
    HINSTANCE module = GetModuleHandleA(nullptr);
    missing = LoadBitmapA(module, MAKEINTRESOURCEA(6));
    PaintBitmap = LoadBitmapA(module, MAKEINTRESOURCEA(5));
    int result = PaintingProbe();
    DeleteObject(PaintBitmap);
    PaintBitmap = nullptr;
    return result;
  });
  EXPECT_EQ(missing, nullptr);
  HWND window = pc.findWindow("Painting", "Painting");
  auto bitmaps = pc.display().bitmaps(window);
  ASSERT_EQ(bitmaps.size(), 1u);
  EXPECT_EQ(bitmaps[0].name, "#5");
  EXPECT_EQ(bitmaps[0].x, 12);
  EXPECT_EQ(bitmaps[0].y, 8);
  EXPECT_EQ(bitmaps[0].width, 80);
  EXPECT_EQ(bitmaps[0].height, 100);
  EXPECT_EQ(pc.display().gdiObjects(app), 1);  // the bitmap; the memory context is gone
  pc.post(window, WM_CLOSE);
  EXPECT_EQ(pc.display().gdiObjects(app), 0);
}
