// How the timer's stored texts read as times: the seconds of a timeout or warning, and the clock
// time of day. The start, the timed exit and the save all read them so.
#pragma once

#include "platform.h"

// The seconds a timeout and a countdown warning take when their texts give none.
constexpr DWORD DefaultTimeoutSeconds = 30;
constexpr DWORD DefaultWarnSeconds = 10;

// The seconds of a timeout or warning text, or `fallback` when it gives none from 1 to 999999.
DWORD SecondsOrDefault(const char* text, DWORD fallback);

// The hour, minute and second of a clock time stored as hhmmss; false when that is no time of day.
// Hour 00 is the same time as hour 24, so 001500 reads 24:15:00.
bool SplitClockTime(const char* hhmmss, DWORD& hour, DWORD& minute, DWORD& second);
