// Stores a REG_SZ value of 7 bytes whose text ends after its first byte (a NUL, then zeros), as the
// program writes its settings, and prints the length each reader gives back.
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
  std::fclose(out);
  RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\HaltixProbe");
  return 0;
}
