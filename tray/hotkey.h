// The global hotkey Ctrl+Alt+letter.
#pragma once

// Registers (true) or releases (false) the hotkey of the main window.
void SetHotkeyActive(bool on);
