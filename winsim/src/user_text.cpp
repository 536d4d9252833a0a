// Text services of the user interface: case mapping and letters for code page 1252, wsprintfA, and
// the characters of the system's code page (IsDBCSLeadByte, CharNextA), which may be double-byte.
#include <cstdarg>
#include <string>

#include "kernel.h"
#include "sim.h"

namespace {

// Upper-case letters of code page 1252 beyond ASCII and their lower-case partners.
bool IsUpper1252(unsigned char ch) {
  // 0xD7 sits inside the accented range but is the multiplication sign, so it is left out.
  return (ch >= 'A' && ch <= 'Z') || (ch >= 0xC0 && ch <= 0xDE && ch != 0xD7) || ch == 0x8A ||
         ch == 0x8C || ch == 0x8E || ch == 0x9F;
}

bool IsLower1252(unsigned char ch) {
  // 0xF7 is the division sign and is left out too. 0xDF has no upper-case partner in this code
  // page, so it is not counted here and CharUpperA leaves it unchanged.
  return (ch >= 'a' && ch <= 'z') || (ch >= 0xE0 && ch <= 0xFE && ch != 0xF7) || ch == 0x9A ||
         ch == 0x9C || ch == 0x9E || ch == 0xFF;
}

unsigned char ToLower1252(unsigned char ch) {
  if (!IsUpper1252(ch)) return ch;
  if (ch == 0x9F) return 0xFF;                 // Y with diaeresis
  // The range also spans 0x8B and 0x8D, but the test above has already returned those. For example
  // 0x8C becomes 0x9C, while 0xC4 falls through to the last line and becomes 0xE4.
  if (ch >= 0x8A && ch <= 0x8E) return ch + 0x10;  // S, OE, Z with caron
  return ch + 0x20;
}

unsigned char ToUpper1252(unsigned char ch) {
  if (!IsLower1252(ch)) return ch;
  if (ch == 0xFF) return 0x9F;
  if (ch >= 0x9A && ch <= 0x9E) return ch - 0x10;
  return ch - 0x20;
}

// A single character packed in the pointer comes back as a pointer value: 'A' (0x41) lowered gives
// 0x61. A real string is changed in place, so it must be writable. A null pointer counts as
// character 0 and comes back as null.
template <class Map>
LPSTR MapText(LPSTR text, Map map) {
  // A pointer whose high word is zero carries one character in its low byte.
  if (IS_INTRESOURCE(text)) {
    auto ch = static_cast<unsigned char>(reinterpret_cast<std::uintptr_t>(text) & 0xFF);
    return reinterpret_cast<LPSTR>(static_cast<std::uintptr_t>(map(ch)));
  }
  for (char* cursor = text; *cursor != '\0'; ++cursor) {
    *cursor = static_cast<char>(map(static_cast<unsigned char>(*cursor)));
  }
  return text;
}

// A body wider than the field is never cut. Left-aligned text is filled with spaces whatever
// `fill` says, since zeros after the digits would change the number.
void Pad(std::string& out, const std::string& body, int width, bool left, char fill) {
  int padding = width - static_cast<int>(body.size());
  if (!left && padding > 0) out.append(static_cast<std::size_t>(padding), fill);
  out += body;
  if (left && padding > 0) out.append(static_cast<std::size_t>(padding), ' ');
}

// The lead-byte ranges of the double-byte code pages, as their code page tables give them.
bool IsLeadByte(unsigned codePage, unsigned char ch) {
  switch (codePage) {
    case 932: return (ch >= 0x81 && ch <= 0x9F) || (ch >= 0xE0 && ch <= 0xFC);
    case 936:
    case 949:
    case 950: return ch >= 0x81 && ch <= 0xFE;
    default: return false;  // 1252 and the other single-byte code pages
  }
}

}  // namespace

