// What windows show and the GDI objects behind it; the shell's folders, links and starts.
#include "baton.h"
#include "desktop/screen.h"
#include "kernel.h"
#include "paint.h"
#include "shell_link.h"
#include "user_queue.h"
#include "user_resources.h"
#include "user_windows.h"
#include "winsim/desktop.h"

namespace winsim {

std::vector<DrawnText> Display::texts(HWND window) const { return TextsIn(window); }
std::vector<DrawnBitmap> Display::bitmaps(HWND window) const { return BitmapsIn(window); }
int Display::paints(HWND window) const { return PaintsOf(window); }

void Display::uncover(HWND window) {
  if (FindWindowObject(window) == nullptr) {
    Fail("uncover: no window " + Hex(reinterpret_cast<std::uintptr_t>(window)) + "\n" +
         DescribeScreen());
    return;
  }
  InvalidateWindow(window, true);
  SettleAll();
}

int Display::gdiObjects(const App& app) const { return GdiObjectsOf(app.process); }

void Display::addProbeBitmap(WORD id, std::vector<std::uint8_t> bitmapBytes) {
  AddProbeResource(res::ResType::Bitmap, id, std::move(bitmapBytes));
}

std::optional<ShellLink> Shell::link(const std::string& path) const { return SavedLink(path); }
std::vector<std::string> Shell::links() const { return SavedLinkPaths(); }
void Shell::setFolder(int folder, const std::string& path) { SetSpecialFolder(folder, path); }
std::vector<ShellExecuteRecord> Shell::executes() const { return ShellExecutes(); }
int Shell::liveObjects() const { return LiveShellObjects(); }
int Shell::liveAllocations() const { return LiveShellAllocations(); }

}  // namespace winsim
