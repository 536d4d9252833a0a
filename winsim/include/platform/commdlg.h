// winsim's declarations of the common dialogs area (the open-file dialog). They are added with the
// dialog that browses for a program; the dialog runs in the user area's one modal loop.
#pragma once

#include "platform/types.h"
