// The two outcome boxes of the Registry and Shortcut dialogs. Their beeps are the other way round
// from their icons, as users of the earlier versions know them.
#include "outcome_box.h"

#include "core/settings_record.h"

void ShowChangeDone(const char* text) {
  MessageBeep(MB_ICONEXCLAMATION);
  MessageBoxA(nullptr, text, "Ok", MB_ICONINFORMATION | MB_SETFOREGROUND);
}

void ShowChangeFailed(const char* text) {
  MessageBeep(MB_ICONASTERISK);
  MessageBoxA(nullptr, text, nullptr, MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND);
}
