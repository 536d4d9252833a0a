// winsim's declarations of the GDI area: device contexts, bitmaps, fonts and text output. The
// handle types are in platform/types.h; the calls are added with the About box.
#pragma once

#include "platform/types.h"

#define RGB(r, g, b) \
  (static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | \
                         (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
