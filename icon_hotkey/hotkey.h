// The global hotkey Ctrl+Alt+letter.
#pragma once

// Registers (true) or releases (false) the hotkey of the main window. False when the letter could
// not be registered (another program holds Ctrl+Alt and that letter); the letter registered
// before, if any, then stays registered.
bool SetHotkeyActive(bool on);
