// Bounded text helpers (see text.h).
#include "text.h"

unsigned TextLength(const char* text, unsigned limit) {
  unsigned length = 0;
  while (length < limit && text[length] != '\0') ++length;
  return length;
}

void CopyTextPart(char* field, unsigned size, const char* source, unsigned count) {
  if (size == 0) return;
  unsigned length = 0;
  while (length + 1 < size && length < count && source[length] != '\0') {
    field[length] = source[length];
    ++length;
  }
  field[length] = '\0';
}

void CopyText(char* field, unsigned size, const char* source) {
  CopyTextPart(field, size, source, 0xFFFFFFFFu);
}

void AppendText(char* field, unsigned size, const char* source) {
  unsigned used = TextLength(field, size);
  if (used >= size) return;  // not terminated inside the field: nothing can be appended safely
  CopyText(field + used, size - used, source);
}

void AppendWholeCharacters(char* field, unsigned size, const char* source) {
  unsigned used = TextLength(field, size);
  if (used >= size) return;
  unsigned room = size - used - 1;
  const char* end = source;
  while (*end != '\0') {
    const char* next = CharNextA(end);
    if (static_cast<unsigned>(next - source) > room) break;
    end = next;
  }
  CopyTextPart(field + used, size - used, source, static_cast<unsigned>(end - source));
}

bool SameText(const char* first, const char* second) {
  while (*first != '\0' && *first == *second) {
    ++first;
    ++second;
  }
  return *first == *second;
}

bool ContainsText(const char* text, const char* needle) {
  for (const char* start = text; *start != '\0'; ++start) {
    unsigned i = 0;
    while (needle[i] != '\0' && start[i] == needle[i]) ++i;
    if (needle[i] == '\0') return true;
  }
  return needle[0] == '\0';
}

static bool IsBlank(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

LONG ParseDecimal(const char* text) {
  while (IsBlank(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = (*text++ == '-');
  DWORD value = 0;  // unsigned arithmetic wraps instead of overflowing
  while (*text >= '0' && *text <= '9') value = value * 10u + static_cast<DWORD>(*text++ - '0');
  return static_cast<LONG>(negative ? 0u - value : value);
}

void FormatDecimal(char* field, unsigned size, LONG value) {
  char digits[12];
  unsigned count = 0;
  DWORD magnitude = value < 0 ? 0u - static_cast<DWORD>(value) : static_cast<DWORD>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10u);
    magnitude /= 10u;
  } while (magnitude != 0);
  char text[13];
  unsigned length = 0;
  if (value < 0) text[length++] = '-';
  while (count > 0) text[length++] = digits[--count];
  text[length] = '\0';
  CopyText(field, size, text);
}

void ZeroBytes(void* target, unsigned count) {
  auto* to = static_cast<volatile unsigned char*>(target);
  for (unsigned i = 0; i < count; ++i) to[i] = 0;
}
