// The open-file dialog, from its library, which is loaded when Browse first needs it.
#pragma once

#include "platform.h"

// Runs the open-file dialog on `record` and returns what the dialog returns: nonzero when a file
// was chosen, 0 when the user cancelled or the dialog failed. The dialog's library is loaded on the
// first call and kept for the rest of the run; when it cannot be loaded (or lacks the dialog), an
// error box says so, 0 is returned, and the next call tries again.
BOOL RunOpenFileDialog(OPENFILENAMEA* record);
