// Stores a REG_SZ value of 7 bytes whose text ends after its first byte (a NUL, then zeros), as the
// program writes its settings, and prints the length each reader gives back. Then stores a REG_SZ of
// 2 bytes without a NUL ("AB", the buffer going on with "XY"), and prints what is read back.
#include <windows.h>
#include <cstdio>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  HKEY key;
  RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\HaltixProbe", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  const BYTE data[7] = {'0', 0, 0, 0, 0, 0, 0};
  RegSetValueExA(key, "Flag", 0, REG_SZ, data, sizeof data);
  BYTE back[64];
  DWORD size = sizeof back, type = 0;
  RegQueryValueExA(key, "Flag", nullptr, &type, back, &size);
  char name[64];
  DWORD nameSize = sizeof name, enumSize = sizeof back;
  RegEnumValueA(key, 0, name, &nameSize, nullptr, &type, back, &enumSize);
  FILE* out = std::fopen("probe.txt", "w");
  std::fprintf(out, "stored 7 bytes: RegQueryValueExA gives %lu, RegEnumValueA gives %lu\n", size, enumSize);
  const char longer[] = "ABXY";
  RegSetValueExA(key, "Short", 0, REG_SZ, reinterpret_cast<const BYTE*>(longer), 2);
  BYTE shortBack[64] = {};
  DWORD shortSize = sizeof shortBack;
  RegQueryValueExA(key, "Short", nullptr, &type, shortBack, &shortSize);
  std::fprintf(out, "stored 2 bytes \"AB\" without a NUL: read back %lu bytes:", shortSize);
  for (DWORD i = 0; i < shortSize; ++i) std::fprintf(out, " %02x", shortBack[i]);
  std::fprintf(out, "\n");
  std::fclose(out);
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\HaltixProbe");
  return 0;
}
