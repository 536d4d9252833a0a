// The virtual clock: now, the local time of day, and the platform events due at a virtual time;
// GetTickCount and GetLocalTime.
#include "clock.h"

#include <algorithm>
#include <map>

#include "kernel.h"
#include "sim.h"

namespace winsim {

struct ClockState {
  std::uint64_t nowMs = 0;                    // virtual time since the session started
  std::int64_t localOffsetMs = 9LL * 3600 * 1000;  // local time of day at nowMs == 0: 09:00:00.000
  // Platform events at a virtual time (a simulated application ending on its own ...).
  std::multimap<std::uint64_t, std::function<void()>> scheduled;
};

namespace {

ClockState& C() { return AreaOf(S().clock); }

}  // namespace

std::uint64_t NowMs() { return C().nowMs; }

std::int64_t LocalMs() { return C().localOffsetMs + static_cast<std::int64_t>(C().nowMs); }

void SetLocalTimeOfDay(std::int64_t msSinceMidnight) {
  C().localOffsetMs = msSinceMidnight - static_cast<std::int64_t>(C().nowMs);
}

void Schedule(std::uint64_t atMs, std::function<void()> event) {
  C().scheduled.emplace(atMs, std::move(event));
}

std::optional<std::uint64_t> NextEventAt() {
  if (C().scheduled.empty()) return std::nullopt;
  return C().scheduled.begin()->first;
}

void RunScheduledEvents() {
  ClockState& clock = C();
  while (!clock.scheduled.empty() && clock.scheduled.begin()->first <= clock.nowMs) {
    auto event = std::move(clock.scheduled.begin()->second);
    clock.scheduled.erase(clock.scheduled.begin());
    event();
  }
}

void AdvanceTo(std::uint64_t target) {
  ClockState& clock = C();
  while (!clock.scheduled.empty() && clock.scheduled.begin()->first <= target) {
    clock.nowMs = std::max(clock.nowMs, clock.scheduled.begin()->first);
    auto event = std::move(clock.scheduled.begin()->second);
    clock.scheduled.erase(clock.scheduled.begin());
    event();
  }
  clock.nowMs = std::max(clock.nowMs, target);
}

void MoveNowTo(std::uint64_t atMs) { C().nowMs = std::max(C().nowMs, atMs); }

}  // namespace winsim

using namespace winsim;

extern "C" {

DWORD WINAPI GetTickCount() { return static_cast<DWORD>(NowMs() + 1000000); }

void WINAPI GetLocalTime(SYSTEMTIME* time) {
  Log("GetLocalTime");
  std::int64_t ms = LocalMs();
  std::int64_t day = 24LL * 3600 * 1000;
  std::int64_t days = ms >= 0 ? ms / day : (ms - day + 1) / day;
  std::int64_t inDay = ms - days * day;
  *time = SYSTEMTIME{};
  time->wYear = 1998;
  time->wMonth = 6;
  time->wDay = static_cast<WORD>(25 + days);  // the session starts on Thursday 25 June 1998
  time->wDayOfWeek = static_cast<WORD>((4 + days) % 7);
  time->wHour = static_cast<WORD>(inDay / 3600000);
  time->wMinute = static_cast<WORD>(inDay / 60000 % 60);
  time->wSecond = static_cast<WORD>(inDay / 1000 % 60);
  time->wMilliseconds = static_cast<WORD>(inDay % 1000);
}

}  // extern "C"
