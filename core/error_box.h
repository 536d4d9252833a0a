// The program's one error report.
#pragma once

// Exclamation beep, then an owner-less, caption-less box with the text.
void ShowError(const char* text);
