// Bounded text helpers: every write of text into a fixed-width field goes through these.
#pragma once

#include "platform.h"

// Length of a NUL-terminated text, reading at most `limit` bytes.
unsigned TextLength(const char* text, unsigned limit = 0xFFFFFFFFu);

// Copies `source` into `field` of `size` bytes, cut to size-1 characters; always NUL-terminated.
void CopyText(char* field, unsigned size, const char* source);

// Copies at most `count` characters of `source` (fewer at its NUL), cut to the field.
void CopyTextPart(char* field, unsigned size, const char* source, unsigned count);

// Appends `source` to the text already in `field`, cut to the field.
void AppendText(char* field, unsigned size, const char* source);

// Appends as much of `source` as fits in whole characters: a double-byte character of the
// system's code page that would not fit both its bytes is left out, never cut in two.
void AppendWholeCharacters(char* field, unsigned size, const char* source);

// True when the two texts are the same, byte for byte (so letter case counts).
bool SameText(const char* first, const char* second);

// True when `needle` occurs anywhere in `text`.
bool ContainsText(const char* text, const char* needle);

// Decimal parsing: leading white space, one optional sign, digits up to the first other character;
// no digits gives 0. Wraps like the platform's 32-bit conversion.
LONG ParseDecimal(const char* text);

// Signed radix-10 text of `value`, cut to the field.
void FormatDecimal(char* field, unsigned size, LONG value);

// Bytes zeroed without the C runtime.
void ZeroBytes(void* target, unsigned count);
