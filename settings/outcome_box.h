// How the Registry and Shortcut dialogs report what their OK did: a box with its own beep.
#pragma once

// The exclamation beep, then an owner-less information box captioned "Ok".
void ShowChangeDone(const char* text);

// The asterisk beep, then the owner-less, caption-less exclamation box of an error.
void ShowChangeFailed(const char* text);
