// What USER's windows and controls ask of the GDI area (gdi.cpp): painting and fonts; and what
// windows show.
//
// A window shown, uncovered or invalidated needs painting: when its thread's queue holds nothing
// else, GetMessage hands out WM_PAINT for it (before timers) until BeginPaint validates it.
// BeginPaint erases the background first (WM_ERASEBKGND), which wipes what the window showed.
#pragma once

#include <string>
#include <vector>

#include "process.h"
#include "winsim/records.h"

namespace winsim {

// The window and the windows in it need painting (with their background erased when `erase`).
void InvalidateWindow(HWND window, bool erase);
// The top-level window goes from the screen (hidden or destroyed): the visible top-level windows
// below it that it overlapped are uncovered and painted anew.
void UncoverBelow(HWND window);
// The window is destroyed: what it showed and its painting state go, with a dialog's own font.
void ForgetWindowPaint(HWND window);
// Whether a window of the process needs painting (the process has work then).
bool NeedsPaint(const ProcessState* process);
// WM_PAINT for a window of the process that needs painting; false when none does.
bool TakePaint(ProcessState* process, MSG* message);
// DefWindowProcA's part: WM_PAINT validates, WM_ERASEBKGND wipes what the window showed, the
// WM_CTLCOLOR* messages give the system's colours. False for every other message.
bool DefaultPaint(HWND window, UINT message, WPARAM wParam, LRESULT* result);
// WM_SETFONT and WM_GETFONT of the system's controls; false for every other message.
bool ControlFont(HWND control, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// A Static's WM_PAINT: its parent is asked for colours with the paint context
// (WM_CTLCOLORSTATIC), then the static selects its font and draws its own text, if it has one.
void PaintStatic(HWND control);
// DS_SETFONT: the dialog's font (the system's object, deleted with the dialog) is given to the
// dialog and every control in it with WM_SETFONT.
void GiveDialogFont(HWND dialog, const std::string& face, int points);

// What windows show: everything drawn into a window since its background was last erased, and
// how often it was painted.
std::vector<DrawnText> TextsIn(HWND window);
std::vector<DrawnBitmap> BitmapsIn(HWND window);
int PaintsOf(HWND window);
// The width in pixels of `text` in the window's font (WM_SETFONT; the System font without one),
// as GetTextExtentPoint32A measures it.
int TextWidthInFont(HWND window, const std::string& text);
// Device contexts, bitmaps and fonts the process made and has not deleted or released.
int GdiObjectsOf(const ProcessState* process);

}  // namespace winsim
