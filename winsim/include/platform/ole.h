// winsim's declarations of the COM area: starting and stopping COM on the thread. The shell-link
// object and its interfaces are added with the shortcut.
#pragma once

#include "platform/types.h"

#define S_OK 0
#define S_FALSE 1
#define E_FAIL (static_cast<HRESULT>(0x80004005u))
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

extern "C" {
HRESULT WINAPI CoInitialize(LPVOID reserved);
void WINAPI CoUninitialize();
}
