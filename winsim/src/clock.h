// The virtual clock (clock.cpp): "now" moves only when the test advances it or a wait runs out;
// platform events (a simulated application ending on its own ...) are due at a virtual time.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace winsim {

// Virtual milliseconds since the session started.
std::uint64_t NowMs();
// Local time of day now, in milliseconds since the midnight the session started after.
std::int64_t LocalMs();
// Sets the local time of day; time already elapsed keeps counting from it.
void SetLocalTimeOfDay(std::int64_t msSinceMidnight);

void Schedule(std::uint64_t atMs, std::function<void()> event);
// When the next platform event is due, if any is.
std::optional<std::uint64_t> NextEventAt();
// Runs the scheduled platform events that are due at the current virtual time.
void RunScheduledEvents();
// Moves the virtual clock to `target`, running the platform events that fall due on the way.
void AdvanceTo(std::uint64_t target);
// Moves the virtual clock to `atMs` without running any event; time never goes back.
void MoveNowTo(std::uint64_t atMs);

}  // namespace winsim
