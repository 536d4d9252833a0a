// winsim's declarations of the Windows 95/98 ANSI API that the program calls, for the host build:
// one header per platform area. Names, values and structure fields are the platform's documented
// ones; the implementation is winsim's.
#pragma once

#include "platform/types.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/gdi.h"
#include "platform/commdlg.h"
#include "platform/ole.h"