extern "C" {

BOOL WINAPI IsDBCSLeadByte(BYTE ch) { return IsLeadByte(winsim::S().codePage, ch); }

// A lead byte and the byte after it are one character; a lead byte at the end of the text (its
// second byte missing) counts as one. At the terminating NUL the pointer stays where it is.
LPSTR WINAPI CharNextA(LPCSTR text) {
  if (*text == '\0') return const_cast<LPSTR>(text);
  if (IsDBCSLeadByte(static_cast<BYTE>(*text)) && text[1] != '\0') return const_cast<LPSTR>(text + 2);
  return const_cast<LPSTR>(text + 1);
}

LPSTR WINAPI CharLowerA(LPSTR text) { return MapText(text, ToLower1252); }
LPSTR WINAPI CharUpperA(LPSTR text) { return MapText(text, ToUpper1252); }

BOOL WINAPI IsCharAlphaA(CHAR ch) {
  auto c = static_cast<unsigned char>(ch);
  // The five single codes are letters without a partner in the case tables, so both tests miss
  // them.
  return IsUpper1252(c) || IsLower1252(c) || c == 0x83 || c == 0xAA || c == 0xB5 || c == 0xBA ||
         c == 0xDF;
}

// The platform's formatter: %[-][0][width][.precision][l|h](d|i|u|x|X|c|s|%), at most 1024 bytes.
int wsprintfA(LPSTR out, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  std::string result;
  for (const char* f = format; *f != '\0'; ++f) {
    if (*f != '%') {
      result += *f;
      continue;
    }
    ++f;
    bool left = false;
    char fill = ' ';
    if (*f == '-') left = true, ++f;
    if (*f == '0') fill = '0', ++f;
    int width = 0;
    while (*f >= '0' && *f <= '9') width = width * 10 + (*f++ - '0');
    int precision = -1;
    if (*f == '.') {
      precision = 0;
      ++f;
      while (*f >= '0' && *f <= '9') precision = precision * 10 + (*f++ - '0');
    }
    // The size prefix changes nothing: int and long are both 32 bits on Windows, and a short
    // arrives promoted to int.
    if (*f == 'l' || *f == 'h') ++f;
    std::string body;
    switch (*f) {
      case 'd':
      case 'i': {
        int value = va_arg(args, int);
        body = std::to_string(value);
        // Zeros belong between the sign and the digits: %05d of -42 pads "42" to four places and
        // gives "-0042". The width is then cleared so that the Pad after the switch adds nothing.
        if (fill == '0' && value < 0 && width > 0) {
          body.erase(0, 1);
          std::string digits;
          Pad(digits, body, width - 1, false, '0');
          body = "-" + digits;
          width = 0;
        }
        break;
      }
      case 'u':
        body = std::to_string(va_arg(args, unsigned));
        break;
      case 'x':
      case 'X': {
        static const char* lower = "0123456789abcdef";
        static const char* upper = "0123456789ABCDEF";
        unsigned value = va_arg(args, unsigned);
        const char* digits = *f == 'x' ? lower : upper;
        // Digits come out lowest first, hence the insert at the front. The test is at the end so
        // that zero still prints one "0".
        do {
          body.insert(body.begin(), digits[value % 16]);
          value /= 16;
        } while (value != 0);
        break;
      }
      case 'c':
        body = std::string(1, static_cast<char>(va_arg(args, int)));
        break;
      case 's': {
        const char* text = va_arg(args, const char*);
        body = text != nullptr ? text : "(null)";
        if (precision >= 0 && body.size() > static_cast<std::size_t>(precision)) {
          body.resize(static_cast<std::size_t>(precision));
        }
        fill = ' ';
        break;
      }
      case '\0':
        // The format ended inside a specification. Stepping back lets the loop's increment land on
        // the NUL again and stop, instead of running past it.
        --f;
        continue;
      default:
        body = std::string(1, *f);  // "%%" and unknown types print the character
        break;
    }
    Pad(result, body, width, left, fill);
  }
  va_end(args);
  // 1023 characters and the NUL make up the 1024 bytes. The size of the caller's buffer is not
  // known here, so it must have room for the whole result.
  if (result.size() > 1023) result.resize(1023);
  result.copy(out, result.size());
  out[result.size()] = '\0';
  return static_cast<int>(result.size());
}

}  // extern "C"
