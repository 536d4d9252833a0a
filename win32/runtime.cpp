// What the Windows build needs in place of a C runtime: the process entry and the byte helpers
// that the compiler may call on its own.
#include "platform.h"
#include "startup.h"

extern "C" {

// Written byte by byte through a volatile pointer so that the compiler cannot turn the loops back
// into calls of these very functions.
void* memset(void* target, int value, unsigned int count) {
  auto* to = static_cast<volatile unsigned char*>(target);
  for (unsigned int i = 0; i < count; ++i) to[i] = static_cast<unsigned char>(value);
  return target;
}

void* memcpy(void* target, const void* source, unsigned int count) {
  auto* to = static_cast<volatile unsigned char*>(target);
  auto* from = static_cast<const unsigned char*>(source);
  for (unsigned int i = 0; i < count; ++i) to[i] = from[i];
  return target;
}

// The process starts here: the program runs and its result becomes the exit code.
void HaltixStart() { ExitProcess(static_cast<UINT>(HaltixEntry(GetModuleHandleA(nullptr)))); }

}  // extern "C"
