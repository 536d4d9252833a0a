// How the timer's stored texts read as times.
#include "timer_values.h"

#include "core/text.h"

namespace {

constexpr DWORD MaxSeconds = 999999;

}  // namespace

DWORD SecondsOrDefault(const char* text, DWORD fallback) {
  DWORD seconds = static_cast<DWORD>(ParseDecimal(text));
  return (seconds < 1 || seconds > MaxSeconds) ? fallback : seconds;
}

bool SplitClockTime(const char* hhmmss, DWORD& hour, DWORD& minute, DWORD& second) {
  LONG value = ParseDecimal(hhmmss);
  if (value < 10000) value += 240000;  // hour 00 is the same time as hour 24
  DWORD v = static_cast<DWORD>(value);
  hour = v / 10000;
  minute = (v - hour * 10000) / 100;
  second = v - hour * 10000 - minute * 100;
  return hour <= 24 && minute <= 59 && second <= 59;
}
