// The commands that reach the main window: from the menus, the accelerators and the timed exit.
#pragma once

// Carries out one command; afterwards, when the Shift+click menu was opened, performs the exit.
void DispatchCommand(unsigned command);

// True for a letter key's command that is ignored while a timed exit is armed.
bool AcceleratorIgnoredWhileArmed(unsigned command);

// A screensaver exit is never forced: says so and turns Force off.
void DropForceForScreensaver();
