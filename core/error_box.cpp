// The program's one error report.
#include "error_box.h"

#include "platform.h"

// One style for every error box: no owner, the system's caption, exclamation, to the front.
static constexpr UINT ErrorBoxStyle = MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND;

void ShowError(const char* text) {
  MessageBeep(MB_ICONEXCLAMATION);
  MessageBoxA(nullptr, text, nullptr, ErrorBoxStyle);
}
