// The program's one window on the platform in the Windows build: the MinGW-w64 SDK headers.
// The host build puts winsim/include first on the include path instead, which declares the same names.
#pragma once

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>
#include <objbase.h>
